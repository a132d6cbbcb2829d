// What the model viewer's files and the skeleton viewer share: the frame's
// read of input user 0, a clamped float-to-integer conversion and the
// orbiting camera.
#pragma once

#include <cstdint>

#include "QFInput/QFInput.h"
#include "QFMaths/QFVector.h"

// User 0's record of the viewer's current frame.
extern tQFInput::tReadData g_ModelViewerRead;

// Value toward zero, held to [Min, Max]; NaN counts as 0.
int32_t QFModelViewer_ToInt(double Value, int32_t Min, int32_t Max);
// The automatic morph's direction and the target lock start afresh.
void QFModelViewer_ResetMorph();

struct qfcamera;
// Makes a camera current at Eye looking at Target, its near and far planes
// brought in to Size (the shown object's largest extent): the engine's
// default near plane of 32 units would cut away a model a few units across.
void QFModelViewer_SetCamera(qfcamera& rCamera, const qfvector& rEye, const qfvector& rTarget, float Size);

// A camera orbiting its look-at point: pitch and yaw in radians, the
// distance from the point, the pan and zoom speed.
struct tQFOrbitCamera {
  qfvector m_Location;
  qfvector m_Target;
  float m_Pitch = 0.0f;
  float m_Yaw = 0.0f;
  float m_Distance = 0.0f;
  float m_Speed = 0.0f;
  // The zoom slows down and then pushes the look-at point on below these
  // fractions of Range (0.1, 0.06, 0.04).
  float m_Range = 0.0f;

  // One frame: pan by the stick, zoom by the wings, turn when bTurn (the
  // direction pad, radians a frame over 20), then place the location.
  void Move(const tQFInput::tReadData& rRead, float Factor, bool bTurn);
};

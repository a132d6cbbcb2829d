// Gestures of one remote channel: the back end feeds every controller sample
// to its channel's recorder, which cuts the accelerations into gestures (a
// burst of movement that starts above a threshold and ends when the remote is
// still), normalises each finished one to 10 samples of unit intensity, and
// watches for a steady spin.  A development editor records, averages, edits
// and saves gestures ("gestures/temp/gesture_%03d.ges", big-endian).
//
//   tMSInputGestureRecorder* p = tMSInput::Get()->GetGestureRecorder(0);
//   if (p->m_LastGestureValid) Match(p->m_LastGesture);   // finished this frame
//
// Main thread only; the editor is a modal loop of its own frames.
#pragma once

#include <cstdint>

#include "Platform/KPAD.h"
#include "QFMaths/QFVector.h"

constexpr int32_t MSINPUT_GESTURE_MAX_SAMPLES = 64;
constexpr int32_t MSINPUT_GESTURE_SAMPLES = 10;
// The largest gesture: it ends at this many samples even while moving.
constexpr int32_t MSINPUT_GESTURE_LONGEST = 63;
constexpr int32_t MSINPUT_GESTURE_SHORTEST = 7;
// The accelerometer's limit (g): values at or beyond it are saturated.
constexpr float MSINPUT_GESTURE_CAP = 3.4f;
// The gesture file: a count, three axis flags, then the stored axes of each sample.
constexpr int32_t MSINPUT_GESTURE_FILE_HEADER = 16;

class tMSInputGestureRecorder {
 public:
  enum tDirection : int32_t { tDirection_None = 0, tDirection_CW = 1, tDirection_CCW = 2 };
  typedef bool (*tStartGestureCallback)(const qfvector& Acceleration, void* pData);
  typedef void (*tGestureCallback)(tMSInputGestureRecorder* pRecorder, void* pData);

  tMSInputGestureRecorder();

  // One controller sample and the milliseconds it covers.
  void Poll(const KPADStatus& Sample, float Milliseconds);
  void PollGestures(const KPADStatus& Sample);
  void PollSpinning(const KPADStatus& Sample, float Milliseconds);
  // Steps of a finished gesture.
  void FixCappedIntensity();
  void NormaliseLength();
  void NormaliseIntensity();

  // The editor: records, averages (bAverage) and edits gestures with user
  // 0's controller until a player leaves; the axes with a true flag are saved.
  void RecordGesture(bool bAverage, bool bSaveX, bool bSaveY, bool bSaveZ);
  // Writes the first free "gestures/temp/gesture_%03d.ges"; false when the
  // file cannot be created.
  static bool SaveGesture(const float (*pSamples)[3], bool bSaveX, bool bSaveY, bool bSaveZ);
  // Draws a gesture's three axes as line graphs in a box.
  static void RenderSampling(const float (*pSamples)[3], int32_t Count, float X, float Y, float Width,
                             float Height, const char* pLabel);

  int32_t m_NumSamplesRecorded;    // since the gesture started; 0: none running
  int32_t m_TotalSamplesRecorded;  // stored (10 after normalising)
  float m_Samples[MSINPUT_GESTURE_MAX_SAMPLES][3];
  float m_LastGesture[MSINPUT_GESTURE_SAMPLES][3];
  float m_LastGestureMaxMagnitude;  // 0 to 1
  int32_t m_LastPollFrame;
  int32_t m_NumFramesBelowThreshold;
  bool m_LastGestureValid;  // a gesture finished in this frame
  tDirection m_SpinDirection;
  float m_SpinSpeed;
  float m_SpinDuration;  // ms in the current direction
  qfvector m_SpinLastAcceleration;
  int32_t m_SpinNumErrors;
  int32_t m_SpinSampleInterval;
  tStartGestureCallback m_pStartGestureCallback;
  tGestureCallback m_pOnGestureStartCallback;
  tGestureCallback m_pOnGestureEndCallback;
  void* m_pStartGestureCallbackData;
  void* m_pOnGestureStartCallbackData;
  void* m_pOnGestureEndCallbackData;

  static float ms_GestureThreshold;
  static bool ms_EnableSpinning;
  static qfvector ms_SpinningGravity;
  // Set by the editor while it holds samples back.
  static bool IgnoreSamples;
  // The next number SaveGesture tries (tests set it back to 0).
  static int32_t s_SaveCounter;
};

// Animation data: animations, their skeletons, node tracks and event tracks.
//
//   tQFAnim* pAnim = ...;                         // from an animation list
//   uint32_t Mode = 4;                            // loop
//   float Frame = pAnim->NextFrame(0.0f, pAnim->Fps() * StepMS / 1000.0f, Mode);
//   const tQFAnimSkel* pSkel = pAnim->Skeleton();
//   for (int32_t r = 0; r < pSkel->NumRoots(); ++r) Use(pSkel->RootNode(r)->Name, pSkel->RootOffset(r), pSkel->RootSize(r));
//
// Play modes (the mode word of NextFrame): 2 plays once, 4 loops, 256 is a
// play-once animation that reached its end; bit 0x1 holds the frame for one
// step.
#pragma once

#include <cstdint>

#include "QFMaths/QFQuat.h"
#include "QFMaths/QFVector.h"

void QFAnim_Initialise();

// The engine's animation frame rate in frames per second: 60.0 from the
// start, and the game sets it each frame.
extern float g_QFAnimFPS;

// One node of a skeleton.
struct msnode {
  const char* Name;  // never null
};

// Position, rotation and scale of a node at one frame.
struct tQFRotTransScale {
  qfvector m_Position;
  qfquat m_Rotation;
  qfvector m_Scale;
};

// One node's track of keys.
class msnodedata {
 public:
  // The node's position, rotation and scale at Frame (between keys they are
  // interpolated).
  void GetPRS(float Frame, tQFRotTransScale& rOut) const;
};

// The hierarchy an animation poses: its nodes in runs, one run per root.
class tQFAnimSkel {
 public:
  int32_t NumRoots() const;
  int32_t NumNodes() const;
  // Root r's own node (its name ends in "_pelvis" for a skinned character).
  const msnode* RootNode(int32_t Root) const;
  // Index of the root's first node, and how many nodes its run holds.
  uint16_t RootOffset(int32_t Root) const;
  int32_t RootSize(int32_t Root) const;
};

// Keyed events: an index per event frame.
class tQFAnimEventTrack {
 public:
  // The index of the event that lies in (FromFrame, ToFrame], or -1.
  int32_t GetEventIndex(float FromFrame, float ToFrame) const;
};

class tQFAnim {
 public:
  // Flags.
  enum : uint32_t {
    MIRRORED = 0x1,
    LOOPING = 0x8,
  };

  int32_t NumFrames() const;
  float Fps() const;
  uint32_t Flags() const;
  int32_t ID() const;
  // The two event frames, negative when absent.
  float Event1Frame() const;
  float Event2Frame() const;
  const tQFAnimSkel* Skeleton() const;
  int32_t NumNodes() const;
  int32_t NumRoots() const;
  // The "c_loc" locator track, or null.
  const msnodedata* GetCLocAnim() const;
  int32_t GetNumEventTracks() const;
  // Event track Index (0 to GetNumEventTracks() - 1), or null.
  const tQFAnimEventTrack* GetEventTrack(int32_t Index) const;
  // The frame after stepping Frame by Step frames in the play mode Mode,
  // which it updates: unless Mode is 256 it adds the step (with bit 0x1 set
  // it clears the bit and adds nothing); with bit 0x4 a looping animation
  // wraps into 0 to the last frame, another one jumps from beyond the last
  // frame to 0 and from below 0 to the last frame; without bit 0x4 a frame at
  // or beyond the last frame becomes the last frame and the mode 256, and a
  // negative frame becomes 0.
  float NextFrame(float Frame, float Step, uint32_t& rMode) const;
};

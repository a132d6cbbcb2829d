// Fakes of the animation data, display frames, animation trees and the model's
// model's members (links in place of the placeholders QFAnimDataPlaceholder,
// QFModelPlaceholder and QFModelPosePlaceholder), for the game's animation
// controller, which drives real world nodes.
//
//   FakeAnim_Reset();
//   FakeAnimDesc Desc;
//   Desc.m_NumFrames = 40;
//   Desc.m_Roots = {{"Frog_pelvis", 0, 3}, {"leg_bone1", 3, 1}};
//   tQFAnim* pAnim = FakeAnim_New(Desc);          // owned by the fake until FakeAnim_Reset
//   FakePose_SetVisibility(3, 0);                 // every display frame poses this
//   ... drive the controller ...
//   EXPECT_TRUE(pLeg->GetHidden());
//   EXPECT_EQ(FakePose_Calls()[0].m_What, "Build");
//
// An animation steps its frames as tQFAnim::NextFrame says.  A display frame
// records Build, Blend, SetPosition and BuildMatrixStack; its matrix stack
// takes, for each root of the animation it last built, the pose's matrix of
// every node of the root's run (by default the unit matrix moved by the node
// index + 1 along x).  Models take their flags, matrix stack, instancing and
// morph targets from FakeModel_Set and record what they are given; they have
// no bounds, and a scene's start and end do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFModel/QFModel.h"
#include "QFWorld/QFWorld.h"

// Everything made or recorded goes.
void FakeAnim_Reset();

// --- Animations -------------------------------------------------------------
struct FakeAnimRoot {
  std::string m_Name;
  int32_t m_Offset;
  int32_t m_Size;
};
struct FakeAnimEvent {
  float m_Frame;
  int32_t m_Index;
};
struct FakeAnimDesc {
  int32_t m_NumFrames = 10;
  float m_Fps = 30.0f;
  uint32_t m_Flags = 0;
  int32_t m_ID = 0;
  float m_Event1 = -1.0f;
  float m_Event2 = -1.0f;
  bool m_bSkeleton = true;
  std::vector<FakeAnimRoot> m_Roots;
  int32_t m_NumNodes = -1;  // the animation's node count; -1: the end of the last root's run
  // The "c_loc" track, one locator per frame (x, y, z and a heading about Z
  // in W; between frames linear); empty: none.
  std::vector<qfvector> m_Locator;
  // The first node's own track, read like the locator track.
  std::vector<qfvector> m_NodeTrack;
  // Event tracks: their events (frame and index).
  std::vector<std::vector<FakeAnimEvent>> m_EventTracks;
};
tQFAnim* FakeAnim_New(const FakeAnimDesc& Desc);
// The first node's track of an animation made with one, else null.
const msnodedata* FakeAnim_NodeTrack(const tQFAnim* pAnim);

// --- Trees and groups -------------------------------------------------------
tQFAnimTree* FakeAnim_NewTree(const std::string& Path);
tQFAnimGroup* FakeAnim_AddGroup(tQFAnimTree* pTree, const std::string& Name, const std::vector<tQFAnim*>& Anims);

// --- Display frames ---------------------------------------------------------
void FakePose_SetMatrix(int32_t Node, const msmatrix& Matrix);
msmatrix FakePose_Matrix(int32_t Node);
// 255 unless set.
void FakePose_SetVisibility(int32_t Node, uint8_t Visibility);
// A morph record of the node (frames built from now on carry it).
void FakePose_SetMorph(int32_t Node, const std::vector<float>& Weights);
struct FakePoseCall {
  std::string m_What;  // "Build", "Blend", "SetPosition" (vectors), "SetPositionQuat", "SetPositionMatrix", "BuildMatrixStack"
  const tQFDisplayFrame* m_pFrame;
  const tQFAnim* m_pAnim;     // Build
  float m_Frame;              // Build
  float m_Weight;             // Blend
  const tQFDisplayFrame* m_pSecond;  // Blend
  qfvector m_Position;        // SetPosition
  qfvector m_Rotation;        // SetPosition
  msmatrix m_Matrix;          // SetPositionMatrix
};
const std::vector<FakePoseCall>& FakePose_Calls();
void FakePose_ClearCalls();

// --- Models -----------------------------------------------------------------
struct FakeModelDesc {
  uint32_t m_Flags = 0;
  uint16_t m_MaxInstances = 0;
  uint32_t m_PickingCol = 0;
  uint8_t m_Streams = 0;
  int32_t m_Stride = 0;        // the instance data holds m_MaxInstances × m_Stride bytes
  int32_t m_MorphTargets = 0;
  msmatrix* m_pStack = nullptr;  // the model's matrix stack (the test's), or none
  int32_t m_StackSize = 0;       // matrices in it
};
struct FakeModelState {
  FakeModelDesc m_Desc;
  int32_t m_AlphaCalls = 0;
  uint8_t m_Alpha = 255;
  int32_t m_InstanceUpdates = 0;
  int32_t m_MorphCalls = 0;
  std::vector<float> m_Morph;  // the weights last given
  std::vector<uint8_t> m_InstanceData;
};
void FakeModel_Set(const tQFModel* pModel, const FakeModelDesc& Desc);
FakeModelState& FakeModel_State(const tQFModel* pModel);

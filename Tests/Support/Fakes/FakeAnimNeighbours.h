// Fakes of the model's members (links in place of the placeholders
// QFModelPlaceholder and QFModelPosePlaceholder), for the game's animation
// controller, which drives real animations and world nodes.
//
//   FakeAnim_Reset();
//   FakeModelDesc Model;
//   Model.m_MorphTargets = 3;
//   FakeModel_Set(pModel, Model);
//   ... drive the controller ...
//   EXPECT_TRUE(pLeg->GetHidden());
//
// Models take their flags, matrix stack, instancing and morph targets from
// FakeModel_Set and record what they are given; they have no bounds, and a
// scene's start and end do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFModel/QFModel.h"

// Everything made or recorded goes.
void FakeAnim_Reset();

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


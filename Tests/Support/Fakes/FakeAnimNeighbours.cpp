// Fakes of the model's posing members (see FakeAnimNeighbours.h).
#include "Support/Fakes/FakeAnimNeighbours.h"

#include <map>

namespace {
// Models are keyed by address and the pointer is not followed here. A new model at a dead one's
// address therefore inherits its state until FakeAnim_Reset or FakeModel_Set.
struct tFakes {
  std::map<const tQFModel*, FakeModelState> m_Models;
};

tFakes& Fakes() {
  static tFakes* s_pFakes = new tFakes;  // kept to the end of the process
  return *s_pFakes;
}
}  // namespace

void FakeAnim_Reset() {
  tFakes& f = Fakes();
  // Ends every reference from FakeModel_State and every pointer from GetInstancedData.
  f.m_Models.clear();
}

// --- Models -----------------------------------------------------------------
void FakeModel_Set(const tQFModel* pModel, const FakeModelDesc& Desc) {
  FakeModelState& rState = Fakes().m_Models[pModel];
  // A second description of the same model starts afresh: call counts, weights and alpha return to
  // their defaults.
  rState = FakeModelState();
  rState.m_Desc = Desc;
  // Zeroed and sized for all instances: 4 instances with a stride of 48 give 192 bytes. A negative
  // stride counts as 0, since it would turn into a huge size when cast.
  rState.m_InstanceData.assign(static_cast<size_t>(Desc.m_MaxInstances) * static_cast<size_t>(Desc.m_Stride > 0 ? Desc.m_Stride : 0), 0);
}

// Asking about an unknown model adds it with the default description. The reference stays good
// while other models are added, as a std::map does not move its entries.
FakeModelState& FakeModel_State(const tQFModel* pModel) { return Fakes().m_Models[pModel]; }

msmatrix* tQFModel::GetMatrixStack() { return FakeModel_State(this).m_Desc.m_pStack; }
tQFModel::tBounds* tQFModel::GetBound() { return nullptr; }
const qfvector& tQFModel::tBounds::GetCentre() const {
  static const qfvector s_Origin(0.0f, 0.0f, 0.0f);
  return s_Origin;
}
void tQFModel::StartScene() {}
void tQFModel::EndScene() {}
int32_t tQFModel::GetMatrixStackSize() { return FakeModel_State(this).m_Desc.m_StackSize; }
int32_t tQFModel::GetNumMorphTargets() { return FakeModel_State(this).m_Desc.m_MorphTargets; }
void tQFModel::Morph(const float* pWeights) {
  FakeModelState& rState = FakeModel_State(this);
  ++rState.m_MorphCalls;
  // pWeights must hold at least m_MorphTargets values. With the default of 0 none is read and the
  // record is left empty, so describe the model first.
  rState.m_Morph.assign(pWeights, pWeights + rState.m_Desc.m_MorphTargets);
}
void tQFModel::SetAlpha(uint8_t Alpha) {
  FakeModelState& rState = FakeModel_State(this);
  ++rState.m_AlphaCalls;
  rState.m_Alpha = Alpha;
}
uint32_t tQFModel::GetModelFlags() { return FakeModel_State(this).m_Desc.m_Flags; }
uint16_t tQFModel::GetMaxInstances() { return FakeModel_State(this).m_Desc.m_MaxInstances; }
uint32_t tQFModel::GetPickingCol() { return FakeModel_State(this).m_Desc.m_PickingCol; }
// Written into the description itself, so GetPickingCol answers the new colour until the model is
// described again.
void tQFModel::SetPickingCol(uint32_t Colour) { FakeModel_State(this).m_Desc.m_PickingCol = Colour; }
uint8_t tQFModel::GetInstancedStreams() { return FakeModel_State(this).m_Desc.m_Streams; }
int32_t tQFModel::GetInstancedStride() { return FakeModel_State(this).m_Desc.m_Stride; }
void* tQFModel::GetInstancedData() {
  std::vector<uint8_t>& rData = FakeModel_State(this).m_InstanceData;
  return rData.empty() ? nullptr : rData.data();
}
void tQFModel::SetUpdatedInstanceData() { ++FakeModel_State(this).m_InstanceUpdates; }


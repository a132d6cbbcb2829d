// The model's matrix-stack, bounds, posing, alpha and instancing accessors,
// kept in a file of their own: the animation suites still link fakes of
// exactly these members in place of this file.
#include "QFModel/QFModel.h"

msmatrix* tQFModel::GetMatrixStack() { return m_pMatrixStack; }

tQFModel::tBounds* tQFModel::GetBound() { return m_pBounds; }

const qfvector& tQFModel::tBounds::GetCentre() const { return m_Centre; }

int32_t tQFModel::GetMatrixStackSize() { return m_pMatrixStack ? m_StackSize : 0; }
int32_t tQFModel::GetNumMorphTargets() { return 0; }
void tQFModel::Morph(const float*) {}
void tQFModel::SetAlpha(uint8_t Alpha) { m_Alpha = Alpha; }
uint32_t tQFModel::GetModelFlags() { return m_ModelFlags; }
uint16_t tQFModel::GetMaxInstances() { return static_cast<uint16_t>(m_MaxInstances); }
uint32_t tQFModel::GetPickingCol() { return m_PickingCol; }
void tQFModel::SetPickingCol(uint32_t Colour) { m_PickingCol = Colour; }
uint8_t tQFModel::GetInstancedStreams() {
  return m_pInstancedStreams && m_pInstancedStreams[0] != INSTANCED_END ? static_cast<uint8_t>(m_pInstancedStreams[0])
                                                                        : 0;
}
int32_t tQFModel::GetInstancedStride() { return m_InstancedStride; }
void* tQFModel::GetInstancedData() { return m_pInstancedData; }
void tQFModel::SetUpdatedInstanceData() { m_bUpdatedInstanceData = true; }

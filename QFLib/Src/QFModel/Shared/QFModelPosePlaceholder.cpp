// Placeholder of the model's posing members until the model module exists: a
// model has no flags, instances, morph targets or matrix stack, and ignores
// alpha and morph weights.
#include "QFModel/QFModel.h"

int32_t tQFModel::GetMatrixStackSize() { return 0; }
int32_t tQFModel::GetNumMorphTargets() { return 0; }
void tQFModel::Morph(const float*) {}
void tQFModel::SetAlpha(uint8_t) {}
uint32_t tQFModel::GetModelFlags() { return 0; }
uint16_t tQFModel::GetMaxInstances() { return 0; }
uint32_t tQFModel::GetPickingCol() { return 0; }
void tQFModel::SetPickingCol(uint32_t) {}
uint8_t tQFModel::GetInstancedStreams() { return 0; }
int32_t tQFModel::GetInstancedStride() { return 0; }
void* tQFModel::GetInstancedData() { return nullptr; }
void tQFModel::SetUpdatedInstanceData() {}

// Placeholder of the console model until the module exists: the type record
// with the model's chunk kinds (the mesh and vertex data read their portable
// part; the rest of each chunk is skipped), so that models load, cull and
// queue their meshes; drawing and morphing do nothing.  The type's start-up
// does nothing, and the console flag word answers and changes.
#include "QFAsset/QFAssetPool.h"
#include "QFModel/WIIModel.h"
#include "XQMem/XQMem.h"

namespace {
[[maybe_unused]] const bool s_bRegistered = (tWIIModel::GetAssetType(), true);
}  // namespace

tWIIModel::tType::tType() : tQFAsset::tType(tQFModel::TypeID, "Model") {
  RegisterChunkType(&tQFModel::BoundsType());
  RegisterChunkType(&tQFModel::LODType());
  RegisterChunkType(&tQFModel::WeightType());
  RegisterChunkType(&tQFModel::InfoType());
  RegisterChunkType(&tQFModel::RTreeType());
  RegisterChunkType(&tQFModel::tData::ChunkType());
  RegisterChunkType(&tQFModel::tMesh::ChunkType());
  tQFAssetPool::RegisterAssetType(*this);
}

tQFAsset* tWIIModel::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, "WIIModel") tWIIModel(pName);
}

tQFAsset::tType* tWIIModel::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

tQFAsset::tType* tWIIModel::GetType() const { return GetAssetType(); }

void tWIIModel::Initialise() {}

void* tWIIModel::GetMorph() { return nullptr; }

void tWIIModel::KeyFrameMorph(int32_t, int32_t, float) {}

void tWIIModel::ProcessSortBin(void*, int32_t) {}

bool tWIIModel::FlagIsSet(uint32_t Flag) const { return (m_Flags & Flag) != 0; }

uint32_t tWIIModel::ModifyFlags(uint32_t Remove, uint32_t Add) {
  const uint32_t Previous = m_Flags;
  m_Flags = (m_Flags & ~Remove) | Add;
  return Previous;
}

#include "Slide/SlidePuzzleAssets.h"

#include <mutex>
#include <strings.h>

#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "Slide/SlidePuzzleMenu.h"

const int8_t tSlidePuzzleAssets::TILE_STREAMS[5] = {0, 2, 3, 4, -128};
const int8_t tSlidePuzzleAssets::COVER_STREAMS[5] = {1, 2, 3, 4, -128};
const char* const tSlidePuzzleAssets::aszCompleteEdgeModels[PUZZLE_SIDE_MAX] = {"side_left", "side_bottom",
                                                                                  "side_right", "side_top"};
const char* const tSlidePuzzleAssets::aszCompleteCornerModels[PUZZLE_CORNER_MAX] = {
    "cover_bottom_left", "cover_top_left", "cover_bottom_right", "cover_top_right"};

namespace {
// The models the hook saw starting to load, to be instanced once the package
// is in (only the loading thread's custom step runs while the hook is set).
struct tPendingInstancing {
  static constexpr int32_t MAX = 16;
  char m_Names[MAX][32];
  const int8_t* m_pStreams[MAX];
  int32_t m_Count = 0;
};
tPendingInstancing s_Pending;

void RecordModel(const char* pName) {
  if (!pName || s_Pending.m_Count >= tPendingInstancing::MAX) return;
  const int8_t* pStreams = nullptr;
  if (strcasecmp(pName, tSlidePuzzleAssets::TILE_MODEL) == 0) pStreams = tSlidePuzzleAssets::TILE_STREAMS;
  if (strcasecmp(pName, tSlidePuzzleAssets::COVER_CENTRE_MODEL) == 0) pStreams = tSlidePuzzleAssets::COVER_STREAMS;
  for (const char* pSide : tSlidePuzzleAssets::aszCompleteEdgeModels)
    if (strcasecmp(pName, pSide) == 0) pStreams = tSlidePuzzleAssets::COVER_STREAMS;
  for (const char* pCorner : tSlidePuzzleAssets::aszCompleteCornerModels)
    if (strcasecmp(pName, pCorner) == 0) pStreams = tSlidePuzzleAssets::COVER_STREAMS;
  if (!pStreams) return;
  std::snprintf(s_Pending.m_Names[s_Pending.m_Count], sizeof(s_Pending.m_Names[0]), "%s", pName);
  s_Pending.m_pStreams[s_Pending.m_Count++] = pStreams;
}
}  // namespace

tSlidePuzzleAssets* tSlidePuzzleAssets::Instance() {
  static tSlidePuzzleAssets s_Assets;
  return &s_Assets;
}

void tSlidePuzzleAssets::LoadAssets() {
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(ASSET_GROUP, false);
  if (!g_pLoadingManager || !pGroup) return;
  // The loads are kept: letting them go would release the packages' blocks,
  // and with them the models and pictures found below, once the load ends.
  tSlidePuzzleAssets* pAssets = Instance();
  if (!pAssets->m_pTextureFile)
    pAssets->m_pTextureFile = g_pLoadingManager->LoadFile(TEXTURE_PACKAGE, pGroup, nullptr, nullptr, nullptr);
  if (!pAssets->m_pModelFile)
    pAssets->m_pModelFile =
        g_pLoadingManager->LoadFileCustom(MODEL_PACKAGE, pGroup, nullptr, LMLoadAssets, nullptr, nullptr, nullptr);
}

tLMFileResult tSlidePuzzleAssets::LMLoadAssets(tLMCustomLoadParams& rParams) {
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  if (rParams.m_pAssetGroup) tQFAssetPool::SetGroup(rParams.m_pAssetGroup);
  const bool bLoaded = Instance()->LoadModels(rParams.m_pFilename, rParams.m_pAssetBlock);
  if (pKeep) tQFAssetPool::SetGroup(pKeep);
  return bLoaded ? LM_RESULT_LOADED : LM_RESULT_NO_FILE;
}

bool tSlidePuzzleAssets::LoadModels(const char* pFile, tQFAssetBlock* pBlock) {
  BeginModelLoad();
  const bool bLoaded = tQFAssetPool::Load(pFile, pBlock, true);
  EndModelLoad();
  return bLoaded;
}

void tSlidePuzzleAssets::BeginModelLoad() {
  s_Pending.m_Count = 0;
  m_MorphLoader.m_pCallback = RecordModel;
  tQFModel::SetMorphLoader(&m_MorphLoader);
}

void tSlidePuzzleAssets::EndModelLoad() {
  tQFAssetGroup* pGroup = tQFAssetPool::GetCurrentGroup();
  tQFModel::SetMorphLoader(nullptr);
  for (int32_t i = 0; i < s_Pending.m_Count; ++i)
    if (tQFModel* pModel = tQFModel::Find(s_Pending.m_Names[i])) {
      pModel->InitialiseInstancing(MAX_INSTANCES, s_Pending.m_pStreams[i]);
      pModel->Release();
    }
  s_Pending.m_Count = 0;
  FindModels();  // (the sort bins are set up by the start-up before any package loads)
  // The renderer is made here, on the loading thread before the main loop
  // draws any model; it switches the engine-wide drawing settings.
  tSlidePuzzleMenu::GetRenderer();
  tQFAssetPool::SetGroup(pGroup);
}

void tSlidePuzzleAssets::FindModels() {
  // The group keeps its models for the run: the lookups' references go.
  auto Find = [](const char* pName) {
    tQFModel* pModel = tQFModel::Find(pName);
    if (pModel) pModel->Release();
    return pModel;
  };
  m_pTileModel = Find(TILE_MODEL);
  if (m_pTileModel)
    if (const tQFModel::tBounds* pBounds = m_pTileModel->GetBound())
      m_vTileSize = pvector(pBounds->GetBoxMax().X - pBounds->GetBoxMin().X,
                            pBounds->GetBoxMax().Y - pBounds->GetBoxMin().Y,
                            pBounds->GetBoxMax().Z - pBounds->GetBoxMin().Z);
  for (int32_t s = 0; s < PUZZLE_SIDE_MAX; ++s) m_pCoverSides[s] = Find(aszCompleteEdgeModels[s]);
  m_pCoverCenter = Find(COVER_CENTRE_MODEL);
  for (int32_t c = 0; c < PUZZLE_CORNER_MAX; ++c) m_pCoverCorners[c] = Find(aszCompleteCornerModels[c]);
}

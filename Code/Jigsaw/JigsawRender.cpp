/*
 * Draws the jigsaws' pieces as instances of shared side models. The package holds the models of
 * set 1; while it loads, a hook notes each model's name so that its instance block can be sized
 * for the whole series. InitJigsawRender then makes the other sets as references with their own
 * materials and hands out the pictures. Each frame UpdatePieceData writes the matrix and texture
 * window of changed pieces into the slots that CountInstancesForJigsaw numbered. m_RenderEnabled
 * ties it together: a load clears it, CreateResources sets it, and no instance is written without
 * it.
 */
#include "Jigsaw/JigsawRender.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Jigsaw/JigsawCollision.h"
#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawParticle.h"
#include "Jigsaw/JigsawPhysics.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFMatrix.h"
#include "QFThread/QFMutex.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "XQMem/XQMem.h"

namespace {
tJigsawRender* s_pRender = nullptr;

// A matrix, a texture offset and a texture scale: 80 bytes an instance.
constexpr int8_t INSTANCE_STREAMS[] = {tQFModel::INSTANCED_MATRIX, tQFModel::INSTANCED_UVOFFSET,
                                       tQFModel::INSTANCED_UVSCALE, tQFModel::INSTANCED_END};
constexpr int32_t MATRIX_BYTES = 64;
constexpr int32_t INSTANCE_BYTES = 80;

// Sets 2 to 7 own their meshes (their materials differ) and their instances.
constexpr uint32_t SET_REFERENCE_FLAGS =
    tQFModel::REF_OWN_MESHES | tQFModel::REF_OWN_LODS | tQFModel::REF_OWN_INSTANCES;

const char* const SIDE_LETTERS[tJigsawRender::NUM_SIDES] = {"u", "r", "d", "l"};

// The model names the hook saw during the one custom load the loading thread
// runs at a time, and the instances each gets.
constexpr int32_t MAX_HOOKED = 256;
constexpr int32_t MAX_HOOKED_NAME = 64;
char s_HookedNames[MAX_HOOKED][MAX_HOOKED_NAME];
int32_t s_HookedCounts[MAX_HOOKED];
int32_t s_NumHooked = 0;

// Only notes the name and count, since the package is still loading; InitialiseHookedModels does
// the work afterwards. An unknown model has a count of 0, which is raised to 1 so that every noted
// model gets at least one instance.
void JigsawModelLoaderFn(const char* pName) {
  if (!pName || s_NumHooked >= MAX_HOOKED || !s_pRender) return;
  std::strncpy(s_HookedNames[s_NumHooked], pName, MAX_HOOKED_NAME - 1);
  s_HookedNames[s_NumHooked][MAX_HOOKED_NAME - 1] = '\0';
  const int32_t Count = s_pRender->GetNumInstacesForModel(s_HookedNames[s_NumHooked]);
  s_HookedCounts[s_NumHooked] = Count < 1 ? 1 : Count;
  ++s_NumHooked;
}

int32_t NameHash(const char* pName) {
  return static_cast<int32_t>(tQFAssetName::HashOf(pName, static_cast<int32_t>(std::strlen(pName))));
}

void DropFile(tLMFile*& rpFile) {
  if (rpFile) rpFile->DecRef();
  rpFile = nullptr;
}

// A bitmap of the root's paths, with a reference for the caller.
tQFBitmap* FindRootBitmap(const char* pPath) {
  tQFAssetGroupKeeper KeepGroup(tQFAssetPool::GetRoot());
  return tQFAssetPool::Find<tQFBitmap>(pPath);
}

// The development build tells of each name a package lacks once.
void ReportMissingAsset(const char* pName) {
#if !ORBIAN_RELEASE_BUILD
  constexpr int32_t MAX_REPORTED = 64;
  static int32_t s_Reported[MAX_REPORTED];
  static int32_t s_NumReported = 0;
  const int32_t Hash = NameHash(pName);
  for (int32_t i = 0; i < s_NumReported; ++i)
    if (s_Reported[i] == Hash) return;
  // Only the first 64 names are remembered; once the table is full, a further missing name is
  // reported each time it comes up.
  if (s_NumReported < MAX_REPORTED) s_Reported[s_NumReported++] = Hash;
  QFFAILF("cant find asset %s", pName);
#else
  (void)pName;
#endif
}
}  // namespace

tJigsawRender* tJigsawRender::Get() {
  if (!s_pRender) s_pRender = new (XQMEM_NORMAL, __LINE__, "JigsawRender.cpp") tJigsawRender();
  return s_pRender;
}

bool tJigsawRender::Exists() { return s_pRender != nullptr; }

tQFMutex* tJigsawRender::GetMutex() {
  // Made on first use: static objects of other files may ask for it.
  static tQFMutex* s_pMutex =
      new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "JigsawRender.cpp") tQFMutex("JisgawLoadingMutex");
  return s_pMutex;
}

// Set is one-based, so callers pass their index plus one. Set 2, piece 3, part 1, gender 1 gives
// "s_02_p_03_m2_r" with bSecond and "s_02_p_03_m" in the short form, which names materials and
// ignores part and variant. Piece 0 has the kind "e" whatever the gender, and a part out of range
// falls back to "u".
void tJigsawRender::GetPieceModelName(char* pBuffer, size_t Size, int32_t Set, int32_t Piece, int32_t Part,
                                      int32_t Gender, bool bShort, bool bSecond) {
  const char* pKind = Piece == 0 ? "e" : (Gender == 1 ? "m" : "f");
  if (bShort) {
    std::snprintf(pBuffer, Size, "s_%02d_p_%02d_%s", static_cast<int>(Set), static_cast<int>(Piece), pKind);
    return;
  }
  const char* pSide = Part >= 0 && Part < NUM_SIDES ? SIDE_LETTERS[Part] : "u";
  std::snprintf(pBuffer, Size, "s_%02d_p_%02d_%s%s_%s", static_cast<int>(Set), static_cast<int>(Piece), pKind,
                bSecond ? "2" : "", pSide);
}

// --- Loading -----------------------------------------------------------------

void tJigsawRender::BeginLoadingResources() {
  // A held models file marks the load as begun, so repeated calls do nothing until
  // BeginUnloadingResources lets it go.
  if (m_pLMFileModels || !g_pLoadingManager) return;
  tQFAssetGroupKeeper KeepGroup(tQFAssetPool::GetRoot());
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (!pGroup) pGroup = tQFAssetPool::CreateGroup(GROUP, false);
  // Set before the load is queued, because the loading thread installs ML as the hook in
  // LMLoadResources. The this pointer passed below comes back there as m_pLoadFnData.
  ML.m_pCallback = JigsawModelLoaderFn;
  m_pLMFileTextures = g_pLoadingManager->LoadFile(TEXTURES_FILE, pGroup, nullptr, nullptr, nullptr);
  m_pLMFileModels =
      g_pLoadingManager->LoadFileCustom(MODELS_FILE, pGroup, nullptr, LMLoadResourcesFn, this, nullptr, nullptr);
  if (m_pLMFileModels) m_pLMFileModels->SetDoNotCache();
  g_jigsawparticle.LoadResources(tJigsawFrontend::m_pWorldNode);
}

bool tJigsawRender::AreResourcesLoaded() {
  // A file that failed has finished too: the jigsaw then plays without the
  // models it lacks rather than holding the screens for ever.
  if (!m_pLMFileModels || m_pLMFileModels->IsPending()) return false;
  if (m_pLMFileTextures && m_pLMFileTextures->IsPending()) return false;
  return g_jigsawparticle.AreResourcesLoaded();
}

void tJigsawRender::BeginUnloadingResources() {
  // DropFile also nulls the pointer, which is what allows BeginLoadingResources to start again.
  DropFile(m_pLMFileModels);
  DropFile(m_pLMFileTextures);
  g_jigsawparticle.ReleaseResources();
}

tLMFileResult tJigsawRender::LMLoadResourcesFn(tLMCustomLoadParams& rParams) {
  tJigsawRender* pRender = static_cast<tJigsawRender*>(rParams.m_pLoadFnData);
  const bool bLoaded = pRender->LMLoadResources(rParams.m_pAssetGroup, rParams.m_pFilename, rParams.m_pAssetBlock);
  return bLoaded ? LM_RESULT_LOADED : LM_RESULT_NO_FILE;
}

void tJigsawRender::SetLoadingFiles(bool bLoading) {
  // The loading thread waits for the mutex: a screen holding it only delays
  // the write, which would otherwise be lost and leave the flag wrong.
  tQFMutex* pMutex = GetMutex();
  pMutex->Lock(tQFMutex::WAIT_INFINITE);
  m_LoadingFiles = bLoading;
  pMutex->Unlock();
}

namespace {
// Calls Fn (piece, gender, side, code) for each side model a set of Pieces
// pieces uses: the first piece has one gender, the others two; codes past
// the table are skipped.
template <typename tFn>
void ForEachPieceModel(uint32_t Pieces, tFn Fn) {
  // A set of 3 pieces gives 4 sides for piece 0 and 2 * 4 for each of the others, so 20 calls if
  // all the codes fit the table.
  for (int32_t k = 0; k < static_cast<int32_t>(Pieces); ++k)
    for (int32_t g = 0; g < (k == 0 ? 1 : 2); ++g)
      for (int32_t s = 0; s < tJigsawRender::NUM_SIDES; ++s) {
        const int32_t Code = tJigsawRender::ModelIndex(k, g, s);
        if (Code < tJigsawRender::MAX_CODES) Fn(k, g, s, Code);
      }
}
}  // namespace

// Fills each set's tables from the naming scheme alone, before any model exists. Entry j is Code *
// NUM_VARIANTS + v, so a division gives the code back and the remainder the variant. Piece, gender
// and part are kept beside the hash so that CreateSetModel can spell the name again. Unused
// entries keep hash 0, which the searches skip.
void tJigsawRender::HashModelNames() {
  char Name[64];
  for (int32_t i = 0; i < NUM_SETS; ++i) {
    ModelSet& rSet = m_PieceSets[i];
    std::memset(rSet.m_InstanceCount, 0, sizeof(rSet.m_InstanceCount));
    std::memset(rSet.m_ModelNameHash, 0, sizeof(rSet.m_ModelNameHash));
    uint32_t Total = 0;
    ForEachPieceModel(rSet.m_NumPieces, [&](int32_t k, int32_t g, int32_t s, int32_t Code) {
      for (int32_t v = 0; v < tJigsawRender::NUM_VARIANTS; ++v) {
        GetPieceModelName(Name, sizeof(Name), i + 1, k, s, g, false, v == 1);
        const int32_t j = Code * tJigsawRender::NUM_VARIANTS + v;
        rSet.m_ModelNameHash[j] = NameHash(Name);
        rSet.m_Piece[j] = static_cast<uint8_t>(k);
        rSet.m_Gender[j] = static_cast<uint8_t>(g);
        rSet.m_Part[j] = static_cast<uint8_t>(s);
      }
      ++Total;
    });
    // Counts codes, not variants; CreateSetModels later replaces it with the number of models it
    // really got.
    rSet.m_TotalModels = Total;
  }
}

bool tJigsawRender::LMLoadResources(tQFAssetGroup* pGroup, const char* pFilename, tQFAssetBlock* pBlock) {
  SetLoadingFiles(true);
  // Stops UpdatePieceData from writing into models that are being replaced, and makes the next
  // CreateResources build them anew.
  m_RenderEnabled = false;
  HashModelNames();
  // Must follow HashModelNames and come before the load: during the load the hook finds a model's
  // code by its hash and reads the instance totals counted here.
  CountInstancesForJigsaw(g_JigsawManager.GetCurrentSeriesIndex(), g_JigsawManager.m_bIsSquarePuzzle, true);
  bool bLoaded = false;
  {
    tQFAssetGroupKeeper KeepGroup(pGroup);
    // The hook is engine-wide: installed only for this package's load.
    s_NumHooked = 0;
    tQFModel::SetMorphLoader(&ML);
    bLoaded = tQFAssetPool::Load(pFilename, pBlock, true);
    tQFModel::SetMorphLoader(nullptr);
    InitialiseHookedModels();
  }
  SetLoadingFiles(false);
  return bLoaded;
}

void tJigsawRender::InitialiseHookedModels() {
  for (tSideBound (&rCode)[NUM_VARIANTS] : m_SideBounds)
    for (tSideBound& rBound : rCode) rBound.m_bSet = false;
  const ModelSet& rFirst = m_PieceSets[0];
  for (int32_t i = 0; i < s_NumHooked; ++i) {
    tQFModel* pModel = tQFModel::Find(s_HookedNames[i]);
    if (!pModel) continue;
    pModel->InitialiseInstancing(s_HookedCounts[i], INSTANCE_STREAMS);
    const int32_t Hash = NameHash(s_HookedNames[i]);
    for (int32_t j = 0; j < MAX_CODES * NUM_VARIANTS; ++j) {
      if (rFirst.m_ModelNameHash[j] != Hash || Hash == 0) continue;
      // The bounds are copied now because AddPieceModelsToJigsawNode later overwrites those of the
      // model with a culling box. GetSideModelBounds answers from this copy.
      if (const tQFModel::tBounds* pBound = pModel->GetBound()) {
        tSideBound& rBound = m_SideBounds[j / NUM_VARIANTS][j % NUM_VARIANTS];
        rBound.m_Min = pBound->m_Min;
        rBound.m_Max = pBound->m_Max;
        rBound.m_bSet = true;
      }
      break;
    }
    // Gives back the reference Find took; the model itself stays with its group.
    pModel->DecRef();
  }
  s_NumHooked = 0;
}

// Searches all sets, since a name of any set leads to the same code for the same piece, gender and
// side. Gives -1 for an unknown name.
int32_t tJigsawRender::FindCode(int32_t Hash) const {
  for (const ModelSet& rSet : m_PieceSets)
    for (int32_t j = 0; j < MAX_CODES * NUM_VARIANTS; ++j)
      if (rSet.m_ModelNameHash[j] == Hash && Hash != 0) return j / NUM_VARIANTS;
  return -1;
}

int32_t tJigsawRender::GetNumInstacesForModel(const char* pName) const {
  if (!pName) return 0;
  const int32_t Code = FindCode(NameHash(pName));
  if (Code < 0) return std::strcmp(pName, "jigsaw_cover") == 0 ? 1 : 0;
  // The package holds set 1's models, which every set references with its own
  // count: each must fit in the block made here.
  int32_t Most = 0;
  // If set 1 uses a code 4 times and set 2 uses it 9 times, the block is made for 9.
  for (const ModelSet& rSet : m_PieceSets)
    if (rSet.m_InstanceTotal[Code] > Most) Most = rSet.m_InstanceTotal[Code];
  return Most;
}

// Works in two modes. For the whole series it counts every piece into m_InstanceTotal, the
// capacity the models are made with. Otherwise it keeps those totals as the limit and numbers only
// the pieces in play: each side takes the running count as its slot, so the third user of a code
// gets slot 2 and the count becomes 3. Counts run on across levels, so jigsaws sharing a set never
// share a slot.
void tJigsawRender::CountInstancesForJigsaw(int32_t SeriesIndex, bool bSquarePuzzle, bool bForAllInSeries) {
  JigsawManager& rMgr = g_JigsawManager;
  for (ModelSet& rSet : m_PieceSets) {
    std::memset(rSet.m_InstanceCount, 0, sizeof(rSet.m_InstanceCount));
    if (bForAllInSeries) std::memset(rSet.m_InstanceTotal, 0, sizeof(rSet.m_InstanceTotal));
  }
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS; ++Level) {
    JigsawLogic* pJig = JigsawManager::GetJigsaw(Level, SeriesIndex, bSquarePuzzle);
    if (!pJig || !pJig->m_pieces || pJig->m_PieceSet >= static_cast<uint32_t>(NUM_SETS)) continue;
    ModelSet& rSet = m_PieceSets[pJig->m_PieceSet];
    for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
      JigsawLogic::Piece& rPiece = pJig->m_pieces[i];
      if (!bForAllInSeries && !rMgr.IsPieceInPlay(rPiece)) continue;
      for (int32_t s = 0; s < NUM_SIDES; ++s) {
        const int32_t Code = rPiece.m_Models[s];
        if (Code >= MAX_CODES) continue;
        if (bForAllInSeries) {
          ++rSet.m_InstanceTotal[Code];
        } else {
          rPiece.m_ModelInstance[s] = rSet.m_InstanceCount[Code];
        }
        ++rSet.m_InstanceCount[Code];
        QFASSERT(rSet.m_InstanceCount[Code] <= rSet.m_InstanceTotal[Code],
                 "more instances requested than originally created");
      }
    }
  }
}

// --- Resources ---------------------------------------------------------------

bool tJigsawRender::CreateSetMaterials() {
  char Name[64], From[64];
  // Starts at the second set because set 1's materials are the source. Each further set needs its
  // own so that SetPieceBitmap can give it a different picture. A material that exists already is
  // kept, which makes a repeated call harmless; a missing source ends the whole step with false.
  for (int32_t Set = 1; Set < NUM_SETS; ++Set) {
    for (int32_t k = 0; k < static_cast<int32_t>(m_PieceSets[Set].m_NumPieces); ++k) {
      for (int32_t g = 0; g < (k == 0 ? 1 : 2); ++g) {
        GetPieceModelName(Name, sizeof(Name), Set + 1, k, 0, g, true, false);
        if (tQFMaterial* pHave = tQFMaterial::Find(Name)) {
          pHave->DecRef();
          continue;
        }
        GetPieceModelName(From, sizeof(From), 1, k, 0, g, true, false);
        tQFMaterial* pFrom = tQFMaterial::Find(From);
        tQFMaterial* pMaterial = pFrom ? tQFAssetPool::Reference<tQFMaterial>(Name, *pFrom, 0) : nullptr;
        if (pFrom) pFrom->DecRef();
        QFASSERTF(pMaterial, "material not created %s", Name);
        if (!pMaterial) return false;
        // The group keeps it until ReleaseJigsawResources.
        pMaterial->DecRef();
      }
    }
  }
  return true;
}

// Gives a model with a reference for the caller, or null when the package lacks it. Set 0 gets the
// package's own model; the others get a reference to it under their own name, with the set's
// material in place of the first one's.
tQFModel* tJigsawRender::CreateSetModel(int32_t Set, int32_t Code, int32_t Variant) {
  const int32_t j = Code * NUM_VARIANTS + Variant;
  ModelSet& rSet = m_PieceSets[Set];
  char Name[64];
  GetPieceModelName(Name, sizeof(Name), 1, rSet.m_Piece[j], rSet.m_Part[j], rSet.m_Gender[j], false, Variant == 1);
  tQFModel* pFirst = tQFModel::Find(Name);
  if (!pFirst) {
    ReportMissingAsset(Name);
    return nullptr;
  }
  if (Set == 0) return pFirst;
  GetPieceModelName(Name, sizeof(Name), Set + 1, rSet.m_Piece[j], rSet.m_Part[j], rSet.m_Gender[j], false,
                    Variant == 1);
  // The first model's instance limit is switched to this set's total just while the reference is
  // made, then put back. The total is cut to the capacity: 9 wanted with room for 6 gives 6.
  const int32_t Keep = pFirst->GetMaxInstances();
  int32_t Count = rSet.m_InstanceTotal[Code];
  if (Count > pFirst->GetInstanceCapacity()) Count = pFirst->GetInstanceCapacity();
  pFirst->SetMaxInstances(Count);
  tQFModel* pModel = tQFAssetPool::Reference<tQFModel>(Name, *pFirst, SET_REFERENCE_FLAGS);
  pFirst->SetMaxInstances(Keep);
  char Material[64], FirstMaterial[64];
  GetPieceModelName(FirstMaterial, sizeof(FirstMaterial), 1, rSet.m_Piece[j], 0, rSet.m_Gender[j], true, false);
  GetPieceModelName(Material, sizeof(Material), Set + 1, rSet.m_Piece[j], 0, rSet.m_Gender[j], true, false);
  pFirst->DecRef();
  if (!pModel) return nullptr;
  tQFMaterial* pMaterial = tQFMaterial::Find(Material);
  QFASSERTF(pMaterial, "cant find material %s", Material);
  if (pMaterial) {
    pModel->ChangeMaterial(FirstMaterial, pMaterial);
    pMaterial->DecRef();
  }
  return pModel;
}

void tJigsawRender::CreateSetModels(int32_t Set) {
  ModelSet& rSet = m_PieceSets[Set];
  uint32_t Handled = 0;
  ForEachPieceModel(rSet.m_NumPieces, [&](int32_t, int32_t, int32_t, int32_t Code) {
    for (int32_t v = 0; v < NUM_VARIANTS; ++v) {
      tQFModel* pModel = CreateSetModel(Set, Code, v);
      rSet.m_pModels[Code][v] = pModel;
      if (!pModel) continue;
      // A unit matrix here leaves the placing to the instance matrices, which already carry each
      // piece's position and rotation.
      if (msmatrix* pStack = pModel->GetMatrixStack()) *pStack = *QFMatrix_GetUnity();
      ++Handled;
    }
  });
  rSet.m_TotalModels = Handled;
}

// The slots are numbered afresh on each call, but the models are built only after a load or a
// release. A later call therefore just adjusts the instance limits and goes back to the default
// picture. Without the default bitmap it gives up before building.
bool tJigsawRender::CreateResources() {
  CountInstancesForJigsaw(g_JigsawManager.GetCurrentSeriesIndex(), g_JigsawManager.m_bIsSquarePuzzle, false);
  tQFBitmap* pDefault = GetDefaultBitmap();
  if (!pDefault) return false;
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (!pGroup) pGroup = tQFAssetPool::CreateGroup(GROUP, false);
  bool bOk = true;
  {
    tQFAssetGroupKeeper KeepGroup(pGroup);
    if (!m_RenderEnabled) {
      bOk = CreateSetMaterials();
      if (bOk) {
        // Only forgets the old pointers: with true nothing is released, so models still owned must
        // have been let go through KillModels(false) before.
        KillModels(true);
        for (int32_t Set = 0; Set < NUM_SETS; ++Set) CreateSetModels(Set);
      }
    }
  }
  if (bOk) {
    // The instances drawn follow the pieces now in play.
    for (ModelSet& rSet : m_PieceSets)
      for (int32_t c = 0; c < MAX_CODES; ++c)
        for (tQFModel* pModel : rSet.m_pModels[c])
          if (pModel) {
            const int32_t Count = rSet.m_InstanceCount[c];
            pModel->SetMaxInstances(Count <= pModel->GetInstanceCapacity() ? Count : pModel->GetInstanceCapacity());
          }
    // Gives every set a picture to show until SetJigsawBitmaps finds a real one. It also marks
    // each set as changed, so the next UpdatePieceData writes all pieces into their new slots.
    for (int32_t Set = 0; Set < NUM_SETS; ++Set) SetPieceBitmap(pDefault, Set, false);
    m_RenderEnabled = true;
  }
  pDefault->DecRef();
  return bOk;
}

bool tJigsawRender::InitJigsawRender() {
  if (!CreateResources()) return false;
  // Comes second because it changes the bitmaps of materials that CreateResources has just made.
  SetJigsawBitmaps();
  return true;
}

// Only the current jigsaw can show the video, and only when the puzzle is not square; otherwise a
// level takes the picture the puzzle screen has loaded. A level without a bitmap is passed over
// and keeps the default.
void tJigsawRender::SetJigsawBitmaps() {
  JigsawManager& rMgr = g_JigsawManager;
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS; ++Level) {
    JigsawLogic* pJig = rMgr.GetLevelJigsaw(Level);
    if (!pJig || !pJig->m_JigsawEnabled) continue;
    const bool bCurrent = pJig == rMgr.GetCurrentJigsaw();
    tQFBitmap* pVideo = bCurrent && !rMgr.m_bIsSquarePuzzle ? GetBitmapFromVideo() : nullptr;
    tQFBitmap* pBitmap = pVideo ? pVideo : tScreenPuzzleSelect::GetLoadedPuzzleBitmap(Level);
    if (!pBitmap) continue;
    SetPieceBitmap(pBitmap, static_cast<int32_t>(pJig->m_PieceSet), pVideo != nullptr);
    pJig->m_bUsingVideoBitmap = pVideo != nullptr;
    pJig->m_Changes = true;
  }
}

bool tJigsawRender::AreAssetsReadyToInit() {
  JigsawManager& rMgr = g_JigsawManager;
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS; ++Level) {
    JigsawLogic* pJig = rMgr.GetLevelJigsaw(Level);
    // The current jigsaw's picture is not waited for here; the check after the loop waits for its
    // video bitmap instead, when there is one and the puzzle is not square.
    if (!pJig || pJig == rMgr.GetCurrentJigsaw() || !pJig->m_JigsawEnabled) continue;
    if (tScreenPuzzleSelect::IsPuzzleBitmapLoading(Level)) return false;
  }
  if (!rMgr.m_bIsSquarePuzzle && g_JigsawVideoManager.HasVideo() && !g_JigsawVideoManager.IsBitmapReady())
    return false;
  return true;
}

void tJigsawRender::CalcUVTransform(tUVTransform* pTransform, tQFBitmap* pBitmap) {
  tFEUtil::CalcUVTransformVideoID_3_2(pTransform, pBitmap, 0);
}

tQFBitmap* tJigsawRender::GetBitmapFromVideo() {
  return g_JigsawVideoManager.IsBitmapReady() ? g_JigsawVideoManager.GetJigsawVideoBitmap() : nullptr;
}

// Marks the set as changed first, because a new texture window means rewriting every piece. A null
// bitmap stops after that, leaving the old window and materials. Otherwise the window is worked
// out and the bitmap goes into each material of the set.
void tJigsawRender::SetPieceBitmap(tQFBitmap* pBitmap, int32_t PieceSet, bool bIsVideo) {
  if (PieceSet < 0 || PieceSet >= NUM_SETS) return;
  ModelSet& rSet = m_PieceSets[PieceSet];
  rSet.m_Changes = true;
  rSet.m_IsVideo = bIsVideo;
  if (!pBitmap) return;
  rSet.m_UVTransform = tUVTransform();
  if (bIsVideo) {
    CalcUVTransform(&rSet.m_UVTransform, pBitmap);
  } else if (pBitmap->GetWidth() > 0 && pBitmap->GetHeight() > 0) {
    // The picture may fill only part of its texture: a sprite 600 wide in a bitmap 1024 wide gives
    // a scale of 0.586, so pieces sample nothing beyond it.
    rSet.m_UVTransform.m_fScaleU =
        static_cast<float>(pBitmap->GetSpriteWidth()) / static_cast<float>(pBitmap->GetWidth());
    rSet.m_UVTransform.m_fScaleV =
        static_cast<float>(pBitmap->GetSpriteHeight()) / static_cast<float>(pBitmap->GetHeight());
  }
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (!pGroup) return;
  tQFAssetGroupKeeper KeepGroup(pGroup);
  char Name[64];
  for (int32_t k = 0; k < static_cast<int32_t>(rSet.m_NumPieces); ++k) {
    for (int32_t g = 0; g < (k == 0 ? 1 : 2); ++g) {
      GetPieceModelName(Name, sizeof(Name), PieceSet + 1, k, 0, g, true, false);
      tQFMaterial* pMaterial = tQFMaterial::Find(Name);
      if (!pMaterial) {
        QFASSERTF(g_JigsawManager.m_LeavingJigsaw || !m_RenderEnabled, "material %s missing", Name);
        continue;
      }
      pMaterial->ChangeBitmap(0, 0, pBitmap);
      pMaterial->DecRef();
    }
  }
}

bool tJigsawRender::IsSetUsingVideo(int32_t PieceSet) const {
  return PieceSet >= 0 && PieceSet < NUM_SETS && m_PieceSets[PieceSet].m_IsVideo;
}

// The member keeps the reference from the first successful lookup, and each caller gets one more
// to give back with DecRef, as CreateResources does. A failed lookup gives null and is tried again
// on the next call.
tQFBitmap* tJigsawRender::GetDefaultBitmap() {
  if (!m_pDefaultBitmap) m_pDefaultBitmap = FindRootBitmap(DEFAULT_BITMAP);
  if (m_pDefaultBitmap) m_pDefaultBitmap->IncRef();
  return m_pDefaultBitmap;
}

tQFBitmap* tJigsawRender::GetPadLockBitmap() {
  if (!m_pPadLockBitmap) m_pPadLockBitmap = FindRootBitmap(PADLOCK_BITMAP);
  if (m_pPadLockBitmap) m_pPadLockBitmap->IncRef();
  return m_pPadLockBitmap;
}

// --- Frames ------------------------------------------------------------------

bool tJigsawRender::UpdateJigsawRender(int32_t Elapse) {
  tJigsawPhysics::CollisionDetection();
  UpdatePieceData();
  g_jigsawparticle.UpdateParticles(Elapse);
  return true;
}

// The matrix places the piece and UV cuts its cell out of the picture. In a 4 by 3 jigsaw piece 6
// is column 2, row 1; with a window of offset 0 and scale 1 it gets offset (0.5, 0.333) and scale
// (0.25, 0.333). Every variant of a side gets the same record.
void tJigsawRender::WritePieceInstances(ModelSet& rSet, const JigsawLogic& rJig, int32_t PieceIndex) {
  const JigsawLogic::Piece& rPiece = rJig.m_pieces[PieceIndex];
  msmatrix M;
  QFMatrix_CreateIRST(&M, 0, 0, JigsawAngleToUnits(rPiece.m_fRotation), 1.0f, 1.0f, 1.0f, rPiece.m_vPosition.X,
                      rPiece.m_vPosition.Y, rPiece.m_vPosition.Z);
  const float W = static_cast<float>(rJig.m_Width > 0 ? rJig.m_Width : 1);
  const float H = static_cast<float>(rJig.m_Height > 0 ? rJig.m_Height : 1);
  const float Col = static_cast<float>(PieceIndex % (rJig.m_Width > 0 ? rJig.m_Width : 1));
  const float Row = static_cast<float>(PieceIndex / (rJig.m_Width > 0 ? rJig.m_Width : 1));
  const tUVTransform& rUV = rSet.m_UVTransform;
  const float UV[4] = {rUV.m_fTransU + rUV.m_fScaleU * Col / W, rUV.m_fTransV + rUV.m_fScaleV * Row / H,
                       rUV.m_fScaleU / W, rUV.m_fScaleV / H};
  for (int32_t s = 0; s < NUM_SIDES; ++s) {
    const int32_t Code = rPiece.m_Models[s];
    if (Code >= MAX_CODES) continue;
    for (tQFModel* pModel : rSet.m_pModels[Code]) {
      if (!pModel) continue;
      const int32_t Slot = rPiece.m_ModelInstance[s];
      // Slots and limits come from the same count in CreateResources. A slot beyond the limit is
      // skipped, as writing it could run past the instance block.
      if (Slot >= pModel->GetMaxInstances()) {
        QFFAIL("num instances dont match");
        continue;
      }
      uint8_t* pData = static_cast<uint8_t*>(pModel->GetInstancedData());
      if (!pData || pModel->GetInstancedStride() < INSTANCE_BYTES) {
        QFFAIL("no instance data");
        continue;
      }
      uint8_t* pRecord = pData + static_cast<int64_t>(Slot) * pModel->GetInstancedStride();
      std::memcpy(pRecord, &M, MATRIX_BYTES);
      std::memcpy(pRecord + MATRIX_BYTES, UV, sizeof(UV));
      pModel->SetUpdatedInstanceData();
    }
  }
}

void tJigsawRender::UpdatePieceData() {
  if (!m_RenderEnabled) return;
  JigsawManager& rMgr = g_JigsawManager;
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS; ++Level) {
    JigsawLogic* pJig = rMgr.GetLevelJigsaw(Level);
    if (!pJig || !pJig->m_JigsawEnabled || !pJig->m_pieces || pJig->m_PieceSet >= static_cast<uint32_t>(NUM_SETS))
      continue;
    ModelSet& rSet = m_PieceSets[pJig->m_PieceSet];
    // A level is skipped when neither its set, its pieces nor the collision list has changed. The
    // collision flag is only read here, not cleared.
    if (!rSet.m_Changes && !pJig->m_Changes && !g_JigsawCollision.m_Changes) continue;
    for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
      JigsawLogic::Piece& rPiece = pJig->m_pieces[i];
      if (!rMgr.IsPieceInPlay(rPiece)) continue;
      // A changed set rewrites all its pieces in play, since their texture cells may have moved.
      // Otherwise only pieces flagged PF_CHANGED are written, such as those MovePieces has just
      // dropped.
      if (!rSet.m_Changes && !(rPiece.m_PieceFlags & JigsawLogic::PF_CHANGED)) continue;
      rPiece.m_PieceFlags &= static_cast<uint16_t>(~JigsawLogic::PF_CHANGED);
      WritePieceInstances(rSet, *pJig, i);
    }
    pJig->m_Changes = false;
    rSet.m_Changes = false;
  }
}

// --- The scene -----------------------------------------------------------------

void tJigsawRender::SetNewModelBounds(tQFModel* pModel, float Width, float Height, float Depth) {
  tQFModel::tBounds* pBound = pModel ? pModel->GetBound() : nullptr;
  if (!pBound) return;
  // A box centred on the origin with half its diagonal as radius: 2 by 2 by 2 gives corners at -1
  // and 1 and a radius of 1.73.
  const qfvector Half(0.5f * Width, 0.5f * Height, 0.5f * Depth, 0.0f);
  pBound->m_Min = qfvector(-Half.X, -Half.Y, -Half.Z, 0.0f);
  pBound->m_Max = Half;
  pBound->m_Centre = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  pBound->m_Radius = std::sqrt(Half.X * Half.X + Half.Y * Half.Y + Half.Z * Half.Z);
  pBound->SetGroupCullBox(pBound->m_Min, pBound->m_Max);
}

void tJigsawRender::AddPieceModelsToJigsawNode(bool bDetach) {
  tQFWorldNode_Base* pWorldNode = tJigsawFrontend::m_pWorldNode;
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (!pGroup || (!bDetach && !pWorldNode)) {
    QFASSERT(bDetach, "no model node?");
    m_AddedToScene = !bDetach && pWorldNode;
    return;
  }
  tQFAssetGroupKeeper KeepGroup(pGroup);
  for (ModelSet& rSet : m_PieceSets) {
    for (int32_t c = 0; c < MAX_CODES; ++c) {
      for (tQFModel* pModel : rSet.m_pModels[c]) {
        if (!pModel) continue;
        // Each model hangs under the node of its own name.
        tQFWorldNode_List* pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(pModel->GetName());
        if (!pNode) continue;
        // The pointer is used after its reference goes back, so the group must be holding the
        // node.
        pNode->DecRef();
        if (bDetach) {
          if (tQFWorldNode_Base* pParent = pNode->GetpParent()) pParent->RemoveChild(pNode);
          continue;
        }
        // The model's own bounds fit a single piece, while its instances lie all over the board;
        // culling by them could hide pieces that are in view.
        SetNewModelBounds(pModel, CULL_SIZE, CULL_SIZE, CULL_SIZE);
        pNode->SetQFWorldProcessAPI(pModel, true);
        pNode->SetFlags(tQFWorldNode_Base::FLAG_LOCAL_SPACE);
        // The parent check keeps a node from being added twice when this runs again.
        if (!pNode->GetpParent()) pWorldNode->AddChild(pNode);
      }
    }
  }
  m_AddedToScene = !bDetach;
}

void tJigsawRender::KillModels(bool bInit) {
  // Runs backwards so that the references go before the set 1 models they were made from.
  for (int32_t Set = NUM_SETS - 1; Set >= 0; --Set) {
    ModelSet& rSet = m_PieceSets[Set];
    for (int32_t c = 0; c < MAX_CODES; ++c) {
      for (tQFModel*& rpModel : rSet.m_pModels[c]) {
        // With bInit the pointers are only cleared and no reference is given back.
        if (rpModel && !bInit) {
          // The references of sets 2 to 7 go with their last reference; set
          // 1's models stay with their package.
          if (Set > 0) {
            rpModel->SetMaxInstances(0);
            rpModel->Release();
          } else {
            rpModel->DecRef();
          }
        }
        rpModel = nullptr;
      }
    }
    rSet.m_TotalModels = 0;
  }
}

// Undoes CreateResources in reverse: the nodes leave the scene first, then the models go, and last
// the materials they used. Set 1's materials are left alone, as CreateSetMaterials did not make
// them. When rendering is already off, nothing is released a second time.
void tJigsawRender::ReleaseJigsawResources() {
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (pGroup && m_RenderEnabled) {
    tQFAssetGroupKeeper KeepGroup(pGroup);
    RemovePieceModelsToJigsawNode();
    KillModels(false);
    char Name[64];
    for (int32_t Set = 1; Set < NUM_SETS; ++Set) {
      for (int32_t k = 0; k < static_cast<int32_t>(m_PieceSets[Set].m_NumPieces); ++k) {
        for (int32_t g = 0; g < (k == 0 ? 1 : 2); ++g) {
          GetPieceModelName(Name, sizeof(Name), Set + 1, k, 0, g, true, false);
          if (tQFMaterial* pMaterial = tQFMaterial::Find(Name)) {
            // First gives back the reference Find has just taken, then releases the material that
            // CreateSetMaterials left in the group.
            pMaterial->DecRef();
            pMaterial->Release();
          }
        }
      }
    }
  }
  m_RenderEnabled = false;
}

// PieceSet is only checked for range: all sets take their shapes from set 1, so one table serves
// them. On false rMin and rMax are left untouched, which also happens for a side whose model was
// not in the package.
bool tJigsawRender::GetSideModelBounds(int32_t PieceSet, int32_t ShapeCode, int32_t Variant, qfvector& rMin,
                                       qfvector& rMax) {
  if (PieceSet < 0 || PieceSet >= NUM_SETS || ShapeCode < 0 || ShapeCode >= MAX_CODES || Variant < 0 ||
      Variant >= NUM_VARIANTS)
    return false;
  const tSideBound& rBound = m_SideBounds[ShapeCode][Variant];
  if (!rBound.m_bSet) return false;
  rMin = rBound.m_Min;
  rMax = rBound.m_Max;
  return true;
}

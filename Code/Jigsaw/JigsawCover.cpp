/*
 * Shows the jigsaw's picture as a lid over the assembled pieces and fades it in and out.
 * BeginLoadingCoverResources requests the textures and models; the custom load then gives the
 * models their instance data. AddCover chooses a video or still bitmap, puts it in the lid's
 * material and places the lid. FadeCover attaches the lid to the world and sets the target,
 * UpdateFade steps towards it and detaches the lid at zero. ReleaseCoverResources undoes all of
 * this.
 */
#include "Jigsaw/JigsawCover.h"

#include <cmath>
#include <cstring>

#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawPhysics.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAssetGroupKeeper.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFMatrix.h"
#include "QFWorld/QFWorld.h"
#include "Screen/ScreenPuzzleSelect.h"

namespace {
JigsawCover s_Cover;

// The instance streams of the lid (and of every jigsaw model): a matrix, a
// texture offset and a texture scale, 80 bytes an instance.
constexpr int8_t INSTANCE_STREAMS[] = {tQFModel::INSTANCED_MATRIX, tQFModel::INSTANCED_UVOFFSET,
                                       tQFModel::INSTANCED_UVSCALE, tQFModel::INSTANCED_END};

// The names the model hook saw during the one custom load that runs at a
// time on the loading thread.
constexpr int32_t MAX_HOOKED = 16;
constexpr int32_t MAX_HOOKED_NAME = 64;
char s_HookedNames[MAX_HOOKED][MAX_HOOKED_NAME];
int32_t s_NumHooked = 0;

// Copies the name, because it is looked up only after the load has ended. strncpy does not
// terminate a name that fills the buffer, so the last byte is set by hand. Names beyond the
// sixteenth are ignored.
void CoverModelLoaderFn(const char* pModelName) {
  if (!pModelName || s_NumHooked >= MAX_HOOKED) return;
  std::strncpy(s_HookedNames[s_NumHooked], pModelName, MAX_HOOKED_NAME - 1);
  s_HookedNames[s_NumHooked][MAX_HOOKED_NAME - 1] = '\0';
  ++s_NumHooked;
}

// Takes the pointer by reference so that it is cleared along with the reference, which makes a
// second call harmless.
void DropFile(tLMFile*& rpFile) {
  if (rpFile) rpFile->DecRef();
  rpFile = nullptr;
}

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }
}  // namespace

JigsawCover* GetJigsawCover() { return &s_Cover; }

void JigsawCover::BeginLoadingCoverResources() {
  // A held models file marks the load as already requested, so repeated calls do nothing until
  // ReleaseCoverResources.
  if (m_pLMFileCoverModels || !g_pLoadingManager) return;
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (!pGroup) pGroup = tQFAssetPool::CreateGroup(GROUP, false);
  // Must be set before the custom load is queued, as that load installs ML as the hook on another
  // thread.
  ML.m_pCallback = CoverModelLoaderFn;
  m_pLMFileCoverTextures = g_pLoadingManager->LoadFile(TEXTURES_FILE, pGroup, nullptr, nullptr, nullptr);
  m_pLMFileCoverModels =
      g_pLoadingManager->LoadFileCustom(MODELS_FILE, pGroup, nullptr, LMLoadCoverResources, this, nullptr, nullptr);
  if (m_pLMFileCoverModels) m_pLMFileCoverModels->SetDoNotCache();
}

// The material and model are let go first, while the files that brought them are still held.
void JigsawCover::ReleaseCoverResources() {
  ReleaseCover();
  DropFile(m_pLMFileCoverModels);
  DropFile(m_pLMFileCoverTextures);
}

tLMFileResult JigsawCover::LMLoadCoverResources(tLMCustomLoadParams& rParams) {
  JigsawCover* pCover = static_cast<JigsawCover*>(rParams.m_pLoadFnData);
  tQFAssetGroupKeeper KeepGroup(rParams.m_pAssetGroup);
  // The hook is engine-wide: installed only for this package's load.
  s_NumHooked = 0;
  tQFModel::SetMorphLoader(&pCover->ML);
  const bool bLoaded = tQFAssetPool::Load(rParams.m_pFilename, rParams.m_pAssetBlock, true);
  tQFModel::SetMorphLoader(nullptr);
  // Every model the package held gets its one instance.
  for (int32_t i = 0; i < s_NumHooked; ++i) {
    if (tQFModel* pModel = tQFModel::Find(s_HookedNames[i])) {
      pModel->InitialiseInstancing(1, INSTANCE_STREAMS);
      pModel->DecRef();
    }
  }
  s_NumHooked = 0;
  return bLoaded ? LM_RESULT_LOADED : LM_RESULT_NO_FILE;
}

// The first successful lookup keeps its reference in m_pCoverModel until ReleaseCover, so callers
// must not release the result. A failed lookup is not remembered: later calls try again, which
// lets the lid appear once its load is done.
tQFModel* JigsawCover::FindCoverModel() {
  if (m_pCoverModel) return m_pCoverModel;
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (!pGroup) return nullptr;
  tQFAssetGroupKeeper KeepGroup(pGroup);
  m_pCoverModel = tQFModel::Find(COVER_NAME);
  return m_pCoverModel;
}

tQFWorldNode_List* JigsawCover::CoverNode() {
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (!pGroup) return nullptr;
  tQFAssetGroupKeeper KeepGroup(pGroup);
  tQFWorldNode_List* pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(COVER_NAME);
  // The group keeps the node: no reference held here.
  if (pNode) pNode->DecRef();
  return pNode;
}

// A null bitmap returns false and leaves the present cover as it was. The texture transform is set
// before UpdatecoverPosition, which copies it into the instance data.
bool JigsawCover::SetPicture(JigsawLogic* pJigsaw, tQFBitmap* pBitmap, bool bVideo) {
  if (!pBitmap) return false;
  m_bIsVideoImage = bVideo;
  UVTransform = tUVTransform();
  if (bVideo && !g_JigsawManager.m_bIsSquarePuzzle) {
    tFEUtil::CalcUVTransformVideoID_3_2(&UVTransform, pBitmap, 0);
  } else if (pBitmap->GetWidth() > 0 && pBitmap->GetHeight() > 0) {
    // The picture may fill only part of its texture: a sprite 600 wide in a 1024 wide bitmap gives
    // a scale of about 0.586. With a zero size the default transform stays.
    UVTransform.m_fScaleU = static_cast<float>(pBitmap->GetSpriteWidth()) / static_cast<float>(pBitmap->GetWidth());
    UVTransform.m_fScaleV = static_cast<float>(pBitmap->GetSpriteHeight()) / static_cast<float>(pBitmap->GetHeight());
  }
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (pGroup) {
    tQFAssetGroupKeeper KeepGroup(pGroup);
    tQFMaterial* pMaterial = tQFMaterial::Find(COVER_NAME);
    QFASSERT(pMaterial, "material not found - adding cover");
    if (pMaterial) {
      pMaterial->ChangeBitmap(0, 0, pBitmap);
      pMaterial->DecRef();
    }
  }
  if (tQFModel* pModel = FindCoverModel()) {
    // Its one instance lies anywhere over the board: never culled by the
    // model's own box.
    if (tQFModel::tBounds* pBound = pModel->GetBound()) {
      const float h = 0.5f * CULL_SIZE;
      pBound->m_Min = qfvector(-h, -h, -h, 0.0f);
      pBound->m_Max = qfvector(h, h, h, 0.0f);
      pBound->m_Centre = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
      // The distance from a cube's centre to its corner, so the sphere encloses the whole box: h =
      // 50 gives about 86.6.
      pBound->m_Radius = std::sqrt(3.0f) * h;
      pBound->SetGroupCullBox(pBound->m_Min, pBound->m_Max);
    }
  }
  UpdatecoverPosition(pJigsaw);
  return true;
}

// Prefers the video's picture when one is ready and otherwise takes the loaded still of the
// current puzzle.
bool JigsawCover::AddCover(JigsawLogic* pJigsaw) {
  if (g_JigsawVideoManager.IsBitmapReady())
    return SetPicture(pJigsaw, g_JigsawVideoManager.GetJigsawVideoBitmap(), true);
  return SetPicture(pJigsaw,
                    tScreenPuzzleSelect::GetLoadedPuzzleBitmap(g_JigsawManager.GetCurrentProgressionIndex()), false);
}

#if ORBIAN_RELEASE_BUILD
bool JigsawCover::AddCover(JigsawLogic* pJigsaw, bool bVideo) {
  if (bVideo && g_JigsawVideoManager.IsBitmapReady()) {
    m_bCoverFromVideo = true;
    return SetPicture(pJigsaw, g_JigsawVideoManager.GetJigsawVideoBitmap(), true);
  }
  m_bCoverFromVideo = false;
  return SetPicture(pJigsaw,
                    tScreenPuzzleSelect::GetLoadedPuzzleBitmap(g_JigsawManager.GetCurrentProgressionIndex()), false);
}

// Swaps a still cover for the video's picture once that is ready. m_bCoverFromVideo stops further
// swaps until the cover is released or added again from a still. False means that the cover was
// not changed.
bool JigsawCover::SetCoverBitmapFromVideo(JigsawLogic* pJigsaw) {
  if (g_JigsawManager.m_bIsSquarePuzzle || m_bCoverFromVideo || !g_JigsawVideoManager.IsBitmapReady()) return false;
  return AddCover(pJigsaw, true);
}
#endif

// Puts the placeholder in the material's slot so that the slot no longer shows the puzzle's
// bitmap. The lid is detached before the cached model reference is given up.
void JigsawCover::ReleaseCover() {
  if (tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP)) {
    tQFAssetGroupKeeper KeepGroup(pGroup);
    tQFMaterial* pMaterial = tQFMaterial::Find(COVER_NAME);
    tQFBitmap* pPlaceholder = tQFAssetPool::Find<tQFBitmap>(PLACEHOLDER_BITMAP);
    if (pMaterial && pPlaceholder) pMaterial->ChangeBitmap(0, 0, pPlaceholder);
    if (pPlaceholder) pPlaceholder->DecRef();
    if (pMaterial) pMaterial->DecRef();
  }
  RemoveModel();
  if (m_pCoverModel) m_pCoverModel->DecRef();
  m_pCoverModel = nullptr;
#if ORBIAN_RELEASE_BUILD
  m_bCoverFromVideo = false;
#endif
}

bool JigsawCover::AddModel() {
  m_pWorldNode = tJigsawFrontend::m_pWorldNode;
  tQFModel* pModel = FindCoverModel();
  // Without a lid loaded there is nothing to show, and the fades still run.
  if (!pModel) return true;
  tQFWorldNode_List* pNode = CoverNode();
  // A loaded lid with nowhere to hang is a failure, unlike a missing lid.
  if (!m_pWorldNode || !pNode) return false;
  if (!m_Attached) {
    pNode->SetQFWorldProcessAPI(pModel, true);
    pNode->SetFlags(tQFWorldNode_Base::FLAG_LOCAL_SPACE);
    // The node outlives a detach because the group keeps it, so its parent is checked before it is
    // added.
    if (!pNode->GetpParent()) m_pWorldNode->AddChild(pNode);
    m_Attached = true;
  }
  return true;
}

// Only unhooks the node from its parent; node and model stay loaded for the next fade in.
void JigsawCover::RemoveModel() {
  if (!m_Attached) return;
  if (tQFWorldNode_List* pNode = CoverNode())
    if (tQFWorldNode_Base* pParent = pNode->GetpParent()) pParent->RemoveChild(pNode);
  m_Attached = false;
}

void JigsawCover::ApplyAlpha() {
  tQFAssetGroup* pGroup = tQFAssetPool::GetGroup(GROUP);
  if (!pGroup) return;
  tQFAssetGroupKeeper KeepGroup(pGroup);
  // The model takes alpha as a byte, cut down and not rounded: 0.5 becomes 127. The material's
  // blend gets the same alpha as a float and keeps its blend type.
  if (tQFModel* pModel = FindCoverModel()) pModel->SetAlpha(static_cast<uint8_t>(255.0f * Clamp01(m_CurrentAlpha)));
  if (tQFMaterial* pMaterial = tQFMaterial::Find(COVER_NAME)) {
    if (tQFMaterial::tEffect* pEffect = pMaterial->GetEffect(0))
      if (tQFMaterial::tEffect::tMaterialBlend* pBlend = pEffect->GetBlend(0))
        pEffect->SetBlend(0, pBlend->m_BlendType, m_CurrentAlpha);
    pMaterial->DecRef();
  }
}

bool JigsawCover::FadeCover(bool bFadeIn, int32_t TimeMs) {
  m_FadeTime = TimeMs > 0 ? TimeMs : 0;
  // With m_AlwaysShowCover set, even a fade out aims at full alpha.
  m_ToAlpha = (bFadeIn || m_AlwaysShowCover) ? 1.0f : 0.0f;
  m_FadeRate = m_ToAlpha - m_CurrentAlpha;
  if (bFadeIn && !AddModel()) return false;
  if (m_FadeTime > 0) {
    // The rate is alpha per millisecond: from 0 to 1 in 500 ms it is 0.002. A time of zero or less
    // skips the steps and applies the target at once.
    m_FadeRate /= static_cast<float>(m_FadeTime);
  } else {
    if (!bFadeIn && m_ToAlpha == 0.0f) RemoveModel();
    m_CurrentAlpha = m_ToAlpha;
    ApplyAlpha();
  }
  m_bFadingToFullImage = bFadeIn;
  return true;
}

// From 0 to 1 in 500 ms, a step of 100 ms gives alpha 0.2 with 400 ms left. A step longer than the
// time left ends on the target.
void JigsawCover::UpdateFade(int32_t ElapseMs) {
  if (IsFadeComplete() || ElapseMs <= 0) return;
  m_FadeTime -= ElapseMs;
  if (m_FadeTime < 0) m_FadeTime = 0;
  m_CurrentAlpha = Clamp01(m_CurrentAlpha + m_FadeRate * static_cast<float>(ElapseMs));
  // The last step lands on the target exactly, whatever the rounding.
  if (m_FadeTime == 0) m_CurrentAlpha = m_ToAlpha;
  ApplyAlpha();
  if (m_CurrentAlpha == m_ToAlpha && m_ToAlpha == 0.0f) RemoveModel();
}

// An exact float comparison works here because the last step assigns the target itself.
bool JigsawCover::IsFadeComplete() { return m_CurrentAlpha == m_ToAlpha; }

// The flag gives the direction asked for, not the target: after a fade out with m_AlwaysShowCover
// it is false although the lid stays visible.
bool JigsawCover::IsFadeComplete(bool* pbFadeToFullImage) {
  if (pbFadeToFullImage) *pbFadeToFullImage = m_bFadingToFullImage;
  return IsFadeComplete();
}

// Rewrites the lid's single instance. Piece 0 supplies the rotation and the group whose centre the
// lid takes, so a jigsaw without pieces is skipped.
void JigsawCover::UpdatecoverPosition(JigsawLogic* pJigsaw) {
  tQFModel* pModel = FindCoverModel();
  if (!pJigsaw || !pModel || pJigsaw->GetNumPieces() == 0) return;
  uint8_t* pData = static_cast<uint8_t*>(pModel->GetInstancedData());
  QFASSERT(pData, "no instance data");
  // One instance takes 80 bytes: 64 for the matrix and 16 for the four texture floats.
  if (!pData || pModel->GetInstancedStride() < 80) return;
  pvector vCentre;
  float MassLength = 0.0f;
  tJigsawPhysics::GetPieceGroupsCentreOfMass(pJigsaw->m_pieces[0].m_GroupIndex, vCentre, MassLength, true);
  const uint32_t State = pJigsaw->GetState();
  // Depends on the order of the state values: those from STATE_DROPPING on count as playing,
  // except STATE_PLAY_AGAIN. While playing, the lid lies at the jigsaw's highest point.
  const bool bPlaying = State >= JigsawManager::STATE_DROPPING && State != JigsawManager::STATE_PLAY_AGAIN;
  const float Z = bPlaying ? pJigsaw->GetHeighestPoint() : REST_HEIGHT;
  const float Pitch = pJigsaw->GetPitch();
  msmatrix M;
  QFMatrix_CreateIRST(&M, 0, 0, JigsawAngleToUnits(pJigsaw->m_pieces[0].m_fRotation),
                      EXTENT_SCALE * static_cast<float>(pJigsaw->m_Width) * Pitch,
                      EXTENT_SCALE * static_cast<float>(pJigsaw->m_Height) * Pitch, THICKNESS_SCALE, vCentre.X,
                      vCentre.Y, Z);
  std::memcpy(pData, &M, sizeof(M));
  // The offset centres the used part of the texture: a scale of 0.8 leaves 0.2 over, so 0.1 is
  // skipped on either side.
  const float UV[4] = {0.5f * (1.0f - UVTransform.m_fScaleU), 0.5f * (1.0f - UVTransform.m_fScaleV),
                       UVTransform.m_fScaleU, UVTransform.m_fScaleV};
  std::memcpy(pData + sizeof(M), UV, sizeof(UV));
  pModel->SetUpdatedInstanceData();
}

/*
 * Builds a strip of pictures in the menu from a set of media items. InitTemplates first collects
 * the template controls; AddImage and AddEpisodeGallery then queue items with a time at which they
 * are due. Once an item is due and loaded, its Update asks the gallery for a template, copies that
 * control and swaps the copy's "media_source" material for a reference that shows the item's own
 * bitmap. Without templates an item gets no control and asks again on a later update. Items own
 * their copied controls, while the gallery merely borrows the templates from the menu tree.
 */
#include "FE/FEGallery.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "DB/DBEpisode.h"
#include "DB/DBImage.h"
#include "FE/FEUtil.h"
#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFModel/QFModel.h"
#include "QFSys/QFSys.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Quiz/QuestionType.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "XQMem/XQMem.h"

// Shared by all items and advanced for unnamed copies too, so a number is not reused when named
// and unnamed copies mix.
int32_t tFEGalleryItem::m_SequenceNumberML = 0;
int32_t tFEGalleryItem::m_SequenceNumberMaterial = 0;

namespace {

// The depth offsets of the overlay in front of each frame template.
const struct {
  const char* m_pName;
  // A name missing from the table also gets 0, so the zero entries give the same result as no
  // entry.
  float m_fOffset;
} s_TemplateOffsets[] = {
    {"galleryls1", 3.0f},  {"galleryls2", 0.0f},  {"galleryls3", 0.0f},  {"galleryls4", 0.0f},
    {"gallerym1", 16.0f},  {"gallerym2", 2.0f},   {"galleryn1", 0.0f},   {"gallerypol1", -4.0f},
    {"gallerypol2", -4.0f}, {"gallerypor1", 0.0f}, {"gallerypor2", 0.0f}, {"gallerypor3", 0.0f},
    {"gallerypor4", 0.0f}, {"galleryn2", 0.0f},
};

const char* const kMediaSourcePrefix = "media_source_";
// Must equal the length of the prefix above: InitTemplates adds it to the material name to reach
// the suffix, so "media_source_16_9" leaves "16_9".
const size_t kMediaSourcePrefixLength = 13;

// The aspect ratio a template's material name ends in.
tDBImageAspectRatio AspectRatioFromSuffix(const char* pSuffix) {
  static const struct {
    const char* m_pSuffix;
    tDBImageAspectRatio m_Ratio;
  } s_Suffixes[] = {{"1_1", DB_ASPECT_RATIO_1_1}, {"2_3", DB_ASPECT_RATIO_2_3}, {"3_2", DB_ASPECT_RATIO_3_2},
                    {"4_3", DB_ASPECT_RATIO_4_3}, {"16_9", DB_ASPECT_RATIO_16_9}};
  // The whole rest of the name must match, and case counts here, unlike in the prefix test. A name
  // with anything after the ratio gives UNSET, and InitTemplates then skips that template.
  for (const auto& rSuffix : s_Suffixes)
    if (std::strcmp(pSuffix, rSuffix.m_pSuffix) == 0) return rSuffix.m_Ratio;
  return DB_ASPECT_RATIO_UNSET;
}

// Case is ignored and a null name is no match; the prefix itself must not be null.
bool HasPrefix(const char* pName, const char* pPrefix) {
  return pName && strncasecmp(pName, pPrefix, std::strlen(pPrefix)) == 0;
}

// The first material of the model, over every level of detail and mesh,
// whose name begins with "media_source_".
tQFMaterial* FindMediaSourceMaterial(tQFModel* pModel) {
  for (int32_t Lod = 0; Lod < pModel->GetNumLODs(); ++Lod) {
    const int32_t Meshes = pModel->GetNumMeshes(Lod);
    for (int32_t Mesh = 0; Mesh < Meshes; ++Mesh) {
      tQFMaterial* pMaterial = pModel->GetMaterial(Lod, Mesh);
      if (pMaterial && HasPrefix(pMaterial->GetName(), kMediaSourcePrefix)) return pMaterial;
    }
  }
  return nullptr;
}

// The copy's name prefix: "<name>[<sequence>]", or empty without a name.
void FormatCopyPrefix(char (&Prefix)[128], const char* pNewControlAssetPath) {
  // With "pic" and the counter at 4 this gives "pic[4]" and leaves the counter at 5. Without a
  // name the counter stays put here, so the callers advance it themselves.
  if (pNewControlAssetPath)
    std::snprintf(Prefix, sizeof(Prefix), "%s[%d]", pNewControlAssetPath,
                  static_cast<int>(tFEGalleryItem::m_SequenceNumberML++));
  else
    Prefix[0] = '\0';
}

}  // namespace

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------
tFEGalleryItem::tFEGalleryItem()
    : m_pControl(nullptr),
      m_pTemplateControl(nullptr),
      m_pImageIconControl(nullptr),
      m_AspectRatio(DB_ASPECT_RATIO_UNSET),
      m_AddTime(0) {}

tFEGalleryItem::~tFEGalleryItem() { RemoveMLControl(); }

// The unchecked cast holds as long as the parent set is a tFEGallery, whose CreateMediaItem makes
// these items. The parent can be null, so callers test the result.
tFEGallery* tFEGalleryItem::GetGallery() const { return static_cast<tFEGallery*>(m_pParent); }

void tFEGalleryItem::Update(uint32_t Time) {
  tFEGallery* pGallery = GetGallery();
  // In full-screen-only mode the item gets no strip control and its add time is ignored; just the
  // base update runs.
  if (pGallery && pGallery->GetFullScreenOnly()) {
    tFEMediaItem::Update(Time);
    return;
  }
  if (m_pControl) return;
  // Not yet due: the wrapping difference reads as negative.
  if (Time - m_AddTime >= 0x7FFFFFFFu) return;
  // Reached once the item is due, so the add times stagger this base update as well as the
  // appearance of the controls. An item not loaded yet returns below and tries again on the next
  // call.
  tFEMediaItem::Update(Time);
  if (!IsLoaded() || !pGallery) return;
  tDBImageAspectRatio Ratio = DB_ASPECT_RATIO_UNSET;
  tMLControl3* pTemplate = pGallery->GetTemplateControl(this, &Ratio);
  if (!pTemplate) return;
  AddMLControl(pGallery->GetParentControl(), pTemplate, Ratio, pGallery->GetControlSelectFn(), nullptr, nullptr,
               false);
  // Tests the control and not the result of AddMLControl, which is false for a control that was
  // added without a picture.
  if (!pGallery->GetDropImageControls() && m_pControl) m_pControl->SetTransition(255);
}

// Copies the template, puts the item's bitmap on all the copy's models and links the copy into the
// menu. The result says whether a picture was shown, not whether a control was added: without a
// bitmap the control is still linked and kept in m_pControl, and the result is false. Check
// GetControl before trying again, as a second call is refused.
bool tFEGalleryItem::AddMLControl(tMLBaseControl* pParentControl, tMLBaseControl* pTemplate,
                                  tDBImageAspectRatio TemplateAspectRatio, tMLSelectFunc* pControlSelectFn,
                                  const char* pNewControlAssetPath, tMLBaseControl* pAddBeforeOrAfter,
                                  bool bAddBefore) {
  QFASSERT(pTemplate && pTemplate->GetCtrlType() == tMLBaseControl::CONTROL3, "6;Template ML control isn't a Control3");
  QFASSERT(!m_pControl, "5;ML control already added");
  // Repeats the asserted conditions as a plain return, so the refusal does not depend on what an
  // assertion does.
  if (!pTemplate || pTemplate->GetCtrlType() != tMLBaseControl::CONTROL3 || m_pControl) return false;
  if (!m_pLMFile) {
    QFFAIL("5;No media item asset loaded - can't add ML control");
    return false;
  }
  if (m_pLMFile->GetReferenceCount() < 2) {
    QFFAIL("5;Unexpected LMFile ref count");
    return false;
  }
  if (!pParentControl) {
    QFFAIL("5;No ML control specified to add media item to");
    return false;
  }
  char Prefix[128];
  FormatCopyPrefix(Prefix, pNewControlAssetPath);
  if (!pNewControlAssetPath) ++m_SequenceNumberML;
  tMLBaseControl* pCopy = pTemplate->Copy(Prefix, "", false, nullptr);
  if (!pCopy) return false;
  pCopy->ResetNonVisibleTransitions(false);
  pCopy->SetVisible("true");
  if (pCopy->GetCtrlType() != tMLBaseControl::CONTROL3) {
    QFFAIL("6;Created ML control isn't a Control3");
    // The copy is not yet stored in m_pControl, so RemoveMLControl would never release it; it has
    // to go here.
    pCopy->ReleaseWithChildren();
    return false;
  }
  tMLControl3* pControl = static_cast<tMLControl3*>(pCopy);
  if (pControlSelectFn) pControl->SetSelectFn(pControlSelectFn);
  QFASSERT(pControl->GetModel(0), "5;Control3 has no model");
  bool bPictureShown = false;
  tQFBitmap* pBitmap = m_pAsset ? GetBitmap() : nullptr;
  // The models are numbered without gaps: the first null ends the loop. Without a bitmap they keep
  // the template's materials.
  for (int32_t Index = 0; tQFModel* pModel = pControl->GetModel(Index); ++Index) {
    if (!pBitmap) continue;
    tUVTransform UV;
    tFEUtil::CalcUVTransform(&UV, pBitmap, GetDBImage(), TemplateAspectRatio);
    // This prefix has no trailing underscore, so it also matches a material named just
    // "media_source", which the template search would not accept.
    ReplaceModelMaterial(pModel, "media_source", pBitmap, &UV);
    bPictureShown = true;
  }
  // With a neighbour given, the copy goes beside it, and pParentControl then serves just to find
  // the screen to update.
  if (!pAddBeforeOrAfter)
    pControl->AddControlInside(pParentControl);
  else if (bAddBefore)
    pControl->AddControlBefore(pAddBeforeOrAfter);
  else
    pControl->AddControlAfter(pAddBeforeOrAfter);
  m_pControl = pControl;
  // Borrowed: RemoveMLControl neither releases nor clears it.
  m_pTemplateControl = static_cast<tMLControl3*>(pTemplate);
  m_AspectRatio = TemplateAspectRatio;
  if (tMLScreen* pScreen = pParentControl->GetScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
  if (tFEGallery* pGallery = GetGallery()) pGallery->SetItemAddedForMascot(true);
  return bPictureShown;
}

// Adds a second copied control that belongs to the item. Unlike the main control it may be of any
// control type and gets no picture. The main control must exist first, and an icon already present
// is kept, with false as the result.
bool tFEGalleryItem::AddImageIconMLControl(tMLBaseControl* pParentControl, tMLBaseControl* pTemplate,
                                           const char* pNewControlAssetPath) {
  QFASSERT(!m_pImageIconControl, "5;Icon ML control already added");
  if (!m_pControl) {
    QFFAIL("6;Need to call AddMLControl first");
    return false;
  }
  if (!pParentControl) {
    QFFAIL("5;No ML control specified to add image icon control to");
    return false;
  }
  if (m_pImageIconControl || !pTemplate) return false;
  char Prefix[128];
  FormatCopyPrefix(Prefix, pNewControlAssetPath);
  if (!pNewControlAssetPath) ++m_SequenceNumberML;
  tMLBaseControl* pCopy = pTemplate->Copy(Prefix, "", true, nullptr);
  if (!pCopy) return false;
  pCopy->ResetNonVisibleTransitions(false);
  pCopy->SetVisible("true");
  pCopy->AddControlInside(pParentControl);
  m_pImageIconControl = pCopy;
  return true;
}

// The icon goes first because it may sit inside the main control, whose release takes its children
// along. Clearing both pointers makes a second call harmless and lets Update build the main
// control again.
void tFEGalleryItem::RemoveMLControl() {
  if (m_pImageIconControl) m_pImageIconControl->ReleaseWithChildren();
  m_pImageIconControl = nullptr;
  if (m_pControl) m_pControl->ReleaseWithChildren();
  m_pControl = nullptr;
}

// Makes one material reference from the first match and gives it to all meshes, over every level
// of detail, whose material name begins with the prefix. If no reference can be made, the model
// keeps its materials.
void tFEGalleryItem::ReplaceModelMaterial(tQFModel* pModel, const char* pMaterialNamePrefix, tQFBitmap* pBitmap,
                                          const tUVTransform* pUVTransform) {
  if (!pModel || !pMaterialNamePrefix) return;
  tQFMaterial* pMatched = nullptr;
  tQFMaterial* pReference = nullptr;
  for (int32_t Lod = 0; Lod < pModel->GetNumLODs(); ++Lod) {
    const int32_t Meshes = pModel->GetNumMeshes(Lod);
    for (int32_t Mesh = 0; Mesh < Meshes; ++Mesh) {
      tQFMaterial* pMaterial = pModel->GetMaterial(Lod, Mesh);
      if (!pMaterial || !HasPrefix(pMaterial->GetName(), pMaterialNamePrefix)) continue;
      if (pReference && pMaterial == pReference) continue;
      if (!pMatched) {
        pMatched = pMaterial;
        pReference = CreateMaterialRef(pMaterial, pBitmap, pUVTransform);
      } else if (pMaterial != pMatched) {
        // The mesh still gets the reference below, although that was built from the first matching
        // material.
        QFFAIL("Multiple materials matching the passed material name prefix");
      }
      if (pReference) pModel->ChangeMaterial(Lod, Mesh, pReference);
    }
  }
  // The meshes hold the reference now.
  if (pReference) pReference->DecRef();
}

// Returns a new reference to the material with its current bitmap exchanged for pBitmap, or null
// when no effect has a bitmap to exchange. The caller owns the reference and must drop it once the
// meshes hold it.
tQFMaterial* tFEGalleryItem::CreateMaterialRef(tQFMaterial* pMaterial, tQFBitmap* pBitmap,
                                               const tUVTransform* pUVTransform) {
  if (!pMaterial) return nullptr;
  tQFBitmap* pCurrent = nullptr;
  for (int32_t e = 0; e < pMaterial->GetNumEffects(); ++e) {
    tQFMaterial::tEffect* pEffect = pMaterial->GetEffect(e);
    if (!pEffect) continue;
    QFASSERT(pEffect->GetNumMaps() == 1, "6;Invalid assumption: Not just 1 bitmap in the material being replaced");
    // The first bitmap found, in effect order, is the one ChangeBitmap looks to replace.
    if (!pCurrent && pEffect->GetNumMaps() >= 1 && pEffect->GetBitmap(0)) pCurrent = pEffect->GetBitmap(0);
  }
  if (!pCurrent) return nullptr;
  char Name[32];
  // The counter gives each reference a name of its own, such as "MediaRef07_tfrm". Numbers above
  // 99 simply take more digits, and the longest int still fits the buffer.
  std::snprintf(Name, sizeof(Name), "MediaRef%02d_tfrm", static_cast<int>(m_SequenceNumberMaterial++));
  tQFMaterial* pRef = tQFAssetPool::Reference<tQFMaterial>(Name, *pMaterial, 1);
  if (!pRef) return nullptr;
  // A failed exchange is reported, but the reference is still returned.
  if (!pRef->ChangeBitmap(pCurrent, pBitmap)) QFFAIL("6;Failed to change bitmap");
  pRef->SetTransformUV(true, nullptr, 1);
  if (pUVTransform)
    pRef->SetTransformUVParam(0, pUVTransform->m_fTransU, pUVTransform->m_fTransV, pUVTransform->m_fScaleU,
                              pUVTransform->m_fScaleV, nullptr);
  return pRef;
}

// ---------------------------------------------------------------------------
// The strip
// ---------------------------------------------------------------------------
tFEGallery::tFEGallery()
    : m_pParentControl(nullptr),
      m_ItemAddDelay(0),
      m_pControlSelectFn(nullptr),
      m_bFullScreenOnly(false),
      m_bAddingItemsPaused(false),
      m_bDropImageControls(true),
      m_NumTemplates(0),
      m_pStateMachine(nullptr),
      m_bItemAddedForMascot(false),
      m_ShowImagePromptDuration(2750),
      m_bFSWasTransitioning(false),
      m_pFSTransitionPrevItem(nullptr) {
  m_pStateMachine = new (XQMEM_NORMAL, __LINE__, __FILE__) tStateMachine<tFEGallery>(this);
}

tFEGallery::~tFEGallery() {
  tFEGallery::Release();
  QFDelete(m_pStateMachine);
  m_pStateMachine = nullptr;
}

// The casts from tFEMediaItem to tFEGalleryItem throughout the gallery rely on the set's items
// being made here.
tFEMediaItem* tFEGallery::CreateMediaItem() {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tFEGalleryItem;
}

float tFEGallery::GetAdditionalMLScreenZOffset(const char* pTemplateName) {
  if (!pTemplateName) return 0.0f;
  for (const auto& rOffset : s_TemplateOffsets)
    if (strcasecmp(pTemplateName, rOffset.m_pName) == 0) return rOffset.m_fOffset;
  return 0.0f;
}

void tFEGallery::Update() {
  // A pause holds back just the item set; the full-screen transition and the state machine keep
  // running.
  if (!m_bAddingItemsPaused) tFEMediaItemSet::Update();
  UpdateFullScreenTransition();
  if (m_pStateMachine) m_pStateMachine->Update();
}

tFEGalleryItem* tFEGallery::AddImage(int32_t ImageID, uint32_t AddTime) {
  tFEGalleryItem* pItem = static_cast<tFEGalleryItem*>(tFEMediaItemSet::AddImage(ImageID, true));
  if (!pItem) return nullptr;
  pItem->SetAddTime(AddTime);
  // The first image added to an idle gallery brings up the gallery screen; later ones find it
  // already out of idle.
  if (IsIdle()) ChangeStateToGalleryScreen();
  return pItem;
}

// Queues at most nine pictures: the image of the first question of the running quiz, if there is
// one, then the episode's own images in their order.
void tFEGallery::AddEpisodeGallery(int32_t EpisodeIndex) {
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  tProfile* pProfile = pSave ? pSave->GetActiveProfile() : nullptr;
  QFASSERTF(pProfile, "Invalid Pointer '%s' = 0x%08X", "pProfile", 0u);
  tDBPackage& rPackage = tDBPackage::Get();
  if (EpisodeIndex < 0 || EpisodeIndex >= rPackage.GetEpisodeCount()) {
    QFFAIL("5;Invalid episode index");
    return;
  }
  const tDBEpisode* pEpisode = rPackage.GetEpisodeByIndex(EpisodeIndex);
  if (!pEpisode) return;
  static constexpr int32_t MAX_IDS = 9;
  int32_t Ids[MAX_IDS];
  int32_t Count = 0;
  auto Listed = [&](int32_t ImageID) {
    for (int32_t i = 0; i < Count; ++i)
      if (Ids[i] == ImageID) return true;
    return false;
  };
  if (tQuizEngine* pEngine = tQuizEngine::Instance()) {
    if (tQuiz* pQuiz = pEngine->GetQuiz()) {
      tMiniRound* pRound = pQuiz->GetMiniRound(0);
      // Takes the first slot, so the same image in the episode's list is later skipped as a
      // duplicate.
      if (tQuestionType* pQuestion = pRound ? pRound->GetQuestion(0) : nullptr)
        Ids[Count++] = pQuestion->GetQuestionTypeImageID();
    }
  }
  for (int32_t n = 0; n < pEpisode->GetImageCount() && Count < MAX_IDS; ++n) {
    const int32_t ImageID = pEpisode->GetImageID(n);
    // Skipped ids use up no slot, so later images of the episode can still fill the nine.
    if (ImageID == 0 || ImageID == -1 || Listed(ImageID)) continue;
    const tDBImage* pImage = rPackage.GetImageByID(ImageID);
    if (!pImage || pImage->GetHasVideo()) continue;
    Ids[Count++] = ImageID;
  }
  const uint32_t Now = QFSys_GetTime();
  // The first picture also waits one delay: with a delay of 500 the items are due at Now + 500,
  // Now + 1000 and so on.
  for (int32_t k = 0; k < Count; ++k) AddImage(Ids[k], Now + static_cast<uint32_t>(k + 1) * m_ItemAddDelay);
}

// Resuming gives the items without a control new add times, the first due at once and the others
// one delay apart. Without this, the items that fell due during the pause would all come up
// together. Calling it with false while not paused restarts the schedule too.
void tFEGallery::PauseAddingItems(bool bPause) {
  m_bAddingItemsPaused = bPause;
  if (bPause) return;
  uint32_t Time = QFSys_GetTime();
  for (tFEMediaItem* p = GetFirstItem(); p; p = GetNextItem(p)) {
    tFEGalleryItem* pItem = static_cast<tFEGalleryItem*>(p);
    if (pItem->GetControl()) continue;
    pItem->SetAddTime(Time);
    Time += m_ItemAddDelay;
  }
}

// Counts items that have their control; those still waiting or loading are left out.
int32_t tFEGallery::GetItemsAddedCount() {
  int32_t Count = 0;
  for (tFEMediaItem* p = GetFirstItem(); p; p = GetNextItem(p))
    if (static_cast<tFEGalleryItem*>(p)->GetControl()) ++Count;
  return Count;
}

// The items stay in the set, so a later Update can give them new controls.
void tFEGallery::RemoveAllMLControls() {
  for (tFEMediaItem* p = GetFirstItem(); p; p = GetNextItem(p)) static_cast<tFEGalleryItem*>(p)->RemoveMLControl();
}

// Matches the main control alone; the icon control or a child of the control finds nothing.
tFEGalleryItem* tFEGallery::GetGalleryItemFromControl(tMLBaseControl* pCtrl) {
  if (!pCtrl) return nullptr;
  for (tFEMediaItem* p = GetFirstItem(); p; p = GetNextItem(p)) {
    tFEGalleryItem* pItem = static_cast<tFEGalleryItem*>(p);
    if (pItem->GetControl() == pCtrl) return pItem;
  }
  return nullptr;
}

// Forgets the templates without releasing them, as the gallery holds no reference of its own.
void tFEGallery::TidyTemplates() {
  m_NumTemplates = 0;
  for (tTemplateInfo& rTemplate : m_Templates) rTemplate = tTemplateInfo();
}

void tFEGallery::InitTemplates() {
  TidyTemplates();
  static const char* const kContainer = "//menulib/main/episode";
  tMLBaseControl* pContainer = tMLBaseControl::Find("//menulib/main/episode/galleryitems", false);
  if (!pContainer) {
    QFFAILF("5;Failed to find container control for templates (\"%s\")", kContainer);
    return;
  }
  for (tMLBaseControl* pChild = pContainer->GetChild(); pChild; pChild = pChild->GetNext()) {
    const char* pName = pChild->GetName() ? pChild->GetName() : "";
    if (pChild->GetCtrlType() != tMLBaseControl::CONTROL3) {
      QFFAILF("6;Template control is not a Control3 (\"%s\")", pName);
      continue;
    }
    tMLControl3* pControl = static_cast<tMLControl3*>(pChild);
    tQFModel* pModel = pControl->GetModel(0);
    if (!pModel) {
      QFFAILF("6;Template control has no model (\"%s\")", pName);
      continue;
    }
    // Hides the template before its material is checked, so rejected ones stay hidden as well.
    // AddMLControl makes the copy visible again.
    pChild->SetVisible("false");
    tQFMaterial* pMaterial = FindMediaSourceMaterial(pModel);
    if (!pMaterial) continue;
    const char* pSuffix = pMaterial->GetName() + kMediaSourcePrefixLength;
    const tDBImageAspectRatio Ratio = AspectRatioFromSuffix(pSuffix);
    if (Ratio == DB_ASPECT_RATIO_UNSET) {
      QFFAILF("5;Unexpected aspect ratio postfix on material name: %s", pMaterial->GetName());
      continue;
    }
    if (m_NumTemplates >= MAX_TEMPLATES) {
      QFFAIL("5;More template controls than expected");
      // Goes on instead of leaving the loop, so the surplus templates are hidden too.
      continue;
    }
    m_Templates[m_NumTemplates].m_pControl = pControl;
    m_Templates[m_NumTemplates].m_AspectRatio = Ratio;
    ++m_NumTemplates;
  }
  // Gives back the reference from Find. The stored template pointers hold none, so the container's
  // children must outlive their use here.
  pContainer->DecRef();
  QFASSERT(m_NumTemplates > 0, "6;Failed to find any template controls");
}

tMLControl3* tFEGallery::GetTemplateControl(tFEGalleryItem* pItem, tDBImageAspectRatio* pAspectRatio) {
  // No template: no copy (the pictures still load).
  if (!pItem || m_NumTemplates <= 0) return nullptr;
  // The image id picks the template, so an image keeps its template as long as the list is
  // unchanged: with 5 templates, id 17 gives index 2. The picture's own shape plays no part; the
  // template's ratio goes to CalcUVTransform instead.
  int32_t Index = pItem->GetImageID() % m_NumTemplates;
  // The remainder of a negative id is negative or zero: id -3 with 5 templates gives -3, moved up
  // to 2.
  if (Index < 0) Index += m_NumTemplates;
  if (pAspectRatio) *pAspectRatio = m_Templates[Index].m_AspectRatio;
  return m_Templates[Index].m_pControl;
}

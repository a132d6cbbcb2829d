/*
 * Runs the picture gallery screen, which has two modes with a list each: browsing shows the user's
 * saved gallery, and selection offers a list of taggable pictures. Both modes show their list on
 * one shared picture wall. The opening parameter picks the mode and a series filter, each update
 * turns button releases into wall actions, and closing merges the selection's tags into the user's
 * gallery and saves it if it changed. RegisterSaveChunks makes the lists, so it must run before
 * pictures can be registered. A separate small set loads the first taggable picture ahead of the
 * opening.
 */
#include "Screen/ScreenGallery.h"

#include <cstdio>

#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotAI.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/Gallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"

tMLScreen* tScreenGallery::m_pScreen = nullptr;
tMLDS* tScreenGallery::m_pDS = nullptr;
// The list that is saved and that browsing shows.
tGallery* tScreenGallery::m_pUserGallery = nullptr;
// The pictures offered in selection mode. It is never written to the save; its tags reach the
// user's gallery through the merge in ScreenExit.
tGallery* tScreenGallery::m_pTaggableGallery = nullptr;
bool tScreenGallery::m_bSelectionMode = false;
// The next/previous setting found on opening, which ScreenExit restores.
bool tScreenGallery::m_bNextScreenEnable = false;
// A series index, or -1 for all series.
int32_t tScreenGallery::m_FilterSeries = -1;
// The wall control that the main action opens. ItemBeingRemoved clears it when its item goes, so
// that it doesn't outlive the control.
tMLBaseControl* tScreenGallery::m_pSelectedMLControl = nullptr;
char tScreenGallery::m_Title[TITLE_SIZE] = {};

namespace {

typedef tScreenGallery tSG;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// Registers itself under DS_PATH, where a later pre-load finds it and uses this type to recognise
// it.
class tGalleryScreenDS : public tMLDS {
 public:
  tGalleryScreenDS() : tMLDS(tSG::DS_PATH, true) {
    typedef tQFVars::tVar tV;
    static const tQFVars::tVarCreationItem s_Vars[] = {{tV::TYPE_CONSTPSTRING, "TitleText", tSG::ID_TITL, 0},
                                                       {tV::TYPE_INTEGER, "NoImagesVisible", tSG::ID_NOIM, 0},
                                                       {tV::TYPE_INTEGER, "SelectionMode", tSG::ID_ISMO, 0},
                                                       {tV::TYPE_INVALID, nullptr, 0, 0}};
    CreateVarsFromList(s_Vars);
  }
};

// Built on first use and shared by the four pre-cache functions.
tFEMediaItemSet& PreCacheSet() {
  static tFEMediaItemSet s_Set;
  return s_Set;
}

// Does nothing while there is no mascot.
void SetMascotWalking(bool bOn) {
  if (tMascot* pMascot = tMascot::GetMascot()) pMascot->SetEnableAI(bOn);
}

void RefreshScreen(uint32_t Update) {
  if (tMLScreen* pScreen = tSG::GetScreen()) pScreen->AddUpdate(Update);
}

}  // namespace

// One wall for both modes, built on the first call. It outlives the screen, so ScreenExit has to
// release its contents.
tFEMainGallery* tScreenGallery::GetMainGallery() {
  static tFEMainGallery s_Gallery;
  return &s_Gallery;
}

tFEMediaItemSet* tScreenGallery::GetPreCacheSet() { return &PreCacheSet(); }

// ---------------------------------------------------------------------------
// Save chunk
// ---------------------------------------------------------------------------
void tScreenGallery::CreateLists() {
  // Each list is made only if it is missing, so a repeated call keeps the pictures already
  // registered.
  if (!m_pUserGallery) m_pUserGallery = new (XQMEM_NORMAL, __LINE__, __FILE__) tGallery;
  QFASSERT(m_pUserGallery, "8;Unable to allocate m_pUserGallery");
  if (!m_pTaggableGallery) m_pTaggableGallery = new (XQMEM_NORMAL, __LINE__, __FILE__) tGallery;
  QFASSERT(m_pTaggableGallery, "8;Unable to allocate m_pTaggableGallery");
}

void tScreenGallery::RegisterSaveChunks() {
  // The lists come first because the callbacks registered below work on them.
  CreateLists();
  tOrbianSaveSystem::Get()->RegisterSaveData(tOrbianSaveSystem::SID_Gallery, tGallery::CHUNK_SIZE, 1, nullptr,
                                             ResetGallery, SaveGallery, LoadGallery, "gallery", true, nullptr);
}

void tScreenGallery::ResetGallery(void*) {
  QFASSERT(m_pUserGallery, "8;m_pUserGallery should not be NULL");
  QFASSERT(m_pTaggableGallery, "8;m_pTaggableGallery should not be NULL");
  // A reset empties both lists, although only the user's one is saved.
  if (m_pUserGallery) m_pUserGallery->Reset();
  if (m_pTaggableGallery) m_pTaggableGallery->Reset();
}

void tScreenGallery::SaveGallery(void* pDest, int32_t Size, void*) {
  if (m_pUserGallery && pDest) m_pUserGallery->WriteToBuffer(pDest, Size);
}

bool tScreenGallery::LoadGallery(const void* pSrc, int32_t Size, void*) {
  // Reads into the user's gallery only. Without a list or data this step is skipped and the load
  // still returns true.
  if (m_pUserGallery && pSrc) m_pUserGallery->ReadFromBuffer(pSrc, Size);
  return true;
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tScreenGallery::InitialisePreLoad() {
  // Made once: a second pre-load finds the data source under its path.
  m_pDS = nullptr;
  if (tQFAsset* pFound = tQFAssetPool::Find(DS_PATH, tQFAssetEx::TypeID, false)) {
    m_pDS = dynamic_cast<tGalleryScreenDS*>(pFound->GetAssetEx());
    // Gives back the reference that Find took; m_pDS is a plain pointer.
    pFound->DecRef();
  }
  // Also reached when the asset under the path is of another type, as the cast then gives null.
  if (!m_pDS) m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tGalleryScreenDS;
  QFASSERT(m_pDS, "8;Unable to allocate m_pGalleryDS");
  if (m_pDS) m_pDS->SetString(Id(ID_TITL), m_Title);
  if (tMLSelectFunc* pFn = tMLSelectFunc::FindOrCreate(SELECT_FN_PATH)) pFn->SetFn(ImageControlFn);
}

void tScreenGallery::InitialisePostLoad() {
  m_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  // Without the screen no handler is bound, and RefreshScreen does nothing either.
  if (!m_pScreen) return;
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, ScreenEnter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREENPOSTUPDATE, ScreenPostEnter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, ScreenUpdate);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, ScreenExit);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_HIGHLIGHTCHANGE, ControlHighlightChangeFn);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_PRERENDER, GalleryPreRender);
}

// ---------------------------------------------------------------------------
// Taggable pictures
// ---------------------------------------------------------------------------
void tScreenGallery::RegisterTaggableImage(int32_t ImageID, int32_t SeriesIndex, int32_t) {
  if (!m_pTaggableGallery) return;
  // The tag state is taken over from the user's gallery, so a picture tagged earlier is offered as
  // tagged.
  m_pTaggableGallery->AddImage(ImageID, SeriesIndex, m_pUserGallery && m_pUserGallery->IsTagged(ImageID));
}

void tScreenGallery::RegisterTaggableMediaSet(tFEMediaItemSet* pSet, int32_t SeriesIndex) {
  if (!pSet) return;
  int32_t Ids[MAX_MEDIASET_IMAGES];
  // Goes in as the room in Ids and comes back as the number of pictures.
  int32_t Count = MAX_MEDIASET_IMAGES;
  if (!pSet->GetImageIDList(Ids, Count)) QFFAIL("6;Mediaset exceeds expected item limit! Excess ignored");
  // Keeps the loop below inside the array if the set reports more pictures than fit.
  if (Count > MAX_MEDIASET_IMAGES) Count = MAX_MEDIASET_IMAGES;
  // Registers from last to first: with three pictures the order is Ids[2], Ids[1], Ids[0].
  for (int32_t i = Count - 1; i >= 0; --i) RegisterTaggableImage(Ids[i], SeriesIndex);
}

void tScreenGallery::UnregisterTaggableImage(int32_t ImageID) {
  // Takes the picture off the offer only; the user's gallery is not touched.
  if (m_pTaggableGallery) m_pTaggableGallery->RemoveImage(ImageID);
}

void tScreenGallery::UnregisterAllTaggableImages() {
  if (m_pTaggableGallery) m_pTaggableGallery->Reset();
}

bool tScreenGallery::HasTaggableImages() {
  return m_pTaggableGallery && m_pTaggableGallery->GetImageCount(false) > 0;
}

uint32_t tScreenGallery::GetTaggedImageSeriesFlags() {
  return m_pUserGallery ? m_pUserGallery->GetSeriesWithTaggedImages() : 0;
}

// Starts loading the picture that the wall names as first in the taggable list. The list must be
// filled before this. UpdatePreCacheFirstImage then drives the loading, IsPreCachedFirstImageReady
// tells when to go on, and ReleasePreCachedFirstImage ends the round. A second call without that
// release fails the assertion if a picture was added.
void tScreenGallery::PreCacheFirstImage() {
  tFEMediaItemSet& rSet = PreCacheSet();
  QFASSERT(rSet.GetItemCount() == 0, "PreCacheFirstImage already called");
  const int32_t ImageID = GetMainGallery()->GetFirstImageIDFromGallery(m_pTaggableGallery);
  // -1 means that there is no picture, and the set then stays empty.
  if (ImageID != -1) rSet.AddImage(ImageID, true);
}

void tScreenGallery::UpdatePreCacheFirstImage() { PreCacheSet().Update(); }

bool tScreenGallery::IsPreCachedFirstImageReady() {
  tFEMediaItem* pFirst = PreCacheSet().GetFirstItem();
  if (!pFirst) {
    QFFAIL("6;IsPreCachedFirstImageReady but PreCacheFirstImage either not called or failed");
    // An empty set counts as ready, so that a caller waiting for the picture isn't held up for
    // ever.
    return true;
  }
  return !pFirst->IsPending();
}

void tScreenGallery::ReleasePreCachedFirstImage() { PreCacheSet().Release(); }

// ---------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------
void tScreenGallery::BuildTitle() {
  char Text[TITLE_SIZE];
  tDBPackage& rPackage = tDBPackage::Get();
  // Stays null without a filter, which gives the title for all series.
  const tDBSeries* pSeries = m_FilterSeries >= 0 ? rPackage.GetSeries(m_FilterSeries) : nullptr;
  if (pSeries)
    std::snprintf(Text, sizeof(Text), "%s\n%s", tScreenUtil::MainText("gallery_title_prefix"),
                  pSeries->GetName() ? pSeries->GetName() : "");
  else
    std::snprintf(Text, sizeof(Text), "%s", tScreenUtil::MainText("gallery_title_all_series"));
  // The text is put together in a local buffer and then copied, encoded, into the static one that
  // the data source is given.
  QFFont_EncodeStringNCopy(m_Title, Text, TITLE_SIZE);
  if (m_pDS) m_pDS->SetString(Id(ID_TITL), m_Title);
}

void tScreenGallery::AddGalleryItems() {
  // The wall is about to be filled anew, so a control from an earlier filling must not stay
  // selected.
  m_pSelectedMLControl = nullptr;
  tFEMainGallery* pWall = GetMainGallery();
  pWall->Initialise();
  // Set before the pictures are added, so that removals are reported from the first item on.
  pWall->SetItemRemoveCallback(ItemBeingRemoved);
  pWall->InitTemplates();
  pWall->SetFullScreenOnly(m_bSelectionMode);
  tMLBaseControl* pContainer = tMLBaseControl::Find("//menulib/main/gallery/galleryitems", false);
  QFASSERTF(pContainer, "5;Failed to find container control (\"%s\")", "galleryitems");
  // Find's reference is given back at once, and the wall is handed the bare pointer. The select
  // function below is treated the same way.
  if (pContainer) pContainer->DecRef();
  pWall->SetParentControl(pContainer);
  pWall->SetItemAddDelay(250);
  tMLSelectFunc* pSelect = tMLSelectFunc::Find(SELECT_FN_PATH);
  if (pSelect) pSelect->DecRef();
  pWall->SetControlsSelectFn(pSelect);
  // The mode decides the list, so m_bSelectionMode and m_FilterSeries must be set before this
  // function is called.
  tGallery* pList = m_bSelectionMode ? m_pTaggableGallery : m_pUserGallery;
  if (pList) pWall->SetGalleryImages(pList, m_bSelectionMode, m_FilterSeries);
}

void* tScreenGallery::ScreenEnter(tMLScreen* pScreen, int32_t Param, void*, void*, void*) {
  // The low eight bits are the series and any higher bit asks for selection mode: 0x103 opens
  // series 3 for selection, 0x03 opens it for browsing.
  const int32_t Series = Param & 0xFF;
  const bool bSelection = (static_cast<uint32_t>(Param) & ~0xFFu) != 0;
#if ORBIAN_RELEASE_BUILD
  if (!bSelection) {
#endif
    tTutorialManager* pTutorial = tSoundManager::GetTutorialManager();
    if (pTutorial->PrepareTutorial(tTutorialManager::GALLERY, false)) {
#if ORBIAN_RELEASE_BUILD
      pTutorial->PlayNextSegment(false);
#else
      pTutorial->PlayNextSegment();
#endif
    }
#if ORBIAN_RELEASE_BUILD
  }
#endif
  // An index past the last series means no filter. With six series, 5 is kept and 255 becomes -1.
  m_FilterSeries = Series >= tDBPackage::Get().GetSeriesCount() ? -1 : Series;
  m_bSelectionMode = bSelection;
  if (m_bSelectionMode) {
    // Pausing stays off during the selection; ScreenExit turns it on again.
    tScreenGameOptions::EnablePause(false);
    if (m_pDS) m_pDS->SetInteger(Id(ID_ISMO), 1);
  } else {
    // Browsing drops what is left of an earlier offer. Selection mode keeps the list, which must
    // therefore be filled before the screen opens.
    UnregisterAllTaggableImages();
    if (m_pDS) m_pDS->SetInteger(Id(ID_ISMO), 0);
    SetMascotWalking(true);
  }
  m_pSelectedMLControl = nullptr;
  BuildTitle();
  AddGalleryItems();
  tFEMainGallery* pWall = GetMainGallery();
  // Counts the wall's items, so it has to follow AddGalleryItems.
  if (m_pDS) m_pDS->SetInteger(Id(ID_NOIM), pWall->GetNumVisibleGalleryItems() == 0 ? 1 : 0);
  RefreshScreen(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
  tCursor* pCursor = GetUserCursor(0);
  if (pCursor) pCursor->SetEnableMotion(false, true);
  if (tOrbianGame* pGame = tOrbianGame::Get()) pGame->SetPresence(0, tOrbianGame::PRESENCE_GALLERY);
  // Read before the next line overwrites it.
  m_bNextScreenEnable = tMenuLib::GetAllowNextPrevButtons();
  tMenuLib::SetAllowNextPrevButtons(true);
  if (pCursor && pScreen) {
#if ORBIAN_RELEASE_BUILD
    if (!m_bSelectionMode) {
      pvector2d Pos;
      pvector Dir;
      float Height = 0.0f;
      pCursor->GetScreenDefaultPos(pScreen, Pos, Dir, Height);
      // The wall supplies the sideways position, which replaces the screen's default; the other
      // default values are kept.
      Pos.X = pWall->ScreenEnter();
      pCursor->ScreenEnter(pScreen, Pos, Dir, Height, tCursor::GetFOV(tMenuLib::Get()->GetCamera()));
      if (tMLBaseControl* p3d = tMLBaseControl::Find("//menulib/main/gallery/3d_2", false)) {
        p3d->DecRef();
        // Moves this control to the cursor's starting X. The cast drops the fraction.
        p3d->SetRelativeX(static_cast<int16_t>(Pos.X));
      }
    } else {
      pCursor->ScreenEnterDefaultPos(pScreen);
    }
#else
    pCursor->ScreenEnterDefaultPos(pScreen);
#endif
  }
  // Updates the wall once within the opening, so a full-screen picture can already be there when
  // ScreenPostEnter tests for it.
  if (m_bSelectionMode) pWall->Update();
  return nullptr;
}

void* tScreenGallery::ScreenPostEnter(tMLScreen*, int32_t, void*, void*, void*) {
  // A picture the selection mode already shows full screen parked the
  // overlay itself; parking it again would take its prompt away.
  tFEMainGallery* pWall = GetMainGallery();
  if (!pWall->IsViewingImage()) pWall->PostScreenEnter();
  return nullptr;
}

void* tScreenGallery::ScreenUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  tFEMainGallery* pWall = GetMainGallery();
  pWall->Update();
  RefreshScreen(tMLScreen::UPDATE_POSITIONONEFRAME);
  tMenuLib* pLib = tMenuLib::Get();
  for (int32_t User = 0; User < 4; ++User) {
    // A set bit in the mask leaves that user's buttons out.
    if ((pLib->GetIgnoreUserMask() >> User) & 1u) continue;
    uint32_t Released = pLib->GetReleasedButtons(User);
    if (m_bSelectionMode && (Released & tQFInput::ACTION_START)) {
      // Start acts as Back here. The local copy changes too, so the test further down sees Back in
      // this same update and tells the wall.
      Released |= tQFInput::ACTION_BACK;
      pLib->SetReleasedButtons(User, Released);
    }
    if (m_bSelectionMode && (Released & tQFInput::ACTION_SELECT)) {
      // The button is taken out of the library's state, so that code reading it later in the frame
      // doesn't act on it again. Select is tested before Back: if both are released, the picture
      // is tagged and the wall gets no release message from this user.
      pLib->SetReleasedButtons(User, Released & ~tQFInput::ACTION_SELECT);
      pWall->ToggleImageTagged();
    } else if (!m_bSelectionMode && (Released & tQFInput::ACTION_BUTTON3)) {
      // Browsing tags with another button, because Select is passed on to the wall there.
      pLib->SetReleasedButtons(User, Released & ~tQFInput::ACTION_BUTTON3);
      pWall->TagUntagUserGalleryImage();
    } else if (Released & (tQFInput::ACTION_SELECT | tQFInput::ACTION_BACK)) {
      pWall->SendMessage(static_cast<tMessageEntity*>(pWall), Msg_ReleasedButtons, nullptr);
    }
    // Tests GetButtons and not the releases, and runs beside the branches above, so one user can
    // cause both messages in one update.
    if (pLib->GetButtons(User) & (tQFInput::ACTION_LEFT | tQFInput::ACTION_RIGHT))
      pWall->SendMessage(static_cast<tMessageEntity*>(pWall), Msg_Buttons, nullptr);
  }
  return nullptr;
}

void tScreenGallery::ImageControlFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action == ACTION_GAINEDFOCUS) {
    // Focus on a control of another type clears the selection, so that the main action has nothing
    // to open.
    m_pSelectedMLControl = pCtrl && pCtrl->GetCtrlType() == tMLBaseControl::CONTROL3 ? pCtrl : nullptr;
  } else if (Action == ACTION_MAINACTION) {
    tFEMainGallery* pWall = GetMainGallery();
    // Opens the control remembered from the focus, not the one passed in. Nothing happens while a
    // picture is already shown, nor in selection mode.
    if (m_pSelectedMLControl && !pWall->IsViewingImage() && !m_bSelectionMode)
      pWall->ShowImageFullScreen(m_pSelectedMLControl);
  }
}

void* tScreenGallery::ControlHighlightChangeFn(tMLScreen*, int32_t Reason, void* pCtrlData, void*, void*) {
  tMLBaseControl* pCtrl = static_cast<tMLBaseControl*>(pCtrlData);
  // For these reasons, or without a control, the selection and the wall's highlight stay as they
  // were.
  if (Reason == HIGHLIGHTCHANGE_OLDHIGHLIGHTINVALID || Reason == HIGHLIGHTCHANGE_SCREENCHANGE ||
      Reason == HIGHLIGHTCHANGE_SHORTCUT || Reason == HIGHLIGHTCHANGE_MOUSE || !pCtrl)
    return nullptr;
  if (pCtrl->GetCtrlType() != tMLBaseControl::CONTROL3) {
    m_pSelectedMLControl = nullptr;
  } else if (!m_bSelectionMode) {
    // The type test above is what makes the cast to tMLControl3 valid.
    GetMainGallery()->SetControlHighlighted(static_cast<tMLControl3*>(pCtrl));
  }
  return nullptr;
}

void tScreenGallery::ItemBeingRemoved(tFEMainGalleryItem* pItem) {
  // Without this, the main action could hand the wall a control whose item is gone.
  if (pItem && pItem->GetControl() && pItem->GetControl() == m_pSelectedMLControl) m_pSelectedMLControl = nullptr;
}

void* tScreenGallery::GalleryPreRender(tMLScreen*, int32_t, void*, void*, void*) {
  tFEMainGallery* pWall = GetMainGallery();
  // The control list is refreshed only after items were added, not on each frame.
  if (!pWall->IsItemAddedForMascot()) return nullptr;
  tMascot* pMascot = tMascot::GetMascot();
  tMascotAI* pAI = pMascot ? pMascot->GetAI() : nullptr;
  if (!pAI)
    QFFAIL("7;Mascot must have AI set!");
  else
    pAI->RefreshControlList();
  // Cleared even without an AI, so a missing one is reported once for each addition and not on
  // each frame.
  pWall->SetItemAddedForMascot(false);
  return nullptr;
}

void* tScreenGallery::ScreenExit(tMLScreen*, int32_t, void*, void*, void*) {
  if (m_bSelectionMode) {
    // Comes before the test for changes below, so that what the merge changes is saved on this
    // same exit.
    if (m_pUserGallery) m_pUserGallery->MergeGallery(m_pTaggableGallery);
    tScreenGameOptions::EnablePause(true);
  } else {
    SetMascotWalking(false);
  }
  m_pSelectedMLControl = nullptr;
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetEnableMotion(true);
  tMenuLib::SetAllowNextPrevButtons(m_bNextScreenEnable);
  // Empties the wall only after the selected control was forgotten above.
  GetMainGallery()->Release();
  if (m_pUserGallery && m_pUserGallery->GetChangesMade()) {
    if (tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get()) {
#if ORBIAN_RELEASE_BUILD
      pSave->TriggerAutosave(false);
#else
      pSave->SaveProgress();
#endif
    }
    // Cleared once the save was asked for, so that the next exit saves only if something changes
    // again.
    m_pUserGallery->ResetChangesMade();
  }
  return nullptr;
}

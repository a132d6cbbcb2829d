// The episode screen: its data source, its registrations, and what happens
// as it opens, gains or loses focus and closes.
#include "Screen/ScreenEpisode.h"

#include <cstdio>

#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "FE/FETransition.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/BackgroundManager.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "Mascot/MascotAI.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFFMV/QFFMV.h"
#include "QFFont/QFFont.h"
#include "Quiz/QuizEngine.h"
#include "Quiz/Standard3Question.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/Gallery.h"
#include "Screen/ScreenFactSheet.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenMainMenu.h"
#include "Screen/ScreenUtil.h"
#include "Session/GameSession.h"
#include "XQMem/XQMem.h"

// Runs the page of one episode: its texts, its video, its strip of pictures and its narration. The
// set-up creates the data source and the select functions and hooks the handlers to the screen.
// Entering fills the data source, chooses the view state and adds or restores the strip; the step
// after opening queues the narration; leaving stops the narration and, unless a screen that
// returns here follows, empties the strip. The view state decides whether the video path is set,
// and background loading is suspended while the video may read the disc.
tMLScreen* tScreenEpisode::m_pScreen = nullptr;
tMLDS* tScreenEpisode::m_pEpisodeDS = nullptr;
tFEGallery tScreenEpisode::m_Gallery;
const tDBEpisode* tScreenEpisode::m_CurrentEpisode = nullptr;
// The video states in it keep the stream open, see UpdateVideoStream. It is back at idle after
// each exit, so it cannot tell a later entry what was showing.
tScreenEpisode::tViewState tScreenEpisode::m_ViewState = tScreenEpisode::VSTATE_IDLE;
// Read on entry as the state to take up again when the player comes back to the page.
tScreenEpisode::tViewState tScreenEpisode::m_PrevViewState = tScreenEpisode::VSTATE_IDLE;
uint32_t tScreenEpisode::m_VideoTimeViewedMS = 0;
tMLBaseControl* tScreenEpisode::m_pSelectedMLControl = nullptr;
tMLBaseControl* tScreenEpisode::m_pVideoMLControl = nullptr;
// The entity last handed to the narration queue, kept so that TerminatePlayingNarration can stop
// it.
tSoundEntity* tScreenEpisode::m_pPlayingNarrationSE = nullptr;
bool tScreenEpisode::m_bVideoZoomInReleased = false;
bool tScreenEpisode::m_bHaveMovedSelectionToQuiz = false;
bool tScreenEpisode::m_bVideoPromptTime = false;
bool tScreenEpisode::m_bGoBack = false;
bool tScreenEpisode::m_bGoBackPrevAllowNextPrevButtons = true;
bool tScreenEpisode::m_sFocus = false;
bool tScreenEpisode::m_bWaitingForQuiz = false;
bool tScreenEpisode::m_bHasAdded1Image = false;
bool tScreenEpisode::m_RestoreWiiBarVisibility = false;
// Survives a return to the page and is cleared on other entries.
bool tScreenEpisode::m_bViewAnImage = false;
// Whether the data source holds a video path at present, so that UpdateVideoStream writes it just
// on a change.
bool tScreenEpisode::s_bVideoStreamed = false;
// Eight bytes hold the longest score, "10/10", with its terminator.
char tScreenEpisode::m_EpisodeScore[8] = "-/10";
char tScreenEpisode::m_EpisodeDifficulty[128] = "";

namespace {

typedef tScreenEpisode tSE;

// A 3D control finishes its animation at once when animated by this many
// milliseconds.
constexpr float FINISH_ANIM_MS = 10000.0f;
constexpr float NARRATION_FADE_MS = 500.0f;

// The ID constants are unsigned, while the data source takes signed ids.
int32_t Id(uint32_t ID) { return static_cast<int32_t>(ID); }

tTutorialManager* Narration() { return tSoundManager::GetTutorialManager(); }

// False as well when there is no global data source yet.
bool IsMenuPlatform() {
  tMLGlobalDS* pGlobal = tMenuLib::GetGlobalDS();
  return pGlobal && pGlobal->GetPlatform() == tMLGlobalDS::PLATFORM;
}

void SetMascotAI(bool bOn) {
  if (tMascot* pMascot = tMascot::GetMascot()) pMascot->SetEnableAI(bOn);
}

void SetHasMovedTracking(bool bOn) {
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetEnableHasMoved(bOn);
}

void SetCursorMotion(bool bOn) {
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetEnableMotion(bOn);
}

void ResumeBackgroundLoading() {
  if (g_pLoadingManager) g_pLoadingManager->SuspendLoading(false);
}

// An entity in the narration queue fades out; one outside it stops and goes
// back to the pool.
void StopNarrationEntity(tSoundEntity* pEntity) {
  if (!pEntity) return;
  if (Narration()->EntityIsInQueue(pEntity)) {
    // The fade is set before Stop, so that the stop takes 500 ms instead of cutting the voice off.
    // An entity that is queued but not yet playing needs none.
    if (pEntity->GetIsPlaying()) pEntity->SetAutomateStop(true, NARRATION_FADE_MS, tQFSnd::AUTOMATION_EXP);
    pEntity->Stop();
  } else {
    // Outside the queue nothing else returns the entity, so it is reset here.
    pEntity->Stop();
    pEntity->Reset();
  }
}

// The 3D control that carries the video: its nearest ancestor that is a 3D
// control with a control node.
tMLBaseControl* VideoControl3(tMLBaseControl* pVideo) {
  // The search starts at the control itself, and a null control gives null, so callers may pass
  // the result of a failed find.
  for (tMLBaseControl* pCtrl = pVideo; pCtrl; pCtrl = pCtrl->GetParent())
    if (pCtrl->GetCtrlType() == tMLBaseControl::CONTROL3 && tMLControl3::GetWorldNode(pCtrl)) return pCtrl;
  return nullptr;
}

void FinishVideoAnimation(tMLBaseControl* pVideo) {
  if (tMLBaseControl* pCtrl = VideoControl3(pVideo)) static_cast<tMLControl3*>(pCtrl)->Animate(FINISH_ANIM_MS);
}

#if ORBIAN_RELEASE_BUILD
// The pictures tagged on the page join the player's gallery; a change is
// saved.
void MergeTags() {
  tGallery* pUser = tScreenGallery::GetUserGallery();
  tGallery* pTaggable = tScreenGallery::GetTaggableGallery();
  if (!pUser || !pTaggable) return;
  pUser->MergeGallery(pTaggable);
  // Without this check each exit from the page would trigger an autosave.
  if (!pUser->GetChangesMade()) return;
  if (tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get()) pSave->TriggerAutosave(false);
  // Cleared once the save is asked for, so the same change is not saved again next time.
  pUser->ResetChangesMade();
}
#endif

}  // namespace

tFEGallery* tScreenEpisode::GetGalleryInstance() { return &m_Gallery; }

tMLScreen* tScreenEpisode::GetScreen() { return m_pScreen; }

tMLBaseControl* tScreenEpisode::GetSelectedMLControl() { return m_pSelectedMLControl; }

// Does nothing before InitialisePreLoad has made the data source, so callers need no check of
// their own.
void tScreenEpisode::SetDSInt(uint32_t ID, int32_t Value) {
  if (m_pEpisodeDS) m_pEpisodeDS->SetInteger(Id(ID), Value);
}

// A request to show the bar counts just on the platform the global data source names; elsewhere
// the value stays 0.
void tScreenEpisode::SetWiiBarVisiblity(bool bVisible) { SetDSInt(ID_SWII, bVisible && IsMenuPlatform() ? 1 : 0); }

void tScreenEpisode::RenderDebugInfo() {
#if !ORBIAN_RELEASE_BUILD
  // The gallery's state is drawn while this page is the current screen, and not when another lies
  // over it.
  if (!m_pScreen || tMLHistory::GetCurrentScreen() != m_pScreen) return;
  tStateMachine<tFEGallery>* pFSM = m_Gallery.GetFSM();
  const char* pState = pFSM && pFSM->CurrentState() ? pFSM->CurrentState()->Descrip() : "none";
  QFFont_DrawString(16.0f, 16.0f, "Gallery: %s  added %d of %d", pState, m_Gallery.GetItemsAddedCount(),
                   m_Gallery.GetItemCount());
#endif
}

void tScreenEpisode::InitialisePreLoad() {
  // The data source is made once; the select function below is registered on every call.
  if (!m_pEpisodeDS) {
    m_pEpisodeDS = new (DS_FLAGS, __LINE__, __FILE__) tMLDS(DS_PATH, true);
    typedef tQFVars::tVar tV;
    static const tQFVars::tVarCreationItem s_Vars[] = {{tV::TYPE_CONSTPSTRING, "SeriesName", ID_SNAM, 0},
                                                        {tV::TYPE_CONSTPSTRING, "EpisodeName", ID_ENAM, 0},
                                                        {tV::TYPE_CONSTPSTRING, "Description", ID_DESC, 0},
                                                        {tV::TYPE_CONSTPSTRING, "VideoPath", ID_VPAT, 0},
                                                        {tV::TYPE_INTEGER, "EpisodeColour", ID_ECOL, 0},
                                                        {tV::TYPE_INTEGER, "VideoPlaying", ID_VPLA, 0},
                                                        {tV::TYPE_INTEGER, "VideoAnim", ID_VANI, 0},
                                                        {tV::TYPE_CONSTPSTRING, "VideoPromptText", ID_PTEX, 0},
                                                        {tV::TYPE_INTEGER, "VideoPromptVisible", ID_PVIS, 0},
                                                        {tV::TYPE_INTEGER, "VideoPromptChecked", ID_PCHK, 0},
                                                        {tV::TYPE_INTEGER, "SlideWiiOverlay", ID_SWII, 0},
                                                        {tV::TYPE_INTEGER, "DisplayWiiOverlay", ID_DWII, 0},
                                                        {tV::TYPE_CONSTPSTRING, "EpisodeScore", ID_ESCO, 0},
                                                        {tV::TYPE_CONSTPSTRING, "EpisodeDiff", ID_EDIF, 0},
                                                        {tV::TYPE_CONSTPSTRING, "EpisodeMedal", ID_EMED, 0},
                                                        {tV::TYPE_INVALID, nullptr, 0, 0}};
    if (m_pEpisodeDS) {
      m_pEpisodeDS->CreateVarsFromList(s_Vars);
      // Start texts, shown until SetEpisodeTexts replaces them; a page opened without an episode
      // keeps whatever stands here.
      m_pEpisodeDS->SetString(Id(ID_SNAM), "Series name");
      m_pEpisodeDS->SetString(Id(ID_ENAM), "Episode name");
      m_pEpisodeDS->SetString(Id(ID_DESC), "This is a description of an episode");
      m_pEpisodeDS->SetString(Id(ID_VPAT), FALLBACK_VIDEO_PATH);
      m_pEpisodeDS->SetInteger(Id(ID_ECOL), 0xFFFF);
      m_pEpisodeDS->SetString(Id(ID_PTEX), "");
      // The score and difficulty are handed over as the class's own buffers; SetScoreTexts
      // rewrites the buffers and sets both variables again.
      m_pEpisodeDS->SetString(Id(ID_ESCO), m_EpisodeScore);
      m_pEpisodeDS->SetString(Id(ID_EDIF), m_EpisodeDifficulty);
      m_pEpisodeDS->SetString(Id(ID_EMED), "");
    }
  }
  tMLBaseControl::CreateFunction(SELECT_VIDEO_PATH, SelectVideo);
}

void tScreenEpisode::InitialiseNonDependantFunctions() {
  tMLBaseControl::CreateFunction(QUIZ_CLICKED_PATH, QuizClicked);
  // AddGalleryItems looks this function up by its path to give it to the pictures, so it has to be
  // registered before an episode is opened.
  tMLBaseControl::CreateFunction(IMAGE_SELECT_PATH, ImageControlFn);
  tMLBaseControl::CreateFunction(NOTE_SELECT_PATH, NoteControlFn);
  tMLBaseControl::CreateFunction(NOTEPAD_SELECT_PATH, NotepadControlFn);
}

void tScreenEpisode::InitialisePostLoad() {
  m_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  // Without the screen no handler is hooked up, and RefreshScreen then serves just the pop-up
  // menus.
  if (!m_pScreen) return;
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, EpisodeEnter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREENPOSTUPDATE, EpisodePostEnter);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, EpisodeGainFocus);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, EpisodeUpdate);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, EpisodeExit);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, EpisodeLoseFocus);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_MOUSEHIGHLIGHT, tScreenMainMenu::MainMenuMouseHighlight);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_PRERENDER, EpisodePreRender);
}

// The refresh of a pop-up menu open over the page, else of the page itself:
// with no menu open the menus' refresh of the top menu would be written
// before the first menu's entry.
void tScreenEpisode::RefreshScreen(int32_t Update) {
  if (tMLScreen::GetNumMenusOpen() > 0)
    tMLScreen::SetUpdateMenu(Update, 0);
  else if (m_pScreen)
    m_pScreen->AddUpdate(Update);
}

// Matches the video path and the background loading to the view state. When the video has moved
// back and the state turns idle, the path is cleared at once, but loading stays suspended while a
// stream is still open; a later call that finds none lets it run again.
void tScreenEpisode::UpdateVideoStream() {
  const bool bStream = m_ViewState == VSTATE_INITIAL_VIDEO || m_ViewState == VSTATE_VIDEO_MOVE_TO ||
                       m_ViewState == VSTATE_VIDEO_FULL_SCREEN || m_ViewState == VSTATE_VIDEO_MOVE_FROM;
  // Whether or not the strip has asked for its pictures yet: a request made
  // later in the frame would otherwise load before the next update.  A
  // stream whose path is cleared closes only as the video next updates, and
  // reads the disc until then.
  if (g_pLoadingManager) g_pLoadingManager->SuspendLoading(bStream || tQFFMV::tStream::GetStreamCount() != 0);
  // The loading above is adjusted even when the path needs no change, because the stream count can
  // drop between calls.
  if (bStream == s_bVideoStreamed || !m_CurrentEpisode || !m_pEpisodeDS) return;
  s_bVideoStreamed = bStream;
  m_pEpisodeDS->SetString(Id(ID_VPAT), bStream ? GetVideoPathForEpisode(m_CurrentEpisode) : "");
  RefreshScreen(tMLScreen::UPDATE_TEXTONEFRAME);
}

// Sets the path on the page ahead of its opening, so that the video is already under way when the
// screens change.
void tScreenEpisode::HandOverVideoFromGlobeScreen(const tDBEpisode* pEpisode) {
  if (m_pEpisodeDS) m_pEpisodeDS->SetString(Id(ID_VPAT), GetVideoPathForEpisode(pEpisode));
  // The update is the episode screen's own, done at once: the screen is not
  // open yet (the leg hands the video over before it changes screens), and
  // the menus' update of the open screen would land on the globe's.
  if (!m_pScreen) return;
  m_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
  tMLBaseControl* pRoot = m_pScreen->GetRoot();
  if (!pRoot) return;
  m_pScreen->UpdateTextAndPosition();
  pRoot->ClaimResources();
}

// Needs an episode. One whose quiz was not attempted gets empty texts and no medal; a score of 7
// gives "7/10" and the medal GetMedal chooses for 7.
void tScreenEpisode::SetScoreTexts(const tDBEpisode* pEpisode) {
  const tDBPackage::tProgression& rProgress = tDBPackage::Get().GetProgression();
  m_EpisodeScore[0] = '\0';
  m_EpisodeDifficulty[0] = '\0';
  const char* pMedal = "";
  if (rProgress.GetIsQuizAttempted(pEpisode)) {
    const int32_t Score = rProgress.GetQuizScore(pEpisode);
    std::snprintf(m_EpisodeScore, sizeof(m_EpisodeScore), "%d/10", static_cast<int>(Score));
    std::snprintf(m_EpisodeDifficulty, sizeof(m_EpisodeDifficulty), "%s", "Easy");
    pMedal = GetMedal(Score);
  }
  if (!m_pEpisodeDS) return;
  m_pEpisodeDS->SetString(Id(ID_ESCO), m_EpisodeScore);
  m_pEpisodeDS->SetString(Id(ID_EDIF), m_EpisodeDifficulty);
  m_pEpisodeDS->SetString(Id(ID_EMED), pMedal);
}

// Needs an episode, but not a series: without one the series name is empty, and the background and
// the colour stay as they were. Null names and descriptions are set as empty texts.
void tScreenEpisode::SetEpisodeTexts(const tDBEpisode* pEpisode) {
  const tDBSeries* pSeries = pEpisode->GetSeries();
  if (pSeries)
    if (tBackgroundManager* pBackground = tBackgroundManager::GetBackgroundManager())
      pBackground->SetBackgroundForSeries(pSeries->GetIndex());
  if (m_pEpisodeDS) {
    const char* pSeriesName = pSeries ? pSeries->GetName() : nullptr;
    m_pEpisodeDS->SetString(Id(ID_SNAM), pSeriesName ? pSeriesName : "");
    m_pEpisodeDS->SetString(Id(ID_ENAM), pEpisode->GetName() ? pEpisode->GetName() : "");
    m_pEpisodeDS->SetString(Id(ID_DESC), pEpisode->GetDescription() ? pEpisode->GetDescription() : "");
    if (pSeries) m_pEpisodeDS->SetInteger(Id(ID_ECOL), static_cast<int32_t>(pSeries->GetPaletteColour(0)));
  }
}

// Sets the page up for a fresh visit or a return. The pictures and the background loading are held
// back first and released near the end, once the view state is known; the episode itself may be
// null throughout.
void* tScreenEpisode::EpisodeEnter(tMLScreen* pScreen, int32_t Param1, void*, void*, void*) {
  const tDBEpisode* pEpisode = ParamToEpisode(Param1);
  const tMLHistory::tChangeScreenReason Reason = tMLHistory::GetChangeScreenReason();
  const bool bGoingBack = Reason == tMLHistory::CHANGESCREEN_PREV;
  m_bGoBack = m_bWaitingForQuiz = m_bHasAdded1Image = m_bVideoPromptTime = m_bVideoZoomInReleased = false;
  m_bGoBackPrevAllowNextPrevButtons = true;
  // The options screen asks for a picture as it goes back to the page.
  if (!bGoingBack) m_bViewAnImage = false;
  // Copied first, because the choices below depend on how the page was left, while m_ViewState
  // starts again from idle.
  const tViewState Restore = m_PrevViewState;
  m_ViewState = VSTATE_IDLE;
  m_Gallery.PauseAddingItems(true);
  if (g_pLoadingManager) g_pLoadingManager->SuspendLoading(true);
  tScreenFactSheet::SetImage(0, "");
#if ORBIAN_RELEASE_BUILD
  // EpisodeGainFocus turns the highlights on again if the page is idle by then.
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->SetRandomHighlightsActive(false);
#endif

  if (pEpisode) {
    SetScoreTexts(pEpisode);
    tStandard3Question::SetUpFacts(pEpisode);
    tDBPackage::tProgression& rProgress = tDBPackage::Get().GetProgression();
    // Opening the episode is what completes its cryptic clue; the check keeps it from being
    // completed twice.
    if (pEpisode->GetCrypticClue() && !rProgress.IsCrypticClueCompleted(pEpisode->GetCrypticClue()))
      rProgress.CrypticClueCompleted(pEpisode->GetCrypticClue());
    if (m_pEpisodeDS) m_pEpisodeDS->SetString(Id(ID_VPAT), GetVideoPathForEpisode(pEpisode));
  }

  // A fresh visit, or a return from the options while the video was (going)
  // full screen, shows the video full screen.
  const bool bFromOptions = bGoingBack && tScreenUtil::IsOptionsScreen(tMLHistory::GetPrevScreen()) &&
                            (Restore == VSTATE_VIDEO_FULL_SCREEN || Restore == VSTATE_VIDEO_MOVE_TO);
  if (Reason == tMLHistory::CHANGESCREEN_GOTO || bFromOptions) {
    SetWiiBarVisiblity(false);
    // Snaps the running menu animations, so the page does not appear half-way through a movement.
    RefreshScreen(tMLScreen::UPDATE_SNAPMLANIMS | tMLScreen::UPDATE_TEXTONEFRAME);
    SetDSInt(ID_VPLA, 1);
    SetDSInt(ID_VANI, 1);
    tMLScreen::MoveToNextQuickNavArea(0, 0, 0);
    tMLBaseControl* pVideo = tMLBaseControl::Find("//menulib/main/episode/episodevideo", false);
    // A fresh visit and a return to a full-screen video jump to the end of the zoom. Just a return
    // from the options in the middle of the zoom skips this, so the video goes on growing from
    // where it was.
    if (Restore != VSTATE_VIDEO_MOVE_TO || !bFromOptions) FinishVideoAnimation(pVideo);
    // Find took a reference, which is given back after the last use.
    if (pVideo) pVideo->DecRef();
    if (Reason == tMLHistory::CHANGESCREEN_GOTO) {
      m_ViewState = VSTATE_INITIAL_VIDEO;
      m_VideoTimeViewedMS = 0;
    }
  }

  if (pEpisode) SetEpisodeTexts(pEpisode);
  SetDSInt(ID_PVIS, 0);
  SetDSInt(ID_PCHK, 0);
  if (tGameSession* pSession = tGameSession::Get()) pSession->SetGameMode(tGameSession::QuestMode);
  // The controls of an earlier visit go first; the items themselves are added or restored below.
  m_Gallery.RemoveAllMLControls();

  if (!bGoingBack) {
    // Without an episode the page opens with its start texts and nothing
    // to add or play.
    if (pEpisode) {
#if !ORBIAN_RELEASE_BUILD
      tQuizEngine::Instance()->GenerateQuestQuiz(const_cast<tDBEpisode*>(pEpisode));
#endif
      AddGalleryItems(pEpisode, true);
    }
  } else {
    // On a return the strip was kept by EpisodeExit, so no items are added here, and the pictures
    // do not drop in a second time.
    m_Gallery.SetDropImageControls(false);
    m_Gallery.CheckAndRestoreShowImageFullScreen();
    // Of the earlier states these three are taken up again; after another one the page starts
    // idle.
    if (Restore == VSTATE_INITIAL_VIDEO || Restore == VSTATE_NOTE_FULL_SCREEN || Restore == VSTATE_VIDEO_FULL_SCREEN)
      m_ViewState = Restore;
  }

  // Set before UpdateVideoStream, which leaves the path alone while there is no current episode.
  m_CurrentEpisode = pEpisode;
  // The strip stays empty while the opening video runs; in the other states it may fill at once.
  m_Gallery.PauseAddingItems(m_ViewState == VSTATE_INITIAL_VIDEO);
  // The path was set above: it streams until the state says otherwise.
  s_bVideoStreamed = pEpisode != nullptr;
  UpdateVideoStream();
  m_pSelectedMLControl = nullptr;
  if (tMascot* pMascot = tMascot::GetMascot()) {
    pMascot->SetEnableAI(true);
    pMascot->SetPosition(tMascot::GetDefaultMascotPosition());
  }
  (void)pScreen;
  return nullptr;
}

// Hands the cached narration to the queue and puts a new copy in its place, so each replay uses up
// one entity and prepares the next. An episode without a narration, or one whose sound has no
// handle, stays silent.
void tScreenEpisode::ReplayNarration() {
  tDBEpisode* pEpisode = const_cast<tDBEpisode*>(m_CurrentEpisode);
  tSoundEntity* pNarration = pEpisode ? pEpisode->GetNarration() : nullptr;
  if (!pNarration) return;
  QFASSERT(pNarration->GetFlags() & tSoundEntity::SE_NO_AUTO_RESET,
           "NARRATION ERROR: NOAUTORESET not specified, this shouldn't happen!");
  if (!pNarration->GetHandle()) return;
  // The entity plays now; a fresh copy is kept for the next replay.
  tSoundManager* pSM = tSoundManager::GetIfCreated();
  tSoundEntity* pCopy = pSM ? pSM->PreCacheSound(pEpisode->GetNarratorSoundFile(), false, false) : nullptr;
#if ORBIAN_RELEASE_BUILD
  // The copy needs the flag as well, since the check above runs on it at the next replay.
  if (pCopy) pCopy->SetFlag(tSoundEntity::SE_NO_AUTO_RESET);
#endif
  m_pPlayingNarrationSE = pNarration;
#if ORBIAN_RELEASE_BUILD
  Narration()->AddToNarrationQueue(pNarration, false, 0);
#else
  Narration()->AddToNarrationQueue(pNarration, false);
#endif
  // Null when the copy could not be made; the next replay then returns at once.
  pEpisode->SetNarration(pCopy);
}

void* tScreenEpisode::EpisodePostEnter(tMLScreen*, int32_t, void*, void*, void*) {
  if (tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_GOTO) InitTransitionFromFullScreen();
  // Must come before the replay, or it could end the narration that is queued next.
  Narration()->TerminateAnySkipableNarration();
  ReplayNarration();
  return nullptr;
}

// May be called with nothing playing. The pointer is dropped because the entity may go back to the
// pool.
void tScreenEpisode::TerminatePlayingNarration() {
  StopNarrationEntity(m_pPlayingNarrationSE);
  m_pPlayingNarrationSE = nullptr;
}

// Prepares the strip and, for an episode found in the package, adds its pictures. Without one the
// index is -1: the templates, parent and select function are still set, but nothing is added.
void tScreenEpisode::AddGalleryItems(const tDBEpisode* pEpisode, bool bDropItems) {
  m_pSelectedMLControl = nullptr;
  m_Gallery.InitTemplates();
  tMLBaseControl* pParent = tMLBaseControl::Find("//menulib/main/episode/galleryitems", false);
  QFASSERTF(pParent, "5;Failed to find container control (\"%s\")", "galleryitems");
  m_Gallery.SetParentControl(pParent);
  if (pParent) pParent->DecRef();
  // Dropped pictures follow each other without a pause; otherwise the delay is 250.
  m_Gallery.SetItemAddDelay(bDropItems ? 0 : 250);
  tMLSelectFunc* pFn = tMLSelectFunc::Find(IMAGE_SELECT_PATH);
  m_Gallery.SetControlsSelectFn(pFn);
  if (pFn) pFn->DecRef();
  m_Gallery.SetDropImageControls(bDropItems);
  const int32_t Index = pEpisode ? tDBPackage::Get().GetEpisodeIndex(pEpisode) : -1;
  if (Index >= 0) {
    // Paused before the items go in, so none appears until EpisodeEnter has decided whether the
    // opening video comes first.
    m_Gallery.PauseAddingItems(true);
    m_Gallery.AddEpisodeGallery(Index);
#if ORBIAN_RELEASE_BUILD
    tQuizEngine::Instance()->GenerateQuestQuiz(const_cast<tDBEpisode*>(pEpisode));
    tQuizEngine::Instance()->ReleaseQuizPointer();
#endif
  }
  // The sets of the page before are removed first, so that just this episode's pictures can be
  // tagged. Without a series they are registered under index 0.
  tScreenGallery::UnregisterAllTaggableImages();
  const tDBSeries* pSeries = pEpisode ? pEpisode->GetSeries() : nullptr;
  tScreenGallery::RegisterTaggableMediaSet(&m_Gallery, pSeries ? pSeries->GetIndex() : 0);
}

// The registration refers to m_Gallery, so it is withdrawn before the gallery is emptied.
void tScreenEpisode::RemoveGalleryItems() {
  tScreenGallery::UnregisterAllTaggableImages();
  m_Gallery.Release();
}

void tScreenEpisode::PauseImageLoading(bool bPause) {
  if (!g_pLoadingManager) return;
  // The video's stream reads the disc from the moment its path is set (the
  // video takes the focus as the page opens, before its first update) until
  // it has closed: no file load may run beside it, whatever the strip has
  // pending.
  const char* pPath = m_pEpisodeDS ? m_pEpisodeDS->GetString(Id(ID_VPAT)) : nullptr;
  const bool bStreaming = (pPath && *pPath) || tQFFMV::tStream::GetStreamCount() != 0;
  // A stream suspends loading whatever bPause says. With no path, no stream and nothing pending in
  // the strip, even a call with true lets loading run.
  g_pLoadingManager->SuspendLoading(bStreaming || (bPause && m_Gallery.AreAnyPending()));
}

void* tScreenEpisode::EpisodeGainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  // The cursor stays still while the page waits for the quiz, even if the focus comes back in
  // between.
  SetCursorMotion(!m_bWaitingForQuiz);
  m_sFocus = true;
  SetDSInt(ID_DWII, IsMenuPlatform() ? 1 : 0);
  RefreshScreen(tMLScreen::UPDATE_TEXTONEFRAME);
#if ORBIAN_RELEASE_BUILD
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->SetRandomHighlightsActive(m_ViewState == VSTATE_IDLE);
#endif
  return nullptr;
}

void* tScreenEpisode::EpisodeLoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  // Given back without a condition, as the next screen needs a moving cursor even when the page
  // was waiting for the quiz.
  SetCursorMotion(true);
  m_sFocus = false;
  SetDSInt(ID_DWII, 0);
  RefreshScreen(tMLScreen::UPDATE_TEXTONEFRAME);
  SetHasMovedTracking(true);
#if ORBIAN_RELEASE_BUILD
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->SetRandomHighlightsActive(true);
#endif
  return nullptr;
}

void* tScreenEpisode::EpisodePreRender(tMLScreen*, int32_t, void*, void*, void*) {
  // The gallery raises this flag when it adds an item; it is cleared below, so the mascot's list
  // is rebuilt once for the items of a frame and not on every frame.
  if (!m_Gallery.IsItemAddedForMascot()) return nullptr;
  tMascot* pMascot = tMascot::GetMascot();
  tMascotAI* pAI = pMascot ? pMascot->GetAI() : nullptr;
  QFASSERTL(pAI, ASSERT_IMPORTANT, "Mascot must have AI set!");
  if (pAI) pAI->RefreshControlList();
  m_Gallery.SetItemAddedForMascot(false);
  return nullptr;
}

// Takes the page down. What is kept depends on the next screen: the fact sheet, the options and
// the gallery lead back here, so the strip stays for them.
void* tScreenEpisode::EpisodeExit(tMLScreen*, int32_t, void*, void*, void*) {
  tMLScreen* pNext = tMLHistory::GetChangeScreenTo();
  const bool bToGallery = pNext && pNext == tScreenGallery::GetScreen();
  // A video left enlarged is put back in its place and its animation finished at once, because the
  // page gets no more updates to play it. On the way to the gallery it stays as it is.
  if (m_pVideoMLControl && m_pVideoMLControl->GetChecked() && !bToGallery) {
    m_pVideoMLControl->SetChecked(false);
    SetDSInt(ID_VANI, 0);
    RefreshScreen(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
    FinishVideoAnimation(m_pVideoMLControl);
  }
  // The uncompressed pictures are given up even when the strip itself is kept.
  for (tFEMediaItem* pItem = m_Gallery.GetFirstItem(); pItem; pItem = m_Gallery.GetNextItem(pItem))
    pItem->ReleaseUncompImage();
  SetMascotAI(false);
  SetHasMovedTracking(true);
  // Lifts the suspension made on entry, or nothing would load on the following screens.
  ResumeBackgroundLoading();

  tDBEpisode* pEpisode = const_cast<tDBEpisode*>(m_CurrentEpisode);
  if (pEpisode) {
    StopNarrationEntity(pEpisode->GetNarration());
    // The entity was stopped above, so the episode must not keep it; the next replay finds no
    // narration until one is set again.
    pEpisode->SetNarration(nullptr);
  }
  m_pPlayingNarrationSE = nullptr;

#if ORBIAN_RELEASE_BUILD
  // Before the strip goes: removing it empties the pictures offered for
  // tagging, and their tags with them.
  MergeTags();
#endif
  const bool bKeepStrip = pNext && (pNext == tScreenFactSheet::GetScreen() || tScreenUtil::IsOptionsScreen(pNext) ||
                                    bToGallery);
  // A return does not add the pictures again, so they may be released just when the next screen
  // does not lead back.
  if (!bKeepStrip) RemoveGalleryItems();
  tQuizEngine* pEngine = tQuizEngine::Instance();
  if (!pEngine->GetCameraMoveInProgress())
    if (tCursor* pCursor = GetUserCursor(0)) pCursor->EndNonScreenCameraMove();

  // Leaving backwards flies the camera from the page to the globe, over the grabbed picture of the
  // screen.
  if (m_bGoBack || tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV) {
    char GrabPath[tFEGallery::PATH_SIZE] = "";
    tMain::Get().GetGrabScreenAssetPath(GrabPath, sizeof(GrabPath));
    // The flight out starts from the height the camera had over the quest
    // globe before it flew in.
    g_FETransition.RestorePreviousCameraHeight(false);
    g_FETransition.BeginTransition(tQuizEngine::SCREEN_EPISODE, tQuizEngine::SCREEN_GLOBE, nullptr, GrabPath,
                                   pEpisode, pEpisode, nullptr);
  }
  tScreenFactSheet::SetImage(0, "");
  // Cleared after the transition has been given the episode; from here on UpdateVideoStream leaves
  // the video path alone.
  m_CurrentEpisode = nullptr;
  m_pSelectedMLControl = nullptr;
  m_ViewState = VSTATE_IDLE;
  return nullptr;
}

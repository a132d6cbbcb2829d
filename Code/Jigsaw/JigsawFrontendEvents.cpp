// The jigsaw screen's events: entry, frame, focus and leaving.
#include <cstdint>

#include "Cursor/Cursor.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Jigsaw/JigsawCamera.h"
#include "Jigsaw/JigsawCover.h"
#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawInput.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawRender.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "QFThread/QFMutex.h"
#include "SaveGame/OrbianGame.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "SaveGame/ProfileShared.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenSeriesSelect.h"

namespace {
// The jigsaw control's width in board units: a 25-unit piece shows 62.5
// menu units across in the 1000-unit control, so the largest board (12 x 8
// pieces) fills three quarters of it.
constexpr float CONTROL_INTERNAL_SIZE = 400.0f;

// Can be null, so each caller tests it before use.
tCursor* MainCursor() { return GetUserCursor(0); }
// The entry's answer (the menu library ignores it): non-null when entered.
void* EntryResult(bool bEntered) { return bEntered ? reinterpret_cast<void*>(intptr_t{1}) : nullptr; }
}  // namespace

// Enables the levels of the series that have a puzzle (only the entered one
// unless every jigsaw is played) and prepares the entered picture's movie.
bool tJigsawFrontend::EnterLevels(int32_t Series, int32_t Level, bool bSquare) {
  tDBPackage& rDB = tDBPackage::Get();
  // A series out of range becomes null and gives a count of 0, so no level is enabled and the
  // entered one fails in the loop.
  const tDBSeries* pSeries = Series >= 0 && Series < rDB.GetSeriesCount() ? rDB.GetSeries(Series) : nullptr;
  const tDBPackage::tDBPuzzleType Type = bSquare ? tDBPackage::Squares : tDBPackage::Jigsaw;
  const int32_t Count = pSeries ? pSeries->GetPuzzleCount(Type) : 0;
  for (int32_t l = 0; l < JigsawManager::NUM_LEVELS; ++l) {
    JigsawLogic* pJig = JigsawManager::GetJigsaw(l, Series, bSquare);
    if (!pJig) return false;
    // The test against Count comes first: it keeps GetPuzzle in range and a null pSeries from
    // being used.
    pJig->m_JigsawEnabled = l < Count && pSeries->GetPuzzle(l, Type) != nullptr;
    // Tested before the line below can switch levels off. Entering level 2 of 4 without playing
    // all of them enables 0, 1 and 3 only for a moment and leaves 2 alone enabled. A false return
    // can leave the earlier levels already changed.
    if (l == Level && !pJig->m_JigsawEnabled) return false;
    if (l != Level && !m_bPlayAllJigsaws) pJig->m_JigsawEnabled = false;
  }
  // pSeries cannot be null here for a level the loop has visited, because that level would have
  // failed the enabled test.
  const tDBPuzzle* pPuzzle = pSeries->GetPuzzle(Level, Type);
  // An invalid first image becomes -1, which gives no picture and ends the entry below.
  const int32_t ImageID = pPuzzle->IsImageIndexValid(0) ? pPuzzle->GetImage(0) : -1;
  const tDBImage* pImage = ImageID >= 0 ? rDB.GetImageByID(ImageID) : nullptr;
  QFASSERTF(pImage, "jigsaw picture %d not known", static_cast<int>(ImageID));
  if (!pImage) return false;
  if (pImage->GetHasVideo()) {
    const uint32_t Index = static_cast<uint32_t>(JigsawManager::CalculateIndex(Series, Level, bSquare));
#if ORBIAN_RELEASE_BUILD
    // This build prepares the movie from the screen's first frame.
    (void)Index;
    // Only remembered here. The first full JigsawUpdate prepares the movie and clears the flag,
    // and leaving before that drops it.
    m_bVideoPending = true;
    m_PendingImageID = ImageID;
    m_pPendingStopPoints = pPuzzle->GetStopPoints();
#else
    g_JigsawVideoManager.InitVideoForPuzzle(Index, ImageID, pPuzzle->GetStopPoints());
#endif
  } else if (g_JigsawVideoManager.IsStopped()) {
    // A movie of an earlier visit must not stand in for this still picture.
    g_JigsawVideoManager.Release();
  }
  tScreenGallery::RegisterTaggableImage(ImageID, Series);
  return true;
}

void tJigsawFrontend::RestoreEntryState(JigsawLogic* pJig) {
  const pvector Origin(0.0f, 0.0f, 0.0f);
  switch (pJig->GetState()) {
    // The closing animation is not resumed: its three states all become STATE_PLAY_AGAIN with the
    // board at the origin and unturned.
    case JigsawManager::STATE_GLIDING:
    case JigsawManager::STATE_CAMERA_IN:
    case JigsawManager::STATE_CAMERA_TURNING:
      pJig->SetState(JigsawManager::STATE_PLAY_AGAIN);
      pJig->SetJisgawPosition(&Origin, 0.0f);
      break;
    case JigsawManager::STATE_PLAY_AGAIN:
      pJig->SetJisgawPosition(&Origin, 0.0f);
      break;
    // Back to plain play, so the next press of the hint button requests a hint instead of trying
    // to close one.
    case JigsawManager::STATE_HINT_REQUESTED:
    case JigsawManager::STATE_HINT_SHOWN:
      pJig->SetState(JigsawManager::STATE_PLAY);
      break;
    default:
      break;
  }
}

void* tJigsawFrontend::JigsawEnter(tMLScreen*, int32_t Param, void*, void*, void*) {
  m_bSaveRequired = false;
  // Set before SetJigsawInfo and UpdateNaviBar, which both read it to show the puzzle's
  // information and the start button.
  m_bLoadingResources = true;
  JigsawManager& rMgr = g_JigsawManager;
  const int32_t Series = tScreenSeriesSelect::SeriesFromParam(Param);
  const bool bSquare = tScreenSeriesSelect::PuzzleTypeFromParam(Param) == 1;
  const int32_t Level = tScreenSeriesSelect::PuzzleIndexFromParam(Param);
  // The level is checked against NUM_LEVELS before the lookup. A failure here leaves the manager's
  // current puzzle as it was.
  JigsawLogic* pJig = Level < JigsawManager::NUM_LEVELS ? JigsawManager::GetJigsaw(Level, Series, bSquare) : nullptr;
  if (!pJig) return EntryResult(false);
  // These three fields select the current jigsaw. They must be set before SetJigsawInfo and
  // UpdateNaviBar, which fetch it from the manager rather than take it as a parameter.
  rMgr.m_SeriesIndex = Series;
  rMgr.m_bIsSquarePuzzle = bSquare;
  rMgr.m_JigsawIndex = JigsawManager::CalculateIndex(Series, Level, bSquare);
  // Any time already on the clock means the jigsaw had been begun before this visit.
  m_bEnteredWithJigInProgress = pJig->m_Time != 0;
  RestoreEntryState(pJig);
  // The levels first: the pieces in play and the cover depend on them.
  for (int32_t u = 0; u < JigsawManager::NUM_USERS; ++u) rMgr.GetPiecePicked(u)->reset();
  if (!EnterLevels(Series, Level, bSquare)) return EntryResult(false);
  rMgr.ArrangePlayingPieces();
  if (!GetJigsawCover()->AddCover(pJig)) {
    QFFAIL("cover could not be added");
    return EntryResult(false);
  }
  SetJigsawInfo();
  tScreenPuzzleHUD::AddScreen();
  // Input from several users is switched on in both places, and JigsawLeave switches both off
  // again.
  tMain::Get().EnableMultiUserInput(true);
  tCursor::SetMultiUserInput(true);
  if (tMascot* pFrog = tMascot::GetMascot()) {
#if ORBIAN_RELEASE_BUILD
    pFrog->SetEnableAI(false, false);
#else
    pFrog->SetEnableAI(false);
#endif
    pFrog->SetEnableRender(false);
  }
  GetJigsawCamera()->EndNonScreenCameraMove();
  m_FlagLeaving = false;
  m_bRequestedCover = false;
  qfcamera* pCam = tMenuLib::Get()->GetCamera();
  // Saved before it is doubled, so that JigsawLeave can restore it: 1000 becomes 2000 for the
  // visit and 1000 again afterwards.
  m_FarPlane = pCam->FarPlane;
  pCam->FarPlane = 2.0f * m_FarPlane;
  tScreenPuzzleSelect::SelectPuzzles();
  rMgr.JigsawTimerInit();
  // Lets the options screen restart this jigsaw through ResetFunc; JigsawLeave unregisters it.
  if (m_pResetFunc) tScreenGameOptions::RegisterRestartFunction(m_pResetFunc);
  tScreenGameOptions::SetPauseOnReconnection(true);
  if (m_pJigsawControl) m_pJigsawControl->SetInternalSize(CONTROL_INTERNAL_SIZE, CONTROL_INTERNAL_SIZE, CONTROL_INTERNAL_SIZE);
  tJigsawRender::Get()->BeginLoadingResources();
  rMgr.ArrangeGroups();
  tOrbianGame::Get()->SetPresence(0, static_cast<tOrbianGame::tPresence>(bSquare ? PRESENCE_SQUARES : PRESENCE_JIGSAW));
  // Writes the variables without comparing them, so values from an earlier visit cannot suppress
  // the screen's first update.
  UpdateNaviBar(true);
  m_bWaitingForScreenGrab = false;
  // Makes the first frame advance by 0 instead of by the time spent outside the jigsaw.
  m_bPrevFrameTimeSet = false;
  return EntryResult(true);
}

void* tJigsawFrontend::JigsawPostEnterUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  // The camera is placed before the cursor is updated, so the cursor's update runs with the
  // jigsaw's view in force.
  GetJigsawCamera()->EnterJigsaw();
  if (tCursor* pCursor = MainCursor()) pCursor->UpdateNoTilt();
  return nullptr;
}

void* tJigsawFrontend::JigsawGainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  tMain::Get().SetLinkAnalogueAndDPad(false);
  if (tCursor* pCursor = MainCursor()) {
    // Read before the type is changed, since JigsawLoseFocus restores exactly this value.
    m_RestoreMainUserCursorType = pCursor->GetCursorType();
    pCursor->SetCursorType(tCursor::tCursorType_Pointer);
  }
  return nullptr;
}

void* tJigsawFrontend::JigsawLoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  // The clock stops whenever another screen takes the focus, so that time does not count towards
  // the score.
  g_JigsawManager.JisgawTimerPause(true);
  tMain::Get().SetLinkAnalogueAndDPad(true);
  if (tCursor* pCursor = MainCursor()) pCursor->SetCursorType(static_cast<tCursor::tCursorType>(m_RestoreMainUserCursorType));
  return nullptr;
}

void tJigsawFrontend::UpdateHighScore() {
  JigsawManager& rMgr = g_JigsawManager;
  JigsawLogic* pJig = rMgr.GetCurrentJigsaw();
  // Called on each frame of play; the saved flag limits each finished jigsaw to a single entry.
  if (!pJig || !pJig->Completed() || pJig->GetScoreSaved()) return;
  // Marked before the table is asked, so a time that does not rank is not offered again on the
  // next frame.
  pJig->SetScoreSaved(true);
  tProfile* pProfile = tOrbianSaveSystem::Get()->GetActiveProfile();
  const char* pName = pProfile ? pProfile->GetPlayerName() : "";
  const uint32_t Level = static_cast<uint32_t>(rMgr.GetCurrentProgressionIndex());
  const uint32_t Series = static_cast<uint32_t>(rMgr.GetCurrentSeriesIndex());
  tProfileShared* pShared = tOrbianSaveSystem::Get()->GetProfileShared();
  // The level comes before the series here, the reverse of the order SetJigsawInfo uses to read
  // the tables. Both are uint32_t, so the compiler does not notice a swap.
  const bool bRanks = rMgr.m_bIsSquarePuzzle ? pShared->UpdateSquareHighScores(pName, pJig->m_Time, Level, Series)
                                             : pShared->UpdateJigsawHighScores(pName, pJig->m_Time, Level, Series);
  if (!bRanks) return;
  tOrbianSaveSystem::Get()->SaveProgress();
  // Progress has just been saved, so leaving the screen need not save it again.
  m_bSaveRequired = false;
  m_bEnteredWithJigInProgress = true;
}

uint32_t tJigsawFrontend::FrameElapse() {
  const uint32_t Now = QFSys_GetTime();
  // 16 ms passes through as 16, while a stall of 250 ms is cut to 30, so fades and input advance
  // in small steps rather than jump.
  uint32_t Elapse = m_bPrevFrameTimeSet ? QFSys_TimeDiff(m_PrevFrameTime, Now) : 0;
  if (Elapse > MAX_FRAME_MS) Elapse = MAX_FRAME_MS;
  m_PrevFrameTime = Now;
  m_bPrevFrameTimeSet = true;
  return Elapse;
}

void* tJigsawFrontend::JigsawUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  tMenuLib* pLib = tMenuLib::Get();
  // Only user 0 leaves the screen.
  for (int32_t u = 1; u < JigsawManager::NUM_USERS; ++u)
    pLib->SetReleasedButtons(u, pLib->GetReleasedButtons(u) & ~tQFInput::ACTION_BACK);
  bool bBack = (pLib->GetReleasedButtons(0) & tQFInput::ACTION_BACK) != 0;
  // While the screen grab is pending, all of user 0's released buttons are dropped. Once it is
  // done, the globe's transition is announced and Back is raised again on the player's behalf.
  if (m_bWaitingForScreenGrab) {
    pLib->SetReleasedButtons(0, 0);
    bBack = false;
    if (!tMain::Get().IsGrabScreenSet()) {
      tScreenGlobeMenu::SetWaitingForGlobeTransition();
      bBack = true;
    }
  } else if (bBack && tScreenGlobeMenu::GetScreen() && tMLHistory::GetPrevScreen() == tScreenGlobeMenu::GetScreen()) {
    // Going back to the globe menu takes two stages: this press only asks for a grab of the
    // screen, and the departure follows on a later frame.
    tMain::Get().SetGrabScreen();
    m_bWaitingForScreenGrab = true;
    bBack = false;
  }
  if (bBack) {
    m_FlagLeaving = true;
    // The button is taken out so that the menu library does not also act on it; the history is
    // stepped back further down, once loading allows it.
    pLib->SetReleasedButtons(0, pLib->GetReleasedButtons(0) & ~tQFInput::ACTION_BACK);
  }
  tJigsawRender* pRender = tJigsawRender::Get();
  // Nothing below runs until the resources are ready. A Back pressed meanwhile is kept in
  // m_FlagLeaving and handled afterwards.
  if (!pRender->AreResourcesLoaded()) return nullptr;
  if (m_FlagLeaving) {
    pLib->SetReleasedButtons(0, 0);
    tQFMutex* pMutex = tJigsawRender::GetMutex();
    // The lock is tried without waiting, so a busy loader costs no stalled frame; the attempt is
    // repeated on the next one. It is held only while the loading state is read.
    if (pMutex && pMutex->Lock(tQFMutex::WAIT_NONE)) {
      const bool bLoading = pRender->IsLoadingFiles();
      pMutex->Unlock();
      if (!bLoading) {
        // Cleared before the history is stepped back, so one request leaves one screen.
        m_FlagLeaving = false;
        tMLHistory::Prev(false, 1);
      }
    }
    return nullptr;
  }
  JigsawManager& rMgr = g_JigsawManager;
  // Done on the first full frame rather than on entry, so that the pointers recorded are those of
  // the moment play becomes possible.
  if (!m_bJigsawInited) {
    m_bJigsawInited = true;
    InitJigsaw();
    if (rMgr.m_GiveAllMissingPieces) rMgr.PutMissingPiecesInBasket();
  }
#if ORBIAN_RELEASE_BUILD
  if (m_bVideoPending) {
    m_bVideoPending = false;
    g_JigsawVideoManager.InitVideoForPuzzle(static_cast<uint32_t>(rMgr.m_JigsawIndex), m_PendingImageID,
                                            m_pPendingStopPoints);
  }
#endif
  // Read after the early returns above, so frames spent loading are not counted: the first reading
  // gives 0 and a later gap is cut to MAX_FRAME_MS.
  const uint32_t Elapse = FrameElapse();
  rMgr.UpdateJigsaws();
  GetJigsawCover()->UpdateFade(static_cast<int32_t>(Elapse));
  g_JigsawVideoManager.UpdateVideos();
#if ORBIAN_RELEASE_BUILD
  // Follows UpdateVideos, so the lid takes its picture from the movie as it stands on this frame.
  if (JigsawLogic* pJig = rMgr.GetCurrentJigsaw()) GetJigsawCover()->SetCoverBitmapFromVideo(pJig);
#endif
  // Until the models are added, the lid's fade and the movies advance but input, rendering and the
  // timer do not.
  if (!rMgr.m_bModelsAdded) return nullptr;
  JigsawInput::Get()->JigsawInputUpdate(Elapse);
  UpdateNaviBar(false);
  pRender->UpdateJigsawRender(static_cast<int32_t>(Elapse));
  // The timer goes first, so the HUD and the high score below both use this frame's time.
  rMgr.UpdateJigsawTimer();
  if (JigsawLogic* pJig = rMgr.GetCurrentJigsaw()) SetJigsawCurrentTime(pJig->m_Time);
  UpdateHighScore();
  return nullptr;
}

void* tJigsawFrontend::JigsawLeave(tMLScreen*, int32_t, void*, void*, void*) {
  JigsawManager& rMgr = g_JigsawManager;
  rMgr.JisgawTimerPause(true);
  tMenuLib::Get()->SetInsertionUserMask(1);
  tScreenGameOptions::UnregisterRestartFunction();
  tScreenGameOptions::SetPauseOnReconnection(false);
  // Undoes the cursor settings made by InitJigsaw.
  for (int32_t u = 0; u < JigsawManager::NUM_USERS; ++u) {
    if (tCursor* pCursor = GetUserCursor(u)) {
      pCursor->SetRenderAllCursors(false);
      pCursor->SetHideInactiveCursors(false);
    }
  }
  tCursor::SetMultiUserInput(false);
  tMain::Get().EnableMultiUserInput(false);
  tScreenPuzzleHUD::RemoveScreen();
  rMgr.TidyJigsaw(0);
  tJigsawRender* pRender = tJigsawRender::Get();
  pRender->ReleaseJigsawResources();
  // The shared resources are unloaded only when the player returns to the globe menu. Going back
  // to another screen keeps them for the next jigsaw.
  if (tScreenGlobeMenu::GetScreen() && tMLHistory::GetPrevScreen() == tScreenGlobeMenu::GetScreen())
    pRender->BeginUnloadingResources();
  qfcamera* pCam = tMenuLib::Get()->GetCamera();
  // The test skips the restore when no far plane was ever saved, which would otherwise set it to
  // 0.
  if (m_FarPlane > 0.0f) pCam->FarPlane = m_FarPlane;
  m_bJigsawInited = false;
#if ORBIAN_RELEASE_BUILD
  // Drops a movie whose first frame never came, so that it is not prepared for the next puzzle.
  m_bVideoPending = false;
#endif
  if (m_bSaveRequired) {
    m_bSaveRequired = false;
    tDBPackage::Get().GetProgression().SaveProgress();
  }
  return nullptr;
}

// Draws nothing itself; the jigsaw's rendering is updated from JigsawUpdate.
void* tJigsawFrontend::JigsawRender(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }

/*
 * Binds the jigsaw to its menu screen and keeps the screen's variables and the puzzle HUD in step
 * with the current jigsaw. Control arrives through callbacks: the named functions change the
 * jigsaw's state or the basket view, and UpdateNaviBar later reads that state through
 * ComputeNaviBar and writes only the differences to the data source. All state is static and
 * shared with the event handlers in JigsawFrontendEvents.cpp. InitialisePreLoad has to run first,
 * because without the data source the setters quietly do nothing, and InitialisePostLoad needs the
 * screen files loaded, because it finds the screen and controls by path.
 */
#include "Jigsaw/JigsawFrontend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Cursor/Cursor.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Jigsaw/JigsawCamera.h"
#include "Jigsaw/JigsawCover.h"
#include "Jigsaw/JigsawInput.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawRender.h"
#include "Jigsaw/JigsawSaveLoad.h"
#include "Jigsaw/JigsawVideoManager.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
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
#include "XQMem/XQMem.h"

// Borrowed: InitialisePostLoad drops the reference it gets from Find. Stays null when the control
// is absent or is not a CONTROL3, so users test it.
tMLControl3* tJigsawFrontend::m_pJigsawControl = nullptr;
tQFWorldNode_Base* tJigsawFrontend::m_pWorldNode = nullptr;
tMLBaseControl* tJigsawFrontend::m_pScoreControl = nullptr;
tMLDS* tJigsawFrontend::m_pDS = nullptr;
tMLSelectFunc* tJigsawFrontend::m_pResetFunc = nullptr;
pvector tJigsawFrontend::m_ScorePosition;
// The main cursor's type, taken when the screen gains focus and put back when it loses it.
int32_t tJigsawFrontend::m_RestoreMainUserCursorType = 0;
// The menu camera's far plane before entry doubled it. Zero means nothing was saved, and
// JigsawLeave then leaves the camera alone.
float tJigsawFrontend::m_FarPlane = 0.0f;
bool tJigsawFrontend::m_bSaveRequired = false;
bool tJigsawFrontend::m_bEnteredWithJigInProgress = false;
bool tJigsawFrontend::m_bPlayAllJigsaws = false;
// Set by Back and kept across frames, so the request survives until the background load has ended.
bool tJigsawFrontend::m_FlagLeaving = false;
bool tJigsawFrontend::m_bRequestedCover = false;
// Set by JigsawEnter and cleared when StartFn accepts a press, not when the loading itself ends.
bool tJigsawFrontend::m_bLoadingResources = false;
bool tJigsawFrontend::m_bWaitingForScreenGrab = false;
// False until the first full frame of a visit has run InitJigsaw; JigsawLeave clears it for the
// next visit.
bool tJigsawFrontend::m_bJigsawInited = false;
bool tJigsawFrontend::m_bCombineButtons = false;
uint32_t tJigsawFrontend::m_PrevFrameTime = 0;
bool tJigsawFrontend::m_bPrevFrameTimeSet = false;
#if ORBIAN_RELEASE_BUILD
bool tJigsawFrontend::m_bVideoPending = false;
int32_t tJigsawFrontend::m_PendingImageID = -1;
const char* tJigsawFrontend::m_pPendingStopPoints = nullptr;
#endif

namespace {
// The two hint states count as play, so the combined button and the navigation bar keep working
// while a hint is up.
bool IsPlayState(uint32_t State) {
  return State == JigsawManager::STATE_PLAY || State == JigsawManager::STATE_HINT_REQUESTED ||
         State == JigsawManager::STATE_HINT_SHOWN;
}

// Never returns null: a missing text object or key gives "", which SetTextIfChanged can pass to
// strcmp.
const char* MainText(const char* pKey) {
  tQFText* pText = tMain::GetMainText();
  const char* pString = pText ? pText->MessageToString(pKey) : nullptr;
  return pString ? pString : "";
}

// The basket pieces of the enabled levels of the current series.
int32_t CountBasketPieces() {
  int32_t Count = 0;
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS; ++Level) {
    const JigsawLogic* pJig = g_JigsawManager.GetLevelJigsaw(Level);
    // EnterLevels leaves only the entered level enabled unless all jigsaws are played, so the sum
    // is normally that one jigsaw's basket.
    if (pJig && pJig->m_JigsawEnabled) Count += pJig->GetNumBasketPieces();
  }
  return Count;
}

// Returns null for a series or level out of range. The asserts report it and the same tests are
// repeated in the code, so callers must still handle null.
const tDBPuzzle* CurrentPuzzle() {
  JigsawManager& rMgr = g_JigsawManager;
  tDBPackage& rDB = tDBPackage::Get();
  const int32_t Series = rMgr.GetCurrentSeriesIndex();
  const tDBSeries* pSeries = Series >= 0 && Series < rDB.GetSeriesCount() ? rDB.GetSeries(Series) : nullptr;
  QFASSERT(pSeries, "invalid jigsaw");
  if (!pSeries) return nullptr;
  // Squares and jigsaws are counted separately within a series, so the same level number means a
  // different puzzle for each type.
  const tDBPackage::tDBPuzzleType Type = rMgr.m_bIsSquarePuzzle ? tDBPackage::Squares : tDBPackage::Jigsaw;
  const int32_t Level = rMgr.GetCurrentProgressionIndex();
  QFASSERT(Level >= 0 && Level < pSeries->GetPuzzleCount(Type), "Unexpected index");
  return Level >= 0 && Level < pSeries->GetPuzzleCount(Type) ? pSeries->GetPuzzle(Level, Type) : nullptr;
}

tProfile* ActiveProfile() { return tOrbianSaveSystem::Get()->GetActiveProfile(); }
}  // namespace

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tJigsawFrontend::InitialiseFunctions() {
  tMLBaseControl::CreateFunction(START_FUNC_PATH, StartFn);
  tMLBaseControl::CreateFunction(HINT_FUNC_PATH, ToggleHintFn);
  tMLBaseControl::CreateFunction(BASKET_FUNC_PATH, ToggleBasketAreaFn);
}

void tJigsawFrontend::RegisterSaveChunks() {
  // The chunk's size depends on the cut.
  JigsawManager::GenerateJigsaws();
  JigsawSaveLoad::RegisterSaveData();
}

void tJigsawFrontend::InitialisePreLoad() {
  // A second call keeps the existing data source, along with the values already written to it.
  if (m_pDS) return;
  m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(DS_PATH, true);
  // The list is passed without a length, so the TYPE_INVALID entry has to stay last and new
  // variables go above it.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tQFVars::tVar::TYPE_INTEGER, "ViewingFP", static_cast<int32_t>(ID_VIEWING_FP), 0},
      {tQFVars::tVar::TYPE_INTEGER, "AllowFP", static_cast<int32_t>(ID_ALLOW_FP), 0},
      {tQFVars::tVar::TYPE_INTEGER, "Start", static_cast<int32_t>(ID_START), 0},
      {tQFVars::tVar::TYPE_INTEGER, "ShowShortcutBar", static_cast<int32_t>(ID_SHORTCUT_BAR), 0},
      {tQFVars::tVar::TYPE_STRING, "PiecesFound", static_cast<int32_t>(ID_PIECES_FOUND), 0},
      {tQFVars::tVar::TYPE_STRING, "StartButton", static_cast<int32_t>(ID_START_BUTTON), 0},
      {tQFVars::tVar::TYPE_INTEGER, "PiecesFoundArea", static_cast<int32_t>(ID_PIECES_FOUND_AREA), 0},
      {tQFVars::tVar::TYPE_INTEGER, "ShowHint", static_cast<int32_t>(ID_SHOW_HINT), 0},
      {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
  m_pDS->CreateVarsFromList(s_Vars);
}

void tJigsawFrontend::InitialisePostLoad() {
  if (tMLScreen* pScreen = tMLScreen::Find(SCREEN_PATH, false)) {
    // The screen tree keeps the screen alive.
    pScreen->DecRef();
    // JigsawUpdate edits the released buttons, which is why it hangs on the event that follows the
    // reading of input.
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, JigsawUpdate);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, JigsawEnter);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREENPOSTUPDATE, JigsawPostEnterUpdate);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, JigsawGainFocus);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, JigsawLoseFocus);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, JigsawLeave);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTRENDER, JigsawRender);
  }
  m_pResetFunc = tMLBaseControl::CreateFunction(RESET_FUNC_PATH, ResetFunc);
  // Both controls are looked up together, and the lookup is repeated on a later call only while
  // the jigsaw control has not been found.
  if (!m_pJigsawControl) {
    tMLBaseControl* pControl = tMLBaseControl::Find(JIGSAW_CONTROL_PATH, false);
    // The screen tree keeps its controls alive.
    if (pControl) pControl->DecRef();
    // The type test guards the static_cast: a control of another kind leaves both the control and
    // its world node null.
    if (pControl && pControl->GetCtrlType() == tMLBaseControl::CONTROL3) {
      m_pJigsawControl = static_cast<tMLControl3*>(pControl);
      m_pWorldNode = tMLControl3::GetAnimNode(pControl);
    }
    m_pScoreControl = tMLBaseControl::Find(SCORE_CONTROL_PATH, false);
    if (m_pScoreControl) m_pScoreControl->DecRef();
  }
  GetJigsawCover()->BeginLoadingCoverResources();
}

// ---------------------------------------------------------------------------
// Named functions
// ---------------------------------------------------------------------------
void tJigsawFrontend::StartFn(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  // m_bLoadingResources doubles as a latch: it is cleared at the end, so one entry accepts one
  // start and further presses fall through here.
  if (Action != ACTION_MAINACTION || !m_bLoadingResources) return;
  // Refused while piece files are still loading. The latch stays set, so the player can simply
  // press again.
  if (tJigsawRender::Exists() && tJigsawRender::Get()->IsLoadingFiles()) return;
  JigsawLogic* pJig = g_JigsawManager.GetCurrentJigsaw();
  if (!pJig) return;
  // A jigsaw waiting to start goes on to scatter its pieces. One resumed in another state, such as
  // STATE_PLAY, keeps that state and only has its lid faded out over START_FADE_MS.
  if (pJig->GetState() == JigsawManager::STATE_WAIT_START)
    pJig->SetState(JigsawManager::STATE_SCATTER);
  else
    GetJigsawCover()->FadeCover(false, START_FADE_MS);
  tScreenPuzzleHUD::FadeInfo(false);
  tScreenPuzzleHUD::UpdateScreen();
  m_bLoadingResources = false;
}

void tJigsawFrontend::ToggleHintFn(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_MAINACTION) return;
  JigsawLogic* pJig = g_JigsawManager.GetCurrentJigsaw();
  if (!pJig) return;
  // A press in play only requests the hint. While the state is STATE_HINT_REQUESTED neither branch
  // matches, so a second press is ignored until the hint is shown.
  if (pJig->GetState() == JigsawManager::STATE_PLAY && !pJig->Completed()) {
    pJig->SetState(JigsawManager::STATE_HINT_REQUESTED);
    tScreenPuzzleHUD::FadeInfo(true);
  } else if (pJig->GetState() == JigsawManager::STATE_HINT_SHOWN) {
    bool bFadingIn = false;
    JigsawCover* pCover = GetJigsawCover();
    // The return value is not needed here; the call is made for the direction of the last fade.
    pCover->IsFadeComplete(&bFadingIn);
    // Only a lid that was last faded in is faded out, so one already on its way out does not begin
    // its fade again.
    if (bFadingIn) pCover->FadeCover(false, START_FADE_MS);
    tScreenPuzzleHUD::FadeInfo(false);
    pJig->SetState(JigsawManager::STATE_PLAY);
  }
}

// A user without a pick record is skipped, and the search stops at the first valid piece.
bool tJigsawFrontend::AnyPieceHeld() {
  for (int32_t u = 0; u < JigsawManager::NUM_USERS; ++u)
    if (const JigsawManager::PickedPiece* pPick = g_JigsawManager.GetPiecePicked(u))
      if (pPick->valid()) return true;
  return false;
}

void tJigsawFrontend::ToggleBasketAreaFn(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action,
                                         int32_t User, void* pData) {
  if (Action != ACTION_MAINACTION) return;
  // With separate buttons this one only switches the basket view, whatever state the jigsaw is in.
  if (!m_bCombineButtons) {
    JigsawInput::Get()->ToggleBasketArea();
    return;
  }
  JigsawManager& rMgr = g_JigsawManager;
  JigsawLogic* pJig = rMgr.GetCurrentJigsaw();
  // The combined button acts only in play or during a hint, so it does nothing while the jigsaw
  // waits to start or glides at the end.
  if (!pJig || !IsPlayState(pJig->GetState())) return;
  const bool bBoardViewed = JigsawInput::Get()->m_Viewing == 1;
  // The combined button means hint in three cases: a piece is held over the board, the puzzle is a
  // square one, or the series has no basket pieces left. Otherwise it opens or closes the basket.
  // ComputeNaviBar labels the button from similar conditions, so a change here needs a matching
  // one there.
  if ((AnyPieceHeld() && bBoardViewed) || rMgr.m_bIsSquarePuzzle ||
      !rMgr.HaveBasketPiecesForSeries(rMgr.GetCurrentSeriesIndex()))
    ToggleHintFn(pCtrl, pParent, Action, User, pData);
  else
    JigsawInput::Get()->ToggleBasketArea();
}

void tJigsawFrontend::ResetFunc(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_MAINACTION) return;
  JigsawLogic* pJig = g_JigsawManager.GetCurrentJigsaw();
  if (!pJig) return;
  // The reset comes before the state change, so STATE_WAIT_START is what remains whatever state
  // the reset leaves behind.
  g_JigsawManager.ResetJigsaw(pJig);
  pJig->SetState(JigsawManager::STATE_WAIT_START);
}

// ---------------------------------------------------------------------------
// The HUD and the navigation bar
// ---------------------------------------------------------------------------
void tJigsawFrontend::SetJigsawInfo() {
  JigsawManager& rMgr = g_JigsawManager;
  tPuzzleHUDInfo* pInfo = tScreenPuzzleHUD::GetHUDInfo(0);
  JigsawLogic* pJig = rMgr.GetCurrentJigsaw();
  // Needs the manager's current series, level and type to be set already; JigsawEnter stores them
  // before it calls this.
  if (!pInfo || !pJig) return;
  const tDBPuzzle* pPuzzle = CurrentPuzzle();
  tDBPackage& rDB = tDBPackage::Get();
  pInfo->m_pName = pPuzzle ? rDB.GetString(pPuzzle->GetNameStringID()) : nullptr;
  pInfo->m_pInfo = pPuzzle ? rDB.GetString(pPuzzle->GetDescriptionStringID()) : nullptr;
  const int32_t Level = rMgr.GetCurrentProgressionIndex();
  tQFText* pText = tMain::GetMainText();
  // Levels count from 0 and are shown from 1, so level 0 reads as 1.
  const char* pLevel = pText ? pText->MessageToString("puzzle_level", Level + 1) : nullptr;
  // The text is copied into the HUD's own fixed buffer; one that is too long is cut short but
  // still terminated.
  std::snprintf(pInfo->m_Level, sizeof(pInfo->m_Level), "%s", pLevel ? pLevel : "");
  const uint32_t Series = static_cast<uint32_t>(rMgr.GetCurrentSeriesIndex());
  tProfileShared* pShared = tOrbianSaveSystem::Get()->GetProfileShared();
  const tProfileShared::tHighScore* pBest =
      rMgr.m_bIsSquarePuzzle ? pShared->GetSquareHighScore(Series, static_cast<uint32_t>(Level))
                             : pShared->GetJigsawHighScore(Series, static_cast<uint32_t>(Level));
  // No entry in the table gives a best time of 0 and no best player.
  tScreenPuzzleHUD::SetBestTime(0, pBest ? pBest->Time : 0);
  pInfo->m_pBestPlayer = pBest ? pBest->Name : nullptr;
  SetJigsawCurrentTime(pJig->m_Time);
  tProfile* pProfile = ActiveProfile();
  pInfo->m_pCurrentPlayer = pProfile ? pProfile->GetDisplayName() : nullptr;
  // The information shows while the jigsaw waits and with the hint.
  const uint32_t State = pJig->GetState();
  const bool bShow = m_bLoadingResources || State == JigsawManager::STATE_WAIT_START ||
                     State == JigsawManager::STATE_PLAY_AGAIN || State == JigsawManager::STATE_HINT_REQUESTED ||
                     State == JigsawManager::STATE_HINT_SHOWN;
  tScreenPuzzleHUD::FadeInfo(bShow);
  tScreenPuzzleHUD::UpdatePuzzleInfo(0);
#if ORBIAN_RELEASE_BUILD
  // Done after the HUD has been refilled, because the zone is measured from the HUD's own
  // controls.
  GetScatterZone();
#endif
}

void tJigsawFrontend::SetJigsawCurrentTime(uint32_t Milliseconds) { tScreenPuzzleHUD::SetCurrentTime(0, Milliseconds); }

// Only computes values and writes nothing, so UpdateNaviBar can compare them with what the screen
// already holds.
tJigsawFrontend::tNaviBar tJigsawFrontend::ComputeNaviBar() {
  JigsawManager& rMgr = g_JigsawManager;
  JigsawLogic* pJig = rMgr.GetCurrentJigsaw();
  // The values follow the order of the fields in tNaviBar. The shortcut bar and the found-pieces
  // area start at 1 and are not changed below; basket, hint and start stay off when there is no
  // current jigsaw.
  tNaviBar Bar{0, 0, 0, 1, 1, nullptr, 0, nullptr};
  if (!pJig) return Bar;
  const uint32_t State = pJig->GetState();
  // Neither the basket nor the hint is offered before the player has started or once the jigsaw is
  // complete.
  const bool bPlaying = !m_bLoadingResources && IsPlayState(State) && !pJig->Completed();
  const bool bHeldOnBoard = m_bCombineButtons && JigsawInput::Get()->m_Viewing == 1 && AnyPieceHeld();
  if (bPlaying) {
    // Square puzzles are given a count of 0, so they never get the found-pieces label.
    const int32_t Basket = rMgr.m_bIsSquarePuzzle ? 0 : CountBasketPieces();
    if (bHeldOnBoard) {
      Bar.m_pPiecesFoundKey = "hint_clue";
    } else if (Basket > 0) {
      Bar.m_pPiecesFoundKey = "jigsaw_found_pieces";
      Bar.m_PiecesFoundCount = Basket;
    }
    // The whole || expression is the condition of the ?:. With separate buttons, 3 basket pieces
    // give 1 and none give 0; with the combined button, a square puzzle or a piece held over the
    // board gives 1 even with an empty basket, since the button then serves the hint.
    Bar.m_AllowFP = Basket > 0 || (m_bCombineButtons && (rMgr.m_bIsSquarePuzzle || bHeldOnBoard)) ? 1 : 0;
    // The separate hint button is dropped when the combined one covers it.
    Bar.m_ShowHint = m_bCombineButtons ? 0 : 1;
  }
  // Right after entry, start is offered only once the models have been added, whatever the
  // jigsaw's state.
  if (m_bLoadingResources)
    Bar.m_Start = rMgr.m_bModelsAdded ? 1 : 0;
  else
    Bar.m_Start = State == JigsawManager::STATE_WAIT_START || State == JigsawManager::STATE_PLAY_AGAIN ? 1 : 0;
  // "continue_game" is reached only through the loading flag: a jigsaw entered in STATE_PLAY gets
  // it, one in STATE_WAIT_START gets "start_puzzle". The key stays null when start is off.
  if (Bar.m_Start)
    Bar.m_pStartButtonKey = State == JigsawManager::STATE_WAIT_START || State == JigsawManager::STATE_PLAY_AGAIN
                                ? "start_puzzle"
                                : "continue_game";
  return Bar;
}

// Returns whether a value was written, which is how UpdateNaviBar knows that the screen needs an
// update. bInit skips the comparison.
bool tJigsawFrontend::SetIntIfChanged(uint32_t ID, int32_t Value, bool bInit) {
  if (!m_pDS) return false;
  if (!bInit && m_pDS->GetInteger(static_cast<int32_t>(ID)) == Value) return false;
  m_pDS->SetInteger(static_cast<int32_t>(ID), Value);
  return true;
}

// pText must not be null, because it goes to strcmp; callers pass "" instead. A variable with no
// string yet counts as changed.
bool tJigsawFrontend::SetTextIfChanged(uint32_t ID, const char* pText, bool bInit) {
  if (!m_pDS) return false;
  const char* pOld = m_pDS->GetString(static_cast<int32_t>(ID));
  if (!bInit && pOld && std::strcmp(pOld, pText) == 0) return false;
  m_pDS->SetString(static_cast<int32_t>(ID), pText);
  return true;
}

void tJigsawFrontend::UpdateNaviBar(bool bInit) {
  const tNaviBar Bar = ComputeNaviBar();
  bool bChanged = false;
  if (Bar.m_pPiecesFoundKey) {
    tQFText* pText = tMain::GetMainText();
    const char* pFound = nullptr;
    // A count of 0 means the text takes no number, as with "hint_clue"; "jigsaw_found_pieces" is
    // set only with a count above 0.
    if (pText)
      pFound = Bar.m_PiecesFoundCount > 0 ? pText->MessageToString(Bar.m_pPiecesFoundKey, Bar.m_PiecesFoundCount)
                                          : pText->MessageToString(Bar.m_pPiecesFoundKey);
    bChanged |= SetTextIfChanged(ID_PIECES_FOUND, pFound ? pFound : "", bInit);
  }
  // The results are joined with |= rather than ||, so each setter runs even after an earlier one
  // has reported a change.
  bChanged |= SetIntIfChanged(ID_ALLOW_FP, Bar.m_AllowFP, bInit);
  bChanged |= SetIntIfChanged(ID_SHOW_HINT, Bar.m_ShowHint, bInit);
  bChanged |= SetIntIfChanged(ID_START, Bar.m_Start, bInit);
  // The button key is null unless start is on, so the text may be looked up only then.
  if (Bar.m_Start) bChanged |= SetTextIfChanged(ID_START_BUTTON, MainText(Bar.m_pStartButtonKey), bInit);
  bChanged |= SetIntIfChanged(ID_SHORTCUT_BAR, Bar.m_ShowShortcutBar, bInit);
  bChanged |= SetIntIfChanged(ID_PIECES_FOUND_AREA, Bar.m_PiecesFoundArea, bInit);
  // This runs on each frame of play, so the screen is asked for an update only when a variable was
  // written.
  if (!bChanged) return;
  if (tMLScreen* pScreen = tMLScreen::Find(SCREEN_PATH, false)) {
    pScreen->DecRef();
    pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  }
}

void tJigsawFrontend::InitJigsaw() {
  JigsawInput* pInput = JigsawInput::Get();
  for (int32_t u = 0; u < JigsawInput::NUM_USERS; ++u) {
    if (tCursor* pCursor = GetUserCursor(u)) {
      pCursor->SetRenderAllCursors(true);
      pCursor->SetHideInactiveCursors(true);
      pCursor->ResetCursorActivity();
    }
  }
  // The pointers are read before the loop below copies them. A button still down from the previous
  // screen is thereby recorded as already down rather than taken for a new press.
  pInput->ReadPointers();
  for (int32_t u = 0; u < JigsawInput::NUM_USERS; ++u) {
    JigsawInput::JigsawUsers& r = pInput->m_Users[u];
    r.m_ChangedSinceInit = false;
    r.m_sdv2dPosition = pInput->m_Pointers[u].m_vScreen;
    r.m_ui32ButtonState = pInput->m_Pointers[u].m_Buttons;
  }
}

#if ORBIAN_RELEASE_BUILD
// ---------------------------------------------------------------------------
// The release build's scatter zone
// ---------------------------------------------------------------------------
pvector tJigsawFrontend::m_vOuterTopLeft;
// The outer rectangle is where pieces may land, and the inner one is the part of it they must
// avoid.
pvector tJigsawFrontend::m_vOuterBottomRight;
pvector tJigsawFrontend::m_vInnerTopLeft;
pvector tJigsawFrontend::m_vInnerBottomRight;
// False until a measurement succeeds; GetScatterZone clears it first, so an early return leaves no
// old zone in use.
bool tJigsawFrontend::m_bScatterZoneValid = false;

namespace {
// A HUD control's rectangle in board units: its screen place less its
// scroll offsets, from the jigsaw control's centre, through the board scale.
bool ControlRect(const char* pPath, float CentreX, float CentreY, float Scale, pvector& rTopLeft,
                 pvector& rBottomRight) {
  // On failure the two corners are left untouched and the caller has to give up on the zone.
  tMLBaseControl* pCtrl = tMLBaseControl::Find(pPath, false);
  if (!pCtrl) {
    QFFAIL("where has this control gone?");
    return false;
  }
  pCtrl->DecRef();
  const float X = static_cast<float>(pCtrl->GetScreenX() - pCtrl->GetHScrollOffset());
  const float Y = static_cast<float>(pCtrl->GetScreenY() - pCtrl->GetVScrollOffset());
  // With the centre at 500 and a scale of 0.4, a control at X 300 that is 100 wide runs from (300
  // - 500) * 0.4 = -80 to (400 - 500) * 0.4 = -40.
  rTopLeft = pvector((X - CentreX) * Scale, (Y - CentreY) * Scale, 0.0f);
  rBottomRight = pvector((X + static_cast<float>(pCtrl->GetCurrentWidth()) - CentreX) * Scale,
                         (Y + static_cast<float>(pCtrl->GetCurrentHeight()) - CentreY) * Scale, 0.0f);
  return true;
}
}  // namespace

bool tJigsawFrontend::CheckScatterZone() {
  // Rounding down makes a side shorter than one board unit count as empty: 0.9 becomes 0 and is
  // refused, 1.5 becomes 1 and passes.
  const float OuterW = std::floor(m_vOuterBottomRight.X - m_vOuterTopLeft.X);
  const float OuterH = std::floor(m_vOuterBottomRight.Y - m_vOuterTopLeft.Y);
  // Covered means that the inner rectangle reaches or passes the outer one on all four sides. If
  // even one side falls short, a strip remains to scatter into.
  const bool bCovered = m_vInnerTopLeft.X <= m_vOuterTopLeft.X && m_vInnerTopLeft.Y <= m_vOuterTopLeft.Y &&
                        m_vInnerBottomRight.X >= m_vOuterBottomRight.X &&
                        m_vInnerBottomRight.Y >= m_vOuterBottomRight.Y;
  m_bScatterZoneValid = OuterW >= 1.0f && OuterH >= 1.0f && !bCovered;
  // An empty zone would divide by zero and a covered one never finds a
  // point: the pieces then scatter from the board as the development build
  // scatters them.
  if (!m_bScatterZoneValid) QFDebug_Printf("jigsaw scatter zone unusable: scattering from the board\n");
  return m_bScatterZoneValid;
}

void tJigsawFrontend::GetScatterZone() {
  m_bScatterZoneValid = false;
  tMLBaseControl* pJigsawCtrl = tMLBaseControl::Find(JIGSAW_CONTROL_PATH, false);
  if (!pJigsawCtrl) return;
  pJigsawCtrl->DecRef();
  const float PixelWidth = static_cast<float>(pJigsawCtrl->GetCurrentWidth());
  tMLControl3* pCtrl3 = pJigsawCtrl->GetCtrlType() == tMLBaseControl::CONTROL3 ? static_cast<tMLControl3*>(pJigsawCtrl) : nullptr;
  // Board units per screen unit: an internal width of 400 over 1000 screen units gives 0.4. A
  // control of the wrong type or without width gives 0, which shrinks the outer rectangle to
  // nothing, and CheckScatterZone then refuses it.
  const float Scale = pCtrl3 && PixelWidth > 0.0f ? pCtrl3->GetInternalWidth() / PixelWidth : 0.0f;
  const float CentreX = static_cast<float>(pJigsawCtrl->GetScreenX()) + PixelWidth * 0.5f;
  const float CentreY =
      static_cast<float>(pJigsawCtrl->GetScreenY()) + static_cast<float>(pJigsawCtrl->GetCurrentHeight()) * 0.5f;
  pvector BestTL, BestBR, InfoTL, InfoBR;
  // The tests stop at the first control not found. The outer corners may have been overwritten by
  // then, but the zone is still marked invalid, so they must not be used without that flag.
  if (!ControlRect("//MenuLib/Main/puzzle_hud/control4", CentreX, CentreY, Scale, m_vOuterTopLeft,
                   m_vOuterBottomRight) ||
      !ControlRect("//MenuLib/Main/puzzle_hud/bestcontainer", CentreX, CentreY, Scale, BestTL, BestBR) ||
      !ControlRect("//MenuLib/Main/puzzle_hud/info_text", CentreX, CentreY, Scale, InfoTL, InfoBR))
    return;
  // The pieces stay off the band the HUD's two panels span.
  m_vInnerTopLeft = pvector(std::min(BestTL.X, InfoTL.X), std::min(BestTL.Y, InfoTL.Y), 0.0f);
  // The inner rectangle encloses both panels and the gap between them: X ranges of -80 to -20 and
  // 10 to 60 give -80 to 60.
  m_vInnerBottomRight = pvector(std::max(BestBR.X, InfoBR.X), std::max(BestBR.Y, InfoBR.Y), 0.0f);
  CheckScatterZone();
}
#endif

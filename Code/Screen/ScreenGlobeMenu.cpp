/*
 * Runs the globe menu, in which the player turns the globe, filters it by series and picks a
 * geographical overlay. Start-up makes the data sources, then the named functions, then binds the
 * event handlers. GlobeMenuEnter inserts the globe screen, binds the globe and applies the filter;
 * GlobeMenuUpdate then moves the globe, advances the narrated tour and reads the buttons until
 * GlobeMenuExit releases it all. Menu choices live in data source variables shared with the
 * screen's controls, and SetFilter carries the chosen series to both the globe and the clue list.
 */
#include "Screen/ScreenGlobeMenu.h"

#include <algorithm>
#include <cmath>

#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "FE/FETransition.h"
#include "FE/FEUtil.h"
#include "Globe/GlobeMgr.h"
#include "Globe/GlobeUtils.h"
#include "Main/BackgroundManager.h"
#include "Main/Main.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "Messaging/MessageEntity.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFLocator.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "QFWorld/QFWorld.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenEpisodeLocator.h"
#include "Screen/ScreenNotification.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenQuizStart.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Screen/ScreenUtil.h"
#include "XQMem/XQMem.h"

typedef tScreenGlobeMenu tGM;

tMLScreen* tScreenGlobeMenu::m_pScreen = nullptr;
tMLScreen* tScreenGlobeMenu::m_pGlobeScreen = nullptr;
tScreenGlobeMenu::tCrypticDS* tScreenGlobeMenu::m_pCrypticDS = nullptr;
tMLDS* tScreenGlobeMenu::m_pGlobeMenuDS = nullptr;
// A bit set with one bit per series index, not an index: 1 stands for series 0 alone.
uint32_t tScreenGlobeMenu::m_nSeriesFilter = 1;
int32_t tScreenGlobeMenu::m_nMode = 0;
// A request for one visit: GlobeMenuEnter turns the globe to it and then clears it.
const tDBEpisode* tScreenGlobeMenu::m_pNextEpisode = nullptr;
// The focus handlers set this and m_bPaused to opposite values. This one gates the narrated tour,
// m_bPaused the movement of the globe; GlobeMenuEnter resets m_bPaused alone.
bool tScreenGlobeMenu::m_sFocus = false;
bool tScreenGlobeMenu::m_bPaused = false;
bool tScreenGlobeMenu::m_bGlobeMenuOpen = false;
bool tScreenGlobeMenu::m_bWaitingForGlobeTransition = false;
// Set on entry and cleared by HideOverlays, so GlobeMenuUpdate hides the overlays once per visit.
// A second run would overwrite the overlay saved in m_nPrevOverlay with 0.
bool tScreenGlobeMenu::m_bDisplayingOverlays = false;
// The overlay in use when HideOverlays ran, which the next GlobeMenuEnter restores; 0 is none.
int32_t tScreenGlobeMenu::m_nPrevOverlay = 0;
// InitialisePreLoad hands this buffer to the title variable once; afterwards ShowClue just
// rewrites the text in it.
char tScreenGlobeMenu::m_CrypticClueTitle[TITLE_SIZE] = {};
// True between the globe manager's Initialise and Release, so GlobeMenuExit releases only what was
// bound.
bool tScreenGlobeMenu::s_bGlobeBound = false;

namespace {

constexpr int32_t GRAB_PATH_SIZE = 128;
constexpr uint32_t TRANSITION_BUTTONS = tQFInput::ACTION_SELECT | tQFInput::ACTION_BACK;
// The quiz engine's screen kinds of the return leg.
constexpr int32_t SCREEN_GLOBE = tQuizEngine::SCREEN_GLOBE;
constexpr int32_t SCREEN_HOME = tQuizEngine::SCREEN_HOME;
// The narration's progress at which the tour turns to a pin.
constexpr int32_t TOUR_FIRST_PIN = 1;
constexpr int32_t TOUR_SECOND_PIN = 2;
// At this progress the narration goes on without turning the globe.
constexpr int32_t TOUR_LAST_SEGMENT = 3;

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

tMLDS* MenuDS() { return tGM::GetMenuDS(); }

// A missing data source reads as 0, which callers take as no overlay, closed menus or series 0.
int32_t MenuInteger(uint32_t FourCC) { return MenuDS() ? MenuDS()->GetInteger(Id(FourCC)) : 0; }

void SetMenuInteger(uint32_t FourCC, int32_t Value) {
  if (MenuDS()) MenuDS()->SetInteger(Id(FourCC), Value);
}

void RefreshScreen(uint32_t Update) {
  if (tMLScreen* pScreen = tGM::GetScreen()) pScreen->AddUpdate(Update);
}

void LinkStickAndPad(bool bLink) { tMain::Get().SetLinkAnalogueAndDPad(bLink); }

tTutorialManager* Tutorial() { return tSoundManager::GetTutorialManager(); }

// An index without a series counts as locked, so callers may pass an unchecked value.
bool IsSeriesUnlocked(int32_t Series) {
  tDBPackage& rPackage = tDBPackage::Get();
  const tDBSeries* pSeries = Series >= 0 ? rPackage.GetSeries(Series) : nullptr;
  return pSeries && rPackage.GetProgression().IsSeriesUnlocked(pSeries);
}

// The first unlocked series by index, or -1.
int32_t FirstUnlockedSeries() {
  const int32_t Count = tDBPackage::Get().GetSeriesCount();
  for (int32_t s = 0; s < Count; ++s)
    if (IsSeriesUnlocked(s)) return s;
  return -1;
}

// The filter's bit set: every series for a negative one, none past the
// 32 bits (no shift of 32 or more is made).
uint32_t FilterBits(int32_t Series) {
  // A negative series also comes from GlobeMenuEnter when no series is unlocked; the filter is
  // then fully open.
  if (Series < 0) return ~0u;
  // Series 3 gives 1 << 3 = 8, and series 32 gives 0, which matches nothing.
  return Series < 32 ? 1u << Series : 0u;
}

// Without an episode the globe keeps the way it faces. The episode holds degrees and the globe
// takes radians, longitude first: 90 degrees becomes about 1.571.
void TurnGlobeTo(const tDBEpisode* pEpisode) {
  if (!pEpisode) return;
  tGlobeMgr::Instance()->SetGlobeLocation(pEpisode->GetLongitude() * tGlobeUtils::DEGREES_TO_RADIANS,
                                          pEpisode->GetLatitude() * tGlobeUtils::DEGREES_TO_RADIANS, true);
}

void SetMascotShown(bool bShown) {
  tMascot* pMascot = tMascot::m_pGlobalMascot;
  if (!pMascot) return;
#if ORBIAN_RELEASE_BUILD
  // The release build's SetEnableAI takes a second argument, so the call differs between the
  // builds.
  pMascot->SetEnableAI(bShown, false);
#else
  pMascot->SetEnableAI(bShown);
#endif
  pMascot->SetEnableRender(bShown);
}

void SetBackground(int32_t Series) {
  if (tBackgroundManager* pManager = tBackgroundManager::GetBackgroundManager()) pManager->SetBackgroundForSeries(Series);
}

}  // namespace

// ---------------------------------------------------------------------------
// The clue data source
// ---------------------------------------------------------------------------
tScreenGlobeMenu::tCrypticDS::tCrypticDS(const char* pName, bool bRegister) : tMLDS(pName, bRegister) {
  typedef tQFVars::tVar tV;
  // The TYPE_INVALID entry marks the end of the list and must stay last.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_CONSTPSTRING, "CrypticClue", ID_CRCL, 0},   {tV::TYPE_INTEGER, "CrypticClueCol", ID_CCCO, 0},
      {tV::TYPE_INTEGER, "CrypticClueFound", ID_CCFO, 0},   {tV::TYPE_INTEGER, "NumCrypticClues", ID_NCCL, 0},
      {tV::TYPE_INTEGER, "CurCrypticClue", ID_CCCL, 0},     {tV::TYPE_CONSTPSTRING, "CrypticClueTitle", ID_CCTI, 0},
      {tV::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  SetString(Id(ID_CRCL), "");
}

tScreenGlobeMenu::tCrypticDS::~tCrypticDS() {
  // Just the array is owned here; the clues it points to come from tDBPackage and are not freed.
  if (m_pFilteredClues) tXQMem::Release(m_pFilteredClues);
}

void tScreenGlobeMenu::tCrypticDS::SetIndex(int32_t Index, tMLTableR*) {
  // Index counts from 0 within the filtered list, not within the database. An index outside the
  // list leaves the clue shown before in place.
  if (Index < 0 || Index >= m_nCrypticClues || !m_pFilteredClues) return;
  const tDBCrypticClue* pClue = m_pFilteredClues[Index];
  const char* pText = pClue ? pClue->GetString() : nullptr;
  SetString(Id(ID_CRCL), pText ? pText : "");
  SetInteger(Id(ID_CCFO), pClue && tDBPackage::Get().GetProgression().IsCrypticClueCompleted(pClue) ? 1 : 0);
}

// Rebuilds the list of clues whose episode is unlocked and whose series is in the filter, then
// shows the first one not yet completed. With clues of series 0, 2 and 0, all unlocked, and a
// filter of 1, the list holds the first and third; if the first is completed, FirstOpen is 1 and
// ShowClue gets 2.
void tScreenGlobeMenu::tCrypticDS::UpdateNumClues() {
  tDBPackage& rPackage = tDBPackage::Get();
  const int32_t Count = rPackage.GetCrypticClueCount();
  // Claimed once the content is loaded: room for every clue and one more.
  if (!m_pFilteredClues && Count >= 0) {
    // The extra slot keeps the claim above zero bytes when there are no clues.
    const int32_t Slots = Count + 1;
    m_pFilteredClues = static_cast<tDBCrypticClue**>(
        tXQMem::Claim(Slots * static_cast<int32_t>(sizeof(tDBCrypticClue*)), XQMEM_NORMAL, __LINE__, __FILE__));
    // After a failed claim the capacity is 0, so the loop below never writes through the null
    // array, and the next call tries again.
    m_nCapacity = m_pFilteredClues ? Slots : 0;
  }
  m_nCrypticClues = 0;
  int32_t FirstOpen = -1;
  const tDBPackage::tProgression& rProgression = rPackage.GetProgression();
  // The array keeps the size of its first claim, so the capacity is checked as well as the current
  // clue count.
  for (int32_t c = 0; c < Count && m_nCrypticClues < m_nCapacity; ++c) {
    tDBCrypticClue* pClue = rPackage.GetCrypticClue(c);
    const tDBEpisode* pEpisode = pClue ? pClue->GetEpisode() : nullptr;
    const tDBSeries* pSeries = pEpisode ? pEpisode->GetSeries() : nullptr;
    // Clues without an episode or series are passed over, since neither the unlock test nor the
    // filter could be applied to them.
    if (!pSeries || !rProgression.IsEpisodeUnlocked(pEpisode)) continue;
    if (!(FilterBits(pSeries->GetIndex()) & m_nSeriesFilter)) continue;
    // Tested before the clue is added, while m_nCrypticClues is still the index it is about to
    // get.
    if (FirstOpen < 0 && !rProgression.IsCrypticClueCompleted(pClue)) FirstOpen = m_nCrypticClues;
    m_pFilteredClues[m_nCrypticClues++] = pClue;
  }
  SetInteger(Id(ID_NCCL), m_nCrypticClues);
  // ShowClue counts from 1, FirstOpen from 0. When every listed clue is completed the first one is
  // shown.
  ShowClue(FirstOpen >= 0 ? FirstOpen + 1 : 1);
}

// Shows clue number Current, counted from 1, with its title and text. Out-of-range numbers are
// clamped: 7 of 5 shows clue 5. The number 0 is kept for an empty list.
void tScreenGlobeMenu::ShowClue(int32_t Current) {
  if (!m_pCrypticDS) return;
  const int32_t Count = m_pCrypticDS->GetCount();
  // The test for an empty list has to come first, since std::clamp is undefined when its upper
  // bound is below its lower one.
  Current = Count > 0 ? std::clamp(Current, 1, Count) : 0;
  m_pCrypticDS->SetInteger(Id(ID_CCCL), Current);
  // The text table formats into one shared buffer: copied at once, cut on a
  // whole character.  Its typed placeholders never read the text as a format.
  tQFText* pText = tMain::GetMainText();
  const char* pTitle = pText ? pText->MessageToString("cryptic_clue_number", Current, Count) : nullptr;
  QFFont_EncodeStringNCopy(m_CrypticClueTitle, pTitle ? pTitle : "", TITLE_SIZE);
  if (Current > 0) m_pCrypticDS->SetIndex(Current - 1, nullptr);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tScreenGlobeMenu::InitialisePreLoad() {
  // A second pre-load finds everything made.
  if (m_pGlobeMenuDS) return;
#if !ORBIAN_RELEASE_BUILD
  // Made outside the release build only, which is why the functions that use m_pCrypticDS test it
  // for null.
  m_pCrypticDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tCrypticDS(CRYPTIC_DS_PATH, true);
  if (m_pCrypticDS) m_pCrypticDS->SetString(Id(ID_CCTI), m_CrypticClueTitle);
#endif
  // This pointer also marks the pre-load as done: the test at the top returns once it is set.
  m_pGlobeMenuDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(MENU_DS_PATH, true);
  if (!m_pGlobeMenuDS) return;
  typedef tQFVars::tVar tV;
  // "LegendPosMatrix" is declared for the layout; nothing writes it.
  static const tQFVars::tVarCreationItem s_Vars[] = {
      {tV::TYPE_INTEGER, "MenuBarVisible", ID_MBAR, 0},   {tV::TYPE_INTEGER, "FilterChecked", ID_FCHE, 0},
      {tV::TYPE_INTEGER, "OverlayChecked", ID_OCHE, 0},   {tV::TYPE_CONSTPSTRING, "OverlayText", ID_OTEX, 0},
      {tV::TYPE_INTEGER, "MenusOpen", ID_MOPE, 0},        {tV::TYPE_MATRIX44, "LegendPosMatrix", ID_LPOS, 0},
      {tV::TYPE_INTEGER, "CluePanelShown", ID_CLUE, 0},   {tV::TYPE_INVALID, nullptr, 0, 0}};
  // Creates the variables that the lines below fill, so it has to come first.
  m_pGlobeMenuDS->CreateVarsFromList(s_Vars);
  m_pGlobeMenuDS->SetString(Id(ID_OTEX), "");
  // Tells the layout, which both builds share, whether to show the clue panel.
  m_pGlobeMenuDS->SetInteger(Id(ID_CLUE), ORBIAN_RELEASE_BUILD ? 0 : 1);
}

// The screen's controls find these functions by path, so every path gets a function in both
// builds, even where its control has nothing to do.
void tScreenGlobeMenu::InitialisePreScreenFunctions() {
  tMLBaseControl::CreateFunction(OVERLAY_FUNC_PATH, OverlaySelected);
  tMLBaseControl::CreateFunction(OVERLAY_MENU_FUNC_PATH, OverlayMenu);
  // The screen file is the same for both builds: the other build's
  // control, hidden there, is bound to a function that does nothing.
#if ORBIAN_RELEASE_BUILD
  tMLBaseControl::CreateFunction(PREV_FUNC_PATH, PrevFunc);
  tMLBaseControl::CreateFunction(SCROLL_CLUES_FUNC_PATH, IgnoreSelect);
#else
  tMLBaseControl::CreateFunction(SCROLL_CLUES_FUNC_PATH, ScrollCrypticClues);
  tMLBaseControl::CreateFunction(PREV_FUNC_PATH, IgnoreSelect);
#endif
  tMLBaseControl::CreateFunction(FILTER_FUNC_PATH, SeriesFilterUpdate);
}

void tScreenGlobeMenu::InitialisePostLoad() {
  m_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  // Without the screen no handler is bound, and RefreshScreen quietly does nothing.
  if (!m_pScreen) return;
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, GlobeMenuEnter);
  // Opening is split over two events: GlobeMenuEnter sets the globe up, and this one starts a
  // transition that another screen is waiting for.
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREENPOSTUPDATE, GlobeMenuTransition);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, GlobeMenuUpdate);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, GlobeMenuExit);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, GlobeMenuLoseFocus);
  m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, GlobeMenuGainFocus);
}

// ---------------------------------------------------------------------------
// Operations for other screens
// ---------------------------------------------------------------------------
void tScreenGlobeMenu::ResetGlobeOverlay() {
  // Clears the saved overlay as well as the current one; otherwise the next GlobeMenuEnter would
  // bring the old overlay back.
  SetMenuInteger(ID_OCHE, 0);
  m_nPrevOverlay = 0;
}

void tScreenGlobeMenu::HideOverlays() {
  // Saved before the variable is cleared, so that GlobeMenuEnter can restore the choice.
  m_nPrevOverlay = MenuInteger(ID_OCHE);
  SetMenuInteger(ID_OCHE, 0);
  DisplayMenuBar(false);
  m_bDisplayingOverlays = false;
}

void tScreenGlobeMenu::DisplayMenuBar(bool bDisplay) {
  const int32_t Value = bDisplay ? 1 : 0;
  // An unchanged value returns early and so asks for no text and position update.
  if (!MenuDS() || MenuInteger(ID_MBAR) == Value) return;
  SetMenuInteger(ID_MBAR, Value);
  RefreshScreen(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

// Mode 0 holds the cursor still and leaves the globe free to move; any other mode frees the
// cursor. The stored mode lasts until the next GlobeMenuUpdate, which replaces it with the
// MenusOpen variable without touching the cursor.
void tScreenGlobeMenu::SetScreenControls(int32_t Mode) {
  if (tCursor* pCursor = GetUserCursor(0)) {
    pCursor->SetEnableMotion(Mode != 0);
    pCursor->SetEnableTilt(0, Mode != 0);
  }
  m_nMode = Mode;
}

void tScreenGlobeMenu::GetCursorScreenEnterParams(tCursorScreenEnterParams* pParams, tQFWorldNode_Base* pNode,
                                                  bool bQuizGlobe) {
  if (!pParams) return;
  // The origin stays in use when there is no node or the node has no position, so the plane
  // position is always set.
  pParams->m_vPlanePos = pvector(0.0f, 0.0f, 0.0f);
  if (pNode) {
    const qfvector* pPos = pNode->GetLocator().GetPosition();
    if (pPos) pParams->m_vPlanePos = pvector(pPos->X, pPos->Y, 0.0f);
  }
  pParams->m_vCamDir = tCursor::GetDefaultCamDir();
  pParams->m_fCamHeight = bQuizGlobe ? QUIZ_GLOBE_HEIGHT : GLOBE_HEIGHT;
}

// Unpacks the same values for callers that want them one by one. Null outputs are skipped, and the
// position loses its Z, which is 0 in any case.
void tScreenGlobeMenu::GetCursorScreenEnterParams(tQFWorldNode_Base* pNode, bool bQuizGlobe, pvector2d* pvPlanePos,
                                                  pvector* pvCamDir, float* pfCamHeight) {
  tCursorScreenEnterParams Params;
  GetCursorScreenEnterParams(&Params, pNode, bQuizGlobe);
  if (pvPlanePos) *pvPlanePos = pvector2d(Params.m_vPlanePos.X, Params.m_vPlanePos.Y);
  if (pvCamDir) *pvCamDir = Params.m_vCamDir;
  if (pfCamHeight) *pfCamHeight = Params.m_fCamHeight;
}

// Returns true once the control is found, even if a node turns out null, and leaves the outputs
// untouched when it is not. Callers therefore start with null pointers and test them afterwards.
bool tScreenGlobeMenu::FindGlobeControlNodes(tQFWorldNode_Base** ppAnimNode, tQFWorldNode_Base** ppWorldNode) {
  tMLBaseControl* pCtrl = tMLBaseControl::Find(GLOBE_CONTROL_PATH, false);
  QFASSERTF(pCtrl, "6;Globe control not found on %s", GLOBE_SCREEN_PATH);
  if (!pCtrl) return false;
  if (ppAnimNode) *ppAnimNode = tMLControl3::GetAnimNode(pCtrl);
  if (ppWorldNode) *ppWorldNode = tMLControl3::GetWorldNode(pCtrl);
  // Controls live as long as their screen: the lookup's reference is not kept.
  pCtrl->DecRef();
  return true;
}

// Works out where the camera and window stand once the globe is centred. Unlike
// GetCursorScreenEnterParams it needs every output: with one null, or with no globe node, it
// returns without writing anything.
void tScreenGlobeMenu::SetDefaultTransitionCameraParams(pvector* pvCamDir, pvector* pvPos, float* pfWidth,
                                                        float* pfHeight, float* pfWindowCamDist,
                                                        float* pfCursorCameraHeight, bool bQuizGlobe) {
  tMLBaseControl* pCtrl = tMLBaseControl::Find(GLOBE_CONTROL_PATH, false);
  if (!pCtrl) return;
  tQFWorldNode_Base* pWorldNode = tMLControl3::GetWorldNode(pCtrl);
  pCtrl->DecRef();
  if (!pWorldNode || !pvCamDir || !pvPos || !pfWidth || !pfHeight || !pfWindowCamDist || !pfCursorCameraHeight)
    return;
  tCursorScreenEnterParams Params;
  GetCursorScreenEnterParams(&Params, pWorldNode, bQuizGlobe);
  *pvCamDir = Params.m_vCamDir;
  *pfCursorCameraHeight = Params.m_fCamHeight;
  // Steps back from the origin against the view direction: a direction of (0, 0, -1) and a height
  // of 10 put the camera at (0, 0, 10).
  pvector vCamPos = Params.m_vCamDir * -Params.m_fCamHeight;
  pvector vCamDir = Params.m_vCamDir;
  // Has to run before the camera distance is worked out, which uses the window's width and height.
  tGlobeMgr::Instance()->GetWindowPosOnceCentred(pvPos, pfWidth, pfHeight, &vCamPos, &vCamDir);
  *pfWindowCamDist = tFEUtil::CalcShowImageCameraDist(*pfWidth, *pfHeight);
}

// Applies a series filter to the globe and the clue list and closes the menus. Series 2 becomes
// the bit set 4; a negative series sets all the bits and has no palette colour, so the clue colour
// is 0.
void tScreenGlobeMenu::SetFilter(int32_t nSeries) {
  m_nSeriesFilter = FilterBits(nSeries);
  // The globe manager takes the bit set as a signed number, so a fully open filter arrives as -1.
  tGlobeMgr::Instance()->SetCurrentFilter(static_cast<int32_t>(m_nSeriesFilter), false);
  const tDBSeries* pSeries = nSeries >= 0 ? tDBPackage::Get().GetSeries(nSeries) : nullptr;
  if (m_pCrypticDS)
    m_pCrypticDS->SetInteger(Id(ID_CCCO), pSeries ? static_cast<int32_t>(pSeries->GetPaletteColour(0)) : 0);
  SetMenusOpen(false);
  RefreshScreen(tMLScreen::UPDATE_TEXTONEFRAME);
  // Reads m_nSeriesFilter, so it must follow the assignment at the top.
  if (m_pCrypticDS) m_pCrypticDS->UpdateNumClues();
}

// The stick and pad link follows the menus. Code that wrote the MenusOpen variable directly would
// leave the link out of step.
void tScreenGlobeMenu::SetMenusOpen(bool bOpen) {
  SetMenuInteger(ID_MOPE, bOpen ? 1 : 0);
  LinkStickAndPad(bOpen);
}

// ---------------------------------------------------------------------------
// Named functions
// ---------------------------------------------------------------------------
void tScreenGlobeMenu::ScrollCrypticClues(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_MAINACTION || !pCtrl || !m_pCrypticDS) return;
  // Any 32-bit step from the screen file: summed wide, then clamped.
  const int64_t Sum = static_cast<int64_t>(m_pCrypticDS->GetInteger(Id(ID_CCCL))) + pCtrl->GetSelectFnParam();
  // Scrolling stops at the ends and does not wrap: from clue 3 of 5, a step of 10 gives 13 and
  // shows 5, a step of -10 gives -7 and shows 1. The bound of at least 1 below keeps the clamp
  // valid for an empty list, and ShowClue then turns that 1 into 0.
  const int32_t Count = m_pCrypticDS->GetCount();
  ShowClue(static_cast<int32_t>(std::clamp<int64_t>(Sum, 1, std::max(Count, 1))));
  RefreshScreen(tMLScreen::UPDATE_TEXTONEFRAME);
}

void tScreenGlobeMenu::OverlayMenu(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_MAINACTION) return;
  // Works as a toggle, but while the globe is turning to an item the result is false, so the menus
  // then close or stay closed.
  SetMenusOpen(MenuInteger(ID_MOPE) == 0 && !tGlobeMgr::Instance()->IsTransitioningToItem());
}

void tScreenGlobeMenu::SeriesFilterUpdate(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  // The series comes from the FilterChecked variable, not from the control's parameter.
  if (Action == ACTION_MAINACTION) SetFilter(MenuInteger(ID_FCHE));
}

// Runs both when a control is chosen and when it reports itself checked. Both show the overlay,
// but only a choice by the player can close the menus.
void tScreenGlobeMenu::OverlaySelected(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_MAINACTION && Action != ACTION_CHECKED) return;
  const int32_t Checked = MenuInteger(ID_OCHE);
  // The variable counts overlays from 1 with 0 for none, the globe manager from 0: 3 shows overlay
  // 2, and 0 passes -1.
  tGlobeMgr::Instance()->DisplayGeographicalOverlay(Checked - 1);
  tScreenEpisodeLocator::InitTextEditor();
  // The function may run for a control other than the checked one; the text is taken only from the
  // control whose parameter matches.
  if (pCtrl && pCtrl->GetSelectFnParam() == Checked) {
    const char* pSubText = pCtrl->GetSubText();
    if (pSubText && MenuDS()) MenuDS()->SetString(Id(ID_OTEX), pSubText);
  }
  // The menus stay open while the screen already has a text update pending.
  if (Action == ACTION_MAINACTION && !(m_pScreen && m_pScreen->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME)))
    SetMenusOpen(false);
  // Must stay last: it requests the very update that the test above looks for, and made earlier it
  // would keep the menus open.
  RefreshScreen(tMLScreen::UPDATE_TEXTONEFRAME);
}

void tScreenGlobeMenu::PrevFunc(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  // The same way out as the back button takes when the menus are closed.
  if (Action == ACTION_MAINACTION) tGlobeMgr::Instance()->GoHome();
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------
void* tScreenGlobeMenu::GlobeMenuEnter(tMLScreen* pScreen, int32_t Param1, void*, void*, void*) {
  SetMascotShown(false);
  m_bPaused = false;
  m_bGlobeMenuOpen = true;
  m_bDisplayingOverlays = true;
  // For this reason only the flags above are renewed; the globe, cursor and filter are left as
  // they stand.
  if (tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_USER) return nullptr;

  LinkStickAndPad(false);
  SetBackground(GLOBE_BACKGROUND);
  tMenuLib* pLib = tMenuLib::Get();
  // Unlike other lookups here, this one keeps its reference, which GlobeMenuExit gives back when
  // it removes the screen.
  if (!m_pGlobeScreen) {
    m_pGlobeScreen = tMLScreen::Find(GLOBE_SCREEN_PATH, false);
    QFASSERT(m_pGlobeScreen, "globe screen not found");
    if (m_pGlobeScreen) pLib->InsertScreen(m_pGlobeScreen, GLOBE_SCREEN_POSITION, false);
  }

  // The globe control's nodes; without them the cursor enters with the
  // screen's default and nothing is bound.
  tQFWorldNode_Base* pAnimNode = nullptr;
  tQFWorldNode_Base* pWorldNode = nullptr;
  // Without the globe screen both nodes stay null, which leads to the plain cursor entry below.
  if (m_pGlobeScreen) FindGlobeControlNodes(&pAnimNode, &pWorldNode);
  tScreenNotification::AddNotificationsToScreen();
  SetScreenControls(0);
  tCursor* pCursor = GetUserCursor(0);
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  if (pAnimNode && pWorldNode) {
    tCursorScreenEnterParams Params;
    GetCursorScreenEnterParams(&Params, pWorldNode, false);
    if (pCursor)
      pCursor->ScreenEnter(pScreen, pvector2d(Params.m_vPlanePos.X, Params.m_vPlanePos.Y), Params.m_vCamDir,
                           Params.m_fCamHeight, GLOBE_FOV);
    pGlobe->Initialise(pAnimNode, pWorldNode, true, true, true, false);
    s_bGlobeBound = true;
  } else if (pCursor) {
    pCursor->ScreenEnter(pScreen);
  }

  // Where the globe faces: the running transition's start, else the
  // episode asked for.
  if (g_FETransition.IsTransitioning() && g_FETransition.GetStartEPisode())
    TurnGlobeTo(g_FETransition.GetStartEPisode());
  else
    TurnGlobeTo(m_pNextEpisode);
  // Cleared even when the transition's episode was used instead, so an old request cannot turn the
  // globe on a later visit.
  m_pNextEpisode = nullptr;

  // The series filter, never on a series the player cannot see.
  int32_t Series = Param1 >= 0 ? Param1 : MenuInteger(ID_FCHE);
  // A negative Param1 has already fallen back to the stored choice. If series 2 is asked for but
  // still locked, the first unlocked series is taken, or -1 when there is none.
  if (!IsSeriesUnlocked(Series)) Series = FirstUnlockedSeries();
  // Written back so that the menu's checked entry agrees with the filter applied next.
  SetMenuInteger(ID_FCHE, Series);
  SetFilter(Series);

  // A saved 0 is not written, so it cannot wipe out a choice already in the variable.
  if (m_nPrevOverlay != 0) SetMenuInteger(ID_OCHE, m_nPrevOverlay);
  DisplayMenuBar(true);
  pGlobe->DisplayGeographicalOverlay(MenuInteger(ID_OCHE) - 1);
  if (s_bGlobeBound) pGlobe->UpdateGlobe(false, true);
  tScreenEpisodeLocator::InitTextEditor();
  return nullptr;
}

void* tScreenGlobeMenu::GlobeMenuTransition(tMLScreen*, int32_t, void*, void*, void*) {
  // Both answers are read before either screen is told that its transition has started, so they
  // hold for the whole function.
  const bool bSeriesSelect = tScreenSeriesSelect::IsWaitingForGlobeTransition();
  const bool bQuizStart = tScreenQuizStart::IsWaitingForGlobeTransition();
  if (!bSeriesSelect && !bQuizStart && !m_bWaitingForGlobeTransition) return nullptr;
  char GrabPath[GRAB_PATH_SIZE] = "";
  tMain::Get().GetGrabScreenAssetPath(GrabPath, GRAB_PATH_SIZE);
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  if (bSeriesSelect) {
    tScreenSeriesSelect::StartedGlobeTransition();
    // A transition from the series select or quiz start screen begins with the globe facing home.
    // When only m_bWaitingForGlobeTransition is set, the globe keeps the facing GlobeMenuEnter
    // gave it.
    pGlobe->SetGlobeLocationToHome();
  }
  if (bQuizStart) {
    tScreenQuizStart::StartedGlobeTransition();
    pGlobe->SetGlobeLocationToHome();
  }
  g_FETransition.RestorePreviousCameraHeight(false);
  g_FETransition.BeginTransition(SCREEN_HOME, SCREEN_GLOBE, nullptr, GrabPath, nullptr,
                                 static_cast<const tDBEpisode*>(nullptr), nullptr);
  // One request starts one transition.
  m_bWaitingForGlobeTransition = false;
  return nullptr;
}

// Moves the narrated tour on by one step when nothing else is going on. The conditions are tested
// again on each update, so one that fails delays the tour and does not cancel it.
void tScreenGlobeMenu::UpdateNarratedTour() {
  if (!m_sFocus || g_FETransition.IsTransitioning()) return;
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  if (!pGlobe->HasUnlockDisplayFinished()) return;
  tTutorialManager* pTM = Tutorial();
  if (pTM->GetCurrentTutorial() != tTutorialManager::QUEST_GLOBE) return;
  // The current segment must have ended and the next one be ready, or the globe would turn to a
  // pin ahead of its narration.
  if (!pTM->GetCurrentSegmentFinished() || !pTM->GetNextSegmentReady()) return;
  // Measures how long user 0's highlight has stayed put, so a player moving through the menu holds
  // the tour back.
  const uint32_t Idle = QFSys_TimeDiff(tMenuLib::Get()->GetLastHighlightChangeTime(0), QFSys_GetTime());
  if (Idle <= TOUR_IDLE_MS) return;
  // Progress 1 turns to pin 0, 2 to pin 1, and 3 only plays on. Progress 0 is left to
  // GlobeMenuGainFocus, which plays the first segment.
  switch (pTM->GetProgress()) {
    case TOUR_FIRST_PIN:
      pGlobe->GoToPin(0, tGlobePosition::OBJECT_TYPE_EPISODE);
      tScreenUtil::PlayNextTutorialSegment();
      break;
    case TOUR_SECOND_PIN:
      pGlobe->GoToPin(1, tGlobePosition::OBJECT_TYPE_EPISODE);
      tScreenUtil::PlayNextTutorialSegment();
      break;
    case TOUR_LAST_SEGMENT:
      tScreenUtil::PlayNextTutorialSegment();
      break;
    default:
      break;
  }
}

void tScreenGlobeMenu::ReadReleasedButtons() {
  tMenuLib* pLib = tMenuLib::Get();
  const uint32_t Released = pLib->GetReleasedButtons(0);
  if (g_FETransition.IsTransitioning()) {
    // Select and back belong to the transition while it runs.
    if (Released & TRANSITION_BUTTONS) {
      // Sent before the bits are cleared, so the handler can still read which button was released.
      tTelegram Msg(0, 0, Msg_ReleasedButtons, nullptr);
      g_FETransition.HandleMessage(Msg);
      // The buttons are read afresh, since the handler may have changed them. Clearing the two
      // bits keeps later readers from acting on the same release.
      pLib->SetReleasedButtons(0, pLib->GetReleasedButtons(0) & ~TRANSITION_BUTTONS);
    }
    // Returns whatever was released, so back cannot close the menus or send the globe home during
    // a transition.
    return;
  }
  if (!(Released & tQFInput::ACTION_BACK)) return;
  // Back first closes open menus; it takes another release to leave the globe.
  if (MenuInteger(ID_MOPE) != 0) {
    SetMenusOpen(false);
    RefreshScreen(tMLScreen::UPDATE_TEXTONEFRAME);
  } else {
    tGlobeMgr::Instance()->GoHome();
  }
  pLib->SetReleasedButtons(0, pLib->GetReleasedButtons(0) & ~static_cast<uint32_t>(tQFInput::ACTION_BACK));
}

void* tScreenGlobeMenu::GlobeMenuUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  UpdateNarratedTour();
  m_nMode = MenuInteger(ID_MOPE);
  tGlobeMgr* pGlobe = tGlobeMgr::Instance();
  // The player moves the globe only with the menus closed, no flight to an item under way and the
  // focus on this screen. The globe is still updated otherwise, without that movement.
  const bool bMove = m_nMode == 0 && !pGlobe->IsTransitioningToItem() && !m_bPaused;
  pGlobe->UpdateGlobe(bMove, true);
  if (pGlobe->IsExitingGlobe() && m_bDisplayingOverlays) HideOverlays();
  // Read last, so menus closed here free the globe from the next update on.
  ReadReleasedButtons();
  return nullptr;
}

void* tScreenGlobeMenu::GlobeMenuGainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  tTutorialManager* pTM = Tutorial();
  // Only a tutorial that has not begun is started here, so coming back from another screen does
  // not replay the opening segment.
  if (pTM->PrepareTutorial(tTutorialManager::QUEST_GLOBE, false) && pTM->GetProgress() == 0)
    tScreenUtil::PlayNextTutorialSegment();
  m_sFocus = true;
  m_bPaused = false;
  return nullptr;
}

void* tScreenGlobeMenu::GlobeMenuLoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  m_sFocus = false;
  m_bPaused = true;
  return nullptr;
}

void* tScreenGlobeMenu::GlobeMenuExit(tMLScreen*, int32_t, void*, void*, void*) {
  // Undoes the unlinking done on entry, so the next screen gets stick and pad linked again.
  LinkStickAndPad(true);
  tCursor* pCursor = GetUserCursor(0);
  // Gives back the motion and tilt that SetScreenControls(0) took away on entry.
  if (pCursor) {
    pCursor->SetEnableMotion(true);
    pCursor->SetEnableTilt(0, true);
    pCursor->ResetCursorScale();
  }
  tScreenNotification::HideNotification();
  if (s_bGlobeBound) {
    // A transition that still needs the window asks for it to be kept, and the argument is then
    // false.
    tGlobeMgr::Instance()->Release(!g_FETransition.GetDoNotRemoveOrbianWindow());
    s_bGlobeBound = false;
  }
  // The puzzle is released and the camera move ended only when the player goes back; on the way
  // forward both are left alone.
  const bool bBack = tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV;
  if (bBack) tScreenPuzzleSelect::ReleasePuzzle();
  tScreenNotification::RemoveNotificationsFromScreen();
  if (m_pGlobeScreen) {
    // The screen is taken out of the menu library before the reference from GlobeMenuEnter is
    // dropped. The null pointer makes the next entry find and insert it again.
    tMenuLib::Get()->RemoveScreen(m_pGlobeScreen, nullptr);
    m_pGlobeScreen->DecRef();
    m_pGlobeScreen = nullptr;
  }
  if (bBack && pCursor) pCursor->EndNonScreenCameraMove();
  m_bWaitingForGlobeTransition = false;
  m_bGlobeMenuOpen = false;
  // Done whether or not a globe was bound.
  tGlobeMgr::Instance()->ReleaseHomeTransitionImage();
  // Unlike the other handlers, which return null, closing passes on the shared close answer.
  return tScreenUtil::CloseAnswer();
}

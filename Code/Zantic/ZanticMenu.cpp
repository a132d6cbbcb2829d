/*
 * Runs the card game from its menu screen's events. InitialisePostLoad hooks the handlers to the
 * screen and makes the exit function that ZanticEnter later registers, so it has to come before
 * the first entry. Entering starts the game states, each input event advances them, and closing
 * back through the history releases them. Opening another screen on top, or losing focus, only
 * sets the shared pause flag, which is handed to the states at each update.
 */
#include "Zantic/ZanticMenu.h"

#include "Cursor/Cursor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFAnim/QFAnim.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenUtil.h"
#include "Screen/ZanticCardScreen.h"
#include "Session/GameSession.h"
#include "Util/ValueTypes.h"
#include "Zantic/ZanticMgr.h"
#include "Zantic/ZanticStates.h"

bool tZanticMenu::m_bHiddingTurns = false;
bool tZanticMenu::m_bPaused = false;
tMLScreen* tZanticMenu::m_pScreen = nullptr;
// Holds a reference from ZanticEnter to the final ZanticExit; null means none is held.
tMLScreen* tZanticMenu::m_pCardFaces = nullptr;
tMLSelectFunc* tZanticMenu::m_pExitFunc = nullptr;

namespace {

// The camera over the table.
constexpr float CAMERA_ANGLE = 19.39f;
constexpr float CAMERA_FOV = 0.9512044f;
constexpr float CAMERA_HEIGHT_LOW = 620.329f;
constexpr float CAMERA_HEIGHT_HIGH = 642.218f;
constexpr float CAMERA_PLANE_Y_LOW = 71.0f;
// The tilt request bit the card game holds on user 0's cursor.
constexpr int32_t TILT_REQUEST = 2;
constexpr int32_t MENU_USERS = 4;

// Sets a style's NORMAL and DISABLED colour in all its style sets.
void ColourStyle(const char* pPath, uint32_t Colour) {
  // Find gives a reference that the DecRef at the end returns. A style that is not found is
  // skipped.
  tMLStyle* pStyle = tMLStyle::Find(pPath, false);
  if (!pStyle) return;
  for (int32_t Set = 0; Set < pStyle->GetNumSets(); ++Set) {
    pStyle->SetColour(Colour, NORMAL, Set);
    pStyle->SetColour(Colour, DISABLED, Set);
  }
  pStyle->DecRef();
}

// Turns motion and the tilt request together: off on entry, on again at the final exit. Without a
// cursor for user 0 it does nothing.
void CursorMotion(bool bOn) {
  tCursor* pCursor = GetUserCursor(0);
  if (!pCursor) return;
  pCursor->SetEnableMotion(bOn);
  pCursor->SetEnableTilt(TILT_REQUEST, bOn);
}

}  // namespace

void tZanticMenu::InitialisePostLoad() {
  if (tMLScreen* pScreen = tMLScreen::Find(SCREEN_NAME, false)) {
    // The screen tree keeps the screen alive.
    pScreen->DecRef();
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, ZanticEnter);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, ZanticUpdate);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, ZanticExit);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, ZanticLoseFocus);
    pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, ZanticGainFocus);
  }
  // Made even when the screen was not found, since it does not depend on it.
  m_pExitFunc = tMLBaseControl::CreateFunction(EXIT_FUNC_PATH, ExitFunc);
}

void* tZanticMenu::ZanticEnter(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  m_bPaused = false;
  m_bHiddingTurns = false;
  // Coming back from a screen on top keeps the running game: the flags above are cleared, but
  // initialising the states again here would start them over.
  if (tMLHistory::GetChangeScreenReason() == tMLHistory::CHANGESCREEN_PREV) return nullptr;
  if (!m_pScreen) m_pScreen = pScreen;
  CursorMotion(false);
  tZanticStates::Instance()->Initialise();
  tDBPackage& rDB = tDBPackage::Get();
  const int32_t Series = tZanticMgr::Instance()->GetSeries();
  // Only an index inside the database is looked up: with 5 series, 0 to 4 pass, while -1 or 5 give
  // null and the styles keep their colours.
  if (const tDBSeries* pSeries = Series >= 0 && Series < rDB.GetSeriesCount() ? rDB.GetSeries(Series) : nullptr) {
    const uint32_t Colour = pSeries->GetPaletteColour(0);
    ColourStyle(FRONT_STYLE_PATH, Colour);
    ColourStyle(BACK_STYLE_PATH, Colour);
  }
  // The null test stops a second entry from taking another reference.
  if (!m_pCardFaces) {
    m_pCardFaces = tMLScreen::Find(CARD_FACES_PATH, false);
    QFASSERT(m_pCardFaces, "4;The card game's screen has no card faces");
    if (m_pCardFaces) m_pCardFaces->AddUpdate(tMLScreen::UPDATE_TEXTANDPOSITIONALLWAYS);
  }
  tScreenGameOptions::RegisterExitFunction(m_pExitFunc);
  tZanticCardScreen::ResetScreenDS();
#if ORBIAN_RELEASE_BUILD
  if (tMascot* pFrog = tMascot::GetMascot()) pFrog->SetEnableRender(true);
#endif
  return nullptr;
}

void* tZanticMenu::ZanticUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  // Back never leaves the card game.
  tMenuLib* pLib = tMenuLib::Get();
  // Clears just the back bit for each user and keeps the other released buttons; this comes before
  // the states update.
  for (int32_t User = 0; User < MENU_USERS; ++User)
    pLib->SetReleasedButtons(User, pLib->GetReleasedButtons(User) & ~static_cast<uint32_t>(tQFInput::ACTION_BACK));
  // Called while paused too; the states get the flag and decide what to hold. The winning deck's
  // position follows, so it is worked out after this frame's state change.
  tZanticStates::Instance()->Update(m_bPaused);
  tZanticCardScreen::UpdateWinningDeckPosition();
  return nullptr;
}

void* tZanticMenu::ZanticExit(tMLScreen*, int32_t, void*, void*, void*) {
  // The reverse of the test in ZanticEnter: here a previous-screen change means the game is really
  // being left, so everything below undoes the entry.
  if (tMLHistory::GetChangeScreenReason() != tMLHistory::CHANGESCREEN_PREV) {
    // A screen opened on top (the pause menu): the game waits.
    m_bPaused = true;
    return nullptr;
  }
  tZanticCardScreen::DisplayHints(false, tZanticCardScreen::HINT_TEXT_NONE);
  tZanticCardScreen::DisplayIntro(false);
  tZanticCardScreen::DisplayEndGamePrompt(false);
  tScreenGameOptions::UnregisterExitFunction();
  CursorMotion(true);
  if (m_pCardFaces) m_pCardFaces->DecRef();
  // Cleared so that the next entry finds the card faces afresh.
  m_pCardFaces = nullptr;
  tZanticStates::Instance()->Release();
  if (tMascot* pFrog = tMascot::GetMascot()) pFrog->SetMascotColour(tMascot::MASCOT_DEFAULT);
#if ORBIAN_RELEASE_BUILD
  tQFAnimRaw::s_HeapIndex = 1;
#endif
  return nullptr;
}

void* tZanticMenu::ZanticLoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  m_bPaused = true;
  return nullptr;
}

// The camera is set here and not in ZanticEnter, so it is placed again whenever focus returns, for
// instance after a pause.
void* tZanticMenu::ZanticGainFocus(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  m_bPaused = false;
  CameraSetup(pScreen);
  return nullptr;
}

void tZanticMenu::CameraSetup(tMLScreen* pScreen) {
  tCursor* pCursor = GetUserCursor(0);
  if (!pCursor || !pScreen) return;
  pvector Direction;
  tCursor::GetCamDirFromAngle(&Direction, CAMERA_ANGLE);
  tGameSession* pSession = tGameSession::Get();
  // No session counts as 0 teams and takes the low camera.
  const int32_t Teams = pSession ? pSession->GetNumParticipatingTeams() : 0;
  // Up to two teams use only the front deck places, so 2 teams get height 620.329 aimed at y 71; 3
  // teams also fill back places and get 642.218 aimed at y 0.
  if (Teams <= 2)
    pCursor->ScreenEnter(pScreen, pvector2d(0.0f, CAMERA_PLANE_Y_LOW), Direction, CAMERA_HEIGHT_LOW, CAMERA_FOV);
  else
    pCursor->ScreenEnter(pScreen, pvector2d(0.0f, 0.0f), Direction, CAMERA_HEIGHT_HIGH, CAMERA_FOV);
}

void tZanticMenu::ExitFunc(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {
  if (tMascot* pFrog = tMascot::GetMascot()) {
    pFrog->SetPosition(tMascot::GetDefaultMascotPosition());
    pFrog->UpdateAnimation(nullptr);
  }
  tMLScreen* pMainMenu = tMLScreen::Find(MAIN_MENU_PATH, false);
  // The reference is held across the screen change and dropped after it. If the main menu is not
  // found, the screen stays as it is.
  if (pMainMenu) {
    tMLHistory::Prev(false, pMainMenu);
    pMainMenu->DecRef();
  }
}

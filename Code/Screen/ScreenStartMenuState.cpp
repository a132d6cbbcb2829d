// The title screen's state, for the whole run, and the load report that the
// game flow gives.
#include "Screen/ScreenStartMenu.h"

#include "MenuLib/MLScreen.h"
#include "Screen/ScreenFlowObserver.h"

tScreenStartMenu::tScreenStartMenuDS* tScreenStartMenu::m_pScreenStartMenuDS = nullptr;
tMLScreen* tScreenStartMenu::m_spStartMenuScreen = nullptr;
int32_t tScreenStartMenu::m_StartPressedBy = -1;
bool tScreenStartMenu::m_Loaded = false;
uint32_t tScreenStartMenu::m_uAttractModeTimer = 0;
tQFFMV::tStream* tScreenStartMenu::m_pAttractStream = nullptr;
tQFBitmap* tScreenStartMenu::m_pAttractBitmap = nullptr;
bool tScreenStartMenu::m_FrameDecoded = false;
tQF2DBox tScreenStartMenu::m_AttractScreenRegion = {};
bool tScreenStartMenu::m_FakedLoadComplete = false;
int32_t tScreenStartMenu::m_Retry = 0;
uint32_t tScreenStartMenu::m_Press[4] = {};
// Buttons each user held at the previous poll. GetButtonReleased reports a release where a
// START_BUTTONS bit is set here and clear in m_Press.
uint32_t tScreenStartMenu::m_PrevPress[4] = {};
bool tScreenStartMenu::m_bBitmapFailed = false;
#if ORBIAN_RELEASE_BUILD
bool tScreenStartMenu::m_bLastInputSet = false;
uint32_t tScreenStartMenu::m_LastInputTime = 0;
bool tScreenStartMenu::m_bSequenceSeeded = false;
uint32_t tScreenStartMenu::m_SequenceSeed = 0;
int32_t tScreenStartMenu::m_SequenceEpisode = 0;
// Starts at -1 because the search begins at the index after this one, so picture 0 is the first to
// be tried.
int32_t tScreenStartMenu::m_SequencePicture = -1;
#endif

void tScreenStartMenu::FinishedLoading() {
  if (tScreenFlowObserver* pObserver = ScreenFlow_Observer()) pObserver->StartMenuLoaded();
  m_Loaded = true;
  // Once a player has pressed, GameLoaded stays as it is: an early press set it to 0, and writing
  // 1 here would bring the prompt back although m_StartPressedBy already holds that player.
  if (m_StartPressedBy == -1 && m_pScreenStartMenuDS)
    m_pScreenStartMenuDS->SetInteger(static_cast<int32_t>(ID_GAMELOADED), 1);
  tMLScreen::Update(false);
}

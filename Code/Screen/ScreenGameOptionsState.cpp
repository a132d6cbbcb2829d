// The options screen's state, for the whole run.
#include "Screen/ScreenGameOptions.h"

int32_t tScreenGameOptions::m_PauseMenuState = 0;
bool tScreenGameOptions::m_bEnablePause = false;
// One bit per user: 255 sets bits 0 to 7, so AcceptInputFromUser says yes to users 0 to 7 and no
// to user 8.
uint32_t tScreenGameOptions::m_UserMask = 255;
bool tScreenGameOptions::m_bPauseOnReconnection = false;
bool tScreenGameOptions::m_bNextScreenEnable = false;
bool tScreenGameOptions::m_bSettingsChanged = false;
bool tScreenGameOptions::m_bUpdateText = false;
bool tScreenGameOptions::m_bDoAudio = true;
bool tScreenGameOptions::m_bGotoGallery = false;
bool tScreenGameOptions::m_Linked = false;
tSoundEntity* tScreenGameOptions::m_pNarrationSE = nullptr;
int32_t tScreenGameOptions::m_iSeriesIndex = 0;
// While this is null, RemapOptionValue reports it and answers 0.0.
tQFIni* tScreenGameOptions::m_pOptionIni = nullptr;
tMLScreen* tScreenGameOptions::m_pScreen = nullptr;
tMLScreen* tScreenGameOptions::m_pShowImageScreen = nullptr;
char tScreenGameOptions::m_acOptionLabel[LABEL_SIZE] = {};
tScreenGameOptions::tScreenGameOptionsDS* tScreenGameOptions::m_pScreenGameOptionsDS = nullptr;
#if ORBIAN_RELEASE_BUILD
// Options count from 0, so -1 matches none and the first focus counts as a change.
int32_t tScreenGameOptions::m_eLastOption = -1;
#endif

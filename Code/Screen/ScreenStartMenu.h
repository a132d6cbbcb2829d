// The title screen: waits for a player to press START, shows the press-start
// prompt once the start-up loads have finished, hands the press and the
// player's input user to the game flow, and after 30 seconds without input
// plays silent movies of the game's pictures.
//
// The game shell registers the six handlers on "Main/startmenu" when the
// screen is first shown; the game flow calls FinishedLoading.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "QF2D/QF2DTypes.h"
#include "QFFMV/QFFMV.h"

class tMLScreen;
class tQFBitmap;

class tScreenStartMenu {
 public:
  static constexpr const char* SCREEN_PATH = "//Menulib/Main/startmenu";
  static constexpr const char* LOGO_PATH = "//menulib/main/startmenu/title_logo";
  static constexpr const char* DS_PATH = "//Menulib/Main/startmenu/ScreenStartMenuDS";
  static constexpr const char* SIGNIN_PATH = "//func/X360SignInDlgConfirmCallBack";
  static constexpr uint32_t ID_GAMELOADED = QFAsset_FourCC("GLoa");
  // The buttons that count as start on the title screen (START, SELECT).
  static constexpr uint32_t START_BUTTONS = 0x410000;
  // Without a load report, the prompt shows this long after the title start
  // (development build).
  static constexpr uint32_t FAKE_LOAD_MS = 17000;
  // Idle time before an attract movie.
  static constexpr uint32_t ATTRACT_IDLE_MS = 30000;
  // Release build: no movie when the last input is older than this.
  static constexpr uint32_t ATTRACT_INPUT_LIMIT_MS = 3000000;
  // Movies that fail in a row before the title screen waits again.
  static constexpr int32_t MAX_RETRIES = 10;
  // Random picks of a picture before one walk over every picture.
  static constexpr int32_t MAX_RANDOM_PICKS = 100;
  static constexpr const char* MOVIE_BITMAP = "mov1";
  static constexpr int32_t MOVIE_FORMAT_RGBA8 = 2;

  // The screen's data source: "GameLoaded" ('GLoa'), 0 the loading state,
  // 1 the press-start state.
  class tScreenStartMenuDS : public tMLDS {
   public:
    tScreenStartMenuDS(const char* pName, bool bRegister);
    tMLSelectFunc* m_pX360SignInDlgConfirmCallBack;
  };

  // The start menu's screen events (handlers of the screen-event signature:
  // screen, parameter, two pointers and the handler's data); each answers null.
  static void* StartScreenPostReadInput(tMLScreen* pScreen, int32_t Param, void* p1, void* p2, void* pData);
  static void* StartScreenGainFocus(tMLScreen* pScreen, int32_t Param, void* p1, void* p2, void* pData);
  static void* StartScreenLoseFocus(tMLScreen* pScreen, int32_t Param, void* p1, void* p2, void* pData);
  static void* EnterStartScreen(tMLScreen* pScreen, int32_t Param, void* p1, void* p2, void* pData);
  static void* LeaveStartScreen(tMLScreen* pScreen, int32_t Param, void* p1, void* p2, void* pData);
  static void* StartScreenPostRender(tMLScreen* pScreen, int32_t Param, void* p1, void* p2, void* pData);
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The attract movie plays.
  static bool PlayingAttractMode();
  // Start-up loading has finished: the press-start prompt may show.
  static void FinishedLoading();
  // The lowest user 0 to 3 who let go of START or SELECT since the last
  // call, or -1.
  static int32_t GetButtonReleased();
  // Opens a movie of a picture that has one (nothing when none is found:
  // the idle timer restarts).
  static void PlayRandomAttractFMV();
  static void StopAttractFMV();
  // The sign-in confirmation: 1 disables saving and goes to the profile
  // screen, 2 back to the title screen.
  static void X360SignInDlgConfirmCallBackFunc(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action,
                                               int32_t User, void* pData);

  // When the idle period before the attract movie began (QFSys_GetTime ms).
  static uint32_t m_uAttractModeTimer;

  // State of the title screen (ScreenStartMenuState.cpp).
  static tScreenStartMenuDS* m_pScreenStartMenuDS;
  static tMLScreen* m_spStartMenuScreen;
  static int32_t m_StartPressedBy;
  static bool m_Loaded;
  static tQFFMV::tStream* m_pAttractStream;
  static tQFBitmap* m_pAttractBitmap;
  static bool m_FrameDecoded;
  static tQF2DBox m_AttractScreenRegion;
  static bool m_FakedLoadComplete;
  static int32_t m_Retry;
  static uint32_t m_Press[4];
  static uint32_t m_PrevPress[4];
  // "mov1" could not be made for the current movie (reported once).
  static bool m_bBitmapFailed;
#if ORBIAN_RELEASE_BUILD
  static bool m_bLastInputSet;
  static uint32_t m_LastInputTime;
  // The sequential choice: seeded once, then the episode and picture
  // indices it walks.
  static bool m_bSequenceSeeded;
  static uint32_t m_SequenceSeed;
  static int32_t m_SequenceEpisode;
  static int32_t m_SequencePicture;
#endif
};

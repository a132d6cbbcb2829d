// The options screen, which doubles as the pause menu.  A global input hook
// opens it when a player lets go of START while pausing is enabled; a
// disconnected controller or the console's Home menu open it by themselves.
// Inside, the player edits the active profile's volumes, brightness, units,
// rumble and tilt, and quits or restarts the running mode through the
// functions that mode registered.  Volume and brightness steps become engine
// values through the ten-point curves of "Options.ini":
//
//   [Audio]
//   Music Range = {0.0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,1.0}
//
//   float Gamma = tScreenGameOptions::RemapOptionValue("Video", "Gamma Range", Step);
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"

class tMLScreen;
class tQFIni;
class tSoundEntity;

class tScreenGameOptions {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/options";
  static constexpr const char* SHOW_IMAGE_PATH = "//menulib/main/show_image";
  static constexpr const char* GALLERY_PATH = "//menulib/main/gallery";
  static constexpr const char* DS_PATH = "//Menulib/Main/gameoptions/GameOptionsDS";
  static constexpr const char* PAUSE_FUNC_PATH = "//menulib/main/gameoptions/optionpause";
  static constexpr const char* INI_NAME = "Options.ini";

  // Why the menu is open (m_PauseMenuState bits).
  static constexpr int32_t PAUSE_PLAYER = 1;        // START, or a reconnection
  static constexpr int32_t PAUSE_SYSTEM_MENU = 2;   // a console menu or sign-in
  static constexpr int32_t PAUSE_HOME_MENU = 4;     // the Home-button menu
  static constexpr int32_t PAUSE_DISCONNECT = 0xF0;  // users 0-3 disconnected, bits 4-7

  // The option groups ("OptionGroupCentered" values; 0 none).
  enum tOptionGroup : int32_t {
    GROUP_NONE = 0,
    GROUP_TAG_PICTURES = 1,
    GROUP_AUDIO = 2,
    GROUP_CONTROLS = 3,
    GROUP_VISUALS = 4,
    GROUP_RESTART = 5,
    GROUP_QUIT = 6,
  };

  // Variable ids of the data source.
  static constexpr uint32_t ID_LABEL = QFAsset_FourCC("GLbl");
  static constexpr uint32_t ID_CENTERED = QFAsset_FourCC("GCen");
  static constexpr uint32_t ID_HIGHLIGHT = QFAsset_FourCC("GHlt");
  static constexpr uint32_t ID_EXIT = QFAsset_FourCC("Exit");
  static constexpr uint32_t ID_RESTART = QFAsset_FourCC("Rstt");
  static constexpr uint32_t ID_TILT = QFAsset_FourCC("Tilt");
  static constexpr uint32_t ID_RUMBLE = QFAsset_FourCC("Rmbl");
  static constexpr uint32_t ID_GALLERY = QFAsset_FourCC("Gall");
  static constexpr uint32_t ID_CONTROLS = QFAsset_FourCC("Ctrl");
  static constexpr uint32_t ID_METRICS = QFAsset_FourCC("Mtrx");
  static constexpr uint32_t ID_SHOW = QFAsset_FourCC("Show");
  static constexpr uint32_t ID_DISCONNECT = QFAsset_FourCC("DCnx");
  static constexpr uint32_t ID_QUESTION = QFAsset_FourCC("RQue");
  // 'Opt0' ... 'Opt9' and 'SSe0' ... 'SSe9'.
  static constexpr uint32_t OptionID(int32_t Option) { return QFAsset_FourCC("Opt0") + static_cast<uint32_t>(Option); }
  static constexpr uint32_t CurrentID(int32_t Option) { return QFAsset_FourCC("SSe0") + static_cast<uint32_t>(Option); }

  // The label buffer, terminator included.
  static constexpr int32_t LABEL_SIZE = 64;

  class tScreenGameOptionsDS : public tMLDS {
   public:
    // The options, in profile step table order.
    enum tOption : int32_t {
      OPTION_AUDIO_MUSIC = 0,
      OPTION_AUDIO_SOUNDEFFECTS = 1,
      OPTION_AUDIO_NARRATION = 2,
      OPTION_VISUAL_BRIGHTNESS = 3,
      OPTION_VISUAL_MEASUREMENT = 4,
      OPTION_VISUAL_SPEED = 5,
      OPTION_VISUAL_TEMPERATURE = 6,
      OPTION_CONTROL_RUMBLE = 7,
      OPTION_CONTROL_TILT = 8,
      OPTION_CONFIRM_YESNO = 9,
      OPTION_COUNT = 10,
    };
    // The number of steps of each option.
    static const int32_t s_Steps[OPTION_COUNT];

    tScreenGameOptionsDS(const char* pName, bool bRegister);
    void SetCurrentOption(int32_t Option);

    tMLSelectFunc* m_pOnExitGame;
    tMLSelectFunc* m_pOnRestartGame;
    tOption m_CurrentOption;
  };

  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();

  // The pause menu (the options screen opened over a game) is open.
  static bool IsPauseMenuOpen();
  // The options screen (null while it does not exist).
  static tMLScreen* GetScreen();
  // The value of option step Step (0 to 9) on the ten-value curve pCurve of
  // section pSection of "Options.ini"; 0.0 when it cannot be read.
  static float RemapOptionValue(const char* pSection, const char* pCurve, int32_t Step);
  // What the sound manager's tests put in place of "Options.ini"'s curves:
  // while one is set, RemapOptionValue answers from it alone.
  class tCurveSource {
   public:
    virtual ~tCurveSource() = default;
    virtual float Remap(const char* pSection, const char* pCurve, int32_t Step) = 0;
  };
  // Null: the curves of "Options.ini".
  static void SetCurveSourceForTest(tCurveSource* pSource);
  // Reads a curve's text "{a,b,...}" of exactly ten finite numbers.
  static bool ParseCurve(const char* pText, float* pValues);
  // Reads "Options.ini" (replacing what was read before); null text: the
  // file from the disc.
  static void LoadOptionIni(const char* pText = nullptr, int32_t Size = 0);

  // The function the pause menu's quit and restart run (null: none).
  typedef tMLSelectFunc* tExitFunc;
  static void RegisterExitFunction(tExitFunc pFunc);
  static void UnregisterExitFunction();
  // Whether an exit function is registered (a caller that may come second
  // unregisters only then).
  static bool HasExitFunction();
  static void RegisterRestartFunction(tExitFunc pFunc);
  static void UnregisterRestartFunction();
  static void SetMetricsEnable(bool bEnable);
  static void SetPauseOnReconnection(bool bPause);
  static void EnablePause(bool bEnable);
  static void SetPauseState(int32_t State);
  static void UpdateScreens();
  static void SetCurrentSeries(int32_t Series) { m_iSeriesIndex = Series; }
  static int32_t GetCurrentSeries() { return m_iSeriesIndex; }
  static bool AcceptInputFromUser(int32_t User) {
    return User >= 0 && User < 32 && (m_UserMask & (1u << static_cast<uint32_t>(User))) != 0;
  }

  // Handlers: the global START hook and the options screen's own.
  static void* CapturePauseButton(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* OptionScreenEnter(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* OptionScreenLeave(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);
  static void* OptionScreenUpdate(tMLScreen* pScreen, int32_t Param, void* p2, void* p3, void* pData);

  // The named functions the description binds.
  static void OnOptionGroupSelect(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void*);
  static void OnOptionGroupLeftRight(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                     void*);
  static void OnOptionSelect(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void*);
  static void OnValueSelect(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void*);
  static void OnOptionUpDownShortCut(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                     void*);
  static void OnOptionBackShortcut(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User,
                                   void*);
  static void SaveCurrentOptionValue(int32_t Value, int32_t User);
  static void PlayAudioSliderBlip(int32_t Value, bool bNarration);
  static void SelectYes(tMLBaseControl* pCtrl, tMLBaseControl* pParent, int32_t User);
  static void SetGroupLabel(int32_t Group);

  // Platform callbacks (the callback lists' and the Home menu's).
  static int32_t ControllerDisconnectedCallback(void* pSystemData, void* pUserData);
  static int32_t ControllerConnectedCallback(void* pSystemData, void* pUserData);
  static int32_t SignInDialogDisplayedCallback(void* pSystemData, void* pUserData);
  static int32_t PlatformMenuDisplayedCallback(void* pSystemData, void* pUserData);
  static int32_t PlatformMenuClosedCallback(void* pSystemData, void* pUserData);
  static bool WiiHomeMenuOpenedCallback(void* pData);
  static void WiiHomeMenuClosedCallback(void* pData);

  // Non-zero while the pause menu is open (the PAUSE_ bits).
  static int32_t m_PauseMenuState;
  static bool m_bEnablePause;
  static uint32_t m_UserMask;
  static bool m_bPauseOnReconnection;
  static bool m_bNextScreenEnable;
  static bool m_bSettingsChanged;
  static bool m_bUpdateText;
  static bool m_bDoAudio;
  static bool m_bGotoGallery;
  static bool m_Linked;
  static tSoundEntity* m_pNarrationSE;
  static int32_t m_iSeriesIndex;
  static tQFIni* m_pOptionIni;
  static tMLScreen* m_pScreen;
  static tMLScreen* m_pShowImageScreen;
  static char m_acOptionLabel[LABEL_SIZE];
  static tScreenGameOptionsDS* m_pScreenGameOptionsDS;
#if ORBIAN_RELEASE_BUILD
  // The option that had focus last (its focus sound plays on a change).
  static int32_t m_eLastOption;
#endif
};

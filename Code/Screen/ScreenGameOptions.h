// The options screen.  Only the volume curves that the sound manager reads
// and the pause menu's state that the narration queue follows are declared
// so far.
#pragma once

#include <cstdint>

class tMLScreen;

class tScreenGameOptions {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The pause menu (the options screen opened over a game) is open.
  static bool IsPauseMenuOpen();
  // The options screen (null while it does not exist).
  static tMLScreen* GetScreen();
  // The value of option step Step (0 to 9) on the ten-value curve pCurve of
  // section pSection of "Options.ini".
  static float RemapOptionValue(const char* pSection, const char* pCurve, int32_t Step);
  // The function the pause menu's exit runs (null: none).
  typedef void (*tExitFunc)();
  static void RegisterExitFunction(tExitFunc pFunc);
  static void UnregisterExitFunction();
  static void SetMetricsEnable(bool bEnable);
  static void SetPauseOnReconnection(bool bPause);
  // Non-zero while the pause menu is open.
  static int32_t m_PauseMenuState;
};

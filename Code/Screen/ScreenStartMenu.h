// The start menu screen.  Only what the cursors and the game flow use is
// declared so far.
#pragma once

#include <cstdint>

class tMLScreen;

class tScreenStartMenu {
 public:
  // The start menu's screen events (handlers of the screen-event signature:
  // screen, parameter, two pointers and the handler's data).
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
  // When the idle period before the attract movie began (QFSys_GetTime ms).
  static uint32_t m_uAttractModeTimer;
};

// The globe screen "//menulib/main/globe": the interactive globe's own
// screen, which the globe menus open beneath them.  Given focus on its own
// (an older, plainer globe screen) it binds the globe to its "globecontrol"
// and places the main cursor over it; losing focus releases the globe.
// Main thread only, except the post-load stage.
#pragma once

#include <cstdint>

class tMLScreen;

class tScreenGlobe {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/globe";
  static constexpr int32_t HOME_BACKGROUND = 5;

  // Finds the screen and binds its handlers.
  static void InitialisePostLoad();

  static void* GlobeEnter(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeExit(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeUpdate(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeRender(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);

 private:
  // The globe was bound by the last gain of focus.
  static bool s_bGlobeBound;
};

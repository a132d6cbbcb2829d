// What every game screen shares: the five global event handlers that run
// for every screen, and the small lookups the screen classes make by path.
//
//   tScreenUtil::InitialiseGlobalEventHandlers();   // once, just before the first screen shows
//   tMLScreen* pScreen = tScreenUtil::FindScreen("//menulib/main/results");   // no reference held
//   if (tScreenUtil::IsOptionsScreen(tMLHistory::GetChangeScreenTo())) ...    // leaving for the pause menu
//
// A game screen class is static: at pre-load it makes its data sources and
// named functions under fixed paths, so the description files read
// afterwards can name them; at post-load it finds its screens (FindScreen)
// and binds its handlers with tMLScreen::CreateAndRegisterEvent.  A screen
// that is missing leaves the class's pointer null and every refresh of it is
// skipped.
//
// The global handlers:
//   GainFocus        the mascot's world node joins the first world screen
//                    (screen space 0.0) that gains focus, once;
//   LoseFocus        it leaves that screen unless the pause menu is open;
//                    the main cursor always leaves and drops its pending move;
//   OpenScreen,
//   CloseScreen      the mascot's walker refreshes the open controls;
//   PostEnterUpdate  the history's current screen gets the main cursor and
//                    its camera bounds.
// Main thread only.
#pragma once

#include <cstdint>

class tMLScreen;

class tScreenUtil {
 public:
  // The paths of the global handlers' function assets.
  static constexpr const char* GAINFOCUS_PATH = "//fn/Glb_GainFocus";
  static constexpr const char* LOSEFOCUS_PATH = "//fn/Glb_LoseFocus";
  static constexpr const char* CLOSESCREEN_PATH = "//fn/Glb_CloseScreen";
  static constexpr const char* OPENSCREEN_PATH = "//fn/Glb_OpenScreen";
  static constexpr const char* POSTENTERUPDATE_PATH = "//fn/Glb_PostEnterUpdate";
  // The options screen, which is the pause menu while a game runs.
  static constexpr const char* OPTIONS_SCREEN_PATH = "//menulib/main/options";

  // Makes the five global handlers and installs them; once, when the first
  // screen is shown.
  static void InitialiseGlobalEventHandlers();

  static void* GainFocus(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* LoseFocus(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OpenScreen(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* CloseScreen(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* PostEnterUpdate(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);

  // Whether the mascot's node is on a world screen now.
  static bool IsMascotNodeAdded() { return s_MascotNodeAdded; }

  // The screen at that path with the find's reference dropped at once (the
  // asset pool keeps it alive); null when there is none.
  static tMLScreen* FindScreen(const char* pPath);
  // Whether pScreen is the options screen; null (a removal without a change
  // of screen) is not.
  static bool IsOptionsScreen(const tMLScreen* pScreen);
  // A handler's answer -1 (close handlers: the history keeps nothing).
  static void* CloseAnswer() { return reinterpret_cast<void*>(static_cast<intptr_t>(-1)); }

 private:
  static bool s_MascotNodeAdded;
};

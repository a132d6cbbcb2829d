// The quiz globe screen "//menulib/main/quiz_globe": the globe shown during
// a multi-team quiz between its start and its questions, under the score
// widgets.  Opening it opens the shared globe screen "//MenuLib/Main/globe"
// beneath the score widgets, binds the globe to that screen's
// "globecontrol", and (when the quiz engine asked) starts the camera
// transition from the home screen; closing it undoes all of that.
//
//   tScreenQuizGlobe::SetWaitingForGlobeTransition();      // the engine, once the grab is done
//   tMenuLib::GoTo("//MenuLib/Main/quiz_globe", 0, false);
//
// A missing globe screen or globe control is reported; the globe is then
// neither bound nor entered, and closing releases only what was bound.
// Main thread only, except the post-load stage.
#pragma once

#include <cstdint>

class tMLScreen;

class tScreenQuizGlobe {
 public:
  static constexpr const char* SCREEN_PATH = "//menulib/main/quiz_globe";
  static constexpr const char* GLOBE_SCREEN_PATH = "//MenuLib/Main/globe";
  static constexpr const char* GLOBE_CONTROL_PATH = "//menulib/main/globe/globecontrol";
  static constexpr const char* SCORE_WIDGETS_PATH = "//menulib/main/score_widgets";
  // The main cursor's field of view over the quiz globe.
  static constexpr float GLOBE_FOV = 0.644272f;
  // The background series of the globe.
  static constexpr int32_t GLOBE_BACKGROUND_SERIES = 6;

  // Finds the screen and binds its four handlers.
  static void InitialisePostLoad();
  // The next opening starts the camera transition.
  static void SetWaitingForGlobeTransition() { m_bWaitingForGlobeTransition = true; }
  static bool IsWaitingForGlobeTransition() { return m_bWaitingForGlobeTransition; }
  static tMLScreen* GetScreen() { return s_pScreen; }
  // The globe screen while the quiz globe holds it (one reference).
  static tMLScreen* GetGlobeScreen() { return m_pGlobeScreen; }

  static void* GlobeMenuEnter(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeMenuTransition(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeMenuUpdate(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* GlobeMenuExit(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);

 private:
  static tMLScreen* s_pScreen;
  static tMLScreen* m_pGlobeScreen;
  static bool m_bWaitingForGlobeTransition;
  // The globe was bound to the globe control by the last opening.
  static bool s_bGlobeBound;
};

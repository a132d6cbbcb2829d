// The globe menu screen.  Only what the main cursor reads is declared so far.
#pragma once

class pvector;
class pvector2d;
class tQFWorldNode_Base;

class tMLScreen;

class tScreenGlobeMenu {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();
  // The globe's menu is open (the camera stays where the globe put it).
  static bool IsGlobeMenuOpen();
  // The globe menu's screen (null until it is loaded).
  static tMLScreen* GetScreen();
  // The globe menu waits for its transition before its buttons work.
  static void SetWaitingForGlobeTransition();
  // Where the main cursor enters a globe screen whose world node is pNode:
  // the plane position, camera direction and height.
  static void GetCursorScreenEnterParams(tQFWorldNode_Base* pNode, bool bQuizGlobe, pvector2d* pvPlanePos,
                                         pvector* pvCamDir, float* pfCamHeight);
  // Forgets the overlay the globe menu last laid over the globe (the title
  // screen resets it on every visit).
  static void ResetGlobeOverlay();
  // Shows or hides the menu bar over the globe (the release build hides it
  // while the globe announces unlocks).
  static void DisplayMenuBar(bool bDisplay);
};

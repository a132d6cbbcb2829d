// The save warning screen.  Only what the game's start-up and the game flow
// call is declared so far.
#pragma once

class tScreenSaveWarning {
 public:
  // The warning's data source.
  class tSaveWarningDS {
   public:
    // Hides (true) or shows the warning's frame.
    void HideWarningFrame(bool bHide);
    // Shows or hides the warning's text (the screen then serves as a
    // waiting message).
    void ShowText(bool bShow);
  };
  // The data source (null while there is none).
  static tSaveWarningDS* GetDataStore();
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
};

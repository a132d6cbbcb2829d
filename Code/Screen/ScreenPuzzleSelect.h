// The puzzle selection screen.  Only what the progression calls is declared
// so far.
#pragma once

#include <cstdint>

class tQFBitmap;

class tScreenPuzzleSelect {
 public:
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();
  // Unlocks every puzzle of every series on the screen (the development
  // unlock of the progression).
  static void UnlockPuzzles();
  // The picture of the selected puzzle (none: null and -1).
  static void GetImageForSelectedPuzzle(tQFBitmap** ppBitmap, int32_t* pImageID);
};

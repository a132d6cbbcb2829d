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
  // The picture of a level (0 to 6) of the series shown, once its media item
  // has loaded; null before, or for a level outside the series.
  static tQFBitmap* GetLoadedPuzzleBitmap(int32_t Level);
  // Prepares the picture of a puzzle (series index, the progression's index
  // of the puzzle, kind: 0 jigsaw, 1 squares, 2 slide) for the globe's
  // location window, and releases it again.
  static void PreparePuzzle(int32_t Series, int32_t Index, int32_t Kind);
  static void ReleasePuzzle();
  // The prepared puzzle's picture is ready, and its path.
  static bool IsSelectedPuzzleReady();
  static const char* GetSelectedPuzzleImagePath();
  // The picture of the selected puzzle (none: null and -1).
  static void GetImageForSelectedPuzzle(tQFBitmap** ppBitmap, int32_t* pImageID);
};

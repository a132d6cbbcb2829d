// The menu backgrounds: one background screen per series of the content,
// the home screens and the globe.  Only what the music director and the game
// shell use is declared so far.
#pragma once

#include <cstdint>

class tBackgroundManager {
 public:
  // Makes the manager (when the start menu first shows).
  static void CreateBackgroundManager();
  // The manager, or null before the start menu first shows.
  static tBackgroundManager* GetBackgroundManager();
  // The series index of the background shown: 0 to 4 the five series, 5 the
  // home background, 6 the globe.
  int32_t GetBackgroundSeriesID();
  // Shows the background screen "//MenuLib/Main/<pName>".
  void SetBackground(const char* pName);
  // Advances the curtain by that many milliseconds; once a frame.
  void Poll(int32_t MS);
};

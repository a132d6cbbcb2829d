// Movie playback.
#pragma once

#include <cstdint>

class tQFBitmap;

class tQFFMV {
 public:
  // Movie player states 3 and 4 mean that a movie is playing.
  enum : int32_t { STATE_PLAYING_FIRST = 3, STATE_PLAYING_LAST = 4 };
  static void Initialise();
  static int32_t GetState();
  // Stops every movie.
  static void Reset();
  // The bitmap a movie of that name plays into (one reference for the
  // caller): an existing bitmap of that name, else a new stream's; null when
  // no stream can be opened.
  static tQFBitmap* AddStream(const char* pName);

  // One playing movie.
  class tStream {
   public:
    // The number of movie streams open now.
    static int32_t GetStreamCount();
  };
};

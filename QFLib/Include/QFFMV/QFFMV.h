// Movie playback.
#pragma once

#include <cstdint>

class tQFBitmap;

class tQFFMV {
 public:
  // Movie player states 3 and 4 mean that a movie is playing.
  enum : int32_t { STATE_PLAYING_FIRST = 3, STATE_PLAYING_LAST = 4 };
  // A stream's state.
  enum tState : int32_t {
    WAITING = 0,  // not yet open
    BUFFERING = 1,
    READY = 2,
    PLAYING = 3,
    PAUSED = 4,
    INTERRUPTED = 5,
    FINISHED = 6,
    FAIL = 7,
  };
  // How a stream plays.
  enum tPlayMode : int32_t { NORMAL = 1, LOOPED = 2 };
  class tStream;
  static void Initialise();
  static int32_t GetState();
  // Stops every movie.
  static void Reset();
  // The bitmap a movie of that name plays into (one reference for the
  // caller): an existing bitmap of that name, else a new stream's; null when
  // no stream can be opened.
  static tQFBitmap* AddStream(const char* pName);
  // A stream of the movie of that name (play mode, with its sound, from
  // StartMS), which the caller deletes with the engine's delete form; null
  // when none can be made.
  static tStream* OpenStream(const char* pName, int32_t PlayMode, bool bAudio, int32_t StartMS);

  // One playing movie.  Its owner asks it for the next due picture once a
  // frame and copies it into a bitmap.
  class tStream {
   public:
    virtual ~tStream();
    // The next due picture, or null when none is due.
    virtual void* GetNextFrame();
    virtual void CopyFrameToBitmap(void* pFrame, tQFBitmap* pBitmap);
    virtual bool Finished();
    // Pauses (true) or resumes (false) playback.
    virtual void Pause(bool bPause);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    tState GetState() const { return m_State; }
    // The number of movie streams open now.
    static int32_t GetStreamCount();

   protected:
    tStream() = default;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    tState m_State = WAITING;
  };
};

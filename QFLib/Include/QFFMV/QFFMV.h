// Movie playback: ".usm" movies played into bitmaps through the movie kit.
//
//   tQFFMV::Initialise();                                   // engine start-up
//   tQFFMV::tStream* p = tQFFMV::OpenStream("intro", tQFFMV::NORMAL, true, 0);
//   // once a frame, on the owner's thread:
//   if (void* pFrame = p->GetNextFrame()) p->CopyFrameToBitmap(pFrame, pBitmap);
//   if (p->Finished()) ...;
//   p->AsyncDelete();       // or QFDelete(p), which waits for the decode thread
//
//   tQFBitmap* pBitmap = tQFFMV::AddStream("Movies/loop.usm");  // a bitmap that plays by itself
//
// Every stream has its own decode thread, which carries out the owner's
// requests (Pause, Stop) through a small state machine: WAITING (reading the
// header) -> BUFFERING -> READY -> PLAYING <-> PAUSED -> FINISHED, or FAIL at
// any point (a missing, empty or refused file, or a kit error).  Names: a
// bare name is looked for as "Movies/<name>", ".usm" is added when the name
// has no '.', and '\' becomes '/'; names of more than 63 characters make a
// stream that fails at once.
#pragma once

#include <atomic>
#include <cstdint>

class tQFBitmap;

namespace CriMv {
struct _criheap_struct;
}

class tQFFMV {
 public:
  // How a stream plays.
  enum tPlayMode : int32_t { NORMAL = 1, LOOPED = 2, USEQFCALLBACK = 0x80, NOCALLBACKMASK = 0x7F };
  // A stream's state.
  enum tState : int32_t {
    WAITING = 0,  // reading the header (or, in the release build, waiting for its turn)
    BUFFERING = 1,
    READY = 2,
    PLAYING = 3,
    PAUSED = 4,
    INTERRUPTED = 5,
    FINISHED = 6,
    FAIL = 7,
  };
  class tStream;

  // Joins the frame-swap list, installs the kit's error callback and heap,
  // starts the kit and its sound output.  True.
  static bool Initialise();
  // The module state: 0 (no movie mode of the module is ever entered).
  static int32_t GetState();
  // Kept for the callers of old: reports (development build) and answers true.
  static bool Reset();
  // A new stream of the movie (play mode, with its sound, from StartMS),
  // which the caller deletes (QFDelete, Close or AsyncDelete); null only when
  // it cannot be claimed.
  static tStream* OpenStream(const char* pName, int32_t PlayMode, bool bAudio, int32_t StartMS);
  // The bitmap that a looping silent stream of that name plays into (one
  // reference for the caller): an existing bitmap of that name, else a new
  // stream's bitmap; null when it cannot be made.
  static tQFBitmap* AddStream(const char* pName);

  static int32_t s_State;
  static CriMv::_criheap_struct* s_pHeap;

  // Tests: replaces the factory of OpenStream (null: the real streams).
  // Never set by the programs.
  typedef tStream* (*tStreamFactory)(const char* pName, int32_t PlayMode, bool bAudio, int32_t StartMS);
  static tStreamFactory SetStreamFactory(tStreamFactory pFactory);
  // Tests: whether Initialise has run (and sets the module state).
  static bool IsInitialised();
  static void SetStateForTest(int32_t State) { s_State = State; }

  // One movie.  Its owner asks it for the next due picture once a frame and
  // copies it into a bitmap.
  class tStream {
   public:
    typedef tQFFMV::tState tState;
    virtual ~tStream();
    // The next due picture (width x height ARGB words), or null.
    virtual void* GetNextFrame();
    // Copies a picture into a 32-bit bitmap of the stream's size.
    virtual void CopyFrameToBitmap(void* pFrame, tQFBitmap* pBitmap);
    virtual bool Finished();
    // Destroys the stream.
    virtual void Close();
    // Milliseconds: the position of the last picture.
    virtual uint32_t GetTime();
    // Pauses (true) or resumes (false) playback.
    virtual void Pause(bool bPause);
    virtual void Stop();

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    tState GetState() const { return tState(m_State.load()); }
    uint32_t GetLength() const { return m_Length; }
    // Stops the stream and destroys it once its decoder has finished: at
    // once when it has, else in the first frame in which it has.
    void AsyncDelete();
    // The number of streams alive now.
    static int32_t GetStreamCount();

   protected:
    tStream();
    std::atomic<int32_t> m_Width{0};
    std::atomic<int32_t> m_Height{0};
    int32_t m_BPP = 0;
    std::atomic<uint32_t> m_Length{0};
    void* m_pFrame = nullptr;
    std::atomic<int32_t> m_State{WAITING};

    static std::atomic<int32_t> s_StreamCount;

   private:
    static int32_t AsyncDeleteCallback(void* pSystemData, void* pUserData);
  };
};

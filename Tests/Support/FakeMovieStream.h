// A scripted movie stream for the tests of the movie module's callers (the
// menus' video control, the intro, screens): handed out by OpenStream once
// FakeMovie_Use has replaced the module's factory.
//
//   FakeMovie_Use(640, 360);                        // the next streams: READY, 640 x 360, 3,000 ms
//   tQFFMV::tStream* p = tQFFMV::OpenStream("Movies/a", tQFFMV::LOOPED, true, 0);
//   FakeMovieStream* pFake = FakeMovie_Live().back();
//   pFake->SetTime(1200);                          // GetTime answers 1,200
//   ... FakeMovie_Opened() == {"Movies/a,2,1,0"}
//   FakeMovie_Stop();                              // the real factory again
//
// A stream gives a picture at every GetNextFrame while it is READY (which
// turns it PLAYING) or PLAYING; Pause moves it between PLAYING and PAUSED;
// Stop finishes it, so AsyncDelete destroys it at once.  Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "QFFMV/QFFMV.h"

class FakeMovieStream : public tQFFMV::tStream {
 public:
  FakeMovieStream(tQFFMV::tState State, int32_t Width, int32_t Height, uint32_t Length);
  ~FakeMovieStream() override;
  void* GetNextFrame() override;
  // Counts a copy of its own picture into a 32-bit bitmap of its size.
  void CopyFrameToBitmap(void* pFrame, tQFBitmap* pBitmap) override;
  bool Finished() override;
  uint32_t GetTime() override { return m_Time; }
  void Pause(bool bPause) override;
  void Stop() override;

  void SetState(tQFFMV::tState State) { m_State = State; }
  void SetTime(uint32_t Time) { m_Time = Time; }
  void SetSize(int32_t Width, int32_t Height) {
    m_Width = Width;
    m_Height = Height;
  }

  uint32_t m_Time = 0;
  int32_t m_Taken = 0;   // pictures handed out
  int32_t m_Copied = 0;  // pictures copied into a fitting bitmap
  std::vector<bool> m_Pauses;
  uint32_t m_Pixel = 0xFF336699;
  // Called at each GetNextFrame, before it answers (a caller's reaction to
  // a picture, such as a screen letting other videos go).
  std::function<void()> m_OnNextFrame;
};

// OpenStream makes FakeMovieStreams of that size and length in State from
// now on; the lists below start empty.
void FakeMovie_Use(int32_t Width, int32_t Height, tQFFMV::tState State = tQFFMV::READY, uint32_t Length = 3000);
// The real factory again.
void FakeMovie_Stop();
// "name,mode,audio(0/1),start" of every OpenStream since FakeMovie_Use.
const std::vector<std::string>& FakeMovie_Opened();
// The streams alive now, oldest first.
const std::vector<FakeMovieStream*>& FakeMovie_Live();
// Streams destroyed since FakeMovie_Use.
int32_t FakeMovie_Deleted();

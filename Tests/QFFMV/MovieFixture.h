// Movie tests: movies written with moviemake onto a test disc, the movie
// module started once per process on the manual null sound device, and
// helpers that drive a stream to a state.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "MovieMake.h"
#include "Platform/HostAudio.h"
#include "QFFMV/CriSmpMvWii.h"
#include "QFFMV/QFFMV.h"
#include "QFFMV/WIIFMVStream.h"
#include "Support/FileLayerFixture.h"

// The stream's insides that the tests read.
class tQFFMVTestAccess {
 public:
  static bool HasThread(const tWIIFMVStream& s) { return s.m_pThread != nullptr; }
  static MVEasyPlayer* Player(const tWIIFMVStream& s) { return s.m_pEasyPlayer; }
  static const MvFrameInfo& FrameInfo(const tWIIFMVStream& s) { return s.m_FrameInfo; }
  static tQFFMV::tState Requested(const tWIIFMVStream& s) { return s.m_RequestedState; }
  static CriSmpMvSoundWii* Sound(const tWIIFMVStream& s) { return static_cast<CriSmpMvSoundWii*>(s.m_pSound); }
  static int32_t PaceSlot(const tWIIFMVStream& s) { return s.m_PaceSlot; }
};

// Waits until Done answers true (checked every few milliseconds; the decode
// threads run on their own); false after Passes checks.
bool MovieWaitUntil(const std::function<bool()>& Done, int Passes = 2000);

// A description: size, rate, frames, a moving bar, then Extra lines (sound,
// the video layout).
std::string MovieDesc(uint32_t W, uint32_t H, uint32_t Frames, uint32_t Rate = 30, const std::string& Extra = "");

class MovieTest : public FileLayerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes "Movies/<Name>.usm" (or the given disc path) from a description.
  void WriteMovie(const std::string& DiscPath, const std::string& Desc);
  MovieMake_Desc Parse(const std::string& Desc);

  // Waits until the stream reaches State.
  static bool WaitFor(tQFFMV::tStream* p, tQFFMV::tState State, int Passes = 2000);
  static bool WaitUntil(const std::function<bool()>& Done, int Passes = 2000) { return MovieWaitUntil(Done, Passes); }
  // Returns once the stream's decode thread has finished Passes more passes
  // of its loop: its passes are paced by frames on the virtual clock, with
  // a clock that does not move, for as many frames; then its pace slot is
  // released (it runs unpaced, as it does off the virtual clock) and the
  // clock mode put back.
  static void RunDecodePasses(tQFFMV::tStream* p, int Passes);
};

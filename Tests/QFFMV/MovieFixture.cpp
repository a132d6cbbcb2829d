/*
 * Writes described movies onto the test disc and steps streams whose decoding runs on threads of
 * their own. The movie module is initialised once per process, after the manual null sound output
 * is chosen, and stays up across tests. The decoder switches are process-wide, so they are cleared
 * before and after a test, lest one left set reach the next. A movie goes from its description
 * through Parse to the disc, which is then refreshed.
 */
#include "MovieFixture.h"

#include <cstdio>

#include "Platform/OS.h"
#include "QFFMV/CriSmpMvWii.h"

// The text must fit in 511 characters: snprintf cuts the rest, and Extra comes last.
std::string MovieDesc(uint32_t W, uint32_t H, uint32_t Frames, uint32_t Rate, const std::string& Extra) {
  char Text[512];
  std::snprintf(Text, sizeof(Text),
                "size %u %u\nrate %u\nframes %u\nantialias off\ngradient horizontal 0x204080FF 0xC08040FF\n"
                "rect 0 0 1 %u 0xFFFFFFFF\nmove 1 0\n%s",
                W, H, Rate, Frames, H, Extra.c_str());
  return Text;
}

void MovieTest::SetUp() {
  FileLayerTest::SetUp();
  static bool s_bStarted = false;
  if (!s_bStarted) {
    HostAudioSetOutput(HostAudioOutput::NullManual);
    tQFFMV::Initialise();
    s_bStarted = true;
  }
  HostMVSetDecodingHeld(false);
  HostMVSetReadError(false);
  HostMVSetErrorStatus(false);
}

void MovieTest::TearDown() {
  HostMVSetDecodingHeld(false);
  HostMVSetReadError(false);
  HostMVSetErrorStatus(false);
  FileLayerTest::TearDown();
}

MovieMake_Desc MovieTest::Parse(const std::string& Desc) {
  MovieMake_Desc D;
  std::string Error;
  EXPECT_TRUE(MovieMake_Parse(Desc, D, Error)) << Error;
  return D;
}

void MovieTest::WriteMovie(const std::string& DiscPath, const std::string& Desc) {
  const std::string Path = m_Disc / DiscPath;
  const size_t Slash = DiscPath.rfind('/');
  if (Slash != std::string::npos) m_Disc.MakeFolder(DiscPath.substr(0, Slash));
  std::string Error;
  ASSERT_TRUE(MovieMake_Write(Parse(Desc), Path, Error)) << Error;
  RefreshDisc();
}

bool MovieWaitUntil(const std::function<bool()>& Done, int Passes) {
  // With the default 2000 passes of 5 ms, a wait lasts about ten seconds before it gives up.
  for (int i = 0; i < Passes; ++i) {
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return Done();
}

void MovieTest::RunDecodePasses(tQFFMV::tStream* p, int Passes) {
  const int32_t Slot = tQFFMVTestAccess::PaceSlot(*static_cast<tWIIFMVStream*>(p));
  // A failed ASSERT leaves this function before the clock mode is touched.
  ASSERT_GE(Slot, 0) << "the decode thread has a pace slot";
  const HostOSClockMode Saved = HostOSGetClockMode();
  HostOSSetClockMode(HostOSClockMode::Virtual);
  // Each frame waits until the thread waits for its pace, lets one pass run
  // and returns once that pass is done.
  for (int i = 0; i < Passes; ++i) HostOSFramePresented(0);
  HostOSPaceRelease(Slot);
  HostOSSetClockMode(Saved);
}

bool MovieTest::WaitFor(tQFFMV::tStream* p, tQFFMV::tState State, int Passes) {
  return WaitUntil([&] { return p->GetState() == State; }, Passes);
}

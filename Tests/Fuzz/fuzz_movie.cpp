// Movie files: arbitrary bytes as "Movies/fuzz.usm" on the disc, played
// through the real movie glue on the manual null sound device: the header,
// the preparation, every picture taken and copied into a bitmap of the
// movie's size, the sound pulled by the audio frames, then the same file
// looping past its end, stopped and destroyed.  Every picture must come with
// sides of 1 to 1,024, and every stream must be gone at the end.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "Platform/DVD.h"
#include "Platform/HostAudio.h"
#include "Platform/OS.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFFMV/QFFMV.h"
#include "Support/FakeClock.h"
#include "Support/FuzzFileLayer.h"
#include "XQMem/XQMem.h"

namespace {

// Frame periods a pass may take (a long movie is cut short: the decoder's
// work per picture is what is being tested, not the movie's length).
constexpr int32_t MAX_STEPS = 200;
// How long to poll for a due picture before the clock moves on, and for the
// header; the decode thread works on its own time.  The polls are bounded by
// time, not by their count: on a processor shared with busy work each yield
// hands it over for a whole time slice, and 2,000 of them a frame period made
// one input take many minutes.
constexpr auto POLL_TIME = std::chrono::milliseconds(1);
constexpr auto HEADER_POLL_TIME = std::chrono::milliseconds(20);

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-movie"};
  FakeClock m_Clock{OSSecondsToTicks(100)};
  tFixture() {
    FuzzFileLayer_Start(m_Root);
    m_Root.MakeFolder("disc/Movies");
    HostAudioSetOutput(HostAudioOutput::NullManual);
    tQFFMV::Initialise();
  }
};

// Waits for the stream to leave WAITING and BUFFERING.
void WaitForHeader(tQFFMV::tStream* p) {
  const auto Until = std::chrono::steady_clock::now() + HEADER_POLL_TIME;
  do {
    const tQFFMV::tState State = p->GetState();
    if (State != tQFFMV::WAITING && State != tQFFMV::BUFFERING) return;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < Until);
}

// Takes pictures frame period by frame period, copying each into the bitmap
// (made at the first picture), until the stream ends or Steps have passed.
void Play(tFixture& r, tQFFMV::tStream* p, int32_t Steps, tQFBitmap*& rpBitmap) {
  for (int32_t i = 0; i < Steps && !p->Finished() && p->GetState() != tQFFMV::FAIL; ++i) {
    void* pFrame = nullptr;
    const auto Until = std::chrono::steady_clock::now() + POLL_TIME;
    do {
      pFrame = p->GetNextFrame();
      if (pFrame || p->Finished() || p->GetState() == tQFFMV::FAIL) break;
      std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < Until);
    if (pFrame) {
      const int32_t W = p->GetWidth(), H = p->GetHeight();
      if (W < 1 || H < 1 || W > tQFBitmap::MAX_SIDE || H > tQFBitmap::MAX_SIDE) __builtin_trap();
      if (!rpBitmap) rpBitmap = tQFBitmap::CreateBitmap("fuzzmovie", W, H, tQFBitmap::BITMAP_MOVIE, 2, nullptr, nullptr);
      if (rpBitmap) p->CopyFrameToBitmap(pFrame, rpBitmap);
    }
    // One frame period at 60 Hz: the system timer and the sound output both
    // move on by it.
    r.m_Clock.AdvanceTicks(OSSecondsToTicks(1) / 60);
    HostAudioRunFrames(5);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > (1u << 20)) return 0;
  const std::string Path = s_Fixture.m_Root / "disc/Movies/fuzz.usm";
  FILE* pFile = std::fopen(Path.c_str(), "wb");
  if (!pFile) return 0;
  if (Size) std::fwrite(pData, 1, Size, pFile);
  std::fclose(pFile);
  // The disc folder's names are read again, the new file's size with them.
  HostDVDSetFolders(s_Fixture.m_Root / "disc", s_Fixture.m_Root / "out");

  tQFBitmap* pBitmap = nullptr;
  for (int32_t Mode : {tQFFMV::NORMAL, tQFFMV::LOOPED}) {
    tQFFMV::tStream* p = tQFFMV::OpenStream("fuzz", Mode, true, 0);
    if (!p) __builtin_trap();
    WaitForHeader(p);
    Play(s_Fixture, p, MAX_STEPS, pBitmap);
    p->Stop();
    QFDelete(p);  // waits for the decode thread
    if (pBitmap) {
      pBitmap->Release();
      pBitmap = nullptr;
    }
  }
  if (tQFFMV::tStream::GetStreamCount() != 0) __builtin_trap();
  return 0;
}

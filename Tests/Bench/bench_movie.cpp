// Movie playback speed: the time to play a 640 × 360, 300-frame moviemake
// movie through tQFFMV::OpenStream with every picture decoded, taken and
// copied into a bitmap, as a ratio to FFmpeg decoding the same file alone in
// the same run (target: at most 1.5), in wall-clock time and in processor
// time; and the rate of the picture's copy into the bitmap's tiles as a share
// of memcpy of the same bytes (target: at least 1/4).  The clock is a test
// clock that moves one picture period each time a picture is taken, so the
// next picture is due at once: decoding, not the movie's own pace, sets the
// time, and no picture is overtaken and dropped.
//
// FFmpeg alone decodes with the kit's settings and converts only pictures
// that the decoder does not give as native ARGB words (moviemake's do), so
// every copy of the kit counts against it: into the frame pool (the kit's
// heap), out to the stream's RGB buffer and into the bitmap's tiles.
//
// The wall-clock ratio includes the decode thread's pass structure: a pass
// every 5 ms decodes while a frame pool is free, so the header, the
// preparation and the first pictures take a few passes, and a pass that
// finds the pools full waits for the next; processor time leaves the waits
// out.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "MovieMake.h"
#include "Platform/DVD.h"
#include "Platform/HostAudio.h"
#include "Platform/MovieKit.h"
#include "Platform/OS.h"
#include "QFBitmap/QFBitmap.h"
#include "QFFMV/QFFMV.h"
#include "QFFile/QFFile.h"
#include "Support/BenchTiming.h"
#include "Support/FakeClock.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

constexpr uint32_t WIDTH = 640, HEIGHT = 360, FRAMES = 300, RATE = 30;
constexpr int32_t ROUNDS = 5;
constexpr int32_t COPIES = 200;

std::string Description() {
  char Text[512];
  std::snprintf(Text, sizeof(Text),
                "size %u %u\nrate %u\nframes %u\nantialias off\ngradient horizontal 0x204080FF 0xC08040FF\n"
                "rect 0 340 2 20 0xFFFFFFFF\nmove 0 0 2 0\n",
                WIDTH, HEIGHT, RATE, FRAMES);
  return Text;
}

double ProcessorSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Plays the movie to its end, every picture taken and copied; answers the
// seconds, and adds the processor seconds to rProcessor.
double PlayThroughModule(FakeClock& rClock, tQFBitmap* pBitmap, int32_t& rTaken, double& rProcessor) {
  const double StartProcessor = ProcessorSeconds();
  const tClock::time_point Start = tClock::now();
  tQFFMV::tStream* p = tQFFMV::OpenStream("bench", tQFFMV::NORMAL, false, 0);
  rTaken = 0;
  while (!p->Finished() && p->GetState() != tQFFMV::FAIL) {
    if (void* pFrame = p->GetNextFrame()) {
      p->CopyFrameToBitmap(pFrame, pBitmap);
      ++rTaken;
      rClock.AdvanceTicks(OSSecondsToTicks(1) / RATE);
    } else {
      // The next picture is not decoded yet.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  QFDelete(p);
  const double Time = Seconds(Start);
  rProcessor = ProcessorSeconds() - StartProcessor;
  return Time;
}

}  // namespace

int main() {
  TempFolder Root("orbian-bench-movie");
  Root.MakeFolder("disc/Movies");
  Root.MakeFolder("out");
  const std::string Path = Root / "disc/Movies/bench.usm";
  MovieMake_Desc Desc;
  std::string Error;
  if (!MovieMake_Parse(Description(), Desc, Error) || !MovieMake_Write(Desc, Path, Error)) {
    std::fprintf(stderr, "bench_movie: %s\n", Error.c_str());
    return 1;
  }
  HostDVDSetFolders(Root / "disc", Root / "out");
  QFFile_Initialise();
  HostAudioSetOutput(HostAudioOutput::NullManual);
  tQFFMV::Initialise();
  FakeClock Clock(OSSecondsToTicks(100));
  tQFBitmap* pBitmap =
      tQFBitmap::CreateBitmap("benchmovie", WIDTH, HEIGHT, tQFBitmap::BITMAP_MOVIE, 2, nullptr, nullptr);
  if (!pBitmap) {
    std::fprintf(stderr, "bench_movie: no bitmap\n");
    return 1;
  }

  int32_t Taken = 0, Decoded = 0;
  uint64_t KitDecoded = 0;
  std::vector<double> ModuleProcessor, BareProcessor;
  const auto [Module, Bare] = MediansInTurn(
      ROUNDS,
      [&] {
        const uint64_t Before = HostMVGetCounters().m_FramesDecoded;
        double Processor = 0;
        const double Time = PlayThroughModule(Clock, pBitmap, Taken, Processor);
        ModuleProcessor.push_back(Processor);
        KitDecoded = HostMVGetCounters().m_FramesDecoded - Before;
        return Time;
      },
      [&] {
        const double StartProcessor = ProcessorSeconds();
        const tClock::time_point Start = tClock::now();
        Decoded = HostMVBareDecode(Path);
        const double Time = Seconds(Start);
        BareProcessor.push_back(ProcessorSeconds() - StartProcessor);
        return Time;
      });
  if (KitDecoded != FRAMES || Decoded != int32_t(FRAMES) || Taken != int32_t(FRAMES)) {
    std::fprintf(stderr, "bench_movie: %llu pictures decoded through the kit (%d taken), %d alone, of %u\n",
                 static_cast<unsigned long long>(KitDecoded), Taken, Decoded, FRAMES);
    return 1;
  }
  const double ModuleCpu = Median(ModuleProcessor), BareCpu = Median(BareProcessor);
  std::printf("play %u x %u, %u frames through OpenStream (every one taken and copied): %.3f s; FFmpeg alone: "
              "%.3f s; ratio %.2f (target <= 1.5); processor time %.3f s against %.3f s, ratio %.2f\n",
              WIDTH, HEIGHT, FRAMES, Module, Bare, Module / Bare, ModuleCpu, BareCpu, ModuleCpu / BareCpu);

  // The copy into the tiles against memcpy of the same bytes.
  std::vector<uint32_t> Picture(size_t(WIDTH) * HEIGHT);
  for (size_t i = 0; i < Picture.size(); ++i) Picture[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  std::vector<uint32_t> Target(Picture.size());
  tQFFMV::tStream* p = tQFFMV::OpenStream("bench", tQFFMV::NORMAL, false, 0);
  while (p->GetState() == tQFFMV::WAITING || p->GetState() == tQFFMV::BUFFERING) std::this_thread::yield();
  const auto [Copy, Memcpy] = MediansInTurn(
      ROUNDS,
      [&] {
        const tClock::time_point Start = tClock::now();
        for (int32_t i = 0; i < COPIES; ++i) p->CopyFrameToBitmap(Picture.data(), pBitmap);
        return Seconds(Start);
      },
      [&] {
        const tClock::time_point Start = tClock::now();
        for (int32_t i = 0; i < COPIES; ++i) {
          std::memcpy(Target.data(), Picture.data(), Picture.size() * 4);
          // Keeps the copies from being merged into one.
          __asm__ __volatile__("" : : "r"(Target.data()) : "memory");
        }
        return Seconds(Start);
      });
  QFDelete(p);
  const double Bytes = double(Picture.size()) * 4 * COPIES;
  std::printf("copy into tiles: %.0f MB/s; memcpy: %.0f MB/s; share %.2f (target >= 0.25)\n", Bytes / Copy / 1e6,
              Bytes / Memcpy / 1e6, Memcpy / Copy);
  pBitmap->Release();
  return 0;
}

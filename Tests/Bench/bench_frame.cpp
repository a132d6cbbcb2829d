// The frame end against the layer alone, measured in the same run (prints;
// not a test):
//   1. the main thread's time in QFScreen_Ready (the retrace wait is the
//      headless one, which makes the retrace at once), for an empty frame and
//      for a frame of 2,000 2D quads, against the layer's own copy and
//      present of the same frame: the wait for the drawing, the display copy
//      into a frame buffer of its own, the frame buffer shown from the next
//      retrace and that retrace (target: at most 1.2 times as long);
//   2. 600 headless frames with the layer's retrace clock ticking in real
//      time (HostVISetRealTimeRetrace): the achieved frame rate against FPS
//      (target: within 1 %).
//   3. the drawn cost of a frame of the flavour's program, headless on a
//      copy of the sample disc that skips the intro pictures: of the title
//      (frames 230–290 of a run without input) and of a quiz question (frames
//      1740–1800 of the played way from the profile to the first question),
//      each the wall time of the run with those frames drawn less that of
//      the same run with none drawn, over the frames drawn; against a plain
//      640 × 480 textured copy on the same renderer in this run (target: at
//      most 8 copies a frame).  Medians of three.
// The frames are drawn by the headless OpenGL back end when there is one,
// else (or with --null) by the null back end.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "Platform/OS.h"
#include "Platform/VI.h"
#include "QF2D/QF2D.h"
#include "QFScreen/QFScreen.h"
#include "Support/BenchTiming.h"
#include "Support/ScreenModule.h"
#include "Support/TempFolder.h"

namespace {

constexpr int32_t QUADS = 2000;
constexpr int32_t FRAMES = 30;
constexpr int32_t PACED_FRAMES = 600;
constexpr uint32_t XFB_SIZE = 640 * 574 * 2;

// The frame's drawing (not timed): a clear and, for the full frame, 2,000
// shaded quads in places of their own.
void Draw(int32_t Quads) {
  QF2D_Clear(0x203040FF, 7);
  uint64_t State = 0x2545F4914F6CDD1Dull;
  for (int32_t i = 0; i < Quads; ++i) {
    const float x = static_cast<float>(Next(State) % 600), y = static_cast<float>(Next(State) % 440);
    const uint32_t Colour = (Next(State) << 8) | 0xFF;
    const tQF2DCoordCol Corners[4] = {
        {x, y, Colour}, {x + 40.0f, y, Colour}, {x, y + 40.0f, 0xFFFFFFFF}, {x + 40.0f, y + 40.0f, Colour}};
    QF2D_PlotQuad(Corners, QF2D_PLOTSOLID);
  }
}

double EngineFrame(int32_t Quads) {
  Draw(Quads);
  const tClock::time_point Start = tClock::now();
  QFScreen_Ready();
  return Seconds(Start);
}

// The same frame presented by the layer's calls alone, into two frame
// buffers of its own in turn.
double LayerFrame(int32_t Quads, void* const* ppXFB, int32_t& rCurrent) {
  Draw(Quads);
  const tClock::time_point Start = tClock::now();
  GXDrawDone();
  GXSetCopyClear(GXColor{0x20, 0x30, 0x40, 0xFF}, 0x00FFFFFF);
  GXCopyDisp(ppXFB[rCurrent], GX_TRUE);
  GXFlush();
  VISetNextFrameBuffer(ppXFB[rCurrent]);
  VIFlush();
  VIWaitForRetrace();
  rCurrent ^= 1;
  return Seconds(Start);
}

void CompareFrameEnds(const char* pName, int32_t Quads, void* const* ppXFB) {
  int32_t Current = 0;
  const auto [Engine, Layer] =
      MediansInTurn(FRAMES, [&] { return EngineFrame(Quads); }, [&] { return LayerFrame(Quads, ppXFB, Current); });
  std::printf("  %s: QFScreen_Ready %.1f us, the layer's copy and present %.1f us (medians of %d frames in turn): "
              "%.2fx (target: at most 1.2x)\n",
              pName, Engine * 1e6, Layer * 1e6, FRAMES, Engine / Layer);
}

#ifdef ORBIAN_BENCH_PROGRAM
constexpr int32_t PROGRAM_RUNS = 3;
constexpr int32_t DRAWN_FRAMES = 60;
constexpr double TARGET_COPIES = 8.0;

// The program's run, its output thrown away; its wall time, or −1 when it
// did not end with status 0.
double ProgramRun(const TempFolder& Folder, const std::vector<std::string>& Options, int32_t Index) {
  const std::string Run = "run" + std::to_string(Index);
  std::filesystem::remove_all(Folder / Run);
  Folder.MakeFolder(Run + "/save");
  Folder.MakeFolder(Run + "/out");
  std::vector<std::string> Args = {ORBIAN_BENCH_PROGRAM, "--headless", "--disc", Folder / "disc", "--save",
                                   Folder / (Run + "/save"), "--out", Folder / (Run + "/out")};
  Args.insert(Args.end(), Options.begin(), Options.end());
  const tClock::time_point Start = tClock::now();
  const pid_t Child = fork();
  if (Child < 0) return -1.0;
  if (Child == 0) {
    const int Null = open("/dev/null", O_WRONLY);
    dup2(Null, STDOUT_FILENO);
    dup2(Null, STDERR_FILENO);
    std::vector<char*> Argv;
    for (const std::string& rArg : Args) Argv.push_back(const_cast<char*>(rArg.c_str()));
    Argv.push_back(nullptr);
    execv(Argv[0], Argv.data());
    _exit(127);
  }
  int Status = 0;
  waitpid(Child, &Status, 0);
  const double Elapsed = Seconds(Start);
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? Elapsed : -1.0;
}

// Seconds a drawn frame adds: the run with its last DRAWN_FRAMES frames drawn
// against the same run with none drawn, in turn; −1 when a run failed.
double DrawnFrameCost(const TempFolder& Folder, std::vector<std::string> Options, int32_t Frames) {
  Options.push_back("--frames");
  Options.push_back(std::to_string(Frames));
  std::vector<std::string> Drawn = Options, Undrawn = Options;
  Drawn.insert(Drawn.end(), {"--draw-from", std::to_string(Frames - DRAWN_FRAMES)});
  Undrawn.insert(Undrawn.end(), {"--draw-from", std::to_string(Frames + 1)});
  std::vector<double> Costs;
  for (int32_t Run = 0; Run < PROGRAM_RUNS; ++Run) {
    const double A = ProgramRun(Folder, Drawn, 2 * Run), B = ProgramRun(Folder, Undrawn, 2 * Run + 1);
    if (A < 0.0 || B < 0.0) return -1.0;
    Costs.push_back((A - B) / DRAWN_FRAMES);
  }
  return Median(Costs);
}

// A plain 640 × 480 textured copy on the layer's renderer: the median of
// three batches of 30.
double PlainCopySeconds() {
  ScopedScreenModule Screen(HostGXBackendKind::OpenGLHeadless);
  if (!Screen.Started()) return -1.0;
  std::vector<double> Times;
  HostGXPlainGLCopySeconds(5);
  for (int32_t Batch = 0; Batch < 3; ++Batch) Times.push_back(HostGXPlainGLCopySeconds(30) / 30.0);
  return Median(Times);
}

void CompareProgramFrames() {
  const double Copy = PlainCopySeconds();
  if (Copy <= 0.0) {
    std::printf("Program frames: no OpenGL renderer for the reference copy\n");
    return;
  }
  std::string Renderer;
  int Threads = 0;
  {
    ScopedScreenModule Screen(HostGXBackendKind::OpenGLHeadless);
    HostGXRenderer(Renderer, Threads);
  }
  TempFolder Folder("orbian-bench-frame");
  std::filesystem::copy(ORBIAN_BENCH_DISC, Folder / "disc", std::filesystem::copy_options::recursive);
  Folder.Write("disc/local.ini", "[Local]\r\nSkipLogos = TRUE\r\n");
  std::printf("Program frames (%s, %d threads of its own; a plain 640 x 480 textured copy %.2f ms; medians of %d):\n",
              Renderer.c_str(), Threads, Copy * 1e3, PROGRAM_RUNS);
  const struct {
    const char* m_pName;
    std::vector<std::string> m_Options;
    int32_t m_Frames;
  } Cases[] = {{"title", {}, 290},
               {"quiz question", {"--input-script", std::string(ORBIAN_BENCH_SCRIPTS) + "/quiz_from_teams.script"}, 1800}};
  for (const auto& rCase : Cases) {
    const double Cost = DrawnFrameCost(Folder, rCase.m_Options, rCase.m_Frames);
    if (Cost < 0.0) {
      std::printf("  %s: a run failed\n", rCase.m_pName);
      continue;
    }
    std::printf("  %s frame drawn: %.2f ms, %.2f plain copies (target: at most %.0f) %s\n", rCase.m_pName, Cost * 1e3,
                Cost / Copy, TARGET_COPIES, Cost / Copy <= TARGET_COPIES ? "met" : "NOT MET");
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // --null: the null back end, which measures the CPU's work alone.
  const bool bNull = argc > 1 && std::string(argv[1]) == "--null";
  bool bGL = false;
  {
    auto pScreen =
        std::make_unique<ScopedScreenModule>(bNull ? HostGXBackendKind::Null : HostGXBackendKind::OpenGLHeadless);
    bGL = !bNull && pScreen->Started();
    if (!bNull && !bGL) {
      pScreen.reset();
      pScreen = std::make_unique<ScopedScreenModule>(HostGXBackendKind::Null);
    }
    // Headless runs keep the virtual clock: no frame sleeps to its time.
    HostOSSetClockMode(HostOSClockMode::Virtual);
    void* pXFB[2] = {std::aligned_alloc(32, XFB_SIZE), std::aligned_alloc(32, XFB_SIZE)};
    std::printf("Frame end, main thread (%s back end, retrace wait made at once):\n", bGL ? "headless OpenGL" : "null");
    CompareFrameEnds("empty frame", 0, pXFB);
    CompareFrameEnds("2,000 2D quads", QUADS, pXFB);
    std::free(pXFB[0]);
    std::free(pXFB[1]);
    HostOSSetClockMode(HostOSClockMode::Real);
  }

  {
    // The retrace clock in real time, on the real OS clock: the frame ends
    // keep its pace.
    ScopedScreenModule Screen(bGL ? HostGXBackendKind::OpenGLHeadless : HostGXBackendKind::Null);
    HostVISetRealTimeRetrace(true);
    Draw(0);
    QFScreen_Ready();  // starts the clock and meets its first retrace
    const uint32_t FirstRetrace = VIGetRetraceCount();
    const tClock::time_point Start = tClock::now();
    for (int32_t Frame = 0; Frame < PACED_FRAMES; ++Frame) {
      Draw(0);
      QFScreen_Ready();
    }
    const double Elapsed = Seconds(Start);
    const uint32_t Retraces = VIGetRetraceCount() - FirstRetrace;
    const double Rate = PACED_FRAMES / Elapsed;
    std::printf("Real-time retrace clock, %d headless frames: %.3f frames a second against FPS %.0f: %+.2f %% "
                "(%u retraces in %.3f s; target: within 1 %%)\n",
                PACED_FRAMES, Rate, static_cast<double>(FPS), (Rate / FPS - 1.0) * 100.0, Retraces, Elapsed);
    HostVISetRealTimeRetrace(false);
  }
#ifdef ORBIAN_BENCH_PROGRAM
  if (bGL) CompareProgramFrames();
#endif
  return 0;
}

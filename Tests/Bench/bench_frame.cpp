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
// The frames are drawn by the headless OpenGL back end when there is one,
// else (or with --null) by the null back end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
  return 0;
}

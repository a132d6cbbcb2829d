// Two speeds of the drawing core against references measured in the same run
// (prints; not a test):
//   1. 5,000 textured sprites a frame through QF2D_SpriteScale, against the
//      same quads sent straight to the graphics layer under one applied
//      set-up (target: at most 1.5 times as long);
//   2. 2,048 calls queued into the render sort bins with random keys, sorted
//      and called, against std::stable_sort of the same 2,048 key-pointer
//      pairs plus the calls (target: at most as long).
// The frames are drawn by the headless OpenGL back end when there is one,
// else (or with --null) by the null back end.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/GX.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFBinSort/QFBinSort.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/BenchGraphics.h"
#include "Support/BenchTiming.h"
#include "Support/GXTestSupport.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"

namespace {

constexpr int32_t SPRITES = 5000;
constexpr int32_t FRAMES = 20;
constexpr int32_t CALLS = 2048;
constexpr int32_t SORT_ROUNDS = 5000;



std::vector<tQF2DBox> SpriteBoxes() {
  std::vector<tQF2DBox> Boxes(SPRITES);
  uint64_t State = 0x2545F4914F6CDD1Dull;
  for (tQF2DBox& Box : Boxes) {
    const float x = static_cast<float>(Next(State) % 600), y = static_cast<float>(Next(State) % 440);
    Box = tQF2DBox{{x, y}, {x + 32.0f, y + 32.0f}};
  }
  return Boxes;
}

// One frame of sprites through the engine.
double EngineFrame(tWIIBitmap* pBitmap, const std::vector<tQF2DBox>& Boxes) {
  const tClock::time_point Start = tClock::now();
  for (const tQF2DBox& Box : Boxes) QF2D_SpriteScale(pBitmap, &Box, QF2D_PLOTMODULATE, 0xFFFFFFFF);
  GXDrawDone();
  return Seconds(Start);
}

// The same quads straight to the layer, under the set-up one sprite applied.
double LayerFrame(tWIIBitmap* pBitmap, const std::vector<tQF2DBox>& Boxes) {
  QF2D_SpriteScale(pBitmap, &Boxes[0], QF2D_PLOTMODULATE, 0xFFFFFFFF);
  GXDrawDone();
  const tClock::time_point Start = tClock::now();
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  for (const tQF2DBox& Box : Boxes) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition2f32(Box.TopLeft.X, Box.TopLeft.Y);
    GXColor1u32(0xFFFFFFFF);
    GXTexCoord2f32(0.0f, 0.0f);
    GXPosition2f32(Box.TopLeft.X, Box.BotRight.Y);
    GXColor1u32(0xFFFFFFFF);
    GXTexCoord2f32(0.0f, 1.0f);
    GXPosition2f32(Box.BotRight.X, Box.BotRight.Y);
    GXColor1u32(0xFFFFFFFF);
    GXTexCoord2f32(1.0f, 1.0f);
    GXPosition2f32(Box.BotRight.X, Box.TopLeft.Y);
    GXColor1u32(0xFFFFFFFF);
    GXTexCoord2f32(1.0f, 0.0f);
    GXEnd();
  }
  GXDrawDone();
  return Seconds(Start);
}

// A call that counts the calls made and sums what they were given, so that
// both ways can be checked to make the same calls.
class tCounter : public tQFSortBinAPI {
 public:
  void ProcessSortBin(void* pParam, int32_t HighOrderSort) override {
    ++m_Calls;
    m_Sum += reinterpret_cast<uintptr_t>(pParam) * 31 + static_cast<uint32_t>(HighOrderSort);
  }
  void GetHighOrderSort(void*, int16_t&) override {}
  uint64_t m_Calls = 0;
  uint64_t m_Sum = 0;
};

struct tCall {
  int16_t m_Low;
  int16_t m_High;
  void* m_pParam;
};

// One round each way, timed.  The two ways run in turn, round after round,
// and the medians are compared, so that a busy machine slows both alike.
double SortBinsRound(const std::vector<tCall>& Calls, tCounter& rCounter) {
  const tClock::time_point Start = tClock::now();
  for (const tCall& c : Calls) tQFBinSort::AddAPISortCall(0, &rCounter, c.m_pParam, c.m_Low, c.m_High);
  tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
  return Seconds(Start);
}

double StableSortRound(const std::vector<tCall>& Calls, std::vector<std::pair<int32_t, void*>>& rPairs,
                       tCounter& rCounter) {
  const tClock::time_point Start = tClock::now();
  rPairs.clear();
  for (const tCall& c : Calls) rPairs.emplace_back(c.m_High * 256 + c.m_Low, c.m_pParam);
  std::stable_sort(rPairs.begin(), rPairs.end(),
                   [](const std::pair<int32_t, void*>& a, const std::pair<int32_t, void*>& b) {
                     return a.first < b.first;
                   });
  tQFSortBinAPI& rApi = rCounter;
  for (const auto& p : rPairs) rApi.ProcessSortBin(p.second, p.first >> 8);
  return Seconds(Start);
}

}  // namespace

int main(int argc, char** argv) {
  // --null: the null back end, which measures the CPU's work alone.
  bool bGL = false;
  std::unique_ptr<ScopedGX> pGX = BenchGraphics_Start(argc, argv, &bGL);
  {
    ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
    TestCamera_MakeIdentityCurrent();
    tTEV::SetDirty();
    tWIILightManager::Get()->Reset();
    QF2D_Initialise();
    std::vector<uint8_t> Rgba(32 * 32 * 4, 0xC0);
    tWIIBitmap* pBitmap = FakeGraphics_NewBitmap("bench", nullptr);
    FakeGraphics_SetBitmapTexture(pBitmap, GX_TF_RGB5A3, Rgba.data(), 32, 32);
    const std::vector<tQF2DBox> Boxes = SpriteBoxes();

    // The two ways frame by frame in turn (after one frame each to warm the
    // shader and texture caches); the medians are compared, so that a busy
    // machine slows both alike.
    const auto [Engine, Layer] = MediansInTurn(
        FRAMES, [&] { return EngineFrame(pBitmap, Boxes); }, [&] { return LayerFrame(pBitmap, Boxes); });
    std::printf("2D sprites (%s back end): %d sprites a frame: QF2D_SpriteScale %.1f ms, the layer alone "
                "%.1f ms (medians of %d frames in turn): %.2fx (target: at most 1.5x)\n",
                bGL ? "headless OpenGL" : "null", SPRITES, Engine * 1000.0, Layer * 1000.0, FRAMES, Engine / Layer);
    FakeGraphics_Reset();
    tTEV::Shutdown();
  }
  pGX.reset();

  std::vector<tCall> Calls(CALLS);
  uint64_t State = 0x9E3779B97F4A7C15ull;
  for (tCall& c : Calls) {
    c.m_Low = static_cast<int16_t>(Next(State) % 256);
    c.m_High = static_cast<int16_t>(Next(State) % 256);
    c.m_pParam = reinterpret_cast<void*>(static_cast<uintptr_t>(Next(State)));
  }
  tCounter ByBins, BySort;
  tQFBinSort Sort;
  tQFBinSort::SetSortBin(&Sort);
  Sort.DoInitSort(1, 256, CALLS);
  std::vector<std::pair<int32_t, void*>> Pairs;
  Pairs.reserve(Calls.size());
  std::vector<double> BinTimes, SortTimes;
  for (int32_t Round = 0; Round < SORT_ROUNDS; ++Round) {
    BinTimes.push_back(SortBinsRound(Calls, ByBins));
    SortTimes.push_back(StableSortRound(Calls, Pairs, BySort));
  }
  Sort.DoRelease();
  tQFBinSort::SetSortBin(nullptr);
  if (ByBins.m_Calls != BySort.m_Calls || ByBins.m_Sum != BySort.m_Sum)
    std::printf("Sort bins: the two ways made different calls\n");
  const double Bins = Median(BinTimes), Stable = Median(SortTimes);
  std::printf("Sort bins: %d calls with random keys, queued, sorted and called: %.1f us; std::stable_sort of the "
              "pairs plus the calls: %.1f us (medians of %d rounds in turn): %.2fx (target: at most 1x)\n",
              CALLS, Bins * 1e6, Stable * 1e6, SORT_ROUNDS, Bins / Stable);
  return 0;
}

// Two speeds of the drawing core against references measured in the same run
// (prints; not a test):
//   1. 5,000 textured sprites a frame through QF2D_SpriteScale, against the
//      same quads sent straight to the graphics layer under one applied
//      set-up (target: at most 1.5 times as long);
//   2. 2,048 calls queued into the render sort bins with random keys, sorted
//      and called, against std::stable_sort of the same 2,048 key-pointer
//      pairs plus the calls (target: at most as long).
// The frames are drawn by the headless OpenGL back end when there is one,
// else by the null back end.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/GX.h"
#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFBinSort/QFBinSort.h"
#include "Support/Fakes/FakeGraphicsNeighbours.h"
#include "Support/GXTestSupport.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"

namespace {

constexpr int32_t SPRITES = 5000;
constexpr int32_t FRAMES = 20;
constexpr int32_t CALLS = 2048;
constexpr int32_t SORT_ROUNDS = 2000;

using tClock = std::chrono::steady_clock;

double Seconds(tClock::time_point Start) { return std::chrono::duration<double>(tClock::now() - Start).count(); }

uint32_t Next(uint64_t& rState) {
  rState ^= rState << 13;
  rState ^= rState >> 7;
  rState ^= rState << 17;
  return static_cast<uint32_t>(rState >> 16);
}

std::vector<tQF2DBox> SpriteBoxes() {
  std::vector<tQF2DBox> Boxes(SPRITES);
  uint64_t State = 0x2545F4914F6CDD1Dull;
  for (tQF2DBox& Box : Boxes) {
    const float x = static_cast<float>(Next(State) % 600), y = static_cast<float>(Next(State) % 440);
    Box = tQF2DBox{{x, y}, {x + 32.0f, y + 32.0f}};
  }
  return Boxes;
}

double EngineSprites(tWIIBitmap* pBitmap, const std::vector<tQF2DBox>& Boxes) {
  const tClock::time_point Start = tClock::now();
  for (int32_t Frame = 0; Frame < FRAMES; ++Frame) {
    for (const tQF2DBox& Box : Boxes) QF2D_SpriteScale(pBitmap, &Box, QF2D_PLOTMODULATE, 0xFFFFFFFF);
    GXDrawDone();
  }
  return Seconds(Start);
}

// The same quads straight to the layer, under the set-up one sprite applied.
double LayerQuads(tWIIBitmap* pBitmap, const std::vector<tQF2DBox>& Boxes) {
  QF2D_SpriteScale(pBitmap, &Boxes[0], QF2D_PLOTMODULATE, 0xFFFFFFFF);
  GXDrawDone();
  const tClock::time_point Start = tClock::now();
  for (int32_t Frame = 0; Frame < FRAMES; ++Frame) {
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
  }
  return Seconds(Start);
}

// A call that counts how often it is made, so the compiler keeps the calls.
class tCounter : public tQFSortBinAPI {
 public:
  void ProcessSortBin(void* pParam, int32_t HighOrderSort) override {
    m_Sum += reinterpret_cast<uintptr_t>(pParam) + static_cast<uint32_t>(HighOrderSort);
  }
  void GetHighOrderSort(void*, int16_t&) override {}
  uint64_t m_Sum = 0;
};

struct tCall {
  int16_t m_Low;
  int16_t m_High;
  void* m_pParam;
};

double SortBins(const std::vector<tCall>& Calls, tCounter& rCounter) {
  tQFBinSort Sort;
  tQFBinSort::SetSortBin(&Sort);
  Sort.DoInitSort(1, 256, CALLS);
  const tClock::time_point Start = tClock::now();
  for (int32_t Round = 0; Round < SORT_ROUNDS; ++Round) {
    for (const tCall& c : Calls) tQFBinSort::AddAPISortCall(0, &rCounter, c.m_pParam, c.m_Low, c.m_High);
    tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
  }
  const double Time = Seconds(Start);
  Sort.DoRelease();
  tQFBinSort::SetSortBin(nullptr);
  return Time;
}

double StableSort(const std::vector<tCall>& Calls, tCounter& rCounter) {
  std::vector<std::pair<int32_t, void*>> Pairs;
  Pairs.reserve(Calls.size());
  const tClock::time_point Start = tClock::now();
  for (int32_t Round = 0; Round < SORT_ROUNDS; ++Round) {
    Pairs.clear();
    for (const tCall& c : Calls) Pairs.emplace_back(c.m_High * 256 + c.m_Low, c.m_pParam);
    std::stable_sort(Pairs.begin(), Pairs.end(),
                     [](const std::pair<int32_t, void*>& a, const std::pair<int32_t, void*>& b) {
                       return a.first < b.first;
                     });
    tQFSortBinAPI& rApi = rCounter;
    for (const auto& p : Pairs) rApi.ProcessSortBin(p.second, p.first >> 8);
  }
  return Seconds(Start);
}

// Runs each measurement once to warm the caches (shaders, textures, the
// heap), then Runs times in turn, keeping each one's best time.
template <typename tMeasureA, typename tMeasureB>
void BestOf(int Runs, tMeasureA MeasureA, tMeasureB MeasureB, double& rBestA, double& rBestB) {
  MeasureA();
  MeasureB();
  rBestA = rBestB = 1e30;
  for (int i = 0; i < Runs; ++i) {
    rBestA = std::min(rBestA, MeasureA());
    rBestB = std::min(rBestB, MeasureB());
  }
}

}  // namespace

int main() {
  auto pGX = std::make_unique<ScopedGX>(HostGXBackendKind::OpenGLHeadless, &GXEurgb60Hz480IntDf);
  const bool bGL = pGX->Started();
  if (!bGL) {
    pGX.reset();
    pGX = std::make_unique<ScopedGX>(HostGXBackendKind::Null, &GXEurgb60Hz480IntDf);
  }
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

    double Engine = 0.0, Layer = 0.0;
    BestOf(2, [&] { return EngineSprites(pBitmap, Boxes); }, [&] { return LayerQuads(pBitmap, Boxes); }, Engine,
           Layer);
    std::printf("2D sprites (%s back end): %d sprites x %d frames: QF2D_SpriteScale %.1f ms a frame, "
                "the layer alone %.1f ms a frame: %.2fx (target: at most 1.5x)\n",
                bGL ? "headless OpenGL" : "null", SPRITES, FRAMES, Engine * 1000.0 / FRAMES,
                Layer * 1000.0 / FRAMES, Engine / Layer);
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
  tCounter Counter;
  double Bins = 0.0, Stable = 0.0;
  BestOf(3, [&] { return SortBins(Calls, Counter); }, [&] { return StableSort(Calls, Counter); }, Bins, Stable);
  std::printf("Sort bins: %d calls with random keys, queued, sorted and called: %.1f us; std::stable_sort of the "
              "pairs plus the calls: %.1f us: %.2fx (target: at most 1x)  [checksum %llu]\n",
              CALLS, Bins * 1e6 / SORT_ROUNDS, Stable * 1e6 / SORT_ROUNDS, Bins / Stable,
              static_cast<unsigned long long>(Counter.m_Sum % 1000));
  return 0;
}

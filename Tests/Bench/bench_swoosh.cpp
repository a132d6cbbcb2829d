// Ribbon trail speed: the time to rebuild and draw 100 trails of 53 points a
// frame (the globe's most: an arc of 180 degrees in steps of 3.4), each
// through its own Render, against the graphics layer's own submission of the
// same 10,600 vertices, precomputed, as 100 strips under one applied set-up,
// in the same run (target: at most 2).  On the headless OpenGL back end
// when there is one, else (or with --null) on the null back end, which
// measures the processor's work alone.  Tests/Bench/callgrind_ratio.sh counts
// each Measure... function's instructions under valgrind's callgrind
// (MeasureTrails against MeasureSubmit), figures that a busy machine does
// not move.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Platform/GXHost.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFCamera/QFCamera.h"
#include "QFMaths/QFTrig.h"
#include "QFScreen/MSScreen.h"
#include "QFSwoosh/WIISwoosh.h"
#include "Support/BenchGraphics.h"
#include "Support/BenchTiming.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t TRAILS = 100;
constexpr int32_t POINTS = 53;
constexpr int32_t FRAMES = 20;
constexpr int32_t RUNS = 7;

// Arcs over a globe of radius 100 seen from 400 away: trail t climbs from
// one place to another on its own great circle.
std::vector<tQFSwoosh*> MakeTrails() {
  std::vector<tQFSwoosh*> Trails;
  for (int32_t t = 0; t < TRAILS; ++t) {
    tQFSwoosh* p = tQFSwoosh::Create(POINTS);
    const float Tilt = 6.2831853f * static_cast<float>(t) / TRAILS;
    for (int32_t i = 0; i < POINTS; ++i) {
      const float a = 3.14159265f * static_cast<float>(i) / (POINTS - 1);
      const float Lift = 100.0f + 8.0f * std::sin(a);
      const qfvector Point(Lift * std::cos(a) * std::cos(Tilt), Lift * std::cos(a) * std::sin(Tilt), Lift * std::sin(a));
      p->AddPoint(Point, 1.5f, 0xFFC040FF);
    }
    p->SetTextureRepeat(8.0f);
    Trails.push_back(p);
  }
  return Trails;
}

// The engine's way: each trail rebuilds its vertices and draws itself.
__attribute__((noinline)) void MeasureTrails(const std::vector<tQFSwoosh*>& rTrails) {
  for (int32_t f = 0; f < FRAMES; ++f) {
    for (tQFSwoosh* p : rTrails) p->Render();
    GXDrawDone();
  }
}

struct tStripVertex {
  float m_Position[3];
  uint32_t m_Colour;
  float m_U, m_V;
};

// The layer's own: the same vertices, built beforehand, sent as strips
// under one set-up applied once a frame.
__attribute__((noinline)) void MeasureSubmit(const std::vector<tStripVertex>& rVertices, tTEV& rSetUp,
                                             const msmatrix& rView) {
  for (int32_t f = 0; f < FRAMES; ++f) {
    MSScreen_Set3D();
    GXLoadPosMtxImm(rView.m, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    tWIILightManager::Get()->DisableLights(GX_SRC_VTX);
    MSScreen_SetCullMode(GX_CULL_NONE);
    rSetUp.Apply();
    tWIISwoosh::SendVertexFormat();
    for (int32_t t = 0; t < TRAILS; ++t) {
      GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 2 * POINTS);
      for (int32_t v = 0; v < 2 * POINTS; ++v) {
        const tStripVertex& r = rVertices[static_cast<size_t>(t * 2 * POINTS + v)];
        GXPosition3f32(r.m_Position[0], r.m_Position[1], r.m_Position[2]);
        GXColor1u32(r.m_Colour);
        GXTexCoord2f32(r.m_U, r.m_V);
      }
      GXEnd();
    }
    GXDrawDone();
  }
}

}  // namespace

int main(int argc, char** argv) {
  tXQMem::SetDebugFeatures(ORBIAN_RELEASE_BUILD ? 0u : 0x5FCu, 0x7FF, 0);
  bool bGL = false;
  std::unique_ptr<ScopedGX> pGX = BenchGraphics_Start(argc, argv, &bGL);
  ScopedTestScreen Screen(GXEurgb60Hz480IntDf);
  QFTrig_Initialise();
  TestScreen_Start2D();
  const msmatrix View = TestCamera_MakeCurrent(qfvector(0.0f, -400.0f, 60.0f), qfvector(0.0f, 0.0f, 0.0f),
                                               qfvector(0.0f, 0.0f, 1.0f));
  std::vector<tQFSwoosh*> Trails = MakeTrails();
  // The vertices the trails build, taken once for the layer's run.
  std::vector<tStripVertex> Vertices;
  for (tQFSwoosh* p : Trails) {
    tWIISwoosh* pWII = static_cast<tWIISwoosh*>(p);
    pWII->UpdateVertexBuffer();
    for (int32_t v = 0; v < 2 * POINTS; ++v) {
      const tWIISwoosh::tVertex& r = pWII->GetVertices()[v];
      Vertices.push_back({{r.Position.X, r.Position.Y, r.Position.Z}, r.Colour, r.U, r.V});
    }
  }
  tTEV SetUp = tWIISwoosh::GetDefaultTEV();
  const auto [Engine, Layer] = MediansInTurn(
      RUNS,
      [&] {
        tTEV::SetDirty();
        const tClock::time_point Start = tClock::now();
        MeasureTrails(Trails);
        return Seconds(Start);
      },
      [&] {
        tTEV::SetDirty();
        const tClock::time_point Start = tClock::now();
        MeasureSubmit(Vertices, SetUp, View);
        return Seconds(Start);
      });
  std::printf("%s back end: %d trails of %d points, rebuilt and drawn %.3f ms a frame; the same %zu vertices "
              "submitted by the layer %.3f ms; ratio %.2f (target <= 2)\n",
              bGL ? "OpenGL" : "null", TRAILS, POINTS, Engine / FRAMES * 1e3, Vertices.size(), Layer / FRAMES * 1e3,
              Engine / Layer);
  for (tQFSwoosh* p : Trails) {
    p->Release();
    QFDelete(p);
  }
  tTEV::Shutdown();
  return 0;
}

// Ribbon trails: the points, their fades, widths and directions as the
// vertices carry them, ageing by the clock, the sort-bin call a trail queues
// and the strip it draws on the recording back end.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFBinSort/QFBinSort.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCamera/QFCamera.h"
#include "QFMaths/QFTrig.h"
#include "QFSwoosh/WIISwoosh.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "Support/GXTestSupport.h"
#include "Support/HeapHelpers.h"
#include "Support/TestAssets.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"
#include "XQMem/XQMem.h"

namespace {

// The graphics layer on its recording back end with the screen record's
// 640 × 480, a camera at the origin looking along +y (z up), a bin sort and
// the test's trails, released at the end.
class SwooshFixture : public AssetTest {
 protected:
  SwooshFixture() : m_Screen(GXEurgb60Hz480IntDf) {}
  void SetUp() override {
    AssetTest::SetUp();
    tWIIBitmap::GetAssetType();
    QFTrig_Initialise();
    TestScreen_Start2D();
    Look(qfvector(0.0f, 0.0f, 0.0f), qfvector(0.0f, 1.0f, 0.0f));
    tQFBinSort::InitSort(8, 256, 64);
    Rec().Clear();
  }
  void TearDown() override {
    for (tQFSwoosh* p : m_Trails) {
      p->Release();
      QFDelete(p);
    }
    tQFBinSort::Release();
    tTEV::Shutdown();
    AssetTest::TearDown();
  }
  void Look(const qfvector& Location, const qfvector& Target, const qfvector& Up = qfvector(0.0f, 0.0f, 1.0f)) {
    m_View = TestCamera_MakeCurrent(Location, Target, Up);
  }
  tWIISwoosh* Make(uint16_t MaxPoints) {
    m_Trails.push_back(tQFSwoosh::Create(MaxPoints));
    return static_cast<tWIISwoosh*>(m_Trails.back());
  }
  // A trail of points along x at distance Y in front of the camera.
  tWIISwoosh* Along(int32_t Count, float Y, float HalfWidth, uint32_t Colour = 0x336699FF, bool bConstWidth = false) {
    tWIISwoosh* p = Make(static_cast<uint16_t>(Count));
    for (int32_t i = 0; i < Count; ++i)
      p->AddPoint(qfvector(static_cast<float>(i), Y, 0.0f), HalfWidth, Colour, false, bConstWidth);
    return p;
  }
  // The vector from a point's second vertex to its first.
  static qfvector Across(const tWIISwoosh& rTrail, int32_t Point) {
    return rTrail.GetVertices()[2 * Point].Position - rTrail.GetVertices()[2 * Point + 1].Position;
  }
  HostGXRecording& Rec() { return m_GX.Recording(); }

  ScopedGX m_GX;
  ScopedTestScreen m_Screen;
  AssertRecorder m_Asserts;
  msmatrix m_View;
  std::vector<tQFSwoosh*> m_Trails;
};

class SwooshTrail : public SwooshFixture {};
class SwooshDraw : public SwooshFixture {};

TEST_F(SwooshTrail, ANewTrailHoldsItsDefaults) {
  tWIISwoosh* p = Make(8);
  EXPECT_EQ(p->GetMaxPoints(), 8);
  EXPECT_EQ(p->GetNumPoints(), 0);
  EXPECT_EQ(p->GetTextureRepeat(), 1.0f);
  EXPECT_EQ(p->GetBitmap(), nullptr);
  EXPECT_FALSE(p->GetConstWidth());
  EXPECT_EQ(p->GetLife(), 0);
  const qfvector& Face = p->GetFaceDirection();
  EXPECT_TRUE(Face.X == 0.0f && Face.Y == 0.0f && Face.Z == 0.0f && Face.GetW() == 0.0f);
  EXPECT_EQ(p->GetFadeInStart(), 0.0f);
  EXPECT_EQ(p->GetFadeInEnd(), 0.001f);
  EXPECT_EQ(p->GetFadeOutStart(), 0.999f);
  EXPECT_EQ(p->GetFadeOutEnd(), 1.0f);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(p->GetMatrix()[i], (*QFMatrix_GetUnity())[i]) << i;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p->GetPoints()) % 16, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p->GetVertices()) % 16, 0u);
  EXPECT_EQ(p->IsVisible(QFCULL_CULLED, nullptr), QFCULL_ONSCREEN);
  EXPECT_EQ(p->GetStackSize(), 1);
  EXPECT_EQ(p->GetStack(), &p->GetMatrix());
  EXPECT_FALSE(p->GetPreBuiltStack());
  // Both set-ups are built by the first Init: one stage, and two with the
  // trail's own bitmap; source-alpha blending, depth tested but not written.
  EXPECT_EQ(tWIISwoosh::GetDefaultTEV().GetNumStages(), 1);
  EXPECT_EQ(tWIISwoosh::GetCustomTEV().GetNumStages(), 2);
  EXPECT_EQ(tWIISwoosh::GetCustomTEV().GetNumTextures(), 2);
  EXPECT_EQ(tWIISwoosh::GetDefaultTEV().GetBlendSrcFactor(), GX_BL_SRCALPHA);
  EXPECT_TRUE(tWIISwoosh::GetDefaultTEV().GetZTestEnable());
  EXPECT_FALSE(tWIISwoosh::GetDefaultTEV().GetZTestWrite());
}

// The constructed fades take the ends to alpha 0 and keep every point
// between; U runs from 0 to the repeat, V is 1 then 0 on each pair.
TEST_F(SwooshTrail, TheEndsFadeAndTheTextureRunsAlong) {
  tWIISwoosh* p = Along(3, 10.0f, 0.5f);
  p->SetTextureRepeat(4.0f);
  p->UpdateVertexBuffer();
  const uint32_t Colours[3] = {0x33669900, 0x336699FF, 0x33669900};
  const float U[3] = {0.0f, 2.0f, 4.0f};
  for (int32_t i = 0; i < 6; ++i) {
    const tWIISwoosh::tVertex& v = p->GetVertices()[i];
    EXPECT_EQ(v.Colour, Colours[i / 2]) << i;
    EXPECT_EQ(v.U, U[i / 2]) << i;
    EXPECT_EQ(v.V, i % 2 ? 0.0f : 1.0f) << i;
    EXPECT_EQ(v.Taper, i % 2 ? -0.5f : 0.5f) << i;
    EXPECT_EQ(v.SwooshLengthAtPoint, U[i / 2] / 4.0f) << i;
  }
  // A longer trail of opaque points: 0 at both ends, 255 at every point
  // between, the colour kept everywhere.
  tWIISwoosh* pLong = Along(6, 10.0f, 0.5f, 0xA0B0C0FF);
  pLong->UpdateVertexBuffer();
  for (int32_t i = 0; i < 12; ++i) {
    const uint32_t Alpha = i < 2 || i >= 10 ? 0x00 : 0xFF;
    EXPECT_EQ(pLong->GetVertices()[i].Colour, 0xA0B0C000u | Alpha) << i;
  }
}

// Facing the camera the strip stands across the view; the world matrix
// places it.
TEST_F(SwooshTrail, TheStripFacesTheCameraAndFollowsItsMatrix) {
  tWIISwoosh* p = Along(3, 10.0f, 0.5f);
  msmatrix Place;
  QFMatrix_CreateIT(&Place, 2.0f, 0.0f, 0.0f);
  *p->GetStack() = Place;
  p->UpdateVertexBuffer();
  for (int32_t i = 0; i < 3; ++i) {
    const qfvector& a = p->GetVertices()[2 * i].Position;
    const qfvector& b = p->GetVertices()[2 * i + 1].Position;
    EXPECT_NEAR(a.X, static_cast<float>(i) + 2.0f, 1e-5f) << "moved by the matrix";
    EXPECT_NEAR(a.Y, 10.0f, 1e-5f);
    EXPECT_NEAR(a.Z, 0.5f, 1e-5f) << "half the width up, across the view";
    EXPECT_NEAR(b.Z, -0.5f, 1e-5f);
    EXPECT_EQ(a.X, b.X);
  }
}

TEST_F(SwooshTrail, AFixedFaceKeepsItsSidesWhereverTheCameraIs) {
  tWIISwoosh* p = Along(4, 10.0f, 0.5f);
  p->SetFaceDirection(qfvector(0.0f, 0.0f, 1.0f));
  std::vector<qfvector> Sides[2];
  const qfvector Cameras[2] = {qfvector(0.0f, 0.0f, 10.0f), qfvector(10.0f, 0.0f, 0.0f)};
  for (int32_t c = 0; c < 2; ++c) {
    Look(Cameras[c], qfvector(1.5f, 10.0f, 0.0f));
    p->UpdateVertexBuffer();
    for (int32_t i = 0; i < 4; ++i) Sides[c].push_back(Across(*p, i));
  }
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Sides[0][i].X, Sides[1][i].X) << i;
    EXPECT_EQ(Sides[0][i].Y, Sides[1][i].Y) << i;
    EXPECT_EQ(Sides[0][i].Z, Sides[1][i].Z) << i;
    EXPECT_NEAR(Sides[0][i].Length(), 1.0f, 1e-5f) << "twice the half-width";
  }
}

TEST_F(SwooshTrail, AConstantWidthTrailTwiceAsFarIsTwiceAsWide) {
  tWIISwoosh* pNear = Along(3, 100.0f, 2.0f, 0xFFFFFFFF, true);
  tWIISwoosh* pFar = Along(3, 200.0f, 2.0f, 0xFFFFFFFF, true);
  pNear->UpdateVertexBuffer();
  pFar->UpdateVertexBuffer();
  const float Near = Across(*pNear, 0).Length(), Far = Across(*pFar, 0).Length();
  EXPECT_NEAR(Near, 2.0f * 2.0f * 100.0f / 1000.0f, 1e-4f) << "width × distance / 1000";
  EXPECT_NEAR(Far / Near, 2.0f, 1e-3f);
}

TEST_F(SwooshTrail, AFullTrailDropsPointsButTakesTheirConstWidth) {
  tWIISwoosh* p = Along(2, 10.0f, 0.5f);
  p->AddPoint(qfvector(9.0f, 9.0f, 9.0f), 3.0f, 0x12345678, false, true);
  EXPECT_EQ(p->GetNumPoints(), 2);
  EXPECT_TRUE(p->GetConstWidth());
  EXPECT_EQ(p->GetPoints()[1].Position.X, 1.0f);
  p->ClearPoints();
  EXPECT_EQ(p->GetNumPoints(), 0);
  // A second Init keeps the arrays and their capacity (a larger one would
  // be written past them).
  p->Init(64);
  EXPECT_EQ(p->GetMaxPoints(), 2);
  for (int32_t i = 0; i < 10; ++i) p->AddPoint(qfvector(0.0f, 1.0f, 0.0f), 1.0f, 0xFFFFFFFF);
  EXPECT_EQ(p->GetNumPoints(), 2);
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Swoosh vertex buffer already exists"));
  }
}

// Points whose direction or side cannot be found sit on their points (width
// 0); nothing drawn is NaN.
TEST_F(SwooshTrail, DegenerateTrailsGiveFinitePositions) {
  const struct {
    std::vector<qfvector> m_Points;
    const char* m_pWhat;
  } Cases[] = {
      {{qfvector(0, 10, 0), qfvector(0, 10, 0), qfvector(1, 10, 0)}, "the first two points coincide"},
      {{qfvector(0, 10, 0)}, "one point"},
      {{qfvector(0, 5, 0), qfvector(0, 10, 0), qfvector(0, 15, 0)}, "the view runs along the trail"},
      {{qfvector(0, 10, 0), qfvector(1, 10, 0), qfvector(0, 10, 0)}, "the trail doubles back"},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    tWIISwoosh* p = Make(static_cast<uint16_t>(c.m_Points.size()));
    for (const qfvector& v : c.m_Points) p->AddPoint(v, 0.5f, 0xFFFFFFFF);
    p->UpdateVertexBuffer();
    for (size_t i = 0; i < 2 * c.m_Points.size(); ++i) {
      const qfvector& v = p->GetVertices()[i].Position;
      EXPECT_TRUE(std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z)) << i;
    }
  }
  // The first pair of coincident points sits on its point.
  tWIISwoosh* p = static_cast<tWIISwoosh*>(m_Trails[0]);
  EXPECT_EQ(Across(*p, 0).Length(), 0.0f);
  EXPECT_EQ(p->GetVertices()[0].Position.Y, 10.0f);
  EXPECT_NEAR(Across(*p, 2).Length(), 1.0f, 1e-5f) << "the last point has a direction";
}

TEST_F(SwooshTrail, PointsAgeByTheClockAndStopAtZero) {
  FakeClock Clock;
  tWIISwoosh* p = Make(4);
  p->SetLife(1000);
  Clock.AdvanceMilliseconds(5000);
  p->AddPoint(qfvector(0.0f, 10.0f, 0.0f), 1.0f, 0xFFFFFFFF);
  EXPECT_EQ(p->GetPoints()[0].LifeLeftInMilliseconds, 1000) << "a new point's life counts from its addition";
  Clock.AdvanceMilliseconds(300);
  p->Update();
  EXPECT_EQ(p->GetPoints()[0].LifeLeftInMilliseconds, 700);
  Clock.AdvanceMilliseconds(1000);
  p->Update();
  EXPECT_EQ(p->GetPoints()[0].LifeLeftInMilliseconds, 0);
  Clock.AdvanceMilliseconds(50);
  p->Update();
  EXPECT_EQ(p->GetPoints()[0].LifeLeftInMilliseconds, 0);
  EXPECT_EQ(p->GetNumPoints(), 1) << "ageing removes no point";
  // Without a life nothing ages.
  tWIISwoosh* pForever = Make(2);
  pForever->AddPoint(qfvector(0.0f, 10.0f, 0.0f), 1.0f, 0xFFFFFFFF);
  Clock.AdvanceMilliseconds(300);
  pForever->Update();
  EXPECT_EQ(pForever->GetPoints()[0].LifeLeftInMilliseconds, 0);
  EXPECT_EQ(pForever->GetLastUpdateTime(), 0u);
}

// The arrays are claimed by Init; a trail's frames claim nothing.
TEST_F(SwooshTrail, NothingIsClaimedAfterInit) {
  tWIISwoosh* p = Make(53);
  const int64_t Claims = HeapClaimsSoFar();
  for (int32_t i = 0; i < 53; ++i) p->AddPoint(qfvector(static_cast<float>(i), 10.0f, 0.0f), 0.5f, 0xFFFFFFFF);
  p->SetLife(100);
  for (int32_t Frame = 0; Frame < 3; ++Frame) {
    p->Update();
    p->UpdateVertexBuffer();
    p->Render();
  }
  EXPECT_EQ(HeapClaimsSoFar(), Claims);
  EXPECT_EQ(Rec().draws.size(), 3u);
}

TEST_F(SwooshDraw, OnePointIsQueuedInBinFourButDrawsNothing) {
  tWIISwoosh* p = Along(1, 10.0f, 0.5f);
  qfcamera* pCamera = QFCamera_GetCurrent();
  EXPECT_EQ(p->Process(pCamera, QFCULL_ONSCREEN), 1u);
  const tQFBinSort* pSort = tQFBinSort::GetSortBin();
  ASSERT_EQ(pSort->GetCurrentMeshEntry(), 1);
  EXPECT_EQ(pSort->GetMeshEntries()[0].API, static_cast<tQFSortBinAPI*>(p));
  EXPECT_EQ(pSort->GetMeshEntries()[0].m_Param, nullptr);
  EXPECT_EQ(pSort->GetMeshEntries()[0].m_HighOrderSort, 100);
  EXPECT_TRUE(pSort->GetBin(4)->m_Used);
  EXPECT_EQ(pSort->GetBin(4)->m_FirstChain, 100) << "low-order key 100";
  tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
  EXPECT_TRUE(Rec().draws.empty());
  // An empty trail queues nothing.
  p->ClearPoints();
  p->Process(pCamera, QFCULL_ONSCREEN);
  EXPECT_EQ(tQFBinSort::GetSortBin()->GetCurrentMeshEntry(), 0);
}

TEST_F(SwooshDraw, ThePointsDrawOneStripInWorldSpace) {
  tWIISwoosh* p = Along(3, 10.0f, 0.5f);
  p->SetTextureRepeat(2.0f);
  p->Process(QFCamera_GetCurrent(), QFCULL_ONSCREEN);
  tQFBinSort::SortMeshList(tQFBinSort::SORT | tQFBinSort::CLEAR);
  ASSERT_EQ(Rec().draws.size(), 1u);
  const HostGXRecordedDraw& d = Rec().draws[0];
  EXPECT_EQ(d.primitive, GX_TRIANGLESTRIP);
  ASSERT_EQ(d.vertices.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const tWIISwoosh::tVertex& v = p->GetVertices()[i];
    EXPECT_EQ(d.vertices[i].pos[0], v.Position.X) << i;
    EXPECT_EQ(d.vertices[i].pos[2], v.Position.Z) << i;
    const uint8_t* c = d.vertices[i].color[0];
    EXPECT_EQ(static_cast<uint32_t>(c[0] << 24 | c[1] << 16 | c[2] << 8 | c[3]), v.Colour) << i;
    EXPECT_EQ(d.vertices[i].tex[0][0], v.U) << i;
    EXPECT_EQ(d.vertices[i].tex[0][1], v.V) << i;
  }
  // The view matrix is the position matrix; lights off with the colour from
  // the vertices; no culling; the default set-up.
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(d.posMtx[r][c], m_View.m[r][c]) << r << "," << c;
  EXPECT_NE(d.state.find("COLOR0(en 0 amb 0 mat 1 "), std::string::npos) << d.state;
  EXPECT_NE(d.state.find("\ncull 0"), std::string::npos);
  EXPECT_NE(d.state.find("stages 1\n"), std::string::npos);
  EXPECT_NE(d.state.find("blend 1 4 5 "), std::string::npos);
  EXPECT_NE(d.state.find("\nz 1 3 0 "), std::string::npos);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(SwooshDraw, ABitmapIsMultipliedOverTheStripInTheSecondSlot) {
  std::vector<uint8_t> Texels(HostGXLevelSize(GX_TF_RGBA8, 8, 8), 0xFF);
  tWIIBitmap* pBitmap = tWIIBitmap::CreateBitmap("dashes", 8, 8, GX_TF_RGBA8, false, Texels.data(), nullptr);
  ASSERT_NE(pBitmap, nullptr);
  tWIISwoosh* p = Along(2, 10.0f, 0.5f);
  p->SetBitmap(pBitmap);
  p->Render();
  ASSERT_EQ(Rec().draws.size(), 1u);
  const HostGXRecordedDraw& d = Rec().draws[0];
  EXPECT_NE(d.state.find("stages 2\n"), std::string::npos) << d.state;
  bool bBound = false;
  for (const HostGXRecordedTexture& t : d.textures) bBound |= t.map == 1 && t.image == pBitmap->GetImageData();
  EXPECT_TRUE(bBound) << "the bitmap is bound to texture map 1";
  p->SetRenderToAlpha(true);
  p->Render();
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("WIISwoosh cannot render to alpha!"));
  }
  p->SetBitmap(nullptr);
  pBitmap->Release();
}

}  // namespace

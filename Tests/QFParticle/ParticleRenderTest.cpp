// Drawing on the recording back end: points, and sprites as quads built in
// screen space and sent in one batch.
#include <cmath>
#include <cstring>

#include "ParticleFixture.h"
#include "Platform/GX.h"
#include "QFScreen/MSScreen.h"
#include "Support/HeapHelpers.h"
#include "Support/TestSettings.h"

using ParticleDesc::Emitter;
using ParticleDesc::EmitterRecord;

namespace {
// Adds a started 2D screen to the particle fixture, and helpers that place one particle by hand.
// Expected positions come from projecting through the current camera, so the tests compare Render
// with the camera's own mapping and not with fixed pixel numbers.
class ParticleRender : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    TestScreen_Start2D();
    // Chosen again after the 2D start, so that Screen and Render both work from m_Camera.
    QFCamera_SetCurrent(nullptr, &m_Camera);
  }
  void TearDown() override {
    // The squash and wide settings outlive the fixture object, so they are put back here even when
    // a test stops early at a failed assertion.
    MSScreen_EnableWideScreenSquash(false);
    TestSettings_SetWideScreen(false);
    ParticleTest::TearDown();
  }
  // A loaded emitter of one particle, lifespan 10, placed by hand later.
  template <class T>
  T* One(T* (*pFind)(const char*), Emitter e) {
    // The description is a copy, so these overrides leave the caller's own untouched.
    e.m_Count = 1;
    e.m_Lifespan = 10;
    e.m_Rate = 1;
    if (!Load(ParticleDesc::Material() + EmitterRecord(e))) return nullptr;
    // Drops whatever loading recorded, so that a test sees only the calls of its own drawing.
    m_GX.Recording().Clear();
    return pFind(e.m_Name.c_str());
  }
  static qfvector Screen(const qfvector& World, float* pDepth = nullptr) {
    qfvector s;
    float InverseW = 0.0f;
    QFCamera_WorldToScreen(&World, &s, &InverseW);
    // InverseW is negative in front of the camera: -0.01 gives a depth of 100.
    if (pDepth) *pDepth = -1.0f / InverseW;
    return s;
  }
  // The names of the calls recorded from the first one of that name on.
  std::vector<std::string> CallsFrom(const std::string& First) {
    std::vector<std::string> Names;
    // Once the first match is stored the list is no longer empty, so each later call is kept
    // whatever its name. The result is empty if First was never recorded.
    for (const HostGXRecordedCall& c : m_GX.Recording().calls)
      if (!Names.empty() || c.name == First) Names.push_back(c.name);
    return Names;
  }
};
}  // namespace

TEST_F(ParticleRender, PointsNearerThan16OrOffTheScreenSendNothing) {
  Emitter e;
  e.m_Type = "PRPT";
  tWIIPointEmitter* p = One(&ParticleTest::Point, e);
  ASSERT_NE(p, nullptr);
  struct Case {
    const char* m_What;
    qfvector m_Position;
    bool m_bDrawn;
  };
  const Case Cases[] = {
      {"in front", {0, 100, 0}, true},
      {"nearer than 16", {0, 15, 0}, false},
      {"behind", {0, -100, 0}, false},
      {"off to the right", {1000, 100, 0}, false},
      {"off the top", {0, 100, 1000}, false},
  };
  for (const Case& c : Cases) {
    p->SetParticle(0, c.m_Position, qfvector(0, 0, 0), 1.0f);
    m_GX.Recording().Clear();
    p->Render();
    // Any recorded call counts as drawn, so a rejected point must not even set graphics state.
    EXPECT_EQ(!m_GX.Recording().draws.empty() || !m_GX.Recording().calls.empty(), c.m_bDrawn) << c.m_What;
  }
}

TEST_F(ParticleRender, ASpriteOfRotationZeroIsADiamondSentInOneBatch) {
  Emitter e;
  e.m_Kind = {8, 0, 0, 0, 0, 0, 0, 0};
  // The same four values three times over, so the vertices should carry 10 and 40 in the first and
  // last channels whichever set applies.
  e.m_Colours = {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40};
  tWIISpriteEmitter* p = One(&ParticleTest::Sprite, e);
  ASSERT_NE(p, nullptr);
  const qfvector World(3, 100, 2);
  p->SetParticle(0, World, qfvector(0, 0, 0), 1.0f);
  float Depth = 0.0f;
  const qfvector s = Screen(World, &Depth);
  // Counted after the projection and just before Render, so only claims made by drawing can change
  // the number.
  const int64_t Claims = HeapClaimsSoFar();
  p->Render();
  EXPECT_EQ(HeapClaimsSoFar(), Claims) << "drawing claims nothing";
  // Half sizes shrink with depth: at depth 100 a size of 8 gives 0.08 times the scale.
  const float hx = p->GetXScale() * 8.0f / Depth, hy = p->GetYScale() * 8.0f / Depth;
  ASSERT_GT(hx, 0.0f);
  ASSERT_EQ(p->GetNumVertices(), 4);
  // Each corner leaves the centre along one axis only, which makes the diamond. With a centre x of
  // 320 and hx of 5 the corners lie at x 325, 320, 315 and 320.
  const float Want[4][4] = {{s.X + hx, s.Y, 1, 0}, {s.X, s.Y - hy, 0, 0}, {s.X - hx, s.Y, 0, 1}, {s.X, s.Y + hy, 1, 1}};
  const HostGXRecording& Rec = m_GX.Recording();
  ASSERT_EQ(Rec.draws.size(), 1u) << Rec.Text();
  const HostGXRecordedDraw& Draw = Rec.draws[0];
  EXPECT_EQ(Draw.primitive, static_cast<uint32_t>(GX_QUADS));
  EXPECT_EQ(Draw.vtxFmt, static_cast<uint32_t>(GX_VTXFMT0));
  ASSERT_EQ(Draw.vertices.size(), 4u);
  for (int32_t v = 0; v < 4; ++v) {
    const HostGXRecordedVertex& r = Draw.vertices[v];
    EXPECT_NEAR(r.pos[0], Want[v][0], 1e-3f) << v;
    EXPECT_NEAR(r.pos[1], Want[v][1], 1e-3f) << v;
    EXPECT_FLOAT_EQ(r.pos[2], s.Z - 1.0f) << v;
    EXPECT_EQ(r.tex[0][0], Want[v][2]) << v;
    EXPECT_EQ(r.tex[0][1], Want[v][3]) << v;
    EXPECT_EQ(r.color[0][0], 10) << v;
    EXPECT_EQ(r.color[0][3], 40) << v;
  }
  // The vertex format is set up, in order, right before the batch.
  const std::vector<std::string> Want2 = {"GXClearVtxDesc",  "GXSetVtxDesc",    "GXSetVtxDesc",
                                          "GXSetVtxDesc",    "GXSetVtxAttrFmt", "GXSetVtxAttrFmt",
                                          "GXSetVtxAttrFmt", "GXBegin"};
  std::vector<std::string> Calls = CallsFrom("GXClearVtxDesc");
  // Cuts the list to the eight names compared; the minimum keeps a shorter list from being padded
  // with empty names.
  Calls.resize(std::min(Calls.size(), Want2.size()));
  EXPECT_EQ(Calls, Want2) << Rec.Text();
  const HostGXRecordedCall* pBegin = Rec.Last("GXBegin");
  ASSERT_NE(pBegin, nullptr);
  EXPECT_NE(pBegin->args.find(std::to_string(4)), std::string::npos) << pBegin->args;
}

TEST_F(ParticleRender, SpritesAreCulledByTheScreenRectangleWithTheirHalfSizes) {
  Emitter e;
  e.m_Kind = {20, 0, 0, 0, 0, 0, 0, 0};
  tWIISpriteEmitter* p = One(&ParticleTest::Sprite, e);
  ASSERT_NE(p, nullptr);
  // At depth 100 the screen x grows linearly with the world x.
  const float x0 = Screen(qfvector(0, 100, 0)).X;
  const float k = Screen(qfvector(1, 100, 0)).X - x0;
  p->SetParticle(0, qfvector(0, 100, 0), qfvector(0, 0, 0), 1.0f);
  p->Render();
  // Half the sprite's width on screen, 0.2 times the scale, which sets the distances from the
  // edges in the cases below.
  const float hx = p->GetXScale() * 20.0f / 100.0f;
  ASSERT_GT(k, 0.0f);
  struct Case {
    const char* m_What;
    float m_ScreenX;
    bool m_bWide;
    bool m_bDrawn;
  };
  // A centre half of hx past the right edge leaves the left corner at 640 - 0.5 hx, still on
  // screen. At 1.5 hx that corner is at 640 + 0.5 hx, so nothing shows.
  const Case Cases[] = {
      {"partly off the right", 640.0f + 0.5f * hx, false, true},
      {"wholly beyond the right", 640.0f + 1.5f * hx, false, false},
      {"wholly beyond the left", -1.5f * hx, false, false},
      {"beyond 640 but inside the squashed 16:9 rectangle", 700.0f, true, true},
  };
  for (const Case& c : Cases) {
    TestSettings_SetWideScreen(c.m_bWide);
    MSScreen_EnableWideScreenSquash(c.m_bWide);
    // Measured again in each case because the wide settings can change the projection. Solving for
    // the world x then puts the centre on the wanted pixel: with a = 320 and b = 5, a target of
    // 700 needs x = 76.
    const float a = Screen(qfvector(0, 100, 0)).X;
    const float b = Screen(qfvector(1, 100, 0)).X - a;
    p->SetParticle(0, qfvector((c.m_ScreenX - a) / b, 100, 0), qfvector(0, 0, 0), 1.0f);
    m_GX.Recording().Clear();
    p->Render();
    EXPECT_EQ(m_GX.Recording().draws.size(), c.m_bDrawn ? 1u : 0u) << c.m_What;
    if (!c.m_bDrawn) {
      EXPECT_TRUE(m_GX.Recording().calls.empty()) << c.m_What << "\n" << m_GX.Recording().Text();
    }
  }
}

TEST_F(ParticleRender, TheViewMatrixIsTheSameAfterRenderAndTheEmittersMatrixMovesTheSprites) {
  Emitter e;
  tWIISpriteEmitter* p = One(&ParticleTest::Sprite, e);
  ASSERT_NE(p, nullptr);
  p->SetParticle(0, qfvector(0, 100, 0), qfvector(0, 0, 0), 1.0f);
  msmatrix Moved = *QFMatrix_GetUnity();
  // The last column holds the translation, so the particle at (0, 100, 0) should appear at (7.25,
  // 100, -3.5).
  Moved.m44[0][3] = 7.25f;
  Moved.m44[2][3] = -3.5f;
  *p->GetStack() = Moved;
  // A copy, not a reference, so the byte comparison after Render would show a view matrix left
  // changed.
  const msmatrix Before = QFCamera_GetCurrent()->MSCamera.ViewMatrix;
  p->Render();
  EXPECT_EQ(std::memcmp(&Before, &QFCamera_GetCurrent()->MSCamera.ViewMatrix, sizeof(msmatrix)), 0);
  ASSERT_EQ(p->GetNumVertices(), 4);
  const qfvector s = Screen(qfvector(7.25f, 100, -3.5f));
  // Corner 1 shares the centre's x and corner 0 its y, so the position can be checked without the
  // half sizes.
  EXPECT_NEAR(p->GetVertices()[1].X, s.X, 1e-3f) << "drawn where the matrix puts it";
  EXPECT_NEAR(p->GetVertices()[0].Y, s.Y, 1e-3f);
}

// The console model with the lights' shadow side: the lookups a receiving
// mesh adds for the lights that have buffers, the buffers its shadow
// meshes switch to from the shadow sort bin, and the extents a caster grows.
#include <cstdio>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QFBinSort/QFBinSort.h"
#include "QFBitmap/WIIBitmap.h"
#include "ShadowFixture.h"
#include "Support/TestModels.h"

namespace {

// An untextured lit grey, a receiver and a caster with its shadow model
// (boxes with normals).
const char* const kModels =
    "astpack\n"
    "asset MTRL \"grey_mat\" version=4\n"
    "  u32 0x20202020 0xC0C0C0FF 0x00000000\n"
    "  f32 1 1\n"
    "  s32 1 1\n"
    "  chunk EFCT id=1 version=1\n"
    "  str \"UNTEXTURED\"\n"
    "  s32 0\n"
    "  s32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "  s32 1 0 2 0 -128 0\n"
    "  s32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "  f32 0 0 0 0 0 0 0 0\n"
    "end\n"
    "model receiver\n"
    "  box 1 material=grey_mat size=100,100,10 streams=pos,norm\n"
    "  lod 1 distance=100000 meshes=1\n"
    "  bounds\n"
    "model caster_shadow\n"
    "  box 1 material=grey_mat size=20,20,60 centre=0,0,30 streams=pos,norm\n"
    "  lod 1 distance=100000 meshes=1\n"
    "  bounds\n"
    "model caster shadow=caster_shadow flags=CASTS_SHADOW\n"
    "  box 1 material=grey_mat size=20,20,60 centre=0,0,30 streams=pos,norm\n"
    "  lod 1 distance=100000 meshes=1\n"
    "  bounds\n";

// The numbers of a recorded matrix argument "[a b c d | ...], id".
std::vector<float> Numbers(const std::string& Args) {
  std::string Text = Args;
  for (char& c : Text)
    if (c == '[' || c == ']' || c == '|' || c == ',') c = ' ';
  std::istringstream In(Text);
  std::vector<float> Out;
  float f;
  while (In >> f) Out.push_back(f);
  return Out;
}

}  // namespace

class ShadowReceivers : public ShadowTest {
 protected:
  explicit ShadowReceivers(HostGXBackendKind Kind = HostGXBackendKind::Recording) : ShadowTest(Kind) {}
  void SetUp() override {
    ShadowTest::SetUp();
    m_SavedQuality = tQFModel::GetShadowQuality();
    tQFModel::SetShadowQuality(tQFModel::SHADOW_QUALITY_HIGH);
    tQFModel::SetRenderShadows(true);
    tWIIModel::Initialise();
    tQFBinSort::InitSort(8, 256, 2048);
  }
  void TearDown() override {
    tQFModel::SetShadowQuality(m_SavedQuality);
    tQFBinSort::Release();
    ShadowTest::TearDown();
  }
  // Draws the model's first mesh through the bin sort's callback with the
  // given rows as its lights, and answers the recording of that draw.
  void Draw(tWIIModel* pModel, std::vector<tQFLight::tLightInfo>& rRows) {
    std::vector<tQFLight::tLightInfo*> Rows;
    for (tQFLight::tLightInfo& r : rRows) Rows.push_back(&r);
    pModel->SetLights(static_cast<int32_t>(Rows.size()), Rows.data());
    tTEV::SetDirty();
    Rec().Clear();
    pModel->ProcessSortBin(pModel->GetLOD(0)->GetMesh(0), 0);
  }
  // Gives the sun LightBuffer0 as the game's shadow pass does.
  void GiveBuffer(tWIILight& rSun) {
    const tQFScene_Extents Extents = Box(-50, -50, 0, 50, 50, 60);
    ASSERT_NE(rSun.BeginShadowRendering(0, &Extents, 32.0f, 15000.0f), nullptr);
    rSun.EndShadowRendering();
  }
  int32_t LastStages() {
    const HostGXRecordedCall* p = Rec().Last("GXSetNumTevStages");
    return p ? std::stoi(p->args) : -1;
  }

  int32_t m_SavedQuality = 0;
};

TEST_F(ShadowReceivers, AReceivingMeshLooksUpTheBuffersOfItsLightsWithOccluders) {
  TestModel Models(kModels, "receiver");
  ASSERT_NE(Models.Get(), nullptr);
  tWIIModel* pModel = Models.Get();
  msmatrix World = *QFMatrix_GetUnity();
  World.m44[0][3] = 10.0f, World.m44[1][3] = -20.0f, World.m44[2][3] = 5.0f;
  pModel->GetMatrixStack()[0] = World;

  tWIILight Sun("sun");
  Place(Sun, tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0.3f, 0.2f, -0.93f));
  GiveBuffer(Sun);
  Sun.IncOccluderCount();
  tQFLight Plain("plain");
  Plain.SetDiffuse(1, 1, 1);
  Sun.SetDiffuse(1, 1, 1);

  // A plain light gives the pass alone: the base number of stages.
  std::vector<tQFLight::tLightInfo> Rows = {{&Plain, 1e30f, 1.0f}};
  Draw(pModel, Rows);
  const int32_t Base = LastStages();
  ASSERT_GT(Base, 0) << Rec().Text();
  EXPECT_EQ(Rec().Count("GXLoadTexMtxImm"), 0u);

  // The sun with its buffer: one more stage, a 3×4 generator from the
  // positions through GX_TEXMTX7, loaded with the lookup matrix × W, and
  // LightBuffer0's texels bound.
  Rows = {{&Sun, 1e30f, 1.0f}};
  Draw(pModel, Rows);
  EXPECT_EQ(LastStages(), Base + 1);
  bool bGenerator = false;
  for (const std::string& a : [&] {
         std::vector<std::string> v;
         for (const HostGXRecordedCall& c : Rec().calls)
           if (c.name == "GXSetTexCoordGen2") v.push_back(c.args);
         return v;
       }()) {
    const std::vector<float> n = Numbers(a);
    if (n.size() >= 4 && n[1] == static_cast<float>(GX_TG_MTX3x4) && n[2] == static_cast<float>(GX_TG_POS) &&
        n[3] == static_cast<float>(GX_TEXMTX7))
      bGenerator = true;
  }
  EXPECT_TRUE(bGenerator) << Rec().Text();
  ASSERT_FALSE(Rec().draws.empty());
  const HostGXRecordedDraw& d = Rec().draws.back();
  EXPECT_NE(Rec().Last("GXLoadTexMtxImm")->args.find(std::to_string(GX_TEXMTX7) + ", "), std::string::npos);
  msmatrix UV, Want;
  Sun.GetShadowUVMatrix(&UV);
  QFMatrix_Multiply(&Want, &UV, &World);
  const int32_t Slot = (GX_TEXMTX7 - GX_TEXMTX0) / 3;
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t k = 0; k < 4; ++k)
      EXPECT_NEAR(d.texMtx[Slot][r][k], Want.m44[r][k], 1e-4f * (1.0f + std::fabs(Want.m44[r][k]))) << r << k;
  const void* pTexels = static_cast<tWIIBitmap*>(QFScreen_GetLightBuffer(0))->GetImageData();
  bool bBound = false;
  for (const HostGXRecordedTexture& t : d.textures) bBound = bBound || t.image == pTexels;
  EXPECT_TRUE(bBound) << "LightBuffer0 is bound";

  // NOTSHADOWED: no lookup.
  pModel->SetModelFlags(pModel->GetModelFlags() | tQFModel::NOTSHADOWED);
  Draw(pModel, Rows);
  EXPECT_EQ(LastStages(), Base);
  pModel->SetModelFlags(pModel->GetModelFlags() & ~tQFModel::NOTSHADOWED);

  // Without occluders the light takes part only at the highest quality.
  Sun.ClearOccluderCount();
  Draw(pModel, Rows);
  EXPECT_EQ(LastStages(), Base);
  tQFModel::SetShadowQuality(tQFModel::SHADOW_QUALITY_HIGHEST);
  Draw(pModel, Rows);
  EXPECT_EQ(LastStages(), Base + 1);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

class ShadowSwitchingModels : public ShadowReceivers {};

// A caster processed under a shadow-casting light queues its shadow mesh in
// bin 0 keyed by the light's row; drawing it switches rendering to the
// light's buffer, grown over the caster's box, and the first mesh of another
// bin switches it off.
TEST_F(ShadowSwitchingModels, ShadowMeshesSwitchToTheirLightsBufferAndGrowItsExtents) {
  TestModel Models(kModels, "caster");
  tWIIModel* pCaster = Models.Get();
  ASSERT_NE(pCaster, nullptr);
  tWIIModel* pShadow = static_cast<tWIIModel*>(pCaster->GetShadowModel());
  ASSERT_NE(pShadow, nullptr);
  msmatrix World = *QFMatrix_GetUnity();
  World.m44[0][3] = 0.0f, World.m44[1][3] = 300.0f, World.m44[2][3] = 0.0f;
  pCaster->GetMatrixStack()[0] = World;

  tWIILight Other("other"), Sun("sun");
  Place(Other, tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0, 0, -1));
  Place(Sun, tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0.3f, 0.2f, -0.93f));
  Other.SetCastShadows(false);
  Sun.SetDiffuse(1, 1, 1);
  Other.Process(&m_Viewer, QFCULL_UNSCISSORED);
  Sun.Process(&m_Viewer, QFCULL_UNSCISSORED);
  ASSERT_EQ(Sun.GetID(), 1);

  const tQFCullResult r = pCaster->IsVisible(QFCULL_ONSCREEN, &m_Viewer);
  ASSERT_NE(r, QFCULL_CULLED);
  pCaster->Process(&m_Viewer, r);
  EXPECT_GT(Sun.GetOccluderCount(), 0);
  // The extents hold the caster's box where it stands.
  const tQFScene_Extents& e = Sun.GetShadowExtents();
  EXPECT_NEAR(e.Min.X, -10.0f, 1e-3f);
  EXPECT_NEAR(e.Max.X, 10.0f, 1e-3f);
  EXPECT_NEAR(e.Min.Y, 290.0f, 1e-3f);
  EXPECT_NEAR(e.Max.Y, 310.0f, 1e-3f);
  EXPECT_NEAR(e.Min.Z, 0.0f, 1e-3f);
  EXPECT_NEAR(e.Max.Z, 60.0f, 1e-3f);

  // The shadow mesh of bin 0 keyed by the sun's row begins its buffer (the
  // first of the table's shadow-casting lights: buffer 0).
  tQFModel::tMesh* pShadowMesh = pShadow->GetLOD(0)->GetMesh(0);
  ASSERT_EQ(pShadowMesh->GetSortBin(), tWIIModel::BIN_SHADOW);
  Rec().Clear();
  pShadow->ProcessSortBin(pShadowMesh, Sun.GetID());
  EXPECT_EQ(tWIIModel::tMesh::GetLightBufferLight(), &Sun);
  EXPECT_EQ(static_cast<tQFBitmap*>(Sun.GetLightBuffer()), QFScreen_GetLightBuffer(0));
  EXPECT_EQ(Rec().Count("GXCopyTex"), 0u);
  // The caster's own mesh (another bin) ends it: the buffer is copied.
  pCaster->ProcessSortBin(pCaster->GetLOD(0)->GetMesh(0), 0);
  EXPECT_EQ(tWIIModel::tMesh::GetLightBufferLight(), nullptr);
  EXPECT_EQ(Rec().Count("GXCopyTex"), 1u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// On the OpenGL back end at 640 × 480: a caster drawn in ink through a begun
// light buffer leaves the ink's level in the buffer under its silhouette,
// and 0 (no shadow) on the buffer's border rows and columns.
class ShadowLayer : public ShadowReceivers {
 protected:
  ShadowLayer() : ShadowReceivers(HostGXBackendKind::OpenGLHeadless) {}
  void TearDown() override {
    HostGXSetCopyWritesMemory(false);
    ShadowReceivers::TearDown();
  }
};

TEST_F(ShadowLayer, TheCastersInkFillsTheBufferUnderItsSilhouette) {
  if (!m_Screen.Started()) GTEST_SKIP() << "no OpenGL";
  HostGXSetCopyWritesMemory(true);
  tQFLight::SetGlobalAmbient(0x80808000u);
  TestModel Models(kModels, "caster");
  tWIIModel* pCaster = Models.Get();
  ASSERT_NE(pCaster, nullptr);
  pCaster->GetMatrixStack()[0] = *QFMatrix_GetUnity();
  tWIILight Sun("sun");
  Place(Sun, tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0, 0, -1));
  const tQFScene_Extents Extents = Box(-100, -100, 0, 100, 100, 60);
  ASSERT_NE(Sun.BeginShadowRendering(0, &Extents, 32.0f, 15000.0f), nullptr);
  static_cast<tWIIModel::tMesh*>(pCaster->GetLOD(0)->GetMesh(0))->Plot(pCaster);
  Sun.EndShadowRendering();
  QFScreen_WaitFinishedDrawing();

  tWIIBitmap* pBuffer = static_cast<tWIIBitmap*>(QFScreen_GetLightBuffer(0));
  ASSERT_NE(pBuffer, nullptr);
  std::vector<uint8_t> Rgba(320 * 240 * 4);
  ASSERT_TRUE(HostGXDecodeTexture(GX_TF_I8, pBuffer->GetImageData(), HostGXLevelSize(GX_TF_I8, 320, 240), 320, 240,
                                  Rgba.data()));
  auto Texel = [&](int32_t x, int32_t y) { return Rgba[static_cast<size_t>(4 * (y * 320 + x))]; };
  // The caster, 20 of the box's 200 across, is 90 % × 20 / 200 of the
  // buffer wide round its middle.
  for (int32_t dy = -8; dy <= 8; dy += 4)
    for (int32_t dx = -8; dx <= 8; dx += 4) EXPECT_EQ(Texel(160 + dx, 120 + dy), 114) << dx << " " << dy;
  EXPECT_EQ(Texel(100, 120), 0) << "beside the caster";
  int32_t Border = 0;
  for (int32_t x = 0; x < 320; ++x) Border += Texel(x, 0) + Texel(x, 239);
  for (int32_t y = 0; y < 240; ++y) Border += Texel(0, y) + Texel(319, y);
  EXPECT_EQ(Border, 0);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

namespace {

// A ground 3,000 across in the x-z plane (turned to face up where it is
// placed) and a pillar 200 × 200 × 600 that casts and receives nothing.
const char* const kGroundAndPillar =
    "astpack\n"
    "asset MTRL \"ground_mat\" version=4\n"
    "  u32 0x20202020 0xFFC8C8C8 0x00000000\n"
    "  f32 1 1\n"
    "  s32 1 1\n"
    "  chunk EFCT id=1 version=1\n"
    "  str \"UNTEXTURED\"\n"
    "  s32 0\n"
    "  s32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "  s32 1 0 2 0 -128 0\n"
    "  s32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "  f32 0 0 0 0 0 0 0 0\n"
    "end\n"
    "model ground\n"
    "  grid 1 material=ground_mat size=3000,3000 cells=8,8 streams=pos,norm\n"
    "  lod 1 distance=100000 meshes=1\n"
    "  bounds\n"
    "model pillar flags=NOTSHADOWED\n"
    "  box 1 material=ground_mat size=200,200,600 centre=0,0,300 streams=pos,norm\n"
    "  lod 1 distance=100000 meshes=1\n"
    "  bounds\n";

}  // namespace

// The quality-3 scene on the OpenGL back end: the game's pass draws the
// pillar into LightBuffer0 through the sun, then the ground looks it up.  A
// ground pixel in the pillar's shadow is the same pixel of the frame drawn
// without the pillar times (255 − 114) / 255; one outside is unchanged.
class ShadowDepth : public ShadowLayer {};

TEST_F(ShadowDepth, TheShadowDarkensTheGroundByTheInksComplement) {
  if (!m_Screen.Started()) GTEST_SKIP() << "no OpenGL";
  tQFModel::SetShadowQuality(tQFModel::SHADOW_QUALITY_HIGHEST);
  tQFLight::SetGlobalAmbient(0x80808000u);
  TestModel Ground(kGroundAndPillar, "ground");
  ASSERT_NE(Ground.Get(), nullptr);
  tWIIModel* pGround = Ground.Get();
  TestModel Pillar(kGroundAndPillar, "pillar");
  tWIIModel* pPillar = Pillar.Get();
  ASSERT_NE(pPillar, nullptr);
  // The ground turned from the x-z plane to face up.
  msmatrix Turned = *QFMatrix_GetUnity();
  Turned.m44[1][1] = 0.0f, Turned.m44[1][2] = 1.0f, Turned.m44[2][1] = -1.0f, Turned.m44[2][2] = 0.0f;
  pGround->GetMatrixStack()[0] = Turned;
  pPillar->GetMatrixStack()[0] = *QFMatrix_GetUnity();

  tWIILight Sun("sun");
  Place(Sun, tQFLight::DIRECTION, qfvector(0, 0, 0), qfvector(0.3f, 0.2f, -0.93f));
  Sun.SetAmbient(0.25f, 0.25f, 0.25f);
  Sun.SetDiffuse(0.85f, 0.85f, 0.8f);
  qfcamera Viewer;
  QFCamera_Initialise(&Viewer);
  Viewer.Location = qfvector(500.0f, -2400.0f, 1600.0f);
  Viewer.Target = qfvector(50.0f, 150.0f, 150.0f);
  Viewer.NearPlane = 32.0f;
  Viewer.FarPlane = 15000.0f;
  QFCamera_SetCurrent(nullptr, &Viewer);
  // The shadow of (80, 0, 200) along the sun, right of the pillar as the
  // viewer sees it, and a point of the ground far from any shadow.
  const float t = 200.0f / 0.93f;
  const qfvector Points[2] = {qfvector(80.0f + 0.3f * t, 0.2f * t, 0.0f), qfvector(-800.0f, -600.0f, 0.0f)};
  uint8_t Pixels[2][2][4];

  for (int32_t Frame = 0; Frame < 2; ++Frame) {
    const bool bPillar = Frame == 0;
    const tQFScene_Extents Casters = Box(-150, -150, 0, 150, 150, 650);
    ASSERT_NE(Sun.BeginShadowRendering(0, &Casters, 32.0f, 15000.0f), nullptr);
    if (bPillar) static_cast<tWIIModel::tMesh*>(pPillar->GetLOD(0)->GetMesh(0))->Plot(pPillar);
    Sun.EndShadowRendering();
    QFCamera_SetCurrent(nullptr, &Viewer);
    QF2D_Clear(0x304050FF, 7);
    tQFLight::ClearLights();
    Sun.Process(&Viewer, QFCULL_UNSCISSORED);
    tQFLight::tLightInfo Row = {&Sun, 1e30f, 1.0f};
    tQFLight::tLightInfo* pRow = &Row;
    pGround->SetLights(1, &pRow);
    tTEV::SetDirty();
    static_cast<tWIIModel::tMesh*>(pGround->GetLOD(0)->GetMesh(0))->Plot(pGround);
    if (bPillar) {
      tTEV::SetDirty();
      static_cast<tWIIModel::tMesh*>(pPillar->GetLOD(0)->GetMesh(0))->Plot(pPillar);
    }
    QFScreen_WaitFinishedDrawing();
    for (int32_t p = 0; p < 2; ++p) {
      qfvector s;
      QFCamera_WorldToScreen(&Points[p], &s, nullptr);
      ASSERT_TRUE(HostGXReadEFB(static_cast<uint32_t>(s.X), static_cast<uint32_t>(s.Y), 1, 1, Pixels[Frame][p]));
    }
  }
  for (int32_t c = 0; c < 3; ++c) {
    EXPECT_NEAR(Pixels[0][0][c], Pixels[1][0][c] * 141.0 / 255.0, 2.0) << "in the shadow, channel " << c;
    EXPECT_NEAR(Pixels[0][1][c], Pixels[1][1][c], 1.0) << "outside it, channel " << c;
  }
  EXPECT_GT(Pixels[1][0][0], 60) << "the ground is lit";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

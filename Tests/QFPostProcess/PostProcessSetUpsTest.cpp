// The console's bloom and depth-of-field set-ups: what each sends when it is
// applied with its textures bound (recording back end), what two of them
// draw (headless OpenGL), and the alpha that a copy of the frame buffer into
// a pool target carries.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QF2D/QF2D.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFPostProcess/MSPostProcess.h"
#include "QFScreen/QFScreen.h"
#include "Support/GXTestSupport.h"
#include "Support/ScreenModule.h"
#include "Support/TestCamera.h"
#include "PostProcessFixture.h"

namespace {

class PostProcessSetUps : public PostProcessTest {
 protected:
  void SetUp() override {
    PostProcessTest::SetUp();
    MSPostProcess_Initialise();
  }
  // The set-up with every texture slot bound to a bitmap of its own.
  tTEV Bound(const tTEV& rSetUp) {
    tTEV Tev = rSetUp;
    for (int32_t i = 0; i < Tev.GetNumTextures(); ++i) {
      const std::string Name = "t" + std::to_string(m_Bitmaps.size());
      m_Bitmaps.push_back(PostProcessTest_Bitmap(Name.c_str(), 8, 8, 0xFFFFFFFF));
      Tev.SetTexture(i, m_Bitmaps.back());
    }
    return Tev;
  }
  void TearDown() override {
    for (tWIIBitmap* p : m_Bitmaps) p->Release();
    tTEV::SetDirty();
    PostProcessTest::TearDown();
  }
  // Draws a textured quad over the 64 × 48 picture with the vertex colour.
  static void DrawQuad(uint32_t Colour) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const float Corners[4][2] = {{0, 0}, {64, 0}, {64, 48}, {0, 48}};
    for (const auto& c : Corners) {
      GXPosition3f32(c[0], c[1], -0.5f);
      GXColor1u32(Colour);
      GXTexCoord2f32(c[0] / 64.0f, c[1] / 48.0f);
    }
    GXEnd();
  }
  static void StartDrawing() {
    SetUpFlatColourDrawing(64, 48);
    tTEV::SetDirty();
    tWIILightManager::Get()->SetDirty();
    tWIILightManager::Get()->DisableLights(GX_SRC_VTX);
  }

  std::vector<tWIIBitmap*> m_Bitmaps;
};

TEST_F(PostProcessSetUps, EachSendsItsGeneratorsStagesAndBlend) {
  ScopedGX GX;
  StartDrawing();
  const struct {
    const tTEV* m_pSetUp;
    const char* m_pName;
    int32_t m_Textures;
    std::vector<std::string> m_State;  // lines of the draw's state
  } Cases[] = {
      {&MSPostProcess_GetBloomRead(), "read", 1, {"texgens 1 ", "stages 1\n", "blend 0 ", "\nz 0 7 0 "}},
      {&MSPostProcess_GetBloomWrite(), "write", 1, {"texgens 8 ", "stages 8\n", "blend 1 4 5 ", "\nz 0 7 0 "}},
      {&MSPostProcess_GetBloomPlot(), "plot", 1, {"texgens 1 ", "stages 1\n", "blend 1 4 1 ", "\nz 0 7 0 "}},
      {&MSPostProcess_GetDepthOfField(), "depth of field", 4,
       {"texgens 7 ", "stages 7\n", "indirect stages 1 [0: 1/1 scale 0/0]", "indirect 0 fmt 0 mtx 1", "blend 0 ",
        "\nz 0 7 0 "}},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    EXPECT_EQ(c.m_pSetUp->GetNumTextures(), c.m_Textures);
    tTEV Tev = Bound(*c.m_pSetUp);
    tTEV::SetDirty();
    GX.Recording().Clear();
    Tev.Apply();
    DrawQuad(0xFFFFFFFF);
    ASSERT_EQ(GX.Recording().draws.size(), 1u);
    const HostGXRecordedDraw& rDraw = GX.Recording().draws[0];
    for (const std::string& Line : c.m_State) EXPECT_NE(rDraw.state.find(Line), std::string::npos) << Line << "\n" << rDraw.state;
    EXPECT_EQ(GX.Recording().Count("GXLoadTexObj"), static_cast<size_t>(c.m_Textures)) << "each texture bound";
  }
  // The write's konstant: 255 × 0.85 / 4, in a konstant register's alpha.
  const tTEV& rWrite = MSPostProcess_GetBloomWrite();
  ASSERT_EQ(rWrite.GetNumKonstants(), 1);
  EXPECT_EQ(rWrite.GetKonstant(0).a, 54);
  // The depth of field reads texture 3 through texture matrices 0 to 3.
  tTEV Dof = MSPostProcess_GetDepthOfField();
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Dof.GetTexGen(3 + i)->GetMtxID(), GX_TEXMTX0 + 3 * i) << i;
}

TEST_F(PostProcessSetUps, StartingAgainBuildsThemAfresh) {
  MSPostProcess_Initialise();
  EXPECT_EQ(MSPostProcess_GetBloomRead().GetNumStages(), 1);
  EXPECT_EQ(MSPostProcess_GetBloomWrite().GetNumStages(), 8);
  EXPECT_EQ(MSPostProcess_GetBloomPlot().GetNumStages(), 1);
  EXPECT_EQ(MSPostProcess_GetDepthOfField().GetNumStages(), 7);
  EXPECT_EQ(MSPostProcess_GetBloomWrite().GetNumKonstants(), 1);
}

TEST_F(PostProcessSetUps, ReadAndPlotDrawWhatTheyCompute) {
  ScopedGX GX(HostGXBackendKind::OpenGLHeadless);
  if (!GX.Started()) GTEST_SKIP() << "no headless OpenGL here";
  StartDrawing();
  uint8_t Pixel[4];
  // Read: (texture − konstant) × 2, clamped.
  tTEV Read = MSPostProcess_GetBloomRead();
  tWIIBitmap* pTexel = PostProcessTest_Bitmap("read", 8, 8, 0xC86432FF);
  m_Bitmaps.push_back(pTexel);
  Read.SetTexture(0, pTexel);
  ASSERT_TRUE(Read.SetKonstant32(GXColor{64, 64, 64, 255}, GX_TEV_KCSEL_K0));
  Read.Apply();
  DrawQuad(0xFFFFFFFF);
  GXDrawDone();
  ASSERT_TRUE(HostGXReadEFB(32, 24, 1, 1, Pixel));
  EXPECT_NEAR(Pixel[0], 255, 1);
  EXPECT_NEAR(Pixel[1], 72, 1);
  EXPECT_NEAR(Pixel[2], 0, 1);
  // Plot: texture × rasterised colour, added by its alpha over the picture.
  SetUpFlatColourDrawing(64, 48);
  DrawFlatRect(0, 0, 64, 48, 0x141414FF);
  StartDrawing();
  tTEV Plot = MSPostProcess_GetBloomPlot();
  tWIIBitmap* pGrey = PostProcessTest_Bitmap("plot", 8, 8, 0x646464FF);
  m_Bitmaps.push_back(pGrey);
  Plot.SetTexture(0, pGrey);
  Plot.Apply();
  DrawQuad(0xFFFFFF80);
  GXDrawDone();
  ASSERT_TRUE(HostGXReadEFB(32, 24, 1, 1, Pixel));
  for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR(Pixel[c], 70, 2) << c;
}

// The frame buffer holds no alpha: a copy into an RGBA8 pool target carries
// 255 in every texel, whatever alpha was drawn.
TEST_F(PostProcessSetUps, ACopyIntoAPoolTargetCarriesFullAlpha) {
  ScopedScreenModule Screen(HostGXBackendKind::OpenGLHeadless);
  if (!Screen.Started()) GTEST_SKIP() << "no headless OpenGL here";
  HostGXSetCopyWritesMemory(true);
  tQFBitmap* pTarget = tQFPostProcess::CreateRenderTargetFromPool(64, 32);
  ASSERT_NE(pTarget, nullptr);
  QFScreen_SetRenderBuffer(pTarget, false, nullptr, 0);
  QF2D_Clear(0x40608020, 0xF);
  QFScreen_RenderBufferReady();
  QFScreen_SetRenderBuffer(nullptr, false, nullptr, 0);
  GXDrawDone();
  const tWIIBitmap* pTexels = static_cast<const tWIIBitmap*>(pTarget);
  std::vector<uint8_t> Rgba(64 * 32 * 4);
  ASSERT_TRUE(HostGXDecodeTexture(GX_TF_RGBA8, pTexels->GetImageData(), HostGXLevelSize(GX_TF_RGBA8, 64, 32), 64, 32,
                                  Rgba.data()));
  HostGXSetCopyWritesMemory(false);
  int32_t NotFull = 0;
  for (size_t i = 3; i < Rgba.size(); i += 4) NotFull += Rgba[i] != 255;
  EXPECT_EQ(NotFull, 0);
  EXPECT_NEAR(Rgba[0], 0x40, 1) << "the colour is the drawn one";
}

}  // namespace

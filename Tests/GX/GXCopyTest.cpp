// Copies out of the embedded frame buffer, the display path with its YUV
// bytes and gamma, the depth convention of projections, and the program
// cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Platform/OS.h"
#include "Platform/Processor.h"
#include "Support/GXTestSupport.h"

namespace {

class GXCopy : public ::testing::Test {
 protected:
  ScopedGX gx{HostGXBackendKind::OpenGLHeadless};

  void SetUp() override {
    ASSERT_TRUE(gx.Started()) << "no headless OpenGL 3.3 context";
    SetUpFlatColourDrawing();
  }

  void Ortho(float w = 64, float h = 48) {
    Mtx44 p;
    C_MTXOrtho(p, 0, h, 0, w, 0, 1);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
  }

  void Rect(float x0, float y0, float x1, float y1, uint32_t rgba, float z = -0.5f) {
    DrawFlatRect(x0, y0, x1, y1, rgba, z);
  }

  // The whole frame showing texture map 0.
  void DrawTextureMap0() {
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    const float xs[4] = {0, 64, 64, 0}, ys[4] = {0, 0, 48, 48};
    for (int i = 0; i < 4; ++i) {
      GXPosition3f32(xs[i], ys[i], -0.5f);
      GXColor1u32(0xFFFFFFFF);
      GXTexCoord2f32(xs[i] / 64, ys[i] / 48);
    }
    GXEnd();
  }

  uint32_t Depth(uint32_t x, uint32_t y) {
    uint32_t z = 0;
    GXPeekZ(static_cast<uint16_t>(x), static_cast<uint16_t>(y), &z);
    return z;
  }
};

TEST_F(GXCopy, MipCopyOfACheckerIsGrey) {
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) Rect(float(x), float(y), x + 1.0f, y + 1.0f, (x + y) % 2 ? 0xFFFFFFFF : 0x000000FF);
  alignas(32) static uint8_t dest[8 * 8 * 4 * 2];
  HostGXSetCopyWritesMemory(true);
  GXSetTexCopySrc(0, 0, 16, 16);
  GXSetTexCopyDst(8, 8, GX_TF_RGBA8, GX_TRUE);
  GXCopyTex(dest, GX_FALSE);
  HostGXSetCopyWritesMemory(false);
  std::vector<uint8_t> rgba(8 * 8 * 4);
  ASSERT_TRUE(HostGXDecodeTexture(GX_TF_RGBA8, dest, sizeof dest, 8, 8, rgba.data()));
  for (int i = 0; i < 64; ++i) {
    EXPECT_GE(rgba[i * 4], 127);
    EXPECT_LE(rgba[i * 4], 128);
  }
  // Sampled through the texture the copy made, the picture is grey too.
  GXTexObj obj;
  GXInitTexObj(&obj, dest, 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  DrawTextureMap0();
  uint32_t c;
  GXPeekARGB(40, 30, &c);
  EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 128, 2);
}

TEST_F(GXCopy, R8CopySamplesAsI8) {
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  Rect(0, 0, 64, 48, 0xC80A14FF);  // (200, 10, 20)
  alignas(32) static uint8_t dest[8 * 4];
  GXSetTexCopySrc(0, 0, 8, 4);
  GXSetTexCopyDst(8, 4, GX_CTF_R8, GX_FALSE);
  GXCopyTex(dest, GX_FALSE);
  Rect(0, 0, 64, 48, 0x000000FF);
  // The light-buffer pattern: the copy read back as an I8 texture.
  GXTexObj obj;
  GXInitTexObj(&obj, dest, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  EXPECT_EQ(HostGXTextureDecodeCount(), 0u) << "the copy's texture is used, nothing decoded";
  DrawTextureMap0();
  uint32_t c;
  GXPeekARGB(20, 20, &c);
  EXPECT_EQ(c, 0xFFC8C8C8u);
}

TEST_F(GXCopy, ClearingCopyKeepsDepthWhenItsUpdateIsOff) {
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  Rect(0, 0, 64, 48, 0x808080FF, -0.5f);
  const uint32_t before = Depth(10, 10);
  EXPECT_NEAR(static_cast<double>(before), 0.5 * 16777215, 2);
  static uint8_t xfb[64 * 48 * 2];
  GXSetCopyClear(GXColor{10, 20, 30, 255}, 0xFFFFFF);
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_FALSE);
  GXCopyDisp(xfb, GX_TRUE);
  uint32_t c;
  GXPeekARGB(10, 10, &c);
  EXPECT_EQ(c, 0xFF0A141Eu) << "colour cleared";
  EXPECT_EQ(Depth(10, 10), before) << "depth kept";
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  GXSetColorUpdate(GX_FALSE);
  GXSetCopyClear(GXColor{200, 200, 200, 255}, 0xFFFFFF);
  GXCopyDisp(xfb, GX_TRUE);
  GXPeekARGB(10, 10, &c);
  EXPECT_EQ(c, 0xFF0A141Eu) << "colour kept";
  EXPECT_EQ(Depth(10, 10), 0xFFFFFFu) << "depth cleared";
  GXSetColorUpdate(GX_TRUE);
}

// Frames nobody sees: draws write nothing, a copy's texture keeps what it
// held, and a clearing copy still clears; switched off, all draw again.
TEST_F(GXCopy, DiscardedDrawsAndCopiesWriteNoPictureButClearsStillClear) {
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  Rect(0, 0, 64, 48, 0xC80A14FF);  // (200, 10, 20)
  alignas(32) static uint8_t dest[8 * 4];
  GXSetTexCopySrc(0, 0, 8, 4);
  GXSetTexCopyDst(8, 4, GX_CTF_R8, GX_FALSE);
  GXCopyTex(dest, GX_FALSE);
  uint32_t c;

  HostGXSetDrawsDiscarded(true);
  Rect(0, 0, 64, 48, 0x3C3C3CFF);
  GXPeekARGB(20, 20, &c);
  EXPECT_EQ(c, 0xFFC80A14u) << "a discarded draw wrote pixels";
  GXCopyTex(dest, GX_FALSE);  // the frame buffer's red is still 200: a copy would keep it
  Rect(0, 0, 64, 48, 0x000000FF);
  static uint8_t xfb[64 * 48 * 2];
  GXSetCopyClear(GXColor{10, 20, 30, 255}, 0xFFFFFF);
  GXCopyDisp(xfb, GX_TRUE);
  GXPeekARGB(20, 20, &c);
  EXPECT_EQ(c, 0xFF0A141Eu) << "a discarded frame's clearing copy did not clear";
  GXCopyTex(dest, GX_FALSE);  // red 10 now: a discarded copy keeps 200
  HostGXSetDrawsDiscarded(false);

  GXTexObj obj;
  GXInitTexObj(&obj, dest, 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  DrawTextureMap0();
  GXPeekARGB(20, 20, &c);
  EXPECT_EQ(c, 0xFFC8C8C8u) << "the copy's texture changed while copies were discarded";
}

// The clears of frames nobody sees wait until the frame buffer is seen (the
// software renderer draws each one), then land in their order: a later clear
// of a part over an earlier one of the whole, a depth-only clear keeping the
// colour; a clear covering an earlier one's rectangle and buffers replaces it.
TEST_F(GXCopy, ClearsOfDiscardedFramesLandInTheirOrderWhenTheFrameBufferIsSeen) {
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  Rect(0, 0, 64, 48, 0xC80A14FF, -0.5f);
  static uint8_t xfb[64 * 48 * 2];
  // clear colour, depth, colour written, source rectangle
  struct Step {
    GXColor rgb;
    uint32_t z;
    bool color;
    uint16_t x, y, w, h;
  };
  const Step steps[] = {
      {{90, 90, 90, 255}, 0x100000, true, 0, 0, 64, 48},  // replaced by the next
      {{10, 20, 30, 255}, 0x200000, true, 0, 0, 64, 48},
      {{40, 50, 60, 255}, 0x300000, true, 0, 0, 16, 16},
      {{70, 80, 90, 255}, 0x400000, false, 32, 0, 32, 48},  // depth only
  };
  HostGXSetDrawsDiscarded(true);
  for (const Step& st : steps) {
    GXSetColorUpdate(st.color ? GX_TRUE : GX_FALSE);
    GXSetCopyClear(st.rgb, st.z);
    GXSetDispCopySrc(st.x, st.y, st.w, st.h);
    GXCopyDisp(xfb, GX_TRUE);
  }
  GXSetColorUpdate(GX_TRUE);
  GXSetDispCopySrc(0, 0, 64, 48);
  HostGXSetDrawsDiscarded(false);
  // A draw sees the cleared frame buffer: drawn where the depth test passes
  // against the cleared depth only.
  GXSetZMode(GX_TRUE, GX_LESS, GX_FALSE);
  const float z = -(static_cast<float>(0x280000) / 16777215.0f);  // between the second and the fourth clear
  Rect(0, 40, 64, 48, 0xFFFFFFFF, z);
  uint32_t c;
  GXPeekARGB(5, 5, &c);
  EXPECT_EQ(c, 0xFF28323Cu) << "the clear of the part";
  GXPeekARGB(20, 30, &c);
  EXPECT_EQ(c, 0xFF0A141Eu) << "the clear of the whole";
  GXPeekARGB(40, 30, &c);
  EXPECT_EQ(c, 0xFF0A141Eu) << "a depth-only clear wrote colour";
  EXPECT_EQ(Depth(20, 30), 0x200000u);
  EXPECT_EQ(Depth(40, 30), 0x400000u);
  GXPeekARGB(20, 44, &c);
  EXPECT_EQ(c, 0xFF0A141Eu) << "drawn behind the cleared depth of the whole";
  GXPeekARGB(40, 44, &c);
  EXPECT_EQ(c, 0xFFFFFFFFu) << "not drawn in front of the depth-only clear's depth";
}

TEST_F(GXCopy, Z16CopyOfHalfDepthReads7FFF) {
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  Rect(0, 0, 64, 48, 0xFFFFFFFF, -0.5f);  // depth 0.5
  alignas(32) static uint8_t dest[8 * 8 * 2];
  HostGXSetCopyWritesMemory(true);
  GXSetTexCopySrc(0, 0, 8, 8);
  GXSetTexCopyDst(8, 8, GX_TF_Z16, GX_FALSE);
  GXCopyTex(dest, GX_FALSE);
  HostGXSetCopyWritesMemory(false);
  const int z = ByteOrder_LoadBE16(dest);
  EXPECT_NEAR(z, 0x7FFF, 1);
}

TEST_F(GXCopy, DisplayCopyScalesTo574LinesOfStudioRangeYUV) {
  GXRenderModeObj pal = GXPal528IntDf;
  pal.efbHeight = 480;
  pal.xfbHeight = 574;
  VIConfigure(&pal);
  GXSetViewport(0, 0, 640, 480, 0, 1);
  GXSetScissor(0, 0, 640, 480);
  Ortho(640, 480);
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  Rect(0, 0, 640, 240, 0xFFFFFFFF);
  Rect(0, 240, 640, 480, 0x000000FF);
  GXSetDispCopySrc(0, 0, 640, 480);
  const uint32_t lines = GXSetDispCopyYScale(GXGetYScaleFactor(480, 574));
  ASSERT_EQ(lines, 574u);
  GXSetDispCopyDst(640, static_cast<uint16_t>(lines));
  GXSetCopyFilter(pal.aa, pal.sample_pattern, GX_TRUE, pal.vfilter);
  std::vector<uint8_t> xfb(640 * 574 * 2, 0xAA);
  GXCopyDisp(xfb.data(), GX_TRUE);
  HostGXSyncXFBMemory(xfb.data());
  EXPECT_EQ(xfb[0], 235) << "white Y";
  EXPECT_EQ(xfb[1], 128);
  EXPECT_EQ(xfb[3], 128);
  EXPECT_EQ(xfb[static_cast<size_t>(573) * 640 * 2], 16) << "black Y on the last row";
  EXPECT_EQ(xfb[static_cast<size_t>(100) * 640 * 2 + 2], 235);
  // The shown picture is the same at 574 rows.
  VISetNextFrameBuffer(xfb.data());
  VIFlush();
  VISetBlack(false);
  VIWaitForRetrace();
  std::vector<uint8_t> pic;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(HostGXReadShownPicture(pic, w, h));
  EXPECT_EQ(w, 640u);
  EXPECT_EQ(h, 574u);
  EXPECT_EQ(pic[0], 255);
  EXPECT_EQ(pic[(static_cast<size_t>(573) * 640) * 4], 0);
}

// The display copy at the frame buffer's own size, through each kind of
// setting: a plain copy, the three-line filter, a filter that weighs the
// line alone, and a gamma; every row of a picture of distinct rows is what
// the weights and the power make of it.
TEST_F(GXCopy, DisplayCopyRowsFollowTheFilterAndGammaSettings) {
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  auto level = [](int y) { return 10 + 5 * std::clamp(y, 0, 47); };
  for (int y = 0; y < 48; ++y) {
    const uint32_t v = static_cast<uint32_t>(level(y));
    Rect(0, static_cast<float>(y), 64, static_cast<float>(y + 1), v << 24 | v << 16 | v << 8 | 0xFF);
  }
  const uint8_t none[7] = {0, 0, 21, 22, 21, 0, 0}, soft[7] = {8, 8, 10, 12, 10, 8, 8}, half[7] = {0, 0, 10, 12, 10, 0, 0};
  const struct {
    const char* name;
    bool filter;
    const uint8_t* weights;
    uint8_t gamma;
  } cases[] = {{"plain", false, none, GX_GM_1_0},       {"identity filter", true, none, GX_GM_1_0},
               {"three lines", true, soft, GX_GM_1_0},  {"the line at half", true, half, GX_GM_1_0},
               {"gamma 1.7", false, none, GX_GM_1_7},   {"three lines, gamma 2.2", true, soft, GX_GM_2_2}};
  static uint8_t xfb[64 * 48 * 2];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GXSetDispCopySrc(0, 0, 64, 48);
    GXSetDispCopyDst(64, 48);
    GXSetCopyFilter(GX_FALSE, nullptr, c.filter ? GX_TRUE : GX_FALSE, c.weights);
    GXSetDispCopyGamma(static_cast<GXGamma>(c.gamma));
    GXCopyDisp(xfb, GX_FALSE);
    VISetNextFrameBuffer(xfb);
    VIFlush();
    VISetBlack(false);
    VIWaitForRetrace();
    std::vector<uint8_t> pic;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(HostGXReadShownPicture(pic, w, h));
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 48u);
    const uint8_t* k = c.filter ? c.weights : none;
    const double prev = (k[0] + k[1]) / 64.0, cur = (k[2] + k[3] + k[4]) / 64.0, next = (k[5] + k[6]) / 64.0;
    const double power = c.gamma == GX_GM_1_7 ? 1 / 1.7 : (c.gamma == GX_GM_2_2 ? 1 / 2.2 : 1.0);
    for (int y = 0; y < 48; ++y) {
      double v = prev * level(y - 1) + cur * level(y) + next * level(y + 1);
      v = 255.0 * std::pow(std::clamp(v / 255.0, 0.0, 1.0), power);
      EXPECT_NEAR(pic[(static_cast<size_t>(y) * 64 + 17) * 4], std::floor(v + 0.5), power == 1.0 ? 0.0 : 1.0) << "row " << y;
    }
  }
  GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
  GXSetDispCopyGamma(GX_GM_1_0);
}

TEST_F(GXCopy, GammaTwentyTurns128Into181) {
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  Rect(0, 0, 64, 48, 0x808080FF);
  static uint8_t xfb[64 * 48 * 2];
  GXCopyDisp(xfb, GX_FALSE);
  VISetNextFrameBuffer(xfb);
  VIFlush();
  VISetBlack(false);
  VISetGamma(20);
  VIWaitForRetrace();
  std::vector<uint8_t> pic;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(HostGXReadShownPicture(pic, w, h));
  EXPECT_NEAR(pic[(24 * 64 + 32) * 4], 181, 1);
  VISetGamma(10);
  // Blanked output shows black.
  VISetBlack(true);
  VIWaitForRetrace();
  ASSERT_TRUE(HostGXReadShownPicture(pic, w, h));
  EXPECT_EQ(pic[(24 * 64 + 32) * 4], 0);
}

TEST_F(GXCopy, CPUWrittenFrameBuffersAreShownFromTheirBytes) {
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  Rect(0, 0, 64, 48, 0xFFFFFFFF);
  std::vector<uint8_t> xfb(64 * 48 * 2);
  GXCopyDisp(xfb.data(), GX_FALSE);
  // The CPU paints the buffer black (Y 16, Cb Cr 128) and flushes it.
  for (size_t i = 0; i < xfb.size(); i += 2) {
    xfb[i] = 16;
    xfb[i + 1] = 128;
  }
  DCFlushRange(xfb.data(), static_cast<uint32_t>(xfb.size()));
  VISetNextFrameBuffer(xfb.data());
  VIFlush();
  VISetBlack(false);
  VIWaitForRetrace();
  std::vector<uint8_t> pic;
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(HostGXReadShownPicture(pic, w, h));
  EXPECT_EQ(pic[0], 0);
}

// Projection and depth: the engine's default camera and its 2D sprites.
TEST_F(GXCopy, ProjectionDepthsMatchTheEnginesArithmetic) {
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  Mtx44 persp;
  C_MTXPerspective(persp, 45.0f, 4.0f / 3.0f, 32.0f, 80000.0f);
  GXSetProjection(persp, GX_PERSPECTIVE);
  // Camera at the origin looking along +y with z up.
  Mtx view = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}};
  GXLoadPosMtxImm(view, GX_PNMTX0);
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  const float xs[4] = {-1, 1, 1, -1}, zs[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    GXPosition3f32(xs[i], 100, zs[i]);
    GXColor1u32(0xFF0000FF);
  }
  GXEnd();
  uint32_t c;
  GXPeekARGB(32, 24, &c);
  EXPECT_EQ(c, 0xFFFF0000u) << "(0, 100, 0) lands at the screen centre";
  GXPeekARGB(32, 10, &c);
  EXPECT_EQ(c, 0xFF000000u);
  const uint32_t d3 = Depth(32, 24);
  // Projected depth z' = (P22·z + P23)·invW with invW = −1/(P32·z), drawn in
  // 2D at z' − 1 under the 0..1 orthographic projection.
  const float cz = -100.0f, invW = -1.0f / (persp[3][2] * cz);
  EXPECT_FLOAT_EQ(invW, -0.01f);
  const float zp = (persp[2][2] * cz + persp[2][3]) * invW;
  Ortho();
  Mtx id;
  PSMTXIdentity(id);
  GXLoadPosMtxImm(id, GX_PNMTX0);
  Rect(0, 0, 64, 48, 0x00FF00FF, zp - 1.0f);
  const uint32_t d2 = Depth(32, 24);
  EXPECT_LE(std::abs(static_cast<int64_t>(d3) - static_cast<int64_t>(d2)), 2) << d3 << " vs " << d2;
  // The 2D clear quad at −0.999999 lies farthest.
  Rect(0, 0, 64, 48, 0x0000FFFF, -0.999999f);
  EXPECT_NEAR(static_cast<double>(Depth(32, 24)), 0xFFFFEE, 1);
}

TEST_F(GXCopy, ProgramsAreCachedByPipelineState) {
  GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  Rect(0, 0, 8, 8, 0xFFFFFFFF);
  const uint32_t base = HostGXProgramCompileCount();
  // The same state again: nothing compiled.
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  Rect(0, 0, 8, 8, 0xFFFFFFFF);
  EXPECT_EQ(HostGXProgramCompileCount(), base);
  // New konstant values and matrices are uniforms.
  GXSetTevKColor(GX_KCOLOR0, GXColor{1, 2, 3, 4});
  Mtx m;
  PSMTXTrans(m, 1, 1, 0);
  GXLoadPosMtxImm(m, GX_PNMTX0);
  Rect(0, 0, 8, 8, 0xFFFFFFFF);
  EXPECT_EQ(HostGXProgramCompileCount(), base);
  // A new stage input is new code: one program.
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST);
  Rect(0, 0, 8, 8, 0xFFFFFFFF);
  EXPECT_EQ(HostGXProgramCompileCount(), base + 1);
  Rect(0, 0, 8, 8, 0xFFFFFFFF);
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
  Rect(0, 0, 8, 8, 0xFFFFFFFF);
  EXPECT_EQ(HostGXProgramCompileCount(), base + 1) << "back to the first program, already compiled";
}

// Headless, the frames after a power request are drawn for nobody: the
// frame presented when the request is first seen is drawn and stays shown,
// the later ones draw nothing and are not shown (blanking still is); the
// recording back end, which tests read, records every frame.
TEST(VIExitFrames, AHeadlessRunDrawsAndShowsNothingAfterTheFrameThatSawPower) {
  // The request and the switch are the process's: given back however the
  // test ends.
  struct tGiveBack {
    ~tGiveBack() {
      HostOSForgetPowerRequest();
      HostGXSetDrawsDiscarded(false);
    }
  } GiveBack;
  static uint8_t s_XfbA[64 * 48 * 2], s_XfbB[64 * 48 * 2];
  uint8_t* const Buffers[2] = {s_XfbA, s_XfbB};
  int32_t Next = 0;
  // One frame of a colour (RGBA8) through the display copy and a retrace;
  // the red, green and blue of the picture shown then.
  auto Frame = [&](uint32_t Rgba) {
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    DrawFlatRect(0, 0, 64, 48, Rgba);
    uint8_t* pXfb = Buffers[Next++ % 2];
    GXCopyDisp(pXfb, GX_TRUE);
    VISetNextFrameBuffer(pXfb);
    VIFlush();
    VIWaitForRetrace();
    std::vector<uint8_t> Pic;
    uint32_t w = 0, h = 0;
    if (!HostGXReadShownPicture(Pic, w, h)) return std::vector<int>{};
    const size_t At = (static_cast<size_t>(24) * w + 32) * 4;
    return std::vector<int>{Pic[At] / 50, Pic[At + 1] / 50, Pic[At + 2] / 50};
  };
  {
    ScopedGX gx{HostGXBackendKind::OpenGLHeadless};
    ASSERT_TRUE(gx.Started()) << "no headless OpenGL 3.3 context";
    SetUpFlatColourDrawing();
    VISetBlack(false);
    EXPECT_EQ(Frame(0xC80000FF), (std::vector<int>{4, 0, 0})) << "no request: drawn and shown";
    EXPECT_FALSE(HostGXDrawsDiscarded());
    HostOSRequestPower();
    EXPECT_EQ(Frame(0x00C800FF), (std::vector<int>{0, 4, 0})) << "the frame that sees the request";
    EXPECT_TRUE(HostGXDrawsDiscarded());
    for (uint32_t Rgba : {0x0000C8FFu, 0xC8C8C8FFu})
      EXPECT_EQ(Frame(Rgba), (std::vector<int>{0, 4, 0})) << "a later frame is not shown";
    VISetBlack(true);
    EXPECT_EQ(Frame(0xC80000FF), (std::vector<int>{0, 0, 0})) << "the end of the fade blanks the output";
    HostGXSetDrawsDiscarded(false);  // kept across the layer's shutdown otherwise
  }
  {
    ScopedGX gx{HostGXBackendKind::Recording};
    SetUpFlatColourDrawing();
    const size_t Before = gx.Recording().draws.size();
    Frame(0xC80000FF);
    EXPECT_FALSE(HostGXDrawsDiscarded());
    EXPECT_EQ(gx.Recording().draws.size(), Before + 1);
  }
}

}  // namespace

// Headless renders in a 64×48 mode, each pixel checked against the value the
// test computes from the pipeline's formulas (±2 per channel, ±4 where
// filtering is involved).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Processor.h"
#include "Support/GXTestSupport.h"

namespace {

using RGB = std::array<int, 3>;

// The combiner's formula: (d ± ((1 − c)·a + c·b) + bias) × scale.
int Tev(int d, int a, int b, int c, bool sub = false, int bias = 0, double scale = 1.0, bool clamp = true) {
  // Weight c runs 0 to 255, so c = 0 gives exactly a and c = 255 exactly b. The red of MODULATE,
  // Tev(0, 0, 200, 60), is 200 · 60 / 255 = 47.06, returned as 47.
  double lerp = ((255.0 - c) * a + c * b) / 255.0;
  double v = (d + (sub ? -lerp : lerp) + bias) * scale;
  // Floor after adding a half rounds halves upwards on both sides of zero; a bare cast would
  // truncate negative values towards zero instead.
  int r = static_cast<int>(std::floor(v + 0.5));
  // An unclamped result keeps the signed range −1024..1023, so a following stage can still work
  // with values below 0 or above 255.
  return clamp ? std::clamp(r, 0, 255) : std::clamp(r, -1024, 1023);
}

// Fixture for the render tests. SetUp puts the pipeline into a plain known state before a test
// body runs; the body changes what it needs, then calls Clear, Quad and Pixel in that order to get
// one rendered value to compare.
class GXRender : public ::testing::Test {
 protected:
  // As a member this is constructed before SetUp runs and, being declared first, is destroyed
  // after the other members, so the texture memory below is gone before the graphics state is.
  ScopedGX gx{HostGXBackendKind::OpenGLHeadless};

  // Inputs of the texture-environment rows.
  const RGB vtx = {200, 100, 50};
  const int vtxAlpha = 128;
  // Within each of these input colours the channels differ, so a result built from the wrong
  // channel shows up as a wrong number.
  const RGB texel = {60, 120, 240};
  const int texAlpha = 160;
  const GXColor k0{10, 150, 90, 70}, k1{33, 66, 99, 132}, k2{5, 210, 15, 25}, k3{1, 2, 3, 240};
  const GXColor reg0{40, 80, 120, 160};

  // Sixteen RGBA8 texels of four bytes fill one 64-byte block. The memory is a member because
  // m_TexObj refers to it for the whole test, and one test rewrites it in place.
  alignas(32) uint8_t m_Tex[64];
  GXTexObj m_TexObj;

  void SetUp() override {
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no drawing is
    // attempted without a context.
    ASSERT_TRUE(gx.Started()) << "no headless OpenGL 3.3 context";
    Mtx44 p;
    // Top 0, bottom 48, left 0, right 64: a vertex position is a pixel position with y pointing
    // down, and z from 0 to −1 covers the depth range.
    C_MTXOrtho(p, 0, 48, 0, 64, 0, 1);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx id;
    PSMTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXLoadNrmMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetCullMode(GX_CULL_NONE);
    // With the depth test off, a quad covers whatever was drawn before it. Tests about depth turn
    // it on themselves.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetNumChans(1);
    // Lighting is off and the material comes from the vertex, so the rasterised colour equals the
    // vertex colour passed to Quad.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    // A uniform 4×4 RGBA8 texture in map 0, coordinate 0 from the vertex.
    std::vector<uint8_t> rgba(16 * 4);
    // Since the texels are identical, the combiner tests get the same texture colour at whichever
    // pixel they sample.
    for (int i = 0; i < 16; ++i) {
      rgba[i * 4] = static_cast<uint8_t>(texel[0]);
      rgba[i * 4 + 1] = static_cast<uint8_t>(texel[1]);
      rgba[i * 4 + 2] = static_cast<uint8_t>(texel[2]);
      rgba[i * 4 + 3] = static_cast<uint8_t>(texAlpha);
    }
    ASSERT_TRUE(HostGXEncodeTexture(GX_TF_RGBA8, rgba.data(), 4, 4, m_Tex, sizeof m_Tex));
    GXInitTexObj(&m_TexObj, m_Tex, 4, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&m_TexObj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&m_TexObj, GX_TEXMAP0);
    GXSetNumTexGens(1);
    // The identity matrix passes the vertex's s and t through unchanged.
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevKColor(GX_KCOLOR0, k0);
    GXSetTevKColor(GX_KCOLOR1, k1);
    GXSetTevKColor(GX_KCOLOR2, k2);
    GXSetTevKColor(GX_KCOLOR3, k3);
    GXSetTevColor(GX_TEVREG0, reg0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    // This just stores the clear values, opaque black and the largest 24-bit depth. They take
    // effect in a clearing copy, which Clear performs.
    GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
  }

  void Describe(bool normals = false) {
    // Dropping the old description first keeps the normals of an earlier lit quad from staying
    // enabled in a quad drawn without them.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    if (normals) GXSetVtxDesc(GX_VA_NBT, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    // Vertices must then be sent in the order position, normals if described, colour, texture
    // coordinate, as Quad and the line test do.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NBT, GX_NRM_NBT, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  }

  // A rectangle (default: the whole frame) of one vertex colour, texture
  // coordinates 0..1 across it, corners in clockwise screen order.
  void Quad(uint32_t rgba, float z = -0.5f, float x0 = 0, float y0 = 0, float x1 = 64, float y1 = 48,
            const float* normal = nullptr) {
    Describe(normal != nullptr);
    // Corner i takes the i-th entry of the four arrays: top left, top right, bottom right, bottom
    // left. The culling test depends on this winding.
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1}, ss[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (int i = 0; i < 4; ++i) {
      GXPosition3f32(xs[i], ys[i], z);
      // A GX_VA_NBT vertex holds three vectors. Sending fewer would make the colour and coordinate
      // that follow be read as normal data, so this condition must match the one given to
      // Describe.
      if (normal) {
        GXNormal3f32(normal[0], normal[1], normal[2]);
        GXNormal3f32(1, 0, 0);  // tangent
        GXNormal3f32(0, 1, 0);  // binormal
      }
      GXColor1u32(rgba);
      GXTexCoord2f32(ss[i], ts[i]);
    }
    GXEnd();
  }

  uint32_t VertexColor() const {
    // Red goes in the top byte and alpha in the lowest: (200, 100, 50, 128) packs to 0xC8643280,
    // the layout GXColor1u32 takes for RGBA8.
    return (uint32_t(vtx[0]) << 24) | (uint32_t(vtx[1]) << 16) | (uint32_t(vtx[2]) << 8) | uint32_t(vtxAlpha);
  }

  // Reads back one pixel, by default near the centre of the frame, and drops its alpha. Tests that
  // need an alpha value therefore route it into the colour with a second combiner stage. EXPECT is
  // used because ASSERT cannot appear in a function that returns a value.
  RGB Pixel(uint32_t x = 32, uint32_t y = 24) {
    uint8_t p[4];
    EXPECT_TRUE(HostGXReadEFB(x, y, 1, 1, p));
    return {p[0], p[1], p[2]};
  }

  // Clears the frame to black and farthest depth through a clearing copy.
  void Clear() {
    // The copy needs a destination of two bytes per pixel, but the tests don't look at it; they
    // want the clear that comes with the copy.
    static uint8_t xfb[64 * 48 * 2];
    GXSetColorUpdate(GX_TRUE);
    // Depth writes are enabled around the copy so that the clear reaches the depth buffer too.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXCopyDisp(xfb, GX_TRUE);
    // Leaves the depth test and depth writes off, so a test that needs them has to call GXSetZMode
    // after Clear, not before.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
  }
};

// Both colours are evaluated once into locals, so passing a call that renders draws a single time.
// An expected value written as a braced list needs its own parentheses, or the preprocessor would
// split it at the commas.
#define EXPECT_RGB_NEAR(actual, expected, tol)                                                         \
  do {                                                                                                 \
    RGB a_ = (actual), e_ = (expected);                                                                \
    for (int c_ = 0; c_ < 3; ++c_)                                                                     \
      EXPECT_NEAR(a_[c_], e_[c_], tol) << "channel " << c_ << " got " << a_[0] << "," << a_[1] << "," << a_[2]; \
  } while (0)

// One combiner case: setup changes the state left by the runner's defaults, and expect computes
// the colour after drawing. The functions capture locals by reference, so a row must be run while
// those locals are alive.
struct Row {
  const char* name;
  std::function<void()> setup;
  std::function<RGB()> expect;
};

TEST_F(GXRender, TextureEnvironmentRows) {
  const RGB v = vtx, t = texel;
  const int va = vtxAlpha, ta = texAlpha;
  auto each = [](std::function<int(int)> f) { return RGB{f(0), f(1), f(2)}; };
  // A second stage that shows the first stage's alpha as colour.
  auto showAlpha = [] {
    // Pixel returns no alpha, so stage 1 outputs the previous stage's alpha through input d, with
    // the other three inputs zero, as a grey.
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_APREV);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  };
  auto stage0 = [](GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d, GXTevOp op = GX_TEV_ADD,
                   GXTevBias bias = GX_TB_ZERO, GXTevScale scale = GX_CS_SCALE_1, GXBool clamp = GX_TRUE) {
    GXSetTevColorIn(GX_TEVSTAGE0, a, b, c, d);
    GXSetTevColorOp(GX_TEVSTAGE0, op, bias, scale, clamp, GX_TEVPREV);
  };
  // Expected values pass Tev its arguments as d, a, b, c, while stage0 takes a, b, c, d. DECAL
  // red, for example, mixes vertex 200 and texel 60 by texture alpha 160: (95 · 200 + 160 · 60) /
  // 255 = 112.
  const std::vector<Row> rows = {
      {"MODULATE", [] { GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE); }, [&] { return each([&](int i) { return Tev(0, 0, v[i], t[i]); }); }},
      {"MODULATE alpha", [&] { GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE); showAlpha(); },
       [&] { int a = Tev(0, 0, va, ta); return RGB{a, a, a}; }},
      {"DECAL", [] { GXSetTevOp(GX_TEVSTAGE0, GX_DECAL); }, [&] { return each([&](int i) { return Tev(0, v[i], t[i], ta); }); }},
      {"BLEND", [] { GXSetTevOp(GX_TEVSTAGE0, GX_BLEND); }, [&] { return each([&](int i) { return Tev(0, v[i], 255, t[i]); }); }},
      {"REPLACE", [] { GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE); }, [&] { return t; }},
      {"PASSCLR", [] { GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR); }, [&] { return v; }},
      {"inputs konst, register, half",
       [&] { stage0(GX_CC_KONST, GX_CC_C0, GX_CC_HALF, GX_CC_RASC); GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K1); },
       [&] {
         const int kk[3] = {k1.r, k1.g, k1.b}, rr[3] = {reg0.r, reg0.g, reg0.b};
         // GX_CC_HALF counts as 128 of 255, slightly over one half. Red is 200 + (127 · 33 + 128 ·
         // 40) / 255 = 236.5, giving 237.
         return each([&](int i) { return Tev(v[i], kk[i], rr[i], 128); });
       }},
      {"SUB", [&] { stage0(GX_CC_ZERO, GX_CC_TEXC, GX_CC_HALF, GX_CC_RASC, GX_TEV_SUB); },
       [&] { return each([&](int i) { return Tev(v[i], 0, t[i], 128, true); }); }},
      {"bias +1/2", [&] { stage0(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_TEV_ADD, GX_TB_ADDHALF); },
       [&] { return each([&](int i) { return Tev(t[i], 0, 0, 0, false, 128); }); }},
      {"bias -1/2", [&] { stage0(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_TEV_ADD, GX_TB_SUBHALF); },
       [&] { return each([&](int i) { return Tev(v[i], 0, 0, 0, false, -128); }); }},
      {"scale 2", [&] { stage0(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2); },
       [&] { return each([&](int i) { return Tev(t[i], 0, 0, 0, false, 0, 2.0); }); }},
      {"scale 4", [&] { stage0(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_4); },
       [&] { return each([&](int i) { return Tev(v[i], 0, 0, 0, false, 0, 4.0); }); }},
      {"scale 1/2", [&] { stage0(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_TEV_ADD, GX_TB_ZERO, GX_CS_DIVIDE_2); },
       [&] { return each([&](int i) { return Tev(t[i], 0, 0, 0, false, 0, 0.5); }); }},
      {"unclamped stage feeds a second",
       [&] {
         // Times four without a clamp, the texel (60, 120, 240) becomes (240, 480, 960), which
         // still fits the signed range.
         stage0(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_4, GX_FALSE);
         GXSetNumTevStages(2);
         GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
         GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ONE, GX_CC_ONE, GX_CC_ZERO, GX_CC_CPREV);
         // Stage 1 subtracts 255: (240, 480, 960) becomes (−15, 225, 705), clamped to (0, 225,
         // 255). Had stage 0 clamped, green would be 255 − 255 = 0, so green tells the two cases
         // apart.
         GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
       },
       [&] { return each([&](int i) { return Tev(Tev(t[i], 0, 0, 0, false, 0, 4.0, false), 255, 255, 0, true); }); }},
  };
  // Comparisons: a = RASC, b = a konstant, c = TEXC, d = REG0's colour.
  struct Cmp {
    GXTevOp op;
    GXTevKColorSel k;
  };
  // Against the vertex colour (200, 100, 50), R8 and GR16 "greater" hit, BGR24 "greater" misses
  // because blue 50 is below 99, and RGB8 "greater" hits on red and blue but not green. The four
  // equality rows are misses and leave REG0's colour.
  const Cmp cmps[] = {{GX_TEV_COMP_R8_GT, GX_TEV_KCSEL_K0},    {GX_TEV_COMP_R8_EQ, GX_TEV_KCSEL_K0},
                      {GX_TEV_COMP_GR16_GT, GX_TEV_KCSEL_K1},  {GX_TEV_COMP_GR16_EQ, GX_TEV_KCSEL_K1},
                      {GX_TEV_COMP_BGR24_GT, GX_TEV_KCSEL_K1}, {GX_TEV_COMP_BGR24_EQ, GX_TEV_KCSEL_K2},
                      {GX_TEV_COMP_RGB8_GT, GX_TEV_KCSEL_K2},  {GX_TEV_COMP_RGB8_EQ, GX_TEV_KCSEL_K0}};
  auto run = [&](const Row& row) {
    SCOPED_TRACE(row.name);
    // Rows share one pipeline, so the defaults are restored before each setup; otherwise a second
    // stage or a konstant choice from an earlier row would leak into the next.
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_1);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    row.setup();
    Clear();
    Quad(VertexColor());
    EXPECT_RGB_NEAR(Pixel(), row.expect(), 2);
  };
  for (const Row& r : rows) run(r);
  const GXColor kcs[4] = {k0, k1, k2, k3};
  for (const Cmp& c : cmps) {
    // Indexing by the difference relies on the selectors K0 to K3 having consecutive values.
    const GXColor kc = kcs[c.k - GX_TEV_KCSEL_K0];
    const RGB kb = {kc.r, kc.g, kc.b}, d = {reg0.r, reg0.g, reg0.b};
    Row row{"compare",
            [&] {
              GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_KONST, GX_CC_TEXC, GX_CC_C0);
              GXSetTevColorOp(GX_TEVSTAGE0, c.op, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
              GXSetTevKColorSel(GX_TEVSTAGE0, c.k);
            },
            [&] {
              auto pack = [](const RGB& x, int n) {
                // Red is the lowest byte and the highest-named channel weighs most. For two
                // channels the vertex gives 100 · 256 + 200 = 25800, against K1's 66 · 256 + 33 =
                // 16929.
                return n == 1 ? x[0] : (n == 2 ? x[1] * 256 + x[0] : x[2] * 65536 + x[1] * 256 + x[0]);
              };
              // The "greater" operations have even values and the equality ones odd, so the low
              // bit tells them apart.
              const bool eq = c.op & 1;
              RGB out;
              for (int i = 0; i < 3; ++i) {
                bool hit;
                // RGB8 operations decide per channel; the others make one decision from the packed
                // value, shared by the three channels. The ranges tested here and below depend on
                // the enumerators' order: R8, GR16, BGR24, then RGB8.
                if (c.op >= GX_TEV_COMP_RGB8_GT) {
                  hit = eq ? v[i] == kb[i] : v[i] > kb[i];
                } else {
                  int n = c.op <= GX_TEV_COMP_R8_EQ ? 1 : (c.op <= GX_TEV_COMP_GR16_EQ ? 2 : 3);
                  hit = eq ? pack(v, n) == pack(kb, n) : pack(v, n) > pack(kb, n);
                }
                // A hit adds c to d, a miss leaves d. With REG0 (40, 80, 120) and a hit in all
                // three channels the result is (100, 200, 255), blue being clamped from 360.
                out[i] = std::min(255, d[i] + (hit ? t[i] : 0));
              }
              return out;
            }};
    // Comparison rows share one name, so the operation's number identifies the one that failed.
    SCOPED_TRACE(static_cast<int>(c.op));
    run(row);
  }
}

TEST_F(GXRender, KonstantSelectorsAndSwapTables) {
  struct K {
    GXTevKColorSel sel;
    RGB expect;
  };
  // The fractions are eighths of full scale: 6/8 is 191 to 192, within the tolerance. A selector
  // for a single component copies it to the three channels, so K2_G gives 210 throughout.
  const K ks[] = {{GX_TEV_KCSEL_8_8, {255, 255, 255}}, {GX_TEV_KCSEL_6_8, {192, 192, 192}},
                  {GX_TEV_KCSEL_1_8, {32, 32, 32}},    {GX_TEV_KCSEL_K1, {k1.r, k1.g, k1.b}},
                  {GX_TEV_KCSEL_K2_G, {k2.g, k2.g, k2.g}}, {GX_TEV_KCSEL_K3_A, {k3.a, k3.a, k3.a}}};
  for (const K& k : ks) {
    SCOPED_TRACE(static_cast<int>(k.sel));
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevKColorSel(GX_TEVSTAGE0, k.sel);
    Clear();
    Quad(VertexColor());
    EXPECT_RGB_NEAR(Pixel(), k.expect, 2);
  }
  // Konstant alpha through the alpha combiner, shown by a second stage.
  GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_1);
  GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
  // The blue of K0, 90, is used as an alpha here, which shows that the alpha selector can take a
  // colour component.
  GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_B);
  GXSetNumTevStages(2);
  GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
  GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_APREV);
  GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  Clear();
  Quad(VertexColor());
  EXPECT_RGB_NEAR(Pixel(), (RGB{k0.b, k0.b, k0.b}), 2);
  // A red/blue swap table on the texture and on the rasterised colour.
  GXSetNumTevStages(1);
  GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_BLUE, GX_CH_GREEN, GX_CH_RED, GX_CH_ALPHA);
  GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
  // The first selector applies to the rasterised colour, the second to the texture. Just the
  // texture is swapped here, so (60, 120, 240) shows as (240, 120, 60).
  GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP1);
  Clear();
  Quad(VertexColor());
  EXPECT_RGB_NEAR(Pixel(), (RGB{texel[2], texel[1], texel[0]}), 2);
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  // The selectors are now exchanged: the vertex colour (200, 100, 50) shows as (50, 100, 200).
  GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP1, GX_TEV_SWAP0);
  Clear();
  Quad(VertexColor());
  EXPECT_RGB_NEAR(Pixel(), (RGB{vtx[2], vtx[1], vtx[0]}), 2);
}

// The alpha half: CA_ONE is the konstant alpha (1.0 unless selected), the A8
// comparisons compare alphas, the colour comparisons the stage's colour
// inputs.  A second stage shows the alpha as colour.
TEST_F(GXRender, AlphaCombinerKonstantAndComparisons) {
  GXSetNumTevStages(2);
  GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
  GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_APREV);
  GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  // Stage 0's colour inputs a and b are set for the R8 rows below, whose alpha comparison reads
  // them instead of the alpha inputs a and b.
  GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_KONST, GX_CC_ZERO, GX_CC_ZERO);
  GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
  struct A {
    GXTevAlphaArg a, b, c, d;
    GXTevOp op;
    GXTevKAlphaSel ksel;
    int expect;
  };
  const int ta = texAlpha;
  // The rasterised alpha 128 against K0's 70 gives a hit for "greater", so the texture alpha 160
  // comes through, and 0 for equality. Comparing the rasterised alpha with itself gives the
  // equality hit.
  const A rows[] = {
      {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ONE, GX_TEV_ADD, GX_TEV_KASEL_1, 255},
      {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST, GX_TEV_ADD, GX_TEV_KASEL_K0_A, k0.a},
      {GX_CA_RASA, GX_CA_KONST, GX_CA_TEXA, GX_CA_ZERO, GX_TEV_COMP_A8_GT, GX_TEV_KASEL_K0_A, vtxAlpha > k0.a ? ta : 0},
      {GX_CA_RASA, GX_CA_KONST, GX_CA_TEXA, GX_CA_ZERO, GX_TEV_COMP_A8_EQ, GX_TEV_KASEL_K0_A, 0},
      {GX_CA_RASA, GX_CA_RASA, GX_CA_TEXA, GX_CA_ZERO, GX_TEV_COMP_A8_EQ, GX_TEV_KASEL_K0_A, ta},
      // Red of RASC (200) against red of K0 (10).
      {GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA, GX_CA_ZERO, GX_TEV_COMP_R8_GT, GX_TEV_KASEL_1, ta},
      {GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA, GX_CA_ZERO, GX_TEV_COMP_R8_EQ, GX_TEV_KASEL_1, 0},
  };
  for (const A& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.op));
    GXSetTevAlphaIn(GX_TEVSTAGE0, r.a, r.b, r.c, r.d);
    GXSetTevAlphaOp(GX_TEVSTAGE0, r.op, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, r.ksel);
    Clear();
    Quad(VertexColor());
    EXPECT_RGB_NEAR(Pixel(), (RGB{r.expect, r.expect, r.expect}), 2);
  }
}

TEST_F(GXRender, AlphaCompareBlendingAndLogic) {
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  // GREATER 128 AND ALWAYS: alpha 200 passes, 100 fails.
  GXSetAlphaCompare(GX_GREATER, 128, GX_AOP_AND, GX_ALWAYS, 0);
  Clear();
  Quad(0x102030C8);
  EXPECT_RGB_NEAR(Pixel(), (RGB{0x10, 0x20, 0x30}), 2);
  Clear();
  Quad(0x10203064);
  // No tolerance is needed, since a rejected pixel keeps the clear colour exactly.
  EXPECT_RGB_NEAR(Pixel(), (RGB{0, 0, 0}), 0);
  // The test must be opened again: the second quad of twoPasses has alpha 128, which "greater than
  // 128" would reject.
  GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);

  // These are the colours of the two quads below, 0x3264C8 as the destination and 0xFA3200 as the
  // source; change them together.
  const RGB d = {50, 100, 200}, s = {250, 50, 0};
  auto twoPasses = [&](GXBlendMode mode, GXBlendFactor sf, GXBlendFactor df, GXLogicOp op) {
    Clear();
    // Blending is off for the first quad, so the destination holds exactly d before the tested
    // mode is applied.
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    Quad(0x3264C8FF);
    GXSetBlendMode(mode, sf, df, op);
    Quad(0xFA320080);  // alpha 128
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    return Pixel();
  };
  RGB half;
  // Source weight 128/255, destination weight 127/255: red is (250 · 128 + 50 · 127) / 255 =
  // 150.4, so (150, 75, 100) overall.
  for (int i = 0; i < 3; ++i) half[i] = static_cast<int>(std::floor((s[i] * 128 + d[i] * 127) / 255.0 + 0.5));
  EXPECT_RGB_NEAR(twoPasses(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_COPY), half, 2);
  // Subtraction is destination minus source, with 50 − 250 clamped to 0. The factors passed have
  // no part in the expected value.
  EXPECT_RGB_NEAR(twoPasses(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY), (RGB{0, 50, 200}), 2);
  EXPECT_RGB_NEAR(twoPasses(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_XOR), (RGB{50 ^ 250, 100 ^ 50, 200 ^ 0}), 0);
  // Destination alpha reads 255: the frame buffer has no alpha.
  EXPECT_RGB_NEAR(twoPasses(GX_BM_BLEND, GX_BL_INVDSTALPHA, GX_BL_DSTALPHA, GX_LO_COPY), d, 1);
  // Colour factors read the other side's colour.
  RGB mod;
  // Red is 250 · 50 / 255 = 49. The same product is expected twice: the source scaled by the
  // destination, and the destination scaled by the source.
  for (int i = 0; i < 3; ++i) mod[i] = static_cast<int>(std::floor(s[i] * d[i] / 255.0 + 0.5));
  EXPECT_RGB_NEAR(twoPasses(GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_ZERO, GX_LO_COPY), mod, 2);
  EXPECT_RGB_NEAR(twoPasses(GX_BM_BLEND, GX_BL_ZERO, GX_BL_SRCCLR, GX_LO_COPY), mod, 2);
}

TEST_F(GXRender, DepthTestAndZTextureBias) {
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  Clear();
  // Set after Clear, which turns the depth test off on its way out.
  GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
  // Under the 0..1 orthographic projection depth is −z: 0 is nearest.
  Quad(0xFF0000FF, -0.5f);   // depth 0.5
  Quad(0x00FF00FF, -0.25f);  // depth 0.25: nearer, drawn
  Quad(0x0000FFFF, -0.9f);   // depth 0.9: hidden
  EXPECT_RGB_NEAR(Pixel(), (RGB{0, 255, 0}), 0);
  uint32_t z = 0;
  GXPeekZ(32, 24, &z);
  // The peeked depth is a 24-bit integer, so 0.25 is about 4194304. It belongs to the green quad,
  // which shows that the hidden blue one wrote no depth.
  EXPECT_NEAR(static_cast<double>(z), 0.25 * 16777215, 2);

  // A Z8 texture of zeros on the last stage adds only the 24-bit bias.
  alignas(32) static uint8_t zeros[32] = {};
  GXTexObj zt;
  GXInitTexObj(&zt, zeros, 8, 4, GX_TF_Z8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXLoadTexObj(&zt, GX_TEXMAP1);
  GXSetNumTevStages(2);
  GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
  GXSetTevOp(GX_TEVSTAGE1, GX_PASSCLR);
  GXSetZTexture(GX_ZT_ADD, GX_TF_Z8, 0x100000);
  // The biased depth is farther than the 0.25 already stored, so GX_LEQUAL could reject the quad;
  // GX_ALWAYS lets it write.
  GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
  Quad(0xFFFFFFFF, -0.5f);
  GXPeekZ(32, 24, &z);
  // About 8388608 + 1048576 = 9437184, well below the 24-bit maximum, so the sum does not wrap.
  EXPECT_NEAR(static_cast<double>(z), 0.5 * 16777215 + 0x100000, 2);
  GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z8, 0);
}

TEST_F(GXRender, FogHalfWayGivesHalfTheFogColour) {
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  // At depth 0.5 with near 1 and far 3 the eye distance is 1.5: half-way
  // between start 1 and end 2.
  GXSetFog(GX_FOG_LIN, 1.0f, 2.0f, 1.0f, 3.0f, GXColor{0, 200, 100, 255});
  Clear();
  Quad(VertexColor(), -0.5f);
  // The distance follows the perspective formula far · near / (far − depth · (far − near)) = 3 /
  // (3 − 0.5 · 2) = 1.5. Half of (200, 100, 50) plus half of (0, 200, 100) is (100, 150, 75).
  EXPECT_RGB_NEAR(Pixel(), (RGB{100, 150, 75}), 2);
  GXSetFog(GX_FOG_NONE, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
}

TEST_F(GXRender, LightingRows) {
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  GXSetChanAmbColor(GX_COLOR0A0, GXColor{40, 40, 40, 255});
  GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
  const float up[3] = {0, 0, 1};
  // Renders a quad under one light and returns its pixel. The light starts with constant
  // attenuation 1; init runs afterwards, so a case can override just what it is about.
  auto light = [&](GXAttnFn attn, const std::function<void(GXLightObj&)>& init) {
    GXLightObj l;
    std::memset(&l, 0, sizeof l);
    GXInitLightColor(&l, GXColor{200, 200, 200, 255});
    GXInitLightAttn(&l, 1, 0, 0, 1, 0, 0);
    init(l);
    GXLoadLightObjImm(&l, GX_LIGHT0);
    // Ambient and material both come from registers, so the vertex colour given to Quad does not
    // influence the result.
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, attn);
    Clear();
    // A small quad around the sampled pixel, so per-vertex lighting is even.
    Quad(0xFFFFFFFF, -0.5f, 31, 23, 34, 26, up);
    return Pixel();
  };
  // A directional light at 60° to the normal: half intensity plus ambient.
  const float s60 = std::sin(static_cast<float>(M_PI) / 3), c60 = 0.5f;
  // At a distance of about 1e7 the light's rays are practically parallel across the quad. The
  // cosine is 0.5, so the result is 40 + 200 · 0.5 = 140.
  EXPECT_RGB_NEAR(light(GX_AF_NONE, [&](GXLightObj& l) { GXInitLightPos(&l, s60 * 1e7f, 0, c60 * 1e7f); }),
                  (RGB{140, 140, 140}), 2);
  // A spot light that points away: outside its cone, ambient only.
  EXPECT_RGB_NEAR(light(GX_AF_SPOT,
                        [&](GXLightObj& l) {
                          // Seen from this light, the quad lies about 967 units sideways and 10.5
                          // below, some 89° off the downward axis and far outside the 20° cutoff.
                          GXInitLightPos(&l, 1000, 24, 10);
                          GXInitLightDir(&l, 0, 0, -1);
                          GXInitLightSpot(&l, 20.0f, GX_SP_COS2);
                        }),
                  (RGB{40, 40, 40}), 2);
  // k1 attenuation: 1 / (1 + 0.01 · 100) halves the light straight above.
  EXPECT_RGB_NEAR(light(GX_AF_SPOT,
                        [&](GXLightObj& l) {
                          // The light sits above the centre of the small quad, which is at z =
                          // −0.5, so the distance is 100 and the angle to the normal nearly zero:
                          // 40 + 200 · 0.5 = 140.
                          GXInitLightPos(&l, 32.5f, 24.5f, 99.5f);
                          GXInitLightDir(&l, 0, 0, -1);
                          GXInitLightSpot(&l, 0, GX_SP_OFF);
                          GXInitLightAttnK(&l, 1.0f, 0.01f, 0.0f);
                        }),
                  (RGB{140, 140, 140}), 2);
  GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
}

TEST_F(GXRender, TextureCoordinateGenerators) {
  // A 2×2 texture of four colours, sampled nearest; each generator below
  // lands the sampled pixel on texel (1, 0).
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
  alignas(32) static uint8_t tex[64];
  // A 2×2 image still takes a whole 4×4 block, hence 64 bytes. Texel (1, 0) is the green one.
  ASSERT_TRUE(HostGXEncodeTexture(GX_TF_RGBA8, rgba.data(), 2, 2, tex, sizeof tex));
  GXTexObj obj;
  GXInitTexObj(&obj, tex, 2, 2, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&obj, GX_TEXMAP0);
  GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
  const RGB green = {0, 255, 0};
  const float up[3] = {3, 4, 0};
  Mtx m;
  struct Gen {
    const char* name;
    std::function<void()> setup;
    uint32_t x, y;
    bool normals;
  };
  const Gen gens[] = {
      {"from position",
       [&] {
         PSMTXIdentity(m);
         // Scales pixel positions to 0..1. Pixel (48, 12) has its centre at s = 48.5 / 64 = 0.76
         // and t = 12.5 / 48 = 0.26, inside texel (1, 0).
         m[0][0] = 1.0f / 64;
         m[1][1] = 1.0f / 48;
         GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX2x4);
         GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_POS, GX_TEXMTX0);
       },
       48, 12, false},
      {"from normal, normalised, with a post matrix",
       [&] {
         // The normal (3, 4, 0) normalises to (0.6, 0.8, 0); this matrix then gives s = 0.5 · 0.6
         // + 0.5 = 0.8, t = 0.5 − 0.5 · 0.8 = 0.1 and q = 1.
         Mtx post = {{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {0, 0, 0, 1}};
         GXLoadTexMtxImm(post, GX_PTTEXMTX0, GX_MTX3x4);
         GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_NRM, GX_IDENTITY, GX_TRUE, GX_PTTEXMTX0);
       },
       16, 36, true},
      {"projective 3x4",
       [&] {
         PSMTXIdentity(m);
         // Pixel (20, 4) starts at s = 0.32, t = 0.09, in the red texel. Dividing by q gives 0.64
         // and 0.19, in the green one, so a missing divide would be noticed.
         m[2][2] = 0.5f;  // q = 0.5 doubles s/q and t/q
         m[2][3] = 0.0f;
         GXLoadTexMtxImm(m, GX_TEXMTX1, GX_MTX3x4);
         GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_TEX0, GX_TEXMTX1);
       },
       20, 4, false},
  };
  for (const Gen& g : gens) {
    SCOPED_TRACE(g.name);
    GXSetNumTexGens(1);
    g.setup();
    Clear();
    Quad(0xFFFFFFFF, -0.5f, 0, 0, 64, 48, g.normals ? up : nullptr);
    EXPECT_RGB_NEAR(Pixel(g.x, g.y), green, 2);
  }
  // SRTG: the channel colour's red and green (200, 40) pick texel (1, 0).
  GXSetNumTexGens(2);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_SRTG, GX_TG_COLOR0, GX_IDENTITY);
  // The stage now samples with coordinate 1. At pixel (4, 40) coordinate 0 would land on blue, so
  // green must come from the colour.
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD1, GX_TEXMAP0, GX_COLOR0A0);
  Clear();
  Quad(0xC82800FF);
  EXPECT_RGB_NEAR(Pixel(4, 40), green, 2);
  // BUMP0: the light along the tangent pushes s by 1 (clamped to texel 1).
  GXLightObj l;
  std::memset(&l, 0, sizeof l);
  GXInitLightPos(&l, 1e7f, 0, 0);
  GXLoadLightObjImm(&l, GX_LIGHT0);
  // Bump mapping offsets an already generated coordinate, so coordinate 0 stays set up as its
  // source. The quad must also carry the tangent and binormal, which Quad sends when given a
  // normal.
  GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_BUMP0, GX_TG_TEXCOORD0, GX_IDENTITY);
  const float n[3] = {0, 0, 1};
  Clear();
  Quad(0xFFFFFFFF, -0.5f, 0, 0, 64, 48, n);
  EXPECT_RGB_NEAR(Pixel(8, 8), green, 2);
  // An indirect offset of one texel in s from an IA8 texture (alpha 129,
  // intensity 128; 8-bit offsets biased by −128, matrix 0.5 × 2^1).
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
  alignas(32) static uint8_t ind[32];
  for (int i = 0; i < 16; ++i) {
    // IA8 stores alpha before intensity. After the bias, alpha gives 129 − 128 = 1 for s and
    // intensity 128 − 128 = 0 for t.
    ind[2 * i] = 129;
    ind[2 * i + 1] = 128;
  }
  GXTexObj indObj;
  GXInitTexObj(&indObj, ind, 4, 4, GX_TF_IA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
  GXInitTexObjLOD(&indObj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
  GXLoadTexObj(&indObj, GX_TEXMAP1);
  GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetNumIndStages(1);
  GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP1);
  GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_1, GX_ITS_1);
  const float mtx[2][3] = {{0.5f, 0, 0}, {0, 0.5f, 0}};
  GXSetIndTexMtx(GX_ITM_0, mtx, 1);
  GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_STU, GX_ITM_0, GX_ITW_OFF, GX_ITW_OFF, GX_FALSE,
                   GX_FALSE, GX_ITBA_OFF);
  Clear();
  Quad(0xFFFFFFFF);
  EXPECT_RGB_NEAR(Pixel(8, 8), green, 2);
  // The control case: with the indirect lookup detached, the same pixel must return to red, which
  // shows that the offset caused the green.
  GXSetTevDirect(GX_TEVSTAGE0);
  Clear();
  Quad(0xFFFFFFFF);
  EXPECT_RGB_NEAR(Pixel(8, 8), (RGB{255, 0, 0}), 2);  // without the offset, texel (0, 0)
  GXSetNumIndStages(0);
}

TEST_F(GXRender, CullingAndLines) {
  GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
  // Quad() winds its corners clockwise on screen: a front face.
  GXSetCullMode(GX_CULL_BACK);
  Clear();
  Quad(0xFFFFFFFF);
  EXPECT_RGB_NEAR(Pixel(), (RGB{255, 255, 255}), 0);
  GXSetCullMode(GX_CULL_FRONT);
  Clear();
  Quad(0xFFFFFFFF);
  EXPECT_RGB_NEAR(Pixel(), (RGB{0, 0, 0}), 0);
  GXSetCullMode(GX_CULL_ALL);
  Clear();
  Quad(0xFFFFFFFF);
  EXPECT_RGB_NEAR(Pixel(), (RGB{0, 0, 0}), 0);
  GXSetCullMode(GX_CULL_NONE);

  // A line of width 12 sixths is 2 pixels wide; lines are never culled.
  GXSetCullMode(GX_CULL_FRONT);
  GXSetLineWidth(12, GX_TO_ZERO);
  Clear();
  Describe();
  // Describe was called without normals, so a vertex here is position, colour and coordinate.
  GXBegin(GX_LINES, GX_VTXFMT0, 2);
  GXPosition3f32(0, 24, -0.5f);
  GXColor1u32(0xFFFFFFFF);
  GXTexCoord2f32(0, 0);
  GXPosition3f32(64, 24, -0.5f);
  GXColor1u32(0xFFFFFFFF);
  GXTexCoord2f32(1, 0);
  GXEnd();
  GXSetCullMode(GX_CULL_NONE);
  int lit = 0;
  // Scans eight rows around the line and counts the bright ones, so a line that is too wide fails
  // as well as one that is missing.
  for (uint32_t y = 20; y < 28; ++y) lit += Pixel(32, y)[0] > 128;
  EXPECT_EQ(lit, 2);
  // A width of 2 centred on y = 24 covers 23 to 25, which is exactly pixel rows 23 and 24.
  EXPECT_EQ(Pixel(32, 23)[0], 255);
  EXPECT_EQ(Pixel(32, 24)[0], 255);
}

TEST_F(GXRender, FlushedTexelsAreDecodedAgain) {
  GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
  Clear();
  Quad(0xFFFFFFFF);
  EXPECT_RGB_NEAR(Pixel(), texel, 2);
  // The baseline is taken after the first draw, so a decode done by then does not count towards
  // the checks below.
  const uint32_t decodes = HostGXTextureDecodeCount();
  // The same object loaded again: nothing to decode.
  GXLoadTexObj(&m_TexObj, GX_TEXMAP0);
  EXPECT_EQ(HostGXTextureDecodeCount(), decodes);
  // New texels and a flush: the next load decodes them.
  std::vector<uint8_t> white(16 * 4, 255);
  ASSERT_TRUE(HostGXEncodeTexture(GX_TF_RGBA8, white.data(), 4, 4, m_Tex, sizeof m_Tex));
  // The texels change at the same address and through the same texture object, so the flush is
  // what announces the new contents.
  DCFlushRange(m_Tex, sizeof m_Tex);
  GXLoadTexObj(&m_TexObj, GX_TEXMAP0);
  // Checked before drawing: the decode is counted by the load itself.
  EXPECT_EQ(HostGXTextureDecodeCount(), decodes + 1);
  Clear();
  Quad(0xFFFFFFFF);
  EXPECT_RGB_NEAR(Pixel(), (RGB{255, 255, 255}), 0);
  // An invalid object binds as no texture: transparent black.
  GXTexObj bad;
  // A width of 2000 is beyond the 1024 texels GX allows, which makes the object invalid.
  GXInitTexObj(&bad, m_Tex, 2000, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXLoadTexObj(&bad, GX_TEXMAP0);
  Clear();
  Quad(0xFFFFFFFF);
  EXPECT_RGB_NEAR(Pixel(), (RGB{0, 0, 0}), 0);
}

}  // namespace

// The drawing calls: set-ups and OR colours of the plot types, lines,
// strips, sprites and their rotations, clears, the 3D plane, the textured
// material and the reports.
#include <cmath>
#include <string>

#include "QF2DFixture.h"
#include "QFMaterial/WIIMaterial.h"
#include "Support/TestMaterials.h"

namespace {

using QF2DDraw = QF2DFixture;

// The start of the blend line of the pipeline state: mode, source and
// destination factor.  (The logic operation counts only in GX_BM_LOGIC mode,
// so the pipeline mirror does not send it with a blend.)
std::string Blend(GXBlendMode Mode, GXBlendFactor Src, GXBlendFactor Dst, GXLogicOp) {
  // The enumerators are sent as plain integers, and the closing space ends the last field, so a
  // prefix comparison can't match a longer number. GX_BM_BLEND with GX_BL_SRCALPHA and
  // GX_BL_INVSRCALPHA gives "blend 1 4 5 ".
  return "blend " + std::to_string(Mode) + " " + std::to_string(Src) + " " + std::to_string(Dst) + " ";
}

// One row of expectations per plot type, used twice by the test below: once for a strip without a
// bitmap and once for a sprite. The OR values are merged into the caller's colour, so 0x000000FF
// forces full alpha and 0 leaves the colour as given.
struct tPlotCase {
  tQF2DPlotType m_Type;
  std::string m_UntexturedBlend;
  uint32_t m_UntexturedOr;
  std::string m_TexturedBlend;
  uint32_t m_TexturedOr;
  GXTevMode m_TexturedStage;
};

// Without a bitmap, the solid and modulate types turn blending off and force alpha to 0xFF. With a
// bitmap they blend by source alpha, and solid also ORs the colour to white because its stage
// shows the texel alone. The two additive types use GX_BL_ONE as destination factor in both halves
// of the row.
const tPlotCase PLOT_CASES[] = {
    {QF2D_PLOTSOLID, Blend(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP), 0x000000FF,
     Blend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP), 0xFFFFFFFF, GX_REPLACE},
    {QF2D_PLOTMODULATE, Blend(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP), 0x000000FF,
     Blend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP), 0x000000FF, GX_MODULATE},
    {QF2D_PLOTMODULATEALPHA, Blend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR), 0,
     Blend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP), 0, GX_MODULATE},
    {QF2D_PLOTADDMODULATE, Blend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP), 0,
     Blend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP), 0, GX_MODULATE},
    {QF2D_PLOTADDMODULATEALPHA, Blend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP), 0,
     Blend(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_NOOP), 0, GX_MODULATE},
};

// Stage 0's colour inputs as the state shows them: "a,b,c,d".
std::string StageColourIn(const HostGXRecordedDraw& Draw) {
  // The search text is 10 characters long, so At + 10 is where the first input starts, and the
  // list runs to the next space. Taking the first match is what selects stage 0. The placeholder
  // keeps a state without stages from indexing with npos.
  const size_t At = Draw.state.find("colour in ");
  if (At == std::string::npos) return "<no stage>";
  return Draw.state.substr(At + 10, Draw.state.find(' ', At + 10) - (At + 10));
}

TEST_F(QF2DDraw, EachPlotTypeBindsItsSetUpWithItsOrColour) {
  tWIIBitmap* pBitmap = FakeGraphics_NewBitmap("sprite", nullptr);
  FakeGraphics_SetBitmapSize(pBitmap, 16, 16, 16, 16, tQFBitmap::BITMAP_NORMAL);
  // The alpha byte is zero so that an OR colour shows: 0x12345600 becomes 0x123456FF under
  // 0x000000FF and stays as it is under 0.
  const uint32_t Col = 0x12345600;
  const std::string Zero = std::to_string(GX_CC_ZERO), TexC = std::to_string(GX_CC_TEXC);
  for (const tPlotCase& c : PLOT_CASES) {
    SCOPED_TRACE(c.m_Type);
    const tQF2DCoordCol Strip[3] = {{0, 0, Col}, {10, 0, Col}, {0, 10, Col}};
    QF2D_PlotStrip(Strip, 3, c.m_Type);
    // The reference points into the recording, so the checks on the untextured draw are finished
    // before the sprite below adds another one.
    const HostGXRecordedDraw& Plain = LastDraw();
    EXPECT_EQ(Colour(Plain.vertices[0]), Col | c.m_UntexturedOr);
    EXPECT_EQ(StateLine(Plain, "blend ").substr(0, c.m_UntexturedBlend.size()), c.m_UntexturedBlend);
    // The fields are compare enable, function and write enable. Here that is test off, GX_ALWAYS
    // and no depth writes, which leaves the depth buffer untouched by 2D drawing. Seven characters
    // cover exactly these three fields.
    EXPECT_EQ(StateLine(Plain, "z ").substr(0, 7), "z 0 7 0");
    EXPECT_EQ(StageColourIn(Plain).find(TexC), std::string::npos) << StageColourIn(Plain);
    EXPECT_TRUE(Plain.textures.empty());

    // Just the call list is emptied. The earlier draw stays in the recording, and LastDraw takes
    // the newest one.
    Rec().calls.clear();
    QF2D_SpritePlot(pBitmap, 0.0f, 0.0f, c.m_Type, Col);
    const HostGXRecordedDraw& Textured = LastDraw();
    EXPECT_EQ(Colour(Textured.vertices[0]), Col | c.m_TexturedOr);
    EXPECT_EQ(StateLine(Textured, "blend ").substr(0, c.m_TexturedBlend.size()), c.m_TexturedBlend);
    EXPECT_EQ(StateLine(Textured, "z ").substr(0, 7), "z 0 7 0");
    // Replace: d is the texel; modulate: the texel is a factor and d is zero.
    const std::string In = StageColourIn(Textured);
    // The combiner adds d to a mix of a and b weighted by c. With a, b and c at zero the texel in
    // d passes through unchanged, so the vertex colour has no effect. For modulate, the text after
    // the last comma is d, which has to be zero so that nothing is added to the product.
    if (c.m_TexturedStage == GX_REPLACE)
      EXPECT_EQ(In, Zero + "," + Zero + "," + Zero + "," + TexC);
    else
      EXPECT_TRUE(In.find(TexC) != std::string::npos && In.substr(In.rfind(',') + 1) == Zero) << In;
    // The size is asserted before the element is read. A failure ends the whole test, so the plot
    // types after it are not tried either.
    ASSERT_EQ(Textured.textures.size(), 1u);
    EXPECT_EQ(Textured.textures[0].map, uint32_t(GX_TEXMAP0));
    EXPECT_EQ(Textured.textures[0].image, pBitmap->GetImageData());
    // The draw's state shows what is bound, while the loads show that the bitmap was really sent.
    // The last load is the one that counts, since a later load to the same map replaces an earlier
    // one.
    const std::vector<TestTextureLoad> Loads = TestBitmap_Loads(Rec());
    ASSERT_FALSE(Loads.empty());
    EXPECT_EQ(Loads.back().m_pImage, pBitmap->GetImageData());
    EXPECT_EQ(Loads.back().m_Map, uint32_t(GX_TEXMAP0));
  }
}

// The solid textured set-up ORs in 0xFFFFFFFF, so the caller's colour is lost, alpha included.
// Transparent black, a mixed colour and a half-transparent red all have to end up as 0xFFFFFFFF on
// each vertex.
TEST_F(QF2DDraw, SolidTextureDrawsWithWhiteOpaqueVertexColoursWhateverTheColour) {
  tWIIBitmap* pBitmap = FakeGraphics_NewBitmap("sprite", nullptr);
  FakeGraphics_SetBitmapSize(pBitmap, 8, 8, 8, 8, tQFBitmap::BITMAP_NORMAL);
  for (uint32_t Col : {0x00000000u, 0x12345678u, 0xFF000080u}) {
    QF2D_SpritePlot(pBitmap, 10.0f, 10.0f, QF2D_PLOTSOLID, Col);
    for (const HostGXRecordedVertex& v : LastDraw().vertices) EXPECT_EQ(Colour(v), 0xFFFFFFFFu) << std::hex << Col;
  }
}

TEST_F(QF2DDraw, LinesTakeTheirWidthInSixthsAndTheirColours) {
  const tQF2DCoord From = {10.0f, 20.0f}, To = {30.0f, 40.0f};
  // The hardware takes the width in sixths of a pixel, and the value sent is kept within 6 to 255.
  // 2.5 gives 15 and 4 gives 24, while 0.5 would give 3 and is raised to 6. 1000 would give 6000
  // and stops at 255. NaN and negative widths take the minimum.
  struct {
    float m_Width;
    const char* m_pArgs;
  } Widths[] = {{2.5f, "15, 0"}, {0.5f, "6, 0"}, {1.0f, "6, 0"}, {4.0f, "24, 0"}, {1000.0f, "255, 0"},
                {std::nanf(""), "6, 0"}, {-3.0f, "6, 0"}};
  for (const auto& w : Widths) {
    QF2D_PlotLine(&From, &To, 0x11223344, w.m_Width);
    EXPECT_EQ(LastArgs("GXSetLineWidth"), w.m_pArgs) << w.m_Width;
    const HostGXRecordedDraw& Draw = LastDraw();
    EXPECT_EQ(Draw.primitive, uint32_t(GX_LINES));
    ASSERT_EQ(Draw.vertices.size(), 2u);
    // The plot type's OR colour is not applied to this form.
    EXPECT_EQ(Colour(Draw.vertices[1]), 0x11223344u);
    EXPECT_EQ(Draw.vertices[1].pos[0], 30.0f);
  }

  // This form has no width argument and draws at the minimum of 6. Unlike the form above, it
  // applies the plot type's OR colour, so 0x10203000 becomes 0x102030FF.
  const tQF2DCoordCol A = {1.0f, 2.0f, 0x10203000}, B = {3.0f, 4.0f, 0x40506000};
  QF2D_PlotLine(&A, &B, QF2D_PLOTMODULATE);
  EXPECT_EQ(LastArgs("GXSetLineWidth"), "6, 0");
  EXPECT_EQ(Colour(LastDraw().vertices[0]), 0x102030FFu);
  EXPECT_EQ(Colour(LastDraw().vertices[1]), 0x405060FFu);

  // The depth given by the caller is negated on its way to the vertex: 0.25 is recorded as -0.25
  // and -0.5 as 0.5. QF2D_PLOTMODULATEALPHA has an OR colour of 0, so the alpha of 0x80 survives.
  const tQF2DCoordColZ C = {1.0f, 2.0f, 0.25f, 0x10203040}, D = {3.0f, 4.0f, -0.5f, 0x50607080};
  QF2D_PlotLine(&C, &D, QF2D_PLOTMODULATEALPHA);
  EXPECT_EQ(LastDraw().vertices[0].pos[2], -0.25f);
  EXPECT_EQ(LastDraw().vertices[1].pos[2], 0.5f);
  EXPECT_EQ(Colour(LastDraw().vertices[1]), 0x50607080u);
}

TEST_F(QF2DDraw, TheFourRotationsPlaceTheTextureCorners) {
  tWIIBitmap* pBitmap = FakeGraphics_NewBitmap("arrow", nullptr);
  // A sprite of 12 × 6 in the top-left of a 16 × 8 texture.
  FakeGraphics_SetBitmapSize(pBitmap, 16, 8, 12, 6, tQFBitmap::BITMAP_SPRITE);
  // Texture coordinates stop at the used part of the texture: 12 / 16 = 0.75 across and 6 / 8 =
  // 0.75 down. Running them to 1 would show the unused border.
  const float UMax = 0.75f, VMax = 0.75f;
  const tQF2DBox Box = {{10.0f, 20.0f}, {30.0f, 60.0f}};
  // Each row below is one rotation and each column one texture corner. In row 1 the texture's top
  // edge, from (0, 0) to (umax, 0), runs down the right side of the box, which is a quarter turn
  // clockwise with Y pointing down.
  const float L = 10, T = 20, R = 30, B = 60;
  // Box corner of texture corners (0, 0), (umax, 0), (0, vmax), (umax, vmax).
  const float Expected[4][4][2] = {
      {{L, T}, {R, T}, {L, B}, {R, B}},
      {{R, T}, {R, B}, {L, T}, {L, B}},
      {{R, B}, {L, B}, {R, T}, {L, T}},
      {{L, B}, {L, T}, {R, B}, {R, T}},
  };
  // The texture coordinates keep the same vertex order in all four rotations. Only the box corners
  // move, so a rotation changes positions and never the UVs.
  const float UV[4][2] = {{0, 0}, {UMax, 0}, {0, VMax}, {UMax, VMax}};
  for (int32_t Rotate = 0; Rotate < 4; ++Rotate) {
    QF2D_SpriteScale(pBitmap, &Box, QF2D_PLOTMODULATE, 0xFFFFFFFF, Rotate);
    const HostGXRecordedDraw& Draw = LastDraw();
    EXPECT_EQ(Draw.primitive, uint32_t(GX_TRIANGLESTRIP));
    ASSERT_EQ(Draw.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Draw.vertices[i].pos[0], Expected[Rotate][i][0]) << Rotate << " " << i;
      EXPECT_EQ(Draw.vertices[i].pos[1], Expected[Rotate][i][1]) << Rotate << " " << i;
      EXPECT_EQ(Draw.vertices[i].tex[0][0], UV[i][0]) << Rotate << " " << i;
      EXPECT_EQ(Draw.vertices[i].tex[0][1], UV[i][1]) << Rotate << " " << i;
    }
  }
  // The plain sprite: quads through top-left, bottom-left, bottom-right, top-right.
  QF2D_SpriteScale(pBitmap, &Box, QF2D_PLOTMODULATE, 0xFFFFFFFF);
  const HostGXRecordedDraw& Quad = LastDraw();
  EXPECT_EQ(Quad.primitive, uint32_t(GX_QUADS));
  const float QuadCorners[4][4] = {{L, T, 0, 0}, {L, B, 0, VMax}, {R, B, UMax, VMax}, {R, T, UMax, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Quad.vertices[i].pos[0], QuadCorners[i][0]);
    EXPECT_EQ(Quad.vertices[i].pos[1], QuadCorners[i][1]);
    EXPECT_EQ(Quad.vertices[i].tex[0][0], QuadCorners[i][2]);
    EXPECT_EQ(Quad.vertices[i].tex[0][1], QuadCorners[i][3]);
  }
  // A sprite plotted at its own size turns its box with it.
  QF2D_SpritePlot(pBitmap, 100.0f, 200.0f, QF2D_PLOTMODULATE, 0xFFFFFFFF, 1);
  // A quarter turn swaps the 12 × 6 sprite to 6 × 12, so its box runs from (100, 200) to (106,
  // 212). Vertex 1 carries texture corner (umax, 0), which rotation 1 places at the bottom right.
  EXPECT_EQ(LastDraw().vertices[1].pos[0], 106.0f);
  EXPECT_EQ(LastDraw().vertices[1].pos[1], 212.0f);
}

// Each call below has exactly one bad argument. The draw count is checked once after all of them,
// so a single draw from any of the calls fails the test.
TEST_F(QF2DDraw, OutOfRangePlotTypesAndRotationsAreReportedAndDrawNothing) {
  tWIIBitmap* pBitmap = FakeGraphics_NewBitmap("sprite", nullptr);
  const tQF2DCoordCol Strip[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const tQF2DBox Box = {{0, 0}, {8, 8}};
  QF2D_PlotStrip(Strip, 3, static_cast<tQF2DPlotType>(6));
  QF2D_PlotStrip(Strip, 3, QF2D_INVALID);
  QF2D_SpritePlot(pBitmap, 0, 0, static_cast<tQF2DPlotType>(-1), 0);
  QF2D_SpriteScale(pBitmap, &Box, QF2D_PLOTSOLID, 0, 4);
  QF2D_SpriteScale(pBitmap, &Box, QF2D_PLOTSOLID, 0, -1);
  QF2D_SpriteScale(nullptr, &Box, QF2D_PLOTSOLID, 0, 0);
  QF2D_SpriteScale(pBitmap, nullptr, QF2D_PLOTSOLID, 0, 0);
  QF2D_SpritePlot(nullptr, 0, 0, QF2D_PLOTSOLID, 0);
  EXPECT_TRUE(Rec().draws.empty());
  // A release build makes no reports, so the counts hold for the development build alone. That
  // nothing is drawn holds for both.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.CountContaining("Invalid 2D plot type (6)"), 1);
    EXPECT_EQ(m_Asserts.CountContaining("Invalid 2D plot type (0)"), 1);
    EXPECT_EQ(m_Asserts.CountContaining("Invalid 2D plot type (-1)"), 1);
    // Rotations 4 and -1 account for these two. The two null bitmaps, one through each sprite
    // call, account for the "Invalid Sprite" pair, and the match has to respect case to keep the
    // messages apart.
    EXPECT_EQ(m_Asserts.CountContaining("Invalid sprite rotation"), 2);
    EXPECT_EQ(m_Asserts.CountContaining("Invalid Sprite"), 2);
    EXPECT_EQ(m_Asserts.CountContaining("Invalid Box"), 1);
    for (const RecordedAssert& a : m_Asserts.Asserts()) EXPECT_EQ(a.m_EffectiveLevel, ASSERT_DEFAULT) << a.m_Message;
  }
}

TEST_F(QF2DDraw, ClearWritesOnlyWhatItsFlagsSelect) {
  // The flags are bits: 1 selects colour, 2 alpha and 4 depth, so 7 clears all three. When depth
  // is selected, the test is enabled with GX_ALWAYS: the hardware writes no depth with the test
  // off, and the function lets every pixel pass whatever the buffer held.
  struct {
    uint32_t m_Flags;
    const char* m_pZ;
    const char* m_pWrites;
  } Cases[] = {
      {4, "z 1 7 1", "colour 0 alpha 0"},
      {1, "z 0 7 0", "colour 1 alpha 0"},
      {2, "z 0 7 0", "colour 0 alpha 1"},
      {7, "z 1 7 1", "colour 1 alpha 1"},
  };
  for (const auto& c : Cases) {
    QF2D_Clear(0x20406080, c.m_Flags);
    const HostGXRecordedDraw& Draw = LastDraw();
    EXPECT_EQ(StateLine(Draw, "z ").substr(0, 7), c.m_pZ) << c.m_Flags;
    // The write enables come after the factors in the blend line, so they are searched for instead
    // of compared as a prefix.
    EXPECT_NE(StateLine(Draw, "blend ").find(c.m_pWrites), std::string::npos) << c.m_Flags << StateLine(Draw, "blend ");
    EXPECT_EQ(Draw.primitive, uint32_t(GX_QUADS));
    ASSERT_EQ(Draw.vertices.size(), 4u);
    EXPECT_EQ(Draw.vertices[0].pos[2], -0.999999f);
    // The whole clip zone, corners top-left, bottom-left, bottom-right, top-right.
    EXPECT_EQ(Draw.vertices[1].pos[1], 480.0f);
    EXPECT_EQ(Draw.vertices[3].pos[0], 640.0f);
    // Lit by the material register, which holds the colour.
    EXPECT_EQ(LastArgs("GXSetChanMatColor"), "4, 20406080");
    EXPECT_EQ(Draw.projectionType, uint32_t(GX_ORTHOGRAPHIC));
  }
  // With no flag set there is nothing to write, and the call returns without a draw instead of
  // drawing an invisible quad.
  const size_t Draws = Rec().draws.size();
  QF2D_Clear(0, 0);
  EXPECT_EQ(Rec().draws.size(), Draws);
  QF2D_ClearRegion(nullptr, 0, 1);
  EXPECT_TRUE(Reported("pBox"));
}

TEST_F(QF2DDraw, TheThreeDPlaneDrawsThroughTheCameraWithTheDepthTestOnRequest) {
  // The camera stands 500 units along negative Y and looks at the origin with Z up, so its view
  // differs from the identity and must show up in the draw's matrix.
  const msmatrix View = TestCamera_MakeCurrent(qfvector(0, -500, 0), qfvector(0, 0, 0), qfvector(0, 0, 1));
  msmatrix Plane;
  QFMatrix_CreateIT(&Plane, 1.0f, 2.0f, 3.0f);
  QF2D_Set3D(&Plane);
  ASSERT_NE(QF2D_Get3D(), nullptr);
  QF2D_SetDepthTest(true);
  const tQF2DCoordCol Strip[3] = {{0, 0, 0xFFFFFFFF}, {10, 0, 0xFFFFFFFF}, {0, 10, 0xFFFFFFFF}};
  QF2D_PlotStrip(Strip, 3, QF2D_PLOTSOLID);
  const HostGXRecordedDraw& Draw = LastDraw();
  // The expected position matrix joins the camera's view and the plane. The unity matrix is just a
  // starting value that the multiplication overwrites.
  msmatrix Expected = *QFMatrix_GetUnity();
  QFMatrix_Multiply(&Expected, &View, &Plane);
  // The hardware's position matrix has three rows of four, so the fourth row of the product is
  // left out.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(Draw.posMtx[r][c], Expected.m[r][c]) << r << c;
  EXPECT_EQ(Draw.projectionType, uint32_t(GX_PERSPECTIVE));
  // Test on, GX_LEQUAL, writes off: nearer geometry hides the plane, but the plane leaves no depth
  // behind for later drawing.
  EXPECT_EQ(StateLine(Draw, "z ").substr(0, 7), "z 1 3 0");
  // Nothing is culled, since the camera may see the plane from either side.
  EXPECT_EQ(StateLine(Draw, "cull "), "cull 0");

  QF2D_SetDepthTest(false);
  QF2D_PlotStrip(Strip, 3, QF2D_PLOTSOLID);
  EXPECT_EQ(StateLine(LastDraw(), "z ").substr(0, 7), "z 0 7 0");

  // Back in screen space: the orthographic projection and the identity.
  QF2D_Set3D(nullptr);
  EXPECT_EQ(QF2D_Get3D(), nullptr);
  QF2D_PlotStrip(Strip, 3, QF2D_PLOTSOLID);
  EXPECT_EQ(LastDraw().projectionType, uint32_t(GX_ORTHOGRAPHIC));
  // An offset of zero and a scale of one show that neither the plane's translation nor the
  // camera's view is left in the matrix.
  EXPECT_EQ(LastDraw().posMtx[0][3], 0.0f);
  EXPECT_EQ(LastDraw().posMtx[0][0], 1.0f);
}

TEST_F(QF2DDraw, ATexturedMaterialDrawsThroughItsFirstPass) {
  tWIIMaterial Material("textured");
  // Each pass gets two texture slots, so the material has four in all. The single stage in the
  // first pass samples GX_TEXMAP0 alone, which matters for the texture count of the draw further
  // down.
  tTEV Pass0, Pass1;
  Pass0.AddTexture(nullptr);
  Pass0.AddTexture(nullptr);
  Pass0.AddTexCoordGen(GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
  Pass0.AddStage()->SetTevOrder(GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
  Pass1.AddTexture(nullptr);
  Pass1.AddTexture(nullptr);
  // The braces copy both passes, so the checks below read them back through Material.GetPass and
  // not through these locals.
  TestMaterial_SetPasses(Material, {Pass0, Pass1});
  Material.SetCullMode(tQFMaterial::CULL_CCW);
  QF2D_SetTexturedMaterial(&Material);
  EXPECT_EQ(QF2D_GetTexturedMaterial(), &Material);
  tWIIBitmap* pSprite = FakeGraphics_NewBitmap("sprite", nullptr);
  tWIIBitmap* pExtra = FakeGraphics_NewBitmap("extra", nullptr);
  tWIIBitmap* pLast = FakeGraphics_NewBitmap("last", nullptr);
  // The index counts through the textures of all passes in order. Pass 0 holds 0 and 1 and pass 1
  // holds 2 and 3, so index 3 is the second texture of pass 1.
  QF2D_SetExtraBitmap(1, pExtra);
  QF2D_SetExtraBitmap(3, pLast);
  EXPECT_EQ(Material.GetPass(0)->GetTexture(1), pExtra);
  EXPECT_EQ(Material.GetPass(1)->GetTexture(1), pLast);
  QF2D_SpritePlot(pSprite, 0, 0, QF2D_PLOTSOLID, 0x00000000);
  // The sprite's own bitmap goes into slot 0 of the first pass, which is why QF2D_SetExtraBitmap
  // leaves that index alone.
  EXPECT_EQ(Material.GetPass(0)->GetTexture(0), pSprite);
  // The material's pass adds no OR colour, and its cull mode (back faces)
  // is applied.
  EXPECT_EQ(Colour(LastDraw().vertices[0]), 0u);
  EXPECT_EQ(LastArgs("GXSetCullMode"), std::to_string(GX_CULL_BACK));
  // Slot 1 holds a bitmap too, but no stage samples it, so the draw uses one texture.
  ASSERT_EQ(LastDraw().textures.size(), 1u);

  // A material without passes leaves the plot type's set-up in charge.
  tWIIMaterial Empty("empty");
  // The white result is the solid set-up's OR colour at work, where the material above left the
  // same input at 0.
  QF2D_SetTexturedMaterial(&Empty);
  QF2D_SpritePlot(pSprite, 0, 0, QF2D_PLOTSOLID, 0x00000000);
  EXPECT_EQ(Colour(LastDraw().vertices[0]), 0xFFFFFFFFu);
  // The module keeps the pointer it is given, and both materials are locals that end with this
  // body, before the fixture's destructor runs. It is cleared here so that it never outlives them.
  QF2D_SetTexturedMaterial(nullptr);
}

TEST_F(QF2DDraw, ExtraBitmapsReportTheirThreeMisuses) {
  tWIIBitmap* pExtra = FakeGraphics_NewBitmap("extra", nullptr);
  // The fixture starts without a textured material, so this first call has nowhere to put the
  // bitmap.
  QF2D_SetExtraBitmap(1, pExtra);
  EXPECT_TRUE(Reported("Expected textured material to be setup when using QF2D_SetExtraBitmap"));
  tWIIMaterial Material("extras");
  tTEV Pass;
  Pass.AddTexture(nullptr);
  TestMaterial_SetPasses(Material, {Pass});
  QF2D_SetTexturedMaterial(&Material);
  // The recorder is emptied before each misuse, so a message left from the previous one can't
  // satisfy the next check.
  m_Asserts.Clear();
  QF2D_SetExtraBitmap(0, pExtra);
  EXPECT_TRUE(Reported("Do not set 0 Index, this is set through the QF2D_PlotTexturedX API"));
  EXPECT_EQ(Material.GetPass(0)->GetTexture(0), nullptr);
  m_Asserts.Clear();
  QF2D_SetExtraBitmap(1024, pExtra);
  EXPECT_TRUE(Reported("Invalid Index (1024)"));
  if (!ORBIAN_RELEASE_BUILD) {
    // One misuse gives one report: the bad index stops the call before another check can complain.
    EXPECT_EQ(m_Asserts.Count(), 1);
  }
  // An index past the material's textures sets nothing.
  m_Asserts.Clear();
  // The material has one texture. Index 5 is in the accepted range but beyond what this material
  // holds, so it is ignored without a report, unlike 1024.
  QF2D_SetExtraBitmap(5, pExtra);
  EXPECT_EQ(m_Asserts.Count(), 0);
  QF2D_SetTexturedMaterial(nullptr);
}

TEST_F(QF2DDraw, AnInvalidBitmapPointerIsReportedAndNotBound) {
  const tQF2DCoordColUV Quad[4] = {{0, 0, 0, 0, 0}, {8, 0, 0, 1, 0}, {0, 8, 0, 0, 1}, {8, 8, 0, 1, 1}};
  // Both halves of the constant are equal, so the address begins with A110CCED whether a pointer
  // has 32 or 64 bits. The pointer must be recognised by its value, since reading through it would
  // crash.
  QF2D_PlotTexturedStrip(reinterpret_cast<tQFBitmap*>(static_cast<uintptr_t>(0xA110CCEDA110CCEDull)), Quad, 4,
                         QF2D_PLOTMODULATE);
  EXPECT_TRUE(Reported("Invalid Pointer 'pBitmap' = 0xA110CCED"));
  EXPECT_TRUE(TestBitmap_Loads(Rec()).empty());
}

TEST_F(QF2DDraw, StripsOfAnyLengthUpToTheHardwaresLimitAreDrawnWhole) {
  std::vector<tQF2DCoordCol> Strip(1000, tQF2DCoordCol{1.0f, 2.0f, 0x01020304});
  QF2D_PlotStrip(Strip.data(), 1000, QF2D_PLOTADDMODULATE);
  EXPECT_EQ(LastDraw().vertices.size(), 1000u);
  // The count taken here must survive an empty strip, a null pointer, a negative length and one
  // that is too long. GXBegin takes its vertex count in 16 bits, so 70000 exceeds the largest
  // possible 65535 and would wrap if passed on.
  const size_t Draws = Rec().draws.size();
  QF2D_PlotStrip(Strip.data(), 0, QF2D_PLOTADDMODULATE);
  QF2D_PlotStrip(nullptr, 3, QF2D_PLOTADDMODULATE);
  QF2D_PlotStrip(Strip.data(), -1, QF2D_PLOTADDMODULATE);
  QF2D_PlotStrip(Strip.data(), 70000, QF2D_PLOTADDMODULATE);
  EXPECT_EQ(Rec().draws.size(), Draws);
  EXPECT_TRUE(Reported("Invalid strip length (70000)"));
  // A quad is a strip of four.
  QF2D_PlotQuad(Strip.data(), QF2D_PLOTSOLID);
  EXPECT_EQ(LastDraw().vertices.size(), 4u);
  EXPECT_EQ(LastDraw().primitive, uint32_t(GX_TRIANGLESTRIP));
}

}  // namespace

namespace {

// Binding re-applies a prebuilt set-up, which sends nothing when it is the
// one applied last: a second sprite sends its vertex description and its
// vertices only.
TEST_F(QF2DDraw, ARepeatedSpriteSendsOnlyItsVertices) {
  tWIIBitmap* pBitmap = FakeGraphics_NewBitmap("sprite", nullptr);
  FakeGraphics_SetBitmapSize(pBitmap, 16, 16, 16, 16, tQFBitmap::BITMAP_NORMAL);
  const tQF2DBox Box = {{10, 10}, {42, 42}};
  QF2D_SpriteScale(pBitmap, &Box, QF2D_PLOTMODULATE, 0xFFFFFFFF);
  // The first sprite has applied the set-up and loaded the bitmap. Clearing the recording now
  // leaves just what the identical second call sends.
  Rec().Clear();
  QF2D_SpriteScale(pBitmap, &Box, QF2D_PLOTMODULATE, 0xFFFFFFFF);
  std::vector<std::string> Names;
  for (const HostGXRecordedCall& c : Rec().calls) Names.push_back(c.name);
  // There is one description and one format for each of position, colour and texture coordinate.
  // No blend, depth, stage or texture call appears, and the vertices written between GXBegin and
  // GXEnd are not recorded as calls.
  EXPECT_EQ(Names, (std::vector<std::string>{"GXClearVtxDesc", "GXSetVtxDesc", "GXSetVtxDesc", "GXSetVtxDesc",
                                             "GXSetVtxAttrFmt", "GXSetVtxAttrFmt", "GXSetVtxAttrFmt", "GXBegin",
                                             "GXEnd"}))
      << Rec().Text();
}

}  // namespace

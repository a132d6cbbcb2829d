// The glyph back end: quads upright, italic and turned, the two passes, the
// blur table, placement on other targets, depth, the arrays' capacity, the
// release build's clip and default font, and the assertion display's
// presenter.
#include <string>
#include <vector>

#include "FontFixture.h"
#include "QF2D/QF2D.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFMaths/QFMatrix.h"
#include "QFScreen/MSScreenRecord.h"
#include "Support/FakeDebugScreen.h"

namespace {

constexpr int32_t GLYPH = 'A' - 32;

// The corner tests plot a ready-made item straight through the glyph back end, so no layout runs.
// Their numbers come from the font's border of 2, glyph 'A' with offset (1, 2) and texture
// position (16, 32), the style's origin (100, 50) and the item's position 10.
class Glyph : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    TestFontDesc Desc = TestFont_Fixed(7, 14);
    Desc.m_GlyphRenderBorder = 2;
    Desc.m_NumTextures = 2;
    TestFontGlyph& g = Desc.m_Glyphs[GLYPH];
    g.m_U = 16;
    g.m_V = 32;
    g.m_HOffset = 1;
    g.m_VOffset = 2;
    // Pages are 128 units high, so V 140 falls in page 1, which covers 128 to 255.
    Desc.m_Glyphs['B' - 32].m_V = 140;  // on the second page
    m_pFont = Load("fonts/glyph", Desc);
    m_Style.pFont = m_pFont;
    m_Style.FGColour = 0xFFFFFFFF;
    m_Style.m_OriginX = 100.0f;
    m_Style.m_OriginY = 50.0f;
    m_Item = msfont_charpos{10.0f, reinterpret_cast<uintptr_t>(&m_pFont->Characters[GLYPH])};
  }
  // The vertex array's first quad and the last draw's four vertices (sent
  // top-left, top-right, bottom-right, bottom-left).
  void ExpectQuad(const float (&Corners)[4][2]) {
    // Corners come in the array's order: top-left, top-right, bottom-left, bottom-right. For
    // turned text these are the glyph's own corners, not the screen's.
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(gMSFont.m_pVertexArray[k].X, Corners[k][0]) << k;
      EXPECT_FLOAT_EQ(gMSFont.m_pVertexArray[k].Y, Corners[k][1]) << k;
    }
    ASSERT_FALSE(Rec().draws.empty());
    const auto& v = Rec().draws.back().vertices;
    ASSERT_EQ(v.size(), 4u);
    const int32_t Sent[4] = {0, 1, 3, 2};
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(v[k].pos[0], Corners[Sent[k]][0]) << k;
      EXPECT_FLOAT_EQ(v[k].pos[1], Corners[Sent[k]][1]) << k;
    }
  }
  static std::string LastArgs(HostGXRecording& r, const std::string& Name) {
    const HostGXRecordedCall* p = r.Last(Name);
    return p ? p->args : "<none>";
  }
  // The alpha scale of a stage in a draw's pipeline state.
  static std::string AlphaOp(const HostGXRecordedDraw& d, int32_t Stage) {
    const std::string Key = "  stage " + std::to_string(Stage) + ":";
    const size_t a = d.state.find(Key);
    if (a == std::string::npos) return "<no stage>";
    // Goes from the stage's heading to its alpha line and returns the text between " op ", four
    // characters long, and the next space.
    const size_t b = d.state.find(" op ", d.state.find("alpha in", a));
    return d.state.substr(b + 4, d.state.find(' ', b + 4) - (b + 4));
  }
  // The search includes the newline before Prefix, so the state's first line is never matched. On
  // the last line the inner find gives npos, and substr then stops at the end of the string.
  static std::string StateLine(const HostGXRecordedDraw& d, const std::string& Prefix) {
    const size_t a = d.state.find("\n" + Prefix);
    return a == std::string::npos ? "<none>" : d.state.substr(a + 1, d.state.find('\n', a + 1) - a - 1);
  }
  msfont* m_pFont = nullptr;
  qffontstyle m_Style;
  msfont_charpos m_Item{};
};

TEST_F(Glyph, UprightAndItalicCornersWithTheBorder) {
  // The border changes the offsets to 1 - 2 = -1 and 2 - 2 = 0 and the size to 7 + 4 = 11 by 14 +
  // 4 = 18. Scaled by 2 and 3, the quad starts at x 100 + 5 + 10 - 2 = 113 and y 50 + 6 = 56 and
  // is 22 by 54, so it ends at 135 and 110.
  m_Style.m_XScale = 2.0f;
  m_Style.m_YScale = 3.0f;
  QFFont_PlotCharacters(&m_Style, 5.0f, 6.0f, &m_Item, &m_Item + 1, 0);
  // h = -1, g = 0, w = 11, ht = 18; x = 10 + 105 - 2, y = 56.
  ExpectQuad({{113, 56}, {135, 56}, {113, 110}, {135, 110}});
  // The border moves the texture edges out as well: left (16 - 2) / 128, bottom (32 - 2 + 18) /
  // 128.
  EXPECT_FLOAT_EQ(gMSFont.m_pVertexArray[0].U, 14.0f / 128.0f);
  EXPECT_FLOAT_EQ(gMSFont.m_pVertexArray[3].V, 48.0f / 128.0f);
  Rec().Clear();
  // The italic is multiplied by the x scale, 1.5 * 2 = 3. The quad grows by 3, to 113 to 138 at
  // the bottom, and the top edge also moves right by 3, to 116 to 141.
  m_Style.m_Italic = 1.5f;  // skew 3
  QFFont_PlotCharacters(&m_Style, 5.0f, 6.0f, &m_Item, &m_Item + 1, 0);
  ExpectQuad({{116, 56}, {141, 56}, {113, 110}, {138, 110}});
}

// The style's origin is the pivot and only the offset from it turns. That offset is x 5 + 10 - 1 =
// 14, y 6. Counter-clockwise it gives (100 + 6, 50 - 14) = (106, 36) with the text running up;
// clockwise (100 - 6, 50 + 14) = (94, 64) with the text running down.
TEST_F(Glyph, TurnedCorners) {
  QFFont_PlotCharactersCCW90(&m_Style, 5.0f, 6.0f, &m_Item, &m_Item + 1, 0);
  ExpectQuad({{106, 36}, {106, 25}, {124, 36}, {124, 25}});
  Rec().Clear();
  QFFont_PlotCharactersCW90(&m_Style, 5.0f, 6.0f, &m_Item, &m_Item + 1, 0);
  ExpectQuad({{94, 64}, {94, 75}, {76, 64}, {76, 75}});
}

// One call draws the glyphs of one page: 'B' is on page 1 and 'A' on page 0, so the mixed list
// gives a single quad.
TEST_F(Glyph, OtherPagesAndImagesAreSkipped) {
  msfont_charpos Items[2] = {{0.0f, reinterpret_cast<uintptr_t>(&m_pFont->Characters['B' - 32])}, m_Item};
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, Items, Items + 2, 1);
  ASSERT_EQ(Rec().draws.size(), 1u);
  EXPECT_EQ(Rec().draws[0].vertices.size(), 4u);
  Rec().Clear();
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, Items, Items + 1, 0);
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, Items, Items + 2, 2);  // no such page
  EXPECT_TRUE(Rec().draws.empty());
}

// Each pass is a draw of its own, left out when its colour's alpha is 0. The shadow goes first so
// that the text lies over it.
TEST_F(Glyph, ShadowPassFirstOnlyWithAlpha) {
  m_Style.ShadowColour = 0x112233FF;
  m_Style.m_ShadowXOffset = 3.0f;
  m_Style.m_ShadowYOffset = 4.0f;
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, &m_Item, &m_Item + 1, 0);
  ASSERT_EQ(Rec().draws.size(), 2u);
  const auto& Shadow = Rec().draws[0];
  const auto& Text = Rec().draws[1];
  EXPECT_FLOAT_EQ(Shadow.vertices[0].pos[0], Text.vertices[0].pos[0] + 3.0f);
  EXPECT_FLOAT_EQ(Shadow.vertices[0].pos[1], Text.vertices[0].pos[1] + 4.0f);
  EXPECT_EQ(Shadow.vertices[0].present & 0x10, 0u) << "one colour for the pass";
  EXPECT_EQ(Colour(Text.vertices[0]), 0xFFFFFFFFu);
  Rec().Clear();
  m_Style.ShadowColour = 0x11223300;
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, &m_Item, &m_Item + 1, 0);
  EXPECT_EQ(Rec().draws.size(), 1u);
  Rec().Clear();
  // The shadow's alpha is still 0 from above, so neither pass has anything to draw.
  m_Style.FGColour = 0xFFFFFF00;
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, &m_Item, &m_Item + 1, 0);
  EXPECT_TRUE(Rec().draws.empty());
}

// Blur works in steps: 0.05 still gives the row of 0. More blur lowers the konstant that stage 0
// takes from the texture's alpha, from 0x74 down to 0x1E, so fainter texels survive. Stages 1 and
// 2 change only in their third field, the scale.
TEST_F(Glyph, BlurTable) {
  struct {
    float m_Blur;
    const char* m_pKonstant;
    const char* m_pStage1;
    const char* m_pStage2;
  } Rows[] = {
      {0.0f, "00000074", "0/0/1/1/0", "0/0/1/1/0"}, {0.05f, "00000074", "0/0/1/1/0", "0/0/1/1/0"},
      {0.1f, "0000006E", "0/0/1/1/0", "0/0/0/1/0"}, {0.2f, "0000005F", "0/0/0/1/0", "0/0/0/1/0"},
      {0.4f, "0000004B", "0/0/0/1/0", "0/0/3/1/0"}, {0.7f, "0000001E", "0/0/3/1/0", "0/0/3/1/0"},
  };
  for (const auto& r : Rows) {
    SCOPED_TRACE(r.m_Blur);
    Rec().Clear();
    m_Style.m_TextBlur = r.m_Blur;
    QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, &m_Item, &m_Item + 1, 0);
    ASSERT_EQ(Rec().draws.size(), 1u);
    EXPECT_NE(LastArgs(Rec(), "GXSetTevKColor").find(r.m_pKonstant), std::string::npos)
        << LastArgs(Rec(), "GXSetTevKColor");
    EXPECT_EQ(AlphaOp(Rec().draws[0], 1), r.m_pStage1);
    EXPECT_EQ(AlphaOp(Rec().draws[0], 2), r.m_pStage2);
    EXPECT_EQ(AlphaOp(Rec().draws[0], 0), "1/0/0/1/0") << "texture alpha minus konstant";
  }
}

TEST_F(Glyph, SmallerTargetsShiftTheTextAndThe3DPlaneTestsDepth) {
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, &m_Item, &m_Item + 1, 0);
  const float X = Rec().draws.back().vertices[0].pos[0], Y = Rec().draws.back().vertices[0].pos[1];
  EXPECT_EQ(StateLine(Rec().draws.back(), "z ").substr(0, 4), "z 0 ");
  // A smaller target shows the middle of the 640 × 480 layout: the shift is (640 - 320) / 2 = 160
  // across and (480 - 240) / 2 = 120 down.
  __QFScreen.Width = 320;
  __QFScreen.Height = 240;
  Rec().Clear();
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, &m_Item, &m_Item + 1, 0);
  EXPECT_FLOAT_EQ(Rec().draws.back().vertices[0].pos[0], X - 160.0f);
  EXPECT_FLOAT_EQ(Rec().draws.back().vertices[0].pos[1], Y - 120.0f);
  __QFScreen.Width = 640;
  __QFScreen.Height = 480;

  // The 3D plane alone leaves depth testing off; it takes QF2D_SetDepthTest as well.
  QF2D_Set3D(QFMatrix_GetUnity());
  Rec().Clear();
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, &m_Item, &m_Item + 1, 0);
  EXPECT_EQ(StateLine(Rec().draws.back(), "z ").substr(0, 4), "z 0 ") << "no 2D depth test";
  QF2D_SetDepthTest(true);
  Rec().Clear();
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, &m_Item, &m_Item + 1, 0);
  EXPECT_EQ(StateLine(Rec().draws.back(), "z ").substr(0, 4), "z 1 ");
  QF2D_SetDepthTest(false);
  QF2D_Set3D(nullptr);
}

TEST_F(Glyph, ArraysHoldWhatInitialiseAsks) {
  // No clipping and a huge width keep the text on one line with nothing dropped, so each 'A' has
  // to give one quad.
  m_Style.Format = QFFONT_FORMAT_NO_CLIP;
  const auto QuadsOf = [&](int32_t n) {
    const std::string Text(static_cast<size_t>(n), 'A');
    Rec().Clear();
    QFFont_Plot(&m_Style, 1e9f, 0.0f, 0.0f, Text.c_str(), true, nullptr);
    size_t Quads = 0;
    for (const auto& d : Rec().draws) Quads += d.vertices.size() / 4;
    return Quads;
  };
  // The second call has to enlarge the arrays and not just MaxChars: 2048 quads would overrun
  // arrays sized for 512.
  QFFont_Initialise(512);
  QFFont_Initialise(2048);
  EXPECT_EQ(gMSFont.MaxChars, 2048);
  EXPECT_EQ(QuadsOf(2048), 2048u);
  QFFont_Initialise(3000);
  EXPECT_EQ(QuadsOf(3000), 3000u);
  QFFont_Initialise(2048);
  EXPECT_EQ(gMSFont.MaxChars, 2048);
}

#if ORBIAN_RELEASE_BUILD
// The first quad runs from 90 to 110 and the zone starts at 100, so its left edge moves to 100 and
// its U there to (100 - 90) / 20 = 0.5. A quad wholly outside is marked by colour 0, which is why
// the input colour is 1.
TEST_F(Glyph, SoftwareClipTrimsQuadsAndHidesThoseOutsideInBothPasses) {
  msfont_vertex* v = gMSFont.m_pVertexArray;
  const msfont_vertex Quad[4] = {{90, 0, 1, 0, 0}, {110, 0, 1, 1, 0}, {90, 10, 1, 0, 1}, {110, 10, 1, 1, 1}};
  for (int32_t k = 0; k < 4; ++k) {
    v[k] = Quad[k];
    v[4 + k] = Quad[k];
    v[4 + k].X -= 80.0f;  // 10 to 30: wholly left of the zone
  }
  const tQF2DBox Zone = {{100, -50}, {600, 400}};
  QF2D_SetSoftwareClipZone(&Zone);
  MSFont_ClipVertexArray(8);
  EXPECT_FLOAT_EQ(v[0].X, 100.0f);
  EXPECT_FLOAT_EQ(v[2].X, 100.0f);
  EXPECT_FLOAT_EQ(v[0].U, 0.5f);
  EXPECT_FLOAT_EQ(v[1].X, 110.0f);
  EXPECT_FLOAT_EQ(v[1].U, 1.0f);
  for (int32_t k = 4; k < 8; ++k) EXPECT_EQ(v[k].Colour, 0u);

  // Plotted: the glyph left of the zone is drawn by neither pass, and a text
  // whose own colour is 0 keeps its shadow.
  msfont_charpos Items[2] = {m_Item, m_Item};
  // This copy runs from 100 - 200 - 1 = -101 to -90, left of the zone's 100, so one quad is left
  // in each pass.
  Items[1].Position = -200.0f;
  m_Style.ShadowColour = 0x000000FF;
  Rec().Clear();
  QFFont_PlotCharacters(&m_Style, 0.0f, 0.0f, Items, Items + 2, 0);
  ASSERT_EQ(Rec().draws.size(), 2u);
  EXPECT_EQ(Rec().draws[0].vertices.size(), 4u);
  EXPECT_EQ(Rec().draws[1].vertices.size(), 4u);
  QF2D_SetSoftwareClipZone(nullptr);
}

// A null name leaves the path already set. The scale applies where the default font stands in: 28
// * 0.5 = 14 high, and two characters of (7 + 1) * 0.5 = 4 make 8 wide.
TEST_F(Glyph, TheDefaultFontIsTheOneSetDefaultNamesAtItsScale) {
  QFFont_SetDefault("fonts/header", 0.5f);
  QFFont_SetDefault(nullptr, 0.5f);
  EXPECT_STREQ(gMSFont.m_pPath, "fonts/header");
  EXPECT_FLOAT_EQ(gMSFont.m_DefaultFontScale, 0.5f);
  Write("fonts/header", TestFont_Fixed(7, 28));
  // The font this start-up loads is not in m_Fonts; TearDown releases it through pDefaultFont.
  gMSFont.pDefaultFont = nullptr;
  QFFont_Initialise(2048);
  ASSERT_NE(gMSFont.pDefaultFont, nullptr);
  EXPECT_EQ(gMSFont.pDefaultFont->Height, 28);
  EXPECT_FLOAT_EQ(QFFont_GetHeight(nullptr, true), 14.0f);
  EXPECT_FLOAT_EQ(QFFont_GetWidth(nullptr, "ab", nullptr), 8.0f);
  qffontstyle Style;
  const tQF2DBox Box = QFFont_Plot(&Style, 400.0f, 0.0f, 0.0f, "ab", false, nullptr);
  EXPECT_FLOAT_EQ(Box.BotRight.Y, 14.0f);
  QFFont_SetDefault("vantrel/def_font", 1.0f);
}
#else
TEST_F(Glyph, PresenterDrawsPagesAndRestoresTheOrigin) {
  gMSFont.pDefaultFont = m_pFont;
  tQFDebugPresenter* p = QFDebug_GetPresenter();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsScreenSetUp());
  // An origin other than 0 shows both halves: Begin moves it to 0 for the pages and End puts it
  // back.
  QF2D_SetOrigin(7.0f, 9.0f);
  tQFDebugScreenPage Page{};
  Page.m_BoxColour = 0x800000FF;
  Page.m_TextColour = 0xFFFFFFFF;
  Page.m_pVersionName = "Debug Wii version";
  Page.m_pText = "Report {//Vantrel/DebugAsset/4}text";
  Page.m_pHelpLine = "Press any button to continue.";
  p->Begin();
  EXPECT_FLOAT_EQ(QF2D_GetOrigin()->X, 0.0f);
  Rec().Clear();
  p->PresentPage(Page);
  ASSERT_FALSE(Rec().draws.empty());
  ASSERT_FALSE(Rec().draws[0].vertices.empty());
  EXPECT_EQ(Colour(Rec().draws[0].vertices[0]), 0x800000FFu) << "the box first";
  size_t Quads = 0;
  float Right = 0.0f;
  for (const auto& d : Rec().draws)
    if (d.primitive == GX_QUADS && !d.vertices.empty() && (d.vertices[0].present & 0x40))  // glyphs: textured
      for (const auto& v : d.vertices) {
        // Counts vertices, four to a quad; only a total above 0 matters.
        ++Quads;
        Right = std::max(Right, v.pos[0]);
      }
  EXPECT_GT(Quads, 0u);
  EXPECT_LE(Right, 620.0f);
  Page.m_bShowTrace = true;
  Page.m_pTraceTitle = "No stack trace available";
  Page.m_NumTraceLines = 1;
  std::snprintf(Page.m_TraceAddress[0], sizeof Page.m_TraceAddress[0], "0x%x", 0x1234);
  Page.m_pTraceFunction[0] = "main";
  p->PresentPage(Page);
  p->End(0x800000FF);
  EXPECT_FLOAT_EQ(QF2D_GetOrigin()->X, 7.0f);
  EXPECT_FLOAT_EQ(QF2D_GetOrigin()->Y, 9.0f);
  QF2D_SetOrigin(0.0f, 0.0f);
  __QFScreen.Width = 0;
  EXPECT_FALSE(p->IsScreenSetUp());
  __QFScreen.Width = 640;
}

TEST_F(Glyph, AReportIsShownThroughThePresenterUntilAPress) {
  gMSFont.pDefaultFont = m_pFont;
  // Taken before the fake is made and set again after it, so that the font module draws the report
  // while the fake supplies the input.
  tQFDebugPresenter* pFonts = QFDebug_GetPresenter();
  FakeDebugScreen Input;  // its controllers; the drawing is the font module's
  QFDebug_SetPresenter(pFonts);
  // Nothing held, then a press, then nothing: the press is what ends the report.
  Input.Script({{0}, {0x10}, {0}});
  QF2D_SetOrigin(3.0f, 4.0f);
  Rec().Clear();
  EXPECT_FALSE(MSDebug_ScreenAssert("Something {//Vantrel/DebugAsset/4}went wrong", ASSERT_DEFAULT, false));
  EXPECT_FLOAT_EQ(QF2D_GetOrigin()->X, 3.0f);
  EXPECT_FLOAT_EQ(QF2D_GetOrigin()->Y, 4.0f);
  EXPECT_EQ(Input.Pages().size(), 0u) << "the fake draws nothing";
  size_t Glyphs = 0;
  float Right = 0.0f;
  for (const auto& d : Rec().draws)
    if (d.primitive == GX_QUADS && !d.vertices.empty() && (d.vertices[0].present & 0x40))
      for (const auto& v : d.vertices) {
        ++Glyphs;
        Right = std::max(Right, v.pos[0]);
      }
  EXPECT_GT(Glyphs, 0u);
  EXPECT_LE(Right, 620.0f) << "within the screen's width less 40";
  QF2D_SetOrigin(0.0f, 0.0f);
}
#endif

}  // namespace

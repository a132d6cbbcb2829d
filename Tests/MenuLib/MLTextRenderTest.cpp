// A control's text on the recording back end: where it is set for each
// rotation and format, underlined links and the hyperlink style's box behind
// the highlighted one, layout without drawing, the link array's capacity and
// the outline of the development viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLStyle.h"
#include "Platform/GXEnum.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFont.h"
#include "StyleLog.h"
#include "Support/TestBitmaps.h"

namespace {

constexpr uint32_t HYPERLINK_COLOUR = 0xFF2010FF;
constexpr uint32_t TEXT_COLOUR = 0xFFFFFFFF;
const char* const THREE_LINKS = "{one/}one{} {two/}two{} {three/}three{}";

// The hyperlink style of every screen: made once for the run (the controls
// keep it once they have found it), padded 2 across and 1 down, with a main
// image the box is drawn with.
tMLStyle* HyperlinkStyle() {
  static tMLStyle* s_pStyle = nullptr;
  if (!s_pStyle) {
    tQFAssetGroup* pOld = tQFAssetPool::GetCurrentGroup();
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    s_pStyle = tMLStyle::Find("//Screens/Main/SHyperlink", true);
    s_pStyle->SetPadding(2, 1, 2, 1);
    s_pStyle->SetFontColour(HYPERLINK_COLOUR, MAXSTATES, tMLStyle::ALL_SETS);
    if (pOld) tQFAssetPool::SetGroup(pOld);
  }
  // The style outlives each test (the library keeps it once found); its
  // pictures are each test's own (made first, in the test's group), so its
  // image is set again for every test.
  s_pStyle->SetGraphic("hyperlinkbox", tMLStyle::IMAGE_MAIN, 1, 60);
  return s_pStyle;
}

class MLTextRender : public LayoutFixture {
 protected:
  void SetUp() override {
    LayoutFixture::SetUp();
    Picture("hyperlinkbox_over", 8, 8);
    Picture("hyperlinkbox", 8, 8);
    HyperlinkStyle();
    tMLBaseControl::m_RenderOffsetX = 100;
    tMLBaseControl::m_RenderOffsetY = 50;
  }
  void TearDown() override {
    tMLBaseControl::m_RenderOffsetX = 0;
    tMLBaseControl::m_RenderOffsetY = 0;
    LayoutFixture::TearDown();
  }
  HostGXRecording& Rec() { return Recording(); }
  // The draws (primitives with their vertices) of what Draw does, from an
  // empty recording; the set-up calls before them depend on what was drawn
  // earlier.
  template <class F>
  std::string Drawn(F Draw) {
    Rec().Clear();
    Draw();
    const std::string Text = Rec().Text();
    const size_t First = Text.find("\ndraw ");
    return First == std::string::npos ? std::string() : Text.substr(First);
  }
  // A 400 x 40 control showing three links, measured (links counted).
  tMLBaseControl* Linked(tMLState State, int8_t Highlighted) {
    m_pStyle = TextStyle("linked");
    tMLBaseControl* p = Box("linked", nullptr, m_pStyle, 400, 40);
    p->SetCurrentWidth(400);
    p->SetCurrentHeight(40);
    SetText(p, THREE_LINKS);
    p->GetMinWidth();
    p->SetState(State);
    p->m_HighlightedLink = Highlighted;
    return p;
  }
  // Indices of the recorded draws of that primitive.
  std::vector<size_t> DrawsOf(uint32_t Primitive) {
    std::vector<size_t> Out;
    for (size_t i = 0; i < Rec().draws.size(); ++i)
      if (Rec().draws[i].primitive == Primitive) Out.push_back(i);
    return Out;
  }
  // The colours of the glyph quads' first vertices, in order.
  std::vector<uint32_t> GlyphColours() {
    std::vector<uint32_t> Out;
    for (const HostGXRecordedDraw& r : Rec().draws) {
      if (r.primitive != GX_QUADS) continue;
      for (size_t v = 0; v + 3 < r.vertices.size(); v += 4) {
        const uint8_t* c = r.vertices[v].color[0];
        Out.push_back(static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
                      static_cast<uint32_t>(c[2]) << 8 | c[3]);
      }
    }
    return Out;
  }
  // The glyphs the control's text has when drawn in NORMAL.
  size_t PlainGlyphs(tMLBaseControl* p) {
    const tMLState Old = p->GetState();
    p->SetState(NORMAL);
    Drawn([&] { p->Render(0xFFFFFFFF); });
    p->SetState(Old);
    return GlyphColours().size();
  }
  tMLStyle* m_pStyle = nullptr;
};

// ---------------------------------------------------------------------------
// Links
// ---------------------------------------------------------------------------
TEST_F(MLTextRender, ANormalControlUnderlinesEveryLinkAndBoxesNone) {
  tMLBaseControl* p = Linked(NORMAL, 1);
  FakeStyle_Reset();
  Drawn([&] { p->Render(0xFFFFFFFF); });
  ASSERT_EQ(p->GetNumLinks(), 3);
  const std::vector<size_t> Lines = DrawsOf(GX_LINES);
  ASSERT_EQ(Lines.size(), 3u) << "every link underlined although one is highlighted";
  for (const tStyleDraw& r : Draws()) EXPECT_EQ(r.m_Name.rfind("hyperlinkbox", 0), std::string::npos) << "no hyperlink box";
  // Each underline runs along its link's bottom less one pixel, last link first.
  for (size_t i = 0; i < 3; ++i) {
    const tQF2DBox& r = p->m_pLinks[2 - i].m_Box;
    const HostGXRecordedDraw& rLine = Rec().draws[Lines[i]];
    ASSERT_EQ(rLine.vertices.size(), 2u);
    EXPECT_FLOAT_EQ(rLine.vertices[0].pos[0], r.TopLeft.X);
    EXPECT_FLOAT_EQ(rLine.vertices[1].pos[0], r.BotRight.X);
    EXPECT_FLOAT_EQ(rLine.vertices[0].pos[1], r.BotRight.Y - 1.0f);
    EXPECT_FLOAT_EQ(rLine.vertices[1].pos[1], r.BotRight.Y - 1.0f);
  }
  EXPECT_GE(p->m_pLinks[0].m_Box.TopLeft.X, 100.0f) << "set at the render offset";
  const std::vector<uint32_t> Colours = GlyphColours();
  ASSERT_FALSE(Colours.empty());
  EXPECT_TRUE(std::all_of(Colours.begin(), Colours.end(), [](uint32_t c) { return c == TEXT_COLOUR; }));
}

TEST_F(MLTextRender, AHighlightedLinkIsBoxedAndItsTextDrawnOnTop) {
  tMLBaseControl* p = Linked(OVER, 2);
  FakeStyle_Reset();
  Drawn([&] { p->Render(0xFFFFFFFF); });
  ASSERT_EQ(p->GetNumLinks(), 3);
  // The box: the hyperlink style drawn around link 2 (padding 2 across, 1 down),
  // taken before PlainGlyphs draws the control again.
  std::vector<tStyleDraw> Boxes;
  for (const tStyleDraw& r : Draws())
    if (r.m_Name.rfind("hyperlinkbox", 0) == 0) Boxes.push_back(r);
  const std::vector<size_t> Lines = DrawsOf(GX_LINES);
  const std::vector<size_t> Glyphs = DrawsOf(GX_QUADS);
  EXPECT_EQ(Lines.size(), 2u) << "the other two links are underlined";
  ASSERT_FALSE(Glyphs.empty());
  EXPECT_LT(Lines.back(), Glyphs.front()) << "the text is plotted after the links' decorations";
  // One plot: the glyphs of "one two three", the highlighted link's in the
  // hyperlink style's colour.
  const std::vector<uint32_t> Colours = GlyphColours();
  EXPECT_EQ(std::count(Colours.begin(), Colours.end(), HYPERLINK_COLOUR), 5) << "\"three\"";
  EXPECT_EQ(Colours.size(), PlainGlyphs(p)) << "the text is plotted once";

  ASSERT_EQ(Boxes.size(), 1u);
  const tStyleDraw& rBox = Boxes[0];
  const tQF2DBox& r = p->m_pLinks[2].m_Box;
  EXPECT_EQ(rBox.m_L, static_cast<float>(static_cast<int16_t>(r.TopLeft.X - 2.0f)));
  EXPECT_EQ(rBox.m_T, static_cast<float>(static_cast<int16_t>(r.TopLeft.Y - 1.0f)));
  EXPECT_EQ(rBox.m_R - rBox.m_L, static_cast<float>(static_cast<int16_t>(r.BotRight.X - r.TopLeft.X + 4.0f)));
  EXPECT_EQ(rBox.m_B - rBox.m_T, static_cast<float>(static_cast<int16_t>(r.BotRight.Y - r.TopLeft.Y + 2.0f)));
  EXPECT_EQ(rBox.m_Name, "hyperlinkbox_over");
}

TEST_F(MLTextRender, AHighlightBeyondTheLinksStillDrawsTheText) {
  tMLBaseControl* p = Linked(OVER, 7);
  Drawn([&] { p->Render(0xFFFFFFFF); });
  EXPECT_EQ(DrawsOf(GX_LINES).size(), 3u);
  const std::vector<uint32_t> Colours = GlyphColours();
  EXPECT_EQ(Colours.size(), PlainGlyphs(p)) << "plotted once";
  EXPECT_TRUE(std::all_of(Colours.begin(), Colours.end(), [](uint32_t c) { return c == TEXT_COLOUR; }))
      << "plainly";
}

TEST_F(MLTextRender, LayingOutWithoutRenderingDrawsNothingAndPlacesTheLinks) {
  tMLBaseControl* p = Linked(OVER, -1);
  ASSERT_EQ(p->GetNumLinks(), -3);
  const std::string Text = Drawn([&] { p->CalculateFormatting(false, 0, 0xFFFFFFFF); });
  EXPECT_TRUE(Rec().draws.empty()) << Text;
  EXPECT_EQ(p->GetNumLinks(), 3);
  EXPECT_LT(p->m_pLinks[0].m_Box.TopLeft.X, 100.0f) << "without the render offset";
  // No text: no links, nothing set.
  SetText(p, "");
  p->CalculateFormatting(false, 0, 0xFFFFFFFF);
  EXPECT_EQ(p->GetNumLinks(), 0);
}

TEST_F(MLTextRender, ATextThatGainedLinksStaysWithinItsLinkArray) {
  // Measured with one link, then bound to a text with three.
  tMLBaseControl* pSmall = Box("small", nullptr, TextStyle("small"), 400, 40);
  pSmall->SetCurrentWidth(400);
  pSmall->SetCurrentHeight(40);
  SetText(pSmall, "{one/}one{}");
  pSmall->GetMinWidth();
  ASSERT_EQ(pSmall->m_MaxNumLinks, 1);
  SetText(pSmall, THREE_LINKS);
  pSmall->m_NumLinks = -1;
  Drawn([&] { pSmall->Render(0xFFFFFFFF); });
  EXPECT_EQ(pSmall->GetNumLinks(), 1) << "no more links than the array holds";
  EXPECT_EQ(pSmall->m_pLinks[1].m_pLink, nullptr) << "the array still ends";
  ExpectMessage("Control 'small' has more links than its link array holds (1): the others are dropped");
}

// ---------------------------------------------------------------------------
// Where the text is set
// ---------------------------------------------------------------------------
TEST_F(MLTextRender, TheTextIsSetByRotationAndFormat) {
  tMLStyle* pStyle = TextStyle("turned");
  pStyle->SetPadding(5, 6, 7, 8);  // inner 188 x 46 of 200 x 60
  tMLBaseControl* p = Box("turned", nullptr, pStyle, 200, 60);
  p->SetCurrentWidth(200);
  p->SetCurrentHeight(60);
  SetText(p, "Turn");
  struct tCase {
    const char* m_pWhat;
    int32_t m_Rotation;
    uint32_t m_Format;  // the style's
    bool m_bHideBar;
    uint32_t m_Added;  // flags the control adds
    float m_Width, m_X, m_Y;
  };
  const tCase Cases[] = {
      {"plain, centred vertically", tMLStyle::ROTATE_NONE, 0x40, false, 0, 188, 0, 23},
      {"top", tMLStyle::ROTATE_NONE, 0x10, false, 0, 188, 0, 0},
      {"bottom", tMLStyle::ROTATE_NONE, 0x20, false, 0, 188, 0, 46},
      {"centred across", tMLStyle::ROTATE_NONE, 0x42, false, 0, 188, 94, 23},
      {"right", tMLStyle::ROTATE_CW180, 0x41, false, 0, 188, 188, 23},
      {"hidden scroll bar", tMLStyle::ROTATE_NONE, 0x40, true, 0x4000, 188, 0, 23},
      {"90 degrees", tMLStyle::ROTATE_CW90, 0x40, false, 0x1000, 46, 94, 6},
      {"90 degrees centred", tMLStyle::ROTATE_CW90, 0x42, false, 0x1000, 46, 94, 29},
      {"270 degrees", tMLStyle::ROTATE_CW270, 0x40, false, 0x3000, 46, 94, 66},
      {"270 degrees centred", tMLStyle::ROTATE_CW270, 0x42, false, 0x3000, 46, 94, 43},
  };
  std::string Plain;
  for (const tCase& r : Cases) {
    pStyle->SetTextFormatting(r.m_Format);
    pStyle->SetRotation(r.m_Rotation);
    p->SetHideScrollBar(r.m_bHideBar);
    const std::string Actual = Drawn([&] { p->Render(0xFFFFFFFF); });
    qffontstyle Expected = FontOf(pStyle);
    Expected.Format |= r.m_Added;
    const std::string Wanted = Drawn([&] {
      QFFont_Plot(&Expected, r.m_Width, r.m_X + 100.0f, r.m_Y + 50.0f, "Turn", true, nullptr, 0);
    });
    EXPECT_EQ(Actual, Wanted) << r.m_pWhat;
    EXPECT_FALSE(Rec().draws.empty()) << r.m_pWhat;
    if (Plain.empty()) Plain = Actual;
  }
  p->SetHideScrollBar(false);
  EXPECT_NE(Plain, Drawn([&] { p->Render(0xFFFFFFFF); })) << "the cases can tell a turned text from a plain one";
}

TEST_F(MLTextRender, ASingleLineTextThatScrollsSidewaysIsNotWrapped) {
  tMLStyle* pStyle = TextStyle("scroller");
  pStyle->SetTextFormatting(0x42);
  tMLBaseControl* p = Box("scroller", nullptr, pStyle, 100, 30);
  p->SetCurrentWidth(100);
  p->SetCurrentHeight(30);
  p->m_TotalWidth = 300;
  p->SetScrollH(tMLBaseControl::SCROLLH_AUTO);
  SetText(p, "a long text that scrolls");
  const std::string Actual = Drawn([&] { p->Render(0xFFFFFFFF); });
  qffontstyle Expected = FontOf(pStyle);
  EXPECT_EQ(Actual, Drawn([&] {
              QFFont_Plot(&Expected, 10000.0f, 150.0f + 100.0f, 15.0f + 50.0f, "a long text that scrolls", true,
                          nullptr, 0);
            }))
      << "set in 10000 pixels, centred on the content's middle";
  // A multi-line scroller wraps in its content width.
  pStyle->SetMultiLine(true);
  pStyle->SetTextFormatting(0x42);
  const std::string Wrapped = Drawn([&] { p->Render(0xFFFFFFFF); });
  Expected = FontOf(pStyle);
  EXPECT_EQ(Wrapped, Drawn([&] {
              QFFont_Plot(&Expected, 300.0f, 150.0f + 100.0f, 15.0f + 50.0f, "a long text that scrolls", true,
                          nullptr, 0);
            }));
}

// ---------------------------------------------------------------------------
// The viewer's outline
// ---------------------------------------------------------------------------
TEST_F(MLTextRender, TheBoundaryOutlinesTheControlOnTheScreen) {
  tMLStyle* pStyle = TextStyle("outlined");
  pStyle->SetPadding(4, 6, 0, 0);
  tMLBaseControl* pParent = Box("parent", nullptr, pStyle, 300, 300);
  tMLBaseControl* p = Box("child", pParent, pStyle, 100, 50);
  pParent->SetPosition(30, 40);
  pParent->SetVScrollOffset(10);
  p->SetPosition(20, 30);
  p->SetCurrentWidth(100);
  p->SetCurrentHeight(50);
  Drawn([&] { p->DrawBoundary(0x00FF00FF); });
  const float X = 30 + 4 + 20, Y = 40 + 6 - 10 + 30;
  ASSERT_EQ(p->GetScreenX(), X);
  ASSERT_EQ(p->GetScreenY(), Y);
  const std::vector<size_t> Lines = DrawsOf(GX_LINES);
  ASSERT_EQ(Lines.size(), 4u);
  const float Corners[5][2] = {{X, Y}, {X + 100, Y}, {X + 100, Y + 50}, {X, Y + 50}, {X, Y}};
  for (size_t i = 0; i < 4; ++i) {
    const HostGXRecordedDraw& r = Rec().draws[Lines[i]];
    ASSERT_EQ(r.vertices.size(), 2u);
    EXPECT_FLOAT_EQ(r.vertices[0].pos[0], Corners[i][0]) << i;
    EXPECT_FLOAT_EQ(r.vertices[0].pos[1], Corners[i][1]) << i;
    EXPECT_FLOAT_EQ(r.vertices[1].pos[0], Corners[i + 1][0]) << i;
    EXPECT_FLOAT_EQ(r.vertices[1].pos[1], Corners[i + 1][1]) << i;
    EXPECT_EQ(r.vertices[0].color[0][1], 0xFF) << "in the colour given";
  }
}

}  // namespace

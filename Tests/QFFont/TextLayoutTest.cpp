// Laying out text into lines: breaks, spreading, tabs, placement, links,
// images and the stores' limits; and what drawing the layout sends.
#include <string>
#include <thread>
#include <vector>

#include "FontFixture.h"
#include "QF2D/QF2D.h"

namespace {

// The fixture font: every glyph 7 wide with spacing 1 (8 units a
// character), 14 high.
class TextLayout : public FontTest {
 protected:
  // The base fixture is set up first, since the font is loaded through it. Tests that set other
  // style fields start again from this style, because each test gets its own fixture object.
  void SetUp() override {
    FontTest::SetUp();
    m_pFont = Load("fonts/layout", TestFont_Fixed(7, 14));
    m_Style.pFont = m_pFont;
    m_Style.FGColour = 0xFFFFFFFF;
  }
  // Lays the text out at (100, 50), the origin behind the expected positions in these tests. With
  // NumLinks at -1 the link array is taken to have room for the last measured estimate and an
  // ending entry, so measure the same text with QFFont_GetWidth before passing pLinks.
  tQF2DBox Plot(const char* pText, float MaxWidth = 200.0f, bool bDoPlot = false, tQFFontLink* pLinks = nullptr,
                int32_t NumLinks = -1) {
    return QFFont_Plot(&m_Style, MaxWidth, 100.0f, 50.0f, pText, bDoPlot, pLinks, NumLinks);
  }
  // The text of laid-out line i, from its glyphs.
  std::string Text(int32_t i) {
    // An item refers to its glyph by address. The distance from the font's first record gives the
    // character: record 65 is 32 + 65 = 97, "a". The 95 records cover codes 32 to 126; an address
    // outside them, such as an image's placeholder, shows as "@".
    std::string s;
    for (int32_t k = 0; k < Items(i); ++k) {
      const uintptr_t p = Line(i).m_pFirstChar[k].pChar;
      const uintptr_t Base = reinterpret_cast<uintptr_t>(m_pFont->Characters);
      s += p >= Base && p < Base + 95 * sizeof(msfontchar) ? static_cast<char>(32 + (p - Base) / sizeof(msfontchar))
                                                            : '@';
    }
    return s;
  }
  // Quads drawn (four vertices each).
  size_t Quads() {
    // Counts vertices, since one draw may carry many quads. It sums everything recorded so far, so
    // clear the recorder first when just one call is to be counted.
    size_t n = 0;
    for (const auto& d : Rec().draws)
      if (d.primitive == GX_QUADS) n += d.vertices.size() / 4;
    return n;
  }
  msfont* m_pFont = nullptr;
  qffontstyle m_Style;
};

TEST_F(TextLayout, ShortTextIsOneFinalLineNeverSpread) {
  for (uint32_t Format : {0u, uint32_t(QFFONT_FORMAT_SPREAD_CHARS), uint32_t(QFFONT_FORMAT_SPREAD_SPACES)}) {
    m_Style.Format = Format;
    const tQF2DBox Box = Plot("ab cd e");
    ASSERT_EQ(Text(0), "ab cd e") << Format;
    // Six characters of 8 units come before the last one. The box then ends at 48 + 7, because the
    // spacing after the last glyph is not part of it.
    EXPECT_FLOAT_EQ(Pos(0, 6), 48.0f) << Format;
    EXPECT_FLOAT_EQ(Box.TopLeft.X, 100.0f);
    EXPECT_FLOAT_EQ(Box.BotRight.X, 100.0f + 48.0f + 7.0f);
    EXPECT_FLOAT_EQ(Box.TopLeft.Y, 50.0f);
    EXPECT_FLOAT_EQ(Box.BotRight.Y, 64.0f);
  }
}

TEST_F(TextLayout, NewlineEndedLinesSpreadTheLastDoesNot) {
  m_Style.Format = QFFONT_FORMAT_SPREAD_SPACES;
  Plot("a b c\nd e f", 80.0f);
  ASSERT_EQ(Text(0), "a b c");
  ASSERT_EQ(Text(1), "d e f");
  // 40 units wide in 80: the 40 left over go to the two spaces.
  EXPECT_FLOAT_EQ(Pos(0, 2), 16.0f + 20.0f);
  EXPECT_FLOAT_EQ(Pos(0, 4), 32.0f + 40.0f);
  EXPECT_FLOAT_EQ(Line(0).m_MaxXPos, 80.0f);
  EXPECT_FLOAT_EQ(Pos(1, 4), 32.0f);
  // Spreading by characters shares the room between the gaps.
  m_Style.Format = QFFONT_FORMAT_SPREAD_CHARS;
  Plot("abcde\nx", 80.0f);
  // Five letters leave 40 units for four gaps, 10 each, so the last letter moves by 40.
  EXPECT_FLOAT_EQ(Pos(0, 1), 8.0f + 10.0f);
  EXPECT_FLOAT_EQ(Pos(0, 4), 32.0f + 40.0f);
}

TEST_F(TextLayout, BreaksAtSpacesAfterHyphensAndInsideLongWords) {
  // A word wider than the line is split where it stops fitting: five letters of 8 units fill
  // exactly 40.
  Plot("abcdefghij", 40.0f);
  EXPECT_EQ(Text(0), "abcde");
  EXPECT_EQ(Text(1), "fghij");

  // "abc defg" would need about 64 units and "defg hi" about 56, so both spaces become breaks. The
  // space at a break belongs to neither line.
  Plot("abc defg hi", 50.0f);
  EXPECT_EQ(Text(0), "abc") << "a wrapped line ends before its space";
  EXPECT_EQ(Text(1), "defg");
  EXPECT_EQ(Text(2), "hi");

  // Nine characters need 72 units. Unlike a space, the hyphen stays at the end of the first line.
  Plot("abc-defgh", 56.0f);
  EXPECT_EQ(Text(0), "abc-");
  EXPECT_EQ(Text(1), "defgh");
}

TEST_F(TextLayout, EmptyLinesTabsAndCarriageReturns) {
  m_Style.LineSpacing = 2;
  m_Style.m_YScale = 1.5f;
  m_Style.m_YTextScale = 1.0f;
  Plot("a\n\nb");
  const float FontH = 14.0f * 1.5f;
  EXPECT_FLOAT_EQ(Line(0).m_YPos, 0.0f);
  EXPECT_FLOAT_EQ(Line(1).m_YPos, (2.0f + FontH) + (1.5f * 2.0f + FontH));
  EXPECT_EQ(Text(1), "b");

  msfont* pWide = Load("fonts/wide", TestFont_Fixed(9, 14));  // 10 units a character
  // Starts from a fresh style so that the spacing and scales set above do not affect the tab
  // positions.
  m_Style = qffontstyle{};
  m_Style.pFont = pWide;
  Plot("a\tb\rc");
  EXPECT_FLOAT_EQ(Pos(0, 1), 32.0f) << "a tab at x 10 moves to 32";
  // "c" is item 2 and sits one character after "b": neither the tab nor the carriage return makes
  // an item, and the carriage return takes no width.
  EXPECT_FLOAT_EQ(Pos(0, 2), 42.0f);
}

// Three lines of 14 make a block 42 high. Centring moves it up by 21 and bottom placement by 42;
// with both flags set, centring wins. Baseline placement moves it up by the baseline of the first
// line, whatever the number of lines.
TEST_F(TextLayout, VerticalPlacement) {
  struct {
    uint32_t m_Format;
    float m_Top;
  } Cases[] = {
      {0, 50.0f},
      {QFFONT_FORMAT_VCENTRE, 50.0f - 21.0f},
      {QFFONT_FORMAT_BOTTOM, 50.0f - 42.0f},
      {QFFONT_FORMAT_BASELINE, 50.0f - 10.0f},  // the fixture's baseline is 10
      {QFFONT_FORMAT_VCENTRE | QFFONT_FORMAT_BOTTOM, 50.0f - 21.0f},
  };
  for (const auto& c : Cases) {
    m_Style.Format = c.m_Format;
    const tQF2DBox Box = Plot("a\nb\nc");
    EXPECT_FLOAT_EQ(Box.TopLeft.Y, c.m_Top) << c.m_Format;
    EXPECT_FLOAT_EQ(Box.BotRight.Y, c.m_Top + 42.0f) << c.m_Format;
  }
  // Right alignment wins over centring.
  m_Style.Format = QFFONT_FORMAT_RIGHT | QFFONT_FORMAT_CENTRE;
  const tQF2DBox Box = Plot("abc");
  // The line moves left by its whole advance, 3 * 8 = 24 with the last spacing included, whereas
  // the box of unaligned text leaves that spacing out.
  EXPECT_FLOAT_EQ(Line(0).m_LineOffset, -24.0f);
  EXPECT_FLOAT_EQ(Box.TopLeft.X, 100.0f - 24.0f);
}

// Unrotated, "abc" is 3 * 8 - 1 = 23 wide and 14 high. Turned clockwise it runs down from the
// origin with its height to the left, 86 to 100; turned the other way it runs up, from 50 to 27,
// with its height to the right.
TEST_F(TextLayout, TurnedTextMapsTheBox) {
  m_Style.Format = QFFONT_FORMAT_CW90;
  tQF2DBox Box = Plot("abc");
  EXPECT_FLOAT_EQ(Box.TopLeft.X, 100.0f - 14.0f);
  EXPECT_FLOAT_EQ(Box.TopLeft.Y, 50.0f);
  EXPECT_FLOAT_EQ(Box.BotRight.X, 100.0f);
  EXPECT_FLOAT_EQ(Box.BotRight.Y, 50.0f + 23.0f);
  m_Style.Format = QFFONT_FORMAT_CCW90;
  Box = Plot("abc");
  EXPECT_FLOAT_EQ(Box.TopLeft.X, 100.0f);
  EXPECT_FLOAT_EQ(Box.TopLeft.Y, 50.0f - 23.0f);
  EXPECT_FLOAT_EQ(Box.BotRight.X, 114.0f);
  EXPECT_FLOAT_EQ(Box.BotRight.Y, 50.0f);
  // 0x2000 alone draws unrotated.
  m_Style.Format = 0x2000;
  Box = Plot("abc");
  EXPECT_FLOAT_EQ(Box.BotRight.X, 123.0f);
}

TEST_F(TextLayout, EmptyOrClippedTextDrawsNothing) {
  const tQF2DBox Box = Plot("", 200.0f, true);
  EXPECT_FLOAT_EQ(Box.TopLeft.X, 100.0f);
  EXPECT_FLOAT_EQ(Box.BotRight.Y, 50.0f);
  EXPECT_TRUE(Rec().draws.empty());
  // The box comes back with no height, so a caller cannot use the result to measure text that is
  // rejected this way.
  const tQF2DBox Far = QFFont_Plot(&m_Style, 200.0f, 100.0f, 900.0f, "abc", true, nullptr);
  EXPECT_FLOAT_EQ(Far.TopLeft.Y, 900.0f);
  EXPECT_FLOAT_EQ(Far.BotRight.Y, 900.0f) << "rejected before layout";
  EXPECT_TRUE(Rec().draws.empty());
}

// A link that wraps gets one entry for each line it touches. In 48 units "ab cd" fits but "ab cd
// ef" does not, so "cd" and "ef" become two entries that share one target.
TEST_F(TextLayout, LinksGetAnEntryPerLine) {
  const char* pText = "ab {go/}cd ef{} gh";
  QFFont_GetWidth(&m_Style, pText, nullptr);
  // The estimate allows for a break at the space inside the link, so it already matches the two
  // lines.
  EXPECT_EQ(QFFont_GetNumLinks(), 2);
  // One more than the estimate, for the ending entry, whose null m_pLink lets a reader find the
  // end of the list.
  std::vector<tQFFontLink> Links(QFFont_GetNumLinks() + 1);
  Plot(pText, 48.0f, false, Links.data());
  ASSERT_EQ(QFFont_GetNumLinks(), 2);
  EXPECT_EQ(Text(0), "ab cd");
  // The entry points into the caller's own text, not at a copy, so that text has to outlive the
  // entries.
  EXPECT_EQ(Links[0].m_pLink, pText + 4) << "the first character after '{'";
  EXPECT_EQ(Links[1].m_pLink, pText + 4);
  EXPECT_EQ(Links[2].m_pLink, nullptr);
  EXPECT_EQ(Links[0].m_CharPos.m_pLine, &Line(0));
  EXPECT_EQ(Links[1].m_CharPos.m_pLine, &Line(1));
  // The end lies one past the last item: "cd" is two items and the difference is 2.
  EXPECT_EQ(Links[0].m_CharPos.m_pEnd - Links[0].m_CharPos.m_pStart, 2);
  EXPECT_EQ(Links[1].m_CharPos.m_pEnd - Links[1].m_CharPos.m_pStart, 2);
  // "c" is the fourth character, at 3 * 8 = 24. The right edge is the start of "d" at 32 plus its
  // glyph width of 7, without spacing.
  EXPECT_FLOAT_EQ(Links[0].m_Box.TopLeft.X, 100.0f + 24.0f);
  EXPECT_FLOAT_EQ(Links[0].m_Box.BotRight.X, 100.0f + 32.0f + 7.0f);
  EXPECT_FLOAT_EQ(Links[1].m_Box.TopLeft.Y, 50.0f + 14.0f);
  EXPECT_FLOAT_EQ(Links[1].m_Box.BotRight.Y, 50.0f + 28.0f);
}

TEST_F(TextLayout, LinkEntriesStayWithinTheCallersArray) {
  // Measuring counts one entry; the link splits inside the long word.
  const char* pText = "{go/}abcdefghijklmnop{}";
  QFFont_GetWidth(&m_Style, pText, nullptr);
  ASSERT_EQ(QFFont_GetNumLinks(), 1);
  tQFFontLink Links[4];
  for (tQFFontLink& l : Links) l.m_pLink = "untouched";
  // Sixteen letters at five to a line make four pieces. The room is 1 + 1 = 2, so two entries are
  // stored and two are counted as dropped.
  Plot(pText, 40.0f, false, Links);  // room for the estimate and the ending entry
  EXPECT_EQ(QFFont_GetNumLinks(), 2);
  EXPECT_EQ(QFFont_GetNumDroppedLinks(), 2);
  EXPECT_STREQ(Links[2].m_pLink, "untouched");
  EXPECT_EQ(Links[0].m_pLink, pText + 1);
  // An explicit capacity is kept the same way, the ending entry included.
  for (tQFFontLink& l : Links) l.m_pLink = "untouched";
  // Four pieces fill all four places and leave none for an ending entry, so a reader of a full
  // array has to rely on QFFont_GetNumLinks.
  Plot(pText, 40.0f, false, Links, 4);
  EXPECT_EQ(QFFont_GetNumLinks(), 4);
  EXPECT_EQ(QFFont_GetNumDroppedLinks(), 0);
  for (tQFFontLink& l : Links) l.m_pLink = "untouched";
  // At ten letters to a line the link makes two pieces, which leaves the third of three places for
  // the ending entry.
  Plot(pText, 80.0f, false, Links, 3);
  EXPECT_EQ(QFFont_GetNumLinks(), 2);
  EXPECT_EQ(Links[2].m_pLink, nullptr) << "the ending entry";
  EXPECT_STREQ(Links[3].m_pLink, "untouched");
}

TEST_F(TextLayout, ImagesAreTintedOrWhiteAndPlaceholdersRunOut) {
  Images("icons", {{"star", {10, 10}}});
  m_Style.FGColour = 0x20406080;
  Rec().Clear();
  // The "#" after the image name asks for the text colour; without it, as below, the image is
  // drawn white and takes just the alpha, 0x80, from the text colour.
  Plot("{//icons/star#}", 200.0f, true);
  ASSERT_FALSE(Rec().draws.empty());
  EXPECT_EQ(Colour(Rec().draws.back().vertices[0]), 0x20406080u);
  Rec().Clear();
  Plot("a{//icons/star}", 200.0f, true);
  ASSERT_FALSE(Rec().draws.empty());
  // The image is found in the first draw, although the letter comes before it in the text, so
  // draws do not follow text order.
  EXPECT_EQ(Colour(Rec().draws.front().vertices[0]), 0xFFFFFF80u);
  // An image item takes its sprite's width at the line's end.
  const tQF2DBox Box = Plot("a{//icons/star}", 200.0f, false);
  EXPECT_FLOAT_EQ(Box.BotRight.X, 100.0f + 8.0f + 10.0f);

  std::string Many;
  // Each image takes up a placeholder character. Twelve images pass the limit of ten, and the
  // later ones share the last placeholder, so items 9 and 11 point to the same one.
  for (int32_t i = 0; i < 12; ++i) Many += "{//icons/star}";
  m_Asserts.Clear();
  Plot(Many.c_str(), 400.0f, true);
  EXPECT_TRUE(Asserted("Maximum number of DummyChars used ... formatting will be wrong")) << m_Asserts.Describe();
  EXPECT_EQ(Line(0).m_pFirstChar[9].pChar, Line(0).m_pFirstChar[11].pChar) << "the tenth is reused";
}

TEST_F(TextLayout, DrawStringWrapsAtTheScreensRightLess32) {
  gMSFont.pDefaultFont = m_pFont;
  const std::string Text_ = std::string(63, 'x') + " " + std::string(10, 'y');
  // On a screen 640 wide the room is 640 - 32 - 100 = 508, enough for 63 characters at 504. The
  // result is the Y below the last line: 20 plus two lines of 14.
  const float Bottom = QFFont_DrawString(100.0f, 20.0f, "%s", Text_.c_str());
  EXPECT_EQ(Items(0), 63);
  EXPECT_EQ(Items(1), 10);
  EXPECT_FLOAT_EQ(Bottom, 20.0f + 28.0f);
}

TEST_F(TextLayout, StoresAndLinesHaveLimits) {
  std::string Lines;
  for (int32_t i = 0; i < 101; ++i) Lines += "a\n";
  Plot(Lines.c_str());
  EXPECT_TRUE(Asserted("Too many lines memory corrupted!")) << m_Asserts.Describe();

  // A second line past the overflow store: reported, nothing written beyond.
  m_Asserts.Clear();
  const std::string Long = std::string(2000, 'a') + "\n" + std::string(9000, 'b');
  // The huge width rules out wrapping, so each run of letters stays one line and puts its full
  // length on the character stores.
  Plot(Long.c_str(), 1e9f);
  EXPECT_TRUE(Asserted("Text too long for the font's character stores - the rest is not laid out"))
      << m_Asserts.Describe();
  EXPECT_EQ(Items(0), 2000);
  // The second line keeps what the overflow store holds, 8192 of its 9000 letters; the first
  // line's 2000 are not disturbed.
  EXPECT_EQ(Items(1), 8192);
}

TEST_F(TextLayout, BackgroundBadgeAndBorder) {
  m_Style.BGColour = 0x112233FF;
  m_Style.m_FirstCharBGColour = 0x445566FF;
  m_Style.m_FirstCharWidth = 21;
  m_Style.BorderColour = 0x778899FF;
  m_Style.BorderWidth = 3.0f;
  m_Style.Format = QFFONT_FORMAT_BORDER;
  Rec().Clear();
  Plot("ab", 200.0f, true);
  // The first character is centred in its badge: d = trunc((21 - 7) / 2).
  EXPECT_FLOAT_EQ(Pos(0, 0), 7.0f);
  ASSERT_GE(Rec().draws.size(), 3u);
  // The draws come in layers: the background first, then the badge. The background starts a border
  // width, 3, left of the moved glyph, at 104; the badge starts 7 left of it, back at 100.
  const auto& Bg = Rec().draws[0];
  EXPECT_EQ(Colour(Bg.vertices[0]), 0x112233FFu);
  EXPECT_FLOAT_EQ(Bg.vertices[0].pos[0], 100.0f + 7.0f - 3.0f);
  EXPECT_EQ(Colour(Rec().draws[1].vertices[0]), 0x445566FFu);
  EXPECT_FLOAT_EQ(Rec().draws[1].vertices[0].pos[0], 100.0f + 7.0f - 7.0f);
  size_t Lines = 0;
  for (const auto& d : Rec().draws) Lines += d.primitive == GX_LINES;
  EXPECT_EQ(Lines, 4u);
}

TEST_F(TextLayout, EllipsesEndLinesWithinTheClip) {
  // Text from 100 has 40 units up to this edge, while the ten letters need 80, so some have to
  // give way to the dots.
  const tQF2DBox Zone = {{0.0f, 0.0f}, {140.0f, 480.0f}};
  QF2D_SetClipZone(&Zone);
  m_Style.Format = QFFONT_FORMAT_HELLIPSIS;
  Rec().Clear();
  QFFont_Plot(&m_Style, 400.0f, 100.0f, 50.0f, "abcdefghij", true, nullptr);
  // Quads: the items before the cut and three dots, all left of 140.
  float Right = 0.0f;
  for (const auto& d : Rec().draws)
    if (d.primitive == GX_QUADS)
      for (const auto& v : d.vertices) Right = std::max(Right, v.pos[0]);
  EXPECT_LE(Right, 140.0f);
  EXPECT_GE(Quads(), 3u);

  // The vertical ellipsis: the line before one that passes the bottom ends in dots.
  const tQF2DBox Short = {{0.0f, 0.0f}, {640.0f, 70.0f}};
  QF2D_SetClipZone(&Short);
  m_Style.Format = QFFONT_FORMAT_VELLIPSIS;
  Rec().Clear();
  QFFont_Plot(&m_Style, 400.0f, 100.0f, 50.0f, "ab\ncd\nef", true, nullptr);
  EXPECT_EQ(Quads(), 2u + 3u) << "line one and its dots; the rest is cut";
  QF2D_SetClipZone(nullptr);
}

TEST_F(TextLayout, HighlightedLinkDrawsInItsColour) {
  const char* pText = "ab {go/}cd{} ef";
  QFFont_GetWidth(&m_Style, pText, nullptr);
  std::vector<tQFFontLink> Links(QFFont_GetNumLinks() + 1);
  // Lays out without drawing; QFFont_DoPlot then draws that stored layout with link entry 0 in the
  // given colour.
  Plot(pText, 400.0f, false, Links.data());
  Rec().Clear();
  QFFont_DoPlot(0, 0xFF0000FF);
  std::vector<uint32_t> Colours;
  for (const auto& d : Rec().draws)
    if (d.primitive == GX_QUADS)
      for (size_t i = 0; i < d.vertices.size(); i += 4) Colours.push_back(Colour(d.vertices[i]));
  // One colour per character, spaces included: three before the link, its two letters, three after
  // it.
  const std::vector<uint32_t> Expected = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF0000FF, 0xFF0000FF,
                                          0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(Colours, Expected);
}

// A font file may name more texture pages than its texture file holds: the
// text is drawn from the pages there are, once, however large the count.
TEST_F(TextLayout, APageCountBeyondTheTextureFileDrawsThePagesThereAre) {
  Plot("ab cd", 400.0f, true);
  const size_t Drawn = Quads();
  // Without this, a layout that draws nothing would pass the comparison below as 0 equal to 0.
  ASSERT_GT(Drawn, 0u);
  Rec().Clear();
  const int32_t Named = m_pFont->NoOfTextures;
  m_pFont->NoOfTextures = 0x7FFFFFFF;
  Plot("ab cd", 400.0f, true);
  EXPECT_EQ(Quads(), Drawn);
  // Put back before the fixture is torn down, so nothing afterwards works with the false count.
  m_pFont->NoOfTextures = Named;
}

}  // namespace

namespace {

TEST_F(TextLayout, OtherThreadsMeasureButDoNotLayOut) {
  tQF2DBox Boxes[2];
  float Width = 0.0f;
  int32_t Links = -1;
  // The worker plots twice to show that the report comes once and not per call. Plotting there
  // returns an empty box at the requested position, while measuring works as usual: five
  // characters outside the braces give 40.
  std::thread Worker([&] {
    Boxes[0] = QFFont_Plot(&m_Style, 200.0f, 30.0f, 40.0f, "abc", true, nullptr);
    Boxes[1] = QFFont_Plot(&m_Style, 200.0f, 30.0f, 40.0f, "abc", true, nullptr);
    Width = QFFont_GetWidth(&m_Style, "ab {go/}cd{}", nullptr);
    Links = QFFont_GetNumLinks();
  });
  // The results are plain variables written by the worker, so they may be read only after the
  // join.
  Worker.join();
  for (const tQF2DBox& b : Boxes) {
    EXPECT_FLOAT_EQ(b.TopLeft.X, 30.0f);
    EXPECT_FLOAT_EQ(b.BotRight.Y, 40.0f);
  }
  EXPECT_TRUE(Rec().draws.empty());
  EXPECT_EQ(m_Asserts.CountContaining("text layout and drawing belong to the main thread"), ORBIAN_RELEASE_BUILD ? 0 : 1)
      << m_Asserts.Describe();
  EXPECT_FLOAT_EQ(Width, 40.0f);
  EXPECT_EQ(Links, 1);
  // The estimate is the worker's own: this thread's is untouched.
  QFFont_GetWidth(&m_Style, "none", nullptr);
  EXPECT_EQ(QFFont_GetNumLinks(), 0);
}

}  // namespace

// Measuring marked-up text, and the backup font.
#include <algorithm>
#include <memory>
#include <string>

#include "FontFixture.h"

namespace {

class FontMeasure : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    m_pFont = Load("fonts/m", TestFont_Fixed(7, 14));  // 8 units a character
    m_Style.pFont = m_pFont;
  }
  msfont* m_pFont = nullptr;
  qffontstyle m_Style;
};

TEST_F(FontMeasure, WidestLineAndWidestWord) {
  m_Style.m_Italic = 3.0f;
  float MinWidth = 0.0f;
  // "ab cdefg" then "hij klmnopq rs": the second line is wider; the widest
  // word is the last line's "klmnopq" (7), and a longer last word wins.
  const float Width = QFFont_GetWidth(&m_Style, "ab cdefg\nhij klmnopq rs", &MinWidth);
  // Without a kerning table each advance is truncated: 8 + 0.6 gives 8.
  const float Advance = 8.0f;
  EXPECT_FLOAT_EQ(Width, 14 * Advance + 3.0f);
  EXPECT_FLOAT_EQ(MinWidth, 7 * Advance + 3.0f);
  QFFont_GetWidth(&m_Style, "ab\ncd efghijklm", &MinWidth);
  EXPECT_FLOAT_EQ(MinWidth, 9 * Advance + 3.0f) << "the text's last word counts";
}

TEST_F(FontMeasure, MarkupRules) {
  struct {
    const char* m_pText;
    float m_Width;
  } Cases[] = {
      {"{{", 8},           {"[[", 8},           {"a[tag]b", 16},     {"a{#note}b", 16},
      {"{nothing}", 8},    {"{link/}ab{}c", 24}, {"[unclosed", 0},   {"ab[", 16},
  };
  for (const auto& c : Cases) EXPECT_FLOAT_EQ(QFFont_GetWidth(&m_Style, c.m_pText, nullptr), c.m_Width) << c.m_pText;
  // A tag name longer than 255 characters is skipped to its closing bracket.
  const std::string Long = "[" + std::string(400, 'x') + "]ab";
  EXPECT_FLOAT_EQ(QFFont_GetWidth(&m_Style, Long.c_str(), nullptr), 16.0f);
}

TEST_F(FontMeasure, LinksAndImages) {
  Images("icons", {{"star", {20, 30}}, {"dot", {6, 6}}});
  QFFont_GetWidth(&m_Style, "x {go/}a b{} {next/}c{}", nullptr);
  EXPECT_EQ(QFFont_GetNumLinks(), 3) << "two links and the space inside the first";

  float MinHeight = 0.0f, MaxHeight = 0.0f;
  const char* p = "a{//icons/star}b";
  const float Width = QFFont_GetWidthAndAdvance(&m_Style, p, -1, MinHeight, MaxHeight, nullptr);
  EXPECT_FLOAT_EQ(Width, 36.0f);
  EXPECT_FLOAT_EQ(MinHeight, (14.0f - 30.0f) * 0.5f);
  EXPECT_FLOAT_EQ(MaxHeight, (14.0f + 30.0f) * 0.5f);
  EXPECT_EQ(*p, 0);
  p = "{//icons/dot}ab";
  QFFont_GetWidthAndAdvance(&m_Style, p, -1, MinHeight, MaxHeight, nullptr);
  EXPECT_FLOAT_EQ(MinHeight, 0.0f);
  EXPECT_FLOAT_EQ(MaxHeight, 14.0f);
  // NumChars stops the walk and leaves the pointer after the last measured.
  p = "abcdef";
  EXPECT_FLOAT_EQ(QFFont_GetWidthAndAdvance(&m_Style, p, 2, MinHeight, MaxHeight, nullptr), 16.0f);
  EXPECT_STREQ(p, "cdef");
}

// Each pair of a kerned font advances by its own table entry, wherever a run
// of plain characters ends (a space, a newline, a tab, a character the font
// lacks, the text's end or the count) and whatever the style does to the
// entry: the sum is the same, to the bit, as one advance per character in
// order.
TEST_F(FontMeasure, KernedPairsAddTheirOwnEntries) {
  TestFontDesc Desc = TestFont_Kerned(7, 14, 0);
  for (size_t i = 0; i < Desc.m_Kerning.size(); ++i) Desc.m_Kerning[i] = static_cast<uint8_t>(4 + (i * 7) % 11);
  qffontstyle Style;
  Style.pFont = Load("fonts/k", Desc);
  ASSERT_NE(Style.pFont, nullptr);

  // The first Count characters, each with its successor in the whole text.
  const auto Reference = [&](const std::string& Text, size_t Count) {
    float Line = 0.0f, Widest = 0.0f;
    for (size_t i = 0; i < Count; ++i) {
      const int32_t c = static_cast<uint8_t>(Text[i]);
      const int32_t n = i + 1 < Text.size() ? static_cast<uint8_t>(Text[i + 1]) : 0;
      const float k = static_cast<float>(QFFont_GetKernedWidth(Style.pFont, c, n));
      Line += c < 32 ? 0.0f : (k + Style.GetItalicKerning()) * Style.GetTotalXScale();
      if (c == '\n') {
        Widest = std::max(Widest, Line);
        Line = 0.0f;
      }
    }
    return std::max(Widest, Line) + Style.m_Italic;
  };
  const std::string Texts[] = {
      "The quick brown fox",  "ab\ncdefghijk\nxy", "tab\there~|}`", "del\x7f" "after", "AZaz09!?",
      std::string(300, 'Q') + "q" + std::string(77, '~'),
  };
  const struct {
    float m_Italic, m_XTextScale;
  } Styles[] = {{0.0f, 1.0f}, {3.0f, 1.0f}, {0.0f, 1.5f}, {1.25f, 0.7f}};
  for (const auto& Each : Styles) {
    Style.m_Italic = Each.m_Italic;
    Style.m_XTextScale = Each.m_XTextScale;
    for (const std::string& Text : Texts) {
      EXPECT_EQ(QFFont_GetWidth(&Style, Text.c_str(), nullptr), Reference(Text, Text.size()))
          << Text << " italic " << Each.m_Italic << " scale " << Each.m_XTextScale;
      // The count ends a run anywhere and leaves the pointer after it.
      for (size_t Count = 0; Count <= Text.size(); Count += 3) {
        const char* p = Text.c_str();
        float MinHeight, MaxHeight;
        EXPECT_EQ(QFFont_GetWidthAndAdvance(&Style, p, static_cast<int32_t>(Count), MinHeight, MaxHeight, nullptr),
                  Reference(Text, Count))
            << Text << " count " << Count;
        EXPECT_EQ(p, Text.c_str() + Count);
      }
    }
  }
}

TEST_F(FontMeasure, OneCharWidthUsesTheStylesFont) {
  m_Style.m_XTextScale = 2.0f;
  const char* p = "\xE9\x41z";  // 0xE9 in the engine's encoding, then 'z'
  EXPECT_FLOAT_EQ(QFFont_GetOneCharWidth(&m_Style, p), 14.0f);
  EXPECT_STREQ(p, "z");
  qffontstyle NoFont;
  p = "z";
  EXPECT_FLOAT_EQ(QFFont_GetOneCharWidth(&NoFont, p), 0.0f);
  EXPECT_EQ(*p, 0);
}

TEST_F(FontMeasure, WithoutAnyFontTheBackupMetricsApply) {
  EXPECT_FLOAT_EQ(QFFont_GetWidth(nullptr, "abc", nullptr), 24.0f);
  EXPECT_FLOAT_EQ(QFFont_GetHeight(nullptr, true), 14.0f);
  qffontstyle Style;
  Style.m_YScale = 3.0f;
  EXPECT_FLOAT_EQ(QFFont_GetWidth(&Style, "abc", nullptr), 24.0f);
  EXPECT_FLOAT_EQ(QFFont_GetHeight(&Style, false), 14.0f);
  gMSFont.pDefaultFont = m_pFont;
  EXPECT_FLOAT_EQ(QFFont_GetHeight(&Style, true), 42.0f) << "the default font stands in";
  gMSFont.pDefaultFont = nullptr;
}

TEST_F(FontMeasure, BackupFontDrawsBlocksAndNarrowIs) {
  qffontstyle Style;
  Style.FGColour = 0xC08040FF;
  Rec().Clear();
  const tQF2DBox* pBox = MSFont_RenderString(&Style, 400.0f, 100.0f, 50.0f, "Wii");
  EXPECT_FLOAT_EQ(pBox->BotRight.X - pBox->TopLeft.X, 16.0f);
  EXPECT_FLOAT_EQ(pBox->BotRight.Y - pBox->TopLeft.Y, 14.0f);
  ASSERT_FALSE(Rec().draws.empty());
  // Edge cells are white with 40% of the colour's top byte as alpha.
  bool bEdge = false, bFull = false;
  for (const auto& d : Rec().draws)
    for (const auto& v : d.vertices) {
      bEdge |= Colour(v) == (0xFFFFFF00u | (0xC0 * 40 / 100));
      bFull |= Colour(v) == 0xC08040FF;
    }
  EXPECT_TRUE(bEdge);
  EXPECT_TRUE(bFull);

  // Centring wins over right alignment; lines are 14 apart.
  Style.Format = QFFONT_FORMAT_RIGHT | QFFONT_FORMAT_CENTRE;
  pBox = MSFont_RenderString(&Style, 400.0f, 100.0f, 50.0f, "AB\nC");
  EXPECT_FLOAT_EQ(pBox->TopLeft.X, 92.0f);
  EXPECT_FLOAT_EQ(pBox->BotRight.Y, 78.0f);
  // No room for a character: each line takes one character and draws
  // nothing, from the text's very first byte (a block of its own, so that
  // a read before it is caught).
  Style.Format = 0;
  Rec().Clear();
  std::unique_ptr<char[]> pText(new char[3]{'A', 'B', 0});
  pBox = MSFont_RenderString(&Style, 0.0f, 100.0f, 50.0f, pText.get());
  EXPECT_FLOAT_EQ(pBox->BotRight.Y - pBox->TopLeft.Y, 28.0f);
  EXPECT_TRUE(Rec().draws.empty());
  pBox = MSFont_RenderString(&Style, -5.0f, 100.0f, 50.0f, "\nA");
  EXPECT_FLOAT_EQ(pBox->BotRight.Y - pBox->TopLeft.Y, 28.0f) << "the line break, then the character";
  // Without any font, plotting draws with the backup font.
  Rec().Clear();
  const tQF2DBox Box = QFFont_Plot(&Style, 400.0f, 10.0f, 10.0f, "HI", true, nullptr);
  EXPECT_FLOAT_EQ(Box.BotRight.X - Box.TopLeft.X, 16.0f);
  EXPECT_FALSE(Rec().draws.empty());
}

}  // namespace

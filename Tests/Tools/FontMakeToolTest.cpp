// fontmake and its writer: the layout of the fonts it writes, the versions,
// the character lists it reads, and --list reading a font back through the
// engine.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FontMake.h"
#include "QFFont/QFFont.h"
#include "Support/AssertRecorder.h"
#include "Support/TempFolder.h"
#include "ToolRun.h"
#include "XQMem/XQMem.h"

namespace {

// Most tests here build a font from a system TrueType file and judge it by what the engine's
// parser makes of the bytes. Make parses the character list, has FontMake_Build fill two byte
// buffers and gives the first to QFFont_ParseFont, so writer and reader are tested together. Tests
// that need the system file skip where it is absent. The character list test works on strings
// alone, and the last test goes through the program and files on disk.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool HaveFont() { return std::ifstream(kFont).good(); }

// The destructor gives the parsed font back through tXQMem. Pass a Made by reference, as Make
// does: a copy would hold the same pointer and release it a second time.
struct Made {
  std::vector<uint8_t> m_Fnt, m_Package;
  msfont* m_pFont = nullptr;
  ~Made() {
    if (m_pFont) tXQMem::Release(m_pFont);
  }
};

// The function returns void because ASSERT macros leave with a plain return, so the result goes
// out through r.
void Make(Made& r, int32_t Version, bool bKerning, const std::string& Chars = "U+20-7E,E9,20AC") {
  tFontMakeOptions o;
  o.m_FontPath = kFont;
  o.m_PixelSize = 16;
  o.m_Version = Version;
  o.m_bKerning = bKerning;
  std::string Error;
  ASSERT_TRUE(FontMake_ParseChars(Chars, o.m_Codes, Error)) << Error;
  ASSERT_TRUE(FontMake_Build(o, r.m_Fnt, r.m_Package, Error)) << Error;
  r.m_pFont = QFFont_ParseFont(r.m_Fnt.data(), static_cast<int32_t>(r.m_Fnt.size()), "made.fnt");
  ASSERT_NE(r.m_pFont, nullptr);
}

TEST(FontMake, LayoutOfTheFontItWrites) {
  if (!HaveFont()) GTEST_SKIP() << "no " << kFont;
  // Recording starts before Make so that asserts raised while the font is parsed are counted.
  AssertRecorder Asserts;
  Made m;
  Make(m, 5, true);
  msfont* p = m.m_pFont;
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
  // 95 glyphs for 0x20 to 0x7E, two the writer adds (95 for 0xFFFD and 96, a copy of the space),
  // then E9 as 97 and 20AC as 98: 99 in all.
  EXPECT_EQ(p->NoOfChars, 95 + 2 + 2);
  EXPECT_EQ(p->GlyphRenderBorder, 2);
  EXPECT_EQ(p->GlyphSpacing, 0);
  // 99 glyphs round up to 128, which is 1 << 7.
  EXPECT_EQ(p->ShiftChars, 7) << "rows of the next power of two";
  for (int32_t c = 32; c <= 126; ++c) {
    EXPECT_EQ(p->CharLookUp[c], c - 32) << c;
    EXPECT_EQ(QFFont_FixupUnicodeWErr(p, c), c - 32) << c;
  }
  EXPECT_EQ(QFFont_FixupUnicodeWErr(p, 0xFFFD), 95);
  EXPECT_EQ(QFFont_FixupUnicodeWErr(p, 0xE9), 97);
  EXPECT_EQ(QFFont_FixupUnicodeWErr(p, 0x20AC), 98);
  EXPECT_EQ(std::memcmp(&p->Characters[96], &p->Characters[0], sizeof(msfontchar)), 0) << "glyph 96 is the space";
  EXPECT_GT(p->Characters['W' - 32].Width, p->Characters['i' - 32].Width);
  // Code 128 is not in the character list, yet it advances like a space.
  EXPECT_EQ(QFFont_GetKernedWidth(p, 128, 'A'), QFFont_GetKernedWidth(p, 32, 'A'));
  EXPECT_EQ(QFFont_GetKernedWidth(p, 'i', 'i'), static_cast<int32_t>(p->Characters['i' - 32].Width));
  EXPECT_GE(p->NoOfTextures, 1);
  EXPECT_FALSE(m.m_Package.empty());
}

TEST(FontMake, VersionsKeepTheAdvances) {
  if (!HaveFont()) GTEST_SKIP() << "no " << kFont;
  Made v5, v4, v3;
  Make(v5, 5, false);
  Make(v4, 4, false);
  Make(v3, 3, false);
  EXPECT_EQ(v4.m_pFont->GlyphRenderBorder, 0);
  EXPECT_EQ(v3.m_pFont->GlyphSpacing, 1);
  EXPECT_EQ(v5.m_pFont->pKerning, nullptr);
  for (int32_t c : {'A', 'W', 'i', ' ', '.'}) {
    EXPECT_EQ(QFFont_GetKernedWidth(v4.m_pFont, c, 'x'), QFFont_GetKernedWidth(v5.m_pFont, c, 'x')) << c;
    EXPECT_EQ(QFFont_GetKernedWidth(v3.m_pFont, c, 'x'), QFFont_GetKernedWidth(v5.m_pFont, c, 'x')) << c;
  }
  // Two words of four bytes each. Kerning is off and the characters are the same, so nothing else
  // may change the size.
  EXPECT_EQ(v5.m_Fnt.size() - v3.m_Fnt.size(), 8u) << "the spacing and border words";
}

TEST(FontMake, CharacterLists) {
  std::vector<uint16_t> Codes;
  std::string Error;
  // The literal is split before the last "a" because a hex escape takes in as many hex digits as
  // follow it.
  ASSERT_TRUE(FontMake_ParseChars("a\xC3\xA9\xE2\x82\xAC\x01\xF0\x9F\x98\x80" "a", Codes, Error));
  EXPECT_EQ(Codes, (std::vector<uint16_t>{'a', 0xE9, 0x20AC})) << "controls, repeats and codes past 0xFFFF go";
  ASSERT_TRUE(FontMake_ParseChars("U+41-43, 20AC\n", Codes, Error));
  EXPECT_EQ(Codes, (std::vector<uint16_t>{'A', 'B', 'C', 0x20AC}));
  // A reversed range, digits that are not hex and a code past 0xFFFF fail the whole list, whereas
  // a literal character past 0xFFFF is just dropped.
  EXPECT_FALSE(FontMake_ParseChars("U+43-41", Codes, Error));
  EXPECT_FALSE(FontMake_ParseChars("U+ZZ", Codes, Error));
  EXPECT_FALSE(FontMake_ParseChars("U+10000", Codes, Error));
  // A cut sequence is one replacement character, never a read past the end.
  ASSERT_TRUE(FontMake_ParseChars("\xE2\x82", Codes, Error));
  // 0xE2 announces a sequence of three bytes and only two are there.
  EXPECT_EQ(Codes, (std::vector<uint16_t>{0xFFFD}));
}

TEST(FontMake, ListPrintsBackWhatItWrote) {
  if (!HaveFont()) GTEST_SKIP() << "no " << kFont;
  TempFolder Dir("orbian-fontmake");
  Dir.Write("chars.txt", "U+20-7E,E9");
  const ToolRun Write = RunTool("fontmake", std::string(kFont) + " " + (Dir / "chars.txt") + " 16 " + (Dir / "f") +
                                                " --version 4 --border 3");
  ASSERT_EQ(Write.m_Status, 0) << Write.m_Err;
  ASSERT_TRUE(Dir.Exists("f.fnt"));
  ASSERT_TRUE(Dir.Exists("f.ast"));
  const ToolRun List = RunTool("fontmake", "--list " + (Dir / "f.fnt"));
  ASSERT_EQ(List.m_Status, 0) << List.m_Err;
  EXPECT_NE(List.m_Out.find("version 4 "), std::string::npos) << List.m_Out.substr(0, 200);
  // This list has no 20AC, so the count is 95 + 2 + 1 and E9 is the last glyph, 97.
  EXPECT_NE(List.m_Out.find(" glyphs 98 "), std::string::npos);
  EXPECT_NE(List.m_Out.find(" border 0 "), std::string::npos) << "version 4 has no border word";
  EXPECT_NE(List.m_Out.find("00E9=97"), std::string::npos);
  EXPECT_NE(List.m_Out.find("\nkerning 97:"), std::string::npos);
  Dir.Write("bad.fnt", "short");
  const ToolRun Bad = RunTool("fontmake", "--list " + (Dir / "bad.fnt"));
  EXPECT_EQ(Bad.m_Status, 1);
  EXPECT_NE(Bad.m_Err.find("refused"), std::string::npos) << Bad.m_Err;
}

}  // namespace

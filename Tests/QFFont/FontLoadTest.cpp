// Loading fonts field by field, refusing corrupt files, code-to-glyph
// mapping, the unmapped-code replacement and kerned advances.
#include <cstring>

#include "FontFixture.h"
#include "QFFont/Shared/QFFontInternal.h"
#include "XQMem/XQMem.h"

namespace {

// Adds a reading of the free heap to the fixture; equal readings before and after a refused load
// show that it gave back all it took.
class FontLoad : public FontTest {
 protected:
  static int32_t FreeBytes() { return tXQMem::AmountFree(XQMEM_NORMAL, true); }
};

TEST_F(FontLoad, Version5ReadsEachFieldFromItsOffset) {
  TestFontDesc Desc = TestFont_Kerned(7, 14, 9);
  Desc.m_BaseLine = 12;
  Desc.m_ExtraLineHeight = 3;
  Desc.m_GlyphSpacing = 2;
  Desc.m_GlyphRenderBorder = 4;
  Desc.m_Glyphs[33].m_U = 1.5f;
  Desc.m_Glyphs[33].m_VOffset = -2.25f;
  // Row 5, column 6 of a table with 1 << 7 = 128 bytes to a row: glyph 5 followed by glyph 6. The
  // reversed pair keeps the 9 of the other entries, which shows that the first character picks the
  // row.
  Desc.m_Kerning[5 * 128 + 6] = 42;
  // Code 0x41 goes to glyph 77 here while CharLookUp still gives 33 for 'A', so the two lookups
  // can be told apart.
  Desc.m_Pages[0][0x41] = 77;
  const std::vector<uint8_t> Bytes = TestFont_Bytes(Desc);
  // 296 bytes before the glyphs, 95 glyphs of 24 bytes, 772 for the mapping table with its one
  // page and 95 kerning rows of 128: 296 + 2280 + 772 + 12160 = 15508.
  ASSERT_EQ(Bytes.size(), 15508u);
  EXPECT_EQ(Bytes[32 + 'A'], 'A' - 32) << "CharLookUp at 32";

  msfont* pFont = Load("fonts/v5", Desc);
  ASSERT_NE(pFont, nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_EQ(pFont->Height, 14);
  EXPECT_EQ(pFont->ShiftChars, 7);
  EXPECT_EQ(pFont->BaseLine, 12);
  EXPECT_EQ(pFont->Version, 5);
  EXPECT_EQ(pFont->NoOfChars, 95);
  EXPECT_EQ(pFont->ExtraLineHeight, 3);
  EXPECT_EQ(pFont->GlyphSpacing, 2);
  EXPECT_EQ(pFont->GlyphRenderBorder, 4);
  EXPECT_EQ(pFont->NoOfTextures, 1);
  EXPECT_EQ(pFont->CharLookUp[int('A')], 'A' - 32);
  EXPECT_EQ(pFont->pCustomMaterial, nullptr);
  ASSERT_NE(pFont->pAssetBlock, nullptr);
  EXPECT_FLOAT_EQ(pFont->Characters[33].TopLeftU, 1.5f);
  EXPECT_FLOAT_EQ(pFont->Characters[33].VOffset, -2.25f);
  EXPECT_FLOAT_EQ(pFont->Characters[94].Width, 7.0f);
  EXPECT_EQ(pFont->pMappingTable->NumPages, 1);
  EXPECT_EQ(QFFont_FixupUnicode(pFont, 0x41), 77);
  ASSERT_NE(pFont->pKerning, nullptr);
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 32 + 5, 32 + 6), 42);
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 32 + 6, 32 + 5), 9);
}

// Each case asks for line height 3, spacing 2 and border 4; a word the version lacks must come
// back as its default. Version 4 has no border (0), version 3 no spacing either (1), version 2 no
// extra line height either (0).
TEST_F(FontLoad, OlderVersionsLeaveTheAbsentWordsOut) {
  struct {
    int32_t m_Version;
    int32_t m_Extra, m_Spacing, m_Border;
    bool m_bLegacy;
  } Cases[] = {
      {4, 3, 2, 0, false},
      {3, 3, 1, 0, false},
      {2, 0, 1, 0, true},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_Version);
    TestFontDesc Desc = TestFont_Fixed(7, 14);
    Desc.m_Version = c.m_Version;
    Desc.m_ExtraLineHeight = 3;
    Desc.m_GlyphSpacing = 2;
    Desc.m_GlyphRenderBorder = 4;
    m_Asserts.Clear();
    const std::string Name = "fonts/old" + std::to_string(c.m_Version);
    msfont* pFont = Load(Name, Desc);
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->ExtraLineHeight, c.m_Extra);
    EXPECT_EQ(pFont->GlyphSpacing, c.m_Spacing);
    EXPECT_EQ(pFont->GlyphRenderBorder, c.m_Border);
    // The last glyph reads correctly only if the glyph array is found at the right place after the
    // shorter header.
    EXPECT_FLOAT_EQ(pFont->Characters[94].Width, 7.0f);
    EXPECT_EQ(QFFont_FixupUnicode(pFont, 'z'), 'z' - 32);
    if (c.m_bLegacy) {
      EXPECT_TRUE(Asserted("There is no support for legacy fonts - reexport required (" + Name + ".fnt)"))
          << m_Asserts.Describe();
      if (!ORBIAN_RELEASE_BUILD) {
        EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_LIFE);
      }
    } else {
      EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
    }
  }
}

// Fails the load at its two stages: first with no .fnt at all, then with a .fnt that has no
// package, where the font already parsed has to be released again.
TEST_F(FontLoad, MissingFilesFailAndLeaveTheHeapAsItWas) {
  const TestFontDesc Desc = TestFont_Fixed(7, 14);
  Write("fonts/warm", Desc);
  QFFont_ReleaseFont(QFFont_LoadFont("fonts/warm"));  // the first load sets up what stays
  const int32_t Free = FreeBytes();
  EXPECT_EQ(QFFont_LoadFont("fonts/none"), nullptr);
  EXPECT_TRUE(Asserted("Failed to load FNT file 'fonts/none.fnt'")) << m_Asserts.Describe();
  EXPECT_EQ(FreeBytes(), Free);

  WriteBytes("fonts/nopages.fnt", TestFont_Bytes(Desc));
  m_Asserts.Clear();
  EXPECT_EQ(QFFont_LoadFont("fonts/nopages"), nullptr);
  EXPECT_TRUE(Asserted("Failed to load font texture file 'fonts/nopages'")) << m_Asserts.Describe();
  EXPECT_EQ(FreeBytes(), Free);
}

// Each case breaks one rule of an otherwise good file. The entries left empty in the table are
// filled in below by index, so a new case must not shift the others.
TEST_F(FontLoad, CorruptFilesAreRefusedWithNothingClaimed) {
  const TestFontDesc Good = TestFont_Kerned(7, 14, 8);
  const std::vector<uint8_t> GoodBytes = TestFont_Bytes(Good);
  struct {
    const char* m_pWhy;
    std::vector<uint8_t> m_Bytes;
  } Cases[] = {
      {"shorter than its fixed part", std::vector<uint8_t>(GoodBytes.begin(), GoodBytes.begin() + 200)},
      {"no glyphs", {}},
      {"glyphs do not fit", std::vector<uint8_t>(GoodBytes.begin(), GoodBytes.begin() + 296 + 24 * 50)},
      {"too many mapping pages", {}},
      {"mapping pages do not fit", {}},
      {"kerning rows shorter", {}},
      {"kerning rows longer than 2^31", {}},
      {"kerning table does not fit", std::vector<uint8_t>(GoodBytes.begin(), GoodBytes.end() - 1)},
  };
  TestFontDesc s = Good;
  s.m_NoOfCharsField = 0;
  Cases[1].m_Bytes = TestFont_Bytes(s);
  s = Good;
  s.m_NumPagesField = 257;
  Cases[3].m_Bytes = TestFont_Bytes(s);
  s = Good;
  s.m_NumPagesField = 30;
  Cases[4].m_Bytes = TestFont_Bytes(s);
  // Without the kerning bytes the file ends after the one page it has, so no later data can pass
  // for the other 29 it claims.
  Cases[4].m_Bytes.resize(Cases[4].m_Bytes.size() - Good.m_Kerning.size());
  s = Good;
  s.m_ShiftChars = 6;  // rows of 64 bytes for 95 glyphs
  // The table is cut to match, 95 * 64 = 6080 bytes, so that only the row length is wrong and not
  // the file's size.
  s.m_Kerning.resize(95 * 64);
  Cases[5].m_Bytes = TestFont_Bytes(s);
  s = Good;
  // 1 << 40 does not fit in 32 bits, so this has to be refused by range before a row length is
  // worked out from it.
  s.m_ShiftChars = 40;
  Cases[6].m_Bytes = TestFont_Bytes(s);

  // One good parse first, so that anything set up once is already counted in Free.
  QFFont_ReleaseFont(QFFont_ParseFont(GoodBytes.data(), static_cast<int32_t>(GoodBytes.size()), "good"));
  const int32_t Free = FreeBytes();
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pWhy);
    m_Asserts.Clear();
    EXPECT_EQ(QFFont_ParseFont(c.m_Bytes.data(), static_cast<int32_t>(c.m_Bytes.size()), "fonts/bad.fnt"), nullptr);
    EXPECT_TRUE(Asserted("Font file 'fonts/bad.fnt' refused", true)) << m_Asserts.Describe();
    EXPECT_EQ(FreeBytes(), Free);
  }
  // Through the loader: the same refusal, and the pages are never loaded.
  WriteBytes("fonts/short.fnt", Cases[5].m_Bytes);
  WriteBytes("fonts/short.ast", TestFont_Pages(Good));
  m_Asserts.Clear();
  EXPECT_EQ(QFFont_LoadFont("fonts/short"), nullptr);
  EXPECT_TRUE(Asserted("Font file 'fonts/short.fnt' refused: kerning rows shorter than the glyphs they kern"))
      << m_Asserts.Describe();
  EXPECT_EQ(FreeBytes(), Free);
}

TEST_F(FontLoad, EntriesNamingMissingGlyphsCountAsUnmapped) {
  TestFontDesc Desc = TestFont_Fixed(7, 14);
  Desc.m_Pages[0][0x41] = 95;     // past the last glyph
  Desc.m_PageMap[0x20] = 3;       // past the one page
  Desc.m_CharLookUp[int('Q')] = 200;   // past the last glyph
  msfont* pFont = Load("fonts/holes", Desc);
  ASSERT_NE(pFont, nullptr);
  EXPECT_TRUE(Asserted("Font file 'fonts/holes.fnt' maps codes to glyphs or pages it does not have"))
      << m_Asserts.Describe();
  EXPECT_EQ(QFFont_FixupUnicodeWErr(pFont, 0x41), -1);
  // The high byte 0x20 selects the page-map entry set to 3 above, the low byte 0x41 the place
  // within that page.
  EXPECT_EQ(QFFont_FixupUnicodeWErr(pFont, 0x2041), -1);
  EXPECT_EQ(pFont->CharLookUp[int('Q')], 0);
  QFFont_SetUnmappedCharReplacement(static_cast<uint16_t>('?'));
  EXPECT_EQ(QFFont_FixupUnicode(pFont, 0x41), '?' - 32);
  EXPECT_EQ(QFFont_FixupUnicode(pFont, 0x2041), '?' - 32);
}

// With replacement code 0, as SetUp leaves it, an unmapped code gives glyph 0 from
// QFFont_FixupUnicode and -1 from QFFont_FixupUnicodeWErr.
TEST_F(FontLoad, UnmappedCodesFallBackToTheReplacement) {
  msfont* pFont = Load("fonts/map", TestFont_Fixed(7, 14));
  ASSERT_NE(pFont, nullptr);
  EXPECT_EQ(QFFont_FixupUnicode(pFont, 0x20AC), 0);
  EXPECT_EQ(QFFont_FixupUnicodeWErr(pFont, 0x20AC), -1);
  EXPECT_EQ(QFFont_FixupUnicode(pFont, 0xE9), 'e' - 32);
  EXPECT_EQ(QFFont_FixupUnicode(pFont, 0x80), 0) << "a mapped page, an unmapped entry";
  QFFont_SetUnmappedCharReplacement(static_cast<uint16_t>('*'));
  EXPECT_EQ(QFFont_FixupUnicode(pFont, 0x20AC), '*' - 32);
  EXPECT_EQ(QFFont_FixupUnicodeWErr(pFont, 0x20AC), '*' - 32);
  // A replacement that maps nothing gives glyph 0.
  QFFont_SetUnmappedCharReplacement(static_cast<uint16_t>(0x2022));
  EXPECT_EQ(QFFont_FixupUnicodeWErr(pFont, 0x20AC), 0);
  // The replacement code has nothing to fall back to when it is itself unmapped, so asking for it
  // still gives -1.
  EXPECT_EQ(QFFont_FixupUnicodeWErr(pFont, 0x2022), -1);
}

// The overload that takes a font rewrites that font's glyphs and kerning in place; the one without
// a font sets a code for later lookups.
TEST_F(FontLoad, ReplacementFillsEmptyGlyphsAndTheirKerning) {
  TestFontDesc Desc = TestFont_Kerned(7, 14, 8);
  Desc.m_Glyphs[10].m_Width = Desc.m_Glyphs[10].m_Height = 1.0f;   // empty
  Desc.m_Glyphs[11].m_Width = 1.0f;                                // only narrow: kept
  Desc.m_Glyphs[11].m_Height = 5.0f;
  const int32_t r = '?' - 32;
  Desc.m_Glyphs[r].m_U = 99.0f;
  // Where the row and the column cross, the second write wins and the entry is 30.
  for (int32_t i = 0; i < 95; ++i) {
    Desc.m_Kerning[r * 128 + i] = 20;   // row of '?'
    Desc.m_Kerning[i * 128 + r] = 30;   // column of '?'
  }
  msfont* pFont = Load("fonts/repl", Desc);
  ASSERT_NE(pFont, nullptr);
  QFFont_SetUnmappedCharReplacement(pFont, static_cast<uint16_t>('?'));
  EXPECT_FLOAT_EQ(pFont->Characters[10].TopLeftU, 99.0f);
  EXPECT_FLOAT_EQ(pFont->Characters[11].Height, 5.0f);
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 32 + 10, 32 + 3), 20) << "row copied";
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 32 + 3, 32 + 10), 30) << "column copied";
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 32 + 11, 32 + 3), 8);

  // A code below 0x80 names its own slot: one the font lacks copies nothing.
  const msfontchar Before = pFont->Characters[0];
  m_Asserts.Clear();
  QFFont_SetUnmappedCharReplacement(pFont, static_cast<uint16_t>(127));
  QFFont_SetUnmappedCharReplacement(pFont, static_cast<uint16_t>(20));
  // Code 127 would be glyph 95, one past the last, and code 20 lies below the first glyph's code
  // 32. Release builds leave the report out.
  EXPECT_EQ(m_Asserts.CountContaining("has no glyph in this font"), ORBIAN_RELEASE_BUILD ? 0 : 2)
      << m_Asserts.Describe();
  EXPECT_EQ(std::memcmp(&Before, &pFont->Characters[0], sizeof Before), 0);
}

// A table entry is the whole advance: 'a' then 'b' gives 6, with the spacing of 2 not added. Where
// the second code is below 32 the table is not used and the advance is 2 + 7 = 9.
TEST_F(FontLoad, KernedWidthRules) {
  TestFontDesc Desc = TestFont_Kerned(7, 14, 6);
  Desc.m_GlyphSpacing = 2;
  msfont* pFont = Load("fonts/kern", Desc);
  ASSERT_NE(pFont, nullptr);
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 'a', 'b'), 6);
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 'a', '\n'), 9) << "a second code below 32: spacing + width";
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, '\t', 'a'), 0);
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 128, 'a'), QFFont_GetKernedWidth(pFont, 32, 'a'));
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 'a', 128), QFFont_GetKernedWidth(pFont, 'a', 32));
  // Code 127 is past the 95 glyphs: it counts as unmapped (glyph 0).
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 127, 127), 6);
  EXPECT_EQ(QFFont_GetKernedWidth(pFont, 127, '\n'), 2 + 7);

  msfont* pPlain = Load("fonts/plain", TestFont_Fixed(7, 14));
  ASSERT_NE(pPlain, nullptr);
  // No table: the width of 7 plus a spacing of 1.
  EXPECT_EQ(QFFont_GetKernedWidth(pPlain, 'a', 'b'), 8);
}

}  // namespace

// ".fnt" files for tests and fuzz targets, built field by field.
//
//   TestFontDesc Desc = TestFont_Fixed(7, 14);      // 95 glyphs 7 wide, spacing 1: 8 units a character
//   Desc.Version = 4;
//   std::vector<uint8_t> Bytes = TestFont_Bytes(Desc);
//   std::vector<uint8_t> Pages = TestFont_Pages(Desc);   // the package of its page bitmaps
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct TestFontGlyph {
  float m_U = 0, m_V = 0, m_Width = 0, m_Height = 0, m_HOffset = 0, m_VOffset = 0;
};

struct TestFontDesc {
  int32_t m_Version = 5;
  uint8_t m_Height = 14;
  uint8_t m_BaseLine = 11;
  uint8_t m_ShiftChars = 7;
  int32_t m_ExtraLineHeight = 0;
  int32_t m_GlyphSpacing = 1;
  int32_t m_GlyphRenderBorder = 0;
  int32_t m_NumTextures = 1;
  int32_t m_PageWidth = 128;   // of each page bitmap
  int32_t m_PageHeight = 128;
  std::vector<TestFontGlyph> m_Glyphs;
  std::array<uint8_t, 256> m_CharLookUp{};
  std::array<uint8_t, 256> m_PageMap;  // 0xFF: no page
  std::vector<std::array<int16_t, 256>> m_Pages;
  bool m_bKerning = false;
  std::vector<uint8_t> m_Kerning;  // min(glyphs, 128) rows of 2^ShiftChars bytes
  // Written as the file's NoOfChars instead of the glyphs' count (-1: the count).
  int32_t m_NoOfCharsField = -1;
  int32_t m_NumPagesField = -1;

  TestFontDesc() { m_PageMap.fill(0xFF); }
};

// Codes 32-126 as glyphs 0-94, each Width x Height on page 0 in a grid of
// 8 x 16-texel cells, mapped through page 0 of the mapping table (codes
// 0x20-0x7E, and 0xE9 to 'e'), CharLookUp to match; spacing 1, no kerning.
TestFontDesc TestFont_Fixed(float Width = 7, uint8_t Height = 14);
// The same with a kerning table of rows of 128 bytes, every advance Advance.
TestFontDesc TestFont_Kerned(float Width, uint8_t Height, uint8_t Advance);

std::vector<uint8_t> TestFont_Bytes(const TestFontDesc& Desc);
// The package of the font's pages: NumTextures I8 bitmaps, white, named
// "page0", "page1"...
std::vector<uint8_t> TestFont_Pages(const TestFontDesc& Desc);

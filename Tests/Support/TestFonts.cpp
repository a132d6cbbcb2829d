/*
 * Describes fixed-pitch and kerned fonts in memory and flattens such a description into the bytes
 * of a font file and of the package of its page bitmaps. A test may change fields between the two
 * steps: the writers take the description as it stands and do not check that its fields agree.
 */
#include "Support/TestFonts.h"

#include <cstring>
#include <string>

#include "BmPack.h"
#include "FontMake.h"
#include "Platform/GXEnum.h"

namespace {
void Put32(std::vector<uint8_t>& r, uint32_t v) { FontMake_Append32(r, v); }
void PutF(std::vector<uint8_t>& r, float f) { FontMake_AppendFloat(r, f); }
}  // namespace

TestFontDesc TestFont_Fixed(float Width, uint8_t Height) {
  TestFontDesc s;
  s.m_Height = Height;
  // Whole-number division: a height of 14 gives 42 / 4 = 10.
  s.m_BaseLine = static_cast<uint8_t>(Height * 3 / 4);
  std::array<int16_t, 256> Page;
  Page.fill(-1);
  for (int32_t i = 0; i < 95; ++i) {
    TestFontGlyph g;
    // Sixteen cells to a row: 'A' (code 65) is glyph 33, so U = 1 * 8 = 8 and V = 2 * 16 = 32. Six
    // rows reach down to 96, inside the default page of 128 x 128.
    g.m_U = static_cast<float>((i % 16) * 8);
    g.m_V = static_cast<float>((i / 16) * 16);
    g.m_Width = Width;
    g.m_Height = Height;
    s.m_Glyphs.push_back(g);
    s.m_CharLookUp[32 + i] = static_cast<uint8_t>(i);
    Page[32 + i] = static_cast<int16_t>(i);
  }
  // 0xE9 borrows the glyph of 'e', 101 - 32 = 69. m_CharLookUp gets no such entry and keeps 0
  // there.
  Page[0xE9] = 'e' - 32;
  s.m_PageMap[0] = 0;
  s.m_Pages.push_back(Page);
  return s;
}

TestFontDesc TestFont_Kerned(float Width, uint8_t Height, uint8_t Advance) {
  TestFontDesc s = TestFont_Fixed(Width, Height);
  s.m_bKerning = true;
  s.m_ShiftChars = 7;
  // The size goes with the shift above: 95 rows of 2^7 = 128 bytes, 12160 in all.
  s.m_Kerning.assign(95 * 128, Advance);
  return s;
}

std::vector<uint8_t> TestFont_Bytes(const TestFontDesc& s) {
  std::vector<uint8_t> r = {s.m_Height, s.m_ShiftChars, s.m_BaseLine, static_cast<uint8_t>(s.m_Version)};
  // An override changes just the number written here; the records below still follow m_Glyphs, so
  // a file's count and contents can be made to disagree.
  Put32(r, static_cast<uint32_t>(s.m_NoOfCharsField >= 0 ? s.m_NoOfCharsField : static_cast<int32_t>(s.m_Glyphs.size())));
  if (s.m_Version >= 3) Put32(r, static_cast<uint32_t>(s.m_ExtraLineHeight));
  if (s.m_Version >= 4) Put32(r, static_cast<uint32_t>(s.m_GlyphSpacing));
  if (s.m_Version >= 5) Put32(r, static_cast<uint32_t>(s.m_GlyphRenderBorder));
  Put32(r, 0);
  Put32(r, s.m_bKerning ? 1 : 0);
  Put32(r, 0);
  r.insert(r.end(), s.m_CharLookUp.begin(), s.m_CharLookUp.end());
  Put32(r, static_cast<uint32_t>(s.m_NumTextures));
  Put32(r, 0);
  for (const TestFontGlyph& g : s.m_Glyphs) {
    PutF(r, g.m_U);
    PutF(r, g.m_V);
    PutF(r, g.m_Width);
    PutF(r, g.m_Height);
    PutF(r, g.m_HOffset);
    PutF(r, g.m_VOffset);
  }
  Put32(r, static_cast<uint32_t>(s.m_NumPagesField >= 0 ? s.m_NumPagesField : static_cast<int32_t>(s.m_Pages.size())));
  r.insert(r.end(), s.m_PageMap.begin(), s.m_PageMap.end());
  for (const auto& Page : s.m_Pages)
    for (int16_t v : Page) FontMake_Append16(r, static_cast<uint16_t>(v));
  if (s.m_bKerning) r.insert(r.end(), s.m_Kerning.begin(), s.m_Kerning.end());
  return r;
}

std::vector<uint8_t> TestFont_Pages(const TestFontDesc& s) {
  std::vector<tBmPackBitmap> Pages;
  for (int32_t i = 0; i < s.m_NumTextures; ++i) {
    tBmPackBitmap b;
    b.m_Name = "page" + std::to_string(i);
    b.m_Format = GX_TF_I8;
    BmPack_Fill(b, s.m_PageWidth, s.m_PageHeight, 0xFFFFFFFF);
    Pages.push_back(b);
  }
  std::vector<uint8_t> Bytes;
  std::string Error;
  BmPack_Write(Pages, false, Bytes, Error);
  return Bytes;
}

// fontmake: bitmap fonts (".fnt" and the package of its glyph pages) from a
// TrueType font.
//
//   tFontMakeOptions o;
//   o.m_FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
//   FontMake_ParseChars("20-7E,A0-17F,20AC", o.m_Codes, Error);
//   o.m_PixelSize = 16;
//   std::vector<uint8_t> Fnt, Package;
//   if (!FontMake_Build(o, Fnt, Package, Error)) ...
//
// Layout of the font written: codes 32-126 are glyphs 0-94 (CharLookUp to
// match), glyph 95 is the replacement drawn for unmapped codes (U+FFFD in the
// mapping table), glyph 96 (layout code 128, which kerning reads as a space)
// is a copy of the space, and the list's other codes follow in order; every
// code of the list is in the mapping table.  Each glyph's cell is its advance
// wide and the line high (HOffset and VOffset 0, GlyphSpacing 0), with the
// border around it on the page.  Pages are I8 bitmaps of one size stacked in
// page order ("page0", "page1", ...).
//
// A page texel holds the signed distance from its centre to the glyph's
// outline: 116 on the outline, FONTMAKE_DISTANCE_SCALE (32) more per pixel
// inside and less outside, clamped to 0..255, so that the font pipeline's
// thresholds give a hard edge at blur 0 and a soft one at blur 0.7.
//
// Kerning bytes (when on) are whole-pixel advances, the font's kerning pairs
// added, for the glyphs below 128, in rows of the next power of two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t FONTMAKE_ON_OUTLINE = 116;
constexpr int32_t FONTMAKE_DISTANCE_SCALE = 32;
constexpr int32_t FONTMAKE_PAGE_SIZE = 256;
constexpr uint16_t FONTMAKE_REPLACEMENT_CODE = 0xFFFD;

struct tFontMakeOptions {
  std::string m_FontPath;
  std::vector<uint16_t> m_Codes;  // the character list, in order, without repeats
  int32_t m_PixelSize = 16;
  int32_t m_Border = 2;
  int32_t m_Version = 5;  // 3 to 5
  bool m_bKerning = true;
};

// A character list: UTF-8 text (every character of it), or, when it starts
// with "U+" or "ranges:", comma-separated hexadecimal codes and ranges
// ("20-7E,A0-17F,20AC").  Codes above 0xFFFF and control codes are dropped.
bool FontMake_ParseChars(const std::string& Text, std::vector<uint16_t>& rCodes, std::string& rError);
// The ".fnt" bytes and the package of its pages.
bool FontMake_Build(const tFontMakeOptions& Options, std::vector<uint8_t>& rFnt, std::vector<uint8_t>& rPackage,
                    std::string& rError);

// Little-endian fields appended to a file being written (the tests' font
// builder writes with them too).
void FontMake_Append16(std::vector<uint8_t>& rOut, uint16_t Value);
void FontMake_Append32(std::vector<uint8_t>& rOut, uint32_t Value);
void FontMake_AppendFloat(std::vector<uint8_t>& rOut, float Value);

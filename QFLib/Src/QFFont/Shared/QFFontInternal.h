// What the font module's files share: glyph lookups that stay inside a font,
// the placeholder glyphs of inline images, the default font's scale and the
// one float-to-integer conversion of the layout.
#pragma once

#include <cstdint>

#include "QFFont/QFFont.h"
#include "QFFont/QFFontEncoding.h"

// The ten placeholder glyphs that drawn inline images point to; set up once
// (any thread) before the first font loads.
constexpr int32_t QFFONT_NUM_DUMMY_CHARS = 10;
msfontchar* QFFont_DummyChars();
bool QFFont_IsDummyChar(uintptr_t pChar);

// The glyph index of an unmapped code: the replacement's glyph, else 0.
int32_t QFFont_UnmappedGlyph(const msfont* pFont);
// The glyph index of a layout code of 32 or more (code - 32), kept inside the
// font: a code beyond its last glyph counts as unmapped.
int32_t QFFont_GlyphIndex(const msfont* pFont, int32_t Code);
inline const msfontchar* QFFont_Glyph(const msfont* pFont, int32_t Code) {
  return &pFont->Characters[QFFont_GlyphIndex(pFont, Code)];
}
// True when pChar is the address of one of the font's glyphs.
inline bool QFFont_IsGlyphOf(const msfont* pFont, uintptr_t pChar) {
  const uintptr_t Start = reinterpret_cast<uintptr_t>(pFont->Characters);
  return pChar >= Start && pChar < Start + static_cast<uintptr_t>(pFont->NoOfChars) * sizeof(msfontchar) &&
         (pChar - Start) % sizeof(msfontchar) == 0;
}

// The next character of a text as a layout code (an 8-bit code, or a decoded
// character's glyph index + 32), advancing the pointer; 0 at the end.
int32_t QFFont_NextLayoutCode(const msfont* pFont, const char*& rp);

// The default font's scale where it stands in for a style without a font (1
// in the development build).
float QFFont_DefaultScale();

// Truncates a layout value towards zero for an integer: NaN gives 0 and the
// value is clamped to Min..Max first.
int32_t QFFont_ToInt(float Value, int32_t Min, int32_t Max);
inline int32_t QFFont_Trunc(float Value) { return QFFont_ToInt(Value, INT32_MIN / 2, INT32_MAX / 2); }
inline int16_t QFFont_Trunc16(float Value) { return static_cast<int16_t>(QFFont_ToInt(Value, INT16_MIN, INT16_MAX)); }

// Inline markup: at a '{' or '[' that is not doubled, reads the tag and
// leaves rp after its closing bracket (or at the text's end).  The name is
// the first 255 characters, zero-terminated.
constexpr int32_t QFFONT_TAG_NAME_SIZE = 256;
bool QFFont_IsTagStart(const char* p);
void QFFont_ReadTag(const char*& rp, char (&Name)[QFFONT_TAG_NAME_SIZE], const char** ppNameStart);

// The backup font's cell and the metrics used without any font.
constexpr float QFFONT_CHAR_SIZE = 2.0f;
constexpr float QFFONT_CHAR_WIDTH = 4.0f * QFFONT_CHAR_SIZE;
constexpr float QFFONT_CHAR_HEIGHT = 7.0f * QFFONT_CHAR_SIZE;

// The assertion display's presenter (console half).
void MSFont_InstallPresenter();

// What the font module's files share: glyph lookups that stay inside a font,
// the placeholder glyphs of inline images, the default font's scale and the
// one float-to-integer conversion of the layout.
#pragma once

#include <cstddef>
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
// Rows of the kerning table hold the glyphs below this; lookups and the
// replacement's copies use the glyphs below 127.
constexpr int32_t QFFONT_KERNING_ROWS = 128;
constexpr int32_t QFFONT_KERNING_LIMIT = 127;

// The kerned advance of layout codes in one font, with what each lookup
// needs read once: loops over many characters (measuring) keep one and
// QFFont_GetKernedWidth makes one per call.  Valid while the font and the
// unmapped-character replacement stay as they were.
class tQFFontKerner {
 public:
  explicit tQFFontKerner(const msfont* pFont)
      : m_pFont(pFont),
        m_pKerning(pFont->pKerning),
        m_Shift(pFont->ShiftChars & 63),
        m_RowLength(m_Shift < 32 ? size_t(1) << m_Shift : 0),
        m_NoOfChars(pFont->NoOfChars),
        m_Unmapped(QFFont_UnmappedGlyph(pFont)) {}

  // As QFFont_GlyphIndex.
  int32_t Glyph(int32_t Code) const {
    const int32_t i = Code - 32;
    return i >= 0 && i < m_NoOfChars ? i : m_Unmapped;
  }
  // As QFFont_GetKernedWidth: 128 acts as 32, a first code below 32 gives 0,
  // a pair of glyphs inside the table reads it, else spacing + width.
  int32_t Width(int32_t C1, int32_t C2) const {
    if (C1 == 128) C1 = 32;
    if (C2 == 128) C2 = 32;
    if (C1 < 32) return 0;
    const int32_t g1 = Glyph(C1);
    if (m_pKerning && C2 >= 32) {
      const int32_t g2 = Glyph(C2);
      if (g1 < QFFONT_KERNING_LIMIT && g2 < QFFONT_KERNING_LIMIT)
        return m_pKerning[(static_cast<int64_t>(g1) << m_Shift) + g2];
    }
    return UnkernedWidth(g1);
  }

  // True when a kerning table exists and every printable 7-bit code (32 to
  // 126) has its own glyph: then PlainPair is Width for such codes.
  bool PlainPairs() const { return m_pKerning && m_RowLength != 0 && m_NoOfChars >= 127 - 32; }
  // Width(C1, C2) for C1 in 33..126 and C2 in 32..126 when PlainPairs().
  int32_t PlainPair(uint32_t C1, uint32_t C2) const {
    return m_pKerning[static_cast<size_t>(C1 - 32) * m_RowLength + (C2 - 32)];
  }

 private:
  int32_t UnkernedWidth(int32_t Glyph) const;

  const msfont* m_pFont;
  const uint8_t* m_pKerning;
  int32_t m_Shift;
  size_t m_RowLength;  // 1 << m_Shift where that fits the table's rows
  int32_t m_NoOfChars;
  int32_t m_Unmapped;
};

// True when pChar is the address of one of the font's glyphs.
inline bool QFFont_IsGlyphOf(const msfont* pFont, uintptr_t pChar) {
  const uintptr_t Start = reinterpret_cast<uintptr_t>(pFont->Characters);
  return pChar >= Start && pChar < Start + static_cast<uintptr_t>(pFont->NoOfChars) * sizeof(msfontchar) &&
         (pChar - Start) % sizeof(msfontchar) == 0;
}

// The next character of a text as a layout code (an 8-bit code, or a decoded
// character's glyph index + 32), advancing the pointer; 0 at the end.
int32_t QFFont_NextLayoutCode(const msfont* pFont, const char*& rp);
// The same with its 7-bit case inline, for loops over many characters.
inline int32_t QFFont_NextLayoutCodeFast(const msfont* pFont, const char*& rp) {
  const uint8_t b = static_cast<uint8_t>(*rp);
  if (b != 0 && b < 0x80) {
    ++rp;
    return b;
  }
  return QFFont_NextLayoutCode(pFont, rp);
}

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
inline bool QFFont_IsTagStart(const char* p) { return (p[0] == '{' || p[0] == '[') && p[1] != p[0]; }
void QFFont_ReadTag(const char*& rp, char (&Name)[QFFONT_TAG_NAME_SIZE], const char** ppNameStart);

// The backup font's cell and the metrics used without any font.
constexpr float QFFONT_CHAR_SIZE = 2.0f;
constexpr float QFFONT_CHAR_WIDTH = 4.0f * QFFONT_CHAR_SIZE;
constexpr float QFFONT_CHAR_HEIGHT = 7.0f * QFFONT_CHAR_SIZE;

// The assertion display's presenter (console half).
void MSFont_InstallPresenter();

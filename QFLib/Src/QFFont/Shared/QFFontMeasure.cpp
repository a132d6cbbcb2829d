// Measuring marked-up text.  Any thread: the working state (the link
// estimate and the re-entry count) is per thread.
#include <algorithm>
#include <cstring>

#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFFont/Shared/QFFontInternal.h"

namespace {
thread_local int32_t t_NumLinks = 0;
thread_local int32_t t_MeasureDepth = 0;

// The characters that the measuring loop's fast run takes: printable 7-bit
// bytes other than the space that open no markup.
struct tPlainBytes {
  bool m_b[256];
  constexpr tPlainBytes() : m_b() {
    for (int32_t b = 0; b < 256; ++b) m_b[b] = b > 32 && b < 127 && b != '{' && b != '[';
  }
};
constexpr tPlainBytes s_Plain;
inline bool IsPlain(char Byte) { return s_Plain.m_b[static_cast<uint8_t>(Byte)]; }

// How far each character moves the pen, with the style and the font's
// lookups read once.
class tAdvance {
 public:
  tAdvance(const qffontstyle* pStyle, const msfont* pFont)
      : m_pFont(pFont),
        m_Kerner(pFont),
        m_bKerned(pFont->pKerning != nullptr),
        m_bStyle(pStyle != nullptr),
        m_ItalicKerning(pStyle ? pStyle->GetItalicKerning() : 0.0f),
        m_TotalXScale(pStyle ? pStyle->GetTotalXScale() : 1.0f) {}

  const tQFFontKerner& Kerner() const { return m_Kerner; }
  bool HasStyle() const { return m_bStyle; }
  float ItalicKerning() const { return m_ItalicKerning; }
  float TotalXScale() const { return m_TotalXScale; }
  // A kerned width as the style applies it.
  float Styled(int32_t KernedWidth) const {
    const float a = static_cast<float>(KernedWidth);
    return m_bStyle ? (a + m_ItalicKerning) * m_TotalXScale : a;
  }

  // The advance of layout code c followed by n (0 below 32): the kerned
  // width, else the glyph's width + 1; with a style, the italic kerning and
  // the total scale applied as the layout applies them.
  float operator()(int32_t c, int32_t n) const {
    if (c < 32) return 0.0f;
    if (m_bKerned) return Styled(m_Kerner.Width(c, n));
    float a = static_cast<float>(QFFont_Trunc(1.0f + m_pFont->Characters[m_Kerner.Glyph(c)].Width));
    if (m_bStyle) {
      a = static_cast<float>(QFFont_Trunc(m_ItalicKerning + a));
      a = static_cast<float>(QFFont_Trunc(m_TotalXScale * a));
    }
    return a;
  }

 private:
  const msfont* m_pFont;
  tQFFontKerner m_Kerner;
  bool m_bKerned, m_bStyle;
  float m_ItalicKerning, m_TotalXScale;
};

// Where the measure stands when a run of plain characters starts (p at the
// run's first character) and when it ends (p at the character after the run,
// n its code and pEnd the end of it).
struct tPlainRun {
  const char* p;
  int32_t Count;
  float Line, Word;
  const char* pEnd;
  int32_t n;
};

// A run of plain characters (printable 7-bit, no markup, no space), the bulk
// of any text: one byte each, each adding its advance to the line and the
// word; inside the run each pair is plain bytes, and only the last
// character's successor is decoded.  Out of line and on locals so that the
// loops run in registers.  Count counts all but the run's last character,
// which the caller's loop counts.
[[gnu::noinline]] void MeasurePlainRun(tPlainRun& rRun, const tAdvance& Advance, const msfont* pFont,
                                       int32_t Limit) {
  const uint8_t* const q = reinterpret_cast<const uint8_t*>(rRun.p);
  // At most as many characters as the count allows (at least this one).
  const int64_t Room = static_cast<int64_t>(Limit) - rRun.Count;
  int64_t i = 1;  // the character after the last one measured
  float Line = rRun.Line, Word = rRun.Word;
  const tQFFontKerner& Kerner = Advance.Kerner();
  if (Kerner.PlainPairs()) {
    // A table read per pair, the style's arithmetic chosen once.
    const auto Pairs = [&](auto Styled) {
      for (uint32_t c0 = q[0]; i < Room; ++i) {
        const uint32_t c1 = q[i];
        if (!s_Plain.m_b[c1]) break;
        const float a = Styled(static_cast<float>(Kerner.PlainPair(c0, c1)));
        Line += a;
        Word += a;
        c0 = c1;
      }
    };
    // No italic kerning and a total scale of 1 leave each width as it is.
    if (Advance.HasStyle() && !(Advance.ItalicKerning() == 0.0f && Advance.TotalXScale() == 1.0f)) {
      const float ItalicKerning = Advance.ItalicKerning(), TotalXScale = Advance.TotalXScale();
      Pairs([=](float k) { return (k + ItalicKerning) * TotalXScale; });
    } else {
      Pairs([](float k) { return k; });
    }
  } else {
    for (; i < Room && s_Plain.m_b[q[i]]; ++i) {
      const float a = Advance(q[i - 1], q[i]);
      Line += a;
      Word += a;
    }
  }
  // The last character's successor may be anything.
  const char* const e = reinterpret_cast<const char*>(q + i);
  const char* pEnd = e;
  const int32_t n = QFFont_NextLayoutCodeFast(pFont, pEnd);
  const float a = Advance(q[i - 1], n);
  Line += a;
  Word += a;
  rRun = tPlainRun{e, rRun.Count + static_cast<int32_t>(i - 1), Line, Word, pEnd, n};
}

struct tDepthGuard {
  tDepthGuard() { ++t_MeasureDepth; }
  ~tDepthGuard() { --t_MeasureDepth; }
};
}  // namespace

int32_t QFFont_GetNumLinks() { return t_NumLinks; }
void QFFont_SetNumLinks(int32_t NumLinks) { t_NumLinks = NumLinks; }

void QFFont_ReadTag(const char*& rp, char (&Name)[QFFONT_TAG_NAME_SIZE], const char** ppNameStart) {
  const char Close = static_cast<char>(rp[0] + 2);
  ++rp;
  if (ppNameStart) *ppNameStart = rp;
  int32_t n = 0;
  // A longer name keeps its first 255 characters; the rest is skipped.
  while (*rp && *rp != Close) {
    if (n < QFFONT_TAG_NAME_SIZE - 1) Name[n++] = *rp;
    ++rp;
  }
  Name[n] = 0;
  if (*rp == Close) ++rp;
}

float QFFont_GetWidthAndAdvance(const qffontstyle* pStyle, const char*& rpText, int32_t NumChars, float& rMinHeight,
                                float& rMaxHeight, float* pMinWidth) {
  rMinHeight = 0.0f;
  rMaxHeight = 0.0f;
  t_NumLinks = 0;
  if (!rpText) return 0.0f;
  const msfont* pFont = pStyle && pStyle->pFont ? pStyle->pFont : gMSFont.pDefaultFont;
  if (!pFont) return static_cast<float>(std::strlen(rpText)) * QFFONT_CHAR_WIDTH;

  // The default font standing in draws at its own scale.
  qffontstyle Scaled;
  const float DefaultScale = QFFont_DefaultScale();
  if (!(pStyle && pStyle->pFont) && DefaultScale != 1.0f) {
    if (pStyle) Scaled = *pStyle;
    Scaled.m_XScale *= DefaultScale;
    Scaled.m_YScale *= DefaultScale;
    Scaled.pFont = nullptr;
    pStyle = &Scaled;
  }
  rMaxHeight = QFFont_GetHeight(pStyle, true);
  QFASSERTL(t_MeasureDepth == 0, ASSERT_DEFAULT,
            "Function used recursively, was not expecting this\nSpriteName should not be static");
  tDepthGuard Guard;

  const float XScale = pStyle ? pStyle->m_XScale : 1.0f;
  const float YScale = pStyle ? pStyle->m_YScale : 1.0f;
  const tAdvance Advance(pStyle, pFont);

  float Line = 0.0f, WidestLine = 0.0f, Word = 0.0f, WidestWord = 0.0f;
  bool bInLink = false;
  char Name[QFFONT_TAG_NAME_SIZE];
  const char*& p = rpText;
  // Each character's code is decoded once: the look-ahead of one step is the
  // character of the next, unless a tag starts there.
  const char* pAhead = nullptr;
  const char* pAheadEnd = nullptr;
  int32_t Ahead = 0;
  const int32_t Limit = NumChars < 0 ? INT32_MAX : NumChars;
  for (int32_t Count = 0; *p && Count < Limit; ++Count) {
    if (IsPlain(*p)) {
      // A plain character is its own code and starts a run of them.
      tPlainRun Run{p, Count, Line, Word, p, 0};
      MeasurePlainRun(Run, Advance, pFont, Limit);
      p = Run.p;
      Count = Run.Count;
      Line = Run.Line;
      Word = Run.Word;
      pAhead = Run.p;
      pAheadEnd = Run.pEnd;
      Ahead = Run.n;
      continue;
    }
    int32_t c;
    if (QFFont_IsTagStart(p)) {
      const char Open = *p;
      QFFont_ReadTag(p, Name, nullptr);
      if (Open == '[') continue;
      if (bInLink) {
        bInLink = false;
        continue;
      }
      const size_t Length = std::strlen(Name);
      if (Length > 0 && Name[Length - 1] == '/') {
        bInLink = true;
        ++t_NumLinks;
        continue;
      }
      if (Name[0] == '#') continue;
      if (tQFBitmap* pBitmap = tQFBitmap::Find(Name)) {
        const float w = pBitmap->GetSpriteWidth() * XScale;
        Line += w;
        Word += w;
        rMaxHeight = std::max(rMaxHeight, pBitmap->GetSpriteHeight() * YScale);
        pBitmap->DecRef();
        continue;
      }
      c = '#';
    } else {
      const bool bDoubled = (p[0] == '{' || p[0] == '[') && p[1] == p[0];
      if (p == pAhead) {
        c = Ahead;
        p = pAheadEnd;
      } else {
        c = QFFont_NextLayoutCodeFast(pFont, p);
      }
      if (bDoubled) ++p;
    }
    pAhead = p;
    pAheadEnd = p;
    Ahead = *p ? QFFont_NextLayoutCodeFast(pFont, pAheadEnd) : 0;
    const float a = Advance(c, Ahead);
    Line += a;
    if (c <= 32) {
      // Each space or control character inside a link may split it.
      if (bInLink) ++t_NumLinks;
      WidestWord = std::max(WidestWord, Word);
      Word = 0.0f;
      if (c == '\n') {
        WidestLine = std::max(WidestLine, Line);
        Line = 0.0f;
      }
    } else {
      Word += a;
    }
  }
  WidestWord = std::max(WidestWord, Word);
  const float h = QFFont_GetHeight(pStyle, true);
  if (rMaxHeight > h) {
    const float Tall = rMaxHeight;
    rMinHeight = (h - Tall) * 0.5f;
    rMaxHeight = (h + Tall) * 0.5f;
  }
  const float Italic = pStyle ? pStyle->m_Italic : 0.0f;
  if (pMinWidth) *pMinWidth = WidestWord + Italic;
  Line += Italic;
  WidestLine += Italic;
  return std::max(Line, WidestLine);
}

float QFFont_GetWidth(const qffontstyle* pStyle, const char* pText, float* pMinWidth) {
  float MinHeight, MaxHeight;
  const char* p = pText;
  return QFFont_GetWidthAndAdvance(pStyle, p, -1, MinHeight, MaxHeight, pMinWidth);
}

float QFFont_GetOneCharWidth(const qffontstyle* pStyle, const char*& rpText) {
  if (!rpText) return 0.0f;
  const int32_t Code = QFFont_DecodeChar(&rpText);
  if (!pStyle || !pStyle->pFont) return 0.0f;
  const int32_t Glyph = QFFont_FixupUnicodeWErr(pStyle->pFont, Code);
  return Glyph >= 0 ? pStyle->pFont->Characters[Glyph].Width * pStyle->GetTotalXScale() : 0.0f;
}

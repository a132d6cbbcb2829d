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

struct tDepthGuard {
  tDepthGuard() { ++t_MeasureDepth; }
  ~tDepthGuard() { --t_MeasureDepth; }
};
}  // namespace

int32_t QFFont_GetNumLinks() { return t_NumLinks; }
void QFFont_SetNumLinks(int32_t NumLinks) { t_NumLinks = NumLinks; }

bool QFFont_IsTagStart(const char* p) { return (p[0] == '{' || p[0] == '[') && p[1] != p[0]; }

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
  float Line = 0.0f, WidestLine = 0.0f, Word = 0.0f, WidestWord = 0.0f;
  bool bInLink = false;
  char Name[QFFONT_TAG_NAME_SIZE];
  const char*& p = rpText;
  for (int32_t Count = 0; *p && (NumChars < 0 || Count < NumChars); ++Count) {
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
      c = QFFont_NextLayoutCode(pFont, p);
      if (bDoubled) ++p;
    }
    const char* pNext = p;
    const int32_t n = *pNext ? QFFont_NextLayoutCode(pFont, pNext) : 0;
    float a = 0.0f;
    if (c >= 32) {
      if (pFont->pKerning) {
        a = static_cast<float>(QFFont_GetKernedWidth(pFont, c, n));
        if (pStyle) a = (a + pStyle->GetItalicKerning()) * pStyle->GetTotalXScale();
      } else {
        a = static_cast<float>(QFFont_Trunc(1.0f + QFFont_Glyph(pFont, c)->Width));
        if (pStyle) {
          a = static_cast<float>(QFFont_Trunc(pStyle->GetItalicKerning() + a));
          a = static_cast<float>(QFFont_Trunc(pStyle->GetTotalXScale() * a));
        }
      }
    }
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

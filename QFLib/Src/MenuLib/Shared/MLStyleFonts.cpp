// The menus' font table: sizes by styles of loaded fonts that style states
// pick from, slots of one path sharing one font, and "//fn/FChangeFont",
// which reloads the table from another folder.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLStyle.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "XQMem/XQMem.h"

constinit tMLStyle::tFont** tMLStyle::s_ppFonts = nullptr;
constinit int32_t tMLStyle::m_NumFontSizes = 0;
constinit int32_t tMLStyle::m_NumFontStyles = 0;

namespace {

// Whether a slot of the table other than pExcept holds the path pPath
// (slots of one path share the path text and the font).
bool PathInTable(const char* pPath, tMLStyle::tFont* const* ppTable, int32_t Count, const tMLStyle::tFont* pExcept) {
  for (int32_t i = 0; i < Count; ++i)
    if (ppTable[i] && ppTable[i] != pExcept && ppTable[i]->m_pPath == pPath) return true;
  return false;
}

// Frees a slot's record, and its font and path when no slot shares them.
void FreeFont(tMLStyle::tFont* pFont, bool Shared) {
  if (!Shared) {
    QFFont_ReleaseFont(pFont->m_pFont);
    tXQMem::Release(pFont->m_pPath);
  }
  tXQMem::Release(pFont);
}

bool IsSlot(int32_t Size, int32_t Style) {
  return Size >= 0 && Size < tMLStyle::m_NumFontSizes && Style >= 0 && Style < tMLStyle::m_NumFontStyles &&
         tMLStyle::s_ppFonts;
}

}  // namespace

tMLStyle::tFont* tMLStyle::GetFontSlot(int32_t Size, int32_t Style) {
  return IsSlot(Size, Style) ? s_ppFonts[Size * m_NumFontStyles + Style] : nullptr;
}

void tMLStyle::ReleaseFontSlot(int32_t Index) {
  tFont* pFont = s_ppFonts[Index];
  if (!pFont) return;
  s_ppFonts[Index] = nullptr;
  FreeFont(pFont, PathInTable(pFont->m_pPath, s_ppFonts, m_NumFontSizes * m_NumFontStyles, nullptr));
}

void tMLStyle::SetNumFonts(int32_t Sizes, int32_t Styles) {
  // The counts come from description files: a claim of Sizes x Styles slots
  // is bounded before it is made.
  if (Sizes < 0 || Sizes > MAX_FONT_ROWS || Styles < 0 || Styles > MAX_FONT_ROWS) {
    QFFAILF("5;Font table of %d sizes by %d styles refused: each must be 0 to %d", Sizes, Styles, MAX_FONT_ROWS);
    return;
  }
  const int32_t NewCount = Sizes * Styles;
  tFont** ppNew = nullptr;
  if (NewCount > 0) {
    ppNew = static_cast<tFont**>(tXQMem::Claim(static_cast<int32_t>(sizeof(tFont*)) * NewCount,
                                               XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, "MLStyle fonts"));
    if (!ppNew) {
      QFFAILF("5;No memory for a font table of %d sizes by %d styles", Sizes, Styles);
      return;
    }
  }
  const int32_t OldCount = m_NumFontSizes * m_NumFontStyles;
  if (s_ppFonts) {
    // Slots inside the new bounds move; the rest are released, keeping what
    // a moved slot still shares.
    for (int32_t i = 0; i < OldCount; ++i) {
      const int32_t Size = i / m_NumFontStyles;
      const int32_t Style = i % m_NumFontStyles;
      if (s_ppFonts[i] && Size < Sizes && Style < Styles) {
        ppNew[Size * Styles + Style] = s_ppFonts[i];
        s_ppFonts[i] = nullptr;
      }
    }
    for (int32_t i = 0; i < OldCount; ++i) {
      tFont* pFont = s_ppFonts[i];
      if (!pFont) continue;
      s_ppFonts[i] = nullptr;
      FreeFont(pFont, PathInTable(pFont->m_pPath, s_ppFonts, OldCount, nullptr) ||
                          PathInTable(pFont->m_pPath, ppNew, NewCount, nullptr));
    }
    tXQMem::Release(s_ppFonts);
  }
  s_ppFonts = ppNew;
  m_NumFontSizes = Sizes;
  m_NumFontStyles = Styles;
}

bool tMLStyle::LoadFont(int32_t Size, int32_t Style, const char* pFile, float XScale, float YScale, float Italic) {
  if (Size < 0 || Size >= m_NumFontSizes) {
    QFFAIL("5;Font size out of range in LoadFont");
    return false;
  }
  if (Style < 0 || Style >= m_NumFontStyles) {
    QFFAIL("5;Font style out of range in LoadFont");
    return false;
  }
  if (!pFile) pFile = "";
  const size_t Length = std::strlen(pFile);
  if (Length >= static_cast<size_t>(FONT_PATH_SIZE)) {
    QFFAILF("5;Font path too long in LoadFont: %.64s...", pFile);
    return false;
  }
  const int32_t Index = Size * m_NumFontStyles + Style;
  ReleaseFontSlot(Index);
  // A font already loaded from this path (any case) is shared: styles
  // outer, sizes inner.
  const tFont* pSame = nullptr;
  for (int32_t s = 0; s < m_NumFontStyles && !pSame; ++s)
    for (int32_t z = 0; z < m_NumFontSizes && !pSame; ++z) {
      const tFont* p = s_ppFonts[z * m_NumFontStyles + s];
      if (p && strcasecmp(p->m_pPath, pFile) == 0) pSame = p;
    }
  tFont* pFont = static_cast<tFont*>(tXQMem::Claim(sizeof(tFont), XQMEM_NORMAL, __LINE__, "MLStyle font"));
  if (!pFont) return false;
  if (pSame) {
    pFont->m_pPath = pSame->m_pPath;
    pFont->m_pFont = pSame->m_pFont;
  } else {
    pFont->m_pPath = static_cast<char*>(
        tXQMem::Claim(static_cast<int32_t>(Length + 1), XQMEM_NORMAL, __LINE__, "MLStyle font path"));
    if (!pFont->m_pPath) {
      tXQMem::Release(pFont);
      return false;
    }
    std::memcpy(pFont->m_pPath, pFile, Length + 1);
    pFont->m_pFont = QFFont_LoadFont(pFile);
  }
  pFont->m_XTextScale = XScale;
  pFont->m_YTextScale = YScale;
  pFont->m_Italic = Italic;
  s_ppFonts[Index] = pFont;
  return true;
}

const char* tMLStyle::GetFontPath(int32_t Size, int32_t Style) {
  const tFont* p = GetFontSlot(Size, Style);
  return p ? p->m_pPath : nullptr;
}

float tMLStyle::GetFontXScale(int32_t Size, int32_t Style) {
  const tFont* p = GetFontSlot(Size, Style);
  return p ? p->m_XTextScale : 1.0f;
}

float tMLStyle::GetFontYScale(int32_t Size, int32_t Style) {
  const tFont* p = GetFontSlot(Size, Style);
  return p ? p->m_YTextScale : 1.0f;
}

float tMLStyle::GetFontItalic(int32_t Size, int32_t Style) {
  const tFont* p = GetFontSlot(Size, Style);
  return p ? p->m_Italic : 0.0f;
}

void tMLStyle::ChangeFont(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_MAINACTION || !pCtrl) return;
  const char* pPrefix = pCtrl->GetText() ? pCtrl->GetText() : "";
  for (int32_t Size = 0; Size < m_NumFontSizes; ++Size)
    for (int32_t Style = 0; Style < m_NumFontStyles; ++Style) {
      const tFont* pFont = GetFontSlot(Size, Style);
      if (!pFont) continue;
      // The file name from its last separator on, separator included.
      const char* pName = pFont->m_pPath;
      for (const char* p = pFont->m_pPath; *p; ++p)
        if (*p == '/' || *p == '\\') pName = p;
      char Path[FONT_PATH_SIZE];
      const int32_t Length = std::snprintf(Path, sizeof(Path), "%s%s", pPrefix, pName);
      if (Length < 0 || Length >= static_cast<int32_t>(sizeof(Path))) {
        QFFAILF("5;Font path too long in ChangeFont: %.64s...", pPrefix);
        continue;
      }
      // LoadFont releases the slot first: its values are read before.
      const float XScale = pFont->m_XTextScale;
      const float YScale = pFont->m_YTextScale;
      const float Italic = pFont->m_Italic;
      LoadFont(Size, Style, Path, XScale, YScale, Italic);
    }
}

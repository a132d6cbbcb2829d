/*
 * Keeps layout names and text in fixed-size buffers and finds archives and fonts by name. Links
 * are pushed onto the front of the accessor's two lists through their own m_pNext, so a search
 * meets the newest first and it wins over an older one of the same name. The lists hold bare
 * pointers: a link must stay alive while it can be searched and must not be added twice, since
 * that would rewrite its m_pNext.
 */
#include "Platform/Layout.h"

#include <cstring>

namespace lyt {

namespace {

void CopyName(char* pTo, size_t Size, const char* pFrom) {
  // strncpy adds no terminator when the source fills the count, hence the explicit one. Size must
  // be at least 1; with Size 4, "abcd" becomes "abc".
  std::strncpy(pTo, pFrom ? pFrom : "", Size - 1);
  pTo[Size - 1] = '\0';
}

}  // namespace

MEMAllocator* Layout::s_pAllocator = nullptr;

bool ArcResourceLink::Set(const void* pData, uint32_t Size, const char* pRootName) {
  if (!pData || !pRootName) return false;
  m_pData = pData;
  m_Size = Size;
  CopyName(m_RootName, sizeof(m_RootName), pRootName);
  return true;
}

bool ResFont::SetResource(void* pData, uint32_t Size) {
  if (!pData) return false;
  m_pData = pData;
  m_Size = Size;
  return true;
}

void FontRefLink::Set(const char* pName, ResFont* pFont) {
  CopyName(m_Name, sizeof(m_Name), pName);
  m_pFont = pFont;
}

void MultiArcResourceAccessor::Attach(ArcResourceLink* pLink) {
  if (!pLink) return;
  pLink->m_pNext = m_pArcs;
  m_pArcs = pLink;
}

void MultiArcResourceAccessor::RegistFont(FontRefLink* pLink) {
  if (!pLink) return;
  pLink->m_pNext = m_pFonts;
  m_pFonts = pLink;
}

const ArcResourceLink* MultiArcResourceAccessor::FindArchive(const char* pRootName) const {
  for (const ArcResourceLink* p = m_pArcs; p && pRootName; p = p->m_pNext)
    if (std::strcmp(p->GetRootName(), pRootName) == 0) return p;
  return nullptr;
}

const ResFont* MultiArcResourceAccessor::FindFont(const char* pName) const {
  for (const FontRefLink* p = m_pFonts; p && pName; p = p->m_pNext)
    if (std::strcmp(p->GetName(), pName) == 0) return p->GetFont();
  return nullptr;
}

void TextBox::SetString(const char16_t* pText) {
  // Counts UTF-16 units, not characters. Null text leaves 0 and so stores an empty string.
  int32_t Units = 0;
  if (pText) {
    while (Units < MAX_UNITS - 1 && pText[Units]) ++Units;
    // A high surrogate whose pair would not fit is left out.
    if (Units > 0 && pText[Units] && pText[Units - 1] >= 0xD800 && pText[Units - 1] < 0xDC00) --Units;
    std::memcpy(m_Text, pText, static_cast<size_t>(Units) * sizeof(char16_t));
  }
  m_Text[Units] = 0;
}

void TextBox::SetName(const char* pName) { CopyName(m_Name, sizeof(m_Name), pName); }

}  // namespace lyt

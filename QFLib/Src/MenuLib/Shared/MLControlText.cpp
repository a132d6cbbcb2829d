// A control's text buffer and its texts: the main and sub text areas of one
// heap block, the texts looked up from the text tables, and the text of the
// menu a control opens.
//
// Every copy into an area is bounded by the area: a text longer than an
// area can hold (its size is a signed 16-bit field) is cut between
// characters and reported.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLScreen.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFontEncoding.h"
#include "QFText/QFText.h"
#include "XQMem/XQMem.h"

namespace {

// The longest prefix of pText, ending between characters, that holds at
// most Max bytes.
size_t CutLength(const char* pText, size_t Max) {
  const size_t Length = std::strlen(pText);
  if (Length <= Max) return Length;
  const char* p = pText;
  while (*p) {
    const char* pNext = QFFont_EncodeStringNextChar(p);
    if (static_cast<size_t>(pNext - pText) > Max) break;
    p = pNext;
  }
  return static_cast<size_t>(p - pText);
}

// The size of an area that holds the text and ExtraRoom more bytes, at most
// what an area can be.
int32_t AreaFor(const char* pText, int32_t ExtraRoom) {
  const size_t Wanted = std::strlen(pText) + 1 + static_cast<size_t>(ExtraRoom > 0 ? ExtraRoom : 0);
  return Wanted > static_cast<size_t>(tMLBaseControl::MAX_TEXT_AREA) ? tMLBaseControl::MAX_TEXT_AREA
                                                                     : static_cast<int32_t>(Wanted);
}

}  // namespace

void tMLBaseControl::EnsureDataLargeEnough(int32_t Size, int32_t SubSize, bool Copy, bool CopySub) {
  if (Size == 0 && SubSize == 0) {
    if (m_pData) tXQMem::Release(m_pData);
    m_pData = nullptr;
    return;
  }
  if (Size == 0) Size = 1;
  // An area is at most MAX_TEXT_AREA bytes: its size is a 16-bit field.
  if (Size > MAX_TEXT_AREA) Size = MAX_TEXT_AREA;
  if (Size < 1 - MAX_TEXT_AREA) Size = 1 - MAX_TEXT_AREA;
  if (SubSize > MAX_TEXT_AREA) SubSize = MAX_TEXT_AREA;

  int16_t OldSize = 0, OldSub = 0;
  if (m_pData) {
    OldSize = m_pData->m_SizeOfText;
    OldSub = m_pData->m_SizeOfSubText;
    if (TextAreaBytes(OldSize) >= TextAreaBytes(static_cast<int16_t>(Size))) {
      if (OldSub >= SubSize) return;
      // The main area stays as it is; only the sub area grows.
      Size = OldSize;
    }
    if (OldSub > SubSize) SubSize = OldSub;
  }
  if (SubSize < 0) SubSize = 0;

  const int32_t Area = TextAreaBytes(static_cast<int16_t>(Size));
  const int32_t Bytes = static_cast<int32_t>(offsetof(tData, m_Buffer)) + Area + SubSize;
  tData* pNew = static_cast<tData*>(tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, GetName()));
  if (!pNew) return;
  pNew->m_SizeOfText = static_cast<int16_t>(Size);
  pNew->m_SizeOfSubText = static_cast<int16_t>(SubSize);
  char* pArea = pNew->m_Buffer;
  pArea[0] = 0;
  if (Size < 0) pArea[1] = 0;
  if (SubSize) pArea[Area] = 0;
  if (m_pData) {
    const char* pOldArea = m_pData->m_Buffer;
    const int32_t OldArea = TextAreaBytes(OldSize);
    if (Copy) std::memcpy(pArea, pOldArea, static_cast<size_t>(OldArea < Area ? OldArea : Area));
    if (CopySub && OldSub)
      std::memcpy(pArea + Area, pOldArea + OldArea, static_cast<size_t>(OldSub < SubSize ? OldSub : SubSize));
    // A tool tip showing the old sub text follows it to the new block.
    if (OldSub && SubSize)
      if (tMLGlobalDS* pGlobal = tMenuLib::GetGlobalDS())
        if (pGlobal->GetToolTip() == pOldArea + OldArea) pGlobal->SetToolTip(pArea + Area);
    tXQMem::Release(m_pData);
  }
  m_pData = pNew;
}

bool tMLBaseControl::CompareAndCopy(char* pDst, const char* pSrc) {
  if (!pDst || !pSrc) return false;
  // The room left in the area of this control's buffer that holds pDst.
  size_t Room = SIZE_MAX;
  if (m_pData) {
    char* pMain = m_pData->m_Buffer;
    char* pSub = pMain + TextAreaBytes(m_pData->m_SizeOfText);
    char* pEnd = pSub + m_pData->m_SizeOfSubText;
    if (pDst >= pMain && pDst < pSub) Room = static_cast<size_t>(pSub - pDst);
    if (pDst >= pSub && pDst < pEnd) Room = static_cast<size_t>(pEnd - pDst);
  }
  const size_t Length = Room == SIZE_MAX ? std::strlen(pSrc) : CutLength(pSrc, Room - 1);
  if (std::strncmp(pDst, pSrc, Length) == 0 && pDst[Length] == 0) return false;
  std::memmove(pDst, pSrc, Length);
  pDst[Length] = 0;
  return true;
}

bool tMLBaseControl::SetMainText(const char* pText, int32_t ExtraRoom) {
  if (!pText) pText = "";
  const int32_t Size = AreaFor(pText, ExtraRoom);
  QFASSERTF(std::strlen(pText) < static_cast<size_t>(MAX_TEXT_AREA),
            "Text of %s is longer than %d bytes and has been cut", GetName(), MAX_TEXT_AREA - 1);
  EnsureDataLargeEnough(Size, -1, false, true);
  return CompareAndCopy(GetText(), pText);
}

void tMLBaseControl::SetMainTextID(uint16_t StringID, bool CopyText) {
  m_TextID = StringID;
  if (!CopyText || StringID == NO_TEXT_ID) return;
  tQFText* pTable = GetUsesTRCText() ? tMLScreen::GetTRCText() : tMLScreen::GetMainText();
  if (!pTable) return;
  SetMainText(pTable->MessageLookUp(static_cast<int32_t>(StringID)), 0);
}

void tMLBaseControl::SetSubTextID(uint16_t StringID, bool CopyText) {
  m_SubTextID = StringID;
  if (!CopyText || StringID == NO_TEXT_ID) return;
  tQFText* pTable = GetUsesTRCText() ? tMLScreen::GetTRCText() : tMLScreen::GetMainText();
  if (!pTable) return;
  const char* pText = pTable->MessageLookUp(static_cast<int32_t>(StringID));
  if (!pText) pText = "";
  QFASSERTF(std::strlen(pText) < static_cast<size_t>(MAX_TEXT_AREA),
            "Text of %s is longer than %d bytes and has been cut", GetName(), MAX_TEXT_AREA - 1);
  // The main area keeps its size and its text; the sub area grows to fit.
  EnsureDataLargeEnough(m_pData ? m_pData->m_SizeOfText : 0, AreaFor(pText, 0), true, false);
  CompareAndCopy(GetSubText(), pText);
}

bool tMLBaseControl::SetTextFromMenu() {
  tMLBaseControl* pMenu = OpensAMenu();
  // A control that opens no menu has no entries to show: it keeps its text.
  QFASSERTF(pMenu != nullptr, "menu data type can only be used with controls that open a menu");
  if (!pMenu || pMenu->GetCtrlType() != MENU || !m_pVariable || !m_pValues) return false;
  if (m_pVariable->GetVarType() != tQFVars::tVar::TYPE_INTEGER) return false;
  const int32_t Value = m_pVariable->GetInteger(m_pValues->GetValues());
  // The item's text is copied: refreshing this control may touch the menu.
  char Text[MAX_BINDING_TEXT + 1];
  std::snprintf(Text, sizeof(Text), "%s", static_cast<tMLMenu*>(pMenu)->GetMenuEnum(Value));
  return SetMainText(Text, 0);
}

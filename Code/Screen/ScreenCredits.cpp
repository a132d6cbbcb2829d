// The credits: the parser of "credits.txt", the rows' data source and the
// screen's scroll.
#include "Screen/ScreenCredits.h"

#include <cstring>
#include <vector>

#include "Main/Main.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLTable.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFVars.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFontEncoding.h"
#include "QFText/QFText.h"
#include "XQMem/XQMem.h"

// Turns the credits file into table rows and runs the screen that scrolls them. Load reads the
// file; Parse cuts it into lines, writes them encoded into one text block and points two row
// arrays into it, which the data source reads through GetText and GetStyle. The post-load set-up
// looks up the screen and the styles, so it needs the screen files in place. Opening finds the
// scrolling control and starts an animation to the bottom, focus changes stop and restart it, and
// the input handler leaves the screen once the bottom is reached.
char* tScreenCredits::m_pCreditsQFText = nullptr;
int32_t tScreenCredits::m_TextBytes = 0;
// An entry points at the style byte of a line in the text block, with the text right behind it.
char** tScreenCredits::m_ppLines = nullptr;
// Null where a row has one text. Both arrays are claimed, resized and released together, so a
// check of m_ppLines covers the two.
char** tScreenCredits::m_ppLines2 = nullptr;
// Counts the finished rows; while parsing, a row still waiting for its second text sits at this
// index, uncounted.
int32_t tScreenCredits::m_NumLines = 0;
tMLStyle* tScreenCredits::m_pStyles[tScreenCredits::NUM_STYLES] = {};
tMLBaseControl* tScreenCredits::m_pScroll = nullptr;
bool tScreenCredits::m_ReadyToScroll = false;
tScreenCredits::tScreenCreditsDS* tScreenCredits::m_pDS = nullptr;
tMLScreen* tScreenCredits::m_pScreen = nullptr;

namespace {

char s_EmptyText[1] = {0};

// The file's UTF-16 units, read as little-endian byte pairs whatever the
// host's order; an odd trailing byte is no unit.
class tUnits {
 public:
  tUnits(const uint8_t* pData, int32_t Size) : m_pData(pData), m_Count(Size / 2) {}
  int32_t Count() const { return m_Count; }
  uint16_t operator[](int32_t i) const {
    // The low byte comes first: the bytes 0x41 0x00 give 0x0041, the letter A.
    return static_cast<uint16_t>(m_pData[2 * i] | (m_pData[2 * i + 1] << 8));
  }

 private:
  const uint8_t* m_pData;
  int32_t m_Count;
};

// A zero unit ends a line too, so no text holds a zero before its terminator.
bool IsLineEnd(uint16_t c) { return c == '\r' || c == '\n' || c == 0; }

// The row arrays at a new capacity (the entries kept, new second texts
// empty); false, leaving them as they were, when a claim fails.
bool ResizeRows(int32_t OldCapacity, int32_t NewCapacity) {
  char** ppLines = QFNewArray<char*>(static_cast<size_t>(NewCapacity), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, __FILE__);
  char** ppLines2 = QFNewArray<char*>(static_cast<size_t>(NewCapacity), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, __FILE__);
  // Both claims must succeed before anything is replaced, or the two arrays would differ in
  // length.
  if (!ppLines || !ppLines2) {
    if (ppLines) QFDeleteArray(ppLines);
    if (ppLines2) QFDeleteArray(ppLines2);
    return false;
  }
  // The smaller capacity bounds the copy because the call also shrinks: from 512 entries to 40 it
  // copies 40.
  const int32_t Keep = OldCapacity < NewCapacity ? OldCapacity : NewCapacity;
  if (tScreenCredits::m_ppLines) {
    std::memcpy(ppLines, tScreenCredits::m_ppLines, sizeof(char*) * static_cast<size_t>(Keep));
    std::memcpy(ppLines2, tScreenCredits::m_ppLines2, sizeof(char*) * static_cast<size_t>(Keep));
    QFDeleteArray(tScreenCredits::m_ppLines);
    QFDeleteArray(tScreenCredits::m_ppLines2);
  }
  tScreenCredits::m_ppLines = ppLines;
  tScreenCredits::m_ppLines2 = ppLines2;
  return true;
}

// Writes one line (its style byte, text and terminator) at pOut, within
// pEnd; answers the byte after it, or null when it does not fit.
char* WriteLine(const tUnits& rUnits, int32_t Start, int32_t End, int8_t Style, char* pOut, char* pEnd) {
  if (pEnd - pOut < 2) return nullptr;
  *pOut++ = static_cast<char>(Style);
  if (End > Start && rUnits[Start] == ':') {
    // A key, narrowed to bytes, up to the next ':' or the line end.
    char Key[tScreenCredits::KEY_SIZE];
    int32_t Length = 0;
    // Characters beyond the buffer are dropped, but the loop still runs on to the closing ':';
    // whatever follows that is ignored.
    for (int32_t i = Start + 1; i < End && rUnits[i] != ':'; ++i)
      if (Length < tScreenCredits::KEY_SIZE - 1) Key[Length++] = static_cast<char>(rUnits[i] & 0xFF);
    Key[Length] = 0;
    tQFText* pTable = tMain::GetCreditsText();
    const char* pText = pTable ? pTable->MessageLookUp(Key) : nullptr;
    // A key without a text shows itself. Key is local, which is fine because its characters are
    // copied out below.
    if (!pText) pText = Key;
    const int32_t EncodedChars = static_cast<int32_t>(std::strlen(pText));
    QFASSERT(EncodedChars < pEnd - pOut, "EncodedChars < pQFTextEnd - pQFText");
    const int32_t Copied = QFFont_EncodeStringNCopy(pOut, pText, static_cast<int32_t>(pEnd - pOut));
    return pOut + Copied + 1;
  }
  std::vector<uint16_t> Line(static_cast<size_t>(End - Start) + 1, 0);
  for (int32_t i = Start; i < End; ++i) Line[static_cast<size_t>(i - Start)] = rUnits[i];
  // Encoded, a unit takes at most three bytes; the whole line must fit.
  std::vector<char> Encoded(static_cast<size_t>(End - Start) * 3 + 4, 0);
  const int32_t Bytes = QFFont_EncodeString(Encoded.data(), Line.data(), static_cast<int32_t>(Encoded.size()));
  // A line that does not fit leaves just its style byte behind, and Parse disregards that because
  // it keeps its own write position.
  if (Bytes <= 0 || Bytes > pEnd - pOut) return nullptr;
  std::memcpy(pOut, Encoded.data(), static_cast<size_t>(Bytes));
  pOut[Bytes - 1] = 0;
  return pOut + Bytes;
}

}  // namespace

void tScreenCredits::Release() {
  if (m_ppLines) QFDeleteArray(m_ppLines);
  if (m_ppLines2) QFDeleteArray(m_ppLines2);
  if (m_pCreditsQFText) QFDeleteArray(m_pCreditsQFText);
  m_ppLines = nullptr;
  m_ppLines2 = nullptr;
  m_pCreditsQFText = nullptr;
  m_TextBytes = 0;
  m_NumLines = 0;
}

// Pairs neighbouring lines of one style into rows. Styles 1, 0, 0, 0, 2 give four rows: the 1
// alone, two 0s together, the third 0 alone because a 2 follows, and the 2 alone. A blank line is
// not skipped; it goes through as style 0.
void tScreenCredits::Parse(const uint8_t* pData, int32_t Size) {
  Release();
  int32_t Capacity = INITIAL_ROWS;
  if (!ResizeRows(0, Capacity)) return;
  if (!pData || Size <= 0) return;
  // As large as the file: a plain ASCII line takes two bytes a unit there and one here, which
  // leaves room for the style byte and the terminator.
  m_pCreditsQFText = QFNewArray<char>(static_cast<size_t>(Size), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, __FILE__);
  if (!m_pCreditsQFText) return;
  m_TextBytes = Size;
  char* pOut = m_pCreditsQFText;
  char* const pEnd = m_pCreditsQFText + Size;
  const tUnits Units(pData, Size);
  bool bPending = false;
  int32_t PendingStyle = -1;
  // The byte-order mark is skipped unchecked.
  int32_t Pos = 1;
  while (Pos < Units.Count()) {
    int32_t Start = Pos;
    int32_t End = Start;
    while (End < Units.Count() && !IsLineEnd(Units[End])) ++End;
    Pos = End;
    if (Pos < Units.Count()) {
      // The pair counts as one line end, or a blank line would follow each text.
      if (Units[Pos] == '\r' && Pos + 1 < Units.Count() && Units[Pos + 1] == '\n') ++Pos;
      ++Pos;
    }
    int8_t Style = 0;
    // "h3. Music" gives style 3 and the text "Music"; "h9." is no prefix, so that line keeps it as
    // text in style 0.
    if (End - Start >= 3 && Units[Start] == 'h' && Units[Start + 1] >= '1' && Units[Start + 1] <= '8' &&
        Units[Start + 2] == '.') {
      Style = static_cast<int8_t>(Units[Start + 1] - '0');
      Start += 3;
      while (Start < End && Units[Start] <= 32) ++Start;
    }
    char* pLine = pOut;
    char* pNext = WriteLine(Units, Start, End, Style, pOut, pEnd);
    // The lines written so far are kept and the rest of the file is dropped.
    if (!pNext) break;
    pOut = pNext;
    if (!bPending) {
      m_ppLines[m_NumLines] = pLine;
      bPending = true;
      PendingStyle = Style;
    } else if (Style == PendingStyle) {
      m_ppLines2[m_NumLines++] = pLine;
      bPending = false;
      PendingStyle = -1;
    } else {
      // The style changed, so the waiting row is closed with its one text and this line opens the
      // next row.
      ++m_NumLines;
      m_ppLines[m_NumLines] = pLine;
      PendingStyle = Style;
    }
    // A pass raises the count by at most one and may write at the new index, so a spare entry must
    // remain: 512 entries grow to 768 when the count reaches 511.
    if (m_NumLines >= Capacity - 1) {
      if (!ResizeRows(Capacity, Capacity + GROW_ROWS)) {
        // The rows so far stay; a pending one is dropped with the rest.
        bPending = false;
        break;
      }
      Capacity += GROW_ROWS;
    }
  }
  if (bPending) ++m_NumLines;
  // The text block shrunk to the bytes used, the rows moved with it.
  const int32_t Used = static_cast<int32_t>(pOut - m_pCreditsQFText);
  if (Used > 0 && Used < Size) {
    if (char* pShrunk = QFNewArray<char>(static_cast<size_t>(Used), XQMEM_NORMAL, __LINE__, __FILE__)) {
      std::memcpy(pShrunk, m_pCreditsQFText, static_cast<size_t>(Used));
      for (int32_t i = 0; i < m_NumLines; ++i) {
        // Moved by its offset in the old block, which therefore has to live until the loop is
        // done.
        m_ppLines[i] = pShrunk + (m_ppLines[i] - m_pCreditsQFText);
        if (m_ppLines2[i]) m_ppLines2[i] = pShrunk + (m_ppLines2[i] - m_pCreditsQFText);
      }
      QFDeleteArray(m_pCreditsQFText);
      m_pCreditsQFText = pShrunk;
      m_TextBytes = Used;
    }
  }
  // At least one entry is kept, so the arrays exist even when no row was parsed.
  if (m_NumLines < Capacity) ResizeRows(Capacity, m_NumLines > 0 ? m_NumLines : 1);
}

void tScreenCredits::Load(const char* pFileName) {
  void* pData = nullptr;
  const int32_t Size = pFileName ? QFFile_ReadAll(pFileName, XQMEM_NORMAL, &pData, 2) : 0;
  Parse(static_cast<const uint8_t*>(pData), Size);
  // Parse has copied the texts into its own block, so the file's bytes can go.
  if (pData) tXQMem::Release(pData);
}

const char* tScreenCredits::GetText(int32_t Row, bool bSecond) {
  if (Row < 0 || Row >= m_NumLines || !m_ppLines) return nullptr;
  const char* pLine = bSecond ? m_ppLines2[Row] : m_ppLines[Row];
  return pLine ? pLine + 1 : nullptr;
}

// The first text answers for the row, since Parse pairs just lines of equal style.
int32_t tScreenCredits::GetStyle(int32_t Row) {
  if (Row < 0 || Row >= m_NumLines || !m_ppLines || !m_ppLines[Row]) return -1;
  return static_cast<int8_t>(m_ppLines[Row][0]);
}

tScreenCredits::tScreenCreditsDS::tScreenCreditsDS(const char* pName, bool bRegister) : tMLDS(pName, bRegister) {
  static const tQFVars::tVarCreationItem s_Vars[] = {{tQFVars::tVar::TYPE_CONSTPSTRING, "Text", ID_TEXT, 0},
                                                     {tQFVars::tVar::TYPE_CONSTPSTRING, "Text2", ID_TEXT2, 0},
                                                     {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
  CreateVarsFromList(s_Vars);
  SetString(ID_TEXT, s_EmptyText);
  SetString(ID_TEXT2, s_EmptyText);
}

int32_t tScreenCredits::tScreenCreditsDS::GetNumIndices(int32_t) { return m_NumLines; }

// The same two variables serve every row, so a missing second text is written as empty, or the
// text of the row filled before would show. A row out of range leaves them unchanged.
void tScreenCredits::tScreenCreditsDS::SetIndex(int32_t Row, tMLTableR* pRowCtrl) {
  const char* pFirst = GetText(Row, false);
  if (!pFirst) return;
  const char* pSecond = GetText(Row, true);
  SetString(ID_TEXT, pFirst);
  SetString(ID_TEXT2, pSecond ? pSecond : s_EmptyText);
  int32_t Style = GetStyle(Row);
  if (Style < 0 || Style >= NUM_STYLES) Style = 0;
  // The row template's two text controls; a template without them gets no
  // style.
  tMLBaseControl* pCell = pRowCtrl ? pRowCtrl->GetChild() : nullptr;
  tMLBaseControl* pText = pCell ? pCell->GetChild() : nullptr;
  tMLBaseControl* pText2 = pText ? pText->GetNext() : nullptr;
  if (!pText || !pText2 || !m_pStyles[Style]) return;
  pText->SetStyle(m_pStyles[Style], false);
  pText2->SetStyle(m_pStyles[Style], false);
}

void tScreenCredits::InitialisePreLoad() {
  if (!m_pDS) m_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tScreenCreditsDS(DS_PATH, true);
}

void tScreenCredits::InitialisePostLoad() {
  m_pScreen = tMLScreen::Find(SCREEN_PATH, false);
  if (m_pScreen) {
    m_pScreen->DecRef();
    m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, OpenScreen);
    m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, CloseScreen);
    m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, LoseFocus);
    m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, GainFocus);
    m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREENPOSTUPDATE, PostOpenScreen);
    m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTRENDER, PostRender);
    m_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_POSTREADINPUT, PostReadInput);
  }
  m_pStyles[0] = tMLStyle::Find(NORMAL_STYLE, false);
  QFASSERT(m_pStyles[0], "Can't find stye //MenuLib/Main/Credits/normal");
  if (m_pStyles[0]) m_pStyles[0]->DecRef();
  for (int32_t Slot = 1; Slot < NUM_STYLES; ++Slot) {
    char Name[64];
    std::snprintf(Name, sizeof(Name), "//MenuLib/Main/Credits/h%d", Slot);
    m_pStyles[Slot] = tMLStyle::Find(Name, false);
    // A heading style that cannot be found falls back to the normal one; a slot stays null just
    // when that is missing too, and SetIndex then sets no style.
    if (m_pStyles[Slot])
      m_pStyles[Slot]->DecRef();
    else
      m_pStyles[Slot] = m_pStyles[0];
  }
}

namespace {

// How far the list scrolls: its content below the visible part.
int16_t BottomOffset(const tMLBaseControl* pScroll) {
  const int16_t Inner = pScroll->GetStyle() ? pScroll->GetStyle()->GetInternalHeight(pScroll->GetCurrentHeight())
                                            : pScroll->GetCurrentHeight();
  // Content of 1000 in a visible height of 300 scrolls by 700; content shorter than the visible
  // part gives 0, not a negative offset.
  const int32_t Bottom = pScroll->GetTotalHeight() - Inner;
  return static_cast<int16_t>(Bottom > 0 ? Bottom : 0);
}

}  // namespace

// Stopping deletes the animation and leaves the list's offset alone, so a later start goes on
// towards the same bottom.
void tScreenCredits::StartStop(bool bStart) {
  if (!m_pScroll) return;
  tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, m_pScroll, true);
  if (!pAnim) return;
  if (bStart) {
    pAnim->SetTarget(0.0f, static_cast<float>(BottomOffset(m_pScroll)), SCROLL_ACCELERATION);
    pAnim->SetMaxSpeed(SCROLL_MAX_SPEED);
  } else {
    QFDelete(pAnim);
  }
}

void* tScreenCredits::OpenScreen(tMLScreen*, int32_t, void*, void*, void*) {
  // m_pScroll may still be from an earlier visit, so the focus handlers are held off until
  // PostOpenScreen has looked it up again.
  m_ReadyToScroll = false;
  return nullptr;
}

void* tScreenCredits::CloseScreen(tMLScreen*, int32_t, void*, void*, void*) {
  if (m_pScroll)
    if (tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, m_pScroll, false)) QFDelete(pAnim);
  return nullptr;
}

void* tScreenCredits::LoseFocus(tMLScreen*, int32_t, void*, void*, void*) {
  if (m_ReadyToScroll) StartStop(false);
  return nullptr;
}

void* tScreenCredits::GainFocus(tMLScreen*, int32_t, void*, void*, void*) {
  if (m_ReadyToScroll) StartStop(true);
  return nullptr;
}

void* tScreenCredits::PostOpenScreen(tMLScreen*, int32_t, void*, void*, void*) {
  m_ReadyToScroll = true;
  m_pScroll = tMLBaseControl::Find(SCROLL_PATH, false);
  if (!m_pScroll) return nullptr;
  // The pool keeps the control; the screen holds it while open.
  m_pScroll->DecRef();
  // Reopening starts a little before the place the list stood at: an offset of 500 becomes 300,
  // and 120 becomes 0.
  const int32_t Offset = m_pScroll->GetVScrollOffset() - OPENING_STEP_BACK;
  m_pScroll->SetVScrollOffset(static_cast<int16_t>(Offset > 0 ? Offset : 0));
  StartStop(true);
  return nullptr;
}

void* tScreenCredits::PostRender(tMLScreen*, int32_t, void*, void*, void*) { return nullptr; }

void* tScreenCredits::PostReadInput(tMLScreen* pScreen, int32_t, void*, void*, void*) {
  if (!m_pScroll || !m_ReadyToScroll) return nullptr;
  if (m_pScroll->GetVScrollOffset() < BottomOffset(m_pScroll)) return nullptr;
  // At the bottom the screen still waits for the animation to be gone. A list too short to scroll
  // has its bottom at 0, so this is its one delay.
  if (tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, m_pScroll, false)) return nullptr;
  // Cleared before going back, so the next input pass does not go back a second time and a focus
  // change does not restart the scroll.
  m_ReadyToScroll = false;
  tMLHistory::Prev(false, 1);
  tMLBaseControl* pRoot = pScreen ? pScreen->GetRoot() : nullptr;
  // The next visit then starts from the top.
  if (pRoot) pRoot->ResetScrollPositions();
  return nullptr;
}

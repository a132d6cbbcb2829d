// The development tools' list: rows with an icon, up to four text columns,
// a select function and a detail-pane function, shown and walked frame by
// frame until the user leaves.
#include "QFAsset/QFAssetDebugList.h"

#include <cstdio>
#include <cstring>

#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetDebug.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {

// Draws rows and turns buttons into cursor moves and calls. Run works frame by frame: DrawList
// calls the highlighted row's pane function and plots the rows, QFScreen_Ready ends the frame, and
// Process reads the input. A select function may run another list from inside Process, so pages
// nest on the call stack and their return codes travel back through each Run. Column widths and
// key-repeat counters are static and carry over from one list to the next.
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t LINE_COLOUR = 0x80FFFF80;
constexpr uint32_t ROW_COLOUR = 0x00000080;
constexpr uint32_t HIGHLIGHT_COLOUR = 0x6464FFA0;
// The repeat counters count steps of more than 25 ms, at most one a frame. A held button waits 16
// steps, over 400 ms, then repeats every 5 steps, or every 2 for up and down.
constexpr int32_t RELOAD = 16;
constexpr int32_t RATE = 5;
constexpr int32_t RATE_UPDOWN = 2;
constexpr uint32_t STEP_MS = 25;
constexpr int32_t PAGE_ROWS = 28;
const char* const INVALID_TEXT = "<< string contained invalid characters >>";

int32_t CompareText(const char* pA, const char* pB) { return std::strcmp(pA, pB); }

// A heap copy of a text; a control character other than a tab (which the
// plotter lays out) is reported for each one.
char* CopyText(const char* pText) {
  // Null stays null, which a row treats as an empty column. A text that is reported below is still
  // copied.
  if (!pText) return nullptr;
  for (const char* c = pText; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 && *c != '\t') QFFAIL("6;Invalid string");
  const size_t n = std::strlen(pText) + 1;
  char* p = new (XQMEM_NORMAL, __LINE__, "QFAssetDebugList.cpp") char[n];
  if (p) std::memcpy(p, pText, n);
  return p;
}

// The free bytes of Normal memory over every heap.
int32_t FreeNormalMemory() {
  // Two indices may give the same heap, so a heap already seen is passed over and counted once.
  // The 64-bit sum is limited to INT32_MAX at the end.
  int64_t Total = 0;
  tXQMem_Heap* Seen[4] = {};
  int32_t NumSeen = 0;
  for (int32_t Heap : {0, 1, 3}) {
    tXQMem_Heap* pHeap = tXQMem::GetHeap(XQMem_Heap(Heap));
    bool bSeen = !pHeap;
    for (int32_t i = 0; i < NumSeen; ++i) bSeen = bSeen || Seen[i] == pHeap;
    if (bSeen) continue;
    Seen[NumSeen++] = pHeap;
    const int32_t Free = tXQMem::AmountFree(XQMEM_NORMAL | XQMem_Heap(Heap), false);
    if (Free > 0) Total += Free;
  }
  return Total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(Total);
}

// Input and user 0 must exist; Display tests for both before it runs a list.
const tQFInput::tReadData* ReadUser0() { return tQFInput::Get()->GetUser(0)->ReadInput(); }

}  // namespace

const char* const tQFAssetDebugList::s_VersionString = "Asset viewer v1.1.9.1";
float tQFAssetDebugList::tRow::m_Widths[NUM_COLUMNS] = {200.0f, 100.0f, 100.0f, 0.0f};
float tQFAssetDebugList::tRow::m_ReqWidths[NUM_COLUMNS] = {200.0f, 100.0f, 100.0f, 0.0f};
float tQFAssetDebugList::tRow::m_MaxX = 400.0f;
int32_t tQFAssetDebugList::m_Debounce = RELOAD;
int32_t tQFAssetDebugList::m_DebounceTimer = RELOAD;
int32_t tQFAssetDebugList::m_RepeatRate = RATE;
uint32_t tQFAssetDebugList::m_LastStepTime = 0;
// The innermost list inside Run. Each Run keeps the outer one and puts it back when it ends.
tQFAssetDebugList* tQFAssetDebugList::s_pRunning = nullptr;
float tQFAssetDebug::m_XOffset = 0.0f;
float tQFAssetDebug::m_YOffset = 0.0f;

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------
tQFAssetDebugList::tRow::~tRow() {
  for (char*& p : m_pString) {
    if (p) QFDeleteArray(p);
    p = nullptr;
  }
}

// The copy is made before the old text is freed, so pText may be the very string it replaces. Null
// empties the column.
void tQFAssetDebugList::tRow::SetString(int32_t Column, const char* pText) {
  if (Column < 0 || Column >= NUM_COLUMNS) return;
  char* pCopy = CopyText(pText);
  if (m_pString[Column]) QFDeleteArray(m_pString[Column]);
  m_pString[Column] = pCopy;
}

const char* tQFAssetDebugList::tRow::GetString(int32_t Column) const {
  return Column < 0 || Column >= NUM_COLUMNS ? nullptr : m_pString[Column];
}

// Returns the row's height, by which the caller moves Y. With bTopOrigin the row stands above Y,
// otherwise it hangs below it. Texts are placed by the present column widths, while the widths
// they need are gathered in m_ReqWidths for the next frame.
float tQFAssetDebugList::tRow::PlotRow(float X, float Y, bool bHighlighted, bool bTopOrigin) {
  float Height = QFFont_GetHeight(nullptr, true);
  float Width = 0.0f;
  if (m_pBitmap) {
    if (m_pBitmap->GetHeight() + 1.0f > Height) Height = m_pBitmap->GetHeight() + 1.0f;
    Width = m_pBitmap->GetWidth() + 1.0f;
  }
  const char* pTexts[NUM_COLUMNS];
  float Starts[NUM_COLUMNS];
  // With widths of 200, 100 and 100 the columns start 18, 218, 318 and 418 right of X. The first
  // 18 leave room for the icon.
  float ColStart = 18.0f;
  for (int32_t c = 0; c < NUM_COLUMNS; ++c) {
    Starts[c] = ColStart;
    ColStart += m_Widths[c];
    pTexts[c] = m_pString[c];
    if (!pTexts[c]) continue;
    if (!QFFont_CheckPlotable(pTexts[c])) {
      QFASSERT(QFFont_CheckPlotable(pTexts[c]), "QFFont_CheckPlotable(pString)");
      pTexts[c] = INVALID_TEXT;
    }
    const float w = QFFont_GetWidth(nullptr, pTexts[c], nullptr);
    if (w + 1.0f > m_ReqWidths[c]) m_ReqWidths[c] = w + 1.0f;
    // The last column with text sets the width of the background: a lone first text 50 wide gives
    // 18 + 50 + 1 = 69.
    Width = Starts[c] + w + 1.0f;
  }
  const float Top = bTopOrigin ? Y - Height : Y;
  const float Left = m_pBitmap ? X : X + 18.0f;
  const float Right = X + Width;
  const uint32_t Colour = bHighlighted ? HIGHLIGHT_COLOUR : ROW_COLOUR;
  // A row with neither icon nor text has Right before Left and gets no background.
  if (Right > Left) {
    const tQF2DCoordCol Quad[4] = {
        {Left, Top, Colour}, {Right, Top, Colour}, {Left, Top + Height, Colour}, {Right, Top + Height, Colour}};
    QF2D_PlotQuad(Quad, QF2D_PLOTMODULATEALPHA);
  }
  if (m_pBitmap) QF2D_SpritePlot(m_pBitmap, X, Top, QF2D_PLOTMODULATEALPHA, WHITE);
  for (int32_t c = 0; c < NUM_COLUMNS; ++c)
    if (pTexts[c]) QFFont_PlotI(nullptr, 0, WHITE, pTexts[c], X + Starts[c], Top);
  return Height;
}

// ---------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------
tQFAssetDebugList::tQFAssetDebugList() {
  for (tCmpFn& Fn : m_CmpFn) Fn = CompareText;
}

tQFAssetDebugList::~tQFAssetDebugList() { Clear(); }

// Frees the rows and their texts, not the icons or user data they point at. The next pointer is
// read before its row is deleted.
void tQFAssetDebugList::Clear() {
  for (tRow* p = m_pRows; p;) {
    tRow* pNext = p->m_pNext;
    QFDelete(p);
    p = pNext;
  }
  m_pRows = m_pLastRow = m_pCurrentRow = nullptr;
}

// The text is copied, so the caller may reuse its buffer. Icon and user data are kept as pointers
// and must last as long as the list. The first row added becomes the current one. Null means
// memory ran out, and the list is unchanged.
tQFAssetDebugList::tRow* tQFAssetDebugList::AddRow(tCurrentFn pCurrentFn, tSelectFn pSelectFn, void* pUserData,
                                                   tQFBitmap* pBitmap, const char* pText) {
  tRow* pRow = new (XQMEM_NORMAL, __LINE__, "QFAssetDebugList.cpp") tRow;
  if (!pRow) return nullptr;
  pRow->m_pCurrentFn = pCurrentFn;
  pRow->m_pSelectFn = pSelectFn;
  pRow->m_pUserData = pUserData;
  pRow->m_pBitmap = pBitmap;
  pRow->m_pString[0] = CopyText(pText);
  pRow->m_pPrev = m_pLastRow;
  if (m_pLastRow)
    m_pLastRow->m_pNext = pRow;
  else
    m_pRows = pRow;
  m_pLastRow = pRow;
  if (!m_pCurrentRow) m_pCurrentRow = pRow;
  return pRow;
}

// A bubble sort that relinks rows instead of moving their contents, so row pointers stay valid and
// the cursor stays with its row. Only a strictly greater row moves back, so equal rows keep their
// order, reversed or not. C, A, B becomes A, B, C in one pass, and a second pass without swaps
// ends the sort.
void tQFAssetDebugList::Sort(int32_t FirstSort, int32_t SecondSort, bool bReverse) {
  m_FirstSort = FirstSort;
  m_SecondSort = SecondSort;
  m_ReverseSort = bReverse;
  auto Key = [&](const tRow* a, const tRow* b, int32_t k) -> int32_t {
    // A null icon has address 0 and comes last. Among icons the order follows their addresses, not
    // their names.
    if (k == -1) {
      // Descending by icon identity: rows with one icon come together.
      const uintptr_t x = reinterpret_cast<uintptr_t>(a->m_pBitmap), y = reinterpret_cast<uintptr_t>(b->m_pBitmap);
      return x < y ? 1 : x > y ? -1 : 0;
    }
    if (k < 0 || k >= NUM_COLUMNS) return 0;
    const char* pA = a->m_pString[k] ? a->m_pString[k] : "";
    const char* pB = b->m_pString[k] ? b->m_pString[k] : "";
    return m_CmpFn[k](pA, pB);
  };
  bool bSwapped = true;
  while (bSwapped) {
    bSwapped = false;
    for (tRow* a = m_pRows; a && a->m_pNext;) {
      tRow* b = a->m_pNext;
      int32_t r = Key(a, b, FirstSort);
      if (r == 0 && SecondSort != FirstSort) r = Key(a, b, SecondSort);
      if (bReverse) r = -r;
      if (r > 0) {
        // b goes before a.
        tRow* pBefore = a->m_pPrev;
        // Both outer neighbours are read before any link changes. After the swap, a stays in hand
        // and is compared with its new neighbour.
        tRow* pAfter = b->m_pNext;
        if (pBefore) pBefore->m_pNext = b; else m_pRows = b;
        if (pAfter) pAfter->m_pPrev = a; else m_pLastRow = a;
        b->m_pPrev = pBefore;
        b->m_pNext = a;
        a->m_pPrev = b;
        a->m_pNext = pAfter;
        bSwapped = true;
      } else {
        a = b;
      }
    }
  }
}

// pDest needs 15 bytes for the longest result, -2,147,483,648, which only the 64-bit copy can
// negate. A comma goes in where a multiple of three digits is left: 1234567 gets one before its
// second and fifth digits, giving 1,234,567.
void tQFAssetDebugList::FormatNumberWithCommas(char* pDest, int32_t Value) {
  char Digits[16];
  const int64_t v = Value;
  const uint64_t Magnitude = static_cast<uint64_t>(v < 0 ? -v : v);
  const int32_t n = std::snprintf(Digits, sizeof Digits, "%llu", static_cast<unsigned long long>(Magnitude));
  char* p = pDest;
  if (v < 0) *p++ = '-';
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) *p++ = ',';
    *p++ = Digits[i];
  }
  *p = 0;
}

void tQFAssetDebugList::FormatMemory(char* pDest, int32_t Free) {
  std::strcpy(pDest, "Memory: ");
  FormatNumberWithCommas(pDest + std::strlen(pDest), Free);
}

// The cursor stays put and the rows scroll: the current row and those before it stack upwards from
// the middle, later ones downwards. Needed widths restart at 0 each frame, so only the rows
// plotted now count.
void tQFAssetDebugList::DrawList() {
  const tQF2DBox* pClip = QF2D_GetClipZone();
  const tQF2DBox Clip = *pClip;
  const float FontHeight = QFFont_GetHeight(nullptr, true);
  const float X = Clip.TopLeft.X + 4.0f;
  const float Middle = (Clip.TopLeft.Y + Clip.BotRight.Y) / 2.0f;
  for (float& w : tRow::m_ReqWidths) w = 0.0f;
  // The pane function runs with the clip zone narrowed to the space right of the columns and can
  // take its position from that. The full zone is back before the rows are plotted.
  if (m_pCurrentRow && m_pCurrentRow->m_pCurrentFn) {
    float Columns = 0.0f;
    for (float w : tRow::m_Widths) Columns += w;
    tQF2DBox Pane;
    Pane.Set(X + 16.0f + Columns, Clip.TopLeft.Y, Clip.BotRight.X, Clip.BotRight.Y);
    QF2D_SetClipZone(&Pane);
    m_pCurrentRow->m_pCurrentFn(m_pCurrentRow->m_pUserData);
    QF2D_SetClipZone(&Clip);
  }
  float y = Middle;
  for (tRow* p = m_pCurrentRow; p && y > Clip.TopLeft.Y + FontHeight; p = p->m_pPrev)
    y -= p->PlotRow(X, y, p == m_pCurrentRow, true);
  y = Middle;
  for (tRow* p = m_pCurrentRow ? m_pCurrentRow->m_pNext : nullptr; p && y < Clip.BotRight.Y; p = p->m_pNext)
    y += p->PlotRow(X, y, false, false);
}

// Handles one frame of input; NONE lets the list go on. The buttons are tested in a fixed order
// and only the first match acts.
tQFAssetDebugList::RetType tQFAssetDebugList::Process() {
  const tQFInput::tReadData* pRead = ReadUser0();
  const uint32_t Held = pRead->m_Pressed;
  if (Held == 0) {
    m_DebounceTimer = RELOAD;
    m_RepeatRate = RATE;
  }
  // While this button is held the analogue values pan the detail pane, and no other button is
  // looked at.
  if (Held & tQFInput::ACTION_BUTTON3) {
    const float* v = pRead->m_AnalogueValues;
    tQFAssetDebug::m_XOffset += 2.0f * (v[tQFInput::INDEX_ANALOGUERIGHT] - v[tQFInput::INDEX_ANALOGUELEFT]);
    tQFAssetDebug::m_YOffset += 2.0f * (v[tQFInput::INDEX_ANALOGUEDOWN] - v[tQFInput::INDEX_ANALOGUEUP]);
    return RETTYPE_NONE;
  }
  const uint32_t Now = QFSys_GetTime();
  // A press has acted and is waiting to repeat. The counters are static, so the press that opened
  // a page goes on counting there and does not select in it at once. START does not count down, so
  // holding it gives no repeat.
  if (m_Debounce > 0) {
    if (Held == 0) {
      // A release ends the countdown; the next press waits the full reload.
      m_Debounce = 0;
      return RETTYPE_NONE;
    }
    if (!(Held & tQFInput::ACTION_START) && Now - m_LastStepTime > STEP_MS) {
      --m_Debounce;
      m_LastStepTime = Now;
    }
    // Once the first wait is over, the next one uses the shorter repeat rate.
    m_DebounceTimer = m_RepeatRate;
    return RETTYPE_NONE;
  }
  if (Held == 0) return RETTYPE_NONE;
  m_Debounce = m_DebounceTimer;
  m_RepeatRate = RATE;
  m_LastStepTime = Now;
  if (Held & tQFInput::ACTION_BUTTON4) {
    tQFAssetDebug::m_XOffset = tQFAssetDebug::m_YOffset = 0.0f;
  } else if (Held & tQFInput::ACTION_START) {
    while (ReadUser0()->m_Pressed & tQFInput::ACTION_START) QFScreen_Ready();
    // The button has been released by now, so it is not still down when the browser closes.
    return RETTYPE_QUIT;
  } else if (Held & tQFInput::ACTION_UP) {
    if (m_pCurrentRow && m_pCurrentRow->m_pPrev) m_pCurrentRow = m_pCurrentRow->m_pPrev;
    m_RepeatRate = RATE_UPDOWN;
  } else if (Held & tQFInput::ACTION_DOWN) {
    if (m_pCurrentRow && m_pCurrentRow->m_pNext) m_pCurrentRow = m_pCurrentRow->m_pNext;
    m_RepeatRate = RATE_UPDOWN;
  } else if (Held & tQFInput::ACTION_WINGLEFT) {
    for (int32_t i = 0; i < PAGE_ROWS && m_pCurrentRow && m_pCurrentRow->m_pPrev; ++i)
      m_pCurrentRow = m_pCurrentRow->m_pPrev;
  } else if (Held & tQFInput::ACTION_WINGRIGHT) {
    for (int32_t i = 0; i < PAGE_ROWS && m_pCurrentRow && m_pCurrentRow->m_pNext; ++i)
      m_pCurrentRow = m_pCurrentRow->m_pNext;
  } else if (Held & tQFInput::ACTION_SELECT) {
    // This may run a whole page before it returns, and that page's result becomes this list's.
    if (m_pCurrentRow && m_pCurrentRow->m_pSelectFn) return m_pCurrentRow->m_pSelectFn(m_pCurrentRow->m_pUserData);
  } else if (Held & tQFInput::ACTION_BACK) {
    return RETTYPE_BACK;
  }
  return RETTYPE_NONE;
}

tQFAssetDebugList::RetType tQFAssetDebugList::Run() {
  if (!m_pRows) return RETTYPE_NONE;
  tQFAssetDebugList* pOuter = s_pRunning;
  s_pRunning = this;
  char Memory[48] = "";
  // The free count is not below 0, so -1 makes the first frame format the text.
  int32_t LastFree = -1;
  RetType Result = RETTYPE_NONE;
  for (;;) {
    tQF2DBox Zone;
    QF2D_GetSafeZone(&Zone);
    const int32_t Free = FreeNormalMemory();
    if (Free != LastFree) {
      LastFree = Free;
      FormatMemory(Memory, Free);
    }
    const float h = QFFont_GetHeight(nullptr, true);
    QFFont_PlotI(nullptr, 1, WHITE, Memory, Zone.BotRight.X, Zone.TopLeft.Y);
    QFFont_PlotI(nullptr, 2, WHITE, s_VersionString, 320.0f, Zone.TopLeft.Y);
    const tQF2DCoord a{Zone.TopLeft.X, Zone.TopLeft.Y + h}, b{Zone.BotRight.X, Zone.TopLeft.Y + h};
    const tQF2DCoord c{Zone.TopLeft.X, Zone.BotRight.Y - h}, d{Zone.BotRight.X, Zone.BotRight.Y - h};
    QF2D_PlotLine(&a, &b, LINE_COLOUR, 2.0f);
    QF2D_PlotLine(&c, &d, LINE_COLOUR, 2.0f);
    tQF2DBox List;
    List.Set(Zone.TopLeft.X, Zone.TopLeft.Y + h, Zone.BotRight.X, Zone.BotRight.Y - h);
    QF2D_SetClipZone(&List);
    DrawList();
    QF2D_SetClipZone(nullptr);
    tRow::m_MaxX = 0.0f;
    for (int32_t i = 0; i < NUM_COLUMNS; ++i) {
      // Each frame closes a fifth of the gap to the needed width plus 4: from 200 with 100 needed,
      // 200 + 0.2 * (104 - 200) = 180.8. Columns thus slide rather than jump.
      tRow::m_Widths[i] += 0.2f * (tRow::m_ReqWidths[i] + 4.0f - tRow::m_Widths[i]);
      tRow::m_MaxX += tRow::m_Widths[i];
    }
    QFScreen_Ready();

    Result = Process();
    // UPDATE means the page below is out of date, so the row's select function is called again to
    // make it anew.
    while (Result == RETTYPE_UPDATE)
      Result = m_pCurrentRow && m_pCurrentRow->m_pSelectFn ? m_pCurrentRow->m_pSelectFn(m_pCurrentRow->m_pUserData)
                                                            : RETTYPE_NONE;
    if (Result != RETTYPE_NONE) break;
  }
  s_pRunning = pOuter;
  // The code is stepped down for the list outside. BACK becomes NONE, so only this list closes.
  // UPDATEBACK becomes UPDATE, and the outer list runs this page's row again. UPDATEBACK2 closes
  // one more list before that happens. QUIT is passed on unchanged.
  switch (Result) {
    case RETTYPE_BACK: return RETTYPE_NONE;
    case RETTYPE_UPDATEBACK: return RETTYPE_UPDATE;
    case RETTYPE_UPDATEBACK2: return RETTYPE_UPDATEBACK;
    default: return Result;
  }
}

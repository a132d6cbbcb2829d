// The heap display: the blocks of a heap's Normal memory as coloured bars, a
// fixed overview of the used range and a detail bar that the user scrolls and
// zooms down to bytes and bits, with a text box per block that has room, and
// the options panel of the memory type's debug features and counters.  It
// runs its own frames until START.
//
// Addresses stay host addresses (a double holds them exactly); every address
// shown is the 32-bit offset from the arena base that block headers store, so
// the texts are the same in every run.  Bytes are read only inside the arenas
// and, in sanitizer builds, only where the heap has not poisoned them.
#include "XQMem/Shared/XQMemDebug.h"

#include <cmath>
#include <cstdio>

#include "QF2D/QF2D.h"
#include "QFFont/QFFont.h"
#include "QFInput/QFInput.h"
#include "QFProfile/QFProfile.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/QFScreen.h"
#include "XQMem/Shared/XQMemInternal.h"

// Holds a host address, not the 32-bit offset that the labels show. Debug passes it through
// XQMemDebug_ClampView in the same frame, so a value outside the used range ends up at the nearer
// end of it.
uintptr_t g_MemJump = 0;
int32_t s_Menu = 1;
int32_t s_Selected = 0;

namespace {

constexpr float OPTION_X = 32.0f;
// DisplayOptions works out the panel's top from a literal 11 rows, so a change to this count has
// to be matched there.
constexpr int32_t NUM_OPTIONS = 11;
constexpr int32_t NUM_VALUES = 8;

const char* const s_pOptions[NUM_OPTIONS] = {"Fragmentation", "Claim number",   "Cookies",    "Descriptor",
                                             "Clear claim",   "Clear release",  "Auto check", "Thorough check",
                                             "Frag check",    "Lazy checks",    "Constant"};
// Bit number in m_Flags.m_Value for the option in the same row of s_pOptions. Rows are not in bit
// order: row 1, "Claim number", is bit 2, while the last row, "Constant", is bit 1.
const uint32_t s_OptionBits[NUM_OPTIONS] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1};
// Must stay in the same order as pValues in DisplayOptions, which supplies the number for each
// caption by index.
const char* const s_pValues[NUM_VALUES] = {"Amount free",     "Amount claimed", "Current claim", "Current realloc",
                                           "Current release", "Claimed blocks", "Free blocks",   "Check frequency"};
const char* const s_pYes = "Yes";
const char* const s_pNo = "No";

// Colours are red, green, blue, alpha from the high byte down; DrawValues relies on this when it
// puts a computed alpha into the low byte.
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t YELLOW = 0xFFFF00FF;
constexpr uint32_t OUTLINE = 0xC0C0FFFF;

// The layout of one run, from the screen rectangle and width.
struct tLayout {
  // Both bars share this left edge and width, so the overview and the detail view differ only in
  // the addresses they map onto it.
  float m_BarLeft, m_BarWidth;
  float m_OverTop, m_OverBot;
  float m_DetailTop, m_DetailBot;
  // Y of the text boxes: DrawDetail uses m_UpperRow for row 0 and m_LowerRow for row 1.
  float m_UpperRow, m_LowerRow;
};

// A block's text as the offset its header would store.
unsigned Offset(uintptr_t a) { return static_cast<unsigned>(a - g_XQMemArena.m_Base); }
uintptr_t AddrOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Floats handed to drawing are kept finite and within the 2D range.
float Coord(double v) {
  // True only for NaN, which would pass both range tests below and reach the drawing code.
  if (!(v == v)) return 0.0f;
  if (v < -1.0e6) return -1.0e6f;
  if (v > 1.0e6) return 1.0e6f;
  return static_cast<float>(v);
}

void PlotText(uint32_t Format, uint32_t Colour, const char* pText, float X, float Y) {
  QFFont_PlotI(nullptr, Format, Colour, pText, X, Y);
}

}  // namespace

double XQMemDebug_LabelStep(double Span) {
  // A span of 2097152 bytes gives 349525.3 as the target, so w doubles up to 524288 and about four
  // labels fit. The upper bound on w ends the loop even for an infinite span.
  double w = 1.0;
  while (w < Span / 6.0 && w < 1.0e18) w *= 2.0;
  return w;
}

int32_t XQMemDebug_ByteAlpha(double Span) {
  // Written as a negated comparison so that a NaN span also hides the bytes.
  if (!(Span < 128.0)) return -1;
  // Fades from full at a span of 64 or less to nearly nothing just below 128: a span of 96 gives
  // 127.5, cut to 127, so the alpha is 128.
  const double t = std::trunc((Span - 64.0) * 255.0 / 64.0);
  return 255 - static_cast<int32_t>(t > 0.0 ? t : 0.0);
}

int32_t XQMemDebug_BitAlpha(double Span) {
  // A span of 16 gives exactly 255 and hides the bits; a span of 4, the view at the smallest
  // half-width, gives 159 and so an alpha of 96.
  const double t = std::trunc((Span + 16.0) * 255.0 / 32.0);
  const double Term = t > 0.0 ? t : 0.0;
  if (!(Term < 255.0)) return -1;
  return 255 - static_cast<int32_t>(Term);
}

void XQMemDebug_ClampView(double Start, double End, double& rCentre, double& rHalfWidth) {
  // NaN has to be replaced first, because each comparison below is false for it and it would stay
  // in the view for good.
  if (!(rHalfWidth == rHalfWidth)) rHalfWidth = 2.0;
  if (!(rCentre == rCentre)) rCentre = Start;
  if (rHalfWidth < 2.0)
    rHalfWidth = 2.0;
  else if (rHalfWidth > End - Start)
    rHalfWidth = End - Start;
  // Only the centre is held inside the range, so the view itself can reach up to a half-width
  // beyond either end. Code that draws or reads by view address has to allow for that.
  if (rCentre < Start)
    rCentre = Start;
  else if (rCentre > End)
    rCentre = End;
}

void XQMemDebug_DrawBox(float Left, float Top, float Right, float Bot, uint32_t Col) {
  const tQF2DCoord tl{Left, Top}, tr{Right, Top}, br{Right, Bot}, bl{Left, Bot};
  QF2D_PlotLine(&tl, &tr, Col, 1.0f);
  QF2D_PlotLine(&tr, &br, Col, 1.0f);
  QF2D_PlotLine(&br, &bl, Col, 1.0f);
  QF2D_PlotLine(&bl, &tl, Col, 1.0f);
}

void XQMemDebug_PlotBar(float Left, float Right, float Top, float Bot, uint32_t Colour, uint32_t LineCol) {
  // The whole value is tested, not the alpha: opaque black, 0x000000FF, is still drawn, and Debug
  // uses it to wipe the area below the overview.
  if (Colour) {
    // Corners run in strip order: top left, top right, bottom left, bottom right. The extra pixel
    // on the right keeps a bar visible when Left and Right are equal.
    const tQF2DCoordCol Strip[4] = {
        {Left, Top, Colour}, {Right + 1.0f, Top, Colour}, {Left, Bot, Colour}, {Right + 1.0f, Bot, Colour}};
    QF2D_PlotStrip(Strip, 4, static_cast<tQF2DPlotType>(2));
  }
  if (LineCol) {
    const tQF2DCoord a{Left, Top}, b{Left, Bot};
    QF2D_PlotLine(&a, &b, LineCol, 1.0f);
  }
}

// Address labels over a bar, and at high zoom (Display non-zero) the bytes
// with their bits below it.  Addresses are host addresses.
void XQMemDebug_DrawValues(double AdrLeft, double AdrRight, float Left, float Right, float Top, int32_t Display) {
  const float h = QFFont_GetHeight(nullptr, true);
  double Span = AdrRight - AdrLeft;
  if (!(Span > 0.0)) Span = 1.0;
  auto X = [&](double a) { return Coord(Left + (Right - Left) * (a - AdrLeft) / Span); };
  const double w = XQMemDebug_LabelStep(Span);
  char Text[32];
  // Starts at the first multiple of w above AdrLeft, so labels stay fixed to addresses while the
  // view pans. With w = 16 and AdrLeft = 0x1005 the first one is at 0x1010.
  for (double a = std::floor(AdrLeft / w) * w + w; a < AdrRight; a += w) {
    std::snprintf(Text, sizeof Text, "%x", Offset(static_cast<uintptr_t>(a)));
    PlotText(2, WHITE, Text, X(a), Top - h - 2.0f);
  }
  if (!Display) return;
  const int32_t ByteAlpha = XQMemDebug_ByteAlpha(Span);
  if (ByteAlpha < 0) return;
  const int32_t BitAlpha = XQMemDebug_BitAlpha(Span);
  const uint32_t ByteCol = 0xFFFFFF00u | static_cast<uint32_t>(ByteAlpha);
  // A hidden bit row has alpha -1, which as an unsigned value would set every bit of the colour,
  // so 0 takes its place.
  const uint32_t BitCol = 0xFFFFFF00u | static_cast<uint32_t>(BitAlpha < 0 ? 0 : BitAlpha);
  // Both ends are rounded down and included, so bytes cut by either edge of the view are drawn
  // too. The span is below 128 here, which keeps the loop short.
  for (uintptr_t a = static_cast<uintptr_t>(std::floor(AdrLeft)); a <= static_cast<uintptr_t>(std::floor(AdrRight));
       ++a) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a);
    // The view can extend past the used range, so each address is checked before it is read.
    if (!XQMem_CanRead(p, 1)) continue;
    const uint8_t b = *p;
    if (b >= 0x20 && b <= 0x7E)
      std::snprintf(Text, sizeof Text, "%x\n%c", b, b);
    else
      std::snprintf(Text, sizeof Text, "%x", b);
    PlotText(2, ByteCol, Text, X(static_cast<double>(a) + 0.5), Top + 2.0f);
    if (BitAlpha < 0) continue;
    // Bit 7 is on the left. Each bit takes an eighth of the byte's width and the 1/16 puts the
    // digit in the middle of its eighth: 0x41 reads 0 1 0 0 0 0 0 1.
    for (int32_t k = 0; k < 8; ++k)
      PlotText(2, BitCol, (b >> (7 - k)) & 1 ? "1" : "0", X(static_cast<double>(a) + k / 8.0 + 1.0 / 16.0),
               Top + 2.0f + h);
  }
}

void tXQMem_MemType::DrawOverview(uintptr_t End, float BarLeft, float BarWidth, float BarTop, float BarBot) {
  const double Start = static_cast<double>(AddrOf(m_pStart));
  const double Span = End > AddrOf(m_pStart) ? static_cast<double>(End) - Start : 1.0;
  auto X = [&](double a) { return Coord(BarLeft + BarWidth * (a - Start) / Span); };
  float LastEnd = 0.0f;
  for (tXQMem_Block* p = m_pStart; p && p != m_pEnd; p = p->GetNext()) {
    const float x0 = X(static_cast<double>(AddrOf(p)));
    const float x1 = X(static_cast<double>(AddrOf(p->GetEnd())));
    // Skipped blocks leave LastEnd alone, so a run of tiny blocks still shows up. After a bar
    // ending at 100, blocks 0.4 pixels wide end at 100.4 and 100.8 and are skipped; the one ending
    // at 101.2 is drawn.
    if (!(x1 > LastEnd + 1.0f)) continue;
    // Empty blocks get no fill, only the line at their left; marked blocks are blue and other
    // claimed blocks red.
    const uint32_t Colour = p->IsEmpty() ? 0u : p->m_Flags.IsMarked() ? 0x0000FFFFu : 0xFF0000FFu;
    XQMemDebug_PlotBar(x0, x1, BarTop, BarBot, Colour, OUTLINE);
    LastEnd = x1;
  }
  XQMemDebug_DrawBox(BarLeft, BarTop, BarLeft + BarWidth, BarBot, OUTLINE);
  XQMemDebug_DrawValues(Start, Start + Span, BarLeft, BarLeft + BarWidth, BarTop, 0);
}

const float* tXQMem_MemType::DrawText(const tXQMem_Block* pBlock, float X, float Y) {
  // The returned pointer refers to this one array, so the next call overwrites it; the order is
  // left, top, right, bottom.
  static float s_Rect[4];
  char Text[512];
  int32_t n = 0;
  auto Add = [&](const char* pFormat, auto... Args) {
    if (n < static_cast<int32_t>(sizeof Text)) {
      // snprintf returns the length the full text would have had, so n can pass the buffer size
      // after a cut. The test above then turns later calls into no-ops and the text stays
      // terminated.
      const int32_t r = std::snprintf(Text + n, sizeof Text - static_cast<size_t>(n), pFormat, Args...);
      if (r > 0) n += r;
    }
  };
  if (!pBlock->IsEmpty()) {
    if (const tXQMem_Descriptor* pDesc = pBlock->m_Flags.GetDescriptor()) {
      const char* pBudget = pDesc->m_BudgetID == tXQMem_HeapI::tBudget::NO_BUDGET ? nullptr : tXQMem_HeapI::tBudget::GetBudgetName(pDesc->m_BudgetID);
      const char* pName = pDesc->GetName();
      const char* pBase = pName ? pName : "";
      for (const char* c = pBase; *c; ++c)
        if (*c == '/' || *c == '\\') pBase = c + 1;
      const char* pString = pDesc->GetBudgetString();
      // The sub ID is shown as signed, so the 0xFFFF that SetUpDescriptor stores when no budget
      // applies appears as -1.
      Add("Budget: %s\nSubID : %d\nDesc  : %s\nFile  : %s\nLine  : %d\n", pBudget ? pBudget : "none",
          static_cast<int>(static_cast<int16_t>(pDesc->m_BudgetSubID)), pString ? pString : "", pBase,
          static_cast<int>(pDesc->m_ID));
    }
    if (const tXQMem_ClaimNum* pNum = pBlock->m_Flags.GetClaimNum())
      if (pNum->m_ClaimNum) Add("Claim : %d\n", static_cast<int>(pNum->m_ClaimNum));
  }
  Add("Addr  : 0x%x\n", Offset(AddrOf(pBlock)));
  if (pBlock->IsEmpty())
    Add("Empty\nSize  : %d\n", static_cast<int>(pBlock->GetSize()));
  else
    Add("Data  : 0x%x\nSize  : %d\nData size: %d\n", Offset(AddrOf(pBlock->GetData())),
        static_cast<int>(pBlock->GetSize()), static_cast<int>(pBlock->GetDataSize()));
  Add("%s", pBlock->m_Flags.IsMarked() ? "Marked: Yes\n" : "Marked: No\n");

  qffontstyle Style;
  Style.FGColour = WHITE;
  const tQF2DBox Box = QFFont_Plot(&Style, 640.0f, X, Y, Text, true, nullptr);
  s_Rect[0] = Box.TopLeft.X;
  s_Rect[1] = Box.TopLeft.Y;
  s_Rect[2] = Box.BotRight.X;
  s_Rect[3] = Box.BotRight.Y;
  // The frame lies 4 pixels outside the text, but the rectangle returned is that of the text
  // alone.
  XQMemDebug_DrawBox(s_Rect[0] - 4.0f, s_Rect[1] - 4.0f, s_Rect[2] + 4.0f, s_Rect[3] + 4.0f, WHITE);
  return s_Rect;
}

void tXQMem_MemType::DisplayOptions() {
  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  const float h = QFFont_GetHeight(nullptr, true);
  const float y0 = Screen.BotRight.Y - 11.0f * h - 50.0f;
  const float x = Screen.TopLeft.X + OPTION_X;
  float Rightmost = 0.0f;
  // The labels are plotted first to measure them; the Yes/No column can only be placed once the
  // widest one is known.
  for (int32_t i = 0; i < NUM_OPTIONS; ++i) {
    const float w = QFFont_PlotI(nullptr, 0, i == s_Selected ? YELLOW : WHITE, s_pOptions[i], x, y0 + i * h);
    if (x + w > Rightmost) Rightmost = x + w;
  }
  for (int32_t i = 0; i < NUM_OPTIONS; ++i) {
    const bool bOn = (m_Flags.m_Value >> s_OptionBits[i]) & 1u;
    PlotText(0, i == s_Selected ? YELLOW : WHITE, bOn ? s_pYes : s_pNo, Rightmost + 20.0f, y0 + i * h);
  }
  const tXQMem_Heap::tDebugVarsPerType& Vars = m_pHeap->m_DebugVars.m_NormMem;
  int32_t* const pValues[NUM_VALUES] = {Vars.m_pAmountFree,       Vars.m_pAmountClaimed, Vars.m_pCurClaimNum,
                                        Vars.m_pCurReallocNum,    Vars.m_pCurReleaseNum, Vars.m_pNumClaimedBlocks,
                                        Vars.m_pNumFreeBlocks,    Vars.m_pCheckFrequency};
  float Leftmost = 640.0f;
  char Text[16];
  for (int32_t i = 0; i < NUM_VALUES; ++i) {
    // A counter without a pointer is shown as 0.
    std::snprintf(Text, sizeof Text, "%d", pValues[i] ? static_cast<int>(*pValues[i]) : 0);
    const float Right = Screen.BotRight.X - 40.0f;
    const float w = QFFont_PlotI(nullptr, 1, WHITE, Text, Right, y0 + i * h);
    // The numbers are right-aligned at Right, so the longest one sets how far left the captions
    // have to end.
    if (Right - w < Leftmost) Leftmost = Right - w;
  }
  for (int32_t i = 0; i < NUM_VALUES; ++i) PlotText(1, WHITE, s_pValues[i], Leftmost - 20.0f, y0 + i * h);
}

namespace {

// The first visible block follows the view's left edge; the parity flips
// each step, so the rows the text boxes alternate on stay with the blocks.
tXQMem_Block* FollowView(tXQMem_Block* pFirst, const tXQMem_Block* pStart, const tXQMem_Block* pEnd, double Left,
                         uint32_t& rParity) {
  // The search resumes from the block found in the last frame, so its cost depends on how far the
  // view moved and not on the number of blocks in the heap.
  while (pFirst != pStart && static_cast<double>(AddrOf(pFirst)) > Left) {
    tXQMem_Block* pPrev = pFirst->GetPrev();
    if (!pPrev) break;
    pFirst = pPrev;
    rParity ^= 1;
  }
  while (pFirst != pEnd && static_cast<double>(AddrOf(pFirst->GetEnd())) < Left) {
    tXQMem_Block* pNext = pFirst->GetNext();
    if (!pNext) break;
    pFirst = pNext;
    rParity ^= 1;
  }
  return pFirst;
}

// The detail bar over the addresses Left to Right: each block at least two
// pixels past the last one drawn, its data part in the line colour (blue
// when marked), and text boxes on two rows where they fit.
void DrawDetail(tXQMem_MemType& rType, tXQMem_Block* pFirstVisible, uint32_t Parity, const tLayout& L, double Left,
                double Right) {
  const float BL = L.m_BarLeft, BW = L.m_BarWidth, BR = BL + BW;
  const double ViewSpan = Right > Left ? Right - Left : 1.0;
  auto X = [&](double a) { return BL + BW * (a - Left) / ViewSpan; };
  // With the options shown, Row stays 0 for the whole loop and the lower text row is left empty.
  uint32_t Row = s_Menu ? 0 : Parity;
  // L0 and L1 are the X positions from which rows 0 and 1 are free for the next text box.
  double L0 = BL, L1 = BL;
  double LastEdge = 0.0;
  for (tXQMem_Block* p = pFirstVisible; p && p != rType.m_pEnd && static_cast<double>(AddrOf(p)) <= Right;
       p = p->GetNext()) {
    double x0 = X(static_cast<double>(AddrOf(p)));
    double x1 = X(static_cast<double>(AddrOf(p->GetEnd())));
    // Taken before the edges are clamped, so the text hangs from the block's true middle even when
    // part of the block is out of view.
    const double Middle = (x0 + x1) / 2.0;
    if (x1 > LastEdge + 2.0) {
      // Recorded before clamping; otherwise a block cut off by the left edge would get a start
      // line at the bar's edge.
      const bool bStartVisible = x0 > BL;
      x0 = x0 < BL ? BL : x0 > BR ? BR : x0;
      x1 = x1 < BL ? BL : x1 > BR ? BR : x1;
      // The end is worked out again because x1 has already been raised to at least BL and no
      // longer tells whether the block reaches into the bar.
      if (!p->IsEmpty() && X(static_cast<double>(AddrOf(p->GetEnd()))) > BL) {
        const bool bMarked = p->m_Flags.IsMarked();
        const uint32_t Fill = bMarked ? 0x0000C0FFu : 0xC00000FFu;
        const uint32_t Line = bMarked ? 0x0000FFFFu : 0xFF0000FFu;
        const double Data = static_cast<double>(AddrOf(p->GetData()));
        double dx0 = X(Data);
        double dx1 = X(Data + p->GetDataSize());
        dx0 = dx0 < BL ? BL : dx0 > BR ? BR : dx0;
        if (dx1 > BR) dx1 = BR;
        // The paler fill for the parts around the data is used only if they take more than a pixel
        // on one side; otherwise the block is drawn in one colour.
        if (dx0 > x0 + 1.0 || dx1 < x1 - 1.0) {
          XQMemDebug_PlotBar(Coord(x0), Coord(x1), L.m_DetailTop, L.m_DetailBot, Fill, 0);
          // dx1 is not clamped on the left, so this test drops a data part that ends before the
          // bar begins.
          if (dx0 < dx1) XQMemDebug_PlotBar(Coord(dx0), Coord(dx1), L.m_DetailTop, L.m_DetailBot, Line, 0);
        } else {
          XQMemDebug_PlotBar(Coord(x0), Coord(x1), L.m_DetailTop, L.m_DetailBot, Line, 0);
        }
      }
      if (bStartVisible) {
        const tQF2DCoord a{Coord(x0), L.m_DetailTop}, b{Coord(x0), L.m_DetailBot};
        QF2D_PlotLine(&a, &b, OUTLINE, 1.0f);
      }
      LastEdge = x1;
    }

    const double tx = Middle - 60.0;
    bool bText = false;
    // The box must start clear of its own row, and its connecting line at Middle must clear the
    // other row. That second test also means the limits set below never move back to the left.
    if (Row == 0 && tx > L0 && Middle > L1 && tx < BR) bText = true;
    if (Row == 1 && tx > L1 && Middle > L0 && tx < BR) bText = true;
    if (bText) {
      const float y = Row == 0 ? L.m_UpperRow : L.m_LowerRow;
      const float* pRect = rType.DrawText(p, Coord(tx), y);
      const tQF2DCoord a{Coord(Middle), L.m_DetailBot}, b{Coord(Middle), y - 4.0f};
      QF2D_PlotLine(&a, &b, WHITE, 1.0f);
      // With Middle = 200 and a text ending at 260, L0 becomes 272 and L1 becomes 212. The next
      // lower box then needs its own middle beyond 272, as it starts 60 pixels left of it.
      if (Row == 0) {
        L0 = pRect[2] + 12.0;
        L1 = Middle + 12.0;
      } else {
        L1 = pRect[2] + 12.0;
        L0 = Middle + 12.0;
      }
    }
    // The row changes for each block, whether or not its text was drawn. This is why FollowView
    // flips the parity once per block it steps over.
    if (!s_Menu) Row ^= 1;
  }
}

// User 0's input for one frame: the stick pans and the wings zoom; a press
// (once until everything is let go) of START ends the display (true), STOP
// shows or hides the options, and with them shown up, down and select pick
// and switch a feature.
bool ReadViewInput(tXQMem_MemType& rType, double& rCentre, double& rHalfWidth, bool& rbLatch) {
  const tQFInput::tReadData* pRead = tQFInput::Get()->GetUser(0)->ReadInput();
  const uint32_t Held = pRead->m_Pressed;
  const float* v = pRead->m_AnalogueValues;
  // Movement scales with the half-width, so panning looks equally fast at each zoom: a net stick
  // value of 1 moves the centre by 4% of the half-width per frame. It comes before the latch test,
  // so it also works while a button is held.
  rCentre += rHalfWidth * 0.04 * (v[tQFInput::INDEX_RIGHT] - v[tQFInput::INDEX_LEFT]);
  rHalfWidth += rHalfWidth * 0.1 * (v[tQFInput::INDEX_WINGLEFT] - v[tQFInput::INDEX_WINGRIGHT]);
  if (Held == 0) {
    rbLatch = false;
    return false;
  }
  if (rbLatch) return false;
  rbLatch = true;
  if (Held & tQFInput::ACTION_START) return true;
  if (Held & tQFInput::ACTION_STOP) s_Menu = !s_Menu;
  if (s_Menu) {
    if (Held & tQFInput::ACTION_UP)
      s_Selected = s_Selected == 0 ? NUM_OPTIONS - 1 : s_Selected - 1;
    else if (Held & tQFInput::ACTION_DOWN)
      s_Selected = s_Selected == NUM_OPTIONS - 1 ? 0 : s_Selected + 1;
    else if (Held & tQFInput::ACTION_SELECT) {
      // Through the type's own setter, so that the claimed and the empty
      // layouts keep the same features.
      const uint32_t Bit = 1u << s_OptionBits[s_Selected];
      // The second argument selects the bit to change and the first gives its new state. Row 2,
      // "Cookies", is bit 3, so 0x8 with 0x8 turns it on and 0 with 0x8 turns it off.
      rType.SetDebugFeatures(rType.m_Flags.m_Value & Bit ? 0u : Bit, Bit);
    }
  }
  return false;
}

}  // namespace

void tXQMem_MemType::Debug() {
  if (!m_pStart || !m_pHeap) return;
  const uintptr_t StartAddr = AddrOf(m_pStart);
  uintptr_t EndAddr = StartAddr;
  // The used range ends with the last claimed block, so free memory after it is left out of both
  // bars.
  for (tXQMem_Block* p = m_pStart; p && p != m_pEnd; p = p->GetNext())
    if (!p->IsEmpty() && AddrOf(p->GetEnd()) > EndAddr) EndAddr = AddrOf(p->GetEnd());
  const uint32_t SavedColour = QFScreen_GetColour();
  QFScreen_SetColour(0);
#if !ORBIAN_RELEASE_BUILD
  // The on-screen timers stay off after the display.
  QFProfile_DisplayTimers(0);
#endif

  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  tLayout L;
  L.m_BarLeft = Screen.TopLeft.X + 32.0f;
  L.m_BarWidth = static_cast<float>(__QFScreen.Width) - 64.0f;
  L.m_OverTop = Screen.TopLeft.Y + 32.0f;
  L.m_OverBot = L.m_OverTop + 36.0f;
  L.m_DetailTop = L.m_OverBot + 30.0f;
  L.m_DetailBot = L.m_DetailTop + 36.0f;
  L.m_UpperRow = L.m_DetailBot + 30.0f;
  L.m_LowerRow = 300.0f;
  const float BL = L.m_BarLeft, BW = L.m_BarWidth, BR = BL + BW;

  // The loop below does not redraw the overview, and its wipe starts one pixel under it, so the
  // bar has to be put on the screen in these frames beforehand.
  DrawOverview(EndAddr, BL, BW, L.m_OverTop, L.m_OverBot);
  QFScreen_Ready();
  DrawOverview(EndAddr, BL, BW, L.m_OverTop, L.m_OverBot);
  QFScreen_Clear(0, 0, 0xF);
  QFScreen_Ready();

  const double Start = static_cast<double>(StartAddr);
  const double End = static_cast<double>(EndAddr);
  // With nothing claimed both bars map over one byte.
  const double UsedSpan = End > Start ? End - Start : 1.0;
  // The first view covers the first 2 MiB from the start of memory. It is clamped to the used
  // range only at the end of the first frame.
  double Centre = Start + 1048576.0;
  double HalfWidth = 1048576.0;
  tXQMem_Block* pFirstVisible = m_pStart;
  uint32_t Parity = 0;
  // Starts set, so a button still held from before the display opened does nothing until it has
  // been let go.
  bool bLatch = true;

  for (;;) {
    XQMemDebug_PlotBar(Screen.TopLeft.X, Screen.BotRight.X, L.m_OverBot + 1.0f, Screen.BotRight.Y, 0x000000FF, 0);
    const double Left = Centre - HalfWidth;
    const double Right = Centre + HalfWidth;
    // With nothing claimed the clamp can bring the half-width down to 0; the 1.0 then prevents a
    // division by zero in X.
    const double ViewSpan = Right > Left ? Right - Left : 1.0;
    auto X = [&](double a) { return BL + BW * (a - Left) / ViewSpan; };
    // Has to run before DrawDetail, which only walks forward from the block and parity it is
    // given.
    pFirstVisible = FollowView(pFirstVisible, m_pStart, m_pEnd, Left, Parity);
    DrawDetail(*this, pFirstVisible, Parity, L, Left, Right);

    // The outline covers just the part of the view that lies inside the used range, so its edges
    // show where that range starts and ends.
    const double ox0 = Start <= Left ? BL : X(Start);
    const double ox1 = End >= Right ? BR : X(End);
    XQMemDebug_DrawBox(Coord(ox0), L.m_DetailTop, Coord(ox1), L.m_DetailBot, OUTLINE);

    tQF2DBox Clip;
    Clip.Set(BL, 0.0f, BR, 480.0f);
    // Keeps labels and byte texts near the edges from spilling past the bar. The zone is removed
    // straight afterwards, since the view marker and options panel are drawn without it.
    QF2D_SetClipZone(&Clip);
    XQMemDebug_DrawValues(Left, Right, BL, BR, L.m_DetailTop, 1);
    QF2D_SetClipZone(nullptr);

    // Maps to the overview's scale; the small box drawn with it marks which part of the used range
    // the detail bar shows.
    auto M = [&](double a) { return Coord(BL + BW * (a - Start) / UsedSpan); };
    XQMemDebug_DrawBox(M(Left) - 1.0f, L.m_OverBot + 4.0f, M(Right) + 1.0f, L.m_OverBot + 8.0f, WHITE);

    if (ReadViewInput(*this, Centre, HalfWidth, bLatch)) break;
    if (g_MemJump) {
      Centre = static_cast<double>(g_MemJump);
      g_MemJump = 0;
    }
    // Comes after both the input and the jump, so whichever moved the view, the next frame starts
    // from a clamped one.
    XQMemDebug_ClampView(Start, End, Centre, HalfWidth);
    if (s_Menu) DisplayOptions();
    QFScreen_Ready();
  }

  QFScreen_Clear(0, 0xF, 0xF);
  QFScreen_SetColour(SavedColour);
  QFScreen_Ready();
}

// Control layout: minimum widths bottom-up, then widths and rows top-down,
// then the rows' y positions; the scroll-bar styles and sizes, the screen
// offsets of a control's content and the small searches of its subtree.
//
// Sizes are 16-bit pixels.  Sums, shares and spare sizes are worked in 32
// bits and narrowed once, clamped, so that declared sizes of any 16-bit value
// (description files give them) never wrap.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "MenuLib/MLBaseControl.h"
#include "MLControlGeometry.h"
#include "MenuLib/MLStyle.h"
#include "QF2D/QF2DTypes.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "XQMem/XQMem.h"

namespace {

// A declared size that keeps the size the control had before the pass.
constexpr int16_t KEEP_SIZE = -100;
// The most links a control records.
constexpr int32_t MAX_CONTROL_LINKS = 127;

// The scroll-bar styles in slot order: up arrow, track, down arrow, thumb.
const char* const s_pScrollStyleNames[4] = {"//menulib/main/S_ScrollVTop", "//menulib/main/S_ScrollVBody",
                                            "//menulib/main/S_ScrollVBottom", "//menulib/main/S_ScrollVThumb"};

// A declared width or line height below -1 that shares spare room (-100
// keeps the old size instead).
bool IsWeight(int16_t Declared) { return Declared < -1 && Declared != KEEP_SIZE; }

bool ScrollsWithVisibleBar(const tMLBaseControl* p) { return p->GetScrollV() && !p->GetHideScrollBar(); }

// The content is wider than the control and scrolls sideways.
bool UsesContentWidth(const tMLBaseControl* p) {
  return p->GetScrollH() != tMLBaseControl::SCROLLH_OFF && p->m_TotalWidth > p->m_Width;
}

// The spacing the rows of pParent leave before a row starting with pFirst.
int32_t SpacingBefore(const tMLStyle* pStyle, const tMLBaseControl* pFirst) {
  return pFirst->GetBreak() == PARAGRAPHBREAK ? pStyle->GetLineSpacingP() : pStyle->GetLineSpacing();
}

// Gives the control a link array for Count links (one record more for the
// end of the array) and marks them as not placed yet.
void SizeLinkArray(tMLBaseControl* p, int32_t Count) {
  if (Count > MAX_CONTROL_LINKS) Count = MAX_CONTROL_LINKS;
  if (Count < 0) Count = 0;
  if (Count > p->m_MaxNumLinks || (Count > 0 && !p->m_pLinks)) {
    void* pNew = tXQMem::Claim(sizeof(tQFFontLink) * static_cast<size_t>(Count + 1), XQMEM_NORMAL | XQMEM_ZERO_FILL,
                               __LINE__, __FILE__);
    if (!pNew) {
      p->m_NumLinks = 0;
      return;
    }
    if (p->m_pLinks) tXQMem::Release(p->m_pLinks);
    p->m_pLinks = static_cast<tQFFontLink*>(pNew);
    p->m_MaxNumLinks = static_cast<uint8_t>(Count);
  }
  p->m_NumLinks = static_cast<int8_t>(-Count);
}

// Rows of auto-positioned children.  Rows are runs of consecutive children
// with one row number in m_Y; the row's first visible control carries the
// row's height.
tMLBaseControl* FirstVisibleOfRow(tMLBaseControl* pStart, tMLBaseControl* pEnd) {
  for (tMLBaseControl* p = pStart; p != pEnd; p = p->m_pNext)
    if (p->GetVisibleIgnoringColumn()) return p;
  return nullptr;
}

tMLBaseControl* EndOfRow(tMLBaseControl* pStart) {
  tMLBaseControl* p = pStart->m_pNext;
  while (p && p->m_Y == pStart->m_Y) p = p->m_pNext;
  return p;
}

// Children placed by their own coordinates: each sizes itself, and the
// parent is at least as tall as the lowest visible one.
void SizeFreeChildren(tMLBaseControl* pParent, int32_t& rHeight) {
  int32_t Bottom = 0;
  for (tMLBaseControl* p = pParent->m_pChild; p; p = p->m_pNext) {
    p->SetHorizontalSize();
    if (p->GetVisibleIgnoringColumn() && p->m_Y + p->m_Height > Bottom) Bottom = p->m_Y + p->m_Height;
  }
  const int32_t Outer = MLGeometry_ExternalHeight(pParent->m_pStyle, Bottom);
  if (Outer > rHeight) rHeight = Outer;
}

// One row of auto-positioned children while it is being filled: where it
// ends, the width left, and the stretchable controls' widths and weights
// (a stretchable control is marked by m_Y == -1 until it is placed).
struct tRowFill {
  tMLBaseControl* m_pEnd = nullptr;
  int32_t m_Remaining = 0;
  int32_t m_StretchWidth = 0;
  int32_t m_Weights = 0;
  bool m_bBreakPoint = false;
};

// Fills the row: the first visible control always, then while the next
// visible one fits and asks for no hard break; hidden ones ride along.
tRowFill FillRow(tMLBaseControl* pStart, int32_t Available) {
  tRowFill Row;
  Row.m_Remaining = Available;
  Row.m_pEnd = pStart;
  for (tMLBaseControl* p = pStart; p; p = p->m_pNext) {
    if (p != pStart && p->GetVisibleIgnoringColumn()) {
      const tMLBreak Break = p->GetBreak();
      if (p->m_Width > Row.m_Remaining || Break == FORCEBREAK || Break == PARAGRAPHBREAK) break;
      if (Break != NOBREAK) Row.m_bBreakPoint = true;
    }
    Row.m_pEnd = p->m_pNext;
    if (!p->GetVisibleIgnoringColumn()) continue;
    Row.m_Remaining -= p->m_Width;
    if (IsWeight(p->m_InitialWidth)) {
      p->m_Y = -1;
      Row.m_Weights -= p->m_InitialWidth;
      Row.m_StretchWidth += p->m_Width;
    } else {
      p->m_Y = 0;
    }
  }
  return Row;
}

// A NOBREAK control stays with the one before it: gives controls back until
// a visible control with a break begins the next row.
void KeepUnbreakableTogether(tMLBaseControl* pStart, tRowFill& rRow) {
  if (!rRow.m_pEnd || !rRow.m_bBreakPoint) return;
  while (!(rRow.m_pEnd->GetVisibleIgnoringColumn() && rRow.m_pEnd->GetBreak() != NOBREAK)) {
    tMLBaseControl* pBack = rRow.m_pEnd->m_pPrev;
    if (!pBack || pBack == pStart) break;
    rRow.m_pEnd = pBack;
    if (!pBack->GetVisibleIgnoringColumn()) continue;
    rRow.m_Remaining += pBack->m_Width;
    if (pBack->m_Y == -1) {
      rRow.m_Weights += pBack->m_InitialWidth;
      rRow.m_StretchWidth -= pBack->m_Width;
    }
  }
}

// Stretchable controls whose share would not hold their width keep it; the
// others share what is left, which this returns.
int32_t SettleStretchShares(tMLBaseControl* pStart, tRowFill& rRow) {
  int32_t Free = rRow.m_Remaining + rRow.m_StretchWidth;
  for (bool bChanged = true; bChanged && rRow.m_Weights > 0;) {
    bChanged = false;
    for (tMLBaseControl* p = pStart; p != rRow.m_pEnd; p = p->m_pNext) {
      if (p->m_Y != -1 || !p->GetVisibleIgnoringColumn()) continue;
      const int32_t Weight = -p->m_InitialWidth;
      if (static_cast<int64_t>(Weight) * Free / rRow.m_Weights < p->m_Width) {
        p->m_Y = 0;
        rRow.m_Weights -= Weight;
        Free -= p->m_Width;
        bChanged = true;
        break;
      }
    }
  }
  return Free;
}

// What placing a row found: its first visible control, which carries the
// row's height, and its smallest declared line height.
struct tPlacedRow {
  tMLBaseControl* m_pFirst = nullptr;
  int32_t m_Height = 0;
  int32_t m_SmallestLineHeight = 0;
};

// Places the row's controls from the left: stretchable ones take their
// share of the free width, and without stretchable ones the first
// control's justification (or a centred run followed by a right-justified
// control) moves the row by the free width.  Each control then sizes its
// own children.
tPlacedRow PlaceRow(tMLBaseControl* pStart, tMLBaseControl* pEnd, int32_t RowNumber, int32_t Free,
                    int32_t Weights) {
  tPlacedRow Row;
  int32_t X = 0;
  int32_t Justify = tMLJustification::Left;
  bool bFirst = true;
  for (tMLBaseControl* p = pStart; p != pEnd; p = p->m_pNext) {
    if (!p->GetVisibleIgnoringColumn()) {
      p->m_X = MLGeometry_Short(X);
      p->m_Y = MLGeometry_Short(RowNumber);
      p->m_LineHeight = -1;
      continue;
    }
    if (p->m_Y == -1 && Weights > 0) {
      const int32_t Weight = -p->m_InitialWidth;
      const int32_t Share =
          Weight >= Weights ? Free : static_cast<int32_t>(static_cast<int64_t>(Weight) * Free / Weights);
      p->m_Width = MLGeometry_Short(Share);
      Free -= Share;
      Weights -= Weight;
    } else if (Weights <= 0 && p->m_pStyle) {
      const int32_t New = p->m_pStyle->GetHorizFomattingType(Justify);
      if (Free > 0) {
        if (bFirst && New == tMLJustification::Centered) {
          X += Free / 2;
          Free -= Free / 2;
        } else if (bFirst && New == tMLJustification::Right) {
          X += Free;
          Free = 0;
        } else if (!bFirst && Justify == tMLJustification::Centered && New == tMLJustification::Right) {
          X += Free;
          Free = 0;
        }
      }
      Justify = New;
    }
    bFirst = false;
    p->m_X = MLGeometry_Short(X);
    p->m_Y = MLGeometry_Short(RowNumber);
    X += p->m_Width;
    p->SetHorizontalSize();
    if (p->m_pStyle && p->m_pStyle->GetAlternateLines())
      p->m_StateSet = static_cast<uint8_t>((RowNumber & 1) ? (p->m_StateSet | 1) : (p->m_StateSet & ~1));
    if (!Row.m_pFirst) {
      Row.m_pFirst = p;
      Row.m_SmallestLineHeight = p->m_InitialLineHeight;
    } else {
      p->m_LineHeight = -1;
      if (p->m_InitialLineHeight < Row.m_SmallestLineHeight) Row.m_SmallestLineHeight = p->m_InitialLineHeight;
    }
    if (p->m_Height > Row.m_Height) Row.m_Height = p->m_Height;
    if (p->m_InitialLineHeight > Row.m_Height) Row.m_Height = p->m_InitialLineHeight;
  }
  return Row;
}

// Auto-positioned children flow into rows; the parent's height grows by
// each row's height and the spacing before it.
void LayOutRows(tMLBaseControl* pParent, int32_t Available, int32_t& rHeight) {
  // Children before the first visible one ride on row 0.
  tMLBaseControl* pStart = pParent->m_pChild;
  while (pStart && !pStart->GetVisibleIgnoringColumn()) {
    pStart->m_X = 0;
    pStart->m_Y = 0;
    pStart->m_LineHeight = -1;
    pStart = pStart->m_pNext;
  }
  for (int32_t RowNumber = 0; pStart; ++RowNumber) {
    tRowFill Fill = FillRow(pStart, Available);
    KeepUnbreakableTogether(pStart, Fill);
    const int32_t Free = SettleStretchShares(pStart, Fill);
    const tPlacedRow Row = PlaceRow(pStart, Fill.m_pEnd, RowNumber, Free, Fill.m_Weights);
    if (Row.m_pFirst) {
      Row.m_pFirst->m_LineHeight = MLGeometry_Short(Row.m_Height);
      Row.m_pFirst->m_LineHeightPerecent = MLGeometry_Short(Row.m_SmallestLineHeight);
      if (RowNumber > 0) rHeight += SpacingBefore(pParent->m_pStyle, Row.m_pFirst);
      rHeight += Row.m_Height;
    }
    pStart = Fill.m_pEnd;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The layout pass
// ---------------------------------------------------------------------------
void tMLBaseControl::CalcPositions() {
  const int16_t OldWidth = m_Width;
  const int16_t OldHeight = m_Height;
  // A scroll bar that comes or goes changes the room of the rows: one more
  // pass, and no more.
  for (int32_t Pass = 0; Pass < 2; ++Pass) {
    CalcMinHorizontalSize();
    if (m_InitialWidth == KEEP_SIZE) m_Width = OldWidth;
    SetHorizontalSize();
    if (m_InitialHeight == KEEP_SIZE) m_Height = OldHeight;
    if (!SetVerticalPosition()) break;
  }
}

void tMLBaseControl::CalcMinHorizontalSize() {
  if (!GetVisibleIgnoringColumn()) {
    m_Width = 0;
    if (GetScrollH() != SCROLLH_OFF) m_TotalWidth = 0;
    return;
  }
  if (!m_pStyle) {
    QFFAIL("GetStyle() returned NULL");
    m_Width = 0;
    m_TotalWidth = 0;
    return;
  }
  int32_t Width = m_InitialWidth;
  const int32_t Padding = MLGeometry_ExternalWidth(m_pStyle, 0);
  if (GetAutoPositionChildren()) {
    int32_t Row = 0;
    for (tMLBaseControl* p = m_pChild; p; p = p->m_pNext) {
      p->CalcMinHorizontalSize();
      if (!p->GetVisibleIgnoringColumn()) continue;
      if (p->GetBreak() != NOBREAK) Row = 0;
      Row += p->m_Width;
      if (Row + Padding > Width) Width = Row + Padding;
    }
  } else {
    int32_t Right = 0;
    for (tMLBaseControl* p = m_pChild; p; p = p->m_pNext) {
      // A weight shares the room of a row; without rows it means nothing,
      // and the child keeps the width it has.
      const int16_t Kept = p->m_Width;
      p->CalcMinHorizontalSize();
      if (IsWeight(p->m_InitialWidth) && p->GetVisibleIgnoringColumn()) p->m_Width = Kept;
      if (!p->GetVisibleIgnoringColumn()) continue;
      if (p->m_X + p->m_Width > Right) Right = p->m_X + p->m_Width;
    }
    const int32_t Outer = MLGeometry_ExternalWidth(m_pStyle, Right);
    if (Outer > Width) Width = Outer;
  }
  if (m_pStyle->GetIgnoreContentsSize()) {
    Width = m_InitialWidth;
  } else {
    const int32_t Text = GetMinWidth();
    if (Text > Width) Width = Text;
    if (m_pStyle->GetDefaultWidth() > Width) Width = m_pStyle->GetDefaultWidth();
  }
  if (ScrollsWithVisibleBar(this) && Width >= 0) Width += m_VScrollBarWidth;
  m_Width = MLGeometry_Short(Width);
  m_TotalWidth = m_Width;
  if (GetScrollH() != SCROLLH_OFF && !(GetScrollH() == SCROLLH_CLIP && m_State >= 3))
    m_Width = m_InitialWidth > 1 ? (m_Width < m_InitialWidth ? m_Width : m_InitialWidth) : static_cast<int16_t>(1);
}

int16_t tMLBaseControl::GetMinWidth() {
  if (GetMinWidthIsWidth()) return m_InitialWidth > 0 ? m_InitialWidth : static_cast<int16_t>(0);
  if (!m_pStyle) return 0;
  // A copy: the style's shared record is also the drawing's.
  qffontstyle Style = *m_pStyle->GetQFFontStyle(NORMAL, 0, 0xFFFFFFFF);
  const char* pText = MLGeometry_Text(this);
  int32_t Width = 0;
  if (m_pStyle->GetRotation() & 1) {
    Width = MLGeometry_ExternalWidth(m_pStyle, MLGeometry_Ceil(QFFont_GetHeight(&Style, true)));
    if (m_InitialWidth > Width) Width = m_InitialWidth;
    return MLGeometry_Short(Width);
  }
  if (!pText) {
    m_NumLinks = 0;
    return 0;
  }
  float Second = 0.0f;
  const float First = QFFont_GetWidth(&Style, pText, &Second);
  SizeLinkArray(this, QFFont_GetNumLinks());
  Width = MLGeometry_Ceil(m_pStyle->GetMultiLine() ? Second : First);
  if (m_pStyle->GetFirstCharBGCol(NORMAL, 0) != 0) {
    const char* p = pText;
    const float Measured = QFFont_GetOneCharWidth(&Style, p);
    const int32_t Extra = MLGeometry_Int((static_cast<float>(m_pStyle->GetFirstCharWidth()) - Measured) * 0.5f);
    if (Extra > 0) Width += Extra;
  }
  Width = MLGeometry_ExternalWidth(m_pStyle, Width);
  if (m_InitialWidth > 0 && m_InitialWidth > Width && GetScrollH() == SCROLLH_OFF) Width = m_InitialWidth;
  return MLGeometry_Short(Width);
}

int16_t tMLBaseControl::GetMinHeight(int16_t Width) {
  if (!m_pData || m_pData->m_SizeOfText <= 0 || !m_pStyle) return 0;
  const char* pText = MLGeometry_Text(this);
  if (m_pStyle->GetRotation() & 1) {
    if (!pText) return 0;
    qffontstyle Style = *m_pStyle->GetQFFontStyle(NORMAL, 0, 0xFFFFFFFF);
    const float Measured = QFFont_GetWidth(&Style, pText, nullptr);
    SizeLinkArray(this, QFFont_GetNumLinks());
    return MLGeometry_Short(MLGeometry_Ceil(Measured));
  }
  if (m_pStyle->GetUseMinHeight()) return 0;
  qffontstyle Style = *m_pStyle->GetQFFontStyle(GetRenderState(), m_StateSet, 0xFFFFFFFF);
  if (pText && m_pStyle->NeedToCalculateHeight()) {
    const float Inner = static_cast<float>(MLGeometry_InternalWidth(m_pStyle, Width));
    const tQF2DBox Box = QFFont_Plot(&Style, Inner, 0.0f, 0.0f, pText, false, nullptr, 0);
    return MLGeometry_Short(MLGeometry_Ceil(Box.BotRight.Y - Box.TopLeft.Y));
  }
  return MLGeometry_Short(MLGeometry_Ceil(QFFont_GetHeight(&Style, true)));
}

void tMLBaseControl::SetHorizontalSize() {
  if (!m_pStyle) return;
  int32_t Available = MLGeometry_InternalWidth(m_pStyle, UsesContentWidth(this) ? m_TotalWidth : m_Width);
  if (ScrollsWithVisibleBar(this)) Available -= m_VScrollBarWidth;
  int32_t Height = MLGeometry_ExternalHeight(m_pStyle, 0);
  if (!GetAutoPositionChildren())
    SizeFreeChildren(this, Height);
  else
    LayOutRows(this, Available, Height);

  if (m_pStyle->GetIgnoreContentsSize()) {
    m_Height = m_InitialHeight;
    return;
  }
  const int16_t TextWidth = UsesContentWidth(this) ? m_TotalWidth : m_Width;
  const int32_t TextHeight = GetMinHeight(TextWidth);
  if (m_InitialHeight < 0) {
    const int32_t Own = MLGeometry_ExternalHeight(m_pStyle, m_Width == TextWidth ? TextHeight : GetMinHeight(m_Width));
    if (Own > Height) Height = Own;
    if (m_pStyle->GetDefaultHeight() > Height) Height = m_pStyle->GetDefaultHeight();
    if (m_Flags2 & (FLAG2_SCROLLV | FLAG2_SCROLLV_AUTO)) {
      const int32_t Limit = MLGeometry_ExternalHeight(m_pStyle, m_ScrollRequiredHeight);
      if (Height > Limit) Height = Limit;
    }
  } else {
    if (m_InitialHeight > Height) Height = m_InitialHeight;
    // A list that may get its bar keeps its height: the rows overflow it.
    if (m_Flags2 & (FLAG2_SCROLLV | FLAG2_SCROLLV_AUTO)) Height = m_InitialHeight;
  }
  if (TextHeight > Height) Height = TextHeight;
  m_Height = MLGeometry_Short(Height);
}

bool tMLBaseControl::SetVerticalPosition() {
  if (!m_pStyle) return false;
  const int32_t Inner = MLGeometry_InternalHeight(m_pStyle, m_Height);
  bool bAgain = false;
  if (!GetAutoPositionChildren()) {
    // A scroll bar that came or went below still asks for the second pass.
    for (tMLBaseControl* p = m_pChild; p; p = p->m_pNext)
      if (p->GetVisibleIgnoringColumn() && p->SetVerticalPosition()) bAgain = true;
    return bAgain;
  }

  // The rows' heights and spacing; rows with a weight may stretch.
  int32_t Used = 0;
  int32_t StretchHeight = 0;
  int32_t Weights = 0;
  bool bFirstRow = true;
  for (tMLBaseControl* pRow = m_pChild; pRow;) {
    tMLBaseControl* pEnd = EndOfRow(pRow);
    if (tMLBaseControl* pFirst = FirstVisibleOfRow(pRow, pEnd)) {
      if (!bFirstRow) Used += SpacingBefore(m_pStyle, pFirst);
      bFirstRow = false;
      Used += pFirst->m_LineHeight;
      if (IsWeight(pFirst->m_LineHeightPerecent)) {
        pFirst->m_Flags |= FLAG_STRETCH_ROW;
        Weights -= pFirst->m_LineHeightPerecent;
        StretchHeight += pFirst->m_LineHeight;
      } else {
        pFirst->m_Flags &= ~FLAG_STRETCH_ROW;
      }
    }
    pRow = pEnd;
  }

  // Overflow: the content height, and an automatic scroll bar.
  int32_t Free = Inner - Used;
  if (Used > Inner && !m_pStyle->GetIgnoreContentsSize()) {
    m_TotalHeight = MLGeometry_Short(Used);
    if ((m_Flags2 & FLAG2_SCROLLV_AUTO) && !(m_Flags2 & FLAG2_SCROLLV)) {
      m_Flags2 |= FLAG2_SCROLLV;
      bAgain = true;
    }
  } else {
    m_TotalHeight = MLGeometry_Short(Inner);
    Free += StretchHeight;
    if ((m_Flags2 & FLAG2_SCROLLV_AUTO) && (m_Flags2 & FLAG2_SCROLLV)) {
      m_Flags2 &= ~FLAG2_SCROLLV;
      m_VertOffset = 0;
      bAgain = true;
    }
  }

  // Stretchable rows whose share would not hold them keep their height.
  for (bool bChanged = true; bChanged && Weights > 0;) {
    bChanged = false;
    for (tMLBaseControl* pRow = m_pChild; pRow; pRow = EndOfRow(pRow)) {
      tMLBaseControl* pFirst = FirstVisibleOfRow(pRow, EndOfRow(pRow));
      if (!pFirst || !(pFirst->m_Flags & FLAG_STRETCH_ROW)) continue;
      const int32_t Weight = -pFirst->m_LineHeightPerecent;
      if (static_cast<int64_t>(Weight) * Free / Weights < pFirst->m_LineHeight) {
        pFirst->m_Flags &= ~FLAG_STRETCH_ROW;
        Weights -= Weight;
        Free -= pFirst->m_LineHeight;
        bChanged = true;
        break;
      }
    }
  }

  // Placement.
  int32_t Y = 0;
  if (Weights <= 0 && Free > 0) {
    tMLBaseControl* pFirst = FirstVisibleOfRow(m_pChild, nullptr);
    if (pFirst && pFirst->m_pStyle) {
      const int32_t Justify = pFirst->m_pStyle->GetVertFomattingType(tMLJustification::Top);
      if (Justify == tMLJustification::Middle) Y += Free / 2;
      if (Justify == tMLJustification::Bottom) Y += Free;
    }
  }
  bFirstRow = true;
  for (tMLBaseControl* pRow = m_pChild; pRow;) {
    tMLBaseControl* pEnd = EndOfRow(pRow);
    tMLBaseControl* pFirst = FirstVisibleOfRow(pRow, pEnd);
    if (!pFirst) {
      pRow = pEnd;
      continue;
    }
    if (!bFirstRow) Y += SpacingBefore(m_pStyle, pFirst);
    bFirstRow = false;
    int32_t RowHeight = pFirst->m_LineHeight;
    if ((pFirst->m_Flags & FLAG_STRETCH_ROW) && Weights > 0) {
      const int32_t Weight = -pFirst->m_LineHeightPerecent;
      RowHeight = Weight >= Weights ? Free : static_cast<int32_t>(static_cast<int64_t>(Weight) * Free / Weights);
      Free -= RowHeight;
      Weights -= Weight;
      pFirst->m_LineHeight = MLGeometry_Short(RowHeight);
    }
    for (tMLBaseControl* p = pRow; p != pEnd; p = p->m_pNext) {
      if (!p->GetVisibleIgnoringColumn()) continue;
      if (p->m_InitialHeight == KEEP_SIZE && p->m_Height < RowHeight) p->m_Height = MLGeometry_Short(RowHeight);
      const int32_t Justify =
          p->m_pStyle ? p->m_pStyle->GetVertFomattingType(tMLJustification::Top) : tMLJustification::Top;
      int32_t At = Y;
      if (Justify == tMLJustification::Middle) At = Y + RowHeight / 2 - p->m_Height / 2;
      if (Justify == tMLJustification::Bottom) At = Y + RowHeight - p->m_Height;
      p->m_Y = MLGeometry_Short(At);
      if (p != pFirst) p->m_LineHeight = -1;
      if (p->SetVerticalPosition()) bAgain = true;
      p->PostVertPos();
    }
    Y += RowHeight;
    pRow = pEnd;
  }
  return bAgain;
}

// ---------------------------------------------------------------------------
// Boxes and offsets
// ---------------------------------------------------------------------------
void tMLBaseControl::GetRect(tQF2DBox* pBox) {
  if (!pBox) return;
  const int32_t Y = m_Y - GetParentVertOffset();
  pBox->Set(static_cast<float>(m_X), static_cast<float>(Y), static_cast<float>(m_X + m_Width),
            static_cast<float>(Y + m_Height));
}

int16_t tMLBaseControl::GetParentVertOffset() { return m_pParent ? m_pParent->GetVertOffset() : static_cast<int16_t>(0); }

int16_t tMLBaseControl::GetVertOffset() {
  int32_t Offset = m_VertOffset - ((m_pStyle ? m_pStyle->GetInternalTop() : 0) + m_Y);
  if (m_pParent && m_pParent->GetCtrlType() != CONTROL3) Offset += m_pParent->GetVertOffset();
  return MLGeometry_Short(Offset);
}

int16_t tMLBaseControl::GetHorizOffset() {
  int32_t Offset = m_HorizOffset - ((m_pStyle ? m_pStyle->GetInternalLeft() : 0) + m_X);
  if (m_pParent && m_pParent->GetCtrlType() != CONTROL3) Offset += m_pParent->GetHorizOffset();
  return MLGeometry_Short(Offset);
}

int16_t tMLBaseControl::GetScreenX() {
  return m_pParent ? MLGeometry_Short(m_X - m_pParent->GetHorizOffset()) : m_X;
}

int16_t tMLBaseControl::GetScreenY() {
  return m_pParent ? MLGeometry_Short(m_Y - m_pParent->GetVertOffset()) : m_Y;
}

// ---------------------------------------------------------------------------
// Scroll bars
// ---------------------------------------------------------------------------
void tMLBaseControl::Initialise() { InitialiseScrollBars(); }

void tMLBaseControl::InitialiseScrollBars() {
  tMLStyle** const Slots[4] = {&m_pScrollV_Less, &m_pScrollV_Body, &m_pScrollV_More, &m_pScrollV_Thumb};
  for (int32_t i = 0; i < 4; ++i) {
    if (*Slots[i]) (*Slots[i])->DecRef();
    // A style missing from the descriptions is made with the defaults.
    *Slots[i] = tMLStyle::Find(s_pScrollStyleNames[i], true);
  }
  UpdateScrollBarStyles();
}

void tMLBaseControl::UpdateScrollBarStyles() {
  if (m_pScrollV_Less) m_VScrollBarLessHeight = m_pScrollV_Less->GetDefaultHeight();
  if (m_pScrollV_Body) m_VScrollBarWidth = m_pScrollV_Body->GetDefaultWidth();
  if (m_pScrollV_More) m_VScrollBarMoreHeight = m_pScrollV_More->GetDefaultHeight();
  m_VScrollBarHeight = MLGeometry_Short(m_VScrollBarLessHeight + m_VScrollBarMoreHeight);
}

void tMLBaseControl::UpdateScrollBarAtBotFlag() {
  const int32_t Inner = m_pStyle ? MLGeometry_InternalHeight(m_pStyle, m_Height) : m_Height;
  UpdateScrollBarAtBotFlag(m_VertOffset >= m_TotalHeight - Inner);
}

int16_t tMLBaseControl::GetScrollThumbCentre() {
  const int32_t InnerTop = m_pStyle ? m_pStyle->GetInternalTop() : 0;
  const int32_t Inner = m_pStyle ? MLGeometry_InternalHeight(m_pStyle, m_Height) : m_Height;
  const int32_t Less = m_pScrollV_Less ? m_pScrollV_Less->GetDefaultHeight() : m_VScrollBarLessHeight;
  const int32_t More = m_pScrollV_More ? m_pScrollV_More->GetDefaultHeight() : m_VScrollBarMoreHeight;
  const int32_t Track = Inner - Less - More;
  // GetScreenY already stands in the parent's scrolled content.
  int32_t Start = GetScreenY() + InnerTop + More;
  int32_t Length = 0;
  // Without content height the thumb rests at its first position, empty.
  if (m_TotalHeight > 0) {
    Start += static_cast<int32_t>(static_cast<int64_t>(m_VertOffset) * Track / m_TotalHeight);
    Length = static_cast<int32_t>(static_cast<int64_t>(Track) * Inner / m_TotalHeight);
  }
  return MLGeometry_Short(Start + Length / 2);
}

// ---------------------------------------------------------------------------
// Searches
// ---------------------------------------------------------------------------
tMLBaseControl* tMLBaseControl::FindOverOrClicked(bool Recurse) {
  if (!GetVisible()) return nullptr;
  if (GetState() == OVER || GetState() == CLICKED) return this;
  for (tMLBaseControl* p = m_pChild; p; p = p->m_pNext)
    if (tMLBaseControl* pFound = p->FindOverOrClicked(Recurse)) return pFound;
  return nullptr;
}

tMLBaseControl* tMLBaseControl::FindChecked(bool Recurse) {
  if (!GetVisible()) return nullptr;
  if (GetChecked()) return this;
  for (tMLBaseControl* p = m_pChild; p; p = p->m_pNext)
    if (tMLBaseControl* pFound = p->FindChecked(Recurse)) return pFound;
  return nullptr;
}

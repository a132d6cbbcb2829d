// Table layout: column widths measured from the cells, the spare width
// shared among weighted columns, rows laid out in columns (and in repeat
// columns), and the rules of where rows and cells may be inserted.
//
// Sizes are 16-bit pixels; sums, weights times widths and shares are worked
// in 32 (or 64) bits and narrowed once, clamped.
#include <cstdint>

#include "MenuLib/MLStyle.h"
#include "MenuLib/MLTable.h"
#include "MLControlGeometry.h"
#include "MLTableState.h"
#include "QFDebug/QFDebug.h"

namespace {

// A column weight: a cell declared this wide or narrower shares spare width.
constexpr int16_t WEIGHT_LIMIT = -2;

// A hidden scroll bar takes no width even though the control can scroll.
bool ShowsScrollBar(const tMLBaseControl* p) { return p->GetScrollV() && !p->GetHideScrollBar(); }

int32_t ScrollBarOf(const tMLBaseControl* p) { return ShowsScrollBar(p) ? tMLBaseControl::m_VScrollBarWidth : 0; }

// Values below 1 count as 1, because the result is used as a divisor.
int32_t RepeatOf(const tMLTable* pTable) { return pTable->m_RepeatColumns < 1 ? 1 : pTable->m_RepeatColumns; }

int32_t Max32(int32_t a, int32_t b) { return a > b ? a : b; }

// Where a row may go: the nearest row, cell or table at or above pCtrl must
// be a table.
bool InsideTableOnly(const tMLBaseControl* pCtrl) {
  // Controls of other kinds are passed over on the way up. A row inside a cell is refused, yet a
  // table nested in that cell accepts rows again, as it is met first.
  for (const tMLBaseControl* p = pCtrl; p; p = p->GetParent()) {
    const tMLBaseControl::tCtrlType Type = p->GetCtrlType();
    if (Type == tMLBaseControl::TABLE) return true;
    if (Type == tMLBaseControl::TABLER || Type == tMLBaseControl::TABLED) return false;
  }
  return false;
}

// Where a cell may go: the nearest row or table at or above pCtrl must be a
// row.
bool InsideRowOnly(const tMLBaseControl* pCtrl) {
  // Unlike the walk for rows, this one does not stop at a cell; just a row or a table decides.
  for (const tMLBaseControl* p = pCtrl; p; p = p->GetParent()) {
    const tMLBaseControl::tCtrlType Type = p->GetCtrlType();
    if (Type == tMLBaseControl::TABLER) return true;
    if (Type == tMLBaseControl::TABLE) return false;
  }
  return false;
}

// The number is one more than that of the nearest cell before this one, with controls of other
// classes skipped; without such a cell it is 0. The cell must therefore already be linked among
// its siblings.
void NumberCell(tMLTableD* pCell) {
  int32_t Column = 0;
  for (tMLBaseControl* p = pCell->GetPrev(); p; p = p->GetPrev()) {
    if (const tMLTableD* pPrev = dynamic_cast<const tMLTableD*>(p)) {
      Column = pPrev->m_ColumnNumber + 1;
      break;
    }
  }
  // The field holds 8 bits, so the number stays at 127 instead of wrapping to a negative column.
  pCell->m_ColumnNumber = static_cast<int8_t>(Column > INT8_MAX ? INT8_MAX : Column);
}

}  // namespace

// ---------------------------------------------------------------------------
// Measuring
// ---------------------------------------------------------------------------
void tMLTable::CalcMinHorizontalSize() {
  // A table that is not shown, or has no style to give its spaces, is measured as a plain control
  // and keeps its old column figures.
  if (!GetVisibleIgnoringColumn() || !m_pStyle) {
    tMLBaseControl::CalcMinHorizontalSize();
    return;
  }
  // The children report to the table through these class-wide values. Saving all four lets a table
  // inside a cell measure itself without disturbing the outer row's column count.
  MLScoped<tMLTable*> KeepTable(m_pTableBeingParsed, this);
  // -1 lets a cell that stands outside a row be recognised.
  MLScoped<int32_t> KeepColumn(m_ParseColumnNo, -1);
  MLScoped<tMLBaseControl*> KeepParent(m_pLastParsedParent, nullptr);
  MLScoped<tMLTableR*> KeepRow(m_pRowBeingParsed, nullptr);
  for (int32_t i = 0; i < MAXCOLUMNS; ++i) m_ColumnWidths[i] = m_ColumnPercents[i] = 0;
  m_NumColumns = 0;
  m_NumColumnsVisible = 0;
  m_RowTotalSpaceOnLeft = 0;
  m_RowTotalSpaceOnRight = 0;
  m_pReportedWideRow = nullptr;
  // This pass fills the column widths and weights, the column count and the row spaces, all of
  // which were cleared above and are read below.
  for (tMLBaseControl* p = m_pChild; p; p = p->GetNext()) p->CalcMinHorizontalSize();

  int32_t Columns = m_NumColumns < m_NumMinColumnsRequired ? m_NumColumns : m_NumMinColumnsRequired;
  if (Columns > MAXCOLUMNS) Columns = MAXCOLUMNS;
  int32_t Width = 0;
  for (int32_t i = 0; i < Columns; ++i) Width += m_ColumnWidths[i];
  Width += ScrollBarOf(this) + m_RowTotalSpaceOnLeft + m_RowTotalSpaceOnRight;
  Width = MLGeometry_ExternalWidth(m_pStyle, Width);
  // A declared width acts as a minimum here: wider contents still widen the table.
  if (m_InitialWidth >= 1 && Width < m_InitialWidth) Width = m_InitialWidth;
  // The declared width counts for each repeat column, since the product is taken after it. With a
  // declared width of 200, narrower contents and two repeat columns, the table asks for 400.
  Width *= RepeatOf(this);
  Width = Max32(Width, m_pStyle->GetDefaultWidth());
  m_Width = MLGeometry_Short(Width);
  m_TotalWidth = m_Width;
}

void tMLTableR::CalcMinHorizontalSize() {
  tMLTable* pTable = tMLTable::m_pTableBeingParsed;
  if (!pTable || !m_pStyle || GetColumnHidden()) {
    // A hidden template takes no room.
    if (pTable && GetColumnHidden()) {
      m_Width = 0;
      m_TotalWidth = 0;
      return;
    }
    tMLBaseControl::CalcMinHorizontalSize();
    return;
  }
  {
    // Starting at 0, the column number is moved on by the cells as the base call measures them, so
    // afterwards it tells how many columns this row used.
    MLScoped<int32_t> KeepColumn(tMLTable::m_ParseColumnNo, 0);
    MLScoped<tMLTableR*> KeepRow(tMLTable::m_pRowBeingParsed, this);
    tMLBaseControl::CalcMinHorizontalSize();
    int32_t Cells = tMLTable::m_ParseColumnNo;
    if (Cells > tMLTable::MAXCOLUMNS) Cells = tMLTable::MAXCOLUMNS;
    // The table has as many columns as its widest row.
    if (Cells > pTable->m_NumColumns) pTable->m_NumColumns = Cells;
  }
  tMLBaseControl* pParent = GetParent();
  const int32_t OwnLeft = m_pStyle->GetInternalLeft();
  // The right side is what remains of the style's total horizontal space after the left side.
  const int32_t OwnRight = m_pStyle->m_TotalHorizSpace - OwnLeft;
  int32_t Left = OwnLeft;
  int32_t Right = OwnRight;
  if (pParent != pTable) {
    // Containers between the row and the table add their spaces, once for
    // each parent.
    if (pParent == tMLTable::m_pLastParsedParent) return;
    tMLTable::m_pLastParsedParent = pParent;
    for (tMLBaseControl* p = pParent; p && p != pTable; p = p->GetParent()) {
      if (!p->m_pStyle) continue;
      Left += p->m_pStyle->GetInternalLeft();
      Right += p->m_pStyle->m_TotalHorizSpace - p->m_pStyle->GetInternalLeft() + ScrollBarOf(p);
    }
  }
  // The columns must line up in all rows, so the table keeps the largest space seen on each side.
  pTable->m_RowTotalSpaceOnLeft = MLGeometry_Short(Max32(pTable->m_RowTotalSpaceOnLeft, Left));
  pTable->m_RowTotalSpaceOnRight = MLGeometry_Short(Max32(pTable->m_RowTotalSpaceOnRight, Right));
}

void tMLTableD::CalcMinHorizontalSize() {
  tMLTable* pTable = tMLTable::m_pTableBeingParsed;
  const int32_t Column = tMLTable::m_ParseColumnNo;
  // A column of -1 means no row is being measured, and without a table there is nowhere to report
  // a width.
  if (Column < 0 || !pTable) {
    QFFAILF("4;Table data found not inside a table row.");
    // Measured as a plain control: there is no column to enter it in.
    tMLBaseControl::CalcMinHorizontalSize();
    return;
  }
  // The column number is not moved on here, so the remaining cells of the row also end in this
  // branch. Remembering the row in m_pReportedWideRow gives one message for the row instead of one
  // for each extra cell.
  if (Column >= tMLTable::MAXCOLUMNS) {
    // The column tables hold MAXCOLUMNS entries.
    if (pTable->m_pReportedWideRow != GetParent()) {
      pTable->m_pReportedWideRow = GetParent();
      QFFAILF("4;Table row '%s' has more than %d cells: the rest are hidden",
              GetParent() ? GetParent()->GetName() : "", static_cast<int>(tMLTable::MAXCOLUMNS));
    }
    m_Width = 0;
    m_TotalWidth = 0;
    SetColumnHidden(true);
    return;
  }
  if (GetVisibleIgnoringColumn()) {
    tMLBaseControl::CalcMinHorizontalSize();
    // Only the columns below the minimum required take width.
    if (Column >= pTable->m_NumMinColumnsRequired) m_Width = 0;
    // The widest cell sets the minimum width of its column.
    if (m_Width > pTable->m_ColumnWidths[Column]) pTable->m_ColumnWidths[Column] = m_Width;
    // The most negative declared width wins: cells of -50 and -100 give the column a weight of
    // 100. A positive width leaves the starting 0 in place.
    if (m_InitialWidth < pTable->m_ColumnPercents[Column]) pTable->m_ColumnPercents[Column] = m_InitialWidth;
  }
  // Hidden cells move the column on as well, so the cells after them stay in their own columns.
  tMLTable::m_ParseColumnNo = Column + 1;
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------
void tMLTable::SetHorizontalSize() {
  // Shares the width in three steps: take the columns whose minimum widths fit, let weighted
  // columns that would fall below their minimum drop out of the sharing, then hand out the rest by
  // weight. The result stays in m_ColumnWidths, which the rows read.
  if (!m_pStyle) {
    tMLBaseControl::SetHorizontalSize();
    return;
  }
  MLScoped<tMLTable*> KeepTable(m_pTableBeingParsed, this);
  const int32_t Repeat = RepeatOf(this);
  const int32_t Inner = MLGeometry_InternalWidth(m_pStyle, m_Width) - ScrollBarOf(this);
  // Repeat columns lie side by side, so one set of columns gets an equal part of the inner width.
  const int32_t Available = (Inner - m_RowTotalSpaceOnLeft - m_RowTotalSpaceOnRight) / Repeat;
  int32_t Columns = m_NumColumns > MAXCOLUMNS ? MAXCOLUMNS : m_NumColumns;

  // Columns in order while their minimum widths fit.
  int32_t Remaining = Available;
  int64_t Weights = 0;
  int32_t Shared = 0;
  int32_t Taken = 0;
  for (; Taken < Columns; ++Taken) {
    const int32_t Width = m_ColumnWidths[Taken];
    // The first column that does not fit ends the table; narrower ones after it are not tried.
    if (Remaining < Width) break;
    Remaining -= Width;
    if (m_ColumnPercents[Taken] <= WEIGHT_LIMIT) {
      // Weights are stored as negative numbers, so subtracting adds them up. Take 250 available,
      // minimum widths 60, 50 and 40, and declared widths -1, -100 and -300: Weights becomes 400,
      // Shared 90 and Remaining 100.
      Weights -= m_ColumnPercents[Taken];
      Shared += Width;
    }
  }
  // Weighted columns put their minimum widths back into the pot, so the share is their whole width
  // and not an addition to it. In the example Extra is 190.
  int64_t Extra = static_cast<int64_t>(Shared) + Remaining;
  // A weighted column whose share would not hold its minimum keeps it.
  for (bool bAgain = true; bAgain && Weights > 0;) {
    bAgain = false;
    for (int32_t c = 0; c < Taken; ++c) {
      if (m_ColumnPercents[c] > WEIGHT_LIMIT) continue;
      const int64_t Weight = -m_ColumnPercents[c];
      // In the example the second column would get 190 * 100 / 400 = 47, less than its 50. It
      // keeps 50, leaving 140 to share by a weight of 300.
      if (Extra * Weight / Weights < m_ColumnWidths[c]) {
        // Clearing the weight takes the column out of later sharing. The search then starts over,
        // because the shares of the others have changed.
        m_ColumnPercents[c] = 0;
        Extra -= m_ColumnWidths[c];
        Weights -= Weight;
        bAgain = true;
        break;
      }
    }
  }
  // The shares.
  Remaining = Available;
  int32_t Passed = 0;
  for (int32_t c = 0; c < Taken && Remaining >= 1; ++c, ++Passed) {
    if (m_ColumnPercents[c] <= WEIGHT_LIMIT && Weights > 0) {
      const int64_t Weight = -m_ColumnPercents[c];
      // The last weighted column takes all that is left, so rounding loses no pixel: 100 shared by
      // three equal weights gives 33, 33 and 34.
      const int64_t Share = Weight >= Weights ? Extra : Extra * Weight / Weights;
      m_ColumnWidths[c] = MLGeometry_Short(static_cast<int32_t>(Share));
      Extra -= Share;
      Weights -= Weight;
    }
    Remaining -= m_ColumnWidths[c];
  }
  // When the width is used up, just the columns passed so far count as visible; otherwise all that
  // fitted do.
  m_NumColumnsVisible = Remaining < 1 ? Passed : Taken;

  // Each row spans one repeat column.
  const int32_t RowWidth = (Inner > 0 ? Inner : 0) / Repeat;
  // Rows directly below the table get their width here. Rows inside a container work theirs out
  // from the container's inner width in their own SetHorizontalSize.
  for (tMLBaseControl* p = m_pChild; p; p = p->GetNext())
    if (p->GetCtrlType() == TABLER && !p->GetColumnHidden()) p->m_Width = MLGeometry_Short(RowWidth);
  // The rows lay out their cells during this call, so the column widths and the number of visible
  // columns have to be final by now.
  tMLBaseControl::SetHorizontalSize();
}

void tMLTableR::SetHorizontalSize() {
  tMLTable* pTable = tMLTable::m_pTableBeingParsed;
  // A hidden template must take neither width nor height, or it would leave a gap in the table.
  if (pTable && GetColumnHidden()) {
    m_Width = 0;
    m_Height = 0;
    return;
  }
  if (!pTable || pTable->m_NumColumnsVisible <= 0 || !m_pStyle) {
    tMLBaseControl::SetHorizontalSize();
    return;
  }
  tMLBaseControl* pParent = GetParent();
  const int32_t Repeat = RepeatOf(pTable);
  if (pParent && pParent != pTable && pParent->m_pStyle) {
    // Inside a container: a repeat column's share of its inner width.
    const int32_t ParentInner = MLGeometry_InternalWidth(pParent->m_pStyle, pParent->m_Width) - ScrollBarOf(pParent);
    m_Width = MLGeometry_Short((ParentInner > 0 ? ParentInner : 0) / Repeat);
  }
  const int32_t Inner = MLGeometry_InternalWidth(m_pStyle, m_Width) - ScrollBarOf(this);
  // Height starts as the style's own frame around no content; the height of the cells' line is
  // added further down.
  int32_t Height = MLGeometry_ExternalHeight(m_pStyle, 0);
  const int32_t Visible = pTable->m_NumColumnsVisible;

  int32_t X = 0;
  int32_t Column = 0;
  tMLBaseControl* pCell = m_pChild;
  // Leading hidden cells keep their column's place.
  for (; pCell && !pCell->GetVisibleIgnoringColumn(); pCell = pCell->GetNext()) {
    const int32_t Width = Column < tMLTable::MAXCOLUMNS ? pTable->m_ColumnWidths[Column] : 0;
    pCell->m_Width = MLGeometry_Short(Width);
    pCell->m_X = MLGeometry_Short(X);
    pCell->m_Y = 0;
    X += Width;
    ++Column;
  }
  tMLBaseControl* pFirst = nullptr;
  int32_t LineHeight = 0;
  int32_t Smallest = 0;
  for (; pCell && Column < Visible; pCell = pCell->GetNext(), ++Column) {
    int32_t Width = pTable->m_ColumnWidths[Column];
    // The last visible column reaches to the row's inner edge and so absorbs whatever the column
    // widths leave over. With an inner width of 250 and columns of 60 and 50 before it, it gets
    // 140.
    if (Column == Visible - 1) Width = Inner - X;
    pCell->m_X = MLGeometry_Short(X);
    pCell->m_Y = 0;
    // An earlier, narrower layout may have hidden this cell, so the mark is cleared for each
    // column that now fits.
    pCell->SetColumnHidden(false);
    if (pCell->GetVisibleIgnoringColumn()) {
      pCell->m_Width = MLGeometry_Short(Width);
      // The cell's width must be set first, because its contents are laid out within it and its
      // height is read below.
      pCell->SetHorizontalSize();
      if (!pFirst) {
        pFirst = pCell;
        Smallest = pCell->m_InitialLineHeight;
      } else {
        // The first shown cell carries the line height for the whole row; -1 marks the others as
        // not starting a line.
        pCell->m_LineHeight = -1;
        if (pCell->m_InitialLineHeight < Smallest) Smallest = pCell->m_InitialLineHeight;
      }
      LineHeight = Max32(LineHeight, Max32(pCell->m_Height, pCell->m_InitialLineHeight));
      // Bit 0 is cleared for cells whose style alternates lines; the sort mark of such cells uses
      // bit 1 instead.
      if (pCell->m_pStyle && pCell->m_pStyle->GetAlternateLines())
        pCell->m_StateSet = static_cast<uint8_t>(pCell->m_StateSet & ~1);
    }
    X += pTable->m_ColumnWidths[Column];
  }
  // Cells beyond the visible columns are hidden by the column mark, which a later, wider layout
  // clears again.
  for (; pCell; pCell = pCell->GetNext()) pCell->SetColumnHidden(true);
  if (pFirst) {
    pFirst->m_LineHeight = MLGeometry_Short(LineHeight);
    pFirst->m_LineHeightPerecent = MLGeometry_Short(Smallest);
    Height += LineHeight;
  }
  // A negative initial height lets the contents decide: the line of cells, the minimum height and
  // the style's default, limited to the scroll height when the row scrolls. Otherwise the declared
  // height is used.
  if (m_InitialHeight < 0) {
    Height = Max32(Height, MLGeometry_ExternalHeight(m_pStyle, GetMinHeight(m_Width)));
    Height = Max32(Height, m_pStyle->GetDefaultHeight());
    if (GetScrollV()) {
      const int32_t Limit = MLGeometry_ExternalHeight(m_pStyle, m_ScrollRequiredHeight);
      if (Height > Limit) Height = Limit;
    }
  } else {
    Height = m_InitialHeight;
  }
  // The minimum also applies to a declared height and to one cut down for scrolling.
  Height = Max32(Height, GetMinHeight(m_Width));
  m_Height = MLGeometry_Short(Height);
}

// ---------------------------------------------------------------------------
// Drawing (plain)
// ---------------------------------------------------------------------------
uint8_t tMLTable::Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) {
  return tMLBaseControl::Draw(pScrollingBar, ParentTransition, Modulate);
}

uint8_t tMLTableR::Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) {
  return tMLBaseControl::Draw(pScrollingBar, ParentTransition, Modulate);
}

// ---------------------------------------------------------------------------
// Insertion rules
// ---------------------------------------------------------------------------
bool tMLTableR::AddControlAfter(tMLBaseControl* pCtrl) {
  // The row becomes a sibling of pCtrl, so the test starts at the parent. A null pCtrl is left to
  // the base class.
  if (pCtrl && !InsideTableOnly(pCtrl->GetParent())) return false;
  return tMLBaseControl::AddControlAfter(pCtrl);
}

bool tMLTableR::AddControlBefore(tMLBaseControl* pCtrl) {
  if (pCtrl && !InsideTableOnly(pCtrl->GetParent())) return false;
  return tMLBaseControl::AddControlBefore(pCtrl);
}

bool tMLTableR::AddControlInside(tMLBaseControl* pParent) {
  // Here the given control becomes the parent itself, so the test starts at it.
  if (pParent && !InsideTableOnly(pParent)) return false;
  return tMLBaseControl::AddControlInside(pParent);
}

bool tMLTableD::AddControlAfter(tMLBaseControl* pCtrl) {
  if (pCtrl && !InsideRowOnly(pCtrl->GetParent())) return false;
  if (!tMLBaseControl::AddControlAfter(pCtrl)) return false;
  // NumberCell reads the previous siblings, which exist just after the base class has linked the
  // cell in.
  NumberCell(this);
  return true;
}

bool tMLTableD::AddControlBefore(tMLBaseControl* pCtrl) {
  if (pCtrl && !InsideRowOnly(pCtrl->GetParent())) return false;
  if (!tMLBaseControl::AddControlBefore(pCtrl)) return false;
  NumberCell(this);
  return true;
}

bool tMLTableD::AddControlInside(tMLBaseControl* pParent) {
  if (pParent && !InsideRowOnly(pParent)) return false;
  if (!tMLBaseControl::AddControlInside(pParent)) return false;
  NumberCell(this);
  return true;
}

// Table measuring and layout: column widths from the cells, weighted
// columns sharing the spare width, visible and hidden columns, the table's
// own width, the space of rows inside containers, and cells or rows outside
// their table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuLib/MLStyle.h"
#include "TableTestSupport.h"

namespace {

typedef std::vector<int> W;

// The tests build a table through the TableFixture helpers, run one layout pass and then read the
// computed fields directly. Cell sizes come from two places: the minimum from the cell's style,
// the declared width from the cell itself, where a negative value is a weight.
class MLTableLayout : public TableFixture {
 protected:
  // A style whose controls are at least Width wide.
  tMLStyle* MinStyle(int Width) {
    // The counter keeps the names apart when widths repeat: two cells with minimum 0 get min0_0
    // and min0_1, and so do not share one style.
    const std::string Name = "min" + std::to_string(Width) + "_" + std::to_string(m_Styles++);
    tMLStyle* p = TextStyle(Name);
    p->SetMinWidth(static_cast<int16_t>(Width));
    return p;
  }
  // A table of one row whose cells have those minimum and declared widths.
  tMLTable* OneRow(const std::string& Name, const std::vector<std::pair<int, int>>& Cells) {
    tMLTable* pTable = Table(Name, nullptr, -1);
    tMLTableR* pRow = Row(Name + "r", pTable);
    int i = 0;
    for (const auto& r : Cells)
      Cell(Name + "c" + std::to_string(i++), pRow, static_cast<int16_t>(r.second), MinStyle(r.first));
    return pTable;
  }
  // Laid out at a width kept from before the pass.
  static void LayOut(tMLTable* pTable, int Width) {
    pTable->SetWidth(-100);
    // Written after SetWidth, so that Width is what the field holds when CalcPositions starts.
    pTable->m_Width = static_cast<int16_t>(Width);
    pTable->CalcPositions();
  }
  static W CellWidths(tMLTable* pTable) {
    W Out;
    // The first GetChild is the row and the second its first cell, so the table must already have
    // a row; later rows are not read. A hidden cell gives -1, which keeps it distinct from a
    // visible cell of width 0.
    for (tMLBaseControl* p = pTable->GetChild()->GetChild(); p; p = p->GetNext())
      Out.push_back(p->GetColumnHidden() ? -1 : p->m_Width);
    return Out;
  }
  int m_Styles = 0;
};

TEST_F(MLTableLayout, ColumnsShareTheSpareWidthByWeight) {
  // Case 1: 300 - 60 leaves 240, shared 2:4 as 80 and 160. Case 2: 240 * 2 / 6 = 80 is below the
  // minimum of 100, so the other column gets 140. Case 4: 30 + 40 fits in 75 but another 50 does
  // not, so the second column ends the row with 45. Case 5: not even 50 fits in 20; no column
  // counts as visible, yet the cells keep their widths and are not marked hidden.
  const struct {
    const char* m_pWhat;
    std::vector<std::pair<int, int>> m_Cells;  // minimum, declared
    int m_Inner;
    int m_Visible;
    W m_Widths;  // -1: column-hidden
  } Cases[] = {
      {"weights 2 and 4 beside a fixed column", {{30, -2}, {30, -4}, {0, 60}}, 300, 3, {80, 160, 60}},
      {"a share below the minimum keeps it", {{100, -2}, {30, -4}}, 240, 2, {100, 140}},
      {"the last visible column takes the rest", {{0, 30}, {0, 40}}, 200, 2, {30, 170}},
      {"columns that do not fit are hidden", {{0, 30}, {0, 40}, {0, 50}}, 75, 2, {30, 45, -1}},
      {"narrower than the first column", {{0, 50}, {0, 10}}, 20, 0, {50, 10}},
  };
  int n = 0;
  for (const auto& r : Cases) {
    SCOPED_TRACE(r.m_pWhat);
    tMLTable* pTable = OneRow("t" + std::to_string(n++), r.m_Cells);
    LayOut(pTable, r.m_Inner);
    EXPECT_EQ(pTable->m_NumColumnsVisible, r.m_Visible);
    EXPECT_EQ(CellWidths(pTable), r.m_Widths);
  }
}

TEST_F(MLTableLayout, TheTablesWidthComesFromItsColumns) {
  tMLTable* pTable = OneRow("t", {{0, 30}, {0, 40}, {0, 50}});
  pTable->CalcMinHorizontalSize();
  EXPECT_EQ(pTable->m_Width, 120);
  EXPECT_EQ(pTable->m_NumColumns, 3);

  pTable->SetScrollV(false, true);
  pTable->CalcMinHorizontalSize();
  EXPECT_EQ(pTable->m_Width, 120 + tMLBaseControl::m_VScrollBarWidth) << "the scroll bar's width";
  pTable->SetScrollV(false, false);

  // With two columns required the table measures 30 + 40 = 70.
  pTable->SetMinColumnsRequired(2);
  pTable->CalcPositions();
  EXPECT_EQ(pTable->m_Width, 70);
  EXPECT_EQ(pTable->m_ColumnWidths[2], 0) << "the third column takes no width";
  EXPECT_EQ(CellWidths(pTable)[1], 40);

  // Back to a limit above the three columns, so the full 120 counts again and two repeat columns
  // give 2 * 120.
  pTable->SetMinColumnsRequired(32);
  pTable->SetRepeat(2, 0);
  pTable->CalcMinHorizontalSize();
  EXPECT_EQ(pTable->m_Width, 240) << "one width per repeat column";
  pTable->SetRepeat(0, 0);
  pTable->CalcMinHorizontalSize();
  EXPECT_EQ(pTable->m_Width, 120) << "a repeat count below 1 counts as 1";
  pTable->SetStyle(MinStyle(500), false);
  pTable->CalcMinHorizontalSize();
  EXPECT_EQ(pTable->m_Width, 500) << "at least the style's default width";
}

// 5 + 40 + 7 = 52. Both rows sit in the same box, so adding its padding per row would give 64
// instead.
TEST_F(MLTableLayout, RowsInsideAContainerAddItsSpacesOnce) {
  tMLTable* pTable = Table("t", nullptr, -1);
  tMLStyle* pPadded = TextStyle("padded");
  pPadded->SetPadding(5, 0, 7, 0);
  tMLBaseControl* pBox = MakeCtrl("box", pTable, pPadded);
  for (int i = 0; i < 2; ++i) Cell("c" + std::to_string(i), Row("r" + std::to_string(i), pBox), 40);
  pTable->CalcMinHorizontalSize();
  EXPECT_EQ(pTable->m_RowTotalSpaceOnLeft, 5);
  EXPECT_EQ(pTable->m_RowTotalSpaceOnRight, 7);
  EXPECT_EQ(pTable->m_Width, 52);
}

TEST_F(MLTableLayout, AThirtyThirdCellIsHiddenAndReported) {
  tMLTable* pTable = Table("t", nullptr, -1);
  tMLTableR* pRow = Row("wide", pTable);
  for (int i = 0; i < 33; ++i) Cell("c" + std::to_string(i), pRow, 10);
  pTable->CalcMinHorizontalSize();
  // The second pass shows that the report comes again while the column count stays at 32 and the
  // width at 32 * 10 = 320.
  pTable->CalcMinHorizontalSize();
  EXPECT_EQ(pTable->m_NumColumns, 32);
  EXPECT_EQ(pTable->m_Width, 320);
  EXPECT_TRUE(pRow->GetChild() && CellWidths(pTable).back() == -1) << "the 33rd cell is hidden";
  ExpectMessage("Table row 'wide' has more than 32 cells: the rest are hidden");
  EXPECT_EQ(m_Asserts.CountContaining("more than 32 cells"), ORBIAN_RELEASE_BUILD ? 0 : 2) << "once a pass";
}

TEST_F(MLTableLayout, CellsAndRowsOutsideTheirTableLayOutAsPlainControls) {
  // A cell moved under a plain control in a table is reported and touches
  // no column.
  tMLTable* pTable = Table("t", nullptr, -1);
  tMLBaseControl* pBox = MakeCtrl("box", pTable, Plain());
  tMLTableD* pCell = Cell("c", nullptr, 30);
  // The links are set by hand in both directions, which puts the cell under a control that is not
  // a row.
  pCell->m_pParent = pBox;
  pBox->m_pChild = pCell;
  pTable->CalcMinHorizontalSize();
  ExpectMessage("Table data found not inside a table row.");
  EXPECT_EQ(pCell->m_Width, 30);
  EXPECT_EQ(pTable->m_NumColumns, 0);
  EXPECT_EQ(pTable->m_ColumnWidths[0], 0);
  // The hand-made links are undone so that neither control still points at the other when the test
  // ends.
  pBox->m_pChild = nullptr;
  pCell->m_pParent = nullptr;

  // A row under a plain control with no table above.
  tMLBaseControl* pPlain = MakeCtrl("plain", nullptr, Plain());
  pPlain->SetWidth(200);
  tMLTableR* pRow = Row("r", nullptr);
  pRow->m_pParent = pPlain;
  pPlain->m_pChild = pRow;
  Cell("rc", pRow, 40);
  pPlain->CalcPositions();
  EXPECT_EQ(pRow->GetChild()->m_Width, 40);
  // This member is static, so a column number left behind by the stray row would carry over into
  // the next layout.
  EXPECT_EQ(tMLTable::m_ParseColumnNo, -1);
  pPlain->m_pChild = nullptr;
  pRow->m_pParent = nullptr;
}

}  // namespace

// Tables: template rows made, reused and released as the item count
// changes, repeat columns and their breaks, nested tables, bad counts,
// rows added at top keeping the highlight, the insertion rules and the
// release of generated rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuLib/MLScreen.h"
#include "TableTestSupport.h"

namespace {

// Runs a table's template rows through changing item counts and compares the resulting row chain
// with what is expected. MakeList builds the table, its template row and one bound cell; Update
// sets the source's count and runs SetTextFromData, which makes, reuses or releases rows; the
// helpers then read names, breaks and existence back. Update, Names and Breaks work on m_pTable,
// so MakeList has to come first. Tests that need another tree build it themselves and leave both
// members null.
class MLTables : public TableFixture {
 protected:
  // A table "t" with a template row "r" whose one cell shows the item's name.
  void MakeList() {
    m_pTable = Table("t");
    m_pTemplate = Row("r", m_pTable, true);
    Field("name", Cell("c", m_pTemplate), "Name", "string", false);
    // Five items cover the largest count whose texts are compared; the count of 2000 checks only
    // the number of rows.
    List()->SetItems({{"A", 1, 0.f}, {"B", 2, 0.f}, {"C", 3, 0.f}, {"D", 4, 0.f}, {"E", 5, 0.f}});
  }
  // Writes the count directly and leaves the items alone, so Update(3) shows the first three of
  // the five.
  void Update(int32_t Count) {
    List()->m_Count = Count;
    m_pTable->SetTextFromData(true);
  }
  // Find hands over a reference, which is given back at once so that the probe does not keep alive
  // a row the test expects to be gone. After DecRef the pointer is only compared with null.
  bool Exists(const std::string& Name) {
    tMLBaseControl* p = tMLBaseControl::Find(CtrlPath(Name).c_str(), false);
    if (p) p->DecRef();
    return p != nullptr;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> Out;
    for (tMLTableR* p : Rows(m_pTable)) Out.push_back(p->GetName());
    return Out;
  }
  std::vector<int> Breaks() {
    std::vector<int> Out;
    for (tMLTableR* p : Rows(m_pTable)) Out.push_back(p->GetBreak());
    return Out;
  }
  // Null until MakeList has run; the bad count test uses this to build the list just once.
  tMLTable* m_pTable = nullptr;
  tMLTableR* m_pTemplate = nullptr;
};

// Short names for the expected lists. Where used in a macro they stand in parentheses, since the
// preprocessor would split the braces at their commas.
typedef std::vector<std::string> S;
typedef std::vector<int32_t> I;

// ---------------------------------------------------------------------------
// Template rows
// ---------------------------------------------------------------------------
TEST_F(MLTables, TemplateRowsFollowTheItemCount) {
  MakeList();
  // With no items the template cannot be released like a copy, so it is hidden, with -1 as its
  // parameter and no data store row.
  Update(0);
  EXPECT_TRUE(m_pTemplate->GetColumnHidden());
  EXPECT_EQ(m_pTemplate->GetSelectFnParam(), -1);
  EXPECT_EQ(m_pTemplate->m_pDataStoreRow, nullptr);
  m_pTable->CalcPositions();
  EXPECT_EQ(m_pTemplate->m_Height, 0) << "a hidden template takes no room";

  // The template itself shows item 0, so three items need only two copies, whose names count from
  // 1.
  Update(3);
  EXPECT_EQ(Names(), (S{"r", "r[1:1]", "r[1:2]"}));
  EXPECT_EQ(Params(m_pTable), (I{0, 1, 2}));
  EXPECT_EQ(Texts(m_pTable, 0), (S{"A", "B", "C"}));
  for (tMLTableR* p : Rows(m_pTable)) {
    EXPECT_EQ(p->m_pDataStoreRow, m_pTemplate);
    EXPECT_FALSE(p->GetColumnHidden());
  }

  Update(5);
  EXPECT_EQ(Params(m_pTable), (I{0, 1, 2, 3, 4}));
  EXPECT_TRUE(Exists("r[1:4]"));
  Update(3);
  EXPECT_EQ(Names(), (S{"r", "r[1:1]", "r[1:2]"}));
  EXPECT_FALSE(Exists("r[1:3]")) << "the surplus rows went with their references";
  EXPECT_FALSE(Exists("c[1:4]")) << "and their children";
  // Growing again after the release shows that the names r[1:3] and r[1:4] are free and get fresh
  // rows.
  Update(5);
  EXPECT_EQ(Names(), (S{"r", "r[1:1]", "r[1:2]", "r[1:3]", "r[1:4]"})) << "two new copies";
  EXPECT_EQ(Texts(m_pTable, 0), (S{"A", "B", "C", "D", "E"}));
}

TEST_F(MLTables, AnUnchangedCountKeepsTheRowsUnlessAnUnsortedColumnIsSet) {
  tMLScreen* pScreen = MakeScreen("scr", false);
  tMLScreen::m_spUpdateTextAndPositionScreen = pScreen;
  MakeList();
  Update(3);
  // The first update made rows and may have asked for a position refresh. The flag is cleared so
  // that the next check sees only what the second update does.
  pScreen->RemoveUpdate(tMLScreen::UPDATE_POSITIONONEFRAME);
  Update(3);
  EXPECT_FALSE(pScreen->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME));
  EXPECT_FALSE(Exists("r[1:3]"));
  EXPECT_EQ(Names(), (S{"r", "r[1:1]", "r[1:2]"}));

  // Rows whose data a sort exchanged go back to source order.
  Rows(m_pTable)[0]->RecursiveSwapData(Rows(m_pTable)[2]);
  // The count is still 3, yet a set sort column with direction 0 makes the update run in full:
  // parameters return to 0, 1, 2, a refresh is requested and the sort column drops back to -1.
  m_pTable->m_SortColumn = 1;
  m_pTable->m_SortDirection = 0;
  Update(3);
  EXPECT_TRUE(pScreen->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME));
  EXPECT_EQ(Params(m_pTable), (I{0, 1, 2}));
  EXPECT_EQ(Texts(m_pTable, 0), (S{"A", "B", "C"}));
  EXPECT_EQ(m_pTable->GetSortColumn(), -1);
}

TEST_F(MLTables, RepeatColumnsBreakEveryLineAndKeepTheLastIncompleteRow) {
  MakeList();
  // Two rows to a line, starting from item 0: rows 0, 2 and 4 begin a line and rows 1 and 3
  // continue one.
  m_pTable->SetRepeat(2, 0);
  Update(5);
  EXPECT_EQ(Breaks(), (std::vector<int>{FORCEBREAK, NOBREAK, FORCEBREAK, NOBREAK, FORCEBREAK}));
  // Five rows in lines of two leave row 4 alone on its line, and m_pLastRow points to it. Four
  // rows fill both lines, so it is null then.
  EXPECT_EQ(m_pTable->m_pLastRow, Rows(m_pTable)[4]);
  m_pTable->CalcPositions();
  // These pointers hold only until Update(4), which releases the fifth row.
  const std::vector<tMLTableR*> R = Rows(m_pTable);
  EXPECT_EQ(m_pTable->m_Width, 600) << "300 for each repeat column";
  EXPECT_EQ(R[4]->m_Width, 300) << "half the table";
  EXPECT_EQ(R[0]->m_Width, 300);
  EXPECT_EQ(R[1]->m_X, 300) << "the second row stands beside the first";
  EXPECT_EQ(R[4]->m_X, 0);
  Update(4);
  EXPECT_EQ(m_pTable->m_pLastRow, nullptr) << "the last line is complete";

  // One row to a line with an offset of 2: the template takes item 2 while the copies keep their
  // own numbers 1 and 2, so item 2 appears twice.
  m_pTable->SetRepeat(1, 2);
  Update(3);
  EXPECT_EQ(Params(m_pTable), (I{2, 1, 2})) << "the template shows the offset's item";
}

TEST_F(MLTables, NestedTablesCountTheirLevelInTheCopiesNames) {
  tMLTable* pOuter = Table("outer");
  tMLTableD* pCell = Cell("oc", Row("or", pOuter));
  // The inner table sits in a cell of the outer one and is therefore at level 2, which is the
  // first number in its copies' names.
  tMLTable* pInner = Table("inner", pCell);
  Field("name", Cell("ic", Row("ir", pInner, true)), "Name", "string", false);
  List()->SetItems({{"A", 1, 0.f}, {"B", 2, 0.f}, {"C", 3, 0.f}});
  pOuter->SetTextFromData(true);
  EXPECT_EQ(Params(pInner), (I{0, 1, 2}));
  EXPECT_TRUE(Exists("ir[2:1]"));
  EXPECT_TRUE(Exists("ir[2:2]"));
  // The level and the table being parsed are static, shared by all tables. Both must be back at
  // rest after the pass, or the next table's copies would be named for the wrong level.
  EXPECT_EQ(tMLTable::m_StackLevel, 0);
  EXPECT_EQ(tMLTable::m_pTableBeingParsed, nullptr);
}

TEST_F(MLTables, ASourceMaySetTheBreakOfARowOfATableWithoutCells) {
  MakeList();
  m_pTable->SetNoTableDataCtrls(true);
  // The callback runs while the table is filling its rows. SetRowBreak takes no table or row, so
  // it acts on the row in progress, here the second.
  List()->m_OnIndex = [](int32_t Index) {
    if (Index == 1) tMLTable::SetRowBreak(NOBREAK);
  };
  Update(3);
  EXPECT_EQ(Breaks(), (std::vector<int>{FORCEBREAK, NOBREAK, FORCEBREAK}));
}

TEST_F(MLTables, BadCountsAreReportedAndBounded) {
  // A count of -5 gives no rows silently, -11 gives none with a report, and 2000 is reported and
  // cut to 1999.
  const struct {
    int32_t m_Count;
    bool m_Report;
    int32_t m_Rows;
  } Cases[] = {{-5, false, 0}, {-11, true, 0}, {2000, true, 1999}};
  for (const auto& r : Cases) {
    SCOPED_TRACE(r.m_Count);
    // Cleared for each case, so that an earlier report cannot satisfy this one.
    m_Asserts.Clear();
    if (!m_pTable) MakeList();
    Update(r.m_Count);
    EXPECT_EQ(ShownRows(m_pTable), r.m_Rows);
    if (r.m_Rows == 0) {
      EXPECT_TRUE(m_pTemplate->GetColumnHidden());
    }
    // The reports are checked only outside release builds, the row counts in both.
    if (!ORBIAN_RELEASE_BUILD) {
      EXPECT_EQ(m_Asserts.Contains("GetNumIndices Returned bad count: " + std::to_string(r.m_Count)), r.m_Report)
          << m_Asserts.Describe();
    }
  }
}

TEST_F(MLTables, AFifthTemplateRowIsHiddenAndReported) {
  tMLTable* pTable = Table("t");
  std::vector<tMLTableR*> Templates;
  // Five templates, one above the limit of four. Their cells have no bound field, so a count
  // without items is enough.
  for (int i = 0; i < 5; ++i) {
    Templates.push_back(Row("r" + std::to_string(i), pTable, true));
    Cell("c" + std::to_string(i), Templates.back());
  }
  List()->m_Count = 2;
  pTable->SetTextFromData(true);
  EXPECT_EQ(ShownRows(pTable), 8) << "four templates of two rows";
  EXPECT_TRUE(Templates[4]->GetColumnHidden());
  EXPECT_EQ(Templates[4]->GetSelectFnParam(), -1);
  ExpectMessage("Table 't' has more than 4 template rows: 'r4' is hidden");
}

// ---------------------------------------------------------------------------
// Rows added at top
// ---------------------------------------------------------------------------
TEST_F(MLTables, RowsAddedAtTopKeepTheHighlightOnItsItem) {
  tMLScreen* pScreen = nullptr;
  tMLBaseControl* pRoot = OnScreen("scr", &pScreen);
  tMLTable* pTable = Table("t", pRoot);
  pTable->SetRowsAddedAtTop(true);
  tMLTableR* pTemplate = Row("r", pTable, true);
  Field("name", pTemplate, "Name", "string", false);
  // Two fields in each row, so that following the highlight has to find the right child as well as
  // the right row.
  Field("button", pTemplate, "Name", "string", false);
  List()->SetItems({{"B", 0, 0.f}, {"C", 0, 0.f}, {"D", 0, 0.f}});
  pTable->SetTextFromData(true);
  pScreen->m_pHighlighted[0] = Rows(pTable)[1]->GetChild()->GetNext();
  // Emptied so that a bit found after the update was set by that update.
  tMLScreen::m_sDelayedHighlights = 0;

  // Two more items than before, both on top: the highlighted row 1 becomes row 1 + 2 = 3, which
  // shows "C" again.
  List()->SetItems({{"Z", 0, 0.f}, {"A", 0, 0.f}, {"B", 0, 0.f}, {"C", 0, 0.f}, {"D", 0, 0.f}});
  pTable->SetTextFromData(true);
  // Bit 0 belongs to highlight slot 0. The new control is left in m_spNewHighlight[0] as a delayed
  // change, so the bit must be set before that entry is read.
  ASSERT_TRUE(tMLScreen::m_sDelayedHighlights & 1u);
  tMLBaseControl* pNew = tMLScreen::m_spNewHighlight[0];
  EXPECT_EQ(pNew, Rows(pTable)[3]->GetChild()->GetNext()) << "the fourth row's button";
  EXPECT_STREQ(pNew->GetText(), "C") << "the same item";
  tMLScreen::m_sDelayedHighlights = 0;

  // Only direct children of the row are followed.
  tMLBaseControl* pDeep = Field("deep", Rows(pTable)[0]->GetChild(), "Name", "string", false);
  // This control is a grandchild of the row, so the update reports it by name.
  pScreen->m_pHighlighted[0] = pDeep;
  pTable->SetTextFromData(true);
  ExpectMessage("Rows added at top: highlighted control 'deep' is not a direct child of its row 'r'");
  // Cleared so that the screen does not go into teardown pointing at a control of the table.
  pScreen->m_pHighlighted[0] = nullptr;
}

// ---------------------------------------------------------------------------
// Insertion rules and release
// ---------------------------------------------------------------------------
TEST_F(MLTables, RowsGoOnlyIntoTablesAndCellsOnlyIntoRows) {
  tMLTable* pTable = Table("t");
  tMLTableR* pRow = Row("r", pTable);
  EXPECT_EQ(pRow->GetParent(), pTable);
  tMLTableR* pAfter = Row("after", nullptr);
  EXPECT_TRUE(pAfter->AddControlAfter(pRow));
  EXPECT_EQ(pRow->GetNext(), pAfter);
  tMLTableR* pLoose = Row("loose", nullptr);
  EXPECT_TRUE(pLoose->AddControlAfter(nullptr)) << "after nothing";

  tMLTableD* pCell = Cell("c", pRow);
  tMLTableR* pBad = Row("bad", nullptr);
  // A refused insertion must leave both sides untouched: the row gets no parent and the cell no
  // child.
  EXPECT_FALSE(pBad->AddControlInside(pCell)) << "a row inside a cell of a table";
  EXPECT_EQ(pBad->GetParent(), nullptr);
  EXPECT_EQ(pCell->GetChild(), nullptr);
  tMLTableD* pStray = Cell("stray", nullptr);
  EXPECT_FALSE(pStray->AddControlInside(pTable)) << "a cell inside a table without a row";
  EXPECT_EQ(pStray->GetParent(), nullptr);
  // Following a row would make the cell a direct child of the table, so this is refused too.
  EXPECT_FALSE(pStray->AddControlAfter(pRow));

  tMLTableD* p1 = Cell("c1", pAfter);
  tMLTableD* p2 = Cell("c2", pAfter);
  tMLTableD* p3 = Cell("c3", pAfter);
  EXPECT_EQ((I{p1->m_ColumnNumber, p2->m_ColumnNumber, p3->m_ColumnNumber}), (I{0, 1, 2}));
  tMLTableD* pMid = Cell("mid", nullptr);
  // Inserted after the cell numbered 1, the new cell takes 2, the number c3 was given above.
  EXPECT_TRUE(pMid->AddControlAfter(p2));
  EXPECT_EQ(pMid->m_ColumnNumber, 2);
}

TEST_F(MLTables, ReleaseResourcesHidesTheTemplatesUntilTheNextUpdate) {
  MakeList();
  Update(3);
  // The copies go but the template stays in the table, which is why one row is left.
  m_pTable->ReleaseResources();
  EXPECT_EQ(Rows(m_pTable).size(), 1u);
  EXPECT_TRUE(m_pTemplate->GetColumnHidden());
  EXPECT_EQ(m_pTemplate->GetSelectFnParam(), -1);
  // With the recorded count back at 0, the Update(3) below counts as a change and makes the copies
  // again.
  EXPECT_EQ(m_pTable->m_CurrentRows[0], 0);
  EXPECT_EQ(m_pTable->m_pLastRow, nullptr);
  EXPECT_FALSE(Exists("r[1:1]"));
  Update(3);
  EXPECT_EQ(Texts(m_pTable, 0), (S{"A", "B", "C"}));
}

}  // namespace

// Table sorting: the rows' data exchanged by integer, float and text keys,
// the text order and its weights, the sorted run, mixed kinds, stale keys,
// and header clicks with their directions and header styles.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MenuLib/MLFunc.h"
#include "QFFont/QFFontEncoding.h"
#include "TableTestSupport.h"

namespace {

typedef std::vector<std::string> S;

// MakeScores builds the table from a template row and fills the list; SortedNames then picks a
// column and direction, refreshes the rows and reads back the names. Tests that need plain rows
// build their own table in m_pTable.
class MLTableSort : public TableFixture {
 protected:
  // A table "t" whose template row shows the score (column 0, sortable) and
  // the name (column 1).
  void MakeScores(const std::vector<tListDS::tItem>& Items) {
    m_pTable = Table("t");
    m_pTemplate = Row("r", m_pTable, true);
    m_pTemplate->SetSort(true);
    Field("score", Cell("c0", m_pTemplate), "Score", "integer", true);
    Field("name", Cell("c1", m_pTemplate), "Name", "string", false);
    List()->SetItems(Items);
  }
  // The column is set before the refresh because SetTextFromData applies the order. The names are
  // read from column 1 whichever column is sorted, so they show which item landed in which row.
  S SortedNames(int32_t Column, int32_t Dir) {
    m_pTable->SetSortColumn(Column, Dir);
    m_pTable->SetTextFromData(true);
    return Texts(m_pTable, 1);
  }
  // The engine text of a Latin-1 text.
  static std::string Engine(const char* pLatin1) {
    char Out[64];
    QFFont_EncodeStringHIGHASCII(Out, pLatin1, sizeof(Out));
    return Out;
  }
  // A text key is the address of its characters passed as an integer, so a null pointer becomes
  // key 0.
  static int32_t CompareTexts(const char* a, const char* b) {
    return tMLTable::Compare(tMLBaseControl::SORT_STRING, reinterpret_cast<intptr_t>(a),
                             reinterpret_cast<intptr_t>(b));
  }
  tMLTable* m_pTable = nullptr;
  tMLTableR* m_pTemplate = nullptr;
};

// ---------------------------------------------------------------------------
// Keys and orders
// ---------------------------------------------------------------------------
TEST_F(MLTableSort, IntegersSortByExchangingTheRowsData) {
  MakeScores({{"c", 3, 0.f}, {"a", 1, 0.f}, {"b", 2, 0.f}});
  m_pTable->SetTextFromData(true);
  // Taken after a first refresh, so that the rows for all three items are there to be compared
  // with those after the sort.
  const std::vector<tMLTableR*> Before = Rows(m_pTable);
  EXPECT_EQ(SortedNames(0, 1), (S{"a", "b", "c"}));
  EXPECT_EQ(Texts(m_pTable, 0), (S{"1", "2", "3"}));
  EXPECT_EQ(Rows(m_pTable), Before) << "the row controls stay in place";
  // The parameters are the items' places in the list: "a" was item 1, "b" item 2 and "c" item 0.
  EXPECT_EQ(Params(m_pTable), (std::vector<int32_t>{1, 2, 0})) << "the items move with their data";
  EXPECT_EQ(SortedNames(0, -1), (S{"c", "b", "a"}));
}

TEST_F(MLTableSort, EqualKeysKeepTheirOrderAndFarKeysCompareBySign) {
  MakeScores({{"x", 2, 0.f}, {"y", 1, 0.f}, {"z", 2, 0.f}, {"w", 1, 0.f}});
  EXPECT_EQ(SortedNames(0, 1), (S{"y", "w", "x", "z"}));
  // Descending is not the ascending result read backwards, which would be z, x, w, y: rows with
  // equal scores keep their list order in both directions.
  EXPECT_EQ(SortedNames(0, -1), (S{"x", "z", "y", "w"}));
  // The difference of these keys is 0xFFFFFFE0, which is -32 in 32 bits. A comparison by plain
  // subtraction would therefore put "big" first.
  List()->SetItems({{"big", 0x7FFFFFF0, 0.f}, {"small", -0x7FFFFFF0, 0.f}});
  EXPECT_EQ(SortedNames(0, 1), (S{"small", "big"}));
}

TEST_F(MLTableSort, FloatKeysSortByValue) {
  MakeScores({});
  // Sort by the time instead of the score.
  tMLBaseControl* pScore = m_pTemplate->GetChild()->GetChild();
  pScore->SetDataType(tMLBaseControl::tDataType::Find("qffrac"));
  tMLDS* pDS = nullptr;
  tQFVars::tVar* pVar = nullptr;
  ASSERT_TRUE(tMLBaseControl::FindVar(ListVar("Time").c_str(), &pDS, &pVar));
  // FindVar hands back the store with a reference, which is released here because the field goes
  // on using its own data store.
  pDS->DecRef();
  pScore->SetVariable(pVar, pScore->GetDataStore());
  // The scores are all 0, so sorting by them would leave the list order late, early, mid; the
  // times alone can give the expected result.
  List()->SetItems({{"late", 0, 2.5f}, {"early", 0, -1.25f}, {"mid", 0, 0.5f}});
  EXPECT_EQ(SortedNames(0, 1), (S{"early", "mid", "late"}));
}

TEST_F(MLTableSort, TextsCompareByWeightAfterTheirLeadingGroups) {
  const std::string AAcute = Engine("\xC1");
  // Leading {...} and [...] groups are skipped before comparing: "{x}Zebra" against "Apple" is Z
  // (308) against A (46). A text that is the start of a longer one comes first, and a null text
  // comes before an empty one.
  const struct {
    const char* m_pA;
    const char* m_pB;
    int32_t m_Result;
  } Cases[] = {
      {"{x}Zebra", "Apple", 1},  {"[2]b", "a", 1},       {"{1}[9]b", "a", 1},  {"{{a", "{{b", -1},
      {"Ant", "Antelope", -1},   {"A", "a", -1},         {"a", "B", -1},       {"B", "a", 1},
      {nullptr, "", -1},         {nullptr, "a", -1},     {nullptr, nullptr, 0}, {"", "a", -1},
      {"{unclosed", "a", -1},    {"9", "A", -1},         {"-", "!", -1},       {"a", "a", 0},
  };
  for (const auto& r : Cases) {
    SCOPED_TRACE(std::string(r.m_pA ? r.m_pA : "<none>") + " : " + (r.m_pB ? r.m_pB : "<none>"));
    // Reduced to its sign, because callers may rely on the sign of Compare but not on its size.
    EXPECT_EQ(CompareTexts(r.m_pA, r.m_pB) > 0 ? 1 : (CompareTexts(r.m_pA, r.m_pB) < 0 ? -1 : 0), r.m_Result);
  }
  // The accented letter is code 193 with weight 48, which lies between "a" (47) and "B" (74). By
  // plain code it would come after both.
  EXPECT_LT(CompareTexts("a", AAcute.c_str()), 0) << "a before \xC1";
  EXPECT_LT(CompareTexts(AAcute.c_str(), "B"), 0) << "\xC1 before B";
  // A character cut short by the terminator ends the text there.
  const std::string Cut(1, AAcute[0]);
  EXPECT_NE(CompareTexts(Cut.c_str(), "a"), 0);
}

TEST_F(MLTableSort, TheWeightTableHoldsItsFixedPoints) {
  // Digits come first, then some punctuation, then the letters. A capital stands directly before
  // its small letter, and the accented forms of A take 48 to 55, ahead of B at 74. Control codes,
  // the space and the codes from 127 follow after z.
  const struct {
    int32_t m_Code;
    uint16_t m_Weight;
  } Anchors[] = {{0, 0},     {'0', 2},   {'9', 11},  {'\'', 12}, {'-', 13},  {'!', 14},  {215, 44},
                 {247, 45},  {'A', 46},  {'a', 47},  {193, 48},  {225, 49},  {192, 50},  {224, 51},
                 {194, 52},  {226, 53},  {196, 54},  {228, 55},  {'B', 74},  {'b', 75},  {'Z', 308},
                 {'z', 309}, {1, 316},   {31, 346},  {' ', 347}, {127, 348}, {128, 349}, {191, 412}};
  for (const auto& r : Anchors) EXPECT_EQ(tMLTable::SortOrder[r.m_Code], r.m_Weight) << r.m_Code;
  // Every code of 0 ... 510 has its own weight.
  std::vector<bool> Used(tMLTable::SORTORDER_SIZE, false);
  for (int32_t c = 0; c < tMLTable::SORTORDER_SIZE - 1; ++c) {
    const uint16_t w = tMLTable::SortOrder[c];
    // Must be an ASSERT: the weight is used as an index into Used on the next lines.
    ASSERT_LT(w, tMLTable::SORTORDER_SIZE) << c;
    EXPECT_FALSE(Used[w]) << "code " << c << " shares weight " << w;
    Used[w] = true;
  }
  // Weights in the table stay below SORTORDER_SIZE, so a code past its end keeps its own number
  // and sorts after them.
  EXPECT_EQ(tMLTable::SortWeight(600), 600) << "codes from 511 compare by code";
}

TEST_F(MLTableSort, AStringKeyIsTheAddressOfTheControlsText) {
  MakeScores({{"name", 0, 0.f}});
  m_pTable->SetTextFromData(true);
  tMLBaseControl* pName = m_pTemplate->GetChild()->GetNext()->GetChild();
  // Starts at a value that is neither expected result, so the check proves that GetSort wrote the
  // kind.
  tMLBaseControl::tSortType Kind = tMLBaseControl::SORT_NOTSETYET;
  const intptr_t Key = tMLBaseControl::tDataType::GetSort(pName, Kind);
  EXPECT_EQ(Kind, tMLBaseControl::SORT_STRING);
  // The key is the control's own text pointer, not a copy, so it holds only as long as the control
  // keeps that text in place.
  EXPECT_EQ(Key, reinterpret_cast<intptr_t>(pName->GetText()));
  // A type number with no registered type gives SORT_NONE and a message; the earlier messages are
  // cleared first so that this call must produce it.
  pName->m_DataType = 200;
  m_Asserts.Clear();
  tMLBaseControl::tDataType::GetSort(pName, Kind);
  EXPECT_EQ(Kind, tMLBaseControl::SORT_NONE);
  ExpectMessage("GetSort: data type 200 is not registered");
  // Takes the unregistered number off the control again before the test ends.
  pName->m_DataType = tMLBaseControl::NO_DATA_TYPE;
}

// ---------------------------------------------------------------------------
// The sorted run
// ---------------------------------------------------------------------------
TEST_F(MLTableSort, SortableRowsMustBeConsecutive) {
  m_pTable = Table("t");
  std::vector<tMLTableR*> R;
  const char* const Keys[] = {"0", "9", "1", "5"};
  for (int i = 0; i < 4; ++i) {
    R.push_back(Row("row" + std::to_string(i + 1), m_pTable));
    tMLBaseControl* pCell = Cell("c" + std::to_string(i), R.back());
    tMLBaseControl* pText = MakeCtrl("f" + std::to_string(i), pCell, Plain());
    SetText(pText, Keys[i]);
    const bool Sortable = i == 1 || i == 3;
    // The flag is set alike on the row, its cell and the text control inside.
    for (tMLBaseControl* p : {static_cast<tMLBaseControl*>(R.back()), pCell, pText}) p->SetSort(Sortable);
  }
  m_pTable->SetSortColumn(0, 1);
  m_pTable->SetTextFromData(true);
  ExpectMessage(
      "THIS WILL FAIL IN RELEASE BUILD IF NOT FIXED IN THE XML.\nSortable rows must be consecutive 'row4' is not "
      "straight afer 'row2'");
  EXPECT_EQ(m_pTable->m_pFirstSortedRow, R[1]);
  EXPECT_EQ(m_pTable->m_pLastSortedRow, R[1]) << "row 4 stays outside the run";
  EXPECT_EQ(Texts(m_pTable, 0), (S{"0", "9", "1", "5"})) << "nothing to sort";
}

// Row 0 has the integer key 7 and row 1 a text address. Comparing them as texts would read memory
// at address 7, so the sort has to stop at the differing kinds.
TEST_F(MLTableSort, MixedKindsInTheSortColumnAreReportedAndNotSorted) {
  m_pTable = Table("t");
  List()->SetItems({{"text", 7, 0.f}});
  List()->SetIndex(0, nullptr);
  const char* const Vars[] = {"Score", "Name"};
  const char* const Types[] = {"integer", "string"};
  for (int i = 0; i < 2; ++i) {
    tMLTableR* pRow = Row("row" + std::to_string(i), m_pTable);
    pRow->SetSort(true);
    Field("f" + std::to_string(i), Cell("c" + std::to_string(i), pRow), Vars[i], Types[i], true);
  }
  // Both directions are tried because a swap that does not show in one would show in the other.
  // The messages are cleared each time, so each pass must report for itself.
  for (int32_t Dir : {1, -1}) {
    m_Asserts.Clear();
    m_pTable->SetSortColumn(0, Dir);
    m_pTable->SetTextFromData(true);
    ExpectMessage("Differing sort Value types in column. Sort will fail");
    EXPECT_EQ(Texts(m_pTable, 0), (S{"7", "text"})) << "no swap: an integer is no text's address";
  }
}

TEST_F(MLTableSort, ARowWhoseSortCellIsHiddenSortsAsMissing) {
  MakeScores({{"b", 0, 0.f}, {"c", 0, 0.f}, {"a", 0, 0.f}});
  // Sort by the name column.
  m_pTemplate->GetChild()->SetSort(false);
  m_pTemplate->GetChild()->GetChild()->SetSort(false);
  m_pTemplate->GetChild()->GetNext()->SetSort(true);
  m_pTemplate->GetChild()->GetNext()->GetChild()->SetSort(true);
  EXPECT_EQ(SortedNames(1, 1), (S{"a", "b", "c"}));
  // The third row's name cell goes away and its text with it.
  tMLBaseControl* pCell = Rows(m_pTable)[2]->GetChild()->GetNext();
  pCell->SetVisible(false);
  pCell->GetChild()->EnsureDataLargeEnough(0, 0, false, false);
  m_pTable->SetTextFromData(true);
  // Key 0 stands for a null text, which compares below any other, so the row without a name moves
  // to the front and "a" and "b" shift down one place.
  EXPECT_EQ(Rows(m_pTable)[0]->m_SortValue, 0) << "the row without a key sorts first";
  EXPECT_EQ(Texts(m_pTable, 1)[1], "a");
  EXPECT_EQ(Texts(m_pTable, 1)[2], "b");
}

// ---------------------------------------------------------------------------
// Header clicks
// ---------------------------------------------------------------------------
class MLTableSortHeaders : public MLTableSort {
 protected:
  void SetUp() override {
    MLTableSort::SetUp();
    m_pFunc = tMLSelectFunc::Find("//MenuLib/FSortColumn");
    ASSERT_NE(m_pFunc, nullptr);
    // Find returned a reference, which is released at once; the tests use the pointer without
    // owning one. The null check above has to come first.
    m_pFunc->DecRef();
    m_pMinus = TextStyle("SHeader-");
    m_pUp = TextStyle("SHeaderU");
    m_pDown = TextStyle("SHeaderD");
  }
  // A header row of three clickable cells in pTable.
  std::vector<tMLTableD*> Header(tMLTable* pTable, const std::string& Name) {
    tMLTableR* pRow = Row(Name, pTable);
    std::vector<tMLTableD*> Cells;
    for (int i = 0; i < 3; ++i) {
      Cells.push_back(Cell(Name + std::to_string(i), pRow, -1, m_pMinus));
      Cells.back()->SetSelectFn(m_pFunc);
    }
    return Cells;
  }
  // Calls the cell's select function directly with the main action, so no input handling is
  // involved.
  void Click(tMLTableD* pCell) { pCell->CallSelectFn(0, nullptr, ACTION_MAINACTION); }
  // Style names come back in lower case: "SHeaderU" reads as "sheaderu", hence the lower-case
  // expectations.
  static std::string StyleOf(const tMLBaseControl* p) { return p->GetStyle()->GetName(); }
  S Styles(const std::vector<tMLTableD*>& Cells) {
    S Out;
    for (tMLTableD* p : Cells) Out.push_back(StyleOf(p));
    return Out;
  }
  tMLSelectFunc* m_pFunc = nullptr;
  tMLStyle* m_pMinus = nullptr;
  tMLStyle* m_pUp = nullptr;
  tMLStyle* m_pDown = nullptr;
};

// Clicks on one header go 1, -1, 0 and then start again at 1. At 0 the sort column stays 1 while
// all three headers show the unsorted style.
TEST_F(MLTableSortHeaders, ClicksCycleTheDirectionAndRestyleTheHeaders) {
  tMLTable* pTable = Table("t");
  std::vector<tMLTableD*> H = Header(pTable, "h");
  const struct {
    int32_t m_Dir;
    S m_Styles;
  } Steps[] = {{1, {"sheader-", "sheaderu", "sheader-"}},
               {-1, {"sheader-", "sheaderd", "sheader-"}},
               {0, {"sheader-", "sheader-", "sheader-"}}};
  for (const auto& r : Steps) {
    Click(H[1]);
    EXPECT_EQ(pTable->GetSortColumn(), 1);
    EXPECT_EQ(pTable->GetSortDirection(), r.m_Dir);
    EXPECT_EQ(Styles(H), r.m_Styles);
  }
  // This click brings column 1 back to ascending. The next one, on column 2, must begin at 1
  // rather than carry on to -1, and must also reset the header of column 1.
  Click(H[1]);
  Click(H[2]);
  EXPECT_EQ(pTable->GetSortDirection(), 1) << "another column starts ascending";
  EXPECT_EQ(Styles(H), (S{"sheader-", "sheader-", "sheaderu"}));

  // With a sort required, the step to 0 is left out: three clicks give 1, -1, 1.
  pTable->SetMustSort(true);
  std::vector<int32_t> Dirs;
  for (int i = 0; i < 3; ++i) {
    Click(H[0]);
    Dirs.push_back(pTable->GetSortDirection());
  }
  EXPECT_EQ(Dirs, (std::vector<int32_t>{1, -1, 1}));
}

TEST_F(MLTableSortHeaders, AMissingStyleKeepsTheCellsStyle) {
  // This family has "-" and "U" but no "D". The second click turns the sort to descending, finds
  // no style for it and leaves the ascending one on the cell.
  tMLStyle* pOther = TextStyle("Other-");
  TextStyle("OtherU");
  tMLTable* pTable = Table("t");
  std::vector<tMLTableD*> H = Header(pTable, "h");
  for (tMLTableD* p : H) p->SetStyle(pOther, false);
  Click(H[0]);
  EXPECT_EQ(StyleOf(H[0]), "otheru");
  Click(H[0]);
  EXPECT_EQ(StyleOf(H[0]), "otheru") << "no \"D\" style";
}

TEST_F(MLTableSortHeaders, NestedTablesCountAndRepeatRowsFollow) {
  // A nested table's cells count in the header row.
  tMLTable* pTable = Table("t");
  tMLTableR* pRow = Row("h", pTable);
  tMLTableD* p0 = Cell("h0", pRow, -1, m_pMinus);
  tMLTableD* p1 = Cell("h1", pRow, -1, m_pMinus);
  tMLTable* pNested = Table("n", p1);
  Cell("n0", Row("nr", pNested), -1, m_pMinus);
  tMLTableD* p2 = Cell("h2", pRow, -1, m_pMinus);
  for (tMLTableD* p : {p0, p2}) p->SetSelectFn(m_pFunc);
  // The nested cell n0 takes number 2, which pushes h2 to 3. Setting the column directly restyles
  // the header too, without a click.
  pTable->SetSortColumn(3, 1);
  EXPECT_EQ(StyleOf(p2), "sheaderu") << "h0, h1, n0, h2";
  EXPECT_EQ(StyleOf(p0), "sheader-");

  // With two repeat columns both header rows are restyled.
  tMLTable* pTwo = Table("two");
  // Each repeat column has its own header row, so a click in the first must also mark the same
  // column in the second.
  pTwo->SetRepeat(2, 0);
  std::vector<tMLTableD*> A = Header(pTwo, "a");
  std::vector<tMLTableD*> B = Header(pTwo, "b");
  Click(A[2]);
  EXPECT_EQ(Styles(A), (S{"sheader-", "sheader-", "sheaderu"}));
  EXPECT_EQ(Styles(B), (S{"sheader-", "sheader-", "sheaderu"}));
}

TEST_F(MLTableSortHeaders, AlterStateSetOnSortMarksTheSortColumnsCells) {
  MakeScores({{"b", 2, 0.f}, {"a", 1, 0.f}});
  m_pTable->SetAlterStateSetOnSort(true);
  tMLStyle* pAlt = TextStyle("alt");
  pAlt->SetAlternateLines(true);
  m_pTemplate->GetChild()->SetStyle(pAlt, false);
  m_pTable->SetSortColumn(0, 1);
  m_pTable->SetTextFromData(true);
  // The mask keeps the low two bits, the part that marks the sort column. With alternate lines
  // both rows read 2, whichever line they are on.
  for (tMLTableR* p : Rows(m_pTable)) EXPECT_EQ(p->GetChild()->GetStateSet() & 3, 2) << "2 with alternate lines";
  // The style changes on the template's cell alone, so the next check reads that cell and not all
  // the rows.
  m_pTemplate->GetChild()->SetStyle(Plain(), false);
  m_pTable->SetTextFromData(true);
  EXPECT_EQ(m_pTemplate->GetChild()->GetStateSet() & 3, 3) << "1 added";
  // The sort moves to the name column (not sortable): the bits go.
  m_pTable->SetSortColumn(1, 1);
  m_pTable->SetTextFromData(true);
  for (tMLTableR* p : Rows(m_pTable)) EXPECT_EQ(p->GetChild()->GetStateSet() & 1, 0);
}

}  // namespace

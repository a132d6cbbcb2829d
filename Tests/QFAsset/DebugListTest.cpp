// The development tools' list, run with a script of remote samples on the
// recording back end and the fake clock (30 ms a frame).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFAsset/QFAssetDebugList.h"
#include "Support/AssertRecorder.h"
#include "Support/ToolDriver.h"

namespace {

using tList = tQFAssetDebugList;

// A row without text in the column gives "-", which keeps it apart from a row whose text is an
// empty string.
std::vector<std::string> Rows(const tList& List, int32_t Column = 0) {
  std::vector<std::string> Out;
  for (const tList::tRow* p = List.GetFirstRow(); p; p = p->m_pNext)
    Out.push_back(p->GetString(Column) ? p->GetString(Column) : "-");
  return Out;
}

// Counts along the list from 0 and gives -1 when pRow is null or not in it, so a move of the
// current row shows as a change of number.
int32_t IndexOf(const tList& List, const tList::tRow* pRow) {
  int32_t i = 0;
  for (const tList::tRow* p = List.GetFirstRow(); p; p = p->m_pNext, ++i)
    if (p == pRow) return i;
  return -1;
}

}  // namespace

TEST(DebugList, NumbersWithCommasAndTheHeader) {
  struct Case {
    int32_t m_Value;
    const char* m_pText;
  };
  char Text[48];
  // 999 and 1000 lie on either side of the first comma. With -1234 the sign must not count as a
  // digit of a group.
  for (const Case& k : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                        Case{12345678, "12,345,678"}, Case{-1234, "-1,234"}}) {
    tList::FormatNumberWithCommas(Text, k.m_Value);
    EXPECT_STREQ(Text, k.m_pText);
  }
  tList::FormatMemory(Text, 1234567);
  EXPECT_STREQ(Text, "Memory: 1,234,567");
  EXPECT_STREQ(tList::s_VersionString, "Asset viewer v1.1.9.1");
}

TEST(DebugList, AnEmptyListReturnsAtOnceWithoutDrawing) {
  ToolDriver Driver;
  Driver.Recording().Clear();
  tList List;
  EXPECT_EQ(List.Run(), tList::RETTYPE_NONE);
  EXPECT_EQ(Driver.Frame(), 0u);
  EXPECT_TRUE(Driver.Recording().draws.empty());
}

TEST(DebugList, SortsByIconThenTextAndEmptyTexts) {
  int Icons[2];
  // The icons serve only as addresses to compare. Taking both from one array fixes their order:
  // pLow lies below pHigh.
  tQFBitmap* pLow = reinterpret_cast<tQFBitmap*>(&Icons[0]);
  tQFBitmap* pHigh = reinterpret_cast<tQFBitmap*>(&Icons[1]);
  tList List;
  List.AddRow(nullptr, nullptr, nullptr, pLow, "pear");
  List.AddRow(nullptr, nullptr, nullptr, pHigh, "fig");
  List.AddRow(nullptr, nullptr, nullptr, pLow, "apple");
  List.AddRow(nullptr, nullptr, nullptr, pHigh, "date");
  List.AddRow(nullptr, nullptr, nullptr, nullptr, "kiwi");
  // Column -1 selects the icon as the first key, and column 0 the text as the second. The rows of
  // pHigh come first, then those of pLow, and the row with a null icon last.
  List.Sort(-1, 0, false);
  // Descending by icon identity, alphabetical within each icon.
  EXPECT_EQ(Rows(List), (std::vector<std::string>{"date", "fig", "apple", "pear", "kiwi"}));
  // The texts all differ, so the second key has nothing to decide; true turns the order round.
  List.Sort(0, -1, true);
  EXPECT_EQ(Rows(List), (std::vector<std::string>{"pear", "kiwi", "fig", "date", "apple"}));

  // A row without text in the sorted column sorts as empty.
  tList Cols;
  Cols.AddRow(nullptr, nullptr, nullptr, nullptr, "b")->SetString(1, "2");
  Cols.AddRow(nullptr, nullptr, nullptr, nullptr, "a");
  Cols.AddRow(nullptr, nullptr, nullptr, nullptr, "c")->SetString(1, "1");
  // "a" has no text in column 1, so it goes ahead of "1" and "2", which gives a, c, b.
  Cols.Sort(1, 0, false);
  EXPECT_EQ(Rows(Cols), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(Cols.GetFirstRow()->GetString(1), nullptr);
  EXPECT_EQ(Cols.GetFirstRow()->GetString(7), nullptr);
}

TEST(DebugList, ControlCharactersAreReportedButNotTabs) {
  AssertRecorder Asserts;
  tList List;
  List.AddRow(nullptr, nullptr, nullptr, nullptr, "X Axis:\t\t\tOn");
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
  List.AddRow(nullptr, nullptr, nullptr, nullptr, "two\nlines\r");
  EXPECT_EQ(List.GetFirstRow()->m_pNext->GetString(0), std::string("two\nlines\r")) << "the text is still used";
#if !ORBIAN_RELEASE_BUILD
  // One report is for the newline and one for the carriage return.
  EXPECT_EQ(Asserts.CountContaining("Invalid string"), 2) << Asserts.Describe();
#endif
}

TEST(DebugList, HoldingDownRepeatsAfterTheCountdown) {
  ToolDriver Driver;
  tList List;
  for (int32_t i = 0; i < 40; ++i) List.AddRow(nullptr, nullptr, nullptr, nullptr, std::to_string(i).c_str());
  std::vector<int32_t> Index;
  // Index gets one number a frame, so a position in it is a frame number.
  Driver.OnFrame([&](size_t) { Index.push_back(IndexOf(List, List.GetCurrentRow())); });
  Driver.Hold(0, 3);
  // Thirty held frames make six moves, at 0, 17, 20, 23, 26 and 29 counted from the first. With 40
  // rows the current row stays clear of the end of the list.
  Driver.Hold(KPAD_BUTTON_DOWN, 30);
  Driver.Hold(0, 1);
  Driver.Hold(KPAD_BUTTON_DOWN, 25);
  Driver.Hold(0, 1);
  Driver.Press(KPAD_BUTTON_B);
  EXPECT_EQ(List.Run(), tList::RETTYPE_NONE);
  // The frames at which the row moved.
  std::vector<size_t> Moves;
  for (size_t f = 1; f < Index.size(); ++f)
    if (Index[f] != Index[f - 1]) Moves.push_back(f);
  ASSERT_GE(Moves.size(), 6u) << ::testing::PrintToString(Index);
  SCOPED_TRACE(::testing::PrintToString(Moves));
  // One row, 16 countdown steps, then every 2 steps (a move and two waits).
  EXPECT_EQ(Moves[1] - Moves[0], 17u);
  EXPECT_EQ(Moves[2] - Moves[1], 3u);
  EXPECT_EQ(Moves[3] - Moves[2], 3u);
  // After a release the next press moves at once and waits 16 again.
  size_t Second = 0;
  // Starts at 3 to pass over the opening gap of 17. The later gaps of the first hold are 3, so
  // another value marks the second press; Second stays 0 when there is none.
  for (size_t i = 3; i < Moves.size() && !Second; ++i)
    if (Moves[i] - Moves[i - 1] != 3) Second = i;
  ASSERT_GT(Second, 0u);
  ASSERT_LT(Second + 1, Moves.size());
  EXPECT_EQ(Moves[Second + 1] - Moves[Second], 17u);
}

TEST(DebugList, ButtonsHeldAtOpeningWaitForTheirRelease) {
  ToolDriver Driver;
  tList List;
  List.AddRow(nullptr, nullptr, nullptr, nullptr, "a");
  List.AddRow(nullptr, nullptr, nullptr, nullptr, "b");
  // The 40 frames outlast the debounce of 16, so a list that merely counted down would react to
  // these buttons before their release.
  Driver.Hold(KPAD_BUTTON_HOME | KPAD_BUTTON_DOWN, 40);
  Driver.Hold(0, 2);
  Driver.Press(KPAD_BUTTON_B);
  tList::m_Debounce = 16;  // as when a tool opens
  EXPECT_EQ(List.Run(), tList::RETTYPE_NONE) << "START held at opening does not close the list";
  EXPECT_EQ(List.GetCurrentRow(), List.GetFirstRow());
  EXPECT_GE(Driver.Frame(), 42u);

  Driver.Restart();
  Driver.Hold(0, 2);
  Driver.Hold(KPAD_BUTTON_HOME, 3);
  Driver.Hold(0, 2);
  EXPECT_EQ(List.Run(), tList::RETTYPE_QUIT);
  // The script is 2 + 3 + 2 = 7 frames long.
  EXPECT_LE(Driver.Frame(), 8u) << "START leaves once it is let go";
}

namespace {

struct tLevels {
  int32_t m_TopRuns = 0;
  int32_t m_MiddleRuns = 0;
};
// Top and Middle count through this pointer without a check, so it must be set before the list
// runs.
tLevels* s_pLevels = nullptr;

tList::RetType Bottom(void*) { return tList::RETTYPE_UPDATEBACK2; }
// Returns its own list's result, so that the answer from Bottom travels on to the list above.
tList::RetType Middle(void*) {
  ++s_pLevels->m_MiddleRuns;
  tList List;
  List.AddRow(nullptr, Bottom, nullptr, nullptr, "bottom");
  return List.Run();
}
tList::RetType Top(void*) {
  ++s_pLevels->m_TopRuns;
  tList List;
  List.AddRow(nullptr, Middle, nullptr, nullptr, "middle");
  return List.Run();
}

}  // namespace

TEST(DebugList, UpdateBack2RunsTheRowTwoLevelsUpAgain) {
  ToolDriver Driver;
  tLevels Levels;
  s_pLevels = &Levels;
  tList List;
  List.AddRow(nullptr, Top, nullptr, nullptr, "top");
  Driver.Hold(0, 2);
  Driver.Press(KPAD_BUTTON_A);  // top: opens the first level
  Driver.Press(KPAD_BUTTON_A);  // the first level opens the second
  Driver.Press(KPAD_BUTTON_A);  // the second answers UPDATEBACK2
  Driver.Press(KPAD_BUTTON_B);  // the first level, opened again, leaves
  Driver.Press(KPAD_BUTTON_B);
  EXPECT_EQ(List.Run(), tList::RETTYPE_NONE);
  // The first run of Top opens Middle, whose row answers UPDATEBACK2. Both inner lists close and
  // the outer one runs Top again; B then leaves that list, so Middle is not reached a second time.
  EXPECT_EQ(Levels.m_TopRuns, 2) << "the top row ran again";
  EXPECT_EQ(Levels.m_MiddleRuns, 1);
  EXPECT_LT(Driver.Frame(), Driver.Length() + 5);
  // Levels is a local, so the pointer must not outlive the test.
  s_pLevels = nullptr;
}

// The local leaderboards: entering scores, the default entries file, the
// saved chunk, and the screen that shows one table at a time.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MenuLib/MLHistory.h"
#include "OnlineLeaderboards/OnlineLeaderboards.h"
#include "QFCallBack/QFCallBack.h"
#include "QFInput/QFInput.h"
#include "Screen/HubScreenFixture.h"
#include "Screen/ScreenLeaderboard.h"
#include "TestPaths.h"

namespace {

using tScores = tScreenLeaderboard::tScores;

// Puts the static leaderboard scores into a known state around each test and gives the tests short
// ways to fill, read, save and parse them. Five series are loaded, so tables 0 to 4 belong to
// single series, table 5 to all series together and table 6 to the quest. Each table has three
// columns of ten rows. Scores enter through RegisterLocalScore or ReadDefaultScores and are read
// back through At or as the raw chunk from Save. The scores outlive a test, so they are cleared
// both before and after it.
class LeaderboardTable : public HubScreenFixture {
 protected:
  void SetUp() override {
    HubScreenFixture::SetUp();
    tScreenLeaderboard::InitialisePreLoad();
    tScreenLeaderboard::ClearScores();
    LoadSeries(5);
    // Reports raised during the set-up are dropped here, so a test can expect a count of zero.
    m_Asserts.Clear();
  }
  void TearDown() override {
    tScreenLeaderboard::ClearScores();
    HubScreenFixture::TearDown();
  }
  // Takes the column before the row, while GetLocalScore takes the row before the column. The
  // result is dereferenced unchecked and GetLocalScore returns null for a bad place, so callers
  // must stay within 7 tables, 3 columns and 10 rows.
  static const tScores& At(int32_t Table, int32_t Column, int32_t Row) {
    return *tScreenLeaderboard::GetLocalScore(Table, Row, Column);
  }
  // A column filled with the scores 1000, 900, ... 100 under "P0" ... "P9".
  static void FillColumn(int32_t Table, int32_t Column) {
    // The scores go in from high to low, so each lands below the earlier ones and row N holds
    // "PN". The eleventh score to arrive is then the first that has to push one out.
    for (int32_t Rank = 0; Rank < 10; ++Rank)
      tScreenLeaderboard::RegisterLocalScore(Table, Column, ("P" + std::to_string(Rank)).c_str(), 1000 - 100 * Rank,
                                             0, false);
  }
  // The whole chunk as bytes, which lets two states of all the tables be compared with one
  // equality test.
  static std::vector<uint8_t> Save() {
    std::vector<uint8_t> Bytes(tScreenLeaderboard::CHUNK_SIZE);
    tScreenLeaderboard::SaveLeaderboard(Bytes.data(), tScreenLeaderboard::CHUNK_SIZE, nullptr);
    return Bytes;
  }
  // A file that cannot be opened gives an empty string, so a caller should check for that before
  // relying on the entries.
  static std::string ReadSample() {
    std::ifstream File(std::string(ORBIAN_TEST_SOURCE_DIR) + "/Data/orbian/Scores.txt", std::ios::binary);
    std::stringstream Text;
    Text << File.rdbuf();
    return Text.str();
  }
  static void Read(const std::string& Text) {
    std::vector<char> Copy(Text.begin(), Text.end());
    // ReadDefaultScores gets a writable copy with a terminating zero behind it. The size passed on
    // leaves that zero out.
    Copy.push_back(0);
    tScreenLeaderboard::ReadDefaultScores(Copy.data(), static_cast<int32_t>(Text.size()));
  }
};

TEST_F(LeaderboardTable, ScoresEnterInOrderPushingTheTenthOutAndKeepingOlderEqualsAbove) {
  FillColumn(2, 1);
  // The column is full and its last score is 100, so an equal score does not get in. A newcomer
  // must beat the tenth.
  EXPECT_FALSE(tScreenLeaderboard::RegisterLocalScore(2, 1, "Late", 100, 1, false)) << "equal to the tenth";
  EXPECT_TRUE(tScreenLeaderboard::RegisterLocalScore(2, 1, "Kim", 650, 1, false));
  // 650 belongs between P3 with 700 and P4 with 600, so Kim takes row 4, P4 to P8 move down one
  // and P9 with 100 drops out.
  const char* const Names[10] = {"P0", "P1", "P2", "P3", "Kim", "P4", "P5", "P6", "P7", "P8"};
  for (int32_t Row = 0; Row < 10; ++Row) {
    EXPECT_STREQ(At(2, 1, Row).szPlayerName, Names[Row]) << Row;
    EXPECT_EQ(At(2, 1, Row).iRank, Row + 1) << Row;
  }
  // The difficulty is passed counting from 0 and stored counting from 1, so the 1 given for Kim
  // reads back as 2.
  EXPECT_EQ(At(2, 1, 4).iDifficulty, 2);
  EXPECT_EQ(At(2, 1, 4).iScore, 650);
  EXPECT_TRUE(tScreenLeaderboard::RegisterLocalScore(2, 1, "Ann", 800, 0, false));
  EXPECT_STREQ(At(2, 1, 2).szPlayerName, "P2") << "the older 800 stays above";
  EXPECT_STREQ(At(2, 1, 3).szPlayerName, "Ann");
  // Ann at row 3 pushes out P8, leaving P7 with 300 as the tenth.
  EXPECT_STREQ(At(2, 1, 9).szPlayerName, "P7");
  EXPECT_STREQ(At(2, 0, 0).szPlayerName, "") << "other columns untouched";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(LeaderboardTable, TheAllSeriesAndQuestTablesFollowTheSeriesAndBadPlacesEnterNothing) {
  // Series -1 stands for all series. The last argument then chooses between the two tables behind
  // the series: false gives table 5 and true gives table 6.
  EXPECT_TRUE(tScreenLeaderboard::RegisterLocalScore(-1, 0, "Mega", 50, 0, false));
  EXPECT_TRUE(tScreenLeaderboard::RegisterLocalScore(-1, 2, "Quest", 60, 2, true));
  EXPECT_STREQ(At(5, 0, 0).szPlayerName, "Mega");
  EXPECT_STREQ(At(6, 2, 0).szPlayerName, "Quest");
  // Snapshot of every table, compared after the bad calls to show that none of them wrote
  // anywhere, not just that they returned false.
  const std::vector<uint8_t> Before = Save();
  struct tCase {
    int32_t m_Series, m_Length;
    const char* m_pReport;
  };
  const tCase Cases[] = {{7, 0, "Leaderboard series index out of range"},
                         {-2, 0, "Leaderboard series index out of range"},
                         {0, 3, "Leaderboard length index out of range"},
                         {0, -1, "Leaderboard length index out of range"}};
  for (const tCase& rCase : Cases) {
    m_Asserts.Clear();
    EXPECT_FALSE(tScreenLeaderboard::RegisterLocalScore(rCase.m_Series, rCase.m_Length, "Bad", 9999, 0, false));
    // Builds without asserts record no report, so there the text is not required and the return
    // value alone is tested.
    EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains(rCase.m_pReport)) << rCase.m_Series << " " << rCase.m_Length << m_Asserts.Describe();
  }
  EXPECT_EQ(Save(), Before);
  // The places are table, row, column, each with one index just out of range. -1 is refused as a
  // table here, although RegisterLocalScore accepts it as a series.
  for (const auto& Place : std::vector<std::vector<int32_t>>{{7, 0, 0}, {0, 10, 0}, {0, 0, 3}, {-1, 0, 0}}) {
    m_Asserts.Clear();
    EXPECT_EQ(tScreenLeaderboard::GetLocalScore(Place[0], Place[1], Place[2]), nullptr);
    EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("Leaderboard entry out of range")) << m_Asserts.Describe();
    if (kAssertsOn) {
      EXPECT_EQ(m_Asserts.Last().m_Level, ASSERT_ERROR);
    }
  }
}

TEST_F(LeaderboardTable, ALongNameIsReportedAndStoredInAtMost48Bytes) {
  const std::string Name48(48, 'a'), Name49(49, 'b');
  // 48 characters raise no report, yet the last one gives way to the terminator, so 47 are stored.
  EXPECT_TRUE(tScreenLeaderboard::RegisterLocalScore(0, 0, Name48.c_str(), 10, 0, false));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_TRUE(tScreenLeaderboard::RegisterLocalScore(0, 0, Name49.c_str(), 20, 0, false));
  EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("Leaderboard name > 48 characters: truncating!")) << m_Asserts.Describe();
  // The 49-character name has the higher score, 20 against 10, so it is in row 0 and the
  // 48-character name has moved to row 1. Both end up 47 characters long.
  EXPECT_EQ(std::strlen(At(0, 0, 0).szPlayerName), 47u);
  EXPECT_EQ(std::strlen(At(0, 0, 1).szPlayerName), 47u);
  EXPECT_EQ(At(0, 0, 0).szPlayerName[48], 0) << "the rest of the field as it was";
}

TEST_F(LeaderboardTable, TheSampleEntriesFillEveryRecord) {
  const std::string Sample = ReadSample();
  ASSERT_FALSE(Sample.empty());
  Read(Sample);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // 7 tables of 3 columns and 10 rows make 210 records. The cleared state has empty names, so a
  // non-empty name shows that the record was filled from the file.
  for (int32_t Table = 0; Table < 7; ++Table)
    for (int32_t Column = 0; Column < 3; ++Column)
      for (int32_t Row = 0; Row < 10; ++Row) {
        const tScores& r = At(Table, Column, Row);
        EXPECT_EQ(r.iRank, Row + 1) << Table << Column << Row;
        EXPECT_NE(r.szPlayerName[0], 0) << Table << Column << Row;
        EXPECT_GE(r.iDifficulty, 1);
        EXPECT_LE(r.iDifficulty, 3);
      }
  EXPECT_STREQ(At(0, 0, 0).szPlayerName, "Dov H.");
  EXPECT_EQ(At(0, 0, 0).iScore, 9000);
}

// Each case is parsed into cleared tables, and the names in the first column of table 0 are
// counted. A broken line stops the reading but does not undo the lines before it, so in the first
// case Ann stays and Cid, after the faulty Bob, is not reached.
TEST_F(LeaderboardTable, BrokenEntriesEndTheReadingKeepingWhatCameBefore) {
  struct tCase {
    const char* m_pName;
    std::string m_Text;
    int32_t m_Entered;
    bool m_bReported;
  };
  const tCase Cases[] = {
      {"two numbers", "Ann, 5, 1\nBob, 4\nCid, 3, 0\n", 1, true},
      {"no comma after the name", "Ann, 5, 1\nBob 4 1\n", 1, true},
      {"no alphanumeric character", ",,, \n -- \n", 0, false},
      {"last line without a break", "Ann, 5, 1\nBob, 4, 2", 2, false},
      // Past the end the scan starts again at the second character.
      {"numbers beyond 32 bits, read again", "Ann, 99999999999, 1\n", 10, false},
      {"a one-byte file", ",", 0, false},
  };
  for (const tCase& rCase : Cases) {
    tScreenLeaderboard::ClearScores();
    m_Asserts.Clear();
    Read(rCase.m_Text);
    int32_t Entered = 0;
    for (int32_t Row = 0; Row < 10; ++Row) Entered += At(0, 0, Row).szPlayerName[0] != 0 ? 1 : 0;
    EXPECT_EQ(Entered, rCase.m_Entered) << rCase.m_pName;
    // Compared for equality, so a report in a case that should be silent fails as well as a
    // missing one.
    EXPECT_EQ(m_Asserts.Contains("Error parsing scores.txt! - Leaderboard may be blank"), kAssertsOn && rCase.m_bReported)
        << rCase.m_pName << m_Asserts.Describe();
  }
  tScreenLeaderboard::ClearScores();
  // The overflowing line is read once more on its own to look at the values: the number is held at
  // INT32_MAX, and the second row has the name without its first letter because the repeated scan
  // starts one character in.
  Read("Ann, 99999999999, 1\n");
  EXPECT_EQ(At(0, 0, 0).iScore, INT32_MAX);
  EXPECT_STREQ(At(0, 0, 1).szPlayerName, "nn");
}

TEST_F(LeaderboardTable, TheChunkIsBigEndianRecordsAndLoadsBackWithNamesTerminated) {
  tScreenLeaderboard::RegisterLocalScore(0, 0, "Kim", 0x01020304, 2, false);
  std::vector<uint8_t> Bytes = Save();
  // One record is 64 bytes: the name in bytes 0 to 51, the score in 52 to 55, the difficulty in 56
  // to 59 and the rank in 60 to 63, with the high byte first. The score 0x01020304 makes the byte
  // order visible, and difficulty 2 is stored as 3.
  const uint8_t Golden[64] = {'K', 'i', 'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0,   0,   0,   0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 3, 0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(Bytes.data(), Golden, sizeof(Golden)), 0);
  // The empty records moved down by the entry each gained a rank.
  const uint8_t MovedEmpty[64] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(Bytes.data() + 64, MovedEmpty, sizeof(MovedEmpty)), 0);
  // Ten records of 64 bytes make 640, so everything after the first column must still be zero.
  for (size_t i = 640; i < Bytes.size(); ++i) ASSERT_EQ(Bytes[i], 0) << i;
  // Another set of names, unterminated in the file.
  std::vector<uint8_t> Loaded = Bytes;
  // Fills the whole 52-byte name of the second record, leaving no terminator. The load has to
  // supply one in the last byte, which is why 51 characters are expected below.
  std::memset(Loaded.data() + 64, 'z', 52);
  const std::vector<uint8_t> Given = Loaded;
  tScreenLeaderboard::ClearScores();
  EXPECT_TRUE(tScreenLeaderboard::LoadLeaderboard(Loaded.data(), tScreenLeaderboard::CHUNK_SIZE, nullptr));
  EXPECT_EQ(Loaded, Given) << "the load leaves its input alone";
  EXPECT_STREQ(At(0, 0, 0).szPlayerName, "Kim");
  EXPECT_EQ(At(0, 0, 0).iScore, 0x01020304);
  EXPECT_EQ(At(0, 0, 0).iDifficulty, 3);
  EXPECT_EQ(std::strlen(At(0, 0, 1).szPlayerName), 51u);
  m_Asserts.Clear();
  // A size other than CHUNK_SIZE is refused before it can count as a load.
  EXPECT_FALSE(tScreenLeaderboard::LoadLeaderboard(Loaded.data(), 100, nullptr));
  EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("Save game size mismatch"));
}

// Adds the leaderboard screen to the table fixture. A test calls Enter to choose a table and
// Update to finish loading it, then reads what the screen would show from m_pDS. The sample
// entries are read in first, so every local record has something to display.
class LeaderboardScreen : public LeaderboardTable {
 protected:
  void SetUp() override {
    LeaderboardTable::SetUp();
    m_pScreen = MakeScreen("leaderboards");
    tScreenLeaderboard::InitialisePostLoad();
    m_pDS = tScreenLeaderboard::m_pScreenLeaderboardScoresDS;
    Read(ReadSample());
    m_Asserts.Clear();
  }
  void TearDown() override {
    // Leaving comes before the screen pointer is cleared and the base fixture is torn down. In
    // release builds a test may have left already, so leaving a second time has to work.
    tScreenLeaderboard::LeaderboardLeave(m_pScreen, 0, nullptr, nullptr, nullptr);
    tScreenLeaderboard::m_pScreen = nullptr;
    LeaderboardTable::TearDown();
  }
  void Enter(int32_t Table) {
    tScreenLeaderboard::LeaderboardEnter(m_pScreen, Table, nullptr, nullptr, nullptr);
  }
  // The loading step sits in a different handler in each build: LeaderboardPostRender in release
  // builds and LeaderboardUpdate otherwise. Tests go through this helper to stay independent of
  // that.
  void Update() {
#if ORBIAN_RELEASE_BUILD
    tScreenLeaderboard::LeaderboardPostRender(m_pScreen, 0, nullptr, nullptr, nullptr);
#else
    tScreenLeaderboard::LeaderboardUpdate(m_pScreen, 0, nullptr, nullptr, nullptr);
#endif
  }
  // Reads one column's variable at the current row, so SetIndex must have been called on m_pDS
  // first. Text below works the same way.
  int32_t Var(uint32_t ID, int32_t Column) const { return Int(m_pDS, tScreenLeaderboard::ColumnID(ID, Column)); }
  std::string Text(uint32_t ID, int32_t Column) const { return Str(m_pDS, tScreenLeaderboard::ColumnID(ID, Column)); }

  tMLScreen* m_pScreen = nullptr;
  tMLDS* m_pDS = nullptr;
};

TEST_F(LeaderboardScreen, ASeriesTableShowsItsEntriesWithMedalsAndFadingRows) {
  Enter(0);
  EXPECT_EQ(Str(m_pDS, tScreenLeaderboard::ID_TABLE_TITLE), "Series 0");
  EXPECT_EQ(Int(m_pDS, tScreenLeaderboard::ID_TABLE_STYLE), 1);
  EXPECT_EQ(Str(m_pDS, tScreenLeaderboard::ID_TITLE_SHORT), "quiz_short_round");
  EXPECT_EQ(Str(m_pDS, tScreenLeaderboard::ID_TITLE_LONG), "quiz_long_round");
  EXPECT_EQ(Int(m_pDS, tScreenLeaderboard::ID_LOADING), 1);
  // While loading, the rows are placeholders.
  for (int32_t Row : {0, 9}) {
    m_pDS->SetIndex(Row, nullptr);
    EXPECT_EQ(Text(tScreenLeaderboard::ID_NAME, 1), "---");
    // The low byte is the alpha and the upper three are white. It falls by 12 a row, from 136 in
    // row 0 to 28 in row 9.
    EXPECT_EQ(Var(tScreenLeaderboard::ID_ALPHA, 1), static_cast<int32_t>(0xFFFFFF00u | (136 - 12 * Row)));
    EXPECT_EQ(Var(tScreenLeaderboard::ID_DIFFICULTY, 1), 1);
  }
  Update();
  EXPECT_EQ(Int(m_pDS, tScreenLeaderboard::ID_LOADING), 0);
  EXPECT_EQ(Int(m_pDS, tScreenLeaderboard::ID_FILTER_ENABLED), 0) << "nobody is signed in";
  EXPECT_EQ(Str(m_pDS, tScreenLeaderboard::ID_FILTER_TEXT), "scores_local");
  const uint32_t Palette = tDBPackage::Get().GetSeries(0)->GetPaletteColour(0);
  // The fourth entry is empty and serves every row from the fourth on, since just the first three
  // places get a medal.
  const char* const Medals[4] = {"..\\..\\..\\menu\\items\\gold_medal", "..\\..\\..\\menu\\items\\silver_medal",
                                 "..\\..\\..\\menu\\items\\bronze_medal", ""};
  for (int32_t Row = 0; Row < 10; ++Row) {
    m_pDS->SetIndex(Row, nullptr);
    for (int32_t Column = 0; Column < 3; ++Column) {
      EXPECT_EQ(Text(tScreenLeaderboard::ID_NAME, Column), At(0, Column, Row).szPlayerName);
      EXPECT_EQ(Var(tScreenLeaderboard::ID_SCORE, Column), At(0, Column, Row).iScore);
      EXPECT_EQ(Var(tScreenLeaderboard::ID_RANK, Column), Row + 1);
      EXPECT_EQ(Var(tScreenLeaderboard::ID_DIFFICULTY, Column), At(0, Column, Row).iDifficulty);
      EXPECT_EQ(Text(tScreenLeaderboard::ID_MEDAL, Column), Medals[Row < 3 ? Row : 3]);
      // Once loaded, the colour comes from the series palette with its low byte replaced by the
      // alpha, which runs from 255 in row 0 down to 30 in row 9.
      EXPECT_EQ(Var(tScreenLeaderboard::ID_ALPHA, Column), static_cast<int32_t>((Palette & 0xFFFFFF00u) | (255 - 25 * Row)));
      EXPECT_EQ(Var(tScreenLeaderboard::ID_ENABLE, Column), 1);
    }
  }
  EXPECT_EQ(ScreenReports(), "");
}

TEST_F(LeaderboardScreen, TheAllSeriesAndQuestTablesHaveTheirTitlesAndColumns) {
  Enter(5);
  Update();
  EXPECT_EQ(Str(m_pDS, tScreenLeaderboard::ID_TABLE_TITLE), "mega_quiz_title");
  EXPECT_EQ(Str(m_pDS, tScreenLeaderboard::ID_TITLE_NORMAL), "quiz_medium_round");
  m_pDS->SetIndex(1, nullptr);
  // The all-series table has no series palette to take a colour from, so the value is the alpha
  // alone: 255 - 25 for row 1.
  EXPECT_EQ(Var(tScreenLeaderboard::ID_ALPHA, 0), 230) << "black with the row's alpha";
  EXPECT_EQ(Var(tScreenLeaderboard::ID_DIFFICULTY, 0), At(5, 0, 1).iDifficulty);
  Enter(6);
  Update();
  EXPECT_EQ(Str(m_pDS, tScreenLeaderboard::ID_TABLE_TITLE), "quest_leaderboard");
  EXPECT_EQ(Int(m_pDS, tScreenLeaderboard::ID_TABLE_STYLE), 7);
  EXPECT_EQ(Str(m_pDS, tScreenLeaderboard::ID_TITLE_SHORT), "game_difficulty_easy");
  EXPECT_EQ(Str(m_pDS, tScreenLeaderboard::ID_TITLE_LONG), "game_difficulty_hard");
  for (int32_t Row = 0; Row < 10; ++Row) {
    m_pDS->SetIndex(Row, nullptr);
    for (int32_t Column = 0; Column < 3; ++Column) {
      // The quest columns are themselves the difficulties, as their titles show, so the entries
      // display 0 even though the stored records hold 1 to 3.
      EXPECT_EQ(Var(tScreenLeaderboard::ID_DIFFICULTY, Column), 0);
      EXPECT_EQ(Text(tScreenLeaderboard::ID_NAME, Column), At(6, Column, Row).szPlayerName);
    }
  }
}

TEST_F(LeaderboardScreen, TheLocalTableNeitherPagesNorFiltersAndABadTableShowsEmptyRows) {
  Enter(1);
  Update();
  tMLBaseControl* pDown = MakeButton("page_down", 1);
  // Paging is refused for local scores: the request is reported and the page stays at 0.
  tScreenLeaderboard::OnPageUpDown(pDown, nullptr, ACTION_MAINACTION, 0, m_pDS);
  EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("Cannot scroll on local leaderboard")) << m_Asserts.Describe();
  EXPECT_EQ(Int(m_pDS, tScreenLeaderboard::ID_PAGE), 0);
  // The filter moves to an online source, which the next update takes back.
  tScreenLeaderboard::OnFilterSelect(pDown, nullptr, ACTION_MAINACTION, 0, m_pDS);
  EXPECT_EQ(Int(m_pDS, tScreenLeaderboard::ID_SOURCE_PENDING), 1);
  Update();
  // A second update makes sure the state has settled: source 0 again, nothing loading and the rows
  // of table 1 back in place.
  Update();
  EXPECT_EQ(Int(m_pDS, tScreenLeaderboard::ID_SOURCE_CURRENT), 0);
  EXPECT_EQ(Int(m_pDS, tScreenLeaderboard::ID_LOADING), 0);
  m_pDS->SetIndex(0, nullptr);
  EXPECT_EQ(Text(tScreenLeaderboard::ID_NAME, 0), At(1, 0, 0).szPlayerName);

  // Drops the paging report, so that what is found next comes from entering table 9, which lies
  // beyond the last table, 6.
  m_Asserts.Clear();
  Enter(9);
  Update();
  EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("Leaderboard table index out of range")) << m_Asserts.Describe();
  m_pDS->SetIndex(0, nullptr);
  // A bad table does not stop the screen. Its rows are switched off instead of showing entries
  // from another table.
  for (int32_t Column = 0; Column < 3; ++Column) EXPECT_EQ(Var(tScreenLeaderboard::ID_ENABLE, Column), 0);
}

#if ORBIAN_RELEASE_BUILD
TEST_F(LeaderboardScreen, ReleaseBackGoesBackOnceAndTheCableCallbackIsJoinedWhileShown) {
  tMLScreen* pHub = MakeScreen("series selection");
  // The hub goes into the history first, so that going back from the leaderboards has a screen to
  // return to.
  tMLHistory::GoTo(pHub, 2, nullptr, true);
  tMLHistory::GoTo(m_pScreen, 0, nullptr, true);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), m_pScreen);
  tQFCallBack::tQFCallBackFn* pJoined = g_QFCB_NetworkCableRemoved.GetFirstFn();
  ASSERT_NE(pJoined, nullptr);
  EXPECT_EQ(pJoined->m_pFn, &tScreenLeaderboard::NetworkCableRemoved);
  tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BACK);
  tScreenLeaderboard::LeaderboardUpdate(m_pScreen, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(0) & tQFInput::ACTION_BACK, 0u) << "consumed";
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pHub);
  // The button was consumed by the first update, so a second one must not step back again.
  tScreenLeaderboard::LeaderboardUpdate(m_pScreen, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pHub) << "once";
  // Walks the whole callback list and counts the matches, so a result of 0 proves that no copy is
  // left anywhere, not merely that the first entry is a different one.
  const auto Joined = [] {
    int32_t Count = 0;
    for (tQFCallBack::tQFCallBackFn* p = g_QFCB_NetworkCableRemoved.GetFirstFn(); p; p = p->GetNext())
      Count += p->m_pFn == &tScreenLeaderboard::NetworkCableRemoved ? 1 : 0;
    return Count;
  };
  tScreenLeaderboard::LeaderboardLeave(m_pScreen, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Joined(), 0) << "removed on leaving";
}
#endif

}  // namespace

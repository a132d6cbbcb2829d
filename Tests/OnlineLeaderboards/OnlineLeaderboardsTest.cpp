// The online leaderboards without an online service: every state answer and
// the column guard of GetQuery.
#include <gtest/gtest.h>

#include "OnlineLeaderboards/OnlineLeaderboards.h"
#include "Support/AssertRecorder.h"

TEST(OnlineStubs, TheLeaderboardsReportNoServiceAndStartNothing) {
  AssertRecorder Asserts;
  tOnlineLeaderboards Boards;
  EXPECT_EQ(Boards.StartDownload(nullptr, tQFLeaderboard::Complete, 1, true), 0) << "a fresh object is Initialised";
  EXPECT_EQ(Boards.Process(), 0);
  EXPECT_EQ(Boards.SubmitQuery(), 0);
  EXPECT_EQ(Boards.GetState(), 5);
  EXPECT_EQ(Boards.StartDownload(nullptr, tQFLeaderboard::XB360Friends, 1, false), 5);
  EXPECT_EQ(Boards.SubmitQuery(), 5);
  EXPECT_EQ(Boards.Process(), 5);
  for (int32_t Column = 0; Column < tOnlineLeaderboards::NUM_COLUMNS; ++Column)
    EXPECT_EQ(Boards.GetQuery(Column), nullptr) << Column;
  tOnlineLeaderboards::StartUpload(nullptr, 0, 100, true);
  EXPECT_EQ(Boards.Process(), 5) << "an upload changes nothing";
  Boards.Reset();
  EXPECT_EQ(Boards.Process(), 0);
  EXPECT_EQ(Boards.GetQuery(2), nullptr) << "no query is ever made";
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
  EXPECT_EQ(tOnlineLeaderboards::Get().GetState(), 5) << "the program's object too";
}

// An index outside the three columns is reported and answers null, never
// reading past the array.
TEST(OnlineStubs, AColumnOutsideTheTableIsReportedAndAnswersNull) {
  AssertRecorder Asserts;
  tOnlineLeaderboards Boards;
  for (int32_t Column : {3, -1, 1000000}) {
    Asserts.Clear();
    EXPECT_EQ(Boards.GetQuery(Column), nullptr) << Column;
#if !ORBIAN_RELEASE_BUILD
    EXPECT_TRUE(Asserts.Contains("column index out of range")) << Column << Asserts.Describe();
    EXPECT_EQ(Asserts.Last().m_Level, ASSERT_IMPORTANT);
#endif
  }
}

#if ORBIAN_RELEASE_BUILD
// The release build's download by name answers a running state and releases
// nothing then; cancelling outside a download changes no state; no query is
// ever pending.
TEST(OnlineStubs, TheReleaseDownloadsCancelAndPendingQueriesStayIdle) {
  AssertRecorder Asserts;
  tOnlineLeaderboards Boards;
  Boards.CancelAllDownloads();
  EXPECT_EQ(Boards.StartDownload(nullptr, tQFLeaderboard::Complete, "quiz_all", false), 0);
  EXPECT_FALSE(Boards.AreQueriesPending());
  EXPECT_EQ(Boards.GetState(), 5);
  EXPECT_EQ(Boards.StartDownload(nullptr, tQFLeaderboard::XB360Friends, "quest", true), 5);
  Boards.CancelAllDownloads();
  EXPECT_EQ(Boards.Process(), 5) << "only a download is cancelled";
  EXPECT_FALSE(Boards.AreQueriesPending());
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}
#endif

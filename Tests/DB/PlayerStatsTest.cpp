// The progression's statistics for the award rules: the recorders, the
// profile queries (menu user 0's player only) and the guest queries (a
// session gamer only: none on this console).
#include "Jigsaw/JigsawLogic.h"
#include "Jigsaw/JigsawManager.h"
#include "ProgressionFixture.h"

namespace {

using tProgression = tDBPackage::tProgression;

// Works on the quest database with two distinct player pointers. Whichever of them a recorder is
// given, the tests expect the result in guest record 0, which First() returns.
class PlayerStats : public ProgressionTest {
 protected:
  void SetUp() override {
    // The base fixture has to be set up before the quest is loaded into it.
    ProgressionTest::SetUp();
    LoadQuest();
  }
  tGuestProfileData& First() { return Record().m_GuestProfile[0]; }
  // Two players of the online service: any non-null pointers.
  int m_PlayerA = 0;
  int m_PlayerB = 0;
};

TEST_F(PlayerStats, FastAnswersAndJigsawsTogether) {
  P().FastAnswer(&m_PlayerA);
  // Saved() answers for the time since it was last asked, so each check covers just the calls
  // between it and the one before. Leaving a check out would change the answer of the next.
  EXPECT_TRUE(Saved());
  P().FastAnswer(&m_PlayerB);
  EXPECT_FALSE(Saved()) << "only the first fast answer ever saves";
  EXPECT_EQ(First().m_NumFastAnswers, 2);
  P().CompletedMultiplayerJigsaw(&m_PlayerB);
  EXPECT_TRUE(Saved());
  EXPECT_EQ(First().m_NumMPJigsawsCompleted, 1);
  // A null player records nothing.
  P().FastAnswer(nullptr);
  P().CompletedMultiplayerJigsaw(nullptr);
  EXPECT_FALSE(Saved());
  EXPECT_EQ(First().m_NumFastAnswers, 2);
  EXPECT_EQ(First().m_NumMPJigsawsCompleted, 1);
  EXPECT_EQ(P().GetGuestProfileData(&m_PlayerA), &First());
  // With the second argument true, even a null player is given record 0.
  EXPECT_EQ(P().GetGuestProfileData(nullptr, true), &First());
}

// Plays a list of games into one record, so each row's expected best scores depend on the rows
// above it. The easy win is tried afterwards, with null players, which this recorder accepts.
TEST_F(PlayerStats, QuizResults) {
  const struct {
    const char* m_pName;
    int32_t m_Series, m_Length, m_Difficulty, m_Score;
    bool m_bMulti, m_bTeam, m_bWinner;
    // The two best scores expected after the step, not what the step itself adds.
    int32_t m_BestShort, m_BestLongHardMega;
  } Steps[] = {
      {"short team game of 2,699", 0, 0, 1, 2699, true, true, false, 0, 0},
      {"2,700 beats it", 0, 0, 1, 2700, true, true, false, 2700, 0},
      {"2,800 not as a team game", 0, 0, 1, 2800, true, false, false, 2700, 0},
      {"2,750 beats 2,700", 0, 0, 1, 2750, true, true, true, 2750, 0},
      {"long adult mega of 3,500", 4, 2, 2, 3500, true, true, true, 2750, 3500},
      {"then 3,300 is stored", 4, 2, 2, 3300, false, false, false, 2750, 3300},
      {"3,199 is not", 4, 2, 2, 3199, true, true, false, 2750, 3300},
      {"nor a single series", 1, 2, 2, 3400, true, true, false, 2750, 3300},
  };
  // A short score needs a team game and at least 2,700: 2,699 is refused, and so is 2,800 without
  // a team. A long score needs series 4 and is replaced rather than kept as a maximum, since 3,300
  // takes the place of 3,500 while 3,199 is refused.
  for (const auto& s : Steps) {
    P().SetQuizAchievementProgress(&m_PlayerA, s.m_Series, s.m_Length, s.m_Difficulty, s.m_Score, s.m_bMulti,
                                   s.m_bTeam, s.m_bWinner);
    // Each game saves, including those that leave both best scores as they were, because other
    // statistics still change.
    EXPECT_TRUE(Saved()) << s.m_pName;
    EXPECT_EQ(First().m_BestMPShortQuizScore, s.m_BestShort) << s.m_pName;
    EXPECT_EQ(First().m_BestLongHardMegaQuizScore, s.m_BestLongHardMega) << s.m_pName;
  }
  // Seven of the eight steps are multiplayer; the 3,300 game is not.
  EXPECT_EQ(First().m_NumMPQuizGamesPlayed, 7);
  // The wins are the 2,750 and the 3,500 game, and the second of them also sets the long mega
  // flag.
  EXPECT_EQ(First().m_NumMPQuizGamesWon, 2);
  EXPECT_TRUE(First().m_bPlayedLongQuiz);
  EXPECT_FALSE(First().m_bPlayedMediumQuiz);
  EXPECT_TRUE(First().m_bWonLongMegaQuiz);
  EXPECT_FALSE(First().m_bWonEasyQuiz) << "no child's game yet";

  // An easy win: a child's short multi-team game of 2,500.
  P().SetQuizAchievementProgress(nullptr, 0, 0, 0, 2499, true, false, true);
  EXPECT_FALSE(First().m_bWonEasyQuiz);
  P().SetQuizAchievementProgress(nullptr, 0, 1, 0, 2500, true, false, true);
  EXPECT_FALSE(First().m_bWonEasyQuiz) << "medium";
  EXPECT_TRUE(First().m_bPlayedMediumQuiz);
  P().SetQuizAchievementProgress(nullptr, 0, 0, 0, 2500, false, false, true);
  EXPECT_FALSE(First().m_bWonEasyQuiz) << "one team";
  // The winner argument is false and the flag is set all the same: the score, the length, the
  // difficulty and having several teams decide it.
  P().SetQuizAchievementProgress(nullptr, 0, 0, 0, 2500, true, false, false);
  EXPECT_TRUE(First().m_bWonEasyQuiz);
}

// Three losses, a win and another loss leave a run of 1, since the win sets the run back to 0,
// while the total of losses stays at 4. Unlike a fast answer, a card game counts for a null player
// too.
TEST_F(PlayerStats, CardGames) {
  for (int i = 0; i < 3; ++i) P().LostZanticGame(&m_PlayerA);
  P().WonZanticGame(&m_PlayerB, false);
  P().LostZanticGame(nullptr);
  EXPECT_EQ(First().m_NumZanticGamesLostInARow, 1);
  EXPECT_EQ(First().m_NumZanticGamesLost, 4);
  EXPECT_EQ(First().m_NumZanticGamesWon, 1);
  EXPECT_FALSE(First().m_bPerfectGameWon);
  P().WonZanticGame(nullptr, true);
  P().ZanticTieBreakerWon(nullptr);
  EXPECT_TRUE(First().m_bPerfectGameWon);
  EXPECT_TRUE(First().m_bZanticTieBreakWon);
  EXPECT_EQ(Record().m_NumZanticGamesLostInARow, 0) << "the record's own count is not the statistics'";
}

TEST_F(PlayerStats, GuestQueriesAnswerNothingWithoutAGamer) {
  tGuestProfileData& g = First();
  // The values follow the record's field order, and those behind the queries are not zero. A 0
  // from a query therefore comes from the missing gamer and not from an empty record. The fourth
  // value, 5, is the jigsaw count expected below.
  g = {0, 3, 4, 5, 2800, 3300, 12, 2, 6, 7, true, true, true, true, true, true};
  // Every input user, members of a team included, with menu user 0 bound.
  tGameSession* pSession = tGameSession::Get();
  pSession->SetGameMode(tGameSession::Quiz);
  // Input users 0 and 2 join a team each and 1 and 3 stay out, so the loop over four players asks
  // for members and non-members alike.
  pSession->GetTeam(0)->AddMember(pSession->GetParticipant(pSession->AddParticipant(0)));
  pSession->GetTeam(1)->AddMember(pSession->GetParticipant(pSession->AddParticipant(2)));
  tMenuLib::Get()->SetCurrentUser(0, 0);
  // The queries share one signature, a player and a parameter giving a number, so they can be
  // called through a table.
  const tProgression::tQuery Guests[] = {
      &tProgression::GetNumMultiplayerQuizModeGamesWon, &tProgression::GetNumMultiplayerQuizModeGamesPlayed,
      &tProgression::GetNumFastAnswers,                 &tProgression::GetPlayedMediumQuiz,
      &tProgression::GetPlayedLongQuiz,                 &tProgression::GetWonLongMegaQuiz,
      &tProgression::GetWonEasyQuiz,                    &tProgression::GetBestShortMultiplayerQuizScore,
      &tProgression::GetBestLongHardMegaQuizScore,      &tProgression::GetTieBreakerWon,
      &tProgression::GetFullHouse,                      &tProgression::GetNumZanticGamesWon,
      &tProgression::GetNumZanticGamesLost};
  for (int32_t Player = 0; Player < 4; ++Player) {
    for (size_t q = 0; q < sizeof(Guests) / sizeof(Guests[0]); ++q)
      EXPECT_EQ((P().*Guests[q])(Player, 0), 0) << "query " << q << ", player " << Player;
    // The multi-team jigsaw count is the first record's, whoever asks.
    EXPECT_EQ(P().GetNumMultiplayerJigsawCompleted(Player, 0), 5) << Player;
  }
}

TEST_F(PlayerStats, ProfileQueries) {
  // Series 11 (index 0): episodes 1 and 5 completed with 10, 2 played and
  // failed; the jigsaw completed, one slide puzzle of two, the squares
  // puzzle unlocked and completed.
  for (int32_t ID : {1, 5}) {
    ASSERT_TRUE(P().SetQuizScore(Episode(ID), 0, 10, 0, 0));
    ASSERT_EQ(P().EpisodeCompleted(Episode(ID), 10), tProgression::EPISODE_COMPLETED);
  }
  // Episode 2 is the single one marked as played. Its score of 0 makes it the failed quiz, and it
  // accounts for the 1 under "played in series 11".
  P().EpisodePlayed(Episode(2));
  P().SetQuizScore(Episode(2), 0, 0, 0, 0);
  const tDBSeries* s = m_DB.GetSeries(0);
  P().PuzzleCompleted(s->GetPuzzle(0, tDBPackage::Jigsaw));
  P().PuzzleCompleted(s->GetPuzzle(1, tDBPackage::SlidePuzzle));
  P().SlidePuzzleUnlocked(s->GetPuzzle(1, tDBPackage::SlidePuzzle));
  P().SquarePuzzleUnlocked(s->GetPuzzle(0, tDBPackage::Squares));
  P().PuzzleCompleted(s->GetPuzzle(0, tDBPackage::Squares));
  P().EarntFastestPuzzle();
  P().CrypticClueCompleted(Episode(3)->GetCrypticClue());  // and the two perfect quizzes earned a card
  // Series 11 (index 0) keeps the catalogue's 116 withheld pieces.
  JigsawManager::GenerateJigsaws();
  // The names in the three places of board 0 differ in case alone and still count as one winner.
  // Board 6 has just its first place filled so far and must not count.
  SetLeader(0, 0, "KIM");
  SetLeader(0, 1, "kim");
  SetLeader(0, 2, "Kim");
  SetLeader(6, 0, "Kim");

  // The parameter's meaning depends on the query: a puzzle type, a jigsaw level or a series ID,
  // and 0 where none is needed. The percentage is 20 points out of 60, or 33 with the fraction
  // dropped. A series without puzzles counts as complete, but an unknown series does not.
  const struct {
    const char* m_pName;
    tProgression::tQuery m_pQuery;
    int32_t m_Parameter;
    int32_t m_Expected;
  } Cases[] = {
      {"jigsaws completed", &tProgression::GetNumPuzzlesCompleted, tDBPackage::Jigsaw, 1},
      {"slide puzzles completed", &tProgression::GetNumPuzzlesCompleted, tDBPackage::SlidePuzzle, 1},
      {"puzzles completed", &tProgression::GetTotalNumPuzzlesCompleted, 0, 3},
      {"jigsaws at level 2", &tProgression::GetCompletedJigsawsAtLevel, 2, 1},
      {"jigsaws at level 3", &tProgression::GetCompletedJigsawsAtLevel, 3, 0},
      {"a failed quiz", &tProgression::GetQuizFail, 0, 1},
      {"episodes completed", &tProgression::GetNumEpisodesCompleted, 0, 2},
      {"in series 11", &tProgression::GetNumEpisodesCompletedInSeries, 11, 2},
      {"in series 12", &tProgression::GetNumEpisodesCompletedInSeries, 12, 0},
      {"played in series 11", &tProgression::GetNumEpisodesPlayedInSeries, 11, 1},
      {"series with a slide puzzle", &tProgression::GetNumSeriesWithSliderCompleted, 0, 1},
      {"fastest puzzle", &tProgression::GetEarntFastestPuzzle, 0, 1},
      {"first attempts of 10", &tProgression::GetNumFirstAttemptMaxScores, 0, 2},
      {"percentage", &tProgression::GetUserPercentComplete, 0, 33},
      {"pieces left in series 11", &tProgression::GetRemainingMissingPiecesForSeries, 11, 116},
      {"pieces left in no series", &tProgression::GetRemainingMissingPiecesForSeries, 7, -1},
      {"all puzzles of 11", &tProgression::GetPuzzlesCompleteInSeries, 11, 0},
      {"all puzzles of 12 (it has none)", &tProgression::GetPuzzlesCompleteInSeries, 12, 1},
      {"all puzzles of no series", &tProgression::GetPuzzlesCompleteInSeries, 99, 0},
      {"leaderboard of 11", &tProgression::GetLeaderboardWinnerForSeries, 11, 1},
      {"leaderboard of 12", &tProgression::GetLeaderboardWinnerForSeries, 12, 0},
      {"leaderboard 6 for no series", &tProgression::GetLeaderboardWinnerForSeries, -1, 0},
      {"squares unlocked in 11", &tProgression::GetNumSquarePuzzlesUnlocked, 11, 1},
      {"slide puzzles unlocked", &tProgression::GetNumSlidePuzzlesUnlocked, 0, 1},
      {"cards", &tProgression::GetNumZanticCardsUnlocked, 0, 1},
      {"clues", &tProgression::GetDecryptedCount, 0, 1},
  };
  // Menu user 0 plays with input user 2: only player 2 has the profile.
  tMenuLib::Get()->SetCurrentUser(0, 2);
  // Input user 1 is bound as well, but to menu user 1, so the loop below shows that being bound to
  // another menu user is not enough.
  tMenuLib::Get()->SetCurrentUser(1, 1);
  for (const auto& c : Cases) {
    EXPECT_EQ((P().*c.m_pQuery)(2, c.m_Parameter), c.m_Expected) << c.m_pName;
    // An answer of 0 would mean that no pieces are missing, so this query uses -1 for a player
    // without the profile.
    const int32_t Nobody = c.m_pQuery == &tProgression::GetRemainingMissingPiecesForSeries ? -1 : 0;
    for (int32_t Player : {0, 1, 3}) EXPECT_EQ((P().*c.m_pQuery)(Player, c.m_Parameter), Nobody) << c.m_pName;
  }
  // All puzzles of series 11 once the other slide puzzle is done.
  P().PuzzleCompleted(s->GetPuzzle(0, tDBPackage::SlidePuzzle));
  EXPECT_EQ(P().GetPuzzlesCompleteInSeries(2, 11), 1);
  SetLeader(6, 1, "kIM");
  SetLeader(6, 2, "KIm");
  // The parameter -1 selects board 6, whose three places now all carry the name.
  EXPECT_EQ(P().GetLeaderboardWinnerForSeries(2, -1), 1);
  // The whole name must match: a longer one with the same beginning breaks the win.
  SetLeader(6, 2, "Kimberley");
  EXPECT_EQ(P().GetLeaderboardWinnerForSeries(2, -1), 0);
}

// The award variables hand the jigsaw manager the index of the series with
// the id they name.
TEST_F(PlayerStats, RemainingPiecesOfASeriesByItsId) {
  // The IDs differ from the indexes: series 7 stands at index 1. Mixing up the two would ask about
  // the wrong series or none.
  ASSERT_TRUE(Load(R"(
series { series_id 2 }
series { series_id 7 }
series { series_id 3 }
)"));
  tMenuLib::Get()->SetCurrentUser(0, 1);
  // One piece of series index 1's level-2 jigsaw unlocked: 115 left there.
  JigsawManager::GenerateJigsaws();
  // The jigsaws have to be generated before a piece can be unlocked. One unlocked out of 116
  // withheld leaves the 115 compared below.
  ASSERT_TRUE(JigsawManager::GetJigsaw(2, 1, false)->UnlockAPiece());
  // The series ID is part of the variable's name, in round brackets.
  const tAchievementRules::tAwardVariable* pVariable =
      tAchievementRules::Get().FindVariable("[NUM_REMAINING_MISSING_JIGSAW_PIECES(7)]");
  ASSERT_NE(pVariable, nullptr);
  EXPECT_TRUE(pVariable->Test(tAchievementRules::Equals, "115", 1, &P()));
  EXPECT_FALSE(tAchievementRules::Get().FindVariable("[NUM_REMAINING_MISSING_JIGSAW_PIECES(9)]")
                   ->Test(tAchievementRules::Equals, "9", 1, &P()));
  // No series has the ID 9, so the count is -1, and the ID itself must not pass for a count.
  EXPECT_EQ(P().GetRemainingMissingPiecesForSeries(1, 9), -1);
}

}  // namespace

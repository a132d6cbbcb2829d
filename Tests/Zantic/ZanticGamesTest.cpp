// Whole games through the rules alone, over every number of teams, the
// three lengths and series of every kind the content may hold.
#include <random>

#include "DB/DBProgressionRecords.h"
#include "ZanticFixture.h"
#include "ZanticGames.h"

namespace {

// Series 1 to 5 (indices 0 to 4): 30 cards with many ties; 12 cards; 10
// cards of negative values; 8 cards of a two-statistic template; 9 cards
// without pictures, some without statistics or with missing ones.
std::string GamesContent() {
  std::string Out;
  for (int32_t s = 1; s <= 4; ++s)
    Out += "stat { stat_id " + std::to_string(s) + " name_string_id \"Stat " + std::to_string(s) +
           "\" type 0 imperial_unit 6 metric_unit 5 }\n";
  Out += "template { template_id 1 string_id \"Four\" stat_ids [1 2 3 4] }\n";
  Out += "template { template_id 2 string_id \"Two\" stat_ids [3 1] }\n";
  const int32_t Counts[5] = {30, 12, 10, 8, 9};
  // Gathered apart, so that one loop can write both the list inside the series and the records
  // themselves, which follow after all series.
  std::string FactFiles;
  // The ids run on from series to series, 1000 to 1068 for the 69 cards, so no card belongs to two
  // series.
  int32_t FactFileID = 1000;
  for (int32_t Series = 0; Series < 5; ++Series) {
    Out += "series { series_id " + std::to_string(Series + 1) + " card_template_id " + (Series == 3 ? "2" : "1") + "\n";
    for (int32_t c = 0; c < Counts[Series]; ++c, ++FactFileID) {
      Out += "  fact_file { fact_file_id " + std::to_string(FactFileID) + " progression_index " + std::to_string(c) +
             " is_card 1 }\n";
      FactFiles += "fact_file { fact_file_id " + std::to_string(FactFileID) + " name_string_id \"F\" package_id 1\n";
      // In the last series cards 0, 3 and 6 have no statistics, cards 1, 4 and 7 lack statistic 3,
      // and cards 2, 5 and 8 have all four.
      const bool bNoStats = Series == 4 && c % 3 == 0;
      for (int32_t s = 0; s < 4 && !bNoStats; ++s) {
        if (Series == 4 && c % 3 == 1 && s == 2) continue;  // a missing statistic
        // Modulo 5 makes cards five apart in the first series equal in every statistic, so each
        // hand of values occurs six times among the 30. Card 1, statistic 3 gives 7 + 6 = 13, then
        // 3, written as 3.5.
        int32_t Value = (c * 7 + s * 3) % (Series == 0 ? 5 : 11);
        // The extra 1 keeps zero from staying positive: 0 becomes -1 and is written as -1.5, where
        // a plain minus would leave 0.5.
        if (Series == 2) Value = -Value - 1;
        FactFiles += "  stat { stat_id " + std::to_string(s + 1) + " imperial_value 0.0 metric_value " +
                     std::to_string(Value) + ".5 string_id -1 }\n";
      }
      FactFiles += "  series_ids [" + std::to_string(Series + 1) + "] }\n";
    }
    Out += "}\n";
  }
  return Out + FactFiles;
}

class ZanticGames : public ZanticTest {};

TEST_F(ZanticGames, EveryGameEndsByTheRules) {
#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
  // Teams, length and series repeat after 4 * 3 * 5 = 60 seeds, so even the shorter run meets each
  // combination at least three times.
  constexpr uint32_t GAMES = 200;
#else
  constexpr uint32_t GAMES = 2000;
#endif
  // LoadCards itself would unlock series 0 only, so the loop below does it for all five.
  LoadCards(GamesContent(), false);
  for (int32_t Series = 0; Series < 5; ++Series)
    Progression().UnlockAllZanticByCheating(tDBPackage::Get().GetSeries(Series));
  const tGuestProfileData* pGuest = Progression().GetGuestProfileData(nullptr);
  ZanticRecord_SetAnimUpdates(0);
  uint32_t Dealt = 0;
  int64_t Rounds = 0;
  for (uint32_t Seed = 0; Seed < GAMES; ++Seed) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    std::mt19937 Choices(Seed);
    // Seed 17 gives 2 teams, length 1 (17 / 4 = 4, modulo 3) and series 1 (17 / 12 = 1).
    const int32_t Teams = 1 + static_cast<int32_t>(Seed % 4);
    const int32_t Length = static_cast<int32_t>((Seed / 4) % 3);
    const int32_t Series = static_cast<int32_t>((Seed / 12) % 5);
    // Teams of one or two members.
    std::vector<std::vector<int32_t>> Members(static_cast<size_t>(Teams));
    // The first users fill one team each, so no team is empty; each later user joins on a coin
    // toss. With three teams user 3 may join team 0, and with one team all four users can end up
    // in it.
    for (int32_t User = 0; User < 4; ++User)
      if (User < Teams || Choices() % 2) Members[static_cast<size_t>(User % Teams)].push_back(User);
    MakeSession(Members);
    Mgr()->SetSeries(Series);
    Mgr()->SetGameLength(static_cast<tZanticMgr::tGameLength>(Length));
    QFAlgebra_SetRand(Seed);
    // The rules game only adds to this count and clears it on a won round, so a remainder from the
    // previous game has to go.
    ZanticPile() = 0;
    Mgr()->CreateGame();
    ASSERT_TRUE(Mgr()->IsGameRunning());
    // The guest's counters add up over the whole run, so each game is judged by the difference.
    const int32_t WonBefore = pGuest->m_NumZanticGamesWon, LostBefore = pGuest->m_NumZanticGamesLost;

    ZanticRulesGame Game([&Choices](uint32_t Range) { return Range ? Choices() % Range : 0; });
    // The limit turns a game that never ends into a failure of m_bOver instead of a hang.
    const ZanticGameResult Result = Game.Play(10000);
    ASSERT_TRUE(Result.m_Fault.empty()) << Result.m_Fault;
    ASSERT_TRUE(Result.m_bOver) << "no end after " << Result.m_Rounds << " rounds";
    if (!Result.m_bDealt) {
      Mgr()->UpdatePlayerStats();
      EXPECT_EQ(pGuest->m_NumZanticGamesWon, WonBefore);
      EXPECT_EQ(pGuest->m_NumZanticGamesLost, LostBefore);
      Mgr()->ReleaseGame();
      continue;
    }
    ++Dealt;
    Rounds += Result.m_Rounds;
    // Lengths whose entry is 0 or less are not checked against a limit.
    const int32_t Limit = tZanticMgr::anNumRounds[Length];
    if (Limit > 0 && Result.m_Rounds > Limit) {
      // Beyond the limit only in sudden death, which the game checked round by round.
      EXPECT_EQ(Mgr()->GetRoundsLeft(), 0);
    }
    const int32_t Decks = Mgr()->GetNumDecks();
    // The winner comes as a deck type, which has to be turned into a deck index before the packs
    // can be asked.
    const int32_t Winner = Mgr()->GetDeckNum(static_cast<tZanticAnimControl::tDeckType>(Mgr()->GetGameWinner()));
    ASSERT_NE(Winner, tZanticMgr::NONE);
    int32_t Most = 0;
    for (int32_t Deck = 0; Deck < Decks; ++Deck) Most = std::max(Most, Mgr()->GetPlayerCardsRemaining(Deck));
    EXPECT_EQ(Mgr()->GetPlayerCardsRemaining(Winner), Most);
    EXPECT_EQ(Mgr()->GetPlacing(Winner), 1);
    // Places from 1 without gaps; more cards never place lower.
    std::set<int32_t> Places;
    for (int32_t Deck = 0; Deck < Decks; ++Deck) Places.insert(Mgr()->GetPlacing(Deck));
    EXPECT_EQ(*Places.begin(), 1);
    // The set drops shared places, so a last place equal to its size means no gap: 1, 2, 2, 3
    // passes with size 3, while 1, 1, 3 fails with size 2.
    EXPECT_EQ(*Places.rbegin(), static_cast<int32_t>(Places.size()));
    for (int32_t a = 0; a < Decks; ++a) {
      for (int32_t b = 0; b < Decks; ++b) {
        if (Mgr()->GetPlayerCardsRemaining(a) > Mgr()->GetPlayerCardsRemaining(b)) {
          EXPECT_LE(Mgr()->GetPlacing(a), Mgr()->GetPlacing(b)) << a << " over " << b;
        }
      }
    }
    Mgr()->UpdatePlayerStats();
    // Each member of a human team counts, so a winning team of two adds 2. Computer decks are
    // skipped before their team is touched.
    int32_t Won = 0, Lost = 0;
    for (int32_t Deck = 0; Deck < Decks; ++Deck) {
      const tZanticPack* pPack = Mgr()->GetPack(Deck);
      if (pPack->m_bIsAI) continue;
      (Deck == Winner ? Won : Lost) += pPack->m_pTeam->GetCount();
    }
    EXPECT_EQ(pGuest->m_NumZanticGamesWon - WonBefore, Won);
    EXPECT_EQ(pGuest->m_NumZanticGamesLost - LostBefore, Lost);
    Mgr()->ReleaseGame();
    // EXPECT failures do not leave the loop by themselves; stopping here keeps the report to the
    // first failing seed.
    if (HasFatalFailure() || HasNonfatalFailure()) break;
  }
  // Every series of the fixture deals to every number of decks.
  EXPECT_EQ(Dealt, GAMES);
  EXPECT_GT(Rounds, static_cast<int64_t>(GAMES) * 5);
}

}  // namespace

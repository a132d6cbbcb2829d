// The card game's rules: set-up and deal, the roulette, the choices, the
// rounds and the results.
#include <algorithm>
#include <initializer_list>
#include <set>

#include "DB/DBProgressionRecords.h"
#include "QFInput/QFInput.h"
#include "ZanticFixture.h"

// Places a team's members in chosen slots, as the session never does.
struct tGameSessionTeamTestAccess {
  // Slots are filled from 0 in list order, and a null entry leaves its slot empty. Slots past the
  // end of the list keep what they held.
  static void Place(tGameSessionTeam* pTeam, std::initializer_list<const tGameSessionTeam::tParticipant*> Slots) {
    int32_t Slot = 0, Count = 0;
    for (const tGameSessionTeam::tParticipant* pMember : Slots) {
      // The slot advances for a null entry too, otherwise the gaps would close up and the members
      // would sit in slots 0 and 1.
      pTeam->m_pMembers[Slot++] = pMember;
      Count += pMember ? 1 : 0;
    }
    // The count is of members, not of slots used: null, A, null, B gives 2 although the last
    // member sits in slot 3.
    pTeam->m_Count = Count;
  }
};

namespace {

// Fixture for the rule tests. A test starts a game, lays out the decks with SetDeck where the
// cards matter, then calls Choose and PlayRound as a pair for each round. The helpers write the
// manager's own fields, so the selection states and their input are skipped.
class ZanticRules : public ZanticTest {
 protected:
  // A game of n teams over these cards.
  void StartGame(int32_t Teams, const std::vector<ZanticCardRow>& rCards, const std::string& TemplateStats = "1 2 3 4") {
    // The cards are loaded before the teams and the game, because CreateGame deals from what is
    // loaded.
    LoadCards(ZanticContent(rCards, TemplateStats));
    MakeTeams(Teams);
    Mgr()->CreateGame();
    // In a helper this assertion only leaves the helper. The test body runs on after a failure, so
    // later failures may just follow from this one.
    ASSERT_TRUE(Mgr()->IsGameRunning());
  }

  // One round as the states play it: the caller's statistic and every other
  // deck's card position already chosen; reveal, compare, drop the losers as
  // they are shown, then the rest, and hand the cards out.
  void PlayRound() {
    // Choose must have run for this round, since the comparison reads the selections it leaves
    // behind.
    tZanticMgr* pMgr = Mgr();
    pMgr->InitCardCompare();
    while (!pMgr->CardCompareFinished()) {
      const int32_t Challenger = pMgr->GetNextCardComparePlayer();
      // NONE is no deck, so it is stopped here before the cast below could pass it on as a player.
      ASSERT_NE(Challenger, tZanticMgr::NONE);
      pMgr->ShowPlayerCard(static_cast<tZanticMgr::tZanticPlayers>(Challenger));
      pMgr->CompareNextCards();
      // NONE here means the pair tied. Nobody is dropped then, and both cards wait for the loop
      // after the comparisons.
      const int32_t Loser = pMgr->GetCompareEliminatedPlayer();
      if (Loser != tZanticMgr::NONE) pMgr->DropCard(static_cast<tZanticMgr::tZanticPlayers>(Loser));
    }
    // The loop ends because each DropCard changes the next answer of GetNextDropCard. Losers have
    // gone onto the pile already, so the round's winner comes last, which fixes the order of the
    // cards it wins.
    for (int32_t Deck = pMgr->GetNextDropCard(); Deck != tZanticMgr::NONE; Deck = pMgr->GetNextDropCard())
      pMgr->DropCard(static_cast<tZanticMgr::tZanticPlayers>(Deck));
    // This comes last because it hands out the pile, which must be complete by then. After a drawn
    // round the cards stay on the pile instead.
    pMgr->UpdatePlayerCards();
  }

  // The caller picks statistic Stat; every other deck its top card.
  void Choose(int32_t Caller, int32_t Stat) {
    // StartNewRound runs first because it clears the last round's selections and may pass the call
    // to another deck. Setting the caller before it could be undone.
    tZanticMgr* pMgr = Mgr();
    pMgr->StartNewRound();
    pMgr->m_ePlayerInControl = static_cast<tZanticMgr::tZanticPlayers>(Caller);
    for (int32_t Deck = 0; Deck < pMgr->GetNumDecks(); ++Deck) {
      // GetPack only gives a const pack, and the test writes the selection straight into it, past
      // the checks of the menu path.
      tZanticPack* pPack = const_cast<tZanticPack*>(pMgr->GetPack(Deck));
      // One field serves two uses: for the caller it holds a statistic, for the other decks a card
      // position, where 0 is the top card.
      pPack->m_ePlayerSelection = static_cast<tZanticPack::tZanticSelection>(Deck == Caller ? Stat : 0);
      pMgr->SetSelectedCard(static_cast<tZanticMgr::tZanticPlayers>(Deck), tZanticAnimControl::FRONT);
    }
  }

  // Three decks of two cards: deck d plays card d, whose statistic 0 is
  // Values[d], over a card of ones.
  void StartThreeDecks(const std::vector<float>& rValues) {
    // Exactly three values are needed. They become cards 0 to 2 and the ones become cards 3 to 5,
    // so deck d holds d and d + 3. With another count the second card of each deck would be a
    // different one.
    std::vector<ZanticCardRow> Cards;
    for (float Value : rValues) Cards.push_back({{Value, 0, 0, 0}, -1});
    for (int32_t d = 0; d < 3; ++d) Cards.push_back({{1, 1, 1, 1}, -1});
    StartGame(3, Cards);
    for (int32_t d = 0; d < 3; ++d) SetDeck(d, {d, d + 3});
  }

  // Picks the calls for one box animation from the trace. It matches part 0 with inner 0, so a box
  // that moves its three parts in one step is listed once.
  static std::vector<std::string> BoxAnims(int32_t Anim) {
    std::vector<std::string> Out;
    for (const std::string& rCall : ZanticRecord_State().m_AnimCalls)
      if (rCall.rfind("PlayBoxAnim", 0) == 0 && rCall.find(" " + std::to_string(Anim) + " 0 0 ") != std::string::npos)
        Out.push_back(rCall);
    return Out;
  }
};

// Steers every draw: QFAlgebra_Rnd answers s_Draw (modulo its range).
uint32_t s_Draw = 0;
// The draw is read from s_Draw at the moment it is made, so a test sets s_Draw first. Tests
// install the hook around the one call they steer and remove it again, which leaves the deal and
// later draws alone.
bool SteeredDraw(uint32_t, uint32_t* pDraw) {
  *pDraw = s_Draw;
  return true;
}

// Each deck gets cards / decks, rounded down, and the remainder stays out: 30 cards for 4 decks
// give 7 each and leave 2, 29 for 3 give 9 each and leave 2.
TEST_F(ZanticRules, SetUpAndDeal) {
  struct Row {
    int32_t m_Teams, m_Cards, m_PerDeck, m_Undealt;
  };
  for (const Row& r : {Row{1, 30, 15, 0}, Row{2, 30, 15, 0}, Row{3, 30, 10, 0}, Row{4, 30, 7, 2}, Row{3, 29, 9, 2}}) {
    SCOPED_TRACE(std::to_string(r.m_Teams) + " teams, " + std::to_string(r.m_Cards) + " cards");
    StartGame(r.m_Teams, ZanticRisingCards(r.m_Cards));
    // A single team still needs an opponent, so the computer fills a second deck.
    const int32_t Decks = r.m_Teams == 1 ? 2 : r.m_Teams;
    ASSERT_EQ(Mgr()->GetNumDecks(), Decks);
    EXPECT_EQ(Mgr()->GetNumCards(), r.m_Cards);
    std::set<int32_t> Dealt;
    for (int32_t Deck = 0; Deck < Decks; ++Deck) {
      EXPECT_EQ(Mgr()->GetPlayerCardsRemaining(Deck), r.m_PerDeck);
      // The insert fails for a card already in the set, so this catches a card dealt twice, within
      // a deck or across decks.
      for (int32_t Card : DeckCards(Deck)) EXPECT_TRUE(Dealt.insert(Card).second) << Card;
      // Deck index and deck type differ in a game of two: decks 0 and 1 use the types 2 and 3.
      // With three or four decks they are equal.
      EXPECT_EQ(Mgr()->GetDeckType(Deck), Decks == 2 ? Deck + 2 : Deck);
    }
    EXPECT_EQ(static_cast<int32_t>(Dealt.size()), r.m_Cards - r.m_Undealt);
    EXPECT_EQ(Mgr()->GetRoundsLeft(), 20);
    EXPECT_TRUE(Mgr()->AreButtonsReversed());
    EXPECT_EQ(Mgr()->GetGameWinner(), tZanticMgr::NONE);
    // Released inside the loop so that the next row starts from no game at all.
    Mgr()->ReleaseGame();
    EXPECT_EQ(Mgr()->GetNumDecks(), 0);
  }
}

TEST_F(ZanticRules, OneTeamPlaysTheComputerAtTheFront) {
  // Clears the trace so that the exact list compared below holds only what this game's creation
  // asked for.
  ZanticRecord_Reset();
  StartGame(1, ZanticRisingCards(10));
  EXPECT_FALSE(Mgr()->IsDeckAIControlled(0));
  EXPECT_TRUE(Mgr()->IsDeckAIControlled(1));
  // A two-deck game has no deck 4. The question answers false for it instead of reading past the
  // decks.
  EXPECT_FALSE(Mgr()->IsDeckAIControlled(4));
  EXPECT_EQ(Mgr()->GetPack(1)->m_pTeam, nullptr);
  EXPECT_EQ(Mgr()->GetPlayerInControl(), 0);
  EXPECT_EQ(ZanticRecord_State().m_AnimCalls,
            (std::vector<std::string>{"SetDeckVisible 0 0", "SetDeckVisible 1 0", "SetDeckVisible 2 1",
                                      "SetDeckVisible 3 1"}));
  // The cards carry the template's statistics, the pictures and their 2:3 boxes.
  const tZanticCard* pCard = Mgr()->GetCard(2);
  ASSERT_NE(pCard, nullptr);
  EXPECT_EQ(pCard->GetFactFileID(), 102);
  // In the rising cards, statistic s of card i is (i + 1) * (s + 1), so card 2 has 3 * 4 = 12 in
  // statistic 3.
  EXPECT_FLOAT_EQ(pCard->GetStat(3), 12.0f);
  EXPECT_STREQ(pCard->m_szCardImage, "//zantic/images/502");
  EXPECT_FLOAT_EQ(pCard->m_ImageBox.TopLeft.X, 0.25f);
  EXPECT_FLOAT_EQ(pCard->m_ImageBox.BotRight.X, 0.75f);
  EXPECT_FLOAT_EQ(pCard->m_ImageBox.BotRight.Y, 1.0f);
  // The maximum is taken over the loaded cards: the last of ten has 10 * 4 = 40.
  EXPECT_FLOAT_EQ(Mgr()->GetMaxValue(3), 40.0f);
  EXPECT_EQ(GalleryTest_TaggableImages().size(), 10u);
  EXPECT_EQ(GalleryTest_TaggableImages()[0], "500 0");
}

TEST_F(ZanticRules, TeamsPlayInParticipatingOrder) {
  LoadCards(ZanticContent(ZanticRisingCards(10)));
  // Teams 1 and 3 take part.
  MakeSession({{0}, {}, {1, 2}}, 1);
  Mgr()->CreateGame();
  // The empty team in the middle gets no deck, so deck indices and team indices drift apart: deck
  // 1 belongs to team 3.
  ASSERT_EQ(Mgr()->GetNumDecks(), 2);
  EXPECT_EQ(Mgr()->GetPack(0)->m_pTeam->GetIndex(), 1);
  EXPECT_EQ(Mgr()->GetPack(1)->m_pTeam->GetIndex(), 3);
  EXPECT_FALSE(Mgr()->IsDeckAIControlled(1));
}

// No game is created here: the colours are asked with only a session in place. With one team the
// computer's deck takes a colour the team does not have, Blue against Red and Red against Yellow.
TEST_F(ZanticRules, DeckColoursFollowTheTeams) {
  typedef tGameSessionTeam G;
  constexpr G::tTeamColour NO = G::tTeamColour_Max;
  struct Row {
    std::vector<std::vector<int32_t>> m_Teams;
    int32_t m_FirstTeam;
    G::tTeamColour m_Colours[4];  // DECK1 to DECK4
  };
  // Teams by index: team t is colour t (Red, Blue, Yellow, Green).
  for (const Row& r : {Row{{{0}}, 0, {NO, NO, G::Red, G::Blue}}, Row{{{0}}, 2, {NO, NO, G::Yellow, G::Red}},
                       Row{{{0}, {1}}, 1, {NO, NO, G::Blue, G::Yellow}},
                       Row{{{0}, {1}, {2}}, 0, {G::Red, G::Blue, G::Yellow, NO}},
                       Row{{{0}, {1}, {2}, {3}}, 0, {G::Red, G::Blue, G::Yellow, G::Green}}}) {
    MakeSession(r.m_Teams, r.m_FirstTeam);
    for (int32_t Deck = 0; Deck < 4; ++Deck)
      EXPECT_EQ(tZanticAnimControl::GetColour(static_cast<tZanticAnimControl::tDeckType>(Deck)), r.m_Colours[Deck])
          << r.m_Teams.size() << " teams from " << r.m_FirstTeam << ", deck " << Deck;
    // Type 4 is one past the last deck and must give the same no-colour value as a deck that is
    // not in play.
    EXPECT_EQ(tZanticAnimControl::GetColour(static_cast<tZanticAnimControl::tDeckType>(4)), NO);
  }
}

// Walks through the hints by advancing the test clock to one millisecond before each limit and
// then onto it, so the limits are checked as exact.
TEST_F(ZanticRules, HintsComeAndGoOnTheirClock) {
  StartGame(3, ZanticRisingCards(9));
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_TWO_PLAYERS;
  EXPECT_TRUE(Mgr()->DisplaySpacer());
  Mgr()->StartNewRound();
  // A reference into the recorder, so calls heard later show up in it without being fetched again.
  std::vector<std::string>& rCalls = ZanticRecord_State().m_ScreenCalls;
  rCalls.clear();
  Mgr()->DisplayUnseenHint();
  // Hint 3 is the caller's. Its icon goes to deck 1 alone, because that deck has the call.
  EXPECT_EQ(rCalls, (std::vector<std::string>{"DisplayHints 1 3", "AddPlayerHintIcon 1"}));
  EXPECT_EQ(Mgr()->GetHintTextState(), tZanticMgr::HINT_TEXT_CALLER);
  // The caller's hint goes once it chose.
  Mgr()->SetStatPlayerSelection(1, 0);
  Mgr()->UpdateHintText(false);
  EXPECT_EQ(rCalls.back(), "DisplayHints 0 0");
  // The next unseen hint is the players', with an icon for each other deck;
  // a deck's icon goes when it chose, the hint after 5,000 ms.
  rCalls.clear();
  // The same call now brings another hint, because the caller's counts as seen.
  Mgr()->DisplayUnseenHint();
  EXPECT_EQ(rCalls, (std::vector<std::string>{"DisplayHints 1 4", "AddPlayerHintIcon 0", "AddPlayerHintIcon 2"}));
  // Deck 2 chooses, but deck 0 does not, so the hint itself has to stay and only one icon may go.
  Mgr()->SetCardPlayerSelection(2, 0);
  rCalls.clear();
  m_Clock.AdvanceMilliseconds(4999);
  Mgr()->UpdateHintText(false);
  EXPECT_EQ(rCalls, (std::vector<std::string>{"RemovePlayerHintIcon 2"}));
  m_Clock.AdvanceMilliseconds(1);
  Mgr()->UpdateHintText(false);
  EXPECT_EQ(rCalls.back(), "DisplayHints 0 0");
  // 15,000 ms without a hint bring the players' hint back (not in the introduction).
  rCalls.clear();
  m_Clock.AdvanceMilliseconds(15000);
  Mgr()->UpdateHintText(true);
  EXPECT_TRUE(rCalls.empty());
  // No time passes between the two calls, so the hint returns at once. The call with true must not
  // have restarted the 15,000 ms.
  Mgr()->UpdateHintText(false);
  EXPECT_EQ(rCalls.front(), "DisplayHints 1 4");
  // The roulette's hint stays 15,000 ms.
  Mgr()->DisplaySelectStatAttackerHint();
  rCalls.clear();
  m_Clock.AdvanceMilliseconds(14999);
  // Passing true holds back new hints, but one that is already showing still has to run out, as
  // the next two steps check.
  Mgr()->UpdateHintText(true);
  EXPECT_TRUE(rCalls.empty());
  m_Clock.AdvanceMilliseconds(1);
  Mgr()->UpdateHintText(true);
  EXPECT_EQ(rCalls, (std::vector<std::string>{"DisplayHints 0 0"}));
  // The hint line has no spacer while deck 2 calls.
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_THREE_PLAYERS;
  EXPECT_FALSE(Mgr()->DisplaySpacer());
}

TEST_F(ZanticRules, OnlyTheFirstThirtyCardsAreBuilt) {
  StartGame(2, ZanticRisingCards(31));
  EXPECT_EQ(Mgr()->GetNumCards(), 30);
  EXPECT_EQ(Mgr()->GetCard(29)->GetFactFileID(), 129);
  // Card 30 exists in the content but was never built, so the index answers null like one past the
  // end.
  EXPECT_EQ(Mgr()->GetCard(30), nullptr);
}

TEST_F(ZanticRules, ATemplateOfFiveStatisticsPlaysFour) {
  StartGame(2, ZanticRisingCards(10), "1 2 3 4 5");
  EXPECT_EQ(Mgr()->GetNumTemplateStats(), 4);
  // Comparing with kAssertsOn lets the test hold in both kinds of build: the message is expected
  // only where asserts are compiled in.
  EXPECT_EQ(m_Asserts.Contains("only the first 4", true), kAssertsOn) << m_Asserts.Describe();
}

TEST_F(ZanticRules, TrumpCardsCountOnlyUnlockedCards) {
  // The false loads the cards without unlocking them, which is why the first count is 0 although
  // twelve cards are present.
  LoadCards(ZanticContent(ZanticRisingCards(12)), false);
  EXPECT_EQ(tZanticMgr::GetNumTrumpCards(0), 0);
  Progression().UnlockAllZanticByCheating(tDBPackage::Get().GetSeries(0));
  EXPECT_EQ(tZanticMgr::GetNumTrumpCards(0), 12);
  // A series that is not loaded and a negative index both count as 0 cards.
  EXPECT_EQ(tZanticMgr::GetNumTrumpCards(1), 0);
  EXPECT_EQ(tZanticMgr::GetNumTrumpCards(-1), 0);
}

TEST_F(ZanticRules, AGameLengthOutsideTheThreeIsIgnored) {
  // Long is set first so that the short length afterwards is a real change and not just the
  // starting value.
  Mgr()->SetGameLength(tZanticMgr::GAME_LEN_LONG);
  Mgr()->SetGameLength(tZanticMgr::GAME_LEN_SHORT);
  Mgr()->SetGameLength(static_cast<tZanticMgr::tGameLength>(3));
  EXPECT_EQ(m_Asserts.Contains("game length 3", true), kAssertsOn) << m_Asserts.Describe();
  EXPECT_EQ(Mgr()->GetGameLength(), tZanticMgr::GAME_LEN_SHORT);
  StartGame(2, ZanticRisingCards(10));
  EXPECT_EQ(Mgr()->GetRoundsLeft(), 20);
  Mgr()->ReleaseGame();
  // Set between two games, because the length is turned into a number of rounds when the game is
  // created.
  Mgr()->SetGameLength(tZanticMgr::GAME_LEN_LONG);
  MakeTeams(2);
  Mgr()->CreateGame();
  // A long game reports -1 in place of a number of rounds.
  EXPECT_EQ(Mgr()->GetRoundsLeft(), -1);
}

// Three games that cannot be dealt, and then the questions and commands other code may still send.
// None of them may crash, name a winner or write a result.
TEST_F(ZanticRules, GamesThatCannotBeDealtAreOverAtOnce) {
  // Fewer cards than decks; no template statistic; no teams.
  StartGame(3, ZanticRisingCards(2));
  // StartGame has already checked that the game is running, so running and dealt are separate
  // answers: two cards for three decks start a game that has nothing to play.
  EXPECT_FALSE(Mgr()->IsGameDealt());
  EXPECT_EQ(Mgr()->GetPlayerCardsRemaining(0), 0);
  EXPECT_TRUE(Mgr()->IsGameOver());
  EXPECT_EQ(Mgr()->GetGameWinner(), tZanticMgr::NONE);
  // Without a winner nobody may be credited with a loss either.
  Mgr()->UpdatePlayerStats();
  EXPECT_EQ(Progression().GetGuestProfileData(nullptr)->m_NumZanticGamesLost, 0);
  Mgr()->ReleaseGame();

  LoadCards(ZanticContent(ZanticRisingCards(6), "1 2", false));
  MakeTeams(2);
  Mgr()->CreateGame();
  EXPECT_FALSE(Mgr()->IsGameDealt());
  Mgr()->ReleaseGame();

  // With the session closed there are no teams, and CreateGame then leaves no game running, unlike
  // the two cases above.
  tGameSession::Get()->CloseGameSession();
  Mgr()->CreateGame();
  EXPECT_FALSE(Mgr()->IsGameRunning());
  Mgr()->InitCallerSelection();
  // The roulette reports that it is finished straight away. A state that waits for it would
  // otherwise never move on.
  EXPECT_TRUE(Mgr()->UpdateCallerSelection());
  EXPECT_TRUE(Mgr()->IsGameOver());
  Mgr()->UpdatePlayerStats();
  EXPECT_EQ(Progression().GetGuestProfileData(nullptr)->m_NumZanticGamesWon, 0);
  // The per-deck questions answer as for a deck outside the game.
  EXPECT_FALSE(Mgr()->GetLastCardPlaced(0));
  EXPECT_FALSE(Mgr()->IsPlayerEliminated(tZanticMgr::ZANTIC_ONE_PLAYER));
  // 4 is the answer for nothing chosen, one past the four statistics.
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_ONE_PLAYER), 4);
  EXPECT_EQ(Mgr()->GetSelectedCard(tZanticMgr::ZANTIC_ONE_PLAYER), 4);
  // No result is checked for these two calls. They only have to return when there is no deck
  // behind the player.
  Mgr()->DropCard(tZanticMgr::ZANTIC_ONE_PLAYER);
  Mgr()->SetEliminateAnimPlayed(tZanticMgr::ZANTIC_ONE_PLAYER, true);
  tZanticAnimControl::tDeckType eType;
  tZanticAnimControl::tCardType eCard;
  bool bPile = true;
  EXPECT_FALSE(Mgr()->GetPlacement(-1, &eType, &eCard, &bPile));
}

// Both tables scale with the decks. The speed falls by 0.35 / decks per step: with two decks
// 1.200, 1.025, 0.850, 0.675, then 0.500, which is held at 0.600. The longest gap grows by 200 /
// decks as a whole number, 100 or 66.
TEST_F(ZanticRules, RouletteSlowsDownAndStopsOnTheCaller) {
  struct Row {
    int32_t m_Teams;
    std::vector<std::string> m_Speeds;
    int32_t m_Growth;
  };
  for (const Row& r : {Row{2, {"1.200", "1.025", "0.850", "0.675", "0.600"}, 100},
                       Row{3, {"1.200", "1.083", "0.967", "0.850", "0.733", "0.617", "0.600"}, 66}}) {
    SCOPED_TRACE(r.m_Teams);
    ZanticRecord_Reset();
    s_Sounds.clear();
    // The game is dealt before the hook goes in, so only the choice of the caller is steered.
    StartGame(r.m_Teams, ZanticRisingCards(12));
    // A draw of 1 stays 1 modulo two or three decks, so deck 1 is the caller in both rows.
    s_Draw = 1;
    QFAlgebra_SetRndHook(&SteeredDraw);
    Mgr()->InitCallerSelection();
    QFAlgebra_SetRndHook(nullptr);
    EXPECT_EQ(Mgr()->GetPlayerInControl(), 1);
    std::vector<int32_t> Gaps;
    int32_t Updates = 0;
    bool bStopped = false;
    // The limit makes a roulette that never stops fail at the assertion below instead of hanging
    // the test run.
    for (; Updates < 100000 && !bStopped; ++Updates) {
      const size_t Before = ZanticRecord_State().m_AnimCalls.size();
      m_Clock.AdvanceMilliseconds(10);
      bStopped = Mgr()->UpdateCallerSelection();
      // At most one step per update: one box (three parts) at a time.
      EXPECT_LE(ZanticRecord_State().m_AnimCalls.size() - Before, 3u);
      // A longer trace means the highlight moved in this update. The gap is read right after each
      // move, and the update that stops on the caller is left out because no further gap follows
      // it.
      if (ZanticRecord_State().m_AnimCalls.size() != Before && !bStopped)
        Gaps.push_back(Mgr()->m_CallerSelection.m_nMaxTimeBetweenDeckHighlight);
    }
    ASSERT_TRUE(bStopped);
    const std::vector<std::string> Selects = BoxAnims(tZanticAnimControl::SELECT);
    ASSERT_GE(Selects.size(), r.m_Speeds.size());
    for (size_t i = 0; i < r.m_Speeds.size(); ++i) EXPECT_NE(Selects[i].find(r.m_Speeds[i]), std::string::npos) << Selects[i];
    // With two decks the gaps run 300, 400, 500 and so on, with three 266, 332, 398. The growth
    // applies from the first move on.
    for (size_t i = 0; i < Gaps.size(); ++i) EXPECT_EQ(Gaps[i], 200 + r.m_Growth * static_cast<int32_t>(i + 1));
    // Stopped the first time the highlight reached deck 1 at the last speed.
    const std::vector<std::string> Selected = BoxAnims(tZanticAnimControl::SELECTED);
    ASSERT_EQ(Selected.size(), 1u);
    // The trace names boxes by deck type, so deck 1 appears as 3 in the game of two and as 1 in
    // the game of three.
    const int32_t CallerType = Mgr()->GetDeckType(1);
    EXPECT_EQ(Selected[0], "PlayBoxAnim " + std::to_string(CallerType) + " 4 0 0 0.600");
    for (size_t i = 0; i < Selects.size(); ++i) {
      // On the caller at the last speed the box must play the selected animation instead of one
      // more highlight, so this call may not appear in the list.
      const bool bCallerAtLast = Selects[i].find("PlayBoxAnim " + std::to_string(CallerType) + " 3 0 0 0.600") == 0;
      EXPECT_FALSE(bCallerAtLast) << "passed the caller at the last speed: " << Selects[i];
    }
    EXPECT_EQ(s_Sounds.back(), "UI_GENERIC_TIMER_1_3");
    // One tick for each highlight. The stop has its own sound, which is why it was checked as the
    // last one.
    EXPECT_EQ(std::count(s_Sounds.begin(), s_Sounds.end(), "UI_GENERIC_TIMER_1_1"),
              static_cast<std::ptrdiff_t>(Selects.size()));
    Mgr()->ReleaseGame();
  }
}

// The statistics are weighed against their maxima: 10/20, 40/80 and 30/60 are all 0.5 and 70/70 is
// 1. Statistic 3 is therefore the strongest, and 2 is the one expected from the three that are
// level.
TEST_F(ZanticRules, TheComputerChoosesItsStatistic) {
  StartGame(1, ZanticRisingCards(6));
  // The rewritten card is the top card of the computer's deck in every row, and that is the card
  // the choice is made for.
  tZanticCard& rCard = Mgr()->m_aCards[0];
  const float Values[4] = {10, 40, 30, 70};
  const float Maxima[4] = {20, 80, 60, 70};
  for (int32_t s = 0; s < 4; ++s) {
    rCard.SetStat(s, Values[s]);
    Mgr()->m_fMaxValues[s] = Maxima[s];
  }
  struct Row {
    int32_t m_ComputerCards, m_Draw, m_Stat;
  };
  // Leading in cards: 2; not leading: 2 for a draw below 50, else 3.
  for (const Row& r : {Row{4, 0, 2}, Row{4, 99, 2}, Row{2, 49, 2}, Row{2, 50, 3}, Row{3, 10, 2}}) {
    SetDeck(0, {1, 2, 3});
    std::vector<int32_t> Computer = {0, 4, 5, 1};
    // Cutting the list from the end changes the number of cards and keeps card 0 on top. Against
    // the team's three cards, 4 leads, 3 is level and 2 trails.
    Computer.resize(static_cast<size_t>(r.m_ComputerCards));
    SetDeck(1, Computer);
    s_Draw = static_cast<uint32_t>(r.m_Draw);
    QFAlgebra_SetRndHook(&SteeredDraw);
    EXPECT_EQ(Mgr()->GetAIOption(1), r.m_Stat) << r.m_ComputerCards << " cards, draw " << r.m_Draw;
    QFAlgebra_SetRndHook(nullptr);
  }
  // Every value below a maximum of 0: the first statistic.
  for (int32_t s = 0; s < 4; ++s) {
    // Negative values over a maximum of 0 leave no usable share to compare, so a fallback has to
    // answer.
    rCard.SetStat(s, -5.0f - static_cast<float>(s));
    Mgr()->m_fMaxValues[s] = 0.0f;
  }
  EXPECT_EQ(Mgr()->GetAIOption(1), 0);
  // Values that are not numbers weigh nothing: the answer stays a statistic.
  rCard.SetStat(1, NAN);
  rCard.SetStat(2, INFINITY);
  const int32_t Stat = Mgr()->GetAIOption(1);
  // Only the range is checked. Comparisons with NaN are false, so a search for the best value
  // could end without any pick, and the answer is used as an index.
  EXPECT_TRUE(Stat >= 0 && Stat <= 3) << Stat;
}

// The missing statistics must be out of reach for both sides, for the computer whatever it draws
// and for a player who presses their buttons.
TEST_F(ZanticRules, ATwoStatisticTemplateOffersOnlyTwo) {
  StartGame(1, ZanticRisingCards(8), "1 2");
  EXPECT_EQ(Mgr()->GetNumTemplateStats(), 2);
  EXPECT_FLOAT_EQ(Mgr()->GetCard(0)->GetStat(2), 0.0f);
  // Steps of 7 run from 0 to 98 and so cover draws on both sides of the limit of 50.
  for (uint32_t Draw = 0; Draw < 100; Draw += 7) {
    s_Draw = Draw;
    QFAlgebra_SetRndHook(&SteeredDraw);
    const int32_t Stat = Mgr()->GetAIOption(1);
    QFAlgebra_SetRndHook(nullptr);
    EXPECT_TRUE(Stat == 0 || Stat == 1) << Stat;
  }
  // The team calls: its press of statistic 3 (button 0, reversed) is not taken.
  Mgr()->StartNewRound();
  Mgr()->SetStatPlayerSelection(0, 0);
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_ONE_PLAYER), 4);
  EXPECT_TRUE(s_Sounds.empty());
  // Reversed, button 3 means statistic 3 - 3 = 0, which this template has. The sound follows only
  // a choice that was taken.
  Mgr()->SetStatPlayerSelection(0, 3);
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_ONE_PLAYER), 0);
  EXPECT_EQ(s_Sounds, (std::vector<std::string>{"MASCOT_RIBBIT_1#"}));
}

// The computer looks at its top two cards. When it has more cards than the team's three it plays
// the weaker, so 10 before 60. When it has fewer it plays the stronger, and a deck of one has only
// position 0.
TEST_F(ZanticRules, TheComputerChoosesItsCard) {
  StartGame(1, ZanticRisingCards(6));
  // Card 0 sums 10, card 5 sums 60.
  struct Row {
    std::vector<int32_t> m_Computer;
    int32_t m_Card;
  };
  for (const Row& r : {Row{{0, 5, 1, 2}, 0}, Row{{5, 0, 1, 2}, 1}, Row{{0, 5}, 1}, Row{{5, 0}, 0}, Row{{5}, 0}}) {
    SetDeck(0, {3, 4, 2});
    SetDeck(1, r.m_Computer);
    EXPECT_EQ(Mgr()->GetAICard(1), r.m_Card) << r.m_Computer.size() << " cards";
  }
}

TEST_F(ZanticRules, PlayersChooseThroughTheirMenuUsers) {
  StartGame(2, ZanticRisingCards(10));
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_ONE_PLAYER;
  // The caller was set before the new round here, and the round keeps it because deck 0 still has
  // cards.
  Mgr()->StartNewRound();
  EXPECT_TRUE(Mgr()->IsPlayerInControl(0));
  EXPECT_FALSE(Mgr()->IsPlayerInControl(1));
  // Buttons are reversed: button 0 takes statistic 3.
  Mgr()->SetStatPlayerSelection(1, 0);  // not the caller's member
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_ONE_PLAYER), 4);
  Mgr()->SetStatPlayerSelection(0, 0);
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_ONE_PLAYER), 3);
  EXPECT_TRUE(Mgr()->HasPlayerMadeSelection(0));
  // Statistics outside the four and button values other than 0 and 3 are refused.
  s_Sounds.clear();
  // Both ends matter because the number is reversed before use: -1 would become statistic 4, and 4
  // would become -1.
  for (int32_t Bad : {-1, 4, 7, 1000}) Mgr()->SetStatPlayerSelection(0, Bad);
  for (int32_t Bad : {1, 2, -3, 4}) Mgr()->SetCardPlayerSelection(1, Bad);
  // A refused press leaves the earlier choice in place and does not clear it.
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_ONE_PLAYER), 3);
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_TWO_PLAYERS), 4);
  EXPECT_TRUE(s_Sounds.empty());
  // Button 3 takes the second card. The choice shows in two places, as position 1 in the pack and
  // as the BACK card.
  Mgr()->SetCardPlayerSelection(1, 3);
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_TWO_PLAYERS), 1);
  EXPECT_EQ(Mgr()->GetSelectedCard(tZanticMgr::ZANTIC_TWO_PLAYERS), tZanticAnimControl::BACK);
  EXPECT_EQ(s_Sounds, (std::vector<std::string>{"MASCOT_RIBBIT_2#"}));
  EXPECT_TRUE(Mgr()->HavePlayersMadeSelections());
}

TEST_F(ZanticRules, AOneCardDeckCannotTakeASecondCard) {
  StartGame(2, ZanticRisingCards(10));
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_ONE_PLAYER;
  // The deck is cut to one card before the round starts, so the round sees a deck without a second
  // card.
  SetDeck(1, {7});
  Mgr()->StartNewRound();
  Mgr()->SetCardPlayerSelection(1, 3);
  // Slot 1 is deck 1's top card (the caller shows only its top), slot 2 its second.
  Mgr()->SetCardPlayerSelection(1, 2, true);
  // Both ways to the second card, the button and the pointer slot, have to be refused, and without
  // a sound.
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_TWO_PLAYERS), 4);
  EXPECT_TRUE(s_Sounds.empty());
  // It picks its one card by itself.
  Mgr()->SetStatPlayerSelection(0, 0);
  EXPECT_TRUE(Mgr()->HavePlayersMadeSelections());
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_TWO_PLAYERS), 0);
  // The card it picked was its only one, so the deck is now marked as having placed its last card.
  EXPECT_TRUE(Mgr()->GetLastCardPlaced(1));
}

// Slots count the cards on view deck by deck: the caller shows one card, every other deck two, and
// the pile comes after them. Two decks give 1 + 2 = 3 card slots, four decks 1 + 3 * 2 = 7.
TEST_F(ZanticRules, PointerPicks) {
  StartGame(2, ZanticRisingCards(10));
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_ONE_PLAYER;
  Mgr()->StartNewRound();
  // Slots: 0 deck 0's top, 1 deck 1's top, 2 deck 1's second, 3 the pile.
  EXPECT_EQ(Mgr()->GetNumCardsOnView(), 3);
  tZanticAnimControl::tDeckType eType;
  tZanticAnimControl::tCardType eCard;
  bool bPile = false;
  ASSERT_TRUE(Mgr()->GetPlacement(2, &eType, &eCard, &bPile));
  EXPECT_EQ(eType, tZanticAnimControl::DECK4);
  EXPECT_EQ(eCard, tZanticAnimControl::BACK);
  // The empty pile cannot be picked, so the answer is false, but the pile flag is still set and
  // tells this slot from one that does not exist.
  EXPECT_FALSE(Mgr()->GetPlacement(3, &eType, &eCard, &bPile));
  EXPECT_TRUE(bPile);
  EXPECT_FALSE(Mgr()->GetPlacement(4, &eType, &eCard, &bPile));
  EXPECT_TRUE(Mgr()->IsUsersCard(1, 2));
  EXPECT_FALSE(Mgr()->IsUsersCard(0, 2));
  // The pile belongs to nobody, so no user owns its slot.
  EXPECT_FALSE(Mgr()->IsUsersCard(1, 3));
  // The pile and another team's card are not picked, and silently.
  Mgr()->SetCardPlayerSelection(1, 3, true);
  Mgr()->SetCardPlayerSelection(1, 0, true);
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_TWO_PLAYERS), 4);
  EXPECT_TRUE(s_Sounds.empty());
  Mgr()->SetCardPlayerSelection(1, 2, true);
  EXPECT_EQ(Mgr()->GetPlayerSelection(tZanticMgr::ZANTIC_TWO_PLAYERS), 1);
  // The release build croaks once for the member's pick.
  EXPECT_EQ(s_Sounds, ORBIAN_RELEASE_BUILD ? std::vector<std::string>{"MASCOT_RIBBIT_2#"} : std::vector<std::string>{});
  // With four decks and caller 1, slots 0-6 skip deck 1's second card.
  Mgr()->ReleaseGame();
  StartGame(4, ZanticRisingCards(12));
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_TWO_PLAYERS;
  // Each pair is deck type and card. With four decks the type equals the deck index, and deck 1
  // has a single entry because it calls.
  const int32_t Expected[7][2] = {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}};
  for (int32_t Slot = 0; Slot < 7; ++Slot) {
    ASSERT_TRUE(Mgr()->GetPlacement(Slot, &eType, &eCard, &bPile)) << Slot;
    EXPECT_EQ(eType, Expected[Slot][0]) << Slot;
    EXPECT_EQ(eCard, Expected[Slot][1]) << Slot;
  }
  EXPECT_FALSE(Mgr()->GetPlacement(7, &eType, &eCard, &bPile));
  EXPECT_TRUE(bPile);
  // Once cards lie on the pile its slot becomes valid and counts as one more card on view, 7 + 1 =
  // 8.
  ZanticPile() = 2;
  EXPECT_TRUE(Mgr()->GetPlacement(7, &eType, &eCard, &bPile));
  EXPECT_EQ(Mgr()->GetNumCardsOnView(), 8);
}

// The compared values of a pass, whole, and their digit pictures.
TEST_F(ZanticRules, ComparedValuesAndTheirDigits) {
  struct Row {
    float m_Value;
    int32_t m_Whole;
    const char* m_Digits;  // hundreds, tens, units
  };
  // Fractions are cut towards zero, so 12.9 gives 12 and -3.5 gives -3. Values outside the range
  // of int32_t are held at its ends and NaN gives 0. The low end is -2147483647, whose positive
  // counterpart still fits. The digits drop the sign and stop at 999.
  for (const Row& r : {Row{7.0f, 7, "007"}, Row{-45.0f, -45, "045"}, Row{12.9f, 12, "012"}, Row{-3.5f, -3, "003"},
                       Row{1234.0f, 1234, "999"}, Row{3e9f, 2147483647, "999"}, Row{-3e9f, -2147483647, "999"},
                       Row{NAN, 0, "000"}}) {
    SCOPED_TRACE(r.m_Value);
    EXPECT_EQ(tZanticMgr::WholeValue(r.m_Value), r.m_Whole);
    // The digits are written into the pass at the current count, so with 0 they land in pass 0,
    // which is read back below.
    Mgr()->m_CardCompare.m_nNumPasses = 0;
    Mgr()->UpdateCompareDigits(2, tZanticMgr::WholeValue(r.m_Value));
    const tCardComparePass& rPass = Mgr()->m_CardCompare.m_ComparePass[0];
    const std::string Prefix = "{//gui/ingame/zantic_digit_";
    EXPECT_EQ(rPass.m_szCard2Digit3, Prefix + r.m_Digits[0] + "}");
    EXPECT_EQ(rPass.m_szCard2Digit2, Prefix + r.m_Digits[1] + "}");
    EXPECT_EQ(rPass.m_szCard2Digit1, Prefix + r.m_Digits[2] + "}");
  }
}

// Cards are compared by their whole parts: 12.9 and 12.1 both count as 12, and -3.5 and -3.2 both
// as -3.
TEST_F(ZanticRules, CloseValuesTie) {
  std::vector<ZanticCardRow> Cards = {{{12.9f, -3.5f, 1, 1}, -1}, {{12.1f, -3.2f, 1, 1}, -1}, {{5, 5, 5, 5}, -1}};
  StartGame(2, Cards);
  for (int32_t Stat : {0, 1}) {
    // Dealt again for each statistic, because the round before took the top cards away and left
    // deck 1 empty.
    SetDeck(0, {0, 2});
    SetDeck(1, {1});
    Choose(0, Stat);
    PlayRound();
    EXPECT_EQ(Mgr()->GetLastRoundWinner(), tZanticMgr::NONE) << Stat;
    EXPECT_EQ(Mgr()->GetDroppedCardPileSize(), 2);
    // The drawn round left its two cards on the pile. Without this the second statistic would find
    // 4.
    Mgr()->m_nDroppedCardPileSize = 0;
  }
}

TEST_F(ZanticRules, ATieWithTheCallerKeepsThePileAndTheCaller) {
  // Statistic 0: the caller 5, deck 1 5, deck 2 3.
  StartThreeDecks({5, 5, 3});
  Choose(0, 0);
  PlayRound();
  // The caller meets deck 1 (a tie) and deck 2 (a win). Decks 1 and 2 need not meet, since the
  // caller is still in.
  EXPECT_EQ(Mgr()->GetNumPasses(), 2);
  EXPECT_EQ(Mgr()->GetLastRoundWinner(), tZanticMgr::NONE);
  EXPECT_EQ(Mgr()->GetDroppedCardPileSize(), 3);
  EXPECT_TRUE(Mgr()->m_bTieBreak);
  Mgr()->StartNewRound();
  EXPECT_EQ(Mgr()->GetPlayerInControl(), 0);
  // All three top cards stay on the pile, so the caller goes on with only its second card.
  EXPECT_EQ(DeckCards(0), (std::vector<int32_t>{3}));
}

TEST_F(ZanticRules, ADrawThatTakesTheCallersLastCardPassesTheCall) {
  // Statistic 0: the caller (deck 1, its last card) and deck 2 tie on 5, deck 0 loses with 3.
  StartThreeDecks({3, 5, 5});
  SetDeck(1, {1});
  Choose(1, 0);
  PlayRound();
  EXPECT_EQ(Mgr()->GetLastRoundWinner(), tZanticMgr::NONE);
  EXPECT_TRUE(Mgr()->IsPlayerEliminated(tZanticMgr::ZANTIC_TWO_PLAYERS));
  Mgr()->StartNewRound();
  // Deck 0 still holds card 3 and could call as well, so the test also settles which of the two
  // remaining decks takes over.
  EXPECT_EQ(Mgr()->GetPlayerInControl(), 2);
}

TEST_F(ZanticRules, ALostTieClearsTheTiesAndTheOthersMeet) {
  // Statistic 0: the caller 5 ties deck 1, loses to deck 2 (9); then deck 1 (5) meets deck 2.
  StartThreeDecks({5, 5, 9});
  Choose(0, 0);
  PlayRound();
  ASSERT_EQ(Mgr()->GetNumPasses(), 3);
  const tCardComparePass* pThird = Mgr()->GetComparePass(2);
  EXPECT_EQ(pThird->m_nCompareCardOne, 1);
  EXPECT_EQ(pThird->m_nCompareCardTwo, 2);
  EXPECT_EQ(pThird->m_eEliminatedPlayer, 1);
  EXPECT_EQ(Mgr()->GetLastRoundWinner(), 2);
  // Won cards go under the deck in the order they were dropped: card 0 lost the second pass, card
  // 1 the third, and the winner's own card 2 followed. Card 5 was never played and stays on top.
  EXPECT_EQ(DeckCards(2), (std::vector<int32_t>{5, 0, 1, 2}));
  // No seventh pass: four decks never need one.
  Mgr()->m_CardCompare.m_nNumPasses = tCardCompare::MAX_PASSES;
  Mgr()->CompareNextCards();
  EXPECT_EQ(Mgr()->GetNumPasses(), tCardCompare::MAX_PASSES);
  EXPECT_EQ(m_Asserts.Contains("more than six pairs", true), kAssertsOn) << m_Asserts.Describe();
  EXPECT_FALSE(Mgr()->m_bTieBreak);
}

TEST_F(ZanticRules, ALastCardThatWinsKeepsTheDeckIn) {
  StartGame(2, ZanticRisingCards(4));
  SetDeck(0, {3});
  SetDeck(1, {0, 1, 2});
  Choose(0, 0);
  PlayRound();
  EXPECT_EQ(Mgr()->GetLastRoundWinner(), 0);
  // The deck was empty while its last card lay on the table. It stays in because the win brings
  // cards back before it could count as out.
  EXPECT_FALSE(Mgr()->IsPlayerEliminated(tZanticMgr::ZANTIC_ONE_PLAYER));
  EXPECT_TRUE(Mgr()->GetLastCardPlaced(0));
  // The beaten card 0 was dropped first and the winner's own card 3 after it.
  EXPECT_EQ(DeckCards(0), (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(DeckCards(1), (std::vector<int32_t>{1, 2}));
}

TEST_F(ZanticRules, TheGameEndsWhenTheTrailersCannotCatchUp) {
  StartGame(2, ZanticRisingCards(16));
  std::vector<int32_t> Lead = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  SetDeck(0, Lead);
  SetDeck(1, {13, 14, 15});
  Mgr()->m_nNumRoundsLeft = 3;  // 2 after this round's count
  Mgr()->StartNewRound();
  s_Sounds.clear();
  // Each remaining round moves at most one card from the leader to the other deck. From 13 to 3,
  // two rounds reach 11 to 5 at best, so the game is decided early.
  EXPECT_TRUE(Mgr()->IsGameOver());
  EXPECT_EQ(Mgr()->GetRoundsLeft(), 2);
  EXPECT_EQ(s_Sounds, (std::vector<std::string>{"UI_GENERIC_COUNTUP_1_5#"}));
  // The winner is stored as a deck type, not an index: deck 0 of a two-deck game is DECK3.
  EXPECT_EQ(Mgr()->GetGameWinner(), tZanticAnimControl::DECK3);
  EXPECT_EQ(Mgr()->GetPlacing(0), 1);
  EXPECT_EQ(Mgr()->GetPlacing(1), 2);
  // Asked again in the same round: the same answer, nothing counted.
  EXPECT_TRUE(Mgr()->IsGameOver());
  EXPECT_EQ(Mgr()->GetRoundNumber(), 1);
  // One card fewer ahead, or cards on the table's pile, and it goes on.
  Mgr()->StartNewRound();
  // The winner found above would otherwise stand. It is cleared so that the new counts are judged
  // afresh: from 7 to 3, two rounds can still make it 5 to 5.
  Mgr()->m_eGameWinner = tZanticMgr::NONE;
  SetDeck(0, {0, 1, 2, 3, 4, 5, 6});
  Mgr()->m_nNumRoundsLeft = 3;
  EXPECT_FALSE(Mgr()->IsGameOver());
}

TEST_F(ZanticRules, SuddenDeathWhileTheTwoBestAreLevel) {
  StartGame(2, ZanticRisingCards(10));
  SetDeck(0, {0, 1, 2, 3, 4});
  SetDeck(1, {5, 6, 7, 8, 9});
  // This is the last round, so the count reaches 0 with both decks at five cards, and the level
  // score keeps the game going.
  Mgr()->m_nNumRoundsLeft = 1;
  Mgr()->StartNewRound();
  EXPECT_FALSE(Mgr()->IsGameOver());
  EXPECT_EQ(ZanticRecord_State().m_ScreenCalls.back(), "DisplaySuddenDeath");
  Choose(0, 0);
  PlayRound();  // deck 1's higher card wins
  Mgr()->StartNewRound();
  EXPECT_TRUE(Mgr()->IsGameOver());
  // Card 5 beats card 0, which makes it 6 to 4 for deck 1. With no rounds left the first lead
  // decides.
  EXPECT_EQ(Mgr()->GetGameWinner(), tZanticAnimControl::DECK4);
}

TEST_F(ZanticRules, PlacesRunWithoutGaps) {
  StartGame(4, ZanticRisingCards(28));
  // Only the number of cards matters for the places, so each deck is filled with copies of one
  // card.
  SetDeck(0, std::vector<int32_t>(10, 0));
  SetDeck(1, std::vector<int32_t>(10, 1));
  SetDeck(2, std::vector<int32_t>(5, 2));
  SetDeck(3, {});
  // A deck gets its place when its elimination has been shown. The first of four to go out is
  // fourth.
  Mgr()->SetEliminateAnimPlayed(tZanticMgr::ZANTIC_FOUR_PLAYERS, true);
  EXPECT_EQ(Mgr()->GetPlacing(3), 4);
  Mgr()->m_nNumRoundsLeft = 0;
  Mgr()->StartNewRound();
  // The two best level: sudden death; then deck 0 pulls ahead.
  EXPECT_FALSE(Mgr()->IsGameOver());
  Mgr()->StartNewRound();
  SetDeck(1, std::vector<int32_t>(9, 1));
  EXPECT_TRUE(Mgr()->IsGameOver());
  EXPECT_EQ((std::vector<int32_t>{Mgr()->GetPlacing(0), Mgr()->GetPlacing(1), Mgr()->GetPlacing(2), Mgr()->GetPlacing(3)}),
            (std::vector<int32_t>{1, 2, 3, 4}));
  // Counts 10, 10, 5 share the first place and move the fourth up.
  for (int32_t Deck = 0; Deck < 3; ++Deck) const_cast<tZanticPack*>(Mgr()->GetPack(Deck))->m_nPlacing = 0;
  SetDeck(1, std::vector<int32_t>(10, 1));
  Mgr()->SetPlacings();
  EXPECT_EQ((std::vector<int32_t>{Mgr()->GetPlacing(0), Mgr()->GetPlacing(1), Mgr()->GetPlacing(2), Mgr()->GetPlacing(3)}),
            (std::vector<int32_t>{1, 1, 2, 3}));
}

TEST_F(ZanticRules, ADrawThatEmptiesEveryDeckIsWonByTheFirstPlace) {
  std::vector<ZanticCardRow> Cards = {{{5, 5, 5, 5}, -1}, {{5, 5, 5, 5}, -1}, {{1, 1, 1, 1}, -1}};
  StartGame(2, Cards);
  SetDeck(0, {0});
  SetDeck(1, {1});
  Choose(0, 0);
  // Both last cards are worth 5, so the round is drawn, both go to the pile and no deck has a card
  // left.
  PlayRound();
  EXPECT_TRUE(Mgr()->IsPlayerEliminated(tZanticMgr::ZANTIC_ONE_PLAYER));
  EXPECT_TRUE(Mgr()->IsPlayerEliminated(tZanticMgr::ZANTIC_TWO_PLAYERS));
  // The eliminations are shown in deck order: deck 1 last, so first.
  Mgr()->SetEliminateAnimPlayed(tZanticMgr::ZANTIC_ONE_PLAYER, true);
  Mgr()->SetEliminateAnimPlayed(tZanticMgr::ZANTIC_TWO_PLAYERS, true);
  EXPECT_EQ(Mgr()->GetPlacing(1), 1);
  EXPECT_TRUE(Mgr()->IsGameOver());
  EXPECT_EQ(Mgr()->GetGameWinner(), tZanticAnimControl::DECK4);
  EXPECT_EQ(Mgr()->GetPlacing(0), 2);
}

// Results are added per member of a team, not per team, and the counts carry over through the
// three games below.
TEST_F(ZanticRules, ResultsGoToTheFirstGuestRecord) {
  const tGuestProfileData* pGuest = Progression().GetGuestProfileData(nullptr);
  // A team of two loses to the computer: two lost games, none for the computer.
  LoadCards(ZanticContent(ZanticRisingCards(10)));
  MakeSession({{0, 1}});
  Mgr()->CreateGame();
  // The winner is set by hand so that only the crediting is tested. DECK4 is deck 1, here the
  // computer's.
  Mgr()->m_eGameWinner = tZanticAnimControl::DECK4;
  Mgr()->UpdatePlayerStats();
  EXPECT_EQ(pGuest->m_NumZanticGamesLost, 2);
  EXPECT_EQ(pGuest->m_NumZanticGamesWon, 0);
  Mgr()->ReleaseGame();

  // A perfect win by a team of two, after a drawn round: no tie-break on this console.
  MakeSession({{2, 3}, {0}}, 2);
  Mgr()->CreateGame();
  ASSERT_EQ(Mgr()->GetNumDecks(), 2);
  SetDeck(0, {9, 1});
  SetDeck(1, {0, 2});
  // Stands for an earlier drawn round. A round with a clear winner has to take the mark back.
  Mgr()->m_bTieBreak = true;
  Choose(1, 0);
  PlayRound();
  EXPECT_EQ(Mgr()->GetLastRoundWinner(), 0);
  EXPECT_FALSE(Mgr()->m_bTieBreak);
  EXPECT_FALSE(pGuest->m_bZanticTieBreakWon);
  Mgr()->m_eGameWinner = tZanticAnimControl::DECK3;
  Mgr()->UpdatePlayerStats();
  EXPECT_EQ(pGuest->m_NumZanticGamesWon, 2);
  EXPECT_TRUE(pGuest->m_bPerfectGameWon);
  // The two losses from the first game plus one for the single member of the other team.
  EXPECT_EQ(pGuest->m_NumZanticGamesLost, 3);
  Mgr()->ReleaseGame();

  // A team whose two members sit in its second and fourth slots, the first
  // and third empty, is credited whole.
  MakeSession({{0, 1}});
  tGameSessionTeam* pTeam = tGameSession::Get()->GetTeam(0);
  // Both members are read while the list is built, before Place overwrites the slots they come
  // from.
  tGameSessionTeamTestAccess::Place(pTeam, {nullptr, pTeam->GetMember(0), nullptr, pTeam->GetMember(1)});
  ASSERT_EQ(pTeam->GetCount(), 2);
  Mgr()->CreateGame();
  Mgr()->m_eGameWinner = tZanticAnimControl::DECK4;
  Mgr()->UpdatePlayerStats();
  EXPECT_EQ(pGuest->m_NumZanticGamesWon, 2);
  // 3 + 2 = 5. A loop over the first GetCount() slots would see only slots 0 and 1, find one
  // member and stop at 4.
  EXPECT_EQ(pGuest->m_NumZanticGamesLost, 5);
}

TEST_F(ZanticRules, ProceedListensToTheDecksMembers) {
  StartGame(1, ZanticRisingCards(6));
  tMenuLib::Get()->SetCurrentUser(2, 2);
  // User 2 has no place in the only team, so its button must not move the game on.
  tMenuLib::Get()->SetReleasedButtons(2, tQFInput::ACTION_BUTTON1);
  EXPECT_FALSE(Mgr()->Proceed());
  tMenuLib::Get()->SetReleasedButtons(0, tQFInput::ACTION_BUTTON1);
  EXPECT_TRUE(Mgr()->Proceed());
  Mgr()->ReleaseGame();
  // The button from before is cleared, so the last answer comes from there being no game and not
  // from a press that is still held.
  tMenuLib::Get()->SetReleasedButtons(0, 0);
  EXPECT_TRUE(Mgr()->Proceed());  // no game: anyone
}

}  // namespace

// The card-game screen's data sources and display operations, made at
// pre-load over the real menu library, filled from a running game.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QFAsset/QFFourCC.h"
#include "QFAsset/QFVars.h"
#include "QFMaths/QFTrig.h"
#include "Screen/ZanticCardScreen.h"
#include "Zantic/ZanticMenu.h"
#include "ZanticFixture.h"

namespace {

// Checks the card-game screen's data sources by calling the screen's static operations and reading
// the results back by four-character ID. The sources are static and outlive a test, so the fixture
// resets the screen's source and takes down the hand icons before each test. Screen-wide values
// change through the display operations, while the front and back card sources are filled one row
// at a time by SetIndex from the game's current state. The tests of live values therefore load
// cards, make teams and create a game first; the variable-list test needs none of that.
typedef tZanticCardScreen tCS;

// The parameter is a reference to an array of five, so a literal that is not four characters plus
// its terminator does not compile.
int32_t Id(const char (&FourCC)[5]) { return static_cast<int32_t>(QFAsset_FourCC(FourCC)); }

class ZanticScreen : public ZanticTest {
 protected:
  void SetUp() override {
    ZanticTest::SetUp();
    // The sine table is global and may already stand from an earlier test, so it is built only
    // when missing.
    if (!gQFTrig.pSinTable) QFTrig_Initialise();
    tCS::InitialisePreLoad();
    ASSERT_NE(tCS::m_pZanticScreenDS, nullptr);
    tCS::ResetScreenDS();
    // Adding an icon that is already on changes nothing, so one left over from an earlier test
    // would make a later add do nothing.
    for (int32_t Player = 0; Player < tCS::NUM_PLAYERS; ++Player) tCS::RemovePlayerHintIcon(Player);
  }
  void TearDown() override {
    for (int32_t Player = 0; Player < tCS::NUM_PLAYERS; ++Player) tCS::RemovePlayerHintIcon(Player);
    ZanticTest::TearDown();
  }
  static int32_t Int(tMLDS* pDS, const char (&ID)[5]) { return pDS->GetInteger(Id(ID)); }
  static std::string Str(tMLDS* pDS, const char (&ID)[5]) {
    const char* p = pDS->GetString(Id(ID));
    // A null string becomes an empty one, since a std::string cannot be built from null. A test
    // using Str therefore cannot tell the two apart.
    return p ? p : "";
  }
  static std::vector<std::pair<std::string, std::string>> Vars(tMLDS* pDS) {
    std::vector<std::pair<std::string, std::string>> Out;
    for (int32_t i = 0; i < pDS->GetNumVars(); ++i) {
      const tQFVars::tVar* pVar = pDS->GetVar(i);
      const uint32_t ID = static_cast<uint32_t>(pVar->GetID());
      // The first letter sits in the highest byte: 0x4469674F unpacks to 44, 69, 67, 4F, which is
      // "DigO". The closing 0 ends the string.
      const char FourCC[5] = {static_cast<char>(ID >> 24), static_cast<char>(ID >> 16), static_cast<char>(ID >> 8),
                              static_cast<char>(ID), 0};
      Out.push_back({pVar->GetName(), FourCC});
    }
    return Out;
  }
};

TEST_F(ZanticScreen, EachDataSourceHasItsVariablesInOrder) {
  typedef std::vector<std::pair<std::string, std::string>> tList;
  EXPECT_EQ(Vars(tCS::m_pBackCardDS), (tList{{"PosMatrix", "BPmt"},
                                              {"CardTitle", "CTit"},
                                              {"ImagePath", "IMpa"},
                                              {"Disabled", "Enab"},
                                              {"Button", "Butt"}}));
  // Both boxes and the screen source use DigO and DigT. An ID is looked up within one source, so
  // it may recur in another.
  EXPECT_EQ(Vars(tCS::m_pLeftBoxDS), (tList{{"PosMatrix", "LPmt"}, {"Digit1", "DigO"}, {"Digit2", "DigT"}}));
  EXPECT_EQ(Vars(tCS::m_pRightBoxDS), (tList{{"PosMatrix", "RPmt"}, {"Digit1", "DigO"}, {"Digit2", "DigT"}}));
  const tList Front = Vars(tCS::m_pFrontCardDS);
  // Fatal, because the checks below index up to element 24.
  ASSERT_EQ(Front.size(), 25u);
  EXPECT_EQ(Front[0], (std::pair<std::string, std::string>{"PosMatrix", "FPmt"}));
  EXPECT_EQ(Front[13], (std::pair<std::string, std::string>{"StateOneChecked", "SOnC"}));
  EXPECT_EQ(Front[24], (std::pair<std::string, std::string>{"ButtonSet", "BnSt"}));
  tList Screen = {{"Digit1", "DigO"},          {"Digit2", "DigT"},          {"DisplayDigits", "DDig"},
                  {"SuddenDeath", "SuDe"},     {"DigitTitle", "DTit"},      {"WinnerPosMatrix", "WPmt"},
                  {"DisplayWinner", "DWin"},   {"CongratsPrompt", "ConP"},  {"EndGameText", "EGTx"},
                  {"EndGamePrompt", "EndP"},   {"DispTurns", "DiTu"},       {"Player1Icon", "POnI"},
                  {"Player2Icon", "PTwI"},     {"Player3Icon", "PThI"},     {"Player4Icon", "PFoI"},
                  {"ShowPlayer1Icon", "SPOn"}, {"ShowPlayer2Icon", "SPTw"}, {"ShowPlayer3Icon", "SPTh"},
                  {"ShowPlayer4Icon", "SPFo"}, {"HintText", "HinT"},        {"DispHints", "DiHi"},
                  {"DispInstructions", "DiIn"}, {"DispSpacer", "DSpa"},     {"DispIconHolder", "DIcH"}};
  if (ORBIAN_RELEASE_BUILD) {
    Screen.insert(Screen.begin() + 21, {"DispDisclaimer", "DiDi"});
    // Position 23 counts the entry inserted just before: DiDi takes 21 and moves DiIn to 22, so
    // DiIH lands right behind DiIn and the list grows from 24 to 26.
    Screen.insert(Screen.begin() + 23, {"DispInstructionsHeader", "DiIH"});
  }
  EXPECT_EQ(Vars(tCS::m_pZanticScreenDS), Screen);
}

TEST_F(ZanticScreen, RoundsLeftShowOnlyWithALimit) {
  LoadCards(ZanticContent(ZanticRisingCards(8)));
  MakeTeams(2);
  tMLDS* pDS = tCS::m_pZanticScreenDS;
  // No limit: nothing shows, and the round operations change nothing.
  Mgr()->SetGameLength(tZanticMgr::GAME_LEN_LONG);
  Mgr()->CreateGame();
  // Here -1 means no limit. It is written after CreateGame and before InitScreenDS, so that the
  // screen is set up from this value.
  Mgr()->m_nNumRoundsLeft = -1;
  tCS::InitScreenDS();
  // The 3 is a marker: it survives only if UpdateRoundNumber leaves the digits alone.
  pDS->SetInteger(Id("DigO"), 3);
  tCS::UpdateRoundNumber();
  tCS::HideRoundNumbers();
  tCS::DisplaySuddenDeath();
  EXPECT_EQ(Int(pDS, "DDig"), 0);
  EXPECT_EQ(Int(pDS, "SuDe"), 0);
  EXPECT_EQ(Int(pDS, "DigO"), 3);
  Mgr()->ReleaseGame();
  // With a limit: the digits of the rounds left.
  Mgr()->SetGameLength(tZanticMgr::GAME_LEN_SHORT);
  Mgr()->CreateGame();
  Mgr()->m_nNumRoundsLeft = 20;
  tCS::InitScreenDS();
  EXPECT_EQ(Int(pDS, "DDig"), 1);
  // Each case is the rounds left, then DigO and DigT. DigO holds the ones and DigT the tens, so 27
  // gives 7 and 2, and 5 gives 5 and 0.
  for (const auto& rCase : {std::pair<int32_t, std::pair<int32_t, int32_t>>{27, {7, 2}}, {5, {5, 0}}}) {
    Mgr()->m_nNumRoundsLeft = rCase.first;
    tCS::UpdateRoundNumber();
    EXPECT_EQ(Int(pDS, "DigO"), rCase.second.first) << rCase.first;
    EXPECT_EQ(Int(pDS, "DigT"), rCase.second.second) << rCase.first;
  }
  tCS::DisplaySuddenDeath();
  EXPECT_EQ(Int(pDS, "SuDe"), 1);
  // With a limit set, hiding the numbers also clears the sudden-death flag raised just above.
  tCS::HideRoundNumbers();
  EXPECT_EQ(Int(pDS, "DDig"), 0);
  EXPECT_EQ(Int(pDS, "SuDe"), 0);
}

TEST_F(ZanticScreen, ACompareStatisticOutsideTheFourChecksNone) {
  LoadCards(ZanticContent(ZanticRisingCards(8)));
  MakeTeams(2);
  Mgr()->CreateGame();
  ZanticAnims()->Initialise(0);
  tCardComparePass& rPass = Mgr()->m_CardCompare.m_ComparePass[0];
  // The first compare pass is filled by hand with the top card of each deck, so no round has to be
  // played to reach a comparison.
  rPass.m_nCompareCardOne = DeckCards(0)[0];
  rPass.m_nCompareCardTwo = DeckCards(1)[0];
  tMLDS* pDS = tCS::m_pFrontCardDS;
  // Statistic 2 must tick the third box alone. Statistic 5 equals no n from 0 to 3, so all four
  // boxes must read 0 while DNum still reads 1.
  for (const int32_t Stat : {2, 5}) {
    const_cast<tZanticPack*>(Mgr()->GetPack(Mgr()->GetPlayerInControl()))->m_ePlayerSelection =
        static_cast<tZanticPack::tZanticSelection>(Stat);
    // SetIndex fills the row anew from the selection just stored; without it the second pass would
    // read the first one's values.
    tCS::m_pFrontCardDS->SetIndex(0, nullptr);
    EXPECT_EQ(Int(pDS, "DNum"), 1) << Stat;
    const int32_t Checked[4] = {Id("SOnC"), Id("STwC"), Id("SThC"), Id("SFoC")};
    for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(pDS->GetInteger(Checked[n]), Stat == n ? 1 : 0) << Stat << " " << n;
  }
  EXPECT_FALSE(Str(pDS, "CTit").empty());
}

// A deck down to one card has no second card: its face and back rows show
// nothing and cannot be picked, instead of the card of the row filled before.
TEST_F(ZanticScreen, AnEmptySlotsRowsShowNoOtherCard) {
  LoadCards(ZanticContent(ZanticRisingCards(8)));
  MakeTeams(2);
  Mgr()->CreateGame();
  ZanticAnims()->Initialise(0);
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_ONE_PLAYER;
  SetDeck(1, {DeckCards(1)[0]});
  // The view still counts three slots although deck 1 can fill only one of its two, which leaves
  // slot 2 as the empty row under test.
  ASSERT_EQ(Mgr()->GetNumCardsOnView(), 3);
  tMLDS* pFront = tCS::m_pFrontCardDS;
  tMLDS* pBack = tCS::m_pBackCardDS;
  // Slot 1 holds deck 1's top card; slot 2 would be its second.
  pFront->SetIndex(1, nullptr);
  // A real card is put in both sources first, since a row that is not refilled can be noticed only
  // if an old title is there to remain. With three rows in reverse, back row 1 is slot 1 (2 - 1)
  // and back row 0 is slot 2 (2 - 0).
  pBack->SetIndex(1, nullptr);
  ASSERT_FALSE(Str(pFront, "CTit").empty());
  ASSERT_FALSE(Str(pBack, "CTit").empty());
  pFront->SetIndex(2, nullptr);
  pBack->SetIndex(0, nullptr);  // the back rows run in reverse order
  for (tMLDS* pDS : {pFront, pBack}) {
    EXPECT_EQ(Str(pDS, "CTit"), "");
    EXPECT_EQ(Str(pDS, "IMpa"), "");
    // The variable with the ID Enab is named Disabled, so 1 means the row cannot be picked.
    EXPECT_EQ(Int(pDS, "Enab"), 1);
  }
  EXPECT_EQ(Str(pFront, "SOnt"), "");
  EXPECT_EQ(Int(pFront, "DNum"), 0);
  // Nothing drawn: the three rows a scale writes are 0, and the fourth row
  // is the identity's (a card face reads all sixteen floats).
  msmatrix Front, Back;
  ASSERT_TRUE(pFront->GetMSMatrix(Id("FPmt"), &Front));
  ASSERT_TRUE(pBack->GetMSMatrix(Id("BPmt"), &Back));
  for (int32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(Front[i], i == 15 ? 1.0f : 0.0f) << "front " << i;
    EXPECT_EQ(Back[i], i == 15 ? 1.0f : 0.0f) << "back " << i;
  }
}

TEST_F(ZanticScreen, HandIconsHintsAndPrompts) {
  LoadCards(ZanticContent(ZanticRisingCards(8)));
  MakeTeams(2);
  Mgr()->CreateGame();
  tMLDS* pDS = tCS::m_pZanticScreenDS;
  tCS::AddPlayerHintIcon(0);
  EXPECT_EQ(Int(pDS, "SPOn"), 1);
  EXPECT_EQ(Str(pDS, "POnI"), "{//gui/ingame/frog_hand_red}");
  // The 7 is a marker: a second add that wrote the flag again would turn it back into 1. The 5
  // below does the same for removal.
  pDS->SetInteger(Id("SPOn"), 7);
  tCS::AddPlayerHintIcon(0);
  EXPECT_EQ(Int(pDS, "SPOn"), 7) << "the same icon a second time changes nothing";
  tCS::RemovePlayerHintIcon(1);
  pDS->SetInteger(Id("SPTw"), 5);
  tCS::RemovePlayerHintIcon(1);
  EXPECT_EQ(Int(pDS, "SPTw"), 5) << "an icon that is off";
  // The icons belong to players 0 to 3, so 4 has none; the call only has to return.
  tCS::AddPlayerHintIcon(4);
  tCS::DisplayHints(true, tCS::HINT_TEXT_CHOOSE_CARD);
  EXPECT_EQ(Int(pDS, "DiHi"), 1);
  EXPECT_EQ(Int(pDS, "DIcH"), 1);
  EXPECT_EQ(Int(pDS, "SPOn"), 0) << "a hint starts with no icons";
  tCS::DisplayHints(false, tCS::HINT_TEXT_NONE);
  EXPECT_EQ(Int(pDS, "DiHi"), 0);
  tCS::DisplayEndGamePrompt(true);
  EXPECT_EQ(Int(pDS, "EndP"), 1);
  // Showing the end-game prompt takes the turn display down; the reset at the end brings it back
  // to 1.
  EXPECT_EQ(Int(pDS, "DiTu"), 0);
  tCS::DisplayIntro(true);
  EXPECT_EQ(Int(pDS, "DiIn"), 1);
#if ORBIAN_RELEASE_BUILD
  // The disclaimer, then the intro.
  tCS::DisplayDisclaimer(true);
  EXPECT_EQ(Int(pDS, "DiDi"), 1);
  EXPECT_EQ(Int(pDS, "DiIH"), 0);
  // The intro clears the disclaimer's flag and raises the instructions header, which the
  // disclaimer had hidden.
  tCS::DisplayIntro(true);
  EXPECT_EQ(Int(pDS, "DiDi"), 0);
  EXPECT_EQ(Int(pDS, "DiIn"), 1);
  EXPECT_EQ(Int(pDS, "DiIH"), 1);
  // Lowering the disclaimer keeps its flag.
  tCS::DisplayDisclaimer(true);
  tCS::DisplayDisclaimer(false);
  // DiDi still reads 1 after the disclaimer is lowered, so the flag alone does not tell that it
  // was; in this test DisplayIntro is the call that clears it.
  EXPECT_EQ(Int(pDS, "DiDi"), 1);
  EXPECT_EQ(Int(pDS, "EndP"), 0);
  EXPECT_EQ(Int(pDS, "DiIn"), 0);
#endif
  tCS::ResetScreenDS();
  EXPECT_EQ(Int(pDS, "EndP"), 0);
  EXPECT_EQ(Int(pDS, "DiTu"), 1);
}

}  // namespace

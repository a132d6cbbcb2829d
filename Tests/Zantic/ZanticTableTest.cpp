// The card game's table: the props' animations (boxes, flaps, cards, the
// pile) on the real animation control over a tree of the test's own, and the
// table view the card-game screen reads (slots, digits, boxes, placements).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MenuLib/MLControl3.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFTrig.h"
#include "QFWorld/QFWorld.h"
#include "QFModel/QFModel.h"
#include "Support/AssertRecorder.h"
#include "Support/TestModels.h"
#include "XQMem/XQMem.h"
#include "Util/Units.h"
#include "ZanticFixture.h"

namespace {

typedef tZanticAnimControl tAC;

// Each test calls Initialise itself after the nodes are in place, because the table looks its
// nodes up by name at that point. A node added later would not be picked up.
class ZanticAnim : public ZanticTest {
 protected:
  void SetUp() override {
    ZanticTest::SetUp();
    // The sine table is built only when there is none yet, so later tests in the same run reuse
    // it.
    if (!gQFTrig.pSinTable) QFTrig_Initialise();
    // g_fFrameTime is a global that one test sets to 20 ms. It is saved here and put back in
    // TearDown so no other test inherits that step.
    m_FrameTime = g_fFrameTime;
    // The props' nodes the table finds in "//zantic".
    tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
    // The names below carry no path, so they are found or made in the current group. The group
    // that was current before is put back at the end of SetUp.
    tQFAssetPool::CreateGroup("//zantic", true);
    std::vector<std::string> Names;
    // Each deck gives five names. Deck 1 gives Deck_1_Front, Deck_1_Back, deck_01, deck_01_flap_r
    // and deck_01_flap_l; the cards' number has no leading zero, the box parts' number has one.
    for (int d = 1; d <= 4; ++d) {
      Names.push_back("Deck_" + std::to_string(d) + "_Front");
      Names.push_back("Deck_" + std::to_string(d) + "_Back");
      for (const char* pSuffix : {"", "_flap_r", "_flap_l"}) Names.push_back("deck_0" + std::to_string(d) + pSuffix);
    }
    // The pile's nodes count from 0, unlike the decks, which count from 1.
    for (int i = 0; i < tAC::NUM_RESOLVE_INSTANCES; ++i) Names.push_back("resolve_card_" + std::to_string(i));
    // A node that could not be made is left out, so TearDown can call DecRef on every entry
    // without a null check.
    for (const std::string& rName : Names)
      if (tQFWorldNode_List* pNode = tQFAssetPool::FindOrCreate<tQFWorldNode_List>(rName.c_str())) m_Nodes.push_back(pNode);
    if (pKeep) tQFAssetPool::SetGroup(pKeep);
  }
  // The recorded setup ends before the node references are dropped, and the base fixture goes
  // last, the reverse of SetUp.
  void TearDown() override {
    ZanticRecord_End();
    for (tQFWorldNode_List* pNode : m_Nodes) pNode->DecRef();
    g_fFrameTime = m_FrameTime;
    ZanticTest::TearDown();
  }

  static tAC* Anims() { return ZanticAnims(); }
  // Gives null instead of failing when there is no tree, no group of that name, or no animation at
  // index n.
  static tQFAnim* GroupAnim(const char* pName, int32_t n = 0) {
    tQFAnimGroup* pGroup = Anims()->m_pAnimTree ? Anims()->m_pAnimTree->Get(pName, true) : nullptr;
    return pGroup && n < pGroup->NumAnims() ? pGroup->GetAnim(n) : nullptr;
  }
  // Runs no update if nothing plays. The limit stops an animation that never ends from hanging the
  // run; the caller's next expectation then shows the failure.
  static void UpdateUntilStill(int32_t Most = 50) {
    for (int32_t i = 0; i < Most && Anims()->IsAnyAnimationPlaying(); ++i) Anims()->Update();
  }

  // Holds one reference for each node, released in TearDown.
  std::vector<tQFWorldNode_List*> m_Nodes;
  float m_FrameTime = 0.0f;
};

TEST_F(ZanticAnim, SelectingAFrontCardOpensTheBoxsOuterFlapWhichClosesWhenTheCardIsDone) {
  Anims()->Initialise(0);
  Anims()->PlayCardAnim(tAC::DECK2, tAC::FRONT, tAC::SELECT_FRONT);
  // Box 2 is mirrored: its outer flap is the right one (part 1).
  EXPECT_TRUE(Anims()->IsBoxOpen(tAC::DECK2));
  // Part 0 of a box is its body, part 1 the right flap and part 2 the left flap.
  EXPECT_EQ(Anims()->GetBoxInstance(tAC::DECK2, 1)->m_pAnim, GroupAnim("box_2 open_r"));
  // The drop group holds an animation for each part, in part order, so index 2 is the left flap's.
  // Finding it here shows that opening the right flap did not touch the left one.
  EXPECT_EQ(Anims()->GetBoxInstance(tAC::DECK2, 2)->m_pAnim, GroupAnim("box_2 drop", 2)) << "the left flap stays";
  EXPECT_TRUE(Anims()->IsAnyAnimationPlaying());
  Anims()->Update();
  EXPECT_TRUE(Anims()->IsBoxOpen(tAC::DECK2)) << "the card is still moving";
  Anims()->Update();
  ASSERT_TRUE(Anims()->GetCardInstance(tAC::DECK2, tAC::FRONT)->IsComplete());
  // The flap is closed by an update that finds the card complete, not by the play call. This
  // further update gives the control that chance.
  Anims()->Update();
  EXPECT_FALSE(Anims()->IsBoxOpen(tAC::DECK2));
  // IsBoxOpen is already false while the flap holds its closing animation.
  EXPECT_EQ(Anims()->GetBoxInstance(tAC::DECK2, 1)->m_pAnim, GroupAnim("box_2 close_r"));
  // The pile going home opens the inner flap: the right one on box 1, the left on box 2.
  Anims()->PlayResolveToBox(tAC::DECK1);
  EXPECT_EQ(Anims()->GetBoxInstance(tAC::DECK1, 1)->m_pAnim, GroupAnim("box_1 open_r"));
  Anims()->PlayResolveToBox(tAC::DECK2);
  EXPECT_EQ(Anims()->GetBoxInstance(tAC::DECK2, 2)->m_pAnim, GroupAnim("box_2 open_l"));
}

TEST_F(ZanticAnim, ResolvedCardsStackOnThePileAndGoHomeTogether) {
  Anims()->Initialise(0);
  const float F = static_cast<float>(ZANTIC_TEST_FRAMES);
  // All three plays come before any update, so a card's height on the pile follows the order of
  // the calls, not of the landings. The third card gets 2 / F.
  for (tAC::tDeckType Deck : {tAC::DECK1, tAC::DECK3, tAC::DECK4}) Anims()->PlayCardAnim(Deck, tAC::FRONT, tAC::RESOLVE);
  for (int32_t n = 0; n < 3; ++n) {
    EXPECT_FLOAT_EQ(Anims()->m_ResolveStateOffset[n].Z, static_cast<float>(n) / F) << n;
    // The instance points into the offset array and keeps no copy, so PlayResolveToBox can shift a
    // card by writing to the array alone.
    EXPECT_EQ(Anims()->GetResolveInstance(n)->m_pOffSet, &Anims()->m_ResolveStateOffset[n]);
  }
  EXPECT_EQ(Anims()->GetNumCardsInResolvedState(), 0u) << "they land when their animations end";
  UpdateUntilStill();
  EXPECT_EQ(Anims()->GetNumCardsInResolvedState(), 3u);
  EXPECT_NE(Anims()->GetStack_ResolveState(2), nullptr);
  Anims()->PlayResolveToBox(tAC::DECK3);
  // Going home lowers the whole pile by its own count and keeps the spacing. With three cards the
  // offsets become -3/F, -2/F and -1/F.
  for (int32_t n = 0; n < 3; ++n)
    EXPECT_FLOAT_EQ(Anims()->m_ResolveStateOffset[n].Z, static_cast<float>(n) / F - 3.0f / F) << n;
  // This count falls to zero as soon as the pile is sent home, while the resolved count is checked
  // only after the animations have run.
  EXPECT_EQ(Anims()->GetNumCardsBeingResolved(), 0u);
  UpdateUntilStill();
  EXPECT_EQ(Anims()->GetNumCardsInResolvedState(), 0u);
  EXPECT_FALSE(Anims()->IsAnyAnimationPlaying());
}

TEST_F(ZanticAnim, AReselectOfTheBackCardSwapsTheDecksTwoCards) {
  Anims()->Initialise(0);
  // The node is taken before the swap so the test can follow the same prop from the BACK instance
  // to the FRONT one.
  tQFWorldNode_List* pBackNode = Anims()->GetCardInstance(tAC::DECK3, tAC::BACK)->m_pNode;
  ASSERT_NE(pBackNode, nullptr);
  // The back card has to be in the unchosen state first, since that is the card a reselect brings
  // forward.
  Anims()->PlayCardAnim(tAC::DECK3, tAC::BACK, tAC::NON_SELECT_BACK);
  Anims()->PlayReselect(tAC::DECK3, false);
  EXPECT_EQ(Anims()->GetCardInstance(tAC::DECK3, tAC::FRONT)->m_pNode, pBackNode);
  EXPECT_EQ(Anims()->GetCardInstance(tAC::DECK3, tAC::FRONT)->m_pAnim, GroupAnim("deck_3 reselect"));
  // This compares addresses: the stack handed out is the node's own matrix, so it follows the node
  // and must not outlive it.
  EXPECT_EQ(Anims()->GetStack(tAC::DECK3, tAC::FRONT), pBackNode->GetLocator().GetMatrix());
  // No card left unchosen: a second reselect does nothing.
  AssertRecorder Asserts;
  // The recorder starts after the first reselect, so it counts only what this call raises. The
  // node must stay put whether asserts are on or off.
  Anims()->PlayReselect(tAC::DECK3, true);
  EXPECT_EQ(Anims()->GetCardInstance(tAC::DECK3, tAC::FRONT)->m_pNode, pBackNode);
  EXPECT_EQ(Asserts.Count(), kAssertsOn ? 1 : 0);
}

TEST_F(ZanticAnim, BoxesAtRestCardsHiddenAtTheEndAndTheFrameStep) {
  Anims()->Initialise(0);
  UpdateUntilStill();
  // A box waiting at speed 0 does not count as playing.
  Anims()->PlayBoxAnim(tAC::DECK1, tAC::DROP, 0, false, 0.0f);
  // The two queries differ on purpose: the waiting box is not complete, yet it does not count as
  // playing. Otherwise UpdateUntilStill would run to its limit whenever a box rests.
  EXPECT_FALSE(Anims()->GetBoxInstance(tAC::DECK1, 0)->IsComplete());
  EXPECT_FALSE(Anims()->IsAnyAnimationPlaying());
  {
    AssertRecorder Asserts;
    EXPECT_EQ(Anims()->GetStack_ResolveState(0), nullptr) << "an empty pile";
  }
  Anims()->PlayBoxAnim(tAC::DECK4, tAC::GAME_OVER, 0, false, 1.0f);
  // Both cards are hidden by the play call itself, before any update. A hidden card has no stack,
  // so callers of GetStack must be ready for null.
  EXPECT_TRUE(Anims()->GetCardInstance(tAC::DECK4, tAC::FRONT)->m_pNode->GetHidden());
  EXPECT_TRUE(Anims()->GetCardInstance(tAC::DECK4, tAC::BACK)->m_pNode->GetHidden());
  EXPECT_EQ(Anims()->GetStack(tAC::DECK4, tAC::FRONT), nullptr) << "hidden";
  EXPECT_FALSE(Anims()->GetCardInstance(tAC::DECK3, tAC::FRONT)->m_pNode->GetHidden());
  // At 30 frames a second and 20 ms a frame an update moves 0.6 frames.
  ZanticRecord_End();
  TestAnimDesc Desc;
  // Twenty frames leave room for the step, so the result of 0.6 is not cut short by the end of the
  // animation.
  Desc.m_NumFrames = 20;
  Desc.m_Fps = 30.0f;
  Desc.m_Roots = {{"prop", 0, 1}};
  ASSERT_NE(TestAnim_NewTree("zantic_anims", {{"deck_1 select_front", {Desc}}}, nullptr, "//zantic"), nullptr);
  AssertRecorder Missing;  // every other group is missing
  Anims()->Initialise(0);
  g_fFrameTime = 20.0f;
  Anims()->PlayCardAnim(tAC::DECK1, tAC::FRONT, tAC::SELECT_FRONT);
  Anims()->Update();
  EXPECT_NEAR(Anims()->GetCardInstance(tAC::DECK1, tAC::FRONT)->m_fFrame, 0.6f, 1e-5f);
}

TEST_F(ZanticAnim, APropsModelIsDrawnWhereItsNodeStands) {
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup("//zantic", false);
  if (pKeep) tQFAssetPool::SetGroup(pKeep);
  void* pBytes = nullptr;
  // pBytes receives the memory behind the model, which the test must release itself once the model
  // is gone.
  ASSERT_TRUE(TestModel_LoadSource("model deck_01\n  box 1 material=deck_01_mat\n  lod 1 distance=1000 meshes=1\n",
                                   pGroup, &pBytes));
  tQFModel* pBox = tQFModel::Find("//zantic/deck_01");
  ASSERT_NE(pBox, nullptr);
  // Find took a reference, which is dropped at once; the pointer stays good because the test
  // deletes the model itself at the end.
  pBox->DecRef();
  {
    AssertRecorder Missing;  // the card and the other box parts are not there
    Anims()->Initialise(0);
  }
  tQFWorldNode_List* pNode = Anims()->GetBoxInstance(tAC::DECK1, 0)->m_pNode;
  ASSERT_NE(pNode, nullptr);
  msmatrix Place = *QFMatrix_GetUnity();
  // The three values differ so that swapped axes would show.
  QFMatrix_CreateIT(&Place, -200.0f, -90.0f, 12.0f);
  pNode->GetLocator().SetMatrix(&Place, 0);
  pNode->SetDirty();
  // The result is ignored. The call is made because a dirty node works out its matrix here and
  // passes it on to the model.
  pNode->GetWorldMatrix();
  // The box body is drawn from its model's matrix stack: the node's place
  // lands there, not in a matrix the model never reads.
  const msmatrix& rDrawn = pBox->GetStack()[0];
  EXPECT_FLOAT_EQ(rDrawn.mat.X, -200.0f);
  EXPECT_FLOAT_EQ(rDrawn.mat.Y, -90.0f);
  EXPECT_FLOAT_EQ(rDrawn.mat.Z, 12.0f);
  // The node lives on until TearDown, so its link to the model is cut before the model is deleted.
  // The model's memory is released last.
  pNode->SetQFWorldProcessAPI(nullptr, false);
  QFDelete(pBox);
  tXQMem::Release(pBytes);
}

TEST_F(ZanticAnim, MissingAnimationsAndAPileBeyondTwentyNeverHoldTheGame) {
  // No tree at all: every play is over at once.
  ZanticRecord_SetAnimUpdates(0);
  {
    AssertRecorder Asserts;
    Anims()->Initialise(0);
    Anims()->PlayCardAnim(tAC::DECK1, tAC::FRONT, tAC::SELECT_FRONT);
    Anims()->PlayBoxAnim(tAC::DECK2, tAC::SELECT, 0, false, 1.2f);
    EXPECT_FALSE(Anims()->IsAnyAnimationPlaying());
    EXPECT_EQ(Asserts.Count() > 0, kAssertsOn);
    // The control is released before the second Initialise, which then starts afresh with
    // animations that take two updates.
    Anims()->Release();
  }
  // A run of drawn rounds sends more than the pile's 20 cards.
  ZanticRecord_SetAnimUpdates(2);
  Anims()->Initialise(0);
  AssertRecorder Asserts;
  // Each card lands before the next is sent, and i % 4 goes round the decks. Cards 0 to 19 fill
  // the pile; the last three find it full.
  for (int32_t i = 0; i < 23; ++i) {
    Anims()->PlayCardAnim(static_cast<tAC::tDeckType>(i % 4), tAC::FRONT, tAC::RESOLVE);
    UpdateUntilStill();
  }
  EXPECT_EQ(Anims()->GetNumCardsBeingResolved(), 20u);
  EXPECT_EQ(Anims()->GetNumCardsInResolvedState(), 20u) << "the cards beyond the pile are not counted on it";
  Anims()->PlayResolveToBox(tAC::DECK1);
  // The three cards that found no place must not leave an animation running, or the game would
  // wait for them.
  UpdateUntilStill();
  EXPECT_FALSE(Anims()->IsAnyAnimationPlaying());
  EXPECT_EQ(Anims()->GetNumCardsInResolvedState(), 0u);
  EXPECT_EQ(Asserts.Count() > 0, kAssertsOn);
}

// --- The table view ---

class ZanticTable : public ZanticAnim {
 protected:
  // Two teams (decks at DECK3 and DECK4) with 4 cards each, the game running.
  void StartTwoTeams() {
    // Eight cards over two teams give each deck four, which the box digits rely on later.
    LoadCards(ZanticContent(ZanticRisingCards(8)));
    MakeTeams(2);
    Mgr()->CreateGame();
    // A failed ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(Mgr()->IsGameRunning());
    Anims()->Initialise(0);
  }
};

TEST_F(ZanticTable, SlotsCardsAndThePile) {
  StartTwoTeams();
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_ONE_PLAYER;
  // Caller 0 shows its top card only: slots 0 (deck 0 top), 1 and 2 (deck 1).
  EXPECT_EQ(Mgr()->GetNumCardsOnView(), 3) << "the pile's slot is not used while it is empty";
  // -2 is neither a card number nor the -1 of an empty slot, so a call that wrote nothing would be
  // noticed.
  int32_t Card = -2;
  EXPECT_TRUE(Mgr()->GetCardNumber(0, &Card, true));
  EXPECT_EQ(Card, DeckCards(0)[0]);
  EXPECT_TRUE(Mgr()->GetCardNumber(2, &Card, true));
  EXPECT_EQ(Card, DeckCards(1)[1]);
  EXPECT_FALSE(Mgr()->GetCardNumber(3, &Card, true));
  EXPECT_EQ(Card, -1);
  // A draw leaves cards on the pile: the last slot is the pile.
  Mgr()->m_aDroppedCardPile[0] = DeckCards(0)[0];
  Mgr()->m_aDroppedCardPile[1] = DeckCards(1)[0];
  Mgr()->m_nDroppedCardPileSize = 2;
  // The pile is set up by hand in two places, the manager's list with its size and this count, and
  // the two must agree.
  ZanticPile() = 2;
  EXPECT_EQ(Mgr()->GetNumCardsOnView(), 4);
  EXPECT_TRUE(Mgr()->GetCardNumber(3, &Card, true));
  EXPECT_EQ(Card, DeckCards(1)[0]) << "the last card dropped";
  EXPECT_TRUE(Mgr()->GetCardNumber(3, &Card, false));
  EXPECT_EQ(Card, DeckCards(0)[0]) << "the first card dropped";
  // A deck of one card: its second slot is empty.
  SetDeck(1, {DeckCards(1)[0]});
  EXPECT_FALSE(Mgr()->GetCardNumber(2, &Card, true));
  // An empty slot reads as -1 and the stored number is -1 as well, so there is no change to
  // report.
  EXPECT_FALSE(Mgr()->HasCardNumChanged(2));
  EXPECT_EQ(Mgr()->m_anCardNumbers[2], -1);
  msmatrix M;
  EXPECT_FALSE(Mgr()->GetCardMatrix(2, &M, false));
  // Asking also stores the number, so the same change is reported once and the second call gives
  // false.
  EXPECT_TRUE(Mgr()->HasCardNumChanged(1));
  EXPECT_FALSE(Mgr()->HasCardNumChanged(1));
}

TEST_F(ZanticTable, CompareDigitsOfTheCardsCompared) {
  StartTwoTeams();
  // Digits come from the absolute value, capped at 999: 1234 gives 9, 9, 9 and -45 gives 5, 4, 0
  // with the sign reported separately. Below 100 two digits are shown, so 7 appears as 07; from
  // 100 on there are three.
  const struct {
    int32_t m_Value;
    const char* m_Units;
    const char* m_Tens;
    const char* m_Hundreds;
    int32_t m_Digits;
    bool m_bNegative;
  } Cases[] = {
      {7, "7", "0", "0", 2, false},
      {-45, "5", "4", "0", 2, true},
      {1234, "9", "9", "9", 3, false},
      {305, "5", "0", "3", 3, false},
  };
  for (const auto& rCase : Cases) {
    SCOPED_TRACE(rCase.m_Value);
    Mgr()->m_CardCompare.m_nNumPasses = 0;
    tCardComparePass& rPass = Mgr()->m_CardCompare.m_ComparePass[0];
    // The pass is filled in by hand and no comparison is run. Card one lies in slot 0 and card two
    // in slot 1, which leaves slot 2 out of it.
    rPass.m_nCompareCardOne = DeckCards(0)[0];
    rPass.m_nCompareCardTwo = DeckCards(1)[0];
    rPass.m_nCompareStatOne = rCase.m_Value;
    Mgr()->UpdateCompareDigits(1, rCase.m_Value);
    const std::string Prefix = tZanticMgr::DIGIT_PREFIX;
    EXPECT_EQ(Mgr()->GetCompareDigit(0, 1), Prefix + rCase.m_Units + "}");
    EXPECT_EQ(Mgr()->GetCompareDigit(0, 2), Prefix + rCase.m_Tens + "}");
    EXPECT_EQ(Mgr()->GetCompareDigit(0, 3), Prefix + rCase.m_Hundreds + "}");
    EXPECT_EQ(Mgr()->DisplayDigits(0), rCase.m_Digits);
    EXPECT_EQ(Mgr()->IsCompareNumNegative(0), rCase.m_bNegative);
    EXPECT_TRUE(Mgr()->GetIsCardBeingCompared(0));
  }
  EXPECT_EQ(Mgr()->DisplayDigits(2), 0) << "deck 1's second card was not compared";
  EXPECT_EQ(Mgr()->GetCompareDigit(2, 1), nullptr);
}

TEST_F(ZanticTable, ClickableSidesBoxesAndPictures) {
  StartTwoTeams();
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_ONE_PLAYER;
  Mgr()->SetCanSelect(true, false);
  EXPECT_TRUE(Mgr()->IsActive(0, tAC::FRONT)) << "the caller's statistics";
  EXPECT_FALSE(Mgr()->IsActive(0, tAC::BACK));
  EXPECT_TRUE(Mgr()->IsActive(1, tAC::BACK)) << "another deck's cards to pick";
  EXPECT_FALSE(Mgr()->IsActive(1, tAC::FRONT));
  EXPECT_EQ(Mgr()->GetCardButton(2), 3);
  EXPECT_EQ(Mgr()->GetCardButton(1), 0);
  // GetPack gives a const pack, so the test casts it to set the flag directly instead of playing a
  // selection.
  const_cast<tZanticPack*>(Mgr()->GetPack(1))->m_bMadeSelection = true;
  EXPECT_FALSE(Mgr()->IsActive(1, tAC::BACK)) << "a deck that chose";
  Mgr()->SetCanSelect(false, false);
  EXPECT_FALSE(Mgr()->IsActive(0, tAC::FRONT)) << "no choices open";
  // Two decks' boxes: left 0 is DECK3, right 0 DECK4.
  EXPECT_EQ(Mgr()->GetNumLeftBoxes(), 1);
  EXPECT_EQ(Mgr()->GetNumRightBoxes(), 1);
  EXPECT_EQ(Mgr()->GetDeckFromIdx(0, true), tAC::DECK3);
  EXPECT_EQ(Mgr()->GetDeckFromIdx(0, false), tAC::DECK4);
  // The digits must be updated before they are read. The deck's four cards give 4 in place 1 and 0
  // in place 2; place 3 is unused and stays null.
  EXPECT_TRUE(Mgr()->UpdateBoxDigits(0, true));
  EXPECT_STREQ(Mgr()->GetBoxDigit(0, true, 1), "{//gui/ingame/zantic_digit_4}");
  EXPECT_STREQ(Mgr()->GetBoxDigit(0, true, 2), "{//gui/ingame/zantic_digit_0}");
  EXPECT_EQ(Mgr()->GetBoxDigit(0, true, 3), nullptr);
  // Titles and statistics at once, pictures only once the package is ready.
  const int32_t Row = Mgr()->GetCard(DeckCards(0)[0])->GetFactFileID() - 100;
  EXPECT_STREQ(Mgr()->GetCardTitle(0, true), ("Card " + std::to_string(Row)).c_str());
  EXPECT_STREQ(Mgr()->GetStatText(0, 1), "Stat 2");
  // Statistic index 1 is the second one and holds twice the row plus one, so row 3 would give 8.
  EXPECT_EQ(Mgr()->GetStatNum(0, 1), 2 * (Row + 1));
  EXPECT_EQ(Mgr()->GetCardImage(0, true), nullptr);
  tQF2DBox Box;
  EXPECT_FALSE(Mgr()->GetCardImageRect(0, &Box));
  Mgr()->m_bImagesLoaded = true;
  EXPECT_NE(Mgr()->GetCardImage(0, true), nullptr);
  // The flag was set by hand with no package loaded, so it is put back before the fixture is torn
  // down.
  Mgr()->m_bImagesLoaded = false;
}

TEST_F(ZanticTable, PlacementsAreTheTablesStackScaledLiftedAndTurned) {
  StartTwoTeams();
  Mgr()->m_ePlayerInControl = tZanticMgr::ZANTIC_ONE_PLAYER;
  // The table is brought to rest first, so the stacks read for the expected result are the same
  // ones the view uses.
  UpdateUntilStill();
  Anims()->Update();
  // Builds the expected placement step by step. The order counts: at scale 0.25, a lift of 0.7 on
  // the wrong side of the scale would differ by a factor of four. Boxes pass bTurn as false and
  // skip the rotation.
  auto Expect = [](const msmatrix* pStack, float Scale, float Lift, int32_t TurnY, int32_t TurnZ, bool bTurn) {
    msmatrix Work = *pStack, Part;
    QFMatrix_CreateIS(&Part, Scale, Scale, Scale);
    QFMatrix_Multiply(&Work, &Work, &Part);
    QFMatrix_CreateIT(&Part, 0.0f, 0.0f, Lift);
    QFMatrix_Multiply(&Work, &Work, &Part);
    if (bTurn) {
      QFMatrix_CreateIR(&Part, 0, TurnY, TurnZ);
      QFMatrix_Multiply(&Work, &Work, &Part);
    }
    msmatrix Out = *QFMatrix_GetUnity();
    // The negate matrix is the left factor, while the scale, lift and turn were each multiplied on
    // the right.
    QFMatrix_Multiply(&Out, tMLControl3::GetNegateMatrix(), &Work);
    return Out;
  };
  auto Same = [](const msmatrix& a, const msmatrix& b) {
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(a[i], b[i], 1e-4f) << i;
  };
  // Expect reads through these pointers without a check, so a null one has to stop the test here.
  for (const msmatrix* pStack : {Anims()->GetStack(tAC::DECK3, tAC::FRONT), Anims()->GetStack(tAC::DECK4, tAC::FRONT),
                                 Anims()->GetBoxStack(tAC::DECK3), Anims()->GetBoxStack(tAC::DECK4)})
    ASSERT_NE(pStack, nullptr);
  msmatrix M;
  ASSERT_TRUE(Mgr()->GetCardMatrix(0, &M, true));
  Same(M, Expect(Anims()->GetStack(tAC::DECK3, tAC::FRONT), 0.25f, 0.7f, 0, 0x400, true));
  ASSERT_TRUE(Mgr()->GetCardMatrix(1, &M, false));
  // Both the slot and the flag differ from the call above, so this checks a second combination and
  // does not show which of them sets the larger scale.
  Same(M, Expect(Anims()->GetStack(tAC::DECK4, tAC::FRONT), 0.375f, 0.7f, 0x800, 0x400, true));
  // The winner's box: nothing in the box list, full box scale on its own.
  Mgr()->m_eGameWinner = tAC::DECK3;
  ASSERT_TRUE(Mgr()->GetBoxMatrix(0, &M, true));
  // The call still succeeds for the winner, but scale 0 shrinks the box to nothing, so it is not
  // seen twice beside the one from GetWinningBoxMatrix.
  Same(M, Expect(Anims()->GetBoxStack(tAC::DECK3), 0.0f, 26.0f, 0, 0, false));
  ASSERT_TRUE(Mgr()->GetWinningBoxMatrix(&M));
  Same(M, Expect(Anims()->GetBoxStack(tAC::DECK3), 0.4f, 26.0f, 0, 0, false));
  // DECK4 did not win, so its box keeps the full 0.4 in the list.
  ASSERT_TRUE(Mgr()->GetBoxMatrix(0, &M, false));
  Same(M, Expect(Anims()->GetBoxStack(tAC::DECK4), 0.4f, 26.0f, 0, 0, false));
  Mgr()->m_eGameWinner = tZanticMgr::NONE;
  EXPECT_FALSE(Mgr()->GetWinningBoxMatrix(&M));
}

}  // namespace

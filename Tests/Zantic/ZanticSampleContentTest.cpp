// The card game over the sample disc's content, as the build writes it.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "LoadingManager/LoadingManager.h"
#include "QFAnim/QFAnim.h"
#include "QFAnimBlender/QFAnimBlender.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAsset.h"
#include "Support/GalleryTestSupport.h"
#include "Support/WaitFor.h"
#include "TestPaths.h"
#include "ZanticFixture.h"

namespace {

// Exercises the card game, its picture package and the mascot's state graph on content read from
// the built sample disc. The fixture points the disc at the build's folder, resets the
// fresh-content state and loads the fact database before a test body runs. The dealing tests then
// unlock cards, make teams and create a game, in that order, and read the cards back through the
// manager. The picture and graph tests deal nothing: they drive the loaders by hand and give back
// what they loaded at the end.
class ZanticSampleContent : public ZanticTest {
 protected:
  void SetUp() override {
    ZanticTest::SetUp();
    HostDVDSetFolders(ORBIAN_TEST_BINARY_DIR "/disc", m_Out.Path() + "/out");
    FreshContent_Reset();
    tDBPackage::Get().Load(1);
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so an unbuilt disc
    // shows up as this message and not as a chain of later failures.
    ASSERT_EQ(tDBPackage::Get().GetSeriesCount(), 5) << "the build writes the sample disc";
  }
};

TEST_F(ZanticSampleContent, SeriesOneBuildsItsTwelveCards) {
  Progression().UnlockAllZanticByCheating(tDBPackage::Get().GetSeries(0));
  EXPECT_EQ(tZanticMgr::GetNumTrumpCards(0), 12);
  MakeTeams(2);
  Mgr()->CreateGame();
  ASSERT_EQ(Mgr()->GetNumCards(), 12);
  EXPECT_EQ(Mgr()->GetNumTemplateStats(), 4);
  // No card order is assumed; the fact file ID picks the expectations. IDs 11 and 12 take the
  // first branch and the rest must lie in 9101 to 9110, which leaves room for twelve different
  // IDs.
  for (int32_t c = 0; c < 12; ++c) {
    const tZanticCard* pCard = Mgr()->GetCard(c);
    SCOPED_TRACE(pCard->GetFactFileID());
    if (pCard->GetFactFileID() == 11 || pCard->GetFactFileID() == 12) {
      // The episodes' fact files: two statistics of the card, and the
      // content's stand-by picture (a fact file without pictures shows it).
      EXPECT_GT(pCard->GetStat(0), 0.0f);
      EXPECT_GT(pCard->GetStat(1), 0.0f);
      // The game has four statistic slots for each card, and a slot the fact file does not fill
      // reads as zero.
      EXPECT_EQ(pCard->GetStat(2), 0.0f);
      EXPECT_EQ(pCard->GetStat(3), 0.0f);
      EXPECT_STREQ(pCard->m_szCardImage, "//zantic/images/64");
      continue;
    }
    EXPECT_GE(pCard->GetFactFileID(), 9101);
    EXPECT_LE(pCard->GetFactFileID(), 9110);
    for (int32_t s = 0; s < 4; ++s) EXPECT_GT(pCard->GetStat(s), 0.0f) << s;
    EXPECT_EQ(pCard->m_szCardImage, "//zantic/images/" + std::to_string(pCard->GetFactFileID()));
    // Only the width and height are tested, so the position of the box is left open.
    EXPECT_EQ(pCard->m_ImageBox.BotRight.X - pCard->m_ImageBox.TopLeft.X, 1.0f);
    EXPECT_EQ(pCard->m_ImageBox.BotRight.Y - pCard->m_ImageBox.TopLeft.Y, 1.0f);
  }
  // The twelve cards offer their pictures to the gallery, which keeps each
  // picture once.
  std::vector<std::string> Pictures;
  for (int32_t c = 0; c < 12; ++c)
    if (Mgr()->GetCard(c) && Mgr()->GetCard(c)->m_szCardImage[0]) Pictures.push_back(Mgr()->GetCard(c)->m_szCardImage);
  std::sort(Pictures.begin(), Pictures.end());
  // std::unique drops only neighbouring duplicates, hence the sort first. The two episode cards
  // share picture 64, so with ten other IDs that all differ, twelve entries shrink to eleven.
  Pictures.erase(std::unique(Pictures.begin(), Pictures.end()), Pictures.end());
  EXPECT_EQ(GalleryTest_TaggableImages().size(), Pictures.size());
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ZanticSampleContent, ANewProfilesStarterCardsDeal) {
  Progression().UnlockZanticStarterCards();
  EXPECT_EQ(tZanticMgr::GetNumTrumpCards(0), 8);
  EXPECT_EQ(tZanticMgr::GetNumTrumpCards(1), 4);
  // Each row is the number of teams and the cards expected in deck 0. Eight starter cards give 8 /
  // 2 = 4, 8 / 3 = 2 with two left over, and 8 / 4 = 2.
  for (const auto& Row : {std::pair<int32_t, int32_t>{2, 4}, {3, 2}, {4, 2}}) {
    MakeTeams(Row.first);
    Mgr()->CreateGame();
    EXPECT_TRUE(Mgr()->IsGameDealt()) << Row.first;
    EXPECT_EQ(Mgr()->GetPlayerCardsRemaining(0), Row.second) << Row.first;
    Mgr()->ReleaseGame();
  }
  // Series 3 has one starter card: two decks cannot be dealt.
  Mgr()->SetSeries(2);
  MakeTeams(2);
  Mgr()->CreateGame();
  EXPECT_FALSE(Mgr()->IsGameDealt());
}

TEST_F(ZanticSampleContent, ASeriesPicturePackageLoadsAndAMissingOneEndsItsLoad) {
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  // Series 1 has its card pictures; series index 2 has none on the disc.
  for (const int32_t Series : {0, 2}) {
    SCOPED_TRACE(Series);
    // Cleared on each pass so that the assert check below sees only what this series caused.
    m_Asserts.Clear();
    Mgr()->SetSeries(Series);
    Mgr()->LoadAssets();
    ASSERT_NE(Mgr()->m_pCardImages, nullptr);
    if (Series == 0) {
      EXPECT_STREQ(Mgr()->m_pCardImages->GetFilename(), "//images/zantic1_1.ast");
    }
    // No game loop runs here, so the wait itself finalises assets and updates the loading manager.
    // IsFileLoaded means that the load has ended, also for the missing package; AreImagesLoaded
    // tells whether it brought pictures.
    EXPECT_TRUE(WaitFor([] {
      tQFAsset::FlushFinaliseList();
      g_pLoadingManager->Update();
      return Mgr()->IsFileLoaded();
    }));
    EXPECT_EQ(Mgr()->AreImagesLoaded(), Series == 0);
    EXPECT_EQ(m_Asserts.Contains("//images/zantic1_", true), Series != 0 && kAssertsOn) << m_Asserts.Describe();
    Mgr()->ReleaseAssets();
    // The flag must fall here, or the next pass's wait could end at once on the previous load.
    EXPECT_FALSE(Mgr()->IsFileLoaded());
  }
  Mgr()->SetSeries(0);
  tLoadingManager::Shutdown();
}

TEST_F(ZanticSampleContent, TheFrogsCardGameGraphKnowsWhatTheGameSends) {
  QFAnim_Initialise();
  QFAnimBlender_Initialise();
  // The pool's current group is shared state that the next lines switch, so it is kept here and
  // set back after the load.
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tQFAssetPool::CreateGroup("//zantic", true);
  tQFAssetBlock Block;
  ASSERT_TRUE(tQFAssetPool::Load("activities/zantic/zantic_mascot_anims", &Block, true)) << m_Asserts.Describe();
  tQFAsset::FlushFinaliseList();
  tQFAssetPool::SetGroup(pKeep);
  tQFStateGraph* pGraph = tQFStateGraph::Find("//zantic/Root");
  ASSERT_NE(pGraph, nullptr);
  EXPECT_NE(tQFAssetPool::GetGroup("//zantic"), nullptr);
  EXPECT_STREQ(pGraph->GetStateNode(0L)->GetName(), "idle");
  // An unknown name gives null, which the checks and the walk below rely on.
  auto Node = [&](const std::string& Name) { return pGraph->GetStateNode(Name.c_str()); };
  for (const char* pName : {"idle", "game_win_idle", "hand_lose_idle", "jump_on", "move_fwd", "move_back"})
    EXPECT_NE(Node(pName), nullptr) << pName;
  // The commands, from the nodes they are sent in.
  std::vector<std::pair<std::string, std::string>> Sent = {{"hand_lose_idle", "hand_lose_out"}};
  for (const char* pCommand : {"go_fwd", "go_back", "hand_lose_in", "hand_lose_in_2", "hand_win_in", "hand_draw_in",
                               "card_box", "game_win_in", "game_lose_in", "game_draw_in", "game_over", "celebrate",
                               "yawn_in", "start_game_jump_off_in"})
    Sent.push_back({"idle", pCommand});
  for (int32_t Card = 1; Card <= 4; ++Card) {
    const std::string N = std::to_string(Card);
    Sent.push_back({"idle", "jump_card_" + N});
    Sent.push_back({"card_" + N + "_idle_1", "change_idle_" + N});
    Sent.push_back({"card_" + N + "_idle_1", "off_card_" + N});
    Sent.push_back({"card_" + N + "_idle_2", "point"});
    Sent.push_back({"card_" + N + "_idle_2", "off_card_" + N});
  }
  for (const auto& rSent : Sent) {
    const tQFStateNode* pFrom = Node(rSent.first);
    ASSERT_NE(pFrom, nullptr) << rSent.first;
    const tQFStateNode::tTransition* pTransition = pFrom->GetTransition(rSent.second.c_str());
    ASSERT_NE(pTransition, nullptr) << rSent.first << " takes no " << rSent.second;
    // A one-shot goes back by its default transitions to a node that stays.
    std::string To = pTransition->DestinationName();
    std::set<std::string> Seen;
    // The walk stops at a looping node, a missing node, a node without a default transition, or a
    // name already in Seen, so a ring of one-shots cannot hang the test. From jump_off it would
    // pass jump_on and reach idle. The two checks after it tell a missing end from one that does
    // not loop.
    while (Node(To) && !Node(To)->m_bLoop && Node(To)->GetDefaultTransition() && Seen.insert(To).second)
      To = Node(To)->GetDefaultTransition()->DestinationName();
    ASSERT_NE(Node(To), nullptr) << rSent.second << " ends nowhere";
    EXPECT_TRUE(Node(To)->m_bLoop) << rSent.second << " ends in " << To;
  }
  EXPECT_STREQ(Node("jump_off")->GetDefaultTransition()->DestinationName(), "jump_on");
  EXPECT_STREQ(Node("jump_on")->GetDefaultTransition()->DestinationName(), "idle");
  EXPECT_STREQ(Node("celebrate")->GetDefaultTransition()->DestinationName(), "game_win_idle");
  for (const char* pName : {"idle", "player", "yawn", "look", "look_direction", "anxiety"})
    EXPECT_NE(pGraph->GetVariable(pName), nullptr) << pName;
  // The graph reference goes first, then the block that loaded it, and the group last.
  pGraph->DecRef();
  Block.Release();
  tQFAssetPool::DeleteGroup("//zantic", false);
}

}  // namespace

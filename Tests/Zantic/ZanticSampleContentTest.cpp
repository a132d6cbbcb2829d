// The card game over the sample disc's content, as the build writes it.
#include "LoadingManager/LoadingManager.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAsset.h"
#include "Support/WaitFor.h"
#include "TestPaths.h"
#include "ZanticFixture.h"

namespace {

class ZanticSampleContent : public ZanticTest {
 protected:
  void SetUp() override {
    ZanticTest::SetUp();
    HostDVDSetFolders(ORBIAN_TEST_BINARY_DIR "/disc", m_Out.Path() + "/out");
    FreshContent_Reset();
    tDBPackage::Get().Load(1);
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
  for (int32_t c = 0; c < 12; ++c) {
    const tZanticCard* pCard = Mgr()->GetCard(c);
    SCOPED_TRACE(pCard->GetFactFileID());
    if (pCard->GetFactFileID() == 11 || pCard->GetFactFileID() == 12) {
      // The episodes' fact files: two statistics of the card, and the
      // content's stand-by picture (a fact file without pictures shows it).
      EXPECT_GT(pCard->GetStat(0), 0.0f);
      EXPECT_GT(pCard->GetStat(1), 0.0f);
      EXPECT_EQ(pCard->GetStat(2), 0.0f);
      EXPECT_EQ(pCard->GetStat(3), 0.0f);
      EXPECT_STREQ(pCard->m_szCardImage, "//zantic/images/64");
      continue;
    }
    EXPECT_GE(pCard->GetFactFileID(), 9101);
    EXPECT_LE(pCard->GetFactFileID(), 9110);
    for (int32_t s = 0; s < 4; ++s) EXPECT_GT(pCard->GetStat(s), 0.0f) << s;
    EXPECT_EQ(pCard->m_szCardImage, "//zantic/images/" + std::to_string(pCard->GetFactFileID()));
    EXPECT_EQ(pCard->m_ImageBox.BotRight.X - pCard->m_ImageBox.TopLeft.X, 1.0f);
    EXPECT_EQ(pCard->m_ImageBox.BotRight.Y - pCard->m_ImageBox.TopLeft.Y, 1.0f);
  }
  EXPECT_EQ(FakeGallery_TaggedImages().size(), 12u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ZanticSampleContent, ANewProfilesStarterCardsDeal) {
  Progression().UnlockZanticStarterCards();
  EXPECT_EQ(tZanticMgr::GetNumTrumpCards(0), 8);
  EXPECT_EQ(tZanticMgr::GetNumTrumpCards(1), 4);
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

TEST_F(ZanticSampleContent, AMissingPicturePackageEndsItsLoad) {
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  Mgr()->LoadAssets();
  ASSERT_NE(Mgr()->m_pCardImages, nullptr);
  EXPECT_STREQ(Mgr()->m_pCardImages->GetFilename(), "//images/zantic1_1.ast");
  EXPECT_TRUE(WaitFor([] {
    tQFAsset::FlushFinaliseList();
    g_pLoadingManager->Update();
    return Mgr()->IsFileLoaded();
  }));
  EXPECT_FALSE(Mgr()->AreImagesLoaded());
  EXPECT_EQ(m_Asserts.Contains("//images/zantic1_1.ast", true), kAssertsOn) << m_Asserts.Describe();
  Mgr()->ReleaseAssets();
  EXPECT_FALSE(Mgr()->IsFileLoaded());
  tLoadingManager::Shutdown();
}

}  // namespace

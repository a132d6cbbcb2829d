// The release build's game flow loads the downloaded content's award rules
// once the downloaded-content check is done, unless that content failed its
// check; the development build loads none.
#include "Achievements/AchievementRules.h"
#include "DownloadedContent/DCManager.h"
#include "GameFlowFixture.h"

namespace {

class GameFlowDLCAwards : public GameFlowFixture {
 protected:
  // On the disc before the file layer first looks at it.
  GameFlowDLCAwards() {
    m_Root.Write("disc/awardsdlc1.xml",
                 "<awards><award><platform name=\"wii\" value=\"47\"/>"
                 "<rule type=\"&gt;=\" param1=\"[NUM_DLC_EPISODES_COMPLETED]\" param2=\"1\"/></award></awards>\n");
  }
  void SetUp() override {
    GameFlowFixture::SetUp();
    tAchievementRules::Get().Clear();
    MakeScreens();
  }
  void TearDown() override {
    GetDCManager()->m_bCorruptedDLC = false;
    tAchievementRules::Get().Clear();
    GameFlowFixture::TearDown();
  }
  // A new flow passing the downloaded-content check twice.
  void PassTheCheckTwice() {
    StartFlow();
    for (int32_t Pass = 0; Pass < 2; ++Pass) {
      Game().SetState(tGame::CheckDLCInProcess);
      Frame();
      EXPECT_EQ(State(), tGame::LoadGameStart);
      Game().SetState(tGame::WaitForStartButton);
    }
  }
};

TEST_F(GameFlowDLCAwards, TheDownloadedContentsAwardsAreLoadedOnce) {
  PassTheCheckTwice();
  EXPECT_EQ(tAchievementRules::Get().GetNumAwards(), ORBIAN_RELEASE_BUILD ? 1 : 0);
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(tAchievementRules::Get().GetAward(0)->m_ID, 47);
  }
}

TEST_F(GameFlowDLCAwards, NoneWhenTheContentFailedItsCheck) {
  GetDCManager()->m_bCorruptedDLC = true;
  PassTheCheckTwice();
  EXPECT_EQ(tAchievementRules::Get().GetNumAwards(), 0);
}

}  // namespace

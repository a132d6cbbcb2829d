// The release build's award variables of downloaded content and the
// sample disc's second rules file, "awardsdlc1.xml".
#include <string>

#include "DB/ProgressionFixture.h"
#include "Platform/DVD.h"
#include "TestPaths.h"

namespace {

using tRules = tAchievementRules;

// Checks the award variables whose names contain DLC and the second rules file that uses them,
// under both settings of ORBIAN_RELEASE_BUILD. The fixture loads the quest and binds menu user 0,
// and the tests then work on the one rule set behind tRules::Get(). Loading a file appends its
// awards to those held, so the order of the Load calls fixes the award indices, and Clear is
// needed before one file can be judged alone.
class AwardRulesRelease : public ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    LoadQuest();
    tMenuLib::Get()->SetCurrentUser(0, 0);
  }
  tRules& Rules() { return tRules::Get(); }
  const tRules::tAwardVariable* Variable(const char* pName) { return Rules().FindVariable(pName); }
};

TEST_F(AwardRulesRelease, TheDownloadedContentVariablesExistInTheReleaseBuildOnly) {
  // Two entries stand here and the loop below adds two for each of six ids, 2 + 6 * 2 = 14.
  // Another id needs a larger array, or the loop writes past its end.
  struct {
    std::string m_Name;
    tRules::tParamType m_Type;
    int32_t m_Parameter;
  } Variables[14] = {{"[NUM_DLC_EPISODES_COMPLETED]", tRules::Int32, 0},
                     {"[PERCENT_COMPLETE_INCL_DLC]", tRules::Int32, 0}};
  int32_t n = 2;
  for (int32_t ID : {2, 3, 5, 6, 7, 9}) {
    Variables[n++] = {"[NUM_DLC_EPISODES_PLAYED_FOR_SERIES(" + std::to_string(ID) + ")]", tRules::Int32, ID};
    Variables[n++] = {"[COMPLETED_ALL_DLC_PUZZLES(" + std::to_string(ID) + ")]", tRules::Boolean, ID};
  }
  EXPECT_EQ(Rules().GetNumVariables(), ORBIAN_RELEASE_BUILD ? 72 : 58);
  for (const auto& v : Variables) {
    const tRules::tAwardVariable* p = Variable(v.m_Name.c_str());
    if (!ORBIAN_RELEASE_BUILD) {
      EXPECT_EQ(p, nullptr) << v.m_Name;
      continue;
    }
    ASSERT_NE(p, nullptr) << v.m_Name;
    EXPECT_EQ(p->m_ReturnType, v.m_Type) << v.m_Name;
    EXPECT_EQ(p->m_Parameter, v.m_Parameter) << v.m_Name;
  }
  // Id 4 is not among the ids above, and the lookup gives null for it in both flavours.
  EXPECT_EQ(Variable("[COMPLETED_ALL_DLC_PUZZLES(4)]"), nullptr);
}

TEST_F(AwardRulesRelease, TheSampleDiscsDownloadedContentAwardsAreNeverGrantedHere) {
  HostDVDSetFolders(ORBIAN_TEST_BINARY_DIR "/disc", m_Out.Path() + "/out");
  ASSERT_TRUE(Rules().Load("awards/awards.xml")) << m_Asserts.Describe();
  ASSERT_EQ(Rules().GetNumAwards(), 47);
  // A missing file is a failed load that leaves the rules as they were.
  EXPECT_FALSE(Rules().Load("awardsdlc2.xml"));
  EXPECT_EQ(Rules().GetNumAwards(), 47);
  ASSERT_TRUE(Rules().Load("awardsdlc1.xml"));
  ASSERT_EQ(Rules().GetNumAwards(), 70);
  // The ids the first file leaves free, each rule over a downloaded-content
  // variable.
  bool Seen[70] = {};
  for (int32_t a = 47; a < 70; ++a) {
    const tRules::tAward* pAward = Rules().GetAward(a);
    // An assertion that stops the test, because the id indexes Seen next.
    ASSERT_TRUE(pAward->m_ID >= 47 && pAward->m_ID < 70) << a;
    EXPECT_FALSE(Seen[pAward->m_ID]) << pAward->m_ID;
    Seen[pAward->m_ID] = true;
    ASSERT_GE(pAward->m_NumRules, 1);
    for (int32_t r = 0; r < pAward->m_NumRules; ++r) {
      const std::string Name = pAward->m_pRules[r]->m_Param1;
      EXPECT_TRUE(Name.find("DLC") != std::string::npos) << Name;
      if (ORBIAN_RELEASE_BUILD) {
        EXPECT_NE(Variable(Name.c_str()), nullptr) << Name;
      }
    }
  }
  if (!ORBIAN_RELEASE_BUILD) return;  // the development build never loads it
  // The whole standard game at full marks grants none of them.
  Rules().Clear();
  // Without the Clear before this load, the 47 awards of the first file would be evaluated too and
  // could add to the count that Process returns.
  ASSERT_TRUE(Rules().Load("awardsdlc1.xml"));
  for (int32_t ID : {1, 2, 3, 4, 5}) {
    const tDBEpisode* pEpisode = Episode(ID);
    SeriesRecord(0).m_EpisodeCompleted |= 1u << pEpisode->GetProgressionIndex();
    SeriesRecord(0).m_Episode[pEpisode->GetProgressionIndex()].m_QuizScore = 10;
  }
  SeriesRecord(1).m_Episode[0].m_QuizScore = 10;
  // Confirms that the records written above really amount to a finished game; otherwise the zero
  // below would prove little.
  ASSERT_EQ(P().GetPercentComplete(true), 100);
  EXPECT_EQ(Rules().Process(P()), 0);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace

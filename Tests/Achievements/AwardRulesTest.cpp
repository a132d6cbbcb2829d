// The award rules: reading rules files (inline fixtures on a temporary disc),
// the 58 variables, the comparisons and the evaluation.  Awards are granted
// only in the release flavour: in the development flavour every profile is a
// cheat profile, and the same tests check that nothing is granted.
#include <string>

#include "DB/ProgressionFixture.h"
#include "Platform/DVD.h"
#include "SaveGame/OrbianGame.h"
#include "TestPaths.h"

namespace {

using tRules = tAchievementRules;
// Exercises the award rules from the XML text to the unlocked award. The helpers build award and
// rule elements, LoadAwards writes them to the temporary disc and loads them, and the tests then
// change the profile record and call Process, or call the variables and operators directly.
// Process returns how many awards it has newly granted, so most grant checks compare it with 1 or
// 0 according to this constant. The rule set comes from tRules::Get() and loads append to it, so a
// second load within a test starts behind the awards of the first.
constexpr bool kGrants = ORBIAN_RELEASE_BUILD;

// An award: its platform entries and rules as XML.
std::string Award(int32_t ID, const std::string& Rules, const char* pPlatform = "wii") {
  // The id and rules are pasted in as they come. With a platform name other than wii the award is
  // still read and takes an index, but its m_ID stays -1.
  return "<award><platform name=\"" + std::string(pPlatform) + "\" value=\"" + std::to_string(ID) + "\"/>" + Rules +
         "</award>\n";
}
// Nothing is escaped here, so the caller must write an operator as XML text: "&gt;=" arrives in
// the rule as >=, and a bare < would break the file.
std::string Rule(const char* pType, const char* pVariable, const char* pValue) {
  return std::string("<rule type=\"") + pType + "\" param1=\"" + pVariable + "\" param2=\"" + pValue + "\"/>";
}

class AwardRules : public ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    LoadQuest();
    tMenuLib::Get()->SetCurrentUser(0, 0);  // input user 0 has the profile
  }
  tRules& Rules() { return tRules::Get(); }
  // Writes the awards as "awards.xml" and loads them.
  bool LoadAwards(const std::string& Awards, const char* pRoot = "awards") {
    // Each call overwrites the same file on the disc, while awards from earlier calls stay in the
    // rule set.
    m_Disc.Write("awards.xml", std::string("<") + pRoot + ">\n" + Awards + "</" + pRoot + ">\n");
    RefreshDisc();  // the set-up has read the disc already
    return Rules().Load("awards.xml");
  }
  const tRules::tAwardVariable* Variable(const char* pName) { return Rules().FindVariable(pName); }
  // With asserts compiled out there is nothing to look up, so this answers true. It therefore
  // suits expectations that a report was made, not that one is absent.
  bool Reported(const std::string& Text) const { return !kAssertsOn || m_Asserts.Contains(Text, true); }
};

TEST_F(AwardRules, GrantedOnTheSaveAfterEveryRuleHolds) {
  // Both rules must hold together: at least 2 episodes completed, and the flag set. The fresh
  // profile meets neither, so the first Process grants nothing.
  ASSERT_TRUE(LoadAwards(Award(12, Rule("&gt;=", "[NUM_EPISODES_COMPLETED]", "2") +
                                       Rule("==", "[EARNT_FASTEST_PUZZLE]", "true"))));
  EXPECT_EQ(Rules().Process(P()), 0);
  // Two episodes bring the count to the 2 that the first rule asks for. The flag is still unset,
  // so the award must stay locked.
  for (int32_t ID : {1, 5}) {
    ASSERT_TRUE(P().SetQuizScore(Episode(ID), 0, 10, 0, 0));
    ASSERT_EQ(P().EpisodeCompleted(Episode(ID), 10), tDBPackage::tProgression::EPISODE_COMPLETED);
  }
  EXPECT_FALSE(P().IsAchievementUnlocked(12)) << "one rule does not hold yet";
  // The save that makes both hold grants the award.
  P().EarntFastestPuzzle();
  // No Process call precedes this check: the evaluation is set off by EarntFastestPuzzle itself.
  EXPECT_EQ(P().IsAchievementUnlocked(12), kGrants);
  // An award already unlocked in the profile is not counted again, although its rules still hold.
  EXPECT_EQ(Rules().Process(P()), 0) << "never twice";

  // The same through Process itself.
  Record().m_AchievementsCompleted[12] = false;
  // Clearing the entry in the record is enough to make the award due again, because its rules are
  // tested against the present state of the profile.
  EXPECT_EQ(Rules().Process(P()), kGrants ? 1 : 0);
  EXPECT_EQ(Rules().Process(P()), 0);
  EXPECT_EQ(P().IsAchievementUnlocked(12), kGrants);

  // Only menu user 0's player has the profile: with nobody bound, nothing.
  Record().m_AchievementsCompleted[12] = false;
  tMenuLib::Get()->ResetUsers();
  EXPECT_EQ(Rules().Process(P()), 0);
  // The program's own progression is the database's.
  EXPECT_EQ(Rules().Process(), 0);
}

TEST_F(AwardRules, NothingWhileTheProfileChangedHands) {
  ASSERT_TRUE(LoadAwards(Award(3, Rule("==", "[EARNT_FASTEST_PUZZLE]", "true"))));
  // Written straight into the record, so that no save evaluates the rules before the profile
  // changes hands.
  Record().m_EarntFastestPuzzle = true;
  // Another controller took the profile over (which also stops saving); the
  // title screen ends that.
  const bool bSaving = GetSaveData()->IsSavingEnabled();
  tOrbianGame::Get()->ProfileChanged();
  EXPECT_EQ(Rules().Process(P()), 0);
  tOrbianGame::Get()->OnStartScreen();
  // Saving is switched back on only if it was on before, which leaves the save data as the test
  // found it.
  if (bSaving) GetSaveData()->SetSavingEnabled(true, 0);
  // Without an active profile the build decides.
  tOrbianSaveSystem::Get()->SetActiveProfile(-1);
  // Award 3 is still locked because the call above was refused, so this one finds it due and
  // counts 1 in the release flavour.
  EXPECT_EQ(Rules().Process(P()), kGrants ? 1 : 0);
  // Puts profile 0 back, since the save system is reached through a shared accessor and would
  // otherwise be left without an active profile.
  tOrbianSaveSystem::Get()->SetActiveProfile(0);
}

TEST_F(AwardRules, MultiTeamStatisticsAreNeverGrantedHere) {
  // The example of the rules' format: guest variables, and this console has
  // no gamer for any input user.
  ASSERT_TRUE(LoadAwards(Award(5, Rule("&gt;=", "[NUM_FAST_ANSWERS]", "10") +
                                      Rule("==", "[PLAYED_LONG_QUIZ]", "true"))));
  tGuestProfileData& g = Record().m_GuestProfile[0];
  // 40 is at least 10 and the flag below is set, so both rules would hold if these guest figures
  // were used. The zero from Process thus comes from the missing gamer and not from the values.
  g.m_NumFastAnswers = 40;
  g.m_bPlayedLongQuiz = true;
  tGameSession* pSession = tGameSession::Get();
  pSession->SetGameMode(tGameSession::Quiz);
  // Puts the participant for input user 0 into team 0, so the team is not empty when the rules are
  // evaluated.
  pSession->GetTeam(0)->AddMember(pSession->GetParticipant(pSession->AddParticipant(0)));
  EXPECT_EQ(Rules().Process(P()), 0);
  EXPECT_FALSE(P().IsAchievementUnlocked(5));
}

TEST_F(AwardRules, AwardsThatCannotBeMet) {
  // With the flag set, the rule on it holds. What keeps an award locked below is then its own
  // defect: no rules, an unknown name, another platform or an id out of range.
  Record().m_EarntFastestPuzzle = true;
  // The order in the file gives the index, not the id: id 1 is at index 0, the misspelt one at
  // index 1, the ps3 one at index 2 and id 4 at index 4.
  ASSERT_TRUE(LoadAwards(Award(1, "") +                                                  // no rules
                         Award(2, Rule("==", "[EARNT_FASTEST_PUZLE]", "true")) +          // misspelt
                         Award(3, Rule("==", "[EARNT_FASTEST_PUZZLE]", "true"), "ps3") +  // another console
                         Award(70, Rule("==", "[EARNT_FASTEST_PUZZLE]", "true")) +        // beyond the held ids
                         Award(4, Rule("==", "[EARNT_FASTEST_PUZZLE]", "true"))));
  EXPECT_EQ(Rules().GetAward(2)->m_ID, -1);
  // Four awards that cannot be met do not stop the evaluation from reaching the fifth, so the
  // count is 1 and not 0.
  EXPECT_EQ(Rules().Process(P()), kGrants ? 1 : 0);
  for (int32_t ID : {1, 2, 3, 70}) EXPECT_FALSE(P().IsAchievementUnlocked(ID)) << ID;
  EXPECT_EQ(P().IsAchievementUnlocked(4), kGrants);
  // The misspelt name is reported by the rule check.
  m_Asserts.Clear();
  // Index 1 is the award with id 2. A rule whose variable is not found counts as not met.
  EXPECT_FALSE(Rules().IsRuleMet(*Rules().GetAward(1)->m_pRules[0], 0, &P()));
  EXPECT_TRUE(Reported("Unrecognised award variable: check awards.xml")) << m_Asserts.Describe();
  if (kAssertsOn) {
    // The level can be read only when asserts are on, as there is no last report otherwise.
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_ERROR);
  }
}

TEST_F(AwardRules, Comparisons) {
  // The variable reads this 7 from the record and stands on the left of the operator: GreaterThan
  // with "6" holds because 7 > 6.
  Record().m_DecryptedCount = 7;
  const tRules::tAwardVariable* pNumber = Variable("[DECRYPTED_COUNT]");
  const tRules::tAwardVariable* pFlag = Variable("[EARNT_FASTEST_PUZZLE]");
  ASSERT_NE(pNumber, nullptr);
  ASSERT_NE(pFlag, nullptr);
  // The text is read as a leading number: blanks and a plus sign are accepted and what follows the
  // digits is ignored, so " +7x" reads as 7. An empty text reads as 0, and 7 > 0 holds.
  const struct {
    tRules::tAwardRuleType m_Type;
    const char* m_pValue;
    bool m_bHolds;
  } Numbers[] = {
      {tRules::Equals, "7", true},     {tRules::Equals, " +7x", true},     {tRules::Equals, "8", false},
      {tRules::GreaterThan, "6", true}, {tRules::GreaterThan, "7", false}, {tRules::GreaterThanOrEqualTo, "7", true},
      {tRules::LessThan, "8", true},   {tRules::LessThan, "7", false},     {tRules::LessThanOrEqualTo, "7", true},
      {tRules::GreaterThan, "-3", true}, {tRules::GreaterThan, "", true},  // no digits read as 0
      {tRules::LessThan, "99999999999", true}, {tRules::GreaterThan, "-99999999999", true},
  };
  for (const auto& c : Numbers)
    EXPECT_EQ(pNumber->Test(c.m_Type, c.m_pValue, 0, &P()), c.m_bHolds) << c.m_Type << " " << c.m_pValue;
  // Cut to 32 bits, 99999999999 would become 1215752191, and the LessThan case above would hold
  // for that as well. Equality with INT32_MAX is what tells stopping at the limit from wrapping.
  Record().m_DecryptedCount = INT32_MAX;
  EXPECT_TRUE(pNumber->Test(tRules::Equals, "99999999999", 0, &P())) << "a number beyond 32 bits stops at the limit";

  Record().m_EarntFastestPuzzle = true;
  // A set flag matches the word true in capitals or small letters. The text "1" does not match, so
  // a rules file has to spell the word out.
  EXPECT_TRUE(pFlag->Test(tRules::Equals, "TRUE", 0, &P()));
  EXPECT_TRUE(pFlag->Test(tRules::Equals, "true", 0, &P()));
  EXPECT_FALSE(pFlag->Test(tRules::Equals, "1", 0, &P()));
  EXPECT_FALSE(pFlag->Test(tRules::Equals, "", 0, &P()));
  // Checked before the next two calls, which do report: nothing up to here, odd numbers included,
  // may raise an assert.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // A flag compares for equality whatever the operator, with a report.
  EXPECT_TRUE(pFlag->Test(tRules::GreaterThanOrEqualTo, "true", 0, &P()));
  // Taken as equality, a set flag against "false" does not hold.
  EXPECT_FALSE(pFlag->Test(tRules::LessThan, "false", 0, &P()));
  EXPECT_TRUE(Reported("Only == operator is valid for boolean values")) << m_Asserts.Describe();
  // A player other than menu user 0's reads 0.
  EXPECT_TRUE(pFlag->Test(tRules::Equals, "false", 2, &P()));
}

TEST_F(AwardRules, Operators) {
  const struct {
    const char* m_pText;
    tRules::tAwardRuleType m_Type;
    bool m_bReported;
  } Cases[] = {{"==", tRules::Equals, false},        {">", tRules::GreaterThan, false},
               {">=", tRules::GreaterThanOrEqualTo, false}, {"<", tRules::LessThan, false},
               {"<=", tRules::LessThanOrEqualTo, false},    {"!=", tRules::Equals, true},
               {"", tRules::Equals, true},                  {"=", tRules::Equals, true}};
  // Text that is no known operator is reported and falls back to Equals. A rule written with != is
  // therefore evaluated as ==, not as its opposite.
  for (const auto& c : Cases) {
    // Drops the report of the previous case, which would otherwise count for this one.
    m_Asserts.Clear();
    EXPECT_EQ(tRules::tAwardRule::GetOperator(c.m_pText), c.m_Type) << c.m_pText;
    // Compared in both directions, so a known operator must stay silent too. Reported() would not
    // do here, as it answers true when asserts are off.
    EXPECT_EQ(m_Asserts.Contains("Error parsing type field in awards.txt", true), kAssertsOn && c.m_bReported)
        << c.m_pText;
  }
}

TEST_F(AwardRules, ReadingTheFile) {
  // Longer than a parameter can hold. The stored text keeps 63 characters: the bracket and 62 X
  // for the first parameter, 63 X for the second.
  const std::string Long(70, 'X');
  std::string Many;
  // One rule more than the 20 an award keeps.
  for (int32_t i = 0; i < 21; ++i) Many += Rule("==", "[QUIZ_FAILURE]", "false");
  ASSERT_TRUE(LoadAwards(
      // Element names in any case, attribute names exactly; "wii" in any case.
      "<AWARD><PLATFORM name=\"WII\" value=\"17\"/><RULE type=\"&lt;\" param1=\"[NUM_ZANTIC_CARDS]\" param2=\"3\"/>"
      "</AWARD>\n"
      "<award><platform NAME=\"wii\" value=\"18\"/></award>\n"
      // Attributes missing altogether.
      "<award><platform/><rule/></award>\n"
      "<award><platform name=\"wii\" value=\"19\"/>" + Many + "</award>\n"
      "<award>" + Rule("==", ("[" + Long + "]").c_str(), Long.c_str()) + "</award>\n"
      "<trophy><platform name=\"wii\" value=\"20\"/></trophy>\n",
      "ROOT"));
  // The five are the awards at index 0 to 4; neither the odd root name nor an award without a
  // usable id reduces the count.
  ASSERT_EQ(Rules().GetNumAwards(), 5) << "the trophy is no award";
  EXPECT_EQ(Rules().GetAward(0)->m_ID, 17);
  EXPECT_EQ(Rules().GetAward(0)->m_NumRules, 1);
  EXPECT_EQ(Rules().GetAward(0)->m_pRules[0]->m_RuleType, tRules::LessThan);
  EXPECT_STREQ(Rules().GetAward(0)->m_pRules[0]->m_Param1, "[NUM_ZANTIC_CARDS]");
  // The attribute NAME is not taken for name, so the platform does not match and the value 18 is
  // not used.
  EXPECT_EQ(Rules().GetAward(1)->m_ID, -1);
  const tRules::tAward* pEmpty = Rules().GetAward(2);
  EXPECT_EQ(pEmpty->m_ID, -1);
  ASSERT_EQ(pEmpty->m_NumRules, 1);
  // A missing type takes the same path as an unknown operator: Equals, with a report. Missing
  // parameters become empty strings.
  EXPECT_EQ(pEmpty->m_pRules[0]->m_RuleType, tRules::Equals);
  EXPECT_STREQ(pEmpty->m_pRules[0]->m_Param1, "");
  EXPECT_STREQ(pEmpty->m_pRules[0]->m_Param2, "");
  EXPECT_TRUE(Reported("Error parsing type field in awards.txt"));
  // The 21st rule is dropped while the award itself is kept.
  EXPECT_EQ(Rules().GetAward(3)->m_NumRules, 20);
  EXPECT_EQ(std::string(Rules().GetAward(4)->m_pRules[0]->m_Param1), "[" + std::string(62, 'X'));
  EXPECT_EQ(std::string(Rules().GetAward(4)->m_pRules[0]->m_Param2), std::string(63, 'X'));
  Rules().Process(P());  // nothing here is met or crashes

  // A second file appends; awards past 100 are skipped.
  std::string Hundred;
  // 5 awards are held already and 96 more make 101, so the last one is skipped and the load still
  // succeeds. The modulo keeps the ids within 0 to 46.
  for (int32_t i = 0; i < 96; ++i) Hundred += Award(i % 47, Rule("==", "[QUIZ_FAILURE]", "true"));
  ASSERT_TRUE(LoadAwards(Hundred));
  EXPECT_EQ(Rules().GetNumAwards(), 100);
  // Index 5 is the first award of the second file, whose id is 0 % 47 = 0.
  EXPECT_EQ(Rules().GetAward(5)->m_ID, 0);
  EXPECT_EQ(Rules().GetAward(100), nullptr);
}

TEST_F(AwardRules, FilesThatAddNothing) {
  // One valid award goes in first, so that a failed load which cleared or extended the rule set
  // would show in the count.
  ASSERT_TRUE(LoadAwards(Award(1, Rule("==", "[QUIZ_FAILURE]", "true"))));
  std::string Abyss = "<a>";
  // 100000 elements opened inside one another and never closed. A reader that calls itself for
  // each level could run out of stack here, whereas the load has to fail in the ordinary way.
  for (int32_t i = 0; i < 100000; ++i) Abyss += "<award>";
  m_Disc.Write("malformed.xml", "<awards><award></awards>");
  m_Disc.Write("rootless.xml", "<?xml version=\"1.0\"?><!-- nothing -->");
  m_Disc.Write("abyss.xml", Abyss);
  for (const char* pName : {"missing.xml", "malformed.xml", "rootless.xml", "abyss.xml"}) {
    EXPECT_FALSE(Rules().Load(pName)) << pName;
    EXPECT_EQ(Rules().GetNumAwards(), 1) << pName;
  }
}

TEST_F(AwardRules, TheFiftyEightVariables) {
  // The number in brackets is part of the name and is also held as m_Parameter; names without one
  // have 0. LEADERBOARD_WINNER(-1) is an entry of its own with parameter -1.
  const struct {
    const char* m_pName;
    tRules::tParamType m_Type;
    int32_t m_Parameter;
  } Variables[] = {
      {"[NUM_COMPLETED_PUZZLES(0)]", tRules::Int32, 0},
      {"[NUM_COMPLETED_PUZZLES(1)]", tRules::Int32, 1},
      {"[NUM_COMPLETED_PUZZLES(2)]", tRules::Int32, 2},
      {"[COMPLETED_JIGSAW(4)]", tRules::Int32, 4},
      {"[QUIZ_FAILURE]", tRules::Boolean, 0},
      {"[NUM_QUIZ_MODE_GAMES_WON]", tRules::Int32, 0},
      {"[NUM_EPISODES_COMPLETED]", tRules::Int32, 0},
      {"[NUM_SERIES_WITH_SLIDER_COMPLETED]", tRules::Int32, 0},
      {"[EARNT_FASTEST_PUZZLE]", tRules::Boolean, 0},
      {"[NUM_ZANTIC_GAMES_WON]", tRules::Int32, 0},
      {"[NUM_FIRST_ATTEMPT_MAX_SCORES]", tRules::Int32, 0},
      {"[NUM_COMPLETED_PUZZLES_TOTAL]", tRules::Int32, 0},
      {"[NUM_EPISODES_PLAYED_FOR_SERIES(2)]", tRules::Int32, 2},
      {"[NUM_EPISODES_PLAYED_FOR_SERIES(3)]", tRules::Int32, 3},
      {"[NUM_EPISODES_PLAYED_FOR_SERIES(5)]", tRules::Int32, 5},
      {"[NUM_EPISODES_PLAYED_FOR_SERIES(6)]", tRules::Int32, 6},
      {"[NUM_EPISODES_PLAYED_FOR_SERIES(7)]", tRules::Int32, 7},
      {"[NUM_EPISODES_PLAYED_FOR_SERIES(9)]", tRules::Int32, 9},
      {"[NUM_MULTIPLAYER_QUIZ_COMPLETED]", tRules::Int32, 0},
      {"[NUM_MULTIPLAYER_JIGSAW_COMPLETED]", tRules::Int32, 0},
      {"[NUM_FAST_ANSWERS]", tRules::Int32, 0},
      {"[PLAYED_MEDIUM_QUIZ]", tRules::Boolean, 0},
      {"[PLAYED_LONG_QUIZ]", tRules::Boolean, 0},
      {"[WON_EASY_QUIZ]", tRules::Boolean, 0},
      {"[WON_LONG_MEGA_QUIZ]", tRules::Boolean, 0},
      {"[BEST_SHORT_QUIZ_SCORE]", tRules::Int32, 0},
      {"[BEST_LONG_HARD_MEGA_QUIZ_SCORE]", tRules::Int32, 0},
      {"[TIE_BREAKER_WON]", tRules::Boolean, 0},
      {"[FULL_HOUSE]", tRules::Boolean, 0},
      {"[PERCENT_COMPLETE]", tRules::Int32, 0},
      {"[JIGSAWS_COMPLETED_WITH_FRIENDS]", tRules::Int32, 0},
      {"[NUM_REMAINING_MISSING_JIGSAW_PIECES(2)]", tRules::Int32, 2},
      {"[NUM_REMAINING_MISSING_JIGSAW_PIECES(3)]", tRules::Int32, 3},
      {"[NUM_REMAINING_MISSING_JIGSAW_PIECES(5)]", tRules::Int32, 5},
      {"[NUM_REMAINING_MISSING_JIGSAW_PIECES(6)]", tRules::Int32, 6},
      {"[NUM_REMAINING_MISSING_JIGSAW_PIECES(7)]", tRules::Int32, 7},
      {"[NUM_REMAINING_MISSING_JIGSAW_PIECES(9)]", tRules::Int32, 9},
      {"[COMPLETED_ALL_PUZZLES(2)]", tRules::Boolean, 2},
      {"[COMPLETED_ALL_PUZZLES(3)]", tRules::Boolean, 3},
      {"[COMPLETED_ALL_PUZZLES(5)]", tRules::Boolean, 5},
      {"[COMPLETED_ALL_PUZZLES(6)]", tRules::Boolean, 6},
      {"[COMPLETED_ALL_PUZZLES(7)]", tRules::Boolean, 7},
      {"[COMPLETED_ALL_PUZZLES(9)]", tRules::Boolean, 9},
      {"[LEADERBOARD_WINNER(2)]", tRules::Boolean, 2},
      {"[LEADERBOARD_WINNER(3)]", tRules::Boolean, 3},
      {"[LEADERBOARD_WINNER(5)]", tRules::Boolean, 5},
      {"[LEADERBOARD_WINNER(6)]", tRules::Boolean, 6},
      {"[LEADERBOARD_WINNER(7)]", tRules::Boolean, 7},
      {"[LEADERBOARD_WINNER(9)]", tRules::Boolean, 9},
      {"[LEADERBOARD_WINNER(-1)]", tRules::Boolean, -1},
      {"[SQUARE_PUZZLES_UNLOCKED(2)]", tRules::Int32, 2},
      {"[SQUARE_PUZZLES_UNLOCKED(3)]", tRules::Int32, 3},
      {"[SQUARE_PUZZLES_UNLOCKED(7)]", tRules::Int32, 7},
      {"[SQUARE_PUZZLES_UNLOCKED(9)]", tRules::Int32, 9},
      {"[SLIDE_PUZZLES_UNLOCKED]", tRules::Int32, 0},
      {"[ZANTIC_LOSER]", tRules::Int32, 0},
      {"[NUM_ZANTIC_CARDS]", tRules::Int32, 0},
      {"[DECRYPTED_COUNT]", tRules::Int32, 0},
  };
  // Ties the table to the number expected below, so a variable cannot be added to or dropped from
  // the table alone.
  static_assert(sizeof(Variables) / sizeof(Variables[0]) == 58);
  // The release build adds the downloaded content's 14 (AwardRulesRelease).
  EXPECT_EQ(Rules().GetNumVariables(), ORBIAN_RELEASE_BUILD ? 72 : 58);
  for (const auto& v : Variables) {
    const tRules::tAwardVariable* p = Variable(v.m_pName);
    ASSERT_NE(p, nullptr) << v.m_pName;
    EXPECT_EQ(p->m_ReturnType, v.m_Type) << v.m_pName;
    EXPECT_EQ(p->m_Parameter, v.m_Parameter) << v.m_pName;
  }
  // The lookup takes the whole text: neither the name without its number nor the name without its
  // square brackets finds an entry.
  EXPECT_EQ(Variable("[LEADERBOARD_WINNER]"), nullptr);
  EXPECT_EQ(Variable("NUM_FAST_ANSWERS"), nullptr);
  EXPECT_EQ(Variable("[num_fast_answers]"), nullptr) << "names compare exactly";
}

TEST_F(AwardRules, TheSampleDiscsAwards) {
  // Turns from the temporary disc to the sample disc's folder, with output still going to the
  // temporary one.
  HostDVDSetFolders(ORBIAN_TEST_BINARY_DIR "/disc", m_Out.Path() + "/out");
  ASSERT_TRUE(Rules().Load("awards/awards.xml")) << m_Asserts.Describe();
  ASSERT_EQ(Rules().GetNumAwards(), 47);
  // 47 awards with distinct ids between 0 and 46 use each id exactly once. The range check has to
  // stop the test, since the id is the index here.
  bool Seen[47] = {};
  for (int32_t a = 0; a < Rules().GetNumAwards(); ++a) {
    const tRules::tAward* pAward = Rules().GetAward(a);
    ASSERT_TRUE(pAward->m_ID >= 0 && pAward->m_ID < 47) << a;
    EXPECT_FALSE(Seen[pAward->m_ID]) << pAward->m_ID;
    Seen[pAward->m_ID] = true;
    EXPECT_GE(pAward->m_NumRules, 1) << pAward->m_ID;
    for (int32_t r = 0; r < pAward->m_NumRules; ++r)
      EXPECT_NE(Variable(pAward->m_pRules[r]->m_Param1), nullptr) << pAward->m_pRules[r]->m_Param1;
  }
  // Covers the load and the lookups above: the sample file must be read without a single report.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace

// The quest: ten questions of one episode fitted to the age group, with one
// of each special kind, and the quest quiz built from them.
#include <gtest/gtest.h>

#include <vector>

#include "DB/DBPackage.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "QuizContentFixture.h"

namespace {

using T = tDBQuestion;

// Each test loads its own content first and then compares whole id lists, so an expectation checks
// both which questions are picked and the place each one gets.
class QuestGeneration : public QuizContentTest {
 protected:
  // The selection's ids in place order.
  std::vector<int32_t> Select(int32_t EpisodeID) {
    const tDBEpisode* pEpisode = tDBPackage::Get().GetEpisodeByID(EpisodeID);
    EXPECT_NE(pEpisode, nullptr);
    // A fresh quiz for each call, so two selections in one test, as for the two age groups, don't
    // build on each other.
    tQuiz Quiz;
    Quiz.GenerateQuizQuestions(pEpisode);
    std::vector<int32_t> IDs;
    for (int32_t i = 0; i < Quiz.GetNumQuestions(); ++i) IDs.push_back(Quiz.GetDBQuestion(i)->GetQuestionID());
    return IDs;
  }
  // The ordinary standard questions 51 onward.
  static void Ordinary(QuizContent& rContent, int32_t Episode, int32_t n, int32_t First = 51) {
    // Ids run from First to First + n - 1, all of difficulty 0, so content order is what tells
    // them apart.
    for (int32_t i = 0; i < n; ++i) rContent.Question(First + i, T::QUESTIONTYPE_STANDARD, 0, Episode);
  }
};

TEST_F(QuestGeneration, EveryKindGivesTenInTheirPlaces) {
  QuizContent C;
  C.Episode(100, 1);
  Ordinary(C, 100, 3);
  // The last two numbers link a question to its parent and its child, 0 meaning none. Since 13 is
  // loaded before 11 and 12, the chain has to be followed up to its head; taking the parts in load
  // order would give 13, 11, 12, 14.
  C.Question(13, T::QUESTIONTYPE_MEMORYTEST, 0, 100, 12, 14);  // the third part comes first
  C.Question(21, T::QUESTIONTYPE_WHATISIT, 0, 100);
  C.Question(31, T::QUESTIONTYPE_STANDARD3, 0, 100);
  Ordinary(C, 100, 1, 54);
  C.Question(41, T::QUESTIONTYPE_STANDARD2, 0, 100);
  Ordinary(C, 100, 4, 55);
  C.Question(11, T::QUESTIONTYPE_MEMORYTEST, 0, 100, 0, 12);
  C.Question(12, T::QUESTIONTYPE_MEMORYTEST, 0, 100, 11, 13);
  C.Question(14, T::QUESTIONTYPE_MEMORYTEST, 0, 100, 13, 0);
  ASSERT_TRUE(LoadContent(C));
  // One standard-2, one standard-3, four memory parts and one what-is-it leave 10 - 7 = 3 ordinary
  // places, so 54 to 58 stay out. 41 and 31 take places 0 and 1 although they load late; the rest
  // follows content order, the whole chain standing where 13 was met.
  EXPECT_EQ(Select(100), (std::vector<int32_t>{41, 31, 51, 52, 53, 11, 12, 13, 14, 21}));
  EXPECT_EQ(m_Asserts.Count(), 0);
}

// Episodes without some kinds: the budgets keep the quest at ten or fewer.
TEST_F(QuestGeneration, MissingKindsGiveOrdinaryPlaces) {
  QuizContent C;
  // No memory question: seven ordinary places and the standard-2 bonus.
  C.Episode(100, 1);
  C.Question(21, T::QUESTIONTYPE_FASTFOCUS, 0, 100);
  C.Question(31, T::QUESTIONTYPE_STANDARD3, 0, 100);
  C.Question(41, T::QUESTIONTYPE_STANDARD2, 0, 100);
  Ordinary(C, 100, 10);
  // Downloadable content: its memory chain is never used.
  C.Episode(101, 1, 1);
  C.Chain(111, 4, T::QUESTIONTYPE_OBSERVATION, 0, 101);
  C.Question(121, T::QUESTIONTYPE_WHATISIT, 0, 101);
  C.Question(131, T::QUESTIONTYPE_STANDARD3, 0, 101);
  C.Question(141, T::QUESTIONTYPE_STANDARD2, 0, 101);
  Ordinary(C, 101, 8, 151);
  // A chain of three parts leaves a fourth ordinary place.
  C.Episode(102, 1);
  C.Chain(211, 3, T::QUESTIONTYPE_MEMORYTEST, 0, 102);
  C.Question(221, T::QUESTIONTYPE_WHATISIT, 0, 102);
  C.Question(231, T::QUESTIONTYPE_STANDARD3, 0, 102);
  C.Question(241, T::QUESTIONTYPE_STANDARD2, 0, 102);
  Ordinary(C, 102, 6, 251);
  // No standard-2, a standard-3 first: it ends at place 1.
  C.Episode(103, 1);
  C.Question(331, T::QUESTIONTYPE_STANDARD3, 0, 103);
  Ordinary(C, 103, 9, 351);
  ASSERT_TRUE(LoadContent(C));

  // Three special questions and seven ordinary ones make ten; 58 to 60 are left over.
  EXPECT_EQ(Select(100), (std::vector<int32_t>{41, 31, 21, 51, 52, 53, 54, 55, 56, 57}));
  EXPECT_EQ(Select(101), (std::vector<int32_t>{141, 131, 121, 151, 152, 153, 154, 155, 156, 157}));
  // 1 + 1 + 3 + 1 special questions leave four ordinary places, so 255 and 256 stay out. The chain
  // stands before the ordinary questions here because it was loaded before them.
  EXPECT_EQ(Select(102), (std::vector<int32_t>{241, 231, 211, 212, 213, 221, 251, 252, 253, 254}));
  // 331 loads first but gives place 0 to 351. Nine ordinary questions are loaded and eight are
  // taken: the quest has nine questions and 359 stays out.
  EXPECT_EQ(Select(103), (std::vector<int32_t>{351, 331, 352, 353, 354, 355, 356, 357, 358}));
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(QuestGeneration, AgeGroupsPickTheNearestDifficultiesFirst) {
  QuizContent C;
  C.Episode(100, 1);
  C.Question(61, T::QUESTIONTYPE_STANDARD, 2, 100);
  C.Question(62, T::QUESTIONTYPE_STANDARD, 0, 100);
  C.Question(63, T::QUESTIONTYPE_STANDARD, 1, 100);
  C.Question(64, T::QUESTIONTYPE_STANDARD, 2, 100);
  C.Question(65, T::QUESTIONTYPE_STANDARD, 7, 100, 0, 0, 4, 9);  // a difficulty outside 0 to 2
  ASSERT_TRUE(LoadContent(C));
  // The count below is about the selection alone, so anything recorded while loading is dropped.
  m_Asserts.Clear();
  SetProfile(tProfile::DIFFICULTY_ADULT);
  // For adults the difficulties come in the order 2, 1, 0, and 7 last. Equal ones keep their
  // content order, so 61 stands before 64.
  EXPECT_EQ(Select(100), (std::vector<int32_t>{61, 64, 63, 62, 65}));
  EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 2 : 0) << "entry 65 is sorted twice";
  // An age group not set: every entry is still placed, the far ones last.
  m_Asserts.Clear();
  SetProfile(tProfile::DIFFICULTY_NOTSET);
  // Here the difficulties come in the order 2, 0, 1, 7; 62 and 63 change places compared with the
  // adult list.
  EXPECT_EQ(Select(100), (std::vector<int32_t>{61, 64, 62, 63, 65}));
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("Invalid bin id."));
  }
}

TEST_F(QuestGeneration, ParentCyclesEnd) {
  QuizContent C;
  C.Episode(100, 1);
  // Two questions that are each other's parent and child: the chain has no head, so a walk that
  // waits for parent 0 would not end.
  C.Question(11, T::QUESTIONTYPE_MEMORYTEST, 0, 100, 12, 12);
  C.Question(12, T::QUESTIONTYPE_MEMORYTEST, 0, 100, 11, 11);
  Ordinary(C, 100, 2);
  C.Episode(101, 1);
  C.Question(111, T::QUESTIONTYPE_OBSERVATION, 0, 101, 113, 112);
  C.Question(112, T::QUESTIONTYPE_OBSERVATION, 0, 101, 111, 113);
  C.Question(113, T::QUESTIONTYPE_OBSERVATION, 0, 101, 112, 111);
  C.Question(114, T::QUESTIONTYPE_OBSERVATION, 0, 101, 114, 114);  // its own parent and child
  ASSERT_TRUE(LoadContent(C));
  // From 11 the walk goes up to 12, whose parent is the start again, so 12 becomes the head and 11
  // follows as its child.
  EXPECT_EQ(Select(100), (std::vector<int32_t>{12, 11, 51, 52}));
  // From 111 up to 113 and 112, where the next parent would be 111 again; then down from 112 to
  // 113 and 111. 114 is a chain of its own and is left out, as one chain is used.
  EXPECT_EQ(Select(101), (std::vector<int32_t>{112, 113, 111}));

  // The same in a multi-team mini-round.
  tMiniRound Round;
  // The content has just four observation questions, the ring of three and 114, and the round must
  // still end with four.
  Round.GenerateMiniRound(1, T::QUESTIONTYPE_OBSERVATION, tProfile::DIFFICULTY_CHILD, 4, true);
  EXPECT_EQ(Round.GetNumQuestions(), 4);
}

TEST_F(QuestGeneration, TheQuestQuizHoldsAnObjectForEachQuestion) {
  QuizContent C;
  C.Episode(100, 1);
  // Loaded first, yet missing from both expected lists below: a question without a class to play
  // it gets no object in the round.
  C.Question(71, T::QUESTIONTYPE_ANIMALTRACKER, 0, 100);
  C.Question(41, T::QUESTIONTYPE_STANDARD2, 0, 100);
  Ordinary(C, 100, 12);
  ASSERT_TRUE(LoadContent(C));
  const tDBEpisode* pEpisode = tDBPackage::Get().GetEpisodeByID(100);
  tQuiz Quiz;
  Quiz.LoadQuestQuizFromDB(pEpisode);
  EXPECT_EQ(Quiz.GetEpisodeID(), 100);
  // Must stop the test on failure, because the round is dereferenced below.
  ASSERT_EQ(Quiz.GetNumRounds(), 1);
  tMiniRound* pRound = Quiz.GetCurrentMiniRound();
  std::vector<int32_t> IDs;
  for (int32_t i = 0; i < pRound->GetNumQuestions(); ++i)
    IDs.push_back(pRound->GetQuestion(i)->GetDBQuestion()->GetQuestionID());
#if ORBIAN_RELEASE_BUILD
  // The selection: the standard-2 question first, the animal tracker made by no class.
  EXPECT_EQ(IDs, (std::vector<int32_t>{41, 51, 52, 53, 54, 55, 56, 57, 58}));
  EXPECT_EQ(Quiz.GetRoundMode(), tQuiz::ROUND_MODE_POINTS_FOR_ALL);
#else
  // A cheat profile plays every question a class can ask, in order.
  std::vector<int32_t> Every{41};
  for (int32_t i = 51; i <= 62; ++i) Every.push_back(i);
  EXPECT_EQ(IDs, Every);
#endif
  EXPECT_EQ(Quiz.GetNumQuestions(), static_cast<int32_t>(IDs.size()));
  EXPECT_EQ(Quiz.GetCurrentQuestion(), pRound->GetQuestion(0));
  // One past the last index gives null.
  EXPECT_EQ(pRound->GetQuestion(static_cast<int32_t>(IDs.size())), nullptr);

  // Without an active profile: reported, and a quiz all the same.
  tOrbianSaveSystem::Get()->SetActiveProfile(-1);
  // Cleared so that the count of two covers just the two loads that follow.
  m_Asserts.Clear();
  tQuiz NoProfile;
  NoProfile.LoadQuestQuizFromDB(pEpisode);
  EXPECT_GT(NoProfile.GetNumQuestions(), 0);
  NoProfile.LoadQuestQuizFromDB(nullptr);
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("The episode passed is not valid (NULL)!"));
    EXPECT_EQ(m_Asserts.Count(), 2) << "no profile, no episode";
  }
}

TEST_F(QuestGeneration, CorrectAnswersAndFastOnes) {
  tQuiz Quiz;
  QuizContent C;
  C.Episode(100, 1);
  Ordinary(C, 100, 1);
  ASSERT_TRUE(LoadContent(C));
  int32_t Gamer = 0;
  auto& rProgression = tDBPackage::Get().GetProgression();
  // Reads the count afresh on each call and takes a guest without data as 0.
  auto Fast = [&] {
    const auto* pData = rProgression.GetGuestProfileData(&Gamer);
    return pData ? pData->m_NumFastAnswers : 0;
  };
  // The limit is exclusive: 2999 counts as fast, 3000 does not, and neither does the negative
  // time.
  Quiz.CorrectlyAnsweredQuestion(Q(51), 2999, &Gamer);
  EXPECT_EQ(Fast(), 1);
  Quiz.CorrectlyAnsweredQuestion(Q(51), 3000, &Gamer);
  Quiz.CorrectlyAnsweredQuestion(Q(51), -1, &Gamer);
  // Quick enough, but with no gamer there is nobody to credit; it still counts as a correct
  // answer.
  Quiz.CorrectlyAnsweredQuestion(Q(51), 10, nullptr);
  EXPECT_EQ(Fast(), 1);
  for (int32_t i = 0; i < 7; ++i) Quiz.CorrectlyAnsweredQuestion(Q(51), 5000, nullptr);
  // Four calls above and seven in the loop make 11. The total goes on past ten, while the kept
  // list ends at index 9.
  EXPECT_EQ(Quiz.GetNumCorrectQuestions(), 11);
  EXPECT_EQ(Quiz.GetCorrectlyAnsweredQuestion(9), Q(51));
  EXPECT_EQ(Quiz.GetCorrectlyAnsweredQuestion(10), nullptr) << "only the first ten are kept";

  // No questions were generated for this quiz, so the index is out of range: null comes back and
  // the message is recorded.
  EXPECT_EQ(Quiz.GetDBQuestion(10), nullptr);
  if (kAssertsOn) {
    EXPECT_TRUE(m_Asserts.Contains("QuizEngine->Quiz : DBQuestion Index is out of range!"));
  }
}

TEST_F(QuestGeneration, RoundModeTexts) {
  const struct {
    int32_t m_Mode;
    const char* m_pName;
    const char* m_pInstructions;
  } Rows[] = {
      {0, "ROUND_MODE_POINTS_FOR_ALL_NAME", "ROUND_MODE_POINTS_FOR_ALL_INSTRUCTIONS"},
      {1, "ROUND_MODE_FASTEST_FINGER_NAME", "ROUND_MODE_FASTEST_FINGER_INSTRUCTIONS"},
      {2, "ROUND_MODE_QUESTION_REVEAL_NAME", "ROUND_MODE_QUESTION_REVEAL_INSTRUCTIONS"},
      {3, "ROUND_MODE_THEFT_NAME", "ROUND_MODE_THEFT_INSTRUCTIONS"},
      {4, "ROUND_MODE_BET_YOUR_LIFE_NAME", "ROUND_MODE_BET_YOUR_LIFE_INSTRUCTIONS"},
      {7, "ROUND_MODE_POINTS_FOR_ALL_NAME", "ROUND_MODE_POINTS_FOR_ALL_INSTRUCTIONS"},
  };
  tQuiz Quiz;
  for (const auto& rRow : Rows) {
    // The cast lets the last row pass 7, a mode without texts of its own, which gets those of mode
    // 0.
    Quiz.SetRoundMode(static_cast<tQuiz::tQuizRoundMode>(rRow.m_Mode));
    // Emptied for each row, so a text that was not written can't pass with the previous row's
    // value.
    char Name[64] = "", Instructions[64] = "";
    Quiz.GetRoundModeString(Name);
    Quiz.GetRoundModeStringInstructions(Instructions);
    EXPECT_STREQ(Name, rRow.m_pName);
    EXPECT_STREQ(Instructions, rRow.m_pInstructions);
  }
  // The screen holds the 7 of the last row as it was set; the fallback to mode 0 applies to the
  // texts alone.
  EXPECT_EQ(FakeQuestionScreen_DS()->GetInteger(static_cast<int32_t>(tScreenQuestionTypeOne::ID_QUSM)), 7)
      << "the question screen is told";
}

}  // namespace

// Rounds of the multi-team quiz: mini-round counts and types, the asked
// record's refills, multi-part questions, regeneration two ahead, and the
// release build's second generator with its ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "DB/DBPackage.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "QuizContentFixture.h"

namespace {

using T = tDBQuestion;
constexpr auto CHILD = tProfile::DIFFICULTY_CHILD;

// Fixture for the multi-team quiz tests. Each test builds a small series with known ids, loads it,
// then draws under many seeds and checks properties that hold for any draw, not one fixed result.
class QuizGeneration : public QuizContentTest {
 protected:
  // Series Series with episodes Series * 100 + 0..2 and, at difficulty 0,
  // PerType questions of every type but the animal tracker (memory and
  // observation as chains of four), ids Series * 1000 + 100 * type + n.
  static void RichSeries(QuizContent& rC, int32_t Series, int32_t PerType, int32_t Skip = -1) {
    // Episode ids follow from the series: series 1 gets 100, 101 and 102.
    for (int32_t e = 0; e < 3; ++e) rC.Episode(Series * 100 + e, Series);
    for (int32_t Type = 0; Type < T::QUESTIONTYPE_COUNT; ++Type) {
      // Skip leaves one type without questions; its default of -1 matches no type, since the loop
      // starts at 0.
      if (Type == T::QUESTIONTYPE_ANIMALTRACKER || Type == Skip) continue;
      const int32_t Base = Series * 1000 + 100 * Type;
      if (Type == T::QUESTIONTYPE_OBSERVATION || Type == T::QUESTIONTYPE_MEMORYTEST) {
        // Chain types ignore PerType: two chains of four, one in each of the first two episodes,
        // so such a type has eight questions even when PerType is 4. The memory test's ids in
        // series 1 are 1100 to 1103 and 1110 to 1113.
        rC.Chain(Base, 4, Type, 0, Series * 100);
        rC.Chain(Base + 10, 4, Type, 0, Series * 100 + 1);
        continue;
      }
      // The questions go to the three episodes in turn, so a PerType of 8 gives them 3, 3 and 2.
      for (int32_t n = 0; n < PerType; ++n) rC.Question(Base + n, Type, 0, Series * 100 + n % 3);
    }
  }
  // Gives the ids in play order. A null mini-round yields an empty list, so the size check in the
  // calling test fails instead of the helper crashing.
  static std::vector<int32_t> IDs(tMiniRound* pRound) {
    std::vector<int32_t> Out;
    for (int32_t i = 0; pRound && i < pRound->GetNumQuestions(); ++i)
      Out.push_back(pRound->GetQuestion(i)->GetDBQuestion()->GetQuestionID());
    return Out;
  }
  // Reads the type of each drawn question, which can differ from the round type the quiz reports:
  // a standard mini-round may hold STANDARD2 questions, and a fallback fills a special one with
  // standard questions.
  static std::vector<int32_t> Types(tMiniRound* pRound) {
    std::vector<int32_t> Out;
    for (int32_t i = 0; pRound && i < pRound->GetNumQuestions(); ++i) Out.push_back(pRound->GetQuestion(i)->GetQuestionType());
    return Out;
  }
  // Looks at the tQuestionsAsked record alone; the engine's ring in the release build is a
  // separate memory with its own query.
  static bool Asked(int32_t ID) { return tQuestionsAsked::Instance()->HasQuestionBeenAsked(Q(ID)); }
  // Makes each seed independent of the ones before it. Both memories keep questions out of a draw,
  // so the release build has to empty the engine's ring as well as the record.
  void ClearRecords() {
    tQuestionsAsked::Instance()->ClearQuestionsAsked();
#if ORBIAN_RELEASE_BUILD
    tQuizEngine::Instance()->ClearQuestionsAsked();
#endif
  }
};

TEST_F(QuizGeneration, RoundsHoldTwoToFourMiniRoundsOfTheirTypes) {
  QuizContent C;
  RichSeries(C, 1, 8);
  ASSERT_TRUE(LoadContent(C));
  // Pairs of requested length and resulting mini-round count: the count is held between two and
  // four, so 0 and 1 give 2, 3 gives 3, and 9 gives 4.
  for (const auto& Row : {std::pair<uint32_t, int32_t>{0, 2}, {1, 2}, {3, 3}, {9, 4}}) {
    tQuiz Quiz;
    Quiz.GenerateQuizQuestions(1, Row.first, CHILD);
    EXPECT_EQ(Quiz.GetNumRounds(), Row.second) << Row.first;
    EXPECT_EQ(Quiz.GetCurrentRound(), 0);
  }
  for (uint32_t Seed = 0; Seed < 100; ++Seed) {
    SCOPED_TRACE(Seed);
    QFAlgebra_SetRand(Seed);
    ClearRecords();
    tQuiz Reveal;
    // Question reveal has no special mini-rounds, so all four are standard, where theft below
    // alternates standard and special.
    Reveal.SetRoundMode(tQuiz::ROUND_MODE_QUESTION_REVEAL);
    Reveal.GenerateQuizQuestions(1, 4, CHILD);
    for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(Reveal.GetRoundType(r), T::QUESTIONTYPE_STANDARD);
    ClearRecords();
    tQuiz Quiz;
    Quiz.SetRoundMode(tQuiz::ROUND_MODE_THEFT);
    Quiz.GenerateQuizQuestions(1, 4, CHILD);
    for (int32_t r = 0; r < 4; ++r) {
      const int32_t Type = Quiz.GetRoundType(r);
      // Even positions are standard and odd ones special, so a round of four has its special types
      // at 1 and 3.
      if (r % 2 == 0) {
        EXPECT_EQ(Type, T::QUESTIONTYPE_STANDARD);
      } else {
        // Type 7 has no questions in this series. Types 15 and 16 do have some, yet this generator
        // is expected not to pick them as a special type.
        EXPECT_TRUE((Type >= 1 && Type <= 14 && Type != 7) || Type == 17) << Type;
      }
      EXPECT_EQ(Quiz.GetMiniRound(r)->GetNumQuestions(), 4);
      // STANDARD2 is accepted only inside a standard mini-round; a special one must hold its own
      // type throughout.
      for (int32_t Own : Types(Quiz.GetMiniRound(r)))
        EXPECT_TRUE(Own == Type || (Type == 0 && Own == T::QUESTIONTYPE_STANDARD2)) << Own;
    }
    EXPECT_NE(Quiz.GetRoundType(1), Quiz.GetRoundType(3));
  }
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(QuizGeneration, AKindRunShortIsAskedAgain) {
  QuizContent C;
  RichSeries(C, 1, 8);
  RichSeries(C, 2, 8);
  // Same type as 1500 to 1507 but of difficulty 1, so it neither counts as available for a child
  // quiz nor may be cleared with them.
  C.Question(1590, T::QUESTIONTYPE_ODDONEOUT, 1, 100);
  ASSERT_TRUE(LoadContent(C));
  tQuestionsAsked* pAsked = tQuestionsAsked::Instance();
  // Five of the eight odd-one-out questions asked, and others beside them.
  for (int32_t ID : {1500, 1501, 1502, 1503, 1504, 1590, 1600, 2500}) pAsked->AddQuestionAsked(Q(ID));
  tMiniRound Round;
  // Five of eight asked leaves three, one short of the four wanted. The last argument allows the
  // kind's record to be cleared, which brings all eight back.
  Round.GenerateMiniRound(1, T::QUESTIONTYPE_ODDONEOUT, CHILD, 4, true);
  EXPECT_EQ(Round.GetNumQuestions(), 4);
  EXPECT_TRUE(Asked(1590) && Asked(1600) && Asked(2500)) << "another difficulty, type or series is kept";
  for (int32_t ID = 1500; ID < 1508; ++ID)
    EXPECT_FALSE(Asked(ID)) << ID << ": the kind's record was cleared, and a draw records nothing";

  // What the current quiz asked stays out while earlier quizzes' questions
  // can come back.
  pAsked->ClearQuestionsAsked();
  for (int32_t ID : {1500, 1501, 1502, 1503}) pAsked->AddQuestionAsked(Q(ID));
  // Marks the boundary in the record: 1500 to 1503 now belong to an earlier quiz, and what is
  // added afterwards belongs to the current one.
  pAsked->BeginQuiz();
  // Only 1507 is still unasked now. Giving back the earlier quiz's four makes five candidates,
  // enough for a mini-round without touching these three.
  for (int32_t ID : {1504, 1505, 1506}) pAsked->AddQuestionAsked(Q(ID));
  for (uint32_t Seed = 0; Seed < 20; ++Seed) {
    QFAlgebra_SetRand(Seed);
#if ORBIAN_RELEASE_BUILD
    // The ring would also hold questions back, so it is emptied for each seed to let the record
    // alone decide. The record is not rebuilt, so later seeds start from what the first refill
    // left.
    tQuizEngine::Instance()->ClearQuestionsAsked();
#endif
    tMiniRound Again;
    Again.GenerateMiniRound(1, T::QUESTIONTYPE_ODDONEOUT, CHILD, 4, true);
    ASSERT_EQ(Again.GetNumQuestions(), 4);
    for (int32_t ID : IDs(&Again)) EXPECT_TRUE(ID < 1504 || ID > 1506) << ID;
    EXPECT_TRUE(Asked(1504) && Asked(1505) && Asked(1506));
  }
  // A kind the series has too few of for the quiz comes back whole.
  for (int32_t ID : {1500, 1501, 1502, 1503, 1507}) pAsked->AddQuestionAsked(Q(ID));
#if ORBIAN_RELEASE_BUILD
  tQuizEngine::Instance()->ClearQuestionsAsked();
#endif
  tMiniRound Whole;
  // All eight now count as asked in the current quiz. Sparing them would leave nothing to draw, so
  // this time the whole kind is cleared, the current quiz's questions included.
  Whole.GenerateMiniRound(1, T::QUESTIONTYPE_ODDONEOUT, CHILD, 4, true);
  EXPECT_EQ(Whole.GetNumQuestions(), 4);
  for (int32_t ID = 1500; ID < 1508; ++ID) EXPECT_FALSE(Asked(ID)) << ID;

  // Without the reset the mini-round is left as it was.
  tMiniRound Short;
  for (int32_t ID = 1500; ID < 1508; ++ID) pAsked->AddQuestionAsked(Q(ID));
  // With all eight asked and clearing not allowed there is no candidate, so nothing is added.
  Short.GenerateMiniRound(1, T::QUESTIONTYPE_ODDONEOUT, CHILD, 4, false);
  EXPECT_EQ(Short.GetNumQuestions(), 0);
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(QuizGeneration, AnEmptyKindFallsBackToStandardQuestions) {
  QuizContent C;
  RichSeries(C, 1, 8, T::QUESTIONTYPE_SIZEMEUP);
  // The id lies beyond the eight generated for a type, so it can be told apart from them in the
  // draws below.
  C.Question(1960, T::QUESTIONTYPE_LOST, 0, 100, 0, 0, 0);  // no answers
  ASSERT_TRUE(LoadContent(C));
  int32_t Found = 0;
  // The type is picked at random, so seeds are tried until the empty type has come up three times,
  // with 300 as the limit.
  for (uint32_t Seed = 0; Seed < 300 && Found < 3; ++Seed) {
    QFAlgebra_SetRand(Seed);
    ClearRecords();
    // Falling back is reported through an assert, so the count must restart for each seed for the
    // check below to expect exactly one.
    m_Asserts.Clear();
    tQuiz Quiz;
    Quiz.GenerateQuizQuestions(1, 2, CHILD);
    // The round keeps the type that was picked even though its questions turn out to be standard,
    // which is how the fallback is recognised here.
    if (Quiz.GetRoundType(1) != T::QUESTIONTYPE_SIZEMEUP) continue;
    ++Found;
    EXPECT_EQ(Types(Quiz.GetMiniRound(1)).size(), 4u);
    for (int32_t Type : Types(Quiz.GetMiniRound(1)))
      EXPECT_TRUE(Type == T::QUESTIONTYPE_STANDARD || Type == T::QUESTIONTYPE_STANDARD2);
    if (kAssertsOn) {
      EXPECT_EQ(m_Asserts.Count(), 1);
    }
  }
  // Without this the test would pass when no seed ever picked the empty type.
  EXPECT_EQ(Found, 3);
  // A question without answers is never added.
  for (uint32_t Seed = 0; Seed < 50; ++Seed) {
    QFAlgebra_SetRand(Seed);
    ClearRecords();
    tMiniRound Round;
    Round.GenerateMiniRound(1, T::QUESTIONTYPE_LOST, CHILD, 4, true);
    for (int32_t ID : IDs(&Round)) EXPECT_NE(ID, 1960);
  }
}

TEST_F(QuizGeneration, ChainsAreAddedFromTheirFirstPart) {
  QuizContent C;
  C.Episode(100, 1);
  C.Chain(11, 4, T::QUESTIONTYPE_MEMORYTEST, 2, 100);  // any difficulty counts for memory
  ASSERT_TRUE(LoadContent(C));
  for (uint32_t Seed = 0; Seed < 20; ++Seed) {
    QFAlgebra_SetRand(Seed);
    ClearRecords();
    tMiniRound Round;
    Round.GenerateMiniRound(1, T::QUESTIONTYPE_MEMORYTEST, CHILD, 4, true);
    // The order matters: parts must follow one another from the first. One chain of four fills the
    // mini-round, so the result is the same for every seed.
    EXPECT_EQ(IDs(&Round), (std::vector<int32_t>{11, 12, 13, 14}));
  }
  // An unknown series: reported, and the mini-round stays empty.
  tMiniRound Unknown;
  Unknown.GenerateMiniRound(9, T::QUESTIONTYPE_STANDARD, CHILD, 4, true);
  EXPECT_EQ(Unknown.GetNumQuestions(), 0);
  EXPECT_EQ(Unknown.GetQuestion(0), nullptr);
  // The twenty draws above add no report; both come from the calls on the unknown series, and only
  // in builds with asserts on.
  EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 2 : 0);
}

TEST_F(QuizGeneration, MovingOnRegeneratesTheMiniRoundTwoAhead) {
  QuizContent C;
  RichSeries(C, 1, 12);
  ASSERT_TRUE(LoadContent(C));
  tQuiz Quiz;
  Quiz.SetRoundMode(tQuiz::ROUND_MODE_POINTS_FOR_ALL);
#if ORBIAN_RELEASE_BUILD
  // This generator fills only the first two mini-rounds up front; the others stay empty until play
  // comes within two of them.
  Quiz.GenerateQuizQuestionsV2(1, 4, CHILD);
  EXPECT_EQ(Quiz.GetMiniRound(2)->GetNumQuestions(), 0) << "generated two ahead of play";
  EXPECT_EQ(Quiz.GetMiniRound(3)->GetNumQuestions(), 0);
#else
  Quiz.GenerateQuizQuestions(1, 4, CHILD);
#endif
  // The ids are copied before play moves on, because moving on generates mini-rounds again.
  const std::vector<int32_t> First = IDs(Quiz.GetMiniRound(0));
  const std::vector<int32_t> Second = IDs(Quiz.GetMiniRound(1));
  ASSERT_EQ(First.size(), 4u);
  EXPECT_EQ(Quiz.MoveToNextMiniRound(), Quiz.GetMiniRound(1));
  // Read only after the first move: going from 0 to 1 is what generates mini-round 2.
  const std::vector<int32_t> Third = IDs(Quiz.GetMiniRound(2));
  ASSERT_EQ(Third.size(), 4u);
  // The test adds nothing to the asked record, so keeping the first two mini-rounds' questions out
  // is the work of generation itself.
  for (int32_t ID : Third) {
    EXPECT_EQ(std::count(First.begin(), First.end(), ID), 0);
    EXPECT_EQ(std::count(Second.begin(), Second.end(), ID), 0);
  }
  for (int32_t Type : Types(Quiz.GetMiniRound(2))) EXPECT_EQ(Type == 0 || Type == 16, true);
  EXPECT_EQ(Quiz.MoveToNextMiniRound(), Quiz.GetMiniRound(2));
  // The move from 1 to 2 generated the last mini-round; the next move has none left two ahead.
  EXPECT_EQ(Quiz.GetMiniRound(3)->GetNumQuestions(), 4);
  for (int32_t Type : Types(Quiz.GetMiniRound(3))) EXPECT_EQ(Type, Quiz.GetRoundType(3));
  EXPECT_EQ(Quiz.MoveToNextMiniRound(), Quiz.GetMiniRound(3));
  // Moving past the last mini-round gives null, which tells the caller the round is over.
  EXPECT_EQ(Quiz.MoveToNextMiniRound(), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0);
}

// A round of four mini-rounds over a series of exactly enough questions of
// each kind (eight standard, four of every special type), played as the
// engine plays it: each question is recorded as it is asked, then play moves
// on.  The record holds exactly what was asked, no question comes twice, and
// the next quiz on the series fills every mini-round again.
TEST_F(QuizGeneration, ARoundRecordsOnlyTheQuestionsPlayAsks) {
  QuizContent C;
  // The release build's generator picks a special kind only while the series
  // has more than four of it left.
  RichSeries(C, 1, ORBIAN_RELEASE_BUILD ? 5 : 4);
  ASSERT_TRUE(LoadContent(C));
  tQuestionsAsked* pAsked = tQuestionsAsked::Instance();
  for (uint32_t Seed = 0; Seed < 40; ++Seed) {
    SCOPED_TRACE(Seed);
    QFAlgebra_SetRand(Seed);
    ClearRecords();
    // The first quiz uses up all eight standard questions when there are four per type, so the
    // second can be filled only by giving the earlier quiz's questions back.
    for (int32_t Quiz = 0; Quiz < 2; ++Quiz) {
      SCOPED_TRACE(Quiz);
      // Must come before generation and recording, so that a refill can tell the previous quiz's
      // questions from this one's.
      pAsked->BeginQuiz();
#if ORBIAN_RELEASE_BUILD
      tQuizEngine::Instance()->ClearQuestionsAsked();
#endif
      tQuiz Round;
      Round.SetRoundMode(tQuiz::ROUND_MODE_THEFT);
#if ORBIAN_RELEASE_BUILD
      Round.GenerateQuizQuestionsV2(1, 4, CHILD);
#else
      Round.GenerateQuizQuestions(1, 4, CHILD);
#endif
      std::vector<int32_t> Shown;
      for (int32_t r = 0; r < 4; ++r) {
        tMiniRound* pRound = Round.GetCurrentMiniRound();
        ASSERT_NE(pRound, nullptr);
        ASSERT_EQ(pRound->GetNumQuestions(), 4) << "mini-round " << r;
        for (int32_t Type : Types(pRound))
          EXPECT_TRUE(Type == Round.GetRoundType(r) || (Round.GetRoundType(r) == 0 && Type == 16)) << Type;
        for (int32_t ID : IDs(pRound)) {
          EXPECT_EQ(std::count(Shown.begin(), Shown.end(), ID), 0) << ID << " asked twice";
          Shown.push_back(ID);
          // Recorded before play moves on, because the move generates the mini-round two ahead and
          // has to see these questions as asked.
          pAsked->AddQuestionAsked(Q(ID));
        }
        Round.MoveToNextMiniRound();
      }
      std::vector<int32_t> Recorded;
      // The entries from the quiz start up to the count are the current quiz's. Comparing them
      // with Shown checks order as well as content, so a question recorded at generation would
      // show up here.
      for (int32_t n = pAsked->GetQuizStart(); n < pAsked->GetCount(); ++n) Recorded.push_back(pAsked->GetID(n));
      EXPECT_EQ(Recorded, Shown);
      if (Quiz == 0) {
        EXPECT_EQ(pAsked->GetQuizStart(), 0);
      }
    }
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

#if ORBIAN_RELEASE_BUILD

TEST_F(QuizGeneration, SecondGeneratorPicksTypesTheSeriesCanOffer) {
  QuizContent C;
  RichSeries(C, 1, 5);
  ASSERT_TRUE(LoadContent(C));
  // The same limits as the first generator: 2 still gives two mini-rounds, and 5 is cut to four.
  for (const auto& Row : {std::pair<uint32_t, int32_t>{0, 2}, {1, 2}, {2, 2}, {3, 3}, {5, 4}, {9, 4}}) {
    tQuiz Quiz;
    Quiz.GenerateQuizQuestionsV2(1, Row.first, CHILD);
    EXPECT_EQ(Quiz.GetNumRounds(), Row.second) << Row.first;
  }
  for (uint32_t Seed = 0; Seed < 100; ++Seed) {
    SCOPED_TRACE(Seed);
    QFAlgebra_SetRand(Seed);
    ClearRecords();
    tQuiz Reveal;
    Reveal.SetRoundMode(tQuiz::ROUND_MODE_QUESTION_REVEAL);
    Reveal.GenerateQuizQuestionsV2(1, 4, CHILD);
    for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(Reveal.GetRoundType(r), T::QUESTIONTYPE_STANDARD);
    ClearRecords();
    tQuiz Quiz;
    Quiz.GenerateQuizQuestionsV2(1, 4, CHILD);
    EXPECT_EQ(Quiz.GetRoundType(0), 0);
    EXPECT_EQ(Quiz.GetRoundType(2), 0);
    // Type 15 is not ruled out here, unlike in the first generator's test.
    for (int32_t r : {1, 3}) {
      const int32_t Type = Quiz.GetRoundType(r);
      // Five of every type: memory and observation chains count eight.
      EXPECT_TRUE(Type != 0 && Type != 16 && Type != 7) << Type;
    }
    EXPECT_NE(Quiz.GetRoundType(1), Quiz.GetRoundType(3));
  }
}

TEST_F(QuizGeneration, SecondGeneratorRefillsTheRarestTypes) {
  QuizContent C;
  RichSeries(C, 1, 4);
  C.Question(1599, T::QUESTIONTYPE_ODDONEOUT, 1, 100);
  ASSERT_TRUE(LoadContent(C));
  tQuestionsAsked* pAsked = tQuestionsAsked::Instance();
  for (uint32_t Seed = 0; Seed < 30; ++Seed) {
    SCOPED_TRACE(Seed);
    QFAlgebra_SetRand(Seed);
    ClearRecords();
    // Every special type down to three available; the memory chains asked.
    for (int32_t Type = 2; Type < 18; ++Type)
      if (Type != 7 && Type != 11) pAsked->AddQuestionAsked(Q(1000 + 100 * Type));
    // Takes all eight memory questions out, while type 11 was left untouched above. The
    // odd-one-out question 1599 is recorded too, to show that a refill leaves other difficulties
    // alone.
    for (int32_t ID : {1100, 1101, 1102, 1103, 1110, 1111, 1112, 1113, 1599}) pAsked->AddQuestionAsked(Q(ID));
    tQuiz Quiz;
    Quiz.SetRoundMode(tQuiz::ROUND_MODE_THEFT);
    Quiz.GenerateQuizQuestionsV2(1, 4, CHILD);
    EXPECT_NE(Quiz.GetRoundType(1), Quiz.GetRoundType(3));
    // 1500 was recorded by the loop over the types, leaving odd-one-out three of its four; a
    // refill has to remove it again.
    EXPECT_FALSE(Asked(1500)) << "types with fewer than four available were refilled";
    EXPECT_TRUE(Asked(1599)) << "another difficulty is kept";
  }
}

TEST_F(QuizGeneration, SecondGeneratorCountsMemoryOfAnyDifficulty) {
  QuizContent C;
  C.Episode(100, 1);
  for (int32_t n = 0; n < 16; ++n) C.Question(1000 + n, T::QUESTIONTYPE_STANDARD, 0, 100);
  C.Chain(1100, 4, T::QUESTIONTYPE_MEMORYTEST, 2, 100);
  C.Chain(1110, 4, T::QUESTIONTYPE_MEMORYTEST, 1, 100);
  // Eight questions, but of difficulty 2, so they offer a child quiz nothing. The two memory
  // chains count eight at any difficulty, which leaves memory the only special type with more than
  // four.
  for (int32_t n = 0; n < 8; ++n) C.Question(1500 + n, T::QUESTIONTYPE_ODDONEOUT, 2, 100);
  ASSERT_TRUE(LoadContent(C));
  for (uint32_t Seed = 0; Seed < 30; ++Seed) {
    QFAlgebra_SetRand(Seed);
    ClearRecords();
    tQuiz Quiz;
    Quiz.GenerateQuizQuestionsV2(1, 2, CHILD);
    EXPECT_EQ(Quiz.GetRoundType(1), T::QUESTIONTYPE_MEMORYTEST) << Seed;
    EXPECT_EQ(Quiz.GetMiniRound(1)->GetNumQuestions(), 4);
  }
}

TEST_F(QuizGeneration, TheRingKeepsTheQuizsLastHundredQuestions) {
  QuizContent C;
  RichSeries(C, 1, 8);
  ASSERT_TRUE(LoadContent(C));
  tQuizEngine* pEngine = tQuizEngine::Instance();
  EXPECT_FALSE(pEngine->HasQuestionBeenAsked(nullptr));
  // A null question is ignored and takes no slot, as the unchanged count shows.
  pEngine->AddQuestionAsked(nullptr);
  EXPECT_EQ(pEngine->GetQuestionAskedCount(), 0);
  // Repeats take a slot each, so eight different questions fill all hundred slots. The count is
  // the next slot to write, not a total, and so returns to 0.
  for (int32_t i = 0; i < 100; ++i) pEngine->AddQuestionAsked(Q(1000 + i % 8));
  EXPECT_EQ(pEngine->GetQuestionAskedCount(), 0) << "wraps from the last slot to the first";
  // Overwrites only the first slot; the other 99 still hold all eight standard questions.
  pEngine->AddQuestionAsked(Q(1500));
  EXPECT_EQ(pEngine->GetQuestionAskedCount(), 1);
  EXPECT_TRUE(pEngine->HasQuestionBeenAsked(Q(1500)));
  // A question in the ring is no candidate, even with the record cleared.
  tMiniRound Round;
  // The reset flag clears the record but not the ring, so 1000 to 1007 stay out and only STANDARD2
  // ids, from 1600 on, are left to fill a standard mini-round.
  Round.GenerateMiniRound(1, T::QUESTIONTYPE_STANDARD, CHILD, 4, true);
  for (int32_t ID : IDs(&Round)) EXPECT_GE(ID, 1008);
  pEngine->ClearQuestionsAsked();
  EXPECT_FALSE(pEngine->HasQuestionBeenAsked(Q(1500)));
}

TEST_F(QuizGeneration, BetYourLifeRefusesAnagramsUntilTheFallback) {
  // Only anagrams offer more than four: the first pass refuses them.
  QuizContent C;
  C.Episode(100, 1);
  for (int32_t n = 0; n < 16; ++n) C.Question(1000 + n, T::QUESTIONTYPE_STANDARD, 0, 100);
  for (int32_t n = 0; n < 8; ++n) C.Question(1400 + n, T::QUESTIONTYPE_ANAGRAM, 0, 100);
  // Both special types start with eight available, so the mode's refusal is the only thing that
  // keeps anagrams out at first.
  for (int32_t n = 0; n < 8; ++n) C.Question(1500 + n, T::QUESTIONTYPE_ODDONEOUT, 0, 100);
  ASSERT_TRUE(LoadContent(C));
  bool bFallbackAnagram = false;
  for (uint32_t Seed = 0; Seed < 100; ++Seed) {
    QFAlgebra_SetRand(Seed);
    ClearRecords();
    tQuiz Quiz;
    Quiz.SetRoundMode(tQuiz::ROUND_MODE_BET_YOUR_LIFE);
    Quiz.GenerateQuizQuestionsV2(1, 2, CHILD);
    EXPECT_NE(Quiz.GetRoundType(1), T::QUESTIONTYPE_ANAGRAM) << "odd-one-out offers more than four";
    ClearRecords();
    // Four of eight asked leaves odd-one-out exactly four, which is not more than four. With
    // anagrams refused the first pass finds no type, and the fallback decides.
    for (int32_t n = 0; n < 4; ++n) tQuestionsAsked::Instance()->AddQuestionAsked(Q(1500 + n));
    tQuiz Short;
    Short.SetRoundMode(tQuiz::ROUND_MODE_BET_YOUR_LIFE);
    Short.GenerateQuizQuestionsV2(1, 2, CHILD);
    // The fallback picks at random, so one anagram over all the seeds is enough.
    bFallbackAnagram = bFallbackAnagram || Short.GetRoundType(1) == T::QUESTIONTYPE_ANAGRAM;
  }
  EXPECT_TRUE(bFallbackAnagram) << "the fallback may still give the anagram type";
}

TEST_F(QuizGeneration, SecondGeneratorRegeneratesAnEmptyMiniRoundAsStandard) {
  QuizContent C;
  C.Episode(100, 1);
  // Standard questions only, so no special type reaches the limit and whichever type the fallback
  // names has no questions of its own.
  for (int32_t n = 0; n < 16; ++n) C.Question(1000 + n, T::QUESTIONTYPE_STANDARD, 0, 100);
  ASSERT_TRUE(LoadContent(C));
  for (uint32_t Seed = 0; Seed < 30; ++Seed) {
    QFAlgebra_SetRand(Seed);
    ClearRecords();
    tQuiz Quiz;
    Quiz.GenerateQuizQuestionsV2(1, 2, CHILD);
    EXPECT_NE(Quiz.GetRoundType(1), T::QUESTIONTYPE_STANDARD) << "no special type offers more: the fallback's";
    // The mini-round is full of standard questions while its round type stays special. The series
    // has no STANDARD2 questions, so all four must be plain standard.
    EXPECT_EQ(Types(Quiz.GetMiniRound(1)), (std::vector<int32_t>(4, T::QUESTIONTYPE_STANDARD))) << Seed;
  }
}

#endif

}  // namespace

// The sample disc's content as quiz generation needs it: enough questions of
// every kind in every series, well-formed chains, the question-type icons,
// quests of ten, and rounds that fill every mini-round.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DB/DBImage.h"
#include "DB/DBSeries.h"
#include "Platform/DVD.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "QuizContentFixture.h"
#include "TestPaths.h"

namespace {

using T = tDBQuestion;
const std::string kDisc = ORBIAN_TEST_BINARY_DIR "/disc";

class QuizSampleContent : public QuizContentTest {
 protected:
  void SetUp() override {
    QuizContentTest::SetUp();
    ASSERT_TRUE(LoadSampleDisc()) << "the build writes the sample disc";
    ASSERT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  }

  // Five rounds in turn over one record (and one ring), each played through:
  // false when a mini-round is not full.  Series -1 plays every series once.
  bool PlayFiveRounds(int32_t SeriesIndex, int32_t Length, int32_t Teams, std::set<int32_t>* pDrawn) {
    static const tQuiz::tQuizRoundMode One[5] = {tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE,
                                                 tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE,
                                                 tQuiz::ROUND_MODE_POINTS_FOR_ALL};
    static const tQuiz::tQuizRoundMode Several[5] = {
        tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE, tQuiz::ROUND_MODE_FASTEST_FINGER,
        tQuiz::ROUND_MODE_QUESTION_REVEAL, tQuiz::ROUND_MODE_THEFT};
    bool bFull = true;
    const tDBPackage& DB = tDBPackage::Get();
    for (int32_t Round = 0; Round < 5; ++Round) {
      tQuiz Quiz;
      Quiz.SetRoundMode(Teams > 1 ? Several[Round] : One[Round]);
      const int32_t SeriesID = DB.GetSeries(SeriesIndex < 0 ? Round : SeriesIndex)->GetSeriesID();
#if ORBIAN_RELEASE_BUILD
      Quiz.GenerateQuizQuestionsV2(SeriesID, static_cast<uint32_t>(Length + 2), tProfile::DIFFICULTY_CHILD);
#else
      Quiz.GenerateQuizQuestions(SeriesID, static_cast<uint32_t>(Length + 2), tProfile::DIFFICULTY_CHILD);
#endif
      for (int32_t r = 0; r < Quiz.GetNumRounds(); ++r) {
        tMiniRound* pRound = Quiz.GetCurrentMiniRound();
        if (pDrawn) {
          // A one-series quiz of the release build: no question twice, and
          // a mini-round it fills is full.
          if (pRound->GetNumQuestions() != 0 && pRound->GetNumQuestions() != 4) bFull = false;
          for (int32_t q = 0; q < pRound->GetNumQuestions(); ++q)
            if (!pDrawn->insert(pRound->GetQuestion(q)->GetDBQuestion()->GetQuestionID()).second) bFull = false;
        } else if (pRound->GetNumQuestions() != 4) {
          bFull = false;
        }
        Quiz.MoveToNextMiniRound();
      }
    }
    return bFull;
  }
};

// The question families' own sample questions, in the ranges kept for them:
// episode 121 with questions 1900 to 1911, episode 122 with 2900 to 2909.
bool IsFamilySample(int32_t ID) { return (ID >= 1900 && ID <= 1911) || (ID >= 2900 && ID <= 2909); }

TEST_F(QuizSampleContent, EverySeriesOffersEveryKind) {
  const tDBPackage& DB = tDBPackage::Get();
  ASSERT_EQ(DB.GetSeriesCount(), 5);
  for (int32_t s = 0; s < DB.GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = DB.GetSeries(s);
    const int32_t SeriesID = pSeries->GetSeriesID();
    SCOPED_TRACE(SeriesID);
    std::map<int32_t, int32_t> AtZero;
    for (int32_t q = 0; q < pSeries->GetQuestionCount(); ++q) {
      const tDBQuestion* pQuestion = pSeries->GetQuestion(q);
      ASSERT_NE(pQuestion, nullptr);
      const int32_t ID = pQuestion->GetQuestionID();
      EXPECT_NE(ID, 0);
      EXPECT_FALSE(ID >= SeriesID * 1000 + 900 && ID <= SeriesID * 1000 + 999 && !IsFamilySample(ID))
          << ID << ": kept free";
      ASSERT_NE(pQuestion->GetEpisode(), nullptr) << ID;
      EXPECT_EQ(pQuestion->GetEpisode()->GetSeries(), pSeries) << ID;
      EXPECT_NE(pQuestion->GetEpisode()->GetQuizQuestionByID(ID), nullptr) << ID;
      EXPECT_GE(pQuestion->GetNumAnswers(), 1) << ID;
      if (pQuestion->GetDifficulty() == T::DIFFICULTY_CHILD) ++AtZero[pQuestion->GetQuestionType()];
      // A chain: parts in one episode, from the first part's parent 0 to the
      // last part's child 0; four of them in the generated series.
      const T::tQuestionType Type = pQuestion->GetQuestionType();
      if ((Type == T::QUESTIONTYPE_OBSERVATION || Type == T::QUESTIONTYPE_MEMORYTEST) &&
          pQuestion->GetParentQuestionID() == 0) {
        int32_t Parts = 0;
        for (const tDBQuestion* pPart = pQuestion; pPart; ++Parts) {
          EXPECT_EQ(pPart->GetEpisode(), pQuestion->GetEpisode());
          EXPECT_EQ(pPart->GetQuestionType(), Type);
          pPart = pPart->GetChildQuestionID() ? DB.GetQuestionByID(pPart->GetChildQuestionID()) : nullptr;
          if (pPart) {
            EXPECT_EQ(DB.GetQuestionByID(pPart->GetParentQuestionID())->GetChildQuestionID(), pPart->GetQuestionID());
          }
          if (Parts > 4) break;
        }
        // The question families' own samples stand alone: the memory test's
        // follow-up is the next question on the same clip, not a chain part.
        if (!IsFamilySample(ID)) {
          EXPECT_EQ(Parts, 4) << pQuestion->GetQuestionID();
        }
      }
    }
    for (int32_t Type = 1; Type <= 17; ++Type) {
      if (Type != T::QUESTIONTYPE_ANIMALTRACKER && Type != T::QUESTIONTYPE_STANDARD2) {
        EXPECT_GE(AtZero[Type], 4) << Type;
      }
    }
    EXPECT_GE(AtZero[T::QUESTIONTYPE_STANDARD], 13);
    EXPECT_GE(AtZero[T::QUESTIONTYPE_STANDARD2], 3);
  }
  for (int32_t e = 0; e < DB.GetEpisodeCount(); ++e) {
    const int32_t ID = DB.GetEpisodeByIndex(e)->GetEpisodeID();
    EXPECT_FALSE(ID >= 119 && ID <= 125 && ID != 121 && ID != 122) << ID << ": kept free";
  }
}

TEST_F(QuizSampleContent, TheQuestionTypeIconsAreOnTheDisc) {
  for (int32_t ID = 1507; ID <= 1521; ++ID) {
    const tDBImage* pImage = tDBPackage::Get().GetImageByID(ID);
    ASSERT_NE(pImage, nullptr) << ID;
    EXPECT_EQ(std::string(pImage->GetAssetFilename()), "images/1/" + std::to_string(ID));
    std::set<int32_t> Aspects;
    for (int32_t n = 0; n < pImage->GetNumAspectRatios(); ++n) Aspects.insert(pImage->GetAspectRatio(n)->GetType());
    EXPECT_EQ(Aspects, (std::set<int32_t>{DB_ASPECT_RATIO_4_3, DB_ASPECT_RATIO_16_9})) << ID;
    std::ifstream In(kDisc + "/images/1/" + std::to_string(ID) + ".ast", std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(In)), {});
    EXPECT_NE(Bytes.find(std::to_string(ID)), std::string::npos) << ID << ": the bitmap is named by the id";
  }
}

TEST_F(QuizSampleContent, EveryEpisodeMakesAQuestOfTen) {
  const tDBPackage& DB = tDBPackage::Get();
  for (int32_t e = 0; e < DB.GetEpisodeCount(); ++e) {
    const tDBEpisode* pEpisode = DB.GetEpisodeByIndex(e);
    if (pEpisode->GetEpisodeID() < 110 && pEpisode->GetQuizQuestionCount() < 10) continue;
    SCOPED_TRACE(pEpisode->GetEpisodeID());
    tQuiz Quiz;
    Quiz.LoadQuestQuizFromDB(pEpisode);
    // Episode 122 holds ten questions of the later kinds: the development
    // quest (the cheat profile) asks each of them.
    if (pEpisode->GetEpisodeID() == 122) {
#if ORBIAN_RELEASE_BUILD
      // The release quest places one memory or observation chain and one
      // what-is-it question: of the episode's three such chains (each a
      // question of its own) two stay out, and of its two what-is-it one.
      EXPECT_EQ(Quiz.GetNumQuestions(), pEpisode->GetQuizQuestionCount() - 3);
#else
      EXPECT_EQ(Quiz.GetNumQuestions(), pEpisode->GetQuizQuestionCount());
#endif
      continue;
    }
#if ORBIAN_RELEASE_BUILD
    EXPECT_EQ(Quiz.GetNumQuestions(), 10);
#else
    EXPECT_GE(Quiz.GetNumQuestions(), 10);
#endif
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(QuizSampleContent, RoundsFillEveryMiniRound) {
  const int32_t NumSeries = tDBPackage::Get().GetSeriesCount();
  for (uint32_t Seed = 0; Seed < 200; ++Seed) {
    for (int32_t Length = 0; Length <= 2; ++Length) {
      for (int32_t Teams : {1, 3}) {
        QFAlgebra_SetRand(Seed);
        // The mixed quiz: each series one round, over one ring.
        tQuestionsAsked::Instance()->ClearQuestionsAsked();
#if ORBIAN_RELEASE_BUILD
        tQuizEngine::Instance()->ClearQuestionsAsked();
#endif
        EXPECT_TRUE(PlayFiveRounds(-1, Length, Teams, nullptr)) << Seed << " " << Length << " " << Teams;
        for (int32_t s = 0; s < NumSeries; ++s) {
          tQuestionsAsked::Instance()->ClearQuestionsAsked();
#if ORBIAN_RELEASE_BUILD
          tQuizEngine::Instance()->ClearQuestionsAsked();
          std::set<int32_t> Drawn;
          EXPECT_TRUE(PlayFiveRounds(s, Length, Teams, &Drawn)) << Seed << " " << Length << " " << Teams << " " << s;
#else
          EXPECT_TRUE(PlayFiveRounds(s, Length, Teams, nullptr)) << Seed << " " << Length << " " << Teams << " " << s;
#endif
        }
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace

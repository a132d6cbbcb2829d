// The sample disc's content as quiz generation needs it: enough questions of
// every kind in every series, well-formed chains, the question-type icons,
// quests of ten, rounds that fill every mini-round without asking a question
// twice, and the content checker passing every question.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DB/DBContentCheck.h"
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

  // Five rounds in turn over one record (and one ring), each played through
  // as the engine plays it (each question asked before play moves on): false
  // when a mini-round is not full of its kind or a question comes twice.
  // Series -1 plays every series once.
  bool PlayFiveRounds(int32_t SeriesIndex, int32_t Length, int32_t Teams, tProfile::tQuestionDifficulty Difficulty,
                      std::set<int32_t>* pDrawn) {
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
      Quiz.GenerateQuizQuestionsV2(SeriesID, static_cast<uint32_t>(Length + 2), Difficulty);
#else
      Quiz.GenerateQuizQuestions(SeriesID, static_cast<uint32_t>(Length + 2), Difficulty);
#endif
      for (int32_t r = 0; r < Quiz.GetNumRounds(); ++r) {
        tMiniRound* pRound = Quiz.GetCurrentMiniRound();
        const int32_t Kind = Quiz.GetRoundType(r);
        if (pRound->GetNumQuestions() != 4) bFull = false;
        for (int32_t q = 0; q < pRound->GetNumQuestions(); ++q) {
          const tDBQuestion* pQuestion = pRound->GetQuestion(q)->GetDBQuestion();
          const int32_t Own = pQuestion->GetQuestionType();
          if (Own != Kind && !(Kind == T::QUESTIONTYPE_STANDARD && Own == T::QUESTIONTYPE_STANDARD2)) bFull = false;
          if (!pDrawn->insert(pQuestion->GetQuestionID()).second) bFull = false;
          tQuestionsAsked::Instance()->AddQuestionAsked(pQuestion);
        }
        Quiz.MoveToNextMiniRound();
      }
    }
    return bFull;
  }
};

// Every series offers, at every difficulty, enough of every kind that one
// quiz never needs a question twice: four questions a mini-round, a special
// kind in up to five rounds, standard questions in up to eight mini-rounds
// and a question-reveal round of four more.  Memory and observation
// questions (of any difficulty) come as chains of four parts on one clip.
TEST_F(QuizSampleContent, EverySeriesOffersEnoughOfEveryKindAtEveryDifficulty) {
  const tDBPackage& DB = tDBPackage::Get();
  ASSERT_EQ(DB.GetSeriesCount(), 5);
  for (int32_t s = 0; s < DB.GetSeriesCount(); ++s) {
    const tDBSeries* pSeries = DB.GetSeries(s);
    SCOPED_TRACE(pSeries->GetSeriesID());
    std::map<std::pair<int32_t, int32_t>, int32_t> Count;  // (type, difficulty)
    for (int32_t q = 0; q < pSeries->GetQuestionCount(); ++q) {
      const tDBQuestion* pQuestion = pSeries->GetQuestion(q);
      ASSERT_NE(pQuestion, nullptr);
      ASSERT_NE(pQuestion->GetEpisode(), nullptr) << pQuestion->GetQuestionID();
      EXPECT_EQ(pQuestion->GetEpisode()->GetSeries(), pSeries) << pQuestion->GetQuestionID();
      const T::tQuestionType Type = pQuestion->GetQuestionType();
      const bool bChain = Type == T::QUESTIONTYPE_OBSERVATION || Type == T::QUESTIONTYPE_MEMORYTEST;
      const int32_t Kind = Type == T::QUESTIONTYPE_STANDARD2 ? T::QUESTIONTYPE_STANDARD : Type;
      if (bChain) {
        for (int32_t d = 0; d < 3; ++d) ++Count[{Kind, d}];
      } else {
        ++Count[{Kind, pQuestion->GetDifficulty()}];
      }
      if (!bChain || pQuestion->GetParentQuestionID() != 0) continue;
      int32_t Parts = 0;
      for (const tDBQuestion* pPart = pQuestion; pPart && Parts <= 4; ++Parts) {
        EXPECT_EQ(pPart->GetEpisode(), pQuestion->GetEpisode());
        EXPECT_EQ(pPart->GetImageID(), pQuestion->GetImageID());
        pPart = pPart->GetChildQuestionID() ? DB.GetQuestionByID(pPart->GetChildQuestionID()) : nullptr;
      }
      // The question families' own memory samples stand alone.
      if (pQuestion->GetQuestionID() >= 10000) {
        EXPECT_EQ(Parts, 4) << pQuestion->GetQuestionID();
      }
    }
    for (int32_t d = 0; d < 3; ++d) {
      EXPECT_GE((Count[{T::QUESTIONTYPE_STANDARD, d}]), 5 * 2 * 4 + 4 * 4) << d;
      for (int32_t Type = 1; Type <= 17; ++Type)
        if (Type != T::QUESTIONTYPE_ANIMALTRACKER && Type != T::QUESTIONTYPE_STANDARD2) {
          EXPECT_GE((Count[{Type, d}]), 5 * 4) << "type " << Type << " difficulty " << d;
        }
    }
  }
}

// The content checker passes every question of the sample disc, with the
// pictures and clips it names on the disc.
TEST_F(QuizSampleContent, TheContentCheckerPassesEveryQuestion) {
  tDBContentCheck Check(tDBPackage::Get());
  static const std::string s_Disc = kDisc;
  Check.SetFileExists([](const char* pPath, void*) { return std::ifstream(s_Disc + "/" + pPath).good(); }, nullptr);
  std::string Faults;
  const int32_t Count = Check.Run(
      [](int32_t ID, const char* pWhat, void* pUser) {
        *static_cast<std::string*>(pUser) += std::to_string(ID) + ": " + pWhat + "\n";
      },
      &Faults);
  EXPECT_EQ(Count, 0) << Faults;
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

// Five rounds of every series (and the mixed quiz) at every length,
// difficulty and kind of team count fill every mini-round with questions of
// its kind, and ask no question twice.
TEST_F(QuizSampleContent, RoundsFillEveryMiniRoundAndAskNoQuestionTwice) {
  const int32_t NumSeries = tDBPackage::Get().GetSeriesCount();
  for (uint32_t Seed = 0; Seed < 12; ++Seed) {
    for (int32_t Difficulty = 0; Difficulty < 3; ++Difficulty) {
      for (int32_t Length = 0; Length <= 2; ++Length) {
        for (int32_t Teams : {1, 3}) {
          for (int32_t s = -1; s < NumSeries; ++s) {
            QFAlgebra_SetRand(Seed);
            tQuestionsAsked::Instance()->ClearQuestionsAsked();
            tQuestionsAsked::Instance()->BeginQuiz();
#if ORBIAN_RELEASE_BUILD
            tQuizEngine::Instance()->ClearQuestionsAsked();
#endif
            std::set<int32_t> Drawn;
            EXPECT_TRUE(PlayFiveRounds(s, Length, Teams, static_cast<tProfile::tQuestionDifficulty>(Difficulty), &Drawn))
                << "seed " << Seed << " difficulty " << Difficulty << " length " << Length << " teams " << Teams
                << " series " << s;
          }
        }
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace

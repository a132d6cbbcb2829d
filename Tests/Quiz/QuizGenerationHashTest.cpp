// Quiz generation's draw order, pinned.  Headless runs replay from input
// scripts, so a change in the order of a generator's random draws changes
// every later quiz a script plays: it must show.  For each seed of a fixed
// set, every series' round (in two round modes and every age group) and
// every episode's quest are generated from the sample disc, and a hash of
// each one's round types and question ids is compared with the stored one,
// line by line, in Tests/Data/Quiz/generation_<flavour>.txt (the release
// build has its own generator).
//
// A changed line means the draw order or the sample content changed.  When
// that is meant, rewrite the file with ORBIAN_UPDATE_HASHES=1 (ctest -R
// QuizGenerationHash) and say in the commit why the draws changed.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DB/DBSeries.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "QuizContentFixture.h"
#include "TestPaths.h"

namespace {

#if ORBIAN_RELEASE_BUILD
const std::string kStored = ORBIAN_TEST_SOURCE_DIR "/Tests/Data/Quiz/generation_release.txt";
#else
const std::string kStored = ORBIAN_TEST_SOURCE_DIR "/Tests/Data/Quiz/generation_debug.txt";
#endif

const uint32_t kSeeds[] = {1, 2, 77, 40503, 0x9E3779B9u};

// FNV-1a over 32-bit values.
class tHash {
 public:
  void Add(int32_t Value) {
    for (int32_t Byte = 0; Byte < 4; ++Byte) {
      m_Value ^= (static_cast<uint32_t>(Value) >> (8 * Byte)) & 0xFFu;
      m_Value *= 0x100000001B3ull;
    }
  }
  uint64_t Value() const { return m_Value; }

 private:
  uint64_t m_Value = 0xCBF29CE484222325ull;
};

std::string Line(const char* pKind, uint32_t Seed, const std::string& What, int32_t Count, const tHash& Hash) {
  char Text[160];
  std::snprintf(Text, sizeof(Text), "%s seed %" PRIu32 " %s: %d, %016" PRIx64, pKind, Seed, What.c_str(),
                static_cast<int>(Count), Hash.Value());
  return Text;
}

class QuizGenerationHash : public QuizContentTest {
 protected:
  void SetUp() override {
    QuizContentTest::SetUp();
    ASSERT_TRUE(LoadSampleDisc()) << "the build writes the sample disc";
  }

  // Each case starts from the seed and an empty record of asked questions,
  // so that a line depends on nothing generated before it.
  void StartCase(uint32_t Seed, tProfile::tQuestionDifficulty AgeGroup) {
    SetProfile(AgeGroup);
    tQuestionsAsked::Instance()->ClearQuestionsAsked();
#if ORBIAN_RELEASE_BUILD
    tQuizEngine::Instance()->ClearQuestionsAsked();
#endif
    QFAlgebra_SetRand(Seed);
  }

  // A round of the multi-team quiz: the number of mini-rounds, then each
  // one's type and question ids in order.
  std::string RoundLine(uint32_t Seed, int32_t SeriesID, tQuiz::tQuizRoundMode Mode,
                        tProfile::tQuestionDifficulty AgeGroup) {
    StartCase(Seed, AgeGroup);
    tQuiz Quiz;
    Quiz.SetRoundMode(Mode);
#if ORBIAN_RELEASE_BUILD
    Quiz.GenerateQuizQuestionsV2(SeriesID, tQuiz::MAX_MINI_ROUNDS, AgeGroup);
#else
    Quiz.GenerateQuizQuestions(SeriesID, tQuiz::MAX_MINI_ROUNDS, AgeGroup);
#endif
    tHash Hash;
    int32_t Count = 0;
    Hash.Add(Quiz.GetNumRounds());
    for (int32_t r = 0; r < Quiz.GetNumRounds(); ++r) {
      Hash.Add(static_cast<int32_t>(Quiz.GetRoundType(r)));
      tMiniRound* pRound = Quiz.GetMiniRound(r);
      const int32_t n = pRound ? pRound->GetNumQuestions() : 0;
      Hash.Add(n);
      for (int32_t q = 0; q < n; ++q) {
        const tQuestionType* pQuestion = pRound->GetQuestion(q);
        Hash.Add(pQuestion && pQuestion->GetDBQuestion() ? pQuestion->GetDBQuestion()->GetQuestionID() : -1);
        ++Count;
      }
    }
    return Line("round", Seed,
                "series " + std::to_string(SeriesID) + " mode " + std::to_string(Mode) + " age " +
                    std::to_string(AgeGroup),
                Count, Hash);
  }

  // An episode's quest: its question ids in order.
  std::string QuestLine(uint32_t Seed, const tDBEpisode* pEpisode) {
    StartCase(Seed, tProfile::DIFFICULTY_CHILD);
    tQuiz Quiz;
    Quiz.LoadQuestQuizFromDB(pEpisode);
    tHash Hash;
    for (int32_t q = 0; q < Quiz.GetNumQuestions(); ++q) {
      const tDBQuestion* pQuestion = Quiz.GetDBQuestion(q);
      Hash.Add(pQuestion ? pQuestion->GetQuestionID() : -1);
    }
    return Line("quest", Seed, "episode " + std::to_string(pEpisode->GetEpisodeID()), Quiz.GetNumQuestions(), Hash);
  }
};

TEST_F(QuizGenerationHash, EverySeedGivesTheStoredQuizzes) {
  const tDBPackage& DB = tDBPackage::Get();
  ASSERT_GT(DB.GetSeriesCount(), 0);
  ASSERT_GT(DB.GetEpisodeCount(), 0);
  std::vector<std::string> Lines;
  for (uint32_t Seed : kSeeds) {
    for (int32_t s = 0; s < DB.GetSeriesCount(); ++s)
      for (tQuiz::tQuizRoundMode Mode : {tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE})
        for (tProfile::tQuestionDifficulty AgeGroup :
             {tProfile::DIFFICULTY_CHILD, tProfile::DIFFICULTY_TEEN, tProfile::DIFFICULTY_ADULT})
          Lines.push_back(RoundLine(Seed, DB.GetSeries(s)->GetSeriesID(), Mode, AgeGroup));
    for (int32_t e = 0; e < DB.GetEpisodeCount(); ++e) Lines.push_back(QuestLine(Seed, DB.GetEpisodeByIndex(e)));
  }

  const char* pUpdate = std::getenv("ORBIAN_UPDATE_HASHES");
  if (pUpdate && std::string(pUpdate) == "1") {
    std::ofstream Out(kStored);
    for (const std::string& L : Lines) Out << L << "\n";
    ASSERT_TRUE(Out.good()) << "cannot write " << kStored;
    std::printf("rewrote %s\n", kStored.c_str());
    return;
  }
  std::ifstream In(kStored);
  ASSERT_TRUE(In.good()) << kStored << " is missing: write it with ORBIAN_UPDATE_HASHES=1";
  std::vector<std::string> Stored;
  for (std::string L; std::getline(In, L);) Stored.push_back(L);
  // Every line that differs, so that one run shows all a change moved.
  for (size_t i = 0; i < Lines.size() || i < Stored.size(); ++i) {
    const std::string Want = i < Stored.size() ? Stored[i] : "(no line)";
    const std::string Got = i < Lines.size() ? Lines[i] : "(no line)";
    EXPECT_EQ(Got, Want) << "line " << i + 1 << " of " << kStored
                         << ": the draw order or the sample content changed (ORBIAN_UPDATE_HASHES=1 rewrites it)";
  }
}

}  // namespace

// Quiz generation over arbitrary content: the bytes as the content package,
// then every episode's quest for each age group (the selection and the quest
// quiz), and every series' rounds in every round mode with 0 to 5 mini-rounds,
// each played through over one asked record (and, in the release build, the
// second generator over one ring).
#include <cstddef>
#include <cstdint>
#include <new>

#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "QFMaths/QFAlgebra.h"
#include "Quiz/QuestionType.h"
#include "Quiz/QuestionsAsked.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Support/FreshContent.h"
#include "Support/FuzzFileLayer.h"

namespace {
// Generates quizzes from whatever package the input loads and plays them, comparing no results, so
// only a crash or a trapped read shows a fault. The static fixture starts the file layer once for
// the process; each input then loads its package, seeds the random numbers and clears the asked
// record before generating. Quests run first under profile 0, then the series quizzes with no
// profile active.
struct tFixture {
  TempFolder m_Root{"orbian-fuzz-quiz"};
  tFixture() { FuzzFileLayer_Start(m_Root); }
};

volatile size_t s_Sink;

// The round comes from the quiz's own position, so r only counts steps, and the move to the next
// round runs even when there is no current one.
void PlayThrough(tQuiz& rQuiz) {
  for (int32_t r = 0; r < rQuiz.GetNumRounds(); ++r) {
    if (tMiniRound* pRound = rQuiz.GetCurrentMiniRound())
      for (int32_t q = 0; q < pRound->GetNumQuestions(); ++q) {
        tQuestionType* pQuestion = pRound->GetQuestion(q);
        pQuestion->LoadData();
        pQuestion->Setup();
        s_Sink = s_Sink + static_cast<size_t>(pQuestion->GetCorrectAnswerNum());
        // Teams 0 to 3 take turns with answers 1 to 4, right or wrong: q = 5 gives answer 2 from
        // team 1.
        pQuestion->SelectAnswer(1 + q % 4, q % 4);
      }
    rQuiz.MoveToNextMiniRound();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > (1u << 20)) return 0;
  if (!FreshContent_Load(pData, Size)) return 0;
  tDBPackage& DB = tDBPackage::Get();
  // Seeded by the length alone, so the same input repeats the same draws.
  QFAlgebra_SetRand(static_cast<uint32_t>(Size));
  // The record outlives an input; left uncleared, it would make a run depend on the inputs before
  // it.
  tQuestionsAsked::Instance()->ClearQuestionsAsked();
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();

  const int32_t NumEpisodes = DB.GetEpisodeCount() < 16 ? DB.GetEpisodeCount() : 16;
  for (int32_t e = 0; e < NumEpisodes; ++e) {
    const tDBEpisode* pEpisode = DB.GetEpisodeByIndex(e);
    // The bound is inclusive, so the "not set" difficulty is tried too.
    for (int32_t AgeGroup = 0; AgeGroup <= tProfile::DIFFICULTY_NOTSET; ++AgeGroup) {
      pSave->SetActiveProfile(0);
      pSave->GetProfile(0)->SetDifficulty(static_cast<tProfile::tQuestionDifficulty>(AgeGroup));
      tQuiz Selection;
      Selection.GenerateQuizQuestions(pEpisode);
      tQuiz Quest;
      Quest.LoadQuestQuizFromDB(pEpisode);
      PlayThrough(Quest);
    }
  }
  // No profile is active from here on; the series quizzes below take their difficulty as an
  // argument.
  pSave->SetActiveProfile(-1);
  tQuiz NoProfile;
  if (NumEpisodes > 0) NoProfile.LoadQuestQuizFromDB(DB.GetEpisodeByIndex(0));

#if ORBIAN_RELEASE_BUILD
  tQuizEngine::Instance()->ClearQuestionsAsked();
#endif
  const int32_t NumSeries = DB.GetSeriesCount() < 8 ? DB.GetSeriesCount() : 8;
  for (int32_t s = 0; s < NumSeries; ++s) {
    const int32_t SeriesID = DB.GetSeries(s)->GetSeriesID();
    for (int32_t Mode = 0; Mode <= tQuiz::ROUND_MODE_BET_YOUR_LIFE; ++Mode)
      for (uint32_t MiniRounds = 0; MiniRounds <= 5; ++MiniRounds) {
        tQuiz Quiz;
        Quiz.SetRoundMode(static_cast<tQuiz::tQuizRoundMode>(Mode));
        Quiz.GenerateQuizQuestions(SeriesID, MiniRounds, tProfile::DIFFICULTY_CHILD);
        PlayThrough(Quiz);
#if ORBIAN_RELEASE_BUILD
        tQuiz Second;
        Second.SetRoundMode(static_cast<tQuiz::tQuizRoundMode>(Mode));
        Second.GenerateQuizQuestionsV2(SeriesID, MiniRounds, tProfile::DIFFICULTY_CHILD);
        PlayThrough(Second);
#endif
      }
  }
  DB.Clear();
  return 0;
}

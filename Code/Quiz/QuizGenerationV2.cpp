// The release build's multi-team round: the special mini-rounds take their
// types from what the series can still offer, and mini-rounds are generated
// two ahead of play.
#include "Quiz/Quiz.h"

#if ORBIAN_RELEASE_BUILD

#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "Quiz/QuestionsAsked.h"
#include "Util/Rand.h"

// Builds one multi-team round in three steps: count the unasked questions of each type in the
// series, give each odd mini-round a special type, then generate the first two mini-rounds. The
// type choice rests on the counts, so these must be complete before it starts.
void tQuiz::GenerateQuizQuestionsV2(int32_t SeriesID, uint32_t NumMiniRounds,
                                    tProfile::tQuestionDifficulty Difficulty) {
  constexpr int32_t NUM_TYPES = tDBQuestion::QUESTIONTYPE_COUNT;
  m_Difficulty = Difficulty;
  m_SeriesID = SeriesID;
  uint32_t n = NumMiniRounds;
  if (n < MIN_MINI_ROUNDS) n = MIN_MINI_ROUNDS;
  if (n > MAX_MINI_ROUNDS) n = MAX_MINI_ROUNDS;
  ReleaseRounds();
  CreateRounds(static_cast<int32_t>(n));
  // Without mini-rounds there is nothing to fill; the difficulty and series id are already stored
  // by then.
  if (!m_pRounds) return;

  // What the series still offers, by type.
  int32_t Available[NUM_TYPES] = {};
  const tDBSeries* pSeries = tDBPackage::Get().GetSeriesByID(SeriesID);
  tQuestionsAsked* pAsked = tQuestionsAsked::Instance();
  // An unknown series counts as empty, which also keeps the later loops from touching the null
  // pointer.
  const int32_t NumSeriesQuestions = pSeries ? pSeries->GetQuestionCount() : 0;
  for (int32_t i = 0; i < NumSeriesQuestions; ++i) {
    const tDBQuestion* pQuestion = pSeries->GetQuestion(i);
    if (!pQuestion) continue;
    const int32_t Type = pQuestion->GetQuestionType();
    if (Type < 0 || Type >= NUM_TYPES) continue;
    // Memory test and observation questions count at every difficulty, the other types only at the
    // requested one.
    const bool bAnyDifficulty =
        Type == tDBQuestion::QUESTIONTYPE_MEMORYTEST || Type == tDBQuestion::QUESTIONTYPE_OBSERVATION;
    if ((bAnyDifficulty || static_cast<int32_t>(pQuestion->GetDifficulty()) == static_cast<int32_t>(Difficulty)) &&
        !pAsked->HasQuestionBeenAsked(pQuestion))
      ++Available[Type];
  }

  // In question reveal rounds this function assigns no types and goes straight to generation.
  if (m_RoundMode != ROUND_MODE_QUESTION_REVEAL) {
    int32_t Shuffled[NUM_TYPES];
    tRand::Rand_GetIndices(Shuffled, NUM_TYPES);
    // Search start in Shuffled, carried from one odd mini-round to the next. If Shuffled[1] is
    // taken for mini-round 1, h becomes 2 and mini-round 3 looks from Shuffled[2] on, so a type is
    // not taken twice.
    int32_t h = 0;
    for (int32_t i = 1; i < m_numRounds; i += 2) {
      bool bFound = false;
      for (int32_t j = h; j < NUM_TYPES && !bFound; ++j) {
        const int32_t Type = Shuffled[j];
        if (Type == tDBQuestion::QUESTIONTYPE_STANDARD || Type == tDBQuestion::QUESTIONTYPE_STANDARD2) continue;
        // At least five unasked questions are needed for a type to qualify.
        if (Available[Type] <= 4) continue;
        // Bet-your-life rounds ask no anagrams.
        if (m_RoundMode == ROUND_MODE_BET_YOUR_LIFE && Type == tDBQuestion::QUESTIONTYPE_ANAGRAM) continue;
        m_pRoundType[i] = static_cast<tDBQuestion::tQuestionType>(Type);
        h = j + 1;
        bFound = true;
      }
      if (bFound) continue;
      // No type offers enough: the rarest types of this difficulty may be
      // asked again (the counts stay as they were).
      for (int32_t q = 0; q < NumSeriesQuestions; ++q) {
        const tDBQuestion* pQuestion = pSeries->GetQuestion(q);
        if (!pQuestion) continue;
        const int32_t Type = pQuestion->GetQuestionType();
        if (Type < 0 || Type >= NUM_TYPES) continue;
        if (static_cast<int32_t>(pQuestion->GetDifficulty()) == static_cast<int32_t>(Difficulty) && Available[Type] < 4)
          pAsked->RemoveQuestionAsked(pQuestion);
      }
      for (int32_t j = h; j < NUM_TYPES && !bFound; ++j) {
        const int32_t Type = Shuffled[j];
        bool bUsed = false;
        // The fallback has no count test, so it compares with the types of all earlier mini-rounds
        // instead.
        for (int32_t r = 0; r < i; ++r) bUsed = bUsed || m_pRoundType[r] == Type;
        if (bUsed) continue;
        m_pRoundType[i] = static_cast<tDBQuestion::tQuestionType>(Type);
        // h may stay on the chosen type, because bUsed rejects it for the next odd mini-round.
        h = j;
        bFound = true;
      }
    }
  }

  // Every special type is settled by now, but only mini-rounds 0 and 1 are generated here.
  for (int32_t i = 0; i < m_numRounds && i < 2; ++i) GenerateRoundWithFallback(i);
  m_nCurrentRound = 0;
}

#endif

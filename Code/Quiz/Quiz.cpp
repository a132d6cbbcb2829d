/*
 * Builds and runs a quiz in one of two ways. For a quest, an episode's entries are sorted into
 * bins by difficulty distance, up to ten are chosen under a budget, and question objects made from
 * them go into a single mini-round. For a multi-team round, two to four mini-rounds get a type
 * each and are filled from a series, and moving on during play draws the mini-round two ahead
 * again. The round arrays, their count and the current index are shared by both ways, and the
 * accessors answer null outside them.
 */
#include "Quiz/Quiz.h"

#include <cstring>

#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "QFDebug/QFDebug.h"
#include "Quiz/QuestionType.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Util/Rand.h"
#include "XQMem/XQMem.h"

namespace {

bool IsMultiPart(tDBQuestion::tQuestionType Type) {
  return Type == tDBQuestion::QUESTIONTYPE_OBSERVATION || Type == tDBQuestion::QUESTIONTYPE_MEMORYTEST;
}

// The text ids of a round mode: its name and its instructions.
struct tModeText {
  const char* m_pName;
  const char* m_pInstructions;
};
// Indexed by the value of tQuizRoundMode, so the rows must keep the order of its values 0 to 4.
const tModeText s_ModeTexts[] = {
    {"ROUND_MODE_POINTS_FOR_ALL_NAME", "ROUND_MODE_POINTS_FOR_ALL_INSTRUCTIONS"},
    {"ROUND_MODE_FASTEST_FINGER_NAME", "ROUND_MODE_FASTEST_FINGER_INSTRUCTIONS"},
    {"ROUND_MODE_QUESTION_REVEAL_NAME", "ROUND_MODE_QUESTION_REVEAL_INSTRUCTIONS"},
    {"ROUND_MODE_THEFT_NAME", "ROUND_MODE_THEFT_INSTRUCTIONS"},
    {"ROUND_MODE_BET_YOUR_LIFE_NAME", "ROUND_MODE_BET_YOUR_LIFE_INSTRUCTIONS"},
};
// A mode outside 1 to 4 gets row 0, points for all, so the index never leaves the table.
const tModeText& ModeText(int32_t Mode) { return s_ModeTexts[Mode >= 1 && Mode <= 4 ? Mode : 0]; }

// The active profile's age group and cheat flag.  Without a profile (a
// caller error) the quest is made for a child, and as a cheat profile exactly
// when the build makes every profile one.
void ActiveProfile(tProfile::tQuestionDifficulty& rAgeGroup, bool& rbCheat) {
  const tProfile* pProfile = tOrbianSaveSystem::Get()->GetActiveProfile();
  if (!pProfile) {
    QFASSERT(false, "A quest is generated without an active profile.");
    rAgeGroup = tProfile::DIFFICULTY_CHILD;
    rbCheat = !ORBIAN_RELEASE_BUILD;
    return;
  }
  rAgeGroup = pProfile->GetDifficulty();
  rbCheat = pProfile->GetIsCheatProfile();
}

}  // namespace

// --- Bins ---

void tQuiz::tQuestionBin::Clear() {
  for (int32_t i = 0; i < NUM_SLOTS; ++i) m_pQuestion[i] = nullptr;
}

void tQuiz::tQuestionBin::AddQuestion(const tDBEpisode::tDBEpisodeQuizQuestion* pEntry) {
  // Taking leaves holes at the front, and these are filled first: an entry added after some were
  // taken can come out before older ones.
  for (int32_t i = 0; i < NUM_SLOTS; ++i) {
    if (!m_pQuestion[i]) {
      m_pQuestion[i] = pEntry;
      return;
    }
  }
}

const tDBEpisode::tDBEpisodeQuizQuestion* tQuiz::tQuestionBin::TakeQuestion() {
  for (int32_t i = 0; i < NUM_SLOTS; ++i) {
    if (m_pQuestion[i]) {
      const tDBEpisode::tDBEpisodeQuizQuestion* pEntry = m_pQuestion[i];
      m_pQuestion[i] = nullptr;
      return pEntry;
    }
  }
  return nullptr;
}

// --- The quiz ---

tQuiz::tQuiz()
    : m_NumQuestions(0),
      m_NumCorrectQuestions(0),
      m_EpisodeID(-1),
      m_QuestionIndex(0),
      m_pRounds(nullptr),
      m_pRoundType(nullptr),
      m_numRounds(0),
      m_nCurrentRound(0),
      m_Difficulty(tProfile::DIFFICULTY_CHILD),
      m_SeriesID(-1),
      m_RoundMode(ROUND_MODE_POINTS_FOR_ALL) {
  ClearBins();
  for (int32_t i = 0; i < NUM_QUEST_QUESTIONS; ++i) {
    m_pCorrectlyAnsweredQuestions[i] = nullptr;
    m_pDBQuestions[i] = nullptr;
  }
  Start();
}

tQuiz::~tQuiz() { Release(); }

void tQuiz::ClearBins() {
  for (tQuestionBin& rBin : m_Bins) rBin.Clear();
}

// Either both arrays exist and m_numRounds is n, or neither does and it is 0. The count is set
// last, after both allocations have succeeded.
void tQuiz::CreateRounds(int32_t n) {
  ReleaseRounds();
  if (n <= 0) return;
  m_pRounds = QFNewArray<tMiniRound>(static_cast<size_t>(n), XQMEM_NORMAL, __LINE__, "Quiz.cpp");
  m_pRoundType = QFNewArray<tDBQuestion::tQuestionType>(static_cast<size_t>(n), XQMEM_NORMAL, __LINE__, "Quiz.cpp");
  if (!m_pRounds || !m_pRoundType) {
    ReleaseRounds();
    return;
  }
  for (int32_t i = 0; i < n; ++i) m_pRoundType[i] = tDBQuestion::QUESTIONTYPE_STANDARD;
  m_numRounds = n;
  m_nCurrentRound = 0;
}

void tQuiz::ReleaseRounds() {
  QFDeleteArray(m_pRounds);
  m_pRounds = nullptr;
  QFDeleteArray(m_pRoundType);
  m_pRoundType = nullptr;
  m_numRounds = 0;
  m_nCurrentRound = 0;
}

void tQuiz::Release() { ReleaseRounds(); }

tMiniRound* tQuiz::GetMiniRound(int32_t n) { return m_pRounds && n >= 0 && n < m_numRounds ? &m_pRounds[n] : nullptr; }
tMiniRound* tQuiz::GetCurrentMiniRound() { return GetMiniRound(m_nCurrentRound); }
// Null while the last mini-round is current.
tMiniRound* tQuiz::GetNextMiniRound() { return GetMiniRound(m_nCurrentRound + 1); }

tDBQuestion::tQuestionType tQuiz::GetRoundType(int32_t n) const {
  return m_pRoundType && n >= 0 && n < m_numRounds ? m_pRoundType[n] : tDBQuestion::QUESTIONTYPE_COUNT;
}

// Compares the address of the mini-round, so one being drawn again is not blocked by the questions
// it still holds itself.
bool tQuiz::HoldsElsewhere(const tDBQuestion* pQuestion, const tMiniRound* pExcept) const {
  for (int32_t n = 0; m_pRounds && n < m_numRounds; ++n)
    if (&m_pRounds[n] != pExcept && m_pRounds[n].Holds(pQuestion)) return true;
  return false;
}

// In a quiz of four, moving from 0 to 1 draws mini-round 2 again, and moving from 1 to 2 draws 3
// again; later moves draw nothing. The questions of mini-round n + 2 must therefore not be kept
// across a move from n.
tMiniRound* tQuiz::MoveToNextMiniRound() {
  // Later mini-rounds are drawn after the questions asked so far are recorded.
  if (m_nCurrentRound + 2 < m_numRounds) GenerateRoundWithFallback(m_nCurrentRound + 2);
  // The index may reach m_numRounds, one past the last; the current mini-round is then null, which
  // marks the end, and further calls change nothing.
  if (m_nCurrentRound < m_numRounds) ++m_nCurrentRound;
  return GetCurrentMiniRound();
}

tQuestionType* tQuiz::GetCurrentQuestion() {
  tMiniRound* pRound = GetCurrentMiniRound();
  return pRound ? pRound->GetCurrentQuestion() : nullptr;
}
tQuestionType* tQuiz::GetNextQuestion() {
  tMiniRound* pRound = GetCurrentMiniRound();
  return pRound ? pRound->GetNextQuestion() : nullptr;
}
tQuestionType* tQuiz::MoveToNextQuestion() {
  tMiniRound* pRound = GetCurrentMiniRound();
  return pRound ? pRound->MoveToNextQuestion() : nullptr;
}

void tQuiz::Start() {
  m_QuestionIndex = 0;
  // Setting the count to 0 is enough to hide the old answers, since GetCorrectlyAnsweredQuestion
  // reads only below it.
  m_NumCorrectQuestions = 0;
  if (tMiniRound* pRound = GetCurrentMiniRound()) pRound->StartMiniRound();
}

const tDBQuestion* tQuiz::GetDBQuestion(int32_t Index) {
  if (Index < 0 || Index >= NUM_QUEST_QUESTIONS) {
    QFASSERT(false, "QuizEngine->Quiz : DBQuestion Index is out of range!");
    return nullptr;
  }
  return m_pDBQuestions[Index];
}

void tQuiz::CorrectlyAnsweredQuestion(const tDBQuestion* pQuestion, int32_t TimeMS, const void* pGamer) {
  // Stored at the old count, before the other overload raises it. Answers past the tenth are
  // counted but not stored.
  if (m_NumCorrectQuestions < NUM_QUEST_QUESTIONS) m_pCorrectlyAnsweredQuestions[m_NumCorrectQuestions] = pQuestion;
  CorrectlyAnsweredQuestion(TimeMS, pGamer);
}

void tQuiz::CorrectlyAnsweredQuestion(int32_t TimeMS, const void* pGamer) {
  ++m_NumCorrectQuestions;
  // Only a player with an online gamer earns fast answers; this console has
  // none, so a real quiz never reaches the progression here.
  if (pGamer && TimeMS >= 0 && TimeMS < FAST_ANSWER_MS) tDBPackage::Get().GetProgression().FastAnswer(pGamer);
}

const tDBQuestion* tQuiz::GetCorrectlyAnsweredQuestion(int32_t n) const {
  // The count can pass ten, so the array size is checked as well as the count.
  return n >= 0 && n < NUM_QUEST_QUESTIONS && n < m_NumCorrectQuestions ? m_pCorrectlyAnsweredQuestions[n] : nullptr;
}

void tQuiz::SetRoundMode(tQuizRoundMode Mode) {
  m_RoundMode = Mode;
  // The screen class takes the mode through static calls, so it has to be told here each time the
  // mode changes.
  tScreenQuestionTypeOne::SetQuizScoringMode(Mode);
  tScreenQuestionTypeOne::SetQuizRoundMode(Mode);
}

// The copy is not bounded: the buffer needs at least 32 bytes for the longest name id, terminator
// included.
void tQuiz::GetRoundModeString(char* pBuffer) const {
  if (pBuffer) std::strcpy(pBuffer, ModeText(m_RoundMode).m_pName);
}

// The longest instructions id takes 40 bytes with its terminator.
void tQuiz::GetRoundModeStringInstructions(char* pBuffer) const {
  if (pBuffer) std::strcpy(pBuffer, ModeText(m_RoundMode).m_pInstructions);
}

// --- The quest ---

void tQuiz::SortQuestionsIntoBins(const tDBEpisode* pEpisode, tProfile::tQuestionDifficulty AgeGroup) {
  if (!pEpisode) return;
  for (int32_t i = 0; i < pEpisode->GetQuizQuestionCount(); ++i) {
    const tDBEpisode::tDBEpisodeQuizQuestion* pEntry = pEpisode->GetQuizQuestion(i);
    // An entry without a linked question is no candidate.
    if (!pEntry || !pEntry->GetQuestion()) continue;
    // The bin is the distance between the two, in either direction: age group 2 with difficulty 0
    // gives bin 2, and equal values give bin 0, which is drawn first.
    int32_t Bin = AgeGroup - pEntry->GetDifficulty();
    if (Bin < 0) Bin = -Bin;
    // Multi-part questions go into the first bin whatever their difficulty, so they are met before
    // the bins of greater distance.
    if (IsMultiPart(pEntry->GetQuestion()->GetQuestionType())) Bin = 0;
    if (Bin >= NUM_BINS) {
      // An age group not set, or a difficulty outside 0 to 2: still used, last.
      QFASSERT(false, "Invalid bin id.");
      Bin = NUM_BINS - 1;
    }
    m_Bins[Bin].AddQuestion(pEntry);
  }
}

namespace {
// The next entry in bin order (bin 0 until empty, then 1, then 2), or null.
template <typename tBins>
const tDBEpisode::tDBEpisodeQuizQuestion* TakeInBinOrder(tBins& rBins) {
  for (auto& rBin : rBins)
    if (const tDBEpisode::tDBEpisodeQuizQuestion* pEntry = rBin.TakeQuestion()) return pEntry;
  return nullptr;
}
}  // namespace

// Compares ids, not pointers, over the questions placed so far.
bool tQuiz::IsPlaced(int32_t QuestionID) const {
  for (int32_t i = 0; i < m_NumQuestions; ++i)
    if (m_pDBQuestions[i] && m_pDBQuestions[i]->GetQuestionID() == QuestionID) return true;
  return false;
}

int32_t tQuiz::PlaceMultiPart(const tDBEpisode* pEpisode, const tDBQuestion* pQuestion) {
  // The entry drawn may be a middle part. The climb looks parents up in this episode only, so it
  // ends at the earliest part the episode has. pQuestion must not be null.
  pQuestion = tMiniRound::ClimbToFirstPart(pQuestion, [pEpisode](int32_t ID) -> const tDBQuestion* {
    const tDBEpisode::tDBEpisodeQuizQuestion* pEntry = pEpisode->GetQuizQuestionByID(ID);
    return pEntry ? pEntry->GetQuestion() : nullptr;
  });

  int32_t Parts = 0;
  // Follows child ids for at most four parts. The check for placed ids also ends a chain that
  // leads back to one of its own parts.
  while (pQuestion && Parts < 4 && m_NumQuestions < NUM_QUEST_QUESTIONS && !IsPlaced(pQuestion->GetQuestionID())) {
    m_pDBQuestions[m_NumQuestions++] = pQuestion;
    ++Parts;
    const tDBEpisode::tDBEpisodeQuizQuestion* pChild = pEpisode->GetQuizQuestionByID(pQuestion->GetChildQuestionID());
    pQuestion = pChild ? pChild->GetQuestion() : nullptr;
  }
  return Parts;
}

void tQuiz::GenerateQuizQuestions(const tDBEpisode* pEpisode) {
  m_NumQuestions = 0;
  for (int32_t i = 0; i < NUM_QUEST_QUESTIONS; ++i) m_pDBQuestions[i] = nullptr;
  if (!pEpisode) return;
  tProfile::tQuestionDifficulty AgeGroup;
  bool bCheat;
  ActiveProfile(AgeGroup, bCheat);

  // Survey: which of the three special kinds the episode offers.
  SortQuestionsIntoBins(pEpisode, AgeGroup);
  bool bFoundMulti = false, bFoundWhatIsIt = false, bFoundStandard3 = false;
  // The survey takes entries out of the bins and stops as soon as all three kinds are seen, so the
  // bins may be left partly full.
  while (!(bFoundMulti && bFoundWhatIsIt && bFoundStandard3)) {
    const tDBEpisode::tDBEpisodeQuizQuestion* pEntry = TakeInBinOrder(m_Bins);
    if (!pEntry) break;
    const tDBQuestion::tQuestionType Type = pEntry->GetQuestion()->GetQuestionType();
    if (IsMultiPart(Type)) bFoundMulti = true;
    if (Type == tDBQuestion::QUESTIONTYPE_WHATISIT || Type == tDBQuestion::QUESTIONTYPE_FASTFOCUS) bFoundWhatIsIt = true;
    if (Type == tDBQuestion::QUESTIONTYPE_STANDARD3) bFoundStandard3 = true;
  }

  // The budget of ordinary questions.
  const bool bUseMulti = bFoundMulti && pEpisode->GetDLC() <= 0;
  // The shares add up to nine: 3 ordinary, 4 multi-part, 1 what-is-it or fast-focus and 1
  // standard-3. A kind that will not be used hands its share to the ordinary questions, so with
  // none of them the budget is 3 + 4 + 1 + 1 = 9. The tenth place comes with the first standard-2
  // question.
  int32_t Budget = 3;
  if (!bUseMulti) Budget += 4;
  if (!bFoundWhatIsIt) Budget += 1;
  if (!bFoundStandard3) Budget += 1;

  // Refills what the survey took. If it took 3 of 8 entries from a bin that started empty, the
  // same three return to slots 0 to 2, and the other five are appended a second time behind the
  // five still there.
  SortQuestionsIntoBins(pEpisode, AgeGroup);
  bool bUsedMulti = false, bUsedWhatIsIt = false, bUsedStandard3 = false, bUsedStandard2 = false;
  while (m_NumQuestions < NUM_QUEST_QUESTIONS) {
    const tDBEpisode::tDBEpisodeQuizQuestion* pEntry = TakeInBinOrder(m_Bins);
    if (!pEntry) break;
    const tDBQuestion* pQuestion = pEntry->GetQuestion();
    // Needed because the bins can hold an entry twice, and because a later part of a multi-part
    // question may already have been placed with its first.
    if (IsPlaced(pQuestion->GetQuestionID())) continue;
    const tDBQuestion::tQuestionType Type = pQuestion->GetQuestionType();
    if (IsMultiPart(Type)) {
      // Set before placing, so a quest gets one multi-part question at most, and the refill below
      // happens only once, which lets the loop end.
      if (!bUseMulti || bUsedMulti) continue;
      bUsedMulti = true;
      // Parts that could not be placed go back to the ordinary questions: two parts placed add 2
      // to the budget.
      Budget += 4 - PlaceMultiPart(pEpisode, pQuestion);
      // Ordinary entries passed over while the budget was 0 have already left the bins; refilling
      // gives them another chance under the raised budget.
      SortQuestionsIntoBins(pEpisode, AgeGroup);
    } else if (Type == tDBQuestion::QUESTIONTYPE_WHATISIT || Type == tDBQuestion::QUESTIONTYPE_FASTFOCUS) {
      if (bUsedWhatIsIt) continue;
      bUsedWhatIsIt = true;
      m_pDBQuestions[m_NumQuestions++] = pQuestion;
    } else if (Type == tDBQuestion::QUESTIONTYPE_STANDARD3) {
      if (bUsedStandard3) continue;
      bUsedStandard3 = true;
      m_pDBQuestions[m_NumQuestions++] = pQuestion;
    } else {
      // The budget is raised before it is tested, so the first standard-2 question gets in even at
      // 0. Further ones count as ordinary questions.
      if (Type == tDBQuestion::QUESTIONTYPE_STANDARD2 && !bUsedStandard2) {
        bUsedStandard2 = true;
        ++Budget;
      }
      if (Budget <= 0) continue;
      --Budget;
      m_pDBQuestions[m_NumQuestions++] = pQuestion;
    }
  }

  // The first standard-2 question opens the quest, the first standard-3
  // question comes second.
  for (int32_t i = 0; i < m_NumQuestions; ++i) {
    if (m_pDBQuestions[i]->GetQuestionType() != tDBQuestion::QUESTIONTYPE_STANDARD2) continue;
    const tDBQuestion* pMoved = m_pDBQuestions[i];
    // Shifts the questions before it up one place, so their order stays: A, B, S becomes S, A, B.
    for (int32_t j = i; j > 0; --j) m_pDBQuestions[j] = m_pDBQuestions[j - 1];
    m_pDBQuestions[0] = pMoved;
    break;
  }
  // Must run after the standard-2 move, which would otherwise push the standard-3 question from
  // place 1 to place 2.
  for (int32_t i = 0; i < m_NumQuestions; ++i) {
    if (m_pDBQuestions[i]->GetQuestionType() != tDBQuestion::QUESTIONTYPE_STANDARD3) continue;
    const tDBQuestion* pMoved = m_pDBQuestions[i];
    if (i == 0) {
      // At place 0 it changes places with the question at place 1.
      if (m_NumQuestions > 1) {
        m_pDBQuestions[0] = m_pDBQuestions[1];
        m_pDBQuestions[1] = pMoved;
      }
    } else {
      // Stops at place 1, so the opening question stays where it is.
      for (int32_t j = i; j > 1; --j) m_pDBQuestions[j] = m_pDBQuestions[j - 1];
      m_pDBQuestions[1] = pMoved;
    }
    break;
  }
}

void tQuiz::LoadQuestQuizFromDB(const tDBEpisode* pEpisode) {
  if (!pEpisode) {
    QFASSERT(false, "The episode passed is not valid (NULL)!");
    return;
  }
  m_NumQuestions = 0;
  m_NumCorrectQuestions = 0;
  m_EpisodeID = pEpisode->GetEpisodeID();
  // Releases the mini-rounds of the previous quiz. If the allocation fails, pRound is null and the
  // quiz is left without questions.
  CreateRounds(1);
  tMiniRound* pRound = GetMiniRound(0);
  tProfile::tQuestionDifficulty AgeGroup;
  bool bCheat;
  ActiveProfile(AgeGroup, bCheat);
  if (pRound && bCheat) {
    // Every question of the episode that a class can ask, in order.
    pRound->InitialiseMiniRound(pEpisode->GetQuizQuestionCount());
    for (int32_t i = 0; i < pEpisode->GetQuizQuestionCount(); ++i) {
      const tDBEpisode::tDBEpisodeQuizQuestion* pEntry = pEpisode->GetQuizQuestion(i);
      if (!pEntry || !pEntry->GetQuestion()) continue;
      tQuestionType* pQuestion = GenerateQuestionType(pEntry->GetQuestion()->GetQuestionType());
      // No class asks this type, so the question is left out of the quiz.
      if (!pQuestion) continue;
      pQuestion->Initialise(pEntry->GetQuestion());
      if (pRound->AddQuestion(pQuestion) < 0) {
        // A full mini-round has not taken the object over, so it is still ours to delete.
        QFDelete(pQuestion);
        break;
      }
      ++m_NumQuestions;
    }
  } else if (pRound) {
    GenerateQuizQuestions(pEpisode);
    pRound->InitialiseMiniRound(NUM_QUEST_QUESTIONS);
    SetRoundMode(ROUND_MODE_POINTS_FOR_ALL);
    for (int32_t i = 0; i < m_NumQuestions; ++i) {
      tQuestionType* pQuestion = GenerateQuestionType(m_pDBQuestions[i]->GetQuestionType());
      if (!pQuestion) continue;
      pQuestion->Initialise(m_pDBQuestions[i]);
      if (pRound->AddQuestion(pQuestion) < 0) QFDelete(pQuestion);
    }
    // Counts the objects held, not the questions chosen: if one of ten chosen has a type that no
    // class asks, the count becomes 9.
    m_NumQuestions = pRound->GetNumQuestions();
  }
  Start();
  m_nCurrentRound = 0;
}

// --- The multi-team round ---

void tQuiz::GenerateRoundWithFallback(int32_t n) {
  tMiniRound* pRound = GetMiniRound(n);
  if (!pRound) return;
  pRound->GenerateMiniRound(m_SeriesID, m_pRoundType[n], m_Difficulty, QUESTIONS_PER_MINI_ROUND, true, this);
  if (pRound->GetNumQuestions() > 0) return;
  QFASSERTF(false, "Mini-round %d of type %d is empty: it is generated with standard questions.", n,
            static_cast<int32_t>(m_pRoundType[n]));
  // The stored type is left as it was, so GetRoundType still answers the special type, and a later
  // draw of this mini-round tries that type first again.
  pRound->GenerateMiniRound(m_SeriesID, tDBQuestion::QUESTIONTYPE_STANDARD, m_Difficulty, QUESTIONS_PER_MINI_ROUND,
                            true, this);
  if (pRound->GetNumQuestions() == 0) QFASSERTF(false, "Mini-round %d stays empty.", n);
}

void tQuiz::GenerateQuizQuestions(int32_t SeriesID, uint32_t NumMiniRounds, tProfile::tQuestionDifficulty Difficulty) {
  // Kept for later: MoveToNextMiniRound draws with the same series and difficulty during play.
  m_Difficulty = Difficulty;
  m_SeriesID = SeriesID;
  uint32_t n = NumMiniRounds;
  if (n < MIN_MINI_ROUNDS) n = MIN_MINI_ROUNDS;
  if (n > MAX_MINI_ROUNDS) n = MAX_MINI_ROUNDS;
  CreateRounds(static_cast<int32_t>(n));
  if (!m_pRounds) return;

  if (m_RoundMode != ROUND_MODE_QUESTION_REVEAL) {
    // Distinct special types 1 to 14 for the odd mini-rounds; the animal
    // tracker has no class and becomes standard-3.
    int32_t Draws[MAX_MINI_ROUNDS] = {};
    tRand::Rand_GetIndices(Draws, m_numRounds, 14);
    // Even mini-rounds keep the standard type from CreateRounds. In a quiz of four, 1 and 3 become
    // special; a draw of 3 gives type 4.
    for (int32_t i = 1; i < m_numRounds; i += 2) {
      int32_t Type = Draws[i] + 1;
      if (Type == tDBQuestion::QUESTIONTYPE_ANIMALTRACKER) Type = tDBQuestion::QUESTIONTYPE_STANDARD3;
      m_pRoundType[i] = static_cast<tDBQuestion::tQuestionType>(Type);
    }
  }
  // Each step also draws the mini-round two ahead through MoveToNextMiniRound, so four are drawn
  // in the order 0, 2, 1, 3, 2, 3, and the last draw of each is the one that stays. Changing this
  // order changes the random draws, and so the quiz that a given seed produces.
  for (int32_t i = 0; i < m_numRounds; ++i) {
    m_nCurrentRound = i;
    GenerateRoundWithFallback(i);
    MoveToNextMiniRound();
  }
  // The loop leaves the index past the last mini-round, so play has to be set back to the first.
  m_nCurrentRound = 0;
}

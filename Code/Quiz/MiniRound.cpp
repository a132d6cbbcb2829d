/*
 * Draws the questions of one mini-round from a series, wraps them in question objects and steps
 * through them. Generate sorts the fitting questions into those of a target episode and the rest,
 * sizes the array, and sends the drawn ones through AddDrawn to GenQuestionType, which also adds
 * the later parts of a chained question. The mini-round owns the objects it holds until Release
 * deletes them. InitialiseMiniRound has to run before AddQuestion, as the capacity is 0 until
 * then.
 */
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "Quiz/QuestionType.h"
#include "Quiz/QuestionsAsked.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Util/Rand.h"
#include "XQMem/XQMem.h"

namespace {

bool IsMultiPart(tDBQuestion::tQuestionType Type) {
  return Type == tDBQuestion::QUESTIONTYPE_OBSERVATION || Type == tDBQuestion::QUESTIONTYPE_MEMORYTEST;
}

// A question of the wanted type (standard-2 counting for standard) and
// difficulty (any for observation and memory).
bool IsOfKind(const tDBQuestion* pQuestion, tDBQuestion::tQuestionType Type, tProfile::tQuestionDifficulty Difficulty) {
  const tDBQuestion::tQuestionType Own = pQuestion->GetQuestionType();
  const bool bType = Own == Type || (Type == tDBQuestion::QUESTIONTYPE_STANDARD && Own == tDBQuestion::QUESTIONTYPE_STANDARD2);
  if (!bType) return false;
  return IsMultiPart(Type) || static_cast<int32_t>(pQuestion->GetDifficulty()) == static_cast<int32_t>(Difficulty);
}

// In a release build a question counts as asked as soon as GenQuestionType has placed it, because
// the engine's own record is consulted too.
bool HasBeenAsked(const tDBQuestion* pQuestion) {
  if (tQuestionsAsked::Instance()->HasQuestionBeenAsked(pQuestion)) return true;
#if ORBIAN_RELEASE_BUILD
  if (tQuizEngine::Instance()->HasQuestionBeenAsked(pQuestion)) return true;
#endif
  return false;
}

// Both 0 and -1 stand for "no linked question" in the parent and child fields.
bool HasParentOrChild(int32_t ID) { return ID != 0 && ID != -1; }

}  // namespace

tMiniRound::tMiniRound() : m_numQuestions(0), m_MaxQuestions(0), m_nCurrentQuestion(0), m_pQuestions(nullptr) {}

tMiniRound::~tMiniRound() { Release(); }

// Leaves the same empty state as the constructor, so it can run again at once, as when
// InitialiseMiniRound and later the destructor call it.
void tMiniRound::Release() {
  if (m_pQuestions) {
    for (int32_t i = 0; i < m_numQuestions; ++i) QFDelete(m_pQuestions[i]);
    QFDeleteArray(m_pQuestions);
  }
  m_pQuestions = nullptr;
  m_numQuestions = 0;
  m_MaxQuestions = 0;
  m_nCurrentQuestion = 0;
}

void tMiniRound::InitialiseMiniRound(int32_t n) {
  // The old questions go before the size is looked at: a count of 0 or less therefore empties the
  // mini-round.
  Release();
  if (n <= 0) return;
  m_pQuestions = QFNewArray<tQuestionType*>(static_cast<size_t>(n), XQMEM_NORMAL, __LINE__, "MiniRound.cpp");
  if (!m_pQuestions) return;
  for (int32_t i = 0; i < n; ++i) m_pQuestions[i] = nullptr;
  m_MaxQuestions = n;
}

// Returns the new question's index, or -1 when it is null or the array is full. On -1 ownership
// stays with the caller, which must delete the object.
int32_t tMiniRound::AddQuestion(tQuestionType* pQuestion) {
  if (!pQuestion || m_numQuestions >= m_MaxQuestions) return -1;
  m_pQuestions[m_numQuestions] = pQuestion;
  return m_numQuestions++;
}

void tMiniRound::StartMiniRound() {
  m_nCurrentQuestion = 0;
  for (int32_t i = 0; i < m_numQuestions; ++i) m_pQuestions[i]->ResetQuestion();
}

tQuestionType* tMiniRound::GetCurrentQuestion() {
  return m_nCurrentQuestion >= 0 && m_nCurrentQuestion < m_numQuestions ? m_pQuestions[m_nCurrentQuestion] : nullptr;
}

tQuestionType* tMiniRound::GetNextQuestion() {
  const int32_t Next = m_nCurrentQuestion + 1;
  return Next >= 0 && Next < m_numQuestions ? m_pQuestions[Next] : nullptr;
}

tQuestionType* tMiniRound::MoveToNextQuestion() {
  // The index stops one past the last question: with 3 questions it goes 0, 1, 2, 3 and stays at
  // 3, where the result is nullptr.
  if (m_nCurrentQuestion < m_numQuestions) ++m_nCurrentQuestion;
  return GetCurrentQuestion();
}

tQuestionType* tMiniRound::GetQuestion(int32_t Index) {
  if (Index < 0 || Index >= m_numQuestions) {
    QFASSERTF(false, "Mini-round question index %d is out of range.", Index);
    return nullptr;
  }
  return m_pQuestions[Index];
}

bool tMiniRound::Holds(const tDBQuestion* pQuestion) const {
  for (int32_t i = 0; i < m_numQuestions; ++i)
    if (m_pQuestions[i]->GetDBQuestion() == pQuestion) return true;
  return false;
}

void tMiniRound::GenerateMiniRound(int32_t SeriesID, tDBQuestion::tQuestionType Type,
                                   tProfile::tQuestionDifficulty Difficulty, int32_t NumQuestions, bool AllowReset,
                                   const tQuiz* pQuiz) {
  // Two resets give up to three attempts: one with the asked record as it is, one after forgetting
  // earlier quizzes' questions, and one after forgetting this quiz's too.
  Generate(SeriesID, Type, Difficulty, NumQuestions, AllowReset ? 2 : 0, pQuiz);
}

void tMiniRound::Generate(int32_t SeriesID, tDBQuestion::tQuestionType Type, tProfile::tQuestionDifficulty Difficulty,
                          int32_t NumQuestions, int32_t ResetsLeft, const tQuiz* pQuiz) {
  const tDBPackage& DB = tDBPackage::Get();
  const tDBSeries* pSeries = DB.GetSeriesByID(SeriesID);
  if (!pSeries) {
    QFASSERTF(false, "Series %d does not exist: the mini-round stays empty.", SeriesID);
    return;
  }
  // The target episode, drawn at random.
  int32_t TargetEpisode = -1;
  bool bTarget = false;
  if (pSeries->GetEpisodeCount() > 0) {
    const tDBEpisode* pEpisode =
        pSeries->GetEpisode(static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(pSeries->GetEpisodeCount()))));
    if (pEpisode) {
      TargetEpisode = pEpisode->GetEpisodeID();
      bTarget = true;
    }
  }
  // The target episode drawn above is kept through this switch; questions of series 0 outside it
  // go to list B.
  if (pSeries->GetQuestionCount() == 0) {
    QFASSERTF(false, "Series %d has no questions: series 0 is used instead.", SeriesID);
    pSeries = DB.GetSeriesByID(0);
    if (!pSeries) {
      QFASSERT(false, "Series 0 does not exist: the mini-round stays empty.");
      return;
    }
  }

  // Candidates: list A from the target episode, list B from the others.
  const tDBQuestion* pListA[MAX_LIST];
  const tDBQuestion* pListB[MAX_LIST];
  int32_t NumA = 0, NumB = 0;
  // A pass adds at most one entry, so stopping once either list is full keeps both writes in
  // bounds.
  for (int32_t i = 0; i < pSeries->GetQuestionCount() && NumA < MAX_LIST && NumB < MAX_LIST; ++i) {
    const tDBQuestion* pQuestion = pSeries->GetQuestion(i);
    if (!pQuestion || !pQuestion->GetEpisode() || !IsOfKind(pQuestion, Type, Difficulty) || HasBeenAsked(pQuestion) ||
        (pQuiz && pQuiz->HoldsElsewhere(pQuestion, this)))
      continue;
    const int32_t EpisodeID = pQuestion->GetEpisode()->GetEpisodeID();
    // Without an episode drawn from the series, the first fitting question's episode becomes the
    // target, so list A gets at least that question.
    if (!bTarget) {
      TargetEpisode = EpisodeID;
      bTarget = true;
    }
    if (EpisodeID == TargetEpisode)
      pListA[NumA++] = pQuestion;
    else
      pListB[NumB++] = pQuestion;
  }

  if (NumA + NumB < NumQuestions) {
    if (ResetsLeft <= 0) return;
    // The series has run short of this kind: it may be asked again, first
    // what earlier quizzes asked, and what this quiz asked only when that is
    // not enough (a question comes back within one quiz only when the series
    // has too few of its kind for the quiz).
    tQuestionsAsked* pAsked = tQuestionsAsked::Instance();
    for (int32_t i = 0; i < pSeries->GetQuestionCount(); ++i) {
      const tDBQuestion* pQuestion = pSeries->GetQuestion(i);
      if (!pQuestion || !IsOfKind(pQuestion, Type, Difficulty)) continue;
      if (ResetsLeft >= 2)
        pAsked->RemoveQuestionAskedBeforeQuiz(pQuestion);
      else
        pAsked->RemoveQuestionAsked(pQuestion);
    }
    // The retry starts afresh: it draws a new target episode and rebuilds both lists.
    Generate(SeriesID, Type, Difficulty, NumQuestions, ResetsLeft - 1, pQuiz);
    return;
  }

  InitialiseMiniRound(NumQuestions);
  // The target episode is used up first. For 5 questions with 3 in list A and 7 in list B, k is 3
  // and list B gives 2; with 8 in list A, k is 5 and list B is not touched.
  const int32_t k = NumA < NumQuestions ? NumA : NumQuestions;
  if (!AddDrawn(pListA, NumA, k)) return;
  if (k < NumQuestions) AddDrawn(pListB, NumB, NumQuestions - k < NumB ? NumQuestions - k : NumB);
}

// Returns false as soon as GenQuestionType reports the mini-round full, which also keeps Generate
// from going on to list B.
bool tMiniRound::AddDrawn(const tDBQuestion* const* pList, int32_t Size, int32_t Count) {
  if (Count <= 0) return true;
  int32_t Picks[MAX_LIST];
  tRand::Rand_GetIndices(Picks, Count, Size);
  for (int32_t j = 0; j < Count; ++j) {
    const tDBQuestion* pQuestion = pList[Picks[j]];
    if (pQuestion->GetNumAnswers() <= 0) {
      QFASSERTF(false, "Question %d has no answers.", pQuestion->GetQuestionID());
      // A pick passed over here is not replaced by another, so the mini-round can end up with
      // fewer questions than asked for.
      continue;
    }
    if (!GenQuestionType(pQuestion, true)) return false;
  }
  return true;
}

// Returns true when drawing may go on, even if nothing was added, and false when there is no room
// left. Parts of a chain take slots like other questions: with 3 slots, a three-part question
// drawn first fills the mini-round and the remaining picks go unused.
bool tMiniRound::GenQuestionType(const tDBQuestion* pQuestion, bool isFirst) {
  const tDBPackage& DB = tDBPackage::Get();
  // Only a drawn question climbs. A child that climbed would arrive back at the first part, which
  // is already held, and the chain would stop there.
  if (isFirst) {
    pQuestion = ClimbToFirstPart(pQuestion, [&DB](int32_t ID) -> const tDBQuestion* {
      return HasParentOrChild(ID) ? DB.GetQuestionByID(ID) : nullptr;
    });
  }
  // Two drawn parts of one chain climb to the same first part: it is placed once.
  if (Holds(pQuestion)) return true;
  tQuestionType* pObject = tQuiz::GenerateQuestionType(pQuestion->GetQuestionType());
  if (!pObject) return true;
  pObject->Initialise(pQuestion);
  if (AddQuestion(pObject) < 0) {
    QFDelete(pObject);
    return false;
  }
  // The asked record takes the question when the quiz asks it; the release
  // build's ring keeps what this quiz has drawn.
#if ORBIAN_RELEASE_BUILD
  tQuizEngine::Instance()->AddQuestionAsked(pQuestion);
#endif
  // Checked before the child is looked up, so a chain is cut off where the slots run out.
  if (m_numQuestions >= m_MaxQuestions) return false;

  // The next part, unless it is one of the mini-round's already (a chain that
  // loops back ends there).
  if (HasParentOrChild(pQuestion->GetChildQuestionID())) {
    const tDBQuestion* pChild = DB.GetQuestionByID(pQuestion->GetChildQuestionID());
    if (pChild && !Holds(pChild)) return GenQuestionType(pChild, false);
  }
  return true;
}

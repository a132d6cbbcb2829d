// The release build's ring of the questions generated in the current quiz.
#include "Quiz/QuizEngine.h"

#if ORBIAN_RELEASE_BUILD

#include "DB/DBQuestion.h"

// Remembers the ids of the last RING_SIZE questions in a circular array, which is searched in
// full; m_QuestionAskedCount is the next slot to write, not a total.
void tQuizEngine::AddQuestionAsked(const tDBQuestion* pQuestion) {
  if (!pQuestion) return;
  m_QuestionAsked[m_QuestionAskedCount] = pQuestion->GetQuestionID();
  // After slot 99 comes slot 0, so question 101 overwrites the oldest id.
  m_QuestionAskedCount = (m_QuestionAskedCount + 1) % RING_SIZE;
}

bool tQuizEngine::HasQuestionBeenAsked(const tDBQuestion* pQuestion) const {
  if (!pQuestion) return false;
  const int32_t ID = pQuestion->GetQuestionID();
  for (int32_t i = 0; i < RING_SIZE; ++i)
    if (m_QuestionAsked[i] == ID) return true;
  return false;
}

void tQuizEngine::ClearQuestionsAsked() {
  for (int32_t i = 0; i < RING_SIZE; ++i) m_QuestionAsked[i] = 0;
  m_QuestionAskedCount = 0;
}

#endif

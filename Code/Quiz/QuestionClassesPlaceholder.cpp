// Placeholder of the question classes until their families are built: every
// class asks its question as a plain four-answer question.  LoadData shuffles
// the answer order, Setup records the correct slot and shows the question and
// answer texts, RunLogic reads the buttons, and SelectAnswer records the
// answer, judges it by the chosen answer's correct flag and checks whether
// the question is complete.
#include "Quiz/HigherLowerQuestion.h"
#include "Quiz/MemoryQuestion.h"
#include "Quiz/QuizSizeMeUp.h"
#include "Quiz/StandardQuestion.h"
#include "Quiz/TrueFalseQuestion.h"
#include "Screen/ScreenQuestionTypeOne.h"

int32_t tStandardQuestion::m_PrevImageID = 0;
int32_t tHigherLowerQuestion::m_nLastAnim = 0;
int32_t tMemoryQuestion::m_LastImageID = 0;
bool tMemoryQuestion::m_HasPlayed = false;

namespace {

// What every stand-in does, on the question object's own members.
struct tPlainQuestion {
  static void Setup(tQuestionType& rQuestion, int32_t& rCorrectAnswer) {
    rCorrectAnswer = rQuestion.GetCorrectAnswerNum() - 1;
    const tDBQuestion* pQuestion = rQuestion.GetDBQuestion();
    if (!pQuestion) return;
    tScreenQuestionTypeOne::SetQuestionString(pQuestion->GetQuestionText());
    for (int32_t Slot = 0; Slot < tQuestionType::NUM_ANSWER_SLOTS; ++Slot) {
      const int32_t Index = rQuestion.GetAnswerIndex(Slot);
      const tDBQuestion::tAnswer* pAnswer =
          Index >= 0 && Index < pQuestion->GetNumAnswers() ? pQuestion->GetAnswer(Index) : nullptr;
      tScreenQuestionTypeOne::SetAnswerString(Slot + 1, pAnswer ? pAnswer->GetAnswerText() : "");
    }
  }
  static void Judge(tQuestionType& rQuestion, bool* pAnsweredCorrect, int32_t TeamIndex) {
    // Nothing to judge when the press recorded no answer.
    if (!rQuestion.GetTeamComplete(TeamIndex)) return;
    const tDBQuestion::tAnswer* pChosen = rQuestion.GetChosenAnswer(TeamIndex);
    pAnsweredCorrect[TeamIndex] = pChosen && pChosen->IsCorrect();
    rQuestion.CheckQuestionComplete();
  }
};

}  // namespace

#define ORBIAN_PLAIN_QUESTION(tClass)                                        \
  void tClass::LoadData() { RandomiseAnswers(); }                            \
  void tClass::Setup() { tPlainQuestion::Setup(*this, m_CorrectAnswer); }    \
  void tClass::RunLogic() { ProcessPadEntry(); }                             \
  void tClass::SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) {          \
    tQuestionType::SelectAnswer(AnswerNum, TeamIndex);                       \
    tPlainQuestion::Judge(*this, m_AnsweredCorrect, TeamIndex);              \
  }

ORBIAN_PLAIN_QUESTION(tStandardQuestion)
ORBIAN_PLAIN_QUESTION(tTrueFalseQuestion)
ORBIAN_PLAIN_QUESTION(tHigherLowerQuestion)
ORBIAN_PLAIN_QUESTION(tMemoryQuestion)
ORBIAN_PLAIN_QUESTION(tQuizSizeMeUp)

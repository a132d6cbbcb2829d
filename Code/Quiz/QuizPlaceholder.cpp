// Placeholder of the quiz until it is built: no mini-round, no question.
#include "Quiz/Quiz.h"

int32_t tMiniRound::GetNumQuestions() { return 0; }
int32_t tMiniRound::GetMaxQuestions() { return 0; }
tQuestionType* tMiniRound::GetCurrentQuestion() { return nullptr; }
tQuiz::tQuizRoundMode tQuiz::GetRoundMode() { return ROUND_MODE_POINTS_FOR_ALL; }
tMiniRound* tQuiz::GetCurrentMiniRound() { return nullptr; }
tQuestionType* tQuiz::GetCurrentQuestion() { return nullptr; }

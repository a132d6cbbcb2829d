// Placeholder of the question objects until they are built: a standard
// question nobody answered.
#include "Quiz/QuestionType.h"

tDBQuestion::tQuestionType tQuestionType::GetQuestionType() { return tDBQuestion::QUESTIONTYPE_STANDARD; }
int32_t tQuestionType::GetChosenAnswerIndex(int32_t) { return -1; }
bool tQuestionType::GetAnsweredCorrect(int32_t) { return false; }

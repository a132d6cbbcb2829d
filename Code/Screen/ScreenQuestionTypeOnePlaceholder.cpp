// Placeholder of the question screen until it is built: the answers never
// animate and nothing is shown.
#include "Screen/ScreenQuestionTypeOne.h"

bool tScreenQuestionTypeOne::GetAnswersAnimating() { return false; }
void tScreenQuestionTypeOne::SetAnswerHighlighted(int32_t, bool, tHighLight_Type) {}
void tScreenQuestionTypeOne::SetAnswerDisabled(int32_t, bool) {}
void tScreenQuestionTypeOne::SetAnswerImage(int32_t, const char*) {}
void tScreenQuestionTypeOne::SetAnswerString(int32_t, const char*) {}
void tScreenQuestionTypeOne::SetQuestionString(const char*) {}
void tScreenQuestionTypeOne::SetQuizScoringMode(int32_t) {}

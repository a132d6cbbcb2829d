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

// What the quiz engine sets: nothing is kept; no quit function.
tScreenQuestionTypeOne::tQuitFunc tScreenQuestionTypeOne::GetQuizQuitFunc() { return nullptr; }
void tScreenQuestionTypeOne::SetAnswerVisible(int32_t, bool) {}
void tScreenQuestionTypeOne::ResetAllAnswerImages() {}
void tScreenQuestionTypeOne::SetQuestionVisible(bool) {}
void tScreenQuestionTypeOne::SetQuestionFadeOut(bool) {}
void tScreenQuestionTypeOne::SetQuizInfoTextVisible(bool) {}
void tScreenQuestionTypeOne::SetQuizInfoText(const char*) {}
void tScreenQuestionTypeOne::SetRoundNumber(int32_t) {}
void tScreenQuestionTypeOne::SetReasonText(const char*) {}
void tScreenQuestionTypeOne::SetEndOfQuiz(bool) {}
void tScreenQuestionTypeOne::SetBigButtonController(bool) {}
void tScreenQuestionTypeOne::ResetAnimationStates() {}
void tScreenQuestionTypeOne::ResetImageState() {}
void tScreenQuestionTypeOne::ResetDataSource() {}

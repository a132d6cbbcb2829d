// True-or-false questions.
#pragma once

#include "Quiz/QuestionType.h"

class tTrueFalseQuestion : public tQuestionType {
 public:
  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;
};

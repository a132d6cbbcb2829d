// Size-me-up questions: four items each team puts in order.
#pragma once

#include "Quiz/QuestionType.h"

class tQuizSizeMeUp : public tQuestionType {
 public:
  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;
};

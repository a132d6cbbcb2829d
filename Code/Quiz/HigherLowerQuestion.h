// Higher-or-lower questions: two items side by side.
#pragma once

#include "Quiz/QuestionType.h"

class tHigherLowerQuestion : public tQuestionType {
 public:
  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;

  // The last answer animation played (the engine resets it).
  static int32_t m_nLastAnim;
};

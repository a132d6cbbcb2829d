// The four-answer questions: standard, odd-one-out, fast-focus and standard-2.
#pragma once

#include "Quiz/QuestionType.h"

class tStandardQuestion : public tQuestionType {
 public:
  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;

  // The picture of the previous question (the engine resets it).
  static int32_t m_PrevImageID;
};

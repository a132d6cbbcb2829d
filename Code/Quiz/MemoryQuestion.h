// Memory and observation questions: a clip, then questions about it.
#pragma once

#include "Quiz/QuestionType.h"

class tMemoryQuestion : public tQuestionType {
 public:
  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;

  // The picture of the last clip played and whether it has played (the
  // engine resets them).
  static int32_t m_LastImageID;
  static bool m_HasPlayed;
};

// True-or-false questions: the question with its picture and two answer
// buttons, 3 ("true") and 2 ("false").
//
// The truth is read from stored answer 0 when that answer's order is 0,
// else from stored answer 1; the correct answer number and the highlight
// always follow stored answer 0.  The answer order holds the base's four
// entries 0 to 3: button 3 records entry 0 and button 2 entry 1, the two
// stored answers the buttons stand for.  Buttons 1 and 4 do nothing.
#pragma once

#include "Quiz/QuestionType.h"

class tTrueFalseQuestion : public tQuestionType {
 public:
  static constexpr int32_t TRUE_BUTTON = 3;
  static constexpr int32_t FALSE_BUTTON = 2;
  static constexpr float CAMERA_RETURN_SECONDS = 1.0f;

  tTrueFalseQuestion() = default;
  ~tTrueFalseQuestion() override;

  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  void Release() override;
  bool UpdateWhileAnimating() override;
  void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) override;
  void GetTransitionAssetPath(char* pBuffer) override;
  void PlayAnimation(tAnimationMode AnimationMode) override;
  void HighlightCorrectAnswers() override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;
  int32_t GetCorrectAnswerNum() override;

  bool GetHasCameraStarted() const { return m_HasCameraStarted; }
  tFEMediaItem* GetAnswerMedia() const { return m_pAnswerMedia; }
  bool GetAnimComplete() const { return m_AnimComplete; }

 private:
  bool m_HasCameraStarted = false;
  tFEMediaItem* m_pAnswerMedia = nullptr;
};

// Higher-or-lower questions: two items side by side, each with its picture,
// name and statistic, and two answer buttons, 3 and 2, labelled from the
// question's facts (order 0 and 1: the items' statistics; 2 and 3: the
// buttons' labels).  Stored answer 0's correct flag says that button 3 is
// right; otherwise button 2 is.
//
// Consecutive higher-or-lower questions alternate between two layouts, so
// that each slides in from the other side; the class static m_nLastAnim
// holds the last layout step (0 none yet, 1 opening of a run, 2 layout A on,
// 3 layout B on, 4 layout A left, 5 layout B left, 6 the run ended).  The
// screen's animation state is a bit mask holding bit m_nLastAnim; the second
// state is the layout's phase (1, 2, 3 in layout B; 4, 5, 6 in layout A).
//
// A stored answer without a picture leaves its answer image empty and its
// rectangle unset.  The answer order holds the base's four entries 0 to 3:
// button 3 records entry 0 and button 2 entry 1.
#pragma once

#include <cstdint>

#include "Quiz/QuestionType.h"

class tHigherLowerQuestion : public tQuestionType {
 public:
  static constexpr int32_t NUM_ITEMS = 2;

  tHigherLowerQuestion() = default;
  ~tHigherLowerQuestion() override;

  void LoadData() override;
  void Setup() override;
  void RunLogic() override;
  void Release() override;
  bool UpdateWhileAnimating() override;
  void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) override;
  void GetTransitionAssetPath(char* pBuffer) override;
  void PlayAnimation(tAnimationMode AnimationMode) override;
  void HighlightCorrectAnswers() override;
  void HighlightSelectedAnswers() override;
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) override;
  int32_t GetCorrectAnswerNum() override;

  tFEMediaItem* GetAnswerMedia(int32_t n) const { return n >= 0 && n < NUM_ITEMS ? m_pAnswerMedia[n] : nullptr; }
  bool GetAnimComplete() const { return m_AnimComplete; }
  bool GetAnimComplete2() const { return m_AnimComplete2; }

  // The last layout step (the engine clears it when the screen changes).
  static int32_t m_nLastAnim;

 private:
  // The state mask: cleared, then bit m_nLastAnim.
  static void SetLayoutMask();
  void RefreshScreen();
  // Fact order Order's text as answer string or image Slot, or the report
  // of a missing fact with the slot unchanged.
  void SetFactText(int32_t Order, bool bImage, int32_t Slot);

  tFEMediaItem* m_pAnswerMedia[NUM_ITEMS] = {nullptr, nullptr};
  bool m_AnimComplete2 = false;
};

// Animal-classes and lost questions, shown in folders: the standard question
// with its answers in their stored order, the folder model on the screen and
// an animation table of its own.  Its animation flags are its own, used in
// place of the base flags of the same names (the standard per-frame logic
// still reads the base ones, which this class never sets).
#pragma once

#include "Quiz/StandardQuestion.h"

class tClassesQuestion : public tStandardQuestion {
 public:
  void LoadData() override;
  void Setup() override;
  void PlayAnimation(tAnimationMode AnimationMode) override;
  bool UpdateWhileAnimating() override;
  void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) override;

  bool GetClassesAnimComplete() const { return m_AnimComplete; }

 private:
  bool m_AnimComplete = false;
  bool m_UpdatedAnim = false;
};

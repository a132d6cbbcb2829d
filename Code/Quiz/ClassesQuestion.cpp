/*
 * Shows the standard question in folders, with the answers in stored order and each animation mode
 * mapped to a screen state. PlayAnimation clears both flags, UpdateWhileAnimating arms
 * m_UpdatedAnim, and only then does TriggerQuestionAnim accept the end event that sets
 * m_AnimComplete. The next update acts on it: the opening goes on to the inter animation, and the
 * closing reports that it is done.
 */
#include "Quiz/ClassesQuestion.h"

#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"

void tClassesQuestion::LoadData() {
  // Must run first, so that the stored order written below replaces whatever order the base load
  // left in the index.
  tStandardQuestion::LoadData();
  // The folders stand in a fixed order: the answers keep theirs.
  if (m_pAnswerIndex)
    for (int32_t Slot = 0; Slot < NUM_ANSWER_SLOTS; ++Slot) m_pAnswerIndex[Slot] = static_cast<uint32_t>(Slot);
}

void tClassesQuestion::Setup() {
  tStandardQuestion::Setup();
  const tDBQuestion::tQuestionType Type = GetQuestionType();
  if (Type == tDBQuestion::QUESTIONTYPE_LOST || Type == tDBQuestion::QUESTIONTYPE_ANIMALCLASSES)
    tScreenQuestionTypeOne::SetModelAsset(CLASSES_MODEL_FOLDER);
}

void tClassesQuestion::PlayAnimation(tAnimationMode AnimationMode) {
  tQuestionType::PlayAnimation(AnimationMode);
  int32_t State = 0;
  switch (AnimationMode) {
    case QA_TYPE_MAIN_ON: State = 1; break;
    case QA_TYPE_MAIN_OFF: State = 8; break;
    case QA_TYPE_INTER_ON:
      State = 2;
      tQuizEngine::Instance()->ShowAnswerAndQuesiton(true, true);
      break;
    case QA_TYPE_INTER_OFF: State = 0; break;
    case QA_TYPE_IDLE_PLAY:
      State = 3;
      tQuizEngine::Instance()->ShowAnswerAndQuesiton(true, true);
      break;
    case QA_TYPE_QUESTION_ANSWER_01: State = 3; break;
    case QA_TYPE_QUESTION_ANSWER_02: State = 4; break;
    case QA_TYPE_QUESTION_ANSWER_03: State = 5; break;
    case QA_TYPE_QUESTION_ANSWER_04: State = 6; break;
    default: State = 0; break;
  }
  m_AnimComplete = false;
  m_UpdatedAnim = false;
  // Every mode sets a state, 0 included.
  tScreenQuestionTypeOne::SetAnimationState(State, false);
}

bool tClassesQuestion::UpdateWhileAnimating() {
  m_UpdatedAnim = true;
  switch (m_CurrentAnimation) {
    case QA_TYPE_MAIN_OFF:
      return !m_AnimComplete;
    case QA_TYPE_MAIN_ON:
      if (m_AnimComplete) {
        m_AnimComplete = false;
        PlayAnimation(QA_TYPE_INTER_ON);
      }
      // The update that starts the inter animation still reports true; modes other than the
      // opening and closing report false at once.
      return true;
    default:
      return false;
  }
}

void tClassesQuestion::TriggerQuestionAnim(int32_t EventID, int32_t, int32_t) {
  if (EventID == -1 && m_UpdatedAnim) m_AnimComplete = true;
}

/*
 * Cycles the question line through the question's facts on a timer. RunLogic decides when a clue
 * is due and RevealNextClue starts the fade; UpdateWhileAnimating then steps m_QuestionTextState
 * from 1 (fading out) to 2 (text swapped while hidden) and back to 0 (visible), only during idle
 * play.
 */
#include "Quiz/FactQuestion.h"

#include "DB/DBPackage.h"
#include "MenuLib/MLBaseControl.h"
#include "QFSys/QFSys.h"
#include "Screen/ScreenQuestionTypeOne.h"

void tFactQuestion::Setup() {
  tStandardQuestion::Setup();
  tScreenQuestionTypeOne::SetQuestion(this);
  m_ClueReveal = 0;
  m_Timer = QFSys_GetTime() + FIRST_CLUE_DELAY_MS;
  QuestionTextControl();
}

void tFactQuestion::RunLogic() {
  RunCamera("camera pan_down_02");
  const uint32_t Now = QFSys_GetTime();
  // Unsigned: a stamp still in the future counts as long overdue, so the
  // first run frame already shows a clue.
  const uint32_t Elapsed = Now - m_Timer;
  // With a stamp of 13000 and a clock of 10016 the difference wraps to 4294964312, well over 4500.
  if (Elapsed > CLUE_INTERVAL_MS) {
    m_Timer = Now;
    RevealNextClue();
  }
  ProcessPadEntry();
}

void tFactQuestion::RevealNextClue() {
  if (++m_ClueReveal >= NUM_CLUES) m_ClueReveal = 0;
  tScreenQuestionTypeOne::SetQuestionFadeOUt(true);
  m_QuestionTextState = 1;
}

bool tFactQuestion::UpdateWhileAnimating() {
  const bool bAnimating = tStandardQuestion::UpdateWhileAnimating();
  if (m_CurrentAnimation != QA_TYPE_IDLE_PLAY) return bAnimating;
  if (m_QuestionTextState == 1) {
    tMLBaseControl* pLine = QuestionTextControl();
    if (pLine && pLine->GetCheckedTransition() > CLUE_FADE_DONE) {
      tScreenQuestionTypeOne::SetQuestionFadeOUt(false);
      tScreenQuestionTypeOne::SetQuestionVisible(false);
      if (m_pQuestion && m_ClueReveal < m_pQuestion->GetNumFacts()) {
        const tDBQuestion::tFact* pFact = m_pQuestion->GetFact(m_ClueReveal);
        const char* pText = pFact ? tDBPackage::Get().GetString(pFact->GetStringID()) : nullptr;
        if (pText) tScreenQuestionTypeOne::SetQuestionString(pText);
      }
      // Reached even when no new text was found, so the next update makes the hidden line visible
      // again.
      m_QuestionTextState = 2;
    }
  } else if (m_QuestionTextState == 2) {
    tScreenQuestionTypeOne::SetQuestionVisible(true);
    m_QuestionTextState = 0;
  }
  return false;
}

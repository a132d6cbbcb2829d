/*
 * Runs a question with two fixed buttons, from loading its picture to judging each team's press.
 * LoadData must come before Setup and GetTransitionAssetPath, which read the picture it stores.
 * Once on screen, RunLogic starts the camera move and handles the pads. UpdateWhileAnimating is
 * polled during an animation, and TriggerQuestionAnim notes the animation's end in m_AnimComplete.
 */
#include "Quiz/TrueFalseQuestion.h"

#include "Cursor/Cursor.h"
#include "FE/FEMediaItem.h"
#include "MenuLib/MenuLib.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"

tTrueFalseQuestion::~tTrueFalseQuestion() { tTrueFalseQuestion::Release(); }

void tTrueFalseQuestion::LoadData() {
  const tDBImage* pImage = m_pQuestion ? m_pQuestion->GetImage() : nullptr;
  // Stays null without a question, a picture or a media set; later users of the picture test for
  // that.
  m_pAnswerMedia = pImage && m_pMediaSet ? m_pMediaSet->AddImage(pImage, true) : nullptr;
}

void tTrueFalseQuestion::Setup() {
  typedef tScreenQuestionTypeOne tQS;
  ClaimFixedAnswerOrder();
  if (m_pAnswerMedia) {
    char Path[tQS::PATH_SIZE] = "";
    m_pAnswerMedia->GetPath(Path);
    tQS::SetAnswerImage(4, Path);
  }
  // Only buttons 2 and 3 are in play, so the other two are hidden.
  tQS::SetAnswerVisible(4, false);
  tQS::SetAnswerVisible(1, false);
  tQS::SetAnswerString(TRUE_BUTTON, MainText("true_text"));
  tQS::SetAnswerString(FALSE_BUTTON, MainText("false_text"));
  const char* pText = m_pQuestion ? m_pQuestion->GetQuestionText() : nullptr;
  tQS::SetQuestionString(pText ? pText : "");
  tQS::SetQuestionVisible(true);
  tMenuLib::Get()->SetReleasedButtons(0, 0);
  // Lets RunLogic start the camera move again for this showing.
  m_HasCameraStarted = false;
}

void tTrueFalseQuestion::RunLogic() {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  // The camera waits for the quiz icon to finish; the flag keeps the move from restarting on every
  // later frame.
  if (!m_HasCameraStarted && pEngine->IsQuizIconAnimComplete()) {
    pEngine->PlayCameraAnimation("camera pan_down_01");
    m_HasCameraStarted = true;
  }
  ProcessPadEntry();
}

void tTrueFalseQuestion::SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) {
  if (!IsTeam(TeamIndex) || (AnswerNum != TRUE_BUTTON && AnswerNum != FALSE_BUTTON)) return;
  // A team that has already answered is not recorded again, but the completion check below still
  // runs.
  if (!m_TeamComplete[TeamIndex]) {
    tQuizEngine::Instance()->GetQuizSound()->PlaySelectedAnswer(AnswerNum, TeamIndex, false);
    // The truth sits on the stored answer whose order is 0 when answer 0
    // says so, else on answer 1.
    const bool bFirst = m_pQuestion && m_pQuestion->GetNumAnswers() > 0 && m_pQuestion->GetAnswer(0)->GetOrder() == 0;
    RecordTwoButtonAnswer(AnswerNum, TeamIndex, IsStoredAnswerCorrect(bFirst ? 0 : 1));
  }
  CheckQuestionComplete();
}

int32_t tTrueFalseQuestion::GetCorrectAnswerNum() {
  const bool bNone = !m_pQuestion || m_pQuestion->GetNumAnswers() == 0;
  // With no question or no stored answers the result is TRUE_BUTTON, so stored answer 0 is not
  // consulted.
  return bNone || IsStoredAnswerCorrect(0) ? TRUE_BUTTON : FALSE_BUTTON;
}

void tTrueFalseQuestion::HighlightCorrectAnswers() {
  const int32_t Button = IsStoredAnswerCorrect(0) ? TRUE_BUTTON : FALSE_BUTTON;
  tScreenQuestionTypeOne::SetAnswerHighlighted(Button, false, tScreenQuestionTypeOne::tHighLight_Correct);
  tScreenQuestionTypeOne::SetAnswerDisabled(FALSE_BUTTON, true);
  tScreenQuestionTypeOne::SetAnswerDisabled(TRUE_BUTTON, true);
}

void tTrueFalseQuestion::GetTransitionAssetPath(char* pBuffer) {
  // Without a picture the caller's buffer is left untouched.
  if (pBuffer && m_pAnswerMedia) m_pAnswerMedia->GetPath(pBuffer, TRANSITION_PATH_SIZE);
}

void tTrueFalseQuestion::PlayAnimation(tAnimationMode AnimationMode) {
  tQuestionType::PlayAnimation(AnimationMode);
  tQuizEngine* pEngine = tQuizEngine::Instance();
  int32_t State;
  switch (AnimationMode) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      State = 1;
      break;
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      pEngine->BeginNonScreenCameraReturn(CAMERA_RETURN_SECONDS);
      State = 4;
      break;
    case QA_TYPE_IDLE_PLAY:
      pEngine->ShowAnswerAndQuesiton(false, true);
      State = 3;
      break;
    default:
      // Other modes keep the screen's present animation; only the base call above has run for
      // them.
      return;
  }
  SetScreenAnimation(State, false);
}

bool tTrueFalseQuestion::UpdateWhileAnimating() {
  m_UpdatedAnim = true;
  switch (m_CurrentAnimation) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      return IdleOnceOpened();
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      return LeavingWithCamera();
    default:
      return false;
  }
}

void tTrueFalseQuestion::TriggerQuestionAnim(int32_t EventID, int32_t, int32_t) {
  // Event -1 reports completion. It counts only once UpdateWhileAnimating has set m_UpdatedAnim.
  if (EventID == -1 && m_UpdatedAnim) m_AnimComplete = true;
}

void tTrueFalseQuestion::Release() {
  tQuestionType::Release();
  // Only the pointer is dropped here, so no picture is reached through it after release.
  m_pAnswerMedia = nullptr;
}

/*
 * Shows two stored answers side by side with their pictures and facts, and judges a choice between
 * buttons 2 and 3 on stored answer 0. LoadData fetches the pictures, and Setup places them
 * according to m_nLastAnim. PlayAnimation moves that number on, TriggerQuestionAnim gathers the
 * end events of two animations, and UpdateWhileAnimating waits for them. The number is static and
 * outlives each question, so Setup must run before the inter animation changes it.
 */
#include "Quiz/HigherLowerQuestion.h"

#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "FE/FEMediaItem.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2DTypes.h"
#include "QFDebug/QFDebug.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"

// The layout number: 1 opening, 2 and 3 the two layouts coming in, 4 and 5 the same two going out,
// 6 closing. Successive questions run 1, 2, 4, 3, 5, 2 and so on, which alternates the layouts.
int32_t tHigherLowerQuestion::m_nLastAnim = 0;

namespace {
typedef tScreenQuestionTypeOne tQS;
}  // namespace

tHigherLowerQuestion::~tHigherLowerQuestion() { tHigherLowerQuestion::Release(); }

void tHigherLowerQuestion::LoadData() {
  for (int32_t n = 0; n < NUM_ITEMS; ++n) {
    const tDBImage* pImage =
        m_pQuestion && n < m_pQuestion->GetNumAnswers() ? m_pQuestion->GetAnswer(n)->GetImage() : nullptr;
    // A null entry stands for a missing answer, image or media set; Setup then blanks that side.
    m_pAnswerMedia[n] = pImage && m_pMediaSet ? m_pMediaSet->AddImage(pImage, true) : nullptr;
  }
}

void tHigherLowerQuestion::SetFactText(int32_t Order, bool bImage, int32_t Slot) {
  const tDBQuestion::tFact* pFact = m_pQuestion ? m_pQuestion->GetFactByOrder(Order) : nullptr;
  if (!pFact) {
    // A missing fact is reported and the slot keeps its earlier text.
    QFFAILF("Invalid Pointer '%s' = 0x%08X", "pFact", 0u);
    return;
  }
  const char* pText = tDBPackage::Get().GetString(pFact->GetStringID());
  if (bImage)
    tQS::SetAnswerImage(Slot, pText ? pText : "");
  else
    tQS::SetAnswerString(Slot, pText ? pText : "");
}

void tHigherLowerQuestion::Setup() {
  // Foresees the layout that the next inter animation will choose: after 1 or 5 it is layout 2,
  // unswapped; after 4 it is layout 3, swapped.
  const int32_t Swap = (m_nLastAnim == 0 || m_nLastAnim == 1 || m_nLastAnim == 5 || m_nLastAnim == 6) ? 0 : 1;
  ClaimFixedAnswerOrder();

  // Picture n shows on side 1 + n when not swapped, else on the other side.
  for (int32_t n = 0; n < NUM_ITEMS; ++n) {
    // Unswapped, pictures 0 and 1 go to sides 1 and 2; swapped, they go to sides 2 and 1.
    const int32_t Side = n == 0 ? 1 + Swap : 2 - Swap;
    tFEMediaItem* pItem = m_pAnswerMedia[n];
    if (!pItem) {
      // No stale picture of the previous question.
      tQS::SetAnswerImage(Side, "");
      continue;
    }
    char Path[tQS::PATH_SIZE] = "";
    pItem->GetPath(Path);
    tQS::SetAnswerImage(Side, Path);
    if (const tDBImage* pImage = m_pQuestion->GetAnswer(n)->GetImage()) {
      float X, Y, Width, Height;
      pImage->GetImageCoords(DB_ASPECT_RATIO_4_3, &X, &Y, &Width, &Height);
      tQF2DBox Box;
      // The image gives a position and a size, while the box takes two corners.
      Box.Set(X, Y, X + Width, Y + Height);
      tQS::SetAnswerImageRect(Side, Box);
    }
  }

  tQS::SetAnswerVisible(4, false);
  tQS::SetAnswerVisible(1, false);
  SetFactText(2, false, 3);
  SetFactText(3, false, 2);

  const int32_t Count = m_pQuestion ? m_pQuestion->GetNumAnswers() : 0;
  // Swap is also the index of the stored answer shown in slot 1; slot 4 gets the other. With a
  // single answer and Swap 1, slot 1 is left alone and slot 4 shows answer 0.
  if (Swap < Count) {
    const char* pText = m_pQuestion->GetAnswer(Swap)->GetAnswerText();
    tQS::SetAnswerString(1, pText ? pText : "");
  }
  SetFactText(Swap, true, 3);
  tQS::SetAnimationState(0, false);
  if (1 - Swap < Count) {
    const char* pText = m_pQuestion->GetAnswer(1 - Swap)->GetAnswerText();
    tQS::SetAnswerString(4, pText ? pText : "");
  }
  SetFactText(1 - Swap, true, 4);

  const char* pQuestionText = m_pQuestion ? m_pQuestion->GetQuestionText() : nullptr;
  tQS::SetQuestionString(pQuestionText ? pQuestionText : "");
  tMenuLib::Get()->SetReleasedButtons(0, 0);
}

void tHigherLowerQuestion::RunLogic() {
  tQuizEngine::Instance()->ShowAnswerAndQuesiton(false, true);
  ProcessPadEntry();
}

void tHigherLowerQuestion::SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) {
  if (!IsTeam(TeamIndex) || AnswerNum < 1 || AnswerNum > NUM_ANSWER_SLOTS) return;
  tQuizEngine::Instance()->GetQuizSound()->PlaySelectedAnswer(AnswerNum, TeamIndex, false);
  if (AnswerNum != 3 && AnswerNum != 2) return;
  // Only a team's first choice is recorded; later presses still play the sound.
  if (!m_TeamComplete[TeamIndex]) RecordTwoButtonAnswer(AnswerNum, TeamIndex, IsStoredAnswerCorrect(0));
  CheckQuestionComplete();
}

int32_t tHigherLowerQuestion::GetCorrectAnswerNum() {
  const bool bNone = !m_pQuestion || m_pQuestion->GetNumAnswers() == 0;
  // The condition groups as (bNone or correct), so a question without answers gives 3.
  return bNone || IsStoredAnswerCorrect(0) ? 3 : 2;
}

void tHigherLowerQuestion::SetLayoutMask() {
  tQS::SetAnimationState(0, false);
  tQS::SetAnimationState(m_nLastAnim, true);
}

void tHigherLowerQuestion::RefreshScreen() {
  if (tMLScreen* pScreen = tQuizEngine::Instance()->GetCurrentQuestionScreen())
    pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

void tHigherLowerQuestion::PlayAnimation(tAnimationMode AnimationMode) {
  tQuestionType::PlayAnimation(AnimationMode);
  switch (AnimationMode) {
    case QA_TYPE_MAIN_ON:
      m_nLastAnim = 1;
      break;
    case QA_TYPE_INTER_ON:
      m_nLastAnim = (m_nLastAnim == 1 || m_nLastAnim == 5) ? 2 : 3;
      // The second state runs 4, 5, 6 for layout 2 and 1, 2, 3 for layout 3: coming in, settled,
      // answer revealed.
      tQS::SetAnimationStateTwo(m_nLastAnim == 2 ? 4 : 1, false);
      break;
    case QA_TYPE_INTER_OFF:
      if (m_nLastAnim == 2)
        m_nLastAnim = 4;
      else if (m_nLastAnim == 3)
        m_nLastAnim = 5;
      break;
    case QA_TYPE_MAIN_OFF:
      m_nLastAnim = 6;
      break;
    default:
      break;
  }
  SetLayoutMask();
  m_AnimComplete = false;
  m_AnimComplete2 = false;
  m_UpdatedAnim = false;
}

bool tHigherLowerQuestion::UpdateWhileAnimating() {
  m_UpdatedAnim = true;
  const bool bBoth = m_AnimComplete && m_AnimComplete2;
  switch (m_CurrentAnimation) {
    case QA_TYPE_MAIN_ON:
      // The opening needs only the first flag, whereas the inter animations wait for both.
      if (m_AnimComplete) {
        // The opening runs straight on into layout A, without a second sound.
        m_AnimComplete = false;
        m_CurrentAnimation = QA_TYPE_INTER_ON;
        m_nLastAnim = 2;
        // End events are ignored again until the next update has run with the new layout.
        m_UpdatedAnim = false;
        tQS::SetImageState(1, false);
        SetLayoutMask();
        tQS::SetAnimationStateTwo(4, false);
        tQuizEngine::Instance()->ShowAnswerAndQuesiton(false, true);
        RefreshScreen();
      }
      return true;
    case QA_TYPE_INTER_ON:
      if (bBoth) {
        // With the mode off, later updates fall to the default case and report false.
        m_CurrentAnimation = QA_TYPE_OFF;
        return false;
      }
      return true;
    case QA_TYPE_INTER_OFF:
      return !bBoth;
    case QA_TYPE_MAIN_OFF:
      if (bBoth && m_nLastAnim == 4) {
        m_nLastAnim = 5;
        m_UpdatedAnim = false;
        SetLayoutMask();
        RefreshScreen();
        return true;
      }
      return false;
    default:
      return false;
  }
}

void tHigherLowerQuestion::TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) {
  if (EventID != -1 || !m_UpdatedAnim) return;
  if (AnimTypes == 2) {
    // Read once, so each event moves the state on by one step at most.
    const int32_t Phase = tQS::GetAnimationStateTwo();
    if (Phase == 1) tQS::SetAnimationStateTwo(2, false);
    if (Phase == 4) tQS::SetAnimationStateTwo(5, false);
  }
  if (SelectParam == 0)
    m_AnimComplete = true;
  else
    m_AnimComplete2 = true;
}

void tHigherLowerQuestion::HighlightCorrectAnswers() {
  const int32_t Button = IsStoredAnswerCorrect(0) ? 3 : 2;
  tQS::SetAnswerHighlighted(Button, false, tQS::tHighLight_Correct);
  tQS::SetAnswerDisabled(2, true);
  tQS::SetAnswerDisabled(3, true);
  // The reveal works from either the coming-in or the settled state, so it need not wait for the
  // animation to end.
  const int32_t Phase = tQS::GetAnimationStateTwo();
  if (Phase == 4 || Phase == 5) tQS::SetAnimationStateTwo(6, false);
  if (Phase == 1 || Phase == 2) tQS::SetAnimationStateTwo(3, false);
}

void tHigherLowerQuestion::HighlightSelectedAnswers() { HighlightCorrectAnswers(); }

void tHigherLowerQuestion::GetTransitionAssetPath(char* pBuffer) {
  // Without a first picture the caller's buffer is left untouched.
  if (pBuffer && m_pAnswerMedia[0]) m_pAnswerMedia[0]->GetPath(pBuffer, TRANSITION_PATH_SIZE);
}

void tHigherLowerQuestion::Release() {
  tQuestionType::Release();
  // Cleared so that GetTransitionAssetPath finds no picture after the release.
  m_pAnswerMedia[0] = nullptr;
  m_pAnswerMedia[1] = nullptr;
}

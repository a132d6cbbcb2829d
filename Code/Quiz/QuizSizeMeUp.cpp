/*
 * Runs a question in which each team puts four items in order, then reveals the right order. Three
 * numberings meet here: display slots 0 to 3, button numbers one higher, and stored answer
 * indexes, which GetAnswerIndex gives for a slot. LoadData has to come before Setup, because it
 * shuffles the answers and fetches the pictures that Setup places. SelectAnswer records picks as
 * stored indexes and judges the team on its fourth. HighlightCorrectAnswers starts the reveal,
 * which advances through polling in UpdateWhileAnimating and screen events in TriggerQuestionAnim.
 */
#include "Quiz/QuizSizeMeUp.h"

#include "Audio/QuizSound.h"
#include "FE/FEMediaItem.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenScoreWidget.h"

namespace {
typedef tScreenQuestionTypeOne tQS;
}  // namespace

tQuizSizeMeUp::tQuizSizeMeUp() : m_TimeStamp(0), m_CountAnimStarted(0), m_bOrdersValid(false) {
  for (tFEMediaItem*& rMedia : m_pAnswerMedia) rMedia = nullptr;
  tQuizSizeMeUp::ResetQuestion();
  for (int32_t n = 0; n < NUM_ANSWER_SLOTS; ++n) {
    m_CorrectAnswerOrder[n] = NO_SLOT;
    m_LastState[n] = 0;
    for (int32_t Team = 0; Team < MAX_TEAMS; ++Team) m_WidgetIcon[Team][n] = tScreenScoreWidget::WIDGET_ICON_NONE;
  }
}

tQuizSizeMeUp::~tQuizSizeMeUp() { tQuizSizeMeUp::Release(); }

// Cleared picks hold 0, which is also a valid stored answer index, so only m_CountAnswered tells
// how many entries of a row are real.
void tQuizSizeMeUp::ResetQuestion() {
  tQuestionType::ResetQuestion();
  for (int32_t Team = 0; Team < MAX_TEAMS; ++Team) {
    m_CountAnswered[Team] = 0;
    for (int32_t& rPick : m_OrderAnswered[Team]) rPick = 0;
  }
}

// The result is raw content data and may lie outside 0 to 3, so callers test it with IsSlot before
// indexing. The -1 for a missing question or answer fails that same test.
int32_t tQuizSizeMeUp::OrderOfSlot(int32_t Slot) const {
  const int32_t Index = GetAnswerIndex(Slot);
  if (!m_pQuestion || Index < 0 || Index >= m_pQuestion->GetNumAnswers()) return -1;
  return m_pQuestion->GetAnswer(Index)->GetOrder();
}

void tQuizSizeMeUp::LoadData() {
  RandomiseAnswers();
  if (!m_pQuestion || !m_pMediaSet) return;
  // Pictures are filed by stored answer index, not by slot, so Setup has to go through
  // GetAnswerIndex to find the one for a slot.
  for (int32_t i = 0; i < m_pQuestion->GetNumAnswers() && i < NUM_ANSWER_SLOTS; ++i)
    if (const tDBImage* pImage = m_pQuestion->GetAnswer(i)->GetImage()) m_pAnswerMedia[i] = m_pMediaSet->AddImage(pImage, true);
}

void tQuizSizeMeUp::Setup() {
  const int32_t Count = m_pQuestion ? m_pQuestion->GetNumAnswers() : 0;
  for (int32_t Slot = 0; Slot < NUM_ANSWER_SLOTS; ++Slot) {
    const int32_t Index = GetAnswerIndex(Slot);
    const tDBQuestion::tAnswer* pAnswer = Index >= 0 && Index < Count ? m_pQuestion->GetAnswer(Index) : nullptr;
    const char* pText = pAnswer ? pAnswer->GetAnswerText() : nullptr;
    tQS::SetAnswerString(Slot + 1, pText ? pText : "");
    if (pAnswer && Index < NUM_ANSWER_SLOTS && m_pAnswerMedia[Index]) {
      char Path[tQS::PATH_SIZE] = "";
      m_pAnswerMedia[Index]->GetPath(Path);
      tQS::SetAnswerImage(Slot + 1, Path);
    }
  }
  // Entry r: the slot showing the item of order r.  The orders are data:
  // only a permutation of 0 to 3 fills every entry.
  for (int32_t& rSlot : m_CorrectAnswerOrder) rSlot = NO_SLOT;
  m_bOrdersValid = Count >= NUM_ANSWER_SLOTS;
  // This inverts slot to order into order to slot. If slots 0 to 3 hold orders 2, 0, 3, 1, the
  // entries become 1, 3, 0, 2. With orders 0, 1, 1, 2 the first slot of order 1 keeps its entry,
  // entry 3 stays NO_SLOT and the set is marked invalid.
  for (int32_t Slot = 0; Slot < NUM_ANSWER_SLOTS; ++Slot) {
    const int32_t Order = OrderOfSlot(Slot);
    if (IsSlot(Order) && m_CorrectAnswerOrder[Order] == NO_SLOT)
      m_CorrectAnswerOrder[Order] = Slot;
    else
      m_bOrdersValid = false;
  }
  if (!m_bOrdersValid)
    QFASSERTF(false, "Size-me-up question %d: its answer orders are not 0 to 3 once each; no team can be right.",
              m_pQuestion ? m_pQuestion->GetQuestionID() : 0);
  const char* pQuestionText = m_pQuestion ? m_pQuestion->GetQuestionText() : nullptr;
  tQS::SetQuestionString(pQuestionText ? pQuestionText : "");
  tQS::SetQuestionVisible(true);
  tScreenScoreWidget::SetWidgetSizeMeUpVisible(true);
  tMenuLib::Get()->SetReleasedButtons(0, 0);
}

void tQuizSizeMeUp::RunLogic() {
  ProcessPadEntry();
  // The test on m_CurrentAnimation keeps the idle animation from being started again on each
  // frame.
  if (m_AnimComplete && m_CurrentAnimation != QA_TYPE_IDLE_PLAY) PlayAnimation(QA_TYPE_IDLE_PLAY);
}

// Team and Position are not checked here, so callers must pass values in range. The copy in
// m_WidgetIcon is what GetWidgetIcon reports.
void tQuizSizeMeUp::SetWidgetIcon(int32_t Team, int32_t Position, int32_t Icon) {
  m_WidgetIcon[Team][Position] = Icon;
  tScreenScoreWidget::SetAnswerSubIcon(Team, Position, static_cast<tScreenScoreWidget::tStateIcons>(Icon));
}

void tQuizSizeMeUp::SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) {
  if (!IsTeam(TeamIndex) || AnswerNum < 1 || AnswerNum > NUM_ANSWER_SLOTS || m_TeamComplete[TeamIndex]) return;
  tQuizEngine::Instance()->GetQuizSound()->PlaySelectedAnswer(AnswerNum, TeamIndex, true);
  const int32_t Picked = GetAnswerIndex(AnswerNum - 1);
  if (Picked < 0) return;
  int32_t* pPicks = m_OrderAnswered[TeamIndex];
  int32_t& rCount = m_CountAnswered[TeamIndex];
  // An item already picked takes itself and every later pick back.
  for (int32_t i = 0; i < rCount; ++i) {
    if (pPicks[i] != Picked) continue;
    for (int32_t j = i; j < NUM_ANSWER_SLOTS; ++j) {
      pPicks[j] = 0;
      SetWidgetIcon(TeamIndex, j, tScreenScoreWidget::WIDGET_ICON_NONE);
    }
    rCount = i;
    return;
  }
  // The m_TeamComplete test at the top is what keeps rCount below four here; without it a fifth
  // press would write past the team's row.
  pPicks[rCount] = Picked;
  SetWidgetIcon(TeamIndex, rCount, tScreenScoreWidget::WIDGET_ICON_BUTTON1 + AnswerNum - 1);
  if (++rCount < NUM_ANSWER_SLOTS) return;

  // Valid orders also imply a question with at least four answers, so the loop can read them
  // without further tests. Each answer must sit at the position its order names: if answer 3 has
  // order 0, pPicks[0] must be 3.
  bool bCorrect = m_bOrdersValid;
  for (int32_t i = 0; i < NUM_ANSWER_SLOTS && bCorrect; ++i) {
    const int32_t Order = m_pQuestion->GetAnswer(i)->GetOrder();
    bCorrect = IsSlot(Order) && pPicks[Order] == i;
  }
  m_AnsweredCorrect[TeamIndex] = bCorrect;
  SetTeamComplete(TeamIndex);
  if (CheckQuestionComplete()) {
    ShowAllOrders();
  } else {
    // The others still pick: this team's order stays hidden.
    for (int32_t j = 0; j < NUM_ANSWER_SLOTS; ++j) SetWidgetIcon(TeamIndex, j, tScreenScoreWidget::WIDGET_ICON_QUESTIONMARK);
  }
}

void tQuizSizeMeUp::ShowAllOrders() {
  // Every widget position is set, also those of teams not playing, whose
  // cleared picks read as stored answer 0.
  for (int32_t Team = 0; Team < MAX_TEAMS; ++Team) {
    for (int32_t j = 0; j < NUM_ANSWER_SLOTS; ++j) {
      // Picks are stored indexes but the icons name buttons, so the slot showing the answer is
      // looked up. If slot 2 shows answer 0, a pick of 0 appears as WIDGET_ICON_BUTTON1 + 2.
      int32_t Slot = 0;
      for (int32_t s = 0; s < NUM_ANSWER_SLOTS; ++s) {
        if (GetAnswerIndex(s) != m_OrderAnswered[Team][j]) continue;
        Slot = s;
        break;
      }
      SetWidgetIcon(Team, j, tScreenScoreWidget::WIDGET_ICON_BUTTON1 + Slot);
    }
  }
}

void tQuizSizeMeUp::HighlightCorrectAnswers() {
  tScreenScoreWidget::SetCentreButtonsVisible(true);
  // Button numbers start at 1, so an order that no item fills passes 0.
  for (int32_t r = 0; r < NUM_ANSWER_SLOTS; ++r) tQS::SetButtons(r, m_CorrectAnswerOrder[r] + 1);
  PlayAnimation(QA_TYPE_QUESTION_ANSWER_01);
}

void tQuizSizeMeUp::PlayAnimation(tAnimationMode AnimationMode) {
  tQuestionType::PlayAnimation(AnimationMode);
  switch (AnimationMode) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      for (int32_t Slot = 0; Slot < NUM_ANSWER_SLOTS; ++Slot) SetAnswerAnimState(Slot, ANIM_STAT_MAIN_ON);
      break;
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      tScreenScoreWidget::SetWidgetSizeMeUpVisible(false);
      SetScreenAnimation(UsualScreenState(QA_TYPE_MAIN_OFF), false);
      break;
    case QA_TYPE_IDLE_PLAY:
      tQuizEngine::Instance()->ShowAnswerAndQuesiton(true, true);
      break;
    case QA_TYPE_QUESTION_ANSWER_01:
    case QA_TYPE_QUESTION_ANSWER_02:
    case QA_TYPE_QUESTION_ANSWER_03:
    case QA_TYPE_QUESTION_ANSWER_04:
      PlayNextResultAnim();
      break;
    default:
      break;
  }
}

void tQuizSizeMeUp::PlayNextResultAnim() {
  if (m_CountAnimStarted >= NUM_ANSWER_SLOTS) {
    QFASSERT(false, "The number of answers we wish to reveal is too high!");
    return;
  }
  // The unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
  // 0x200 gives 768. A gap of exactly 500 still waits.
  const uint32_t Now = QFSys_GetTime();
  if (Now - m_TimeStamp <= REVEAL_STEP_MS) return;
  m_TimeStamp = Now;
  // An order no item has (orders from a broken package) raises nothing.
  const int32_t Slot = m_CorrectAnswerOrder[m_CountAnimStarted];
  if (IsSlot(Slot)) SetAnswerAnimState(Slot, ANIM_STAT_UP);
  // The count advances even when no slot rose, so a gap in the orders cannot stall the reveal.
  ++m_CountAnimStarted;
}

void tQuizSizeMeUp::SetAnswerAnimState(int32_t Slot, tAnswerAnimState State) {
  if (!IsSlot(Slot) || State < ANIM_STAT_MAIN_ON || State > ANIM_STAT_POS_4) return;
  // Slot 2 with ANIM_STAT_UP gives 4 + 12 + 1 = 17, and the highest bit is 4 + 18 + 5 = 27. As the
  // lowest is 4, a 0 in m_LastState can mean that no state is recorded.
  const int32_t Bit = FIRST_ITEM_BIT + BITS_PER_ITEM * Slot + State;
  if (m_LastState[Slot] != 0) tQS::SetAnimationState(m_LastState[Slot], true);
  tQS::SetAnimationState(Bit, true);
  m_LastState[Slot] = Bit;
}

// True means an animation is still running, and the opening and leaving states wait on it. Setting
// m_UpdatedAnim here lets TriggerQuestionAnim act; events that arrive earlier are dropped.
bool tQuizSizeMeUp::UpdateWhileAnimating() {
  m_UpdatedAnim = true;
  switch (m_CurrentAnimation) {
    case QA_TYPE_MAIN_ON:
    case QA_TYPE_INTER_ON:
      return IdleOnceOpened();
    case QA_TYPE_MAIN_OFF:
    case QA_TYPE_INTER_OFF:
      return !m_AnimComplete;
    case QA_TYPE_QUESTION_ANSWER_01:
    case QA_TYPE_QUESTION_ANSWER_02:
    case QA_TYPE_QUESTION_ANSWER_03:
    case QA_TYPE_QUESTION_ANSWER_04:
      if (m_CountAnimStarted < NUM_ANSWER_SLOTS) {
        PlayNextResultAnim();
        return false;
      }
      return !m_AnimComplete;
    default:
      return false;
  }
}

void tQuizSizeMeUp::TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t) {
  if (!m_UpdatedAnim) return;
  if (EventID == -1) {
    m_AnimComplete = true;
    return;
  }
  if (EventID != 0) return;
  const bool bAnswerMode =
      m_CurrentAnimation >= QA_TYPE_QUESTION_ANSWER_01 && m_CurrentAnimation <= QA_TYPE_QUESTION_ANSWER_04;
  // The select parameter comes from the screen file: only an item slot that
  // has risen moves.
  if (bAnswerMode && IsSlot(SelectParam) &&
      m_LastState[SelectParam] == FIRST_ITEM_BIT + BITS_PER_ITEM * SelectParam + ANIM_STAT_UP) {
    // The place comes from the item's order: if entry 1 holds slot 2, that slot goes to
    // ANIM_STAT_POS_2, bit 4 + 12 + 3 = 19.
    for (int32_t r = 0; r < NUM_ANSWER_SLOTS; ++r) {
      if (m_CorrectAnswerOrder[r] != SelectParam) continue;
      SetAnswerAnimState(SelectParam, static_cast<tAnswerAnimState>(ANIM_STAT_POS_1 + r));
      break;
    }
    // The position bit stays on.
    m_LastState[SelectParam] = 0;
  } else {
    m_AnimComplete = true;
  }
}

void tQuizSizeMeUp::GetTransitionAssetPath(char* pBuffer) {
  // The picture is that of stored answer 0, whichever slot shows it. The buffer must hold
  // TRANSITION_PATH_SIZE characters and is left untouched when there is no picture.
  if (pBuffer && m_pAnswerMedia[0]) m_pAnswerMedia[0]->GetPath(pBuffer, TRANSITION_PATH_SIZE);
}

void tQuizSizeMeUp::Release() {
  tQuestionType::Release();
  // The items came from m_pMediaSet, so the pointers are only dropped here, not deleted.
  for (tFEMediaItem*& rMedia : m_pAnswerMedia) rMedia = nullptr;
}

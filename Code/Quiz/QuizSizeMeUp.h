// Size-me-up questions: four items that each team puts in order.
//
//   tQuestionType* pQ = tQuiz::GenerateQuestionType(tDBQuestion::QUESTIONTYPE_SIZEMEUP);
//   pQ->Initialise(pDBQuestion);
//   pQ->LoadData();    // the answer order and the items' pictures
//   pQ->Setup();       // items as answers 1 to 4, the widgets' pick slots shown
//   pQ->RunLogic();    // each frame: a press picks the next item, or takes picks back
//
// A team presses the four items one after another; pressing an item it has
// already picked takes that pick and every later one back.  Its picks show
// on its score widget, as question marks once it has all four and others are
// still picking; when the question completes every team's order shows.  The
// result reveal then raises the items in their correct order, one every
// 500 ms, each moving to its place on its animation event 0.
//
// The items' stored orders come from the content package: orders that are
// not 0 to 3 once each are reported, fill only the places they can, and make
// every team's answer wrong.  Select parameters from the screen outside the
// item slots 0 to 3 change nothing.  Main thread only.
#pragma once

#include <cstdint>

#include "Quiz/QuestionType.h"

class tQuizSizeMeUp : public tQuestionType {
 public:
  // An item slot's animation states: slot a in state s is bit 4 + 6a + s of
  // the question screen's animation state.
  enum tAnswerAnimState : int32_t {
    ANIM_STAT_MAIN_ON = 0,
    ANIM_STAT_UP = 1,
    ANIM_STAT_POS_1 = 2,
    ANIM_STAT_POS_2 = 3,
    ANIM_STAT_POS_3 = 4,
    ANIM_STAT_POS_4 = 5,
  };
  static constexpr int32_t FIRST_ITEM_BIT = 4;
  static constexpr int32_t BITS_PER_ITEM = 6;
  static constexpr uint32_t REVEAL_STEP_MS = 500;
  // An order entry that no item fills.
  static constexpr int32_t NO_SLOT = -1;

  tQuizSizeMeUp();
  ~tQuizSizeMeUp() override;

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
  void ResetQuestion() override;

  // Raises the next item of the correct order once 500 ms have passed since
  // the last.
  void PlayNextResultAnim();
  // Item slot 0 to 3 goes to State: its previous state bit off, the new one on.
  void SetAnswerAnimState(int32_t Slot, tAnswerAnimState State);

  // --- Readers ---
  int32_t GetCountAnswered(int32_t Team) const { return IsTeam(Team) ? m_CountAnswered[Team] : 0; }
  // The team's pick at a position (a stored answer number), 0 when cleared.
  int32_t GetPick(int32_t Team, int32_t Position) const {
    return IsTeam(Team) && IsSlot(Position) ? m_OrderAnswered[Team][Position] : 0;
  }
  // The display slot of the item of that order, or NO_SLOT.
  int32_t GetCorrectAnswerOrder(int32_t Order) const { return IsSlot(Order) ? m_CorrectAnswerOrder[Order] : NO_SLOT; }
  int32_t GetLastState(int32_t Slot) const { return IsSlot(Slot) ? m_LastState[Slot] : 0; }
  int32_t GetCountAnimStarted() const { return m_CountAnimStarted; }
  // The icon this question last put at a team's widget position.
  int32_t GetWidgetIcon(int32_t Team, int32_t Position) const {
    return IsTeam(Team) && IsSlot(Position) ? m_WidgetIcon[Team][Position] : 0;
  }
  bool GetOrdersValid() const { return m_bOrdersValid; }
  tFEMediaItem* GetAnswerMedia(int32_t n) const { return IsSlot(n) ? m_pAnswerMedia[n] : nullptr; }

 private:
  static bool IsSlot(int32_t n) { return n >= 0 && n < NUM_ANSWER_SLOTS; }
  // The stored order of the answer shown in a display slot, or -1.
  int32_t OrderOfSlot(int32_t Slot) const;
  void SetWidgetIcon(int32_t Team, int32_t Position, int32_t Icon);
  // Every team's four picks, as the buttons of the slots showing them.
  void ShowAllOrders();

  tFEMediaItem* m_pAnswerMedia[NUM_ANSWER_SLOTS];
  int32_t m_OrderAnswered[MAX_TEAMS][NUM_ANSWER_SLOTS];
  int32_t m_CountAnswered[MAX_TEAMS];
  int32_t m_CorrectAnswerOrder[NUM_ANSWER_SLOTS];
  uint32_t m_TimeStamp;
  int8_t m_CountAnimStarted;
  int32_t m_LastState[NUM_ANSWER_SLOTS];
  int32_t m_WidgetIcon[MAX_TEAMS][NUM_ANSWER_SLOTS];
  // The stored orders are 0 to 3, once each.
  bool m_bOrdersValid;
};

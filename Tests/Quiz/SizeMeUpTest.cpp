// Size-me-up questions: picks with undo, the widget icons (question marks
// while others pick, every order at the end), the judging against the
// stored orders, the result reveal one item every 500 ms with each risen
// item moving to its place, and broken orders and select parameters from
// the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenuLib/MLDS.h"
#include "QFInput/QFInput.h"
#include "QuestionFamilyFixture.h"
#include "Quiz/QuizSizeMeUp.h"
#include "Screen/ScreenScoreWidget.h"

namespace {

typedef tDBQuestion tDBQ;
typedef tScreenQuestionTypeOne tQS;
typedef tQuestionType tQT;
typedef tQuizSizeMeUp tSMU;

constexpr int32_t QM = tScreenScoreWidget::WIDGET_ICON_QUESTIONMARK;

class SizeMeUp : public QuestionFamilyTest {
 protected:
  void SetUp() override {
    QuestionFamilyTest::SetUp();
    // The score widgets' data, which the question's picks go to.
    tScreenScoreWidget::InitialisePreLoad();
    tScreenScoreWidget::ResetDataSource();
  }
  // 2907: four pictured items stored out of order (orders 2, 0, 3, 1); the
  // others carry the listed orders.
  void LoadSizeMeUp(const std::vector<std::vector<int32_t>>& OtherOrders = {}) {
    Content C;
    for (int32_t p = 216; p <= 219; ++p) C.Pic(p);
    C.Question(2907, tDBQ::QUESTIONTYPE_SIZEMEUP, "Smallest to largest")
        .Answer("Tern", false, 216, 2).Answer("Ant", false, 217, 0).Answer("Whale", false, 218, 3)
        .Answer("Mouse", false, 219, 1);
    int32_t ID = 2920;
    for (const std::vector<int32_t>& Orders : OtherOrders) {
      auto& Q = C.Question(ID++, tDBQ::QUESTIONTYPE_SIZEMEUP);
      for (int32_t Order : Orders) Q.Answer("Item" + std::to_string(Order), false, -1, Order);
    }
    ASSERT_TRUE(LoadFamily(C));
  }
  static tSMU* Start(QuestionCycle& rCycle) {
    rCycle.Load(0);
    rCycle.Setup();
    return static_cast<tSMU*>(rCycle.Question());
  }
  // The display slot (1 to 4) showing the item of that order.
  static int32_t SlotOfOrder(tSMU* p, int32_t Order) { return p->GetCorrectAnswerOrder(Order) + 1; }
  static void PressInOrder(QuestionCycle& rCycle, tSMU* p, int32_t User) {
    for (int32_t r = 0; r < 4; ++r) rCycle.Press(User, BUTTON[SlotOfOrder(p, r)]);
  }
  // The icons the question put at a team's four pick positions; each must
  // be what the team's widget shows in that pick slot.
  static std::vector<int32_t> Icons(tSMU* p, int32_t Team) {
    std::vector<int32_t> Out;
    for (int32_t j = 0; j < 4; ++j) {
      Out.push_back(p->GetWidgetIcon(Team, j));
      EXPECT_EQ(WidgetInt(tScreenScoreWidget::ID_WISA, Team * 4 + j), Out.back()) << "team " << Team << " slot " << j;
    }
    return Out;
  }
  static int32_t WidgetInt(uint32_t ID, int32_t Index = -1) {
    tMLDS* pDS = tScreenScoreWidget::GetDataSource();
    if (!pDS) {
      ADD_FAILURE() << "no score widget data";
      return -1;
    }
    return Index < 0 ? pDS->GetInteger(static_cast<int32_t>(ID)) : pDS->GetInteger(static_cast<int32_t>(ID), Index);
  }
};

TEST_F(SizeMeUp, PicksUndoAndTheOrdersShowOnlyAtTheEnd) {
  LoadSizeMeUp();
  Teams(2);
  tQuiz* pQuiz = InstallQuiz({2907}, tQuiz::ROUND_MODE_POINTS_FOR_ALL, true);
  QuestionCycle Cycle(pQuiz->GetCurrentQuestion(), &m_Clock);
  tSMU* p = Start(Cycle);
  // Each item's text and picture in its slot; the orders map to the slots.
  const uint32_t TEXT[4] = {tQS::ID_ANS1, tQS::ID_ANS2, tQS::ID_ANS3, tQS::ID_ANS4};
  const uint32_t IMAGE[4] = {tQS::ID_ANI1, tQS::ID_ANI2, tQS::ID_ANI3, tQS::ID_ANI4};
  for (int32_t Slot = 0; Slot < 4; ++Slot) {
    const int32_t Stored = p->GetAnswerIndex(Slot);
    const tDBQ::tAnswer* pAnswer = Q(2907)->GetAnswer(Stored);
    EXPECT_EQ(QuestionCycle::Text(TEXT[Slot]), pAnswer->GetAnswerText());
    EXPECT_EQ(QuestionCycle::Text(IMAGE[Slot]), GalleryPath(216 + Stored));
    EXPECT_EQ(p->GetCorrectAnswerOrder(pAnswer->GetOrder()), Slot);
  }
  EXPECT_EQ(QuestionCycle::Text(tQS::ID_QEST), "Smallest to largest");
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_QUVI), 1);
  EXPECT_TRUE(p->GetOrdersValid());
  // The widgets show their pick slots for the question.
  EXPECT_EQ(WidgetInt(tScreenScoreWidget::ID_WIOP), 1);

  // Picks 2, 4, 1, then 4 again: one pick (slot 2's item) is left.
  Cycle.Press(0, BUTTON[2]);
  Cycle.Press(0, BUTTON[4]);
  Cycle.Press(0, BUTTON[1]);
  EXPECT_EQ(Icons(p, 0), (std::vector<int32_t>{2, 4, 1, 0}));
  Cycle.Press(0, BUTTON[4]);
  EXPECT_EQ(p->GetCountAnswered(0), 1);
  EXPECT_EQ(p->GetPick(0, 0), p->GetAnswerIndex(1));
  EXPECT_EQ(p->GetPick(0, 1), 0);
  EXPECT_EQ(Icons(p, 0), (std::vector<int32_t>{2, 0, 0, 0}));
  // Pressing the first pick again clears all.
  Cycle.Press(0, BUTTON[2]);
  EXPECT_EQ(p->GetCountAnswered(0), 0);
  EXPECT_EQ(Icons(p, 0), (std::vector<int32_t>{0, 0, 0, 0}));

  // Team 0 orders right before team 1: its widget hides its order.
  PressInOrder(Cycle, p, 0);
  EXPECT_TRUE(p->GetTeamComplete(0));
  EXPECT_TRUE(p->GetAnsweredCorrect(0));
  EXPECT_FALSE(p->GetQuestionComplete());
  EXPECT_EQ(Icons(p, 0), (std::vector<int32_t>{QM, QM, QM, QM}));
  // A complete team's presses change nothing.
  Cycle.Press(0, BUTTON[1]);
  EXPECT_EQ(p->GetCountAnswered(0), 4);

  // Team 1 picks slots 1, 2, 3, 4: right only when that is the order.
  for (int32_t Slot = 1; Slot <= 4; ++Slot) Cycle.Press(1, BUTTON[Slot]);
  std::vector<int32_t> Expected1 = {1, 2, 3, 4};
  bool bIdentity = true;
  for (int32_t r = 0; r < 4; ++r) bIdentity = bIdentity && SlotOfOrder(p, r) == r + 1;
  EXPECT_EQ(p->GetAnsweredCorrect(1), bIdentity);
  EXPECT_TRUE(p->GetQuestionComplete());
  // At completion every team's order shows; teams 2 and 3 read as stored
  // answer 0 four times.
  std::vector<int32_t> Expected0;
  for (int32_t r = 0; r < 4; ++r) Expected0.push_back(SlotOfOrder(p, r));
  int32_t SlotOfAnswer0 = 0;
  for (int32_t s = 0; s < 4; ++s)
    if (p->GetAnswerIndex(s) == 0) SlotOfAnswer0 = s + 1;
  EXPECT_EQ(Icons(p, 0), Expected0);
  EXPECT_EQ(Icons(p, 1), Expected1);
  EXPECT_EQ(Icons(p, 2), std::vector<int32_t>(4, SlotOfAnswer0));
  EXPECT_EQ(Icons(p, 3), std::vector<int32_t>(4, SlotOfAnswer0));
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(SizeMeUp, TheRevealRaisesTheItemsInOrderAndMovesEachToItsPlace) {
  LoadSizeMeUp();
  QuestionCycle Cycle(Make(2907), &m_Clock);
  tSMU* p = Start(Cycle);
  tQS::SetAnimationState(0, false);
  p->PlayAnimation(tQT::QA_TYPE_MAIN_ON);
  // Every item at rest: bits 4, 10, 16 and 22.
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), (1 << 4) | (1 << 10) | (1 << 16) | (1 << 22));
  // An item's end after the first update completes the opening; the next
  // update plays the idle, which shows the answers.
  EXPECT_FALSE(p->UpdateWhileAnimating());
  Cycle.Event(-1, 2, 3);
  EXPECT_FALSE(p->UpdateWhileAnimating());
  EXPECT_EQ(p->GetCurrentAnimation(), tQT::QA_TYPE_IDLE_PLAY);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANVI, 4), 1);
  PressInOrder(Cycle, p, 0);
  ASSERT_TRUE(p->GetQuestionComplete());

  // The quiz's highlight names the slots in order and raises the item of
  // order 0 (the clock is past the first 500 ms of its run).
  m_Clock.AdvanceMilliseconds(501);
  p->HighlightCorrectAnswers();
  for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(QuestionCycle::Int(tQS::ID_BTOR, r), SlotOfOrder(p, r));
  EXPECT_EQ(p->GetCountAnimStarted(), 1);
  const int32_t First = p->GetCorrectAnswerOrder(0);
  EXPECT_EQ(p->GetLastState(First), 4 + 6 * First + tSMU::ANIM_STAT_UP);
  EXPECT_NE(QuestionCycle::Int(tQS::ID_ANST) & (1 << (4 + 6 * First + tSMU::ANIM_STAT_UP)), 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST) & (1 << (4 + 6 * First)), 0);

  // One more every 500 ms (a frame past it), none sooner.
  std::vector<int32_t> Raised = {First};
  for (int32_t n = 2; n <= 4; ++n) {
    m_Clock.AdvanceMilliseconds(500);
    EXPECT_FALSE(p->UpdateWhileAnimating());
    EXPECT_EQ(p->GetCountAnimStarted(), n - 1);
    m_Clock.AdvanceMilliseconds(1);
    EXPECT_FALSE(p->UpdateWhileAnimating());
    EXPECT_EQ(p->GetCountAnimStarted(), n);
    Raised.push_back(p->GetCorrectAnswerOrder(n - 1));
  }
  // Each risen item's event 0 moves it to its place: position r + 1 for
  // order r; its up bit goes off and the position bit stays.
  for (int32_t r = 0; r < 4; ++r) {
    const int32_t Slot = Raised[r];
    Cycle.Event(0, Slot, 0);
    EXPECT_EQ(p->GetLastState(Slot), 0);
    const int32_t State = QuestionCycle::Int(tQS::ID_ANST);
    EXPECT_EQ(State & (1 << (4 + 6 * Slot + tSMU::ANIM_STAT_UP)), 0);
    EXPECT_NE(State & (1 << (4 + 6 * Slot + tSMU::ANIM_STAT_POS_1 + r)), 0);
  }
  Cycle.Event(-1, Raised[3], 0);
  EXPECT_FALSE(p->UpdateWhileAnimating());

  // A fifth reveal reports and changes nothing.
  const int32_t Before = QuestionCycle::Int(tQS::ID_ANST);
  m_Clock.AdvanceMilliseconds(1000);
  p->PlayNextResultAnim();
  EXPECT_EQ(m_Asserts.CountContaining("The number of answers we wish to reveal is too high!"), kAssertsOn ? 1 : 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), Before);
  EXPECT_EQ(p->GetCountAnimStarted(), 4);
  // Leaving: state 4 until its completion, and the widgets' pick slots go.
  EXPECT_EQ(WidgetInt(tScreenScoreWidget::ID_WIOP), 1);
  EXPECT_EQ(Cycle.Close(true, {{0, 3}}), 1);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), 4);
  EXPECT_EQ(WidgetInt(tScreenScoreWidget::ID_WIOP), 0);
  EXPECT_EQ(Reports(), kAssertsOn ? 1 : 0) << m_Asserts.Describe();
}

TEST_F(SizeMeUp, SelectParametersOutsideTheItemsMoveNothing) {
  LoadSizeMeUp();
  QuestionCycle Cycle(Make(2907), &m_Clock);
  tSMU* p = Start(Cycle);
  PressInOrder(Cycle, p, 0);
  m_Clock.AdvanceMilliseconds(501);
  p->HighlightCorrectAnswers();
  p->UpdateWhileAnimating();
  const int32_t Before = QuestionCycle::Int(tQS::ID_ANST);
  for (int32_t Param : {-1, 4, 6, 200}) {
    Cycle.Event(0, Param, 0);
    EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), Before) << Param;
  }
  // An item that has not risen does not move either.
  const int32_t Second = p->GetCorrectAnswerOrder(1);
  Cycle.Event(0, Second, 0);
  EXPECT_EQ(QuestionCycle::Int(tQS::ID_ANST), Before);
  EXPECT_EQ(Reports(), 0) << m_Asserts.Describe();
}

TEST_F(SizeMeUp, OrdersThatAreNotZeroToThreeAreReportedAndNobodyIsRight) {
  LoadSizeMeUp({{0, 0, 7, 5}, {0, 1, 2}, {3, 2, 1, 0}});
  struct tCase {
    int32_t m_ID;
    bool m_bValid;
    int32_t m_Filled;  // order entries that name a slot
  };
  const tCase Cases[] = {{2920, false, 1}, {2921, false, 3}, {2922, true, 4}};
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_ID);
    m_Asserts.Clear();
    QuestionCycle Cycle(Make(c.m_ID), &m_Clock);
    tSMU* p = Start(Cycle);
    EXPECT_EQ(p->GetOrdersValid(), c.m_bValid);
    EXPECT_EQ(m_Asserts.CountContaining("Size-me-up question " + std::to_string(c.m_ID) + ": its answer orders"),
              c.m_bValid || !kAssertsOn ? 0 : 1);
    int32_t Filled = 0;
    for (int32_t r = 0; r < 4; ++r) Filled += p->GetCorrectAnswerOrder(r) != tSMU::NO_SLOT;
    EXPECT_EQ(Filled, c.m_Filled);
    // The order the filled entries give, the other slots after them.
    std::vector<int32_t> Slots;
    for (int32_t r = 0; r < 4; ++r)
      if (p->GetCorrectAnswerOrder(r) != tSMU::NO_SLOT) Slots.push_back(p->GetCorrectAnswerOrder(r));
    for (int32_t s = 0; s < 4; ++s)
      if (std::find(Slots.begin(), Slots.end(), s) == Slots.end()) Slots.push_back(s);
    for (int32_t Slot : Slots) Cycle.Press(0, BUTTON[Slot + 1]);
    EXPECT_TRUE(p->GetTeamComplete(0));
    EXPECT_EQ(p->GetAnsweredCorrect(0), c.m_bValid);
    // The reveal raises only the items it has.
    p->HighlightCorrectAnswers();
    for (int32_t n = 0; n < 4; ++n) {
      m_Clock.AdvanceMilliseconds(501);
      p->UpdateWhileAnimating();
    }
    EXPECT_EQ(p->GetCountAnimStarted(), 4);
    Cycle.Release();
  }
}

}  // namespace

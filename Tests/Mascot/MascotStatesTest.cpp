// The mascot's looks, its command states and its animation states.
#include <cmath>

#include "Mascot/MascotFixture.h"
#include "Mascot/MascotStates.h"
#include "Messaging/StateMachine.h"

namespace {

// Loads every graph the looks and states below need, so a test can put a mascot in the card game,
// the quiz or team select without further loading.
class MascotStates : public MascotFixture {
 protected:
  void SetUp() override {
    MascotFixture::SetUp();
    ASSERT_TRUE(LoadFrog());
    ASSERT_TRUE(LoadCardGame());
    ASSERT_TRUE(LoadQuiz());
    ASSERT_TRUE(LoadTeamSelect());
  }
  // Reads a variable from the graph of the given mode, whether or not that mode is current. An
  // unknown name gives -99, a value no test expects, so a misspelt name fails the comparison. The
  // mascot must already hold a graph for that mode.
  float Var(tMascot* p, tMascot::tAnimationMode Mode, const char* pName) {
    tQFGraphValue* pValue = p->GetStateGraph(Mode)->GetVariable(pName);
    return pValue ? pValue->Value() : -99.0f;
  }
  // The card-game frog with nothing pending.
  tMascot* CardFrog() {
    // The frog starts on the menus and is then switched, so it goes through the card game's own
    // entry. That entry writes to the trace, which is cleared to leave only what the test causes.
    tMascot* p = NewMascot(tMascot::MODE_GLOBAL);
    p->SetAnimationMode(tMascot::MODE_ZANTIC);
    ClearTrace();
    return p;
  }
};

}  // namespace

// --- Looks and anxiety ---
TEST_F(MascotStates, ALookTurnsTheHeadInTwentyFrames) {
  tMascot* p = CardFrog();
  p->Look(tMascot::RIGHT, false);
  for (int f = 1; f <= 20; ++f) {
    p->UpdateAnimation(nullptr);
    // One frame before the end the head must still be short of 1. Together with the exact check
    // after frame 20 this fixes the length of the turn from both sides.
    if (f == 19) {
      EXPECT_LT(Var(p, tMascot::MODE_ZANTIC, "look_direction"), 1.0f);
    }
  }
  EXPECT_EQ(Var(p, tMascot::MODE_ZANTIC, "look_direction"), 1.0f);
  EXPECT_EQ(Var(p, tMascot::MODE_ZANTIC, "look"), 1.0f);
  EXPECT_FLOAT_EQ(Var(p, tMascot::MODE_ZANTIC, "idle"), 0.2f);
  EXPECT_EQ(Var(p, tMascot::MODE_ZANTIC, "anxiety"), 0.0f);
}

TEST_F(MascotStates, AGlanceStartsAfterTheTimerAndReturnsToThePrimaryLook) {
  // Which side the glance goes to is random, so several seeds are tried and either side is
  // accepted. The seed is set before the frog is made, which keeps each pass repeatable.
  for (uint32_t Seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(Seed);
    QFAlgebra_SetRand(Seed);
    tMascot* p = CardFrog();
    ASSERT_EQ(p->GetPrimaryLookDirection(), tMascot::STRAIGHT);
    // A frame takes 20 ms off the timer. These 249 frames make 4,980 ms, so the glance is still
    // one frame away; the next call reaches 5,000 ms and starts it.
    for (int f = 1; f < 250; ++f) p->UpdateAnimation(nullptr);
    EXPECT_EQ(p->GetTargetLookDirValue(), 0.0f) << "no glance before 5,000 ms";
    p->UpdateAnimation(nullptr);
    const float Glance = p->GetTargetLookDirValue();
    EXPECT_TRUE(Glance == -1.0f || Glance == 1.0f) << Glance;
    EXPECT_EQ(p->GetPrimaryLookDirection(), tMascot::STRAIGHT) << "a glance keeps the primary";
    // Twenty frames bring the head to the glance's side, and on arrival the target goes back to
    // the primary look. The head itself needs twenty more frames to return, which the second loop
    // below gives it.
    for (int f = 0; f < 20; ++f) p->UpdateAnimation(nullptr);
    EXPECT_EQ(p->GetTargetLookDirValue(), 0.0f) << "back to straight";
    EXPECT_EQ(p->GetNextRandomLookTimer(), 5000.0f) << "restarted by the primary look";
    for (int f = 0; f < 20; ++f) p->UpdateAnimation(nullptr);
    EXPECT_EQ(Var(p, tMascot::MODE_ZANTIC, "look_direction"), 0.0f);
    Delete(p);
  }
}

TEST_F(MascotStates, OnlyAPrimaryLookRestartsTheGlanceTimer) {
  tMascot* p = CardFrog();
  // 100 frames of 20 ms take 2,000 ms from the 5,000 ms the timer starts with, leaving 3,000.
  for (int f = 0; f < 100; ++f) p->UpdateAnimation(nullptr);
  const float Timer = p->GetNextRandomLookTimer();
  EXPECT_EQ(Timer, 3000.0f);
  // The second argument marks the look as a glance. With true, timer and primary look stay as they
  // are; with false, both are set anew.
  p->Look(tMascot::LEFT, true);
  EXPECT_EQ(p->GetNextRandomLookTimer(), Timer);
  EXPECT_EQ(p->GetPrimaryLookDirection(), tMascot::STRAIGHT);
  p->Look(tMascot::LEFT, false);
  EXPECT_EQ(p->GetNextRandomLookTimer(), 5000.0f);
  EXPECT_EQ(p->GetPrimaryLookDirection(), tMascot::LEFT);
}

// --- Command states ---
TEST_F(MascotStates, JumpCardAndPointRunsItsThreeSteps) {
  tMascot* p = CardFrog();
  // The parameter counts cards from 0 and the graph's commands from 1, so parameter 2 plays
  // "jump_card_3" and "change_idle_3".
  p->Play(tMascot::ZA_JUMP_CARD_AND_POINT_STATE, 2);
  // Four updates run for three commands. The trace must hold exactly three, so the state sends
  // nothing more once it has finished.
  for (int f = 0; f < 4; ++f) p->Update();
  EXPECT_EQ(Joined(), "command jump_card_3; command change_idle_3; command point");
  EXPECT_EQ(p->GetCommandState(), tMascot::DO_NOTHING_STATE);
  EXPECT_EQ(Node(p), "idle");

  ClearTrace();
  p->Play(tMascot::ZA_JUMP_CARD_STATE, -1);
  p->Update();
  EXPECT_EQ(Joined(), "command jump_card_1") << "the default card";
  EXPECT_TRUE(p->CanTriggerOffCard() == false) << "parameter -1 looks at card 0";
}

TEST_F(MascotStates, ThePlayerValueComesBeforeOrAfterItsCommand) {
  // The trace is compared as a whole, so it fixes the order of the command and the player value as
  // well as their presence. Parameter 2 is written as 2.5. The last two states write no player
  // value at all.
  struct Row {
    tMascot::tCommandState m_State;
    const char* m_pTrace;
  } Rows[] = {
      {tMascot::ZA_GAME_CELEBRATION_STATE, "variable player=2.5; command celebrate"},
      {tMascot::ZA_RESOLVE_TO_BOX_STATE, "command card_box; variable player=2.5"},
      {tMascot::ZA_GAME_OVER_STATE, "command game_over; variable player=2.5"},
      {tMascot::ZA_GO_FWD_STATE, "command go_fwd"},
      {tMascot::ZA_START_GAME_JUMP_OFF_STATE, "command start_game_jump_off_in"},
  };
  tMascot* p = CardFrog();
  for (const Row& r : Rows) {
    // The row before has left the graph wherever its command led, so it is put back to "idle" by
    // hand. The trace is cleared afterwards to keep this step out of the comparison.
    p->GetStateGraph(tMascot::MODE_ZANTIC)->ChangeState("idle", 0.0f);
    ClearTrace();
    p->Play(r.m_State, 2);
    p->Update();
    // The second update would send the command again if the state did not clear it after the
    // first.
    p->Update();
    EXPECT_EQ(Joined(), r.m_pTrace) << r.m_State;
    EXPECT_EQ(p->GetCommandState(), tMascot::DO_NOTHING_STATE) << "one shot";
  }
}

TEST_F(MascotStates, LeavingTheCardGamePutsItsGraphBackToIdleUnlessMoving) {
  tMascot* p = CardFrog();
  tQFStateGraph* pCard = p->GetStateGraph(tMascot::MODE_ZANTIC);
  p->SendCommand(pCard, "hand_lose_in");
  ASSERT_EQ(Node(p, tMascot::MODE_ZANTIC), "hand_lose_idle");
  // Changing the command state directly runs the card-game state's exit while the mode stays the
  // same. The graph waits in "hand_lose_idle", so the exit puts it back to "idle".
  p->GetStateMachine()->ChangeState(tMascotStates::tMascotIdle::Instance());
  EXPECT_EQ(Node(p, tMascot::MODE_ZANTIC), "idle");

  // The card-game state is entered again for the opposite case: in "move_fwd" the frog is under
  // way, and the exit must leave the graph where it is.
  p->GetStateMachine()->ChangeState(tMascotStates::tZanticState::Instance());
  p->SendCommand(pCard, "go_fwd");
  ASSERT_EQ(Node(p, tMascot::MODE_ZANTIC), "move_fwd");
  p->GetStateMachine()->ChangeState(tMascotStates::tMascotIdle::Instance());
  EXPECT_EQ(Node(p, tMascot::MODE_ZANTIC), "move_fwd");
}

TEST_F(MascotStates, LeavingTheCardGameModeResetsTheCardGamesGraph) {
  // The switch to the menus makes their graph current before the card-game
  // state's Exit: the card-game graph is the one put back, so the next card
  // game starts in "idle".
  tMascot* p = CardFrog();
  p->SendCommand(p->GetStateGraph(tMascot::MODE_ZANTIC), "hand_lose_in");
  ASSERT_EQ(Node(p, tMascot::MODE_ZANTIC), "hand_lose_idle");
  p->SetAnimationMode(tMascot::MODE_GLOBAL);
  p->SetAnimationMode(tMascot::MODE_ZANTIC);
  EXPECT_EQ(Node(p, tMascot::MODE_ZANTIC), "idle");
}

TEST_F(MascotStates, QuizNeutralScreenDependsOnTheNodeAndIsAlwaysCleared) {
  tMascot* p = NewMascot(tMascot::MODE_QUIZ);
  // Each row gives the node the graph is put in and the trace that must follow. In "idle" nothing
  // is sent, yet the command must still be cleared, or it would stay pending for good.
  struct Row {
    const char* m_pNode;
    const char* m_pTrace;
  } Rows[] = {{"hidden", "command unhide_neutral"}, {"screen_on_neutral", "command screen_on"}, {"idle", ""}};
  for (const Row& r : Rows) {
    p->GetStateGraph(tMascot::MODE_QUIZ)->ChangeState(r.m_pNode, 0.0f);
    ClearTrace();
    p->Play(tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE, 0);
    p->Update();
    EXPECT_EQ(Joined(), r.m_pTrace) << r.m_pNode;
    EXPECT_EQ(p->GetCommandState(), tMascot::DO_NOTHING_STATE) << r.m_pNode;
  }
  m_Asserts.Clear();
  // A card-game command given to a quiz frog is reported by its number and, unlike the quiz's own
  // commands above, is not cleared.
  p->Play(tMascot::ZA_GO_FWD_STATE, 0);
  p->Update();
  EXPECT_TRUE(Asserted("The quiz mascot has no command 1")) << m_Asserts.Describe();
  EXPECT_EQ(p->GetCommandState(), tMascot::ZA_GO_FWD_STATE) << "left pending";
}

TEST_F(MascotStates, TeamSelectMultiHoverBecomesHoverOutsideTheSelectedIdle) {
  tMascot* p = NewMascot(tMascot::MODE_TEAMSELECT);
  ASSERT_EQ(Node(p), "idle");
  p->SetCommandState(tMascot::TEAM_SELECT_MULTI_HOVER_STATE);
  ClearTrace();
  // The first update only exchanges the command for plain hover and writes nothing. The second
  // acts on it, so the change costs one frame. The hover command then stays set, unlike the
  // one-shot commands.
  p->Update();
  EXPECT_EQ(p->GetCommandState(), tMascot::TEAM_SELECT_HOVER_STATE);
  EXPECT_EQ(Joined(), "");
  p->Update();
  EXPECT_EQ(Joined(), "variable idle=1; command select_transition");
  EXPECT_EQ(p->GetCommandState(), tMascot::TEAM_SELECT_HOVER_STATE) << "levels are held";
  EXPECT_EQ(Node(p), "select_idle");
}

// --- Animation states ---
TEST_F(MascotStates, TurnsStepBy90And45WithTheRestAsAnAdjustment) {
  // Full turns send the command and then adjustment 0; the last, partial one writes its adjustment
  // first. For 100, a turn of 90 leaves 10, and a turn of 45 less 35 covers it. Exactly 90 is not
  // above the limit and becomes two turns of 45. Zero still sends one turn, with 45 taken off it.
  // Negative angles mirror this to the left.
  struct Row {
    float m_Angle;
    const char* m_pTrace;
  } Rows[] = {
      {100.0f, "command TurnRight90; variable direction_adjust=0; variable direction_adjust=35; command TurnRight45"},
      {90.0f, "command TurnRight45; variable direction_adjust=0; command TurnRight45; variable direction_adjust=0"},
      {45.0f, "command TurnRight45; variable direction_adjust=0"},
      {0.0f, "variable direction_adjust=45; command TurnRight45"},
      {-100.0f, "command TurnLeft90; variable direction_adjust=0; variable direction_adjust=-35; command TurnLeft45"},
  };
  tMascot* p = NewWalker();
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.m_Angle);
    tQFStateGraph* pGraph = p->GetStateGraph(tMascot::MODE_GLOBAL);
    pGraph->ChangeState("idle", 0.0f);
    ClearTrace();
    p->SetRotateAngle(r.m_Angle);
    // Zero goes to the right turn. The cast gives both branches of the conditional one common
    // type, as the two states are of different classes.
    p->GetAnimStateMachine()->ChangeState(r.m_Angle < 0.0f ? static_cast<tState<tMascot>*>(
                                                                 tMascotAnimStates::tRotateLeft::Instance())
                                                           : tMascotAnimStates::tRotateRight::Instance());
    // Putting the graph in "idle" stands for the end of a turn, after which Update picks the next
    // one or goes to tIdle. The longest row needs two turns, so four steps are enough and also
    // keep a state that never ends from hanging the test.
    for (int Step = 0; Step < 4; ++Step) {
      pGraph->ChangeState("idle", 0.0f);  // each turn played out
      if (p->GetAnimStateMachine()->IsState(tMascotAnimStates::tIdle::Instance())) break;
      p->GetAnimStateMachine()->Update();
    }
    std::string Got = Joined();
    const std::string Tail = "; variable idle=1";  // tIdle's entry
    // Guards the subtraction below: the sizes are unsigned, so a trace shorter than the tail would
    // wrap around and make substr throw.
    ASSERT_GE(Got.size(), Tail.size());
    EXPECT_EQ(Got.substr(Got.size() - Tail.size()), Tail);
    EXPECT_EQ(Got.substr(0, Got.size() - Tail.size()), r.m_pTrace);
    EXPECT_EQ(p->GetRotateAngle(), 0.0f);
  }
  // A negative angle set meanwhile: the right turn neither turns nor ends.
  p->SetRotateAngle(30.0f);
  p->GetAnimStateMachine()->ChangeState(tMascotAnimStates::tRotateRight::Instance());
  p->SetRotateAngle(-5.0f);
  p->GetStateGraph(tMascot::MODE_GLOBAL)->ChangeState("idle", 0.0f);
  ClearTrace();
  p->GetAnimStateMachine()->Update();
  EXPECT_EQ(Joined(), "");
  EXPECT_TRUE(p->GetAnimStateMachine()->IsState(tMascotAnimStates::tRotateRight::Instance()));
}

TEST_F(MascotStates, MovementSteersATenthOfTheWayEachFrame) {
  tMascot* p = NewWalker();
  // The heading below is built on the current direction, so a frame runs first to bring it up to
  // date.
  Frame(p);
  const qfvector Dir = p->GetCurrentDirection();
  // Adds 55 degrees to the present heading, at 57.2958 degrees to the radian. The destination is
  // then placed 1,000 units away along it.
  const float Heading = std::atan2(Dir.Y, Dir.X) + 55.0f / 57.2958f;
  p->GetAI()->SetDestination(qfvector(1000.0f * std::cos(Heading), 1000.0f * std::sin(Heading), 0.0f));
  ASSERT_TRUE(p->GetAI()->CalculatePath());
  EXPECT_NEAR(p->GetAI()->ComputeRotateAngle(), 55.0f, 0.01f);
  p->GetAnimStateMachine()->ChangeState(tMascotAnimStates::tMovement::Instance());
  p->GetAnimStateMachine()->Update();
  // From 0 a tenth of the way to 90 is 9. From 9 a tenth of the remaining 81 is 8.1, which gives
  // 17.1 on the next update.
  EXPECT_NEAR(p->GetVariable("direction"), 9.0f, 0.01f) << "a tenth of the way to the maximum 90";
  p->GetAnimStateMachine()->Update();
  EXPECT_NEAR(p->GetVariable("direction"), 17.1f, 0.01f);
}

TEST_F(MascotStates, JumpOffWithNoJumpsLeftResetsTheWalk) {
  tMascot* p = NewWalker();
  // Sets a destination so that the reset has something to drop; the check after the update would
  // otherwise hold from the start.
  p->GetAI()->SetDestination(qfvector(900.0f, 0.0f, 0.0f));
  p->SendCommand("Go");
  p->GetAnimStateMachine()->ChangeState(tMascotAnimStates::tJumpOff::Instance());
  p->GetAnimStateMachine()->Update();
  EXPECT_FALSE(p->GetAI()->IsDestinationSet());
  EXPECT_TRUE(p->GetAnimStateMachine()->IsState(tMascotAnimStates::tIdle::Instance()));
}

// Played on the fixture graph (the turns of the disc's data): a turn of a
// degrees changes the heading by a (MascotFixture::TurnTolerance).
TEST_F(MascotStates, ATurnChangesTheHeadingByItsAngle) {
  for (float Angle : {100.0f, 30.0f, -60.0f, 0.0f, 45.0f, 90.0f, 20.0f}) {
    SCOPED_TRACE(Angle);
    // A new walker for each angle, so that no heading or leftover adjustment from the turn before
    // enters the measurement.
    tMascot* p = NewWalker();
    EXPECT_NEAR(Turn(p, Angle), Angle, TurnTolerance(Angle));
    Delete(p);
  }
}

// Only the main mascot walks: the walk state on a frog without a walking AI
// is reported and does nothing.
TEST_F(MascotStates, AWalkWithoutAnAIIsReportedAndDoesNothing) {
  tMascot* p = NewMascot(tMascot::MODE_GLOBAL);
  ASSERT_EQ(p->GetAI(), nullptr);
  p->GetStateMachine()->ChangeState(tMascotStates::tMascotWalk::Instance());
  // The animation state is noted before the update, so the check is that it stays the same,
  // whichever one it is.
  tState<tMascot>* pAnimState = p->GetAnimStateMachine()->CurrentState();
  p->SetRotateAngle(0.0f);
  ClearTrace();
  p->Update();
  EXPECT_TRUE(Asserted("A mascot without a walking AI cannot walk")) << m_Asserts.Describe();
  EXPECT_EQ(p->GetAnimStateMachine()->CurrentState(), pAnimState);
  EXPECT_EQ(Joined(), "");
}

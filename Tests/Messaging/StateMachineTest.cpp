// tStateMachine and tState with an owner that records what its states do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Messaging/StateMachine.h"

namespace {

// The state's methods take an owner, and the owner holds a machine of such states. Methods that
// use the owner's log are therefore defined after tOwner is complete.
struct tOwner;

// A state that logs each operation as "<name>.<operation>" in its owner and
// may run an action when it executes.
class tRecordingState : public tState<tOwner> {
 public:
  tRecordingState(const char* pName, bool bHandles) : m_pName(pName), m_bHandles(bHandles) {}
  const char* Descrip() override { return m_pName; }
  bool OnMessage(tOwner* pOwner, tTelegram& Msg) override;
  void Enter(tOwner* pOwner) override;
  void Execute(tOwner* pOwner) override;
  void Exit(tOwner* pOwner) override;

  // The text is not copied, so it must outlive the state; the tests pass string literals.
  const char* m_pName;
  bool m_bHandles;
  std::function<void(tOwner*)> m_OnExecute;
};

struct tOwner {
  // The machine receives the owner's address and passes that owner to the states, which is how
  // their entries reach m_Log.
  tOwner() : m_FSM(this) {}
  std::vector<std::string> m_Log;
  tStateMachine<tOwner> m_FSM;
};

bool tRecordingState::OnMessage(tOwner* pOwner, tTelegram&) {
  // Logged before answering, so a message that the state declines is on record too.
  pOwner->m_Log.push_back(std::string(m_pName) + ".OnMessage");
  return m_bHandles;
}
void tRecordingState::Enter(tOwner* pOwner) { pOwner->m_Log.push_back(std::string(m_pName) + ".Enter"); }
void tRecordingState::Execute(tOwner* pOwner) {
  pOwner->m_Log.push_back(std::string(m_pName) + ".Execute");
  // Runs after the log entry, so whatever a state change inside the action logs comes after
  // ".Execute".
  if (m_OnExecute) m_OnExecute(pOwner);
}
void tRecordingState::Exit(tOwner* pOwner) { pOwner->m_Log.push_back(std::string(m_pName) + ".Exit"); }

using tLog = std::vector<std::string>;

class StateMachine : public ::testing::Test {
 protected:
  tTelegram Message() { return tTelegram(1, 2, Msg_Buttons, nullptr); }

  tOwner m_Owner;
  // These two are references into m_Owner and must stay declared after it, because members are
  // initialised in order of declaration.
  tStateMachine<tOwner>& m_FSM = m_Owner.m_FSM;
  tLog& m_Log = m_Owner.m_Log;
  // Idle declines messages, while Walk and Global accept them.
  tRecordingState m_Idle{"Idle", false};
  tRecordingState m_Walk{"Walk", true};
  tRecordingState m_Global{"Global", true};
};

TEST_F(StateMachine, StartsWithoutStates) {
  EXPECT_EQ(m_FSM.m_pOwner, &m_Owner);
  EXPECT_EQ(m_FSM.CurrentState(), nullptr);
  EXPECT_EQ(m_FSM.m_pPreviousState, nullptr);
  EXPECT_EQ(m_FSM.m_pNextState, nullptr);
  EXPECT_EQ(m_FSM.m_pGlobalState, nullptr);
  EXPECT_TRUE(m_FSM.IsState(nullptr));
  EXPECT_FALSE(m_FSM.IsState(&m_Idle));
  tTelegram Msg = Message();
  // With neither a current nor a global state there is nobody to take the message, so the answer
  // is false.
  EXPECT_FALSE(m_FSM.HandleMessage(Msg));
  m_FSM.Update();
  EXPECT_TRUE(m_Log.empty());
}

TEST_F(StateMachine, ChangeState) {
  m_FSM.ChangeState(&m_Idle);
  m_FSM.ChangeState(&m_Walk);
  // The first change has no state to leave, so the log starts with Idle.Enter and holds no Exit
  // before it.
  EXPECT_EQ(m_Log, (tLog{"Idle.Enter", "Idle.Exit", "Walk.Enter"}));
  EXPECT_EQ(m_FSM.m_pPreviousState, &m_Idle);
  EXPECT_TRUE(m_FSM.IsState(&m_Walk));

  m_Log.clear();
  m_FSM.ChangeState(&m_Walk);
  EXPECT_EQ(m_Log, (tLog{"Walk.Exit", "Walk.Enter"})) << "a change to the current state leaves and enters it";
  EXPECT_EQ(m_FSM.m_pPreviousState, &m_Walk);
  EXPECT_EQ(m_FSM.CurrentState(), &m_Walk);
}

TEST_F(StateMachine, WithoutACurrentStateOnlyTheGlobalStateRuns) {
  m_FSM.ChangeState(&m_Walk);
  // The global state is set by a plain assignment, so its Enter does not run.
  m_FSM.m_pGlobalState = &m_Global;
  m_Log.clear();
  m_FSM.ChangeState(nullptr);
  EXPECT_EQ(m_Log, (tLog{"Walk.Exit"}));
  EXPECT_TRUE(m_FSM.IsState(nullptr));

  m_Log.clear();
  m_FSM.Update();
  tTelegram Msg = Message();
  EXPECT_TRUE(m_FSM.HandleMessage(Msg));
  EXPECT_EQ(m_Log, (tLog{"Global.Execute", "Global.OnMessage"}));
}

TEST_F(StateMachine, UpdateRunsTheGlobalStateFirst) {
  m_FSM.ChangeState(&m_Idle);
  m_FSM.m_pGlobalState = &m_Global;
  m_Log.clear();
  m_FSM.Update();
  EXPECT_EQ(m_Log, (tLog{"Global.Execute", "Idle.Execute"}));

  // A change made by the global state is the one whose Execute runs.
  m_Global.m_OnExecute = [this](tOwner*) { m_FSM.ChangeState(&m_Walk); };
  m_Log.clear();
  m_FSM.Update();
  // Idle.Execute is absent: the current state is looked up only after the global state has
  // executed, and by then it is Walk.
  EXPECT_EQ(m_Log, (tLog{"Global.Execute", "Idle.Exit", "Walk.Enter", "Walk.Execute"}));
}

TEST_F(StateMachine, APendingChangeIsMadeAtTheEndOfUpdate) {
  m_FSM.ChangeState(&m_Idle);
  // Writing m_pNextState only asks for a change, whereas ChangeState makes it at once. Update
  // carries it out only if it differs from the current state.
  m_FSM.m_pNextState = &m_Idle;
  m_Log.clear();
  m_FSM.Update();
  EXPECT_EQ(m_Log, (tLog{"Idle.Execute"}));
  EXPECT_EQ(m_FSM.m_pNextState, &m_Idle) << "a pending change to the current state stays pending";

  m_FSM.m_pNextState = &m_Walk;
  m_Log.clear();
  m_FSM.Update();
  // Idle still executes once in the Update that replaces it, and Walk does not execute until the
  // next one.
  EXPECT_EQ(m_Log, (tLog{"Idle.Execute", "Idle.Exit", "Walk.Enter"}));
  EXPECT_EQ(m_FSM.m_pNextState, nullptr);
  EXPECT_EQ(m_FSM.CurrentState(), &m_Walk);
  EXPECT_EQ(m_FSM.m_pPreviousState, &m_Idle);
}

TEST_F(StateMachine, MessagesGoToTheCurrentStateThenTheGlobalOne) {
  struct tCase {
    const char* m_pName;
    bool m_bCurrentHandles, m_bGlobalHandles, m_bWithGlobal;
    bool m_bResult;
    tLog m_Offered;
  };
  const tCase Cases[] = {
      {"the current state handles it", true, true, true, true, {"Current.OnMessage"}},
      {"the current state declines", false, true, true, true, {"Current.OnMessage", "Global.OnMessage"}},
      {"neither handles it", false, false, true, false, {"Current.OnMessage", "Global.OnMessage"}},
      {"no global state", false, true, false, false, {"Current.OnMessage"}},
  };
  for (const tCase& c : Cases) {
    // Each case has its own owner and states, so its log stays apart from the fixture's.
    tOwner Owner;
    tRecordingState Current("Current", c.m_bCurrentHandles), Global("Global", c.m_bGlobalHandles);
    Owner.m_FSM.ChangeState(&Current);
    // Without this the machine's global state stays null, so m_bGlobalHandles has no effect in the
    // last case and the result is false.
    if (c.m_bWithGlobal) Owner.m_FSM.m_pGlobalState = &Global;
    // Drops the Enter entry of the change above, leaving only the states that were offered the
    // message.
    Owner.m_Log.clear();
    tTelegram Msg = Message();
    EXPECT_EQ(Owner.m_FSM.HandleMessage(Msg), c.m_bResult) << c.m_pName;
    EXPECT_EQ(Owner.m_Log, c.m_Offered) << c.m_pName;
  }
}

}  // namespace

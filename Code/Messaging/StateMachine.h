// State machines: tStateMachine<T> drives states derived from tState<T>,
// where T is the owner class.  States are stateless singletons whose every
// operation receives the owner, so one state object serves every machine of
// that owner type; per-machine data lives in the owner.
//
//   class tIdle : public tState<tMascot> {
//    public:
//     static tIdle* Instance() { static tIdle s_State; return &s_State; }
//     const char* Descrip() override { return "Idling State"; }
//     bool OnMessage(tMascot* pOwner, tTelegram& Msg) override { return false; }
//     void Enter(tMascot* pOwner) override {}
//     void Execute(tMascot* pOwner) override {}
//     void Exit(tMascot* pOwner) override {}
//   };
//
//   tStateMachine<tMascot> m_FSM{this};            // in the owner
//   m_FSM.ChangeState(tIdle::Instance());          // Exit of the old, Enter of the new
//   m_FSM.Update();                                // once a frame
//   return m_FSM.HandleMessage(Msg);               // the owner's HandleMessage
//
// The owner may also set m_pGlobalState (executed and offered messages
// besides the current state) and m_pNextState (a change made at the end of
// the next Update).  Main thread only; header-only.
#pragma once

#include "Messaging/MessageEntity.h"

template <typename T>
class tState {
 public:
  // The state's description text.
  virtual const char* Descrip() = 0;
  // True when the state handled the message.
  virtual bool OnMessage(T* pOwner, tTelegram& Msg) = 0;
  virtual void Enter(T* pOwner) = 0;
  virtual void Execute(T* pOwner) = 0;
  virtual void Exit(T* pOwner) = 0;
  virtual ~tState() {}
};

template <typename T>
class tStateMachine {
 public:
  explicit tStateMachine(T* pOwner)
      : m_pOwner(pOwner),
        m_pNextState(nullptr),
        m_pCurrentState(nullptr),
        m_pPreviousState(nullptr),
        m_pGlobalState(nullptr) {}

  // Runs the current state's Exit and the new state's Enter (also when they
  // are the same state); null leaves the machine without a current state.
  void ChangeState(tState<T>* pNewState) {
    m_pPreviousState = m_pCurrentState;
    if (m_pCurrentState) m_pCurrentState->Exit(m_pOwner);
    m_pCurrentState = pNewState;
    if (m_pCurrentState) m_pCurrentState->Enter(m_pOwner);
  }

  tState<T>* CurrentState() const { return m_pCurrentState; }
  // Null before the first change is the current state.
  bool IsState(const tState<T>* pState) const { return pState == CurrentState(); }

  // The global state's Execute, then the current state's (a change made by
  // the global state is the one that runs), then a pending change: one to a
  // state other than the current one is made and cleared, one to the current
  // state stays pending.
  void Update() {
    if (m_pGlobalState) m_pGlobalState->Execute(m_pOwner);
    if (m_pCurrentState) m_pCurrentState->Execute(m_pOwner);
    if (m_pNextState && m_pNextState != m_pCurrentState) {
      ChangeState(m_pNextState);
      m_pNextState = nullptr;
    }
  }

  // Offers the message to the current state, then, when it declines, to the
  // global state; true when one of them handled it.
  bool HandleMessage(tTelegram& Msg) {
    if (m_pCurrentState && m_pCurrentState->OnMessage(m_pOwner, Msg)) return true;
    if (m_pGlobalState && m_pGlobalState->OnMessage(m_pOwner, Msg)) return true;
    return false;
  }

  T* m_pOwner;
  tState<T>* m_pNextState;  // a change for the end of the next Update; null: none
  tState<T>* m_pCurrentState;
  tState<T>* m_pPreviousState;  // current before the last ChangeState
  tState<T>* m_pGlobalState;    // null: none
};

// The mascot's command states: one per way of living (idling on the menus,
// getting ready to walk, walking, hosting the card game, standing in a quiz
// score widget or in team select).  The card-game, quiz and team-select
// states turn the mascot's pending command (tMascot::Play,
// tMascot::SetCommandState) into commands and control variables of that
// mode's state graph; the graph's data plays the animations.
//
//   pMascot->GetStateMachine()->ChangeState(tMascotStates::tZanticState::Instance());
//   pMascot->Play(tMascot::ZA_JUMP_CARD_STATE, 2);   // "jump_card_3" on the next update
//
// The states are stateless singletons (built on first use) and handle no
// messages.  Main thread only.
#pragma once

#include "Mascot/Mascot.h"
#include "Messaging/StateMachine.h"

namespace tMascotStates {

#define ORBIAN_MASCOT_STATE(Class)                        \
  class Class : public tState<tMascot> {                  \
   public:                                                \
    static Class* Instance();                             \
    const char* Descrip() override;                       \
    bool OnMessage(tMascot*, tTelegram&) override { return false; } \
    void Enter(tMascot* pMascot) override;                \
    void Execute(tMascot* pMascot) override;              \
    void Exit(tMascot* pMascot) override;                 \
  };

ORBIAN_MASCOT_STATE(tMascotIdle)
ORBIAN_MASCOT_STATE(tMascotPreWalk)
ORBIAN_MASCOT_STATE(tMascotWalk)
// The card-game command state; in the release build it also slides the
// frog into the upper card-game slot when the card game asks for it.
class tZanticState : public tState<tMascot> {
 public:
  static tZanticState* Instance();
  const char* Descrip() override;
  bool OnMessage(tMascot*, tTelegram&) override { return false; }
  void Enter(tMascot* pMascot) override;
  void Execute(tMascot* pMascot) override;
  void Exit(tMascot* pMascot) override;

  // How long the slide takes and where it ends.
  static constexpr float SLIDE_MS = 4000.0f;
  static constexpr float UPPER_SLOT_Y = -48.0f;

  bool m_Blend = false;            // a slide to the upper slot is running
  float m_DiffY = 0.0f;            // its vertical distance
  float m_BlendStartTime = 0.0f;   // milliseconds since it began

 private:
  void SlideToUpperSlot(tMascot* pMascot);
};
ORBIAN_MASCOT_STATE(tQuizState)
ORBIAN_MASCOT_STATE(tTeamSelect)

// The card position value of a card character: 0.5 ... 3.5 for '1' ... '4',
// 0.0 for any other.
float CardPositionValue(char Card);
// The card character of a command parameter: '1' ... '4' for 0 ... 3, else '1'.
char CardCharacter(int32_t Parameter);

}  // namespace tMascotStates

namespace tMascotAnimStates {

ORBIAN_MASCOT_STATE(tIdle)
ORBIAN_MASCOT_STATE(tStop)
ORBIAN_MASCOT_STATE(tMovement)
ORBIAN_MASCOT_STATE(tRotateRight)
ORBIAN_MASCOT_STATE(tRotateLeft)
ORBIAN_MASCOT_STATE(tJump)
ORBIAN_MASCOT_STATE(tJumpOff)

// One turn step to the right or left: the command sent and the angle that
// remains, from the mascot's remaining angle.
void TriggerRight(tMascot* pMascot);
void TriggerLeft(tMascot* pMascot);

}  // namespace tMascotAnimStates

#undef ORBIAN_MASCOT_STATE

// The singleton and description text of a state class (in its source).
#define ORBIAN_MASCOT_STATE_INSTANCE(Class, Text) \
  Class* Class::Instance() {                      \
    static Class s_State;                         \
    return &s_State;                              \
  }                                               \
  const char* Class::Descrip() { return Text; }

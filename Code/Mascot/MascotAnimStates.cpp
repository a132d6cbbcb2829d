// The mascot's movement animation states: turning on the spot in 45- and
// 90-degree steps, walking with a steering value, stopping, jumping along
// the path and hopping off a control.
#include "Mascot/MascotAI.h"
#include "Mascot/MascotStates.h"
#include "QFAnimBlender/QFStateGraph.h"

namespace tMascotAnimStates {

ORBIAN_MASCOT_STATE_INSTANCE(tIdle, "Idle")
ORBIAN_MASCOT_STATE_INSTANCE(tStop, "Stop")
ORBIAN_MASCOT_STATE_INSTANCE(tMovement, "Movement")
ORBIAN_MASCOT_STATE_INSTANCE(tRotateRight, "Rotate Right")
ORBIAN_MASCOT_STATE_INSTANCE(tRotateLeft, "Rotate Left")
ORBIAN_MASCOT_STATE_INSTANCE(tJump, "Jump")
ORBIAN_MASCOT_STATE_INSTANCE(tJumpOff, "JumpOff")

// Steering: "direction" moves this share of the way to its aim each frame,
// and a steering angle of this many degrees asks for the variable's maximum.
constexpr float STEER_RATE = 0.1f;
constexpr float STEER_FULL_ANGLE = 55.0f;

void tIdle::Enter(tMascot* pMascot) { pMascot->SetVariable("idle", 1.0f); }
void tIdle::Execute(tMascot*) {}
void tIdle::Exit(tMascot*) {}

void tStop::Enter(tMascot*) {}
void tStop::Execute(tMascot* pMascot) {
  if (pMascot->IsCurrentNode("movement"))
    pMascot->SendCommand("Stop");
  else if (pMascot->IsCurrentNode("idle"))
    pMascot->GetStateMachine()->ChangeState(tMascotStates::tMascotWalk::Instance());
}
void tStop::Exit(tMascot*) {}

// A turn step: a 45-degree turn less the part not wanted, or a whole 90 or
// 45 while more than that remains.
void TriggerRight(tMascot* pMascot) {
  const float Angle = pMascot->GetRotateAngle();
  if (Angle < 45.0f) {
    pMascot->SetRotateAngle(0.0f);
    pMascot->SetVariable("direction_adjust", 45.0f - Angle);
    pMascot->SendCommand("TurnRight45");
  } else if (Angle > 90.0f) {
    pMascot->SetRotateAngle(Angle - 90.0f);
    pMascot->SendCommand("TurnRight90");
    pMascot->SetVariable("direction_adjust", 0.0f);
  } else {
    pMascot->SetRotateAngle(Angle - 45.0f);
    pMascot->SendCommand("TurnRight45");
    pMascot->SetVariable("direction_adjust", 0.0f);
  }
}

void TriggerLeft(tMascot* pMascot) {
  const float Angle = pMascot->GetRotateAngle();
  if (Angle > -45.0f) {
    pMascot->SetRotateAngle(0.0f);
    pMascot->SetVariable("direction_adjust", -45.0f - Angle);
    pMascot->SendCommand("TurnLeft45");
  } else if (Angle < -90.0f) {
    pMascot->SetRotateAngle(Angle + 90.0f);
    pMascot->SendCommand("TurnLeft90");
    pMascot->SetVariable("direction_adjust", 0.0f);
  } else {
    pMascot->SetRotateAngle(Angle + 45.0f);
    pMascot->SendCommand("TurnLeft45");
    pMascot->SetVariable("direction_adjust", 0.0f);
  }
}

void tRotateRight::Enter(tMascot* pMascot) { TriggerRight(pMascot); }
void tRotateRight::Execute(tMascot* pMascot) {
  if (!pMascot->IsCurrentNode("idle")) return;
  // A negative angle (set by something else meanwhile) neither turns nor ends.
  if (pMascot->GetRotateAngle() > 0.0f)
    TriggerRight(pMascot);
  else if (pMascot->GetRotateAngle() == 0.0f)
    pMascot->GetAnimStateMachine()->ChangeState(tIdle::Instance());
}
void tRotateRight::Exit(tMascot*) {}

void tRotateLeft::Enter(tMascot* pMascot) { TriggerLeft(pMascot); }
void tRotateLeft::Execute(tMascot* pMascot) {
  if (!pMascot->IsCurrentNode("idle")) return;
  if (pMascot->GetRotateAngle() < 0.0f)
    TriggerLeft(pMascot);
  else if (pMascot->GetRotateAngle() == 0.0f)
    pMascot->GetAnimStateMachine()->ChangeState(tIdle::Instance());
}
void tRotateLeft::Exit(tMascot*) {}

void tMovement::Enter(tMascot* pMascot) {
  pMascot->SendCommand("Go");
  pMascot->SetVariable("direction_adjust", 0.0f);
}
void tMovement::Execute(tMascot* pMascot) {
  tMascotAI* pAI = pMascot->GetAI();
  if (!pAI) return;
  const float Steer = pAI->ComputeRotateAngle();
  const float Value = pMascot->GetVariable("direction");
  const float Aim = Steer / STEER_FULL_ANGLE * pMascot->GetVariableMax("direction");
  pMascot->SetVariable("direction", Value + STEER_RATE * (Aim - Value));
  if (pAI->HasReachedDestination()) pAI->Reset();
}
void tMovement::Exit(tMascot*) {}

void tJump::Enter(tMascot* pMascot) { pMascot->SendCommand("Jump"); }
void tJump::Execute(tMascot*) {}
void tJump::Exit(tMascot*) {}

void tJumpOff::Enter(tMascot*) {}
void tJumpOff::Execute(tMascot* pMascot) {
  tMascotAI* pAI = pMascot->GetAI();
  if (!pAI) return;
  if (pAI->GetNumJumpsToReachSafeLocation() == 0) {
    pAI->Reset();
  } else if (pMascot->IsCurrentNode("idle") || pMascot->IsCurrentNode("jump")) {
    pMascot->SendCommand("jump_quick_in");
    pAI->ReduceNumJumpsToReachSafeLocation();
  }
}
void tJumpOff::Exit(tMascot*) {}

}  // namespace tMascotAnimStates

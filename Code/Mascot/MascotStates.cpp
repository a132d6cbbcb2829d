// The mascot's command states.
#include "Mascot/MascotStates.h"

#include <cstdio>

#include "Mascot/MascotAI.h"
#include "MenuLib/MenuLib.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"

namespace tMascotStates {

// Runs the mascot one update at a time through its states' Execute methods. The walking states
// look at the graph's current node and the remaining turn angle and pass the work to animation
// states, which send the movement commands. The card-game and quiz states translate a pending
// command into graph commands and variables and clear it once handled, while team select acts on
// its command again at each update. The state objects are shared singletons, and the progress of
// the card game's slide lives in one of them.
ORBIAN_MASCOT_STATE_INSTANCE(tMascotIdle, "Idle")
ORBIAN_MASCOT_STATE_INSTANCE(tMascotPreWalk, "PreWalk")
ORBIAN_MASCOT_STATE_INSTANCE(tMascotWalk, "Walk")
ORBIAN_MASCOT_STATE_INSTANCE(tZanticState, "Zantic")
ORBIAN_MASCOT_STATE_INSTANCE(tQuizState, "Quiz")
ORBIAN_MASCOT_STATE_INSTANCE(tTeamSelect, "TeamSelect")

float CardPositionValue(char Card) {
  switch (Card) {
    case '1': return 0.5f;
    case '2': return 1.5f;
    case '3': return 2.5f;
    case '4': return 3.5f;
    // The card-game state takes its characters from CardCharacter, which yields only '1' to '4',
    // so its calls never end here.
    default: return 0.0f;
  }
}

char CardCharacter(int32_t Parameter) {
  // Parameter 2 gives '3'. Falling back to '1' for -1 or 7 keeps the command names built from the
  // result within the four cards.
  return (Parameter >= 0 && Parameter <= 3) ? static_cast<char>('1' + Parameter) : '1';
}

// --- Menus ---
void tMascotIdle::Enter(tMascot*) {}
void tMascotIdle::Execute(tMascot*) {}
void tMascotIdle::Exit(tMascot*) {}

void tMascotPreWalk::Enter(tMascot*) {}
void tMascotPreWalk::Execute(tMascot* pMascot) {
  // tStop does the rest: it sends "Stop" while the graph is in movement and, once it is at idle,
  // changes the command state to tMascotWalk, which ends this state. Repeating the change each
  // update loses nothing, as tStop's Enter and Exit are empty.
  if (pMascot->IsCurrentNode("movement") || pMascot->IsCurrentNode("idle"))
    pMascot->GetAnimStateMachine()->ChangeState(tMascotAnimStates::tStop::Instance());
}
void tMascotPreWalk::Exit(tMascot*) {}

void tMascotWalk::Enter(tMascot* pMascot) {
  tStateMachine<tMascot>* pAnim = pMascot->GetAnimStateMachine();
  // The chosen state's Enter sends the first turn step at once. An angle of 100 sends
  // "TurnRight90" and leaves 10, then "TurnRight45" with a direction_adjust of 35. Zero counts as
  // a right turn and sends "TurnRight45" with an adjustment of 45.
  if (pMascot->GetRotateAngle() < 0.0f)
    pAnim->ChangeState(tMascotAnimStates::tRotateLeft::Instance());
  else
    pAnim->ChangeState(tMascotAnimStates::tRotateRight::Instance());
}
void tMascotWalk::Execute(tMascot* pMascot) {
  tMascotAI* pAI = pMascot->GetAI();
  // Only the main mascot walks; a walk state on another one does nothing.
  if (!pAI) {
    QFFAIL("A mascot without a walking AI cannot walk");
    return;
  }
  // The angle becomes zero when the last turn step is sent, not when it has played, so the node
  // tests below are still needed before walking on.
  if (pMascot->GetRotateAngle() != 0.0f) return;
  // While the graph stays at idle, every update makes the change again, and the Enter of tJump or
  // tMovement repeats its command.
  if (pMascot->IsCurrentNode("idle")) {
    if (pAI->CanJump())
      pMascot->GetAnimStateMachine()->ChangeState(tMascotAnimStates::tJump::Instance());
    else
      pMascot->GetAnimStateMachine()->ChangeState(tMascotAnimStates::tMovement::Instance());
  } else if (pMascot->IsCurrentNode("movement") && pAI->CanJump()) {
    pAI->PrepareMovement();
  }
}
void tMascotWalk::Exit(tMascot*) {}

// --- Card game ---
void tZanticState::Enter(tMascot* pMascot) {
  // A slide left running by the last card game ends here: the rules place
  // the frog anew.
  m_Blend = false;
  m_BlendStartTime = 0.0f;
  pMascot->SetVariable("idle", tMascot::ZANTIC_IDLE_VALUE);
}

// A linear slide: each update moves Y by its share of m_DiffY. From Y = 12 the distance is -60, so
// a 16 ms step moves the frog by -0.24.
void tZanticState::SlideToUpperSlot(tMascot* pMascot) {
  tZanticMgr* pMgr = tZanticMgr::Instance();
  tQFStateGraph* pGraph = pMascot->GetStateGraph(tMascot::MODE_ZANTIC);
  // A slide starts only with the graph settled in idle as its single listed state, and never while
  // another slide runs, which would measure the distance afresh.
  if (!m_Blend && pGraph && pGraph->GetNumStatesInList() == 1 && pMascot->IsNode(pGraph, "idle") &&
      pMgr->GetMascotPos() == tZanticMgr::MASCOT_POS_TOP && pMgr->IsPosCorrectionNeeded()) {
    m_Blend = true;
    m_BlendStartTime = 0.0f;
    m_DiffY = UPPER_SLOT_Y - pMascot->GetDisplayFrame().m_Position.Y;
    // The request is used up at the start; left set, it would begin another slide as soon as this
    // one ended.
    pMgr->ClearPosCorrectionNeeded();
  }
  if (!m_Blend) return;
  qfvector& rPosition = pMascot->GetDisplayFrame().m_Position;
  // The test lets a step run at exactly 4000 ms: with 16 ms steps the 251st still moves, past the
  // slot by 0.24. The update after it takes the other branch, which sets the exact height and ends
  // the slide.
  if (m_BlendStartTime <= SLIDE_MS) {
    const float Step = tMenuLib::Get()->GetTimeStepMS();
    rPosition.Y += Step / SLIDE_MS * m_DiffY;
    m_BlendStartTime += Step;
  } else {
    m_Blend = false;
    rPosition.Y = UPPER_SLOT_Y;
  }
}

namespace {

// The card-game graph's node "card_N_idle_K" for some N of 1 to 4.
bool IsOnCardIdle(tMascot* pMascot, int32_t K) {
  char Name[32];
  for (int32_t Card = 1; Card <= 4; ++Card) {
    std::snprintf(Name, sizeof(Name), "card_%d_idle_%d", static_cast<int>(Card), static_cast<int>(K));
    if (pMascot->IsCurrentNode(Name)) return true;
  }
  return false;
}

void SendWithCard(tMascot* pMascot, const char* pFormat, char Card) {
  char Command[32];
  // pFormat must hold exactly one %c; text beyond 31 characters would be cut.
  std::snprintf(Command, sizeof(Command), pFormat, Card);
  pMascot->SendCommand(Command);
}

}  // namespace

void tZanticState::Execute(tMascot* pMascot) {
  const char Card = CardCharacter(pMascot->GetCommandParameter());
  // The jump-and-point sequence waits here across updates: idle 1 on a card leads to
  // "change_idle", idle 2 to "point". Until a node is reached, the switch below returns by its
  // default and keeps the command state. The card is read from the parameter at each update, so
  // the parameter must hold until then.
  if (pMascot->GetCommandState() == tMascot::ZA_JUMPING_STATE && IsOnCardIdle(pMascot, 1)) {
    SendWithCard(pMascot, "change_idle_%c", Card);
    pMascot->SetCommandState(tMascot::ZA_POINTING_STATE);
  }
  if (pMascot->GetCommandState() == tMascot::ZA_POINTING_STATE && IsOnCardIdle(pMascot, 2)) {
    pMascot->SendCommand("point");
    pMascot->SetCommandState(tMascot::DO_NOTHING_STATE);
  }
#if ORBIAN_RELEASE_BUILD
  SlideToUpperSlot(pMascot);
#endif

  const char* pCommand = nullptr;
  switch (pMascot->GetCommandState()) {
    case tMascot::ZA_GO_FWD_STATE: pCommand = "go_fwd"; break;
    case tMascot::ZA_GO_BACK_STATE: pCommand = "go_back"; break;
    case tMascot::ZA_JUMP_CARD_STATE: SendWithCard(pMascot, "jump_card_%c", Card); break;
    case tMascot::ZA_OFF_CARD_STATE: SendWithCard(pMascot, "off_card_%c", Card); break;
    case tMascot::ZA_JUMP_CARD_AND_POINT_STATE:
      // Two steps follow: "change_idle_%c" on the card, then "point".
      SendWithCard(pMascot, "jump_card_%c", Card);
      // Returning here skips the reset at the end, which would drop the sequence before its second
      // step.
      pMascot->SetCommandState(tMascot::ZA_JUMPING_STATE);
      return;
    case tMascot::ZA_BE_SAD_STATE: pCommand = "hand_lose_in"; break;
    case tMascot::ZA_BE_SAD_SHORT_STATE: pCommand = "hand_lose_in_2"; break;
    case tMascot::ZA_BE_NORMAL_STATE: pCommand = "hand_lose_out"; break;
    case tMascot::ZA_BE_HAPPY_STATE: pCommand = "hand_win_in"; break;
    case tMascot::ZA_BE_NEUTRAL_STATE: pCommand = "hand_draw_in"; break;
    case tMascot::ZA_RESOLVE_TO_BOX_STATE:
      pMascot->SendCommand("card_box");
      pMascot->SetVariable("player", CardPositionValue(Card));
      break;
    case tMascot::ZA_ROUND_WIN_STATE: pCommand = "game_win_in"; break;
    case tMascot::ZA_ROUND_LOSE_STATE: pCommand = "game_lose_in"; break;
    case tMascot::ZA_ROUND_DRAW_STATE: pCommand = "game_draw_in"; break;
    case tMascot::ZA_GAME_OVER_STATE:
      pMascot->SendCommand("game_over");
      pMascot->SetVariable("player", CardPositionValue(Card));
      break;
    case tMascot::ZA_GAME_CELEBRATION_STATE:
      pMascot->SetVariable("player", CardPositionValue(Card));
      pMascot->SendCommand("celebrate");
      break;
    case tMascot::ZA_YAWN_STATE:
      pMascot->SetVariable("yawn", static_cast<float>(QFAlgebra_Rnd(2)));
      pMascot->SendCommand("yawn_in");
      break;
    case tMascot::ZA_START_GAME_JUMP_OFF_STATE: pCommand = "start_game_jump_off_in"; break;
    default:
      // Nothing pending, or a step of the jump-and-point above.
      return;
  }
  // Null when the case has sent its own command.
  if (pCommand) pMascot->SendCommand(pCommand);
  pMascot->SetCommandState(tMascot::DO_NOTHING_STATE);
}

void tZanticState::Exit(tMascot* pMascot) {
  // The card-game graph itself: the mode switch that exits this state has
  // already made another mode's graph current, and a card-game graph left on
  // a card or in its celebration would start the next card game there.
  tQFStateGraph* pGraph = pMascot->GetStateGraph(tMascot::MODE_ZANTIC);
  if (!pGraph || pMascot->IsNode(pGraph, "idle") || pMascot->IsNode(pGraph, "move_back") ||
      pMascot->IsNode(pGraph, "move_fwd"))
    return;
  pGraph->ChangeState("idle", 0.0f);
}

// --- Quiz score widgets ---
void tQuizState::Enter(tMascot* pMascot) { pMascot->SetVariable("idle", tMascot::ZANTIC_IDLE_VALUE); }

void tQuizState::Execute(tMascot* pMascot) {
  const char* pCommand = nullptr;
  switch (pMascot->GetCommandState()) {
    case tMascot::DO_NOTHING_STATE: return;
    case tMascot::QUIZ_CLICKED_STATE: pCommand = "clicked_in"; break;
    case tMascot::QUIZ_ANSWER_RIGHT_STATE: pCommand = "answer_right"; break;
    case tMascot::QUIZ_ANSWER_WRONG_STATE: pCommand = "answer_wrong"; break;
    case tMascot::QUIZ_SCREEN_OFF_STATE: pCommand = "screen_off"; break;
    case tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE:
      // From any other node nothing is sent, yet the command is cleared below, so the request does
      // not wait for a fitting node.
      if (pMascot->IsCurrentNode("screen_on_neutral"))
        pCommand = "screen_on";
      else if (pMascot->IsCurrentNode("hidden"))
        pCommand = "unhide_neutral";
      break;
    case tMascot::QUIZ_SCREEN_ON_ROUND_WIN_STATE: pCommand = "unhide_win_round"; break;
    case tMascot::QUIZ_SCREEN_ON_GAME_WIN_STATE: pCommand = "unhide_win_game"; break;
    case tMascot::QUIZ_SCREEN_ON_ROUND_LOSE_STATE: pCommand = "unhide_lose_round"; break;
    case tMascot::QUIZ_SCREEN_ON_GAME_LOSE_STATE: pCommand = "unhide_lose_game"; break;
    case tMascot::QUIZ_YAWN_STATE: pCommand = "yawn_in"; break;
    case tMascot::QUIZ_BE_HAPPY_STATE: pCommand = "be_happy"; break;
    case tMascot::QUIZ_BE_NORMAL_STATE: pCommand = "be_normal"; break;
    default:
      // Left pending: the score widget sent a command of another mode.
      QFFAILF("The quiz mascot has no command %d", static_cast<int>(pMascot->GetCommandState()));
      return;
  }
  if (pCommand) pMascot->SendCommand(pCommand);
  pMascot->SetCommandState(tMascot::DO_NOTHING_STATE);
}
void tQuizState::Exit(tMascot*) {}

// --- Team select: the commands are levels, held until the screen sets another ---
void tTeamSelect::Enter(tMascot*) {}
void tTeamSelect::Execute(tMascot* pMascot) {
  switch (pMascot->GetCommandState()) {
    case tMascot::DO_NOTHING_STATE:
    case tMascot::TEAM_SELECT_IDLE_STATE:
      pMascot->SetVariable("idle", 0.3f);
      // The node test keeps "deselect" from being sent at each update once the graph has left
      // select_idle.
      if (pMascot->IsCurrentNode("select_idle")) pMascot->SendCommand("deselect");
      break;
    case tMascot::TEAM_SELECT_HOVER_STATE:
      pMascot->SetVariable("idle", 1.0f);
      if (pMascot->IsCurrentNode("idle")) pMascot->SendCommand("select_transition");
      break;
    case tMascot::TEAM_SELECT_MULTI_HOVER_STATE:
      // Outside select_idle the command falls back to hover, whose case brings an idle graph
      // towards selection from the next update on. The multi-hover is then forgotten unless it is
      // set again.
      if (pMascot->IsCurrentNode("select_idle"))
        pMascot->SendCommand("select");
      else
        pMascot->SetCommandState(tMascot::TEAM_SELECT_HOVER_STATE);
      break;
    case tMascot::TEAM_SELECT_YAWN_STATE:
      // Without a node test, this is sent at every update for as long as the command is held.
      pMascot->SendCommand(pMascot->GetStateGraph(tMascot::MODE_TEAMSELECT), "yawn_in");
      break;
    default:
      QFFAILF("The team-select mascot has no command %d", static_cast<int>(pMascot->GetCommandState()));
      break;
  }
}
void tTeamSelect::Exit(tMascot*) {}

}  // namespace tMascotStates

// The question cycle: the states that carry one question from its
// appearance through the answers, the reveal, the marking and the scores to
// its departure, with the bet before a bet-your-life question and the theft
// after a theft question.
#include <cstdio>

#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "DB/DBEpisode.h"
#include "Globe/GlobeMgr.h"
#include "Main/Main.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFFMV/QFFMV.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "Quiz/QuestionType.h"
#include "Quiz/QuestionsAsked.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizStateSteps.h"
#include "Quiz/QuizStates.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"
#include "Util/Units.h"

using namespace QuizStateSteps;

namespace {
typedef tScreenQuestionTypeOne tQScreen;
typedef tScreenScoreWidget tWidget;

// The bet wait runs from the last bet, the answer wait from entering tAnswerScreen, and the theft
// wait from the steal. MoreThan is strict, so exactly 3000 ms still waits. The candidate time is a
// float because it is compared with a sum of frame times.
constexpr uint32_t BET_WAIT_MS = 3000;
constexpr uint32_t ANSWER_SCREEN_MS = 2000;
constexpr uint32_t THEFT_AFTER_MS = 1000;
constexpr float THEFT_CANDIDATE_MS = 800.0f;
constexpr int32_t NUM_BUTTONS = 5;  // answers 0 (the question's own) to 4

bool QuestionIs(tQuestionType* pQuestion, tDBQuestion::tQuestionType Type) {
  return pQuestion && pQuestion->GetQuestionType() == Type;
}
void HideAnswers() {
  for (int32_t Button = 0; Button < NUM_BUTTONS; ++Button) tQScreen::SetAnswerVisible(Button, false);
}
// An answer button enabled and not highlighted, its highlight kind wrong:
// the question screen shows the right answer by its kind, which only the
// question's own reveal (HighlightCorrectAnswers) or a right pick sets.
void PlainAnswer(int32_t Button) {
  tQScreen::SetAnswerDisabled(Button, false);
  tQScreen::SetAnswerHighlighted(Button, false, tQScreen::tHighLight_InCorrect);
}
// The four menu users' released masks, with ACTION_BUTTON1 taken out of each
// so that one press is used once.
// Whether any member of the team (team index) released one of the buttons.
uint32_t TeamPresses(int32_t Team) {
  // The masks are only read, not cleared as in GatherPresses, so a release stays visible to other
  // readers. The union means that one member's press counts for the whole team.
  tGameSessionTeam* pTeam = tGameSession::Get()->GetTeam(Team);
  if (!pTeam) return 0;
  uint32_t Mask = 0;
  for (int32_t m = 0; m < pTeam->GetCount(); ++m) {
    const tGameSessionTeam::tParticipant* pMember = pTeam->GetMember(m);
    const int32_t User = pMember ? pMember->ToMenuLibIndex() : -1;
    // A member bound to no menu user is skipped: -1 would read every user.
    if (User >= 0 && User < tMenuLib::MAXUSERS) Mask |= tMenuLib::Get()->GetReleasedButtons(User);
  }
  return Mask;
}
}  // namespace


// Each state object lives until the program ends, so fields such as m_BetPlaced and m_WinnerIndex
// keep their last values until Enter sets them again.
QUIZ_STATE_INSTANCE(tQuizBetYourLife)
QUIZ_STATE_INSTANCE(tQuizGotoQuestion)
QUIZ_STATE_INSTANCE(tRunQuestion)
QUIZ_STATE_INSTANCE(tPreAnswerNarration)
QUIZ_STATE_INSTANCE(tAnswerScreen)
QUIZ_STATE_INSTANCE(tQuizMarkTeams)
QUIZ_STATE_INSTANCE(tQuizTheftMode)
QUIZ_STATE_INSTANCE(tQuizScoreWidgetsUpdate)
QUIZ_STATE_INSTANCE(tQuizResultNarration)
QUIZ_STATE_INSTANCE(tQuizLeaveQuestion)

// --- tQuizBetYourLife (goes on while paused) ---

uint32_t tQuizBetYourLife::BetPoints(int32_t Level) {
  switch (Level) {
    case 2: return 40;
    case 3: return 60;
    case 4: return 100;
    default: return 20;
  }
}

void tQuizBetYourLife::Enter(tQuizEngine* pEngine) {
  // All four widgets are reset, whether or not their teams play. m_BetPlaced must be cleared here,
  // or bets from an earlier question would still count as placed.
  for (int32_t Team = 0; Team < 4; ++Team) {
    tWidget::SetWidgetBetScore(Team, BetPoints(1));
    m_BetPlaced[Team] = false;
  }
  // Answer buttons 1 to 4 serve as the bet choices and read 20, 40, 60 and 100.
  for (int32_t Answer = 1; Answer < NUM_BUTTONS; ++Answer) {
    tQScreen::SetAnswerVisible(Answer, true);
    PlainAnswer(Answer);
    char Text[16];
    std::snprintf(Text, sizeof(Text), "%d", static_cast<int>(BetPoints(Answer)));
    tQScreen::SetAnswerString(Answer, Text);
  }
  tQScreen::SetAnswerVisible(0, false);
  tWidget::SetBetPromptVisible(true);
  tQFText* pText = tMain::GetMainText();
  tWidget::SetHeaderText(pText ? pText->MessageLookUp("ROUND_MODE_PLACE_YOUR_BET") : "");
  tWidget::SetEndOfRoundPanel(true);
  tWidget::SetEndOfRoundSpacer(false);
  tWidget::HideAllEndRoundAwards();
  tQuestionType* pQuestion = Current(pEngine);
  const tDBQuestion* pDB = pQuestion ? pQuestion->GetDBQuestion() : nullptr;
  const tDBEpisode* pEpisode = pDB ? pDB->GetEpisode() : nullptr;
  QFASSERTL(pEpisode, ASSERT_DEFAULT, "Bet-your-life question without an episode");
  const char* pName = pEpisode ? pEpisode->GetName() : nullptr;
  tQScreen::SetQuestionString(pName ? pName : "");
  // The line shows that name: the round's introduction hid it, and without
  // it the screen stands empty once every team has bet.
  tQScreen::SetQuestionVisible(true);
  pEngine->GetQuizSound()->PlayPlaceBetNarration();
}

void tQuizBetYourLife::Execute(tQuizEngine* pEngine) {
  // Pads are read only until the last team has bet. From then on the state waits out BET_WAIT_MS
  // from the time stamp that SetBetValue wrote with the final bet.
  if (!BettingComplete()) {
    ProcessPadEntry();
    return;
  }
  if (!MoreThan(pEngine, BET_WAIT_MS)) return;
  pEngine->GetFSM()->ChangeState(tQuizGotoQuestion::Instance());
  for (int32_t Team = 0; Team < 4; ++Team) tWidget::SetWidgetBetHighLight(false, Team, tWidget::tHighLight_Correct);
}

void tQuizBetYourLife::Exit(tQuizEngine*) {
  tWidget::SetBetPromptVisible(false);
  tWidget::SetEndOfRoundPanel(false);
}

void tQuizBetYourLife::BetPlaced(int32_t AnswerNum, int32_t TeamIndex) {
  if (TeamIndex < 0 || TeamIndex >= 4 || m_BetPlaced[TeamIndex]) return;
  // The flag has to be set before SetBetValue, which asks BettingComplete whether this was the
  // last bet. In the other order the last bet would not stamp the time, and the wait in Execute
  // would run from an older stamp.
  m_BetPlaced[TeamIndex] = true;
  SetBetValue(static_cast<uint32_t>(TeamIndex), static_cast<uint32_t>(AnswerNum));
  tWidget::PlaySelectAnimForMascot(TeamIndex);
  if (BettingComplete())
    for (int32_t Button = 0; Button < NUM_BUTTONS; ++Button) tQScreen::SetAnswerVisible(Button, false);
}

void tQuizBetYourLife::SetBetValue(uint32_t TeamIndex, uint32_t Level) {
  if (TeamIndex >= 4) return;
  const int32_t Team = static_cast<int32_t>(TeamIndex);
  tWidget::SetWidgetBetScore(Team, BetPoints(static_cast<int32_t>(Level)));
  tWidget::SetWidgetBetOn(Team, true);
  tWidget::SetWidgetBetVisible(Team, true);
  // Only the bet that completes the set starts the wait; earlier bets leave the time stamp alone.
  if (BettingComplete()) tQuizEngine::Instance()->SetTimeStamp(QFSys_GetTime());
}

bool tQuizBetYourLife::BettingComplete() {
  tGameSession* pSession = tGameSession::Get();
  const int32_t NumTeams = tQuizEngine::Instance()->GetNumTeams();
  // Positions are turned into team indexes because m_BetPlaced is indexed by team: if teams 0 and
  // 2 play, position 1 checks entry 2. Positions without a team are skipped, so with no teams at
  // all betting counts as complete.
  for (int32_t n = 0; n < NumTeams; ++n) {
    const tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(n);
    if (pTeam && !HasBet(pTeam->GetIndex())) return false;
  }
  return true;
}

void tQuizBetYourLife::ProcessPadEntry() {
  const int32_t NumTeams = tQuizEngine::Instance()->GetNumTeams();
  for (int32_t n = 0; n < NumTeams; ++n) {
    const int32_t Team = TeamAt(n);
    if (Team < 0) continue;
    tGameSessionTeam* pTeam = tGameSession::Get()->GetTeam(Team);
    for (int32_t m = 0; pTeam && m < pTeam->GetCount(); ++m) {
      const tGameSessionTeam::tParticipant* pMember = pTeam->GetMember(m);
      const int32_t User = pMember ? pMember->ToMenuLibIndex() : -1;
      if (User < 0 || User >= tMenuLib::MAXUSERS) continue;
      // The mask is not cleared after use; BetPlaced ignores a team that has already bet. When two
      // members press in the same frame, the one earlier in the team's list decides.
      const uint32_t Mask = tMenuLib::Get()->GetReleasedButtons(User);
      int32_t Level = 0;
      // One level is taken per member, tested in this order: down and up released together give
      // level 1.
      if (Mask & tQFInput::ACTION_DOWN)
        Level = 1;
      else if (Mask & tQFInput::ACTION_RIGHT)
        Level = 2;
      else if (Mask & tQFInput::ACTION_LEFT)
        Level = 3;
      else if (Mask & tQFInput::ACTION_UP)
        Level = 4;
      if (Level) BetPlaced(Level, Team);
    }
  }
}

// --- tQuizGotoQuestion ---

void tQuizGotoQuestion::Enter(tQuizEngine* pEngine) {
  tMenuLib::SetAllowNextPrevButtons(false);
  tQuestionType* pQuestion = Current(pEngine);
  if (!pQuestion) return;
  // This also undoes what betting or the previous question left on the buttons, so no highlight
  // carries over into the new question.
  for (int32_t Answer = 1; Answer < NUM_BUTTONS; ++Answer) PlainAnswer(Answer);
  tQScreen::ResetAllAnswerImages();
  tQScreen::SetAnswerVisible(0, false);
  // The quiz's question joins the asked record now that it is asked (the
  // draws that play threw away never reach it).
  if (pEngine->isQuizMode()) tQuestionsAsked::Instance()->AddQuestionAsked(pQuestion->GetDBQuestion());
  pQuestion->Setup();
  pEngine->AddQuestionTypeScreen(pQuestion->GetCurrentScreen());
  // A changed screen has its animation and image states set from 0 before the main opening plays.
  // An unchanged screen keeps them and plays the opening between questions, matching the choice of
  // closing animation in tQuizLeaveQuestion::Enter.
  if (pEngine->GetHasScreenChanged()) {
    tQScreen::SetAnimationState(0, false);
    tQScreen::SetAnimationStateTwo(0, false);
    tQScreen::SetImageState(0, false);
    pQuestion->PlayAnimation(tQuestionType::QA_TYPE_MAIN_ON);
  } else {
    pQuestion->PlayAnimation(tQuestionType::QA_TYPE_INTER_ON);
  }
  if (tMLScreen* pScreen = pEngine->GetCurrentQuestionScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  if (tMLScreen* pScreen = pEngine->GetQuizScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  // These two types register their pictures in tRunQuestion::Execute instead, once the question is
  // complete.
  if (!QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_FASTFOCUS) && !QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_WHATISIT))
    pQuestion->RegisterImagesWithGallery();
  // For the two clip types the next question is loaded by tQuizLeaveQuestion, after the clip's
  // stream has had time to end.
  if (!QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_MEMORYTEST) &&
      !QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_OBSERVATION))
    pEngine->LoadNextQuestion();
}

void tQuizGotoQuestion::Execute(tQuizEngine* pEngine) {
  if (pEngine->IsPaused()) return;
  tQuestionType* pQuestion = Current(pEngine);
  // UpdateWhileAnimating returns true while the opening still runs, so play starts on the first
  // frame it returns false.
  if (pQuestion && !pQuestion->UpdateWhileAnimating()) pEngine->GetFSM()->ChangeState(tRunQuestion::Instance());
}

void tQuizGotoQuestion::Exit(tQuizEngine*) {}

// --- tRunQuestion ---

void tRunQuestion::Enter(tQuizEngine* pEngine) {
  if (pEngine->isQuizMode()) tGlobeMgr::Instance()->ClearWindowAssetPaths();
}

void tRunQuestion::Execute(tQuizEngine* pEngine) {
  if (pEngine->IsPaused()) return;
  tQuestionType* pQuestion = Current(pEngine);
  // A speed of 0 alone is not enough: a clock that has run out also stands still, and the
  // CLOCK_END test keeps it from being started again.
  const bool bClockStopped = tWidget::GetTimerSpeed(tQuizEngine::MAIN_CLOCK) == 0 &&
                             tWidget::GetTimerValue(tQuizEngine::MAIN_CLOCK) != tQuizEngine::CLOCK_END;
  // The release build also runs the clocks in the quest (which never times out).
#if ORBIAN_RELEASE_BUILD
  const bool bMode = true;
#else
  const bool bMode = pEngine->isQuizMode();
#endif
  // The clocks wait until the answers have stopped moving. For the two clip types this state does
  // not start them.
  if (bClockStopped && !tQScreen::GetAnswersAnimating() && bMode &&
      !QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_MEMORYTEST) &&
      !QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_OBSERVATION))
    pEngine->StartTimers();
  if (!pQuestion) return;
  // The animation update comes first because a question may ignore screen events until it has run,
  // as tQuizSizeMeUp does through m_UpdatedAnim.
  pQuestion->UpdateWhileAnimating();
  pQuestion->RunLogic();
  // The time check follows RunLogic, so presses handled in the last frame still count. Running out
  // of time completes the question even when teams have not answered.
  if (pEngine->isQuizMode() && tWidget::IsTimeUp()) pQuestion->SetQuestionComplete(true);
  if (!pQuestion->GetQuestionComplete()) return;
  if (QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_FASTFOCUS) || QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_WHATISIT))
    pQuestion->RegisterImagesWithGallery();
  // The move to the next stage is left to the engine; this state makes no state change of its own.
  pEngine->NextQuestion();
}

void tRunQuestion::Exit(tQuizEngine*) {}

// --- tPreAnswerNarration ---

void tPreAnswerNarration::Enter(tQuizEngine* pEngine) {
  // The narration has to start here, since Execute leaves as soon as the narration is reported
  // finished.
  pEngine->GetQuizSound()->PlayPreAnswerRevealNarration();
  pEngine->SetTimeStamp(QFSys_GetTime());
}

void tPreAnswerNarration::Execute(tQuizEngine* pEngine) {
  QFASSERTL(pEngine->isQuizMode(), ASSERT_DEFAULT, "Pre-answer narration in the quest");
  if (pEngine->IsPaused()) return;
  if (Narration()->IsNarrationFinished()) pEngine->GetFSM()->ChangeState(tAnswerScreen::Instance());
}

void tPreAnswerNarration::Exit(tQuizEngine*) {}

// --- tAnswerScreen ---

void tAnswerScreen::Enter(tQuizEngine* pEngine) {
  tQuestionType* pQuestion = Current(pEngine);
  if (pQuestion) {
    if (pEngine->isQuizMode()) {
      pQuestion->HighlightCorrectAnswers();
      // The loop runs over answer positions, first to last, and GetTeamByAnswerOrder turns each
      // into the team whose icon is switched off.
      for (int32_t Order = 0; Order < pQuestion->GetNumTeamsAnswered(); ++Order)
        tWidget::SetIcon(pQuestion->GetTeamByAnswerOrder(Order), false);
    } else {
      pQuestion->HighlightSelectedAnswers();
    }
  }
  if (tMLScreen* pScreen = pEngine->GetCurrentQuestionScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  if (tMLScreen* pScreen = pEngine->GetQuizScreen()) pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  pEngine->SetTimeStamp(QFSys_GetTime());
}

void tAnswerScreen::Execute(tQuizEngine* pEngine) {
  if (pEngine->IsPaused()) return;
  // A reveal begun in Enter moves on only through this call. The marking and score states make it
  // too, so a reveal longer than ANSWER_SCREEN_MS can continue after this state.
  if (tQuestionType* pQuestion = Current(pEngine)) pQuestion->UpdateWhileAnimating();
  // The quest shows the answer's image and leaves on the first unpaused frame, while the quiz
  // holds the screen for more than 2000 ms. The image has to be handled before the state change,
  // because Exit clears the answer.
  if (!pEngine->isQuizMode()) {
    tAnswer* pAnswer = pEngine->GetAnswer();
    if (pAnswer && !pAnswer->GetIsloaded()) pAnswer->DisplayImage();
    for (int32_t Button = 0; Button < NUM_BUTTONS; ++Button) tQScreen::SetAnswerDisabled(Button, true);
    pEngine->GetFSM()->ChangeState(tQuizMarkTeams::Instance());
  } else if (MoreThan(pEngine, ANSWER_SCREEN_MS)) {
    pEngine->GetFSM()->ChangeState(tQuizMarkTeams::Instance());
  }
}

void tAnswerScreen::Exit(tQuizEngine* pEngine) {
  pEngine->ClearAnswer();
  if (!pEngine->isQuizMode()) pEngine->GotoQuestionScreen();
}

// --- tQuizMarkTeams ---

void tQuizMarkTeams::Enter(tQuizEngine* pEngine) {
  pEngine->MarkTeams();
  pEngine->SetTimeStamp(QFSys_GetTime());
}

void tQuizMarkTeams::Execute(tQuizEngine* pEngine) {
  if (pEngine->IsPaused()) return;
  // Marking is started once in Enter and only polled here; the question's animation keeps running
  // until it is done.
  if (!pEngine->MarkingDone()) {
    if (tQuestionType* pQuestion = Current(pEngine)) pQuestion->UpdateWhileAnimating();
    return;
  }
  // A theft needs a second team to steal from, so with one team a theft round goes straight to the
  // scores.
  const bool bTheft = pEngine->isQuizMode() && pEngine->GetNumTeams() > 1 && pEngine->GetQuiz() &&
                      pEngine->GetQuiz()->GetRoundMode() == tQuiz::ROUND_MODE_THEFT;
  if (bTheft) {
    // While any mascot is still moving the state stays, and the test is made again on the next
    // frame.
    if (tWidget::AllMascotsIdle()) pEngine->GetFSM()->ChangeState(tQuizTheftMode::Instance());
  } else {
    pEngine->GetFSM()->ChangeState(tQuizScoreWidgetsUpdate::Instance());
  }
}

void tQuizMarkTeams::Exit(tQuizEngine*) {}

// --- tQuizTheftMode (goes on while paused) ---

void tQuizTheftMode::HighLightTeam(bool bValue, uint32_t TeamIndex) {
  // The index is a team index, not a participating position, so callers convert with TeamAt first.
  // A missing team's -1 survives the trip through unsigned and arrives as -1 again.
  tWidget::SetTheftHighLight(bValue, static_cast<int32_t>(TeamIndex), tWidget::tHighLight_InCorrect);
}

void tQuizTheftMode::Enter(tQuizEngine* pEngine) {
  m_WinnerIndex = pEngine->GetTheftModeWinnerIndex();
  // No thief means there is nothing to choose, so the state hands over at once. Exit tests for -1
  // as well, so that no mascot is commanded in that case.
  if (m_WinnerIndex == -1) {
    pEngine->GetFSM()->ChangeState(tQuizScoreWidgetsUpdate::Instance());
    return;
  }
#if ORBIAN_RELEASE_BUILD
  tWidget::SetShowTheftPrompt(true);
#endif
  const int32_t NumTeams = pEngine->GetNumTeams();
  for (int32_t Team = 0; Team < 4; ++Team) tWidget::SetTheftHighLight(false, Team, tWidget::tHighLight_InCorrect);
  const int32_t Thief = TeamAt(m_WinnerIndex);
  QFASSERTL(Thief >= 0, ASSERT_DEFAULT, "The thief's team is missing");
  tWidget::SetTheftHighLight(true, Thief, tWidget::tHighLight_Correct);
  tWidget::SetMascotCommand(Thief, tMascot::QUIZ_BE_HAPPY_STATE);
  m_Timer = 0.0f;
  tWidget::SetEndOfRoundPanel(true);
  tWidget::SetContinuePrompt(true);
  // The first candidate is position 0, or position 1 when the thief stands at 0, so the thief is
  // not offered as its own victim.
  m_HighLightIndex = m_WinnerIndex == 0 ? 1u : 0u;
  HighLightTeam(true, static_cast<uint32_t>(TeamAt(static_cast<int32_t>(m_HighLightIndex))));
  for (int32_t n = 0; n < NumTeams; ++n) {
    const int32_t Team = TeamAt(n);
    tWidget::SetWidgetMainState(tWidget::WIDGET_ICON_NONE, Team);
    tWidget::SetWidgetDrawerOpen(true, Team, true, false);
  }
  pEngine->GetQuizSound()->PlayPreTheftNarration();
  // The tag holds the stage: 0 while the thief chooses, 1 once the points are taken and the
  // closing wait runs.
  pEngine->SetTagInt(0);
}

void tQuizTheftMode::Execute(tQuizEngine* pEngine) {
  if (tQuestionType* pQuestion = Current(pEngine)) pQuestion->UpdateWhileAnimating();
  const int32_t NumTeams = pEngine->GetNumTeams();
  if (pEngine->GetTagInt() == 0) {
    HideAnswers();
    tQScreen::SetQuestionString("");
    m_Timer += g_fFrameTime;
    if (TeamPresses(TeamAt(m_WinnerIndex)) & tQFInput::ACTION_BUTTON1) {
      pEngine->GetQuizSound()->PlayPointsStolen();
      // ScoreTheftMode takes participating positions, while the mascot and widget calls below take
      // team indexes; mixing them up would hit the wrong team when the playing teams are not
      // numbered from 0 without gaps.
      pEngine->ScoreTheftMode(static_cast<uint32_t>(m_WinnerIndex), m_HighLightIndex);
      const int32_t Victim = TeamAt(static_cast<int32_t>(m_HighLightIndex));
      tWidget::SetMascotCommand(Victim, tMascot::QUIZ_ANSWER_WRONG_STATE);
      for (int32_t n = 0; n < NumTeams; ++n) tWidget::SetWidgetDrawerOpen(false, TeamAt(n), true, false);
      tWidget::SetScoreMerge(Victim, 1);
      pEngine->SetTimeStamp(QFSys_GetTime());
      pEngine->SetTagInt(1);
      // Returning here keeps the candidate from moving on in the frame of the steal.
      return;
    }
    if (m_Timer >= THEFT_CANDIDATE_MS) {
      HighLightTeam(false, static_cast<uint32_t>(TeamAt(static_cast<int32_t>(m_HighLightIndex))));
      // The next position, skipping the thief and wrapping to the first.
      int32_t Next = static_cast<int32_t>(m_HighLightIndex);
      // With four teams and the thief at 2, candidate 1 steps to 2, skips it and stops at 3; the
      // next move wraps to 0. With two teams the single rival is found again. The step limit ends
      // the search even if no other position exists.
      for (int32_t Step = 0; Step < NumTeams; ++Step) {
        Next = Next + 1 >= NumTeams ? 0 : Next + 1;
        if (Next != m_WinnerIndex) break;
      }
      m_HighLightIndex = static_cast<uint32_t>(Next);
      HighLightTeam(true, static_cast<uint32_t>(TeamAt(Next)));
      m_Timer = 0.0f;
    }
  } else if (pEngine->GetTagInt() == 1 && MoreThan(pEngine, THEFT_AFTER_MS)) {
    pEngine->GetFSM()->ChangeState(tQuizScoreWidgetsUpdate::Instance());
  }
}

void tQuizTheftMode::Exit(tQuizEngine* pEngine) {
  for (int32_t n = 0; n < pEngine->GetNumTeams(); ++n)
    tWidget::SetTheftHighLight(false, TeamAt(n), tWidget::tHighLight_InCorrect);
  if (m_WinnerIndex != -1) tWidget::SetMascotCommand(TeamAt(m_WinnerIndex), tMascot::QUIZ_BE_NORMAL_STATE);
  tWidget::SetEndOfRoundPanel(false);
  tWidget::SetContinuePrompt(false);
#if ORBIAN_RELEASE_BUILD
  tWidget::SetShowTheftPrompt(false);
#endif
}

// --- tQuizScoreWidgetsUpdate ---

void tQuizScoreWidgetsUpdate::Enter(tQuizEngine* pEngine) {
  // In a theft round points may have passed between teams after the marking, so all the widgets
  // are brought up to date first.
  if (pEngine->isQuizMode() && pEngine->GetQuiz() && pEngine->GetQuiz()->GetRoundMode() == tQuiz::ROUND_MODE_THEFT)
    tWidget::UpdateAllScores();
  pEngine->SetTimeStamp(QFSys_GetTime());
}

void tQuizScoreWidgetsUpdate::Execute(tQuizEngine* pEngine) {
  if (pEngine->IsPaused()) return;
  // Both the score count and the mascots must have finished; until then the question's animation
  // is kept running.
  if (pEngine->CombiningScoresDone() && tWidget::AllMascotsIdle()) {
    pEngine->GetFSM()->ChangeState(tQuizResultNarration::Instance());
    return;
  }
  if (tQuestionType* pQuestion = Current(pEngine)) pQuestion->UpdateWhileAnimating();
}

void tQuizScoreWidgetsUpdate::Exit(tQuizEngine*) {}

// --- tQuizResultNarration ---

void tQuizResultNarration::Enter(tQuizEngine* pEngine) {
  if (!pEngine->IsEnginePlayingMovie()) pEngine->GetQuizSound()->PlayResultFeedbackNarration();
  if (!pEngine->isQuizMode()) {
    HideAnswers();
    tQuestionType* pQuestion = Current(pEngine);
    // After a right odd-one-out answer in the quest the question line stays up during the
    // narration; Execute hides it on leaving.
    const bool bKeepLine = QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_ODDONEOUT) && pQuestion->GetAnsweredCorrect(0);
    if (!bKeepLine) tQScreen::SetQuestionVisible(false);
    pEngine->HideWidgets(true);
  }
  pEngine->SetTimeStamp(QFSys_GetTime());
  pEngine->SetTagInt(0);
}

void tQuizResultNarration::Execute(tQuizEngine* pEngine) {
  if (pEngine->IsPaused()) return;
  // Presses are gathered before the narration test, so a continue press made during the narration
  // is used up and dropped instead of skipping the prompt later.
  const uint32_t Presses = GatherPresses();
  tQuestionType* pQuestion = Current(pEngine);
  if (pQuestion) pQuestion->UpdateWhileAnimating();
  if (!Narration()->IsNarrationFinished()) return;
  // The tag makes the prompt appear once, after the narration, rather than being set again on each
  // frame.
  if (!pEngine->isQuizMode() && pEngine->GetTagInt() == 0) {
    tWidget::SetContinuePrompt(true);
    tWidget::SetHeaderText("");
    tQFText* pTRC = tMain::GetTRCText();
    tWidget::SetFooterText(pTRC ? pTRC->MessageLookUp("continue_prompt") : "");
    pEngine->SetTagInt(1);
  }
  // The quiz moves on by itself, while the quest waits for ACTION_BUTTON1 from any menu user.
  // HideWidgets(false) then undoes the hiding done in Enter.
  if (pEngine->isQuizMode() || (Presses & tQFInput::ACTION_BUTTON1)) {
    if (QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_ODDONEOUT)) tQScreen::SetQuestionVisible(false);
    pEngine->HideWidgets(false);
    pEngine->GetFSM()->ChangeState(tQuizLeaveQuestion::Instance());
  }
}

void tQuizResultNarration::Exit(tQuizEngine*) {
  tWidget::SetEndOfRoundPanel(false);
  tWidget::SetContinuePrompt(false);
}

// --- tQuizLeaveQuestion (after its grab request it goes on while paused) ---

void tQuizLeaveQuestion::Enter(tQuizEngine* pEngine) {
  tQuestionType* pQuestion = Current(pEngine);
  tQuestionType* pNext = pEngine->GetQuiz() ? pEngine->GetQuiz()->GetNextQuestion() : nullptr;
  if (pQuestion) {
    // The shorter test is on the type: a next question of the same type gets the closing between
    // questions, and a different type or no next question gets the main one.
    const bool bSameType = pNext && pNext->GetQuestionType() == pQuestion->GetQuestionType();
    pQuestion->PlayAnimation(bSameType ? tQuestionType::QA_TYPE_INTER_OFF : tQuestionType::QA_TYPE_MAIN_OFF);
  }
  HideAnswers();
  tQScreen::SetQuestionVisible(false);
  tQScreen::SetQuestionFadeOUt(false);
  pEngine->SetWaitingForScreenGrab(false);
  pEngine->SetTagInt(0);
  // The clip wait is measured from this entry time, kept in the state itself, so it does not
  // depend on the engine's shared time stamp.
  m_EnterTime = QFSys_GetTime();
}

void tQuizLeaveQuestion::Execute(tQuizEngine* pEngine) {
  tQuiz* pQuiz = pEngine->GetQuiz();
  tQuestionType* pQuestion = Current(pEngine);
  tQuestionType* pNext = pQuiz ? pQuiz->GetNextQuestion() : nullptr;
  // First stage: wait until the next question is loaded and the closing animation is over, then
  // request the screen grab once. The flag sends later frames past this block.
  if (!pEngine->GetWaitingForScreenGrab()) {
    if (pEngine->IsPaused()) return;
    if (pNext && !pNext->IsLoadComplete()) return;
    if (pQuestion && pQuestion->UpdateWhileAnimating()) return;
    tMain::Get().SetGrabScreen();
    pEngine->SetWaitingForScreenGrab(true);
    return;
  }
  if (tMain::Get().IsGrabScreenSet()) return;
  if (pEngine->GetTagInt() == 0) {
    const bool bClip = QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_MEMORYTEST) ||
                       QuestionIs(pQuestion, tDBQuestion::QUESTIONTYPE_OBSERVATION);
    // A clip question loads the next question as it leaves, and loading
    // reads files, which no movie may be playing through: the question let
    // its clip go when it began to leave, and the movie's stream ends once
    // its decoder has stopped.  A stream that outlives the wait is left to
    // the file layer's report rather than holding the quiz.
    if (bClip && tQFFMV::tStream::GetStreamCount() != 0 &&
        QFSys_TimeDiff(m_EnterTime, QFSys_GetTime()) < CLIP_STREAM_WAIT_MS)
      return;
    // The pictures stay on the answers until the grab has been taken, because this point is
    // reached only after IsGrabScreenSet turns false.
    tQScreen::ResetAllAnswerImages();
    if (pQuestion) {
      pQuestion->UnRegisterImagesWithGallery();
      if (bClip) pEngine->LoadNextQuestion();
    }
    // Moving on in a later frame lets pNext be read afresh, after a clip question has asked for
    // its next question to be loaded.
    pEngine->SetTagInt(1);
    return;
  }
  if (tWidget::AllMascotsIdle()) {
    const bool bNextMiniRound = pQuiz && pQuiz->GetNextMiniRound();
    // With neither a question nor a mini round to follow, the mascots are sent away and the last
    // line advances once they are hidden. In the quest only team 0's mascot is addressed.
    if (!pNext && !bNextMiniRound) {
      for (int32_t n = 0; n < pEngine->GetNumTeams(); ++n)
        tWidget::ForceHideMascot(pEngine->isQuizMode() ? TeamAt(n) : 0);
    } else if (pNext) {
      if (pNext->IsLoadComplete()) {
        pEngine->ForceNextQuestion();
        return;
      }
    } else {
      pEngine->ForceNextQuestion();
      return;
    }
  }
  // This is also the way on while the next question is still loading or some mascot is not idle,
  // but only when all the mascots are hidden.
  if (tWidget::AllMascotsHidden()) pEngine->ForceNextQuestion();
}

void tQuizLeaveQuestion::Exit(tQuizEngine*) {}

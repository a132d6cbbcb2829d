// The states around the question cycle: idle, the start of a quiz (the
// flight to the quiz globe and the scoring introduction), the start of each
// round, the flights between mini-rounds and rounds with the standings, the
// results of the quest and of the quiz, and the quest's quit.
#include <cstdio>

#include "Audio/MascotSound.h"
#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "DB/DBEpisode.h"
#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "DB/DBQuestion.h"
#include "DB/DBSeries.h"
#include "FE/FETransition.h"
#include "Globe/GlobeMgr.h"
#include "Main/BackgroundManager.h"
#include "Main/Main.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "Mascot/Mascot.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "Quiz/QuestionType.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizStateSteps.h"
#include "Quiz/QuizStates.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenQuizGlobe.h"
#include "Screen/ScreenResults.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"

using namespace QuizStateSteps;

namespace {
typedef tScreenQuestionTypeOne tQScreen;
typedef tScreenScoreWidget tWidget;
typedef tQuizEngine tQE;

// Minimum wait between two steps of tQuizPrepWidgets. Each step restarts the engine's time stamp,
// so the widgets and then the mascots come in one after another.
constexpr uint32_t PREP_STEP_MS = 300;
constexpr uint32_t DRAWER_STEP_MS = 750;
constexpr uint32_t FEEDBACK_MS = 3000;
// Used twice after the skip at the end of a round: once between closing the drawers and hiding the
// widgets, and again before the next state. It has to stay below FEEDBACK_MS, because the feedback
// step restarts the same time stamp; with a longer wait here the skip would never run out.
constexpr uint32_t SKIP_STEP_MS = 700;
constexpr uint32_t REVEAL_STEP_MS = 300;
// These three share the engine's tag with the countdown of teams in tQuizEndRoundTransition. They
// are negative so that no team count can collide with them, and they fall in the order the phases
// run: -2, then -100, then -200. The skip test compares with "greater than", so the order matters
// and not just the difference.
constexpr int32_t TAG_AWARDS_SHOWN = -2;
constexpr int32_t TAG_SKIPPED = -100;
constexpr int32_t TAG_HIDDEN = -200;
// A mixed quiz's awards are recorded under this series index.
constexpr int32_t MIXED_SERIES_INDEX = 4;
// The quest's quit flies back to the globe over this series' background.
constexpr int32_t QUIT_BACKGROUND_SERIES = 5;
// Serves both as the least number of questions an episode is asserted to have and as the number of
// correct answers that earns the full-marks tutorial and jingle.
constexpr int32_t FULL_MARKS = 10;

// False both while the question is still loading and when there is no current question, so a state
// that waits on this keeps waiting in either case. Code that runs after a true result may use
// Current(pEngine) without a null check.
bool CurrentLoaded(tQE* pEngine) {
  tQuestionType* pQuestion = Current(pEngine);
  return pQuestion && pQuestion->IsLoadComplete();
}
tMusicManager* Music() { return tSoundManager::GetMusicManager(); }
bool Transitioning() { return g_FETransition.IsTransitioning(); }
// The team (index) at a standing: the widget's order entry.
int32_t TeamAtStanding(int32_t Standing) { return tWidget::GetTeamOrder(Standing); }
// A team's score over the whole quiz, which its standing comes from; a
// standing without a team reads 0.
int32_t FinalScore(int32_t Team) {
  const tPlayerStats* pStats = Team >= 0 ? tQE::Instance()->GetRoundStats(static_cast<uint32_t>(Team)) : nullptr;
  return pStats ? pStats->m_OverallScore : 0;
}
// A screen the states wait for is current; a missing screen (not in the
// screen set) counts as reached, since waiting for it would hold the quiz
// for ever.
bool IsCurrentScreen(tMLScreen* pScreen) {
  tMenuLib* pLib = tMenuLib::Get();
  return !pScreen || pLib->GetScreen(pLib->GetCurrentScreenIndex()) == pScreen;
}
// The reference taken by Find is given back at once, so callers get a borrowed pointer: they must
// not release it, and it is good only while something else keeps the screen alive. Null means the
// screen was not found.
tMLScreen* QuizGlobe() {
  tMLScreen* pScreen = tMLScreen::Find(tQE::QUIZ_GLOBE_SCREEN, false);
  if (pScreen) pScreen->DecRef();
  return pScreen;
}
void PlayPressSounds() {
  if (tSoundManager* pSound = tSoundManager::Get()) {
    pSound->PlaySound("UI_GENERIC_PRESSED_1#", false, false);
    pSound->PlaySound("UI_GENERIC_RELEASED_1#", false, false);
  }
}
// The ambience of every participating team's quiz mascot; a team without a
// mascot or a mascot without sound is skipped.
void SetAmbience(tQE* pEngine, bool bOn) {
  for (int32_t n = 0; n < pEngine->GetNumTeams(); ++n) {
    const int32_t Team = TeamAt(n);
    tMascot* pMascot = Team >= 0 ? tWidget::GetQuizMascot(static_cast<uint32_t>(Team)) : nullptr;
    tMascotSound* pSound = pMascot ? pMascot->GetMascotSound() : nullptr;
    if (pSound) pSound->AmbienceActive(bOn);
  }
}
// The episodes of the current mini-round's questions (questions without an
// episode are left out).
int32_t ListEpisodes(tQE* pEngine, const tDBEpisode** ppEpisodes) {
  // ppEpisodes must have room for tFETransition::MAX_EPISODES entries; the loop stops once that
  // many are stored. Entries are packed without gaps, so Count can be lower than the number of
  // questions, and an episode shared by two questions is listed twice. Without a quiz or a
  // mini-round the result is 0 and the array stays unwritten.
  int32_t Count = 0;
  tMiniRound* pRound = pEngine->GetQuiz() ? pEngine->GetQuiz()->GetCurrentMiniRound() : nullptr;
  for (int32_t i = 0; pRound && i < pRound->GetNumQuestions() && Count < tFETransition::MAX_EPISODES; ++i) {
    tQuestionType* pQuestion = pRound->GetQuestion(i);
    const tDBQuestion* pDB = pQuestion ? pQuestion->GetDBQuestion() : nullptr;
    if (pDB && pDB->GetEpisode()) ppEpisodes[Count++] = pDB->GetEpisode();
  }
  return Count;
}
void GrabPath(char (&Path)[tQE::PATH_SIZE]) { tMain::Get().GetGrabScreenAssetPath(Path, tQE::PATH_SIZE); }
}  // namespace


QUIZ_STATE_INSTANCE(tIdle)
QUIZ_STATE_INSTANCE(tQuizStartTransition)
QUIZ_STATE_INSTANCE(tQuizWaitTransition)
QUIZ_STATE_INSTANCE(tQuizStart)
QUIZ_STATE_INSTANCE(tQuizStartRoundTransition)
QUIZ_STATE_INSTANCE(tQuizPrepWidgets)
QUIZ_STATE_INSTANCE(tMiniRoundTransition)
QUIZ_STATE_INSTANCE(tQuizEndRoundTransition)
QUIZ_STATE_INSTANCE(tQuizResultsQuest)
QUIZ_STATE_INSTANCE(tQuizResultsQuizSetup)
QUIZ_STATE_INSTANCE(tQuizResultsQuizRun)
QUIZ_STATE_INSTANCE(tQuizResultsQuizSingleFrog)
QUIZ_STATE_INSTANCE(tQuizGrabScreenAndQuit)

tState<tQuizEngine>* QuizState_Get(int32_t Index) {
  // A state's place in this table is the index that callers pass, starting with tIdle at 0, so a
  // new state has to be put at its own index here and NUM_QUIZ_STATES has to grow with it. Too few
  // entries would compile and leave null pointers at the end.
  static tState<tQuizEngine>* const s_States[NUM_QUIZ_STATES] = {
      tIdle::Instance(), tQuizStartTransition::Instance(), tQuizWaitTransition::Instance(), tQuizStart::Instance(),
      tQuizStartRoundTransition::Instance(), tQuizPrepWidgets::Instance(), tQuizBetYourLife::Instance(),
      tQuizGotoQuestion::Instance(), tRunQuestion::Instance(), tPreAnswerNarration::Instance(),
      tAnswerScreen::Instance(), tQuizMarkTeams::Instance(), tQuizTheftMode::Instance(),
      tQuizScoreWidgetsUpdate::Instance(), tQuizResultNarration::Instance(), tQuizLeaveQuestion::Instance(),
      tMiniRoundTransition::Instance(), tQuizEndRoundTransition::Instance(), tQuizResultsQuest::Instance(),
      tQuizResultsQuizSetup::Instance(), tQuizResultsQuizRun::Instance(), tQuizResultsQuizSingleFrog::Instance(),
      tQuizGrabScreenAndQuit::Instance()};
  // An index outside the table gives null, which the caller has to check for.
  return Index >= 0 && Index < NUM_QUIZ_STATES ? s_States[Index] : nullptr;
}

// --- tIdle ---

void tIdle::Enter(tQE*) {}
// Nothing here leads out of idle; another part of the program has to change the state.
void tIdle::Execute(tQE*) {}
void tIdle::Exit(tQE*) {}

// --- tQuizStartTransition (goes on while paused) ---

void tQuizStartTransition::Enter(tQE*) { tMain::Get().SetGrabScreen(); }

void tQuizStartTransition::Execute(tQE* pEngine) {
  // Enter only asks for the grab. The flag stays set until the request has been dealt with, so the
  // screen is not changed while a grab is still pending.
  if (tMain::Get().IsGrabScreenSet()) return;
  // Set before GoTo, so that the flag is already up when the globe screen takes over.
  tScreenQuizGlobe::SetWaitingForGlobeTransition();
  tMenuLib::GoTo(tQE::QUIZ_GLOBE_SCREEN, 0, false);
  pEngine->GetFSM()->ChangeState(tQuizWaitTransition::Instance());
}

void tQuizStartTransition::Exit(tQE*) {}

// --- tQuizWaitTransition (goes on while paused) ---

void tQuizWaitTransition::Enter(tQE*) {}

void tQuizWaitTransition::Execute(tQE* pEngine) {
  if (Transitioning()) return;
  pEngine->GetFSM()->ChangeState(tQuizStart::Instance());
  // tQuizStart::Execute compares this stored screen with the menu's current one before it shows
  // the scoring introduction. If the globe screen is missing, null is stored and the comparison
  // counts it as reached.
  pEngine->SetCurrentScreen(QuizGlobe());
}

void tQuizWaitTransition::Exit(tQE*) {}

// --- tQuizStart ---

void tQuizStart::Enter(tQE* pEngine) {
  // This entry runs at the start of the quiz and again after each end-of-round screen, since
  // tQuizEndRoundTransition leads back here. Whatever is reset here is therefore reset per round.
  pEngine->ResetRoundStats(false);
  Music()->UseQuizAmbience(true);
#if ORBIAN_RELEASE_BUILD
  pEngine->GetQuizSound()->Reset(false);
#else
  pEngine->GetQuizSound()->Reset();
#endif
  // The rest prepares the scoring introduction, which a quest does not have.
  if (!pEngine->isQuizMode()) return;
  // In quiz mode the time stamp is used as a phase marker and not as a clock: 0 means the
  // introduction is not on the screen yet, 1 means it is and a press is awaited.
  pEngine->SetTimeStamp(0);
  // The introduction borrows the question screen's fields: the answer buttons and the question are
  // hidden, then answer strings 1 and 2 carry the name of the round's scoring mode and its
  // instructions.
  for (int32_t Button = 0; Button < 5; ++Button) tQScreen::SetAnswerVisible(Button, false);
  tQScreen::SetQuestionVisible(false);
  pEngine->GetQuizSound()->PlayRoundIntro();
  tQScreen::SetQuizRoundNumber(pEngine->GetCurrentRoundNumber());
  if (tQuiz* pQuiz = pEngine->GetQuiz()) {
    tQScreen::SetQuizScoringMode(pQuiz->GetRoundMode());
    tQFText* pText = tMain::GetMainText();
    char ID[64];
    pQuiz->GetRoundModeString(ID);
    // Without a text object the raw message ID is shown in place of the translated text.
    tQScreen::SetAnswerString(1, pText ? pText->MessageLookUp(ID) : ID);
    pQuiz->GetRoundModeStringInstructions(ID);
    tQScreen::SetAnswerString(2, pText ? pText->MessageLookUp(ID) : ID);
  }
  pEngine->HideWidgets(true);
}

void tQuizStart::Execute(tQE* pEngine) {
  if (pEngine->IsPaused()) return;
  // A quest has no introduction to confirm; it moves on as soon as the mascot animations are
  // loaded.
  if (!pEngine->isQuizMode()) {
    if (pEngine->IsMascotAnimsLoaded()) pEngine->GetFSM()->ChangeState(tQuizStartRoundTransition::Instance());
    return;
  }
  if (pEngine->GetTimeStamp() == 0) {
    // The introduction is added only once the globe screen is current, and the marker set here
    // keeps it from being added again on the next frame.
    if (IsCurrentScreen(pEngine->GetCurrentScreen())) {
      pEngine->SetTimeStamp(1);
      pEngine->AddQuestionTypeScreen(tQE::SCORING_INTRO_SCREEN);
      tGlobeMgr::Instance()->StartGlobeQuizSpin();
    }
    return;
  }
  // A press made before the mascot file is ready is consumed and lost.
  const uint32_t Presses = GatherPresses();
  if (!(Presses & tQFInput::ACTION_BUTTON1) || !pEngine->IsMascotAnimsLoaded()) return;
#if ORBIAN_RELEASE_BUILD
  // The next state holds its flight back until the narration is finished, so an introduction left
  // talking would delay the round after the player has already pressed the button.
  Narration()->TerminateAllNarration(false);
#else
  Narration()->TerminateAllNarration();
#endif
  PlayPressSounds();
  pEngine->RemoveQuestionTypeScreen(nullptr, true);
  pEngine->GetFSM()->ChangeState(tQuizStartRoundTransition::Instance());
}

void tQuizStart::Exit(tQE*) {}

// --- tQuizStartRoundTransition ---

void tQuizStartRoundTransition::Enter(tQE* pEngine) {
  // In quiz mode 0 stands for "flight to the question not started". A quest makes no flight here
  // and its path through Execute never reads the stamp, so it is left as it is.
  if (pEngine->isQuizMode()) pEngine->SetTimeStamp(0);
}

void tQuizStartRoundTransition::Execute(tQE* pEngine) {
  if (pEngine->IsPaused()) return;
  const bool bQuiz = pEngine->isQuizMode();
  if (bQuiz && pEngine->GetTimeStamp() == 0) {
    // The flight starts only when everything it shows or interrupts is ready: the question is
    // loaded, no other transition is running, the globe screen is up, the narration has ended and
    // the question type images are loaded. If one of these is missing the state tries again on the
    // next frame.
    if (CurrentLoaded(pEngine) && !Transitioning() && IsCurrentScreen(pEngine->GetCurrentScreen()) &&
        Narration()->IsNarrationFinished() && pEngine->GetQuestionTypeImages()->AreAllLoaded()) {
      tGlobeMgr::Instance()->StopGlobeQuizSpin();
      char IconPath[tQE::PATH_SIZE];
      pEngine->GetQuestionTypeImageAssetPath(IconPath);
      // Current(pEngine) cannot be null here because CurrentLoaded has just returned true. The
      // database question can be, and then the flight gets no episode.
      const tDBQuestion* pDB = Current(pEngine)->GetDBQuestion();
      g_FETransition.BeginTransition(tQE::SCREEN_QUIZ_GLOBE, tQE::SCREEN_QUIZ, IconPath, "", nullptr,
                                     pDB ? pDB->GetEpisode() : nullptr, nullptr);
      // Marks the flight as started, so that later frames fall through to the wait below and do
      // not begin a second one.
      pEngine->SetTimeStamp(1);
    }
    return;
  }
  if (!CurrentLoaded(pEngine)) return;
  // In quiz mode the question screen has to wait until the flight started above has ended; a quest
  // goes on as soon as its question is loaded.
  if (bQuiz && (Transitioning() || pEngine->GetTimeStamp() != 1)) return;
  pEngine->GotoQuestionScreen();
  // The widgets are hidden before they are added, so they do not show until tQuizPrepWidgets
  // brings them in.
  pEngine->HideWidgets(true);
  pEngine->AddWidget();
  pEngine->ResetTimers();
  pEngine->GetFSM()->ChangeState(tQuizPrepWidgets::Instance());
  // A quest uses index 0 directly, as tQuizPrepWidgets does, while a quiz looks up the team index
  // of each participant.
  for (int32_t n = 0; n < pEngine->GetNumTeams(); ++n) tWidget::SetMascotsReadyForQuiz(bQuiz ? TeamAt(n) : 0);
}

void tQuizStartRoundTransition::Exit(tQE*) {}

// --- tQuizPrepWidgets ---

void tQuizPrepWidgets::Enter(tQE* pEngine) {
  // The tag counts the steps: -1 shows the widgets, 0 and up start the mascot of that participant,
  // and the number of teams ends the state. With three teams the values run -1, 0, 1, 2, 3, with
  // at least PREP_STEP_MS before each step.
  pEngine->SetTagInt(-1);
  pEngine->SetTimeStamp(QFSys_GetTime());
}

void tQuizPrepWidgets::Execute(tQE* pEngine) {
  if (pEngine->IsPaused()) return;
  // A quest has a single mascot and no staggered entry, so all of it happens in one frame.
  if (!pEngine->isQuizMode()) {
    pEngine->HideWidgets(false);
    tWidget::SetMascotTransition(0, 0);
    pEngine->GetFSM()->ChangeState(tQuizGotoQuestion::Instance());
    return;
  }
  // The steps also wait for the quiz icon's animation, so the widgets do not appear while it is
  // still running.
  if (!pEngine->IsQuizIconAnimComplete() || !MoreThan(pEngine, PREP_STEP_MS)) return;
  const int32_t Tag = pEngine->GetTagInt();
  if (Tag == -1) {
    pEngine->HideWidgets(false);
    pEngine->SetTagInt(0);
  } else if (Tag < pEngine->GetNumTeams()) {
    tWidget::SetMascotTransition(TeamAt(Tag), 0);
    pEngine->SetTagInt(Tag + 1);
  } else {
    // The return skips the time stamp below, which only spaces the steps of this state and must
    // not be written once the next state has been chosen.
    pEngine->GetFSM()->ChangeState(BetOrQuestion(pEngine));
    return;
  }
  pEngine->SetTimeStamp(QFSys_GetTime());
}

void tQuizPrepWidgets::Exit(tQE*) {}

// --- tMiniRoundTransition (goes on while paused) ---

void tMiniRoundTransition::Enter(tQE* pEngine) {
  tMLScreen* pGlobe = QuizGlobe();
  pEngine->SetCurrentScreen(pGlobe);
  if (pGlobe) tMenuLib::GoTo(pGlobe, 0, false);
  // Marks the flight as not yet started; Execute begins it and sets 1.
  pEngine->SetTimeStamp(0);
  pEngine->HideWidgets(true);
}

void tMiniRoundTransition::Execute(tQE* pEngine) {
  if (!CurrentLoaded(pEngine) || Transitioning()) return;
  if (pEngine->GetTimeStamp() == 0) {
    // The flight waits until the globe screen requested in Enter is really the current one.
    if (!IsCurrentScreen(pEngine->GetCurrentScreen())) return;
    const tDBEpisode* Episodes[tFETransition::MAX_EPISODES];
    const int32_t Count = ListEpisodes(pEngine, Episodes);
    char Grab[tQE::PATH_SIZE];
    GrabPath(Grab);
    // The flight both starts and ends at the quiz screen and passes over the episodes of the
    // mini-round that is about to be played. Grab is the path of the grabbed screen.
    g_FETransition.BeginTransition(tQE::SCREEN_QUIZ, tQE::SCREEN_QUIZ, "", Grab, nullptr, Episodes, Count, nullptr);
    pEngine->LoadQuestionTypeImageForCurrentQuestion();
    char IconPath[tQE::PATH_SIZE];
    pEngine->GetQuestionTypeImageAssetPath(IconPath);
    // The icon belongs to the question after the flight. Its path is read after the load call for
    // that question and handed to the transition that has just begun, to be used on the return to
    // the quiz.
    g_FETransition.SetReturnToQuizAssetPath(IconPath);
    pEngine->SetTimeStamp(1);
    pEngine->ResetWidgetNonVisibleTransitions();
    return;
  }
  // Reached on the first frame after the flight: while it runs, the Transitioning test at the top
  // returns early.
  pEngine->ResetTimers();
  pEngine->GetFSM()->ChangeState(BetOrQuestion(pEngine));
}

// Undoes the hiding done in Enter, whichever way the state is left.
void tMiniRoundTransition::Exit(tQE* pEngine) { pEngine->HideWidgets(false); }

// --- tQuizEndRoundTransition ---

void tQuizEndRoundTransition::Enter(tQE* pEngine) {
  const int32_t NumTeams = pEngine->GetNumTeams();
  SetAmbience(pEngine, true);
  for (int32_t n = 0; n < NumTeams; ++n) tWidget::SetWidgetBetVisible(TeamAt(n), false);
  tMLScreen* pGlobe = QuizGlobe();
  pEngine->SetCurrentScreen(pGlobe);
  if (pGlobe) tMenuLib::GoTo(pGlobe, 0, false);
  pEngine->SetTimeStamp(0);
  tQFText* pText = tMain::GetMainText();
  tQScreen::SetReasonString(pText ? pText->MessageToString("End_of_round_Title", pEngine->GetCurrentRoundNumber()) : "");
  pEngine->LoadQuestionTypeImageForCurrentQuestion();
  pEngine->HideWidgets(true);
  // The tag counts down the drawers still to open. Execute works with T, the tag minus one, which
  // is the standing of the next team, so the last-placed team is shown first.
  pEngine->SetTagInt(NumTeams);
  tWidget::SetEndOfRoundSpacer(true);
  // The round number has already moved on when this state is entered, so 2 means that the first
  // round has just been played. That round is sorted fully here; the later ones are sorted once
  // more in Execute, after their drawers have opened.
  if (pEngine->GetCurrentRoundNumber() == 2) {
    tWidget::SortWidgetOrder(true, true, true);
  } else {
    tWidget::SortWidgetOrder(true, false, false);
  }
  // Cleared here so that Execute brings the mascots in once; it sets the flag again as soon as it
  // has done so.
  tWidget::SetMascotsUnhidden(false);
  tWidget::PrepareFeedBack();
  pEngine->GetQuizSound()->SetDoneEndOfRoundNarration(false);
#if ORBIAN_RELEASE_BUILD
  tWidget::SetEndRoundGradientBGVisible(true);
  tWidget::FindEndRoundAwardTakers(true);
#endif
}

void tQuizEndRoundTransition::Execute(tQE* pEngine) {
  if (pEngine->IsPaused()) return;
  if (!CurrentLoaded(pEngine) || Transitioning()) return;
  if (pEngine->GetTimeStamp() == 0) {
    const tDBEpisode* Episodes[tFETransition::MAX_EPISODES];
    const int32_t Count = ListEpisodes(pEngine, Episodes);
    char Grab[tQE::PATH_SIZE];
    GrabPath(Grab);
    g_FETransition.BeginTransition(tQE::SCREEN_QUIZ, tQE::SCREEN_QUIZ_GLOBE, "", Grab, nullptr, Episodes, Count,
                                   nullptr);
    const uint32_t Now = QFSys_GetTime();
    // A stamp of 0 means the flight has not begun, so a clock that happens to read 0 is stored as
    // 1; otherwise a second flight would start. The stamp also serves the first drawer's wait, so
    // a flight longer than DRAWER_STEP_MS lets that drawer open on the first frame afterwards.
    pEngine->SetTimeStamp(Now == 0 ? 1 : Now);
    return;
  }
  // From here on the code runs every frame after the flight. Presses are gathered even while the
  // drawers are still opening, so an early press is used up and does not trigger the skip later.
  // The spin, panel, prompt and timer calls below are likewise repeated each frame.
  const uint32_t Presses = GatherPresses();
  tGlobeMgr::Instance()->StartGlobeQuizSpin();
  tWidget::SetEndOfRoundPanel(true);
  tWidget::SetContinuePrompt(true);
  pEngine->ResetTimers();
  const int32_t NumTeams = pEngine->GetNumTeams();
  // The number of the round that has just ended, since the engine already counts the next one.
  const int32_t Played = pEngine->GetCurrentRoundNumber() - 1;
  // With three teams after the first round the tag runs 3, 2, 1, 0 and T runs 2, 1, 0, -1: three
  // drawers, last place first, and then the awards. After a later round all drawers open on the
  // first step and the tag goes straight to 0, so T is -1 on the next frame.
  int32_t T = pEngine->GetTagInt() - 1;
  if (T == -1 && Played == 1 && MoreThan(pEngine, DRAWER_STEP_MS)) {
    for (int32_t n = 0; n < NumTeams; ++n) tWidget::ShowEndRoundAwards(TeamAt(n), true);
    pEngine->SetTagInt(TAG_AWARDS_SHOWN);
    pEngine->SetTimeStamp(QFSys_GetTime());
    // T is updated along with the tag so that the rest of this frame already treats the awards as
    // shown. The stamp was just restarted, so the mascots still wait a full step.
    T = TAG_AWARDS_SHOWN;
  } else if (T >= 0 && MoreThan(pEngine, DRAWER_STEP_MS)) {
    if (Played == 1) {
      // The end of the round's drawers: its own header and the continue
      // prompt, not the theft round's.
      tWidget::SetWidgetDrawerOpen(true, TeamAtStanding(T), false, false);
      pEngine->GetQuizSound()->PlayWidgetOpenClose(true);
      pEngine->SetTagInt(T);
    } else {
      for (int32_t n = 0; n < NumTeams; ++n) tWidget::SetWidgetDrawerOpen(true, TeamAt(n), false, false);
      pEngine->SetTagInt(0);
    }
    pEngine->SetTimeStamp(QFSys_GetTime());
  } else if (T == -1 && Played != 1 && MoreThan(pEngine, DRAWER_STEP_MS)) {
    // The widgets are put into their new order only after all drawers have been open for a step,
    // so players see the standings change.
    tWidget::SortWidgetOrder(true, false, true);
    for (int32_t n = 0; n < NumTeams; ++n) tWidget::ShowEndRoundAwards(TeamAt(n), true);
    pEngine->SetTagInt(TAG_AWARDS_SHOWN);
    pEngine->SetTimeStamp(QFSys_GetTime());
    T = TAG_AWARDS_SHOWN;
  }
  // Nothing below runs until the awards are out. On later frames the tag is -2, -100 or -200, so T
  // is -3, -101 or -201 and passes this test in all three phases.
  if (T > -2) return;

  const uint32_t Now = QFSys_GetTime();
  const uint32_t Since = QFSys_TimeDiff(pEngine->GetTimeStamp(), Now);
  // Runs once per visit, one step after the awards. The flag and not the stamp guards it, since
  // the stamp is restarted by several steps.
  if (Since > DRAWER_STEP_MS && !tWidget::GetMascotsUnhidden()) {
    // A team playing alone has nobody to beat, so it gets a neutral mascot and no narration about
    // the standings.
    if (NumTeams <= 1) {
      tWidget::UnHideMascot(static_cast<uint32_t>(TeamAt(0)), tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE);
    } else {
      pEngine->GetQuizSound()->PlayPostRoundNarration();
      const bool bEqual = tWidget::AllScoresEqual();
      for (int32_t Standing = 0; Standing < NumTeams; ++Standing) {
        tMascot::tCommandState Command = tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE;
        // With three teams the mascots show win, neutral and lose for standings 0, 1 and 2. If all
        // scores are equal they all stay neutral.
        if (!bEqual && Standing == NumTeams - 1)
          Command = tMascot::QUIZ_SCREEN_ON_ROUND_LOSE_STATE;
        else if (!bEqual && Standing == 0)
          Command = tMascot::QUIZ_SCREEN_ON_ROUND_WIN_STATE;
        tWidget::UnHideMascot(static_cast<uint32_t>(TeamAtStanding(Standing)), Command);
      }
    }
    tWidget::SetMascotsUnhidden(true);
    pEngine->SetTimeStamp(Now);
  }
  // Moves the feedback on every FEEDBACK_MS. After the mascots appeared in this same frame the
  // difference is 0, so the first change comes a full interval later.
  if (QFSys_TimeDiff(pEngine->GetTimeStamp(), Now) > FEEDBACK_MS) {
    tWidget::UpdateFeedBack();
    pEngine->SetTimeStamp(Now);
  }
  // The press counts only when the feedback allows skipping, and the tag test accepts it once:
  // after the first skip the tag is -100 and no longer greater than TAG_SKIPPED.
  if ((Presses & tQFInput::ACTION_BUTTON1) && tWidget::CanSkipFeedBack() && pEngine->GetTagInt() > TAG_SKIPPED) {
    for (int32_t n = 0; n < NumTeams; ++n) {
      tWidget::SetWidgetDrawerOpen(false, TeamAt(n), true, false);
      pEngine->GetQuizSound()->PlayWidgetOpenClose(false);
    }
    PlayPressSounds();
#if ORBIAN_RELEASE_BUILD
    // The messages stay up until the skip: their appearance hands the
    // awards out, which the skip waits for.
    tWidget::TurnOffMessages();
    tWidget::SetEndRoundGradientBGVisible(false);
#endif
    pEngine->SetTagInt(TAG_SKIPPED);
    pEngine->SetTimeStamp(QFSys_GetTime());
  }
  // The way out takes two waits of SKIP_STEP_MS: the drawers get time to close before the widgets
  // are hidden, and the hidden widgets get the same time before the next round's introduction.
  if (pEngine->GetTagInt() == TAG_SKIPPED && MoreThan(pEngine, SKIP_STEP_MS)) {
    pEngine->HideWidgets(true);
    pEngine->SetTagInt(TAG_HIDDEN);
    pEngine->SetTimeStamp(QFSys_GetTime());
  } else if (pEngine->GetTagInt() == TAG_HIDDEN && MoreThan(pEngine, SKIP_STEP_MS)) {
    pEngine->GetFSM()->ChangeState(tQuizStart::Instance());
  }
}

void tQuizEndRoundTransition::Exit(tQE* pEngine) {
  // Called while the end-of-round order still stands, before the SortWidgetOrder call further down
  // can change it.
  tWidget::UpdatePrevOrder();
  pEngine->ResetWidget();
  tWidget::HideAllEndRoundAwards();
  // From here the state takes back what its entry and its frames switched on: spacer, panel,
  // prompt, title and mascot ambience. The next round would otherwise start with them.
  tWidget::SetEndOfRoundSpacer(false);
  tWidget::SortWidgetOrder(true, false, false);
  tWidget::SetEndOfRoundPanel(false);
  tWidget::SetContinuePrompt(false);
  tQScreen::SetReasonString("");
  SetAmbience(pEngine, false);
#if ORBIAN_RELEASE_BUILD
  tWidget::SetShowTheftPrompt(false);
#endif
}

// --- tQuizResultsQuest ---

void tQuizResultsQuest::Enter(tQE* pEngine) {
  tScreenGameOptions::UnregisterExitFunction();
  pEngine->RemoveQuestionTypeScreen(nullptr, true);
  tQScreen::SetEndOfQuiz(true);
  pEngine->RemoveWidget();
  // In quiz mode only the clean-up above applies; the scores and the results screen below belong
  // to a quest.
  if (pEngine->isQuizMode()) return;
  tQuiz* pQuiz = pEngine->GetQuiz();
  if (!pQuiz) return;
  const int32_t Correct = pQuiz->GetNumCorrectQuestions();
  const int32_t Questions = pQuiz->GetNumQuestions();
  tQFText* pText = tMain::GetMainText();
  pEngine->SetResultString(pText ? pText->MessageToString("quiz_complete_result_1", Correct, Questions) : "");

  tDBPackage& rDB = tDBPackage::Get();
  tDBPackage::tProgression& rProgress = rDB.GetProgression();
  const tDBEpisode* pEpisode = rDB.GetEpisodeByID(pQuiz->GetEpisodeID());
  // Stays like this when the episode is not in the database. The choice of tutorial below then
  // treats the quest as completed, since only EPISODE_TOO_FEW_CORRECT can make it incomplete.
  int32_t Result = tDBPackage::tProgression::EPISODE_INVALID;
  if (pEpisode) {
    QFASSERTL(Questions >= FULL_MARKS, ASSERT_DEFAULT, "An episode has fewer than 10 questions");
    const tDBSeries* pSeries = pEpisode->GetSeries();
#if ORBIAN_RELEASE_BUILD
    // The best score before this quiz decides whether it unlocks anything.
    const int32_t Previous = rProgress.GetQuizScore(pEpisode);
#endif
    // An episode without a series is stored with index -1. The score is recorded before
    // EpisodeCompleted is called, which is why the release build reads the previous best first.
    rProgress.SetQuizScore(pEpisode, pSeries ? pSeries->GetIndex() : -1, Correct,
                           static_cast<int32_t>(pEngine->GetRoundLength()), pEngine->GetDifficulty());
#if ORBIAN_RELEASE_BUILD
    Result = rProgress.EpisodeCompleted(pEpisode, Correct, Previous);
    rProgress.EpisodePlayed(pEpisode);
    rProgress.EpisodeAttempted(pEpisode);
#else
    Result = rProgress.EpisodeCompleted(pEpisode, Correct);
    rProgress.EpisodePlayed(pEpisode);
#endif
    const char* pName = pEpisode->GetName();
    tScreenResults::SetTitleMessage(pName ? pName : "", pSeries ? pSeries->GetPaletteColour(0) : 0xFFFFFFFFu);
    // The results screen keeps the path by pointer, for as long as it shows:
    // the path lives on after this state's entry.
    static char Video[tQE::PATH_SIZE];
    // The buffer is static and still holds the path of an earlier quest, so it has to be emptied
    // before the search.
    Video[0] = '\0';
    // Takes the first image that has a video and whose file name can be fetched. A failed fetch
    // empties the buffer again, which keeps the loop going; if no image qualifies, the path stays
    // empty.
    for (int32_t i = 0; i < pEpisode->GetImageCount() && !Video[0]; ++i) {
      const tDBImage* pImage = rDB.GetImageByID(pEpisode->GetImageID(i));
      if (pImage && pImage->GetHasVideo() && !pImage->GetAssetFilenameForVideo(Video, sizeof(Video))) Video[0] = '\0';
    }
    tScreenResults::SetVideoPath(Video);
  } else {
    tScreenResults::SetVideoPath("");
  }

  tScreenResults::Init();
  tScreenResults::SetResultMessage(pEngine->GetResultString());
  tScreenResults::SetHeaderMessage("Quiz Completed");
  char Value[16];
  std::snprintf(Value, sizeof(Value), "%d", static_cast<int>(Correct));
  tScreenResults::SetNewValueLabelMessage("New Score");
  tScreenResults::SetNewValueMessage(Value);
  char Best[16] = "";
  // Read after the new score was recorded above, so the value reflects this quest as well. Without
  // an episode the field stays blank.
  if (pEpisode) std::snprintf(Best, sizeof(Best), "%d", static_cast<int>(rProgress.GetQuizScore(pEpisode)));
  tScreenResults::SetPrevValueLabelMessage("Best Score");
  tScreenResults::SetPrevValueMessage(Best);
  tScreenResults::SetScore(Correct);
  tScreenResults::SetLeaveFn(tQE::OnLeaveResultsScreen, nullptr);
  tScreenResults::SetRetryFn(tQE::OnRetryResultsScreen, nullptr);
  tScreenResults::GoTo();

  tTutorialManager::tTutorial Tutorial;
  bool bGood = true;
  bool bShort = true;
  // Too few correct answers matter only if the episode had something to unlock.
  const bool bUnlocksMore = pEpisode && pEpisode->GetUnlockEpisodeCount() > 0;
  // Ten correct answers give the full-marks tutorial and the long jingle. Seven correct with a
  // result of too few give the incomplete tutorial if the episode unlocks others, and the ordinary
  // complete one if it does not.
  if (Correct >= FULL_MARKS) {
    Tutorial = tTutorialManager::EPISODE_COMPLETE_100PERCENT;
    bShort = false;
  } else if (Result != tDBPackage::tProgression::EPISODE_TOO_FEW_CORRECT || !bUnlocksMore) {
    Tutorial = tTutorialManager::EPISODE_COMPLETE;
  } else {
    Tutorial = tTutorialManager::EPISODE_INCOMPLETE;
    bGood = false;
  }
  Narration()->PrepareTutorial(Tutorial, true);
  Music()->PlayRandomJingle(bGood, bShort);
}

void tQuizResultsQuest::Execute(tQE* pEngine) {
  if (pEngine->IsPaused()) return;
  tTutorialManager* pNarration = Narration();
  // Between two narration segments the state waits here and does not read the buttons. They are
  // read while a segment is playing and once no segments remain.
  if (!pEngine->isQuizMode() && pNarration->IsNarrationFinished() && pNarration->GetSegmentsRemaining() > 0 &&
      !pNarration->GetCurrentSegmentFinished()) {
    return;
  }
  if (!pEngine->isQuizMode() && pNarration->IsNarrationFinished() && pNarration->GetSegmentsRemaining() > 0) {
    if (pNarration->GetNextSegmentReady()) {
#if ORBIAN_RELEASE_BUILD
      pNarration->PlayNextSegment(false);
#else
      pNarration->PlayNextSegment();
#endif
    }
    return;
  }
  pEngine->RemoveWidget();
  const uint32_t Released = tMenuLib::Get()->GetReleasedButtons(0);
  // If both buttons are released in the same frame, retry wins over quit.
  if (Released & tQFInput::ACTION_BUTTON3)
    pEngine->RetryQuiz();
  else if (Released & tQFInput::ACTION_BUTTON1)
    pEngine->QuitQuiz();
}

void tQuizResultsQuest::Exit(tQE* pEngine) {
  // A retry plays on in the same session, so the session is closed only when the players really
  // leave.
  if (!pEngine->IsRetrying()) tGameSession::Get()->CloseGameSession();
  tMenuLib::SetAllowNextPrevButtons(true);
  Music()->UseQuizAmbience(false);
  const tTutorialManager::tTutorial Tutorial = Narration()->GetCurrentTutorial();
  const bool bEpisodeTutorial = Tutorial == tTutorialManager::EPISODE_COMPLETE ||
                                Tutorial == tTutorialManager::EPISODE_INCOMPLETE ||
                                Tutorial == tTutorialManager::EPISODE_COMPLETE_100PERCENT;
  // Leaving the results plays the next segment of the episode tutorial. It is left out on a retry,
  // and when another tutorial has become current in the meantime.
  if (bEpisodeTutorial && !pEngine->IsRetrying()) {
#if ORBIAN_RELEASE_BUILD
    Narration()->PlayNextSegment(false);
#else
    Narration()->PlayNextSegment();
#endif
  }
}

// --- tQuizResultsQuizSetup ---

void tQuizResultsQuizSetup::Enter(tQE* pEngine) {
  pEngine->RemoveQuestionTypeScreen(nullptr, true);
  tQScreen::SetEndOfQuiz(true);
  tGameSession* pSession = tGameSession::Get();
  tDBPackage::tProgression& rProgress = tDBPackage::Get().GetProgression();
  const int32_t Series = pEngine->GetIsMegaQuiz() ? MIXED_SERIES_INDEX : pEngine->GetSeriesIndex();
  const int32_t Length = static_cast<int32_t>(pEngine->GetRoundLength());
  const int32_t Difficulty = pEngine->GetDifficulty();
  const int32_t NumTeams = pEngine->GetNumTeams();
  // A single team is recorded on its own terms: one player gets both a quiz score and achievement
  // progress, while several players on one team get achievement progress only, credited to the
  // team's first gamer.
  if (NumTeams == 1) {
    tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(0);
    const int32_t Team = pTeam ? pTeam->GetIndex() : 0;
    const void* pGamer = pSession->GetParticipatingGamer(Team, 0);
    const int32_t Score = tWidget::GetScore(Team);
    if (pTeam && pTeam->GetCount() == 1) {
      const int32_t Correct = pEngine->GetQuiz() ? pEngine->GetQuiz()->GetNumCorrectQuestions() : 0;
      rProgress.SetQuizScore(nullptr, Series, Correct, Length, Difficulty);
      rProgress.SetQuizAchievementProgress(pGamer, Series, Length, Difficulty, Score, false, false, false);
    } else if (pTeam) {
      rProgress.SetQuizAchievementProgress(pGamer, Series, Length, Difficulty, Score, true, true, false);
    }
  } else {
    SetAmbience(pEngine, true);
    int32_t Best = 0;
    for (int32_t n = 0; n < NumTeams; ++n) {
      const int32_t Score = tWidget::GetScore(TeamAt(n));
      // The first team sets the starting value, so the best is right even when all scores are
      // negative: -20 and -50 give -20, not 0.
      if (n == 0 || Score > Best) Best = Score;
    }
    for (int32_t n = 0; n < NumTeams; ++n) {
      tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(n);
      if (!pTeam) continue;
      const int32_t Team = pTeam->GetIndex();
      const int32_t Score = tWidget::GetScore(Team);
      // Each gamer of each team is credited. The last argument is true for every team whose score
      // equals the best, so teams tied for first all get it.
      for (int32_t m = 0; m < pTeam->GetCount(); ++m)
        rProgress.SetQuizAchievementProgress(pSession->GetParticipatingGamer(Team, m), pEngine->GetSeriesIndex(), Length,
                                             Difficulty, Score, true, pTeam->GetCount() > 1, Score == Best);
    }
  }

  tQFText* pText = tMain::GetMainText();
  tQScreen::SetReasonString(pText ? pText->MessageLookUp("End_Of_Quiz_Title") : "");
  tMLScreen* pGlobe = QuizGlobe();
  pEngine->SetCurrentScreen(pGlobe);
  // The globe screen may already be up, and then going to it again is skipped.
  if (pGlobe && !IsCurrentScreen(pGlobe)) tMenuLib::GoTo(pGlobe, 0, false);
  pEngine->SetTimeStamp(0);

  // The tag is the number of teams still to be revealed. tQuizResultsQuizRun and
  // tQuizResultsQuizSingleFrog pass control back and forth until it reaches 0.
  pEngine->SetTagInt(NumTeams);
  tWidget::SetEndOfRoundSpacer(true);
  tWidget::SortWidgetOrder(true, true, true);
  for (int32_t n = 0; n < NumTeams; ++n) {
    const int32_t Team = TeamAt(n);
    // Moves the total into the sub-score and empties the main score, so that the reveal can count
    // it up: 300 becomes sub-score 300 and score 0. The two calls must stay in this order, as the
    // second one wipes what the first one reads.
    tWidget::SetSubScore(Team, tWidget::GetScore(Team), false);
    tWidget::SetScore(Team, 0, true);
  }
  // Called after the sub-scores are filled, since those are the amounts to be counted up.
  tWidget::AllocateEndOfQuizCountUpTime();
  pEngine->ResetTimers();
  for (int32_t n = 0; n < NumTeams; ++n) {
    tWidget::SetWidgetVisible(TeamAt(n), false);
    tWidget::SetWidgetBetVisible(TeamAt(n), false);
  }
  pEngine->GetQuizSound()->SetDoneEndOfRoundNarration(false);
  tWidget::PrepareFeedBack();
}

void tQuizResultsQuizSetup::Execute(tQE* pEngine) {
  if (pEngine->IsPaused() || Transitioning()) return;
  // The stamp is a marker again: 0 until the flight to the globe has begun, then 1. The
  // Transitioning test at the top holds the second part back until the flight has ended.
  if (pEngine->GetTimeStamp() == 0) {
    if (!IsCurrentScreen(pEngine->GetCurrentScreen())) return;
    char Grab[tQE::PATH_SIZE];
    GrabPath(Grab);
    g_FETransition.BeginTransition(tQE::SCREEN_QUIZ, tQE::SCREEN_QUIZ_GLOBE, "", Grab, nullptr, nullptr, 0, nullptr);
    pEngine->SetTimeStamp(1);
    return;
  }
  if (pEngine->GetTimeStamp() == 1) {
    tGlobeMgr::Instance()->StartGlobeQuizSpin();
    pEngine->GetFSM()->ChangeState(tQuizResultsQuizRun::Instance());
  }
}

void tQuizResultsQuizSetup::Exit(tQE*) { tWidget::SetEndOfRoundPanel(true); }

// --- tQuizResultsQuizRun ---

void tQuizResultsQuizRun::Enter(tQE*) {
#if ORBIAN_RELEASE_BUILD
  tWidget::SetEndRoundGradientBGVisible(true);
  tWidget::SetQuizCompleteParticlesVisible(true);
#endif
}

void tQuizResultsQuizRun::Execute(tQE* pEngine) {
  if (pEngine->IsPaused()) return;
  const uint32_t Presses = GatherPresses();
  // Teams are still waiting to be revealed. With three teams the tag goes 3, 2, 1, 0 and the
  // reveals take standings 2, 1 and 0; at 0 this state stays and waits for the players.
  if (pEngine->GetTagInt() >= 1) {
    pEngine->GetFSM()->ChangeState(tQuizResultsQuizSingleFrog::Instance());
    return;
  }
  if (MoreThan(pEngine, FEEDBACK_MS)) {
    tWidget::UpdateFeedBack();
    pEngine->SetTimeStamp(QFSys_GetTime());
  }
  // Retry and quit are accepted only after the narration has ended and the feedback may be
  // skipped. Presses gathered before that are dropped.
  if (!Narration()->IsNarrationFinished() || !tWidget::CanSkipFeedBack()) return;
  const bool bRetry = (Presses & tQFInput::ACTION_BUTTON3) != 0;
  const bool bQuit = (Presses & tQFInput::ACTION_BUTTON1) != 0;
  if (!bRetry && !bQuit) return;
  tWidget::HideMedals();
  tWidget::SetEndOfRoundPanel(false);
  tWidget::HideAllEndRoundAwards();
#if ORBIAN_RELEASE_BUILD
  // The messages stay up until the players leave: their appearance hands
  // the awards out, which leaving waits for.
  tWidget::TurnOffMessages();
  tWidget::SetEndRoundGradientBGVisible(false);
  tWidget::SetQuizCompleteParticlesVisible(false);
#endif
  if (bRetry)
    pEngine->RetryQuiz();
  else
    pEngine->QuitQuiz();
}

void tQuizResultsQuizRun::Exit(tQE* pEngine) {
  // With a tag of 1 or more the state is only handing over to the next reveal, so the panel stays.
  // It is removed when the results are really being left.
  if (pEngine->GetTagInt() < 1) tWidget::SetEndOfRoundPanel(false);
}

// --- tQuizResultsQuizSingleFrog ---

void tQuizResultsQuizSingleFrog::Enter(tQE* pEngine) {
  const int32_t Team = TeamAtStanding(pEngine->GetTagInt() - 1);
  tWidget::SetWidgetDrawerOpen(true, Team, false, true);
  // Starts the count-up for this team; Execute drives it each frame and asks CombineScoresFinished
  // when it is done.
  tWidget::CombineScores(Team);
  pEngine->SetTimeStamp(QFSys_GetTime());
#if ORBIAN_RELEASE_BUILD
  tWidget::FindEndRoundAwardTakers(true);
#endif
}

void tQuizResultsQuizSingleFrog::Execute(tQE* pEngine) {
  if (pEngine->IsPaused()) return;
  const int32_t Standing = pEngine->GetTagInt() - 1;
  const int32_t Team = TeamAtStanding(Standing);
  const int32_t NumTeams = pEngine->GetNumTeams();
  // The stamp first holds the entry time and then becomes 1 to say that the mascot has been shown.
  // This keeps the narration, awards and mascot command to a single run while the count-up goes on
  // below.
  if (pEngine->GetTimeStamp() != 1) {
    if (!MoreThan(pEngine, REVEAL_STEP_MS)) return;
    pEngine->SetTimeStamp(1);
    if (NumTeams <= 1) {
      tWidget::UnHideMascot(static_cast<uint32_t>(Team), tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE);
    } else {
      pEngine->GetQuizSound()->PlayEndOfQuizNarration();
      tWidget::ShowEndRoundAwards(Team, true);
      tMascot::tCommandState Command = tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE;
      // Last place gets the losing pose and first place the winning one, unless all scores are
      // equal. The test needs at least two teams, which the branch above ensures; otherwise one
      // team would be first and last at once.
      if (!tWidget::AllScoresEqual()) {
        if (Standing == NumTeams - 1)
          Command = tMascot::QUIZ_SCREEN_ON_GAME_LOSE_STATE;
        else if (Standing == 0)
          Command = tMascot::QUIZ_SCREEN_ON_GAME_WIN_STATE;
      }
      tWidget::UnHideMascot(static_cast<uint32_t>(Team), Command);
    }
  }
  tWidget::EndOfQuizScoreCountUp(Team);
  if (!tWidget::CombineScoresFinished(Team)) return;
  tWidget::ShowMedal(MedalOf(Standing), Standing);
  // Standing is the tag minus one, so this counts the team off. It has to happen before the state
  // change, because tQuizResultsQuizRun reads the tag to decide whether another reveal follows.
  pEngine->SetTagInt(Standing);
  pEngine->GetFSM()->ChangeState(tQuizResultsQuizRun::Instance());
  // Replaces the marker 1 with a real time, so that the feedback interval in tQuizResultsQuizRun
  // is measured from the end of this reveal.
  pEngine->SetTimeStamp(QFSys_GetTime());
}

void tQuizResultsQuizSingleFrog::Exit(tQE*) {}

int32_t tQuizResultsQuizSingleFrog::MedalOf(int32_t Standing) {
  // Uses the overall score from the round stats and not the widget's score, which was set to 0 for
  // the count-up and is no measure of a team's result while the reveals are running.
  const int32_t Score = FinalScore(TeamAtStanding(Standing));
  for (int32_t Better = Standing - 1; Better >= 0; --Better)
    if (FinalScore(TeamAtStanding(Better)) == Score) return Better;
  return Standing;
}

// --- tQuizGrabScreenAndQuit (goes on while paused) ---

void tQuizGrabScreenAndQuit::Enter(tQE* pEngine) {
  // The current setting is kept in the engine before it is switched off, so that Exit can restore
  // it, whatever it was.
  pEngine->SetGrabScreenExitNextPrevButtons(tMenuLib::GetAllowNextPrevButtons());
  tMenuLib::SetAllowNextPrevButtons(false);
  tMain::Get().SetGrabScreen();
}

void tQuizGrabScreenAndQuit::Execute(tQE* pEngine) {
  // As at the start of a quiz, the screen must not change before the requested grab has been made;
  // the grab's path is handed to the flight below.
  if (tMain::Get().IsGrabScreenSet()) return;
  if (tBackgroundManager* pBackground = tBackgroundManager::GetBackgroundManager())
    pBackground->SetBackgroundForSeries(QUIT_BACKGROUND_SERIES);
  char Grab[tQE::PATH_SIZE];
  GrabPath(Grab);
  tMLHistory::Prev(true, 2);
  g_FETransition.RestorePreviousCameraHeight(false);
  g_FETransition.BeginTransition(tQE::SCREEN_QUIZ, tQE::SCREEN_GLOBE, nullptr, Grab, pEngine->GetEpisode(),
                                 static_cast<const tDBEpisode*>(nullptr), nullptr);
  // The flight goes on by itself, so the quiz does not wait for it. Leaving this state also runs
  // Exit, which gives the menu buttons back.
  pEngine->GetFSM()->ChangeState(tIdle::Instance());
}

void tQuizGrabScreenAndQuit::Exit(tQE* pEngine) {
  tMenuLib::SetAllowNextPrevButtons(pEngine->GetGrabScreenExitNextPrevButtons());
}

// The score widgets: the per-frame update, the marking that reveals each
// team's answer, the widget state, bets, the four frog mascots and their
// drawing, and the medals.
#include <cstdio>

#include "Audio/QuizSound.h"
#include "Cursor/Cursor.h"
#include "Main/Main.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFMatrix.h"
#include "QFModel/QFModel.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "QFWorld/QFWorld.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuestionType.h"
#include "Quiz/QuizEngine.h"
#include "Quiz/QuizStates.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

typedef tScreenScoreWidget tSW;

namespace {

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

constexpr float HIGHLIGHT_OFF_MS = 1600.0f;
constexpr float HAND_OVER_MS = 4000.0f;
constexpr float MERGE_MS = 500.0f;
constexpr float UPDATE_SCORES_MS = 1500.0f;
constexpr float YAWN_MS = 1500.0f;
constexpr uint32_t FLASH_MS = 150;

// The frogs' camera and sort bin, made once at pre-load and kept for the run.
qfcamera s_FrogCamera;
tQFBinSort s_FrogBin;
bool s_bFrogsReady = false;

// The frogs' rolls by team on their usual camera, in degrees.
const float FROG_ROLLS[tSW::NUM_TEAMS] = {-67.0f, -62.0f, -65.0f, -60.0f};

// The frog's matrix: a rotation about z by (roll - 90) degrees, in the
// engine's angle units (4096 to a turn).
void FrogMatrix(msmatrix* pMatrix, float Roll) {
  QFMatrix_CreateIR(pMatrix, 0, 0, static_cast<int32_t>((Roll - 90.0f) * 4096.0f / 360.0f));
}

// The engine is at the end of a round or in the quiz's results.
bool UseSpecialCameraSetups() {
  tStateMachine<tQuizEngine>* pFSM = tQuizEngine::Instance()->GetFSM();
  if (!pFSM) return false;
  return pFSM->IsState(tQuizEndRoundTransition::Instance()) || pFSM->IsState(tQuizResultsQuizRun::Instance()) ||
         pFSM->IsState(tQuizResultsQuizSingleFrog::Instance());
}

}  // namespace

// ---------------------------------------------------------------------------
// Widget state
// ---------------------------------------------------------------------------
void tSW::SetWidgetMainState(tStateIcons Icon, int32_t Team) {
  if (!IsTeam(Team)) return;
  if (s_pDS) s_pDS->SetInteger(Id(ID_WIMS), Icon, Team);
  Refresh();
}

void tSW::SetAnswerSubIcon(int32_t Team, int32_t Answer, tStateIcons Icon) {
  if (!IsTeam(Team) || Answer < 0 || Answer >= 4) return;
  if (s_pDS) s_pDS->SetInteger(Id(ID_WISA), Icon, Team * 4 + Answer);
  Refresh();
}

void tSW::SetWidgetHighLight(bool bValue, int32_t Team, tHighLight_Type Type) {
  if (!IsTeam(Team)) return;
  SetBit(m_HighLight, Team, bValue);
  if (s_pDS) {
    s_pDS->SetInteger(Id(ID_WIHC), Type, Team);
    s_pDS->SetInteger(Id(ID_WIHI), static_cast<int32_t>(m_HighLight));
  }
  Refresh();
}

void tSW::SetAllHighLight(bool bValue) {
  for (int32_t t = 0; t < NUM_TEAMS; ++t) SetWidgetHighLight(bValue, t, tHighLight_Correct);
}

void tSW::SetTheftHighLight(bool bValue, int32_t Team, tHighLight_Type Type) {
  if (!IsTeam(Team)) return;
  if (s_pDS) {
    s_pDS->SetInteger(Id(ID_WIHC), Type, Team);
    s_pDS->SetInteger(Id(ID_WITH), bValue ? 1 : 0, Team);
  }
  Refresh();
}

void tSW::SetButtonAnimation(int32_t Team, bool bOn) {
  if (!IsTeam(Team)) return;
  if (s_pDS) s_pDS->SetInteger(Id(ID_WIBA), bOn ? 1 : 0, Team);
  Refresh();
}

void tSW::ShowFlash(int32_t Team) {
  if (!IsTeam(Team) || (m_Flashing & (1u << Team))) return;
  SetBit(m_Flashing, Team, true);
  m_FlashEnd[Team] = Now() + FLASH_MS;
  if (s_pDS) s_pDS->SetInteger(Id(ID_WIFV), static_cast<int32_t>(m_Flashing));
  Refresh();
}

void tSW::SetWidgetDrawerOpen(bool bOpen, int32_t Team, bool TheftMode, bool isQuizOver) {
  if (!IsTeam(Team)) return;
  SetBit(m_DrawerOpen, Team, bOpen);
  if (s_pDS) s_pDS->SetInteger(Id(ID_WISO), static_cast<int32_t>(m_DrawerOpen));
  if (bOpen) {
    SetWidgetVisible(Team, true);
    if (!(TheftMode && isQuizOver) && s_pDS) {
      tQFText* pMain = tMain::GetMainText();
      tQFText* pTRC = tMain::GetTRCText();
      const char* pHeader = TheftMode ? "ROUND_MODE_THEFT_NAME" : (isQuizOver ? "quiz_completed" : "End_of_the_Round");
      const char* pFooter = TheftMode ? "steal_points_message" : "continue_prompt";
      s_pDS->SetString(Id(ID_WICH), pMain ? pMain->MessageLookUp(pHeader) : "");
      s_pDS->SetString(Id(ID_WICF), pTRC ? pTRC->MessageLookUp(pFooter) : "");
    }
  }
  Refresh();
}

void tSW::SetScoreMerge(int32_t Team, int32_t Merge) {
#if ORBIAN_RELEASE_BUILD
  SetScoreMerge(Team, Merge, true);
}

void tSW::SetScoreMerge(int32_t Team, int32_t Merge, bool bGood) {
  if (!IsTeam(Team)) return;
  if (s_pDS) {
    s_pDS->SetInteger(Id(ID_WISM), Merge, Team);
    s_pDS->SetInteger(Id(ID_WSMG), Merge != 0 && bGood ? 1 : 0, Team);
    s_pDS->SetInteger(Id(ID_WSMB), Merge != 0 && !bGood ? 1 : 0, Team);
  }
  Refresh();
#else
  if (!IsTeam(Team)) return;
  if (s_pDS) s_pDS->SetInteger(Id(ID_WISM), Merge, Team);
  Refresh();
#endif
}

void tSW::SetEndOfRoundPanel(bool bOn) {
  if (!s_pScreen) return;
  if (s_pDS) s_pDS->SetInteger(Id(ID_SWER), bOn ? 1 : 0);
  Refresh();
}
void tSW::SetEndOfRoundSpacer(bool bOn) {
  if (!s_pScreen) return;
  if (s_pDS) s_pDS->SetInteger(Id(ID_ERSO), bOn ? 1 : 0);
  Refresh();
}
void tSW::SetHeaderText(const char* pText) {
  if (!s_pScreen) return;
  if (s_pDS) s_pDS->SetString(Id(ID_WICH), pText ? pText : "");
  Refresh();
}
void tSW::SetFooterText(const char* pText) {
  if (!s_pScreen) return;
  if (s_pDS) s_pDS->SetString(Id(ID_WICF), pText ? pText : "");
  Refresh();
}
void tSW::SetContinuePrompt(bool bOn) {
  if (!s_pScreen) return;
  if (s_pDS) s_pDS->SetInteger(Id(ID_SCPR), bOn ? 1 : 0);
  Refresh();
}

void tSW::ResetNonVisibleTransitions() {
  if (s_pScreen && s_pScreen->GetRoot()) s_pScreen->GetRoot()->ResetNonVisibleTransitions(true);
}

// ---------------------------------------------------------------------------
// Bets
// ---------------------------------------------------------------------------
void tSW::SetBetPromptVisible(bool bVisible) {
  if (s_pDS) s_pDS->SetInteger(Id(ID_WBPV), bVisible ? 1 : 0);
  Refresh();
}
void tSW::SetWidgetBetScore(int32_t Team, uint32_t Bet) {
  if (!IsTeam(Team)) return;
  m_Bet[Team] = Bet;
  if (s_pDS) s_pDS->SetInteger(Id(ID_WIBS), static_cast<int32_t>(Bet), Team);
  Refresh();
}
uint32_t tSW::GetScoreBet(int32_t Team) { return IsTeam(Team) ? m_Bet[Team] : 0; }
void tSW::SetWidgetBetOn(int32_t Team, bool bOn) {
  if (!IsTeam(Team)) return;
  if (s_pDS) s_pDS->SetInteger(Id(ID_WIBO), bOn ? 1 : 0, Team);
  Refresh();
}
void tSW::SetWidgetBetVisible(int32_t Team, bool bVisible) {
  if (!IsTeam(Team)) return;
  if (bVisible) PlayEffect("UI_GENERIC_WIDGET_OPEN#");
  if (s_pDS) s_pDS->SetInteger(Id(ID_WIBV), bVisible ? 1 : 0, Team);
  Refresh();
}
void tSW::SetWidgetBetHighLight(bool bValue, int32_t Team, tHighLight_Type Type) {
  if (!IsTeam(Team)) return;
  if (s_pDS) {
    s_pDS->SetInteger(Id(ID_WIHC), Type, Team);
    s_pDS->SetInteger(Id(ID_WIBH), bValue ? 1 : 0, Team);
  }
  Refresh();
}

// ---------------------------------------------------------------------------
// Marking
// ---------------------------------------------------------------------------
void tSW::MarkTeams(int32_t Team, bool bHighlight) {
  if (!IsTeam(Team)) return;
  m_BeingMarked[Team] = true;
  // A marking in progress goes on; the team joins the hand-over.  A team
  // left current after its own marking ended (the question moved on before
  // the marking was polled as finished) holds nothing: without this the new
  // team would wait for a hand-over that never comes.
  if (IsTeam(m_CurrentMarkingIndex) && m_BeingMarked[m_CurrentMarkingIndex] && m_CurrentMarkingIndex != Team) return;
  m_CurrentMarkingIndex = Team;
  m_MarkingTimer = 0.0f;
  if (bHighlight) HighLightAnswer(Team);
  CombineScores(Team);
}

bool tSW::MarkingTeamsFinished(int32_t Team) {
  if (IsTeam(Team) && m_BeingMarked[Team]) return false;
  for (bool bMarked : m_BeingMarked)
    if (bMarked) return false;
  tQuizEngine* pEngine = tQuizEngine::Instance();
  const float Before = m_MarkingTimer;
  if (m_CurrentMarkingIndex != -1) {
    m_MarkingTimer = 0.0f;
    m_CurrentMarkingIndex = -1;
  } else {
    m_MarkingTimer += g_fFrameTime;
  }
  if (!pEngine->isQuizMode()) return true;
  if (IsRoundMode(tQuiz::ROUND_MODE_THEFT)) return true;
  if (Before <= MERGE_MS && m_MarkingTimer > MERGE_MS) {
    bool bNegative = false;
    for (int32_t t = 0; t < NUM_TEAMS; ++t) {
#if ORBIAN_RELEASE_BUILD
      // Only points that change the score merge, shown good or bad.
      if (m_ScoreToAdd[t] != 0.0f) SetScoreMerge(t, 1, m_ScoreToAdd[t] > 0.0f);
#else
      SetScoreMerge(t, 1);
#endif
      if (m_ScoreToAdd[t] < 0.0f) bNegative = true;
    }
    if (bNegative) PlayEffect("UI_GENERIC_SCORE_COUNTDOWN#");
    return false;
  }
  if (m_MarkingTimer >= UPDATE_SCORES_MS) {
    UpdateAllScores();
    return true;
  }
  return false;
}

void tSW::ResetMarking() {
  m_CurrentMarkingIndex = -1;
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    m_BeingMarked[t] = false;
    m_Combining[t] = false;
  }
}

void tSW::SetIcon(int32_t Team, bool AnsPlusMarking) {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  tQuestionType* pQuestion = CurrentQuestion();
  if (!IsTeam(Team) || !pQuestion) return;
  if (!AnsPlusMarking) {
    if (pQuestion->GetQuestionType() == tDBQuestion::QUESTIONTYPE_SIZEMEUP) return;
    const int32_t Answer = pQuestion->GetChosenAnswerNum(Team);
    tStateIcons Icon = WIDGET_ICON_NONE;
    if (Answer >= 1 && Answer <= 4)
      Icon = static_cast<tStateIcons>(WIDGET_ICON_BUTTON1 + Answer - 1);
    else
      QFASSERT(false, "Failed to set an icon");
    SetWidgetMainState(Icon, Team);
    return;
  }
  const bool bQuest = !pEngine->isQuizMode();
  if (bQuest) SetWidgetMainState(WIDGET_ICON_NONE, Team);
  const bool bCorrect = pQuestion->GetAnsweredCorrect(Team);
  if (tPlayerStats* pStats = pEngine->GetRoundStats(static_cast<uint32_t>(Team))) {
    if (bCorrect) {
      ++pStats->m_CorrectStreak;
      ++pStats->m_NumAnsweredCorrectly;
      if (pStats->m_CorrectStreak > pStats->m_HighestCorrectStreak)
        pStats->m_HighestCorrectStreak = pStats->m_CorrectStreak;
      pStats->m_IncorrectStreak = 0;
    } else {
      ++pStats->m_IncorrectStreak;
      ++pStats->m_NumAnsweredIncorrectly;
      if (pStats->m_IncorrectStreak > pStats->m_HishestIncorrectStreak)
        pStats->m_HishestIncorrectStreak = pStats->m_IncorrectStreak;
      pStats->m_CorrectStreak = 0;
    }
  }
  if (bQuest) {
    if (bCorrect) ++m_Score[Team];
    tQuiz* pQuiz = CurrentQuiz();
    tMiniRound* pRound = pQuiz ? pQuiz->GetCurrentMiniRound() : nullptr;
    const int32_t Number = pRound ? pRound->GetCurrentQuestionIndex() + 1 : 1;
    std::snprintf(m_ScoreText[Team], TEXT_SIZE, "%d/%d", static_cast<int>(m_Score[Team]), static_cast<int>(Number));
    if (s_pDS) s_pDS->SetString(Id(ID_WISC), m_ScoreText[Team], Team);
  }
  if (bCorrect) SetSubScore(Team, 0, true);
  SetButtonAnimation(Team, true);
  SetWidgetHighLight(true, Team, bCorrect ? tHighLight_Correct : tHighLight_InCorrect);
  SetMascotCommand(Team, bCorrect ? tMascot::QUIZ_ANSWER_RIGHT_STATE : tMascot::QUIZ_ANSWER_WRONG_STATE);
  PlayEffect(bCorrect ? "UI_GAMES_QUIZ_ANSWER_CORRECT#" : "UI_GAMES_QUIZ_ANSWER_INCORRECT#");
}

// A timer at 1000 makes the following count-up complete at once.
void tSW::HighLightAnswer(int32_t Team) {
  tQuestionType* pQuestion = CurrentQuestion();
  if (!IsTeam(Team) || !pQuestion) return;
  const bool bCorrect = pQuestion->GetAnsweredCorrect(Team);
  const bool bJump = !bCorrect || IsRoundMode(tQuiz::ROUND_MODE_BET_YOUR_LIFE) ||
                     !tQuizEngine::Instance()->isQuizMode();
  if (bJump) {
    m_Timer[Team].m_Value = TIMER_END;
    m_Timer[Team].m_StartValue = TIMER_END;
  }
  PlayEffect(bCorrect ? "UI_JIGSAW_CORRECT" : "UI_JIGSAW_DROP");
  // The button the team pressed (1 to 4), not the content answer it shows.
  tScreenQuestionTypeOne::SetAnswerHighlighted(
      pQuestion->GetChosenAnswerNum(Team), true,
      bCorrect ? tScreenQuestionTypeOne::tHighLight_Correct : tScreenQuestionTypeOne::tHighLight_InCorrect);
}

void tSW::UnHighLightAnswer(int32_t Team) {
  tQuestionType* pQuestion = CurrentQuestion();
  if (!IsTeam(Team) || !pQuestion) return;
  const bool bCorrect = pQuestion->GetAnsweredCorrect(Team);
  tScreenQuestionTypeOne::SetAnswerHighlighted(
      pQuestion->GetChosenAnswerNum(Team), false,
      bCorrect ? tScreenQuestionTypeOne::tHighLight_Correct : tScreenQuestionTypeOne::tHighLight_InCorrect);
#if !ORBIAN_RELEASE_BUILD
  if (s_pScreen) s_pScreen->AddUpdate(tMLScreen::UPDATE_SNAPMLANIMS);
#endif
}

void tSW::UpdateMarking(int32_t Team) {
  if (!IsTeam(Team) || Team != m_CurrentMarkingIndex) return;
  const float Step = g_fFrameTime;
  m_MarkingTimer += Step;
  if (m_MarkingTimer > 0.0f && m_MarkingTimer <= Step) {
    SetIcon(Team, true);
#if ORBIAN_RELEASE_BUILD
    tQuestionType* pQuestion = CurrentQuestion();
    if (IsRoundMode(tQuiz::ROUND_MODE_BET_YOUR_LIFE) && pQuestion && !pQuestion->GetTeamComplete(Team) && s_pDS)
      s_pDS->SetInteger(Id(ID_WIBO), 0, Team);
#endif
  } else if (m_MarkingTimer >= HIGHLIGHT_OFF_MS && m_MarkingTimer < HIGHLIGHT_OFF_MS + Step) {
    UnHighLightAnswer(Team);
  } else if (m_MarkingTimer > HAND_OVER_MS && !m_Combining[Team]) {
    m_BeingMarked[Team] = false;
    m_MarkingTimer = 0.0f;
    tQuestionType* pQuestion = CurrentQuestion();
    int32_t Next = -1;
    if (pQuestion) {
      const int32_t Order = pQuestion->GetTeamAnswerOrder(Team);
      Next = Order >= 0 ? pQuestion->GetTeamByAnswerOrder(Order + 1) : -1;
    }
    // A team still waiting that the answering order does not reach is
    // handed over to next, the lowest first: in the release flavour's
    // bet-your-life round the teams that did not answer, and in any round a
    // team whose marking began while the question before was still being
    // marked.  No marking waits for a hand-over that never comes.
    if (!IsTeam(Next) || !m_BeingMarked[Next]) {
      Next = -1;
      for (int32_t t = 0; t < NUM_TEAMS && Next == -1; ++t)
        if (m_BeingMarked[t]) Next = t;
    }
    if (IsTeam(Next) && m_BeingMarked[Next]) {
      m_CurrentMarkingIndex = Next;
      HighLightAnswer(Next);
      CombineScores(Next);
    }
  }
}

// ---------------------------------------------------------------------------
// The per-frame update and the screen's opening and closing
// ---------------------------------------------------------------------------
void* tSW::WidgetUpdate(tMLScreen*, int32_t, void*, void*, void*) {
#if ORBIAN_RELEASE_BUILD
  // The widget clock: it stands still while the pause menu is open.
  const uint32_t SystemNow = QFSys_GetTime();
  const uint32_t Elapsed = m_WidgetClockStarted ? QFSys_TimeDiff(m_WidgetClockLast, SystemNow) : 0;
  m_WidgetClockStarted = true;
  m_WidgetClockLast = SystemNow;
  if (tScreenGameOptions::IsPauseMenuOpen()) return nullptr;
  m_WidgetTimer += Elapsed;
  for (float& rGlow : m_Glow) {
    rGlow -= g_fFrameTime / 600.0f;
    if (rGlow < 0.0f) rGlow = 0.0f;
  }
#endif
  const uint32_t Time = Now();
  bool bFlashEnded = false;
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    // A frog that was not drawn since the last update (a frame not drawn,
    // its widget hidden or out of sight) still plays its animation and
    // carries out its commands here: the quiz waits for the frogs to stand
    // idle, and a frog that only moved when drawn would hold it for ever.
    if (!m_FrogRendered[t] && m_pMascots[t]) {
      msmatrix Matrix;
      FrogMatrix(&Matrix, FROG_ROLLS[t]);
      m_pMascots[t]->UpdateAnimation(&Matrix);
      m_pMascots[t]->Update();
    }
    m_FrogRendered[t] = false;
    if ((m_Flashing & (1u << t)) && static_cast<int32_t>(Time - m_FlashEnd[t]) >= 0) {
      SetBit(m_Flashing, t, false);
      bFlashEnded = true;
    }
  }
  if (s_pDS) s_pDS->SetInteger(Id(ID_WIFV), static_cast<int32_t>(m_Flashing));
  // A flash that ended is taken off the screen now, not at the next change
  // that happens to redraw it.
  if (bFlashEnded) Refresh();

  tQuizEngine* pEngine = tQuizEngine::Instance();
  for (int32_t Pass = 0; Pass < 4; ++Pass) {
    bool bMarking = false;
    for (bool bMarked : m_BeingMarked) bMarking = bMarking || bMarked;
    if (!bMarking) {
      tStateMachine<tQuizEngine>* pFSM = pEngine->GetFSM();
      if (pFSM && pFSM->IsState(tRunQuestion::Instance()) && !pEngine->IsEnginePlayingMovie()) {
        UpdateTimerValue(-1);
      } else if (s_pDS) {
        s_pDS->SetInteger(Id(ID_BIGV), 0);
      }
    } else {
      UpdateMarking(m_CurrentMarkingIndex);
      if (m_MarkingTimer >= HIGHLIGHT_OFF_MS) UpdateTimerValue(m_CurrentMarkingIndex);
    }
  }

  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    if (m_LandSoundPlayed[t]) continue;
    tMLBaseControl* pLanding = FindControl("//menulib/main/score_widgets/mascot%d", t + 1);
    if (pLanding && pLanding->GetTransition() == 255) {
      PlayEffect("MASCOT_LAND#");
      m_LandSoundPlayed[t] = true;
    }
  }
  return nullptr;
}

void* tSW::OpenScoreWidget(tMLScreen*, int32_t, void*, void*, void*) {
  static const tMascot::tMascotColour s_Colours[NUM_TEAMS] = {tMascot::MASCOT_RED, tMascot::MASCOT_BLUE,
                                                              tMascot::MASCOT_YELLOW, tMascot::MASCOT_GREEN};
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    if (m_pMascots[t]) continue;
    tMascot* pMascot = tMascot::CreateMascot();
    m_pMascots[t] = pMascot;
    if (!pMascot) continue;
    pMascot->Initialise(tMascot::MODE_GLOBAL);
    pMascot->SetEnableAI(false);
    pMascot->SetMascotColour(s_Colours[t]);
    pMascot->GetMascotSound()->SetOwner(t);
  }
#if ORBIAN_RELEASE_BUILD
  for (float& rGlow : m_Glow) rGlow = 0.0f;
#endif
  if (tQuizSound* pSound = tQuizEngine::Instance()->GetQuizSound()) pSound->PlayWidgetOpenClose(true);
  return nullptr;
}

void* tSW::CloseScoreWidget(tMLScreen*, int32_t, void*, void*, void*) {
  for (int32_t t = NUM_TEAMS - 1; t >= 0; --t) {
    QFDelete(m_pMascots[t]);
    m_pMascots[t] = nullptr;
  }
  if (tQuizSound* pSound = tQuizEngine::Instance()->GetQuizSound()) pSound->PlayWidgetOpenClose(false);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Mascots (an absent mascot is skipped)
// ---------------------------------------------------------------------------
tMascot* tSW::GetQuizMascot(uint32_t Team) { return Team < static_cast<uint32_t>(NUM_TEAMS) ? m_pMascots[Team] : nullptr; }

void tSW::SetMascotCommand(int32_t Team, tMascot::tCommandState Command) {
  if (tMascot* pMascot = GetQuizMascot(static_cast<uint32_t>(Team))) pMascot->Play(Command, -1);
}
void tSW::UnHideMascot(uint32_t Team, tMascot::tCommandState Mood) {
  if (tMascot* pMascot = GetQuizMascot(Team)) pMascot->Play(Mood, -1);
}
void tSW::ForceHideMascot(int32_t Team) { SetMascotCommand(Team, tMascot::QUIZ_SCREEN_OFF_STATE); }
void tSW::PlaySelectAnimForMascot(int32_t Team) { SetMascotCommand(Team, tMascot::QUIZ_CLICKED_STATE); }

void tSW::SetMascotTransition(int32_t Team, int32_t Value) {
  if (Value != 0) return;
  for (int32_t t = 0; t < NUM_TEAMS; ++t)
    if (Team == -1 || Team == t) SetMascotCommand(t, tMascot::QUIZ_SCREEN_ON_NEUTRAL_STATE);
}

void tSW::SetMascotsReadyForQuiz(int32_t Team) {
  if (tMascot* pMascot = GetQuizMascot(static_cast<uint32_t>(Team))) pMascot->SetAnimationMode(tMascot::MODE_QUIZ);
}

void tSW::SetMascotsUnhidden(bool bUnhidden) { m_MascotsUnhidden = bUnhidden; }
bool tSW::GetMascotsUnhidden() { return m_MascotsUnhidden; }

bool tSW::AllMascotsIdle() {
  tGameSession* pSession = tGameSession::Get();
  for (int32_t n = 0; n < pSession->GetNumParticipatingTeams(); ++n) {
    tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(n);
    tMascot* pMascot = pTeam ? GetQuizMascot(static_cast<uint32_t>(pTeam->GetIndex())) : nullptr;
    if (pMascot && pMascot->IsReady() && !pMascot->IsIdling(tMascot::MODE_QUIZ, false)) return false;
  }
  return true;
}

bool tSW::AllMascotsHidden() {
  tGameSession* pSession = tGameSession::Get();
  for (int32_t n = 0; n < pSession->GetNumParticipatingTeams(); ++n) {
    tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(n);
    tMascot* pMascot = pTeam ? GetQuizMascot(static_cast<uint32_t>(pTeam->GetIndex())) : nullptr;
    if (pMascot && pMascot->IsReady() && !pMascot->IsHidden()) return false;
  }
  return true;
}

void tSW::CheckMascotsForYawn() {
  tQuestionType* pQuestion = CurrentQuestion();
  tGameSession* pSession = tGameSession::Get();
  const int32_t NumTeams = pSession->GetNumParticipatingTeams();
  if (!pQuestion || pQuestion->GetNumTeamsAnswered() != NumTeams - 1 || !AllMascotsIdle()) return;
  m_YawnTimer += g_fFrameTime;
  if (m_YawnTimer < YAWN_MS) return;
  for (int32_t n = 0; n < NumTeams; ++n) {
    tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(n);
    if (pTeam && pQuestion->GetTeamComplete(pTeam->GetIndex()))
      SetMascotCommand(pTeam->GetIndex(), tMascot::QUIZ_YAWN_STATE);
  }
  m_MascotsYawned = true;
}

// ---------------------------------------------------------------------------
// The frogs
// ---------------------------------------------------------------------------
void tSW::InitialiseFrogs() {
  if (s_bFrogsReady) return;
  s_bFrogsReady = true;
  // Set up on the loading thread (the pre-load stage): the frogs' bin is set
  // up through its own object, never by making it the current bin, which the
  // main thread's start-up step may be setting up at the same moment.
  s_FrogBin.DoInitSort(tQFModel::tMesh::GetNumSortBins(), 256, 32);
  QFCamera_Initialise(&s_FrogCamera);
  s_FrogCamera.Location = qfvector(0.0f, 0.0f, -1150.0f);
  s_FrogCamera.Target = qfvector(0.0f, 0.0f, 0.0f);
  s_FrogCamera.Up = qfvector(0.0f, -1.0f, 0.0f);
}

// The frog of the team at the control's select parameter (team + 1), drawn
// in the upper half of the control's box with a camera of its own.  A
// parameter outside 1 to 4, or a draw while the mascots do not exist, draws
// nothing.
bool tSW::RenderFrog(tMLBaseControl* pCtrl, uint32_t) {
  if (!pCtrl) return true;
  const int32_t Team = pCtrl->GetSelectFnParam() - 1;
  if (!IsTeam(Team) || !m_pMascots[Team]) return true;
  tMascot* pMascot = m_pMascots[Team];
  tQuizEngine* pEngine = tQuizEngine::Instance();

  // The yawn check.
  if (!m_MascotsYawned && CurrentQuestion()) CheckMascotsForYawn();

  // The camera: the team's own, or at the end of a round and in the
  // results the leader's and the last team's.
  qfvector Location(0.0f, -13835.9423828125f, -2000.0f);
  qfvector Target(0.0f, 400.0f, 0.0f);
  float Roll = FROG_ROLLS[Team];
  m_FrogCamera[Team] = 0;
  tGameSession* pSession = tGameSession::Get();
  const int32_t NumTeams = pSession->GetNumParticipatingTeams();
  if (UseSpecialCameraSetups()) {
    int32_t Min = 0, Max = 0;
    const bool bEqual = AllScoresEqual(false, &Min, &Max);
    tPlayerStats* pStats = pEngine->GetRoundStats(static_cast<uint32_t>(Team));
    bool bLeader = !bEqual && NumTeams >= 2 && pStats && pStats->m_OverallScore == Max;
    const bool bLast = !bEqual && NumTeams >= 2 && pStats && pStats->m_OverallScore == Min;
#if ORBIAN_RELEASE_BUILD
    if (NumTeams == 1) bLeader = true;
#endif
    if (bLast) {
      Location = qfvector(0.0f, -14835.9423828125f, -950.0f);
      Target = qfvector(50.0f, 700.0f, 0.0f);
      Roll = 60.0f;
      m_FrogCamera[Team] = 2;
    } else if (bLeader) {
      Location = qfvector(0.0f, -13200.0f, -100.0f);
      Target = qfvector(-25.0f, 300.0f, 0.0f);
      Roll = -10.0f;
      m_FrogCamera[Team] = 1;
    }
  }
  s_FrogCamera.Location = Location;
  s_FrogCamera.Target = Target;
  s_FrogCamera.Up = qfvector(0.0f, 0.0f, -1.0f);
  tCursor::SetFOV(&s_FrogCamera, 0.0645946f);

  // The box in 2D coordinates; nothing left of the visible area.
  tMLStyle* pStyle = pCtrl->GetStyle();
  const int32_t DisplayWidth = MSCamera_GetDisplayWidth();
  const float s = static_cast<float>(DisplayWidth) / 1920.0f;
  const int16_t Width = pCtrl->GetCurrentWidth();
  const int16_t Height = pCtrl->GetCurrentHeight();
  const float InnerW = pStyle ? pStyle->GetInternalWidth(Width) : Width;
  float InnerH = pStyle ? pStyle->GetInternalHeight(Height) : Height;
  float OffsetY = static_cast<float>(tMLBaseControl::m_RenderOffsetY);
  // The wide screen's menu space is 1080 high over the same picture height
  // as the narrow one's: its vertical scale is a further 4/3 of the width's,
  // or the frog sits above its widget.
  if (tMain::RunningInWideScreen()) {
    OffsetY *= 4.0f / 3.0f;
    InnerH *= 4.0f / 3.0f;
  }
  tQF2DBox Box;
  Box.Set(tMLBaseControl::m_RenderOffsetX * s + 320.0f, OffsetY * s + 240.0f,
          tMLBaseControl::m_RenderOffsetX * s + 320.0f + InnerW * s, OffsetY * s + 240.0f + InnerH * s);
  if (Box.BotRight.X < 1.0f + 320.0f - DisplayWidth / 2.0f) return true;

  // The upper half: depth cleared, drawing clipped to it.
  tQF2DBox Upper = Box;
  Upper.BotRight.Y = (Box.TopLeft.Y + Box.BotRight.Y) * 0.5f;
  s_FrogCamera.ScreenCentre.X = (Box.TopLeft.X + Box.BotRight.X) * 0.5f;
  s_FrogCamera.ScreenCentre.Y = (Box.TopLeft.Y + Box.BotRight.Y) * 0.5f;
  s_FrogCamera.bUpdateMatrices = true;

  // The first child holds the frog's model.
  tMLBaseControl* pChild = pCtrl->GetChild();
  if (!tMLControl3::Cast(pChild)) {
    QFASSERT(false, "4;Expecting child control 3");
    return true;
  }
  msmatrix Matrix;
  FrogMatrix(&Matrix, Roll);

  // One animation per frame; the node drawn into the class's own bin.
  if (!m_FrogRendered[Team]) {
    pMascot->UpdateAnimation(&Matrix);
    pMascot->Update();
  }
  tQFWorldNode_List* pNode = pMascot->GetNode();
  if (pNode) {
    const tQF2DBox OldClip = *QF2D_GetClipZone();
    qfcamera* pMenuCamera = QFCamera_GetCurrent();
    qfcamera MenuCamera;
    if (pMenuCamera) MenuCamera = *pMenuCamera;
    QF2D_ClearRegion(&Upper, 0, 0);
    QF2D_ClearRegion(&Upper, 0, 12);
    QF2D_SetClipZone(&Upper);
    QFCamera_SetCurrent(nullptr, &s_FrogCamera);
    tQFModel::EnableReskinning(true);
    tQFBinSort* pPrevious = tQFBinSort::GetSortBin();
    tQFBinSort::SetSortBin(&s_FrogBin);
    pNode->ProcessWorld(&s_FrogCamera, false);
    tQFBinSort::SortMeshList(7);
    tQFBinSort::SetSortBin(pPrevious);
    // Off after every draw that switched it on: a frog drawn twice in a
    // frame left it on for whatever the menus drew next.
    tQFModel::EnableReskinning(false);
    // The previous clip zone and camera.
    QF2D_SetClipZone(&OldClip);
    if (pMenuCamera) QFCamera_SetCurrent(nullptr, &MenuCamera);
  }
  m_FrogRendered[Team] = true;
  return true;
}

// ---------------------------------------------------------------------------
// Medals
// ---------------------------------------------------------------------------
void tSW::ShowMedal(int32_t Medal, int32_t Widget) {
  static const uint32_t s_IDs[3] = {ID_MEM1, ID_MEM2, ID_MEM3};
  if (Medal < 0 || Medal > 2 || Widget < 0 || Widget > 2) return;
  std::snprintf(m_MedalPath[Widget], TEXT_SIZE, "..\\..\\..\\menu\\items/leaderboard_%d", static_cast<int>(Medal + 1));
  if (s_pDS) s_pDS->SetString(Id(s_IDs[Widget]), m_MedalPath[Widget]);
  if (tMLBaseControl* pReward = FindControl("//menulib/main/score_widgets/reward%d", Widget + 1)) {
    pReward->SetVisible(true);
#if ORBIAN_RELEASE_BUILD
    pReward->SetRelativeY(static_cast<int16_t>(m_WidgetPosY[Widget] - 142));
    if (tMLControl3* pReward3 = tMLControl3::Cast(pReward))
      pReward3->SetInternalSize(Medal == 0 ? 250.0f : 375.0f, 0.0f, 0.0f);
#else
    pReward->SetRelativeY(static_cast<int16_t>(m_WidgetPosY[Widget] - 90));
#endif
  }
  Refresh();
}

void tSW::HideMedals() {
  for (int32_t n = 1; n <= 4; ++n)
    if (tMLBaseControl* pReward = FindControl("//menulib/main/score_widgets/reward%d", n)) pReward->SetVisible(false);
}

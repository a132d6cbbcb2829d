// The score widgets: data source, start-up, layout and order, scores and
// their count-up, the five timers with their sounds, heartbeat and vibration,
// and the clocks' drawing.
#include "Screen/ScreenScoreWidget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSys/QFSys.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuestionType.h"
#include "Quiz/QuizEngine.h"
#include "Quiz/QuizStates.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenUtil.h"
#include "Session/GameSession.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

typedef tScreenScoreWidget tSW;

tMLDS* tSW::s_pDS = nullptr;
tMLScreen* tSW::s_pScreen = nullptr;
tQFBitmap* tSW::m_spClockTexture = nullptr;
tMLBaseControl* tSW::m_pWidget[NUM_WIDGETS] = {};
int16_t tSW::m_WidgetPosY[NUM_WIDGETS] = {};
uint32_t tSW::m_DrawerOpen = 0;
uint32_t tSW::m_Visible = 0;
uint32_t tSW::m_HighLight = 0;
uint32_t tSW::m_Flashing = 0;
int32_t tSW::m_TeamOrder[NUM_TEAMS] = {-1, -1, -1, -1};
int32_t tSW::m_PrevTeamOrder[NUM_TEAMS] = {-1, -1, -1, -1};
int32_t tSW::m_Score[NUM_TEAMS] = {};
int32_t tSW::m_SubScore[NUM_TEAMS] = {};
float tSW::m_ScoreToAdd[NUM_TEAMS] = {};
uint32_t tSW::m_Bet[NUM_TEAMS] = {};
int32_t tSW::m_CountUpTime[NUM_TEAMS] = {};
uint32_t tSW::m_CountUpStart[NUM_TEAMS] = {};
bool tSW::m_CountUpStarted[NUM_TEAMS] = {};
uint32_t tSW::m_FlashEnd[NUM_TEAMS] = {};
char tSW::m_ScoreText[NUM_TEAMS][TEXT_SIZE] = {};
tSW::tTimer tSW::m_Timer[NUM_TIMERS];
bool tSW::m_Combining[NUM_TEAMS] = {};
bool tSW::m_CountUpSoundDone[NUM_TEAMS] = {};
bool tSW::m_LandSoundPlayed[NUM_TEAMS] = {};
bool tSW::m_FrogRendered[NUM_TEAMS] = {};
bool tSW::m_BeingMarked[NUM_TEAMS] = {};
float tSW::m_HeartBeatCountdown = 2000.0f;
int32_t tSW::m_HeartBeatRate = 16;
float tSW::m_HeartBeatLevel = 0.3f;
tSoundEntity* tSW::m_pEndOfQuizSound = nullptr;
bool tSW::m_bEndOfQuizSoundHeld = false;
int32_t tSW::m_CurrentMarkingIndex = -1;
float tSW::m_MarkingTimer = 0.0f;
float tSW::m_YawnTimer = 0.0f;
bool tSW::m_MascotsYawned = false;
bool tSW::m_MascotsUnhidden = false;
char tSW::m_MedalPath[3][TEXT_SIZE] = {};
char tSW::m_GoodMessage[TEXT_SIZE] = {};
char tSW::m_BadMessage[TEXT_SIZE] = {};
int32_t tSW::m_TakersResult = 0;
tMascot* tSW::m_pMascots[NUM_TEAMS] = {};
void (*tSW::m_pEffectListener)(const char*) = nullptr;
int32_t tSW::m_FeedBackIndex = 0;
int32_t tSW::m_FeedBackTeam = 0;
bool tSW::m_GoodAwardsGiven = false;
bool tSW::m_BadAwardsGiven = false;
int32_t tSW::m_FrogCamera[NUM_TEAMS] = {};
#if ORBIAN_RELEASE_BUILD
uint32_t tSW::m_WidgetTimer = 0;
float tSW::m_Glow[NUM_TEAMS] = {};
bool tSW::m_WidgetClockStarted = false;
uint32_t tSW::m_WidgetClockLast = 0;
#endif

namespace {

int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// The rows in their declaration order (the release build's five in their
// places).
typedef tQFVars::tVar tV;
const tQFVars::tVarCreationItemVariableSize s_Vars[] = {
    {tV::TYPE_INTEGER, "WidgetVisible", tSW::ID_WIVI, 0, 0},
    {tV::TYPE_INTEGER, "WidgetHighLight", tSW::ID_WIHI, 0, 0},
    {tV::TYPE_INTEGERARRAY, "WidgetTheftHighLight", tSW::ID_WITH, 0, 4},
    {tV::TYPE_INTEGER, "WidgetOrderBurronsVis", tSW::ID_WIOP, 0, 0},
    {tV::TYPE_INTEGER, "WidgetSliderOpen", tSW::ID_WISO, 0, 0},
    {tV::TYPE_CONSTPSTRING, "WidgetCompleteHeader", tSW::ID_WICH, 0, 0},
    {tV::TYPE_CONSTPSTRING, "WidgetCompleteFooter", tSW::ID_WICF, 0, 0},
    {tV::TYPE_INTEGER, "WidgetFlashVisible", tSW::ID_WIFV, 0, 0},
    {tV::TYPE_CONSTPSTRINGARRAY, "WidgetScore", tSW::ID_WISC, 0, 4},
    {tV::TYPE_CONSTPSTRING, "MedalModel1", tSW::ID_MEM1, 0, 0},
    {tV::TYPE_CONSTPSTRING, "MedalModel2", tSW::ID_MEM2, 0, 0},
    {tV::TYPE_CONSTPSTRING, "MedalModel3", tSW::ID_MEM3, 0, 0},
    {tV::TYPE_INTEGERARRAY, "WidgetSubScore", tSW::ID_WISS, 0, 4},
    {tV::TYPE_INTEGERARRAY, "WidgetAnimateScore", tSW::ID_WIAS, 0, 4},
    {tV::TYPE_INTEGERARRAY, "WidgetMainState", tSW::ID_WIMS, 0, 4},
    {tV::TYPE_INTEGERARRAY, "WidgetSubAnswerState", tSW::ID_WISA, 0, 16},
    {tV::TYPE_INTEGER, "CenterWidgetButtons", tSW::ID_CWBU, 0, 0},
    {tV::TYPE_INTEGER, "BigTimerVisible", tSW::ID_BIGV, 0, 0},
    {tV::TYPE_INTEGER, "BigTimerCountdownValue", tSW::ID_BCNV, 0, 0},
    {tV::TYPE_INTEGERARRAY, "WidgetButtonAnim", tSW::ID_WIBA, 0, 4},
    {tV::TYPE_INTEGERARRAY, "WidgetHighLightColour", tSW::ID_WIHC, 0, 4},
    {tV::TYPE_INTEGERARRAY, "WidgetBetOpen", tSW::ID_WIBO, 0, 4},
    {tV::TYPE_INTEGERARRAY, "WidgetBetVisible", tSW::ID_WIBV, 0, 4},
    {tV::TYPE_INTEGERARRAY, "WidgetBetScore", tSW::ID_WIBS, 0, 4},
    {tV::TYPE_INTEGERARRAY, "WidgetBetHighLight", tSW::ID_WIBH, 0, 4},
    {tV::TYPE_INTEGER, "WidgetBetPromptVisibility", tSW::ID_WBPV, 0, 0},
    {tV::TYPE_INTEGER, "EndOfRound", tSW::ID_SWER, 0, 0},
    {tV::TYPE_INTEGER, "EndOfRoundSpacerOn", tSW::ID_ERSO, 0, 0},
    {tV::TYPE_INTEGER, "ShowContinuePrompt", tSW::ID_SCPR, 0, 0},
    {tV::TYPE_INTEGERARRAY, "WidgetScoreMerge", tSW::ID_WISM, 0, 4},
#if ORBIAN_RELEASE_BUILD
    {tV::TYPE_INTEGERARRAY, "WidgetScoreMergeGoodParticles", tSW::ID_WSMG, 0, 4},
    {tV::TYPE_INTEGERARRAY, "WidgetScoreMergeBadParticles", tSW::ID_WSMB, 0, 4},
#endif
    {tV::TYPE_INTEGERARRAY, "EndRoundAwardsVisibility", tSW::ID_ERAV, 0, 4},
    {tV::TYPE_CONSTPSTRING, "EndRoundGoodAwardMessage", tSW::ID_ERGM, 0, 0},
    {tV::TYPE_CONSTPSTRING, "EndRoundBadAwardMessage", tSW::ID_ERBM, 0, 0},
    {tV::TYPE_INTEGER, "EndRoundGoodAwardMessageVisibility", tSW::ID_EGMV, 0, 0},
    {tV::TYPE_INTEGER, "EndRoundBadAwardMessageVisibility", tSW::ID_EBMV, 0, 0},
    {tV::TYPE_INTEGER, "EndRoundGradientBGVisibility", tSW::ID_EBGV, 0, 0},
    {tV::TYPE_INTEGERARRAY, "EndRoundGoodAwardFootVisibility", tSW::ID_EGFV, 0, 4},
    {tV::TYPE_INTEGERARRAY, "EndRoundBadAwardFootVisibility", tSW::ID_EBFV, 0, 4},
#if ORBIAN_RELEASE_BUILD
    {tV::TYPE_INTEGER, "ShowTheftPrompt", tSW::ID_STPR, 0, 0},
    {tV::TYPE_INTEGER, "TickAndCrossVisible", tSW::ID_STCV, 0, 0},
#endif
    // Set only by the release build's quiz results; the score widgets' 3D
    // control of the quiz-complete particles reads it in both builds.
    {tV::TYPE_INTEGER, "QuizCompleteParticlesVisible", tSW::ID_SQCP, 0, 0},
    {tV::TYPE_INVALID, nullptr, 0, 0, 0}};

// Every integer of an array row to one value.
void SetAll(tMLDS* pDS, uint32_t ID, int32_t Count, int32_t Value) {
  for (int32_t i = 0; i < Count; ++i) pDS->SetInteger(Id(ID), Value, i);
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tSW::InitialisePreLoad() {
  if (!s_pDS) {
    s_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLDS(DS_PATH, true);
    if (s_pDS) {
      s_pDS->CreateVarsFromList(s_Vars);
      ResetDataSource();
    }
  }
  if (tMLRenderFunc* pFn = tMLRenderFunc::FindOrCreate(RENDER_SEGMENT_PATH)) pFn->SetFn(&RenderSegment);
  if (tMLRenderFunc* pFn = tMLRenderFunc::FindOrCreate(RENDER_FROG_PATH)) pFn->SetFn(&RenderFrog);
#if !ORBIAN_RELEASE_BUILD
  // The development build hands the awards out from its feedback update:
  // the screen's award triggers, which the release build's action answers,
  // do nothing here.
  if (tMLSelectFunc* pFn = tMLSelectFunc::FindOrCreate(GIVE_AWARDS_PATH)) pFn->SetFn(&IgnoreAwardTrigger);
#endif
  if (s_pDS) {
    s_pDS->SetInteger(Id(ID_SWER), 0);
#if ORBIAN_RELEASE_BUILD
    s_pDS->SetInteger(Id(ID_STPR), 0);
#endif
  }
  InitialiseFrogs();
}

void tSW::InitialisePostLoad() {
  s_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  if (s_pScreen) {
    s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_PREFRAME, WidgetUpdate);
    s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREEN, OpenScoreWidget);
    s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_CLOSESCREEN, CloseScoreWidget);
  }
  m_spClockTexture = tQFBitmap::Find(CLOCK_TEXTURE_PATH);
  if (m_spClockTexture) m_spClockTexture->DecRef();
  StoreWidgetOrder();
  ResetTimer(-1);
}

void tSW::ResetDataSource() {
  m_DrawerOpen = m_Visible = m_HighLight = m_Flashing = 0;
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    m_Score[t] = 0;
    m_SubScore[t] = 0;
    m_ScoreToAdd[t] = 0.0f;
    m_Bet[t] = 0;
    m_ScoreText[t][0] = '\0';
#if ORBIAN_RELEASE_BUILD
    m_Glow[t] = 0.0f;
#endif
  }
  tMLDS* pDS = s_pDS;
  if (!pDS) return;
  for (uint32_t ID : {ID_WIVI, ID_WIHI, ID_WIOP, ID_WISO, ID_WIFV, ID_CWBU, ID_BIGV, ID_BCNV, ID_WBPV, ID_SWER,
                      ID_ERSO, ID_EGMV, ID_EBMV, ID_EBGV, ID_SQCP})
    pDS->SetInteger(Id(ID), 0);
  for (uint32_t ID : {ID_WITH, ID_WISS, ID_WIAS, ID_WIMS, ID_WIBA, ID_WIBO, ID_WIBV, ID_WIBS, ID_WIBH, ID_WISM, ID_ERAV,
                      ID_EGFV, ID_EBFV})
    SetAll(pDS, ID, NUM_TEAMS, 0);
  SetAll(pDS, ID_WISA, 16, 0);
  SetAll(pDS, ID_WIHC, NUM_TEAMS, tHighLight_Correct);
  for (int32_t t = 0; t < NUM_TEAMS; ++t) pDS->SetString(Id(ID_WISC), "", t);
  for (uint32_t ID : {ID_WICH, ID_WICF, ID_ERGM, ID_ERBM}) pDS->SetString(Id(ID), "");
#if ORBIAN_RELEASE_BUILD
  SetAll(pDS, ID_WSMG, NUM_TEAMS, 0);
  SetAll(pDS, ID_WSMB, NUM_TEAMS, 0);
  pDS->SetInteger(Id(ID_STCV), 0);
#endif
}

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------
tQuiz* tSW::CurrentQuiz() { return tQuizEngine::Instance()->GetQuiz(); }

tQuestionType* tSW::CurrentQuestion() {
  tQuiz* pQuiz = CurrentQuiz();
  return pQuiz ? pQuiz->GetCurrentQuestion() : nullptr;
}

bool tSW::IsRoundMode(int32_t Mode) {
  tQuiz* pQuiz = CurrentQuiz();
  return pQuiz && pQuiz->GetRoundMode() == Mode;
}

void tSW::Refresh() {
  if (s_pScreen) s_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

void tSW::PlayEffect(const char* pName) {
  if (m_pEffectListener) m_pEffectListener(pName);
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlaySound(pName, false, false);
}

uint32_t tSW::Now() {
#if ORBIAN_RELEASE_BUILD
  return m_WidgetTimer;
#else
  return QFSys_GetTime();
#endif
}

void tSW::SetBit(uint32_t& rSet, int32_t Team, bool bValue) {
  if (bValue)
    rSet |= 1u << Team;
  else
    rSet &= ~(1u << Team);
}

tMLBaseControl* tSW::FindControl(const char* pFormat, int32_t Number) {
  char Path[TEXT_SIZE];
  std::snprintf(Path, sizeof(Path), pFormat, static_cast<int>(Number));
  tMLBaseControl* pCtrl = tMLBaseControl::Find(Path, false);
  if (pCtrl) pCtrl->DecRef();
  return pCtrl;
}

// ---------------------------------------------------------------------------
// Layout and order
// ---------------------------------------------------------------------------
void tSW::SetWidgetVisible(int32_t Team, bool bVisible) {
  if (!IsTeam(Team)) return;
  SetBit(m_Visible, Team, bVisible);
  if (s_pDS) s_pDS->SetInteger(Id(ID_WIVI), static_cast<int32_t>(m_Visible));
  Refresh();
}

void tSW::SetAllVisible(bool bValue) {
  m_Visible = bValue ? 0xFu : 0u;
  if (s_pDS) s_pDS->SetInteger(Id(ID_WIVI), static_cast<int32_t>(m_Visible));
  Refresh();
}

void tSW::SetWidgetSizeMeUpVisible(bool bValue) {
  if (s_pDS) s_pDS->SetInteger(Id(ID_WIOP), bValue ? 1 : 0);
  Refresh();
}

void tSW::SetCentreButtonsVisible(bool bVisible) {
  if (s_pDS) s_pDS->SetInteger(Id(ID_CWBU), bVisible ? 1 : 0);
  Refresh();
}

void tSW::SetTeamOrder(int32_t Place, int32_t Team) {
  if (IsTeam(Place)) m_TeamOrder[Place] = Team;
}
int32_t tSW::GetTeamOrder(int32_t Place) { return IsTeam(Place) ? m_TeamOrder[Place] : -1; }
int32_t tSW::GetTeamOrderByTeamIndex(int32_t Team) {
  for (int32_t Place = 0; Place < NUM_TEAMS; ++Place)
    if (m_TeamOrder[Place] == Team) return Place;
  return -1;
}
void tSW::UpdatePrevOrder() { std::memcpy(m_PrevTeamOrder, m_TeamOrder, sizeof(m_TeamOrder)); }

int16_t tSW::GetLayoutPosition(int32_t Position) {
  return (Position >= 0 && Position < NUM_WIDGETS) ? m_WidgetPosY[Position] : 0;
}

// Widget 0 is the topmost and widget 4 the lowest: the five widgets' relative
// heights, sorted, become the layout positions.  A missing widget counts as
// height 0 and is skipped by every later move.
void tSW::StoreWidgetOrder() {
  int16_t Y[NUM_WIDGETS];
  for (int32_t Index = 0; Index < NUM_WIDGETS; ++Index) {
    m_pWidget[Index] = FindControl("//menulib/main/score_widgets/widget_p%d", Index);
    QFASSERT(m_pWidget[Index] != nullptr, "9;m_pWidget[Index]");
    Y[Index] = m_pWidget[Index] ? m_pWidget[Index]->GetRelativeY() : 0;
  }
  for (int32_t i = 1; i < NUM_WIDGETS; ++i)
    for (int32_t j = i; j > 0 && Y[j] < Y[j - 1]; --j) {
      const int16_t Swap = Y[j];
      Y[j] = Y[j - 1];
      Y[j - 1] = Swap;
    }
  std::memcpy(m_WidgetPosY, Y, sizeof(Y));
}

void tSW::MoveWidget(int32_t Widget, int16_t Y, bool Instant, bool bSound) {
  if (Widget < 0 || Widget >= NUM_WIDGETS) return;
  tMLBaseControl* pCtrl = m_pWidget[Widget];
  if (!pCtrl || pCtrl->GetRelativeY() == Y) return;
  if (Instant) {
    pCtrl->SetRelativeY(Y);
    return;
  }
  if (tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_POSITION, pCtrl, true))
    pAnim->SetTarget(static_cast<float>(pCtrl->GetRelativeX()), static_cast<float>(Y), 0.001f);
  if (bSound) PlayEffect("UI_GENERIC_NEWLEADER#");
}

void tSW::SetPlaceWidgetsAutomatically(bool bPlace) {
  if (bPlace) AutoPositionWidgets();
}

void tSW::AutoPositionWidgets() {
  tGameSession* pSession = tGameSession::Get();
  int32_t Position = NUM_WIDGETS - 1;
  int32_t InPlay = 0;
  for (int32_t Team = NUM_TEAMS - 1; Team >= 0; --Team) {
    tGameSessionTeam* pTeam = pSession->GetTeam(Team);
    if (!pTeam || pTeam->GetCount() < 1) continue;
    MoveWidget(Team + 1, m_WidgetPosY[Position--], true, false);
    ++InPlay;
  }
  for (int32_t k = 0; k < InPlay; ++k) m_TeamOrder[k] = k;
  MoveWidget(0, m_WidgetPosY[Position--], true, false);
  for (int32_t Team = NUM_TEAMS - 1; Team >= 0 && Position >= 0; --Team) {
    tGameSessionTeam* pTeam = pSession->GetTeam(Team);
    if (pTeam && pTeam->GetCount() >= 1) continue;
    MoveWidget(Team + 1, m_WidgetPosY[Position--], true, false);
  }
  ChangeWidgetRenderOrder();
}

void tSW::PositionWidgetsTopToBottom() {
  tGameSession* pSession = tGameSession::Get();
  int32_t n = tQuizEngine::Instance()->GetNumTeams();
  if (n > NUM_TEAMS) n = NUM_TEAMS;
  for (int32_t i = 0; i < n; ++i)
    if (IsTeam(m_PrevTeamOrder[i])) MoveWidget(m_PrevTeamOrder[i] + 1, m_WidgetPosY[i], true, false);
  int32_t Position = n < 0 ? 0 : n;
  MoveWidget(0, GetLayoutPosition(Position++), true, false);
  for (int32_t Team = 0; Team < NUM_TEAMS && Position < NUM_WIDGETS; ++Team) {
    tGameSessionTeam* pTeam = pSession->GetTeam(Team);
    if (pTeam && pTeam->GetCount() >= 1) continue;
    MoveWidget(Team + 1, m_WidgetPosY[Position++], true, false);
  }
  ChangeWidgetRenderOrder();
}

void tSW::SortWidgetOrder(bool UseOrdervariables, bool Instant, bool TopToBottom) {
  int32_t n = 0;
  if (!UseOrdervariables) {
    int32_t Teams[NUM_TEAMS];
    for (int32_t Team = 0; Team < NUM_TEAMS; ++Team)
      if (m_Visible & (1u << Team)) Teams[n++] = Team;
    // Swaps only on a strictly higher score: equal scores keep team order.
    for (int32_t Pass = 0; Pass < n; ++Pass)
      for (int32_t i = 0; i + 1 < n; ++i)
        if (m_Score[Teams[i + 1]] > m_Score[Teams[i]]) {
          const int32_t Swap = Teams[i];
          Teams[i] = Teams[i + 1];
          Teams[i + 1] = Swap;
        }
    for (int32_t i = 0; i < n; ++i) m_TeamOrder[i] = Teams[i];
  } else {
    n = tQuizEngine::Instance()->GetNumTeams();
    if (n > NUM_TEAMS) n = NUM_TEAMS;
    if (n < 0) n = 0;
  }
  for (int32_t i = 0; i < n; ++i) {
    const int32_t Team = m_TeamOrder[i];
    if (!IsTeam(Team)) continue;
    const int16_t Y = m_WidgetPosY[TopToBottom ? i : NUM_WIDGETS - n + i];
    MoveWidget(Team + 1, Y, Instant, !UseOrdervariables);
  }
#if ORBIAN_RELEASE_BUILD
  // The heading and the teams without members take the places around the
  // sorted block, at once.
  tGameSession* pSession = tGameSession::Get();
  if (TopToBottom) {
    int32_t Position = n;
    MoveWidget(0, GetLayoutPosition(Position++), true, false);
    for (int32_t Team = NUM_TEAMS - 1; Team >= 0 && Position < NUM_WIDGETS; --Team) {
      tGameSessionTeam* pTeam = pSession->GetTeam(Team);
      if (pTeam && pTeam->GetCount() >= 1) continue;
      MoveWidget(Team + 1, m_WidgetPosY[Position++], true, false);
    }
  } else {
    int32_t Position = NUM_TEAMS - n;
    MoveWidget(0, GetLayoutPosition(Position--), true, false);
    for (int32_t Team = NUM_TEAMS - 1; Team >= 0 && Position >= 0; --Team) {
      tGameSessionTeam* pTeam = pSession->GetTeam(Team);
      if (pTeam && pTeam->GetCount() >= 1) continue;
      MoveWidget(Team + 1, m_WidgetPosY[Position--], true, false);
    }
  }
#endif
  ChangeWidgetRenderOrder();
}

// A better-placed widget is drawn over the next one: the next one's control
// goes before it in the sibling list.
void tSW::ChangeWidgetRenderOrder() {
  for (int32_t i = 0; i < NUM_TEAMS - 1; ++i) {
    const int32_t Front = m_TeamOrder[i];
    const int32_t Behind = m_TeamOrder[i + 1];
    if (!IsTeam(Front) || !IsTeam(Behind)) continue;
    tMLBaseControl* pFront = m_pWidget[Front + 1];
    tMLBaseControl* pBehind = m_pWidget[Behind + 1];
    if (pFront && pBehind && pFront != pBehind) pBehind->AddControlBefore(pFront);
  }
}

// ---------------------------------------------------------------------------
// Scores
// ---------------------------------------------------------------------------
void tSW::SetScore(int32_t Team, int32_t Score, bool bStore) {
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    if (Team != -1 && Team != t) continue;
    m_Score[t] = Score;
    if (!bStore) continue;
    std::snprintf(m_ScoreText[t], TEXT_SIZE, "%d", static_cast<int>(Score));
    if (s_pDS) s_pDS->SetString(Id(ID_WISC), m_ScoreText[t], t);
  }
  Refresh();
}
int32_t tSW::GetScore(int32_t Team) { return IsTeam(Team) ? m_Score[Team] : 0; }

void tSW::SetSubScore(int32_t Team, int32_t SubScore, bool bStore) {
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    if (Team != -1 && Team != t) continue;
    m_SubScore[t] = SubScore;
    if (bStore && s_pDS) s_pDS->SetInteger(Id(ID_WISS), SubScore, t);
  }
  Refresh();
}
int32_t tSW::GetSubScore(int32_t Team) { return IsTeam(Team) ? m_SubScore[Team] : 0; }

void tSW::SetScoreToAdd(int32_t Team, int32_t Points) {
  for (int32_t t = 0; t < NUM_TEAMS; ++t)
    if (Team == -1 || Team == t) m_ScoreToAdd[t] = static_cast<float>(Points);
}

void tSW::CombineScores(int32_t Team) {
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    if (Team != -1 && Team != t) continue;
    m_CountUpSoundDone[t] = false;
    m_Combining[t] = true;
    SetTimerSpeed(t, COMBINE_MS);
  }
  Refresh();
}

bool tSW::CombineScoresFinished(int32_t Team) {
  if (IsTeam(Team) && m_Combining[Team]) return false;
  for (bool bCombining : m_Combining)
    if (bCombining) return true;
  // The four answer buttons are numbered 1 to 4 (0 is none of them).
  for (int32_t Button = 1; Button <= NUM_TEAMS; ++Button)
    tScreenQuestionTypeOne::SetAnswerHighlighted(Button, false, tScreenQuestionTypeOne::tHighLight_InCorrect);
  return true;
}

void tSW::UpdateAllScores() {
  bool bAny = false;
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    if (m_SubScore[t] >= 1) bAny = true;
    SetScore(t, m_Score[t] + m_SubScore[t], true);
    m_SubScore[t] = 0;
    if (s_pDS) s_pDS->SetInteger(Id(ID_WISS), 0, t);
  }
  Refresh();
  if (bAny) {
    PlayEffect("UI_GENERIC_COIN_SHORT#");
    PlayEffect("UI_GENERIC_NEXT_PHOTO#");
    PlayEffect("UI_GENERIC_COIN_AWARD_1#");
  }
}

void tSW::AllocateEndOfQuizCountUpTime() {
  int64_t Sum = 0;
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    m_CountUpTime[t] = 0;
    m_CountUpStarted[t] = false;
    Sum += std::llabs(static_cast<long long>(m_SubScore[t]));
  }
  if (Sum == 0) return;
  for (int32_t t = 0; t < NUM_TEAMS; ++t)
    m_CountUpTime[t] = static_cast<int32_t>(5000 * std::llabs(static_cast<long long>(m_SubScore[t])) / Sum);
}

void tSW::EndOfQuizScoreCountUp(int32_t Team) {
  for (int32_t t = 0; t < NUM_TEAMS; ++t) {
    if ((Team != -1 && Team != t) || !m_Combining[t]) continue;
    if (!m_bEndOfQuizSoundHeld) {
      m_bEndOfQuizSoundHeld = true;
      if (m_pEffectListener) m_pEffectListener("UI_GENERIC_EOQSCORECOUNT#");
      if (tSoundManager* pSM = tSoundManager::GetIfCreated())
        m_pEndOfQuizSound = pSM->PlaySound("UI_GENERIC_EOQSCORECOUNT#", true, true);
    } else if (m_pEndOfQuizSound &&
               (!m_pEndOfQuizSound->GetIsValid() || m_pEndOfQuizSound->RunFinishedCheck(false))) {
      m_pEndOfQuizSound->Reset();
      m_pEndOfQuizSound = nullptr;
      m_bEndOfQuizSoundHeld = false;
    }
    const int32_t Total = m_SubScore[t];
    if (m_CountUpTime[t] <= 0) {
      m_Combining[t] = false;
      continue;
    }
    if (!m_CountUpStarted[t]) {
      m_CountUpStarted[t] = true;
      m_CountUpStart[t] = Now();
    }
    const int64_t Elapsed = static_cast<int64_t>(QFSys_TimeDiff(m_CountUpStart[t], Now()));
    int64_t Shown = static_cast<int64_t>(Total) * Elapsed / m_CountUpTime[t];
    if (Total < 0 || Shown >= Total) {
      Shown = Total;
      m_Combining[t] = false;
    }
    SetScore(t, static_cast<int32_t>(Shown), true);
  }
}

bool tSW::AllScoresEqual(bool Round, int32_t* pMinScore, int32_t* pMaxScore) {
  tGameSession* pSession = tGameSession::Get();
  tQuizEngine* pEngine = tQuizEngine::Instance();
  int32_t Max = -268435456;
  int32_t Min = 268435456;
  const int32_t NumTeams = pSession->GetNumParticipatingTeams();
  for (int32_t n = 0; n < NumTeams; ++n) {
    tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(n);
    tPlayerStats* pStats = pTeam ? pEngine->GetRoundStats(static_cast<uint32_t>(pTeam->GetIndex())) : nullptr;
    if (!pStats) continue;
    const int32_t Score = Round ? pStats->m_Score : pStats->m_OverallScore;
    if (Score > Max) Max = Score;
    if (Score < Min) Min = Score;
  }
  if (pMaxScore) {
    *pMaxScore = Max;
    if (pMinScore) *pMinScore = Min;
  }
  return Max == Min;
}

// ---------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------
#if ORBIAN_RELEASE_BUILD
void tSW::SetTimerSpeed(int32_t Clock, int32_t Speed, bool bSetStartValue) {
#else
void tSW::SetTimerSpeed(int32_t Clock, int32_t Speed) {
  const bool bSetStartValue = true;
#endif
  for (int32_t t = 0; t < NUM_TIMERS; ++t) {
    if (Clock != -1 && Clock != t) continue;
    m_Timer[t].m_StartTime = Now();
    m_Timer[t].m_Speed = Speed;
    if (bSetStartValue) m_Timer[t].m_StartValue = m_Timer[t].m_Value;
  }
}

int32_t tSW::GetTimerSpeed(int32_t Clock) {
  return (Clock >= 0 && Clock < NUM_TIMERS) ? m_Timer[Clock].m_Speed : 0;
}
void tSW::StartTimer(int32_t Clock) { SetTimerSpeed(Clock, FULL_TIMER_MS); }
void tSW::StopTimer(int32_t Clock) { SetTimerSpeed(Clock, 0); }

// A reset timer stands at 0 with no duration, as one not yet started.
void tSW::ResetTimer(int32_t Clock) {
  for (int32_t t = 0; t < NUM_TIMERS; ++t) {
    if (Clock != -1 && Clock != t) continue;
    m_Timer[t].m_Speed = 0;
    m_Timer[t].m_Value = 0;
    m_Timer[t].m_StartValue = 0;
  }
  m_MascotsYawned = false;
  m_YawnTimer = 0.0f;
}

int32_t tSW::GetTimerValue(int32_t Clock) {
  return (Clock >= 0 && Clock < NUM_TIMERS) ? m_Timer[Clock].m_Value : 0;
}
int32_t tSW::GetTimerValueMS(int32_t Clock) {
  if (Clock < 0 || Clock >= NUM_TIMERS) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(m_Timer[QUESTION_TIMER].m_Speed) * m_Timer[Clock].m_Value /
                              TIMER_END);
}
bool tSW::IsTimeUp() { return m_Timer[QUESTION_TIMER].m_Value >= TIMER_END; }

void tSW::UpdateTimerValue(int32_t Clock) {
#if ORBIAN_RELEASE_BUILD
  tQuizEngine* pEngine = tQuizEngine::Instance();
  if (pEngine->IsPaused()) return;
#endif
  for (int32_t t = 0; t < NUM_TIMERS; ++t) {
    if (Clock != -1 && Clock != t) continue;
    tTimer& rTimer = m_Timer[t];
    if (rTimer.m_Speed == 0) continue;
    // In 64 bits: no run time, pause or wrap of the clock makes a running
    // timer fall back.
    const uint32_t Elapsed = QFSys_TimeDiff(rTimer.m_StartTime, Now());
    int64_t Value = rTimer.m_StartValue + static_cast<int64_t>(Elapsed) * TIMER_END / rTimer.m_Speed;
    if (Value > TIMER_END) Value = TIMER_END;
    const int32_t PrevValue = rTimer.m_Value;
    const int32_t NewValue = static_cast<int32_t>(Value);

    // A team's count-up.
    if (t < NUM_TEAMS && m_Combining[t]) {
      const float Points = m_ScoreToAdd[t];
      if (!m_CountUpSoundDone[t]) {
        if (Points > 0.0f && !IsRoundMode(tQuiz::ROUND_MODE_BET_YOUR_LIFE)) {
          int32_t Sound = 5 - static_cast<int32_t>(0.04f * Points);
          if (Sound < 1) Sound = 1;
          if (Sound > 5) Sound = 5;
          char Name[32];
          std::snprintf(Name, sizeof(Name), "UI_GENERIC_COUNTUP_1_%d", static_cast<int>(Sound));
          PlayEffect(Name);
        }
        m_CountUpSoundDone[t] = true;
      }
      float Target = Points;
      if (NewValue != TIMER_END && rTimer.m_StartValue != TIMER_END)
        Target = Points * static_cast<float>(NewValue - rTimer.m_StartValue) /
                 static_cast<float>(TIMER_END - rTimer.m_StartValue);
      const int32_t Diff = static_cast<int32_t>(Target - static_cast<float>(m_SubScore[t]));
      if (Diff >= 1 || Diff <= -1) m_SubScore[t] += Diff;
      if (s_pDS) s_pDS->SetInteger(Id(ID_WISS), m_SubScore[t], t);
      Refresh();
    }

    // The question timer's heartbeat and countdown.
    bool bQuestionStep = (t == QUESTION_TIMER);
#if ORBIAN_RELEASE_BUILD
    bQuestionStep = bQuestionStep && pEngine->isQuizMode();
#endif
    if (bQuestionStep) {
      const int64_t Before = static_cast<int64_t>(rTimer.m_Speed) * (TIMER_END - PrevValue) / TIMER_END;
      const int64_t After =
          NewValue == TIMER_END ? 0 : static_cast<int64_t>(rTimer.m_Speed) * (TIMER_END - NewValue) / TIMER_END;
      if (NewValue == TIMER_END) {
        m_HeartBeatCountdown = 2000.0f;
      } else {
        const float r = static_cast<float>(TIMER_END - NewValue) / TIMER_END;
        m_HeartBeatRate = static_cast<int32_t>(40.0f - 24.0f * r);
        m_HeartBeatLevel = 1.0f - 0.7f * r;
        if (m_HeartBeatCountdown <= 0.0f) {
          if (m_pEffectListener) m_pEffectListener("UI_GAMES_QUIZ_HEARTBEAT#");
          if (tSoundManager* pSM = tSoundManager::GetIfCreated()) {
            if (tSoundEntity* pBeat = pSM->PreCacheSound("UI_GAMES_QUIZ_HEARTBEAT#", false, false)) {
              if (tQFSnd_Handle* pHandle = pBeat->GetHandle()) {
                pHandle->SetAttribute("VOL", m_HeartBeatLevel);
                pBeat->SetFlag(tSoundEntity::SE_AUTOSTART_WHEN_READY);
              } else {
                pBeat->Reset();
              }
            }
          }
          CheckTeamsForVibration(m_HeartBeatLevel);
          m_HeartBeatCountdown = 60.0f / static_cast<float>(m_HeartBeatRate) * 1000.0f;
        } else {
          m_HeartBeatCountdown -= 1000.0f * g_fInvFrameTime;
        }
      }
      tQuiz* pQuiz = CurrentQuiz();
      tQuestionType* pQuestion = CurrentQuestion();
      QFASSERT(pQuiz != nullptr, "pQuiz = NULL");
      QFASSERT(!pQuiz || pQuestion != nullptr, "pQuestion = NULL");
      if (!pQuiz || !pQuestion) {
        if (s_pDS) s_pDS->SetInteger(Id(ID_BIGV), 0);
        Refresh();
      } else if (!pQuestion->GetQuestionComplete() && s_pDS) {
        if (After > 3000) {
          s_pDS->SetInteger(Id(ID_BIGV), 0);
        } else if (Before > 3000) {
          PlayEffect("UI_GENERIC_TIMER_1_1");
          s_pDS->SetInteger(Id(ID_BIGV), 1);
          s_pDS->SetInteger(Id(ID_BCNV), 4);
        } else if (Before > 2000 && After <= 2000) {
          PlayEffect("UI_GENERIC_TIMER_1_2");
          s_pDS->SetInteger(Id(ID_BCNV), 2);
        } else if (Before > 1000 && After <= 1000) {
          PlayEffect("UI_GENERIC_TIMER_1_3");
          s_pDS->SetInteger(Id(ID_BCNV), 1);
        } else if (Before > 0 && After <= 0) {
          PlayEffect("UI_GENERIC_TIMER_TIMEUP#");
        }
        Refresh();
      }
    }

    // Stored; a timer at its end stops.
    rTimer.m_Value = NewValue;
    if (NewValue < TIMER_END) continue;
    rTimer.m_Speed = 0;
    if (t == QUESTION_TIMER) {
      if (s_pDS) s_pDS->SetInteger(Id(ID_BIGV), 0);
      Refresh();
      continue;
    }
    m_Combining[t] = false;
    m_CountUpSoundDone[t] = false;
    if (IsRoundMode(tQuiz::ROUND_MODE_BET_YOUR_LIFE)) {
#if ORBIAN_RELEASE_BUILD
      tQuestionType* pQuestion = CurrentQuestion();
      if (pQuestion && pQuestion->GetTeamComplete(t)) SetWidgetBetOn(t, false);
#else
      SetWidgetBetOn(t, false);
#endif
    }
  }
}

// The members of every participating team still answering feel the
// heartbeat (the release build also glows their clocks).
void tSW::CheckTeamsForVibration(float Strength) {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  tQuestionType* pQuestion = CurrentQuestion();
  if (Strength <= 0.6f || !pQuestion) return;
  const float Level = (Strength - 0.6f) / 0.4f;
  tOrbianSaveSystem* pSave = GetSaveData();
  tProfile* pProfile = pSave ? pSave->GetActiveProfile() : nullptr;
  const bool bRumble = pProfile && pProfile->GetEnableRumble() && pEngine->isQuizRunning();
  tGameSession* pSession = tGameSession::Get();
  const int32_t NumTeams = pSession->GetNumParticipatingTeams();
  for (int32_t n = 0; n < NumTeams; ++n) {
    tGameSessionTeam* pTeam = pSession->GetParticipatingTeam(n);
    if (!pTeam || pQuestion->GetTeamComplete(pTeam->GetIndex())) continue;
#if ORBIAN_RELEASE_BUILD
    if (IsTeam(pTeam->GetIndex())) m_Glow[pTeam->GetIndex()] = Level;
#endif
    if (!bRumble) continue;
    for (int32_t m = 0; m < pTeam->GetCount(); ++m) {
      const tGameSessionTeam::tParticipant* pMember = pTeam->GetMember(m);
      tQFInput* pInput = tQFInput::Get();
      tQFInput::tUser* pUser = (pMember && pInput && pMember->m_QFInputUser >= 0) ? pInput->GetUser(pMember->m_QFInputUser)
                                                                                  : nullptr;
      if (pUser) pUser->Vibrate(Level, 80);
    }
  }
}

void tSW::SetPaused(bool bPaused) {
  if (!s_pScreen) return;
  if (bPaused)
    s_pScreen->AddUpdate(tMLScreen::UPDATE_PAUSEUPDATES);
  else
    s_pScreen->RemoveUpdate(tMLScreen::UPDATE_PAUSEUPDATES);
}

// ---------------------------------------------------------------------------
// The clocks
// ---------------------------------------------------------------------------
namespace {
struct tPerimeterPoint {
  float m_X, m_Y, m_Percent;
};
const tPerimeterPoint s_Perimeter[] = {{0.0f, -1.0f, 0.0f},  {1.0f, -1.0f, 12.5f}, {1.0f, 1.0f, 37.5f},
                                       {-1.0f, 1.0f, 62.5f}, {-1.0f, -1.0f, 87.5f}, {0.0f, -1.0f, 100.0f}};
}  // namespace

// The remaining part of the timer as a pie swept clockwise from the top
// centre of the control's box.  A select parameter outside 0 to 4 draws
// nothing.
bool tSW::RenderSegment(tMLBaseControl* pCtrl, uint32_t ModulateColour) {
  if (!pCtrl) return true;
  const int32_t Index = pCtrl->GetSelectFnParam();
  if (Index < 0 || Index >= NUM_TIMERS) return true;
  tMLStyle* pStyle = pCtrl->GetStyle();
  tQFBitmap* pTexture = nullptr;
  if (tMLBitmap* pImage = pStyle ? pStyle->GetImage(0) : nullptr) pTexture = pImage->GetQFBitmap(pCtrl->GetRenderState());
  if (!pTexture) pTexture = m_spClockTexture;
  if (!pTexture) return true;

  const int16_t Width = pCtrl->GetCurrentWidth();
  const int16_t Height = pCtrl->GetCurrentHeight();
  const float HalfW = (pStyle ? pStyle->GetInternalWidth(Width) : Width) * 0.5f;
  const float HalfH = (pStyle ? pStyle->GetInternalHeight(Height) : Height) * 0.5f;
  const float CX = static_cast<float>(tMLBaseControl::m_RenderOffsetX) + HalfW;
  const float CY = static_cast<float>(tMLBaseControl::m_RenderOffsetY) + HalfH;
  const float TexW = static_cast<float>(pTexture->GetWidth());
  const float TexH = static_cast<float>(pTexture->GetHeight());
  const float U = TexW > 0.0f ? static_cast<float>(pTexture->GetSpriteWidth()) / (2.0f * TexW) : 0.5f;
  const float V = TexH > 0.0f ? static_cast<float>(pTexture->GetSpriteHeight()) / (2.0f * TexH) : 0.5f;

  const uint32_t Colour = ClockColour(Index, ModulateColour);

  tQF2DCoordColUV Triangles[5][3];
  const int32_t Count = ClockTriangles(m_Timer[Index].m_Value, CX, CY, HalfW, HalfH, U, V, Colour, Triangles);
  for (int32_t n = 0; n < Count; ++n) QF2D_PlotTexturedStrip(pTexture, Triangles[n], 3, QF2D_PLOTMODULATEALPHA);
  return true;
}

int32_t tSW::ClockTriangles(int32_t Value, float CX, float CY, float HalfW, float HalfH, float U, float V,
                            uint32_t Colour, tQF2DCoordColUV (*pOut)[3]) {
  const float Remaining = 100.0f - static_cast<float>(Value) * 100.0f / TIMER_END;
  tQF2DCoordColUV Centre;
  Centre.X = CX;
  Centre.Y = CY;
  Centre.U = U;
  Centre.V = V;
  Centre.Colour = Colour;
  tQF2DCoordColUV Start = Centre;
  Start.Y = CY - HalfH;
  Start.V = 0.0f;
  int32_t Count = 0;
  const int32_t NumPoints = static_cast<int32_t>(sizeof(s_Perimeter) / sizeof(s_Perimeter[0]));
  for (int32_t c = 1; c < NumPoints && Remaining > s_Perimeter[c - 1].m_Percent; ++c) {
    float X = s_Perimeter[c].m_X;
    float Y = s_Perimeter[c].m_Y;
    if (Remaining < s_Perimeter[c].m_Percent) {
      const float Fraction = 1.0f - (s_Perimeter[c].m_Percent - Remaining) /
                                        (s_Perimeter[c].m_Percent - s_Perimeter[c - 1].m_Percent);
      X = s_Perimeter[c - 1].m_X + (s_Perimeter[c].m_X - s_Perimeter[c - 1].m_X) * Fraction;
      Y = s_Perimeter[c - 1].m_Y + (s_Perimeter[c].m_Y - s_Perimeter[c - 1].m_Y) * Fraction;
    }
    tQF2DCoordColUV End = Centre;
    End.X = CX + X * HalfW;
    End.Y = CY + Y * HalfH;
    End.U = U * (1.0f + X);
    End.V = V * (1.0f + Y);
    pOut[Count][0] = Centre;
    pOut[Count][1] = Start;
    pOut[Count][2] = End;
    ++Count;
    Start = End;
  }
  return Count;
}

// The release build glows a late team's clock red (0xRRGGBBAA): with g =
// 512 × the glow, at most 255, the dial is drawn in its own colours
// modulated by (255, 255 − g, 255 − g, 255), so at rest (no glow) it keeps
// its colours and at half glow and more only its red remains.  (Drawn in
// red g alone, every dial at rest came out black.)  The question clock has
// no glow.
uint32_t tSW::ClockColour(int32_t Index, uint32_t ModulateColour) {
#if ORBIAN_RELEASE_BUILD
  int32_t Glow = 0;
  if (Index >= 0 && Index < NUM_TEAMS) {
    Glow = static_cast<int32_t>(512.0f * m_Glow[Index]);
    if (Glow > 255) Glow = 255;
    if (Glow < 0) Glow = 0;
  }
  const uint32_t Others = static_cast<uint32_t>(255 - Glow);
  return tMLStyle::Modulate(0xFF0000FFu | Others << 16 | Others << 8, ModulateColour);
#else
  (void)Index;
  return ModulateColour;
#endif
}

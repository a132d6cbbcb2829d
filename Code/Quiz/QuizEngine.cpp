// The quiz engine's object: its life, readers, preparation of the quest and
// of the quiz, the move from question to question, pause, quit and end, and
// the screen, widget and camera operations the states share.
#include "Quiz/QuizEngine.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "Audio/TutorialManager.h"
#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "DB/DBPackage.h"
#include "DB/DBQuestion.h"
#include "DB/DBSeries.h"
#include "FE/FactFile.h"
#include "FE/FETransition.h"
#include "Globe/GlobeMgr.h"
#include "LoadingManager/LoadingManager.h"
#include "Main/BackgroundManager.h"
#include "Main/Main.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFFont/QFFont.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFLight/QFLight.h"
#include "QFSys/QFSys.h"
#include "Quiz/GlobeQuestion.h"
#include "Quiz/HigherLowerQuestion.h"
#include "Quiz/MemoryQuestion.h"
#include "Quiz/QuestionType.h"
#include "Quiz/QuestionsAsked.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizStateSteps.h"
#include "Quiz/QuizStates.h"
#include "Quiz/StandardQuestion.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Screen/ScreenScoreWidget.h"
#include "Session/GameSession.h"
#include "Util/Rand.h"
#include "Util/Units.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "QuizEngine.cpp";
// The cursor tilt switch the quiz owns.
constexpr int32_t TILT_CALLER = 1;
constexpr const char* OPTIONS_SCREEN = "//menulib/main/options";
constexpr const char* MAIN_MENU_SCREEN = "//menulib/main/mainmenu";
constexpr const char* TEAM_SELECT_SCREEN = "//menulib/main/teamselect";
constexpr const char* FACT_SHEET_SCREEN = "fact_sheet";

// Finds a screen and drops the reference the search took: the screens live
// as long as their screen set.
tMLScreen* FindScreen(const char* pPath) {
  tMLScreen* pScreen = tMLScreen::Find(pPath, false);
  if (pScreen) pScreen->DecRef();
  return pScreen;
}

void SetPauseUpdates(tMLScreen* pScreen, bool bPause) {
  if (!pScreen) return;
  if (bPause)
    pScreen->AddUpdate(tMLScreen::UPDATE_PAUSEUPDATES);
  else
    pScreen->RemoveUpdate(tMLScreen::UPDATE_PAUSEUPDATES);
}
}  // namespace

// --- tQuizLight ---

namespace {

// An asset of a package that the screen set "main" reads at start-up.  The
// set holds nothing of the package, so the loading cache may have dropped
// it by now: the package is then read again into its group.  The reference
// the find took is the caller's.
template <class T>
T* FindOrReload(const char* pPath, const char* pGroup, const char* pPackage) {
  T* pAsset = T::Find(pPath);
  if (pAsset) return pAsset;
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup(pGroup, true);
  tQFAssetPool::Load(pPackage, nullptr, false);
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
  return T::Find(pPath);
}

}  // namespace

void tQuizLight::Initialise() {
  m_pQuizLight = FindOrReload<tQFLight>(LIGHT_PATH, LIGHT_GROUP, LIGHT_PACKAGE);
  QFASSERTL(m_pQuizLight, ASSERT_DEFAULT, "Quiz light not found");
  if (!m_pQuizLight) return;
  m_QuizLightColour = m_pQuizLight->GetDiffuse();
  // The reference is kept for the whole run, so that the light is still
  // there when a quiz adds it by name.
}

// --- Life ---

tQuizEngine* tQuizEngine::Instance() {
  static tQuizEngine s_Engine;
  return &s_Engine;
}

tQuizEngine::tQuizEngine() { m_QuizSound.Initialise(this); }

tQuizEngine::~tQuizEngine() {
  // The engine lives for the whole run; the heaps may be gone by the time
  // static objects end, so nothing is handed back here.
}

void tQuizEngine::Initialise() {
  m_pQuiz = nullptr;
  m_pStateMachine->ChangeState(tIdle::Instance());
  m_QuizLight.Initialise();
  // The camera moves' tree is held for the whole run: the questions play
  // its groups long after start-up, when a tree nobody held would have gone
  // with the loading cache.
  tQFAnimTree* pTree = FindOrReload<tQFAnimTree>(ANIM_TREE_PATH, ANIM_TREE_GROUP, ANIM_TREE_PACKAGE);
  if (m_pAnimTree && pTree == m_pAnimTree) {
    pTree->DecRef();
  } else {
    if (m_pAnimTree) m_pAnimTree->DecRef();
    m_pAnimTree = pTree;
  }
  tScreenQuestionTypeOne::ShowQuizInfoText(true);
}

bool tQuizEngine::HandleMessage(tTelegram& Msg) {
  return m_pStateMachine->HandleMessage(Msg);
}

void tQuizEngine::Update() {
  m_pStateMachine->Update();
  tSoundManager::GetTutorialManager()->UpdateNarrationQueue();
  m_QuestionTypeImages.Update();
  UpdateIconFade();
#if !ORBIAN_RELEASE_BUILD
  if (m_pQuiz && isQuizRunning()) {
    if (tQuestionType* pQuestion = m_pQuiz->GetCurrentQuestion()) {
      const tDBQuestion* pDBQuestion = pQuestion->GetDBQuestion();
      QFFont_DrawString(20.0f, 20.0f, "CQID: %d", pDBQuestion ? static_cast<int>(pDBQuestion->GetQuestionID()) : 0);
    }
  }
#endif
  if (isQuizRunning()) UpdateQuestionInfo();
}

void tQuizEngine::UpdateIconFade() {
  if (!m_bQuizIconAnimInProgress || !m_QuestionTypeRender.IsShowingFullScreen()) return;
  m_fQuizIconAlpha -= g_fInvFrameTime;
  if (m_fQuizIconAlpha <= 0.0f) {
    m_fQuizIconAlpha = 0.0f;
    HideQuizIconAnimScreen();
    return;
  }
  m_QuestionTypeRender.SetAlpha(static_cast<uint8_t>(255.0f * m_fQuizIconAlpha));
}

void tQuizEngine::UpdateQuestionInfo() {
  tMenuLib* pLib = tMenuLib::Get();
  bool bPressed = false;
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User)
    if (pLib->GetReleasedButtons(User) & tQFInput::ACTION_WINGLEFT) bPressed = true;
  const uint32_t Now = QFSys_GetTime();
  if (bPressed && (!m_bQuestionInfoToggled || QFSys_TimeDiff(m_QuestionInfoToggleTime, Now) > QUESTION_INFO_TOGGLE_MS)) {
    m_bShowQuestionInfo = !m_bShowQuestionInfo;
    m_bQuestionInfoToggled = true;
    m_QuestionInfoToggleTime = Now;
  }
  tQuestionType* pCurrent = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  // A globe question's reason stands where the overlay's lines are: while it
  // shows, the overlay (a development aid) is hidden, and comes back after.
  const bool bReasonShowing = pCurrent && strcasecmp(pCurrent->GetCurrentScreen(), tGlobeQuestion::SCREEN_PATH) == 0 &&
                              tScreenQuestionTypeOne::IsReasonShowing();
  const bool bShown = m_bShowQuestionInfo && !bReasonShowing;
  if (!bShown) {
    if (tScreenQuestionTypeOne::IsQuizInfoTextShown()) tScreenQuestionTypeOne::ShowQuizInfoText(false);
    return;
  }
  tQuestionType* pNext = m_pQuiz ? m_pQuiz->GetNextQuestion() : nullptr;
  auto IdOf = [](tQuestionType* pQuestion) {
    const tDBQuestion* pDB = pQuestion ? pQuestion->GetDBQuestion() : nullptr;
    return pDB ? static_cast<int>(pDB->GetQuestionID()) : 0;
  };
  tState<tQuizEngine>* pState = m_pStateMachine->CurrentState();
  char Info[QUESTION_INFO_SIZE];
  std::snprintf(Info, sizeof(Info), "QE State: %s\n\nCurrQuestionID: %d\nNextQuestionID: %d",
                pState ? pState->Descrip() : "", IdOf(pCurrent), IdOf(pNext));
  const bool bChanged = std::strcmp(Info, m_strQuestionInfo) != 0;
  std::memcpy(m_strQuestionInfo, Info, sizeof(m_strQuestionInfo));
  tScreenQuestionTypeOne::SetQuizInfoText(m_strQuestionInfo);
  // Setting the text asks for no refresh of the screen: the overlay would
  // go on showing the state of the screen's last refresh (a question that
  // starts without changing its screen's texts showed its entry state
  // while it ran).  A changed text, or the overlay coming back, is shown at
  // once.
  if (bChanged || !tScreenQuestionTypeOne::IsQuizInfoTextShown()) tScreenQuestionTypeOne::ShowQuizInfoText(true);
}

// --- Readers ---

bool tQuizEngine::isQuizRunning() {
  return m_pStateMachine->CurrentState() && !m_pStateMachine->IsState(tIdle::Instance());
}
bool tQuizEngine::isQuizMode() { return m_bMultiplayer; }
int32_t tQuizEngine::GetNumTeams() {
  return m_bMultiplayer ? tGameSession::Get()->GetNumParticipatingTeams() : 1;
}
tQuiz* tQuizEngine::GetQuiz() { return m_pQuiz; }
tQuizSound* tQuizEngine::GetQuizSound() { return &m_QuizSound; }
int32_t tQuizEngine::GetSeriesIndex() { return m_SeriesIndex; }
int32_t tQuizEngine::GetCurrentRoundNumber() { return static_cast<int32_t>(m_CurrentRoundNumber); }
tPlayerStats* tQuizEngine::GetRoundStats(uint32_t Team) {
  if (Team >= MAX_TEAMS) {
    m_SpareStats = tPlayerStats();
    return &m_SpareStats;
  }
  return &m_PlayerRoundStats[Team];
}
int32_t tQuizEngine::GetScoreThisRound(uint32_t Team) { return GetRoundStats(Team)->m_Score; }
uint32_t tQuizEngine::GetPlayerScoreThisQuestion(uint32_t Team) {
  return Team < MAX_TEAMS ? m_iPlayerScoresThisQuestion[Team] : 0;
}
bool tQuizEngine::IsEnginePlayingMovie() { return m_IsEnginePlayingMovie; }

bool tQuizEngine::IsMascotAnimsLoaded() {
  if (m_bMascotAnimsFailed) return true;
  if (!m_pFileMascotAnims) return false;
  // A failed load has ended too: the quiz then runs without the animations.
  return !m_pFileMascotAnims->IsPending();
}

void tQuizEngine::SetResultString(const char* pText) {
  std::snprintf(m_acResultString, sizeof(m_acResultString), "%s", pText ? pText : "");
}

int32_t tQuizEngine::TeamOfPosition(int32_t Position) { return QuizStateSteps::TeamAt(Position); }

// --- Preparing ---

void tQuizEngine::DropQuiz() {
  if (m_pQuiz) {
    m_pQuiz->Release();
    QFDelete(m_pQuiz);
    m_pQuiz = nullptr;
  }
}

void tQuizEngine::InitQuiz(tDBEpisode* pEpisode, bool Launch) {
  QFASSERTL(pEpisode, ASSERT_DEFAULT, "Invalid episode pointer");
  m_IsMegaQuiz = false;
  m_pEpisode = pEpisode;
  // A quest needs its episode: without one nothing is prepared.
  if (!pEpisode) return;
  const tDBSeries* pSeries = pEpisode->GetSeries();
  m_SeriesIndex = pSeries ? pSeries->GetIndex() : -1;

  tGameSession* pSession = tGameSession::Get();
  pSession->CloseGameSession();
  pSession->SetGameMode(tGameSession::QuestMode);
  const int32_t Slot = pSession->AddParticipant(tMenuLib::GetCurrentUser(0));
  tGameSessionTeam* pTeam = pSession->GetTeam(0);
  const bool bAdded = Slot >= 0 && pTeam && pTeam->AddMember(pSession->GetParticipant(Slot));
  QFASSERTL(bAdded && pSession->GetNumParticipatingTeams() > 0, ASSERT_DEFAULT, "No participating team or player");

  if (tProfile* pProfile = tOrbianSaveSystem::Get()->GetActiveProfile()) m_Difficulty = pProfile->GetDifficulty();
  GenerateQuestQuiz(pEpisode);
  m_CurrentRoundNumber = QUEST_ROUND_NUMBER;
  if (!Launch || !m_pQuiz) return;
  m_pQuiz->LoadQuestQuizFromDB(pEpisode);
  if (m_pQuiz->GetNumQuestions() > 0 && m_pQuiz->GetCurrentQuestion()) StartQuiz();
}

void tQuizEngine::InitQuiz(bool Launch) {
  tDBPackage& rDB = tDBPackage::Get();
  const int32_t SeriesCount = rDB.GetSeriesCount();
  // Without a series to play nothing is prepared and no quiz starts.
  const bool bSeries = SeriesCount > 0 && m_SeriesIndex >= 0 && m_SeriesIndex <= SeriesCount;
  QFASSERTL(bSeries, ASSERT_DEFAULT, "No series to play a quiz from");
  if (!bSeries) return;

  if (m_SeriesIndex == SeriesCount) {
    QFASSERTL(SeriesCount >= NUM_ROUNDS, ASSERT_DEFAULT, "A mixed quiz needs five series");
    int32_t Picks[NUM_ROUNDS];
    const int32_t NumPicks = SeriesCount < NUM_ROUNDS ? SeriesCount : NUM_ROUNDS;
    tRand::Rand_GetIndices(Picks, NumPicks, SeriesCount);
    // With fewer series than rounds the later rounds were not drawn: they
    // take the series of their round index modulo the series count.
    for (int32_t Round = 0; Round < NUM_ROUNDS; ++Round)
      m_SeriesOrder[Round] = Round < NumPicks ? Picks[Round] : Round % SeriesCount;
    // The series with id 6 is never a round of its own: it takes the series
    // of another round.
    static constexpr int32_t REPLACEMENT[NUM_ROUNDS] = {2, 4, 4, 0, 2};
    int32_t Original[NUM_ROUNDS];
    std::memcpy(Original, m_SeriesOrder, sizeof(Original));
    for (int32_t Round = 0; Round < NUM_ROUNDS; ++Round) {
      const tDBSeries* pSeries = rDB.GetSeries(Original[Round]);
      if (pSeries && pSeries->GetSeriesID() == NO_SERIES_ROUND_ID) m_SeriesOrder[Round] = Original[REPLACEMENT[Round]];
    }
    m_IsMegaQuiz = true;
  } else {
    for (int32_t Round = 0; Round < NUM_ROUNDS; ++Round) m_SeriesOrder[Round] = m_SeriesIndex;
    m_IsMegaQuiz = false;
  }
  m_bMultiplayer = true;
  m_CurrentRoundNumber = 1;
  tQuestionsAsked::Instance()->BeginQuiz();
#if ORBIAN_RELEASE_BUILD
  ClearQuestionsAsked();
#endif
  GenerateRound(0);
  if (!Launch || !m_pQuiz) return;
  if (m_pQuiz->GetNumRounds() > 0 && m_pQuiz->GetCurrentMiniRound() &&
      m_pQuiz->GetCurrentMiniRound()->GetNumQuestions() > 0 && m_pQuiz->GetCurrentQuestion())
    StartQuiz();
}

void tQuizEngine::GenerateQuestQuiz(tDBEpisode* pEpisode) {
  DropQuiz();
  m_bMultiplayer = false;
  m_pQuiz = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tQuiz();
  if (m_pQuiz && pEpisode) m_pQuiz->GenerateQuizQuestions(pEpisode);
}

#if ORBIAN_RELEASE_BUILD
void tQuizEngine::ReleaseQuizPointer() { DropQuiz(); }
#endif

void tQuizEngine::GenerateRound(uint32_t RoundIndex) {
  DropQuiz();
  QFASSERTL(RoundIndex < NUM_ROUNDS, ASSERT_DEFAULT, "Round index out of range");
  if (RoundIndex >= NUM_ROUNDS) return;
  m_pQuiz = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tQuiz();
  if (!m_pQuiz) return;

  static constexpr tQuiz::tQuizRoundMode ONE_TEAM[NUM_ROUNDS] = {
      tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE, tQuiz::ROUND_MODE_POINTS_FOR_ALL,
      tQuiz::ROUND_MODE_BET_YOUR_LIFE, tQuiz::ROUND_MODE_POINTS_FOR_ALL};
  static constexpr tQuiz::tQuizRoundMode SEVERAL_TEAMS[NUM_ROUNDS] = {
      tQuiz::ROUND_MODE_POINTS_FOR_ALL, tQuiz::ROUND_MODE_BET_YOUR_LIFE, tQuiz::ROUND_MODE_FASTEST_FINGER,
      tQuiz::ROUND_MODE_QUESTION_REVEAL, tQuiz::ROUND_MODE_THEFT};
  const tQuiz::tQuizRoundMode Mode = GetNumTeams() > 1 ? SEVERAL_TEAMS[RoundIndex] : ONE_TEAM[RoundIndex];
  m_pQuiz->SetRoundMode(Mode);
  if (Mode == tQuiz::ROUND_MODE_THEFT) {
    m_TheftModeWinnerIndex = -1;
    m_TheftModeLoserIndex = -1;
  }

  m_SeriesIndex = m_SeriesOrder[RoundIndex];
  const tDBSeries* pSeries = tDBPackage::Get().GetSeries(m_SeriesIndex);
  const int32_t SeriesID = pSeries ? pSeries->GetSeriesID() : -1;
#if ORBIAN_RELEASE_BUILD
  m_pQuiz->GenerateQuizQuestionsV2(SeriesID, m_RoundLength + 2, m_Difficulty);
#else
  m_pQuiz->GenerateQuizQuestions(SeriesID, m_RoundLength + 2, m_Difficulty);
#endif
  tScreenQuestionTypeOne::SetQuizRoundNumber(static_cast<int32_t>(RoundIndex) + 1);
  tMemoryQuestion::m_LastImageID = 0;
}

void tQuizEngine::StartQuiz() {
  tScreenScoreWidget::HideMedals();
  tScreenQuestionTypeOne::ShowQuizInfoText(true);
#if ORBIAN_RELEASE_BUILD
  // A quiz's ring was emptied before its first round was drawn (InitQuiz):
  // emptied here it would forget that round's first mini-rounds.
  if (!m_bMultiplayer) ClearQuestionsAsked();
  m_QuizSound.Reset(true);
#endif

  if (!m_Retry) {
    // The group is made without becoming current, so the current group stays.
    tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(MASCOT_GROUP, false);
    if (!m_pFileMascotAnims && !m_bMascotAnimsFailed) {
      m_pFileMascotAnims =
          g_pLoadingManager ? g_pLoadingManager->LoadFile(MASCOT_FILE, pGroup, nullptr, nullptr, nullptr) : nullptr;
      // A file that could not be queued must not hold the quiz up.
      m_bMascotAnimsFailed = m_pFileMascotAnims == nullptr;
    }
  }

  for (int32_t& rSpeed : m_PausedTimerValues) rSpeed = 0;
  tMenuLib::SetAllowNextPrevButtons(false);
  tScreenQuestionTypeOne::SetEndOfQuiz(false);

  for (int32_t Place = 0; Place < MAX_TEAMS; ++Place) tScreenScoreWidget::SetTeamOrder(Place, -1);
  tScreenScoreWidget::UpdatePrevOrder();
  for (int32_t n = 0; n < GetNumTeams(); ++n) {
    const int32_t Team = m_bMultiplayer ? TeamOfPosition(n) : 0;
    tScreenScoreWidget::SetScore(Team, 0, true);
    tScreenScoreWidget::SetSubScore(Team, 0, true);
  }

  tScreenGameOptions::RegisterExitFunction(tScreenQuestionTypeOne::GetQuizQuitFunc());
  tScreenGameOptions::SetMetricsEnable(false);
  tScreenGameOptions::SetPauseOnReconnection(true);

  if (tBackgroundManager* pBackground = tBackgroundManager::GetBackgroundManager())
    pBackground->SetBackgroundForSeries(m_SeriesIndex);
  if (tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr) pQuestion->LoadData();
  if (m_bMultiplayer) LoadQuestionTypeImageForCurrentQuestion();

  if (tLightsManager* pLights = GetLightsManager()) pLights->AddCustomLight(tQuizLight::LIGHT_PATH, true, true, true);

  ResetRoundStats(true);
  m_QuizSound.ResetStartedQuiz();
  CalculateOverallPosition();
  tScreenScoreWidget::SetPlaceWidgetsAutomatically(true);

  m_pStateMachine->ChangeState(m_bMultiplayer ? static_cast<tState<tQuizEngine>*>(tQuizStartTransition::Instance())
                                              : static_cast<tState<tQuizEngine>*>(tQuizStart::Instance()));
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetEnableTilt(TILT_CALLER, false);
  tScreenQuestionTypeOne::SetBigButtonControllerVariable();
}

// --- During a quiz ---

void tQuizEngine::SelectAnswer(int32_t AnswerNum, int32_t TeamIndex) {
  if (!m_pStateMachine->IsState(tRunQuestion::Instance()) || !m_pQuiz) return;
  if (tQuestionType* pQuestion = m_pQuiz->GetCurrentQuestion()) pQuestion->SelectAnswer(AnswerNum, TeamIndex);
}

void tQuizEngine::TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes) {
  if (!isQuizRunning() || !m_pQuiz) return;
  if (tQuestionType* pQuestion = m_pQuiz->GetCurrentQuestion())
    pQuestion->TriggerQuestionAnim(EventID, SelectParam, AnimTypes);
}

void tQuizEngine::NextQuestion() {
  m_pStateMachine->ChangeState(m_bMultiplayer ? static_cast<tState<tQuizEngine>*>(tPreAnswerNarration::Instance())
                                              : static_cast<tState<tQuizEngine>*>(tAnswerScreen::Instance()));
  Answered();
  ScoreQuestion();
}

void tQuizEngine::Answered() {
  if (m_pFactfile) {
    m_pFactfile->Release();
    QFDelete(m_pFactfile);
    m_pFactfile = nullptr;
  }
  ClearAnswer();
  tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  if (!pQuestion) return;
  if (!m_bMultiplayer) {
    const tDBQuestion::tAnswer* pChosen = pQuestion->GetChosenAnswer(0);
    const tDBEpisode* pEpisode = tDBPackage::Get().GetEpisodeByID(m_pQuiz->GetEpisodeID());
    if (pChosen && pChosen->GetFactFileID() >= 0 && pChosen->GetFactFile() && pEpisode) {
      m_pFactfile = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tFactFile();
      const tDBSeries* pSeries = pEpisode->GetSeries();
      if (m_pFactfile) m_pFactfile->Initialise(pChosen->GetFactFile(), pSeries ? pSeries->GetSeriesID() : -1);
    }
  }
  m_pAnswer = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tAnswer();
  if (m_pAnswer) m_pAnswer->Initialise(pQuestion->GetDBQuestion(), pQuestion->GetCorrectAnswerNum());
}

void tQuizEngine::ClearAnswer() {
  if (!m_pAnswer) return;
  m_pAnswer->Release();
  QFDelete(m_pAnswer);
  m_pAnswer = nullptr;
}

void tQuizEngine::ForceNextQuestion() {
  ResetWidget();
  if (!m_pQuiz) return;
  if (tQuestionType* pQuestion = m_pQuiz->GetCurrentQuestion()) pQuestion->Release();

  if (m_pQuiz->MoveToNextQuestion()) {
    ResetTimers();
    m_pStateMachine->ChangeState(QuizStateSteps::BetOrQuestion(this));
    return;
  }
  tMemoryQuestion::m_LastImageID = 0;
  if (m_pQuiz->MoveToNextMiniRound() && m_pQuiz->GetCurrentQuestion()) {
    RemoveQuestionTypeScreen(nullptr, true);
    m_pStateMachine->ChangeState(tMiniRoundTransition::Instance());
    return;
  }
  // A round whose generation left its first two mini-rounds empty has
  // nothing to play: it is skipped and the next one is generated.
  while (m_CurrentRoundNumber < NUM_ROUNDS) {
    GenerateRound(m_CurrentRoundNumber);
    ++m_CurrentRoundNumber;
    if (!m_pQuiz) break;
    if (!m_pQuiz->GetCurrentQuestion()) m_pQuiz->MoveToNextMiniRound();
    tQuestionType* pFirst = m_pQuiz->GetCurrentQuestion();
    if (!pFirst) continue;
    pFirst->LoadData();
    RemoveQuestionTypeScreen(nullptr, true);
    m_pStateMachine->ChangeState(tQuizEndRoundTransition::Instance());
    return;
  }
  RemoveQuestionTypeScreen(nullptr, true);
  m_Retry = false;
  m_pStateMachine->ChangeState(m_bMultiplayer ? static_cast<tState<tQuizEngine>*>(tQuizResultsQuizSetup::Instance())
                                              : static_cast<tState<tQuizEngine>*>(tQuizResultsQuest::Instance()));
}

void tQuizEngine::LoadNextQuestion() {
  if (!m_pQuiz) return;
  tQuestionType* pNext = m_pQuiz->GetNextQuestion();
  if (!pNext) {
    tMiniRound* pRound = m_pQuiz->GetNextMiniRound();
    pNext = pRound ? pRound->GetCurrentQuestion() : nullptr;
  }
  if (pNext) pNext->LoadData();
}

void tQuizEngine::RestoreScreensAfterPause() {
  SetPauseUpdates(m_pCurrentQuestionScreen, false);
  SetPauseUpdates(m_pQuizScreen, false);
}

void tQuizEngine::PauseQuiz(bool bValue) {
  // A pause while paused would save stopped clocks over the kept speeds, and
  // a resume while running would restore speeds no pause saved: both would
  // leave every clock stopped.
  if (bValue == m_bPaused) return;
  m_bPaused = bValue;
  tScreenScoreWidget::SetPaused(bValue);
  if (bValue) {
#if !ORBIAN_RELEASE_BUILD
    m_bPausedMovie = m_IsEnginePlayingMovie;
    for (int32_t Clock = 0; Clock < NUM_CLOCKS; ++Clock) {
      m_PausedTimerValues[Clock] = tScreenScoreWidget::GetTimerSpeed(Clock);
      tScreenScoreWidget::SetTimerSpeed(Clock, 0);
    }
    m_IsEnginePlayingMovie = false;
#endif
    SetPauseUpdates(m_pCurrentQuestionScreen, true);
    SetPauseUpdates(m_pQuizScreen, true);
  } else {
#if !ORBIAN_RELEASE_BUILD
    for (int32_t Clock = 0; Clock < NUM_CLOCKS; ++Clock)
      tScreenScoreWidget::SetTimerSpeed(Clock, m_PausedTimerValues[Clock]);
    m_IsEnginePlayingMovie = m_bPausedMovie;
#endif
    RestoreScreensAfterPause();
  }
}

void tQuizEngine::QuitQuiz() {
#if !ORBIAN_RELEASE_BUILD
  tXQMem::CheckIntegrity(true, 0);
#endif
  tScreenGallery::UnregisterAllTaggableImages();
  tScreenScoreWidget::ReleaseEndRoundAwards();
  RemoveWidget();
  if (m_bMultiplayer) {
    EndQuiz(true);
    g_FETransition.CancelTransition();
    tMenuLib::GoTo(MAIN_MENU_SCREEN, 0, false);
  } else {
    EndQuiz(false);
    g_FETransition.CancelTransition();
    m_pStateMachine->ChangeState(tQuizGrabScreenAndQuit::Instance());
  }
  tSoundManager::GetMusicManager()->UseQuizAmbience(false);
#if !ORBIAN_RELEASE_BUILD
  tXQMem::CheckIntegrity(true, 0);
#endif
}

void tQuizEngine::EndQuiz(bool) {
  m_QuestionTypeImages.Release();
  if (m_pQuiz)
    if (tQuestionType* pQuestion = m_pQuiz->GetCurrentQuestion()) pQuestion->UnRegisterImagesWithGallery();
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetEnableTilt(TILT_CALLER, true);
  if (m_bPaused) {
    RestoreScreensAfterPause();
    tScreenScoreWidget::SetPaused(false);
  }
  tScreenScoreWidget::SetMascotTransition(-1, 255);
  RemoveWidget();
  DropQuiz();
  if (tLightsManager* pLights = GetLightsManager()) pLights->RemoveCustomLight();
  RemoveQuestionTypeScreen(nullptr, true);

  m_pStateMachine->ChangeState(tIdle::Instance());
  ResetQuestionStatics();
  m_bHasScreenChanged = true;
  m_pCurrentQuestionScreen = nullptr;

#if ORBIAN_RELEASE_BUILD
  tOrbianSaveSystem::Get()->TriggerAutosave(false);
#else
  tOrbianSaveSystem::Get()->SaveProgress();
#endif

  tGlobeMgr::Instance()->ClearTargetHistory();
  // The quest's results have unregistered it already as they began: a second
  // unregistering would report a function that is missing.
  if (tScreenGameOptions::HasExitFunction()) tScreenGameOptions::UnregisterExitFunction();
  tScreenGameOptions::SetMetricsEnable(true);
  tScreenGameOptions::SetPauseOnReconnection(false);
  tScreenQuestionTypeOne::ResetDatastores();
  tScreenScoreWidget::ResetDataSource();
  EndNonScreenCameraMove();
  tMenuLib::SetAllowNextPrevButtons(true);

  if (!m_Retry && m_pFileMascotAnims) {
    m_pFileMascotAnims->DecRef();
    m_pFileMascotAnims = nullptr;
  }
  if (!m_Retry) m_bMascotAnimsFailed = false;
}

void tQuizEngine::RetryQuiz() {
  m_Retry = true;
  if (m_bMultiplayer) {
    EndQuiz(true);
    tMenuLib::GoTo(TEAM_SELECT_SCREEN, 1, false);
  } else {
    EndQuiz(true);
    InitQuiz(m_pEpisode, true);
  }
}

// --- Screens and widgets ---

void tQuizEngine::AddWidget() {
  tMLScreen* pWidgets = FindScreen(WIDGET_SCREEN);
  tMLScreen* pQuiz = FindScreen(QUIZ_SCREEN);
  if (!pWidgets) return;
  tScreenScoreWidget::HideAllWidgets();
  tScreenScoreWidget::ResetNonVisibleTransitions();
  // At the quiz screen's place in the open-screen stack.  A quest goes to the
  // quiz screen in the same frame, and the menu library carries that change
  // out at its next update: the quiz screen is not open yet, its index is -1
  // (INSERT_CURRENT) and the widgets open just above the current screen.
  tMenuLib* pLib = tMenuLib::Get();
  const int32_t Index = pQuiz ? pLib->GetScreenIndex(pQuiz) : static_cast<int32_t>(tMLScreen::INSERT_CURRENT);
  pLib->InsertScreen(pWidgets, Index, false);
}

void tQuizEngine::RemoveWidget() {
  tScreenScoreWidget::ResetMarking();
  tMLScreen* pWidgets = FindScreen(WIDGET_SCREEN);
  if (pWidgets) tMenuLib::Get()->RemoveScreen(pWidgets, nullptr);
}

void tQuizEngine::ResetWidgetNonVisibleTransitions() {
  if (!FindScreen(WIDGET_SCREEN)) return;
  tScreenScoreWidget::HideAllWidgets();
  tScreenScoreWidget::ResetNonVisibleTransitions();
}

void tQuizEngine::ResetWidget() {
  tScreenScoreWidget::SetCentreButtonsVisible(false);
  for (int32_t Team = 0; Team < MAX_TEAMS; ++Team) {
    tScreenScoreWidget::SetWidgetDrawerOpen(false, Team, false, false);
    tScreenScoreWidget::SetWidgetMainState(tScreenScoreWidget::WIDGET_ICON_NONE, Team);
    tScreenScoreWidget::SetButtonAnimation(Team, false);
    tScreenScoreWidget::SetScoreMerge(Team, 0);
    for (int32_t Answer = 0; Answer < tQuestionType::NUM_ANSWER_SLOTS; ++Answer)
      tScreenScoreWidget::SetAnswerSubIcon(Team, Answer, tScreenScoreWidget::WIDGET_ICON_NONE);
  }
}

void tQuizEngine::HideWidgets(bool bHide) {
  for (int32_t Team = 0; Team < MAX_TEAMS; ++Team) tScreenScoreWidget::SetWidgetVisible(Team, false);
  if (bHide) return;
  for (int32_t n = 0; n < GetNumTeams(); ++n)
    tScreenScoreWidget::SetWidgetVisible(m_bMultiplayer ? TeamOfPosition(n) : 0, true);
}

void tQuizEngine::StartTimers() {
  for (int32_t n = 0; n < GetNumTeams(); ++n) {
    const int32_t Team = m_bMultiplayer ? TeamOfPosition(n) : 0;
    tScreenScoreWidget::ResetTimer(Team);
    tScreenScoreWidget::SetTimerSpeed(Team, CLOCK_SPEED);
  }
  tScreenScoreWidget::ResetTimer(MAIN_CLOCK);
  tScreenScoreWidget::SetTimerSpeed(MAIN_CLOCK, CLOCK_SPEED);
}

void tQuizEngine::ResetTimers() {
  for (int32_t n = 0; n < GetNumTeams(); ++n) tScreenScoreWidget::ResetTimer(m_bMultiplayer ? TeamOfPosition(n) : 0);
  tScreenScoreWidget::ResetTimer(MAIN_CLOCK);
}

void tQuizEngine::GotoQuestionScreen() {
  m_pQuizScreen = FindScreen(QUIZ_SCREEN);
  tMenuLib* pLib = tMenuLib::Get();
  if (m_pQuizScreen && pLib->GetScreen(pLib->GetCurrentScreenIndex()) != m_pQuizScreen)
    tMenuLib::GoTo(m_pQuizScreen, 0, false);
  m_pCurrentScreen = m_pQuizScreen;
}

void tQuizEngine::AddQuestionTypeScreen(const char* pScreenName) {
  tMLScreen* pScreen = pScreenName ? FindScreen(pScreenName) : nullptr;
  if (!pScreen) return;
  RemoveQuestionTypeScreen(pScreen, true);
  const bool bAlreadyOpen = pScreen == m_pCurrentQuestionScreen;
  m_pCurrentQuestionScreen = pScreen;
  if (bAlreadyOpen) return;
  tMenuLib* pLib = tMenuLib::Get();
  tMLScreen* pWidgets = FindScreen(WIDGET_SCREEN);
  const int32_t Index = pWidgets ? pLib->GetScreenIndex(pWidgets) : -1;
  pLib->InsertScreen(pScreen, Index >= 0 ? Index : tMLScreen::INSERT_LAST, false);
}

void tQuizEngine::RemoveQuestionTypeScreen(tMLScreen* pNextScreen, bool bResetQuestionStats) {
  const bool bKeep = pNextScreen && pNextScreen == m_pCurrentQuestionScreen &&
                     strcasecmp(pNextScreen->GetName(), FACT_SHEET_SCREEN) != 0;
  if (bKeep) {
    m_bHasScreenChanged = false;
  } else {
    if (m_pCurrentQuestionScreen) {
#if ORBIAN_RELEASE_BUILD
      // The 3-D controls of the screen taken down drop their queued
      // animations, which would otherwise play on when it comes back.
      if (tMLBaseControl* pRoot = m_pCurrentQuestionScreen->GetRoot()) pRoot->ClearControl3Animations();
#endif
      tMenuLib::Get()->RemoveScreen(m_pCurrentQuestionScreen, nullptr);
    }
    m_pCurrentQuestionScreen = nullptr;
    m_bHasScreenChanged = true;
  }
  if (m_bHasScreenChanged && bResetQuestionStats) ResetQuestionStatics();
}

void tQuizEngine::ResetQuestionStatics() {
  tStandardQuestion::m_PrevImageID = 0;
  tMemoryQuestion::m_LastImageID = 0;
  tMemoryQuestion::m_HasPlayed = false;
  tHigherLowerQuestion::m_nLastAnim = 0;
}

void tQuizEngine::ShowAnswerAndQuesiton(bool bStandard, bool bShowQuestionText) {
  for (int32_t Answer = 1; Answer <= tQuestionType::NUM_ANSWER_SLOTS; ++Answer)
    tScreenQuestionTypeOne::SetAnswerVisible(Answer, bStandard || Answer == 2 || Answer == 3);
  tScreenQuestionTypeOne::SetQuestionVisible(bShowQuestionText);
}

tFEMediaItem* tQuizEngine::LoadQuestionTypeImageForCurrentQuestion() {
  m_QuestionTypeImages.Release();
  tQuestionType* pQuestion = m_pQuiz ? m_pQuiz->GetCurrentQuestion() : nullptr;
  QFASSERTL(pQuestion, ASSERT_DEFAULT, "No current question for the question-type icon");
  if (!pQuestion) return nullptr;
  return m_QuestionTypeImages.AddImage(pQuestion->GetQuestionTypeImageID(), true);
}

void tQuizEngine::GetQuestionTypeImageAssetPath(char* pAssetPath) {
  if (!pAssetPath) return;
  pAssetPath[0] = '\0';
  tFEMediaItem* pItem = m_QuestionTypeImages.GetFirstItem();
  QFASSERTL(pItem, ASSERT_DEFAULT, "The question-type icon set is empty");
  if (pItem) pItem->GetPath(pAssetPath, PATH_SIZE);
}

void tQuizEngine::ShowQuizIconAnimScreen() {
  tFEMediaItem* pItem = m_QuestionTypeImages.GetFirstItem();
  if (!pItem) return;
  m_QuestionTypeRender.SetRenderImage(pItem);
  m_QuestionTypeRender.SetAlpha(255);
  m_fQuizIconAlpha = 1.0f;
  m_bQuizIconAnimInProgress = true;
}

void tQuizEngine::HideQuizIconAnimScreen() {
  m_QuestionTypeRender.Reset();
  m_bQuizIconAnimInProgress = false;
}

void* tQuizEngine::OnLeaveResultsScreen(tMLScreen*, int32_t, void*, void*, void*) {
  tMLScreen* pNextScreen = tMLHistory::GetChangeScreenTo();
  if (pNextScreen && pNextScreen == FindScreen(OPTIONS_SCREEN)) Instance()->PauseQuiz(true);
  return nullptr;
}

void tQuizEngine::OnRetryResultsScreen(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action == ACTION_MAINACTION) Instance()->RetryQuiz();
}

void tQuizEngine::LeaveScoreScreen(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t SelectParam) {
  // Select parameters come from description files: only 1 and 2 act.
  if (Action != ACTION_MAINACTION) return;
  tQuizEngine* pEngine = Instance();
  if (!pEngine->m_bMultiplayer) {
    pEngine->QuitQuiz();
  } else if (SelectParam == 1) {
    pEngine->EndQuiz(false);
    tMenuLib::GoTo(MAIN_MENU_SCREEN, 0, false);
  } else if (SelectParam == 2) {
    pEngine->RetryQuiz();
  }
}

// --- Camera ---

void tQuizEngine::BeginNonScreenCameraMove(const pvector2d& vPlanePos, const pvector& vCamDir, float fCamHeight,
                                           float fDurationSeconds) {
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->BeginNonScreenCameraMove(vPlanePos, vCamDir, fCamHeight, fDurationSeconds);
  m_IsEngineMovingCamera = true;
}

// Only a move the engine made has a return.  A question answered before its
// camera move began (a team answering while the quiz icon still plays) or a
// type that makes no move still asks for the return as it leaves: the camera
// then stays where it is, instead of the cursor being sent back from a move
// it never made.
void tQuizEngine::BeginNonScreenCameraReturn(float fDurationSeconds) {
  if (!m_IsEngineMovingCamera) return;
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->BeginNonScreenCameraReturn(fDurationSeconds);
  m_IsEngineMovingCamera = false;
}

void tQuizEngine::EndNonScreenCameraMove() {
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->EndNonScreenCameraMove();
  m_IsEngineMovingCamera = false;
}

bool tQuizEngine::GetCameraMoveInProgress() {
  tCursor* pCursor = GetUserCursor(0);
  return pCursor && pCursor->GetCameraMoveInProgress();
}

void tQuizEngine::PlayCameraAnimation(const char* pAnimationName) {
  tQFAnimGroup* pGroup = (m_pAnimTree && pAnimationName) ? m_pAnimTree->Get(pAnimationName, true) : nullptr;
  QFASSERTL(pGroup, ASSERT_DEFAULT, "Camera animation group not found");
  if (!pGroup) return;
  tQFAnim* pAnim = pGroup->NumAnims() > 0 ? pGroup->GetAnim(0) : nullptr;
  if (tCursor* pCursor = GetUserCursor(0)) pCursor->SetCameraAnimation(pAnim, true);
  m_IsEngineMovingCamera = true;
}

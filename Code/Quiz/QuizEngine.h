// The quiz engine: the one object that runs a quiz, from its preparation to
// its results.
//
//   tQuizEngine* pEngine = tQuizEngine::Instance();
//   pEngine->Initialise();                 // start-up: no quiz, state tIdle
//   pEngine->InitQuiz(pEpisode, true);     // a quest: one player, ten questions
//   // or a multi-team quiz (the session's teams take part):
//   pEngine->SetSeriesIndex(2);            // the series count asks for a mixed quiz
//   pEngine->SetRoundLength(1);            // 0..2: 2..4 mini-rounds a round
//   pEngine->InitQuiz(true);
//   for (;;) pEngine->Update();            // once a frame, from the game updates
//
// A state machine of 23 states (Quiz/QuizStates.h) carries the quiz: the
// flight to the quiz globe, each question from its appearance to its
// departure, the flights between mini-rounds and rounds, and the results.
// Scores follow the round mode (QuizScoring.cpp).  Participating positions
// (the n-th team with members) and team indices (0..3, the team's colour)
// are told apart in every signature.  Main thread only, no locks.
#pragma once

#include <cstdint>

#include "Audio/QuizSound.h"
#include "FE/FEMediaItem.h"
#include "FE/FERenderImage.h"
#include "FE/FETransition.h"
#include "Main/LightsManager.h"
#include "MenuLib/MLFunc.h"
#include "Messaging/MessageEntity.h"
#include "Messaging/StateMachine.h"
#include "SaveGame/Profile.h"
#include "Util/ValueTypes.h"

class tAnswer;
class tDBEpisode;
class tDBQuestion;
class tFactFile;
class tLMFile;
class tMLBaseControl;
class tMLScreen;
class tQFAnimTree;
class tQFLight;
class tQuiz;

// One team's statistics of the running quiz (by team index).  The scores can
// become negative (bets, question reveal) and are compared as signed numbers.
struct tPlayerStats {
  int32_t m_OverallScore = 0;
  uint32_t m_OverallPosition = 0;
  int32_t m_Score = 0;
  uint32_t m_CorrectStreak = 0;
  uint32_t m_IncorrectStreak = 0;
  uint32_t m_HighestCorrectStreak = 0;
  uint32_t m_HishestIncorrectStreak = 0;
  uint32_t m_NumAnsweredCorrectly = 0;
  uint32_t m_NumAnsweredIncorrectly = 0;
  bool m_GoodAward = false;
  bool m_BadAward = false;
};

// The quiz spot light, found at start-up; its diffuse colour is kept.
class tQuizLight {
 public:
  static constexpr const char* LIGHT_PATH = "//quiz/quiz_models/spot01";
  static constexpr const char* LIGHT_GROUP = "//quiz/quiz_models";
  static constexpr const char* LIGHT_PACKAGE = "quiz/quiz_models";
  // Finds the light (reading its package again when the loading cache has
  // dropped it) and keeps its colour; a missing light is reported and
  // leaves no light.
  void Initialise();
  tQFLight* GetLight() const { return m_pQuizLight; }
  const tLightsManager::tColour& GetColour() const { return m_QuizLightColour; }

 private:
  tLightsManager::tColour m_QuizLightColour{};
  tQFLight* m_pQuizLight = nullptr;
};

class tQuizEngine : public tMessageEntity {
 public:
  static constexpr int32_t MAX_TEAMS = 4;
  static constexpr int32_t NUM_ROUNDS = 5;
  // Clocks 0..3 are the teams' (by team index), 4 the question's main clock.
  static constexpr int32_t NUM_CLOCKS = 5;
  static constexpr int32_t MAIN_CLOCK = 4;
  // A clock started by the engine runs from 0 to 1000 in this many ms.
  static constexpr int32_t CLOCK_SPEED = 30000;
  static constexpr int32_t CLOCK_END = 1000;
  static constexpr int32_t QUEST_ROUND_NUMBER = 7;
  static constexpr int32_t NO_SERIES_ROUND_ID = 6;  // the series id never played as a round
  static constexpr int32_t PATH_SIZE = 128;
  static constexpr int32_t RESULT_STRING_SIZE = 256;
  static constexpr int32_t QUESTION_INFO_SIZE = 255;
  static constexpr uint32_t QUESTION_INFO_TOGGLE_MS = 500;
  static constexpr const char* QUIZ_SCREEN = "//menulib/main/quiz_standard";
  static constexpr const char* WIDGET_SCREEN = "//menulib/main/score_widgets";
  static constexpr const char* QUIZ_GLOBE_SCREEN = "//MenuLib/Main/quiz_globe";
  static constexpr const char* SCORING_INTRO_SCREEN = "//MenuLib/Main/quiz_scoring_intro";
  static constexpr const char* ANIM_TREE_PATH = "//quiz/quiz_anims/quiz_anims";
  static constexpr const char* ANIM_TREE_GROUP = "//quiz/quiz_anims";
  static constexpr const char* ANIM_TREE_PACKAGE = "quiz/quiz_anims";
  static constexpr const char* MASCOT_GROUP = "//quiz/mascots";
  static constexpr const char* MASCOT_FILE = "activities/quiz/mascots/quiz_mascot_anims";

  // The screen kinds a camera transition runs between: the transition's own.
  using tScreenEnum = tFETransition::tScreenEnum;
  using enum tFETransition::tScreenEnum;

  // The quiz engine, created on first use with its state machine.
  static tQuizEngine* Instance();
  ~tQuizEngine() override;

  // --- Life and per-frame work ---
  // Once, after the start-up loads: no quiz, state tIdle, the quiz light.
  void Initialise();
  // The state machine, the narration queue, the icon and its fade, and the
  // development overlays; once a frame, first of the game updates.
  void Update();
  bool HandleMessage(tTelegram& Msg) override;

  // --- Readers and setters ---
  bool isQuizRunning();
  // The multi-team quiz (false in a quest episode).
  bool isQuizMode();
  // The session's participating teams in quiz mode, 1 in the quest.
  int32_t GetNumTeams();
  int32_t GetQuestionCount() const { return 10; }
  // The quiz being played, or null.
  tQuiz* GetQuiz();
  tStateMachine<tQuizEngine>* GetFSM() { return m_pStateMachine; }
  tQuizSound* GetQuizSound();
  tDBEpisode* GetEpisode() const { return m_pEpisode; }
  int32_t GetSeriesIndex();
  void SetSeriesIndex(int32_t Index) { m_SeriesIndex = Index; }
  tProfile::tQuestionDifficulty GetDifficulty() const { return m_Difficulty; }
  void SetDifficulty(tProfile::tQuestionDifficulty Difficulty) { m_Difficulty = Difficulty; }
  uint32_t GetRoundLength() const { return m_RoundLength; }
  void SetRoundLength(uint32_t Length) { m_RoundLength = Length; }
  // The rounds generated so far (1 while round 1 is played); 7 in the quest.
  int32_t GetCurrentRoundNumber();
  bool GetIsMegaQuiz() const { return m_IsMegaQuiz; }
  bool IsRetrying() const { return m_Retry; }
  bool IsPaused() const { return m_bPaused; }
  uint32_t GetTimeStamp() const { return m_TimeStamp; }
  void SetTimeStamp(uint32_t Time) { m_TimeStamp = Time; }
  int32_t GetTagInt() const { return m_TagInt; }
  void SetTagInt(int32_t Tag) { m_TagInt = Tag; }
  tAnswer* GetAnswer() const { return m_pAnswer; }
  // The statistics of a team index (never null; another index answers a
  // scratch record).
  tPlayerStats* GetRoundStats(uint32_t Team);
  int32_t GetScoreThisRound(uint32_t Team);
  uint32_t GetPlayerScoreThisQuestion(uint32_t Team);
  int32_t GetTheftModeWinnerIndex() const { return m_TheftModeWinnerIndex; }
  int32_t GetTheftModeLoserIndex() const { return m_TheftModeLoserIndex; }
  tFEMediaItemSet* GetQuestionTypeImages() { return &m_QuestionTypeImages; }
  tMLScreen* GetQuizScreen() const { return m_pQuizScreen; }
  tMLScreen* GetCurrentQuestionScreen() const { return m_pCurrentQuestionScreen; }
  tMLScreen* GetCurrentScreen() const { return m_pCurrentScreen; }
  void SetCurrentScreen(tMLScreen* pScreen) { m_pCurrentScreen = pScreen; }
  bool GetHasScreenChanged() const { return m_bHasScreenChanged; }
  // The cursors hide while the engine plays a movie.
  bool IsEnginePlayingMovie();
  void SetEnginePlayingMovie(bool bPlaying) { m_IsEnginePlayingMovie = bPlaying; }
  bool GetIsEngineMovingCamera() const { return m_IsEngineMovingCamera; }
  // True once the mascot animation file's load has ended, loaded or failed
  // (or could not be queued): a missing file does not hold the quiz up.
  bool IsMascotAnimsLoaded();
  bool IsQuizIconAnimComplete() const { return !m_bQuizIconAnimInProgress; }
  bool GetWaitingForScreenGrab() const { return m_bWaitingForScreenGrab; }
  void SetWaitingForScreenGrab(bool bWaiting) { m_bWaitingForScreenGrab = bWaiting; }
  bool GetGrabScreenExitNextPrevButtons() const { return m_bGrabScreeNExitNextPrevButtons; }
  void SetGrabScreenExitNextPrevButtons(bool bAllow) { m_bGrabScreeNExitNextPrevButtons = bAllow; }
  const char* GetResultString() const { return m_acResultString; }
  // A bounded copy (cut at RESULT_STRING_SIZE - 1 characters).
  void SetResultString(const char* pText);
  const char* GetQuestionInfo() const { return m_strQuestionInfo; }
  bool GetShowQuestionInfo() const { return m_bShowQuestionInfo; }
  float GetQuizIconAlpha() const { return m_fQuizIconAlpha; }
  const tQuizLight& GetQuizLight() const { return m_QuizLight; }
  tQFAnimTree* GetAnimTree() const { return m_pAnimTree; }

  // --- Preparing and starting ---
  // The quest of an episode; Launch starts it when it has a question.
  void InitQuiz(tDBEpisode* pEpisode, bool Launch);
  // The multi-team quiz over the session's teams.
  void InitQuiz(bool Launch);
  void GenerateQuestQuiz(tDBEpisode* pEpisode);
  // The quiz of one round (RoundIndex 0..4).
  void GenerateRound(uint32_t RoundIndex);
  void StartQuiz();
#if ORBIAN_RELEASE_BUILD
  // Deletes the quiz being played (the episode screen's generated quest).
  void ReleaseQuizPointer();
#endif

  // --- During a quiz ---
  // Only while the state is tRunQuestion.
  void SelectAnswer(int32_t AnswerNum, int32_t TeamIndex);
  void TriggerQuestionAnim(int32_t EventID, int32_t SelectParam, int32_t AnimTypes);
  // The question is complete: the answer states, the answer objects, the score.
  void NextQuestion();
  void Answered();
  void ClearAnswer();
  void ForceNextQuestion();
  void LoadNextQuestion();
  void PauseQuiz(bool bValue);
  void QuitQuiz();
  void RetryQuiz();
  void EndQuiz(bool bRetrying);

  // --- Screens and widgets ---
  void AddWidget();
  void RemoveWidget();
  void ResetWidgetNonVisibleTransitions();
  void ResetWidget();
  void HideWidgets(bool bHide);
  void StartTimers();
  void ResetTimers();
  void GotoQuestionScreen();
  void AddQuestionTypeScreen(const char* pScreenName);
  void RemoveQuestionTypeScreen(tMLScreen* pNextScreen, bool bResetQuestionStats);
  // The statics question classes keep across questions, cleared.
  static void ResetQuestionStatics();
  void ShowAnswerAndQuesiton(bool bStandard, bool bShowQuestionText);
  tFEMediaItem* LoadQuestionTypeImageForCurrentQuestion();
  // pAssetPath holds PATH_SIZE characters.
  void GetQuestionTypeImageAssetPath(char* pAssetPath);
  void ShowQuizIconAnimScreen();
  void HideQuizIconAnimScreen();
  // The menu library's callbacks of the results and final score screens.
  // The results screen's close handler (its answer: the history keeps
  // nothing) and its retry button's select function.
  static void* OnLeaveResultsScreen(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void OnRetryResultsScreen(tMLBaseControl* pControl, tMLBaseControl* pFrom, tAction Action, int32_t Param,
                                   void* pUserData);
  static void LeaveScoreScreen(tMLBaseControl* pControl, tMLBaseControl* pFrom, tAction Action, int32_t SelectParam);

  // --- Camera ---
  void BeginNonScreenCameraMove(const pvector2d& vPlanePos, const pvector& vCamDir, float fCamHeight,
                                float fDurationSeconds);
  void BeginNonScreenCameraReturn(float fDurationSeconds);
  void EndNonScreenCameraMove();
  bool GetCameraMoveInProgress();
  void PlayCameraAnimation(const char* pAnimationName);

  // --- Scoring (QuizScoring.cpp) ---
  void ScoreQuestion();
  void ScoreSinglePlayer();
  void ScorePointsForAll();
  void ScorePointsFastestFinger();
  void ScorePointsQuestionReveal();
  void ScoreBetYourLife();
  // Participating positions of the thief and its victim.
  void ScoreTheftMode(uint32_t Thief, uint32_t Victim);
  void ResetRoundStats(const bool bStartOfQuiz);
  void CalculateOverallPosition();
  void MarkTeams();
  bool MarkingDone();
  bool CombiningScoresDone();
  // S(t) of a clock value: (1000 - v) * 100 / 1000, truncated.
  static int32_t SpeedPoints(int32_t ClockValue);

#if ORBIAN_RELEASE_BUILD
  // The ring of the last questions generated since the quiz started, which
  // are not drawn again.  Ids are only compared; an entry still zeroed reads
  // as question id 0 asked.
  static constexpr int32_t RING_SIZE = 100;
  // Stores the question's id in the next slot, wrapping from the last slot to
  // the first; a null question is ignored.
  void AddQuestionAsked(const tDBQuestion* pQuestion);
  // False for null.
  bool HasQuestionBeenAsked(const tDBQuestion* pQuestion) const;
  // Every slot 0 and the next slot the first (as a quiz starts).
  void ClearQuestionsAsked();
  int32_t GetQuestionAskedCount() const { return m_QuestionAskedCount; }
#endif

 private:
  friend class tQuizEngineTestAccess;
  tQuizEngine();

  // The team index of a participating position, -1 outside the teams.
  static int32_t TeamOfPosition(int32_t Position);
  // Shared end of the quest's and the quiz's preparation that found nothing
  // to play: no quiz, state tIdle.
  void DropQuiz();
  // The icon's fade and the development overlays of Update.
  void UpdateIconFade();
  void UpdateQuestionInfo();
  void RestoreScreensAfterPause();

  tQuizSound m_QuizSound;
  tQuiz* m_pQuiz = nullptr;
  // The machine lives in the engine (no claim while static objects are
  // made, before the heaps exist); m_pStateMachine points at it.
  tStateMachine<tQuizEngine> m_StateMachine{this};
  tStateMachine<tQuizEngine>* m_pStateMachine = &m_StateMachine;
  uint32_t m_TimeStamp = 0;
  int32_t m_TagInt = 0;
  tFactFile* m_pFactfile = nullptr;
  tAnswer* m_pAnswer = nullptr;
  bool m_Retry = false;
  tDBEpisode* m_pEpisode = nullptr;
  int32_t m_SeriesIndex = -1;
  int32_t m_SeriesOrder[NUM_ROUNDS] = {-1, -1, -1, -1, -1};
  tProfile::tQuestionDifficulty m_Difficulty = tProfile::DIFFICULTY_CHILD;
  uint32_t m_RoundLength = 0;
  uint32_t m_CurrentRoundNumber = 0;
  bool m_bMultiplayer = false;
  bool m_bPaused = false;
  bool m_bQuizIconAnimInProgress = false;
  int32_t m_PausedTimerValues[NUM_CLOCKS] = {};
  bool m_bPausedMovie = false;
  bool m_bGrabScreeNExitNextPrevButtons = false;
  bool m_IsMegaQuiz = false;
  bool m_bWaitingForScreenGrab = false;
  tMLScreen* m_pCurrentQuestionScreen = nullptr;
  tMLScreen* m_pQuizScreen = nullptr;
  tMLScreen* m_pCurrentScreen = nullptr;
  bool m_bHasScreenChanged = true;
  bool m_bShowQuestionInfo = true;
  uint32_t m_QuestionInfoToggleTime = 0;
  bool m_bQuestionInfoToggled = false;
  char m_strQuestionInfo[QUESTION_INFO_SIZE] = {};
  char m_acResultString[RESULT_STRING_SIZE] = {};
  int32_t m_TheftModeWinnerIndex = -1;
  int32_t m_TheftModeLoserIndex = -1;
  tPlayerStats m_PlayerRoundStats[MAX_TEAMS];
  tPlayerStats m_SpareStats;
  uint32_t m_iPlayerScoresThisQuestion[MAX_TEAMS] = {};
  tFEMediaItemSet m_QuestionTypeImages;
  tFERenderImage m_QuestionTypeRender;
  float m_fQuizIconAlpha = 0.0f;
  tQFAnimTree* m_pAnimTree = nullptr;
  bool m_IsEngineMovingCamera = false;
  bool m_IsEnginePlayingMovie = false;
  tQuizLight m_QuizLight;
  tLMFile* m_pFileMascotAnims = nullptr;
  // The mascot file could not be queued: the quiz runs without it.
  bool m_bMascotAnimsFailed = false;

#if ORBIAN_RELEASE_BUILD
  int32_t m_QuestionAsked[RING_SIZE] = {};
  int32_t m_QuestionAskedCount = 0;
#endif
};

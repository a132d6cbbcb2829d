// Reaches the quiz engine's private state for tests: a quiz installed
// without generation, the state machine put in a state without its Enter,
// and the fields a scene needs.
//
//   tQuizEngineTestAccess::Reset();                       // no quiz, tIdle, quiz mode off
//   tQuizEngineTestAccess::SetQuiz(pQuiz, false);          // the engine plays pQuiz (not owned)
//   tQuizEngineTestAccess::PutInState(tRunQuestion::Instance());
#pragma once

#include "Quiz/QuizEngine.h"
#include "Quiz/QuizStates.h"

class tQuizEngineTestAccess {
 public:
  static tQuizEngine* Engine() { return tQuizEngine::Instance(); }
  // No quiz (an owned one is deleted, a borrowed one forgotten), state tIdle
  // without Exit or Enter, and every field of a quiz at its start value.
  static void Reset() {
    tQuizEngine* p = Engine();
    if (s_bOwned()) p->DropQuiz();
    p->m_pQuiz = nullptr;
    s_bOwned() = true;
    p->m_pStateMachine->m_pCurrentState = tIdle::Instance();
    p->m_pStateMachine->m_pPreviousState = nullptr;
    p->m_pStateMachine->m_pNextState = nullptr;
    p->m_bMultiplayer = false;
    p->m_bPaused = false;
    p->m_Retry = false;
    p->m_CurrentRoundNumber = 0;
    p->m_SeriesIndex = 0;
    p->m_RoundLength = 0;
    p->m_Difficulty = tProfile::DIFFICULTY_CHILD;
    p->m_pEpisode = nullptr;
    p->m_IsMegaQuiz = false;
    p->m_IsEnginePlayingMovie = false;
    p->m_bPausedMovie = false;
    p->m_TimeStamp = 0;
    p->m_TagInt = 0;
    p->m_TheftModeWinnerIndex = -1;
    p->m_TheftModeLoserIndex = -1;
    p->m_pCurrentQuestionScreen = nullptr;
    p->m_pQuizScreen = nullptr;
    p->m_pCurrentScreen = nullptr;
    p->m_bHasScreenChanged = true;
    p->m_bWaitingForScreenGrab = false;
    p->m_bQuizIconAnimInProgress = false;
    p->m_fQuizIconAlpha = 0.0f;
    for (int32_t i = 0; i < tQuizEngine::NUM_CLOCKS; ++i) p->m_PausedTimerValues[i] = 0;
    for (int32_t i = 0; i < tQuizEngine::NUM_ROUNDS; ++i) p->m_SeriesOrder[i] = 0;
    for (int32_t i = 0; i < tQuizEngine::MAX_TEAMS; ++i) {
      p->m_PlayerRoundStats[i] = tPlayerStats();
      p->m_iPlayerScoresThisQuestion[i] = 0;
    }
  }
  // The engine plays pQuiz; unless bOwned the test keeps it (the engine
  // forgets it at the next Reset instead of deleting it).
  static void SetQuiz(tQuiz* pQuiz, bool bOwned) {
    Engine()->m_pQuiz = pQuiz;
    s_bOwned() = bOwned;
  }
  static void SetQuizMode(bool bQuizMode) { Engine()->m_bMultiplayer = bQuizMode; }
  // The fact file the last answer made (null when none).
  static tFactFile* GetFactFile() { return Engine()->m_pFactfile; }
  static void SetDifficulty(tProfile::tQuestionDifficulty Difficulty) { Engine()->m_Difficulty = Difficulty; }
  static void SetRound(int32_t Round) { Engine()->m_CurrentRoundNumber = static_cast<uint32_t>(Round); }
  static void SetPoints(int32_t Team, uint32_t Points) { Engine()->m_iPlayerScoresThisQuestion[Team & 3] = Points; }
  static void SetSeriesOrder(int32_t Round, int32_t Series) { Engine()->m_SeriesOrder[Round] = Series; }
  static const int32_t* GetSeriesOrder() { return Engine()->m_SeriesOrder; }
  static const int32_t* GetPausedTimerValues() { return Engine()->m_PausedTimerValues; }
  static void SetCurrentQuestionScreen(tMLScreen* pScreen) { Engine()->m_pCurrentQuestionScreen = pScreen; }
  static void SetQuizScreen(tMLScreen* pScreen) { Engine()->m_pQuizScreen = pScreen; }
  static void SetAnimTree(tQFAnimTree* pTree) { Engine()->m_pAnimTree = pTree; }
  static void SetEngineMovingCamera(bool bMoving) { Engine()->m_IsEngineMovingCamera = bMoving; }
  static void SetQuizIconAnimInProgress(bool bOn) { Engine()->m_bQuizIconAnimInProgress = bOn; }
  static void SetMascotFile(tLMFile* pFile, bool bFailed) {
    Engine()->m_pFileMascotAnims = pFile;
    Engine()->m_bMascotAnimsFailed = bFailed;
  }
  static tLMFile* GetMascotFile() { return Engine()->m_pFileMascotAnims; }
  // The state becomes pState without Exit or Enter.
  static void PutInState(tState<tQuizEngine>* pState) { Engine()->m_pStateMachine->m_pCurrentState = pState; }

 private:
  static bool& s_bOwned() {
    static bool s_Owned = true;
    return s_Owned;
  }
};

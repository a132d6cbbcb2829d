// The 23 states of the quiz engine's state machine.  Each is a singleton
// made on first use (Instance); OnMessage declines every message.  The
// question cycle (QuizStatesQuestion.cpp) carries one question from its
// appearance to its departure, with the bet before a bet-your-life question
// and the theft after a theft question; the start, round and results states
// (QuizStatesRounds.cpp) lie around it.  States keep their progress in the
// engine's m_TimeStamp and m_TagInt; "more than N ms" is QFSys_TimeDiff from
// m_TimeStamp, compared unsigned and strictly greater.  Unless a state says
// otherwise its Execute does nothing while the quiz is paused.
#pragma once

#include <cstdint>

#include "Messaging/StateMachine.h"
#include "Quiz/QuizEngine.h"

// The number of states, and every state in the order the table lists them.
constexpr int32_t NUM_QUIZ_STATES = 23;
tState<tQuizEngine>* QuizState_Get(int32_t Index);

class tIdle : public tState<tQuizEngine> {
 public:
  static tIdle* Instance();
  const char* Descrip() override { return "Idling State"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizStartTransition : public tState<tQuizEngine> {
 public:
  static tQuizStartTransition* Instance();
  const char* Descrip() override { return "tQuizStartTransition"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizWaitTransition : public tState<tQuizEngine> {
 public:
  static tQuizWaitTransition* Instance();
  const char* Descrip() override { return "tQuizWaitTransition"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizStart : public tState<tQuizEngine> {
 public:
  static tQuizStart* Instance();
  const char* Descrip() override { return "tQuizStart"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizStartRoundTransition : public tState<tQuizEngine> {
 public:
  static tQuizStartRoundTransition* Instance();
  const char* Descrip() override { return "tQuizStartRoundTransition"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizPrepWidgets : public tState<tQuizEngine> {
 public:
  static tQuizPrepWidgets* Instance();
  const char* Descrip() override { return "tQuizPrepWidgets"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizBetYourLife : public tState<tQuizEngine> {
 public:
  static tQuizBetYourLife* Instance();
  const char* Descrip() override { return "tQuizBetYourLife"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;

  // Bet levels 1..4 bet 20, 40, 60 and 100 points; any other level bets 20.
  static uint32_t BetPoints(int32_t Level);
  // A team (by team index) chose bet level AnswerNum; only its first bet counts.
  void BetPlaced(int32_t AnswerNum, int32_t TeamIndex);
  void SetBetValue(uint32_t TeamIndex, uint32_t Level);
  // Every participating team has bet.
  bool BettingComplete();
  // Reads every member of every participating team.
  void ProcessPadEntry();
  bool HasBet(int32_t TeamIndex) const { return TeamIndex >= 0 && TeamIndex < 4 && m_BetPlaced[TeamIndex]; }

 private:
  bool m_BetPlaced[4] = {};
};

class tQuizGotoQuestion : public tState<tQuizEngine> {
 public:
  static tQuizGotoQuestion* Instance();
  const char* Descrip() override { return "tQuizGotoQuestion"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tRunQuestion : public tState<tQuizEngine> {
 public:
  static tRunQuestion* Instance();
  const char* Descrip() override { return "tRunQuestion"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tPreAnswerNarration : public tState<tQuizEngine> {
 public:
  static tPreAnswerNarration* Instance();
  const char* Descrip() override { return "tPreAnswerNarration"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tAnswerScreen : public tState<tQuizEngine> {
 public:
  static tAnswerScreen* Instance();
  const char* Descrip() override { return "tAnswerScreen"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizMarkTeams : public tState<tQuizEngine> {
 public:
  static tQuizMarkTeams* Instance();
  const char* Descrip() override { return "tQuizMarkTeams"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizTheftMode : public tState<tQuizEngine> {
 public:
  static tQuizTheftMode* Instance();
  const char* Descrip() override { return "State for stealing of Points in Theft Mode"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;

  void HighLightTeam(bool bValue, uint32_t TeamIndex);
  int32_t GetWinnerIndex() const { return m_WinnerIndex; }
  uint32_t GetHighLightIndex() const { return m_HighLightIndex; }
  float GetTimer() const { return m_Timer; }

 private:
  // Participating positions: the thief (-1: none) and the offered victim.
  int32_t m_WinnerIndex = -1;
  float m_Timer = 0.0f;  // ms since the candidate last moved
  uint32_t m_HighLightIndex = 0;
};

class tQuizScoreWidgetsUpdate : public tState<tQuizEngine> {
 public:
  static tQuizScoreWidgetsUpdate* Instance();
  const char* Descrip() override { return "tQuizScoreWidgetsUpdate"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizResultNarration : public tState<tQuizEngine> {
 public:
  static tQuizResultNarration* Instance();
  const char* Descrip() override { return "tQuizResultNarration"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizLeaveQuestion : public tState<tQuizEngine> {
 public:
  // How long the next question's loading after a clip question waits for the
  // clip's stream to go before it reads its files all the same.
  static constexpr uint32_t CLIP_STREAM_WAIT_MS = 10000;

  static tQuizLeaveQuestion* Instance();
  const char* Descrip() override { return "tQuizLeaveQuestion"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;

 private:
  // When the state was entered (QFSys_GetTime milliseconds).
  uint32_t m_EnterTime = 0;
};

class tMiniRoundTransition : public tState<tQuizEngine> {
 public:
  static tMiniRoundTransition* Instance();
  const char* Descrip() override { return "MiniRoundTransition"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizEndRoundTransition : public tState<tQuizEngine> {
 public:
  static tQuizEndRoundTransition* Instance();
  const char* Descrip() override { return "tQuizEndRoundTransition"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizResultsQuest : public tState<tQuizEngine> {
 public:
  static tQuizResultsQuest* Instance();
  const char* Descrip() override { return "tQuizResultsQuest"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizResultsQuizSetup : public tState<tQuizEngine> {
 public:
  static tQuizResultsQuizSetup* Instance();
  const char* Descrip() override { return "tQuizResultsQuizSetup"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizResultsQuizRun : public tState<tQuizEngine> {
 public:
  static tQuizResultsQuizRun* Instance();
  const char* Descrip() override { return "tQuizResultsQuizFrogs"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizResultsQuizSingleFrog : public tState<tQuizEngine> {
 public:
  static tQuizResultsQuizSingleFrog* Instance();
  // The medal of a standing, from the teams' final (overall) scores in
  // standing order: the standing itself, or, when a better standing has the
  // same score, the last such better standing (a tie with the team just
  // above shares its medal, so 50, 30, 30, 30 give 0, 1, 1, 2).  Not the
  // widgets' scores: those count up from 0 as the teams are revealed, from
  // the last standing up, so the better standings still read 0.
  static int32_t MedalOf(int32_t Standing);
  const char* Descrip() override { return "tQuizResultsQuizSingleFrog"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

class tQuizGrabScreenAndQuit : public tState<tQuizEngine> {
 public:
  static tQuizGrabScreenAndQuit* Instance();
  const char* Descrip() override { return "tQuizGrabScreenAndQuit"; }
  bool OnMessage(tQuizEngine*, tTelegram&) override { return false; }
  void Enter(tQuizEngine* pEngine) override;
  void Execute(tQuizEngine* pEngine) override;
  void Exit(tQuizEngine* pEngine) override;
};

// The quiz engine: runs a quiz from its preparation to its results.  Only
// what the narration chooser reads is declared so far.
#pragma once

#include <cstdint>

class tQuiz;

// One team's statistics of the running quiz (by team index).  Every word is
// declared unsigned; the scores can become negative and are compared as
// signed numbers.
struct tPlayerStats {
  uint32_t m_OverallScore = 0;
  uint32_t m_OverallPosition = 0;
  uint32_t m_Score = 0;
  uint32_t m_CorrectStreak = 0;
  uint32_t m_IncorrectStreak = 0;
  uint32_t m_HighestCorrectStreak = 0;
  uint32_t m_HishestIncorrectStreak = 0;
  uint32_t m_NumAnsweredCorrectly = 0;
  uint32_t m_NumAnsweredIncorrectly = 0;
  bool m_GoodAward = false;
  bool m_BadAward = false;
};

class tQuizEngine {
 public:
  // The quiz engine, created on first use.
  static tQuizEngine* Instance();
  // Once, after the start-up loads.
  void Initialise();
  // The quiz engine's step; once a frame, first of the game updates.
  void Update();
  // The quiz engine plays a movie (the cursors hide).
  bool IsEnginePlayingMovie();
  // The multi-team quiz (false in a quest episode).
  bool isQuizMode();
  bool isQuizRunning();
  // The round being played, counted from 1 once a quiz starts.
  int32_t GetCurrentRoundNumber();
  // The quiz being played, or null.
  tQuiz* GetQuiz();
  // The statistics of a team index (never null).
  tPlayerStats* GetRoundStats(uint32_t Team);
  // The team's points in this round (m_Score).
  uint32_t GetScoreThisRound(uint32_t Team);
  // The team's speed points of the last question.
  uint32_t GetPlayerScoreThisQuestion(uint32_t Team);
};

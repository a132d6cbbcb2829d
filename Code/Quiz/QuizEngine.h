// The quiz engine: runs a quiz from its preparation to its results.  Only
// what the narration chooser, the question objects and quiz generation use is
// declared so far.
#pragma once

#include <cstdint>

class tDBQuestion;
class tQuiz;
class tQuizSound;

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
  // The teams playing: the session's participating teams in quiz mode, 1 in
  // the quest.
  int32_t GetNumTeams();
  // The series index of the quiz.
  int32_t GetSeriesIndex();
  // The engine's narration chooser.
  tQuizSound* GetQuizSound();
  // The statistics of a team index (never null).
  tPlayerStats* GetRoundStats(uint32_t Team);
  // The team's points in this round (m_Score).
  uint32_t GetScoreThisRound(uint32_t Team);
  // The team's speed points of the last question.
  uint32_t GetPlayerScoreThisQuestion(uint32_t Team);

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

 private:
  int32_t m_QuestionAsked[RING_SIZE] = {};
  int32_t m_QuestionAskedCount = 0;
#endif
};

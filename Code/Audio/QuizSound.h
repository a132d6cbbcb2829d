// The quiz's narration chooser: what the narrator says during a quiz (the
// round's introduction and advice, remarks before the answer is revealed,
// feedback on the answers, bets, timers, thefts, the round's result and the
// winner) and the question screen's interface sounds.
//
//   tQuizSound Sound;                     // one per quiz engine
//   Sound.Initialise(pEngine);
//   Sound.PlayRoundIntro();               // "NARRATION_ROUND_1#", the introduction, the advice
//   Sound.PlayResultFeedbackNarration();  // after each question
//
// It owns no sound: narration cues go by name to the tutorial manager's
// narration queue, interface sounds to the sound manager.  Every choice reads
// the quiz engine, the game session's participating teams and the score
// widgets; random choices draw from the engine's generator (QFAlgebra_Rnd),
// so a seeded quiz says the same lines every time.  Teams are passed and
// returned as team indices, -1 for none.  Main thread only.
#pragma once

#include <cstdint>

#include "DB/DBQuestion.h"
#include "Quiz/QuestionType.h"

class tQuizEngine;

class tQuizSound {
 public:
  enum tASBet_Level : int32_t { AS_BET_LEVEL_HIGH = 100, AS_BET_LEVEL_MED = 50, AS_BET_LEVEL_LOW = 20 };

  // The answer situation's bits (GetAnswerSituation).
  static constexpr uint32_t SITUATION_NONE_CORRECT = 0x1;
  static constexpr uint32_t SITUATION_ALL_SAME_ANSWER = 0x2;
  static constexpr uint32_t SITUATION_SEVERAL_CORRECT = 0x4;
  static constexpr uint32_t SITUATION_NONE_ANSWERED = 0x8;
  static constexpr uint32_t SITUATION_ONE_SILENT = 0x10;
  static constexpr uint32_t SITUATION_SEVERAL_SILENT = 0x20;
  static constexpr uint32_t SITUATION_ONE_CORRECT = 0x40;
  static constexpr uint32_t SITUATION_ONE_WRONG = 0x80;
  // Cue names are formatted into buffers of this size (the sound manager's).
  static constexpr int32_t CUE_SIZE = 64;

#if ORBIAN_RELEASE_BUILD
  enum tAnswer_PreReveal_Type : int32_t {
    AS_PR_NONE = 0,
    AS_PR_NOANSWERFROMALL = 1,
    AS_PR_TIMER = 2,
    AS_PR_ALLSAMEANSWER = 3,
    AS_PR_ALLWRONG = 4,
    AS_PR_ONEPLAYER_CORRECT = 5,
    AS_PR_MULTIPLECORRECT = 6,
    AS_PR_ONEPLAYERWRONG = 7,
  };
  enum tAnswer_ResultFeedback_Type : int32_t {
    AS_FBT_NONE = 0,
    AS_FBT_NEGPOINTS = 1,
    AS_FBT_CORRECT_SP = 2,
    AS_FBT_WRONG_SP = 3,
    AS_FBT_ALLWIN = 4,
    AS_FBT_ALLLOSE = 5,
    AS_FBT_GOODSTREAK = 6,
    AS_FBT_BADSTREAK = 7,
    AS_FBT_ONEWIN = 8,
    AS_FBT_ONELOSE = 9,
    AS_FBT_BET_M_CORRECT = 10,
    AS_FBT_BET_M_WRONG = 11,
    AS_FBT_BET_L_CORRECT = 12,
    AS_FBT_BET_L_WRONG = 13,
    AS_FBT_BET_H_CORRECT = 14,
    AS_FBT_BET_H_WRONG = 15,
    AS_FBT_FAST_TIMER_CORRECT = 16,
    AS_FBT_FAST_TIMER_WRONG = 17,
    AS_FBT_SLOW_TIMER_CORRECT = 18,
    AS_FBT_SLOW_TIMER_WRONG = 19,
    AS_FBT_TIMER_NORESPONSE = 20,
  };
  static constexpr int32_t NUM_ROUND_WINNERS = 5;
  static constexpr int32_t ADVICE_DELAY_MS = 800;
#endif

  tQuizSound();

  void Initialise(tQuizEngine* pQuizEngine) { m_pQuizEngine = pQuizEngine; }
#if ORBIAN_RELEASE_BUILD
  // Always clears the last cue types and the end-of-round flag; bFull (the
  // start of a quiz) also the round winners, the round count, the last
  // round's winner and the started flag.  The take counters keep counting.
  void Reset(bool bFull);
#else
  void Reset();
#endif
  void ResetStartedQuiz() { m_bStartedQuiz = false; }
  // false re-arms the end-of-round narration.
  void SetDoneEndOfRoundNarration(bool bDone) { m_bDoneEndOfRoundNarration = bDone; }

  // --- What the quiz says ---
  void PlayRoundIntro();
  void PlayPreQuestionNarration();
  void PlayPlaceBetNarration();
  void PlayPreAnswerRevealNarration();
  void PlayResultFeedbackNarration();
  void PlayPreTheftNarration();
  void PlayPointsStolen();
  // Thief and victim are participating positions.
  void PlayPostTheftNarration(int32_t Thief, int32_t Victim);
  void PlayPostRoundNarration();
  void PlayPostRoundOverallNarration();
  void PlayEndOfQuizNarration();
  // AnswerNum 1 to 4; with bMultiSel the team's pick sound, otherwise its
  // quiz mascot croaks.
  void PlaySelectedAnswer(int32_t AnswerNum, int32_t TeamIndex, bool bMultiSel);
  void PlayAnimationAudio(tQuestionType::tAnimationMode Mode, tDBQuestion::tQuestionType QuestionType);
  void PlayWidgetOpenClose(bool bOpening);

  // --- The choices ---
  // A draw out of 100 not above Chance.
  bool ShouldPlayNarrationNow(int32_t Chance);
  uint32_t GetAnswerSituation();
  int32_t GetNumCorrectOrWrongTeams(bool bCorrect);
  int32_t GetACorrectOrWrongTeam(bool bCorrect);
  int32_t GetATeamThatDidntAnswer();
  int32_t GetATeamInNegativePoints();
  int32_t GetATeamThatAnsweredFastOrSlow(bool bFast);
  int32_t GetATeamThatBetHighMedOrLow(tASBet_Level Level);
  // m_Score plus m_OverallScore, signed.
  int32_t GetTeamScoreTotal(int32_t Team);
  // "RED", "BLUE", "YELLOW" or "GREEN" by tGameSessionTeam::tTeamColour;
  // null for any other value.
  static const char* GetTeamColourStr(int32_t Colour);
#if ORBIAN_RELEASE_BUILD
  // True when a cue was queued.
  bool PlaySimpleResponse(bool bAllCorrect, bool bAllWrong);
  bool ExecutePreRevealNarration(tAnswer_PreReveal_Type eType);
  bool ExecuteResultFeedbackNarration(tAnswer_ResultFeedback_Type eType, int32_t sData);
#else
  void PlaySimpleResponse(bool bAllCorrect, bool bAllWrong);
#endif
  void PlayTimerBasedResponse(int32_t FastTeam, int32_t SlowTeam, int32_t NoAnswerTeam);
  void PlayBetBasedNarration(int32_t HighTeam, int32_t MedTeam, int32_t LowTeam);

  // State, for tests.
  bool GetStartedQuiz() const { return m_bStartedQuiz; }
  bool GetDoneEndOfRoundNarration() const { return m_bDoneEndOfRoundNarration; }
  int32_t GetWinnerLastRound() const { return m_sWinnerLastRound; }

#if ORBIAN_RELEASE_BUILD
  tAnswer_PreReveal_Type m_eLastPreRevealType;
  tAnswer_ResultFeedback_Type m_eLastResultFeedbackType;
  uint32_t m_uLastWrong;
  uint32_t m_uLastCorrect;
#endif
  tQuizEngine* m_pQuizEngine;
  int32_t m_sWinnerLastRound;
  bool m_bDoneEndOfRoundNarration;
  bool m_bStartedQuiz;
#if ORBIAN_RELEASE_BUILD
  uint32_t m_uNextCorrectSample;
  uint32_t m_uNextWrongSample;
  bool m_bAlreadyStatedNoAnswerFromAll;
  int32_t m_sRoundWinnersParticpTeamIndex[NUM_ROUND_WINNERS];
  int32_t m_nRounds;
#endif

 private:
  // The highest standing above 0 (Leader: the first team reaching it, -1
  // when none is above 0; Count: the teams sharing it) and the lowest.
  struct tStandings {
    int32_t m_Leader = -1;
    int32_t m_LeaderPosition = -1;
    int32_t m_Highest = 0;
    int32_t m_NumHighest = 0;
    int32_t m_Lagger = -1;
    int32_t m_Lowest = 0;
    int32_t m_NumLowest = 0;
  };
  tStandings GetStandings();
  // A team's standing: the total, or in the release build its overall score.
  int32_t GetStanding(int32_t Team);
  // Queues a formatted cue; false (nothing queued) when it does not fit.
  bool Narrate(bool bSkipable, int32_t Delay, const char* pFormat, ...) __attribute__((format(printf, 4, 5)));
  // The participating team at a position, or -1.
  static int32_t TeamAt(int32_t Position);
  static int32_t NumTeams();
  // The colour word of a team index, or null.
  static const char* TeamColour(int32_t Team);
  // A random one of the participating teams that meet the test, or -1.
  template <typename tTest>
  static int32_t PickTeam(tTest Test);
  bool Answered(int32_t Team);
  bool AnsweredCorrect(int32_t Team);
  int32_t RoundMode();
  int32_t QuestionType();
  bool IsQuizMode();
};

// A quiz: its mini-rounds of question objects and its round mode.  Only what
// the narration chooser reads is declared so far.
#pragma once

#include <cstdint>

class tQuestionType;

// A group of questions of one quiz round.
class tMiniRound {
 public:
  int32_t GetNumQuestions();
  int32_t GetMaxQuestions();
  tQuestionType* GetCurrentQuestion();
};

class tQuiz {
 public:
  enum tQuizRoundMode : int32_t {
    ROUND_MODE_POINTS_FOR_ALL = 0,
    ROUND_MODE_FASTEST_FINGER = 1,
    ROUND_MODE_QUESTION_REVEAL = 2,
    ROUND_MODE_THEFT = 3,
    ROUND_MODE_BET_YOUR_LIFE = 4,
  };

  tQuizRoundMode GetRoundMode();
  // Null outside the quiz's mini-rounds.
  tMiniRound* GetCurrentMiniRound();
  // The current mini-round's current question, or null.
  tQuestionType* GetCurrentQuestion();
};

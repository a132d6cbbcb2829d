// A question object of the quiz: the question on screen and each team's
// answer to it.  Only what the narration chooser reads is declared so far.
#pragma once

#include <cstdint>

#include "DB/DBQuestion.h"

class tQuestionType {
 public:
  // The question screen's animations.
  enum tAnimationMode : int32_t {
    QA_TYPE_MAIN_ON = 0,
    QA_TYPE_MAIN_OFF = 1,
    QA_TYPE_INTER_ON = 2,
    QA_TYPE_INTER_OFF = 3,
    QA_TYPE_IDLE_PLAY = 4,
    QA_TYPE_QUESTION_ANSWER_01 = 5,
    QA_TYPE_QUESTION_ANSWER_02 = 6,
    QA_TYPE_QUESTION_ANSWER_03 = 7,
    QA_TYPE_QUESTION_ANSWER_04 = 8,
    QA_TYPE_RUN = 9,
    QA_TYPE_OFF = 10,
  };

  // The content question's type.
  tDBQuestion::tQuestionType GetQuestionType();
  // By team index: the chosen answer's index (-1 when the team has not
  // answered) and whether it was right.
  int32_t GetChosenAnswerIndex(int32_t Team);
  bool GetAnsweredCorrect(int32_t Team);
};

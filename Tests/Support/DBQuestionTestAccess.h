// Content questions made by a test without a package: a type, an id and the
// answers (which the test keeps alive; the question does not own them).
//
//   tDBQuestion::tAnswer Answers[2];
//   Answers[1].m_Correct = true;
//   tDBQuestion Question;
//   tDBQuestionTestAccess::Set(Question, tDBQuestion::QUESTIONTYPE_TRUEORFALSE, 1001, Answers, 2);
#pragma once

#include "DB/DBQuestion.h"

class tDBQuestionTestAccess {
 public:
  static void Set(tDBQuestion& rQuestion, tDBQuestion::tQuestionType Type, int32_t ID,
                  tDBQuestion::tAnswer* pAnswers = nullptr, int32_t NumAnswers = 0) {
    rQuestion.m_QuestionType = Type;
    rQuestion.m_QuestionID = ID;
    rQuestion.m_pAnswers = pAnswers;
    rQuestion.m_NumAnswers = pAnswers ? NumAnswers : 0;
  }
  static void SetType(tDBQuestion& rQuestion, tDBQuestion::tQuestionType Type) { rQuestion.m_QuestionType = Type; }
};

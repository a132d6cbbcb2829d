// The question factory: the object that asks a question of each type.
#include "Quiz/ClassesQuestion.h"
#include "Quiz/FactQuestion.h"
#include "Quiz/GlobeQuestion.h"
#include "Quiz/HigherLowerQuestion.h"
#include "Quiz/MemoryQuestion.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizSizeMeUp.h"
#include "Quiz/Standard3Question.h"
#include "Quiz/StandardQuestion.h"
#include "Quiz/TrueFalseQuestion.h"
#include "Quiz/WhatIsItQuestion.h"
#include "Quiz/Wordjumble.h"
#include "XQMem/XQMem.h"

namespace {
// Question objects are claimed 16-byte aligned.
constexpr int32_t QUESTION_CLAIM = XQMEM_NORMAL | XQMem_Align(16);

// Claims the memory and default-constructs a T in it, returned through the base pointer, so T must
// derive from tQuestionType. The object holds no content question yet: Initialise has to come
// before the steps that read one.
template <typename T>
tQuestionType* Make() {
  return new (QUESTION_CLAIM, __LINE__, "QuestionFactory.cpp") T();
}
}  // namespace

// Chooses the class by content type, and types that share a class still differ afterwards, because
// Initialise reads the type again from the content question. For example, QUESTIONTYPE_FASTFOCUS
// and QUESTIONTYPE_STANDARD both make a tStandardQuestion, yet ScreenOfType gives them different
// screens. A new type therefore needs a case here and one in ScreenOfType. The result can be null,
// so callers must test it before use.
tQuestionType* tQuiz::GenerateQuestionType(tDBQuestion::tQuestionType Type) {
  switch (Type) {
    case tDBQuestion::QUESTIONTYPE_STANDARD:
    case tDBQuestion::QUESTIONTYPE_ODDONEOUT:
    case tDBQuestion::QUESTIONTYPE_FASTFOCUS:
    case tDBQuestion::QUESTIONTYPE_STANDARD2:
      return Make<tStandardQuestion>();
    case tDBQuestion::QUESTIONTYPE_OBSERVATION:
    case tDBQuestion::QUESTIONTYPE_MEMORYTEST:
      return Make<tMemoryQuestion>();
    case tDBQuestion::QUESTIONTYPE_WHATISIT:
      return Make<tWhatIsItQuestion>();
    case tDBQuestion::QUESTIONTYPE_HOMELOCATION:
    case tDBQuestion::QUESTIONTYPE_GEOCHALLENGE:
      return Make<tGlobeQuestion>();
    case tDBQuestion::QUESTIONTYPE_LOST:
    case tDBQuestion::QUESTIONTYPE_ANIMALCLASSES:
      return Make<tClassesQuestion>();
    case tDBQuestion::QUESTIONTYPE_FACTS:
      return Make<tFactQuestion>();
    case tDBQuestion::QUESTIONTYPE_HIGHERORLOWER:
      return Make<tHigherLowerQuestion>();
    case tDBQuestion::QUESTIONTYPE_SIZEMEUP:
      return Make<tQuizSizeMeUp>();
    case tDBQuestion::QUESTIONTYPE_ANAGRAM:
      return Make<tWordjumble>();
    case tDBQuestion::QUESTIONTYPE_TRUEORFALSE:
      return Make<tTrueFalseQuestion>();
    case tDBQuestion::QUESTIONTYPE_STANDARD3:
      return Make<tStandard3Question>();
    default:
      // The animal tracker and any value past the last type: no class asks them.
      return nullptr;
  }
}

// Fake of the quiz engine, its quiz, mini-round and question, and the
// mascot (links in place of Code/Quiz/QuizEnginePlaceholder.cpp,
// QuizPlaceholder.cpp, QuestionTypePlaceholder.cpp and
// Code/Mascot/MascotPlaceholder.cpp): a quiz state the test sets.
//
//   FakeQuiz_Reset();                              // no quiz: GetQuiz answers null
//   FakeQuiz_Start(tQuiz::ROUND_MODE_THEFT);       // a running quiz in quiz mode, round 1
//   FakeQuiz_SetAnswer(2, 1, true);                // team 2 chose answer index 1, right
//   FakeQuiz_Stats(2).m_CorrectStreak = 3;
//   tQuizSound Sound;  Sound.Initialise(FakeQuiz_Engine());
#pragma once

#include <cstdint>

#include "DB/DBQuestion.h"
#include "Quiz/QuizEngine.h"

class tMascot;
class tMascotSound;

// No quiz, quiz mode off, round 0, zeroed statistics, nobody answered.
void FakeQuiz_Reset();
// A quiz running in that round mode: quiz mode on, round 1, a standard
// question, a mini-round of 10 questions out of 10.
void FakeQuiz_Start(int32_t RoundMode);
void FakeQuiz_SetQuizMode(bool bQuizMode);
void FakeQuiz_SetRoundMode(int32_t RoundMode);
void FakeQuiz_SetRound(int32_t Round);
void FakeQuiz_SetQuestionType(tDBQuestion::tQuestionType Type);
// No current question (the quiz answers null).
void FakeQuiz_RemoveQuestion();
void FakeQuiz_SetMiniRound(int32_t NumQuestions, int32_t MaxQuestions);
// By team index: the chosen answer's index (-1: not answered) and whether it
// was right; the speed points of the question.
void FakeQuiz_SetAnswer(int32_t Team, int32_t AnswerIndex, bool bCorrect);
void FakeQuiz_SetPoints(int32_t Team, uint32_t Points);
tPlayerStats& FakeQuiz_Stats(int32_t Team);
tQuizEngine* FakeQuiz_Engine();

// The mascot of a team index (0 to 3): its sound croaks for that team.
tMascot* FakeMascot_Get(int32_t Team);
tMascotSound* FakeMascot_Sound(int32_t Team);

// A quiz scene set up on the real quiz engine (through
// Support/QuizEngineTestAccess.h) for the code that reads it, with the real
// question screen's data source made and reset (no screen file is read).  The
// team mascots are real mascots that are never initialised.
//
//   FakeQuiz_Reset();                              // no quiz: GetQuiz answers null
//   FakeQuiz_Start(tQuiz::ROUND_MODE_THEFT);       // a running quiz in quiz mode, round 1
//   FakeQuiz_SetAnswer(2, 1, true);                // team 2 chose answer index 1, right
//   FakeQuiz_Stats(2).m_CorrectStreak = 3;
//   tQuizSound Sound;  Sound.Initialise(FakeQuiz_Engine());
//   FakeQuestionScreen_DS()->GetInteger(tScreenQuestionTypeOne::ID_ANDI, 1);   // 1: disabled
//
// The running quiz is a real tQuiz of one mini-round of ten questions of a
// type the test sets, installed in the engine, which is put in tRunQuestion;
// the session holds the teams (team i: input user i).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DB/DBQuestion.h"
#include "Quiz/QuizEngine.h"
#include "Screen/ScreenQuestionTypeOne.h"

class tMascot;
class tMascotSound;

// No quiz, quiz mode off, round 0, one team, zeroed statistics, nobody
// answered, the question screen's record empty and its answers still.
void FakeQuiz_Reset();
// A quiz running in that round mode: quiz mode on, round 1, a mini-round of
// ten standard questions, the first one current.
void FakeQuiz_Start(int32_t RoundMode);
// Quiz mode (a multi-team quiz) without a running quiz, or the quest.
void FakeQuiz_SetQuizMode(bool bQuizMode);
void FakeQuiz_SetRoundMode(int32_t RoundMode);
void FakeQuiz_SetRound(int32_t Round);
void FakeQuiz_SetNumTeams(int32_t NumTeams);
void FakeQuiz_SetQuestionType(tDBQuestion::tQuestionType Type);
// By team index, on the current question: the chosen answer's index (-1:
// not answered) and whether it was right; the speed points of the question.
void FakeQuiz_SetAnswer(int32_t Team, int32_t AnswerIndex, bool bCorrect);
// The team answered (in call order) with answer number 1 to 4 (index one
// less), right or wrong, and is complete.
void FakeQuiz_SetAnswered(int32_t Team, int32_t AnswerNum, bool bCorrect);
void FakeQuiz_SetPoints(int32_t Team, uint32_t Points);
tPlayerStats& FakeQuiz_Stats(int32_t Team);
tQuizEngine* FakeQuiz_Engine();
// The current question's TriggerQuestionAnim calls since the last reset:
// "<event> <select parameter> <animation types>".
std::vector<std::string> FakeQuiz_AnimTriggers();
// The current question's SelectAnswer calls since the last reset:
// "<answer> <team index>".
std::vector<std::string> FakeQuiz_Selections();


// The question screen's data source (made on first use).
tScreenQuestionTypeOne::tScreenQuestionDS* FakeQuestionScreen_DS();
// Whether its answers animate: the transition of a placeholder control at
// the answer button's path.
void FakeQuestionScreen_SetAnimating(bool bAnimating);

// The mascot of a team index (0 to 3): its sound croaks for that team.
tMascot* FakeMascot_Get(int32_t Team);
tMascotSound* FakeMascot_Sound(int32_t Team);

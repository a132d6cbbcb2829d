// The question screen of the quiz.  Only what the game's start-up, the
// question objects and the quiz engine call is declared so far.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"

class tScreenQuestionTypeOne {
 public:
  // How an answer button is highlighted.
  enum tHighLight_Type : int32_t { tHighLight_InCorrect = 0, tHighLight_Correct = 1 };

  // True while the answers animate (the buttons are not read then).
  static bool GetAnswersAnimating();
  // Answers by button number 0 to 4.
  static void SetAnswerHighlighted(int32_t Button, bool bValue, tHighLight_Type Type);
  static void SetAnswerDisabled(int32_t Button, bool bValue);
  // Answers 1 to 4.
  static void SetAnswerImage(int32_t Answer, const char* pPath);
  static void SetAnswerString(int32_t Answer, const char* pText);
  static void SetQuestionString(const char* pText);
  // The round mode the screen shows.
  static void SetQuizScoringMode(int32_t Mode);

  // The screen's quit function (the pause menu's exit), or null.
  typedef tMLSelectFunc* tQuitFunc;
  static tQuitFunc GetQuizQuitFunc();
  static void SetAnswerVisible(int32_t Button, bool bVisible);
  static void ResetAllAnswerImages();
  static void SetQuestionVisible(bool bVisible);
  static void SetQuestionFadeOut(bool bFadeOut);
  static void SetQuizInfoTextVisible(bool bVisible);
  static void SetQuizInfoText(const char* pText);
  static void SetRoundNumber(int32_t Round);
  static void SetReasonText(const char* pText);
  static void SetEndOfQuiz(bool bEnd);
  static void SetBigButtonController(bool bValue);
  static void ResetAnimationStates();
  static void ResetImageState();
  static void ResetDataSource();

  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();
};

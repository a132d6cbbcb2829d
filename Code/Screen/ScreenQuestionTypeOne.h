// The question screen "//menulib/main/quiz_standard": every question of a
// quest or a multi-team quiz is shown on it, whatever its type.  The screen's
// description lays out every element any question needs; the quiz engine
// and the question objects show, hide and fill them through the static
// operations below, which set variables of one data source
// ("//Menulib/Main/Quiz/QuestionTypeDS") and ask for a text refresh.
//
//   tScreenQuestionTypeOne::SetQuestionString(pQuestion->GetQuestionText());   // kept by pointer
//   tScreenQuestionTypeOne::SetAnswerString(1, "{Paris\r\n");                   // shows "Paris"
//   tScreenQuestionTypeOne::SetAnswerHighlighted(2, true, tScreenQuestionTypeOne::tHighLight_Correct);
//   tScreenQuestionTypeOne::ResetDatastores();                                  // as a quiz ends
//
// Answers are numbered 1 to 4 for texts and pictures and buttons 0 to 4 for
// visibility, disabling and highlights; a number outside changes nothing.
// Copied texts are cut to their buffers, never inside a character; a text
// that is not a valid pointer is reported and shown as "".  Texts kept by
// pointer (the question, the reason, the quiz information) must outlive the
// screen: callers pass content-database or text-table texts.
//
// The answer buttons' select function hands the players' clicks to the quiz
// engine: per team in a quiz (or as the bet of the bet-your-life round), as
// team 0 in a quest.  Main thread only, except the start-up stages, which
// run on the loading thread under the menu lock.
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "QFAsset/QFFourCC.h"

class tMLScreen;
class tQuestionType;
struct tQF2DBox;

class tScreenQuestionTypeOne {
 public:
  // How an answer button is highlighted.
  enum tHighLight_Type : int32_t { tHighLight_InCorrect = 0, tHighLight_Correct = 1 };

  static constexpr const char* SCREEN_PATH = "//menulib/main/quiz_standard";
  static constexpr const char* DS_PATH = "//Menulib/Main/Quiz/QuestionTypeDS";
  // The question line, whose checked fade shows 'QString Fade Out'.
  static constexpr const char* QUESTION_LINE_PATH = "//menulib/main/quiz_standard/question";
  // The answer button whose transition tells whether the answers animate,
  // in the standard and in the big-button set.
  static constexpr const char* STANDARD_ANSWER_PATH = "//menulib/main/quiz_standard/standard_answer2";
  static constexpr const char* BIG_ANSWER_PATH = "//menulib/main/quiz_standard/dovrin_answer2";
  // The answers' pictures: hook controls whose texts are 'AnI1'-'AnI4' draw
  // them (RenderAnswerImage).
  static constexpr const char* ANSWER_IMAGE_RENDER_PATH = "//menulib/main/quiz/RenderAnswerImage";
  // The two items' pictures of a side-by-side question: a hook control whose
  // text is 'AnI1' or 'AnI2' and whose select parameter is 1 or 2 draws that
  // picture's display rectangle ('IAR1' or 'IAR2').
  static constexpr const char* ITEM_IMAGE_RENDER_PATH = "//menulib/main/quiz/RenderItemImage";
  // A control's transition level while it is not moving.
  static constexpr uint8_t TRANSITION_DONE = 255;

  // Buffer sizes, the end of the string included.
  static constexpr int32_t ANSWER_SIZE = 128;
  static constexpr int32_t PATH_SIZE = 96;
  static constexpr int32_t ANAGRAM_SLOT_SIZE = 4;
  static constexpr int32_t NUM_ANSWERS = 4;
  static constexpr int32_t NUM_BUTTONS = 5;
  static constexpr int32_t NUM_ANAGRAM_SLOTS = 22;
  static constexpr const char* DEFAULT_ANSWER_IMAGE = "//gui/ingame/title_logo";
  // The package of the screen's own pictures (the start picture among
  // them) and the group they load into.
  static constexpr const char* PICTURE_PACKAGE = "gui/ingame";
  static constexpr const char* PICTURE_GROUP = "//gui/ingame";
  static constexpr const char* DEFAULT_MODEL = "..\\..\\..\\quiz\\classes/";

  // The data source's variable ids.
  static constexpr uint32_t ID_QUSM = QFAsset_FourCC("QuSm");
  static constexpr uint32_t ID_QEST = QFAsset_FourCC("QeSt");
  static constexpr uint32_t ID_ANS1 = QFAsset_FourCC("AnS1");
  static constexpr uint32_t ID_ANS2 = QFAsset_FourCC("AnS2");
  static constexpr uint32_t ID_ANS3 = QFAsset_FourCC("AnS3");
  static constexpr uint32_t ID_ANS4 = QFAsset_FourCC("AnS4");
  static constexpr uint32_t ID_DISE = QFAsset_FourCC("DiSe");
  static constexpr uint32_t ID_ANI1 = QFAsset_FourCC("AnI1");
  static constexpr uint32_t ID_ANI2 = QFAsset_FourCC("AnI2");
  static constexpr uint32_t ID_ANI3 = QFAsset_FourCC("AnI3");
  static constexpr uint32_t ID_ANI4 = QFAsset_FourCC("AnI4");
  static constexpr uint32_t ID_CANS = QFAsset_FourCC("CANS");
  static constexpr uint32_t ID_MDNA = QFAsset_FourCC("MdNa");
  static constexpr uint32_t ID_REAS = QFAsset_FourCC("REAS");
  static constexpr uint32_t ID_CAID = QFAsset_FourCC("CAID");
  static constexpr uint32_t ID_BTOR = QFAsset_FourCC("BtOr");
  static constexpr uint32_t ID_AGCH = QFAsset_FourCC("AgCh");
  static constexpr uint32_t ID_AGVI = QFAsset_FourCC("AgVi");
  static constexpr uint32_t ID_QUVI = QFAsset_FourCC("QuVi");
  static constexpr uint32_t ID_ANVI = QFAsset_FourCC("AnVi");
  static constexpr uint32_t ID_ANDI = QFAsset_FourCC("AnDi");
  static constexpr uint32_t ID_ANHI = QFAsset_FourCC("AnHi");
  static constexpr uint32_t ID_ANHC = QFAsset_FourCC("AnHc");
  static constexpr uint32_t ID_IMST = QFAsset_FourCC("ImSt");
  static constexpr uint32_t ID_VIST = QFAsset_FourCC("ViSt");
  static constexpr uint32_t ID_PLOA = QFAsset_FourCC("PlOA");
  static constexpr uint32_t ID_ANST = QFAsset_FourCC("AnSt");
  static constexpr uint32_t ID_AST2 = QFAsset_FourCC("ASt2");
  static constexpr uint32_t ID_QSFO = QFAsset_FourCC("QSFO");
  static constexpr uint32_t ID_EOQU = QFAsset_FourCC("EoQu");
  static constexpr uint32_t ID_QITX = QFAsset_FourCC("QITx");
  static constexpr uint32_t ID_QIVI = QFAsset_FourCC("QIVi");
  static constexpr uint32_t ID_QIAN = QFAsset_FourCC("QIAn");
  static constexpr uint32_t ID_QITE = QFAsset_FourCC("QITe");
  static constexpr uint32_t ID_QURN = QFAsset_FourCC("QuRN");
  static constexpr uint32_t ID_QURM = QFAsset_FourCC("QuRM");
  static constexpr uint32_t ID_IAR1 = QFAsset_FourCC("IAR1");
  static constexpr uint32_t ID_IAR2 = QFAsset_FourCC("IAR2");
  static constexpr uint32_t ID_BIGB = QFAsset_FourCC("BigB");

  // The screen's data source: its variables and the question shown.
  class tScreenQuestionDS : public tMLDS {
   public:
    tScreenQuestionDS();
    // The asset pool may delete the data source (a test's pool clean-up does):
    // the screen then forgets it, and the next start-up makes it again.
    ~tScreenQuestionDS() override;
    tQuestionType* m_pQuestion;
  };

  // --- Start-up stages ---
  // The data source with its variables and reset values (once).
  static void InitialisePreLoad();
  // The named functions the screen file names.
  static void InitialisePreScreenFunctions();
  // Finds the screen and binds its four handlers.
  static void InitialisePostLoad();

  // --- What the quiz engine and the questions set ---
  static void SetQuestion(tQuestionType* pQuestion);
  static void SetQuestionString(const char* pValue);
  // Answers 1 to 4.
  static void SetAnswerString(int32_t Answer, const char* pValue);
  static void SetAnswerImage(int32_t Answer, const char* pValue);
  static void ResetAllAnswerImages();
  // Answers 1 and 2 only; no refresh.
  static void SetAnswerImageRect(int32_t Answer, const tQF2DBox& ImageBox);
  static void SetCorrectAnswerIcon(int32_t nIcon);
  static void SetReasonString(const char* pValue);
  // True while a globe screen would show the reason: its text is set and an
  // answer's highlight kind is right.
  static bool IsReasonShowing();
  // Buttons 0 to 3 ('BtOr' has four elements).
  static void SetButtons(int32_t ButtonNum, int32_t nIcon);
  // Slots 0 to 21: the character code, in the engine encoding; no refresh.
  static void SetAnagramChar(int32_t Index, uint16_t theQFChar);
  // Buttons 0 to 4.
  static void SetAnswerVisible(int32_t ButtonNum, bool bValue);
  static void SetAnswerDisabled(int32_t ButtonNum, bool bValue);
  static void SetAnswerHighlighted(int32_t ButtonNum, bool bValue, tHighLight_Type HighLightType);
  static void SetQuestionVisible(bool bValue);
  // tQuiz::tQuizRoundMode; no variable, no refresh.
  static void SetQuizRoundMode(int32_t RoundMode);
  static void SetQuizScoringMode(int32_t nMode);
  static void SetQuizRoundNumber(int32_t RoundNumber);
  // No refresh.
  static void SetQuizInfoText(const char* pText);
  static void ShowQuizInfoText(bool bValue);
  static bool IsQuizInfoTextShown();
  // No refresh.
  static void SetEndOfQuiz(bool bValue);
  // 'QSFO' = FadeIt; stopping the fade of a hidden question line also
  // unfades the line at once.
  static void SetQuestionFadeOUt(bool FadeIt);
  // No refresh.
  static void SetModelAsset(const char* strBuffer);
  // With isFlag, state bit StateNum (0 to 31) is toggled; without, the
  // state becomes StateNum.
  static void SetAnimationState(int32_t StateNum, bool isFlag);
  static void SetAnimationStateTwo(int32_t StateNum, bool isFlag);
  static void SetImageState(int32_t StateNum, bool isFlag);
  static void SetImageFullScreen(bool aBool);
  static void PlayOnAnimation(bool bValue);
  // 'BigB' = 0 (the standard answer set); no refresh.
  static void SetBigButtonControllerVariable();
  // Every variable back to its reset value.
  static void ResetDatastores();

  static int32_t GetAnimationState();
  static int32_t GetAnimationStateTwo();
  static int32_t GetVideoState();
  // True while the answer buttons are in a transition (clicks are ignored).
  static bool GetAnswersAnimating();
  // The pause menu's exit while a quiz runs: the kept "QuitQuiz" function,
  // which quits the quiz (null before the screen's functions are made).
  typedef tMLSelectFunc* tQuitFunc;
  static tQuitFunc GetQuizQuitFunc();

  // --- Named functions and handlers ---
  // The render function of ANSWER_IMAGE_RENDER_PATH: the picture its text
  // names; but while answer image 1 lists the four answers' pictures joined
  // by ',' (the four-picture questions), a control whose select parameter
  // is an answer number n draws entry n of that list instead.  A text that
  // lists pictures itself draws nothing; never the text.
  static bool RenderAnswerImage(tMLBaseControl* pCtrl, uint32_t ModulateColour);
  // The render function of ITEM_IMAGE_RENDER_PATH: the picture its text
  // names, cut to the rectangle of item 1 or 2 by its select parameter (the
  // whole picture while that rectangle is unset); never the text.
  static bool RenderItemImage(tMLBaseControl* pCtrl, uint32_t ModulateColour);
  static void AnswerSelected(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User, void* pData);
  static void SetOnAnimComplete(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User,
                                void* pData);
  static void QuitQuiz(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User, void* pData);
  static void* OnEnterQuizStandard(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnLeave(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnPostEnter(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);
  static void* OnUpdate(tMLScreen* pScreen, int32_t Param1, void* pParam2, void* pParam3, void* pUserData);

  static tScreenQuestionDS* GetDataSource() { return s_pDS; }
  static tMLScreen* GetScreen() { return s_pScreen; }

 private:
  // The text refresh of the screen, skipped while it is missing.
  static void Refresh();
  static void SetStateWord(uint32_t ID, int32_t StateNum, bool isFlag);

  static tScreenQuestionDS* s_pDS;
  static tMLScreen* s_pScreen;
  static bool s_bRevealMode;
  static tMLSelectFunc* s_pQuitQuizFn;
  static tMLSelectFunc* s_pQuizRestartFn;
  static char s_AnswerText[NUM_ANSWERS][ANSWER_SIZE];
  static char s_AnswerImage[NUM_ANSWERS][PATH_SIZE];
  static char s_ModelPath[PATH_SIZE];
  static char s_AnagramSlot[NUM_ANAGRAM_SLOTS][ANAGRAM_SLOT_SIZE];
};

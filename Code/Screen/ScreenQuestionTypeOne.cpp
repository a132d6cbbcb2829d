/*
 * Fills and serves the single data source behind the quiz question screen, and passes the screen's
 * clicks and animation events on to the quiz engine. Start-up runs in stages: the data source is
 * made first, then the named functions, and last the screen is looked up and its events bound.
 * After that the setters check their input, write variables and usually ask for a text refresh,
 * while the render functions read the same variables to choose a picture. Texts that need trimming
 * or cutting go through static buffers. The reveal flag lives outside the data source and decides
 * which variable shows the question.
 */
#include "Screen/ScreenQuestionTypeOne.h"

#include <cstring>

#include "Cursor/Cursor.h"
#include "FE/FERenderImage.h"
#include "FE/FETransition.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "QF2D/QF2DTypes.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "QFFont/QFFontEncoding.h"
#include "Quiz/Quiz.h"
#include "Quiz/QuizEngine.h"
#include "Quiz/QuizStates.h"
#include "Quiz/WhatIsItQuestion.h"
#include "Screen/ScreenUtil.h"
#include "Session/GameSession.h"
#include "XQMem/XQMem.h"

// Null until the pre-load has run, and null again once the object is destroyed, so every reader
// has to allow for its absence.
tScreenQuestionTypeOne::tScreenQuestionDS* tScreenQuestionTypeOne::s_pDS = nullptr;
tMLScreen* tScreenQuestionTypeOne::s_pScreen = nullptr;
// Kept outside the data source, so ResetDatastores leaves it alone: the round mode holds until
// SetQuizRoundMode is called again.
bool tScreenQuestionTypeOne::s_bRevealMode = false;
tMLSelectFunc* tScreenQuestionTypeOne::s_pQuitQuizFn = nullptr;
tMLSelectFunc* tScreenQuestionTypeOne::s_pQuizRestartFn = nullptr;
// These buffers have static storage because the data source is given their addresses. Writing a
// buffer again changes the text behind an address handed out earlier.
char tScreenQuestionTypeOne::s_AnswerText[NUM_ANSWERS][ANSWER_SIZE] = {};
char tScreenQuestionTypeOne::s_AnswerImage[NUM_ANSWERS][PATH_SIZE] = {};
char tScreenQuestionTypeOne::s_ModelPath[PATH_SIZE] = {};
// Starts zeroed, so each slot is a valid empty string before its first character is set.
char tScreenQuestionTypeOne::s_AnagramSlot[NUM_ANAGRAM_SLOTS][ANAGRAM_SLOT_SIZE] = {};

namespace {

typedef tScreenQuestionTypeOne tQS;

// The ids are unsigned four-character codes while the data source's calls take signed ones; the
// cast only changes the type.
int32_t Id(uint32_t FourCC) { return static_cast<int32_t>(FourCC); }

// Both tables are indexed from 0 while the setters number answers from 1, so answer 3 is entry 2.
const uint32_t s_AnswerStringIDs[tQS::NUM_ANSWERS] = {tQS::ID_ANS1, tQS::ID_ANS2, tQS::ID_ANS3, tQS::ID_ANS4};
const uint32_t s_AnswerImageIDs[tQS::NUM_ANSWERS] = {tQS::ID_ANI1, tQS::ID_ANI2, tQS::ID_ANI3, tQS::ID_ANI4};

// Has to pass before any Answer - 1 is used as an index; answer 0 would otherwise reach entry -1.
bool IsAnswer(int32_t Answer) { return Answer >= 1 && Answer <= tQS::NUM_ANSWERS; }
// Button numbers start at 0 and run one further than the answers: 0 to 4 for the five-element
// arrays.
bool IsButton(int32_t Button) { return Button >= 0 && Button < tQS::NUM_BUTTONS; }

// A text to read: reported and taken as "" when it is not a valid pointer,
// so nothing is ever read through it.
const char* CheckedText(const char* pValue) {
  QFASSERT_POINTER(pValue);
  return QFDebug_IsValidPointer(pValue) ? pValue : "";
}

// The data source, reported when it is missing (before the pre-load).
tQS::tScreenQuestionDS* DS() {
  // Setters come through here so that a missing data source is reported; the getters and render
  // functions read s_pDS quietly instead.
  tQS::tScreenQuestionDS* pDS = tQS::GetDataSource();
  QFASSERT_POINTER(pDS);
  return QFDebug_IsValidPointer(pDS) ? pDS : nullptr;
}

// Adapts ResetTile, which takes no data pointer, to the signature that CreateFunction expects.
void ResetWhatIsItTile(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User, void*) {
  tWhatIsItQuestion::ResetTile(pCtrl, pCtrl2, Action, User);
}

}  // namespace

tScreenQuestionTypeOne::tScreenQuestionDS::tScreenQuestionDS() : tMLDS(DS_PATH, true), m_pQuestion(nullptr) {
  typedef tQFVars::tVar tV;
  // The rows in their declaration order.
  static const tQFVars::tVarCreationItemVariableSize s_Vars[] = {
      {tV::TYPE_INTEGER, "QuizScoringMode", ID_QUSM, 0, 0},
      {tV::TYPE_CONSTPSTRING, "QuestionString", ID_QEST, 0, 0},
      {tV::TYPE_CONSTPSTRING, "AnswerStringOne", ID_ANS1, 0, 0},
      {tV::TYPE_CONSTPSTRING, "AnswerStringTwo", ID_ANS2, 0, 0},
      {tV::TYPE_CONSTPSTRING, "AnswerStringThree", ID_ANS3, 0, 0},
      {tV::TYPE_CONSTPSTRING, "AnswerStringFour", ID_ANS4, 0, 0},
      {tV::TYPE_INTEGER, "DisableSelect", ID_DISE, 0, 0},
      {tV::TYPE_CONSTPSTRING, "AnswerImageOne", ID_ANI1, 0, 0},
      {tV::TYPE_CONSTPSTRING, "AnswerImageTwo", ID_ANI2, 0, 0},
      {tV::TYPE_CONSTPSTRING, "AnswerImageThree", ID_ANI3, 0, 0},
      {tV::TYPE_CONSTPSTRING, "AnswerImageFour", ID_ANI4, 0, 0},
      {tV::TYPE_CONSTPSTRING, "CorrectAnswer", ID_CANS, 0, 0},
      {tV::TYPE_CONSTPSTRING, "ModelName", ID_MDNA, 0, 0},
      {tV::TYPE_CONSTPSTRING, "Reason", ID_REAS, 0, 0},
      {tV::TYPE_INTEGER, "CorrectAnswerID", ID_CAID, 0, 0},
      {tV::TYPE_INTEGERARRAY, "ButtonOrder", ID_BTOR, 0, 4},
      {tV::TYPE_CONSTPSTRINGARRAY, "AnagramCharacters", ID_AGCH, 0, NUM_ANAGRAM_SLOTS},
      {tV::TYPE_INTEGER, "AnagramVisible", ID_AGVI, 0, 0},
      {tV::TYPE_INTEGER, "QuestionVisible", ID_QUVI, 0, 0},
      {tV::TYPE_INTEGERARRAY, "AnswerVisible", ID_ANVI, 0, NUM_BUTTONS},
      {tV::TYPE_INTEGERARRAY, "AnswerDisabled", ID_ANDI, 0, NUM_BUTTONS},
      {tV::TYPE_INTEGERARRAY, "AnswerHighligted", ID_ANHI, 0, NUM_BUTTONS},
      {tV::TYPE_INTEGERARRAY, "AnswerHighligtColour", ID_ANHC, 0, NUM_BUTTONS},
      {tV::TYPE_INTEGER, "IMAGEState", ID_IMST, 0, 0},
      {tV::TYPE_INTEGER, "VideoState", ID_VIST, 0, 0},
      {tV::TYPE_INTEGER, "PlayOnAnimation", ID_PLOA, 0, 0},
      {tV::TYPE_INTEGER, "Animation State", ID_ANST, 0, 0},
      {tV::TYPE_INTEGER, "Animation State 2", ID_AST2, 0, 0},
      {tV::TYPE_INTEGER, "QString Fade Out", ID_QSFO, 0, 0},
      {tV::TYPE_INTEGER, "EndOfQuiz", ID_EOQU, 0, 0},
      {tV::TYPE_CONSTPSTRING, "QuizInfoText", ID_QITX, 0, 0},
      {tV::TYPE_INTEGER, "ShowQuizInfo", ID_QIVI, 0, 0},
      {tV::TYPE_INTEGER, "QuizIconAnimTrigger", ID_QIAN, 0, 0},
      {tV::TYPE_CONSTPSTRING, "QuizIconAnimTexture", ID_QITE, 0, 0},
      {tV::TYPE_INTEGER, "QuizRoundNumber", ID_QURN, 0, 0},
      {tV::TYPE_INTEGER, "QuizRoundMode", ID_QURM, 0, 0},
      {tV::TYPE_QF2DBOX, "ImageRectAR1", ID_IAR1, 0, 0},
      {tV::TYPE_QF2DBOX, "ImageRectAR2", ID_IAR2, 0, 0},
      {tV::TYPE_INTEGER, "BigButton", ID_BIGB, 0, 0},
      {tV::TYPE_INVALID, nullptr, 0, 0, 0}};
  // The row with a null name ends the list. The last number of an array row is its element count,
  // and it must agree with the range checks in the setters: four for 'BtOr', five for the button
  // arrays and 22 for the anagram.
  CreateVarsFromList(s_Vars);
}

tScreenQuestionTypeOne::tScreenQuestionDS::~tScreenQuestionDS() {
  // The comparison keeps the destruction of some other instance from clearing the pointer to the
  // one in use.
  if (s_pDS == this) s_pDS = nullptr;
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void tScreenQuestionTypeOne::InitialisePreLoad() {
  // A second call keeps the existing data source and its current values.
  if (s_pDS) return;
  s_pDS = new (XQMEM_NORMAL, __LINE__, __FILE__) tScreenQuestionDS;
  // Must follow the assignment, because the reset finds the data source through s_pDS.
  if (s_pDS) ResetDatastores();
}

void tScreenQuestionTypeOne::InitialisePreScreenFunctions() {
  tMLBaseControl::CreateFunction("//menulib/quiz/AnswerSelected", AnswerSelected);
  tMLBaseControl::CreateFunction("//menulib/main/quiz_what_is_it/ResetTile", ResetWhatIsItTile);
  tMLBaseControl::CreateFunction("//menulib/main/quiz/SetOnAnimComplete", SetOnAnimComplete);
  // The returned pointer is kept because GetQuizQuitFunc hands it to callers outside this screen.
  s_pQuitQuizFn = tMLBaseControl::CreateFunction("//menulib/main/quiz/QuitQuiz", QuitQuiz);
  s_pQuizRestartFn = tMLBaseControl::CreateFunction("//menulib/main/quiz/QuizRestart", tQuizEngine::OnRetryResultsScreen);
  // The full-screen image renderer draws the quiz icon; the asset keeps the
  // lookup's reference for the run.
  if (tMLRenderFunc* pRender = tMLRenderFunc::FindOrCreate("//menulib/main/quiz/renderquizicon"))
    pRender->SetFn(&tFERenderImage::RenderImageFn);
  tScreenUtil::CreatePictureRenderFn(ANSWER_IMAGE_RENDER_PATH, &RenderAnswerImage);
  tScreenUtil::CreatePictureRenderFn(ITEM_IMAGE_RENDER_PATH, &RenderItemImage);
}

// Chooses between one entry of a joined list and a single picture. With "a,b,c,d" as answer image
// 1, a control with parameter 3 draws "c"; with "a" alone, the same control draws the picture
// named by its own text. Returning false means that nothing was drawn.
bool tScreenQuestionTypeOne::RenderAnswerImage(tMLBaseControl* pCtrl, uint32_t ModulateColour) {
  if (!pCtrl) return false;
  const int32_t Answer = pCtrl->GetSelectFnParam();
  tScreenQuestionDS* pDS = GetDataSource();
  const char* pList = pDS ? pDS->GetString(Id(ID_ANI1)) : nullptr;
  // A comma marks the list form. A parameter outside 1 to 4 names no entry and falls through to
  // the control's own text.
  if (IsAnswer(Answer) && pList && std::strchr(pList, ','))
    return tScreenUtil::DrawPicture(pCtrl, pList, Answer, ModulateColour, nullptr);
  // Answer image 4 without a picture of answer 1 is the question's own
  // picture (a one-picture or random-picture question), which its
  // question-type screen shows: not answer 4's (only the size-me-up
  // question gives each answer a picture of its own).
  if (Answer == 4 && (!pList || !pList[0])) return false;
  // Any other list is not one picture (the what-is-it question's hidden
  // picture and cover, answer image 4, are its tiles' pictures): nothing.
  // Answer 1's picture is answer image 1 itself, which its control need
  // not hold as text (the sample disc's does not: a four-picture list would
  // not fit the box).
  const char* pText = Answer == 1 ? pList : pCtrl->GetText();
  // The comma test covers the control's own text as well, so a control holding a whole list is not
  // drawn as if the list were one path.
  if (!pText || std::strchr(pText, ',')) return false;
  // The text is a single path here, so entry 1 is all of it, whatever the answer number.
  return tScreenUtil::DrawPicture(pCtrl, pText, 1, ModulateColour, nullptr);
}

// Looks up the crop rectangle by the control's parameter. Any other parameter, a missing data
// source or a missing variable leaves the crop null, and the picture is drawn without one.
bool tScreenQuestionTypeOne::RenderItemImage(tMLBaseControl* pCtrl, uint32_t ModulateColour) {
  if (!pCtrl) return false;
  const int32_t Item = pCtrl->GetSelectFnParam();
  const tQF2DBox* pCrop = nullptr;
  tScreenQuestionDS* pDS = GetDataSource();
  if (pDS && (Item == 1 || Item == 2))
    if (tQFVars::tVar* pVar = pDS->FindVar(Id(Item == 1 ? ID_IAR1 : ID_IAR2))) pCrop = pVar->GetQF2DBox(pDS->GetValues());
  // The select parameter names the rectangle: the text is one picture's
  // path.
  return tScreenUtil::DrawPicture(pCtrl, pCtrl->GetText(), 1, ModulateColour, pCrop);
}

void tScreenQuestionTypeOne::InitialisePostLoad() {
  s_pScreen = tScreenUtil::FindScreen(SCREEN_PATH);
  // Without the screen no events are bound, and Refresh goes on doing nothing because s_pScreen
  // stays null.
  if (!s_pScreen) return;
  // The answers' start picture, which only 'AnI1'-'AnI4' name.
  tScreenUtil::HoldPackage(PICTURE_PACKAGE, PICTURE_GROUP);
  s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_LOSEFOCUS, OnLeave);
  s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_GAINFOCUS, OnEnterQuizStandard);
  s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_OPENSCREENPOSTUPDATE, OnPostEnter);
  s_pScreen->CreateAndRegisterEvent(tMenuLib::EVENT_PRERENDER, OnUpdate);
}

// ---------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------
void tScreenQuestionTypeOne::Refresh() {
  // Setters may run before the screen is found, as the first ResetDatastores does, so a null
  // screen is normal here.
  if (s_pScreen) s_pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
}

void tScreenQuestionTypeOne::SetQuestion(tQuestionType* pQuestion) {
  if (tScreenQuestionDS* pDS = DS()) pDS->m_pQuestion = pQuestion;
  Refresh();
}

void tScreenQuestionTypeOne::SetQuestionString(const char* pValue) {
  // The check comes before the data source is fetched, so a bad pointer is reported even when the
  // data source is missing.
  const char* pText = CheckedText(pValue);
  if (tScreenQuestionDS* pDS = DS()) pDS->SetString(Id(ID_QEST), pText);
  Refresh();
}

// Trims the text, copies it into the answer's own buffer and points the variable at that buffer.
// The caller's text may therefore go away afterwards, unlike the one given to SetQuestionString.
void tScreenQuestionTypeOne::SetAnswerString(int32_t Answer, const char* pValue) {
  const char* pText = CheckedText(pValue);
  tScreenQuestionDS* pDS = DS();
  if (IsAnswer(Answer) && pDS) {
    // Content answers may open with a "{" and end with line breaks; neither
    // is shown.  They come off before the cut, which never splits a character.
    if (*pText == '{') ++pText;
    // Measured after the brace is skipped. For "{Paris\r\n" the length is 7, the loop takes it
    // down to 5, and the size becomes 6 with the end of the string. A text of nothing but line
    // breaks ends at length 0 and size 1, which is an empty answer.
    size_t Length = std::strlen(pText);
    while (Length > 0 && (pText[Length - 1] == '\n' || pText[Length - 1] == '\r')) --Length;
    char* pBuffer = s_AnswerText[Answer - 1];
    // The comparison is made in size_t, before the narrowing, so a very long text cannot wrap to a
    // small or negative size. A 200-byte answer gets the full 128.
    const int32_t Size = Length + 1 < static_cast<size_t>(ANSWER_SIZE) ? static_cast<int32_t>(Length + 1) : ANSWER_SIZE;
    QFFont_EncodeStringNCopy(pBuffer, pText, Size);
    pDS->SetString(Id(s_AnswerStringIDs[Answer - 1]), pBuffer);
  }
  Refresh();
}

void tScreenQuestionTypeOne::SetAnswerImage(int32_t Answer, const char* pValue) {
  const char* pText = CheckedText(pValue);
  tScreenQuestionDS* pDS = DS();
  if (IsAnswer(Answer) && pDS) {
    char* pBuffer = s_AnswerImage[Answer - 1];
    QFFont_EncodeStringNCopy(pBuffer, pText, PATH_SIZE);
    pDS->SetString(Id(s_AnswerImageIDs[Answer - 1]), pBuffer);
  }
  Refresh();
}

void tScreenQuestionTypeOne::ResetAllAnswerImages() {
  // Sets empty paths, not the default picture that ResetDatastores uses. RenderAnswerImage relies
  // on the difference: with answer image 1 empty, a control for answer 4 draws nothing.
  for (int32_t Answer = 1; Answer <= NUM_ANSWERS; ++Answer) SetAnswerImage(Answer, "");
}

void tScreenQuestionTypeOne::SetAnswerImageRect(int32_t Answer, const tQF2DBox& ImageBox) {
  tScreenQuestionDS* pDS = DS();
  if (!pDS) return;
  // Only two rectangle variables exist, so other answer numbers pass both tests and change
  // nothing.
  if (Answer == 1) pDS->SetQF2DBox(Id(ID_IAR1), &ImageBox);
  if (Answer == 2) pDS->SetQF2DBox(Id(ID_IAR2), &ImageBox);
}

void tScreenQuestionTypeOne::SetCorrectAnswerIcon(int32_t nIcon) {
  if (tScreenQuestionDS* pDS = DS()) pDS->SetInteger(Id(ID_CAID), nIcon);
  Refresh();
}

void tScreenQuestionTypeOne::SetReasonString(const char* pValue) {
  const char* pText = CheckedText(pValue);
  if (tScreenQuestionDS* pDS = DS()) pDS->SetString(Id(ID_REAS), pText);
  Refresh();
}

bool tScreenQuestionTypeOne::IsReasonShowing() {
  tScreenQuestionDS* pDS = s_pDS;
  if (!pDS) return false;
  // Read from s_pDS directly, so a missing data source simply means that no reason is showing.
  const char* pReason = pDS->GetString(Id(ID_REAS));
  if (!pReason || !*pReason) return false;
  // Each answer button (1 to 4) has its copy of the reason, shown while that
  // answer's highlight kind is right.
  for (int32_t i = 1; i <= NUM_ANSWERS; ++i)
    if (pDS->GetInteger(Id(ID_ANHC), i) == tHighLight_Correct) return true;
  return false;
}

void tScreenQuestionTypeOne::SetButtons(int32_t ButtonNum, int32_t nIcon) {
  tScreenQuestionDS* pDS = DS();
  // The bound is the four answers and not IsButton, which would let 4 through to an array whose
  // last element is 3.
  if (pDS && ButtonNum >= 0 && ButtonNum < NUM_ANSWERS) pDS->SetInteger(Id(ID_BTOR), nIcon, ButtonNum);
  Refresh();
}

void tScreenQuestionTypeOne::SetAnagramChar(int32_t Index, uint16_t theQFChar) {
  tScreenQuestionDS* pDS = DS();
  if (!pDS || Index < 0 || Index >= NUM_ANAGRAM_SLOTS) return;
  char* pSlot = s_AnagramSlot[Index];
  // At most three bytes and the end: a slot holds exactly one character.
  const int32_t Bytes = QFFont_EncodeChar(theQFChar, pSlot);
  // A three-byte character puts the end at index 3, the last byte of the slot. The clamp holds the
  // end there for any larger count.
  pSlot[Bytes < ANAGRAM_SLOT_SIZE ? Bytes : ANAGRAM_SLOT_SIZE - 1] = '\0';
  // Each array element points at its own slot, so setting one character leaves the others alone.
  pDS->SetString(Id(ID_AGCH), pSlot, Index);
}

void tScreenQuestionTypeOne::SetAnswerVisible(int32_t ButtonNum, bool bValue) {
  if (!IsButton(ButtonNum)) return;
  if (tScreenQuestionDS* pDS = DS()) pDS->SetInteger(Id(ID_ANVI), bValue ? 1 : 0, ButtonNum);
  Refresh();
}

void tScreenQuestionTypeOne::SetAnswerDisabled(int32_t ButtonNum, bool bValue) {
  if (!IsButton(ButtonNum)) return;
  if (tScreenQuestionDS* pDS = DS()) pDS->SetInteger(Id(ID_ANDI), bValue ? 1 : 0, ButtonNum);
  Refresh();
}

void tScreenQuestionTypeOne::SetAnswerHighlighted(int32_t ButtonNum, bool bValue, tHighLight_Type HighLightType) {
  if (!IsButton(ButtonNum)) return;
  if (tScreenQuestionDS* pDS = DS()) {
    // The kind is stored even when bValue is false, and IsReasonShowing reads the kind, not the
    // highlight flag. Pass the right kind when switching a highlight off too.
    pDS->SetInteger(Id(ID_ANHC), HighLightType, ButtonNum);
    pDS->SetInteger(Id(ID_ANHI), bValue ? 1 : 0, ButtonNum);
  }
  Refresh();
}

void tScreenQuestionTypeOne::SetQuestionVisible(bool bValue) {
  if (tScreenQuestionDS* pDS = DS()) {
    // A question-reveal round shows the question through its own element.
    pDS->SetInteger(Id(ID_QUVI), s_bRevealMode ? 0 : (bValue ? 1 : 0));
    // Exactly one of the two variables can be 1. Showing the question gives 'QuVi' 1 and 'QuRM' 0
    // in a normal round, and 0 and 1 in a reveal round; hiding it clears both.
    pDS->SetInteger(Id(ID_QURM), s_bRevealMode ? (bValue ? 1 : 0) : 0);
  }
  Refresh();
}

void tScreenQuestionTypeOne::SetQuizRoundMode(int32_t RoundMode) {
  // Takes effect at the next SetQuestionVisible call, so set the mode before showing the question.
  s_bRevealMode = RoundMode == tQuiz::ROUND_MODE_QUESTION_REVEAL;
}

void tScreenQuestionTypeOne::SetQuizScoringMode(int32_t nMode) {
  if (tScreenQuestionDS* pDS = DS()) pDS->SetInteger(Id(ID_QUSM), nMode);
  Refresh();
}

void tScreenQuestionTypeOne::SetQuizRoundNumber(int32_t RoundNumber) {
  if (tScreenQuestionDS* pDS = DS()) pDS->SetInteger(Id(ID_QURN), RoundNumber);
  Refresh();
}

void tScreenQuestionTypeOne::SetQuizInfoText(const char* pText) {
  const char* pChecked = CheckedText(pText);
  if (tScreenQuestionDS* pDS = DS()) pDS->SetString(Id(ID_QITX), pChecked);
}

void tScreenQuestionTypeOne::ShowQuizInfoText(bool bValue) {
  if (tScreenQuestionDS* pDS = DS()) pDS->SetInteger(Id(ID_QIVI), bValue ? 1 : 0);
  Refresh();
}

bool tScreenQuestionTypeOne::IsQuizInfoTextShown() {
  return s_pDS && s_pDS->GetInteger(Id(ID_QIVI)) != 0;
}

void tScreenQuestionTypeOne::SetEndOfQuiz(bool bValue) {
  if (tScreenQuestionDS* pDS = DS()) pDS->SetInteger(Id(ID_EOQU), bValue ? 1 : 0);
}

void tScreenQuestionTypeOne::SetQuestionFadeOUt(bool FadeIt) {
  if (tScreenQuestionDS* pDS = DS()) {
    // Hide the question before stopping its fade: the test below reads 'QuVi' as it stands now. In
    // a reveal round that variable is 0, so the line counts as hidden.
    pDS->SetInteger(Id(ID_QSFO), FadeIt ? 1 : 0);
    // A control's checked fade moves only while it is drawn: a line hidden
    // when its fade stops (a question leaving) would fade in again when the
    // next question shows it.  Hidden, it is unfaded at once; shown, it
    // fades back in (a new clue or explanation).
    if (!FadeIt && pDS->GetInteger(Id(ID_QUVI)) == 0) {
      if (tMLBaseControl* pLine = tMLBaseControl::Find(QUESTION_LINE_PATH, false)) {
        pLine->SetCheckedTransition(0);
        // Gives back the reference that Find took.
        pLine->DecRef();
      }
    }
  }
  Refresh();
}

void tScreenQuestionTypeOne::SetModelAsset(const char* strBuffer) {
  const char* pText = CheckedText(strBuffer);
  tScreenQuestionDS* pDS = DS();
  if (!pDS) return;
  // Copied into a buffer of its own, so the caller may build the path in temporary storage.
  QFFont_EncodeStringNCopy(s_ModelPath, pText, PATH_SIZE);
  pDS->SetString(Id(ID_MDNA), s_ModelPath);
}

// Replaces the word or flips one bit of it. From state 5, StateNum 1 as a flag gives 7, and the
// same call again gives 5, so a repeated call undoes the first.
void tScreenQuestionTypeOne::SetStateWord(uint32_t ID, int32_t StateNum, bool isFlag) {
  tScreenQuestionDS* pDS = DS();
  if (pDS) {
    if (!isFlag) {
      pDS->SetInteger(Id(ID), StateNum);
    } else if (StateNum >= 0 && StateNum < 32) {
      // A bit outside the word would be an undefined shift: nothing changes.
      const uint32_t Word = static_cast<uint32_t>(pDS->GetInteger(Id(ID))) ^ (1u << StateNum);
      // The bit work is done unsigned so that bit 31 can be flipped without shifting into a sign
      // bit.
      pDS->SetInteger(Id(ID), static_cast<int32_t>(Word));
    }
  }
  Refresh();
}

void tScreenQuestionTypeOne::SetAnimationState(int32_t StateNum, bool isFlag) { SetStateWord(ID_ANST, StateNum, isFlag); }
void tScreenQuestionTypeOne::SetAnimationStateTwo(int32_t StateNum, bool isFlag) {
  SetStateWord(ID_AST2, StateNum, isFlag);
}
void tScreenQuestionTypeOne::SetImageState(int32_t StateNum, bool isFlag) { SetStateWord(ID_IMST, StateNum, isFlag); }
void tScreenQuestionTypeOne::SetImageFullScreen(bool aBool) { SetImageState(aBool ? 1 : 0, false); }
// Overwrites the whole animation state with 1 or 0, so bits toggled there earlier are lost.
void tScreenQuestionTypeOne::PlayOnAnimation(bool bValue) { SetAnimationState(bValue ? 1 : 0, false); }

void tScreenQuestionTypeOne::SetBigButtonControllerVariable() {
  if (tScreenQuestionDS* pDS = DS()) pDS->SetInteger(Id(ID_BIGB), 0);
}

// Puts the listed variables back to their starting values. Variables not listed keep theirs, among
// them the reason, the image state and the two picture rectangles, so a caller that needs those
// cleared must set them itself.
void tScreenQuestionTypeOne::ResetDatastores() {
  tScreenQuestionDS* pDS = DS();
  if (!pDS) return;
  pDS->SetInteger(Id(ID_QUSM), 0);
  pDS->SetString(Id(ID_QEST), "");
  for (int32_t i = 0; i < NUM_ANSWERS; ++i) {
    pDS->SetString(Id(s_AnswerStringIDs[i]), "");
    pDS->SetString(Id(s_AnswerImageIDs[i]), DEFAULT_ANSWER_IMAGE);
  }
  pDS->SetInteger(Id(ID_DISE), 0);
  pDS->SetString(Id(ID_MDNA), DEFAULT_MODEL);
  pDS->SetInteger(Id(ID_CAID), 0);
  // Points the elements at their slots without clearing the slots: characters set earlier stay
  // there until SetAnagramChar overwrites them.
  for (int32_t i = 0; i < NUM_ANAGRAM_SLOTS; ++i) pDS->SetString(Id(ID_AGCH), s_AnagramSlot[i], i);
  pDS->SetInteger(Id(ID_AGVI), 0);
  pDS->SetInteger(Id(ID_QUVI), 1);
  // Covers all five buttons: visible, disabled and not highlighted. An answer can be enabled again
  // through SetAnswerDisabled.
  for (int32_t i = 0; i < NUM_BUTTONS; ++i) {
    pDS->SetInteger(Id(ID_ANVI), 1, i);
    pDS->SetInteger(Id(ID_ANDI), 1, i);
    pDS->SetInteger(Id(ID_ANHI), 0, i);
    pDS->SetInteger(Id(ID_ANHC), tHighLight_Correct, i);
  }
  pDS->SetInteger(Id(ID_PLOA), 0);
  pDS->SetInteger(Id(ID_ANST), 0);
  pDS->SetInteger(Id(ID_AST2), 0);
  pDS->SetInteger(Id(ID_EOQU), 0);
  pDS->SetInteger(Id(ID_QIVI), 0);
  pDS->SetInteger(Id(ID_QURN), 0);
  pDS->SetInteger(Id(ID_BIGB), 0);
  // Left to the end because it makes the one refresh of the reset, after the other values are in
  // place. 'QuVi' is already 1, so the branch for a hidden line is not taken.
  SetQuestionFadeOUt(false);
}

int32_t tScreenQuestionTypeOne::GetAnimationState() { return s_pDS ? s_pDS->GetInteger(Id(ID_ANST)) : 0; }
int32_t tScreenQuestionTypeOne::GetAnimationStateTwo() { return s_pDS ? s_pDS->GetInteger(Id(ID_AST2)) : 0; }
int32_t tScreenQuestionTypeOne::GetVideoState() { return s_pDS ? s_pDS->GetInteger(Id(ID_VIST)) : 0; }

// Looks at one answer button and lets it stand for the whole set; 'BigB' picks which set. If that
// control does not exist the answers count as still, and clicks go through.
bool tScreenQuestionTypeOne::GetAnswersAnimating() {
  const bool bBig = s_pDS && s_pDS->GetInteger(Id(ID_BIGB)) != 0;
  tMLBaseControl* pCtrl = tMLBaseControl::Find(bBig ? BIG_ANSWER_PATH : STANDARD_ANSWER_PATH, false);
  if (!pCtrl) return false;
  const bool bAnimating = pCtrl->GetTransition() != TRANSITION_DONE;
  // The find's reference goes at once, or the control could never be released.
  pCtrl->DecRef();
  return bAnimating;
}

tScreenQuestionTypeOne::tQuitFunc tScreenQuestionTypeOne::GetQuizQuitFunc() { return s_pQuitQuizFn; }

// ---------------------------------------------------------------------------
// Named functions and handlers
// ---------------------------------------------------------------------------
void tScreenQuestionTypeOne::AnswerSelected(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User,
                                            void*) {
  // The control's select parameter is the answer number, so one function serves every answer
  // button.
  if (Action != ACTION_MAINACTION || !pCtrl) return;
  const int32_t Answer = pCtrl->GetSelectFnParam();
  QFDebug_Printf("Answer %d was chosen.\n", static_cast<int>(Answer));
  // Clicks during the transition are dropped, not queued. The print above comes first, so the log
  // shows dropped clicks as well.
  if (GetAnswersAnimating()) return;
  tQuizEngine* pEngine = tQuizEngine::Instance();
  if (!pEngine->isQuizMode()) {
    pEngine->SelectAnswer(Answer, 0);
    return;
  }
  tGameSessionTeam* pTeam = tGameSession::Get()->GetTeamByQFInputIndex(tMenuLib::GetCurrentUser(User));
  // A user whose input belongs to no team is ignored, so only players in the session can answer a
  // quiz.
  if (!pTeam) return;
  const int32_t Team = pTeam->GetIndex();
  // States are single instances, so comparing pointers is enough to recognise the betting round.
  // There the number chosen is a bet and must not reach SelectAnswer.
  if (pEngine->GetFSM()->CurrentState() == tQuizBetYourLife::Instance()) {
    tQuizBetYourLife::Instance()->BetPlaced(Answer, Team);
    return;
  }
  pEngine->SelectAnswer(Answer, Team);
}

// Handles two actions that use the second parameter for something other than a control, so Action
// has to be tested before pCtrl2 is interpreted. Completion sends event -1 with a mask; an event
// trigger sends its index with an empty mask.
void tScreenQuestionTypeOne::SetOnAnimComplete(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action,
                                               int32_t User, void*) {
  const int32_t Param = pCtrl ? pCtrl->GetSelectFnParam() : 0;
  if (Action == ACTION_ANIMCOMPLETE) {
    // The second control carries the mask of the animations that completed.
    if (User >= 0)
      tQuizEngine::Instance()->TriggerQuestionAnim(-1, Param,
                                                   static_cast<int32_t>(reinterpret_cast<intptr_t>(pCtrl2)));
  } else if (Action == ACTION_ANIMEVENTTRIGGER) {
    // The second control carries the 3D control's event record.
    const tMLControl3::tEventInfo* pInfo = reinterpret_cast<const tMLControl3::tEventInfo*>(pCtrl2);
    // A missing record is passed on as event -1.
    tQuizEngine::Instance()->TriggerQuestionAnim(pInfo ? pInfo->m_EventIndex : -1, Param, 0);
  }
}

void tScreenQuestionTypeOne::QuitQuiz(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action == ACTION_MAINACTION) tQuizEngine::Instance()->QuitQuiz();
}

void* tScreenQuestionTypeOne::OnEnterQuizStandard(tMLScreen*, int32_t, void*, void*, void*) {
  tQuizEngine* pEngine = tQuizEngine::Instance();
  // Coming back to the screen, for example from the options, must not replay the quiz icon or move
  // the camera. Only a fresh entry does both.
  if (tMLHistory::GetChangeScreenReason() != tMLHistory::CHANGESCREEN_PREV) {
    if (pEngine->isQuizMode()) pEngine->ShowQuizIconAnimScreen();
    if (tCursor* pCursor = GetUserCursor(0)) pCursor->MoveCameraToDefaultNow();
  }
  // Runs on every entry and so ends the pause that OnLeave starts when the options open.
  pEngine->PauseQuiz(false);
  return nullptr;
}

void* tScreenQuestionTypeOne::OnLeave(tMLScreen*, int32_t, void*, void*, void*) {
  // The options are a detour: the quiz is paused and the question screen's state kept. Any other
  // destination hides the icon screen and returns the result of CloseAnswer to the menu.
  if (tScreenUtil::IsOptionsScreen(tMLHistory::GetChangeScreenTo())) {
    tQuizEngine::Instance()->PauseQuiz(true);
    return nullptr;
  }
  tQuizEngine::Instance()->HideQuizIconAnimScreen();
  return tScreenUtil::CloseAnswer();
}

void* tScreenQuestionTypeOne::OnPostEnter(tMLScreen*, int32_t, void*, void*, void*) {
  g_FETransition.ScreenEnterAfterTransition();
  return nullptr;
}

void* tScreenQuestionTypeOne::OnUpdate(tMLScreen*, int32_t, void*, void*, void*) {
  // Goes through the same engine call as the animation events, with the fixed event index 127,
  // each time the screen's pre-render event arrives.
  tQuizEngine::Instance()->TriggerQuestionAnim(127, 0, 0);
  return nullptr;
}

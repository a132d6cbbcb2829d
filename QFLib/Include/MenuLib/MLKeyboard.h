// The on-screen keyboard, opened as a pop-up menu over an editable text.  Its
// keys are controls of "//Screens/main/ckeyboard" whose select function is
// "//MenuLib/FKey" and whose select parameter is a character or a code
// (1/2 caret left/right, 3 clear, 4/5 caret to the start/end, 8 backspace,
// 127 delete, 10/13 Enter and 27 Escape close, -3..-1 refresh only).
//
//   tMLKeyboard::Initialise();                       // once, from tMenuLib::Initialise
//   tMLKeyboard::Open(pEdit, nullptr, ACTION_MAINACTION, User, nullptr);
//   tMLKeyboard::Unicode('a');                       // typed before the caret
//
// The edited text holds exactly one caret text ("{//Screens/cursor_on}" or
// "{//Screens/cursor_off}", which blink) at m_pCursor.  Nothing is written
// unless a control is being edited and m_pCursor lies at a caret inside that
// control's current text area; a released control is forgotten.  Main thread.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"

class tMLBaseControl;
class tMLScreen;

class tMLKeyboard {
 public:
  static constexpr int32_t NUM_VALIDATE_CODES = 105;
  static constexpr int32_t CARET_SIZE = 32;
  // Calls of the reader between two blinks of the caret, less one.
  static constexpr int32_t CURSOR_TIMER = 10;

  static void Initialise();
  // Opens the keyboard over the editable text pCtrl (select-function form:
  // acts on ACTION_MAINACTION only).
  static void Open(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  // The select function of a key: on ACTION_MAINACTION, the key's select
  // parameter goes to Unicode.
  static void Key(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  // Applies one key code to the edited text.
  static void Unicode(int32_t Code);
  // The screen's post-read-input handler while editing: blinks the caret and
  // reads a typed character from input port 0.
  static void* FNReadInput(tMLScreen* pScreen, int32_t Param, void* p1, void* p2, void* pData);
  // Refreshes the keyboard's key texts and layout.
  static void UpdateKeyboard();
  // The global data source's "AllowAccents" (1 or 0).
  static void SetAllowAccents(bool Allow);
  // The room an edited text keeps for its caret: the longer caret text, so
  // that a full text still fits when the caret blinks.
  static int32_t CaretNameLength();
  // The edited control goes (destroyed or released with its group).
  static void ForgetControl(const tMLBaseControl* pCtrl);
  static void ForgetControlsOf(bool (*pIsGone)(const tMLBaseControl*, const void*), const void* pData);

  static char m_Caret[2][CARET_SIZE];
  static char* m_CaretName;
  static int32_t m_bCursorToggle;
  static int32_t m_CursorTimer;
  static tMLBaseControl* m_pEditing;
  static char* m_pCursor;
  static char m_SaveText[256];
  static int32_t m_MaximumWidthPixels;
  static tMLScreenEventFunc* m_pFNReadInput;
  static const uint16_t* m_pValidateList;
};

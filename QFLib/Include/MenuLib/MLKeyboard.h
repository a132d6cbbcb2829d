// The on-screen keyboard, opened as a pop-up menu over an editable text.
//
//   tMLKeyboard::Initialise();                       // once, from tMenuLib::Initialise
//   // "//MenuLib/FKey" is the keys' select function:
//   tMLKeyboard::Key(pKey, nullptr, ACTION_MAINACTION, User, nullptr);
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"

class tMLBaseControl;

class tMLKeyboard {
 public:
  static void Initialise();
  // The select function of a key: on ACTION_MAINACTION, the key's character
  // (its select parameter) is typed.
  // Opens the keyboard over the editable text pCtrl (select-function form:
  // acts on ACTION_MAINACTION only).
  static void Open(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void Key(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  // The length of the caret text that an edited text holds besides its
  // characters (the longer of the two), in characters.
  static int32_t CaretNameLength();
};

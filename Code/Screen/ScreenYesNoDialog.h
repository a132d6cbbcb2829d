// The yes/no dialog screen.  Only what the game's start-up and the game flow
// call is declared so far.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"

class tScreenYesNoDialog {
 public:
  // Empties every text, then takes the title and the message (either may be
  // null).
  static void Reset(const char* pTitle, const char* pText);
  static void SetButtonOneText(const char* pText);
  static void SetButtonTwoText(const char* pText);
  // The number that stands for the buttons' callback in tMenuLib::GoTo's
  // 32-bit parameter (an asset's address does not fit it); 0 is none.
  static int32_t CallbackToParam(tMLSelectFunc* pFn);
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
};

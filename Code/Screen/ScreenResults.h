// The results screen.  Only what the game's start-up and the quiz engine
// call is declared so far.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"

class tMLBaseControl;
class tMLScreen;

class tScreenResults {
 public:
  typedef void (*tLeaveFunc)(tMLScreen* pScreen, tMLScreen* pNextScreen);
  typedef void (*tRetryFunc)(tMLBaseControl* pControl, tMLBaseControl* pFrom, tAction Action, int32_t Param);
  static constexpr const char* SCREEN_PATH = "//menulib/main/results";

  // Every text, value and callback emptied.
  static void Initialise();
  static void SetResultMessage(const char* pText);
  static void SetHeader(const char* pText);
  // The title in a colour (0xRRGGBBAA).
  static void SetTitle(const char* pText, uint32_t Colour);
  // The video shown beside the results (empty: none).
  static void SetVideoPath(const char* pPath);
  static void SetNewValue(const char* pLabel, const char* pValue, int32_t Score);
  static void SetPreviousValue(const char* pLabel, const char* pValue);
  static void SetLeaveCallback(tLeaveFunc pFunc);
  static void SetRetryCallback(tRetryFunc pFunc);
  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();
};

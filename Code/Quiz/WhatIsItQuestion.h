// What-is-it questions: a picture hidden under tiles.
#pragma once

#include <cstdint>

#include "MenuLib/MLFunc.h"
#include "Quiz/StandardQuestion.h"

class tWhatIsItQuestion : public tStandardQuestion {
 public:
  // Select function of the screen's tiles: puts a tile back.
  static void ResetTile(tMLBaseControl* pCtrl, tMLBaseControl* pCtrl2, tAction Action, int32_t User);
};

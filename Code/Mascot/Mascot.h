// The frog mascot.  Only what the narration chooser uses is declared so far.
#pragma once

#include "QFMaths/QFVector.h"

class tMascotSound;

class tMascot {
 public:
  // Where the mascot stands.
  qfvector GetCurrentLocation();
  // Its croaks; null when it has none.
  tMascotSound* GetMascotSound();
};

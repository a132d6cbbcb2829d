// The card game's rules singleton.  Only what the mascot reads is declared
// so far: the deck slot the mascot stands at.
#pragma once

class tZanticMgr {
 public:
  // Where the mascot stands in the card game: the upper or the lower deck slot.
  enum tMascotPosition : int {
    MASCOT_POS_TOP = 0,
    MASCOT_POS_BOTTOM = 1,
  };
};

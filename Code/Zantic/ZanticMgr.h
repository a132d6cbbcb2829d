// The card game's rules singleton.  Only what the mascot reads is declared
// so far: the deck slot the mascot stands at.
#pragma once

#include <cstdint>

class tZanticMgr {
 public:
  // The length of a card game.
  enum tGameLength : int32_t { GAME_LEN_SHORT = 0, GAME_LEN_MEDIUM = 1, GAME_LEN_LONG = 2 };
  static tZanticMgr* Instance();
  void SetGameLength(tGameLength Length) { m_GameLength = Length; }
  tGameLength GetGameLength() const { return m_GameLength; }

  // Where the mascot stands in the card game: the upper or the lower deck slot.
  enum tMascotPosition : int {
    MASCOT_POS_TOP = 0,
    MASCOT_POS_BOTTOM = 1,
  };

 private:
  tGameLength m_GameLength = GAME_LEN_SHORT;
};

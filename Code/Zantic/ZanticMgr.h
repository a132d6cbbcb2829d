// The card game's rules singleton.  Only what the mascot and the series
// select hub use is declared so far: the deck slot the mascot stands at, the
// game's length and series, and a series' unlocked card count.
#pragma once

#include <cstdint>

class tZanticMgr {
 public:
  // The length of a card game.
  enum tGameLength : int32_t { GAME_LEN_SHORT = 0, GAME_LEN_MEDIUM = 1, GAME_LEN_LONG = 2 };
  static tZanticMgr* Instance();
  void SetGameLength(tGameLength Length) { m_GameLength = Length; }
  tGameLength GetGameLength() const { return m_GameLength; }
  // The series the next card game is played with.
  void SetSeries(int32_t Series) { m_Series = Series; }
  int32_t GetSeries() const { return m_Series; }
  // The unlocked cards of a series.
  static int32_t GetNumTrumpCards(int32_t Series);

  // Where the mascot stands in the card game: the upper or the lower deck slot.
  enum tMascotPosition : int {
    MASCOT_POS_TOP = 0,
    MASCOT_POS_BOTTOM = 1,
  };

 private:
  tGameLength m_GameLength = GAME_LEN_SHORT;
  int32_t m_Series = 0;
};

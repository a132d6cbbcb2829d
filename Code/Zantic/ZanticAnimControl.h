// The card game's animation control: the boxes, the cards on them and the
// pile of resolved cards on the card-game table.
//
//   tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
//   pAnims->Initialise(Series);                                   // a game starts
//   pAnims->PlayCardAnim(tZanticAnimControl::DECK3, tZanticAnimControl::FRONT,
//                        tZanticAnimControl::REVEAL_FRONT);
//   pAnims->Update();                                             // every frame
//   if (!pAnims->IsAnyAnimationPlaying()) ...                     // everything stopped
//   pAnims->Release();                                            // the game ends
//
// The table has four deck places, DECK1 and DECK2 at the back and DECK3 and
// DECK4 at the front; a two-deck game sits at DECK3 and DECK4.  GetColour
// answers a deck's team colour from the game session.  Main thread only.
#pragma once

#include <cstdint>

#include "Session/GameSession.h"

class tZanticAnimControl {
 public:
  enum tLoadType { FIRST_LOAD = 0, SECOND_LOAD = 1 };
  // The four deck places of the table.
  enum tDeckType : int32_t { DECK1 = 0, DECK2 = 1, DECK3 = 2, DECK4 = 3, NUM_DECKS = 4 };
  // A deck's two card positions: its top card and its second card.
  enum tCardType : int32_t { FRONT = 0, BACK = 1, NUM_CARDS_PER_DECK = 2 };
  enum tCardAnimType : int32_t {
    IN_BOX = 0,
    SELECT_FRONT = 1,
    SELECT_BACK = 2,
    NON_SELECT_FRONT = 3,
    NON_SELECT_BACK = 4,
    REVEAL_FRONT = 5,
    REVEAL_BACK = 6,
    RESOLVE = 7,
    RESELECT = 8,
    RESOLVE_TO_BOX = 9,
    REVEAL_FROM_BOX = 10,
    REVEAL_FROM_RESELECT = 11,
    NON_SELECT_TO_BOX = 12,
    NUM_ANIMS_PER_DECK = 13,
  };
  // Groups 7 and 8 of a box are its inner flap's opening and closing,
  // reached by OPEN and CLOSE with inner flaps.
  enum tBoxAnimType : int32_t {
    DROP = 0,
    GAME_OVER = 1,
    GAME_WIN = 2,
    SELECT = 3,
    SELECTED = 4,
    OPEN = 5,
    CLOSE = 6,
    NUM_ANIMS_PER_BOX = 9,
  };

  static void CreateZanticAnimControl();
  // The control (null before it is made).
  static tZanticAnimControl* GetZanticAnimControl();
  // Starts a load of its assets.
  void LoadAssets(tLoadType Type);
  // Whether the assets asked for have loaded.
  bool IsLoadComplete();
  // Releases the assets of the second load.
  void ReleaseAssets();

  // A game's props for the series (index from 0); their release.
  void Initialise(int32_t SeriesIdx);
  void Release();
  // Once a frame while the card game runs.
  void Update();

  void PlayCardAnim(tDeckType Deck, tCardType Card, tCardAnimType Anim);
  // The deck's card played last as not chosen is dealt again (the round's
  // winner's with the winning animation).
  void PlayReselect(tDeckType Deck, bool Winner);
  void PlayReselectToBox(tDeckType Deck);
  // The cards sent to the pile since the last call go into the deck's box.
  void PlayResolveToBox(tDeckType Deck);
  // AnimIndex is the box part (0 the body, 1 and 2 the flaps).
  void PlayBoxAnim(tDeckType Deck, tBoxAnimType Anim, uint32_t AnimIndex, bool InnerFlaps, float Speed);
  void PlayCelebrationCamAnim(uint32_t NumPlayers);
  bool IsAnyAnimationPlaying();
  // The cards lying on the table's pile.
  uint32_t GetNumCardsInResolvedState();
  void SetDeckVisible(tDeckType Deck, bool Visible);
  void SetAllCardsHidden(bool Hidden);

  // A deck's team colour, tTeamColour_Max for none: one team plays DECK3 in
  // its colour against the computer's DECK4 (Blue against a Red team, else
  // Red); two teams DECK3 and DECK4; three DECK1 to DECK3; four a deck each.
  static tGameSessionTeam::tTeamColour GetColour(tDeckType Deck);
};

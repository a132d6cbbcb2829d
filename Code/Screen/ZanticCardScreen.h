// The card game's card screen: its registrations at start-up, and what the
// card game's rules and states show on it.
//
//   tZanticCardScreen::DisplayHints(true, tZanticCardScreen::HINT_TEXT_CHOOSE_CARD);
//   tZanticCardScreen::AddPlayerHintIcon(1);     // deck 1's hand icon
//   tZanticCardScreen::UpdateRoundNumber();      // the rounds-left digits
//
// Main thread only, but InitialisePreLoad (the loading thread).
#pragma once

#include <cstdint>

class tZanticCardScreen {
 public:
  // The hint line's texts.
  enum HINT_TEXT : int32_t {
    HINT_TEXT_NONE = 0,
    HINT_TEXT_SELECTING_ATTACKER = 1,
    HINT_TEXT_ATTACKER_SELECTED = 2,
    HINT_TEXT_CHOOSE_STAT = 3,
    HINT_TEXT_CHOOSE_CARD = 4,
  };

  // Its registration before the screen files load (on the loading thread).
  static void InitialisePreLoad();
  // The functions its screen files name, registered before they load.
  static void InitialisePreScreenFunctions();

  // The hint line shown or hidden.
  static void DisplayHints(bool bShow, HINT_TEXT Hint);
  // A deck's hand icon on the hint line (player = deck number).
  static void AddPlayerHintIcon(int32_t Player);
  static void RemovePlayerHintIcon(int32_t Player);
  // The instructions' prompt.
  static void DisplayIntro(bool bShow);
  static void DisplayEndGamePrompt(bool bShow);
  // The screen's data for a new round.
  static void InitScreenDS();
  static void HideRoundNumbers();
  static void UpdateRoundNumber();
  static void DisplaySuddenDeath();
  static void DisplayWinningDeck();
};

// The card game's card screen: the data sources through which the screen
// description shows the table (card faces and backs, boxes, prompts, hint
// line, rounds left, winning deck), the select functions through which the
// players pick statistics and cards, and what the card game's rules and
// states show on it.
//
//   tZanticCardScreen::DisplayHints(true, tZanticCardScreen::HINT_TEXT_CHOOSE_CARD);
//   tZanticCardScreen::AddPlayerHintIcon(1);     // deck 1's hand icon
//   tZanticCardScreen::UpdateRoundNumber();      // the rounds-left digits
//
// The data sources and named functions are made once at start-up and kept
// for the run.  Main thread only, but InitialisePreLoad (the loading thread).
#pragma once

#include <cstdint>

#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"

class tMLBaseControl;
class tMLTableR;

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
  static constexpr int32_t NUM_PLAYERS = 4;
  static constexpr int32_t ICON_SIZE = 256;

  static constexpr const char* FRONT_DS_PATH = "//Menulib/Main/zantic/frontcardDS";
  static constexpr const char* BACK_DS_PATH = "//Menulib/Main/zantic/backcardDS";
  static constexpr const char* LEFT_BOX_DS_PATH = "//Menulib/Main/zantic/leftboxDS";
  static constexpr const char* RIGHT_BOX_DS_PATH = "//Menulib/Main/zantic/rightboxDS";
  static constexpr const char* SCREEN_DS_PATH = "//Menulib/Main/zantic/zascreenDS";
  static constexpr const char* STAT_FUNC_PATH = "//menulib/main/zantic/StatFunc";
  static constexpr const char* CARD_FUNC_PATH = "//menulib/main/zantic/CardFunc";

  // The card faces, one row per card on view.
  class tZanticCardFrontDS : public tMLDS {
   public:
    tZanticCardFrontDS(const char* pName, bool bRegister);
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
    int32_t GetNumIndices(int32_t Count) override;
  };
  // The card backs, rows in reverse order.
  class tZanticCardBackDS : public tMLDS {
   public:
    tZanticCardBackDS(const char* pName, bool bRegister);
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
    int32_t GetNumIndices(int32_t Count) override;
  };
  class tZanticLeftBoxDS : public tMLDS {
   public:
    tZanticLeftBoxDS(const char* pName, bool bRegister);
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
    int32_t GetNumIndices(int32_t Count) override;
  };
  class tZanticRightBoxDS : public tMLDS {
   public:
    tZanticRightBoxDS(const char* pName, bool bRegister);
    void SetIndex(int32_t Index, tMLTableR* pRowCtrl) override;
    int32_t GetNumIndices(int32_t Count) override;
  };
  // The prompts, hint line, round digits and winning deck.
  class tZanticScreenDS : public tMLDS {
   public:
    tZanticScreenDS(const char* pName, bool bRegister);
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
#if ORBIAN_RELEASE_BUILD
  // The disclaimer's prompt (lowering it keeps "DispDisclaimer").
  static void DisplayDisclaimer(bool bShow);
#endif
  static void DisplayEndGamePrompt(bool bShow);
  // The screen's data at a game's start and for a new round.
  static void ResetScreenDS();
  static void InitScreenDS();
  static void HideRoundNumbers();
  static void UpdateRoundNumber();
  static void DisplaySuddenDeath();
  static void DisplayWinningDeck();
  static void UpdateWinningDeckPosition();

  // The select functions of the statistics and of the card backs.
  static void StatSelected(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);
  static void CardSelected(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void* pData);

  // Every display operation the rules and states ask for goes through here
  // first, named with its arguments ("DisplayHints 1 3"); the tests listen
  // through it.
  typedef void (*tCallTrace)(const char* pCall);
  static void SetCallTrace(tCallTrace pTrace) { s_pCallTrace = pTrace; }
  static tCallTrace s_pCallTrace;

  static tZanticCardFrontDS* m_pFrontCardDS;
  static tZanticCardBackDS* m_pBackCardDS;
  static tZanticLeftBoxDS* m_pLeftBoxDS;
  static tZanticRightBoxDS* m_pRightBoxDS;
  static tZanticScreenDS* m_pZanticScreenDS;
  static bool m_bDisplayRoundsLeft;
  static bool m_bDisplayWinningDeck;
  static bool m_bDisplayingIcons[NUM_PLAYERS];
  // The hand icons' markups (the icon variables point at them).
  static char m_szPlayerIcons[NUM_PLAYERS][ICON_SIZE];
};

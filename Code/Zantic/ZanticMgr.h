// The card game's rules: the decks of the `Zantic` card game, the caller
// roulette, the players' choices, the comparisons of a round, the end of the
// game and its results.  The card-game states drive it step by step; the
// card-game screen feeds it the players' choices and reads the table from it.
//
//   tZanticMgr* pMgr = tZanticMgr::Instance();
//   pMgr->SetSeries(0);                              // series select
//   pMgr->SetGameLength(tZanticMgr::GAME_LEN_SHORT); // quiz start's length choice
//   pMgr->CreateGame();                              // the session's teams get their decks
//   pMgr->InitCallerSelection();
//   while (!pMgr->UpdateCallerSelection()) ...       // once a frame: the roulette
//   pMgr->StartNewRound();
//   ...                                              // choices, InitCardCompare, CompareNextCards,
//   ...                                              // DropCard, UpdatePlayerCards, IsGameOver
//   pMgr->UpdatePlayerStats();                       // the results go to the progression
//   pMgr->ReleaseGame();
//
// Decks are numbered 0 to GetNumDecks() - 1; a deck's place on the table is
// its deck type (the deck number, plus 2 with two decks).  The value 4 stands
// for none wherever a deck number, a deck type or a selection is expected.
// The caller's selection is a statistic 0-3; any other deck's is a card
// position, 0 its top card and 1 its second card.  Per-deck operations on a
// deck the game does not have (or while no game exists) answer as for a deck
// outside the game: false, 4 or 0, and do nothing.
//
// The singleton is built on first use and never destroyed; its 30 cards live
// in it, the packs of a game are claimed by CreateGame and freed by
// ReleaseGame.  Main thread only.
#pragma once

#include <cstdint>

#include "QF2D/QF2DTypes.h"
#include "QFMaths/QFMatrix.h"
#include "Zantic/ZanticAnimControl.h"

class tGameSessionTeam;
class tLMFile;
class tDBSeries;

// One playing card.
class tZanticCard {
 public:
  static constexpr int32_t NUM_STATS = 4;
  static constexpr int32_t PATH_SIZE = 256;

  // Statistics outside 0 to 3 are ignored (and read as 0.0).
  void SetStat(int32_t nStat, float fVal);
  float GetStat(int32_t nStat) const;
  void SetFactFileID(int32_t ID) { m_nFactfileID = ID; }
  int32_t GetFactFileID() const { return m_nFactfileID; }

  char m_szCardImage[PATH_SIZE] = {};  // asset path of the picture; empty: none
  tQF2DBox m_ImageBox = {{0.0f, 0.0f}, {1.0f, 1.0f}};  // the part of the picture shown
  float m_Stats[NUM_STATS] = {};  // in the order of the series' card template
  int32_t m_nFactfileID = -1;
};

// One deck.
class tZanticPack {
 public:
  enum tZanticSelection : int32_t {
    ZANTIC_OPTION_ONE = 0,
    ZANTIC_OPTION_TWO = 1,
    ZANTIC_OPTION_THREE = 2,
    ZANTIC_OPTION_FOUR = 3,
    ZANTIC_OPTION_MAX = 4,  // no selection yet
  };
  static constexpr int32_t MAX_CARDS = 30;
  static constexpr int32_t DIGIT_SIZE = 256;

  char m_szDigit1[DIGIT_SIZE] = {};  // units digit picture of the card count
  char m_szDigit2[DIGIT_SIZE] = {};  // tens digit picture
  bool m_bIsAI = false;
  bool m_bLastCardPlaced = false;  // played its last card this round, or won back after it
  bool m_bIsEliminated = false;
  bool m_bIsEliminateAnimPlayed = false;  // its elimination was shown (and placed)
  bool m_bCardsLost = false;              // lost (or drew) at least one round
  bool m_bMadeSelection = false;
  tGameSessionTeam* m_pTeam = nullptr;  // null for the computer's deck
  tZanticSelection m_ePlayerSelection = ZANTIC_OPTION_MAX;
  int32_t m_nPlacing = 0;        // final place, 1 first; 0 while unplaced
  int32_t m_nNumCards = 0;       // 0 to 30
  int32_t m_nPrevCardCount = -1;  // the count last made into digit pictures
  int32_t m_nTopCard = 0;         // start of the list: always 0
  int32_t m_aCardIdx[MAX_CARDS] = {};  // indices of the manager's cards, top first
  tZanticAnimControl::tCardType m_eSelectedCard = tZanticAnimControl::FRONT;
  tZanticAnimControl::tCardType m_eUnSelectedCard = tZanticAnimControl::BACK;
};

// One comparison of two cards.
class tCardComparePass {
 public:
  static constexpr int32_t DIGIT_SIZE = 256;

  // The compared values' units, tens and hundreds digit pictures.
  char m_szCard1Digit1[DIGIT_SIZE] = {};
  char m_szCard1Digit2[DIGIT_SIZE] = {};
  char m_szCard1Digit3[DIGIT_SIZE] = {};
  char m_szCard2Digit1[DIGIT_SIZE] = {};
  char m_szCard2Digit2[DIGIT_SIZE] = {};
  char m_szCard2Digit3[DIGIT_SIZE] = {};
  bool m_bShowPlayerElimination = false;
  int32_t m_nCompareCardOne = -1;  // the holder's card; -1 until the pass happens
  int32_t m_nCompareCardTwo = -1;  // the challenger's
  int32_t m_nCompareStatOne = 0;   // the compared values as whole numbers
  int32_t m_nCompareStatTwo = 0;
  int32_t m_nEliminatedCard = -1;  // the card that lost; -1 on a tie
  int32_t m_eEliminatedPlayer = 4;  // the deck that lost; 4 on a tie
};

// The comparisons of the current round.
class tCardCompare {
 public:
  static constexpr int32_t MAX_PASSES = 6;

  bool m_bNewCardShown = false;
  bool m_abCardEliminated[4] = {};  // by deck: its card lost this round
  bool m_abCardShown[4] = {};
  bool m_abCardTied[4] = {};
  bool m_abCardDropped[4] = {};  // its card went to the pile
  int32_t m_nNumPasses = 0;
  tCardComparePass m_ComparePass[MAX_PASSES];
};

// The roulette that chooses the first caller.
class tCallerSelection {
 public:
  bool m_bHighlightingDeck = false;  // a highlight is due
  float m_fAnimSpeed = 1.2f;
  int32_t m_nHighlightDeck = 0;
  int32_t m_nTimeBetweenDeckHighlight = 200;     // ms left until the next highlight
  int32_t m_nMaxTimeBetweenDeckHighlight = 200;  // ms
  uint32_t m_nLastUpdate = 0;                    // ms since start-up
};

class tZanticMgr {
 public:
  typedef tZanticAnimControl::tDeckType tDeckType;
  typedef tZanticAnimControl::tCardType tCardType;

  // The length of a card game.
  enum tGameLength : int32_t { GAME_LEN_SHORT = 0, GAME_LEN_MEDIUM = 1, GAME_LEN_LONG = 2, GAME_LEN_MAX = 3 };
  // The number of teams minus one, and a deck number (4: none).
  enum tZanticPlayers : int32_t {
    ZANTIC_ONE_PLAYER = 0,
    ZANTIC_TWO_PLAYERS = 1,
    ZANTIC_THREE_PLAYERS = 2,
    ZANTIC_FOUR_PLAYERS = 3,
    ZANTIC_MAX_PLAYERS = 4,
  };
  // Where the mascot stands in the card game: the upper or the lower deck slot.
  enum tMascotPosition : int {
    MASCOT_POS_TOP = 0,
    MASCOT_POS_BOTTOM = 1,
  };
  enum tHintTextState : int32_t {
    HINT_TEXT_NONE = 0,
    HINT_TEXT_SELECTING_ATTACKER = 1,
    HINT_TEXT_SELECTED_ATTACKER = 2,
    HINT_TEXT_CALLER = 3,
    HINT_TEXT_PLAYER = 4,
    HINT_TEXT_MAX = 5,
  };

  static constexpr int32_t MAX_CARDS = 30;
  static constexpr int32_t NUM_STATS = 4;
  static constexpr int32_t MAX_DECKS = 4;
  static constexpr int32_t NONE = 4;
  static constexpr int32_t NUM_SLOTS = 32;
  // Rounds of each game length; -1: no limit.
  static constexpr int32_t anNumRounds[GAME_LEN_MAX] = {20, 40, -1};
  // The hint clock's limits.
  static constexpr uint32_t HINT_PLAYER_MS = 5000;
  static constexpr uint32_t HINT_IDLE_MS = 15000;
  // The roulette.
  static constexpr float ROULETTE_START_SPEED = 1.2f;
  static constexpr float ROULETTE_LAST_SPEED = 0.6f;
  static constexpr float ROULETTE_SLOWING = 0.35f;
  static constexpr int32_t ROULETTE_START_GAP_MS = 200;
  static constexpr int32_t ROULETTE_GROWTH_MS = 200;
  static constexpr uint32_t ROULETTE_STEP_MS = 10;
  // Names.
  static constexpr const char* CARD_IMAGE_GROUP = "//zantic/images";
  static constexpr const char* CARD_IMAGE_PACKAGE = "//images/zantic1_";
  static constexpr const char* DIGIT_PREFIX = "{//gui/ingame/zantic_digit_";

  static tZanticMgr* Instance();

  // --- Set-up, before the card-game screen opens ---
  void SetSeries(int32_t nSeries) { m_nSeries = nSeries; }
  int32_t GetSeries() const { return m_nSeries; }
  // A length outside the three is reported and ignored.
  void SetGameLength(tGameLength eGameLength);
  tGameLength GetGameLength() const { return m_eGameLength; }
  // The series' cards that the active profile has unlocked.
  static int32_t GetNumTrumpCards(int32_t nSeries);

  // --- The game ---
  // Nothing with fewer than one or more than four participating teams.
  void CreateGame();
  void ReleaseGame();
  bool IsGameRunning() const { return m_bGameRunning; }
  // Every deck holds a card and the cards have a statistic to compare: the
  // game can be played.  False for a game not created.
  bool IsGameDealt() const { return m_bGameRunning && m_bCardsDealt; }
  int32_t GetNumDecks() const { return m_nNumDecks; }
  int32_t GetNumCards() const { return m_nNumCards; }
  // 4 for a deck number outside the game.
  tDeckType GetDeckType(int32_t nDeckNum) const;
  // The deck number of a deck type; 4 for a place without a deck.
  int32_t GetDeckNum(tDeckType eDeckType) const;
  tZanticPlayers GetPlayerInControl() const { return m_ePlayerInControl; }
  // The mascot's slot correction (nothing in the game requests it but the
  // tests, through the seam below).
  bool IsPosCorrectionNeeded() const { return m_PosCorrectionNeeded; }
  void ClearPosCorrectionNeeded() { m_PosCorrectionNeeded = false; }
  void SetPosCorrectionNeededForTest(bool bNeeded);
  // The last round's winner until the next round starts; 4 otherwise.
  tZanticPlayers GetLastRoundWinner() const { return m_eRoundWinner; }
  int32_t GetRoundNumber() const { return m_nRoundNumber; }
  int32_t GetRoundsLeft() const { return m_nNumRoundsLeft; }
  // The winning deck as a deck type; 4 until the game is over.
  int32_t GetGameWinner() const { return m_eGameWinner; }
  bool IsWinnerAI() const;
  bool IsDeckAIControlled(uint32_t i) const;
  int32_t GetPlayerCardsRemaining(int32_t nDeck) const;
  bool GetLastCardPlaced(int32_t nDeckNum) const;
  bool IsPlayerEliminated(tZanticPlayers eDeck) const;
  bool IsPlayerEliminateAnimPlayed(tZanticPlayers eDeck) const;
  int32_t GetPlacing(int32_t nDeck) const;
  bool AreButtonsReversed() const { return m_bButtonsReversed; }
  // The deck's record (null for a deck outside the game), for the screen
  // and the checks of the tests.
  const tZanticPack* GetPack(int32_t nDeck) const;
  const tZanticCard* GetCard(int32_t nCardIdx) const;
  // The pile of the round's and the drawn rounds' cards, in dropping order.
  int32_t GetDroppedCardPileSize() const { return m_nDroppedCardPileSize; }
  int32_t GetDroppedCard(int32_t n) const;
  // The template's statistics in play (0 to 4) and their largest values.
  int32_t GetNumTemplateStats() const { return m_nNumTemplateStats; }
  float GetMaxValue(int32_t nStat) const;

  // --- The caller roulette ---
  void InitCallerSelection();
  // Once a frame; true when it has stopped on the caller.
  bool UpdateCallerSelection();

  // --- Selections ---
  void SetCanSelect(bool bCanSelect, bool bCallerOnly);
  bool CanCallerSelect() const { return m_bCanCallerSelect; }
  bool CanPlayerSelect() const { return m_bCanPlayerSelect; }
  void ResetPlayerSelection();
  void ResetDeckBoolSelection();
  bool HasCallerMadeSelection();
  bool HavePlayersMadeSelections();
  int32_t GetPlayerSelection(tZanticPlayers eDeck) const;
  void SetSelectedCard(tZanticPlayers eDeck, tCardType eCard);
  tCardType GetSelectedCard(tZanticPlayers eDeck) const;
  // Some member of some deck released the A button this frame (with no deck,
  // any menu user).
  bool Proceed() const;
  // The computer's choices for a deck: a statistic 0-3, a card position 0-1.
  int32_t GetAIOption(int32_t nDeckNum) const;
  int32_t GetAICard(int32_t nDeckNum) const;

  // --- Input from the screen (by menu-library user index) ---
  bool HasPlayerMadeSelection(int32_t nControlIdx) const;
  bool IsPlayerInControl(int32_t nControlIdx) const;
  bool IsUsersCard(int32_t nUser, int32_t nCardIdx) const;
  void SetStatPlayerSelection(int32_t nControlIdx, int32_t nSelection);
  // By button: 0 the top card, 3 the second card.
  void SetCardPlayerSelection(int32_t nControlIdx, int32_t nSelection);
  // By pointer (bCardIdx): the card of a table slot; else as by button.
  void SetCardPlayerSelection(int32_t nControlIdx, int32_t nCardIdx, bool bCardIdx);

  // --- A round ---
  void StartNewRound();
  void InitCardCompare();
  int32_t GetNextCardComparePlayer() const;
  bool PlayerCardShown(tZanticPlayers eDeck) const;
  void ShowPlayerCard(tZanticPlayers eDeck);
  bool NewCardShown() const { return m_CardCompare.m_bNewCardShown; }
  void CompareNextCards();
  bool CardCompareFinished() const;
  int32_t GetNumComparisonsLeft() const { return m_nNumDecks - m_CardCompare.m_nNumPasses - 1; }
  int32_t GetNumPasses() const { return m_CardCompare.m_nNumPasses; }
  const tCardComparePass* GetComparePass(int32_t nPass) const;
  int32_t GetCompareEliminatedPlayer() const;
  void ShowPlayerElimination();
  bool IsMainPlayerStillInRound() const;
  int32_t GetNextDropCard() const;
  void DropCard(tZanticPlayers eDeck);
  bool IsCardDropped(int32_t nDeck) const;
  int32_t GetRoundWinner() const;
  void UpdatePlayerCards();
  void SetCardsResolved() { m_bCardsResolved = true; }
  bool CardsResolved() const { return m_bCardsResolved; }

  // --- The end ---
  bool IsGameOver();
  void SetEliminateAnimPlayed(tZanticPlayers eDeck, bool bPlayed);
  // Ranks the decks not yet placed by their cards (equal counts share a
  // place) and moves the earlier eliminations up over the shared places.
  void SetPlacings();
  void UpdatePlayerStats();
  void DisplayEndGameMsg(bool bDisplay);

  // --- The mascot's place ---
  void SetMascotPos(tMascotPosition ePos) { m_eMascotPos = ePos; }
  tMascotPosition GetMascotPos() const { return m_eMascotPos; }

  // --- The table view ---
  // Slots on view: two a deck, less one while the table's pile is empty.
  int32_t GetNumCardsOnView() const;
  // A slot's deck type and card position; for the pile slot *pbResolveStack
  // and whether the pile holds cards; false for a slot beyond the table.
  bool GetPlacement(int32_t nCardIdx, tDeckType* peDeckType, tCardType* peCardType, bool* pbResolveStack) const;
  // The deck number of a slot; 4 for the pile and slots beyond the table.
  int32_t GetSlotDeck(int32_t nCardIdx, tCardType* peCardType) const;
  // Card 1 or 2 of the current pass: the digit pictures of the value.
  void UpdateCompareDigits(int32_t nCompareCard, int32_t nStatVal);
  // The card index a slot shows: the pile's last (bFront) or first card
  // dropped, a deck's top card, or its second card (its top card once the
  // round's cards were taken away).  False and -1 for an empty slot.
  bool GetCardNumber(int32_t nCardIdx, int32_t* pnCardNumber, bool bFront) const;
  // The slot's card differs from the one it showed last (remembered); an
  // empty slot is remembered as -1 and answers false.
  bool HasCardNumChanged(int32_t nCardIndex);
  const char* GetCardTitle(int32_t nCardIdx, bool bFront) const;
  // The card's picture, only once the pictures are loaded.
  const char* GetCardImage(int32_t nCardIdx, bool bFront) const;
  bool GetCardImageRect(int32_t nCardIdx, tQF2DBox* pImageBox) const;
  const char* GetStatText(int32_t nCardIdx, int32_t nStat) const;
  int32_t GetStatNum(int32_t nCardIdx, int32_t nStat) const;
  // Whether a side of a slot's card may be clicked now.
  bool IsActive(int32_t nCardIdx, tCardType eCardSide) const;
  // 3 for a second-card slot, 0 otherwise.
  int32_t GetCardButton(int32_t nCardIdx) const;
  // --- Comparisons on the table ---
  int32_t GetCompareStat() const;
  bool GetIsCardBeingCompared(int32_t nCardIdx) const;
  bool GetIsCardEliminated(int32_t nCardIdx) const;
  // Digit 1, 2 or 3 of the slot's compared value, or null.
  const char* GetCompareDigit(int32_t nCardIdx, int32_t nDigit) const;
  // 2 below 100, else 3; 0 when the card was not compared.
  int32_t DisplayDigits(int32_t nCardIdx) const;
  bool IsCompareNumNegative(int32_t nCardIdx) const;
  // --- Boxes ---
  int32_t GetNumLeftBoxes() const { return m_nNumDecks >= 3 ? 2 : 1; }
  int32_t GetNumRightBoxes() const { return m_nNumDecks >= 4 ? 2 : 1; }
  tDeckType GetDeckFromIdx(int32_t nBoxIdx, bool bLeft) const;
  // The box's digit pictures follow its deck's card count; false for a
  // box without a deck.
  bool UpdateBoxDigits(int32_t nBoxIdx, bool bLeft);
  const char* GetBoxDigit(int32_t nBoxIdx, bool bLeft, int32_t nDigit) const;
  // --- Where the 2D parts lie on the 3D table ---
  bool GetCardMatrix(int32_t nCardIdx, msmatrix* pmResult, bool bFront) const;
  bool GetBoxMatrix(int32_t nBoxIdx, msmatrix* pmResult, bool bLeft) const;
  bool GetWinningBoxMatrix(msmatrix* pmResult) const;
  // Card-face scales and offsets on the table.
  static constexpr float CARD_FRONT_SCALE = 0.25f;
  static constexpr float CARD_BACK_SCALE = 0.375f;
  static constexpr float CARD_LIFT = 0.7f;
  static constexpr float BOX_SCALE = 0.4f;
  static constexpr float BOX_LIFT = 26.0f;

  // --- Hints ---
  void DisplaySelectStatAttackerHint();
  void DisplayCallerHint();
  void DisplayPlayerHint();
  void DisplayUnseenHint();
  void RemoveHintText();
  void UpdateHintTextIcons();
  void UpdateHintText(bool bIntro);
  bool DisplaySpacer() const;
  tHintTextState GetHintTextState() const { return m_eHintTextState; }

  // --- The card pictures ---
  void LoadAssets();
  // The picture package's load has ended (loaded or not).
  bool IsFileLoaded();
  void ReleaseAssets();
  bool AreImagesLoaded() const { return m_bImagesLoaded; }

  // A statistic value as the whole number that is compared and shown: NaN is
  // 0, and the value is clamped to +-2,147,483,647 before truncation.
  static int32_t WholeValue(float fValue);

  // Every sound of the card game (rules and states) goes through here; the
  // trace, when set, hears each name first (the tests listen through it).
  typedef void (*tSoundTrace)(const char* pName);
  static void SetSoundTrace(tSoundTrace pTrace) { s_pSoundTrace = pTrace; }
  static void PlaySound(const char* pName);

 private:
  tZanticMgr() = default;
  tZanticMgr(const tZanticMgr&) = delete;
  tZanticMgr& operator=(const tZanticMgr&) = delete;

  tZanticPack* Pack(int32_t nDeck);
  const tZanticPack* Pack(int32_t nDeck) const { return GetPack(nDeck); }
  // Whether the deck is a team's with a member that is menu user nControlIdx.
  bool HasMember(const tZanticPack& rPack, int32_t nControlIdx) const;
  // The card index a deck's card position holds, or -1.
  int32_t CardAt(const tZanticPack& rPack, int32_t nPos) const;
  // The card index of the deck's chosen card, or -1.
  int32_t SelectedCardIndex(int32_t nDeck) const;
  void SetSelection(tZanticPack& rPack, int32_t nSelection, tCardType eCard);
  void PlayRibbit(const tZanticPack& rPack) const;
  // The deck a card pick by that user goes to, or null.
  tZanticPack* PickingPack(int32_t nControlIdx, int32_t nDeck);
  void DistributeCards();
  void BuildCards(const tDBSeries* pSeries);
  void DealCards();
  int32_t CompareHolder() const;
  void RemoveCard(tZanticPack& rPack, int32_t nPos);
  void ClearPasses();
  void PlayBoxAnimParts(int32_t nDeck, tZanticAnimControl::tBoxAnimType eAnim, float fSpeed) const;
  uint32_t TablePile() const;
  // The first pass of the round that compared a card: the pass and whether
  // the card was its first (1) or second (2); null when none.
  const tCardComparePass* FindPass(int32_t nCard, int32_t* pnWhich) const;
  // The fact file of the card a slot shows.
  const class tDBFactFile* SlotFactFile(int32_t nCardIdx, bool bFront) const;

 public:
  // Fields in the order of the design.
  bool m_bEndRoundUpdated = false;  // the end-of-game test ran this round
  bool m_bShownCallerHint = false;
  bool m_bShownPlayerHint = false;
  bool m_bGameOver = false;
  bool m_bGameRunning = false;
  bool m_bShowTopCardAsSecond = false;  // the round's cards were taken away
  bool m_bCanCallerSelect = false;
  bool m_bCanPlayerSelect = false;
  bool m_bCardsResolved = false;  // the round's cards were given out
  bool m_bButtonsReversed = false;
  tGameLength m_eGameLength = GAME_LEN_SHORT;
  int32_t m_nNumRoundsLeft = 0;  // -1: no limit
  int32_t m_nPlacing = 0;        // the place the next eliminated deck receives
  int32_t m_nSeries = 0;
  int32_t m_nDroppedCardPileSize = 0;
  int32_t m_nNumCards = 0;
  int32_t m_nNumDecks = 0;
  int32_t m_nRoundNumber = 0;  // rounds finished
  uint32_t m_nPlayerSelectionBeginTime = 0;
  tHintTextState m_eHintTextState = HINT_TEXT_NONE;
  int32_t m_anStatIDs[NUM_STATS] = {-1, -1, -1, -1};
  float m_fMaxValues[NUM_STATS] = {};
  int32_t m_aDroppedCardPile[MAX_CARDS] = {};
  tZanticCard m_aCards[MAX_CARDS];
  tZanticPack* m_Decks = nullptr;
  tZanticPlayers m_ePlayers = ZANTIC_ONE_PLAYER;
  tZanticPlayers m_ePlayerInControl = ZANTIC_ONE_PLAYER;
  tZanticPlayers m_eRoundWinner = ZANTIC_MAX_PLAYERS;
  int32_t m_eGameWinner = NONE;
  tCardCompare m_CardCompare;
  tMascotPosition m_eMascotPos = MASCOT_POS_BOTTOM;
  bool m_bImagesLoaded = false;
  bool m_bTieBreak = false;  // the previous round was drawn
  tLMFile* m_pCardImages = nullptr;
  tCallerSelection m_CallerSelection;
  int32_t m_anCardNumbers[NUM_SLOTS] = {};  // the card each table slot showed last
  bool m_PosCorrectionNeeded = false;  // the frog's card-game slot wants the slide

 private:
  // The cards were dealt: every deck got a card and the template has a
  // statistic (a game without is over before its first round).
  bool m_bCardsDealt = false;
  // The template's statistics in play (0 to 4).
  int32_t m_nNumTemplateStats = 0;
  // The picture package's load has ended (loaded, failed, or never
  // requested for want of a loading manager).
  bool m_bImagesEnded = false;

  static tSoundTrace s_pSoundTrace;
};

// What the card-game table shows of the rules: the slots of the cards on
// view, the compared values' digits, the hints and the series' card pictures.
#include <cstdio>
#include <cstdlib>

#include "DB/DBFactFile.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "LoadingManager/LoadingManager.h"
#include "MenuLib/MLControl3.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "Screen/ZanticCardScreen.h"
#include "Session/GameSession.h"
#include "Zantic/ZanticMgr.h"

// --- The table ---

int32_t tZanticMgr::GetNumCardsOnView() const {
  // With four decks this gives 7 slots while the pile is empty and 8 once it holds a card; with
  // two decks, 3 or 4. The caller gives up one slot and a filled pile adds one, so this count has
  // to stay in step with the mapping in GetPlacement.
  if (!m_Decks) return 0;
  return 2 * m_nNumDecks - (TablePile() == 0 ? 1 : 0);
}

// Two slots per deck, front then back, and the pile right after the last deck. With four decks and
// deck 1 calling, index 2 is deck 1's front, index 3 skips to slot 4 (deck 2's front) and index 7
// becomes slot 8, the pile. True only says that the place exists; whether a card lies there is for
// GetCardNumber to find out.
bool tZanticMgr::GetPlacement(int32_t nCardIdx, tDeckType* peDeckType, tCardType* peCardType,
                              bool* pbResolveStack) const {
  if (pbResolveStack) *pbResolveStack = false;
  if (!m_Decks || nCardIdx < 0) return false;
  // The caller shows only its top card: the slots after it move up by one.
  int32_t Slot = nCardIdx;
  if (Slot > 2 * m_ePlayerInControl) ++Slot;
  if (Slot == 2 * m_nNumDecks) {
    // The pile belongs to no deck, so the deck type and card type are left unwritten here. Callers
    // have to look at pbResolveStack before they use either of them.
    if (pbResolveStack) *pbResolveStack = true;
    return TablePile() > 0;
  }
  if (Slot > 2 * m_nNumDecks) return false;
  if (peDeckType) *peDeckType = GetDeckType(Slot / 2);
  if (peCardType) *peCardType = static_cast<tCardType>(Slot % 2);
  return true;
}

// Narrows GetPlacement to the decks: the pile counts as NONE, since its placement can succeed
// without a deck type having been set. The card type is written only when a deck slot was found.
int32_t tZanticMgr::GetSlotDeck(int32_t nCardIdx, tCardType* peCardType) const {
  tDeckType eDeckType;
  bool bResolveStack = false;
  if (!GetPlacement(nCardIdx, &eDeckType, peCardType, &bResolveStack) || bResolveStack) return NONE;
  return GetDeckNum(eDeckType);
}

// A card is the user's when the user's port matches any member of the deck's team, so team mates
// at one deck all own its cards. Computer decks, decks without a team and the pile belong to
// nobody.
bool tZanticMgr::IsUsersCard(int32_t nUser, int32_t nCardIdx) const {
  const tZanticPack* pPack = GetPack(GetSlotDeck(nCardIdx, nullptr));
  if (!pPack || pPack->m_bIsAI || !pPack->m_pTeam) return false;
  const int32_t Port = tMenuLib::GetCurrentUser(nUser);
  if (Port < 0) return false;
  for (int32_t n = 0; n < pPack->m_pTeam->GetCount(); ++n) {
    const tGameSessionTeam::tParticipant* pMember = pPack->m_pTeam->GetMember(n);
    if (pMember && pMember->m_QFInputUser == Port) return true;
  }
  return false;
}

// Writes into the pass at index m_nNumPasses, the one after those already counted, so the digits
// must be written before that count is raised. The sign is dropped here; IsCompareNumNegative
// supplies it from the pass's stored value.
void tZanticMgr::UpdateCompareDigits(int32_t nCompareCard, int32_t nStatVal) {
  // The count doubles as the index below, so a full table of passes has to return before the array
  // is touched.
  if (m_CardCompare.m_nNumPasses >= tCardCompare::MAX_PASSES) return;
  tCardComparePass& rPass = m_CardCompare.m_ComparePass[m_CardCompare.m_nNumPasses];
  char* pUnits;
  char* pTens;
  char* pHundreds;
  if (nCompareCard == 1) {
    pUnits = rPass.m_szCard1Digit1;
    pTens = rPass.m_szCard1Digit2;
    pHundreds = rPass.m_szCard1Digit3;
  } else if (nCompareCard == 2) {
    pUnits = rPass.m_szCard2Digit1;
    pTens = rPass.m_szCard2Digit2;
    pHundreds = rPass.m_szCard2Digit3;
  } else {
    return;
  }
  // The magnitude in 64 bits, so even the most negative value has one.
  const int64_t Magnitude = std::llabs(static_cast<int64_t>(nStatVal));
  int32_t Hundreds = 9, Tens = 9, Units = 9;  // three digits cannot show 1,000 or more
  if (Magnitude < 1000) {
    const int32_t Value = static_cast<int32_t>(Magnitude);
    // For 345: hundreds 3, tens (345 - 300) / 10 = 4, units 345 - 40 - 300 = 5. A value of -57
    // gives 0, 5 and 7, and 1,200 keeps the 9, 9, 9 set above.
    Hundreds = Value / 100;
    Tens = (Value - 100 * Hundreds) / 10;
    Units = Value - 10 * Tens - 100 * Hundreds;
  }
  std::snprintf(pUnits, tCardComparePass::DIGIT_SIZE, "%s%d}", DIGIT_PREFIX, Units);
  std::snprintf(pTens, tCardComparePass::DIGIT_SIZE, "%s%d}", DIGIT_PREFIX, Tens);
  std::snprintf(pHundreds, tCardComparePass::DIGIT_SIZE, "%s%d}", DIGIT_PREFIX, Hundreds);
}

// The common lookup behind titles, pictures, stats and comparisons. True guarantees a number from
// 0 to MAX_CARDS - 1, which the callers use as an index into m_aCards without a check of their
// own. On failure the output holds -1.
bool tZanticMgr::GetCardNumber(int32_t nCardIdx, int32_t* pnCardNumber, bool bFront) const {
  if (pnCardNumber) *pnCardNumber = -1;
  tDeckType eDeckType;
  tCardType eCardType = tZanticAnimControl::FRONT;
  bool bResolveStack = false;
  if (!GetPlacement(nCardIdx, &eDeckType, &eCardType, &bResolveStack)) return false;
  int32_t Card = -1;
  if (bResolveStack) {
    if (m_nDroppedCardPileSize <= 0 || m_nDroppedCardPileSize > MAX_CARDS) return false;
    // bFront matters for the pile alone: the front is the card dropped last, the back the one at
    // the bottom. With five cards dropped, these are entries 4 and 0.
    Card = m_aDroppedCardPile[bFront ? m_nDroppedCardPileSize - 1 : 0];
  } else {
    const tZanticPack* pPack = GetPack(GetDeckNum(eDeckType));
    if (!pPack) return false;
    // A back slot normally shows the deck's second card. While m_bShowTopCardAsSecond is set it
    // shows the top card instead, so both of the deck's slots give the same number.
    const bool bSecond = eCardType == tZanticAnimControl::BACK && !m_bShowTopCardAsSecond;
    // A position beyond the deck's cards holds none: the slot is empty.
    Card = CardAt(*pPack, bSecond ? 1 : 0);
  }
  if (Card < 0 || Card >= MAX_CARDS) return false;
  if (pnCardNumber) *pnCardNumber = Card;
  return true;
}

// Meant for polling: it remembers the number last seen in the slot and reports a change once. If
// the slot held 12 and now holds 30, the first call returns true and the next one false.
bool tZanticMgr::HasCardNumChanged(int32_t nCardIndex) {
  if (nCardIndex < 0 || nCardIndex >= NUM_SLOTS) return false;
  int32_t Card = -1;
  if (!GetCardNumber(nCardIndex, &Card, true)) {
    // Forgetting the number of an emptied slot makes the next card there count as a change, even
    // if it is the same card as before.
    m_anCardNumbers[nCardIndex] = -1;
    return false;
  }
  if (m_anCardNumbers[nCardIndex] == Card) return false;
  m_anCardNumbers[nCardIndex] = Card;
  return true;
}

const tDBFactFile* tZanticMgr::SlotFactFile(int32_t nCardIdx, bool bFront) const {
  int32_t Card = -1;
  if (!GetCardNumber(nCardIdx, &Card, bFront)) return nullptr;
  return tDBPackage::Get().GetFactFileByID(m_aCards[Card].GetFactFileID());
}

const char* tZanticMgr::GetCardTitle(int32_t nCardIdx, bool bFront) const {
  const tDBFactFile* pFact = SlotFactFile(nCardIdx, bFront);
  return pFact ? pFact->GetName() : nullptr;
}

// No picture is handed out before the package has loaded, nor for a card whose image name is
// empty, so callers must be ready for null at any time.
const char* tZanticMgr::GetCardImage(int32_t nCardIdx, bool bFront) const {
  int32_t Card = -1;
  if (!m_bImagesLoaded || !GetCardNumber(nCardIdx, &Card, bFront)) return nullptr;
  return m_aCards[Card].m_szCardImage[0] ? m_aCards[Card].m_szCardImage : nullptr;
}

// There is no side to choose: for the pile this is the box of the card on top. On failure the
// caller's box keeps its old contents.
bool tZanticMgr::GetCardImageRect(int32_t nCardIdx, tQF2DBox* pImageBox) const {
  int32_t Card = -1;
  if (!m_bImagesLoaded || !pImageBox || !GetCardNumber(nCardIdx, &Card, true)) return false;
  *pImageBox = m_aCards[Card].m_ImageBox;
  return true;
}

const char* tZanticMgr::GetStatText(int32_t nCardIdx, int32_t nStat) const {
  if (nStat < 0 || nStat >= NUM_STATS) return nullptr;
  const tDBFactFile* pFact = SlotFactFile(nCardIdx, true);
  if (!pFact || pFact->GetNumStats() <= 0) return nullptr;
  // The name comes from the game's own list of stats, not from the card. The card merely has to
  // have a fact file with at least one stat for the text to appear.
  const tDBStat* pStat = tDBPackage::Get().GetStatByID(m_anStatIDs[nStat]);
  return pStat ? pStat->GetName() : nullptr;
}

// An empty slot gives 0, which looks the same as a real value of 0; use GetCardNumber where the
// difference matters.
int32_t tZanticMgr::GetStatNum(int32_t nCardIdx, int32_t nStat) const {
  int32_t Card = -1;
  if (!GetCardNumber(nCardIdx, &Card, true)) return 0;
  return WholeValue(m_aCards[Card].GetStat(nStat));
}

// Tells whether a side of the card is open for a choice now. The caller's deck answers on the
// front side and the other decks on the back, each under its own permission flag. A computer deck,
// or one that has already chosen, is closed.
bool tZanticMgr::IsActive(int32_t nCardIdx, tCardType eCardSide) const {
  if (!m_bCanCallerSelect && !m_bCanPlayerSelect) return false;
  tCardType eCardType = tZanticAnimControl::FRONT;
  const int32_t Deck = GetSlotDeck(nCardIdx, &eCardType);
  const tZanticPack* pPack = GetPack(Deck);
  if (!pPack || pPack->m_bIsAI || pPack->m_bMadeSelection) return false;
  const bool bCaller = Deck == m_ePlayerInControl;
  if (bCaller ? !m_bCanCallerSelect : !m_bCanPlayerSelect) return false;
  // ZANTIC_OPTION_MAX stands for no choice yet; any other value closes the deck.
  if (pPack->m_ePlayerSelection != tZanticPack::ZANTIC_OPTION_MAX) return false;
  return bCaller ? eCardSide == tZanticAnimControl::FRONT : eCardSide == tZanticAnimControl::BACK;
}

int32_t tZanticMgr::GetCardButton(int32_t nCardIdx) const {
  tDeckType eDeckType;
  tCardType eCardType = tZanticAnimControl::FRONT;
  bool bResolveStack = false;
  if (!GetPlacement(nCardIdx, &eDeckType, &eCardType, &bResolveStack) || bResolveStack) return 0;
  return eCardType == tZanticAnimControl::BACK ? 3 : 0;
}

// --- Comparisons on the table ---

int32_t tZanticMgr::GetCompareStat() const { return GetPlayerSelection(m_ePlayerInControl); }

// Finds the first pass that holds the card and tells which of its two sides it is on. All entries
// of the array are searched, not just the counted ones, and a card in several passes gets the
// earliest. The negative test keeps an empty slot's -1 from matching a pass.
const tCardComparePass* tZanticMgr::FindPass(int32_t nCard, int32_t* pnWhich) const {
  if (nCard < 0) return nullptr;
  for (const tCardComparePass& rPass : m_CardCompare.m_ComparePass) {
    if (rPass.m_nCompareCardOne == nCard) {
      if (pnWhich) *pnWhich = 1;
      return &rPass;
    }
    if (rPass.m_nCompareCardTwo == nCard) {
      if (pnWhich) *pnWhich = 2;
      return &rPass;
    }
  }
  return nullptr;
}

bool tZanticMgr::GetIsCardBeingCompared(int32_t nCardIdx) const {
  int32_t Card = -1;
  return GetCardNumber(nCardIdx, &Card, true) && FindPass(Card, nullptr) != nullptr;
}

bool tZanticMgr::GetIsCardEliminated(int32_t nCardIdx) const {
  int32_t Card = -1;
  if (!GetCardNumber(nCardIdx, &Card, true)) return false;
  // Both conditions are needed: a pass may already name its eliminated card while the flag still
  // holds the result back from the view.
  for (const tCardComparePass& rPass : m_CardCompare.m_ComparePass)
    if (rPass.m_bShowPlayerElimination && rPass.m_nEliminatedCard == Card) return true;
  return false;
}

// Digit 1 is the units, 2 the tens and 3 the hundreds, as UpdateCompareDigits stores them. The
// pointer leads into the pass itself, so its text changes when the pass is rewritten.
const char* tZanticMgr::GetCompareDigit(int32_t nCardIdx, int32_t nDigit) const {
  int32_t Card = -1;
  int32_t Which = 0;
  if (!GetCardNumber(nCardIdx, &Card, true)) return nullptr;
  const tCardComparePass* pPass = FindPass(Card, &Which);
  if (!pPass) return nullptr;
  switch (nDigit) {
    case 1: return Which == 1 ? pPass->m_szCard1Digit1 : pPass->m_szCard2Digit1;
    case 2: return Which == 1 ? pPass->m_szCard1Digit2 : pPass->m_szCard2Digit2;
    case 3: return Which == 1 ? pPass->m_szCard1Digit3 : pPass->m_szCard2Digit3;
    default: return nullptr;
  }
}

// Never asks for a single digit: 7 and -45 both give 2, 100 gives 3, and 0 means that the card is
// in no comparison. Widening to 64 bits comes before the negation, so the most negative 32-bit
// value can be turned positive.
int32_t tZanticMgr::DisplayDigits(int32_t nCardIdx) const {
  int32_t Card = -1;
  int32_t Which = 0;
  if (!GetCardNumber(nCardIdx, &Card, true)) return 0;
  const tCardComparePass* pPass = FindPass(Card, &Which);
  if (!pPass) return 0;
  const int64_t Value = Which == 1 ? pPass->m_nCompareStatOne : pPass->m_nCompareStatTwo;
  return (Value < 0 ? -Value : Value) < 100 ? 2 : 3;
}

bool tZanticMgr::IsCompareNumNegative(int32_t nCardIdx) const {
  int32_t Card = -1;
  int32_t Which = 0;
  if (!GetCardNumber(nCardIdx, &Card, true)) return false;
  const tCardComparePass* pPass = FindPass(Card, &Which);
  return pPass && (Which == 1 ? pPass->m_nCompareStatOne : pPass->m_nCompareStatTwo) < 0;
}

// --- Boxes ---

tZanticMgr::tDeckType tZanticMgr::GetDeckFromIdx(int32_t nBoxIdx, bool bLeft) const {
  // A two-deck game uses the places DECK3 and DECK4, so its one row, index 0, is moved to row 1.
  // With more decks, row 0 is DECK1 and DECK2.
  if (m_nNumDecks == 2) ++nBoxIdx;
  if (bLeft) return nBoxIdx == 0 ? tZanticAnimControl::DECK1 : tZanticAnimControl::DECK3;
  return nBoxIdx == 0 ? tZanticAnimControl::DECK2 : tZanticAnimControl::DECK4;
}

bool tZanticMgr::UpdateBoxDigits(int32_t nBoxIdx, bool bLeft) {
  tZanticPack* pPack = Pack(GetDeckNum(GetDeckFromIdx(nBoxIdx, bLeft)));
  if (!pPack) return false;
  // The texts are rebuilt only when the count differs from the one last written. A count of 27
  // stores 7 in the first text and 2 in the second; of 105, the last two digits, 5 and 0, remain.
  // The return value says that the deck exists, not that anything changed.
  if (pPack->m_nNumCards != pPack->m_nPrevCardCount) {
    const int32_t Count = pPack->m_nNumCards;
    std::snprintf(pPack->m_szDigit1, sizeof(pPack->m_szDigit1), "%s%d}", DIGIT_PREFIX, static_cast<int>(Count % 10));
    std::snprintf(pPack->m_szDigit2, sizeof(pPack->m_szDigit2), "%s%d}", DIGIT_PREFIX,
                  static_cast<int>((Count / 10) % 10));
    pPack->m_nPrevCardCount = Count;
  }
  return true;
}

const char* tZanticMgr::GetBoxDigit(int32_t nBoxIdx, bool bLeft, int32_t nDigit) const {
  const tZanticPack* pPack = GetPack(GetDeckNum(GetDeckFromIdx(nBoxIdx, bLeft)));
  if (!pPack) return nullptr;
  if (nDigit == 1) return pPack->m_szDigit1;
  if (nDigit == 2) return pPack->m_szDigit2;
  return nullptr;
}

// --- Placement on the table ---

namespace {

// Negate × stack × scale × lift × turn.
void PlaceOnTable(msmatrix* pResult, const msmatrix* pStack, float Scale, float Lift, int32_t TurnX, int32_t TurnY,
                  int32_t TurnZ, bool bTurn) {
  // Without a stack the placement starts from the unity matrix. The callers that can pass none set
  // the scale to 0, which shrinks the picture to nothing.
  msmatrix Work = pStack ? *pStack : *QFMatrix_GetUnity();
  msmatrix Part;
  QFMatrix_CreateIS(&Part, Scale, Scale, Scale);
  QFMatrix_Multiply(&Work, &Work, &Part);
  QFMatrix_CreateIT(&Part, 0.0f, 0.0f, Lift);
  QFMatrix_Multiply(&Work, &Work, &Part);
  if (bTurn) {
    QFMatrix_CreateIR(&Part, TurnX, TurnY, TurnZ);
    QFMatrix_Multiply(&Work, &Work, &Part);
  }
  *pResult = *QFMatrix_GetUnity();
  QFMatrix_Multiply(pResult, tMLControl3::GetNegateMatrix(), &Work);
}

}  // namespace

// False means that there is no card, and the result is left alone. A card that exists but must not
// be seen still returns true, with a matrix scaled to 0.
bool tZanticMgr::GetCardMatrix(int32_t nCardIdx, msmatrix* pmResult, bool bFront) const {
  if (!pmResult) return false;
  int32_t Card = -1;
  if (!GetCardNumber(nCardIdx, &Card, bFront)) return false;
  tDeckType eDeckType = tZanticAnimControl::DECK1;
  tCardType eCardType = tZanticAnimControl::FRONT;
  bool bResolveStack = false;
  GetPlacement(nCardIdx, &eDeckType, &eCardType, &bResolveStack);
  tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
  const msmatrix* pStack = nullptr;
  bool bEliminationShown = false;
  if (pAnims && bResolveStack) {
    const uint32_t Pile = pAnims->GetNumCardsInResolvedState();
    // Pile is unsigned, so Pile - 1 would wrap to a huge index if an empty pile were not ruled out
    // first.
    if (Pile > 0) pStack = pAnims->GetStack_ResolveState(bFront ? Pile - 1 : 0);
  } else if (pAnims) {
    pStack = pAnims->GetStack(eDeckType, eCardType);
    const tZanticPack* pPack = GetPack(GetDeckNum(eDeckType));
    // Once the deck's elimination has been played, its cards vanish from the table through the
    // zero scale below.
    bEliminationShown = pPack && pPack->m_bIsEliminateAnimPlayed;
  }
  float Scale = bFront ? CARD_FRONT_SCALE : CARD_BACK_SCALE;
  if (!pStack || bEliminationShown) Scale = 0.0f;
  PlaceOnTable(pmResult, pStack, Scale, CARD_LIFT, 0, bFront ? 0 : 0x800, 0x400, true);
  return true;
}

bool tZanticMgr::GetBoxMatrix(int32_t nBoxIdx, msmatrix* pmResult, bool bLeft) const {
  tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
  if (!pmResult || !pAnims) return false;
  const tDeckType eDeckType = GetDeckFromIdx(nBoxIdx, bLeft);
  const msmatrix* pStack = pAnims->GetBoxStack(eDeckType);
  if (!pStack) return false;
  // The winner's box is drawn by the winning-box placement.
  const float Scale = m_eGameWinner == eDeckType ? 0.0f : BOX_SCALE;
  PlaceOnTable(pmResult, pStack, Scale, BOX_LIFT, 0, 0, 0, false);
  return true;
}

bool tZanticMgr::GetWinningBoxMatrix(msmatrix* pmResult) const {
  tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
  // The range test comes before the cast, so a game without a winner yet has no winning box.
  // Stack, scale and lift equal those of GetBoxMatrix, so the box keeps its place when the drawing
  // passes from one to the other.
  if (!pmResult || !pAnims || m_eGameWinner < tZanticAnimControl::DECK1 || m_eGameWinner >= tZanticAnimControl::NUM_DECKS)
    return false;
  const msmatrix* pStack = pAnims->GetBoxStack(static_cast<tDeckType>(m_eGameWinner));
  if (!pStack) return false;
  PlaceOnTable(pmResult, pStack, BOX_SCALE, BOX_LIFT, 0, 0, 0, false);
  return true;
}

void tZanticMgr::SetPosCorrectionNeededForTest(bool bNeeded) { m_PosCorrectionNeeded = bNeeded; }

// --- Hints ---

void tZanticMgr::DisplaySelectStatAttackerHint() {
  tZanticCardScreen::DisplayHints(true, tZanticCardScreen::HINT_TEXT_SELECTING_ATTACKER);
  m_eHintTextState = HINT_TEXT_SELECTING_ATTACKER;
  // Each hint stamps its start time, and UpdateHintText measures from it when deciding to take the
  // hint away.
  m_nPlayerSelectionBeginTime = QFSys_GetTime();
}

void tZanticMgr::DisplayCallerHint() {
  const tZanticPack* pCaller = GetPack(m_ePlayerInControl);
  // A computer caller needs no hint. Returning here also leaves the shown flag, the state and the
  // timer as they were.
  if (!pCaller || pCaller->m_bIsAI) return;
  tZanticCardScreen::DisplayHints(true, tZanticCardScreen::HINT_TEXT_CHOOSE_STAT);
  tZanticCardScreen::AddPlayerHintIcon(m_ePlayerInControl);
  m_eHintTextState = HINT_TEXT_CALLER;
  m_nPlayerSelectionBeginTime = QFSys_GetTime();
  m_bShownCallerHint = true;
}

// Shown only if at least one deck still in play, other than the caller's, is run by a person. The
// icons then go to all of those decks, computer ones included.
void tZanticMgr::DisplayPlayerHint() {
  bool bHuman = false;
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck)
    if (Deck != m_ePlayerInControl && !m_Decks[Deck].m_bIsAI && !m_Decks[Deck].m_bIsEliminated) bHuman = true;
  if (!bHuman) return;
  tZanticCardScreen::DisplayHints(true, tZanticCardScreen::HINT_TEXT_CHOOSE_CARD);
  for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck)
    if (Deck != m_ePlayerInControl && !m_Decks[Deck].m_bIsEliminated) tZanticCardScreen::AddPlayerHintIcon(Deck);
  m_eHintTextState = HINT_TEXT_PLAYER;
  m_nPlayerSelectionBeginTime = QFSys_GetTime();
  m_bShownPlayerHint = true;
}

void tZanticMgr::DisplayUnseenHint() {
  if (!m_bShownCallerHint) {
    DisplayCallerHint();
  } else if (!m_bShownPlayerHint) {
    DisplayPlayerHint();
  }
}

void tZanticMgr::RemoveHintText() {
  // Returning early matters for the timer: the states may call this every frame, and restarting it
  // each time would put off the next idle hint for good.
  if (m_eHintTextState == HINT_TEXT_NONE) return;
  tZanticCardScreen::DisplayHints(false, tZanticCardScreen::HINT_TEXT_NONE);
  m_eHintTextState = HINT_TEXT_NONE;
  m_nPlayerSelectionBeginTime = QFSys_GetTime();
}

void tZanticMgr::UpdateHintTextIcons() {
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck)
    if (Deck != m_ePlayerInControl && m_Decks[Deck].m_ePlayerSelection != tZanticPack::ZANTIC_OPTION_MAX)
      tZanticCardScreen::RemovePlayerHintIcon(Deck);
}

// One step per frame. A shown hint goes when its time is up, and the caller's hint also as soon as
// the caller has chosen. With no hint up, a wait of HINT_IDLE_MS brings back the one for whoever
// is due to choose, except during the introduction.
void tZanticMgr::UpdateHintText(bool bIntro) {
  const uint32_t Elapsed = QFSys_TimeDiff(m_nPlayerSelectionBeginTime, QFSys_GetTime());
  switch (m_eHintTextState) {
    case HINT_TEXT_PLAYER:
      UpdateHintTextIcons();
      if (Elapsed >= HINT_PLAYER_MS) RemoveHintText();
      break;
    case HINT_TEXT_CALLER:
      if (GetPlayerSelection(m_ePlayerInControl) != tZanticPack::ZANTIC_OPTION_MAX || Elapsed >= HINT_PLAYER_MS)
        RemoveHintText();
      break;
    case HINT_TEXT_SELECTING_ATTACKER:
    case HINT_TEXT_SELECTED_ATTACKER:
      if (Elapsed >= HINT_IDLE_MS) RemoveHintText();
      break;
    case HINT_TEXT_NONE:
      if (!bIntro && Elapsed >= HINT_IDLE_MS) {
        if (GetPlayerSelection(m_ePlayerInControl) == tZanticPack::ZANTIC_OPTION_MAX) {
          DisplayCallerHint();
        } else {
          DisplayPlayerHint();
        }
      }
      break;
    default:
      break;
  }
}

bool tZanticMgr::DisplaySpacer() const { return m_nNumDecks >= 3 && m_ePlayerInControl != ZANTIC_THREE_PLAYERS; }

// --- The card pictures ---

void tZanticMgr::LoadAssets() {
  // Drops the previous series' package and clears both flags, so that the result of an earlier
  // load cannot be taken for this one.
  ReleaseAssets();
  tDBPackage& rDB = tDBPackage::Get();
  const tDBSeries* pSeries =
      m_nSeries >= 0 && m_nSeries < rDB.GetSeriesCount() ? rDB.GetSeries(m_nSeries) : nullptr;
  char Name[tLMFile::FILENAME_SIZE];
  std::snprintf(Name, sizeof(Name), "%s%d%s", CARD_IMAGE_PACKAGE, pSeries ? pSeries->GetSeriesID() : m_nSeries,
                ".ast");
  if (!g_pLoadingManager) {
    QFFAILF("Zantic: no loading manager for the card pictures \"%s\"", Name);
    // Marking the load as ended without marking it as loaded lets the game go on with cards that
    // show no pictures.
    m_bImagesEnded = true;
    return;
  }
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  tQFAssetGroup* pGroup = tQFAssetPool::CreateGroup(CARD_IMAGE_GROUP, false);
  // The group that was current before is made current again, so later assets do not gather in the
  // card pictures' group.
  if (pKeep) tQFAssetPool::SetGroup(pKeep);
  m_pCardImages = g_pLoadingManager->LoadFile(Name, pGroup, nullptr, nullptr, nullptr);
  m_bImagesEnded = m_pCardImages == nullptr;
}

// True means that the load is over, not that it worked; m_bImagesLoaded holds the success. It is
// polled until true, and from then on m_bImagesEnded answers at once, so a failure is reported a
// single time.
bool tZanticMgr::IsFileLoaded() {
  if (m_bImagesEnded) return true;
  if (!m_pCardImages) return false;
  // The load has ended whatever its result: a missing or broken package
  // leaves the cards without pictures instead of holding the game.
  if (m_pCardImages->IsPending()) return false;
  m_bImagesEnded = true;
  if (m_pCardImages->GetLoadResult() == LM_RESULT_LOADED) {
    m_bImagesLoaded = true;
  } else {
    QFFAILF("Zantic: the card pictures \"%s\" did not load; the cards show none", m_pCardImages->GetFilename());
  }
  return true;
}

void tZanticMgr::ReleaseAssets() {
  // Gives back the reference held on the package. Clearing the pointer makes a second call do
  // nothing, and clearing the flags stops GetCardImage from handing out names of released
  // pictures.
  if (m_pCardImages) m_pCardImages->DecRef();
  m_pCardImages = nullptr;
  m_bImagesLoaded = false;
  m_bImagesEnded = false;
}

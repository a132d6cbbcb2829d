// The card game's rules: set-up, the deal, the caller roulette and the
// players' and the computer's choices.  The rounds and the end of the game
// are in "ZanticMgrRound.cpp", the table view, hints and pictures in
// "ZanticMgrView.cpp".
#include "Zantic/ZanticMgr.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "Audio/SoundManager.h"
#include "DB/DBFactFile.h"
#include "DB/DBImage.h"
#include "DB/DBMinor.h"
#include "DB/DBPackage.h"
#include "DB/DBSeries.h"
#include "MenuLib/MenuLib.h"
#include "QFDebug/QFDebug.h"
#include "QFInput/QFInput.h"
#include "QFMaths/QFAlgebra.h"
#include "QFSys/QFSys.h"
#include "Screen/ScreenGallery.h"
#include "Session/GameSession.h"
#include "XQMem/XQMem.h"

tZanticMgr::tSoundTrace tZanticMgr::s_pSoundTrace = nullptr;

tZanticMgr* tZanticMgr::Instance() {
  // Built in static storage on first use and never destroyed, so no order of
  // destruction at exit can reach a dead manager.
  alignas(tZanticMgr) static unsigned char s_Storage[sizeof(tZanticMgr)];
  // Placement new builds the manager inside the static buffer, so it takes no heap memory and no
  // destructor is registered. The local static makes this happen on the first call only.
  static tZanticMgr* s_pManager = new (s_Storage) tZanticMgr;
  return s_pManager;
}

// The trace is told the name before the sound manager is looked up, so a listener hears it even
// when there is no manager and nothing is played.
void tZanticMgr::PlaySound(const char* pName) {
  if (s_pSoundTrace) s_pSoundTrace(pName);
  if (tSoundManager* pSM = tSoundManager::GetIfCreated()) pSM->PlaySound(pName, false, false);
}

// Truncates toward zero: 3.9 becomes 3 and -3.9 becomes -3. The NaN test has to come first,
// because NaN fails both limit comparisons and would reach the cast, where the conversion is
// undefined.
int32_t tZanticMgr::WholeValue(float fValue) {
  if (std::isnan(fValue)) return 0;
  // Clamped in double, where both limits are exact, so the truncation never
  // leaves the range of a 32-bit number.
  const double Value = fValue;
  if (Value >= 2147483647.0) return 2147483647;
  // The lower limit is the negative of the upper one, not the smallest 32-bit number, so a result
  // can be negated without overflow.
  if (Value <= -2147483647.0) return -2147483647;
  return static_cast<int32_t>(Value);
}

// --- Cards ---

void tZanticCard::SetStat(int32_t nStat, float fVal) {
  if (nStat < 0 || nStat >= NUM_STATS) return;
  m_Stats[nStat] = fVal;
}

float tZanticCard::GetStat(int32_t nStat) const {
  if (nStat < 0 || nStat >= NUM_STATS) return 0.0f;
  return m_Stats[nStat];
}

// --- Set-up ---

void tZanticMgr::SetGameLength(tGameLength eGameLength) {
  // The length comes from a screen file's select parameter: a value outside
  // the three lengths would index past the table of rounds.
  if (eGameLength < GAME_LEN_SHORT || eGameLength >= GAME_LEN_MAX) {
    QFFAILF("Zantic: game length %d is not one of the three; the length stays %d", static_cast<int32_t>(eGameLength),
            static_cast<int32_t>(m_eGameLength));
    return;
  }
  m_eGameLength = eGameLength;
}

// Applies the same three tests as BuildCards (entry present, trump, unlocked) but without its cap:
// with 34 unlocked cards this answers 34, while a game is built from the first 30.
int32_t tZanticMgr::GetNumTrumpCards(int32_t nSeries) {
  tDBPackage& rDB = tDBPackage::Get();
  if (nSeries < 0 || nSeries >= rDB.GetSeriesCount()) return 0;
  const tDBSeries* pSeries = rDB.GetSeries(nSeries);
  if (!pSeries) return 0;
  const tDBPackage::tProgression& rProgression = rDB.GetProgression();
  int32_t Count = 0;
  for (int32_t i = 0; i < pSeries->GetFactFileCount(); ++i) {
    const tDBSeries::tSeriesFactFile* pEntry = pSeries->GetFactFile(i);
    if (pEntry && pEntry->m_IsTrump && rProgression.IsZanticCardUnlocked(pSeries, pEntry)) ++Count;
  }
  return Count;
}

// Puts the passes back to "not happened yet": card indices -1, eliminated deck 4. The digit
// pictures and the by-deck flags of the comparison are left as they are.
void tZanticMgr::ClearPasses() {
  for (tCardComparePass& rPass : m_CardCompare.m_ComparePass) {
    rPass.m_bShowPlayerElimination = false;
    rPass.m_nCompareCardOne = -1;
    rPass.m_nCompareCardTwo = -1;
    rPass.m_nCompareStatOne = 0;
    rPass.m_nCompareStatTwo = 0;
    rPass.m_nEliminatedCard = -1;
    rPass.m_eEliminatedPlayer = NONE;
  }
  m_CardCompare.m_nNumPasses = 0;
}

// Sets up a whole game in a fixed order: the decks are allocated and given their owners, then the
// cards are built and dealt into them, then the round state is reset. A failed deal does not stop
// it.
void tZanticMgr::CreateGame() {
  tGameSession* pSession = tGameSession::Get();
  const int32_t NumTeams = pSession->GetNumParticipatingTeams();
  // Leaves before anything is changed, so a refused team count keeps the manager's state as it
  // was.
  if (NumTeams < 1 || NumTeams > MAX_DECKS) return;
  // A game is released before the next is made; a pack array left by one
  // that was not is freed rather than lost.
  if (m_Decks) {
    QFDeleteArray(m_Decks);
    m_Decks = nullptr;
  }

  ClearPasses();
  m_ePlayers = static_cast<tZanticPlayers>(NumTeams - 1);
  // A single team plays against one computer deck, so 1 team gives 2 decks, and 2, 3 or 4 teams
  // give as many decks.
  m_nNumDecks = NumTeams == 1 ? 2 : NumTeams;
  // Places are handed out from the bottom: with 4 decks the first one eliminated is due place 4.
  m_nPlacing = m_nNumDecks;
  // No card has index -1, so the first card shown in a slot counts as a change from what was
  // remembered.
  for (int32_t& rSlot : m_anCardNumbers) rSlot = -1;

  m_Decks = QFNewArray<tZanticPack>(m_nNumDecks, XQMEM_NORMAL, __LINE__, "ZanticMgr.cpp");
  if (!m_Decks) {
    QFFAIL("Zantic: no memory for the decks");
    // With the count at 0 the loops over decks do nothing and GetPack answers null. The game is
    // not marked as running either, since that happens at the end of this method.
    m_nNumDecks = 0;
    return;
  }
  tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
  for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck) {
    tZanticPack& rPack = m_Decks[Deck];
    // Teams take the first decks in session order. A deck beyond them exists only in the
    // single-team game, and its team pointer stays null.
    if (Deck < NumTeams) {
      rPack.m_pTeam = pSession->GetParticipatingTeam(Deck);
    } else {
      rPack.m_bIsAI = true;  // the computer plays the single team
    }
  }
  if (pAnims) {
    for (int32_t Type = tZanticAnimControl::DECK1; Type < tZanticAnimControl::NUM_DECKS; ++Type) {
      // Must agree with GetDeckType: two decks lie on types 2 and 3, so the first two places are
      // hidden. Three decks use types 0 to 2 and leave the last place hidden.
      const bool Visible = m_nNumDecks == 2 ? Type >= tZanticAnimControl::DECK3 : Type < m_nNumDecks;
      pAnims->SetDeckVisible(static_cast<tDeckType>(Type), Visible);
    }
  }

  // Needs the deck array and the deck count set above, because dealing writes straight into the
  // packs.
  DistributeCards();

  m_eRoundWinner = ZANTIC_MAX_PLAYERS;
  // A lone team starts in control and otherwise a deck is drawn. InitCallerSelection draws again
  // among all decks, the computer's included, and replaces this value.
  m_ePlayerInControl =
      NumTeams == 1 ? ZANTIC_ONE_PLAYER : static_cast<tZanticPlayers>(QFAlgebra_Rnd(static_cast<uint32_t>(m_nNumDecks)));
  m_nRoundNumber = 0;
  m_nDroppedCardPileSize = 0;
  m_bShowTopCardAsSecond = false;
  m_eMascotPos = MASCOT_POS_BOTTOM;
  m_bCanCallerSelect = false;
  m_bCanPlayerSelect = false;
  // SetGameLength refuses values outside the table, which keeps this index in range. A long game
  // gets -1, meaning no limit on rounds.
  m_nNumRoundsLeft = anNumRounds[m_eGameLength];
  m_eGameWinner = NONE;
  m_bTieBreak = false;
  m_eHintTextState = HINT_TEXT_NONE;
  m_bEndRoundUpdated = false;
  m_bGameOver = false;
  m_bShownCallerHint = false;
  m_bShownPlayerHint = false;
  m_bCardsResolved = false;
  // Set even when no cards could be dealt. IsGameDealt also looks at m_bCardsDealt to tell a
  // playable game from one that merely exists.
  m_bGameRunning = true;
  m_bButtonsReversed = true;
}

// Clears the results of an earlier deal before trying a new one, so each early return leaves a
// game with m_bCardsDealt false. The card count must be 0 before BuildCards, which appends at that
// index.
void tZanticMgr::DistributeCards() {
  m_bCardsDealt = false;
  m_nNumTemplateStats = 0;
  for (int32_t& rID : m_anStatIDs) rID = -1;
  for (float& rMax : m_fMaxValues) rMax = 0.0f;
  m_nNumCards = 0;
  tDBPackage& rDB = tDBPackage::Get();
  // SetSeries stores its number unchecked, so the range is tested here before the series is looked
  // up.
  const tDBSeries* pSeries =
      m_nSeries >= 0 && m_nSeries < rDB.GetSeriesCount() ? rDB.GetSeries(m_nSeries) : nullptr;
  if (!pSeries) return;
  BuildCards(pSeries);
  if (m_nNumCards == 0) return;
  DealCards();
}

// Works in two passes: the first collects the cards with their pictures, the second reads their
// statistics in the order of the series' template. Without a matching template m_nNumTemplateStats
// stays 0, and DealCards then refuses to deal.
void tZanticMgr::BuildCards(const tDBSeries* pSeries) {
  tDBPackage& rDB = tDBPackage::Get();
  const tDBPackage::tProgression& rProgression = rDB.GetProgression();
  for (int32_t i = 0; i < pSeries->GetFactFileCount() && m_nNumCards < MAX_CARDS; ++i) {
    const tDBSeries::tSeriesFactFile* pEntry = pSeries->GetFactFile(i);
    if (!pEntry || !pEntry->m_IsTrump || !rProgression.IsZanticCardUnlocked(pSeries, pEntry)) continue;
    tZanticCard& rCard = m_aCards[m_nNumCards++];
    // The card slots live in the singleton and outlast a game. Without this reset a card lacking a
    // picture or statistics would show those of an earlier game.
    rCard = tZanticCard();
    rCard.SetFactFileID(pEntry->m_FactFileID);
    const tDBFactFile* pFactFile = rDB.GetFactFileByID(pEntry->m_FactFileID);
    // A fact file without a picture makes a card without one: no path, no
    // gallery offer, the whole picture box.
    const int32_t ImageID = pFactFile && pFactFile->GetImageCount() > 0 ? pFactFile->GetImageID(0) : -1;
    // The card is already counted and has its fact file ID, so it still plays; only the picture
    // steps are skipped.
    if (ImageID < 0) continue;
    // Image 57, for example, gives the path "//zantic/images/57".
    std::snprintf(rCard.m_szCardImage, sizeof(rCard.m_szCardImage), "%s/%d", CARD_IMAGE_GROUP, ImageID);
    tScreenGallery::RegisterTaggableImage(ImageID, m_nSeries);
    if (const tDBImage* pImage = rDB.GetImageByID(ImageID)) {
      float X = 0.0f, Y = 0.0f, Width = 1.0f, Height = 1.0f;
      pImage->GetImageCoords(DB_ASPECT_RATIO_2_3, &X, &Y, &Width, &Height);
      // The coordinates come as a corner and a size, while the box holds two corners: X 0.25 with
      // width 0.5 gives a right edge of 0.75.
      rCard.m_ImageBox.Set(X, Y, X + Width, Y + Height);
    }
  }
  if (m_nNumCards == 0) return;

  const tDBTrumpTemplate* pTemplate = nullptr;
  for (int32_t i = 0; i < rDB.GetTrumpTemplateCount() && !pTemplate; ++i) {
    const tDBTrumpTemplate* pCandidate = rDB.GetTrumpTemplate(i);
    if (pCandidate && pCandidate->GetID() == pSeries->GetTrumpTemplateID()) pTemplate = pCandidate;
  }
  if (!pTemplate) return;
  const int32_t StatsCount = pTemplate->GetStatsCount();
  QFASSERTF(StatsCount <= NUM_STATS, "Zantic: card template %d has %d statistics; a card plays only the first %d",
            pTemplate->GetID(), StatsCount, NUM_STATS);
  // Clamped as well as asserted, because the ID, maximum and card arrays have room for NUM_STATS
  // values.
  m_nNumTemplateStats = StatsCount < 0 ? 0 : (StatsCount > NUM_STATS ? NUM_STATS : StatsCount);
  for (int32_t s = 0; s < m_nNumTemplateStats; ++s) {
    const tDBStat* pStat = pTemplate->GetStat(s);
    // A missing statistic keeps its position with ID -1. It reads as 0 on each card, and the
    // statistics after it do not shift.
    m_anStatIDs[s] = pStat ? pStat->GetID() : -1;
  }
  for (int32_t c = 0; c < m_nNumCards; ++c) {
    tZanticCard& rCard = m_aCards[c];
    const tDBFactFile* pFactFile = rDB.GetFactFileByID(rCard.GetFactFileID());
    if (!pFactFile || pFactFile->GetNumStats() <= 0) continue;
    for (int32_t s = 0; s < m_nNumTemplateStats; ++s) {
      const tDBFactFileStat* pStat = m_anStatIDs[s] >= 0 ? pFactFile->GetStatByID(m_anStatIDs[s]) : nullptr;
      const float Value = pStat ? pStat->GetMetricValue() : 0.0f;
      // The raw value is stored even if it is not finite; the computer's choices pass it through
      // Weighed, which counts it as 0. The maxima start at 0, so a statistic with only negative
      // values keeps a maximum of 0.
      rCard.SetStat(s, Value);
      // A value that is not a number never becomes the game's best.
      if (std::isfinite(Value) && Value > m_fMaxValues[s]) m_fMaxValues[s] = Value;
    }
  }
}

// Deals the decks one after another, drawing each card at random from those still free.
void tZanticMgr::DealCards() {
  // Each deck needs a card, and the cards a statistic to be compared on; a
  // game without either is over before its first round.
  if (m_nNumCards < m_nNumDecks || m_nNumTemplateStats == 0) return;
  // Rounded down so that the decks start equal. With 30 cards and 4 decks each gets 7, and 2 cards
  // stay out of the game.
  const int32_t CardsPerDeck = m_nNumCards / m_nNumDecks;
  bool abAvailable[MAX_CARDS];
  for (int32_t c = 0; c < MAX_CARDS; ++c) abAvailable[c] = c < m_nNumCards;
  int32_t Remaining = m_nNumCards;
  for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck) {
    tZanticPack& rPack = m_Decks[Deck];
    for (int32_t n = 0; n < CardsPerDeck; ++n) {
      // Pick is a rank among the free cards, not a card index. If card 1 of 5 is taken and Pick is
      // 2, the loop passes cards 0 and 2 and takes card 3.
      int32_t Pick = static_cast<int32_t>(QFAlgebra_Rnd(static_cast<uint32_t>(Remaining)));
      for (int32_t c = 0; c < m_nNumCards; ++c) {
        if (!abAvailable[c]) continue;
        if (Pick-- == 0) {
          // Cards are appended, so the first one dealt is the deck's top card. This relies on the
          // new pack starting with a count of 0.
          rPack.m_aCardIdx[rPack.m_nNumCards++] = c;
          abAvailable[c] = false;
          break;
        }
      }
      // Has to match the number of free cards; if it were too high, a draw could run past the last
      // free card and deal nothing.
      --Remaining;
    }
  }
  m_bCardsDealt = true;
}

// --- Decks ---

const tZanticPack* tZanticMgr::GetPack(int32_t nDeck) const {
  // A game has at most 4 decks, so NONE (4) fails this test like other numbers outside the game.
  // Callers can pass it on and get null back.
  if (!m_Decks || nDeck < 0 || nDeck >= m_nNumDecks) return nullptr;
  return &m_Decks[nDeck];
}

tZanticPack* tZanticMgr::Pack(int32_t nDeck) {
  if (!m_Decks || nDeck < 0 || nDeck >= m_nNumDecks) return nullptr;
  return &m_Decks[nDeck];
}

const tZanticCard* tZanticMgr::GetCard(int32_t nCardIdx) const {
  if (nCardIdx < 0 || nCardIdx >= m_nNumCards) return nullptr;
  return &m_aCards[nCardIdx];
}

int32_t tZanticMgr::GetDroppedCard(int32_t n) const {
  if (n < 0 || n >= m_nDroppedCardPileSize) return -1;
  return m_aDroppedCardPile[n];
}

float tZanticMgr::GetMaxValue(int32_t nStat) const {
  if (nStat < 0 || nStat >= NUM_STATS) return 0.0f;
  return m_fMaxValues[nStat];
}

tZanticMgr::tDeckType tZanticMgr::GetDeckType(int32_t nDeckNum) const {
  if (nDeckNum < 0 || nDeckNum >= m_nNumDecks) return static_cast<tDeckType>(NONE);
  return static_cast<tDeckType>(m_nNumDecks == 2 ? nDeckNum + 2 : nDeckNum);
}

// The inverse of GetDeckType. With two decks, types 0 and 1 become -2 and -1 and answer NONE, and
// the value NONE itself also answers NONE.
int32_t tZanticMgr::GetDeckNum(tDeckType eDeckType) const {
  const int32_t Deck = m_nNumDecks == 2 ? eDeckType - 2 : eDeckType;
  return Deck >= 0 && Deck < m_nNumDecks ? Deck : NONE;
}

// The winner is stored as a deck type, so it is turned back into a deck number before the pack is
// looked up.
bool tZanticMgr::IsWinnerAI() const {
  if (m_eGameWinner == NONE) return false;
  const tZanticPack* pPack = GetPack(GetDeckNum(static_cast<tDeckType>(m_eGameWinner)));
  return pPack && pPack->m_bIsAI;
}

bool tZanticMgr::IsDeckAIControlled(uint32_t i) const {
  const tZanticPack* pPack = i < static_cast<uint32_t>(MAX_DECKS) ? GetPack(static_cast<int32_t>(i)) : nullptr;
  return pPack && pPack->m_bIsAI;
}

int32_t tZanticMgr::GetPlayerCardsRemaining(int32_t nDeck) const {
  const tZanticPack* pPack = GetPack(nDeck);
  return pPack ? pPack->m_nNumCards : 0;
}

bool tZanticMgr::GetLastCardPlaced(int32_t nDeckNum) const {
  const tZanticPack* pPack = GetPack(nDeckNum);
  return pPack && pPack->m_bLastCardPlaced;
}

bool tZanticMgr::IsPlayerEliminated(tZanticPlayers eDeck) const {
  const tZanticPack* pPack = GetPack(eDeck);
  return pPack && pPack->m_bIsEliminated;
}

bool tZanticMgr::IsPlayerEliminateAnimPlayed(tZanticPlayers eDeck) const {
  const tZanticPack* pPack = GetPack(eDeck);
  return pPack && pPack->m_bIsEliminateAnimPlayed;
}

int32_t tZanticMgr::GetPlacing(int32_t nDeck) const {
  const tZanticPack* pPack = GetPack(nDeck);
  return pPack ? pPack->m_nPlacing : 0;
}

// Position 0 is the top card. Asking a one-card deck for position 1 gives -1, so a result must be
// checked before it indexes m_aCards unless the count was tested first.
int32_t tZanticMgr::CardAt(const tZanticPack& rPack, int32_t nPos) const {
  if (nPos < 0 || nPos >= rPack.m_nNumCards) return -1;
  return rPack.m_aCardIdx[rPack.m_nTopCard + nPos];
}

int32_t tZanticMgr::SelectedCardIndex(int32_t nDeck) const {
  const tZanticPack* pPack = GetPack(nDeck);
  if (!pPack) return -1;
  return CardAt(*pPack, pPack->m_eSelectedCard == tZanticAnimControl::FRONT ? 0 : 1);
}

// --- The caller roulette ---

void tZanticMgr::PlayBoxAnimParts(int32_t nDeck, tZanticAnimControl::tBoxAnimType eAnim, float fSpeed) const {
  tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
  if (!pAnims || !GetPack(nDeck)) return;
  // The body first, then the second flap, then the first.
  static constexpr uint32_t PARTS[] = {0, 2, 1};
  for (uint32_t Part : PARTS) pAnims->PlayBoxAnim(GetDeckType(nDeck), eAnim, Part, false, fSpeed);
}

// The caller is drawn here, before the first highlight; UpdateCallerSelection only animates the
// way to that deck. The highlight flag starts false, so the first gap has to run out first.
void tZanticMgr::InitCallerSelection() {
  tCallerSelection& rRoulette = m_CallerSelection;
  rRoulette.m_fAnimSpeed = ROULETTE_START_SPEED;
  rRoulette.m_nMaxTimeBetweenDeckHighlight = ROULETTE_START_GAP_MS;
  rRoulette.m_nTimeBetweenDeckHighlight = ROULETTE_START_GAP_MS;
  rRoulette.m_nHighlightDeck = 0;
  rRoulette.m_bHighlightingDeck = false;
  rRoulette.m_nLastUpdate = QFSys_GetTime();
  // Without decks there is nobody to choose (and nothing to divide by).
  if (m_nNumDecks > 0) m_ePlayerInControl = static_cast<tZanticPlayers>(QFAlgebra_Rnd(static_cast<uint32_t>(m_nNumDecks)));
}

// Moves a highlight around the decks, slower each time, until it reaches the drawn caller at the
// lowest speed. Usually one step is taken per call: one call finds the gap over, a later one shows
// the highlight. Without decks it answers true, so a waiting loop ends.
bool tZanticMgr::UpdateCallerSelection() {
  if (!m_Decks || m_nNumDecks <= 0) return true;
  tCallerSelection& rRoulette = m_CallerSelection;
  uint32_t Elapsed = QFSys_TimeDiff(rRoulette.m_nLastUpdate, QFSys_GetTime());
  while (Elapsed >= ROULETTE_STEP_MS) {
    if (rRoulette.m_bHighlightingDeck) {
      // The exact float comparison works because the clamp below assigns this very constant. With
      // two decks the speed goes 1.2, 1.025, 0.85, 0.675, 0.6, so the fifth highlight, on deck 0,
      // is the first that can stop.
      if (rRoulette.m_nHighlightDeck == m_ePlayerInControl && rRoulette.m_fAnimSpeed == ROULETTE_LAST_SPEED) {
        PlayBoxAnimParts(rRoulette.m_nHighlightDeck, tZanticAnimControl::SELECTED, rRoulette.m_fAnimSpeed);
        PlaySound("UI_GENERIC_TIMER_1_3");
        return true;
      }
      PlayBoxAnimParts(rRoulette.m_nHighlightDeck, tZanticAnimControl::SELECT, rRoulette.m_fAnimSpeed);
      rRoulette.m_nHighlightDeck = (rRoulette.m_nHighlightDeck + 1) % m_nNumDecks;
      // Dividing by the deck count spreads the slowing over a full lap. With two decks the gap
      // grows by 100 ms per highlight: 200, 300, 400 and so on. The integer division gives 66 ms
      // with three decks.
      rRoulette.m_nMaxTimeBetweenDeckHighlight += ROULETTE_GROWTH_MS / m_nNumDecks;
      rRoulette.m_fAnimSpeed -= ROULETTE_SLOWING / static_cast<float>(m_nNumDecks);
      if (rRoulette.m_fAnimSpeed < ROULETTE_LAST_SPEED) rRoulette.m_fAnimSpeed = ROULETTE_LAST_SPEED;
      rRoulette.m_nTimeBetweenDeckHighlight = rRoulette.m_nMaxTimeBetweenDeckHighlight;
      rRoulette.m_bHighlightingDeck = false;
      PlaySound("UI_GENERIC_TIMER_1_1");
    } else if (static_cast<uint32_t>(rRoulette.m_nTimeBetweenDeckHighlight) < Elapsed) {
      rRoulette.m_nTimeBetweenDeckHighlight = 0;
      rRoulette.m_bHighlightingDeck = true;
    } else {
      // This branch is reached when the gap is at least the elapsed time, so the remainder cannot
      // fall below 0.
      rRoulette.m_nTimeBetweenDeckHighlight -= static_cast<int32_t>(Elapsed);
    }
    // Advanced by the time that was used, not set to the current clock, so milliseconds that pass
    // during the step are counted by the next reading.
    rRoulette.m_nLastUpdate += Elapsed;
    Elapsed = QFSys_TimeDiff(rRoulette.m_nLastUpdate, QFSys_GetTime());
  }
  return false;
}

// --- Selections ---

void tZanticMgr::SetCanSelect(bool bCanSelect, bool bCallerOnly) {
  m_bCanCallerSelect = bCanSelect;
  m_bCanPlayerSelect = bCanSelect && !bCallerOnly;
}

// Clears the computer's selection too, which makes it choose afresh in the next round of polling,
// and restarts the time from which waiting for a choice is measured.
void tZanticMgr::ResetPlayerSelection() {
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck)
    m_Decks[Deck].m_ePlayerSelection = tZanticPack::ZANTIC_OPTION_MAX;
  m_nPlayerSelectionBeginTime = QFSys_GetTime();
}

void tZanticMgr::ResetDeckBoolSelection() {
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck) m_Decks[Deck].m_bMadeSelection = false;
}

bool tZanticMgr::HasMember(const tZanticPack& rPack, int32_t nControlIdx) const {
  // A negative index is refused up front, so it cannot match a member whose own menu index is
  // negative.
  if (rPack.m_bIsAI || !rPack.m_pTeam || nControlIdx < 0) return false;
  // Member slots need not be packed: the n-th member present, n below the count.
  for (int32_t n = 0; n < rPack.m_pTeam->GetCount(); ++n) {
    const tGameSessionTeam::tParticipant* pMember = rPack.m_pTeam->GetMember(n);
    if (pMember && pMember->ToMenuLibIndex() == nControlIdx) return true;
  }
  return false;
}

void tZanticMgr::PlayRibbit(const tZanticPack& rPack) const {
  if (!rPack.m_pTeam) return;
  char Name[tSoundManager::MAX_EFFECT_NAME];
  // Team indices start at 0 and the sound names at 1: team 0 plays "MASCOT_RIBBIT_1#".
  std::snprintf(Name, sizeof(Name), "MASCOT_RIBBIT_%d#", rPack.m_pTeam->GetIndex() + 1);
  PlaySound(Name);
}

// The deck number is worked out from the pack's position in m_Decks, so rPack must be a reference
// into that array and not a copy.
void tZanticMgr::SetSelection(tZanticPack& rPack, int32_t nSelection, tCardType eCard) {
  rPack.m_ePlayerSelection = static_cast<tZanticPack::tZanticSelection>(nSelection);
  SetSelectedCard(static_cast<tZanticPlayers>(&rPack - m_Decks), eCard);
}

bool tZanticMgr::HasPlayerMadeSelection(int32_t nControlIdx) const {
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck) {
    const tZanticPack& rPack = m_Decks[Deck];
    if (rPack.m_ePlayerSelection != tZanticPack::ZANTIC_OPTION_MAX && HasMember(rPack, nControlIdx)) return true;
  }
  return false;
}

bool tZanticMgr::IsPlayerInControl(int32_t nControlIdx) const {
  const tZanticPack* pCaller = GetPack(m_ePlayerInControl);
  return pCaller && HasMember(*pCaller, nControlIdx);
}

void tZanticMgr::SetStatPlayerSelection(int32_t nControlIdx, int32_t nSelection) {
  tZanticPack* pCaller = Pack(m_ePlayerInControl);
  if (!pCaller || !HasMember(*pCaller, nControlIdx)) return;
  // Reversed buttons mirror the choice, so button 0 means statistic 3. With a template of three
  // statistics that is beyond the template, and button 0 is refused below.
  const int32_t Stat = m_bButtonsReversed ? 3 - nSelection : nSelection;
  // The selection is a screen file's select parameter: a statistic outside
  // the card's four, or beyond the template's, is not taken.
  if (Stat < 0 || Stat >= NUM_STATS || Stat >= m_nNumTemplateStats) return;
  // Comes after the checks, so a refused choice makes no sound.
  PlayRibbit(*pCaller);
  // The caller plays the top card, so the number says which statistic and the card side is fixed
  // to the front.
  SetSelection(*pCaller, Stat, tZanticAnimControl::FRONT);
}

// A negative deck number means "find one": the first deck other than the caller's that has the
// user as a member. A given number must be a deck the user belongs to, and NONE gives null.
tZanticPack* tZanticMgr::PickingPack(int32_t nControlIdx, int32_t nDeck) {
  if (nDeck >= 0) {
    tZanticPack* pPack = Pack(nDeck);
    return pPack && HasMember(*pPack, nControlIdx) ? pPack : nullptr;
  }
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck)
    if (Deck != m_ePlayerInControl && HasMember(m_Decks[Deck], nControlIdx)) return &m_Decks[Deck];
  return nullptr;
}

// Only buttons 0 and 3 stand for cards, as position 0 and 1; the middle two are ignored.
void tZanticMgr::SetCardPlayerSelection(int32_t nControlIdx, int32_t nSelection) {
  int32_t Pos;
  if (nSelection == 0) {
    Pos = 0;
  } else if (nSelection == 3) {
    Pos = 1;
  } else {
    return;
  }
  tZanticPack* pPack = PickingPack(nControlIdx, -1);
  // A deck can only pick a card it holds (a deck of one card has no second).
  if (!pPack || Pos >= pPack->m_nNumCards) return;
  PlayRibbit(*pPack);
  SetSelection(*pPack, Pos, Pos == 0 ? tZanticAnimControl::FRONT : tZanticAnimControl::BACK);
}

void tZanticMgr::SetCardPlayerSelection(int32_t nControlIdx, int32_t nCardIdx, bool bCardIdx) {
  if (!bCardIdx) {
    SetCardPlayerSelection(nControlIdx, nCardIdx);
    return;
  }
  tDeckType eDeckType;
  tCardType eCardType;
  bool bResolveStack = false;
  // A slot beyond the table or the pile in the middle is nobody's card to pick, so both end here.
  if (!GetPlacement(nCardIdx, &eDeckType, &eCardType, &bResolveStack) || bResolveStack) return;
  tZanticPack* pPack = PickingPack(nControlIdx, GetDeckNum(eDeckType));
  if (!pPack) return;
#if ORBIAN_RELEASE_BUILD
  const bool bRibbit = true;
#else
  const bool bRibbit = false;
#endif
  const int32_t Pos = eCardType == tZanticAnimControl::FRONT ? 0 : 1;
  if (Pos >= pPack->m_nNumCards) return;
  if (bRibbit) PlayRibbit(*pPack);
  SetSelection(*pPack, Pos, eCardType);
}

// Polling this has effects: it clears the caller's last-card flag and lets a computer caller
// choose. The choice is made only while none is set, so repeated polls do not draw a new one.
bool tZanticMgr::HasCallerMadeSelection() {
  tZanticPack* pCaller = Pack(m_ePlayerInControl);
  if (!pCaller) return false;
  pCaller->m_bLastCardPlaced = false;
  if (pCaller->m_bIsAI && pCaller->m_ePlayerSelection == tZanticPack::ZANTIC_OPTION_MAX)
    SetSelection(*pCaller, GetAIOption(m_ePlayerInControl), tZanticAnimControl::FRONT);
  return pCaller->m_ePlayerSelection != tZanticPack::ZANTIC_OPTION_MAX;
}

// Goes through all the decks even after finding one that is still waiting, so the computer and the
// one-card decks choose without waiting for the other players.
bool tZanticMgr::HavePlayersMadeSelections() {
  bool bAll = true;
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck) {
    tZanticPack& rPack = m_Decks[Deck];
    rPack.m_bLastCardPlaced = false;
    // An eliminated deck has nothing to choose and must not hold up the round.
    if (rPack.m_bIsEliminated) continue;
    if (rPack.m_ePlayerSelection == tZanticPack::ZANTIC_OPTION_MAX) {
      const bool bCaller = Deck == m_ePlayerInControl;
      if (rPack.m_bIsAI && bCaller) {
        SetSelection(rPack, GetAIOption(Deck), tZanticAnimControl::FRONT);
      } else if (!bCaller && rPack.m_nNumCards == 1) {
        // With one card there is nothing to decide, so it is played for the deck, whether a team
        // or the computer owns it.
        SetSelection(rPack, 0, tZanticAnimControl::FRONT);
        rPack.m_bLastCardPlaced = true;
      } else if (rPack.m_bIsAI) {
        const int32_t Card = GetAICard(Deck);
        SetSelection(rPack, Card, Card == 0 ? tZanticAnimControl::FRONT : tZanticAnimControl::BACK);
      }
    }
    if (rPack.m_ePlayerSelection == tZanticPack::ZANTIC_OPTION_MAX) bAll = false;
  }
  return bAll;
}

// No selection yet and no such deck both read as 4, because ZANTIC_OPTION_MAX and NONE have the
// same value.
int32_t tZanticMgr::GetPlayerSelection(tZanticPlayers eDeck) const {
  const tZanticPack* pPack = GetPack(eDeck);
  return pPack ? pPack->m_ePlayerSelection : NONE;
}

// Sets both sides together so that they stay opposites. A value other than BACK is taken as FRONT.
void tZanticMgr::SetSelectedCard(tZanticPlayers eDeck, tCardType eCard) {
  tZanticPack* pPack = Pack(eDeck);
  if (!pPack) return;
  pPack->m_eSelectedCard = eCard == tZanticAnimControl::BACK ? tZanticAnimControl::BACK : tZanticAnimControl::FRONT;
  pPack->m_eUnSelectedCard =
      pPack->m_eSelectedCard == tZanticAnimControl::BACK ? tZanticAnimControl::FRONT : tZanticAnimControl::BACK;
}

tZanticMgr::tCardType tZanticMgr::GetSelectedCard(tZanticPlayers eDeck) const {
  const tZanticPack* pPack = GetPack(eDeck);
  return pPack ? pPack->m_eSelectedCard : static_cast<tCardType>(NONE);
}

bool tZanticMgr::Proceed() const {
  const tMenuLib* pMenuLib = tMenuLib::Get();
  if (!m_Decks) {
    // No game: whoever is at the console may move on.
    for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User)
      if (pMenuLib->GetReleasedButtons(User) & tQFInput::ACTION_BUTTON1) return true;
    return false;
  }
  for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck) {
    const tGameSessionTeam* pTeam = m_Decks[Deck].m_pTeam;
    if (m_Decks[Deck].m_bIsAI || !pTeam) continue;
    for (int32_t n = 0; n < pTeam->GetCount(); ++n) {
      const tGameSessionTeam::tParticipant* pMember = pTeam->GetMember(n);
      const int32_t User = pMember ? pMember->ToMenuLibIndex() : -1;
      // The index is tested first because an absent member gives -1, which is not a menu user to
      // ask about.
      if (User >= 0 && (pMenuLib->GetReleasedButtons(User) & tQFInput::ACTION_BUTTON1)) return true;
    }
  }
  return false;
}

// --- The computer's choices ---

namespace {
// A statistic value as the computer weighs it: one that is not a number
// weighs nothing.
float Weighed(float fValue) { return std::isfinite(fValue) ? fValue : 0.0f; }
}  // namespace

// Ranks the top card's statistics by how close they come to the game's best, then picks the one
// that has Target statistics worse than it. A higher Target means a stronger choice: with four
// distinct distances, 3 is the best statistic and 1 the third best.
int32_t tZanticMgr::GetAIOption(int32_t nDeckNum) const {
  const tZanticPack* pPack = GetPack(nDeckNum);
  const int32_t NumStats = m_nNumTemplateStats;
  if (!pPack || pPack->m_nNumCards <= 0 || NumStats <= 0) return 0;
  const tZanticCard& rCard = m_aCards[CardAt(*pPack, 0)];
  float Values[NUM_STATS];
  float Distance[NUM_STATS];
  for (int32_t i = 0; i < NumStats; ++i) {
    Values[i] = Weighed(rCard.GetStat(i));
    const float Max = m_fMaxValues[i];
    // How far below the game's best card this one is (0: as good).  A
    // maximum that is not above 0 would divide by it or flip the sign.
    if (Max > 0.0f) {
      Distance[i] = (Max - Values[i]) / Max;
    } else {
      Distance[i] = Values[i] == Max ? 0.0f : 1.0f;
    }
  }
  // Counts the statistics that are at least 5/9 of the card's highest. Values 90, 60, 40 and 20
  // give 162, 108, 72 and 36 against 90, so Good is 2.
  float Best = -100.0f;
  for (int32_t i = 0; i < NumStats; ++i)
    if (Values[i] > Best) Best = Values[i];
  int32_t Good = 0;
  if (Best == 100.0f) {
    Good = 1;
  } else {
    for (int32_t i = 0; i < NumStats; ++i)
      if (1.8f * Values[i] >= Best) ++Good;
  }
  const int32_t Draw = static_cast<int32_t>(QFAlgebra_Rnd(100));
  // CreateGame gives the computer a deck only in the two-deck game, so the other deck is its
  // opponent.
  const int32_t Other = nDeckNum == 0 ? 1 : 0;
  int32_t Target;
  // Holding more cards than the opponent, the computer aims for a weaker statistic; level or
  // behind, it aims for the best or second best.
  if (pPack->m_nNumCards > GetPlayerCardsRemaining(Other)) {
    Target = 1;
  } else {
    Target = Draw < 50 ? 2 : 3;
  }
  // Keeps the choice among the good statistics. With Good at 2 the target is at least 2, and with
  // a single good one it becomes 3.
  if (4 - Good > Target) Target = 4 - Good;
  int32_t Ties = 0;
  for (int32_t i = 0; i < NumStats; ++i) {
    for (int32_t j = i + 1; j < NumStats; ++j) {
      if (Distance[j] == Distance[i]) {
        ++Ties;
        // One match per statistic is enough, so three equal distances count as 2 ties.
        break;
      }
    }
  }
  int32_t Answer = NONE;
  for (int32_t l = 0; l < NumStats; ++l) {
    int32_t Worse = 0;
    for (int32_t k = 0; k < NumStats; ++k)
      if (k != l && Distance[k] > Distance[l]) ++Worse;
    // Equal distances leave gaps in the ranking, and Ties widens the range to bridge them. There
    // is no early exit, so the last statistic that fits wins. For distances 0.1, 0.4, 0.6 and 0.8
    // with target 2, only the second fits.
    if (Worse <= Target && Target <= Worse + Ties) Answer = l;
  }
  if (Answer != NONE) return Answer;
  // Nothing qualified: the statistic nearest the game's best.
  Answer = 0;
  // Reached, for example, with a template of two statistics: at most one can be worse, while the
  // target is at least 2. The strict comparison keeps the first of equals.
  for (int32_t i = 1; i < NumStats; ++i)
    if (Distance[i] < Distance[Answer]) Answer = i;
  return Answer;
}

// Compares the plain sums of the two cards' statistics. A deck with fewer than two cards answers
// 0, its top position.
int32_t tZanticMgr::GetAICard(int32_t nDeckNum) const {
  const tZanticPack* pPack = GetPack(nDeckNum);
  if (!pPack || pPack->m_nNumCards < 2) return 0;
  const tZanticCard& rTop = m_aCards[CardAt(*pPack, 0)];
  const tZanticCard& rSecond = m_aCards[CardAt(*pPack, 1)];
  float TopSum = 0.0f, SecondSum = 0.0f;
  for (int32_t i = 0; i < NUM_STATS; ++i) {
    TopSum += Weighed(rTop.GetStat(i));
    SecondSum += Weighed(rSecond.GetStat(i));
  }
  const int32_t Other = nDeckNum == 0 ? 1 : 0;
  // Ahead in cards the computer gives up the weaker card, otherwise it plays the stronger. With
  // sums 120 on top and 150 second it plays the top card when ahead and the second when not. Equal
  // sums give the second card when ahead and the top one otherwise.
  if (pPack->m_nNumCards > GetPlayerCardsRemaining(Other)) return TopSum < SecondSum ? 0 : 1;
  return TopSum >= SecondSum ? 0 : 1;
}

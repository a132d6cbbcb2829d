// The card game's rounds: the comparisons, the pile, the end of a round, the
// end of the game, the places and the results.
#include <cstdio>

#include "DB/DBPackage.h"
#include "QFDebug/QFDebug.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ZanticCardScreen.h"
#include "Session/GameSession.h"
#include "XQMem/XQMem.h"
#include "Zantic/ZanticMgr.h"

// Runs a round on state kept in m_CardCompare, m_Decks and the dropped pile. Cards are compared in
// pairs until CardCompareFinished, and each pass knocks one out or marks a tie. Every deck still
// in then drops its card on the pile, and UpdatePlayerCards takes the played cards out of the
// decks and gives the pile to the winner, or leaves it lying after a draw. IsGameOver must come
// after that, because it judges the new card counts, and StartNewRound then clears the round's
// flags and hands the call to the winner. The placings and the recorded results follow from the
// final counts.
uint32_t tZanticMgr::TablePile() const {
  tZanticAnimControl* pAnims = tZanticAnimControl::GetZanticAnimControl();
  return pAnims ? pAnims->GetNumCardsInResolvedState() : 0;
}

void tZanticMgr::StartNewRound() {
  // ZANTIC_MAX_PLAYERS stands for "no winner". After a draw the field still holds it, so the same
  // deck keeps the call.
  if (m_eRoundWinner != ZANTIC_MAX_PLAYERS) {
    m_ePlayerInControl = m_eRoundWinner;
    m_eRoundWinner = ZANTIC_MAX_PLAYERS;
  }
  // After a drawn round the caller calls again, unless the draw took its
  // last card: an eliminated caller could choose no statistic, and the round
  // would be compared on none.  The call passes to the next deck still in.
  const tZanticPack* pCaller = GetPack(m_ePlayerInControl);
  // The search wraps round the table: with four decks and an eliminated caller 3, Step 1 gives (3
  // + 1) % 4 = 0. If no other deck is in, the caller stays as it was.
  for (int32_t Step = 1; pCaller && pCaller->m_bIsEliminated && Step < m_nNumDecks; ++Step) {
    const int32_t Deck = (m_ePlayerInControl + Step) % m_nNumDecks;
    if (m_Decks[Deck].m_bIsEliminated) continue;
    m_ePlayerInControl = static_cast<tZanticPlayers>(Deck);
    break;
  }
  m_bShowTopCardAsSecond = false;
  m_bCardsResolved = false;
  m_bEndRoundUpdated = false;
  m_bGameOver = false;
  ResetPlayerSelection();
  ClearPasses();
}

void tZanticMgr::InitCardCompare() {
  tCardCompare& rCompare = m_CardCompare;
  for (int32_t Deck = 0; Deck < MAX_DECKS; ++Deck) {
    rCompare.m_abCardEliminated[Deck] = false;
    rCompare.m_abCardShown[Deck] = false;
    rCompare.m_abCardTied[Deck] = false;
    rCompare.m_abCardDropped[Deck] = false;
  }
  // The caller's card starts face up; the others turn up through ShowPlayerCard.
  if (GetPack(m_ePlayerInControl)) rCompare.m_abCardShown[m_ePlayerInControl] = true;
  rCompare.m_bNewCardShown = false;
  ClearPasses();
}

// The deck whose card meets the challengers: the caller while its card stands, then the
// lowest-numbered deck still in. Two eliminations count here: m_abCardEliminated is a card lost in
// this round, m_bIsEliminated a deck out of the game.
int32_t tZanticMgr::CompareHolder() const {
  const tCardCompare& rCompare = m_CardCompare;
  const tZanticPack* pCaller = GetPack(m_ePlayerInControl);
  if (pCaller && !rCompare.m_abCardEliminated[m_ePlayerInControl] && !pCaller->m_bIsEliminated)
    return m_ePlayerInControl;
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck)
    if (!rCompare.m_abCardEliminated[Deck] && !m_Decks[Deck].m_bIsEliminated) return Deck;
  return NONE;
}

// Picks the lowest-numbered deck that is neither the holder nor out. Tied cards are passed over,
// since they have already met the holder and matched it.
int32_t tZanticMgr::GetNextCardComparePlayer() const {
  const tCardCompare& rCompare = m_CardCompare;
  const int32_t Holder = CompareHolder();
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck) {
    if (Deck == Holder || rCompare.m_abCardEliminated[Deck] || rCompare.m_abCardTied[Deck]) continue;
    if (!m_Decks[Deck].m_bIsEliminated) return Deck;
  }
  return NONE;
}

bool tZanticMgr::PlayerCardShown(tZanticPlayers eDeck) const {
  // A deck that doesn't exist counts as shown, while ShowPlayerCard reports no new card for it.
  if (!GetPack(eDeck)) return true;
  return m_CardCompare.m_abCardShown[eDeck];
}

void tZanticMgr::ShowPlayerCard(tZanticPlayers eDeck) {
  if (!GetPack(eDeck)) {
    m_CardCompare.m_bNewCardShown = false;
    return;
  }
  m_CardCompare.m_abCardShown[eDeck] = true;
  m_CardCompare.m_bNewCardShown = true;
}

void tZanticMgr::CompareNextCards() {
  tCardCompare& rCompare = m_CardCompare;
  // Four decks need at most six comparisons in a round.
  if (rCompare.m_nNumPasses >= tCardCompare::MAX_PASSES) {
    QFFAIL("Zantic: a round compared more than six pairs of cards");
    return;
  }
  // Both decks are picked before anything is written, so a finished comparison leaves the passes
  // untouched.
  const int32_t Holder = CompareHolder();
  const int32_t Challenger = GetNextCardComparePlayer();
  if (Holder == NONE || Challenger == NONE) return;
  tCardComparePass& rPass = rCompare.m_ComparePass[rCompare.m_nNumPasses];
  rPass.m_eEliminatedPlayer = NONE;
  rPass.m_nEliminatedCard = -1;
  rPass.m_nCompareCardOne = SelectedCardIndex(Holder);
  rPass.m_nCompareCardTwo = SelectedCardIndex(Challenger);
  // The caller's statistic decides every pass of the round, even after the caller's own card has
  // been beaten and another deck holds.
  const int32_t Stat = GetPlayerSelection(m_ePlayerInControl);
  const tZanticCard* pOne = GetCard(rPass.m_nCompareCardOne);
  const tZanticCard* pTwo = GetCard(rPass.m_nCompareCardTwo);
  // A missing card counts as 0. The whole values shown as digits are also the ones compared, so
  // two cards with equal whole values tie.
  rPass.m_nCompareStatOne = pOne ? WholeValue(pOne->GetStat(Stat)) : 0;
  rPass.m_nCompareStatTwo = pTwo ? WholeValue(pTwo->GetStat(Stat)) : 0;
  UpdateCompareDigits(1, rPass.m_nCompareStatOne);
  UpdateCompareDigits(2, rPass.m_nCompareStatTwo);

  int32_t Loser = NONE;
  if (rPass.m_nCompareStatOne > rPass.m_nCompareStatTwo) {
    Loser = Challenger;
    rPass.m_nEliminatedCard = rPass.m_nCompareCardTwo;
  } else if (rPass.m_nCompareStatTwo > rPass.m_nCompareStatOne) {
    Loser = Holder;
    rPass.m_nEliminatedCard = rPass.m_nCompareCardOne;
  } else {
    rCompare.m_abCardTied[Holder] = true;
    rCompare.m_abCardTied[Challenger] = true;
  }
  if (Loser != NONE) {
    rPass.m_eEliminatedPlayer = Loser;
    // With values 7, 7 and 9 and deck 0 calling, deck 0 ties with deck 1 and then loses to deck 2.
    // The ties are cleared, deck 1 becomes the holder, and the third pass knocks it out, leaving
    // deck 2 as winner.
    rCompare.m_abCardEliminated[Loser] = true;
    // A tied card that loses breaks every tie of the round: the others meet again.
    if (rCompare.m_abCardTied[Loser])
      for (bool& rTied : rCompare.m_abCardTied) rTied = false;
  }
  // Counted last, because GetCompareEliminatedPlayer and ShowPlayerElimination take entry
  // m_nNumPasses - 1 as the latest pass.
  ++rCompare.m_nNumPasses;
}

// The round ends with one card left, or when all the cards left are tied. Values 5, 5 and 3 end in
// a draw: the two fives tie and the three is knocked out.
bool tZanticMgr::CardCompareFinished() const {
  const tCardCompare& rCompare = m_CardCompare;
  int32_t Left = 0;
  bool bAllTied = true;
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck) {
    if (m_Decks[Deck].m_bIsEliminated || rCompare.m_abCardEliminated[Deck]) continue;
    ++Left;
    if (!rCompare.m_abCardTied[Deck]) bAllTied = false;
  }
  return Left <= 1 || bAllTied;
}

int32_t tZanticMgr::GetRoundWinner() const {
  const tCardCompare& rCompare = m_CardCompare;
  int32_t Left = 0;
  int32_t Winner = NONE;
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck) {
    if (m_Decks[Deck].m_bIsEliminated || rCompare.m_abCardEliminated[Deck]) continue;
    ++Left;
    Winner = Deck;
  }
  // Winner is the last deck found, so it means something only when Left is 1. That test comes
  // first and keeps NONE from being used as an index.
  return Left == 1 && !rCompare.m_abCardTied[Winner] ? Winner : NONE;
}

// The limit is the size of the array, not m_nNumPasses, so an entry that has not been compared yet
// can be returned too. The pointer leads into m_CardCompare, whose entries are reused by later
// rounds.
const tCardComparePass* tZanticMgr::GetComparePass(int32_t nPass) const {
  if (nPass < 0 || nPass >= tCardCompare::MAX_PASSES) return nullptr;
  return &m_CardCompare.m_ComparePass[nPass];
}

int32_t tZanticMgr::GetCompareEliminatedPlayer() const {
  const int32_t Passes = m_CardCompare.m_nNumPasses;
  return Passes > 0 ? m_CardCompare.m_ComparePass[Passes - 1].m_eEliminatedPlayer : NONE;
}

void tZanticMgr::ShowPlayerElimination() {
  const int32_t Passes = m_CardCompare.m_nNumPasses;
  if (Passes > 0) m_CardCompare.m_ComparePass[Passes - 1].m_bShowPlayerElimination = true;
}

bool tZanticMgr::IsMainPlayerStillInRound() const {
  return GetPack(m_ePlayerInControl) && !m_CardCompare.m_abCardEliminated[m_ePlayerInControl];
}

// Beaten cards and the winning card are dropped alike: only decks out of the game are passed over.
// NONE means that every card is down.
int32_t tZanticMgr::GetNextDropCard() const {
  for (int32_t Deck = 0; Deck < m_nNumDecks && m_Decks; ++Deck)
    if (!m_Decks[Deck].m_bIsEliminated && !m_CardCompare.m_abCardDropped[Deck]) return Deck;
  return NONE;
}

// Each deck adds its card once a round. This has to happen before UpdatePlayerCards, which removes
// the selected card from the deck. The pile is emptied only by a won round, so cards from drawn
// rounds stay in it.
void tZanticMgr::DropCard(tZanticPlayers eDeck) {
  if (!GetPack(eDeck) || m_CardCompare.m_abCardDropped[eDeck]) return;
  m_CardCompare.m_abCardDropped[eDeck] = true;
  const int32_t Card = SelectedCardIndex(eDeck);
  if (Card >= 0 && m_nDroppedCardPileSize < MAX_CARDS) m_aDroppedCardPile[m_nDroppedCardPileSize++] = Card;
}

bool tZanticMgr::IsCardDropped(int32_t nDeck) const { return GetPack(nDeck) && m_CardCompare.m_abCardDropped[nDeck]; }

// Closes the gap so the order of the other cards is kept: removing position 1 from 5, 8, 2 leaves
// 5, 2.
void tZanticMgr::RemoveCard(tZanticPack& rPack, int32_t nPos) {
  if (nPos < 0 || nPos >= rPack.m_nNumCards) return;
  for (int32_t i = nPos; i + 1 < rPack.m_nNumCards; ++i) rPack.m_aCardIdx[i] = rPack.m_aCardIdx[i + 1];
  --rPack.m_nNumCards;
  rPack.m_nTopCard = 0;
}

void tZanticMgr::UpdatePlayerCards() {
  if (!m_Decks) return;
  // Asked before the loop marks decks as eliminated. GetRoundWinner skips such decks and would
  // miss a winner that has just played its last card.
  const int32_t Winner = GetRoundWinner();
  for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck) {
    tZanticPack& rPack = m_Decks[Deck];
    if (rPack.m_bIsEliminated) continue;
    RemoveCard(rPack, rPack.m_eSelectedCard == tZanticAnimControl::FRONT ? 0 : 1);
    if (rPack.m_nNumCards == 0) {
      rPack.m_bIsEliminated = true;
      // The elimination is still to be shown; SetEliminateAnimPlayed gives the deck its place when
      // it has been.
      rPack.m_bIsEliminateAnimPlayed = false;
    }
  }
  if (Winner == NONE) {
    m_bTieBreak = true;
  } else if (m_bTieBreak) {
    // Only a member with an online gamer can be credited: this console has
    // none, so nothing is recorded, but the flag ends with the tie.
    const tZanticPack& rPack = m_Decks[Winner];
    if (rPack.m_pTeam && !rPack.m_bIsAI) {
      tGameSession* pSession = tGameSession::Get();
      for (int32_t n = 0; n < rPack.m_pTeam->GetCount(); ++n)
        if (const void* pGamer = pSession->GetParticipatingGamer(rPack.m_pTeam->GetIndex(), n))
          tDBPackage::Get().GetProgression().ZanticTieBreakerWon(pGamer);
    }
    m_bTieBreak = false;
  }
  if (Winner != NONE) {
    tZanticPack& rPack = m_Decks[Winner];
    // The pile includes the winner's own card, removed above. With four decks, a winner holding 10
    // cards goes to 9 and then to 13; after one drawn round the pile holds 8 and the winner
    // reaches 17, if MAX_CARDS allows.
    for (int32_t i = 0; i < m_nDroppedCardPileSize && rPack.m_nNumCards < tZanticPack::MAX_CARDS; ++i)
      rPack.m_aCardIdx[rPack.m_nNumCards++] = m_aDroppedCardPile[i];
    // The winner had played its last card and was marked out by the loop above; the pile brings it
    // back in.
    if (rPack.m_bIsEliminated) {
      rPack.m_bIsEliminated = false;
      rPack.m_bLastCardPlaced = true;
    }
    m_nDroppedCardPileSize = 0;
    m_eRoundWinner = static_cast<tZanticPlayers>(Winner);
  }
  // After a draw no deck matches Winner, so all of them are marked. UpdatePlayerStats uses the
  // flag to tell a win without a lost round from other wins.
  for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck)
    if (Deck != Winner) m_Decks[Deck].m_bCardsLost = true;
  m_bShowTopCardAsSecond = true;
}

bool tZanticMgr::IsGameOver() {
  // The first call after a round does the counting and later calls only repeat its answer. Without
  // this, asking twice would count the round twice. StartNewRound opens it again.
  if (m_bEndRoundUpdated) return m_bGameOver;
  m_bEndRoundUpdated = true;
  // A game that was not made or not dealt is over before it starts, with no
  // winner.
  if (!m_Decks || !m_bCardsDealt) {
    m_bGameOver = true;
    return true;
  }
  ++m_nRoundNumber;
  // Stops at 0, so the sudden death rounds are each judged as a last round. A negative number is
  // never counted down and sets no limit: only running out of cards ends such a game.
  if (m_nNumRoundsLeft > 0) --m_nNumRoundsLeft;
  PlaySound("UI_GENERIC_COUNTUP_1_5#");
  tZanticCardScreen::UpdateRoundNumber();

  int32_t Best = -1, Leader = 0, Second = -1, Alive = 0;
  for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck) {
    const int32_t Count = m_Decks[Deck].m_nNumCards;
    if (Count > 0) ++Alive;
    if (Count > Best) {
      Second = Best;
      Best = Count;
      Leader = Deck;
    } else if (Count > Second) {
      Second = Count;
    }
  }
  bool bOver = false;
  if (Alive <= 1) {
    bOver = true;
  } else if (m_nNumRoundsLeft > 0) {
    const int32_t Pile = static_cast<int32_t>(TablePile());
    // Ends the game early when the lead can't be caught. At worst the leader loses a card in each
    // round left, while the second deck gains one from every other deck and also takes the pile.
    // With four decks, two rounds left and no pile, 20 against 11 is decided, as 18 still beats
    // 17; 19 against 11 is not.
    bOver = Best - Second - m_nNumRoundsLeft > Pile + (m_nNumDecks - 1) * m_nNumRoundsLeft;
  } else if (m_nNumRoundsLeft == 0) {
    if (Best == Second) {
      tZanticCardScreen::DisplaySuddenDeath();
    } else {
      bOver = true;
    }
  }
  if (bOver) {
    if (Best == 0) {
      // A drawn round took every deck's last card: the eliminations shown
      // placed the decks, and the one placed first wins.
      bool bPlaced = false;
      for (int32_t Deck = 0; Deck < m_nNumDecks && !bPlaced; ++Deck) bPlaced = m_Decks[Deck].m_nPlacing == 1;
      if (!bPlaced) SetPlacings();
      // Runs downwards so that the lowest-numbered deck wins if several share first place.
      for (int32_t Deck = m_nNumDecks - 1; Deck >= 0; --Deck)
        if (m_Decks[Deck].m_nPlacing == 1) Leader = Deck;
    }
    // Stored as a deck type, not a deck number; UpdatePlayerStats turns it back with GetDeckNum.
    m_eGameWinner = GetDeckType(Leader);
    tZanticCardScreen::DisplayWinningDeck();
    SetPlacings();
    m_bGameOver = true;
  }
  return m_bGameOver;
}

void tZanticMgr::SetEliminateAnimPlayed(tZanticPlayers eDeck, bool bPlayed) {
  tZanticPack* pPack = Pack(eDeck);
  if (!pPack) return;
  pPack->m_bIsEliminateAnimPlayed = bPlayed;
  // Places are handed out from the last upwards: if m_nPlacing is 4, the first deck out gets 4 and
  // the next 3. A deck keeps its first place, however often this is called.
  if (bPlayed && pPack->m_nPlacing == 0 && m_nPlacing > 0) pPack->m_nPlacing = m_nPlacing--;
}

// Works only on decks without a place, so a second call changes nothing.
void tZanticMgr::SetPlacings() {
  if (!m_Decks) return;
  bool abRanked[MAX_DECKS] = {};
  int32_t Place = 0, Ranked = 0;
  // The unplaced decks by card count, most first; equal counts share a place.
  for (;;) {
    int32_t Count = -1;
    for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck)
      if (m_Decks[Deck].m_nPlacing == 0 && !abRanked[Deck] && m_Decks[Deck].m_nNumCards > Count)
        Count = m_Decks[Deck].m_nNumCards;
    if (Count < 0) break;
    ++Place;
    for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck) {
      if (m_Decks[Deck].m_nPlacing != 0 || abRanked[Deck] || m_Decks[Deck].m_nNumCards != Count) continue;
      abRanked[Deck] = true;
      ++Ranked;
    }
    for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck)
      if (abRanked[Deck] && m_Decks[Deck].m_nPlacing == 0) m_Decks[Deck].m_nPlacing = Place;
  }
  // Decks placed earlier by their elimination move up by the shared places,
  // so the places run without gaps.
  const int32_t Shared = Ranked - Place;
  for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck)
    if (!abRanked[Deck] && m_Decks[Deck].m_nPlacing > Place + 1) m_Decks[Deck].m_nPlacing -= Shared;
}

// Records one result for each member of each team that isn't played by the AI. It needs the decks,
// so it has to run before ReleaseGame.
void tZanticMgr::UpdatePlayerStats() {
  if (!m_Decks || m_eGameWinner == NONE) return;
  const int32_t Winner = GetDeckNum(static_cast<tDeckType>(m_eGameWinner));
  tGameSession* pSession = tGameSession::Get();
  tDBPackage::tProgression& rProgression = tDBPackage::Get().GetProgression();
  for (int32_t Deck = 0; Deck < m_nNumDecks; ++Deck) {
    const tZanticPack& rPack = m_Decks[Deck];
    if (rPack.m_bIsAI || !rPack.m_pTeam) continue;
    for (int32_t n = 0; n < rPack.m_pTeam->GetCount(); ++n) {
      // Null on this console: the result goes to the active profile.
      const void* pGamer = pSession->GetParticipatingGamer(rPack.m_pTeam->GetIndex(), n);
      if (Deck == Winner) {
        rProgression.WonZanticGame(pGamer, !rPack.m_bCardsLost);
      } else {
        rProgression.LostZanticGame(pGamer);
      }
    }
  }
}

void tZanticMgr::DisplayEndGameMsg(bool bDisplay) { tZanticCardScreen::DisplayEndGamePrompt(bDisplay); }

void tZanticMgr::ReleaseGame() {
  tScreenGallery::UnregisterAllTaggableImages();
  m_bGameRunning = false;
  m_bCardsDealt = false;
  QFDeleteArray(m_Decks);
  // The null pointer and the zero count make the loops over the decks end at once, so later
  // questions about the round find no deck.
  m_Decks = nullptr;
  m_nNumDecks = 0;
  tGameSession::Get()->CloseGameSession();
}

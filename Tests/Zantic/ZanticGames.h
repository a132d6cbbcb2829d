// Whole card games played through the rules alone, in the order the states
// play them, with the human decks choosing at random through buttons and
// pointer slots.  Shared by the games suite and the fuzz target.
//
//   ZanticRulesGame Game(Seed);                     // the choices' generator
//   ZanticGameResult Result = Game.Play(RoundLimit);
//   EXPECT_TRUE(Result.m_Fault.empty()) << Result.m_Fault;
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Zantic/ZanticRecorder.h"
#include "Zantic/ZanticMgr.h"

struct ZanticGameResult {
  std::string m_Fault;  // the first broken rule, empty when none
  int32_t m_Rounds = 0;
  bool m_bOver = false;
  bool m_bDealt = false;
};

class ZanticRulesGame {
 public:
  // Draws answer a number below the range; the game's choices come from it.
  explicit ZanticRulesGame(std::function<uint32_t(uint32_t)> Draw) : m_Draw(std::move(Draw)) {}

  // Plays the created game to its end (or RoundLimit rounds), checking the
  // rules' invariants after every pass and round.
  ZanticGameResult Play(int32_t RoundLimit) {
    ZanticGameResult Result;
    tZanticMgr* pMgr = tZanticMgr::Instance();
    Result.m_bDealt = pMgr->IsGameDealt();
    if (!Result.m_bDealt) {
      Result.m_bOver = pMgr->IsGameOver();
      if (!Result.m_bOver) Fail(Result, "a game without cards is not over");
      return Result;
    }
    for (int32_t Deck = 0; Deck < pMgr->GetNumDecks(); ++Deck)
      for (int32_t i = 0; i < pMgr->GetPack(Deck)->m_nNumCards; ++i) m_Dealt.insert(pMgr->GetPack(Deck)->m_aCardIdx[i]);
    pMgr->InitCallerSelection();
    pMgr->StartNewRound();
    bool bFirst = true;
    while (Result.m_Rounds < RoundLimit && Result.m_Fault.empty()) {
      ChooseAll(Result, bFirst);
      if (!Result.m_Fault.empty()) break;
      bFirst = false;
      PlayRound(Result);
      if (!Result.m_Fault.empty()) break;
      ++Result.m_Rounds;
      if (EndRound(Result)) {
        Result.m_bOver = true;
        break;
      }
      pMgr->StartNewRound();
    }
    return Result;
  }

  // What a human does when it is asked: a press through some menu user of
  // its own (or another's), by button or by pointer slot, including values
  // the game must refuse.
  void HumanTurn() {
    tZanticMgr* pMgr = tZanticMgr::Instance();
    const int32_t User = static_cast<int32_t>(m_Draw(5)) - 1;  // -1 to 3
    switch (m_Draw(3)) {
      case 0:
        pMgr->SetStatPlayerSelection(User, static_cast<int32_t>(m_Draw(7)) - 1);
        break;
      case 1:
        pMgr->SetCardPlayerSelection(User, static_cast<int32_t>(m_Draw(5)) - 1);
        break;
      default:
        pMgr->SetCardPlayerSelection(User, static_cast<int32_t>(m_Draw(12)) - 2, true);
        break;
    }
  }

 private:
  static void Fail(ZanticGameResult& rResult, const std::string& Text) {
    if (rResult.m_Fault.empty()) rResult.m_Fault = "round " + std::to_string(rResult.m_Rounds) + ": " + Text;
  }

  void ChooseAll(ZanticGameResult& rResult, bool bCallerFirst) {
    tZanticMgr* pMgr = tZanticMgr::Instance();
    // The first round: the caller alone first, then the others.
    for (int32_t Try = 0; bCallerFirst && !pMgr->HasCallerMadeSelection(); ++Try) {
      if (Try > 10000) return Fail(rResult, "the caller never chose");
      HumanTurn();
    }
    for (int32_t Try = 0; !pMgr->HavePlayersMadeSelections(); ++Try) {
      if (Try > 10000) return Fail(rResult, "the players never chose");
      HumanTurn();
    }
    const int32_t Stat = pMgr->GetPlayerSelection(pMgr->GetPlayerInControl());
    if (Stat < 0 || Stat > 3) Fail(rResult, "the caller's statistic is " + std::to_string(Stat));
  }

  void PlayRound(ZanticGameResult& rResult) {
    tZanticMgr* pMgr = tZanticMgr::Instance();
    pMgr->InitCardCompare();
    while (!pMgr->CardCompareFinished()) {
      const int32_t Challenger = pMgr->GetNextCardComparePlayer();
      if (Challenger == tZanticMgr::NONE) return Fail(rResult, "no challenger while the comparing goes on");
      pMgr->ShowPlayerCard(static_cast<tZanticMgr::tZanticPlayers>(Challenger));
      const int32_t Passes = pMgr->GetNumPasses();
      pMgr->CompareNextCards();
      if (pMgr->GetNumPasses() != Passes + 1 || pMgr->GetNumPasses() > tCardCompare::MAX_PASSES)
        return Fail(rResult, "pass " + std::to_string(pMgr->GetNumPasses()));
      const int32_t Loser = pMgr->GetCompareEliminatedPlayer();
      if (Loser != tZanticMgr::NONE) Drop(Loser);
      CheckCards(rResult);
    }
    for (int32_t Deck = pMgr->GetNextDropCard(); Deck != tZanticMgr::NONE; Deck = pMgr->GetNextDropCard()) Drop(Deck);
    const int32_t Winner = pMgr->GetRoundWinner();
    const int32_t Pile = pMgr->GetDroppedCardPileSize();
    const int32_t WinnerCards = Winner != tZanticMgr::NONE ? pMgr->GetPlayerCardsRemaining(Winner) : 0;
    if (Winner != tZanticMgr::NONE) ZanticPile() = 0;  // swept into the winner's box
    pMgr->UpdatePlayerCards();
    pMgr->SetCardsResolved();
    if (Winner != tZanticMgr::NONE) {
      if (pMgr->GetDroppedCardPileSize() != 0) Fail(rResult, "a won round left cards in the pile");
      if (pMgr->GetPlayerCardsRemaining(Winner) != WinnerCards - 1 + Pile)
        Fail(rResult, "the winner did not take the pile");
    }
    CheckCards(rResult);
  }

  void Drop(int32_t Deck) {
    tZanticMgr::Instance()->DropCard(static_cast<tZanticMgr::tZanticPlayers>(Deck));
    ++ZanticPile();  // the RESOLVE lands on the table's pile
  }

  // Ends the round as the states do; true when the game is over.
  bool EndRound(ZanticGameResult& rResult) {
    tZanticMgr* pMgr = tZanticMgr::Instance();
    const int32_t Winner = pMgr->GetLastRoundWinner();
    const bool bSwap = Winner != tZanticMgr::NONE && Winner != pMgr->GetPlayerInControl();
    bool bOver;
    if (bSwap) {
      bOver = pMgr->IsGameOver();
      if (!bOver) ShowEliminations();
    } else {
      ShowEliminations();
      bOver = pMgr->IsGameOver();
    }
    if (bOver != pMgr->IsGameOver()) Fail(rResult, "the end-of-game test changed its answer");
    if (!bOver && pMgr->GetRoundsLeft() == 0) {
      int32_t Best = -1, Second = -1;
      for (int32_t Deck = 0; Deck < pMgr->GetNumDecks(); ++Deck) {
        const int32_t Count = pMgr->GetPlayerCardsRemaining(Deck);
        if (Count > Best) {
          Second = Best;
          Best = Count;
        } else if (Count > Second) {
          Second = Count;
        }
      }
      if (Best != Second) Fail(rResult, "sudden death with the two best apart");
    }
    return bOver;
  }

  static void ShowEliminations() {
    tZanticMgr* pMgr = tZanticMgr::Instance();
    for (int32_t Deck = 0; Deck < pMgr->GetNumDecks(); ++Deck) {
      const tZanticMgr::tZanticPlayers ePlayer = static_cast<tZanticMgr::tZanticPlayers>(Deck);
      if (pMgr->IsPlayerEliminated(ePlayer) && !pMgr->IsPlayerEliminateAnimPlayed(ePlayer))
        pMgr->SetEliminateAnimPlayed(ePlayer, true);
    }
  }

  // Every dealt card once in the packs and the pile; packs of at most 30;
  // a deck eliminated exactly when it holds nothing.
  void CheckCards(ZanticGameResult& rResult) {
    tZanticMgr* pMgr = tZanticMgr::Instance();
    std::multiset<int32_t> Held;
    for (int32_t Deck = 0; Deck < pMgr->GetNumDecks(); ++Deck) {
      const tZanticPack* pPack = pMgr->GetPack(Deck);
      if (pPack->m_nNumCards < 0 || pPack->m_nNumCards > tZanticPack::MAX_CARDS)
        return Fail(rResult, "deck " + std::to_string(Deck) + " holds " + std::to_string(pPack->m_nNumCards));
      if (pPack->m_bIsEliminated != (pPack->m_nNumCards == 0))
        return Fail(rResult, "deck " + std::to_string(Deck) + " eliminated but holding cards, or the reverse");
      for (int32_t i = 0; i < pPack->m_nNumCards; ++i) Held.insert(pPack->m_aCardIdx[i]);
    }
    // Until the round's cards are given out they are both held and dropped:
    // the pile's last entries are this round's.
    int32_t ThisRound = 0;
    for (int32_t Deck = 0; !pMgr->CardsResolved() && Deck < pMgr->GetNumDecks(); ++Deck)
      if (pMgr->IsCardDropped(Deck)) ++ThisRound;
    for (int32_t i = 0; i < pMgr->GetDroppedCardPileSize() - ThisRound; ++i) Held.insert(pMgr->GetDroppedCard(i));
    if (Held != std::multiset<int32_t>(m_Dealt.begin(), m_Dealt.end()))
      Fail(rResult, "the packs and the pile do not hold each dealt card once");
  }

  std::function<uint32_t(uint32_t)> m_Draw;
  std::set<int32_t> m_Dealt;
};

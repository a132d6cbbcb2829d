// The card game's states.  Each state's steps follow the game's flow: the
// introduction, the caller, the first round, the rounds, the end.
#include "Zantic/ZanticStates.h"

#include <new>

#include "Audio/SoundManager.h"
#include "Cursor/Cursor.h"
#include "Mascot/Mascot.h"
#include "MenuLib/MLHistory.h"
#include "QFAnimBlender/QFStateGraph.h"
#include "QFAsset/QFAssetPool.h"
#include "QFMaths/QFAlgebra.h"
#include "QFScreen/QFScreen.h"
#include "QFSys/QFSys.h"
#include "Screen/ZanticCardScreen.h"
#include "Zantic/ZanticMgr.h"

namespace {

typedef tZanticAnimControl tAnims;

// The states use this result without a null test, so the manager must exist for as long as they
// run. The animation control, by contrast, is tested wherever it is used.
tZanticMgr* Mgr() { return tZanticMgr::Instance(); }
tAnims* Anims() { return tAnims::GetZanticAnimControl(); }
tMascot* Frog() { return tMascot::GetMascot(); }

// Without an animation control nothing counts as playing, so states that wait for the end of an
// animation move on instead of hanging.
bool AnimsPlaying() {
  tAnims* pAnims = Anims();
  return pAnims && pAnims->IsAnyAnimationPlaying();
}

bool FrogIdle() { return Frog()->IsIdling(tMascot::MODE_ZANTIC, false); }

uint32_t TablePile() {
  tAnims* pAnims = Anims();
  return pAnims ? pAnims->GetNumCardsInResolvedState() : 0;
}

tAnims::tDeckType DeckType(int32_t nDeck) { return Mgr()->GetDeckType(nDeck); }

// A box animation on the box's body and both flaps, without inner flaps, at
// the normal speed.
void PlayBox(int32_t nDeck, tAnims::tBoxAnimType eAnim) {
  tAnims* pAnims = Anims();
  if (!pAnims || !Mgr()->GetPack(nDeck)) return;
  static constexpr uint32_t PARTS[] = {0, 2, 1};
  for (uint32_t Part : PARTS) pAnims->PlayBoxAnim(DeckType(nDeck), eAnim, Part, false, 1.0f);
}

void PlayCard(int32_t nDeck, tAnims::tCardType eCard, tAnims::tCardAnimType eAnim) {
  if (tAnims* pAnims = Anims()) pAnims->PlayCardAnim(DeckType(nDeck), eCard, eAnim);
}

// An eliminated deck whose elimination has not been shown, or 4.
int32_t UnshownElimination() {
  // Returns the lowest such deck. tEndRoundPlayerEliminate marks it as shown before asking again,
  // so repeated calls work through several eliminations one by one.
  tZanticMgr* pMgr = Mgr();
  for (int32_t Deck = 0; Deck < pMgr->GetNumDecks(); ++Deck) {
    const tZanticMgr::tZanticPlayers ePlayer = static_cast<tZanticMgr::tZanticPlayers>(Deck);
    if (pMgr->IsPlayerEliminated(ePlayer) && !pMgr->IsPlayerEliminateAnimPlayed(ePlayer)) return Deck;
  }
  return tZanticMgr::NONE;
}

// The frog's jump onto the caller's card, pointing at it half the time.
void JumpOntoCallersCard(tZanticStates* pOwner) {
  const tMascot::tCommandState eJump =
      QFAlgebra_Rnd(100) < 50 ? tMascot::ZA_JUMP_CARD_STATE : tMascot::ZA_JUMP_CARD_AND_POINT_STATE;
  Frog()->Play(eJump, pOwner->GetCallerDeckType());
  Frog()->Look(tMascot::STRAIGHT, false);
}

// First thing each frame of a selection state: a yawn after ten seconds of
// waiting, and a hop off the card when the frog may leave it (in the joint
// selection only while the table's pile is empty).
void YawnAndHop(tZanticStates* pOwner, float* pYawnTimer, bool bOnlyWithEmptyPile) {
  // The timer grows by 1000 / FPS per call, so it counts frames rather than clock time: at 50
  // frames a second each call would add 20. If the frog is busy when ten seconds are reached, the
  // yawn comes on the first idle frame after that. A hop also starts the wait again.
  tMascot* pFrog = Frog();
  if (*pYawnTimer >= 10000.0f && FrogIdle()) {
    pFrog->Play(tMascot::ZA_YAWN_STATE, -1);
    *pYawnTimer = 0.0f;
  } else {
    *pYawnTimer += 1000.0f / FPS;
  }
  if (pFrog->CanTriggerOffCard() && (!bOnlyWithEmptyPile || TablePile() == 0)) {
    pFrog->Play(tMascot::ZA_OFF_CARD_STATE, pOwner->GetCallerDeckType());
    *pYawnTimer = 0.0f;
  }
}

// The decks in play shown, the other places hidden.
void ShowDecksInPlay() {
  tAnims* pAnims = Anims();
  if (!pAnims) return;
  const int32_t NumDecks = Mgr()->GetNumDecks();
  for (int32_t Type = tAnims::DECK1; Type < tAnims::NUM_DECKS; ++Type) {
    // Two decks sit at DECK3 and DECK4, the same places GetDeckFromIdx uses for them. Three decks
    // take types 0 to 2, and four take them all.
    const bool Visible = NumDecks == 2 ? Type >= tAnims::DECK3 : Type < NumDecks;
    pAnims->SetDeckVisible(static_cast<tAnims::tDeckType>(Type), Visible);
  }
}

}  // namespace

// --- The owner ---

tZanticStates* tZanticStates::Instance() {
  // Built in static storage on first use and never destroyed.
  alignas(tZanticStates) static unsigned char s_Storage[sizeof(tZanticStates)];
  static tZanticStates* s_pStates = new (s_Storage) tZanticStates;
  return s_pStates;
}

// The machine is a member of this object, and the pointer leads to that member, so the two live
// and die together.
tZanticStates::tZanticStates() : m_StateMachine(this) { m_pStateMachine = &m_StateMachine; }

tZanticStates::~tZanticStates() {}

bool tZanticStates::HandleMessage(tTelegram& Msg) { return m_pStateMachine->HandleMessage(Msg); }

// The pictures start loading here and go on loading during the introduction; tPositionMascot is
// the first state to ask whether they have arrived. The first state is entered last, because the
// states read decks and players from the game that CreateGame sets up.
void tZanticStates::Initialise() {
  tZanticMgr* pMgr = Mgr();
  tQFAssetGroup* pKeep = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup("//zantic", false);
  if (pKeep) tQFAssetPool::SetGroup(pKeep);
  if (tAnims* pAnims = Anims()) pAnims->Initialise(pMgr->GetSeries());
  pMgr->LoadAssets();
  pMgr->DisplayEndGameMsg(false);
  Frog()->SetAnimationMode(tMascot::MODE_ZANTIC);
  pMgr->CreateGame();
  m_pStateMachine->ChangeState(tStartGame::Instance());
}

void tZanticStates::Update(bool bPaused) {
  if (bPaused) return;
  // The animations advance before the state machine, so a state that asks whether they are playing
  // sees this frame's answer. A paused game advances neither.
  if (tAnims* pAnims = Anims()) pAnims->Update();
  m_pStateMachine->Update();
}

void tZanticStates::Release() {
  Frog()->SetAnimationMode(tMascot::MODE_GLOBAL);
  if (tAnims* pAnims = Anims()) pAnims->Release();
  Mgr()->ReleaseGame();
  Mgr()->ReleaseAssets();
}

// The way most states hand over. The follower is kept in a single slot, so a second call before
// the pause ends replaces the first. Even a time of 0 goes through tPause, which moves on at its
// first Execute.
void tZanticStates::PauseThen(uint32_t nPauseTime, tState<tZanticStates>* pNext) {
  m_nPauseTime = nPauseTime;
  m_PostPauseState = pNext;
  m_pStateMachine->ChangeState(tPause::Instance());
}

// The winner of the last round comes before the player in control. After a round won by a
// challenger the frog thus turns to the new deck while GetPlayerInControl can still name the old
// caller. After a draw, or before any round, the player in control is used.
tZanticAnimControl::tDeckType tZanticStates::GetCallerDeckType() const {
  const tZanticMgr* pMgr = Mgr();
  const int32_t Winner = pMgr->GetLastRoundWinner();
  return DeckType(Winner != tZanticMgr::NONE ? Winner : pMgr->GetPlayerInControl());
}

void tZanticStates::LookAtDeck(tZanticAnimControl::tDeckType eDeckType) {
  const bool bLeft = eDeckType == tAnims::DECK2 || eDeckType == tAnims::DECK4;
  Frog()->Look(bLeft ? tMascot::LEFT : tMascot::RIGHT, false);
}

// More than a question: if the frog stands in the wrong row, this sends it on its way and returns
// false. The new position is stored at once, and the idle test above holds back the true result
// until the walk has ended. Callers therefore repeat the call each frame until it succeeds.
bool tZanticStates::IsMascotInPosition(tZanticAnimControl::tDeckType eDeckType) {
  tZanticMgr* pMgr = Mgr();
  tMascot* pFrog = Frog();
  if (!FrogIdle()) return false;
  const tZanticMgr::tMascotPosition ePos = pMgr->GetMascotPos();
  if (eDeckType == tAnims::DECK1 || eDeckType == tAnims::DECK2) {
    if (ePos == tZanticMgr::MASCOT_POS_TOP) return true;
    pFrog->Play(tMascot::ZA_GO_BACK_STATE, -1);
    pMgr->SetMascotPos(tZanticMgr::MASCOT_POS_TOP);
    return false;
  }
  if (eDeckType == tAnims::DECK3 || eDeckType == tAnims::DECK4) {
    if (ePos == tZanticMgr::MASCOT_POS_BOTTOM) return true;
    // The pile lies in front: the frog stays at the back while it holds cards.
    if (TablePile() > 0) return true;
    pFrog->Play(tMascot::ZA_GO_FWD_STATE, -1);
    pMgr->SetMascotPos(tZanticMgr::MASCOT_POS_BOTTOM);
    return false;
  }
  return false;
}

void tZanticStates::SwapMascot(tZanticAnimControl::tDeckType eDeckType) {
  const tGameSessionTeam::tTeamColour eColour = tAnims::GetColour(eDeckType);
  // A deck without a colour leaves the frog as it is.
  if (eColour < tGameSessionTeam::Red || eColour >= tGameSessionTeam::tTeamColour_Max) return;
  // Mascot colours lie one above the team colours, so team colour Red becomes mascot colour Red +
  // 1.
  Frog()->SetMascotColour(static_cast<tMascot::tMascotColour>(eColour + 1));
}

// --- The states ---

#define ZANTIC_STATE_INSTANCE(Name, Text)      \
  Name* Name::Instance() {                     \
    static Name s_State;                       \
    return &s_State;                           \
  }                                            \
  const char* Name::Descrip() { return Text; }

// Each state is one static object that outlives the game. Members such as m_Step and m_YawnTimer
// therefore keep their values from the last visit, and Enter has to reset them.
ZANTIC_STATE_INSTANCE(tStartGame, "Start a new game")
ZANTIC_STATE_INSTANCE(tDisplayBoxes, "Drop the boxes into the scene")
ZANTIC_STATE_INSTANCE(tDisplayInstruction, "Display instructions on screen")
ZANTIC_STATE_INSTANCE(tSelectCaller, "Randomly select tha caller")
ZANTIC_STATE_INSTANCE(tAnnounceCaller, "Announce who the caller is")
ZANTIC_STATE_INSTANCE(tMascotJumpOffPostSelectCaller,
                      "Intermediate state to wait for the frog to be off screen after the caller is selected")
ZANTIC_STATE_INSTANCE(tMascotSwapPostSelectCaller, "Get the correct frog in after the caller is selected")
ZANTIC_STATE_INSTANCE(tPositionMascot, "Position the mascot for a new round")
ZANTIC_STATE_INSTANCE(tWaitForCardImages, "Wait for the card images to load")
ZANTIC_STATE_INSTANCE(tStartFirstRound, "Start the first round")
ZANTIC_STATE_INSTANCE(tStartRound, "Start a new round")
ZANTIC_STATE_INSTANCE(tDisplayMainCard, "Display the main card")
ZANTIC_STATE_INSTANCE(tMakeSelection, "Select card or stat")
ZANTIC_STATE_INSTANCE(tMakeCallerSelection, "Select stat")
ZANTIC_STATE_INSTANCE(tMakePlayerSelection, "Select card")
ZANTIC_STATE_INSTANCE(tShowCards, "Display chosen cards")
ZANTIC_STATE_INSTANCE(tRevealCompareCard, "Reveal the next card to be compared")
ZANTIC_STATE_INSTANCE(tCompareCards, "Compare cards")
ZANTIC_STATE_INSTANCE(tDisplayCompareStats, "Display the stats to be compared")
ZANTIC_STATE_INSTANCE(tEliminateCard, "Show card elimination animation")
ZANTIC_STATE_INSTANCE(tEndRoundResolveToBox, "Mascot Reaction to win,lose or draw")
ZANTIC_STATE_INSTANCE(tEndRound, "Distribute cards")
ZANTIC_STATE_INSTANCE(tEndRoundMascotSwap, "Swapping the old mascot with the new one")
ZANTIC_STATE_INSTANCE(tEndRoundPlayerEliminate, "Mascot Reaction to player elimination")
ZANTIC_STATE_INSTANCE(tGameOverCelebrationCleanup, "Clean up before Game over Celebration Anim")
ZANTIC_STATE_INSTANCE(tGameOverCelebration, "Game over Celebration Anim")
ZANTIC_STATE_INSTANCE(tResults, "Display results screen")
ZANTIC_STATE_INSTANCE(tGameOver, "Game over")
ZANTIC_STATE_INSTANCE(tPause, "Pause before next state")

#undef ZANTIC_STATE_INSTANCE

// The introduction.

void tStartGame::Enter(tZanticStates*) {
  // The cards stay hidden through the whole introduction, until tMascotSwapPostSelectCaller exits.
  if (tAnims* pAnims = Anims()) pAnims->SetAllCardsHidden(true);
}
void tStartGame::Execute(tZanticStates* pOwner) { pOwner->PauseThen(1000, tDisplayBoxes::Instance()); }
void tStartGame::Exit(tZanticStates*) {}

void tDisplayBoxes::Enter(tZanticStates*) {
  for (int32_t Deck = 0; Deck < Mgr()->GetNumDecks(); ++Deck) PlayBox(Deck, tAnims::DROP);
}
void tDisplayBoxes::Execute(tZanticStates* pOwner) {
  // The boxes must have landed before the instructions cover the scene.
  if (AnimsPlaying()) return;
  tZanticCardScreen::DisplayIntro(true);
  pOwner->PauseThen(500, tDisplayInstruction::Instance());
}
void tDisplayBoxes::Exit(tZanticStates*) {}

void tDisplayInstruction::Enter(tZanticStates*) {}
void tDisplayInstruction::Execute(tZanticStates* pOwner) {
  // Waits here, frame after frame, until the manager reports that the players want to go on.
  if (!Mgr()->Proceed()) return;
  tZanticCardScreen::DisplayIntro(false);
  tZanticMgr::PlaySound("UI_GENERIC_PRESSED_1#");
  tZanticMgr::PlaySound("UI_GENERIC_RELEASED_1#");
  // A game without cards to play has no caller to choose: straight to its
  // (empty) results.
  if (!Mgr()->IsGameDealt()) {
    pOwner->PauseThen(300, tResults::Instance());
    return;
  }
  pOwner->PauseThen(300, tSelectCaller::Instance());
}
void tDisplayInstruction::Exit(tZanticStates*) {}

// The caller.

void tSelectCaller::Enter(tZanticStates*) {
  Mgr()->DisplaySelectStatAttackerHint();
  Mgr()->InitCallerSelection();
}
void tSelectCaller::Execute(tZanticStates* pOwner) {
  Mgr()->UpdateHintText(true);
  // The true marks the introduction: the current hint may run out, but no idle hint about stats or
  // cards comes up while the caller is still being picked.
  if (Mgr()->UpdateCallerSelection()) pOwner->PauseThen(1500, tAnnounceCaller::Instance());
}
void tSelectCaller::Exit(tZanticStates*) {}

void tAnnounceCaller::Enter(tZanticStates*) { Mgr()->RemoveHintText(); }
void tAnnounceCaller::Execute(tZanticStates* pOwner) {
  pOwner->PauseThen(1500, tMascotJumpOffPostSelectCaller::Instance());
}
void tAnnounceCaller::Exit(tZanticStates*) {}

void tMascotJumpOffPostSelectCaller::Enter(tZanticStates*) {
  Frog()->Play(tMascot::ZA_START_GAME_JUMP_OFF_STATE, -1);
  tZanticMgr::PlaySound("MASCOT_JUMP#");
}
void tMascotJumpOffPostSelectCaller::Execute(tZanticStates* pOwner) {
  // The colour may change only once the frog reports that it can be swapped, so the jump has to
  // get that far first.
  if (Frog()->CanSwapMascot()) pOwner->PauseThen(50, tMascotSwapPostSelectCaller::Instance());
}
void tMascotJumpOffPostSelectCaller::Exit(tZanticStates*) {}

void tMascotSwapPostSelectCaller::Enter(tZanticStates* pOwner) { pOwner->SwapMascot(pOwner->GetCallerDeckType()); }
void tMascotSwapPostSelectCaller::Execute(tZanticStates* pOwner) {
  // The frog must have settled in its new colour before tPositionMascot can send it walking.
  if (FrogIdle()) pOwner->PauseThen(500, tPositionMascot::Instance());
}
void tMascotSwapPostSelectCaller::Exit(tZanticStates*) {
  // First all cards are unhidden, then ShowDecksInPlay decides for each place, which hides those
  // without a deck.
  if (tAnims* pAnims = Anims()) pAnims->SetAllCardsHidden(false);
  ShowDecksInPlay();
}

void tPositionMascot::Enter(tZanticStates*) { tZanticCardScreen::InitScreenDS(); }
void tPositionMascot::Execute(tZanticStates* pOwner) {
  const tAnims::tDeckType eCaller = pOwner->GetCallerDeckType();
  // This state serves two paths: the start of the game and the return from
  // tEndRoundPlayerEliminate. The round number tells them apart, and only the first round has to
  // wait for the pictures.
  if (!pOwner->IsMascotInPosition(eCaller)) return;
  tZanticStates::LookAtDeck(eCaller);
  if (Mgr()->GetRoundNumber() > 0) {
    pOwner->PauseThen(500, tStartRound::Instance());
  } else if (Mgr()->IsFileLoaded()) {
    pOwner->PauseThen(500, tStartFirstRound::Instance());
  } else {
    pOwner->PauseThen(500, tWaitForCardImages::Instance());
  }
}
void tPositionMascot::Exit(tZanticStates*) {}

void tWaitForCardImages::Enter(tZanticStates*) {}
void tWaitForCardImages::Execute(tZanticStates* pOwner) {
  // A failed load also ends this wait, since IsFileLoaded reports the end of the load and not its
  // success.
  if (Mgr()->IsFileLoaded()) pOwner->GetFSM()->ChangeState(tStartFirstRound::Instance());
}
void tWaitForCardImages::Exit(tZanticStates*) {}

// The rounds' starts.

void tStartFirstRound::Enter(tZanticStates*) {
  tZanticMgr* pMgr = Mgr();
  // Here the new round starts before the cards are dealt out. tStartRound does it the other way
  // round, because it still needs the last round's result.
  pMgr->StartNewRound();
#if ORBIAN_RELEASE_BUILD
  tZanticMgr::PlaySound("UI_GAMES_ZANTIC_CARDS_SHUFFLE_OUT#");
#endif
  const int32_t Caller = pMgr->GetPlayerInControl();
  for (int32_t Deck = 0; Deck < pMgr->GetNumDecks(); ++Deck) {
    const int32_t Cards = pMgr->GetPlayerCardsRemaining(Deck);
    // The caller's top card is shown openly from the box, while the others get one or two cards to
    // choose from. With deck 0 calling and deck 1 down to one card, deck 1 plays its front card
    // alone.
    if (Deck == Caller) {
      PlayCard(Deck, tAnims::FRONT, tAnims::REVEAL_FROM_BOX);
    } else if (Cards >= 1) {
      PlayCard(Deck, tAnims::FRONT, tAnims::SELECT_FRONT);
      if (Cards >= 2) PlayCard(Deck, tAnims::BACK, tAnims::SELECT_BACK);
    }
  }
}
void tStartFirstRound::Execute(tZanticStates* pOwner) {
  if (!AnimsPlaying()) pOwner->PauseThen(500, tDisplayMainCard::Instance());
}
void tStartFirstRound::Exit(tZanticStates*) {}

void tStartRound::Enter(tZanticStates*) {
  tZanticMgr* pMgr = Mgr();
  tAnims* pAnims = Anims();
  // Caller and winner are those of the round just ended, which is why StartNewRound comes after
  // the loop.
  const int32_t Caller = pMgr->GetPlayerInControl();
  const int32_t Winner = pMgr->GetLastRoundWinner();
  for (int32_t Deck = 0; Deck < pMgr->GetNumDecks(); ++Deck) {
    const int32_t Cards = pMgr->GetPlayerCardsRemaining(Deck);
    if (Cards <= 0) continue;  // an eliminated deck has nothing to deal
    // The caller won, or nobody did: the same deck goes on calling and shows its next card from
    // the box.
    if (Deck == Caller && (Winner == Caller || Winner == tZanticMgr::NONE)) {
      PlayCard(Deck, tAnims::FRONT, tAnims::REVEAL_FROM_BOX);
    } else if (Deck == Winner) {
      // A challenger won and takes over as caller. Depending on how its last card was placed, its
      // main card comes fresh from the box or is turned over from the ones already lying out.
      if (pMgr->GetLastCardPlaced(Deck)) {
        PlayCard(Deck, tAnims::FRONT, tAnims::REVEAL_FROM_BOX);
      } else if (pAnims) {
        pAnims->PlayReselect(DeckType(Deck), true);
      }
    } else if (Deck == Caller) {
      // The caller that lost now has to choose like the others. It had a single card on view, so
      // it is dealt a front card and, if it has two or more, a back card too.
      PlayCard(Deck, tAnims::FRONT, tAnims::SELECT_FRONT);
      if (Cards >= 2) PlayCard(Deck, tAnims::BACK, tAnims::SELECT_BACK);
    } else {
      // The remaining decks keep choosing. For example, with deck 0 as last caller and deck 2 as
      // winner, deck 1 ends up here, deck 0 in the branch above and deck 2 in the winner's.
      if (pAnims) pAnims->PlayReselect(DeckType(Deck), false);
      if (Cards >= 2) PlayCard(Deck, tAnims::BACK, tAnims::SELECT_BACK);
    }
  }
  pMgr->StartNewRound();
  tZanticMgr::PlaySound("UI_GAMES_ZANTIC_CARDS_SHUFFLE_OUT#");
}
void tStartRound::Execute(tZanticStates* pOwner) {
  if (!AnimsPlaying()) pOwner->PauseThen(500, tDisplayMainCard::Instance());
}
void tStartRound::Exit(tZanticStates*) {}

void tDisplayMainCard::Enter(tZanticStates*) {}
void tDisplayMainCard::Execute(tZanticStates* pOwner) {
  const tAnims::tDeckType eCaller = pOwner->GetCallerDeckType();
  if (!pOwner->IsMascotInPosition(eCaller)) return;
  tZanticStates::LookAtDeck(eCaller);
  if (AnimsPlaying()) return;
  // A round number above 0 leads to the joint selection, where stat and cards are chosen in one
  // state. Otherwise the caller chooses first and the others follow in a state of their own.
  if (Mgr()->GetRoundNumber() > 0) {
    pOwner->GetFSM()->ChangeState(tMakeSelection::Instance());
  } else {
    pOwner->GetFSM()->ChangeState(tMakeCallerSelection::Instance());
  }
}
void tDisplayMainCard::Exit(tZanticStates*) {}

// The choices.

void tMakeSelection::Enter(tZanticStates* pOwner) {
  tZanticMgr* pMgr = Mgr();
  // Last round's choices must go first, or HavePlayersMadeSelections could find them and end this
  // state at once.
  pMgr->ResetPlayerSelection();
  pMgr->SetCanSelect(true, false);
  // With cards left in the pile, as after a draw, the frog stays off the caller's card and just
  // looks ahead. YawnAndHop is given the same condition below.
  if (TablePile() == 0) {
    JumpOntoCallersCard(pOwner);
  } else {
    Frog()->Look(tMascot::STRAIGHT, false);
  }
  pMgr->DisplayUnseenHint();
  m_YawnTimer = 0.0f;
}
void tMakeSelection::Execute(tZanticStates* pOwner) {
  YawnAndHop(pOwner, &m_YawnTimer, true);
  tZanticMgr* pMgr = Mgr();
  // The position is tested first, so the frog starts for the back row as soon as it is idle, even
  // while choices are open. tMakePlayerSelection does the reverse and moves it after the last
  // choice.
  if (pOwner->IsMascotInPosition(tAnims::DECK1) && pMgr->HavePlayersMadeSelections()) {
    pMgr->RemoveHintText();
    pOwner->GetFSM()->ChangeState(tShowCards::Instance());
    return;
  }
  pMgr->UpdateHintText(false);
}
void tMakeSelection::Exit(tZanticStates*) {
  // Closes the selection on the way out, so no card stays open for a choice during the
  // comparisons.
  Mgr()->SetCanSelect(false, false);
  Mgr()->ResetDeckBoolSelection();
}

void tMakeCallerSelection::Enter(tZanticStates* pOwner) {
  tZanticMgr* pMgr = Mgr();
  pMgr->ResetPlayerSelection();
  pMgr->SetCanSelect(true, true);
  JumpOntoCallersCard(pOwner);
  pMgr->DisplayCallerHint();
  m_YawnTimer = 0.0f;
}
void tMakeCallerSelection::Execute(tZanticStates* pOwner) {
  YawnAndHop(pOwner, &m_YawnTimer, false);
  // Only the caller's stat is awaited here. Exit does nothing, so that choice is still there for
  // tMakePlayerSelection, which sets the new permissions itself.
  if (!Mgr()->HasCallerMadeSelection()) return;
  Mgr()->RemoveHintText();
  pOwner->PauseThen(1000, tMakePlayerSelection::Instance());
}
void tMakeCallerSelection::Exit(tZanticStates*) {}

void tMakePlayerSelection::Enter(tZanticStates*) {
  m_YawnTimer = 0.0f;
  // The choices are deliberately not reset at this point: the caller's stat from the state before
  // would be lost.
  Mgr()->SetCanSelect(true, false);
  Mgr()->DisplayPlayerHint();
}
void tMakePlayerSelection::Execute(tZanticStates* pOwner) {
  YawnAndHop(pOwner, &m_YawnTimer, false);
  tZanticMgr* pMgr = Mgr();
  if (pMgr->HavePlayersMadeSelections()) {
    pMgr->RemoveHintText();
    // This can take several frames while the frog walks to the back row; clearing the hint again
    // on each of them has no effect.
    if (pOwner->IsMascotInPosition(tAnims::DECK1)) pOwner->GetFSM()->ChangeState(tShowCards::Instance());
    return;
  }
  // Only the icons are updated, not the hint's timer, so in this state the text stays up until all
  // have chosen.
  pMgr->UpdateHintTextIcons();
}
void tMakePlayerSelection::Exit(tZanticStates*) { Mgr()->SetCanSelect(false, false); }

// The comparisons.

void tShowCards::Enter(tZanticStates*) {}
void tShowCards::Execute(tZanticStates* pOwner) {
  // The comparison is set up once, before the loop of tRevealCompareCard, tCompareCards,
  // tDisplayCompareStats and tEliminateCard begins.
  Mgr()->InitCardCompare();
  pOwner->GetFSM()->ChangeState(tRevealCompareCard::Instance());
}
void tShowCards::Exit(tZanticStates*) {}

void tRevealCompareCard::Enter(tZanticStates*) {
  tZanticMgr* pMgr = Mgr();
  if (pMgr->CardCompareFinished()) return;
  const int32_t Challenger = pMgr->GetNextCardComparePlayer();
  const tZanticMgr::tZanticPlayers ePlayer = static_cast<tZanticMgr::tZanticPlayers>(Challenger);
  // There may be no card to turn: no challenger is left, or its card already lies open.
  // ZANTIC_MAX_PLAYERS then stands in place of a deck, and no animation is played.
  if (Challenger == tZanticMgr::NONE || pMgr->PlayerCardShown(ePlayer)) {
    pMgr->ShowPlayerCard(tZanticMgr::ZANTIC_MAX_PLAYERS);
    return;
  }
  // A deck with one card has nothing in its other slot, so the animation for the card not chosen
  // is left out.
  const bool bTwoCards = pMgr->GetPlayerCardsRemaining(Challenger) >= 2;
  if (pMgr->GetSelectedCard(ePlayer) == tAnims::FRONT) {
    PlayCard(Challenger, tAnims::FRONT, tAnims::REVEAL_FRONT);
    if (bTwoCards) PlayCard(Challenger, tAnims::BACK, tAnims::NON_SELECT_BACK);
  } else {
    PlayCard(Challenger, tAnims::BACK, tAnims::REVEAL_BACK);
    if (bTwoCards) PlayCard(Challenger, tAnims::FRONT, tAnims::NON_SELECT_FRONT);
  }
  pMgr->ShowPlayerCard(ePlayer);
}
void tRevealCompareCard::Execute(tZanticStates* pOwner) {
  if (!AnimsPlaying()) pOwner->PauseThen(0, tCompareCards::Instance());
}
void tRevealCompareCard::Exit(tZanticStates*) {}

void tCompareCards::Enter(tZanticStates*) {}
void tCompareCards::Execute(tZanticStates* pOwner) {
  if (AnimsPlaying()) return;
  tZanticMgr* pMgr = Mgr();
  tMascot* pFrog = Frog();
  // While comparisons remain, each visit settles one pair and leaves. When they are finished the
  // state stays on, clears the table card by card and then ends the round.
  if (!pMgr->CardCompareFinished()) {
    // A sad frog is not idle, but it may stay sad over several comparisons, so it must not hold
    // them up.
    if (!FrogIdle() && !pFrog->IsSad()) return;
    pMgr->CompareNextCards();
    // A card just turned over gets a second to be read; if no new card was shown, the values
    // follow at once.
    if (pMgr->NewCardShown()) {
      pOwner->PauseThen(1000, tDisplayCompareStats::Instance());
    } else {
      pOwner->GetFSM()->ChangeState(tDisplayCompareStats::Instance());
    }
    return;
  }
  // The cards still on the table go to the pile, one per animation.
  const int32_t Deck = pMgr->GetNextDropCard();
  if (Deck != tZanticMgr::NONE) {
    const tZanticMgr::tZanticPlayers ePlayer = static_cast<tZanticMgr::tZanticPlayers>(Deck);
    // The selected side is read before DropCard takes the card off the table. The animation test
    // at the top then delays the next card until this one has reached the pile.
    PlayCard(Deck, pMgr->GetSelectedCard(ePlayer), tAnims::RESOLVE);
    pMgr->DropCard(ePlayer);
    return;
  }
  const bool bSad = pFrog->IsSad();
  if (!FrogIdle() && !bSad) return;
  // A sadness that lasted through the comparisons is ended here, so the frog can react to the
  // round's result.
  if (bSad) pFrog->Play(tMascot::ZA_BE_NORMAL_STATE, -1);
  pOwner->PauseThen(500, tEndRoundResolveToBox::Instance());
}
void tCompareCards::Exit(tZanticStates*) {}

void tDisplayCompareStats::Enter(tZanticStates*) {}
void tDisplayCompareStats::Execute(tZanticStates* pOwner) {
  // The elimination is revealed before the swipe is played, so sight and sound come together. A
  // comparison without a loser stays silent.
  Mgr()->ShowPlayerElimination();
  if (Mgr()->GetCompareEliminatedPlayer() != tZanticMgr::NONE)
    tZanticMgr::PlaySound("UI_GAMES_ZANTIC_CARD_SWIPE#");
  pOwner->PauseThen(1000, tEliminateCard::Instance());
}
void tDisplayCompareStats::Exit(tZanticStates*) {}

void tEliminateCard::Enter(tZanticStates*) {}
void tEliminateCard::Execute(tZanticStates* pOwner) {
  tZanticMgr* pMgr = Mgr();
  const int32_t Loser = pMgr->GetCompareEliminatedPlayer();
  if (Loser != tZanticMgr::NONE) {
    const int32_t Caller = pMgr->GetPlayerInControl();
    // Against the computer the table cheers for the one team: its caller's
    // loss is good news when the computer calls.
    const bool bComputerCalls = pMgr->GetNumDecks() == 2 && pMgr->IsDeckAIControlled(static_cast<uint32_t>(Caller));
    // The sound is swapped when the computer calls in a two-deck game, but the frog reacts to the
    // caller's fate either way: sad here, happy when a challenger loses. The short sadness is used
    // when at most one comparison is left.
    if (Loser == Caller) {
      tZanticMgr::PlaySound(bComputerCalls ? "UI_GAMES_QUIZ_ANSWER_CORRECT#" : "UI_GAMES_QUIZ_ANSWER_INCORRECT#");
      Frog()->Play(pMgr->GetNumComparisonsLeft() <= 1 ? tMascot::ZA_BE_SAD_SHORT_STATE : tMascot::ZA_BE_SAD_STATE, -1);
    } else if (pMgr->IsMainPlayerStillInRound()) {
      tZanticMgr::PlaySound(bComputerCalls ? "UI_GAMES_QUIZ_ANSWER_INCORRECT#" : "UI_GAMES_QUIZ_ANSWER_CORRECT#");
      Frog()->Play(tMascot::ZA_BE_HAPPY_STATE, -1);
    }
    const tZanticMgr::tZanticPlayers ePlayer = static_cast<tZanticMgr::tZanticPlayers>(Loser);
    PlayCard(Loser, pMgr->GetSelectedCard(ePlayer), tAnims::RESOLVE);
    pMgr->DropCard(ePlayer);
  }
  // Closes the loop: tRevealCompareCard turns the next card, or passes straight on to
  // tCompareCards once all comparisons are done.
  pOwner->PauseThen(500, tRevealCompareCard::Instance());
}
void tEliminateCard::Exit(tZanticStates*) {}

// The end of a round.

void tEndRoundResolveToBox::Enter(tZanticStates*) {
  const int32_t Winner = Mgr()->GetRoundWinner();
  // In a draw no deck takes the pile: no card moves to a box, the frog stays as it is and only the
  // sound is played.
  if (Winner != tZanticMgr::NONE) {
    if (tAnims* pAnims = Anims()) pAnims->PlayResolveToBox(DeckType(Winner));
    // The graph is forced to idle without a blend, so that the move to the box starts from a known
    // pose, in step with the cards.
    if (tQFStateGraph* pGraph = Frog()->GetStateGraph(tMascot::MODE_ZANTIC)) pGraph->ChangeState("idle", 0.0f);
    Frog()->Play(tMascot::ZA_RESOLVE_TO_BOX_STATE, DeckType(Winner));
  }
  tZanticMgr::PlaySound("UI_GAMES_ZANTIC_CARDS_SHUFFLE_IN#");
}
void tEndRoundResolveToBox::Execute(tZanticStates* pOwner) {
  if (AnimsPlaying()) return;
  tZanticMgr* pMgr = Mgr();
  // Execute runs on for as long as the frog is busy, so the flag ensures that the cards are handed
  // over once. It happens after the animation, which keeps the box counts from changing before the
  // cards have arrived.
  if (!pMgr->CardsResolved()) {
    pMgr->UpdatePlayerCards();
    pMgr->SetCardsResolved();
  }
  if (FrogIdle()) pOwner->PauseThen(500, tEndRound::Instance());
}
void tEndRoundResolveToBox::Exit(tZanticStates*) {}

void tEndRound::Enter(tZanticStates* pOwner) {
  tZanticMgr* pMgr = Mgr();
  const int32_t Winner = pMgr->GetLastRoundWinner();
  const int32_t Caller = pMgr->GetPlayerInControl();
  // Step 1 means that the frog is leaving to be recoloured. In that case Enter schedules nothing
  // and Execute waits for the swap; otherwise Enter itself has already chosen the next state.
  m_Step = 0;
  if (Winner == tZanticMgr::NONE) {
    Frog()->Play(tMascot::ZA_ROUND_DRAW_STATE, -1);
    tZanticMgr::PlaySound("UI_GENERIC_TIMER_TIMEUP#");
  } else if (Winner == Caller) {
    Frog()->Play(tMascot::ZA_ROUND_WIN_STATE, -1);
  } else {
    // The frog leaves to come back in the winner's colour.
    Frog()->Play(tMascot::ZA_START_GAME_JUMP_OFF_STATE, -1);
    tZanticMgr::PlaySound("MASCOT_JUMP#");
    m_Step = 1;
  }
  const bool bSwap = m_Step == 1;
  // An elimination comes before the end of the game here, so a deck's exit is shown first;
  // tEndRoundPlayerEliminate then makes the game-over test itself.
  if (UnshownElimination() != tZanticMgr::NONE) {
    if (!bSwap) pOwner->PauseThen(500, tEndRoundPlayerEliminate::Instance());
    return;
  }
  // Evaluated even when the frog is being swapped and the answer is not used here, because
  // tEndRoundMascotSwap picks it up later.
  const bool bOver = pMgr->IsGameOver();
  if (!bSwap) pOwner->PauseThen(500, bOver ? static_cast<tState<tZanticStates>*>(tGameOverCelebrationCleanup::Instance())
                                           : tStartRound::Instance());
}
void tEndRound::Execute(tZanticStates* pOwner) {
  if (m_Step == 1 && Frog()->CanSwapMascot()) pOwner->PauseThen(50, tEndRoundMascotSwap::Instance());
}
void tEndRound::Exit(tZanticStates*) {}

void tEndRoundMascotSwap::Enter(tZanticStates* pOwner) { pOwner->SwapMascot(DeckType(Mgr()->GetLastRoundWinner())); }
void tEndRoundMascotSwap::Execute(tZanticStates* pOwner) {
  if (AnimsPlaying() || !FrogIdle()) return;
  // The end-of-game test keeps its answer within a round, so a test made in
  // tEndRound is seen here as it was.
  if (Mgr()->IsGameOver()) {
    pOwner->PauseThen(500, tGameOverCelebrationCleanup::Instance());
  } else if (UnshownElimination() != tZanticMgr::NONE) {
    pOwner->PauseThen(500, tEndRoundPlayerEliminate::Instance());
  } else {
    pOwner->PauseThen(0, tStartRound::Instance());
  }
}
void tEndRoundMascotSwap::Exit(tZanticStates*) {}

void tEndRoundPlayerEliminate::Enter(tZanticStates*) {}
void tEndRoundPlayerEliminate::Execute(tZanticStates* pOwner) {
  if (AnimsPlaying() || !FrogIdle()) return;
  const int32_t Deck = UnshownElimination();
  if (Deck != tZanticMgr::NONE) {
    // Marked as shown before the animations start, so the next visit finds the next deck. The
    // early return makes that visit wait until the frog and the box are done.
    Mgr()->SetEliminateAnimPlayed(static_cast<tZanticMgr::tZanticPlayers>(Deck), true);
    Frog()->Play(tMascot::ZA_GAME_OVER_STATE, DeckType(Deck));
    PlayBox(Deck, tAnims::GAME_OVER);
    return;
  }
  if (Mgr()->IsGameOver()) {
    pOwner->PauseThen(500, tGameOverCelebrationCleanup::Instance());
  } else {
    // Goes by way of tPositionMascot rather than straight to tStartRound, so that the frog is led
    // to the coming caller's row first.
    pOwner->PauseThen(500, tPositionMascot::Instance());
  }
}
void tEndRoundPlayerEliminate::Exit(tZanticStates*) {}

// The end of the game.

namespace {
// The decks that neither won nor were eliminated.
bool IsRunnerUp(int32_t nDeck) {
  tZanticMgr* pMgr = Mgr();
  // The winner is kept as a deck type, a place on the table, and has to be turned into a deck
  // number before the comparison. In a two-deck game the places are DECK3 and DECK4, while the
  // decks are 0 and 1.
  const int32_t Winner = pMgr->GetDeckNum(static_cast<tAnims::tDeckType>(pMgr->GetGameWinner()));
  return nDeck != Winner && !pMgr->IsPlayerEliminated(static_cast<tZanticMgr::tZanticPlayers>(nDeck));
}
}  // namespace

void tGameOverCelebrationCleanup::Enter(tZanticStates*) {
  tAnims* pAnims = Anims();
  // The runners-up put their cards back first; Execute closes their boxes once this is over.
  // Eliminated decks had their box animation in tEndRoundPlayerEliminate.
  for (int32_t Deck = 0; Deck < Mgr()->GetNumDecks() && pAnims; ++Deck)
    if (IsRunnerUp(Deck)) pAnims->PlayReselectToBox(DeckType(Deck));
}
void tGameOverCelebrationCleanup::Execute(tZanticStates* pOwner) {
  if (AnimsPlaying() || !FrogIdle()) return;
  for (int32_t Deck = 0; Deck < Mgr()->GetNumDecks(); ++Deck)
    if (IsRunnerUp(Deck)) PlayBox(Deck, tAnims::GAME_OVER);
  // Changing state in the same call that starts the box animations keeps them from being started
  // again on the next frame.
  pOwner->GetFSM()->ChangeState(tGameOverCelebration::Instance());
}
void tGameOverCelebrationCleanup::Exit(tZanticStates*) {}

void tGameOverCelebration::Enter(tZanticStates*) {
  m_Step = 0;
  if (tSoundManager::GetIfCreated()) tSoundManager::GetMusicManager()->PlayRandomJingle(!Mgr()->IsWinnerAI(), false);
  tZanticCardScreen::HideRoundNumbers();
}
void tGameOverCelebration::Execute(tZanticStates* pOwner) {
  tZanticMgr* pMgr = Mgr();
  if (AnimsPlaying()) return;
  // Step 0 starts the celebration once the frog is idle, and step 1 waits for it to end. Without
  // the step, an idle frog would set it off again and again.
  if (m_Step == 0) {
    if (!FrogIdle()) return;
    const int32_t Winner = pMgr->GetDeckNum(static_cast<tAnims::tDeckType>(pMgr->GetGameWinner()));
    // The frog is given the winner's deck type, while PlayBox takes the deck number and converts
    // it itself.
    Frog()->Play(tMascot::ZA_GAME_CELEBRATION_STATE, pMgr->GetGameWinner());
    PlayBox(Winner, tAnims::GAME_WIN);
    if (tAnims* pAnims = Anims()) pAnims->PlayCelebrationCamAnim(static_cast<uint32_t>(pMgr->GetNumDecks()));
    m_Step = 1;
    return;
  }
  const tCursor* pCursor = GetUserCursor(0);
  // Both the frog and the camera must have finished. If the first user has no cursor, there is no
  // camera move to wait for.
  if (!Frog()->IsIdling(tMascot::MODE_ZANTIC, true) || (pCursor && !pCursor->CameraAnimationFinished())) return;
  pOwner->PauseThen(1500, tResults::Instance());
}
void tGameOverCelebration::Exit(tZanticStates*) {}

void tResults::Enter(tZanticStates*) {
  // Done in Enter so that the game is added to the statistics once, before the end message
  // appears.
  Mgr()->UpdatePlayerStats();
  Mgr()->DisplayEndGameMsg(true);
}
void tResults::Execute(tZanticStates* pOwner) { pOwner->PauseThen(500, tGameOver::Instance()); }
void tResults::Exit(tZanticStates*) {}

void tGameOver::Enter(tZanticStates*) {}
void tGameOver::Execute(tZanticStates*) {
  // The message stays until the players go on; then the menu returns to the page before this one.
  if (Mgr()->Proceed()) tMLHistory::Prev(true, 1);
}
void tGameOver::Exit(tZanticStates*) {}

void tPause::Enter(tZanticStates* pOwner) { pOwner->m_nStartPauseTime = QFSys_GetTime(); }
void tPause::Execute(tZanticStates* pOwner) {
  // The follower is entered from here, so the state that asked for the pause has been left for the
  // whole waiting time.
  if (QFSys_TimeDiff(pOwner->m_nStartPauseTime, QFSys_GetTime()) >= pOwner->m_nPauseTime)
    pOwner->GetFSM()->ChangeState(pOwner->m_PostPauseState);
}
void tPause::Exit(tZanticStates*) {}

// The flow of one card game, frame by frame: the boxes drop, the
// instructions wait for a button, the roulette picks the first caller, the
// frog hops to the caller, and round after round the choices are made, the
// cards revealed and compared, the losers swept into the pile and the winner
// collects, until the rules end the game; then the celebration, the results
// and a last button press.
//
//   tZanticStates* pStates = tZanticStates::Instance();
//   pStates->Initialise();             // the card-game screen opens: a new game
//   pStates->Update(bPauseMenuOpen);   // once a frame
//   pStates->Release();                // the screen is left, in any state
//
// The states decide when; the rules (tZanticMgr) decide what; the animation
// control, the mascot and the card-game screen show it.  Most states leave
// through tPause: a pause of d ms before a state changes to tPause, which
// changes to that state once d ms (unsigned time since it began) have run
// out, so a pause of 0 costs one frame.  The owner and every state are built
// on first use and live for the whole run.  Main thread only.
#pragma once

#include <cstdint>

#include "Messaging/MessageEntity.h"
#include "Messaging/StateMachine.h"
#include "Zantic/ZanticAnimControl.h"

class tZanticStates : public tMessageEntity {
 public:
  static tZanticStates* Instance();

  ~tZanticStates() override;
  bool HandleMessage(tTelegram& Msg) override;

  void Initialise();
  // Nothing advances while bPaused (the pause menu is open).
  void Update(bool bPaused);
  void Release();
  tStateMachine<tZanticStates>* GetFSM() { return m_pStateMachine; }

  // Whether the frog stands where a deck's turn needs it (the back decks
  // DECK1 and DECK2 need it at the top, the front decks at the bottom unless
  // the table's pile holds cards); sends it there when it idles elsewhere.
  bool IsMascotInPosition(tZanticAnimControl::tDeckType eDeckType);
  // The frog takes the colour of the deck's team (a deck without one leaves
  // it as it is).
  void SwapMascot(tZanticAnimControl::tDeckType eDeckType);

  // A pause of nPauseTime ms, then pNext.
  void PauseThen(uint32_t nPauseTime, tState<tZanticStates>* pNext);
  // The deck the states aim at: this round's winner once a round is won,
  // else the caller; as a deck type.
  tZanticAnimControl::tDeckType GetCallerDeckType() const;
  // The frog looks at a deck (left for DECK2 and DECK4, right for the others).
  static void LookAtDeck(tZanticAnimControl::tDeckType eDeckType);

  tState<tZanticStates>* m_PostPauseState = nullptr;
  uint32_t m_nPauseTime = 0;
  uint32_t m_nStartPauseTime = 0;
  tStateMachine<tZanticStates>* m_pStateMachine = nullptr;

 private:
  tZanticStates();
  tStateMachine<tZanticStates> m_StateMachine;
};

// The states, each a singleton built on first use.  Descrip answers each
// state's description text; OnMessage answers false in every state.  Data of
// a state's own follows the name (the selection states' yawn timer).
#define ZANTIC_STATE(Name, ...)                                             \
  class Name : public tState<tZanticStates> {                               \
   public:                                                                  \
    static Name* Instance();                                                \
    const char* Descrip() override;                                         \
    bool OnMessage(tZanticStates*, tTelegram&) override { return false; }   \
    void Enter(tZanticStates* pOwner) override;                             \
    void Execute(tZanticStates* pOwner) override;                           \
    void Exit(tZanticStates* pOwner) override;                              \
    int32_t m_Step = 0; /* the state's progress, where it waits twice */    \
    __VA_ARGS__                                                             \
  };

ZANTIC_STATE(tStartGame)
ZANTIC_STATE(tDisplayBoxes)
ZANTIC_STATE(tDisplayInstruction)
ZANTIC_STATE(tSelectCaller)
ZANTIC_STATE(tAnnounceCaller)
ZANTIC_STATE(tMascotJumpOffPostSelectCaller)
ZANTIC_STATE(tMascotSwapPostSelectCaller)
ZANTIC_STATE(tPositionMascot)
ZANTIC_STATE(tWaitForCardImages)
ZANTIC_STATE(tStartFirstRound)
ZANTIC_STATE(tStartRound)
ZANTIC_STATE(tDisplayMainCard)
ZANTIC_STATE(tMakeSelection, float m_YawnTimer = 0.0f; /* ms */)
ZANTIC_STATE(tMakeCallerSelection, float m_YawnTimer = 0.0f; /* ms */)
ZANTIC_STATE(tMakePlayerSelection, float m_YawnTimer = 0.0f; /* ms */)
ZANTIC_STATE(tShowCards)
ZANTIC_STATE(tRevealCompareCard)
ZANTIC_STATE(tCompareCards)
ZANTIC_STATE(tDisplayCompareStats)
ZANTIC_STATE(tEliminateCard)
ZANTIC_STATE(tEndRoundResolveToBox)
ZANTIC_STATE(tEndRound)
ZANTIC_STATE(tEndRoundMascotSwap)
ZANTIC_STATE(tEndRoundPlayerEliminate)
ZANTIC_STATE(tGameOverCelebrationCleanup)
ZANTIC_STATE(tGameOverCelebration)
ZANTIC_STATE(tResults)
ZANTIC_STATE(tGameOver)
ZANTIC_STATE(tPause)

#undef ZANTIC_STATE

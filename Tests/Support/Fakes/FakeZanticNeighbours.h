// Fake of the card game's table and card-game screen until they are built
// (links in place of the animation control's and the screen's placeholders).
// The animation control plays each animation for a set number of Update
// calls and keeps the table's pile as the real one counts it: a RESOLVE adds
// a card when it completes, PlayResolveToBox takes the round's cards home.
// The screen records each call with its arguments.
//
//   FakeZantic_Reset();
//   FakeZantic_State().m_AnimUpdates = 3;          // every animation lasts 3 updates
//   ... the game plays ...
//   EXPECT_EQ(FakeZantic_State().m_Pile, 2u);
//   EXPECT_EQ(FakeZantic_State().m_ScreenCalls.back(), "DisplayHints 0 0");
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FakeZanticState {
  // Updates each animation plays for; 0: it is over at once.
  int32_t m_AnimUpdates = 2;
  // Updates left of the animations playing.
  std::vector<int32_t> m_Playing;
  // Which of them puts a card on the pile when it ends.
  std::vector<bool> m_Resolves;
  uint32_t m_Pile = 0;  // tZanticAnimControl::GetNumCardsInResolvedState
  int32_t m_Updates = 0;
  // Animation control calls: "Initialise <series>", "Release",
  // "PlayCardAnim <deck> <card> <anim>", "PlayReselect <deck> <winner 0/1>",
  // "PlayReselectToBox <deck>", "PlayResolveToBox <deck>",
  // "PlayBoxAnim <deck> <anim> <part> <inner 0/1> <speed %.3f>",
  // "PlayCelebrationCamAnim <n>", "SetDeckVisible <deck> <0/1>",
  // "SetAllCardsHidden <0/1>".
  std::vector<std::string> m_AnimCalls;
  // Screen calls: "DisplayHints <0/1> <hint>", "AddPlayerHintIcon <n>",
  // "RemovePlayerHintIcon <n>", "DisplayIntro <0/1>",
  // "DisplayEndGamePrompt <0/1>", "InitScreenDS", "HideRoundNumbers",
  // "UpdateRoundNumber", "DisplaySuddenDeath", "DisplayWinningDeck".
  std::vector<std::string> m_ScreenCalls;
  // Run at each recorded call of either kind.
  std::function<void(const std::string&)> m_OnCall;
};

FakeZanticState& FakeZantic_State();
// Nothing playing, an empty pile, no calls, animations of 2 updates.
void FakeZantic_Reset();

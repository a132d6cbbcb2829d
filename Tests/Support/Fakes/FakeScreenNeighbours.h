// Fake of the screens' neighbours that are not built yet (links in place of
// the placeholders of the camera transition and the
// card game's animation control): the calls recorded, and the states the
// test sets.
//
// The quiz's screens read the transition's record:
//   FakeScreenNeighbours_Reset();
//   FakeScreenNeighbours_State().m_bTransitioning = true;
//   EXPECT_EQ(FakeScreenNeighbours_State().m_Calls, (std::vector<std::string>{"BeginTransition 4 2 (null) path"}));
#pragma once

#include <functional>
#include <string>
#include <vector>

struct FakeScreenNeighboursState {
  bool m_bTransitioning = false;  // tFETransition::IsTransitioning
  bool m_bGlobeTransition = false;  // tFETransition::IsGlobeTransitionInProgress
  // "BeginTransition <from> <to> <window 1 or (null)> <window 2 or (null)>",
  // "ReleasedButtons", "ScreenEnterAfterTransition", "RestorePreviousCameraHeight",
  // "Card anims LoadAssets <type>", "Card anims ReleaseAssets".
  std::vector<std::string> m_Calls;
};

FakeScreenNeighboursState& FakeScreenNeighbours_State();
void FakeScreenNeighbours_Reset();

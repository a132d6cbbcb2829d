// Record of what the screens ask of the camera transition: the real
// transition, told through its test observer to report its legs, camera
// heights, messages and screens entered here in place of running, and to
// answer from the states the test sets.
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

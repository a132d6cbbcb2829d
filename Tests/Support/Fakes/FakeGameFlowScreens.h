// Recording of the screens the game flow drives: the real yes/no dialog,
// title screen and autosave warning report each call the flow makes to
// this record (through their test observer, Screen/ScreenFlowObserver.h),
// one line each, in order:
//
//   "Reset <title or null> <text or null>", "SetButtonOneText <text>",
//   "SetButtonTwoText <text>", "SetButtonThreeText <text>",
//   "FinishedLoading", "HideWarningFrame <0 or 1>", "ShowText <0 or 1>".
//
//   FakeGameFlowScreens_Reset();
//   tScreenGameOptions::m_PauseMenuState = 1;       // the real pause menu open
//   EXPECT_EQ(FakeGameFlowScreens_Calls("Reset"), ...);
#pragma once

#include <string>
#include <vector>

// Forgets the calls and makes the autosave warning's data source exist.
void FakeGameFlowScreens_Reset();
std::vector<std::string> FakeGameFlowScreens_Calls();
// The calls whose lines begin with the prefix.
std::vector<std::string> FakeGameFlowScreens_Calls(const std::string& Prefix);

// Recording fake of the screens the game flow drives before they are built
// (links in place of the placeholders of the yes/no dialog's texts, the
// start menu's loaded state, the main menu's content entry, the autosave
// warning's data source and the pause menu).  Each call is recorded as a
// line, in order:
//
//   "Reset <title or null> <text or null>", "SetButtonOneText <text>",
//   "SetButtonTwoText <text>", "CallbackToParam <asset name>",
//   "FinishedLoading", "HideWarningFrame <0 or 1>",
//   "ShowText <0 or 1>".
//
//   FakeGameFlowScreens_Reset();
//   FakeGameFlowScreens_SetPauseMenuOpen(true);   // IsPauseMenuOpen answers true
//   EXPECT_EQ(FakeGameFlowScreens_Calls("Reset"), ...);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MenuLib/MLFunc.h"

// CallbackToParam's answer for any asset: a number of its own, never an
// address.
constexpr int32_t FAKE_DIALOG_CALLBACK_PARAM = 4242;

// Forgets the calls, closes the pause menu, makes the warning's data source
// exist again.
void FakeGameFlowScreens_Reset();
std::vector<std::string> FakeGameFlowScreens_Calls();
// The calls whose lines begin with the prefix.
std::vector<std::string> FakeGameFlowScreens_Calls(const std::string& Prefix);
void FakeGameFlowScreens_SetPauseMenuOpen(bool bOpen);
// The asset the last CallbackToParam was given (null before any).
tMLSelectFunc* FakeGameFlowScreens_LastCallback();

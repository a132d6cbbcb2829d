// Recording fakes of what a screen and the menu users call of parts of the
// menu framework that are not built yet: movement, shortcuts and quick
// navigation between areas.  Links in place of MLScreenMenusPlaceholder and
// MLScreenInteractionPlaceholder.  Every call appends one line to one log,
// so that tests see the order of a screen's frame.
//
//   FakeControls_Reset();
//   pScreen->Process();
//   EXPECT_EQ(FakeControls_Log(), (std::vector<std::string>{"ShortCutsPreMove 0", "Movement 0", ...}));
//
// Lines: "Movement <user>", "ShortCutsPreMove <user>", "ShortCutsPostMove
// <user>", "Scan <control or null> <level>", "MoveToNextQuickNavArea <user>
// <shortcut> <select param>".  Movement answers false and moves nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class tMLBaseControl;
class tMLScreen;

// Empty log, no shortcut buttons.
void FakeControls_Reset();
std::vector<std::string> FakeControls_Log();
void FakeControls_ClearLog();

// What the next tMLScreen::GetAndZeroShortCutButtons(User) answers (once).
void FakeControls_SetShortCutButtons(int32_t User, uint32_t Buttons);

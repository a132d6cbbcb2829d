// Stand-ins for what the saved game needs of the game shell and the
// progression, until those modules exist.  Linked only into tests.
#pragma once

#include <string>

// The console-message text of pID from now on (every ID is its own text
// until set; an empty ID list restores that).
void FakeSaveGame_SetConsoleText(const std::string& ID, const std::string& Text);
void FakeSaveGame_ClearConsoleTexts();

// Times the fastest-puzzle award was earned since the last reset.
int FakeSaveGame_GetFastestPuzzleCount();
void FakeSaveGame_ResetFastestPuzzleCount();

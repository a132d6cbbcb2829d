// Fake of the progression (links in place of
// Code/DB/DBProgressionPlaceholder.cpp): counts the fastest-puzzle awards.
#pragma once

// Times the fastest-puzzle award was earned since the last reset.
int FakeSaveGame_GetFastestPuzzleCount();
void FakeSaveGame_ResetFastestPuzzleCount();

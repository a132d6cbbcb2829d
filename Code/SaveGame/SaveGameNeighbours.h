// What the saved game needs of the game shell and of the progression.
//
// These calls are the whole of that need, so that the save code stays the
// same whatever serves them: the game shell's console-message text table and
// the content database's progression in the program, a table of texts and a
// counter in the tests.
#pragma once

// The text of pID in the console-message text table (the save description's
// "savegame_heading" and "savegame_description", the title "savegame_title");
// never null.
const char* SaveGame_LookUpConsoleText(const char* pID);

// Tells the active progression that a puzzle best time was set for the first
// time (the fastest-puzzle award).
void SaveGame_EarntFastestPuzzle();

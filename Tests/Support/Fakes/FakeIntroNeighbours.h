// Fake of the game-flow object's start-up for the intro screens' suite: its
// start-up check answers what the test sets.  Links in place of
// Code/Main/OrbianGameStartPlaceholder.cpp.
//
//   FakeIntro_SetStartupCheckComplete(false);   // the intro stays on its screen
#pragma once

void FakeIntro_SetStartupCheckComplete(bool bComplete);

// Placeholder of the slide puzzle's screen and assets until they are built:
// nothing loads and the screen registers nothing.
#include "Slide/SlidePuzzleMenu.h"
#include "Slide/SlidePuzzleAssets.h"

void tSlidePuzzleMenu::InitialisePreLoad() {}
void tSlidePuzzleMenu::InitialisePostLoad() {}
void tSlidePuzzleMenu::InitialisePreScreenFunctions() {}
void tSlidePuzzleAssets::LoadAssets() {}

// Placeholder of the slide puzzle's screen until it is built: it registers
// nothing.
#include "Slide/SlidePuzzleMenu.h"

void tSlidePuzzleMenu::InitialisePreLoad() {}
void tSlidePuzzleMenu::InitialisePostLoad() {}
void tSlidePuzzleMenu::InitialisePreScreenFunctions() {}

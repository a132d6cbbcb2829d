// Placeholder of the slider screen's helpers until the screen is built: the
// prompt and bar change nothing and the pointer is never over Back.
#include "Slide/SlidePuzzleMenu.h"

void tSlidePuzzleMenu::ShowNavBar(bool) {}
void tSlidePuzzleMenu::ShowStartPrompt(bool) {}
void tSlidePuzzleMenu::HideTips() {}
void tSlidePuzzleMenu::SetSlideHUDInfo() {}
bool tSlidePuzzleMenu::IsUserOverBackButton(int32_t) { return false; }

// Placeholder of the start menu until it is built: no attract movie plays.
#include "Screen/ScreenStartMenu.h"

bool tScreenStartMenu::PlayingAttractMode() { return false; }

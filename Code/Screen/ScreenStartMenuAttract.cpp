// Whether the title screen's attract movie plays (the cursors hide then).
#include "Screen/ScreenStartMenu.h"

bool tScreenStartMenu::PlayingAttractMode() { return m_pAttractStream != nullptr; }

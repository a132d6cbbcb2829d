// Placeholder of the on-screen keyboard until it is built: keys type nothing.
#include "MenuLib/MLKeyboard.h"

void tMLKeyboard::Initialise() {}

void tMLKeyboard::Key(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

// Placeholder of the styles' font table until it is built: "//fn/FChangeFont"
// has no fonts to reload.
#include "MenuLib/MLStyle.h"

void tMLStyle::ChangeFont(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) {}

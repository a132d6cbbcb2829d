// Placeholder of the font module's start-up until the plotter exists.
#include "QFFont/QFFont.h"

void QFFont_Initialise(int32_t) {}

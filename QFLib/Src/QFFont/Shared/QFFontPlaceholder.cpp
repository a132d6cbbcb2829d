// Placeholder of the font module's start-up and debug text until the plotter
// exists: text is not drawn, and a line is 16 units high.
#include "QFFont/QFFont.h"

void QFFont_Initialise(int32_t) {}

float QFFont_DrawString(float, float Y, const char*, ...) { return Y + 16.0f; }

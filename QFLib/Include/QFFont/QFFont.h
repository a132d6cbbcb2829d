// Fonts and text drawing.
#pragma once

#include <cstdint>

// Starts the font module with room for NumChars glyphs in flight.
void QFFont_Initialise(int32_t NumChars);
// Debug text in the default font: printf-style, one line with its top-left
// corner at (X, Y) in 2D screen units.  Returns the y of the next line.
float QFFont_DrawString(float X, float Y, const char* pFormat, ...) __attribute__((format(printf, 3, 4)));

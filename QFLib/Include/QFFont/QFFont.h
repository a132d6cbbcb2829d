// Fonts and text drawing.
#pragma once

#include <cstdint>

// Starts the font module with room for NumChars glyphs in flight.
void QFFont_Initialise(int32_t NumChars);

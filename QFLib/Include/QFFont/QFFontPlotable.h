// Whether a text can be drawn by the loaded fonts.
//
// This least form answers for what the heap asks of it (claim names): false
// for a null text or any character code below 32.  It never claims memory.
#pragma once

bool QFFont_CheckPlotable(const char* pText);

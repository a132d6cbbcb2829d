/*
 * Rejects null text and text with any byte below 32, newline included.
 */
#include "QFFont/QFFontPlotable.h"

bool QFFont_CheckPlotable(const char* pText) {
  if (!pText) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pText); *p; ++p)
    if (*p < 32) return false;
  return true;
}

// The options screen.  Only the volume curves that the sound manager reads
// are declared so far.
#pragma once

#include <cstdint>

class tScreenGameOptions {
 public:
  // The value of option step Step (0 to 9) on the ten-value curve pCurve of
  // section pSection of "Options.ini".
  static float RemapOptionValue(const char* pSection, const char* pCurve, int32_t Step);
};

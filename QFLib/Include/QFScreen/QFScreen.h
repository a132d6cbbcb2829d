// The screen: display size and the frame.
#pragma once

#include <cstdint>

// The screen record.  Width and Height are the current display size in
// pixels, 0 while the screen is not set up.
struct tMSScreen {
  int32_t Width;
  int32_t Height;
};

extern tMSScreen __QFScreen;

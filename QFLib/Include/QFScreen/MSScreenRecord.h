// The display record: the size of the display in use.  The file layer's
// resolution variants, cameras, 2D and input read it, so it includes nothing
// of the engine and sits below them all; the screen module sets it up.
#pragma once

#include <cstdint>

// Width and Height are the current display size in pixels, 0 while the
// screen is not set up.
struct tMSScreen {
  int32_t Width;
  int32_t Height;
};

extern tMSScreen __QFScreen;

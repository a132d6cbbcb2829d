// The back-end record of the console display: the video mode, the frame
// buffers and the drawing target.  One global instance, zeroed at start-up
// and filled by the display's start-up.
#pragma once

#include <cstdint>

#include "Platform/GX.h"

class tQFBitmap;

struct tWIIScreen {
  // The display's blur: current level (0-1), the level it moves to, its
  // speed (levels per second), the level to go back to and the seconds to
  // hold the target before going back.
  struct tBlur {
    float Blur;
    float Target;
    float Speed;
    float ReturnTo;
    float Duration;
  };
  typedef void (*tVSyncFunc)();

  GXRenderModeObj* pRenderMode;  // the chosen render mode (the module's own adjusted copy)
  bool FirstFrame;               // true until the first swap: the output stays black
  tQFBitmap* pRenderBuffer;      // the render target; null while drawing goes to the screen
  uint8_t* pXFB1;                // first external frame buffer
  uint8_t* pXFB2;                // second external frame buffer, after the first in one claim
  uint8_t* pCurrentXFB;          // the back buffer that the next display copy writes
  tVSyncFunc pCurrentVSyncFunc;  // retrace-driven present: the function run at the retrace
  tVSyncFunc pChangeToVSyncFunc; // the function to run from the next retrace
  tBlur Blur;
};

extern tWIIScreen g_WIIScreen;

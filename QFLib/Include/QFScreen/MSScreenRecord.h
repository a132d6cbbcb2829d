// The display record: the size of the drawing target and what the copy at
// the frame end clears.  The file layer's resolution variants, cameras, 2D
// and input read it, so it includes nothing of the engine and sits below them
// all; the screen module sets it up.
#pragma once

#include <cstdint>

struct tMSScreen {
  // The size in pixels of the current drawing target: the picture (640 by
  // the video mode's embedded height) or the render-target bitmap; 0 while
  // the screen is not set up.
  int32_t Width;
  int32_t Height;
  // Set with Height, to the same value; the snapshot reads it.
  int32_t FrameHeight;
  // What the frame end's copy clears: bit 0 colour, bit 1 alpha, bit 2 depth
  // (bit 3 is kept, with no effect).
  uint32_t ClearFlags;
  // Clear colour, 0xRRGGBBAA.
  uint32_t Colour;
  // From the end of the frame's drawing until its frame-swap callbacks have
  // run.
  bool bDrawingDone;
};

extern tMSScreen __QFScreen;

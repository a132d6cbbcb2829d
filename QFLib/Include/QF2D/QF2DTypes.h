// The vocabulary of 2D drawing: points and boxes in the 2D layer's
// coordinates (640 x 480 for the whole screen).
#pragma once

struct tQF2DCoord {
  float X;
  float Y;
};

// A rectangle: left, top, right, bottom.
struct tQF2DBox {
  tQF2DCoord TopLeft;
  tQF2DCoord BotRight;
};
static_assert(sizeof(tQF2DBox) == 16, "a box is four 32-bit values");

// The vocabulary of 2D drawing: points, coloured and textured points, boxes
// and plot types, in the 2D layer's coordinates (640 × 480 units for the
// whole screen).  Plain records; assignments copy member-wise.
//
// A colour is 0xRRGGBBAA: red in the most significant byte, alpha in the
// least (sent to the hardware as one RGBA8 value).
#pragma once

#include <cstdint>

struct tQF2DCoord {
  float X;
  float Y;
};

struct tQF2DCoordCol {
  float X;
  float Y;
  uint32_t Colour;
};

// Z is a depth in the 3D plane's space (drawn negated).
struct tQF2DCoordColZ {
  float X;
  float Y;
  float Z;
  uint32_t Colour;
};

struct tQF2DCoordColUV {
  float X;
  float Y;
  uint32_t Colour;
  float U;
  float V;
};

// A rectangle: left, top, right, bottom.
struct tQF2DBox {
  tQF2DCoord TopLeft;
  tQF2DCoord BotRight;

  void Set(float X0, float Y0, float X1, float Y1) {
    TopLeft.X = X0;
    TopLeft.Y = Y0;
    BotRight.X = X1;
    BotRight.Y = Y1;
  }
};
static_assert(sizeof(tQF2DBox) == 16, "a box is four 32-bit values");

// A rectangle with texture coordinates at its corners and a colour per
// corner.
struct tQF2DBoxColUV {
  tQF2DCoordColUV TopLeft;
  tQF2DCoordColUV BotRight;
  uint32_t m_Colour[4];

  // The two corners' positions only.
  void Set(float X0, float Y0, float X1, float Y1) {
    TopLeft.X = X0;
    TopLeft.Y = Y0;
    BotRight.X = X1;
    BotRight.Y = Y1;
  }
};

// How a primitive's colours combine with the picture.  Every drawing call
// takes one of 1 to 5; any other value is reported and draws nothing.
enum tQF2DPlotType : int32_t {
  QF2D_INVALID = 0,
  QF2D_PLOTSOLID = 1,
  QF2D_PLOTMODULATE = 2,
  QF2D_PLOTMODULATEALPHA = 3,
  QF2D_PLOTADDMODULATE = 4,
  QF2D_PLOTADDMODULATEALPHA = 5,
};

// Helpers shared by the pixel-pipeline set-up and the hardware lights.
#pragma once

#include <cstdint>

class tQFAsset;
class tWIIBitmap;

// A colour product as a byte: truncated towards zero and kept within 0..255,
// in floating point first (NaN gives 0), so no out-of-range float ever
// reaches an integer conversion.
inline uint8_t QF3D_ClampToByte(float Value) {
  if (!(Value > 0.0f)) return 0;
  if (Value >= 255.0f) return 255;
  return static_cast<uint8_t>(Value);
}

// The texture bound for a texture map that has none of its own ("Default" of
// the default textures), or null while there is none.  Found once; a miss is
// looked up again at the next need.  The asset itself comes from the
// default textures' file; the bitmap view of it is taken with the drawing
// code, so that the start-up, which loads the textures but draws nothing,
// needs nothing of the bitmap class.
tQFAsset* QF3D_GetDefaultTextureAsset();
tWIIBitmap* QF3D_GetDefaultTexture();
// Drops the default texture and releases the block of default textures.
void QF3D_ReleaseDefaultTextures();

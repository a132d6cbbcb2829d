// The console half of the bitmap asset.
#pragma once

#include "Platform/GX.h"

class tWIIBitmap {
 public:
  // Binds the bitmap's texture to a texture map for drawing, with its
  // palette (if any) in the given palette slot.
  void UseTexture(GXTexMapID TexMap, GXTlut Tlut);
};

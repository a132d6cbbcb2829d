// The console half of the bitmap asset: the class the asset pool creates for
// bitmaps on this console.
#pragma once

#include "Platform/GX.h"
#include "QFBitmap/QFBitmap.h"

class tWIIBitmap : public tQFBitmap {
 public:
  explicit tWIIBitmap(const char* pName);
  tType* GetType() const override;

  // Binds the bitmap's texture to a texture map for drawing, with its
  // palette (if any) in the given palette slot.
  void UseTexture(GXTexMapID TexMap, GXTlut Tlut);
};

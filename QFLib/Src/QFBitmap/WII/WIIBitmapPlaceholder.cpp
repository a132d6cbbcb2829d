// Placeholder of the console bitmap until the bitmap module exists.  Nothing
// in the programs makes a bitmap yet (the start-up reports that it cannot make
// the default one), so a texture map without a bitmap stays as it is.
#include "QFBitmap/WIIBitmap.h"

tWIIBitmap::tWIIBitmap(const char* pName) : tQFBitmap(pName) {}

// No bitmap asset type is registered yet.
tQFAsset::tType* tWIIBitmap::GetType() const { return nullptr; }

void tWIIBitmap::UseTexture(GXTexMapID, GXTlut) {}

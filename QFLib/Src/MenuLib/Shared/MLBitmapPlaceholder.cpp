// Placeholder of the menu bitmaps until they are built: every request makes
// a record without pictures (0 wide and high) that goes with its last usage.
#include "MenuLib/MLBitmap.h"
#include "XQMem/XQMem.h"

tMLBitmap* tMLBitmap::MakeOrFind(const char*, int32_t, int32_t) {
  return new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBitmap;
}

void tMLBitmap::DecRef() {
  if (--m_UsageCount <= 0) QFDelete(this);
}

float tMLBitmap::GetWidth() const { return 0.0f; }

float tMLBitmap::GetHeight() const { return 0.0f; }

// Placeholder of the development tools' list until the asset browser exists:
// it holds no rows and leaves at once.
#include "QFAsset/QFAssetDebugList.h"

tQFAssetDebugList::tQFAssetDebugList() {}
tQFAssetDebugList::~tQFAssetDebugList() {}

tQFAssetDebugList::tRow* tQFAssetDebugList::AddRow(tCurrentFn, tSelectFn, void*, tQFBitmap*, const char*) {
  return nullptr;
}

void tQFAssetDebugList::Sort(int32_t, int32_t, bool) {}
tQFAssetDebugList::RetType tQFAssetDebugList::Run() { return RETTYPE_NONE; }
void tQFAssetDebugList::Clear() {}

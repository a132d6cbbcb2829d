// Placeholder of the asset browser until it exists: no asset types, and a
// browser whose display loop returns at once.
#include "QFAsset/QFAssetDebug.h"

void tQFAssetDebug::Initialise() {}
void tQFAssetDebug::DisplayAsset(void*) {}

tQFAssetDebug::tQFAssetDebug() {}

tQFAssetDebug::~tQFAssetDebug() {}

void tQFAssetDebug::DisplayLoop() {}

// Placeholder of the asset browser's start-up until it exists.
#include "QFAsset/QFAssetDebug.h"

void tQFAssetDebug::Initialise() {}

// Placeholders of the start-ups of the asset browser's and the generic asset
// types until they exist.
#include "QFSys/QFSysNeighbours.h"

void tQFAssetDebug::Initialise() {}
void tQFAssetEx::Initialise() {}
void tQFAssetVector::Initialise() {}
void tQFAssetMatrix::Initialise() {}

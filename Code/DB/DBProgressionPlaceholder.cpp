// Placeholder of the progression's awards until they are built: nothing is
// recorded.
#include "DB/DBPackage.h"

void tDBPackage::tProgression::EarntFastestPuzzle() {}

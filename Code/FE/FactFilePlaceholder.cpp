// Placeholder of the fact sheet until it is built: nothing loads or shows.
#include "FE/FactFile.h"

void tFactFile::Initialise(int32_t, int32_t) {}
void tFactFile::Release() {}

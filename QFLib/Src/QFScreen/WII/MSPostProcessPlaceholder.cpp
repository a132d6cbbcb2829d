// Placeholder of the post-processing chain's start-up until it exists.
#include "QFScreen/MSPostProcess.h"

void MSPostProcess_Initialise() {}

// Placeholder of the model shader overloads until they are built: nothing to
// set up.
#include "QFModel/MShaderOverload.h"

void tMShaderOverload::Init() {}

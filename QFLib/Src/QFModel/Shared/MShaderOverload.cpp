// The model shader overloads' start-up.  Each material's shader is generated
// whole from that material's own stages when the material loads, so a model
// has no per-model shader variants to register ahead of time: there is
// nothing to set up here, and the start-up's call stays so that the order of
// the engine's initialisation reads as one list.
#include "QFModel/MShaderOverload.h"

void tMShaderOverload::Init() {}

// Placeholder of the console material's passes until the material module
// exists: a material has no pass and sends no cull mode.
#include "QFMaterial/WIIMaterial.h"

tTEV* tWIIMaterial::GetPass(int32_t) { return nullptr; }

void tWIIMaterial::ApplyCullMode() {}

// Placeholder of the material's accessors until the material module exists:
// no flags, no specular colour, shininess 1.
#include "QFMaterial/QFMaterial.h"

uint32_t tQFMaterial::GetFlags() const { return 0; }

uint32_t tQFMaterial::GetSpecular() const { return 0; }

float tQFMaterial::GetShininess() const { return 1.0f; }

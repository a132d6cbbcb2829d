// Placeholder of the lights' shadow buffers until they exist: no light has a
// buffer or occluders.
#include "Platform/GX.h"
#include "QFLight/QFLight.h"

tWIIBitmap* tQFLight::GetLightBuffer() const { return nullptr; }

uint32_t tQFLight::GetLightBufferTexMtx() const { return GX_IDENTITY; }

int32_t tQFLight::GetOccluderCount() const { return 0; }

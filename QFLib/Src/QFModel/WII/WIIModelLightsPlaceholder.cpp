// Placeholder of the console model's chosen lights until the model module
// exists: a model has no lights and shadows are of the lowest quality.
#include "QFModel/WIIModel.h"

int32_t tWIIModel::GetNumLights() const { return 0; }

const tQFLight* tWIIModel::GetLight(int32_t) const { return nullptr; }

int32_t tWIIModel::GetShadowQuality() { return SHADOW_QUALITY_LOW; }

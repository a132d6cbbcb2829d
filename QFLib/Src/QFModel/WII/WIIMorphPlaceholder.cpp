// Placeholder of the morphing arithmetic until it exists: the console model
// decides when targets changed, and the data chunks stay in their base shape.
#include "QFModel/WIIModel.h"

void tWIIModel::tData::Morph(const float*, uint32_t, uint32_t, int32_t, void*) {}

void tWIIModel::tData::KeyFrameMorph(int32_t, int32_t, float, int32_t, void*) {}

// Placeholder of the frame's light list until the light module gathers one:
// there is nothing to empty.
#include "QFLight/QFLight.h"

void tQFLight::ClearLights() {}

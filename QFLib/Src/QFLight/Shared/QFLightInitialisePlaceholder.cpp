// Placeholder of the light type's start-up until the asset type exists.
#include "QFLight/QFLight.h"

void tQFLight::Initialise() {}

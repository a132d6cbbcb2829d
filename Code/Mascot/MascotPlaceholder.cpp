// Placeholder of the mascot until it is built: at the origin, without sound.
#include "Mascot/Mascot.h"

qfvector tMascot::GetCurrentLocation() { return qfvector(0.0f, 0.0f, 0.0f); }
tMascotSound* tMascot::GetMascotSound() { return nullptr; }

// Placeholder of the profile screen's selection until the profile screen is
// built: there is no list to highlight in.
#include "Screen/ScreenProfile.h"

void tScreenProfile::SetSelectedProfile(int32_t) {}

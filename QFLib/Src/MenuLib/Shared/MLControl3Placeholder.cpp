// Placeholder of the 3D control until it is built.
#include "MenuLib/MLControl3.h"

void tMLControl3::Initialise() {}

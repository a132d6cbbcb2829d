// Placeholders of the world types' start-ups until the module exists.
#include "QFWorld/QFWorld.h"

void tQFWorldNode_List::Initialise() {}
void tQFWorldAPI_BBXPortal::Initialise() {}
void tQFWorldAPI_BoundingBox::Initialise() {}
void tQFWorldAPI_BoundingSphere::Initialise() {}

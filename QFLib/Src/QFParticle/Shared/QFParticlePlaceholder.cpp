// Placeholders of the particle types' start-ups until the module exists.
#include "QFParticle/QFParticle.h"

void tQFModelEmitter::Initialise() {}
void tWIISpriteEmitter::Initialise() {}
void tWIIPointEmitter::Initialise() {}
void tQFForce::Initialise() {}
void tQFPlane::Initialise() {}
void tQFPolygon::Initialise() {}

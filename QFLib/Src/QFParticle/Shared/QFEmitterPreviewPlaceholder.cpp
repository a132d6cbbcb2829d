// The emitter's own lines and view of the asset browser need the model
// viewer's lights, which the development tools bring: until then it draws
// and writes nothing (the kinds' lines follow it).
#include "QFParticle/QFEmitter.h"

void tQFEmitter::Preview(float&, float&) {}

// Placeholder of the jigsaw's success sparks until they are built: none.
#include "Jigsaw/JigsawParticle.h"

JigsawParticle g_jigsawparticle;
void JigsawParticle::EnableParticles(bool, int32_t) {}
void JigsawParticle::ReleaseParticles() {}

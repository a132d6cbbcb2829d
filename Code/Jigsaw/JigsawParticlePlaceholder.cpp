// Placeholder of the success sparks until the jigsaw's presentation is built:
// nothing is shown.
#include "Jigsaw/JigsawParticle.h"

JigsawParticle g_jigsawparticle;

void JigsawParticle::InitParticles(int32_t, int32_t, float, float) {}
void JigsawParticle::UpdateParticles(int32_t) {}
void JigsawParticle::EnableParticles(bool, int32_t) {}
void JigsawParticle::ReleaseParticles() {}
void JigsawParticle::LoadResources(tQFWorldNode_List*) {}
bool JigsawParticle::AreResourcesLoaded() { return true; }
void JigsawParticle::ReleaseResources() {}

#include "Support/Fakes/FakeJigsawParticle.h"

#include "Jigsaw/JigsawParticle.h"

namespace {
std::vector<std::string>& Calls() {
  static std::vector<std::string>* s_pCalls = new std::vector<std::string>();
  return *s_pCalls;
}
}  // namespace

void FakeJigsawParticle_Reset() { Calls().clear(); }
std::vector<std::string> FakeJigsawParticle_Calls() { return Calls(); }

JigsawParticle g_jigsawparticle;
void JigsawParticle::EnableParticles(bool bEnabled, int32_t TimeMs) {
  Calls().push_back("EnableParticles(" + std::to_string(bEnabled ? 1 : 0) + ", " + std::to_string(TimeMs) + ")");
}
void JigsawParticle::ReleaseParticles() { Calls().push_back("ReleaseParticles"); }

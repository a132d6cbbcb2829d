#include "Support/Fakes/FakeJigsawParticle.h"

#include "Jigsaw/JigsawParticle.h"

JigsawParticle g_jigsawparticle;

void JigsawParticle::InitParticles(int32_t Width, int32_t Height, float, float) {
  FakeSlide_State().m_Calls.push_back("InitParticles " + std::to_string(Width) + " " + std::to_string(Height));
}
void JigsawParticle::UpdateParticles(int32_t elapse) {
  FakeSlide_State().m_Calls.push_back("UpdateParticles " + std::to_string(elapse));
}
void JigsawParticle::EnableParticles(bool enabled, int32_t time) {
  FakeSlide_State().m_Calls.push_back(std::string("EnableParticles ") + (enabled ? "1 " : "0 ") + std::to_string(time));
}

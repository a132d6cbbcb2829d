/*
 * Gives JigsawParticle members that write their name to a list instead of making particles. Each
 * line goes to the list kept here and, if one was given, to a second list, where it falls in order
 * among another fake's calls.
 */
#include "Support/Fakes/FakeJigsawParticle.h"

#include "Jigsaw/JigsawParticle.h"

namespace {
std::vector<std::string>& Calls() {
  static std::vector<std::string>* s_pCalls = new std::vector<std::string>();
  return *s_pCalls;
}
// Borrowed, not owned: the list must outlive the recording or be unset with null first.
// FakeJigsawParticle_Reset leaves this pointer alone.
std::vector<std::string>* s_pAlso = nullptr;
void Record(const std::string& Call) {
  Calls().push_back(Call);
  if (s_pAlso) s_pAlso->push_back(Call);
}
}  // namespace

void FakeJigsawParticle_Reset() { Calls().clear(); }
std::vector<std::string> FakeJigsawParticle_Calls() { return Calls(); }
void FakeJigsawParticle_AlsoRecordInto(std::vector<std::string>* pCalls) { s_pAlso = pCalls; }

JigsawParticle g_jigsawparticle;
void JigsawParticle::InitParticles(int32_t Width, int32_t Height, float, float) {
  Record("InitParticles " + std::to_string(Width) + " " + std::to_string(Height));
}
void JigsawParticle::UpdateParticles(int32_t elapse) { Record("UpdateParticles " + std::to_string(elapse)); }
void JigsawParticle::EnableParticles(bool enabled, int32_t time) {
  Record(std::string("EnableParticles ") + (enabled ? "1 " : "0 ") + std::to_string(time));
}
void JigsawParticle::ReleaseParticles() { Record("ReleaseParticles"); }
void JigsawParticle::LoadResources(tQFWorldNode_List*) { Record("LoadResources"); }
// True from the start, so no load has to be awaited; the query leaves no line.
bool JigsawParticle::AreResourcesLoaded() { return true; }
void JigsawParticle::ReleaseResources() { Record("ReleaseResources"); }

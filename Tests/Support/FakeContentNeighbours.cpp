// Stand-ins for the content database's neighbours (see FakeContentNeighbours.h).
#include "Support/FakeContentNeighbours.h"

#include <string>

#include "Audio/SoundEntity.h"
#include "Main/Main.h"

namespace {
std::string& Prefix() {
  static std::string s_Prefix = "en";
  return s_Prefix;
}
std::vector<FakeSoundFlag>& Flags() {
  static std::vector<FakeSoundFlag> s_Flags;
  return s_Flags;
}
}  // namespace

void FakeMain_SetLanguagePrefix(const char* pPrefix) { Prefix() = pPrefix; }
const char* tMain::GetLanguagePrefix() { return Prefix().c_str(); }

void tSoundEntity::SetFlag(uint32_t Flag) { Flags().push_back({this, Flag}); }
std::vector<FakeSoundFlag> FakeSound_Flags() { return Flags(); }
void FakeSound_ClearFlags() { Flags().clear(); }

// Stand-ins for the content database's neighbours (see FakeContentNeighbours.h).
#include "Support/FakeContentNeighbours.h"

#include <map>
#include <string>

#include "Audio/SoundEntity.h"
#include "DB/DBPackage.h"
#include "Main/Main.h"

namespace {
std::string& Prefix() {
  static std::string s_Prefix = "en";
  return s_Prefix;
}
std::map<std::string, std::string>& Names() {
  static std::map<std::string, std::string> s_Names;
  return s_Names;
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

void FakeUnits_SetName(const char* pKey, const char* pName) { Names()[pKey] = pName; }
void FakeUnits_ClearNames() { Names().clear(); }
const char* DB_GetUnitName(const char* pKey) {
  const auto it = Names().find(pKey);
  if (it != Names().end()) return it->second.c_str();
  // An unknown id reads as itself, as in a text table.
  static thread_local std::string s_Key;
  s_Key = pKey;
  return s_Key.c_str();
}

// Stand-ins for the content database's neighbours (see FakeContentNeighbours.h).
#include "Support/FakeContentNeighbours.h"

#include <string>

#include "Audio/SoundEntity.h"
#include "DB/DBPackage.h"
#include "Main/Main.h"

namespace {
struct tUnits {
  bool m_bProfile = false;
  bool m_bDistance = true;
  bool m_bSpeed = true;
  bool m_bTemperature = true;
};
tUnits& Units() {
  static tUnits s_Units;
  return s_Units;
}
std::string& Prefix() {
  static std::string s_Prefix = "en";
  return s_Prefix;
}
std::vector<FakeSoundFlag>& Flags() {
  static std::vector<FakeSoundFlag> s_Flags;
  return s_Flags;
}
}  // namespace

void FakeUnits_Set(bool bProfile, bool bMetricDistance, bool bMetricSpeed, bool bMetricTemperature) {
  Units() = {bProfile, bMetricDistance, bMetricSpeed, bMetricTemperature};
}
void FakeUnits_NoProfile() { Units() = tUnits(); }

bool DB_GetProfileUnitOptions(bool* pMetricDistance, bool* pMetricSpeed, bool* pMetricTemperature) {
  const tUnits& u = Units();
  if (!u.m_bProfile) return false;
  *pMetricDistance = u.m_bDistance;
  *pMetricSpeed = u.m_bSpeed;
  *pMetricTemperature = u.m_bTemperature;
  return true;
}

void FakeMain_SetLanguagePrefix(const char* pPrefix) { Prefix() = pPrefix; }
const char* tMain::GetLanguagePrefix() { return Prefix().c_str(); }

void tSoundEntity::SetFlag(uint32_t Flag) { Flags().push_back({this, Flag}); }
std::vector<FakeSoundFlag> FakeSound_Flags() { return Flags(); }
void FakeSound_ClearFlags() { Flags().clear(); }

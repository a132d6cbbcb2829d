/*
 * Appends the entity and flag of each SetFlag call to one process-wide list, which tests copy out
 * or empty.
 */
#include "Support/Fakes/FakeSoundEntity.h"

#include "Audio/SoundEntity.h"

namespace {
std::vector<FakeSoundFlag>& Flags() {
  static std::vector<FakeSoundFlag> s_Flags;
  return s_Flags;
}
}  // namespace

void tSoundEntity::SetFlag(uint32_t Flag) { Flags().push_back({this, Flag}); }
std::vector<FakeSoundFlag> FakeSound_Flags() { return Flags(); }
void FakeSound_ClearFlags() { Flags().clear(); }

// Stand-ins for what the content database needs of the game's main object
// (the language prefix and the main text table) and the sound manager (sound
// entity flags), until those modules exist.  Linked only into tests.
//
//   FakeMain_SetLanguagePrefix("enGB");
#pragma once

#include <cstdint>
#include <vector>

class tSoundEntity;

void FakeMain_SetLanguagePrefix(const char* pPrefix);
// The unit names of the main text table (tMain::GetMainText), a text table
// written from the names set: as in any table, an unknown key reads as
// itself.
void FakeUnits_SetName(const char* pKey, const char* pName);
void FakeUnits_ClearNames();

// Every flag set through tSoundEntity::SetFlag, with its entity.
struct FakeSoundFlag {
  const tSoundEntity* m_pEntity;
  uint32_t m_Flag;
};
std::vector<FakeSoundFlag> FakeSound_Flags();
void FakeSound_ClearFlags();

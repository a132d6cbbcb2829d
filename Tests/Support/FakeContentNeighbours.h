// Stand-ins for what the content database needs of the game's main object
// (the language prefix) and the sound manager (sound entity flags), until
// those modules exist.  Linked only into tests.
//
//   FakeMain_SetLanguagePrefix("en");
#pragma once

#include <cstdint>
#include <vector>

class tSoundEntity;

void FakeMain_SetLanguagePrefix(const char* pPrefix);
// The unit names of the main text table: each key is its own text until set.
void FakeUnits_SetName(const char* pKey, const char* pName);
void FakeUnits_ClearNames();

// Every flag set through tSoundEntity::SetFlag, with its entity.
struct FakeSoundFlag {
  const tSoundEntity* m_pEntity;
  uint32_t m_Flag;
};
std::vector<FakeSoundFlag> FakeSound_Flags();
void FakeSound_ClearFlags();

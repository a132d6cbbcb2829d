// Fake of the sound manager's entities (links in place of
// Code/Audio/SoundEntityPlaceholder.cpp): every flag set is recorded.
#pragma once

#include <cstdint>
#include <vector>

class tSoundEntity;

// Every flag set through tSoundEntity::SetFlag, with its entity.
struct FakeSoundFlag {
  const tSoundEntity* m_pEntity;
  uint32_t m_Flag;
};
std::vector<FakeSoundFlag> FakeSound_Flags();
void FakeSound_ClearFlags();

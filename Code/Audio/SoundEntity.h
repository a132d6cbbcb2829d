// A sound entity of the sound manager: one named sound being loaded or
// played.  Only what the content database uses is declared so far; the sound
// manager defines it.
#pragma once

#include <cstdint>

class tSoundEntity {
 public:
  enum tFlags : uint32_t {
    SE_AUTOSTART_WHEN_READY = 1,
    SE_NO_AUTO_RESET = 2,  // the entity is kept after it ends
  };
  // Sets a flag when it is not yet set.
  void SetFlag(uint32_t Flag);
};

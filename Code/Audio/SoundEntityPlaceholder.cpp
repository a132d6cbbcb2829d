// Placeholder of the sound manager's entities until the sound manager
// exists: flags are not kept.
#include "Audio/SoundEntity.h"

void tSoundEntity::SetFlag(uint32_t) {}

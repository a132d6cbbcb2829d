// The game-flow object lives beside the saved-game driver it watches.
#pragma once

#include "SaveGame/OrbianGame.h"

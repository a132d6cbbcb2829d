// The small content package of the progression's fuzz targets: two series,
// puzzles of every kind, episodes with unlocks, pieces and a clue, and
// progression indices beyond the record's 32 slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DB/DBPackage.h"
#include "DBPackFormat.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "MenuLib/MenuLib.h"
#include "Support/FuzzFileLayer.h"

inline std::vector<uint8_t> FuzzProgressionPackage() {
  static const char* const kSource = R"(
string 1 "A clue"
series { series_id 2
  puzzle { series_id 2 type 0 jigsaw_level 2 progression_index 0 }
  puzzle { series_id 2 type 0 jigsaw_level 4 progression_index 40 }
  puzzle { series_id 2 type 1 progression_index 3 }
  puzzle { series_id 2 type 2 progression_index 31 }
  puzzle { series_id 7 type 2 progression_index 1 }
  fact_file { fact_file_id 1 progression_index 2 is_card 1 starter_puzzle 1 }
}
series { series_id 7 }
episode { episode_id 1 series_id 2 progression_index 0 unlock_episode_ids [2 3 99] }
episode { episode_id 2 series_id 2 progression_index 1 unlock_episode_ids [3] }
episode { episode_id 3 series_id 2 progression_index 2 dlc 1 }
episode { episode_id 4 series_id 2 progression_index 45 }
episode { episode_id 5 series_id 7 progression_index 31 }
clue { clue_id 1 episode_id 2 string_id 1 }
)";
  std::vector<uint8_t> Bytes;
  std::string Error;
  if (!DBPack_WriteText(kSource, Bytes, Error)) __builtin_trap();
  return Bytes;
}

// Starts the fuzzing file layer under Root, loads the package into rDB and
// makes profile 0 active, played by input user 1 through menu user 0.
inline void FuzzProgression_Start(const TempFolder& Root, tDBPackage& rDB) {
  FuzzFileLayer_Start(Root);
  const std::vector<uint8_t> Bytes = FuzzProgressionPackage();
  if (!rDB.LoadFromBuffer(1, Bytes.data(), static_cast<int32_t>(Bytes.size()))) __builtin_trap();
  tOrbianSaveSystem::Get()->SetActiveProfile(0);
  tMenuLib::Get()->SetCurrentUser(0, 1);
}

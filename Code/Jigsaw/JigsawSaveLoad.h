// The saved state of all 70 jigsaws: the chunk "JigsawData" (60, version 1,
// per profile), every jigsaw's header and every piece's position, speed,
// rotation and flags, big-endian.  Shapes, neighbours and groups are not
// stored: the cut makes them again and the manager rebuilds the groups.
//
//   JigsawSaveLoad::RegisterSaveData();           // after JigsawManager::GenerateJigsaws
//
// Layout: a 16-byte header (tag 12, total size, count 70, auto-rotate word),
// then per jigsaw a 64-byte header and 38 bytes per piece.
#pragma once

#include <cstdint>

class JigsawSaveLoad {
 public:
  static constexpr uint32_t LAYOUT_TAG = 12;
  static constexpr int32_t VERSION = 1;
  static constexpr int32_t CHUNK_HEADER_SIZE = 16;
  static constexpr int32_t JIGSAW_HEADER_SIZE = 64;
  static constexpr int32_t PIECE_RECORD_SIZE = 38;
  // With the catalogue's 3570 pieces.
  static constexpr int32_t CATALOGUE_SIZE = 140156;

  static void RegisterSaveData();
  static int32_t GetSaveDataSize();
  static void ResetData(void* pUser);
  static void SaveData(void* pData, int32_t Size, void* pUser);
  // Refuses (false, nothing changed) a chunk that does not fit the generated
  // catalogue.
  static bool LoadData(const void* pData, int32_t Size, void* pUser);
  // The one writer: with null data it only counts.  Returns the size.
  static int32_t DoSaveData(char* pData);
};

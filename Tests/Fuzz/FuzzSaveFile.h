// The fuzz targets of saved games: a saved-game file framed around arbitrary
// bytes, so that its chunk readers see them.
//
//   const std::vector<uint8_t> File = FuzzSaveFile_Frame(rSystem, pData, Size, true);
//   rSystem.ProcessRestoredData(File.data(), static_cast<uint32_t>(File.size()));
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/ByteOrder.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/SaveFile.h"

// The bytes after the first fill the payload of a file of the system's size;
// the frame (and, with bChunkHeaders, every chunk's header) is made right and
// the checksum is computed over it.
inline std::vector<uint8_t> FuzzSaveFile_Frame(tOrbianSaveSystem& rSystem, const uint8_t* pData, size_t Size,
                                               bool bChunkHeaders) {
  const uint32_t PayloadSize = rSystem.GetSaveSize();
  std::vector<uint8_t> File(SaveFile_Length(PayloadSize), 0);
  for (size_t i = 0; i < File.size() && Size > 1; ++i) File[i] = pData[1 + i % (Size - 1)];
  ByteOrder_StoreBE32(&File[SAVEFILE_OFFSET_PAYLOAD_SIZE], PayloadSize);
  ByteOrder_StoreBE16(&File[SAVEFILE_OFFSET_MAJOR], SAVEFILE_MAJOR_VERSION);
  ByteOrder_StoreBE16(&File[SAVEFILE_OFFSET_MINOR], SAVEFILE_MINOR_VERSION);
  ByteOrder_StoreBE32(&File[SAVEFILE_OFFSET_MAGIC], SAVEFILE_MAGIC);
  ByteOrder_StoreBE32(&File[SAVEFILE_HEADER_SIZE + PayloadSize], SAVEFILE_END_MARKER);
  if (bChunkHeaders) {
    uint32_t Offset = SAVEFILE_HEADER_SIZE;
    for (auto* pChunk = rSystem.GetFirstChunk(); pChunk; pChunk = pChunk->GetNext()) {
      ByteOrder_StoreBE32(&File[Offset], static_cast<uint32_t>(pChunk->m_Header.m_SaveID));
      ByteOrder_StoreBE32(&File[Offset + 4], static_cast<uint32_t>(pChunk->m_Header.m_Size));
      ByteOrder_StoreBE32(&File[Offset + 8], static_cast<uint32_t>(pChunk->m_Header.m_Version));
      Offset += SAVEFILE_CHUNK_HEADER_SIZE + static_cast<uint32_t>(pChunk->m_Header.m_Size);
    }
  }
  ByteOrder_StoreBE32(&File[0], SaveFile_Checksum(File.data(), static_cast<uint32_t>(File.size())));
  return File;
}

// The saved-game container: the bytes of the file "Orbian" after the save-data
// layer's 64-byte description.
//
//   offset  size  field (every number big-endian)
//        0     4  checksum
//        4     4  payload size P: the chunks, each 12 + its size bytes
//        8     2  major version (1)
//       10     2  minor version (0)
//       12     4  magic 0x1ABE11ED
//       16     P  chunks in ascending id: {id, size, version} then size bytes
//   16 + P     4  end marker 0x707A11ED
//   20 + P  0-31  zero padding to a multiple of 32 bytes
//
// The checksum is the engine's CRC-32 of every byte from offset 4 to the end
// of the padding, exclusive-ored with the number of those bytes and with the
// program's own key.  The save system writes and reads the container; the
// savedump tool reads it with the same rules and the same chunk table.
//
// Nothing here claims memory or reports: it is safe on any bytes.
#pragma once

#include <cstdint>

#include "Platform/ByteOrder.h"

constexpr uint32_t SAVEFILE_MAGIC = 0x1ABE11EDu;
constexpr uint32_t SAVEFILE_END_MARKER = 0x707A11EDu;
constexpr uint16_t SAVEFILE_MAJOR_VERSION = 1;
constexpr uint16_t SAVEFILE_MINOR_VERSION = 0;
// The program's key in the checksum, so that a file whose bytes were merely
// re-checksummed with a plain CRC is still refused.
constexpr uint32_t SAVEFILE_CHECKSUM_KEY = 0x5A3C96E1u;

constexpr uint32_t SAVEFILE_OFFSET_CHECKSUM = 0;
constexpr uint32_t SAVEFILE_OFFSET_PAYLOAD_SIZE = 4;
constexpr uint32_t SAVEFILE_OFFSET_MAJOR = 8;
constexpr uint32_t SAVEFILE_OFFSET_MINOR = 10;
constexpr uint32_t SAVEFILE_OFFSET_MAGIC = 12;
constexpr uint32_t SAVEFILE_HEADER_SIZE = 16;
constexpr uint32_t SAVEFILE_END_MARKER_SIZE = 4;
constexpr uint32_t SAVEFILE_CHUNK_HEADER_SIZE = 12;
constexpr uint32_t SAVEFILE_ALIGNMENT = 32;
// The largest payload the container can describe: its file length must stay
// a 32-bit count.
constexpr uint32_t SAVEFILE_MAX_PAYLOAD = 0x7FFFFF00u;

// Length of the container around a payload of PayloadSize bytes (P + 20
// rounded up to 32); 0 when the payload is larger than SAVEFILE_MAX_PAYLOAD.
uint32_t SaveFile_UnpaddedLength(uint32_t PayloadSize);
uint32_t SaveFile_Length(uint32_t PayloadSize);

// The checksum of a whole container of Length bytes (at least 4).
uint32_t SaveFile_Checksum(const uint8_t* pFile, uint32_t Length);

// The reader's checks, in the order they are made.
enum tSaveFileCheck : int32_t {
  SAVEFILE_VALID = 0,
  SAVEFILE_BAD_LENGTH,        // no buffer, or not the length the payload size gives
  SAVEFILE_BAD_CHECKSUM,
  SAVEFILE_BAD_PAYLOAD_SIZE,  // not the payload size the chunk set gives
  SAVEFILE_BAD_VERSION,
  SAVEFILE_BAD_MAGIC,
  SAVEFILE_BAD_END_MARKER,
  SAVEFILE_BAD_CHUNKS,        // a chunk header differs or the chunks do not add up
};
// The check's name for messages ("length", "checksum", ...).
const char* SaveFile_CheckName(tSaveFileCheck Check);

// Checks the container's frame (everything but the chunks) against the
// payload size the current chunk set gives.  Nothing past Length is read.
tSaveFileCheck SaveFile_CheckContainer(const uint8_t* pFile, uint32_t Length, uint32_t ExpectedPayloadSize);

// One chunk of the saved game as the program registers it: the slot size is
// that of one copy (0: computed by its module at start-up), and a per-profile
// chunk stores three copies.
struct tSaveFileChunkInfo {
  int32_t m_ID;
  const char* m_pName;
  uint32_t m_SlotSize;
  bool m_bPerProfile;
};
constexpr int32_t SAVEFILE_PROFILE_SLOTS = 3;
// The table of every chunk id the program knows (the release build's "Dummy"
// included), in ascending id; null for an unknown id.
const tSaveFileChunkInfo* SaveFile_FindChunkInfo(int32_t ID);
const tSaveFileChunkInfo* SaveFile_GetChunkTable(int32_t* pCount);

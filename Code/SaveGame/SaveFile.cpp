/*
 * Holds the rules of the saved-game container as plain functions over a byte buffer: its lengths,
 * its checksum, the check of its frame and the table of known chunks. The lengths build on each
 * other, and SaveFile_CheckContainer uses both length and checksum before it looks at single
 * header fields. Nothing here keeps state between calls.
 */
#include "SaveGame/SaveFile.h"

#include "DB/DBProgressionRecords.h"
#include "XQMem/XQMem.h"

namespace {

// For a per-profile chunk the size is that of one copy.
const tSaveFileChunkInfo s_ChunkTable[] = {
    {10, "SliderPuzzle", 2472, true},
    {20, "Profiles", 3252, false},
    {30, "QuestProgress", ProgressionChunk::SIZE, true},
    {40, "JigsawHighScore", 1960, false},
    {50, "SliderHighScore", 1680, false},
    {60, "JigsawData", 140156, true},
    {70, "Leaderboard", 13440, false},
    {80, "gallery", 804, true},
    {90, "QuizQuestionsAsked", 30004, false},
    {100, "TutorialProgress", 15, true},
    {110, "SquareHighScore", 1960, false},
    {120, "Dummy", 30720, false},
};

// Indexed by the value of tSaveFileCheck, so the order must follow that enum.
const char* const s_CheckNames[] = {
    "valid", "length", "checksum", "payload size", "version", "magic", "end marker", "chunk headers",
};

}  // namespace

uint32_t SaveFile_UnpaddedLength(uint32_t PayloadSize) {
  if (PayloadSize > SAVEFILE_MAX_PAYLOAD) return 0;
  return PayloadSize + SAVEFILE_HEADER_SIZE + SAVEFILE_END_MARKER_SIZE;
}

// Rounds up to 32: a payload of 100 gives 120 unpadded and 128 here. The 0 for an oversized
// payload stays 0, since 31 rounds down to 0.
uint32_t SaveFile_Length(uint32_t PayloadSize) {
  const uint32_t Unpadded = SaveFile_UnpaddedLength(PayloadSize);
  return (Unpadded + SAVEFILE_ALIGNMENT - 1) & ~(SAVEFILE_ALIGNMENT - 1);
}

// The sum starts after its own four bytes, so storing it does not change it. Too short a buffer
// gives 0.
uint32_t SaveFile_Checksum(const uint8_t* pFile, uint32_t Length) {
  if (!pFile || Length < 4) return 0;
  const uint32_t Covered = Length - 4;
  const uint32_t Crc = static_cast<uint32_t>(tXQMem::CalcCRC(pFile + 4, static_cast<int32_t>(Covered)));
  return Crc ^ Covered ^ SAVEFILE_CHECKSUM_KEY;
}

const char* SaveFile_CheckName(tSaveFileCheck Check) {
  const int32_t Index = static_cast<int32_t>(Check);
  // The end of the range follows the name table, so a value without a name gives "unknown".
  if (Index < 0 || Index >= static_cast<int32_t>(sizeof(s_CheckNames) / sizeof(s_CheckNames[0]))) return "unknown";
  return s_CheckNames[Index];
}

tSaveFileCheck SaveFile_CheckContainer(const uint8_t* pFile, uint32_t Length, uint32_t ExpectedPayloadSize) {
  const uint32_t ExpectedLength = SaveFile_Length(ExpectedPayloadSize);
  // The length comes first, so that every later field lies inside the buffer.
  if (!pFile || ExpectedLength == 0 || Length != ExpectedLength) return SAVEFILE_BAD_LENGTH;
  if (ByteOrder_LoadBE32(pFile + SAVEFILE_OFFSET_CHECKSUM) != SaveFile_Checksum(pFile, Length))
    return SAVEFILE_BAD_CHECKSUM;
  // The stored size is compared before it is used to find the end marker below.
  const uint32_t PayloadSize = ByteOrder_LoadBE32(pFile + SAVEFILE_OFFSET_PAYLOAD_SIZE);
  if (PayloadSize != ExpectedPayloadSize) return SAVEFILE_BAD_PAYLOAD_SIZE;
  if (ByteOrder_LoadBE16(pFile + SAVEFILE_OFFSET_MAJOR) != SAVEFILE_MAJOR_VERSION ||
      ByteOrder_LoadBE16(pFile + SAVEFILE_OFFSET_MINOR) != SAVEFILE_MINOR_VERSION)
    return SAVEFILE_BAD_VERSION;
  if (ByteOrder_LoadBE32(pFile + SAVEFILE_OFFSET_MAGIC) != SAVEFILE_MAGIC) return SAVEFILE_BAD_MAGIC;
  if (ByteOrder_LoadBE32(pFile + SAVEFILE_HEADER_SIZE + PayloadSize) != SAVEFILE_END_MARKER)
    return SAVEFILE_BAD_END_MARKER;
  return SAVEFILE_VALID;
}

const tSaveFileChunkInfo* SaveFile_FindChunkInfo(int32_t ID) {
  for (const tSaveFileChunkInfo& Info : s_ChunkTable)
    if (Info.m_ID == ID) return &Info;
  return nullptr;
}

// The count is optional; pass null if it is not wanted.
const tSaveFileChunkInfo* SaveFile_GetChunkTable(int32_t* pCount) {
  if (pCount) *pCount = static_cast<int32_t>(sizeof(s_ChunkTable) / sizeof(s_ChunkTable[0]));
  return s_ChunkTable;
}

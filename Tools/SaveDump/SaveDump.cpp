// savedump: prints a saved game and checks it as the game's reader does.
//
//   savedump SAVEFOLDER          the file "Orbian" of a save folder (its
//                                64-byte description first)
//   savedump --container FILE    a bare container, without the description
//   savedump --progression SAVEFOLDER
//                                the quest progression of each profile
//   savedump --gallery SAVEFOLDER  the gallery chunk's pictures, slot by slot
//
// Prints the two description lines, the stored and the computed checksum,
// the payload size, both versions, the magic, every chunk (id, name, size,
// version; a per-profile chunk with its three slots), the end marker and the
// padding, then "valid" or the first check that fails.  Exits 0 for a valid
// file and 1 otherwise.  Chunk 30 "QuestProgress" is valid at either build's
// size (the development build's 14,692 bytes a profile, the release build's
// 14,820).
//
// --progression prints, for each profile and each series with any progress,
// the episodes' unlocked, played, completed and attempted bit sets (no
// attempted set in a development save) and the quiz scores that are not 0.
// --gallery prints, for each profile slot of the chunk "gallery", "gallery
// slot N: K pairs" and one "image I series S" line a pair (K held to 0-100,
// as the game reads it), or "no gallery chunk" and exits 1.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DB/DBProgressionRecords.h"
#include "SaveGame/SaveFile.h"
#include "ToolCommon.h"

namespace {

constexpr size_t DESCRIPTION_SIZE = 64;
constexpr size_t LINE_SIZE = 32;

const char kUsage[] =
    "usage: savedump SAVEFOLDER\n"
    "       savedump --container FILE\n"
    "       savedump --progression SAVEFOLDER\n"
    "       savedump --gallery SAVEFOLDER\n"
    "Prints a saved game (\"Orbian\" in SAVEFOLDER, or a bare container) and the first\n"
    "check that fails; exits 0 for a valid file, 1 otherwise.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 1;
}

// A description line: at most 31 bytes, up to its terminator, control bytes
// shown as '?'.
std::string Line(const uint8_t* p) {
  std::string Text;
  for (size_t i = 0; i < LINE_SIZE - 1 && p[i]; ++i) Text += p[i] < 32 || p[i] == 127 ? '?' : static_cast<char>(p[i]);
  return Text;
}

int Fail(tSaveFileCheck Check) {
  std::printf("invalid: %s\n", SaveFile_CheckName(Check));
  return 1;
}

constexpr int32_t PROGRESSION_CHUNK = 30;

// The slot size of a progression chunk of Size bytes in either build's
// layout, or 0.
int32_t ProgressionSlotSize(uint32_t Size) {
  for (int32_t Slot : {ProgressionChunk::SIZE_DEVELOPMENT, ProgressionChunk::SIZE_RELEASE})
    if (Size == static_cast<uint32_t>(Slot) * SAVEFILE_PROFILE_SLOTS) return Slot;
  return 0;
}

// Prints the progression chunk's profiles; false when the payload has no
// readable one.
bool PrintProgression(const uint8_t* pPayload, uint32_t PayloadSize) {
  uint32_t Offset = 0;
  while (PayloadSize - Offset >= SAVEFILE_CHUNK_HEADER_SIZE) {
    const uint8_t* p = pPayload + Offset;
    const int32_t ID = static_cast<int32_t>(ByteOrder_LoadBE32(p));
    const uint32_t Size = ByteOrder_LoadBE32(p + 4);
    Offset += SAVEFILE_CHUNK_HEADER_SIZE;
    if (PayloadSize - Offset < Size) break;
    if (ID == PROGRESSION_CHUNK) {
      const int32_t Slot = ProgressionSlotSize(Size);
      if (!Slot) {
        std::printf("chunk 30 \"QuestProgress\" has %u bytes, neither build's size\n", Size);
        return false;
      }
      const bool bAttempted = Slot == ProgressionChunk::SIZE_RELEASE;
      std::printf("progression: %d slots of %d\n", SAVEFILE_PROFILE_SLOTS, Slot);
      static tProfileProgression s_Record;
      for (int32_t Profile = 0; Profile < SAVEFILE_PROFILE_SLOTS; ++Profile) {
        ProgressionChunk::ReadSized(pPayload + Offset + static_cast<uint32_t>(Profile * Slot), Slot, s_Record);
        for (int32_t s = 0; s < tProfileProgression::MAX_SERIES; ++s) {
          const tSeriesProgression& r = s_Record.m_Series[s];
          std::string Scores;
          for (int32_t e = 0; e < tSeriesProgression::MAX_EPISODES; ++e)
            if (r.m_Episode[e].m_QuizScore) Scores += " " + std::to_string(e) + ":" + std::to_string(r.m_Episode[e].m_QuizScore);
          if (!r.m_EpisodeUnlocked && !r.m_EpisodePlayed && !r.m_EpisodeCompleted && !r.m_EpisodeAttempted &&
              Scores.empty())
            continue;
          std::printf("profile %d series %d: unlocked 0x%08X played 0x%08X completed 0x%08X", Profile, s,
                      r.m_EpisodeUnlocked, r.m_EpisodePlayed, r.m_EpisodeCompleted);
          if (bAttempted) std::printf(" attempted 0x%08X", r.m_EpisodeAttempted);
          std::printf(" scores%s\n", Scores.empty() ? " none" : Scores.c_str());
        }
      }
      return true;
    }
    Offset += Size;
  }
  std::printf("no chunk 30 \"QuestProgress\"\n");
  return false;
}

// The validation pass over the chunk headers, against the program's chunk
// table: known ids in ascending order, version 1, the table's sizes, and
// chunks that add up to the payload exactly.
bool WalkChunks(const uint8_t* pPayload, uint32_t PayloadSize) {
  uint32_t Offset = 0;
  int32_t LastID = -1;
  bool bValid = true;
  while (PayloadSize - Offset >= SAVEFILE_CHUNK_HEADER_SIZE) {
    const uint8_t* p = pPayload + Offset;
    const int32_t ID = static_cast<int32_t>(ByteOrder_LoadBE32(p));
    const uint32_t Size = ByteOrder_LoadBE32(p + 4);
    const int32_t Version = static_cast<int32_t>(ByteOrder_LoadBE32(p + 8));
    const tSaveFileChunkInfo* pInfo = SaveFile_FindChunkInfo(ID);
    std::printf("chunk %d \"%s\": %u bytes", ID, pInfo ? pInfo->m_pName : "(unknown)", Size);
    if (pInfo && pInfo->m_bPerProfile) std::printf(" (%d slots of %u)", SAVEFILE_PROFILE_SLOTS, Size / SAVEFILE_PROFILE_SLOTS);
    std::printf(", version %d\n", Version);
    const uint32_t Expected = pInfo ? pInfo->m_SlotSize * (pInfo->m_bPerProfile ? SAVEFILE_PROFILE_SLOTS : 1) : 0;
    const bool bSize = Expected == 0 || Size == Expected || (ID == PROGRESSION_CHUNK && ProgressionSlotSize(Size) > 0);
    if (!pInfo || ID <= LastID || Version != 1 || !bSize ||
        (pInfo->m_bPerProfile && Size % SAVEFILE_PROFILE_SLOTS != 0)) {
      std::printf("  chunk header does not match the program's chunk table\n");
      bValid = false;
    }
    Offset += SAVEFILE_CHUNK_HEADER_SIZE;
    if (PayloadSize - Offset < Size) {
      std::printf("  chunk runs past the payload\n");
      return false;
    }
    Offset += Size;
    LastID = ID;
  }
  if (Offset != PayloadSize) {
    std::printf("chunks do not add up to the payload size (%u left over)\n", PayloadSize - Offset);
    return false;
  }
  return bValid;
}

// The gallery chunk's slots: its count (held to 0-100) and its pairs.
int DumpGallery(const uint8_t* pPayload, uint32_t PayloadSize) {
  constexpr int32_t GALLERY_ID = 80;
  constexpr uint32_t SLOT_SIZE = 804;
  constexpr int32_t MAX_PAIRS = 100;
  uint32_t Offset = 0;
  while (PayloadSize - Offset >= SAVEFILE_CHUNK_HEADER_SIZE) {
    const uint8_t* p = pPayload + Offset;
    const int32_t ID = static_cast<int32_t>(ByteOrder_LoadBE32(p));
    const uint32_t Size = ByteOrder_LoadBE32(p + 4);
    Offset += SAVEFILE_CHUNK_HEADER_SIZE;
    if (PayloadSize - Offset < Size) break;
    if (ID == GALLERY_ID) {
      const uint8_t* pSlots = pPayload + Offset;
      for (uint32_t Slot = 0; (Slot + 1) * SLOT_SIZE <= Size; ++Slot) {
        const uint8_t* pSlot = pSlots + Slot * SLOT_SIZE;
        int32_t Pairs = static_cast<int32_t>(ByteOrder_LoadBE32(pSlot));
        Pairs = Pairs < 0 ? 0 : Pairs > MAX_PAIRS ? MAX_PAIRS : Pairs;
        std::printf("gallery slot %u: %d pairs\n", Slot, Pairs);
        for (int32_t k = 0; k < Pairs; ++k)
          std::printf("image %d series %d\n", static_cast<int32_t>(ByteOrder_LoadBE32(pSlot + 4 + 8 * k)),
                      static_cast<int32_t>(ByteOrder_LoadBE32(pSlot + 8 + 8 * k)));
      }
      return 0;
    }
    Offset += Size;
  }
  std::printf("no gallery chunk\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  std::string Path;
  bool bContainer = false;
  bool bProgression = false;
  bool bGallery = false;
  if (argc == 3 && std::strcmp(argv[1], "--gallery") == 0) {
    Path = std::string(argv[2]) + "/Orbian";
    bGallery = true;
  } else if (argc == 2 && argv[1][0] != '-') {
    Path = std::string(argv[1]) + "/Orbian";
  } else if (argc == 3 && std::strcmp(argv[1], "--progression") == 0) {
    Path = std::string(argv[2]) + "/Orbian";
    bProgression = true;
  } else if (argc == 3 && std::strcmp(argv[1], "--container") == 0) {
    Path = argv[2];
    bContainer = true;
  } else {
    return Usage();
  }
  std::string Read;
  if (!ToolCommon_ReadFile(Path, Read)) {
    std::fprintf(stderr, "savedump: cannot read %s (%s)\n", Path.c_str(), std::strerror(errno));
    return 1;
  }
  const std::vector<uint8_t> Bytes(Read.begin(), Read.end());
  std::printf("file: %s (%zu bytes)\n", Path.c_str(), Bytes.size());

  size_t Start = 0;
  if (!bContainer) {
    if (Bytes.size() < DESCRIPTION_SIZE) {
      std::printf("shorter than its %zu-byte description\n", DESCRIPTION_SIZE);
      return Fail(SAVEFILE_BAD_LENGTH);
    }
    std::printf("description: \"%s\"\n", Line(Bytes.data()).c_str());
    std::printf("             \"%s\"\n", Line(Bytes.data() + LINE_SIZE).c_str());
    Start = DESCRIPTION_SIZE;
  }
  const uint8_t* pFile = Bytes.data() + Start;
  const uint32_t Length = static_cast<uint32_t>(Bytes.size() - Start);
  std::printf("container: %u bytes\n", Length);
  if (Length < SAVEFILE_HEADER_SIZE) return Fail(SAVEFILE_BAD_LENGTH);

  const uint32_t PayloadSize = ByteOrder_LoadBE32(pFile + SAVEFILE_OFFSET_PAYLOAD_SIZE);
  if (bGallery) {
    if (Length - SAVEFILE_HEADER_SIZE < PayloadSize) {
      std::printf("no gallery chunk\n");
      return 1;
    }
    return DumpGallery(pFile + SAVEFILE_HEADER_SIZE, PayloadSize);
  }
  std::printf("checksum: stored 0x%08X, computed 0x%08X\n", ByteOrder_LoadBE32(pFile),
              SaveFile_Checksum(pFile, Length));
  std::printf("payload size: %u\n", PayloadSize);
  std::printf("version: %u.%u\n", ByteOrder_LoadBE16(pFile + SAVEFILE_OFFSET_MAJOR),
              ByteOrder_LoadBE16(pFile + SAVEFILE_OFFSET_MINOR));
  std::printf("magic: 0x%08X\n", ByteOrder_LoadBE32(pFile + SAVEFILE_OFFSET_MAGIC));

  // The frame, in the reader's order, with the payload size the file states.
  const tSaveFileCheck Check = SaveFile_CheckContainer(pFile, Length, PayloadSize);
  if (Check == SAVEFILE_BAD_LENGTH) {
    std::printf("expected %u bytes for that payload size\n", SaveFile_Length(PayloadSize));
    return Fail(Check);
  }
  if (bProgression) {
    if (Check != SAVEFILE_VALID) return Fail(Check);
    return PrintProgression(pFile + SAVEFILE_HEADER_SIZE, PayloadSize) ? 0 : 1;
  }
  const bool bChunks = WalkChunks(pFile + SAVEFILE_HEADER_SIZE, PayloadSize);
  std::printf("end marker: 0x%08X\n", ByteOrder_LoadBE32(pFile + SAVEFILE_HEADER_SIZE + PayloadSize));
  const uint32_t PaddingStart = SaveFile_UnpaddedLength(PayloadSize);
  uint32_t NonZero = 0;
  for (uint32_t i = PaddingStart; i < Length; ++i) NonZero += pFile[i] != 0;
  std::printf("padding: %u bytes, %s\n", Length - PaddingStart, NonZero ? "not all zero" : "all zero");
  if (Check != SAVEFILE_VALID) return Fail(Check);
  if (!bChunks) return Fail(SAVEFILE_BAD_CHUNKS);
  std::printf("valid\n");
  return 0;
}

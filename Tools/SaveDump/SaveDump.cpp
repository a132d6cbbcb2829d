// savedump: prints a saved game and checks it as the game's reader does.
//
//   savedump SAVEFOLDER          the file "Orbian" of a save folder (its
//                                64-byte description first)
//   savedump --container FILE    a bare container, without the description
//   savedump --gallery SAVEFOLDER  the gallery chunk's pictures, slot by slot
//
// Prints the two description lines, the stored and the computed checksum,
// the payload size, both versions, the magic, every chunk (id, name, size,
// version; a per-profile chunk with its three slots), the end marker and the
// padding, then "valid" or the first check that fails.  Exits 0 for a valid
// file and 1 otherwise.  With --gallery it prints, for each profile slot of
// the chunk "gallery", "gallery slot N: K pairs" and one "image I series S"
// line a pair (K held to 0-100, as the game reads it), or "no gallery chunk"
// and exits 1.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SaveGame/SaveFile.h"
#include "ToolCommon.h"

namespace {

constexpr size_t DESCRIPTION_SIZE = 64;
constexpr size_t LINE_SIZE = 32;

const char kUsage[] =
    "usage: savedump SAVEFOLDER\n"
    "       savedump --container FILE\n"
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
    if (!pInfo || ID <= LastID || Version != 1 || (Expected != 0 && Size != Expected) ||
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
  bool bGallery = false;
  if (argc == 3 && std::strcmp(argv[1], "--gallery") == 0) {
    Path = std::string(argv[2]) + "/Orbian";
    bGallery = true;
  } else if (argc == 2 && argv[1][0] != '-') {
    Path = std::string(argv[1]) + "/Orbian";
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

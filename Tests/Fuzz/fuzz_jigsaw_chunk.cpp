// The jigsaws' saved chunk "JigsawData": arbitrary bytes given to its reader
// over the generated catalogue, and again through the save system with the
// real chunk registered and the file framed and checksummed around them.  An
// input of a slot's size is read as it is; any other is a list of patches of
// a saved catalogue's slot, so that the reader goes past its first checks:
// the first byte chooses a slot one byte short (bit 0), then every four bytes
// are a 24-bit big-endian offset and the byte written there.  A refused chunk
// must leave every jigsaw as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSaveFile.h"
#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawSaveLoad.h"
#include "QFDebug/QFDebug.h"
#include "SaveGame/OrbianSaveSystem.h"

namespace {
// Damaged chunks raise their assertions by design; keep them quiet.
void QuietReport(const char*, int32_t, const char*, const char*, int32_t*, tAssertLevel) {}
void QuietPrint(const char*) {}

tOrbianSaveSystem& System() {
  static tOrbianSaveSystem* s_pSystem = [] {
    QFDebug_SetReportHook(QuietReport);
    QFDebug_SetPrintHook(QuietPrint);
    JigsawManager::GenerateJigsaws();
    auto* p = new tOrbianSaveSystem(1, 0, "Orbian", "Orbian");
    p->RegisterSaveData(tOrbianSaveSystem::SID_JigsawData, JigsawSaveLoad::GetSaveDataSize(), JigsawSaveLoad::VERSION,
                        nullptr, JigsawSaveLoad::ResetData, JigsawSaveLoad::SaveData, JigsawSaveLoad::LoadData,
                        "JigsawData", true, nullptr);
    p->Commit();
    return p;
  }();
  return *s_pSystem;
}

std::vector<uint8_t> Saved() {
  std::vector<uint8_t> Bytes(static_cast<size_t>(JigsawSaveLoad::GetSaveDataSize()));
  JigsawSaveLoad::SaveData(Bytes.data(), static_cast<int32_t>(Bytes.size()), nullptr);
  return Bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  tOrbianSaveSystem& rSystem = System();
  JigsawManager::GenerateJigsaws();
  const int32_t ChunkSize = JigsawSaveLoad::GetSaveDataSize();

  std::vector<uint8_t> Slot;
  int32_t SlotSize = ChunkSize;
  if (Size == static_cast<size_t>(ChunkSize)) {
    Slot.assign(pData, pData + Size);
  } else {
    Slot = Saved();
    if (Size > 0 && (pData[0] & 1)) --SlotSize;
    for (size_t i = 1; i + 4 <= Size; i += 4) {
      const size_t Offset = (static_cast<size_t>(pData[i]) << 16 | static_cast<size_t>(pData[i + 1]) << 8 | pData[i + 2]);
      Slot[Offset % Slot.size()] = pData[i + 3];
    }
  }
  const std::vector<uint8_t> Before = Saved();
  if (!JigsawSaveLoad::LoadData(Slot.data(), SlotSize, nullptr) && Saved() != Before) std::abort();

  // Through the save system: the input fills the payload of a framed and
  // checksummed file.
  rSystem.SetActiveProfile(Size > 0 ? static_cast<int32_t>(pData[0] % 3) : 0);
  const std::vector<uint8_t> File = FuzzSaveFile_Frame(rSystem, pData, Size, true);
  rSystem.ProcessRestoredData(File.data(), static_cast<uint32_t>(File.size()));
  return 0;
}

// The jigsaws' saved chunk "JigsawData": arbitrary bytes given to its reader
// over the generated catalogue, once as a slot of the right size (the first
// bytes made a sound header by the first input byte's choice, so the reader
// goes past its first checks) and once through the save system with the real
// chunk registered and the file framed and checksummed around them.  A
// refused chunk must leave every jigsaw as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawSaveLoad.h"
#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/SaveFile.h"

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

  // As a slot: the input as it is when it has the slot's size, else spread
  // over a slot whose header (and, by the first byte, a saved catalogue under
  // it) is sound.
  std::vector<uint8_t> Slot;
  if (Size == static_cast<size_t>(ChunkSize)) {
    Slot.assign(pData, pData + Size);
  } else {
    Slot = Saved();
    const size_t Start = (Size > 0 && (pData[0] & 1)) ? JigsawSaveLoad::CHUNK_HEADER_SIZE : 0;
    for (size_t i = 1; i < Size; ++i) Slot[(Start + (i - 1) * 7919) % Slot.size()] = pData[i];
  }
  const std::vector<uint8_t> Before = Saved();
  if (!JigsawSaveLoad::LoadData(Slot.data(), ChunkSize, nullptr) && Saved() != Before) std::abort();
  JigsawSaveLoad::LoadData(pData, static_cast<int32_t>(Size), nullptr);

  // Through the save system: the input fills the payload of a framed and
  // checksummed file.
  rSystem.SetActiveProfile(Size > 0 ? static_cast<int32_t>(pData[0] % 3) : 0);
  const uint32_t PayloadSize = rSystem.GetSaveSize();
  std::vector<uint8_t> File(SaveFile_Length(PayloadSize), 0);
  for (size_t i = 0; i < File.size() && Size > 1; ++i) File[i] = pData[1 + i % (Size - 1)];
  ByteOrder_StoreBE32(&File[SAVEFILE_OFFSET_PAYLOAD_SIZE], PayloadSize);
  ByteOrder_StoreBE16(&File[SAVEFILE_OFFSET_MAJOR], SAVEFILE_MAJOR_VERSION);
  ByteOrder_StoreBE16(&File[SAVEFILE_OFFSET_MINOR], SAVEFILE_MINOR_VERSION);
  ByteOrder_StoreBE32(&File[SAVEFILE_OFFSET_MAGIC], SAVEFILE_MAGIC);
  ByteOrder_StoreBE32(&File[SAVEFILE_HEADER_SIZE + PayloadSize], SAVEFILE_END_MARKER);
  uint32_t Offset = SAVEFILE_HEADER_SIZE;
  for (auto* pChunk = rSystem.GetFirstChunk(); pChunk; pChunk = pChunk->GetNext()) {
    ByteOrder_StoreBE32(&File[Offset], static_cast<uint32_t>(pChunk->m_Header.m_SaveID));
    ByteOrder_StoreBE32(&File[Offset + 4], static_cast<uint32_t>(pChunk->m_Header.m_Size));
    ByteOrder_StoreBE32(&File[Offset + 8], static_cast<uint32_t>(pChunk->m_Header.m_Version));
    Offset += SAVEFILE_CHUNK_HEADER_SIZE + static_cast<uint32_t>(pChunk->m_Header.m_Size);
  }
  ByteOrder_StoreBE32(&File[0], SaveFile_Checksum(File.data(), static_cast<uint32_t>(File.size())));
  rSystem.ProcessRestoredData(File.data(), static_cast<uint32_t>(File.size()));
  return 0;
}

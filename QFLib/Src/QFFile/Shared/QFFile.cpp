// The flat file interface over the chain of file systems.
#include "QFFile/QFFile.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "LoadingManager/LoadingManager.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/FileSystem.h"

namespace {

typedef tFileSystem::tFileHandle tFileHandle;

// Handle numbers.  A handle's address does not fit the 32-bit numbers that
// callers hold, so each open gets a fresh number from a counter and this
// table finds the handle again.  Numbers are never handed out twice (until
// the counter wraps after 2^32 opens, when numbers still open are skipped),
// and 0 and 0x80000000 are never used.  Open addressing with linear probing;
// removal shifts the probe run back, so no tombstones build up.
class tHandleTable {
 public:
  uint32_t Add(tFileHandle* pHandle) {
    std::lock_guard<std::mutex> Lock(m_Mutex);
    if (m_Count >= kCapacity - kCapacity / 4) return 0;
    uint32_t Number;
    do {
      Number = ++m_LastNumber;
    } while (Number == 0 || Number == 0x80000000u || IndexOf(Number) >= 0);
    uint32_t i = Home(Number);
    while (m_Slots[i].m_pHandle) i = (i + 1) & kMask;
    m_Slots[i] = {Number, pHandle};
    ++m_Count;
    return Number;
  }

  tFileHandle* Find(uint32_t Number) {
    if (Number == 0) return nullptr;
    std::lock_guard<std::mutex> Lock(m_Mutex);
    const int32_t i = IndexOf(Number);
    return i < 0 ? nullptr : m_Slots[i].m_pHandle;
  }

  tFileHandle* Remove(uint32_t Number) {
    if (Number == 0) return nullptr;
    std::lock_guard<std::mutex> Lock(m_Mutex);
    const int32_t Found = IndexOf(Number);
    if (Found < 0) return nullptr;
    tFileHandle* pHandle = m_Slots[Found].m_pHandle;
    uint32_t Hole = static_cast<uint32_t>(Found);
    m_Slots[Hole] = {0, nullptr};
    for (uint32_t j = (Hole + 1) & kMask; m_Slots[j].m_pHandle; j = (j + 1) & kMask) {
      // An entry may fill the hole when its home does not lie after the hole
      // (cyclically) up to the entry's own place.
      const uint32_t HomeJ = Home(m_Slots[j].m_Number);
      const bool bStays = Hole <= j ? (Hole < HomeJ && HomeJ <= j) : (Hole < HomeJ || HomeJ <= j);
      if (bStays) continue;
      m_Slots[Hole] = m_Slots[j];
      m_Slots[j] = {0, nullptr};
      Hole = j;
    }
    --m_Count;
    return pHandle;
  }

 private:
  static constexpr uint32_t kCapacity = 4096;  // far beyond 32 handles per file system
  static constexpr uint32_t kMask = kCapacity - 1;
  struct tSlot {
    uint32_t m_Number;
    tFileHandle* m_pHandle;
  };

  static uint32_t Home(uint32_t Number) { return (Number * 2654435761u) & kMask; }
  int32_t IndexOf(uint32_t Number) const {
    for (uint32_t i = Home(Number); m_Slots[i].m_pHandle; i = (i + 1) & kMask)
      if (m_Slots[i].m_Number == Number) return static_cast<int32_t>(i);
    return -1;
  }

  std::mutex m_Mutex;
  tSlot m_Slots[kCapacity] = {};
  uint32_t m_Count = 0;
  uint32_t m_LastNumber = 0;
};

tHandleTable& Handles() {
  // Built on first use and never destroyed: files may still close during exit.
  alignas(tHandleTable) static unsigned char s_Storage[sizeof(tHandleTable)];
  static tHandleTable* s_pTable = new (s_Storage) tHandleTable;
  return *s_pTable;
}

uint32_t Publish(tFileHandle* pHandle) {
  if (!pHandle) return 0;
  const uint32_t Number = Handles().Add(pHandle);
  QFASSERT(Number != 0, "6;Too many files open at once");
  if (!Number) pHandle->Close();
  return Number;
}

// Memory paths never touch the disc, so they never wait for the loading thread.
void WaitUnlessMemoryPath(const char* pFilename) {
  if (!pFilename || pFilename[0] != '*') tLoadingManager::LoadingSuspendedCheck();
}

void WaitUnlessInMemory(tFileHandle* pHandle) {
  if (!pHandle->IsInMemory()) tLoadingManager::LoadingSuspendedCheck();
}

}  // namespace

uint32_t QFFile_Open(const char* pFilename) {
  WaitUnlessMemoryPath(pFilename);
  return Publish(tFileSystem::OpenRead(pFilename, 0));
}

bool QFFile_Exists(const char* pFilename) {
  WaitUnlessMemoryPath(pFilename);
  const uint32_t File = QFFile_Open(pFilename);
  if (!File) return false;
  QFFile_Close(File);
  return true;
}

namespace {
// Sizes are 32-bit here; larger files answer the largest with a warning.
int32_t Truncated(int64_t Size, const char* pWarning) {
  if (Size <= 0x7FFFFFFF) return static_cast<int32_t>(Size);
  QFFAIL(pWarning);
  return 0x7FFFFFFF;
}
}  // namespace

int32_t QFFile_GetSize(const char* pFilename) {
  WaitUnlessMemoryPath(pFilename);
  int64_t Size = 0;
  if (!tFileSystem::GetSize(pFilename, Size)) return -1;
  return Truncated(Size,
                   "4;File is over 2Gb, size truncated\nUse tFileSystem::GetSize and tFileSize if your using files "
                   "over 2gb");
}

int32_t QFFile_GetSize(uint32_t FileHandle) {
  tFileHandle* pHandle = Handles().Find(FileHandle);
  if (!pHandle) return 0;
  return Truncated(pHandle->Length(),
                   "4;File is over 2Gb, size truncated\nUse tFileHandle->Length() and tFileSize if your using files "
                   "over 2gb");
}

int32_t QFFile_ReadAll(const char* pFilename, int32_t MemType, void** ppAddress, int32_t ExtraSpace) {
  if (!ppAddress) return 0;
  WaitUnlessMemoryPath(pFilename);
  // The count is below 2 GiB: ReadAll refuses anything larger.
  return static_cast<int32_t>(tFileSystem::ReadAll(pFilename, MemType, *ppAddress, ExtraSpace));
}

int32_t QFFile_ReadBytes(uint32_t FileHandle, void* pAddress, int32_t Size) {
  tFileHandle* pHandle = Handles().Find(FileHandle);
  if (!pHandle || !pAddress) return 0;
  WaitUnlessInMemory(pHandle);
  const int64_t Remaining = pHandle->Length() - pHandle->Position();
  if (Remaining <= 0) return 0;
  int64_t Count = static_cast<uint32_t>(Size);
  if (Count > Remaining) Count = Remaining;
  if (Count > 0x7FFFFFFF) Count = 0x7FFFFFFF;
  return static_cast<int32_t>(pHandle->Read(pAddress, Count));
}

bool QFFile_AdvancePtr(uint32_t FileHandle, int32_t Size) {
  tFileHandle* pHandle = Handles().Find(FileHandle);
  if (!pHandle) return false;
  WaitUnlessInMemory(pHandle);
  return pHandle->SeekForward(static_cast<uint32_t>(Size));
}

int32_t QFFile_GetCurrentPtr(uint32_t FileHandle) {
  tFileHandle* pHandle = Handles().Find(FileHandle);
  return pHandle ? static_cast<int32_t>(static_cast<uint32_t>(pHandle->Position())) : 0;
}

bool QFFile_EOF(uint32_t FileHandle) {
  tFileHandle* pHandle = Handles().Find(FileHandle);
  return !pHandle || pHandle->Length() == pHandle->Position();
}

void QFFile_Close(uint32_t FileHandle) {
  tFileHandle* pHandle = Handles().Remove(FileHandle);
  if (pHandle) pHandle->Close();
}

uint32_t QFFile_Create(const char* pFilename) { return Publish(tFileSystem::OpenWrite(pFilename, 1)); }

int32_t QFFile_WriteBytes(uint32_t FileHandle, const void* pAddress, int32_t Size) {
  tFileHandle* pHandle = Handles().Find(FileHandle);
  if (!pHandle || !pAddress) return 0;
  return static_cast<int32_t>(pHandle->Write(pAddress, static_cast<uint32_t>(Size)));
}

void QFFile_CloseCreate(uint32_t FileHandle) { QFFile_Close(FileHandle); }

void QFFile_AddExtension(const char* pFilename, const char* pExtension, char* pResult) {
  QFASSERTL(pFilename != nullptr, ASSERT_CONDITION, "pFilename");
  QFASSERTL(pExtension != nullptr, ASSERT_CONDITION, "pExtension");
  QFASSERTL(pResult != nullptr, ASSERT_CONDITION, "pResult");
  if (!pFilename || !pExtension || !pResult) return;
  const size_t Length = std::strlen(pFilename);
  if (std::strchr(pFilename, '.')) {
    std::memmove(pResult, pFilename, Length + 1);
    return;
  }
  const size_t ExtLength = std::strlen(pExtension);
  std::memmove(pResult, pFilename, Length);
  pResult[Length] = '.';
  std::memmove(pResult + Length + 1, pExtension, ExtLength + 1);
}

// Memory paths and the memory file system.
//
// A memory path names an address range, so a name read from a data file that
// begins with '*' could otherwise make the file layer read any address.  A
// path is served only when its whole range lies inside the heaps' arenas or
// inside a range the engine itself registered by making its path.
#include "QFFile/MemoryFileSystem.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Platform/OS.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

namespace {

// Ranges outside the arenas that QFFile_CreateMemPath described (built-in
// data, buffers of tests); the oldest goes first when the ring is full.
struct tMemRange {
  uintptr_t m_Base;
  uint64_t m_Size;
};

std::mutex s_RangeMutex;
tMemRange s_Ranges[QFFILE_MAX_MEMRANGES];
// Counts the filled entries and stops at QFFILE_MAX_MEMRANGES, while s_NextRange keeps cycling.
// Until the ring is full the two advance together; after that s_NextRange marks the oldest entry.
int32_t s_NumRanges = 0;
int32_t s_NextRange = 0;

bool RangeHolds(const tMemRange& Range, uintptr_t Address, uint64_t Size) {
  if (Address < Range.m_Base) return false;
  const uint64_t Offset = Address - Range.m_Base;
  // Compares what is left after the offset instead of adding Address and Size, a sum that could
  // wrap. With base 0x1000 and size 0x100, address 0x10F0 leaves 0x10 bytes: a Size of 0x10
  // passes, 0x11 fails.
  return Offset <= Range.m_Size && Size <= Range.m_Size - Offset;
}

// Caller holds s_RangeMutex.
bool Registered(uintptr_t Address, uint64_t Size) {
  for (int32_t i = 0; i < s_NumRanges; ++i)
    if (RangeHolds(s_Ranges[i], Address, Size)) return true;
  return false;
}

bool InArenas(uintptr_t Address, uint64_t Size) {
  return Address != 0 && HostOSInArenas(reinterpret_cast<const void*>(Address), static_cast<size_t>(Size));
}

void Register(uintptr_t Address, uint64_t Size) {
  std::lock_guard<std::mutex> Lock(s_RangeMutex);
  // Search and insertion share one lock, so two threads cannot both add the same range. A range
  // inside a registered one takes no slot of its own and is served only as long as that entry
  // stays in the ring.
  if (Registered(Address, Size)) return;
  s_Ranges[s_NextRange] = {Address, Size};
  s_NextRange = (s_NextRange + 1) % QFFILE_MAX_MEMRANGES;
  if (s_NumRanges < QFFILE_MAX_MEMRANGES) ++s_NumRanges;
}

bool Allowed(uintptr_t Address, uint64_t Size) {
  if (InArenas(Address, Size)) return true;
  std::lock_guard<std::mutex> Lock(s_RangeMutex);
  return Registered(Address, Size);
}

int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // The terminating zero and ',' land here too, which is what stops the loop in ReadHex.
  return -1;
}

// Reads 1 to MaxDigits hexadecimal digits.
const char* ReadHex(const char* p, int32_t MaxDigits, uint64_t& Value) {
  Value = 0;
  int32_t Digits = 0;
  for (; HexDigit(*p) >= 0; ++p) {
    // Leading zeros count as digits. With at most 16 allowed, the shift below never pushes a set
    // bit out of the 64.
    if (++Digits > MaxDigits) return nullptr;
    Value = (Value << 4) | static_cast<uint64_t>(HexDigit(*p));
  }
  return Digits ? p : nullptr;
}

}  // namespace

void tMemoryFileSystem::MakeMemoryFilePath(char* pOutput, const void* pAddress, uint32_t Size) {
  // Both numbers are hexadecimal without a prefix: address 0x1000 with 32 bytes gives "*1000,20".
  // pOutput needs room for QFFILE_MEMPATH_LENGTH characters.
  std::snprintf(pOutput, QFFILE_MEMPATH_LENGTH, "*%" PRIxPTR ",%" PRIx32, reinterpret_cast<uintptr_t>(pAddress),
                Size);
}

void QFFile_CreateMemPath(const void* pAddress, int32_t Size, char* pResult) {
  if (!pResult) return;
  tMemoryFileSystem::MakeMemoryFilePath(pResult, pAddress, static_cast<uint32_t>(Size));
  const uintptr_t Address = reinterpret_cast<uintptr_t>(pAddress);
  // The path is written in any case, but a null address or negative size registers nothing. Arena
  // ranges are left out because Allowed asks about the arenas on every parse, which saves ring
  // slots for the others.
  if (Address != 0 && Size >= 0 && !InArenas(Address, static_cast<uint64_t>(Size)))
    Register(Address, static_cast<uint64_t>(Size));
}

bool QFFile_ParseMemPath(const char* pName, void*& rpAddress, uint32_t& rSize) {
  if (!pName || pName[0] != '*') return false;
  uint64_t Address = 0, Size = 0;
  const char* p = ReadHex(pName + 1, 16, Address);
  if (!p || *p != ',') return false;
  p = ReadHex(p + 1, 8, Size);
  if (!p || *p != '\0') return false;
  // The outputs are set only after this check, so a refused name leaves the caller's variables
  // untouched.
  if (!Allowed(static_cast<uintptr_t>(Address), Size)) {
    QFFAILF("6;Memory path outside the heaps and the registered ranges: %s", pName);
    return false;
  }
  rpAddress = reinterpret_cast<void*>(static_cast<uintptr_t>(Address));
  rSize = static_cast<uint32_t>(Size);
  return true;
}

// ---------------------------------------------------------------------------
// tMemoryFileSystem
// ---------------------------------------------------------------------------
tMemoryFileSystem::tMemoryFileHandle::tMemoryFileHandle(tFileSystem* pFileSystem)
    : tFileHandle(pFileSystem), m_pBase(nullptr), m_Length(0), m_Position(0) {}

// Nothing is copied: reads come straight from the named memory, which must stay valid while the
// handle is open. The range is checked here only, not on each read.
bool tMemoryFileSystem::tMemoryFileHandle::OpenRead(const char* pName, uint32_t) {
  void* pAddress = nullptr;
  uint32_t Size = 0;
  if (!QFFile_ParseMemPath(pName, pAddress, Size)) return false;
  m_pBase = static_cast<const unsigned char*>(pAddress);
  m_Length = Size;
  m_Position = 0;
  return true;
}

bool tMemoryFileSystem::tMemoryFileHandle::CloseFile() {
  // The handle does not own the memory, so nothing is freed; the null base makes later reads
  // return 0.
  m_pBase = nullptr;
  return true;
}

int64_t tMemoryFileSystem::tMemoryFileHandle::Read(void* pDest, int64_t Count) {
  // A read is all or nothing: with 10 bytes and position 8, asking for 4 returns 0 and moves
  // nothing. The position never passes m_Length, so the unsigned subtraction cannot wrap.
  if (!m_pBase || Count < 0 || Count > static_cast<int64_t>(m_Length - m_Position)) return 0;
  std::memcpy(pDest, m_pBase + m_Position, static_cast<size_t>(Count));
  m_Position += static_cast<uint32_t>(Count);
  return Count;
}

bool tMemoryFileSystem::tMemoryFileHandle::SeekForward(int64_t Distance) {
  // A distance equal to the rest is accepted and leaves the position at the end.
  if (Distance < 0 || Distance > static_cast<int64_t>(m_Length - m_Position)) return false;
  m_Position += static_cast<uint32_t>(Distance);
  return true;
}

tMemoryFileSystem::tMemoryFileSystem() { CreateFileHandles(); }

tMemoryFileSystem::~tMemoryFileSystem() = default;

tFileSystem::tFileHandle* tMemoryFileSystem::CreateFileHandle() {
  return new (XQMEM_NORMAL, __LINE__, "tMemoryFileSystem") tMemoryFileHandle(this);
}

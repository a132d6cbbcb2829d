// The stream base: typed reads, strings and the registry of open streams.
#include "QFFile/ZNStream.h"

#include <atomic>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

tZNStream* tZNStream::s_pObj[tZNStream::MAX_STREAMS];
int32_t tZNStream::s_NumObj = 0;

namespace {

// Streams are made on the thread that mounts archives, which is normally one
// at a time; the lock keeps the table whole should two ever meet.
std::atomic_flag s_RegistryLock = ATOMIC_FLAG_INIT;

class tRegistryLock {
 public:
  tRegistryLock() {
    while (s_RegistryLock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~tRegistryLock() { s_RegistryLock.clear(std::memory_order_release); }
};

}  // namespace

tZNStream::tZNStream() : m_bSwapEndian(false), m_bLastStringTerminated(false) { Register(this); }

tZNStream::~tZNStream() { UnRegister(this); }

void tZNStream::Register(tZNStream* pStream) {
  bool bCrowded;
  {
    tRegistryLock Lock;
    bCrowded = s_NumObj + 1 >= STREAM_WARNING_COUNT;
    // The table has a fixed size; a stream past it simply goes unrecorded.
    if (s_NumObj < MAX_STREAMS) s_pObj[s_NumObj++] = pStream;
  }
  QFASSERT(!bCrowded, "Over 100 streams open?");
}

void tZNStream::UnRegister(tZNStream* pStream) {
  tRegistryLock Lock;
  for (int32_t i = 0; i < s_NumObj; ++i) {
    if (s_pObj[i] == pStream) {
      std::memmove(&s_pObj[i], &s_pObj[i + 1], sizeof(s_pObj[0]) * static_cast<size_t>(s_NumObj - i - 1));
      --s_NumObj;
      return;
    }
  }
}

int32_t tZNStream::GetNumRegistered() {
  tRegistryLock Lock;
  return s_NumObj;
}

uint64_t tZNStream::ReadNumber(int32_t Bytes) {
  // The number's bytes fill the low end of an 8-byte word in the stream's
  // order; the rest of the word stays zero.
  unsigned char Buffer[8] = {};
  if (Bytes <= 0) return 0;
  if (Bytes > 8) Bytes = 8;
  Read(m_bSwapEndian ? Buffer : Buffer + 8 - Bytes, Bytes);
  return m_bSwapEndian ? ByteOrder_LoadLE64(Buffer) : ByteOrder_LoadBE64(Buffer);
}

char tZNStream::ReadChar() {
  char c = 0;
  Read(&c, 1);
  return c;
}

bool tZNStream::ReadBool() {
  unsigned char Buffer[4] = {};
  Read(Buffer, 4);
  return (Buffer[0] | Buffer[1] | Buffer[2] | Buffer[3]) != 0;
}

uint32_t tZNStream::ReadUint32() { return static_cast<uint32_t>(ReadNumber(4)); }

int32_t tZNStream::ReadSint32() { return static_cast<int32_t>(static_cast<uint32_t>(ReadNumber(4))); }

int64_t tZNStream::ReadSint64() { return static_cast<int64_t>(ReadNumber(8)); }

int32_t tZNStream::ReadString(char* pOut, int32_t MaxLen) {
  m_bLastStringTerminated = false;
  if (!pOut || MaxLen <= 0) return 0;
  for (int32_t Length = 0; Length < MaxLen; ++Length) {
    char c;
    if (Read(&c, 1) != 1) {
      pOut[Length] = 0;
      return Length;
    }
    pOut[Length] = c;
    if (c == 0) {
      m_bLastStringTerminated = true;
      return Length;
    }
  }
  pOut[MaxLen - 1] = 0;
  QFFAIL("2^;Provided buffer was insufficient for string");
  // Skip the rest, so that the next read starts after this string.
  char c;
  while (Read(&c, 1) == 1) {
    if (c == 0) {
      m_bLastStringTerminated = true;
      break;
    }
  }
  return MaxLen - 1;
}

char* tZNStream::ReadString() {
  char* pTemp = static_cast<char*>(tXQMem::Claim(MAX_STRING + 1, XQMEM_TOP_DOWN, __LINE__, "ZNStream.cpp"));
  QFASSERTL(pTemp, ASSERT_CONDITION, "pTemp");
  if (!pTemp) return nullptr;
  const int32_t Length = ReadString(pTemp, MAX_STRING + 1);
  char* pClone = new (XQMEM_NORMAL, __LINE__, "ZNStream.cpp") char[Length + 1];
  QFASSERTL(pClone, ASSERT_CONDITION, "pClone");
  if (pClone) std::memcpy(pClone, pTemp, static_cast<size_t>(Length) + 1);
  tXQMem::Release(pTemp);
  return pClone;
}

bool tZNStream::Eof() { return GetPosition() >= GetSize(); }

void tZNStream::Swap32(uint32_t& Value) { Value = ByteOrder_Swap32(Value); }
void tZNStream::Swap32(int32_t& Value) { Value = static_cast<int32_t>(ByteOrder_Swap32(static_cast<uint32_t>(Value))); }
void tZNStream::Swap64(uint64_t& Value) { Value = ByteOrder_Swap64(Value); }
void tZNStream::Swap64(int64_t& Value) { Value = static_cast<int64_t>(ByteOrder_Swap64(static_cast<uint64_t>(Value))); }

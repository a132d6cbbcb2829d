// Arena addressing of the heaps: the base that header offsets count from, the
// heap address test, the name table and the register of live memory types.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Platform/OS.h"
#include "XQMem/Shared/XQMemInternal.h"

tXQMemArenaView g_XQMemArena = {0, 0, 0, 0, 0};

namespace {

std::atomic<bool> s_bArenaViewReady{false};

}  // namespace

void XQMem_InitArenaView() {
  if (s_bArenaViewReady.load(std::memory_order_acquire)) return;
  static std::once_flag s_Once;
  std::call_once(s_Once, [] {
    void *pStart1, *pEnd1, *pStart2, *pEnd2;
    HostOSGetMEM1Extent(&pStart1, &pEnd1);
    HostOSGetMEM2Extent(&pStart2, &pEnd2);
    g_XQMemArena.m_Mem1Start = reinterpret_cast<uintptr_t>(pStart1);
    g_XQMemArena.m_Mem1End = reinterpret_cast<uintptr_t>(pEnd1);
    g_XQMemArena.m_Mem2Start = reinterpret_cast<uintptr_t>(pStart2);
    g_XQMemArena.m_Mem2End = reinterpret_cast<uintptr_t>(pEnd2);
    // The base is published last: a reader that sees it sees the extents.
    __atomic_store_n(&g_XQMemArena.m_Base, HostOSGetArenaBase(), __ATOMIC_RELEASE);
    s_bArenaViewReady.store(true, std::memory_order_release);
  });
}

#if XQMEM_ASAN
bool XQMem_CanRead(const void* p, uint32_t Bytes) {
  if (!XQMem_InArenas(p, Bytes)) return false;
  return __asan_region_is_poisoned(const_cast<void*>(p), Bytes ? Bytes : 1) == nullptr;
}
#endif

// ---------------------------------------------------------------------------
// Names: headers keep 32-bit handles of pointers that live outside the arenas.
// ---------------------------------------------------------------------------
namespace {

struct tNameTable {
  std::mutex m_Lock;
  std::unordered_map<const char*, uint32_t> m_Handles;
  std::vector<const char*> m_Names{nullptr};  // handle 0 is null
};

tNameTable& Names() {
  static tNameTable* s_pTable = new tNameTable;  // never destroyed: used until the very end
  return *s_pTable;
}

}  // namespace

uint32_t XQMem_NameToHandle(const char* pName) {
  if (!pName) return 0;
  // Every claim with a descriptor asks for its name's handle, and a program
  // uses few names: each thread keeps the handles it has met in a small
  // cache, which stays right because a handle never changes.
  struct tCached {
    const char* m_pName;
    uint32_t m_Handle;
  };
  constexpr uintptr_t CACHE_SIZE = 64;
  thread_local tCached s_Cache[CACHE_SIZE] = {};
  tCached& rCached = s_Cache[(reinterpret_cast<uintptr_t>(pName) >> 3) & (CACHE_SIZE - 1)];
  if (rCached.m_pName == pName) return rCached.m_Handle;
  tNameTable& t = Names();
  std::lock_guard<std::mutex> Lock(t.m_Lock);
  uint32_t Handle;
  auto It = t.m_Handles.find(pName);
  if (It != t.m_Handles.end()) {
    Handle = It->second;
  } else {
    Handle = static_cast<uint32_t>(t.m_Names.size());
    t.m_Names.push_back(pName);
    t.m_Handles.emplace(pName, Handle);
  }
  rCached = {pName, Handle};
  return Handle;
}

const char* XQMem_HandleToName(uint32_t Handle) {
  if (!Handle) return nullptr;
  tNameTable& t = Names();
  std::lock_guard<std::mutex> Lock(t.m_Lock);
  return Handle < t.m_Names.size() ? t.m_Names[Handle] : nullptr;
}

// ---------------------------------------------------------------------------
// Live memory types
// ---------------------------------------------------------------------------
namespace {

constexpr int32_t MAX_MEM_TYPES = 64;
std::atomic<const void*> s_MemTypes[MAX_MEM_TYPES];
// Slots from here on have never been used: the lookup, run by every block
// check, stops there instead of passing over all 64.
std::atomic<int32_t> s_UsedSlots{0};
// The type the last lookup found: most checks ask for the same one again.
std::atomic<const void*> s_pLastFound{nullptr};

}  // namespace

static void RegisterMemType(const void* p) {
  for (int32_t i = 0; i < MAX_MEM_TYPES; ++i) {
    const void* pExpected = nullptr;
    if (s_MemTypes[i].compare_exchange_strong(pExpected, p)) {
      int32_t Used = s_UsedSlots.load();
      while (Used < i + 1 && !s_UsedSlots.compare_exchange_weak(Used, i + 1)) {
      }
      return;
    }
  }
  QFFAIL("9;Too many memory types");
}

static void UnregisterMemType(const void* p) {
  for (auto& Slot : s_MemTypes) {
    const void* pExpected = p;
    if (Slot.compare_exchange_strong(pExpected, nullptr)) break;
  }
  const void* pFound = p;
  s_pLastFound.compare_exchange_strong(pFound, nullptr);
}

bool tXQMem_MemType::IsMemType(const void* p) {
  if (!p) return false;
  if (s_pLastFound.load(std::memory_order_acquire) == p) return true;
  const int32_t Used = s_UsedSlots.load(std::memory_order_acquire);
  for (int32_t i = 0; i < Used; ++i) {
    if (s_MemTypes[i].load(std::memory_order_acquire) == p) {
      s_pLastFound.store(p, std::memory_order_release);
      return true;
    }
  }
  return false;
}

tXQMem_MemType::tXQMem_MemType(const char* pName)
    : m_pHeap(nullptr),
      m_pStart(nullptr),
      m_pEnd(nullptr),
      m_pCheckedClaim(nullptr),
      m_CheckedType(CTCLAIM),
      m_CheckedNum(0),
      m_pLastFragClaim(nullptr),
      m_pFirstClaim(nullptr),
      m_CurClaimNum(1),
      m_StopOnClaimNum(0),
      m_CurReallocNum(1),
      m_StopOnReallocNum(0),
      m_CurReleaseNum(1),
      m_StopOnReleaseNum(0),
      m_StopOnClaimSize(-1),
      m_Flags{tXQMem_Flags::DEFAULT_FEATURES},
      m_EmptyFlags{tXQMem_Flags::DEFAULT_FEATURES | tXQMem_Flags::EMPTY},
      m_NumFreeBlocks(1),
      m_CheckFrequency(DEFAULT_CHECK_FREQUENCY),
      m_CheckCounter(0),
      m_ClaimedInclusive(0),
      m_ClaimedUser(0),
      m_ClaimedBlocks(0),
      m_pMemTypeName(pName),
      m_bContiguous(false) {
  XQMem_InitArenaView();
  RegisterMemType(this);
}

tXQMem_MemType::~tXQMem_MemType() { UnregisterMemType(this); }

// ---------------------------------------------------------------------------
// The last validity error
// ---------------------------------------------------------------------------
namespace {
thread_local const char* s_pValidError = nullptr;
thread_local void* s_pMemoryOverwrite = nullptr;
}  // namespace

void tXQMem_HeapI::SetValidError(const char* pMessage) { s_pValidError = pMessage; }
const char* tXQMem_HeapI::GetValidError() { return s_pValidError; }
void tXQMem_HeapI::SetMemoryOverwrite(const void* pAddress) { s_pMemoryOverwrite = const_cast<void*>(pAddress); }
void* tXQMem_HeapI::GetMemoryOverwrite() { return s_pMemoryOverwrite; }

// ---------------------------------------------------------------------------
// Report text
// ---------------------------------------------------------------------------
void tXQMemText::Append(const char* pText) {
  if (!pText || m_Size == 0) return;
  while (*pText && m_Length + 1 < m_Size) m_pBuffer[m_Length++] = *pText++;
  m_pBuffer[m_Length] = 0;
}

void tXQMemText::Appendf(const char* pFormat, ...) {
  if (m_Size == 0 || m_Length + 1 >= m_Size) return;
  va_list Args;
  va_start(Args, pFormat);
  int n = std::vsnprintf(m_pBuffer + m_Length, m_Size - m_Length, pFormat, Args);
  va_end(Args);
  if (n < 0) {
    m_pBuffer[m_Length] = 0;
    return;
  }
  m_Length += static_cast<size_t>(n);
  if (m_Length >= m_Size) m_Length = m_Size - 1;
}

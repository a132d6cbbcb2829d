// The movie kit's heap record: claims on the engine heap in the development
// build, from one block taken at start-up in the release build.
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFFMV/CriSmpMvWii.h"
#include "XQMem/XQMem.h"

namespace {
// Supplies the movie kit with memory through the four functions in s_CRICustomHeapObj. In the
// release build they use CriHeapBlock, which hands out nothing until Start has taken its block;
// otherwise they claim from the engine heap. The block lists its live claims in s_Mem in address
// order, and the free address follows the end of the last one. Start, End, Claim and Free change
// this state under one lock.
const char* const KIT_BLOCK_NAME = "CRI";
}

int32_t CalcXQMemAlign(uint32_t Align) {
  int32_t Field = 0x200;
  // Below 8 the result is 0x200, and each doubling from 8 on adds 0x100. For 32, Bits runs 4, 2, 1
  // and gives 0x500; 48 is no power of two and gives 0x500 as well.
  for (uint32_t Bits = Align / 8; Bits != 0; Bits >>= 1) Field += 0x100;
  return Field;
}

#if ORBIAN_RELEASE_BUILD
void* CRIHeap_AllocFix(CriMv::CriHeap, uint32_t size, const char*, uint32_t align) {
  return CriHeapBlock::Claim(size, align);
}
void* CRIHeap_AllocTemp(CriMv::CriHeap, uint32_t size, const char*, uint32_t align) {
  return CriHeapBlock::Claim(size, align);
}
void* CRIHeap_AllocDynamic(CriMv::CriHeap, uint32_t size, const char*, uint32_t align) {
  return CriHeapBlock::Claim(size, align);
}
int32_t CRIHeap_Free(CriMv::CriHeap, void* mem) {
  CriHeapBlock::Free(mem);
  return 0;
}
#else
void* CRIHeap_AllocFix(CriMv::CriHeap, uint32_t size, const char* name, uint32_t align) {
  // A larger size would turn negative in the cast to int32_t.
  if (size > 0x7FFFFFFFu) return nullptr;
  return tXQMem::Claim(int32_t(size), CRIHEAP_FLAGS_FIXED | CalcXQMemAlign(align), 0, name ? name : KIT_BLOCK_NAME);
}
void* CRIHeap_AllocTemp(CriMv::CriHeap, uint32_t size, const char* name, uint32_t align) {
  if (size > 0x7FFFFFFFu) return nullptr;
  return tXQMem::Claim(int32_t(size), CRIHEAP_FLAGS_TEMP | CalcXQMemAlign(align), 0, name ? name : KIT_BLOCK_NAME);
}
void* CRIHeap_AllocDynamic(CriMv::CriHeap, uint32_t size, const char* name, uint32_t align) {
  if (size > 0x7FFFFFFFu) return nullptr;
  return tXQMem::Claim(int32_t(size), CRIHEAP_FLAGS_FIXED | CalcXQMemAlign(align), 0, name ? name : KIT_BLOCK_NAME);
}
int32_t CRIHeap_Free(CriMv::CriHeap, void* mem) {
  if (mem) tXQMem::Release(mem);
  return 0;
}
#endif

CriMv::_criheap_struct s_CRICustomHeapObj = {CRIHeap_AllocFix, CRIHeap_AllocTemp, CRIHeap_AllocDynamic,
                                             CRIHeap_Free, nullptr};

// ---------------------------------------------------------------------------
// The block: claims are appended at the free address and space comes back
// only from the end, so freeing an older claim returns nothing until every
// newer one is freed.
// ---------------------------------------------------------------------------
namespace CriHeapBlock {

uint8_t* g_pCRIHeap = nullptr;
uintptr_t g_pCRIHeapAddr = 0;
tClaim s_Mem[MAX_CLAIMS] = {};
uint32_t s_ClaimIndex = 0;
uint32_t s_MaxMem = 0;
CriMv::_criheap_struct* s_pCRIHeap = &s_CRICustomHeapObj;

std::recursive_mutex& Lock() {
  // Built on first use, so the lock is ready even for a claim made while globals are still being
  // constructed.
  static std::recursive_mutex s_Lock;
  return s_Lock;
}

bool Start() {
  std::lock_guard<std::recursive_mutex> Guard(Lock());
  if (!g_pCRIHeap) g_pCRIHeap = static_cast<uint8_t*>(tXQMem::Claim(int32_t(BLOCK_SIZE), BLOCK_FLAGS, 0, KIT_BLOCK_NAME));
  g_pCRIHeapAddr = reinterpret_cast<uintptr_t>(g_pCRIHeap);
  // A second Start keeps the block but forgets its claims, so memory from earlier claims will be
  // handed out again.
  s_ClaimIndex = 0;
  std::memset(s_Mem, 0, sizeof(s_Mem));
  return g_pCRIHeap != nullptr;
}

void End() {
  std::lock_guard<std::recursive_mutex> Guard(Lock());
  if (g_pCRIHeap) tXQMem::Release(g_pCRIHeap);
  g_pCRIHeap = nullptr;
  g_pCRIHeapAddr = 0;
  s_ClaimIndex = 0;
  s_MaxMem = 0;
}

void* Claim(uint32_t Size, uint32_t Align) {
  std::lock_guard<std::recursive_mutex> Guard(Lock());
  if (!g_pCRIHeap) return nullptr;
  if (s_ClaimIndex >= MAX_CLAIMS) {
    QFDebug_Printf("CRI heap: more than %u claims\n", MAX_CLAIMS);
    return nullptr;
  }
  uintptr_t Address = g_pCRIHeapAddr;
  // Rounds up by division, so the alignment need not be a power of two: address 100 with 32 gives
  // 131 / 32 = 4, then 128.
  if (Align != 0) Address = (Address + Align - 1) / Align * Align;
  const uintptr_t Start = reinterpret_cast<uintptr_t>(g_pCRIHeap);
  // Compared by subtraction, since Address + Size could wrap round and seem to fit.
  if (Address < Start || Address - Start > BLOCK_SIZE || Size > BLOCK_SIZE - (Address - Start)) {
    QFDebug_Printf("CRI heap: %u bytes do not fit\n", Size);
    return nullptr;
  }
  s_Mem[s_ClaimIndex++] = {Address, Size};
  g_pCRIHeapAddr = Address + Size;
  // This includes alignment gaps and freed claims whose space has not come back yet.
  const uint32_t InUse = uint32_t(g_pCRIHeapAddr - Start);
  if (InUse > s_MaxMem) s_MaxMem = InUse;
  return reinterpret_cast<void*>(Address);
}

void Free(void* pMem) {
  std::lock_guard<std::recursive_mutex> Guard(Lock());
  const uintptr_t Address = reinterpret_cast<uintptr_t>(pMem);
  for (uint32_t i = 0; i < s_ClaimIndex; ++i) {
    if (s_Mem[i].m_Address != Address) continue;
    std::memmove(&s_Mem[i], &s_Mem[i + 1], (s_ClaimIndex - i - 1) * sizeof(tClaim));
    --s_ClaimIndex;
    // With claims of 64 bytes at offsets 0, 64 and 128, freeing the middle one leaves the free
    // address at 192; freeing the last one then takes it back to 64.
    g_pCRIHeapAddr = s_ClaimIndex ? s_Mem[s_ClaimIndex - 1].m_Address + s_Mem[s_ClaimIndex - 1].m_Size
                                  : reinterpret_cast<uintptr_t>(g_pCRIHeap);
    return;
  }
}

}  // namespace CriHeapBlock

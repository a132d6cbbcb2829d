// The heaps over the console's arenas: heap 0 over the second arena (in the
// release build after the audio heap, heap 3, at its start) and heap 1 over the
// first arena below its top 128 bytes.  Built once, on first use, from
// whichever thread claims first.
#include "Platform/OS.h"
#include "QFSys/MSSysResetData.h"
#include "XQMem/Shared/XQMemInternal.h"
#include "XQMem/XQMem.h"

tXQMem_HeapI* g_pWIIGlobalHeap = nullptr;
#if ORBIAN_RELEASE_BUILD
tXQMem_HeapI* g_pAudioHeap_Area1 = nullptr;
#endif

namespace {

#if ORBIAN_RELEASE_BUILD
constexpr int32_t AUDIO_HEAP_SIZE = 0x35DC00;
#endif
constexpr uintptr_t MEM1_RESERVED_TOP = 128;  // left to the operating system

void CreateGlobalHeaps() {
  uint8_t* pLo = static_cast<uint8_t*>(OSGetMEM2ArenaLo());
  uint8_t* const pHi = static_cast<uint8_t*>(OSGetMEM2ArenaHi());
#if ORBIAN_RELEASE_BUILD
  g_pAudioHeap_Area1 = new (pLo) tXQMem_HeapI(nullptr, AUDIO_HEAP_SIZE, 3);
  pLo += AUDIO_HEAP_SIZE;
#endif
  void* pSavedStart = nullptr;
  void* pSavedEnd = nullptr;
  OSGetSavedRegion(&pSavedStart, &pSavedEnd);
  MSSys_InitResetData(pSavedStart, static_cast<uint32_t>(static_cast<uint8_t*>(pSavedEnd) -
                                                         static_cast<uint8_t*>(pSavedStart)));
  g_pWIIGlobalHeap = new (pLo) tXQMem_HeapI(nullptr, static_cast<int32_t>(pHi - pLo), 0);
  tXQMem::m_pGlobalHeap_DoNotUseInCode = g_pWIIGlobalHeap;
  OSSetMEM2ArenaLo(pHi);
#if ORBIAN_RELEASE_BUILD
  tXQMem_HeapI::tSmallAllocatorCollection::Initialise(g_pWIIGlobalHeap);
#endif
}

}  // namespace

tXQMem_Heap* tXQMem::GetGlobalHeap() {
  // A function-level static: built once, whichever thread comes first.
  static const bool s_bCreated = (CreateGlobalHeaps(), true);
  (void)s_bCreated;
  const int32_t HeapNum = m_HeapNum();
  if (HeapNum == 1) return GetArena1Heap();
#if ORBIAN_RELEASE_BUILD
  if (HeapNum == 3) return g_pAudioHeap_Area1;
#endif
  return g_pWIIGlobalHeap;
}

tXQMem_Heap* tXQMem::GetArena1Heap() {
  static tXQMem_HeapI* const s_pHeap = [] {
    uint8_t* const pLo = static_cast<uint8_t*>(OSGetMEM1ArenaLo());
    uint8_t* const pHi = static_cast<uint8_t*>(OSGetMEM1ArenaHi()) - MEM1_RESERVED_TOP;
    tXQMem_HeapI* pHeap = new (pLo) tXQMem_HeapI(nullptr, static_cast<int32_t>(pHi - pLo), 1);
    OSSetMEM1ArenaLo(pHi);
    return pHeap;
  }();
  return s_pHeap;
}

// Sequences of heap operations from fuzz input: claims of any size, alignment
// and placement, releases, resizes, reallocations and checks.  After every
// operation the memory must be intact and every live block must still hold
// the bytes written into it.
//
// Input: a mode byte (bit 0 clear: one Normal memory; set: the heaps through
// tXQMem with any flag word), two bytes of debug features, then operations
// of eight bytes each: kind, block index, size (4 bytes, little-endian),
// flags byte, extra byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "Support/XQMemFixture.h"
#include "XQMem/XQMem.h"
#include "XQMem/Shared/XQMemHeap.h"

namespace {

// Reports that these operations may rightly raise; anything else is a finding.
void ReportHook(const char*, int32_t, const char*, const char* pMessage, int32_t*, tAssertLevel) {
  for (const char* pExpected :
       {"Fragmentation occured.", "You can not reallocate a block to zero bytes",
        "You may not reallocate a block to zero bytes",
        "7;You tried to release a block of memory not managed by XQMem. Perhaps you have released it already?"})
    if (std::strcmp(pMessage, pExpected) == 0) return;
  if (std::strncmp(pMessage, "Heap ", 5) == 0 && std::strstr(pMessage, ": Less than ")) return;
  std::fprintf(stderr, "Unexpected report: %s\n", pMessage);
  std::abort();
}

struct tLive {
  tXQMem_Block* m_pBlock;
  int32_t m_Bytes;
  uint8_t m_Seed;
};

void Write(const tLive& L) {
  uint8_t* p = L.m_pBlock->GetData();
  for (int32_t i = 0; i < L.m_Bytes; ++i) p[i] = static_cast<uint8_t>(L.m_Seed + i * 13);
}

void Expect(bool b, const char* pWhat) {
  if (!b) {
    std::fprintf(stderr, "Check failed: %s\n", pWhat);
    std::abort();
  }
}

void CheckBytes(const tLive& L, int32_t Bytes) {
  const uint8_t* p = L.m_pBlock->GetData();
  for (int32_t i = 0; i < Bytes; ++i) Expect(p[i] == static_cast<uint8_t>(L.m_Seed + i * 13), "live block bytes");
}

// The count the heap hands Normal memory: 0 as 1, rounded up to 4.
int32_t Rounded(uint32_t Size) {
  if (Size > 0x7FFFFFF8u) return static_cast<int32_t>(Size);
  return Size == 0 ? 4 : static_cast<int32_t>((Size + 3) & ~3u);
}

void RunNormal(const uint8_t* pData, size_t Size, uint32_t Features) {
  NormalMemoryFixture Mem(256 * 1024, Features);
  tXQMem_NormMem& Norm = Mem.Norm();
  std::vector<tLive> Live;
  uint8_t Seed = 1;
  for (; Size >= 8; pData += 8, Size -= 8) {
    const uint8_t Kind = pData[0] % 5;
    uint32_t Count;
    std::memcpy(&Count, pData + 2, 4);
    // Mostly small sizes, so that claims succeed often.
    if (!(pData[7] & 0x80)) Count &= 0x3FFF;
    const int32_t Align = pData[6] & 0x1F;
    const int32_t Flags =
        XQMEM_NORMAL | ((pData[6] & 0x20) ? XQMEM_TOP_DOWN : 0) | ((pData[6] & 0x40) ? XQMEM_ZERO_FILL : 0);
    tLive* pLive = Live.empty() ? nullptr : &Live[pData[1] % Live.size()];
    switch (Kind) {
      case 0: {
        tXQMem_Block* p = Norm.StartClaim(Rounded(Count), Flags, Align, 0, 1, "Fuzz", nullptr, 0);
        if (p) {
          tLive L{p, Rounded(Count), Seed++};
          if (Flags & XQMEM_ZERO_FILL)
            for (int32_t i = 0; i < L.m_Bytes; ++i) Expect(p->GetData()[i] == 0, "zero fill");
          Write(L);
          Live.push_back(L);
        }
        break;
      }
      case 1:
        if (pLive) {
          Norm.FullRelease(pLive->m_pBlock);
          *pLive = Live.back();
          Live.pop_back();
        }
        break;
      case 2:
      case 3:
        if (pLive) {
          const int32_t NewBytes = Rounded(Count);
          tXQMem_Block* p = Kind == 2 ? Norm.Resize(pLive->m_pBlock, static_cast<int32_t>(Count))
                                      : Norm.Realloc(pLive->m_pBlock, NewBytes, Flags, Align, 0, 2, "FuzzRealloc");
          if (p) {
            int32_t Keep = NewBytes < pLive->m_Bytes ? NewBytes : pLive->m_Bytes;
            if (Keep > p->GetDataSize()) Keep = p->GetDataSize();
            pLive->m_pBlock = p;
            CheckBytes(*pLive, Keep > 0 ? Keep : 0);
            pLive->m_Bytes = p->GetDataSize() < NewBytes ? p->GetDataSize() : NewBytes;
            pLive->m_Seed = Seed++;
            Write(*pLive);
          }
        }
        break;
      case 4:
        Expect(Norm.CheckIntegrity((pData[1] & 1) != 0), "check on request");
        break;
    }
    Expect(Norm.CheckIntegrity(true), "integrity");
    for (const tLive& L : Live) CheckBytes(L, L.m_Bytes);
  }
  for (const tLive& L : Live) Norm.FullRelease(L.m_pBlock);
  Expect(Norm.CheckIntegrity(true), "integrity after releasing everything");
  Expect(Norm.m_ClaimedBlocks == 0 && Norm.m_NumFreeBlocks == 2, "everything released");
}

// ---------------------------------------------------------------------------
// Through tXQMem: random flag words over the real heaps
// ---------------------------------------------------------------------------
struct tClaim {
  uint8_t* m_p;
  int32_t m_Bytes;  // bytes the claim promised
  uint8_t m_Seed;
};

// Only the ends of a claim are written and checked: claims may be large.
// Up to 64 bytes at each end; the two ends never overlap.
int32_t EndBytes(int32_t Bytes) { return Bytes / 2 < 64 ? Bytes / 2 : 64; }

void WriteEnds(const tClaim& C) {
  const int32_t n = EndBytes(C.m_Bytes);
  for (int32_t i = 0; i < n; ++i) {
    C.m_p[i] = static_cast<uint8_t>(C.m_Seed + i);
    C.m_p[C.m_Bytes - 1 - i] = static_cast<uint8_t>(C.m_Seed - i);
  }
}

void CheckEnds(const tClaim& C, int32_t Bytes) {
  const int32_t n = EndBytes(C.m_Bytes);
  for (int32_t i = 0; i < n && i < Bytes; ++i) Expect(C.m_p[i] == static_cast<uint8_t>(C.m_Seed + i), "start");
  if (Bytes == C.m_Bytes)
    for (int32_t i = 0; i < n; ++i)
      Expect(C.m_p[C.m_Bytes - 1 - i] == static_cast<uint8_t>(C.m_Seed - i), "end");
}

// Any memory-type code, alignment exponent and heap selector, the
// placement and fill bits.
int32_t FlagWord(uint8_t Flags, uint8_t Extra) {
  static const int32_t Codes[8] = {XQMEM_NORMAL,    XQMEM_NORMAL, XQMEM_PLAIN, XQMEM_BYPASS, XQMEM_SLOW, 0,
                                   XQMEM_TYPE_MASK, XQMEM_NORMAL};
  return Codes[Extra & 7] | ((Extra >> 3) << 8 & tXQMem::ALIGNMASK) | (Flags & 0xF0) |
         ((Flags & 1) ? XQMEM_TOP_DOWN : 0) | ((Flags & 2) ? XQMEM_ZERO_FILL : 0);
}

// A thorough check also fails on fragmentation, which releases out of claim
// order rightly cause when that feature is on.
bool HeapIntact(int32_t Heap) {
  return tXQMem::CheckIntegrity(true, Heap) ||
         (tXQMem::GetHeap(Heap)->CheckForFragmentation(0) && tXQMem::CheckIntegrity(false, Heap));
}

void CheckHeaps() {
  Expect(HeapIntact(XQMem_Heap(0)), "heap 0");
  Expect(HeapIntact(XQMem_Heap(1)), "heap 1");
#if ORBIAN_RELEASE_BUILD
  Expect(HeapIntact(XQMem_Heap(3)), "heap 3");
#endif
}

void RunClaims(const uint8_t* pData, size_t Size, uint32_t Features) {
  for (int32_t Heap : {XQMem_Heap(0), XQMem_Heap(1), XQMem_Heap(3)}) tXQMem::SetDebugFeatures(Features, 0x7FF, Heap);
  std::vector<tClaim> Live;
  std::vector<void*> Released;
  uint8_t Seed = 1;
  int32_t Stack[8] = {};
  void* pRuntime = std::malloc(32);
  for (; Size >= 8; pData += 8, Size -= 8) {
    uint32_t Count;
    std::memcpy(&Count, pData + 2, 4);
    if (!(pData[6] & 0x08)) Count &= 0x7FFF;
    const int32_t Type = FlagWord(pData[6], pData[7]);
    tClaim* pLive = Live.empty() ? nullptr : &Live[pData[1] % Live.size()];
    switch (pData[0] % 6) {
      case 0:
        if (uint8_t* p = static_cast<uint8_t*>(tXQMem::Claim(static_cast<int32_t>(Count), Type, 1, "Fuzz"))) {
          tClaim C{p, static_cast<int32_t>(Count), Seed++};
          Expect(tXQMem::GetSize(p) >= C.m_Bytes, "size of a claim");
          if (Type & XQMEM_ZERO_FILL)
            for (int32_t i = 0; i < C.m_Bytes && i < 64; ++i) Expect(p[i] == 0, "zero fill");
          WriteEnds(C);
          Live.push_back(C);
        }
        break;
      case 1:
        if (pLive) {
          tXQMem::Release(pLive->m_p);
          Released.push_back(pLive->m_p);
          *pLive = Live.back();
          Live.pop_back();
        }
        break;
      case 2:
        if (pLive) {
          const int32_t ReallocType = (pData[1] & 1) ? 0 : Type;
          uint8_t* p =
              static_cast<uint8_t*>(tXQMem::Realloc(pLive->m_p, static_cast<int32_t>(Count), ReallocType, 2, "Fuzz"));
          if (p) {
            const int32_t Keep = static_cast<int32_t>(Count) < pLive->m_Bytes ? static_cast<int32_t>(Count)
                                                                              : pLive->m_Bytes;
            pLive->m_p = p;
            CheckEnds(*pLive, Keep);
            pLive->m_Bytes = static_cast<int32_t>(Count);
            pLive->m_Seed = Seed++;
            WriteEnds(*pLive);
          }
        }
        break;
      case 3:
        // An address released before, unless a later claim took it again.
        if (!Released.empty()) {
          void* p = Released[pData[1] % Released.size()];
          bool bLive = false;
          for (const tClaim& C : Live) bLive = bLive || C.m_p == p;
          if (!bLive) {
            Expect(tXQMem::GetSize(p) == 0 || ORBIAN_RELEASE_BUILD, "size of a released block");
            tXQMem::Release(p);
          }
        }
        break;
      case 4: {
        // Addresses that are not blocks.
        void* pForeign[4] = {Stack, pRuntime, pLive ? pLive->m_p + 1 + (pData[1] & 7) : nullptr,
                             pLive ? pLive->m_p + 4 * (1 + (pData[1] & 3)) : nullptr};
        void* p = pForeign[pData[7] & 3];
        if (!p) break;
        const int32_t SizeOf = tXQMem::GetSize(p);
        Expect(SizeOf == 0 || ORBIAN_RELEASE_BUILD, "size of an address that is no block");
        if (SizeOf == 0) tXQMem::Release(p);
        break;
      }
      case 5:
        break;
    }
    CheckHeaps();
    for (const tClaim& C : Live) CheckEnds(C, C.m_Bytes);
  }
  for (const tClaim& C : Live) tXQMem::Release(C.m_p);
  std::free(pRuntime);
  CheckHeaps();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static const bool s_bHooked = [] {
    QFDebug_SetReportHook(ReportHook);
    QFDebug_SetPrintHook([](const char*) {});
    return true;
  }();
  (void)s_bHooked;
  if (Size < 3) return 0;
  const uint32_t Features = ByteOrder_LoadLE16(pData + 1) & 0x7FF;
  if (pData[0] & 1)
    RunClaims(pData + 3, Size - 3, Features);
  else
    RunNormal(pData + 3, Size - 3, Features);
  return 0;
}

// Sequences of heap operations from fuzz input: claims of any size, alignment
// and placement, releases, resizes, reallocations and checks.  After every
// operation the memory must be intact and every live block must still hold
// the bytes written into it.
//
// Input: two bytes of debug features, then operations of eight bytes each:
// kind, block index, size (4 bytes, little-endian), alignment exponent (low 5
// bits; 0x20 top-down, 0x40 zero fill), check flag.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QFDebug/QFDebug.h"
#include "Support/XQMemFixture.h"

namespace {

// Reports that these operations may rightly raise; anything else is a finding.
void ReportHook(const char*, int32_t, const char*, const char* pMessage, int32_t*, tAssertLevel) {
  if (std::strcmp(pMessage, "Fragmentation occured.") == 0) return;
  if (std::strcmp(pMessage, "You can not reallocate a block to zero bytes") == 0) return;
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

void RunNormal(const uint8_t* pData, size_t Size) {
  if (Size < 2) return;
  const uint32_t Features = (pData[0] | (pData[1] << 8)) & 0x7FF;
  pData += 2;
  Size -= 2;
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
    const uint32_t Flags = 0x80000000u | ((pData[6] & 0x20) ? 0x200000u : 0) | ((pData[6] & 0x40) ? 0x100000u : 0);
    tLive* pLive = Live.empty() ? nullptr : &Live[pData[1] % Live.size()];
    switch (Kind) {
      case 0: {
        tXQMem_Block* p = Norm.StartClaim(Rounded(Count), static_cast<int32_t>(Flags), Align, 0, 1, "Fuzz", nullptr, 0);
        if (p) {
          tLive L{p, Rounded(Count), Seed++};
          if (Flags & 0x100000u)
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
                                      : Norm.Realloc(pLive->m_pBlock, NewBytes, static_cast<int32_t>(Flags), Align,
                                                     0, 2, "FuzzRealloc");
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static const bool s_bHooked = [] {
    QFDebug_SetReportHook(ReportHook);
    return true;
  }();
  (void)s_bHooked;
  RunNormal(pData, Size);
  return 0;
}

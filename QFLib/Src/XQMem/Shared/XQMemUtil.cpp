// Memory utilities: pattern fill, copy, compare and CRC-32.
#include <cstring>

#include "Platform/ByteOrder.h"
#include "XQMem/XQMem.h"

void tXQMem::Clear(void* pAddress, int32_t Bytes, int32_t Value) {
  if (!pAddress || Bytes <= 0) return;
  const uint32_t Pattern = static_cast<uint32_t>(Value);
  // The pattern's bytes in address order, from the most significant.
  unsigned char PatternBytes[4];
  ByteOrder_StoreBE32(PatternBytes, Pattern);
  unsigned char* p = static_cast<unsigned char*>(pAddress);
  unsigned char* const pEnd = p + Bytes;
  while (p < pEnd && (reinterpret_cast<uintptr_t>(p) & 3) != 0) {
    *p = PatternBytes[reinterpret_cast<uintptr_t>(p) & 3];
    ++p;
  }
  // Whole words hold the bytes in address order, whatever the host's order.
  uint32_t Word;
  std::memcpy(&Word, PatternBytes, 4);
  if (PatternBytes[0] == PatternBytes[1] && PatternBytes[0] == PatternBytes[2] && PatternBytes[0] == PatternBytes[3]) {
    // One byte repeated (a zero fill): the runtime's own fill.
    std::memset(p, PatternBytes[0], static_cast<size_t>(pEnd - p));
    return;
  }
  uint64_t Double = (static_cast<uint64_t>(Word) << 32) | Word;
  if (p + 4 <= pEnd && (reinterpret_cast<uintptr_t>(p) & 7) != 0) {
    std::memcpy(p, &Word, 4);
    p += 4;
  }
  // 32 bytes a step, which the compiler writes with vector stores.
  const uint64_t Line[4] = {Double, Double, Double, Double};
  while (p + 32 <= pEnd) {
    std::memcpy(p, Line, 32);
    p += 32;
  }
  while (p + 8 <= pEnd) {
    std::memcpy(p, &Double, 8);
    p += 8;
  }
  while (p + 4 <= pEnd) {
    std::memcpy(p, &Word, 4);
    p += 4;
  }
  while (p < pEnd) {
    *p = PatternBytes[reinterpret_cast<uintptr_t>(p) & 3];
    ++p;
  }
}

void tXQMem::Copy(void* vdst, const void* vsrc, int32_t size) {
  if (size <= 0 || vdst == vsrc) return;
  std::memmove(vdst, vsrc, static_cast<size_t>(size));
}

int32_t tXQMem::Compare(const void* pBuf1, const void* pBuf2, int32_t Bytes) {
  const unsigned char* a = static_cast<const unsigned char*>(pBuf1);
  const unsigned char* b = static_cast<const unsigned char*>(pBuf2);
  for (int32_t i = 0; i < Bytes; ++i)
    if (a[i] != b[i]) return static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]);
  return 0;
}

namespace {

// Reverses the low Bits bits of Value.
uint32_t CRCReflect(uint32_t Value, int Bits) {
  uint32_t Result = 0;
  for (int i = 0; i < Bits; ++i)
    if (Value & (1u << i)) Result |= 1u << (Bits - 1 - i);
  return Result;
}

struct tCRCTable {
  uint32_t m_Entries[256];
  tCRCTable() {
    const uint32_t Polynomial = 0x04C11DB7u;
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t Entry = CRCReflect(i, 8) << 24;
      for (int Bit = 0; Bit < 8; ++Bit) Entry = (Entry << 1) ^ ((Entry & 0x80000000u) ? Polynomial : 0);
      m_Entries[i] = CRCReflect(Entry, 32);
    }
  }
};

// Built on first use; a function-level static is safe to build from any thread.
const uint32_t* CRCTable() {
  static const tCRCTable s_Table;
  return s_Table.m_Entries;
}

}  // namespace

int32_t tXQMem::CalcCRC(const unsigned char* pData, int32_t Bytes) {
  if (!pData || Bytes <= 0) return 0;
  const uint32_t* pTable = CRCTable();
  uint32_t Crc = 0xFFFFFFFFu;
  for (int32_t i = 0; i < Bytes; ++i) Crc = (Crc >> 8) ^ pTable[(Crc ^ pData[i]) & 0xFF];
  return static_cast<int32_t>(~Crc);
}

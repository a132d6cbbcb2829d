// The memory manager's public face: memory utilities and (with the heaps) the
// claim interface that every module uses.
#pragma once

#include <cstdint>

class tXQMem {
 public:
  // Lays the 32-bit pattern over memory as if every aligned word held Value
  // big-endian: the byte at address a gets byte (a mod 4) of Value, counting
  // from the most significant.  A byte fill needs the byte four times
  // (0xFFFFFFFF, not 0xFF).  Bytes of 0 or less writes nothing.
  static void Clear(void* pAddress, int32_t Bytes, int32_t Value);
  // Copies size bytes; the ranges may overlap in either direction.
  static void Copy(void* vdst, const void* vsrc, int32_t size);
  // Negative, 0 or positive by the first differing byte, taken unsigned.
  static int32_t Compare(const void* pBuf1, const void* pBuf2, int32_t Bytes);
  // CRC-32 (the one zlib computes); 0 bytes give 0.
  static int32_t CalcCRC(const unsigned char* pData, int32_t Bytes);
};

// Checked reading of the sound files' words, texts and variable blocks,
// shared by the definition-file and the sound-block parsers.
#pragma once

#include <cstdint>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFSnd/QFSndData.h"

struct tQFSndReader {
  const unsigned char* m_pData;
  int32_t m_Size;
  bool m_bLittle;

  // The word at Offset; false (nothing read) when it does not fit.
  bool Word(int64_t Offset, uint32_t& rValue) const {
    if (Offset < 0 || Offset + 4 > m_Size) return false;
    rValue = ByteOrder_Load32(m_pData + Offset, m_bLittle);
    return true;
  }
  // A zero-terminated text that starts and ends inside the file.
  bool Text(uint32_t Offset) const {
    if (Offset >= static_cast<uint32_t>(m_Size)) return false;
    return std::memchr(m_pData + Offset, 0, static_cast<size_t>(m_Size) - Offset) != nullptr;
  }
  // Whether Count records of RecordSize bytes fit from Offset on.
  bool Fits(int64_t Offset, int64_t Count, int32_t RecordSize) const {
    return Offset >= 0 && Count >= 0 && Offset + Count * RecordSize <= m_Size;
  }
};

// The byte order of a file from its first four raw bytes: true when they
// read Magic backwards (little-endian), false forwards; no value otherwise.
inline int32_t QFSnd_MagicOrder(const unsigned char* pData, int32_t Size, uint32_t Magic) {
  if (Size < 4) return -1;
  if (ByteOrder_LoadBE32(pData) == Magic) return 0;
  if (ByteOrder_LoadLE32(pData) == Magic) return 1;
  return -1;
}

// Checks the variable block at Offset: its tag, a count of 0..MaxVars and
// its records, names and strings.  rCount receives its count.  pWhy names
// the failed check.
bool QFSnd_CheckVars(const tQFSndReader& r, uint32_t Offset, int32_t MaxVars, int32_t& rCount, const char*& pWhy);
// Fills a checked block's records: names and strings point into pImage.
void QFSnd_ReadVars(const tQFSndReader& r, unsigned char* pImage, uint32_t Offset, tQFSnd_Variables& rVars,
                    tQFSnd_Variable* pArray);

// Reads a content package's fields from its bytes in memory.
//
//   tDBReader Reader(pBytes, Size);
//   int32_t Count = Reader.Word();
//   if (Reader.CheckCount(Count, 8)) { ... }   // Count entries of 8 bytes at least
//   if (Reader.Failed()) { ... }               // the package is cut short or corrupt
//
// Every number is a 32-bit word stored least significant byte first; floats
// are taken bit for bit.  A read past the end, or a count that the bytes left
// cannot hold, fails the reader for good: from then on every read answers 0
// (false, an empty text) and moves nothing, so a loader that meets a broken
// package runs to its end without touching memory it does not own and then
// finds the failure once.
#pragma once

#include <cstdint>

class tDBReader {
 public:
  tDBReader(const void* pData, int32_t Size)
      : m_pData(static_cast<const uint8_t*>(pData)), m_Size(Size < 0 ? 0 : Size), m_Pos(0), m_bFailed(false) {}

  int32_t Word();
  uint32_t UWord() { return static_cast<uint32_t>(Word()); }
  float Float();
  bool Bool() { return Word() != 0; }
  // Skips Count words that carry no meaning.
  void Reserved(int32_t Count = 1) { Skip(4 * static_cast<int64_t>(Count)); }
  void Skip(int64_t Bytes);
  // Copies Bytes bytes (all or nothing).
  bool Bytes(void* pDest, int32_t Bytes);
  // The bytes at the read position, or null when fewer than Bytes are left
  // (the reader then fails).  Moves past them.
  const uint8_t* Take(int32_t Bytes);

  // True when Count entries of at least EntryBytes bytes each fit in what is
  // left; a count of 0 or less is an empty list and fits.  Otherwise the
  // reader fails.
  bool CheckCount(int32_t Count, int32_t EntryBytes);

  int32_t Remaining() const { return m_Size - m_Pos; }
  int32_t Position() const { return m_Pos; }
  bool Failed() const { return m_bFailed; }
  void Fail() { m_bFailed = true; }

 private:
  const uint8_t* m_pData;
  int32_t m_Size;
  int32_t m_Pos;
  bool m_bFailed;
};

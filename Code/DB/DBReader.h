// Reads a content package's fields from an open asset file.
//
//   tQFAssetFile File;
//   File.Open("DB/package_1_enGB.dat");
//   File.SetSwap(true);                        // the package is little-endian
//   tDBReader Reader(File);
//   int32_t Count = Reader.Word();
//   if (Reader.CheckCount(Count, 8)) { ... }   // Count entries of 8 bytes at least
//   if (Reader.Failed()) { ... }               // the package is cut short or corrupt
//
// Every number is a 32-bit word in the file's byte order; floats are taken
// bit for bit.  A read past the end, a read the file layer cannot complete,
// or a count that the bytes left cannot hold fails the reader for good: from
// then on every read answers 0 (false, an empty text) and moves nothing, so a
// loader that meets a broken package runs to its end without claiming what
// the file cannot hold and then finds the failure once.
#pragma once

#include <cstdint>

class tQFAssetFile;

class tDBReader {
 public:
  explicit tDBReader(tQFAssetFile& rFile) : m_rFile(rFile), m_bFailed(false) {}
  tDBReader(const tDBReader&) = delete;
  tDBReader& operator=(const tDBReader&) = delete;

  tQFAssetFile& File() { return m_rFile; }

  int32_t Word();
  uint32_t UWord() { return static_cast<uint32_t>(Word()); }
  float Float();
  bool Bool() { return Word() != 0; }
  // Count words into pDest (all or nothing; Count 0 or less reads none).
  bool Words(int32_t* pDest, int32_t Count);
  // Skips Count words that carry no meaning.
  void Reserved(int32_t Count = 1) { Skip(4 * static_cast<int64_t>(Count)); }
  void Skip(int64_t Bytes);
  // Copies Bytes bytes (all or nothing).
  bool Bytes(void* pDest, int32_t Bytes);

  // True when Count entries of at least EntryBytes bytes each fit in what is
  // left; a count of 0 or less is an empty list and fits.  Otherwise the
  // reader fails.
  bool CheckCount(int32_t Count, int32_t EntryBytes);

  // Bytes between the read position and the end of the file.
  int32_t Remaining() const;
  bool Failed() const { return m_bFailed; }
  void Fail() { m_bFailed = true; }

 private:
  tQFAssetFile& m_rFile;
  bool m_bFailed;
};

// Reads a content package's fields from an open asset file, into a store.
//
//   tQFAssetFile File;
//   File.Open("DB/package_1_enGB.dat");
//   File.SetSwap(true);                        // the package is little-endian
//   tDBStore Store;
//   tDBReader Reader(File, Store);
//   int32_t Count = Reader.Word();
//   if (Reader.CheckCount(Count, 8)) { ... }   // Count entries of 8 bytes at least
//   tDBReader::tFields Head = Reader.Fields(5); // a record's five fixed words, checked once
//   int32_t ID = Head.Word();
//   if (Reader.Failed()) { ... }               // the package is cut short or corrupt
//
// Every number is a 32-bit word in the file's byte order; floats are taken
// bit for bit.  A read past the end, a read the file layer cannot complete,
// or a count that the bytes left cannot hold fails the reader for good: from
// then on every read answers 0 (false, an empty text) and moves nothing, so a
// loader that meets a broken package runs to its end without claiming what
// the file cannot hold and then finds the failure once.
//
// The reader takes the file's bytes in large pieces into a window of its own
// and reads the fields from there: a record's fixed part is made ready with
// one check (Fields), and a single field costs one comparison.
#pragma once

#include <cstdint>
#include <cstring>

#include "Platform/ByteOrder.h"

class tQFAssetFile;
class tDBStore;

// The words other than plain numbers, taken through Self's Word().
template <typename tSelf>
class tDBWordReader {
 public:
  uint32_t UWord() { return static_cast<uint32_t>(Self().Word()); }
  float Float() {
    const uint32_t Bits = UWord();
    float Value;
    std::memcpy(&Value, &Bits, sizeof(Value));
    return Value;
  }
  bool Bool() { return Self().Word() != 0; }

 private:
  tSelf& Self() { return static_cast<tSelf&>(*this); }
};

class tDBReader : public tDBWordReader<tDBReader> {
 public:
  // The most words one Fields call makes ready.
  static constexpr int32_t MAX_FIELDS = 64;

  tDBReader(tQFAssetFile& rFile, tDBStore& rStore);
  tDBReader(const tDBReader&) = delete;
  tDBReader& operator=(const tDBReader&) = delete;

  tQFAssetFile& File() { return m_rFile; }
  // Where the records read from this file keep their lists and texts.
  tDBStore& Store() { return m_rStore; }

  int32_t Word() {
    if (m_pEnd - m_pRead >= 4) {
      const int32_t Value = static_cast<int32_t>(ByteOrder_Load32(m_pRead, m_bLittle));
      m_pRead += 4;
      return Value;
    }
    return SlowWord();
  }
  // Count words into pDest (all or nothing; Count 0 or less reads none).
  bool Words(int32_t* pDest, int32_t Count);
  // Skips Count words that carry no meaning.
  void Reserved(int32_t Count = 1) { Skip(4 * static_cast<int64_t>(Count)); }
  void Skip(int64_t Bytes);
  // Copies Bytes bytes (all or nothing).
  bool Bytes(void* pDest, int32_t Bytes);

  // The next Count words (1 to MAX_FIELDS), made ready with one check and
  // then taken in order without further checks.  When the file cannot hold
  // them the reader fails and every field reads 0.
  class tFields : public tDBWordReader<tFields> {
   public:
    int32_t Word() {
      const int32_t Value = static_cast<int32_t>(ByteOrder_Load32(m_pNext, m_bLittle));
      m_pNext += m_Step;
      return Value;
    }
    void Reserved(int32_t Count = 1) { m_pNext += m_Step * Count; }

   private:
    friend class tDBReader;
    tFields(const uint8_t* pNext, int32_t Step, bool bLittle) : m_pNext(pNext), m_Step(Step), m_bLittle(bLittle) {}
    const uint8_t* m_pNext;
    int32_t m_Step;  // 4, or 0 on the zero word of a failed reader
    bool m_bLittle;
  };
  tFields Fields(int32_t Count) {
    if (Count > 0 && Count <= MAX_FIELDS && m_pEnd - m_pRead >= 4 * Count) {
      const tFields Ready(m_pRead, 4, m_bLittle);
      m_pRead += 4 * Count;
      return Ready;
    }
    return SlowFields(Count);
  }

  // True when Count entries of at least EntryBytes bytes each fit in what is
  // left; a count of 0 or less is an empty list and fits.  Otherwise the
  // reader fails.
  bool CheckCount(int32_t Count, int32_t EntryBytes);

  // Bytes between the read position and the end of the file.
  int32_t Remaining() const;
  bool Failed() const { return m_bFailed; }
  void Fail();

 private:
  static constexpr int32_t WINDOW_SIZE = 16 * 1024;

  int32_t SlowWord();
  tFields SlowFields(int32_t Count);
  // Makes at least Bytes bytes (no more than the window) ready at the read
  // position; false when the file has fewer left (the reader then fails).
  bool Need(int32_t Bytes);
  // Bytes of the file not yet taken into the window.
  int32_t FileRemaining() const;

  tQFAssetFile& m_rFile;
  tDBStore& m_rStore;
  bool m_bLittle;
  bool m_bFailed;
  // The window's bytes not yet read: [m_pRead, m_pEnd) in m_Window.
  const uint8_t* m_pRead;
  const uint8_t* m_pEnd;
  alignas(8) uint8_t m_Window[WINDOW_SIZE];
};

// Byte streams: sequential reads of binary data in either byte order.
//
//   tZNFileStream Stream("orbian.wad");
//   if (Stream.IsOpen()) {
//     Stream.SwapEndian(true);                 // the numbers are little-endian
//     int32_t Version = Stream.ReadSint32();
//     char* pName = Stream.ReadString();       // released with QFDeleteArray
//   }
//
// The typed reads assemble their bytes in the stream's order whatever the
// host's: with the swap flag clear the data is big-endian, with it set
// little-endian.  A read that the stream cannot satisfy whole gives 0 for the
// missing bytes.
//
// Every stream enters a process-wide registry while it exists (a check that
// streams are not leaked: more than 100 at once is reported).
#pragma once

#include <cstdint>

class tZNStream {
 public:
  enum { MAX_STREAMS = 1024, STREAM_WARNING_COUNT = 100 };
  // ReadString () reads names of at most this many characters.
  enum { MAX_STRING = 1023 };

  tZNStream();
  virtual ~tZNStream();
  tZNStream(const tZNStream&) = delete;
  tZNStream& operator=(const tZNStream&) = delete;

  virtual bool IsOpen() = 0;
  virtual bool IsSeekableForwards() = 0;
  virtual bool IsSeekableBackwards() = 0;
  // Copies up to Size bytes; answers the count copied.
  virtual int32_t Read(void* pDestination, int32_t Size) = 0;
  // Moves to an absolute position; answers the new position, 0 on failure.
  virtual int32_t Seek(int32_t AbsoluteAddress) = 0;
  virtual int32_t GetPosition() = 0;
  virtual int32_t GetSize() = 0;
  virtual void Close() = 0;

  char ReadChar();
  // Four bytes; true when any is not zero.
  bool ReadBool();
  uint32_t ReadUint32();
  int32_t ReadSint32();
  int64_t ReadSint64();
  // Copies a zero-terminated string into pOut (MaxLen bytes) and answers its
  // length.  A string that does not fit is cut to MaxLen - 1 characters (with
  // an assertion) and the rest of it is skipped, so the next read starts after
  // its zero byte.  A stream that ends first ends the string.
  int32_t ReadString(char* pOut, int32_t MaxLen);
  // A new copy of the next string (at most MAX_STRING characters), released
  // by the caller with QFDeleteArray; null when it cannot be claimed.
  char* ReadString();
  // Whether the last string read ended with its zero byte (false when the
  // stream ran out first).
  bool LastStringTerminated() const { return m_bLastStringTerminated; }
  bool Eof();

  void SwapEndian(bool bSwap) { m_bSwapEndian = bSwap; }
  bool GetSwapEndian() const { return m_bSwapEndian; }

  static void Swap32(uint32_t& Value);
  static void Swap32(int32_t& Value);
  static void Swap64(uint64_t& Value);
  static void Swap64(int64_t& Value);

  // The registry.  A stream beyond MAX_STREAMS is not entered (it works all
  // the same); every registration that makes STREAM_WARNING_COUNT or more is
  // reported.
  static void Register(tZNStream* pStream);
  static void UnRegister(tZNStream* pStream);
  static int32_t GetNumRegistered();

 protected:
  bool m_bSwapEndian;  // false: big-endian data; true: little-endian

 private:
  // Reads Bytes bytes (up to 8) as one number in the stream's byte order.
  uint64_t ReadNumber(int32_t Bytes);

  bool m_bLastStringTerminated;

  static tZNStream* s_pObj[MAX_STREAMS];
  static int32_t s_NumObj;
};

// A stream over a file of the file-system chain.  It moves forward only.
class tZNFileStream : public tZNStream {
 public:
  tZNFileStream();
  explicit tZNFileStream(const char* pFilename);
  ~tZNFileStream() override;

  // Closes what is open and opens the name through the chain.
  bool Open(const char* pFilename);

  bool IsOpen() override { return m_Handle != 0; }
  bool IsSeekableForwards() override { return IsOpen(); }
  bool IsSeekableBackwards() override { return false; }
  int32_t Read(void* pDestination, int32_t Size) override;
  // Forward only: a target behind the position is refused and the stream
  // stays where it is.
  int32_t Seek(int32_t AbsoluteAddress) override;
  int32_t GetPosition() override;
  int32_t GetSize() override;
  void Close() override;

 private:
  uint32_t m_Handle;  // QFFile_ handle; 0 when closed
  int32_t m_Size;     // -1 when closed
};

// A stream over its own copy of a buffer.
class tZNCachedStream : public tZNStream {
 public:
  // Copies Size bytes of pData (claimed with XQMEM_NORMAL); the stream is closed
  // when the copy cannot be claimed.
  tZNCachedStream(const void* pData, int32_t Size);
  // Keeps a copy of packed data (m_pCompData) and unpacks it into a buffer of
  // Size bytes; the stream is closed when it does not unpack to exactly Size.
  tZNCachedStream(const void* pCompData, int32_t CompSize, int32_t Method, int32_t Size);
  ~tZNCachedStream() override;

  bool IsOpen() override { return m_pData != nullptr; }
  bool IsSeekableForwards() override { return IsOpen(); }
  bool IsSeekableBackwards() override { return IsOpen(); }
  int32_t Read(void* pDestination, int32_t Size) override;
  // Targets outside the data are reported and clamped into it (an empty
  // stream stays at 0).
  int32_t Seek(int32_t AbsoluteAddress) override;
  int32_t GetPosition() override { return m_Position; }
  int32_t GetSize() override { return m_Size; }
  void Close() override;

 private:
  unsigned char* m_pCompData;  // the packed form it was made from, or null
  unsigned char* m_pData;      // null when closed
  int32_t m_Size;              // -1 when closed
  int32_t m_Position;
};

// A window (start, size) of another stream, which it owns.
class tZNSubStream : public tZNStream {
 public:
  // Takes the parent over (made by a flagged new; it is destroyed with the
  // sub-stream, also when the window cannot be reached) and moves it to the
  // start of the window.
  tZNSubStream(tZNStream* pParent, int32_t Start, int32_t Size);
  ~tZNSubStream() override;

  bool IsOpen() override { return m_pParent && m_pParent->IsOpen(); }
  bool IsSeekableForwards() override { return m_pParent && m_pParent->IsSeekableForwards(); }
  bool IsSeekableBackwards() override { return m_pParent && m_pParent->IsSeekableBackwards(); }
  // Reads from the parent, never past the end of the window, and advances.
  int32_t Read(void* pDestination, int32_t Size) override;
  // A position inside the window (clamped to it).
  int32_t Seek(int32_t AbsoluteAddress) override;
  int32_t GetPosition() override { return m_Position; }
  int32_t GetSize() override { return m_Size; }
  void Close() override;

 private:
  tZNStream* m_pParent;
  int32_t m_ParentPosition;  // start of the window in the parent
  int32_t m_Position;
  int32_t m_Size;
};

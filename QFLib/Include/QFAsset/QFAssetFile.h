// Readers of asset data: a package file through the file layer
// (tQFAssetFile), a block in memory (tQFAssetMemFile), and the error text
// that chunk loaders report through (tQFAssetErr).
//
//   tQFAssetFile File;
//   if (File.Open("models/box.ast")) {
//     uint32_t Magic;
//     File.Get32(&Magic);           // big-endian unless SetSwap(true)
//     char Name[256];
//     File.GetStringRounded(Name, sizeof(Name));
//     File.Close();
//   }
//
// Byte order.  A file's 16- and 32-bit values are big-endian; SetSwap(true)
// says they are little-endian (a "SAFQ" package set, the content packages,
// the fonts).  Every value is decoded from the file's order into the host's,
// so GetSwap tells loaders that read raw bytes which order the file has.
//
// Windows.  The package reader gives each loader a window that ends at the
// size its record declares (SetReadLimit): reads and skips that would pass
// the window's end fail as at the end of the file, and ReadPastLimit reports
// that the loader tried.  A read that gets fewer bytes than it asks for fails
// and moves nothing.
#pragma once

#include <cstdint>

// The last chunk-load error of the calling thread; empty means none.  The
// package reader empties it before a record's chunks and reports what a chunk
// loader sets.  Each thread has its own text, since the loading thread and
// the main thread may read packages at the same time.
class tQFAssetErr {
 public:
  static constexpr int32_t MAX_LENGTH = 256;

  // Copies at most 255 characters of pMsg (null empties the text).
  static void Set(const char* pMsg);
  static bool Ok() { return m_ErrorStr[0] == 0; }
  static void Reset() { m_ErrorStr[0] = 0; }
  static const char* GetErr() { return m_ErrorStr; }

 private:
  static thread_local char m_ErrorStr[MAX_LENGTH];
};

class tQFAssetFile {
 public:
  tQFAssetFile();
  ~tQFAssetFile();
  tQFAssetFile(const tQFAssetFile&) = delete;
  tQFAssetFile& operator=(const tQFAssetFile&) = delete;

  // Opens the file through the file-system chain (closing any open one
  // first); the name becomes the path name used in messages.
  bool Open(const char* pPath);
  void Close();
  bool IsOpen() const { return m_File != 0; }
  // Bytes in the whole file.
  int32_t GetSize() const { return m_Size; }
  // True at the end of the file or of the current window.
  bool EndOfFile() const { return m_Pos >= Limit(); }
  // The read position, from the start of the file.
  int32_t GetCurrentPtr() const { return m_Pos; }
  // Moves the read position forward; false (nothing moved) when the move
  // would pass the end of the file or window, or Bytes is negative.
  bool Skip(int32_t Bytes);
  // True: the file's values are little-endian ("SAFQ").
  void SetSwap(bool Swap) { m_SwapRequired = Swap; }
  bool GetSwap() const { return m_SwapRequired; }
  // The name used in messages (not copied).
  void SetPathName(const char* pName) { m_pName = pName; }
  const char* GetPathName() const { return m_pName; }

  // Windows: reads end before End (a position in the file; the file's size
  // at most).  Answers the previous limit, which a later call restores.
  int32_t SetReadLimit(int32_t End);
  int32_t GetReadLimit() const { return m_ReadLimit; }
  // Whether a read or skip failed for lack of bytes since the last clear.
  bool ReadPastLimit() const { return m_bPastLimit; }
  void ClearReadPastLimit() { m_bPastLimit = false; }

  // Raw bytes, never swapped.
  bool Get8(uint8_t* pData) { return Read(pData, 1); }
  bool Get8(int8_t* pData) { return Read(pData, 1); }
  bool Get8(char* pData) { return Read(pData, 1); }
  bool Get8s(void* pData, int32_t Num);
  // 16- and 32-bit values in the file's byte order.  Num 0 reads nothing and
  // succeeds.
  bool Get16(uint16_t* pData) { return Get16s(pData, 1); }
  bool Get16(int16_t* pData) { return Get16s(pData, 1); }
  bool Get16s(uint16_t* pData, int32_t Num);
  bool Get16s(int16_t* pData, int32_t Num);
  bool Get32(uint32_t* pData) { return Get32s(pData, 1); }
  bool Get32(int32_t* pData) { return Get32s(pData, 1); }
  bool Get32(float* pData) { return Get32s(pData, 1); }
  bool Get32s(uint32_t* pData, int32_t Num);
  bool Get32s(int32_t* pData, int32_t Num);
  bool Get32s(float* pData, int32_t Num);
  // A 32-bit word: true when it is not zero.
  bool GetBool(bool* pData);
  // Fractions are stored as 32-bit floats.
  bool GetFloatAsFrac(float* pData) { return Get32s(pData, 1); }
  bool GetFloatsAsFracs(float* pData, int32_t Num) { return Get32s(pData, Num); }
  // A zero-terminated string padded with further bytes to a multiple of 4
  // (the zero counted).  Stores at most BufferLen - 1 characters, always
  // terminated; the rest of a longer string is read and dropped.  False at
  // the end of the file or when it ends inside the string or its padding.
  bool GetStringRounded(char* pBuffer, int32_t BufferLen);
  // NumBytes x NumRepeted bytes, converted from the file's byte order to the
  // host's by the layout description (tQFAssetMemFile::SwapMix).
  bool GetMix(void* pData, const uint8_t* pDesc, int32_t NumBytes, int32_t NumRepeted);

 private:
  static constexpr int32_t BUFFER_SIZE = 4096;

  int32_t Limit() const { return m_ReadLimit < m_Size ? m_ReadLimit : m_Size; }
  // Copies Bytes bytes at the read position; all or nothing.
  bool Read(void* pData, int32_t Bytes);
  // Makes at least Bytes bytes after the read position available in the
  // buffer (Bytes no more than BUFFER_SIZE and inside the file).
  bool Fill(int32_t Bytes);

  uint32_t m_File;      // the file layer's handle; 0 when closed
  bool m_SwapRequired;  // the file's values are little-endian
  const char* m_pName;  // not owned

  int32_t m_Size;       // bytes in the file
  int32_t m_Pos;        // read position
  int32_t m_ReadLimit;  // end of the current window
  bool m_bPastLimit;
  // The buffered bytes are the file's bytes from m_BufStart to m_BufEnd; the
  // handle's own position is m_BufEnd.
  int32_t m_BufStart;
  int32_t m_BufEnd;
  uint8_t m_Buffer[BUFFER_SIZE];
};

// Values read from a block in memory (overlay files of the puzzles).  Reads
// and skips never pass the limit that SetData gives.  Byte order: without
// m_swapendian (or convertendian) the data is big-endian, with it
// little-endian; 2-, 4- and 8-byte values are converted to the host's order.
class tQFAssetMemFile {
 public:
  static constexpr uint32_t NO_LIMIT = 0xFFFFFFFFu;

  // No data, no limit, big-endian.
  tQFAssetMemFile();
  // Releases a block the reader owns.
  ~tQFAssetMemFile();
  tQFAssetMemFile(const tQFAssetMemFile&) = delete;
  tQFAssetMemFile& operator=(const tQFAssetMemFile&) = delete;

  // Reads from data, at most size bytes, from the start.  The data is not
  // copied.
  void SetData(const void* data, uint32_t size);
  // Reads a whole file into a block the reader owns and reads from it.
  bool LoadFile(const char* pPath);
  // False for a null destination or size 0, without data, or when the read
  // would pass the limit; otherwise copies size bytes, moves the position
  // when move is set, and converts a 2-, 4- or 8-byte value from the data's
  // order (convertendian: little-endian) to the host's.
  bool Read(void* data, uint32_t size, bool convertendian, bool move);
  // 16- and 32-bit values in the reader's byte order (SetSwapEndian).
  bool Get16(void* data) { return Read(data, 2, m_swapendian, true); }
  bool Get32(void* data) { return Read(data, 4, m_swapendian, true); }
  // False (nothing moved) when the move would pass the limit.
  bool Skip(uint32_t size);
  void SetSwapEndian(bool swap) { m_swapendian = swap; }
  bool GetSwapEndian() const { return m_swapendian; }
  uint32_t GetBytesRead() const { return m_bytesread; }

  // Swaps the bytes of DataBytes bytes at pData by a layout description:
  // pairs of bytes (count, width) ended by a count of 0.  Width 8 skips count
  // bytes; 16, 32 and 64 reverse count values of that many bits; any other
  // width asserts "Invalid swap format" and the next pair follows.  The list
  // is applied NumRepeted times over consecutive data, and nothing at or
  // beyond DataBytes is touched.  Always true.
  static bool SwapMix(void* pData, const uint8_t* pDesc, int32_t NumRepeted, uint32_t DataBytes);

 private:
  void ReleaseData();

  uint32_t m_size;         // NO_LIMIT: no limit
  uint32_t m_bytesread;
  bool m_allocatedmemory;  // m_filedata is the reader's
  const uint8_t* m_data;   // the read position
  void* m_filedata;
  bool m_swapendian;
};

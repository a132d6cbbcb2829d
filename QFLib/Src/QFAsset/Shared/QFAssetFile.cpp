// Reading asset data through the file layer.
#include "QFAsset/QFAssetFile.h"

#include <bit>
#include <climits>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"

// Reads binary asset data through one buffer over a file handle, turning stored words into host
// byte order, and keeps one error text per thread. Nearly every getter ends in Read, which serves
// small requests from the buffer through Fill and large ones straight from the handle. m_BufStart
// is the file offset of the buffer's first byte, m_Pos the reader's offset and m_BufEnd the
// handle's own offset, with m_BufStart <= m_Pos <= m_BufEnd throughout. A request past Limit()
// fails without moving the reader, so Open must succeed first and any read limit is set after it.
thread_local char tQFAssetErr::m_ErrorStr[tQFAssetErr::MAX_LENGTH];

void tQFAssetErr::Set(const char* pMsg) {
  if (!pMsg) {
    Reset();
    return;
  }
  // strncpy writes no terminator when the message fills the space, so the last byte is set by hand
  // and a longer message is cut.
  std::strncpy(m_ErrorStr, pMsg, MAX_LENGTH - 1);
  m_ErrorStr[MAX_LENGTH - 1] = 0;
}

tQFAssetFile::tQFAssetFile()
    : m_File(0),
      m_SwapRequired(false),
      m_pName(nullptr),
      m_Size(0),
      m_Pos(0),
      m_ReadLimit(INT32_MAX),
      m_bPastLimit(false),
      m_BufStart(0),
      m_BufEnd(0) {}

tQFAssetFile::~tQFAssetFile() { Close(); }

// The former file is closed first, even when the new path is null or cannot be opened. A size of
// zero or less is stored as 0 and still counts as opened.
bool tQFAssetFile::Open(const char* pPath) {
  Close();
  if (!pPath) return false;
  m_File = QFFile_Open(pPath);
  if (!m_File) return false;
  const int32_t Size = QFFile_GetSize(m_File);
  m_Size = Size > 0 ? Size : 0;
  m_pName = pPath;
  return true;
}

void tQFAssetFile::Close() {
  if (m_File) QFFile_Close(m_File);
  m_File = 0;
  m_Size = 0;
  m_Pos = 0;
  m_ReadLimit = INT32_MAX;
  m_bPastLimit = false;
  m_BufStart = 0;
  m_BufEnd = 0;
}

// Gives back the former limit so that a caller reading a nested block can restore it afterwards. A
// past-limit mark already set stays set; Close clears it.
int32_t tQFAssetFile::SetReadLimit(int32_t End) {
  const int32_t Previous = m_ReadLimit;
  m_ReadLimit = End;
  return Previous;
}

bool tQFAssetFile::Fill(int32_t Bytes) {
  if (m_BufEnd - m_Pos >= Bytes) return true;
  // Keep the bytes not read yet, then top the buffer up from the handle.
  const int32_t Kept = m_BufEnd - m_Pos;
  // Source and destination may overlap, hence memmove. With m_BufStart 0, m_Pos 90 and m_BufEnd
  // 100, the ten unread bytes move to the front and m_BufStart becomes 90.
  std::memmove(m_Buffer, m_Buffer + (m_Pos - m_BufStart), static_cast<size_t>(Kept));
  m_BufStart = m_Pos;
  int32_t Want = BUFFER_SIZE - Kept;
  // Clamped to the file size, not to the read limit, so the buffer may hold bytes beyond the
  // limit. Code that takes bytes straight from the buffer must therefore check Limit() itself.
  if (Want > m_Size - m_BufEnd) Want = m_Size - m_BufEnd;
  const int32_t Got = Want > 0 ? QFFile_ReadBytes(m_File, m_Buffer + Kept, Want) : 0;
  if (Got > 0) m_BufEnd += Got;
  return m_BufEnd - m_Pos >= Bytes;
}

bool tQFAssetFile::Read(void* pData, int32_t Bytes) {
  if (Bytes < 0 || !m_File) return false;
  // Comparing with the remaining distance avoids the overflow that m_Pos + Bytes could give.
  // Nothing is consumed on this failure.
  if (Bytes > Limit() - m_Pos) {
    m_bPastLimit = true;
    return false;
  }
  if (Bytes == 0) return true;
  uint8_t* pOut = static_cast<uint8_t*>(pData);
  if (Bytes <= BUFFER_SIZE) {
    if (!Fill(Bytes)) return false;
    std::memcpy(pOut, m_Buffer + (m_Pos - m_BufStart), static_cast<size_t>(Bytes));
    m_Pos += Bytes;
    return true;
  }
  // A large read: the buffered bytes first, then straight from the handle.
  const int32_t Buffered = m_BufEnd - m_Pos;
  std::memcpy(pOut, m_Buffer + (m_Pos - m_BufStart), static_cast<size_t>(Buffered));
  const int32_t Rest = Bytes - Buffered;
  const int32_t Got = QFFile_ReadBytes(m_File, pOut + Buffered, Rest);
  if (Got > 0) m_BufEnd += Got;
  // The large read bypassed the buffer, so it is marked empty at the handle's new offset.
  m_BufStart = m_BufEnd;
  if (Got != Rest) {
    // A short read inside the file is a drive error: what arrived is
    // dropped and the reader stands where the handle stands.
    m_Pos = m_BufEnd;
    return false;
  }
  m_Pos = m_BufEnd;
  return true;
}

bool tQFAssetFile::Skip(int32_t Bytes) {
  if (Bytes < 0 || !m_File) return false;
  if (Bytes > Limit() - m_Pos) {
    m_bPastLimit = true;
    return false;
  }
  const int32_t Target = m_Pos + Bytes;
  // A target still inside the buffer only moves m_Pos; the handle stays where it is.
  if (Target <= m_BufEnd) {
    m_Pos = Target;
    return true;
  }
  // The handle already stands at m_BufEnd, so it advances from there. With m_Pos 100, m_BufEnd 300
  // and a skip of 500, the target is 600 and the handle moves 300.
  if (!QFFile_AdvancePtr(m_File, Target - m_BufEnd)) return false;
  m_BufStart = m_BufEnd = m_Pos = Target;
  return true;
}

bool tQFAssetFile::Get8s(void* pData, int32_t Num) { return Num == 0 || Read(pData, Num); }

bool tQFAssetFile::Get16s(uint16_t* pData, int32_t Num) {
  if (Num == 0) return true;
  // The bound on Num keeps Num * 2 from overflowing.
  if (Num < 0 || Num > INT32_MAX / 2 || !Read(pData, Num * 2)) return false;
  if (ByteOrder_NeedsSwap(m_SwapRequired))
    for (int32_t i = 0; i < Num; ++i) pData[i] = ByteOrder_Swap16(pData[i]);
  return true;
}

bool tQFAssetFile::Get16s(int16_t* pData, int32_t Num) { return Get16s(reinterpret_cast<uint16_t*>(pData), Num); }

bool tQFAssetFile::Get32s(uint32_t* pData, int32_t Num) {
  if (Num == 0) return true;
  if (Num < 0 || Num > INT32_MAX / 4) return false;
  const int32_t Bytes = Num * 4;
  if (m_File && Bytes <= m_BufEnd - m_Pos && Bytes <= Limit() - m_Pos) {
    // Words already buffered inside the window (most reads): converted as
    // they are copied out, in one pass.
    const uint8_t* pIn = m_Buffer + (m_Pos - m_BufStart);
    m_Pos += Bytes;
    // The load helpers name the stored order, so this path needs no question about the host: a set
    // flag means little-endian data, a clear one big-endian.
    if (m_SwapRequired) {
      for (int32_t i = 0; i < Num; ++i) pData[i] = ByteOrder_LoadLE32(pIn + 4 * i);
    } else {
      for (int32_t i = 0; i < Num; ++i) pData[i] = ByteOrder_LoadBE32(pIn + 4 * i);
    }
    return true;
  }
  if (!Read(pData, Bytes)) return false;
  // The order is settled once for the run, so the loop is a plain swap.
  if (ByteOrder_NeedsSwap(m_SwapRequired))
    for (int32_t i = 0; i < Num; ++i) pData[i] = ByteOrder_Swap32(pData[i]);
  return true;
}

bool tQFAssetFile::Get32s(int32_t* pData, int32_t Num) { return Get32s(reinterpret_cast<uint32_t*>(pData), Num); }

bool tQFAssetFile::Get32s(float* pData, int32_t Num) {
  static_assert(sizeof(float) == 4);
  return Get32s(reinterpret_cast<uint32_t*>(pData), Num);
}

bool tQFAssetFile::GetBool(bool* pData) {
  uint8_t Word[4];
  if (!Read(Word, 4)) return false;
  *pData = (Word[0] | Word[1] | Word[2] | Word[3]) != 0;
  return true;
}

// Reads a zero-terminated string whose stored length, zero included, is padded to a multiple of
// four. Text too long for the buffer is cut but still consumed, so the reader ends behind the
// padding either way. If the data runs out before the zero, the buffer gets what arrived,
// terminated, and the result is false.
bool tQFAssetFile::GetStringRounded(char* pBuffer, int32_t BufferLen) {
  QFASSERT(BufferLen - 1 > 0, "2nd parameter must be > 0");
  if (BufferLen - 1 <= 0 || !pBuffer) return false;
  if (EndOfFile()) return false;
  int32_t Count = 0;  // bytes read, the zero included
  int32_t Stored = 0;
  for (;;) {
    // The bytes already buffered and inside the window are scanned in one
    // go; Read tops the buffer up (or fails) when none are left.
    const int32_t End = m_BufEnd < Limit() ? m_BufEnd : Limit();
    if (End - m_Pos > 0) {
      const uint8_t* pFrom = m_Buffer + (m_Pos - m_BufStart);
      const void* pZero = std::memchr(pFrom, 0, static_cast<size_t>(End - m_Pos));
      const int32_t Chars = pZero ? static_cast<int32_t>(static_cast<const uint8_t*>(pZero) - pFrom) : End - m_Pos;
      // Keep reaches 0 once the buffer is full, while Taken goes on counting, since the padding
      // depends on the stored length.
      const int32_t Keep = Chars < BufferLen - 1 - Stored ? Chars : BufferLen - 1 - Stored;
      std::memcpy(pBuffer + Stored, pFrom, static_cast<size_t>(Keep));
      Stored += Keep;
      const int32_t Taken = pZero ? Chars + 1 : Chars;
      m_Pos += Taken;
      Count += Taken;
      if (pZero) break;
      continue;
    }
    char c;
    if (!Read(&c, 1)) {
      pBuffer[Stored] = 0;
      return false;
    }
    ++Count;
    if (c == 0) break;
    if (Stored < BufferLen - 1) pBuffer[Stored++] = c;
  }
  pBuffer[Stored] = 0;
  // "abcde" takes 6 bytes with its zero, so 2 are skipped; at 8 bytes the outer mask turns 4 into
  // 0.
  const int32_t Padding = (4 - (Count & 3)) & 3;
  return Padding == 0 || Skip(Padding);
}

bool tQFAssetFile::GetMix(void* pData, const uint8_t* pDesc, int32_t NumBytes, int32_t NumRepeted) {
  if (NumBytes < 0 || NumRepeted < 0) return false;
  // The product is formed in 64 bits so that an oversized count is refused instead of wrapping.
  const int64_t Total = static_cast<int64_t>(NumBytes) * NumRepeted;
  if (Total > INT32_MAX) return false;
  if (Total == 0) return true;
  if (!Read(pData, static_cast<int32_t>(Total))) return false;
  if (ByteOrder_NeedsSwap(m_SwapRequired))
    tQFAssetMemFile::SwapMix(pData, pDesc, NumRepeted, static_cast<uint32_t>(Total));
  return true;
}

// A stream over its own copy of a buffer.
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFFile/QFCompress.h"
#include "QFFile/ZNStream.h"
#include "XQMem/XQMem.h"

namespace {

// Serves reads from memory the stream owns, filled by copying a plain buffer or by unpacking a
// compressed one. When a constructor fails, it leaves m_pData null and m_Size at -1, a state in
// which Read and Seek return 0. Otherwise Read and Seek move m_Position within m_Size, and Close
// releases the data and goes back to that same state.
unsigned char* ClaimCopy(const void* pData, int32_t Size) {
  if (!pData || Size < 0) return nullptr;
  // A claim of at least one byte, so that an empty buffer still opens.
  unsigned char* pCopy =
      static_cast<unsigned char*>(tXQMem::Claim(Size > 0 ? Size : 1, XQMEM_NORMAL, __LINE__, "ZNCachedStream.cpp"));
  if (pCopy && Size > 0) std::memcpy(pCopy, pData, static_cast<size_t>(Size));
  return pCopy;
}

}  // namespace

tZNCachedStream::tZNCachedStream(const void* pData, int32_t Size)
    : m_pCompData(nullptr), m_pData(ClaimCopy(pData, Size)), m_Size(-1), m_Position(0) {
  if (m_pData) m_Size = Size;
}

tZNCachedStream::tZNCachedStream(const void* pCompData, int32_t CompSize, int32_t Method, int32_t Size)
    : m_pCompData(ClaimCopy(pCompData, CompSize)), m_pData(nullptr), m_Size(-1), m_Position(0) {
  if (!m_pCompData || Size < 0) return;
  m_pData =
      static_cast<unsigned char*>(tXQMem::Claim(Size > 0 ? Size : 1, XQMEM_NORMAL, __LINE__, "ZNCachedStream.cpp"));
  if (!m_pData) return;
  const int32_t Got = QFCompress_Decompress(m_pCompData, m_pData, CompSize, static_cast<tQFCompressMethod>(Method),
                                            Size, nullptr);
  // Only the exact length counts. If 90 bytes come out for a Size of 100, the whole buffer is
  // dropped, so a reader never sees partly unpacked data.
  if (Got != Size) {
    tXQMem::Release(m_pData);
    m_pData = nullptr;
    return;
  }
  m_Size = Size;
}

tZNCachedStream::~tZNCachedStream() {
  if (IsOpen()) Close();
  if (m_pData) tXQMem::Release(m_pData);
  // Close leaves the compressed copy alone, so it is held until here.
  if (m_pCompData) tXQMem::Release(m_pCompData);
}

int32_t tZNCachedStream::Read(void* pDestination, int32_t Size) {
  if (!m_pData || !pDestination || Size <= 0) return 0;
  int32_t Count = m_Size - m_Position;
  if (Count > Size) Count = Size;
  if (Count <= 0) return 0;
  std::memcpy(pDestination, m_pData + m_Position, static_cast<size_t>(Count));
  m_Position += Count;
  return Count;
}

int32_t tZNCachedStream::Seek(int32_t AbsoluteAddress) {
  if (!m_pData) return 0;
  QFASSERT(AbsoluteAddress >= 0, "6^;Trying to seek before the start");
  QFASSERT(AbsoluteAddress < m_Size, "6^;Trying to seek past the end");
  int32_t Target = AbsoluteAddress;
  // The furthest target is the last byte. With a size of 10, Seek(10) and Seek(50) both land on 9,
  // so only Read can bring the position to the end.
  if (Target > m_Size - 1) Target = m_Size - 1;
  // Last, so that an empty stream stays at 0.
  if (Target < 0) Target = 0;
  m_Position = Target;
  return m_Position;
}

void tZNCachedStream::Close() {
  if (m_pData) tXQMem::Release(m_pData);
  m_pData = nullptr;
  m_Size = -1;
  m_Position = 0;
}

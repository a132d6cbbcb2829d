// A window of another stream.
#include <cstdint>

#include "QFDebug/QFDebug.h"
#include "QFFile/ZNStream.h"
#include "XQMem/XQMem.h"

// Presents Size bytes of a parent stream, beginning at Start, as a stream of their own with
// addresses from 0. It takes over the parent, which the destructor closes and deletes. Read
// continues from wherever the parent stands, so nothing else may move the parent while the window
// is in use.
tZNSubStream::tZNSubStream(tZNStream* pParent, int32_t Start, int32_t Size)
    : m_pParent(pParent), m_ParentPosition(Start < 0 ? 0 : Start), m_Position(0), m_Size(Size < 0 ? 0 : Size) {
  if (!m_pParent || !m_pParent->IsOpen()) {
    m_Size = 0;
    return;
  }
  // Keeps m_ParentPosition + Target in Seek from overflowing, since Target is at most m_Size.
  if (m_Size > INT32_MAX - m_ParentPosition) m_Size = INT32_MAX - m_ParentPosition;
  if (m_pParent->GetPosition() != m_ParentPosition) m_pParent->Seek(m_ParentPosition);
  // A parent that cannot reach the window leaves it empty.
  if (!m_pParent->IsOpen() || m_pParent->GetPosition() != m_ParentPosition) m_Size = 0;
}

tZNSubStream::~tZNSubStream() {
  if (m_pParent) {
    m_pParent->Close();
    QFDelete(m_pParent);
  }
}

int32_t tZNSubStream::Read(void* pDestination, int32_t Size) {
  if (!m_pParent || Size <= 0) return 0;
  int32_t Count = m_Size - m_Position;
  if (Count > Size) Count = Size;
  if (Count <= 0) return 0;
  const int32_t Got = m_pParent->Read(pDestination, Count);
  if (Got > 0) m_Position += Got;
  return Got > 0 ? Got : 0;
}

int32_t tZNSubStream::Seek(int32_t AbsoluteAddress) {
  if (!m_pParent) return 0;
  int32_t Target = AbsoluteAddress;
  if (Target < 0) Target = 0;
  if (Target > m_Size) Target = m_Size;
  m_pParent->Seek(m_ParentPosition + Target);
  // The parent says where it is now; the window keeps the position inside it.
  int32_t Now = m_pParent->GetPosition() - m_ParentPosition;
  if (Now < 0) Now = 0;
  if (Now > m_Size) Now = m_Size;
  m_Position = Now;
  // On a mismatch m_Position still follows the parent, and only the result reports the failure.
  return Now == Target ? Now : 0;
}

void tZNSubStream::Close() {
  if (m_pParent) m_pParent->Close();
}

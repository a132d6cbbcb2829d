// A stream over a file of the file-system chain.
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFFile/ZNStream.h"

// Reads a file of the file-system chain as a forward-only stream around one handle. Open first
// closes whatever was open, then keeps the new handle and its size. The position lives in the
// handle, not here, so Read, Seek and GetPosition pass through to it and return 0 when nothing is
// open.
tZNFileStream::tZNFileStream() : m_Handle(0), m_Size(-1) {}

tZNFileStream::tZNFileStream(const char* pFilename) : m_Handle(0), m_Size(-1) { Open(pFilename); }

tZNFileStream::~tZNFileStream() { Close(); }

bool tZNFileStream::Open(const char* pFilename) {
  Close();
  m_Handle = QFFile_Open(pFilename);
  if (!m_Handle) return false;
  m_Size = QFFile_GetSize(m_Handle);
  return true;
}

int32_t tZNFileStream::Read(void* pDestination, int32_t Size) {
  if (!IsOpen()) {
    QFFAIL("7^;Cannot read stream, stream not open");
    return 0;
  }
  if (!pDestination || Size <= 0) return 0;
  return QFFile_ReadBytes(m_Handle, pDestination, Size);
}

int32_t tZNFileStream::Seek(int32_t AbsoluteAddress) {
  if (!IsOpen()) {
    QFFAIL("7^;Cannot seek, stream not open");
    return 0;
  }
  const int32_t Position = QFFile_GetCurrentPtr(m_Handle);
  if (AbsoluteAddress < Position) {
    QFFAIL("7^;Cannot seek backwards");
    return 0;
  }
  if (AbsoluteAddress == Position) return Position;
  // A result of 0 stands for failure, but seeking to 0 while already at 0 returns it too.
  return QFFile_AdvancePtr(m_Handle, AbsoluteAddress - Position) ? AbsoluteAddress : 0;
}

int32_t tZNFileStream::GetPosition() {
  if (!IsOpen()) {
    QFFAIL("7^;Cannot get offset, stream not open");
    return 0;
  }
  return QFFile_GetCurrentPtr(m_Handle);
}

int32_t tZNFileStream::GetSize() {
  if (!IsOpen()) QFFAIL("7^;Cannot get size, stream not open");
  // With no file open this is -1.
  return m_Size;
}

void tZNFileStream::Close() {
  if (!IsOpen()) return;
  QFFile_Close(m_Handle);
  m_Handle = 0;
  m_Size = -1;
}

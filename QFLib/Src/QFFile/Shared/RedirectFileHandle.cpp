// Handles of the redirecting file systems: everything goes to the handle
// opened for the new name.
#include "QFDebug/QFDebug.h"
#include "QFFile/RedirectFileSystems.h"

// Operations are forwarded to m_pParent, which starts null and is null again after a close;
// without it they answer zero or false.
tRedirectFileHandle::tRedirectFileHandle(tFileSystem* pFileSystem) : tFileHandle(pFileSystem), m_pParent(nullptr) {}

bool tRedirectFileHandle::CloseFile() {
  if (!m_pParent) {
    QFFAIL("6;No parent but trying to close file");
    return false;
  }
  m_pParent->Close();
  // Cleared so that a second close takes the failure branch above instead of reaching the closed
  // handle.
  m_pParent = nullptr;
  return true;
}

int64_t tRedirectFileHandle::Length() {
  if (!m_pParent) {
    QFFAIL("6;No parent but trying to attain length");
    return 0;
  }
  return m_pParent->Length();
}

int64_t tRedirectFileHandle::Position() {
  if (!m_pParent) {
    QFFAIL("6;No parent but trying to attain position");
    return 0;
  }
  return m_pParent->Position();
}

bool tRedirectFileHandle::SeekForward(int64_t Distance) {
  if (!m_pParent) {
    QFFAIL("6;No parent but trying to seek");
    return false;
  }
  return m_pParent->SeekForward(Distance);
}

// Raises no failure when there is no parent, unlike the other calls.
bool tRedirectFileHandle::IsOpen() { return m_pParent && m_pParent->IsOpen(); }

int64_t tRedirectFileHandle::Read(void* pDest, int64_t Count) {
  if (!m_pParent) {
    QFFAIL("6;No parent but trying to read");
    return 0;
  }
  // No count is kept here, since Position asks the parent too.
  return m_pParent->Read(pDest, Count);
}

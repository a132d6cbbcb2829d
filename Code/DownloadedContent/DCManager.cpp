// Downloaded content (see DCManager.h).  Only the paths without an online
// service are built: the worker, its event and the service's checks need a
// service this console does not have.
#include "DownloadedContent/DCManager.h"

#include "QFFile/FileSystem.h"
#include "QFSys/QFLive.h"
#include "XQMem/XQMem.h"

namespace {
tDCManager* s_pDCManager = nullptr;
}  // namespace

tDCManager* GetDCManager() {
  if (!s_pDCManager) s_pDCManager = new (tDCManager::CLAIM_FLAGS, __LINE__, __FILE__) tDCManager();
  return s_pDCManager;
}

tDCManager::tDCManager()
    : m_bCorruptedDLC(false),
      m_pWorker(nullptr),
      m_pEvent(nullptr),
      m_bIssued(false),
      m_bBusy(false),
      m_bDone(false),
      m_bReady(false),
      m_bQuitRequested(false),
      m_bQuitComplete(false),
      m_pGamer(nullptr),
      m_bLive(tQFLive::Get() != nullptr),
      m_PackageStatus() {}

tDCManager::~tDCManager() = default;

bool tDCManager::StartCheckDC() {
  // Without the service there is nothing to check (and no worker to ask).
  return false;
}

bool tDCManager::CheckDC() {
  if (!m_bLive || !m_bIssued) return true;
  return m_bDone;
}

void tDCManager::CloseContent() {
#if ORBIAN_RELEASE_BUILD
  tQFContent* pContent = tQFContent::Get();
  if (!pContent) return;
  for (tPackageStatus& rStatus : m_PackageStatus) {
    // Unmounting an archive is destroying it: it leaves the chain.
    QFDelete(rStatus.m_pFileSystem);
    rStatus = tPackageStatus();
  }
  pContent->Release();
#endif
}

// Downloaded content: content packages that a worker thread would find, mount
// and merge into the database, over the engine's content service.  This
// console has no online service (tQFLive::Get answers null), so the manager
// never creates its event or thread, reports that downloaded content is not
// supported and finishes every check at once.
//
//   tDCManager* pDC = GetDCManager();
//   if (pDC->IsDCSupported() && pDC->StartCheckDC()) ...   // never here
//   bool bDone = pDC->CheckDC();                           // true
//
// Main thread only.
#pragma once

#include <cstdint>

#include "XQMem/XQMem.h"

class tFileSystem;
class tQFEvent;
class tQFThread;

class tDCManager {
 public:
  // Content package slots.
  static constexpr int32_t NUM_PACKAGES = 4;
  // The manager's claim: Normal memory.
  static constexpr int32_t CLAIM_FLAGS = XQMEM_NORMAL;

  struct tPackageStatus {
    bool m_bLocated;
    bool m_bPackageOpen;
    tFileSystem* m_pFileSystem;  // the mounted archive, or null
  };

  // Clears every field; with an online service (never here) it would create
  // the event "tDCManagerEvent" and the worker "tDCManagerThread".
  tDCManager();
  virtual ~tDCManager();
  tDCManager(const tDCManager&) = delete;
  tDCManager& operator=(const tDCManager&) = delete;

  // Whether downloaded content exists here: the online service (false).
  bool IsDCSupported() const { return m_bLive; }
  // Starts a check on the worker; false without the service.
  bool StartCheckDC();
  // True when no check runs (always without the service), else once the
  // worker is done.
  bool CheckDC();
  // The release build unmounts the package slots and closes the content
  // service; the development build does nothing.
  void CloseContent();

  // Whether the worker thread or its event exists (never here).
  bool HasWorker() const { return m_pWorker != nullptr || m_pEvent != nullptr; }

  // Set by the worker when content fails its check; the game flow then
  // leaves the downloaded content's award rules out.
  bool m_bCorruptedDLC;

 private:
  tQFThread* m_pWorker;
  tQFEvent* m_pEvent;
  bool m_bIssued;
  bool m_bBusy;
  bool m_bDone;
  bool m_bReady;
  bool m_bQuitRequested;
  bool m_bQuitComplete;
  void* m_pGamer;
  bool m_bLive;
  tPackageStatus m_PackageStatus[NUM_PACKAGES];
};

// The manager, claimed and built on the first call (null only when the claim
// fails).
tDCManager* GetDCManager();

// The loading manager: requests, the loading thread and delivery.
#include "LoadingManager/LoadingManager.h"

#include <cstring>
#include <strings.h>

#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFSys/MSSys.h"
#include "QFThread/QFMutex.h"
#include "QFThread/QFThread.h"
#include "XQMem/XQMem.h"

tLoadingManager* g_pLoadingManager = nullptr;

namespace {

// The manager whose loading thread the calling thread is (null elsewhere).
thread_local const tLoadingManager* t_pLoadingThreadOf = nullptr;

// Identifies the calling thread without asking the console layer, which would
// make a control block for a thread it did not start.
thread_local char t_ThreadMark;
const void* CurrentThread() { return &t_ThreadMark; }

// A name without '.' or whose last extension is ".ast" names an asset package.
bool IsPackageName(const char* pFilename) {
  const char* pDot = std::strrchr(pFilename, '.');
  return !pDot || strcasecmp(pDot, ".ast") == 0;
}

tLMFile* FileOf(tQFDLList* pNode) { return static_cast<tLMFile*>(pNode->GetData()); }

}  // namespace

tLoadingManager::tLoadingManager()
    : m_bEnableAsyncLoad(false),
      m_pFileResultCB(nullptr),
      m_pFileResultCBData(nullptr),
      m_pCurrentReq(nullptr),
      m_pMutex(nullptr),
      m_bDebugIsMutexLocked(false),
      m_pMutexOwner(nullptr),
      m_pThread(nullptr),
      m_pEvent(nullptr),
      m_bThreadRunning(false),
      m_bThreadWaiting(false),
      m_bExitThread(false),
      m_bSuspendLoading(false),
      m_bHoldLoads(false) {
  MakeRing(m_FileReqQueue);
  MakeRing(m_FileReqComplete);
}

tLoadingManager::~tLoadingManager() {
  StopThread();
  if (m_pMutex) ReleaseEverything();
  QFDelete(m_pEvent);
  QFDelete(m_pMutex);
}

tQFDLList* tLoadingManager::MakeRing(tQFDLList& rHead) {
  rHead.Init(nullptr, nullptr, true);
  return &rHead;
}

void tLoadingManager::Init() {
  if (g_pLoadingManager) {
    QFFAIL("6^;Init already called");
    return;
  }
  g_pLoadingManager = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, __FILE__) tLoadingManager();
}

void tLoadingManager::Shutdown() {
  tLoadingManager* pManager = g_pLoadingManager;
  if (!pManager) return;
  pManager->StopThread();
  // The files still use g_pLoadingManager while they are freed.
  QFDelete(pManager);
  g_pLoadingManager = nullptr;
}

void tLoadingManager::Initialise(bool bAsyncLoad) {
  if (m_pMutex) {
    QFFAIL("6^;Initialise already called");
    return;
  }
  m_bEnableAsyncLoad = bAsyncLoad;
  // The host's mutex and condition records need 16-byte alignment.
  m_pMutex = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, __FILE__) tQFMutex("tLoadingManager");
  m_pEvent = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, __FILE__) tQFEvent("tLoadingManagerWakeUp");
  if (!bAsyncLoad) return;
  // The console's stack size; the host gives every thread at least 256 KiB.
  m_pThread = tQFThread::Create(LoadingThread, this, 0x10000, "Background loading");
  if (!m_pThread) return;
  m_pThread->SetPriority(tQFThread::PRIORITY_LOWEST);
  MSSys_ProtectStack(m_pThread->GetID(), MSSYS_PROTECT_LOADING, "Loading Manager");
}

// ---------------------------------------------------------------------------
// Locking
// ---------------------------------------------------------------------------
bool tLoadingManager::LockMutex() {
  if (!m_pMutex) return false;
  m_pMutex->Lock(tQFMutex::WAIT_INFINITE);
  // Only a nested lock of this thread finds the flag set.
  if (m_bDebugIsMutexLocked.load()) QFFAIL("LM mutex issue");
  m_bDebugIsMutexLocked.store(true);
  m_pMutexOwner.store(CurrentThread());
  return true;
}

bool tLoadingManager::TryLockMutex() {
  if (!m_pMutex || !m_pMutex->Lock(tQFMutex::WAIT_NONE)) return false;
  if (m_bDebugIsMutexLocked.load()) QFFAIL("LM mutex issue");
  m_bDebugIsMutexLocked.store(true);
  m_pMutexOwner.store(CurrentThread());
  return true;
}

void tLoadingManager::UnlockMutex() {
  if (!m_pMutex) return;
  if (!m_bDebugIsMutexLocked.load()) QFFAIL("LM mutex issue");
  m_bDebugIsMutexLocked.store(false);
  m_pMutexOwner.store(nullptr);
  m_pMutex->Unlock();
}

bool tLoadingManager::IsMutexHeld() const {
  return m_bDebugIsMutexLocked.load() && m_pMutexOwner.load() == CurrentThread();
}

void tLoadingManager::CheckInsideMutex() const {
  if (!IsMutexHeld()) QFFAIL("6;Called from outside mutex");
}

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------
tLMFile* tLoadingManager::LoadFile(const char* pFilename, tQFAssetGroup* pAssetGroup, tQFAssetGroup* pAssetGroup2,
                                   tLMLoadReqCB pCallback, void* pUserData) {
  return LoadFileCustom(pFilename, pAssetGroup, pAssetGroup2, nullptr, nullptr, pCallback, pUserData);
}

tLMFile* tLoadingManager::LoadFileCustom(const char* pFilename, tQFAssetGroup* pAssetGroup,
                                         tQFAssetGroup* pAssetGroup2, tLMCustomLoadCB pLoadFn, void* pLoadFnData,
                                         tLMLoadReqCB pCallback, void* pUserData) {
  if (!m_pMutex || !pFilename) return nullptr;
  const bool bOnLoadingThread = IsLoadingThread();
  LockMutex();
  tLMFile* pFile = m_Cache.Find(pFilename);
  const bool bHit = pFile != nullptr;
  if (bHit) {
    pFile->IncRefLocked();
    if (pFile->m_pAssetGroup != pAssetGroup)
      QFFAILF(
          "6;Repeat file load request has different asset group.\nThe new asset group will be ignored.\nFile: %s",
          pFile->m_Filename);
    if (pFile->m_pCustomLoadCB != pLoadFn)
      QFFAILF(
          "6;Repeat file load request has different custom loading callback.\nThe new callback will be ignored.\n"
          "File: %s",
          pFile->m_Filename);
  } else {
    pFile = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, __FILE__) tLMFile(pFilename);
    if (!pFile) {
      UnlockMutex();
      return nullptr;
    }
    QFASSERT(pFile->m_RefCount == 0, "6;tLMFile ref count != 0");
    pFile->m_pAssetGroup = pAssetGroup;
    pFile->m_pAssetGroup2 = pAssetGroup2;
    pFile->m_pCustomLoadCB = pLoadFn;
    pFile->m_pCustomLoadData = pLoadFnData;
    pFile->IncRefLocked();
  }

  // A name too long for the record would load, and be shared under, its first
  // 127 characters: another file's name.  It is not cached and not loaded.
  const bool bCutShort = !bHit && std::strlen(pFilename) >= tLMFile::FILENAME_SIZE;
  if (bCutShort) {
    ++pFile->m_RefCount;  // the cache's reference, without a place in its lists
    pFile->m_bDoNotCache = true;
    pFile->m_LoadResult.store(LM_RESULT_NO_FILE, std::memory_order_release);
  } else if (!bHit) {
    m_Cache.AddFile(pFile);
  }

  if (pCallback) pFile->AddCallback(pCallback, pUserData);

  if (bHit) {
    if (pFile->IsPending()) {
      // Its callbacks go out with the load that is under way.
      QFASSERTF(pFile->m_bInLMQueue, "6;Pending LM file isn't on expected queue\nFile: %s", pFile->m_Filename);
    } else if (!pFile->m_bInLMQueue) {
      AppendComplete(pFile);  // delivers the new callback at the next Update
    }
  } else if (bCutShort) {
    AppendComplete(pFile);
  } else if (m_bEnableAsyncLoad && !bOnLoadingThread && m_pThread) {
    AppendHeld(m_FileReqQueue, pFile);
  } else {
    // The manager's reference covers the load, so that a repeated request
    // made meanwhile finds the file held.
    pFile->IncRefLocked();
    pFile->m_bInLMQueue = true;
    UnlockMutex();
    LMLoadFile(pFile);
    LockMutex();
    pFile->DecRefLocked();
    pFile->m_bInLMQueue = false;
    AppendComplete(pFile);
  }
  if (m_pEvent) m_pEvent->Signal();
  UnlockMutex();
  return pFile;
}

void tLoadingManager::AppendHeld(tQFDLList& rList, tLMFile* pFile) {
  CheckInsideMutex();
  tQFDLList* pNode = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFDLList();
  if (!pNode) return;
  pNode->LinkData(pFile, false);
  pNode->LinkNodeBefore(rList);  // the head's previous node is the last
  pFile->IncRefLocked();
  pFile->m_bInLMQueue = true;
}

bool tLoadingManager::IsLoadingThread() const { return t_pLoadingThreadOf == this; }

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------
void tLoadingManager::LoadingThread(void* pData) { static_cast<tLoadingManager*>(pData)->ThreadLoop(); }

void tLoadingManager::ThreadLoop() {
  t_pLoadingThreadOf = this;
  // A thread starts with no current group, which could not be restored after
  // a package load; loads without a group resolve from the root.
  if (!tQFAssetPool::GetCurrentGroup()) tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  m_bThreadRunning.store(true);
  bool bWaited = false;
  while (!m_bExitThread.load()) {
    LockMutex();
    tQFDLList* pNode = m_FileReqQueue.GetNext();
    if (pNode == &m_FileReqQueue || m_bHoldLoads.load()) {
      // Cleared under the mutex: a request made after this sets it again, and
      // a signal of a request that was served elsewhere does not keep the
      // thread spinning.  Held loads wait here likewise: the hold is let go
      // under the mutex, with a signal.
      m_pEvent->Reset();
      UnlockMutex();
      // A shut-down that signalled before that reset is seen here.
      if (m_bExitThread.load()) break;
      m_bThreadWaiting.store(true);
      m_pEvent->WaitOnSignal();
      m_bThreadWaiting.store(false);
      bWaited = true;
      continue;
    }
    tLMFile* pFile = FileOf(pNode);
    QFDelete(pNode);
    m_pCurrentReq = pFile;
    m_pEvent->Reset();
    UnlockMutex();

    WaitWhileSuspended();
    LMLoadFile(pFile);

    LockMutex();
    m_pCurrentReq = nullptr;
    // The manager's reference moves with the file.
    tQFDLList* pDone = new (XQMEM_NORMAL, __LINE__, __FILE__) tQFDLList();
    if (pDone) {
      pDone->LinkData(pFile, false);
      pDone->LinkNodeBefore(m_FileReqComplete);
    }
    UnlockMutex();
  }
  // The event's mutex stays with its waiter between waits.
  if (bWaited) m_pEvent->GetMutex().Unlock();
  m_bThreadRunning.store(false);
  t_pLoadingThreadOf = nullptr;
}

void tLoadingManager::WaitWhileSuspended() const {
  while ((m_bSuspendLoading.load() || m_bHoldLoads.load()) && !m_bExitThread.load()) tQFThread::Sleep(10);
}

void tLoadingManager::HoldLoads(bool bHold) {
  if (!m_pMutex) {
    m_bHoldLoads.store(bHold);
    return;
  }
  LockMutex();
  m_bHoldLoads.store(bHold);
  if (!bHold && m_pEvent) m_pEvent->Signal();
  UnlockMutex();
}

void tLoadingManager::LoadingSuspendedCheck() {
  const tLoadingManager* pManager = t_pLoadingThreadOf;
  if (pManager) pManager->WaitWhileSuspended();
}

void tLoadingManager::LMLoadFile(tLMFile* pFile) {
  QFDebug_Printf("LM %s Load\n", pFile->m_Filename);
  tLMFileResult Result;
  if (pFile->m_pCustomLoadCB) {
    tLMCustomLoadParams Params;
    Params.m_pLoadFnData = pFile->m_pCustomLoadData;
    Params.m_pFilename = pFile->m_Filename;
    Params.m_pAssetGroup = pFile->m_pAssetGroup;
    Params.m_pAssetBlock = &pFile->m_AssetBlock;
    Params.m_pData = pFile->m_pData;
    Params.m_DataBytes = pFile->m_DataBytes;
    Params.m_bReleaseData = pFile->m_bReleaseData;
    Result = pFile->m_pCustomLoadCB(Params);
    pFile->m_pData = Params.m_pData;
    pFile->m_DataBytes = Params.m_DataBytes;
    pFile->m_bReleaseData = Params.m_bReleaseData;
  } else if (IsPackageName(pFile->m_Filename)) {
    tQFAssetGroup* pOldGroup = tQFAssetPool::GetCurrentGroup();
    tQFAssetGroup* pOldGroup2 = tQFAssetPool::GetSecondarySearchGroup();
    tQFAssetPool::SetGroup(pFile->m_pAssetGroup);
    if (pFile->m_pAssetGroup2) tQFAssetPool::SetSecondarySearchGroup(pFile->m_pAssetGroup2);
    Result = tQFAssetPool::Load(pFile->m_Filename, &pFile->m_AssetBlock, true) ? LM_RESULT_LOADED : LM_RESULT_NO_FILE;
    tQFAssetPool::SetGroup(pOldGroup);
    tQFAssetPool::SetSecondarySearchGroup(pOldGroup2);
  } else {
    void* pData = nullptr;
    const int32_t Bytes = QFFile_ReadAll(pFile->m_Filename, XQMEM_NORMAL | XQMem_Align(32), &pData, 0);
    if (Bytes > 0 && pData) {
      pFile->m_pData = pData;
      pFile->m_DataBytes = Bytes;
      Result = LM_RESULT_LOADED;
    } else {
      if (pData) tXQMem::Release(pData);
      Result = LM_RESULT_NO_FILE;
    }
  }
  pFile->m_LoadResult.store(Result, std::memory_order_release);
  QFDebug_Printf("LM %s End\n", pFile->m_Filename);
}

// ---------------------------------------------------------------------------
// Delivery
// ---------------------------------------------------------------------------
void tLoadingManager::Update() {
  if (!m_pMutex) return;
  for (;;) {
    // Taken anew each time: a callback may append a file (a repeated request
    // for a cached one), which is then delivered in its turn.
    LockMutex();
    tQFDLList* pNode = m_FileReqComplete.GetNext();
    if (pNode == &m_FileReqComplete) {
      UnlockMutex();
      return;
    }
    tLMFile* pFile = FileOf(pNode);
    if (pFile->IsPending()) {
      // Later files wait too, so that callbacks keep the order of requests.
      UnlockMutex();
      return;
    }
    tLMLoadReqCBInfo* pFirst = pFile->m_pCBInfo;
    pFile->m_pCBInfo = nullptr;
    QFDelete(pNode);
    UnlockMutex();

    RunCallbacks(pFile, pFirst);

    LockMutex();
    pFile->m_bInLMQueue = false;
    pFile->DecRefLocked();
    UnlockMutex();
  }
}

void tLoadingManager::RunCallbacks(tLMFile* pFile, tLMLoadReqCBInfo* pInfo) {
  const tLMFileResult Result = pFile->GetLoadResult();
  while (pInfo) {
    if (IsMutexHeld()) QFFAIL("6;Called from inside mutex");
    tLMLoadReqCBInfo* pNext = pInfo->UnLinkNodeFwd();
    if (pInfo->m_pCallback) pInfo->m_pCallback(Result, pFile, pInfo->m_pUserData);
    if (m_pFileResultCB) m_pFileResultCB(Result, pFile, pInfo->m_pUserData);
    QFDelete(pInfo);
    pInfo = pNext;
  }
}

// ---------------------------------------------------------------------------
// Cancelling and queries
// ---------------------------------------------------------------------------
bool tLoadingManager::CancelFileLoad(tLMFile* pFile) {
  if (!pFile || !LockMutex()) return false;
  tQFDLList* pNode = m_FileReqQueue.FindNodeWithData(pFile);
  if (!pNode) {
    UnlockMutex();
    return false;
  }
  // Cache, manager and exactly one requester.
  if (pFile->m_RefCount != 3) {
    QFFAILF("5^;Cancelling loading of LMFile with multiple references not currently supported\nFile: %s",
            pFile->m_Filename);
    UnlockMutex();
    return false;
  }
  pNode->UnLinkNodeFwd();
  pNode->LinkNodeBefore(m_FileReqComplete);
  pFile->m_LoadResult.store(LM_RESULT_CANCELLED, std::memory_order_release);
  pFile->m_bDoNotCache = true;
  UnlockMutex();
  return true;
}

bool tLoadingManager::AreFileLoadsPending() {
  if (!LockMutex()) return false;
  const bool bPending = m_pCurrentReq || m_FileReqQueue.GetNext() != &m_FileReqQueue;
  UnlockMutex();
  return bPending;
}

// ---------------------------------------------------------------------------
// The cache
// ---------------------------------------------------------------------------
void tLoadingManager::FileCacheFlush() {
  if (!LockMutex()) return;
  m_Cache.ReleaseAllUnreferenced();
  UnlockMutex();
}

bool tLoadingManager::FileCacheReleaseFiles(int32_t DesiredFreeMem, int32_t, int32_t) {
  for (;;) {
    if (tXQMem::AmountFree(XQMEM_NORMAL, false) >= DesiredFreeMem) return true;
    // Called every frame: never waits for the loading thread.
    if (!TryLockMutex()) return false;
    const bool bReleased = m_Cache.ReleaseOldest();
    UnlockMutex();
    if (!bReleased) return false;
  }
}

// ---------------------------------------------------------------------------
// Shut-down
// ---------------------------------------------------------------------------
void tLoadingManager::StopThread() {
  if (!m_pThread) return;
  m_bExitThread.store(true);
  m_pEvent->Signal();
  m_pThread->Release();  // joins once the file in progress is done
  m_pThread = nullptr;
  MSSys_UnprotectStack(MSSYS_PROTECT_LOADING);
}

void tLoadingManager::ReleaseEverything() {
  LockMutex();
  // Files that never got their callbacks lose the manager's reference;
  // their callback records go with them.
  for (tQFDLList* pHead : {&m_FileReqQueue, &m_FileReqComplete}) {
    while (pHead->GetNext() != pHead) {
      tQFDLList* pNode = pHead->GetNext();
      tLMFile* pFile = FileOf(pNode);
      QFDelete(pNode);
      pFile->m_bInLMQueue = false;
      pFile->DecRefLocked();
    }
  }
  m_Cache.ReleaseAllUnreferenced();
  // Files still held by a requester: nothing may use them after this.
  while (m_Cache.m_RefFiles.GetNext() != &m_Cache.m_RefFiles) {
    tLMFile* pFile = m_Cache.m_RefFiles.GetNext();
    QFFAILF("6;Loading manager shut down while a file is held\nFile: %s", pFile->m_Filename);
    pFile->m_RefCount = 1;
    pFile->DoRelease();
  }
  UnlockMutex();
}

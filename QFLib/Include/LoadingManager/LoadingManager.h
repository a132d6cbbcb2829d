// The background loading manager.
//
//   tLoadingManager::Init();
//   g_pLoadingManager->Initialise(true);                  // starts "Background loading"
//   tLMFile* pFile = g_pLoadingManager->LoadFile("menus/main", pGroup, nullptr, OnLoaded, this);
//   ...
//   g_pLoadingManager->Update();                          // main thread, once a frame
//   ...                                                   // OnLoaded(LM_RESULT_LOADED, pFile, this)
//   pFile->DecRef();                                      // stays cached until memory is needed
//   tLoadingManager::Shutdown();                          // on the way out
//
// A request names a file; it is loaded on the loading thread as an asset
// package into the request's group (a name without '.' or ending in ".ast"),
// by the requester's custom loader, or as raw bytes.  Callbacks run on the
// main thread, in request order, from Update once the file's assets are all
// valid.  Every file is a reference-counted tLMFile kept in a cache, so a
// repeated request for the same name (in any letter case) shares one load.
//
// Reference counts: the cache holds one reference to each file it has, every
// requester one from its request until its DecRef, and the manager one while
// the file waits in the queue, is loaded or waits for its callbacks.  A count
// of 1 means that only the cache holds the file.
//
// The mutex "tLoadingManager" guards both request lists, the current request
// and every file's count, callback list and cache list; it is never held
// while a file loads or a callback runs.  Nothing that holds the asset mutex
// calls into the manager (the manager may hand an asset block to the safe
// release while it holds its own mutex).
#pragma once

#include <atomic>
#include <cstdint>

#include "QFAsset/QFAssetBlock.h"
#include "QFList/QFDLList.h"
#include "QFList/QFPrevNext.h"

class tQFAssetGroup;
class tQFMutex;
class tQFEvent;
class tQFThread;
class tLMFile;
class tLoadingManager;

enum tLMFileResult : int32_t {
  LM_RESULT_CANCELLED = -3,
  LM_RESULT_ERROR = -2,
  LM_RESULT_NO_FILE = -1,
  LM_RESULT_NONE = 0,  // not loaded yet
  LM_RESULT_LOADED = 1,
};

// A request's result callback, called on the main thread.
typedef void (*tLMLoadReqCB)(tLMFileResult Result, tLMFile* pFile, void* pUserData);

// What a custom loader receives.  It may fill the asset block and set the
// last three fields, which are copied back into the file.
struct tLMCustomLoadParams {
  void* m_pLoadFnData;
  const char* m_pFilename;
  tQFAssetGroup* m_pAssetGroup;
  tQFAssetBlock* m_pAssetBlock;
  void* m_pData;
  int32_t m_DataBytes;
  // m_pData is released (tXQMem::Release) with the file.
  bool m_bReleaseData;
};

typedef tLMFileResult (*tLMCustomLoadCB)(tLMCustomLoadParams& rParams);

// One result callback of a request.
class tLMLoadReqCBInfo : public tQFTypedPrevNext<tLMLoadReqCBInfo> {
 public:
  tLMLoadReqCBInfo(tLMLoadReqCB pCallback, void* pUserData) : m_pCallback(pCallback), m_pUserData(pUserData) {}

  tLMLoadReqCB m_pCallback;
  void* m_pUserData;
};

// One requested file.  Its links hold it in one of the cache's two lists.
class tLMFile : public tQFTypedPrevNext<tLMFile> {
 public:
  // The name (its first 127 characters).
  void* GetData() const override;
  ~tLMFile() override;

  // Drops the caller's reference.
  void DecRef();
  // Loading, or loaded with assets that are not all valid yet.
  bool IsPending() const;
  // Loaded and no longer pending.
  bool IsReady() const;
  // Takes the file off the request queue; its callbacks then run with
  // LM_RESULT_CANCELLED and it is freed once its requester drops it.  False
  // when it is loading already, finished, or held by more than one requester.
  bool CancelLoading();
  // The file is freed as soon as only the cache holds it.
  void SetDoNotCache();

  void* GetFileData() const { return m_pData; }
  int32_t GetFileDataBytes() const { return m_DataBytes; }
  tQFAssetBlock* GetAssetBlock() { return &m_AssetBlock; }
  int32_t GetReferenceCount() const { return m_RefCount; }
  const char* GetFilename() const { return m_Filename; }
  tLMFileResult GetLoadResult() const { return m_LoadResult.load(std::memory_order_acquire); }
  tLMCustomLoadCB GetCustomLoadCB() const { return m_pCustomLoadCB; }
  tQFAssetGroup* GetAssetGroup() const { return m_pAssetGroup; }
  // True when the name matches, without regard to case.
  bool CompareFilename(const char* pFilename) const;

  static constexpr int32_t FILENAME_SIZE = 128;

 private:
  friend class tLoadingManager;
  friend class tLMFileCache;

  explicit tLMFile(const char* pFilename);

  // Under the manager's mutex.
  void IncRefLocked();
  void DecRefLocked();
  bool DoRelease();
  void AddCallback(tLMLoadReqCB pCallback, void* pUserData);

  // Read without the mutex by requesters polling IsReady while the loading
  // thread stores it.
  std::atomic<tLMFileResult> m_LoadResult;
  tLMLoadReqCBInfo* m_pCBInfo;  // first of a ring, in request order; null: none
  int32_t m_RefCount;
  tQFAssetBlock m_AssetBlock;
  tQFAssetGroup* m_pAssetGroup;
  tQFAssetGroup* m_pAssetGroup2;
  void* m_pData;
  int32_t m_DataBytes;
  bool m_bReleaseData;
  bool m_bInLMQueue;  // the manager holds a reference
  bool m_bDoNotCache;
  tLMCustomLoadCB m_pCustomLoadCB;
  void* m_pCustomLoadData;
  char m_Filename[FILENAME_SIZE];
};

// The files the manager knows.  Both lists keep the order in which files
// moved onto them, oldest first.
class tLMFileCache {
 public:
  tLMFileCache();
  ~tLMFileCache();

  // The file of that name (any case): files in use first, then unused ones.
  tLMFile* Find(const char* pFilename);
  // Takes the cache's reference of a file that has only its requester's.
  void AddFile(tLMFile* pFile);
  // Releases the oldest unused file; false when there is none.
  bool ReleaseOldest();
  void ReleaseAllUnreferenced();

 private:
  friend class tLMFile;
  friend class tLoadingManager;

  tLMFile m_RefFiles;    // head: files held by someone besides the cache
  tLMFile m_UnrefFiles;  // head: files held only by the cache
};

class tLoadingManager {
 public:
  typedef void (*tFileResultCB)(tLMFileResult Result, tLMFile* pFile, void* pUserData);

  // Shutdown destroys the manager.
  ~tLoadingManager();

  // Creates the manager into g_pLoadingManager.
  static void Init();
  // Stops the loading thread once the file in progress is done, frees what
  // the manager still holds and clears g_pLoadingManager.  Files a caller
  // still holds are freed too: nothing may use them afterwards.  As with
  // every freed file, their asset blocks go to the safe release, so the
  // assets (a screen's packages among them) are dropped by the frame-swap
  // pass three swaps later: frames drawn before may still use them.
  static void Shutdown();

  // Creates the mutex and the wake-up event and, when asynchronous, the
  // thread "Background loading".
  void Initialise(bool bAsyncLoad);

  tLMFile* LoadFile(const char* pFilename, tQFAssetGroup* pAssetGroup, tQFAssetGroup* pAssetGroup2,
                    tLMLoadReqCB pCallback, void* pUserData);
  // The returned file holds one reference for the caller (DecRef drops it).
  tLMFile* LoadFileCustom(const char* pFilename, tQFAssetGroup* pAssetGroup, tQFAssetGroup* pAssetGroup2,
                          tLMCustomLoadCB pLoadFn, void* pLoadFnData, tLMLoadReqCB pCallback, void* pUserData);
  // Main thread: calls the callbacks of finished requests, in order, up to
  // the first file that is still pending.
  void Update();
  bool CancelFileLoad(tLMFile* pFile);
  // A file is loading or queued (files waiting for their callbacks do not count).
  bool AreFileLoadsPending();
  // The loading thread has nothing queued and waits for a request, holding
  // nothing: until the next request it takes no mutex.
  bool IsLoadingThreadWaiting() const { return m_bThreadWaiting.load(); }
  void FileCacheFlush();
  // Releases unused files, oldest first, until DesiredFreeMem bytes are free
  // in the engine heap; false when that cannot be reached or the mutex is
  // busy.  The other two wishes are not weighed.
  bool FileCacheReleaseFiles(int32_t DesiredFreeMem, int32_t DesiredContiguousBlock, int32_t DesiredFreeVideoMem);
  void SuspendLoading(bool bSuspend) { m_bSuspendLoading.store(bSuspend); }
  bool IsLoadingSuspended() const { return m_bSuspendLoading.load(); }
  // While held, the loading thread starts no request, and a load it is in
  // the middle of waits at its next file access, as when suspended.  A
  // headless run holds its loads while a frame runs and lets them go only
  // while the frame end waits for them (tMain::WaitForBackgroundWork): a
  // load then ends in the same frame every time, and nothing the frame reads
  // (a file's result, the mutexes a load takes) depends on how fast the
  // loading thread was.  Independent of the suspension, which the game uses
  // for its own reasons.
  void HoldLoads(bool bHold);
  bool AreLoadsHeld() const { return m_bHoldLoads.load(); }
  // On the loading thread, waits in steps of 10 ms while loading is
  // suspended or held; elsewhere it returns at once.  File functions call it
  // before touching the disc.
  static void LoadingSuspendedCheck();

  // The manager-wide callback, called after each request's own.
  void SetFileResultCB(tFileResultCB pCallback, void* pData) {
    m_pFileResultCB = pCallback;
    m_pFileResultCBData = pData;
  }

  // For the file records and the cache.
  bool LockMutex();
  bool TryLockMutex();
  void UnlockMutex();
  bool DoLockMutex(bool bForce) { return bForce ? LockMutex() : TryLockMutex(); }
  // Raises "Called from outside mutex" unless the calling thread holds the mutex.
  void CheckInsideMutex() const;
  // True when the calling thread holds the mutex.
  bool IsMutexHeld() const;
  tLMFileCache& GetCache() { return m_Cache; }

 private:
  tLoadingManager();

  static void LoadingThread(void* pData);
  void ThreadLoop();
  void LMLoadFile(tLMFile* pFile);
  void WaitWhileSuspended() const;
  bool IsLoadingThread() const;
  // Under the mutex: the manager takes its reference and the file joins the end of rList.
  void AppendHeld(tQFDLList& rList, tLMFile* pFile);
  void AppendComplete(tLMFile* pFile) { AppendHeld(m_FileReqComplete, pFile); }
  static tQFDLList* MakeRing(tQFDLList& rHead);
  void RunCallbacks(tLMFile* pFile, tLMLoadReqCBInfo* pFirst);
  void StopThread();
  void ReleaseEverything();

  bool m_bEnableAsyncLoad;
  tFileResultCB m_pFileResultCB;
  void* m_pFileResultCBData;
  tLMFile* m_pCurrentReq;
  tQFDLList m_FileReqQueue;     // head of a ring of nodes whose data is a tLMFile
  tQFDLList m_FileReqComplete;  // likewise
  tQFMutex* m_pMutex;
  // Set while the mutex is held, with the holder beside it, so that the
  // checks of one thread are not confused by the other thread's locking.
  std::atomic<bool> m_bDebugIsMutexLocked;
  std::atomic<const void*> m_pMutexOwner;
  tLMFileCache m_Cache;
  tQFThread* m_pThread;
  tQFEvent* m_pEvent;
  // Read without the mutex by both threads.
  std::atomic<bool> m_bThreadRunning;
  std::atomic<bool> m_bThreadWaiting;
  std::atomic<bool> m_bExitThread;
  std::atomic<bool> m_bSuspendLoading;
  std::atomic<bool> m_bHoldLoads;
};

extern tLoadingManager* g_pLoadingManager;

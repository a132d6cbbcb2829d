/*
 * Drives the loading manager through real requests, with host-side files standing in for the disc,
 * and checks results, callbacks and reference counts. Custom loads run RunLoader, which a Loader
 * record steers and which writes back what it saw on the loading thread. A Gate can park that
 * thread, so a test can queue, cancel or pause work at a known moment. Callbacks arrive through
 * Record when the main thread calls Update, and collect in the fixture's m_Delivered. Each test
 * drops the references its requests gave it, and the fixture then shuts the manager down and
 * checks that the live asset count is back at its starting value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LoadingManager/LoadingManager.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetName.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "QFSys/MSSys.h"
#include "QFThread/QFThread.h"
#include "Support/FileLayerFixture.h"
#include "Support/TestAssets.h"
#include "Support/TestPackages.h"
#include "Support/WaitFor.h"
#include "XQMem/XQMem.h"

namespace {

// A gate a custom loader can be held at until the test opens it.
class Gate {
 public:
  // Runs on the loading thread: it announces the arrival, then sleeps until Open. The wait tests
  // m_bOpen first, so a gate opened beforehand lets the thread straight through. Neither flag is
  // ever reset, so a gate holds only once and a repeated test pass needs a new one.
  void Arrive() {
    std::unique_lock<std::mutex> Lock(m_Mutex);
    m_bReached = true;
    m_Cond.notify_all();
    m_Cond.wait(Lock, [&] { return m_bOpen; });
  }
  // The limit only ends a hang (see WaitFor).
  bool WaitReached() {
    std::unique_lock<std::mutex> Lock(m_Mutex);
    // The predicate form answers with the flag itself, so an arrival that came before this call
    // counts at once, and a timeout gives false.
    const bool bReached = m_Cond.wait_for(Lock, kWaitForLimit, [&] { return m_bReached; });
    if (!bReached) std::fprintf(stderr, "Gate: never reached: the loading thread is taken to hang\n");
    return bReached;
  }
  void Open() {
    std::lock_guard<std::mutex> Lock(m_Mutex);
    m_bOpen = true;
    m_Cond.notify_all();
  }

 private:
  // Guards both flags, which the loading thread and the test thread share.
  std::mutex m_Mutex;
  std::condition_variable m_Cond;
  bool m_bReached = false;
  bool m_bOpen = false;
};

// What a custom loader does; passed as its loader data.
struct Loader {
  // Null lets the load run without stopping. The gate is only pointed to, so it has to outlive the
  // load.
  Gate* m_pGate = nullptr;
  tLMFileResult m_Result = LM_RESULT_LOADED;
  // A test asset of this name is made in the request's group and put in the
  // file's block; with m_bDefer it is finalised by the next frame, not at once.
  const char* m_pAssetName = nullptr;  // the load's number is appended
  bool m_bDefer = false;
  // Requested from inside the load into m_pInnerGroup (no callback; the
  // reference is dropped).
  const char* m_pInnerRequest = nullptr;
  // May stay null, in which case the inner request is made without a group.
  tQFAssetGroup* m_pInnerGroup = nullptr;
  // Atomic because a load may still be running on the loading thread while a test looks. The plain
  // members below have no such protection, so read them only after the load's callback has been
  // delivered.
  std::atomic<int32_t> m_Calls{0};
  std::atomic<const void*> m_pThread{nullptr};
  tQFAssetGroup* m_pCurrentGroup = nullptr;
  tQFAssetGroup* m_pSecondaryGroup = nullptr;
  tLMFileResult m_InnerResult = LM_RESULT_NONE;
  std::string m_Filename;
};

// Plays the load that the Loader describes, in a fixed order: note the thread and the pool's
// groups, stop at the gate, make the asset, make the inner request, count the call. The groups are
// noted before the gate, so they show the state in which the load began.
tLMFileResult RunLoader(tLMCustomLoadParams& rParams) {
  Loader& rLoader = *static_cast<Loader*>(rParams.m_pLoadFnData);
  rLoader.m_pThread.store(tQFThread::GetCurrentThreadID());
  rLoader.m_pCurrentGroup = tQFAssetPool::GetCurrentGroup();
  rLoader.m_pSecondaryGroup = tQFAssetPool::GetSecondarySearchGroup();
  rLoader.m_Filename = rParams.m_pFilename;
  if (rLoader.m_pGate) rLoader.m_pGate->Arrive();
  if (rLoader.m_pAssetName) {
    // m_Calls goes up only at the end of a load, so the first load of "deferred" makes "deferred0"
    // and a second one "deferred1".
    const std::string Name = rLoader.m_pAssetName + std::to_string(rLoader.m_Calls.load());
    tQFAsset* pAsset = TestAsset::GetAssetType()->DoCreate(Name.c_str());
    rParams.m_pAssetGroup->InsertAsset(*pAsset);
    // This reference is not dropped here. It has to go when the file is freed, or the live count
    // checked in TearDown stays too high.
    pAsset->IncRef();
    rParams.m_pAssetBlock->SetAssetBlock(1, rParams.m_pAssetGroup, rParams.m_pFilename, 0);
    rParams.m_pAssetBlock->AddAsset(pAsset);
    // A deferred asset stays unfinalised after the load has returned, which is what keeps its file
    // pending.
    if (rLoader.m_bDefer)
      tQFAsset::AddToFinaliseList(pAsset);
    else
      pAsset->Finalise();
  }
  if (rLoader.m_pInnerRequest) {
    // Made on the loading thread, this request is complete when the call returns, so the result
    // can be read on the next line. A merely queued request would still show LM_RESULT_NONE.
    tLMFile* pInner =
        g_pLoadingManager->LoadFile(rLoader.m_pInnerRequest, rLoader.m_pInnerGroup, nullptr, nullptr, nullptr);
    rLoader.m_InnerResult = pInner ? pInner->GetLoadResult() : LM_RESULT_NONE;
    if (pInner) pInner->DecRef();
  }
  // Counted last: the asset name above uses the old value, and a count of 1 means that the
  // loader's work was done once.
  ++rLoader.m_Calls;
  return rLoader.m_Result;
}

// Behaves exactly as RunLoader does but has another address, so a request with it carries a
// different callback.
tLMFileResult OtherLoader(tLMCustomLoadParams& rParams) { return RunLoader(rParams); }

// One callback as it arrived. The file pointer takes no reference, so compare it but do not follow
// it after the test has dropped its own.
struct Delivery {
  tLMFileResult m_Result;
  tLMFile* m_pFile;
  int32_t m_Tag;
  bool m_bMainThread;
  bool m_bInsideMutex;
};

// Gives each test a running manager with its own loading thread, two fresh asset groups and an
// empty delivery list. Requests made through the helpers return a file with one reference for the
// caller, who must drop it before TearDown, where a file still held at shut-down is an error.
class LoadingManagerTest : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    TestAssets_Register();
    // Static, so the numbers run on from test to test: the first test takes "lm1" and "lm2", the
    // next "lm3" and "lm4". TearDown does not remove the groups, so a counter that restarted would
    // ask for names already taken.
    static int32_t s_Counter = 0;
    char Name[32];
    std::snprintf(Name, sizeof(Name), "lm%d", ++s_Counter);
    m_pGroup = tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName(Name), false, false);
    ASSERT_NE(m_pGroup, nullptr);
    std::snprintf(Name, sizeof(Name), "lm%d", ++s_Counter);
    m_pOtherGroup = tQFAssetPool::GetRoot()->CreateGroup(tQFAssetName(Name), false, false);
    tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
    // The baseline for TearDown, taken before the manager can load anything.
    m_LiveAssets = TestAsset::s_Live;
    TestLoadControl::s_EndLoad = true;
    m_pMainThread = tQFThread::GetCurrentThreadID();
    // Set before the manager starts, because Record reaches the test through this pointer alone.
    s_pTest = this;
    tLoadingManager::Init();
    // True gives the manager its own loading thread; with false, loads run on the thread that
    // requests them.
    g_pLoadingManager->Initialise(true);
    EXPECT_STREQ(MSSys_GetProtectedLabel(MSSYS_PROTECT_LOADING), "Loading Manager");
  }

  // The order matters: the manager goes first and so lets go of its cached files, then frames are
  // presented, and only then are the live assets counted.
  void TearDown() override {
    tLoadingManager::Shutdown();
    EXPECT_EQ(g_pLoadingManager, nullptr);
    EXPECT_EQ(MSSys_GetProtectedLabel(MSSYS_PROTECT_LOADING), nullptr);
    // Walks the list of all threads to see that the loading thread has really ended.
    for (tQFThread* p = tQFThread::GetFirstThread(); p; p = p->GetNext())
      EXPECT_STRNE(p->GetName(), "Background loading");
    EXPECT_EQ(m_Asserts.CountContaining("shut down while a file is held"), 0) << m_Asserts.Describe();
    // Assets released at shut-down survive until three frame swaps later, so a count taken before
    // these frames would still include them.
    PresentFrames(3);
    EXPECT_EQ(TestAsset::s_Live, m_LiveAssets);
    // Some tests turn this off, and the switch is static, so it would otherwise leak into the next
    // test.
    TestLoadControl::s_EndLoad = true;
    s_pTest = nullptr;
    FileLayerTest::TearDown();
  }

  // The callback given with the helpers' requests. The user data is the tag itself, not an
  // address, and is turned back into a number here. Whether the manager's mutex is held has to be
  // asked now, since it cannot be told afterwards.
  static void Record(tLMFileResult Result, tLMFile* pFile, void* pUserData) {
    s_pTest->m_Delivered.push_back({Result, pFile, static_cast<int32_t>(reinterpret_cast<intptr_t>(pUserData)),
                                    tQFThread::GetCurrentThreadID() == s_pTest->m_pMainThread,
                                    g_pLoadingManager->IsMutexHeld()});
  }
  // Packs a number into the user data pointer. The step through intptr_t widens it to pointer
  // size, and Record reverses it; the result must never be dereferenced.
  static void* Tag(int32_t Value) { return reinterpret_cast<void*>(static_cast<intptr_t>(Value)); }

  // Goes through LoadFile, so the name decides between a raw file and a package: "deferred.ast"
  // gives a file with assets, "later.dat" one with bytes.
  tLMFile* Request(const char* pName, int32_t Tag_, tQFAssetGroup* pGroup = nullptr) {
    return g_pLoadingManager->LoadFile(pName, pGroup, nullptr, Record, Tag(Tag_));
  }
  // The manager is handed the address of rLoader, so the record has to stay alive until the load
  // has run or been cancelled.
  tLMFile* RequestCustom(const char* pName, Loader& rLoader, int32_t Tag_, tLMCustomLoadCB pFn = RunLoader) {
    return g_pLoadingManager->LoadFileCustom(pName, m_pGroup, nullptr, pFn, &rLoader, Record, Tag(Tag_));
  }
  // Runs Update until Count callbacks have come (or a time limit passes).
  bool DeliverUntil(size_t Count) {
    return WaitFor([&] {
      // Update has to be called inside the wait, since that is where callbacks are delivered.
      // Count is the total since m_Delivered was last cleared, not the number of new ones.
      g_pLoadingManager->Update();
      return m_Delivered.size() >= Count;
    });
  }
  std::vector<int32_t> Tags() const {
    std::vector<int32_t> Out;
    for (const Delivery& d : m_Delivered) Out.push_back(d.m_Tag);
    return Out;
  }
  // Nothing is loading and the loading thread waits for a request: it holds
  // no mutex, so a cache release cannot find the mutex busy.
  bool WaitUntilIdle() {
    return WaitFor([&] {
      // Both conditions are needed: with no load pending, the thread may still be on its way back
      // to its wait.
      return !g_pLoadingManager->AreFileLoadsPending() && g_pLoadingManager->IsLoadingThreadWaiting();
    });
  }
  // Whether the cache still has a file of that name: a repeated request
  // finds it loaded, a new one is queued (and is then loaded and dropped).
  // Suspended meanwhile, so that the new one cannot be loaded before the look.
  bool IsCached(const char* pName, tQFAssetGroup* pGroup = nullptr, tLMCustomLoadCB pFn = nullptr,
                void* pData = nullptr) {
    // Asking has a side effect: a miss loads the file and leaves it in the cache, so a second
    // question about the same name would answer true.
    g_pLoadingManager->SuspendLoading(true);
    tLMFile* pFile = g_pLoadingManager->LoadFileCustom(pName, pGroup, nullptr, pFn, pData, nullptr, nullptr);
    // With loading suspended a new request cannot have a result yet, so any other value, even
    // LM_RESULT_NO_FILE, means that the file was already there.
    const bool bHit = pFile->GetLoadResult() != LM_RESULT_NONE;
    g_pLoadingManager->SuspendLoading(false);
    EXPECT_TRUE(WaitUntilIdle());
    // Lets the manager finish with the file and give up its own reference, so that after the
    // DecRef below only the cache can hold it.
    g_pLoadingManager->Update();
    pFile->DecRef();
    return bHit;
  }

  tQFAssetGroup* m_pGroup = nullptr;
  tQFAssetGroup* m_pOtherGroup = nullptr;
  int32_t m_LiveAssets = 0;
  const void* m_pMainThread = nullptr;
  // Filled by Record during Update and read by the test body, both on the main thread, so it needs
  // no lock.
  std::vector<Delivery> m_Delivered;
  static LoadingManagerTest* s_pTest;
};

LoadingManagerTest* LoadingManagerTest::s_pTest = nullptr;

// Counts the operations of one kind since the log was last cleared.
size_t CountDiscOps(HostDVDOp Op) {
  const std::vector<HostDVDLogEntry> Log = HostDVDGetLog();
  return static_cast<size_t>(std::count_if(Log.begin(), Log.end(), [&](const HostDVDLogEntry& e) { return e.op == Op; }));
}

TEST_F(LoadingManagerTest, RequestsForOneNameInAnyCaseShareOneLoad) {
  m_Disc.Write("Data.bin", "payload");
  RefreshDisc();
  Gate Hold;
  Loader Blocker;
  Blocker.m_pGate = &Hold;
  // Keeps the loading thread busy, so that both requests below are made before the file can be
  // loaded.
  tLMFile* pBlock = RequestCustom("blocker", Blocker, 0);
  ASSERT_TRUE(Hold.WaitReached());
  // Cleared once the blocker is parked, so that the single Open counted below can only come from
  // the shared load.
  HostDVDClearLog();

  tLMFile* pFirst = Request("Data.bin", 1);
  tLMFile* pSecond = Request("DATA.BIN", 2);
  EXPECT_EQ(pFirst, pSecond);
  EXPECT_EQ(pFirst->GetReferenceCount(), 4);  // cache, manager, two requesters
  EXPECT_TRUE(g_pLoadingManager->AreFileLoadsPending());
  Hold.Open();

  // Three callbacks for two loads: the blocker's, and one for each of the two requests that share
  // a file.
  ASSERT_TRUE(DeliverUntil(3));
  EXPECT_EQ(Tags(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(m_Delivered[1].m_pFile, pFirst);
  EXPECT_EQ(m_Delivered[2].m_Result, LM_RESULT_LOADED);
  EXPECT_EQ(CountDiscOps(HostDVDOp::Open), 1u);
  EXPECT_FALSE(g_pLoadingManager->AreFileLoadsPending());
  for (const Delivery& d : m_Delivered) {
    EXPECT_TRUE(d.m_bMainThread);
    EXPECT_FALSE(d.m_bInsideMutex);
  }
  // Release builds print no load lines. The printed name has the spelling of the first request,
  // not the second.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_NE(m_Asserts.Printed().find("LM Data.bin Load\n"), std::string::npos);
    EXPECT_NE(m_Asserts.Printed().find("LM Data.bin End\n"), std::string::npos);
  }
  pBlock->DecRef();
  pFirst->DecRef();
  pSecond->DecRef();
}

TEST_F(LoadingManagerTest, ACachedFileIsSharedAndItsCallbackRunsAtTheNextUpdate) {
  Loader Load;
  tLMFile* pFile = RequestCustom("screens", Load, 1);
  ASSERT_TRUE(DeliverUntil(1));
  pFile->DecRef();
  EXPECT_EQ(pFile->GetReferenceCount(), 1);  // only the cache

  tLMFile* pAgain = RequestCustom("SCREENS", Load, 2);
  EXPECT_EQ(pAgain, pFile);
  // The file is already loaded, yet nothing is called back from inside the request; the callback
  // waits for Update.
  EXPECT_EQ(m_Delivered.size(), 1u);
  g_pLoadingManager->Update();
  ASSERT_EQ(m_Delivered.size(), 2u);
  EXPECT_EQ(m_Delivered[1].m_Result, LM_RESULT_LOADED);
  EXPECT_EQ(m_Delivered[1].m_pFile, pFile);
  EXPECT_EQ(Load.m_Calls, 1);
  // The cache and pAgain. The manager's own reference is gone once the callback has been
  // delivered.
  EXPECT_EQ(pFile->GetReferenceCount(), 2);
  pAgain->DecRef();
}

// A missing file is an answer, not a silence: its callback still comes, with LM_RESULT_NO_FILE,
// zero bytes and a null data pointer.
TEST_F(LoadingManagerTest, RawFilesGiveTheirBytesOrNoFile) {
  m_Disc.Write("text/table.dat", std::string("\x01\x02\x03\x04\x05", 5));
  RefreshDisc();
  struct Case {
    const char* m_pName;
    tLMFileResult m_Result;
    int32_t m_Bytes;
  };
  const Case Cases[] = {{"text/table.dat", LM_RESULT_LOADED, 5}, {"text/missing.dat", LM_RESULT_NO_FILE, 0}};
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.m_pName);
    // DeliverUntil(1) counts from the start of the list, so a delivery left from the previous case
    // would end the wait too early.
    m_Delivered.clear();
    tLMFile* pFile = Request(c.m_pName, 1);
    ASSERT_TRUE(DeliverUntil(1));
    EXPECT_EQ(m_Delivered[0].m_Result, c.m_Result);
    EXPECT_EQ(pFile->GetLoadResult(), c.m_Result);
    EXPECT_EQ(pFile->IsReady(), c.m_Result == LM_RESULT_LOADED);
    EXPECT_EQ(pFile->GetFileDataBytes(), c.m_Bytes);
    if (c.m_Bytes) {
      ASSERT_NE(pFile->GetFileData(), nullptr);
      EXPECT_EQ(std::memcmp(pFile->GetFileData(), "\x01\x02\x03\x04\x05", 5), 0);
    } else {
      EXPECT_EQ(pFile->GetFileData(), nullptr);
    }
    pFile->DecRef();
  }
}

TEST_F(LoadingManagerTest, AFileWithUnfinalisedAssetsHoldsBackLaterCallbacks) {
  m_Disc.Write("later.dat", "x");
  const std::vector<uint8_t> Package = TestPackage("set QFAS\nasset TAST \"pkgasset\"\n  u32 7\n");
  m_Disc.WriteBytes("deferred.ast", Package.data(), Package.size());
  RefreshDisc();
  // The asset is finalised at the end of the frame: made by a custom loader,
  // or by a package whose asset's EndLoad answers false.
  for (const bool bPackage : {false, true}) {
    SCOPED_TRACE(bPackage ? "package" : "custom");
    m_Delivered.clear();
    Loader Slow;
    Slow.m_pAssetName = "deferred";
    Slow.m_bDefer = true;
    // Makes the package's asset wait for finalisation. The custom pass gets the same effect from
    // m_bDefer instead.
    TestLoadControl::s_EndLoad = false;
    tLMFile* pSlow = bPackage ? Request("deferred.ast", 1, m_pGroup) : RequestCustom("slow", Slow, 1);
    tLMFile* pLater = Request("later.dat", 2);
    // Loading and being ready are different things: no load is pending any more, yet the first
    // file still is, because its asset is not finalised.
    ASSERT_TRUE(WaitFor([&] { return !g_pLoadingManager->AreFileLoadsPending(); }));
    // Nothing may come out although the second file is ready, as that would put callback 2 before
    // callback 1.
    for (int i = 0; i < 3; ++i) g_pLoadingManager->Update();
    EXPECT_TRUE(m_Delivered.empty());
    EXPECT_TRUE(pSlow->IsPending());
    EXPECT_FALSE(pSlow->IsReady());
    EXPECT_TRUE(pLater->IsReady());

    // Does by hand what the end of a frame would do; no frame is presented in this test.
    tQFAsset::FlushFinaliseList();
    EXPECT_TRUE(pSlow->IsReady());
    g_pLoadingManager->Update();
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 2}));
    ASSERT_NE(pSlow->GetAssetBlock()->GetAsset(0), nullptr);
    EXPECT_EQ(pSlow->GetAssetBlock()->GetAsset(0)->GetGroup(), m_pGroup);
    pSlow->DecRef();
    pLater->DecRef();
    // Empties the cache, so the second pass loads "later.dat" again and does not find it ready
    // from the first.
    g_pLoadingManager->FileCacheFlush();
  }
}

TEST_F(LoadingManagerTest, PackagesLoadIntoTheFilesGroupOnTheLoadingThreadOnly) {
  const std::vector<uint8_t> Good = TestPackage("set QFAS\nasset TAST \"box\"\n  u32 42\n");
  m_Disc.WriteBytes("models/box.ast", Good.data(), Good.size());
  // Cut in half: the file exists but is not a whole package, and is expected to give the same
  // result as a missing one.
  m_Disc.WriteBytes("models/cut.ast", Good.data(), Good.size() / 2);
  m_Disc.Write("models/junk.ast", "not a package at all");
  RefreshDisc();
  Loader Before, After;
  // Requested without a group, Before and After note the loading thread's own groups on either
  // side of the package loads. If a package load, even a failed one, left its group set, After
  // would show it.
  tLMFile* pBefore = g_pLoadingManager->LoadFileCustom("before", nullptr, nullptr, RunLoader, &Before, Record, Tag(0));
  ASSERT_TRUE(DeliverUntil(1));
  tQFAssetGroup* pMainGroup = tQFAssetPool::GetCurrentGroup();
  tQFAssetGroup* pSecondary = tQFAssetPool::GetSecondarySearchGroup();

  struct Case {
    const char* m_pName;
    tLMFileResult m_Result;
  };
  // The first two names have no extension and still mean packages: "models/box" finds
  // "models/box.ast". The third shows that the extension may be in upper case.
  const Case Cases[] = {{"models/box", LM_RESULT_LOADED},
                        {"models/missing", LM_RESULT_NO_FILE},
                        {"models/cut.AST", LM_RESULT_NO_FILE},
                        {"models/junk.ast", LM_RESULT_NO_FILE}};
  std::vector<tLMFile*> Files;
  int32_t Tag_ = 1;
  for (const Case& c : Cases) Files.push_back(g_pLoadingManager->LoadFile(c.m_pName, m_pGroup, m_pOtherGroup, Record, Tag(Tag_++)));
  tLMFile* pAfter = g_pLoadingManager->LoadFileCustom("after", nullptr, nullptr, RunLoader, &After, Record, Tag(Tag_++));
  // Before, the four cases and After make six.
  ASSERT_TRUE(DeliverUntil(6));
  EXPECT_EQ(Tags(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  for (size_t i = 0; i < std::size(Cases); ++i) {
    SCOPED_TRACE(Cases[i].m_pName);
    // Shifted by one because delivery 0 belongs to Before.
    EXPECT_EQ(m_Delivered[i + 1].m_Result, Cases[i].m_Result);
  }
  tQFAsset* pBox = Files[0]->GetAssetBlock()->GetAsset(0);
  ASSERT_NE(pBox, nullptr);
  EXPECT_EQ(pBox->GetGroup(), m_pGroup);
  EXPECT_TRUE(Files[0]->IsReady());
  // Both groups are back as they were, on both threads.
  EXPECT_EQ(tQFAssetPool::GetCurrentGroup(), pMainGroup);
  EXPECT_EQ(tQFAssetPool::GetSecondarySearchGroup(), pSecondary);
  EXPECT_EQ(After.m_pCurrentGroup, Before.m_pCurrentGroup);
  EXPECT_EQ(After.m_pSecondaryGroup, Before.m_pSecondaryGroup);
  for (tLMFile* p : Files) p->DecRef();
  pBefore->DecRef();
  pAfter->DecRef();
}

TEST_F(LoadingManagerTest, CancellingAQueuedFile) {
  Gate Hold;
  Loader Blocker;
  Blocker.m_pGate = &Hold;
  // With the loading thread parked here, the requests that follow stay queued and can be cancelled
  // at leisure.
  tLMFile* pBlock = RequestCustom("blocker", Blocker, 0);
  ASSERT_TRUE(Hold.WaitReached());

  // The file being loaded cannot be cancelled.
  EXPECT_FALSE(pBlock->CancelLoading());

  // A queued file held by two requesters cannot either.
  Loader Shared;
  tLMFile* pShared = RequestCustom("shared", Shared, 1);
  tLMFile* pShared2 = RequestCustom("shared", Shared, 2);
  // Refused because cancelling would also take the file from the other requester. Both of its
  // callbacks still come, which is why four are awaited below.
  EXPECT_FALSE(g_pLoadingManager->CancelFileLoad(pShared));
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains(
      "5^;Cancelling loading of LMFile with multiple references not currently supported\nFile: shared"));

  // One held by one requester is cancelled: it is never loaded.
  Loader Lone;
  tLMFile* pLone = RequestCustom("lone", Lone, 3);
  EXPECT_TRUE(pLone->CancelLoading());
  EXPECT_EQ(pLone->GetLoadResult(), LM_RESULT_CANCELLED);
  Hold.Open();
  ASSERT_TRUE(DeliverUntil(4));
  EXPECT_EQ(Lone.m_Calls, 0);
  // Looked up by tag, so the test does not depend on where the cancelled file's callback falls
  // among the others.
  const auto It = std::find_if(m_Delivered.begin(), m_Delivered.end(), [](const Delivery& d) { return d.m_Tag == 3; });
  ASSERT_NE(It, m_Delivered.end());
  EXPECT_EQ(It->m_Result, LM_RESULT_CANCELLED);
  EXPECT_EQ(pLone->GetReferenceCount(), 2);
  pLone->DecRef();  // freed: a new request loads afresh
  EXPECT_FALSE(IsCached("lone", m_pGroup, RunLoader, &Lone));
  // The one call comes from IsCached just above, whose request was a miss and so ran the loader.
  EXPECT_EQ(Lone.m_Calls, 1);
  for (tLMFile* p : {pBlock, pShared, pShared2}) p->DecRef();
}

// The first request's group and loader stay with the file. A later request that differs gets the
// same file and, except in release builds, a message.
TEST_F(LoadingManagerTest, ARepeatedRequestKeepsTheStoredGroupAndLoader) {
  Loader Load;
  tLMFile* pFile = RequestCustom("menu", Load, 1);
  struct Case {
    tQFAssetGroup* m_pGroup;
    tLMCustomLoadCB m_pFn;
    const char* m_pAssert;
  };
  const Case Cases[] = {
      {m_pOtherGroup, RunLoader,
       "6;Repeat file load request has different asset group.\nThe new asset group will be ignored.\nFile: menu"},
      {m_pGroup, OtherLoader,
       "6;Repeat file load request has different custom loading callback.\nThe new callback will be ignored.\n"
       "File: menu"},
  };
  for (const Case& c : Cases) {
    m_Asserts.Clear();
    // Passes no callback, so only the first request is delivered and DeliverUntil(1) below is
    // enough.
    tLMFile* pAgain = g_pLoadingManager->LoadFileCustom("menu", c.m_pGroup, nullptr, c.m_pFn, &Load, nullptr, nullptr);
    EXPECT_EQ(pAgain, pFile);
    EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains(c.m_pAssert)) << m_Asserts.Describe();
    EXPECT_EQ(pFile->GetAssetGroup(), m_pGroup);
    EXPECT_EQ(pFile->GetCustomLoadCB(), &RunLoader);
    pAgain->DecRef();
  }
  ASSERT_TRUE(DeliverUntil(1));
  EXPECT_EQ(Load.m_Calls, 1);
  pFile->DecRef();
}

// Suspending the loads (the game's own pause, while a movie plays) and
// holding them (a headless frame, whose loads run only at its end) each keep
// a load under way at its next file operation and a queued request waiting,
// until let go; neither ever holds the main thread.
TEST_F(LoadingManagerTest, SuspensionAndHoldKeepTheLoadingThreadAtItsNextFileOperation) {
  m_Disc.Write("first.dat", "1");
  m_Disc.Write("second.dat", "2");
  RefreshDisc();
  const struct {
    const char* m_pName;
    void (*m_pPause)(bool bPause);
    bool (*m_pPaused)();
  } kWays[] = {
      {"suspended", [](bool b) { g_pLoadingManager->SuspendLoading(b); },
       [] { return g_pLoadingManager->IsLoadingSuspended(); }},
      {"held", [](bool b) { g_pLoadingManager->HoldLoads(b); }, [] { return g_pLoadingManager->AreLoadsHeld(); }},
  };
  for (const auto& Way : kWays) {
    SCOPED_TRACE(Way.m_pName);
    m_Delivered.clear();
    // Both passes use the same names. Were "steps" still cached, its loader would not run again
    // and the gate would never be reached.
    g_pLoadingManager->FileCacheFlush();
    // Made anew for each pass, because a gate that has been opened stays open.
    struct Steps {
      Gate m_Hold;
      std::atomic<int32_t> m_Step{0};
    } S;
    // Captures nothing, so it converts to the plain function pointer the manager takes; its state
    // comes through the loader data.
    auto Fn = [](tLMCustomLoadParams& rParams) {
      Steps& s = *static_cast<Steps*>(rParams.m_pLoadFnData);
      s.m_Step = 1;
      s.m_Hold.Arrive();
      s.m_Step = 2;
      const bool bExists = QFFile_Exists("second.dat");  // waits here while paused
      s.m_Step = 3;
      return bExists ? LM_RESULT_LOADED : LM_RESULT_ERROR;
    };
    tLMFile* pFile = g_pLoadingManager->LoadFileCustom("steps", nullptr, nullptr, Fn, &S, Record, Tag(1));
    ASSERT_TRUE(S.m_Hold.WaitReached());
    // Paused while the loader is parked at the gate, so the pause is surely in force when the
    // loader gets to its file operation.
    Way.m_pPause(true);
    EXPECT_TRUE(Way.m_pPaused());
    tLMFile* pQueued = Request("first.dat", 2);
    S.m_Hold.Open();
    ASSERT_TRUE(WaitFor([&] { return S.m_Step.load() == 2; }));
    // Held from here on for as long as loading is paused; the pause only
    // gives a loading thread that is not held the time to show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Step 3 would mean that the file operation went through despite the pause.
    EXPECT_EQ(S.m_Step.load(), 2);
    g_pLoadingManager->Update();
    EXPECT_TRUE(m_Delivered.empty());
    EXPECT_TRUE(g_pLoadingManager->AreFileLoadsPending());

    Way.m_pPause(false);
    EXPECT_FALSE(Way.m_pPaused());
    ASSERT_TRUE(DeliverUntil(2));
    EXPECT_EQ(S.m_Step.load(), 3);
    EXPECT_EQ(m_Delivered[0].m_Result, LM_RESULT_LOADED);
    EXPECT_EQ(m_Delivered[1].m_Result, LM_RESULT_LOADED);

    // The main thread is never held.
    Way.m_pPause(true);
    // If the pause caught the main thread too, this call would never return, as the line that
    // lifts it comes after.
    EXPECT_TRUE(QFFile_Exists("first.dat"));
    Way.m_pPause(false);
    pFile->DecRef();
    pQueued->DecRef();
  }
}

TEST_F(LoadingManagerTest, ReleasingCachedFilesFreesTheOldestUnusedFirst) {
  // 96 KiB is 98304 bytes. The second target below asks for 147456 more than was free: b.bin alone
  // falls short, b.bin and c.bin together give 196608, so a.bin can stay.
  constexpr int32_t kBytes = 96 * 1024;
  const std::string Contents(kBytes, 'z');
  for (const char* pName : {"a.bin", "b.bin", "c.bin"}) m_Disc.Write(pName, Contents);
  RefreshDisc();
  tLMFile* pA = Request("a.bin", 1);
  tLMFile* pB = Request("b.bin", 2);
  tLMFile* pC = Request("c.bin", 3);
  ASSERT_TRUE(DeliverUntil(3));
  // Unused in the order b, c, a.
  pB->DecRef();
  pC->DecRef();
  pA->DecRef();
  // A release gives up if the mutex is busy, so the loading thread has to be at rest first.
  ASSERT_TRUE(WaitUntilIdle());

  const int32_t Free = tXQMem::AmountFree(XQMEM_NORMAL, false);
  // This target is already met, so the call succeeds without having to free anything.
  EXPECT_TRUE(g_pLoadingManager->FileCacheReleaseFiles(Free, 0x280000, 0));
  // Two files' worth more: b and c go, a stays.
  EXPECT_TRUE(g_pLoadingManager->FileCacheReleaseFiles(Free + kBytes + kBytes / 2, 0x280000, 0));
  // Asked before the other two, whose misses load them into the cache again.
  EXPECT_TRUE(IsCached("a.bin"));
  EXPECT_FALSE(IsCached("b.bin"));
  EXPECT_FALSE(IsCached("c.bin"));

  // Nothing meets an impossible target; every unused file goes trying.
  EXPECT_FALSE(g_pLoadingManager->FileCacheReleaseFiles(INT32_MAX, 0, 0));
  EXPECT_FALSE(IsCached("a.bin"));
}

TEST_F(LoadingManagerTest, ReleasingCachedFilesNeverWaitsForTheMutex) {
  // No such file is written to the disc; the failed result is cached like any other.
  tLMFile* pFile = Request("nothing.dat", 1);
  ASSERT_TRUE(DeliverUntil(1));
  pFile->DecRef();
  std::atomic<bool> bHeld{false}, bDone{false};
  // A second thread takes the mutex and keeps it until bDone, so the release below is certain to
  // find it busy.
  std::thread Holder([&] {
    g_pLoadingManager->LockMutex();
    bHeld = true;
    while (!bDone) std::this_thread::yield();
    g_pLoadingManager->UnlockMutex();
  });
  ASSERT_TRUE(WaitFor([&] { return bHeld.load(); }));
  // Has to return at once with false. If it waited for the mutex, bDone would never be set and the
  // test would hang.
  EXPECT_FALSE(g_pLoadingManager->FileCacheReleaseFiles(INT32_MAX, 0, 0));
  bDone = true;
  Holder.join();
  EXPECT_TRUE(IsCached("nothing.dat"));
}

TEST_F(LoadingManagerTest, DroppingReferences) {
  Loader Load;
  tLMFile* pKept = RequestCustom("kept", Load, 1);
  tLMFile* pGone = RequestCustom("gone", Load, 2);
  // Decides what the last drop does: this file is freed, while "kept" stays behind with the
  // cache's reference.
  pGone->SetDoNotCache();
  ASSERT_TRUE(DeliverUntil(2));
  EXPECT_EQ(pKept->GetReferenceCount(), 2);

  pKept->DecRef();  // to 1: cached, unused
  EXPECT_EQ(pKept->GetReferenceCount(), 1);
  // The probe takes a reference and drops it again, so the count is still 1 for the extra DecRef
  // below.
  EXPECT_TRUE(IsCached("kept", m_pGroup, RunLoader, &Load));

  // A second drop by the same holder would take the cache's reference.
  m_Asserts.Clear();
  pKept->DecRef();
  EXPECT_EQ(m_Asserts.CountContaining("5^;Calling DecRef but ref count already 0"), ORBIAN_RELEASE_BUILD ? 0 : 1);
  // The extra drop is refused and the count stays at 1, in release builds too; only the message is
  // left out there.
  EXPECT_EQ(pKept->GetReferenceCount(), 1);
  EXPECT_TRUE(IsCached("kept", m_pGroup, RunLoader, &Load));

  pGone->DecRef();  // do-not-cache: freed at once
  EXPECT_FALSE(IsCached("gone", m_pGroup, RunLoader, &Load));

  g_pLoadingManager->FileCacheFlush();
  EXPECT_FALSE(IsCached("kept", m_pGroup, RunLoader, &Load));
}

TEST_F(LoadingManagerTest, RequestsFromTheLoadingThreadLoadAtOnce) {
  m_Disc.Write("inner.dat", "inner");
  RefreshDisc();
  Loader Outer;
  Outer.m_pInnerRequest = "inner.dat";
  tLMFile* pOuter = RequestCustom("outer", Outer, 1);
  ASSERT_TRUE(DeliverUntil(1));
  // The outer loader read this straight after its request, so the inner file was loaded before the
  // outer load had finished.
  EXPECT_EQ(Outer.m_InnerResult, LM_RESULT_LOADED);
  EXPECT_NE(Outer.m_pThread.load(), m_pMainThread);
  EXPECT_TRUE(IsCached("inner.dat"));
  pOuter->DecRef();
}

// A package that a load on the loading thread requests (as a screen's
// "loadasset" does) is owned by the cache once delivered; the manager's
// shut-down frees its file, whose assets go by the safe release.
TEST_F(LoadingManagerTest, APackageRequestedInsideALoadGoesWithTheManager) {
  const std::vector<uint8_t> Package = TestPackage("set QFAS\nasset TAST \"innerpic\"\n  u32 5\n");
  m_Disc.WriteBytes("inner.ast", Package.data(), Package.size());
  RefreshDisc();
  Loader Outer;
  Outer.m_pInnerRequest = "inner.ast";
  Outer.m_pInnerGroup = m_pGroup;
  tLMFile* pOuter = RequestCustom("outer", Outer, 1);
  ASSERT_TRUE(DeliverUntil(1));
  EXPECT_EQ(Outer.m_InnerResult, LM_RESULT_LOADED);
  tQFAsset* pPic = m_pGroup->FindAsset("innerpic", TestAsset::TypeID);
  ASSERT_NE(pPic, nullptr);
  // FindAsset handed out a reference of its own, which would otherwise keep the asset alive past
  // the shut-down.
  pPic->DecRef();
  pOuter->DecRef();
  // Only the cache holds the package: frames do not drop it.
  PresentFrames(3);
  EXPECT_EQ(TestAsset::s_Live, m_LiveAssets + 1);

  tLoadingManager::Shutdown();
  EXPECT_EQ(m_Asserts.CountContaining("shut down while a file is held"), 0) << m_Asserts.Describe();
  // Frames drawn before the shut-down may still use the assets: they go
  // three frame swaps later, not at once.
  EXPECT_EQ(TestAsset::s_Live, m_LiveAssets + 1);
  PresentFrames(3);
  EXPECT_EQ(TestAsset::s_Live, m_LiveAssets);
  // TearDown shuts a manager down itself, so the test leaves a running one behind.
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
}

TEST_F(LoadingManagerTest, ANameTooLongForTheRecordIsNeitherLoadedNorCached) {
  // 123 letters and ".dat" make 127 characters, a length that still loads, as the end of the test
  // shows. One more, 128, is too long.
  const std::string Prefix = std::string(123, 'n') + ".dat";
  m_Disc.Write(Prefix, "short");
  RefreshDisc();
  const std::string Long = Prefix + "x";
  tLMFile* pLong = Request(Long.c_str(), 1);
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains("5;tLMFile filename buffer too small"));
  tLMFile* pLong2 = Request(Long.c_str(), 2);
  // Requests for one name normally share a file. These two do not, because a file whose name did
  // not fit cannot be found again by name.
  EXPECT_NE(pLong, pLong2);
  ASSERT_TRUE(DeliverUntil(2));
  EXPECT_EQ(m_Delivered[0].m_Result, LM_RESULT_NO_FILE);
  EXPECT_EQ(m_Delivered[1].m_Result, LM_RESULT_NO_FILE);
  EXPECT_EQ(pLong->GetFileData(), nullptr);
  pLong->DecRef();
  pLong2->DecRef();

  // The cut name is another file, loaded for its own request.
  tLMFile* pShort = Request(Prefix.c_str(), 3);
  ASSERT_TRUE(DeliverUntil(3));
  EXPECT_EQ(m_Delivered[2].m_Result, LM_RESULT_LOADED);
  // The five bytes of "short".
  EXPECT_EQ(pShort->GetFileDataBytes(), 5);
  pShort->DecRef();
}

TEST_F(LoadingManagerTest, ASynchronousManagerLoadsOnTheCallingThread) {
  // Replaces the fixture's manager with one that has no loading thread.
  tLoadingManager::Shutdown();
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(false);
  Loader Load;
  tLMFile* pFile = RequestCustom("sync", Load, 1);
  // The load has already run inside the request, but its callback still waits for Update.
  EXPECT_EQ(Load.m_Calls, 1);
  EXPECT_EQ(Load.m_pThread.load(), m_pMainThread);
  EXPECT_TRUE(m_Delivered.empty());
  g_pLoadingManager->Update();
  EXPECT_EQ(Tags(), (std::vector<int32_t>{1}));
  pFile->DecRef();

  m_Asserts.Clear();
  // A repeated Init or Initialise is reported. The single Shutdown in TearDown still has to leave
  // no manager behind.
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(false);
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains("6^;Init already called"));
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains("6^;Initialise already called"));
}

// Requests, cancels and drops at random, with frames in between; every
// callback comes exactly once and each name's callbacks in request order.
TEST_F(LoadingManagerTest, StressKeepsEveryCallbackAndItsOrder) {
  constexpr int32_t kNames = 40;
  constexpr int32_t kRequests = 500;
  std::vector<std::string> Names;
  for (int32_t i = 0; i < kNames; ++i) {
    Names.push_back("file" + std::to_string(i) + ".dat");
    // Every third name, from file0 to file39, is left unwritten: 14 of the 40 requests' names end
    // in LM_RESULT_NO_FILE, and these callbacks must come too.
    if (i % 3) m_Disc.Write(Names.back(), std::string(static_cast<size_t>(64 + i), 'a'));
  }
  RefreshDisc();
  // Shared by all requests for the same custom name and declared outside the loop, so the records
  // outlive every load. The first two request files that do exist, as neither 1 nor 2 is divisible
  // by 3.
  Loader Customs[4];
  Customs[0].m_pInnerRequest = "file1.dat";
  Customs[1].m_pInnerRequest = "file2.dat";
  Customs[2].m_pAssetName = "stress_a";
  Customs[2].m_bDefer = true;
  Customs[3].m_pAssetName = "stress_b";

  // The fixed seed repeats the same requests and choices in every run; only the timing between the
  // threads varies.
  std::mt19937 Random(12345);
  std::vector<std::pair<tLMFile*, int32_t>> Held;  // file, tag
  // Indexed by tag: one name is added per request, in tag order.
  std::vector<std::string> NameOfTag;
  for (int32_t Tag_ = 0; Tag_ < kRequests; ++Tag_) {
    // Gives 0 to 43: below 40 picks a disc file, 40 to 43 a custom one, so 41 means "custom1".
    const int32_t Pick = static_cast<int32_t>(Random() % (kNames + 4));
    tLMFile* pFile;
    if (Pick >= kNames) {
      const std::string Name = "custom" + std::to_string(Pick - kNames);
      NameOfTag.push_back(Name);
      pFile = RequestCustom(Name.c_str(), Customs[Pick - kNames], Tag_);
    } else {
      NameOfTag.push_back(Names[static_cast<size_t>(Pick)]);
      pFile = Request(Names[static_cast<size_t>(Pick)].c_str(), Tag_);
    }
    ASSERT_NE(pFile, nullptr);
    Held.push_back({pFile, Tag_});
    // 0 cancels a random held file, 1 to 3 drop one, and 4 to 9 leave things as they are.
    const uint32_t Action = Random() % 10;
    if (Action == 0 && !Held.empty()) {
      // The answer is ignored, since a refusal is normal here: the file may be shared, loading or
      // already loaded. Whatever happens, the request still owes its callback.
      Held[Random() % Held.size()].first->CancelLoading();
    } else if (Action <= 3 && !Held.empty()) {
      const size_t Which = Random() % Held.size();
      // Dropping the file does not withdraw the request; its callback is still counted at the end.
      Held[Which].first->DecRef();
      Held.erase(Held.begin() + static_cast<long>(Which));
    }
    if (Tag_ % 5 == 0) {
      g_pLoadingManager->Update();
      PresentFrames(1);
      // The target cannot be met, so unused files are thrown out and later requests have to load
      // them again. When the mutex is busy, the call simply does nothing.
      g_pLoadingManager->FileCacheReleaseFiles(INT32_MAX, 0, 0);
    }
  }
  ASSERT_TRUE(WaitFor([&] {
    g_pLoadingManager->Update();
    // Frames finalise the deferred assets of "custom2". Without them its file would stay pending
    // and hold back the callbacks behind it for good.
    PresentFrames(1);
    return m_Delivered.size() >= static_cast<size_t>(kRequests);
  }));
  // One Update more than needed, so that a surplus callback would show in the exact count that
  // follows.
  g_pLoadingManager->Update();
  ASSERT_EQ(m_Delivered.size(), static_cast<size_t>(kRequests));
  std::vector<int32_t> Seen(kRequests, 0);
  std::map<std::string, int32_t> Last;
  for (const Delivery& d : m_Delivered) {
    ASSERT_GE(d.m_Tag, 0);
    ASSERT_LT(d.m_Tag, kRequests);
    ++Seen[static_cast<size_t>(d.m_Tag)];
    const std::string& Name = NameOfTag[static_cast<size_t>(d.m_Tag)];
    auto It = Last.find(Name);
    if (It != Last.end()) {
      // Tags rise in request order, so for one name each tag must be greater than the one before.
      // Order between different names is not checked.
      EXPECT_LT(It->second, d.m_Tag) << Name;
    }
    Last[Name] = d.m_Tag;
    EXPECT_TRUE(d.m_bMainThread);
    EXPECT_FALSE(d.m_bInsideMutex);
  }
  for (int32_t Count : Seen) EXPECT_EQ(Count, 1);
  // Only the files not dropped during the loop are still in the list, so each reference is given
  // back once.
  for (auto& h : Held) h.first->DecRef();
  g_pLoadingManager->FileCacheFlush();
  EXPECT_EQ(m_Asserts.CountContaining("Called from"), 0);
  EXPECT_EQ(m_Asserts.CountContaining("LM mutex issue"), 0);
}

}  // namespace

// Heaps: the heaps over the arenas, the heap lookup, pairing checks,
// reallocation, debug features, stop-on numbers and low-memory warnings.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/OS.h"
#include "Support/AssertRecorder.h"
#include "Support/XQMemFixture.h"
#include "XQMem/XQMem.h"

namespace {

// The end of a heap's range: its end block plus an empty header.
uint8_t* HeapEnd(tXQMem_Heap* pHeap) { return Addr(pHeap->GetImpl()->m_NormMem.m_pEnd) + 28; }

}  // namespace

TEST(XQMemHeap, HeapsOverTheArenas) {
  UseEntryDebugFeatures();
  void *pMem1Start, *pMem1End, *pMem2Start, *pMem2End;
  HostOSGetMEM1Extent(&pMem1Start, &pMem1End);
  HostOSGetMEM2Extent(&pMem2Start, &pMem2End);
  tXQMem_Heap* pHeap1 = tXQMem::GetArena1Heap();
  EXPECT_EQ(Addr(pHeap1), Addr(pMem1Start));
  // HeapEnd works from the heap's end block, so this compares where the block list really ends
  // with the extent the system reports.
  EXPECT_EQ(HeapEnd(pHeap1), Addr(pMem1End) - 128) << "heap 1 leaves the top 128 bytes to the system";
  EXPECT_EQ(Addr(OSGetMEM1ArenaLo()), Addr(OSGetMEM1ArenaHi()) - 128) << "the first arena is taken";
  EXPECT_EQ(OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi()) << "the second arena is taken";
  EXPECT_EQ(tXQMem::m_pGlobalHeap_DoNotUseInCode, static_cast<tXQMem_Heap*>(g_pWIIGlobalHeap));
#if ORBIAN_RELEASE_BUILD
  // Release builds cut the second arena in two: the audio heap takes the first 0x35DC00 bytes and
  // the global heap starts exactly where it ends, with no gap or overlap.
  EXPECT_EQ(Addr(g_pAudioHeap_Area1), Addr(pMem2Start));
  EXPECT_EQ(HeapEnd(g_pAudioHeap_Area1), Addr(pMem2Start) + 0x35DC00);
  EXPECT_EQ(Addr(g_pWIIGlobalHeap), Addr(pMem2Start) + 0x35DC00);
#else
  // Development builds have no separate audio heap here, so the global heap starts at the very
  // beginning of the second arena.
  EXPECT_EQ(Addr(g_pWIIGlobalHeap), Addr(pMem2Start));
#endif
  EXPECT_TRUE(tXQMem::CheckIntegrity(true, XQMem_Heap(0)));
  EXPECT_TRUE(tXQMem::CheckIntegrity(true, XQMem_Heap(1)));
}

TEST(XQMemHeap, GetHeapTable) {
  // The rows below copy the heap pointers while the table is built, so the heaps have to exist
  // before it.
  tXQMem::GetGlobalHeap();
  struct Case {
    int32_t m_Type;
    tXQMem_Heap* m_pExpected;
  };
  // Type 0 names no heap and follows the current one, which is heap 0 at this point. Number 14 has
  // no heap of its own and falls back to the global heap, as number 3 does in development builds.
  // Memory type and alignment bits beside the number must not disturb the lookup.
  const Case Cases[] = {
    {0, g_pWIIGlobalHeap},
    {XQMem_Heap(0), g_pWIIGlobalHeap},
    {XQMem_Heap(1), tXQMem::GetArena1Heap()},
#if ORBIAN_RELEASE_BUILD
    {XQMem_Heap(3), g_pAudioHeap_Area1},
#else
    {XQMem_Heap(3), g_pWIIGlobalHeap},
#endif
    {XQMEM_NORMAL | XQMem_Heap(1) | XQMem_Align(32), tXQMem::GetArena1Heap()},
    {XQMem_Heap(14), g_pWIIGlobalHeap},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(tXQMem::GetHeap(C.m_Type), C.m_pExpected) << std::hex << C.m_Type;
    EXPECT_EQ(tXQMem::GetCurrentHeap(), 0);
  }
  // Separates two types that gave the same answer above: with heap 1 current, 0 now leads to heap
  // 1, while XQMem_Heap(0) still means the global heap.
  tXQMem::SetCurrentHeap(1);
  EXPECT_EQ(tXQMem::GetHeap(0), tXQMem::GetArena1Heap());
  EXPECT_EQ(tXQMem::GetHeap(XQMem_Heap(0)), static_cast<tXQMem_Heap*>(g_pWIIGlobalHeap));
  EXPECT_EQ(tXQMem::GetCurrentHeap(), 1);
  tXQMem::SetCurrentHeap(0);

  // Threads without a block share one current heap: a lookup by number on one
  // of them must never write it, or a claim made meanwhile on another would
  // go to the wrong heap.  This thread watches for as long as the other
  // looks, a fixed number of times.
  constexpr int kLookups = 100000;
  // Only a progress count: no other data is handed over through it, so relaxed order is enough.
  std::atomic<int> Looked{0};
  std::thread Looker([&] {
    for (int i = 0; i < kLookups; ++i) {
      tXQMem::GetHeap(XQMem_Heap(1));
      Looked.store(i + 1, std::memory_order_relaxed);
    }
  });
  // The loop ends at the first foreign number seen or once all 100,000 lookups are done, so it
  // cannot run on forever.
  bool bSawOther = false;
  while (Looked.load(std::memory_order_relaxed) < kLookups && !bSawOther) bSawOther = tXQMem::GetCurrentHeap() != 0;
  Looker.join();
  EXPECT_FALSE(bSawOther);
}

TEST(XQMemHeap, PairingOfClaimAndReleaseForms) {
  UseEntryDebugFeatures();
  // The two lists run in the same order, so a claim form and a release form belong together
  // exactly when their values are equal. Of the nine pairs three are right and six must raise.
  enum { CLAIM, NEW, NEW_ARRAY };
  enum { RELEASE, DELETE, DELETE_ARRAY };
  // Indexed by the release form alone: the text does not depend on which wrong claim form was
  // used.
  const char* const Texts[3] = {
      "9;You tried to release a block of memory using Release but claimed the memory using new. You must claim "
      "using Claim to release with Release",
      "9;You tried to release a block of memory using delete but claimed the memory using Claim or new array. You "
      "must claim using new to release with delete",
      "9;You tried to release a block of memory using delete array but claimed the memory using Claim or delete. "
      "You must claim using new array to release with delete array",
  };
  for (int ClaimForm : {CLAIM, NEW, NEW_ARRAY}) {
    for (int ReleaseForm : {RELEASE, DELETE, DELETE_ARRAY}) {
      const int32_t FreeBefore = tXQMem::FreeMem(XQMem_Heap(0));
      char* p = nullptr;
      if (ClaimForm == CLAIM) p = static_cast<char*>(tXQMem::Claim(64, XQMEM_NORMAL, __LINE__, "Pairing"));
      if (ClaimForm == NEW) p = new (XQMEM_NORMAL, __LINE__, "Pairing") char;
      if (ClaimForm == NEW_ARRAY) p = new (XQMEM_NORMAL, __LINE__, "Pairing") char[64];
      ASSERT_NE(p, nullptr);
      // Created anew for each pair, after the claim, so the count covers this one release.
      AssertRecorder Asserts;
      if (ReleaseForm == RELEASE) tXQMem::Release(p);
      if (ReleaseForm == DELETE) QFDelete(p);
      if (ReleaseForm == DELETE_ARRAY) QFDeleteArray(p);
      const bool bRight = ClaimForm == ReleaseForm;
      // Release builds do not report a wrong pair, so there all nine must stay silent.
      if (ORBIAN_RELEASE_BUILD || bRight) {
        EXPECT_EQ(Asserts.Count(), 0) << ClaimForm << " " << ReleaseForm << "\n" << Asserts.Describe();
      } else {
        ASSERT_EQ(Asserts.Count(), 1) << ClaimForm << " " << ReleaseForm;
        EXPECT_EQ(Asserts.Last().m_Message, Texts[ReleaseForm]);
        EXPECT_EQ(Asserts.Last().m_EffectiveLevel, ASSERT_FATAL);
      }
      EXPECT_EQ(tXQMem::FreeMem(XQMem_Heap(0)), FreeBefore) << "the block is released all the same";
    }
  }
}

TEST(XQMemHeap, ReleasingTwice) {
  UseEntryDebugFeatures();
  for (bool bDelete : {false, true}) {
    void* p = bDelete ? static_cast<void*>(new (XQMEM_NORMAL, __LINE__, "Twice") int64_t(5))
                      : tXQMem::Claim(100, XQMEM_NORMAL, __LINE__, "Twice");
    bDelete ? tXQMem::DeleteRelease(p, false) : tXQMem::Release(p);
    // Read after the first release, so it is the amount the second one has to leave untouched.
    const int32_t Free = tXQMem::FreeMem(XQMem_Heap(0));
    AssertRecorder Asserts;
    bDelete ? tXQMem::DeleteRelease(p, false) : tXQMem::Release(p);
    EXPECT_EQ(tXQMem::FreeMem(XQMem_Heap(0)), Free);
#if !ORBIAN_RELEASE_BUILD
    ASSERT_EQ(Asserts.Count(), 1);
    if (bDelete) {
      // The two forms report differently: only the message of DeleteRelease has the ^ mark, and
      // only Release prints the address first.
      EXPECT_EQ(Asserts.Last().m_Message,
                "7^;You tried to release a block of memory not managed by XQMem. Perhaps you have released it "
                "already?");
      EXPECT_EQ(Asserts.Printed(), "");
    } else {
      EXPECT_EQ(Asserts.Last().m_Message,
                "7;You tried to release a block of memory not managed by XQMem. Perhaps you have released it "
                "already?");
      EXPECT_EQ(Asserts.Printed().rfind("Trying to release address 0x", 0), 0u) << Asserts.Printed();
    }
#else
    EXPECT_EQ(Asserts.Count(), 0);
#endif
  }
  // Addresses that are not blocks change nothing and read nothing outside.
  int32_t Stack[4] = {};
  static int32_t s_Static[4];
  void* pRuntime = std::malloc(64);
  char* pBlock = static_cast<char*>(tXQMem::Claim(64, XQMEM_NORMAL, __LINE__, "Inner"));
  AssertRecorder Asserts;
  // Three of these lie outside the heaps and two inside a live block, one at a multiple of 4 and
  // one at an odd address. Being within a heap's range is therefore not enough to count as a
  // block.
  for (void* p : {static_cast<void*>(Stack), static_cast<void*>(s_Static), pRuntime, static_cast<void*>(pBlock + 4),
                  static_cast<void*>(pBlock + 1)}) {
    EXPECT_EQ(tXQMem::GetSize(p), 0);
    EXPECT_EQ(tXQMem::Realloc(p, 8, XQMEM_NORMAL, 1, "Foreign"), nullptr);
    tXQMem::Release(p);
  }
  // The live block still has its full size after the releases and reallocations tried on addresses
  // inside it.
  EXPECT_EQ(tXQMem::GetSize(pBlock), 64);
  tXQMem::Release(pBlock);
  std::free(pRuntime);
}

TEST(XQMemHeap, ReallocTable) {
  UseEntryDebugFeatures();
  TestHeapFixture Heap(256 * 1024);
  AssertRecorder Asserts;
  // A type of 0 allows no new claim, so a null block gives null. With a memory type, as in the
  // next call, Realloc on null acts as a claim, even for 0 bytes.
  EXPECT_EQ(Heap->Realloc(nullptr, 0, 0, 1, "R"), nullptr);
  void* pClaimed = Heap->Realloc(nullptr, 0, XQMEM_NORMAL, 1, "R");
  ASSERT_NE(pClaimed, nullptr);
  Heap->Release(pClaimed);

  char* pA = static_cast<char*>(Heap->Claim(200, XQMEM_NORMAL, 1, "A"));
  char* pB = static_cast<char*>(Heap->Claim(200, XQMEM_NORMAL, 1, "B"));
  // Stands behind B, so that later A can grow into B's room but no further.
  char* pGuard = static_cast<char*>(Heap->Claim(16, XQMEM_NORMAL, 1, "Guard"));
  std::memset(pA, 0x5A, 200);
  EXPECT_EQ(Heap->Realloc(pA, 100, 0, 1, "A"), pA) << "a shrink keeps the address";
  // In release builds the size is compared with itself, so the exact figure is tested in
  // development builds only.
  EXPECT_EQ(Heap->GetSize(pA), ORBIAN_RELEASE_BUILD ? Heap->GetSize(pA) : 100);
  // Opens a gap between A and the guard. The 200 bytes each of A and B together hold the 300 asked
  // for next.
  Heap->Release(pB);
  EXPECT_EQ(Heap->Realloc(pA, 300, 0, 1, "A"), pA) << "growth into the free successor keeps the address";
  EXPECT_GE(Heap->GetSize(pA), 300);
  std::memset(pA, 0x6B, 300);
  EXPECT_EQ(Heap->Realloc(pGuard, 4000, 0, 1, "Guard"), pGuard) << "the guard grows into the free rest";
  // Type 0 permits growth in place only, and 2,000 bytes do not fit before the guard. The failure
  // must leave the block and its contents alone, which the loop after it checks.
  EXPECT_EQ(Heap->Realloc(pA, 2000, 0, 1, "A"), nullptr) << "no room after it";
  for (int i = 0; i < 300; ++i) ASSERT_EQ(pA[i], 0x6B);
  // The same request with a memory type may move the block. The 300 bytes written before must
  // arrive at the new address, and pA is not to be used any more.
  char* pMoved = static_cast<char*>(Heap->Realloc(pA, 2000, XQMEM_NORMAL, 1, "A"));
  ASSERT_NE(pMoved, nullptr);
  EXPECT_NE(pMoved, pA);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(pMoved[i], 0x6B);
  EXPECT_EQ(Heap->Realloc(pMoved, 0x7FFFFFF0, XQMEM_NORMAL, 1, "A"), nullptr) << "no memory";
  // A failed Realloc keeps the old block, so the caller still owns pMoved and its size holds.
  EXPECT_GE(Heap->GetSize(pMoved), 2000);
  EXPECT_EQ(Heap->Realloc(pMoved, -1, XQMEM_NORMAL, 1, "A"), nullptr);
  // The mutex was released: another thread claims at once.
  void* pOther = nullptr;
  // Claims from a second thread because a thread that still held the mutex might get through
  // itself. Had one of the failures above kept it, the join would never return.
  std::thread Claimer([&] { pOther = Heap->Claim(32, XQMEM_NORMAL, 1, "Other"); });
  Claimer.join();
  EXPECT_NE(pOther, nullptr);
  EXPECT_TRUE(Heap->CheckIntegrity(true, 0));
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();

  // Locking only adds a warning in development builds. It is taken off again before the fixture
  // goes away.
  Heap->Lock(true, false);
  void* pLocked = Heap->Claim(32, XQMEM_NORMAL, 1, "Locked");
  EXPECT_NE(pLocked, nullptr) << "a locked heap still claims";
  EXPECT_EQ(Asserts.Contains("The heap is locked and you have tried to claim memory from it."),
            !ORBIAN_RELEASE_BUILD);
  Heap->Lock(false, false);
}

TEST(XQMemHeap, DebugFeaturesAndNumbers) {
  TestHeapFixture Heap(256 * 1024);
  tXQMem_HeapI& H = Heap.Heap();
  H.SetDebugFeatures(tXQMem_Flags::DEFAULT_FEATURES, tXQMem_Flags::FEATURES, 0);
  // Saved to show that the next two calls, one for the slow type and one with a type that is
  // refused, leave these two words alone.
  const uint32_t Normal = H.m_NormMem.m_Flags.m_Value, ByPass = H.m_ByPassMem.m_Flags.m_Value;
  EXPECT_EQ(H.SetDebugFeatures(0x10, 0x10, XQMEM_SLOW), 0x800004F8u);
  EXPECT_EQ(H.m_NormMem.m_Flags.m_Value, Normal);
  EXPECT_EQ(H.m_ByPassMem.m_Flags.m_Value, ByPass);
  AssertRecorder Asserts;
  // XQMEM_PLAIN is not accepted as a memory type here: the call returns all ones and changes no
  // features, although the mask covers them all.
  EXPECT_EQ(H.SetDebugFeatures(0, tXQMem_Flags::FEATURES, XQMEM_PLAIN), 0xFFFFFFFFu);
  EXPECT_EQ(H.m_NormMem.m_Flags.m_Value, Normal);
  EXPECT_EQ(Asserts.Contains("You failed to pass a valid memtype to SetDebugFeatures()"), !ORBIAN_RELEASE_BUILD);

  // Fragmentation: releasing the older of two claims.
  H.SetDebugFeatures(tXQMem_Flags::FRAGMENTATION | tXQMem_Flags::FRAG_CHECK, tXQMem_Flags::FEATURES, 0);
  // Releasing A while the newer B is live leaves a hole below it, which counts as fragmentation.
  // Releasing B first goes in reverse order of claiming and leaves none.
  for (bool bOlderFirst : {true, false}) {
    void* pA = H.Claim(32, XQMEM_NORMAL, 1, "A");
    void* pB = H.Claim(32, XQMEM_NORMAL, 1, "B");
    // Drops what was recorded earlier, so that the message can only come from the release that
    // follows.
    Asserts.Clear();
    H.Release(bOlderFirst ? pA : pB);
    EXPECT_EQ(Asserts.Contains("Fragmentation occured."), bOlderFirst && !ORBIAN_RELEASE_BUILD);
    EXPECT_EQ(H.CheckForFragmentation(0), bOlderFirst);
    EXPECT_EQ(H.CheckIntegrity(true, 0), !bOlderFirst) << "a thorough check counts fragmentation";
    // Frees the other block as well, so the second round starts without live blocks of the first.
    H.Release(bOlderFirst ? pB : pA);
  }

  // Stop-on numbers raise at the operation they name.
  H.SetDebugFeatures(tXQMem_Flags::DEFAULT_FEATURES, tXQMem_Flags::FEATURES, 0);
  Asserts.Clear();
  // Passing 0 reads the count so far, and one more than that is the number of the next claim.
  const int32_t Next = H.StopOnClaimNum(0, 0) + 1;
  H.StopOnClaimNum(Next, XQMEM_NORMAL);
  void* p = H.Claim(16, XQMEM_NORMAL, 1, "Stop");
  // Two ahead, so the number is not reached by the first release from here: q goes first and p
  // second.
  const int32_t NextRelease = H.StopOnReleaseNum(0, 0) + 2;
  H.StopOnReleaseNum(NextRelease, 0);
  // Set on the normal type directly, since p lives there and the number is counted for each memory
  // type.
  H.m_NormMem.m_StopOnReallocNum = H.m_NormMem.m_CurReallocNum + 1;
  p = H.Realloc(p, 100, XQMEM_NORMAL, 1, "Stop");
  void* q = H.Claim(16, XQMEM_NORMAL, 1, "Stop");
  H.Release(q);
  H.Release(p);
#if !ORBIAN_RELEASE_BUILD
  const auto List = Asserts.Asserts();
  // Three entries in the order of the operations. The claim of q raises nothing, so a stop number
  // fires once and not on later claims.
  ASSERT_EQ(List.size(), 3u) << Asserts.Describe();
  EXPECT_EQ(List[0].m_Message, "Stop on claim");
  EXPECT_EQ(List[1].m_Message, "Stop on realloc");
  EXPECT_EQ(List[2].m_Message, "Stop on release");
#else
  EXPECT_EQ(Asserts.Count(), 0);
#endif
  // Type 0 reaches the slow type too, whereas the next call names the normal type and must leave
  // the bypass type's number as it was.
  H.SetCurClaimNum(100, 0);
  EXPECT_EQ(H.m_SlowMem.m_CurClaimNum, 100);
  H.SetCurReleaseNum(7, XQMEM_NORMAL);
  EXPECT_EQ(H.m_NormMem.m_CurReleaseNum, 7);
  EXPECT_NE(H.m_ByPassMem.m_CurReleaseNum, 7);
}

TEST(XQMemHeap, LowMemoryWarnings) {
  constexpr int32_t KiB = 1024, MiB = 1024 * 1024;
  struct Case {
    int32_t m_Total, m_Free;
    std::vector<std::string> m_Tiers;
  };
  // The rows agree with a tier being used only in a heap at least ten times its size. 12 MB
  // reaches the 1MB tier but not 2MB, 640 KB just reaches 64KB, and 600 KB reaches none however
  // little is left. The 640 KB row also shows that free memory equal to the tier already warns.
  const Case Cases[] = {
      {12 * MiB, 900 * KiB, {"1MB"}},
      {12 * MiB, 500 * KiB, {"1MB", "512KB"}},
      {100 * MiB, 60 * KiB, {"10MB", "5MB", "2MB", "1MB", "512KB", "256KB", "128KB", "64KB"}},
      {600 * KiB, 1 * KiB, {}},
      {640 * KiB, 64 * KiB, {"64KB"}},
  };
  for (const Case& C : Cases) {
    AssertRecorder Asserts;
    // The third argument is the memory in use, not the total: 12 MB with 900 KB free passes the
    // difference of the two.
    tXQMem_HeapI::LowMemoryWarnings(5, C.m_Free, C.m_Total - C.m_Free);
#if !ORBIAN_RELEASE_BUILD
    std::vector<std::string> Got;
    for (const RecordedAssert& A : Asserts.Asserts()) Got.push_back(A.m_Message);
    std::vector<std::string> Expected;
    // The expected texts run from the largest tier down, and comparing whole lists checks their
    // order as well.
    for (const std::string& Tier : C.m_Tiers) Expected.push_back("Heap 5: Less than " + Tier + " left");
    EXPECT_EQ(Got, Expected) << C.m_Total << " " << C.m_Free;
#else
    EXPECT_EQ(Asserts.Count(), 0);
#endif
  }
  // A claim warns with the number of the heap it claims from, whatever the
  // thread's current heap.
  TestHeapFixture Heap(1024 * 1024, 7);
  // Leaves at most 24 of the 1,024 KB free, below the 64KB tier that a heap of this size uses.
  ASSERT_NE(Heap->Claim(1000 * 1024, XQMEM_NORMAL, 1, "Fill"), nullptr);
  // Starts after the filling claim, so that only the small claim's warning is recorded.
  AssertRecorder Asserts;
  Heap->Claim(16, XQMEM_NORMAL, 1, "Warned");
  EXPECT_EQ(Asserts.Contains("Heap 7: Less than 64KB left"), !ORBIAN_RELEASE_BUILD) << Asserts.Describe();
}

TEST(XQMemHeap, StressOfThreads) {
  UseEntryDebugFeatures();
  // A tenth of the operations under the sanitizers, to keep the test short.
#if defined(ORBIAN_ASAN) && ORBIAN_ASAN
  constexpr int32_t OPERATIONS = 10000;
#else
  constexpr int32_t OPERATIONS = 100000;
#endif
  // Taken before the threads start. Each of them releases what it claimed, so both figures must
  // come back exactly.
  const int32_t Used0 = tXQMem::UsedMem(XQMem_Heap(0), true), Used1 = tXQMem::UsedMem(XQMem_Heap(1), true);
  AssertRecorder Asserts;
  std::atomic<int32_t> Failures{0};
  std::vector<std::thread> Threads;
  for (uint32_t t = 0; t < 8; ++t) {
    Threads.emplace_back([t, &Failures] {
      // Each thread gets its own fixed seed and so its own repeatable sequence. The seed must not
      // be 0, because the shifts and XORs below would then give 0 for good.
      uint32_t Seed = 2463534242u + t * 7919u;
      auto Next = [&Seed] {
        Seed ^= Seed << 13;
        Seed ^= Seed >> 17;
        Seed ^= Seed << 5;
        return Seed;
      };
      // One claimed block with the size asked for and the byte it is filled with. A block that
      // another thread's claim overlapped would show a foreign byte.
      struct tLive {
        uint8_t* m_p;
        int32_t m_Bytes;
        uint8_t m_Fill;
      };
      std::vector<tLive> Live;
      for (int32_t Op = 0; Op < OPERATIONS; ++Op) {
        const uint32_t r = Next();
        const int32_t Heap = (r & 1) ? XQMem_Heap(1) : XQMem_Heap(0);
        // Below 16 live blocks the thread claims, from 16 to 63 it does so in one case of four,
        // and at 64 it stops. The other branch therefore has at least 16 blocks to pick from, and
        // the remainder by Live.size() never divides by 0.
        if (Live.size() < 16 || (Live.size() < 64 && (r & 6) == 0)) {
          // Picks a power of two from 1 to 4,096 first and then a size below it, which favours
          // small blocks. An exponent of 0 gives 0 bytes and an exponent of 12 up to 4,095.
          const int32_t Bytes = static_cast<int32_t>(Next() % (1u << (Next() % 13)));
          // Two bits of r choose the alignment: 1, 2, 4 or 8.
          uint8_t* p = static_cast<uint8_t*>(
              tXQMem::Claim(Bytes, XQMEM_NORMAL | Heap | XQMem_Align(1 << ((r >> 3) & 3)), Op, "Stress"));
          if (!p) continue;
          const uint8_t Fill = static_cast<uint8_t>(r >> 24);
          std::memset(p, Fill, static_cast<size_t>(Bytes));
          Live.push_back({p, Bytes, Fill});
        } else {
          const size_t i = Next() % Live.size();
          tLive& L = Live[i];
          // Samples every 61st byte to save time: for 200 bytes these are 0, 61, 122 and 183.
          for (int32_t k = 0; k < L.m_Bytes; k += 61)
            if (L.m_p[k] != L.m_Fill) ++Failures;
          if ((r & 0x30) == 0x30) {
            const int32_t Bytes = 1 + static_cast<int32_t>(Next() % 3000);
            // Heap was drawn afresh for this round, so the type may name another heap than the one
            // the block came from.
            uint8_t* p = static_cast<uint8_t*>(tXQMem::Realloc(L.m_p, Bytes, XQMEM_NORMAL | Heap, Op, "StressRealloc"));
            // On null the old block is still live, so its entry stays as it is and is checked and
            // released later.
            if (p) {
              // Only the shorter of the two lengths has to survive: from 100 to 2,500 bytes the
              // first 100 are compared, and the fill after the loop then covers all 2,500 for the
              // next check.
              for (int32_t k = 0; k < std::min(Bytes, L.m_Bytes); k += 61)
                if (p[k] != L.m_Fill) ++Failures;
              std::memset(p, L.m_Fill, static_cast<size_t>(Bytes));
              L.m_p = p;
              L.m_Bytes = Bytes;
            }
          } else {
            tXQMem::Release(L.m_p);
            // Fills the gap with the last entry instead of moving all later ones. The copy has to
            // come before pop_back, and when L is the last entry it only copies onto itself.
            L = Live.back();
            Live.pop_back();
          }
        }
      }
      for (const tLive& L : Live) tXQMem::Release(L.m_p);
    });
  }
  // All threads must have ended before the counts and the heaps are read.
  for (std::thread& T : Threads) T.join();
  EXPECT_EQ(Failures.load(), 0);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
  EXPECT_TRUE(tXQMem::CheckIntegrity(true, XQMem_Heap(0)));
  EXPECT_TRUE(tXQMem::CheckIntegrity(true, XQMem_Heap(1)));
  EXPECT_EQ(tXQMem::UsedMem(XQMem_Heap(0), true), Used0);
  EXPECT_EQ(tXQMem::UsedMem(XQMem_Heap(1), true), Used1);
}

// The claim interface: sizes, the current heap, the address test and the
// flagged allocation forms.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Support/AssertRecorder.h"
#include "Support/XQMemFixture.h"
#include "XQMem/XQMem.h"

namespace {

// Tests the public claim interface on the process's own heaps, from plain sizes up to flagged and
// plain new. Many checks read the free memory before and after, so a block that is not given back,
// or goes to the wrong heap, shows up as a difference. The current heap is a thread variable, and
// the helper that starts a thread with its own block of them lets a test release from a thread
// whose current heap differs. Static counters record how often constructors and destructors ran.
bool InHeap(tXQMem_Heap* pHeap, const void* p) { return pHeap->GetImpl()->m_NormMem.CheckAddress(p); }

// Runs Fn on a thread that has its own block of thread variables, as the
// engine's threads do.
template <typename F>
void OnEngineThread(F Fn) {
  std::thread Thread([&Fn] {
    std::vector<unsigned char> Block(tQFThreadVarList::GetSize());
    std::memcpy(Block.data(), tQFThreadVarList::GetInitialData(), Block.size());
    tQFThreadVarList::SetThreadBlock(Block.data(), static_cast<uint32_t>(Block.size()));
    Fn();
    // Must come before the lambda ends, because Block is freed there and the thread variables
    // would still point into it.
    tQFThreadVarList::SetThreadBlock(nullptr, 0);
  });
  // Waiting here is what allows Fn to be captured by reference.
  Thread.join();
}

}  // namespace

TEST(XQMemClaim, ZeroBytesAndSizes) {
  UseEntryDebugFeatures();
  void* p = tXQMem::Claim(0, XQMEM_NORMAL, __LINE__, "Zero");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(tXQMem::GetSize(p), 4) << (ORBIAN_RELEASE_BUILD ? "a block of a 4-byte page" : "cookies after 4 bytes");
#if ORBIAN_RELEASE_BUILD
  EXPECT_NE(tXQMem_HeapI::tSmallAllocator::GetSmallAllocator(p), nullptr);
#endif
  tXQMem::Release(p);
  EXPECT_EQ(tXQMem::GetSize(nullptr), 0);
  EXPECT_EQ(tXQMem::Claim(-1, XQMEM_NORMAL, __LINE__, "Negative"), nullptr);
  // Rounded up to a multiple of 4 this size would be 0x80000000, which an int32_t cannot hold, so
  // it has to be refused rather than wrap to a negative one.
  EXPECT_EQ(tXQMem::Claim(static_cast<int32_t>(0x7FFFFFFD), XQMEM_NORMAL, __LINE__, "Huge"), nullptr);
  // The largest exponent: an alignment of 2^31 is met only where the arena happens to start on such a boundary
  // (the host places it wherever the reservation lands); anywhere else the claim fails.
  if (void* pHuge = tXQMem::Claim(64, XQMEM_NORMAL | tXQMem::ALIGNMASK, __LINE__, "Aligned")) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pHuge) % 0x80000000u, 0u);
    tXQMem::Release(pHuge);
  }
  // Claims that may hold pointers are 8-byte aligned on this host.
  for (int32_t Bytes : {5, 12, 24, 100}) {
    void* q = tXQMem::Claim(Bytes, XQMEM_NORMAL, __LINE__, "Aligned");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 8, 0u) << Bytes;
    tXQMem::Release(q);
  }
}

TEST(XQMemClaim, CurrentHeapOfTheThread) {
  UseEntryDebugFeatures();
  tXQMem::SetCurrentHeap(1);
  void* p = XQMem_PlainNew(40);
  // Set back before the first assertion, so that a failing test does not leave heap 1 current for
  // later ones.
  tXQMem::SetCurrentHeap(0);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(InHeap(tXQMem::GetArena1Heap(), p));
  const int32_t Free = tXQMem::FreeMem(XQMem_Heap(1));
  // The releasing thread has heap 0 as its current heap, so the block's home must be found from
  // its address.
  OnEngineThread([p] {
    EXPECT_EQ(tXQMem::GetCurrentHeap(), 0);
    tXQMem::DeleteRelease(p, false);
  });
  EXPECT_GT(tXQMem::FreeMem(XQMem_Heap(1)), Free) << "a block goes back to its own heap";
}

TEST(XQMemClaim, AddressTest) {
  static char s_Buffer[16];
  char Stack[16];
  void* pBlock = tXQMem::Claim(16, XQMEM_NORMAL, __LINE__, "Address");
  for (const void* p : {static_cast<const void*>("literal"), static_cast<const void*>(s_Buffer),
                        static_cast<const void*>(Stack), static_cast<const void*>(pBlock)})
    EXPECT_TRUE(tXQMem::CheckAddress(p));
  EXPECT_FALSE(tXQMem::CheckAddress(nullptr));
  EXPECT_FALSE(tXQMem::CheckAddress(reinterpret_cast<void*>(0x1234)));
  // The heap's own address test also accepts the stack, unlike InHeap, which asks about the range
  // of one memory type.
  EXPECT_TRUE(tXQMem::GetGlobalHeap()->CheckAddress(Stack));
  tXQMem::Release(pBlock);
}

namespace {

int s_Constructed = 0;
int s_Destroyed = 0;

struct tFirstBase {
  virtual ~tFirstBase() { ++s_Destroyed; }
  int64_t m_A = 1;
};
// As the second base it lies behind tFirstBase within tBoth, so a pointer to it is not the address
// that was claimed.
struct tSecondBase {
  virtual ~tSecondBase() { ++s_Destroyed; }
  int64_t m_B = 2;
};
struct tBoth : tFirstBase, tSecondBase {
  tBoth() { ++s_Constructed; }
  ~tBoth() override { ++s_Destroyed; }
  char m_Payload[100] = {};
};
struct tCounted {
  tCounted() { ++s_Constructed; }
  ~tCounted() { ++s_Destroyed; }
  void* m_pPointer = nullptr;
};
// 512 MiB fits an int32_t, so this claim fails for lack of memory and not because its size is out
// of range.
struct tHuge {
  tHuge() { ++s_Constructed; }
  char m_Bytes[512u << 20];
};

}  // namespace

TEST(XQMemClaim, FlaggedNewAndTheEngineDeletes) {
  UseEntryDebugFeatures();
  const int32_t Free = tXQMem::FreeMem(XQMem_Heap(0));
  AssertRecorder Asserts;
  s_Constructed = s_Destroyed = 0;
  tBoth* pBoth = new (XQMEM_NORMAL, __LINE__, "Both") tBoth;
  ASSERT_NE(pBoth, nullptr);
  tSecondBase* pSecond = pBoth;
  ASSERT_NE(static_cast<void*>(pSecond), static_cast<void*>(pBoth));
  // Deleting through the second base has to find the start of the whole object. Three destructors
  // run: that of tBoth and one for each base.
  QFDelete(pSecond);
  EXPECT_EQ(s_Destroyed, 3);
  EXPECT_EQ(tXQMem::FreeMem(XQMem_Heap(0)), Free) << "the whole object's block came back";

  s_Constructed = s_Destroyed = 0;
  tCounted* pArray = QFNewArray<tCounted>(3, XQMEM_NORMAL, __LINE__, "Array");
  ASSERT_NE(pArray, nullptr);
  EXPECT_EQ(s_Constructed, 3);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pArray) % alignof(tCounted), 0u);
  QFDeleteArray(pArray);
  EXPECT_EQ(s_Destroyed, 3);
  EXPECT_EQ(tXQMem::FreeMem(XQMem_Heap(0)), Free);

  s_Constructed = 0;
  tHuge* pHuge = new (XQMEM_NORMAL, __LINE__, "Huge") tHuge;
  EXPECT_EQ(pHuge, nullptr);
  EXPECT_EQ(s_Constructed, 0) << "no constructor runs on a failed claim";
  // Both oversized requests have only zeros in their low 32 bits. Cut to 32 bits they would look
  // like a claim of 0 bytes, which succeeds.
  EXPECT_EQ(QFNewArray<tCounted>(size_t(1) << 40, XQMEM_NORMAL, __LINE__, "Huge"), nullptr);
  EXPECT_EQ(operator new(size_t(1) << 33, XQMEM_NORMAL, __LINE__, "Huge"), nullptr);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();

  // The engine's plain forms.
  tCounted* pPlain = new (QFPLAIN) tCounted;
  ASSERT_NE(pPlain, nullptr);
  QFDelete(pPlain);
  // Exactly 1 GiB already raises the message in development builds, and the result is null in
  // either build.
  EXPECT_EQ(XQMem_PlainNewArray(0x40000000u), nullptr);
  EXPECT_EQ(Asserts.Contains("Claiming more than 1Gb ???"), !ORBIAN_RELEASE_BUILD);
  EXPECT_EQ(tXQMem::FreeMem(XQMem_Heap(0)), Free);
}

// Engine threads: the layout of their claim, names, priorities, the list of
// engine threads, suspension and release.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "QFThread/QFThread.h"
#include "Support/AssertRecorder.h"
#include "Support/HeapHelpers.h"
#include "Support/WaitFor.h"
#include "XQMem/QFThreadVar.h"
#include "XQMem/XQMem.h"

namespace {

using Clock = std::chrono::steady_clock;

// For the tests that look only at the thread object: it returns at once, yet the object stays
// readable until Release.
void DoNothing(void*) {}

// Runs on the new thread but writes the caller's string without a lock. That works because the
// tests read the string only after Release, which waits for the function to return.
void RecordName(void* pData) { *static_cast<std::string*>(pData) = tQFThread::GetThreadName(); }

}  // namespace

TEST(QFThreadTest, DefaultsAndTheSizesOfTheClaim) {
  tXQMem::SetDebugFeatures(0x5FC, 0x7FF, 0);  // descriptors on
  // Stack size 0 and a null name ask for the defaults checked below.
  tQFThread* pThread = tQFThread::Create(DoNothing, nullptr, 0, nullptr);
  ASSERT_NE(pThread, nullptr);
  const char* pName = nullptr;
  int32_t ID = 0;
  ASSERT_TRUE(GetClaimOrigin(pThread, &pName, &ID)) << "the record starts the claim";
  EXPECT_STREQ(pName, "QFThread");
  EXPECT_EQ(pThread->GetStackSize(), 4096u);
  EXPECT_STREQ(pThread->GetName(), "Unnamed");
  // "Unnamed" is 7 characters; with its terminator it takes 8, already a multiple of four.
  EXPECT_EQ(pThread->GetNameSize(), 8u);
  EXPECT_EQ(pThread->GetThreadVarSize(), tQFThreadVarList::GetSize());
  // The block holds the headers, the thread variables, then the name.
  const char* pClaim = reinterpret_cast<const char*>(pThread);
  // The offsets are taken from a char pointer, so that adding sizeof(tThreadHeaders) moves by
  // bytes and not by whole thread objects.
  EXPECT_EQ(static_cast<const char*>(pThread->GetThreadVarBlock()), pClaim + sizeof(tThreadHeaders));
  EXPECT_EQ(pThread->GetName(), pClaim + sizeof(tThreadHeaders) + pThread->GetThreadVarSize());
  // Only a lower bound: the heap may hand out more than the three parts add up to.
  EXPECT_GE(tXQMem::GetSize(const_cast<char*>(pClaim)),
            static_cast<int32_t>(sizeof(tThreadHeaders) + pThread->GetThreadVarSize() + pThread->GetNameSize()));
  // The name and the variable block lie inside the claim, so every check on them has to come
  // before this.
  pThread->Release();

  // Both sizes round up to a multiple of four, and the name's size includes its terminator. A
  // stack of 4097 becomes 4100 and 1 becomes 4, while 4100 stays. "abc" needs 4 bytes and keeps 4,
  // "abcd" needs 5 and gets 8, the empty name needs 1 and gets 4, and "Background loading" needs
  // 19 and gets 20.
  struct {
    uint32_t m_Stack;
    const char* m_pName;
    uint32_t m_ExpectedStack;
    uint32_t m_ExpectedNameSize;
  } const kCases[] = {
      {4097, "abc", 4100, 4},
      {4100, "abcd", 4100, 8},
      {1, "", 4, 4},
      {0x19000, "Background loading", 0x19000, 20},
  };
  for (const auto& Case : kCases) {
    SCOPED_TRACE(Case.m_pName);
    tQFThread* p = tQFThread::Create(DoNothing, nullptr, Case.m_Stack, Case.m_pName);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetStackSize(), Case.m_ExpectedStack);
    EXPECT_EQ(p->GetNameSize(), Case.m_ExpectedNameSize);
    EXPECT_STREQ(p->GetName(), Case.m_pName);
    p->Release();
  }
}

TEST(QFThreadTest, ThreadNames) {
  EXPECT_STREQ(tQFThread::GetThreadName(), "Main");
  std::string Seen;
  tQFThread* pThread = tQFThread::Create(RecordName, &Seen, 0x10000, "Background loading");
  ASSERT_NE(pThread, nullptr);
  pThread->Release();
  EXPECT_EQ(Seen, "Background loading");
  // Leaves out the stack size and the name, so the default arguments have to lead to "Unnamed" as
  // well.
  pThread = tQFThread::Create(RecordName, &Seen);
  ASSERT_NE(pThread, nullptr);
  pThread->Release();
  EXPECT_EQ(Seen, "Unnamed");
  // A thread the engine did not create has no name.
  std::thread([&] { Seen = tQFThread::GetThreadName(); }).join();
  // Such a thread gets the main thread's answer. Seen held "Unnamed" before, so a call that wrote
  // nothing would fail here.
  EXPECT_EQ(Seen, "Main");
}

TEST(QFThreadTest, DeepStackOnASmallConsoleStack) {
  // The console size is 4096 bytes; the host stack is far larger.
  std::atomic<uint32_t> Sum{0};
  tQFThread* pThread = tQFThread::Create(
      [](void* pData) {
        // 200 KB is fifty times the 4096 bytes asked for. Volatile keeps the compiler from
        // dropping the buffer and with it the use of the stack.
        volatile unsigned char Buffer[200 * 1024];
        // Writes one byte in every 512, which touches the whole depth in 400 steps. The value is
        // the step number cut to a byte, so step 255 stores 255 and step 256 stores 0 again.
        for (size_t i = 0; i < sizeof(Buffer); i += 512) Buffer[i] = static_cast<unsigned char>(i >> 9);
        uint32_t Total = 0;
        for (size_t i = 0; i < sizeof(Buffer); i += 512) Total += Buffer[i];
        static_cast<std::atomic<uint32_t>*>(pData)->store(Total);
      },
      &Sum, 0, "Deep");
  ASSERT_NE(pThread, nullptr);
  pThread->Release();
  // The same sum worked out without the buffer: steps 0 to 255 give 32640, steps 256 to 399 give
  // 10296, together 42936.
  uint32_t Expected = 0;
  for (size_t i = 0; i < 200 * 1024; i += 512) Expected += static_cast<unsigned char>(i >> 9);
  EXPECT_EQ(Sum.load(), Expected);
}

TEST(QFThreadTest, PrioritiesAndSleep) {
  std::atomic<bool> bQuit{false};
  tQFThread* pThread = tQFThread::Create(
      [](void* pData) {
        while (!static_cast<std::atomic<bool>*>(pData)->load()) tQFThread::Sleep(1);
      },
      &bQuit);
  ASSERT_NE(pThread, nullptr);
  EXPECT_EQ(OSGetThreadPriority(pThread->GetID()), 15) << "every thread starts at normal priority";
  // Indexed by tPriority from lowest to highest. The system's scale runs the other way: 31 is the
  // least urgent and 0 the most.
  const int32_t kExpected[5] = {31, 23, 15, 7, 0};
  for (int32_t Priority = tQFThread::PRIORITY_LOWEST; Priority <= tQFThread::PRIORITY_HIGHEST; ++Priority) {
    pThread->SetPriority(static_cast<tQFThread::tPriority>(Priority));
    EXPECT_EQ(OSGetThreadPriority(pThread->GetID()), kExpected[Priority]) << Priority;
  }
  // Has to come before Release, which waits for the function; with the flag still false the loop
  // would never end.
  bQuit = true;
  pThread->Release();

  const auto Start = Clock::now();
  tQFThread::Sleep(0);
  tQFThread::Sleep(20);
  // Only the lower bound is checked, as a sleep may last longer on a busy host. Sleep(0) has to
  // return but adds nothing to the bound.
  EXPECT_GE(Clock::now() - Start, std::chrono::milliseconds(20));
}

TEST(QFThreadTest, ReleaseWaitsForTheFunctionAndReturnsTheClaims) {
  // Both heaps are measured before Create, because the start record comes from the main heap and
  // the thread's own claim from heap 1.
  const int32_t Used0 = tXQMem::UsedMem(XQMEM_NORMAL, true);
  const int32_t Used1 = tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(1), true);
  struct tShared {
    std::atomic<bool> m_bFinished{false};
    int32_t m_Heap0InThread = -1;
  } Shared;
  tQFThread* pThread = tQFThread::Create(
      [](void* pData) {
        tShared& S = *static_cast<tShared*>(pData);
        // The start record has been released by now.
        S.m_Heap0InThread = tXQMem::UsedMem(XQMEM_NORMAL, true);
        // A release that waits passes whenever this ends; the pause only lets
        // a release that does not wait show it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        S.m_bFinished = true;
      },
      &Shared, 0, "Slow");
  ASSERT_NE(pThread, nullptr);
  EXPECT_GT(tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(1), true), Used1) << "the thread's claim comes from heap 1";
  pThread->Release();
  EXPECT_TRUE(Shared.m_bFinished.load());
  // The thread wrote this plain integer; it is read only now, after Release has waited for the
  // function to end.
  EXPECT_EQ(Shared.m_Heap0InThread, Used0);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(1), true), Used1);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Used0);
}

// The new thread gives its start record back before its function runs, and
// Create waits for that: on return the main heap counts as before, however
// late the thread got to run, while the function is still held.
TEST(QFThreadTest, CreateReturnsOnceTheStartRecordIsGivenBack) {
  // Repeated because the order in which the two threads run differs from round to round.
  for (int32_t Round = 0; Round < 20; ++Round) {
    const int32_t Used0 = tXQMem::UsedMem(XQMEM_NORMAL, true);
    std::atomic<bool> bGo{false};
    tQFThread* pThread = tQFThread::Create(
        [](void* pData) {
          std::atomic<bool>& rbGo = *static_cast<std::atomic<bool>*>(pData);
          // Blocks while the value is false and returns at once if it is already true, so a store
          // made before the thread gets here is not lost.
          rbGo.wait(false);
        },
        &bGo, 0, "Held");
    ASSERT_NE(pThread, nullptr);
    EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), Used0) << Round;
    // The store comes before the notification: a woken waiter looks at the value again and would
    // go back to waiting if it were still false.
    bGo = true;
    bGo.notify_one();
    pThread->Release();
  }
}

TEST(QFThreadTest, ListOfEngineThreadsNewestFirst) {
  std::atomic<bool> bQuit{false};
  // Captures nothing, so it converts to the plain function pointer that Create takes; the flag
  // travels through pData.
  auto Wait = [](void* pData) {
    while (!static_cast<std::atomic<bool>*>(pData)->load()) tQFThread::Sleep(1);
  };
  // The checks on both ends of the list need it to be empty at the start, so earlier tests must
  // have released their threads.
  EXPECT_EQ(tQFThread::GetFirstThread(), nullptr);
  tQFThread* pA = tQFThread::Create(Wait, &bQuit, 0, "A");
  tQFThread* pB = tQFThread::Create(Wait, &bQuit, 0, "B");
  tQFThread* pC = tQFThread::Create(Wait, &bQuit, 0, "C");
  ASSERT_TRUE(pA && pB && pC);
  EXPECT_EQ(tQFThread::GetFirstThread(), pC);
  EXPECT_EQ(pC->GetNext(), pB);
  EXPECT_EQ(pB->GetNext(), pA);
  EXPECT_EQ(pA->GetNext(), nullptr);
  // One flag ends all three functions, but a thread leaves the list only when it is released.
  bQuit = true;
  // Takes out the middle entry first, so C has to be linked to A; releasing C then removes the
  // head and leaves A as the first.
  pB->Release();
  EXPECT_EQ(pC->GetNext(), pA);
  pC->Release();
  EXPECT_EQ(tQFThread::GetFirstThread(), pA);
  EXPECT_EQ(pA->GetPrev(), nullptr);
  pA->Release();
  EXPECT_EQ(tQFThread::GetFirstThread(), nullptr);
}

TEST(QFThreadTest, SuspendAllThreadsStopsEveryEngineThread) {
  struct tCounter {
    std::atomic<bool> m_bQuit{false};
    std::atomic<uint64_t> m_Count{0};
  } Counters[2];
  auto Count = [](void* pData) {
    tCounter& C = *static_cast<tCounter*>(pData);
    while (!C.m_bQuit.load()) C.m_Count.fetch_add(1);
  };
  tQFThread* pA = tQFThread::Create(Count, &Counters[0], 0, "CountA");
  tQFThread* pB = tQFThread::Create(Count, &Counters[1], 0, "CountB");
  ASSERT_TRUE(pA && pB);
  // Both threads must be counting before they are suspended, or a count that stands still would
  // prove nothing.
  ASSERT_TRUE(WaitFor([&] { return Counters[0].m_Count.load() > 0 && Counters[1].m_Count.load() > 0; }));
  tQFThread::SuspendAllThreads();
  // A suspension returns once each thread has stopped, so the counts hold
  // from here on; the pause only lets a thread that still runs show it.
  const uint64_t A = Counters[0].m_Count.load(), B = Counters[1].m_Count.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(Counters[0].m_Count.load(), A);
  EXPECT_EQ(Counters[1].m_Count.load(), B);
  EXPECT_TRUE(OSIsThreadSuspended(pA->GetID()));
  // The console never resumes them; the test does, so that they can end.
  for (tCounter& C : Counters) C.m_bQuit = true;
  // The quit flags are already set, so each loop ends at its next check and Release does not wait
  // for ever.
  OSResumeThread(pA->GetID());
  OSResumeThread(pB->GetID());
  pA->Release();
  pB->Release();
}

TEST(QFThreadTest, CreationWhoseClaimFailsAnswersNull) {
  AssertRecorder Asserts;  // the heaps' low-memory warnings
  bool bRan = false;
  {
    // Lives only for the inner block, so the heap is usable again when the checks below run.
    HeapExhauster Full(XQMEM_NORMAL | XQMem_Heap(1));  // heap 1, where threads are claimed
    EXPECT_EQ(tQFThread::Create([](void* p) { *static_cast<bool*>(p) = true; }, &bRan, 0, "NoRoom"), nullptr);
  }
  // There is no thread object to release or wait for; the flag shows that the function was not
  // started on a failed creation.
  EXPECT_FALSE(bRan);
  EXPECT_EQ(tQFThread::GetFirstThread(), nullptr);
}

TEST(QFThreadTest, GraphicsThreadIsTheProgramsFirstThreadUntilSet) {
  EXPECT_TRUE(tQFThread::IsGraphicsThread());
  bool bOther = true;
  std::thread([&] { bOther = tQFThread::IsGraphicsThread(); }).join();
  EXPECT_FALSE(bOther);
  // The setting is shared by the whole program and outlives this test, so the main thread's ID is
  // kept to put it back at the end.
  OSThread* pMain = tQFThread::GetCurrentThreadID();
  std::thread([&] {
    // The other thread names itself, so the answer has to become true there and false on the main
    // thread.
    tQFThread::SetGraphicsThread(tQFThread::GetCurrentThreadID());
    bOther = tQFThread::IsGraphicsThread();
  }).join();
  EXPECT_TRUE(bOther);
  EXPECT_FALSE(tQFThread::IsGraphicsThread());
  tQFThread::SetGraphicsThread(pMain);
  EXPECT_TRUE(tQFThread::IsGraphicsThread());
}

// Thread variables in engine threads: each thread made by tQFThread::Create
// has its own copy of the initial block; other threads share the main-thread
// values.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "QFThread/QFThread.h"
#include "XQMem/QFThreadVar.h"
#include "XQMem/XQMem.h"

namespace {

tQFThreadVar<int32_t> s_First(0x1234);
tQFThreadVar<int32_t> s_Second(-7);

// A thread that records the values it starts with, writes its own, then
// waits until told to read them back.
struct tVarProbe {
  int32_t m_Write = 0;
  int32_t m_StartFirst = 0, m_StartSecond = 0;
  int32_t m_EndFirst = 0;
  int32_t m_HeapNum = -1;
  std::atomic<bool> m_bWritten{false};
  std::atomic<bool> m_bGo{false};
};

void VarProbeFn(void* pData) {
  tVarProbe& P = *static_cast<tVarProbe*>(pData);
  P.m_StartFirst = s_First;
  P.m_StartSecond = s_Second;
  P.m_HeapNum = tXQMem::GetCurrentHeap();
  s_First = P.m_Write;
  P.m_bWritten = true;
  while (!P.m_bGo.load()) tQFThread::Sleep(1);
  P.m_EndFirst = s_First;
}

}  // namespace

TEST(QFThreadBlockTest, EachEngineThreadHasItsOwnValues) {
  tVarProbe A, B;
  A.m_Write = 111;
  B.m_Write = 222;
  tQFThread* pA = tQFThread::Create(VarProbeFn, &A, 0, "VarA");
  tQFThread* pB = tQFThread::Create(VarProbeFn, &B, 0, "VarB");
  ASSERT_TRUE(pA && pB);
  while (!A.m_bWritten.load() || !B.m_bWritten.load()) tQFThread::Sleep(1);
  // Neither write reached the main thread's values.
  EXPECT_EQ(static_cast<int32_t>(s_First), 0x1234);
  A.m_bGo = B.m_bGo = true;
  pA->Release();
  pB->Release();
  for (const tVarProbe* p : {&A, &B}) {
    EXPECT_EQ(p->m_StartFirst, 0x1234);
    EXPECT_EQ(p->m_StartSecond, -7);
    EXPECT_EQ(p->m_HeapNum, 0) << "every new thread starts on heap 0";
    EXPECT_EQ(p->m_EndFirst, p->m_Write) << "a thread sees only its own writes";
  }
}

TEST(QFThreadBlockTest, ThreadsWithoutABlockShareTheMainThreadValues) {
  s_Second = 99;
  int32_t SeenByPlainThread = 0;
  std::thread([&] { SeenByPlainThread = s_Second; }).join();
  EXPECT_EQ(SeenByPlainThread, 99);
  // An engine thread starts from the initial value, not the main thread's.
  tVarProbe P;
  tQFThread* pThread = tQFThread::Create(VarProbeFn, &P, 0, "VarC");
  ASSERT_NE(pThread, nullptr);
  P.m_bGo = true;
  pThread->Release();
  EXPECT_EQ(P.m_StartSecond, -7);
  s_Second = -7;
}

TEST(QFThreadBlockTest, BlockIsTheCopyInTheClaim) {
  void* pSeen = nullptr;
  uint32_t SeenSize = 0;
  struct tArgs {
    void** m_ppBlock;
    uint32_t* m_pSize;
  } Args{&pSeen, &SeenSize};
  tQFThread* pThread = tQFThread::Create(
      [](void* pData) {
        tArgs& A = *static_cast<tArgs*>(pData);
        *A.m_ppBlock = tQFThreadVarList::GetThreadBlock(A.m_pSize);
      },
      &Args);
  ASSERT_NE(pThread, nullptr);
  void* pExpected = pThread->GetThreadVarBlock();
  const uint32_t ExpectedSize = pThread->GetThreadVarSize();
  pThread->Release();
  EXPECT_EQ(pSeen, pExpected);
  EXPECT_EQ(SeenSize, ExpectedSize);
  EXPECT_GE(ExpectedSize, 8u);
}

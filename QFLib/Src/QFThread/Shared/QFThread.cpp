// Engine threads over the console layer's threads.
#include "QFThread/QFThread.h"

#include <atomic>
#include <cstring>
#include <new>

#include "QFDebug/QFDebug.h"
#include "XQMem/QFThreadVar.h"
#include "XQMem/XQMem.h"

const int32_t tQFThread::s_Priorities[5] = {31, 23, 15, 7, 0};
tQFThread* tQFThread::s_pFirstThread = nullptr;

namespace {

constexpr int32_t kStartPriority = 15;  // PRIORITY_NORMAL
constexpr uint32_t kDefaultStackSize = 4096;

// What the new thread needs before it runs its function; released by it.
// The size of its thread-variable block is the one copied at its creation:
// variables registered later are not in it.  m_pGivenBack is the thread's
// flag in its headers, set once the record has been released.
struct tStartRecord {
  tQFThreadFn m_pFn;
  void* m_pData;
  uint32_t m_ThreadVarSize;
  std::atomic<bool>* m_pGivenBack;
};

void* tQFThread_InitFn(void* pInitData) {
  tStartRecord* pStart = static_cast<tStartRecord*>(pInitData);
  const tQFThreadFn pFn = pStart->m_pFn;
  void* const pData = pStart->m_pData;
  const uint32_t VarSize = pStart->m_ThreadVarSize;
  std::atomic<bool>* const pGivenBack = pStart->m_pGivenBack;
  tXQMem::Release(pStart);
  pGivenBack->store(true);
  pGivenBack->notify_one();
  // The creator filled the slots before the thread was resumed.
  tQFThreadVarList::SetThreadBlock(OSGetThreadSpecific(1), VarSize);
  pFn(pData);
  return nullptr;
}

// The thread that owns the graphics context.  Until the graphics layer names
// it, it is the thread that ran static initialisation: the program's initial
// thread.  The initialiser below makes sure the record is taken there.
std::atomic<OSThread*>& GraphicsThread() {
  static std::atomic<OSThread*> s_pThread{OSGetCurrentThread()};
  return s_pThread;
}
[[maybe_unused]] const bool s_bGraphicsThreadTaken = (GraphicsThread(), true);

}  // namespace

tQFThread::tQFThread()
    : m_ThreadID(nullptr),
      m_ThreadID2(0),
      m_StackSize(0),
      m_ThreadVarSize(0),
      m_NameSize(0),
      m_pThreadVars(nullptr),
      m_pName(nullptr),
      m_pClaim(nullptr) {}

tQFThread::~tQFThread() {}

tQFThread* tQFThread::Create(tQFThreadFn pFn, void* pData, uint32_t StackSize, const char* pName, int32_t) {
  if (!pFn) return nullptr;
  if (StackSize == 0) StackSize = kDefaultStackSize;
  if (!pName) pName = "Unnamed";
  // Rounded up to a multiple of 4 (in 64 bits, so a size near 4 GiB cannot
  // wrap to a tiny one).
  const uint64_t Stack = (static_cast<uint64_t>(StackSize) + 3) & ~static_cast<uint64_t>(3);
  if (Stack > UINT32_MAX) return nullptr;
  const uint32_t VarSize = tQFThreadVarList::GetSize();
  const size_t Length = std::strlen(pName);
  const uint64_t NameSize = (static_cast<uint64_t>(Length) + 4) & ~static_cast<uint64_t>(3);
  const uint64_t Total = sizeof(tThreadHeaders) + static_cast<uint64_t>(VarSize) + NameSize;
  if (Total > static_cast<uint64_t>(INT32_MAX)) return nullptr;

  char* pClaim =
      new (XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Heap(1) | XQMem_Align(4), __LINE__, "QFThread") char[Total];
  if (!pClaim) return nullptr;
  char* const pVars = pClaim + sizeof(tThreadHeaders);
  char* const pNameCopy = pVars + VarSize;
  std::memcpy(pVars, tQFThreadVarList::GetInitialData(), VarSize);

  tThreadHeaders* pHeaders = new (pClaim) tThreadHeaders();
  tQFThread* pThread = &pHeaders->m_QFThread;
  pThread->m_StackSize = static_cast<uint32_t>(Stack);
  pThread->m_ThreadVarSize = VarSize;
  pThread->m_NameSize = static_cast<uint32_t>(NameSize);
  pThread->m_pThreadVars = pVars;
  pThread->m_pClaim = pClaim;

  tStartRecord* pStart = static_cast<tStartRecord*>(
      tXQMem::Claim(sizeof(tStartRecord), XQMEM_NORMAL | XQMEM_TOP_DOWN, __LINE__, "QFThread"));
  BOOL bSuccess = FALSE;
  if (pStart) {
    pStart->m_pFn = pFn;
    pStart->m_pData = pData;
    pStart->m_ThreadVarSize = VarSize;
    pStart->m_pGivenBack = &pHeaders->m_bStartGivenBack;
    // The console stack is not part of the claim: the layer gives the host
    // thread its own, of at least the size asked for.
    bSuccess = OSCreateThread(&pHeaders->m_OSThread, tQFThread_InitFn, pStart, nullptr,
                              static_cast<uint32_t>(Stack), kStartPriority, 0);
    QFASSERTL(bSuccess, ASSERT_CONDITION, "bSuccess");
  }
  if (!bSuccess) {
    // Nothing was started: give back what was claimed.
    tXQMem::Release(pStart);
    pHeaders->~tThreadHeaders();
    QFDeleteArray(pClaim);
    return nullptr;
  }

  std::memcpy(pNameCopy, pName, Length + 1);
  pThread->m_pName = pNameCopy;
  pThread->m_ThreadID = &pHeaders->m_OSThread;
  pHeaders->m_OSThread.m_apSpecific[0] = pNameCopy;
  pHeaders->m_OSThread.m_apSpecific[1] = VarSize ? pVars : nullptr;

  // The scheduler switch keeps SuspendAllThreads from walking a half-linked list.
  OSDisableScheduler();
  if (s_pFirstThread) pThread->LinkListAfter(s_pFirstThread);
  s_pFirstThread = pThread;
  OSEnableScheduler();

  OSResumeThread(&pHeaders->m_OSThread);
  // The new thread gives its start record back before it calls its function;
  // waiting for that here keeps the release from landing whenever the thread
  // first gets to run (a busy machine may take many frames), so the heaps
  // count the same at the same point of every run.
  pHeaders->m_bStartGivenBack.wait(false);
  return pThread;
}

void tQFThread::Release() {
  OSThread* pOSThread = m_ThreadID;
  OSJoinThread(pOSThread, nullptr);
  HostOSReleaseThread(pOSThread);

  OSDisableScheduler();
  if (s_pFirstThread == this) s_pFirstThread = GetNext();
  UnLinkNodeFwd();
  OSEnableScheduler();

  char* pClaim = static_cast<char*>(m_pClaim);
  reinterpret_cast<tThreadHeaders*>(pClaim)->~tThreadHeaders();
  QFDeleteArray(pClaim);
}

void tQFThread::SetPriority(tPriority Priority) {
  if (Priority < PRIORITY_LOWEST || Priority > PRIORITY_HIGHEST) return;
  OSSetThreadPriority(m_ThreadID, s_Priorities[Priority]);
}

void tQFThread::Sleep(uint32_t Wait) {
  const OSTime TicksPerMs = static_cast<OSTime>(OS_BUS_CLOCK / 4) / 1000;
  OSSleepTicks(TicksPerMs * static_cast<OSTime>(Wait));
}

void tQFThread::SuspendAllThreads() {
  OSDisableScheduler();
  for (tQFThread* p = s_pFirstThread; p; p = p->GetNext()) OSSuspendThread(p->m_ThreadID);
  OSEnableScheduler();
}

OSThread* tQFThread::GetCurrentThreadID() { return OSGetCurrentThread(); }

bool tQFThread::IsGraphicsThread() { return GraphicsThread().load(std::memory_order_acquire) == OSGetCurrentThread(); }

void tQFThread::SetGraphicsThread(OSThread* pThread) { GraphicsThread().store(pThread, std::memory_order_release); }

const char* tQFThread::GetThreadName() {
  const char* pName = static_cast<const char*>(OSGetThreadSpecific(0));
  return pName ? pName : "Main";
}

// Threads over POSIX threads.
//
// A console thread is created suspended, runs when its suspend count falls to
// zero, and can be suspended again at any moment by another thread.  POSIX has
// no such call, so a running thread is stopped by a signal (SIGUSR1) whose
// handler parks it in sigsuspend until the resume signal (SIGUSR2) arrives; the
// suspender waits until the target has parked, so "suspended" means stopped.
//
// The console stack that the caller provides is not used for the host thread:
// host code (the C++ runtime, graphics drivers) needs far deeper stacks, so the
// host thread gets its own of at least OS_HOST_MIN_STACK bytes for its frames.
// The C library places each thread's static thread-local storage inside the
// stack it is given, and that storage grows with the libraries a program
// loads (the movie kit's codecs, a sanitizer's runtime), so the layer adds
// what the library reserves on top of the size asked for.
#include "OSInternal.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

// glibc's count of what a thread's stack must hold besides the thread's own
// frames (its static thread-local storage and guard); absent elsewhere.
extern "C" size_t __pthread_get_minstack(const pthread_attr_t* pAttr) __attribute__((weak));

namespace {

constexpr int kSuspendSignal = SIGUSR1;
constexpr int kResumeSignal = SIGUSR2;

struct HostThread {
  OSThread* block = nullptr;
  OSThread ownBlock{};             // the control block of threads the layer did not create
  pthread_t handle{};
  bool foreign = false;            // not created by OSCreateThread
  OSThreadStartFunction fn = nullptr;
  void* arg = nullptr;

  std::mutex m;
  std::condition_variable cv;
  int32_t suspendCount = 0;
  bool started = false;            // the entry function may run
  bool terminated = false;
  bool joined = false;
  void* exitValue = nullptr;

  std::atomic<bool> parked{false};  // asked to stay in the suspend handler
  sem_t parkAck;                    // posted by the handler once parked
};

thread_local HostThread* t_Current = nullptr;

// Records of threads the layer did not create (the initial thread, library
// threads).  Other threads may still hold their control blocks after they
// end, so the records are kept, listed here, for the life of the process;
// each is marked terminated when its thread ends.
std::mutex& ForeignRecordsLock() {
  static std::mutex* s_pLock = new std::mutex();
  return *s_pLock;
}
std::vector<HostThread*>& ForeignRecords() {
  static std::vector<HostThread*>* s_pRecords = new std::vector<HostThread*>();
  return *s_pRecords;
}
struct ForeignThreadExit {
  HostThread* record = nullptr;
  ~ForeignThreadExit() {
    if (!record) return;
    std::lock_guard<std::mutex> lk(record->m);
    record->terminated = true;
  }
};
thread_local ForeignThreadExit t_ForeignExit;

void SuspendHandler(int) {
  HostThread* self = t_Current;
  if (!self) return;
  int savedErrno = errno;
  sem_post(&self->parkAck);
  sigset_t waitMask;
  pthread_sigmask(SIG_SETMASK, nullptr, &waitMask);
  sigdelset(&waitMask, kResumeSignal);
  while (self->parked.load(std::memory_order_acquire)) sigsuspend(&waitMask);
  errno = savedErrno;
}

void ResumeHandler(int) {}

void InstallSuspendSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_handler = SuspendHandler;
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, kResumeSignal);  // keep a resume pending until sigsuspend
    sa.sa_flags = SA_RESTART;
    sigaction(kSuspendSignal, &sa, nullptr);
    struct sigaction ra {};
    ra.sa_handler = ResumeHandler;
    sigemptyset(&ra.sa_mask);
    ra.sa_flags = SA_RESTART;
    sigaction(kResumeSignal, &ra, nullptr);
  });
}

HostThread* H(OSThread* thread) { return thread ? static_cast<HostThread*>(thread->m_pHost) : nullptr; }

void MarkTerminated(HostThread* t, void* val) {
  std::lock_guard<std::mutex> lk(t->m);
  t->exitValue = val;
  t->terminated = true;
  t->cv.notify_all();
}

void* HostEntry(void* p) {
  HostThread* t = static_cast<HostThread*>(p);
  t_Current = t;
  // A thread that runs off its stack faults in the guard below it; the fault
  // is handled on this stack.
  HostOSPrepareThreadStack();
  {
    std::unique_lock<std::mutex> lk(t->m);
    t->cv.wait(lk, [&] { return t->started; });
  }
  void* val = t->fn(t->arg);
  MarkTerminated(t, val);
  return val;
}

// Parks a running thread (or the caller itself) in the suspend handler.
void Park(HostThread* t) {
  t->parked.store(true, std::memory_order_release);
  pthread_kill(t->handle, kSuspendSignal);
  while (sem_wait(&t->parkAck) != 0) {
  }
}

void Unpark(HostThread* t) {
  t->parked.store(false, std::memory_order_release);
  pthread_kill(t->handle, kResumeSignal);
}

}  // namespace

BOOL OSCreateThread(OSThread* thread, OSThreadStartFunction fn, void* arg, void* stack,
                    uint32_t stackSize, int32_t priority, uint16_t attr) {
  if (!thread || !fn) return FALSE;
  InstallSuspendSignals();
  HostThread* t = new HostThread();
  sem_init(&t->parkAck, 0, 0);
  t->block = thread;
  t->fn = fn;
  t->arg = arg;
  t->suspendCount = 1;  // created suspended
  thread->m_pHost = t;
  thread->m_apSpecific[0] = nullptr;
  thread->m_apSpecific[1] = nullptr;
  thread->m_Priority = priority;
  thread->m_Attr = attr;

  pthread_attr_t pa;
  pthread_attr_init(&pa);
  size_t size = stackSize < OS_HOST_MIN_STACK ? OS_HOST_MIN_STACK : stackSize;
  if (__pthread_get_minstack) size += __pthread_get_minstack(&pa);
  pthread_attr_setstacksize(&pa, size);
  int rc = pthread_create(&t->handle, &pa, HostEntry, t);
  pthread_attr_destroy(&pa);
  if (rc != 0) {
    thread->m_pHost = nullptr;
    sem_destroy(&t->parkAck);
    delete t;
    return FALSE;
  }
  (void)stack;
  return TRUE;
}

int32_t OSResumeThread(OSThread* thread) {
  HostThread* t = H(thread);
  if (!t) return 0;
  bool unpark = false;
  int32_t before;
  {
    std::lock_guard<std::mutex> lk(t->m);
    before = t->suspendCount;
    if (t->suspendCount > 0 && --t->suspendCount == 0 && !t->terminated) {
      if (!t->started) {
        t->started = true;
        t->cv.notify_all();
      } else {
        unpark = true;
      }
    }
  }
  if (unpark) Unpark(t);
  return before;
}

int32_t OSSuspendThread(OSThread* thread) {
  HostThread* t = H(thread);
  if (!t) return 0;
  bool park = false;
  int32_t before;
  {
    std::lock_guard<std::mutex> lk(t->m);
    before = t->suspendCount++;
    park = before == 0 && t->started && !t->terminated;
  }
  if (park) Park(t);
  return before;
}

BOOL OSJoinThread(OSThread* thread, void** val) {
  HostThread* t = H(thread);
  if (!t || t == t_Current || t->foreign) return FALSE;
  {
    std::unique_lock<std::mutex> lk(t->m);
    if (t->joined) return FALSE;
    t->joined = true;
    // A thread that was never resumed has not begun; joining it would wait for
    // ever, as on the console, so the caller must resume it first.
    t->cv.wait(lk, [&] { return t->terminated; });
  }
  pthread_join(t->handle, nullptr);
  if (val) *val = t->exitValue;
  return TRUE;
}

void OSExitThread(void* val) {
  HostThread* t = t_Current;
  if (t && !t->foreign) MarkTerminated(t, val);
  pthread_exit(val);
}

BOOL OSIsThreadTerminated(OSThread* thread) {
  HostThread* t = H(thread);
  if (!t) return TRUE;
  std::lock_guard<std::mutex> lk(t->m);
  return t->terminated ? TRUE : FALSE;
}

BOOL OSIsThreadSuspended(OSThread* thread) {
  HostThread* t = H(thread);
  if (!t) return FALSE;
  std::lock_guard<std::mutex> lk(t->m);
  return t->suspendCount > 0 ? TRUE : FALSE;
}

OSThread* OSGetCurrentThread() {
  if (!t_Current) {
    // Threads started outside the layer get a record on first use.
    InstallSuspendSignals();
    HostThread* t = new HostThread();
    sem_init(&t->parkAck, 0, 0);
    t->foreign = true;
    t->started = true;
    t->handle = pthread_self();
    t->block = &t->ownBlock;
    t->ownBlock.m_pHost = t;
    t->ownBlock.m_Priority = 16;
    {
      std::lock_guard<std::mutex> lk(ForeignRecordsLock());
      ForeignRecords().push_back(t);
    }
    t_ForeignExit.record = t;
    t_Current = t;
  }
  return t_Current->block;
}

BOOL OSSetThreadPriority(OSThread* thread, int32_t priority) {
  if (!thread || priority < OS_PRIORITY_MAX || priority > OS_PRIORITY_MIN) return FALSE;
  thread->m_Priority = priority;
  return TRUE;
}

int32_t OSGetThreadPriority(OSThread* thread) { return thread ? thread->m_Priority : 0; }

void OSSetThreadSpecific(int32_t index, void* ptr) {
  if (index < 0 || index >= OS_THREAD_SPECIFIC_MAX) return;
  OSGetCurrentThread()->m_apSpecific[index] = ptr;
}

void* OSGetThreadSpecific(int32_t index) {
  if (index < 0 || index >= OS_THREAD_SPECIFIC_MAX) return nullptr;
  return OSGetCurrentThread()->m_apSpecific[index];
}

void OSYieldThread() { sched_yield(); }

BOOL HostOSKeepToOneProcessor() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return FALSE;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0 ? TRUE : FALSE;
}

bool HostOSGetThreadHandle(OSThread* thread, pthread_t* handle) {
  HostThread* t = H(thread);
  if (!t || !handle) return false;
  *handle = t->handle;
  return true;
}

void HostOSReleaseThread(OSThread* thread) {
  HostThread* t = H(thread);
  if (!t || t->foreign) return;
  {
    std::lock_guard<std::mutex> lk(t->m);
    if (!t->terminated || !t->joined) return;  // still running or not joined
  }
  thread->m_pHost = nullptr;
  sem_destroy(&t->parkAck);
  delete t;
}

// ---------------------------------------------------------------------------
// Scheduler and interrupt switches: one process-wide recursive lock each.
// ---------------------------------------------------------------------------
namespace {
std::recursive_mutex& SchedulerLock() {
  static std::recursive_mutex m;
  return m;
}
std::recursive_mutex& InterruptLock() {
  static std::recursive_mutex m;
  return m;
}
thread_local int32_t t_SchedulerDepth = 0;
thread_local int32_t t_InterruptDepth = 0;
// Calls waiting for this thread to give the interrupt lock back (see
// HostOSRunWhenInterruptsRestored); few at a time, so a small fixed list.
struct DeferredCall {
  void (*m_pFn)(void*);
  void* m_pArg;
};
constexpr int32_t kMaxDeferredCalls = 128;
thread_local DeferredCall t_Deferred[kMaxDeferredCalls];
thread_local int32_t t_DeferredCount = 0;

void RunDeferredCalls() {
  // A call may defer further calls (it runs without the lock, so they run at once).
  for (int32_t i = 0; i < t_DeferredCount; ++i) t_Deferred[i].m_pFn(t_Deferred[i].m_pArg);
  t_DeferredCount = 0;
}
}  // namespace

int32_t OSDisableScheduler() {
  SchedulerLock().lock();
  return t_SchedulerDepth++;
}

int32_t OSEnableScheduler() {
  if (t_SchedulerDepth == 0) return 0;
  int32_t before = t_SchedulerDepth--;
  SchedulerLock().unlock();
  return before;
}

BOOL OSDisableInterrupts() {
  InterruptLock().lock();
  return t_InterruptDepth++ == 0 ? TRUE : FALSE;
}

BOOL OSRestoreInterrupts(BOOL level) {
  if (t_InterruptDepth == 0) return TRUE;
  --t_InterruptDepth;
  InterruptLock().unlock();
  if (t_InterruptDepth == 0 && t_DeferredCount > 0) RunDeferredCalls();
  return level;
}

bool HostOSInterruptsDisabled() { return t_InterruptDepth > 0; }

void HostOSRunWhenInterruptsRestored(void (*pFn)(void*), void* pArg) {
  if (!pFn) return;
  if (t_InterruptDepth == 0 || t_DeferredCount >= kMaxDeferredCalls) {
    // Not held (or too many waiting: better late order than a lost call).
    pFn(pArg);
    return;
  }
  t_Deferred[t_DeferredCount++] = DeferredCall{pFn, pArg};
}

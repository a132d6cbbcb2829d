// Mutexes, condition variables and thread queues over the C++ runtime and
// the host's futex.
//
// Each console record holds its host state in place (constructed by its Init
// call).  The mutex counts nested locks by its owner, and OSWaitCond releases
// it completely while waiting.  Signals and wake-ups that find no waiter are
// remembered, so the engine's "test a flag, then wait" patterns cannot lose a
// wake-up that falls between the test and the wait.
#include "Platform/OS.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>

namespace {

// A distinct address per thread identifies a mutex's owner.
thread_local char t_SelfMarker;
const void* Self() { return &t_SelfMarker; }

// The owner takes the mutex with one compare-and-swap and gives it back with
// one store when no thread waits; only a thread that finds it held sleeps, on
// the condition variable.  The nesting count is the owner's alone.
struct HostMutex {
  std::atomic<const void*> owner{nullptr};
  int32_t count = 0;
  std::atomic<int32_t> waiters{0};
  std::mutex m;
  std::condition_variable cv;
};

// A condition's waiters sleep on its generation word itself (a futex), not
// on a condition variable: a woken waiter then needs no lock to return, so
// it never wakes only to block again on a lock its signaller still holds.
// The lock orders the counting of waiters against the signals.
struct HostCond {
  std::mutex m;
  std::atomic<uint32_t> generation{0};
  int32_t waiters = 0;
  bool pending = false;
};

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex word is 32 bits");

// Sleeps while *word still holds `seen` (or until any wake-up: the caller
// tests again).
void FutexWait(std::atomic<uint32_t>& word, uint32_t seen) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

// Wakes every thread sleeping on the word.  Waking a word whose record the
// woken thread has meanwhile freed is harmless: a futex wake on such an
// address wakes nothing, or some sleeper that tests its own word again.
void FutexWakeAll(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

static_assert(sizeof(HostMutex) <= sizeof(OSMutex::m_Host), "OSMutex too small for the host mutex");
static_assert(alignof(HostMutex) <= 16, "OSMutex alignment");
static_assert(sizeof(HostCond) <= sizeof(OSCond::m_Host), "OSCond too small for the host condition");
static_assert(sizeof(HostCond) <= sizeof(OSThreadQueue::m_Host), "OSThreadQueue too small");

HostMutex& M(OSMutex* mutex) { return *std::launder(reinterpret_cast<HostMutex*>(mutex->m_Host)); }
HostCond& C(OSCond* cond) { return *std::launder(reinterpret_cast<HostCond*>(cond->m_Host)); }
HostCond& Q(OSThreadQueue* queue) { return *std::launder(reinterpret_cast<HostCond*>(queue->m_Host)); }

bool TryOwn(HostMutex& mx, const void* self) {
  const void* expected = nullptr;
  return mx.owner.compare_exchange_strong(expected, self, std::memory_order_seq_cst);
}

void Acquire(HostMutex& mx, int32_t count) {
  const void* self = Self();
  if (mx.owner.load(std::memory_order_relaxed) == self) {
    mx.count += count;
    return;
  }
  if (!TryOwn(mx, self)) {
    // A waiter is counted before it tests the owner again, and the owner
    // counts waiters after it lets go (both in one total order), so either
    // the test succeeds or the owner sees the waiter and wakes it.
    std::unique_lock<std::mutex> lk(mx.m);
    mx.waiters.fetch_add(1, std::memory_order_seq_cst);
    mx.cv.wait(lk, [&] { return TryOwn(mx, self); });
    mx.waiters.fetch_sub(1, std::memory_order_relaxed);
  }
  mx.count = count;
}

// Lets go of a mutex the caller owns (its count already 0).
void Disown(HostMutex& mx) {
  mx.owner.store(nullptr, std::memory_order_seq_cst);
  if (mx.waiters.load(std::memory_order_seq_cst) > 0) {
    std::lock_guard<std::mutex> lk(mx.m);
    mx.cv.notify_one();
  }
}

// Releases every nesting level held by the caller; returns how many there were.
int32_t ReleaseAll(HostMutex& mx) {
  if (mx.owner.load(std::memory_order_relaxed) != Self()) return 0;
  const int32_t count = mx.count;
  mx.count = 0;
  Disown(mx);
  return count;
}

constexpr int kSpinCount = 128;

// Waits on a condition record; the optional mutex is released for the wait.
void WaitOn(HostCond& c, HostMutex* mx) {
  std::unique_lock<std::mutex> lk(c.m);
  if (c.pending) {
    c.pending = false;
    return;
  }
  // Counting this thread as a waiter before the caller's mutex is released
  // means that a signaller who follows the release always moves the
  // generation this thread waits on.  The mutex is released outside the
  // condition's own lock, so the two locks never nest.
  const uint32_t generation = c.generation.load();
  ++c.waiters;
  lk.unlock();
  int32_t held = mx ? ReleaseAll(*mx) : 0;
  auto woken = [&] { return c.generation.load(std::memory_order_acquire) != generation; };
  // A short spin first: engine threads hand work back and forth, and most
  // wake-ups arrive within microseconds, far sooner than a sleep and a wake.
  // The spin never yields: on a busy machine each yield can cost a whole
  // time slice, far longer than sleeping on the condition.
  for (int spin = 0; spin < kSpinCount && !woken(); ++spin) {
  }
  while (!woken()) FutexWait(c.generation, generation);
  lk.lock();
  --c.waiters;
  lk.unlock();
  if (mx && held > 0) Acquire(*mx, held);
}

// Moves the generation under the lock and wakes the sleepers after letting
// go of it.
void Wake(HostCond& c) {
  {
    std::lock_guard<std::mutex> lk(c.m);
    if (c.waiters == 0) {
      c.pending = true;
      return;
    }
    c.generation.fetch_add(1, std::memory_order_release);
  }
  FutexWakeAll(c.generation);
}

}  // namespace

void OSInitMutex(OSMutex* mutex) { new (mutex->m_Host) HostMutex(); }

void OSLockMutex(OSMutex* mutex) { Acquire(M(mutex), 1); }

void OSUnlockMutex(OSMutex* mutex) {
  HostMutex& mx = M(mutex);
  if (mx.owner.load(std::memory_order_relaxed) != Self() || mx.count <= 0) {
    // Unlocking a mutex one does not own is a program fault; the console
    // ignores it, and so do we, rather than corrupting the owner's count.
    std::fprintf(stderr, "OSUnlockMutex: mutex %p is not held by the calling thread\n",
                 static_cast<void*>(mutex));
    return;
  }
  if (--mx.count == 0) Disown(mx);
}

BOOL OSTryLockMutex(OSMutex* mutex) {
  HostMutex& mx = M(mutex);
  const void* self = Self();
  if (mx.owner.load(std::memory_order_relaxed) == self) {
    ++mx.count;
    return TRUE;
  }
  if (!TryOwn(mx, self)) return FALSE;
  mx.count = 1;
  return TRUE;
}

void OSInitCond(OSCond* cond) { new (cond->m_Host) HostCond(); }
void OSWaitCond(OSCond* cond, OSMutex* mutex) { WaitOn(C(cond), mutex ? &M(mutex) : nullptr); }
void OSSignalCond(OSCond* cond) { Wake(C(cond)); }

void OSInitThreadQueue(OSThreadQueue* queue) { new (queue->m_Host) HostCond(); }
void OSSleepThread(OSThreadQueue* queue) { WaitOn(Q(queue), nullptr); }
void OSWakeupThread(OSThreadQueue* queue) { Wake(Q(queue)); }

int32_t HostOSMutexWaiters(OSMutex* mutex) {
  // Counted from before a thread's wait until it owns the mutex.
  return M(mutex).waiters.load(std::memory_order_seq_cst);
}

int32_t HostOSThreadQueueSleepers(OSThreadQueue* queue) {
  HostCond& c = Q(queue);
  std::lock_guard<std::mutex> lk(c.m);
  return c.waiters;
}

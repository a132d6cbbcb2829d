// Protection ranges, the protection error and the guards below thread stacks.
//
// The guard pages are already inaccessible (the threading library puts one
// below every stack it makes), so a protection range is only recorded.  A
// fault is handled on the faulting thread's alternate signal stack, since a
// thread that ran off its stack has no stack left to run a handler on.
#include "OSInternal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

struct Range {
  std::atomic<uintptr_t> start{0};
  std::atomic<uintptr_t> end{0};
};

struct ProtectState {
  Range ranges[OS_PROTECT_CHAN_COUNT];
  std::atomic<OSErrorHandler> handler{nullptr};
  struct sigaction previousSegv {};
  struct sigaction previousBus {};
  std::once_flag installOnce;
};

ProtectState& ProtectRecord() {
  static ProtectState s;
  return s;
}

uintptr_t PageSize() {
  static const uintptr_t size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// The alternate signal stack of one thread, made on first need and released
// when the thread ends.  A stack that something else installed (a sanitizer
// runtime does) is left alone.
constexpr size_t kAltStackSize = 64 * 1024;
struct AltStack {
  void* memory = nullptr;
  AltStack() {
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= 16384)
      return;
    memory = std::malloc(kAltStackSize);
    if (!memory) return;
    stack_t st {};
    st.ss_sp = memory;
    st.ss_size = kAltStackSize;
    if (sigaltstack(&st, nullptr) != 0) {
      std::free(memory);
      memory = nullptr;
    }
  }
  ~AltStack() {
    if (!memory) return;
    stack_t st {};
    st.ss_flags = SS_DISABLE;
    sigaltstack(&st, nullptr);
    std::free(memory);
  }
};

void EnsureAltStack() {
  thread_local AltStack t_AltStack;
  (void)t_AltStack.memory;
}

void PassOn(const struct sigaction& previous, int sig, siginfo_t* info, void* context) {
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) {
      previous.sa_sigaction(sig, info, context);
      return;
    }
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);
    return;
  }
  // Default action: the faulting access runs again and ends the process.
  signal(sig, SIG_DFL);
}

void FaultHandler(int sig, siginfo_t* info, void* context) {
  ProtectState& s = ProtectRecord();
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (uint32_t chan = 0; chan < OS_PROTECT_CHAN_COUNT; ++chan) {
    const uintptr_t start = s.ranges[chan].start.load(std::memory_order_relaxed);
    const uintptr_t end = s.ranges[chan].end.load(std::memory_order_relaxed);
    if (start < end && address >= start && address < end) {
      OSErrorHandler handler = s.handler.load();
      if (handler) {
        handler(OS_ERROR_PROTECTION, nullptr, 1u << chan, address);
        return;
      }
    }
  }
  PassOn(sig == SIGBUS ? s.previousBus : s.previousSegv, sig, info, context);
}

void InstallFaultHandler() {
  ProtectState& s = ProtectRecord();
  std::call_once(s.installOnce, [&s] {
    struct sigaction sa {};
    sa.sa_sigaction = FaultHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(SIGSEGV, &sa, &s.previousSegv);
    sigaction(SIGBUS, &sa, &s.previousBus);
  });
}

}  // namespace

// Called by the thread entry of every thread the layer starts.
void HostOSPrepareThreadStack() { EnsureAltStack(); }

OSErrorHandler OSSetErrorHandler(OSError error, OSErrorHandler handler) {
  if (error != OS_ERROR_PROTECTION) return nullptr;
  EnsureAltStack();
  InstallFaultHandler();
  return ProtectRecord().handler.exchange(handler);
}

void OSProtectRange(uint32_t chan, void* addr, uint32_t nBytes, uint32_t) {
  if (chan >= OS_PROTECT_CHAN_COUNT) return;
  Range& r = ProtectRecord().ranges[chan];
  const uintptr_t start = reinterpret_cast<uintptr_t>(addr);
  r.start.store(nBytes ? start : 0);
  r.end.store(nBytes ? start + nBytes : 0);
}

BOOL HostOSGetStackGuard(OSThread* thread, void** start, uint32_t* size) {
  if (!thread || !start || !size) return FALSE;
  pthread_t handle {};
  if (!HostOSGetThreadHandle(thread, &handle)) return FALSE;
  if (pthread_equal(handle, pthread_self())) EnsureAltStack();
  pthread_attr_t attr;
  if (pthread_getattr_np(handle, &attr) != 0) return FALSE;
  void* stackLow = nullptr;
  size_t stackSize = 0;
  size_t guardSize = 0;
  const bool ok = pthread_attr_getstack(&attr, &stackLow, &stackSize) == 0 &&
                  pthread_attr_getguardsize(&attr, &guardSize) == 0;
  pthread_attr_destroy(&attr);
  if (!ok || !stackLow) return FALSE;
  const uintptr_t page = PageSize();
  guardSize = (guardSize + page - 1) & ~(page - 1);
  if (guardSize == 0) guardSize = page;
  const uintptr_t low = reinterpret_cast<uintptr_t>(stackLow) & ~(page - 1);
  *start = reinterpret_cast<void*>(low - guardSize);
  *size = static_cast<uint32_t>(guardSize);
  return TRUE;
}

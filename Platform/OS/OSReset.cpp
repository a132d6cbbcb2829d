// Reset and power buttons, leaving the program, fatal errors and the debug
// channel.
//
// Power requests come from SIGINT, SIGTERM or the window closing.  The signal
// handler only posts a semaphore; the layer's callback thread then calls the
// engine's power callback, which is the "callback context" the engine expects
// (it only sets a flag).  The reset button is a key, held or released.
#include "Platform/OS.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include <string>

namespace {

struct ResetState {
  std::atomic<OSPowerCallback> powerCallback{nullptr};
  std::atomic<bool> resetDown{false};
  std::atomic<uint32_t> resetReads{0};
  std::atomic<bool> powerRequested{false};
  std::atomic<HostOSExitHook> exitHook{nullptr};
  std::atomic<int> failureStatus{0};
  sem_t powerSem;
  std::once_flag startOnce;
  std::vector<std::string> args;
  std::mutex argsLock;
};

ResetState& ResetRecord() {
  static ResetState s;
  return s;
}

void CallbackThread() {
  ResetState& s = ResetRecord();
  for (;;) {
    if (sem_wait(&s.powerSem) != 0) {
      if (errno == EINTR) continue;
      return;
    }
    OSPowerCallback cb = s.powerCallback.load();
    if (cb) cb();
  }
}

void StartCallbackThread() {
  ResetState& s = ResetRecord();
  std::call_once(s.startOnce, [&s] {
    sem_init(&s.powerSem, 0, 0);
    std::thread(CallbackThread).detach();
  });
}

void PowerSignal(int) {
  // Only async-signal-safe work here.
  ResetState& s = ResetRecord();
  s.powerRequested.store(true);
  sem_post(&s.powerSem);
}

[[noreturn]] void Leave(HostOSExitKind kind, int status) {
  std::fflush(nullptr);
  HostOSExitHook hook = ResetRecord().exitHook.load();
  if (hook) hook(kind, status);
  if (kind == HostOSExitKind::Restart) {
    std::vector<char*> argv;
    {
      std::lock_guard<std::mutex> lk(ResetRecord().argsLock);
      for (std::string& a : ResetRecord().args) argv.push_back(a.data());
    }
    if (!argv.empty()) {
      argv.push_back(nullptr);
      execv("/proc/self/exe", argv.data());
      std::fprintf(stderr, "OSRestart: could not run the program again\n");
      _exit(HOST_OS_FATAL_STATUS);
    }
    // Without recorded arguments there is nothing to restart: end cleanly.
    _exit(0);
  }
  // Other threads may be suspended holding locks: end without running static
  // destructors, which could wait on them.
  _exit(status);
}

}  // namespace

OSPowerCallback OSSetPowerCallback(OSPowerCallback callback) {
  StartCallbackThread();
  OSPowerCallback previous = ResetRecord().powerCallback.exchange(callback);
  // Until a callback is installed the power signals keep their default action.
  if (callback) HostOSInstallSignalHandlers();
  return previous;
}

BOOL OSGetResetButtonState() {
  ResetState& s = ResetRecord();
  const bool down = s.resetDown.load();
  s.resetReads.fetch_add(1);
  return down ? TRUE : FALSE;
}

uint32_t HostOSResetButtonReads() { return ResetRecord().resetReads.load(); }

void HostOSSetResetButton(bool down) { ResetRecord().resetDown.store(down); }

void HostOSRequestPower() {
  StartCallbackThread();
  ResetRecord().powerRequested.store(true);
  sem_post(&ResetRecord().powerSem);
}

bool HostOSPowerRequested() { return ResetRecord().powerRequested.load(); }

void HostOSForgetPowerRequest() { ResetRecord().powerRequested.store(false); }

void HostOSInstallSignalHandlers() {
  StartCallbackThread();
  struct sigaction sa {};
  sa.sa_handler = PowerSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

HostOSExitHook HostOSSetExitHook(HostOSExitHook hook) { return ResetRecord().exitHook.exchange(hook); }

void HostOSSetArguments(int argc, char** argv) {
  std::lock_guard<std::mutex> lk(ResetRecord().argsLock);
  ResetRecord().args.clear();
  for (int i = 0; i < argc && argv && argv[i]; ++i) ResetRecord().args.emplace_back(argv[i]);
}

void HostOSSetFailureStatus(int status) {
  int none = 0;
  if (status != 0) ResetRecord().failureStatus.compare_exchange_strong(none, status);
}

int HostOSGetFailureStatus() { return ResetRecord().failureStatus.load(); }

void HostOSClearFailureStatus() { ResetRecord().failureStatus.store(0); }

void OSRestart(uint32_t) { Leave(HostOSExitKind::Restart, 0); }
void OSShutdownSystem() { Leave(HostOSExitKind::Shutdown, HostOSGetFailureStatus()); }
void OSReturnToMenu() { Leave(HostOSExitKind::ReturnToMenu, HostOSGetFailureStatus()); }
void OSReturnToDataManager() { Leave(HostOSExitKind::ReturnToDataManager, HostOSGetFailureStatus()); }

void OSFatal(uint32_t, uint32_t, const char* msg) {
  std::fprintf(stderr, "FATAL: %s\n", msg ? msg : "(no message)");
  Leave(HostOSExitKind::Fatal, HOST_OS_FATAL_STATUS);
}

void OSPanic(const char* file, int line, const char* fmt, ...) {
  std::fprintf(stderr, "PANIC in \"%s\" on line %d: ", file ? file : "?", line);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt ? fmt : "", ap);
  va_end(ap);
  std::fputc('\n', stderr);
  Leave(HostOSExitKind::Fatal, HOST_OS_FATAL_STATUS);
}

void OSReport(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stdout, fmt ? fmt : "", ap);
  va_end(ap);
  std::fflush(stdout);
}

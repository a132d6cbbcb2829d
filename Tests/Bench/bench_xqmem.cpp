// Claims plus releases per second of tXQMem and of the runtime's malloc/free
// on the same seeded workload: one thread, 1,000,000 operations, about 2,000
// live blocks, sizes from 4 bytes to 16 KiB spread evenly on a log scale.
//
// The heap runs with the debug features the program's entry sets in this
// build (none in the release build, 0x5FC in the development build); the
// development build runs the workload a second time with every feature off,
// which shows what the features cost.  The arenas are faulted in when they
// are made, as the programs have them.
//
// Times are the measuring thread's processor time (its own work and the
// kernel's on its behalf, page faults included), which a busy machine's other
// work does not lengthen as it does the wall clock's.  Caches shared with
// that work still slow a run now and then, so each workload runs five times,
// the heap's and the runtime's rounds taking turns, and the best rate of each
// is printed.
//
// The reference is the runtime's allocator as a program meets it: its memory
// not yet mapped, so that its rate includes the page faults of first touch
// (the heap's arenas took theirs when they were made).  Each of its rounds
// runs in a child process of its own, which starts from that state.  The
// rate of a warm runtime allocator, whose memory a previous round mapped, is
// printed as well.
//
// The runtime's allocator takes no lock while its process has never started a
// thread, and the reference rounds run in such a process; the engine always
// runs threaded, and the heap takes its mutex on every claim and release.  So
// the reference is also measured in a child that has started (and joined) one
// thread first, where the runtime's allocator locks as it does in the engine.
// The ratio printed first stays against the lock-free reference, the
// stricter of the two.
//
// Each measured run is a function of its own, so that an instruction count
// tells them apart: Tests/Bench/callgrind_ratio.sh runs this program under
// valgrind's callgrind and prints the ratio of the counts, a figure that a
// busy machine does not move.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "Platform/OS.h"
#include "Support/XQMemFixture.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t OPERATIONS = 1000000;
constexpr int32_t LIVE = 2000;

struct tWorkload {
  std::vector<int32_t> m_Sizes;  // the size of every claim, in order
  std::vector<int32_t> m_Slots;  // the slot each later claim replaces
};

tWorkload MakeWorkload() {
  tWorkload W;
  uint64_t State = 0x9E3779B97F4A7C15ull;
  auto Next = [&State] {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
  };
  const int32_t Claims = LIVE + (OPERATIONS - 2 * LIVE) / 2;
  for (int32_t i = 0; i < Claims; ++i) {
    const double Log = std::log(4.0) + (std::log(16384.0) - std::log(4.0)) * (Next() % 1000000) / 1000000.0;
    W.m_Sizes.push_back(static_cast<int32_t>(std::exp(Log)));
    if (i >= LIVE) W.m_Slots.push_back(static_cast<int32_t>(Next() % LIVE));
  }
  return W;
}

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename ClaimFn, typename ReleaseFn>
double Run(const tWorkload& W, ClaimFn Claim, ReleaseFn Release) {
  std::vector<void*> Slots(LIVE, nullptr);
  int64_t Operations = 0;
  const double Start = ThreadSeconds();
  size_t Next = 0;
  for (int32_t i = 0; i < LIVE; ++i, ++Operations) Slots[i] = Claim(W.m_Sizes[Next++]);
  for (int32_t Slot : W.m_Slots) {
    Release(Slots[Slot]);
    Slots[Slot] = Claim(W.m_Sizes[Next++]);
    Operations += 2;
  }
  for (void*& p : Slots) Release(p), ++Operations;
  return static_cast<double>(Operations) / (ThreadSeconds() - Start);
}

void* HeapClaim(int32_t Bytes) { return tXQMem::Claim(Bytes, XQMEM_NORMAL, -1, nullptr); }
void HeapRelease(void* p) { tXQMem::Release(p); }

__attribute__((noinline)) double MeasureHeap(const tWorkload& W) { return Run(W, HeapClaim, HeapRelease); }

__attribute__((noinline)) double MeasureMalloc(const tWorkload& W) {
  return Run(
      W, [](int32_t Bytes) { return std::malloc(static_cast<size_t>(Bytes)); }, [](void* p) { std::free(p); });
}

// One round of the runtime's allocator in a child process, whose allocator
// has not yet run the workload (after starting one thread when bThreaded); 0
// when the child fails.
double ColdMallocRound(const tWorkload& W, bool bThreaded) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return 0.0;
  const pid_t Child = fork();
  if (Child == 0) {
    close(Pipe[0]);
    if (bThreaded) std::thread([] {}).join();
    const double Rate = MeasureMalloc(W);
    const bool bWritten = write(Pipe[1], &Rate, sizeof(Rate)) == static_cast<ssize_t>(sizeof(Rate));
    _exit(bWritten ? 0 : 1);
  }
  close(Pipe[1]);
  double Rate = 0.0;
  if (Child < 0 || read(Pipe[0], &Rate, sizeof(Rate)) != static_cast<ssize_t>(sizeof(Rate))) Rate = 0.0;
  close(Pipe[0]);
  if (Child > 0) waitpid(Child, nullptr, 0);
  return Rate;
}

#if !ORBIAN_RELEASE_BUILD
__attribute__((noinline)) double MeasureHeapWithoutFeatures(const tWorkload& W) {
  tXQMem::SetDebugFeatures(0, 0x7FF, 0);
  const double Rate = Run(W, HeapClaim, HeapRelease);
  UseEntryDebugFeatures();
  return Rate;
}
#endif

}  // namespace

int main() {
  HostOSPrefaultArenas();
  UseEntryDebugFeatures();
  const tWorkload W = MakeWorkload();
  constexpr int32_t ROUNDS = 5;
  double HeapRate = 0.0, MallocRate = 0.0, ThreadedMallocRate = 0.0;
#if !ORBIAN_RELEASE_BUILD
  double PlainRate = 0.0;
#endif
  for (int32_t r = 0; r < ROUNDS; ++r) {
    HeapRate = std::max(HeapRate, MeasureHeap(W));
#if !ORBIAN_RELEASE_BUILD
    PlainRate = std::max(PlainRate, MeasureHeapWithoutFeatures(W));
#endif
    MallocRate = std::max(MallocRate, ColdMallocRound(W, false));
    ThreadedMallocRate = std::max(ThreadedMallocRate, ColdMallocRound(W, true));
  }
  if (MallocRate <= 0.0) {
    std::fprintf(stderr, "bench_xqmem: the reference rounds did not run\n");
    return 1;
  }
  // This process's allocator: its first round maps its memory, the best of
  // the others is the warm rate.  (Under callgrind, which follows no child,
  // these rounds are the reference's instructions.)
  double WarmRate = 0.0;
  for (int32_t r = 0; r < ROUNDS; ++r) {
    const double Rate = MeasureMalloc(W);
    if (r > 0) WarmRate = std::max(WarmRate, Rate);
  }
  std::printf("%s build, %d operations, %d live blocks, 4 bytes to 16 KiB, best of %d rounds\n",
              ORBIAN_RELEASE_BUILD ? "release" : "development", OPERATIONS, LIVE, ROUNDS);
  std::printf("tXQMem:      %12.0f claims and releases per second of processor time%s\n", HeapRate,
              ORBIAN_RELEASE_BUILD ? "" : " (the development build's debug features)");
#if !ORBIAN_RELEASE_BUILD
  std::printf("tXQMem:      %12.0f claims and releases per second of processor time (debug features off)\n",
              PlainRate);
#endif
  std::printf("malloc/free: %12.0f claims and releases per second of processor time\n", MallocRate);
  std::printf("ratio:       %12.3f\n", HeapRate / MallocRate);
#if !ORBIAN_RELEASE_BUILD
  std::printf("ratio, debug features off: %.3f\n", PlainRate / MallocRate);
#endif
  if (ThreadedMallocRate > 0.0)
    std::printf("malloc/free in a process that has started a thread: %12.0f claims and releases per second of "
                "processor time (ratio %.3f)\n",
                ThreadedMallocRate, HeapRate / ThreadedMallocRate);
  std::printf("warm malloc/free: %12.0f claims and releases per second of processor time (ratio %.3f)\n", WarmRate,
              HeapRate / WarmRate);
  return 0;
}

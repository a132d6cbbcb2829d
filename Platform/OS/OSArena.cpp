// The MEM1 and MEM2 arenas.
//
// One host reservation holds both arenas so that a single base address turns
// any arena address into a 32-bit offset.  Layout, each part 32 KiB-aligned:
//
//   [guard][MEM1 ........][guard][MEM2 ..................][guard]
//
// The guards are inaccessible pages: an overrun off either arena faults at once
// instead of landing in the other, and no arena address equals the base, so an
// offset of 0 can mean "none".
#include "Platform/OS.h"

#include <sys/mman.h>

#include "Platform/HostReport.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct ArenaState {
  std::once_flag once;
  bool made = false;
  uint32_t mem1Size = 0;  // requested sizes (0 = default)
  uint32_t mem2Size = 0;
  uintptr_t base = 0;
  uint32_t size = 0;
  uintptr_t mem1Start = 0, mem1End = 0;
  uintptr_t mem2Start = 0, mem2End = 0;
  uintptr_t mem1Lo = 0, mem1Hi = 0;
  uintptr_t mem2Lo = 0, mem2Hi = 0;
  bool prefault = false;  // fault the arenas in whole when they are made
  std::mutex lock;
};

ArenaState& Arenas() {
  static ArenaState s;
  return s;
}

uint32_t AlignUp(uint64_t v) {
  uint64_t a = (v + OS_ARENA_ALIGNMENT - 1) & ~uint64_t(OS_ARENA_ALIGNMENT - 1);
  return static_cast<uint32_t>(a);
}

uint32_t SizeFromEnv(const char* name, uint32_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  unsigned long long n = std::strtoull(v, &end, 0);
  if (!end || *end != '\0' || n == 0 || n > 0x60000000ull) {
    std::fprintf(stderr, "%s: \"%s\" is not a size in bytes between 1 and 0x60000000; using %u\n",
                 name, v, fallback);
    return fallback;
  }
  return static_cast<uint32_t>(n);
}

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it and the pages are touched instead
#endif

// Takes every first-touch page fault of an arena now: in huge pages where the
// kernel offers them, then populated writable in one call (or one write per
// page where that call is refused).  The arena is fresh, so writing zeros
// changes nothing.
void Prefault(uintptr_t start, uint32_t size) {
  void* p = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
  madvise(p, size, MADV_HUGEPAGE);
#endif
  if (madvise(p, size, MADV_POPULATE_WRITE) == 0) return;
  for (uintptr_t a = start; a < start + size; a += 4096) *reinterpret_cast<volatile uint8_t*>(a) = 0;
}

void Make() {
  ArenaState& s = Arenas();
  std::call_once(s.once, [&s] {
    uint32_t m1 = AlignUp(s.mem1Size ? s.mem1Size : SizeFromEnv("ORBIAN_MEM1_SIZE", OS_DEFAULT_MEM1_SIZE));
    uint32_t m2 = AlignUp(s.mem2Size ? s.mem2Size : SizeFromEnv("ORBIAN_MEM2_SIZE", OS_DEFAULT_MEM2_SIZE));
    // Physical addresses doubled must fit 32 bits (see OSCachedToPhysical).
    if (uint64_t(m1) + m2 > OS_MAX_ARENA_TOTAL) {
      std::fprintf(stderr, "Memory arenas of %u and %u bytes exceed %u bytes together; using the defaults\n", m1, m2,
                   OS_MAX_ARENA_TOTAL);
      m1 = AlignUp(OS_DEFAULT_MEM1_SIZE);
      m2 = AlignUp(OS_DEFAULT_MEM2_SIZE);
    }
    const uint64_t guard = OS_ARENA_ALIGNMENT;
    uint64_t total = guard + m1 + guard + m2 + guard;
    // Reserve one alignment more than needed and start at the first aligned address.
    uint64_t reserve = total + OS_ARENA_ALIGNMENT;
    void* p = mmap(nullptr, reserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
      std::fprintf(stderr, "Could not reserve %llu bytes for the memory arenas\n",
                   static_cast<unsigned long long>(reserve));
      std::abort();
    }
    uintptr_t raw = reinterpret_cast<uintptr_t>(p);
    uintptr_t base = (raw + OS_ARENA_ALIGNMENT - 1) & ~uintptr_t(OS_ARENA_ALIGNMENT - 1);
    s.base = base;
    s.size = static_cast<uint32_t>(total);
    s.mem1Start = base + guard;
    s.mem1End = s.mem1Start + m1;
    s.mem2Start = s.mem1End + guard;
    s.mem2End = s.mem2Start + m2;
    if (mprotect(reinterpret_cast<void*>(s.mem1Start), m1, PROT_READ | PROT_WRITE) != 0 ||
        mprotect(reinterpret_cast<void*>(s.mem2Start), m2, PROT_READ | PROT_WRITE) != 0) {
      std::fprintf(stderr, "Could not open the memory arenas for use\n");
      std::abort();
    }
    if (s.prefault) {
      Prefault(s.mem1Start, m1);
      Prefault(s.mem2Start, m2);
    }
    s.mem1Lo = s.mem1Start;
    s.mem1Hi = s.mem1End;
    s.mem2Lo = s.mem2Start;
    s.mem2Hi = s.mem2End;
    s.made = true;
  });
}

void* P(uintptr_t v) { return reinterpret_cast<void*>(v); }

}  // namespace

bool HostOSConfigureArenas(uint32_t mem1Size, uint32_t mem2Size) {
  ArenaState& s = Arenas();
  std::lock_guard<std::mutex> lk(s.lock);
  if (s.made) return false;
  if (uint64_t(AlignUp(mem1Size)) + AlignUp(mem2Size) > OS_MAX_ARENA_TOTAL) return false;
  s.mem1Size = mem1Size;
  s.mem2Size = mem2Size;
  return true;
}

bool HostOSPrefaultArenas() {
  ArenaState& s = Arenas();
  std::lock_guard<std::mutex> lk(s.lock);
  if (s.made) return false;
  s.prefault = true;
  return true;
}

uintptr_t HostOSGetArenaBase() {
  Make();
  return Arenas().base;
}

uint32_t HostOSGetArenaSize() {
  Make();
  return Arenas().size;
}

bool HostOSInArenas(const void* p, size_t size) {
  Make();
  const ArenaState& s = Arenas();
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  if (size == 0) size = 1;
  auto inside = [&](uintptr_t lo, uintptr_t hi) { return a >= lo && a < hi && size <= hi - a; };
  return inside(s.mem1Start, s.mem1End) || inside(s.mem2Start, s.mem2End);
}

uint32_t OSCachedToPhysical(const void* caddr) {
  if (!HostOSInArenas(caddr)) {
    HOST_REPORT_ONCE("OS: OSCachedToPhysical(%p) lies outside the arenas; answered 0", caddr);
    return 0;
  }
  return OS_PHYSICAL_BASE + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(caddr) - Arenas().base);
}

void* OSPhysicalToCached(uint32_t paddr) {
  Make();
  if (paddr < OS_PHYSICAL_BASE) return nullptr;
  void* p = P(Arenas().base + (paddr - OS_PHYSICAL_BASE));
  return HostOSInArenas(p) ? p : nullptr;
}

void HostOSGetMEM1Extent(void** start, void** end) {
  Make();
  if (start) *start = P(Arenas().mem1Start);
  if (end) *end = P(Arenas().mem1End);
}

void HostOSGetMEM2Extent(void** start, void** end) {
  Make();
  if (start) *start = P(Arenas().mem2Start);
  if (end) *end = P(Arenas().mem2End);
}

void* OSGetMEM1ArenaLo() { Make(); std::lock_guard<std::mutex> lk(Arenas().lock); return P(Arenas().mem1Lo); }
void* OSGetMEM1ArenaHi() { Make(); std::lock_guard<std::mutex> lk(Arenas().lock); return P(Arenas().mem1Hi); }
void* OSGetMEM2ArenaLo() { Make(); std::lock_guard<std::mutex> lk(Arenas().lock); return P(Arenas().mem2Lo); }
void* OSGetMEM2ArenaHi() { Make(); std::lock_guard<std::mutex> lk(Arenas().lock); return P(Arenas().mem2Hi); }

void OSSetMEM1ArenaLo(void* lo) { Make(); std::lock_guard<std::mutex> lk(Arenas().lock); Arenas().mem1Lo = reinterpret_cast<uintptr_t>(lo); }
void OSSetMEM1ArenaHi(void* hi) { Make(); std::lock_guard<std::mutex> lk(Arenas().lock); Arenas().mem1Hi = reinterpret_cast<uintptr_t>(hi); }
void OSSetMEM2ArenaLo(void* lo) { Make(); std::lock_guard<std::mutex> lk(Arenas().lock); Arenas().mem2Lo = reinterpret_cast<uintptr_t>(lo); }
void OSSetMEM2ArenaHi(void* hi) { Make(); std::lock_guard<std::mutex> lk(Arenas().lock); Arenas().mem2Hi = reinterpret_cast<uintptr_t>(hi); }

void OSGetSavedRegion(void** start, void** end) {
  if (start) *start = nullptr;
  if (end) *end = nullptr;
}

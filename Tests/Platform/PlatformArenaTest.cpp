#include <gtest/gtest.h>

#include "Platform/OS.h"

namespace {

uintptr_t U(void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(PlatformOSArena, ArenasAreAlignedAndOfTheConfiguredSizes) {
  // The test executable configures nothing, so the console sizes apply
  // unless the environment changes them.
  void *s1, *e1, *s2, *e2;
  HostOSGetMEM1Extent(&s1, &e1);
  HostOSGetMEM2Extent(&s2, &e2);
  EXPECT_EQ(U(s1) % OS_ARENA_ALIGNMENT, 0u);
  EXPECT_EQ(U(e1) % OS_ARENA_ALIGNMENT, 0u);
  EXPECT_EQ(U(s2) % OS_ARENA_ALIGNMENT, 0u);
  EXPECT_EQ(U(e2) % OS_ARENA_ALIGNMENT, 0u);
  EXPECT_EQ(U(e1) - U(s1), OS_DEFAULT_MEM1_SIZE);
  EXPECT_EQ(U(e2) - U(s2), OS_DEFAULT_MEM2_SIZE);
  EXPECT_EQ(HostOSGetArenaBase() % OS_ARENA_ALIGNMENT, 0u);

  // Both arenas lie inside one reservation, reachable by 32-bit offsets, and
  // no arena byte sits at the base itself (offset 0 means "none").
  uintptr_t base = HostOSGetArenaBase();
  uint64_t size = HostOSGetArenaSize();
  EXPECT_GT(U(s1), base);
  EXPECT_LE(U(e2), base + size);
  EXPECT_LT(size, uint64_t(1) << 32);

  // Further configuration is refused once the arenas exist.
  EXPECT_FALSE(HostOSConfigureArenas(1 << 20, 1 << 20));
}

TEST(PlatformOSArena, LowAndHighMarksMoveAndMemoryIsUsable) {
  char* lo = static_cast<char*>(OSGetMEM1ArenaLo());
  char* hi = static_cast<char*>(OSGetMEM1ArenaHi());
  ASSERT_LT(lo, hi);
  lo[0] = 1;
  hi[-1] = 2;
  OSSetMEM1ArenaLo(lo + 64);
  EXPECT_EQ(OSGetMEM1ArenaLo(), lo + 64);
  OSSetMEM1ArenaLo(lo);

  char* lo2 = static_cast<char*>(OSGetMEM2ArenaLo());
  char* hi2 = static_cast<char*>(OSGetMEM2ArenaHi());
  ASSERT_LT(lo2, hi2);
  lo2[0] = 3;
  hi2[-1] = 4;
  OSSetMEM2ArenaHi(hi2 - 128);
  EXPECT_EQ(OSGetMEM2ArenaHi(), hi2 - 128);
  OSSetMEM2ArenaHi(hi2);
}

TEST(PlatformOSArena, InArenasTestsWholeRanges) {
  void *s1, *e1, *s2, *e2;
  HostOSGetMEM1Extent(&s1, &e1);
  HostOSGetMEM2Extent(&s2, &e2);
  EXPECT_TRUE(HostOSInArenas(s1));
  EXPECT_TRUE(HostOSInArenas(static_cast<char*>(e1) - 4, 4));
  EXPECT_FALSE(HostOSInArenas(static_cast<char*>(e1) - 4, 8));
  EXPECT_FALSE(HostOSInArenas(e1));  // the guard between the arenas
  EXPECT_TRUE(HostOSInArenas(s2, 16));
  EXPECT_FALSE(HostOSInArenas(e2));
  int local = 0;
  EXPECT_FALSE(HostOSInArenas(&local));
  EXPECT_FALSE(HostOSInArenas(nullptr));
  void *savedStart, *savedEnd;
  OSGetSavedRegion(&savedStart, &savedEnd);
  EXPECT_EQ(savedStart, nullptr);
  EXPECT_EQ(savedEnd, nullptr);
}

}  // namespace

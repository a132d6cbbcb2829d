// Stack guards of the layer's threads and the headless frame limit.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "Platform/OS.h"
#include "Support/WaitFor.h"

namespace {

// Carries the worker thread's findings back to the test. m_Local holds the address of one of the
// worker's own variables, a sample of where its stack really lies.
struct tGuardProbe {
  uintptr_t m_Local = 0;
  void* m_pGuard = nullptr;
  uint32_t m_GuardSize = 0;
  BOOL m_bFound = FALSE;
};

// Has to run on the thread under test, since both the local's address and OSGetCurrentThread()
// belong to the caller. The results go through pArg, which the test reads only after the join.
void* Probe(void* pArg) {
  tGuardProbe* pProbe = static_cast<tGuardProbe*>(pArg);
  int Local = 0;
  pProbe->m_Local = reinterpret_cast<uintptr_t>(&Local);
  pProbe->m_bFound = HostOSGetStackGuard(OSGetCurrentThread(), &pProbe->m_pGuard, &pProbe->m_GuardSize);
  return nullptr;
}

std::atomic<int> s_PowerCalls{0};
void CountPower() { ++s_PowerCalls; }

}  // namespace

TEST(PlatformOSProtect, ThreadStackGuardLiesBelowItsStack) {
  static uint8_t Stack[4096];
  OSThread Thread;
  tGuardProbe Result;
  // The stack is given by its high end, one past the last byte, not by the start of the array.
  ASSERT_TRUE(OSCreateThread(&Thread, Probe, &Result, Stack + sizeof(Stack), sizeof(Stack), 16, 0));
  OSResumeThread(&Thread);
  OSJoinThread(&Thread, nullptr);
  HostOSReleaseThread(&Thread);
  ASSERT_TRUE(Result.m_bFound);
  // First address above the guard. The worker's local must lie above it, yet within 16 MiB, or the
  // guard would belong to some other stack.
  const uintptr_t GuardEnd = reinterpret_cast<uintptr_t>(Result.m_pGuard) + Result.m_GuardSize;
  EXPECT_GT(Result.m_GuardSize, 0u);
  EXPECT_EQ(GuardEnd % 4096, 0u) << "whole pages";
  EXPECT_LT(GuardEnd, Result.m_Local);
  EXPECT_GE(GuardEnd + 16 * 1024 * 1024, Result.m_Local) << "the guard is this stack's";

  void* pMainGuard = nullptr;
  uint32_t MainSize = 0;
  EXPECT_TRUE(HostOSGetStackGuard(OSGetCurrentThread(), &pMainGuard, &MainSize));
  EXPECT_FALSE(HostOSGetStackGuard(nullptr, &pMainGuard, &MainSize));
}

TEST(PlatformOSProtect, FrameLimitPressesPowerOnce) {
  HostOSClockMode Saved = HostOSGetClockMode();
  HostOSSetClockMode(HostOSClockMode::Virtual);
  OSPowerCallback Previous = OSSetPowerCallback(CountPower);
  s_PowerCalls = 0;
  // Two presents stay below the limit of 3. Of the four that follow, the first reaches it and the
  // other three go past it, which must not press again.
  HostOSSetFrameLimit(3);
  HostOSFramePresented(1);
  HostOSFramePresented(1);
  // The callback thread calls back some time after a press: the pauses only
  // give a wrong press the time to show; the checks hold at any moment.
  OSSleepMilliseconds(20);
  EXPECT_EQ(s_PowerCalls.load(), 0);
  for (int Frame = 0; Frame < 4; ++Frame) HostOSFramePresented(1);
  EXPECT_TRUE(WaitFor([] { return s_PowerCalls.load() >= 1; })) << "the frame limit never pressed power";
  OSSleepMilliseconds(20);
  EXPECT_EQ(s_PowerCalls.load(), 1);
  HostOSSetFrameLimit(0);
  OSSetPowerCallback(Previous);
  HostOSForgetPowerRequest();
  HostOSSetClockMode(Saved);
}

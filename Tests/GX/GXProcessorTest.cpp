// Processor helpers: quantisation registers per thread, quantised loads and
// stores, the locked cache's transfers.
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/OS.h"
#include "Platform/Processor.h"
#include "Support/GXTestSupport.h"

namespace {

TEST(GXProcessorHelpers, QuantisedStoresScaleRoundAndSaturate) {
  GQRSetup7(14, OS_GQR_S16, 14, OS_GQR_S16);
  int16_t out[2];
  const float v[2] = {0.5f, -3.0f};  // −3 × 2^14 saturates
  HostPSQStorePair(out, v, 7);
  EXPECT_EQ(out[0], 8192);
  EXPECT_EQ(out[1], -32768);
  float back[2];
  HostPSQLoadPair(out, 7, back);
  EXPECT_FLOAT_EQ(back[0], 0.5f);
  EXPECT_FLOAT_EQ(back[1], -2.0f);
  // The fast-cast set-up: register 2 converts unsigned bytes without scale.
  OSInitFastCast();
  uint8_t b = 0;
  HostPSQStore(&b, 300.0f, 2);
  EXPECT_EQ(b, 255);
  EXPECT_FLOAT_EQ(HostPSQLoad(&b, 2), 255.0f);
  // A negative scale field: loads multiply.
  GQRSetup6(0x3F, OS_GQR_U8, 0, OS_GQR_U8);  // load scale −1
  uint8_t three = 3;
  EXPECT_FLOAT_EQ(HostPSQLoad(&three, 6), 6.0f);
}

TEST(GXProcessorHelpers, QuantisationRegistersBelongToEachThread) {
  GQRSetup7(8, OS_GQR_S16, 8, OS_GQR_S16);
  uint32_t other = 0, fast = 0;
  std::thread t([&] {
    other = HostGQRGet(7);
    fast = HostGQRGet(3);
    GQRSetup7(1, OS_GQR_U8, 1, OS_GQR_U8);
  });
  t.join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(fast, 0x00050005u) << "threads start with the fast-cast set-up";
  EXPECT_EQ(HostGQRGet(7), (8u << 24) | (7u << 16) | (8u << 8) | 7u);
}

TEST(GXProcessorHelpers, LockedCacheTransfersAreCopiesInsideItsBlock) {
  ReportCapture reports;
  LCEnable();
  uint8_t* lc = static_cast<uint8_t*>(LCGetBase());
  ASSERT_EQ(reinterpret_cast<uintptr_t>(lc) % 32, 0u);
  alignas(32) uint8_t src[4096], dst[8192];
  for (int i = 0; i < 4096; ++i) src[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(LCLoadBlocks(lc, src, 0), 1u);  // 0 means 128 blocks
  std::memset(dst, 0, sizeof dst);
  EXPECT_EQ(LCStoreBlocks(dst, lc, 128), 1u);
  EXPECT_EQ(0, std::memcmp(src, dst, 4096));
  EXPECT_EQ(LCStoreData(dst, lc, 4096 + 32), 2u);
  LCQueueWait(0);
  EXPECT_EQ(LCQueueLength(), 0u);
  // The scratch side must lie inside the block.
  EXPECT_EQ(LCLoadBlocks(lc + LC_SIZE - 32, src, 2), 0u);
  EXPECT_TRUE(reports.Contains("not inside the locked cache"));
  LCDisable();
}

}  // namespace

// The downloaded-content manager without an online service: no support, no
// thread, every check finished at once.
#include <gtest/gtest.h>

#include "DownloadedContent/DCManager.h"
#include "Support/AssertRecorder.h"

TEST(OnlineStubs, TheContentManagerIsIdleWithoutAService) {
  AssertRecorder Asserts;
  tDCManager* p = GetDCManager();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetDCManager(), p) << "one manager";
  EXPECT_FALSE(p->IsDCSupported());
  EXPECT_FALSE(p->HasWorker()) << "no event and no thread";
  EXPECT_TRUE(p->CheckDC());
  EXPECT_FALSE(p->StartCheckDC());
  EXPECT_TRUE(p->CheckDC()) << "nothing was issued";
  p->CloseContent();
  EXPECT_TRUE(p->CheckDC());
  EXPECT_FALSE(p->HasWorker());
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
}

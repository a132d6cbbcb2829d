// The development profiler's lanes and tags.
#include <gtest/gtest.h>

#include <string>

#include "QFProfile/QFProfile.h"

#if !ORBIAN_RELEASE_BUILD

namespace {

// The lanes and tags are global, so they are reset on both sides of a test; recording has to be
// switched on, as it does nothing while the display is off.
class QFProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    QFProfile_Reset();
    QFProfile_DisplayTimers(1);
  }
  void TearDown() override {
    QFProfile_DisplayTimers(0);
    QFProfile_Reset();
  }
};

}  // namespace

// With the display off, tags, starts and stops all leave the state as Reset made it.
TEST_F(QFProfile, OffChangesNothing) {
  QFProfile_DisplayTimers(0);
  QFProfile_SetTag("ignored");
  QFProfile_StartCPUTimer(0);
  QFProfile_StopCPUTimer(0, 0xFF0000FF);
  EXPECT_EQ(QFProfile_GetPerf()->Timers[0].Index, 0u);
  EXPECT_EQ(QFProfile_GetNumTags(), 0);
  EXPECT_EQ(QFProfile_GetTag(0)->Name[0], 0);
}

// A tag waits for the next stop and takes its lane and colour from it: lane 1 and green here, not
// the second stop's blue.
TEST_F(QFProfile, StopsRecordAbuttingMarksAndChargeTheTag) {
  QFProfile_StartCPUTimer(1);
  QFProfile_SetTag("Bins %d", 3);
  QFProfile_StopCPUTimer(1, 0x00FF00FF);
  QFProfile_StopCPUTimer(1, 0x0000FFFF);
  const msprofile_timer& t = QFProfile_GetPerf()->Timers[1];
  EXPECT_EQ(t.Index, 2u);
  EXPECT_EQ(t.Times[1].Start, t.Times[0].End) << "consecutive marks abut";
  EXPECT_EQ(t.Times[1].Colour, 0x0000FFFFu);
  EXPECT_STREQ(QFProfile_GetTag(0)->Name, "Bins 3");
  EXPECT_EQ(QFProfile_GetTag(0)->Timer, 1);
  EXPECT_EQ(QFProfile_GetTag(0)->Colour, 0x00FF00FFu) << "only the first stop after the tag charges it";
}

// The count stays at 15 while slot 15 is overwritten, so "tag 15" is lost to "tag 16" and the
// first fifteen remain.
TEST_F(QFProfile, TheSeventeenthTagReplacesTheSixteenth) {
  for (int32_t i = 0; i < 17; ++i) QFProfile_SetTag("tag %d", i);
  EXPECT_EQ(QFProfile_GetNumTags(), 15);
  EXPECT_STREQ(QFProfile_GetTag(14)->Name, "tag 14");
  EXPECT_STREQ(QFProfile_GetTag(15)->Name, "tag 16");
  // Names are cut at 31 characters.
  QFProfile_SetTag("%s", std::string(40, 'x').c_str());
  EXPECT_EQ(std::string(QFProfile_GetTag(15)->Name), std::string(31, 'x'));
}

TEST_F(QFProfile, ALaneStopsAt1023Marks) {
  // No start is needed for a stop to leave a mark; 1100 stops end at 1023.
  for (int32_t i = 0; i < 1100; ++i) QFProfile_StopCPUTimer(2, 0);
  EXPECT_EQ(QFProfile_GetPerf()->Timers[2].Index, 1023u);
  QFProfile_StopCPUTimer(7, 0);  // no such lane: nothing
}

#endif

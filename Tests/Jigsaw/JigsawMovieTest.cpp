// The jigsaw movie's stop times: the reader of the content's text and the
// stop a completion plays to.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Jigsaw/JigsawStopTimes.h"
#include "Support/AssertRecorder.h"

namespace {

std::vector<int32_t> Read(const char* pText, bool bReport = true, size_t MaxBytes = 256) {
  int32_t Times[JIGSAW_NUM_STOP_TIMES] = {-1, -1, -1, -1, -1};
  JigsawStopTimes_Read(pText, MaxBytes, Times, bReport);
  return std::vector<int32_t>(Times, Times + JIGSAW_NUM_STOP_TIMES);
}

const std::vector<int32_t> kDefaults = {0, 4170, 8140, 13000, 17100};

TEST(JigsawMovie, StopTimesReadAsFramesSecondsAndMinutesOrAllTakeTheDefaults) {
  AssertRecorder Asserts;
  struct {
    const char* m_pText;
    std::vector<int32_t> m_Times;
  } const Cases[] = {
      {"0,4:5,8:4,13:0,17:3", {0, 4166, 8133, 13000, 17100}},
      {"0,1:0,2:0,3:0,4:0", {0, 1000, 2000, 3000, 4000}},
      {"1:0:0,0:1:0, 2, +3,4:0 and more", {60000, 1000, 66, 100, 4000}},
      {"0,1,2,3,4,5,6", {0, 33, 66, 100, 133}},
      // Fewer than five, an empty entry, an entry that does not read as its
      // form, more than two ':', a space before a ':'.
      {"1:00:00,2,3", kDefaults},
      {"0,1,,3,4", kDefaults},
      {"0,1,2,3,", kDefaults},
      {"0,1,x,3,4", kDefaults},
      {"0,1,2:x,3,4", kDefaults},
      {"0,1,1:2:3:4,3,4", kDefaults},
      {"0,1,2 :3,3,4", kDefaults},
      {"", kDefaults},
      {nullptr, kDefaults},
      // Negative numbers and entries past 2^31 - 1 ms.
      {"0,1,-2,3,4", kDefaults},
      {"0,1,2:-1,3,4", kDefaults},
      {"0,1,2,3,35791:23:19", {0, 33, 66, 100, 2147483633}},
      {"0,1,2,3,35791:23:20", kDefaults},
      {"0,1,2,3,99999999999999999999", kDefaults},
      {"0,1,2,3,-0", {0, 33, 66, 100, 0}},
  };
  for (const auto& c : Cases) EXPECT_EQ(Read(c.m_pText), c.m_Times) << (c.m_pText ? c.m_pText : "(null)");
}

TEST(JigsawMovie, FramesAndSecondsOutOfRangeAreReportedAndStillUsed) {
  {
    AssertRecorder Asserts;
    EXPECT_EQ(Read("0:75,1,2,3,4"), (std::vector<int32_t>{2500, 33, 66, 100, 133}));
    EXPECT_EQ(Asserts.Count(), kAssertsOn ? 1 : 0);
  }
  {
    AssertRecorder Asserts;
    EXPECT_EQ(Read("0,1:61:0,2,3,4"), (std::vector<int32_t>{0, 121000, 66, 100, 133}));
    EXPECT_EQ(Asserts.Count(), kAssertsOn ? 1 : 0);
  }
  {
    // The release build's reader reports nothing.
    AssertRecorder Asserts;
    EXPECT_EQ(Read("0:75,1,2,3,4", false), (std::vector<int32_t>{2500, 33, 66, 100, 133}));
    EXPECT_EQ(Asserts.Count(), 0);
  }
}

TEST(JigsawMovie, TheTextIsNeverReadPastItsBound) {
  AssertRecorder Asserts;
  const char Text[] = "0,1,2,3,4";
  // Cut inside the last entry: it reads as far as the bound allows.
  EXPECT_EQ(Read(Text, true, 8), kDefaults);
  EXPECT_EQ(Read(Text, true, 9), (std::vector<int32_t>{0, 33, 66, 100, 133}));
  // Bytes with no terminator: the bound ends the text.
  std::vector<char> Unterminated(Text, Text + std::strlen(Text));
  Unterminated.push_back('9');
  EXPECT_EQ(Read(Unterminated.data(), true, Unterminated.size()), (std::vector<int32_t>{0, 33, 66, 100, 1633}));
}

TEST(JigsawMovie, ACompletionPlaysToTheStopOfItsFifth) {
  struct {
    int32_t m_Percent;
    int32_t m_Index;
  } const Cases[] = {{0, 0}, {19, 0}, {20, 1}, {45, 2}, {61, 3}, {79, 3}, {80, 4}, {100, 4}, {250, 4}, {-30, 0}};
  for (const auto& c : Cases) EXPECT_EQ(JigsawStopTimes_Index(c.m_Percent), c.m_Index) << c.m_Percent;
}

}  // namespace

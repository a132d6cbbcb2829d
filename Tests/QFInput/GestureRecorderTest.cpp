// The gesture recorder, from synthetic samples: cutting gestures, their
// repair and normalising, spinning, and the saved files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/KPAD.h"
#include "QFCallBack/QFCallBack.h"
#include "QFInput/MSInput.h"
#include "QFInput/MSInputGestureRecorder.h"
#include "QFScreen/QFScreen.h"
#include "Support/FakeClock.h"
#include "Support/FileLayerFixture.h"
#include "Support/GXTestSupport.h"
#include "Support/InputFixture.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"

namespace {

// Length of one frame at 60 Hz, about 16.67 ms, passed with each poll. The spin test reads it
// back: ten polls in an agreed direction add 10 * FRAME_MS, about 166.7 ms.
constexpr float FRAME_MS = 1000.0f / 60.0f;

// A sample fast enough to start a gesture. acc_value is computed from the same vector so that the
// two agree: the defaults give sqrt(1 + 0.25 + 0.0625), about 1.15, which stays below both the
// stillness limit and the strength's floor.
KPADStatus Moving(float x = 1.0f, float y = 0.5f, float z = 0.25f) {
  KPADStatus k = KPADRestingSample();
  k.acc = KPADVec3{x, y, z};
  k.acc_value = std::sqrt(x * x + y * y + z * z);
  k.acc_speed = 1.0f;
  return k;
}
// A resting sample with its speed forced to 0. Three of these in a row end a gesture that is long
// enough.
KPADStatus Still() {
  KPADStatus k = KPADRestingSample();
  k.acc_speed = 0.0f;
  return k;
}

// The input state is reset on both sides of a test, so that none depends on what an earlier one
// left. The tests here that change a static switch of the recorder also put it back themselves.
class GestureRecorder : public ::testing::Test {
 protected:
  GestureRecorder() { InputFixture::ResetAll(); }
  ~GestureRecorder() override { InputFixture::ResetAll(); }
  // Polls samples; answers the number of the sample whose poll ended a
  // gesture (1-based), or 0.
  int32_t Feed(tMSInputGestureRecorder& r, const std::vector<KPADStatus>& Samples) {
    for (size_t i = 0; i < Samples.size(); ++i) {
      // The count must be taken before the poll. A finished gesture stays valid for the rest of
      // its frame with a count of 0, so looking at the state after the poll alone would report an
      // idle poll as an ending. The valid flag in turn tells an ending from a gesture that was
      // dropped.
      const bool bWasRunning = r.m_NumSamplesRecorded > 0;
      r.Poll(Samples[i], FRAME_MS);
      if (bWasRunning && r.m_NumSamplesRecorded == 0 && r.m_LastGestureValid) return static_cast<int32_t>(i + 1);
    }
    // Also the answer while a gesture is still running, which IgnoreSamplesDropsARunningGesture
    // uses to leave one open.
    return 0;
  }
};

// The mean of samples[] over [From, To) with samples taken as constant over
// their unit interval (the reference of NormaliseLength).
float WindowMean(const std::vector<float>& Values, float From, float To) {
  // Adds up each sample's overlap with the window. For the window from 2.5 to 5 that is half of
  // sample 2 and the whole of samples 3 and 4, divided by 2.5. To must be greater than From.
  float Sum = 0.0f;
  for (size_t i = 0; i < Values.size(); ++i) {
    const float Low = std::max(From, static_cast<float>(i)), High = std::min(To, static_cast<float>(i + 1));
    // Samples outside the window come out with High at or below Low and must be skipped, or their
    // negative overlap would be subtracted.
    if (High > Low) Sum += (High - Low) * Values[i];
  }
  return Sum / (To - From);
}

}  // namespace

TEST_F(GestureRecorder, AGestureLastsAtLeastSevenSamples) {
  tMSInputGestureRecorder r;
  std::vector<KPADStatus> Samples = {Moving()};
  for (int32_t i = 0; i < 10; ++i) Samples.push_back(Still());
  // Three still samples would be enough by the 4th poll; the minimum length holds the ending back
  // to the 7th.
  EXPECT_EQ(Feed(r, Samples), 7) << "still from the 2nd sample, but no gesture ends before its 7th";
  // After the ending this is the resampled length: the 7 raw samples have been spread over
  // MSINPUT_GESTURE_SAMPLES.
  EXPECT_EQ(r.m_TotalSamplesRecorded, MSINPUT_GESTURE_SAMPLES);
  EXPECT_TRUE(r.m_LastGestureValid);
  // A slow start starts nothing.
  tMSInputGestureRecorder Slow;
  KPADStatus k = Moving();
  // The starting speed is bracketed from both sides: 0.45 starts nothing, 0.46 does.
  k.acc_speed = 0.45f;
  Slow.Poll(k, FRAME_MS);
  EXPECT_EQ(Slow.m_NumSamplesRecorded, 0);
  k.acc_speed = 0.46f;
  Slow.Poll(k, FRAME_MS);
  EXPECT_EQ(Slow.m_NumSamplesRecorded, 1);
}

TEST_F(GestureRecorder, StillMeansSlowAndUnderTwoG) {
  tMSInputGestureRecorder r;
  std::vector<KPADStatus> Samples = {Moving()};
  for (int32_t i = 0; i < 8; ++i) Samples.push_back(Moving());
  KPADStatus Heavy = Still();
  // Only the magnitude is changed and the speed stays 0, so this sample can fail the stillness
  // test on its weight alone.
  Heavy.acc_value = 2.5f;  // slow, but pressed hard: not still
  Samples.push_back(Heavy);
  Samples.push_back(Heavy);
  Samples.push_back(Still());
  Samples.push_back(Still());
  Samples.push_back(Moving());  // movement restarts the count
  Samples.push_back(Still());
  Samples.push_back(Still());
  Samples.push_back(Still());
  // Samples 1 to 9 move, 10 and 11 are heavy, 12 and 13 are still but 14 moves again. Samples 15,
  // 16 and 17 are the first three still ones in a row.
  EXPECT_EQ(Feed(r, Samples), 17);
}

TEST_F(GestureRecorder, SixtyThreeMovingSamplesEndAGesture) {
  tMSInputGestureRecorder r;
  // No sample here is still, so the ending comes from the length limit. Feed returns at the 63rd
  // sample and the last seven are not polled.
  EXPECT_EQ(Feed(r, std::vector<KPADStatus>(70, Moving())), 63);
  EXPECT_EQ(r.m_TotalSamplesRecorded, MSINPUT_GESTURE_SAMPLES);
  // Normalised to unit intensity: the largest sample is 1 long.
  float Largest = 0.0f;
  for (const auto& s : r.m_LastGesture) Largest = std::max(Largest, std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
  EXPECT_NEAR(Largest, 1.0f, 1e-5f);
  // The floor is 2.5 at the default threshold, so 1.15 is clamped to exactly 0 and can be compared
  // without a tolerance.
  EXPECT_EQ(r.m_LastGestureMaxMagnitude, 0.0f) << "1.15 g is below the strength's floor";
}

TEST_F(GestureRecorder, IgnoreSamplesDropsARunningGesture) {
  tMSInputGestureRecorder r;
  // Five moving samples are neither long enough nor still, so the gesture is left running.
  Feed(r, std::vector<KPADStatus>(5, Moving()));
  EXPECT_EQ(r.m_NumSamplesRecorded, 5);
  // The switch is static and acts on all recorders, so it has to be put back before the test goes
  // on.
  tMSInputGestureRecorder::IgnoreSamples = true;
  r.Poll(Moving(), FRAME_MS);
  EXPECT_EQ(r.m_NumSamplesRecorded, 0);
  r.Poll(Moving(), FRAME_MS);
  EXPECT_EQ(r.m_NumSamplesRecorded, 0) << "nothing starts while samples are ignored";
  tMSInputGestureRecorder::IgnoreSamples = false;
  // The dropped gesture is not resumed: the count starts again at 1, not at 6.
  r.Poll(Moving(), FRAME_MS);
  EXPECT_EQ(r.m_NumSamplesRecorded, 1);
}

TEST_F(GestureRecorder, AFinishedGestureIsSeenForTheRestOfItsFrame) {
  tMSInputGestureRecorder r;
  std::vector<KPADStatus> Samples = {Moving()};
  for (int32_t i = 0; i < 6; ++i) Samples.push_back(Still());
  ASSERT_EQ(Feed(r, Samples), 7);
  r.Poll(Still(), FRAME_MS);
  r.Poll(Still(), FRAME_MS);
  EXPECT_TRUE(r.m_LastGestureValid) << "same frame";
  // Starts a new frame. Until then further polls leave the finished gesture readable, so code that
  // runs later in the same frame can still see it.
  QFScreen_Ready();
  r.Poll(Still(), FRAME_MS);
  EXPECT_FALSE(r.m_LastGestureValid);
  // The samples are zeroed along with the flag, so a reader that skips the flag finds zeros and
  // not the old gesture.
  for (const auto& s : r.m_LastGesture)
    for (float v : s) EXPECT_EQ(v, 0.0f);
}

TEST_F(GestureRecorder, HooksStartAndEndAGesture) {
  struct tHooks {
    int32_t m_Asked = 0, m_Started = 0, m_Ended = 0;
  } Hooks;
  tMSInputGestureRecorder r;
  // The hooks are lambdas without captures, since they are stored as plain function pointers.
  // Their counters therefore travel through the data pointers, which all three share here.
  r.m_pStartGestureCallback = [](const qfvector& Acc, void* p) {
    ++static_cast<tHooks*>(p)->m_Asked;
    return Acc.X > 2.0f;
  };
  r.m_pOnGestureStartCallback = [](tMSInputGestureRecorder*, void* p) { ++static_cast<tHooks*>(p)->m_Started; };
  r.m_pOnGestureEndCallback = [](tMSInputGestureRecorder*, void* p) { ++static_cast<tHooks*>(p)->m_Ended; };
  r.m_pStartGestureCallbackData = r.m_pOnGestureStartCallbackData = r.m_pOnGestureEndCallbackData = &Hooks;
  r.Poll(Moving(1.0f), FRAME_MS);  // fast, but the hook says no
  EXPECT_EQ(r.m_NumSamplesRecorded, 0);
  std::vector<KPADStatus> Samples = {Moving(3.0f)};
  for (int32_t i = 0; i < 6; ++i) Samples.push_back(Still());
  EXPECT_EQ(Feed(r, Samples), 7);
  // Asked once for the refused sample and once for the one that started the gesture. The six still
  // samples that follow ask nothing, because a gesture is already running.
  EXPECT_EQ(Hooks.m_Asked, 2);
  EXPECT_EQ(Hooks.m_Started, 1);
  EXPECT_EQ(Hooks.m_Ended, 1);
}

TEST_F(GestureRecorder, NormaliseLengthWeighsPartialSamples) {
  tMSInputGestureRecorder r;
  std::vector<float> X, Y;
  // 25 samples into 10 windows gives a width of 2.5, so every window has to split a sample. The x
  // values jump about and the y values fall steadily, which makes a shifted window visible; the
  // constant z shows that the weights of a window add up to 1.
  for (int32_t i = 0; i < 25; ++i) {
    X.push_back(static_cast<float>(i * i % 7));
    Y.push_back(static_cast<float>(-i));
    r.m_Samples[i][0] = X.back();
    r.m_Samples[i][1] = Y.back();
    r.m_Samples[i][2] = 1.0f;
  }
  r.m_TotalSamplesRecorded = 25;
  // Called directly on hand-filled samples, so the total has to be set first: it tells the method
  // how many entries count.
  r.NormaliseLength();
  EXPECT_EQ(r.m_TotalSamplesRecorded, 10);
  for (int32_t w = 0; w < 10; ++w) {
    EXPECT_NEAR(r.m_Samples[w][0], WindowMean(X, w * 2.5f, (w + 1) * 2.5f), 1e-5f) << w;
    EXPECT_NEAR(r.m_Samples[w][1], WindowMean(Y, w * 2.5f, (w + 1) * 2.5f), 1e-5f) << w;
    EXPECT_NEAR(r.m_Samples[w][2], 1.0f, 1e-6f) << w;
  }
  // The first window: samples 0 and 1 whole, half of sample 2.
  EXPECT_NEAR(r.m_Samples[0][1], (0.0f - 1.0f - 0.5f * 2.0f) / 2.5f, 1e-6f);
  // The raw samples 10 to 24 lay in these places and must be cleared once the gesture has become
  // shorter.
  for (int32_t i = 10; i < MSINPUT_GESTURE_MAX_SAMPLES; ++i) EXPECT_EQ(r.m_Samples[i][0], 0.0f);
}

TEST_F(GestureRecorder, CappedRunsAreReplacedOnlyByLargerValues) {
  struct Case {
    const char* m_pName;
    std::vector<float> m_In;
    std::vector<float> m_Out;
  };
  const Case Cases[] = {
      // A peak cut off at the sensor's limit: the curve through its sides
      // rises past it.
      {"peak", {0.0f, 1.5f, 3.0f, 3.4f, 3.4f, 3.4f, 3.0f, 1.5f, 0.0f},
       {0.0f, 1.5f, 3.0f, 3.45f, 3.6f, 3.45f, 3.0f, 1.5f, 0.0f}},
      // A curve that would fall below the limit is not taken.
      {"flat sides", {0.0f, 0.0f, 3.4f, 3.4f, 0.0f, 0.0f}, {0.0f, 0.0f, 3.4f, 3.4f, 0.0f, 0.0f}},
      {"negative", {0.0f, -1.0f, -3.4f, -3.4f, -1.0f, 0.0f}, {0.0f, -1.0f, -3.4f, -3.4f, -1.0f, 0.0f}},
      // The first sample is never repaired, nor a run that lasts to the end.
      {"edges", {3.4f, 1.0f, 2.0f, 3.4f, 3.4f}, {3.4f, 1.0f, 2.0f, 3.4f, 3.4f}},
  };
  for (const Case& C : Cases) {
    // A new recorder for each case, so that the samples of a longer case cannot reach into a
    // shorter one.
    tMSInputGestureRecorder r;
    for (size_t i = 0; i < C.m_In.size(); ++i) {
      r.m_Samples[i][0] = C.m_In[i];
      // The mirrored copy runs the same case at the opposite limit. For "peak" the y axis must
      // therefore be repaired from -3.4 to -3.6 at its middle, which shows that "larger" is meant
      // by magnitude.
      r.m_Samples[i][1] = -C.m_In[i];
    }
    r.m_TotalSamplesRecorded = static_cast<int32_t>(C.m_In.size());
    r.FixCappedIntensity();
    for (size_t i = 0; i < C.m_Out.size(); ++i) {
      EXPECT_NEAR(r.m_Samples[i][0], C.m_Out[i], 1e-5f) << C.m_pName << " " << i;
      EXPECT_NEAR(r.m_Samples[i][1], -C.m_Out[i], 1e-5f) << C.m_pName << " " << i << " (the y axis)";
    }
  }
}

TEST_F(GestureRecorder, AnAllZeroGestureHasNoStrengthAndNoNaN) {
  tMSInputGestureRecorder r;
  // The speed is still 1, so the first sample starts a gesture although its acceleration is zero.
  std::vector<KPADStatus> Samples = {Moving(0.0f, 0.0f, 0.0f)};
  for (int32_t i = 0; i < 6; ++i) Samples.push_back(Moving(0.0f, 0.0f, 0.0f));
  for (auto& s : Samples) s.acc_value = 0.0f;
  // Slow from the second sample on, so that the gesture ends at its 7th.
  for (size_t i = 1; i < Samples.size(); ++i) Samples[i].acc_speed = 0.0f;
  ASSERT_EQ(Feed(r, Samples), 7);
  // Scaling divides by the largest length, which is 0 here. A NaN compares unequal to 0, so this
  // loop would catch one.
  for (const auto& s : r.m_LastGesture)
    for (float v : s) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(r.m_LastGestureMaxMagnitude, 0.0f);
}

TEST_F(GestureRecorder, StrengthFromTheLargestSample) {
  tMSInputGestureRecorder r;
  // The other two axes are zero in a new recorder, so x alone is the sample's length and sample 4
  // is the largest.
  for (int32_t i = 0; i < 10; ++i) r.m_Samples[i][0] = i == 4 ? 4.25f : 1.0f;
  r.m_TotalSamplesRecorded = 10;
  r.NormaliseIntensity();
  // Strength runs from 0 at 2.5 to 1 at 6.0; 4.25 lies halfway, at 1.75 / 3.5 = 0.5.
  EXPECT_NEAR(r.m_LastGestureMaxMagnitude, (4.25f - 2.5f) / 3.5f, 1e-6f);
  EXPECT_NEAR(r.m_Samples[4][0], 1.0f, 1e-6f);
  // One factor scales the whole gesture, so the proportions between samples survive.
  EXPECT_NEAR(r.m_Samples[0][0], 1.0f / 4.25f, 1e-6f);
  tMSInputGestureRecorder::ms_GestureThreshold = 0.5f;  // a lower floor
  // The samples are filled in again because NormaliseIntensity scales them in place; a second call
  // would otherwise see a largest length of 1.
  for (int32_t i = 0; i < 10; ++i) r.m_Samples[i][0] = i == 4 ? 4.25f : 1.0f;
  r.NormaliseIntensity();
  tMSInputGestureRecorder::ms_GestureThreshold = 1.0f;
  // The floor follows the threshold, 2.5 * 0.5 = 1.25, while the span of 3.5 stays: 3.0 / 3.5 is
  // about 0.857.
  EXPECT_NEAR(r.m_LastGestureMaxMagnitude, (4.25f - 1.25f) / 3.5f, 1e-6f);
  for (int32_t i = 0; i < 10; ++i) r.m_Samples[i][0] = i == 4 ? 9.0f : 1.0f;
  r.NormaliseIntensity();
  // Without the limit this would be 6.5 / 3.5, about 1.86.
  EXPECT_EQ(r.m_LastGestureMaxMagnitude, 1.0f) << "limited to 1";
}

TEST_F(GestureRecorder, SpinDirectionsAcrossTheTurnAndTheErrorSwitch) {
  tMSInputGestureRecorder r;
  // Every 10th sample counts: feed ten of each angle (around the spinning
  // gravity's axis).
  auto Turn = [&](float Angle) {
    KPADStatus k = KPADRestingSample();
    // The angle moves x and y around the unit circle while z stays fixed, so a growing angle is a
    // turn one way and a falling one a turn the other way.
    k.acc = KPADVec3{std::cos(Angle), std::sin(Angle), -1.0f};
    for (int32_t i = 0; i < 10; ++i) r.Poll(k, FRAME_MS);
  };
  Turn(2.0f);
  Turn(2.3f);
  Turn(2.6f);
  EXPECT_EQ(r.m_SpinDirection, tMSInputGestureRecorder::tDirection_None) << "three disagreeing samples";
  // Three counted samples give three errors, so the very first one counts as a disagreement too.
  EXPECT_EQ(r.m_SpinNumErrors, 3);
  Turn(2.9f);
  EXPECT_EQ(r.m_SpinDirection, tMSInputGestureRecorder::tDirection_CW) << "the fourth switches";
  // A switch starts the duration again from 0.
  EXPECT_EQ(r.m_SpinDuration, 0.0f);
  // -3.1 is the same direction as about 3.18, so the step from 2.9 is +0.28. A plain difference of
  // the angles would be -6.0 and look like a turn back.
  Turn(-3.1f);  // across +pi: still clockwise
  EXPECT_EQ(r.m_SpinDirection, tMSInputGestureRecorder::tDirection_CW);
  // One agreeing sample clears the errors, so only disagreements in a row can switch the
  // direction.
  EXPECT_EQ(r.m_SpinNumErrors, 0);
  EXPECT_NEAR(r.m_SpinDuration, 10 * FRAME_MS, 1e-3f);
  Turn(2.9f);  // back across -pi: counter-clockwise
  EXPECT_EQ(r.m_SpinNumErrors, 1);
  Turn(2.6f);
  Turn(2.3f);
  EXPECT_EQ(r.m_SpinDirection, tMSInputGestureRecorder::tDirection_CW);
  // The fourth disagreement in a row, after 2.9, 2.6 and 2.3.
  Turn(2.0f);
  EXPECT_EQ(r.m_SpinDirection, tMSInputGestureRecorder::tDirection_CCW);
  // Standing still is no direction: it disagrees, and the next sample is
  // compared with no acceleration.
  Turn(2.0f);
  EXPECT_EQ(r.m_SpinNumErrors, 1);
  EXPECT_EQ(r.m_SpinLastAcceleration.X, 0.0f);
  EXPECT_EQ(r.m_SpinLastAcceleration.Y, 0.0f);
  // Spinning switched off clears everything.
  tMSInputGestureRecorder::ms_EnableSpinning = false;
  Turn(1.0f);
  tMSInputGestureRecorder::ms_EnableSpinning = true;
  EXPECT_EQ(r.m_SpinSampleInterval, 0);
  EXPECT_EQ(r.m_SpinLastAcceleration.X, 0.0f);
}

namespace {

// Joins the file layer's fixture to the input reset. The base is set up first and torn down last,
// so both overrides have to keep calling it.
class GestureFiles : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    InputFixture::ResetAll();
  }
  void TearDown() override {
    InputFixture::ResetAll();
    FileLayerTest::TearDown();
  }
};

// Each byte goes through uint8_t first: char may be signed, and a byte of 0x80 or more would
// otherwise fill the bits above it. There is no bounds check, so callers assert the file's size
// first.
uint32_t BigEndianWord(const std::string& Bytes, size_t At) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(Bytes[At])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(Bytes[At + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(Bytes[At + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(Bytes[At + 3]));
}
// Copies the bits and converts nothing: the bytes 3F 80 00 00 give 1.0.
float BigEndianFloat(const std::string& Bytes, size_t At) {
  const uint32_t Word = BigEndianWord(Bytes, At);
  float f;
  std::memcpy(&f, &Word, sizeof(f));
  return f;
}

}  // namespace

TEST_F(GestureFiles, SavedBigEndianWithTheNextFreeNumber) {
  float Gesture[MSINPUT_GESTURE_SAMPLES][3];
  // Each axis gets a range of its own (x from 0 to 0.9, y from -1 to -0.1, z from -2 to -1.1), so
  // that swapped axes cannot go unnoticed.
  for (int32_t i = 0; i < MSINPUT_GESTURE_SAMPLES; ++i)
    for (int32_t Axis = 0; Axis < 3; ++Axis) Gesture[i][Axis] = 0.1f * i - Axis;
  ASSERT_TRUE(tMSInputGestureRecorder::SaveGesture(Gesture, true, true, true)) << m_Asserts.Describe();
  const std::string First = m_Out.Read("out/gestures/temp/gesture_000.ges");
  // A header of 16 bytes, then 10 samples of 3 floats: 16 + 10 * 3 * 4. The header's words are the
  // sample count and one flag for each axis.
  ASSERT_EQ(First.size(), 136u);
  EXPECT_EQ(BigEndianWord(First, 0), 10u);
  EXPECT_EQ(BigEndianWord(First, 4), 1u);
  EXPECT_EQ(BigEndianWord(First, 8), 1u);
  EXPECT_EQ(BigEndianWord(First, 12), 1u);
  for (int32_t i = 0; i < MSINPUT_GESTURE_SAMPLES; ++i)
    for (int32_t Axis = 0; Axis < 3; ++Axis)
      EXPECT_EQ(BigEndianFloat(First, 16 + (i * 3 + Axis) * 4), Gesture[i][Axis]) << i << " " << Axis;

  ASSERT_TRUE(tMSInputGestureRecorder::SaveGesture(Gesture, false, true, true));
  const std::string Second = m_Out.Read("out/gestures/temp/gesture_001.ges");
  // An axis left out takes no room: 16 + 10 * 2 * 4. The remaining ones close up, so a sample is 8
  // bytes long and the next y follows at 24.
  ASSERT_EQ(Second.size(), 96u);
  EXPECT_EQ(BigEndianWord(Second, 4), 0u);
  EXPECT_EQ(BigEndianFloat(Second, 16), Gesture[0][1]);
  EXPECT_EQ(BigEndianFloat(Second, 20), Gesture[0][2]);
  EXPECT_EQ(BigEndianFloat(Second, 24), Gesture[1][1]);

  // A number already taken (by a file of an earlier run) is skipped.
  tMSInputGestureRecorder::s_SaveCounter = 0;
  m_Out.Write("out/gestures/temp/gesture_002.ges", "old");
  ASSERT_TRUE(tMSInputGestureRecorder::SaveGesture(Gesture, true, false, false));
  EXPECT_EQ(m_Out.Read("out/gestures/temp/gesture_002.ges"), "old");
  EXPECT_EQ(m_Out.Read("out/gestures/temp/gesture_003.ges").size(), 56u);
}

namespace {

// The editor with user 0's remote: each frame's end (before the input poll)
// queues the next scripted sample on channel 0 and moves the clock on.
class GestureEditor : public GestureFiles {
 protected:
  // The order matters: the screen needs the graphics back end, and the hook reads the static
  // pointers and the frame count, so these are set before it is added.
  void SetUp() override {
    GestureFiles::SetUp();
    m_pGX = new ScopedGX(HostGXBackendKind::Recording, &GXNtsc480IntDf);
    m_pScreen = new ScopedTestScreen(GXNtsc480IntDf);
    TestCamera_MakeIdentityCurrent();
    m_pInput = new InputFixture();
    m_pInput->Connect(0);
    s_pScript = &m_Script;
    s_pClock = &m_Clock;
    s_Frame = 0;
    g_QFCB_FrameSwap.AddFn(NextSample, nullptr);
  }
  // The hook goes first, since it would otherwise run on null pointers. The objects are then
  // deleted in the reverse order of their making.
  void TearDown() override {
    g_QFCB_FrameSwap.RemoveFn(NextSample, nullptr);
    s_pScript = nullptr;
    s_pClock = nullptr;
    delete m_pInput;
    delete m_pScreen;
    delete m_pGX;
    GestureFiles::TearDown();
  }
  // Frames of these buttons held (each followed by a frame of none).
  void Press(uint32_t Buttons, int32_t Frames = 1) {
    // The empty frame at the end releases the buttons, so that the next Press is seen as a new
    // one. Several frames make one long press, not several short ones.
    KPADStatus k = KPADRestingSample();
    k.hold = Buttons;
    for (int32_t i = 0; i < Frames; ++i) m_Script.push_back(k);
    m_Script.push_back(KPADRestingSample());
  }
  // A gesture: moving samples, then still ones until it ends.
  void Gesture(float X) {
    // Eleven samples: more than the minimum of 7, with the three still ones in a row that end a
    // gesture.
    for (int32_t i = 0; i < 8; ++i) m_Script.push_back(Moving(X, 0.0f, 0.0f));
    for (int32_t i = 0; i < 3; ++i) m_Script.push_back(Still());
  }
  // Static because the frame callback takes a plain function. It hands over one sample a frame;
  // past the script's end it injects nothing until the emergency exit below.
  static int32_t NextSample(void*, void*) {
    if (s_Frame < s_pScript->size()) HostKPADInject(0, &(*s_pScript)[s_Frame], 1);
    ++s_Frame;
    // With 20 ms a frame, a second passes in 50 frames, well inside the 200 allowed after the
    // script.
    s_pClock->AdvanceMilliseconds(20);
    // A script that never ends the editor would hang the test: B leaves.
    if (s_Frame > s_pScript->size() + 200) {
      KPADStatus k = KPADRestingSample();
      // Alternates between held and released, so that B arrives as new presses.
      k.hold = s_Frame % 2 ? KPAD_BUTTON_B : 0;
      HostKPADInject(0, &k, 1);
    }
    return 0;
  }
  tMSInputGestureRecorder* Recorder() { return m_pInput->Manager()->m_pMSInput->GetGestureRecorder(0); }

  // Shared with the static callback, which has no fixture object to go through. SetUp fills them
  // in again for each test.
  static std::vector<KPADStatus>* s_pScript;
  static FakeClock* s_pClock;
  static size_t s_Frame;
  std::vector<KPADStatus> m_Script;
  FakeClock m_Clock;
  ScopedGX* m_pGX = nullptr;
  ScopedTestScreen* m_pScreen = nullptr;
  InputFixture* m_pInput = nullptr;
};
std::vector<KPADStatus>* GestureEditor::s_pScript = nullptr;
FakeClock* GestureEditor::s_pClock = nullptr;
size_t GestureEditor::s_Frame = 0;

}  // namespace

TEST_F(GestureEditor, RecordAcceptEditAndSave) {
  m_Script.push_back(KPADRestingSample());
  Press(KPAD_BUTTON_A);  // recording on
  Gesture(3.0f);
  Press(KPAD_BUTTON_MINUS);         // accept
  Press(KPAD_BUTTON_HOME);          // edit: START
  Press(KPAD_BUTTON_RIGHT);         // the cursor to value 1 (sample 1's x)
  Press(KPAD_BUTTON_DOWN, 4);       // raised by 0.005 a frame held
  Press(KPAD_BUTTON_PLUS);          // save, and leave a second later
  // Runs the editor's own loop and returns when it is left; the input comes from NextSample
  // meanwhile. The first argument turns averaging on, the others choose the axes to save.
  Recorder()->RecordGesture(false, true, true, true);
  // A larger count would mean that the B presses of NextSample had to end the loop.
  EXPECT_LT(s_Frame, m_Script.size() + 200) << "the editor left by itself";
  EXPECT_FALSE(tMSInputGestureRecorder::IgnoreSamples);
  const std::string File = m_Out.Read("out/gestures/temp/gesture_000.ges");
  ASSERT_EQ(File.size(), 136u);
  // The stored gesture is the one accepted; editing changed the current
  // one (sample 1's x, raised for 4 frames).
  const tMSInputGestureRecorder& r = *Recorder();
  EXPECT_EQ(BigEndianFloat(File, 16), r.m_Samples[0][0]);
  EXPECT_GT(r.m_Samples[0][0], 0.9f) << "a gesture along x, normalised";
  // Sample 1's x lies one sample of 3 floats behind the header, at byte 28. Four frames of 0.005
  // raise the current value by 0.02 over the stored one.
  EXPECT_NEAR(r.m_Samples[1][0], BigEndianFloat(File, 16 + 3 * 4) + 4 * 0.005f, 1e-6f);
  // One press of PLUS must save one file, although the editor runs on for a while afterwards.
  EXPECT_EQ(m_Out.Read("out/gestures/temp/gesture_001.ges"), "");
}

TEST_F(GestureEditor, BLeavesAndAnEmptyGestureIsNotSaved) {
  m_Script.push_back(KPADRestingSample());
  Press(KPAD_BUTTON_PLUS);  // nothing accepted: nothing saved
  Press(KPAD_BUTTON_HOME);  // editing holds samples back
  Press(KPAD_BUTTON_B);
  Recorder()->RecordGesture(true, true, true, true);
  EXPECT_LT(s_Frame, m_Script.size() + 200);
  EXPECT_FALSE(tMSInputGestureRecorder::IgnoreSamples) << "leaving lets samples through again";
  EXPECT_FALSE(m_Out.Exists("out/gestures/temp/gesture_000.ges"));
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("The stored gesture is all zero: accept a gesture before saving"));
#endif
}

TEST_F(GestureEditor, AveragingModeStoresTheMeanOfTheAccepted) {
  m_Script.push_back(KPADRestingSample());
  Gesture(3.0f);
  Press(KPAD_BUTTON_MINUS);
  // The same gesture with x mirrored. Normalised, the moving samples are 1 and -1, so their mean
  // is 0.
  Gesture(-3.0f);
  Press(KPAD_BUTTON_MINUS);
  Press(KPAD_BUTTON_PLUS);
  Recorder()->RecordGesture(true, true, false, false);
  const std::string File = m_Out.Read("out/gestures/temp/gesture_000.ges");
  // Only x is saved: 16 + 10 * 4 bytes.
  ASSERT_EQ(File.size(), 56u);
  for (int32_t i = 0; i < MSINPUT_GESTURE_SAMPLES; ++i)
    EXPECT_NEAR(BigEndianFloat(File, 16 + i * 4), 0.0f, 1e-5f) << "opposite gestures average to nothing, " << i;
}

// Animation data: key unpacking, channel layouts, sampling, the play-frame
// rule, cameras, events and velocity.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "AnimFixture.h"

namespace {
using AnimData = AnimFixture;

// A one-node animation of Frames frames with the given channel lines.
std::string OneNode(int32_t Frames, const std::string& Channels, uint32_t Flags = 0x40000,
                    const std::string& Extra = "") {
  // The counter gives each call a list name of its own ("one0", "one1" and so on), because several
  // tests load two or more of these lists within one run of the pool. The node's rest translation
  // 5,6,7 shows up in a pose when no translation channel is given.
  static int32_t s_Name = 0;
  // Statement order matters here: Extra lands after the node line and before the raw line, and the
  // channel rows have to follow the raw line they belong to. Each channel needs one row per frame,
  // so Channels must agree with Frames.
  return "list one" + std::to_string(s_Name++) + "\nskeleton s\nnode n none tran=5,6,7\n" + Extra + "raw 0 s " + std::to_string(Frames) + " 30\n" +
         Channels + "anim 7 raw=0 flags=" + std::to_string(Flags) + "\n";
}

// Each packed translation axis has 21 bits and steps of 1/1024, with 524287 standing for zero.
// Axis value 0 therefore gives -524287/1024 = -511.9990234375, and the largest, 2097151, gives
// 1572864/1024 = 1536.
TEST_F(AnimData, PackedKeysUnpackAsTheirGridsSay) {
  struct Row {
    uint32_t Axis;
    float Value;
  };
  for (const Row& r : {Row{0, -511.9990234375f}, Row{524287, 0.0f}, Row{2097151, 1536.0f}}) {
    // Bytes 2 to 7 carry the low 16 bits of x, y and z, high byte first. The 0xff bytes are the
    // low words of y and z; the first two bytes are filled in below.
    const uint8_t Key[8] = {static_cast<uint8_t>(((r.Axis >> 16) << 2) & 0x7c), 0, static_cast<uint8_t>(r.Axis >> 8),
                            static_cast<uint8_t>(r.Axis), 0xff, 0xff, 0xff, 0xff};
    // x from its high bits in bits 10-14 and its low word; y and z 524287.
    uint8_t Bytes[8];
    std::memcpy(Bytes, Key, 8);
    const uint32_t High = r.Axis >> 16;
    // Five high bits per axis share one word: x in bits 10-14, y in 5-9, z in 0-4. A high part of
    // 7 with a low word of 65535 makes 7 * 65536 + 65535 = 524287, so y and z unpack to zero. For
    // x = 2097151 the high part is 31 and the word is 0x7CE7.
    const uint16_t XYZ = static_cast<uint16_t>((High << 10) | (7u << 5) | 7u);
    // The word is stored high byte first whatever the host's byte order, which is why it is split
    // by shifts and not copied.
    Bytes[0] = static_cast<uint8_t>(XYZ >> 8);
    Bytes[1] = static_cast<uint8_t>(XYZ);
    qfvector v;
    MSPNTRAN_UnPack(Bytes, &v);
    EXPECT_FLOAT_EQ(v.X, r.Value) << r.Axis;
    EXPECT_FLOAT_EQ(v.Y, 0.0f);
    EXPECT_FLOAT_EQ(v.Z, 0.0f);
  }
  // Three words with the top bit set and low bits 0: w is left out, 1 - 1.5.
  const uint8_t Rot[6] = {0x80, 0, 0x80, 0, 0x80, 0};
  qfquat q;
  MSPNROT_UnPack2(Rot, &q);
  // Three components of -0.70711 have squares of 0.5 each, which leaves 1 - 1.5 = -0.5 for w. A
  // negative remainder has no real root, and the expected w is that remainder itself.
  ExpectQuat(q, -0.70711f, -0.70711f, -0.70711f, -0.5f);
}

// A pose between two frames reads every channel at both frames at once; it
// must read what two separate reads give, whatever the channels' layouts.
TEST_F(AnimData, PairedReadsMatchTwoSingleReads) {
  // Packed, packed look-up and plain channels are mixed on one node, so a paired read that walks
  // one layout wrongly shifts a value the others don't hide. Rotation rows 0 and 2 are equal and
  // so can share a key in the look-up table. Three rows are needed because the second pair reads
  // frames 1 and 2.
  const std::string Channels =
      "channel n translation packed\n1 2 3\n4 5 6\n7 8 9\n"
      "channel n rotation packed lut\n0 0 0 1\n0 0.6 0 0.8\n0 0 0 1\n"
      "channel n scale\n1 1 1\n2 2 2\n3 3 3\n"
      "channel n scaleorient\n0 0 0 1\n0.6 0 0 0.8\n0 0.6 0 0.8\n"
      "channel n camera\n45 0\n50 0.5\n55 1\n";
  // Without 0x40000 the rotation is turned for its handedness while it is read, so the paired read
  // is compared on both paths.
  for (const uint32_t Flags : {0x40000u, 0u}) {
    tQFAnimTree* pTree = nullptr;
    tQFAnimList* pList = LoadList(OneNode(3, Channels, Flags), &pTree);
    ASSERT_NE(pList, nullptr);
    const tQFAnim* pAnim = pList->GetAnim(0);
    for (const int32_t f : {0, 1}) {
      tQFRotTransScale a, b, c, d;
      pAnim->GetNodeRotationTranslationScale(0, f, &a);
      pAnim->GetNodeRotationTranslationScale(0, f + 1, &b);
      pAnim->GetNodeRotationTranslationScale(0, f, f + 1, &c, &d);
      for (const auto& [pOne, pPair] : {std::pair{&a, &c}, std::pair{&b, &d}}) {
        // The bytes are compared, not the values within a tolerance: the paired read may not
        // differ even by rounding or by the sign of a zero.
        EXPECT_EQ(std::memcmp(&pOne->m_Translation, &pPair->m_Translation, sizeof(qfvector)), 0) << f;
        EXPECT_EQ(std::memcmp(&pOne->m_Scale, &pPair->m_Scale, sizeof(qfvector)), 0) << f;
        EXPECT_EQ(std::memcmp(&pOne->m_Rotation, &pPair->m_Rotation, sizeof(qfquat)), 0) << f;
        EXPECT_EQ(std::memcmp(&pOne->m_ScaleOrient, &pPair->m_ScaleOrient, sizeof(qfquat)), 0) << f;
        EXPECT_EQ(pOne->m_bOrientatedScale, pPair->m_bOrientatedScale);
        EXPECT_EQ(pOne->m_bCamera, pPair->m_bCamera);
        EXPECT_EQ(pOne->m_fFov, pPair->m_fFov);
        EXPECT_EQ(pOne->m_fRoll, pPair->m_fRoll);
      }
    }
  }
}

// The same rows go through six layouts and must give the same poses. Frame 2 is the odd one out,
// so a look-up layout has to move to another key there and return to the earlier one at frame 3.
TEST_F(AnimData, OneKeyReadsAlikeThroughEveryLayout) {
  // A quarter turn about y and a translation, in four layouts.
  const std::string Rows = "0 0.70710678 0 0.70710678\n0 0.70710678 0 0.70710678\n0 0 0 1\n0 0.70710678 0 0.70710678\n";
  const std::string Moves = "1 2 3\n1 2 3\n4 5 6\n1 2 3\n";
  for (const char* pOptions : {"", " packed", " lut", " packed lut", " oldlayout", " packed oldlayout"}) {
    SCOPED_TRACE(pOptions);
    tQFAnimList* pList = LoadList(OneNode(4, std::string("channel n rotation") + pOptions + "\n" + Rows +
                                                 "channel n translation" + pOptions + "\n" + Moves));
    ASSERT_NE(pList, nullptr);
    const tQFAnim* pAnim = pList->GetAnim(0);
    // Packed keys are rounded to a grid and get the wider tolerance. The search for "packed" also
    // catches "packed lut" and "packed oldlayout".
    const float Step = std::strstr(pOptions, "packed") ? 1e-3f : 1e-6f;
    for (int32_t f : {0, 1, 2, 3}) {
      tQFRotTransScale Pose;
      pAnim->GetNodeRotationTranslationScale(0, f, &Pose);
      if (f == 2) {
        ExpectQuat(Pose.m_Rotation, 0, 0, 0, 1, Step);
        EXPECT_NEAR(Pose.m_Translation.X, 4.0f, Step);
      } else {
        ExpectQuat(Pose.m_Rotation, 0, 0.70710678f, 0, 0.70710678f, Step);
        EXPECT_NEAR(Pose.m_Translation.Z, 3.0f, Step);
      }
    }
  }
}

TEST_F(AnimData, LookUpTableStoresEachDistinctKeyOnce) {
  tQFAnimList* pList = LoadList(OneNode(4, "channel n translation lut\n1 0 0\n1 0 0\n2 0 0\n1 0 0\n"));
  ASSERT_NE(pList, nullptr);
  const msnodedata* pNode = pList->GetAnim(0)->NodeData(0);
  const uint8_t* pHeader = pNode->ChannelData(msnodedata::CH_TRANSLATION, false);
  ASSERT_NE(pHeader, nullptr);
  // The bytes from offset 8 of the channel are one key index per frame. Rows 1, 1, 2, 1 give
  // indices 0, 0, 1, 0: the last frame refers back to the first key and adds no third one.
  EXPECT_EQ(std::vector<int>(pHeader + 8, pHeader + 12), (std::vector<int>{0, 0, 1, 0}));
}

// The scale orientation is the sole channel, so rotation, translation and scale must come from
// their fall-backs: identity, the node's rest translation, and 1.
TEST_F(AnimData, MissingChannelsGiveTheRestPoseAndLeftHandedDataIsTurned) {
  tQFAnimList* pList = LoadList(OneNode(3, "channel n scaleorient\n0 0 0 1\n0 0 0 1\n0 0 0 1\n"));
  ASSERT_NE(pList, nullptr);
  const tQFAnim* pAnim = pList->GetAnim(0);
  tQFRotTransScale Pose;
  pAnim->GetNodeRotationTranslationScale(0, 1, &Pose);
  ExpectQuat(Pose.m_Rotation, 0, 0, 0, 1);
  EXPECT_FLOAT_EQ(Pose.m_Translation.X, 5.0f) << "the rest translation";
  EXPECT_FLOAT_EQ(Pose.m_Scale.X, 1.0f);
  // The orientation rows are all identity, yet the flag is set: having the channel decides it, not
  // the values in it.
  EXPECT_TRUE(Pose.m_bOrientatedScale);
  EXPECT_FALSE(Pose.m_bCamera);
  EXPECT_EQ(pAnim->GetNodeVisibility(0, 1.0f), 255);

  // With flags 0 the rotation comes back with x, y and z negated and w kept, which is the inverse
  // turn for a unit quaternion.
  tQFAnimList* pLeft = LoadList(OneNode(1, "channel n rotation\n0.1 0.2 0.3 0.9273618\n", 0));
  ASSERT_NE(pLeft, nullptr);
  pLeft->GetAnim(0)->GetNodeRotationTranslationScale(0, 0, &Pose);
  ExpectQuat(Pose.m_Rotation, -0.1f, -0.2f, -0.3f, 0.9273618f);
}

// Each row is one call: a frame, a speed and a state go in, and the next frame and the changed
// state come out. Ten frames put the last one at 9, and that is also the loop length: 8.5 + 2 =
// 10.5 wraps to 1.5.
TEST_F(AnimData, NextFrameStepsLoopsAndFinishes) {
  TestAnimDesc Ten;
  Ten.m_NumFrames = 10;
  Ten.m_Roots = {{"r", 0, 1}};
  // One description is altered between the calls, so their order matters: pOnce is made before
  // LOOPING is set, and pSingle keeps that flag with a single frame, where the loop length is
  // zero.
  const tQFAnim* pOnce = TestAnim_New(Ten);
  Ten.m_Flags = tQFAnim::LOOPING;
  const tQFAnim* pWrap = TestAnim_New(Ten);
  Ten.m_NumFrames = 1;
  const tQFAnim* pSingle = TestAnim_New(Ten);
  ASSERT_TRUE(pOnce && pWrap && pSingle);
  struct Row {
    const tQFAnim* pAnim;
    float Frame, Speed;
    uint32_t State;
    float Expected;
    uint32_t StateAfter;
  };
  const float Inf = std::numeric_limits<float>::infinity(), NaN = std::numeric_limits<float>::quiet_NaN();
  // State 1 returns the frame unstepped and is cleared. State 0 stops at the last frame and sets
  // 256, after which the frame stays put. With state 4 play goes on: an animation without LOOPING
  // jumps to 0 past the end, or to 9 when run backwards, while a looping one keeps the remainder.
  // Infinity and NaN must come out as frame 0, since a remainder of either would be NaN and stick
  // in later frames.
  const Row Rows[] = {
      {pOnce, 3.0f, 1.0f, 1, 3.0f, 0},
      {pOnce, 3.0f, 1.0f, 0, 4.0f, 0},
      {pOnce, 8.5f, 1.0f, 0, 9.0f, 256},
      {pOnce, 5.0f, 1.0f, 256, 5.0f, 256},
      {pOnce, -2.0f, 1.0f, 0, 0.0f, 0},
      {pWrap, 8.5f, 2.0f, 4, 1.5f, 4},
      {pOnce, 8.5f, 2.0f, 4, 0.0f, 4},
      {pOnce, 0.0f, -1.0f, 4, 9.0f, 4},
      {pSingle, 0.0f, 1.0f, 4, 0.0f, 4},
      {pWrap, 0.0f, 1e30f, 4, std::fmod(1e30f, 9.0f), 4},
      {pWrap, 0.0f, Inf, 4, 0.0f, 4},
      {pWrap, NaN, 1.0f, 4, 0.0f, 4},
      {pOnce, NaN, 1.0f, 0, 0.0f, 0},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(testing::Message() << r.Frame << " + " << r.Speed << " state " << r.State);
    // NextFrame writes through the pointer, so each row's state is copied first and the table
    // stays as written.
    uint32_t State = r.State;
    const float Next = r.pAnim->NextFrame(r.Frame, r.Speed, &State);
    EXPECT_FLOAT_EQ(Next, r.Expected);
    EXPECT_EQ(State, r.StateAfter);
  }
  int32_t a = 0, b = 0;
  EXPECT_FLOAT_EQ(pOnce->GetFrameNos(3.75f, &a, &b), 0.75f);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  // On the last frame both numbers are 9 and the fraction is 0, so a caller blending the two never
  // reads a tenth frame.
  EXPECT_FLOAT_EQ(pOnce->GetFrameNos(9.0f, &a, &b), 0.0f);
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, 9);
}

TEST_F(AnimData, VisibilityCameraAndNamesSample) {
  std::string Source = "list l\nskeleton s\nnode n none\nnode Camera01 none tran=1,2,3\nnode Camera01.Target none tran=4,5,6\n"
                       "node c_loc none\nraw 0 s 3 30\nchannel n visibility\n255\n0\n0\nanim 7 raw=0\n";
  tQFAnimList* pList = LoadList(Source);
  ASSERT_NE(pList, nullptr);
  const tQFAnim* pAnim = pList->GetAnim(0);
  // Half-way between 255 and 0 is 127.5, and the fraction is dropped.
  EXPECT_EQ(pAnim->GetNodeVisibility(0, 0.5f), 127);
  qfvector Where, Target;
  // Roll starts at 1 so that the expected 0 proves it was written. The node has no camera channel:
  // the field of view is then 0.698132, which is 40 degrees in radians, and position and target
  // are the rest translations of Camera01 and Camera01.Target.
  float Fov = 0.0f, Roll = 1.0f;
  ASSERT_TRUE(pAnim->GetCamera("camera01", &Where, &Fov, &Roll, 1.0f, &Target));
  EXPECT_FLOAT_EQ(Fov, 0.698132f);
  EXPECT_FLOAT_EQ(Roll, 0.0f);
  EXPECT_FLOAT_EQ(Where.Z, 3.0f);
  EXPECT_FLOAT_EQ(Target.X, 4.0f);
  EXPECT_FALSE(pAnim->GetCamera("nothing", &Where, &Fov, &Roll, 1.0f));
  {
    AssertRecorder Asserts;
    EXPECT_FALSE(pAnim->GetCamera(nullptr, &Where, &Fov, &Roll, 1.0f));
    ExpectAnimReport(Asserts, "No pName");
  }
  // Names are matched without regard to case, and the index counts nodes in source order: n,
  // Camera01, Camera01.Target, c_loc.
  EXPECT_EQ(pAnim->FindRootNode("C_LOC"), 3);
  EXPECT_EQ(pAnim->GetCLocAnim(), pAnim->NodeData(3));
}

TEST_F(AnimData, EventsAreFoundBetweenTwoFrames) {
  tQFAnimList* pList = LoadList("list l\nskeleton s\nnode n none\nraw 0 s 12 30\nevents Step 5:0.25 10:0.75\nanim 1 raw=0\n");
  ASSERT_NE(pList, nullptr);
  const tQFAnim* pAnim = pList->GetAnim(0);
  const tQFAnimEventTrack* pTrack = pAnim->GetEventTrack("STEP");
  ASSERT_NE(pTrack, nullptr);
  // The first frame is left out and the second is included. From 5 to 10 finds the event at 10,
  // not the one at 5, which a step from 4 to 5 already found. Consecutive steps thus meet an event
  // once, with none lost or repeated on the boundary.
  EXPECT_EQ(pTrack->GetEventIndex(5.0f, 10.0f), 1);
  EXPECT_EQ(pTrack->GetEventIndex(4.0f, 5.0f), 0);
  EXPECT_EQ(pTrack->GetEventIndex(10.0f, 11.0f), -1);
  EXPECT_FLOAT_EQ(pTrack->GetEvent(1)->m_fOffset, 0.75f);
  EXPECT_EQ(pTrack->GetEvent(2), nullptr);
  EXPECT_EQ(pTrack->GetEvent(-1), nullptr);
  AssertRecorder Asserts;
  EXPECT_EQ(pAnim->GetEventTrack(1), nullptr);
  ExpectAnimReport(Asserts, "Invalid Event Track Index");
  EXPECT_EQ(pAnim->GetEventTrack(-1), nullptr);
  EXPECT_EQ(pAnim->GetEventTrack("Jump"), nullptr);
  ExpectAnimReport(Asserts, "Event Track doesn't exist");
}

#if ORBIAN_RELEASE_BUILD
TEST_F(AnimData, ReleaseEventRecordStartsAtZero) {
  alignas(tQFAnimEventTrack::tEvent) unsigned char Block[sizeof(tQFAnimEventTrack::tEvent)];
  // The block is filled with ones before the record is made in it, so zeros can only come from the
  // record's own construction. The new expression below has no parentheses, as those could zero
  // the members by themselves.
  std::memset(Block, 0xff, sizeof(Block));
  tQFAnimEventTrack::tEvent* pEvent = new (Block) tQFAnimEventTrack::tEvent;
  EXPECT_EQ(pEvent->m_fFrame, 0.0f);
  EXPECT_EQ(pEvent->m_fOffset, 0.0f);
  EXPECT_EQ(pEvent->m_Spare, 0u);
}
#endif

TEST_F(AnimData, VelocityTurnsHalfWayBetweenItsDirections) {
  tQFAnimList* pList = LoadList(
      "list l\nskeleton s\nnode n none\nraw 0 s 2 30\nvelocity 0 0 0 1 0 0 1\nvelocity 2 0 0 0 1 0 3\nanim 1 raw=0\n");
  ASSERT_NE(pList, nullptr);
  tQFAnimVelocity v;
  // Translation and the fourth component are blended linearly, (0 + 2) / 2 = 1 and (1 + 3) / 2 =
  // 2. The direction must keep its length: half-way from x to y it is 0.7071 on both axes, where a
  // plain average would give 0.5.
  ASSERT_TRUE(pList->GetAnim(0)->GetVelocity(&v, 0.5f));
  EXPECT_NEAR(v.m_T.X, 1.0f, 1e-5f);
  EXPECT_NEAR(v.m_Q.X, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(v.m_Q.Y, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(v.m_Q.W, 2.0f, 1e-5f);
}

TEST_F(AnimData, FramesBeyondTheLastSampleTheLast) {
  std::string Rows;
  for (int f = 0; f < 10; ++f) Rows += std::to_string(f) + " 0 0\n";
  tQFAnimList* pList = LoadList(OneNode(10, "channel n translation\n" + Rows));
  ASSERT_NE(pList, nullptr);
  const tQFAnim* pAnim = pList->GetAnim(0);
  const msnodedata* pNode = pAnim->NodeData(0);
  qfvector v(0, 0, 0);
  // Row f holds the value f, so the result names the frame that was sampled. At 9.5 there is no
  // row 10 to blend with, and row 9 is held.
  pNode->GetTranslation(9.5f, &v);
  EXPECT_FLOAT_EQ(v.X, 9.0f);
  tQFRotTransScale Pose;
  AssertRecorder Asserts;
  // The pose call reports a frame beyond the end but still fills the pose from the last frame.
  pAnim->GetNodeRotationTranslationScale(0, 12, &Pose);
  ExpectAnimReport(Asserts, "frameno is out of range");
  EXPECT_FLOAT_EQ(Pose.m_Translation.X, 9.0f);
  EXPECT_EQ(pAnim->NodeData(1), nullptr);
  EXPECT_EQ(pAnim->RootNode(1), nullptr);
}
}  // namespace

// The blend tree's angle, vector, easing, locator and name operations.
#include <cmath>
#include <cstring>

#include "AnimTestSupport.h"
#include "Animation/AnimUtil.h"

namespace {
using AnimUtil = AnimTest;
// Calls the tAnimUtil helpers directly and compares them with worked values. The locator cases
// first write a small animation and sample it at a whole frame, so the stored numbers can be
// expected back. Where a bad argument is passed, the AssertRecorder has to exist before the call;
// ExpectReport then wants the text in development builds and no report at all in release.
constexpr float PI = 3.14159265f;

TEST_F(AnimUtil, AnglesVectorsAndEasing) {
  qfvector v(1.0f, 0.0f, 5.0f, 7.0f);
  tAnimUtil::RotateByRad(v, PI / 2.0f);
  EXPECT_NEAR(v.X, 0.0f, 1e-6f);
  EXPECT_NEAR(v.Y, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(v.Z, 5.0f);
  EXPECT_FLOAT_EQ(v.pad, 7.0f);

  struct Diff {
    float a, b, Expected;
  };
  // The difference runs from a to b and is wrapped to the short way round: 3 to −3 is −6, and one
  // turn of 6.2832 added gives 0.2832. The rows with 13 need two turns, −13 + 12.5664 = −0.4336,
  // so correcting by a single turn is not enough.
  for (const Diff& d : {Diff{3.0f, -3.0f, 0.2832f}, Diff{-3.0f, 3.0f, -0.2832f}, Diff{0.5f, 1.5f, 1.0f},
                        Diff{13.0f, 0.0f, -0.4336f}, Diff{-13.0f, 0.0f, 0.4336f}}) {
    EXPECT_NEAR(tAnimUtil::RadianDiff(d.a, d.b), d.Expected, 1e-3f) << d.a << " to " << d.b;
  }
  // Half of 0.2832 added to 3 lands on π itself, where rounding may give either sign, hence the
  // absolute value.
  EXPECT_NEAR(std::fabs(tAnimUtil::RadianInterp(3.0f, -3.0f, 0.5f)), PI, 0.01f) << "the short way, through π";
  EXPECT_NEAR(tAnimUtil::RadianInterp(0.0f, 1.0f, 0.25f), 0.25f, 1e-6f);

  qfvector a(0.0f, 10.0f, -4.0f, 9.0f);
  // The fourth component is left out of the mix: blending it would give 7, but 9 stays.
  tAnimUtil::VectorLerp(a, qfvector(10.0f, 0.0f, 4.0f, 1.0f), 0.25f);
  EXPECT_FLOAT_EQ(a.X, 2.5f);
  EXPECT_FLOAT_EQ(a.Y, 7.5f);
  EXPECT_FLOAT_EQ(a.Z, -2.0f);
  EXPECT_FLOAT_EQ(a.pad, 9.0f);

  // 3v² − 2v³ at 0.25 is 0.1875 − 0.03125.
  EXPECT_FLOAT_EQ(tAnimUtil::EaseInOut(0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(tAnimUtil::EaseInOut(1.0f), 1.0f);
}

TEST_F(AnimUtil, OutOfRangeSharesAreReported) {
  AssertRecorder Asserts;
  tAnimUtil::EaseInOut(1.5f);
  ExpectReport(Asserts, "Invalid Value (1.500)");
  tAnimUtil::RadianInterp(0.0f, 1.0f, -0.5f);
  ExpectReport(Asserts, "Invalid Blend (-0.500)");
  qfvector v(0.0f, 0.0f, 0.0f);
  tAnimUtil::VectorLerp(v, v, 2.0f);
  ExpectReport(Asserts, "Invalid Blend (2.000)");
}

TEST_F(AnimUtil, LocatorFromTheTrackOrASingleNodeMirroredByExactlyOneFlip) {
  const float Heading = 0.5f;
  TestAnimDesc Track;
  Track.m_NumFrames = 3;
  Track.m_Locator = {qfvector(0.0f, 0.0f, 0.0f, 0.0f), qfvector(1.0f, 2.0f, 3.0f, Heading),
                     qfvector(2.0f, 4.0f, 6.0f, Heading)};
  TestAnimDesc Single;
  Single.m_NumFrames = 3;
  Single.m_Roots = {{"box", 0, 1}};
  Single.m_NodeTrack = Track.m_Locator;
  struct Row {
    bool bTrack, bFlip, bMirroredAnim;
    qfvector Expected;
  };
  // A single node's heading reads the rotation's second column: a quarter
  // turn more than the track's.
  const float NodeHeading = Heading + PI / 2.0f;
  // Y and heading change sign when exactly one of the flip argument and the MIRRORED flag is set;
  // both together cancel. A single node's Z comes back as 0 although its track holds 3.
  const Row Rows[] = {
      {true, false, false, qfvector(1.0f, 2.0f, 3.0f, Heading)},
      {true, true, false, qfvector(1.0f, -2.0f, 3.0f, -Heading)},
      {true, false, true, qfvector(1.0f, -2.0f, 3.0f, -Heading)},
      {true, true, true, qfvector(1.0f, 2.0f, 3.0f, Heading)},
      {false, false, false, qfvector(1.0f, 2.0f, 0.0f, NodeHeading)},
      {false, true, false, qfvector(1.0f, -2.0f, 0.0f, -NodeHeading)},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(testing::Message() << r.bTrack << r.bFlip << r.bMirroredAnim);
    TestAnimDesc Desc = r.bTrack ? Track : Single;
    Desc.m_Flags = r.bMirroredAnim ? tQFAnim::MIRRORED : 0u;
    tQFAnim* pAnim = TestAnim_New(Desc);
    AssertRecorder Asserts;
    const qfvector l = r.bTrack ? tAnimUtil::GetLocator(pAnim, 1.0f, r.bFlip)
                                : tAnimUtil::GetLocator(pAnim, TestAnim_NodeTrack(pAnim), 1.0f, r.bFlip);
    EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
    EXPECT_NEAR(l.X, r.Expected.X, 1e-5f);
    EXPECT_NEAR(l.Y, r.Expected.Y, 1e-5f);
    EXPECT_NEAR(l.Z, r.Expected.Z, 1e-5f);
    EXPECT_NEAR(l.pad, r.Expected.pad, 1e-5f);
  }
}

TEST_F(AnimUtil, CharacterWithoutLocatorTrackIsReported) {
  TestAnimDesc Desc;
  Desc.m_NumFrames = 3;
  Desc.m_Roots = {{"hip", 0, 2}};
  Desc.m_NodeTrack = {qfvector(1.0f, 1.0f, 1.0f, 0.0f)};
  tQFAnim* pAnim = TestAnim_New(Desc);
  AssertRecorder Asserts;
  tAnimUtil::GetLocator(pAnim, TestAnim_NodeTrack(pAnim), 1.0f, false);
  ExpectReport(Asserts, "Character animation is missing its locator box");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Asserts.Last().m_EffectiveLevel, ASSERT_REMINDER);
#endif
  // Without a locator track this overload gives X 0. Frame 2 is the last of three, so only the
  // later call with 5 is out of range.
  const qfvector None = tAnimUtil::GetLocator(pAnim, 2.0f, false);
  EXPECT_FLOAT_EQ(None.X, 0.0f);
  tAnimUtil::GetLocator(pAnim, 5.0f, false);
  ExpectReport(Asserts, "Invalid Frame (5.000)");
}

TEST_F(AnimUtil, NamesLoseTheirPostFixes) {
  struct Row {
    const char* pIn;
    const char* pOut;
  };
  // A final _bone or _lod with one digit, or _pelvis, is cut whatever its case. With no digit, or
  // two as in x_lod10, the name stays whole.
  const Row Rows[] = {
      {"arm_bone1", "arm"}, {"head_LOD2", "head"}, {"Hip_Pelvis", "Hip"}, {"arm_bone", "arm_bone"},
      {"ab", "ab"},         {"_lod1", ""},         {"leg_Bone2", "leg"},  {"x_lod10", "x_lod10"},
      {"Frog_PELVIS", "Frog"},
  };
  for (const Row& r : Rows) {
    char Out[ANIM_NODE_NAME_BYTES];
    tAnimUtil::GetNameNoPostFixes(Out, r.pIn);
    EXPECT_STREQ(Out, r.pOut) << r.pIn;
  }
  // A longer name is cut at the buffer, never copied past it.
  char Out[ANIM_NODE_NAME_BYTES + 8];
  // The fill makes a write past the limit visible at index ANIM_NODE_NAME_BYTES; the terminator
  // belongs one before it.
  std::memset(Out, '#', sizeof(Out));
  const std::string Long(60, 'n');
  tAnimUtil::GetNameNoPostFixes(Out, Long.c_str());
  EXPECT_EQ(std::strlen(Out), static_cast<size_t>(ANIM_NODE_NAME_BYTES - 1));
  EXPECT_EQ(Out[ANIM_NODE_NAME_BYTES], '#');

  AssertRecorder Asserts;
  tAnimUtil::GetNameNoPostFixes(nullptr, "a");
  ExpectReport(Asserts, "No destination string");
  // Starts non-empty, so the last check proves that a null source still clears the destination.
  char Dst[ANIM_NODE_NAME_BYTES] = "old";
  tAnimUtil::GetNameNoPostFixes(Dst, nullptr);
  ExpectReport(Asserts, "No source string");
  EXPECT_STREQ(Dst, "");
}
}  // namespace

// The animation suites' fixture: the asset pool and file layer, the
// animation start-up, and lists and trees written by animpack.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnim/QFDisplayFrame.h"
#include "Support/AssertRecorder.h"
#include "Support/TestAnims.h"
#include "Support/TestPackages.h"

class AnimFixture : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    QFAnim_Initialise();
  }
  void TearDown() override {
    TestAnim_Reset();
    PackageTest::TearDown();
  }
  // The list (and tree) of an animpack source.
  tQFAnimList* LoadList(const std::string& Source, tQFAnimTree** ppTree = nullptr) {
    tQFAnimList* pList = nullptr;
    tQFAnimTree* pTree = TestAnim_LoadSource(Source, &pList);
    if (ppTree) *ppTree = pTree;
    return pList;
  }
};

// The report of an assertion with that text (the release build has none).
inline void ExpectAnimReport(const AssertRecorder& rAsserts, const std::string& Text) {
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(rAsserts.Count(), 0) << rAsserts.Describe();
  (void)Text;
#else
  EXPECT_TRUE(rAsserts.Contains(Text, true)) << Text << " among:\n" << rAsserts.Describe();
#endif
}

inline void ExpectQuat(const qfquat& q, float x, float y, float z, float w, float Tolerance = 1e-4f) {
  EXPECT_NEAR(q.X, x, Tolerance);
  EXPECT_NEAR(q.Y, y, Tolerance);
  EXPECT_NEAR(q.Z, z, Tolerance);
  EXPECT_NEAR(q.W, w, Tolerance);
}

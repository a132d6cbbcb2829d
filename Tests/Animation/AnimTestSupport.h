// Shared pieces of the animation suites: a scene graph of named children with
// models, both builds' forms of the leaf's and the controller's SetAnim, and
// the check of an assertion report (the release build reports nothing).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Animation/AnimControl.h"
#include "Animation/BlendTree.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/WIIModel.h"
#include "QFWorld/QFWorld.h"
#include "Support/AssertRecorder.h"
#include "Support/Fakes/FakeAnimNeighbours.h"
#include "Support/TestAnims.h"
#include "Support/TestPackages.h"
#include "QFAnim/QFDisplayFrame.h"

// A model that a world node draws.
class TestModel : public tWIIModel {
 public:
  int32_t GetStackSize() override { return GetMatrixStackSize(); }
  msmatrix* GetStack() override { return GetMatrixStack(); }
  bool GetPreBuiltStack() override { return false; }
  tQFCullResult IsVisible(tQFCullResult, qfcamera*) override { return QFCULL_ONSCREEN; }
  uint32_t Process(qfcamera*, tQFCullResult) override { return 1; }
  // What the controller poses is recorded by the fake model (the console
  // model's own alpha and morph store are not exercised here).
  void SetAlpha(uint8_t Alpha) override { tQFModel::SetAlpha(Alpha); }
  int32_t GetNumMorphTargets() override { return tQFModel::GetNumMorphTargets(); }
  void Morph(const float* pWeights) override { tQFModel::Morph(pWeights); }
};

// A root node with named children, each drawing a model or nothing.
class TestScene {
 public:
  TestScene() : m_Root("root") {}
  // A child at the end of the root's children; with a model description it draws a
  // model of that description.
  tQFWorldNode_List* AddChild(const char* pName, const FakeModelDesc* pModel = nullptr) {
    m_Children.emplace_back(new tQFWorldNode_List(pName));
    tQFWorldNode_List* pChild = m_Children.back().get();
    if (pModel) {
      m_Models.emplace_back(new TestModel);
      FakeModel_Set(m_Models.back().get(), *pModel);
      pChild->SetQFWorldProcessAPI(m_Models.back().get(), false);
    }
    m_Root.AddChildAtEnd(pChild);
    return pChild;
  }
  // The model a child draws (null for none).
  static TestModel* ModelOf(tQFWorldNode_Base* pNode) {
    return dynamic_cast<TestModel*>(static_cast<tQFWorldNode_List*>(pNode)->GetQFWorldProcessAPI());
  }
  tQFWorldNode_List m_Root;

 private:
  std::vector<std::unique_ptr<tQFWorldNode_List>> m_Children;
  std::vector<std::unique_ptr<TestModel>> m_Models;
};

// An animation written by animpack (roots: its skeleton).
inline tQFAnim* TestAnim(int32_t Frames, uint32_t Flags = 0, float Fps = 30.0f, int32_t ID = 0,
                         const std::vector<TestAnimRoot>& Roots = {}) {
  TestAnimDesc Desc;
  Desc.m_NumFrames = Frames;
  Desc.m_Flags = Flags;
  Desc.m_Fps = Fps;
  Desc.m_ID = ID;
  Desc.m_Roots = Roots;
  return TestAnim_New(Desc);
}

// A translation matrix.
inline msmatrix MoveTo(float X, float Y, float Z) {
  msmatrix M = *QFMatrix_GetUnity();
  M.m[0][3] = X;
  M.m[1][3] = Y;
  M.m[2][3] = Z;
  return M;
}

inline void PlayLeaf(tBlendAnim& rLeaf, tQFAnim* pAnim, float Speed) {
#if ORBIAN_RELEASE_BUILD
  rLeaf.SetAnim(pAnim, Speed, 0, 0, nullptr);
#else
  rLeaf.SetAnim(pAnim, Speed, 0);
#endif
}

inline void QueueAnim(tMLAnimControlBase* pControl, tQFAnim* pAnim, tQFWorldNode_Base* pRoot, bool IsContainer,
                      float StartFrame = 0.0f, uint32_t BlendType = tMLAnimControlBase::BLEND_CONTINUOUS,
                      int32_t BlendMS = 500) {
#if ORBIAN_RELEASE_BUILD
  pControl->SetAnim(pAnim, pRoot, IsContainer, StartFrame, tMLAnimControlBase::tBlendFlags(BlendType), BlendMS, 1,
                    nullptr, 30.0f, 4);
#else
  pControl->SetAnim(pAnim, pRoot, IsContainer, StartFrame, tMLAnimControlBase::tBlendFlags(BlendType), BlendMS, 30.0f,
                    4);
#endif
}

// The report of an assertion with that text (the release build has none).
inline void ExpectReport(const AssertRecorder& rAsserts, const std::string& Text) {
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(rAsserts.Count(), 0) << rAsserts.Describe();
  (void)Text;
#else
  EXPECT_TRUE(rAsserts.Contains(Text, true)) << Text << " among:\n" << rAsserts.Describe();
#endif
}

// The asset pool and file layer for the fixtures; fixtures and fakes reset
// around each test.
class AnimTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    QFTrig_Initialise();  // the engine's angles, as the start-up builds them
    QFAnim_Initialise();
    FakeAnim_Reset();
  }
  void TearDown() override {
    TestAnim_Reset();
    FakeAnim_Reset();
    PackageTest::TearDown();
  }
};

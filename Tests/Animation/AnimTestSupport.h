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
#include "Support/TestAnims.h"
#include "Support/TestModels.h"
#include "Support/TestPackages.h"
#include "QFAnim/QFDisplayFrame.h"

// What a scene's model is made of: a real model written by mdlpack, a quad
// of four vertices.
struct AnimModelDesc {
  uint16_t m_MaxInstances = 0;       // instanced: this many instances (none stored; 0: an empty block)
  const char* m_pStreams = nullptr;  // of these mdlpack stream kinds ("matrix,colour"); null: no block
  uint32_t m_PickingCol = 0;
  int32_t m_MorphTargets = 0;  // a delta group of that many targets over the quad
  int32_t m_Bones = 0;         // a skeleton of that many bones, which sizes the matrix stack (1 without)
};

// The mdlpack source of the model "anim_model" of a description.
inline std::string AnimModelSource(const AnimModelDesc& Desc) {
  std::string Source;
  if (Desc.m_Bones > 0) {
    Source += "skeleton anim_skel\n  bone b0 - 1\n";
    for (int32_t b = 1; b < Desc.m_Bones; ++b)
      Source += "  bone b" + std::to_string(b) + " b" + std::to_string(b - 1) + " 1\n";
  }
  Source += "model anim_model\n";
  if (Desc.m_pStreams)
    Source += Desc.m_MaxInstances > 0
                  ? "  instances " + std::to_string(Desc.m_MaxInstances) + " " + Desc.m_pStreams + "\n"
                  : std::string("  instances 0\n");
  Source += "  grid 1 material=anim_model_mat size=1,1 cells=1,1 streams=pos";
  if (Desc.m_MorphTargets > 0) {
    Source += " flags=delta\n  morph ";
    for (int32_t t = 1; t <= Desc.m_MorphTargets; ++t) Source += (t > 1 ? "," : "") + std::to_string(t);
    Source += " verts=all\n";
    for (int32_t t = 1; t <= Desc.m_MorphTargets; ++t) Source += "  move " + std::to_string(t) + " 0 0\n";
  } else {
    Source += "\n";
  }
  Source += "  lod 1 distance=1000 meshes=1";
  if (Desc.m_Bones > 0) Source += " skeleton=anim_skel";
  if (Desc.m_MorphTargets > 0) Source += " groups=1\n    group 1 4";
  return Source + "\n";
}

// A root node with named children, each drawing a model or nothing.
class TestScene {
 public:
  TestScene() : m_Root("root") {}
  // A child at the end of the root's children; with a model description it draws a
  // model of that description.
  tQFWorldNode_List* AddChild(const char* pName, const AnimModelDesc* pModel = nullptr) {
    m_Children.emplace_back(new tQFWorldNode_List(pName));
    tQFWorldNode_List* pChild = m_Children.back().get();
    if (pModel) {
      m_Models.emplace_back(new TestModel(AnimModelSource(*pModel), "anim_model"));
      if (tWIIModel* p = m_Models.back()->Get()) {
        p->SetPickingCol(pModel->m_PickingCol);
        pChild->SetQFWorldProcessAPI(p, false);
      }
    }
    m_Root.AddChildAtEnd(pChild);
    return pChild;
  }
  // A child at the end of the root's children that draws a model of the
  // caller's.
  tQFWorldNode_List* AddChildDrawing(const char* pName, tWIIModel* pModel) {
    tQFWorldNode_List* pChild = AddChild(pName);
    pChild->SetQFWorldProcessAPI(pModel, false);
    return pChild;
  }
  // The model a child draws (null for none).
  static tWIIModel* ModelOf(tQFWorldNode_Base* pNode) {
    return dynamic_cast<tWIIModel*>(static_cast<tQFWorldNode_List*>(pNode)->GetQFWorldProcessAPI());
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

// The asset pool and file layer for the fixtures; fixtures reset around each
// test.
class AnimTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    QFTrig_Initialise();  // the engine's angles, as the start-up builds them
    QFAnim_Initialise();
  }
  void TearDown() override {
    TestAnim_Reset();
    PackageTest::TearDown();
  }
};

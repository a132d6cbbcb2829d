// Fuzz target: arbitrary bytes read as a package through a memory path with
// the animation list and tree types registered; every animation of every
// list is then sampled at frames inside and outside it, stepped in both loop
// modes, built into display frames (mirrored and not), blended, combined and
// turned into matrices, and every tree is searched and previewed.  Nothing
// may read outside its buffers, and nothing may be left behind.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/QFAnimTree.h"
#include "QFAnim/QFDisplayFrame.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFile/QFFile.h"
#include "Support/FuzzFileLayer.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

// LLVMFuzzerTestOneInput keeps this in a static, so it is built on the first input and shared by
// every later one. Sample therefore leaves its results in the three display frames between inputs.
struct tFixture {
  TempFolder m_Root{"orbian-fuzz-anim"};
  tQFAssetGroup* m_pGroup;
  tQFDisplayFrame m_A, m_B, m_Out;

  tFixture() {
    FuzzFileLayer_Start(m_Root);
    QFAnim_Initialise();
    m_pGroup = tQFAssetPool::CreateGroup("//fuzz", true);
    for (tQFDisplayFrame* f : {&m_A, &m_B, &m_Out}) f->Initialise(8, 2);
  }
};

void Sample(const tQFAnim& rAnim, tFixture& rFixture) {
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  // With 10 frames Last is 9, so the list below samples frame 9 itself and 10.5, beyond the end.
  const float Last = static_cast<float>(rAnim.NumFrames() - 1);
  for (float Frame : {-1.0f, 0.0f, 0.5f, Last, Last + 1.5f, NaN}) {
    // Runs one index past each end: 3 nodes give -1 to 3. The cap of 40 bounds the work when a
    // package claims a huge node count.
    for (int32_t n = -1; n <= rAnim.NumNodes() && n < 40; ++n) {
      tQFRotTransScale Pose;
      // Only NaN differs from itself, and converting NaN to an integer is undefined, so NaN is
      // replaced by 0 here. The calls taking a float still get NaN.
      rAnim.GetNodeRotationTranslationScale(n, static_cast<int32_t>(Frame == Frame ? Frame : 0.0f), &Pose);
      rAnim.GetNodeVisibility(n, Frame);
      if (const msnodedata* p = rAnim.NodeData(n)) {
        p->GetPRS(Frame, &Pose);
        float Fov, Roll;
        p->GetCameraData(Frame, &Fov, &Roll);
      }
      const uint8_t* pMorph = rAnim.MorphTargetData(n);
      (void)pMorph;
    }
    qfvector Where, Target;
    float Fov, Roll;
    // Root 0 is looked at only when there is one. Its own name is passed, so the camera lookup
    // starts from a node name the skeleton really holds.
    if (rAnim.NumRoots() > 0) rAnim.GetCamera(rAnim.Skeleton()->RootNode(0)->m_Name, &Where, &Fov, &Roll, Frame, &Target);
    tQFAnimVelocity v;
    rAnim.GetVelocity(&v, Frame);
    for (int32_t t = -1; t <= rAnim.GetNumEventTracks(); ++t)
      if (const tQFAnimEventTrack* pTrack = rAnim.GetEventTrack(t)) {
        // Asks about a span of one frame ending at Frame, so frame 0 asks from -1 to 0. The two
        // calls after it ask for the events just outside the track.
        pTrack->GetEventIndex(Frame - 1.0f, Frame);
        pTrack->GetEvent(-1);
        pTrack->GetEvent(pTrack->GetNumEvents());
      }
    rAnim.GetEventTrack("fuzz");
  }
  for (float Speed : {1.0f, -3.0f, 1e30f})
    for (uint32_t Loop : {0u, 4u}) {
      // NextFrame gets State by address, so whatever it changes carries through the four steps.
      // Each speed and loop pair starts afresh, with 1 or 5.
      uint32_t State = Loop | 1u;
      float Frame = 0.0f;
      for (int32_t i = 0; i < 4; ++i) Frame = rAnim.NextFrame(Frame, Speed, &State);
    }
  for (bool bFlip : {false, true}) {
    // Only m_A gets the flag, so the second pass blends a mirrored frame with m_B, whose flag is
    // not touched here.
    rFixture.m_A.SetFlipFlag(bFlip);
    rFixture.m_A.Build(&rAnim, 0.5f);
    rFixture.m_B.Build(&rAnim, Last);
    rFixture.m_Out.Blend(rFixture.m_A, rFixture.m_B, 0.5f);
    rFixture.m_Out.Blend(rFixture.m_A, rFixture.m_B, 0.5f, tQFDisplayFrame::BLEND_ADD);
    rFixture.m_A.Add(rFixture.m_B);
    rFixture.m_A.Subtract(rFixture.m_B);
    // BuildMatrixStack is given no length, so this array must be big enough for all the matrices
    // m_A writes.
    msmatrix M[8];
    rFixture.m_A.BuildMatrixStack(M);
  }
  // The loop leaves the flag set, and m_A outlives this call.
  rFixture.m_A.SetFlipFlag(false);
}

void Search(tQFAnimTree& rTree) {
  const std::string Long(300, 'x');
  rTree.Get(Long.c_str(), true);
  for (int32_t g = 0; g < rTree.GetNumGroups(); ++g) {
    tQFAnimGroup* pGroup = rTree.GetGroupRecord(g);
    char Path[tQFAnimGroup::PATH_LENGTH];
    pGroup->GetAnimGroupPath(Path, sizeof(Path), false);
    rTree.Get(Path, true);
    // Tries below the first, the first and one past the last. In an empty group the last two are
    // both 0.
    for (int32_t i : {-1, 0, pGroup->NumAnims()})
      if (tQFAnim* pAnim = pGroup->GetAnim(i)) rTree.FindAnim(pAnim, Path, nullptr);
  }
  rTree.GetAnim(-1);
  rTree.DisplayTree(10.0f, 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  static tFixture s_Fixture;
  if (Size > 1 << 20) return 0;
  tQFAssetPool::SetGroup(s_Fixture.m_pGroup);
  tQFAssetBlock Block;
  // The copy is this function's to free, which it does after releasing the block.
  void* pCopy = FuzzFileLayer_LoadPackage(pData, Size, &Block);
  for (int32_t i = 0; i < Block.GetNumIndicesInBlock(); ++i) {
    tQFAsset* pAsset = Block.GetAsset(i);
    if (!pAsset) continue;
    // The type ID is compared before each cast, as a block can hold other types.
    if (pAsset->GetTypeID() == tQFAnimList::TypeID) {
      tQFAnimList& rList = *static_cast<tQFAnimList*>(pAsset);
      for (uint32_t a = 0; a < rList.GetNumAnims(); ++a) Sample(*rList.GetAnim(static_cast<int32_t>(a)), s_Fixture);
    } else if (pAsset->GetTypeID() == tQFAnimTree::TypeID) {
      Search(*static_cast<tQFAnimTree*>(pAsset));
    }
  }
  Block.Release();
  tXQMem::Release(pCopy);
  return 0;
}

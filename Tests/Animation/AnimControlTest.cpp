// The game's animation controller: binding skeleton nodes to a control's
// children, queueing, posing, the still pose, events and its memory.
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <strings.h>

#include "AnimTestSupport.h"
#include "MenuLib/MLControl3.h"
#include "Support/HeapHelpers.h"
#include "XQMem/Shared/XQMemHeap.h"
#include "XQMem/XQMem.h"
#include "TestPaths.h"

namespace {

// A controller made by the factory, destroyed at the end of the test.
class AnimControl : public AnimTest {
 protected:
  // The base fixture is set up before the controller is made and torn down after it is deleted, so
  // the controller lives wholly inside what AnimTest provides. A failed ASSERT_NE ends SetUp, and
  // the test body is then skipped.
  void SetUp() override {
    AnimTest::SetUp();
    m_pControl = tAnimControl::CreateAnimControlFn();
    ASSERT_NE(m_pControl, nullptr);
  }
  void TearDown() override {
    QFDelete(m_pControl);
    AnimTest::TearDown();
  }
  // The factory hands out a base pointer. The cast is unchecked and holds because
  // CreateAnimControlFn makes a tAnimControl. The tests need it for members they reach only
  // through the derived type, such as GetBoundNode and GetFreeQueueIndex.
  tAnimControl& Control() { return *static_cast<tAnimControl*>(m_pControl); }
  // Null while the controller is unbound, both before the first binding and after Release, so a
  // test must bind before it follows this pointer.
  const tBlendFIFO* Queue() { return Control().GetBlendQueue(); }
  // Index counts in queue order, oldest first, which is not the order of the controller's own
  // leaves once these are reused. The cast is unchecked, so Index must name a child that is a
  // tBlendAnim.
  const tBlendAnim* QueuedLeaf(int32_t Index) { return static_cast<const tBlendAnim*>(Queue()->GetChild(Index)); }

  tMLAnimControlBase* m_pControl = nullptr;
};

// An animation of one skeleton: roots by name (runs of Size nodes).
tQFAnim* SkeletonAnim(const std::vector<TestAnimRoot>& Roots, int32_t Frames = 40, uint32_t Flags = 0,
                      int32_t ID = 0) {
  // The rate is fixed at 30 frames a second, so Animate(nullptr, 100.0f) moves a leaf by 3 frames.
  // Several tests below count on that step.
  return TestAnim(Frames, Flags, 30.0f, ID, Roots);
}

// An animation of one skeleton posed by node: rest translations,
// visibility and morph bytes held on every frame.
tQFAnim* PosedAnim(const std::vector<TestAnimRoot>& Roots, const std::map<int32_t, qfvector>& Tran,
                   const std::map<int32_t, uint8_t>& Visibility = {},
                   const std::map<int32_t, std::vector<uint8_t>>& Morph = {}) {
  // The maps are keyed by node index, not by root: with roots {"a", 0, 1} and {"b", 1, 1}, key 1
  // poses b, while with one root {"Frog_PELVIS", 0, 3} key 1 poses its first child.
  TestAnimDesc Desc;
  Desc.m_NumFrames = 40;
  Desc.m_Roots = Roots;
  Desc.m_Tran = Tran;
  Desc.m_Visibility = Visibility;
  Desc.m_Morph = Morph;
  return TestAnim_New(Desc);
}

AnimModelDesc PlainModel() { return AnimModelDesc(); }

// A PickingCol other than 0 lets a test see that binding has put the model's count back to 0.
AnimModelDesc InstancedModel(uint16_t MaxInstances, const char* pStreams, uint32_t PickingCol = 0) {
  AnimModelDesc Desc;
  Desc.m_MaxInstances = MaxInstances;
  Desc.m_pStreams = pStreams;
  Desc.m_PickingCol = PickingCol;
  return Desc;
}

// An alpha no posing gives (the display frames here hold 0, 128 or 255).
constexpr uint8_t UNPOSED_ALPHA = 77;

// Compares the first twelve elements, three rows of four with the translation in the last column,
// each to within 1e-5. Anything beyond them does not count.
bool SameMatrix(const msmatrix& a, const msmatrix& b) {
  for (int32_t i = 0; i < 12; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-5f) return false;
  return true;
}

// Bytes claimed from heaps 0 and 1.
int64_t UsedBytes() {
  // The first term is widened before the addition, so the sum of the two heaps is formed in 64
  // bits.
  return int64_t(tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(0), true)) + tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(1), true);
}

// --- Binding -----------------------------------------------------------------

TEST_F(AnimControl, BindsEachRootToTheChildItsNameGives) {
  struct Row {
    const char* pRoot;
    std::vector<const char*> Children;
    const char* pBound;  // null: none
  };
  // A root is sought by the part of its name before the underscore, as the report shows:
  // "leg_bone1" is looked for as "leg". A child matches if it has that name or goes on with an
  // underscore, whatever the case, so "LEG_ref" fits and "legs" does not. Among several that fit
  // the first child wins: "arm_refx" is taken although "arm" is an exact match.
  const Row Rows[] = {
      {"leg_bone1", {"legs", "leg"}, "leg"},
      {"leg_bone1", {"legs", "LEG_ref"}, "LEG_ref"},
      {"leg_bone1", {"legs"}, nullptr},
      {"arm_lod2", {"arm_refx", "arm"}, "arm_refx"},
      {"Frog_PELVIS", {"frog"}, "frog"},
  };
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.pRoot);
    TestScene Scene;
    for (const char* pName : r.Children) Scene.AddChild(pName, nullptr);
    // Each row gets its own scene and controller, so no binding carries over from the row before.
    // The controller is declared after the scene and so is destroyed before the nodes it is bound
    // to.
    tAnimControl Control;
    AssertRecorder Asserts;
    Control.InitialiseAnimation(SkeletonAnim({{r.pRoot, 0, 1}}), &Scene.m_Root, false);
    tQFWorldNode_Base* pBound = Control.GetBoundNode(0);
    if (r.pBound) {
      ASSERT_NE(pBound, nullptr);
      EXPECT_EQ(strcasecmp(pBound->GetName(), r.pBound), 0) << pBound->GetName();
      EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
    } else {
      EXPECT_EQ(pBound, nullptr);
      // A root without a child leaves a null entry and one report, which names the shortened root
      // and not the full "leg_bone1".
      ExpectReport(Asserts, "Failed to find QFWorld node to match anim node \"leg\"");
#if !ORBIAN_RELEASE_BUILD
      EXPECT_EQ(Asserts.Last().m_EffectiveLevel, ASSERT_SAFE);
#endif
    }
  }
}

TEST_F(AnimControl, InstancedChildBindsTheNodeItsNameStartsAndRestartsItsCount) {
  TestScene Scene;
  const AnimModelDesc Plain = PlainModel();
  // The count starts at 5, so the 0 expected at the end can only come from the binding.
  const AnimModelDesc Instanced = InstancedModel(4, "matrix", 5);
  Scene.AddChild("leaf", &Plain);  // a plain model is no instance set
  tQFWorldNode_List* pLeaves = Scene.AddChild("Leaf", &Instanced);
  Scene.AddChild("lea", &Instanced);  // "lea" is not followed by '_'
  Control().InitialiseAnimation(SkeletonAnim({{"leaf_03", 0, 1}}), &Scene.m_Root, false);
  // The plain "leaf" comes first and would fit the name by the ordinary rule, yet the instanced
  // "Leaf" is bound. The search for an instance set therefore goes ahead of the search by name.
  EXPECT_EQ(Control().GetBoundNode(0), pLeaves);
  EXPECT_EQ(TestScene::ModelOf(pLeaves)->GetPickingCol(), 0u);
}

TEST_F(AnimControl, UnboundNodeIsPassedByWhenShownAndPosed) {
  TestScene Scene;
  const AnimModelDesc Plain = PlainModel();
  tQFWorldNode_List* pLeg = Scene.AddChild("leg", &Plain);
  tQFWorldNode_List* pStranger = Scene.AddChild("tail", &Plain);
  AssertRecorder Asserts;
  // Queueing on an unbound controller binds it first, so the report for "x" is raised here and not
  // while posing. The root "leg" is still bound and posed.
  QueueAnim(m_pControl, SkeletonAnim({{"leg", 0, 1}, {"x", 1, 1}}), &Scene.m_Root, false);
  ExpectReport(Asserts, "Failed to find QFWorld node to match anim node \"x\"");
  m_pControl->SetVisible(false);
  // Both start hidden: the posed node is shown again, the stranger is left.
  pLeg->SetHidden(true);
  pStranger->SetHidden(true);
  // Posing writes the alpha of the node's model, so a marker value that is still there afterwards
  // shows that the node was not touched.
  TestScene::ModelOf(pStranger)->SetAlpha(UNPOSED_ALPHA);
  m_pControl->Animate(nullptr, 16.0f);
  EXPECT_FALSE(pLeg->GetHidden()) << "posed after SetVisible(false)";
  EXPECT_TRUE(pStranger->GetHidden());
  EXPECT_EQ(TestScene::ModelOf(pStranger)->GetAlpha(), UNPOSED_ALPHA);
}

TEST_F(AnimControl, ContainerBindsTheFirstChildAsEntryZeroAndPlacesIt) {
  TestScene Scene;
  tQFWorldNode_List* pFirst = Scene.AddChild("anything", nullptr);
  Scene.AddChild("leg", nullptr);
  QueueAnim(m_pControl, PosedAnim({{"leg_bone1", 0, 2}}, {{0, qfvector(7.0f, 8.0f, 9.0f)}}), &Scene.m_Root, true);
  EXPECT_EQ(Control().GetBoundNode(0), pFirst);
  // Cleared after binding, so the flag found set below must come from Animate placing the node.
  pFirst->m_Dirty = false;
  m_pControl->Animate(&Scene.m_Root, 16.0f);
  EXPECT_TRUE(SameMatrix(*pFirst->GetLocator().GetMatrix(), MoveTo(7.0f, 8.0f, 9.0f)));
  EXPECT_TRUE(pFirst->GetDirty());

  // A container without children leaves entry zero null. The Animate call has no expectation of
  // its own: it has to get past the null entry without following it.
  TestScene Empty;
  tAnimControl Lonely;
  Lonely.InitialiseAnimation(SkeletonAnim({{"leg", 0, 1}}), &Empty.m_Root, true);
  EXPECT_EQ(Lonely.GetBoundNode(0), nullptr);
  Lonely.Animate(&Empty.m_Root, 16.0f);
}

TEST_F(AnimControl, RootsOutsideTheNodesAndAnimationsWithoutSkeletonBindNothing) {
  TestScene Scene;
  const AnimModelDesc Plain = PlainModel();
  tQFWorldNode_List* pLeg = Scene.AddChild("leg", &Plain);
  TestAnimDesc Desc;
  Desc.m_NumFrames = 10;
  // The second run would cover nodes 1 to 9, but only 0 to 2 exist. Its entry stays in the table
  // as null, so the indices of the other roots do not shift, and "leg" is still posed.
  Desc.m_Roots = {{"leg", 0, 1}, {"arm", 1, 9}};
  Desc.m_NumNodes = 3;  // the second run leaves the nodes
  AssertRecorder Asserts;
  QueueAnim(m_pControl, TestAnim_New(Desc), &Scene.m_Root, false);
  EXPECT_EQ(Control().GetBoundNode(0), pLeg);
  EXPECT_EQ(Control().GetBoundNode(1), nullptr);
  pLeg->SetHidden(true);
  m_pControl->Animate(nullptr, 16.0f);
  EXPECT_FALSE(pLeg->GetHidden());

  TestAnimDesc Bare;
  // Without a skeleton there are no roots to bind, but the controller still counts as initialised.
  // Code that asks IsInitialised cannot conclude from it that any node is bound.
  Bare.m_bSkeleton = false;
  tAnimControl Other;
  QueueAnim(&Other, TestAnim_New(Bare), &Scene.m_Root, false);
  EXPECT_TRUE(Other.IsInitialised());
  TestScene::ModelOf(pLeg)->SetAlpha(UNPOSED_ALPHA);
  Other.Animate(nullptr, 16.0f);
  EXPECT_EQ(TestScene::ModelOf(pLeg)->GetAlpha(), UNPOSED_ALPHA) << "nothing is posed";
}

// --- Queueing ----------------------------------------------------------------

TEST_F(AnimControl, QueuedAnimationIsNotQueuedAgainNotEvenItsBlend) {
  TestScene Scene;
  tQFAnim* pAnim = SkeletonAnim({{"x", 0, 1}});
  QueueAnim(m_pControl, SkeletonAnim({{"x", 0, 1}}), &Scene.m_Root, false);
  QueueAnim(m_pControl, pAnim, &Scene.m_Root, false, 0.0f, 0x01, 500);
  // Takes the blend 100 ms into its 500, so that a blend started afresh by the second request
  // would show in m_Value.
  m_pControl->Animate(nullptr, 100.0f);
  const float Value = Queue()->GetBlend(1).m_Value;
  // Start frame, blend type and duration all differ from the first request. The whole request is
  // dropped because the animation is already queued, so the running blend keeps its value and its
  // type.
  QueueAnim(m_pControl, pAnim, &Scene.m_Root, false, 5.0f, 0x04, 0);
  EXPECT_EQ(Queue()->GetNumChildren(), 2);
  EXPECT_EQ(Control().GetFreeQueueIndex(), 2);
  EXPECT_FLOAT_EQ(Queue()->GetBlend(1).m_Value, Value);
  EXPECT_EQ(Queue()->GetBlend(1).m_Type, 0x01u);
  EXPECT_TRUE(m_pControl->IsAnimInQueue(pAnim));
}

TEST_F(AnimControl, LeafTakesTheAnimationsOwnRateAndTheStartFrame) {
  TestScene Scene;
  TestAnimDesc Desc;
  Desc.m_NumFrames = 40;
  Desc.m_Fps = 24.0f;
  Desc.m_Roots = {{"x", 0, 1}};
  tQFAnim* pAnim = TestAnim_New(Desc);
  // The rate of 24 differs from the 30 used elsewhere, which shows that the leaf reads it from the
  // animation. The start frame comes from the caller.
  QueueAnim(m_pControl, pAnim, &Scene.m_Root, false, 6.0f);
  EXPECT_FLOAT_EQ(QueuedLeaf(0)->GetAnimSpeed(), 24.0f);
  EXPECT_FLOAT_EQ(QueuedLeaf(0)->Frame(), 6.0f);
}

TEST_F(AnimControl, NinthAnimationInOneFrameReusesLeafZeroAsTheNewest) {
  TestScene Scene;
  std::vector<tQFAnim*> Anims;
  for (int32_t i = 0; i < 9; ++i) Anims.push_back(SkeletonAnim({{"x", 0, 1}}, 40, 0, i));
  for (int32_t i = 0; i < 8; ++i) QueueAnim(m_pControl, Anims[i], &Scene.m_Root, false);
  // Kept as a pointer because queue position and leaf identity part company below: the same leaf
  // object leaves the front of the queue and returns at its end.
  const tBlendNode* pLeafZero = Queue()->GetChild(0);
  AssertRecorder Asserts;
  QueueAnim(m_pControl, Anims[8], &Scene.m_Root, false);
  ExpectReport(Asserts, "Added too many nodes to FIFO, removing oldest");
  EXPECT_EQ(Queue()->GetNumChildren(), 8);
  EXPECT_EQ(Queue()->GetLastChild(), pLeafZero);
  EXPECT_EQ(QueuedLeaf(7)->GetAnim(), Anims[8]);
  EXPECT_EQ(QueuedLeaf(0)->GetAnim(), Anims[1]);
  // The eight leaves are used in a ring. Eight requests take leaves 0 to 7 and bring the free
  // index round to 0; the ninth takes leaf 0 again and moves the index to 1. The queue has
  // meanwhile dropped Anims[0], so its children run from Anims[1] to Anims[8].
  EXPECT_EQ(Control().GetFreeQueueIndex(), 1);
  EXPECT_FALSE(m_pControl->IsAnimInQueue(Anims[0]));
}

TEST_F(AnimControl, TransitionFrameHoldsAStillPoseWithAnEmptyQueue) {
  // Node x stands at x = the frame it is posed at.
  TestScene Scene;
  const AnimModelDesc Plain = PlainModel();
  tQFWorldNode_List* pX = Scene.AddChild("x", &Plain);
  TestAnimDesc Desc;
  Desc.m_NumFrames = 40;
  Desc.m_Roots = {{"x", 0, 1}};
  for (int32_t f = 0; f < 40; ++f) Desc.m_NodeTrack.push_back(qfvector(static_cast<float>(f), 0.0f, 0.0f, 0.0f));
  tQFAnim* pAnim = TestAnim_New(Desc);
  QueueAnim(m_pControl, pAnim, &Scene.m_Root, false);
  struct Row {
    uint8_t Transition;
    float Frame;
  };
  // The byte is a fraction of the animation's length: frame = 40 * Transition / 255. 255 would
  // give 40, one past the end, and is held at the last frame, 39. 128 gives about 20.08, which the
  // node shows directly because it is posed between frames 20 and 21.
  for (const Row& r : {Row{255, 39.0f}, Row{0, 0.0f}, Row{128, 40.0f * 128.0f / 255.0f}}) {
    m_pControl->SetTransitionFrame(pAnim, r.Transition);
    // Setting a transition frame empties the queue and puts the free index back to 0. The pose
    // then comes from the held frame and not from a leaf, and an empty queue does not count as
    // complete.
    EXPECT_EQ(Queue()->GetNumChildren(), 0);
    EXPECT_EQ(Control().GetFreeQueueIndex(), 0);
    EXPECT_FALSE(m_pControl->IsComplete());
    m_pControl->Animate(nullptr, 16.0f);
    EXPECT_NEAR(pX->GetLocator().GetMatrix()->m[0][3], r.Frame, 1e-4f);
  }
  TestAnimDesc NoFrames;
  NoFrames.m_NumFrames = 0;
  // With no frames the last frame would be -1, so holding the result at the last frame alone would
  // give a negative frame. The expected result is 0.
  m_pControl->SetTransitionFrame(TestAnim_New(NoFrames), 200);
  EXPECT_FLOAT_EQ(Control().GetTransitionFrame(), 0.0f);
}

TEST_F(AnimControl, CompleteOnlyForOneFinishedPlayOnceLeaf) {
  TestScene Scene;
  tQFAnim* pShort = SkeletonAnim({{"x", 0, 1}}, 4);
  tQFAnim* pShort2 = SkeletonAnim({{"x", 0, 1}}, 4);
  QueueAnim(m_pControl, pShort, &Scene.m_Root, false, 0.0f, 0x01, 10000);
  QueueAnim(m_pControl, pShort2, &Scene.m_Root, false, 0.0f, 0x01, 10000);
  // Each step is 3 frames at 30 a second, so five steps run well past the end of a 4-frame
  // animation. Only 500 ms of the 10000 ms blend have gone by, which keeps both leaves in the
  // queue.
  for (int32_t i = 0; i < 5; ++i) m_pControl->Animate(nullptr, 100.0f);
  ASSERT_EQ(Queue()->GetNumChildren(), 2);
  EXPECT_TRUE(QueuedLeaf(0)->IsComplete());
  EXPECT_TRUE(QueuedLeaf(1)->IsComplete());
  EXPECT_FALSE(m_pControl->IsComplete()) << "still blending";

  tAnimControl Single;
  // The same animation has already finished in the other controller but starts anew here, because
  // the playing position is kept in the leaf and not in the animation.
  QueueAnim(&Single, pShort, &Scene.m_Root, false);
  EXPECT_FALSE(Single.IsComplete());
  for (int32_t i = 0; i < 5; ++i) Single.Animate(nullptr, 100.0f);
  EXPECT_TRUE(Single.IsComplete());
}

// --- Posing ------------------------------------------------------------------

TEST_F(AnimControl, VisibilityHidesAtZeroAndOtherwiseShowsWithThatAlpha) {
  TestScene Scene;
  const AnimModelDesc Plain = PlainModel();
  tQFWorldNode_List* pA = Scene.AddChild("a", &Plain);
  tQFWorldNode_List* pB = Scene.AddChild("b", &Plain);
  QueueAnim(m_pControl,
            PosedAnim({{"a", 0, 1}, {"b", 1, 1}}, {{1, qfvector(1.0f, 2.0f, 3.0f)}}, {{0, 0}, {1, 128}}),
            &Scene.m_Root, false);
  m_pControl->Animate(nullptr, 16.0f);
  EXPECT_TRUE(pA->GetHidden());
  EXPECT_EQ(TestScene::ModelOf(pA)->GetAlpha(), 0);
  EXPECT_FALSE(pB->GetHidden());
  EXPECT_EQ(TestScene::ModelOf(pB)->GetAlpha(), 128);
  EXPECT_TRUE(SameMatrix(*pB->GetLocator().GetMatrix(), MoveTo(1.0f, 2.0f, 3.0f)));
  m_pControl->SetVisible(false);
  EXPECT_TRUE(pB->GetHidden());
  m_pControl->SetVisible(true);
  // SetVisible acts on the bound nodes without regard to the last pose: it also shows pA, which
  // the visibility byte 0 had hidden.
  EXPECT_FALSE(pA->GetHidden());
}

TEST_F(AnimControl, InstancedModelWritesItsSlotByStreamType) {
  const msmatrix Pose = MoveTo(4.0f, 5.0f, 6.0f);
  for (const char* pStream : {"matrix", "position", "uvoffset"}) {
    SCOPED_TRACE(pStream);
    TestScene Scene;
    const AnimModelDesc Desc = InstancedModel(4, pStream);
    tQFWorldNode_List* pLeaves = Scene.AddChild("leaf", &Desc);
    tWIIModel* pModel = TestScene::ModelOf(pLeaves);
    ASSERT_NE(pModel, nullptr);
    ASSERT_NE(pModel->GetInstancedData(), nullptr);
    const int32_t Stride = pModel->GetInstancedStride();
    tAnimControl Control;
    // The number in the root's name counts from 1, so "leaf_03" writes the third slot, which
    // starts at 2 * Stride.
    QueueAnim(&Control, PosedAnim({{"leaf_03", 0, 1}}, {{0, qfvector(4.0f, 5.0f, 6.0f)}}), &Scene.m_Root, false);
    // Set after the binding, which would have put it back to 0. Animate must then replace the 6
    // with 3, the number in the root's name.
    pModel->SetPickingCol(6);
    const uint8_t* pData = static_cast<const uint8_t*>(pModel->GetInstancedData());
    // A copy of all four slots before posing. Animate writes into the model's own buffer, so pData
    // shows the new bytes afterwards.
    const std::vector<uint8_t> Before(pData, pData + 4 * Stride);
    Control.Animate(nullptr, 16.0f);
    EXPECT_EQ(pModel->GetPickingCol(), 3u);
    const uint8_t* pSlot = pData + 2 * Stride;
    // Every byte but the slot's record stays as it was.
    size_t Written = 0;
    if (std::strcmp(pStream, "matrix") == 0) {
      EXPECT_EQ(std::memcmp(pSlot, &Pose, sizeof(msmatrix)), 0);
      // With a matrix stream the pose goes to the slot alone. The node stays at unity; were it
      // moved as well, the pose would be in two places.
      EXPECT_TRUE(SameMatrix(*pLeaves->GetLocator().GetMatrix(), *QFMatrix_GetUnity()));
      Written = sizeof(msmatrix);
    } else if (std::strcmp(pStream, "position") == 0) {
      float Position[3];
      std::memcpy(Position, pSlot, sizeof(Position));
      EXPECT_FLOAT_EQ(Position[0], 4.0f);
      EXPECT_FLOAT_EQ(Position[1], 5.0f);
      EXPECT_FLOAT_EQ(Position[2], 6.0f);
      Written = sizeof(Position);
    } else {
      // This stream takes nothing from the pose, so the node itself is placed as a plain one would
      // be. Written stays 0, and the comparison below then demands that the whole buffer is
      // unchanged.
      EXPECT_TRUE(SameMatrix(*pLeaves->GetLocator().GetMatrix(), Pose));
    }
    std::vector<uint8_t> After(pData, pData + 4 * Stride);
    // Puts the old bytes back over the part that was meant to change. If the buffers are then
    // equal, nothing else was written: for "position" only the first 12 bytes of slot 2 are
    // excused, and the rest of that slot is still compared.
    std::copy(Before.begin() + 2 * Stride, Before.begin() + 2 * Stride + static_cast<int64_t>(Written),
              After.begin() + 2 * Stride);
    EXPECT_EQ(After, Before);
  }
}

// (A model's instance stride always holds its first stream, so the
// controller's check that a slot fits its data is not reached by a model
// file.)
TEST_F(AnimControl, ModelWithRoomForNoInstanceIsPosedAsAnyOther) {
  TestScene Scene;
  const AnimModelDesc None = InstancedModel(4, "matrix");
  tQFWorldNode_List* pNone = Scene.AddChild("none", &None);
  // Set on the loaded model, so the instanced flag stays, as the next check confirms. The flag
  // alone must not choose the slot path: with no slot to write, the node is placed by its locator,
  // and nothing is reported.
  TestScene::ModelOf(pNone)->SetMaxInstances(0);
  ASSERT_TRUE(TestScene::ModelOf(pNone)->GetModelFlags() & tQFModel::MODEL_INSTANCED);
  AssertRecorder Asserts;
  QueueAnim(m_pControl, PosedAnim({{"none_1", 0, 1}}, {{0, qfvector(1.0f, 1.0f, 1.0f)}}), &Scene.m_Root, false);
  m_pControl->Animate(nullptr, 16.0f);
  EXPECT_EQ(Asserts.Count(), 0) << Asserts.Describe();
  EXPECT_TRUE(SameMatrix(*pNone->GetLocator().GetMatrix(), MoveTo(1.0f, 1.0f, 1.0f)));
}

TEST_F(AnimControl, SkinnedRootFillsTheModelsStackInTheWorldNodesSpace) {
  TestScene Scene;
  AnimModelDesc Skin = PlainModel();
  Skin.m_Bones = 2;  // one less than the root's run
  tQFWorldNode_List* pFrog = Scene.AddChild("Frog", &Skin);
  tWIIModel* pModel = TestScene::ModelOf(pFrog);
  ASSERT_EQ(pModel->GetMatrixStackSize(), 2);
  msmatrix* pStack = pModel->GetMatrixStack();
  // A filler that the pose does not produce, so an entry Animate failed to write would show.
  for (int32_t i = 0; i < 2; ++i) pStack[i] = MoveTo(-9.0f, -9.0f, -9.0f);
  tQFWorldNode_List World("world");
  const msmatrix WorldMatrix = MoveTo(5.0f, 0.0f, 0.0f);
  // World is not part of the scene. It reaches the controller only as the first argument of
  // Animate, and its matrix is what the stack is worked out against.
  World.GetLocator().SetMatrix(&WorldMatrix, 0);
  // The root stands at (-4, 2, 0) in the world node's space, and the first
  // child one further along x, under the world's (5, 0, 0).  The run's third
  // node has no matrix of the model's (the sanitizers see a write past it).
  QueueAnim(m_pControl, PosedAnim({{"Frog_PELVIS", 0, 3}}, {{0, qfvector(-4.0f, 2.0f, 0.0f)}, {1, qfvector(1.0f, 0.0f, 0.0f)}}),
            &Scene.m_Root, false);
  m_pControl->Animate(&World, 16.0f);
  // The root stands at 5 - 4 = 1 along x under the world matrix, and entry 0 has the world's 5
  // taken off again, which gives -4. This is the same matrix as the node's locator gets.
  EXPECT_TRUE(SameMatrix(pStack[0], MoveTo(1.0f - 5.0f, 2.0f, 0.0f)));
  // Entry 1 keeps the world matrix: 5 - 4 + 1 = 2 along x. The entries are therefore not all in
  // one space, and code that reads the stack must treat entry 0 apart.
  EXPECT_TRUE(SameMatrix(pStack[1], MoveTo(2.0f, 2.0f, 0.0f)));
  EXPECT_TRUE(SameMatrix(*pFrog->GetLocator().GetMatrix(), MoveTo(-4.0f, 2.0f, 0.0f)));
}

TEST_F(AnimControl, MorphWeightsGoOnlyWhenTheCountsAgree) {
  TestScene Scene;
  AnimModelDesc Two = PlainModel();
  Two.m_MorphTargets = 2;
  AnimModelDesc Three = PlainModel();
  Three.m_MorphTargets = 3;
  tQFWorldNode_List* pLeg = Scene.AddChild("leg", &Two);
  tQFWorldNode_List* pArm = Scene.AddChild("arm", &Three);
  ASSERT_EQ(TestScene::ModelOf(pLeg)->GetNumMorphTargets(), 2);
  ASSERT_EQ(TestScene::ModelOf(pArm)->GetNumMorphTargets(), 3);
  const float Unposed[2] = {0.25f, 0.75f};
  // Known weights set beforehand, so the test can tell weights left alone from weights written
  // only in part.
  TestScene::ModelOf(pLeg)->Morph(Unposed);
  // Weights are bytes / 255: 51, 102, 153 and 204 are 0.2, 0.4, 0.6 and 0.8.
  QueueAnim(m_pControl, PosedAnim({{"leg", 0, 1}, {"arm", 1, 1}}, {}, {}, {{0, {51, 102, 153}}, {1, {102, 153, 204}}}),
            &Scene.m_Root, false);
  // The recorder starts after the queueing, so the mismatch is shown to be reported while posing.
  AssertRecorder Asserts;
  m_pControl->Animate(nullptr, 16.0f);
  ExpectReport(Asserts, "Num of Morph Targets do not match leg Model=2 Anim=3");
  const auto* pLegWeights = static_cast<const float*>(TestScene::ModelOf(pLeg)->GetMorph());
  // On a mismatch no weight is copied, not even the two for which there would be room. The node
  // "arm", whose counts agree, still gets its weights in the same call.
  EXPECT_EQ(std::vector<float>(pLegWeights, pLegWeights + 2), std::vector<float>(Unposed, Unposed + 2));
  const auto* pArmWeights = static_cast<const float*>(TestScene::ModelOf(pArm)->GetMorph());
  // Compared without a tolerance, so each byte / 255 has to round to the very float that 0.4f,
  // 0.6f and 0.8f name. Another way of scaling may miss this by the last bit.
  EXPECT_EQ(std::vector<float>(pArmWeights, pArmWeights + 3), (std::vector<float>{0.4f, 0.6f, 0.8f}));
}

// --- Rest pose and events ----------------------------------------------------

TEST_F(AnimControl, UnityAnimationQueuesTheGroupsFirstAnimationOnce) {
  TestScene Scene;
  TestAnimDesc Idle, Other;
  Idle.m_NumFrames = 40;
  Idle.m_Roots = Other.m_Roots = {{"x", 0, 1}};
  std::vector<tQFAnim*> Anims;
  ASSERT_NE(TestAnim_NewTree("items_anims", {{"world_node idle", {Idle, Other}}}, &Anims, "//menu/items"), nullptr);
  tQFAnim* pIdle = Anims[0];
  // Binds without queueing, so the single child found below was put there by SetUnityAnimation.
  m_pControl->InitialiseAnimation(SkeletonAnim({{"x", 0, 1}}), &Scene.m_Root, true);
  m_pControl->SetUnityAnimation(true);
  // The second call finds the animation already queued and adds nothing, by the same rule as for
  // any other request.
  m_pControl->SetUnityAnimation(true);
  ASSERT_EQ(Queue()->GetNumChildren(), 1);
  EXPECT_EQ(QueuedLeaf(0)->GetAnim(), pIdle);
  EXPECT_FLOAT_EQ(QueuedLeaf(0)->GetAnimSpeed(), 30.0f);
  EXPECT_FLOAT_EQ(Queue()->GetBlend(0).m_Duration, 500.0f);
  EXPECT_EQ(Queue()->GetBlend(0).m_Type, 0x21u);
  EXPECT_EQ(Control().GetFreeQueueIndex(), 1);
}

TEST_F(AnimControl, UnityAnimationWithoutAContainerTreeOrGroupQueuesNothing) {
  TestScene Scene;
  m_pControl->InitialiseAnimation(SkeletonAnim({{"x", 0, 1}}), &Scene.m_Root, true);
  // Passing false queues nothing either; the empty queue checked at the end covers this call too.
  m_pControl->SetUnityAnimation(false);
  {
    AssertRecorder Asserts;
    m_pControl->SetUnityAnimation(true);  // no tree
  }
  TestAnim_NewTree("items_anims", {}, nullptr, "//menu/items");
  {
    AssertRecorder Asserts;
    m_pControl->SetUnityAnimation(true);  // no group
  }
  // Drops the tree without a group, so that the next one of the same name is the one found.
  TestAnim_Reset();
  TestAnim_NewTree("items_anims", {{"world_node idle", {}}}, nullptr, "//menu/items");
  {
    AssertRecorder Asserts;
    m_pControl->SetUnityAnimation(true);  // an empty group
  }
  EXPECT_EQ(Queue()->GetNumChildren(), 0);
  EXPECT_EQ(Control().GetFreeQueueIndex(), 0);
  // Bound but with nothing queued, the controller must still get through a frame.
  m_pControl->Animate(&Scene.m_Root, 16.0f);
}

TEST_F(AnimControl, EventOfTheNewestLeafsTrackOrMinusOne) {
  TestScene Scene;
  EXPECT_EQ(m_pControl->GetEventTriggered(0), -1) << "never bound";
  TestAnimDesc Desc;
  Desc.m_NumFrames = 40;
  Desc.m_Roots = {{"x", 0, 1}};
  Desc.m_EventTracks = {{-2.0f, -1.0f, 5.0f, 20.0f}};  // the event at 5 is the track's third
  tQFAnim* pAnim = TestAnim_New(Desc);
  m_pControl->InitialiseAnimation(pAnim, &Scene.m_Root, false);
  EXPECT_EQ(m_pControl->GetEventTriggered(0), -1) << "empty queue";
  QueueAnim(m_pControl, pAnim, &Scene.m_Root, false, 4.0f);
  m_pControl->Animate(nullptr, 100.0f);  // 4 → 7
  // The result is the event's index in its track, not its frame. The step from 4 to 7 passes the
  // event at 5, which has index 2.
  EXPECT_EQ(m_pControl->GetEventTriggered(0), 2);
  EXPECT_EQ(m_pControl->GetEventTriggered(3), -1) << "a track the animation does not have";
  EXPECT_EQ(m_pControl->GetEventTriggered(-1), -1);
  // The step from 7 to 10 passes no event. An event is thus seen only after the step that crosses
  // it, so a caller has to ask after each Animate.
  m_pControl->Animate(nullptr, 100.0f);
  EXPECT_EQ(m_pControl->GetEventTriggered(0), -1);

  // Only the newest leaf is asked, so queueing an animation without tracks silences the older one
  // still in the queue.
  QueueAnim(m_pControl, SkeletonAnim({{"x", 0, 1}}), &Scene.m_Root, false);
  EXPECT_EQ(m_pControl->GetEventTriggered(0), -1) << "an animation without tracks";
  AssertRecorder Asserts;
  QueueAnim(m_pControl, nullptr, &Scene.m_Root, false);
  EXPECT_EQ(m_pControl->GetEventTriggered(0), -1) << "a leaf without animation";
}

// --- Life -----------------------------------------------------------------------

TEST_F(AnimControl, FactoryClaimsFromHeapOneAndKeepsTheCallersHeap) {
  tAnimControl::Init();
  EXPECT_EQ(tMLControl3::s_pAnimCtrlFactory, &tAnimControl::CreateAnimControlFn);
  const int32_t Before = tXQMem::GetCurrentHeap();
  // Made current so that it differs from heap 1, which the factory claims from. The check after
  // the call then proves that the factory switched back.
  tXQMem::SetCurrentHeap(0);
  tMLAnimControlBase* pFirst = tMLControl3::s_pAnimCtrlFactory();
  EXPECT_EQ(tXQMem::GetCurrentHeap(), 0);
  tMLAnimControlBase* pSecond = tMLControl3::s_pAnimCtrlFactory();
  tXQMem_HeapI* pHeap1 = tXQMem::GetHeap(XQMem_Heap(1))->GetImpl();
  // The dynamic_cast to void* gives the start of the whole object, the address the heap knows the
  // block by. A base pointer may lie elsewhere in the object.
  EXPECT_NE(pHeap1->GetBlock(dynamic_cast<void*>(pFirst)), nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(dynamic_cast<void*>(pFirst)) % 16, 0u);
  // IDs are handed out one after another, and nothing else makes a controller between these two.
  EXPECT_EQ(static_cast<tAnimControl*>(pSecond)->GetUniqueID(), static_cast<tAnimControl*>(pFirst)->GetUniqueID() + 1);
  EXPECT_FALSE(pFirst->IsInitialised());
  QFDelete(pFirst);
  QFDelete(pSecond);
  tXQMem::SetCurrentHeap(Before);
  // Init left the factory in a static, which would outlast this test.
  tMLControl3::SetAnimControllerFactory(nullptr);
}

TEST_F(AnimControl, ReleasedControllerHoldsNothingUntilBoundAgain) {
  TestScene Scene;
  const AnimModelDesc Plain = PlainModel();
  tQFWorldNode_List* pX = Scene.AddChild("x", &Plain);
  tQFAnim* pAnim = SkeletonAnim({{"x", 0, 1}}, 40);
  TestAnimDesc Tracked;
  Tracked.m_Roots = {{"x", 0, 1}};
  Tracked.m_EventTracks = {{1.0f}};
  QueueAnim(m_pControl, TestAnim_New(Tracked), &Scene.m_Root, false);
  // From here to the next QueueAnim every call meets an unbound controller. Each must do nothing,
  // or give its empty answer: false, -1 or a null queue.
  m_pControl->Release();
  EXPECT_FALSE(m_pControl->IsInitialised());
  TestScene::ModelOf(pX)->SetAlpha(UNPOSED_ALPHA);
  m_pControl->Animate(&Scene.m_Root, 16.0f);
  m_pControl->SetTransitionFrame(pAnim, 100);
  m_pControl->SetUnityAnimation(true);
  m_pControl->SetVisible(false);
  EXPECT_EQ(TestScene::ModelOf(pX)->GetAlpha(), UNPOSED_ALPHA) << "nothing is posed";
  EXPECT_FALSE(m_pControl->IsAnimInQueue(pAnim));
  EXPECT_FALSE(m_pControl->IsComplete());
  EXPECT_EQ(m_pControl->GetEventTriggered(0), -1);
  EXPECT_EQ(Queue(), nullptr);

  // SetAnim binds an unbound controller first.
  QueueAnim(m_pControl, pAnim, &Scene.m_Root, false);
  EXPECT_TRUE(m_pControl->IsInitialised());
  EXPECT_TRUE(m_pControl->IsAnimInQueue(pAnim));
}

TEST_F(AnimControl, DestroyingABoundControllerGivesBackWhatBindingClaimed) {
  TestScene Scene;
  const AnimModelDesc Plain = PlainModel();
  Scene.AddChild("leg", &Plain);
  tQFAnim* pAnim = SkeletonAnim({{"leg_bone1", 0, 3}, {"arm", 3, 2}});
  // Taken after the scene and the animation are made, so only the new controller's blocks can
  // change the count.
  const int64_t Before = HeapBlocksHeld();
  const int32_t BeforeBytes = tXQMem::UsedMem(XQMEM_NORMAL, true);
  tMLAnimControlBase* pControl = tAnimControl::CreateAnimControlFn();
  QueueAnim(pControl, pAnim, &Scene.m_Root, false);
  pControl->Animate(nullptr, 16.0f);
  // The controller itself is one block, hence the + 1: binding must have claimed at least one
  // more, or the test would prove nothing about giving it back.
  EXPECT_GT(HeapBlocksHeld(), Before + 1);
  // Deleted without a call to Release first, so the destructor has to free what binding claimed.
  QFDelete(pControl);
  EXPECT_EQ(HeapBlocksHeld(), Before);
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL, true), BeforeBytes);
}

TEST_F(AnimControl, ClaimThatFailsIsReportedAndLeavesTheControllerUnbound) {
  TestScene Scene;
  tQFAnim* pAnim = TestAnim(10, 0, 30.0f, 0, {{"x", 0, 1}});
  const int64_t Held = UsedBytes();  // failed claims count as claims, not as bytes
  {
    // The scene and the animation are made before the heaps are filled, so the controller's own
    // claim is the one that fails. The block ends before the bytes are compared, so the filler is
    // gone by then.
    HeapExhauster Full(XQMEM_NORMAL);
    AssertRecorder Asserts;
    m_pControl->InitialiseAnimation(pAnim, &Scene.m_Root, false);
    ExpectReport(Asserts, "Failed to claim the animation controller's blend queue");
    EXPECT_FALSE(m_pControl->IsInitialised());
    m_pControl->Animate(&Scene.m_Root, 16.0f);
  }
  EXPECT_EQ(UsedBytes(), Held);
}

TEST_F(AnimControl, AThousandFramesOfBlendingClaimNothing) {
  TestScene Scene;
  const AnimModelDesc Plain = PlainModel();
  Scene.AddChild("a", &Plain);
  Scene.AddChild("b", &Plain);
  QueueAnim(m_pControl, SkeletonAnim({{"a", 0, 1}, {"b", 1, 1}}, 40, tQFAnim::LOOPING), &Scene.m_Root, false);
  m_pControl->Animate(&Scene.m_Root, 16.0f);
  QueueAnim(m_pControl, SkeletonAnim({{"a", 0, 1}, {"b", 1, 1}}, 40, tQFAnim::LOOPING), &Scene.m_Root, false, 0.0f,
            0x21, 100000);
  // Both leaves have been through a frame before the count is taken, so anything claimed on first
  // use is not counted.
  m_pControl->Animate(&Scene.m_Root, 16.0f);
  const int64_t Before = HeapClaimsSoFar();
  // 1000 frames of 16 ms are 16000 ms of a 100000 ms blend, so both animations are blended in
  // every frame. They loop, so neither comes to an end.
  for (int32_t i = 0; i < 1000; ++i) m_pControl->Animate(&Scene.m_Root, 16.0f);
  EXPECT_EQ(HeapClaimsSoFar(), Before);
  EXPECT_EQ(Queue()->GetNumChildren(), 2) << "still blending";
}

#if ORBIAN_RELEASE_BUILD
TEST_F(AnimControl, ClearBlendQueueEmptiesTheQueue) {
  m_pControl->ClearBlendQueue();  // never bound: nothing to clear
  EXPECT_EQ(Queue(), nullptr);
  EXPECT_EQ(Control().GetFreeQueueIndex(), 0);
  TestScene Scene;
  QueueAnim(m_pControl, SkeletonAnim({{"x", 0, 1}}), &Scene.m_Root, false);
  // A second animation object, since the first would not be queued again.
  QueueAnim(m_pControl, SkeletonAnim({{"x", 0, 1}}), &Scene.m_Root, false);
  m_pControl->ClearBlendQueue();
  EXPECT_EQ(Queue()->GetNumChildren(), 0);
  EXPECT_EQ(Control().GetFreeQueueIndex(), 0);
}

TEST_F(AnimControl, PlaybackPercentOfTheNewestLeaf) {
  EXPECT_FLOAT_EQ(m_pControl->GetPlaybackPercentForLastChild(), 0.0f);
  TestScene Scene;
  tQFAnim* pAnim = SkeletonAnim({{"x", 0, 1}}, 40);
  m_pControl->InitialiseAnimation(pAnim, &Scene.m_Root, false);
  EXPECT_FLOAT_EQ(m_pControl->GetPlaybackPercentForLastChild(), 0.0f);
  QueueAnim(m_pControl, pAnim, &Scene.m_Root, false, 20.0f);
  // Start frame 20 of 40 gives 50. Before that the result is 0, both unbound and bound with an
  // empty queue.
  EXPECT_FLOAT_EQ(m_pControl->GetPlaybackPercentForLastChild(), 50.0f);
}
#endif
}  // namespace

namespace {
// The sample disc's spin animation, bound and played without a stand-in: at
// frame 15 the child bound to its root holds the matrix the display frame
// gives the root.
TEST_F(AnimControl, SampleSpinPosesTheBoundChildAsTheMatrixStackSays) {
  std::ifstream In(ORBIAN_TEST_SOURCE_DIR "/Data/Disc/menu/items.anim");
  std::stringstream Source;
  Source << In.rdbuf();
  tQFAnimList* pList = nullptr;
  tQFAnimTree* pTree = TestAnim_LoadSource(Source.str(), &pList);
  ASSERT_NE(pTree, nullptr);
  tQFAnimGroup* pSpin = pTree->Get("world_node spin", false);
  ASSERT_NE(pSpin, nullptr);
  tQFAnim* pAnim = pSpin->GetAnim(0);
  TestScene Scene;
  const AnimModelDesc Plain = PlainModel();
  tQFWorldNode_List* pRoot = Scene.AddChild("world_node", &Plain);
  QueueAnim(m_pControl, pAnim, &Scene.m_Root, false);
  // Steps until the leaf reaches frame 15. The limit of 20 steps ends the loop if it does not get
  // there, and the assertion after it then fails.
  for (int32_t i = 0; i < 20 && QueuedLeaf(0)->Frame() < 15.0f; ++i) m_pControl->Animate(nullptr, 100.0f);
  ASSERT_FLOAT_EQ(QueuedLeaf(0)->Frame(), 15.0f);
  tQFDisplayFrame Frame;
  Frame.Initialise(2, -1);
  // The same frame is built here without the controller, which gives a separate result to compare
  // the bound node with.
  Frame.Build(pAnim, 15.0f);
  msmatrix Expected[2];
  Frame.BuildMatrixStack(Expected);
  EXPECT_EQ(Control().GetBoundNode(0), pRoot);
  EXPECT_TRUE(SameMatrix(*pRoot->GetLocator().GetMatrix(), Expected[0]));
  // Guards against two matrices that agree because neither is turned: a quarter turn about y has
  // -sin(90°) = -1 in this element, where unity has 0.
  EXPECT_NEAR(Expected[0].m[2][0], -1.0f, 1e-3f) << "turned a quarter about y";
}
}  // namespace


// Random calls over random skeletons, scene graphs and models (real ones
// written by mdlpack: instanced, morphing, with skeletons): the FIFO and the
// controller stay within what they hold (run under the address and
// undefined-behaviour sanitizers), and give back all they claimed.
#include <deque>
#include <random>

#include "AnimTestSupport.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/HeapHelpers.h"
#include "XQMem/XQMem.h"

namespace {
using AnimControlRandom = AnimTest;

// Drives the animation control and the blend FIFO with calls drawn from a seeded generator. A
// shape is drawn first, then animations of that shape and a scene to bind them to; Step makes one
// random call on the control and then animates it. UseModels must come before NewEpoch, because
// new scenes draw the models it points to. Scenes are kept until the run ends, so a control may go
// on referring to one from an earlier epoch. The second test uses the drawing helpers alone and
// needs no models.
class RandomRun {
 public:
  explicit RandomRun(uint32_t Seed) : m_Rng(Seed) {}

  // Loads the models the scenes draw (a scene's child takes one of them):
  // instanced, morphing and with skeletons, random.  They are loaded before
  // the run and outlive it.
  void LoadModels(std::vector<std::unique_ptr<TestModel>>& rModels) {
    AssertRecorder Asserts;
    static const char* s_Streams[] = {nullptr, "matrix", "position", "uvoffset", "matrix,colour", "position,vector"};
    for (int32_t i = 0; i < 12; ++i) {
      AnimModelDesc Desc;
      Desc.m_pStreams = s_Streams[Pick(6)];
      Desc.m_MaxInstances = static_cast<uint16_t>(Pick(5));
      Desc.m_PickingCol = static_cast<uint32_t>(Pick(20));
      Desc.m_MorphTargets = Pick(4);
      Desc.m_Bones = Pick(5);
      rModels.emplace_back(new TestModel(AnimModelSource(Desc), "anim_model"));
      // A random description may yield no model, in which case Get gives null and there is nothing
      // to colour.
      if (tWIIModel* p = rModels.back()->Get()) p->SetPickingCol(Desc.m_PickingCol);
    }
  }
  void UseModels(const std::vector<std::unique_ptr<TestModel>>& rModels) { m_pModels = &rModels; }

  // Gives 0 to Count - 1, and Count must be above 0 because of the modulo. Adding or removing a
  // draw anywhere changes what a seed produces from that point on.
  int32_t Pick(int32_t Count) { return static_cast<int32_t>(m_Rng() % static_cast<uint32_t>(Count)); }
  // The standard leaves the method of this distribution to the library, so the same seed can give
  // other values with another one.
  float Between(float Low, float High) { return std::uniform_real_distribution<float>(Low, High)(m_Rng); }
  uint32_t BlendType() {
    static const uint32_t s_Types[] = {0, 0x01, 0x02, 0x04, 0x08, 0x20, 0x21, 0x22, 0x24, 0x28};
    // The 10 has to match the length of the table above.
    return s_Types[Pick(10)];
  }

  // A skeleton shape, some of whose roots may leave its nodes.
  TestAnimDesc NewShape() {
    static const char* s_Names[] = {"Frog_pelvis", "leg_bone1", "leaf_03", "arm_lod1", "x", "LEAF", "tail_ref"};
    TestAnimDesc Desc;
    Desc.m_bSkeleton = Pick(10) != 0;
    const int32_t Roots = Pick(5);
    int32_t Offset = 0;
    for (int32_t r = 0; r < Roots; ++r) {
      // Gives -1 to 4, so negative and empty roots occur as well.
      const int32_t Size = Pick(6) - 1;
      // Three roots in four follow on from the previous one; the fourth gets an offset from 0 to 8
      // that may overlap others.
      Desc.m_Roots.push_back({s_Names[Pick(7)], Pick(4) == 0 ? Pick(9) : Offset, Size});
      // Sizes of 0 and -1 take no room: sizes 3, -1 and 2 give running offsets 0, 3 and 3, and a
      // total of 5.
      Offset += Size > 0 ? Size : 0;
    }
    Desc.m_NumNodes = Pick(3) == 0 ? Pick(9) : -1;
    return Desc;
  }

  // An animation of the shape.
  tQFAnim* NewAnim(const TestAnimDesc& Shape) { return TestAnim_New(NewDesc(Shape)); }
  TestAnimDesc NewDesc(const TestAnimDesc& Shape) {
    TestAnimDesc Desc = Shape;
    static const uint32_t s_Flags[] = {0, tQFAnim::LOOPING, tQFAnim::MIRRORED, tQFAnim::LOOPING | tQFAnim::MIRRORED};
    // One in four has 0 to 2 frames, to reach the empty and the shortest animations often; the
    // others have 1 to 60.
    Desc.m_NumFrames = Pick(4) == 0 ? Pick(3) : 1 + Pick(60);
    // The rate is 0, 15 or 30, so an animation that does not advance by itself is among them.
    Desc.m_Fps = static_cast<float>(Pick(3) * 15);
    Desc.m_Flags = s_Flags[Pick(4)];
    Desc.m_ID = Pick(100);
    // The range ignores the number of frames, so an event may lie before the start or behind the
    // last frame.
    Desc.m_Event1 = Pick(2) ? Between(-2.0f, 60.0f) : -1.0f;
    Desc.m_Event2 = Pick(2) ? Between(-2.0f, 60.0f) : -1.0f;
    if (Pick(2))
      for (int32_t f = 0; f < Desc.m_NumFrames; ++f)
        Desc.m_Locator.push_back(qfvector(Between(-5, 5), Between(-5, 5), Between(-5, 5), Between(-4, 4)));
    const int32_t Tracks = Pick(3);
    for (int32_t t = 0; t < Tracks; ++t) {
      const float At = Between(0, 60);
      Pick(5);
      Desc.m_EventTracks.push_back({At});
    }
    return Desc;
  }

  // A scene of children named from the same names, drawing random models.
  TestScene* NewScene() {
    static const char* s_Names[] = {"Frog", "leg", "leg_ref", "leaf", "legs", "arm", "tail", "x_ref"};
    // Held through pointers, so a scene stays at its address while later ones are added.
    m_Scenes.emplace_back(new TestScene);
    TestScene* pScene = m_Scenes.back().get();
    const int32_t Children = Pick(6);
    for (int32_t c = 0; c < Children; ++c) {
      if (Pick(4) == 0) {
        pScene->AddChild(s_Names[Pick(8)], nullptr);
        continue;
      }
      // The list must be set and not empty, since Pick of 0 would divide by zero.
      const std::vector<std::unique_ptr<TestModel>>& rModels = *m_pModels;
      pScene->AddChildDrawing(s_Names[Pick(8)], rModels[static_cast<size_t>(Pick(static_cast<int32_t>(rModels.size())))]->Get());
    }
    return pScene;
  }

  // A new shape with its animations and a scene to bind to.
  void NewEpoch() {
    m_Shape = NewShape();
    for (int32_t n = 0; n < 8; ++n) {
      m_Shape.m_Visibility[n] = static_cast<uint8_t>(Pick(3) == 0 ? 0 : Pick(256));
      if (Pick(3) == 0) m_Shape.m_Morph[n] = std::vector<uint8_t>(static_cast<size_t>(Pick(4)), 128);
    }
    // Drops the pointers without deleting the animations, which the control may still have queued.
    m_Anims.clear();
    // AnyAnim picks among exactly these 4.
    for (int32_t i = 0; i < 4; ++i) m_Anims.push_back(NewAnim(m_Shape));
    m_pScene = NewScene();
  }

  // Makes a new animation on each call, with a null one time in 20, where AnyAnim returns to the
  // same few.
  tQFAnim* AnyAnimOf(const TestAnimDesc& Shape) { return Pick(20) == 0 ? nullptr : NewAnim(Shape); }

  tQFAnim* AnyAnim() { return Pick(20) == 0 ? nullptr : m_Anims[static_cast<size_t>(Pick(4))]; }

  void Step(tMLAnimControlBase* pControl) {
    const bool bContainer = Pick(4) == 0;
    switch (Pick(10)) {
      case 0:
      case 1:
        // The order in which these arguments are evaluated is up to the compiler, so a seed
        // repeats its run for the same build. One transition in ten is zero or negative, down to
        // -499; the others are 0 to 1999.
        QueueAnim(pControl, AnyAnim(), &m_pScene->m_Root, bContainer, Between(-5.0f, 70.0f), BlendType(),
                  Pick(10) == 0 ? -Pick(500) : Pick(2000));
        break;
      case 2:
        pControl->SetTransitionFrame(AnyAnim(), static_cast<uint8_t>(Pick(256)));
        break;
      case 3:
        pControl->SetUnityAnimation(Pick(2) != 0);
        break;
      case 4:
        // Comes up about once in 80 steps. The same control is animated right below and in later
        // steps, so it must remain usable after Release.
        if (Pick(8) == 0) pControl->Release();
        break;
      case 5:
        if (Pick(8) == 0) {
          // The new epoch comes first, so the control is initialised with an animation and a scene
          // from the same draw.
          NewEpoch();
          pControl->InitialiseAnimation(AnyAnim(), &m_pScene->m_Root, bContainer);
        }
        break;
      case 6:
        pControl->SetVisible(Pick(2) != 0);
        break;
      default:
        // Asks for -1 to 3, so an index below zero is covered. The answers are not checked; the
        // calls just have to stay within bounds.
        pControl->GetEventTriggered(Pick(5) - 1);
        pControl->IsComplete();
        pControl->IsAnimInQueue(AnyAnim());
        break;
    }
    // Runs after whichever call was made, with a null root one time in three and a step of 0 to
    // 100.
    pControl->Animate(Pick(3) ? &m_pScene->m_Root : nullptr, static_cast<float>(Pick(101)));
  }

  std::mt19937 m_Rng;
  TestAnimDesc m_Shape;
  std::vector<tQFAnim*> m_Anims;
  TestScene* m_pScene = nullptr;
  std::deque<std::unique_ptr<TestScene>> m_Scenes;
  const std::vector<std::unique_ptr<TestModel>>* m_pModels = nullptr;
};

TEST_F(AnimControlRandom, TenThousandFramesOfRandomCallsStaySound) {
  for (uint32_t Seed : {1u, 2024u, 99991u}) {
    SCOPED_TRACE(Seed);
    TestAnim_Reset();
    tQFAssetPool::CreateGroup("//menu/items", false);  // where the rest pose loads
    std::vector<std::unique_ptr<TestModel>> Models;
    // Uses a generator of its own, so loading models takes no draws from the run below.
    RandomRun(Seed + 1).LoadModels(Models);
    // Taken with the models loaded. They are still held at the comparison below and so cancel out.
    const int64_t Held = HeapBlocksHeld();
    {
      RandomRun Run(Seed);
      Run.UseModels(Models);
      AssertRecorder Asserts;
      Run.NewEpoch();
      // Sometimes the rest pose exists, with a skeleton of its own.
      if (Run.Pick(2)) {
        const TestAnimDesc Rest = Run.NewDesc(Run.NewShape());
        TestAnim_NewTree("items_anims", {{"world_node idle", {Rest}}}, nullptr, "//menu/items");
      }
      tMLAnimControlBase* pControl = tAnimControl::CreateAnimControlFn();
      ASSERT_NE(pControl, nullptr);
      for (int32_t Frame = 0; Frame < 10000; ++Frame) Run.Step(pControl);
      // Deleted while Run is alive, because the control may still refer to its scenes and they go
      // with Run.
      QFDelete(pControl);
    }
    // The heap is compared after this reset, as the animations made during the run are not deleted
    // by Run itself.
    TestAnim_Reset();
    EXPECT_EQ(HeapBlocksHeld(), Held);
  }
}

TEST_F(AnimControlRandom, FifoUnderRandomChildrenAndStepsStaysSound) {
  for (uint32_t Seed : {7u, 77u, 777u}) {
    SCOPED_TRACE(Seed);
    RandomRun Run(Seed);
    AssertRecorder Asserts;
    const TestAnimDesc Shape = Run.NewShape();
    tBlendFIFO Queue("q", Run.Pick(2) ? tBlendFIFO::tMode_Queue : tBlendFIFO::tMode_Immediate);
    tBlendFIFO Inner("inner", tBlendFIFO::tMode_Immediate);
    tBlendAnim Leaves[12];
    for (int32_t Frame = 0; Frame < 10000; ++Frame) {
      // One time in 20 the node is a FIFO itself, so nesting is covered. The leaves are few, so
      // the same one is often added again or removed when it is no child.
      tBlendNode* pNode = Run.Pick(20) == 0 ? static_cast<tBlendNode*>(&Inner) : &Leaves[Run.Pick(12)];
      switch (Run.Pick(6)) {
        case 0:
          // The check guards the cast: Inner is no tBlendAnim.
          if (pNode->IsAnimation()) PlayLeaf(*static_cast<tBlendAnim*>(pNode), Run.AnyAnimOf(Shape), Run.Between(-1, 60));
          Queue.AddChild(pNode, Run.Pick(10) == 0 ? -Run.Pick(300) : Run.Pick(1500), Run.BlendType());
          break;
        case 1:
          Queue.RemoveChild(pNode);
          break;
        case 2:
          if (Run.Pick(50) == 0) Queue.RemoveAll();
          break;
        default:
          break;
      }
      Queue.Animate(static_cast<float>(Run.Pick(120)));
      tBlendNode::tAnimList List;
      Queue.Flatten(1.0f, &List);
      tQFDisplayFrame Frame2;
      Frame2.Initialise(8, -1);
      List.BuildDF(&Frame2, nullptr, Run.Pick(2) != 0);
      // Shares stay within 0 to 1 unless a child was added twice (which
      // the FIFO reports: it is then flattened twice).
      bool bTwice = false;
      // FindChild gives the first position of a node, so a different index means the node is in
      // the queue twice.
      for (int32_t i = 0; i < Queue.GetNumChildren(); ++i) bTwice |= Queue.FindChild(Queue.GetChild(i)) != i;
      for (int32_t i = 0; i < Queue.GetNumChildren() && !bTwice; ++i) {
        const float w = Queue.GetChild(i)->GetBlendWeight();
        ASSERT_TRUE(w >= 0.0f && w <= 1.0f) << w << " at frame " << Frame;
      }
    }
  }
}
}  // namespace

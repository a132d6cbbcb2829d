// The node kinds: blend choices and shares, animation timing and poses,
// event tracks, direction change, operation, feather and randomize nodes.
#include <cmath>

#include "GraphFixture.h"
#include "QFMaths/QFAlgebra.h"

namespace {

// Runs graph nodes directly, without a state graph above them, and checks what they choose and the
// pose they write. The fixture builds the list and the nodes below from text, then points m_Args
// at its single variable. A test sets that variable and the cycle position, calls
// CalculateAnimationDuration where a node has to pick its active inputs or fill a time warp, and
// then Evaluate. Because node x is the animation's base plus the frame, a pose shows which
// animation and frame made it.
const char kNodes[] =
    "animnode a0 anim=0\n"
    "animnode a1 anim=1\n"
    "animnode a2 anim=2\n"
    "blendnode mix inputs=a0,a1,a2 var=0 version=5\n"
    "blendnode one inputs=a1 var=0 version=5\n"
    "blendnode touch inputs=a0,a1 var=0 ranges=0:0.5,0.5:1\n"
    "directionnode loop input=a0 var=0 mode=perloop\n"
    "directionnode second input=a0 var=0 mode=persecond\n"
    "operationnode op a=a1\n"
    "feathernode fe inputs=a0,a1 var=0 channels=1,1,0,0\n"
    "feathernode few inputs=a0,a1 var=0 channels=1,1\n"
    "randomnode norep inputs=a0:1:1,a1:1:1 var=0 norepeat\n"
    "randomnode rep inputs=a0:1:0,a1:3:0 var=0 fade=250\n"
    "animgraph g list=L nodes=a0,a1,a2,mix,one,touch,loop,second,op,fe,few,norep,rep events=beat:2\n";

class BlendNodes : public GraphFixture {
 protected:
  void SetUp() override {
    GraphFixture::SetUp();
    // Event offsets are fractions of the cycle, so over the 30 steps between 31 frames the beats
    // fall on frames 0, 9 and 18.
    GraphAnim A0{31, 30.0f, 0.0f};
    A0.m_Tracks = {"beat 0 0.3 0.6"};
    // The list text comes first because the nodes name list L and pick animations by index. The
    // bases 0, 1000 and 2000 lie further apart than the 60 steps of the longest animation, so
    // their x values cannot overlap.
    ASSERT_TRUE(Load(GraphListSource("L", {A0, GraphAnim{31, 30.0f, 1000.0f}, GraphAnim{61, 30.0f, 2000.0f}}) + kNodes));
    m_Var[0].m_fMinValue = 0.0f;
    m_Var[0].m_fMaxValue = 1.0f;
    // m_Args holds a pointer to m_Var, so a later SetVar reaches the nodes without setting the
    // arguments again.
    m_Args.m_nVariables = 1;
    m_Args.m_pVariables = m_Var;
  }
  void SetVar(float Min, float Max, float Value) {
    m_Var[0].m_fMinValue = Min;
    m_Var[0].m_fMaxValue = Max;
    m_Var[0].m_fValue = Value;
  }
  tQFGraphValue m_Var[1];
  tQFBlendArgs m_Args;
};

TEST_F(BlendNodes, BlendChoosesInputsAndSharesByTheValue) {
  tQFBlendNode* mix = Get<tQFBlendNode>("mix");
  ASSERT_NE(mix, nullptr);
  // A lone input covers the whole range from 0 to 1, already before any duration is calculated.
  EXPECT_EQ(Get<tQFBlendNode>("one")->m_pInputs[0].m_Mapping.m_fStart, 0.0f);
  EXPECT_EQ(Get<tQFBlendNode>("one")->m_pInputs[0].m_Mapping.m_fEnd, 1.0f);
  const struct {
    float m_Value;
    int m_A0, m_A1;  // input indices, -1 none
    // Three inputs sit at 0, 0.5 and 1. The value 0.3 is t = 0.6 of the way from a0 to a1, and the
    // share is eased as 3t² - 2t³ = 1.08 - 0.432 = 0.648. At 0.5 the first pair is still chosen,
    // with its second input fully in.
    float m_Share;
  } Cases[] = {{0.3f, 0, 1, 0.648f}, {0.5f, 0, 1, 1.0f}, {0.75f, 1, 2, 0.5f}, {0.0f, 0, 1, 0.0f}};
  for (const auto& c : Cases) {
    SetVar(0.0f, 1.0f, c.m_Value);
    tQFTimeWarp W;
    mix->CalculateAnimationDuration(m_Args, &W);
    ASSERT_NE(mix->m_pActive[0], nullptr);
    EXPECT_EQ(mix->m_pActive[0], &mix->m_pInputs[c.m_A0]) << c.m_Value;
    EXPECT_EQ(mix->m_pActive[1], c.m_A1 < 0 ? nullptr : &mix->m_pInputs[c.m_A1]) << c.m_Value;
    EXPECT_NEAR(mix->m_fBlendValue, c.m_Share, 1e-5f) << c.m_Value;
  }
  // At 0.75 the pose is half way between a1 and a2 (frame 0 of each).
  SetVar(0.0f, 1.0f, 0.75f);
  Frame100 F;
  // The duration call picks the active pair and its share, which Evaluate then blends, so it has
  // to come first.
  mix->CalculateAnimationDuration(m_Args, &m_Args.m_TimeWarp);
  mix->Evaluate(F.get(), m_Args);
  EXPECT_NEAR(NodeX(F.m_Frame, 0), 1500.0f, 1e-2f);
  EXPECT_TRUE(mix->m_bActive);

  tQFBlendNode* touch = Get<tQFBlendNode>("touch");
  // 0.5 ends the first range and starts the second. The first input wins alone, and its share is
  // 1.
  SetVar(0.0f, 1.0f, 0.5f);
  tQFTimeWarp W;
  touch->CalculateAnimationDuration(m_Args, &W);
  EXPECT_EQ(touch->m_pActive[0], &touch->m_pInputs[0]);
  EXPECT_EQ(touch->m_pActive[1], nullptr);
  EXPECT_EQ(touch->m_fBlendValue, 1.0f);
}

TEST_F(BlendNodes, AnimationNodeTimesItsCycleAndPosesTheFrame) {
  tQFAnimationNode* a0 = Get<tQFAnimationNode>("a0");
  tQFTimeWarp W;
  a0->CalculateAnimationDuration(m_Args, &W);
  // The cycle counts all frames: 31 / 30 fps = 1033.33 ms. The offset below runs over the 30 steps
  // between them, so 0.5 gives frame 15.
  EXPECT_NEAR(W.m_fDurationMS, 1033.33f, 0.01f);
  EXPECT_EQ(W.m_nEvents, 0);
  Frame100 F;
  m_Args.m_fAnimationOffset = 0.5f;
  a0->Evaluate(F.get(), m_Args);
  EXPECT_EQ(a0->m_fFrame, 15.0f);
  EXPECT_NEAR(NodeX(F.m_Frame, 0), 15.0f, 1e-3f);
  // Positions outside the cycle pose its ends; NaN poses frame 0.
  for (const auto& c : {std::pair<float, float>(7.0f, 30.0f), std::pair<float, float>(-3.0f, 0.0f),
                        std::pair<float, float>(NAN, 0.0f)}) {
    m_Args.m_fAnimationOffset = c.first;
    a0->Evaluate(F.get(), m_Args);
    EXPECT_EQ(a0->m_fFrame, c.second);
  }
}

TEST_F(BlendNodes, EventTrackTimesTheCycleOnlyWithTheExpectedCount) {
  tQFAnimationNode* a0 = Get<tQFAnimationNode>("a0");
  m_Args.m_pEventTrackName = "beat";
  // The track's times are used only when it holds exactly this many events; beat holds three.
  m_Args.m_nEvents = 3;
  tQFTimeWarp W;
  a0->CalculateAnimationDuration(m_Args, &W);
  ASSERT_EQ(W.m_nEvents, 3);
  EXPECT_NEAR(W.m_fEvents[1], 0.3f, 1e-6f);
  // W still holds three events from the first call, so the zero also shows that a mismatch clears
  // them.
  m_Args.m_nEvents = 2;
  a0->CalculateAnimationDuration(m_Args, &W);
  EXPECT_EQ(W.m_nEvents, 0);
}

TEST_F(BlendNodes, DirectionChangeAddsItsRateToTheTurningSpeed) {
  // The value is a turn in degrees: 90 is 1.571 radians. Per loop it is spread over the 2000 ms
  // cycle, giving 0.785 a second; per second it is added whole.
  SetVar(-180.0f, 180.0f, 90.0f);
  m_Args.m_TimeWarp.m_fDurationMS = 2000.0f;
  Frame100 Plain, PerLoop, PerSecond;
  Get<tQFAnimationNode>("a0")->Evaluate(Plain.get(), m_Args);
  Get<tQFDirectionChangeNode>("loop")->Evaluate(PerLoop.get(), m_Args);
  Get<tQFDirectionChangeNode>("second")->Evaluate(PerSecond.get(), m_Args);
  // The animation's own turning speed, taken from the plain node so that only the added rate is
  // compared.
  const float w = Plain->m_LocatorVelocity.m_Q.W;
  EXPECT_NEAR(PerLoop->m_LocatorVelocity.m_Q.W - w, 0.785f, 1e-3f);
  EXPECT_NEAR(PerSecond->m_LocatorVelocity.m_Q.W - w, 1.571f, 1e-3f);
  // A cycle without a length adds no turn a loop.
  m_Args.m_TimeWarp.m_fDurationMS = 0.0f;
  Get<tQFDirectionChangeNode>("loop")->Evaluate(PerLoop.get(), m_Args);
  EXPECT_EQ(PerLoop->m_LocatorVelocity.m_Q.W, w);
}

TEST_F(BlendNodes, OperationWithoutInputBLeavesInputAsPose) {
  Frame100 F;
  m_Args.m_fAnimationOffset = 0.5f;
  Get<tQFOperationNode>("op")->Evaluate(F.get(), m_Args);
  // Input A is a1, so half way through its cycle x is 1000 + 15.
  EXPECT_NEAR(NodeX(F.m_Frame, 0), 1015.0f, 1e-3f);
}

TEST_F(BlendNodes, FeatherPosesOnlyTheChannelsItWeights) {
  // At 1 the blend is fully on input 1, so whatever remains of input 0 is there because of the
  // channel weights.
  SetVar(0.0f, 1.0f, 1.0f);
  for (const char* pName : {"fe", "few"}) {
    SCOPED_TRACE(pName);
    tQFFeatherBlendNode* fe = Get<tQFFeatherBlendNode>(pName);
    Frame100 F;
    tQFTimeWarp W;
    // Leg nodes (2 and 3) of the scratch frame hold a marker input 1 must
    // leave alone.
    fe->CalculateAnimationDuration(m_Args, &W);
    // The scratch frame is filled with a1's pose first and marked afterwards, so a changed marker
    // can only come from Evaluate.
    fe->m_TempDF.Build(Get<tQFAnimationNode>("a1")->GetAnim(), 0.0f, nullptr);
    fe->m_TempDF.PRSData()[2].m_Translation.X = 777.0f;
    fe->m_TempDF.PRSData()[3].m_Translation.X = 778.0f;
    m_Args.m_fAnimationOffset = 0.0f;
    fe->Evaluate(F.get(), m_Args);
    EXPECT_EQ(fe->m_TempDF.PRSData()[2].m_Translation.X, 777.0f);
    EXPECT_EQ(fe->m_TempDF.PRSData()[3].m_Translation.X, 778.0f);
    EXPECT_EQ(NodeX(F.m_Frame, 2), 0.0f);
    // With a channel a node, node 0 is input 1's; with fewer channels than
    // the skeleton's nodes, input 0's pose stays.
    EXPECT_NEAR(NodeX(F.m_Frame, 0), std::string(pName) == "fe" ? 1000.0f : 0.0f, 1e-2f);
    // The node mask used while input 1 is posed must not stay in the shared arguments, or later
    // nodes would pose only part of the skeleton.
    EXPECT_EQ(m_Args.m_pActiveNodes, nullptr);
  }
}

TEST_F(BlendNodes, RandomizeChoosesByWeightAndAvoidsRepeats) {
  tQFRandomizeNode* norep = Get<tQFRandomizeNode>("norep");
  // With input 0 current and repeats barred, input 1 is the only choice left, whatever the seed.
  norep->m_CurrentInput = 0;
  for (uint32_t Seed = 1; Seed < 40; ++Seed) {
    QFAlgebra_SetRand(Seed);
    EXPECT_EQ(norep->SelectInput(m_Args), 1);
  }
  tQFRandomizeNode* rep = Get<tQFRandomizeNode>("rep");
  SetVar(0.0f, 1.0f, 0.0f);
  for (uint32_t Seed = 1; Seed < 60; ++Seed) {
    // The same seed is set twice: the first draw predicts the one SelectInput makes. The weights 1
    // and 3 add up to 4, so a draw up to 1 picks input 0 and anything above picks input 1.
    QFAlgebra_SetRand(Seed);
    const float r = QFAlgebra_RndF(4.0f);
    QFAlgebra_SetRand(Seed);
    EXPECT_EQ(rep->SelectInput(m_Args), r <= 1.0f ? 0 : 1) << r;
  }
}

TEST_F(BlendNodes, RandomizeStartsItsFadeOneFadeBeforeTheCycleEnds) {
  tQFRandomizeNode* rep = Get<tQFRandomizeNode>("rep");
  const struct {
    float m_Offset;
    bool m_bTick, m_bFinished, m_bFades;
  } Cases[] = {{0.74f, false, false, false}, {0.75f, false, false, true}, {0.1f, true, false, true},
               {0.9f, true, true, false}};
  for (const auto& c : Cases) {
    // Evaluate changes the current and last inputs when a fade starts, so every case begins from
    // input 0 with no fade running. The active input is set by hand, as no duration is calculated
    // here.
    rep->m_CurrentInput = 0;
    rep->m_LastInput = -1;
    m_Args.m_TimeWarp.m_fDurationMS = 1000.0f;
    m_Args.m_fAnimationOffset = c.m_Offset;
    m_Args.m_bLoopTick = c.m_bTick;
    m_Args.m_bFinished = c.m_bFinished;
    rep->m_pActive[0] = &rep->m_pInputs[0];
    rep->m_pActive[1] = nullptr;
    Frame100 F;
    rep->Evaluate(F.get(), m_Args);
    EXPECT_EQ(rep->m_LastInput >= 0, c.m_bFades) << c.m_Offset;
  }
  // No cycle length: no fade starts.
  rep->m_LastInput = -1;
  // 0.9 lies past the start point of the cases above, and the loop tick is not cleared after the
  // last of them, so only the missing length holds the fade back.
  m_Args.m_TimeWarp.m_fDurationMS = 0.0f;
  m_Args.m_bFinished = false;
  m_Args.m_fAnimationOffset = 0.9f;
  Frame100 F;
  rep->Evaluate(F.get(), m_Args);
  EXPECT_EQ(rep->m_LastInput, -1);
}

}  // namespace

// Previews of graphs and nodes and the state graph's development view, drawn
// through the recording back end, with a cursor the test moves.
#include <cmath>

#include "GraphFixture.h"
#include "QF2D/QF2D.h"
#include "QFCursor/QFCursor.h"
#include "QFFont/QFFont.h"
#include "Support/GXTestSupport.h"
#include "Support/TestScreen.h"

namespace {

// Draws graph and node previews and the state graph's development view into a recording, then
// searches the recorded draws by colour, vertex count and corner positions. The fixture starts 2D
// drawing, installs the cursor below and clears the recording last, so only a test's own draws are
// found. The cursor returns the position and buttons the test has stored in it, which lets
// successive Debug calls see a press, a hold, a drag and a release. Its remaining overrides do
// nothing or give a fixed answer.
class TestCursor : public tQFCursor {
 public:
  void SetUser(int32_t) override {}
  void SetInputs(tQFInput::tIndex, tQFInput::tIndex, tQFInput::tIndex, tQFInput::tIndex) override {}
  void SetBounds(float, float, float, float) override {}
  void SetPosition(float X, float Y) override {
    m_X = X;
    m_Y = Y;
  }
  void SetSpeed(float, float) override {}
  void GetPosition(float& X, float& Y) const override {
    X = m_X;
    Y = m_Y;
  }
  void GetPosition3DLine(qfvector&, qfvector&, const qfcamera*) const override {}
  bool GetInside() override { return true; }
  uint32_t GetButtons() const override { return m_Buttons; }
  void ShowCursor(bool) override {}
  void Poll() override {}
  bool HasMoved() const override { return false; }
  float m_X = 0.0f, m_Y = 0.0f;
  uint32_t m_Buttons = 0;
};

// Packs the first colour channel as 0xRRGGBBAA, the form the expected values are written in.
uint32_t Colour(const HostGXRecordedVertex& v) {
  return (uint32_t(v.color[0][0]) << 24) | (uint32_t(v.color[0][1]) << 16) | (uint32_t(v.color[0][2]) << 8) |
         v.color[0][3];
}

class AnimGraphDraw : public GraphFixture {
 protected:
  AnimGraphDraw() : m_Screen(GXEurgb60Hz480IntDf) {}
  void SetUp() override {
    GraphFixture::SetUp();
    TestScreen_Start2D();
    QF2D_SetOrigin(0.0f, 0.0f);
    QFFont_Initialise(256);  // the test disc has no default font: text draws nothing
    tQFCursor::SetCursor(&m_Cursor, false);
    // Setting up may itself report or draw, so both records are emptied at the end.
    m_Asserts.Clear();
    Rec().Clear();
  }
  void TearDown() override {
    // The installed cursor is a member of this fixture, so it's taken out before the fixture goes
    // and no pointer to it is left behind.
    tQFCursor::SetCursor(nullptr, false);
    GraphFixture::TearDown();
  }
  HostGXRecording& Rec() { return m_GX.Recording(); }
  // A filled rectangle of that colour from (X0, Y0) to (X1, Y1).
  bool Filled(uint32_t Rgba, float X0, float Y0, float X1, float Y1) {
    for (const HostGXRecordedDraw& d : Rec().draws) {
      // Four vertices make a rectangle, and the first vertex's colour stands for the whole draw.
      if (d.vertices.size() != 4 || Colour(d.vertices[0]) != Rgba) continue;
      // Starts inside out, so the first vertex sets all four sides. Vertex order doesn't matter,
      // but callers must pass X0 below X1 and Y0 below Y1.
      float MinX = 1e9f, MinY = 1e9f, MaxX = -1e9f, MaxY = -1e9f;
      for (const HostGXRecordedVertex& v : d.vertices) {
        MinX = std::min(MinX, v.pos[0]);
        MaxX = std::max(MaxX, v.pos[0]);
        MinY = std::min(MinY, v.pos[1]);
        MaxY = std::max(MaxY, v.pos[1]);
      }
      if (std::fabs(MinX - X0) < 0.01f && std::fabs(MinY - Y0) < 0.01f && std::fabs(MaxX - X1) < 0.01f &&
          std::fabs(MaxY - Y1) < 0.01f)
        return true;
    }
    return false;
  }
  int Lines(uint32_t Rgba) {
    int n = 0;
    for (const HostGXRecordedDraw& d : Rec().draws)
      if (d.vertices.size() == 2 && Colour(d.vertices[0]) == Rgba) ++n;
    return n;
  }

  // Members are made in this order and destroyed in reverse, so the back end is there before the
  // screen and outlasts it.
  ScopedGX m_GX{HostGXBackendKind::Recording, &GXEurgb60Hz480IntDf};
  ScopedTestScreen m_Screen;
  TestCursor m_Cursor;
};

// Node flat has no width or height, which leaves graph thin without any extent. Nodes a0 and out
// give graph g a real box to fit. The variable speed runs from -1 to 3, the range the slider test
// reckons with.
const char kSource[] =
    "animnode a0 anim=0 rect=10,20,100,40 plugs=0:0\n"
    "outputnode out input=a0 rect=200,20,100,40\n"
    "animnode flat anim=0 rect=5,5,0,0\n"
    "animgraph g list=L nodes=a0,out\n"
    "animgraph thin list=L nodes=flat\n"
    "statenode idle graph=g loop\n"
    "transition Go 100 idle\n"
    "transition Jump 100 idle\n"
    "statgraph S list=L nodes=idle\n"
    "variable speed -1 3 0\n";

TEST_F(AnimGraphDraw, NodePreviewsInTheirColours) {
  ASSERT_TRUE(Load(GraphListSource("L", {GraphAnim{31, 30.0f, 0.0f}}) + kSource));
  tQFAnimationNode* a0 = Get<tQFAnimationNode>("a0");
  for (bool bActive : {true, false}) {
    Rec().Clear();
    a0->m_bActive = bActive;
    a0->m_fFrame = 15.0f;
    float x = 0.0f, y = 0.0f;
    a0->Preview(x, y);
    // 0.75 of (10, 20, 100, 40); the plug at the rectangle's centre.
    EXPECT_TRUE(Filled(bActive ? 0x808080c0u : 0x40404080u, 7.5f, 15.0f, 82.5f, 45.0f)) << Rec().Text();
    // Four separate two-point draws, one for each side of the outline.
    EXPECT_EQ(Lines(bActive ? 0xffff00ffu : 0x000000ffu), 4);
    // The plug's centre is 0.75 * (10 + 50, 20 + 20) = (45, 30), and its square reaches 3 units to
    // each side.
    EXPECT_TRUE(Filled(0xffff00ffu, 42.0f, 27.0f, 48.0f, 33.0f));
    // The progress bar at frame 15 of 31, 10 units high.
    EXPECT_TRUE(Filled(bActive ? 0x000000c0u : 0x80800080u, 7.5f, 15.0f, 7.5f + 75.0f * 15.0f / 31.0f, 22.5f));
  }
}

TEST_F(AnimGraphDraw, GraphPreviewFitsItsNodesAndKeepsTheScaleWithoutExtent) {
  ASSERT_TRUE(Load(GraphListSource("L", {GraphAnim{31, 30.0f, 0.0f}}) + kSource));
  tQFAnimationGraph* thin = Get<tQFAnimationGraph>("thin");
  float x = 0.0f, y = 0.0f;
  // There is no box to divide the screen by, so the scale must stay at 0.75.
  thin->Preview(x, y);
  EXPECT_EQ(tQFGraphNode::m_fDisplayScale, 0.75f);
  tQFAnimationGraph* g = Get<tQFAnimationGraph>("g");
  x = 0.0f;
  y = 0.0f;
  g->Preview(x, y);
  // Box (10, 20) to (300, 60): the smaller of 640 / 290 and 480 / 40.
  EXPECT_NEAR(tQFGraphNode::m_fDisplayScale, 640.0f / 290.0f, 1e-4f);
  // Preview has left the fitted scale in the shared static member; after Debug it must read 0.75
  // again, or later node previews would be drawn at the wrong size.
  g->Debug(0.0f, 0.0f);
  EXPECT_EQ(tQFGraphNode::m_fDisplayScale, 0.75f);
}

TEST_F(AnimGraphDraw, DevelopmentViewSendsCommandsAndDragsSliders) {
  ASSERT_TRUE(Load(GraphListSource("L", {GraphAnim{31, 30.0f, 0.0f}}) + kSource));
  // Works on an instance, which the test has to release itself at the end.
  tQFStateGraph* pGraph = static_cast<tQFStateGraph*>(Get<tQFStateGraph>("S")->CreateReference());
  ASSERT_NE(pGraph, nullptr);
  const float fh = QFFont_GetHeight(nullptr, false);
  // The second button ("Jump"), pressed inside it.
  m_Cursor.SetPosition(50.0f, 100.0f + fh + 10.0f + 1.0f);
  // A first pass with no button down, so the next one sees a change from up to down.
  pGraph->Debug(0.0f, 100.0f);
  EXPECT_EQ(pGraph->GetNumStatesInList(), 1);
  // The press sends "Jump", and the new state joins the one already in the list, making two.
  m_Cursor.m_Buttons = 0x10;
  pGraph->Debug(0.0f, 100.0f);
  EXPECT_EQ(pGraph->GetNumStatesInList(), 2);
  pGraph->Debug(0.0f, 100.0f);  // held: no second command
  EXPECT_EQ(pGraph->GetNumStatesInList(), 2);
  // Let go before moving to the slider, so that the press there counts as a new one.
  m_Cursor.m_Buttons = 0;
  pGraph->Debug(0.0f, 100.0f);
  // The state rows' bars and the buttons' fills.
  EXPECT_TRUE(Filled(0x808080c0u, 0.0f, 100.0f, 100.0f, 100.0f + fh + 4.0f));
  // The slider: pressed at its start, then dragged to its middle.
  const float SX = 640.0f * 0.5f + 70.0f, SY = 260.0f - 480.0f * 0.5f;
  m_Cursor.SetPosition(SX + 1.0f, SY + 5.0f);
  m_Cursor.m_Buttons = 0x10;
  pGraph->Debug(0.0f, 100.0f);
  // 50 units down has left the height of the press, but a drag goes on by x alone. 100 units is
  // half the slider's length: -1 + 0.5 * 4 = 1.
  m_Cursor.SetPosition(SX + 100.0f, SY + 50.0f);
  pGraph->Debug(0.0f, 100.0f);
  EXPECT_NEAR(pGraph->GetVariable("speed")->Value(), 1.0f, 1e-5f);
  m_Cursor.m_Buttons = 0;
  pGraph->Debug(0.0f, 100.0f);
  // At the far end a drag still going on would set the value to 3.
  m_Cursor.SetPosition(SX + 200.0f, SY + 5.0f);
  pGraph->Debug(0.0f, 100.0f);
  EXPECT_NEAR(pGraph->GetVariable("speed")->Value(), 1.0f, 1e-5f);  // released: no drag
  pGraph->Release();
}

}  // namespace

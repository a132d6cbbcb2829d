// The engine's pointer cursor: the current cursor, bounds, user mode, mouse
// mode and the picking line.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/KPAD.h"
#include "QFCamera/QFCamera.h"
#include "QFCursor/QFCursor.h"
#include "QFScreen/MSScreenRecord.h"
#include "Support/InputFixture.h"
#include "XQMem/XQMem.h"

namespace {

// Drives the pointer cursor through its two sources of movement: a user's pad or pointer for
// SetUser(0), and the mouse setters for SetUser(-1). In both, input is supplied first, then
// Cursor.Poll turns it into a position, button bits and analogue values, which the tests read
// back. For a pad, m_Input.Poll must run before Cursor.Poll, or the cursor would see the old
// state. A new cursor takes its bounds from the global __QFScreen, so tests of another size set
// that before making one. The other cases cover ownership of the shared current cursor, the
// picking line and the base class's answers.
class QFCursorTest : public ::testing::Test {
 protected:
  InputFixture m_Input;
};

// A cursor that counts its destructions.
int32_t s_Destroyed = 0;
class tCountedCursor : public tQFCursorI {
 public:
  // The counter is shared by all instances, so a test must zero it before it counts. The
  // destructor is virtual, so a delete through a tQFCursor pointer is counted too.
  ~tCountedCursor() override { ++s_Destroyed; }
};

// Straight-line distance between two points. The picking test uses it both for the whole line and
// for the part up to a point on it.
float Length(const qfvector& a, const qfvector& b) {
  const float x = b.X - a.X, y = b.Y - a.Y, z = b.Z - a.Z;
  return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

TEST_F(QFCursorTest, DefaultBoundsKeepItOnTheScreen) {
  tQFCursorI Cursor;
  EXPECT_EQ(Cursor.m_BoundMinX, 0.0f);
  EXPECT_EQ(Cursor.m_BoundMaxX, 640.0f);
  EXPECT_EQ(Cursor.m_BoundMinY, 0.0f);
  EXPECT_EQ(Cursor.m_BoundMaxY, 480.0f);
  // One point below both minimums, one above both maximums, one inside, and one exactly on two
  // edges, since the limits themselves are allowed.
  const float Points[][2] = {{-50.0f, -1.0f}, {700.0f, 900.0f}, {320.0f, 240.0f}, {640.0f, 0.0f}};
  for (const auto& P : Points) {
    Cursor.SetPosition(P[0], P[1]);
    float X = 0.0f, Y = 0.0f;
    Cursor.GetPosition(X, Y);
    EXPECT_GE(X, 0.0f);
    EXPECT_LE(X, 640.0f);
    EXPECT_GE(Y, 0.0f);
    EXPECT_LE(Y, 480.0f);
  }
  // Bounds the wrong way round: the minimum is tested first, so the
  // maximum wins.
  Cursor.SetBounds(100.0f, 50.0f, 0.0f, 480.0f);
  // 10 is below the minimum of 100 and is raised to 100; that is above the maximum of 50 and is
  // lowered to 50. Testing the maximum first would give 100.
  Cursor.SetPosition(10.0f, 10.0f);
  float X = 0.0f, Y = 0.0f;
  Cursor.GetPosition(X, Y);
  EXPECT_EQ(X, 50.0f);
  // A screen of another size.
  __QFScreen.Width = 600;
  __QFScreen.Height = 448;
  // Made after the size change, because the earlier cursor already has its bounds. The screen is
  // centred in 640 by 480: (640 - 600) / 2 = 20 up to 620, and (480 - 448) / 2 = 16 up to 464.
  tQFCursorI Small;
  EXPECT_EQ(Small.m_BoundMinX, 20.0f);
  EXPECT_EQ(Small.m_BoundMaxX, 620.0f);
  EXPECT_EQ(Small.m_BoundMinY, 16.0f);
  EXPECT_EQ(Small.m_BoundMaxY, 464.0f);
}

TEST_F(QFCursorTest, UserModeWithoutAPointerMovesWithTheDPad) {
  tQFCursorI Cursor;
  Cursor.SetUser(0);
  Cursor.SetSpeed(7.0f, 3.0f);
  Cursor.SetPosition(100.0f, 100.0f);
  m_Input.Connect(0);
  m_Input.Press(0, KPAD_BUTTON_RIGHT);
  // The position is not set again between polls, so the steps add up: 107, 114, 121. Y stays at
  // 100 because only right is held.
  for (int32_t Poll = 1; Poll <= 3; ++Poll) {
    m_Input.Poll();
    Cursor.Poll();
    float X = 0.0f, Y = 0.0f;
    Cursor.GetPosition(X, Y);
    EXPECT_FLOAT_EQ(X, 100.0f + 7.0f * Poll);
    EXPECT_FLOAT_EQ(Y, 100.0f);
    EXPECT_TRUE(Cursor.HasMoved());
    EXPECT_EQ(Cursor.GetButtons(), static_cast<uint32_t>(tQFInput::ACTION_RIGHT));
  }
  // Other inputs move it when told so.
  Cursor.SetInputs(tQFInput::INDEX_BUTTON1, tQFInput::INDEX_BUTTON2, tQFInput::INDEX_BUTTON3,
                   tQFInput::INDEX_BUTTON4);
  // The fourth input given to SetInputs is the one for down. One poll adds the Y speed of 3 to
  // 100, and X stays at 121, where the three steps to the right left it.
  m_Input.Press(0, KPAD_BUTTON_2);  // BUTTON4: down
  m_Input.Poll();
  Cursor.Poll();
  float X = 0.0f, Y = 0.0f;
  Cursor.GetPosition(X, Y);
  EXPECT_FLOAT_EQ(X, 121.0f);
  EXPECT_FLOAT_EQ(Y, 103.0f);
  // HasMoved speaks of the latest poll only: with nothing held it turns false, although earlier
  // polls moved the cursor.
  m_Input.Press(0, 0);
  m_Input.Poll();
  Cursor.Poll();
  EXPECT_FALSE(Cursor.HasMoved());
  // With a pointer, the pointer's place.
  KPADStatus k = InputFixture::Resting();
  // (-1, -1) is the top left corner of the pointer's range and maps to (0, 0). The sample must
  // also be marked valid to count as a pointer.
  k.pos = KPADVec2{-1.0f, -1.0f};
  k.dpd_valid_fg = 1;
  HostKPADInject(0, &k, 1);
  m_Input.Poll();
  // From (121, 103) a step of 7 and 3 could not reach the corner in one poll, so this shows that
  // the pointer sets the place outright and does not go through the speed.
  Cursor.Poll();
  Cursor.GetPosition(X, Y);
  EXPECT_NEAR(X, 0.0f, 1e-4f);
  EXPECT_NEAR(Y, 0.0f, 1e-4f);
}

TEST_F(QFCursorTest, MouseModeMovementsButtonsAndWheel) {
  tQFCursorI Cursor;
  Cursor.SetUser(-1);
  Cursor.SetMousePosition(100.0f, 100.0f);
  Cursor.Poll();
  // The first poll takes in the jump to (100, 100). Only the second has no movement behind it, so
  // the checks come after that one.
  Cursor.Poll();
  EXPECT_EQ(Cursor.GetButtons(), 0u) << "a mouse that does not move presses nothing";
  EXPECT_EQ(Cursor.m_MouseReadData.m_AnalogueValues[tQFInput::INDEX_RIGHT], 0.0f);

  // A move of 0.001 still reads as a press, with the analogue value raised to the smallest step,
  // 1/255, so that slow movement is not lost.
  Cursor.SetMousePosition(100.001f, 100.0f);
  Cursor.Poll();
  EXPECT_EQ(Cursor.GetButtons(), static_cast<uint32_t>(tQFInput::ACTION_RIGHT));
  EXPECT_FLOAT_EQ(Cursor.m_MouseReadData.m_AnalogueValues[tQFInput::INDEX_RIGHT], 1.0f / 255.0f);
  Cursor.SetSpeed(4.0f, 4.0f);
  // Movement is measured from the last polled place and divided by the speed: 100.001 to 98.001 is
  // 2 to the left, 2 / 4 = 0.5; 100 to 110 is 10 down, 10 / 4 = 2.5, which is cut to 1.
  Cursor.SetMousePosition(98.001f, 110.0f);
  Cursor.Poll();
  EXPECT_EQ(Cursor.GetButtons(), tQFInput::ACTION_LEFT | tQFInput::ACTION_DOWN);
  EXPECT_FLOAT_EQ(Cursor.m_MouseReadData.m_AnalogueValues[tQFInput::INDEX_LEFT], 0.5f);
  EXPECT_FLOAT_EQ(Cursor.m_MouseReadData.m_AnalogueValues[tQFInput::INDEX_DOWN], 1.0f) << "limited to 1";
  // The right value from the earlier poll must be gone, or opposite directions would be reported
  // together.
  EXPECT_EQ(Cursor.m_MouseReadData.m_AnalogueValues[tQFInput::INDEX_RIGHT], 0.0f);

  // A click between two polls: held in the first, cleared after.
  Cursor.SetMouseButtons(true, false, false, false, false);
  // The release arrives before any poll has seen the press. It must therefore be held back until
  // one poll has reported the button.
  Cursor.SetMouseButtons(false, false, false, false, false);
  Cursor.Poll();
  EXPECT_EQ(Cursor.GetButtons() & 0x400010u, 0x400010u);
  Cursor.Poll();
  EXPECT_EQ(Cursor.GetButtons(), 0u);
  // Each button's actions.
  const struct {
    bool m_b[5];
    uint32_t m_Actions;
  } Buttons[] = {{{false, true, false, false, false}, 0x20},
                 {{false, false, true, false, false}, 0x40},
                 {{false, false, false, true, false}, 0x800080},
                 {{false, false, false, false, true}, 0x100}};
  // GetMouseButtons answers straight after the setter, while GetButtons follows only after Poll.
  // Each round ends with a release and a poll, so that no bits carry over into the next button's
  // comparison.
  for (const auto& B : Buttons) {
    Cursor.SetMouseButtons(B.m_b[0], B.m_b[1], B.m_b[2], B.m_b[3], B.m_b[4]);
    EXPECT_EQ(Cursor.GetMouseButtons(), B.m_Actions);
    Cursor.Poll();
    EXPECT_EQ(Cursor.GetButtons(), B.m_Actions);
    Cursor.SetMouseButtons(false, false, false, false, false);
    Cursor.Poll();
  }
  // The wheel: two notches down, then one up.
  Cursor.SetMouseWheel(-1.0f);
  // Notches add up until the next poll, and the result has the opposite sign to the input: -1 and
  // -1 give BUTTON7 with a value of 2, and a single +1 gives BUTTON8 with -1.
  Cursor.SetMouseWheel(-1.0f);
  Cursor.Poll();
  EXPECT_EQ(Cursor.GetButtons(), static_cast<uint32_t>(tQFInput::ACTION_BUTTON7));
  EXPECT_EQ(Cursor.m_MouseReadData.m_AnalogueValues[tQFInput::INDEX_BUTTON7], 2.0f);
  EXPECT_EQ(Cursor.GetMouseWheel(), 2.0f);
  Cursor.SetMouseWheel(1.0f);
  Cursor.Poll();
  EXPECT_EQ(Cursor.GetButtons(), static_cast<uint32_t>(tQFInput::ACTION_BUTTON8));
  EXPECT_EQ(Cursor.GetMouseWheel(), -1.0f);
  // A poll uses up the wheel movement, so without a new notch the button is released.
  Cursor.Poll();
  EXPECT_EQ(Cursor.GetButtons(), 0u);

  // Mouse data copied from another cursor.
  tQFCursorI Other;
  Other.SetMousePosition(12.0f, 34.0f);
  Other.SetMouseButtons(false, true, false, false, false);
  // The copied values can be read without a poll. The clear buttons must come along as well,
  // because they carry the releases still waiting for one.
  Cursor.CopyMouseData(&Other);
  EXPECT_EQ(Cursor.GetMousePositionX(), 12.0f);
  EXPECT_EQ(Cursor.GetMousePositionY(), 34.0f);
  EXPECT_EQ(Cursor.GetMouseButtons(), 0x20u);
  EXPECT_EQ(Cursor.GetMouseClearButtons(), Other.GetMouseClearButtons());
  Cursor.SetMouseOutside();
  EXPECT_FALSE(Cursor.GetInside());
}

TEST_F(QFCursorTest, MouseModeAddsTheScreensOffset) {
  __QFScreen.Width = 600;
  __QFScreen.Height = 448;
  tQFCursorI Cursor;
  Cursor.SetUser(-1);
  // Mouse positions count from the screen's own corner, cursor positions from that of the 640 by
  // 480 area. The mouse's (0, 0) therefore becomes (20, 16) on a 600 by 448 screen.
  Cursor.SetMousePosition(0.0f, 0.0f);
  Cursor.Poll();
  float X = 0.0f, Y = 0.0f;
  Cursor.GetPosition(X, Y);
  EXPECT_EQ(X, 20.0f);
  EXPECT_EQ(Y, 16.0f);
}

TEST_F(QFCursorTest, SetCursorWithAndWithoutDeletion) {
  s_Destroyed = 0;
  tQFCursor* pDefault = tQFCursor::Get();
  ASSERT_NE(pDefault, nullptr);
  EXPECT_EQ(tQFCursor::Get(), pDefault) << "made once, on demand";
  // Allocated with new because SetCursor may destroy it; a cursor on the stack could not be handed
  // over with deletion.
  tCountedCursor* pFirst = new (XQMEM_NORMAL, __LINE__, __FILE__) tCountedCursor();
  tQFCursor::SetCursor(pFirst, true);  // the default one goes
  EXPECT_EQ(tQFCursor::Get(), pFirst);
  tCountedCursor* pSecond = new (XQMEM_NORMAL, __LINE__, __FILE__) tCountedCursor();
  // With false the caller keeps the old cursor, so pFirst must stay reachable here until it is
  // handed back below.
  tQFCursor::SetCursor(pSecond, false);
  EXPECT_EQ(s_Destroyed, 0) << "without deletion the old cursor stays alive";
  EXPECT_EQ(tQFCursor::Get(), pSecond);
  pFirst->SetPosition(5.0f, 6.0f);  // still usable
  tQFCursor::SetCursor(pFirst, true);
  EXPECT_EQ(s_Destroyed, 1) << "the second cursor was destroyed";
  // Old and new are the same object here. Deleting the old one without comparing them would leave
  // a dangling current cursor.
  tQFCursor::SetCursor(pFirst, true);
  EXPECT_EQ(s_Destroyed, 1) << "making the current cursor current again keeps it";
  // Null destroys pFirst and brings the count to 2, so neither test cursor is left as the current
  // one.
  tQFCursor::SetCursor(nullptr, true);
  EXPECT_EQ(s_Destroyed, 2);
}

TEST_F(QFCursorTest, PickingLine) {
  tQFCursorI Cursor;
  Cursor.SetPosition(200.0f, 100.0f);
  qfvector Start, End;
  // Without a camera the line runs straight through the screen at the cursor's X and Y, from Z
  // -1000 to 1000.
  Cursor.GetPosition3DLine(Start, End, nullptr);
  EXPECT_EQ(Start.X, 200.0f);
  EXPECT_EQ(Start.Y, 100.0f);
  EXPECT_EQ(Start.Z, -1000.0f);
  EXPECT_EQ(End.X, 200.0f);
  EXPECT_EQ(End.Y, 100.0f);
  EXPECT_EQ(End.Z, 1000.0f);

  qfcamera Camera;
  Camera.Location = qfvector(1.0f, 2.0f, 3.0f);
  // The screen point is TopLeft plus the cursor's X times RightVector plus its Y times DownVector:
  // -320 + 200 = -120, and 240 - 100 = 140, at Z -100. TopLeft is a place in the world, not an
  // offset from Location.
  Camera.TopLeft = qfvector(-320.0f, 240.0f, -100.0f);
  Camera.RightVector = qfvector(1.0f, 0.0f, 0.0f);
  Camera.DownVector = qfvector(0.0f, -1.0f, 0.0f);
  Cursor.GetPosition3DLine(Start, End, &Camera);
  EXPECT_EQ(Start.X, 1.0f);
  EXPECT_EQ(Start.Y, 2.0f);
  EXPECT_EQ(Start.Z, 3.0f);
  EXPECT_NEAR(Length(Start, End), 100000.0f, 1.0f);
  // The line passes through the screen point (-120, 140, -100).
  const qfvector Point(-120.0f, 140.0f, -100.0f);
  // The fraction of the line at which the point should lie, about 210 / 100000. Walking that far
  // from Start must land on the point in all three axes, which checks the direction as well as the
  // length.
  const float t = Length(Start, Point) / Length(Start, End);
  EXPECT_NEAR(Start.X + (End.X - Start.X) * t, Point.X, 0.05f);
  EXPECT_NEAR(Start.Y + (End.Y - Start.Y) * t, Point.Y, 0.05f);
  EXPECT_NEAR(Start.Z + (End.Z - Start.Z) * t, Point.Z, 0.05f);
}

TEST_F(QFCursorTest, TheBaseClassDefaults) {
  // A cursor that implements only what it must answers the defaults.
  class tMinimal : public tQFCursor {
   public:
    void SetUser(int32_t) override {}
    void SetInputs(tQFInput::tIndex, tQFInput::tIndex, tQFInput::tIndex, tQFInput::tIndex) override {}
    void SetBounds(float, float, float, float) override {}
    void SetPosition(float, float) override {}
    void SetSpeed(float, float) override {}
    void GetPosition(float& X, float& Y) const override { X = Y = 0.0f; }
    void GetPosition3DLine(qfvector&, qfvector&, const qfcamera*) const override {}
    bool GetInside() override { return false; }
    uint32_t GetButtons() const override { return 0; }
    void ShowCursor(bool) override {}
    void Poll() override {}
    bool HasMoved() const override { return false; }
  } Minimal;
  // The mouse functions are not overridden here. The base class's setters drop what they are given
  // and its getters answer zero, so a cursor without a mouse needs no code for them.
  Minimal.SetMousePosition(1.0f, 2.0f);
  Minimal.SetMouseButtons(true, true, true, true, true);
  Minimal.SetMouseWheel(3.0f);
  EXPECT_EQ(Minimal.GetMousePositionX(), 0.0f);
  EXPECT_EQ(Minimal.GetMousePositionY(), 0.0f);
  EXPECT_EQ(Minimal.GetMouseButtons(), 0u);
  EXPECT_EQ(Minimal.GetMouseClearButtons(), 0u);
  EXPECT_EQ(Minimal.GetMouseWheel(), 0.0f);
}

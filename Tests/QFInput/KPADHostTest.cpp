// The console layer's remotes: what a read delivers, injection, the channel
// calls of WPAD, and the host sources fed with synthetic window events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "Platform/HostReport.h"
#include "Platform/KPAD.h"
#include "Platform/MEM.h"
#include "Platform/TextInput.h"
#include "Platform/WPAD.h"
#include "QFCursor/QFCursor.h"
#include "QFInput/MSInput.h"
#include "QFInput/QFInputI.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenRecord.h"
#include "Support/FakeClock.h"
#include "Support/GXTestSupport.h"
#include "Support/InputFixture.h"
#include "Support/TestCamera.h"
#include "Support/TestScreen.h"
#include "Support/TestSettings.h"

namespace {

// ---------------------------------------------------------------------------
// Reads and injection
// ---------------------------------------------------------------------------
class KPADChannels : public ::testing::Test {
 protected:
  // The channels belong to the layer and not to the fixture, so queued samples and connections
  // would otherwise pass from test to test.
  KPADChannels() { InputFixture::ResetAll(); }
  ~KPADChannels() override { InputFixture::ResetAll(); }
};

// Channel and result packed into one number: 200 is channel 2 without an error. The list is global
// because the completion is a plain function, so a test clears it before use.
std::vector<int32_t> s_InfoResults;
void OnInfo(int32_t Channel, int32_t Result) { s_InfoResults.push_back(Channel * 100 + Result); }

}  // namespace

// Twenty samples against room for sixteen: samples 0 to 3 are dropped and sample 4 becomes the
// oldest kept.
TEST_F(KPADChannels, AReadKeepsTheNewestSixteenWithTheOlderButtons) {
  std::vector<KPADStatus> Samples(20, KPADRestingSample());
  Samples[0].hold = KPAD_BUTTON_1;  // only in a sample that is dropped
  Samples[3].hold = KPAD_BUTTON_2;
  Samples[19].hold = KPAD_BUTTON_A;
  // The speed carries the sample's index, so a read shows which samples survived.
  for (size_t i = 0; i < Samples.size(); ++i) Samples[i].acc_speed = static_cast<float>(i);
  HostKPADInject(1, Samples.data(), static_cast<uint32_t>(Samples.size()));
  KPADStatus Read[KPAD_MAX_READ_BUFS];
  ASSERT_EQ(KPADRead(1, Read, KPAD_MAX_READ_BUFS), 16);
  EXPECT_EQ(Read[0].acc_speed, 4.0f) << "oldest kept first";
  EXPECT_EQ(Read[15].acc_speed, 19.0f);
  EXPECT_EQ(Read[0].hold, KPAD_BUTTON_1 | KPAD_BUTTON_2) << "the dropped samples' buttons join the oldest kept";
  EXPECT_EQ(Read[0].trig, KPAD_BUTTON_1 | KPAD_BUTTON_2);
  // The joined buttons belong to the oldest kept sample alone, so the next one, with nothing held,
  // reports their release.
  EXPECT_EQ(Read[1].release, KPAD_BUTTON_1 | KPAD_BUTTON_2);
  EXPECT_EQ(Read[15].trig, KPAD_BUTTON_A);
  // Nothing queued and not connected: no device, no samples.
  EXPECT_EQ(KPADRead(1, Read, KPAD_MAX_READ_BUFS), 0);
  // Connected: the last sample repeats, with no new edges.
  HostKPADSetConnected(1, true);
  // One repeated sample, however many buffers are offered. Its held buttons stay, but the press
  // was already reported and must not count twice.
  ASSERT_EQ(KPADRead(1, Read, 4), 1);
  EXPECT_EQ(Read[0].hold, KPAD_BUTTON_A);
  EXPECT_EQ(Read[0].trig, 0u);
  // No room in the buffer and a channel out of range both give 0 samples.
  EXPECT_EQ(KPADRead(1, Read, 0), 0);
  EXPECT_EQ(KPADRead(7, Read, 4), 0);
}

TEST_F(KPADChannels, InjectedValuesAreMadeFiniteAndInRange) {
  const float Nan = std::numeric_limits<float>::quiet_NaN(), Inf = std::numeric_limits<float>::infinity();
  KPADStatus k = KPADRestingSample();
  k.acc = KPADVec3{Nan, 1.0f, 2.0f};
  k.acc_value = Inf;
  k.acc_speed = Nan;
  k.pos = KPADVec2{5.0f, Nan};
  k.horizon = KPADVec2{Inf, 0.0f};
  k.dist = -Inf;
  k.dpd_valid_fg = 7;
  k.ex_status.stick_ext.stick = KPADVec2{-3.0f, Inf};
  k.ex_status.stick_ext.acc = KPADVec3{0.0f, -Inf, 0.0f};
  k.ex_status.two_sticks.rstick = KPADVec2{Nan, 2.0f};
  HostKPADInject(0, &k, 1);
  KPADStatus r;
  ASSERT_EQ(KPADRead(0, &r, 1), 1);
  EXPECT_EQ(r.acc.x, 0.0f);
  // The acceleration is replaced as a whole: y was a valid 1.0, but the NaN in x puts the entire
  // vector at rest, (0, -1) in x and y.
  EXPECT_EQ(r.acc.y, -1.0f) << "a sensor's NaN reads as rest";
  EXPECT_TRUE(std::isfinite(r.acc_value));
  EXPECT_EQ(r.acc_speed, 0.0f);
  // The pointer is treated by component instead: 5 is limited to 1, and the NaN beside it becomes
  // 0.
  EXPECT_EQ(r.pos.x, 1.0f);
  EXPECT_EQ(r.pos.y, 0.0f);
  EXPECT_EQ(r.horizon.x, 1.0f);
  EXPECT_TRUE(std::isfinite(r.dist));
  EXPECT_EQ(r.dpd_valid_fg, 1);
  EXPECT_EQ(r.ex_status.stick_ext.stick.x, -1.0f);
  // An infinity is not limited to the range's end as the finite -3 is; the stick falls back to its
  // centre.
  EXPECT_EQ(r.ex_status.stick_ext.stick.y, 0.0f);
  EXPECT_EQ(r.ex_status.stick_ext.acc.y, -1.0f);
  EXPECT_EQ(r.ex_status.two_sticks.rstick.x, 0.0f);
  EXPECT_EQ(r.ex_status.two_sticks.rstick.y, 1.0f);
}

TEST_F(KPADChannels, InformationCompletesAtTheNextRead) {
  s_InfoResults.clear();
  WPADInfo Info;
  // Filled with set bits, so that the record does not start out looking cleared.
  std::memset(&Info, 0xFF, sizeof(Info));
  HostKPADSetConnected(2, true);
  HostWPADSetLowBattery(2, true);
  // The request only notes what is wanted. The answer is written and the completion called by the
  // next KPADRead of the same channel.
  EXPECT_EQ(WPADGetInfoAsync(2, &Info, OnInfo), WPAD_ERR_NONE);
  EXPECT_TRUE(s_InfoResults.empty()) << "never inside the request";
  KPADStatus r;
  KPADRead(2, &r, 1);
  EXPECT_EQ(s_InfoResults, std::vector<int32_t>{200});
  EXPECT_TRUE(Info.lowBat);
  // No device: the record is cleared and the completion says so.
  EXPECT_EQ(WPADGetInfoAsync(3, &Info, OnInfo), WPAD_ERR_NONE);
  KPADRead(3, &r, 1);
  EXPECT_EQ(s_InfoResults, (std::vector<int32_t>{200, 300 + WPAD_ERR_NO_CONTROLLER}));
  // The flag was true from channel 2, so false here proves that the record was cleared.
  EXPECT_FALSE(Info.lowBat);
  // A channel out of range and a null record are refused at once by the return value.
  EXPECT_EQ(WPADGetInfoAsync(4, &Info, OnInfo), WPAD_ERR_NO_CONTROLLER);
  EXPECT_EQ(WPADGetInfoAsync(0, nullptr, OnInfo), WPAD_ERR_NO_CONTROLLER);
}

TEST_F(KPADChannels, MotorAndDisconnection) {
  WPADControlMotor(1, WPAD_MOTOR_RUMBLE);
  WPADControlMotor(1, WPAD_MOTOR_RUMBLE);
  EXPECT_TRUE(HostWPADGetMotor(1));
  WPADControlMotor(1, WPAD_MOTOR_STOP);
  EXPECT_FALSE(HostWPADGetMotor(1));
  // Calls are counted even when they change nothing: two starts and a stop make 3.
  EXPECT_EQ(HostWPADGetMotorCalls(1), 3u);
  EXPECT_EQ(HostWPADGetMotorCalls(2), 0u);
  // Channel 0 (keyboard and mouse) is always there, until it is refused.
  uint32_t Type = 0;
  EXPECT_EQ(WPADProbe(0, &Type), WPAD_ERR_NONE);
  EXPECT_EQ(Type, WPAD_DEV_REMOTE);
  WPADDisconnect(0);
  KPADStatus r;
  EXPECT_EQ(KPADRead(0, &r, 1), 0);
  // Once refused, channel 0 answers like the unconnected channel 1 and the invalid channel -1.
  EXPECT_EQ(WPADProbe(0, &Type), WPAD_ERR_NO_CONTROLLER);
  EXPECT_EQ(WPADProbe(1, &Type), WPAD_ERR_NO_CONTROLLER);
  EXPECT_EQ(WPADProbe(-1, &Type), WPAD_ERR_NO_CONTROLLER);
}

namespace {

// ---------------------------------------------------------------------------
// Host sources through the window's events
// ---------------------------------------------------------------------------
void Send(SDL_Event& e) { HostInputHandleEvent(&e); }

void WindowSize(int32_t Width, int32_t Height) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = Width;
  e.window.data2 = Height;
  Send(e);
}
void MouseAt(int32_t X, int32_t Y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = X;
  e.motion.y = Y;
  Send(e);
}
// The position travels with the button event, as SDL delivers it, and not through a motion event
// before it.
void MouseButton(uint8_t Button, bool bDown, int32_t X, int32_t Y) {
  SDL_Event e{};
  e.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = Button;
  e.button.x = X;
  e.button.y = Y;
  Send(e);
}
// Positive notches turn the wheel away from the user. The direction is set to normal so that the
// sign is not to be flipped.
void Wheel(int32_t Notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = Notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  Send(e);
}
// SDL reports a key's automatic repeat as another key-down with the repeat flag set, which is what
// bRepeat imitates.
void Key(SDL_Keycode Code, bool bDown, bool bRepeat = false) {
  SDL_Event e{};
  e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = Code;
  e.key.repeat = bRepeat ? 1 : 0;
  Send(e);
}
// SDL gives a device index when a controller is added and an instance id when it is removed. The
// tests use one number for both, and for the button and axis events too.
void Controller(uint32_t Type, int32_t Which) {
  SDL_Event e{};
  e.type = Type;
  e.cdevice.which = Which;
  Send(e);
}
void PadButton(int32_t Which, uint8_t Button, bool bDown) {
  SDL_Event e{};
  e.type = bDown ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = Which;
  e.cbutton.button = Button;
  Send(e);
}
void PadAxis(int32_t Which, uint8_t Axis, int16_t Value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = Which;
  e.caxis.axis = Axis;
  e.caxis.value = Value;
  Send(e);
}

// Wide screen and squash are global settings, so both are put into a known state before a test and
// again after it. m_Input is a member and so outlives the destructor's body.
class KPADHostEvents : public ::testing::Test {
 protected:
  KPADHostEvents() {
    TestSettings_SetWideScreen(false);
    MSScreen_EnableWideScreenSquash(true);
  }
  ~KPADHostEvents() override {
    TestSettings_SetWideScreen(false);
    MSScreen_EnableWideScreenSquash(true);
  }
  // What the game sees for a user, with actions and screen coordinates; Status gives the channel's
  // remote sample underneath.
  const tQFInput::tReadData& Read(int32_t User) { return m_Input.Read(User); }
  const KPADStatus& Status(int32_t Channel) { return *m_Input.Manager()->m_pMSInput->GetKPadStatus(Channel); }

  InputFixture m_Input;
};

}  // namespace

TEST_F(KPADHostEvents, MouseAtOneToOneIsItsOwnPixel) {
  WindowSize(640, 480);
  const int32_t Points[][2] = {{0, 0}, {639, 479}, {320, 240}, {17, 400}};
  for (const auto& P : Points) {
    MouseAt(P[0], P[1]);
    // An event is only noted when it arrives; the new position can be read after the next poll.
    m_Input.Poll();
    ASSERT_TRUE(Read(0).m_ValidCursorRead);
    EXPECT_NEAR(Read(0).m_XCursor, P[0], 1e-3f);
    EXPECT_NEAR(Read(0).m_YCursor, P[1], 1e-3f);
  }
  // The mouse leaves the window: off the picture.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_LEAVE;
  Send(e);
  m_Input.Poll();
  EXPECT_FALSE(Read(0).m_ValidCursorRead);
}

TEST_F(KPADHostEvents, PillarboxBarsAreOffThePicture) {
  // 720 * 4 / 3 = 960, and (1280 - 960) / 2 = 160 columns remain on each side. The picture covers
  // columns 160 to 1119, so 100 and 1200 fall on the bars.
  WindowSize(1280, 720);  // the 4:3 picture is 960 wide from column 160
  MouseAt(100, 300);
  m_Input.Poll();
  EXPECT_FALSE(Read(0).m_ValidCursorRead);
  MouseAt(1200, 300);
  m_Input.Poll();
  EXPECT_FALSE(Read(0).m_ValidCursorRead);
  // The picture's edge columns lie a third of a screen pixel beyond the
  // screen's (960 columns show 640 pixels): the pointer stops at the edge.
  MouseAt(160, 0);
  m_Input.Poll();
  ASSERT_TRUE(Read(0).m_ValidCursorRead);
  EXPECT_NEAR(Read(0).m_XCursor, 0.0f, 1e-3f);
  EXPECT_NEAR(Read(0).m_YCursor, 0.0f, 1e-3f);
  MouseAt(1119, 719);
  m_Input.Poll();
  ASSERT_TRUE(Read(0).m_ValidCursorRead);
  EXPECT_NEAR(Read(0).m_XCursor, 639.0f, 1e-3f);
  EXPECT_NEAR(Read(0).m_YCursor, 479.0f, 1e-3f);
  MouseAt(640, 360);  // the picture's middle
  m_Input.Poll();
  // Column 640 is 480 into the picture. The half takes the pixel's centre before scaling and is
  // removed again afterwards: 480.5 * 2 / 3 - 0.5, about 319.83.
  EXPECT_NEAR(Read(0).m_XCursor, 480.5f * 640.0f / 960.0f - 0.5f, 1e-3f);
  EXPECT_NEAR(Read(0).m_YCursor, 360.5f * 480.0f / 720.0f - 0.5f, 1e-3f);
}

// With 16:9 output and the squash on, 2D drawing spreads 4/3 of the screen's
// width over the picture: the cursor drawn there lies under the mouse.
TEST_F(KPADHostEvents, SquashedCursorLiesUnderTheMouse) {
  ScopedGX GX(HostGXBackendKind::Recording, &GXNtsc480IntDf);
  ScopedTestScreen Screen(GXNtsc480IntDf);
  TestCamera_MakeIdentityCurrent();
  TestSettings_SetWideScreen(true);
  MSScreen_EnableWideScreenSquash(true);
  // A 16:9 window, so the picture fills it without bars.
  WindowSize(640, 360);
  // This poll has to come before the first position is read, or the mouse would still be mapped
  // with the old span.
  m_Input.Poll();  // the back end tells the layer the pointer's span
  MouseAt(0, 180);
  m_Input.Poll();
  // The picture spans 640 * 4 / 3, about 853.33 units, of which 106.67 lie left of 0. Column 0
  // gives 0.5 * 4 / 3 - 0.5 - 106.67 = -106.5, and column 639 gives 745.5 in the same way.
  EXPECT_NEAR(Read(0).m_XCursor, -106.5f, 1e-3f);
  MouseAt(639, 180);
  m_Input.Poll();
  EXPECT_NEAR(Read(0).m_XCursor, 745.5f, 1e-3f);

  MSScreen_SetDirty();
  MSScreen_Set2D(true, true);
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  // The steps are chosen against the size: 71 * 9 = 639 reaches the last column exactly. Ten
  // columns and five rows make 50 points.
  for (int32_t Column = 0; Column < 640; Column += 71) {
    for (int32_t Row = 0; Row < 360; Row += 89) {
      MouseAt(Column, Row);
      m_Input.Poll();
      ASSERT_TRUE(Read(0).m_ValidCursorRead);
      // Drops the previous point, so that exactly one draw is left to look at.
      GX.Recording().Clear();
      GXBegin(GX_POINTS, GX_VTXFMT0, 1);
      GXPosition3f32(Read(0).m_XCursor, Read(0).m_YCursor, 0.0f);
      GXEnd();
      ASSERT_EQ(GX.Recording().draws.size(), 1u);
      const HostGXRecordedDraw& Draw = GX.Recording().draws[0];
      const float* v = Draw.vertices[0].pos;
      // Does the hardware's transform by hand: the recorded 3 by 4 position matrix takes the
      // vertex to eye space.
      float Eye[3];
      for (int32_t i = 0; i < 3; ++i)
        Eye[i] = Draw.posMtx[i][0] * v[0] + Draw.posMtx[i][1] * v[1] + Draw.posMtx[i][2] * v[2] + Draw.posMtx[i][3];
      // The 2D projection is orthographic, so a scale and an offset are enough and nothing is
      // divided by the depth.
      const float Ndc[2] = {Draw.projection[0][0] * Eye[0] + Draw.projection[0][3],
                            Draw.projection[1][1] * Eye[1] + Draw.projection[1][3]};
      // Picture pixels: the mouse's column and row of the 640 × 360 picture
      // (the frame buffer's 480 rows shown 360 high).
      const float PictureX = (Ndc[0] + 1.0f) * 0.5f * 640.0f;
      // Rows count downwards while the projected y points up, hence the reversed sign.
      const float PictureY = (1.0f - Ndc[1]) * 0.5f * 360.0f;
      // Compared with the pixel's centre, within one picture pixel.
      EXPECT_NEAR(PictureX, Column + 0.5f, 1.0f) << Column << ", " << Row;
      EXPECT_NEAR(PictureY, Row + 0.5f, 1.0f) << Column << ", " << Row;
    }
  }
}

TEST_F(KPADHostEvents, MouseModeCursorFollowsTheSamePoint) {
  tQFCursorI* pCursor = static_cast<tQFCursorI*>(tQFCursor::Get());
  // Bound to no user, the cursor follows the mouse.
  pCursor->SetUser(-1);
  WindowSize(960, 720);
  const int32_t Points[][2] = {{1, 1}, {959, 719}, {481, 333}, {5, 700}};
  for (const auto& P : Points) {
    MouseAt(P[0], P[1]);
    m_Input.Poll();
    // The cursor takes what the input poll has just produced, so the two polls have to keep this
    // order.
    pCursor->Poll();
    float X = 0.0f, Y = 0.0f;
    pCursor->GetPosition(X, Y);
    EXPECT_TRUE(pCursor->GetInside());
    EXPECT_FLOAT_EQ(X, Read(0).m_XCursor) << P[0];
    EXPECT_FLOAT_EQ(Y, Read(0).m_YCursor) << P[1];
  }
  // A click between two polls is held for one poll.
  MouseButton(SDL_BUTTON_LEFT, true, 400, 300);
  MouseButton(SDL_BUTTON_LEFT, false, 400, 300);
  m_Input.Poll();
  pCursor->Poll();
  // Both bits have to be set; they are the ones that KPAD_BUTTON_A sets in m_Pressed.
  EXPECT_EQ(pCursor->GetButtons() & 0x400010u, 0x400010u);
  m_Input.Poll();
  pCursor->Poll();
  EXPECT_EQ(pCursor->GetButtons() & 0x400010u, 0u);
  // Held over polls, then let go.
  MouseButton(SDL_BUTTON_RIGHT, true, 400, 300);
  m_Input.Poll();
  pCursor->Poll();
  m_Input.Poll();
  pCursor->Poll();
  EXPECT_TRUE(pCursor->GetButtons() & tQFInput::ACTION_BUTTON2);
  // A release is handed over as the bits to clear, which the cursor drops
  // after the poll that hears of it.
  MouseButton(SDL_BUTTON_RIGHT, false, 400, 300);
  m_Input.Poll();
  pCursor->Poll();
  // The second pair of polls is needed: the first one only brings the bits to clear.
  m_Input.Poll();
  pCursor->Poll();
  EXPECT_FALSE(pCursor->GetButtons() & tQFInput::ACTION_BUTTON2);
  // The wheel: two notches down.
  Wheel(-2);
  m_Input.Poll();
  pCursor->Poll();
  EXPECT_TRUE(pCursor->GetButtons() & tQFInput::ACTION_BUTTON7);
  // The sign is turned round: SDL's -2 reads as 2 on the cursor.
  EXPECT_FLOAT_EQ(pCursor->GetMouseWheel(), 2.0f);
  // Off the picture.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_LEAVE;
  Send(e);
  m_Input.Poll();
  pCursor->Poll();
  EXPECT_FALSE(pCursor->GetInside());
}

TEST_F(KPADHostEvents, KeysAreRemoteButtons) {
  // Several keys may share a button, such as Return and Space. Keys with 0 have no button and must
  // leave the sample empty.
  const struct {
    SDL_Keycode m_Key;
    uint32_t m_Button;
  } Keys[] = {{SDLK_RETURN, KPAD_BUTTON_A}, {SDLK_SPACE, KPAD_BUTTON_A},    {SDLK_BACKSPACE, KPAD_BUTTON_B},
              {SDLK_1, KPAD_BUTTON_1},      {SDLK_2, KPAD_BUTTON_2},        {SDLK_LEFT, KPAD_BUTTON_LEFT},
              {SDLK_RIGHT, KPAD_BUTTON_RIGHT}, {SDLK_UP, KPAD_BUTTON_UP},   {SDLK_DOWN, KPAD_BUTTON_DOWN},
              {SDLK_MINUS, KPAD_BUTTON_MINUS}, {SDLK_KP_MINUS, KPAD_BUTTON_MINUS}, {SDLK_PLUS, KPAD_BUTTON_PLUS},
              {SDLK_KP_PLUS, KPAD_BUTTON_PLUS}, {SDLK_ESCAPE, KPAD_BUTTON_HOME}, {SDLK_HOME, KPAD_BUTTON_HOME},
              {SDLK_z, KPAD_BUTTON_Z},
              {SDLK_c, KPAD_BUTTON_C},      {SDLK_F5, 0},                   {SDLK_x, 0}};
  for (const auto& K : Keys) {
    Key(K.m_Key, true);
    m_Input.Poll();
    EXPECT_EQ(Status(0).hold, K.m_Button) << K.m_Key;
    // Let go before the next key, so that the following check sees a single button and not a sum.
    Key(K.m_Key, false);
    m_Input.Poll();
    EXPECT_EQ(Status(0).hold, 0u) << K.m_Key;
  }
  // Mouse buttons too.
  WindowSize(640, 480);
  MouseButton(SDL_BUTTON_MIDDLE, true, 10, 10);
  m_Input.Poll();
  EXPECT_EQ(Status(0).hold, KPAD_BUTTON_1);
  MouseButton(SDL_BUTTON_MIDDLE, false, 10, 10);
}

namespace {

// The window's typing keys while the text-input kit is open.
class TextInputKitEvents : public KPADHostEvents {
 protected:
  static void* Alloc(MEMAllocator*, uint32_t Size) { return std::malloc(Size); }
  static void Free(MEMAllocator*, void* p) { std::free(p); }
  // Called by the test and not by the constructor, because the fatal assertions return from the
  // function and a constructor does not allow that.
  void Open() {
    // Static because the allocator keeps a pointer to the table for as long as the kit uses it.
    static const MEMAllocatorFunc s_Funcs = {Alloc, Free};
    m_Allocator = {&s_Funcs, nullptr, 0, 0};
    m_pHKB = textinput::input::HKBManager::GetInstance();
    ASSERT_TRUE(m_pHKB->Initialize(m_Work, sizeof(m_Work)));
    m_pKit = new textinput::extend::memo::Manager(&m_Allocator, nullptr, &m_Observer);
    HostSetReportQuiet(true);
    ASSERT_TRUE(m_pKit->create());
    HostSetReportQuiet(false);
    m_pKit->limitStringLength(12);
    m_pKit->changeState(1);
  }
  // The kit goes before the keyboard manager that feeds it. A test that did not get as far as Open
  // leaves both pointers null.
  ~TextInputKitEvents() override {
    delete m_pKit;
    if (m_pHKB) m_pHKB->Terminate();
  }
  // One frame of the kit's input.
  void KitFrame() {
    // The manager collects the keys first; the kit then takes them from it in the same frame.
    m_pHKB->Update();
    m_pKit->updateInput(m_pHKB);
  }
  void TextEvent(const char* pText) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event starts zeroed and the copy leaves out the last byte, so the text stays terminated
    // even when it is cut.
    std::strncpy(e.text.text, pText, sizeof(e.text.text) - 1);
    Send(e);
  }
  struct tObserver : textinput::EventObserver {
    int32_t m_OK = 0;
    void onOK() override { ++m_OK; }
  } m_Observer;
  alignas(32) uint8_t m_Work[textinput::input::HKBManager::WORK_SIZE] = {};
  MEMAllocator m_Allocator{};
  textinput::input::HKBManager* m_pHKB = nullptr;
  textinput::extend::memo::Manager* m_pKit = nullptr;
};

}  // namespace

TEST_F(TextInputKitEvents, TypingKeysReachTheOpenKitAndPressNoButton) {
  Open();
  // Characters come as SDL text events, separately from the key events.
  TextEvent("Orb");
  KitFrame();
  EXPECT_EQ(std::u16string(m_pKit->getWCString()), u"Orb");
  // Backspace deletes without pressing B; a letter's key presses nothing.
  Key(SDLK_BACKSPACE, true);
  Key(SDLK_z, true);
  m_Input.Poll();
  KitFrame();
  // One letter is gone and no z was added, since a key-down alone carries no text.
  EXPECT_EQ(std::u16string(m_pKit->getWCString()), u"Or");
  EXPECT_EQ(Status(0).hold, 0u);
  Key(SDLK_BACKSPACE, false);
  Key(SDLK_z, false);
  // The arrows keep their buttons.
  Key(SDLK_LEFT, true);
  m_Input.Poll();
  EXPECT_EQ(Status(0).hold, KPAD_BUTTON_LEFT);
  // Released without a poll of its own; the poll after Return has been let go takes in both.
  Key(SDLK_LEFT, false);
  // Enter is OK.
  Key(SDLK_RETURN, true);
  KitFrame();
  EXPECT_EQ(m_Observer.m_OK, 1);
  Key(SDLK_RETURN, false);
  m_Input.Poll();
  // Closed, Backspace and Enter are B and A again, and text goes nowhere.
  m_pKit->changeState(1);
  TextEvent("x");
  KitFrame();
  // The text event sent after closing has changed nothing.
  EXPECT_EQ(std::u16string(m_pKit->getWCString()), u"Or");
  Key(SDLK_BACKSPACE, true);
  m_Input.Poll();
  EXPECT_EQ(Status(0).hold, KPAD_BUTTON_B);
  Key(SDLK_BACKSPACE, false);
  Key(SDLK_RETURN, true);
  m_Input.Poll();
  EXPECT_EQ(Status(0).hold, KPAD_BUTTON_A);
  Key(SDLK_RETURN, false);
  m_Input.Poll();
}

TEST_F(KPADHostEvents, AKeyHeldWithRepeatsIsOnePress) {
  Key(SDLK_RETURN, true);
  // Five repeats before the first poll must melt into the one press.
  for (int32_t i = 0; i < 5; ++i) Key(SDLK_RETURN, true, true);
  m_Input.Poll();
  EXPECT_EQ(Status(0).hold, KPAD_BUTTON_A);
  EXPECT_EQ(Status(0).trig, KPAD_BUTTON_A);
  EXPECT_EQ(Status(0).release, 0u);
  for (int32_t Frame = 0; Frame < 3; ++Frame) {
    for (int32_t i = 0; i < 4; ++i) Key(SDLK_RETURN, true, true);
    m_Input.Poll();
    EXPECT_EQ(Status(0).hold, KPAD_BUTTON_A);
    EXPECT_EQ(Status(0).trig, 0u) << "no new press while it repeats";
    // m_Pressed lists what is held, so it stays set while trig, the new press, has gone back to 0.
    EXPECT_EQ(Read(0).m_Pressed, 0x400010u);
  }
  Key(SDLK_RETURN, false);
  m_Input.Poll();
  EXPECT_EQ(Status(0).hold, 0u);
  EXPECT_EQ(Status(0).release, KPAD_BUTTON_A);
}

TEST_F(KPADHostEvents, WheelNotchesArePressesOfMinusAndPlus) {
  Wheel(1);
  m_Input.Poll();
  EXPECT_EQ(Read(0).m_Pressed, static_cast<uint32_t>(tQFInput::ACTION_WINGRIGHT));
  m_Input.Poll();
  // A notch has no key-up of its own, so its press must end by itself by the next poll.
  EXPECT_EQ(Read(0).m_Pressed, 0u);
  Wheel(-3);
  KPADStatus r[KPAD_MAX_READ_BUFS];
  // Read from the channel directly, because the separate samples within one read have to be
  // counted.
  const int32_t n = KPADRead(0, r, KPAD_MAX_READ_BUFS);
  int32_t Presses = 0;
  // Counts new presses and not held samples. Three notches without releases between them would
  // look like one long press.
  for (int32_t i = 0; i < n; ++i) Presses += (r[i].trig & KPAD_BUTTON_MINUS) ? 1 : 0;
  EXPECT_EQ(Presses, 3) << "one press and release per notch";
}

TEST_F(KPADHostEvents, GameControllersTakeTheirChannels) {
  // Replaces the running time, so that the distance the stick moves the pointer does not depend on
  // how fast the test runs.
  FakeClock Clock;
  Controller(SDL_CONTROLLERDEVICEADDED, 11);  // joins the keyboard on channel 0
  Controller(SDL_CONTROLLERDEVICEADDED, 12);  // channel 1
  Controller(SDL_CONTROLLERDEVICEADDED, 13);
  Controller(SDL_CONTROLLERDEVICEADDED, 14);
  Controller(SDL_CONTROLLERDEVICEADDED, 15);  // a fifth is ignored
  m_Input.Poll();
  for (int32_t Channel = 0; Channel < 4; ++Channel)
    EXPECT_TRUE(m_Input.Manager()->GetPort(Channel)->IsDeviceConnected()) << Channel;
  EXPECT_EQ(Status(1).dev_type, WPAD_DEV_STICK_EXTENSION);

  const struct {
    uint8_t m_Button;
    uint32_t m_Remote;
  } Buttons[] = {{SDL_CONTROLLER_BUTTON_A, KPAD_BUTTON_A},          {SDL_CONTROLLER_BUTTON_B, KPAD_BUTTON_B},
                 {SDL_CONTROLLER_BUTTON_X, KPAD_BUTTON_1},          {SDL_CONTROLLER_BUTTON_Y, KPAD_BUTTON_2},
                 {SDL_CONTROLLER_BUTTON_START, KPAD_BUTTON_2},      {SDL_CONTROLLER_BUTTON_BACK, KPAD_BUTTON_HOME},
                 {SDL_CONTROLLER_BUTTON_GUIDE, KPAD_BUTTON_HOME},   {SDL_CONTROLLER_BUTTON_DPAD_UP, KPAD_BUTTON_UP},
                 {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KPAD_BUTTON_MINUS},
                 {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KPAD_BUTTON_PLUS}};
  for (const auto& B : Buttons) {
    PadButton(12, B.m_Button, true);
    m_Input.Poll();
    EXPECT_EQ(Status(1).hold, B.m_Remote) << static_cast<int>(B.m_Button);
    // No poll follows: the release is taken in together with the next button's press, and the next
    // check still finds that button alone.
    PadButton(12, B.m_Button, false);
  }
  // The triggers are axes and not buttons; 30000 of 32767 is far enough to count as pressed.
  PadAxis(12, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
  PadAxis(12, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  m_Input.Poll();
  EXPECT_EQ(Status(1).hold, KPAD_BUTTON_Z | KPAD_BUTTON_C);
  EXPECT_EQ(Read(1).m_Pressed, tQFInput::ACTION_BUTTON6 | tQFInput::ACTION_BUTTON7);
  PadAxis(12, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
  PadAxis(12, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  // The left stick is the extension's stick.
  PadAxis(12, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  m_Input.Poll();
  EXPECT_FLOAT_EQ(Read(1).m_YOffset, 1.0f) << "up, y positive";
  PadAxis(12, SDL_CONTROLLER_AXIS_LEFTY, 0);

  // The right stick moves the channel's own pointer: full deflection crosses
  // the picture in 1.5 s.
  const KPADVec2 Start = HostKPADGetControllerPointer(1);
  EXPECT_EQ(Start.x, 0.0f);
  EXPECT_EQ(Start.y, 0.0f);
  m_Input.Poll();
  PadAxis(12, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  // Steps of 1/120 s. The pointer runs from -1 to 1, so at 2 units in 1.5 s it covers 0.5 in the
  // first 45 steps (0.375 s) and 1.0 in 90.
  const OSTime Step = OS_TIMER_CLOCK / 120;
  for (int32_t i = 1; i <= 90; ++i) {
    Clock.AdvanceTicks(Step);
    m_Input.Poll();
    if (i == 45) {
      EXPECT_NEAR(HostKPADGetControllerPointer(1).x, 0.5f, 0.5f * 0.02f) << "a quarter of the width";
    }
  }
  EXPECT_NEAR(HostKPADGetControllerPointer(1).x, 1.0f, 0.02f) << "half the width in 0.75 s";
  EXPECT_TRUE(Read(1).m_ValidCursorRead);
  // A pointer at 1.0 is the right edge, pixel 639.
  EXPECT_NEAR(Read(1).m_XCursor, 639.0f, 639.0f * 0.02f);
  PadAxis(12, SDL_CONTROLLER_AXIS_RIGHTX, 0);

  // A removed controller's channel goes on the 62nd empty poll; channel 0
  // (the keyboard) stays.
  Controller(SDL_CONTROLLERDEVICEREMOVED, 12);
  Controller(SDL_CONTROLLERDEVICEREMOVED, 11);
  // Counted exactly: after 61 polls the channel must still be there, and one more takes it away.
  for (int32_t Poll = 1; Poll <= 61; ++Poll) m_Input.Poll();
  EXPECT_TRUE(m_Input.Manager()->GetPort(1)->IsDeviceConnected());
  m_Input.Poll();
  EXPECT_FALSE(m_Input.Manager()->GetPort(1)->IsDeviceConnected());
  EXPECT_TRUE(m_Input.Manager()->GetPort(0)->IsDeviceConnected());
  EXPECT_TRUE(m_Input.Manager()->GetPort(2)->IsDeviceConnected());
  // New controllers take the lowest free channels: 0 (beside the keyboard)
  // and 1.
  Controller(SDL_CONTROLLERDEVICEADDED, 16);
  Controller(SDL_CONTROLLERDEVICEADDED, 17);
  m_Input.Poll();
  // The keyboard kept channel 0 alive, so the connection alone would prove nothing; the device
  // type shows that the new controller joined it.
  EXPECT_EQ(Status(0).dev_type, WPAD_DEV_STICK_EXTENSION);
  EXPECT_TRUE(m_Input.Manager()->GetPort(1)->IsDeviceConnected());
}

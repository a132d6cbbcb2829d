// The console back end: connection and removal of the remote channels, the
// merge of a poll's samples, the pointer, sticks and buttons of a port, the
// rumble step, the battery information and the connection events.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/KPAD.h"
#include "Platform/WPAD.h"
#include "QFCallBack/QFCallBack.h"
#include "QFInput/MSInput.h"
#include "QFInput/QFInputI.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFScreen/WII/MSScreenHomeMenuState.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "Support/Fakes/FakeEntryNeighbours.h"
#include "Support/InputFixture.h"
#include "Support/TestSettings.h"

namespace {

// Holds copies taken by value, in order of arrival. The fixture empties it after its own first
// poll, so index 0 is the first event a test causes.
std::vector<tQFInput::tEventData> s_Events;
int32_t RecordEvent(void* pSystemData, void*) {
  s_Events.push_back(*static_cast<const tQFInput::tEventData*>(pSystemData));
  return 0;
}
// The list passes the channel number itself in the pointer argument, not an address, so
// OfferDevice converts it back to an integer and must not dereference it.
std::vector<intptr_t> s_Offered;
// OfferDevice returns this: 0 accepts the offered remote, 1 turns it down.
int32_t s_Refuse = 0;
int32_t OfferDevice(void* pSystemData, void*) {
  s_Offered.push_back(reinterpret_cast<intptr_t>(pSystemData));
  return s_Refuse;
}

// The recorders above are file-wide, and the screen settings and the device callback list are
// global too. Constructor and destructor therefore both put state back, so that no test depends on
// which one ran before it.
class MSInputBackEnd : public ::testing::Test {
 protected:
  MSInputBackEnd() {
    FakeNeighbours_Reset();
    s_Events.clear();
    s_Offered.clear();
    s_Refuse = 0;
    m_Input.Manager()->GetCallBackList()->AddFn(RecordEvent, nullptr);
    // Channel 0 (the keyboard and mouse, always there) connects at the first
    // poll: the tests start after it.
    m_Input.Poll();
    // Drops the insertion event of channel 0, so that the tests can compare the size of s_Events
    // with exact counts.
    s_Events.clear();
  }
  ~MSInputBackEnd() override {
    // One test adds OfferDevice, but the removal is done for all of them here, where it also runs
    // if that test stops early at a failed ASSERT.
    g_QFCB_InputDeviceConnected.RemoveFn(OfferDevice, nullptr);
    TestSettings_SetWideScreen(false);
    MSScreen_EnableWideScreenSquash(true);
    FakeNeighbours_Reset();
  }

  tMSInput* Back() { return m_Input.Manager()->m_pMSInput; }
  tPortI* Port(int32_t n) { return Back()->GetPort(n); }
  const tQFInput::tReadData& Read(int32_t User) { return m_Input.Read(User); }
  // All samples of one call are waiting when the next poll reads the channel, so a list of two or
  // more exercises the merge and the skipping inside a single poll.
  void Inject(int32_t Channel, const std::vector<KPADStatus>& Samples) {
    HostKPADInject(Channel, Samples.data(), static_cast<uint32_t>(Samples.size()));
  }
  // The pointer of channel 0 at pos (X, Y), read as user 0's cursor.
  void PointerAt(float X, float Y, bool bValid = true) {
    KPADStatus k = InputFixture::Resting();
    k.pos = KPADVec2{X, Y};
    k.dpd_valid_fg = bValid ? 1 : 0;
    HostKPADInject(0, &k, 1);
    m_Input.Poll();
  }

  InputFixture m_Input;
  AssertRecorder m_Asserts;
};

}  // namespace

// Silence alone takes a channel away: empty polls 1 to 61 keep the port connected with its old
// record, and the 62nd removes the device, clears the record and reports the removal.
TEST_F(MSInputBackEnd, ChannelIsRemovedOnTheSixtySecondEmptyPoll) {
  m_Input.Press(2, KPAD_BUTTON_B);
  m_Input.Poll();
  ASSERT_TRUE(Port(2)->IsDeviceConnected());
  EXPECT_EQ(Port(2)->m_DeviceType, MSINPUT_DEVICE_REMOTE);
  EXPECT_EQ(Back()->m_PadErr[2], 0);
  // Channel 3 has delivered nothing yet. Its code differs both from the 0 of a working channel and
  // from the -1 that a removed one gets below.
  EXPECT_EQ(Back()->m_PadErr[3], MSINPUT_PADERR_UNSEEN);
  ASSERT_EQ(s_Events.size(), 1u);
  EXPECT_EQ(s_Events[0].m_PortInsertion, 1u << 2);
  EXPECT_EQ(s_Events[0].m_UserInsertion, 1u << 2);

  HostKPADSetConnected(2, false);  // no more samples
  for (int32_t Poll = 1; Poll <= 61; ++Poll) {
    m_Input.Poll();
    ASSERT_TRUE(Port(2)->IsDeviceConnected()) << "empty poll " << Poll;
    EXPECT_EQ(Read(2).m_Pressed, tQFInput::ACTION_BUTTON2 | tQFInput::ACTION_BACK) << "the last state repeats";
  }
  EXPECT_EQ(s_Events.size(), 1u);
  m_Input.Poll();
  EXPECT_FALSE(Port(2)->IsDeviceConnected());
  EXPECT_EQ(Back()->m_PadErr[2], -1);
  // The comparison covers the whole structure byte by byte, so a value left behind in any field of
  // the record fails the test.
  const KPADStatus Cleared{};
  EXPECT_EQ(std::memcmp(Back()->GetKPadStatus(2), &Cleared, sizeof(Cleared)), 0);
  ASSERT_EQ(s_Events.size(), 2u);
  EXPECT_EQ(s_Events[1].m_PortRemoval, 1u << 2);
  EXPECT_EQ(s_Events[1].m_UserRemoval, 1u << 2);
  EXPECT_EQ(s_Events[1].m_PortInsertion, 0u);
  EXPECT_EQ(Read(2).m_Pressed, 0u);
  EXPECT_FALSE(m_Input.User(2)->IsInputConnected());
  // The count of empty polls stops at its largest value instead of wrapping.
  Back()->m_NumBadReads[2] = INT32_MAX;
  // The channel is still silent, so this poll would count once more; adding one to INT32_MAX
  // overflows a signed integer, which is undefined.
  m_Input.Poll();
  EXPECT_EQ(Back()->m_NumBadReads[2], INT32_MAX);
}

TEST_F(MSInputBackEnd, APressBetweenPollsIsSeenForOneFrame) {
  m_Input.Connect(0);
  KPADStatus Down = InputFixture::Resting(), Up = InputFixture::Resting();
  Down.hold = KPAD_BUTTON_A;
  // Both samples fall into one poll and the later one is already released. Looking at the newest
  // sample alone would lose the press; the merged record carries press and release together.
  Inject(0, {Down, Up});
  m_Input.Poll();
  // Button A raises two actions at once, hence two bits in the mask.
  EXPECT_EQ(Read(0).m_Pressed, 0x400010u);
  EXPECT_EQ(Back()->GetKPadStatus(0)->trig, KPAD_BUTTON_A);
  EXPECT_EQ(Back()->GetKPadStatus(0)->release, KPAD_BUTTON_A);
  m_Input.Poll();
  EXPECT_EQ(Read(0).m_Pressed, 0u);
}

// START does not pass through the mapping table: user 1 loses BUTTON5 by having its entry emptied,
// yet still gets START from the same button.
TEST_F(MSInputBackEnd, HomeIsStartWhateverTheMapping) {
  m_Input.Press(0, KPAD_BUTTON_HOME);
  m_Input.Press(1, KPAD_BUTTON_HOME);
  tQFInput::tMappingArray Mapping = *m_Input.User(1)->GetMapping();
  Mapping.m_Map[tQFInput::INDEX_BUTTON5].m_ID = tQFInput::ID_NONE;
  m_Input.User(1)->SetMapping(Mapping);
  m_Input.Poll();
  EXPECT_EQ(Read(0).m_Pressed, tQFInput::ACTION_START | tQFInput::ACTION_BUTTON5);
  // Pins the numeric values as well: 0x10000 and 0x100 together give 0x10100, so renumbering the
  // enumeration shows up here.
  EXPECT_EQ(Read(0).m_Pressed, 0x10100u);
  EXPECT_EQ(Read(1).m_Pressed, static_cast<uint32_t>(tQFInput::ACTION_START));
}

TEST_F(MSInputBackEnd, HomeMenuEmptiesEveryRecordAndKeepsTheChannels) {
  m_Input.ConnectAll();
  MSHomeMenu::s_bHomeMenuActive = true;  // the driver's flag, through its test access
  for (int32_t Channel = 0; Channel < 4; ++Channel) m_Input.Press(Channel, KPAD_BUTTON_A);
  // 70 polls are more than the 62 empty ones that remove a channel, so the check below proves that
  // time spent in the menu does not count towards removal.
  for (int32_t Poll = 0; Poll < 70; ++Poll) m_Input.Poll();
  for (int32_t User = 0; User < tQFInput::NUM_USERS; ++User) {
    const tQFInput::tReadData& r = Read(User);
    EXPECT_EQ(r.m_Pressed, 0u) << User;
    EXPECT_FALSE(r.m_ValidCursorRead) << User;
    EXPECT_FALSE(r.IsHardwarePointer()) << User;
  }
  for (int32_t Channel = 0; Channel < 4; ++Channel) EXPECT_TRUE(Port(Channel)->IsDeviceConnected()) << Channel;
  MSHomeMenu::s_bHomeMenuActive = false;  // the driver's flag, through its test access
  // The buttons pressed during the menu are still held, so the first poll after it reports them
  // without a new press.
  m_Input.Poll();
  EXPECT_EQ(Read(3).m_Pressed, 0x400010u);
}

// Positions from -1 to 1 span the first to the last pixel: x = (pos + 1) / 2 * 639, so 0 gives
// 319.5. The last case lies outside that range and is held at the edges, 2 at 639 and -3 at 0.
TEST_F(MSInputBackEnd, PointerInScreenPixels) {
  const struct {
    float m_X, m_Y, m_ScreenX, m_ScreenY;
  } Cases[] = {{-1.0f, -1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 639.0f, 479.0f}, {0.0f, 0.0f, 319.5f, 239.5f},
               {2.0f, -3.0f, 639.0f, 0.0f}};
  for (const auto& C : Cases) {
    PointerAt(C.m_X, C.m_Y);
    const tQFInput::tReadData& r = Read(0);
    EXPECT_TRUE(r.m_ValidCursorRead);
    EXPECT_NEAR(r.m_XCursor, C.m_ScreenX, 1e-3f) << C.m_X;
    EXPECT_NEAR(r.m_YCursor, C.m_ScreenY, 1e-3f) << C.m_Y;
  }
  TestSettings_SetWideScreen(true);
  MSScreen_EnableWideScreenSquash(true);
  PointerAt(1.0f, 0.0f);
  // The span grows by 4/3 about the centre: 640 * 4/3 = 853.333 pixels, starting at 320 - 426.667
  // = -106.667. Its last pixel is -106.667 + 852.333 = 745.667, beyond the 639 of the normal span.
  EXPECT_NEAR(Read(0).m_XCursor, 745.667f, 1e-2f);
  MSScreen_EnableWideScreenSquash(false);
  PointerAt(1.0f, 0.0f);
  EXPECT_NEAR(Read(0).m_XCursor, 639.0f, 1e-3f) << "without the squash the span is the screen's width";
  TestSettings_SetWideScreen(false);

  PointerAt(0.5f, 0.5f, false);
  EXPECT_FALSE(Read(0).m_ValidCursorRead);
  // An invalid pointer reads as a position far off the screen, not as the last good one, so code
  // that ignores m_ValidCursorRead hits nothing on screen.
  EXPECT_EQ(Read(0).m_XCursor, 2048.0f);
  EXPECT_EQ(Read(0).m_YCursor, 2048.0f);
  m_Input.User(0)->SetCursorRange(2.0f, 2.0f);
  PointerAt(0.5f, 0.5f, false);
  // The off-screen value is multiplied directly, 2048 * 2 = 4096. Scaling it about the centre like
  // a valid position would give (2048 - 320) * 2 + 320 = 3776.
  EXPECT_EQ(Read(0).m_XCursor, 4096.0f);
  EXPECT_EQ(Read(0).m_YCursor, 4096.0f);
  PointerAt(1.0f, 1.0f);
  // Pixel 639 lies 319 right of the centre 320, and 319 * 2 + 320 = 958. The result is past the
  // screen's edge, so the scaled cursor is not clamped again.
  EXPECT_NEAR(Read(0).m_XCursor, (319.5f - 0.5f) * 2.0f + 320.0f, 1e-3f) << "the range scales the offset";
}

TEST_F(MSInputBackEnd, SamplesSkippedByErrorOrType) {
  KPADStatus Error = InputFixture::Resting(), Other = InputFixture::Resting(), Good = InputFixture::Resting();
  Error.hold = KPAD_BUTTON_A;
  Error.wpad_err = -1;
  Other.hold = KPAD_BUTTON_B;
  Other.dev_type = 3;
  Good.hold = KPAD_BUTTON_1;
  // Had either of the first two samples counted, the actions of A or B would appear beside BUTTON3
  // in the mask.
  Inject(1, {Error, Other, Good});
  m_Input.Poll();
  EXPECT_EQ(Read(1).m_Pressed, static_cast<uint32_t>(tQFInput::ACTION_BUTTON3));

  // Every sample skipped: the record is cleared for the frame.
  Inject(1, {Error, Other});
  // Samples did arrive, so this is not an empty poll: the old press must not repeat, and the
  // device stays connected.
  m_Input.Poll();
  EXPECT_EQ(Read(1).m_Pressed, 0u);
  EXPECT_EQ(Back()->GetKPadStatus(1)->hold, 0u);
  EXPECT_TRUE(Port(1)->IsDeviceConnected());

  // No sample at all: the previous record repeats.
  Inject(1, {Good});
  m_Input.Poll();
  HostKPADSetConnected(1, false);
  m_Input.Poll();
  EXPECT_EQ(Read(1).m_Pressed, static_cast<uint32_t>(tQFInput::ACTION_BUTTON3));

  // The two-stick layout reads as centred sticks.
  KPADStatus Two = InputFixture::Resting();
  Two.dev_type = WPAD_DEV_TWO_STICKS;
  Two.ex_status.two_sticks.lstick = KPADVec2{1.0f, 1.0f};
  Two.ex_status.two_sticks.rstick = KPADVec2{-1.0f, 1.0f};
  Inject(1, {Two});
  m_Input.Poll();
  EXPECT_EQ(Read(1).m_XOffset, 0.0f);
  EXPECT_EQ(Read(1).m_YOffset, 0.0f);
  EXPECT_EQ(Read(1).m_XOffset2, 0.0f);
  EXPECT_EQ(Read(1).m_Pressed, 0u);
}

// Position, acceleration and distance are averaged, (1 + 3) / 2 = 2 for dist; acc_speed is summed,
// 0.1 + 0.2 = 0.3; held buttons are combined. The separate accelerations are also stored in sample
// order, so entry 1 is that of b.
TEST_F(MSInputBackEnd, MergeAveragesAndSums) {
  KPADStatus a = InputFixture::Resting(), b = InputFixture::Resting();
  a.pos = KPADVec2{0.0f, 0.0f};
  b.pos = KPADVec2{0.5f, 0.5f};
  a.acc_speed = 0.1f;
  b.acc_speed = 0.2f;
  a.acc = KPADVec3{1.0f, 0.0f, 0.0f};
  b.acc = KPADVec3{0.0f, 1.0f, 0.0f};
  a.dist = 1.0f;
  b.dist = 3.0f;
  a.hold = KPAD_BUTTON_A;
  b.hold = KPAD_BUTTON_B;
  Inject(3, {a, b});
  m_Input.Poll();
  const KPADStatus& k = *Back()->GetKPadStatus(3);
  EXPECT_FLOAT_EQ(k.pos.x, 0.25f);
  EXPECT_FLOAT_EQ(k.pos.y, 0.25f);
  EXPECT_FLOAT_EQ(k.acc_speed, 0.3f);
  EXPECT_FLOAT_EQ(k.acc.x, 0.5f);
  EXPECT_FLOAT_EQ(k.acc.y, 0.5f);
  EXPECT_FLOAT_EQ(k.dist, 2.0f);
  EXPECT_EQ(k.hold, KPAD_BUTTON_A | KPAD_BUTTON_B);
  EXPECT_EQ(Back()->m_NumStoredAccelerations[3], 2u);
  EXPECT_FLOAT_EQ(Back()->m_StoredAccelerations[3][1].Y, 1.0f);
}

// Four polls without the extension leave the flag set and the fifth clears it, so a brief gap in
// its samples does not read as unplugging.
TEST_F(MSInputBackEnd, ExtensionFlagOutlastsItsLastSampleByFourPolls) {
  m_Input.Connect(0);
  KPADStatus Stick = InputFixture::Resting();
  Stick.dev_type = WPAD_DEV_STICK_EXTENSION;
  Inject(0, {Stick});
  m_Input.Poll();
  EXPECT_TRUE(Port(0)->IsNunChukConnected());
  Inject(0, {InputFixture::Resting()});
  for (int32_t Poll = 1; Poll <= 4; ++Poll) {
    m_Input.Poll();
    EXPECT_TRUE(Port(0)->IsNunChukConnected()) << Poll;
  }
  m_Input.Poll();
  EXPECT_FALSE(Port(0)->IsNunChukConnected());
}

TEST_F(MSInputBackEnd, RumbleStep) {
  m_Input.Connect(0);
  m_Input.Poll();
  tPortI* p = Port(0);
  p->Vibrate(0.95f);
  m_Input.Poll();
  EXPECT_TRUE(HostWPADGetMotor(0)) << "above 0.9 the motor is on at once";
  EXPECT_EQ(HostWPADGetMotorCalls(0), 1u);
  m_Input.Poll();
  EXPECT_EQ(HostWPADGetMotorCalls(0), 1u) << "calls only on a change";
  p->Vibrate(0.05f);
  m_Input.Poll();
  EXPECT_FALSE(HostWPADGetMotor(0)) << "below 0.1 a running motor stops";
  EXPECT_EQ(HostWPADGetMotorCalls(0), 2u);

  p->Vibrate(0.5f);
  // Starts the level from zero, because the steps above may have left a remainder that would shift
  // the on and off pattern.
  p->m_fVibrateLevel = 0.0f;
  std::vector<bool> Motor;
  for (int32_t Poll = 0; Poll < 4; ++Poll) {
    m_Input.Poll();
    Motor.push_back(HostWPADGetMotor(0));
  }
  // Half intensity runs the motor on every second poll. It was already off, so the first poll
  // makes no call; the other three raise the count from 2 to 5.
  EXPECT_EQ(Motor, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(HostWPADGetMotorCalls(0), 5u) << "three calls in four polls";

  // A port without a device runs no rumble step.
  Port(3)->Vibrate(1.0f);
  // At 1.0 a connected port would start its motor at once, so a count of zero shows that the step
  // was skipped.
  m_Input.Poll();
  EXPECT_EQ(HostWPADGetMotorCalls(3), 0u);
#if !ORBIAN_RELEASE_BUILD
  p->Vibrate(1.5f);
  EXPECT_TRUE(m_Asserts.Contains("Vibration intensity 1.500000 is outside 0 to 1"));
#endif
}

TEST_F(MSInputBackEnd, BatteryInformationEveryThirtySeconds) {
  FakeClock Clock;
  m_Input.Connect(2);
  m_Input.Poll();
  Clock.AdvanceMilliseconds(30001);
  m_Input.Poll();  // asks, at the latest now
  HostWPADSetLowBattery(2, true);
  EXPECT_FALSE(m_Input.User(2)->IsPowerLow()) << "the answer comes with the next read";
  m_Input.Poll();
  EXPECT_TRUE(Back()->m_WPADInfo[2].lowBat);
  EXPECT_TRUE(m_Input.User(2)->IsPowerLow());
  EXPECT_TRUE(Port(2)->IsPowerLow());
  HostWPADSetLowBattery(2, false);
  // 29990 ms after the last question is still too early; the 20 ms added below make 30010. Each
  // check polls twice, once to ask and once to take in the answer.
  Clock.AdvanceMilliseconds(29990);
  m_Input.Poll();
  m_Input.Poll();
  EXPECT_TRUE(m_Input.User(2)->IsPowerLow()) << "not asked again within 30 s";
  Clock.AdvanceMilliseconds(20);
  m_Input.Poll();
  m_Input.Poll();
  EXPECT_FALSE(m_Input.User(2)->IsPowerLow());
  EXPECT_FALSE(m_Input.User(1)->IsPowerLow()) << "no device, no low power";
}

TEST_F(MSInputBackEnd, PortDescriptions) {
  char Name[32];
  for (int32_t n = 0; n < tQFInput::NUM_PORTS; ++n) {
    Port(n)->GetPortName(Name, sizeof(Name), 0);
    EXPECT_EQ(std::string(Name), "QFPORT" + std::to_string(n + 1));
  }
  std::memset(Name, 'x', sizeof(Name));
  Port(0)->GetPortName(Name, 1, 0);
  EXPECT_EQ(Name[0], '\0');
  EXPECT_EQ(Name[1], 'x');
  std::memset(Name, 'x', sizeof(Name));
  Port(0)->GetPortName(Name, 0, 0);
  Port(0)->GetPortName(Name, -5, 0);
  Port(0)->GetDeviceName(Name, 0);
  EXPECT_EQ(Name[0], 'x') << "a buffer of no size gets nothing";
  // The full name is QFPORT10. Six bytes hold five characters and the terminator, so the size
  // argument includes the terminator.
  Port(9)->GetPortName(Name, 6, 0);
  EXPECT_STREQ(Name, "QFPOR");

  m_Input.Connect(0);
  m_Input.Poll();
  Port(0)->GetDeviceName(Name, sizeof(Name));
  EXPECT_STREQ(Name, "Wii Remote");
  Port(0)->GetDeviceName(Name, 4);
  EXPECT_STREQ(Name, "Wii");
  EXPECT_EQ(Port(0)->GetType(), tQFInput::DIGITAL);
  EXPECT_EQ(Port(0)->GetNumButtons(), 7);
  EXPECT_EQ(Port(0)->GetFeatures(), 2);
  EXPECT_EQ(Port(0)->ReadKeyState(tQFInput::ID_KA), tQFInput::KEYSTATE_UP);
  EXPECT_EQ(Port(0)->ReadUnicodeFromKeyboard(), 0);
  EXPECT_EQ(Port(0)->ReadUnmapped(nullptr), tQFInput::ID_NONE);
  // Starts at a nonzero value so that the zero has to be written by the call.
  int32_t Count = 5;
  m_Input.User(0)->GetKeyPressedHistory(&Count, nullptr);
  EXPECT_EQ(Count, 0);
  // The serial-port codes keep their meanings, though no port takes them here.
  const struct {
    uint32_t m_Code;
    tQFInput::tDeviceType m_Type;
    int32_t m_Buttons;
  } Codes[] = {{MSINPUT_DEVICE_SI_GBA, tQFInput::DIGITAL, 4},        {MSINPUT_DEVICE_SI_ANALOGUE, tQFInput::ANALOGUE, 7},
               {MSINPUT_DEVICE_SI_KEYBOARD, tQFInput::KEYBOARD, 127}, {MSINPUT_DEVICE_SI_PAD, tQFInput::ANALOGUE, 7},
               {MSINPUT_DEVICE_SI_WIRELESS, tQFInput::ANALOGUE, 7},   {MSINPUT_DEVICE_SI_WAVEBIRD, tQFInput::ANALOGUE, 7}};
  for (const auto& C : Codes) {
    Port(5)->m_DeviceType = C.m_Code;
    EXPECT_EQ(Port(5)->GetType(), C.m_Type) << C.m_Code;
    EXPECT_EQ(Port(5)->GetNumButtons(), C.m_Buttons) << C.m_Code;
    Port(5)->GetDeviceName(Name, sizeof(Name));
    EXPECT_NE(std::string(Name), "Wii Remote");
  }
  Port(5)->m_DeviceType = MSINPUT_DEVICE_SI_KEYBOARD;
  EXPECT_STREQ(Port(5)->IDToSpriteName(tQFInput::ID_BUTTON1), "ERR");
  Port(5)->m_DeviceType = MSINPUT_DEVICE_NONE;
  EXPECT_STREQ(Port(5)->IDToSpriteName(static_cast<tQFInput::tID>(0x3A)), "ERR") << "STICK2 has no sprite";
  EXPECT_STREQ(Port(5)->IDToSpriteName(tQFInput::ID_KA), "ERR");
  EXPECT_STREQ(Port(5)->IDToSpriteName(static_cast<tQFInput::tID>(0)), "ERR");
}

TEST_F(MSInputBackEnd, ConnectionsAreOfferedAndMayBeRefused) {
  // Added after the fixture's first poll, so channel 0 is not among the offers.
  g_QFCB_InputDeviceConnected.AddFn(OfferDevice, nullptr);
  m_Input.Connect(2);
  m_Input.Poll();
  ASSERT_EQ(s_Offered, std::vector<intptr_t>{2});
  ASSERT_EQ(s_Events.size(), 1u);
  EXPECT_EQ(s_Events[0].m_PortInsertion, 1u << 2);
  EXPECT_EQ(s_Events[0].m_UserInsertion, 1u << 2);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_NE(m_Asserts.Printed().find("New connection detected... "), std::string::npos);
  EXPECT_NE(m_Asserts.Printed().find("ACCEPTED!\n"), std::string::npos);
#endif

  s_Refuse = 1;
  m_Input.Connect(1);
  m_Input.Poll();
  EXPECT_EQ(s_Offered, (std::vector<intptr_t>{2, 1}));
  EXPECT_FALSE(Port(1)->IsDeviceConnected());
  EXPECT_EQ(WPADProbe(1, nullptr), WPAD_ERR_NO_CONTROLLER) << "the refused remote is disconnected";
  ASSERT_EQ(s_Events.size(), 2u);
  // A refused remote still shows up as a port insertion, but no user gets it: listeners must not
  // take the port bit as proof of a usable device.
  EXPECT_EQ(s_Events[1].m_PortInsertion, 1u << 1);
  EXPECT_EQ(s_Events[1].m_UserInsertion, 0u);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_NE(m_Asserts.Printed().find("REJECTED!\n"), std::string::npos);
#else
  // The release build accepts and refuses connections without a word.
  for (const char* pLine : {"New connection detected... ", "ACCEPTED!\n", "REJECTED!\n"})
    EXPECT_EQ(m_Asserts.Printed().find(pLine), std::string::npos) << pLine;
#endif
  // s_Refuse is still 1, yet no second offer is made: the list at the end holds channel 1 twice,
  // for the first attachment and the later one.
  m_Input.Poll();
  EXPECT_FALSE(Port(1)->IsDeviceConnected()) << "it stays away until attached again";
  // Attached again (a new sample), it is offered again.
  s_Refuse = 0;
  m_Input.Press(1, KPAD_BUTTON_A);
  m_Input.Poll();
  EXPECT_TRUE(Port(1)->IsDeviceConnected());
  EXPECT_EQ(s_Offered, (std::vector<intptr_t>{2, 1, 1}));
}

TEST_F(MSInputBackEnd, ProbeAndGestureRecorders) {
  uint32_t Type = 0;
  EXPECT_EQ(WPADProbe(3, &Type), WPAD_ERR_NO_CONTROLLER);
  KPADStatus Stick = InputFixture::Resting();
  Stick.dev_type = WPAD_DEV_STICK_EXTENSION;
  Inject(3, {Stick});
  m_Input.Connect(3);
  m_Input.Poll();
  EXPECT_EQ(WPADProbe(3, &Type), WPAD_ERR_NONE);
  EXPECT_EQ(Type, WPAD_DEV_STICK_EXTENSION);
  // Channel numbers past 3 answer as an empty channel would, and the two getters below return
  // null, which callers have to check.
  EXPECT_EQ(WPADProbe(4, &Type), WPAD_ERR_NO_CONTROLLER);
  EXPECT_NE(Back()->GetGestureRecorder(3), nullptr);
  EXPECT_EQ(Back()->GetGestureRecorder(4), nullptr);
  EXPECT_EQ(Back()->GetKPadStatus(4), nullptr);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("There are gesture recorders for channels 0 to 3 only; channel 4 has none"));
#endif
}

TEST_F(MSInputBackEnd, SticksAndTilt) {
  // The stick extension: stick 1 is its stick, stick 2 the remote's tilt.
  KPADStatus k = InputFixture::Resting();
  k.dev_type = WPAD_DEV_STICK_EXTENSION;
  k.ex_status.stick_ext.stick = KPADVec2{0.0f, 1.0f};
  Inject(0, {k});
  m_Input.Poll();
  EXPECT_FLOAT_EQ(Read(0).m_YOffset, 1.0f);
  EXPECT_EQ(Read(0).m_XOffset2, 0.0f) << "level and at rest: no tilt";
  EXPECT_EQ(Read(0).m_YOffset2, 0.0f);
  EXPECT_TRUE(Read(0).m_Pressed & tQFInput::ACTION_UP);
  // The remote alone, rolled an eighth of a turn: the tilt's second axis,
  // beyond its dead zone of 48 / 128 of a quarter turn.
  k = InputFixture::Resting();
  // Equal parts on two axes make the angle Pi / 4. The dead zone is 48/128 of Pi / 2, or 3/16 Pi,
  // and is subtracted before scaling to a half turn: (1/4 - 3/16) / (1 - 3/16) = 1/13, so about
  // -0.077 is expected.
  k.acc = KPADVec3{-0.70710678f, -0.70710678f, 0.0f};
  Inject(0, {k});
  m_Input.Poll();
  EXPECT_EQ(Read(0).m_XOffset, 0.0f) << "no stick 1 without the extension";
  EXPECT_EQ(Read(0).m_XOffset2, 0.0f);
  const float Pi = 3.14159265f, DeadZone = 48.0f * Pi / 256.0f;
  EXPECT_NEAR(Read(0).m_YOffset2, -(Pi / 4.0f - DeadZone) / (Pi - DeadZone), 1e-4f);
}

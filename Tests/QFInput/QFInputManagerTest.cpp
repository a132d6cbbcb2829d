// The input manager: creation, mappings and links, the assembly of a user's
// record, rumble timers, sprite names, the usage check of ScanPorts and the
// soak-test input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/KPAD.h"
#include "Platform/WPAD.h"
#include "QFCallBack/QFCallBack.h"
#include "QFInput/MSInput.h"
#include "QFInput/QFInputI.h"
#include "QFMaths/QFAlgebra.h"
#include "QFScreen/MSScreenRecord.h"
#include "QFSys/QFSys.h"
#include "QFDebug/QFDebugRemote.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeCommConnection.h"
#include "Support/FakeClock.h"
#include "Support/InputFixture.h"

namespace {

// Every entry of a mapping unmapped (ID_NONE) on port 0.
tQFInput::tMappingArray EmptyMapping() {
  tQFInput::tMappingArray Mapping;
  // Port 0 is a valid port, so it is ID_NONE alone that keeps these entries from counting as a use
  // of it: a user given this mapping ends with m_NumPorts 0.
  for (tQFInput::tMapping& rEntry : Mapping.m_Map) rEntry = {tQFInput::ID_NONE, 0};
  return Mapping;
}

// Shared by the manager tests. Input is injected at the host controller layer and read back
// through a user's record, so each test covers the whole path. m_Asserts is constructed after
// m_Input and destroyed before it.
class QFInputManager : public ::testing::Test {
 protected:
  // Channel 0 delivers one sample of these buttons and the stick extension's
  // stick at (X, Y); the frame ends.
  void Stick(uint32_t Buttons, float X, float Y) {
    // Starting from the resting sample keeps every field not set here at its rest value, so a test
    // sees the effect of the buttons and the stick only.
    KPADStatus k = InputFixture::Resting();
    k.hold = Buttons;
    k.dev_type = WPAD_DEV_STICK_EXTENSION;
    k.ex_status.stick_ext.stick = KPADVec2{X, Y};
    HostKPADInject(0, &k, 1);
    m_Input.Poll();
  }

  InputFixture m_Input;
  AssertRecorder m_Asserts;
};

}  // namespace

// Values up to the dead zone give 0 and the rest is stretched to reach the full range: 0.5 becomes
// (0.5 - 0.375) / (1 - 0.375) = 0.2, with the sign kept. The edge 0.375 itself still gives 0, and
// 1.2 is held at 1.
TEST(QFInputScale, DeadZoneAndLimits) {
  const struct {
    float m_In, m_Out;
  } Cases[] = {{0.3f, 0.0f}, {-0.3f, 0.0f}, {0.5f, 0.2f}, {-0.5f, -0.2f}, {1.2f, 1.0f}, {-1.2f, -1.0f},
               {0.375f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
  for (const auto& C : Cases)
    EXPECT_NEAR(tQFInput::ScaleAnalogue(C.m_In, -1.0f, 1.0f, -1.0f, 1.0f, 0.375f), C.m_Out, 1e-6f) << C.m_In;
}

TEST_F(QFInputManager, CreationBindsUserNToPortN) {
  tQFInputI* pInput = m_Input.Manager();
  for (int32_t Port = 0; Port < tQFInput::NUM_PORTS; ++Port) EXPECT_EQ(pInput->GetPort(Port)->GetID(), Port);
  for (int32_t User = 0; User < tQFInput::NUM_USERS; ++User) {
    tUserI* pUser = m_Input.User(User);
    EXPECT_EQ(pUser->GetID(), User);
    EXPECT_EQ(pUser->m_NumPorts, 1) << User;
    EXPECT_EQ(pUser->m_PortIndices[0], User);
    // The default control IDs run on from 0x21 in index order, so entry 4 holds 0x25. Only the
    // port differs from user to user.
    for (int32_t i = 0; i < tQFInput::NUM_INDICES; ++i) {
      EXPECT_EQ(pUser->GetMapping()->m_Map[i].m_ID, static_cast<tQFInput::tID>(0x21 + i));
      EXPECT_EQ(pUser->GetMapping()->m_Map[i].m_Port, User);
    }
    EXPECT_FLOAT_EQ(pUser->GetDeadZone1(), 48.0f);
    EXPECT_EQ(pUser->GetButtonRange(), 64);
    EXPECT_TRUE(pUser->GetAllowLink());
  }
  // Creation must put the port number into each user's own copy. Were it written into the shared
  // default mapping, these entries would no longer all name port 0.
  for (const tQFInput::tMapping& rEntry : g_DefaultMapping.m_Map) EXPECT_EQ(rEntry.m_Port, 0);
  // The channel parameters of creation.
  float Radius = 0.0f, Sensitivity = 0.0f;
  HostKPADGetParams(3, 0, Radius, Sensitivity);
  EXPECT_FLOAT_EQ(Radius, 0.02f);
  EXPECT_FLOAT_EQ(Sensitivity, 0.98f);
  HostKPADGetParams(3, 2, Radius, Sensitivity);
  EXPECT_FLOAT_EQ(Radius, 0.05f);
  EXPECT_FLOAT_EQ(Sensitivity, 0.95f);
  WPADAlloc Alloc = nullptr;
  WPADFree Free = nullptr;
  HostWPADGetAllocator(&Alloc, &Free);
  EXPECT_EQ(Alloc, MSInput_Alloc32);
  void* pBlock = Alloc(64);
  // Fatal on null, because the block is handed to Free next. The freeing both tests the second
  // function of the pair and gives the block back.
  ASSERT_NE(pBlock, nullptr);
  EXPECT_EQ(Free(pBlock), 1);
}

TEST_F(QFInputManager, UserWithoutPortsReadsNothing) {
  tUserI* pUser = m_Input.User(0);
  pUser->SetMapping(EmptyMapping());
  EXPECT_EQ(pUser->m_NumPorts, 0);
  // A button, a d-pad direction and a full stick push are live on channel 0, so the zeros below
  // come from the empty mapping and not from an idle controller.
  Stick(KPAD_BUTTON_A | KPAD_BUTTON_LEFT, -1.0f, 1.0f);
  const tQFInput::tReadData* pRead = pUser->ReadInput();
  EXPECT_EQ(pRead->m_Pressed, 0u);
  EXPECT_EQ(pRead->m_XOffset, 0.0f);
  EXPECT_EQ(pRead->m_YOffset, 0.0f);
  EXPECT_EQ(pRead->m_Offset, 0.0f);
  EXPECT_EQ(pRead->m_Offset2, 0.0f);
  EXPECT_FALSE(pRead->m_ValidCursorRead);
  EXPECT_TRUE(pUser->IsInputConnected()) << "a user without ports counts as connected";
}

// With links allowed, the d-pad and stick 1 feed each other: a held direction counts as a full
// deflection, and a deflection presses its direction. With links switched off, each control fills
// only its own part of the record.
TEST_F(QFInputManager, DPadAndStickLinkedAndApart) {
  tUserI* pUser = m_Input.User(0);
  Stick(KPAD_BUTTON_LEFT, 0.0f, 0.0f);
  const tQFInput::tReadData* pRead = pUser->ReadInput();
  EXPECT_FLOAT_EQ(pRead->m_XOffset, -1.0f);
  EXPECT_FLOAT_EQ(pRead->m_Offset, 1.0f);
  // A turn has 4096 angle units, so 3072 is three quarters of a turn, or 270 degrees.
  EXPECT_EQ(pRead->m_Angle, 3072);
  EXPECT_TRUE(pRead->m_Pressed & tQFInput::ACTION_LEFT);

  // Stick 1 pushed left beyond the dead zone (0.375): XOffset -0.2.
  Stick(0, -0.5f, 0.0f);
  pRead = pUser->ReadInput();
  EXPECT_NEAR(pRead->m_XOffset, -0.2f, 1e-6f);
  EXPECT_TRUE(pRead->m_Pressed & tQFInput::ACTION_LEFT);
  // The analogue values are kept per direction and are positive: an X offset of -0.2 appears as
  // 0.2 in the slot for left.
  EXPECT_NEAR(pRead->m_AnalogueValues[tQFInput::INDEX_LEFT], 0.2f, 1e-6f);

  // The switch works on the next record without another SetMapping. The same two inputs as above
  // are then repeated, one for each direction of the link.
  EXPECT_TRUE(pUser->AllowLink(false));
  EXPECT_FALSE(pUser->GetAllowLink());
  Stick(0, -0.5f, 0.0f);
  pRead = pUser->ReadInput();
  EXPECT_NEAR(pRead->m_XOffset, -0.2f, 1e-6f);
  EXPECT_FALSE(pRead->m_Pressed & tQFInput::ACTION_LEFT) << "the stick alone presses nothing";
  Stick(KPAD_BUTTON_LEFT, 0.0f, 0.0f);
  pRead = pUser->ReadInput();
  EXPECT_EQ(pRead->m_XOffset, 0.0f) << "the d-pad alone moves no stick";
  EXPECT_TRUE(pRead->m_Pressed & tQFInput::ACTION_LEFT);
}

TEST_F(QFInputManager, AnalogueValueMustExceedATenth) {
  tUserI* pUser = m_Input.User(0);
  // The default dead zone would turn both -0.1 and -0.11 into 0 before the press threshold was
  // reached. With no dead zone the deflection arrives unscaled, so the threshold itself is tested:
  // 0.1 does not press, 0.11 does.
  pUser->SetDeadZone1(0.0f);
  Stick(0, -0.1f, 0.0f);
  const tQFInput::tReadData* pRead = pUser->ReadInput();
  EXPECT_FLOAT_EQ(pRead->m_AnalogueValues[tQFInput::INDEX_LEFT], 0.1f);
  EXPECT_EQ(pRead->m_Pressed, 0u);
  Stick(0, -0.11f, 0.0f);
  EXPECT_EQ(pUser->ReadInput()->m_Pressed, static_cast<uint32_t>(tQFInput::ACTION_LEFT));
}

// The first ReadInput of a frame assembles the record and sets the port's read flag. Later reads
// in that frame return the same record, and PostPoll clears the flag so that the next read
// assembles again.
TEST_F(QFInputManager, ARecordIsAssembledOnceAFrame) {
  tUserI* pUser = m_Input.User(0);
  m_Input.Connect(0);
  m_Input.Poll();
  const tQFInput::tReadData* pFirst = pUser->ReadInput();
  EXPECT_EQ(pFirst->m_Pressed, 0u);
  EXPECT_TRUE(m_Input.Manager()->GetReadFlag(0));
  // The controllers change and the back end reads them, but the frame has
  // not ended: the user's record stays as it was read.
  m_Input.Press(0, KPAD_BUTTON_A);
  // This polls the back end directly, past the manager, so the new button state arrives without
  // the end of the frame that would clear the read flag.
  m_Input.Manager()->m_pMSInput->Poll();
  // Shows that the press did reach the back end. Without this check, an unchanged record could
  // merely mean that the input was lost.
  EXPECT_EQ(m_Input.Manager()->m_pMSInput->GetKPadStatus(0)->hold, KPAD_BUTTON_A);
  const tQFInput::tReadData* pSecond = pUser->ReadInput();
  EXPECT_EQ(pSecond, pFirst);
  // The equal address is not enough, since a record overwritten in place would have it too. The
  // contents must also be unchanged.
  EXPECT_EQ(pSecond->m_Pressed, 0u);
  m_Input.Manager()->PostPoll();
  EXPECT_FALSE(m_Input.Manager()->GetReadFlag(0));
  // Button A stands behind two entries of the default mapping, so one press sets two action bits.
  EXPECT_EQ(pUser->ReadInput()->m_Pressed, tQFInput::ACTION_BUTTON1 | tQFInput::ACTION_SELECT);
}

TEST_F(QFInputManager, MappingLinksAndPorts) {
  // User 5 starts out bound to port 5. SetMapping replaces that binding altogether, so port 5 is
  // missing from the port list below.
  tUserI* pUser = m_Input.User(5);
  tQFInput::tMappingArray Mapping = EmptyMapping();
  Mapping.m_Map[tQFInput::INDEX_BUTTON1] = {tQFInput::ID_BUTTON1, 2};
  Mapping.m_Map[tQFInput::INDEX_BUTTON2] = {tQFInput::ID_BUTTON1, 2};  // the later equal entry wins
  Mapping.m_Map[tQFInput::INDEX_ANALOGUELEFT] = {tQFInput::ID_BUTTON1, 2};
  Mapping.m_Map[tQFInput::INDEX_ANALOGUERIGHT] = {tQFInput::ID_BUTTON1, 1};  // another port: no link
  Mapping.m_Map[tQFInput::INDEX_ANALOGUELEFT3] = {tQFInput::ID_ANALOG_08, 2};  // links to itself
  Mapping.m_Map[tQFInput::INDEX_UP] = {tQFInput::ID_UP, 16};                    // no such port
  pUser->SetMapping(Mapping);

#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Mapping entry 2 names port 16; ports run from 0 to 15"));
#endif
  // Only entries with a control and a port in range count: the ID_NONE entries on port 0 and the
  // entry on port 16 add nothing. The list is in ascending order, not entry order: entry 4 names
  // port 2 before any entry names port 1. Slots beyond the last port hold -1.
  EXPECT_EQ(pUser->m_NumPorts, 2);
  EXPECT_EQ(pUser->m_PortIndices[0], 1);
  EXPECT_EQ(pUser->m_PortIndices[1], 2);
  EXPECT_EQ(pUser->m_PortIndices[2], -1);
  EXPECT_EQ(pUser->GetMapping()->m_Map[tQFInput::INDEX_UP].m_Port, 16) << "kept, but read from no port";
  const int32_t Expected[tQFInput::NUM_ANALOGUE] = {tQFInput::INDEX_BUTTON2,
                                                    tQFInput::INDEX_RIGHT,
                                                    tQFInput::INDEX_UP,
                                                    tQFInput::INDEX_DOWN,
                                                    tQFInput::INDEX_LEFT2,
                                                    tQFInput::INDEX_RIGHT2,
                                                    tQFInput::INDEX_UP2,
                                                    tQFInput::INDEX_DOWN2,
                                                    tQFInput::INDEX_ANALOGUELEFT3,
                                                    -1,
                                                    -1,
                                                    -1};
  // A stick direction takes a matching entry with the same control and port, here BUTTON2 for the
  // first slot. Where none matches, the first eight slots fall back to their d-pad directions. The
  // last four have no such fallback: one matches only itself, and the three unmapped ones stay at
  // -1.
  for (int32_t k = 0; k < tQFInput::NUM_ANALOGUE; ++k) EXPECT_EQ(pUser->m_Linked[k], Expected[k]) << k;
  // Raw masks: A for the entries on port 2, -1 for the unused port's slots.
  EXPECT_EQ(pUser->m_RawMap[tQFInput::INDEX_BUTTON1], static_cast<int32_t>(KPAD_BUTTON_A));
  EXPECT_EQ(pUser->m_RawMap[tQFInput::INDEX_ANALOGUERIGHT], static_cast<int32_t>(KPAD_BUTTON_A));
  // The entry has a valid control but no usable port. As -1 has every bit set, it has to be told
  // apart from a real mask before it is compared with held buttons.
  EXPECT_EQ(pUser->m_RawMap[tQFInput::INDEX_UP], -1);

  // A on channel 2 presses both buttons mapped to it.
  m_Input.Press(2, KPAD_BUTTON_A);
  m_Input.Poll();
  // The exact comparison also shows that the stick entries naming the same control add no action
  // of their own.
  EXPECT_EQ(pUser->ReadInput()->m_Pressed, tQFInput::ACTION_BUTTON1 | tQFInput::ACTION_BUTTON2);
}

// Unmapped entries name no control, so they are never linked to each other:
// a stick pushed on a port whose mapping leaves the button entries unmapped
// presses no button.
TEST_F(QFInputManager, UnmappedEntriesAreNotLinked) {
  tUserI* pUser = m_Input.User(0);
  // All these entries are equal, ID_NONE on port 0. A search by control and port alone would
  // therefore link every unmapped stick direction to some unmapped entry.
  tQFInput::tMappingArray Mapping = EmptyMapping();
  Mapping.m_Map[tQFInput::INDEX_STICK] = {tQFInput::ID_STICK, 0};
  pUser->SetMapping(Mapping);
  // Indices 0 to 3 are left, right, up and down, and 18 to 21 are the same for the second set. The
  // final four slots have no d-pad partner.
  const int32_t Defaults[tQFInput::NUM_ANALOGUE] = {0, 1, 2, 3, 18, 19, 20, 21, -1, -1, -1, -1};
  for (int32_t k = 0; k < tQFInput::NUM_ANALOGUE; ++k) EXPECT_EQ(pUser->m_Linked[k], Defaults[k]) << k;
  Stick(0, -1.0f, 0.0f);
  const tQFInput::tReadData* pRead = pUser->ReadInput();
  EXPECT_FLOAT_EQ(pRead->m_XOffset, -1.0f);
  EXPECT_EQ(pRead->m_Pressed, static_cast<uint32_t>(tQFInput::ACTION_LEFT)) << "the linked d-pad entry, and nothing else";
}

TEST_F(QFInputManager, VibrationTimerAndSwitch) {
  // The fake clock has to exist before the first Vibrate, so that the start of the rumble and the
  // polls that check its length read the same time.
  FakeClock Clock;
  m_Input.Connect(1);
  m_Input.Poll();
  tUserI* pUser = m_Input.User(1);
  tPortI* pPort = m_Input.Manager()->m_pMSInput->GetPort(1);
  pUser->Vibrate(1.0f, 500);
  m_Input.Poll();
  EXPECT_TRUE(HostWPADGetMotor(1));
  Clock.AdvanceMilliseconds(500);
  m_Input.Poll();
  EXPECT_FLOAT_EQ(pPort->m_fVibrateIntensity, 1.0f) << "500 ms have not passed more than 500 ms";
  EXPECT_EQ(pUser->m_VibrateLength, 500u);
  Clock.AdvanceMilliseconds(1);
  m_Input.Poll();
  EXPECT_FLOAT_EQ(pPort->m_fVibrateIntensity, 0.0f) << "the first poll more than 500 ms later stops it";
  EXPECT_EQ(pUser->m_VibrateLength, 0u);
  // The poll that finds the time expired only sets the intensity to 0. One more poll is needed
  // before the motor itself is switched.
  m_Input.Poll();
  EXPECT_FALSE(HostWPADGetMotor(1)) << "the motor follows at the port's next rumble step";
  // One call for on and one for off. The two polls between them left the motor's state alone and
  // made no call.
  EXPECT_EQ(HostWPADGetMotorCalls(1), 2u);

  // A minute long, so that only the switch below, and not the timer, can be what ends this rumble.
  pUser->Vibrate(1.0f, 60000);
  m_Input.Poll();
  EXPECT_TRUE(HostWPADGetMotor(1));
  pUser->UseVibrate(false);
  EXPECT_FLOAT_EQ(pPort->m_fVibrateIntensity, 0.0f) << "switching rumble off stops the port at once";
  m_Input.Poll();
  EXPECT_FALSE(HostWPADGetMotor(1));
  pUser->Vibrate(1.0f, 100);
  m_Input.Poll();
  EXPECT_FALSE(HostWPADGetMotor(1)) << "no rumble while it is switched off";
  pUser->UseVibrate(true);
  pUser->Vibrate(1.0f, 100);
  m_Input.Poll();
  EXPECT_TRUE(HostWPADGetMotor(1));
}

TEST_F(QFInputManager, SpriteNames) {
  tUserI* pUser = m_Input.User(0);
  EXPECT_STREQ(pUser->ActionToSpriteName(tQFInput::ACTION_BUTTON1), "BUTTONA");
  // An action without any bit gets the name of entry 0, the same as left.
  EXPECT_STREQ(pUser->ActionToSpriteName(static_cast<tQFInput::tAction>(0)), "LEFT");
  EXPECT_STREQ(pUser->ActionToSpriteName(tQFInput::ACTION_START), "ERR");
  EXPECT_STREQ(pUser->ActionToSpriteName(tQFInput::ACTION_STICK), "DPAD");
  // The highest bit of several decides.
  EXPECT_STREQ(pUser->ActionToSpriteName(
                   static_cast<tQFInput::tAction>(tQFInput::ACTION_BUTTON1 | tQFInput::ACTION_WINGLEFT)),
               "BUTTONMINUS");
  // An entry on a port the manager does not have names no button.
  tQFInput::tMappingArray Mapping = *pUser->GetMapping();
  // The change is made on a copy and goes back through SetMapping, which checks the ports and
  // rebuilds what is derived from the mapping. Port -1 tests the lower end of the range, where
  // MappingLinksAndPorts tests the upper end with 16.
  Mapping.m_Map[tQFInput::INDEX_BUTTON1].m_Port = -1;
  pUser->SetMapping(Mapping);
  EXPECT_STREQ(pUser->ActionToSpriteName(tQFInput::ACTION_BUTTON1), "ERR");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Mapping entry 4 names port -1; ports run from 0 to 15"));
#endif
}

TEST_F(QFInputManager, UsersAndPortsOutsideTheirRange) {
  tQFInputI* pInput = m_Input.Manager();
  // The null result holds in every build, while the reports are compiled out of release builds.
  // Callers with an unchecked index must therefore test the pointer.
  EXPECT_EQ(pInput->GetUser(8), nullptr);
  EXPECT_EQ(pInput->GetUser(-1), nullptr);
  EXPECT_EQ(pInput->GetPort(16), nullptr);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("There are only 8 input users; user 8 does not exist"));
  EXPECT_TRUE(m_Asserts.Contains("There are only 16 input ports; port 16 does not exist"));
#endif
  EXPECT_NE(pInput->GetUser(7), nullptr);
  // The last port exists although no device is connected to it, so a non-null port says nothing
  // about a controller being present.
  EXPECT_NE(pInput->GetPort(15), nullptr);
  EXPECT_FALSE(pInput->GetPort(15)->IsDeviceConnected());
}

TEST_F(QFInputManager, ScanPortsTwoFramesInARowIsRefused) {
  tQFInputI* pInput = m_Input.Manager();
  pInput->ScanPorts();
  EXPECT_EQ(m_Asserts.Count(), 0);
  m_Input.Poll();
  pInput->ScanPorts();
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.CountContaining("ScanPorts was called in two frames in a row"), 1);
#endif
  // Two polls leave one whole frame without a scan. With a single poll, the next call would fall
  // in the frame right after the refused one and be reported as well.
  m_Input.Poll();
  m_Input.Poll();
  pInput->ScanPorts();
  pInput->ScanPorts();  // twice in one frame is allowed
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.CountContaining("ScanPorts was called in two frames in a row"), 1);
#endif
}

// Runs the frame-swap callback itself in place of the fixture's Poll, so it also shows that the
// manager is registered there and polls exactly once for each swap.
TEST_F(QFInputManager, FrameSwapPollsEveryUsersOwnChannel) {
  m_Input.Press(0, KPAD_BUTTON_A);
  m_Input.Press(1, KPAD_BUTTON_B);
  const uint32_t Frame = m_Input.Manager()->m_FrameCounter;
  g_QFCB_FrameSwap.CallFns(nullptr);
  EXPECT_EQ(m_Input.Manager()->m_FrameCounter, Frame + 1);
  EXPECT_EQ(m_Input.User(0)->ReadInput()->m_Pressed, tQFInput::ACTION_BUTTON1 | tQFInput::ACTION_SELECT);
  EXPECT_EQ(m_Input.User(1)->ReadInput()->m_Pressed, tQFInput::ACTION_BUTTON2 | tQFInput::ACTION_BACK);
  EXPECT_EQ(m_Input.User(2)->ReadInput()->m_Pressed, 0u);
}

#if !ORBIAN_RELEASE_BUILD
// Reads recorded over the remote debugging link play back as the same
// records, whatever the controllers do then: each read sends what changed
// since the last one, and the poll's clock readings travel between them.
TEST_F(QFInputManager, RemoteRecordAndPlayback) {
  // The remote object is a singleton shared with other tests, so it is reset here to drop whatever
  // state they left in it.
  tQFDebugRemote& Remote = tQFDebugRemote::Get();
  Remote.Reset();
  FakeCommConnection Link;
  Remote.SetConnection(&Link);
  m_Input.Connect(0);
  Remote.m_Record.Send(RT_START, tRemoteValue(0u));
  // The list covers a press, a second button added, a full release and a repeated state. In the
  // repeat nothing changes between two reads, which playback must also reproduce.
  const uint32_t Buttons[] = {0, KPAD_BUTTON_A, KPAD_BUTTON_A | KPAD_BUTTON_LEFT, 0, KPAD_BUTTON_B, KPAD_BUTTON_B};
  std::vector<uint32_t> Pressed;
  std::vector<float> XOffsets;
  for (uint32_t Held : Buttons) {
    m_Input.Press(0, Held);
    m_Input.Poll();
    Pressed.push_back(m_Input.Read(0).m_Pressed);
    XOffsets.push_back(m_Input.Read(0).m_XOffset);
  }
  EXPECT_TRUE(m_Input.User(0)->IsInputConnected()) << "its answer is recorded too";
  Remote.m_Record.Stop();
  std::vector<std::vector<uint8_t>> Lists;
  for (const SentCommand& Sent : Link.Sent()) Lists.push_back(Sent.m_Data);
  ASSERT_FALSE(Lists.empty());

  // List 0 is handed over directly to start the playback, so the answers to later requests begin
  // at list 1.
  size_t NextList = 1;
  // Plays the remote side: each request for more data is answered with the next list, from inside
  // the transmit call. Other commands, and requests after the last list, get no answer.
  Link.SetOnTransmit([&](tQFComm::tCommand& rCommand) {
    if (std::strcmp(rCommand.GetName().GetName(), "!pclientplaybackreceive") != 0 || NextList >= Lists.size()) return;
    FakeCommList More(Lists[NextList++]);
    Remote.m_Playback.ReceiveCmd(More.m_Command);
  });
  {
    FakeCommList First(Lists[0]);
    Remote.m_Playback.ReceiveCmd(First.m_Command);
  }
  tRemoteType Type = RT_START;
  tRemoteValue Value;
  // Takes the start marker sent before the recorded frames, so that the next value in the stream
  // belongs to the first frame. The loop then has to make the same polls and reads as the
  // recording did.
  ASSERT_TRUE(Remote.m_Playback.Get(Type, Value));
  for (size_t i = 0; i < Pressed.size(); ++i) {
    // Button 2 does not occur in the recorded sequence, so a read that took the live controller
    // would not match.
    m_Input.Press(0, KPAD_BUTTON_2);  // what the controllers do now does not count
    m_Input.Poll();
    EXPECT_EQ(m_Input.Read(0).m_Pressed, Pressed[i]) << i;
    EXPECT_EQ(m_Input.Read(0).m_XOffset, XOffsets[i]) << i;
  }
  EXPECT_TRUE(m_Input.User(0)->IsInputConnected());
  // Link is local to this test, so the singleton has to let go of it before the test returns.
  Remote.Reset();
  Remote.SetConnection(nullptr);
}
#endif

// Converting a float outside the range of uint8_t is undefined in C++, so the limit has to be
// applied before the conversion. NaN compares false with everything and must still end at 0.
// Fractions are cut off: 48.9 gives 48.
TEST_F(QFInputManager, DeadZonesBeyondAByteAreClamped) {
  tUserI* pUser = m_Input.User(0);
  const struct {
    float m_In;
    uint8_t m_Out;
  } Cases[] = {{-5.0f, 0}, {NAN, 0}, {300.0f, 255}, {1e30f, 255}, {48.9f, 48}};
  for (const auto& C : Cases) {
    pUser->SetDeadZone1(C.m_In);
    pUser->SetDeadZone2(C.m_In);
    // A record is assembled once a frame, so without this poll the read would still show the dead
    // zones of the case before.
    m_Input.Poll();
    EXPECT_EQ(pUser->ReadInput()->m_DeadZone1, C.m_Out) << C.m_In;
    EXPECT_EQ(pUser->ReadInput()->m_DeadZone2, C.m_Out) << C.m_In;
  }
}

// The soak test: generated input for user 0 after the registry's number of
// reads without real input.
class QFInputSoak : public QFInputManager {
 protected:
  // Puts a registry with the single entry "soaktest" in place of the system's. Call it exactly
  // once in each test of this fixture: the destructor restores unconditionally, and a second call
  // would save the pointer to m_Entry as if it were the original.
  void SetUpRegistry(int32_t Value) {
    m_Entry = {"soaktest", nullptr, static_cast<uint32_t>(Value)};
    m_SavedRegistry = g_MSSystem.pRegistry;
    m_SavedCount = g_MSSystem.NumRegs;
    g_MSSystem.pRegistry = &m_Entry;
    g_MSSystem.NumRegs = 1;
  }
  // The destructor body runs before the members and the base class are destroyed, so the system
  // stops pointing at m_Entry while both it and the manager still exist.
  ~QFInputSoak() override {
    g_MSSystem.pRegistry = m_SavedRegistry;
    g_MSSystem.NumRegs = m_SavedCount;
  }
  // One frame: user 0 read, then every other user.
  uint32_t Frame() {
    m_Input.Poll();
    const uint32_t Pressed = m_Input.User(0)->ReadInput()->m_Pressed;
    for (int32_t User = 1; User < tQFInput::NUM_USERS; ++User)
      EXPECT_EQ(m_Input.User(User)->ReadInput()->m_Pressed, 0u) << "user " << User << " is never generated";
    return Pressed;
  }

  tQFSys_Registry m_Entry{};
  tQFSys_Registry* m_SavedRegistry = nullptr;
  int32_t m_SavedCount = 0;
};

TEST(QFInputSoakGenerator, TheCLibrarysSequence) {
  QFAlgebra_StdSRand(1);
  // The first number follows from the seed: 1 * 1103515245 + 12345 = 1103527590, and dividing by
  // 65536 gives 16838. Any change to the generator's constants changes this sequence.
  EXPECT_EQ(QFAlgebra_StdRand(), 16838);
  EXPECT_EQ(QFAlgebra_StdRand(), 5758);
  EXPECT_EQ(QFAlgebra_StdRand(), 10113);
}

TEST_F(QFInputSoak, WaitsThenDrivesUserZeroUntilRealInput) {
  SetUpRegistry(3);
  m_Input.Connect(0);
  // The generator's state is set to a known value, so an unchanged GetRand shows that nothing was
  // drawn, which an empty record alone could not show.
  QFAlgebra_SetRand(12345);
  for (int32_t Read = 0; Read < 3; ++Read) {
    EXPECT_EQ(Frame(), 0u) << "read " << Read + 1 << " waits";
    EXPECT_EQ(QFAlgebra_GetRand(), 12345u) << "nothing is drawn while it waits";
  }
  // Only the random state is checked, since a generated read may well press nothing.
  Frame();
  EXPECT_NE(QFAlgebra_GetRand(), 12345u) << "the 4th read generates";
  bool bPressed = false;
  // The loop stops at the first press; the limit of 400 makes a generator that never presses fail
  // the test and not hang it.
  for (int32_t Read = 0; Read < 400 && !bPressed; ++Read) bPressed = Frame() != 0;
  EXPECT_TRUE(bPressed) << "generated presses reach user 0";

  // Real input pauses the generator for the registry's number of reads.
  m_Input.Press(0, KPAD_BUTTON_1);
  const uint32_t Real = Frame();
  EXPECT_TRUE(Real & tQFInput::ACTION_BUTTON3);
  m_Input.Press(0, 0);
  // The state is taken after the frame with the real press, so the comparison covers just the
  // paused reads.
  const uint32_t Seed = QFAlgebra_GetRand();
  for (int32_t Read = 0; Read < 3; ++Read) {
    EXPECT_EQ(Frame(), 0u) << "paused, read " << Read + 1;
    EXPECT_EQ(QFAlgebra_GetRand(), Seed);
  }
}

TEST_F(QFInputSoak, ValuesBelowMinusOneSwitchNothingOn) {
  SetUpRegistry(-7);
  // Twenty frames, yet one report: the bad value is reported once and not at every read.
  for (int32_t Read = 0; Read < 20; ++Read) EXPECT_EQ(Frame(), 0u);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.CountContaining("soaktest is -7"), 1) << "reported once";
#endif
}

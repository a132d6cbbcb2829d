// The menu users: bindings to the input layer's users, the frame's input
// poll and the debounce with auto-repeat, with controllers injected through
// the console layer and a clock that advances one frame (16.667 ms) a poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "MenuUsersFixture.h"
#include "QFCallBack/QFCallBack.h"
#include "QFInput/MSInput.h"
#include "QFSys/QFSys.h"
#include "Support/FakeClock.h"
#include "Support/Fakes/FakeMenuNeighbours.h"
#include "MenuStackTestSupport.h"
#include "Support/InputFixture.h"
#include "XQMem/XQMem.h"

namespace {

constexpr uint32_t RIGHT = tQFInput::ACTION_RIGHT;
// One press of A sets both bits, so comparisons by value need the pair, while a test with & is
// satisfied by either of them.
constexpr uint32_t SELECT = tQFInput::ACTION_SELECT | tQFInput::ACTION_BUTTON1;  // what A presses

// The callback lists' calls, as "Removed <mask>" and "Inserted <mask>".
std::vector<std::string>& PadReports() {
  static std::vector<std::string> s_Reports;
  return s_Reports;
}
int32_t OnRemoved(void* pMask, void*) {
  // The callback's pointer argument is the mask itself, not an address, so it is turned back into
  // a number and never dereferenced.
  PadReports().push_back("Removed " + std::to_string(reinterpret_cast<uintptr_t>(pMask)));
  return 0;
}
int32_t OnInserted(void* pMask, void*) {
  PadReports().push_back("Inserted " + std::to_string(reinterpret_cast<uintptr_t>(pMask)));
  return 0;
}

// A select function that records "Select <control> <action> <user>".
void RecordingSelect(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void*) {
  FakeMenu_Record("Select " + std::string(pCtrl->GetName()) + " " + std::to_string(Action) + " " +
                  std::to_string(User));
}

// A cursor that counts its polls and reports the movement the test sets.
class tCountingCursor : public tQFCursorI {
 public:
  void Poll() override { ++m_Polls; }
  bool HasMoved() const override { return m_bMoved; }
  int32_t m_Polls = 0;
  bool m_bMoved = false;
};

class MLUsers : public MenuUsersFixture {
 protected:
  void SetUp() override {
    MenuUsersFixture::SetUp();
    // Cleared before the callbacks are added, so that a test starts without the reports of the one
    // before it.
    PadReports().clear();
    g_QFCB_UsersPadRemoved.AddFn(OnRemoved, nullptr);
    g_QFCB_UsersPadInserted.AddFn(OnInserted, nullptr);
  }
  void TearDown() override {
    // What SetUp added is taken off again with the same function and argument, or the lists would
    // go on calling these functions after the test.
    g_QFCB_UsersPadRemoved.RemoveFn(OnRemoved, nullptr);
    g_QFCB_UsersPadInserted.RemoveFn(OnInserted, nullptr);
    MenuUsersFixture::TearDown();
  }
};
class MLDebounce : public MenuUsersFixture {
 protected:
  // The polls (0-based) on which the buttons were reported, over Count
  // frames of holding them on channel 0.
  std::vector<int32_t> ReportsWhileHolding(uint32_t KPadButtons, uint32_t Action, int32_t Count) {
    std::vector<int32_t> Polls;
    for (int32_t i = 0; i < Count; ++i) {
      Frame({{0, KPadButtons}});
      if (m_pLib->GetButtons(0) & Action) Polls.push_back(i);
    }
    return Polls;
  }
  // User 0 allowed on channel 0 only, bound by one resting frame.
  void BindUser0() {
    Connect(0);
    m_pLib->SetAllowedUserMask(0, 1);
    Frame();
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_EQ(tMenuLib::GetCurrentUser(0), 0);
  }
};

// ---------------------------------------------------------------------------
// Bindings and masks
// ---------------------------------------------------------------------------
TEST_F(MLUsers, MasksBindingsAndTheActiveCount) {
  tMenuLib* p = m_pLib;
  p->SetAllowedUserMask(0, 0xFF);
  p->SetAllowedUserMask(1, 0xFF);
  p->SetCurrentUser(1, 2);
  p->SetButtons(1, RIGHT);
  p->SetReleasedButtons(1, SELECT);
  // Users 0 and 1 have masks, so the count reaches 2 whether or not user 0 is bound to a port.
  ASSERT_EQ(p->GetNumActiveUsers(), 2);
  // An empty mask leaves the user no port at all, so the binding and both sets of buttons go with
  // it.
  p->SetAllowedUserMask(1, 0);
  EXPECT_EQ(p->GetButtons(1), 0u);
  EXPECT_EQ(p->GetReleasedButtons(1), 0u);
  EXPECT_EQ(tMenuLib::GetCurrentUser(1), -1);
  EXPECT_EQ(p->GetNumActiveUsers(), 1) << "users 2 and 3 have empty masks";

  // A bound port still in the mask keeps the binding and the buttons.
  p->SetCurrentUser(0, 3);
  p->SetButtons(0, RIGHT);
  // Bit 3 is port 3, the one user 0 is bound to. Narrowing the mask to a set that still holds it
  // must not interrupt input.
  p->SetAllowedUserMask(0, 0x8);
  EXPECT_EQ(tMenuLib::GetCurrentUser(0), 3);
  EXPECT_EQ(p->GetButtons(0), RIGHT);

  // The count runs up to the highest slot used and is not a number of bound users: slot 3 gives 4,
  // though users 1 and 2 have no ports allowed.
  p->SetCurrentUser(3, -1);
  EXPECT_EQ(p->GetNumActiveUsers(), 4) << "unbinding counts as a use of the slot";

  struct tPortCase {
    int32_t m_Port;
    int32_t m_Stored;
  };
  // Ports 0 to 7 fit the eight bits of a mask. -1 is stored as "unbound", and whatever lies
  // outside the range is stored as -1 too instead of being kept.
  for (const tPortCase& r : {tPortCase{7, 7}, tPortCase{-1, -1}, tPortCase{8, -1}, tPortCase{-2, -1},
                             tPortCase{0x7FFFFFFF, -1}}) {
    p->SetCurrentUser(2, r.m_Port);
    EXPECT_EQ(tMenuLib::GetCurrentUser(2), r.m_Stored) << r.m_Port;
  }
}

TEST_F(MLUsers, UsersOutsideZeroToThreeChangeNothingAndReadZero) {
  tMenuLib* p = m_pLib;
  // These are the nearest values on either side of the valid users, so an unchecked index would
  // land right next to slot 0 or slot 3.
  for (int32_t User : {-1, 4}) {
    p->SetCurrentUser(User, 1);
    p->SetAllowedUserMask(User, 0xFF);
    p->SetButtons(User, RIGHT);
    p->SetReleasedButtons(User, RIGHT);
    p->SetMouseMoved(User, true);
    p->SetCursor(User, &MenuLibTest_Cursor());
    EXPECT_EQ(tMenuLib::GetCurrentUser(User), -1);
    EXPECT_EQ(p->GetAllowedUserMask(User), 0u);
    EXPECT_EQ(p->GetButtons(User), 0u);
    EXPECT_EQ(p->GetReleasedButtons(User), 0u);
    EXPECT_EQ(p->GetNoDebounceButtons(User), 0u);
    EXPECT_FALSE(p->GetMouseMoved(User));
    EXPECT_EQ(p->GetCursor(User), nullptr);
    EXPECT_EQ(p->GetLastInputTime(User), 0u);
    EXPECT_FALSE(p->GetDigitalLocked(User));
  }
  // Calls that were turned away must not count as a use of a slot, and the loop below shows that
  // nothing spilled over into the valid ones.
  EXPECT_EQ(p->GetNumActiveUsers(), 0);
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    EXPECT_EQ(tMenuLib::GetCurrentUser(User), -1);
    EXPECT_EQ(p->GetButtons(User), 0u);
  }
}

// ---------------------------------------------------------------------------
// Picking up controllers
// ---------------------------------------------------------------------------
TEST_F(MLUsers, AnUnboundUserTakesTheFirstConnectedAllowedControllerAndStopsItsRumble) {
  tMenuLib::GetGlobalDS()->SetToolTip("tip");
  Connect(2);
  Connect(3);
  m_pInput->Poll();
  // The rumble is long enough to be still running after the next frame, so a length of zero can
  // only mean that it was stopped.
  m_pInput->RumbleAll(1.0f, 10000);
  // The mask allows channels 1, 2 and 3. Channel 1 is empty, so the search ends at 2 and never
  // gets to 3, whose rumble goes on.
  m_pLib->SetAllowedUserMask(0, 0x2 | 0x4 | 0x8);  // 1 is not connected
  Frame();
  EXPECT_EQ(tMenuLib::GetCurrentUser(0), 2);
  EXPECT_EQ(m_pInput->User(2)->m_VibrateLength, 0u) << "its rumble stopped";
  EXPECT_NE(m_pInput->User(3)->m_VibrateLength, 0u);
  EXPECT_STREQ(tMenuLib::GetGlobalDS()->GetToolTip(), "") << "the tooltip closed";
}

TEST_F(MLUsers, ABoundUserMovesOnlyWhenItsControllerIsIdleAndAnotherHasAButtonPressed) {
  Connect(1);
  Connect(2);
  m_pLib->SetAllowedUserMask(0, 0x6);
  Frame();
  ASSERT_EQ(tMenuLib::GetCurrentUser(0), 1);
  // Started after the first binding, since taking up a controller stops its rumble. Whatever is
  // stopped at the end was stopped by the move to channel 2.
  m_pInput->RumbleAll(1.0f, 10000);

  // Idle for exactly 100 ms: it stays, whatever the other controller does.
  m_Clock.AdvanceMilliseconds(100 - 17);
  Frame({{2, KPAD_BUTTON_A}});
  EXPECT_EQ(tMenuLib::GetCurrentUser(0), 1);

  // Idle for 200 ms: a press on the second controller takes the user over.
  m_Clock.AdvanceMilliseconds(200);
  // Idle time alone is not enough: with nothing pressed on the other controller the user stays
  // where it is.
  Frame();
  EXPECT_EQ(tMenuLib::GetCurrentUser(0), 1) << "nothing pressed on the second";
  Frame({{2, KPAD_BUTTON_A}});
  EXPECT_EQ(tMenuLib::GetCurrentUser(0), 2);
  EXPECT_EQ(m_pInput->User(2)->m_VibrateLength, 0u);
  EXPECT_NE(m_pInput->User(1)->m_VibrateLength, 0u);
}

TEST_F(MLUsers, AnUnpluggedControllerIsReportedRemovedThenInsertedOnceEach) {
  struct tCase {
    uint32_t m_InsertionMask;
    int32_t m_User;
    std::vector<std::string> m_Reports;
  };
  // The insertion mask and the reports go by user, not by channel. The controller is on channel 1
  // in all three cases, yet user 0 is reported as 1 and user 1 as 2.
  const tCase Cases[] = {
      {0x1, 0, {"Removed 1", "Inserted 1"}},
      {0x2, 1, {"Removed 2", "Inserted 2"}},
      {0x1, 1, {}},  // not in the insertion mask
  };
  for (const tCase& r : Cases) {
    // Each case starts from unbound users; the reports are cleared after the reset so that only
    // this case's own are compared.
    m_pLib->ResetUsers();
    PadReports().clear();
    m_pLib->SetInsertionUserMask(r.m_InsertionMask);
    Connect(1);
    m_pLib->SetAllowedUserMask(r.m_User, 0x2);
    Frame();
    ASSERT_EQ(tMenuLib::GetCurrentUser(r.m_User), 1);
    // The layer gives a remote up after a run of empty reads.
    Disconnect(1);
    // The wait ends as soon as the layer reports the loss, and after 100 frames at the latest, so
    // a layer that never gives up fails the next check instead of hanging the test.
    for (int32_t i = 0; i < 100 && m_pInput->User(1)->IsInputConnected(); ++i) Frame();
    ASSERT_FALSE(m_pInput->User(1)->IsInputConnected());
    // Extra frames give a repeated report the chance to appear; the same is done after
    // reconnecting.
    for (int32_t i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(tMenuLib::GetCurrentUser(r.m_User), 1) << "the binding is kept";
    EXPECT_EQ(m_pLib->GetButtons(r.m_User), 0u);
    Connect(1);
    for (int32_t i = 0; i < 3; ++i) Frame();
    ASSERT_TRUE(m_pInput->User(1)->IsInputConnected());
    // Comparing the whole list checks the order and that neither report came twice.
    EXPECT_EQ(PadReports(), r.m_Reports) << "insertion mask " << r.m_InsertionMask << " user " << r.m_User;
  }
}

TEST_F(MLUsers, StartingWithoutControllersReportsNothing) {
  m_pLib->SetAllowedUserMask(0, 0xFF);
  // The user has a port whose controller was never there. That is not a removal, because nothing
  // was connected before.
  m_pLib->SetCurrentUser(0, 1);  // bound before any controller was seen
  for (int32_t i = 0; i < 4; ++i) Frame();
  EXPECT_TRUE(PadReports().empty());
  m_pLib->SetCurrentUser(0, -1);
  for (int32_t i = 0; i < 2; ++i) Frame();
  EXPECT_TRUE(PadReports().empty());
}

TEST_F(MLUsers, DirectionsFromAPointerOnTheScreenKeepTheTooltipAndTheInputTime) {
  Connect(0);
  m_pLib->SetAllowedUserMask(0, 1);
  Frame();
  tMenuLib::GetGlobalDS()->SetToolTip("tip");
  // Binding counts as input. The clock has moved on since, so a new input time would differ from
  // this one.
  const uint32_t Bound = m_pLib->GetLastInputTime(0);
  // The status is built by hand because it needs a valid pointer in the middle of the picture as
  // well as the buttons.
  auto Pointing = [](uint32_t Hold) {
    KPADStatus k = InputFixture::Resting();
    k.hold = Hold;
    k.pos = {0.0f, 0.0f};
    k.dpd_valid_fg = 1;
    return k;
  };
  KPADStatus k = Pointing(KPAD_BUTTON_RIGHT);
  HostKPADInject(0, &k, 1);
  m_pInput->Poll();
  // The rest of the test depends on the layer accepting the pointer; without it a direction would
  // count as ordinary input.
  ASSERT_TRUE(m_pInput->Read(0).m_ValidCursorRead);
  m_pLib->PollInput();
  EXPECT_STREQ(tMenuLib::GetGlobalDS()->GetToolTip(), "tip") << "the tooltip stays";
  EXPECT_EQ(m_pLib->GetLastInputTime(0), Bound);

  m_Clock.AdvanceMilliseconds(17);
  // The direction stays held and A is added. A button that is not a direction counts as input even
  // while the pointer is on the screen.
  k = Pointing(KPAD_BUTTON_RIGHT | KPAD_BUTTON_A);
  HostKPADInject(0, &k, 1);
  m_pInput->Poll();
  m_pLib->PollInput();
  EXPECT_STREQ(tMenuLib::GetGlobalDS()->GetToolTip(), "") << "the tooltip closed";
  // The clock has not moved since the poll, so the two times have to be equal exactly.
  EXPECT_EQ(m_pLib->GetLastInputTime(0), QFSys_GetTime());
}

// A screen opened under a pointer that rests takes it: the resting pointer
// counts as moved at the second poll after the ask (the first comes before
// the new screen has laid out its controls), once; a pointer off the picture
// does not, so the screen keeps the highlight the buttons work from.
TEST_F(MLUsers, APointerRestingOnThePictureCountsAsMovedOnceAfterTheScreenChanges) {
  // This cursor never reports movement itself, so a true result below can come only from the
  // recheck.
  tCountingCursor Cursor;
  m_pLib->SetCursor(0, &Cursor);
  Connect(0);
  m_pLib->SetAllowedUserMask(0, 1);
  Frame();
  // The position is the same at every poll. Only the valid flag changes, and it decides whether
  // the pointer is on the picture.
  auto Poll = [&](bool bOnPicture) {
    KPADStatus k = InputFixture::Resting();
    k.pos = {0.2f, -0.1f};
    k.dpd_valid_fg = bOnPicture ? 1 : 0;
    HostKPADInject(0, &k, 1);
    m_pInput->Poll();
    m_pLib->PollInput();
    return m_pLib->GetMouseMoved(0);
  };
  EXPECT_FALSE(Poll(true)) << "resting, no screen change";
  for (bool bOnPicture : {true, false}) {
    tMenuLib::RecheckPointers();
    // The first poll after the request must not use it up, as it still comes before the layout.
    EXPECT_FALSE(Poll(bOnPicture)) << bOnPicture;
    EXPECT_EQ(Poll(bOnPicture), bOnPicture) << bOnPicture;
    EXPECT_FALSE(Poll(bOnPicture)) << "once only " << bOnPicture;
  }
  // The cursor is a local object, so the library must drop its pointer before the test returns.
  m_pLib->SetCursor(0, nullptr);
}

TEST_F(MLUsers, IgnoredInputLeavesNoButtonsButBindingsAndCursorsArePolled) {
  tCountingCursor Cursor;
  // The cursor belongs to user 1, who is allowed no controller. Polling cursors depends neither on
  // a binding nor on whether input is ignored.
  Cursor.m_bMoved = true;
  m_pLib->SetCursor(1, &Cursor);
  m_pLib->SetIgnoreInput(true);
  Connect(0);
  m_pLib->SetAllowedUserMask(0, 1);
  m_pLib->SetAllowedUserMask(1, 0);
  // Buttons left from before are put there so that the test shows them being cleared, not merely
  // never set.
  m_pLib->SetButtons(0, RIGHT);
  Frame({{0, KPAD_BUTTON_A}});
  EXPECT_EQ(tMenuLib::GetCurrentUser(0), 0) << "bound all the same";
  Frame({{0, KPAD_BUTTON_A}});
  EXPECT_EQ(m_pLib->GetButtons(0), 0u);
  EXPECT_EQ(m_pLib->GetReleasedButtons(0), 0u);
  // Two frames have run, giving one poll of the cursor for each.
  EXPECT_EQ(Cursor.m_Polls, 2);
  EXPECT_TRUE(m_pLib->GetMouseMoved(1));
  m_pLib->SetCursor(1, nullptr);
}

TEST_F(MLUsers, ReleasedButtonsAreThePreviousAndTheShortcutButtonsLessTheHeldOnes) {
  Connect(0);
  m_pLib->SetAllowedUserMask(0, 1);
  Frame({{0, KPAD_BUTTON_A | KPAD_BUTTON_B}});
  EXPECT_EQ(m_pLib->GetButtons(0), SELECT | tQFInput::ACTION_BUTTON2 | tQFInput::ACTION_BACK);
  EXPECT_EQ(m_pLib->GetReleasedButtons(0), 0u);
  // What the screens' shortcuts took from user 0 since the last poll.
  tMLScreen::m_sShortCuts.m_PrevButtons[0] = tQFInput::ACTION_START | tQFInput::ACTION_BUTTON2;
  Frame({{0, KPAD_BUTTON_B}});
  EXPECT_EQ(tMLScreen::m_sShortCuts.m_PrevButtons[0], 0u) << "collected once";
  // The previous buttons were select, button 2 and back; the shortcuts add start and button 2
  // again. Taking away what B still holds, button 2 and back, leaves select and start.
  EXPECT_EQ(m_pLib->GetReleasedButtons(0), SELECT | tQFInput::ACTION_START)
      << "B is still held; the shortcut's start counts as released";
  Frame();
  // Start does not come back, because the shortcut's buttons were emptied when the last poll
  // collected them.
  EXPECT_EQ(m_pLib->GetReleasedButtons(0), tQFInput::ACTION_BUTTON2 | tQFInput::ACTION_BACK);
}

TEST_F(MLUsers, PostReadInputComesBeforeTheHighlightedControlsAndDirectionsReachTheScreen) {
  tMLBaseControl* pCtrl = CurrentScreenWithHighlight(false);
  pCtrl->SetSelectFn(tMLBaseControl::CreateFunction((GroupPath() + "/select").c_str(), RecordingSelect));
  RecordEvents(tMLHistory::GetCurrentScreen(), {tMenuLib::EVENT_POSTREADINPUT});
  m_pLib->SetDigitalLockTimeOut(2500);
  Connect(0);
  m_pLib->SetAllowedUserMask(0, 1);
  Frame();
  // Drops whatever the binding frame logged, so the list below holds the entries of a single
  // frame.
  FakeMenu_ClearLog();
  tMenuLib::GetGlobalDS()->SetToolTip("tip");
  // The highlight the pointer gave returns to the control the buttons had.
  tMLBaseControl* pBack = MakeControl("back", nullptr, true, false);
  // The test sets up by hand what the screen remembers when a pointer takes the highlight over
  // from the buttons.
  tMLHistory::GetCurrentScreen()->m_pHighlightBeforeMouseOver[0] = pBack;
  EXPECT_FALSE(m_pLib->GetDigitalLocked(0));

  Frame({{0, KPAD_BUTTON_RIGHT}});
  // The event comes first, so a screen can react before a control does. The direction then goes to
  // "item", the control highlighted when the frame began, although the highlight ends up on
  // "back".
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"PostReadInput cur 0 0 0", "Select item 16 0"}));
  EXPECT_STREQ(tMenuLib::GetGlobalDS()->GetToolTip(), "") << "the input and the highlight change close the tooltip";
  EXPECT_EQ(tMLHistory::GetCurrentScreen()->GetHighlighted(0), pBack);
  // The direction came from the buttons, which starts the lock for the time-out set above; just
  // before the frame it was still open.
  EXPECT_TRUE(m_pLib->GetDigitalLocked(0));
  pCtrl->SetSelectFn(nullptr);
}

// ---------------------------------------------------------------------------
// The debounce
// ---------------------------------------------------------------------------
TEST_F(MLDebounce, AHeldDirectionRepeatsAfterEighteenTicksThenEveryTwo) {
  BindUser0();
  // Ticks come on every second poll: 18 of them before the first repeat,
  // then one report every 2 ticks.
  EXPECT_EQ(ReportsWhileHolding(KPAD_BUTTON_RIGHT, RIGHT, 50), (std::vector<int32_t>{0, 36, 40, 44, 48}));
  // The last poll was number 49, on which nothing was reported, yet the button still reads as held
  // here.
  EXPECT_EQ(m_pLib->GetNoDebounceButtons(0), RIGHT) << "held, whatever the repeat";
}

TEST_F(MLDebounce, HoldingStartFreezesTheCountdownAndReleasingStopsIt) {
  BindUser0();
  std::vector<int32_t> Reports;
  for (int32_t i = 0; i < 60; ++i) {
    // Start (HOME) held with the direction over polls 10 to 29.
    Frame({{0, KPAD_BUTTON_RIGHT | (i >= 10 && i < 30 ? KPAD_BUTTON_HOME : 0u)}});
    if (m_pLib->GetButtons(0) & RIGHT) Reports.push_back(i);
  }
  // 5 ticks before start, none while it is held, 13 after (from poll 30).
  EXPECT_EQ(Reports, (std::vector<int32_t>{0, 55, 59}));

  Frame();
  EXPECT_EQ(m_pLib->GetButtons(0), 0u);
  EXPECT_EQ(m_pLib->m_DebounceState[0].m_Debounce, 0u) << "released: the countdown stops at once";
  // After a release the next press is reported at once and starts a full delay, so polls 1 and 2
  // stay silent.
  EXPECT_EQ(ReportsWhileHolding(KPAD_BUTTON_RIGHT, RIGHT, 3), std::vector<int32_t>{0});
}

TEST_F(MLDebounce, AnAnaloguePortRepeatsFasterTheFurtherItIsPushed) {
  BindUser0();
  // Only a port of an analogue device uses the strength of the push, so the device type of channel
  // 0 is changed.
  static_cast<tPortI*>(tQFInput::Get()->GetPort(0))->m_DeviceType = MSINPUT_DEVICE_SI_PAD;
  struct tCase {
    float m_Value;
    std::vector<int32_t> m_Reports;
  };
  // The first delay stays at 36 polls however far the stick is pushed; only the interval after it
  // changes. At 0.5 it is 9 ticks, or 18 polls, so the report after 36 comes at 54. At one tick
  // the reports are 2 polls apart.
  const tCase Cases[] = {
      {0.5f, {0, 36, 54}},          // (1 - 0.5) x 18 = 9 ticks
      {0.99f, {0, 36, 38, 40, 42}},  // 0.18, at least 1
      {2.0f, {0, 36, 38, 40, 42}},   // limited to 1
      {NAN, {0, 36}},                // counts as 0: 18 ticks
      {0.0f, {0, 36}},
  };
  for (const tCase& r : Cases) {
    // A frame without buttons ends the countdown of the case before, so each case starts with a
    // new press.
    Frame();  // released
    std::vector<int32_t> Reports;
    // The loop stops at 60 polls or one report past the expected ones. An interval of 18 ticks
    // would bring the third report at poll 72, which is why the slow cases list only two.
    for (int32_t i = 0; i < 60 && Reports.size() < r.m_Reports.size() + 1; ++i) {
      m_pInput->Press(0, KPAD_BUTTON_RIGHT);
      m_pInput->Poll();
      tQFInput::tReadData* pRead = m_pInput->User(0)->ReadInput();
      // The value is written after the input layer's poll and before the menu's, so that the menu
      // reads it in this very frame.
      pRead->m_AnalogueValues[tQFInput::INDEX_RIGHT] = r.m_Value;
      m_pLib->PollInput();
      m_Clock.AdvanceTicks(OSMicrosecondsToTicks(16667));
      if (m_pLib->GetButtons(0) & RIGHT) Reports.push_back(i);
    }
    Reports.resize(std::min(Reports.size(), r.m_Reports.size()));
    EXPECT_EQ(Reports, r.m_Reports) << r.m_Value;
  }
}

TEST_F(MLDebounce, AButtonHeldThroughDebounceButtonsCountsOnlyWhenPressedAgain) {
  BindUser0();
  Frame({{0, KPAD_BUTTON_A}});
  ASSERT_EQ(m_pLib->GetButtons(0), SELECT);
  // Buttons held at this moment are ignored until they are released, which is why even the reading
  // without debounce stays at zero in the loop.
  m_pLib->DebounceButtons();
  for (int32_t i = 0; i < 3; ++i) {
    Frame({{0, KPAD_BUTTON_A}});
    EXPECT_EQ(m_pLib->GetButtons(0), 0u) << i;
    EXPECT_EQ(m_pLib->GetNoDebounceButtons(0), 0u);
  }
  // Another button pressed meanwhile counts at once.
  Frame({{0, KPAD_BUTTON_A | KPAD_BUTTON_B}});
  // A is still held and still ignored, so only what B sets is reported.
  EXPECT_EQ(m_pLib->GetButtons(0), tQFInput::ACTION_BUTTON2 | tQFInput::ACTION_BACK);
  // One frame without A lifts the block; the same button counts again on the next press.
  Frame();
  Frame({{0, KPAD_BUTTON_A}});
  EXPECT_EQ(m_pLib->GetButtons(0), SELECT);
}

TEST_F(MLDebounce, SelectOnAnAutoRepeatingControlBecomesARepeatingButtonOnTheSecondPoll) {
  tMLBaseControl* pCtrl = CurrentScreenWithHighlight(true);
  BindUser0();
  // The press is reported on both polls: the first notes the control it was made on, and the
  // second starts the repeat.
  EXPECT_EQ(ReportsWhileHolding(KPAD_BUTTON_A, SELECT, 2), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(m_pLib->m_DebounceState[0].m_pButtonPressedOn, pCtrl);
  EXPECT_EQ(m_pLib->m_DebounceState[0].m_Debounce, 18u) << "the second report started the countdown";
  // The button stays down between the two calls, so poll 35 here is the 37th after the press, 36
  // polls or 18 ticks after the second report. The next one follows 4 polls later.
  EXPECT_EQ(ReportsWhileHolding(KPAD_BUTTON_A, SELECT, 40), (std::vector<int32_t>{35, 39}));
  EXPECT_EQ(m_pLib->m_DebounceState[0].m_pPreviousAutoRepeatButton, pCtrl);

  // Without auto-repeat the select button is reported on every poll.
  pCtrl->GetStyle()->SetAutoRepeat(false);
  Frame();
  EXPECT_EQ(ReportsWhileHolding(KPAD_BUTTON_A, SELECT, 4), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(MLDebounce, TheDigitalLockLastsTheTimeOutAfterADirectionPress) {
  BindUser0();
  // A time-out of zero means that there is no lock at all, not even right after the press.
  for (uint32_t TimeOut : {2500u, 0u}) {
    m_pLib->SetDigitalLockTimeOut(TimeOut);
    Frame();  // released
    m_pInput->Press(0, KPAD_BUTTON_RIGHT);
    m_pInput->Poll();
    m_pLib->PollInput();
    ASSERT_EQ(m_pLib->GetButtons(0), RIGHT);
    const uint32_t Pressed = QFSys_GetTime();
    // The lock is measured from this time, so it has to be the time of the poll that reported the
    // direction.
    ASSERT_EQ(m_pLib->m_LastDigitalInputTime[0], Pressed);
    // The clock jumps close to the limit and then moves in steps of 0.1 ms, which lets the test
    // stop at 2499 and at 2500 ms. The lock still holds at the first and is gone at the second. No
    // poll comes in between, so the start time stays the same.
    m_Clock.AdvanceMilliseconds(2400);
    while (QFSys_TimeDiff(Pressed, QFSys_GetTime()) < 2499) m_Clock.AdvanceTicks(OSMicrosecondsToTicks(100));
    EXPECT_EQ(m_pLib->GetDigitalLocked(0), TimeOut != 0) << TimeOut;
    while (QFSys_TimeDiff(Pressed, QFSys_GetTime()) < 2500) m_Clock.AdvanceTicks(OSMicrosecondsToTicks(100));
    EXPECT_FALSE(m_pLib->GetDigitalLocked(0)) << TimeOut;
  }
}

}  // namespace

// The assertion loop's interface to the controllers: on the main thread it
// polls them, on any other thread it reads what the main thread published.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/KPAD.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFInput/QFInputI.h"
#include "Support/DebugModule.h"
#include "Support/FakeDebugScreen.h"
#include "Support/InputFixture.h"
#include "Support/WaitFor.h"

namespace {

constexpr uint32_t A_ACTIONS = tQFInput::ACTION_BUTTON1 | tQFInput::ACTION_SELECT;

// Samples that one read of channel 0 delivers: a press of these buttons and
// its release.
void Click(uint32_t Buttons) {
  KPADStatus k[2] = {KPADRestingSample(), KPADRestingSample()};
  k[0].hold = Buttons;
  HostKPADInject(0, k, 2);
}

#if !ORBIAN_RELEASE_BUILD
int32_t s_SiteRuns = 0;
void FailingSite() {
  ++s_SiteRuns;
  QFASSERT(false, "6;The site under test failed");
}

// The input event list's callback asserts: the report is shown inside the
// poll.
int32_t AssertingEventCallback(void*, void*) {
  QFASSERT(false, "6;An input event callback failed");
  return 0;
}
#endif

}  // namespace

TEST(QFInputAssert, OtherThreadsReadThePublishedMasks) {
  InputFixture Input;
  Input.Connect(0);
  tQFDebugAssertInput* pAssertInput = QFDebug_GetAssertInput();
  ASSERT_NE(pAssertInput, nullptr);
  std::atomic<bool> bStop{false};
  std::atomic<int32_t> Looks{0}, Wrong{0}, Seen{0};
  std::thread Other([&] {
    uint32_t aPressed[tQFDebugAssertInput::NUM_USERS];
    while (!bStop.load()) {
      pAssertInput->Poll(aPressed);
      if (aPressed[0] != 0 && aPressed[0] != A_ACTIONS) ++Wrong;
      for (int32_t User = 1; User < tQFDebugAssertInput::NUM_USERS; ++User)
        if (aPressed[User] != 0) ++Wrong;
      if (aPressed[0] == A_ACTIONS) ++Seen;
      ++Looks;
    }
  });
  const uint32_t ReadsBefore = HostKPADGetReadCount();
  constexpr int32_t FRAMES = 10000;
  for (int32_t Frame = 0; Frame < FRAMES; ++Frame) {
    Input.Press(0, (Frame / 100) % 2 ? KPAD_BUTTON_A : 0);
    Input.Poll();
    for (int32_t User = 0; User < tQFInput::NUM_USERS; ++User) Input.User(User)->ReadInput();
  }
  // The other thread has looked while the main thread polled (and goes on
  // until it has seen a press, which the last frames keep published).
  Input.Press(0, KPAD_BUTTON_A);
  Input.Poll();
  Input.User(0)->ReadInput();
  EXPECT_TRUE(WaitFor([&] { return Seen.load() > 0; }));
  bStop = true;
  Other.join();
  EXPECT_EQ(Wrong.load(), 0);
  EXPECT_GT(Looks.load(), 0);
  EXPECT_EQ(HostKPADGetReadCount() - ReadsBefore, 4u * (FRAMES + 1))
      << "only the main thread's polls read the controllers";
}

// Off the main thread a closing press waits for the release that the main
// thread's polls publish, one step of the input loop at a time.
TEST(QFInputAssert, AWorkersClosingPressWaitsForThePublishedRelease) {
  InputFixture Input;
  Input.Connect(0);
  Input.Poll();
  Input.User(0)->ReadInput();
  tQFAssertInputState State;
  std::atomic<bool> bArmed{false}, bPressSeen{false}, bClosed{false}, bStop{false};
  std::thread Other([&] {
    while (!bStop.load() && !bClosed.load()) {
      if (QFDebug_ProcessAssertInput(State)) bClosed = true;
      bArmed = State.m_bArmed;
      if (State.m_ClosingUser == 0) bPressSeen = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_TRUE(WaitFor([&] { return bArmed.load(); }));
  Input.Press(0, KPAD_BUTTON_B);
  Input.Poll();
  Input.User(0)->ReadInput();
  ASSERT_TRUE(WaitFor([&] { return bPressSeen.load(); }));
  for (int32_t Frame = 0; Frame < 5; ++Frame) {
    Input.Poll();
    Input.User(0)->ReadInput();
  }
  EXPECT_FALSE(bClosed.load()) << "B is still held";
  Input.Press(0, 0);
  Input.Poll();
  Input.User(0)->ReadInput();
  EXPECT_TRUE(WaitFor([&] { return bClosed.load(); }));
  bStop = true;
  Other.join();
  EXPECT_TRUE(State.m_bIgnore) << "B silences the site";
}

TEST(QFInputAssert, MainThreadPollsItself) {
  InputFixture Input;
  Input.Connect(0);
  tQFDebugAssertInput* pAssertInput = QFDebug_GetAssertInput();
  const uint32_t Frame = Input.Manager()->m_FrameCounter;
  Input.Press(0, KPAD_BUTTON_A);
  uint32_t aPressed[tQFDebugAssertInput::NUM_USERS] = {};
  pAssertInput->Poll(aPressed);
  EXPECT_EQ(aPressed[0], A_ACTIONS);
  EXPECT_EQ(Input.Manager()->m_FrameCounter, Frame + 1) << "one poll of the controllers";
  Input.Press(0, 0);
  pAssertInput->Poll(aPressed);
  EXPECT_EQ(aPressed[0], 0u) << "the next poll reads it released";
  // Two icons asked for at once keep their own texts.
  const char* pB = pAssertInput->ActionToSpriteName(tQFInput::ACTION_BUTTON2);
  const char* pOne = pAssertInput->ActionToSpriteName(tQFInput::ACTION_BUTTON3);
  EXPECT_STREQ(pB, "{controller/BUTTONB}");
  EXPECT_STREQ(pOne, "{controller/BUTTONONE}");
}

TEST(QFInputAssert, TheActionsAreTheDisplaysBits) {
  EXPECT_EQ(QFDEBUG_ACTION_BUTTON2, static_cast<uint32_t>(tQFInput::ACTION_BUTTON2));
  EXPECT_EQ(QFDEBUG_ACTION_BUTTON3, static_cast<uint32_t>(tQFInput::ACTION_BUTTON3));
  EXPECT_EQ(QFDEBUG_ASSERT_IGNORE_MASK, tQFInput::ACTION_BUTTON2 | tQFInput::ACTION_BACK);
}

#if !ORBIAN_RELEASE_BUILD

// A report shown with the controllers of this module: only the display's
// drawing half is a fake.
TEST(QFInputAssert, AReportClosesWithTheControllers) {
  DebugModule Debug;
  InputFixture Input;
  FakeDebugScreen Screen(true, false);
  QFDebug_Initialise();
  Input.Connect(0);
  Input.Press(0, KPAD_BUTTON_A);  // held as the report appears: does nothing
  Input.Poll();
  int32_t Page = 0;
  Screen.SetOnPage([&Page] {
    ++Page;
    if (Page == 2) {
      KPADStatus Released = KPADRestingSample();
      HostKPADInject(0, &Released, 1);
    }
    if (Page == 3) Click(KPAD_BUTTON_A);
  });
  EXPECT_FALSE(MSDebug_ScreenAssert("The report", ASSERT_ERROR, false));
  EXPECT_EQ(Screen.Pages().size(), 4u) << "closed by the press after the release, once it is let go";
  EXPECT_NE(Screen.Pages()[0].m_HelpLine.find("Press {controller/BUTTONB} to skip"), std::string::npos)
      << Screen.Pages()[0].m_HelpLine;
  EXPECT_NE(Screen.Pages()[0].m_HelpLine.find("Press {controller/BUTTONONE} to toggle"), std::string::npos);
  EXPECT_EQ(Screen.Polls(), 0) << "the fake's own input is not installed";
}

TEST(QFInputAssert, AReportRaisedInsideThePollClosesToo) {
  DebugModule Debug;
  InputFixture Input;
  FakeDebugScreen Screen(true, false);
  QFDebug_Initialise();
  Input.Manager()->GetCallBackList()->AddFn(AssertingEventCallback, nullptr);
  int32_t Page = 0;
  Screen.SetOnPage([&Page] {
    if (++Page == 2) Click(KPAD_BUTTON_A);
  });
  Input.Connect(2);  // the connection calls the event list
  Input.Poll();
  EXPECT_EQ(Screen.Pages().size(), 3u) << "closed by the button read straight from the remotes, once let go";
  Input.Manager()->GetCallBackList()->RemoveFn(AssertingEventCallback, nullptr);
}

TEST(QFInputAssert, TheButtonOfButton2SilencesTheSite) {
  DebugModule Debug;
  InputFixture Input;
  FakeDebugScreen Screen(true, false);
  QFDebug_Initialise();
  Input.Connect(0);
  int32_t Page = 0;
  Screen.SetOnPage([&Page] {
    if (++Page == 2) Click(KPAD_BUTTON_B);
  });
  s_SiteRuns = 0;
  FailingSite();
  EXPECT_EQ(Screen.Pages().size(), 3u);
  FailingSite();
  EXPECT_EQ(s_SiteRuns, 2);
  EXPECT_EQ(Screen.Pages().size(), 3u) << "the silenced site shows no more reports";
}

#endif

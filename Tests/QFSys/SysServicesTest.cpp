// System services: the clock, the console settings as the engine reads them,
// the first intro screen's hook, the stack guards, the reset data and the
// release build's request queries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "QFSys/MSSys.h"
#include "QFSys/QFLive.h"
#include "QFSys/QFSys.h"
#include "QFThread/QFThread.h"
#include "Support/AssertRecorder.h"
#include "Support/FakeClock.h"
#include "Support/TestSettings.h"

namespace {

// Puts the console settings and the system record back after a test.
class SysServices : public ::testing::Test {
 protected:
  // The tests change process-wide settings, so both records are copied before each test and put
  // back by TearDown, which gtest also runs after a failed ASSERT.
  void SetUp() override {
    m_SavedConfig = HostGetConfig();
    m_SavedSystem = g_MSSystem;
  }
  void TearDown() override {
    HostSetConfig(m_SavedConfig);
    g_MSSystem = m_SavedSystem;
    MSSys_ResetStackGuards();
    MSSys_ResetState();
  }
  // Each call starts from the saved settings and not from the current ones, so changes from two
  // calls do not add up. The change is a plain function pointer: a lambda passed here cannot
  // capture anything.
  void SetSettings(void (*pChange)(HostConfig&)) {
    HostConfig Config = m_SavedConfig;
    pChange(Config);
    HostSetConfig(Config);
  }

  HostConfig m_SavedConfig;
  tMSSystem m_SavedSystem;
  AssertRecorder m_Asserts;
};

}  // namespace

TEST_F(SysServices, TimeDiffAndTheClockAcrossItsWrap) {
  // The difference is taken modulo 2^32: 0x10 steps up to the wrap and 0x10 after it give 0x20,
  // although the later time is the smaller number.
  EXPECT_EQ(QFSys_TimeDiff(0xFFFFFFF0u, 0x10u), 0x20u);
  EXPECT_EQ(QFSys_TimeDiff(5u, 5u), 0u);

  FakeClock Clock(OSSecondsToTicks(3));
  // The timers take the present clock as their zero, so the three seconds already on it do not
  // show in the next reading.
  MSSys_InitialiseTimers();
  EXPECT_EQ(QFSys_GetTime(), 0u);
  // Moves to 0xFFFFFFFA, five milliseconds short of the largest 32-bit value. The ten added later
  // reach 0x100000004, of which the low 32 bits, 4, remain.
  Clock.AdvanceMilliseconds(0xFFFFFFFFll - 5);
  const uint32_t Before = QFSys_GetTime();
  EXPECT_EQ(Before, 0xFFFFFFFAu);
  Clock.AdvanceMilliseconds(10);
  const uint32_t After = QFSys_GetTime();
  EXPECT_EQ(After, 4u);
  EXPECT_EQ(QFSys_TimeDiff(Before, After), 10u) << "no jump at the wrap";
  // OS_TIMER_CLOCK / 1000 ticks make a millisecond, so one tick less must leave the reading where
  // it was.
  Clock.AdvanceTicks(OS_TIMER_CLOCK / 1000 - 1);
  EXPECT_EQ(QFSys_GetTime(), 4u) << "whole milliseconds only";

  EXPECT_EQ(QFSys_GetFastTimeFrequency(), OS_BUS_CLOCK / 4);
  EXPECT_EQ(QFSys_GetFastTime(), OSGetTick());
}

TEST_F(SysServices, DateFromTheConsoleCalendar) {
  // A stopped clock reads 2000-01-01 00:00:00 (a Saturday) plus its ticks.
  FakeClock Clock(OSSecondsToTicks(31 * 86400 + 3600 * 13 + 60 * 7 + 9));
  const tQFRTC* pDate = QFSys_GetDate();
  EXPECT_EQ(pDate->m_Year, 2000);
  EXPECT_EQ(pDate->m_Month, 2) << "months count from 1";
  EXPECT_EQ(pDate->m_Day, 1);
  EXPECT_EQ(pDate->m_Hour, 13);
  EXPECT_EQ(pDate->m_Minute, 7);
  EXPECT_EQ(pDate->m_Second, 9);
  // 31 days are four weeks and three days, so the Saturday the clock starts from becomes a
  // Tuesday, which is 2 when Sunday counts as 0.
  EXPECT_EQ(pDate->m_DayOfWeek, 2);
}

TEST_F(SysServices, LanguageFromTheConsoleSetting) {
  // Indexed by the console's language code. Codes 0 and 7 to 9 have no language of their own here
  // and give English.
  const tQFSysLanguage Expected[] = {QFSYS_ENGLISH, QFSYS_ENGLISH, QFSYS_GERMAN,  QFSYS_FRENCH,  QFSYS_SPANISH,
                                     QFSYS_ITALIAN, QFSYS_DUTCH,   QFSYS_ENGLISH, QFSYS_ENGLISH, QFSYS_ENGLISH};
  for (uint8_t Code = 0; Code < 10; ++Code) {
    HostConfig Config = m_SavedConfig;
    Config.language = Code;
    HostSetConfig(Config);
    // Portuguese is the answer to none of the codes, so a code that left the language untouched
    // would fail the check below.
    g_MSSystem.Language = QFSYS_PORTUGUESE;
    MSSys_InitialiseLanguage();
    EXPECT_EQ(QFSys_GetLanguage(), Expected[Code]) << "console code " << int(Code);
  }
  EXPECT_EQ(m_Asserts.Count(), 0);

  // 10 is the first code past the table above. Italian is set beforehand because the expected
  // result is the old value, not a fall-back to English.
  SetSettings([](HostConfig& C) { C.language = 10; });
  g_MSSystem.Language = QFSYS_ITALIAN;
  MSSys_InitialiseLanguage();
  EXPECT_EQ(QFSys_GetLanguage(), QFSYS_ITALIAN) << "an unknown code keeps the language";
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Unknown language (10)"));
#endif
}

TEST_F(SysServices, TerritoryFromTheCountryCode) {
  // The rows test the edges of the ranges: 0x40 and 0x70 are Europe, while their neighbours 0x3F
  // and 0x71 are America, which is also the answer for 0x00 and 0xFF.
  const struct {
    uint8_t m_Country;
    tQFSysTerritory m_Territory;
  } Cases[] = {
      {0x01, QFSYS_JAPAN},  {0x80, QFSYS_JAPAN},  {0x88, QFSYS_KOREA},   {0xA0, QFSYS_CHINA},
      {0x40, QFSYS_EUROPE}, {0x6E, QFSYS_EUROPE}, {0x70, QFSYS_EUROPE},  {0x3F, QFSYS_AMERICA},
      {0x71, QFSYS_AMERICA}, {0x31, QFSYS_AMERICA}, {0x00, QFSYS_AMERICA}, {0xFF, QFSYS_AMERICA},
  };
  for (const auto& Case : Cases) {
    HostConfig Config = m_SavedConfig;
    Config.hasCountry = true;
    Config.country = Case.m_Country;
    HostSetConfig(Config);
    EXPECT_EQ(QFSys_GetTerritory(), Case.m_Territory) << "country 0x" << std::hex << int(Case.m_Country);
  }
  EXPECT_EQ(m_Asserts.Count(), 0);

  // A missing country also gives America, but unlike an unlisted code such as 0xFF it is reported.
  SetSettings([](HostConfig& C) { C.hasCountry = false; });
  EXPECT_EQ(QFSys_GetTerritory(), QFSYS_AMERICA);
#if !ORBIAN_RELEASE_BUILD
  // An ASSERT, because Last() below needs a recorded entry to read.
  ASSERT_EQ(m_Asserts.Count(), 1);
  EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, 8);
  EXPECT_TRUE(m_Asserts.Contains("Failed to find country the Wii is set to - we now have no idea which territory we are in"));
#endif
  EXPECT_EQ(QFSys_GetPlatform(), QFSYS_WII);
}

TEST_F(SysServices, SoundModeFromTheConsoleSetting) {
  const struct {
    uint8_t m_Setting;
    tQFSysSoundMode m_Mode;
  } Cases[] = {{1, QFSYS_STEREO}, {0, QFSYS_MONO}, {2, QFSYS_DOLBYPROLOGICII}, {1, QFSYS_STEREO}, {3, QFSYS_STEREO}};
  for (const auto& Case : Cases) {
    HostConfig Config = m_SavedConfig;
    Config.sound = Case.m_Setting;
    HostSetConfig(Config);
    // The argument, DTS, is none of the expected modes, so a match shows that the answer comes
    // from the console setting. Setting 3 falls back to stereo and makes the single report counted
    // below.
    EXPECT_EQ(QFSys_RestoreSoundMode(QFSYS_DTS), Case.m_Mode) << "setting " << int(Case.m_Setting);
  }
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.Count(), 1);
  EXPECT_TRUE(m_Asserts.Contains("Invalid SCGetSoundMode() (3)"));
#endif
  TestSettings_SetWideScreen(true);
  // The argument is the opposite of the screen's setting in both calls, so an answer that merely
  // echoed it would fail.
  EXPECT_TRUE(QFSys_RestoreScreenAspect(QFSYS_SCREENASPECT_NORMAL)) << "the screen's answer";
  TestSettings_SetWideScreen(false);
  EXPECT_FALSE(QFSys_RestoreScreenAspect(QFSYS_SCREENASPECT_WIDESCREEN));
}

namespace {
int32_t s_FirstScreenCalls = 0;
// The comma operator counts the call and then yields the answer, so the test can tell a hook that
// said no from one that was not asked.
bool AnswerFalse() { return ++s_FirstScreenCalls, false; }
bool AnswerTrue() { return ++s_FirstScreenCalls, true; }
}  // namespace

TEST_F(SysServices, InitialScreenAsksTheGame) {
  // The fixture does not cover this hook, so the test saves it here and puts it back itself at its
  // end.
  bool (*const pSaved)() = tQFIntroScreens::m_spDisplayFirstScreenFn;
  tQFIntroScreens::m_spDisplayFirstScreenFn = nullptr;
  EXPECT_FALSE(tQFIntroScreens::ShowInitialScreen());
  tQFIntroScreens::m_spDisplayFirstScreenFn = AnswerFalse;
  EXPECT_FALSE(tQFIntroScreens::ShowInitialScreen());
  tQFIntroScreens::m_spDisplayFirstScreenFn = AnswerTrue;
  EXPECT_TRUE(tQFIntroScreens::ShowInitialScreen());
  // Two calls for three questions: with a null hook the answer is false and nothing is called.
  EXPECT_EQ(s_FirstScreenCalls, 2);
  tQFIntroScreens::m_spDisplayFirstScreenFn = pSaved;
}

TEST_F(SysServices, StackGuardChannels) {
  MSSys_ResetStackGuards();
  OSThread* pMain = OSGetCurrentThread();
  MSSys_ProtectStack(pMain, 0, "Main");
  EXPECT_EQ(m_Asserts.Count(), 0);
  EXPECT_STREQ(MSSys_GetProtectedLabel(0), "Main");

  for (int32_t Chan : {-1, 4}) {
    MSSys_ProtectStack(pMain, Chan, "Elsewhere");
#if !ORBIAN_RELEASE_BUILD
    EXPECT_TRUE(m_Asserts.Contains("Invalid Chan (" + std::to_string(Chan) + ")")) << Chan;
#endif
  }
  // Goes through all the channels, so a label that an invalid index had written into some other
  // channel would show up here.
  for (int32_t Chan = 0; Chan < MSSYS_PROTECT_CHANNELS; ++Chan)
    EXPECT_STREQ(MSSys_GetProtectedLabel(Chan), Chan == 0 ? "Main" : nullptr) << "an invalid channel changes nothing";

  m_Asserts.Clear();
  // Protecting a channel twice is reported but not refused: the new label replaces the old one.
  MSSys_ProtectStack(pMain, 0, "Again");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Channel is already protecting a stack (0)"));
#endif
  EXPECT_STREQ(MSSys_GetProtectedLabel(0), "Again") << "a channel in use is taken over";
}

namespace {
// Recurses until the stack runs out; the frame's buffer keeps each level from
// being folded away.
volatile int32_t s_DepthLimit = 0x7FFFFFFF;  // never reached: the guard stops the thread first
// The addition after the recursive call keeps it from being a tail call, so every level needs its
// own frame. With a 1024-byte buffer in each, a 4096-byte stack is used up within about four
// levels.
int32_t RunOffTheStack(int32_t Depth) {
  volatile char Frame[1024];
  Frame[0] = static_cast<char>(Depth);
  if (Depth >= s_DepthLimit) return Frame[0];
  return RunOffTheStack(Depth + 1) + Frame[0];
}

void* OverrunThread(void*) {
  RunOffTheStack(0);
  return nullptr;
}

void GuardAndOverrun() {
  // The report goes to the console's report channel (standard output); the
  // death test reads standard error.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  static OSThread s_Thread;
  static uint8_t s_Stack[4096];
  // The stack is passed by its upper end, since it grows downwards. The new thread stays suspended
  // until it is resumed, which leaves time to put the guard in place before it runs.
  OSCreateThread(&s_Thread, OverrunThread, nullptr, s_Stack + sizeof(s_Stack), sizeof(s_Stack), 16, 0);
  MSSys_ProtectStack(&s_Thread, 1, "Loading Manager");
  OSResumeThread(&s_Thread);
  // If the overrun went unnoticed and the thread ended, this join would return, the function with
  // it, and the death test would fail.
  OSJoinThread(&s_Thread, nullptr);
}
}  // namespace

TEST(SysServicesDeathTest, OverrunOfAGuardedStackStops) {
  // The threadsafe style runs the test program afresh for the child, so the child does not inherit
  // a copy of a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(GuardAndOverrun(), "STACK OVERWRITE: Detected on Loading Manager thread at 0x[0-9A-F]{8,}\n(.|\n)*STOP");
}

TEST_F(SysServices, ResetDataIsBoundedByItsBuffer) {
  // The region is 1000 bytes larger than the buffer, and 0xAB tells copied bytes from cleared
  // ones, which are 0.
  std::vector<uint8_t> Region(MSSYS_RESET_BUFFER_SIZE + 1000, 0xAB);
  MSSys_InitResetData(Region.data(), static_cast<uint32_t>(Region.size()));
  EXPECT_EQ(MSSys_GetFirstResetRecord(), MSSys_GetResetBuffer());
  const uint8_t* pBuffer = MSSys_GetResetBuffer();
  int32_t Copied = 0;
  for (uint32_t i = 0; i < MSSYS_RESET_BUFFER_SIZE; ++i) Copied += pBuffer[i] == 0xAB;
  EXPECT_EQ(Copied, static_cast<int32_t>(MSSYS_RESET_BUFFER_SIZE)) << "at most the buffer's size is copied";

  // A null pointer with a size and, below, a pointer with size 0 both count as no data: the buffer
  // is cleared and there is no first record.
  MSSys_InitResetData(nullptr, 16);
  EXPECT_EQ(MSSys_GetFirstResetRecord(), nullptr);
  EXPECT_EQ(pBuffer[0], 0) << "no data leaves the buffer cleared";
  MSSys_InitResetData(Region.data(), 0);
  EXPECT_EQ(MSSys_GetFirstResetRecord(), nullptr);
  EXPECT_EQ(pBuffer[0], 0);

  // Sixteen bytes fill indices 0 to 15. Index 16 must still be 0 from the clearing just before.
  MSSys_InitResetData(Region.data(), 16);
  EXPECT_EQ(pBuffer[15], 0xAB);
  EXPECT_EQ(pBuffer[16], 0);
  MSSys_ClearResetData();
  EXPECT_EQ(pBuffer[0], 0);
  EXPECT_EQ(MSSys_GetFirstResetRecord(), nullptr);
}

TEST_F(SysServices, LockedCacheCountAndDormantServices) {
  MSSys_EnableConsoleButtons();
  MSSys_LCEnable();
  MSSys_LCEnable();
  MSSys_LCDisable();
  // Enables are counted, so one disable after two enables leaves the count at 1.
  EXPECT_EQ(MSSys_GetState().m_LCCount, 1);
  EXPECT_EQ(tQFLive::Get(), nullptr);
  EXPECT_EQ(tQFContent::Get(), nullptr);
  tQFLive Live;
  int Gamer = 0;
  // Slot 3 is filled so that a valid index returns something other than null; 4 and -1 must be
  // turned down by the range check.
  Live.m_pLocalGamer[3] = &Gamer;
  EXPECT_EQ(Live.GetLocalGamer(3), &Gamer);
  EXPECT_EQ(Live.GetLocalGamer(4), nullptr);
  EXPECT_EQ(Live.GetLocalGamer(-1), nullptr);
}

TEST_F(SysServices, ButtonsTakeEffectOnlyOnceEnabled) {
  // The console buttons have to be disabled at first, whatever ran earlier in this process.
  MSSys_ResetState();
  MSSys_PowerCallBack();
  MSSys_ReturnToDataManager();
  EXPECT_FALSE(MSSys_GetState().m_bRequireShutdown);
  EXPECT_FALSE(MSSys_GetState().m_bRequireReturnToDataManager);
#if ORBIAN_RELEASE_BUILD
  MSSys_ForceReset();
  MSSys_ForceReturnToMenu();
  EXPECT_FALSE(MSSys_IsResetting()) << "nothing while the console buttons are disabled";
#endif
  MSSys_EnableConsoleButtons();
  // The same callbacks are made again after enabling, and now each one sets its flag.
  MSSys_PowerCallBack();
  EXPECT_TRUE(MSSys_GetState().m_bRequireShutdown);
  MSSys_ReturnToDataManager();
  EXPECT_TRUE(MSSys_GetState().m_bRequireReturnToDataManager);
}

#if ORBIAN_RELEASE_BUILD
TEST_F(SysServices, IsResettingReportsEachRequest) {
  void (*const Requests[])() = {MSSys_PowerCallBack, MSSys_ReturnToDataManager, MSSys_ForceReset,
                                MSSys_ForceReturnToMenu};
  for (auto pRequest : Requests) {
    // The state is cleared in each round, so a request left from the round before cannot make
    // IsResetting true.
    MSSys_ResetState();
    MSSys_EnableConsoleButtons();
    EXPECT_FALSE(MSSys_IsResetting());
    pRequest();
    EXPECT_TRUE(MSSys_IsResetting());
  }
  MSSys_ResetState();
  MSSys_EnableConsoleButtons();
  MSSys_ForceReturnToMenu();
  // A return to the menu is kept apart from a reset: it sets its own flag and leaves the other
  // alone.
  EXPECT_TRUE(MSSys_GetState().m_bRequireReturnToMenu);
  EXPECT_FALSE(MSSys_GetState().m_bRequireReset);
}
#endif

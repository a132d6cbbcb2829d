// The Home-button menu driver on the real screen, input, sound and console
// layer's menu: its start-up reads, claims and languages, the opening and
// its updates, the closing on each choice in both builds, the refusal icon,
// the pipeline state it sets and its pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/DVD.h"
#include "Platform/GXHost.h"
#include "Platform/HomeMenu.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Platform/TPL.h"
#include "Platform/WPAD.h"
#include "QF3D/TEV.h"
#include "QF3D/WIILightManager.h"
#include "QFInput/MSInput.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/QFScreen.h"
#include "QFScreen/WII/MSScreenHomeMenuState.h"
#include "QFScreen/WIIScreen.h"
#include "QFSys/MSSys.h"
#include "Support/GXTestSupport.h"
#include "Support/InputFixture.h"
#include "Support/ScreenModule.h"
#include "Support/SoundFixture.h"
#include "Support/TestSettings.h"
#include "XQMem/XQMem.h"

using namespace MSHomeMenu;

namespace {

// Contents for the menu's files on the test disc, kept short so that tests can compare buffer
// sizes with the string lengths.
const char* const kConfig = "# look\ndim = 00000080\npanel = 283038FF\n";
const char* const kLayout =
    "panel -200 -125 200 130\ntitle 0 95\nbutton 1 -180 0 -10 60\nbutton 2 10 0 180 60\n"
    "button 0 -180 -90 180 -30\nnote 0 -110\n";
// The columns are numbered 0 to 9. Each row has its text in column 1, TITLE has one in column 2 as
// well, and the others are empty.
const char* const kTexts =
    "id,0,1,2,3,4,5,6,7,8,9\nTITLE,,HOME Menu,HOME-Menu,,,,,,,\nCLOSE,,Back to the game,,,,,,,,\n"
    "QUIT,,Quit,,,,,,,,\nRESET,,Reset,,,,,,,,\nNOTE,,Progress since the last save will be lost.,,,,,,,,\n";
// Every layout name goes on the disc, so a wrong choice of language shows up as a wrong path and
// not as a failed open.
const char* const kLayoutNames[] = {"homeBtn.arc",     "homeBtn_ENG.arc", "homeBtn_GER.arc", "homeBtn_FRA.arc",
                                    "homeBtn_SPA.arc", "homeBtn_ITA.arc", "homeBtn_NED.arc", "homeBtn_CHN.arc",
                                    "homeBtn_KOR.arc"};

// The icon file: one 64 × 64 RGB5A3 image, an opaque red square.
std::vector<uint8_t> IconFile() {
  HostTPLImage Image;
  Image.width = Image.height = 64;
  Image.format = GX_TF_RGB5A3;
  // The vector starts at zero and the loop sets just red and alpha of each four-byte pixel, which
  // leaves green and blue at 0.
  std::vector<uint8_t> Rgba(64 * 64 * 4);
  for (size_t i = 0; i < Rgba.size(); i += 4) {
    Rgba[i] = 0xD0;
    Rgba[i + 3] = 0xFF;
  }
  // The encoder writes into memory the caller supplies, so the texel buffer gets its encoded size
  // first.
  Image.texels.resize(HostGXLevelSize(GX_TF_RGB5A3, 64, 64));
  HostGXEncodeTexture(GX_TF_RGB5A3, Rgba.data(), 64, 64, Image.texels.data(), Image.texels.size());
  std::vector<uint8_t> Out;
  HostTPLWrite({Image}, Out);
  return Out;
}

struct tConsoleCall {
  std::vector<std::string> m_Calls;
};
tConsoleCall s_Console;
// The table holds plain function pointers. Lambdas without captures convert to them, which is why
// the calls are recorded in a file-level object and not in the fixture.
const tMSSysConsoleCalls s_ConsoleRecorder = {
    [] { s_Console.m_Calls.push_back("Shutdown"); },
    [] { s_Console.m_Calls.push_back("ReturnToMenu"); },
    [] { s_Console.m_Calls.push_back("ReturnToDataManager"); },
    [](uint32_t) { s_Console.m_Calls.push_back("Restart"); },
};

// Counters and answers of the two callbacks below. They live at file level because the callbacks
// are plain functions; the fixture's set-up puts them back for each test.
int32_t s_StartCalls = 0, s_EndCalls = 0;
void* s_pEndData = nullptr;
bool s_bAllow = true;
// The activate callback: returning false refuses the opening, and the driver then shows the icon
// instead of the menu. The counter shows how often it was asked.
bool Start(void*) {
  ++s_StartCalls;
  return s_bAllow;
}
void End(void* pData) {
  ++s_EndCalls;
  s_pEndData = pData;
}

// Fixture for the driver without a screen or input. It starts from a reset driver and system
// state, sends console requests to the recorder and provides the disc files, the language and a
// playing sound. Tests change the host configuration freely, since the saved copy is written back
// at the end.
class HomeMenuDriver : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    m_Saved = HostGetConfig();
    MSScreenHomeMenu_ResetForTests();
    // The order matters: resetting the state leaves the console buttons disabled, so enabling them
    // has to come after it.
    MSSys_ResetState();
    MSSys_EnableConsoleButtons();
    MSSys_SetConsoleCalls(&s_ConsoleRecorder);
    s_Console.m_Calls.clear();
    s_StartCalls = s_EndCalls = 0;
    s_pEndData = nullptr;
    s_bAllow = true;
  }
  void TearDown() override {
    MSScreenHomeMenu_ResetForTests();
    MSSys_SetConsoleCalls(nullptr);
    MSSys_ResetState();
    tXQMem::Lock(false, false);
    HostSetConfig(m_Saved);
    // The aspect is read again only after the saved configuration is back; read earlier, it would
    // take over the setting of the finished test.
    MSScreen_ReadAspectSetting();
    // A test may already have removed its sound. The flag in the helper keeps the singleton from
    // being written a second time.
    RemoveSound();
    SoundTest::TearDown();
  }
  // Writes a full set of menu files. With bSpeaker false one file is left out, which gives the
  // test of a missing file its case. The disc is refreshed once, after the last write.
  void WriteMenuFiles(bool bSpeaker = true) {
    const std::vector<uint8_t> Icon = IconFile();
    m_Disc.WriteBytes("Vantrel/HomeButton/homeBtnIcon.tpl", Icon.data(), Icon.size());
    m_Disc.Write("Vantrel/HomeButton/HomeButtonSe.arc", "# unused\n");
    if (bSpeaker) m_Disc.Write("Vantrel/HomeButton/SpeakerSe.arc", "# unused\n");
    m_Disc.Write("Vantrel/HomeButton/config.txt", kConfig);
    m_Disc.Write("Vantrel/HomeButton/home_nosave.csv", kTexts);
    for (const char* pName : kLayoutNames) m_Disc.Write(std::string("Vantrel/HomeButton/") + pName, kLayout);
    RefreshDisc();
  }
  void SetLanguage(uint8_t Language) {
    // The whole configuration is read, changed in one field and written back, so the other
    // settings stay as they are.
    HostConfig Config = HostGetConfig();
    Config.language = Language;
    HostSetConfig(Config);
  }
  // The disc paths opened since the log was cleared.
  std::vector<std::string> Opened() const {
    std::vector<std::string> Out;
    for (const HostDVDLogEntry& e : HostDVDGetLog()) {
      if (e.op != HostDVDOp::Open) continue;
      // The path is cut to begin at "Vantrel/", so the expected lists do not depend on where the
      // host keeps the test disc. A path without that part is kept whole.
      const size_t At = e.hostPath.find("Vantrel/");
      Out.push_back(At == std::string::npos ? e.hostPath : e.hostPath.substr(At));
    }
    return Out;
  }
  // A sound that plays, whose pauses the tests read.
  FakeModHandle* PlayingSound() {
    // Builds a bank with one fake sound and a block with the one event HUM, then claims it
    // started. The handle returned at the end is the last one the fake module made, and its list
    // of pauses shows what the driver did to the sound.
    WriteQff(StandardQff({FAKE_SOUND_ID}));
    WriteEid("Sound/Home", SimpleEid({"HUM"}));
    EXPECT_NE(MakeManager(), nullptr);
    EXPECT_NE(m_pSnd->LoadSoundBlock("Sound/Home"), nullptr);
    EXPECT_NE(m_pSnd->Claim("HUM", 1.0f, tQFSnd::CLAIM_START), nullptr);
    // The engine reaches the sound interface through its singleton.
    if (!m_bSndInstalled) m_pSavedSnd = tQFSnd::m_pQFSnd;
    m_bSndInstalled = true;
    tQFSnd::m_pQFSnd = m_pSnd;
    return m_Module.LastHandle();
  }
  void RemoveSound() {
    // The singleton gets its old value back before the manager is deleted, so it never points at a
    // deleted object. Clearing the flag lets the next PlayingSound save the singleton again.
    if (m_bSndInstalled) tQFSnd::m_pQFSnd = m_pSavedSnd;
    m_bSndInstalled = false;
    DeleteManager();
  }

  HostConfig m_Saved;
  tQFSnd* m_pSavedSnd = nullptr;
  bool m_bSndInstalled = false;
};

// Polls with the whole driver: the screen, the input and the menu's files.
class HomeMenuPoll : public HomeMenuDriver {
 protected:
  // The menu's files are written and read before the screen and input exist. One poll with channel
  // 0 connected follows, and the call log is cleared last, so a test sees only the menu calls it
  // causes itself.
  void SetUp() override {
    HomeMenuDriver::SetUp();
    WriteMenuFiles();
    MSScreenHomeMenu_Initialise();
    m_pScreen = std::make_unique<ScopedScreenModule>();
    m_pInput = std::make_unique<InputFixture>();
    m_pInput->Connect(0);
    m_pInput->Poll();
    HostHBMClearCallLog();
  }
  void TearDown() override {
    // Taken down in the reverse order of set-up: the input, then the screen, then the driver and
    // sound underneath.
    m_pInput.reset();
    m_pScreen.reset();
    HomeMenuDriver::TearDown();
  }
  // One frame end: channel 0 holds the buttons, the clock moves, the driver polls.
  void Frame(uint32_t Buttons, int64_t Milliseconds = 17) {
    // The buttons are polled and the clock moved before the driver runs, so the driver sees both
    // in the same call. The default of 17 milliseconds is about one frame at 60 Hz and gives one
    // update.
    m_pInput->Press(0, Buttons);
    m_pInput->Poll();
    m_pClock->AdvanceMilliseconds(Milliseconds);
    MSScreenHomeMenu_Poll();
  }
  // Opens the menu with HOME on channel 0, then lets HOME go.
  void OpenMenu() {
    Frame(KPAD_BUTTON_HOME);
    // A failed ASSERT in a helper leaves only the helper, not the test that called it, so the test
    // goes on after the failure.
    ASSERT_TRUE(MSScreenHomeMenu_IsActive());
    Frame(0);
  }
  int32_t Count(const std::string& Call) const {
    int32_t n = 0;
    // The comparison yields 0 or 1, so the sum is the number of log entries that equal the name
    // exactly.
    for (const std::string& c : HostHBMCallLog()) n += c == Call;
    return n;
  }

  std::unique_ptr<ScopedScreenModule> m_pScreen;
  std::unique_ptr<InputFixture> m_pInput;
};

}  // namespace

TEST_F(HomeMenuDriver, StartUpReadsTheEightEntriesInOrderAndBindsTheIcon) {
  WriteMenuFiles();
  // Cleared after the files are written, so the log holds only what the initialisation opens.
  HostDVDClearLog();
  MSScreenHomeMenu_Initialise();
  // Six files are expected in this fixed order, with the English layout for the language the test
  // starts with. The two work buffers come from no file and are checked by their size below.
  const std::vector<std::string> Expected = {
      "Vantrel/HomeButton/homeBtnIcon.tpl", "Vantrel/HomeButton/HomeButtonSe.arc",
      "Vantrel/HomeButton/homeBtn_ENG.arc", "Vantrel/HomeButton/SpeakerSe.arc",
      "Vantrel/HomeButton/config.txt",      "Vantrel/HomeButton/home_nosave.csv"};
  EXPECT_EQ(Opened(), Expected);
  ASSERT_NE(s_HomeMenuBanIcon, nullptr);
  EXPECT_TRUE(s_bHomeMenuBanIconBound);
  EXPECT_EQ(TPLGetImageCount(s_HomeMenuBanIcon), 1u);
  EXPECT_GE(tXQMem::GetSize(s_pSoundBuffer), static_cast<int32_t>(MSHOMEMENU_SOUND_BUFFER_SIZE));
  EXPECT_GE(tXQMem::GetSize(s_pMem), static_cast<int32_t>(MSHOMEMENU_MEM_SIZE));
  // The stored sizes are the exact file lengths, not the rounded sizes of the blocks that hold
  // them.
  EXPECT_EQ(s_LayoutBufSize, std::strlen(kLayout));
  EXPECT_EQ(s_MsgBufSize, std::strlen(kTexts));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(HomeMenuDriver, ClaimsUseTheHeapOfTheFlagWord) {
  WriteMenuFiles();
  // The flag word carries the heap in its low byte: the default gives 0x80000520, and heap 0x10
  // gives 0x80000510. The rest of the word stays the same.
  EXPECT_EQ(MSScreenHomeMenu_ClaimFlags(), static_cast<int32_t>(0x80000520u));
  // Each case names the heap index whose use must grow and the one that must stay. The second case
  // exists in the release build alone, where the heap can be set.
  struct {
    int32_t m_Heap;
    int32_t m_Flags;
    int32_t m_Grows, m_Stays;
  } Cases[] = {{MSHOMEMENU_DEFAULT_HEAP, static_cast<int32_t>(0x80000520u), 1, 0},
#if ORBIAN_RELEASE_BUILD
               {0x10, static_cast<int32_t>(0x80000510u), 0, 1}
#endif
  };
  for (const auto& c : Cases) {
    // The reset ends the previous case before the heap use is measured, and it also puts the heap
    // back to its default, as the check below shows in the release build.
    MSScreenHomeMenu_ResetForTests();
#if ORBIAN_RELEASE_BUILD
    EXPECT_EQ(MSScreenHomeMenu_GetHeap(), MSHOMEMENU_DEFAULT_HEAP);
    MSScreenHomeMenu_SetHeap(c.m_Heap);
    EXPECT_EQ(MSScreenHomeMenu_GetHeap(), c.m_Heap);
#endif
    EXPECT_EQ(MSScreenHomeMenu_ClaimFlags(), c.m_Flags);
    const int32_t GrowsBefore = tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(c.m_Grows), true);
    const int32_t StaysBefore = tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(c.m_Stays), true);
    MSScreenHomeMenu_Initialise();
    // A lower bound, because the file blocks are claimed as well as the two large buffers. The
    // other heap is compared exactly, so a single block claimed in the wrong place fails the test.
    EXPECT_GE(tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(c.m_Grows), true) - GrowsBefore,
              static_cast<int32_t>(MSHOMEMENU_MEM_SIZE + MSHOMEMENU_SOUND_BUFFER_SIZE))
        << c.m_Heap;
    EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(c.m_Stays), true), StaysBefore) << c.m_Heap;
  }
}

TEST_F(HomeMenuDriver, TheLanguageChoosesTheLayoutFile) {
  WriteMenuFiles();
  // Language 8 takes the plain homeBtn.arc, as does 0, while 9 has a file of its own. 12 lies
  // beyond the named languages and shows that an unknown value falls back to the plain file too.
  const struct {
    uint8_t m_Language;
    const char* m_File;
  } Cases[] = {{1, "homeBtn_ENG.arc"}, {2, "homeBtn_GER.arc"}, {8, "homeBtn.arc"}, {9, "homeBtn_KOR.arc"},
               {12, "homeBtn.arc"},    {0, "homeBtn.arc"}};
  for (const auto& c : Cases) {
    MSScreenHomeMenu_ResetForTests();
    SetLanguage(c.m_Language);
    HostDVDClearLog();
    MSScreenHomeMenu_Initialise();
    const std::vector<std::string> Paths = Opened();
    ASSERT_EQ(Paths.size(), 6u);
    // The layout is the third file opened, after the icon and the sound archive, so its path is at
    // index 2.
    EXPECT_EQ(Paths[2], std::string("Vantrel/HomeButton/") + c.m_File) << int(c.m_Language);
  }
}

TEST_F(HomeMenuDriver, AFileIsReadWholeIntoAZeroPaddedBlock) {
  WriteMenuFiles(false);
  const std::string Config = "dim = 00000080\npanel = 283038FF\nfade_in = 08\n";
  // The length is asserted because the numbers below rest on it: 45 bytes rounded up to a multiple
  // of 32 make a block of 64, so bytes 45 to 63 are the padding.
  ASSERT_EQ(Config.size(), 45u);
  m_Disc.Write("Vantrel/HomeButton/config.txt", Config);
  RefreshDisc();
  m_Asserts.Clear();
  MSScreenHomeMenu_Initialise();
  EXPECT_EQ(s_ConfigBufSize, 45u);
  ASSERT_NE(s_pConfigBuf, nullptr);
  // The block may be larger than asked for, so only its least size is checked, while the recorded
  // file size must be exactly 45.
  EXPECT_GE(tXQMem::GetSize(s_pConfigBuf), 64);
  const uint8_t* p = static_cast<const uint8_t*>(s_pConfigBuf);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 45), Config);
  for (int32_t i = 45; i < 64; ++i) EXPECT_EQ(p[i], 0) << i;
  // A missing file leaves null; only the development build reports it.
  EXPECT_EQ(s_pSpkSeBuf, nullptr);
  EXPECT_TRUE(s_bHomeMenuBanIconBound);
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_Asserts.Count(), 0);
#else
  // With the speaker file left out there is one report, and it names the missing path. The
  // initialisation goes on past it, as the filled configuration buffer and the bound icon show.
  EXPECT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
  EXPECT_TRUE(m_Asserts.Contains("Failed to open file (Vantrel/HomeButton/SpeakerSe.arc)", true)) << m_Asserts.Describe();
#endif
}

TEST_F(HomeMenuDriver, AnUnbindableIconIsKeptUnbound) {
  WriteMenuFiles();
  // This file can be read but is no valid palette, so the pointer is set while the bound flag
  // stays false. Drawing has to depend on the flag and not on the pointer.
  m_Disc.Write("Vantrel/HomeButton/homeBtnIcon.tpl", "OTPL but not a texture palette file");
  RefreshDisc();
  // The refused bind is expected here, so the host's own reports are silenced for this one call.
  HostSetReportQuiet(true);
  MSScreenHomeMenu_Initialise();
  HostSetReportQuiet(false);
  EXPECT_NE(s_HomeMenuBanIcon, nullptr) << "read";
  EXPECT_FALSE(s_bHomeMenuBanIconBound) << "and refused by the bind";
  MSScreenHomeMenu_ResetForTests();
  m_Disc.Write("Vantrel/HomeButton/homeBtnIcon.tpl", "");
  // The second case removes the file altogether: now nothing is read, and both the pointer and the
  // flag show it.
  std::remove((m_Disc / "Vantrel/HomeButton/homeBtnIcon.tpl").c_str());
  RefreshDisc();
  m_Asserts.SetIgnoreSites(false);
  MSScreenHomeMenu_Initialise();
  EXPECT_EQ(s_HomeMenuBanIcon, nullptr);
  EXPECT_FALSE(s_bHomeMenuBanIconBound);
  // Opening a refusal without an icon draws no quad (the poll tests time it).
  s_HomeMenuBanAlpha = 1.0f;
  MSScreenHomeMenu_RenderBanIcon(0);
  m_Asserts.Clear();
}

// The expected counts are the elapsed time in frames, rounded to the nearest and held between 1
// and 4. At 60 Hz a frame is about 16.7 ms: 30 ms is 1.8 frames and gives 2, 70 ms is 4.2 and
// gives 4, 100 ms is 6 and is held at 4. At 50 Hz 30 ms is 1.5 frames and gives 2.
TEST_F(HomeMenuDriver, UpdatesFollowTheElapsedTimeAndProbesClassify) {
  const struct {
    uint32_t m_Elapsed;
    float m_Fps;
    int32_t m_Updates;
  } Cases[] = {{0, 60.0f, 1}, {5, 60.0f, 1}, {30, 60.0f, 2}, {70, 60.0f, 4}, {100, 60.0f, 4},
               {30, 50.0f, 2}, {9, 60.0f, 1}, {0xFFFFFFF0u, 60.0f, 4}};
  // FPS is a global that the whole engine reads, so the old value is put back after the loop.
  const float SavedFps = FPS;
  for (const auto& c : Cases) {
    FPS = c.m_Fps;
    EXPECT_EQ(MSScreenHomeMenu_UpdateCount(c.m_Elapsed), c.m_Updates) << c.m_Elapsed;
  }
  FPS = SavedFps;
  // A negative probe result does not by itself mean that no controller is there: -2, -3, -4 and -7
  // count like 0, whereas -1, -5 and -6 do not, and neither does the positive 1.
  for (int32_t Result : {0, -2, -3, -4, -7}) EXPECT_TRUE(MSScreenHomeMenu_ProbeGivesController(Result)) << Result;
  for (int32_t Result : {-1, -5, -6, 1}) EXPECT_FALSE(MSScreenHomeMenu_ProbeGivesController(Result)) << Result;
}

#if ORBIAN_RELEASE_BUILD

TEST_F(HomeMenuPoll, HomeOpensOnceAndSetsTheMenuUp) {
  FakeModHandle* pHum = PlayingSound();
  // The state before the opening is made to differ from what the menu needs: wide picture, gamma
  // 1.5, sound playing and motors running. Each of these is checked again after the poll.
  TestSettings_SetWideScreen(true);
  QFScreen_SetGamma(1.5f, false);
  m_pInput->ConnectAll();
  m_pInput->RumbleAll(1.0f, 10000);
  HostDVDClearLog();
  // Two channels press HOME in the same poll, and the menu must still be created once.
  m_pInput->Press(1, KPAD_BUTTON_HOME);
  m_pInput->Press(3, KPAD_BUTTON_HOME);
  m_pInput->Poll();
  // The driver is polled directly and not through Frame, so the clock has not moved. An elapsed
  // time of 0 still gives the minimum of one update.
  MSScreenHomeMenu_Poll();
  ASSERT_TRUE(MSScreenHomeMenu_IsActive());
  EXPECT_FALSE(s_bHomeMenuActiveBan);
  const std::vector<std::string> Opening = {"HBMCreate", "HBMInit", "HBMSetAdjustFlag", "HBMCreateSound",
                                            "HBMUpdateSound", "HBMDraw"};
  EXPECT_EQ(HostHBMCallLog(), Opening) << "opened once, one update (the first poll's elapsed time is 0)";
  // The old gamma is kept so that closing can restore it; the menu itself is shown at 1.
  EXPECT_FLOAT_EQ(s_OldGamma, 1.5f);
  EXPECT_FLOAT_EQ(QFScreen_GetGamma(), 1.0f);
  EXPECT_EQ(pHum->m_Pauses, (std::vector<bool>{true}));
  for (int32_t Chan = 0; Chan < 4; ++Chan) EXPECT_FALSE(HostWPADGetMotor(Chan)) << Chan;

  const HostHBMState& State = HostHBMGetState();
  EXPECT_TRUE(State.adjustFlag);
  EXPECT_EQ(State.info.frameDelta, 1.0f);
  // This is 416 / 304, the ratio of the wide and the normal half-width that the projection test
  // uses. The height is not scaled.
  EXPECT_FLOAT_EQ(State.info.adjust.x, 1.3684211f);
  EXPECT_EQ(State.info.adjust.y, 1.0f);
  EXPECT_EQ(State.info.memSize, 0x80000u);
  EXPECT_EQ(State.info.backFlag, 1);
  EXPECT_EQ(State.info.region, SC_LANG_ENGLISH);
  EXPECT_EQ(State.info.configBufSize, std::strlen(kConfig));
  EXPECT_EQ(State.info.mem, s_pMem);
  EXPECT_EQ(State.info.sound_callback(3, 4), 0);
  // All four pads have a status pointer, and their positions stand at -10 on both axes.
  for (const HBMKPadData& Pad : s_HomeMenuControllerData.wiiCon) {
    EXPECT_EQ(Pad.pos.x, -10.0f);
    EXPECT_EQ(Pad.pos.y, -10.0f);
    EXPECT_NE(Pad.kpad, nullptr);
  }

  // While open: ports read nothing, a second HOME opens nothing more, and no
  // file is opened.
  m_pInput->Press(2, KPAD_BUTTON_A | KPAD_BUTTON_HOME);
  m_pInput->Poll();
  EXPECT_EQ(m_pInput->Read(2).m_Pressed, 0u);
  MSScreenHomeMenu_Poll();
  EXPECT_EQ(Count("HBMCreate"), 1);
  EXPECT_TRUE(Opened().empty());
}

TEST_F(HomeMenuPoll, FiftyHertzGivesALongerFrameDelta) {
  const float SavedFps = FPS;
  FPS = 50.0f;
  OpenMenu();
  // The frame delta is counted in sixtieths of a second: 60 / 50 is 1.2. Without a wide picture
  // the horizontal adjustment stays at 1.
  EXPECT_FLOAT_EQ(HostHBMGetState().info.frameDelta, 1.2f);
  EXPECT_EQ(HostHBMGetState().info.adjust.x, 1.0f);
  FPS = SavedFps;
}

// After a long frame the menu is updated several times, and each update after the first needs
// fresh input. The first one uses what the caller has already polled.
TEST_F(HomeMenuPoll, EachUpdateAfterTheFirstPollsTheControllersAgain) {
  OpenMenu();
  const struct {
    int64_t m_Elapsed;
    int32_t m_Updates;
  } Cases[] = {{5, 1}, {30, 2}, {70, 4}, {100, 4}};
  for (const auto& c : Cases) {
    // This poll comes before the read count is taken, so its reads are not counted. For 70 ms
    // there are 4 updates and 3 extra polls of 4 channels, which makes 12 reads, yet the menu is
    // drawn once.
    m_pInput->Poll();
    HostHBMClearCallLog();
    const uint32_t ReadsBefore = HostKPADGetReadCount();
    m_pClock->AdvanceMilliseconds(c.m_Elapsed);
    MSScreenHomeMenu_Poll();
    EXPECT_EQ(Count("HBMUpdateSound"), c.m_Updates) << c.m_Elapsed;
    EXPECT_EQ(Count("HBMDraw"), 1);
    // One read a channel for each extra poll of the controllers.
    EXPECT_EQ(HostKPADGetReadCount() - ReadsBefore, static_cast<uint32_t>(4 * (c.m_Updates - 1))) << c.m_Elapsed;
  }
}

TEST_F(HomeMenuPoll, APendingRequestOrARefusalOpensNoMenu) {
  // The reset is requested before HOME is pressed. With a request pending the press must not reach
  // the menu library at all, so the call log stays empty.
  MSSys_ForceReset();
  ASSERT_TRUE(MSSys_IsResetting());
  Frame(KPAD_BUTTON_HOME);
  EXPECT_FALSE(MSScreenHomeMenu_IsActive());
  EXPECT_TRUE(HostHBMCallLog().empty());
}

TEST_F(HomeMenuPoll, BackToTheGameResumesSoundAndCallsTheFinishedCallbackOnce) {
  FakeModHandle* pHum = PlayingSound();
  int32_t Data = 0;
  MSScreenHomeMenu_SetFinishedCallback(End, &Data);
  QFScreen_SetGamma(1.5f, false);
  OpenMenu();
  // The choice and the closing fall in different polls: the menu is still active after the one
  // that sees B, and the next one closes it.
  Frame(KPAD_BUTTON_B);
  EXPECT_TRUE(MSScreenHomeMenu_IsActive());
  Frame(0);
  EXPECT_FALSE(MSScreenHomeMenu_IsActive());
  // One pause at the opening and one resume at the closing, with nothing in between.
  EXPECT_EQ(pHum->m_Pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(s_EndCalls, 1);
  EXPECT_EQ(s_pEndData, &Data);
  EXPECT_FLOAT_EQ(QFScreen_GetGamma(), 1.5f);
  EXPECT_EQ(Count("HBMDelete"), 1);
  EXPECT_EQ(Count("HBMDeleteSound"), 1);
  EXPECT_FALSE(MSSys_IsResetting());
  // A further poll after the closing shows that the finished callback is not called again.
  Frame(0);
  EXPECT_EQ(s_EndCalls, 1);
}

TEST_F(HomeMenuPoll, QuitAndResetRequestTheConsoleAtALaterFrameEnd) {
  // After UP the selection stands on the first button, which returns to the console menu. One move
  // to the right reaches the second, which restarts.
  const struct {
    uint32_t m_Move;
    const char* m_Call;
  } Cases[] = {{0, "ReturnToMenu"}, {KPAD_BUTTON_RIGHT, "Restart"}};
  for (const auto& c : Cases) {
    FakeModHandle* pHum = PlayingSound();
    // Each case begins with a fresh system state, because the request made by the case before
    // would keep the menu from opening.
    MSSys_ResetState();
    MSSys_EnableConsoleButtons();
    s_Console.m_Calls.clear();
    MSScreenHomeMenu_SetFinishedCallback(End, nullptr);
    s_EndCalls = 0;
    OpenMenu();
    Frame(KPAD_BUTTON_UP);
    // The release between presses makes the next button count as newly pressed.
    Frame(0);
    if (c.m_Move) {
      Frame(c.m_Move);
      Frame(0);
    }
    Frame(KPAD_BUTTON_A);
    Frame(0);
    EXPECT_FALSE(MSScreenHomeMenu_IsActive()) << c.m_Call;
    EXPECT_TRUE(MSSys_IsResetting()) << c.m_Call;
    EXPECT_EQ(pHum->m_Pauses, (std::vector<bool>{true})) << "the program is leaving: sound stays paused";
    EXPECT_EQ(s_EndCalls, 1);
    EXPECT_TRUE(s_Console.m_Calls.empty()) << "nothing until the frame end's reset check";
    // The reset sequence fades the picture over a few frames first.
    for (int32_t Frame = 0; Frame < 40 && s_Console.m_Calls.empty(); ++Frame) MSSys_DoResetCheck(true);
    EXPECT_EQ(s_Console.m_Calls, (std::vector<std::string>{c.m_Call}));
    tXQMem::Lock(false, false);
    // The sound is removed inside the loop, so the next case builds its own manager and its list
    // of pauses starts empty.
    RemoveSound();
  }
}

TEST_F(HomeMenuPoll, AChoiceRefusedByDisabledButtonsResumesSound) {
  FakeModHandle* pHum = PlayingSound();
  // With the buttons disabled the chosen reset is turned down, so the program does not leave.
  // Sound must then resume, unlike after an accepted choice, where it stays paused.
  MSSys_ResetState();  // the console buttons are disabled
  OpenMenu();
  Frame(KPAD_BUTTON_UP);
  Frame(KPAD_BUTTON_RIGHT);
  Frame(KPAD_BUTTON_A);
  Frame(0);
  EXPECT_FALSE(MSScreenHomeMenu_IsActive());
  EXPECT_FALSE(MSSys_IsResetting()) << "the game goes on";
  EXPECT_EQ(pHum->m_Pauses, (std::vector<bool>{true, false})) << "and its sound with it";
}

#else  // the development build

// In this build HOME is ignored by the poll, so the closing is tested below by setting up the open
// state by hand.
TEST_F(HomeMenuPoll, TheDevelopmentBuildNeverOpens) {
  Frame(KPAD_BUTTON_HOME);
  Frame(0);
  EXPECT_FALSE(MSScreenHomeMenu_IsActive());
  EXPECT_TRUE(HostHBMCallLog().empty());
}

namespace {
// Thrown by the exit hook in place of leaving the program. It carries the kind of exit out to the
// test's catch block.
struct tLeft {
  HostOSExitKind m_Kind;
};
}  // namespace

TEST_F(HomeMenuPoll, DevelopmentClosingCallsTheConsoleAtOnce) {
  FakeModHandle* pHum = PlayingSound();
  // The console's exit functions do not return. Throwing from the hook ends the call in the same
  // way, so nothing after it in the closing code runs, and the test goes on.
  HostOSExitHook Previous = HostOSSetExitHook([](HostOSExitKind Kind, int) { throw tLeft{Kind}; });
  // The holds are fed one for each calculation, with a 0 between presses as the release. The exit
  // kind is looked at only in the catch block, so it plays no part in the first case, which does
  // not leave.
  const struct {
    std::vector<uint32_t> m_Holds;
    int32_t m_Choice;
    const char* m_Printed;
    bool m_bLeaves;
    HostOSExitKind m_Kind;
  } Cases[] = {
      {{0, KPAD_BUTTON_B, 0}, 0, "", false, HostOSExitKind::Restart},
      {{0, KPAD_BUTTON_UP, 0, KPAD_BUTTON_A, 0}, 1, "OSReturnToMenu()\n", true, HostOSExitKind::ReturnToMenu},
      {{0, KPAD_BUTTON_UP, 0, KPAD_BUTTON_RIGHT, 0, KPAD_BUTTON_A, 0}, 2, "OSRestart()\n", true,
       HostOSExitKind::Restart}};
  for (const auto& c : Cases) {
    // The menu, opened through the console layer as the release build would.
    HBMCreate(nullptr);
    HBMInit();
    HBMControllerData Pads = {};
    KPADStatus Status = {};
    Pads.wiiCon[0].kpad = &Status;
    for (uint32_t Hold : c.m_Holds) {
      Status.hold = Hold;
      HBMCalc(&Pads);
    }
    // The library must really hold the intended choice before the closing is tried; otherwise the
    // later checks would test another case.
    ASSERT_EQ(HBMGetSelectBtnNum(), c.m_Choice);
    // As an opening would have left it.
    s_bHomeMenuActive = true;
    // The sound is paused and the gamma moved off 1, so that the resume and the change of gamma
    // can be seen afterwards.
    m_pSnd->PauseAll(nullptr, true);
    QFScreen_SetGamma(1.5f, false);
    m_Asserts.Clear();
    bool bLeft = false;
    try {
      MSScreenHomeMenu_Close();
    } catch (const tLeft& Left) {
      bLeft = true;
      EXPECT_EQ(Left.m_Kind, c.m_Kind);
      EXPECT_FLOAT_EQ(QFScreen_GetGamma(), 1.0f) << "set at once before leaving";
    }
    EXPECT_EQ(bLeft, c.m_bLeaves) << c.m_Choice;
    EXPECT_NE(m_Asserts.Printed().find(std::string("Select Button: ") + std::to_string(c.m_Choice)),
              std::string::npos);
    if (c.m_bLeaves) {
      EXPECT_NE(m_Asserts.Printed().find(c.m_Printed), std::string::npos) << m_Asserts.Printed();
    }
    ASSERT_FALSE(pHum->m_Pauses.empty());
    // Here the resume comes even for the choices that leave, whereas the release build leaves the
    // sound paused for those.
    EXPECT_FALSE(pHum->m_Pauses.back()) << "every choice resumes sound: " << c.m_Choice;
  }
  // The hook is global to the host, so the earlier one is put back for the tests that follow.
  HostOSSetExitHook(Previous);
}

#endif

TEST_F(HomeMenuPoll, TheLibrarysPipelineStateAndProjection) {
  HostGXRecording& Rec = m_pScreen->Recording();
  // What the engine's pipeline and lights remember before the menu takes the
  // graphics processor: a channel colour sent, the lights loaded (unlit).
  const GXColor Grey = {128, 128, 128, 255};
  tTEV::SetChanMatColor(GX_COLOR0A0, Grey);
  tWIILightManager::Get()->DisableLights(GX_SRC_REG);
  ASSERT_FALSE(tWIILightManager::Get()->IsDirty());
  Rec.Clear();
  // Sending the same colour twice first proves that the pipeline does remember it. Without this
  // check, the repeated send further down would prove nothing.
  tTEV::SetChanMatColor(GX_COLOR0A0, Grey);
  ASSERT_EQ(Rec.Count("GXSetChanMatColor"), 0u) << "a remembered colour is not sent again";
  Rec.Clear();
  MSScreenHomeMenu_SetProjection();
  MSScreenHomeMenu_InitialiseGX();
  // Both are marked dirty: the engine's next apply sends everything again.
  EXPECT_TRUE(tWIILightManager::Get()->IsDirty());
  // The menu's set-up may send this colour call itself, so the count is taken after it, and
  // exactly one more is expected from the engine.
  const size_t Sent = Rec.Count("GXSetChanMatColor");
  tTEV::SetChanMatColor(GX_COLOR0A0, Grey);
  EXPECT_EQ(Rec.Count("GXSetChanMatColor"), Sent + 1) << "the pipeline forgot the colour it had sent";
  // Gives the arguments of the last call of that name, or "(none)" when there was none, so a call
  // that was not made fails the comparison instead of reading through a null pointer.
  auto Args = [&](const char* pName) {
    const HostGXRecordedCall* p = Rec.Last(pName);
    return p ? p->args : std::string("(none)");
  };
  // One stage passing the rasterised colour, no textures, blending off,
  // depth less-or-equal with writes, all 16 stages direct.
  EXPECT_EQ(Args("GXSetNumTevStages"), "1") << Rec.Text();
  // Stage 0 with operation 4, which passes the rasterised colour through.
  EXPECT_EQ(Args("GXSetTevOp"), "0, 4");
  EXPECT_EQ(Args("GXSetNumTexGens"), "0");
  EXPECT_EQ(Args("GXSetNumChans"), "1");
  EXPECT_EQ(Args("GXSetBlendMode").substr(0, 1), "0");
  EXPECT_EQ(Args("GXSetZMode"), "1, 3, 1");
  EXPECT_EQ(Rec.Count("GXSetTevDirect"), 16u);
  // Format 4: two float positions and an RGB8 colour.
  std::vector<std::string> Formats;
  for (const HostGXRecordedCall& Call : Rec.calls)
    if (Call.name == "GXSetVtxAttrFmt") Formats.push_back(Call.args);
  // Attribute 9 is the position and 11 the first colour; both belong to vertex format 4, and no
  // other format may be set.
  EXPECT_EQ(Formats, (std::vector<std::string>{"4, 9, 0, 4, 0", "4, 11, 0, 1, 0"}));
  ASSERT_NE(Rec.Last("GXSetProjection"), nullptr);
  // The projection type is the last argument, after the matrix, so just the end of the string is
  // compared.
  EXPECT_EQ(Args("GXSetProjection").substr(Args("GXSetProjection").size() - 3), ", 1") << "orthographic";

  // The half-extent of the projection by aspect (this test mode is PAL).
  const struct {
    bool m_bWide;
    // Normal: 304 × 670 / 666 is about 305.83, and 228 × 480 / 456 is 240. Wide changes the width
    // alone, to 416 × 686 / 682, about 418.44.
    float m_HalfWidth, m_HalfHeight;
  } Cases[] = {{false, 304.0f * 670.0f / 666.0f, 228.0f * 480.0f / 456.0f},
               {true, 416.0f * 686.0f / 682.0f, 228.0f * 480.0f / 456.0f}};
  for (const auto& c : Cases) {
    TestSettings_SetWideScreen(c.m_bWide);
    // The render mode is set up again after the aspect changes and before the projection is made,
    // so that the extent belongs to the new setting.
    MSScreen_InitRenderMode(nullptr);
    ASSERT_EQ(VIGetTvFormat(), static_cast<uint32_t>(VI_PAL));
    MSScreenHomeMenu_SetProjection();
    float W = 0.0f, H = 0.0f;
    MSScreenHomeMenu_GetViewExtent(&W, &H);
    EXPECT_FLOAT_EQ(W, c.m_HalfWidth) << c.m_bWide;
    EXPECT_FLOAT_EQ(H, c.m_HalfHeight) << c.m_bWide;
  }
  TestSettings_SetWideScreen(false);
  MSScreen_InitRenderMode(nullptr);
}

#if ORBIAN_RELEASE_BUILD

namespace {
// The refusal icon's quads drawn since the recording was cleared: their
// x corners and the alpha of register 0 when each was drawn.
struct tIconQuad {
  float m_Left, m_Right;
};
// The icon is told from other drawing by its vertex format 5 and its four vertices. Corners 0 and
// 2 lie opposite each other, so their x values are the left and right edges.
std::vector<tIconQuad> IconQuads(const HostGXRecording& Rec) {
  std::vector<tIconQuad> Out;
  for (const HostGXRecordedDraw& d : Rec.draws)
    if (d.vtxFmt == GX_VTXFMT5 && d.vertices.size() == 4) Out.push_back({d.vertices[0].pos[0], d.vertices[2].pos[0]});
  return Out;
}
}  // namespace

TEST_F(HomeMenuPoll, ARefusalShowsTheIconThroughItsFadeAndHold) {
  const float SavedFps = FPS;
  // The hold is counted in polls, not in time: 60 at 60 Hz and 50 at 50 Hz, even though each poll
  // here moves the clock by 125 ms. The last case has no icon and must keep the same timing.
  const struct {
    float m_Fps;
    bool m_bIcon;
    bool m_bWide;
    int32_t m_HoldPolls;
  } Cases[] = {{60.0f, true, false, 60}, {50.0f, true, true, 50}, {60.0f, false, false, 60}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(std::to_string(c.m_Fps) + (c.m_bIcon ? " with the icon" : " without the icon"));
    FPS = c.m_Fps;
    TestSettings_SetWideScreen(c.m_bWide);
    const bool bBound = s_bHomeMenuBanIconBound;
    // Turning off the flag alone stands for a missing icon; the file stays loaded and the flag is
    // put back at the end of the case.
    s_bHomeMenuBanIconBound = c.m_bIcon && bBound;
    MSScreenHomeMenu_SetActivateCallback(Start, nullptr);
    s_bAllow = false;
    s_StartCalls = 0;
    QFScreen_SetGamma(1.5f, false);
    // This poll releases HOME and gives the driver a recent time to measure from, so the next one
    // sees exactly 125 ms.
    Frame(0);
    m_pScreen->Recording().Clear();
    Frame(KPAD_BUTTON_HOME, 125);
    ASSERT_TRUE(MSScreenHomeMenu_IsActive());
    EXPECT_TRUE(s_bHomeMenuActiveBan);
    EXPECT_EQ(s_StartCalls, 1);
    EXPECT_FLOAT_EQ(QFScreen_GetGamma(), 1.0f);
    // 125 ms moves the alpha by 0.5, so a full fade takes a quarter of a second: one poll at a
    // half, then full.
    EXPECT_EQ(s_HomeMenuBanAlpha, 0.5f);
    int32_t AtFull = 0;
    // The first pass brings the alpha to 1, and the loop counts the polls that leave it there. The
    // spare five passes let a hold that is too long show up as a wrong count without looping for
    // ever.
    for (int32_t Poll = 0; Poll < c.m_HoldPolls + 5; ++Poll) {
      // HOME is pressed anew on every other poll, so the later check on the number of start calls
      // has something to catch.
      Frame(Poll % 2 ? KPAD_BUTTON_HOME : 0, 125);
      EXPECT_TRUE(MSScreenHomeMenu_IsActive());
      if (s_HomeMenuBanAlpha != 1.0f) break;
      ++AtFull;
    }
    EXPECT_EQ(AtFull, c.m_HoldPolls);
    EXPECT_EQ(s_HomeMenuBanAlpha, 0.5f);
    EXPECT_TRUE(MSScreenHomeMenu_IsActive());
    Frame(0, 125);
    EXPECT_EQ(s_HomeMenuBanAlpha, 0.0f);
    EXPECT_FALSE(MSScreenHomeMenu_IsActive());
    EXPECT_FALSE(s_bHomeMenuActiveBan);
    EXPECT_EQ(s_StartCalls, 1) << "no second HOME is looked for while the icon is up";
    EXPECT_FLOAT_EQ(QFScreen_GetGamma(), 1.5f) << "the player's gamma comes back";
    EXPECT_TRUE(HostHBMCallLog().empty()) << "the menu never opens";
    const std::vector<tIconQuad> Quads = IconQuads(m_pScreen->Recording());
    if (c.m_bIcon) {
      int32_t OpaqueRegisters = 0;
      // The first argument, 1, selects register 0, since number 0 is the register that holds the
      // previous stage's result. The two fading polls send a lower alpha and are not counted.
      for (const HostGXRecordedCall& Call : m_pScreen->Recording().calls)
        OpaqueRegisters += Call.name == "GXSetTevColor" && Call.args == "1, 255 255 255 255";
      EXPECT_EQ(OpaqueRegisters, c.m_HoldPolls) << "register 0's alpha is 255 through the hold";
      // One quad for the half-faded poll on the way in, one for each poll of the hold and one on
      // the way out: 60 + 2 is 62. The last poll has alpha 0 and draws none.
      ASSERT_EQ(Quads.size(), static_cast<size_t>(c.m_HoldPolls + 2));
      // The icon is 56 units wide in both cases, from -280 to -224; the wide picture moves it 22
      // units further left without stretching it.
      EXPECT_EQ(Quads[0].m_Left, c.m_bWide ? -302.0f : -280.0f);
      EXPECT_EQ(Quads[0].m_Right, c.m_bWide ? -246.0f : -224.0f);
    } else {
      EXPECT_TRUE(Quads.empty()) << "no icon, no quad, the same timing";
    }
    s_bHomeMenuBanIconBound = bBound;
    FPS = SavedFps;
  }
  TestSettings_SetWideScreen(false);
}

TEST_F(HomeMenuPoll, AFirstPollWithNoElapsedTimeEndsTheRefusalUndrawn) {
  MSScreenHomeMenu_SetActivateCallback(Start, nullptr);
  s_bAllow = false;
  m_pScreen->Recording().Clear();
  m_pInput->Press(0, KPAD_BUTTON_HOME);
  m_pInput->Poll();
  // No time has passed, so the fade adds nothing and the alpha is still 0 after this poll. That
  // already counts as the end of the refusal: the start callback was asked once, but no quad is
  // drawn.
  MSScreenHomeMenu_Poll();
  EXPECT_EQ(s_StartCalls, 1);
  EXPECT_FALSE(MSScreenHomeMenu_IsActive());
  EXPECT_EQ(s_HomeMenuBanAlpha, 0.0f);
  EXPECT_TRUE(IconQuads(m_pScreen->Recording()).empty());
}

#endif

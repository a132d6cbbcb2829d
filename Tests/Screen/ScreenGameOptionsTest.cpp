// The option curves of "Options.ini", and the options screen as the pause
// menu over the real menu library with stand-in screens and a test profile.
#include <fstream>
#include <iterator>

#include "Audio/SoundEntity.h"
#include "DB/DBPackage.h"
#include "QFInput/QFInput.h"
#include "QFInput/MSInput.h"
#include "QFInput/QFInputI.h"
#include "QFCallBack/QFCallBack.h"
#include "QFSnd/QFSnd.h"
#include "QFScreen/MSScreenHomeMenu.h"
#include "QFSys/MSSys.h"
#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "QFSys/QFSys.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/BackgroundLoads.h"
#include "Screen/FrontEndScreenFixture.h"
#include "Screen/KeyboardLoads.h"
#include "Cursor/Cursor.h"
#include "DB/DBEpisode.h"
#include "FE/FEGallery.h"
#include "MenuLib/MLControl3.h"
#include "Screen/ScreenEpisode.h"
#include "Screen/ScreenFactSheet.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenGameOptions.h"
#include "Support/FreshContent.h"
#include "Support/GalleryTestSupport.h"
#include "Support/InputFixture.h"
#include "TestPaths.h"

namespace {

// Reads the disc's Options.ini in binary mode, so the text reaches the parser with its line ends
// unchanged. A file that can't be opened yields an empty string instead of an error, which is why
// the curve test asserts that the sample isn't empty.
std::string SampleIni() {
  std::ifstream In(std::string(ORBIAN_TEST_SOURCE_DIR) + "/Data/Disc/Options.ini", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// Hands the text over with its length. An empty text leaves the options with no ini at all, even
// after an earlier load: the "no file" case below relies on this to get its "Options.ini not
// loaded" report.
void LoadIni(const std::string& Text) {
  tScreenGameOptions::LoadOptionIni(Text.c_str(), static_cast<int32_t>(Text.size()));
}

// Tests of the curve lookup alone, with no screens or menu library set up. The loaded ini is
// static state of tScreenGameOptions.
class OptionCurves : public ::testing::Test {
 protected:
  // Puts the sample ini back, since the tests leave broken or shortened texts loaded and that
  // state outlives the fixture.
  void TearDown() override { LoadIni(SampleIni()); }
  AssertRecorder m_Asserts;
};

// Each case loads its own ini and looks up one step of one curve. A step counts from 0, so step 9
// is the last of the ten numbers. A lookup that fails gives 0 and one report; a step outside the
// curve also reports once but still gives the nearest end of the curve.
TEST_F(OptionCurves, CurvesReadTenNumbersOrReport) {
  const std::string Syntax = "Syntax error reading variable \"Music Range\" in Options.ini";
  struct tCase {
    const char* m_pWhat;
    std::string m_Ini;  // "" loads nothing
    const char* m_pSection;
    const char* m_pCurve;
    int32_t m_Step;
    float m_Want;
    std::string m_Report;  // "" none
  };
  // Stops here when the sample can't be read. Otherwise the sample cases would fail with a
  // misleading "not loaded" report.
  const std::string Sample = SampleIni();
  ASSERT_FALSE(Sample.empty());
  // The malformed curves show that one bad entry spoils the whole line: "nine numbers" asks for
  // step 1, which is readable as 1, and still gets 0. Blanks are accepted before a number but not
  // between a number and its comma. Step 10 gives 1.4, the sample's last gamma value, and step -1
  // gives 0.5, its first.
  const tCase Cases[] = {
      {"sample gamma", Sample, "Video", "Gamma Range", 5, 1.0f, ""},
      {"sample music", Sample, "Audio", "Music Range", 9, 1.0f, ""},
      {"sample first step", Sample, "Video", "Gamma Range", 0, 0.5f, ""},
      {"no file", "", "Video", "Gamma Range", 5, 0.0f, "Options.ini not loaded"},
      {"no section", Sample, "Sound", "Music Range", 5, 0.0f, "[Sound] Section not found in Options.ini"},
      {"no variable", Sample, "Audio", "Tempo Range", 5, 0.0f, "\"Tempo Range\" variable not found in Options.ini"},
      {"nine numbers", "[Audio]\nMusic Range = {0,1,2,3,4,5,6,7,8}\n", "Audio", "Music Range", 1, 0.0f, Syntax},
      {"not a number", "[Audio]\nMusic Range = {0,1,2,3,nan,5,6,7,8,9}\n", "Audio", "Music Range", 1, 0.0f, Syntax},
      {"infinite", "[Audio]\nMusic Range = {0,1,2,3,inf,5,6,7,8,9}\n", "Audio", "Music Range", 1, 0.0f, Syntax},
      {"blank before a comma", "[Audio]\nMusic Range = {0 ,1,2,3,4,5,6,7,8,9}\n", "Audio", "Music Range", 1, 0.0f,
       Syntax},
      {"no brace", "[Audio]\nMusic Range = 0,1,2,3,4,5,6,7,8,9\n", "Audio", "Music Range", 1, 0.0f, Syntax},
      {"blanks before numbers", "[Audio]\nMusic Range = {0, 1,\t2, 3, 4, 5, 6, 7, 8, 9.5}\n", "Audio", "Music Range",
       9, 9.5f, ""},
      {"step beyond the curve", Sample, "Video", "Gamma Range", 10, 1.4f, "Value out of range"},
      {"step below the curve", Sample, "Video", "Gamma Range", -1, 0.5f, "Value out of range"},
  };
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pWhat);
    LoadIni(rCase.m_Ini);
    // Cleared after the load, so the counts below cover what the lookup itself reports.
    m_Asserts.Clear();
    EXPECT_FLOAT_EQ(tScreenGameOptions::RemapOptionValue(rCase.m_pSection, rCase.m_pCurve, rCase.m_Step), rCase.m_Want);
    // The release build records no report, so there the returned value alone tells a failure from
    // a success; a development build must give exactly one report, with the expected text.
    if (ORBIAN_RELEASE_BUILD || rCase.m_Report.empty()) {
      EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
    } else {
      EXPECT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
      EXPECT_TRUE(m_Asserts.Contains(rCase.m_Report)) << m_Asserts.Describe();
    }
  }
}

// Step 5 is the sixth number, 1.25. Its fraction matters: a reader that follows a comma locale
// would stop at the point and give 1 or a syntax error.
TEST_F(OptionCurves, NumbersReadWithTheDecimalPointWhateverTheLocale) {
  LoadIni("[Video]\nGamma Range = {0.5,0.6,0.7,0.8,0.9,1.25,1.1,1.2,1.3,1.4}\n");
  const char* pOld = setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the next setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string Old = pOld ? pOld : "C";
  // A locale whose decimal mark is a comma, when the system has one.
  const bool bComma = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  // An EXPECT and not an ASSERT, so that a failure still reaches the line that restores the
  // process-wide locale. Without a comma locale the check runs under the old one, and the test is
  // then marked as skipped because it proved little.
  EXPECT_FLOAT_EQ(tScreenGameOptions::RemapOptionValue("Video", "Gamma Range", 5), 1.25f);
  setlocale(LC_NUMERIC, Old.c_str());
  if (!bComma) GTEST_SKIP() << "no comma locale installed";
}

// --- The pause menu ---

class ScreenGameOptions : public FrontEndScreenFixture {
 protected:
  void SetUp() override {
    FrontEndScreenFixture::SetUp();
    tScreenGameOptions::InitialisePreLoad();
    LoadIni(SampleIni());
    m_pGame = MakeScreen("mainmenu");
    m_pOptions = MakeScreen("options");
    MakeScreen("show_image");
    tScreenGameOptions::InitialisePostLoad();
    m_pDS = tScreenGameOptions::m_pScreenGameOptionsDS;
    // The pause state is a set of bits, and the menu is closed at 0. The tests below show 1 for
    // the player's own menu, 2 for a system menu or sign-in dialog, 4 for the Home menu and 0x10
    // to 0x80 for the missing controllers of users 0 to 3.
    tScreenGameOptions::m_PauseMenuState = 0;
    tScreenGameOptions::m_UserMask = 255;
    tScreenGameOptions::m_bPauseOnReconnection = false;
    tScreenGameOptions::m_bDoAudio = true;
    tScreenGameOptions::EnablePause(true);
    // Unregistering is guarded because doing it with nothing registered is itself reported as an
    // error.
    if (m_pDS->m_pOnExitGame) tScreenGameOptions::UnregisterExitFunction();
    if (m_pDS->m_pOnRestartGame) tScreenGameOptions::UnregisterRestartFunction();
    tMenuLib::Get()->SetIgnoreUserMask(0);
    tMenuLib::SetAllowNextPrevButtons(true);
    // A test profile: volumes 3, 5, 9, brightness 5, imperial distance.
    tOrbianSaveSystem* pSave = GetSaveData();
    pSave->SetActiveProfile(0);
    m_pProfile = pSave->GetActiveProfile();
    ASSERT_NE(m_pProfile, nullptr);
    // Three different volumes, so that a test can tell from the number alone which option a
    // variable or a setter belongs to.
    m_pProfile->SetMusicVolume(3);
    m_pProfile->SetEffectsVolume(5);
    m_pProfile->SetNarrationVolume(9);
    m_pProfile->SetBrightness(5);
    m_pProfile->SetUseMetricDistance(false);
    // The game screen goes into the history first, so closing the pause menu has a screen to
    // return to. The recorder is cleared last: reports made during the set-up must not count in a
    // test.
    tMLHistory::GoTo(m_pGame, 0, nullptr, true);
    m_Asserts.Clear();
  }
  void TearDown() override {
    tScreenGameOptions::EnablePause(false);
    tScreenGameOptions::m_PauseMenuState = 0;
    tScreenGameOptions::m_pScreen = nullptr;
    tScreenGameOptions::m_pShowImageScreen = nullptr;
    GetSaveData()->SetActiveProfile(-1);
    tMLScreen::SetGlobalEvent(tMenuLib::EVENT_POSTREADINPUT, nullptr);
    FrontEndScreenFixture::TearDown();
  }
  // One frame of the global hook, then the screen change it asked for.
  void Frame() {
    // The hook is called directly and not through the menu library's event, so a test decides
    // exactly when a frame happens and what input it sees.
    tScreenGameOptions::CapturePauseButton(tMLHistory::GetCurrentScreen(), 0, nullptr, nullptr, nullptr);
    DoGoTo();
  }
  // Sets START as the user's one released button and runs a frame. It works as a toggle: the first
  // call opens the menu and a second call by the same user closes it. A press that the hook
  // doesn't take stays set, so a test that expects a refusal must clear it before the next frame.
  void ReleaseStart(int32_t User) {
    tMenuLib::Get()->SetReleasedButtons(User, tQFInput::ACTION_START);
    Frame();
  }
  int32_t Var(uint32_t ID) const { return Int(m_pDS, ID); }
  // A press of a named function from a control with that select parameter
  // (a value item gets an option control as its parent).
  void Call(const char* pName, int32_t Param, tAction Action = ACTION_MAINACTION, int32_t User = 0,
            int32_t Option = -1) {
    tMLSelectFunc* pFn = tMLSelectFunc::Find(pName);
    // An ASSERT in a helper leaves the helper and not the test, so after a wrong name the test
    // runs on and its later checks fail as well.
    ASSERT_NE(pFn, nullptr) << pName;
    tMLBaseControl* pCtrl = MakeButton("ctrl", Param);
    // Value handlers find their option through the parent's select parameter, so value item 0
    // under option 4 means step 0 of option 4. With the default of -1 the control gets no option
    // parent.
    if (Option >= 0) {
      tMLBaseControl* pOption = MakeButton("option", Option);
      pCtrl->m_pParent = pOption;
    }
    pFn->Call(pCtrl, nullptr, Action, User);
    // The parent link is needed just for the call and is taken off again before the controls are
    // cleaned up. The DecRef after it gives back the reference from Find.
    pCtrl->m_pParent = nullptr;
    pFn->DecRef();
  }

  // m_pGame is the screen behind the menu, to which closing returns. m_pProfile is kept as a plain
  // pointer so that a test can still read the profile after it has stopped being the active one.
  tMLScreen* m_pGame = nullptr;
  tMLScreen* m_pOptions = nullptr;
  tScreenGameOptions::tScreenGameOptionsDS* m_pDS = nullptr;
  tProfile* m_pProfile = nullptr;
};

// The opening player owns the menu. For user 1 the mask becomes 1 << 1 = 2, and the menu library
// ignores everyone else: the complement of 2 is 0xFFFFFFFD. Closing restores 255 and 0, so all
// players are heard again.
TEST_F(ScreenGameOptions, StartOpensAndClosesForThePlayerWhoPressedIt) {
  ReleaseStart(1);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 1);
  EXPECT_EQ(tScreenGameOptions::m_UserMask, 2u);
  EXPECT_EQ(tMenuLib::Get()->GetIgnoreUserMask(), 0xFFFFFFFDu);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pOptions);
  EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(1), 0u) << "the press is taken";
  EXPECT_EQ(Var(tScreenGameOptions::OptionID(0)), 3) << "the profile's values are shown";
  EXPECT_EQ(Var(tScreenGameOptions::OptionID(2)), 9);
  EXPECT_EQ(Var(tScreenGameOptions::OptionID(4)), 1) << "imperial";
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), tScreenGameOptions::GROUP_AUDIO);

  ReleaseStart(0);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 1) << "another player's START is not taken";
  // User 0's refused press is still set, so it's cleared before the owner's START is tried.
  tMenuLib::Get()->SetReleasedButtons(0, 0);
  ReleaseStart(1);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pGame);
  EXPECT_EQ(tScreenGameOptions::m_UserMask, 255u);
  EXPECT_EQ(tMenuLib::Get()->GetIgnoreUserMask(), 0u);
}

// The Home menu sets bit 4 and switches to the options screen without showing a menu on it. START
// is refused in that state, and the closing callback brings back both state 0 and paging.
TEST_F(ScreenGameOptions, StartDoesNothingWhileTheHomeMenuIsOpen) {
  EXPECT_TRUE(tScreenGameOptions::WiiHomeMenuOpenedCallback(nullptr));
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 4);
  DoGoTo();
  EXPECT_EQ(Var(tScreenGameOptions::ID_SHOW), 0) << "no menu shows over the Home menu";
  EXPECT_FALSE(tMenuLib::GetAllowNextPrevButtons());
  ReleaseStart(0);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 4);
  tMenuLib::Get()->SetReleasedButtons(0, 0);
  tScreenGameOptions::WiiHomeMenuClosedCallback(nullptr);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
  EXPECT_TRUE(tMenuLib::GetAllowNextPrevButtons());
}

// The callback's argument is a mask of users, kept four bits higher in the pause state: 0x3 for
// users 0 and 1 becomes 0x30. Returning user 0 clears 0x10 and leaves 0x20, and returning user 1
// clears the rest. What follows depends on the flag: back to the game, or the player's menu left
// open as state 1.
TEST_F(ScreenGameOptions, DisconnectedControllersHoldTheMenuUntilBothReturn) {
  for (const bool bPauseOnReconnection : {false, true}) {
    SCOPED_TRACE(bPauseOnReconnection);
    tScreenGameOptions::SetPauseOnReconnection(bPauseOnReconnection);
    tScreenGameOptions::ControllerDisconnectedCallback(reinterpret_cast<void*>(uintptr_t{0x3}), nullptr);
    DoGoTo();
    EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0x30);
    EXPECT_EQ(Var(tScreenGameOptions::ID_DISCONNECT), 1);
    // All four users get the same buttons, although just two of them are missing: while a
    // controller is awaited, the hook takes BACK and BUTTON2 from everyone and leaves BUTTON1.
    for (int32_t User = 0; User < 4; ++User)
      tMenuLib::Get()->SetReleasedButtons(User,
                                          tQFInput::ACTION_BACK | tQFInput::ACTION_BUTTON2 | tQFInput::ACTION_BUTTON1);
    Frame();
    for (int32_t User = 0; User < 4; ++User)
      EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(User), static_cast<uint32_t>(tQFInput::ACTION_BUTTON1)) << User;
    tScreenGameOptions::ControllerConnectedCallback(reinterpret_cast<void*>(uintptr_t{0x1}), nullptr);
    EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0x20);
    tScreenGameOptions::ControllerConnectedCallback(reinterpret_cast<void*>(uintptr_t{0x2}), nullptr);
    EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, bPauseOnReconnection ? 1 : 0);
    if (bPauseOnReconnection) {
      EXPECT_EQ(Var(tScreenGameOptions::ID_SHOW), 1);
      // With the flag set the menu is still open here, so it's closed by hand to let both rounds
      // end on the game screen.
      tScreenGameOptions::SetPauseState(0);
    }
    EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pGame);
  }
}

// Music starts at 3: a step of 5 gives 8, and another would give 13 but stops at 9. Each step goes
// to the variable and to the profile together, so both are checked.
TEST_F(ScreenGameOptions, StepsAreClampedToTheOptionAndStoredInTheProfile) {
  ReleaseStart(0);
  // Gaining focus makes option 0 the current one, which the up and down shortcut needs because its
  // parameter carries the step and not the option.
  Call("//func/OnOptionSelect", 0, ACTION_GAINEDFOCUS);
  EXPECT_EQ(m_pDS->m_CurrentOption, 0);
  EXPECT_EQ(Var(tScreenGameOptions::CurrentID(0)), 1);
  tScreenGameOptions::m_bDoAudio = true;
  Call("//func/OnOptionUpDownShortCut", 5);
  Call("//func/OnOptionUpDownShortCut", 5);
  EXPECT_EQ(Var(tScreenGameOptions::OptionID(0)), 9) << "a large step stops at the last";
  EXPECT_EQ(m_pProfile->GetMusicVolume(), 9);
  Call("//func/OnOptionUpDownShortCut", 1);
  EXPECT_EQ(m_pProfile->GetMusicVolume(), 9);
  EXPECT_TRUE(tScreenGameOptions::m_bDoAudio) << "the clamped step was silent and the blip is armed again";

  // A unit value 0 stores metric; leaving asks for the reformatting.
  Call("//func/OnValueSelect", 0, ACTION_MAINACTION, 0, 4);
  EXPECT_TRUE(m_pProfile->GetUseMetricDistance());
  EXPECT_TRUE(tScreenGameOptions::m_bUpdateText);
  EXPECT_TRUE(tScreenGameOptions::m_bSettingsChanged);

  // A value outside its option's steps is refused.
  m_Asserts.Clear();
  // The distance unit has the steps 0 and 1, so 5 is refused: the profile keeps metric and a
  // development build reports once.
  Call("//func/OnValueSelect", 5, ACTION_MAINACTION, 0, 4);
  EXPECT_TRUE(m_pProfile->GetUseMetricDistance());
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1) << m_Asserts.Describe();
  // Option 4 was never focused in this test; choosing one of its values made it current. The
  // refused option 12 leaves it so.
  Call("//func/OnOptionSelect", 12, ACTION_GAINEDFOCUS);
  EXPECT_EQ(m_pDS->m_CurrentOption, 4) << "an option outside 0-9 is refused";
}

// The groups run from 1 to 6: tag pictures, audio, two more, restart and quit. With no pictures,
// restart or quit on offer, the selector moves between 2 and 4.
TEST_F(ScreenGameOptions, GroupsMoveOnlyWithinThoseOffered) {
  ReleaseStart(0);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), 2);
  Call("//func/OnOptionGroupLeftRight", -1);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), 2) << "tag pictures are not offered: left stays";
  Call("//func/OnOptionGroupLeftRight", 1);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), 3);
  Call("//func/OnOptionGroupLeftRight", 1);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), 4);
  Call("//func/OnOptionGroupLeftRight", 1);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), 4) << "restart and quit not registered: right stays";
  // Adding the largest 32-bit value to the centred group 4 would overflow, so the handler may not
  // reach its answer by a plain sum. The selector must stay at 4, as with a step of 1.
  Call("//func/OnOptionGroupLeftRight", 0x7FFFFFFF);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), 4) << "no overflow";
  m_Asserts.Clear();
  // Zero is no direction. The selector stays and a development build reports it; the same goes for
  // the group number 9 below, which names no group.
  Call("//func/OnOptionGroupLeftRight", 0);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), 4);
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1);
  m_Asserts.Clear();
  Call("//func/OnOptionGroupSelect", 9, ACTION_CHECKED);
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains("Invalid option"));
}

namespace {
// One entry for each exit call, as "action,user,screen". The screen is read inside the call, so
// the entry shows whether the menu had already closed by then.
std::vector<std::string> s_Exits;
void OnExit(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t User, void*) {
  s_Exits.push_back(std::to_string(Action) + "," + std::to_string(User) + "," +
                    (tMLHistory::GetCurrentScreen() ? tMLHistory::GetCurrentScreen()->GetName() : "none"));
}
}  // namespace

// Follows a quit from registration to the exit call. Registering also sets ID_EXIT, which is what
// puts the quit group on offer.
TEST_F(ScreenGameOptions, QuitConfirmedGoesBackAndCallsTheExitFunction) {
  tMLSelectFunc* pExit = tMLBaseControl::CreateFunction("//func/TestExit", OnExit);
  EXPECT_FALSE(tScreenGameOptions::HasExitFunction());
  tScreenGameOptions::RegisterExitFunction(pExit);
  EXPECT_EQ(Var(tScreenGameOptions::ID_EXIT), 1);
  EXPECT_TRUE(tScreenGameOptions::HasExitFunction());
  m_Asserts.Clear();
  tScreenGameOptions::RegisterExitFunction(pExit);
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1) << "a second registration reports";
  ReleaseStart(2);
  // Three steps right go from 2 to 3, to 4 and then to 6, because group 5 has no restart function
  // and is passed over.
  Call("//func/OnOptionGroupLeftRight", 1, ACTION_MAINACTION, 2);
  Call("//func/OnOptionGroupLeftRight", 1, ACTION_MAINACTION, 2);
  Call("//func/OnOptionGroupLeftRight", 1, ACTION_MAINACTION, 2);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), tScreenGameOptions::GROUP_QUIT) << "restart is skipped";
  // The parameter 0 selects whichever group is centred, here quit, and opens its question as the
  // highlighted group.
  Call("//func/OnOptionGroupSelect", 0, ACTION_MAINACTION, 2);
  EXPECT_EQ(Var(tScreenGameOptions::ID_HIGHLIGHT), tScreenGameOptions::GROUP_QUIT);
  s_Exits.clear();
  Call("//func/OnValueSelect", 1, ACTION_MAINACTION, 2, 9);
  // Action 0 is the main action and 2 is the player who confirmed. "mainmenu" shows the order: the
  // pause menu is left first and the exit function runs with the game's screen current again.
  EXPECT_EQ(s_Exits, std::vector<std::string>{"0,2,mainmenu"});
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
  // Unregistered before the test drops its own reference, so the screen isn't left holding the
  // function. The second attempt further down must report and change nothing.
  tScreenGameOptions::UnregisterExitFunction();
  EXPECT_FALSE(tScreenGameOptions::HasExitFunction());
  m_Asserts.Clear();
  tScreenGameOptions::UnregisterExitFunction();
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains("No exit function to unregister"));
  pExit->DecRef();
}

// The menu opens with the profile, so effects start at 5, and the profile is taken away
// afterwards. The step then changes the shown variable to 6, while the old profile, still
// reachable through m_pProfile, keeps 5.
TEST_F(ScreenGameOptions, WithoutAProfileNothingIsStored) {
  ReleaseStart(0);
  GetSaveData()->SetActiveProfile(-1);
  Call("//func/OnOptionSelect", 1, ACTION_GAINEDFOCUS);
  Call("//func/OnOptionUpDownShortCut", 1);
  EXPECT_EQ(Var(tScreenGameOptions::OptionID(1)), 6) << "the variable still changes";
  EXPECT_EQ(m_pProfile->GetEffectsVolume(), 5);
}

// Here no START opens the menu: the options screen is entered like any other, and entering it must
// set the pause state itself. The second DoGoTo checks that this left no further screen change
// waiting.
TEST_F(ScreenGameOptions, EnteringByNavigationOpensThePauseState) {
  tMenuLib::GoTo(m_pOptions, 0, false);
  DoGoTo();
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pOptions);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 1);
  EXPECT_EQ(Var(tScreenGameOptions::ID_SHOW), 1);
  EXPECT_TRUE(tScreenGameOptions::IsPauseMenuOpen());
  DoGoTo();
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pOptions) << "still the options screen";
  // START from the player closes it again.
  ReleaseStart(0);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pGame);
}

// A camera flight under way when the menu opens lands at once: left
// running, it would go on under the pause menu and after it.
TEST_F(ScreenGameOptions, OpeningTheMenuEndsTheMainCursorsCameraFlight) {
  tCursor* pCursor = tCursor::Claim();
  pCursor->SetUser(0);
  // The cursor must be the menu library's cursor for the player who opens the menu, as opening
  // ends that cursor's flight.
  tMenuLib::Get()->SetCursor(0, pCursor);
  pCursor->BeginNonScreenCameraMove(pvector(0.0f, -500.0f, 300.0f), pvector(0.0f, 0.0f, 0.0f), 2.0f, 0.6f);
  ASSERT_TRUE(pCursor->GetCameraMoveInProgress());
  ReleaseStart(0);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), m_pOptions);
  EXPECT_FALSE(pCursor->GetCameraMoveInProgress());
  // Taken out of the menu library before it's deleted, so the library doesn't keep a pointer to a
  // freed cursor.
  tMenuLib::Get()->SetCursor(0, nullptr);
  QFDelete(pCursor);
}

TEST_F(ScreenGameOptions, TheHomeMenuNeedsAScreenAndHoldsTheMenuHidden) {
  // The Home-button driver asks the options screen (the start-up gave it the
  // callback): without a current screen the Home menu may not open.
  tMLScreen* pCurrent = tMLHistory::m_spCurrentScreen;
  // The current screen is emptied directly and put back by hand. Going through the history would
  // run screen changes and leave a different state from the one to be tested.
  tMLHistory::m_spCurrentScreen = nullptr;
  EXPECT_FALSE(MSScreenHomeMenu_MayActivate());
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
  tMLHistory::m_spCurrentScreen = pCurrent;

  // Over an open pause menu: the menu hides, paging is forbidden, and
  // closing gives back the player's menu with paging allowed.
  ReleaseStart(0);
  ASSERT_EQ(tScreenGameOptions::m_PauseMenuState, 1);
  EXPECT_TRUE(MSScreenHomeMenu_MayActivate());
  // State 5 is the player's bit 1 together with the Home menu's bit 4. Closing the Home menu
  // clears 4 alone, so the player's menu comes back without being opened again.
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 5);
  EXPECT_EQ(Var(tScreenGameOptions::ID_SHOW), 1) << "the player's menu stays under it";
  EXPECT_FALSE(tMenuLib::GetAllowNextPrevButtons());
  tScreenGameOptions::WiiHomeMenuClosedCallback(nullptr);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 1);
  EXPECT_TRUE(tMenuLib::GetAllowNextPrevButtons());
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pOptions);
}

// Runs the same sequence for the exit and the restart function. A second registration is reported
// but still replaces the first, and an unregistration with nothing registered is reported too.
TEST_F(ScreenGameOptions, RegisteringTwiceKeepsTheSecondAndUnregisteringNoneReports) {
  struct tCase {
    const char* m_pWhat;
    void (*m_pRegister)(tScreenGameOptions::tExitFunc);
    void (*m_pUnregister)();
    int32_t m_Group;
    const char* m_pTwice;
    const char* m_pNone;
  };
  const tCase Cases[] = {
      {"exit", tScreenGameOptions::RegisterExitFunction, tScreenGameOptions::UnregisterExitFunction,
       tScreenGameOptions::GROUP_QUIT, "ExitFunction already registered! Someone hasn't called UnregisterExitFunction?",
       "No exit function to unregister"},
      {"restart", tScreenGameOptions::RegisterRestartFunction, tScreenGameOptions::UnregisterRestartFunction,
       tScreenGameOptions::GROUP_RESTART,
       "RestartFunction already registered! Someone hasn't called UnregisterRestartFunction?",
       "No Restart function to unregister"},
  };
  // Static, so that the two lambdas can reach it without a capture: a lambda with a capture can't
  // be passed as a plain function pointer.
  static std::vector<std::string> s_Called;
  tMLSelectFunc* pFirst = tMLBaseControl::CreateFunction(
      "//func/TestFirst", [](tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) { s_Called.push_back("first"); });
  tMLSelectFunc* pSecond = tMLBaseControl::CreateFunction(
      "//func/TestSecond",
      [](tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) { s_Called.push_back("second"); });
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pWhat);
    s_Called.clear();
    m_Asserts.Clear();
    rCase.m_pRegister(pFirst);
    rCase.m_pRegister(pSecond);
    EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 1 : 0) << m_Asserts.Describe();
    EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains(rCase.m_pTwice)) << m_Asserts.Describe();
    // The confirmed question calls the function registered last.
    ReleaseStart(0);
    // The group is centred directly instead of by left and right steps, so the same lines serve
    // for both groups. Selecting with parameter 0 then opens the question of whichever group is
    // centred, and value 1 of option 9 confirms it for either one.
    tScreenGameOptions::m_pScreenGameOptionsDS->SetInteger(static_cast<int32_t>(tScreenGameOptions::ID_CENTERED),
                                                          rCase.m_Group);
    Call("//func/OnOptionGroupSelect", 0);
    Call("//func/OnValueSelect", 1, ACTION_MAINACTION, 0, 9);
    EXPECT_EQ(s_Called, std::vector<std::string>{"second"});
    EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
    rCase.m_pUnregister();
    // The first unregistration belongs to a real registration, so its effect on the recorder is
    // dropped and just the second one is counted.
    m_Asserts.Clear();
    rCase.m_pUnregister();
    EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 1 : 0) << m_Asserts.Describe();
    EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains(rCase.m_pNone)) << m_Asserts.Describe();
  }
  pFirst->DecRef();
  pSecond->DecRef();
}

// Between opening and leaving, a changed setting is merely noted; leaving does the work. A changed
// unit rewrites the texts and asks for a save, a changed volume asks for a save and leaves the
// texts alone, and an unchanged menu does neither.
TEST_F(ScreenGameOptions, LeavingAfterAUnitChangeReformatsTheTextsAndSaves) {
  struct tCase {
    const char* m_pWhat;
    int32_t m_Option;  // -1: nothing changed
    int32_t m_Param;   // the value item's select parameter
    const char* m_pText;
    bool m_bSave;
  };
  const tCase Cases[] = {
      {"metric distance", tScreenGameOptions::tScreenGameOptionsDS::OPTION_VISUAL_MEASUREMENT, 0, "It is 5 km away",
       true},
      {"a volume only", tScreenGameOptions::tScreenGameOptionsDS::OPTION_AUDIO_MUSIC, 4, "It is #m;5 km;3 miles# away",
       true},
      {"nothing", -1, 0, "It is #m;5 km;3 miles# away", false},
  };
  // The save system lives for the run: a request of an earlier step goes.
  struct tSavePending : tSaveUtil {
    // The flag is a protected member. Naming it through the derived struct is allowed, and the
    // resulting member pointer has the base class's type, so it can be applied to the real save
    // object, which is no tSavePending.
    static void Clear(tSaveUtil* pSave) { pSave->*(&tSavePending::m_bSavePending) = false; }
  };
  tOrbianSaveSystem* pSave = GetSaveData();
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pWhat);
    std::string Error;
    // Loaded afresh for each case, since reformatting replaces the stored text: after the metric
    // case the markup is gone and the next case would have nothing to choose from.
    ASSERT_TRUE(FreshContent_LoadText("string 1 \"It is #m;5 km;3 miles# away\"\n", Error)) << Error;
    m_pProfile->SetUseMetricDistance(false);
    pSave->SetSavingEnabled(true, 0);
    // Cleared after saving is switched on, so a request seen after leaving comes from this case's
    // visit to the menu.
    tSavePending::Clear(pSave);
    ReleaseStart(0);
    if (rCase.m_Option >= 0) Call("//func/OnValueSelect", rCase.m_Param, ACTION_MAINACTION, 0, rCase.m_Option);
    if (rCase.m_Option == tScreenGameOptions::tScreenGameOptionsDS::OPTION_VISUAL_MEASUREMENT) {
      EXPECT_TRUE(m_pProfile->GetUseMetricDistance()) << "0 is metric";
    }
    EXPECT_STREQ(tDBPackage::Get().GetString(1), "It is #m;5 km;3 miles# away") << "nothing before leaving";
    ReleaseStart(0);
    ASSERT_EQ(tMLHistory::GetCurrentScreen(), m_pGame);
    // The markup holds the metric and the imperial wording. With metric chosen "5 km" is kept; in
    // the other cases the raw markup remains, which shows that no reformatting ran.
    EXPECT_STREQ(tDBPackage::Get().GetString(1), rCase.m_pText);
    EXPECT_EQ(pSave->IsSavePending(), rCase.m_bSave);
    EXPECT_FALSE(tScreenGameOptions::m_bSettingsChanged);
    pSave->SetSavingEnabled(false, -1);
  }
  FreshContent_Reset();
}

// The shake must follow the mapping from menu user to input user and not the menu user's own
// number. That's why the test gives them different numbers: a handler that ignored the mapping
// would shake controller 1.
TEST_F(ScreenGameOptions, RumbleSwitchedOnShakesTheSelectingPlayersController) {
  InputFixture Input;
  Input.ConnectAll();
  // Menu user 1 plays with input user 2.
  const int32_t Port = tMenuLib::GetCurrentUser(1);
  tMenuLib::Get()->SetCurrentUser(1, 2);
  struct tCase {
    bool m_bWasOn;
    int32_t m_Value;  // 0 on, 1 off
    bool m_bShakes;
  };
  // The shake marks a change from off to on. Choosing "on" when it's on already, or switching it
  // off, must leave the controllers still.
  const tCase Cases[] = {{false, 0, true}, {true, 0, false}, {true, 1, false}};
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(std::to_string(rCase.m_bWasOn) + " " + std::to_string(rCase.m_Value));
    m_pProfile->SetEnableRumble(rCase.m_bWasOn);
    // All four are reset, not just number 2, so a shake sent to the wrong controller shows up and
    // one from the last case isn't counted again.
    for (int32_t User = 0; User < 4; ++User) {
      Input.User(User)->m_VibrateLength = 0;
      Input.Manager()->m_pMSInput->GetPort(User)->m_fVibrateIntensity = 0.0f;
    }
    ReleaseStart(1);
    Call("//func/OnValueSelect", rCase.m_Value, ACTION_MAINACTION, 1,
         tScreenGameOptions::tScreenGameOptionsDS::OPTION_CONTROL_RUMBLE);
    EXPECT_EQ(m_pProfile->GetEnableRumble(), rCase.m_Value == 0);
    for (int32_t User = 0; User < 4; ++User) {
      const bool bShakes = rCase.m_bShakes && User == 2;
      EXPECT_EQ(Input.User(User)->m_VibrateLength, bShakes ? 100u : 0u) << User;
      EXPECT_FLOAT_EQ(Input.Manager()->m_pMSInput->GetPort(User)->m_fVibrateIntensity, bShakes ? 1.0f : 0.0f) << User;
    }
    // The same player's second START closes the menu, so the next case opens it anew with the
    // profile's changed value.
    ReleaseStart(1);
  }
  tMenuLib::Get()->SetCurrentUser(1, Port);
}

// Calls the console's callback lists and not the handlers themselves, so it also proves that
// start-up put the handlers on the right lists.
TEST_F(ScreenGameOptions, TheConsolesMenusAndControllersReachThePauseStateThroughTheirLists) {
  struct tCase {
    const char* m_pWhat;
    tQFCallBack* m_pList;
    uintptr_t m_Arg;
    int32_t m_State;
    bool m_bOptions;  // the options screen is current
    int32_t m_Show;
    int32_t m_Disconnect;
    const char* m_pPrinted;  // debug line (development build)
  };
  // The order matters, since each closing or returning case undoes the one that opened the state.
  // A removal mask of 0 names no controller and opens nothing. In 0x1F the fifth bit is dropped:
  // users 0 to 3 give 0xF0. The return mask 0xFF may name more users than are missing.
  const tCase Cases[] = {
      {"system menu open", &g_QFCB_SystemMenuOpen, 0, 2, true, 0, 0, nullptr},
      {"system menu closed", &g_QFCB_SystemMenuClose, 0, 0, false, 0, 0, nullptr},
      {"sign-in shown", &g_QFCB_SignInUIDisplayed, 1, 2, true, 0, 0, "SignInDialogDisplayedCallback 1\n"},
      {"sign-in gone", &g_QFCB_SignInUIDisplayed, 0, 0, false, 0, 0, "SignInDialogDisplayedCallback 0\n"},
      {"no controller named", &g_QFCB_UsersPadRemoved, 0, 0, false, 0, 0, "ControllerDisconnectedCallback\n"},
      {"users 0-3 and a fifth", &g_QFCB_UsersPadRemoved, 0x1F, 0xF0, true, 0, 1, "ControllerDisconnectedCallback\n"},
      {"every user back", &g_QFCB_UsersPadInserted, 0xFF, 0, false, 0, 0, nullptr},
  };
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pWhat);
    m_Asserts.Clear();
    rCase.m_pList->CallFns(reinterpret_cast<void*>(rCase.m_Arg));
    DoGoTo();
    EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, rCase.m_State);
    EXPECT_EQ(tMLHistory::GetCurrentScreen(), rCase.m_bOptions ? m_pOptions : m_pGame);
    // The variables are checked while something holds the menu open; at state 0 the options screen
    // isn't current and they say nothing.
    if (rCase.m_State != 0) {
      EXPECT_EQ(Var(tScreenGameOptions::ID_SHOW), rCase.m_Show) << "the menu itself does not show";
      EXPECT_EQ(Var(tScreenGameOptions::ID_DISCONNECT), rCase.m_Disconnect);
    }
    if (kAssertsOn && rCase.m_pPrinted) {
      EXPECT_NE(m_Asserts.Printed().find(rCase.m_pPrinted), std::string::npos) << m_Asserts.Printed();
    }
  }
  EXPECT_TRUE(tMenuLib::GetAllowNextPrevButtons());
  // The callbacks' answers to their lists.
  EXPECT_EQ(tScreenGameOptions::SignInDialogDisplayedCallback(nullptr, nullptr), 0);
  // The displayed and closed handlers are called as a pair, in this order, so that the direct
  // calls don't end with the system menu's bit set.
  EXPECT_EQ(tScreenGameOptions::PlatformMenuDisplayedCallback(nullptr, nullptr), 0);
  EXPECT_EQ(tScreenGameOptions::PlatformMenuClosedCallback(nullptr, nullptr), 0);
  EXPECT_EQ(tScreenGameOptions::ControllerDisconnectedCallback(nullptr, nullptr), 1);
  EXPECT_EQ(tScreenGameOptions::ControllerConnectedCallback(nullptr, nullptr), 1);
}

// --- Sounds ---

// The sound interface, keeping the names of the effects the sound manager
// claims and the channel volumes it sets.
class OptionSoundLog : public tQFSndNull {
 public:
  // Returns no handle, so nothing is played; the name is recorded before that and is all the tests
  // need.
  tQFSnd_Handle* Claim(const char* pEffectID, float, uint32_t) override {
    m_Effects.push_back(pEffectID);
    return nullptr;
  }
  // Written as "channel=volume" with the six decimals of std::to_string, so a muted channel 0
  // reads "0=0.000000".
  tError SetGlobalVolume_Automated(int32_t Channel, float Volume) override {
    m_Volumes.push_back(std::to_string(Channel) + "=" + std::to_string(Volume));
    return ERR_OK;
  }
  std::vector<std::string> m_Effects;
  std::vector<std::string> m_Volumes;
};

// The pause menu tests with sound recorded. Each test starts with the menu already open for user 0
// and with an empty effect log.
class ScreenGameOptionsSounds : public ScreenGameOptions {
 protected:
  void SetUp() override {
    m_pSavedSnd = tQFSnd::m_pQFSnd;
    // Swapped in before the base set-up, so sounds asked for during start-up go to the log as
    // well. The sound manager is created after that, when the log is already the interface it
    // finds.
    tQFSnd::m_pQFSnd = &m_Sound;
    ScreenGameOptions::SetUp();
    if (!tSoundManager::GetIfCreated()) tSoundManager::Create();
    ReleaseStart(0);
    // Opening the menu may have made sounds of its own, which are not part of a test. The volume
    // log isn't cleared here; a test that reads it clears it itself.
    m_Sound.m_Effects.clear();
    m_Asserts.Clear();
  }
  void TearDown() override {
    // The sound manager is reset while the log is still in place, and the former interface comes
    // back last. It has to come back here, because m_Sound is a member and goes with the fixture
    // while the static pointer stays.
    ScreenGameOptions::TearDown();
    tScreenGameOptions::m_pNarrationSE = nullptr;
    tSoundManager::TestReset();
    tQFSnd::m_pQFSnd = m_pSavedSnd;
  }
  // The option gains focus (the release build's focus sound is not kept).
  void Focus(int32_t Option) {
    Call("//func/OnOptionSelect", Option, ACTION_GAINEDFOCUS);
    TakeEffects();
  }
  // The current option, then a step of d on it.
  void Step(int32_t Option, int32_t d) {
    // The step handler works on the current option, so the option is focused first. Focus also
    // empties the log, which leaves just the step's own sound to be checked.
    Focus(Option);
    Call("//func/OnOptionUpDownShortCut", d);
  }
  // Swapping empties the log as it's read, so each call returns the effects since the one before.
  std::vector<std::string> TakeEffects() {
    std::vector<std::string> Effects;
    Effects.swap(m_Sound.m_Effects);
    return Effects;
  }

  OptionSoundLog m_Sound;
  tQFSnd* m_pSavedSnd = nullptr;
};

TEST_F(ScreenGameOptionsSounds, AVolumeAtTheTopStaysThereSilentlyAndTheNextStepBlips) {
  m_pProfile->SetMusicVolume(9);
  Focus(0);
  // Item 8 of a volume stands for step 9, as the items are numbered one below the steps they
  // store. The following step of +1 therefore starts at the top and is clamped without a sound,
  // and -1 from there gives 8 and is heard.
  Call("//func/OnValueSelect", 8, ACTION_MAINACTION, 0, 0);
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"UI_GENERIC_PLACEBET_HIGH#"});
  Step(0, 1);
  EXPECT_EQ(Var(tScreenGameOptions::OptionID(0)), 9);
  EXPECT_EQ(m_pProfile->GetMusicVolume(), 9);
  EXPECT_TRUE(TakeEffects().empty()) << "the clamped step is silent";
  Step(0, -1);
  EXPECT_EQ(m_pProfile->GetMusicVolume(), 8);
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"UI_GENERIC_PLACEBET_HIGH#"});
}

// The sound follows the step reached and not the direction: 2 is LOW, 3 is MEDL, 6 is MEDH and 9
// is HIGH. A step cut short by either end is silent even when the value moved, as with 7 + 5,
// which ends at 9.
TEST_F(ScreenGameOptionsSounds, StepsAreClampedToTheOptionsRange) {
  struct tCase {
    int32_t m_Option;
    int32_t m_From;
    int32_t m_Step;
    int32_t m_To;
    const char* m_pBlip;  // null: silent
  };
  const tCase Cases[] = {
      {0, 7, 5, 9, nullptr},                          // beyond the last step
      {1, 0, -1, 0, nullptr},                         // below the first
      {1, 3, -7, 0, nullptr},
      {0, 8, 1, 9, "UI_GENERIC_PLACEBET_HIGH#"},
      {1, 4, -2, 2, "UI_GENERIC_PLACEBET_LOW#"},
      {1, 2, 1, 3, "UI_GENERIC_PLACEBET_MEDL#"},
      {0, 4, 2, 6, "UI_GENERIC_PLACEBET_MEDH#"},
      {tScreenGameOptions::tScreenGameOptionsDS::OPTION_VISUAL_SPEED, 0, 5, 1, nullptr},  // two steps
      {0, 5, 1, 6, "UI_GENERIC_PLACEBET_MEDH#"},  // heard after the silent clamp of another option
  };
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(std::to_string(rCase.m_Option) + ": " + std::to_string(rCase.m_From) + " + " +
                 std::to_string(rCase.m_Step));
    // Sets the shown variable and not the profile, because a step starts from the variable. The
    // profile receives the result.
    tScreenGameOptions::m_pScreenGameOptionsDS->SetInteger(
        static_cast<int32_t>(tScreenGameOptions::OptionID(rCase.m_Option)), rCase.m_From);
    TakeEffects();
    Step(rCase.m_Option, rCase.m_Step);
    EXPECT_EQ(Var(tScreenGameOptions::OptionID(rCase.m_Option)), rCase.m_To);
    EXPECT_EQ(TakeEffects(), rCase.m_pBlip ? std::vector<std::string>{rCase.m_pBlip} : std::vector<std::string>{});
    EXPECT_TRUE(tScreenGameOptions::m_bDoAudio) << "armed again for the next step";
  }
  // These are the last results for each option in the table: music ends with 5 + 1 = 6 and effects
  // with 2 + 1 = 3. The speed option has two steps, so 0 + 5 stopped at 1.
  EXPECT_EQ(m_pProfile->GetMusicVolume(), 6);
  EXPECT_EQ(m_pProfile->GetEffectsVolume(), 3);
  EXPECT_FALSE(m_pProfile->GetUseMetricSpeed()) << "1 is imperial";
}

// Setting the narration volume is answered by two sounds, in order: the usual blip and then a
// spoken sample at one of 16 numbers. It runs twice so that the second choice meets the narration
// entity kept from the first.
TEST_F(ScreenGameOptionsSounds, TheNarrationVolumeSpeaksASample) {
  Focus(2);
  for (int32_t i = 0; i < 2; ++i) {
    Call("//func/OnValueSelect", 4, ACTION_MAINACTION, 0, 2);
    const std::vector<std::string> Effects = TakeEffects();
    ASSERT_EQ(Effects.size(), 2u);
    EXPECT_EQ(Effects[0], "UI_GENERIC_PLACEBET_MEDH#");
    int Sample = 0;
    char Tail = 0;
    // The count of 2 needs a number and one more character after it, so a name that ends straight
    // after the number fails here. The range is checked apart, since the sample number may differ
    // from call to call.
    EXPECT_EQ(std::sscanf(Effects[1].c_str(), "NARRATION_QUESTION_CORRECT_%d%c", &Sample, &Tail), 2) << Effects[1];
    EXPECT_EQ(Tail, '#');
    EXPECT_GE(Sample, 1);
    EXPECT_LE(Sample, 16);
    tSoundEntity* pNarration = tScreenGameOptions::m_pNarrationSE;
    // The log gives the manager no handle, yet the entity must still be kept, because the options
    // screen holds on to it between two choices.
    ASSERT_NE(pNarration, nullptr);
    EXPECT_TRUE(pNarration->GetFlagSet(2));
  }
  // Item 4 stores step 5, one above the item's number, as for the music volume.
  EXPECT_EQ(m_pProfile->GetNarrationVolume(), 5);
}

// A sound belongs to a move that changes the group. At either end, or where just hidden groups lie
// ahead, the selector stays and nothing is heard. The last case goes from 6 to 4, over a restart
// group that isn't offered.
TEST_F(ScreenGameOptionsSounds, EdgeMovesOfTheGroupSelectorStaySilently) {
  struct tCase {
    const char* m_pWhat;
    bool m_bExit, m_bRestart, m_bGallery;
    int32_t m_From;
    int32_t m_Direction;
    int32_t m_To;
    bool m_bSound;
  };
  const tCase Cases[] = {
      {"right from quit", true, true, false, 6, 1, 6, false},
      {"left from tag pictures", false, false, true, 1, -1, 1, false},
      {"right from restart without exit", false, true, false, 5, 1, 5, false},
      {"right from visuals to restart", false, true, false, 4, 1, 5, true},
      {"left from audio with tag pictures hidden", false, false, false, 2, -1, 2, false},
      {"left from quit over restart", true, false, false, 6, -1, 4, true},
  };
  tMLSelectFunc* pFn = tMLBaseControl::CreateFunction("//func/TestEdge", [](tMLBaseControl*, tMLBaseControl*, tAction,
                                                                             int32_t, void*) {});
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(rCase.m_pWhat);
    if (rCase.m_bExit) tScreenGameOptions::RegisterExitFunction(pFn);
    if (rCase.m_bRestart) tScreenGameOptions::RegisterRestartFunction(pFn);
    // Stands in for a game that offers pictures. Restart and quit are put on offer by real
    // registrations instead, which each case takes back at its end so that the next starts with
    // none.
    m_pDS->SetInteger(static_cast<int32_t>(tScreenGameOptions::ID_GALLERY), rCase.m_bGallery ? 1 : 0);
    m_pDS->SetInteger(static_cast<int32_t>(tScreenGameOptions::ID_CENTERED), rCase.m_From);
    TakeEffects();
    Call("//func/OnOptionGroupLeftRight", rCase.m_Direction);
    EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), rCase.m_To);
    EXPECT_EQ(TakeEffects().size(), rCase.m_bSound ? 1u : 0u);
    if (rCase.m_bExit) tScreenGameOptions::UnregisterExitFunction();
    if (rCase.m_bRestart) tScreenGameOptions::UnregisterRestartFunction();
  }
  EXPECT_EQ(m_Asserts.CountContaining("ScreenGameOptions"), 0) << m_Asserts.Describe();

  // No direction on a group that is not offered: reported, and nothing moves.
  m_pDS->SetInteger(static_cast<int32_t>(tScreenGameOptions::ID_CENTERED), tScreenGameOptions::GROUP_QUIT);
  m_Asserts.Clear();
  Call("//func/OnOptionGroupLeftRight", 0);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), tScreenGameOptions::GROUP_QUIT);
  EXPECT_TRUE(TakeEffects().empty());
  EXPECT_EQ(m_Asserts.Count(), kAssertsOn ? 1 : 0) << m_Asserts.Describe();
  EXPECT_TRUE(!kAssertsOn || m_Asserts.Contains("This should probably never happen"));
  pFn->DecRef();
}

#if ORBIAN_RELEASE_BUILD
TEST_F(ScreenGameOptionsSounds, TheHomeMenuMutesTheSoundAndIsKeptWhileResetting) {
  // The set-up opened the menu, so this START closes it and the Home menu is opened over the game
  // alone.
  ReleaseStart(0);
  ASSERT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
  m_Sound.m_Volumes.clear();
  EXPECT_TRUE(tScreenGameOptions::WiiHomeMenuOpenedCallback(nullptr));
  DoGoTo();
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 4);
  EXPECT_EQ(Var(tScreenGameOptions::ID_SHOW), 0);
  EXPECT_FALSE(tMenuLib::GetAllowNextPrevButtons());
  EXPECT_TRUE(tSoundManager::Get()->GetIsInHomeScreen());
  // Each of the four channels must be set to zero once, in this order; an extra or repeated change
  // would also fail the comparison.
  EXPECT_EQ(m_Sound.m_Volumes, (std::vector<std::string>{"0=0.000000", "1=0.000000", "2=0.000000", "3=0.000000"}));

  // A reset under way: closing changes nothing.
  MSSys_EnableConsoleButtons();
  // While a reset is under way the closing callback must change neither the pause state nor the
  // sound. After MSSys_ResetState the same callback closes the Home menu normally.
  MSSys_ForceReset();
  ASSERT_TRUE(MSSys_IsResetting());
  tScreenGameOptions::WiiHomeMenuClosedCallback(nullptr);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 4);
  EXPECT_TRUE(tSoundManager::Get()->GetIsInHomeScreen());
  MSSys_ResetState();

  tScreenGameOptions::WiiHomeMenuClosedCallback(nullptr);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
  EXPECT_FALSE(tSoundManager::Get()->GetIsInHomeScreen());
  EXPECT_TRUE(tMenuLib::GetAllowNextPrevButtons());
}
#endif

#if ORBIAN_RELEASE_BUILD
// Sounds of the release build for moving the focus. The cases depend on each other: focusing
// option 0 twice is heard once, and it takes a change to option 3 to be heard again.
TEST_F(ScreenGameOptionsSounds, TheReleaseBuildIsHeardMovingBetweenOptionsAndValues) {
  struct tCase {
    const char* m_pFunction;
    int32_t m_Param;
    tAction m_Action;
    int32_t m_Option;  // a value item's option, or -1
    std::vector<std::string> m_Effects;
  };
  const std::string Focus = "UI_GENERIC_MULTISELECT_1#";
  const tCase Cases[] = {
      {"//func/OnOptionSelect", 0, ACTION_GAINEDFOCUS, -1, {Focus}},
      {"//func/OnOptionSelect", 0, ACTION_GAINEDFOCUS, -1, {}},
      {"//func/OnOptionSelect", 3, ACTION_GAINEDFOCUS, -1, {Focus}},
      {"//func/OnValueSelect", 2, ACTION_GAINEDFOCUS, 3, {"UI_GENERIC_PLACEBET_MEDH#"}},
      {"//func/OnOptionSelect", 9, ACTION_GAINEDFOCUS, -1, {Focus}},
      {"//func/OnOptionUpDownShortCut", -1, ACTION_MAINACTION, -1, {"UI_GENERIC_PLACEBET_MEDL#"}},
      {"//func/OnOptionUpDownShortCut", 1, ACTION_MAINACTION, -1, {"UI_GENERIC_PLACEBET_MEDH#"}},
      {"//func/OnOptionBackShortcut", 0, ACTION_MAINACTION, -1, {"UI_GENERIC_RELEASED_BACK#"}},
  };
  // No option counts as focused before the first case, so focusing option 0 is a change and must
  // sound.
  tScreenGameOptions::m_eLastOption = -1;
  for (const tCase& rCase : Cases) {
    SCOPED_TRACE(std::string(rCase.m_pFunction) + " " + std::to_string(rCase.m_Param));
    Call(rCase.m_pFunction, rCase.m_Param, rCase.m_Action, 0, rCase.m_Option);
    EXPECT_EQ(TakeEffects(), rCase.m_Effects);
  }
  // Option 9 went from 1 to 0 and back to 1. Both steps were heard, so neither was clamped, which
  // fixes the starting value at 1.
  EXPECT_EQ(Var(tScreenGameOptions::OptionID(9)), 1);
}
#endif

}  // namespace

// With a picture offered for tagging the pause menu centres the tag-pictures
// group and caches the picture; choosing the group takes no more input and
// goes to the gallery (parameter 256) once the picture is ready; leaving
// lets the cached picture go.  Without one the group stays hidden.
TEST_F(ScreenGameOptions, TagPicturesIsOfferedWhileAGameOffersPictures) {
  tMLScreen* pGallery = MakeScreen("gallery");
  // The lists must exist before pictures are registered. Any offered by an earlier test are
  // removed, so the first opening shows the menu without the group.
  tScreenGallery::CreateLists();
  tScreenGallery::UnregisterAllTaggableImages();
  ReleaseStart(0);
  EXPECT_EQ(Var(tScreenGameOptions::ID_GALLERY), 0);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), tScreenGameOptions::GROUP_AUDIO);
  ReleaseStart(0);

  tScreenGallery::RegisterTaggableImage(201, 0);
  m_Asserts.Clear();
  ReleaseStart(0);
  EXPECT_EQ(Var(tScreenGameOptions::ID_GALLERY), 1);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), tScreenGameOptions::GROUP_TAG_PICTURES);
  Call("//func/OnOptionGroupSelect", tScreenGameOptions::GROUP_TAG_PICTURES);
  EXPECT_TRUE(tScreenGameOptions::m_bGotoGallery);
  EXPECT_NE(Var(tScreenGameOptions::ID_HIGHLIGHT), tScreenGameOptions::GROUP_TAG_PICTURES) << "no rows open";
  // The screen's update is called by hand: choosing the group just notes the wish, and the update
  // makes the request once the picture is ready.
  tScreenGameOptions::OptionScreenUpdate(m_pOptions, 0, nullptr, nullptr, nullptr);
  EXPECT_FALSE(tScreenGameOptions::m_bGotoGallery) << "the picture's file is not on this disc: ready at once";
  EXPECT_EQ(tMenuLib::GetGoToScreen(), pGallery);
  EXPECT_EQ(tMenuLib::GetGoToData1(), 256);
  // The request is never carried out here, so the test itself lets go of what opening the menu
  // cached and offered. Input was switched off by the choice and is switched on again for the
  // tests that follow.
  tScreenGallery::ReleasePreCachedFirstImage();
  EXPECT_EQ(tScreenGallery::GetPreCacheSet()->GetItemCount(), 0);
  tScreenGallery::UnregisterAllTaggableImages();
  tMenuLib::Get()->SetIgnoreInput(false);
  m_Asserts.Clear();
}

// The episode page (a stand-in screen with the page's events), its strip
// with pictures in place, and the pause menu over it, whose tag-pictures
// group shows one of the page's own pictures.
class ScreenGameOptionsOverEpisode : public ScreenGameOptions {
 protected:
  void SetUp() override {
    ScreenGameOptions::SetUp();
    m_pEpisode = MakeScreen("episode");
    tScreenEpisode::InitialisePreLoad();
    tScreenEpisode::InitialisePostLoad();
    GalleryTest_ResetTaggable();
  }
  void TearDown() override {
    tScreenGallery::UnregisterAllTaggableImages();
    // The page closes with the screens, its episode's record still there.
    ScreenGameOptions::TearDown();
    // The frame is the model for the copies on the strip, so it goes after the screens that held
    // them. Background loads are finished before the content they were started for is reset.
    if (m_pFrame) QFDelete(m_pFrame);
    BackgroundLoads_Finish();
    FreshContent_Reset();
    // The stand-in page is gone: the episode screen is none again.
    tScreenEpisode::InitialisePostLoad();
  }
  // One frame of the page for user 0 with exactly these buttons released; 0 is a frame without
  // input. The pause hook doesn't run here, so START has no effect through this helper.
  void UpdatePage(uint32_t Released) {
    tMenuLib::Get()->SetReleasedButtons(0, Released);
    tScreenEpisode::EpisodeUpdate(m_pEpisode, 0, nullptr, nullptr, nullptr);
  }
  // A request left by an earlier step goes (the save system lives for the
  // run).
  static void ClearSavePending(tSaveUtil* pSave) {
    struct tAccess : tSaveUtil {
      static void Clear(tSaveUtil* p) { p->*(&tAccess::m_bSavePending) = false; }
    };
    tAccess::Clear(pSave);
  }
  // Opens the page of an episode of the pictures (written, 48 x 32), skips
  // its video and lets the pictures load; each loaded picture gets a copy
  // of a bare 3D control in place of a frame (the page's frames are models).
  void OpenPageWithPictures(const std::vector<int32_t>& Ids) {
    // Writes one small picture file and one record for each id, then an episode that lists them
    // all. For {201} that is the file "images/1/201", a picture record 201 and an episode 100 with
    // the list [ 201 ].
    KeyboardLoads_Start();
    std::string Source = "series { series_id 1 }\n", IdList;
    for (int32_t Id : Ids) {
      const std::string File = "images/1/" + std::to_string(Id);
      WritePictures(File, {Picture(std::to_string(Id), 0x336699FF, 48, 32)});
      Source += "picture { picture_id " + std::to_string(Id) + " asset_file_name \"" + File + "\" width 48 height 32 }\n";
      IdList += " " + std::to_string(Id);
    }
    Source += "episode { episode_id 100 series_id 1 picture_ids [" + IdList + " ] }\n";
    std::string Error;
    ASSERT_TRUE(FreshContent_LoadText(Source, Error)) << Error;
    m_pEpisodeRecord = tDBPackage::Get().GetEpisodeByID(100);
    ASSERT_NE(m_pEpisodeRecord, nullptr);
    tMLHistory::GoTo(m_pEpisode, tScreenEpisode::EpisodeToParam(m_pEpisodeRecord), nullptr, true);
    tFEGallery* pStrip = tScreenEpisode::GetGalleryInstance();
    ASSERT_EQ(pStrip->GetItemCount(), static_cast<int32_t>(Ids.size()));
    // The released SELECT skips the opening video. The second frame, without a button, lets the
    // page settle and keeps the press from being seen twice.
    UpdatePage(tQFInput::ACTION_SELECT);
    UpdatePage(0);
    // The video control losing the highlight lets the pictures load.
    g_pLoadingManager->SuspendLoading(false);
    // No main loop runs in a test, so each round does its work: finished assets are finalised, the
    // loader moves on and the strip takes up what has arrived. It ends when every item of the
    // strip reports itself loaded.
    ASSERT_TRUE(WaitFor([&] {
      tQFAsset::FlushFinaliseList();
      g_pLoadingManager->Update();
      pStrip->Update();
      for (tFEMediaItem* p = pStrip->GetFirstItem(); p; p = pStrip->GetNextItem(p))
        if (!p->IsLoaded()) return false;
      return true;
    }));
    m_pFrame = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLControl3("//MenuLib/Main/episode/frame", nullptr);
    for (tFEMediaItem* p = pStrip->GetFirstItem(); p; p = pStrip->GetNextItem(p)) {
      tFEGalleryItem* pItem = static_cast<tFEGalleryItem*>(p);
      // A picture counts as in place on the page once it has a control, so loading alone isn't
      // enough for the tests that follow.
      pItem->AddMLControl(m_pEpisode->GetRoot(), m_pFrame, DB_ASPECT_RATIO_4_3, nullptr, nullptr, nullptr, false);
      ASSERT_NE(pItem->GetControl(), nullptr);
    }
    m_Asserts.Clear();
  }
  tMLScreen* m_pEpisode = nullptr;
  tMLControl3* m_pFrame = nullptr;
  const tDBEpisode* m_pEpisodeRecord = nullptr;
};

// The strip's first picture becomes the fact sheet's picture once two are
// in place; opening and leaving the page empty it.
TEST_F(ScreenGameOptionsOverEpisode, TheFirstPictureInPlaceBecomesTheFactSheetsPicture) {
  // A mark set beforehand. Without it an empty picture after opening could simply mean that none
  // had ever been set.
  tScreenFactSheet::SetImage(0, "images/1/999");
  OpenPageWithPictures({201, 202});
  EXPECT_STREQ(tScreenFactSheet::GetImage(), "") << "emptied as the page opened";
  UpdatePage(0);
  char Path[tFEGallery::PATH_SIZE];
  tScreenEpisode::GetGalleryInstance()->GetFirstItem()->GetPath(Path);
  // Makes sure that there is a path to compare, as two empty strings would also match in the next
  // line.
  EXPECT_STRNE(Path, "");
  EXPECT_STREQ(tScreenFactSheet::GetImage(), Path);
  tMLHistory::GoTo(m_pGame, 0, nullptr, true);
  EXPECT_STREQ(tScreenFactSheet::GetImage(), "");
}

#if ORBIAN_RELEASE_BUILD

// Over an idle page with a picture in place the group is offered, and
// choosing it goes back to the page (which shows a picture from there), not
// on to the gallery.
TEST_F(ScreenGameOptionsOverEpisode, OverAnIdlePageWithAPictureTagPicturesGoesBackToThePage) {
  OpenPageWithPictures({201});
  const tDBEpisode* pEpisode = m_pEpisodeRecord;
  tFEGallery* pStrip = tScreenEpisode::GetGalleryInstance();
  tFEGalleryItem* pItem = static_cast<tFEGalleryItem*>(pStrip->GetFirstItem());
  EXPECT_TRUE(tScreenGallery::HasTaggableImages()) << "the page offers its pictures";
  ASSERT_TRUE(tScreenEpisode::CanViewAnImage());

  ReleaseStart(0);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), m_pOptions);
  EXPECT_EQ(Var(tScreenGameOptions::ID_GALLERY), 1);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), tScreenGameOptions::GROUP_TAG_PICTURES);
  Call("//func/OnOptionGroupSelect", tScreenGameOptions::GROUP_TAG_PICTURES);
  // The direct opposite of the test over the game screen: no gallery is awaited and no screen
  // change is left waiting, because the menu has already gone back to the page.
  EXPECT_FALSE(tScreenGameOptions::m_bGotoGallery);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pEpisode);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
  EXPECT_EQ(tScreenEpisode::GetCurrentEpisode(), pEpisode);
  EXPECT_EQ(pStrip->GetItemCount(), 1) << "the page kept its pictures";
  // Its next frame highlights the strip's first picture, no other control
  // holding the highlight, and the strip takes it full screen.
  UpdatePage(0);
  ASSERT_NE(pItem->GetControl(), nullptr);
  EXPECT_EQ(m_pEpisode->GetHighlighted(0), pItem->GetControl());
  EXPECT_TRUE(pStrip->IsViewingImage()) << pStrip->GetFSM()->CurrentState()->Descrip();
  EXPECT_EQ(pStrip->GetShowImageInfo().m_pItem, pItem);

  // Asked again while the strip is busy with it: highlighted, nothing more
  // is shown, and the request is not kept for when the strip is back.
  tScreenEpisode::ViewAnImage();
  UpdatePage(0);
  EXPECT_EQ(m_pEpisode->GetHighlighted(0), pItem->GetControl());
  // Puts the strip back by force, so that a request wrongly kept from the busy frame would now be
  // taken up and show the picture again.
  pStrip->ChangeStateToGalleryScreen();
  ASSERT_FALSE(pStrip->IsViewingImage());
  UpdatePage(0);
  EXPECT_FALSE(pStrip->IsViewingImage()) << "the request went with the busy frame";
}

// A picture tagged on the page joins the player's gallery as the page is
// left, with one autosave; leaving again with nothing new asks none.
TEST_F(ScreenGameOptionsOverEpisode, LeavingThePageKeepsItsTaggedPicturesWithOneAutosave) {
  std::string Error;
  ASSERT_TRUE(FreshContent_LoadText("series { series_id 1 }\n", Error)) << Error;
  tGallery* pUser = tScreenGallery::GetUserGallery();
  ASSERT_NE(pUser, nullptr);
  // The player's gallery outlives a test. It's emptied and its change mark is cleared, so an
  // autosave can come just from the picture tagged below.
  pUser->Reset();
  pUser->ResetChangesMade();
  tOrbianSaveSystem* pSave = GetSaveData();
  pSave->SetSavingEnabled(true, 0);
  ClearSavePending(pSave);
  tMLHistory::GoTo(m_pEpisode, 0, nullptr, true);
  tScreenGallery::RegisterTaggableImage(201, 0);
  tScreenGallery::RegisterTaggableImage(202, 0);
  // Two pictures are offered and one is tagged, so the count of 1 after leaving shows that
  // untagged pictures aren't carried over.
  tScreenGallery::GetTaggableGallery()->TagImage(201, true);
  tMLHistory::GoTo(m_pGame, 0, nullptr, true);
  EXPECT_TRUE(pUser->IsTagged(201));
  EXPECT_EQ(pUser->GetImageCount(true), 1);
  EXPECT_TRUE(pSave->IsSavePending());
  EXPECT_FALSE(tScreenGallery::HasTaggableImages()) << "the page's pictures are no longer offered";

  // The first request is dropped, so that a pending save after the second visit could come just
  // from that visit, in which nothing was tagged.
  ClearSavePending(pSave);
  tMLHistory::GoTo(m_pEpisode, 0, nullptr, true);
  tMLHistory::GoTo(m_pGame, 0, nullptr, true);
  EXPECT_FALSE(pSave->IsSavePending());
  EXPECT_TRUE(pUser->IsTagged(201));
  pSave->SetSavingEnabled(false, -1);
  pUser->Reset();
  pUser->ResetChangesMade();
}

// While the page plays its opening video, or holds no picture in place, the
// group is not offered, though the game offers pictures to tag.
TEST_F(ScreenGameOptionsOverEpisode, ABusyPageOrOneWithoutPicturesHidesTagPictures) {
  ASSERT_EQ(tScreenEpisode::GetScreen(), m_pEpisode);
  // Offered before the page opens, so the group's absence below is due to the page's state and not
  // to a lack of pictures.
  tScreenGallery::RegisterTaggableImage(201, 0);
  tMLHistory::GoTo(m_pEpisode, 0, nullptr, true);
  ASSERT_FALSE(tScreenEpisode::IsStateIdle());
  ReleaseStart(0);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), m_pOptions);
  EXPECT_EQ(Var(tScreenGameOptions::ID_GALLERY), 0);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), tScreenGameOptions::GROUP_AUDIO);
  ReleaseStart(0);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), m_pEpisode);

  // The video skipped and the pictures let in: idle, but nothing in place.
  UpdatePage(tQFInput::ACTION_SELECT);
  UpdatePage(0);
  ASSERT_TRUE(tScreenEpisode::IsStateIdle());
  // An idle page isn't enough: with no picture in place there is nothing to show, and the group
  // stays hidden although one is registered.
  EXPECT_FALSE(tScreenEpisode::CanViewAnImage());
  ReleaseStart(0);
  EXPECT_EQ(Var(tScreenGameOptions::ID_GALLERY), 0);
  ReleaseStart(0);

  // Over any other screen the same pictures are offered.
  tMLHistory::GoTo(m_pGame, 0, nullptr, true);
  ReleaseStart(0);
  EXPECT_EQ(Var(tScreenGameOptions::ID_GALLERY), 1);
  ReleaseStart(0);
}
#endif

// The option curves of "Options.ini", and the options screen as the pause
// menu over the real menu library with stand-in screens and a test profile.
#include <fstream>
#include <iterator>

#include "QFInput/QFInput.h"
#include "Audio/MusicManager.h"
#include "Audio/SoundManager.h"
#include "QFSys/QFSys.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "SaveGame/Profile.h"
#include "Screen/FrontEndScreenFixture.h"
#include "Screen/ScreenGameOptions.h"
#include "TestPaths.h"

namespace {

std::string SampleIni() {
  std::ifstream In(std::string(ORBIAN_TEST_SOURCE_DIR) + "/Data/Disc/Options.ini", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

void LoadIni(const std::string& Text) {
  tScreenGameOptions::LoadOptionIni(Text.c_str(), static_cast<int32_t>(Text.size()));
}

class OptionCurves : public ::testing::Test {
 protected:
  void TearDown() override { LoadIni(SampleIni()); }
  AssertRecorder m_Asserts;
};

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
  const std::string Sample = SampleIni();
  ASSERT_FALSE(Sample.empty());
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
    m_Asserts.Clear();
    EXPECT_FLOAT_EQ(tScreenGameOptions::RemapOptionValue(rCase.m_pSection, rCase.m_pCurve, rCase.m_Step), rCase.m_Want);
    if (ORBIAN_RELEASE_BUILD || rCase.m_Report.empty()) {
      EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
    } else {
      EXPECT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
      EXPECT_TRUE(m_Asserts.Contains(rCase.m_Report)) << m_Asserts.Describe();
    }
  }
}

TEST_F(OptionCurves, NumbersReadWithTheDecimalPointWhateverTheLocale) {
  LoadIni("[Video]\nGamma Range = {0.5,0.6,0.7,0.8,0.9,1.25,1.1,1.2,1.3,1.4}\n");
  const char* pOld = setlocale(LC_NUMERIC, nullptr);
  const std::string Old = pOld ? pOld : "C";
  // A locale whose decimal mark is a comma, when the system has one.
  const bool bComma = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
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
    tScreenGameOptions::m_PauseMenuState = 0;
    tScreenGameOptions::m_UserMask = 255;
    tScreenGameOptions::m_bPauseOnReconnection = false;
    tScreenGameOptions::m_bDoAudio = true;
    tScreenGameOptions::EnablePause(true);
    if (m_pDS->m_pOnExitGame) tScreenGameOptions::UnregisterExitFunction();
    if (m_pDS->m_pOnRestartGame) tScreenGameOptions::UnregisterRestartFunction();
    tMenuLib::Get()->SetIgnoreUserMask(0);
    tMenuLib::SetAllowNextPrevButtons(true);
    // A test profile: volumes 3, 5, 9, brightness 5, imperial distance.
    tOrbianSaveSystem* pSave = GetSaveData();
    pSave->SetActiveProfile(0);
    m_pProfile = pSave->GetActiveProfile();
    ASSERT_NE(m_pProfile, nullptr);
    m_pProfile->SetMusicVolume(3);
    m_pProfile->SetEffectsVolume(5);
    m_pProfile->SetNarrationVolume(9);
    m_pProfile->SetBrightness(5);
    m_pProfile->SetUseMetricDistance(false);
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
    tScreenGameOptions::CapturePauseButton(tMLHistory::GetCurrentScreen(), 0, nullptr, nullptr, nullptr);
    DoGoTo();
  }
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
    ASSERT_NE(pFn, nullptr) << pName;
    tMLBaseControl* pCtrl = MakeButton("ctrl", Param);
    if (Option >= 0) {
      tMLBaseControl* pOption = MakeButton("option", Option);
      pCtrl->m_pParent = pOption;
    }
    pFn->Call(pCtrl, nullptr, Action, User);
    pCtrl->m_pParent = nullptr;
    pFn->DecRef();
  }

  tMLScreen* m_pGame = nullptr;
  tMLScreen* m_pOptions = nullptr;
  tScreenGameOptions::tScreenGameOptionsDS* m_pDS = nullptr;
  tProfile* m_pProfile = nullptr;
};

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
  tMenuLib::Get()->SetReleasedButtons(0, 0);
  ReleaseStart(1);
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pGame);
  EXPECT_EQ(tScreenGameOptions::m_UserMask, 255u);
  EXPECT_EQ(tMenuLib::Get()->GetIgnoreUserMask(), 0u);
}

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

TEST_F(ScreenGameOptions, DisconnectedControllersHoldTheMenuUntilBothReturn) {
  for (const bool bPauseOnReconnection : {false, true}) {
    SCOPED_TRACE(bPauseOnReconnection);
    tScreenGameOptions::SetPauseOnReconnection(bPauseOnReconnection);
    tScreenGameOptions::ControllerDisconnectedCallback(reinterpret_cast<void*>(uintptr_t{0x3}), nullptr);
    DoGoTo();
    EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0x30);
    EXPECT_EQ(Var(tScreenGameOptions::ID_DISCONNECT), 1);
    tMenuLib::Get()->SetReleasedButtons(2, tQFInput::ACTION_BACK | tQFInput::ACTION_BUTTON2 | tQFInput::ACTION_BUTTON1);
    Frame();
    EXPECT_EQ(tMenuLib::Get()->GetReleasedButtons(2), static_cast<uint32_t>(tQFInput::ACTION_BUTTON1));
    tScreenGameOptions::ControllerConnectedCallback(reinterpret_cast<void*>(uintptr_t{0x1}), nullptr);
    EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0x20);
    tScreenGameOptions::ControllerConnectedCallback(reinterpret_cast<void*>(uintptr_t{0x2}), nullptr);
    EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, bPauseOnReconnection ? 1 : 0);
    if (bPauseOnReconnection) {
      EXPECT_EQ(Var(tScreenGameOptions::ID_SHOW), 1);
      tScreenGameOptions::SetPauseState(0);
    }
    EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pGame);
  }
}

TEST_F(ScreenGameOptions, StepsAreClampedToTheOptionAndStoredInTheProfile) {
  ReleaseStart(0);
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
  Call("//func/OnValueSelect", 5, ACTION_MAINACTION, 0, 4);
  EXPECT_TRUE(m_pProfile->GetUseMetricDistance());
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1) << m_Asserts.Describe();
  Call("//func/OnOptionSelect", 12, ACTION_GAINEDFOCUS);
  EXPECT_EQ(m_pDS->m_CurrentOption, 4) << "an option outside 0-9 is refused";
}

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
  Call("//func/OnOptionGroupLeftRight", 0x7FFFFFFF);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), 4) << "no overflow";
  m_Asserts.Clear();
  Call("//func/OnOptionGroupLeftRight", 0);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), 4);
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1);
  m_Asserts.Clear();
  Call("//func/OnOptionGroupSelect", 9, ACTION_CHECKED);
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains("Invalid option"));
}

namespace {
std::vector<std::string> s_Exits;
void OnExit(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t User, void*) {
  s_Exits.push_back(std::to_string(Action) + "," + std::to_string(User) + "," +
                    (tMLHistory::GetCurrentScreen() ? tMLHistory::GetCurrentScreen()->GetName() : "none"));
}
}  // namespace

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
  Call("//func/OnOptionGroupLeftRight", 1, ACTION_MAINACTION, 2);
  Call("//func/OnOptionGroupLeftRight", 1, ACTION_MAINACTION, 2);
  Call("//func/OnOptionGroupLeftRight", 1, ACTION_MAINACTION, 2);
  EXPECT_EQ(Var(tScreenGameOptions::ID_CENTERED), tScreenGameOptions::GROUP_QUIT) << "restart is skipped";
  Call("//func/OnOptionGroupSelect", 0, ACTION_MAINACTION, 2);
  EXPECT_EQ(Var(tScreenGameOptions::ID_HIGHLIGHT), tScreenGameOptions::GROUP_QUIT);
  s_Exits.clear();
  Call("//func/OnValueSelect", 1, ACTION_MAINACTION, 2, 9);
  EXPECT_EQ(s_Exits, std::vector<std::string>{"0,2,mainmenu"});
  EXPECT_EQ(tScreenGameOptions::m_PauseMenuState, 0);
  tScreenGameOptions::UnregisterExitFunction();
  EXPECT_FALSE(tScreenGameOptions::HasExitFunction());
  m_Asserts.Clear();
  tScreenGameOptions::UnregisterExitFunction();
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains("No exit function to unregister"));
  pExit->DecRef();
}

TEST_F(ScreenGameOptions, WithoutAProfileNothingIsStored) {
  ReleaseStart(0);
  GetSaveData()->SetActiveProfile(-1);
  Call("//func/OnOptionSelect", 1, ACTION_GAINEDFOCUS);
  Call("//func/OnOptionUpDownShortCut", 1);
  EXPECT_EQ(Var(tScreenGameOptions::OptionID(1)), 6) << "the variable still changes";
  EXPECT_EQ(m_pProfile->GetEffectsVolume(), 5);
}

}  // namespace

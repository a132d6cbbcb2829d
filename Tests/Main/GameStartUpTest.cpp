// The game's start-up: "local.ini", the language and its text tables, the
// order of the start-up steps and registrations, the first intro screen's
// language, the controller mapping, the wait for the loads and the Vorbis
// decoder's memory.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QFAsset/QFAssetPool.h"
#include "LoadingManager/LoadingManager.h"
#include "Jigsaw/JigsawRender.h"
#include "Jigsaw/JigsawFrontend.h"
#include "Main/Main.h"
#include "Main/StartUp.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLXML.h"
#include "MenuLib/MenuLib.h"
#include "QFCamera/QFCamera.h"
#include "Platform/NAND.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugScreen.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "QFText/QFText.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Screen/ScreenEpisodeLocator.h"
#include "Screen/ScreenGlobeMenu.h"
#include "Screen/ScreenQuestionTypeOne.h"
#include "Keyboard/KeyboardManager.h"
#include "FE/FEGallery.h"
#include "Screen/ScreenGallery.h"
#include "Screen/ScreenMainMenu.h"
#include "Screen/ZanticCardScreen.h"
#include "Zantic/ZanticMenu.h"
#include "Screen/ScreenProfile.h"
#include "Screen/ScreenAwards.h"
#include "Screen/ScreenCredits.h"
#include "Screen/ScreenLeaderboard.h"
#include "Screen/ScreenPuzzleHUD.h"
#include "Screen/ScreenPuzzleSelect.h"
#include "Screen/ScreenSeriesSelect.h"
#include "Screen/ScreenTeamSelect.h"
#include "Screen/ScreenQuizStart.h"
#include "Screen/ScreenResults.h"
#include "Screen/ScreenScoreWidget.h"
#include "Support/DebugModule.h"
#include "Support/FakeDebugScreen.h"
#include "Support/FileLayerFixture.h"
#include "Support/Fakes/FakeShellNeighbours.h"
#include "Support/MainTestHook.h"
#include "Support/TestPackages.h"
#include "Support/TestSettings.h"
#include "Slide/SlidePuzzleMenu.h"
#include "Support/WaitFor.h"
#include "TextTableWriter.h"
#include "XQMem/XQMem.h"

namespace {

// A text table file of one text, its id the file's own name.
std::string TableBytes(const std::string& ID) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  // For "fr" the source line is the id "fr", a tab and the text "fr text", so a lookup of a
  // language's own abbreviation tells which language's table is loaded. EXPECT is used because a
  // function that returns a value cannot hold an ASSERT.
  EXPECT_TRUE(TextTable_Build(ID + "\t" + ID + " text\n", Bytes, Error)) << Error;
  return std::string(Bytes.begin(), Bytes.end());
}

// The fixture for the start-up tests. It keeps the console's settings and puts them back, since
// they outlive a test, and gives helpers that write a language's files and run the language steps.
// The fake screens' call log is shared too, so it is cleared on both sides of a test.
class GameStartUp : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    // Read before the test changes anything: these three values are what TearDown restores and
    // what Console builds on.
    m_Config = HostGetConfig();
    m_Language = QFSys_GetLanguage();
    m_Locality = QFSys_GetLocality();
    FakeShell_Clear();
  }
  void TearDown() override {
    HostSetConfig(m_Config);
    QFSys_SetLanguage(m_Language);
    QFSys_SetLocality(m_Locality);
    // Drops the text tables a test loaded, so the next test does not find its predecessor's texts
    // still in place.
    tMainTestHook::SetTables(nullptr, nullptr, nullptr);
    FakeShell_Clear();
    FileLayerTest::TearDown();
  }

  // The console set to a language and a country.
  void Console(tQFSysLanguage Language, uint8_t Country) {
    // Starts from the saved settings and not from the current ones, so repeated calls in a table
    // of cases do not pile up; the country is the one field of the configuration that changes.
    HostConfig Config = m_Config;
    Config.hasCountry = true;
    Config.country = Country;
    HostSetConfig(Config);
    QFSys_SetLanguage(Language);
  }
  // The files of one language on the disc (pSkip: one of them left out).
  void WriteLanguage(const std::string& Abbrev, const char* pSkip = nullptr) {
    // The skip is compared with the whole path, so "startup/fr.txt" blanks that one file while the
    // calls for the other languages still write complete sets.
    for (const std::string& Name : {"startup/" + Abbrev + ".txt", "text/frontend/" + Abbrev + ".dat",
                                    "text/trc/" + Abbrev + ".dat", "text/credits/" + Abbrev + ".dat"}) {
      // An empty file counts as missing.
      if (pSkip && Name == pSkip) {
        // Written empty rather than left out, because the disc keeps its files from one case to
        // the next and an earlier case may have written this one in full.
        m_Disc.Write(Name, "");
        continue;
      }
      // The three .dat files are real text tables, which the loader must be able to parse; the
      // .txt intro list needs no more than one line to count as present.
      m_Disc.Write(Name, Name.find(".dat") != std::string::npos ? TableBytes(Abbrev) : std::string("0\n"));
    }
  }
  void LocalIni(const std::string& Contents) { m_Disc.Write("local.ini", Contents); }

  // The two start-up steps that choose the language.
  void ChooseLanguage() {
    // The files written so far must be visible before the steps look for them. The ini is read
    // ahead of the language set-up, so a Language key in it can take part in the choice.
    RefreshDisc();
    tMain::Get().LoadLocalIni();
    tMain::Get().SetUpLanguage();
  }

  // The state before the test; Console copies m_Config for each change, so it must stay untouched
  // until TearDown.
  HostConfig m_Config;
  tQFSysLanguage m_Language = QFSYS_ENGLISH;
  tQFSysLocality m_Locality = QFSYS_GB;
};

}  // namespace

// Each row is one mix of console setting, local.ini and disc, run through both language steps. The
// result is checked in four places that must agree: the language and locality, the abbreviation
// used for file names, the loaded main table, and the keyboard.
TEST_F(GameStartUp, TheLanguageFollowsTheConsoleTheIniAndTheDisc) {
  const struct {
    const char* pCase;
    tQFSysLanguage Console;
    uint8_t Country;
    const char* pIni;
    // Compared with full paths in WriteLanguage; null writes every language whole.
    const char* pMissing;  // a file left out of the disc
    tQFSysLanguage Language;
    tQFSysLocality Locality;
    const char* pPrefix;
    // How many reports the fixture must have recorded for this row. The fallback from a missing
    // intro list is silent, while language 42 gives one report in the development build and none
    // in the release build.
    int32_t Reports;
  } Rows[] = {
      {"America is English, US, whatever local.ini says", QFSYS_FRENCH, COUNTRY_USA, "[Local]\nLanguage = 2\n",
       nullptr, QFSYS_ENGLISH, QFSYS_US, "enUS", 0},
      {"a French console in Europe", QFSYS_FRENCH, COUNTRY_UK, nullptr, nullptr, QFSYS_FRENCH, QFSYS_GB, "fr", 0},
      {"local.ini's Dutch ends in English", QFSYS_ENGLISH, COUNTRY_UK, "[Local]\nLanguage = 8\n", nullptr,
       QFSYS_ENGLISH, QFSYS_GB, "enGB", 0},
      {"a missing intro list falls back silently", QFSYS_FRENCH, COUNTRY_UK, nullptr, "startup/fr.txt", QFSYS_ENGLISH,
       QFSYS_GB, "enGB", 0},
      {"local.ini's language 42 is reported and ignored", QFSYS_FRENCH, COUNTRY_UK, "[Local]\nLanguage = 42\n",
       nullptr, QFSYS_FRENCH, QFSYS_GB, "fr", ORBIAN_RELEASE_BUILD ? 0 : 1},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.pCase);
    m_Disc.Write("placeholder", "");
    // All four sets are rewritten for every row. This matters after the row that blanks
    // "startup/fr.txt": the next row expects French and needs that file back.
    for (const char* pAbbrev : {"enGB", "enUS", "en", "fr"}) WriteLanguage(pAbbrev, Row.pMissing);
    if (Row.pIni) LocalIni(Row.pIni);
    Console(Row.Console, Row.Country);
    // Forgets the reports of earlier rows, so the count below belongs to this row alone.
    m_Asserts.Clear();
    ChooseLanguage();
    EXPECT_EQ(tMain::GetLanguage(), Row.Language);
    EXPECT_EQ(tMain::GetLocality(), Row.Locality);
    EXPECT_STREQ(tMain::GetLanguagePrefix(), Row.pPrefix);
    EXPECT_EQ(m_Asserts.Count(), Row.Reports) << m_Asserts.Describe();
    // The tables are the language's own.
    EXPECT_STREQ(tMain::GetMainText()->MessageLookUp(Row.pPrefix), (std::string(Row.pPrefix) + " text").c_str());
    // The keyboard is told the result.
    EXPECT_EQ(tKeyboardManager::Get()->GetLanguage(), Row.Language);
    // A French console that ends in English must leave the keyboard on English and GB too: it gets
    // the language that was finally chosen, not the one the console asked for.
    EXPECT_EQ(tKeyboardManager::Get()->GetLocality(), Row.Locality);
    // An empty file counts as missing, so this takes the ini away again. Without it the row with
    // the missing intro list, which writes no ini, would still read "Language = 8" from the row
    // before.
    m_Disc.Write("local.ini", "");
  }
}

#if !ORBIAN_RELEASE_BUILD
// British English lacks one table while plain "en" is complete. One missing table is enough to
// reject the whole "enGB" set, and the search goes on to the files without a locality.
TEST_F(GameStartUp, AMissingTableIsReportedAndEnglishIsTriedWithoutLocality) {
  WriteLanguage("enGB", "text/trc/enGB.dat");
  WriteLanguage("en");
  Console(QFSYS_ENGLISH, COUNTRY_UK);
  ChooseLanguage();
  // The same missing file is reported twice before "en" is accepted, so a change in the order or
  // number of attempts shows up here as a different count.
  EXPECT_EQ(m_Asserts.CountContaining("Language file text/trc/enGB.dat does not exist"), 2) << m_Asserts.Describe();
  EXPECT_STREQ(tMain::GetLanguagePrefix(), "en");
  // The console is British, yet the locality ends as the default one: it has to match the "en"
  // files in use, or later file names would be built with "enGB" again.
  EXPECT_EQ(QFSys_GetLocality(), QFSYS_DEFAULTLOCALITY);
}

// No language file is written at all, so every fallback fails. The game must still have three
// usable tables, whose lookups hand back the id they were given.
TEST_F(GameStartUp, WithoutEnglishTheTablesAreEmptyAndLookupsShowTheirIds) {
  Console(QFSYS_ENGLISH, COUNTRY_UK);
  // Clears tables left by earlier code, so that the lookups below are answered by what this run of
  // the steps sets up.
  tMainTestHook::SetTables(nullptr, nullptr, nullptr);
  ChooseLanguage();
  EXPECT_TRUE(m_Asserts.Contains("No language could be set up", true)) << m_Asserts.Describe();
  EXPECT_STREQ(tMain::GetMainText()->MessageLookUp("start_prompt"), "start_prompt");
  EXPECT_STREQ(tMain::GetTRCText()->MessageLookUp("savegame_heading"), "savegame_heading");
  EXPECT_STREQ(tMain::GetCreditsText()->MessageLookUp("credit_1"), "credit_1");
}
#endif

// Credits are optional where the other tables are not: the missing file neither rejects British
// English nor causes a report.
TEST_F(GameStartUp, TheCreditsTableIsReplacedEvenWithoutItsFile) {
  WriteLanguage("enGB", "text/credits/enGB.dat");
  Console(QFSYS_ENGLISH, COUNTRY_UK);
  tMainTestHook::SetTables(nullptr, nullptr, nullptr);
  ChooseLanguage();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // The credits must have a table object of their own and not share the general one.
  EXPECT_NE(tMain::GetCreditsText(), &gQFText);
  // With its file the table would answer "enGB text"; the bare id shows that it is in place but
  // empty.
  EXPECT_STREQ(tMain::GetCreditsText()->MessageLookUp("enGB"), "enGB");
}

// Both "TRUE" and "1" switch a flag on. A missing key, an empty file and keys under another
// section leave the defaults, so the last row's SkipLogos and Language have no effect although
// they are spelled correctly.
TEST_F(GameStartUp, LocalIniSkipsTheLogosAndStartsTheJigsawRenderer) {
  const struct {
    const char* pIni;  // null: no file
    bool bSkip;
    bool bJigsaw;
  } Rows[] = {
      {"[Local]\nSkipLogos = TRUE\n", true, false},
      {"[Local]\nSkipLogos = 1\nJigsawRender = 1\n", true, true},
      {"[Local]\nSkipLogos = 0\n", false, false},
      {nullptr, false, false},
      {"", false, false},
      {"[Other]\nSkipLogos = 1\nLanguage = 2\n", false, false},
  };
  // None of the rows has a Language key under [Local], so the console's German must still stand
  // after each load.
  Console(QFSYS_GERMAN, COUNTRY_UK);
  // The renderer, once made, stays for the run.
  bool bMade = tJigsawRender::Exists();
  // The rows depend on their order, because the renderer made by the second one is still there for
  // those that follow.
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.pIni ? Row.pIni : "(no file)");
    m_Disc.Write("x", "");
    if (Row.pIni) LocalIni(Row.pIni);
    RefreshDisc();
    FakeShell_Clear();
    tMain::Get().LoadLocalIni();
    EXPECT_EQ(tMain::Get().GetSkipLogos(), Row.bSkip);
    EXPECT_EQ(tMain::GetLanguage(), QFSYS_GERMAN);
    // Carries the renderer's existence forward. It is true from the second row on, although the
    // later rows do not ask for it, and true from the start if an earlier test in the process made
    // the renderer.
    bMade = bMade || Row.bJigsaw;
    EXPECT_EQ(tJigsawRender::Exists(), bMade);
    // Replaces the row's keys with a bare section, so the row that writes no ini does not pick up
    // the values of the row before it.
    if (Row.pIni) LocalIni("[Local]\n");
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// The grey rises in a straight line from 0 to 255 over 500 milliseconds and is rounded down: 250 *
// 255 / 500 is 127.5 and gives 127, 499 gives 254. From 500 on it stays at 255, and the largest
// 32-bit time must not wrap round to a darker value.
TEST_F(GameStartUp, TheFirstScreenFadesInOverHalfASecond) {
  EXPECT_EQ(tMain::FirstScreenGrey(0), 0u);
  EXPECT_EQ(tMain::FirstScreenGrey(250), 127u);
  EXPECT_EQ(tMain::FirstScreenGrey(499), 254u);
  EXPECT_EQ(tMain::FirstScreenGrey(500), 255u);
  EXPECT_EQ(tMain::FirstScreenGrey(0xFFFFFFFFu), 255u);
}

TEST_F(GameStartUp, AKoreanConsoleShowsTheBritishStrapAndWithoutAPackageStartUpGoesOn) {
  // This sets the territory; the language it sets is replaced on the next line by a value one past
  // the last known language.
  Console(QFSYS_LANG_NOTSUPPORTED, COUNTRY_UK);
  QFSys_SetLanguage(static_cast<tQFSysLanguage>(QFSYS_NUMLANGUAGES));  // no language the table knows
  // The disc holds no strap package yet, so the answer is false, meaning that there is nothing to
  // show. The call still settles the language, which the next two checks rely on.
  EXPECT_FALSE(tMain::GetFirstIntroScreen());
  EXPECT_STREQ(tMain::GetLangLocalAbbrv(), "enGB");
  // The fallback is written back to the system's setting, so code that asks for the language later
  // sees English and not the unknown value.
  EXPECT_EQ(QFSys_GetLanguage(), QFSYS_ENGLISH);

  // A package whose first asset is no bitmap shows nothing either.
  const std::vector<uint8_t> Package = TestPackage(
      "set QFAS\nasset LGHT \"light\" version=3\n  f32 0 0 0  0 0 -1\n  f32 0 0 0  1 1 1  1 1 1\n"
      "  f32 1 0 0\n  f32 3.14159\n  f32 0\n  s32 0\n  u32 0xFFFFFFFF 0\n");
  // The name carries "enGB" because that is the abbreviation the first call fell back to; under
  // another one the package would not be found and this half would test nothing new.
  m_Disc.WriteBytes("Startup/strap_reminder_enGB.ast", Package.data(), Package.size());
  RefreshDisc();
  m_Asserts.Clear();
  EXPECT_FALSE(tMain::GetFirstIntroScreen());
  // A package with the wrong kind of asset is treated like a missing one: false, and no report.
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// The names are more than labels: other tests here look up "LoadingManager", "Camera",
// "ScreenSize" and "Resolution" by them. A step that is added, moved or renamed must be changed in
// this list as well.
TEST_F(GameStartUp, StartUpRunsItsFortyThreeStepsInOrder) {
  const char* const Expected[] = {
      "FrustumClipShadows", "PreAllocateUncompImages", "InitDisplayName", "UnmappedCharReplacement",
      "FrameSwapCallback", "TriggerFreespace", "IntroScreens", "LoadingManager", "BeginLoadingImages", "Cursors",
      "SavedGames", "PadMapping", "PreLoads", "SaveChunks", "RenderSort", "SetBackdrop", "SoundManager",
      "DigitalLockTimeOut", "Camera", "LinkAnalogueAndDPad", "AnimControl", "Models", "SafeZone", "Resolution",
      "ScreenSize", "MenuLibGroup", "Slideshow", "GameFlow", "MascotAssets", "MainScreens", "CardGame", "DataLoads",
      "SlidePuzzleAssets", "WaitForAll", "FinishedLoading", "Transitions", "MainScreensData", "PostLoad",
      "QuizEngine", "RenderBuffer", "StartMenu", "Gallery", "LoadingRender"};
  int32_t Count = 0;
  const tMain::tStartUpStep* pSteps = tMain::GetStartUpSteps(&Count);
  // An ASSERT, because the loop indexes the expected names by this count and a longer step table
  // would read past their end.
  ASSERT_EQ(Count, 43);
  for (int32_t i = 0; i < Count; ++i) {
    EXPECT_STREQ(pSteps[i].m_pName, Expected[i]) << "step " << i + 1;
    EXPECT_NE(pSteps[i].m_pFn, nullptr) << "step " << i + 1;
  }
}

// Screens that are faked leave their calls in a log, which is compared as a whole, so a changed
// order, an extra call or a missing one fails. Screens that are real are checked by what they
// leave behind: data sources, and functions that can be found by path.
TEST_F(GameStartUp, RegistrationsRunInTheirOrder) {
  tLMCustomLoadParams Params{};
  EXPECT_EQ(tMain::LMInitialisePreLoad(Params), LM_RESULT_LOADED);
  std::vector<std::string> PreLoad = {
      "tScreenStartMenu::InitialisePreLoad",
      "tScreenEpisode::InitialisePreLoad",
      "tScreenSaveWarning::InitialisePreLoad", "tScreenFactSheet::InitialisePreLoad",
      "tScreenYesNoDialog::InitialisePreLoad",
      "tScreenGameOptions::InitialisePreLoad",
      "tScreenNotification::InitialisePreLoad",
      "tScreenEpisode::InitialiseNonDependantFunctions"};
  // tScreenEpisode appears twice, with two different functions, and the second must come last of
  // all the logged calls.
  EXPECT_EQ(FakeShell_Calls(), PreLoad);
  // The screens built so far ran for real: their data sources and named
  // functions exist.
  EXPECT_NE(tScreenQuestionTypeOne::GetDataSource(), nullptr);
  EXPECT_NE(tScreenResults::GetDataSource(), nullptr);
  EXPECT_NE(tScreenQuizStart::GetDataSource(), nullptr);
  EXPECT_NE(tScreenScoreWidget::GetDataSource(), nullptr);
  EXPECT_NE(tScreenProfile::GetDataSource(), nullptr);
  EXPECT_NE(tScreenMainMenu::GetDataSource(), nullptr);
  EXPECT_NE(tScreenSeriesSelect::GetDataSource(), nullptr);
  EXPECT_NE(tScreenTeamSelect::GetDataSource(), nullptr);
  EXPECT_NE(tScreenGallery::GetDataSource(), nullptr);
  EXPECT_NE(tFEGallery::GetDS(), nullptr);
  EXPECT_NE(tScreenPuzzleHUD::m_pDS, nullptr);
  EXPECT_NE(tScreenAwards::m_pAwardsDS, nullptr);
  EXPECT_NE(tScreenCredits::m_pDS, nullptr);
  EXPECT_NE(tScreenLeaderboard::m_pScreenLeaderboardScoresDS, nullptr);
  EXPECT_NE(tSlidePuzzleMenu::m_pSliderDS, nullptr);
  EXPECT_NE(tScreenPuzzleSelect::m_pDS, nullptr);
  EXPECT_NE(tJigsawFrontend::m_pDS, nullptr);
  // Having the pointer is not enough: the data source must also be in the asset pool under its
  // path, where an asset lookup can find it.
  EXPECT_NE(tQFAssetPool::Find(tJigsawFrontend::DS_PATH, tQFAssetEx::TypeID), nullptr);
  EXPECT_NE(tScreenGlobeMenu::GetMenuDS(), nullptr);
  EXPECT_NE(tScreenEpisodeLocator::GetEpisodeDS(), nullptr);
  EXPECT_NE(tScreenEpisodeLocator::GetGlobeTextDS(), nullptr);
  EXPECT_NE(tScreenEpisodeLocator::GetTextEditorDS(), nullptr);
#if ORBIAN_RELEASE_BUILD
  // The one data source here that depends on the build: null in the release build and made in the
  // development build.
  EXPECT_EQ(tScreenGlobeMenu::GetCrypticDS(), nullptr);
#else
  EXPECT_NE(tScreenGlobeMenu::GetCrypticDS(), nullptr);
#endif
  // The globe's location window.
  EXPECT_NE(tQFAssetPool::Find("//Menulib/Main/episode_locator/globeds", tQFAssetEx::TypeID), nullptr);
  for (const tMLDS* pDS : {static_cast<const tMLDS*>(tZanticCardScreen::m_pFrontCardDS),
                            static_cast<const tMLDS*>(tZanticCardScreen::m_pBackCardDS),
                            static_cast<const tMLDS*>(tZanticCardScreen::m_pLeftBoxDS),
                            static_cast<const tMLDS*>(tZanticCardScreen::m_pRightBoxDS),
                            static_cast<const tMLDS*>(tZanticCardScreen::m_pZanticScreenDS)})
    EXPECT_NE(pDS, nullptr);
  for (const char* pPath : {tZanticCardScreen::STAT_FUNC_PATH, tZanticCardScreen::CARD_FUNC_PATH,"//func/SelectProfile", "//func/OnDifficultySelect", "//func/OnDLC", "//MenuLib/Main/series selection/SelectSeries",
                            "//MenuLib/Main/series selection/OpenSelectSeries", tScreenPuzzleSelect::SELECT_FN_PATH,
                            "//func/SelectTeam", "//func/StartGame", "//menulib/quiz/AnswerSelected", "//menulib/ResultScreenRetry", "//menulib/quiz/SetDifficulty",
                            "//menulib/main/score_widgets/LeaveScoreScreen", "//menulib/main/slider/HintFunc",
                            tJigsawFrontend::START_FUNC_PATH, tJigsawFrontend::HINT_FUNC_PATH,
                            tJigsawFrontend::BASKET_FUNC_PATH,
                            tScreenGlobeMenu::OVERLAY_FUNC_PATH, tScreenGlobeMenu::OVERLAY_MENU_FUNC_PATH,
                            tScreenGlobeMenu::FILTER_FUNC_PATH, tScreenEpisodeLocator::INC_FUNC_PATH,
                            tScreenEpisodeLocator::DEC_FUNC_PATH
#if ORBIAN_RELEASE_BUILD
                            ,
                            "//menulib/main/quiz/GiveEndRoundAwards", tScreenGlobeMenu::PREV_FUNC_PATH
#else
                            ,
                            tScreenGlobeMenu::SCROLL_CLUES_FUNC_PATH
#endif
       }) {
    // Find hands out a reference, which is given back below. Leaving out the DecRef would keep the
    // function's count raised after the test.
    tMLSelectFunc* pFn = tMLSelectFunc::Find(pPath);
    // An entry may exist under a path with no code attached, so HasFunction is asked as well. An
    // EXPECT lets the loop go on and name every path that fails, which is why the release below
    // needs its null check.
    EXPECT_TRUE(pFn && pFn->HasFunction()) << pPath;
    if (pFn) pFn->DecRef();
  }

  // Empties the log, so the comparison below sees the post-load calls by themselves.
  FakeShell_Clear();
  tMain::Get().InitialisePostLoad();
  std::vector<std::string> PostLoad;
  for (const char* pClass :
       {"tScreenGameOptions", "tScreenEpisode",
        "tScreenSaveWarning", "tScreenFactSheet",
        "tScreenYesNoDialog", "tScreenStartMenu", "tScreenNotification"})
    PostLoad.push_back(std::string(pClass) + "::InitialisePostLoad");
  // The order is not that of the pre-load: tScreenStartMenu is first there and next to last here.
  EXPECT_EQ(FakeShell_Calls(), PostLoad);
  tMLSelectFunc* pReset = tMLSelectFunc::Find("//menulib/main/slider/ResetFunc");
  // The function found by path must be the very object the class keeps, since a second one under
  // the same path would leave the class holding a function the menus do not call. The jigsaw's
  // reset and the exit function are held to the same rule.
  EXPECT_TRUE(pReset && pReset->HasFunction() && pReset == tSlidePuzzleMenu::m_pResetFunc);
  if (pReset) pReset->DecRef();
  tMLSelectFunc* pJigsawReset = tMLSelectFunc::Find(tJigsawFrontend::RESET_FUNC_PATH);
  EXPECT_TRUE(pJigsawReset && pJigsawReset->HasFunction() && pJigsawReset == tJigsawFrontend::m_pResetFunc);
  if (pJigsawReset) pJigsawReset->DecRef();
  tMLSelectFunc* pExit = tMLSelectFunc::Find(tZanticMenu::EXIT_FUNC_PATH);
  EXPECT_TRUE(pExit && pExit->HasFunction() && pExit == tZanticMenu::m_pExitFunc);
  if (pExit) pExit->DecRef();
}

// One test: the save system commits its chunk list once per process.
TEST_F(GameStartUp, SaveChunksAreRegisteredAndCommittedWithTheReleaseBuildsDummyLast) {
  // The save system is one object for the whole process, so a chunk registered here stays
  // registered for the tests that follow.
  tOrbianSaveSystem* pSave = tOrbianSaveSystem::Get();
  // The save system commits its layout once a process (a repeated run of the
  // suite in one process finds it committed).
  if (pSave->IsCommitted()) GTEST_SKIP() << "the save layout is committed once a process";
  tMain::Get().RegisterSaveChunks();
  EXPECT_TRUE(pSave->IsCommitted());
  // Registering the chunks must not call into any faked screen.
  EXPECT_EQ(FakeShell_Calls(), std::vector<std::string>{});
  // The jigsaws' chunk: every cut's pieces, per profile.
  tOrbianSaveSystem::tSaveChunk* pJigsaws = pSave->FindChunk(tOrbianSaveSystem::SID_JigsawData);
  ASSERT_NE(pJigsaws, nullptr);
  EXPECT_STREQ(pJigsaws->GetSafeName(), "JigsawData");
  EXPECT_TRUE(pJigsaws->m_bSavePerProfile);
  // Exact sizes are checked because a change in a saved structure changes its chunk. Chunks kept
  // per profile are measured by slot, and the shared ones, such as the leaderboard, by the size in
  // their header.
  EXPECT_EQ(pJigsaws->GetSlotSize(), 140156);
  // The slide puzzles' boards, one slot of 2,472 bytes a profile.
  tOrbianSaveSystem::tSaveChunk* pSlider = pSave->FindChunk(tOrbianSaveSystem::SID_SlidePuzzle);
  ASSERT_NE(pSlider, nullptr);
  EXPECT_STREQ(pSlider->GetSafeName(), "SliderPuzzle");
  EXPECT_TRUE(pSlider->m_bSavePerProfile);
  EXPECT_EQ(pSlider->GetSlotSize(), 2472);
  EXPECT_EQ(pSlider->m_Header.m_Version, 1);
  tOrbianSaveSystem::tSaveChunk* pLeaderboard = pSave->FindChunk(tOrbianSaveSystem::SID_Leaderboard);
  ASSERT_NE(pLeaderboard, nullptr);
  EXPECT_STREQ(pLeaderboard->GetSafeName(), "Leaderboard");
  EXPECT_EQ(pLeaderboard->m_Header.m_Size, 13440);
  EXPECT_FALSE(pLeaderboard->m_bSavePerProfile);
  EXPECT_NE(pSave->FindChunk(tOrbianSaveSystem::SID_Tutorial), nullptr);
  tOrbianSaveSystem::tSaveChunk* pGallery = pSave->FindChunk(tOrbianSaveSystem::SID_Gallery);
  ASSERT_NE(pGallery, nullptr);
  EXPECT_STREQ(pGallery->GetSafeName(), "gallery");
  EXPECT_EQ(pGallery->GetSlotSize(), 804);
  EXPECT_TRUE(pGallery->m_bSavePerProfile);
  // The asked-questions record, shared by every profile.
  tOrbianSaveSystem::tSaveChunk* pAsked = pSave->FindChunk(tOrbianSaveSystem::SID_QuizQuestions);
  ASSERT_NE(pAsked, nullptr);
  EXPECT_STREQ(pAsked->GetSafeName(), "QuizQuestionsAsked");
  EXPECT_EQ(pAsked->m_Header.m_Size, 30004);
  EXPECT_FALSE(pAsked->m_bSavePerProfile);
  tOrbianSaveSystem::tSaveChunk* pDummy = pSave->FindChunk(tOrbianSaveSystem::SID_Dummy);
#if ORBIAN_RELEASE_BUILD
  // Present in the release build alone, so the two builds register different sets of chunks.
  ASSERT_NE(pDummy, nullptr);
  EXPECT_STREQ(pDummy->GetSafeName(), "Dummy");
  EXPECT_EQ(pDummy->m_Header.m_Size, 30720);
  EXPECT_EQ(pDummy->m_Header.m_Version, 1);
  EXPECT_FALSE(pDummy->m_bSavePerProfile);
#else
  EXPECT_EQ(pDummy, nullptr);
#endif
  // The chunk's handlers: zeros saved, nothing read, nothing reset.
  std::vector<uint8_t> Bytes(tMain::DUMMY_CHUNK_SIZE, 0xAB);
  // The buffer starts out as 0xAB throughout, so every zero counted afterwards must have been
  // written by the handler, over the full length.
  tMain::DummyChunkSaveData(Bytes.data(), static_cast<int32_t>(Bytes.size()), nullptr);
  EXPECT_EQ(std::count(Bytes.begin(), Bytes.end(), 0), tMain::DUMMY_CHUNK_SIZE);
  // The load handler has nothing to read but must still answer true, its sign of success.
  EXPECT_TRUE(tMain::DummyChunkLoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), nullptr));
}

// Start takes over the id of button four, and button four's own place is emptied, so that no two
// places give the same id. Ports and the other places must come through unchanged.
TEST_F(GameStartUp, PadMappingMovesStartToButtonFourOnEveryUser) {
  std::vector<tQFInput::tMappingArray> Before;
  // The mappings are copied by value, as the step changes the users' own arrays and a kept pointer
  // would show the new state.
  for (int32_t User = 0; User < tMain::INPUT_USERS; ++User)
    Before.push_back(*tQFInput::Get()->GetUser(User)->GetMapping());
  tMain::Get().SetUpPadMapping();
  for (int32_t User = 0; User < tMain::INPUT_USERS; ++User) {
    tQFInput::tUser* pUser = tQFInput::Get()->GetUser(User);
    const tQFInput::tMappingArray& After = *pUser->GetMapping();
    EXPECT_EQ(After.m_Map[tQFInput::INDEX_BUTTON4].m_ID, tQFInput::ID_NONE) << User;
    EXPECT_EQ(After.m_Map[tQFInput::INDEX_START].m_ID, tQFInput::ID_BUTTON4) << User;
    for (int32_t i = 0; i < tQFInput::NUM_INDICES; ++i) {
      // The port is compared at every place, the two changed ones included: the step moves ids and
      // leaves ports alone.
      EXPECT_EQ(After.m_Map[i].m_Port, Before[User].m_Map[i].m_Port) << User << " " << i;
      if (i != tQFInput::INDEX_BUTTON4 && i != tQFInput::INDEX_START) {
        EXPECT_EQ(After.m_Map[i].m_ID, Before[User].m_Map[i].m_ID) << User << " " << i;
      }
    }
    // The input system outlives the test, so each user gets the old mapping back. The checks above
    // are EXPECTs, so a failure does not skip this.
    pUser->SetMapping(Before[User]);
  }
}

TEST_F(GameStartUp, WaitingForTheLoadsClearsTheLoadPollBeforeTheIntroGoes) {
  // The wait works through the global loading manager, which must exist and be initialised before
  // the first call.
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(true);
  // Without an intro nothing is pending: it returns at once.
  tMain::Get().LMWaitForAll(nullptr);

  // The fake intro reports itself busy for three polls; the fourth finds it finished, which makes
  // the four DoPoll calls expected below.
  FakeShell_State().m_IntroPolls = 3;
  // Allocated on the game's heap and handed over: LMWaitForAll destroys the intro when the wait
  // ends, so the test must not delete it or use it afterwards.
  tStartUp* pIntro = new (XQMEM_NORMAL, __LINE__, __FILE__) tStartUp("Startup/enGB.txt");
  tMLXML::SetLoadPollFn(tStartUp::Poll, pIntro);
  tMain::Get().LMWaitForAll(pIntro);
  EXPECT_EQ(FakeShell_Calls("tStartUp::DoPoll").size(), 4u);
  EXPECT_EQ(FakeShell_Calls().back(), "tStartUp::~tStartUp");
  // The poll function was registered with the intro as its data. Left in place, it would be called
  // with a destroyed object at the next XML load.
  EXPECT_EQ(tMLXML::GetLoadPollFn(), nullptr);
}

// Headless (the virtual clock) a frame ends only once the queued loads are
// done: the loading manager's start-up step sets the console's frame-end
// hook, and a load still running when a frame is presented has finished when
// the present returns; from then on loads and the internal memory's requests
// run only at a frame's end.  While loading is suspended (a movie plays) a
// frame does not wait for it.
TEST_F(GameStartUp, AHeadlessFrameEndsOnceTheQueuedLoadsAreDone) {
  // Any manager from an earlier test goes first, so the one used below is made by the start-up
  // step itself, together with its hook.
  tLoadingManager::Shutdown();
  // Takes off the present hook and keeps it for the end; what is in force afterwards is what the
  // step installs.
  const HostOSFrameEndHook Previous = HostOSSetFrameEndHook(nullptr);
  const HostOSClockMode SavedMode = HostOSGetClockMode();
  int32_t Count = 0;
  const tMain::tStartUpStep* pSteps = tMain::GetStartUpSteps(&Count);
  for (int32_t i = 0; i < Count; ++i)
    if (std::strcmp(pSteps[i].m_pName, "LoadingManager") == 0) pSteps[i].m_pFn(tMain::Get());
  ASSERT_NE(g_pLoadingManager, nullptr);

  // Shared between the loading thread and the test's thread, hence the atomics. The load notes
  // whether the frame had already returned when it finished.
  struct SlowLoad {
    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bFrameReturned{false};
    std::atomic<bool> m_bDoneBeforeTheFrame{false};
  };
  auto Fn = [](tLMCustomLoadParams& rParams) {
    SlowLoad& rLoad = *static_cast<SlowLoad*>(rParams.m_pLoadFnData);
    // The pause only gives a frame that does not wait the time to show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Stored before m_bDone, so a reader that sees the load as done also sees the settled answer.
    rLoad.m_bDoneBeforeTheFrame = !rLoad.m_bFrameReturned.load();
    rLoad.m_bDone = true;
    return LM_RESULT_LOADED;
  };
  const OSTime Period = OS_TIMER_CLOCK / 60;
  HostOSSetClockMode(HostOSClockMode::Virtual);
  SlowLoad First;
  tLMFile* pFirst = g_pLoadingManager->LoadFileCustom("slow", nullptr, nullptr, Fn, &First, nullptr, nullptr);
  ASSERT_NE(pFirst, nullptr);
  // The load sleeps for 30 milliseconds. If the present waits, the load finds m_bFrameReturned
  // still false and records true; if it did not, the flag would be set long before the sleep ended
  // and the record would be false.
  HostOSFramePresented(Period);
  First.m_bFrameReturned = true;
  EXPECT_TRUE(First.m_bDone.load());
  EXPECT_TRUE(First.m_bDoneBeforeTheFrame.load());
  EXPECT_FALSE(g_pLoadingManager->AreFileLoadsPending());

  // From that frame end on, a load and a request of the internal memory
  // made while a frame runs wait for its end, and are done when the present
  // returns: what a frame sees of them never depends on their threads' speed.
  EXPECT_TRUE(g_pLoadingManager->AreLoadsHeld());
  HostNANDSetFolder(m_Out.Path() + "/save");
  ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
  // Static, because the completion callback has no captures and could not reach an ordinary local.
  // It is set to false on the next line since a static keeps its value when the test is repeated
  // in one process.
  static std::atomic<bool> s_bNANDDone;
  s_bNANDDone = false;
  NANDCommandBlock Block{};
  uint32_t FreeBlocks = 0, FreeEntries = 0;
  ASSERT_EQ(NANDGetAvailableAreaAsync(&FreeBlocks, &FreeEntries, [](int32_t, NANDCommandBlock*) { s_bNANDDone = true; },
                                      &Block),
            NAND_RESULT_OK);
  SlowLoad Between;
  tLMFile* pBetween = g_pLoadingManager->LoadFileCustom("between", nullptr, nullptr, Fn, &Between, nullptr, nullptr);
  ASSERT_NE(pBetween, nullptr);
  // The pause only gives threads that are not held the time to show it.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // The pause of 60 milliseconds is twice the load's own 30, so a load that was not held back
  // would have finished by now.
  EXPECT_FALSE(Between.m_bDone.load());
  EXPECT_FALSE(s_bNANDDone.load());
  HostOSFramePresented(Period);
  EXPECT_TRUE(Between.m_bDone.load());
  EXPECT_TRUE(s_bNANDDone.load());
  // Holding is a lasting state: the frame's end lets the waiting work through and then holds
  // again.
  EXPECT_TRUE(g_pLoadingManager->AreLoadsHeld());
  HostNANDReset();

  // Suspended before the load is queued, so the load cannot start, and a frame that waited for it
  // would be stuck.
  g_pLoadingManager->SuspendLoading(true);
  SlowLoad Second;
  tLMFile* pSecond = g_pLoadingManager->LoadFileCustom("held", nullptr, nullptr, Fn, &Second, nullptr, nullptr);
  ASSERT_NE(pSecond, nullptr);
  HostOSFramePresented(Period);
  EXPECT_TRUE(g_pLoadingManager->AreFileLoadsPending()) << "a suspended load is not waited for";
  g_pLoadingManager->SuspendLoading(false);
  // With loading allowed again, the next frame's end runs the load to its finish like the first
  // two.
  HostOSFramePresented(Period);
  EXPECT_TRUE(Second.m_bDone.load());
  EXPECT_FALSE(g_pLoadingManager->AreFileLoadsPending());

  HostOSSetClockMode(SavedMode);
  g_pLoadingManager->Update();
  // The test holds a reference to each file it queued and gives them back while the manager still
  // exists.
  pFirst->DecRef();
  pBetween->DecRef();
  pSecond->DecRef();
  tLoadingManager::Shutdown();
  // The old hook returns after the shutdown, so the manager's own hook is in place for as long as
  // the manager is.
  HostOSSetFrameEndHook(Previous);
}

#if !ORBIAN_RELEASE_BUILD
// A load that failed with a report waits on the loading thread for a player
// to close it, which only the main thread's next frames can show: the frame
// ends at once rather than wait for the load (for ten seconds, every frame).
TEST_F(GameStartUp, AHeadlessFrameDoesNotWaitForALoadWhoseReportIsUp) {
  tLoadingManager::Shutdown();
  const HostOSFrameEndHook Previous = HostOSSetFrameEndHook(nullptr);
  const HostOSClockMode SavedMode = HostOSGetClockMode();
  DebugModule Debug;
  FakeDebugScreen Screen;
  QFDebug_Initialise();
  // The report is shown, not recorded by the fixture.
  const tQFDebugReportHook SavedHook = QFDebug_SetReportHook(nullptr);
  int32_t Count = 0;
  const tMain::tStartUpStep* pSteps = tMain::GetStartUpSteps(&Count);
  for (int32_t i = 0; i < Count; ++i)
    if (std::strcmp(pSteps[i].m_pName, "LoadingManager") == 0) pSteps[i].m_pFn(tMain::Get());
  ASSERT_NE(g_pLoadingManager, nullptr);

  // The report keeps the loading thread inside QFFAIL until it is closed, so the error result is
  // not returned before then and the load counts as pending meanwhile.
  auto Failing = [](tLMCustomLoadParams&) {
    QFFAIL("6;The screen file could not be read");
    return LM_RESULT_ERROR;
  };
  tLMFile* pFile = g_pLoadingManager->LoadFileCustom("failing", nullptr, nullptr, Failing, nullptr, nullptr, nullptr);
  ASSERT_NE(pFile, nullptr);
  // The frame must be presented after the report is up. Without this wait it could come first and
  // find an ordinary running load, which a frame does wait for.
  ASSERT_TRUE(WaitFor([] { return MSDebug_IsThreadAssertPending(); }));
  HostOSSetClockMode(HostOSClockMode::Virtual);
  ::testing::internal::CaptureStderr();
  HostOSFramePresented(OS_TIMER_CLOCK / 60);
  const std::string Said = ::testing::internal::GetCapturedStderr();
  HostOSSetClockMode(SavedMode);
  // Giving up on a wait is announced on the error stream, so silence there, with the load still
  // pending, shows that the frame did not try to wait.
  EXPECT_EQ(Said.find("loads still pending"), std::string::npos) << "a frame waited for the load: " << Said;
  EXPECT_TRUE(g_pLoadingManager->AreFileLoadsPending());

  // The loading thread's player closes the report; the load ends.
  Screen.ScriptOtherThreads({{0}, {0x10}});
  // Closing the report frees the loading thread, which then leaves the load function with its
  // error.
  ASSERT_TRUE(WaitFor([] { return !g_pLoadingManager->AreFileLoadsPending(); }));
  g_pLoadingManager->Update();
  EXPECT_EQ(pFile->GetLoadResult(), LM_RESULT_ERROR);
  pFile->DecRef();
  tLoadingManager::Shutdown();
  HostOSSetFrameEndHook(Previous);
  QFDebug_SetReportHook(SavedHook);
}
#endif

TEST_F(GameStartUp, OggMemoryComesFromHeapOneAlignedAndCallocRefusesOverflow) {
  const int32_t Heap1Before = tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(1), false);
  void* p = WII_OGG_MALLOC(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
  // At least 100 bytes more, not exactly 100, because the heap may round a block up for its
  // alignment.
  EXPECT_GE(tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(1), false), Heap1Before + 100);
  p = WII_OGG_REALLOC(p, 300);
  ASSERT_NE(p, nullptr);
  // Growing a block may move it, so the alignment has to be checked again at the new address.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
  tXQMem::Release(p);

  uint8_t* pZero = static_cast<uint8_t*>(WII_OGG_CALLOC(3, 10));
  ASSERT_NE(pZero, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pZero) % 32, 0u);
  EXPECT_EQ(std::count(pZero, pZero + 30, 0), 30);
  tXQMem::Release(pZero);
  // 0x10000 * 0x10001 is 0x100010000, which in 32 bits wraps to 0x10000. Unchecked, the call would
  // return a block of 64 KB for a request of over 4 GB, so it must answer null.
  EXPECT_EQ(WII_OGG_CALLOC(0x10000, 0x10001), nullptr);
}

namespace {
// Runs the start-up step of that name.
void RunStep(const char* pName) {
  int32_t Count = 0;
  const tMain::tStartUpStep* pSteps = tMain::GetStartUpSteps(&Count);
  for (int32_t i = 0; i < Count; ++i)
    if (std::string(pSteps[i].m_pName) == pName) return pSteps[i].m_pFn(tMain::Get());
  // A renamed step would otherwise run nothing and let the caller check stale values, so a name
  // without a match is a failure of its own.
  ADD_FAILURE() << "no step " << pName;
}
}  // namespace

// Both aspects keep a menu area 1920 wide and differ in height. The camera's angles fit them: the
// tangents of the half angles are about 0.3338 and 0.4450, in the ratio 3 to 4, the inverse of
// that between 16:9 and 4:3.
TEST_F(GameStartUp, TheMenuCameraAndScreenSpaceFollowTheAspect) {
  const tQF2DBox Saved = tMLScreen::m_sTRCScreen;
  const struct {
    bool bWide;
    float Fov;
    int32_t Height;
  } Rows[] = {{true, 0.644272f, 1080}, {false, 0.837402f, 1485}};
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.bWide ? "16:9" : "4:3");
    // Set before the two steps run, because each of them takes its values from the aspect at that
    // moment.
    tMainTestHook::SetWideScreen(Row.bWide);
    RunStep("Camera");
    RunStep("ScreenSize");
    const qfcamera* pCamera = tMenuLib::Get()->GetCamera();
    EXPECT_NEAR(pCamera->GetFovf(), Row.Fov, 1e-6f);
    EXPECT_FLOAT_EQ(pCamera->NearPlane, 5.0f);
    EXPECT_FLOAT_EQ(pCamera->FarPlane, 7000.0f);
    // The menu area, centred on the origin.
    EXPECT_FLOAT_EQ(tMLScreen::m_sTRCScreen.BotRight.X - tMLScreen::m_sTRCScreen.TopLeft.X, 1920.0f);
    EXPECT_FLOAT_EQ(tMLScreen::m_sTRCScreen.BotRight.Y - tMLScreen::m_sTRCScreen.TopLeft.Y,
                    static_cast<float>(Row.Height));
  }
  tMainTestHook::SetWideScreen(false);
  // The area is a static shared with other tests. The old one is rebuilt from its width and
  // height, which is sufficient as the area is centred on the origin.
  tMLScreen::SetScreenSize(static_cast<int32_t>(Saved.BotRight.X - Saved.TopLeft.X),
                           static_cast<int32_t>(Saved.BotRight.Y - Saved.TopLeft.Y), 1.0f, 1.0f);

  // The screens are authored at 1080 lines and shown at 480.
  RunStep("Resolution");
  // 1080 / 480 = 2.25 authored lines for each line shown.
  EXPECT_FLOAT_EQ(tMenuLib::Get()->GetTexelSize(), 2.25f);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

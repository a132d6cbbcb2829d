// The console glue: the disc-error texts by the console's language and
// territory, and the built-in default font served while the font module
// starts.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Main/MainWii.h"
#include "Platform/DVD.h"
#include "Platform/Settings.h"
#include "QFCallBack/QFCallBack.h"
#include "QFFile/QFFile.h"
#include "QFFont/QFFont.h"
#include "QFScreen/MSScreen.h"
#include "QFScreen/MSScreenHomeMenu.h"
#include "QFScreen/WII/MSScreenHomeMenuState.h"
#include "QFSys/QFSys.h"
#include "Support/FileLayerFixture.h"
#include "Support/ScreenModule.h"
#include "Support/TestSettings.h"
#include "XQMem/XQMem.h"

extern const uint8_t s_DefaultFntData[];
extern const uint32_t s_DefaultFntData_Size;
extern const uint8_t s_DefaultAstData[];
extern const uint32_t s_DefaultAstData_Size;

namespace {

class ConsoleGlue : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    m_Config = HostGetConfig();
    m_Language = QFSys_GetLanguage();
    ReleaseDefaultFont();
  }
  void TearDown() override {
    ReleaseDefaultFont();
    MSScreen_SetDiskErrorMessages(nullptr);
    MSScreenHomeMenu_SetActivateCallback(nullptr, nullptr);
    HostSetConfig(m_Config);
    QFSys_SetLanguage(m_Language);
    FileLayerTest::TearDown();
  }
  static void ReleaseDefaultFont() {
    if (gMSFont.pDefaultFont) QFFont_ReleaseFont(gMSFont.pDefaultFont);
    gMSFont.pDefaultFont = nullptr;
  }
  // The console set to the language and country, and the glue's early step
  // run (its mount callback is taken off the list again: the file layer has
  // started already).
  void Initialise(tQFSysLanguage Language, uint8_t Country) {
    HostConfig Config = m_Config;
    Config.hasCountry = true;
    Config.country = Country;
    HostSetConfig(Config);
    QFSys_SetLanguage(Language);
    tMainWii::Initialise();
    g_QFCB_MountExtendedFileSystems.RemoveFn(tMainWii::OnFileSystemMounted, nullptr);
  }

  HostConfig m_Config;
  tQFSysLanguage m_Language = QFSYS_ENGLISH;
};

// The fatal-error text of each wording begins so.
const char* const kFatalGB = "An error has occurred.\nPress the Eject Button";
const char* const kFatalUS = "An error has occurred.\nPress the EJECT Button";

bool StartsWith(const char* pText, const char* pStart) {
  return pText && std::string(pText).compare(0, std::string(pStart).size(), pStart) == 0;
}

}  // namespace

TEST_F(ConsoleGlue, EachLanguageAndTerritoryGetsItsDiscErrorTexts) {
  const struct {
    tQFSysLanguage Language;
    uint8_t Country;
    const char* pFatal;
  } Cases[] = {
      {QFSYS_GERMAN, COUNTRY_UK, "Ein Fehler ist aufgetreten.\nDr\xFC" "cke den Auswurfknopf"},
      {QFSYS_FRENCH, COUNTRY_UK, "Une erreur est survenue.\nAppuyez sur le bouton d'\xE9" "jection"},
      {QFSYS_SPANISH, COUNTRY_UK, "Se ha producido un error.\nPulsa el bot\xF3n de expulsi\xF3n"},
      {QFSYS_ITALIAN, COUNTRY_UK, "Si \xE8 verificato un errore.\nPremi il pulsante di espulsione"},
      {QFSYS_FRENCH, COUNTRY_USA, "Une erreur est survenue."},  // the language decides, not the territory
      {QFSYS_JAPANESE, COUNTRY_UK, kFatalGB},
      {QFSYS_DUTCH, COUNTRY_UK, kFatalGB},
      {QFSYS_ENGLISH, COUNTRY_UK, kFatalGB},
      {QFSYS_ENGLISH, COUNTRY_USA, kFatalUS},
      {QFSYS_JAPANESE, COUNTRY_USA, kFatalUS},
  };
  for (const auto& Case : Cases) {
    Initialise(Case.Language, Case.Country);
    const char* const* ppTexts = tMainWii::GetDiskErrorMessages();
    ASSERT_NE(ppTexts, nullptr);
    EXPECT_TRUE(StartsWith(ppTexts[3], Case.pFatal)) << Case.Language << " " << int(Case.Country) << ": " << ppTexts[3];
    // The first two ask for the game's disc by its title; only the Italian
    // wrong-disc text differs, by its final full stop.
    const std::string NoDisc = ppTexts[0], WrongDisc = ppTexts[1];
    EXPECT_NE(NoDisc.find("Orbian"), std::string::npos) << NoDisc;
    if (Case.Language == QFSYS_ITALIAN)
      EXPECT_EQ(NoDisc, WrongDisc + ".");
    else
      EXPECT_EQ(NoDisc, WrongDisc);
    EXPECT_FALSE(std::string(ppTexts[2]).empty());
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(ConsoleGlue, TheTwoEnglishWordingsDifferInCapitalsAndPhrasing) {
  Initialise(QFSYS_ENGLISH, COUNTRY_UK);
  const char* const* ppGB = tMainWii::GetDiskErrorMessages();
  Initialise(QFSYS_ENGLISH, COUNTRY_USA);
  const char* const* ppUS = tMainWii::GetDiskErrorMessages();
  for (int32_t i = 0; i < tMainWii::NUM_DISK_ERROR_TEXTS; ++i) {
    std::string GB = ppGB[i], US = ppUS[i];
    EXPECT_NE(GB, US) << i;
    for (std::string* p : {&GB, &US})
      for (char& c : *p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string Read = "please read", Refer = "please refer to";
    if (GB.find(Read) != std::string::npos) GB.replace(GB.find(Read), Read.size(), Refer);
    EXPECT_EQ(GB, US) << i;
  }
}

// The screen draws the table the glue chose: a French console's fatal disc
// error shows the French text.
TEST_F(ConsoleGlue, AFrenchConsolesFatalDiscErrorShowsTheFrenchText) {
  tMainWii::OnFileSystemMounted(nullptr, nullptr);  // the built-in font draws it
  ASSERT_NE(gMSFont.pDefaultFont, nullptr) << m_Asserts.Describe();
  ScopedScreenModule Screen;
  auto Drawn = [&](const char* const* ppTable) {
    if (ppTable) MSScreen_SetDiskErrorMessages(const_cast<const char**>(ppTable));
    Screen.Recording().Clear();
    MSScreen_DisplayDriveStatusErrorMessage(DVD_STATE_FATAL_ERROR);
    size_t Vertices = 0;
    for (const HostGXRecordedDraw& d : Screen.Recording().draws) Vertices += d.vertices.size();
    return Vertices;
  };
  Initialise(QFSYS_FRENCH, COUNTRY_UK);
  const size_t French = Drawn(nullptr);
  const char* const* ppFrench = tMainWii::GetDiskErrorMessages();
  const char* OnlyFatal[4] = {"", "", "", ppFrench[3]};
  EXPECT_EQ(French, Drawn(OnlyFatal)) << "entry 3, the fatal error";
  Initialise(QFSYS_GERMAN, COUNTRY_UK);
  EXPECT_NE(French, Drawn(nullptr)) << "the German text is another";
  EXPECT_GT(French, 0u);
}

// While the font module starts, the default font's names read the built-in
// bytes (the disc holds no font); afterwards the same names are looked up in
// the file chain like any other.
TEST_F(ConsoleGlue, TheBuiltInFontIsServedOnlyWhileTheFontModuleStarts) {
#if ORBIAN_RELEASE_BUILD
  const char* const pFont = "fonts\\header_480";
#else
  const char* const pFont = "vantrel\\def_font";
#endif
  tMainWii::OnFileSystemMounted(nullptr, nullptr);
  ASSERT_NE(gMSFont.pDefaultFont, nullptr) << "loaded from the built-in bytes: " << m_Asserts.Describe();
  EXPECT_GE(gMSFont.MaxChars, 0);

  const char* const* ppPairs = tMainWii::GetDefaultFontRemapping();
  const struct {
    std::string Name;
    const uint8_t* pData;
    uint32_t Size;
  } Pairs[] = {{std::string(pFont) + ".fnt", s_DefaultFntData, s_DefaultFntData_Size},
               {std::string(pFont) + ".ast", s_DefaultAstData, s_DefaultAstData_Size}};
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Pairs[i].Name, ppPairs[2 * i]);
    void* pAddress = nullptr;
    uint32_t Size = 0;
    ASSERT_TRUE(QFFile_ParseMemPath(ppPairs[2 * i + 1], pAddress, Size)) << ppPairs[2 * i + 1];
    EXPECT_EQ(pAddress, static_cast<const void*>(Pairs[i].pData));
    EXPECT_EQ(Size, Pairs[i].Size);
    // The remapping is gone: the name is the chain's, and the empty disc has
    // no such file.
    EXPECT_EQ(QFFile_CheckForRemappedName(Pairs[i].Name.c_str()), Pairs[i].Name.c_str());
    EXPECT_FALSE(QFFile_Exists(Pairs[i].Name.c_str())) << Pairs[i].Name;
  }
  EXPECT_EQ(ppPairs[4], nullptr);
  // A disc that has the file serves its own bytes under the name.
  std::string DiscName = Pairs[0].Name;
  for (char& c : DiscName)
    if (c == '\\') c = '/';
  m_Disc.Write(DiscName, "disc");
  RefreshDisc();
  void* pData = nullptr;
  ASSERT_EQ(QFFile_ReadAll(Pairs[0].Name.c_str(), XQMEM_NORMAL, &pData, 0), 4);
  EXPECT_EQ(std::string(static_cast<const char*>(pData), 4), "disc");
  tXQMem::Release(pData);
#if ORBIAN_RELEASE_BUILD
  EXPECT_STREQ(gMSFont.m_pPath, pFont);
  EXPECT_EQ(gMSFont.m_DefaultFontScale, 0.5f);
#endif
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// The release build refuses the Home menu until the game installs its own
// handlers; the development build installs nothing.
TEST_F(ConsoleGlue, TheReleaseBuildsHomeActivationCallbackAnswersFalse) {
  EXPECT_FALSE(tMainWii::StopWiiHomeMenuOpenCallback(nullptr));
  EXPECT_TRUE(MSScreenHomeMenu_MayActivate());
  tMainWii::OnFileSystemMounted(nullptr, nullptr);
  EXPECT_EQ(MSScreenHomeMenu_MayActivate(), !ORBIAN_RELEASE_BUILD);
}

// The release build's early step points the Home menu's file buffers at the
// main heap before anything else; the development build leaves the driver's
// own heap (the second arena).  A buffer the driver claims afterwards grows
// that heap and leaves the other as it was.
TEST_F(ConsoleGlue, InitialiseChoosesTheHeapOfTheHomeMenusFiles) {
#if ORBIAN_RELEASE_BUILD
  const int32_t Kept = MSScreenHomeMenu_GetHeap();
  constexpr int32_t Grows = 0, Stays = 1;
#else
  constexpr int32_t Grows = 1, Stays = 0;
#endif
  Initialise(QFSYS_ENGLISH, COUNTRY_UK);
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(MSScreenHomeMenu_GetHeap(), XQMem_Heap(0));
#endif
  EXPECT_EQ(MSScreenHomeMenu_ClaimFlags(), static_cast<int32_t>(XQMEM_NORMAL | XQMem_Align(32) | XQMem_Heap(Grows)));
  constexpr uint32_t BYTES = 64 * 1024;
  const int32_t GrowsBefore = tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(Grows), true);
  const int32_t StaysBefore = tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(Stays), true);
  void* pBuffer = MSScreenHomeMenu_AllocMEM1(BYTES);
  ASSERT_NE(pBuffer, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pBuffer) % 32, 0u);
  EXPECT_GE(tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(Grows), true) - GrowsBefore, static_cast<int32_t>(BYTES));
  EXPECT_EQ(tXQMem::UsedMem(XQMEM_NORMAL | XQMem_Heap(Stays), true), StaysBefore);
  tXQMem::Release(pBuffer);
#if ORBIAN_RELEASE_BUILD
  MSScreenHomeMenu_SetHeap(Kept);
#endif
}

// The early step joins the mount list with the glue's callback, newest.
TEST_F(ConsoleGlue, InitialiseJoinsTheMountCallbacks) {
  QFSys_SetLanguage(QFSYS_ENGLISH);
  tMainWii::Initialise();
  tQFCallBack::tQFCallBackFn* pFirst = g_QFCB_MountExtendedFileSystems.GetFirstFn();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pFirst->m_pFn, &tMainWii::OnFileSystemMounted);
  g_QFCB_MountExtendedFileSystems.RemoveFn(tMainWii::OnFileSystemMounted, nullptr);
}

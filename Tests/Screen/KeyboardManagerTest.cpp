// The profile-name keyboard over the real text-input kit: language, buttons,
// pointer, the name bar's width, OK and cancel, and its claims.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Keyboard/KeyboardManager.h"
#include "MenuLib/MenuLib.h"
#include "QFFont/QFFontEncoding.h"
#include "QFInput/QFInput.h"
#include "Screen/KeyboardLoads.h"
#include "Support/AssertRecorder.h"
#include "Support/FileLayerFixture.h"
#include "Support/HeapHelpers.h"
#include "Support/TestSettings.h"
#include "XQMem/XQMem.h"

namespace {

using textinput::extend::memo::Manager;

// Drives the one shared profile-name keyboard frame by frame and checks what its kit and its
// copied text hold afterwards. The fixture resets the keyboard around each test and replaces text
// measuring with a fixed width per character, so that the cut to the name bar can be worked out by
// hand. A test opens the kit, types through the host's text input, and each Type runs one
// ProcessKeyboard, which is where the keyboard takes in text, OK and cancel.
float s_CharWidth = 10.0f;
float Measure(const char* pText) {
  int32_t Characters = 0;
  // Steps by encoded character and not by byte, so a letter of several bytes counts as one width.
  for (const char* p = pText; *p; p = QFFont_EncodeStringNextChar(p)) ++Characters;
  return Characters * s_CharWidth;
}

class KeyboardManager : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureFileLayer();
    m_pKb = tKeyboardManager::Get();
    m_pKb->Reset(false);
    m_pKb->SetLanguage(QFSYS_ENGLISH);
    m_pKb->SetLocality(QFSYS_GB);
    tKeyboardManager::SetMeasureFn(Measure);
    s_CharWidth = 10.0f;
    TestSettings_SetWideScreen(false);
    m_Asserts.Clear();
  }
  void TearDown() override {
    m_pKb->Reset(false);
    // The measuring function is static and would stay in use for later suites, so it is taken out
    // again.
    tKeyboardManager::SetMeasureFn(nullptr);
    TestSettings_SetWideScreen(false);
  }
  Manager* OpenKit() {
    m_pKb->LoadKeyboardResources();
    m_pKb->InitKeyboard();
    return m_pKb->GetKit();
  }
  void Type(const char* pUtf8) {
    HostTextInputType(pUtf8);
    m_pKb->ProcessKeyboard();
  }
  std::u16string KitText() { return m_pKb->GetKit()->getWCString(); }

  tKeyboardManager* m_pKb = nullptr;
  AssertRecorder m_Asserts;
};

TEST_F(KeyboardManager, LanguageAndLocalityChooseTheKitsLanguageAndDestination) {
  using namespace textinput::extend::memo;
  const struct {
    tQFSysLanguage m_Language;
    tQFSysLocality m_Locality;
    Language m_Expected;
    Destination m_Destination;
  } Rows[] = {
      {QFSYS_ENGLISH, QFSYS_US, LANGUAGE_USA, DESTINATION_US}, {QFSYS_ENGLISH, QFSYS_GB, LANGUAGE_UK, DESTINATION_EU},
      {QFSYS_ENGLISH, QFSYS_CA, LANGUAGE_UK, DESTINATION_US},  {QFSYS_DANISH, QFSYS_GB, LANGUAGE_NL, DESTINATION_EU},
      {QFSYS_DUTCH, QFSYS_GB, LANGUAGE_UK, DESTINATION_EU},    {QFSYS_GERMAN, QFSYS_GB, LANGUAGE_DE, DESTINATION_EU},
      {QFSYS_JAPANESE, QFSYS_US, LANGUAGE_JP, DESTINATION_US},
  };
  for (const auto& rRow : Rows) {
    SCOPED_TRACE(static_cast<int>(rRow.m_Language) * 10 + static_cast<int>(rRow.m_Locality));
    m_pKb->SetLanguage(rRow.m_Language);
    m_pKb->SetLocality(rRow.m_Locality);
    Manager* pKit = OpenKit();
    ASSERT_NE(pKit, nullptr);
    EXPECT_EQ(pKit->getLanguage(), rRow.m_Expected);
    EXPECT_EQ(pKit->getDestination(), rRow.m_Destination);
    EXPECT_EQ(pKit->getConfig(), tKeyboardManager::PROFILE_LAYOUT);
    // Loading again keeps a kit that already exists, so each row drops its own to have the next
    // one built for the new language and locality.
    m_pKb->Reset(false);
  }
}

TEST_F(KeyboardManager, OnlyTheFirstHeldButtonPassesAndThePointerMapsToLayoutSpace) {
  bool Held[tQFInput::NUM_INDICES] = {};
  // Left comes before button 1 when both are held, and the result carries one bit, 0x0001, not
  // 0x0801. Button 1 gets through once left is let go.
  Held[tQFInput::INDEX_BUTTON1] = true;
  Held[tQFInput::INDEX_LEFT] = true;
  EXPECT_EQ(tKeyboardManager::ButtonsFromHeld(Held), 0x0001u);
  Held[tQFInput::INDEX_LEFT] = false;
  EXPECT_EQ(tKeyboardManager::ButtonsFromHeld(Held), 0x0800u);
  Held[tQFInput::INDEX_BUTTON1] = false;
  Held[tQFInput::INDEX_WINGRIGHT] = true;
  EXPECT_EQ(tKeyboardManager::ButtonsFromHeld(Held), 0x0010u);

  float X = 0.0f, Y = 0.0f;
  // The layout's origin is the middle of the screen: x 320 of 640 gives 0 and the right edge gives
  // 300, or 412.5 with the flag set. The bottom edge gives y 228.
  tKeyboardManager::MapPointer(640.0f, 240.0f, 640.0f, 480.0f, false, X, Y);
  EXPECT_FLOAT_EQ(X, 300.0f);
  tKeyboardManager::MapPointer(640.0f, 240.0f, 640.0f, 480.0f, true, X, Y);
  EXPECT_FLOAT_EQ(X, 412.5f);
  tKeyboardManager::MapPointer(320.0f, 480.0f, 640.0f, 480.0f, false, X, Y);
  EXPECT_FLOAT_EQ(X, 0.0f);
  EXPECT_FLOAT_EQ(Y, 228.0f);
}

TEST_F(KeyboardManager, WithoutAConnectedUserNothingIsHeld) {
  OpenKit();
  EXPECT_FALSE(m_pKb->IsClosed());
  m_pKb->ProcessKeyboard();
  EXPECT_EQ(m_pKb->GetHold(), 0u);
  EXPECT_EQ(m_pKb->GetTrigger(), 0u);
  Type("\r");
  EXPECT_TRUE(m_pKb->IsClosed());
}

TEST_F(KeyboardManager, TwelveNarrowLettersFitAndWideLettersAreCutToTheNameBar) {
  OpenKit();
  Type("ABCDEFGHIJKLM");
  EXPECT_EQ(KitText(), u"ABCDEFGHIJKL");
  m_pKb->Reset(false);

  // At 50 a letter, eight letters are 400 wide and do not fit, while seven at 350 do. The kit's
  // limit is lowered to 7 to cut the text.
  s_CharWidth = 50.0f;
  OpenKit();
  Type("WWWWWWWW");
  EXPECT_EQ(KitText(), u"WWWWWWW") << "seven are 350 wide";
  EXPECT_EQ(m_pKb->GetKit()->getStringLengthLimit(), 7);
  // For the frame only: once the name fits, the limit is 12 again.
  m_pKb->ProcessKeyboard();
  EXPECT_EQ(m_pKb->GetKit()->getStringLengthLimit(), 12);
  EXPECT_EQ(KitText(), u"WWWWWWW");
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(KeyboardManager, AFirstCharacterWiderThanTheBarLeavesNoneAndStops) {
  // Not even one letter fits, so the shortening has to end at a limit of 0 instead of going below
  // it.
  s_CharWidth = 400.0f;
  OpenKit();
  Type("W");
  EXPECT_EQ(KitText(), u"");
  EXPECT_EQ(m_pKb->GetKit()->getStringLengthLimit(), 0);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(m_Asserts.Contains("Issue with string char count")) << m_Asserts.Describe();
#endif
}

TEST_F(KeyboardManager, CancelKeepsTheTextAndOKCopiesIt) {
  OpenKit();
  Type("Orb");
  EXPECT_STREQ(m_pKb->GetInputText(), "") << "the text is copied only on OK";
  m_pKb->GetKit()->getInputForm();
  // Cancel through the observer (the kit's cancel key).
  tKeyboardManager::tEventObserver Observer;
  // The observer only passes the cancel on; the keyboard closes at the next ProcessKeyboard.
  Observer.onCancel();
  m_pKb->ProcessKeyboard();
  EXPECT_TRUE(m_pKb->IsClosed());
  EXPECT_TRUE(m_pKb->InputCancelled());
  EXPECT_STREQ(m_pKb->GetInputText(), "");
  // The mark is cleared by hand, so that the later false belongs to OK. Reopening also starts with
  // empty text, or the result would be "OrbOrb".
  m_pKb->SetInputCancelled(false);
  m_pKb->InitKeyboard();
  Type("Orb\r");
  EXPECT_TRUE(m_pKb->IsClosed());
  EXPECT_FALSE(m_pKb->InputCancelled());
  EXPECT_STREQ(m_pKb->GetInputText(), "Orb");
  m_pKb->ClearInputTextBuffer();
  EXPECT_STREQ(m_pKb->GetInputText(), "");
}

TEST_F(KeyboardManager, BuildingTwiceDoesNothingAndResetReturnsEveryClaim) {
  // Taken after SetUp's Reset, when no kit exists, so that the same number after the last Reset
  // means that every block went back.
  const int64_t Before = HeapBlocksHeld();
  Manager* pKit = OpenKit();
  ASSERT_NE(pKit, nullptr);
  EXPECT_GT(HeapBlocksHeld(), Before);
  m_pKb->LoadKeyboardResources();
  EXPECT_EQ(m_pKb->GetKit(), pKit);
  m_pKb->Reset(false);
  EXPECT_EQ(m_pKb->GetKit(), nullptr);
  EXPECT_TRUE(m_pKb->IsClosed());
  EXPECT_EQ(HeapBlocksHeld(), Before);
}

TEST_F(KeyboardManager, TheFilesLoadAndTheKitReadsThem) {
  // With loading suspended the requests cannot finish early, so the busy state can be checked
  // without a race.
  KeyboardLoads_Hold();
  EXPECT_TRUE(tKeyboardManager::BusyLoadingFiles());
  KeyboardLoads_Finish();
  EXPECT_FALSE(tKeyboardManager::BusyLoadingFiles());
  // The test disc has no keyboard files: the kit keeps its own rows.
  Manager* pKit = OpenKit();
  ASSERT_NE(pKit, nullptr);
  EXPECT_EQ(pKit->getKey(0).m_Code, u'1');
#if ORBIAN_RELEASE_BUILD
  EXPECT_EQ(m_pKb->GetFontData(), nullptr);
#endif
}

}  // namespace

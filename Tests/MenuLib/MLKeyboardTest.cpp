// The on-screen keyboard: opening over an editable text, the keys' codes,
// the blinking caret, and the edited text never written outside its buffer
// or after its control went.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "MenuStackTestSupport.h"
#include "QFFont/QFFontEncoding.h"
#include "Support/HeapHelpers.h"
#include "XQMem/XQMem.h"

namespace {

// Drives tMLKeyboard through its static calls and checks the raw text buffer of the edited
// control, in which the caret stands as a marker between the letters. A test makes the keyboard
// control, opens it over a text, then feeds codes to Unicode or calls FNReadInput once per frame
// to make the caret blink. The edited control, the caret pointer and the stack of open menus are
// static state, so TearDown empties the stack before it releases the controls. The last test runs
// the same keyboard under a menu, its preview and a tooltip through whole frames and counts heap
// claims.
typedef tMLBaseControl C;

// This marker is 21 characters long and the one for the hidden caret 22, so each blink changes the
// text's length by one and moves whatever follows the caret.
const std::string ON = "{//Screens/cursor_on}";
const std::string OFF = "{//Screens/cursor_off}";

class MLKeyboard : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    // Editable sets how many letters a text takes, 12 and 4. The buffers are larger, since they
    // also hold the caret's marker.
    Load("<style Id='b' AcceptHighlight='true'/><style Id='p'/>"
         "<basectrl Id='croot' Style='p'>"
         "  <basectrl Id='name' Style='b' Text='[Edit]12' Editable='12'/>"
         "  <basectrl Id='short' Style='b' Text='[Edit]4' Editable='4'/>"
         "</basectrl>");
    RecordSelects();
    Highlight("name");
  }
  void TearDown() override {
    MenuStack_Reset();
    // Stays null in a test that never called MakeKeyboard. The menu stack is emptied first, so it
    // no longer refers to the keyboard when it goes.
    if (m_pKeyboard) m_pKeyboard->ReleaseWithChildren();
    InteractionFixture::TearDown();
  }
  // The keyboard "//Screens/main/ckeyboard" with one key of "//MenuLib/FKey".
  void MakeKeyboard() {
    tMLStyle* pStyle = C("name")->GetStyle();
    // C::BASE names the typedef although the fixture also has a method C, because a name before ::
    // is looked up as a type or namespace only.
    m_pKeyboard =
        new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("//Screens/main/ckeyboard", pStyle, C::BASE, true);
    tMLBaseControl* pKey = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("key", pStyle, C::BASE, false);
    pKey->AddControlInside(m_pKeyboard);
    tMLSelectFunc* pFKey = tMLSelectFunc::Find("//MenuLib/FKey");
    pKey->SetSelectFn(pFKey);
    // Gives back the reference that came with Find, once the key has the function.
    if (pFKey) pFKey->DecRef();
  }
  void OpenOn(const char* pCtrl) { tMLKeyboard::Open(C(pCtrl), nullptr, ACTION_MAINACTION, 0, nullptr); }
  std::string Text(const char* pCtrl = "name") { return C(pCtrl)->GetText(); }
  void Type(const char* pChars) {
    // Going through uint8_t keeps a character above 127 from becoming a negative code.
    for (const char* p = pChars; *p; ++p) tMLKeyboard::Unicode(static_cast<uint8_t>(*p));
  }
  tMLBaseControl* m_pKeyboard = nullptr;
};

TEST_F(MLKeyboard, WithoutTheKeyboardNothingOpens) {
  m_Asserts.Clear();
  OpenOn("name");
  ExpectMessage("Keyboard does not exist");
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0);
  EXPECT_EQ(tMLKeyboard::m_pEditing, nullptr);
}

TEST_F(MLKeyboard, OpeningPutsTheCaretAtTheEndAndInstallsTheReader) {
  MakeKeyboard();
  // Written before opening, because Open places the caret after the text it finds.
  std::strcpy(C("name")->GetText(), "ab");
  Log().clear();
  OpenOn("name");
  ASSERT_EQ(tMLScreen::GetNumMenusOpen(), 1);
  EXPECT_EQ(tMLScreen::m_spOpenMenus[0], m_pKeyboard);
  EXPECT_EQ(Log(), (std::vector<std::string>{"select name 7 0 null", "select name 7 0 null"}));
  EXPECT_EQ(m_pScreen->GetScreenEvent(tMenuLib::EVENT_POSTREADINPUT), tMLKeyboard::m_pFNReadInput);
  EXPECT_FALSE(tMLScreen::m_sAutoCloseMenu & 1u);
  EXPECT_FALSE(tMLScreen::m_sUseLRAsSelBack[0]);
  EXPECT_EQ(Text(), "ab" + ON);
  EXPECT_TRUE(C("name")->GetEditing());
  EXPECT_EQ(tMenuLib::GetGlobalDS()->GetInteger(static_cast<int32_t>(tMLGlobalDS::ID_ALLOWACCENTS)), 1);

  tMLKeyboard::Unicode('a');
  EXPECT_EQ(Text(), "aba" + ON);
  EXPECT_EQ(tMenuLib::GetGlobalDS()->GetInteger(static_cast<int32_t>(tMLGlobalDS::ID_CAPSLOCK)), -1);
  // The letter left the caps lock at -1. Setting it to 1 first makes it visible that the digit
  // does not touch it.
  tMenuLib::GetGlobalDS()->SetCapsLock(1);
  tMLKeyboard::Unicode('7');
  EXPECT_EQ(tMenuLib::GetGlobalDS()->GetInteger(static_cast<int32_t>(tMLGlobalDS::ID_CAPSLOCK)), 1)
      << "a digit keeps the caps lock";
  // Enter closes, keeping the text.
  tMLKeyboard::Unicode(13);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0);
  // The marker is still in the buffer after closing, as Text returns the raw characters.
  EXPECT_EQ(Text(), "aba7" + ON);
}

TEST_F(MLKeyboard, TheKeyCodesEditWholeCharacters) {
  MakeKeyboard();
  OpenOn("name");
  // Letters are still accepted with 0 here, so it does not act as a width of nothing.
  tMLKeyboard::m_MaximumWidthPixels = 0;
  struct tCase {
    const char* m_pWhat;
    int32_t m_Code;
    std::string m_Before;  // "|" marks the caret
    std::string m_After;
  };
  // The zeroed array ends the encoded bytes with a terminator, whatever their number.
  auto Encoded = [](uint16_t Code) {
    char Bytes[8] = {};
    QFFont_EncodeChar(Code, Bytes);
    return std::string(Bytes);
  };
  const std::string E = Encoded(233);
  // Backspace takes the character left of the caret and delete the one to its right. A space is
  // refused while no letter stands before it, and the moves over 233 must skip both of its bytes
  // at once.
  const tCase Cases[] = {
      {"backspace at the start", 8, "|ab", "|ab"},
      {"backspace", 8, "ab|", "a|"},
      {"delete at the end", 127, "ab|", "ab|"},
      {"delete", 127, "a|b", "a|"},
      {"space at the start", ' ', "|", "|"},
      {"space", ' ', "a|", "a |"},
      {"143 is allowed", 143, "|", Encoded(143) + "|"},
      {"# is not", '#', "|", "|"},
      {"left over a two-byte character", 1, "a" + E + "|", "a|" + E},
      {"right over it", 2, "a|" + E, "a" + E + "|"},
      {"clear", 3, "ab|cd", "|"},
      {"to the start", 4, "ab|cd", "|abcd"},
      {"to the end", 5, "ab|cd", "abcd|"},
      {"refresh", -1, "ab|", "ab|"},
      {"0", 0, "ab|", "ab|"},
      {"above 0xFFFF", 0x10061, "ab|", "ab|"},
  };
  for (const tCase& r : Cases) {
    const size_t Bar = r.m_Before.find('|');
    std::string Before = r.m_Before;
    // "ab|cd" gives Bar 2 and a buffer of "ab", the marker and "cd": 25 characters and a
    // terminator, within the 35 bytes.
    Before.replace(Bar, 1, ON);
    std::strcpy(C("name")->GetText(), Before.c_str());
    // The copy moved the marker without the keyboard knowing, so the caret pointer is set by hand
    // to the marker's first character.
    tMLKeyboard::m_pCursor = C("name")->GetText() + Bar;
    tMLKeyboard::Unicode(r.m_Code);
    std::string After = r.m_After;
    After.replace(After.find('|'), 1, ON);
    EXPECT_EQ(Text(), After) << r.m_pWhat;
  }
  // Escape closes the keyboard too; FKey types only on the main action.
  tMLBaseControl* pKey = m_pKeyboard->GetChild();
  // The select function's parameter is the code that the key types.
  pKey->SetSelectFnParam('z');
  std::strcpy(C("name")->GetText(), ON.c_str());
  tMLKeyboard::m_pCursor = C("name")->GetText();
  pKey->CallSelectFn(0, nullptr, ACTION_GAINEDFOCUS);
  EXPECT_EQ(Text(), ON);
  pKey->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(Text(), "z" + ON);
  tMLKeyboard::Unicode(27);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0);
}

TEST_F(MLKeyboard, TheCaretBlinksEveryElevenFrames) {
  MakeKeyboard();
  OpenOn("name");
  // Ten calls leave the caret as it was and the eleventh swaps the marker. The reader is called
  // directly, so nothing else of a frame takes part.
  for (int32_t i = 0; i < 10; ++i) tMLKeyboard::FNReadInput(m_pScreen, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Text(), ON);
  tMLKeyboard::FNReadInput(m_pScreen, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Text(), OFF);
  for (int32_t i = 0; i < 11; ++i) tMLKeyboard::FNReadInput(m_pScreen, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(Text(), ON);
}

TEST_F(MLKeyboard, AShortBufferHoldsItsLettersWhicheverCaretShows) {
  MakeKeyboard();
  OpenOn("short");
  tMLKeyboard::m_MaximumWidthPixels = 0;
  Type("abcde");
  EXPECT_EQ(Text("short"), "abcd" + ON) << "the fifth letter is refused";
  // 4 letters, the longer marker of 22 and a terminator make 27, so the buffer is exactly full
  // while the caret is hidden.
  EXPECT_EQ(C("short")->GetTextBufferSize(), 27);
  // Long enough for about nine swaps, so the longer marker is written into the full buffer several
  // times. Either marker may stand at the end.
  for (int32_t i = 0; i < 100; ++i) tMLKeyboard::FNReadInput(m_pScreen, 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(Text("short") == "abcd" + ON || Text("short") == "abcd" + OFF);
}

TEST_F(MLKeyboard, NothingIsWrittenAfterTheEditedControlWent) {
  MakeKeyboard();
  OpenOn("name");
  // Closing comes first; the control is then unlinked and released while the reader and the key
  // can still be called.
  tMLKeyboard::Unicode(13);
  tMLBaseControl* pName = C("name");
  pName->Unlink();
  pName->ReleaseWithChildren();
  EXPECT_EQ(tMLKeyboard::m_pEditing, nullptr);
  // A hundred calls pass the eleven-frame mark several times, so a blink would have written to the
  // released text.
  for (int32_t i = 0; i < 100; ++i) tMLKeyboard::FNReadInput(m_pScreen, 0, nullptr, nullptr, nullptr);
  tMLKeyboard::Unicode('a');
  m_pKeyboard->GetChild()->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  SUCCEED() << "AddressSanitizer watches the writes";
}

TEST_F(MLKeyboard, AReloadForgetsTheEditedControlAndRemovesItsMenus) {
  MakeKeyboard();
  OpenOn("name");
  // A second menu whose control belongs to the loaded tree. The keyboard was built by the test, so
  // the reload takes away the first and leaves the other.
  tMLScreen::OpenMenu(0, C("short"), C("name"), -1, nullptr, 0);
  ASSERT_EQ(tMLScreen::GetNumMenusOpen(), 2);
  MenuStack_ReloadRootScreen(m_pScreen);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 1) << "the menu of the reloaded group left";
  EXPECT_EQ(tMLScreen::m_spOpenMenus[0], m_pKeyboard);
  EXPECT_EQ(tMLKeyboard::m_pEditing, nullptr);
  for (int32_t i = 0; i < 30; ++i) tMLKeyboard::FNReadInput(m_pScreen, 0, nullptr, nullptr, nullptr);
  tMLKeyboard::Unicode('a');
}

TEST_F(MLKeyboard, ATextWithoutRoomForTheCaretOpensNothing) {
  MakeKeyboard();
  // 13 characters, the caret and a terminator need 36 bytes of the 35.
  const std::string Full(13, 'a');
  // The copy itself fits. With the shown caret the sum would be 13 + 21 + 1 = 35, but the hidden
  // one makes it 36, so the longer marker decides.
  std::strcpy(C("name")->GetText(), Full.c_str());
  m_Asserts.Clear();
  OpenOn("name");
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0);
  EXPECT_EQ(Text(), Full);
  EXPECT_TRUE(m_Asserts.Contains("no room for the keyboard's caret", true) || ORBIAN_RELEASE_BUILD);
}

// The steady state of a screen with everything this module opens: a
// menu with its preview, a tooltip over the menu and the keyboard's caret
// blinking below them, updated and drawn frame after frame.
class MLMenuFrames : public MLKeyboard {
 protected:
  void SetUp() override {
    // Skips MLKeyboard's SetUp, which would load its own tree; this test needs menus and no
    // recorded selects.
    InteractionFixture::SetUp();
    Load("<style Id='b' AcceptHighlight='true'/><style Id='p'/>"
         "<basectrl Id='croot' Style='p'><basectrl Id='name' Style='b' Text='[Edit]12' Editable='12'/></basectrl>"
         "<menu Id='m1' Style='p' StyleItem='b' StyleItemSub='b' StyleSeperator='p'>"
         "  <menuitem Id='m1a' Text='A'/><menuitem Id='m1b' Text='B'/>"
         "</menu>"
         "<menu Id='m2' Style='p' StyleItem='b' StyleItemSub='b' StyleSeperator='p'><menuitem Id='m2a' Text='C'/></menu>");
    Highlight("name");
  }
  void TearDown() override {
    // The tooltip may still be on the menu stack, so the stack is emptied before it is released.
    MenuStack_Reset();
    if (m_pTip) m_pTip->ReleaseWithChildren();
    MLKeyboard::TearDown();
  }
  tMLBaseControl* m_pTip = nullptr;
};

TEST_F(MLMenuFrames, AHundredFramesWithAMenuItsPreviewATooltipAndTheCaretClaimNothing) {
  MakeKeyboard();
  m_pTip = new (XQMEM_NORMAL, __LINE__, __FILE__)
      tMLBaseControl("//screens/main/CToolTipBox", C("name")->GetStyle(), C::BASE, true);
  OpenOn("name");
  tMLScreen::OpenMenu(0, C("m1"), m_pKeyboard->GetChild(), C::DIR_DOWN, nullptr, 0);
  // The preview is opened after m1 but goes in beneath it: the stack becomes keyboard, m2, m1, and
  // the tooltip later takes index 3.
  tMLScreen::OpenMenu(0, C("m2"), C("m1"), -1, nullptr, 0);
  ASSERT_EQ(tMLScreen::GetNumMenusOpen(), 3);
  ASSERT_EQ(m_pScreen->GetHighlighted(0), C("m1a"));
  // The highlighted item's sub text opens the tooltip once the buttons have
  // rested for the delay.
  C("m1a")->EnsureDataLargeEnough(4, 6, false, false);
  // Five letters and a terminator fill the 6 asked for just above, so that call has to come first.
  std::strcpy(C("m1a")->GetSubText(), "hello");
  // The limit of 90 frames lets a tooltip that never opens fail the assertion below instead of
  // looping forever.
  for (int32_t i = 0; i < 90 && !tMLScreen::m_sToolTipOpen; ++i) {
    Update(0);
    m_pLib->Render(false);
  }
  ASSERT_TRUE(tMLScreen::m_sToolTipOpen);
  ASSERT_EQ(tMLScreen::GetNumMenusOpen(), 4);
  EXPECT_EQ(tMLScreen::m_spOpenMenus[3], m_pTip);
  EXPECT_EQ(tMLScreen::m_spOpenMenus[1], C("m2")) << "the preview below its menu";

  m_Asserts.Clear();  // the items' texts have no translation: reported at loading
  // Counted only now, so the claims made by loading and opening stay out. The number of claims
  // also catches a block claimed and freed within a frame, which the number held would miss.
  const int64_t Claims = HeapClaimsSoFar();
  const int64_t Held = HeapBlocksHeld();
  std::vector<std::string> Carets;
  for (int32_t i = 0; i < 100; ++i) {
    Update(0);
    m_pLib->Render(false);
    // Notes the text only when it changed, so the size is the number of swaps seen plus the first
    // text.
    if (Carets.empty() || Carets.back() != Text()) Carets.push_back(Text());
  }
  EXPECT_EQ(HeapClaimsSoFar() - Claims, 0) << "claims in 100 frames";
  EXPECT_EQ(HeapBlocksHeld(), Held);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 4) << "everything stayed open";
  // A swap every eleven frames gives ten entries in a hundred frames, one more than is asked for.
  EXPECT_GE(Carets.size(), 9u) << "the caret blinked every eleven frames";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace

// Pressing and selecting through tMenuLib::Update with controller 0's
// injected buttons: press and release, dragging onto another control, the
// checked toggle, the automatic move after a selection, the second action,
// auto-click, back and next, tooltips, a list dragged with the pointer, and
// the selection inside open pop-up menus (the menu stack's recording fake).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "QFInput/QFInput.h"
#include "QFSys/QFSys.h"
#include "MenuStackTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

const char* const SELECTION_TREE =
    "<style Id='b' AcceptHighlight='true'/>"
    "<style Id='d' AcceptHighlight='true'/>"
    "<style Id='quiet' AcceptHighlight='true'/>"
    "<style Id='plain'/>"
    "<basectrl Id='croot' Style='plain'>"
    "  <basectrl Id='x' Style='b'/>"
    "  <basectrl Id='y' Style='quiet'/>"
    "  <basectrl Id='drag' Style='d' Dragable='true'/>"
    "  <basectrl Id='list' Style='plain' VScroll='on'/>"
    "</basectrl>";

class MLSelection : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    m_pSaved = tQFSnd::m_pQFSnd;
    tQFSnd::m_pQFSnd = &m_Snd;
    SoundLog().clear();
    Load(SELECTION_TREE);
    RecordSelects();
    for (const char* pStyleOf : {"x", "drag"}) {
      tMLStyle* pStyle = C(pStyleOf)->GetStyle();
      pStyle->SetSound(tMLStyle::SOUND_PRESS, (std::string(pStyleOf) + "Press").c_str());
      pStyle->SetSound(tMLStyle::SOUND_RELEASE, (std::string(pStyleOf) + "Release").c_str());
      pStyle->SetSound(tMLStyle::SOUND_DROP, (std::string(pStyleOf) + "Drop").c_str());
    }
    tMLStyle::MuteReleaseSound();
    // A frame binds the controller to user 0 and lets the buttons held at
    // the start go.
    Update(0);
    Update(0);
    Log().clear();
  }
  void TearDown() override {
    tQFSnd::m_pQFSnd = m_pSaved;
    tMLScreen::m_sIgnoreSelectButton = false;
    InteractionFixture::TearDown();
  }
  // The sounds played (names only).
  static std::vector<std::string> Plays() {
    std::vector<std::string> Names;
    for (const std::string& Line : SoundLog())
      if (Line.rfind("Play ", 0) == 0) Names.push_back(Line.substr(5, Line.find(' ', 5) - 5));
    return Names;
  }
  // The select lines of the log, without the highlight's per-frame
  // ACTION_POSTREADINPUT.
  std::vector<std::string> Selects() {
    std::vector<std::string> Lines;
    for (const std::string& Line : Log()) {
      if (Line.rfind("select ", 0) != 0) continue;
      const size_t Action = Line.find(' ', 7) + 1;
      if (Line.compare(Action, 3, "16 ") != 0) Lines.push_back(Line);
    }
    return Lines;
  }
  tRecordingSnd m_Snd;
  tQFSnd* m_pSaved = nullptr;
};

TEST_F(MLSelection, PressAndReleaseOnTheSameControlSelectsItOnceWithOnePressSound) {
  Highlight("x");
  Update(KPAD_BUTTON_A);
  EXPECT_EQ(C("x")->GetState(), CLICKED);
  EXPECT_EQ(tMLScreen::GetDragging(0), C("x"));
  Update(KPAD_BUTTON_A);
  Update(KPAD_BUTTON_A);
  EXPECT_TRUE(Selects().empty()) << "nothing while held";
  Update(0);
  EXPECT_EQ(Selects(), std::vector<std::string>{"select x 0 0 x"});
  EXPECT_EQ(Plays(), (std::vector<std::string>{"xPress", "xRelease"}));
  EXPECT_EQ(tMLScreen::GetDragging(0), nullptr);
  EXPECT_EQ(C("x")->GetState(), OVER);
  Update(0);
  EXPECT_EQ(Selects().size(), 1u) << "once";
}

TEST_F(MLSelection, ReleasingOverAnotherControlSelectsItOnlyWhenThePressedOneAllowsDragging) {
  struct tCase {
    const char* m_pPressed;
    std::vector<std::string> m_Selects;
    tMLState m_PressedWhileHeld;
    tMLState m_OverWhileHeld;
    bool m_bDropSound;
  };
  const tCase Cases[] = {
      {"x", {}, NORMAL, CLICKED, false},
      {"drag", {"select y 0 0 drag"}, CLICKED, OVER, true},
  };
  const std::string Drop = C("y")->GetStyle()->GetSound(tMLStyle::SOUND_DROP);
  for (const tCase& r : Cases) {
    Highlight(r.m_pPressed);
    Update(KPAD_BUTTON_A);
    // The pointer takes the highlight over y while select is held.
    ASSERT_TRUE(m_pScreen->MouseOver(0, C("y")));
    SoundLog().clear();
    Update(KPAD_BUTTON_A);
    EXPECT_EQ(C(r.m_pPressed)->GetState(), r.m_PressedWhileHeld) << r.m_pPressed;
    EXPECT_EQ(C("y")->GetState(), r.m_OverWhileHeld) << r.m_pPressed;
    Log().clear();
    Update(0);
    EXPECT_EQ(Selects(), r.m_Selects) << r.m_pPressed;
    // The dropped-on control's drop sound after a drag; nothing otherwise.
    EXPECT_EQ(Plays(), r.m_bDropSound ? std::vector<std::string>{Drop} : std::vector<std::string>{}) << r.m_pPressed;
    C(r.m_pPressed)->SetState(NORMAL);
    m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, nullptr, -1, false);
    m_pScreen->m_pHighlightBeforeMouseOver[0] = nullptr;
  }
}

TEST_F(MLSelection, ADragOntoAControlWithADropSoundPlaysIt) {
  tMLBaseControl* pDrag = C("drag");
  Highlight("drag");
  Update(KPAD_BUTTON_A);
  ASSERT_TRUE(m_pScreen->MouseOver(0, C("x")));
  SoundLog().clear();
  Update(0);
  EXPECT_EQ(Selects(), std::vector<std::string>{"select x 0 0 drag"});
  EXPECT_EQ(Plays(), std::vector<std::string>{"xDrop"}) << "the dropped-on control's drop sound";
  (void)pDrag;
}

TEST_F(MLSelection, ASelectionTogglesDependantsAndStartsTheAutomaticMove) {
  tMLBaseControl* pX = C("x");
  pX->SetCheckable(true);
  pX->SetDependants(true);
  pX->SetMove(tMLBaseControl::DIR_DOWN);
  // y lies below x; the others out of the way.
  Place("x", 0, 0, 100, 40);
  Place("y", 0, 60, 100, 40);
  Place("drag", 300, 0, 100, 40);
  Place("list", 300, 300, 100, 40);
  for (const char* pRow : {"x", "y", "drag", "list"}) C(pRow)->m_LineHeight = 40;  // each its own row
  Highlight("x");
  Update(KPAD_BUTTON_A);
  m_pScreen->RemoveUpdate(0xFFFFFFFFu);
  Update(0);
  EXPECT_TRUE(pX->GetChecked());
  EXPECT_TRUE(m_pScreen->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME));
  // The request waits a frame, then acts as a held direction for one: the
  // highlight goes down on the second frame after the selection.
  EXPECT_EQ(tMLScreen::m_sAutoMove[0], tMLBaseControl::DIR_DOWN);
  EXPECT_EQ(tMLScreen::m_sAutoMove2[0], 0);
  Update(0);
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "x");
  Update(0);
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "y");
  Update(0);
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "y") << "once";
  Highlight("x");
  // The release with the select button ignored does nothing.
  tMLScreen::m_sIgnoreSelectButton = true;
  Update(KPAD_BUTTON_A);
  Log().clear();
  Update(0);
  EXPECT_TRUE(Selects().empty());
  EXPECT_TRUE(pX->GetChecked());
  EXPECT_EQ(tMLScreen::GetDragging(0), nullptr);
}

TEST_F(MLSelection, TheSecondActionQueuesItsReleaseSoundForTheNextFrame) {
  Highlight("x");
  Update(KPAD_BUTTON_1);
  SoundLog().clear();
  Update(0);
  EXPECT_EQ(Selects(), std::vector<std::string>{"select x 1 0 null"});
  EXPECT_TRUE(Plays().empty());
  EXPECT_EQ(tMLScreen::m_sReleaseSoundStyle, C("x")->GetStyle());
  Update(0);
  EXPECT_EQ(Plays(), std::vector<std::string>{"xRelease"});
}

TEST_F(MLSelection, AutoClickFiresOnceAfterASecondOnTheControl) {
  tMLBaseControl* pX = C("x");
  pX->SetAutoClick(true);
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pX, -1, false);
  const uint32_t Start = m_pLib->GetLastHighlightChangeTime(0);
  Log().clear();
  int32_t Frames = 0;
  while (Selects().empty() && Frames < 200) {
    Update(0);
    ++Frames;
  }
  ASSERT_EQ(Selects(), std::vector<std::string>{"select x 2 0 null"});
  // The frame ran at a time more than 1,000 ms after the highlight came
  // (the clock advances after each frame).
  const uint32_t FiredAt = QFSys_GetTime() - 16;
  EXPECT_GT(QFSys_TimeDiff(Start, FiredAt), 1000u);
  EXPECT_LE(QFSys_TimeDiff(Start, FiredAt), 1000u + 17u);
  for (int32_t i = 0; i < 100; ++i) Update(0);
  EXPECT_EQ(Selects().size(), 1u) << "not again while it keeps the highlight";
  // Leaving and coming back starts it again.
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, C("y"), -1, false);
  Update(0);
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pX, -1, false);
  for (int32_t i = 0; i < 70; ++i) Update(0);
  EXPECT_EQ(Selects().size(), 2u);
}

TEST_F(MLSelection, BackGoesThroughTheHistoryUnlessDisallowedOrIgnored) {
  tMLScreen* pFirst = MakeScreen("first", true);
  struct tCase {
    bool m_bAllowed;
    uint32_t m_Ignored;
    bool m_bBack;
  };
  for (const tCase& r : {tCase{false, 0, false}, tCase{true, 1, false}, tCase{true, 0, true}}) {
    // Two screens in the history: back returns to the first.
    tMLHistory::GoTo(pFirst, 0, nullptr, true);
    tMLHistory::GoTo(m_pScreen, 0, nullptr, true);
    ASSERT_EQ(tMLHistory::GetCurrentScreen(), m_pScreen);
    tMenuLib::SetAllowNextPrevButtons(r.m_bAllowed);
    m_pLib->SetIgnoreUserMask(r.m_Ignored);
    Highlight("x");
    Update(KPAD_BUTTON_B);
    Update(0);
    EXPECT_EQ(tMLHistory::GetCurrentScreen(), r.m_bBack ? pFirst : m_pScreen) << r.m_bAllowed << r.m_Ignored;
  }
  // With ACTION_BUTTON4 held back asks for the next screen, which the
  // history does not go to (it says so); the button's release then jumps
  // to no area.
  tMLHistory::GoTo(pFirst, 0, nullptr, true);
  tMLHistory::GoTo(m_pScreen, 0, nullptr, true);
  m_pLib->SetIgnoreUserMask(0);
  Highlight("x");
  m_Asserts.Clear();
  Update(KPAD_BUTTON_B | KPAD_BUTTON_2);
  Update(KPAD_BUTTON_2);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), m_pScreen);
  EXPECT_EQ(m_Asserts.Contains("Next screen not re-implimented yet."), !ORBIAN_RELEASE_BUILD) << m_Asserts.Describe();
  EXPECT_TRUE(tMLScreen::m_sQuickNaved);
  Update(0);
  EXPECT_FALSE(tMLScreen::m_sQuickNaved);
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "x");
  tMenuLib::SetAllowNextPrevButtons(true);
  m_pLib->SetIgnoreUserMask(0);
}

TEST_F(MLSelection, ATooltipIsAskedForOnceAfterASecondWithoutInputOnTheCurrentScreen) {
  tMLBaseControl* pX = C("x");
  pX->EnsureDataLargeEnough(4, 8, false, false);
  std::snprintf(pX->GetSubText(), 8, "%s", "tip");
  Highlight("x");
  Log().clear();
  // Opening the tooltip asks the control's select function for its text.
  auto Asks = [this]() { return std::count(Log().begin(), Log().end(), std::string("select x 3 -1 null")); };
  // The last input is the bind's; a second passes.
  for (int32_t i = 0; i < 120; ++i) Update(0);
  EXPECT_EQ(Asks(), 1);
  EXPECT_EQ(tMLScreen::m_spLastToolTip, pX);
  // A screen that is not the history's current one asks for none.
  tMLScreen::m_spLastToolTip = nullptr;
  tMLHistory::m_spCurrentScreen = nullptr;
  m_pScreen->NormalSelection(0);
  EXPECT_EQ(Asks(), 1);
  tMLHistory::m_spCurrentScreen = m_pScreen;
}

TEST_F(MLSelection, AListDraggedWithThePointerFollowsItOneToOneWithinItsContent) {
  tMLBaseControl* pList = C("list");
  struct tCase {
    int16_t m_Total;
    int16_t m_Start;
    int32_t m_Move;  // pointer y change
    int16_t m_Offset;
  };
  const tCase Cases[] = {
      {600, 0, -30, 30},    // 30 pixels up: 30 further down the content
      {600, 380, -30, 400}, // never beyond total less height
      {600, 10, 30, 0},     // never below 0
      {150, 0, -30, 0},     // content shorter than the window stays at the top
  };
  for (const tCase& r : Cases) {
    Place("list", 0, 0, 200, 200, r.m_Total);
    pList->SetVScrollOffset(r.m_Start);
    m_pScreen->m_pHighlighted[0] = nullptr;
    m_pScreen->m_pScrollingBar[0][0] = pList;
    m_pScreen->m_RCursorY[0] = 100;
    m_pScreen->PressHighlight(0, false);
    EXPECT_EQ(tMLScreen::GetDragging(0), pList);
    EXPECT_EQ(tMLScreen::m_AnalogueScroll[0], r.m_Start);
    m_pScreen->m_RCursorY[0] = static_cast<int16_t>(100 + r.m_Move);
    m_pScreen->PressHighlight(0, false);
    EXPECT_EQ(tMLScreen::m_AnalogueScroll[0], r.m_Offset) << r.m_Total << " " << r.m_Start;
    tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pList, false);
    ASSERT_NE(pAnim, nullptr);
    EXPECT_EQ(pAnim->m_TargetY, r.m_Offset);
    EXPECT_EQ(tMLScreen::m_PressCursorY[0], 100 + r.m_Move);
    QFDelete(pAnim);
    tMLScreen::m_spSelectDown[0] = nullptr;
    m_pScreen->m_pScrollingBar[0][0] = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Selection in the pop-up menus
// ---------------------------------------------------------------------------
class MLSelectionMenus : public MLSelection {
 protected:
  void SetUp() override {
    MLSelection::SetUp();
    m_pMenu = C("y");
    m_pMenu->SetCtrlType(tMLBaseControl::MENU);
    MenuStack_Push(m_pMenu, C("drag"));
  }
  void TearDown() override {
    for (bool& rUse : tMLScreen::m_sUseLRAsSelBack) rUse = false;
    tMLScreen::m_sAutoCloseMenu = 1;
    MLSelection::TearDown();
  }
  tMLBaseControl* m_pMenu = nullptr;
};

TEST_F(MLSelectionMenus, RightAndLeftSelectAndGoBackInAMenuThatAsksForIt) {
  tMLScreen::m_sAutoCloseMenu = 0;
  tMLScreen::m_sUseLRAsSelBack[0] = true;
  Highlight("x");
  tMLScreen::m_spSelectDown[0] = C("x");
  Update(KPAD_BUTTON_RIGHT);
  Update(0);
  EXPECT_EQ(Selects(), std::vector<std::string>{"select x 0 0 x"});
  Update(KPAD_BUTTON_LEFT);
  Update(0);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0) << "left went back";
}

TEST_F(MLSelectionMenus, BackClosesEveryMenuOnlyBelowAFocusOpenedSubMenu) {
  MenuStack_Push(C("list"), C("x"));
  Update(KPAD_BUTTON_B);
  Update(0);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 1) << "the top menu alone";
  C("x")->SetGainFocus(true);
  MenuStack_Push(C("list"), C("x"));
  Update(KPAD_BUTTON_B);
  Update(0);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0) << "every menu";
}

TEST_F(MLSelectionMenus, AnItemWithASubMenuOpensItSilentlyAndSelectsNothing) {
  tMLMenuItem* pItem = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLMenuItem("item");
  m_Controls.push_back(pItem);
  pItem->SetStyle(C("x")->GetStyle(), false);
  pItem->AddControlInside(m_pMenu);
  pItem->SetSubMenu(C("list"));
  C("list")->IncRef();
  pItem->SetSelectFn(C("x")->GetSelectFn());
  Highlight("x");
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pItem, -1, false);
  Update(KPAD_BUTTON_A);
  Log().clear();
  Update(0);
  EXPECT_EQ(Selects(), std::vector<std::string>{"select item 11 0 item"});
  ASSERT_EQ(tMLScreen::GetNumMenusOpen(), 2);
  EXPECT_EQ(tMLScreen::m_spOpenMenus[1], C("list"));
  EXPECT_EQ(tMLScreen::GetMenuParent(1), pItem);
  EXPECT_FALSE(tMLScreen::m_sMuteOpenMenu);
  pItem->Unlink();
}

TEST_F(MLSelectionMenus, AnAutoClosingMenuClosesWithTheItemsValueBeforeItsSelectFunction) {
  tMLScreen::m_sAutoCloseMenu = 1;
  C("x")->SetSelectFnParam(42);
  Highlight("x");
  Update(KPAD_BUTTON_A);
  Log().clear();
  Update(0);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0);
  EXPECT_EQ(Selects(), std::vector<std::string>{"select x 0 0 x"});
  EXPECT_EQ(tMLScreen::m_sReleaseSoundStyle, C("x")->GetStyle()) << "queued for the next frame";
}

TEST_F(MLSelectionMenus, SelectingWithTenMenusOpenReports) {
  for (int32_t i = 1; i < tMLScreen::MAXMENUS; ++i) MenuStack_Push(m_pMenu, C("drag"));
  Highlight("x");
  Update(KPAD_BUTTON_A);
  Update(0);
  ExpectMessage("Too many menus open");
}

}  // namespace

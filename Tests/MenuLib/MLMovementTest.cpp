// Movement of the highlight: the directional search up, down, left and right
// over rows and lines, containers, links and scroll lists, and the screen's
// movement step with its sounds and quick navigation.  Trees are built in
// code with exact geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLHooks.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "NavigationFixture.h"
#include "QFInput/QFInput.h"
#include "MenuStackTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

typedef tMLBaseControl C;

class MLMovement : public NavigationFixture {
 protected:
  // A grid on the screen:
  //   a0 a1 a2        y 0..50, x 0..100, 100..200, 200..300
  //   b0       b1     y 60..110, x 0..100 and 201..301
  //   c: [c0] [c1]    a container at y 120..220 with rows at 0..40 and 50..90
  //   d               y 230..280
  void Grid() {
    tMLBaseControl* pRoot = Root();
    Button("a0", pRoot, 0, 0, 100, 50);
    Button("a1", pRoot, 100, 0, 100, 50, true);
    Button("a2", pRoot, 200, 0, 100, 50, true);
    Button("b0", pRoot, 0, 60, 100, 50);
    Button("b1", pRoot, 201, 60, 100, 50, true);
    tMLBaseControl* pC = Box("c", pRoot, 0, 120, 300, 100);
    Button("c0", pC, 0, 0, 100, 40);
    Button("c1", pC, 0, 50, 100, 40);
    Button("d", pRoot, 0, 230, 100, 50);
  }
  tMLBaseControl* Ctrl(const std::string& Name) {
    for (tMLBaseControl* p : m_Controls)
      if (Name == p->GetName()) return p;
    ADD_FAILURE() << "no control " << Name;
    return nullptr;
  }
  tMLBaseControl* Down(tMLBaseControl* p, int16_t X, C::tQuickNav Mode = C::NORMALNAV) {
    return p->UpDown(false, X, 0, &m_pBar, Mode, 0);
  }
  tMLBaseControl* Up(tMLBaseControl* p, int16_t X, C::tQuickNav Mode = C::NORMALNAV) {
    return p->UpDown(true, X, 0, &m_pBar, Mode, 0);
  }
  tMLBaseControl* Side(tMLBaseControl* p, bool bLeft, int16_t Y) {
    bool bMoveY = false;
    return p->LeftRight(bLeft, Y, bMoveY, 0, &m_pBar, false, 0);
  }
  // Movement of user 0 with these buttons held (and released).
  bool Move(uint32_t Held, uint32_t Released = 0) {
    m_pLib->SetButtons(0, Held);
    m_pLib->SetReleasedButtons(0, Released);
    return Screen()->Movement(0);
  }

  tMLBaseControl* m_pBar = nullptr;
};

// ---------------------------------------------------------------------------
// The search
// ---------------------------------------------------------------------------
TEST_F(MLMovement, UpAndDownSearchRowsEnterContainersAndClimbOut) {
  Grid();
  struct tCase {
    const char* m_pFrom;
    bool m_bUp;
    int16_t m_X;
    C::tQuickNav m_Mode;
    const char* m_pTo;
  };
  const tCase Cases[] = {
      // Down from the middle of three onto two at equal distances (51 each):
      // the first met in the scan.
      {"a1", false, 150, C::NORMALNAV, "b0"},
      // Up, the row is scanned from its end: the last of equals.
      {"c0", true, 150, C::NORMALNAV, "b1"},
      {"b1", true, 250, C::NORMALNAV, "a2"},
      // A container is entered at its first row (down) or last (up).
      {"b0", false, 50, C::NORMALNAV, "c0"},
      {"d", true, 50, C::NORMALNAV, "c1"},
      // Its last row climbs to the container's next sibling row.
      {"c1", false, 50, C::NORMALNAV, "d"},
      {"c0", true, 50, C::NORMALNAV, "b0"},
      // The screen's last and first rows move nothing.
      {"d", false, 50, C::NORMALNAV, "d"},
      {"a0", true, 50, C::NORMALNAV, "a0"},
      // To the farthest control in the direction.
      {"a0", false, 50, C::TOPBOTTOMNAV, "d"},
      {"d", true, 250, C::TOPBOTTOMNAV, "a2"},
  };
  for (const tCase& r : Cases) {
    tMLBaseControl* pFrom = Ctrl(r.m_pFrom);
    tMLBaseControl* pTo = pFrom->UpDown(r.m_bUp, r.m_X, 0, &m_pBar, r.m_Mode, 0);
    ASSERT_NE(pTo, nullptr) << r.m_pFrom;
    EXPECT_STREQ(pTo->GetName(), r.m_pTo) << r.m_pFrom << (r.m_bUp ? " up" : " down") << " mode " << r.m_Mode;
  }
}

TEST_F(MLMovement, LeftAndRightStayOnTheLine) {
  Grid();
  EXPECT_EQ(Side(Ctrl("a0"), false, 25), Ctrl("a1"));
  EXPECT_EQ(Side(Ctrl("a1"), true, 25), Ctrl("a0"));
  EXPECT_EQ(Side(Ctrl("a2"), false, 25), Ctrl("a2")) << "b0 starts a new line";
  EXPECT_EQ(Side(Ctrl("b0"), true, 85), Ctrl("b0")) << "a2 is on the line above";
  EXPECT_EQ(Side(Ctrl("b0"), false, 85), Ctrl("b1"));
  // Without auto-positioning the parent's children are one line.
  Root()->SetAutoPositionChildren(false);
  EXPECT_EQ(Side(Ctrl("a2"), false, 25), Ctrl("b0"));
  Root()->SetAutoPositionChildren(true);
}

TEST_F(MLMovement, EnteringFromTheSideTakesTheRowNearestTheCursor) {
  tMLBaseControl* pRoot = Root();
  tMLBaseControl* pF = Button("f", pRoot, 0, 0, 100, 200);
  tMLBaseControl* pG = Box("g", pRoot, 100, 0, 200, 200, true);
  tMLBaseControl* pG0 = Button("g0", pG, 0, 0, 90, 40);
  tMLBaseControl* pG0b = Button("g0b", pG, 100, 0, 90, 40, true);
  tMLBaseControl* pG1 = Button("g1", pG, 0, 61, 90, 40);
  tMLBaseControl* pG2 = Button("g2", pG, 0, 150, 90, 40);
  bool bMoveY = false;
  EXPECT_EQ(pF->LeftRight(false, 170, bMoveY, 0, &m_pBar, false, 0), pG2) << "inside its span";
  EXPECT_TRUE(bMoveY);
  // 11 from g0 (0..40) and 11 from g1 (61..101): the later row wins.
  EXPECT_EQ(Side(pF, false, 50), pG1);
  EXPECT_EQ(Side(pF, false, 10), pG0) << "moving right: the row's first control";
  // Moving left into the container takes the row's last control.
  tMLBaseControl* pH = Button("h", pRoot, 300, 0, 100, 200, true);
  EXPECT_EQ(Side(pH, true, 10), pG0b);
}

TEST_F(MLMovement, AHooksControlsMoveEntryWins) {
  tMLBaseControl* pRoot = Root();
  auto* pHooks = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLHooks("hooks", Style("button", true));
  pHooks->AddControlInside(pRoot);
  Place(pHooks, 0, 0, 100, 50, false);
  tMLBaseControl* pNext = Button("next", pRoot, 100, 0, 100, 50, true);
  tMLBaseControl* pFar = Button("far", pRoot, 0, 300, 100, 50);
  EXPECT_EQ(Side(pHooks, false, 25), pNext);
  pHooks->m_pMoveDirection[tMLHooks::MOVE_Right] = pFar;
  EXPECT_EQ(Side(pHooks, false, 25), pFar);
  pHooks->m_pMoveDirection[tMLHooks::MOVE_Right] = nullptr;
  pHooks->Unlink();
  pHooks->Release();
}

TEST_F(MLMovement, DownOntoATextTakesTheNearestLinkOfItsFirstLine) {
  Grid();
  tMLBaseControl* pText = Button("text", Root(), 0, 300, 300, 40);
  pText->SetStyle(Style("text", false), false);
  Links(pText, {{0, 300, 50, 318}, {100, 300, 150, 318}, {0, 320, 50, 338}, {100, 320, 150, 338}});
  tMLBaseControl* pTo = Down(Ctrl("d"), 120);
  EXPECT_EQ(pTo, pText);
  EXPECT_EQ(pText->GetHighlightedLink(), 1);
  // Down again: the next line's link, the text stays highlighted.
  EXPECT_EQ(Down(pText, 120), pText);
  EXPECT_EQ(pText->GetHighlightedLink(), 3);
  // Left and right along the line.
  EXPECT_EQ(Side(pText, true, 329), pText);
  EXPECT_EQ(pText->GetHighlightedLink(), 2);
  EXPECT_EQ(Side(pText, true, 329), pText) << "no link before on this line: the text stays";
  EXPECT_EQ(pText->GetHighlightedLink(), 2) << "with the link it had";
  // A highlighted link the text no longer has is not read.
  pText->m_HighlightedLink = 9;
  EXPECT_EQ(Side(pText, false, 329), pText);
  EXPECT_EQ(Up(pText, 20), Ctrl("d"));
  // Up from the first line leaves the text.
  pText->m_HighlightedLink = 0;
  EXPECT_EQ(Up(pText, 20), Ctrl("d"));
}

TEST_F(MLMovement, PageWiseMovementInAListStopsAtTheLastRowWithinThePage) {
  tMLBaseControl* pList = List("r", Root(), 0, 0, 300, 200, 20, 30, 0);
  // 0.9 x 200 = 180: the row ending at 180 is the last one within the page.
  EXPECT_EQ(Down(Row("r", 0), 10, C::QUICKNAV), Row("r", 5));
  EXPECT_EQ(Down(Row("r", 0), 10, C::NORMALNAV), Row("r", 1));
  // Up from the list's bottom: the first row at least 20 below the window top.
  pList->SetVScrollOffset(400);
  EXPECT_EQ(Up(Row("r", 19), 10, C::QUICKNAV), Row("r", 14));
  // The farthest control lies more than a step of scrolling away: the list
  // scrolls one step, lights its arrow, and the row stays highlighted.
  pList->SetVScrollOffset(0);
  EXPECT_EQ(Down(Row("r", 0), 10, C::TOPBOTTOMNAV), Row("r", 0));
  EXPECT_EQ(m_pBar, pList);
  EXPECT_TRUE(pList->GetScrollHighlightDown());
}

TEST_F(MLMovement, AJumpInWithoutScrollListIsEnteredAtItsFirstVisibleRow) {
  tMLBaseControl* pRoot = Root();
  tMLBaseControl* pTop = Button("top", pRoot, 0, 0, 100, 40);
  tMLBaseControl* pList = List("r", pRoot, 0, 60, 300, 200, 20, 30, 90);
  EXPECT_EQ(Down(pTop, 10), Row("r", 0)) << "an ordinary list starts at its top";
  Style("jumpin", false)->SetJumpInWithoutScroll(true);
  pList->SetStyle(Style("jumpin", false), false);
  pList->SetVScrollOffset(90);
  EXPECT_EQ(Down(pTop, 10), Row("r", 3)) << "rows 0-2 lie above the window";
  EXPECT_EQ(pList->GetVScrollOffset(), 90) << "not scrolled";
}

TEST_F(MLMovement, RestrictedByQuickNavigationTheSearchLeavesAnAreaOnlyForAnotherArea) {
  tMLBaseControl* pRoot = Root();
  tMLStyle* pArea = Style("area", false);
  pArea->SetQuickNavDefault(true);
  pArea->SetShortCutAction(tMLStyle::SHORTCUTACTION_AREA);
  tMLBaseControl* pA = Box("areaA", pRoot, 0, 0, 300, 100);
  pA->SetStyle(pArea, false);
  tMLBaseControl* pA0 = Button("a0", pA, 0, 0, 100, 40);
  tMLBaseControl* pPlain = Button("plain", pRoot, 0, 110, 100, 40);
  tMLBaseControl* pB = Box("areaB", pRoot, 0, 200, 300, 100);
  pB->SetStyle(pArea, false);
  tMLBaseControl* pB0 = Button("b0", pB, 0, 0, 100, 40);
  EXPECT_EQ(Down(pA0, 50), pPlain);
  // The switch stays off for the whole run; the test sets it.
  tMenuLib::m_RestrictMovementByQuickNav = true;
  EXPECT_EQ(Down(pA0, 50), pB0);
  EXPECT_EQ(pA0->FindNextPrevMenuOpen(true, true, false), nullptr) << "no menu opener; the walk ends";
  tMenuLib::m_RestrictMovementByQuickNav = false;
}

// ---------------------------------------------------------------------------
// The movement step
// ---------------------------------------------------------------------------
TEST_F(MLMovement, ADirectionMovesTheHighlightAndNoMovePlaysOnceUntilAMoveSucceeds) {
  Grid();
  Screen()->m_pHighlighted[0] = Ctrl("d");
  Screen()->m_VCursorX[0] = 50;
  EXPECT_FALSE(Move(tQFInput::ACTION_DOWN));
  EXPECT_EQ(Screen()->GetHighlighted(0), Ctrl("d"));
  EXPECT_EQ(Screen()->m_VCursorY[0], 280) << "the cursor goes to the bottom of the control";
  Move(tQFInput::ACTION_DOWN);
  EXPECT_EQ(Played("NoMove"), 1) << "once";
  Move(tQFInput::ACTION_UP);
  EXPECT_EQ(Screen()->GetHighlighted(0), Ctrl("c1"));
  EXPECT_FALSE(tMLScreen::m_sPlayedNoMove);
  Move(tQFInput::ACTION_DOWN);
  Move(tQFInput::ACTION_DOWN);
  EXPECT_EQ(Played("NoMove"), 2) << "again after the move";
  // An automatic move acts like a held direction the frame after.
  tMLScreen::m_sAutoMove2[0] = C::DIR_UP;
  Move(0);
  EXPECT_EQ(Screen()->GetHighlighted(0), Ctrl("c1"));
  tMLScreen::m_sAutoMove2[0] = 0;
  // While an automatic move waits nothing happens.
  tMLScreen::m_sAutoMove[0] = C::DIR_DOWN;
  Move(tQFInput::ACTION_UP);
  EXPECT_EQ(Screen()->GetHighlighted(0), Ctrl("c1"));
  tMLScreen::m_sAutoMove[0] = 0;
}

TEST_F(MLMovement, Button4ReleasedAloneJumpsToTheNextAreaAndAfterADirectionDoesNot) {
  tMLBaseControl* pRoot = Root();
  tMLStyle* pArea = Style("area", false);
  pArea->SetQuickNavDefault(true);
  pArea->SetShortCut(tMLStyle::SHORTCUT_BUTTON4);
  tMLBaseControl* pA = Box("areaA", pRoot, 0, 0, 300, 100);
  pA->SetStyle(pArea, false);
  tMLBaseControl* pA0 = Button("a0", pA, 0, 0, 100, 40);
  tMLBaseControl* pB = Box("areaB", pRoot, 0, 200, 300, 100);
  pB->SetStyle(pArea, false);
  tMLBaseControl* pB0 = Button("b0", pB, 0, 0, 100, 40);
  Screen()->m_pHighlighted[0] = pA0;
  // Held with a direction: it serves as the modifier.
  Move(tQFInput::ACTION_BUTTON4 | tQFInput::ACTION_DOWN);
  EXPECT_TRUE(tMLScreen::m_sQuickNaved);
  Screen()->m_pHighlighted[0] = pA0;
  Move(0, tQFInput::ACTION_BUTTON4);
  EXPECT_EQ(Screen()->GetHighlighted(0), pA0) << "released after a direction: no jump";
  EXPECT_FALSE(tMLScreen::m_sQuickNaved);
  Move(0, tQFInput::ACTION_BUTTON4);
  EXPECT_EQ(Screen()->GetHighlighted(0), pB0) << "released alone: the next area";
}

TEST_F(MLMovement, LeftAndRightStepAMenuValueWhenNothingElseMoves) {
  Grid();
  Screen()->m_pHighlighted[0] = Ctrl("a2");
  tMLMenu* pMenu = MenuStack_GiveEnumMenu(Ctrl("a2"), "a2menu", 3, Style("button", true));
  Style("button", true)->SetAllowAutoMenu(true);
  Move(tQFInput::ACTION_RIGHT);
  EXPECT_EQ(Played("NoMove"), 0) << "the menu value stepped instead";
  Style("button", true)->SetAllowAutoMenu(false);
  Move(tQFInput::ACTION_RIGHT);
  EXPECT_EQ(Played("NoMove"), 1);
  // With ACTION_BUTTON4 held the value steps first.
  Move(tQFInput::ACTION_LEFT | tQFInput::ACTION_BUTTON4);
  EXPECT_EQ(Screen()->GetHighlighted(0), Ctrl("a2")) << "the menu value took the move";
  // Right stepped from the first item to the second; left back to the first.
  EXPECT_TRUE(pMenu->GetChild()->GetChecked());
  Ctrl("a2")->SetSelectFn(nullptr);
  Ctrl("a2")->SetDataType(tMLBaseControl::NO_DATA_TYPE);
}

// The search lights a link of the text it moves onto, and the highlight keeps
// it: cleared, the next press down would leave the text from no link and
// skip every link below its first line.
TEST_F(MLMovement, TheHighlightKeepsTheLinkTheSearchChoseSoTheNextMoveStepsThroughTheText) {
  tMLBaseControl* pRoot = Root();
  tMLBaseControl* pTop = Button("top", pRoot, 0, 0, 300, 40);
  tMLBaseControl* pText = Button("text", pRoot, 0, 100, 300, 40);
  pText->SetStyle(Style("text", false), false);
  Links(pText, {{0, 100, 50, 118}, {100, 100, 150, 118}, {0, 120, 50, 138}});
  tMLBaseControl* pBottom = Button("bottom", pRoot, 0, 200, 300, 40);
  Screen()->m_pHighlighted[0] = pTop;
  Screen()->m_VCursorX[0] = 20;
  Move(tQFInput::ACTION_DOWN);
  EXPECT_EQ(Screen()->GetHighlighted(0), pText);
  EXPECT_EQ(pText->GetHighlightedLink(), 0);
  Move(tQFInput::ACTION_DOWN);
  EXPECT_EQ(Screen()->GetHighlighted(0), pText) << "the second line's link, not the control below";
  EXPECT_EQ(pText->GetHighlightedLink(), 2);
  Move(tQFInput::ACTION_DOWN);
  EXPECT_EQ(Screen()->GetHighlighted(0), pBottom);
}

// A menu that takes right as select and left as back leaves those buttons to
// the selection: were the highlight moved by them as well, right would move
// it onto the item beside and the release would select that item instead of
// the one the player had highlighted.
TEST_F(MLMovement, LeftAndRightMoveNothingInAMenuThatTakesThemAsSelectAndBack) {
  tMLBaseControl* pRoot = Root();
  tMLBaseControl* pOpener = Button("opener", pRoot, 0, 300, 100, 40);
  tMLBaseControl* pMenu = Box("menu", pRoot, 0, 0, 300, 50);
  tMLBaseControl* pM0 = Button("m0", pMenu, 0, 0, 100, 50);
  tMLBaseControl* pM1 = Button("m1", pMenu, 100, 0, 100, 50, true);
  MenuStack_Push(pMenu, pOpener);
  for (bool bLRSelect : {false, true}) {
    tMLScreen::m_sUseLRAsSelBack[0] = bLRSelect;
    Screen()->m_pHighlighted[0] = pM0;
    Move(tQFInput::ACTION_RIGHT);
    EXPECT_EQ(Screen()->GetHighlighted(0), bLRSelect ? pM0 : pM1) << bLRSelect;
    Screen()->m_pHighlighted[0] = pM1;
    Move(tQFInput::ACTION_LEFT);
    EXPECT_EQ(Screen()->GetHighlighted(0), bLRSelect ? pM1 : pM0) << bLRSelect;
  }
  tMLScreen::m_sUseLRAsSelBack[0] = false;
  MenuStack_Reset();
}

}  // namespace

// Whether a control takes a user's highlight (the four forms), and the
// default control of a subtree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"

namespace {

// The tree has one control for each rule: "box" takes no highlight itself and can only accept
// through "boxed", "list" scrolls and holds "row", and "area" has a style of its own so that a
// test can change it without changing "a", "boxed" and "row", which share "b".
const char* const ACCEPT_TREE =
    "<style Id='b' AcceptHighlight='true'/>"
    "<style Id='qn' AcceptHighlight='true'/>"
    "<style Id='mo' AcceptHighlight='true' MouseOnly='true'/>"
    "<style Id='plain'/>"
    "<basectrl Id='croot' Style='plain'>"
    "  <basectrl Id='a' Style='b'/>"
    "  <basectrl Id='area' Style='qn'/>"
    "  <basectrl Id='mouse' Style='mo'/>"
    "  <basectrl Id='box' Style='plain'>"
    "    <basectrl Id='boxed' Style='b' GainFocus='true'/>"
    "  </basectrl>"
    "  <basectrl Id='list' Style='plain' VScroll='on'>"
    "    <basectrl Id='row' Style='b'/>"
    "  </basectrl>"
    "</basectrl>";

class MLAccept : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    Load(ACCEPT_TREE);
    // Needs the loaded tree, because the select function is set on each control that exists at
    // this point.
    RecordSelects();
  }
  bool Accepts(const char* pName, bool Recurse = false, int32_t Group = 0, bool QuickNav = false,
               bool IncludeMouseOnly = false, int32_t User = 0) {
    // The bool in fourth place picks the form with IncludeMouseOnly; tests that want the form with
    // a shortcut action pass the action there and call the control directly.
    return C(pName)->GetAcceptHighlight(Recurse, Group, QuickNav, IncludeMouseOnly, User);
  }
};

// The first call shows that a recursive question does reach "boxed"; the empty log in each later
// case then shows that the refusal came before the child was asked.
TEST_F(MLAccept, HiddenDisabledAndHiddenBarControlsRefuseWithoutAskingTheirChildren) {
  EXPECT_TRUE(Accepts("box", true));
  EXPECT_EQ(Log(), std::vector<std::string>{"select boxed 4 0 null"}) << "the gain-focus child was asked";
  struct tCase {
    const char* m_pWhat;
    void (*m_pSet)(tMLBaseControl* pBox);
  };
  const tCase Cases[] = {
      {"invisible", [](tMLBaseControl* p) { p->SetVisible(false); }},
      {"disabled", [](tMLBaseControl* p) { p->SetDisabled(true); }},
      {"hidden scroll bar", [](tMLBaseControl* p) { p->SetHideScrollBar(true); }},
  };
  for (const tCase& r : Cases) {
    r.m_pSet(C("box"));
    Log().clear();
    EXPECT_FALSE(Accepts("box", true)) << r.m_pWhat;
    EXPECT_TRUE(Log().empty()) << r.m_pWhat;
    // All three settings are undone in each round, whichever one the case used, so that the next
    // case is refused for its own reason only.
    C("box")->SetVisible(true);
    C("box")->SetDisabled(false);
    C("box")->SetHideScrollBar(false);
  }
}

TEST_F(MLAccept, GroupsQuickNavigationMouseOnlyAndScrollContainers) {
  C("a")->SetRadioGroup(2);
  // A question for group 0 matches a control of any group tried here, while 2 matches only itself:
  // "a" in group 2 accepts 0 and 2 but refuses 3.
  EXPECT_TRUE(Accepts("a", false, 0));
  EXPECT_TRUE(Accepts("a", false, 2));
  EXPECT_FALSE(Accepts("a", false, 3));

  // Quick navigation admits only areas.
  C("area")->GetStyle()->SetQuickNavDefault(true);
  EXPECT_FALSE(Accepts("a", false, 0, true));
  EXPECT_TRUE(Accepts("area", false, 0, true));
  // The action form: only an area of that action.
  C("area")->GetStyle()->SetShortCutAction(tMLStyle::SHORTCUTACTION_AREA);
  EXPECT_TRUE(C("area")->GetAcceptHighlight(false, 0, true, tMLStyle::SHORTCUTACTION_AREA, 0));
  EXPECT_FALSE(C("area")->GetAcceptHighlight(false, 0, true, tMLStyle::SHORTCUTACTION_OPEN, 0));

  // Mouse-only counts with the pointer's controls only.
  EXPECT_FALSE(Accepts("mouse"));
  EXPECT_TRUE(Accepts("mouse", false, 0, false, true));
  EXPECT_FALSE(C("mouse")->GetAcceptHighlight(false, 0, false, tMLStyle::SHORTCUTACTION_NONE, 0));

  // A scroll container asked on its own is the highlight only when nothing
  // inside it is.
  EXPECT_FALSE(Accepts("list"));
  EXPECT_TRUE(Accepts("list", true));
  C("row")->SetDisabled(true);
  EXPECT_TRUE(Accepts("list"));
}

TEST_F(MLAccept, ThePreGainFocusAnswerAndTheIgnoredUsersVeto) {
  s_pVetoes = C("boxed");
  EXPECT_FALSE(Accepts("boxed"));
  EXPECT_EQ(Log(), std::vector<std::string>{"select boxed 4 0 null"});
  // User -1 is no user: nothing is asked, no mask bit read.
  Log().clear();
  m_pLib->SetIgnoreUserMask(0xFFFFFFFFu);
  // The veto is still set and the mask now covers all 32 users, so acceptance here shows that both
  // checks are passed over for user -1.
  EXPECT_TRUE(Accepts("boxed", false, 0, false, false, -1));
  EXPECT_TRUE(Log().empty());
  // "a" is not the veto control, so only the mask can make it refuse.
  EXPECT_FALSE(Accepts("a")) << "user 0 is ignored";
  m_pLib->SetIgnoreUserMask(0);
  EXPECT_TRUE(Accepts("a"));
  s_pVetoes = nullptr;
}

// The list shows 100 of 300, so its offset runs from 0 to 200. Direction 1 enters at offset 0 and
// -1 enters at 200; at 50, in the middle, neither does. Direction 0 is tried at the bottom and
// enters.
TEST_F(MLAccept, AListWithoutJumpsIntoItsEndsIsEnteredOnlyTheWayItAllows) {
  tMLBaseControl* pList = C("list");
  Place("list", 0, 0, 200, 100, 300);
  pList->SetNoScrollJumpTopBot(true);
  struct tCase {
    int16_t m_Offset;
    bool m_bAtBottom;
    int32_t m_Direction;
    bool m_bEnters;
  };
  const tCase Cases[] = {
      {0, false, 1, true},  {0, false, -1, false}, {50, false, 1, false}, {50, false, -1, false},
      {200, true, -1, true}, {200, true, 1, false}, {200, true, 0, true},
  };
  for (const tCase& r : Cases) {
    pList->SetVScrollOffset(r.m_Offset);
    // The at-bottom flag is given with each case, so that it agrees with the offset whatever the
    // previous case left.
    pList->UpdateScrollBarAtBotFlag(r.m_bAtBottom);
    EXPECT_EQ(pList->GetAcceptHighlight(true, 0, false, r.m_Direction, tMLStyle::SHORTCUTACTION_NONE, 0), r.m_bEnters)
        << r.m_Offset << " " << r.m_Direction;
  }
}

// The answer and the flag are separate: "a" at 250 to 300 still accepts the highlight but leaves
// bInRange false for the span 0 to 200.
TEST_F(MLAccept, TheRangeFormSetsInRangeForAControlInsideTheSpan) {
  Place("a", 0, 0, 50, 50);
  bool bInRange = false;
  EXPECT_TRUE(C("a")->GetAcceptHighlight(0, bInRange, 0, 200, 0));
  EXPECT_TRUE(bInRange);
  Place("a", 0, 250, 50, 50);
  bInRange = false;
  EXPECT_TRUE(C("a")->GetAcceptHighlight(0, bInRange, 0, 200, 0));
  EXPECT_FALSE(bInRange);
  // Through a container, in its content's coordinates.
  Place("box", 0, 100, 100, 100);
  Place("boxed", 0, 20, 50, 50);
  // Reset before each call, so that a true from the previous one cannot pass for this answer.
  bInRange = false;
  EXPECT_TRUE(C("box")->GetAcceptHighlight(0, bInRange, 0, 200, 0));
  EXPECT_TRUE(bInRange);
  bInRange = false;
  // "boxed" lies at 100 + 20 = 120 and ends at 170, so a span ending at 150 cuts through it: a
  // partial overlap is not in range.
  EXPECT_TRUE(C("box")->GetAcceptHighlight(0, bInRange, 0, 150, 0));
  EXPECT_FALSE(bInRange) << "120 to 170 on the parent's content";
}

// ---------------------------------------------------------------------------
// The default control
// ---------------------------------------------------------------------------
TEST_F(MLAccept, TheDefaultControlPrefersCheckedThenAnyThenClickedThenFirstAndLowPriorityLast) {
  tMLBaseControl* pRoot = C("croot");
  tMLBaseControl* pA = C("a");
  tMLBaseControl* pArea = C("area");
  tMLBaseControl* pBoxed = C("boxed");
  tMLBaseControl* pRow = C("row");
  // The tree gives "boxed" the gain-focus setting; it is switched off so that the cursor kinds,
  // the check and the clicked state decide alone.
  pBoxed->SetGainFocus(false);
  pArea->SetState(CLICKED);
  pBoxed->SetDefaultCursor(tMenuLib::DEFCURSOR_ANY);
  pRow->SetCheckable(true);
  pRow->Check();
  EXPECT_EQ(pRoot->FindHighlightableControl(0, false, tMenuLib::DEFCURSOR_CHECKED), pRow);
  // With DEFCURSOR_NONE the checked row has no advantage, and the ANY control wins over the
  // clicked area.
  EXPECT_EQ(pRoot->FindHighlightableControl(0, false, tMenuLib::DEFCURSOR_NONE), pBoxed);
  pBoxed->SetDefaultCursor(tMenuLib::DEFCURSOR_NONE);
  // "a" comes earlier in the tree, so the area can only win here by its clicked state.
  EXPECT_EQ(pRoot->FindHighlightableControl(0, false, tMenuLib::DEFCURSOR_NONE), pArea);
  pArea->SetState(NORMAL);
  EXPECT_EQ(pRoot->FindHighlightableControl(0, false, tMenuLib::DEFCURSOR_NONE), pA);
  // A low-priority control only when nothing else takes it.
  pA->SetDefaultCursor(tMenuLib::DEFCURSOR_LOWPRIORITY);
  EXPECT_EQ(pRoot->FindHighlightableControl(0, false, tMenuLib::DEFCURSOR_NONE), pArea);
  // With these three disabled, the mouse-only control is the sole other candidate, and it does not
  // count for this search.
  for (const char* pName : {"area", "box", "list"}) C(pName)->SetDisabled(true);
  EXPECT_EQ(pRoot->FindHighlightableControl(0, false, tMenuLib::DEFCURSOR_NONE), pA);
  for (const char* pName : {"area", "box", "list"}) C(pName)->SetDisabled(false);
  // A control behind a shortcut is not the default of the screen.
  pA->SetDefaultCursor(tMenuLib::DEFCURSOR_NONE);
  // The style is shared, so the shortcut rules out "a", "boxed" and "row" together; "area" is left
  // because it uses "qn".
  pA->GetStyle()->SetShortCut(tMLStyle::SHORTCUT_BUTTON1);
  EXPECT_EQ(pRoot->FindHighlightableControl(0, false, tMenuLib::DEFCURSOR_NONE), pArea);
  pA->GetStyle()->SetShortCut(tMLStyle::SHORTCUT_NONE);
}

// "a" stands before "area", so if the value 5 were treated as ANY, "a" would win the first search.
// It wins the second one only as the first control in the tree, once the area has given up its
// ANY.
TEST_F(MLAccept, ADefaultCursorOutsideTheKindsReportsAndCompetesForTheFirstSlotOnly) {
  tMLBaseControl* pA = C("a");
  pA->SetDefaultCursor(5);
  C("area")->SetDefaultCursor(tMenuLib::DEFCURSOR_ANY);
  EXPECT_EQ(C("croot")->FindHighlightableControl(0, false, tMenuLib::DEFCURSOR_NONE), C("area"));
  ExpectMessage("Invalid tMenuLib::DEFCURSOR_");
  C("area")->SetDefaultCursor(tMenuLib::DEFCURSOR_NONE);
  EXPECT_EQ(C("croot")->FindHighlightableControl(0, false, tMenuLib::DEFCURSOR_NONE), pA);
}

TEST_F(MLAccept, ASearchFromAPreGainFocusAnswerKeepsTheOuterSearch) {
  // boxed's select function searches the screen again while it is asked.
  static MLAccept* s_pTest = nullptr;
  // Assigned on each run, because the initialiser of a static runs only once. The static is there
  // because the select function is a plain function pointer and its lambda can capture nothing.
  s_pTest = this;
  tMLSelectFunc* pFn = tMLBaseControl::CreateFunction(
      (GroupPath() + "/FSearch").c_str(), [](tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
        // The inner search covers only "list", where "row" is the candidate. If both searches kept
        // their candidates in one place, the inner one would replace what the outer one had found.
        if (Action == ACTION_PREGAINFOCUS) s_pTest->C("list")->FindHighlightableControl(0, false, 0);
      });
  C("boxed")->SetSelectFn(pFn);
  // ANY makes "boxed" the outer search's answer ahead of "a", which stands before it.
  C("boxed")->SetDefaultCursor(tMenuLib::DEFCURSOR_ANY);
  EXPECT_EQ(C("croot")->FindHighlightableControl(0, false, tMenuLib::DEFCURSOR_NONE), C("boxed"));
}

}  // namespace

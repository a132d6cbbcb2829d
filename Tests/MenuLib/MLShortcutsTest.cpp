// Shortcuts: the buttons each shortcut listens to, the collections of the
// controls bound to them, and the screen's steps before and after movement
// that claim the buttons and act on the controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLShortCutButtons.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "NavigationFixture.h"
#include "QFInput/QFInput.h"
#include "MenuStackTestSupport.h"

namespace {

typedef tQFInput I;
typedef tMLStyle tStyle;

// The callback below is a plain function with no pointer to the fixture, so its lines go into this
// function-local static. The list outlives a single test, which is why SetUp empties it.
std::vector<std::string>& Selected() {
  static std::vector<std::string> s_Lines;
  return s_Lines;
}
// Writes one line per selection as control, parent argument, action and user. A null parent
// becomes the word "null" instead of being dereferenced. "item item 0 0" means the control item,
// called with item itself as the parent argument, action 0 and user 0.
void RecordShortcutSelect(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void*) {
  Selected().push_back(std::string(pCtrl->GetName()) + " " + (pParent ? pParent->GetName() : "null") + " " +
                       std::to_string(Action) + " " + std::to_string(User));
}

class MLShortcuts : public NavigationFixture {
 protected:
  void SetUp() override {
    NavigationFixture::SetUp();
    Selected().clear();
  }
  // A button bound to ShortCut with Action (distance Distance), recording
  // its selections.
  tMLBaseControl* Bound(const char* pName, tMLBaseControl* pParent, int32_t ShortCut, int32_t Action,
                        int8_t Distance = 0) {
    // The three values make up the name, so buttons bound alike ask for the same style, while a
    // change in any of them gives another name. Without that, setting the distance for one button
    // would also change a button bound earlier.
    const std::string StyleName = "sc" + std::to_string(ShortCut) + "_" + std::to_string(Action) + "_" +
                                  std::to_string(Distance);
    tMLStyle* pStyle = Style(StyleName, true);
    pStyle->SetShortCut(ShortCut);
    pStyle->SetShortCutAction(Action);
    pStyle->SetShortCutDistance(Distance);
    // Each call moves the button on by 60, more than its size of 50, so the buttons of one test do
    // not overlap: the first is at 0, the second at 60, the third at 120.
    tMLBaseControl* p = Button(pName, pParent, 0, static_cast<int16_t>(60 * m_Placed++), 100, 50);
    p->SetStyle(pStyle, false);
    // The group path keeps the name apart from other groups. The buttons of one test use the same
    // name and differ only in what the callback is handed.
    p->SetSelectFn(tMLBaseControl::CreateFunction((GroupPath() + "/select").c_str(), RecordShortcutSelect));
    return p;
  }
  // One frame's shortcut steps for user 0 with these buttons held and
  // released (the screen's shortcuts rescanned first).
  void Frame2(uint32_t Held, uint32_t Released) {
    // Both calls pass 0 as the second argument. A test with a menu scans that menu itself with 1
    // beforehand and relies on the result outlasting this rescan.
    tMLScreen::m_sShortCuts.Scan(nullptr, 0);
    tMLScreen::m_sShortCuts.Scan(Root(), 0);
    // Both masks are written afresh on each call because the step before movement takes bits out
    // of them. What the tests read after Frame2 is therefore what this frame left, not a remainder
    // of the one before.
    m_pLib->SetButtons(0, Held);
    m_pLib->SetReleasedButtons(0, Released);
    // No movement runs between the two steps, so a highlight that changes during Frame2 was
    // changed by the shortcuts alone.
    Screen()->ShortCutsPreMove(0);
    Screen()->ShortCutsPostMove(0);
  }
  int32_t m_Placed = 0;
};

// ---------------------------------------------------------------------------
// The table and the collections
// ---------------------------------------------------------------------------
TEST_F(MLShortcuts, EveryShortcutListensToItsButtons) {
  struct tRow {
    int32_t m_ShortCut;
    uint32_t m_Buttons;
  };
  // Spells out the exact masks for a selection of shortcuts; the bit counts further down cover the
  // ones left out here. Two shortcuts may share a button: ACTION_DOWN belongs to the up and down
  // pair and also to SHORTCUT_ANSWER1.
  const tRow Rows[] = {
      {tStyle::SHORTCUT_NONE, 0},
      {tStyle::SHORTCUT_LR, I::ACTION_LEFT | I::ACTION_RIGHT},
      {tStyle::SHORTCUT_UD, I::ACTION_UP | I::ACTION_DOWN},
      {tStyle::SHORTCUT_BUTTON1, I::ACTION_BUTTON1},
      {tStyle::SHORTCUT_BUTTON8, I::ACTION_BUTTON8},
      {tStyle::SHORTCUT_WING, I::ACTION_WINGLEFT | I::ACTION_WINGRIGHT},
      {tStyle::SHORTCUT_WINGL, I::ACTION_WINGLLEFT | I::ACTION_WINGLRIGHT},
      {tStyle::SHORTCUT_LR2, I::ACTION_LEFT2 | I::ACTION_RIGHT2},
      {tStyle::SHORTCUT_UD2, I::ACTION_UP2 | I::ACTION_DOWN2},
      {tStyle::SHORTCUT_DOWN2, I::ACTION_UP2},
      {tStyle::SHORTCUT_UP2, I::ACTION_DOWN2},
      {tStyle::SHORTCUT_LEFTWINGS, I::ACTION_WINGLEFT | I::ACTION_WINGLLEFT},
      {tStyle::SHORTCUT_RIGHTWINGS, I::ACTION_WINGRIGHT | I::ACTION_WINGLRIGHT},
      {tStyle::SHORTCUT_ANSWER1, I::ACTION_DOWN},
      {tStyle::SHORTCUT_ANSWER2, I::ACTION_RIGHT},
      {tStyle::SHORTCUT_ANSWER3, I::ACTION_LEFT},
      {tStyle::SHORTCUT_ANSWER4, I::ACTION_UP},
      {tStyle::SHORTCUT_SELECT, I::ACTION_SELECT},
      {tStyle::SHORTCUT_STICK2, I::ACTION_STICK2},
  };
  for (const tRow& r : Rows) EXPECT_EQ(ButtonsUsedByShortcut[r.m_ShortCut], r.m_Buttons) << r.m_ShortCut;
  // The values from SHORTCUT_ANALOGUELR up to SHORTCUT_MAX listen to no button. A new shortcut
  // that has buttons must therefore come before SHORTCUT_ANALOGUELR in the enumeration, or this
  // loop fails.
  for (int32_t ShortCut = tStyle::SHORTCUT_ANALOGUELR; ShortCut < tStyle::SHORTCUT_MAX; ++ShortCut)
    EXPECT_EQ(ButtonsUsedByShortcut[ShortCut], 0u) << ShortCut;
  // Every other value is one bit; the pairs have two.
  for (int32_t ShortCut = tStyle::SHORTCUT_LEFT; ShortCut < tStyle::SHORTCUT_ANALOGUELR; ++ShortCut) {
    // The loop starts at SHORTCUT_LEFT, so SHORTCUT_NONE with no bits and SHORTCUT_LR with two are
    // left to the rows above. That is why SHORTCUT_LR is missing from the pairs below.
    const uint32_t B = ButtonsUsedByShortcut[ShortCut];
    const int32_t Bits = __builtin_popcount(B);
    const bool bPair = ShortCut == tStyle::SHORTCUT_UD || ShortCut == tStyle::SHORTCUT_WING ||
                       ShortCut == tStyle::SHORTCUT_WINGL || ShortCut == tStyle::SHORTCUT_LR2 ||
                       ShortCut == tStyle::SHORTCUT_UD2 || ShortCut == tStyle::SHORTCUT_LEFTWINGS ||
                       ShortCut == tStyle::SHORTCUT_RIGHTWINGS;
    EXPECT_EQ(Bits, bPair ? 2 : 1) << ShortCut;
  }
  // A value set from code outside the table counts as none.
  EXPECT_EQ(MLShortCut_Buttons(-1), 0u);
  // SHORTCUT_MAX is one past the last entry, the first index that the direct lookups above must
  // not use. The function takes such values and answers 0.
  EXPECT_EQ(MLShortCut_Buttons(tStyle::SHORTCUT_MAX), 0u);
  EXPECT_EQ(MLShortCut_Buttons(200), 0u);
}

TEST_F(MLShortcuts, TheResultStepsAroundTheCheckedControl) {
  tMLBaseControl* pA = Bound("a", Root(), tStyle::SHORTCUT_BUTTON1, tStyle::SHORTCUTACTION_MAINACTION);
  tMLBaseControl* pB = Bound("b", Root(), tStyle::SHORTCUT_BUTTON1, tStyle::SHORTCUTACTION_MAINACTION);
  tMLScreen::tShortCut& rS = tMLScreen::m_sShortCuts;
  // Find fills one result per shortcut. The reference r below stays bound to the same slot, so
  // after each later Reset and Find it shows the new collection.
  rS.Find(Root(), 0);
  tMLScreen::tFindResult& r = rS.m_FindResult[tStyle::SHORTCUT_BUTTON1];
  EXPECT_EQ(r.GetResult(1, false), pA) << "nothing checked: the first";
  EXPECT_EQ(r.GetResult(-1, false), pB) << "nothing checked: the last";
  pB->m_State |= 4;  // checked
  // The checked state was changed after the first collection, so the results are dropped and
  // gathered again before they are asked.
  rS.Reset();
  rS.Find(Root(), 0);
  EXPECT_EQ(r.GetResult(1, false), pA) << "after the checked last one: the first (wrapping)";
  // With two controls and the last one checked, a step back also ends on a. Step 0 gives the
  // checked control itself.
  EXPECT_EQ(r.GetResult(-1, false), pA);
  EXPECT_EQ(r.GetResult(0, false), pB);
  // An invalidated result answers null even for step 0, which gave b a line earlier.
  r.m_InValid = 1;
  EXPECT_EQ(r.GetResult(0, false), nullptr);
  // A hidden control is not collected.
  pA->SetVisible(false);
  rS.Reset();
  rS.Find(Root(), 0);
  // Only b is left in the collection, so the step forward from b wraps round to b again.
  EXPECT_EQ(r.GetResult(1, false), pB);
  pA->SetVisible(true);
}

TEST_F(MLShortcuts, AShortcutInAMenuWorksOnlyWhileItsDistanceAllows) {
  Root();
  tMLBaseControl* pOpener = Button("opener", Root(), 0, 0, 100, 50);
  tMLBaseControl* pMenu = Box("menu", nullptr, 0, 0, 200, 200);
  Bound("item", pMenu, tStyle::SHORTCUT_BUTTON1, tStyle::SHORTCUTACTION_MAINACTION, 0);
  MenuStack_Push(pMenu, pOpener);
  // The root is scanned as level 0 and this menu as level 1. With one menu open the top level is
  // 1, so the distance is 1 - 1 = 0 and the style's limit of 0 still allows the shortcut.
  tMLScreen::m_sShortCuts.Scan(pMenu, 1);
  Frame2(0, I::ACTION_BUTTON1);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"item item 0 0"})) << "its own level is the top";
  // Another menu above it: distance 1 is more than the style allows.
  tMLBaseControl* pTop = Box("top", nullptr, 0, 0, 200, 200);
  // The second menu raises the top level to 2 while the item stays on level 1. The distance of 1
  // exceeds the limit of 0, and the release selects nothing.
  MenuStack_Push(pTop, pOpener);
  Selected().clear();
  Frame2(0, I::ACTION_BUTTON1);
  EXPECT_TRUE(Selected().empty());
}

// ---------------------------------------------------------------------------
// Before and after movement
// ---------------------------------------------------------------------------
TEST_F(MLShortcuts, AHeldShortcutButtonIsHiddenFromMovementAndComesBackAtTheNextPoll) {
  tMLBaseControl* pA = Bound("a", Root(), tStyle::SHORTCUT_BUTTON1, tStyle::SHORTCUTACTION_MAINACTION);
  Screen()->m_pHighlighted[0] = pA;
  // Of the two held buttons only BUTTON1 belongs to a shortcut. It is taken out of the held mask
  // and kept aside, while DOWN stays for movement.
  Frame2(I::ACTION_BUTTON1 | I::ACTION_DOWN, 0);
  EXPECT_EQ(m_pLib->GetButtons(0), static_cast<uint32_t>(I::ACTION_DOWN));
  EXPECT_TRUE(tMLScreen::m_sShortCuts.m_ShortCutPressed);
  // Reading the kept buttons also clears them, so a second read gives 0 and the same press cannot
  // be handed back twice.
  EXPECT_EQ(tMLScreen::GetAndZeroShortCutButtons(0), static_cast<uint32_t>(I::ACTION_BUTTON1));
  EXPECT_EQ(tMLScreen::GetAndZeroShortCutButtons(0), 0u) << "once";
  // Buttons no shortcut uses: nothing is rebuilt.
  Frame2(I::ACTION_BUTTON2, I::ACTION_SELECT);
  EXPECT_FALSE(tMLScreen::m_sShortCuts.m_ShortCutPressed);
  EXPECT_EQ(m_pLib->GetReleasedButtons(0), static_cast<uint32_t>(I::ACTION_SELECT));
}

TEST_F(MLShortcuts, AFiringShortcutSwallowsTheFramesSelectAndBack) {
  tMLBaseControl* pA = Bound("a", Root(), tStyle::SHORTCUT_BUTTON1, tStyle::SHORTCUTACTION_MAINACTION);
  tMLBaseControl* pOther = Button("other", Root(), 200, 0, 100, 50);
  Screen()->m_pHighlighted[0] = pOther;
  tMLScreen::m_spSelectDown[0] = pOther;
  // The masks and steps are driven by hand here, not through Frame2, because the state between the
  // two steps is checked as well.
  m_pLib->SetButtons(0, 0);
  m_pLib->SetReleasedButtons(0, I::ACTION_BUTTON1 | I::ACTION_SELECT | I::ACTION_BACK | I::ACTION_BUTTON2);
  tMLScreen::m_sShortCuts.Scan(Root(), 0);
  Screen()->ShortCutsPreMove(0);
  // BUTTON1 fires the shortcut and goes together with SELECT and BACK, so the frame cannot also
  // select the highlighted control or go back. BUTTON2 has no part in this and stays.
  EXPECT_EQ(m_pLib->GetReleasedButtons(0), static_cast<uint32_t>(I::ACTION_BUTTON2));
  EXPECT_EQ(tMLScreen::m_spSelectDown[0], nullptr) << "the released select drops the pressed control";
  // m_Index carries the fired shortcut from the step before movement to the step after it, which
  // acts on it.
  EXPECT_EQ(tMLScreen::m_sShortCuts.m_Index, tStyle::SHORTCUT_BUTTON1);
  Screen()->ShortCutsPostMove(0);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"a a 0 0"}));
  EXPECT_EQ(Screen()->GetHighlighted(0), pOther) << "the highlight has another shortcut: it stays";
  // With the highlight on a control of the same shortcut every user's goes
  // to the target (a single button: the checked control).
  tMLBaseControl* pB = Bound("b", Root(), tStyle::SHORTCUT_BUTTON1, tStyle::SHORTCUTACTION_MAINACTION);
  // Both buttons now listen to BUTTON1. Marking b as checked makes it the target, although a is
  // highlighted and was bound first.
  pB->m_State |= 4;
  Screen()->m_pHighlighted[0] = pA;
  Selected().clear();
  Frame2(0, I::ACTION_BUTTON1);
  EXPECT_EQ(Screen()->GetHighlighted(0), pB);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"b b 0 0"}));
}

TEST_F(MLShortcuts, LeftAndRightOnAMenuControlDoNotMoveTheHighlight) {
  tMLBaseControl* pTab = Bound("tab", Root(), tStyle::SHORTCUT_LR, tStyle::SHORTCUTACTION_NEXT);
  tMLBaseControl* pOther = Button("other", Root(), 200, 0, 100, 50);
  Screen()->m_pHighlighted[0] = pOther;
  // The highlighted control has no left and right shortcut of its own, so the tab can act on
  // either direction without drawing the highlight to itself.
  Frame2(0, I::ACTION_RIGHT);
  Frame2(0, I::ACTION_LEFT);
  EXPECT_EQ(Screen()->GetHighlighted(0), pOther);
  EXPECT_EQ(m_pLib->GetReleasedButtons(0), 0u) << "movement does not see the direction";
  (void)pTab;
}

TEST_F(MLShortcuts, ACloseMenusShortcutClosesWhileHeldAndSelectsOnlyAfterAllShortcutButtonsWereLetGo) {
  // The limit of 5 keeps both root shortcuts working below the two menus, where the distance is 2.
  Bound("close", Root(), tStyle::SHORTCUT_BUTTON1, tStyle::SHORTCUTACTION_MAINCLOSEMENUS, 5);
  Bound("other", Root(), tStyle::SHORTCUT_BUTTON2, tStyle::SHORTCUTACTION_MAINACTION, 5);
  tMLBaseControl* pMenu = Box("menu", nullptr, 0, 0, 100, 100);
  tMLBaseControl* pMenu2 = Box("menu2", nullptr, 0, 0, 100, 100);
  MenuStack_Push(pMenu, Root());
  MenuStack_Push(pMenu2, pMenu);
  // Holding the button is enough to close the menus, with no release needed. m_IgnoreShortcut then
  // keeps the release that ends this same press from selecting the control as well.
  Frame2(I::ACTION_BUTTON1, 0);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0) << "the two menus above the screen";
  EXPECT_TRUE(tMLScreen::m_sShortCuts.m_IgnoreShortcut);
  MenuStack_CloseTo(0);
  // Released while the other shortcut's button is held: nothing.
  Frame2(I::ACTION_BUTTON2, I::ACTION_BUTTON1);
  EXPECT_TRUE(Selected().empty());
  // A frame without shortcut buttons, then a press and release: selected.
  Frame2(0, 0);
  EXPECT_FALSE(tMLScreen::m_sShortCuts.m_IgnoreShortcut);
  // With no menu open the press has nothing to close and leaves the flag off, so the release in
  // the next frame counts as a selection.
  Frame2(I::ACTION_BUTTON1, 0);
  EXPECT_FALSE(tMLScreen::m_sShortCuts.m_IgnoreShortcut) << "no menu to close";
  Frame2(0, I::ACTION_BUTTON1);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"close close 0 0"}));
}

TEST_F(MLShortcuts, AnOpenShortcutJumpsIntoItsAreaAndPressedAgainClosesIt) {
  tMLBaseControl* pArea = Box("area", Root(), 0, 200, 300, 200);
  // The area is recognised by its style's action. Both calls name the same style, so the action
  // set here is the one the box receives on the next line.
  Style("areastyle", false)->SetShortCutAction(tStyle::SHORTCUTACTION_AREA);
  pArea->SetStyle(Style("areastyle", false), false);
  // Distance 1: it still works with the menu it opened above it.
  tMLBaseControl* pOpen = Bound("open", pArea, tStyle::SHORTCUT_BUTTON2, tStyle::SHORTCUTACTION_OPEN, 1);
  tMLBaseControl* pOther = Button("other", Root(), 0, 0, 100, 50);
  Screen()->m_pHighlighted[0] = pOther;
  Frame2(0, I::ACTION_BUTTON2);
  EXPECT_EQ(tMLScreen::m_spCurrentShortCutOpenArea, pArea);
  EXPECT_EQ(tMLScreen::m_sShortCutOpenMenuNo, 1);
  EXPECT_EQ(Screen()->GetHighlighted(0), pOpen);
  EXPECT_EQ(tMLScreen::m_spSelectDown[0], pOpen) << "pressed";
  EXPECT_EQ(pOpen->GetState(), CLICKED);
  // The step after movement puts SELECT into the released mask itself. Together with the pressed
  // control set above, this lets the ordinary selection of the same frame finish the jump.
  EXPECT_TRUE(m_pLib->GetReleasedButtons(0) & I::ACTION_SELECT) << "this frame's selection selects it";
  // Pressed again: the menus close and the area is forgotten.
  MenuStack_Push(Box("menu", nullptr, 0, 0, 10, 10), pOpen);
  Frame2(0, I::ACTION_BUTTON2);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0);
  EXPECT_EQ(tMLScreen::m_spCurrentShortCutOpenArea, nullptr);
  // The closing press is used up: no shortcut index is left for another action.
  EXPECT_EQ(tMLScreen::m_sShortCuts.m_Index, -1);
}

}  // namespace

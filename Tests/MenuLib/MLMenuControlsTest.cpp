// Menus and their items: the alternating row styles, the enumeration texts,
// a control showing the chosen item, and the built-in menu functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "MenuStackTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

// Checks how a menu styles its rows, finds an item's text by value, and is opened, closed and
// stepped through functions and variables. SetUp loads one screen with a control tree under
// "croot" and the menu "m" of four items with the values 1 to 4, then highlights "opener". The
// tests change items, functions or a variable in place and read the result from the menu, a
// control's text or the stack of open menus. That stack is static in tMLScreen and outlives a
// test, so TearDown resets it before the screen goes.
typedef tMLBaseControl C;

class MLMenuControls : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    // The four item styles have different names, so StyleOf can tell which rule chose a row's
    // style: s0 and s1 for even rows without and with a sub-menu, s2 and s3 for odd ones.
    Load("<style Id='b' AcceptHighlight='true'/><style Id='p'/>"
         "<style Id='s0' AcceptHighlight='true'/><style Id='s1' AcceptHighlight='true'/>"
         "<style Id='s2' AcceptHighlight='true'/><style Id='s3' AcceptHighlight='true'/>"
         "<basectrl Id='croot' Style='p'><basectrl Id='opener' Style='b'/><basectrl Id='stop' Style='b'/>"
         "  <basectrl Id='CStop' Style='b'/></basectrl>"
         "<menu Id='m' Style='p' StyleItem='s0' StyleItemSub='s1' StyleItemAlt='s2' StyleItemAltSub='s3'"
         "      StyleSeperator='p'>"
         "  <menuitem Id='a' Text='A' SelectParam='1'/><menuitem Id='h' Text='H' SelectParam='2'/>"
         "  <menuitem Id='c' Text='C' SelectParam='3'/><menuitem Id='d' Text='D' SelectParam='4'/>"
         "</menu>");
    Highlight("opener");
  }
  void TearDown() override {
    MenuStack_Reset();
    InteractionFixture::TearDown();
  }
  // A missing style reads as the word "null", which keeps the string comparisons valid and their
  // failure messages readable.
  const char* StyleOf(const char* pCtrl) { return C(pCtrl)->GetStyle() ? C(pCtrl)->GetStyle()->GetName() : "null"; }
  tMLMenu* Menu() { return static_cast<tMLMenu*>(C("m")); }
};

TEST_F(MLMenuControls, RowsAlternateOverVisibleItemsAndSubMenuItemsTakeTheirOwnStyles) {
  C("h")->SetVisible(false);
  // The hidden item gets a style that no row rule uses, so a pass that touched it would show.
  C("h")->SetStyle(C("opener")->GetStyle(), false);
  static_cast<tMLMenuItem*>(C("d"))->SetSubMenu(C("opener"));
  C("opener")->IncRef();
  // Only visible items are counted: "a" is row 0, "c" row 1 and "d" row 2. Counting "h" as well
  // would make "c" an even row with s0 and "d" an odd one with s3.
  Menu()->CalcPositions();
  EXPECT_STREQ(StyleOf("a"), "s0");
  EXPECT_STREQ(StyleOf("h"), "b") << "a hidden item keeps its style";
  EXPECT_STREQ(StyleOf("c"), "s2");
  EXPECT_STREQ(StyleOf("d"), "s1") << "the third visible row opens a sub-menu";
  static_cast<tMLMenuItem*>(C("d"))->SetSubMenu(nullptr);

  // An item laid out outside its menu's pass is reported and keeps its style.
  m_Asserts.Clear();
  C("c")->CalcMinHorizontalSize();
  ExpectMessage("Invalid Pointer 'tMLMenu::m_ppCurrentStyles' = 0x00000000");
  EXPECT_STREQ(StyleOf("c"), "s2");
}

TEST_F(MLMenuControls, TheEnumerationGivesTheItemOfAValueOrTheCheckedOne) {
  EXPECT_STREQ(Menu()->GetMenuEnum(3), "C");
  // No item has the value 7, and below no item is checked yet. Both give an empty text and not
  // null.
  EXPECT_STREQ(Menu()->GetMenuEnum(7), "");
  EXPECT_STREQ(Menu()->GetMenuEnum(), "");
  C("c")->SetCheckedWithoutDS(true);
  EXPECT_STREQ(Menu()->GetMenuEnum(), "C");
}

TEST_F(MLMenuControls, TheBuiltInsOpenAndCloseMenus) {
  tMLSelectFunc* pMenuFn = tMLSelectFunc::FindOrCreate((GroupPath() + "/FMenum").c_str());
  tMLSelectFunc* pOpenFn = tMLSelectFunc::FindOrCreate((GroupPath() + "/FOpenm").c_str());
  tMLSelectFunc* pCloseFn = tMLSelectFunc::Find("//Menulib/FCloseMenu");
  for (auto [pFn, pBuiltIn] : {std::pair{pMenuFn, "//Menulib/FMenu"}, std::pair{pOpenFn, "//Menulib/FOpen"}}) {
    tMLSelectFunc* p = tMLSelectFunc::Find(pBuiltIn);
    ASSERT_NE(p, nullptr);
    // The built-in's function is put into an asset of the test's own group, so the menu can be set
    // as data without changing the shared built-in. The DecRef below returns the reference from
    // Find.
    pFn->SetFn(p->GetFnWithData());
    pFn->SetData(Menu());
    p->DecRef();
  }
  // FMenu: gaining the focus anchors at the top-most ancestor; chosen, at the control.
  C("opener")->SetSelectFn(pMenuFn);
  EXPECT_EQ(C("opener")->OpensAMenu(), Menu());
  C("opener")->CallSelectFn(0, nullptr, ACTION_GAINEDFOCUS);
  ASSERT_EQ(tMLScreen::GetNumMenusOpen(), 1);
  EXPECT_EQ(tMLScreen::GetMenuParent(0), C("croot"));
  tMLScreen::CloseMenu(true, false, 0, true);
  Highlight("opener");
  C("opener")->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(tMLScreen::GetMenuParent(0), C("opener"));
  // FCloseMenu closes one menu, or all with its data set.
  pCloseFn->SetData(nullptr);
  pCloseFn->Call(C("a"), nullptr, ACTION_MAINACTION, 0);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0);

  // FOpen: direction 5, automatic closing off; chosen again, all close; from
  // "CStop" it anchors at the highlight.
  C("stop")->SetSelectFn(pOpenFn);
  // The highlight is kept away from "stop", so the anchor found below can only come from the
  // control that was chosen.
  Highlight("opener");
  C("stop")->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  ASSERT_EQ(tMLScreen::GetNumMenusOpen(), 1);
  EXPECT_EQ(tMLScreen::m_sMenuFadeType, -1) << "DIR_START";
  EXPECT_FALSE(tMLScreen::m_sAutoCloseMenu & 1u);
  EXPECT_EQ(tMLScreen::GetMenuParent(0), C("stop"));
  // Choosing the same control again while its menu is open closes it and opens no second one.
  C("stop")->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0);
  // A control named "CStop" (any case) anchors the menu at the highlight.
  C("CStop")->SetSelectFn(pOpenFn);
  Highlight("opener");
  C("CStop")->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  ASSERT_EQ(tMLScreen::GetNumMenusOpen(), 1);
  EXPECT_EQ(tMLScreen::GetMenuParent(0), C("opener"));
  EXPECT_FALSE(tMLScreen::m_sAutoCloseMenu & 1u);
  tMLScreen::CloseMenu(true, false, 0, true);
  pCloseFn->DecRef();
  C("opener")->SetSelectFn(nullptr);
  C("stop")->SetSelectFn(nullptr);
  C("CStop")->SetSelectFn(nullptr);
}

TEST_F(MLMenuControls, AControlOfTheMenuDataTypeShowsTheChosenItem) {
  tMLMenu* pMenu = MenuStack_GiveEnumMenu(C("opener"), "shown", 3, C("opener")->GetStyle());
  tMLGlobalDS* pGlobal = tMenuLib::GetGlobalDS();
  // The qualified call picks the tQFVars version of FindVar, even where the derived class has one
  // of its own.
  tQFVars::tVar* pVar = pGlobal->tQFVars::FindVar("AllowAccents");
  ASSERT_NE(pVar, nullptr);
  pGlobal->IncRef();  // the control gives it back when it goes
  C("opener")->SetVariable(pVar, pGlobal);
  // The value 2 picks the item whose text ends in "_i2", so the enumeration's items count from 0.
  pVar->SetInteger(pGlobal->GetValues(), 2);
  C("opener")->SetTextFromMenu();
  EXPECT_STREQ(C("opener")->GetText(), "shown_i2");
  // Stepping the value forward writes the next item's value and shows it.
  pVar->SetInteger(pGlobal->GetValues(), 0);
  EXPECT_TRUE(tMLScreen::AutoMenu(0, C("opener"), 1, true, nullptr));
  EXPECT_EQ(pVar->GetInteger(pGlobal->GetValues()), 1);
  EXPECT_STREQ(C("opener")->GetText(), "shown_i1");
  EXPECT_STREQ(pMenu->GetMenuEnum(), "shown_i1");
  // The variable lives in the global data source, which other tests use as well, so it is left at
  // 0 and the control is detached from the menu.
  pVar->SetInteger(pGlobal->GetValues(), 0);
  C("opener")->SetDataType(C::NO_DATA_TYPE);
  C("opener")->SetSelectFn(nullptr);
}

}  // namespace

// The pop-up menu stack (opening, previews, closing, stepping a value, the
// bounds of its tables), where menus are placed, and the tooltips.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "MenuLibTestSupport.h"
#include "MenuStackTestSupport.h"
#include "QFFont/QFFont.h"
#include "QFSnd/QFSnd.h"
#include "XQMem/XQMem.h"

namespace {

// Checks the stack of open menus, the placing of a menu beside its anchor, and the tooltips, which
// are boxes opened on that same stack. The stack and its parallel tables (parents, update modes,
// close callbacks, automatic-closing bits) are static in tMLScreen, so a test sees what earlier
// calls left and puts back what it sets by hand. MLMenuStack loads the screen and swaps in a
// recording sound object. MLMenuPlacement builds on it with a fixed screen area and two loose
// controls, and MLToolTip with boxes registered under the paths where tooltips look for them.
typedef tMLBaseControl C;

// A close callback is a plain function pointer and can't reach the fixture, so its records go into
// this shared list, which SetUp empties.
std::vector<std::string>& Closes() {
  static std::vector<std::string> s_Closes;
  return s_Closes;
}

void RecordClose(int32_t User, tMLBaseControl* pMenu) {
  // The number of open menus is read during the call. A record such as "0 m2 open 1" therefore
  // shows that m2 had already left the stack of two when its callback ran.
  Closes().push_back(std::to_string(User) + " " + (pMenu ? pMenu->GetName() : "null") + " open " +
                     std::to_string(tMLScreen::GetNumMenusOpen()));
}

// The style "p" does not accept the highlight and "b" does, so "bare" is a menu in which no
// control can be highlighted, while m1, m2 and m3 each offer one at their first item.
const char* const MENU_SCREEN =
    "<style Id='b' AcceptHighlight='true'/>"
    "<style Id='p'/>"
    "<basectrl Id='croot' Style='p'>"
    "  <basectrl Id='opener' Style='b'/><basectrl Id='other' Style='b'/>"
    "</basectrl>"
    "<menu Id='m1' Style='p' StyleItem='b' StyleItemSub='b' StyleSeperator='p'>"
    "  <menuitem Id='m1a' Text='A'/><menuitem Id='m1b' Text='B'/>"
    "</menu>"
    "<menu Id='m2' Style='p' StyleItem='b' StyleItemSub='b' StyleSeperator='p'><menuitem Id='m2a' Text='C'/></menu>"
    "<menu Id='m3' Style='p' StyleItem='b' StyleItemSub='b' StyleSeperator='p'><menuitem Id='m3a' Text='D'/></menu>"
    "<basectrl Id='bare' Style='p'/>";

class MLMenuStack : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    m_pSavedSnd = tQFSnd::m_pQFSnd;
    tQFSnd::m_pQFSnd = &m_Snd;
    SoundLog().clear();
    Closes().clear();
    Load(MENU_SCREEN);
    RecordSelects();
    // The opener is pressed while its menu is open, not highlighted.
    Highlight("other");
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it must be put back before the
    // fixture is destroyed.
    tQFSnd::m_pQFSnd = m_pSavedSnd;
    SoundLog().clear();
    InteractionFixture::TearDown();
  }
  void Open(const char* pMenu, const char* pParent) {
    tMLScreen::OpenMenu(0, C(pMenu), pParent ? C(pParent) : nullptr, C::DIR_DOWN, nullptr, 0);
  }
  int32_t Count() const { return tMLScreen::GetNumMenusOpen(); }
  // Reads the table without a bounds check, so callers make sure of the count first.
  tMLBaseControl* At(int32_t Index) const { return tMLScreen::m_spOpenMenus[Index]; }

  tRecordingSnd m_Snd;
  tQFSnd* m_pSavedSnd = nullptr;
};

TEST_F(MLMenuStack, OpeningPushesPlacesAndHighlightsTheFirstControl) {
  tMLScreen::m_sToolTipOpen = false;
  // A text is left behind although no tooltip counts as open, to show that opening a menu clears
  // the text in that case too.
  tMenuLib::GetGlobalDS()->SetToolTip("tip");
  Open("m1", "opener");
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(At(0), C("m1"));
  EXPECT_STREQ(tMenuLib::GetGlobalDS()->GetToolTip(), "") << "the tooltip closed first";
  EXPECT_EQ(SoundLog(), std::vector<std::string>{"Play OpenMenu 1.000000 2"});
  EXPECT_TRUE(tMLScreen::m_sAutoCloseMenu & 1u);
  EXPECT_EQ(tMLScreen::m_sUpdateMenu[0], 0);
  EXPECT_EQ(tMLScreen::GetMenuParent(0), C("opener"));
  EXPECT_EQ(C("opener")->GetState(), CLICKED);
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("m1a"));
  EXPECT_EQ(tMLScreen::m_sMenuFadeType, C::DIR_DOWN);
  EXPECT_EQ(C("m1")->GetParent(), nullptr) << "placed, then a root again";

  // A menu without a highlightable control.
  m_Asserts.Clear();
  // The menu is still pushed when it has nothing to highlight. The highlight then becomes null and
  // does not stay on "m1a".
  Open("bare", "m1a");
  EXPECT_EQ(Count(), 2);
  ExpectMessage("Highlightable control not found");
  EXPECT_EQ(m_pScreen->GetHighlighted(0), nullptr);
}

TEST_F(MLMenuStack, ClosingReturnsTheHighlightAndRunsTheCallbackAfterTheMenuLeft) {
  Open("m1", "opener");
  // The callback is stored for the menu on top, so it has to be set right after each Open and
  // before the next one.
  tMLScreen::SetMenuCloseFn(RecordClose, true);
  Open("m2", "m1a");
  tMLScreen::SetMenuCloseFn(RecordClose, true);
  Open("m3", "m2a");
  ASSERT_EQ(Count(), 3);
  // Bit 1 stands for index 1, which is m2. Closing all takes m3 off, meets the cleared bit and
  // stops with two menus left.
  tMLScreen::m_sAutoCloseMenu &= ~2u;  // closing all stops below m2
  tMLScreen::CloseMenu(true, false, 0, true);
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(Closes().empty()) << "m3 has no callback";
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("m2a")) << "back to the control m3 was opened from";
  EXPECT_FALSE(tMLScreen::m_sPlayCloseMenu) << "NoSound";
  // Closing a single menu does not ask for the bit: m2 goes although automatic closing is off for
  // it.
  tMLScreen::CloseMenu(false, false, 0, true);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Closes(), std::vector<std::string>{"0 m2 open 1"});
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("m1a"));

  // A menu that does not hold the highlight leaves it alone.
  Highlight("other");
  tMLScreen::CloseMenu(false, false, 0, false);
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("other"));
  EXPECT_EQ(Closes(), (std::vector<std::string>{"0 m2 open 1", "0 m1 open 0"}));
  EXPECT_TRUE(tMLScreen::m_sPlayCloseMenu);
  SoundLog().clear();
  // Closing only sets the flag; the sound is played by the next update. That way the log stays
  // empty until here.
  Update(0);
  EXPECT_EQ(SoundLog(), std::vector<std::string>{"Play BackAMenu 1.000000 2"});
}

TEST_F(MLMenuStack, ClosingBelowAShortcutOpenedAreaPopsTheQuickNavigation) {
  Open("m1", "opener");
  Open("m2", "m1a");
  // A shortcut opened the area "m1" while one menu was open: its level is 2.
  tMLScreen::m_sShortCutOpenMenuNo = 2;
  tMLScreen::m_spCurrentShortCutOpenArea = C("m1");
  // Gives the quick navigation an entry, so there is something to pop.
  m_pScreen->PushOldHighlight(0, C("other"), C("m1a"));
  RecordHighlightChanges();
  Log().clear();
  tMLScreen::CloseMenu(false, false, 0, true);
  EXPECT_EQ(tMLScreen::m_sShortCutOpenMenuNo, 0) << "the stack went below the area's level";
  EXPECT_EQ(tMLScreen::m_spCurrentShortCutOpenArea, nullptr);
  // The space at the end keeps a longer number that starts with the same digits from matching.
  // rfind with position 0 tests the start of the record only.
  const std::string Pop = "screen " + std::to_string(HIGHLIGHTCHANGE_POPQUICKNAV) + " ";
  EXPECT_EQ(std::count_if(Log().begin(), Log().end(), [&](const std::string& r) { return r.rfind(Pop, 0) == 0; }), 1)
      << ::testing::PrintToString(Log());

  // Above the area's level the record stays.
  Open("m2", "m1a");
  // The same step from 2 menus to 1 with level 1: the stack reaches the level but does not go
  // below it, so nothing is popped.
  tMLScreen::m_sShortCutOpenMenuNo = 1;
  tMLScreen::m_spCurrentShortCutOpenArea = C("m1");
  Log().clear();
  tMLScreen::CloseMenu(false, false, 0, true);
  EXPECT_EQ(tMLScreen::m_sShortCutOpenMenuNo, 1);
  EXPECT_EQ(tMLScreen::m_spCurrentShortCutOpenArea, C("m1"));
  for (const std::string& r : Log()) EXPECT_NE(r.rfind(Pop, 0), 0u) << r;
  tMLScreen::m_sShortCutOpenMenuNo = 0;
  tMLScreen::m_spCurrentShortCutOpenArea = nullptr;
}

TEST_F(MLMenuStack, ClosingWritesTheValueOnlyForTheFirstMenuClosed) {
  tMLMenu* pEnum = MenuStack_GiveEnumMenu(C("opener"), "closeenum", 3, C("opener")->GetStyle());
  tMLGlobalDS* pGlobal = tMenuLib::GetGlobalDS();
  tQFVars::tVar* pVar = pGlobal->tQFVars::FindVar("AllowAccents");
  ASSERT_NE(pVar, nullptr);
  pGlobal->IncRef();  // the control gives it back when it goes
  C("opener")->SetVariable(pVar, pGlobal);
  pVar->SetInteger(pGlobal->GetValues(), 0);
  Open("m1", "other");
  Highlight("opener");
  tMLScreen::OpenMenu(0, pEnum, C("opener"), C::DIR_DOWN, nullptr, 0);
  ASSERT_EQ(Count(), 2);
  // Closes both menus with the value 2. The enumeration is on top and goes first, which writes 2
  // to the variable behind "opener". The menu m1 goes second with nothing left to write.
  tMLScreen::CloseMenu(true, true, 2, true);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(pVar->GetInteger(pGlobal->GetValues()), 2) << "written once, by the enumeration's close";
  EXPECT_STREQ(C("opener")->GetText(), "closeenum_i2");
  pVar->SetInteger(pGlobal->GetValues(), 0);
  C("opener")->SetDataType(C::NO_DATA_TYPE);
  C("opener")->SetSelectFn(nullptr);
}

TEST_F(MLMenuStack, TheMenuParentIsFoundAgainByNameAndReadsNullOnceGone) {
  Open("m1", "opener");
  EXPECT_EQ(tMLScreen::GetMenuParent(0), C("opener"));
  // The parent table takes an entry for slot 1 although just one menu is open.
  tMLScreen::SetMenuParent(1, C("other"));
  m_pScreen->m_pHighlighted[0] = nullptr;
  tMLBaseControl* pOther = C("other");
  // The slot still names this control when it goes. Since the parent is looked up by name, the
  // answer turns to null and is not a pointer to freed memory.
  pOther->Unlink();
  pOther->ReleaseWithChildren();
  EXPECT_EQ(tMLScreen::GetMenuParent(1), nullptr);
  tMLScreen::SetMenuParent(1, nullptr);
}

TEST_F(MLMenuStack, MoveMenuTakesTheBitsAndTheParentAlong) {
  Open("m1", "opener");
  Open("m2", "m1a");
  Open("m3", "m2a");
  // A value that no other slot holds, so it can be recognised after the move.
  tMLScreen::m_sUpdateMenu[2] = 5;
  tMLScreen::m_sAutoCloseMenu |= 8u;
  // The target comes first: slot 2 is moved to slot 3, together with its update mode, its parent
  // and its automatic-closing bit.
  tMLScreen::MoveMenu(3, 2);
  EXPECT_EQ(tMLScreen::m_spOpenMenus[3], C("m3"));
  EXPECT_EQ(tMLScreen::m_sUpdateMenu[3], 5);
  EXPECT_EQ(tMLScreen::GetMenuParent(3), C("m2a"));
  EXPECT_TRUE(tMLScreen::m_sAutoCloseMenu & 8u);
  EXPECT_FALSE(tMLScreen::m_sAutoCloseMenu & 4u);
  tMLScreen::MoveMenu(10, 2);  // outside the tables: nothing
  tMLScreen::MoveMenu(2, -1);
  // The menu pointer is copied, so slot 2 still shows m3 after the first move, while its bit has
  // been cleared. The two calls above, with a target past the last slot and a negative source,
  // leave it as it was.
  EXPECT_EQ(tMLScreen::m_spOpenMenus[2], C("m3"));
}

TEST_F(MLMenuStack, APreviewGoesBelowTheTopMenuSilentlyAndIsReplacedInItsSlot) {
  Open("m1", "opener");
  SoundLog().clear();
  tMLScreen::m_sMuteOpenMenu = true;
  // Direction -1 with an open menu as the parent makes a preview. It is inserted at the parent's
  // index and the parent moves up by one, so the stack reads m2, m1 and the top menu keeps the
  // input.
  tMLScreen::OpenMenu(0, C("m2"), C("m1"), -1, nullptr, 0);
  tMLScreen::m_sMuteOpenMenu = false;
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(At(0), C("m2"));
  EXPECT_EQ(At(1), C("m1"));
  EXPECT_EQ(tMLScreen::GetMenuParent(0), C("m1"));
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("m1a")) << "the highlight stays";
  EXPECT_EQ(C("m2a")->GetState(), CLICKED);
  EXPECT_TRUE(SoundLog().empty());
  EXPECT_EQ(tMLScreen::m_sMenuFadeType, -1);

  tMLScreen::OpenMenu(0, C("m3"), C("m1"), -1, nullptr, 0);
  ASSERT_EQ(Count(), 2) << "the second preview takes the first one's slot";
  EXPECT_EQ(At(0), C("m3"));
  EXPECT_EQ(At(1), C("m1"));

  // A normal menu first removes the preview below the top.
  Open("m2", "m1a");
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(At(0), C("m1"));
  EXPECT_EQ(At(1), C("m2"));
}

TEST_F(MLMenuStack, APreviewBelowAMenuWithoutAutomaticClosingLeavesItsBitClear) {
  Open("m1", "opener");
  Open("m2", "m1a");
  tMLScreen::SetAutoCloseMenu(false);  // m2 at index 1
  tMLScreen::m_sAutoCloseMenu &= ~1u;   // and m1 at index 0
  // The preview takes index 1 and m2 moves to 2 with its cleared bit. The three low bits are then
  // 0 for m1, 1 for m3 and 0 for m2, which is the value 2.
  tMLScreen::OpenMenu(0, C("m3"), C("m2"), -1, nullptr, 0);
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(At(1), C("m3"));
  EXPECT_EQ(tMLScreen::m_sAutoCloseMenu & 7u, 2u) << "only the preview's own bit";
}

TEST_F(MLMenuStack, AFullStackAndAForeignPreviewParentChangeNothing) {
  // Fills every slot, so neither a push nor an insertion has room.
  for (int32_t i = 0; i < tMLScreen::MAXMENUS; ++i) MenuStack_Push(C("bare"), C("opener"));
  SoundLog().clear();
  m_Asserts.Clear();
  Open("m1", "opener");
  ExpectMessage("Maximum number of menus open on this screen");
  // The parent "bare" is an open menu, so this would be a valid preview if there were a free slot.
  tMLScreen::OpenMenu(0, C("m2"), C("bare"), -1, nullptr, 0);  // a preview insertion
  EXPECT_EQ(Count(), tMLScreen::MAXMENUS);
  EXPECT_TRUE(SoundLog().empty());
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("other"));
  MenuStack_CloseTo(0);

  // A preview whose parent is a root that is not an open menu.
  m_Asserts.Clear();
  // With an empty stack m3 is no open menu, so there is no index at which the preview could be
  // inserted.
  tMLScreen::OpenMenu(0, C("m2"), C("m3"), -1, nullptr, 0);
  EXPECT_EQ(Count(), 0);
  // The message is demanded in builds that are not release builds; a release build passes without
  // it.
  EXPECT_TRUE(m_Asserts.Contains("refused", true) || ORBIAN_RELEASE_BUILD);
}

TEST_F(MLMenuStack, TheTablesAreNeverIndexedOutsideTheirBounds) {
  struct tCase {
    const char* m_pWhat;
    void (*m_pFn)();
    const char* m_pMessage;
  };
  // These run with no menu open, so "the top menu" would be index -1. The last three have no
  // message to expect: they do nothing, or answer 0, without a report. The lambdas capture
  // nothing, which lets them be stored as plain function pointers.
  const tCase Cases[] = {
      {"GetMenuParent(10)", [] { EXPECT_EQ(tMLScreen::GetMenuParent(10), nullptr); }, "Index out of range"},
      {"SetMenuParent(-1)", [] { tMLScreen::SetMenuParent(-1, nullptr); }, "Index out of range - memory overwrite"},
      {"SetUpdateMenu(4, 0)", [] { tMLScreen::SetUpdateMenu(4, 0); },
       "SetUpdateMenu called with no modifier and no menu open resulting in memory overwrite!"},
      {"SetAutoCloseMenu", [] { tMLScreen::SetAutoCloseMenu(false); }, nullptr},
      {"SetUseLRAsSelBack", [] { tMLScreen::SetUseLRAsSelBack(true); }, nullptr},
      {"GetUpdateMenu", [] { EXPECT_EQ(tMLScreen::GetUpdateMenu(), 0); }, nullptr},
  };
  for (const tCase& r : Cases) {
    m_Asserts.Clear();
    // Kept for comparison, since a shift by a wrong index would show up as a changed bit.
    const uint32_t Bits = tMLScreen::m_sAutoCloseMenu;
    r.m_pFn();
    if (r.m_pMessage) ExpectMessage(r.m_pMessage);
    EXPECT_EQ(tMLScreen::m_sAutoCloseMenu, Bits) << r.m_pWhat;
  }
  for (int32_t i = 0; i < tMLScreen::MAXMENUS; ++i) MenuStack_Push(C("bare"), C("opener"));
  // With false the callback is meant for the menu opened next, one index above the top. With ten
  // menus open that is one past the table, so nothing may be stored.
  tMLScreen::SetMenuCloseFn(RecordClose, false);  // index 10
  for (tMLScreen::tMenuCloseFn pFn : tMLScreen::m_spMenuCloseFn) EXPECT_EQ(pFn, nullptr);
}

TEST_F(MLMenuStack, AutoMenuStepsTheCheckedItemAndWritesTheValue) {
  tMLMenu* pMenu = MenuStack_GiveEnumMenu(C("opener"), "enum", 3, C("opener")->GetStyle());
  // Without the "menu" data type and asked for it: false.
  C("other")->SetSelectFn(C("opener")->GetSelectFn());
  EXPECT_FALSE(tMLScreen::AutoMenu(0, C("other"), 1, true, nullptr));
  // One step forward moves the check mark from the first item to the second and plays the sound
  // named by the last argument.
  EXPECT_TRUE(tMLScreen::AutoMenu(0, C("opener"), 1, true, "Step"));
  EXPECT_TRUE(pMenu->GetChild()->GetNext()->GetChecked());
  EXPECT_FALSE(pMenu->GetChild()->GetChecked());
  EXPECT_EQ(SoundLog(), std::vector<std::string>{"Play Step 1.000000 2"});
  EXPECT_STREQ(pMenu->GetMenuEnum(), "enum_i1");
  // Stepping to the item already checked (a menu of one) changes nothing.
  tMLMenu* pOne = MenuStack_GiveEnumMenu(C("other"), "one", 1, C("opener")->GetStyle());
  SoundLog().clear();
  EXPECT_FALSE(tMLScreen::AutoMenu(0, C("other"), 1, true, "Step"));
  EXPECT_TRUE(SoundLog().empty());
  EXPECT_TRUE(pOne->GetChild()->GetChecked());
  C("opener")->SetDataType(C::NO_DATA_TYPE);
  C("other")->SetDataType(C::NO_DATA_TYPE);
}

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------
class MLMenuPlacement : public MLMenuStack {
 protected:
  void SetUp() override {
    MLMenuStack::SetUp();
    m_Area[0] = tMLScreen::m_sScreenX;
    m_Area[1] = tMLScreen::m_sScreenY;
    m_Area[2] = tMLScreen::m_sScreenW;
    m_Area[3] = tMLScreen::m_sScreenH;
    // The area spans x 48 to 592 and y 36 to 444. The expected positions in the tests below are
    // worked out from these edges.
    tMLScreen::m_sScreenX = 48;
    tMLScreen::m_sScreenY = 36;
    tMLScreen::m_sScreenW = 544;
    tMLScreen::m_sScreenH = 408;
    m_pStyle = tMLStyle::Find((GroupPath() + "/SPlain").c_str(), true);
    m_pAnchor = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("panchor", m_pStyle, C::BASE, false);
    m_pMenu = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("pmenu", m_pStyle, C::BASE, false);
  }
  void TearDown() override {
    // Both controls were made with m_pStyle, so they are deleted before the usage that Find took
    // on the style is returned.
    QFDelete(m_pMenu);
    QFDelete(m_pAnchor);
    m_pStyle->DecRef();
    tMLScreen::m_sScreenX = m_Area[0];
    tMLScreen::m_sScreenY = m_Area[1];
    tMLScreen::m_sScreenW = m_Area[2];
    tMLScreen::m_sScreenH = m_Area[3];
    MLMenuStack::TearDown();
  }
  // Places a menu Width x Height (Width -1: set by the placement) opened in
  // Dir from the anchor (X0, Y0)-(X1, Y1).
  void Place(int32_t Dir, int16_t X0, int16_t Y0, int16_t X1, int16_t Y1, int16_t Width, int16_t Height,
             int32_t MinWidth = 0) {
    m_pAnchor->SetPosition(X0, Y0);
    m_pAnchor->SetCurrentWidth(static_cast<int16_t>(X1 - X0));
    m_pAnchor->SetCurrentHeight(static_cast<int16_t>(Y1 - Y0));
    // An earlier placement may have switched scrolling on and set a height for it, so both are put
    // back before the menu is placed again.
    m_pMenu->SetScrollV(false, false);
    m_pMenu->SetScrollMaxRequiredHeight(C::DEFAULT_SCROLL_REQUIRED_HEIGHT);
    m_pMenu->SetWidth(Width);
    m_pMenu->SetHeight(Height);
    tMLScreen::CalcMenuPosition(m_pMenu, m_pAnchor, Dir, nullptr, MinWidth);
  }
  // The placement turns on automatic vertical scrolling when the menu is higher than the room it
  // was given, and this flag tells so.
  bool Scrolls() const { return (m_pMenu->m_Flags2 & C::FLAG2_SCROLLV_AUTO) != 0; }

  int16_t m_Area[4] = {};
  tMLStyle* m_pStyle = nullptr;
  tMLBaseControl* m_pAnchor = nullptr;
  tMLBaseControl* m_pMenu = nullptr;
};

TEST_F(MLMenuPlacement, MenusLieBesideTheirAnchorFlippingOrScrollingWhereTheyDoNotFit) {
  struct tCase {
    const char* m_pWhat;
    int32_t m_Dir;
    int16_t m_X0, m_Y0, m_X1, m_Y1, m_Width, m_Height;
    int32_t m_MinWidth;
    int16_t m_X, m_Y;
    int32_t m_Fade;
    int16_t m_ScrollWithin;  // -1: no scrolling
  };
  // Flipping up: 410 + 80 = 490 passes the bottom edge 444, so the menu starts at 380 - 80 = 300.
  // Where neither side is high enough the larger one is used and scrolled: below an anchor ending
  // at 230 there are 444 - 230 = 214, above it only 200 - 36 = 164. For the anchor at 300 to 330
  // the 264 above win over the 114 below. Centred, x is 48 + (544 - 200) / 2 = 220 and y is 36 +
  // (408 - 100) / 2 = 190.
  const tCase Cases[] = {
      {"down", C::DIR_DOWN, 100, 100, 200, 130, -1, 80, 0, 100, 130, C::DIR_DOWN, -1},
      {"down, flips up", C::DIR_DOWN, 100, 380, 200, 410, -1, 80, 0, 100, 300, C::DIR_UP, -1},
      {"down, scrolls below", C::DIR_DOWN, 100, 200, 200, 230, -1, 400, 0, 100, 230, C::DIR_DOWN, 214},
      {"down, scrolls from the top", C::DIR_DOWN, 100, 300, 200, 330, -1, 400, 0, 100, 36, C::DIR_UP, 264},
      {"up, continues down", C::DIR_UP, 100, 100, 200, 130, -1, 400, 0, 100, 130, C::DIR_DOWN, 314},
      {"left, goes right", C::DIR_LEFT, 60, 100, 100, 130, 120, 40, 0, 100, 100, C::DIR_RIGHT, -1},
      {"left, fits nowhere", C::DIR_LEFT, 60, 100, 100, 130, 530, 40, 0, 48, 100, C::DIR_LEFT, -1},
      {"right, bottom on the area's", C::DIR_RIGHT, 100, 300, 200, 330, 100, 300, 0, 200, 144, C::DIR_RIGHT, -1},
      {"down, wider than the area", C::DIR_DOWN, 100, 100, 200, 130, -1, 80, 600, 100, 130, C::DIR_DOWN, -1},
      {"centred", C::DIR_NONE, 0, 0, 10, 10, 200, 100, 0, 220, 190, 0, -1},
      {"start", C::DIR_START, 0, 0, 10, 10, 200, 100, 0, 220, 190, -1, -1},
  };
  for (const tCase& r : Cases) {
    // The menu's size follows its content (up and down set its width).
    tMLBaseControl* pFill = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("pfill", m_pStyle, C::BASE, false);
    pFill->SetWidth(r.m_Width);
    pFill->SetHeight(r.m_Height);
    pFill->AddControlInside(m_pMenu);
    // Both sizes are passed as -1, so the menu takes its size from the child made above.
    Place(r.m_Dir, r.m_X0, r.m_Y0, r.m_X1, r.m_Y1, -1, -1, r.m_MinWidth);
    EXPECT_EQ(m_pMenu->GetRelativeX(), r.m_X) << r.m_pWhat;
    EXPECT_EQ(m_pMenu->GetRelativeY(), r.m_Y) << r.m_pWhat;
    EXPECT_EQ(tMLScreen::m_sMenuFadeType, r.m_Fade) << r.m_pWhat;
    EXPECT_EQ(Scrolls(), r.m_ScrollWithin >= 0) << r.m_pWhat;
    if (r.m_ScrollWithin >= 0) {
      EXPECT_EQ(m_pMenu->m_ScrollRequiredHeight, r.m_ScrollWithin) << r.m_pWhat;
    }
    if (r.m_MinWidth) {
      // The least width wins over the anchor's width and even over the area: 600 is kept although
      // the area is 544 wide and the anchor 100.
      EXPECT_EQ(m_pMenu->GetCurrentWidth(), r.m_MinWidth) << r.m_pWhat;
    }
    EXPECT_EQ(m_pMenu->GetParent(), nullptr);
    // The menu is used again for the next row, so the child is taken out before it is deleted;
    // otherwise the menu would keep a pointer to it.
    pFill->Unlink();
    QFDelete(pFill);
  }
}

TEST_F(MLMenuPlacement, TheStyleArrowAndTheTemporaryParent) {
  m_pStyle->SetMenuArrow(0);
  // The directions -2 and -1 both leave the choice to the style's arrow. They differ only in what
  // happens without one.
  Place(-2, 100, 100, 200, 130, -1, 80);
  EXPECT_EQ(tMLScreen::m_sMenuFadeType, C::DIR_DOWN) << "-2 without an arrow opens down";
  Place(-1, 100, 100, 200, 130, 200, 100);
  EXPECT_EQ(tMLScreen::m_sMenuFadeType, 0) << "-1 without an arrow is centred";
  tMLBaseControl* pTemp = tMLScreen::m_spTempMenuParent;
  ASSERT_NE(pTemp, nullptr);
  EXPECT_STREQ(pTemp->GetName(), "ctempmenuparent");
  Place(C::DIR_DOWN, 100, 100, 200, 130, -1, 80);
  EXPECT_EQ(tMLScreen::m_spTempMenuParent, pTemp) << "made once";
  // The temporary parent holds a menu just while it is being placed, so it must be empty
  // afterwards.
  EXPECT_EQ(pTemp->GetChild(), nullptr);
}

TEST_F(MLMenuPlacement, AHighlightedLinkGivesItsBoxWhereItWasDrawn) {
  // The anchor is a text of two links in a list scrolled by 10; its links'
  // boxes are recorded where the text drew them (the scroll already taken).
  tMLBaseControl* pList = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("plist", m_pStyle, C::BASE, false);
  m_pAnchor->AddControlInside(pList);
  pList->SetVScrollOffset(10);
  tQFFontLink Links[2] = {};
  Links[0].m_Box.Set(100.0f, 300.0f, 140.0f, 330.0f);
  Links[1].m_Box.Set(150.0f, 300.0f, 210.0f, 330.0f);
  // The anchor is pointed at an array on the test's stack. The pointer and the count are cleared
  // further down, before the array goes out of scope and the anchor is deleted.
  m_pAnchor->m_pLinks = Links;
  m_pAnchor->m_NumLinks = 2;
  // Chooses the second box, x 150 to 210 and bottom 330, which gives the menu its left edge, its
  // top and the width 210 - 150 = 60. Taking the scroll offset off again would put it at 320.
  m_pAnchor->SetHighlightedLink(1);
  m_pMenu->SetWidth(-1);
  m_pMenu->SetHeight(40);
  tMLScreen::CalcMenuPosition(m_pMenu, m_pAnchor, C::DIR_DOWN, nullptr, 0);
  EXPECT_EQ(m_pMenu->GetRelativeX(), 150);
  EXPECT_EQ(m_pMenu->GetRelativeY(), 330) << "right below the link, not the scroll offset higher";
  EXPECT_EQ(m_pMenu->GetCurrentWidth(), 60) << "as wide as the link";
  m_pAnchor->SetHighlightedLink(-1);
  m_pAnchor->m_pLinks = nullptr;
  m_pAnchor->m_NumLinks = 0;

  // Without a link, the anchor's own box on the screen: a control nested in
  // a list at x 200 opens its menu under itself, not at its x in the list.
  pList->SetPosition(200, 0);
  m_pAnchor->SetPosition(30, 100);
  m_pAnchor->SetCurrentWidth(80);
  m_pAnchor->SetCurrentHeight(30);
  // 200 for the list plus 30 inside it. Using the position within the list would open the menu at
  // 30.
  ASSERT_EQ(m_pAnchor->GetScreenX(), 230);
  m_pMenu->SetWidth(-1);
  tMLScreen::CalcMenuPosition(m_pMenu, m_pAnchor, C::DIR_DOWN, nullptr, 0);
  EXPECT_EQ(m_pMenu->GetRelativeX(), 230);
  // The list is still scrolled by 10, so the expected top is taken from the control's place on the
  // screen and not from the 100 set above.
  EXPECT_EQ(m_pMenu->GetRelativeY(), m_pAnchor->GetScreenY() + 30);
  // The list is deleted here and the anchor later in TearDown, so the anchor must not be a child
  // of the list any more.
  m_pAnchor->Unlink();
  QFDelete(pList);
}

// ---------------------------------------------------------------------------
// Tooltips
// ---------------------------------------------------------------------------
class MLToolTip : public MLMenuStack {
 protected:
  void SetUp() override {
    MLMenuStack::SetUp();
    m_pTip = MakeBox("//screens/main/CToolTipBox");
  }
  void TearDown() override {
    // Empties the stack first, so that no slot refers to a box once the boxes are released.
    MenuStack_Reset();
    for (tMLBaseControl* p : m_Boxes) p->ReleaseWithChildren();
    MLMenuStack::TearDown();
  }
  // A box registered by path, released after the test.
  tMLBaseControl* MakeBox(const char* pName) {
    m_Boxes.push_back(
        new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl(pName, C("opener")->GetStyle(), C::BASE, true));
    return m_Boxes.back();
  }
  std::vector<tMLBaseControl*> m_Boxes;
  void SubText(const char* pCtrl, const std::string& Text) {
    // Makes room for the text and its closing zero before it is written; snprintf is given the
    // same size.
    C(pCtrl)->EnsureDataLargeEnough(4, static_cast<int32_t>(Text.size()) + 1, false, false);
    std::snprintf(C(pCtrl)->GetSubText(), Text.size() + 1, "%s", Text.c_str());
  }
  tMLBaseControl* m_pTip = nullptr;
};

TEST_F(MLToolTip, TheTextsLengthChoosesTheBoxAndItsWidth) {
  C("other")->SetSelectFn(nullptr);
  // 40 characters is the longest text that still goes to the one-line box.
  SubText("other", std::string(40, 'a'));
  tMLScreen::OpenToolTip(C("other"));
  ASSERT_TRUE(tMLScreen::m_sToolTipOpen);
  EXPECT_EQ(tMLScreen::m_spOpenMenus[0], m_pTip);
  EXPECT_STREQ(tMenuLib::GetGlobalDS()->GetToolTip(), std::string(40, 'a').c_str());
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("other")) << "no highlight taken";
  EXPECT_TRUE(SoundLog().empty());
  tMLScreen::CloseToolTip();
  EXPECT_FALSE(tMLScreen::m_sToolTipOpen);
  EXPECT_EQ(tMLScreen::GetNumMenusOpen(), 0);
  EXPECT_FALSE(tMLScreen::m_sPlayCloseMenu);
  EXPECT_STREQ(tMenuLib::GetGlobalDS()->GetToolTip(), "");

  // 41 characters want the multi-line box: while it is missing, nothing.
  const std::string Long(41, 'a');
  SubText("other", Long);
  // Cleared because the attempt above already recorded this control; the check below must see the
  // failed attempt record it anew.
  tMLScreen::m_spLastToolTip = nullptr;
  tMLScreen::OpenToolTip(C("other"));
  EXPECT_FALSE(tMLScreen::m_sToolTipOpen);
  EXPECT_EQ(tMLScreen::m_spLastToolTip, C("other")) << "the last one tried";
  tMLBaseControl* pML = MakeBox("//screens/main/CToolTipBoxML");
  for (const std::string& Text : {Long, std::string(400, 'w')}) {
    SubText("other", Text);
    tMLScreen::OpenToolTip(C("other"));
    ASSERT_TRUE(tMLScreen::m_sToolTipOpen);
    EXPECT_EQ(tMLScreen::m_spOpenMenus[0], pML);
    // The box gets a third of the text's width on one line, at most 300. A text 600 wide gives
    // 200, and one 1200 wide gives 300 and not 400.
    const float Third = QFFont_GetWidth(nullptr, Text.c_str(), nullptr) / 3.0f;
    EXPECT_EQ(pML->GetCurrentWidth(), static_cast<int16_t>(Third < 300.0f ? Third : 300.0f)) << Text.size();
    tMLScreen::CloseToolTip();
  }

  // An empty text opens nothing.
  SubText("other", "");
  tMLScreen::OpenToolTip(C("other"));
  EXPECT_FALSE(tMLScreen::m_sToolTipOpen);
  EXPECT_STREQ(tMenuLib::GetGlobalDS()->GetToolTip(), "");
}

TEST_F(MLToolTip, APathNamesTheBoxAndAFullStackOpensNothing) {
  C("other")->SetSelectFn(nullptr);
  // The text is the path of an existing control, so that control is opened as the box and the text
  // is not shown as such.
  const std::string Path = GroupPath() + "/t/m3";
  SubText("other", Path);
  tMLScreen::OpenToolTip(C("other"));
  ASSERT_TRUE(tMLScreen::m_sToolTipOpen);
  EXPECT_EQ(tMLScreen::m_spOpenMenus[0], C("m3"));
  // Closing it calls the callback kept from before with the menu now on top.
  tMLScreen::m_sToolTipCloseFn = RecordClose;
  tMLScreen::CloseMenu(false, false, 0, false);
  EXPECT_FALSE(tMLScreen::m_sToolTipOpen);
  // The stack is empty by the time the callback runs, so it receives null as the menu on top.
  EXPECT_EQ(Closes(), std::vector<std::string>{"0 null open 0"});
  tMLScreen::m_sToolTipCloseFn = nullptr;

  for (int32_t i = 0; i < tMLScreen::MAXMENUS; ++i) MenuStack_Push(C("bare"), C("opener"));
  // A marker in the last slot. Opening a tooltip installs a close callback for its box, and with
  // the stack full that must not replace an entry already there.
  tMLScreen::m_spMenuCloseFn[9] = RecordClose;
  SubText("other", "hello");
  m_Asserts.Clear();
  tMLScreen::OpenToolTip(C("other"));
  EXPECT_FALSE(tMLScreen::m_sToolTipOpen);
  EXPECT_EQ(tMLScreen::m_spMenuCloseFn[9], &RecordClose) << "no callback installed";
  EXPECT_STREQ(tMenuLib::GetGlobalDS()->GetToolTip(), "");
  tMLScreen::m_spMenuCloseFn[9] = nullptr;
}

std::vector<std::string>& TipCalls() {
  static std::vector<std::string> s_Calls;
  return s_Calls;
}

// A tooltip text's function: records its call and gives the text to show.
void TipText(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void*) {
  TipCalls().push_back(std::string(pCtrl ? pCtrl->GetName() : "null") + " " + (pParent ? pParent->GetName() : "null") +
                       " " + std::to_string(Action) + " " + std::to_string(User));
  // A string literal outlives the call, so the pointer is still valid when the tooltip reads it
  // after this function returns.
  tMLScreen::m_spToolTipText = "from the function";
}

TEST_F(MLToolTip, AFunctionGivesTheTextAndTheBoxLeavesPreviewsHighlightAndCursor) {
  TipCalls().clear();
  // The asset must exist before the tooltip opens, since the sub-text below names it by its path.
  tMLSelectFunc::Create((GroupPath() + "/FTipText").c_str(), TipText);  // kept by the group
  Open("m1", "opener");
  tMLScreen::OpenMenu(0, C("m2"), C("m1"), -1, nullptr, 0);  // a preview below m1
  ASSERT_EQ(Count(), 2);
  ASSERT_EQ(m_pScreen->GetHighlighted(0), C("m1a"));
  C("m1a")->SetSelectFn(nullptr);
  SubText("m1a", GroupPath() + "/FTipText");
  // Arbitrary values, so that a cursor moved onto the box or onto the highlight would be noticed.
  m_pScreen->m_VCursorX[0] = 1234;
  m_pScreen->m_VCursorY[0] = 567;
  SoundLog().clear();
  tMLScreen::OpenToolTip(C("m1a"));
  // The function is called with the control itself, no parent, the tooltip action and the user -1,
  // and exactly once for one opening.
  EXPECT_EQ(TipCalls(), std::vector<std::string>{"m1a null " + std::to_string(ACTION_TOOLTIP) + " -1"});
  ASSERT_TRUE(tMLScreen::m_sToolTipOpen);
  EXPECT_STREQ(tMenuLib::GetGlobalDS()->GetToolTip(), "from the function");
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(At(0), C("m2")) << "the preview stays";
  EXPECT_EQ(At(1), C("m1"));
  EXPECT_EQ(At(2), m_pTip);
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("m1a"));
  EXPECT_EQ(m_pScreen->m_VCursorX[0], 1234) << "the cursor stays";
  EXPECT_EQ(m_pScreen->m_VCursorY[0], 567);
  EXPECT_TRUE(SoundLog().empty());

  // The highlight leaving the control closes it.
  Highlight("m1b");
  Update(0);
  EXPECT_FALSE(tMLScreen::m_sToolTipOpen);
  // Only the box left the stack; the menu and the preview below it are still open.
  EXPECT_EQ(Count(), 2);
}

TEST_F(MLToolTip, OpeningAMenuClosesTheTooltip) {
  C("other")->SetSelectFn(nullptr);
  SubText("other", "hello");
  tMLScreen::OpenToolTip(C("other"));
  ASSERT_TRUE(tMLScreen::m_sToolTipOpen);
  Open("m1", "opener");
  EXPECT_FALSE(tMLScreen::m_sToolTipOpen);
  ASSERT_EQ(tMLScreen::GetNumMenusOpen(), 1);
  // The tooltip had index 0. Finding m1 there shows that the box was removed and m1 was not pushed
  // on top of it.
  EXPECT_EQ(tMLScreen::m_spOpenMenus[0], C("m1"));
}

}  // namespace

// Quick-navigation areas: the jump to the next area with its sounds and
// remembered highlights, the built-in select function, walks that start
// where they cannot come back to, users outside 0-3, and a reloaded screen
// that leaves no pointer to its old controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "MLXMLTestSupport.h"
#include "NavigationFixture.h"
#include "QFInput/QFInput.h"
#include "Support/Fakes/FakeMenuNeighbours.h"

namespace {

// Builds small trees of two-button areas and calls the jump, the walks and the select function
// directly, then compares the highlight, the sounds played and the event log. Most tests write
// user 0's highlight by hand first, because the jump starts from it. Sound flag, shortcut
// collections and opened area are statics of tMLScreen, so they outlast a single screen. The
// reload test uses a fixture of its own, which reads its screen from a written description.
class MLQuickNav : public NavigationFixture {
 protected:
  // An area (quick-navigation style, shortcut ACTION_BUTTON4) at y Y with
  // two buttons <name>0 and <name>1.
  tMLBaseControl* Area(const char* pName, int16_t Y) {
    tMLStyle* pStyle = Style("area", false);
    pStyle->SetQuickNavDefault(true);
    pStyle->SetShortCut(tMLStyle::SHORTCUT_BUTTON4);
    tMLBaseControl* pArea = Box(pName, Root(), 0, Y, 300, 100);
    pArea->SetStyle(pStyle, false);
    // The name goes into a fixture member first, so that c_str() does not point into a temporary.
    m_LinkTexts.push_back(std::string(pName) + "0");
    Button(m_LinkTexts.back().c_str(), pArea, 0, 0, 100, 40);
    m_LinkTexts.push_back(std::string(pName) + "1");
    Button(m_LinkTexts.back().c_str(), pArea, 0, 50, 100, 40);
    return pArea;
  }
  // The first control of that name wins; a name not made yet gives nullptr, so the areas have to
  // be built before this is called.
  tMLBaseControl* Named(const std::string& Name) {
    for (tMLBaseControl* p : m_Controls)
      if (Name == p->GetName()) return p;
    return nullptr;
  }
};

TEST_F(MLQuickNav, WithOneAreaNothingMovesAndNoMovePlays) {
  Area("a", 0);
  Screen()->m_pHighlighted[0] = Named("a1");
  EXPECT_EQ(tMLScreen::MoveToNextQuickNavArea(0, 0, 0), nullptr);
  EXPECT_EQ(Screen()->GetHighlighted(0), Named("a1"));
  EXPECT_EQ(Played("NoMove"), 1);
}

TEST_F(MLQuickNav, TheJumpGoesToTheNextAreaAndBackToWhereItLeft) {
  Area("a", 0);
  Area("b", 200);
  Style("button", true)->SetSound(tMLStyle::SOUND_OVER, "Over");
  // The flag is static, so its old value is put back at the end of the test.
  const bool bSound = tMLScreen::m_sSound;
  tMLScreen::m_sSound = true;
  RecordGlobalEvents({tMenuLib::EVENT_HIGHLIGHTCHANGE});
  Screen()->m_pHighlighted[0] = Named("a1");
  EXPECT_EQ(tMLScreen::MoveToNextQuickNavArea(0, 0, 0), Named("b0"));
  EXPECT_EQ(Screen()->GetHighlighted(0), Named("b0"));
  EXPECT_EQ(Played("Over"), 1);
  EXPECT_EQ(Played("NoMove"), 0);
  const std::vector<std::string> Log = FakeMenu_Log();
  ASSERT_FALSE(Log.empty());
  EXPECT_NE(Log.back().find("HighlightChange nav 9 "), std::string::npos) << Log.back();
  // The control left in a is remembered under a; round again (wrapping
  // through the tree) the jump lands in a.
  tMLOldHighlight* pPrevious = nullptr;
  // The entry is keyed by the area that was left, not by the control that had the highlight.
  EXPECT_NE(Screen()->m_OldHighlight.Find(Named("a"), &pPrevious), nullptr);
  tMLBaseControl* pBack = tMLScreen::MoveToNextQuickNavArea(0, 0, 0);
  EXPECT_TRUE(pBack == Named("a0") || pBack == Named("a1"));
  // Only areas of that select parameter.
  Named("b")->SetSelectFnParam(7);
  // The highlight is in a again. Parameter 6 matches neither area and gives nullptr, while 7
  // matches b and lands on b0.
  EXPECT_EQ(tMLScreen::MoveToNextQuickNavArea(0, 0, 6), nullptr);
  EXPECT_EQ(tMLScreen::MoveToNextQuickNavArea(0, 0, 7), Named("b0"));
  tMLScreen::m_sSound = bSound;
}

TEST_F(MLQuickNav, TheBuiltInFunctionMovesTheUserAndPointsAtItsControl) {
  Area("a", 0);
  Area("b", 200);
  tMLBaseControl* pJump = Button("jump", Root(), 0, 400, 100, 40);
  tMLSelectFunc* pFn = tMLSelectFunc::Find("//Menulib/QuickNav");
  ASSERT_NE(pFn, nullptr);
  Screen()->m_pHighlighted[0] = Named("a0");
  pFn->Call(pJump, nullptr, ACTION_MAINACTION, 0);
  // Gives back the reference held since Find.
  pFn->DecRef();
  EXPECT_EQ(Screen()->GetHighlighted(0), pJump) << "the pointer's highlight";
  EXPECT_EQ(Played("NoMove"), 0) << "the next area was found";
}

TEST_F(MLQuickNav, WalksFromWhereTheyCannotComeBackToEnd) {
  tMLBaseControl* pHidden = Box("hidden", Root(), 0, 0, 300, 300);
  tMLBaseControl* pArea = Area("a", 0);
  // Area made it a child of the root, so it has to leave that parent before it goes below the
  // hidden box.
  pArea->Unlink();
  pArea->AddControlInside(pHidden);
  pHidden->SetVisible(false);
  // The start lies below an invisible box, so a walk that stopped only on meeting a0 again would
  // not end.
  EXPECT_EQ(Screen()->FindNextQuickNav(0, Named("a0"), 0, 0), nullptr);
  // No control of the tree opens a menu.
  EXPECT_EQ(Named("a1")->FindNextPrevMenuOpen(true, true, false), nullptr);
  EXPECT_EQ(Named("a1")->FindNextPrevMenuOpen(false, true, true), nullptr);
  EXPECT_EQ(Named("a0")->FindNextPrevMenuOpen(true, false, false), nullptr);
}

TEST_F(MLQuickNav, UsersOutsideTheMenuUsersChangeNothing) {
  Area("a", 0);
  Area("b", 200);
  tMLBaseControl* pStart = Named("a0");
  Screen()->m_pHighlighted[0] = pStart;
  tMLScreen::m_sShortCuts.Scan(Root(), 0);
  // A marker in user 0's slot: a call for another user that strayed into it would change the value
  // checked below.
  tMLScreen::m_sShortCuts.m_PrevButtons[0] = tQFInput::ACTION_BUTTON1;
  m_pLib->SetButtons(0, tQFInput::ACTION_DOWN);
  for (int32_t User : {-1, 4, 100}) {
    // Emptied for each user, so the count at the end of the round belongs to that user alone.
    m_Asserts.Clear();
    EXPECT_FALSE(Screen()->Movement(User)) << User;
    Screen()->ShortCutsPreMove(User);
    Screen()->ShortCutsPostMove(User);
    EXPECT_EQ(tMLScreen::GetAndZeroShortCutButtons(User), 0u) << User;
    EXPECT_EQ(Screen()->FindNextQuickNav(User, pStart, 0, 0), nullptr) << User;
    EXPECT_EQ(tMLScreen::MoveToNextQuickNavArea(User, 0, 0), nullptr) << User;
    EXPECT_EQ(Screen()->GetHighlighted(0), pStart) << User;
    EXPECT_EQ(tMLScreen::m_sShortCuts.m_PrevButtons[0], static_cast<uint32_t>(tQFInput::ACTION_BUTTON1));
    // Unlike a jump with a single area, a refused user does not even get the sound.
    EXPECT_EQ(Played("NoMove"), 0) << User;
    // Six calls in this round take User, so -1 gives six asserts in a development build and none
    // in release. 4 and 100 pass the User>=0 condition and give none in either.
    EXPECT_EQ(m_Asserts.CountContaining("User>=0"), (User < 0 && !ORBIAN_RELEASE_BUILD) ? 6 : 0) << User;
  }
}

// A screen read from a description and read again: the shortcut-opened area
// and the shortcut collections named its old controls.
class MLQuickNavReload : public MLXMLFixture {};

TEST_F(MLQuickNavReload, AReloadedScreenLeavesNoPointerToItsOldControls) {
  Write("Screens/q.xml",
        "<MenuLib><style Id='area' ShortCutAction='area'/>"
        "<style Id='key' ShortCut='button2' ShortCutAction='open'/>"
        "<basectrl Id='croot' Style='area'><basectrl Id='open' Style='key'/></basectrl></MenuLib>");
  tMLScreen* pScreen = LoadScreen("q");
  ASSERT_NE(pScreen, nullptr);
  tMLBaseControl* pArea = Control("q", "croot");
  tMLBaseControl* pOpen = Control("q", "open");
  ASSERT_NE(pArea, nullptr);
  ASSERT_NE(pOpen, nullptr);
  // Set by hand, so that there is an old pointer for the reload to clear.
  tMLScreen::m_spCurrentShortCutOpenArea = pArea;
  tMLScreen::m_sShortCuts.Find(pArea, 0);
  // Proves that the collection really names the old control; without this the null checks after
  // the reload could pass on a collection that was never filled.
  ASSERT_EQ(tMLScreen::m_sShortCuts.m_FindResult[tMLStyle::SHORTCUT_BUTTON2].m_pFirst, pOpen);
  // Reads the description again. pArea and pOpen name controls of the old tree, so they are not
  // used from here on.
  pScreen->Load(false);
  EXPECT_EQ(tMLScreen::m_spCurrentShortCutOpenArea, nullptr);
  for (const tMLScreen::tFindResult& r : tMLScreen::m_sShortCuts.m_FindResult) {
    EXPECT_EQ(r.m_pFirst, nullptr);
    EXPECT_EQ(r.m_pLast, nullptr);
  }
  // The collection is static, so an empty one is left for whichever test runs next.
  tMLScreen::m_sShortCuts = tMLScreen::tShortCut();
}

}  // namespace

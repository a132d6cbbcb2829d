// A screen's frame: Process's steps and their order (the neighbours not
// built yet record their calls), the refresh of texts and layout, the
// select functions that open a screen, the shadow list and the asset
// browser's line; screens are built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "MenuUsersFixture.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFSys/QFSys.h"
#include "QFWorld/QFWorld.h"
#include "Support/Fakes/FakeMenuNeighbours.h"
#include "MenuStackTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

// Runs Process and UpdateTextAndPosition on screens built in code, and reads the effects back from
// a log of calls, a recording sound object and the static state of tMLScreen. CurrentScreen
// prepares what Process needs: a screen that is the history's current one, with a root and a
// highlighted child. Tests then plant state straight into the members, run a frame and compare.
// Logs have to be cleared after the preparation and before the call being checked, or the
// preparation's own lines would count. Static members outlive the screen of a test, so what a test
// changes there has to be put back. The text below is the report expected when Process is entered
// twice.
const char* const NESTED_TEXT =
    "tMLScreen::Poll called from within tMLScreen::Poll, take a look at the call stack, it's likely you care "
    "processing screens within a selectfn or event.";

// The recorder m_Snd is a member so that it lives as long as tQFSnd points at it. m_pItem is
// filled by CurrentScreen and stays null in tests that make their screens without it.
class MLScreenProcess : public MenuUsersFixture {
 protected:
  void SetUp() override {
    MenuUsersFixture::SetUp();
    // Saved after the base has set up and put back before the base is torn down, so the base finds
    // the same sound object at the end.
    m_pSaved = tQFSnd::m_pQFSnd;
    tQFSnd::m_pQFSnd = &m_Snd;
    SoundLog().clear();
  }
  void TearDown() override {
    tQFSnd::m_pQFSnd = m_pSaved;
    // Being static, it would outlive this test and send a later ProcessAgain to this test's
    // screen.
    s_pNested = nullptr;
    MenuUsersFixture::TearDown();
  }
  // The history's current screen "a" with a root and one child "item" (with
  // a style that takes the highlight) highlighted by menu user 0, the only
  // active user (no input allowed, so the poll binds nothing); nothing to
  // refresh; empty logs.
  tMLScreen* CurrentScreen() {
    tMLScreen* pScreen = MakeScreen("a", true);
    // Without this Process would return at once and every check on a frame's effects would see
    // nothing.
    tMLHistory::m_spCurrentScreen = pScreen;
    m_pItem = MakeControl("item", pScreen->GetRoot(), true, false);
    m_pLib->SetCurrentUser(0, -1);
    pScreen->m_pHighlighted[0] = m_pItem;
    // The remembered highlight is set as well, because Process looks at it when a user's highlight
    // is empty.
    pScreen->m_pHighlightBeforeMouseOver[0] = m_pItem;
    // All 32 bits go, so what a later frame is asked to refresh depends on the bits the test adds.
    pScreen->RemoveUpdate(0xFFFFFFFF);
    FakeMenu_ClearLog();
    SetToolTipText("tip");
    return pScreen;
  }
  // The global tooltip text, which closing a tooltip clears.
  static void SetToolTipText(const char* pText) { tMenuLib::GetGlobalDS()->SetToolTip(pText); }
  static std::string ToolTipText() { return tMenuLib::GetGlobalDS()->GetToolTip(); }
  // The highlight changes the frame made (the global handler's lines).
  static int32_t HighlightChanges() {
    // The lines exist only if the test has asked for this event with RecordGlobalEvents; otherwise
    // the count is 0 whatever happened.
    const std::string Name = tMenuLib::s_pEventNames[tMenuLib::EVENT_HIGHLIGHTCHANGE];
    int32_t Count = 0;
    // rfind from position 0 can match only at the start, which makes it a prefix test. The space
    // after the name keeps out events whose names merely begin alike.
    for (const std::string& Line : FakeMenu_Log())
      if (Line.rfind("Global " + Name + " ", 0) == 0) ++Count;
    return Count;
  }

  // Static because ProcessAgain is a static function and gets no pointer to the fixture.
  static tMLScreen* s_pNested;
  // Set as the handler of an event raised during Process, this enters Process a second time. A
  // null s_pNested turns the nesting off without removing the handler.
  static void* ProcessAgain(tMLScreen*, int32_t, void*, void*, void*) {
    if (s_pNested) s_pNested->Process();
    return nullptr;
  }

  tMLBaseControl* m_pItem = nullptr;
  tRecordingSnd m_Snd;
  tQFSnd* m_pSaved = nullptr;
};
tMLScreen* MLScreenProcess::s_pNested = nullptr;

// ---------------------------------------------------------------------------
// Process
// ---------------------------------------------------------------------------
TEST_F(MLScreenProcess, TheStepsComeInOrder) {
  tMLScreen* pScreen = CurrentScreen();
  tMLBaseControl* pOther = MakeControl("other", pScreen->GetRoot(), true, false);
  RecordEvents(pScreen, {tMenuLib::EVENT_POSTREADINPUT});
  pScreen->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME | tMLScreen::UPDATE_POSITIONONEFRAME);
  // This only records the wish, in bit 0 of m_sDelayedHighlights and in m_spNewHighlight[0]. The
  // highlight itself moves during Process.
  tMLScreen::DelayedSetHighlight(0, pOther, 3);
  // A pending fade from nothing: every control of the tree starts hidden.
  tMLScreen::m_sInitFade = 1;
  // Starts at 255 so that the 0 found after the frame must come from the fade that the root passes
  // down.
  pOther->SetTransition(255);
  // Gives the old highlight its highlighted look, so that NORMAL afterwards shows that the frame
  // took it away.
  m_pItem->SetState(OVER);

  pScreen->Process();
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"PostReadInput a 0 0 0", "SetTextFromData a_root 1"}))
      << "the poll, then the refresh";
  // The delayed highlight.
  EXPECT_EQ(pScreen->GetHighlighted(0), pOther);
  // Bit and pointer are both used up, or the same highlight would be forced again in the next
  // frame.
  EXPECT_EQ(tMLScreen::m_sDelayedHighlights, 0u);
  EXPECT_EQ(tMLScreen::m_spNewHighlight[0], nullptr);
  EXPECT_TRUE(tMLScreen::m_sEnsureHighlightVisible & 1u) << "the delayed highlight is to be made visible";
  EXPECT_EQ(pOther->GetState(), OVER);
  EXPECT_EQ(m_pItem->GetState(), NORMAL) << "no longer highlighted";
  EXPECT_EQ(pOther->GetTransition(), 0) << "the root's fade reached its tree";
  EXPECT_EQ(tMLScreen::m_sInitFade, 0) << "what the root's fade left pending";
  // The start time is static too, so it is reset to keep this fade from reaching into the next
  // frame or another test.
  tMLBaseControl::m_FadeStartTime = 0;

  // Nothing pending: only the frame work.
  tMLScreen::m_sInitFade = 0;
  pScreen->Process();
  EXPECT_EQ(pScreen->GetHighlighted(0), pOther);
}

TEST_F(MLScreenProcess, AProcessFromInsideProcessIsRefusedAndTheOuterOneCompletes) {
  tMLScreen* pScreen = CurrentScreen();
  s_pNested = pScreen;
  // The event is raised in the middle of Process, so the handler runs while the guard is still
  // set.
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_POSTREADINPUT,
                            tMLScreenEventFunc::Create((GroupPath() + "/ProcessAgain").c_str(), ProcessAgain));
  pScreen->Process();
  ExpectMessage(NESTED_TEXT);
  // The inner call stops at the guard and raises no event of its own. Had it gone on, the handler
  // would have run again and the count would be above 1. The release build has no asserts to
  // count.
  EXPECT_EQ(m_Asserts.CountContaining("tMLScreen::Poll called from within"), ORBIAN_RELEASE_BUILD ? 0 : 1);
  // The guard is released: the next frame processes again.
  s_pNested = nullptr;
  m_Asserts.Clear();
  // The handler now does nothing, so an assert here could only mean that the first frame had left
  // the guard set.
  pScreen->Process();
  EXPECT_EQ(m_Asserts.CountContaining("tMLScreen::Poll called from within"), 0);
}

TEST_F(MLScreenProcess, AScreenThatIsNotTheCurrentOneOrHasNoRootDoesNothing) {
  tMLScreen* pCurrent = CurrentScreen();
  tMLScreen* pOther = MakeScreen("other", true);
  tMLScreen* pBare = MakeScreen("bare", false);
  RecordGlobalEvents({tMenuLib::EVENT_POSTREADINPUT});
  tMLScreen::m_sToolTipOpen = true;
  // 60000 is far beyond the visible time, so a frame that ran would clear the text.
  tMLScreen::m_sToolTipOpenedTime = QFSys_GetTime() - 60000;
  // Together with the tooltip and the text update, this leaves something for several steps to use
  // up. If one of them ran, its trace would show below.
  tMLScreen::DelayedSetHighlight(0, m_pItem, -1);
  pOther->AddUpdate(tMLScreen::UPDATE_TEXTONEFRAME);
  pOther->Process();
  // The second refusal: the first screen had a root but was not current, this one is current but
  // has no root.
  tMLHistory::m_spCurrentScreen = pBare;
  pBare->Process();
  EXPECT_EQ(ToolTipText(), "tip") << "not even the tooltip's time-out";
  EXPECT_TRUE(FakeMenu_Log().empty()) << "no input is read";
  // The one-frame bit is kept, so the refresh is not lost and still waits for the screen's turn.
  EXPECT_TRUE(pOther->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME));
  EXPECT_EQ(tMLScreen::m_sDelayedHighlights, 1u);
  (void)pCurrent;
}

TEST_F(MLScreenProcess, APendingCloseMenuSoundMutesThePendingReleaseSound) {
  tMLScreen* pScreen = CurrentScreen();
  tMLStyle* pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("released", "", true, 1, 60);
  m_Styles.push_back(pStyle);
  pStyle->SetSound(tMLStyle::SOUND_RELEASE, "ReleaseSound");
  pStyle->SetSound(tMLStyle::SOUND_DROP, "DropSound");

  struct tCase {
    bool m_bCloseMenu;
    bool m_bDragged;
    std::vector<std::string> m_Sounds;
  };
  // In the first case both sounds are pending and the close sound alone plays. In the other two
  // m_bDragged chooses between the style's drop and release sound.
  const tCase Cases[] = {
      {true, false, {"Play BackAMenu 1.000000 2"}},
      {false, false, {"Play ReleaseSound 1.000000 2"}},
      {false, true, {"Play DropSound 1.000000 2"}},
  };
  for (const tCase& r : Cases) {
    SoundLog().clear();
    tMLScreen::m_sPlayCloseMenu = r.m_bCloseMenu;
    tMLScreen::m_sReleaseSoundStyle = pStyle;
    tMLScreen::m_sReleaseDragged = r.m_bDragged;
    pScreen->Process();
    std::vector<std::string> Plays;
    for (const std::string& Line : SoundLog())
      if (Line.rfind("Play ", 0) == 0) Plays.push_back(Line);
    EXPECT_EQ(Plays, r.m_Sounds) << r.m_bCloseMenu << r.m_bDragged;
    // Both requests are used up in the same frame, also the release sound that was muted.
    // Otherwise it would be heard one frame late.
    EXPECT_FALSE(tMLScreen::m_sPlayCloseMenu);
    EXPECT_EQ(tMLScreen::m_sReleaseSoundStyle, nullptr);
    // The next frame plays nothing.
    SoundLog().clear();
    pScreen->Process();
    EXPECT_TRUE(SoundLog().empty());
  }
}

TEST_F(MLScreenProcess, AnOpenTooltipClosesAfterItsVisibleTime) {
  tMLScreen* pScreen = CurrentScreen();
  tMLScreen::m_sToolTipOpen = true;
  struct tCase {
    uint32_t m_OpenFor;
    int8_t m_Visible;
    bool m_bCloses;
  };
  // The limit is the visible time multiplied by 1000, and it has to be passed: with 10, an age of
  // 10000 stays open and 10001 closes, and with 1 an age of 1001 closes. A visible time of 0 sets
  // no limit, so even 60000 stays open.
  for (const tCase& r : {tCase{10000, 10, false}, tCase{10001, 10, true}, tCase{60000, 0, false},
                         tCase{1001, 1, true}}) {
    SetToolTipText("tip");
    tMLScreen::m_sToolTipVisible = r.m_Visible;
    // Set back from the current time, so the test does not have to wait.
    tMLScreen::m_sToolTipOpenedTime = QFSys_GetTime() - r.m_OpenFor;
    pScreen->Process();
    EXPECT_EQ(ToolTipText(), r.m_bCloses ? "" : "tip") << r.m_OpenFor;
  }
  // Back to 10, the value that AccessorsOfTheSharedState expects to find.
  tMLScreen::m_sToolTipVisible = 10;
}

TEST_F(MLScreenProcess, ATooltipOfAControlNoLongerHighlightedCloses) {
  tMLScreen* pScreen = CurrentScreen();
  tMLScreen::m_spLastToolTip = m_pItem;
  pScreen->Process();
  EXPECT_EQ(tMLScreen::m_spLastToolTip, m_pItem);
  // User 0 is the one active user, so after this nobody has the tooltip's control highlighted any
  // more.
  pScreen->m_pHighlighted[0] = pScreen->GetRoot();
  SetToolTipText("tip");
  pScreen->Process();
  EXPECT_EQ(ToolTipText(), "");
  // The pointer goes with the text, or each later frame would close the tooltip again.
  EXPECT_EQ(tMLScreen::m_spLastToolTip, nullptr);
}

TEST_F(MLScreenProcess, AHighlightThatCannotStayIsMovedUnlessTheWholeScreenIsOff) {
  tMLScreen* pScreen = CurrentScreen();
  tMLBaseControl* pRoot = pScreen->GetRoot();
  RecordGlobalEvents({tMenuLib::EVENT_HIGHLIGHTCHANGE});
  auto Refuse = [](tMLBaseControl* p, bool bRefuses) { p->GetStyle()->SetAcceptHighlight(!bRefuses); };

  // m_pSet is a plain function pointer, so the lambdas in the table capture nothing and get the
  // item and the root as arguments.
  struct tCase {
    const char* m_pWhat;
    void (*m_pSet)(tMLBaseControl* pItem, tMLBaseControl* pRoot);
    bool m_bMoves;
  };
  // A highlight moves when its control is disabled, hidden or refused by its style, unless the
  // root is off as well. It also moves when the highlighted link is not below the number of links:
  // links count from 0, so link 2 of 2 is already outside. A negative count moves nothing,
  // although 2 is greater than -3.
  const tCase Cases[] = {
      {"disabled", [](tMLBaseControl* p, tMLBaseControl*) { p->SetState(DISABLED); }, true},
      {"hidden", [](tMLBaseControl* p, tMLBaseControl*) { p->SetVisible(false); }, true},
      {"refused", [](tMLBaseControl* p, tMLBaseControl*) { p->GetStyle()->SetAcceptHighlight(false); }, true},
      {"link at the count", [](tMLBaseControl* p, tMLBaseControl*) { p->m_NumLinks = 2, p->m_HighlightedLink = 2; },
       true},
      {"link below a negative count",
       [](tMLBaseControl* p, tMLBaseControl*) { p->m_NumLinks = -3, p->m_HighlightedLink = 2; }, false},
      {"disabled under a hidden root",
       [](tMLBaseControl* p, tMLBaseControl* pR) {
         // Disabled alone moves the highlight, as in the first case. With the root hidden there is
         // no better place on the screen, so it stays.
         p->SetState(DISABLED);
         pR->SetVisible(false);
       },
       false},
      {"refused under a disabled root",
       [](tMLBaseControl* p, tMLBaseControl* pR) {
         // A disabled root counts as off in the same way as a hidden one.
         p->GetStyle()->SetAcceptHighlight(false);
         pR->SetState(DISABLED);
       },
       false},
      {"link beyond the count under a hidden root",
       [](tMLBaseControl* p, tMLBaseControl* pR) {
         // Link 5 of 1 moves the highlight although the root is hidden: the check of the links
         // does not ask about the root.
         p->m_NumLinks = 1, p->m_HighlightedLink = 5;
         pR->SetVisible(false);
       },
       true},
  };
  for (const tCase& r : Cases) {
    r.m_pSet(m_pItem, pRoot);
    // Cleared after the case is set up, so that events raised by the setting up are not taken for
    // a move.
    FakeMenu_ClearLog();
    pScreen->Process();
    // A move tells the handlers (the highlight may come back to the control
    // when it still takes it).
    EXPECT_EQ(HighlightChanges() > 0, r.m_bMoves) << r.m_pWhat;
    // Back to a usable highlight.
    m_pItem->SetState(NORMAL);
    m_pItem->SetVisible(true);
    m_pItem->m_NumLinks = 0;
    m_pItem->SetHighlightedLink(-1);
    pRoot->SetState(NORMAL);
    pRoot->SetVisible(true);
    // The style lasts through the whole loop. Left refusing, it would make the later cases move
    // for the wrong reason.
    Refuse(m_pItem, false);
    // Written directly, because a move may have taken the highlight elsewhere and the next case
    // needs it on the item again.
    pScreen->m_pHighlighted[0] = m_pItem;
    pScreen->m_pHighlightBeforeMouseOver[0] = m_pItem;
  }

  // A disabled highlight that stays (the screen is off) stays disabled; an
  // enabled one goes back to NORMAL and then OVER.
  m_pItem->SetState(DISABLED);
  pRoot->SetVisible(false);
  pScreen->Process();
  EXPECT_EQ(m_pItem->GetState(), DISABLED);
  pRoot->SetVisible(true);
  // CLICKED is neither what the frame sets first nor what it ends with, so OVER shows that the
  // state was written anew.
  m_pItem->SetState(CLICKED);
  pScreen->Process();
  EXPECT_EQ(m_pItem->GetState(), OVER);

  // A highlighted root keeps its highlight whatever happens to it.
  pScreen->m_pHighlighted[0] = pRoot;
  pRoot->SetVisible(false);
  FakeMenu_ClearLog();
  pScreen->Process();
  EXPECT_EQ(HighlightChanges(), 0);
  EXPECT_EQ(pScreen->GetHighlighted(0), pRoot);
  pRoot->SetVisible(true);
}

TEST_F(MLScreenProcess, AUserWithoutHighlightGetsTheRememberedOrFirstControl) {
  tMLScreen* pScreen = CurrentScreen();
  // With nothing highlighted and nothing remembered, Process searches the tree, where m_pItem is
  // the child that takes the highlight.
  pScreen->m_pHighlighted[0] = nullptr;
  pScreen->m_pHighlightBeforeMouseOver[0] = nullptr;
  pScreen->Process();
  EXPECT_EQ(pScreen->GetHighlighted(0), m_pItem) << "the first control that takes it";
  // A return target of the pointer highlight keeps it empty.
  pScreen->m_pHighlighted[0] = nullptr;
  // This pointer is the one difference from the frame before. Being set, it stops the search and
  // the highlight stays null.
  pScreen->m_pHighlightBeforeMouseOver[0] = m_pItem;
  pScreen->Process();
  EXPECT_EQ(pScreen->GetHighlighted(0), nullptr);
  pScreen->m_pHighlightBeforeMouseOver[0] = nullptr;
}

TEST_F(MLScreenProcess, TheVirtualCursorFollowsANewDragAndAReset) {
  tMLScreen* pScreen = CurrentScreen();
  // The numbers differ between the two axes, so a mix-up of X and Y would show.
  m_pItem->SetPosition(10, 20);
  m_pItem->SetCurrentWidth(30);
  m_pItem->SetCurrentHeight(40);
  tMLScreen::m_sResetCursor = true;
  // -999 marks a coordinate as untouched: if it is still there after the frame, nothing was
  // written.
  pScreen->m_VCursorX[0] = pScreen->m_VCursorY[0] = -999;
  pScreen->Process();
  // The cursor is kept in 16 bits, so the expected centre is cut down in the same way.
  EXPECT_EQ(pScreen->m_VCursorX[0], static_cast<int16_t>(m_pItem->GetCentreX()));
  EXPECT_EQ(pScreen->m_VCursorY[0], static_cast<int16_t>(m_pItem->GetCentreY()));
  EXPECT_FALSE(tMLScreen::m_sResetCursor) << "cleared at the end of the frame";
  // A user already dragging moves no cursor.
  tMLScreen::m_spSelectDown[0] = m_pItem;
  // The reset was used up by the frame before, and user 0 now holds a control, so neither reason
  // for moving the cursor applies.
  pScreen->m_VCursorX[0] = -999;
  pScreen->Process();
  EXPECT_EQ(pScreen->m_VCursorX[0], -999) << "the held control keeps its state";
  tMLScreen::m_spSelectDown[0] = nullptr;
}

// ---------------------------------------------------------------------------
// UpdateTextAndPosition
// ---------------------------------------------------------------------------
TEST_F(MLScreenProcess, TheUpdateWordSaysWhatIsRefreshed) {
  using S = tMLScreen;
  // m_Refresh is compared with the log as it stands. m_Calls names effects that leave no line
  // there and are read from state instead: the rescan from the shortcut buttons, the snap from the
  // root's checked level.
  struct tCase {
    uint32_t m_Update;
    bool m_bCurrent;
    bool m_bRoot;
    std::vector<std::string> m_Refresh;  // recorded by the root
    std::vector<std::string> m_Calls;    // "Scan": the shortcuts rescanned; the root's checked snap
    uint32_t m_After;
    bool m_bLaidOut = false;  // the root's layout ran
  };
  // UPDATE_PAUSEUPDATES wins over the rest: nothing runs and every bit stays. Otherwise the
  // ONEFRAME and SNAP bits are used up and the ALLWAYS bits remain. SetTextFromData is called even
  // for UPDATE_NONE, with 0 in place of 1. Shortcuts are rescanned only when texts are updated on
  // the current screen, which is all that separates the second case from the third.
  const tCase Cases[] = {
      {S::UPDATE_PAUSEUPDATES | S::UPDATE_TEXTONEFRAME | S::UPDATE_POSITIONONEFRAME | S::UPDATE_SNAPMLANIMS, true,
       true, {}, {}, S::UPDATE_PAUSEUPDATES | S::UPDATE_TEXTONEFRAME | S::UPDATE_POSITIONONEFRAME | S::UPDATE_SNAPMLANIMS},
      {S::UPDATE_TEXTONEFRAME, true, true, {"SetTextFromData t_root 1"}, {"Scan"}, 0},
      {S::UPDATE_TEXTONEFRAME, false, true, {"SetTextFromData t_root 1"}, {}, 0},
      {S::UPDATE_TEXTALLWAYS, true, true, {"SetTextFromData t_root 1"}, {"Scan"},
       S::UPDATE_TEXTALLWAYS},
      {S::UPDATE_NONE, true, true, {"SetTextFromData t_root 0"}, {}, 0},
      {S::UPDATE_POSITIONONEFRAME, false, true, {"SetTextFromData t_root 0"}, {}, 0, true},
      {S::UPDATE_POSITIONALLWAYS, false, true, {"SetTextFromData t_root 0"}, {}, S::UPDATE_POSITIONALLWAYS, true},
      {S::UPDATE_SNAPMLANIMS, false, true, {"SetTextFromData t_root 0"}, {"SetCheckedTransition t_root -1"}, 0},
      {S::UPDATE_TEXTANDPOSITIONONEFRAME | S::UPDATE_SNAPMLANIMS, false, true, {"SetTextFromData t_root 1"},
       {"SetCheckedTransition t_root -1"}, 0, true},
      // Without a root only the one-frame bits go.
      {S::UPDATE_TEXTANDPOSITIONONEFRAME | S::UPDATE_TEXTANDPOSITIONALLWAYS | S::UPDATE_SNAPMLANIMS, true, false, {}, {},
       S::UPDATE_TEXTANDPOSITIONALLWAYS | S::UPDATE_SNAPMLANIMS},
  };
  tMLScreen* pScreen = MakeScreen("t", true);
  tMLBaseControl* pRoot = pScreen->GetRoot();
  for (const tCase& r : Cases) {
    // pRoot keeps hold of the control while a case runs without a root, and it is put back after
    // the loop.
    pScreen->SetRoot(r.m_bRoot ? pRoot : nullptr);
    tMLHistory::m_spCurrentScreen = r.m_bCurrent ? pScreen : nullptr;
    // AddUpdate only adds, so the ALLWAYS bits of the case before would otherwise still be set.
    pScreen->RemoveUpdate(0xFFFFFFFF);
    pScreen->AddUpdate(r.m_Update);
    FakeMenu_ClearLog();
    pRoot->SetCurrentWidth(-77);  // any layout gives a width of 0 or more
    // 77 is a level that a snap cannot give: for this unchecked root a snap ends at 0, so 0 or 77
    // tells whether it ran.
    pRoot->SetCheckedTransition(77);
    // A rescan of the shortcuts clears the screen level's buttons first (the
    // root has no style, so none come back).
    tMLScreen::m_sShortCuts.m_ButtonsUsed[0] = 0x100;
    pScreen->UpdateTextAndPosition();
    // Any case starts with the button mask at 0x100, and a rescan leaves 0.
    const bool bScanned = tMLScreen::m_sShortCuts.m_ButtonsUsed[0] == 0;
    m_Asserts.Clear();
    EXPECT_EQ(pRoot->GetCurrentWidth() != -77, r.m_bLaidOut) << r.m_Update << " " << r.m_bCurrent << r.m_bRoot;
    EXPECT_EQ(FakeMenu_Log(), r.m_Refresh) << r.m_Update << " " << r.m_bCurrent << r.m_bRoot;
    // The snap of the checked animations shows in the (unchecked) root's level.
    std::vector<std::string> Calls = r.m_Calls;
    const auto Snap = std::find(Calls.begin(), Calls.end(), "SetCheckedTransition t_root -1");
    const bool bSnapped = Snap != Calls.end();
    // Entries that were recognised are taken out, so the later check for an empty list catches a
    // name in the table that nothing here looks for.
    if (bSnapped) Calls.erase(Snap);
    const auto Scan = std::find(Calls.begin(), Calls.end(), "Scan");
    EXPECT_EQ(bScanned, Scan != Calls.end()) << r.m_Update << " " << r.m_bCurrent << r.m_bRoot;
    if (Scan != Calls.end()) Calls.erase(Scan);
    EXPECT_TRUE(Calls.empty()) << r.m_Update << " " << r.m_bCurrent << r.m_bRoot;
    EXPECT_EQ(pRoot->GetCheckedTransition(), bSnapped ? 0 : 77) << r.m_Update << " " << r.m_bCurrent << r.m_bRoot;
    EXPECT_EQ(pScreen->m_UpdateFlags, r.m_After) << r.m_Update << " " << r.m_bCurrent << r.m_bRoot;
  }
  pScreen->SetRoot(pRoot);
  // The screen is still remembered after its refresh has ended, while the count of menus above it
  // has gone back to 0.
  EXPECT_EQ(tMLScreen::GetUpdateTextAndPositionScreen(), pScreen);
  EXPECT_EQ(tMLScreen::GetNumberOfMenusOpenAbove(), 0) << "only during the refresh";

  // Update: false refreshes the current screen's texts once, true every menu.
  tMLHistory::m_spCurrentScreen = pScreen;
  pScreen->RemoveUpdate(0xFFFFFFFF);
  // With false the current screen merely gets the one-frame text bit; the texts themselves change
  // when it is next refreshed.
  tMLScreen::Update(false);
  EXPECT_EQ(pScreen->m_UpdateFlags, static_cast<uint32_t>(tMLScreen::UPDATE_TEXTONEFRAME));
  tMLScreen::Update(true);
  EXPECT_TRUE(tMLScreen::m_sUpdateModals);
  // The flag is static and nothing here uses it up, so it is cleared by hand.
  tMLScreen::m_sUpdateModals = false;
}

// ---------------------------------------------------------------------------
// Go-to functions, shadows, the browser's line, start-up
// ---------------------------------------------------------------------------
TEST_F(MLScreenProcess, AGoToFunctionIsMadeOnceFromTheBuiltIn) {
  const std::string Main = GroupPath() + "/main";
  // The new group is also made current by this call: the screen made next is found under it
  // without a SetGroup in between.
  tQFAssetPool::CreateGroup(Main.c_str(), true);
  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("startmenu", false, true);
  // Back at the pool's root, so that the place of the new function comes from the screen and not
  // from the current group.
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());

  tMLSelectFunc* pGoTo = pScreen->GetGoToFunc(false);
  ASSERT_NE(pGoTo, nullptr);
  // The function is named FGoTo plus the screen's name and lies in the group named after the
  // screen. With true, further down, the name starts with FSOpen.
  tMLSelectFunc* pFound = tMLSelectFunc::Find((Main + "/startmenu/FGoTostartmenu").c_str());
  EXPECT_EQ(pFound, pGoTo);
  if (pFound) pFound->DecRef();
  tMLSelectFunc* pBuiltIn = tMLSelectFunc::Find("//MenuLib/FGoTo");
  ASSERT_NE(pBuiltIn, nullptr);
  // The new asset shares the built-in's function and differs in its data, which is the screen to
  // open.
  EXPECT_EQ(pGoTo->GetFnWithData(), pBuiltIn->GetFnWithData());
  EXPECT_EQ(pGoTo->GetData(), pScreen);
  // Both counts are taken before the second request. That request must leave them alone: it finds
  // the existing asset, keeps no reference to either function and gives the caller none to drop.
  const int32_t BuiltInRefs = pBuiltIn->GetReferenceCount();
  const int32_t Refs = pGoTo->GetReferenceCount();
  EXPECT_EQ(pScreen->GetGoToFunc(false), pGoTo) << "the same asset next time";
  EXPECT_EQ(pGoTo->GetReferenceCount(), Refs);
  EXPECT_EQ(pBuiltIn->GetReferenceCount(), BuiltInRefs);
  pBuiltIn->DecRef();

  tMLSelectFunc* pOpen = pScreen->GetGoToFunc(true);
  ASSERT_NE(pOpen, nullptr);
  EXPECT_NE(pOpen, pGoTo);
  tMLSelectFunc* pOpenFound = tMLSelectFunc::Find((Main + "/startmenu/FSOpenstartmenu").c_str());
  EXPECT_EQ(pOpenFound, pOpen);
  if (pOpenFound) pOpenFound->DecRef();
  tMLSelectFunc* pSOpen = tMLSelectFunc::Find("//MenuLib/FSOpen");
  ASSERT_NE(pSOpen, nullptr);
  EXPECT_EQ(pOpen->GetFnWithData(), pSOpen->GetFnWithData());
  pSOpen->DecRef();
  pScreen->Release();
}

TEST_F(MLScreenProcess, APathThatDoesNotFitMakesNoGoToFunction) {
  std::string Path = GroupPath();
  // Nine parts of 28 letters and a slash make 9 x 29 = 261 bytes on top of the group's path, more
  // than the 256 named in the report, though no single name is long.
  for (int32_t i = 0; i < 9; ++i) Path += "/" + std::string(28, static_cast<char>('a' + i));
  tQFAssetPool::CreateGroup(Path.c_str(), true);
  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("deep", false, true);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  // A path that is too long is refused as a whole, because a shortened one would name a different
  // place.
  EXPECT_EQ(pScreen->GetGoToFunc(false), nullptr);
  ExpectMessage("GetGoToFunc: the path of screen deep does not fit 256 bytes");
  pScreen->Release();
}

TEST_F(MLScreenProcess, ShadowsAreReferencedWhileListed) {
  tMLScreen* pScreen = MakeScreen("lit", true);
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tQFWorldNode_List* pA = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("shadowa");
  tQFWorldNode_List* pB = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("shadowb");
  tQFWorldNode_List* pStray = tQFAssetPool::FindOrCreate<tQFWorldNode_List>("stray");
  ASSERT_TRUE(pA && pB && pStray);
  // The counts are compared with this starting value, because the test holds references of its own
  // from FindOrCreate.
  const int32_t RefsA = pA->GetReferenceCount();
  EXPECT_EQ(pScreen->GetShadows(), nullptr);
  pScreen->AddShadow(pA);
  pScreen->AddShadow(pB);
  // GetShadows gives the head of the list. It is still pA after pB was added, so new nodes go to
  // the end.
  EXPECT_EQ(pScreen->GetShadows(), pA) << "appended";
  EXPECT_EQ(pA->GetReferenceCount(), RefsA + 1);
  const int32_t RefsStray = pStray->GetReferenceCount();
  // The stray was never added, so it must not lose a reference that the list never took.
  pScreen->RemoveShadow(pStray);
  EXPECT_EQ(pStray->GetReferenceCount(), RefsStray) << "a node not in the list changes nothing";
  EXPECT_EQ(pScreen->GetShadows(), pA);
  // Taking out the head drops the list's reference to it and makes the next node the head.
  pScreen->RemoveShadow(pA);
  EXPECT_EQ(pA->GetReferenceCount(), RefsA);
  EXPECT_EQ(pScreen->GetShadows(), pB);
  pScreen->RemoveShadow(pB);
  EXPECT_EQ(pScreen->GetShadows(), nullptr);
  for (tQFWorldNode_List* p : {pA, pB, pStray}) p->Release();
}

TEST_F(MLScreenProcess, TheBrowserLineNamesTheRoot) {
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLBaseControl* pRoot =
      new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("croot", nullptr, tMLBaseControl::BASE, true);
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  tMLScreen* pScreen = MakeScreen("browsed", false);
  char Group[256];
  ASSERT_NE(pRoot->GetGroup(), nullptr);
  pRoot->GetGroup()->GetPath(Group, sizeof(Group), nullptr);
  char Line[512];
  pScreen->PreviewLine(Line, sizeof(Line));
  // Without a root the line simply ends after the tab.
  EXPECT_STREQ(Line, "Next\t");
  pScreen->SetRoot(pRoot);
  pScreen->PreviewLine(Line, sizeof(Line));
  // Nothing is put between the two parts, because the group's path already ends with its
  // separator.
  EXPECT_EQ(std::string(Line), std::string("Next\t") + Group + "croot");
  // Taken off the screen before it is released, so the screen never holds a pointer to a control
  // that is gone.
  pScreen->SetRoot(nullptr);
  pRoot->Release();
}

TEST_F(MLScreenProcess, AccessorsOfTheSharedState) {
  tMLScreen* pScreen = MakeScreen("acc", true);
  EXPECT_FALSE(pScreen->GetLockCamera());
  pScreen->SetScreenSpace(100.0f);
  EXPECT_TRUE(pScreen->GetLockCamera()) << "a screen drawn in screen space locks the camera";
  // Back to 0, or the check below would pass because of the screen space and not because of the
  // flag.
  pScreen->SetScreenSpace(0.0f);
  pScreen->SetLockCamera(true);
  EXPECT_TRUE(pScreen->GetLockCamera());

  // The two values just outside the range of users, 0 to 3. The setters must ignore them and the
  // getters answer null.
  for (int32_t User : {-1, 4}) {
    tMLScreen::EnsureHighlightVisible(User);
    tMLScreen::DelayedSetHighlight(User, pScreen->GetRoot(), 0);
    pScreen->StoreOldHighlight(User, pScreen->GetRoot(), pScreen->GetRoot());
    EXPECT_EQ(tMLScreen::GetDragging(User), nullptr);
    EXPECT_EQ(pScreen->GetHighlighted(User), nullptr);
    EXPECT_EQ(pScreen->GetHighlightedBeforeMouseOver(User), nullptr);
  }
  EXPECT_EQ(pScreen->GetOldHighlight().m_pParent, nullptr) << "nothing stored";
  ExpectMessage("User>=0");
  EXPECT_EQ(tMLScreen::m_sEnsureHighlightVisible, 0u) << "users outside 0-3 change nothing";
  EXPECT_EQ(tMLScreen::m_sDelayedHighlights, 0u);
  tMLScreen::EnsureHighlightVisible(2);
  // User 2 has bit 2, which is 4.
  EXPECT_EQ(tMLScreen::m_sEnsureHighlightVisible, 4u);
  tMLScreen::m_spSelectDown[3] = pScreen->GetRoot();
  EXPECT_EQ(tMLScreen::GetDragging(3), pScreen->GetRoot());
  EXPECT_FALSE(tMLScreen::GetDisableInput());
  EXPECT_FALSE(tMLScreen::InSection());
  // Nothing in this test sets these values. A test that changes one of them has to put it back for
  // this to hold.
  EXPECT_EQ(tMLScreen::m_sToolTipDelay, 1);
  EXPECT_EQ(tMLScreen::m_sToolTipVisible, 10);
  EXPECT_EQ(tMLScreen::m_sShadeScreen, -1);
}

TEST_F(MLScreenProcess, StartUpAllowsEveryInputForUserZeroAndIgnoresHeldButtons) {
  m_pLib->SetCurrentUser(0, 5);
  // This is not a control at all, just an address that is not null. Initialise has to clear it
  // without following it.
  tMLScreen::m_spSelectDown[1] = reinterpret_cast<tMLBaseControl*>(&m_pLib);
  FakeMenu_ClearLog();
  tMLScreen::Initialise();
  EXPECT_EQ(m_pLib->GetAllowedUserMask(0), 0xFFFFFFFFu);
  EXPECT_EQ(tMenuLib::GetCurrentUser(0), 5) << "its port is allowed";
  EXPECT_EQ(tMLScreen::m_spSelectDown[1], nullptr);
  // With every button marked as held, one that was already down at start-up does not count as a
  // new press.
  for (uint32_t Held : m_pLib->m_Debounce) EXPECT_EQ(Held, tMenuLib::ALL_BUTTONS_HELD);
  // The menu area is the title-safe zone.
  EXPECT_TRUE(tMLScreen::m_sPlotInsideSafeZoneOnly);
  tQF2DBox Safe;
  QF2D_GetSafeZone(&Safe);
  EXPECT_EQ(tMLScreen::m_sTRCScreen.TopLeft.X, Safe.TopLeft.X);
  EXPECT_EQ(tMLScreen::m_sTRCScreen.TopLeft.Y, Safe.TopLeft.Y);
  EXPECT_EQ(tMLScreen::m_sTRCScreen.BotRight.X, Safe.BotRight.X);
  EXPECT_EQ(tMLScreen::m_sTRCScreen.BotRight.Y, Safe.BotRight.Y);
}

// ---------------------------------------------------------------------------
// A screen built in code, through the library's frame
// ---------------------------------------------------------------------------
TEST_F(MLScreenProcess, AScreenBuiltInCodeBecomesCurrentAtTheNextUpdateAndFPrevGoesBackAtOnce) {
  tMLScreen* pA = MakeScreen("a", true);
  tMLScreen* pB = MakeScreen("b", true);
  RecordEvents(pB, {tMenuLib::EVENT_PREFRAME, tMenuLib::EVENT_POSTREADINPUT, tMenuLib::EVENT_OPENSCREEN});
  RecordGlobalEvents({tMenuLib::EVENT_PREFRAME});
  tMenuLib::GoTo(pA, 0, false);
  // GoTo only puts the change in line; this update carries it out, which the test needs before it
  // can go on to b.
  m_pLib->Update(16.0f);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), pA);
  tMenuLib::GoTo(pB, 3, false);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA) << "not before the update";
  FakeMenu_ClearLog();
  m_pLib->Update(16.0f);
  ASSERT_EQ(tMLHistory::GetCurrentScreen(), pB);
  std::vector<std::string> Events;
  // Lines about screen a are left out. What remains are b's own events and those of the global
  // handler.
  for (const std::string& Line : FakeMenu_Log())
    if (Line.find(" b ") != std::string::npos || Line.rfind("Global", 0) == 0) Events.push_back(Line);
  // The 3 is the second argument of GoTo. Screen b records PreFrame as well, and the lack of such
  // a line shows that the event went out before b was current.
  EXPECT_EQ(Events, (std::vector<std::string>{"Global PreFrame null 0 0 0", "OpenScreen b 3 0 0",
                                              "PostReadInput b 0 0 0"}))
      << "after the PreFrame handlers, before its own Process";

  tMLBaseControl* pBack = MakeControl("back", pB->GetRoot(), false, false);
  tMLSelectFunc* pPrev = tMLSelectFunc::Find("//MenuLib/FPrev");
  ASSERT_NE(pPrev, nullptr);
  // Called directly with a control of b, and outside any update, so the change found next must
  // have happened within the call.
  pPrev->Call(pBack, nullptr, ACTION_MAINACTION, 0);
  pPrev->DecRef();
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA) << "at once, without an update";
}

}  // namespace

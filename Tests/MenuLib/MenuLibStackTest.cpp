// The open-screen stack: positions, parameters moving with their screens,
// the events and tree work of an insert, removal and its close event, a full
// stack, and the refused forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "MenuLib/MLHistory.h"
#include "MenuLibTestSupport.h"
#include "QFAsset/QFAssetPool.h"
#include "QFWorld/QFWorld.h"
#include "Support/Fakes/FakeMenuNeighbours.h"

namespace {

// Gives the stack tests a row of open screens whose parameters tell them apart, and a way to see
// whether a screen's node is in the menu world.
class MenuLibStack : public MenuLibFixture {
 protected:
  // Opens screens named s0, s1, ... at the top, screen i with parameters
  // (10 + i, 100 + i).
  std::vector<tMLScreen*> OpenScreens(int32_t Count, bool bRoot = true) {
    std::vector<tMLScreen*> Screens;
    for (int32_t i = 0; i < Count; ++i) {
      tMLScreen* pScreen = MakeScreen("s" + std::to_string(i), bRoot);
      // Screen 2, for example, is opened with 12 and 102. A parameter that stays behind or goes to
      // a neighbour when the stack shifts is therefore noticed.
      m_pLib->DoInsertScreen(pScreen, tMLScreen::INSERT_LAST, 10 + i, Ptr(100 + i), false);
      Screens.push_back(pScreen);
    }
    // The callers compare whole logs, so the lines from these openings must not be in them.
    FakeMenu_ClearLog();
    return Screens;
  }
  // Whether the node hangs under the menu world's root.
  static bool InWorld(tQFWorldNode_List* pNode) {
    // GetNext takes no position from the caller, so this walk should not be run inside another
    // walk over the same root.
    tQFWorldNode_List* pRoot = tMenuLib::GetWorldRoot();
    for (tQFWorldNode_Base* p = pRoot->GetFirst(); p; p = pRoot->GetNext())
      if (p == pNode) return true;
    return false;
  }
};

TEST_F(MenuLibStack, PositionsResolveAgainstTheStackAndTheCurrentScreen) {
  struct tRow {
    const char* m_pWhat;
    int32_t m_Open;     // screens open before
    int32_t m_Current;  // stack index of the history's current screen, -1: none
    int32_t m_Index;    // the requested position
    int32_t m_Expected;
  };
  // With four screens open and index 2 current, INSERT_CURRENT gives 3 and pushes the old top up
  // to 4. Without a current screen it means the top. An index of 9 over three screens is cut to 3,
  // so the stack never gets a gap.
  const tRow Rows[] = {
      {"INSERT_CURRENT above the current screen", 4, 2, tMLScreen::INSERT_CURRENT, 3},
      {"INSERT_CURRENT without a current screen", 3, -1, tMLScreen::INSERT_CURRENT, 3},
      {"INSERT_LAST", 5, -1, tMLScreen::INSERT_LAST, 5},
      {"an index past the top", 3, -1, 9, 3},
      {"INSERT_FIRST", 3, -1, tMLScreen::INSERT_FIRST, 0},
      {"a middle index", 4, -1, 2, 2},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_pWhat);
    std::vector<tMLScreen*> Open = OpenScreens(r.m_Open);
    // Only the history's pointer is set. The stack works out the current index from it, so the
    // screen has to be one of the open ones.
    tMLHistory::m_spCurrentScreen = r.m_Current >= 0 ? Open[r.m_Current] : nullptr;
    tMLScreen* pNew = MakeScreen("new", true);
    m_pLib->DoInsertScreen(pNew, r.m_Index, 55, Ptr(555), false);
    ASSERT_EQ(m_pLib->GetNumScreens(), r.m_Open + 1);
    EXPECT_EQ(m_pLib->GetScreenIndex(pNew), r.m_Expected);
    EXPECT_EQ(m_pLib->GetScreenData1(r.m_Expected), 55);
    EXPECT_EQ(m_pLib->GetScreenData(r.m_Expected), Ptr(555));
    // The screens above moved up one with both their parameters.
    for (int32_t i = 0; i < r.m_Open; ++i) {
      // In the first row the new screen goes to 3: s0 to s2 keep their indices, while s3 is found
      // at 4, still with 13 and 103.
      const int32_t Index = i < r.m_Expected ? i : i + 1;
      EXPECT_EQ(m_pLib->GetScreen(Index), Open[i]);
      EXPECT_EQ(m_pLib->GetScreenData1(Index), 10 + i);
      EXPECT_EQ(m_pLib->GetScreenData(Index), Ptr(100 + i));
    }
    // Closes this row's screens and clears the current screen, so the next row can open its own
    // s0, s1 and so on in a new group.
    TearDown();
    SetUp();
  }
}

// OpenScreen comes before any work on the tree, so its handler can still change what the tree
// shows. OpenScreenPostUpdate comes once texts and resources are in place, and does not get the
// opening parameters again.
TEST_F(MenuLibStack, AnInsertRaisesItsEventsAndWorksTheTreeInOrder) {
  tMLScreen* pScreen = MakeScreen("a", true);
  RecordEvents(pScreen, {tMenuLib::EVENT_OPENSCREEN, tMenuLib::EVENT_OPENSCREENPOSTUPDATE});
  const int32_t RefsBefore = pScreen->GetReferenceCount();
  // A value other than zero, so that the reset by the insert can be seen.
  pScreen->GetRoot()->SetTransition(200);
  m_pLib->DoInsertScreen(pScreen, tMLScreen::INSERT_LAST, 7, Ptr(77), false);
  EXPECT_EQ(pScreen->GetRoot()->GetTransition(), 0) << "the tree's transitions reset (a root without style)";
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"OpenScreen a 7 77 0",
                                                      "SetTextFromData a_root 1", "ClaimResources a_root",
                                                      "OpenScreenPostUpdate a 0 0 0"}));
  EXPECT_EQ(pScreen->GetReferenceCount(), RefsBefore + 1) << "an open screen holds a reference on itself";
  EXPECT_TRUE(InWorld(pScreen->GetWorldNode()));
  EXPECT_EQ(pScreen->GetWorldNode()->GetpParent(), tMenuLib::GetWorldRoot());

  // Removal undoes both effects of the insert: the stack's reference is given back and the node
  // leaves the menu world.
  m_pLib->RemoveScreen(pScreen, nullptr);
  EXPECT_EQ(pScreen->GetReferenceCount(), RefsBefore);
  EXPECT_FALSE(InWorld(pScreen->GetWorldNode()));
}

// A root is optional. Both events and the world node are handled as usual, and only the lines for
// texts and resources are absent.
TEST_F(MenuLibStack, AScreenWithoutARootOpensWithItsEventsAndNoTreeWork) {
  tMLScreen* pScreen = MakeScreen("bare", false);
  RecordEvents(pScreen, {tMenuLib::EVENT_OPENSCREEN, tMenuLib::EVENT_OPENSCREENPOSTUPDATE});
  m_pLib->DoInsertScreen(pScreen, 0, 3, nullptr, false);
  EXPECT_EQ(FakeMenu_Log(),
            (std::vector<std::string>{"OpenScreen bare 3 0 0", "OpenScreenPostUpdate bare 0 0 0"}));
  EXPECT_TRUE(pScreen->GetUpdate(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME));
  EXPECT_TRUE(InWorld(pScreen->GetWorldNode()));
  FakeMenu_ClearLog();
  m_pLib->RemoveScreen(0, nullptr);
  // With no root to release and no handler for the close event, the removal has nothing to log.
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{}));
}

TEST_F(MenuLibStack, ReinsertingAnOpenScreenMovesItOnlyWithTheFlag) {
  std::vector<tMLScreen*> Open = OpenScreens(3);
  RecordEvents(Open[0], {tMenuLib::EVENT_OPENSCREEN, tMenuLib::EVENT_CLOSESCREEN});
  const int32_t Refs = Open[0]->GetReferenceCount();

  // Without the flag an open screen is left where it is. Neither event is raised, and the tree is
  // not touched.
  m_pLib->DoInsertScreen(Open[0], tMLScreen::INSERT_LAST, 1, nullptr, false);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"s0", "s1", "s2"}));
  EXPECT_TRUE(FakeMenu_Log().empty());

  // With the flag the screen is closed and opened again: CloseScreen carries the old parameters 10
  // and 100, OpenScreen the new ones, 1 and null.
  m_pLib->DoInsertScreen(Open[0], tMLScreen::INSERT_LAST, 1, nullptr, true);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"s1", "s2", "s0"}));
  const std::vector<std::string> Log = FakeMenu_Log();
  ASSERT_GE(Log.size(), 2u);
  EXPECT_EQ(Log[0], "ReleaseResources s0_root");
  // Only the order of the two events is checked, since lines for the tree may stand between them.
  // Both must be found before their positions are compared.
  const auto Close = std::find(Log.begin(), Log.end(), "CloseScreen s0 3 10 100");
  const auto Open2 = std::find(Log.begin(), Log.end(), "OpenScreen s0 1 0 0");
  ASSERT_NE(Close, Log.end());
  ASSERT_NE(Open2, Log.end());
  EXPECT_LT(Close - Log.begin(), Open2 - Log.begin());
  // The reference given back by the removal is taken again by the insert, so a move leaves the
  // count unchanged.
  EXPECT_EQ(Open[0]->GetReferenceCount(), Refs);
}

TEST_F(MenuLibStack, RemovingAScreenShiftsTheRestAndRaisesItsCloseEvent) {
  std::vector<tMLScreen*> Open = OpenScreens(3);
  RecordEvents(Open[0], {tMenuLib::EVENT_CLOSESCREEN});
  // This stands for history data made by the close handler. As no history entry is there to keep
  // it, it should come back to the screen through ReleaseHistory.
  MenuLibTest_SetAnswer(Open[0], tMenuLib::EVENT_CLOSESCREEN, Ptr(4242));
  // The event is to report the user reason, 3, whatever was set before. A different reason is set
  // here to show that it is replaced only for the time of the event.
  tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_PREV;

  m_pLib->RemoveScreen(0, nullptr);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"s1", "s2"}));
  // Screen s1 moves from slot 1 to slot 0 and brings 11 and 101 with it.
  EXPECT_EQ(m_pLib->GetScreenData1(0), 11);
  EXPECT_EQ(m_pLib->GetScreenData(0), Ptr(101));
  EXPECT_EQ(m_pLib->GetScreenData1(1), 12);
  EXPECT_EQ(m_pLib->GetScreenData(1), Ptr(102));
  EXPECT_EQ(m_pLib->GetScreen(2), nullptr);
  EXPECT_EQ(m_pLib->m_pScreens[2], nullptr) << "the vacated top slot is cleared";
  // The close event has the user reason and the removed slot's own two
  // parameters; its answer is history data handed back to the screen.
  EXPECT_EQ(FakeMenu_Log(),
            (std::vector<std::string>{"ReleaseResources s0_root", "CloseScreen s0 3 10 100", "ReleaseHistory s0 10 4242"}));
  EXPECT_EQ(tMLHistory::GetChangeScreenReason(), tMLHistory::CHANGESCREEN_PREV) << "the previous reason comes back";
}

// With an entry the close event no longer takes the user reason and the slot's parameters: the
// line reads 0 0 0, where a removal without one would show 3 11 101. No ReleaseHistory line
// follows.
TEST_F(MenuLibStack, RemovingWithAHistoryEntryRaisesItsLeaveEvent) {
  std::vector<tMLScreen*> Open = OpenScreens(2);
  RecordEvents(Open[1], {tMenuLib::EVENT_CLOSESCREEN});
  tMLHistory Entry;
  Entry.m_pScreen = Open[1];
  tMLHistory::m_sChangeScreenReason = tMLHistory::CHANGESCREEN_GOTO;
  m_pLib->RemoveScreen(Open[1], &Entry);
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"ReleaseResources s1_root",
                                                      "CloseScreen s1 0 0 0"}));
  EXPECT_EQ(tMLHistory::GetChangeScreenReason(), tMLHistory::CHANGESCREEN_GOTO);
}

TEST_F(MenuLibStack, RemovingWhatIsNotThereIsReportedOrIgnored) {
  OpenScreens(2);
  // Below the first slot, directly above the two open screens, and directly above slot 15, the top
  // of a full stack.
  for (const int32_t Index : {-1, 2, 16}) {
    SCOPED_TRACE(Index);
    m_Asserts.Clear();
    FakeMenu_ClearLog();
    m_pLib->RemoveScreen(Index, nullptr);
    ExpectMessage("Index out of range.");
    EXPECT_EQ(m_pLib->GetNumScreens(), 2);
    EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{})) << "the light list is still rebuilt";
  }
  m_Asserts.Clear();
  FakeMenu_ClearLog();
  tMLScreen* pClosed = MakeScreen("closed", true);
  // Removing by pointer is more lenient than by index: a screen that is not open, or null, is
  // ignored without a message.
  m_pLib->RemoveScreen(pClosed, nullptr);
  m_pLib->RemoveScreen(static_cast<tMLScreen*>(nullptr), nullptr);
  EXPECT_TRUE(FakeMenu_Log().empty()) << "nothing rebuilt";
  EXPECT_EQ(m_Asserts.Count(), 0);
}

// The new screen goes to slot 4, so the top one, s15, is dropped and s4 to s14 move up. Slot 15
// then holds s14 with its parameter 10 + 14 = 24.
TEST_F(MenuLibStack, AFullStackDropsItsTopScreenToMakeRoomBelowIt) {
  std::vector<tMLScreen*> Open = OpenScreens(tMenuLib::MAXSCREENS);
  // The handler is there to prove a negative: had the dropped screen been sent a close event, a
  // line would be in the log.
  RecordEvents(Open[15], {tMenuLib::EVENT_CLOSESCREEN});
  const int32_t Refs = Open[15]->GetReferenceCount();
  tMLScreen* pNew = MakeScreen("new", true);
  m_pLib->DoInsertScreen(pNew, 4, 1, nullptr, false);
  ExpectMessage("Too many screens, oldest one lost!");
  ASSERT_EQ(m_pLib->GetNumScreens(), tMenuLib::MAXSCREENS);
  EXPECT_EQ(m_pLib->GetScreen(4), pNew);
  EXPECT_EQ(m_pLib->GetScreen(15), Open[14]);
  EXPECT_EQ(m_pLib->GetScreenData1(15), 24);
  EXPECT_EQ(m_pLib->GetScreenIndex(Open[15]), -1);
  // The dropped screen gets no event, but the stack's reference and the world node still have to
  // be let go.
  EXPECT_EQ(Open[15]->GetReferenceCount(), Refs - 1);
  EXPECT_FALSE(InWorld(Open[15]->GetWorldNode()));
  for (const std::string& Line : FakeMenu_Log()) EXPECT_EQ(Line.find("CloseScreen"), std::string::npos) << Line;
}

// Dropping the top screen makes room only below it. An insert that resolves to the place above
// slot 15 is turned down and leaves the stack as it was.
TEST_F(MenuLibStack, TheTopOfAFullStackIsRefused) {
  OpenScreens(tMenuLib::MAXSCREENS);
  for (const int32_t Index : {static_cast<int32_t>(tMLScreen::INSERT_LAST), 16, 40}) {
    SCOPED_TRACE(Index);
    m_Asserts.Clear();
    FakeMenu_ClearLog();
    // The loop stays in one fixture and one group, so the index is put in the name to keep the
    // names apart. A repeated name would be reported.
    tMLScreen* pNew = MakeScreen("late" + std::to_string(Index), true);
    RecordEvents(pNew, {tMenuLib::EVENT_OPENSCREEN});
    // A refused screen must be left untouched: no reference, no node in the world and no open
    // event.
    const int32_t Refs = pNew->GetReferenceCount();
    m_pLib->DoInsertScreen(pNew, Index, 1, nullptr, false);
    ExpectMessage("Tried to open too many screens simultaneously.");
    EXPECT_EQ(m_pLib->GetNumScreens(), tMenuLib::MAXSCREENS);
    EXPECT_EQ(m_pLib->GetScreenIndex(pNew), -1);
    EXPECT_EQ(pNew->GetReferenceCount(), Refs);
    EXPECT_FALSE(InWorld(pNew->GetWorldNode()));
    EXPECT_TRUE(FakeMenu_Log().empty());
  }
  // INSERT_CURRENT above a current screen in the top slot is the top too.
  tMLHistory::m_spCurrentScreen = m_pLib->GetScreen(15);
  // The same message was already reported in the loop, so it has to be cleared for the check below
  // to mean anything.
  m_Asserts.Clear();
  tMLScreen* pAbove = MakeScreen("above", true);
  m_pLib->DoInsertScreen(pAbove, tMLScreen::INSERT_CURRENT, 1, nullptr, false);
  ExpectMessage("Tried to open too many screens simultaneously.");
  EXPECT_EQ(m_pLib->GetScreenIndex(pAbove), -1);
}

// The null screen is reported before anything is changed, so neither the stack nor the log shows a
// trace of the call.
TEST_F(MenuLibStack, ANullScreenOpensNothing) {
  m_pLib->InsertScreen(nullptr, 0, false);
  ExpectMessage("pScreen must be non zero in InsertScreen");
  EXPECT_EQ(m_pLib->GetNumScreens(), 0);
  EXPECT_TRUE(FakeMenu_Log().empty());
}

// No index is stored for the current screen: it follows the history's pointer and is -1 while that
// is null. GetScreen answers null directly outside both ends of the stack.
TEST_F(MenuLibStack, TheCurrentScreenIndexFollowsTheHistory) {
  std::vector<tMLScreen*> Open = OpenScreens(3);
  EXPECT_EQ(m_pLib->GetCurrentScreenIndex(), -1);
  tMLHistory::m_spCurrentScreen = Open[1];
  EXPECT_EQ(m_pLib->GetCurrentScreenIndex(), 1);
  EXPECT_EQ(m_pLib->GetScreen(-1), nullptr);
  EXPECT_EQ(m_pLib->GetScreen(3), nullptr);
}

}  // namespace

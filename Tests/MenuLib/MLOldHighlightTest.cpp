// The history's events and data on screens whose controls know their
// screen, and the remembered highlights' records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "Support/Fakes/FakeMenuNeighbours.h"
#include "XQMem/XQMem.h"

namespace {

// Tests how the history moves between screens and how records of past highlights are stored, used
// and released. A shared fixture builds small screens whose children can take the highlight; the
// tests then drive GoTo and Prev, or call the highlight records directly. Results are read back
// from text logs of events and sounds, so a test clears a log just before the step whose output it
// compares. The highlight tests count data blocks through a global event handler, which needs its
// log pointer set before it is installed and has to be uninstalled before that pointer is cleared.
const std::initializer_list<tMenuLib::tEvents> FOCUS_EVENTS = {
    tMenuLib::EVENT_LOSEFOCUS, tMenuLib::EVENT_CLOSESCREEN, tMenuLib::EVENT_OPENSCREEN,
    tMenuLib::EVENT_OPENSCREENPOSTUPDATE, tMenuLib::EVENT_GAINFOCUS};

// The first two words ("<Event> <screen>") of the log's event lines.
std::vector<std::string> EventHeads() {
  // The second search starts one past the first space, so it finds the space after the screen's
  // name: a line "CloseScreen b 5" gives "CloseScreen b". With no second space the whole line is
  // kept. The event word has to equal a name in the table; a line that merely begins with one is
  // dropped.
  std::vector<std::string> Heads;
  for (const std::string& Line : FakeMenu_Log()) {
    const std::string Event = Line.substr(0, Line.find(' '));
    bool bEvent = false;
    for (const char* pName : tMenuLib::s_pEventNames) bEvent = bEvent || Event == pName;
    if (bEvent) Heads.push_back(Line.substr(0, Line.find(' ', Event.size() + 1)));
  }
  return Heads;
}

// Fixes what could disturb the results: one active user, no pointer, and a recording sound device
// in place of the real one. TearDown puts back the sound device and the cursor that SetUp saved.
class HistoryFixture : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    m_pLib->ResetUsers();
    m_pLib->SetCurrentUser(0, -1);  // one active user
    // No pointer: a pointer that moves over empty space would take the
    // highlight that these tests follow.
    m_pSavedCursor = m_pLib->GetCursor(0);
    m_pLib->SetCursor(0, nullptr);
    m_pSaved = tQFSnd::m_pQFSnd;
    tQFSnd::m_pQFSnd = &m_Snd;
    SoundLog().clear();
    m_pAllow = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("takes", "", false, 1, 60);
    m_pAllow->SetAcceptHighlight(true);
  }
  void TearDown() override {
    // m_Snd is a member of this fixture, so the global pointer has to leave it before the fixture
    // is destroyed.
    tQFSnd::m_pQFSnd = m_pSaved;
    m_pLib->ResetUsers();
    m_pLib->SetCursor(0, m_pSavedCursor);
    // The controls keep theirs until they go.
    m_pAllow->DecRef();
    // The screens close while their controls still exist.
    CloseScreens();
    ControlFixture::TearDown();
  }
  // A screen with a root and the children named (with a style that takes
  // the highlight), each registered so that the remembered highlights find
  // them.
  tMLScreen* Screen(const std::string& Name, std::initializer_list<const char*> Children) {
    tMLScreen* pScreen = nullptr;
    tMLBaseControl* pRoot = MakeScreenTree(Name, &pScreen);
    for (const char* pChild : Children) {
      // The map is keyed by the child's name alone, so a name used again on a second screen of the
      // same test would replace the first control's entry. Give children names that are unique
      // within a test.
      m_Ctrls[pChild] = MakeScreenCtrl(pChild, pRoot);
      m_Ctrls[pChild]->SetStyle(m_pAllow, false);
    }
    return pScreen;
  }
  tRecordingSnd m_Snd;
  tQFSnd* m_pSaved = nullptr;
  tQFCursor* m_pSavedCursor = nullptr;
  // Shared by the children that Screen() makes. The fixture holds its own reference from SetUp
  // until TearDown.
  tMLStyle* m_pAllow = nullptr;
  std::map<std::string, tMLBaseControl*> m_Ctrls;
};

class MLHistoryEvents : public HistoryFixture {};
class MLOldHighlight : public HistoryFixture {};

// ---------------------------------------------------------------------------
// History
// ---------------------------------------------------------------------------
TEST_F(MLHistoryEvents, GoingBackRaisesTheEventsInOrderAndRestoresTheHighlight) {
  tMLScreen* pA = Screen("a", {"a1", "a2"});
  tMLScreen* pB = Screen("b", {"b1"});
  RecordEvents(pA, FOCUS_EVENTS);
  RecordEvents(pB, FOCUS_EVENTS);
  tMLHistory::GoTo(pA, 0, nullptr, true);
  // The second child is highlighted, not the first, so that a restored highlight can't be mistaken
  // for a default choice of the first control.
  pA->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, m_Ctrls["a2"], -1, true);
  tMLHistory::GoTo(pB, 0, nullptr, true);
  EXPECT_EQ(pA->GetHighlighted(0), nullptr) << "a screen left loses its highlights";
  pB->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, m_Ctrls["b1"], -1, true);
  // The two GoTo calls have logged events as well; without this the exact comparison below would
  // include them.
  FakeMenu_ClearLog();
  EXPECT_EQ(tMLHistory::Prev(true, 1), 1);
  EXPECT_EQ(EventHeads(), (std::vector<std::string>{"LoseFocus b", "CloseScreen b", "OpenScreen a",
                                                    "OpenScreenPostUpdate a", "GainFocus a"}));
  // The screen's first frame puts the remembered highlight back.
  pA->Process();
  EXPECT_EQ(pA->GetHighlighted(0), m_Ctrls["a2"]) << "as it was left";
}

// The "ReleaseHistory" lines of the log.
std::vector<std::string> Releases() {
  // rfind with position 0 can match only at the start of the line, which makes it a plain prefix
  // test.
  std::vector<std::string> Lines;
  for (const std::string& Line : FakeMenu_Log())
    if (Line.rfind("ReleaseHistory", 0) == 0) Lines.push_back(Line);
  return Lines;
}

TEST_F(MLHistoryEvents, WithoutNextTheEntryGoesAndItsScreenGetsItsDataBackOnce) {
  tMLScreen* pA = Screen("a", {});
  tMLScreen* pB = Screen("b", {});
  int32_t Data = 0;
  // What b's handlers want back is what its close handler answers last.
  RecordEvents(pB, {tMenuLib::EVENT_CLOSESCREEN});
  // Only the address of Data matters: it is compared as a number in the log line and its contents
  // are not used.
  MenuLibTest_SetAnswer(pB, tMenuLib::EVENT_CLOSESCREEN, &Data);
  tMLHistory::GoTo(pA, 0, nullptr, true);
  tMLHistory::GoTo(pB, 5, nullptr, true);
  FakeMenu_ClearLog();
  // Leaving b raises its close event, whose answer becomes the entry's data. As next is not
  // allowed the entry is then dropped, and the release hands back that data together with the 5
  // that GoTo was given.
  tMLHistory::Prev(false, 1);
  EXPECT_EQ(Releases(),
            std::vector<std::string>{"ReleaseHistory b 5 " + std::to_string(reinterpret_cast<intptr_t>(&Data))});
  EXPECT_EQ(tMLHistory::GetRootHistory()->GetNext(), nullptr) << "the entry of b is gone";
  FakeMenu_ClearLog();
  tMLHistory::GoTo(pB, 6, nullptr, true);
  EXPECT_TRUE(Releases().empty()) << "released once";

  // Going back with next allowed keeps the entry and its data.
  tMLHistory::Prev(true, 1);
  EXPECT_NE(tMLHistory::GetRootHistory()->GetNext(), nullptr);
  EXPECT_TRUE(Releases().empty());
}

TEST_F(MLHistoryEvents, TheLeaveEventsAnswerBecomesTheDataExceptThatNoneStaysNone) {
  tMLScreen* pA = Screen("a", {});
  RecordEvents(pA, {tMenuLib::EVENT_CLOSESCREEN});
  tMLHistory::GoTo(pA, 0, nullptr, true);
  // The only GoTo so far was to a, so the root entry is a's.
  tMLHistory* pEntry = tMLHistory::GetRootHistory();
  int32_t Answer = 0;
  struct tCase {
    void* m_pData;
    void* m_pAnswer;
    void* m_pAfter;
  };
  // NoHistoryData() is a marker distinct from null. Marker with a null answer stays the marker;
  // marker with an answer takes the answer; real data with a null answer is overwritten by null.
  for (const tCase& r : {tCase{tMLHistory::NoHistoryData(), nullptr, tMLHistory::NoHistoryData()},
                         tCase{tMLHistory::NoHistoryData(), &Answer, &Answer}, tCase{&Answer, nullptr, nullptr}}) {
    pEntry->m_pData = r.m_pData;
    MenuLibTest_SetAnswer(pA, tMenuLib::EVENT_CLOSESCREEN, r.m_pAnswer);
    pEntry->CallLeaveEvent();
    EXPECT_EQ(pEntry->m_pData, r.m_pAfter);
  }
  // Answer is a local and the entry is still in the history when the test body ends, so its
  // address must not stay there even if an expectation above failed.
  pEntry->m_pData = nullptr;
}

TEST_F(MLHistoryEvents, GoingBackWithNothingBehindOnlyPlaysTheBackSound) {
  tMLScreen* pA = Screen("a", {});
  RecordEvents(pA, FOCUS_EVENTS);
  tMLHistory::GoTo(pA, 0, nullptr, true);
  FakeMenu_ClearLog();
  SoundLog().clear();
  // Returns 0, where a successful step back returns 1.
  EXPECT_EQ(tMLHistory::Prev(true, 1), 0);
  EXPECT_EQ(SoundLog(), std::vector<std::string>{"Play UI_GENERIC_RELEASED_BACK_1 1.000000 2"});
  EXPECT_TRUE(FakeMenu_Log().empty());
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
}

TEST_F(MLHistoryEvents, GoingBackToAScreenNotInTheHistoryReturnsToTheFirstEntry) {
  tMLScreen* pA = Screen("a", {});
  tMLScreen* pB = Screen("b", {});
  tMLScreen* pC = Screen("c", {});
  tMLScreen* pStranger = Screen("stranger", {});
  tMLHistory::GoTo(pA, 0, nullptr, true);
  tMLHistory::GoTo(pB, 0, nullptr, true);
  // Three entries are needed to tell the outcomes apart: a single step back from c would end on b,
  // a return to the first entry ends on a.
  tMLHistory::GoTo(pC, 0, nullptr, true);
  tMLHistory::Prev(false, pStranger);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
}

TEST_F(MLHistoryEvents, ThePreviousScreenIsTheDeepestChildOfThePreviousEntry) {
  tMLScreen* pA = Screen("a", {});
  tMLScreen* pSub = Screen("sub", {});
  tMLScreen* pB = Screen("b", {});
  tMLHistory::GoTo(pA, 0, nullptr, true);
  // The switch is static and applies to the screens opened after it, so it is turned off again
  // before b is opened; b then follows a as an entry of its own instead of becoming another child.
  tMLHistory::SetOpenAsSubScreen(true);
  tMLHistory::GoTo(pSub, 0, nullptr, true);
  tMLHistory::SetOpenAsSubScreen(false);
  EXPECT_EQ(tMLHistory::GetPrevScreen(), pA) << "a sub-screen's parent";
  tMLHistory::GoTo(pB, 0, nullptr, true);
  EXPECT_EQ(tMLHistory::GetPrevScreen(), pSub);
}

TEST_F(MLHistoryEvents, TheGlobalDataSourceSaysWhetherThereIsANextAndAPrevious) {
  tMLScreen* pA = Screen("a", {});
  tMLScreen* pB = Screen("b", {});
  tMLGlobalDS* pDS = tMenuLib::GetGlobalDS();
  ASSERT_NE(pDS, nullptr);
  tMLHistory::GoTo(pA, 0, nullptr, true);
  tMLHistory::GoTo(pB, 0, nullptr, true);
  tMLHistory::Prev(true, 1);
  // The values are read after an explicit SetDataStore, which is repeated after each change. Here
  // a is current with b's entry kept ahead of it: next is 1, previous is 0.
  tMLHistory::SetDataStore();
  EXPECT_EQ(pDS->GetInteger(tMLGlobalDS::ID_NEXT), 1);
  EXPECT_EQ(pDS->GetInteger(tMLGlobalDS::ID_PREV), 0);
  // b's entry is still ahead, yet next has to read 0 while the buttons are not allowed. The
  // setting is static, so it is put back for later tests.
  tMenuLib::SetAllowNextPrevButtons(false);
  tMLHistory::SetDataStore();
  EXPECT_EQ(pDS->GetInteger(tMLGlobalDS::ID_NEXT), 0);
  EXPECT_EQ(pDS->GetInteger(tMLGlobalDS::ID_PREV), 0);
  tMenuLib::SetAllowNextPrevButtons(true);

  tMLHistory::Next();
  ExpectMessage("Next screen not re-implimented yet.");
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
}

// ---------------------------------------------------------------------------
// Remembered highlights
// ---------------------------------------------------------------------------

// The global handler of EVENT_OLDHIGHLIGHT: a store attaches a 40-byte block
// when the record has none, a release lets the record's block go; every call
// is counted.
struct tOldHighlightLog {
  // Each call as "<action> <control>", with "null" when the record names no control.
  std::vector<std::string> m_Calls;
  // Blocks handed out by a store minus blocks let go by a release event. A block freed in another
  // way stays counted.
  int32_t m_Blocks = 0;
};
// The handler is a plain function and reaches the running test's local log through this pointer,
// which it uses without a null check.
tOldHighlightLog* s_pOldLog = nullptr;

// The returned pointer becomes the record's data. So a store that finds a block returns the same
// one, a release returns null, and other actions return the data unchanged so that the record
// keeps it.
void* OldHighlightHandler(tMLScreen*, int32_t Action, void* pParam2, void*, void*) {
  auto* pRecord = static_cast<tMLOldHighlight::tEventRecord*>(pParam2);
  const char* pCtrl = pRecord->m_pControl ? pRecord->m_pControl->GetName() : "null";
  s_pOldLog->m_Calls.push_back(std::to_string(Action) + " " + pCtrl);
  switch (Action) {
    case tMLOldHighlight::OLDHIGHLIGHT_STORE:
      if (pRecord->m_pData) return pRecord->m_pData;
      ++s_pOldLog->m_Blocks;
      return tXQMem::Claim(40, XQMEM_NORMAL, __LINE__, "old highlight data");
    case tMLOldHighlight::OLDHIGHLIGHT_RELEASE:
      if (pRecord->m_pData) {
        --s_pOldLog->m_Blocks;
        tXQMem::Release(pRecord->m_pData);
      }
      return nullptr;
    default:
      return pRecord->m_pData;
  }
}

TEST_F(MLOldHighlight, StoreKeepsTheMostRecentRecordRightAfterTheHeadAndClearingReleasesEachOnce) {
  Screen("s", {"p1", "p2", "p3", "c"});
  tOldHighlightLog Log;
  s_pOldLog = &Log;
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_OLDHIGHLIGHT,
                            tMLScreenEventFunc::Create((GroupPath() + "/OldHighlight").c_str(), OldHighlightHandler));
  {
    // The inner scope ends the head's life while the handler and its log are still in place.
    tMLOldHighlight Head;
    Head.Store(0, m_Ctrls["p1"], m_Ctrls["c"]);
    Head.Store(0, m_Ctrls["p2"], m_Ctrls["c"]);
    Head.Store(1, m_Ctrls["p3"], m_Ctrls["c"]);
    ASSERT_NE(Head.m_pNext, nullptr);
    EXPECT_EQ(Head.m_pNext->m_pParent, m_Ctrls["p3"]);
    // p2 already has a record for user 0, so this fourth store moves it to the front without
    // claiming a block, and the count stays at 3.
    Head.Store(0, m_Ctrls["p2"], m_Ctrls["c"]);
    EXPECT_EQ(Head.m_pNext->m_pParent, m_Ctrls["p2"]) << "used again: first after the head";
    EXPECT_EQ(Log.m_Blocks, 3);

    Head.ClearHighlightHistory(-1);
    EXPECT_EQ(Head.m_pNext, nullptr) << "one empty head";
    EXPECT_STREQ(Head.m_HighlightedName[0].GetName(), "");
    int32_t Releases = 0;
    // Action 3 is the release, which is raised without a control.
    for (const std::string& Call : Log.m_Calls) Releases += Call == "3 null";
    EXPECT_EQ(Releases, 3) << "once for each record's data";
    EXPECT_EQ(Log.m_Blocks, 0);
    EXPECT_EQ(Head.m_pData, nullptr);
  }
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_OLDHIGHLIGHT, nullptr);
  s_pOldLog = nullptr;
}

TEST_F(MLOldHighlight, AGoneNameGivesTheParentsFirstHighlightableControl) {
  tMLScreen* pScreen = Screen("s", {"p", "c"});
  tMLBaseControl* pFirst = MakeScreenCtrl("first", m_Ctrls["p"]);
  // The parent itself does not take the highlight: its first child does.
  m_Ctrls["p"]->SetStyle(nullptr, false);
  tOldHighlightLog Log;
  s_pOldLog = &Log;
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_OLDHIGHLIGHT,
                            tMLScreenEventFunc::Create((GroupPath() + "/OldHighlight").c_str(), OldHighlightHandler));
  // This record lives until the test returns, after the handler is gone; its destructor frees the
  // block itself.
  tMLOldHighlight Record;
  Record.Set(0, m_Ctrls["p"], m_Ctrls["c"]);
  EXPECT_EQ(Record.Use(HIGHLIGHTCHANGE_CURSOR, 0), m_Ctrls["c"]);
  // The stored name now matches no control, so the lookup fails and the search under the parent
  // takes over.
  Record.m_HighlightedName[0].SetName("gone");
  // The parent's first control that takes the highlight.
  tMLStyle* pAllow = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("allow", "", false, 1, 60);
  pAllow->SetAcceptHighlight(true);
  pFirst->SetStyle(pAllow, false);
  EXPECT_EQ(Record.Use(HIGHLIGHTCHANGE_CURSOR, 0), pFirst);
  EXPECT_EQ(Record.Use(HIGHLIGHTCHANGE_SCREENCHANGE, 0), pFirst);
  // Set logs action 0, a cursor change 1 and a screen change 2. After the name is gone the event
  // carries the control that was found in its place, not the one stored.
  EXPECT_EQ(Log.m_Calls, (std::vector<std::string>{"0 c", "1 c", "1 first", "2 first"}));
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_OLDHIGHLIGHT, nullptr);
  s_pOldLog = nullptr;
  // The control lets go of the style before the test releases it.
  pFirst->SetStyle(nullptr, false);
  pAllow->Release();
  (void)pScreen;
}

// A screen left with nothing highlighted (the title) keeps its game data
// all the same, and using the record tells the screen so, with no control:
// the camera the data holds is restored when the player comes back.
TEST_F(MLOldHighlight, ARecordWithoutAHighlightGivesNothingButStillTellsTheScreen) {
  tMLScreen* pScreen = Screen("s", {"p"});
  tOldHighlightLog Log;
  s_pOldLog = &Log;
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_OLDHIGHLIGHT,
                            tMLScreenEventFunc::Create((GroupPath() + "/OldHighlight").c_str(), OldHighlightHandler));
  {
    tMLOldHighlight Record;
    Record.Set(0, m_Ctrls["p"], nullptr);
    EXPECT_EQ(Record.Use(HIGHLIGHTCHANGE_SCREENCHANGE, 0), nullptr);
    EXPECT_EQ(Log.m_Calls, (std::vector<std::string>{"0 null", "2 null"}));
    EXPECT_NE(Record.m_pData, nullptr) << "the data is kept";
  }
  // The destructor raises no release event, so the handler never counts the block down; 1 is the
  // expected value here, not a leak.
  EXPECT_EQ(Log.m_Blocks, 1) << "the record's destructor frees its block without the screen";
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_OLDHIGHLIGHT, nullptr);
  s_pOldLog = nullptr;
  (void)pScreen;
}

TEST_F(MLOldHighlight, CopyFromReusesItsOwnBlockWhenTheSizesMatch) {
  tMLOldHighlight From;
  From.m_pData = tXQMem::Claim(40, XQMEM_NORMAL, __LINE__, "from");
  std::memset(From.m_pData, 0x5A, 40);
  tMLOldHighlight To;
  To.m_pData = tXQMem::Claim(40, XQMEM_NORMAL, __LINE__, "to");
  // Keeping its own block means the two records never share one, which both would otherwise free.
  // Byte 39 is the last of the 40, so finding the pattern there shows that the copy reaches the
  // end.
  void* pOwn = To.m_pData;
  To.CopyFrom(&From);
  EXPECT_EQ(To.m_pData, pOwn);
  EXPECT_EQ(static_cast<unsigned char*>(To.m_pData)[39], 0x5A);
}

}  // namespace

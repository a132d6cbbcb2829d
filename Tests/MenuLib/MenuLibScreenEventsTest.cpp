// The screen as an asset and an event target: the event slots and their
// references, the screen's and the global handler's answers, the frame's
// event order, lookup, registration, construction and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MenuLib/MLHistory.h"
#include "MenuLibTestSupport.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "QFText/QFText.h"
#include "QFWorld/QFWorld.h"
#include "Support/Fakes/FakeMenuNeighbours.h"
#include "TextTableWriter.h"
#include "XQMem/XQMem.h"

namespace {

// Adds nothing to the fixture, so each test here starts from its SetUp and ends with its TearDown,
// with its own group, screens and empty stack.
class MenuLibScreenEvents : public MenuLibFixture {};

// The expected log lines in these tests begin with a name out of this table, so a name in the
// wrong place would also garble every check that reads the log.
TEST_F(MenuLibScreenEvents, TheEventNamesAreInEventOrder) {
  const char* const Expected[] = {"PreFrame",    "PostReadInput", "OpenScreen",      "OpenScreenPostUpdate",
                                  "GainFocus",   "LoseFocus",     "CloseScreen",     "PostRender",
                                  "PostScreenReady", "PreRender", "PreRender2D",     "HighlightChange",
                                  "OldHighlight", "Editor",       "MouseHighlight"};
  // An event added without a name here stops the build, before the loop could read past the end of
  // Expected.
  static_assert(sizeof(Expected) / sizeof(Expected[0]) == tMenuLib::EVENT_NUMEVENTS);
  for (int32_t i = 0; i < tMenuLib::EVENT_NUMEVENTS; ++i) EXPECT_STREQ(tMenuLib::s_pEventNames[i], Expected[i]);
}

// Both handlers run in every row that has them. The screen's answer decides only what CallEvent
// returns, and null counts as no answer: 11 with 22 gives 11, 0 with 22 gives 22.
TEST_F(MenuLibScreenEvents, TheScreensAnswerWinsAndTheGlobalHandlerRunsAfterIt) {
  struct tRow {
    const char* m_pWhat;
    bool m_bScreenHandler;
    intptr_t m_ScreenAnswer;
    bool m_bGlobalHandler;
    intptr_t m_GlobalAnswer;
    intptr_t m_Expected;
  };
  const tRow Rows[] = {
      {"both answer", true, 11, true, 22, 11},
      {"the screen answers null", true, 0, true, 22, 22},
      {"no screen handler", false, 0, true, 22, 22},
      {"no global handler", true, 11, false, 0, 11},
      {"no handler at all", false, 0, false, 0, 0},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_pWhat);
    tMLScreen* pScreen = MakeScreen("a", true);
    // A row without a handler leaves the slot null. The answers set below are then stored under a
    // key that nothing looks up, so they can be set for every row.
    if (r.m_bScreenHandler) RecordEvents(pScreen, {tMenuLib::EVENT_GAINFOCUS});
    if (r.m_bGlobalHandler) RecordGlobalEvents({tMenuLib::EVENT_GAINFOCUS});
    MenuLibTest_SetAnswer(pScreen, tMenuLib::EVENT_GAINFOCUS, Ptr(r.m_ScreenAnswer));
    MenuLibTest_SetAnswer(nullptr, tMenuLib::EVENT_GAINFOCUS, Ptr(r.m_GlobalAnswer));
    EXPECT_EQ(pScreen->CallEvent(tMenuLib::EVENT_GAINFOCUS, 5, Ptr(6), Ptr(7)), Ptr(r.m_Expected));
    // The global handler is given the same screen and parameters as the screen's own, so its line
    // differs only by the prefix, and it comes second even when its answer is not used.
    std::vector<std::string> Expected;
    if (r.m_bScreenHandler) Expected.push_back("GainFocus a 5 6 7");
    if (r.m_bGlobalHandler) Expected.push_back("Global GainFocus a 5 6 7");
    EXPECT_EQ(FakeMenu_Log(), Expected);
    // Each row needs a fresh fixture. Otherwise the global handler of the first row would still be
    // set in "no global handler" and add a line to the log.
    TearDown();
    SetUp();
  }
}

TEST_F(MenuLibScreenEvents, ASlotHoldsOneReferenceOnItsFunction) {
  tMLScreen* pScreen = MakeScreen("a", true);
  tMLScreenEventFunc* pFirst = MenuLibTest_RecordingFunc(GroupPath() + "/First", tMenuLib::EVENT_PREFRAME);
  tMLScreenEventFunc* pSecond = MenuLibTest_RecordingFunc(GroupPath() + "/Second", tMenuLib::EVENT_PREFRAME);
  // Creating the function may already leave references on it, so the checks compare with the count
  // found here and not with a fixed number.
  const int32_t First = pFirst->GetReferenceCount();
  const int32_t Second = pSecond->GetReferenceCount();
  pScreen->SetScreenEvent(tMenuLib::EVENT_PREFRAME, pFirst);
  EXPECT_EQ(pFirst->GetReferenceCount(), First + 1);
  pScreen->SetScreenEvent(tMenuLib::EVENT_PREFRAME, pSecond);
  EXPECT_EQ(pFirst->GetReferenceCount(), First) << "replacing releases the first function's reference";
  EXPECT_EQ(pSecond->GetReferenceCount(), Second + 1);
  EXPECT_EQ(pScreen->GetScreenEvent(tMenuLib::EVENT_PREFRAME), pSecond);
  // The slot already holds pSecond. Whatever is added and released on the way, the count has to
  // end where it began, at Second + 1.
  pScreen->SetScreenEvent(tMenuLib::EVENT_PREFRAME, pSecond);
  EXPECT_EQ(pSecond->GetReferenceCount(), Second + 1) << "setting the same function again keeps one reference";
  pScreen->SetScreenEvent(tMenuLib::EVENT_PREFRAME, nullptr);
  EXPECT_EQ(pSecond->GetReferenceCount(), Second);

  // The global table follows the same rule as a screen's slots: one reference taken on setting,
  // given back on clearing.
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_EDITOR, pFirst);
  EXPECT_EQ(tMLScreen::GetGlobalEvent(tMenuLib::EVENT_EDITOR), pFirst);
  EXPECT_EQ(pFirst->GetReferenceCount(), First + 1);
  tMLScreen::SetGlobalEvent(tMenuLib::EVENT_EDITOR, nullptr);
  EXPECT_EQ(pFirst->GetReferenceCount(), First);
  // Events outside the table are ignored.
  pScreen->SetScreenEvent(static_cast<tMenuLib::tEvents>(tMenuLib::EVENT_NUMEVENTS), pFirst);
  // The two values used here, -1 and EVENT_NUMEVENTS, lie directly outside the two ends of the
  // table, where an off-by-one in the range check would show.
  EXPECT_EQ(pScreen->GetScreenEvent(static_cast<tMenuLib::tEvents>(-1)), nullptr);
  EXPECT_EQ(pScreen->CallEvent(static_cast<tMenuLib::tEvents>(tMenuLib::EVENT_NUMEVENTS), 0, nullptr, nullptr),
            nullptr);
  // The set outside the table must not have taken a reference either, since no slot would ever
  // release it.
  EXPECT_EQ(pFirst->GetReferenceCount(), First);
}

// The screens are opened as c, b, a, so the order in the log can only be the stack's, from the
// bottom up, and not that of their names or creation. Screen b is open but has no handler and
// leaves no line.
TEST_F(MenuLibScreenEvents, FireEventCallsTheOpenScreensThenTheGlobalHandlerOnce) {
  tMLScreen* pA = MakeScreen("a", true);
  tMLScreen* pB = MakeScreen("b", false);
  tMLScreen* pC = MakeScreen("c", true);
  RecordEvents(pA, {tMenuLib::EVENT_PREFRAME});
  RecordEvents(pC, {tMenuLib::EVENT_PREFRAME});
  RecordGlobalEvents({tMenuLib::EVENT_PREFRAME});
  m_pLib->InsertScreen(pC, tMLScreen::INSERT_LAST, false);
  m_pLib->InsertScreen(pB, tMLScreen::INSERT_LAST, false);
  m_pLib->InsertScreen(pA, tMLScreen::INSERT_LAST, false);
  // Opening c and a has already logged the work on their roots, which would otherwise stand before
  // the event lines.
  FakeMenu_ClearLog();
  m_pLib->FireEvent(tMenuLib::EVENT_PREFRAME);
  // The global handler runs once for the whole stack and not once per screen, which is why it gets
  // a null screen here, unlike in CallEvent.
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"PreFrame c 0 0 0", "PreFrame a 0 0 0",
                                                      "Global PreFrame null 0 0 0"}));
}

// The screen is never opened: PostRender raises the event on the screen itself and needs no place
// in the stack.
TEST_F(MenuLibScreenEvents, PostRenderRaisesItsEvent) {
  tMLScreen* pScreen = MakeScreen("a", true);
  RecordEvents(pScreen, {tMenuLib::EVENT_POSTRENDER});
  pScreen->PostRender();
  EXPECT_EQ(FakeMenu_Log(), (std::vector<std::string>{"PostRender a 0 0 0"}));
}

TEST_F(MenuLibScreenEvents, ANewScreenHasItsDefaults) {
  tMLScreen* pScreen = MakeScreen("fresh", false);
  EXPECT_EQ(pScreen->GetTypeID(), tMLScreen::TypeID);
  EXPECT_STREQ(pScreen->GetType()->GetName(), "MLScreen");
  EXPECT_EQ(pScreen->GetInsertPosition(), tMLScreen::INSERT_CURRENT);
  EXPECT_EQ(pScreen->GetLeaveOption(), tMLScreen::LEAVE_REMOVE);
  EXPECT_EQ(pScreen->GetScale(), 1.0f);
  EXPECT_EQ(pScreen->GetScreenSpace(), 0.0f);
  EXPECT_FALSE(pScreen->GetLockCamera());
  EXPECT_EQ(pScreen->GetDefCameraDist(), 0.0f);
  EXPECT_EQ(pScreen->m_UpdateFlags, static_cast<uint32_t>(tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME));
  EXPECT_FALSE(pScreen->GetDontClearHighlightHistoryOnGoto());
  EXPECT_EQ(pScreen->GetRoot(), nullptr);
  EXPECT_FALSE(pScreen->IsLoaded());
  // The highlight is kept per user, so each user's pair has to start out empty.
  for (int32_t User = 0; User < tMenuLib::MAXUSERS; ++User) {
    EXPECT_EQ(pScreen->GetHighlighted(User), nullptr);
    EXPECT_EQ(pScreen->GetHighlightedBeforeMouseOver(User), nullptr);
  }
  for (const auto& rRow : pScreen->m_pEvents)
    for (const tMLScreenEventFunc* pSlot : rRow) EXPECT_EQ(pSlot, nullptr);
  EXPECT_EQ(pScreen->m_OldHighlight.m_pParent, nullptr);
  EXPECT_EQ(pScreen->m_OldHighlight.m_HighlightLinkNum[3], -1);

  // Its world node, found or made under its name, has flags 16 and a
  // bounding box of the same name as its process object.
  tQFWorldNode_List* pNode = pScreen->GetWorldNode();
  ASSERT_NE(pNode, nullptr);
  EXPECT_STREQ(pNode->GetName(), "fresh");
  EXPECT_EQ(pNode->GetFlags(), 16u);
  ASSERT_NE(pNode->GetQFWorldProcessAPI(), nullptr);
  ASSERT_NE(pNode->GetQFWorldProcessAPI()->GetAsset(), nullptr);
  EXPECT_EQ(pNode->GetQFWorldProcessAPI()->GetAsset()->GetTypeID(), tQFWorldAPI_BoundingBox::TypeID);
  EXPECT_STREQ(pNode->GetQFWorldProcessAPI()->GetAsset()->GetName(), "fresh");

  pScreen->SetScale(2.0f);
  EXPECT_EQ(pScreen->GetScale(), 2.0f);
  // The scale is not only stored in the screen but written through to the locator of its world
  // node.
  EXPECT_EQ(pNode->GetLocator().GetScale()->X, 2.0f);
  // Setting a screen space of 300 also turns the camera lock on, which was off with the default of
  // 0.
  pScreen->SetScreenSpace(300.0f);
  EXPECT_TRUE(pScreen->GetLockCamera());
  pScreen->SetDontClearHighlightHistoryOnGoto(true);
  EXPECT_TRUE(pScreen->GetDontClearHighlightHistoryOnGoto());
}

// The area and origin are copied into statics when a screen is constructed, so both have to be set
// before MakeScreen. The values are cut toward zero: a top of -742.5 becomes -742, where rounding
// down would give -743, and the height of 743 + 742.5 = 1485.5 becomes 1485.
TEST_F(MenuLibScreenEvents, TheMenuAreaIsTakenWhenAScreenIsMade) {
  const tQF2DBox Saved = tMLScreen::m_sTRCScreen;
  const tQF2DCoord SavedOrigin = *QF2D_GetOrigin();
  tMLScreen::m_sTRCScreen.Set(-960.0f, -742.5f, 960.0f, 743.0f);
  QF2D_SetOrigin(12.0f, 34.0f);
  MakeScreen("area", false);
  EXPECT_EQ(tMLScreen::m_sScreenX, -960);
  EXPECT_EQ(tMLScreen::m_sScreenY, -742);
  EXPECT_EQ(tMLScreen::m_sScreenW, 1920);
  EXPECT_EQ(tMLScreen::m_sScreenH, 1485);
  EXPECT_EQ(tMLScreen::m_sDefaultOrigin.X, 12.0f);
  EXPECT_EQ(tMLScreen::m_sDefaultOrigin.Y, 34.0f);
  // These values are shared by the whole process and the fixture's TearDown does not reset them,
  // so the test puts them back itself.
  tMLScreen::m_sTRCScreen = Saved;
  QF2D_SetOrigin(SavedOrigin.X, SavedOrigin.Y);
}

// Every successful Find hands the caller a reference that has to be given back, whether the screen
// was already there or was made by the call.
TEST_F(MenuLibScreenEvents, FindAddsAReferenceAndMakesAPlaceholderOnlyWhenAsked) {
  tMLScreen* pScreen = MakeScreen("found", true);
  const int32_t Refs = pScreen->GetReferenceCount();
  tMLScreen* pFound = tMLScreen::Find((GroupPath() + "/FOUND").c_str(), false);
  EXPECT_EQ(pFound, pScreen) << "names compare without regard to case";
  EXPECT_EQ(pScreen->GetReferenceCount(), Refs + 1);
  pFound->DecRef();

  EXPECT_EQ(tMLScreen::Find((GroupPath() + "/missing").c_str(), false), nullptr);
  tMLScreen* pPlaceholder = tMLScreen::Find((GroupPath() + "/missing").c_str(), true);
  ASSERT_NE(pPlaceholder, nullptr);
  // The only reference on a placeholder is the one Find gave to the caller. It has a world node
  // like any other screen, but no root.
  EXPECT_EQ(pPlaceholder->GetReferenceCount(), 1);
  EXPECT_EQ(pPlaceholder->GetRoot(), nullptr);
  EXPECT_NE(pPlaceholder->GetWorldNode(), nullptr);
  tMLScreen* pAgain = tMLScreen::Find((GroupPath() + "/missing").c_str(), true);
  EXPECT_EQ(pAgain, pPlaceholder);
  // The second Find raised the count to 2 and this brings it back to 1, so the Release below drops
  // the last reference and the name can no longer be found.
  pAgain->DecRef();
  pPlaceholder->Release();
  EXPECT_EQ(tMLScreen::Find((GroupPath() + "/missing").c_str(), false), nullptr) << "released with its last reference";
}

TEST_F(MenuLibScreenEvents, ASecondScreenOfANameIsReportedAndRegisteredAllTheSame) {
  MakeScreen("twice", false);
  // Anything reported while making the first screen is dropped, so the message looked for below
  // can only come from the second.
  m_Asserts.Clear();
  tMLScreen* pSecond = MakeScreen("twice", false);
  ExpectMessage("Screen name already exists");
  // The duplicate name is reported but does not stop the registration: the second screen still
  // belongs to a group and has its one reference.
  EXPECT_NE(pSecond->GetGroup(), nullptr);
  EXPECT_EQ(pSecond->GetReferenceCount(), 1);
}

TEST_F(MenuLibScreenEvents, DestructionClearsTheRootScreenAndLetsGoOfTheWorldNode) {
  tQFAssetPool::SetGroup(GroupPath().c_str());
  // Made directly and not through MakeScreen, because the test releases the screen itself and the
  // fixture would release it a second time in TearDown.
  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen("gone", false, true);
  // The node hangs in the menu world and the root screen pointer is set by hand, so the destructor
  // has both to undo. A pointer left behind would refer to a deleted screen.
  tMenuLib::Get()->AddNode(pScreen->GetWorldNode());
  tMLScreen::m_spRootScreen = pScreen;
  const std::string NodePath = GroupPath() + "/gone";
  pScreen->Release();
  EXPECT_EQ(tMLScreen::m_spRootScreen, nullptr);
  EXPECT_EQ(tQFAssetPool::Find<tQFWorldNode_List>(NodePath.c_str()), nullptr);
  EXPECT_EQ(tQFAssetPool::Find<tQFWorldAPI_BoundingBox>(NodePath.c_str()), nullptr);
  tQFWorldNode_List* pRoot = tMenuLib::GetWorldRoot();
  // Besides being gone from the asset pool, the node must no longer be among the children of the
  // world root.
  for (tQFWorldNode_Base* p = pRoot->GetFirst(); p; p = pRoot->GetNext()) EXPECT_STRNE(p->GetName(), "gone");
}

TEST_F(MenuLibScreenEvents, SetMainTextLooksUpEveryControlsTextsAgain) {
  // One control in the test's group and one two groups further down.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLBaseControl* pLabel =
      new (XQMEM_NORMAL, __LINE__, __FILE__) tMLBaseControl("label", nullptr, tMLBaseControl::TEXT, true);
  tMLBaseControl* pDeep = new (XQMEM_NORMAL, __LINE__, __FILE__)
      tMLBaseControl((GroupPath() + "/Inner/Most/deep").c_str(), nullptr, tMLBaseControl::BUTTON, true);
  // The ids are row numbers in the table built below: 0 is "Play", 1 is "Start a game" and 2 is
  // "Options". The sub text id of pDeep is left as constructed, which yields no text.
  pLabel->m_TextID = 0;
  pLabel->m_SubTextID = 1;
  pDeep->m_TextID = 2;
  // A screen in the same group as the label, so the pass over the groups also meets an asset that
  // is not a control.
  MakeScreen("notacontrol", true);
  tQFText* pBefore = tMLScreen::GetMainText();
  std::vector<uint8_t> Bytes;
  std::string Error;
  ASSERT_TRUE(TextTable_Build("label\tPlay\nsub\tStart a game\ndeep\tOptions\n", Bytes, Error)) << Error;
  tQFText Table{0, 0};
  ASSERT_TRUE(Table.GetStringTable().LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), "main.dat"));
  tMLScreen::SetMainText(&Table);
  EXPECT_EQ(tMLScreen::GetMainText(), &Table);
  EXPECT_STREQ(pLabel->GetText(), "Play");
  EXPECT_STREQ(pLabel->GetSubText(), "Start a game");
  EXPECT_STREQ(pDeep->GetText(), "Options");
  EXPECT_EQ(pDeep->GetSubText(), nullptr) << "no sub text id";
  // Table is a local object, so the former main text has to be back in place before the test ends
  // and Table is destroyed.
  tMLScreen::SetMainText(pBefore);
  pLabel->Release();
  pDeep->Release();
}

}  // namespace

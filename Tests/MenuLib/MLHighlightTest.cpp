// A screen's highlight: SetHighlight's focus, states, links, events and
// virtual cursor; CheckHighlight's search for a neighbour; ResetHighlight;
// the pointer's highlight (MouseOver) and the return to the buttons'
// control; users outside 0-3.  Trees come from descriptions the tests write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MenuLib.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuStackTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

// Styles and a root with three buttons, the middle one inside a panel, and
// a control only the pointer reaches.
const char* const HIGHLIGHT_TREE =
    "<style Id='b' AcceptHighlight='true' Pad='4'/>"
    "<style Id='bx' AcceptHighlight='true' Pad='4'/>"
    "<style Id='mo' AcceptHighlight='true' MouseOnly='true'/>"
    "<style Id='plain'/>"
    "<basectrl Id='croot' Style='plain'>"
    "  <basectrl Id='x' Style='bx'/>"
    "  <basectrl Id='panel' Style='plain'>"
    "    <basectrl Id='y' Style='b'/>"
    "  </basectrl>"
    "  <basectrl Id='z' Style='b'/>"
    "  <basectrl Id='m' Style='mo'/>"
    "</basectrl>";

class MLHighlight : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    Load(HIGHLIGHT_TREE);
    RecordSelects();
    RecordHighlightChanges();
    m_Saved = m_pLib->m_NumActiveUsers;
    m_pLib->m_NumActiveUsers = 2;
  }
  void TearDown() override {
    m_pLib->m_NumActiveUsers = m_Saved;
    InteractionFixture::TearDown();
  }
  int32_t m_Saved = 0;
};

TEST_F(MLHighlight, SetHighlightAppliesLinksOnlyOnAChangeAndTellsTheScreenThenTheGlobalHandler) {
  tMLBaseControl* pX = C("x");
  pX->m_NumLinks = 3;
  struct tCase {
    int32_t m_Link;
    int8_t m_Before;
    int8_t m_After;
  };
  // 0 keeps the control's link, -1 clears it, another sets it.
  for (const tCase& r : {tCase{0, 1, 1}, tCase{-1, 1, -1}, tCase{2, -1, 2}}) {
    m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, nullptr, -1, false);
    pX->m_HighlightedLink = r.m_Before;
    Log().clear();
    m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_SHORTCUT, pX, r.m_Link, false);
    EXPECT_EQ(pX->GetHighlightedLink(), r.m_After) << r.m_Link;
    EXPECT_EQ(Log(), (std::vector<std::string>{"screen 3 x 0", "global 3 x 0"})) << r.m_Link;
    EXPECT_EQ(pX->GetState(), OVER);
    EXPECT_EQ(m_pScreen->GetHighlightedBeforeMouseOver(0), pX);
  }
  // The same control again: no event, and the link is not applied.
  Log().clear();
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pX, 1, false);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(pX->GetHighlightedLink(), 2);
  pX->m_NumLinks = 0;
}

TEST_F(MLHighlight, AControlTwoUsersHighlightStaysOverWhenOneLeavesAndTheHeldControlGoesBackToNormal) {
  tMLBaseControl* pX = C("x");
  tMLBaseControl* pZ = C("z");
  m_pScreen->SetHighlight(-1, HIGHLIGHTCHANGE_CURSOR, pX, -1, false);
  EXPECT_EQ(m_pScreen->GetHighlighted(0), pX);
  EXPECT_EQ(m_pScreen->GetHighlighted(1), pX);
  m_pScreen->SetHighlight(1, HIGHLIGHTCHANGE_CURSOR, pZ, -1, false);
  EXPECT_EQ(pX->GetState(), OVER) << "user 0 still highlights it";
  EXPECT_EQ(pZ->GetState(), OVER);

  // User 1 holds z down; moving away lets go of it.
  pZ->SetState(CLICKED);
  tMLScreen::m_spSelectDown[1] = pZ;
  m_pScreen->m_pScrollingBar[0][1] = pX;
  m_pScreen->SetHighlight(1, HIGHLIGHTCHANGE_CURSOR, nullptr, -1, false);
  EXPECT_EQ(pZ->GetState(), NORMAL);
  EXPECT_EQ(tMLScreen::m_spSelectDown[1], nullptr);
  EXPECT_EQ(m_pScreen->m_pScrollingBar[0][1], nullptr);
  // A disabled control stays disabled.
  pX->SetState(DISABLED);
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pZ, -1, false);
  EXPECT_EQ(pX->GetState(), DISABLED);
}

TEST_F(MLHighlight, FocusIsLostThenGainedUpTheGainFocusAncestorsNearestFirst) {
  C("croot")->SetGainFocus(true);
  C("panel")->SetGainFocus(true);
  C("y")->SetGainFocus(true);
  C("x")->SetGainFocus(true);
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, C("y"), -1, false);
  Log().clear();
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, C("x"), -1, false);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "select y 6 0 null", "select panel 6 0 null", "select croot 6 0 null",  // lost
                       "select x 5 0 croot", "select croot 5 0 croot",                         // gained
                       "screen 7 x 0", "global 7 x 0"}));
}

TEST_F(MLHighlight, TheVirtualCursorGoesToTheInternalCentreOrTheHighlightedLink) {
  Place("croot", 0, 0, 640, 480);
  Place("x", 100, 50, 60, 30);
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, C("x"), -1, true);
  // 100 + 4 + (60 - 8) / 2, 50 + 4 + (30 - 8) / 2.
  EXPECT_EQ(m_pScreen->m_VCursorX[0], 130);
  EXPECT_EQ(m_pScreen->m_VCursorY[0], 65);
  EXPECT_TRUE(tMLScreen::m_sResetCursor);
  EXPECT_FLOAT_EQ(C("x")->GetCentreX(), 130.0f);

  // Without the update the cursor stays.
  m_pScreen->m_VCursorX[0] = 7;
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, C("z"), -1, false);
  EXPECT_EQ(m_pScreen->m_VCursorX[0], 7);
  // A dragged scroll bar moves only the cursor's y, to its thumb.
  m_pScreen->m_pScrollingBar[0][0] = C("x");
  m_pScreen->SetCursor(0, true, true);
  EXPECT_EQ(m_pScreen->m_VCursorX[0], 7);
  EXPECT_EQ(m_pScreen->m_VCursorY[0], C("x")->GetScrollThumbCentre());
  m_pScreen->m_pScrollingBar[0][0] = nullptr;
}

// ---------------------------------------------------------------------------
// CheckHighlight
// ---------------------------------------------------------------------------
TEST_F(MLHighlight, CheckHighlightFindsTheNearestNeighbourClimbingPastHiddenAncestors) {
  struct tCase {
    const char* m_pWhat;
    const char* m_pFrom;
    void (*m_pSet)(MLHighlight* pTest);
    const char* m_pFound;
  };
  const tCase Cases[] = {
      {"the previous sibling before the next", "panel", nullptr, "x"},
      {"the next when no previous accepts", "x", nullptr, "y"},
      {"a hidden parent: from its highest hidden ancestor", "y",
       [](MLHighlight* p) { p->C("panel")->SetVisible(false); }, "x"},
      {"a shortcut sibling is skipped", "panel",
       [](MLHighlight* p) { p->C("x")->GetStyle()->SetShortCut(tMLStyle::SHORTCUT_BUTTON1); }, "z"},
      {"an area of the area button is not", "panel",
       [](MLHighlight* p) {
         p->C("x")->GetStyle()->SetShortCut(tMLStyle::SHORTCUT_BUTTON4);
         p->C("x")->GetStyle()->SetShortCutAction(tMLStyle::SHORTCUTACTION_AREA);
       },
       "x"},
      {"nothing found removes the highlight", "x",
       [](MLHighlight* p) {
         p->C("y")->SetVisible(false);
         p->C("z")->SetDisabled(true);
       },
       nullptr},
  };
  for (const tCase& r : Cases) {
    if (r.m_pSet) r.m_pSet(this);
    tMLBaseControl* pFrom = C(r.m_pFrom);
    tMLBaseControl* pHigh = pFrom == C("panel") ? C("y") : pFrom;
    m_pScreen->m_pHighlighted[0] = pHigh;
    Log().clear();
    m_pScreen->CheckHighlight(0, pFrom, nullptr);
    EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), r.m_pFound ? r.m_pFound : "null") << r.m_pWhat;
    EXPECT_EQ(Log().back(), std::string("global 0 ") + (r.m_pFound ? r.m_pFound : "null") + " 0") << r.m_pWhat;
    // Back to the tree as written.
    C("panel")->SetVisible(true);
    C("y")->SetVisible(true);
    C("z")->SetDisabled(false);
    C("x")->GetStyle()->SetShortCut(tMLStyle::SHORTCUT_NONE);
    C("x")->GetStyle()->SetShortCutAction(tMLStyle::SHORTCUTACTION_NONE);
  }
  // A highlight outside the control is left alone.
  m_pScreen->m_pHighlighted[0] = C("z");
  m_pScreen->CheckHighlight(-1, C("panel"), nullptr);
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("z"));
}

TEST_F(MLHighlight, CheckHighlightWithoutAControlReportsAndChangesNothing) {
  m_pScreen->m_pHighlighted[0] = C("x");
  Log().clear();
  m_pScreen->CheckHighlight(-1, nullptr, nullptr);
  ExpectMessage("pCtrl");
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("x"));
  EXPECT_TRUE(Log().empty());
}

#if !ORBIAN_RELEASE_BUILD
TEST_F(MLHighlight, ResetHighlightTakesTheRememberedOrFirstControlAsAScreenChange) {
  m_pScreen->m_pHighlightBeforeMouseOver[0] = C("z");
  Log().clear();
  m_pScreen->ResetHighlight(0);
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("x"));
  EXPECT_EQ(m_pScreen->GetHighlightedBeforeMouseOver(0), C("x"));
  EXPECT_EQ(Log(), (std::vector<std::string>{"screen 1 x 0", "global 1 x 0"}));
  EXPECT_EQ(m_pLib->GetLastHighlightChangeTime(0), QFSys_GetTime());
}
#endif

// ---------------------------------------------------------------------------
// The pointer's highlight
// ---------------------------------------------------------------------------
TEST_F(MLHighlight, MouseOverTakesTheHighlightUnlessVetoedAndMouseOnlyControlsKeepTheReturnTarget) {
  tMLBaseControl* pX = C("x");
  tMLBaseControl* pZ = C("z");
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pX, -1, false);
  Log().clear();
  EXPECT_TRUE(m_pScreen->MouseOver(0, pZ));
  EXPECT_EQ(Log(), (std::vector<std::string>{"screen 8 z 0", "global 8 z 0"}));
  EXPECT_EQ(m_pScreen->GetHighlightedBeforeMouseOver(0), pZ) << "a control the buttons reach";
  EXPECT_TRUE(m_pScreen->MouseOver(0, pZ)) << "already there";

  // A mouse-only control: the buttons' control stays the return target, and
  // the buttons bring the highlight back there.
  EXPECT_TRUE(m_pScreen->MouseOver(0, C("m")));
  EXPECT_EQ(m_pScreen->GetHighlighted(0), C("m"));
  EXPECT_EQ(m_pScreen->GetHighlightedBeforeMouseOver(0), pZ);
  Log().clear();
  m_pScreen->ReceivedDigitalInput(0);
  EXPECT_EQ(m_pScreen->GetHighlighted(0), pZ);
  EXPECT_EQ(Log(), (std::vector<std::string>{"screen 7 z 0", "global 7 z 0"}));
  Log().clear();
  m_pScreen->ReceivedDigitalInput(0);
  EXPECT_TRUE(Log().empty()) << "already the buttons' control";
  // From a mouse-only control with an empty return target, none is kept.
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, nullptr, -1, false);
  EXPECT_TRUE(m_pScreen->MouseOver(0, C("m")));
  EXPECT_EQ(m_pScreen->GetHighlightedBeforeMouseOver(0), nullptr);
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, pZ, -1, false);

  // The handler's answer vetoes.
  RecordEvents(m_pScreen, {tMenuLib::EVENT_MOUSEHIGHLIGHT});
  MenuLibTest_SetAnswer(m_pScreen, tMenuLib::EVENT_MOUSEHIGHLIGHT, this);
  EXPECT_FALSE(m_pScreen->MouseOver(0, pX));
  EXPECT_EQ(m_pScreen->GetHighlighted(0), pZ);
  MenuLibTest_SetAnswer(m_pScreen, tMenuLib::EVENT_MOUSEHIGHLIGHT, nullptr);
}

// A handler (the main menu's) answers the item that owns the part under the
// pointer: that item takes the highlight.  Read as a veto, the answer would
// leave the item unreachable by the pointer.
TEST_F(MLHighlight, AMouseHighlightAnswerNamingTheControlOrAnAncestorTakesTheHighlight) {
  struct tCase {
    const char* m_pAnswer;  // null: the fixture itself, no control at all
    bool m_bTaken;
    const char* m_pHighlight;
  };
  const tCase Cases[] = {
      {"panel", true, "panel"},  // the pointed control's ancestor
      {"y", true, "y"},          // the pointed control itself
      {"croot", true, "croot"},  // the root is an ancestor too
      {"z", false, "x"},         // another control: a veto
      {nullptr, false, "x"},     // not a control: a veto
  };
  RecordEvents(m_pScreen, {tMenuLib::EVENT_MOUSEHIGHLIGHT});
  for (const tCase& r : Cases) {
    m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, C("x"), -1, false);
    void* pAnswer = r.m_pAnswer ? static_cast<void*>(C(r.m_pAnswer)) : static_cast<void*>(this);
    MenuLibTest_SetAnswer(m_pScreen, tMenuLib::EVENT_MOUSEHIGHLIGHT, pAnswer);
    EXPECT_EQ(m_pScreen->MouseOver(0, C("y")), r.m_bTaken) << (r.m_pAnswer ? r.m_pAnswer : "none");
    EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), r.m_pHighlight) << (r.m_pAnswer ? r.m_pAnswer : "none");
  }
  MenuLibTest_SetAnswer(m_pScreen, tMenuLib::EVENT_MOUSEHIGHLIGHT, nullptr);
}

// The pointer moving on while select is held keeps the control held down
// (a plain highlight change would drop it, and a release over another
// control could then never drag onto it), and keeps the link the hit test
// lit (-1 would put it out).
TEST_F(MLHighlight, MouseOverKeepsTheHeldControlAndTheLinkTheHitTestChose) {
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, C("x"), -1, false);
  tMLScreen::m_spSelectDown[0] = C("x");
  ASSERT_TRUE(m_pScreen->MouseOver(0, C("z")));
  EXPECT_EQ(tMLScreen::GetDragging(0), C("x"));
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, C("y"), -1, false);
  EXPECT_EQ(tMLScreen::GetDragging(0), nullptr) << "a highlight change other than the pointer's ends the press";

  tMLBaseControl* pX = C("x");
  pX->m_NumLinks = 3;
  pX->m_HighlightedLink = 2;
  ASSERT_TRUE(m_pScreen->MouseOver(0, pX));
  EXPECT_EQ(pX->GetHighlightedLink(), 2);
  pX->m_NumLinks = 0;
}

TEST_F(MLHighlight, AReloadedScreenKeepsNoPointerToItsControls) {
  m_pScreen->SetHighlight(0, HIGHLIGHTCHANGE_CURSOR, C("x"), -1, false);
  tMLScreen::m_spCurrentShortCutOpenArea = C("panel");
  tMLScreen::m_spSelectDown[0] = C("z");
  // The screen is the root screen: its reload opens the asset browser.
  MenuStack_ReloadRootScreen(m_pScreen);
  EXPECT_EQ(tMLScreen::m_spCurrentShortCutOpenArea, nullptr);
  EXPECT_EQ(tMLScreen::m_spSelectDown[0], nullptr);
  EXPECT_EQ(m_pScreen->GetHighlighted(0), nullptr);
  EXPECT_EQ(m_pScreen->GetHighlightedBeforeMouseOver(0), nullptr);
}

class MLHighlightMemory : public InteractionFixture {};

TEST_F(MLHighlightMemory, AHundredFramesOfAMovingPointerOverTwoHundredControlsClaimNothing) {
  std::string Body = "<style Id='b' AcceptHighlight='true'/><basectrl Id='croot' Style='b'>";
  for (int32_t i = 0; i < 200; ++i) Body += "<basectrl Id='c" + std::to_string(i) + "' Style='b'/>";
  Load(Body + "</basectrl>");
  Place("croot", 0, 0, 640, 480);
  for (int32_t i = 0; i < 200; ++i)
    Place("c" + std::to_string(i), static_cast<int16_t>((i % 20) * 30), static_cast<int16_t>((i / 20) * 30), 30, 30);
  Update(KPAD_BUTTON_2);
  Update(KPAD_BUTTON_2);
  // Any claim from the heap reports while it is locked.
  m_Asserts.Clear();
  tXQMem::Lock(true, false);
  for (int32_t Frame = 0; Frame < 100; ++Frame) {
    const int32_t Index = (Frame * 7) % 200;
    tMLCursorInfo Cursor;
    Cursor.m_fPosX = static_cast<float>((Index % 20) * 30 + 5);
    Cursor.m_fPosY = static_cast<float>((Index / 20) * 30 + 5);
    tMLBaseControl* pHit = m_pScreen->GetRoot()->HitTest(Cursor, true, 0);
    EXPECT_EQ(NameOf(pHit), "c" + std::to_string(Index));
    EXPECT_TRUE(m_pScreen->MouseOver(0, pHit));
    Update(KPAD_BUTTON_2);
  }
  tXQMem::Lock(false, false);
  EXPECT_FALSE(m_Asserts.Contains("The heap is locked")) << m_Asserts.Describe();
}

// ---------------------------------------------------------------------------
// Users outside 0-3
// ---------------------------------------------------------------------------
TEST_F(MLHighlight, UsersOutsideTheTablesChangeNothingAndNegativeOnesReport) {
  tMLBaseControl* pX = C("x");
  m_pScreen->SetHighlight(-1, HIGHLIGHTCHANGE_CURSOR, pX, -1, false);
  struct tOp {
    const char* m_pName;
    void (*m_pRun)(tMLScreen* pScreen, tMLBaseControl* pCtrl, int32_t User);
    bool m_bReports;  // a negative user other than "every user" reports
  };
  const tOp Ops[] = {
      {"DelayedSetHighlight", [](tMLScreen*, tMLBaseControl* p, int32_t u) { tMLScreen::DelayedSetHighlight(u, p, 0); },
       true},
      {"PushOldHighlight", [](tMLScreen* s, tMLBaseControl* p, int32_t u) { s->PushOldHighlight(u, p, p); }, true},
      {"MouseOver", [](tMLScreen* s, tMLBaseControl* p, int32_t u) { EXPECT_FALSE(s->MouseOver(u, p)); }, true},
      {"ReceivedDigitalInput", [](tMLScreen* s, tMLBaseControl*, int32_t u) { s->ReceivedDigitalInput(u); }, true},
      {"PressHighlight", [](tMLScreen* s, tMLBaseControl*, int32_t u) { s->PressHighlight(u, true); }, true},
      {"NormalSelection", [](tMLScreen* s, tMLBaseControl*, int32_t u) { s->NormalSelection(u); }, true},
      {"MenuSelection", [](tMLScreen* s, tMLBaseControl*, int32_t u) { s->MenuSelection(u, true); }, true},
      {"GainFocus", [](tMLScreen*, tMLBaseControl* p, int32_t u) { p->GainFocus(u, true); }, true},
      {"SetHighlight", [](tMLScreen* s, tMLBaseControl*, int32_t u) { s->SetHighlight(u, HIGHLIGHTCHANGE_CURSOR, nullptr, -1, true); },
       false},
      {"CheckHighlight", [](tMLScreen* s, tMLBaseControl* p, int32_t u) { s->CheckHighlight(u, p, nullptr); }, false},
      {"ResetHighlight", [](tMLScreen* s, tMLBaseControl*, int32_t u) {
#if ORBIAN_RELEASE_BUILD
         s->ResetHighlight(u, HIGHLIGHTCHANGE_RESETHIGHLIGHT);
#else
         s->ResetHighlight(u);
#endif
       }, false},
      {"SetCursor", [](tMLScreen* s, tMLBaseControl*, int32_t u) { s->SetCursor(u, true, true); }, false},
  };
  for (const tOp& r : Ops) {
    // -1 is every user for the operations that do not report.
    for (int32_t User : {r.m_bReports ? -1 : -2, 4, 100}) {
      m_Asserts.Clear();
      Log().clear();
      r.m_pRun(m_pScreen, pX, User);
      EXPECT_EQ(m_pScreen->GetHighlighted(0), pX) << r.m_pName << " " << User;
      EXPECT_TRUE(Log().empty()) << r.m_pName << " " << User;
      EXPECT_EQ(tMLScreen::m_sDelayedHighlights, 0u) << r.m_pName << " " << User;
      if (User < 0 && r.m_bReports && !ORBIAN_RELEASE_BUILD) {
        EXPECT_TRUE(m_Asserts.Contains("User>=0")) << r.m_pName;
      } else {
        EXPECT_EQ(m_Asserts.Count(), 0) << r.m_pName << " " << User << m_Asserts.Describe();
      }
    }
  }
}

}  // namespace

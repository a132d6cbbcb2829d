// The pointer against the control tree (the inside test, the recursive hit
// test with its links and scroll-bar zone, the matrix a tree is drawn in)
// and what a control does when it gains the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLCursorInfo.h"
#include "MenuLib/MLMenu.h"
#include "MenuLib/MLStyle.h"
#include "QFCursor/QFCursor.h"
#include "QFFont/QFFont.h"
#include "MenuStackTestSupport.h"
#include "QFScreen/QFScreen.h"
#include "XQMem/XQMem.h"

namespace {

const char* const HIT_TEST_TREE =
    "<style Id='b' AcceptHighlight='true'/>"
    "<style Id='pad' AcceptHighlight='true' Pad='4'/>"
    "<style Id='bar' Pad='4'/>"
    "<style Id='plain'/>"
    "<basectrl Id='croot' Style='plain'>"
    "  <basectrl Id='a' Style='b'/>"
    "  <basectrl Id='over' Style='b'/>"
    "  <basectrl Id='panel' Style='pad'>"
    "    <basectrl Id='inner' Style='b'/>"
    "  </basectrl>"
    "  <basectrl Id='bar' Style='bar' VScroll='on'><basectrl Id='barrow' Style='b'/></basectrl>"
    "  <basectrl Id='text' Style='plain'/>"
    "  <basectrl Id='list' Style='plain' VScroll='on'>"
    "    <basectrl Id='row1' Style='b'/>"
    "    <basectrl Id='row2' Style='b'/>"
    "    <basectrl Id='row3' Style='b'/>"
    "  </basectrl>"
    "</basectrl>";

class MLHitTest : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    Load(HIT_TEST_TREE);
    m_SavedBarWidth = tMLBaseControl::m_VScrollBarWidth;
    tMLBaseControl::m_VScrollBarWidth = 10;
    Place("croot", 0, 0, 640, 480);
    Place("a", 10, 10, 50, 30);
    Place("over", 30, 10, 50, 30);
    Place("panel", 100, 100, 100, 100);
    Place("inner", 10, 10, 20, 20);  // inside the panel's internal area
    Place("bar", 300, 0, 100, 200);
    Place("barrow", 0, 0, 10, 10);  // the list's content takes the highlight
    Place("text", 0, 400, 200, 40);
    Place("list", 400, 200, 200, 100, 300);
    Place("row1", 0, 0, 200, 50);
    Place("row2", 0, 150, 200, 50);  // wholly below the window
    Place("row3", 0, 80, 200, 50);   // partly in it
  }
  void TearDown() override {
    tMLBaseControl::m_VScrollBarWidth = m_SavedBarWidth;
    if (tMLBaseControl* pText = C("text")) {
      pText->m_pLinks = nullptr;
      pText->m_NumLinks = 0;
    }
    InteractionFixture::TearDown();
  }
  std::string Hit(float X, float Y) {
    tMLCursorInfo Cursor;
    Cursor.m_fPosX = X;
    Cursor.m_fPosY = Y;
    return NameOf(m_pScreen->GetRoot()->HitTest(Cursor, true, 0));
  }
  int16_t m_SavedBarWidth = 0;
};
class MLFocus : public InteractionFixture {};

TEST_F(MLHitTest, RectanglesAreHalfOpenAndChildrenAndEarlierSiblingsWin) {
  struct tCase {
    float m_X, m_Y;
    const char* m_pHit;
  };
  const tCase Cases[] = {
      {10, 10, "a"},          {9.9f, 20, "croot"},  {59.9f, 39.9f, "a"},    {79.9f, 20, "over"},
      {80, 20, "croot"},      {40, 20, "a"},        // the earlier of two overlapping siblings
      {115, 115, "inner"},    {150, 150, "panel"},  // children before their parent
      {104, 104, "panel"},    {50, 40, "croot"},    // the bottom edge is outside
  };
  // The root refuses the highlight: it is never the answer.
  C("croot")->GetStyle()->SetAcceptHighlight(true);
  for (const tCase& r : Cases) EXPECT_EQ(Hit(r.m_X, r.m_Y), r.m_pHit) << r.m_X << "," << r.m_Y;
  C("croot")->GetStyle()->SetAcceptHighlight(false);
  EXPECT_EQ(Hit(700, 20), "null");

  // A hidden control hides its visible children.
  C("panel")->SetVisible(false);
  EXPECT_EQ(Hit(115, 115), "null");
}

TEST_F(MLHitTest, PaddingAndInternalsAreToldApart) {
  tMLBaseControl* pPanel = C("panel");
  struct tCase {
    float m_X, m_Y;
    tMLBaseControl::tInside m_Inside;
  };
  for (const tCase& r : {tCase{100, 100, tMLBaseControl::INSIDE_Padding}, tCase{103.9f, 150, tMLBaseControl::INSIDE_Padding},
                         tCase{104, 104, tMLBaseControl::INSIDE_Internals}, tCase{195.9f, 195.9f, tMLBaseControl::INSIDE_Internals},
                         tCase{196, 150, tMLBaseControl::INSIDE_Padding}, tCase{200, 150, tMLBaseControl::INSIDE_False}}) {
    tMLCursorInfo Cursor;
    Cursor.m_fPosX = r.m_X;
    Cursor.m_fPosY = r.m_Y;
    EXPECT_EQ(pPanel->IsPointInside(Cursor), r.m_Inside) << r.m_X << "," << r.m_Y;
  }
  // The cursor moved into the panel's content: less its corner and padding.
  tMLCursorInfo Cursor;
  Cursor.m_fPosX = 120;
  Cursor.m_fPosY = 130;
  pPanel->SetVScrollOffset(7);
  pPanel->TransformCursor(Cursor);
  EXPECT_FLOAT_EQ(Cursor.GetX(), 16.0f);
  EXPECT_FLOAT_EQ(Cursor.GetY(), 33.0f);
}

TEST_F(MLHitTest, AScrollingControlThatRefusesTheHighlightIsHitOnlyOnItsBar) {
  tMLBaseControl* pBar = C("bar");
  // Internal area 304 .. 396; the bar is its rightmost 10 pixels.
  struct tCase {
    bool m_bHidden;
    float m_X;
    const char* m_pHit;
  };
  for (const tCase& r : {tCase{false, 380, "null"}, tCase{false, 386, "null"}, tCase{false, 386.5f, "bar"},
                         tCase{false, 399, "bar"}, tCase{true, 390, "null"}, tCase{true, 396.5f, "bar"}}) {
    pBar->SetHideScrollBar(r.m_bHidden);
    EXPECT_EQ(Hit(r.m_X, 50), r.m_pHit) << r.m_bHidden << " " << r.m_X;
  }
}

TEST_F(MLHitTest, OfOverlappingLinksTheLastWinsAndBecomesTheHighlightedLink) {
  tMLBaseControl* pText = C("text");
  tQFFontLink Links[3] = {};
  Links[0].m_Box.Set(10.0f, 400.0f, 60.9f, 420.0f);
  Links[1].m_Box.Set(50.0f, 400.0f, 100.0f, 420.0f);
  pText->m_pLinks = Links;
  pText->m_NumLinks = 2;
  pText->m_HighlightedLink = -1;
  EXPECT_EQ(Hit(55, 410), "text");
  EXPECT_EQ(pText->GetHighlightedLink(), 1);
  EXPECT_EQ(Hit(20, 410), "text");
  EXPECT_EQ(pText->GetHighlightedLink(), 0);
  // Link rectangles are truncated toward zero: 60.9 ends at 60.
  pText->m_NumLinks = 1;
  EXPECT_EQ(Hit(60.5f, 410), "null");
  EXPECT_EQ(Hit(150, 410), "null") << "inside the text but on no link";
}

TEST_F(MLHitTest, AControlWhollyScrolledOutOfItsWindowIsNotHitOnePartlyInIs) {
  EXPECT_EQ(Hit(450, 220), "row1");
  EXPECT_EQ(Hit(450, 360), "null") << "row2 lies below the window";
  EXPECT_EQ(Hit(450, 290), "row3");
  // Scrolled by 100 the second row shows and the first does not.
  C("list")->SetVScrollOffset(100);
  EXPECT_EQ(Hit(450, 260), "row2");
  EXPECT_EQ(C("row1")->HowVisible(true), 100);
}

TEST_F(MLHitTest, UnderARunningCheckedAnimationTheAnimatedBoxesCount) {
  // The checked animation moves the outer box 10 pixels right, keeping its
  // width; the internal box stays.
  tMLAnim* pAnim = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim("checkedanim", false);
  pAnim->IncRef();
  tMLAnimKey* pKey = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnimKey;
  pKey->m_Time = 128;
  pKey->m_Pixels = 1;
  pKey->m_Transition.m_Values.m_Coords[0] = 10.0f;
  pAnim->InsertKeyAtEnd(pKey);
  tMLBaseControl* pA = C("a");
  pA->GetStyle()->SetCheckedAnim(pAnim);
  struct tCase {
    uint8_t m_Checked;
    float m_X;
    tMLBaseControl::tInside m_Inside;
  };
  for (const tCase& r : {tCase{0, 12, tMLBaseControl::INSIDE_Internals}, tCase{0, 65, tMLBaseControl::INSIDE_False},
                         tCase{128, 12, tMLBaseControl::INSIDE_False}, tCase{128, 30, tMLBaseControl::INSIDE_Internals},
                         tCase{128, 65, tMLBaseControl::INSIDE_Padding}}) {
    pA->m_CheckedTransition = r.m_Checked;
    tMLCursorInfo Cursor;
    Cursor.m_fPosX = r.m_X;
    Cursor.m_fPosY = 20;
    EXPECT_EQ(pA->IsPointInside(Cursor), r.m_Inside) << int(r.m_Checked) << " " << r.m_X;
  }
  pA->m_CheckedTransition = 0;
  pA->GetStyle()->SetCheckedAnim(nullptr);
  pAnim->Release();
}

TEST_F(MLHitTest, WithoutA3DAncestorTheMatrixIsTheScreens) {
  ASSERT_NE(m_pScreen->GetMatrix(), nullptr);
  EXPECT_EQ(C("inner")->GetMatrix(), m_pScreen->GetMatrix());
  EXPECT_EQ(C("inner")->GetParentControl3(), nullptr);
}


// ---------------------------------------------------------------------------
// The pointer step of the movement: the engine's cursor through the menu
// camera onto the screen, and the hit test's answer
// ---------------------------------------------------------------------------
// A cursor resting where the test puts it (pixels of the 640 x 480 frame),
// reporting movement while asked to.
class tRestingCursor : public tQFCursorI {
 public:
  void Poll() override {}
  bool HasMoved() const override { return m_bMoved; }
  bool m_bMoved = true;
};

class MLHitTestPointer : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    Load("<style Id='b' AcceptHighlight='true'/>"
         "<style Id='mouse' AcceptHighlight='true' MouseOnly='true'/>"
         "<style Id='pad' Pad='20'/>"
         "<style Id='plain'/>"
         "<basectrl Id='croot' Style='plain'>"
         "  <basectrl Id='x' Style='b'/>"
         "  <basectrl Id='m' Style='mouse'/>"
         "  <basectrl Id='panel' Style='pad'><basectrl Id='words' Style='plain'/></basectrl>"
         "  <basectrl Id='list' Style='plain' VScroll='on'><basectrl Id='row' Style='b'/><basectrl Id='ltext' Style='plain'/></basectrl>"
         "</basectrl>");
    m_SavedBarWidth = tMLBaseControl::m_VScrollBarWidth;
    tMLBaseControl::m_VScrollBarWidth = 10;
    Place("croot", -640, -480, 1280, 960);
    Place("x", 600, 440, 100, 80);
    Place("m", 800, 440, 100, 80);
    Place("panel", 600, 600, 300, 100);
    Place("words", 0, 0, 200, 40);
    Place("list", 1000, 440, 200, 200, 600);
    Place("row", 0, 0, 190, 30);  // the list's content takes the highlight, not the list
    Place("ltext", 0, 100, 190, 200);
    RecordHighlightChanges();
    m_SavedScreen = __QFScreen;
    __QFScreen.Width = 640;
    __QFScreen.Height = 480;
    QFCamera_UpdateMatrices(m_pLib->GetCamera());
    m_Cursor.SetBounds(0.0f, 640.0f, 0.0f, 480.0f);
    m_pLib->SetCursor(0, &m_Cursor);
    Update(0);  // binds the controller to user 0
    Log().clear();
  }
  void TearDown() override {
    m_pLib->SetCursor(0, nullptr);
    __QFScreen = m_SavedScreen;
    QFCamera_UpdateMatrices(m_pLib->GetCamera());
    tMLBaseControl::m_VScrollBarWidth = m_SavedBarWidth;
    for (const char* pText : {"words", "ltext"}) {
      if (tMLBaseControl* p = C(pText)) {
        p->m_pLinks = nullptr;
        p->m_NumLinks = 0;
      }
    }
    InteractionFixture::TearDown();
  }
  // The pointer at a pixel of the frame, for one frame.
  void PointAt(float X, float Y) {
    m_Cursor.SetPosition(X, Y);
    Update(0);
  }
  tRestingCursor m_Cursor;
  int16_t m_SavedBarWidth = 0;
  decltype(__QFScreen) m_SavedScreen{};
};

// The menu camera stands 1150 units before the screen's plane, whose origin
// is the frame's centre: a pixel is about 1.985 units there, so pixel
// (320 + p, 240 + q) points at (1.985 p, 1.985 q).  The root spans the
// frame: a child at (X, Y) lies at (X - 640, Y - 480) on the plane.
TEST_F(MLHitTestPointer, TheEngineCursorThroughTheMenuCameraTakesTheHighlightInThatFrame) {
  PointAt(345, 250);
  EXPECT_EQ(Log(), (std::vector<std::string>{"screen 8 x 0", "global 8 x 0"}));
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "x");
  EXPECT_EQ(m_pScreen->m_RCursorX[0], 49);  // 25 pixels right: 49.6 units
  EXPECT_EQ(m_pScreen->m_RCursorY[0], 19);  // 10 pixels down: 19.8

  // A mouse-only control keeps x as the control to return to, and so does
  // empty space, which takes the highlight away.
  PointAt(420, 250);
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "m");
  EXPECT_EQ(NameOf(m_pScreen->GetHighlightedBeforeMouseOver(0)), "x");
  Log().clear();
  PointAt(320, 400);
  EXPECT_EQ(Log(), (std::vector<std::string>{"screen 8 null 0", "global 8 null 0"}));
  EXPECT_EQ(NameOf(m_pScreen->GetHighlightedBeforeMouseOver(0)), "x");

  // A pointer that rests moves nothing; a direction brings x back.
  PointAt(420, 250);
  m_Cursor.m_bMoved = false;
  Log().clear();
  Update(KPAD_BUTTON_DOWN);
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "x");
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log()[0], "screen 7 x 0");
}

TEST_F(MLHitTestPointer, APointerOverALinkOfANestedTextHighlightsThatLink) {
  // The links as the text drew them, on the plane: the text's content starts
  // at (-20, 140), inside the padded panel.
  tMLBaseControl* pWords = C("words");
  tQFFontLink Links[3] = {};
  Links[0].m_Box.Set(-20.0f, 140.0f, 40.0f, 160.0f);
  Links[1].m_Box.Set(60.0f, 140.0f, 120.0f, 160.0f);
  pWords->m_pLinks = Links;
  pWords->m_NumLinks = 2;
  pWords->m_HighlightedLink = -1;
  PointAt(365, 316);  // (89.3, 150.8)
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "words");
  EXPECT_EQ(pWords->GetHighlightedLink(), 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"screen 8 words 0", "global 8 words 0"}));
  PointAt(315, 316);  // (-9.9, 150.8)
  EXPECT_EQ(pWords->GetHighlightedLink(), 0);
  PointAt(345, 316);  // (49.6, 150.8): between the links
  EXPECT_EQ(m_pScreen->GetHighlighted(0), nullptr);
}

TEST_F(MLHitTestPointer, ALinkInAScrolledListIsMeasuredInTheListsContent) {
  // The list's content starts at (360, -40) on the plane, so a link drawn
  // at y 210 .. 230 lies at 250 .. 270 of the content: 70 below the window
  // of 200.
  tMLBaseControl* pText = C("ltext");
  tQFFontLink Links[2] = {};
  Links[0].m_Box.Set(370.0f, 210.0f, 400.0f, 230.0f);
  pText->m_pLinks = Links;
  pText->m_NumLinks = 1;
  pText->m_HighlightedLink = 0;
  EXPECT_EQ(pText->HowVisible(false), 70);
  // Scrolled by 100 it shows.
  C("list")->SetVScrollOffset(100);
  Links[0].m_Box.Set(370.0f, 110.0f, 400.0f, 130.0f);
  EXPECT_EQ(pText->HowVisible(false), 0);
  // The range of the list's content: a link at 190 .. 210 is not within
  // 0 .. 200.
  C("list")->SetVScrollOffset(0);
  Links[0].m_Box.Set(370.0f, 150.0f, 400.0f, 170.0f);
  bool bInRange = false;
  EXPECT_TRUE(pText->GetAcceptHighlight(0, bInRange, 0, 200, 0));
  EXPECT_FALSE(bInRange);
  EXPECT_TRUE(pText->GetAcceptHighlight(0, bInRange, 0, 210, 0));
  EXPECT_TRUE(bInRange);
}

TEST_F(MLHitTestPointer, TheScrollBarZoneMakesTheListTheDraggedBar) {
  PointAt(345, 250);
  ASSERT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "x");
  // The list ends at 560; its bar is the last 10 units.
  PointAt(599.7f, 260);  // (555.1, 39.7)
  EXPECT_EQ(m_pScreen->m_pScrollingBar[0][0], C("list"));
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "x") << "the bar takes no highlight";
  EXPECT_EQ(m_pScreen->m_VCursorX[0], 555);
  // Beside the bar, below its row, the list refuses the pointer: empty space.
  PointAt(560, 260);  // (476.3, 39.7)
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "null");
}

TEST_F(MLHitTestPointer, AHighlightOutsideTheScreensTreeIsReported) {
  tMLBaseControl* pStray = MakeControl("stray", nullptr, true, false);
  m_pScreen->m_pHighlighted[0] = pStray;
  m_Asserts.Clear();
  PointAt(345, 250);
  EXPECT_EQ(m_Asserts.Contains("5;Highlighted control's root control doesn't match the screen's root control"),
            !ORBIAN_RELEASE_BUILD)
      << m_Asserts.Describe();
  m_pScreen->m_pHighlighted[0] = nullptr;
  m_pScreen->m_pHighlightBeforeMouseOver[0] = nullptr;
  m_Asserts.Clear();
  PointAt(345, 250);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_EQ(NameOf(m_pScreen->GetHighlighted(0)), "x");
}

// ---------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------
TEST_F(MLFocus, AMenuItemOpensItsSubMenuSilentlyAndOtherControlsCloseThePreviews) {
  Load("<style Id='b' AcceptHighlight='true'/>"
       "<basectrl Id='croot' Style='b'><basectrl Id='x' Style='b'/><basectrl Id='sub' Style='b'/></basectrl>");
  RecordSelects();
  tMLMenuItem* pItem = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLMenuItem("item");
  m_Controls.push_back(pItem);
  pItem->AddControlInside(C("croot"));
  pItem->SetSubMenu(C("sub"));
  C("sub")->IncRef();
  pItem->SetSelectFn(C("x")->GetSelectFn());
  pItem->GainFocus(0, true);
  EXPECT_EQ(Log(), std::vector<std::string>{"select item 11 -1 croot"});
  ASSERT_EQ(tMLScreen::GetNumMenusOpen(), 1);
  EXPECT_EQ(tMLScreen::m_spOpenMenus[0], C("sub"));
  EXPECT_FALSE(tMLScreen::m_sMuteOpenMenu);
  MenuStack_Reset();

  // Without its own select function the root's hears it; a root that is not
  // a menu is reported.
  pItem->SetSelectFn(nullptr);
  Log().clear();
  m_Asserts.Clear();
  pItem->GainFocus(0, true);
  ExpectMessage("Expecting a menu");
  EXPECT_EQ(Log(), std::vector<std::string>{"select item 11 0 null"});

  // Any other control.
  Log().clear();
  C("x")->GainFocus(0, true);
  EXPECT_EQ(Log(), std::vector<std::string>{"select x 5 0 croot"});
  pItem->Unlink();
}

}  // namespace

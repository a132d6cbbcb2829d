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
#include "QFFont/QFFont.h"
#include "MenuStackTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

const char* const TREE =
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
    Load(TREE);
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

// Scrolling of scroll containers: the margin-band step, the eased move,
// bringing a control into view through nested containers, and how far a
// control lies outside its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MenuLib/MLAnim.h"
#include "XQMem/XQMem.h"

namespace {

const char* const SCROLL_TREE =
    "<style Id='b' AcceptHighlight='true'/>"
    "<style Id='plain'/>"
    "<basectrl Id='croot' Style='plain'>"
    "  <basectrl Id='outer' Style='plain' VScroll='on'>"
    "    <basectrl Id='inner' Style='plain' VScroll='on'>"
    "      <basectrl Id='row' Style='b'/>"
    "    </basectrl>"
    "  </basectrl>"
    "</basectrl>";

class MLScroll : public InteractionFixture {
 protected:
  void SetUp() override {
    InteractionFixture::SetUp();
    Load(SCROLL_TREE);
    Place("croot", 0, 0, 640, 480);
    Place("outer", 0, 0, 200, 200, 1000);
    Place("inner", 0, 300, 200, 200, 800);
    Place("row", 0, 500, 200, 20);
  }
  // Where the scroll animation of the control is heading (-1: none).
  static float Target(tMLBaseControl* pCtrl) {
    tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pCtrl, false);
    return pAnim ? pAnim->m_TargetY : -1.0f;
  }
  // The offset the control is at or heading for.
  static float Heading(tMLBaseControl* pCtrl) {
    const float To = Target(pCtrl);
    return To >= 0.0f ? To : static_cast<float>(pCtrl->GetVScrollOffset());
  }
  static void Stop(tMLBaseControl* pCtrl) {
    if (tMLAnim2DVec* pAnim = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pCtrl, false)) QFDelete(pAnim);
  }
};

TEST_F(MLScroll, AStepKeepsTheTargetInTheBandAndIsCutToPartOfAPage) {
  tMLBaseControl* pList = C("inner");
  Place("inner", 0, 0, 200, 200, 600);
  tMLBaseControl* pSlot = nullptr;
  EXPECT_TRUE(pList->Scroll(false, 150, &pSlot, nullptr, false));
  EXPECT_EQ(Target(pList), 60.0f);
  EXPECT_EQ(pSlot, nullptr);
  EXPECT_FALSE(pList->GetScrollHighlightDown());
  Stop(pList);

  EXPECT_FALSE(pList->Scroll(false, 400, &pSlot, nullptr, false));
  EXPECT_EQ(Target(pList), 90.0f);
  EXPECT_EQ(pSlot, pList);
  EXPECT_TRUE(pList->GetScrollHighlightDown());
  EXPECT_FALSE(pList->GetScrollHighlightUp());
  Stop(pList);

  // Allowed more than a page, within the content.
  EXPECT_TRUE(pList->Scroll(false, 590, &pSlot, nullptr, true));
  EXPECT_EQ(Target(pList), 400.0f);
  Stop(pList);
  // Upward: a target above 0.55 of the window.
  pList->SetVScrollOffset(300);
  EXPECT_TRUE(pList->Scroll(true, 350, nullptr, nullptr, false));
  EXPECT_EQ(Target(pList), 240.0f);
  Stop(pList);
  // Inside the band nothing moves.
  EXPECT_TRUE(pList->Scroll(false, 350, nullptr, nullptr, false));
  EXPECT_EQ(Target(pList), 300.0f);
}

TEST_F(MLScroll, ScrollVToEasesTheOffsetThere) {
  tMLBaseControl* pList = C("inner");
  // Highlighted already: no frame searches and scrolls to a highlight.
  Highlight("row");
  pList->ScrollVTo(90);
  EXPECT_EQ(tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pList, false)->m_Accelerate, 0.01f);
  int16_t Last = pList->GetVScrollOffset();
  for (int32_t Frame = 0; Frame < 300 && Target(pList) >= 0.0f; ++Frame) {
    Update(0);
    EXPECT_GE(pList->GetVScrollOffset(), Last);
    Last = pList->GetVScrollOffset();
  }
  EXPECT_EQ(pList->GetVScrollOffset(), 90);
}

TEST_F(MLScroll, EnsureVisibleCentresThroughNestedContainersWithinTheirContent) {
  struct tCase {
    int16_t m_RowY;
    float m_Inner;
    float m_Outer;
  };
  // Inner: the row's centre less half the window, within 0..600; outer: the
  // inner list's centre (400) less 100 = 300.
  for (const tCase& r : {tCase{500, 410, 300}, tCase{50, 0, 300}, tCase{790, 600, 300}}) {
    Place("row", 0, r.m_RowY, 200, 20);
    C("row")->EnsureVisible(nullptr, true);
    EXPECT_EQ(Heading(C("inner")), r.m_Inner) << r.m_RowY;
    EXPECT_EQ(Heading(C("outer")), r.m_Outer) << r.m_RowY;
    Stop(C("inner"));
    Stop(C("outer"));
  }
  // Without re-centring: the top at the window's top when above it.
  C("inner")->SetVScrollOffset(300);
  Place("row", 0, 100, 200, 20);
  C("row")->EnsureVisible(nullptr, false);
  EXPECT_EQ(Target(C("inner")), 100.0f);
  EXPECT_FALSE(C("inner")->GetScrollBarAtBot());
}

TEST_F(MLScroll, HowVisibleIsTheDistanceOutsideTheWindow) {
  tMLBaseControl* pRow = C("row");
  C("inner")->SetVScrollOffset(400);
  struct tCase {
    int16_t m_Y;
    bool m_bPartly;
    int16_t m_Distance;
  };
  for (const tCase& r : {tCase{450, false, 0}, tCase{390, false, 10}, tCase{590, false, 10}, tCase{390, true, 0},
                         tCase{300, true, 100}, tCase{700, true, 120}}) {
    pRow->SetRelativeY(r.m_Y);
    EXPECT_EQ(pRow->HowVisible(r.m_bPartly), r.m_Distance) << r.m_Y << " " << r.m_bPartly;
  }
  EXPECT_EQ(C("outer")->HowVisible(false), 0) << "no container above it";
  EXPECT_EQ(pRow->FindScrollParent(), C("inner"));
  EXPECT_EQ(C("croot")->FindScrollParent(), nullptr);
}

}  // namespace

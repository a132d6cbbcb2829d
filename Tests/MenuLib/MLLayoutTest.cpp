// Control layout: rows of auto-positioned children (breaks, stretch weights,
// justification, hidden children), the vertical pass (spacing, stretchable
// rows, vertical justification, the automatic scroll bar), minimum sizes of
// texts, the scroll-bar styles and thumb, the content offsets, link
// geometry and the subtree searches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLStyle.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFont.h"

namespace {

// Builds small trees of controls, gives them declared sizes, breaks and styles, runs the layout
// and compares the sizes and places it leaves in the controls. A declared width above 0 is in
// pixels, -1 takes the size from the content, -100 keeps the current size, and other negative
// values such as -20 are weights for sharing free width. CalcPositions works on the whole subtree
// below the control it is called on, so tests change the tree first and call it again before
// reading m_X, m_Y, m_Width or m_Height. The measuring and geometry tests skip that call and set
// current sizes or positions by hand.
class MLLayout : public LayoutFixture {
 protected:
  // A parent laying out its children in rows, in a style without padding.
  tMLBaseControl* Row(int16_t Width, int16_t Height = 400) {
    // Made on the first call and shared by later ones. A test that never calls Row has a null
    // m_pPlain until it assigns the style itself, as the first scroll bar test does.
    m_pPlain = m_pPlain ? m_pPlain : TextStyle("plain");
    return Box("row", nullptr, m_pPlain, Width, Height);
  }
  // The children's (x, y) after the layout.
  static std::vector<std::pair<int, int>> Places(const tMLBaseControl* pParent) {
    std::vector<std::pair<int, int>> Out;
    // Goes through the sibling list, not the rows, so hidden children are in the result too and
    // the order is that of the list.
    for (const tMLBaseControl* p = pParent->GetChild(); p; p = p->GetNext()) Out.emplace_back(p->m_X, p->m_Y);
    return Out;
  }
  typedef std::vector<std::pair<int, int>> P;
  tMLStyle* m_pPlain = nullptr;
};

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------
TEST_F(MLLayout, ChildrenFillRowsAndBreakWhereTheyDoNotFit) {
  // Two children of 100 take 200 of the 250 pixels; a third would need 300, so it starts a new
  // row.
  tMLBaseControl* pRow = Row(250);
  for (const char* pName : {"a", "b", "c"}) Box(pName, pRow, m_pPlain, 100, 30);
  pRow->CalcPositions();
  EXPECT_EQ(Places(pRow), (P{{0, 0}, {100, 0}, {0, 30}})) << "two share row 0, the third starts row 1";
  EXPECT_EQ(pRow->GetChild()->m_LineHeight, 30) << "the row's first control carries the row height";
  EXPECT_EQ(pRow->GetChild()->GetNext()->m_LineHeight, -1) << "the others continue the line";
  EXPECT_EQ(pRow->m_Width, 250);
  EXPECT_EQ(pRow->m_Height, 400) << "the declared height holds the rows";

  // Forced breaks start a row even where the control would fit; a row's
  // height is its tallest control or declared line height.
  pRow->GetChild()->GetNext()->SetBreak(FORCEBREAK);
  // The 45 is larger than the control's own 30 and so sets where the next row starts. The forced
  // break puts b at (0, 45), and c fits beside it since 200 is within 250.
  pRow->GetChild()->SetLineHeight(45);
  pRow->CalcPositions();
  EXPECT_EQ(Places(pRow), (P{{0, 0}, {0, 45}, {100, 45}}));
}

TEST_F(MLLayout, StretchWeightsShareTheFreeWidth) {
  struct tCase {
    const char* m_pWhat;
    int16_t m_Weights[2];
    int16_t m_MinWidths[2];  // the styles' default widths
    int m_Widths[2];
  };
  // A share is the free width times the weight over the sum of weights: 200 * 20 / 80 = 50, and
  // the last control gets 150. With weights 3 and 4 the first share is 85.7, cut to 85, and the
  // last gets 115, so no pixel is lost. A minimum of 120 beats the share of 50 and leaves 80 for
  // the other.
  const tCase Cases[] = {
      {"20 to 60 of 200", {-20, -60}, {0, 0}, {50, 150}},
      {"the last takes the remainder", {-2, -2}, {0, 0}, {100, 100}},
      {"a share below the width keeps the width", {-20, -60}, {120, 0}, {120, 80}},
      {"shares are truncated and the last takes the rest", {-3, -4}, {0, 0}, {85, 115}},
  };
  int n = 0;
  for (const tCase& r : Cases) {
    tMLBaseControl* pRow = Box("row" + std::to_string(n), nullptr, TextStyle("rs" + std::to_string(n)), 200, 40);
    tMLBaseControl* pKids[2];
    for (int i = 0; i < 2; ++i) {
      const std::string Name = "s" + std::to_string(n) + "_" + std::to_string(i);
      tMLStyle* pStyle = TextStyle(Name);
      // The minimum width belongs to the style, so each child needs a style of its own here; a
      // shared one would give both the same minimum.
      pStyle->SetMinWidth(r.m_MinWidths[i]);
      pKids[i] = Box(Name, pRow, pStyle, r.m_Weights[i], 20);
      // Holds the two in one row, so that both draw on the same 200 pixels.
      pKids[i]->SetBreak(NOBREAK);
    }
    pRow->CalcPositions();
    EXPECT_EQ(pKids[0]->m_Width, r.m_Widths[0]) << r.m_pWhat;
    EXPECT_EQ(pKids[1]->m_Width, r.m_Widths[1]) << r.m_pWhat;
    EXPECT_EQ(pKids[1]->m_X, pKids[0]->m_Width) << r.m_pWhat;
    ++n;
  }
}

TEST_F(MLLayout, JustificationMovesTheRowByItsFreeWidth) {
  struct tCase {
    void (tMLStyle::*m_pFirst)();
    void (tMLStyle::*m_pSecond)();
    int m_X[2];
  };
  // Two controls of 50 in a row of 300 leave 200 free. Centring puts half of it, 100, before the
  // first control, and right justification all 200. In the mixed case the first control stands at
  // 100 and the remaining 100 pixels go between the two, so the second is at 100 + 50 + 100 = 250.
  const tCase Cases[] = {
      {&tMLStyle::SetLeft, &tMLStyle::SetLeft, {0, 50}},
      {&tMLStyle::SetCentred, &tMLStyle::SetCentred, {100, 150}},
      {&tMLStyle::SetRight, &tMLStyle::SetRight, {200, 250}},
      // A later control raising centred to right takes what is left.
      {&tMLStyle::SetCentred, &tMLStyle::SetRight, {100, 250}},
  };
  int n = 0;
  for (const tCase& r : Cases) {
    tMLBaseControl* pRow = Box("jrow" + std::to_string(n), nullptr, TextStyle("jr" + std::to_string(n)), 300, 40);
    tMLStyle* pFirst = TextStyle("j" + std::to_string(n) + "a");
    tMLStyle* pSecond = TextStyle("j" + std::to_string(n) + "b");
    (pFirst->*r.m_pFirst)();
    (pSecond->*r.m_pSecond)();
    tMLBaseControl* pA = Box("ja" + std::to_string(n), pRow, pFirst, 50, 20);
    tMLBaseControl* pB = Box("jb" + std::to_string(n), pRow, pSecond, 50, 20);
    pRow->CalcPositions();
    EXPECT_EQ(pA->m_X, r.m_X[0]) << n;
    EXPECT_EQ(pB->m_X, r.m_X[1]) << n;
    ++n;
  }
}

TEST_F(MLLayout, ANoBreakControlStaysWithTheControlBeforeIt) {
  tMLBaseControl* pRow = Row(250);
  Box("a", pRow, m_pPlain, 100, 20);
  Box("b", pRow, m_pPlain, 100, 20);
  // All three need 300 of the 250 pixels, so a break is due at c. As c must stay with b, the break
  // moves back to before b.
  Box("c", pRow, m_pPlain, 100, 20)->SetBreak(NOBREAK);
  pRow->CalcPositions();
  EXPECT_EQ(Places(pRow), (P{{0, 0}, {0, 20}, {100, 20}})) << "b goes down with c, which may not break before it";
  EXPECT_EQ(pRow->m_Width, 250) << "b and c together fit";

  // A run that may not break widens its parent to hold it.
  pRow->GetChild()->GetNext()->SetBreak(NOBREAK);
  pRow->CalcPositions();
  // With b tied to a as well there is no place left to break, so the run of 3 * 100 sets the width
  // in spite of the declared 250.
  EXPECT_EQ(pRow->m_Width, 300);
  EXPECT_EQ(Places(pRow), (P{{0, 0}, {100, 0}, {200, 0}}));
}

TEST_F(MLLayout, RowsAreStackedWithLineAndParagraphSpacing) {
  tMLBaseControl* pRow = Row(300, -1);
  // The first value is the gap before an ordinary new row, the second the gap before a paragraph.
  // The paragraph gap replaces the line gap and is not added to it: b is at 20 + 5 = 25 and c at
  // 25 + 20 + 12 = 57. Nothing is added after the last row, so the height is 57 + 20 = 77.
  m_pPlain->SetLineSpacing(5, 12);
  Box("a", pRow, m_pPlain, 100, 20);
  Box("b", pRow, m_pPlain, 100, 20)->SetBreak(FORCEBREAK);
  Box("c", pRow, m_pPlain, 100, 20)->SetBreak(PARAGRAPHBREAK);
  pRow->CalcPositions();
  EXPECT_EQ(Places(pRow), (P{{0, 0}, {0, 25}, {0, 57}}));
  EXPECT_EQ(pRow->m_Height, 77) << "rows and spacing, a height from the content";
}

TEST_F(MLLayout, AHiddenChildTakesNoRoomAndKeepsItsRowNumber) {
  tMLBaseControl* pRow = Row(250);
  Box("a", pRow, m_pPlain, 100, 30);
  Box("b", pRow, m_pPlain, 100, 30);
  Box("c", pRow, m_pPlain, 100, 30);
  tMLBaseControl* pHidden = Box("h", pRow, m_pPlain, 100, 30);
  tMLBaseControl* pLeading = Box("lead", nullptr, m_pPlain, 100, 30);
  // Put in front of a, so a hidden control at the head of the list is covered as well as one at
  // its end.
  pLeading->AddControlBefore(pRow->GetChild());
  pHidden->SetVisible(false);
  pLeading->SetVisible(false);
  pRow->CalcPositions();
  // The order is lead, a, b, c, h. The last pair, (100, 1), is h: x is where it would have
  // followed c, and y is the index of c's row, not a pixel position. Code that reads m_Y must
  // therefore look at visibility first.
  EXPECT_EQ(Places(pRow), (P{{0, 0}, {0, 0}, {100, 0}, {0, 30}, {100, 1}}))
      << "hidden controls keep x where they stand and their row number as y";
  EXPECT_EQ(pHidden->m_Width, 0);
  EXPECT_EQ(pLeading->m_Width, 0);
}

TEST_F(MLLayout, StretchableRowsShareTheFreeHeightAndTheBlockIsJustified) {
  tMLBaseControl* pRow = Row(200, 300);
  tMLBaseControl* pA = Box("a", pRow, m_pPlain, 100, 50);
  tMLBaseControl* pB = Box("b", pRow, m_pPlain, 100, 50);
  pB->SetBreak(FORCEBREAK);
  // A line height below -1 makes the row stretchable, with the number as its weight. The rows use
  // 100 of 300 pixels, and as this is the only stretchable row it grows from 50 to 250.
  pA->SetLineHeight(-2);
  pRow->CalcPositions();
  EXPECT_EQ(pA->m_Y, 0);
  EXPECT_EQ(pB->m_Y, 250) << "the stretchable row takes the 200 free pixels";
  EXPECT_EQ(pA->m_LineHeight, 250);

  // Takes the stretch away again. A stretchable row would use up the free height and leave nothing
  // for the justification below to move.
  pA->SetLineHeight(-1);
  struct tCase {
    void (tMLStyle::*m_pSet)();
    int m_Y[2];
  };
  // With 200 pixels free the block of rows moves down by 0, 100 or 200.
  const tCase Cases[] = {{&tMLStyle::SetTop, {0, 50}}, {&tMLStyle::SetMiddle, {100, 150}}, {&tMLStyle::SetBottom, {200, 250}}};
  int n = 0;
  for (const tCase& r : Cases) {
    tMLStyle* pStyle = TextStyle("v" + std::to_string(n++));
    (pStyle->*r.m_pSet)();
    // Only a gets the new style, yet b's row is expected to move by the same amount: the block is
    // moved as a whole.
    pA->SetStyle(pStyle, false);
    pRow->CalcPositions();
    EXPECT_EQ(pA->m_Y, r.m_Y[0]) << n;
    EXPECT_EQ(pB->m_Y, r.m_Y[1]) << n;
  }
}

TEST_F(MLLayout, ControlsAreAlignedInsideTheirRow) {
  tMLBaseControl* pRow = Row(300);
  tMLStyle* pMiddle = TextStyle("m");
  pMiddle->SetMiddle();
  tMLStyle* pBottom = TextStyle("bt");
  pBottom->SetBottom();
  // The tallest control sets the row height of 40. The others are placed in it: the middle one at
  // (40 - 10) / 2 = 15, the bottom one at 40 - 10 = 30.
  Box("tall", pRow, m_pPlain, 50, 40);
  tMLBaseControl* pMid = Box("mid", pRow, pMiddle, 50, 10);
  tMLBaseControl* pLow = Box("low", pRow, pBottom, 50, 10);
  tMLBaseControl* pKeep = Box("keep", pRow, m_pPlain, 50, -100);
  pRow->CalcPositions();
  EXPECT_EQ(pMid->m_Y, 15);
  EXPECT_EQ(pLow->m_Y, 30);
  EXPECT_EQ(pKeep->m_Height, 40) << "a height kept from before grows to the row";
}

TEST_F(MLLayout, AlternateLinesMarkOddRows) {
  tMLBaseControl* pRow = Row(100);
  tMLStyle* pAlt = TextStyle("alt");
  pAlt->SetAlternateLines(true);
  std::vector<tMLBaseControl*> Rows;
  // Each child is as wide as the parent, so each has a row to itself and its index is its row
  // number.
  for (int i = 0; i < 3; ++i) Rows.push_back(Box("r" + std::to_string(i), pRow, pAlt, 100, 10));
  // Row 0 starts out with a state set of its own, so the test shows that the layout also clears
  // the mark on even rows and does not merely set it on odd ones.
  Rows[0]->SetStateSet("1");
  pRow->CalcPositions();
  EXPECT_EQ(Rows[0]->GetStateSet() & 1, 0);
  EXPECT_EQ(Rows[1]->GetStateSet() & 1, 1);
  EXPECT_EQ(Rows[2]->GetStateSet() & 1, 0);
}

TEST_F(MLLayout, ChildrenPlacedByHandKeepTheirPlacesAndThePercentagesTheirSizes) {
  tMLBaseControl* pBox = Row(-1, -1);
  pBox->SetAutoPositionChildren(false);
  tMLBaseControl* pA = Box("a", pBox, m_pPlain, 60, 20);
  tMLBaseControl* pB = Box("b", pBox, m_pPlain, -50, 20);
  pA->SetPosition(30, 40);
  pB->SetPosition(5, 100);
  // Stands for a width left by an earlier layout. The right edges are then 30 + 60 = 90 for a and
  // 5 + 77 = 82 for b, and the bottom edges 60 and 120, so a decides the box's width and b its
  // height.
  pB->SetCurrentWidth(77);
  pBox->CalcPositions();
  EXPECT_EQ(pA->m_X, 30);
  EXPECT_EQ(pA->m_Y, 40);
  EXPECT_EQ(pBox->m_Width, 90) << "the largest right edge";
  EXPECT_EQ(pBox->m_Height, 120) << "the lowest bottom edge";
  EXPECT_EQ(pB->m_Width, 77) << "a weight means nothing without rows: the child keeps its size";
}

TEST_F(MLLayout, DeclaredSizeMinus100KeepsTheSizeFromBefore) {
  tMLBaseControl* p = Box("keep", nullptr, TextStyle("k"), -100, -100);
  // The current sizes have to be set before the layout, since -100 declares no size of its own.
  p->SetCurrentWidth(123);
  p->SetCurrentHeight(45);
  p->CalcPositions();
  EXPECT_EQ(p->m_Width, 123);
  EXPECT_EQ(p->m_Height, 45);
}

// ---------------------------------------------------------------------------
// The automatic scroll bar
// ---------------------------------------------------------------------------
TEST_F(MLLayout, RowsTallerThanTheListBringTheScrollBarAndASecondPass) {
  // The arguments are the height of each end button and the width of the bar. Only the 16 affects
  // the widths expected below.
  ScopedScrollBarStyles Bars(20, 16);
  tMLBaseControl* pList = Box("list", nullptr, TextStyle("list"), -100, -100);
  pList->SetCurrentWidth(200);
  pList->SetCurrentHeight(300);
  pList->SetScrollV(true, false);
  tMLBaseControl* pWide = Box("wide", pList, m_pPlain = TextStyle("plain"), -10, 100);
  std::vector<tMLBaseControl*> Rows;
  for (int i = 0; i < 4; ++i) Rows.push_back(Box("r" + std::to_string(i), pList, m_pPlain, 50, 100));
  // Rows of 50 would otherwise stand side by side. Broken apart, they add 4 * 100 to the 100 of
  // the wide control, 500 in a list of 300.
  for (tMLBaseControl* p : Rows) p->SetBreak(FORCEBREAK);

  pList->CalcPositions();
  EXPECT_TRUE(pList->GetScrollV());
  EXPECT_EQ(pList->GetTotalHeight(), 500);
  // The overflow is known only once the rows have been stacked at the full 200 pixels. The bar
  // then takes 16 of them, and the stretching child has to be laid out again at 184.
  EXPECT_EQ(pWide->m_Width, 184) << "the second pass leaves the track's 16 pixels";
  EXPECT_EQ(Rows[3]->m_Y, 400);

  // The rows fit again: the bar goes, the offset back to the top.
  for (tMLBaseControl* p : Rows) p->SetVisible(false);
  // A scrolled offset from the time when the rows were too tall. Were it kept after the bar is
  // gone, the remaining content would stay shifted with no way to scroll it back.
  pList->SetVScrollOffset(120);
  pList->CalcPositions();
  EXPECT_FALSE(pList->GetScrollV());
  EXPECT_EQ(pList->GetVScrollOffset(), 0);
  // The one visible row is 100 high, but the total height does not fall below the list's own 300.
  EXPECT_EQ(pList->GetTotalHeight(), 300);
  EXPECT_EQ(pWide->m_Width, 200);
}

TEST_F(MLLayout, AListInsideAHandPlacedBoxStillGetsItsSecondPass) {
  ScopedScrollBarStyles Bars(20, 16);
  tMLBaseControl* pBox = Row(-1, -1);
  pBox->SetAutoPositionChildren(false);
  tMLBaseControl* pList = Box("list", pBox, m_pPlain, 200, 300);
  pList->SetScrollV(true, false);
  // At 400 it is taller than the list's 300 and brings the bar. Unlike in the test before, the
  // bar's 16 pixels are added to the list, 200 + 16 = 216, and are not taken from its child.
  tMLBaseControl* pWide = Box("wide", pList, m_pPlain, -10, 400);
  pBox->CalcPositions();
  EXPECT_TRUE(pList->GetScrollV());
  EXPECT_EQ(pWide->m_Width, 200) << "the list grew by the bar and its rows kept their room";
  EXPECT_EQ(pList->m_Width, 216);
}

TEST_F(MLLayout, TheScrollBarStylesAreMadeWhenMissingAndSizeTheBar) {
  tMLBaseControl::InitialiseScrollBars();
  const char* const Names[4] = {"//menulib/main/S_ScrollVTop", "//menulib/main/S_ScrollVBody",
                                "//menulib/main/S_ScrollVBottom", "//menulib/main/S_ScrollVThumb"};
  // Matched by index with Names, so the two arrays must keep the same order; the "Bottom" style is
  // the one held as More.
  tMLStyle* const Held[4] = {tMLBaseControl::m_pScrollV_Less, tMLBaseControl::m_pScrollV_Body,
                             tMLBaseControl::m_pScrollV_More, tMLBaseControl::m_pScrollV_Thumb};
  for (int i = 0; i < 4; ++i) {
    tMLStyle* p = tMLStyle::Find(Names[i], false);
    ASSERT_NE(p, nullptr) << Names[i];
    EXPECT_EQ(p, Held[i]) << Names[i];
    // Gives back the reference obtained from Find. The style stays held by the control class's
    // static pointer.
    p->DecRef();
  }
  {
    ScopedScrollBarStyles Bars(7, 9);
    EXPECT_EQ(tMLBaseControl::m_VScrollBarLessHeight, 7);
    EXPECT_EQ(tMLBaseControl::m_VScrollBarMoreHeight, 7);
    // The sum of the two end buttons, 7 + 7: the part of the bar's height that the thumb cannot
    // use.
    EXPECT_EQ(tMLBaseControl::m_VScrollBarHeight, 14);
    EXPECT_EQ(tMLBaseControl::m_VScrollBarWidth, 9);
  }
  EXPECT_FLOAT_EQ(tMLBaseControl::m_VScrollMargin, 0.55f);
}

TEST_F(MLLayout, TheThumbCentreFollowsTheOffset) {
  ScopedScrollBarStyles Bars(20, 16);
  tMLStyle* pPadded = TextStyle("padded");
  // The order is left, top, right, bottom. The 7 above and 3 below turn the height of 310 into an
  // inner height of 300.
  pPadded->SetPadding(0, 7, 0, 3);
  tMLBaseControl* p = Box("list", nullptr, pPadded, 200, 310);
  p->SetCurrentHeight(310);
  p->m_TotalHeight = 600;
  p->SetVScrollOffset(150);
  // The thumb is as long as the visible part of the track: 260 * 300 / 600 = 130. An offset of 150
  // is half of the 300 that can be scrolled, so the thumb starts at 20 + 130 / 2 = 85, and its
  // centre is 65 further on, at 150, plus the top padding.
  EXPECT_EQ(p->GetScrollThumbCentre(), 7 + 150) << "inner height 300, track 260, thumb 130 long from 85";
  p->SetVScrollOffset(0);
  EXPECT_EQ(p->GetScrollThumbCentre(), 7 + 20 + 65);
  // No content height: the thumb rests at its first position.
  p->m_TotalHeight = 0;
  // The thumb's length and place both depend on a division by the content height, so zero and
  // negative heights need a fixed answer, the start of the track.
  EXPECT_EQ(p->GetScrollThumbCentre(), 7 + 20);
  p->m_TotalHeight = -5;
  EXPECT_EQ(p->GetScrollThumbCentre(), 7 + 20);

  p->m_TotalHeight = 600;
  // The largest offset is 600 - 300 = 300; one pixel less no longer counts as the bottom. The flag
  // changes only through the update call, so that has to follow each change of the offset.
  p->SetVScrollOffset(300);
  p->UpdateScrollBarAtBotFlag();
  EXPECT_TRUE(p->GetScrollBarAtBot());
  p->SetVScrollOffset(299);
  p->UpdateScrollBarAtBotFlag();
  EXPECT_FALSE(p->GetScrollBarAtBot());
}

// ---------------------------------------------------------------------------
// Minimum sizes of texts and the link array
// ---------------------------------------------------------------------------
TEST_F(MLLayout, TheMinimumWidthIsTheTextsWidthInTheStylesFont) {
  tMLStyle* pStyle = TextStyle("t");
  pStyle->SetPadding(4, 0, 6, 0);
  tMLBaseControl* p = MakeCtrl("text", nullptr, pStyle);
  const char* pText = "Hello there";
  SetText(p, pText);
  // The expected sizes come from the same font functions the control measures with, so the test
  // doesn't depend on the glyph widths of a particular font.
  qffontstyle Font = FontOf(pStyle);
  float Second = 0.0f;
  const float Width = QFFont_GetWidth(&Font, pText, &Second);
  // Makes sure the font really measures the text; with a width near zero the comparisons below
  // would say little.
  ASSERT_GT(Width, 50.0f);
  // Rounded up, since cutting off the fraction would give a box slightly narrower than its text.
  // The 10 is the left and right padding, 4 + 6.
  EXPECT_EQ(p->GetMinWidth(), static_cast<int16_t>(std::ceil(Width)) + 10);
  // A wider declared width wins, unless the text scrolls sideways.
  p->SetWidth(300);
  // The declared width is taken as it is, without the padding added.
  EXPECT_EQ(p->GetMinWidth(), 300);
  p->SetScrollH(tMLBaseControl::SCROLLH_AUTO);
  EXPECT_EQ(p->GetMinWidth(), static_cast<int16_t>(std::ceil(Width)) + 10);
  p->SetScrollH(tMLBaseControl::SCROLLH_OFF);
  p->SetWidth(-1);
  // A multi-line style takes the font's second measure.
  pStyle->SetMultiLine(true);
  EXPECT_EQ(p->GetMinWidth(), static_cast<int16_t>(std::ceil(Second)) + 10);
  EXPECT_LT(Second, Width);
  pStyle->SetMultiLine(false);
  // A rotated style needs its line height across.
  pStyle->SetRotation(tMLStyle::ROTATE_CW90);
  EXPECT_EQ(p->GetMinWidth(), static_cast<int16_t>(std::ceil(QFFont_GetHeight(&Font, true))) + 10);
  pStyle->SetRotation(tMLStyle::ROTATE_NONE);
  // The declared width as the minimum.
  p->SetMinWidthIsWidth(true);
  // The width is still -1 here, which gives a minimum of 0 and not a negative one.
  EXPECT_EQ(p->GetMinWidth(), 0);
  p->SetWidth(80);
  EXPECT_EQ(p->GetMinWidth(), 80);
  p->SetMinWidthIsWidth(false);
  // No text: nothing to measure.
  SetText(p, "");
  // Without text the padding is not counted either.
  EXPECT_EQ(p->GetMinWidth(), 0);
}

TEST_F(MLLayout, MeasuringCountsTheLinksAndSizesTheirArray) {
  tMLBaseControl* p = MakeCtrl("links", nullptr, TextStyle("l"));
  p->SetCurrentWidth(400);  // one line: a link narrower than its text would split
  SetText(p, "see {one/}one{} and {two/}two{} or {three/}three{}");
  // Called for its side effect: measuring counts the links and makes room for them. The negative
  // count marks links whose boxes are not yet set.
  p->GetMinWidth();
  EXPECT_EQ(p->GetNumLinks(), -3) << "counted, not placed";
  EXPECT_EQ(p->m_MaxNumLinks, 3);
  ASSERT_NE(p->m_pLinks, nullptr);
  tQFFontLink* pArray = p->m_pLinks;
  // Fewer links keep the array.
  SetText(p, "only {one/}one{}");
  p->GetMinWidth();
  EXPECT_EQ(p->GetNumLinks(), -1);
  // The array grows when needed but isn't made smaller, so m_MaxNumLinks is its capacity and
  // GetNumLinks tells how many entries are in use.
  EXPECT_EQ(p->m_pLinks, pArray);
  EXPECT_EQ(p->m_MaxNumLinks, 3);
  // Laying the text out places them.
  p->CalculateFormatting(false, 0, 0xFFFFFFFF);
  EXPECT_EQ(p->GetNumLinks(), 1);
  SetText(p, "");
  p->GetMinWidth();
  EXPECT_EQ(p->GetNumLinks(), 0);
}

TEST_F(MLLayout, TheMinimumHeightIsOneLineOrTheSetText) {
  tMLStyle* pStyle = TextStyle("h");
  tMLBaseControl* p = MakeCtrl("text", nullptr, pStyle);
  EXPECT_EQ(p->GetMinHeight(200), 0) << "no text area";
  SetText(p, "one two three four five six seven");
  qffontstyle Font = FontOf(pStyle);
  // A style that is not multi-line gives one line's height, whatever width is passed in.
  EXPECT_EQ(p->GetMinHeight(200), static_cast<int16_t>(std::ceil(QFFont_GetHeight(&Font, true))));
  pStyle->SetMultiLine(true);
  const int16_t Wrapped = p->GetMinHeight(100);
  EXPECT_GE(Wrapped, 3 * 14) << "set into 100 pixels the text takes several lines";
  EXPECT_GT(Wrapped, p->GetMinHeight(1000));
  pStyle->SetUseMinHeight(true);
  EXPECT_EQ(p->GetMinHeight(100), 0);
  pStyle->SetUseMinHeight(false);
  pStyle->SetRotation(tMLStyle::ROTATE_CW270);
  // The style is still multi-line, but a turned text is measured as a single line, so the 100
  // passed in has no effect.
  EXPECT_EQ(p->GetMinHeight(100),
            static_cast<int16_t>(std::ceil(QFFont_GetWidth(&Font, "one two three four five six seven", nullptr))))
      << "a turned text needs its width downwards";
}

TEST_F(MLLayout, ATextSizesItsControl) {
  tMLStyle* pStyle = TextStyle("sized");
  pStyle->SetPadding(2, 3, 2, 3);
  tMLBaseControl* p = Box("text", nullptr, pStyle, -1, -1);
  SetText(p, "Sized");
  p->CalcPositions();
  qffontstyle Font = FontOf(pStyle);
  EXPECT_EQ(p->m_Width, static_cast<int16_t>(std::ceil(QFFont_GetWidth(&Font, "Sized", nullptr))) + 4);
  EXPECT_EQ(p->m_Height, static_cast<int16_t>(std::ceil(QFFont_GetHeight(&Font, true))) + 6);
  // The total width includes the padding, as m_Width does.
  EXPECT_EQ(p->m_TotalWidth, p->m_Width);
  // Ignoring its contents the control takes its declared sizes.
  pStyle->SetIgnoreContentsSize(true);
  p->SetWidth(33);
  p->SetHeight(11);
  p->CalcPositions();
  EXPECT_EQ(p->m_Width, 33);
  EXPECT_EQ(p->m_Height, 11);
}

TEST_F(MLLayout, ExtremeDeclaredSizesDoNotWrap) {
  tMLStyle* pPadded = TextStyle("pad");
  pPadded->SetPadding(10000);
  tMLBaseControl* pRow = Box("row", nullptr, pPadded, 32767, -1);
  // Values at the ends of the int16_t range: four heights of 32767 add up to 131068, the padding
  // adds 20000 to each direction, and -32768 has no positive counterpart in 16 bits. Sums and
  // negations therefore have to be done in a wider type and clamped before they are stored.
  for (int i = 0; i < 4; ++i) Box("k" + std::to_string(i), pRow, pPadded, 32767, 32767)->SetLineHeight(-32768);
  pRow->CalcPositions();
  EXPECT_EQ(pRow->m_Width, 32767);
  EXPECT_EQ(pRow->m_Height, 32767) << "clamped, not wrapped";
  for (const tMLBaseControl* p = pRow->GetChild(); p; p = p->GetNext()) EXPECT_GE(p->m_Width, 0);
}

// ---------------------------------------------------------------------------
// Offsets, boxes and link geometry
// ---------------------------------------------------------------------------
TEST_F(MLLayout, OffsetsTurnScreenCoordinatesIntoContentCoordinates) {
  tMLStyle* pOuter = TextStyle("outer");
  pOuter->SetPadding(10, 20, 0, 0);
  tMLStyle* pInner = TextStyle("inner");
  pInner->SetPadding(3, 4, 0, 0);
  tMLBaseControl* pRoot = Box("root", nullptr, pOuter, 500, 500);
  tMLBaseControl* pList = Box("list", pRoot, pInner, 200, 200);
  tMLBaseControl* pItem = Box("item", pList, pInner, 50, 50);
  pRoot->SetPosition(100, 50);
  pList->SetPosition(30, 40);
  pItem->SetPosition(5, 60);
  pItem->SetCurrentWidth(50);
  pItem->SetCurrentHeight(50);
  pList->SetVScrollOffset(25);
  pList->SetHScrollOffset(-8);

  EXPECT_EQ(pRoot->GetVertOffset(), -(20 + 50));
  EXPECT_EQ(pRoot->GetHorizOffset(), -(10 + 100));
  // An offset is the control's own scroll offset, minus its padding and position, plus its
  // parent's offset: 25 - 44 - 70 = -89. Subtracting it from a child's position gives the screen
  // position.
  EXPECT_EQ(pList->GetVertOffset(), 25 - (4 + 40) - 70);
  EXPECT_EQ(pList->GetHorizOffset(), -8 - (3 + 30) - 110);
  EXPECT_EQ(pRoot->GetScreenX(), 100);
  EXPECT_EQ(pRoot->GetScreenY(), 50);
  EXPECT_EQ(pList->GetScreenX(), 30 + 110);
  EXPECT_EQ(pItem->GetScreenY(), 60 + 89) << "the list's inner top at 114, its content scrolled up by 25";
  EXPECT_EQ(pItem->GetParentVertOffset(), pList->GetVertOffset());
  EXPECT_EQ(pRoot->GetParentVertOffset(), 0);

  tQF2DBox Box;
  // Only y is moved to the screen, 60 + 89 = 149; x stays relative to the parent, from 5 to 55.
  pItem->GetRect(&Box);
  EXPECT_FLOAT_EQ(Box.TopLeft.X, 5.0f);
  EXPECT_FLOAT_EQ(Box.TopLeft.Y, static_cast<float>(60 - pList->GetVertOffset()));
  EXPECT_FLOAT_EQ(Box.BotRight.X, 55.0f);
  EXPECT_FLOAT_EQ(Box.BotRight.Y, Box.TopLeft.Y + 50.0f);

  // A 3D control's children start their own frame.
  pList->SetCtrlType(tMLBaseControl::CONTROL3);
  // The sum stops at the 3D control: neither the list's scroll offset nor the root's position
  // enters into the item's offset any more.
  EXPECT_EQ(pItem->GetVertOffset(), -(4 + 60));
  EXPECT_EQ(pList->GetVertOffset(), 25 - (4 + 40) - 70) << "the 3D control itself stands in its parent";
  pList->SetCtrlType(tMLBaseControl::BASE);
}

TEST_F(MLLayout, LinkGeometryLaysTheTextOutFirstAndChecksTheIndex) {
  tMLStyle* pStyle = TextStyle("links");
  // Needed for the highlight checks at the end: only a control that takes no highlight itself
  // falls back to its first link.
  pStyle->SetAcceptHighlight(false);
  tMLBaseControl* pParent = Box("parent", nullptr, pStyle, 400, 100);
  tMLBaseControl* p = Box("linked", pParent, pStyle, 400, 40);
  p->SetCurrentWidth(400);
  p->SetCurrentHeight(40);
  SetText(p, "{one/}one{} {two/}two{} {three/}three{}");
  pParent->SetVScrollOffset(10);
  p->GetMinWidth();
  ASSERT_EQ(p->GetNumLinks(), -3);
  // The links have only been counted so far, so their boxes can't be read yet. The query has to
  // run the formatting first, which turns the count of -3 into 3.
  const int16_t X = p->GetLinkCentreX(1);
  EXPECT_EQ(p->GetNumLinks(), 3) << "laid out by the question";
  // Taken only after the query above, because the box is not filled in before then.
  const tQF2DBox& r = p->m_pLinks[1].m_Box;
  EXPECT_EQ(X, static_cast<int16_t>((r.TopLeft.X + r.BotRight.X) * 0.5f));
  EXPECT_EQ(p->GetLinkCentreY(1), static_cast<int16_t>((r.TopLeft.Y + r.BotRight.Y) * 0.5f));
  tQF2DBox Box;
  p->GetLinkRect(1, &Box);
  EXPECT_FLOAT_EQ(Box.TopLeft.X, r.TopLeft.X);
  // As with a control's own rectangle, y is shifted by the parent's offset, here with its scroll
  // of 10, and x is left alone.
  EXPECT_FLOAT_EQ(Box.TopLeft.Y, r.TopLeft.Y - static_cast<float>(p->GetParentVertOffset()));
  // Indices outside the links read nothing.
  EXPECT_EQ(p->GetLinkCentreX(3), 0);
  EXPECT_EQ(p->GetLinkCentreY(-1), 0);
  tQF2DBox Own;
  p->GetRect(&Own);
  // For an index without a link the rectangle is that of the whole control, so the caller still
  // gets a usable box. GetHighlightRect does the same when no link is highlighted.
  p->GetLinkRect(7, &Box);
  EXPECT_FLOAT_EQ(Box.TopLeft.Y, Own.TopLeft.Y);
  p->m_HighlightedLink = -1;
  p->GetHighlightRect(&Box);
  EXPECT_FLOAT_EQ(Box.BotRight.X, Own.BotRight.X);
  p->m_HighlightedLink = 2;
  p->GetHighlightRect(&Box);
  EXPECT_FLOAT_EQ(Box.TopLeft.X, p->m_pLinks[2].m_Box.TopLeft.X);

  // The highlighted link stays within the links.
  p->SetHighlightedLink(9);
  // The valid indices are 0 to 2, so 9 is brought down to the last link.
  EXPECT_EQ(p->GetHighlightedLink(), 2);
  p->SetHighlightedLink(-1);
  p->CheckIfLinkNeedsToBeHighlighted();
  EXPECT_EQ(p->GetHighlightedLink(), 0) << "a control that takes no highlight itself shows its first link";
  // Written to the field directly, since the setter would already limit it. This is the state left
  // when a text changes to one with fewer links.
  p->m_HighlightedLink = 5;
  p->CheckIfLinkNeedsToBeHighlighted();
  EXPECT_EQ(p->GetHighlightedLink(), 2);
  pStyle->SetAcceptHighlight(true);
  p->m_HighlightedLink = -1;
  p->CheckIfLinkNeedsToBeHighlighted();
  EXPECT_EQ(p->GetHighlightedLink(), -1) << "a highlightable control is highlighted as a whole";
}

// ---------------------------------------------------------------------------
// Searches
// ---------------------------------------------------------------------------
TEST_F(MLLayout, SearchesFindTheFirstVisibleMatchSelfFirstDepthFirst) {
  tMLStyle* pStyle = TextStyle("find");
  tMLBaseControl* pRoot = Box("root", nullptr, pStyle, 10, 10);
  tMLBaseControl* pA = Box("a", pRoot, pStyle, 10, 10);
  tMLBaseControl* pA1 = Box("a1", pA, pStyle, 10, 10);
  tMLBaseControl* pB = Box("b", pRoot, pStyle, 10, 10);
  EXPECT_EQ(pRoot->FindOverOrClicked(true), nullptr);
  EXPECT_EQ(pRoot->FindChecked(true), nullptr);
  pB->SetState(CLICKED);
  // The tree is root with a and b, and a1 below a. Both a1 and b now match; a1 wins although it is
  // a level deeper, because a's subtree is searched before b.
  pA1->SetState(OVER);
  EXPECT_EQ(pRoot->FindOverOrClicked(true), pA1) << "depth first";
  // Hides only a; a1 keeps its own visible flag and is still passed over with its parent.
  pA->SetVisible(false);
  EXPECT_EQ(pRoot->FindOverOrClicked(true), pB) << "hidden subtrees are skipped";
  pRoot->SetState(OVER);
  EXPECT_EQ(pRoot->FindOverOrClicked(true), pRoot) << "self first";
  pB->SetState(DISABLED);
  pB->SetCheckedWithoutDS(true);
  // The search finds b although it is disabled.
  EXPECT_EQ(pRoot->FindChecked(false), pB);
  pA->SetVisible(true);
  // Now b and a1 are both checked, and a1 comes first in the same order as above once a is visible
  // again.
  pA1->SetCheckedWithoutDS(true);
  EXPECT_EQ(pRoot->FindChecked(false), pA1);
}

}  // namespace

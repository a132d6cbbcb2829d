// A control tree's drawing and fades: the frame's animation steps, scrolling,
// the highlight and checked animations, clipping, the scroll bar, and the
// fades and wipes.  Backgrounds are read from the recording menu bitmaps.
#include <set>
#include <string>
#include <vector>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "QF2D/QF2D.h"
#include "QFAsset/QFAssetPool.h"
#include "StyleTestSupport.h"
#include "XQMem/XQMem.h"

namespace {

// What a probe saw when its text was drawn.
struct tTextDraw {
  // One row for each Render call, in drawing order, so tests can index the list to tell a parent's
  // text from its children's or the first copy of a text from the second.
  std::string m_Name;
  int32_t m_X;
  int32_t m_Y;
  uint32_t m_Format;
  bool m_DepthTest;
};
// File-scope, because the probes write here without knowing the fixture. SetUp empties both lists;
// a test that draws several times clears them itself before it counts again.
std::vector<tTextDraw> s_TextDraws;
std::vector<std::string> s_Log;

// A control that records its text's drawing and, when asked, answers its
// parent a fixed transition instead of drawing.
class tProbe : public tMLBaseControl {
 public:
  tProbe(const char* pName, tMLStyle* pStyle) : tMLBaseControl(pName, pStyle, BASE, true) {}
  // The offsets, the format and the depth test are read at the moment of the call. They are
  // working state of the drawing in progress, so reading them after Draw has returned would not
  // show what this text was drawn with.
  void Render(uint32_t) override {
    s_TextDraws.push_back({GetName(), m_RenderOffsetX, m_RenderOffsetY, m_TextFormat, QF2D_GetDepthTest()});
  }
  // With an answer set, the base class's Draw is bypassed: no background, text or children of this
  // probe are drawn, and the log gets the transition the parent handed down, such as "c1 200".
  uint8_t Draw(tMLBaseControl* pScrollingBar, uint8_t ParentTransition, uint32_t Modulate) override {
    if (m_Answer < 0) return tMLBaseControl::Draw(pScrollingBar, ParentTransition, Modulate);
    s_Log.push_back(std::string(GetName()) + " " + std::to_string(ParentTransition));
    return static_cast<uint8_t>(m_Answer);
  }
  // Negative means draw normally. An answer must lie in 0 to 255, since Draw narrows it to a byte.
  int32_t m_Answer = -1;
};

// The whole line is compared as a string, so the " parent" suffix also checks the argument: a call
// that passed a parent where the test expects none would fail the comparison.
void OnSelect(tMLBaseControl* pCtrl, tMLBaseControl* pParent, tAction Action, int32_t User, void*) {
  s_Log.push_back("Select " + std::string(pCtrl->GetName()) + " " + std::to_string(User) + " " +
                  std::to_string(Action) + (pParent ? " parent" : ""));
}

class DrawingFixture : public StyleFixture {
 protected:
  // The scroll bar's styles and sizes and the frame and fade state are static members of the
  // control class, shared by every test in the process. The first group is saved here and put back
  // by TearDown; the second is set to a known start.
  void SetUp() override {
    StyleFixture::SetUp();
    s_TextDraws.clear();
    s_Log.clear();
    m_Less = tMLBaseControl::m_pScrollV_Less;
    m_Body = tMLBaseControl::m_pScrollV_Body;
    m_More = tMLBaseControl::m_pScrollV_More;
    m_Thumb = tMLBaseControl::m_pScrollV_Thumb;
    m_Width = tMLBaseControl::m_VScrollBarWidth;
    m_LessHeight = tMLBaseControl::m_VScrollBarLessHeight;
    m_MoreHeight = tMLBaseControl::m_VScrollBarMoreHeight;
    // So long a frame runs into the limit of 50 steps, and a limited frame carries no rest. It
    // also sets the step count, so the line that zeroes the count has to come after it.
    tMLBaseControl::StartFrame(2000);  // nothing carried over
    // With no steps, Draw advances no fade, scroll or animation. Tests that want movement set the
    // count themselves or call StartFrame.
    tMLBaseControl::m_AnimStep = 0;
    tMLBaseControl::m_FadeStartTime = 0;
    tMLBaseControl::m_FadeEnded = false;
  }
  void TearDown() override {
    // Put back before the base class's TearDown, so that the shared pointers no longer name this
    // test's styles when its assets go.
    tMLBaseControl::m_pScrollV_Less = m_Less;
    tMLBaseControl::m_pScrollV_Body = m_Body;
    tMLBaseControl::m_pScrollV_More = m_More;
    tMLBaseControl::m_pScrollV_Thumb = m_Thumb;
    tMLBaseControl::m_VScrollBarWidth = m_Width;
    tMLBaseControl::m_VScrollBarLessHeight = m_LessHeight;
    tMLBaseControl::m_VScrollBarMoreHeight = m_MoreHeight;
    tMLBaseControl::m_AnimStep = 0;
    tMLBaseControl::m_FadeStartTime = 0;
    tMLBaseControl::m_FadeEnded = false;
    // The controls keep a clip zone of their own beside the one of QF2D, so both are reset.
    tMLBaseControl::SetClipZone(nullptr);
    QF2D_SetClipZone(nullptr);
    QF2D_SetDepthTest(false);
    QF2D_SetOrigin(0.0f, 0.0f);
    // Tests point this at a screen they made, which must not stay current for the next test.
    tMLHistory::m_spCurrentScreen = nullptr;
    StyleFixture::TearDown();
    // After the styles that hold them.
    for (tMLAnim* p : m_Anims) p->Release();
    // Each entry has just given up the fixture's reference, so the pointers must not be used
    // again.
    m_Anims.clear();
  }

  // A registered probe in the controls' group, inside pParent when given,
  // at (X, Y) and W x H, fully shown.
  tProbe* Probe(const std::string& Name, tMLStyle* pStyle, tMLBaseControl* pParent, int16_t X, int16_t Y, int16_t W,
                int16_t H) {
    // The pool's current group decides where a new asset is registered. The test's group is
    // selected first, so that "ctrls" is made below it whatever was current before, and selected
    // again afterwards, so that later assets don't land among the controls. Tests find probes by
    // this path through CtrlPath.
    tQFAssetPool::SetGroup(GroupPath().c_str());
    tQFAssetPool::CreateGroup("ctrls", true);
    tProbe* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tProbe(Name.c_str(), pStyle);
    tQFAssetPool::SetGroup(GroupPath().c_str());
    // From here the position counts from the parent's corner: a child at 30 in a parent at 10 is
    // drawn at 40.
    if (pParent) p->AddControlInside(pParent);
    p->SetPosition(X, Y);
    p->SetCurrentWidth(W);
    p->SetCurrentHeight(H);
    // Full transition keeps fading out of tests that aren't about it. Tests of fades lower it
    // after this call.
    p->SetTransition(255);
    return p;
  }
  // An unregistered animation that the style holds (released at the end).
  tMLAnim* Anim(uint8_t Loop) {
    tMLAnim* p = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim("anim", false);
    // The fixture's own reference, matched by the Release in TearDown. It keeps the animation
    // alive when a test takes it away from its style.
    p->IncRef();
    p->SetLoop(Loop);
    // The newest is last, which the highlight test relies on when it changes the loop point
    // through back().
    m_Anims.push_back(p);
    return p;
  }
  // One recorded background: its picture's base name, box, the state its
  // picture stands for (a "_over" picture is OVER) and colour.
  struct tDrawn {
    // Holds the base name even for an "_over" picture; which of the two was drawn is told by
    // m_State alone.
    std::string m_Name;
    float m_L, m_T, m_R, m_B;
    tMLState m_State;
    uint32_t m_Colour;
  };
  // A style whose main image has real pictures: the image and its "_over"
  // picture, made once each before the style takes them.
  tMLStyle* MakeStyle(const std::string& Name, const char* pBitmapName = "") {
    // insert reports true just the first time a name is seen, so several styles can share an image
    // without its pictures being made twice. Without an image name no pictures are made, and
    // DrawsOf has nothing to find for that style.
    if (pBitmapName && *pBitmapName && m_Pictures.insert(pBitmapName).second) {
      Picture(std::string(pBitmapName) + "_over", 8, 8);
      Picture(pBitmapName, 8, 8);
    }
    return StyleFixture::MakeStyle(Name, pBitmapName);
  }
  // The recorded backgrounds of that picture name.
  std::vector<tDrawn> DrawsOf(const std::string& Name) {
    // Keeps the drawing order. The names must match in full, so asking for "bg" does not also
    // return "innerbg".
    std::vector<tDrawn> Found;
    for (const tStyleDraw& r : Draws()) {
      const bool bOver = r.m_Name == Name + "_over";
      if (r.m_Name == Name || bOver) Found.push_back({Name, r.m_L, r.m_T, r.m_R, r.m_B, bOver ? OVER : NORMAL, r.m_Colour});
    }
    return Found;
  }
  std::set<std::string> m_Pictures;
  // The four scroll-bar styles with images of their own names, 20 wide and
  // high, without padding.
  void ScrollBarStyles() {
    // The image names are what the scroll bar test passes to DrawsOf, so that each part can be
    // found on its own.
    tMLBaseControl::m_pScrollV_Less = MakeStyle("up", "up");
    tMLBaseControl::m_pScrollV_Body = MakeStyle("track", "track");
    tMLBaseControl::m_pScrollV_More = MakeStyle("down", "down");
    tMLBaseControl::m_pScrollV_Thumb = MakeStyle("thumb", "thumb");
    // Set by hand, since the pictures are 8 x 8: the expected boxes follow from these 20s and not
    // from the pictures. TearDown restores the former sizes.
    tMLBaseControl::m_VScrollBarWidth = 20;
    tMLBaseControl::m_VScrollBarLessHeight = 20;
    tMLBaseControl::m_VScrollBarMoreHeight = 20;
  }

  std::vector<tMLAnim*> m_Anims;

 private:
  // The values found by SetUp, held for TearDown.
  tMLStyle* m_Less = nullptr;
  tMLStyle* m_Body = nullptr;
  tMLStyle* m_More = nullptr;
  tMLStyle* m_Thumb = nullptr;
  int16_t m_Width = 0;
  int16_t m_LessHeight = 0;
  int16_t m_MoreHeight = 0;

};

// Both suites use the fixture unchanged; the two names just group the tests in the results and for
// filtering.
class MLDrawing : public DrawingFixture {};
class MLFades : public DrawingFixture {};

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------
TEST_F(MLDrawing, FramesAdvanceSixtyStepsASecondCarryingTheRest) {
  // A step lasts 1000 / 60 = 16.67 ms, and the rest is carried in whole milliseconds: 16 + 17 = 33
  // makes one step and leaves 16. That is why the second 17 makes one step too, where an exact
  // rest would bring the 50 ms so far to three steps.
  const struct {
    int32_t m_MS;
    int32_t m_Steps;
  } Rows[] = {
      {16, 0}, {17, 1}, {17, 1},  // 16 carried each time
      {0, 0},  {1, 1},            // the 16 carried make 17
      {2000, 50},                 // at most 50, nothing carried
      {16, 0},                    // so 16 alone makes no step
  };
  // The rows are one run of frames, not separate cases: each starts with the rest left by the one
  // before, so they can't be reordered or removed singly.
  for (const auto& r : Rows) {
    tMLBaseControl::StartFrame(r.m_MS);
    EXPECT_EQ(tMLBaseControl::m_AnimStep, r.m_Steps) << r.m_MS;
  }
}

// Follows the clock through two frames. Drawing a part-shown control starts it, and EndFrame
// leaves it running; a frame in which everything drawn is fully shown lets EndFrame stop it.
TEST_F(MLDrawing, TheFadeClockStopsAfterAFrameWithoutFading) {
  tMLStyle* pStyle = MakeStyle("slow");
  pStyle->SetTransitionSpeed(10);
  tProbe* pCtrl = Probe("fading", pStyle, nullptr, 0, 0, 100, 40);
  pCtrl->SetTransition(100);
  // 17 ms is one step, as SetUp left no rest, so at speed 10 the level goes from 100 to 110.
  tMLBaseControl::StartFrame(17);
  pCtrl->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_NE(tMLBaseControl::m_FadeStartTime, 0u) << "a control drawn part-shown starts the clock";
  EXPECT_EQ(pCtrl->GetTransition(), 110);
  tMLBaseControl::EndFrame();
  EXPECT_NE(tMLBaseControl::m_FadeStartTime, 0u) << "still fading";

  pCtrl->SetTransition(255);
  tMLBaseControl::StartFrame(17);
  // StartFrame raises the flag while the clock runs, as a guess that nothing fades any more.
  // Drawing the fully shown control doesn't withdraw it, so EndFrame zeroes the clock and lowers
  // the flag.
  EXPECT_TRUE(tMLBaseControl::m_FadeEnded);
  pCtrl->Draw(nullptr, 255, 0xFFFFFFFF);
  tMLBaseControl::EndFrame();
  EXPECT_EQ(tMLBaseControl::m_FadeStartTime, 0u);
  EXPECT_FALSE(tMLBaseControl::m_FadeEnded);
}

// At speed 255 SetVisible moves the level straight to 0 or 255. As no level in between is ever
// drawn, the clock stays at 0, and the single background shows that the control was drawn.
TEST_F(MLDrawing, AControlShownAtFullSpeedStartsNoFade) {
  tMLStyle* pStyle = MakeStyle("instant", "bg");
  pStyle->SetTransitionSpeed(255);
  tProbe* pCtrl = Probe("shown", pStyle, nullptr, 0, 0, 100, 40);
  pCtrl->SetVisible(false);
  EXPECT_EQ(pCtrl->GetTransition(), 0);
  pCtrl->SetVisible(true);
  EXPECT_EQ(pCtrl->GetTransition(), 255);
  pCtrl->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(tMLBaseControl::m_FadeStartTime, 0u);
  EXPECT_EQ(DrawsOf("bg").size(), 1u);
}

TEST_F(MLDrawing, TheBackgroundFillsTheBoxWithinTheMargins) {
  tMLStyle* pStyle = MakeStyle("framed", "bg");
  pStyle->SetMargin(5, 6, 7, 8);
  tProbe* pRoot = Probe("root", MakeStyle("plain"), nullptr, 10, 20, 300, 200);
  tProbe* pCtrl = Probe("framed", pStyle, pRoot, 30, 40, 100, 50);
  // Only the parent is drawn; the framed control is reached as its child, which is how the offset
  // and the colour get to it. The box comes to 45, 66, 133, 82.
  pRoot->Draw(nullptr, 255, 0x80808080);
  const std::vector<tDrawn> Draws = DrawsOf("bg");
  ASSERT_EQ(Draws.size(), 1u);
  EXPECT_EQ(Draws[0].m_L, 10 + 30 + 5);
  EXPECT_EQ(Draws[0].m_T, 20 + 40 + 6);
  EXPECT_EQ(Draws[0].m_R, 10 + 30 + 100 - 7);
  EXPECT_EQ(Draws[0].m_B, 20 + 40 + 50 - 8);
  EXPECT_EQ(Draws[0].m_Colour & 0xFF, 0x80u) << "modulated by the parent's colour";
  // A hidden control draws nothing and forgets its highlight.
  ClearDraws();
  pCtrl->SetVisible(false);
  // Being invisible is not enough here: a control with some transition left can still be drawn
  // while it fades out, so the level is zeroed too.
  pCtrl->SetTransition(0);
  // Any value but 0 will do, to show that drawing the parent resets it.
  pCtrl->m_HighlightTransition = 9;
  pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_TRUE(DrawsOf("bg").empty());
  EXPECT_EQ(pCtrl->m_HighlightTransition, 0);
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------
TEST_F(MLDrawing, AListAtItsBottomStaysThereAndShortContentStaysAtTheTop) {
  // The bottom offset is the content's height less the box's: 600 - 300 = 300, then 900 - 300 =
  // 600. The offset follows the growth because of the flag, which is set by hand before the first
  // draw.
  tProbe* pList = Probe("list", MakeStyle("list"), nullptr, 0, 0, 200, 300);
  pList->SetScrollV(false, true);
  pList->m_TotalHeight = 600;
  pList->UpdateScrollBarAtBotFlag(true);
  pList->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pList->GetVScrollOffset(), 300);
  pList->m_TotalHeight = 900;  // rows added
  pList->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pList->GetVScrollOffset(), 600);
  EXPECT_TRUE(pList->GetScrollBarAtBot());

  // Scrolled up: it stays where it is.
  pList->UpdateScrollBarAtBotFlag(false);
  // 100 is well short of the bottom at 600, so drawing neither moves the list nor sets the flag
  // again.
  pList->SetVScrollOffset(100);
  pList->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pList->GetVScrollOffset(), 100);
  EXPECT_FALSE(pList->GetScrollBarAtBot());

  // Content shorter than the box never gives a negative offset.
  pList->m_TotalHeight = 0;
  // 0 - 300 would be -300, and 120 - 300 below would be -180; both are raised to 0. Top and bottom
  // are then the same place, which is why the flag comes back on without being set.
  pList->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pList->GetVScrollOffset(), 0);
  pList->m_TotalHeight = 120;
  pList->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pList->GetVScrollOffset(), 0);
  EXPECT_TRUE(pList->GetScrollBarAtBot());
}

// Each scrolling draw moves the text by speed times steps, 3 x 2 = 6. The modes are tried in turn
// on the same control, so the offset and state left by one are where the next begins.
TEST_F(MLDrawing, TooWideTextsScrollByTheirMode) {
  tMLStyle* pStyle = MakeStyle("scroller");
  pStyle->SetScrollSpeed(3);
  tProbe* pText = Probe("text", pStyle, nullptr, 0, 0, 100, 20);
  // 200 more than the control's width of 100, which is what makes the text too wide.
  pText->m_TotalWidth = 300;
  tMLBaseControl::m_AnimStep = 2;

  // Clip: only while highlighted; otherwise drawn unscrolled with 0x8000.
  pText->SetScrollH(tMLBaseControl::SCROLLH_CLIP);
  pText->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pText->GetHScrollOffset(), 0);
  ASSERT_EQ(s_TextDraws.size(), 1u);
  EXPECT_EQ(s_TextDraws[0].m_Format, 0x8000u);
  pText->SetState(OVER);
  s_TextDraws.clear();
  pText->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pText->GetHScrollOffset(), 6);
  ASSERT_EQ(s_TextDraws.size(), 1u);
  EXPECT_EQ(s_TextDraws[0].m_Format, 0u);
  // The offset is subtracted, so a text scrolled by 6 starts 6 to the left of the control.
  EXPECT_EQ(s_TextDraws[0].m_X, -6);

  // Auto: never scrolls; drawn twice, the second after the end and a gap.
  pText->SetScrollH(tMLBaseControl::SCROLLH_AUTO);
  s_TextDraws.clear();
  pText->Draw(nullptr, 255, 0xFFFFFFFF);
  // The control is still OVER and its offset was 6, so this shows both that the highlight is
  // ignored and that the offset is put back to 0.
  EXPECT_EQ(pText->GetHScrollOffset(), 0);
  ASSERT_EQ(s_TextDraws.size(), 2u);
  EXPECT_EQ(s_TextDraws[0].m_Format, 0x8000u);

  // Always: scrolls whatever the state, wraps after its end and the gap.
  pText->SetScrollH(tMLBaseControl::SCROLLH_AUTOALLWAYS);
  pText->SetState(NORMAL);
  s_TextDraws.clear();
  pText->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pText->GetHScrollOffset(), 6);
  ASSERT_EQ(s_TextDraws.size(), 2u);
  EXPECT_EQ(s_TextDraws[0].m_X, -6);
  // The second copy begins after the text's 300 and a gap of 10, so it comes into view as the
  // first one leaves.
  EXPECT_EQ(s_TextDraws[1].m_X, -6 + 300 + 10);
  EXPECT_EQ(s_TextDraws[0].m_Format, 0u);
  // 306 + 6 = 312 is past 300 + 10 = 310, and the offset starts again at 0 instead of keeping the
  // 2 left over.
  pText->SetHScrollOffset(306);
  pText->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pText->GetHScrollOffset(), 0) << "wrapped at the width and the gap";

  // A text that fits never scrolls.
  pText->m_TotalWidth = 80;
  // The mode still scrolls whatever the state; it is the width of 80 in a box of 100 that stops
  // it.
  pText->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pText->GetHScrollOffset(), 0);
}

// A child in the OVER state makes its list start a scroll animation towards it, found again by its
// kind and its owner. The list does not jump: the animation holds the target, and the offsets are
// set by hand further down to stand for its end.
TEST_F(MLDrawing, AStyleCentringOnTheHighlightScrollsToTheChild) {
  tMLStyle* pStyle = MakeStyle("centred");
  pStyle->SetCentreOnHighlight(true);
  tProbe* pList = Probe("list", pStyle, nullptr, 0, 0, 200, 300);
  tMLStyle* pRowStyle = MakeStyle("row");
  for (int16_t Row = 0; Row < 6; ++Row)
    Probe("row" + std::to_string(Row), pRowStyle, pList, 0, static_cast<int16_t>(Row * 50), 100, 50);
  tMLScreen* pCursors = MakeScreen("cursors", false);  // whose cursors follow
  tMLHistory::m_spCurrentScreen = pCursors;
  tMLBaseControl* pRow3 = tMLBaseControl::Find(CtrlPath("row3").c_str(), false);
  ASSERT_NE(pRow3, nullptr);
  pRow3->SetState(OVER);
  // The count belongs to the library and is restored below. With one active user, the cursor at
  // index 0 is the one that follows.
  const int32_t SavedUsers = m_pLib->m_NumActiveUsers;
  m_pLib->m_NumActiveUsers = 1;
  pCursors->m_pHighlighted[0] = pRow3;
  // A value no row's centre has, so the check below can tell that drawing wrote the cursor.
  pCursors->m_VCursorY[0] = -999;
  pList->Draw(nullptr, 255, 0xFFFFFFFF);
  // The second draw has to find the animation of the first and use it again; otherwise the list of
  // animations would have a second entry.
  pList->Draw(nullptr, 255, 0xFFFFFFFF);
  tMLAnim2DVec* pScroll = tMLAnim2DVec::Find(tMLAnim2DVec::ANIM_SCROLL, pList, false);
  ASSERT_NE(pScroll, nullptr);
  EXPECT_EQ(m_pLib->GetAnimList(), pScroll);
  EXPECT_EQ(pScroll->GetNext(), nullptr) << "one animation";
  // The list's centre (100, 150) less the row's (50, 175).
  EXPECT_EQ(pScroll->m_TargetX, 50.0f);
  // Row 3 starts at 3 x 50 = 150 and is 50 high, so its centre is at 175, and 150 - 175 = -25.
  EXPECT_EQ(pScroll->m_TargetY, -25.0f);
  EXPECT_EQ(pScroll->m_Accelerate, 0.01f);
  EXPECT_EQ(pCursors->m_VCursorY[0], static_cast<int16_t>(pRow3->GetCentreY())) << "the cursor followed";
  pCursors->m_pHighlighted[0] = nullptr;
  m_pLib->m_NumActiveUsers = SavedUsers;
  // Gives back the reference taken by Find above. The row stays in the list and stays OVER for the
  // last part.
  pRow3->DecRef();

  // There already: nothing more.
  pList->SetHScrollOffset(50);
  // These are the target's own values, 50 and -25. With the old animation deleted, an empty list
  // of animations shows that drawing at the target starts no new one.
  pList->SetVScrollOffset(-25);
  QFDelete(pScroll);
  pList->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(m_pLib->GetAnimList(), nullptr);
}

// ---------------------------------------------------------------------------
// Children, transitions and animations
// ---------------------------------------------------------------------------
TEST_F(MLDrawing, EachChildSeesTheSmallestTransitionBeforeIt) {
  // c0 is handed the parent's 250 and answers 200, c1 is handed 200 and answers 100, c2 is handed
  // 100. Its answer of 150 does not raise the minimum, so 100 is also what the waiting parent
  // returns.
  tMLStyle* pStyle = MakeStyle("parent");
  tProbe* pParent = Probe("parent", pStyle, nullptr, 0, 0, 300, 100);
  // SetUp left no steps, so this level holds through every draw of the test and can be compared
  // exactly.
  pParent->SetTransition(250);
  tMLStyle* pChildStyle = MakeStyle("child");
  const int32_t Answers[] = {200, 100, 150};
  for (int32_t i = 0; i < 3; ++i)
    Probe("c" + std::to_string(i), pChildStyle, pParent, 0, 0, 10, 10)->m_Answer = Answers[i];
  EXPECT_EQ(pParent->Draw(nullptr, 255, 0xFFFFFFFF), 250) << "its own level once its children were drawn";
  EXPECT_EQ(s_Log, (std::vector<std::string>{"c0 250", "c1 200", "c2 100"}));
  pStyle->SetFadeWaitForContents(true);
  EXPECT_EQ(pParent->Draw(nullptr, 255, 0xFFFFFFFF), 100) << "waiting: the smallest of its contents";
  pParent->SetVisible(false);
  // A control that isn't drawn hands back the 255 it was given, so it doesn't hold up what comes
  // after it.
  pParent->SetTransition(0);
  pStyle->SetFadeWaitForContents(false);
  EXPECT_EQ(pParent->Draw(nullptr, 255, 0xFFFFFFFF), 255) << "not drawn";
}

// Each frame moves the level by 10 x 13 = 130: up through 130 to 255, then down through 125 to 0,
// held at both ends. The select function is called in the frame that reaches an end and not in the
// frames that stay there, with -4 for fully checked and -3 for fully unchecked.
TEST_F(MLDrawing, ACheckedAnimationReportsEachEndOnce) {
  tMLStyle* pStyle = MakeStyle("checkbox");
  pStyle->SetCheckedAnim(Anim(255));
  pStyle->SetCheckedAnimSpeed(10);
  tProbe* pBox = Probe("box", pStyle, nullptr, 0, 0, 40, 40);
  pBox->SetSelectFn(tMLBaseControl::CreateFunction((GroupPath() + "/fn/select").c_str(), OnSelect));
  tMLBaseControl::m_AnimStep = 13;
  // Bit 4 of the state is the checked bit; the steps below and CheckedLevelsSnapOrAreSet use it
  // the same way.
  pBox->m_State |= 4;
  // One frame more than the two it takes to arrive, so a report repeated at the end would show up
  // in the log.
  for (int32_t Frame = 0; Frame < 3; ++Frame) pBox->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pBox->GetCheckedTransition(), 255);
  EXPECT_EQ(s_Log, (std::vector<std::string>{"Select box -4 " + std::to_string(ACTION_ANIMCOMPLETE)}));
  s_Log.clear();
  pBox->m_State &= ~4;
  pBox->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pBox->GetCheckedTransition(), 125);
  for (int32_t Frame = 0; Frame < 2; ++Frame) pBox->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pBox->GetCheckedTransition(), 0);
  EXPECT_EQ(s_Log, (std::vector<std::string>{"Select box -3 " + std::to_string(ACTION_ANIMCOMPLETE)}));
  pStyle->SetCheckedAnim(nullptr);
}

TEST_F(MLDrawing, AHighlightAnimationWrapsToItsLoopPoint) {
  const struct {
    int32_t m_Position;
    int32_t m_Step;
    uint8_t m_Loop;
    int32_t m_Next;
  } Rows[] = {{250, 10, 100, 104}, {250, 10, 255, 255}, {100, 50, 255, 150}, {200, 55, 100, 255}, {255, 1, 0, 0}};
  for (const auto& r : Rows) {
    tMLAnim* pAnim = Anim(r.m_Loop);
    EXPECT_EQ(pAnim->Advance(r.m_Position, r.m_Step), r.m_Next) << r.m_Position << "+" << r.m_Step;
  }

  tMLStyle* pStyle = MakeStyle("pulse");
  pStyle->SetHighlightAnim(Anim(100));
  pStyle->SetHighlightAnimSpeed(1);
  tProbe* pButton = Probe("button", pStyle, nullptr, 0, 0, 40, 40);
  pButton->SetState(OVER);
  pButton->m_HighlightTransition = 250;
  // At speed 1, ten steps take 250 to 260, the same wrap to 104 as in the first row.
  tMLBaseControl::m_AnimStep = 10;
  pButton->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(pButton->m_HighlightTransition, 104);
  // The fraction is the position over the loop point. 104 / 100 would be 1.04, so it is limited to
  // 0.999.
  EXPECT_NEAR(pButton->GetHighlightFraction(), 0.999f, 1e-6) << "at most just below 1";
  pButton->SetState(NORMAL);
  pButton->Draw(nullptr, 255, 0xFFFFFFFF);
  // Without the highlight the position runs backwards, 104 - 10 = 94, and the fraction is 94 /
  // 100.
  EXPECT_EQ(pButton->m_HighlightTransition, 94);
  EXPECT_NEAR(pButton->GetHighlightFraction(), 0.94f, 1e-6);
  // A loop point of 0 divides by nothing.
  m_Anims.back()->SetLoop(0);
  EXPECT_NEAR(pButton->GetHighlightFraction(), 0.999f, 1e-6);
  pButton->m_HighlightTransition = 0;
  EXPECT_EQ(pButton->GetHighlightFraction(), 0.0f);
  pStyle->SetHighlightAnim(nullptr);
  EXPECT_EQ(pButton->GetHighlightFraction(), 0.0f);
}

// ---------------------------------------------------------------------------
// Clipping and the depth test
// ---------------------------------------------------------------------------
TEST_F(MLDrawing, AnEmptyClipBoxDrawsNothingOfTheControl) {
  // An animation with the clip box part limits the drawing to the control's box. At width 0 that
  // box is empty, so the child is dropped as well, although it has a size of its own.
  tMLStyle* pStyle = MakeStyle("clipped", "bg");
  tMLAnim* pClip = Anim(255);
  pClip->SetPart(tMLAnim::ANIMPART_ClipBox, true);
  // Makes the clip apply without the control being checked, as this test never sets the checked
  // bit.
  pClip->SetAllwaysPlay(true);
  pStyle->SetCheckedAnim(pClip);
  tProbe* pCtrl = Probe("clipped", pStyle, nullptr, 0, 0, 0, 40);
  Probe("inside", MakeStyle("inner", "innerbg"), pCtrl, 0, 0, 10, 10);
  pCtrl->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_TRUE(Draws().empty());
  EXPECT_TRUE(s_TextDraws.empty());

  // With a width the control is drawn, clipped to its box.
  pCtrl->SetCurrentWidth(100);
  pCtrl->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(DrawsOf("bg").size(), 1u);
  EXPECT_EQ(DrawsOf("innerbg").size(), 1u);
  // One text from the control and one from its child.
  EXPECT_EQ(s_TextDraws.size(), 2u);
  EXPECT_EQ(QF2D_GetSoftwareClipZone(), nullptr) << "the clip zone is given back";
  pStyle->SetCheckedAnim(nullptr);
}

TEST_F(MLDrawing, AClippingParentLimitsItsChildren) {
  tMLStyle* pStyle = MakeStyle("window");
  tProbe* pWindow = Probe("window", pStyle, nullptr, 0, 0, 100, 100);
  // Set by hand, since the one child here would not make the content taller than the box of 100.
  pWindow->m_TotalHeight = 400;  // taller than the box: children are clipped
  tProbe* pInside = Probe("inside", MakeStyle("a", "a"), pWindow, 10, 10, 20, 20);
  (void)pInside;
  pWindow->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(DrawsOf("a").size(), 1u);
  // Read after the draw. Corners at -10000 and 10000 are how the controls' zone says that nothing
  // is clipped, so the window must have put them back.
  const tQF2DBox& Zone = tMLBaseControl::GetClipZone();
  EXPECT_EQ(Zone.TopLeft.X, -10000.0f) << "back to no clipping after the window";
  EXPECT_EQ(Zone.BotRight.Y, 10000.0f);
}

// The texts come in tree order: root, then its children in the order they were added. So index 1
// is the control with the setting, and index 2 its later sibling, which must not inherit it.
TEST_F(MLDrawing, ADepthSettingHoldsOnlyForItsSubtree) {
  tProbe* pRoot = Probe("root", MakeStyle("root"), nullptr, 0, 0, 300, 300);
  tProbe* pIgnore = Probe("ignore", MakeStyle("flat"), pRoot, 0, 0, 10, 10);
  pIgnore->SetZBuffer(tMLBaseControl::ZBUFFER_IGNORE);
  Probe("after", MakeStyle("after"), pRoot, 0, 0, 10, 10);
  pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
  ASSERT_EQ(s_TextDraws.size(), 3u);
  EXPECT_TRUE(s_TextDraws[0].m_DepthTest);
  EXPECT_FALSE(s_TextDraws[1].m_DepthTest) << s_TextDraws[1].m_Name;
  EXPECT_TRUE(s_TextDraws[2].m_DepthTest) << "switched back after " << s_TextDraws[1].m_Name;
  EXPECT_TRUE(QF2D_GetDepthTest());
}

// ---------------------------------------------------------------------------
// The scroll bar
// ---------------------------------------------------------------------------
TEST_F(MLDrawing, TheScrollBarShowsWhereTheContentIs) {
  // The bar is 20 wide at the right of a list 200 wide, so it takes 180 to 200 and leaves 0 to 180
  // for the content. The list fills the height from 0 to 300.
  ScrollBarStyles();
  tMLScreen* pScreen = nullptr;
  tMLBaseControl* pRoot = MakeScreenTree("scr", &pScreen);
  pRoot->SetStyle(MakeStyle("root"), false);
  pRoot->SetCurrentWidth(640);
  pRoot->SetCurrentHeight(480);
  tProbe* pList = Probe("list", MakeStyle("list"), pRoot, 0, 0, 200, 300);
  pList->SetScrollV(false, true);
  // The thumb maps the content onto the track: its top is 150 x 300 / 600 = 75, and its length 300
  // x 300 / 600 = 150, which puts its end at 225.
  pList->m_TotalHeight = 600;
  pList->SetVScrollOffset(150);
  pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
  std::vector<tDrawn> Track = DrawsOf("track");
  std::vector<tDrawn> Thumb = DrawsOf("thumb");
  ASSERT_EQ(Track.size(), 1u);
  ASSERT_EQ(Thumb.size(), 1u);
  EXPECT_EQ(Track[0].m_L, 180.0f);
  EXPECT_EQ(Track[0].m_R, 200.0f);
  EXPECT_EQ(Track[0].m_T, 0.0f);
  EXPECT_EQ(Track[0].m_B, 300.0f);
  EXPECT_EQ(Thumb[0].m_T, 75.0f);
  EXPECT_EQ(Thumb[0].m_B, 225.0f);
  EXPECT_EQ(Thumb[0].m_State, NORMAL);
  EXPECT_TRUE(DrawsOf("up").empty()) << "the arrows only while user 0 is here";
  EXPECT_TRUE(DrawsOf("down").empty());

  // User 0's highlight inside the list: both arrows across the content.
  tMLHistory::m_spCurrentScreen = pScreen;
  // The highlight is on a row and not on the list, so the arrows depend on whether user 0 is
  // anywhere below the list.
  tProbe* pRow = Probe("row", MakeStyle("row"), pList, 0, 0, 100, 50);
  pScreen->m_pHighlighted[0] = pRow;
  ClearDraws();
  pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
  std::vector<tDrawn> Up = DrawsOf("up");
  std::vector<tDrawn> Down = DrawsOf("down");
  ASSERT_EQ(Up.size(), 1u);
  ASSERT_EQ(Down.size(), 1u);
  EXPECT_EQ(Up[0].m_L, 0.0f);
  EXPECT_EQ(Up[0].m_R, 180.0f);
  EXPECT_EQ(Up[0].m_T, 0.0f);
  EXPECT_EQ(Up[0].m_B, 20.0f);
  EXPECT_EQ(Down[0].m_T, 280.0f);
  EXPECT_EQ(Down[0].m_B, 300.0f);

  // Dragged: the part under the pointer is drawn highlighted.
  const struct {
    bool m_Up, m_Down;
    const char* m_pOver;
  } Parts[] = {{false, false, "thumb"}, {true, false, "up"}, {false, true, "down"}, {true, true, "thumb"}};
  for (const auto& r : Parts) {
    pList->SetScrollHighlight(r.m_Up, r.m_Down);
    ClearDraws();
    // Passing the list as the scrolling bar is what marks it as dragged. The earlier draws pass
    // null, and there the thumb is NORMAL.
    pRoot->Draw(pList, 255, 0xFFFFFFFF);
    for (const char* pPart : {"up", "down", "thumb"}) {
      ASSERT_EQ(DrawsOf(pPart).size(), 1u) << pPart;
      EXPECT_EQ(DrawsOf(pPart)[0].m_State, std::string(pPart) == r.m_pOver ? OVER : NORMAL) << pPart << " " << r.m_pOver;
    }
  }
  pList->SetScrollHighlight(false, false);

  // At the top and at the bottom one arrow goes.
  pList->SetVScrollOffset(0);
  // An arrow is drawn while there is content in its direction: at 0 there is none above, and at
  // 300, which is 600 - 300, none below.
  ClearDraws();
  pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_TRUE(DrawsOf("up").empty());
  EXPECT_EQ(DrawsOf("down").size(), 1u);
  pList->SetVScrollOffset(300);
  ClearDraws();
  pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_EQ(DrawsOf("up").size(), 1u);
  EXPECT_TRUE(DrawsOf("down").empty());
  pScreen->m_pHighlighted[0] = nullptr;

  // No content: reported, and a thumb of no length at the top.
  pList->m_TotalHeight = 0;
  // The height divides in the thumb's sum, so 0 has to be handled apart. The offset left at 300
  // must not move the thumb either.
  ClearDraws();
  pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
  ExpectMessage("tMLBaseControl::Draw() - list has zero height");
  Thumb = DrawsOf("thumb");
  ASSERT_EQ(Thumb.size(), 1u);
  EXPECT_EQ(Thumb[0].m_T, 0.0f);
  EXPECT_EQ(Thumb[0].m_B, 0.0f);

  // A hidden bar is not drawn and takes no room.
  pList->SetHideScrollBar(true);
  ClearDraws();
  pRoot->Draw(nullptr, 255, 0xFFFFFFFF);
  EXPECT_TRUE(DrawsOf("track").empty());
}

// The call answers true when the highlight is outside the area. When it is inside, the answer is
// false and the state passed in is changed to its highlighted form. It is false as well while the
// sprite or the library's switch is missing, so the conditions are met one after another here.
TEST_F(MLDrawing, TheCornerSpriteDecisionFollowsTheHighlight) {
  tMLStyle* pStyle = MakeStyle("area");
  tProbe* pArea = Probe("area", pStyle, nullptr, 0, 0, 100, 100);
  tMLState State = NORMAL;
  EXPECT_FALSE(pArea->Draw_CheckQuickNavCornerSprite(State)) << "no sprite";

  tMLBitmap* pSprite = Bitmap("corner", 16.0f, 16.0f);
  const int32_t ShortCut = 1;
  // The table of sprites and the switch below are static. They are restored at the end of the
  // test, so an ASSERT that left the test early would carry them into the tests after it.
  tMLBitmap* pOld = tMLStyle::m_pQuickNavCornerSprites[ShortCut];
  tMLStyle::m_pQuickNavCornerSprites[ShortCut] = pSprite;
  pStyle->SetShortCut(ShortCut);
  pStyle->SetQuickNavDefault(true);
  EXPECT_FALSE(pArea->Draw_CheckQuickNavCornerSprite(State)) << "the library's switch is off";
  EXPECT_FALSE(tMenuLib::GetDisplayQuickNavShortCut());

  tMenuLib::m_DisplayQuickNavShortcut = true;
  tMLScreen* pScreen = nullptr;
  tMLBaseControl* pRoot = MakeScreenTree("nav", &pScreen);
  tMLHistory::m_spCurrentScreen = pScreen;
  EXPECT_TRUE(pArea->Draw_CheckQuickNavCornerSprite(State)) << "no highlight";
  pScreen->m_pHighlighted[0] = pRoot;
  EXPECT_TRUE(pArea->Draw_CheckQuickNavCornerSprite(State)) << "highlight elsewhere";
  tProbe* pInside = Probe("inside", MakeStyle("in"), pArea, 0, 0, 10, 10);
  // The highlight sits on a child, which counts as being inside the area.
  pScreen->m_pHighlighted[0] = pInside;
  const struct {
    tMLState m_In, m_Out;
  } Rows[] = {{NORMAL, OVER}, {CLICKED, OVER}, {DISABLED, DISABLED}, {NORMALC, OVERC}, {DISABLEDC, DISABLEDC}};
  for (const auto& r : Rows) {
    State = r.m_In;
    EXPECT_FALSE(pArea->Draw_CheckQuickNavCornerSprite(State)) << r.m_In;
    EXPECT_EQ(State, r.m_Out) << r.m_In;
  }
  pScreen->m_pHighlighted[0] = nullptr;
  tMenuLib::m_DisplayQuickNavShortcut = false;
  tMLStyle::m_pQuickNavCornerSprites[ShortCut] = pOld;
}

// ---------------------------------------------------------------------------
// Fades
// ---------------------------------------------------------------------------
TEST_F(MLFades, InitFadeHidesTheTreeOrOnlyItsHiddenControls) {
  // Type 2 touches the hidden control and what is below it, type 1 the whole tree. InitFade
  // returns 0 for every type tried, so the result can't tell whether a type did anything.
  tMLStyle* pStyle = MakeStyle("f");
  pStyle->SetTransitionSpeed(8);
  tProbe* pRoot = Probe("root", pStyle, nullptr, 0, 0, 100, 100);
  tProbe* pShown = Probe("shown", pStyle, pRoot, 0, 0, 10, 10);
  tProbe* pHidden = Probe("hidden", pStyle, pRoot, 0, 0, 10, 10);
  tProbe* pUnder = Probe("under", pStyle, pHidden, 0, 0, 10, 10);
  pHidden->SetVisible(false);
  pHidden->SetTransition(200);
  pUnder->SetTransition(200);
  // Zeroed after the setup, so that the checks see what InitFade itself does to the clock: type 2
  // leaves it alone and type 1 starts it.
  tMLBaseControl::m_FadeStartTime = 0;
  EXPECT_EQ(pRoot->InitFade(2), 0);
  EXPECT_EQ(pShown->GetTransition(), 255);
  EXPECT_EQ(pHidden->GetTransition(), 0);
  EXPECT_EQ(pUnder->GetTransition(), 0) << "below a hidden control: reset by the style's speed";
  EXPECT_EQ(tMLBaseControl::m_FadeStartTime, 0u);

  EXPECT_EQ(pRoot->InitFade(3), 0);
  EXPECT_EQ(pShown->GetTransition(), 255) << "another type does nothing";
  EXPECT_EQ(pRoot->InitFade(1), 0);
  for (tProbe* p : {pRoot, pShown, pHidden, pUnder}) EXPECT_EQ(p->GetTransition(), 0) << p->GetName();
  EXPECT_NE(tMLBaseControl::m_FadeStartTime, 0u);
}

// Speed 255 gives 255 and a slower speed gives 0, by each control's own style. The fast control
// lies under the slow one and starts at 0, so it shows that a control set to 0 doesn't stop the
// walk.
TEST_F(MLFades, ResetShowsAtOnceOnlyWhatAppearsAtOnce) {
  tMLStyle* pInstant = MakeStyle("instant");
  pInstant->SetTransitionSpeed(255);
  tMLStyle* pSlow = MakeStyle("slow");
  pSlow->SetTransitionSpeed(8);
  tProbe* pRoot = Probe("root", pInstant, nullptr, 0, 0, 100, 100);
  tProbe* pSlowChild = Probe("slowchild", pSlow, pRoot, 0, 0, 10, 10);
  tProbe* pFast = Probe("fast", pInstant, pSlowChild, 0, 0, 10, 10);
  pFast->SetTransition(0);
  pRoot->ResetNonVisibleTransitions(false);
  EXPECT_EQ(pRoot->GetTransition(), 255);
  EXPECT_EQ(pSlowChild->GetTransition(), 0);
  EXPECT_EQ(pFast->GetTransition(), 255) << "every descendant is reached";
}

// A negative level sets each control to 255 or 0 by its own checked bit. The unchecked control is
// a child of the checked one, which shows that the bit isn't inherited. Any other level is given
// to the whole subtree as it is.
TEST_F(MLFades, CheckedLevelsSnapOrAreSet) {
  tMLStyle* pStyle = MakeStyle("c");
  tProbe* pRoot = Probe("root", pStyle, nullptr, 0, 0, 100, 100);
  tProbe* pOn = Probe("on", pStyle, pRoot, 0, 0, 10, 10);
  tProbe* pOff = Probe("off", pStyle, pOn, 0, 0, 10, 10);
  pOn->m_State |= 4;
  // Neither end, so that a snap to 0 is visible.
  pOff->SetCheckedTransition(50);
  pRoot->SetCheckedTransition(-1);
  EXPECT_EQ(pRoot->GetCheckedTransition(), 0);
  EXPECT_EQ(pOn->GetCheckedTransition(), 255);
  EXPECT_EQ(pOff->GetCheckedTransition(), 0);
  pRoot->SetCheckedTransition(100);
  for (tProbe* p : {pRoot, pOn, pOff}) EXPECT_EQ(p->GetCheckedTransition(), 100) << p->GetName();
}

// A step is speed times steps, 10 x 2 = 20: up to 120 for what is shown, down to 80 for what is
// hidden or out of view.
TEST_F(MLFades, UpdateFadeStepsTheSubtree) {
  tMLStyle* pStyle = MakeStyle("f");
  pStyle->SetTransitionSpeed(10);
  tProbe* pRoot = Probe("root", pStyle, nullptr, 0, 0, 100, 100);
  pRoot->SetScrollV(false, true);
  tProbe* pIn = Probe("in", pStyle, pRoot, 0, 0, 10, 10);
  tProbe* pOut = Probe("out", pStyle, pRoot, 0, 0, 10, 10);
  // From -30 to -20 it lies wholly above the top of its parent, which scrolls, so it fades out
  // although it is visible.
  tProbe* pAbove = Probe("above", pStyle, pRoot, 0, -30, 10, 10);
  // Added last on purpose: its answer is the one the waiting root returns at the end.
  tProbe* pHidden = Probe("hidden", pStyle, pRoot, 0, 0, 10, 10);
  pRoot->SetTransition(100);
  pIn->SetTransition(100);
  pOut->SetTransitionHidden(true);
  pOut->SetVisible(false);
  pOut->SetTransition(100);
  pAbove->SetTransition(100);
  pHidden->SetVisible(false);
  pHidden->SetTransition(0);
  pHidden->m_HighlightTransition = 40;
  tMLBaseControl::m_AnimStep = 2;
  // Raised as StartFrame would do. Controls still part-shown have to lower it, or EndFrame would
  // stop the clock in the middle of a fade.
  tMLBaseControl::m_FadeEnded = true;

  EXPECT_EQ(pRoot->UpdateFade(255, false, false), 100) << "nothing stepped";
  EXPECT_EQ(pIn->GetTransition(), 100);
  EXPECT_EQ(pRoot->UpdateFade(255, true, true), 120);
  EXPECT_EQ(pIn->GetTransition(), 120);
  EXPECT_EQ(pOut->GetTransition(), 80) << "fading out";
  EXPECT_EQ(pAbove->GetTransition(), 80) << "above its scrolling parent";
  EXPECT_EQ(pHidden->m_HighlightTransition, 0);
  EXPECT_FALSE(tMLBaseControl::m_FadeEnded);
  // Waiting for its contents: the last child's answer (a hidden one counts
  // as shown).
  pStyle->SetFadeWaitForContents(true);
  // The root itself is only part-shown at this point, so 255 can't be its own level. Draw differs
  // here: there, a waiting parent answers the smallest of its contents.
  EXPECT_EQ(pRoot->UpdateFade(255, true, false), 255);
}

TEST_F(MLFades, AWipeClipsToThePartShown) {
  tMLStyle* pStyle = MakeStyle("menu", "menubg");
  tProbe* pMenu = Probe("menu", pStyle, nullptr, 0, 0, 100, 40);
  tQF2DBox Whole;
  // Larger than the control on every side, so it doesn't cut the wipes in the table, and its
  // corners are easy to recognise once EndFade has put the zone back.
  Whole.Set(-1000.0f, -1000.0f, 1000.0f, 1000.0f);
  QF2D_SetClipZone(&Whole);
  QF2D_SetOrigin(0.0f, 0.0f);
  const struct {
    float m_Fade;
    int32_t m_Type;
    float m_L, m_T, m_R, m_B;
    float m_OriginX, m_OriginY;
  } Rows[] = {
      {0.25f, 0, 38, 15, 63, 26, 0, 0},     // about 26 x 11 round the centre
      {1.0f, 0, 0, 0, 101, 41, 0, 0},       // the whole control and a pixel more
      {0.5f, 1, 0, 21, 101, 41, 0, 20.5f},  // from the top, moving with it
      {0.5f, 2, 0, 0, 101, 21, 0, -20.5f},
      {0.5f, 3, 51, 0, 101, 41, 50.5f, 0},
      {0.5f, 4, 0, 0, 51, 41, -50.5f, 0},
      {0.5f, 9, 0, 0, 101, 41, 0, 0},       // another type leaves the box
  };
  for (const auto& r : Rows) {
    // Must be paired with EndFade before the next row, because a wipe is cut by the zone in force
    // and would otherwise be cut by the one before it.
    pMenu->StartFade(r.m_Fade, r.m_Type);
    const tQF2DBox* pZone = QF2D_GetClipZone();
    EXPECT_EQ(pZone->TopLeft.X, r.m_L) << r.m_Fade << " " << r.m_Type;
    EXPECT_EQ(pZone->TopLeft.Y, r.m_T) << r.m_Fade << " " << r.m_Type;
    EXPECT_EQ(pZone->BotRight.X, r.m_R) << r.m_Fade << " " << r.m_Type;
    EXPECT_EQ(pZone->BotRight.Y, r.m_B) << r.m_Fade << " " << r.m_Type;
    EXPECT_EQ(QF2D_GetOrigin()->X, r.m_OriginX) << r.m_Type;
    EXPECT_EQ(QF2D_GetOrigin()->Y, r.m_OriginY) << r.m_Type;
    // Takes no control: it restores the zone and the origin that StartFade replaced, whichever
    // control that was for.
    tMLBaseControl::EndFade();
    EXPECT_EQ(QF2D_GetClipZone()->BotRight.X, 1000.0f);
    EXPECT_EQ(QF2D_GetOrigin()->Y, 0.0f);
  }
  // The wipe is limited to the zone in force.
  tQF2DBox Small;
  // The full wipe would be 0 to 101 across. Cut by this zone it becomes 10 to 50.
  Small.Set(10.0f, 10.0f, 50.0f, 30.0f);
  QF2D_SetClipZone(&Small);
  pMenu->StartFade(1.0f, 0);
  EXPECT_EQ(QF2D_GetClipZone()->TopLeft.X, 10.0f);
  EXPECT_EQ(QF2D_GetClipZone()->BotRight.X, 50.0f);
  tMLBaseControl::EndFade();

  // Fade draws the control through the wipe and puts everything back.
  QF2D_SetClipZone(&Whole);
  // Does StartFade, the drawing and EndFade in one call, so the checks after it look for the
  // background and for the zone and origin from before.
  pMenu->Fade(nullptr, 0.5f, 1);
  EXPECT_EQ(DrawsOf("menubg").size(), 1u);
  EXPECT_EQ(QF2D_GetClipZone()->TopLeft.Y, -1000.0f);
  EXPECT_EQ(QF2D_GetOrigin()->Y, 0.0f);
}

}  // namespace

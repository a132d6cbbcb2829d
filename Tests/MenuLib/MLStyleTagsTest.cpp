// The "style", "state", "anim" and "AnimKey" elements of the screen
// descriptions: each attribute reaching its setter, definitions after use,
// second definitions, the per-state colours and the key frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLBitmap.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLStyle.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFont.h"
#include "QFScreen/QFScreen.h"
#include "Support/TestBitmaps.h"
#include "TagTestSupport.h"

namespace {

class MLTagStyle : public MLTagFixture {
 protected:
  // "<style Id="stN" Attributes>Body</style>" read, and that style (a new
  // name each time).
  tMLStyle* LoadStyle(const std::string& Attributes, const std::string& Body = "") {
    // A fresh name for each call keeps a load from counting as a second definition of the previous
    // style, which would be reported and would inherit its values.
    const std::string Id = "st" + std::to_string(++m_Count);
    // An empty body gives a self-closing element, so tests about attributes do not also exercise
    // the reading of bodies.
    Load("<style Id=\"" + Id + "\" " + Attributes + (Body.empty() ? "/>" : ">" + Body + "</style>"));
    return Style(Id);
  }
  int32_t m_Count = 0;
};
// Adds nothing of its own: it groups the state tests under their own name and keeps LoadStyle
// within their reach.
class MLTagState : public MLTagStyle {};
class MLTagAnim : public MLTagFixture {};

// The style stores the left padding and the sum of both sides, so the right side is the
// difference. Padding of 1 and 3 is stored as 1 and 4, and 4 - 1 gives the 3 back.
int16_t PadRight(const tMLStyle* p) { return static_cast<int16_t>(p->m_PadWidth - p->m_PadLeft); }
// Works the same way with top and height: 2 and 4 are stored as 2 and 6, and 6 - 2 = 4.
int16_t PadBottom(const tMLStyle* p) { return static_cast<int16_t>(p->m_PadHeight - p->m_PadTop); }

// Pairs the attribute text with a check on the style read from it, so a new attribute needs only
// one more row.
struct tStyleCase {
  const char* m_pAttributes;
  std::function<bool(const tMLStyle*)> m_Check;
};

// ---------------------------------------------------------------------------
// Style attributes
// ---------------------------------------------------------------------------
TEST_F(MLTagStyle, EachAttributeReachesItsSetter) {
  using S = tMLStyle;
  // Several rows fix what odd input does. Unknown words leave the default without a report. Pad
  // with two numbers puts the first on all four sides. DefHeight wins over MinHeight when both are
  // given. FirstCharWidth keeps eight bits, so 300 becomes 300 - 256 = 44. QuickNav="TRUE" also
  // sets shortcut 10, and true is read regardless of case.
  const tStyleCase Cases[] = {
      {"Width=\"40\"", [](const S* p) { return p->GetInitialWidth() == 40; }},
      {"Height=\"30\"", [](const S* p) { return p->GetInitialHeight() == 30; }},
      {"DefHeight=\"20\" MinHeight=\"30\"", [](const S* p) { return p->GetMinHeight() == 20; }},
      {"MinHeight=\"30\"", [](const S* p) { return p->GetMinHeight() == 30 && !p->GetMinHeightFromBitmap(); }},
      {"MinWidth=\"25\"", [](const S* p) { return p->GetMinWidth() == 25 && !p->GetMinWidthFromBitmap(); }},
      {"HAlign=\"centre\"", [](const S* p) { return (p->GetJustification().m_Value & 0xF) == 1; }},
      {"HAlign=\"right\"", [](const S* p) { return (p->GetJustification().m_Value & 0xF) == 2; }},
      {"VAlign=\"bottom\"", [](const S* p) { return (p->GetJustification().m_Value >> 4) == 2; }},
      {"VAlign=\"Middle\"", [](const S* p) { return (p->GetJustification().m_Value >> 4) == 1; }},
      {"HAlign=\"sideways\" VAlign=\"up\"", [](const S* p) { return p->GetJustification().m_Value == 0; }},
      {"Rotate=\"cw270\"", [](const S* p) { return p->GetRotation() == 3; }},
      {"Rotate=\"cw45\"", [](const S* p) { return p->GetRotation() == 0; }},
      {"TextHAlign=\"right\" TextVAlign=\"baseline\"", [](const S* p) { return p->GetTextFormat() == 0x181u; }},
      {"TextHAlign=\"fulspace\" TextVAlign=\"top\" MultiLine=\"true\"",
       [](const S* p) { return p->GetTextFormat() == 0x18u; }},
      {"TextHAlign=\"nowhere\"", [](const S* p) { return p->GetTextFormat() == 0x140u; }},
      {"Pad=\"2,4\"",
       [](const S* p) { return p->m_PadLeft == 2 && p->m_PadTop == 2 && PadRight(p) == 2 && PadBottom(p) == 2; }},
      {"Pad=\"1,2,3,4\"",
       [](const S* p) { return p->m_PadLeft == 1 && p->m_PadTop == 2 && PadRight(p) == 3 && PadBottom(p) == 4; }},
      {"Pad=\"x\"", [](const S* p) { return p->m_PadLeft == 0 && p->m_PadWidth == 0 && p->m_PadHeight == 0; }},
      {"Margin=\"5\"",
       [](const S* p) { return p->GetMarginLeft() == 5 && p->GetMarginTop() == 5 && p->GetMarginWidth() == 10; }},
      {"DefaultCursor=\"any\"", [](const S* p) { return p->GetDefaultCursor() == 2; }},
      {"DefaultCursor=\"checked\"", [](const S* p) { return p->GetDefaultCursor() == 3; }},
      {"MultiLine=\"TRUE\"", [](const S* p) { return p->GetMultiLine(); }},
      {"DelayRender=\"true\" AllowCR=\"true\" JumpInWithoutScroll=\"true\"",
       [](const S* p) { return p->GetDelayRender() && p->GetAllowCR() && p->GetJumpInWithoutScroll(); }},
      {"MenuArrow=\"down\"", [](const S* p) { return p->GetMenuArrow() == 2; }},
      {"MenuArrow=\"sideways\"", [](const S* p) { return p->GetMenuArrow() == 0; }},
      {"IgnoreContentSize=\"true\" AcceptHighlight=\"true\"",
       [](const S* p) { return p->GetIgnoreContentsSize() && p->GetAcceptHighlight(); }},
      {"LineSpacing=\"3\" LineSpacingP=\"6\"", [](const S* p) { return p->GetLineSpacing() == 3 && p->GetLineSpacingP() == 6; }},
      {"LineSpacingP=\"6\"", [](const S* p) { return p->GetLineSpacing() == 0 && p->GetLineSpacingP() == 6; }},
      {"LineHeight=\"12\"", [](const S* p) { return p->GetLineHeight() == 12; }},
      {"AlternateLines=\"true\" UserFlag1=\"true\" UserFlag2=\"true\"",
       [](const S* p) { return p->GetAlternateLines() && p->GetUserFlag1() && p->GetUserFlag2(); }},
      {"TransitionWaitOnContents=\"true\" MouseOnly=\"true\"",
       [](const S* p) { return p->GetFadeWaitForContents() && p->GetMouseOnly(); }},
      {"QuickNav=\"TRUE\"", [](const S* p) { return p->GetQuickNavDefault() && p->GetShortCut() == 10; }},
      {"QuickNav=\"false\"", [](const S* p) { return !p->GetQuickNavDefault() && p->GetShortCut() == 0; }},
      {"ShortCut=\"select\"", [](const S* p) { return p->GetShortCut() == S::SHORTCUT_SELECT; }},
      {"ShortCutDistance=\"x\"", [](const S* p) { return p->GetShortCutDistance() == -1; }},
      {"ShortCutDistance=\"7\"", [](const S* p) { return p->GetShortCutDistance() == 7; }},
      {"TextBlur=\"x\" ShadowBlur=\"none\"", [](const S* p) { return p->m_TextBlur == -1 && p->m_ShadowBlur == -1; }},
      {"FirstCharWidth=\"300\" FirstGapWidth=\"9\"",
       [](const S* p) { return p->GetFirstCharWidth() == 44 && p->GetFirstGapWidth() == 9; }},
      {"ResetNonVisibleTransitions=\"true\"", [](const S* p) { return p->GetResetNonVisibleTransitions(); }},
      {"TransitionDelay=\"4\" TransitionSpeed=\"5\" HighlightAnimSpeed=\"6\" CheckedAnimSpeed=\"7\" ScrollSpeed=\"8\"",
       [](const S* p) {
         // The five numbers differ, so a value that landed in a neighbouring field would show.
         return p->GetTransitionDelay() == 4 && p->GetTransitionSpeed() == 5 && p->GetHighlightAnimSpeed() == 6 &&
                p->GetCheckedAnimSpeed() == 7 && p->GetScrollSpeed() == 8;
       }},
      {"Break=\"force\"", [](const S* p) { return p->GetBreak() == FORCEBREAK; }},
      {"Break=\"never\"", [](const S* p) { return p->GetBreak() == NOBREAK; }},
      {"Sets=\"0\"", [](const S* p) { return p->GetNumSets() == 1; }},
      {"Sets=\"3\"", [](const S* p) { return p->GetNumSets() == 3; }},
      {"Checkable=\"true\" AllowAutoMenu=\"true\" UseMinHeight=\"true\" AutoRepeat=\"true\"",
       [](const S* p) {
         // All four switches are read from one element, so none of them may undo another.
         return p->GetCheckableDefault() && p->GetAllowAutoMenu() && p->GetUseMinHeight() && p->GetAutoRepeat();
       }},
      {"OverSound=\"ping\" DropSound=\"thud\"",
       [](const S* p) {
         return std::string(p->GetSound(S::SOUND_OVER)) == "ping" && std::string(p->GetSound(S::SOUND_DROP)) == "thud";
       }},
      {"CentreOnHighlight=\"true\" CentreOnChecked=\"true\"",
       [](const S* p) { return (p->GetFlags() & (S::FLAG_CENTRE_ON_HIGHLIGHT | S::FLAG_CENTRE_ON_CHECKED)) != 0; }},
      {"Shadow=\"3,4\"", [](const S* p) { return p->m_ShadowXOffset == 3 && p->m_ShadowYOffset == 4; }},
      {"Material=\"nosuchbitmap\"", [](const S* p) { return p->GetMaterial() == nullptr; }},
  };
  for (const tStyleCase& rCase : Cases) {
    // Reports are cleared for each row, so the empty list expected below speaks for this row
    // alone.
    m_Asserts.Clear();
    const tMLStyle* pStyle = LoadStyle(rCase.m_pAttributes);
    // Stops the test when no style was made, since the check would dereference it.
    ASSERT_NE(pStyle, nullptr) << rCase.m_pAttributes;
    EXPECT_TRUE(rCase.m_Check(pStyle)) << rCase.m_pAttributes;
    ExpectReports({});
  }
}

TEST_F(MLTagStyle, ShadowIsUnscaledWhilePaddingScales) {
  // The scale has to be set before the load because sizes are scaled while the attributes are
  // read. The padding 1, 2, 3, 4 doubles to 2, 4, 6, 8, but the shadow offset stays at 3 and 4.
  SetScale(2.0f);
  const tMLStyle* pStyle = LoadStyle("Shadow=\"3,4\" Pad=\"1,2,3,4\"");
  EXPECT_EQ(pStyle->m_ShadowXOffset, 3);
  EXPECT_EQ(pStyle->m_ShadowYOffset, 4);
  EXPECT_EQ(pStyle->m_PadLeft, 2);
  EXPECT_EQ(pStyle->m_PadTop, 4);
  EXPECT_EQ(PadRight(pStyle), 6);
  EXPECT_EQ(PadBottom(pStyle), 8);
}

TEST_F(MLTagStyle, UnknownShortcutsAreReportedAndChangeNothing) {
  // The style is still created. Each unknown name brings one report, and both values stay at their
  // defaults.
  const tMLStyle* pStyle = LoadStyle("ShortCutAction=\"fly\" ShortCut=\"fly\"");
  EXPECT_EQ(pStyle->GetShortCut(), tMLStyle::SHORTCUT_NONE);
  EXPECT_EQ(pStyle->GetShortCutAction(), tMLStyle::SHORTCUTACTION_NONE);
  ExpectReports({{"Unknown shortcut action 'fly'" + At(1), 7}, {"Unknown shortcut 'fly'" + At(1), 7}});
}

TEST_F(MLTagStyle, SpeedsReadTheSameInVersionNineAndTen) {
  for (int32_t Version : {9, 10}) {
    // The version is part of the name, so the second load defines a new style and is not taken as
    // a second definition of the first.
    const std::string Id = "v" + std::to_string(Version);
    Load("<style Id=\"" + Id + "\" TransitionSpeed=\"200\" ScrollSpeed=\"3\"/>", Version);
    EXPECT_EQ(Style(Id)->GetTransitionSpeed(), 200) << Version;
    EXPECT_EQ(Style(Id)->GetScrollSpeed(), 3) << Version;
  }
}

TEST_F(MLTagStyle, MaterialAndSideImageComeFromLoadedBitmaps) {
  // The picture is registered in the test's own group, where the bare name "pic" in the style is
  // then found. It has to exist before the style is read.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tWIIBitmap* pPicture = TestBitmap_New("pic", tQFAssetPool::GetCurrentGroup());
  TestBitmap_SetSize(pPicture, 16, 8, 16, 8, tQFBitmap::BITMAP_SPRITE);
  const tMLStyle* pStyle = LoadStyle("Material=\"pic\" LeftImage=\"pic,4,6\"");
  EXPECT_EQ(pStyle->GetMaterial(), static_cast<tQFBitmap*>(pPicture));
  ASSERT_NE(pStyle->GetImage(tMLStyle::IMAGE_LEFT), nullptr);
  // The left image reserves its own width plus the two numbers after its name, 4 + 6 = 10. With no
  // other padding, the same sum is both the left padding and the total across.
  const int16_t Side = static_cast<int16_t>(pStyle->GetImage(tMLStyle::IMAGE_LEFT)->GetWidth() + 10);
  // Holds only if the image has a width, so an image without its picture cannot pass unnoticed.
  EXPECT_GT(Side, 10);
  EXPECT_EQ(pStyle->m_PadLeft, Side);
  EXPECT_EQ(pStyle->m_PadWidth, Side);
  // The side image's record gives its picture back before the picture goes.
  const_cast<tMLStyle*>(pStyle)->SetGraphic("", tMLStyle::IMAGE_LEFT, 1, 60);
  TestBitmap_ReleaseAll();
}

TEST_F(MLTagStyle, SampleWidthIsMeasuredInTheStylesText) {
  // Padding and multi-line are applied after the width: they come from a
  // first definition.
  for (bool MultiLine : {false, true}) {
    const std::string Id = MultiLine ? "multi" : "single";
    // The text stops inside the MultiLine attribute, before its closing quote, which is why both
    // endings on the next line begin with one.
    const std::string Element = "<style Id=\"" + Id + "\" Pad=\"3\" MultiLine=\"" + (MultiLine ? "true" : "false");
    // The same element is read twice in one load. The first reading stores padding and multi-line,
    // and the second measures the width with them already in place.
    Load(Element + "\"/>" + Element + "\" Width=\"'Wide words here'\"/>");
    const tMLStyle* pStyle = Style(Id);
    float MinWidth = 0.0f;
    // The sample is measured with the style's own font for the normal state, the same text that
    // stands in single quotes in the Width attribute.
    const float Width = QFFont_GetWidth(pStyle->GetQFFontStyle(NORMAL, 0, 0xFFFFFFFF), "Wide words here", &MinWidth);
    // Multi-line text can wrap, so its width is the smallest one the font reports; single-line
    // text needs the full width. The fraction is cut off before the padding of 3 on each side adds
    // 6.
    const int32_t Measured = static_cast<int32_t>(MultiLine ? MinWidth : Width);
    EXPECT_EQ(pStyle->GetInitialWidth(), Measured + 6) << Id;
  }
}

TEST_F(MLTagStyle, FramesGiveANewStyleItsRateAndAnExistingOneTheDisplayRate) {
  // FPS is a global that other code reads, so its value is saved here and put back at the end.
  const float SavedFPS = FPS;
  // Differs from the 30 in the attribute, so the check can tell which of the two rates an image
  // received.
  FPS = 50.0f;
  Load("<style Id=\"anim\" Frames=\"4,30\"/>");
  const tMLBitmap* pNew = Style("anim")->GetImage(tMLStyle::IMAGE_MAIN);
  ASSERT_NE(pNew, nullptr);
  EXPECT_EQ(pNew->GetFrames(), 4);
  EXPECT_EQ(pNew->GetFPS(), 30);
  // "s" exists already (the fixture's).
  Load("<style Id=\"s\" Frames=\"4,30\"/>");
  const tMLBitmap* pOld = Style("s")->GetImage(tMLStyle::IMAGE_MAIN);
  ASSERT_NE(pOld, nullptr);
  EXPECT_EQ(pOld->GetFrames(), 4);
  // The frame count is taken from the attribute as before, but the rate of an existing style is
  // the global 50 and not the 30 written there.
  EXPECT_EQ(pOld->GetFPS(), 50);
  FPS = SavedFPS;
}

// The transition callback is a plain function, so its calls are counted in a variable outside the
// test. The test sets it to 0 before use.
int s_TransitionCalls = 0;
void CountTransition(tMLBaseControl*, tMLAnimTransition*, void*) { ++s_TransitionCalls; }

TEST_F(MLTagStyle, AMissingTransitionFunctionIsReportedAndFilledLater) {
  // Neither function exists yet. The style is given placeholders under those names, and each
  // missing one is reported. The delay function is reported first, although it is written second.
  const tMLStyle* pStyle = LoadStyle("TransitionFn=\"FLater\" TransitionDelayFn=\"FDelay\"");
  ExpectReports({{"TransitionDelayFunction 'FDelay' not found at line 1 of Screens/t.xml", 5},
                 {"TransitionFunction 'FLater' not found at line 1 of Screens/t.xml", 5}});
  ASSERT_NE(pStyle->GetTransitionFn(), nullptr);
  EXPECT_FALSE(pStyle->GetTransitionFn()->HasFunction());
  ASSERT_NE(pStyle->GetTransitionDelayFn(), nullptr);
  tQFAssetPool::SetGroup(GroupPath().c_str());
  // Registering the function under the same name in the same group fills the placeholder the style
  // already points to. The style needs no second load.
  tMLTransitionFunc::Create("FLater", CountTransition);
  s_TransitionCalls = 0;
  tMLBaseControl* pCtrl = new (XQMEM_NORMAL, __LINE__, __FILE__)
      tMLBaseControl("user", const_cast<tMLStyle*>(pStyle), tMLBaseControl::BASE, true);
  tMLAnimTransition Transition;
  Transition.Init();
  // Runs the transition through the style, which proves that the late function is reached: the
  // counter goes from 0 to 1.
  const_cast<tMLStyle*>(pStyle)->DoTransition(pCtrl, Transition);
  EXPECT_EQ(s_TransitionCalls, 1);
}

TEST_F(MLTagStyle, AnAnimationDefinedLaterFillsThePlaceholderWithoutAReport) {
  // Both attributes name an animation that follows later in the same text. The name yields one
  // placeholder, which the definition then fills, so both pointers end up at the same object with
  // its loop count of 3.
  Load("<style Id=\"early\" Anim=\"later\" HighlightAnim=\"later\"/><anim Id=\"later\" Loop=\"3\"/>");
  ExpectReports({});
  ASSERT_NE(Anim("later"), nullptr);
  EXPECT_EQ(Style("early")->GetAnim(), Anim("later"));
  EXPECT_EQ(Style("early")->GetHighlightAnim(), Anim("later"));
  EXPECT_EQ(Anim("later")->GetLoop(), 3);
}

// ---------------------------------------------------------------------------
// Definitions
// ---------------------------------------------------------------------------
TEST_F(MLTagStyle, AStyleNamedBeforeItsDefinitionIsFilledWithoutAReport) {
  // The control gets a placeholder style, and the definition fills that same object. Being named
  // earlier does not count as a first definition, so nothing is reported. The state has no State
  // attribute, so its colour reaches NORMAL as well.
  Load("<basectrl Id=\"user\" Style=\"later\"/><style Id=\"later\"><state BGColour=\"1,2,3,4\"/></style>");
  ExpectReports({});
  ASSERT_NE(Ctrl("user"), nullptr);
  EXPECT_EQ(Ctrl("user")->GetStyle(), Style("later"));
  EXPECT_EQ(Style("later")->GetColour(NORMAL, 0), 0x01020304u);
}

TEST_F(MLTagStyle, ASecondDefinitionIsReportedAppliesOverTheFirstAndResizesItsControls) {
  Load("<style Id=\"twice\" Width=\"10\" Height=\"20\" TextHAlign=\"right\" TextVAlign=\"baseline\"/>"
       "<basectrl Id=\"user\" Style=\"twice\"/>\r\n"
       "<style Id=\"twice\" Width=\"30\"/>");
  ExpectReports({{"<style> tag defined multiple times" + At(2), 9}});
  const tMLStyle* pStyle = Style("twice");
  EXPECT_EQ(pStyle->GetInitialWidth(), 30);
  // An attribute missing from the second element keeps its first value, here the height of 20. The
  // text format is the exception: it falls back to 0x140 when the alignments are not repeated.
  EXPECT_EQ(pStyle->GetInitialHeight(), 20);
  EXPECT_EQ(pStyle->GetTextFormat(), 0x140u) << "the text format is written by every element";
  // The control was made while the width was still 10, so the second definition must also update
  // the controls that already use the style.
  EXPECT_EQ(Ctrl("user")->GetInitialWidth(), 30);
  EXPECT_EQ(Ctrl("user")->GetInitialHeight(), 20);
}

TEST_F(MLTagStyle, AStyleWithoutIdRegistersNothingAndSkipsItsBody) {
  // Only the missing id is reported. The body is passed over as a whole, so the unknown tag in it
  // brings no report of its own, and reading goes on with the next style.
  Load("<style Width=\"10\"><state FGColour=\"1\"/><junk/></style><style Id=\"after\"/>");
  ExpectReports({{"<style> tag must contain an id attribute" + At(1), 7}});
  EXPECT_NE(Style("after"), nullptr);
}

TEST_F(MLTagStyle, AStyleInsideAControlIsNotRead) {
  // The report names the enclosing control, and no style is registered under the inner name.
  Load("<basectrl Id=\"box\" Style=\"s\"><style Id=\"inner\"/></basectrl>");
  ExpectCount("style tag not supported inside a control (box)", 1);
  EXPECT_EQ(Style("inner"), nullptr);
}

TEST_F(MLTagStyle, BodyDataAndOtherTagsAreReported) {
  // The loose text and the wrong tag are reported once each. The wrong tag has no State or Set, so
  // its colour reaches every state of both sets, and OVER in set 1 shows it.
  Load("<style Id=\"body\" Sets=\"2\">text<thing FGColour=\"1\"/></style>");
  ExpectReports({{"<style> tag 'body' should not contain any data other than tags" + At(1), 7},
                 {"<style> tag 'body' can only contain state tags" + At(1), 7}});
  EXPECT_EQ(Style("body")->GetFontColour(OVER, 1), 0x01010101u) << "read as a state all the same";
}

// ---------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------
TEST_F(MLTagState, WithoutStateAndSetEveryStateOfEverySetIsWritten) {
  // Two sets are needed to show that leaving out Set means all of them and not just the first.
  const tMLStyle* pStyle = LoadStyle("Sets=\"2\"", "<state FGColour=\"0,0,0\"/>");
  for (int32_t Set = 0; Set < 2; ++Set)
    for (int32_t State = NORMAL; State < MAXSTATES; ++State)
      EXPECT_EQ(pStyle->GetState(State, Set).m_FGColour, 0x000000FFu) << Set << " " << State;
  ExpectReports({});
}

TEST_F(MLTagState, ColoursAreReadAsFourNumbers) {
  // One number fills all four channels, as 128 gives 0x80808080. With two or three numbers the
  // missing channels are 255, which makes "0,0,0" opaque black. Each channel keeps eight bits: 300
  // becomes 44, or 0x2C.
  const struct {
    const char* m_pValue;
    uint32_t m_Colour;
  } Cases[] = {{"0,0,0", 0x000000FFu}, {"128", 0x80808080u}, {"300,0,0,255", 0x2C0000FFu}, {"1,2,3,4", 0x01020304u},
               {"1,2", 0x0102FFFFu}};
  for (const auto& rCase : Cases) {
    const tMLStyle* pStyle = LoadStyle("", std::string("<state State=\"over\" BGColour=\"") + rCase.m_pValue + "\"/>");
    EXPECT_EQ(pStyle->GetColour(OVER, 0), rCase.m_Colour) << rCase.m_pValue;
  }
}

TEST_F(MLTagState, EachColourAttributeReachesItsField) {
  // A pointer to a member of the state lets one loop check eight fields, each beside the attribute
  // that should fill it.
  typedef uint32_t tMLStyle::tState::*tField;
  const struct {
    const char* m_pName;
    tField m_pField;
  } Cases[] = {{"FGColour", &tMLStyle::tState::m_FGColour},        {"IMColour", &tMLStyle::tState::m_IMColour},
               {"ILColour", &tMLStyle::tState::m_ILColour},        {"IRColour", &tMLStyle::tState::m_IRColour},
               {"BGColour", &tMLStyle::tState::m_BGColour},        {"SpecularScale", &tMLStyle::tState::m_SpecularScale},
               {"FCColour", &tMLStyle::tState::m_FirstCharColour}, {"ShadowColour", &tMLStyle::tState::m_ShadowColour}};
  for (const auto& rCase : Cases) {
    const tMLStyle* pStyle =
        LoadStyle("Sets=\"2\"", std::string("<state State=\"clickedc\" Set=\"1\" ") + rCase.m_pName + "=\"9,8,7,6\"/>");
    // The same field is read in three places. It must change in the state and set that were named,
    // and not in the other set or in the neighbouring state.
    EXPECT_EQ(pStyle->GetState(CLICKEDC, 1).*rCase.m_pField, 0x09080706u) << rCase.m_pName;
    EXPECT_NE(pStyle->GetState(CLICKEDC, 0).*rCase.m_pField, 0x09080706u) << rCase.m_pName;
    EXPECT_NE(pStyle->GetState(CLICKED, 1).*rCase.m_pField, 0x09080706u) << rCase.m_pName;
  }
  ExpectReports({});
}

TEST_F(MLTagState, ASetTheStyleDoesNotHaveTakesNothing) {
  // Two sets mean that 0 and 1 are valid. Set 2 is reported with the line it stands on. Set -2
  // brings no report, but neither its colour nor its override image is stored.
  const tMLStyle* pStyle = LoadStyle(
      "Sets=\"2\"", "\r\n<state Set=\"2\" FGColour=\"1\"/>\r\n<state State=\"normal\" Set=\"-2\" FGColour=\"2\" OverrideImage=\"pic\"/>");
  ExpectReports({{"<state> contains a set attribute larger than number of sets specified for style" + At(2), 7}});
  for (int32_t Set = 0; Set < 2; ++Set) {
    EXPECT_NE(pStyle->GetState(NORMAL, Set).m_FGColour, 0x01010101u);
    EXPECT_NE(pStyle->GetState(NORMAL, Set).m_FGColour, 0x02020202u);
    EXPECT_EQ(pStyle->m_pSets[Set].m_pOverrideBitmap, nullptr);
  }
}

TEST_F(MLTagState, AnOverrideImageOnAnotherStateIsReportedAndSetAllTheSame) {
  // An image without pictures: the record stays with the style.
  const tMLStyle* pStyle = LoadStyle("Sets=\"2\"", "<state State=\"over\" Set=\"1\" OverrideImage=\"nopic\"/>");
  ExpectCount("Invalid state for override bitmap", 1);
  EXPECT_EQ(pStyle->m_pSets[0].m_pOverrideBitmap, nullptr);
  // The override image belongs to a set, not to a state. A state other than the allowed one is
  // therefore reported, and the image still goes to set 1, while set 0 has none.
  EXPECT_NE(pStyle->m_pSets[1].m_pOverrideBitmap, nullptr);
}

TEST_F(MLTagState, AFontSizeAloneTakesStyleZero) {
  // The second state gives a size without a style and gets style 0, not the 2 of the state before
  // it. Its Name attribute is accepted without a report.
  const tMLStyle* pStyle = LoadStyle("", "<state State=\"normal\" FontSize=\"3\" FontStyle=\"2\"/>"
                                         "<state State=\"over\" FontSize=\"4\" Name=\"big\"/>");
  EXPECT_EQ(pStyle->GetState(NORMAL, 0).m_FontSize, 3);
  EXPECT_EQ(pStyle->GetState(NORMAL, 0).m_FontStyle, 2);
  EXPECT_EQ(pStyle->GetState(OVER, 0).m_FontSize, 4);
  EXPECT_EQ(pStyle->GetState(OVER, 0).m_FontStyle, 0);
  ExpectReports({});
}

TEST_F(MLTagState, ABodyAndUnknownAttributesAreReported) {
  // The loose words and the child element bring one report each, while the element nested in the
  // child brings none. The child's colour 6 is not applied, so the state keeps its own 5.
  const tMLStyle* pStyle =
      LoadStyle("", "<state Colour=\"1\" FGColour=\"5\">words<child FGColour=\"6\"><deeper/></child></state>");
  ExpectReports({{"'Colour' attribute not understood in tag 'State' (so ignored)" + At(1), 1},
                 {"<state> tag should not contain anything" + At(1), 7},
                 {"<state> tag should not contain anything" + At(1), 7}});
  EXPECT_EQ(pStyle->GetFontColour(NORMAL, 0), 0x05050505u);
}

// ---------------------------------------------------------------------------
// Animations
// ---------------------------------------------------------------------------
TEST_F(MLTagAnim, ANewAnimationHasTheBoxPartOnly) {
  // Without a Loop attribute the count is 255. A given count keeps eight bits, so 300 becomes 300
  // - 256 = 44.
  Load("<anim Id=\"plain\"/><anim Id=\"looped\" Loop=\"300\" AllwaysPlay=\"TRUE\"/>");
  EXPECT_EQ(Anim("plain")->m_Parts, 1u);
  EXPECT_EQ(Anim("plain")->GetLoop(), 255);
  EXPECT_FALSE(Anim("plain")->GetAllwaysPlay());
  EXPECT_EQ(Anim("plain")->GetKeys(), nullptr);
  EXPECT_EQ(Anim("looped")->GetLoop(), 44);
  EXPECT_TRUE(Anim("looped")->GetAllwaysPlay());
  ExpectReports({});
}

TEST_F(MLTagAnim, PartAttributesSetTheirBitsAndNeverClearTheBox) {
  // The box is bit 1 and is there from the start; the three attributes add one bit each, which
  // makes 0xF. The words false, no and 0 all leave their bit unset and the box in place.
  Load("<anim Id=\"parts\" ClipChildren=\"true\" ClipBox=\"true\" Children=\"true\"/>"
       "<anim Id=\"none\" ClipChildren=\"false\" ClipBox=\"no\" Children=\"0\"/>");
  EXPECT_EQ(Anim("parts")->m_Parts, 0xFu);
  EXPECT_EQ(Anim("none")->m_Parts, 1u);
}

TEST_F(MLTagAnim, AKeyWithOnlyATimeHasTheDefaults) {
  // Time keeps eight bits and Pixels sixteen, so 300 becomes 44 and 65537 becomes 1.
  Load("<anim Id=\"k\"><AnimKey Time=\"300\" Pixels=\"65537\"/></anim>");
  const tMLAnimKey* pKey = Anim("k")->GetKeys();
  ASSERT_NE(pKey, nullptr);
  EXPECT_EQ(pKey->m_Time, 44);
  EXPECT_EQ(pKey->m_Pixels, 1);
  // The coordinates come in groups of four, one for each box. The first two of a group start at 0
  // and the last two at 1, so index 5 is 0 and index 6 is 1.
  for (int32_t i = 0; i < tMLAnimTransition::NUM_COORDS; ++i)
    EXPECT_EQ(pKey->m_Transition.m_Values.m_Coords[i], (i % 4) < 2 ? 0.0f : 1.0f) << i;
  EXPECT_EQ(pKey->m_Transition.m_Combined.m_Modulate, 0xFFFFFFFFu);
  EXPECT_EQ(pKey->m_Transition.m_Combined.m_ChildModulate, 0xFFFFFFFFu);
  ExpectReports({});
}

TEST_F(MLTagAnim, EachBoxValueLandsInItsField) {
  // The order of the names has to match the order of m_Coords, because the loops below use one
  // index for both.
  const char* const Names[] = {"BoxX",      "BoxY",      "BoxW",      "BoxH",      "ClipBoxX",      "ClipBoxY",
                               "ClipBoxW",  "ClipBoxH",  "ChildBoxX", "ChildBoxY", "ChildBoxW",     "ChildBoxH",
                               "ChildClipBoxX", "ChildClipBoxY", "ChildClipBoxW", "ChildClipBoxH"};
  std::string Key = "<AnimKey";
  // Gives each attribute a value of its own, from 2.5 for BoxX to 17.5 for ChildClipBoxH, so two
  // swapped fields would be noticed. Halves are exact in a float, which allows the plain
  // comparison.
  for (int32_t i = 0; i < 16; ++i) Key += " " + std::string(Names[i]) + "=\"" + std::to_string(i + 2) + ".5\"";
  Load("<anim Id=\"boxes\">" + Key + " Modulate=\"1,2,3\" childModulate=\"7\"/></anim>");
  const tMLAnimKey* pKey = Anim("boxes")->GetKeys();
  ASSERT_NE(pKey, nullptr);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(pKey->m_Transition.m_Values.m_Coords[i], i + 2.5f) << Names[i];
  // The combined view shows the same numbers as the coordinate array. BoxH has index 3 and so 5.5,
  // and it is stored in the bottom corner as given, without BoxY being added.
  EXPECT_EQ(pKey->m_Transition.m_Combined.m_Box.BotRight.Y, 5.5f);
  // ChildClipBoxX has index 12, which makes 14.5.
  EXPECT_EQ(pKey->m_Transition.m_Combined.m_ChildClipBox.TopLeft.X, 14.5f);
  EXPECT_EQ(pKey->m_Transition.m_Combined.m_Modulate, 0x010203FFu);
  EXPECT_EQ(pKey->m_Transition.m_Combined.m_ChildModulate, 0x07070707u);
  ExpectReports({});
}

TEST_F(MLTagAnim, ASecondDefinitionAppendsItsKeysInFileOrder) {
  // The second definition is reported, but its keys are added behind the first two. The wrongly
  // named tag counts as a key despite its report, which is where the time 3 comes from.
  Load("<anim Id=\"twice\"><AnimKey Time=\"1\"/><AnimKey Time=\"2\"/></anim>\r\n"
       "<anim Id=\"twice\">text<Other Time=\"3\"/><AnimKey Time=\"4\" Speed=\"9\"/></anim>");
  ExpectReports({{"<anim> tag defined multiple times" + At(2), 9},
                 {"<Anim> tag 'twice' can only contain AnimKey tags" + At(2), 7},
                 {"'Speed' attribute not understood in tag 'AnimKey' (so ignored)" + At(2), 1}});
  std::vector<int32_t> Times;
  for (const tMLAnimKey* p = Anim("twice")->GetKeys(); p; p = p->GetNext()) Times.push_back(p->m_Time);
  EXPECT_EQ(Times, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(MLTagAnim, KeysBeyondTwoHundredAndFiftySixAreDropped) {
  std::string Keys;
  // Makes 257 keys, one more than an animation holds. Times past 255 do not fit in the field, but
  // here the keys are counted and their times are not read.
  for (int32_t i = 0; i < 257; ++i) Keys += "<AnimKey Time=\"" + std::to_string(i) + "\"/>";
  Load("<anim Id=\"many\">" + Keys + "</anim>");
  int32_t Count = 0;
  for (const tMLAnimKey* p = Anim("many")->GetKeys(); p; p = p->GetNext()) ++Count;
  EXPECT_EQ(Count, 256);
  // Just the last key is over the limit, so one report is expected.
  ExpectCount("<AnimKey> beyond the 256 keys of an animation dropped", 1);
}

TEST_F(MLTagAnim, AKeyBodyAndAnAnimWithoutIdAreReported) {
  // The first animation has no id, so its key is skipped along with it and not reported
  // separately. In the second, the text inside the key is reported but the key itself is kept.
  Load("<anim><AnimKey/></anim><anim Id=\"body\"><AnimKey Time=\"1\">x</AnimKey></anim>");
  ExpectReports({{"<anim> tag must contain an id attribute" + At(1), 7},
                 {"<AnimKey> tag should not contain anything" + At(1), 7}});
  ASSERT_NE(Anim("body"), nullptr);
  ASSERT_NE(Anim("body")->GetKeys(), nullptr);
}

}  // namespace

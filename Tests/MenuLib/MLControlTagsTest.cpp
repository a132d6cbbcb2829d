// Control tags of the screen descriptions: the element reader, "basectrl"
// and "copyctrl", the attributes common to every control, styles named before
// they are defined, and the "Settings" element.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "MenuLib/MLAnim.h"
#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "MenuLib/MLXML.h"
#include "Platform/DVD.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFont.h"
#include "QFText/QFText.h"
#include "Support/FileLayerFixture.h"
#include "Support/TempFolder.h"
#include "TextTableWriter.h"
#include "XQMem/XQMem.h"

namespace {

// The description every test reads.
constexpr const char* SCREEN_FILE = "Screens/tags.xml";

// A data type registered for the tests (the registry has no types of its
// own until the control's texts are built).  Registration lasts for the
// process, so each is made once.
class tTestDataType : public tMLBaseControl::tDataType {
 public:
  // The name goes to the base class, and the three answers the control code may ask for are fixed
  // here. One class can thus stand for a strict type, a lenient one and a slow one without a
  // subclass for each.
  tTestDataType(const char* pName, bool bNoDataStore, bool bXMLOnly, bool bSlow)
      : tDataType(pName, 16), m_bNoDataStore(bNoDataStore), m_bXMLOnly(bXMLOnly), m_bSlow(bSlow) {}
  // Returns false and leaves the control alone, so what the tests see of a control's text comes
  // from the reader and not from the data type.
  bool UpdateText(tMLBaseControl*) override { return false; }
  bool AllowNoDataStore() override { return m_bNoDataStore; }
  bool AllowNoDataStoreInXMLOnly() override { return m_bXMLOnly; }
  bool TextUpdateIsSlow() override { return m_bSlow; }

 private:
  bool m_bNoDataStore, m_bXMLOnly, m_bSlow;
};

// Function-local statics are built on the first call only, so every SetUp may call this without
// registering a type twice. "integer" insists on a data source, "string" may lack one in a
// description, and "slowmenu" never needs one but answers that its text update is slow. The data
// type test relies on exactly these three combinations.
void RegisterTestDataTypes() {
  static tTestDataType s_Integer("integer", false, false, false);
  static tTestDataType s_String("string", false, true, false);
  static tTestDataType s_Slow("slowmenu", true, false, true);
}

// Reads descriptions written into a disc folder of its own with a reader of
// its own, into a screen "tags" of the test's group; scale factors 1.
class MLControlTags : public ControlFixture {
 protected:
  // The base fixture comes first because the screen and the group path are taken from it. The disc
  // folders are set before the file layer is brought up. The group is made current before the
  // style "s" is created, as the descriptions name that style and are read with the same group
  // current.
  void SetUp() override {
    ControlFixture::SetUp();
    HostDVDSetFolders(m_Disc.Path(), m_Out.Path() + "/out");
    EnsureFileLayer();
    RegisterTestDataTypes();
    // The scale factors and the two text tables are static members of tMLScreen, so whatever a
    // test leaves there would be seen by the next one. They are saved here and put back in
    // TearDown, where the indices must follow the same order.
    m_SavedScale[0] = tMLScreen::m_ScaleX;
    m_SavedScale[1] = tMLScreen::m_ScaleY;
    m_SavedScale[2] = tMLScreen::m_InvScaleX;
    m_SavedScale[3] = tMLScreen::m_InvScaleY;
    // With all four factors at 1 a number in a description should come out of the getters
    // unchanged, which lets the tests compare "Width="40"" with 40 directly.
    tMLScreen::m_ScaleX = tMLScreen::m_ScaleY = tMLScreen::m_InvScaleX = tMLScreen::m_InvScaleY = 1.0f;
    m_pSavedMainText = tMLScreen::m_spMainTxt;
    m_pSavedTRCText = tMLScreen::GetTRCText();
    // Without text tables, a text in a description has nothing to be looked up in. A test that
    // needs lookups installs its own tables, as TextsAreLookedUpOrShownAsWritten does.
    tMLScreen::m_spMainTxt = nullptr;
    tMLScreen::SetTRCText(nullptr);
    m_pScreen = MakeScreen("tags", false);
    tQFAssetPool::SetGroup(GroupPath().c_str());
    m_pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("s", "", true, 1, 60);
  }
  // Puts the static state back first, then takes the root control off the screen while the screen
  // still exists, and lets the base fixture clean up last. Any test that exchanges m_pScreen must
  // leave a valid screen in it, since it is used here without a check.
  void TearDown() override {
    tMLScreen::m_ScaleX = m_SavedScale[0];
    tMLScreen::m_ScaleY = m_SavedScale[1];
    tMLScreen::m_InvScaleX = m_SavedScale[2];
    tMLScreen::m_InvScaleY = m_SavedScale[3];
    tMLScreen::m_spMainTxt = m_pSavedMainText;
    tMLScreen::SetTRCText(m_pSavedTRCText);
    m_pScreen->SetRoot(nullptr);
    ControlFixture::TearDown();
  }

  // Reads Text (a whole file) into the screen, top-level controls inside
  // pParent; the include cache is released after, as a screen load does.
  void LoadFile(const std::string& Text, tMLBaseControl* pParent = nullptr) {
    // Each load of a test writes to the same path, so the new text takes the place of the previous
    // description. This is why controls of an earlier load are found again by name but its file is
    // not.
    m_Disc.Write(SCREEN_FILE, Text);
    tQFAssetPool::SetGroup(GroupPath().c_str());
    {
      // The inner block ends the reader's life before the include cache is released. Its end also
      // matters to the placeholder tests, which expect the reports on undefined styles to be there
      // once this method returns.
      tMLXML XML;
      XML.Load(SCREEN_FILE, true, pParent, m_pScreen);
    }
    tMLXML::ReleaseCache();
  }
  // Reads Body inside a "MenuLib" element.
  void Load(const std::string& Body, tMLBaseControl* pParent = nullptr) {
    LoadFile("<MenuLib>" + Body + "</MenuLib>", pParent);
  }
  // A control of the test's group, or null (the group keeps it).
  tMLBaseControl* Ctrl(const char* pName) {
    // The current group is global state that other calls may have changed, so it is set again
    // before the search. Find hands over a counted reference, which is given back at once. The
    // caller gets a borrowed pointer that lasts as long as the group holds the control, and must
    // not release it for this call.
    tQFAssetPool::SetGroup(GroupPath().c_str());
    tMLBaseControl* p = tMLBaseControl::Find(pName, false);
    if (p) p->DecRef();
    return p;
  }
  // "<basectrl Id="cN" Style="s" Attributes/>" read, and that control (a new
  // name each time).
  tMLBaseControl* LoadCtrl(const std::string& Attributes) {
    // The counter is raised before use, so the first control of a test is "c1" and the second
    // "c2", names that expected messages spell out. A new name matters because reading a known
    // name sets up the existing control again instead of making another.
    const std::string Id = "c" + std::to_string(++m_CtrlCount);
    Load("<basectrl Id=\"" + Id + "\" Style=\"s\" " + Attributes + "/>");
    return Ctrl(Id.c_str());
  }
  // The names of a control's children.
  static std::vector<std::string> Children(const tMLBaseControl* pCtrl) {
    std::vector<std::string> Names;
    // A null control gives an empty list, so a parent that was not made fails the comparison with
    // the expected names instead of crashing the test.
    for (tMLBaseControl* p = pCtrl ? pCtrl->GetChild() : nullptr; p; p = p->GetNext()) Names.push_back(p->GetName());
    return Names;
  }
  // N reports hold Text in the development build; none in the release build.
  void ExpectCount(const std::string& Text, int32_t N) {
    // The match is on a part of the message, so a short fragment counts every report that holds
    // it. In a release build the expected number is 0 whatever N says, which keeps callers free of
    // build checks.
    EXPECT_EQ(m_Asserts.CountContaining(Text), ORBIAN_RELEASE_BUILD ? 0 : N) << Text << "\n" << m_Asserts.Describe();
  }
  // What a sample text measures in the style "s": its width in the style's
  // font, rounded up, with the style's padding.
  int16_t SampleWidth(const char* pSample) const {
    // Works on a copy of the style's font data, because the measuring call takes a pointer to a
    // non-const object while this method is const. The width is rounded up before the padding is
    // added: a text 41.2 wide with a total padding of 25 gives 42 + 25 = 67. The padding is read
    // at the time of the call, so it must be the same as when the description was read.
    qffontstyle Style = *m_pStyle->GetQFFontStyle(NORMAL, 0, 0xFFFFFFFF);
    const float Width = QFFont_GetWidth(&Style, pSample, nullptr);
    return static_cast<int16_t>(std::ceil(Width) + m_pStyle->m_TotalHorizSpace);
  }
  // The line of a report about the test's file.
  static std::string At(int32_t Line) { return " on line " + std::to_string(Line) + " of " + SCREEN_FILE; }

  TempFolder m_Disc{"orbian-ctrltags-disc"};
  TempFolder m_Out{"orbian-ctrltags-out"};
  tMLScreen* m_pScreen = nullptr;
  tMLStyle* m_pStyle = nullptr;
  // Starts at 0 for every test, since gtest builds a new fixture object each time. That makes the
  // names given by LoadCtrl predictable within a test.
  int32_t m_CtrlCount = 0;

 private:
  // Holds ScaleX, ScaleY, InvScaleX and InvScaleY in that order.
  float m_SavedScale[4] = {};
  tQFText* m_pSavedMainText = nullptr;
  tQFText* m_pSavedTRCText = nullptr;
};

// ---------------------------------------------------------------------------
// The common attributes
// ---------------------------------------------------------------------------
struct tAttributeCase {
  // Pasted into the tag as it stands, so one case may hold several attributes, as the one with
  // RadioGroup and Dragable does.
  const char* m_pAttributes;
  std::function<bool(const tMLBaseControl*)> m_Check;
  // The from-style bits the attribute clears (the rest stay set).
  uint8_t m_ClearedFromStyle;
};

// Walks a table of attributes, reads a new control for each and checks three things: the value
// arrived, only the expected from-style bits were cleared, and nothing was reported.
TEST_F(MLControlTags, EachCommonAttributeReachesItsSetterAndClearsItsFromStyleBit) {
  using C = tMLBaseControl;
  // Besides plain values the rows pin down the edges. Numbers too large for their field stop at
  // its limit: Pos "40000,-40000" becomes 32767 and -32768. RadioGroup "-1" is kept as 255. An
  // unknown word falls back to a default, yet DefaultCursor "sometimes" still clears its bit, so
  // the attribute's presence counts and not its value. Pos needs digits directly before the comma,
  // so "5" and "5 ,6" both leave 0,0. In Flags2 the mask 0xE covers three bits, and "down" stores
  // 2 there, which reads as 4.
  const tAttributeCase Cases[] = {
      {"LineHeight=\"20\"", [](const C* p) { return p->GetInitialLineHeight() == 20; }, C::FROMSTYLE_LINEHEIGHT},
      {"Height=\"30\"", [](const C* p) { return p->GetInitialHeight() == 30; }, C::FROMSTYLE_HEIGHT},
      {"Width=\"40\"", [](const C* p) { return p->GetInitialWidth() == 40; }, C::FROMSTYLE_WIDTH},
      {"Width=\"99999999999\"", [](const C* p) { return p->GetInitialWidth() == INT16_MAX; }, C::FROMSTYLE_WIDTH},
      {"Break=\"force\"", [](const C* p) { return p->GetBreak() == FORCEBREAK; }, C::FROMSTYLE_BREAK},
      {"Break=\"Paragraph\"", [](const C* p) { return p->GetBreak() == PARAGRAPHBREAK; }, C::FROMSTYLE_BREAK},
      {"Break=\"optional\"", [](const C* p) { return p->GetBreak() == OPTIONALBREAK; }, C::FROMSTYLE_BREAK},
      {"Break=\"never\"", [](const C* p) { return p->GetBreak() == NOBREAK; }, C::FROMSTYLE_BREAK},
      {"ZTest=\"ignore\"",
       [](const C* p) { return (p->m_Flags & (C::FLAG_ZBUFFER_TEST | C::FLAG_ZBUFFER_IGNORE)) == 0x4000200u; }, 0},
      {"ZTest=\"test\"",
       [](const C* p) { return (p->m_Flags & (C::FLAG_ZBUFFER_TEST | C::FLAG_ZBUFFER_IGNORE)) == 0x200u; }, 0},
      {"ZTest=\"other\"",
       [](const C* p) { return (p->m_Flags & (C::FLAG_ZBUFFER_TEST | C::FLAG_ZBUFFER_IGNORE)) == 0u; }, 0},
      {"Move=\"left\"", [](const C* p) { return p->GetMove() == C::DIR_LEFT; }, 0},
      {"Move=\"START\"", [](const C* p) { return p->GetMove() == C::DIR_START; }, 0},
      {"Move=\"down\"", [](const C* p) { return (p->m_Flags2 & 0xE) == (2u << 1); }, 0},
      {"DefaultCursor=\"checked\"", [](const C* p) { return p->GetDefaultCursor() == 3; }, C::FROMSTYLE_DEFAULTCURSOR},
      {"DefaultCursor=\"lowpriority\"", [](const C* p) { return p->GetDefaultCursor() == 4; },
       C::FROMSTYLE_DEFAULTCURSOR},
      {"DefaultCursor=\"sometimes\"", [](const C* p) { return p->GetDefaultCursor() == 0; },
       C::FROMSTYLE_DEFAULTCURSOR},
      {"HideScrollBar=\"TRUE\"", [](const C* p) { return (p->m_Flags2 & (1u << 4)) != 0; }, 0},
      {"VScroll=\"on\"", [](const C* p) { return p->GetScrollV() && p->GetScrollVManual(); }, 0},
      {"VScroll=\"auto\"", [](const C* p) { return !p->GetScrollV() && !p->GetScrollVManual(); }, 0},
      {"HScroll=\"onifclipped\"", [](const C* p) { return p->GetScrollH() == C::SCROLLH_AUTOALLWAYS; }, 0},
      {"HScroll=\"clip\"", [](const C* p) { return p->GetScrollH() == C::SCROLLH_CLIP; }, 0},
      {"HScrollCheckParent=\"true\"", [](const C* p) { return (p->m_Flags2 & (1u << 22)) != 0; }, 0},
      {"SelectParam=\"0x10\"", [](const C* p) { return p->GetSelectFnParam() == 16; }, 0},
      {"SelectParam=\"10\"", [](const C* p) { return p->GetSelectFnParam() == 10; }, 0},
      {"SelectParam=\"-99999999999\"", [](const C* p) { return p->GetSelectFnParam() == INT32_MIN; }, 0},
      {"StateSet=\"2\"", [](const C* p) { return p->GetStateSet() == 2; }, 0},
      {"MinWidthIsWidth=\"true\"", [](const C* p) { return (p->m_Flags2 & (1u << 5)) != 0; }, 0},
      {"Visible=\"false\"", [](const C* p) { return !p->GetVisibleIgnoringColumnAndTransition(); }, 0},
      {"Disabled=\"true\"", [](const C* p) { return p->GetDisabled(); }, 0},
      {"Checked=\"true\"", [](const C* p) { return p->GetChecked(); }, 0},
      {"Editable=\"12\"", [](const C* p) { return p->GetEditLength() == 12; }, 0},
      {"Dragable=\"true\"", [](const C* p) { return (p->m_Flags & (1u << 15)) != 0; }, 0},
      {"VisibleIfCurrent=\"true\"", [](const C* p) { return (p->m_Flags & (1u << 2)) != 0; }, 0},
      {"TextUpdate=\"true\"", [](const C* p) { return (p->m_Flags & (1u << 12)) != 0; }, 0},
      {"Checkable=\"true\"", [](const C* p) { return (p->m_Flags & C::FLAG_CHECKABLE) != 0; }, C::FROMSTYLE_CHECKABLE},
      {"CopyStateFromVisible=\"true\"", [](const C* p) { return (p->m_Flags & (1u << 31)) != 0; }, 0},
      {"InheritRenderState=\"true\"", [](const C* p) { return (p->m_Flags2 & 1u) != 0; }, 0},
      {"Sort=\"true\"", [](const C* p) { return (p->m_Flags & (1u << 30)) != 0; }, 0},
      {"AutoClick=\"true\"", [](const C* p) { return (p->m_Flags & (1u << 6)) != 0; }, 0},
      {"TransitionHidden=\"true\"", [](const C* p) { return p->GetTransitionHidden(); }, 0},
      {"ArrayIndexFromRow=\"true\"", [](const C* p) { return (p->m_Flags & (1u << 1)) != 0; }, 0},
      {"GainFocus=\"true\"", [](const C* p) { return (p->m_Flags & (1u << 24)) != 0; }, 0},
      {"AutoPosChildren=\"false\"", [](const C* p) { return !p->GetAutoPositionChildren(); }, 0},
      {"DelayRender=\"true\"", [](const C* p) { return p->GetDelayRender(); }, C::FROMSTYLE_DELAYRENDER},
      {"NoScrollJumpTopBot=\"true\"", [](const C* p) { return (p->m_Flags & (1u << 23)) != 0; }, 0},
      {"ScrollHeight=\"50\"", [](const C* p) { return p->m_ScrollRequiredHeight == 50; }, 0},
      {"Pos=\"-3,4\"", [](const C* p) { return p->GetRelativeX() == -3 && p->GetRelativeY() == 4; }, 0},
      {"Pos=\"5\"", [](const C* p) { return p->GetRelativeX() == 0 && p->GetRelativeY() == 0; }, 0},
      {"Pos=\"5 ,6\"", [](const C* p) { return p->GetRelativeX() == 0 && p->GetRelativeY() == 0; }, 0},
      {"Pos=\"40000,-40000\"",
       [](const C* p) { return p->GetRelativeX() == INT16_MAX && p->GetRelativeY() == INT16_MIN; }, 0},
      {"RadioGroup=\"3\"", [](const C* p) { return p->GetRadioGroup() == 3 && p->GetCheckable(); }, 0},
      {"RadioGroup=\"-1\"", [](const C* p) { return p->GetRadioGroup() == 255 && p->GetCheckable(); }, 0},
      {"RadioGroup=\"3\" Dragable=\"true\"", [](const C* p) { return p->GetRadioGroup() == 3 && !p->GetCheckable(); },
       0},
  };
  for (const tAttributeCase& rCase : Cases) {
    // Reports pile up over the loop, so the list is emptied for each case. Otherwise one failing
    // row would make the count of every later row wrong too.
    m_Asserts.Clear();
    const tMLBaseControl* p = LoadCtrl(rCase.m_pAttributes);
    ASSERT_NE(p, nullptr) << rCase.m_pAttributes;
    EXPECT_TRUE(rCase.m_Check(p)) << rCase.m_pAttributes;
    // All eight bits start set, and the case names the ones that must be gone. A mask of 0x04
    // would expect 0xFB, and a mask of 0 expects 0xFF, which proves that the attribute touches no
    // bit.
    EXPECT_EQ(p->GetFromStyle(), static_cast<uint8_t>(0xFF & ~rCase.m_ClearedFromStyle)) << rCase.m_pAttributes;
    EXPECT_EQ(m_Asserts.Count(), 0) << rCase.m_pAttributes << "\n" << m_Asserts.Describe();
  }
  // "SecondAction" is taken and changes nothing.
  const tMLBaseControl* pPlain = LoadCtrl("");
  const tMLBaseControl* pSecond = LoadCtrl("SecondAction=\"true\"");
  EXPECT_EQ(pSecond->m_Flags, pPlain->m_Flags);
  EXPECT_EQ(pSecond->m_Flags2, pPlain->m_Flags2);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MLControlTags, OutOfRangeValuesAreReported) {
  tMLBaseControl* p = LoadCtrl("Editable=\"300\" QuickNav=\"1\"");
  ASSERT_NE(p, nullptr);
  // The length is reported but still stored, cut to 8 bits: 300 is 256 + 44, so 44 is read back.
  // The "[Edit]" texts behave differently and stop at 255.
  EXPECT_EQ(p->GetEditLength(), 300 & 0xFF) << "the low 8 bits";
  ExpectMessage("Length out of range");
  ExpectMessage("QuickNav no longer supported on controls use a style instead. in control 'c1' on line 1 of '" +
                std::string(SCREEN_FILE) + "'");
  m_Asserts.Clear();
  // The path leads to no data store, so none of the three values can be worked out. Each attribute
  // has its own wording, and the control is "c2" as it is the second one this test reads.
  p = LoadCtrl("Visible=\"//nowhere/ds/x\" Checked=\"//nowhere/ds/x\" Disabled=\"//nowhere/ds/x\"");
  ExpectMessage("Visibile attribute '//nowhere/ds/x' for control 'c2' on line '1' of " + std::string(SCREEN_FILE) +
                " can not be evaluated.");
  ExpectMessage("Checked attribute '//nowhere/ds/x' for control 'c2' on line '1' of " + std::string(SCREEN_FILE) +
                " can not be evaluated. (Does the variable exist in code?)");
  ExpectMessage("Disabled attribute '//nowhere/ds/x' for control 'c2' on line '1' of " + std::string(SCREEN_FILE) +
                " can not be evaluated.");
}

TEST_F(MLControlTags, WidthFromASampleTextIsTheMinimumWidthOfThatText) {
  // The padding must be in place before the load, because the width is worked out while the tag is
  // read. SampleWidth later reads the same padding for the expected value.
  m_pStyle->SetPadding(10, 0, 15, 0);
  tMLBaseControl* p = LoadCtrl("Width=\"'Sample text'\"");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetInitialWidth(), SampleWidth("Sample text")) << "the text's width in the style's font, padded";
  // The sample is only there to be measured. If it stayed, the control would show it as its own
  // text.
  EXPECT_EQ(p->GetText(), nullptr) << "the text storage is given back";
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MLControlTags, ASampleTextReplacesACopiedTextWithAReport) {
  m_pStyle->SetPadding(3);
  // The first copy takes over the text " " from "src", so the control already has a text when its
  // sample width is to be measured, which is what gets reported. The second copy has no Width and
  // therefore keeps the copied text, which shows that the source itself was not harmed by the
  // first.
  Load("<basectrl Id=\"src\" Style=\"s\" Text=\" \"/>"
       "<copyctrl Id=\"copy\" From=\"src\" Width=\"'wide'\"/>"
       "<copyctrl Id=\"copy\" From=\"src\"/>");
  ExpectMessage("Text pointer should not be set yet");
  tMLBaseControl* pCopy = Ctrl("copy");
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(pCopy->GetInitialWidth(), SampleWidth("wide"));
  EXPECT_EQ(pCopy->GetText(), nullptr) << "the storage is given back after the measure";
  ASSERT_NE(Ctrl("copy2"), nullptr) << "a second copy of that name is made unique";
  EXPECT_STREQ(Ctrl("copy2")->GetText(), " ");
}

// ---------------------------------------------------------------------------
// Select functions
// ---------------------------------------------------------------------------
TEST_F(MLControlTags, SelectFunctionsByNameAndByPrefix) {
  // The function must exist before the description is read, as a name that is not known leads to a
  // report further down. The reference from FindOrCreate belongs to the test and is released once
  // the comparison is done.
  tMLSelectFunc* pOwn = tMLSelectFunc::FindOrCreate("ownfn");
  // Covers the three ways a value is understood: the name of an existing function, a prefix
  // followed by the name of a screen or control, and a name nobody knows. The prefixes are written
  // in mixed and lower case on purpose, since case must not matter. "FGoTostartmenu" is split into
  // the prefix and the screen "startmenu".
  Load(
      "<basectrl Id=\"own\" Style=\"s\" SelectFn=\"ownfn\"/>"
      "<basectrl Id=\"goto\" Style=\"s\" SelectFn=\"FGoTostartmenu\"/>"
      "<basectrl Id=\"sopen\" Style=\"s\" SelectFn=\"fsopenstartmenu\"/>"
      "<basectrl Id=\"menu\" Style=\"s\" SelectFn=\"FMenux\"/>"
      "<basectrl Id=\"open\" Style=\"s\" SelectFn=\"FOpeny\"/>"
      "<basectrl Id=\"none\" Style=\"s\" SelectFn=\"Nothing\"/>");
  EXPECT_EQ(Ctrl("own")->GetSelectFn(), pOwn);
  pOwn->DecRef();

  // Nothing in this test creates "startmenu", so finding it proves that reading the select
  // functions did. The two prefixes lead to different functions of that one screen, told apart by
  // the argument of GetGoToFunc.
  tMLScreen* pStart = tMLScreen::Find("startmenu", false);
  ASSERT_NE(pStart, nullptr) << "the screen is made when missing";
  EXPECT_EQ(Ctrl("goto")->GetSelectFn(), pStart->GetGoToFunc(false));
  EXPECT_EQ(Ctrl("sopen")->GetSelectFn(), pStart->GetGoToFunc(true));
  pStart->DecRef();

  tMLSelectFunc* pMenuFn = Ctrl("menu")->GetSelectFn();
  ASSERT_NE(pMenuFn, nullptr);
  // The name is stored in lower case, while the report on "Nothing" below keeps the spelling of
  // the description.
  EXPECT_STREQ(pMenuFn->GetName(), "fmenux") << "named after the whole value";
  EXPECT_EQ(pMenuFn->GetData(), Ctrl("x")) << "the control, made as it is not described yet";
  // The control has a function object of its own, because it must carry its own target control as
  // data. It therefore differs from the built-in object, and only the code behind the two is
  // compared.
  tMLSelectFunc* pBuiltIn = tMLSelectFunc::Find("//Menulib/FMenu");
  ASSERT_NE(pBuiltIn, nullptr);
  EXPECT_TRUE(pMenuFn->HasFunction() && pMenuFn->IsSameFunctionAs(pBuiltIn));
  pBuiltIn->DecRef();
  tMLSelectFunc* pOpenFn = Ctrl("open")->GetSelectFn();
  ASSERT_NE(pOpenFn, nullptr);
  EXPECT_EQ(pOpenFn->GetData(), Ctrl("y"));

  // An unknown name does not leave the control without a function. It gets an object with no code
  // behind it, and the gap is reported once with the place of the call.
  tMLSelectFunc* pNone = Ctrl("none")->GetSelectFn();
  ASSERT_NE(pNone, nullptr) << "an empty function for code to fill";
  EXPECT_FALSE(pNone->HasFunction());
  ExpectCount("is not defined but called", 1);
  ExpectMessage("Select function 'Nothing' is not defined but called at line 1 of " + std::string(SCREEN_FILE));
  // The menu controls "x" and "y" keep the functions' references.
  Ctrl("x")->DecRef();
  Ctrl("y")->DecRef();
}

// ---------------------------------------------------------------------------
// Data, texts and data types
// ---------------------------------------------------------------------------
TEST_F(MLControlTags, DataBindsAVariableOrTheRows) {
  // Creates the data store before the load, since a description that names a missing store only
  // earns a report. Later calls are compared with the pointer the control holds.
  Ds();
  const std::string Path = GroupPath() + "/ds/";
  // The value is split at its last part: the path before it names the store and the part itself
  // the variable. Both kinds of slash are tried, and "[ROWS]" binds the store without a variable.
  // The last three controls each fail at one step: no separator, no such store, no such variable.
  Load("<basectrl Id=\"var\" Style=\"s\" Data=\"" + Path + "Int\" DataType=\"integer\"/>" +
       "<basectrl Id=\"rows\" Style=\"s\" Data=\"" + GroupPath() + "\\ds\\[ROWS]\"/>" +
       "<basectrl Id=\"nosep\" Style=\"s\" Data=\"Int\"/>" + "<basectrl Id=\"nods\" Style=\"s\" Data=\"" + GroupPath() +
       "/nods/Int\"/>" + "<basectrl Id=\"novar\" Style=\"s\" Data=\"" + Path + "Nope\"/>");
  EXPECT_EQ(Ctrl("var")->GetDataStore(), Ds());
  // The qualified name picks the lookup of the tQFVars base class, whatever tMLBaseControl's data
  // store class declares under the same name.
  EXPECT_EQ(Ctrl("var")->GetVariable(), Ds()->tQFVars::FindVar("Int"));
  EXPECT_EQ(Ctrl("var")->GetDataType(), tMLBaseControl::tDataType::Find("integer"));
  EXPECT_EQ(Ctrl("rows")->GetDataStore(), Ds());
  EXPECT_EQ(Ctrl("rows")->GetVariable(), nullptr);
  // A binding is made as a whole or not at all. For "novar" the store does exist, but without the
  // variable the control is not tied to it either.
  for (const char* pName : {"nosep", "nods", "novar"}) EXPECT_EQ(Ctrl(pName)->GetDataStore(), nullptr) << pName;
  ExpectMessage(
      "Data attribute for control 'nosep' must contain the dataset name and path followed by a \\ or / and "
      "the variable name" +
      At(1));
  ExpectMessage("Data store '" + GroupPath() + "/nods' not found for control 'nods'" + At(1));
  ExpectMessage("Variable 'Nope' not found in '" + GroupPath() + "/ds' for control 'novar'" + At(1));
  EXPECT_EQ(m_Asserts.CountContaining("Variable used without DataType"), 0)
      << "the rows are no variable, and a missing variable is no variable";
}

TEST_F(MLControlTags, DataTypesNeedAVariableUnlessTheyAllowNone) {
  Ds();
  const std::string Int = GroupPath() + "/ds/Int";
  // One control for each rule: a variable without a type, a type without data, the same where the
  // type allows it in a description, an editable text, a slow type updated every frame, an update
  // flag handed to a child, and an unknown type. "String" is also matched without regard to case.
  Load("<basectrl Id=\"nodt\" Style=\"s\" Data=\"" + Int + "\"/>" +
       "<basectrl Id=\"novar\" Style=\"s\" DataType=\"integer\"/>" +
       "<basectrl Id=\"xmlonly\" Style=\"s\" DataType=\"String\"/>" + "<basectrl Id=\"edit\" Style=\"s\" Data=\"" +
       GroupPath() + "/ds/Str\" Editable=\"20\" DataType=\"string\"/>" +
       "<basectrl Id=\"slow\" Style=\"s\" DataType=\"slowmenu\" TextUpdate=\"true\"/>" +
       "<basectrl Id=\"inherits\" Style=\"s\" TextUpdate=\"true\"><basectrl Id=\"child\" Style=\"s\"/></basectrl>" +
       "<basectrl Id=\"unknown\" Style=\"s\" DataType=\"nosuchtype\"/>");
  ExpectMessage("Variable used without DataType in control 'nodt' on line 1 of '" + std::string(SCREEN_FILE) + "'");
  ExpectMessage("DataType set but no data value set in control 'novar' on line 1 of '" + std::string(SCREEN_FILE) +
                "'");
  // A type without a data source is dropped in both cases. The only difference is that "integer"
  // is reported and "string" is let pass in silence.
  EXPECT_EQ(Ctrl("novar")->GetDataType(), tMLBaseControl::NO_DATA_TYPE);
  EXPECT_EQ(Ctrl("xmlonly")->GetDataType(), tMLBaseControl::NO_DATA_TYPE);
  EXPECT_EQ(m_Asserts.CountContaining("'xmlonly'"), 0) << "allowed without a data source in a description";
  EXPECT_EQ(Ctrl("edit")->GetDataType(), tMLBaseControl::tDataType::Find("string"));
  // The buffer must hold the 20 characters of the edit, the caret's name and one more. With a
  // caret name of 6 characters that would be 27.
  EXPECT_EQ(Ctrl("edit")->GetTextBufferSize(), 20 + tMLKeyboard::CaretNameLength() + 1);
  EXPECT_EQ(Ctrl("slow")->GetDataType(), tMLBaseControl::tDataType::Find("slowmenu"));
  ExpectMessage("Text update with a datatype that is slow to update in control 'slow' on line 1 of '" +
                std::string(SCREEN_FILE) + "'");
  // The child's own tag says nothing about updates, so the flag can only come from the control
  // around it.
  EXPECT_TRUE(Ctrl("child")->GetUpdateTextPerFrame()) << "taken from the enclosing control";
  EXPECT_EQ(Ctrl("unknown")->GetDataType(), tMLBaseControl::NO_DATA_TYPE);
  ExpectCount("nosuchtype", 1);
}

TEST_F(MLControlTags, TextsAreLookedUpOrShownAsWritten) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  // Each line of the source is an id, a tab and the text. The same bytes are loaded into both
  // tables, so the text alone cannot tell which one was used, and the test asks GetUsesTRCText for
  // that.
  ASSERT_TRUE(TextTable_Build("title\tQuiz Time\nsub\tSmall print\n", Bytes, Error)) << Error;
  tQFText Main{0, 0};
  ASSERT_TRUE(Main.GetStringTable().LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), "main.dat"));
  tQFText TRC{0, 0};
  ASSERT_TRUE(TRC.GetStringTable().LoadData(Bytes.data(), static_cast<int32_t>(Bytes.size()), "trc.dat"));
  // The static pointers now lead to local objects. They are cleared at the end of the test,
  // because the locals are gone by the time TearDown runs.
  tMLScreen::m_spMainTxt = &Main;
  tMLScreen::SetTRCText(&TRC);
  Ds();
  // Covers a text and sub text found in the main table, the "trc:" prefix that selects the other
  // table, and ids found in neither. The remaining controls are those where a missing translation
  // must stay silent, so that a single report is left for the whole load.
  Load(
      "<basectrl Id=\"both\" Style=\"s\" Text=\"title\" SubText=\"sub\"/>"
      "<basectrl Id=\"trc\" Style=\"s\" Text=\"trc:title\"/>"
      "<basectrl Id=\"unknown\" Style=\"s\" Text=\"no_such_id\" SubText=\"nor_this\"/>"
      "<basectrl Id=\"NoAssertX\" Style=\"s\" Text=\"no_such_id\"/>"
      "<basectrl Id=\"space\" Style=\"s\" Text=\" \"/>"
      "<basectrl Id=\"data\" Style=\"s\" Data=\"" +
      GroupPath() +
      "/ds/Str\" DataType=\"string\" Text=\"unknown2\"/>"
      "<basectrl Id=\"empty\" Style=\"s\" Text=\"\"/>");
  tMLBaseControl* pBoth = Ctrl("both");
  EXPECT_STREQ(pBoth->GetText(), "Quiz Time");
  EXPECT_STREQ(pBoth->GetSubText(), "Small print");
  EXPECT_EQ(pBoth->GetMainTextID(), Main.GetStringID("title"));
  EXPECT_EQ(pBoth->GetSubTextID(), Main.GetStringID("sub"));
  EXPECT_STREQ(Ctrl("trc")->GetText(), "Quiz Time");
  EXPECT_TRUE(Ctrl("trc")->GetUsesTRCText());
  EXPECT_FALSE(pBoth->GetUsesTRCText());
  tMLBaseControl* pUnknown = Ctrl("unknown");
  // An id without an entry is shown as written instead of leaving the control blank, and the
  // stored id says that there is none.
  EXPECT_STREQ(pUnknown->GetText(), "no_such_id");
  EXPECT_STREQ(pUnknown->GetSubText(), "nor_this");
  EXPECT_EQ(pUnknown->GetMainTextID(), tMLBaseControl::NO_TEXT_ID);
  ExpectMessage("String 'no_such_id' does not have a translation" + At(1));
  // Not for a sub text, a NoAssert control, a single space or a control with Data.
  ExpectCount("does not have a translation", 1);
  EXPECT_EQ(Ctrl("empty")->GetText(), nullptr) << "an empty value counts as absent";
  tMLScreen::m_spMainTxt = nullptr;
  tMLScreen::SetTRCText(nullptr);
}

TEST_F(MLControlTags, EditableTextsHaveRoomForTheEditAndTheCaret) {
  struct tCase {
    const char* m_pText;
    int32_t m_Room;
    bool m_bReported;
  };
  const int32_t Caret = tMLKeyboard::CaretNameLength();
  // The number after the tag is held between 1 and 255, and a number outside that range is
  // reported: 300 gives 255, while 0 and -4 both give 1. The case of the tag does not matter, as
  // the second row shows.
  const tCase Cases[] = {{"[Edit]10", 10, false},
                         {"[edit]255", 255, false},
                         {"[Edit]300", 255, true},
                         {"[Edit]0", 1, true},
                         {"[Edit]-4", 1, true}};
  for (const tCase& rCase : Cases) {
    m_Asserts.Clear();
    tMLBaseControl* p = LoadCtrl(std::string("Text=\"") + rCase.m_pText + "\"");
    ASSERT_NE(p, nullptr);
    // The same sum as for an Editable control with data: for "[Edit]10" and a caret name of 6
    // characters it would be 10 + 6 + 1 = 17.
    EXPECT_EQ(p->GetTextBufferSize(), rCase.m_Room + Caret + 1) << rCase.m_pText;
    // Null and empty are different answers here. An editable text has its storage from the start
    // and begins empty, with the tag itself not shown.
    ASSERT_NE(p->GetText(), nullptr);
    EXPECT_STREQ(p->GetText(), "") << rCase.m_pText;
    EXPECT_EQ(p->GetMainTextID(), tMLBaseControl::NO_TEXT_ID) << "its id is left alone";
    ExpectCount("Edit length", rCase.m_bReported ? 1 : 0);
  }
}

// ---------------------------------------------------------------------------
// "basectrl", "copyctrl" and the element reader
// ---------------------------------------------------------------------------
TEST_F(MLControlTags, ABaseControlWithoutIdOrStyleMakesNothingAndItsChildrenGoUp) {
  // Both faulty tags enclose a valid control. The reader must go on into them and hand their
  // children to the nearest control that was really made, so "a" and "b" end up directly under
  // "outer".
  Load(
      "<basectrl Id=\"outer\" Style=\"s\">"
      "<basectrl Style=\"s\"><basectrl Id=\"a\" Style=\"s\"/></basectrl>"
      "<basectrl Id=\"nostyle\"><basectrl Id=\"b\" Style=\"s\"/></basectrl>"
      "</basectrl>");
  EXPECT_EQ(Children(Ctrl("outer")), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Ctrl("nostyle"), nullptr);
  ExpectMessage("<BaseControl> tag must contain an id attribute" + At(1));
  ExpectMessage("<BaseControl> tag 'nostyle' must contain a style attribute" + At(1));
}

TEST_F(MLControlTags, ControlsBuildATreeAndTheRootIsTheFirstCrootOrCscreen) {
  // The line ends are carriage return and line feed here, as opposed to the single line that Load
  // writes. Both possible root names appear at the top level, and the later "cscreen" must not
  // take the place of "croot".
  LoadFile(
      "<MenuLib>\r\n<basectrl Id=\"croot\" Style=\"s\">\r\n<basectrl Id=\"a\" Style=\"s\"/>\r\n"
      "<basectrl Id=\"b\" Style=\"s\"><basectrl Id=\"b1\" Style=\"s\"/></basectrl>\r\n</basectrl>\r\n"
      "<basectrl Id=\"cscreen\" Style=\"s\"/>\r\n</MenuLib>\r\n");
  tMLBaseControl* pRoot = Ctrl("croot");
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(m_pScreen->GetRoot(), pRoot);
  EXPECT_EQ(Children(pRoot), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Children(Ctrl("b")), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(Ctrl("cscreen")->GetParent(), nullptr);
  EXPECT_EQ(pRoot->GetStyle(), m_pStyle);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

// Children are attached at the end of their parent in the order they are
// read, whatever came between (grandchildren, a control named again, which
// moves to the end), and a long run of siblings keeps its order.
TEST_F(MLControlTags, ChildrenKeepTheOrderTheyAreReadIn) {
  // A run of 300 siblings is long enough to show a mistake in how the end of the child list is
  // kept track of.
  std::string Many;
  std::vector<std::string> ManyNames;
  for (int i = 0; i < 300; ++i) {
    ManyNames.push_back("m" + std::to_string(i));
    Many += "<basectrl Id=\"" + ManyNames.back() + "\" Style=\"s\"/>";
  }
  // "a" is named twice under the same parent. After the first three the order is a, b, c; the
  // second naming takes "a" out and adds it at the end, which gives b, c, a, and then "d" follows.
  // The children of "b" are read in between and must not disturb where "c" is attached.
  LoadFile(
      "<MenuLib><basectrl Id=\"croot\" Style=\"s\"><basectrl Id=\"a\" Style=\"s\"/>"
      "<basectrl Id=\"b\" Style=\"s\"><basectrl Id=\"b1\" Style=\"s\"/><basectrl Id=\"b2\" Style=\"s\"/></basectrl>"
      "<basectrl Id=\"c\" Style=\"s\"/><basectrl Id=\"a\" Style=\"s\"/><basectrl Id=\"d\" Style=\"s\">" +
      Many + "</basectrl></basectrl></MenuLib>");
  EXPECT_EQ(Children(Ctrl("croot")), (std::vector<std::string>{"b", "c", "a", "d"}));
  EXPECT_EQ(Children(Ctrl("b")), (std::vector<std::string>{"b1", "b2"}));
  EXPECT_EQ(Children(Ctrl("d")), ManyNames);
}

TEST_F(MLControlTags, ReadingAScreenAgainSetsUpTheSameControls) {
  // The second description leaves out SelectParam, so the 3 of the first one must be gone and not
  // linger. The control object itself stays the same, which means pointers taken before a second
  // read still lead to the control.
  Load("<basectrl Id=\"c\" Style=\"s\" Width=\"40\" SelectParam=\"3\"/>");
  tMLBaseControl* pFirst = Ctrl("c");
  ASSERT_NE(pFirst, nullptr);
  Load("<basectrl Id=\"c\" Style=\"s\" Height=\"5\"/>");
  tMLBaseControl* pSecond = Ctrl("c");
  EXPECT_EQ(pSecond, pFirst) << "the control asset is found again";
  EXPECT_EQ(pSecond->GetSelectFnParam(), 0) << "set up afresh";
  EXPECT_EQ(pSecond->GetInitialHeight(), 5);
  EXPECT_EQ(m_Asserts.CountContaining("already exists"), 0) << m_Asserts.Describe();
}

TEST_F(MLControlTags, CopyCtrlCopiesAControlUnderANewName) {
  // The new name is put together as prefix, Id and postfix, so "p", "Id" and "s" give "pIds", and
  // the child "kid" becomes "pkids". The last three tags lack an id, a source or an existing
  // source. Each is reported and skipped while reading goes on.
  Load(
      "<basectrl Id=\"src\" Style=\"s\" SelectParam=\"7\"><basectrl Id=\"kid\" Style=\"s\"/></basectrl>"
      "<basectrl Id=\"holder\" Style=\"s\">"
      "<copyctrl Id=\"Id\" From=\"src\" Prefix=\"p\" Postfix=\"s\" Pos=\"1,2\"/>"
      "<copyctrl Id=\"flat\" From=\"src\"/>"
      "<copyctrl From=\"src\"/><copyctrl Id=\"nofrom\"/><copyctrl Id=\"lost\" From=\"nosuch\"/>"
      "</basectrl>");
  tMLBaseControl* pCopy = Ctrl("pIds");
  ASSERT_NE(pCopy, nullptr);
  EXPECT_EQ(pCopy->GetParent(), Ctrl("holder"));
  EXPECT_EQ(pCopy->GetSelectFnParam(), 7);
  // Attributes of the copying tag are applied on top of what was copied: the position comes from
  // the tag, the select parameter of 7 from the source.
  EXPECT_EQ(pCopy->GetRelativeX(), 1);
  EXPECT_EQ(Children(pCopy), (std::vector<std::string>{"pkids"})) << "children copied with a prefix or postfix";
  ASSERT_NE(Ctrl("flat"), nullptr);
  EXPECT_TRUE(Children(Ctrl("flat")).empty()) << "no children without either";
  ExpectMessage("<CopyCtrl> tag must contain an id attribute" + At(1));
  ExpectMessage("<CopyCtrl> tag 'nofrom' must contain a From attribute" + At(1));
  ExpectMessage("From control 'nosuch' not found for <copyctrl> 'lost'" + At(1));
  // Names are kept in lower case, so the copy found as "pIds" is listed as "pids". The list also
  // proves that the three faulty tags attached nothing.
  EXPECT_EQ(Children(Ctrl("holder")), (std::vector<std::string>{"pids", "flat"}));
}

TEST_F(MLControlTags, CommentedTagsAreNeitherReadNorReported) {
  // The markers are elements of their own and hide the siblings between them. The hidden part
  // holds an unknown attribute and an unknown tag, both of which would be reported if it were
  // read.
  Load(
      "<basectrl Id=\"outer\" Style=\"s\">"
      "<commentstart/><basectrl Id=\"hidden\" Style=\"s\" Bogus=\"1\"><unknowntag/></basectrl><commentend/>"
      "<basectrl Id=\"after\" Style=\"s\"/>"
      "</basectrl>");
  EXPECT_EQ(Ctrl("hidden"), nullptr);
  EXPECT_EQ(Children(Ctrl("outer")), (std::vector<std::string>{"after"}));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(MLControlTags, UnknownChildrenAndMisplacedTriggersAreReportedAndSkipped) {
  // One "gizmo" has a body and one has none, since leaving each takes a different path. Two
  // reports in all show that a skipped body adds none of its own, and "after" shows that the
  // reader finds its place again.
  Load(
      "<basectrl Id=\"outer\" Style=\"s\">"
      "<gizmo Size=\"2\"><basectrl Id=\"inner\" Style=\"s\"/></gizmo>"
      "<gizmo/>"
      "<trigger/>"
      "<breakpoint/>"
      "<basectrl Id=\"after\" Style=\"s\"/>"
      "</basectrl>");
  EXPECT_EQ(Children(Ctrl("outer")), (std::vector<std::string>{"after"}));
  EXPECT_EQ(Ctrl("inner"), nullptr) << "the unknown element's body is skipped";
  ExpectCount("gizmo tag not supported inside a control (outer) at line 1 of " + std::string(SCREEN_FILE) +
                  ". The gizmo will have been ignored!",
              2);
  ExpectMessage("trigger only supported within control3 at line 1 of " + std::string(SCREEN_FILE));
  ExpectMessage("Breakpoint reached on line 1 of file " + std::string(SCREEN_FILE));
}

TEST_F(MLControlTags, ElementsNestDeeperThanTheLimitAreSkipped) {
  std::string Body;
  // The enclosing "MenuLib" element takes up a level as well. With a limit of 10, the controls n0
  // to n11 are nested; n8 is the tenth open element and must exist, while n11 lies beyond the
  // limit and must not. The test leaves the levels right between unchecked.
  const int32_t Levels = tMLXML::MAXELEMENTDEPTH + 2;
  for (int32_t i = 0; i < Levels; ++i) Body += "<basectrl Id=\"n" + std::to_string(i) + "\" Style=\"s\">";
  for (int32_t i = 0; i < Levels; ++i) Body += "</basectrl>";
  Body += "<basectrl Id=\"after\" Style=\"s\"/>";
  Load(Body);
  EXPECT_NE(Ctrl(("n" + std::to_string(tMLXML::MAXELEMENTDEPTH - 2)).c_str()), nullptr);
  EXPECT_EQ(Ctrl(("n" + std::to_string(Levels - 1)).c_str()), nullptr);
  EXPECT_NE(Ctrl("after"), nullptr) << "reading goes on after the deep element";
  // A single report covers the whole run, although more than one level lies too deep.
  ExpectCount("nested deeper than", 1);
}

TEST_F(MLControlTags, AttributesBeyondTheThirtyFirstAreDropped) {
  std::string Attributes;
  // Id and Style, 29 unknown ones, and SelectParam as the 32nd.
  for (int32_t i = 0; i < 29; ++i) Attributes += "X" + std::to_string(i) + "=\"1\" ";
  // LoadCtrl writes Id and Style first, so they fill two of the 31 places and the unknown
  // attributes the other 29. A change to the order or number of attributes in LoadCtrl would shift
  // the limit this test checks.
  tMLBaseControl* p = LoadCtrl(Attributes + "SelectParam=\"5\"");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetSelectFnParam(), 0);
  ExpectCount("attribute not understood in tag 'basectrl'", 29);
}

// ---------------------------------------------------------------------------
// Styles and animations named before they are defined
// ---------------------------------------------------------------------------
TEST_F(MLControlTags, AStyleDefinedLaterIsNotReportedAndAMissingOneIsReportedOnce) {
  LoadFile(
      "<MenuLib>\r\n<basectrl Id=\"a\" Style=\"later\"/>\r\n<basectrl Id=\"b\" Style=\"never\"/>\r\n"
      "<basectrl Id=\"c\" Style=\"never\"/>\r\n</MenuLib>");
  // Reading ended: both placeholders were reported and dropped.
  ExpectMessage("Style later not found on line 2 of " + std::string(SCREEN_FILE));
  ExpectMessage("Style never not found on line 3 of " + std::string(SCREEN_FILE));
  // The second naming finds the placeholder.
  ExpectCount("Style never not found", 1);
  tMLBaseControl* pA = Ctrl("a");
  ASSERT_NE(pA, nullptr);
  ASSERT_NE(pA->GetStyle(), nullptr) << "a placeholder style";
  // Controls naming the same missing style share one placeholder, which is why a second use adds
  // no second report.
  EXPECT_EQ(Ctrl("b")->GetStyle(), Ctrl("c")->GetStyle());

  // Within one load, the style's definition drops the record.
  m_Asserts.Clear();
  // From here the placeholder records are driven directly, without reading a file. The records are
  // reached through static calls and so do not hang on this reader object.
  tMLXML XML;
  tMLStyle* pLater = XML.GetPlaceHolderStyle("later2");
  ASSERT_NE(pLater, nullptr);
  tMLStyle* pNever = XML.GetPlaceHolderStyle("never2");
  // Releasing tells whether a record was there. The first call removes it and the second finds
  // nothing, so "later2" no longer appears among the errors and only "never2" is left to be
  // reported.
  EXPECT_TRUE(tMLXML::tPlaceHolder::Release(pLater));
  EXPECT_FALSE(tMLXML::tPlaceHolder::Release(pLater)) << "one record";
  tMLXML::tPlaceHolder::ReportErrors(false);
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1) << m_Asserts.Describe();
  ExpectCount("Style never2 not found", 1);
  // Passing true drops the records as well. The list of reports is emptied afterwards, so the last
  // call shows that nothing is left to report.
  tMLXML::tPlaceHolder::ReportErrors(true);
  m_Asserts.Clear();
  tMLXML::tPlaceHolder::ReportErrors(true);
  EXPECT_EQ(m_Asserts.Count(), 0) << "released";
  // GetPlaceHolderStyle gives the caller a reference of its own. Dropping the record does not take
  // it back, so the test releases both styles itself.
  pLater->DecRef();
  pNever->DecRef();
}

TEST_F(MLControlTags, AnimationsAreFoundOrMadeAsPlaceholders) {
  // No file is read here, so nothing else makes the test's group current. It must be set before
  // the animation is created, or FindAnim would look for "known" in another group.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLAnim* pKnown = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLAnim("known", true);
  tMLXML XML;
  tMLAnim* pFound = XML.FindAnim("known");
  EXPECT_EQ(pFound, pKnown);
  EXPECT_EQ(tMLXML::tPlaceHolder::Release(pKnown), false) << "no record for an animation that exists";
  // An unknown name still yields a real animation object, so the caller need not handle null. A
  // plain search then finds the same object, which shows it was entered under that name.
  tMLAnim* pMade = XML.FindAnim("unknown");
  ASSERT_NE(pMade, nullptr);
  EXPECT_EQ(pMade->GetTypeID(), tMLAnim::TypeID);
  tMLAnim* pAgain = tMLAnim::Find("unknown", false);
  EXPECT_EQ(pAgain, pMade);
  tMLXML::tPlaceHolder::ReportErrors(true);
  ExpectCount("Anim unknown not found", 1);
  // The group keeps both animations.
  for (tMLAnim* p : {pFound, pMade, pAgain}) p->DecRef();
}

// ---------------------------------------------------------------------------
// The "Settings" element
// ---------------------------------------------------------------------------
class MLSettingsTag : public MLControlTags {
 protected:
  // Load reads into m_pScreen, so the new screen takes that place for the length of one call. The
  // old one is put back because TearDown needs it. A new screen each time means that a case sees
  // the defaults for everything it does not set.
  tMLScreen* LoadSettings(const std::string& Attributes) {
    tMLScreen* pScreen = MakeScreen("s" + std::to_string(++m_Count), false);
    tMLScreen* pSaved = m_pScreen;
    m_pScreen = pScreen;
    Load("<Settings " + Attributes + "/>");
    m_pScreen = pSaved;
    return pScreen;
  }
  int32_t m_Count = 0;
};

TEST_F(MLSettingsTag, EachAttributeSetsItsField) {
  struct tCase {
    const char* m_pAttributes;
    std::function<bool(const tMLScreen*)> m_Check;
  };
  using S = tMLScreen;
  // The first row fixes the defaults, and the others show what a bad value falls back to, without
  // a report. Switches accept "true" in any case, but not "yes", "no" or "1". ScreenSpace takes
  // both forms: "TRUE" stands for 1000, a number for itself, and "abc" gives 0. A Scale that is no
  // number stays at 1 and does not drop to 0, whereas the camera distance does become 0.
  const tCase Cases[] = {
      {"",
       [](const S* p) {
         return p->GetInsertPosition() == S::INSERT_CURRENT && p->GetLeaveOption() == S::LEAVE_REMOVE &&
                p->GetScale() == 1.0f && p->GetScreenSpace() == 0.0f && !p->GetLockCamera() &&
                p->GetMinCameraDist() == 0.0f && p->m_ScreenFlags == 0;
       }},
      {"ScreenSpace=\"TRUE\"", [](const S* p) { return p->GetScreenSpace() == 1000.0f; }},
      {"ScreenSpace=\"250\"", [](const S* p) { return p->GetScreenSpace() == 250.0f; }},
      {"ScreenSpace=\"abc\"", [](const S* p) { return p->GetScreenSpace() == 0.0f; }},
      {"Leave=\"goto\"", [](const S* p) { return p->GetLeaveOption() == S::LEAVE_GOTO; }},
      {"Leave=\"KEEP\"", [](const S* p) { return p->GetLeaveOption() == S::LEAVE_KEEP; }},
      {"Leave=\"Prev\"", [](const S* p) { return p->GetLeaveOption() == S::LEAVE_PREV; }},
      {"Leave=\"away\"", [](const S* p) { return p->GetLeaveOption() == S::LEAVE_REMOVE; }},
      {"Insert=\"first\"", [](const S* p) { return p->GetInsertPosition() == S::INSERT_FIRST; }},
      {"Insert=\"LAST\"", [](const S* p) { return p->GetInsertPosition() == S::INSERT_LAST; }},
      {"Insert=\"middle\"", [](const S* p) { return p->GetInsertPosition() == S::INSERT_CURRENT; }},
      {"LockCamera=\"True\"", [](const S* p) { return p->m_LockCamera; }},
      {"LockCamera=\"yes\"", [](const S* p) { return !p->m_LockCamera; }},
      {"DontClearHighlightHistoryOnGoto=\"true\"", [](const S* p) { return p->GetDontClearHighlightHistoryOnGoto(); }},
      {"DontClearHighlightHistoryOnGoto=\"no\"", [](const S* p) { return !p->GetDontClearHighlightHistoryOnGoto(); }},
      {"Backdrop=\"TRUE\"", [](const S* p) { return p->IsBackdrop() && !p->GetDontClearHighlightHistoryOnGoto(); }},
      {"Backdrop=\"1\"", [](const S* p) { return !p->IsBackdrop(); }},
      {"MinCamDist=\"1.5\" MaxCamDist=\"9\" DefCamDist=\"4\" DefCamAngle=\"-30\" DefCamX=\"2\" DefCamY=\"3\"",
       [](const S* p) {
         return p->GetMinCameraDist() == 1.5f && p->GetMaxCameraDist() == 9.0f && p->GetDefCameraDist() == 4.0f &&
                p->GetDefCameraAngle() == -30.0f && p->GetDefCameraX() == 2.0f && p->GetDefCameraY() == 3.0f;
       }},
      {"Scale=\"2.5\"", [](const S* p) { return p->GetScale() == 2.5f; }},
      {"Scale=\"big\" MinCamDist=\"x\"",
       [](const S* p) { return p->GetScale() == 1.0f && p->GetMinCameraDist() == 0; }},
  };
  for (const tCase& rCase : Cases) {
    m_Asserts.Clear();
    const tMLScreen* p = LoadSettings(rCase.m_pAttributes);
    EXPECT_TRUE(rCase.m_Check(p)) << rCase.m_pAttributes;
    EXPECT_EQ(m_Asserts.Count(), 0) << rCase.m_pAttributes << "\n" << m_Asserts.Describe();
  }
}

TEST_F(MLSettingsTag, TagsInsideAreReportedAndSkipped) {
  tMLScreen* pScreen = MakeScreen("inner", false);
  m_pScreen = pScreen;
  LoadFile(
      "<MenuLib>\r\n<Settings Leave=\"Keep\">\r\n<basectrl Id=\"x\" Style=\"s\"><a/></basectrl>\r\n"
      "<b/></Settings>\r\n<basectrl Id=\"after\" Style=\"s\"/></MenuLib>");
  // The attributes of "Settings" still take effect, even though its contents are refused.
  EXPECT_EQ(pScreen->GetLeaveOption(), tMLScreen::LEAVE_KEEP);
  ExpectMessage("<Settings> tag can not contain tags" + At(3));
  ExpectMessage("<Settings> tag can not contain tags" + At(4));
  ExpectCount("<Settings> tag can not contain tags", 2);
  EXPECT_EQ(Ctrl("x"), nullptr);
  EXPECT_NE(Ctrl("after"), nullptr);
}

}  // namespace

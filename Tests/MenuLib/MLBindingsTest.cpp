// Logic bindings: evaluation and write-back tables, the visibility, disabled,
// checked and state-set texts, radio groups, the refresh pass, and how select
// functions are found (hyperlinks included) and called.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLStyle.h"
#include "QFAsset/QFAssetPool.h"
#include "QFFont/QFFontLink.h"
#include "XQMem/XQMem.h"

namespace {

// Pins down how a control's visible, checked, disabled and state-set properties are tied to
// variables in a data source. Binding texts are parsed into a logic and a variable,
// SetTextFromData pulls the variables' values into a control tree, and the boolean setters push
// values back. The fixture supplies the shared data source, control factories and captured
// asserts, so tests that provoke a message on purpose clear the asserts before they count again.
// Select functions are observed through one shared call log, which is emptied before each test.
// Several tests also change static library state by hand, so the order of setting, checking and
// putting back matters.
typedef tMenuLib::tLogic L;

// A function-local static, because the recorder below is a plain function that gets no test object
// to write to.
std::vector<std::string>& Calls() {
  static std::vector<std::string> s_Calls;
  return s_Calls;
}

// "<control> <action> <user> <hyperlink parameter>".
void RecordLinkSelect(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void*) {
  // The link parameter is a static that is read during the call, so the record also proves it was
  // set before the function ran. Control linker, main action, user 2 and link parameter 1A give
  // "linker 0 2 26".
  Calls().push_back(std::string(pCtrl ? pCtrl->GetName() : "null") + " " + std::to_string(Action) + " " +
                    std::to_string(User) + " " + std::to_string(tMLBaseControl::m_HyperLinkParam));
}

// A data type that records each refresh and answers whether it changed
// something as told.
class tRecordingType : public tMLBaseControl::tDataType {
 public:
  tRecordingType() : tDataType("bindingsrecorder", 0) {}
  // The returned flag tells the refresh pass whether the text changed, and a true answer makes the
  // pass ask the screen for a new layout.
  bool UpdateText(tMLBaseControl* pCtrl) override {
    m_Log.push_back(std::string("UpdateText ") + pCtrl->GetName());
    return m_bChanged;
  }
  std::vector<std::string> m_Log;
  bool m_bChanged = false;
};

// Built on first use, with the name that tDataType::Find is later asked for. A test therefore has
// to call this before it looks the type up. The one instance is shared, so its log and answer must
// be set again before use.
tRecordingType& RecordingType() {
  static tRecordingType s_Type;
  return s_Type;
}

class MLBindings : public ControlFixture {
 protected:
  // The log outlives a single test, so without the clear a test would see the calls of the one
  // before it.
  void SetUp() override {
    ControlFixture::SetUp();
    Calls().clear();
  }
  // Looks up by full name, while the value setters take an id of at most four characters. Float
  // and "Floa", Flags and "Flag", IntArr and "IntA" are therefore the same variables.
  tQFVars::tVar* VarOf(const char* pName) { return Ds()->tQFVars::FindVar(pName); }
  // Registers the function under the test group's path, which is the same path a link text has to
  // spell out to reach it.
  tMLSelectFunc* Recorder(const std::string& Name) {
    return tMLSelectFunc::Create((GroupPath() + "/" + Name).c_str(), RecordLinkSelect);
  }
  // Gives the control one link whose text starts at pLink inside its text.
  void SetLink(tMLBaseControl* pCtrl, const char* pText, int8_t Highlighted) {
    // The text has to be set first, because the link points into the string the control returns
    // from GetText. The text must contain an opening brace, or there would be no position to point
    // at.
    SetText(pCtrl, pText);
    // Claimed from the same allocator that releases the control's previous array below. Two zeroed
    // entries are claimed and one is filled, so the entry after the link is empty.
    auto* pLinks = static_cast<tQFFontLink*>(tXQMem::Claim(sizeof(tQFFontLink) * 2, XQMEM_NORMAL | XQMEM_ZERO_FILL,
                                                           __LINE__, "links"));
    pLinks[0].m_pLink = std::strchr(pCtrl->GetText(), '{') + 1;
    if (pCtrl->m_pLinks) tXQMem::Release(pCtrl->m_pLinks);
    pCtrl->m_pLinks = pLinks;
    // The link fields are filled by hand, so a highlighted link exists without a layout run.
    // Highlighted may lie outside the single link on purpose: 1 is beyond it.
    pCtrl->m_NumLinks = 1;
    pCtrl->m_MaxNumLinks = 1;
    pCtrl->m_HighlightedLink = Highlighted;
  }
};

TEST_F(MLBindings, GetBoolValFollowsTheTableForEachVariableType) {
  tMLBaseControl* pCtrl = MakeCtrl("eval");
  Ds()->SetInteger(Id("Int"), 6);  // 0b110
  Ds()->SetFloat(Id("Floa"), 6.0f);
  // One logic and parameter, with the answers expected for an integer and for a float that both
  // hold 6.
  struct tRow {
    L m_Logic;
    int32_t m_Param;
    bool m_bInteger;
    bool m_bFloat;
  };
  // With the value 6, AND 2 gives 2 and is true, AND 1 gives 0 and is false. SHIFT 2 tests bit 4,
  // which is set, and SHIFT 0 tests bit 1, which is not. Shifts of 40 and -1 lie outside the word
  // and count as a clear bit, so SHIFT is false and NSHIFT true. Floats answer false to the bit
  // logics, the negated ones included.
  const tRow Rows[] = {
      {tMenuLib::LOGIC_NORMAL, 0, true, true}, {tMenuLib::LOGIC_NOT, 0, false, false},
      {tMenuLib::LOGIC_LT, 7, true, true},     {tMenuLib::LOGIC_LT, 6, false, false},
      {tMenuLib::LOGIC_LE, 6, true, true},     {tMenuLib::LOGIC_GT, 5, true, true},
      {tMenuLib::LOGIC_GT, 6, false, false},   {tMenuLib::LOGIC_GE, 6, true, true},
      {tMenuLib::LOGIC_EQ, 6, true, true},     {tMenuLib::LOGIC_EQ, -6, false, false},
      {tMenuLib::LOGIC_NE, 6, false, false},   {tMenuLib::LOGIC_AND, 2, true, false},
      {tMenuLib::LOGIC_AND, 1, false, false},  {tMenuLib::LOGIC_OR, 0, true, false},
      {tMenuLib::LOGIC_NAND, 1, true, false},  {tMenuLib::LOGIC_NOR, 0, false, false},
      {tMenuLib::LOGIC_SHIFT, 2, true, false}, {tMenuLib::LOGIC_SHIFT, 0, false, false},
      {tMenuLib::LOGIC_SHIFT, 40, false, false}, {tMenuLib::LOGIC_NSHIFT, 0, true, false},
      {tMenuLib::LOGIC_NSHIFT, -1, true, false}, {tMenuLib::LOGIC_TRUE, 0, true, true},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE("logic " + std::to_string(r.m_Logic) + " parameter " + std::to_string(r.m_Param));
    EXPECT_EQ(pCtrl->GetBoolVal(VarOf("Int"), Ds(), r.m_Logic, r.m_Param), r.m_bInteger);
    EXPECT_EQ(pCtrl->GetBoolVal(VarOf("Float"), Ds(), r.m_Logic, r.m_Param), r.m_bFloat);
  }
  // Signed comparisons.
  Ds()->SetInteger(Id("Int"), -1);
  // Compared as unsigned, -1 would be 4294967295 and not less than 0.
  EXPECT_TRUE(pCtrl->GetBoolVal(VarOf("Int"), Ds(), tMenuLib::LOGIC_LT, 0));
  // The two-argument form compares with the control's own parameter.
  pCtrl->SetSelectFnParam(-1);
  EXPECT_TRUE(pCtrl->GetBoolVal(VarOf("Int"), Ds(), tMenuLib::LOGIC_EQ));
  pCtrl->SetSelectFnParam(0);

  // Strings: set and not empty, whatever the comparison.
  for (const char* pVar : {"Str", "Const", "StrArr"}) {
    SCOPED_TRACE(pVar);
    // EQ with 0 is false here as well: an empty string is not treated as the number 0, and the
    // parameter plays no part.
    for (const L Logic : {tMenuLib::LOGIC_NORMAL, tMenuLib::LOGIC_EQ, tMenuLib::LOGIC_SHIFT, tMenuLib::LOGIC_EQROW})
      EXPECT_FALSE(pCtrl->GetBoolVal(VarOf(pVar), Ds(), Logic, 0)) << "empty";
    EXPECT_TRUE(pCtrl->GetBoolVal(VarOf(pVar), Ds(), tMenuLib::LOGIC_NOT, 0));
    // TRUE ignores the value, so it holds even for an empty string.
    EXPECT_TRUE(pCtrl->GetBoolVal(VarOf(pVar), Ds(), tMenuLib::LOGIC_TRUE, 0));
  }
  Ds()->SetString(Id("Str"), "x");
  EXPECT_TRUE(pCtrl->GetBoolVal(VarOf("Str"), Ds(), tMenuLib::LOGIC_GT, 0));
  EXPECT_FALSE(pCtrl->GetBoolVal(VarOf("Str"), Ds(), tMenuLib::LOGIC_NOT, 0));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // 16 is no known logic. The answer falls back to false and the assert is raised.
  EXPECT_FALSE(pCtrl->GetBoolVal(VarOf("Int"), Ds(), static_cast<L>(16), 0));
  ExpectMessage("Invalid Logic!");
  // Levels are compared outside release builds only.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_IMPORTANT);
  }
  m_Asserts.Clear();
  // The variable's type is checked before the logic counts: even TRUE, which ignores the value, is
  // false for a vector.
  EXPECT_FALSE(pCtrl->GetBoolVal(VarOf("Vec"), Ds(), tMenuLib::LOGIC_TRUE, 0));
  ExpectMessage("bool who's type is not an integer, qffrac or string");
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_SAFE);
  }
}

// EQROW ignores the parameter passed in and takes one from the control's ancestors. The three
// nested controls carry different parameters, so the result shows which ancestor was used.
TEST_F(MLBindings, EqRowComparesWithTheRowOrTheParent) {
  tMLBaseControl* pTable = MakeCtrl("table");
  tMLBaseControl* pRow = MakeCtrl("row", pTable);
  tMLBaseControl* pCell = MakeCtrl("cell", pRow);
  tMLBaseControl* pOrphan = MakeCtrl("orphan");
  pTable->SetSelectFnParam(9);
  pRow->SetSelectFnParam(4);
  Ds()->SetInteger(Id("Int"), 4);
  EXPECT_TRUE(pCell->GetBoolVal(VarOf("Int"), Ds(), tMenuLib::LOGIC_EQROW, 0)) << "the parent's parameter";
  // Despite its name, pTable now plays the row. The search from the cell goes past its direct
  // parent, whose parameter is 4, to pTable's 9, so the integer 4 no longer matches and the float
  // 9 does.
  pTable->SetCtrlType(tMLBaseControl::TABLER);
  Ds()->IncRef();
  pTable->SetVariable(nullptr, Ds());
  EXPECT_FALSE(pCell->GetBoolVal(VarOf("Int"), Ds(), tMenuLib::LOGIC_EQROW, 0)) << "the row's before the parent's";
  Ds()->SetFloat(Id("Floa"), 9.0f);
  EXPECT_TRUE(pCell->GetBoolVal(VarOf("Float"), Ds(), tMenuLib::LOGIC_EQROW, 0));
  // The integer is 4 and so is the passed parameter, so a plain EQ would be true. False shows that
  // the argument is not used as a substitute for the row.
  EXPECT_FALSE(pOrphan->GetBoolVal(VarOf("Int"), Ds(), tMenuLib::LOGIC_EQROW, 4)) << "neither: false";

  // Writing: as EQ with the row's parameter; without a row an integer gets 0.
  pCell->SetBoolVal(VarOf("Int"), Ds(), tMenuLib::LOGIC_EQROW, true, 0);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 9);
  // Starts at 5 so that the 0 written for the orphan can be told from a write that never happened.
  Ds()->SetInteger(Id("Int"), 5);
  pOrphan->SetBoolVal(VarOf("Int"), Ds(), tMenuLib::LOGIC_EQROW, true, 0);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 0);
  ExpectMessage("Logic EQROW used when control orphan has no parent which is a tr");
}

TEST_F(MLBindings, CheckedBindingsReadAndWriteTheVariable) {
  tMLBaseControl* p = MakeCtrl("check");
  Ds()->SetInteger(Id("Int"), 5);
  p->SetSelectFnParam(5);
  // The leading equals sign selects EQ, so the control is checked while the variable equals its
  // select parameter, here 5.
  ASSERT_TRUE(p->SetChecked(("=" + Var("Int")).c_str()));
  EXPECT_EQ(p->GetCheckedLogic(), tMenuLib::LOGIC_EQ);
  p->SetTextFromData(true);
  EXPECT_TRUE(p->GetChecked());
  // Unchecking has to make EQ false, and 0 does that for any parameter but 0. The steps below
  // cover that case, where 1 is written instead.
  p->SetChecked(false);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 0);
  p->SetSelectFnParam(0);
  p->SetChecked(true);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 0) << "EQ with 0: already 0";
  p->SetChecked(false);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 1) << "EQ with parameter 0 writes 1 for unchecked";

  // Flags 0b0110 with AND and parameter 1.
  Ds()->SetInteger(Id("Flag"), 6);
  p->SetSelectFnParam(1);
  // The number sign selects AND. 6 & 1 is 0, so the control reads unchecked; checking sets the
  // bit, 6 | 1 = 7, and unchecking clears it again, leaving the other flags as they were.
  ASSERT_TRUE(p->SetChecked(("#" + Var("Flags")).c_str()));
  p->UpdateChecked();
  EXPECT_FALSE(p->GetChecked());
  p->SetChecked(true);
  EXPECT_EQ(Ds()->GetInteger(Id("Flag")), 7);
  p->SetChecked(false);
  EXPECT_EQ(Ds()->GetInteger(Id("Flag")), 6);

  // SHIFT writes the bit alone; a shift outside 0-31 writes 0.
  struct tShift {
    int32_t m_Param;
    int32_t m_Written;
  };
  // The variable is reset to 6 for each row to show that its old bits are dropped: parameter 4
  // writes 1 << 4 = 16, where adding the bit would give 22.
  for (const tShift& r : {tShift{0, 1}, tShift{4, 16}, tShift{40, 0}}) {
    SCOPED_TRACE(r.m_Param);
    Ds()->SetInteger(Id("Flag"), 6);
    tMLBaseControl* pShift = MakeCtrl("shift" + std::to_string(r.m_Param));
    pShift->SetSelectFnParam(r.m_Param);
    ASSERT_TRUE(pShift->SetChecked(("~" + Var("Flags")).c_str()));
    pShift->SetChecked(true);
    EXPECT_EQ(Ds()->GetInteger(Id("Flag")), r.m_Written);
  }
}

TEST_F(MLBindings, SetBoolValWritesItsTableAndRefusesTheRest) {
  tMLBaseControl* p = MakeCtrl("writer");
  // The start value must read as the opposite of m_bSetTo under its logic, because a binding that
  // already reads the wanted value is not written.
  struct tRow {
    L m_Logic;
    bool m_bSetTo;
    int32_t m_Param;
    int32_t m_Start;
    int32_t m_Written;
  };
  // NE set true must leave the parameter: it writes 0, or 1 when the parameter itself is 0. NE set
  // false writes the parameter. NAND true with 2 clears the bit, 6 to 4, and NAND false with 1
  // sets it, 6 to 7. NSHIFT false with 3 writes 1 << 3 = 8, and 32 is out of range and writes 0.
  const tRow Rows[] = {
      {tMenuLib::LOGIC_NORMAL, true, 3, 0, 1},  {tMenuLib::LOGIC_NORMAL, false, 3, 9, 0},
      {tMenuLib::LOGIC_NOT, true, 3, 9, 0},     {tMenuLib::LOGIC_NOT, false, 3, 0, 1},
      {tMenuLib::LOGIC_EQ, true, 3, 0, 3},      {tMenuLib::LOGIC_EQ, false, 3, 3, 0},
      {tMenuLib::LOGIC_NE, true, 0, 0, 1},      {tMenuLib::LOGIC_NE, true, 3, 3, 0},
      {tMenuLib::LOGIC_NE, false, 3, 8, 3},     {tMenuLib::LOGIC_NAND, true, 2, 6, 4},
      {tMenuLib::LOGIC_NAND, false, 1, 6, 7},   {tMenuLib::LOGIC_NSHIFT, true, 1, 2, 0},
      {tMenuLib::LOGIC_NSHIFT, false, 3, 0, 8}, {tMenuLib::LOGIC_NSHIFT, false, 32, 0, 0},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE("logic " + std::to_string(r.m_Logic) + (r.m_bSetTo ? " true" : " false"));
    Ds()->SetInteger(Id("Int"), r.m_Start);
    p->SetBoolVal(VarOf("Int"), Ds(), r.m_Logic, r.m_bSetTo, r.m_Param);
    EXPECT_EQ(Ds()->GetInteger(Id("Int")), r.m_Written);
    // Depends on the order of the enumeration: NORMAL, NOT and EQ must not come after NE, and the
    // bit logics must.
    if (r.m_Logic > tMenuLib::LOGIC_NE) continue;  // integers only
    Ds()->SetFloat(Id("Floa"), static_cast<float>(r.m_Start));
    p->SetBoolVal(VarOf("Float"), Ds(), r.m_Logic, r.m_bSetTo, r.m_Param);
    EXPECT_EQ(Ds()->GetFloat(Id("Floa")), static_cast<float>(r.m_Written));
  }
  // The array writes the element the control indexes.
  p->SetSelectFnParam(2);
  p->SetBoolVal(VarOf("IntArr"), Ds(), tMenuLib::LOGIC_EQ, true, 2);
  EXPECT_EQ(Ds()->GetInteger(Id("IntA"), 2), 2);
  EXPECT_EQ(Ds()->GetInteger(Id("IntA"), 0), 0);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  Ds()->SetFloat(Id("Floa"), 0.0f);
  // Bit logics are refused for floats, and the variable keeps its value.
  p->SetBoolVal(VarOf("Float"), Ds(), tMenuLib::LOGIC_AND, true, 1);
  EXPECT_EQ(Ds()->GetFloat(Id("Floa")), 0.0f);
  ExpectMessage("SetBoolVal does not support setting a Value with logic other than not or normal");
  m_Asserts.Clear();
  Ds()->SetInteger(Id("Int"), 0);
  // 0 > 1 is false, so a write is needed, but GT is refused even for integers. The variable stays
  // as it was and the message is raised.
  p->SetBoolVal(VarOf("Int"), Ds(), tMenuLib::LOGIC_GT, true, 1);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 0);
  ExpectMessage("SetBoolVal does not support setting a Value with logic other than not or normal");
  m_Asserts.Clear();
  // An unset string reads false, so setting true would need a write, which strings do not support.
  // Setting false below already matches, and returns before the type matters.
  p->SetBoolVal(VarOf("Str"), Ds(), tMenuLib::LOGIC_NORMAL, true, 0);
  EXPECT_EQ(Ds()->GetString(Id("Str")), nullptr);
  ExpectMessage("SetBoolVal does not support strings");
  m_Asserts.Clear();
  p->SetBoolVal(VarOf("Str"), Ds(), tMenuLib::LOGIC_NORMAL, false, 0);
  EXPECT_EQ(m_Asserts.Count(), 0) << "a binding that already reads the value writes nothing";
}

TEST_F(MLBindings, VisibilityTexts) {
  // m_bNow is the visibility right after the text is set, m_bAfterRefresh the one after a refresh
  // pass has evaluated the logic. The two differ where the text carries a negation or is empty.
  struct tRow {
    const char* m_pText;
    bool m_bAccepted;
    bool m_bNow;
    bool m_bAfterRefresh;
    L m_Logic;
  };
  // For "!true" the word makes the control visible at once while NOT is stored, and the refresh
  // then applies NOT and hides it. The plain words need no such step: true is stored as EQ and
  // false as NE, in either letter case for true.
  const tRow Rows[] = {
      {"!true", true, true, false, tMenuLib::LOGIC_NOT}, {nullptr, true, true, true, tMenuLib::LOGIC_NORMAL},
      {"*", true, true, true, tMenuLib::LOGIC_NORMAL},    {"", true, false, true, tMenuLib::LOGIC_NORMAL},
      {"false", true, false, false, tMenuLib::LOGIC_NE},  {"TRUE", true, true, true, tMenuLib::LOGIC_EQ},
  };
  int32_t Index = 0;
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_pText ? r.m_pText : "(null)");
    // A new root for each row keeps the refresh away from the controls of earlier rows.
    tMLBaseControl* pRoot = MakeCtrl("root" + std::to_string(Index));
    tMLBaseControl* p = MakeCtrl("vis" + std::to_string(Index++), pRoot);
    EXPECT_EQ(p->SetVisible(r.m_pText), r.m_bAccepted);
    EXPECT_EQ(p->GetVisibleIgnoringColumnAndTransition(), r.m_bNow);
    EXPECT_EQ(p->GetVisLogic(), r.m_Logic);
    pRoot->SetTextFromData(true);
    EXPECT_EQ(p->GetVisible(), r.m_bAfterRefresh);
  }

  // A variable path: hidden until the refresh reads it.
  tMLBaseControl* p = MakeCtrl("bound");
  Ds()->SetInteger(Id("Int"), 1);
  ASSERT_TRUE(p->SetVisible(Var("Int").c_str()));
  EXPECT_FALSE(p->GetVisibleIgnoringColumnAndTransition());
  // This getter evaluates the binding itself, so it sees the 1 in the variable although no refresh
  // has run.
  EXPECT_TRUE(p->GetVisibleSetCache());
  p->SetVisible(false);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 0) << "written back";
  EXPECT_FALSE(p->GetVisible());
  // Unbound: the logic becomes EQ or NE.
  tMLBaseControl* pPlain = MakeCtrl("plain");
  pPlain->SetVisible(false);
  EXPECT_EQ(pPlain->GetVisLogic(), tMenuLib::LOGIC_NE);
  EXPECT_FALSE(pPlain->GetVisibleSetCache());
  pPlain->SetVisible(true);
  EXPECT_EQ(pPlain->GetVisLogic(), tMenuLib::LOGIC_EQ);
  EXPECT_TRUE(pPlain->GetVisibleSetCache());
  // A column hidden, a fading-out control still drawn.
  pPlain->SetColumnHidden(true);
  EXPECT_FALSE(pPlain->GetVisible());
  EXPECT_TRUE(pPlain->GetVisibleIgnoringColumn());
  pPlain->SetColumnHidden(false);
  // With a transition left at 100, hiding does not take the control off the screen at once. Code
  // that needs the logical state has to ask the getter that ignores the transition.
  pPlain->SetTransitionHidden(true);
  pPlain->SetTransition(100);
  pPlain->SetVisible(false);
  EXPECT_TRUE(pPlain->GetVisible()) << "fading out";
  EXPECT_FALSE(pPlain->GetVisibleIgnoringTransition());
}

TEST_F(MLBindings, VisibilityFollowingAButton) {
  tMLBaseControl* pButton = MakeCtrl("button");
  tMLBaseControl* pShown = MakeCtrl("shown");
  // The at sign ties visibility to the button being hovered or clicked, checked or not, instead of
  // to its checked bit.
  ASSERT_TRUE(pShown->SetVisible(("@" + CtrlPath("button")).c_str()));
  EXPECT_TRUE(pButton->GetDependants());
  EXPECT_TRUE(pShown->GetVisSelected());
  struct tRow {
    tMLState m_State;
    bool m_bVisible;
  };
  for (const tRow& r : {tRow{NORMAL, false}, tRow{OVER, true}, tRow{CLICKED, true}, tRow{OVERC, true},
                        tRow{CLICKEDC, true}, tRow{NORMALC, false}, tRow{DISABLED, false}}) {
    // The state is written directly, so the dependant learns of it only when its getter looks at
    // the button.
    pButton->m_State = r.m_State;
    EXPECT_EQ(pShown->GetVisibleSetCache(), r.m_bVisible) << r.m_State;
  }
  pShown->SetCopyStateFromVisible(true);
  pButton->m_State = CLICKEDC;
  // The loop above ended on DISABLED, so the view was last cached as hidden. This call turns it to
  // shown and gives it the unhighlighted NORMALC; the next call finds it already shown and copies
  // CLICKEDC.
  EXPECT_TRUE(pShown->GetVisibleSetCache()) << "shown again: the highlight starts over";
  EXPECT_EQ(pShown->m_State, NORMALC);
  EXPECT_TRUE(pShown->GetVisibleSetCache());
  EXPECT_EQ(pShown->m_State, CLICKEDC) << "drawn in the button's state";

  // Without the at sign the button's checked bit decides; NOT inverts.
  tMLBaseControl* pChecked = MakeCtrl("checkedview");
  // The button is still CLICKEDC, whose checked bit is set, so NOT hides the view. OVER has no
  // checked bit and shows it.
  ASSERT_TRUE(pChecked->SetVisible(("!" + CtrlPath("button")).c_str()));
  EXPECT_FALSE(pChecked->GetVisSelected());
  EXPECT_FALSE(pChecked->GetVisibleSetCache());
  pButton->m_State = OVER;
  EXPECT_TRUE(pChecked->GetVisibleSetCache());

  // A path naming no control: false, the visibility as it was.
  EXPECT_FALSE(pChecked->SetVisible(CtrlPath("nothing").c_str()));
  EXPECT_TRUE(pChecked->GetVisibleIgnoringColumnAndTransition());
  // The failed path has already dropped the tie to the button. Were it still in place, these calls
  // would raise the message expected further down and the assert count would not be 0.
  pChecked->SetVisible(false);
  pChecked->SetVisible(true);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  const int32_t Refs = pButton->GetReferenceCount();
  pShown->SetVisible(false);
  ExpectMessage("SetVisible(bool) not supported when control's visibility is based on another control");
  // A boolean is refused while another control decides, but a new text replaces the binding and
  // gives back its reference to the button.
  pShown->SetVisible("true");
  EXPECT_EQ(pButton->GetReferenceCount(), Refs - 1) << "the binding's reference goes back";
}

TEST_F(MLBindings, DisabledAndStateSetTexts) {
  tMLBaseControl* p = MakeCtrl("dis");
  EXPECT_TRUE(p->SetDisabled("true"));
  EXPECT_TRUE(p->GetDisabled());
  EXPECT_TRUE(p->SetDisabled("false"));
  EXPECT_FALSE(p->GetDisabled());
  EXPECT_TRUE(p->SetDisabled(""));
  EXPECT_FALSE(p->GetDisabled());
  EXPECT_FALSE(p->SetDisabled("nowhere"));
  Ds()->SetInteger(Id("Int"), 2);
  p->SetSelectFnParam(2);
  // Parsing a variable binding leaves the disabled state alone. It changes at the refresh, where 2
  // equals the select parameter 2.
  EXPECT_TRUE(p->SetDisabled(("=" + Var("Int")).c_str()));
  EXPECT_FALSE(p->GetDisabled());
  p->SetTextFromData(true);
  EXPECT_TRUE(p->GetDisabled());
  Ds()->SetInteger(Id("Int"), 3);
  p->SetTextFromData(true);
  EXPECT_FALSE(p->GetDisabled());

  struct tRow {
    const char* m_pText;
    bool m_bBound;
    uint8_t m_StateSet;
  };
  // Numbers are kept in 8 bits: 300 - 256 = 44, and -1 becomes 255. 99999999999 also ends in a
  // byte of 255, and text that is no number gives 0. A constant returns false because nothing was
  // bound.
  for (const tRow& r : {tRow{"300", false, 44}, tRow{"7", false, 7}, tRow{"-1", false, 255},
                        tRow{"99999999999", false, 255}, tRow{"x", false, 0}}) {
    EXPECT_EQ(p->SetStateSet(r.m_pText), r.m_bBound) << r.m_pText;
    EXPECT_EQ(p->GetStateSet(), r.m_StateSet) << r.m_pText;
  }
  EXPECT_FALSE(p->SetStateSet((GroupPath() + "/nothing/Int").c_str()));
  EXPECT_FALSE(p->SetStateSet(nullptr));
  const std::string Long(300, 'a');
  EXPECT_FALSE(p->SetStateSet((Long + "/Int").c_str())) << "longer than a path finds nothing";
  // Counted before binding: the bound state set holds one reference to the data source, which a
  // later constant must give back.
  const int32_t Refs = Ds()->GetReferenceCount();
  EXPECT_TRUE(p->SetStateSet(Var("IntArr").c_str()));
  EXPECT_EQ(Ds()->GetReferenceCount(), Refs + 1);
  // 0x102 is 258, and its low 8 bits are 2. It is stored in element 1, which the select parameter
  // then selects.
  Ds()->SetInteger(Id("IntA"), 0x102, 1);
  p->SetSelectFnParam(1);
  p->SetTextFromData(true);
  EXPECT_EQ(p->GetStateSet(), 2) << "the element the control indexes, low 8 bits";
  p->SetStateSet("1");
  EXPECT_EQ(Ds()->GetReferenceCount(), Refs);
}

TEST_F(MLBindings, RadioButtonsSharingAVariableWriteItOnce) {
  tMLBaseControl* pRoot = MakeCtrl("radios");
  std::vector<tMLBaseControl*> Buttons;
  // The buttons are bound as EQ with parameters 1 to 3 on one variable, so its value names the
  // checked button.
  for (int32_t i = 1; i <= 3; ++i) {
    tMLBaseControl* p = MakeCtrl("radio" + std::to_string(i), pRoot);
    p->SetCheckable(true);
    p->SetRadioGroup(1);
    p->SetSelectFnParam(i);
    ASSERT_TRUE(p->SetChecked(("=" + Var("Int")).c_str()));
    Buttons.push_back(p);
  }
  // Same group but no variable behind it, so its checked state can be changed by the group alone.
  tMLBaseControl* pOther = MakeCtrl("other", pRoot);
  pOther->SetRadioGroup(1);
  pOther->SetCheckedWithoutDS(true);
  Ds()->SetInteger(Id("Int"), 1);
  pRoot->SetTextFromData(true);
  EXPECT_TRUE(Buttons[0]->GetChecked());

  // A write breakpoint on the variable reports every write.
  tQFVars::tVar* pVar = VarOf("Int");
  // Each write to the variable now raises an assert, so the assert count is the number of writes.
  // If unchecking the first button also wrote, EQ set false would put 0 over the new 3.
  pVar->SetFlags(static_cast<uint16_t>(pVar->GetFlags() | tQFVars::tVar::FLAG_BREAKPOINT));
  m_Asserts.Clear();
  Buttons[2]->Check();
  // The flag is removed before the later refreshes, so the shared variable stops reporting.
  pVar->SetFlags(static_cast<uint16_t>(pVar->GetFlags() & ~tQFVars::tVar::FLAG_BREAKPOINT));
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Count(), 1) << m_Asserts.Describe();
  }
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 3);
  EXPECT_TRUE(Buttons[2]->GetChecked());
  EXPECT_TRUE(Buttons[0]->GetChecked()) << "until the next refresh";
  EXPECT_FALSE(pOther->GetChecked()) << "a mate without the shared variable is unchecked at once";
  pRoot->SetTextFromData(true);
  EXPECT_FALSE(Buttons[0]->GetChecked());
  EXPECT_FALSE(Buttons[1]->GetChecked());
  EXPECT_TRUE(Buttons[2]->GetChecked());

  // Outside a group Check toggles; a control that is not checkable ignores it.
  pOther->SetRadioGroup(0);
  // This control has not been made checkable yet, so the call leaves it unchecked.
  pOther->Check();
  EXPECT_FALSE(pOther->GetChecked());
  pOther->SetCheckable(true);
  pOther->Check();
  EXPECT_TRUE(pOther->GetChecked());
  pOther->Check();
  EXPECT_FALSE(pOther->GetChecked());
}

TEST_F(MLBindings, ScreenNeighboursAreAsked) {
  tMLScreen* pScreen = nullptr;
  tMLBaseControl* pRoot = MakeScreenTree("page", &pScreen);
  tMLBaseControl* p = MakeScreenCtrl("item", pRoot);
  // The user count belongs to the library and not to the test, so it is saved here and put back
  // once the highlight checks are done.
  const int32_t SavedUsers = tMenuLib::Get()->m_NumActiveUsers;
  tMenuLib::Get()->m_NumActiveUsers = 1;
  pScreen->m_pHighlighted[0] = p;
  p->SetDisabled(true);
  // The highlight moves when the control is in a highlighted state, not merely because the screen
  // points at it.
  EXPECT_EQ(pScreen->GetHighlighted(0), p) << "not highlighted in its state: nothing to move";
  p->SetDisabled(false);
  p->SetState(OVER);
  p->SetDisabled(true);
  EXPECT_EQ(pScreen->GetHighlighted(0), nullptr) << "moved away; nothing else takes it";
  tMenuLib::Get()->m_NumActiveUsers = SavedUsers;
  EXPECT_EQ(p->m_State, DISABLED);
  p->SetDisabled(false);
  EXPECT_EQ(p->m_State, NORMAL);

  // A checked change asks for one frame of text.
  pScreen->RemoveUpdate(0xFFFFFFFF);
  p->SetChecked(true);
  EXPECT_TRUE(pScreen->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME));
  // A changed visibility asks for one frame of positions.
  pScreen->RemoveUpdate(0xFFFFFFFF);
  // Hiding through the setter updates the cached visibility too, so the next refresh sees no
  // change and asks for no layout.
  p->SetVisible(false);
  pRoot->SetTextFromData(true);
  EXPECT_FALSE(pScreen->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME)) << "the cache already agreed";
  // Written directly to go around the setter: the cache still says hidden while the binding reads
  // visible, and the refresh has to notice the difference.
  p->m_Logic = 0;  // the constant reads visible again
  pRoot->SetTextFromData(true);
  EXPECT_TRUE(pScreen->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME));

  // A shortcut that acts beyond its area is disabled under too many menus.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLStyle* pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("shortcut", "", true, 1, 60);
  pStyle->SetShortCut(3);
  pStyle->SetShortCutAction(tMLStyle::SHORTCUTACTION_GOTO);
  // Allows one menu above: with 2 open the shortcut is disabled, with 1 it is not. The AREA action
  // is exempt, even with 5 open.
  pStyle->SetShortCutDistance(1);
  p->SetStyle(pStyle, false);
  tMLScreen::m_sNumMenusOpenAbove = 2;
  p->SetTextFromData(true);
  EXPECT_TRUE(p->GetDisabled());
  tMLScreen::m_sNumMenusOpenAbove = 1;
  p->SetTextFromData(true);
  EXPECT_FALSE(p->GetDisabled());
  pStyle->SetShortCutAction(tMLStyle::SHORTCUTACTION_AREA);
  tMLScreen::m_sNumMenusOpenAbove = 5;
  p->SetTextFromData(true);
  EXPECT_FALSE(p->GetDisabled());
  // A static count, put back to 0 so that later tests start without menus above.
  tMLScreen::m_sNumMenusOpenAbove = 0;
  // The control lets go of the style before the test releases its own hold on it.
  p->SetStyle(nullptr, false);
  pStyle->Release();
}

TEST_F(MLBindings, TheRefreshPassRegeneratesVisibleTextsAndMarksHiddenOnes) {
  tMLScreen* pScreen = nullptr;
  tMLBaseControl* pRoot = MakeScreenTree("refresh", &pScreen);
  tMLBaseControl* pShown = MakeScreenCtrl("shown", pRoot);
  tMLBaseControl* pHidden = MakeScreenCtrl("hidden", pRoot);
  tMLBaseControl* pEditing = MakeScreenCtrl("editing", pRoot);
  // Placed under the hidden control to show that the pass does not go below it.
  tMLBaseControl* pInner = MakeScreenCtrl("inner", pHidden);
  tRecordingType& r = RecordingType();
  // The lookup works because the recorder was built just above; its index is stored in the
  // control's 8-bit type field.
  for (tMLBaseControl* p : {pShown, pHidden, pEditing, pInner})
    p->m_DataType = static_cast<uint8_t>(tMLBaseControl::tDataType::Find("bindingsrecorder"));
  // A control being edited is skipped by the pass, so it never appears in the log although it is
  // visible.
  pEditing->SetEditing(true);
  pHidden->SetVisible(false);
  r.m_bChanged = false;
  tMLScreen::m_spUpdateTextAndPositionScreen = pScreen;
  pScreen->RemoveUpdate(0xFFFFFFFF);
  r.m_Log.clear();
  pRoot->SetTextFromData(true);
  EXPECT_EQ(r.m_Log, (std::vector<std::string>{"UpdateText shown"}));
  // The skipped refresh is remembered on the hidden control, so that it does not show an old text
  // when it appears.
  EXPECT_TRUE(pHidden->m_Flags & tMLBaseControl::FLAG_TEXT_PENDING);
  EXPECT_FALSE(pScreen->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME)) << "nothing changed";

  // A pending control refreshes at the next pass even when not asked.
  pHidden->SetVisible(true);
  r.m_bChanged = true;
  r.m_Log.clear();
  // The pass runs without being asked for texts. The pending mark alone brings in the hidden
  // control, and its child is refreshed with it although it never had its own turn.
  pRoot->SetTextFromData(false);
  EXPECT_EQ(r.m_Log, (std::vector<std::string>{"UpdateText hidden", "UpdateText inner"}));
  EXPECT_FALSE(pHidden->m_Flags & tMLBaseControl::FLAG_TEXT_PENDING);
  EXPECT_TRUE(pScreen->GetUpdate(tMLScreen::UPDATE_POSITIONONEFRAME)) << "a changed text lays out again";
  r.m_Log.clear();
  pRoot->SetTextFromData(false);
  EXPECT_EQ(r.m_Log, std::vector<std::string>{});
  // With this set, the control is refreshed in passes that ask for no texts and have nothing
  // pending.
  pShown->SetUpdateTextPerFrame(true);
  pRoot->SetTextFromData(false);
  EXPECT_EQ(r.m_Log, (std::vector<std::string>{"UpdateText shown"}));
}

TEST_F(MLBindings, VisibilityChangesSnapFadesOfInstantStyles) {
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLStyle* pStyle = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLStyle("instant", "", true, 1, 60);
  tMLBaseControl* pParent = MakeCtrl("fader", nullptr, pStyle);
  tMLBaseControl* pChild = MakeCtrl("fadechild", pParent, pStyle);
  // With the style's initial speed there is no fade: the transition jumps to 255 when shown and 0
  // when hidden, and the child follows its parent.
  pParent->VisibilityChanged(true, false);
  EXPECT_EQ(pParent->GetTransition(), 255);
  EXPECT_EQ(pChild->GetTransition(), 255);
  pParent->VisibilityChanged(false, false);
  EXPECT_EQ(pParent->GetTransition(), 0);
  EXPECT_EQ(pChild->GetTransition(), 0);
  // A slower style starts the shared fade clock, or snaps shut when asked.
  pStyle->SetTransitionSpeed(8);
  pParent->SetTransition(100);
  // The second argument asks for the snap: 100 falls straight to 0 although the style now fades.
  pParent->VisibilityChanged(false, true);
  EXPECT_EQ(pParent->GetTransition(), 0);
  tMLBaseControl::m_FadeStartTime = 0;
  pParent->SetTransition(100);
  // Without the snap a fading style leaves the transition at 100, where the instant style would
  // have jumped to 255.
  pParent->VisibilityChanged(true, false);
  EXPECT_EQ(pParent->GetTransition(), 100);
  pParent->SetStyle(nullptr, false);
  pChild->SetStyle(nullptr, false);
  pStyle->Release();
}

// --- Select functions ---

TEST_F(MLBindings, AHighlightedLinkCallsTheFunctionItNamesWithItsParameter) {
  // The returned pointer is not needed, because the link finds the function by its path.
  Recorder("linked");
  tMLBaseControl* p = MakeCtrl("linker");
  p->SetSelectFn(Recorder("own"));
  // The text after the function's path is read as hexadecimal, so 1A reaches the function as 26.
  // The link goes before the control's own function, which is set as well.
  SetLink(p, ("Go {" + GroupPath() + "/linked 1A} now").c_str(), 0);
  p->CallSelectFn(2, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"linker 0 2 26"}));
  EXPECT_EQ(tMLBaseControl::m_HyperLinkParam, 26);

  // A link without a parameter: 0.
  SetLink(p, ("{" + GroupPath() + "/linked}").c_str(), 0);
  p->CallSelectFn(1, nullptr, ACTION_GAINEDFOCUS);
  EXPECT_EQ(Calls().back(), "linker 5 1 0");
  // No highlighted link: the control's own function.
  p->m_HighlightedLink = -1;
  EXPECT_EQ(p->GetSelectFn(nullptr), p->GetSelectFn());
  // A highlight at or beyond the links counts as none.
  SetLink(p, ("{" + GroupPath() + "/linked 3}").c_str(), 1);
  p->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(Calls().back(), "linker 0 0 0") << "the own function";
  // Links not laid out yet are laid out first.
  p->m_NumLinks = -1;
  EXPECT_EQ(p->GetSelectFn(nullptr), p->GetSelectFn()) << "link 1 of 1";
  EXPECT_GE(p->GetNumLinks(), 0) << "the text was laid out (without a style it keeps no links)";
  // A link that names nothing calls nothing.
  SetLink(p, "{nothing at all}", 0);
  Calls().clear();
  p->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  // The parameter is stored even though no function was found. The letter a counts as the digit
  // 10, and the letter after it is no hexadecimal digit and ends the number.
  EXPECT_EQ(tMLBaseControl::m_HyperLinkParam, 0xA) << "hexadecimal digits up to the first other character";
  // A link without its closing brace.
  SetLink(p, "{unclosed", 0);
  EXPECT_EQ(p->GetSelectFn(nullptr), nullptr);
  ExpectMessage("Badly formed link has no closing brace");
}

TEST_F(MLBindings, AGoToLinkChangesScreenOnTheMainActionOnly) {
  tMLScreen* pTarget = MakeScreen("dest", false);
  tMLBaseControl* p = MakeCtrl("goer");
  SetLink(p, ("{FGoTo" + GroupPath() + "/dest 5}").c_str(), 0);
  tMLScreen* pFound = nullptr;
  // A link to a screen yields no function; the screen comes back through the out parameter with a
  // reference the caller must drop.
  EXPECT_EQ(p->GetSelectFn(&pFound), nullptr);
  EXPECT_EQ(pFound, pTarget);
  if (pFound) pFound->DecRef();
  const int32_t Refs = pTarget->GetReferenceCount();
  // Gaining focus must not change the screen, or merely moving over the link would leave the page.
  p->CallSelectFn(0, nullptr, ACTION_GAINEDFOCUS);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr);
  p->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), pTarget);
  EXPECT_EQ(tMenuLib::GetGoToData1(), 5);
  EXPECT_EQ(pTarget->GetReferenceCount(), Refs) << "the lookup's reference goes back";
  // Cleared so that the next check proves the second kind of link sets the target itself.
  tMenuLib::m_pGoToScreen = nullptr;
  SetLink(p, ("{FSOpen" + GroupPath() + "/dest}").c_str(), 0);
  p->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), pTarget);
}

TEST_F(MLBindings, SearchForSelectFnSkipsHiddenAndDisabledSubtrees) {
  // One function sits on a nested control and on a later sibling of its parent. Hiding or
  // disabling the parent moves the result from the first to the second.
  tMLSelectFunc* pFn = Recorder("searched");
  tMLBaseControl* pRoot = MakeCtrl("sroot");
  tMLBaseControl* pA = MakeCtrl("sa", pRoot);
  tMLBaseControl* pA1 = MakeCtrl("sa1", pA);
  tMLBaseControl* pB = MakeCtrl("sb", pRoot);
  pA1->SetSelectFn(pFn);
  pB->SetSelectFn(pFn);
  EXPECT_EQ(pRoot->SearchForSelectFn(pFn, true, true), pA1) << "depth first";
  pA->SetVisible(false);
  // The second argument skips hidden subtrees and the third disabled ones. With the second off,
  // the control under the hidden parent is found again.
  EXPECT_EQ(pRoot->SearchForSelectFn(pFn, false, true), pA1);
  EXPECT_EQ(pRoot->SearchForSelectFn(pFn, true, true), pB);
  pA->SetVisible(true);
  pA->SetDisabled(true);
  EXPECT_EQ(pRoot->SearchForSelectFn(pFn, true, false), pA1);
  EXPECT_EQ(pRoot->SearchForSelectFn(pFn, true, true), pB);
  // Now both branches are blocked, one through a disabled parent and one by its own state, so
  // nothing is found.
  pB->SetDisabled(true);
  EXPECT_EQ(pRoot->SearchForSelectFn(pFn, true, true), nullptr);
}

TEST_F(MLBindings, FindVarNeedsADataSourceAndAVariable) {
  tMLDS* pDS = nullptr;
  tQFVars::tVar* pVar = nullptr;
  const int32_t Refs = Ds()->GetReferenceCount();
  EXPECT_TRUE(tMLBaseControl::FindVar(Var("flags").c_str(), &pDS, &pVar)) << "variables by name in any case";
  EXPECT_EQ(pDS, Ds());
  EXPECT_EQ(pVar, VarOf("Flags"));
  EXPECT_EQ(Ds()->GetReferenceCount(), Refs + 1);
  // A successful lookup hands the caller a reference to the data source, which has to be dropped
  // here.
  Ds()->DecRef();
  const std::string Back = GroupPath() + "/ds\\Int";
  // The path holds both kinds of slash, and the split is made at the last one, leaving Int as the
  // variable. Without out parameters no reference stays behind.
  EXPECT_TRUE(tMLBaseControl::FindVar(Back.c_str(), nullptr, nullptr)) << "the later separator";
  EXPECT_EQ(Ds()->GetReferenceCount(), Refs);
  // Reset so that the loop can show that a failed lookup hands out no data source.
  pDS = nullptr;
  // Covers an unknown variable, an unknown data source, a name without a separator, an empty text
  // and a path of 300 separators.
  for (const std::string& Text : {Var("Missing"), GroupPath() + "/none/Int", std::string("Int"), std::string(""),
                                  std::string(300, '/')}) {
    EXPECT_FALSE(tMLBaseControl::FindVar(Text.c_str(), &pDS, &pVar)) << Text;
    EXPECT_EQ(pDS, nullptr);
  }
  EXPECT_FALSE(tMLBaseControl::FindVar(nullptr, &pDS, &pVar));
  EXPECT_EQ(Ds()->GetReferenceCount(), Refs);
}

}  // namespace

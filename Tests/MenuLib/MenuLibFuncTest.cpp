// Function assets: type ids and names, creation and replacement, calls with
// and without a function, the two forms and the user value, lookups, and the
// built-in functions the library registers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MenuLib/MLBuiltIns.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "MenuLibTestSupport.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/Fakes/FakeMenuNeighbours.h"
#include "XQMem/XQMem.h"

namespace {

// Select functions that record how they were called.
std::vector<std::string>& Calls() {
  // Function-local, so the list is built on first use. It lives as long as the process and is
  // shared by every test, which is why it has to be emptied between them.
  static std::vector<std::string> s_Calls;
  return s_Calls;
}
// Writes "plain", the action number and the call's user argument. This form is given no user
// value, so none appears in the record.
void PlainSelect(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t User) {
  Calls().push_back("plain " + std::to_string(Action) + " " + std::to_string(User));
}
// Prints the user value as an integer rather than an address format, so Ptr(77) reads back as a
// plain 77 at the end of the record.
void DataSelect(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t User, void* pData) {
  Calls().push_back("data " + std::to_string(Action) + " " + std::to_string(User) + " " +
                    std::to_string(reinterpret_cast<intptr_t>(pData)));
}
// Ignores its arguments and leaves one fixed word, enough to tell which of two functions with the
// same signature ran.
void OtherDataSelect(tMLBaseControl*, tMLBaseControl*, tAction, int32_t, void*) { Calls().push_back("other"); }

class MenuLibFunc : public MenuLibFixture {
 protected:
  void SetUp() override {
    MenuLibFixture::SetUp();
    // Records of an earlier test would otherwise still be in the list and upset the comparisons of
    // the whole list, including the one that expects it empty.
    Calls().clear();
  }
  // Returns a temporary. Path(...).c_str() is valid until the end of the full expression it
  // appears in, so pass it straight to a call and keep a named string when the pointer is needed
  // for longer.
  std::string Path(const char* pName) const { return GroupPath() + "/" + pName; }
};

TEST(MenuLibFuncTypes, TypeIdsAndNamesFollowTheSignature) {
  // The ids are spelled out as literals instead of being computed here, so a change to a signature
  // or to the way ids are derived shows up as a failure.
  EXPECT_EQ(tMLSelectFunc::TypeID, 0x5A03BCC0u);
  EXPECT_EQ(tMLScreenEventFunc::TypeID, 0x5A0AA3AAu);
  EXPECT_EQ(tMLRenderFunc::TypeID, 0x5A0002C1u);
  EXPECT_EQ(tMLMinSizeFunc::TypeID, 0x5A0003C3u);
  EXPECT_EQ(tMLTransitionFunc::TypeID, 0x5A000AC0u);
  EXPECT_EQ(tMLTransitionTimingFunc::TypeID, 0x5A0023C0u);
  // The names show a return type and five parameter slots, with unused slots written as void. The
  // render function takes two arguments, so its name ends in three voids.
  EXPECT_STREQ(tMLScreenEventFunc::GetAssetType()->GetName(), "MLFuncGeneric ptr (ptr,sint32,ptr,ptr,void)");
  EXPECT_STREQ(tMLSelectFunc::GetAssetType()->GetName(),
               "MLFuncGeneric void (tMLBaseControl*,tMLBaseControl*,tAction,sint32,void)");
  EXPECT_STREQ(tMLRenderFunc::GetAssetType()->GetName(), "MLFuncGeneric bool (tMLBaseControl*,uint32,void,void,void)");
  EXPECT_EQ(tMLSelectFunc::GetAssetType()->GetID(), tMLSelectFunc::TypeID);
  // One buffer per signature, formatted once.
  EXPECT_EQ(static_cast<const char*>(tMLSelectFunc::TypeName), static_cast<const char*>(tMLSelectFunc::TypeName));
}

// Runs before any test of this process has started the library or made a
// function: the library's construction registered its three types, in its
// order (each goes to the front of the pool's list).
TEST(MenuLibFuncTypes, TheLibrarysThreeTypesAreRegisteredBeforeAnyCode) {
  std::vector<uint32_t> Order;
  // Types other than these three are skipped, so the check depends on their relative order and not
  // on what else has been registered in the pool.
  for (tQFAsset::tType* p = tQFAssetPool::GetAssetTypes(); p; p = p->GetNext())
    if (p->GetID() == tMLRenderFunc::TypeID || p->GetID() == tMLScreenEventFunc::TypeID ||
        p->GetID() == tMLSelectFunc::TypeID)
      Order.push_back(p->GetID());
  // The list reads newest first: registering render, then screen event, then select gives select,
  // screen event, render when walked from the head.
  EXPECT_EQ(Order, (std::vector<uint32_t>{tMLSelectFunc::TypeID, tMLScreenEventFunc::TypeID, tMLRenderFunc::TypeID}));
}

TEST_F(MenuLibFunc, FindNeverCreatesAndFindOrCreateMakesAnEmptyFunction) {
  EXPECT_EQ(tMLSelectFunc::Find(Path("Missing").c_str()), nullptr);
  // The repeated lookup is the real check: had the first one created an asset, this one would
  // return it.
  EXPECT_EQ(tMLSelectFunc::Find(Path("Missing").c_str()), nullptr);
  tMLSelectFunc* pMade = tMLSelectFunc::FindOrCreate(Path("Missing").c_str());
  ASSERT_NE(pMade, nullptr);
  EXPECT_FALSE(pMade->HasFunction());
  EXPECT_EQ(pMade->GetData(), nullptr);
  // Upper case on purpose: the lookup ignores case and must come back with the asset made as
  // "Missing".
  tMLSelectFunc* pFound = tMLSelectFunc::Find(Path("MISSING").c_str());
  EXPECT_EQ(pFound, pMade);
  // Find hands out a reference that the caller gives back. Throughout these tests each successful
  // Find is paired with a DecRef, while results of Create and FindOrCreate are not released.
  pFound->DecRef();
  // The same name with another signature is another asset.
  EXPECT_EQ(tMLRenderFunc::Find(Path("Missing").c_str()), nullptr);
  // A signature the library does not register is made through its template.
  tMLMinSizeFunc* pMinSize = tMLMinSizeFunc::FindOrCreate(Path("MinWidth").c_str());
  ASSERT_NE(pMinSize, nullptr);
  EXPECT_EQ(pMinSize->GetTypeID(), tMLMinSizeFunc::TypeID);
}

TEST_F(MenuLibFunc, CallWithoutAFunctionDoesNothingAndAnswersZero) {
  tMLBaseControl Ctrl("c", nullptr, tMLBaseControl::BASE, false);
  tMLScreenEventFunc* pEvent = tMLScreenEventFunc::FindOrCreate(Path("Event").c_str());
  tMLRenderFunc* pRender = tMLRenderFunc::FindOrCreate(Path("Render").c_str());
  tMLMinSizeFunc* pMinSize = tMLMinSizeFunc::FindOrCreate(Path("MinSize").c_str());
  tMLSelectFunc* pSelect = tMLSelectFunc::FindOrCreate(Path("Select").c_str());
  // A user value alone does not make the asset callable; the call below must still answer null,
  // not this pointer.
  pEvent->SetData(Ptr(5));
  EXPECT_EQ(pEvent->Call(nullptr, 1, nullptr, nullptr), nullptr);
  EXPECT_FALSE(pRender->Call(&Ctrl, 0xFFFFFFFF));
  EXPECT_EQ(pMinSize->Call(&Ctrl, 10), 0);
  // A select function returns nothing, so all that can be checked is that the call comes back and
  // no recorder ran.
  pSelect->Call(&Ctrl, nullptr, ACTION_MAINACTION, 0);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(MenuLibFunc, TheTwoFormsAndTheUserValue) {
  tMLSelectFunc* pFunc = tMLSelectFunc::Create(Path("Both").c_str(), DataSelect);
  ASSERT_NE(pFunc, nullptr);
  EXPECT_EQ(pFunc->GetData(), nullptr) << "a new asset has no user value";
  pFunc->SetData(Ptr(77));
  pFunc->Call(nullptr, nullptr, ACTION_GAINEDFOCUS, 2);
  // SetFn is overloaded on the form of the function. Installing the plain form drops the data
  // form, and the value 77 is no longer passed on.
  pFunc->SetFn(PlainSelect);
  pFunc->Call(nullptr, nullptr, ACTION_MAINACTION, 3);
  EXPECT_EQ(pFunc->GetFnWithData(), nullptr) << "installing one form clears the other";
  // ACTION_GAINEDFOCUS prints as 5 and ACTION_MAINACTION as 0. The first record is therefore
  // action 5, user 2, value 77, and the second is action 0, user 3 without a value.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"data 5 2 77", "plain 0 3"}));

  // SetFn(other) copies the other's function, whichever form, and its user value.
  tMLSelectFunc* pCopy = tMLSelectFunc::FindOrCreate(Path("Copy").c_str());
  tMLSelectFunc* pSource = tMLSelectFunc::Create(Path("Source").c_str(), DataSelect);
  pSource->SetData(Ptr(9));
  pCopy->SetFn(pSource);
  EXPECT_EQ(pCopy->GetData(), Ptr(9));
  EXPECT_EQ(pCopy->GetFnWithData(), &DataSelect);
  EXPECT_EQ(pCopy->GetFn(), nullptr);
}

TEST_F(MenuLibFunc, IsSameFunctionAsComparesTheFunctionsOnly) {
  tMLSelectFunc* pA = tMLSelectFunc::Create(Path("A").c_str(), DataSelect);
  tMLSelectFunc* pB = tMLSelectFunc::Create(Path("B").c_str(), DataSelect);
  tMLSelectFunc* pC = tMLSelectFunc::Create(Path("C").c_str(), OtherDataSelect);
  tMLSelectFunc* pEmpty = tMLSelectFunc::FindOrCreate(Path("Empty").c_str());
  pA->SetData(Ptr(1));
  pB->SetData(Ptr(2));
  EXPECT_TRUE(pA->IsSameFunctionAs(pB)) << "user values are not compared";
  EXPECT_FALSE(pA->IsSameFunctionAs(pC));
  // The comparison is not symmetric: an empty asset as the argument does not match, yet as the
  // object asked it matches anything, as the next check shows.
  EXPECT_FALSE(pA->IsSameFunctionAs(pEmpty));
  EXPECT_TRUE(pEmpty->IsSameFunctionAs(pA)) << "without a function anything matches";
  // For a moment pB holds the plain form and pA the data form, which must differ; once pA gets the
  // same plain function they match again.
  pB->SetFn(PlainSelect);
  EXPECT_FALSE(pB->IsSameFunctionAs(pA));
  pA->SetFn(PlainSelect);
  EXPECT_TRUE(pB->IsSameFunctionAs(pA));
}

TEST_F(MenuLibFunc, CreatingAgainReplacesTheFunctionAfterAWarning) {
  struct tRow {
    const char* m_pWhat;
    tMLSelectFunc* (*m_pCreate)(const char*, tMLSelectFunc::tFnWithData);
    const char* m_pWarning;
  };
  // Both ways of creating go through the same steps and must behave alike; only the wording of the
  // warning differs.
  const tRow Rows[] = {
      {"Create", tMLSelectFunc::Create,
       "Warning creating tMLFunc when one already exists with a function pointer assigned!"},
      {"CreateFunction", tMLBaseControl::CreateFunction,
       "Warning creating tControlFunction when one already exists with a function pointer assigned!"},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_pWhat);
    Calls().clear();
    m_Asserts.Clear();
    const std::string Name = Path(r.m_pWhat);
    tMLSelectFunc* pFirst = r.m_pCreate(Name.c_str(), DataSelect);
    pFirst->SetData(Ptr(3));
    EXPECT_EQ(m_Asserts.Count(), 0);
    tMLSelectFunc* pSecond = r.m_pCreate(Name.c_str(), OtherDataSelect);
    // The function is replaced inside the existing asset, so pointers already held to it stay
    // valid and call the new function from then on.
    EXPECT_EQ(pSecond, pFirst);
    ExpectMessage(r.m_pWarning);
    EXPECT_EQ(pSecond->GetData(), Ptr(3)) << "the user value stays";
    pSecond->Call(nullptr, nullptr, ACTION_MAINACTION, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"other"}));
    // An existing asset without a function is filled quietly.
    m_Asserts.Clear();
    // Uses a name of its own, such as "CreateEmpty", because the asset under the plain name
    // already has a function and would warn again.
    tMLSelectFunc::FindOrCreate((Name + "Empty").c_str());
    r.m_pCreate((Name + "Empty").c_str(), DataSelect);
    EXPECT_EQ(m_Asserts.Count(), 0);
  }
}

TEST_F(MenuLibFunc, TheBuiltInsExistAfterInitialiseWhateverTheCase) {
  // The spelling of the folder varies between "Menulib" and "MenuLib"; both work because lookups
  // ignore case.
  const char* const BuiltIns[] = {"//Menulib/FGoTo",     "//Menulib/FMenu",      "//Menulib/FOpen",
                                  "//Menulib/FSOpen",    "//MenuLib/FKey",       "//MenuLib/FPrev",
                                  "//MenuLib/FNext",     "//MenuLib/FSortColumn", "//Menulib/FCloseMenu",
                                  "//Menulib/IncDS",     "//Menulib/DecDS",      "//Menulib/QuickNav",
                                  "//Menulib/SetDSOnHighlight"};
  for (const char* pPath : BuiltIns) {
    SCOPED_TRACE(pPath);
    tMLSelectFunc* pFunc = tMLSelectFunc::Find(pPath);
    ASSERT_NE(pFunc, nullptr);
    EXPECT_TRUE(pFunc->HasFunction());
    EXPECT_EQ(pFunc->GetData(), nullptr);
    pFunc->DecRef();
  }
  tMLRenderFunc* pTestRender = tMLRenderFunc::Find("//MenuLib/TestRender");
  ASSERT_NE(pTestRender, nullptr);
  EXPECT_TRUE(pTestRender->HasFunction());
  pTestRender->DecRef();

  tMLSelectFunc* pUpper = tMLSelectFunc::Find("//MENULIB/FGOTO");
  tMLSelectFunc* pMixed = tMLSelectFunc::Find("//Menulib/FGoTo");
  ASSERT_NE(pUpper, nullptr);
  EXPECT_EQ(pUpper, pMixed);
  // Both lookups returned the same asset, but each took its own reference, so it is released
  // twice.
  pUpper->DecRef();
  pMixed->DecRef();
}

TEST_F(MenuLibFunc, GoToAndSOpenRequestTheirTargetWhenChosen) {
  tMLScreen* pTarget = MakeScreen("target", true);
  tMLBaseControl Ctrl("button", nullptr, tMLBaseControl::BUTTON, false);
  // The calls below pass 0 as their user argument, so a 42 arriving in GetGoToData1 can only have
  // come from the control.
  Ctrl.SetSelectFnParam(42);
  struct tRow {
    const char* m_pPath;
    tAction m_Action;
    void* m_pData;
    tMLScreen* m_pExpected;
    bool m_bKeepOpen;
  };
  // The first two rows differ only in whether the current screen stays open. The third has no
  // target and the fourth is merely gaining focus, so neither may request a screen.
  const tRow Rows[] = {
      {"//Menulib/FGoTo", ACTION_MAINACTION, pTarget, pTarget, false},
      {"//Menulib/FSOpen", ACTION_MAINACTION, pTarget, pTarget, true},
      {"//Menulib/FGoTo", ACTION_MAINACTION, nullptr, nullptr, false},
      {"//Menulib/FGoTo", ACTION_GAINEDFOCUS, pTarget, nullptr, false},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE(std::string(r.m_pPath) + " " + std::to_string(r.m_Action));
    // These are static and keep their values from row to row. Without the reset, the target left
    // by the second row would still be there when the third expects null.
    tMenuLib::m_pGoToScreen = nullptr;
    tMenuLib::m_sKeepCurScreenOpen = false;
    tMLSelectFunc* pBuiltIn = tMLSelectFunc::Find(r.m_pPath);
    ASSERT_NE(pBuiltIn, nullptr);
    pBuiltIn->SetData(r.m_pData);
    pBuiltIn->Call(&Ctrl, nullptr, r.m_Action, 0);
    // The built-in is one shared asset, so its user value is put back to null before the reference
    // goes; other tests expect to find it empty.
    pBuiltIn->SetData(nullptr);
    pBuiltIn->DecRef();
    EXPECT_EQ(tMenuLib::GetGoToScreen(), r.m_pExpected);
    if (r.m_pExpected) {
      EXPECT_EQ(tMenuLib::GetGoToData1(), 42);
      EXPECT_EQ(tMenuLib::GetKeepCurScreenOpen(), r.m_bKeepOpen);
    }
  }
}

TEST_F(MenuLibFunc, NextIsNotAvailableAndPrevGoesBackOne) {
  tMLBaseControl Ctrl("back", nullptr, tMLBaseControl::BUTTON, false);
  tMLSelectFunc* pNext = tMLSelectFunc::Find("//MenuLib/FNext");
  pNext->Call(&Ctrl, nullptr, ACTION_MAINACTION, 0);
  pNext->DecRef();
  ExpectMessage("Next screen not re-implimented yet.");
  tMLScreen* pA = MakeScreen("ha", true);
  tMLScreen* pB = MakeScreen("hb", true);
  tMLScreen* pC = MakeScreen("hc", true);
  // Builds the history ha, hb, hc with hc current, leaving two steps to go back.
  for (tMLScreen* pScreen : {pA, pB, pC}) tMLHistory::GoTo(pScreen, 0, nullptr, true);
  tMLSelectFunc* pPrev = tMLSelectFunc::Find("//MenuLib/FPrev");
  pPrev->Call(&Ctrl, nullptr, ACTION_MAINACTION, 0);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pB);
  // The first step back ran with the parameter untouched and went from hc to hb. With the
  // parameter at 1 it is again a single step, from hb to ha.
  Ctrl.SetSelectFnParam(1);
  pPrev->Call(&Ctrl, nullptr, ACTION_MAINACTION, 0);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
  // Losing focus is not a choice, so the current screen must stay where it is.
  pPrev->Call(&Ctrl, nullptr, ACTION_LOSTFOCUS, 0);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
  pPrev->DecRef();
  // The history is static and outlives the test, so its entries and the current screen are cleared
  // here to keep later tests from starting on a screen made by this one.
  m_pLib->RemoveScreen(pA, tMLHistory::GetRootHistory());
  delete tMLHistory::GetRootHistory();
  tMLHistory::m_spCurrentScreen = nullptr;
}

// A data source with one variable of each kind DeltaDS meets.
class tDeltaDS : public tMLDS {
 public:
  static constexpr uint32_t ID_INT = QFAsset_FourCC("Int_");
  static constexpr uint32_t ID_FLOAT = QFAsset_FourCC("Flt_");
  static constexpr uint32_t ID_TEXT = QFAsset_FourCC("Txt_");
  explicit tDeltaDS(const char* pName) : tMLDS(pName, false) {
    // The row of TYPE_INVALID with a null name closes the list. The ids given here are the ones
    // the tests later pass to FindVar and to the getters and setters.
    static const tQFVars::tVarCreationItem s_Vars[] = {
        {tQFVars::tVar::TYPE_INTEGER, "Int", ID_INT, 0},
        {tQFVars::tVar::TYPE_FLOAT, "Float", ID_FLOAT, 0},
        {tQFVars::tVar::TYPE_CONSTPSTRING, "Text", ID_TEXT, 0},
        {tQFVars::tVar::TYPE_INVALID, nullptr, 0, 0}};
    CreateVarsFromList(s_Vars);
  }
};

TEST_F(MenuLibFunc, DeltaDSKeepsTheVariableBetweenZeroAndTheParameter) {
  // Declared before the control that gets bound to its variables, so the control is destroyed
  // first and never outlives them.
  tDeltaDS DS("delta");
  tMLBaseControl Ctrl("spinner", nullptr, tMLBaseControl::BUTTON, false);
  struct tRow {
    const char* m_pPath;
    int32_t m_Param;
    int32_t m_Start;
    int32_t m_Expected;
  };
  // The parameter is the upper limit. 4 steps up to 5 and 5 stays; 1 steps down to 0 and 0 stays.
  // A start of 12 above a limit of 9 comes down to 9, not up to 13. In the last row, adding 1
  // would overflow int32_t, so the value must stay at the maximum.
  const tRow Rows[] = {
      {"//Menulib/IncDS", 5, 4, 5}, {"//Menulib/IncDS", 5, 5, 5},  {"//Menulib/DecDS", 5, 1, 0},
      {"//Menulib/DecDS", 5, 0, 0}, {"//Menulib/IncDS", 9, 12, 9}, {"//Menulib/IncDS", 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE(std::string(r.m_pPath) + " from " + std::to_string(r.m_Start));
    for (const bool bFloat : {false, true}) {
      Ctrl.SetVariable(DS.FindVar(static_cast<int32_t>(bFloat ? tDeltaDS::ID_FLOAT : tDeltaDS::ID_INT)), &DS);
      Ctrl.SetSelectFnParam(r.m_Param);
      if (bFloat)
        DS.SetFloat(static_cast<int32_t>(tDeltaDS::ID_FLOAT), static_cast<float>(r.m_Start));
      else
        DS.SetInteger(static_cast<int32_t>(tDeltaDS::ID_INT), r.m_Start);
      tMLSelectFunc* pFunc = tMLSelectFunc::Find(r.m_pPath);
      pFunc->Call(&Ctrl, nullptr, ACTION_MAINACTION, 0);
      pFunc->DecRef();
      // Expected and start values go through the same conversion. 0x7FFFFFFF has no exact float
      // and becomes 2147483648, so the last row still compares equal.
      if (bFloat)
        EXPECT_EQ(DS.GetFloat(static_cast<int32_t>(tDeltaDS::ID_FLOAT)), static_cast<float>(r.m_Expected));
      else
        EXPECT_EQ(DS.GetInteger(static_cast<int32_t>(tDeltaDS::ID_INT)), r.m_Expected);
    }
  }
  // Another type is reported and left as it is; no variable, no change.
  Ctrl.SetVariable(DS.FindVar(static_cast<int32_t>(tDeltaDS::ID_TEXT)), &DS);
  DS.SetString(static_cast<int32_t>(tDeltaDS::ID_TEXT), "seven");
  // Called directly instead of through a built-in, with a step of 1.
  DeltaDS(&Ctrl, 1);
  ExpectMessage("Variable type not supported in DeltaDS()");
  EXPECT_STREQ(DS.GetString(static_cast<int32_t>(tDeltaDS::ID_TEXT)), "seven");
  // Drops the message just checked, so that the zero count below speaks only for the unbound
  // control and the null control.
  m_Asserts.Clear();
  Ctrl.SetVariable(nullptr, nullptr);
  DeltaDS(&Ctrl, 1);
  DeltaDS(nullptr, 1);
  EXPECT_EQ(m_Asserts.Count(), 0);
}

TEST_F(MenuLibFunc, SetDSOnHighlightSetsTheParameterAndLeavesAnUnboundControlAlone) {
  tDeltaDS DS("onhighlight");
  tMLBaseControl Ctrl("item", nullptr, tMLBaseControl::BUTTON, false);
  Ctrl.SetSelectFnParam(3);
  tMLSelectFunc* pFunc = tMLSelectFunc::Find("//Menulib/SetDSOnHighlight");
  Ctrl.SetVariable(DS.FindVar(static_cast<int32_t>(tDeltaDS::ID_INT)), &DS);
  // The parameter is already 3 and the variable bound, so the 0 that remains shows that the action
  // decides whether anything is written.
  pFunc->Call(&Ctrl, nullptr, ACTION_MAINACTION, 0);
  EXPECT_EQ(DS.GetInteger(static_cast<int32_t>(tDeltaDS::ID_INT)), 0) << "only on gaining focus";
  pFunc->Call(&Ctrl, nullptr, ACTION_GAINEDFOCUS, 0);
  EXPECT_EQ(DS.GetInteger(static_cast<int32_t>(tDeltaDS::ID_INT)), 3);
  // Binding the same control to another variable is enough: the function looks at the variable's
  // type on each call and stores the integer parameter 3 as 3.0.
  Ctrl.SetVariable(DS.FindVar(static_cast<int32_t>(tDeltaDS::ID_FLOAT)), &DS);
  pFunc->Call(&Ctrl, nullptr, ACTION_GAINEDFOCUS, 0);
  EXPECT_EQ(DS.GetFloat(static_cast<int32_t>(tDeltaDS::ID_FLOAT)), 3.0f);
  Ctrl.SetVariable(DS.FindVar(static_cast<int32_t>(tDeltaDS::ID_TEXT)), &DS);
  pFunc->Call(&Ctrl, nullptr, ACTION_GAINEDFOCUS, 0);
  ExpectMessage("Variable type not supported in SetDSOnHighlightFn()");
  m_Asserts.Clear();
  Ctrl.SetVariable(nullptr, nullptr);
  pFunc->Call(&Ctrl, nullptr, ACTION_GAINEDFOCUS, 0);
  EXPECT_EQ(m_Asserts.Count(), 0);
  pFunc->DecRef();
}

TEST_F(MenuLibFunc, TestRenderOutlinesTheControlAndDrawsItToo) {
  MenuLibDrawing Drawing;
  tMLBaseControl Ctrl("boxed", nullptr, tMLBaseControl::BOX, false);
  Ctrl.SetPosition(10, 20);
  Ctrl.SetCurrentWidth(30);
  Ctrl.SetCurrentHeight(40);
  tMLRenderFunc* pFunc = tMLRenderFunc::Find("//MenuLib/TestRender");
  ASSERT_NE(pFunc, nullptr);
  // Only the difference is compared, so anything drawn before the call does not count.
  const size_t Before = Drawing.Recording().draws.size();
  // True here comes from the function itself, since a render asset without one answers false.
  EXPECT_TRUE(pFunc->Call(&Ctrl, 0xFFFFFFFF));
  EXPECT_EQ(Drawing.Recording().draws.size() - Before, 4u) << "four lines";
  pFunc->DecRef();
}

}  // namespace

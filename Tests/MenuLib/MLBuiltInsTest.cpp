// The library's built-in select functions and its test render function on
// real controls: screens, history, bound variables, table cells and the 2D
// layer's recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLTable.h"
#include "Platform/GX.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/Fakes/FakeMenuNeighbours.h"
#include "XQMem/XQMem.h"

namespace {

// Runs the menu library's registered select and render functions on real controls and checks the
// state they leave: the requested screen, the history, bound variables, a table's sort and the
// recorded draws. Call looks a function up by path, runs it with the action under test and drops
// the reference it was given. TargetCopy makes an asset under the test's group path that borrows a
// built-in's function but carries its own target, and Show binds a data source variable to a
// control. The go-to request and the current screen are static, so the tests that set them also
// reset them by hand.
class MLBuiltIns : public ControlFixture {
 protected:
  // Calls a built-in by path on the control.
  void Call(const char* pPath, tMLBaseControl* pCtrl, tAction Action) {
    tMLSelectFunc* pFunc = tMLSelectFunc::Find(pPath);
    // A failed ASSERT leaves only this helper, so the calling test runs on without the function
    // having been called.
    ASSERT_NE(pFunc, nullptr) << pPath;
    pFunc->Call(pCtrl, nullptr, Action, 0);
    pFunc->DecRef();
  }
  // A per-target copy of a built-in, as a screen makes one.
  tMLSelectFunc* TargetCopy(const char* pBuiltIn, const std::string& Name, void* pTarget) {
    tMLSelectFunc* pSource = tMLSelectFunc::Find(pBuiltIn);
    tMLSelectFunc* pCopy = tMLSelectFunc::FindOrCreate((GroupPath() + "/" + Name).c_str());
    pCopy->SetFn(pSource);
    pCopy->SetData(pTarget);
    pSource->DecRef();
    pCopy->DecRef();
    // Both references taken here are given back, so the caller gets a bare pointer and must not
    // DecRef it. The tests hand it straight to SetSelectFn.
    return pCopy;
  }
  // Binds the control's shown variable (the control holds the reference).
  void Show(tMLBaseControl* pCtrl, const char* pVar) {
    Ds()->IncRef();
    // The qualified name picks the FindVar of tQFVars itself, past any FindVar that a derived
    // class declares.
    pCtrl->SetVariable(Ds()->tQFVars::FindVar(pVar), Ds());
  }
};

TEST_F(MLBuiltIns, GoToAndSOpenRequestTheirTargetWithTheSelectParameter) {
  tMLScreen* pTarget = MakeScreen("target", false);
  tMLBaseControl* pButton = MakeCtrl("goto");
  pButton->SetSelectFnParam(6);
  pButton->SetSelectFn(TargetCopy("//Menulib/FGoTo", "GoTarget", pTarget));
  // Gaining focus must not request a screen; the same button does so two lines later with the main
  // action.
  pButton->CallSelectFn(0, nullptr, ACTION_GAINEDFOCUS);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr);
  pButton->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), pTarget);
  EXPECT_EQ(tMenuLib::GetGoToData1(), 6);
  EXPECT_FALSE(tMenuLib::GetKeepCurScreenOpen());
  // Clears the first request, so the next check can't pass on a target left over from FGoTo.
  tMenuLib::m_pGoToScreen = nullptr;
  pButton->SetSelectFn(TargetCopy("//Menulib/FSOpen", "OpenTarget", pTarget));
  pButton->CallSelectFn(0, nullptr, ACTION_MAINACTION);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), pTarget);
  // Both functions request the same target; keeping the current screen open is what sets FSOpen
  // apart from FGoTo.
  EXPECT_TRUE(tMenuLib::GetKeepCurScreenOpen());
  // The library's own asset has no target: nothing happens.
  tMenuLib::m_pGoToScreen = nullptr;
  Call("//Menulib/FGoTo", pButton, ACTION_MAINACTION);
  EXPECT_EQ(tMenuLib::GetGoToScreen(), nullptr);
}

TEST_F(MLBuiltIns, PrevGoesBackWithNextAllowedOnlyForParameterZero) {
  tMLScreen* pA = nullptr;
  tMLScreen* pB = nullptr;
  tMLScreen* pC = nullptr;
  MakeScreenTree("ha", &pA);
  MakeScreenTree("hb", &pB);
  MakeScreenTree("hc", &pC);
  // Builds the history A, B, C with C current, so two steps back are possible.
  for (tMLScreen* pScreen : {pA, pB, pC}) tMLHistory::GoTo(pScreen, 0, nullptr, true);
  tMLBaseControl* pBack = MakeCtrl("back");
  // Parameter 0: back one screen, the entry left stays ahead.
  Call("//MenuLib/FPrev", pBack, ACTION_MAINACTION);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pB);
  ASSERT_NE(tMLHistory::GetRootHistory(), nullptr);
  EXPECT_NE(tMLHistory::GetRootHistory()->GetNext(), nullptr);
  // Another parameter: back one screen, the entries ahead are dropped.
  pBack->SetSelectFnParam(3);
  Call("//MenuLib/FPrev", pBack, ACTION_MAINACTION);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
  EXPECT_EQ(tMLHistory::GetRootHistory()->GetNext(), nullptr);
  // Only the main action goes back.
  Call("//MenuLib/FPrev", pBack, ACTION_CHECKED);
  EXPECT_EQ(tMLHistory::GetCurrentScreen(), pA);
  // The screen is removed while its history entry still exists, then the entry is deleted, and the
  // static current screen is cleared so that it doesn't reach later tests.
  tMenuLib::Get()->RemoveScreen(pA, tMLHistory::GetRootHistory());
  delete tMLHistory::GetRootHistory();
  tMLHistory::m_spCurrentScreen = nullptr;
}

TEST_F(MLBuiltIns, IncAndDecStayBetweenZeroAndTheParameterAndRefreshTheScreen) {
  tMLScreen* pScreen = nullptr;
  tMLBaseControl* pRoot = MakeScreenTree("spin", &pScreen);
  tMLBaseControl* pSpinner = MakeScreenCtrl("spinner", pRoot);
  Show(pSpinner, "Int");
  pSpinner->SetSelectFnParam(5);
  // Starts at the upper limit: the parameter is 5, so an increment leaves 5, yet the screen is
  // still marked for a text update.
  Ds()->SetInteger(Id("Int"), 5);
  // Drops all pending updates first, so the flag checked below can only come from the call.
  pScreen->RemoveUpdate(0xFFFFFFFF);
  Call("//Menulib/IncDS", pSpinner, ACTION_MAINACTION);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 5);
  EXPECT_TRUE(pScreen->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME));
  Ds()->SetInteger(Id("Int"), 0);
  Call("//Menulib/DecDS", pSpinner, ACTION_MAINACTION);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 0);
  Call("//Menulib/IncDS", pSpinner, ACTION_MAINACTION);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 1);
  Call("//Menulib/IncDS", pSpinner, ACTION_GAINEDFOCUS);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 1) << "only when chosen";

  Show(pSpinner, "Float");
  pSpinner->SetSelectFnParam(3);
  // The variable is bound by the name "Float" but read and written through the id "Floa". One step
  // from 2.5 would give 3.5, which the parameter 3 cuts to 3.0.
  Ds()->SetFloat(Id("Floa"), 2.5f);
  Call("//Menulib/IncDS", pSpinner, ACTION_MAINACTION);
  EXPECT_EQ(Ds()->GetFloat(Id("Floa")), 3.0f);

  Show(pSpinner, "Str");
  Ds()->SetString(Id("Str"), "five");
  pScreen->RemoveUpdate(0xFFFFFFFF);
  Call("//Menulib/IncDS", pSpinner, ACTION_MAINACTION);
  ExpectMessage("Variable type not supported in DeltaDS()");
  EXPECT_STREQ(Ds()->GetString(Id("Str")), "five");
  // The refresh is skipped for an unsupported type, unlike at a limit, where the value also stays
  // but the flag is set.
  EXPECT_FALSE(pScreen->GetUpdate(tMLScreen::UPDATE_TEXTONEFRAME));
}

TEST_F(MLBuiltIns, SetDSOnHighlightWritesTheParameterOnGainingFocus) {
  tMLBaseControl* pItem = MakeCtrl("item");
  pItem->SetSelectFnParam(4);
  Call("//Menulib/SetDSOnHighlight", pItem, ACTION_GAINEDFOCUS);
  EXPECT_EQ(m_Asserts.Count(), 0) << "a control without a variable is left alone";
  Show(pItem, "Int");
  // The main action is ignored here, so the variable keeps its 0 until the control gains focus.
  Call("//Menulib/SetDSOnHighlight", pItem, ACTION_MAINACTION);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 0);
  Call("//Menulib/SetDSOnHighlight", pItem, ACTION_GAINEDFOCUS);
  EXPECT_EQ(Ds()->GetInteger(Id("Int")), 4);
  Show(pItem, "Float");
  Call("//Menulib/SetDSOnHighlight", pItem, ACTION_GAINEDFOCUS);
  EXPECT_EQ(Ds()->GetFloat(Id("Floa")), 4.0f);
  // A bound variable of an unsupported type is reported, while having no variable at all passes
  // silently above.
  Show(pItem, "Const");
  Call("//Menulib/SetDSOnHighlight", pItem, ACTION_GAINEDFOCUS);
  ExpectMessage("Variable type not supported in SetDSOnHighlightFn()");
}

TEST_F(MLBuiltIns, SortColumnCountsTheCellsUpToTheChosenOne) {
  // The controls built directly with new take the current asset group, so it is set to the test's
  // own group first.
  tQFAssetPool::SetGroup(GroupPath().c_str());
  tMLTable* pTable = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTable("table", nullptr, tMLBaseControl::TABLE);
  // Cells go only into rows.
  tMLBaseControl* pRow = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableR("row", nullptr, tMLBaseControl::TABLER);
  pRow->AddControlInside(pTable);
  std::vector<tMLBaseControl*> Cells;
  tQFAssetPool::SetGroup(GroupPath().c_str());
  for (const char* pName : {"c0", "spacer", "c1", "c2"}) {
    // The spacer is a plain control and not a tMLTableD, which lets the test tell counting cells
    // from counting children.
    tMLBaseControl* pCell = std::string(pName) == "spacer"
                                ? MakeCtrl(pName)
                                : new (XQMEM_NORMAL, __LINE__, __FILE__) tMLTableD(pName, nullptr);
    pCell->AddControlInside(pRow);
    Cells.push_back(pCell);
  }
  Call("//MenuLib/FSortColumn", Cells[3], ACTION_MAINACTION);
  // c0 is 0, the spacer is passed over, c1 is 1 and c2 is 2, although c2 is the fourth child of
  // the row.
  EXPECT_EQ(pTable->GetSortColumn(), 2) << "the third cell";
  EXPECT_EQ(pTable->GetSortDirection(), 1);
  Call("//MenuLib/FSortColumn", Cells[3], ACTION_MAINACTION);
  EXPECT_EQ(pTable->GetSortDirection(), -1) << "the same column again";
  Call("//MenuLib/FSortColumn", Cells[1], ACTION_MAINACTION);
  ExpectMessage("SortColumn should only be used by TD controls");
  // The refused call must not flip the direction, so it is still the -1 of the second click.
  EXPECT_EQ(pTable->GetSortDirection(), -1);
}

TEST_F(MLBuiltIns, TestRenderOutlinesTheRectangleInMagenta) {
  MenuLibDrawing Drawing;
  tMLBaseControl* pBox = MakeCtrl("box");
  pBox->SetPosition(10, 20);
  pBox->SetCurrentWidth(100);
  pBox->SetCurrentHeight(50);
  tMLRenderFunc* pFunc = tMLRenderFunc::Find("//MenuLib/TestRender");
  ASSERT_NE(pFunc, nullptr);
  // Setup may already have been recorded; clearing leaves only what the render function draws.
  Drawing.Recording().Clear();
  EXPECT_TRUE(pFunc->Call(pBox, 0xFFFFFFFF));
  pFunc->DecRef();
  const HostGXRecording& Rec = Drawing.Recording();
  ASSERT_EQ(Rec.draws.size(), 4u);
  std::vector<std::pair<float, float>> Corners;
  for (const HostGXRecordedDraw& Draw : Rec.draws) {
    EXPECT_EQ(Draw.primitive, uint32_t(GX_LINES));
    ASSERT_EQ(Draw.vertices.size(), 2u);
    for (const HostGXRecordedVertex& v : Draw.vertices) {
      const uint8_t* c = v.color[0];
      // Packs the four colour bytes with the first one highest, so red 255, green 0, blue 255 and
      // alpha 255 compare as 0xFFFF00FF.
      EXPECT_EQ((uint32_t(c[0]) << 24) | (uint32_t(c[1]) << 16) | (uint32_t(c[2]) << 8) | c[3], 0xFFFF00FFu);
      Corners.emplace_back(v.pos[0], v.pos[1]);
    }
  }
  // Sorting makes the check independent of the order and direction in which the four lines are
  // drawn.
  std::sort(Corners.begin(), Corners.end());
  // The box at 10, 20 is 100 wide and 50 high, so its far edges lie at 110 and 70. Four lines of
  // two ends give eight points, each corner twice.
  const std::vector<std::pair<float, float>> Expected = {{10, 20}, {10, 20}, {10, 70}, {10, 70},
                                                         {110, 20}, {110, 20}, {110, 70}, {110, 70}};
  EXPECT_EQ(Corners, Expected) << "each corner meets two lines";
  const HostGXRecordedCall* pWidth = Rec.Last("GXSetLineWidth");
  ASSERT_NE(pWidth, nullptr);
  EXPECT_EQ(pWidth->args, "30, 0") << "5.0 pixels in sixths";
}

}  // namespace

// The built-in select functions, the test render function and the control's
// function creator.
#include "MenuLib/MLBuiltIns.h"

#include <strings.h>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLDS.h"
#include "MenuLib/MLFunc.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLKeyboard.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MLTable.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"
#include "QFDebug/QFDebug.h"

namespace {

// The direction in which "//Menulib/FOpen" opens its menu (tDir DIR_START).
constexpr int32_t OPEN_DIRECTION = tMLBaseControl::DIR_START;
// The anchor's style arrow decides the direction.
constexpr int32_t STYLE_DIRECTION = -1;
constexpr uint32_t TEST_RENDER_COLOUR = 0xFFFF00FF;
constexpr float TEST_RENDER_WIDTH = 5.0f;

// The parameter is whatever number the control carries; each built-in reads it in its own way.
// Without a control it counts as 0.
int32_t SelectParam(const tMLBaseControl* pCtrl) { return pCtrl ? pCtrl->GetSelectFnParam() : 0; }

// A menu that shows something: it has a child or a text.
bool HasContent(const tMLBaseControl* pMenu) { return pMenu->GetChild() != nullptr || pMenu->GetText() != nullptr; }

// A control that is on no screen has nothing to redraw, so the request is dropped.
void RefreshScreen(tMLBaseControl* pCtrl, uint32_t Update) {
  if (tMLScreen* pScreen = pCtrl->GetScreen()) pScreen->AddUpdate(Update);
}

// A control as found in the open menus or on the current screen.
tMLBaseControl* InMenuOrScreen(tMLBaseControl* pCtrl) {
  // With no current screen there is nothing to look the control up in, and the caller gets its own
  // pointer back.
  tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
  return pScreen ? pScreen->CheckCtrlInOpenMenuOrScreen(pCtrl) : pCtrl;
}

// The function's data is the screen to go to; without one the press does nothing. SOpenFn differs
// from this only in passing true as the last argument of GoTo.
void GoToFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void* pData) {
  if (Action == ACTION_MAINACTION && pData) tMenuLib::GoTo(static_cast<tMLScreen*>(pData), SelectParam(pCtrl), false);
}

void SOpenFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void* pData) {
  if (Action == ACTION_MAINACTION && pData) tMenuLib::GoTo(static_cast<tMLScreen*>(pData), SelectParam(pCtrl), true);
}

// The data is the menu to open. Gaining focus opens it at the root of the control's menu, with no
// check of its content. The main action opens it at the control itself, and only if the menu has a
// child or a text.
void MenuFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void* pData) {
  tMLBaseControl* pMenu = static_cast<tMLBaseControl*>(pData);
  if (!pMenu || !pCtrl) return;
  if (Action == ACTION_GAINEDFOCUS) {
    tMLScreen::OpenMenu(User, pMenu, pCtrl->GetRoot(), STYLE_DIRECTION, nullptr, 0);
  } else if (Action == ACTION_MAINACTION && HasContent(pMenu)) {
    tMLScreen::OpenMenu(User, pMenu, InMenuOrScreen(pCtrl), STYLE_DIRECTION, nullptr, 0);
  }
}

// Works as a toggle. While any menu is open, a press opens nothing: it closes if this menu is
// among the open ones, and is otherwise ignored. So a second press on the same control shuts what
// the first one opened.
void OpenFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void* pData) {
  tMLBaseControl* pMenu = static_cast<tMLBaseControl*>(pData);
  if (Action != ACTION_MAINACTION || !pMenu || !pCtrl || !HasContent(pMenu)) return;
  if (tMLScreen::GetNumMenusOpen() > 0) {
    if (tMLScreen::IsMenuOpen(pMenu) >= 0) tMLScreen::CloseMenu(true, false, 0, false);
    return;
  }
  tMLBaseControl* pAnchor;
  // A control of this name, in any letter case, does not serve as the anchor itself; the menu
  // opens at what the user has highlighted. That may be null when there is no current screen.
  if (strcasecmp(pCtrl->GetName(), "CStop") == 0) {
    tMLScreen* pScreen = tMLHistory::GetCurrentScreen();
    pAnchor = pScreen ? pScreen->GetHighlighted(User) : nullptr;
  } else {
    pAnchor = InMenuOrScreen(pCtrl);
  }
  tMLScreen::OpenMenu(User, pMenu, pAnchor, OPEN_DIRECTION, nullptr, 0);
  tMLScreen::SetAutoCloseMenu(false);
}

void PrevFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  // The first argument is true for parameter 0, which includes a missing control, and false for
  // any other parameter.
  if (Action == ACTION_MAINACTION) tMLHistory::Prev(SelectParam(pCtrl) == 0, 1);
}

void NextFn(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action == ACTION_MAINACTION) tMLHistory::Next();
}

void SortColumnFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_MAINACTION || !pCtrl) return;
  // The cast to tMLTableD further down relies on this type check.
  if (pCtrl->GetCtrlType() != tMLBaseControl::TABLED) {
    QFFAIL("SortColumn should only be used by TD controls");
    return;
  }
  // Counting starts at -1 because the loop counts the control itself too. For the third cell of a
  // row it goes 0, 1, 2, and column 2 is sorted. Siblings of other types are passed over without
  // counting.
  int32_t Column = -1;
  for (tMLBaseControl* p = pCtrl; p; p = p->GetPrev())
    if (p->GetCtrlType() == tMLBaseControl::TABLED) ++Column;
  static_cast<tMLTableD*>(pCtrl)->SetSortColumn(Column, 0);
  RefreshScreen(pCtrl, tMLScreen::UPDATE_TEXTANDPOSITIONONEFRAME);
}

void CloseMenuFn(tMLBaseControl*, tMLBaseControl*, tAction Action, int32_t, void* pData) {
  // The data pointer serves purely as a yes or no here and is not followed, so any non-null value
  // will do.
  if (Action == ACTION_MAINACTION) tMLScreen::CloseMenu(pData != nullptr, false, 0, false);
}

// The step is fixed at 1. The control's parameter is the upper limit that DeltaDS applies, not the
// size of the step.
void IncDSFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action == ACTION_MAINACTION) DeltaDS(pCtrl, 1);
}

void DecDSFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action == ACTION_MAINACTION) DeltaDS(pCtrl, -1);
}

void QuickNavFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t User, void*) {
  if (Action != ACTION_MAINACTION) return;
  // The move comes first and the mouse-over on the pressed control second. The screen is fetched
  // after the move, so it is the one current at that point.
  tMLScreen::MoveToNextQuickNavArea(User, 0, SelectParam(pCtrl));
  if (tMLScreen* pScreen = tMLHistory::GetCurrentScreen()) pScreen->MouseOver(User, pCtrl);
}

// Here the parameter is the value to store, whereas DeltaDS takes it as a limit; no clamping takes
// place. With parameter 3, gaining focus writes 3 or 3.0, depending on the variable's type.
void SetDSOnHighlightFn(tMLBaseControl* pCtrl, tMLBaseControl*, tAction Action, int32_t, void*) {
  if (Action != ACTION_GAINEDFOCUS || !pCtrl) return;
  tQFVars::tVar* pVar = pCtrl->GetVariable();
  tMLDS* pDS = pCtrl->GetValues();
  // A control without a bound variable is left alone, as DeltaDS leaves it.
  if (!pVar || !pDS) return;
  switch (pVar->GetVarType()) {
    case tQFVars::tVar::TYPE_INTEGER:
      pVar->SetInteger(pDS->GetValues(), pCtrl->GetSelectFnParam());
      break;
    case tQFVars::tVar::TYPE_FLOAT:
      pVar->SetFloat(pDS->GetValues(), static_cast<float>(pCtrl->GetSelectFnParam()));
      break;
    default:
      QFFAIL("Variable type not supported in SetDSOnHighlightFn()");
      return;
  }
  RefreshScreen(pCtrl, tMLScreen::UPDATE_TEXTONEFRAME);
}

// Outlines the control's rectangle and has it drawn the ordinary way too.
bool TestRenderFn(tMLBaseControl* pCtrl, uint32_t, void*) {
  if (!pCtrl) return true;
  const float X0 = pCtrl->GetRelativeX();
  const float Y0 = pCtrl->GetRelativeY();
  const float X1 = X0 + pCtrl->GetCurrentWidth();
  const float Y1 = Y0 + pCtrl->GetCurrentHeight();
  const tQF2DCoord Corners[4] = {{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}};
  // The mask wraps the last corner round to the first: for i = 3, (3 + 1) & 3 is 0, which closes
  // the outline.
  for (int32_t i = 0; i < 4; ++i)
    QF2D_PlotLine(&Corners[i], &Corners[(i + 1) & 3], TEST_RENDER_COLOUR, TEST_RENDER_WIDTH);
  return true;
}

struct tBuiltIn {
  const char* m_pPath;
  tMLSelectFunc::tFnWithData m_pFn;
};

// MLBuiltIns_Register creates one function per row, so a further built-in needs just its row here.
const tBuiltIn s_BuiltIns[] = {
    {"//Menulib/FGoTo", GoToFn},
    {"//Menulib/FMenu", MenuFn},
    {"//Menulib/FOpen", OpenFn},
    {"//Menulib/FSOpen", SOpenFn},
    {"//MenuLib/FKey", tMLKeyboard::Key},
    {"//MenuLib/FPrev", PrevFn},
    {"//MenuLib/FNext", NextFn},
    {"//MenuLib/FSortColumn", SortColumnFn},
    {"//Menulib/FCloseMenu", CloseMenuFn},
    {"//Menulib/IncDS", IncDSFn},
    {"//Menulib/DecDS", DecDSFn},
    {"//Menulib/QuickNav", QuickNavFn},
    {"//Menulib/SetDSOnHighlight", SetDSOnHighlightFn},
};

}  // namespace

// Recognises a menu opener by its function pointer. MenuFn and OpenFn both keep a control as their
// data, which makes the cast valid; GoToFn and SOpenFn keep a screen there and must stay out of
// this test. A new function that opens a menu has to be added to it.
tMLBaseControl* tMLBaseControl::OpensAMenu() const {
  if (!m_pSelectFn) return nullptr;
  const tMLSelectFunc::tFnWithData pFn = m_pSelectFn->GetFnWithData();
  if (pFn != MenuFn && pFn != OpenFn) return nullptr;
  return static_cast<tMLBaseControl*>(m_pSelectFn->GetData());
}

void MLBuiltIns_Register() {
  for (const tBuiltIn& rBuiltIn : s_BuiltIns) tMLBaseControl::CreateFunction(rBuiltIn.m_pPath, rBuiltIn.m_pFn);
}

void MLBuiltIns_CreateTestRender() { tMLRenderFunc::Create("//MenuLib/TestRender", TestRenderFn); }

// Adds Delta and keeps the result between 0 and the control's parameter. With parameter 5, a value
// of 5 stepped by 1 becomes 6 and is cut back to 5; a value of 0 stepped by -1 stays 0. With
// parameter 0 the result is 0 whatever the step.
void DeltaDS(tMLBaseControl* pCtrl, int32_t Delta) {
  if (!pCtrl) return;
  tQFVars::tVar* pVar = pCtrl->GetVariable();
  tMLDS* pDS = pCtrl->GetValues();
  if (!pVar || !pDS) return;
  tQFVars::tValue* pValues = pDS->GetValues();
  const int32_t Limit = pCtrl->GetSelectFnParam();
  switch (pVar->GetVarType()) {
    case tQFVars::tVar::TYPE_INTEGER: {
      // In 64 bits: a value at the end of the range does not wrap.
      int64_t Value = static_cast<int64_t>(pVar->GetInteger(pValues)) + Delta;
      if (Value > Limit) Value = Limit;
      // The lower bound is tested last and so wins over a negative limit: with limit -3, a value
      // of 11 becomes -3 and then 0.
      if (Value < 0) Value = 0;
      pVar->SetInteger(pValues, static_cast<int32_t>(Value));
      break;
    }
    case tQFVars::tVar::TYPE_FLOAT: {
      // Fractions survive the step unless a bound cuts them: 0.5 plus 1 is 1.5, which stays 1.5
      // under limit 2 and becomes 1.0 under limit 1.
      float Value = pVar->GetFloat(pValues) + static_cast<float>(Delta);
      if (Value > static_cast<float>(Limit)) Value = static_cast<float>(Limit);
      if (Value < 0.0f) Value = 0.0f;
      pVar->SetFloat(pValues, Value);
      break;
    }
    default:
      QFFAIL("Variable type not supported in DeltaDS()");
      return;
  }
  RefreshScreen(pCtrl, tMLScreen::UPDATE_TEXTONEFRAME);
}

tMLSelectFunc* tMLBaseControl::CreateFunction(const char* pName, tMLSelectFunc::tFnWithData pFn) {
  return tMLSelectFunc::CreateWithTexts(
      pName, pFn, "Warning creating tControlFunction when one already exists with a function pointer assigned!",
      "Failed to create tControlFunction");
}

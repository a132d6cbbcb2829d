// The functions the menu library registers itself: the built-in select
// functions and the test render function.
//
//   MLBuiltIns_Register();          // "//Menulib/FGoTo" ... "//Menulib/SetDSOnHighlight"
//   MLBuiltIns_CreateTestRender();  // "//MenuLib/TestRender"
//   DeltaDS(pCtrl, +1);             // the bound variable of a control, one up
#pragma once

#include <cstdint>

class tMLBaseControl;

// Creates the thirteen built-in select functions, in their fixed order:
// "//Menulib/FGoTo", "//Menulib/FMenu", "//Menulib/FOpen", "//Menulib/FSOpen",
// "//MenuLib/FKey", "//MenuLib/FPrev", "//MenuLib/FNext",
// "//MenuLib/FSortColumn", "//Menulib/FCloseMenu", "//Menulib/IncDS",
// "//Menulib/DecDS", "//Menulib/QuickNav", "//Menulib/SetDSOnHighlight".
void MLBuiltIns_Register();
// Creates "//MenuLib/TestRender", which outlines a control.
void MLBuiltIns_CreateTestRender();
// Adds Delta to the control's bound variable (integer or float), keeping it
// between 0 and the control's select parameter; the control's screen
// refreshes its text for one frame.  A control without a bound variable is
// left alone.
void DeltaDS(tMLBaseControl* pCtrl, int32_t Delta);

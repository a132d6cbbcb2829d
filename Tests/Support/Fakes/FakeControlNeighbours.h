// Recording fakes of what a control, a screen and the menu users call of
// parts of the menu framework that are not built yet: the highlight rules
// and a screen's highlight handling, selection and virtual cursors, the
// pop-up menus and tooltips and the control's hit tests.  Links in place
// of MLScreenHighlightPlaceholder, MLHighlightPlaceholder,
// MLControlLayoutPlaceholder, MLScreenMenusPlaceholder,
// MLScreenInteractionPlaceholder and MLControlNeighboursPlaceholder.  Every
// call appends one line
// to one log, so that tests see the order of a screen's frame.
//
//   FakeControls_Reset();
//   pCtrl->SetDisabled(true);
//   EXPECT_EQ(FakeControls_Log(), (std::vector<std::string>{"CheckHighlight -1 Play null"}));
//
// Lines: "CheckHighlight <user> <control> <move to or null>",
// "CloseToolTip",
// "ReceivedDigitalInput <screen> <user>", "CloseMenu <all> <update ds>
// <value> <no sound>", "MouseOver <screen> <user> <control or null>",
// "SetHighlight <user> <reason> <control or null> <link>", "ResetHighlight
// <user>", "EnsureVisible <control> <secondary or null> <recentre>",
// "SetCursor <user> <x> <y>", "NormalSelection <user>", "MenuSelection
// <user> <open menu>".  SetHighlight stores the highlight; a search finds
// what the test sets and no menu is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class tMLBaseControl;
class tMLScreen;

// Empty log; every control accepts the highlight.
void FakeControls_Reset();
std::vector<std::string> FakeControls_Log();
void FakeControls_ClearLog();

// The control whose GetAcceptHighlight answers false (null: every control
// accepts the highlight).
void FakeControls_SetRefusesHighlight(const tMLBaseControl* pCtrl);
// What every control's FindHighlightableControl answers (null at first).
void FakeControls_SetFirstHighlightable(tMLBaseControl* pCtrl);

// Recording fakes of what a control, a screen and the menu users call of
// parts of the menu framework that are not built yet: the highlight rules
// and a screen's highlight handling, movement, selection, shortcuts and
// virtual cursors, the pop-up menus and tooltips, the control's layout, link
// highlight, data types, text layout, boundary drawing and hit tests, and a
// table cell's sorting.  Links in place
// of MLScreenHighlightPlaceholder, MLHighlightPlaceholder,
// MLControlLayoutPlaceholder, MLScreenMenusPlaceholder,
// MLScreenInteractionPlaceholder, MLControlNeighboursPlaceholder and
// MLTablePlaceholder.  Every call appends one line
// to one log, so that tests see the order of a screen's frame.
//
//   FakeControls_Reset();
//   pCtrl->SetDisabled(true);
//   EXPECT_EQ(FakeControls_Log(), (std::vector<std::string>{"CheckHighlight -1 Play null"}));
//
// Lines: "CheckHighlight <user> <control> <move to or null>",
// "UpdateText <control>", "CalculateFormatting <control>",
// "DrawBoundary <control> <colour in hex>",
// "SetSortColumn <cell> <column> <direction>", "CloseToolTip",
// "ReceivedDigitalInput <screen> <user>", "CloseMenu <all> <update ds>
// <value> <no sound>", "MouseOver <screen> <user> <control or null>",
// "SetHighlight <user> <reason> <control or null> <link>", "ResetHighlight
// <user>", "EnsureVisible <control> <secondary or null> <recentre>",
// "CheckLink <control>", "CalcPositions <control>", "SetCursor <user>
// <x> <y>", "Movement <user>", "ShortCutsPreMove <user>", "ShortCutsPostMove
// <user>", "NormalSelection <user>", "MenuSelection <user> <open menu>",
// "Scan <control or null> <level>".  SetHighlight stores the highlight; a
// search finds what the test sets, no menu is open and Movement answers false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class tMLBaseControl;
class tMLScreen;

// Empty log; every control accepts the highlight, no
// data type, no formatting hook, no shortcut buttons.
void FakeControls_Reset();
std::vector<std::string> FakeControls_Log();
void FakeControls_ClearLog();

// The control whose GetAcceptHighlight answers false (null: every control
// accepts the highlight).
void FakeControls_SetRefusesHighlight(const tMLBaseControl* pCtrl);
// What every control's FindHighlightableControl answers (null at first).
void FakeControls_SetFirstHighlightable(tMLBaseControl* pCtrl);
// With bExists every data-type index other than 255 names a data type whose
// UpdateText records and answers bChanged; without, the registered types
// answer.
void FakeControls_SetDataType(bool bExists, bool bChanged);
// What every control's GetMinWidth answers (0 at first); each call records
// "GetMinWidth <control> '<its text>'".
void FakeControls_SetMinWidth(int16_t Width);
// A function CalculateFormatting calls after recording (null: none), standing
// for the layout that finds a text's links.
void FakeControls_SetFormattingHook(void (*pHook)(tMLBaseControl* pCtrl));
// What the next tMLScreen::GetAndZeroShortCutButtons(User) answers (once).
void FakeControls_SetShortCutButtons(int32_t User, uint32_t Buttons);

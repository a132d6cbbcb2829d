// Recording fakes of what a control, a screen and the menu users call of
// parts of the menu framework that are not built yet: a screen's highlight
// handling and refresh bookkeeping, the pop-up menus and tooltips, the
// shortcut buttons and the return from the pointer highlight, the control's
// data types, text layout, boundary drawing and hit tests, the copying of its
// animations, and a table cell's sorting.  Links in place of
// MLScreenHighlightPlaceholder, MLScreenRefreshPlaceholder,
// MLScreenMenusPlaceholder, MLScreenInteractionPlaceholder,
// MLControlNeighboursPlaceholder, MLAnimCopyPlaceholder and
// MLTablePlaceholder.
//
//   FakeControls_Reset();
//   FakeControls_SetMenusOpenAbove(2);
//   pCtrl->SetDisabled(true);
//   EXPECT_EQ(FakeControls_Log(), (std::vector<std::string>{"CheckHighlight -1 Play null"}));
//
// Lines: "CheckHighlight <user> <control> <move to or null>",
// "UpdateText <control>", "CalculateFormatting <control>",
// "DrawBoundary <control> <colour in hex>", "CopyList <control>",
// "SetSortColumn <cell> <column> <direction>", "CloseToolTip",
// "ReceivedDigitalInput <screen> <user>", "CloseMenu <all> <update ds>
// <value> <no sound>", "MouseOver <screen> <user> <control or null>".  The
// other menu operations answer as the placeholders do (no menu open).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class tMLBaseControl;
class tMLScreen;

// Empty log; no menus open above, no screen being refreshed, no data type,
// no formatting hook, no shortcut buttons.
void FakeControls_Reset();
std::vector<std::string> FakeControls_Log();
void FakeControls_ClearLog();

// What tMLScreen::GetNumberOfMenusOpenAbove answers.
void FakeControls_SetMenusOpenAbove(int32_t Count);
// What tMLScreen::GetUpdateTextAndPositionScreen answers.
void FakeControls_SetRefreshScreen(tMLScreen* pScreen);
// With bExists every data-type index other than 255 names a data type whose
// UpdateText records and answers bChanged.
void FakeControls_SetDataType(bool bExists, bool bChanged);
// A function CalculateFormatting calls after recording (null: none), standing
// for the layout that finds a text's links.
void FakeControls_SetFormattingHook(void (*pHook)(tMLBaseControl* pCtrl));
// What the next tMLScreen::GetAndZeroShortCutButtons(User) answers (once).
void FakeControls_SetShortCutButtons(int32_t User, uint32_t Buttons);

// The shared pop-up menu stack set up directly, for tests of what a screen
// does with menus already open (their drawing, selection and shortcuts).
//
//   MenuStack_Reset();                       // nothing open, every flag back
//   MenuStack_Push(pMenu, pOpener);          // index 0, opened from pOpener
//   MenuStack_CloseTo(0);                    // the stack shortened, no callback
#pragma once

#include <cstdint>

class tMLBaseControl;

// The stack, the tooltip and the keyboard's state as at start-up.
void MenuStack_Reset();
// Puts pMenu on top with pParent as its menu parent (a parent that is not
// registered in a group reads back as null) and its auto-close bit set.
void MenuStack_Push(tMLBaseControl* pMenu, tMLBaseControl* pParent);
// Keeps only the lowest Count menus.
void MenuStack_CloseTo(int32_t Count);

class tMLMenu;
class tMLScreen;
class tMLStyle;

// Reloads the root screen pScreen as the game would: the reload opens the
// asset browser, which remote 0 closes with B (let go and pressed in turn at
// each frame end).
void MenuStack_ReloadRootScreen(tMLScreen* pScreen);

// Gives pOpener a menu named pMenuName (registered in the current group) of
// Count items "<menu>_i<n>" with the select parameters 0 to Count - 1, radio
// group 1, the first checked, through a function "FMenu<menu>" of the
// built-in "//Menulib/FMenu"; pOpener shows it through the "menu" data type.
// Every control takes pStyle.
tMLMenu* MenuStack_GiveEnumMenu(tMLBaseControl* pOpener, const char* pMenuName, int32_t Count, tMLStyle* pStyle);

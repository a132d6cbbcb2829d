// The controller buttons each style shortcut listens to (tQFInput::tAction
// bits, one entry per tMLStyle::tShortCut value).
//
//   uint32_t Mask = MLShortCut_Buttons(pStyle->GetShortCut());   // 0 for none
//   if (Released & Mask) ...
//
// Each direction or button maps to the bit of the same name and each pair to
// both of its bits.  The second pad's vertical pair is crossed (DOWN2 listens
// to ACTION_UP2, UP2 to ACTION_DOWN2); the answer shortcuts follow the quiz's
// answer buttons (down, right, left, up); the analogue shortcuts and NONE
// listen to no button.
#pragma once

#include <cstdint>

#include "MenuLib/MLStyle.h"
#include "QFInput/QFInput.h"

inline constexpr uint32_t ButtonsUsedByShortcut[] = {
    0,                                                         // SHORTCUT_NONE
    tQFInput::ACTION_LEFT | tQFInput::ACTION_RIGHT,            // SHORTCUT_LR
    tQFInput::ACTION_LEFT,                                     // SHORTCUT_LEFT
    tQFInput::ACTION_RIGHT,                                    // SHORTCUT_RIGHT
    tQFInput::ACTION_UP | tQFInput::ACTION_DOWN,               // SHORTCUT_UD
    tQFInput::ACTION_DOWN,                                     // SHORTCUT_DOWN
    tQFInput::ACTION_UP,                                       // SHORTCUT_UP
    tQFInput::ACTION_BUTTON1,                                  // SHORTCUT_BUTTON1
    tQFInput::ACTION_BUTTON2,                                  // SHORTCUT_BUTTON2
    tQFInput::ACTION_BUTTON3,                                  // SHORTCUT_BUTTON3
    tQFInput::ACTION_BUTTON4,                                  // SHORTCUT_BUTTON4
    tQFInput::ACTION_BUTTON5,                                  // SHORTCUT_BUTTON5
    tQFInput::ACTION_BUTTON6,                                  // SHORTCUT_BUTTON6
    tQFInput::ACTION_BUTTON7,                                  // SHORTCUT_BUTTON7
    tQFInput::ACTION_BUTTON8,                                  // SHORTCUT_BUTTON8
    tQFInput::ACTION_WINGLEFT | tQFInput::ACTION_WINGRIGHT,    // SHORTCUT_WING
    tQFInput::ACTION_WINGLEFT,                                 // SHORTCUT_WINGLEFT
    tQFInput::ACTION_WINGRIGHT,                                // SHORTCUT_WINGRIGHT
    tQFInput::ACTION_WINGLLEFT | tQFInput::ACTION_WINGLRIGHT,  // SHORTCUT_WINGL
    tQFInput::ACTION_WINGLLEFT,                                // SHORTCUT_WINGLLEFT
    tQFInput::ACTION_WINGLRIGHT,                               // SHORTCUT_WINGLRIGHT
    tQFInput::ACTION_START,                                    // SHORTCUT_START
    tQFInput::ACTION_STOP,                                     // SHORTCUT_STOP
    tQFInput::ACTION_LEFT2 | tQFInput::ACTION_RIGHT2,          // SHORTCUT_LR2
    tQFInput::ACTION_LEFT2,                                    // SHORTCUT_LEFT2
    tQFInput::ACTION_RIGHT2,                                   // SHORTCUT_RIGHT2
    tQFInput::ACTION_UP2 | tQFInput::ACTION_DOWN2,             // SHORTCUT_UD2
    tQFInput::ACTION_UP2,                                      // SHORTCUT_DOWN2 (crossed)
    tQFInput::ACTION_DOWN2,                                    // SHORTCUT_UP2 (crossed)
    tQFInput::ACTION_SELECT,                                   // SHORTCUT_SELECT
    tQFInput::ACTION_BACK,                                     // SHORTCUT_BACK
    tQFInput::ACTION_STICK,                                    // SHORTCUT_STICK
    tQFInput::ACTION_STICK2,                                   // SHORTCUT_STICK2
    tQFInput::ACTION_WINGLEFT | tQFInput::ACTION_WINGLLEFT,    // SHORTCUT_LEFTWINGS
    tQFInput::ACTION_WINGRIGHT | tQFInput::ACTION_WINGLRIGHT,  // SHORTCUT_RIGHTWINGS
    tQFInput::ACTION_DOWN,                                     // SHORTCUT_ANSWER1
    tQFInput::ACTION_RIGHT,                                    // SHORTCUT_ANSWER2
    tQFInput::ACTION_LEFT,                                     // SHORTCUT_ANSWER3
    tQFInput::ACTION_UP,                                       // SHORTCUT_ANSWER4
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,            // SHORTCUT_ANALOGUELR ... SHORTCUT_ANALOGUEUP3
};
static_assert(sizeof(ButtonsUsedByShortcut) / sizeof(ButtonsUsedByShortcut[0]) == tMLStyle::SHORTCUT_MAX,
              "one entry per shortcut");
static_assert(tMLStyle::SHORTCUT_MAX == 55, "55 shortcuts");
static_assert(ButtonsUsedByShortcut[tMLStyle::SHORTCUT_ANSWER4] == tQFInput::ACTION_UP &&
                  ButtonsUsedByShortcut[tMLStyle::SHORTCUT_ANALOGUELR] == 0 &&
                  ButtonsUsedByShortcut[tMLStyle::SHORTCUT_STICK2] == tQFInput::ACTION_STICK2,
              "the table follows the order of tMLStyle::tShortCut");

// The buttons of a shortcut value; a value outside the table (set from code)
// counts as SHORTCUT_NONE.
inline uint32_t MLShortCut_Buttons(int32_t ShortCut) {
  return ShortCut > 0 && ShortCut < tMLStyle::SHORTCUT_MAX ? ButtonsUsedByShortcut[ShortCut] : 0;
}

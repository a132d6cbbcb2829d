// The Home-button menu driver of the console half of the screen.
//
//   MSScreenHomeMenu_SetHeap(XQMem_Heap(0));          // release build: before the start-up
//   MSScreenHomeMenu_Initialise();                    // the engine's start-up: the menu's files
//   MSScreenHomeMenu_SetActivateCallback(MayOpen, pData);
//   MSScreenHomeMenu_SetFinishedCallback(Closed, pData);
//   MSScreenHomeMenu_Poll();                          // each frame end, inside QFScreen_Ready
//
// At each frame end the poll looks for HOME held by one of the eight input
// users.  The game's activate callback may refuse: then a small refusal icon
// fades in and out at the top left instead.  Otherwise rumble stops, all
// sound pauses, the gamma goes neutral and the console layer's Home menu
// (Platform/HomeMenu.h) is shown over each frame until the player chooses:
// back to the game (sound resumes), quit (a return to the console's menu) or
// reset.  While the menu or the icon is up, MSScreenHomeMenu_IsActive is
// true, the input ports read nothing and the disc check ignores all but
// fatal errors.  The development build never opens the menu.  Main thread
// only (IsActive may be read from any thread).
#pragma once

#include <cstdint>

// Loads the menu's files from "Vantrel/HomeButton/" (once, at start-up) and
// installs the menu's draw sink.
void MSScreenHomeMenu_Initialise();
// True while the Home-button menu or its refusal icon is up.
bool MSScreenHomeMenu_IsActive();
// Once per frame end: opens the menu when asked and, while it is open,
// updates it and draws it over the frame.
void MSScreenHomeMenu_Poll();

// Asked each time the Home button would open the menu: false refuses (the
// refusal icon is drawn instead of the menu).
typedef bool (*tMSHomeMenuActivateFn)(void* pData);
// Called once the menu has closed on a choice.
typedef void (*tMSHomeMenuFinishedFn)(void* pData);
// Set (or, with null, clear) the callbacks and their data; a new one
// replaces the old.
void MSScreenHomeMenu_SetActivateCallback(tMSHomeMenuActivateFn pFn, void* pData);
void MSScreenHomeMenu_SetFinishedCallback(tMSHomeMenuFinishedFn pFn, void* pData);
// Whether the menu may open now: the activate callback's answer, true
// without one.
bool MSScreenHomeMenu_MayActivate();

#if ORBIAN_RELEASE_BUILD
// The heap bits (XQMem_Heap) of every claim of the driver: heap 1 (0x20)
// until the game sets another, before MSScreenHomeMenu_Initialise.
void MSScreenHomeMenu_SetHeap(int32_t HeapBits);
int32_t MSScreenHomeMenu_GetHeap();
#endif

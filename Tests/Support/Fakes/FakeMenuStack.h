// A recording fake of the pop-up menu stack, the tooltips and the on-screen
// keyboard, for tests of what a screen does with open menus (their refresh,
// drawing and selection).  Links in place of MLScreenMenuStackPlaceholder
// and MLKeyboardPlaceholder.  The stack itself is the
// screens' shared state (tMLScreen::m_sNumOpenMenus, m_spOpenMenus and the
// tooltip flag m_sToolTipOpen), which the fake fills; the parents are kept
// here as pointers.
//
//   FakeMenuStack_Reset();
//   FakeMenuStack_Push(pMenu, pOpener);           // menu index 0, opened from pOpener
//   FakeMenuStack_Push(pPreview, pMenu);          // index 1
//   pScreen->RenderPart2();
//   EXPECT_EQ(FakeMenuStack_Log(), (std::vector<std::string>{"GetMenuParent 0"}));
//
// Lines: "GetMenuParent <index>", "SetMenuParent <index> <control or null>",
// "OpenMenu <user> <menu> <parent> <direction> <position> <min width>
// muted|sound" (muted: m_sMuteOpenMenu set during the call), "CloseMenu
// <all> <update ds> <value> <no sound>", "ClosePreviewMenus <parent menu>
// <keep>", "AutoMenu <user> <control> <dir> <require menu> <sound or null>",
// "OpenToolTip <control>", "CloseToolTip", "KeyboardOpen <control> <action>
// <user>".  Opening and closing record only; the stack changes through Push
// and CloseTo.  AutoMenu answers what FakeMenuStack_SetAutoMenuAnswer set
// (false at first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class tMLBaseControl;

// No menu open, no tooltip, no parents, an empty log.
void FakeMenuStack_Reset();
// Puts pMenu on top of the stack with pParent as its menu parent.
void FakeMenuStack_Push(tMLBaseControl* pMenu, tMLBaseControl* pParent);
// Keeps only the lowest Count menus (a refresh that closes menus).
void FakeMenuStack_CloseTo(int32_t Count);
std::vector<std::string> FakeMenuStack_Log();
void FakeMenuStack_ClearLog();
// Whether AutoMenu reports a changed value.
void FakeMenuStack_SetAutoMenuAnswer(bool bChanged);

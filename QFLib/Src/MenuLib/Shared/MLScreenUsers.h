// What the screen's highlight, selection and hit-test code share: the range
// of menu users an operation covers, the current menu level and the one
// float-to-16-bit conversion.
//
//   int32_t First, Last;
//   if (MLScreenUsers_Range(StartUser, First, Last))      // -1: every active user
//     for (int32_t User = First; User < Last; ++User) ...
#pragma once

#include <cstdint>

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QF2D/QF2D.h"

// The number of menu users the frame serves (at most the four tables hold).
inline int32_t MLScreenUsers_Active() {
  const int32_t Active = tMenuLib::Get()->GetNumActiveUsers();
  return Active < 0 ? 0 : (Active < tMenuLib::MAXUSERS ? Active : tMenuLib::MAXUSERS);
}

// Users [First, Last) of an operation on StartUser: -1 is every active user,
// 0-3 that user alone; any other user covers none (false), so no four-entry
// table is ever indexed with it.
inline bool MLScreenUsers_Range(int32_t StartUser, int32_t& rFirst, int32_t& rLast) {
  if (StartUser == -1) {
    rFirst = 0;
    rLast = MLScreenUsers_Active();
    return true;
  }
  if (!tMenuLib::IsUser(StartUser)) return false;
  rFirst = StartUser;
  rLast = StartUser + 1;
  return true;
}

// The current menu level (0: the screen), within the per-level tables.
inline int32_t MLScreenUsers_Level() {
  const int32_t Level = tMLScreen::m_sNumOpenMenus;
  return Level < 0 ? 0 : (Level < tMLScreen::MAXLEVELS ? Level : tMLScreen::MAXLEVELS - 1);
}

// Who put a user's highlight: the pointer, or the screen after the
// pointer's control could no longer take it (it was hidden or disabled).
// Such a pointer keeps looking under itself, so a control under a still
// pointer that can take the highlight again takes it as it would under a
// moving pointer.
enum tMLPointerLead : uint8_t { POINTERLEAD_NONE, POINTERLEAD_POINTER, POINTERLEAD_DISPLACED };
inline tMLPointerLead& MLScreenUsers_PointerLead(int32_t User) {
  static tMLPointerLead s_Lead[tMenuLib::MAXUSERS] = {};
  return s_Lead[User < 0 ? 0 : (User < tMenuLib::MAXUSERS ? User : tMenuLib::MAXUSERS - 1)];
}

// Whether neither the control nor any ancestor is hidden or disabled: a
// highlight stays only on such a control.
inline bool MLScreenUsers_ShownAndEnabled(const tMLBaseControl* pCtrl) {
  for (const tMLBaseControl* p = pCtrl; p; p = p->GetParent())
    if (!p->GetVisible() || p->GetDisabled()) return false;
  return true;
}

// A float position or size in 16 bits: NaN gives 0, values are clamped.
inline int16_t MLScreenUsers_Short(float Value) { return static_cast<int16_t>(QF2D_ToInt(Value, INT16_MIN, INT16_MAX)); }

// Placeholder of the Home-button menu until it exists: it never opens.  The
// activation callback is kept and asked, so that the game's refusal can be
// seen before the menu itself exists.
#include "QFScreen/MSScreenHomeMenu.h"

namespace {
tMSHomeMenuActivateFn s_pActivateFn = nullptr;
void* s_pActivateData = nullptr;
}  // namespace

void MSScreenHomeMenu_Initialise() {}

bool MSScreenHomeMenu_IsActive() { return false; }

void MSScreenHomeMenu_Poll() {}

void MSScreenHomeMenu_SetActivateCallback(tMSHomeMenuActivateFn pFn, void* pData) {
  s_pActivateFn = pFn;
  s_pActivateData = pData;
}

bool MSScreenHomeMenu_MayActivate() { return s_pActivateFn ? s_pActivateFn(s_pActivateData) : true; }

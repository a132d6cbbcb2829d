// The factory of the 3D controls' animation controllers, which the game
// installs.
#include "MenuLib/MLAnimControlBase.h"
#include "MenuLib/MLControl3.h"

// Constant-initialised: no factory until the game installs one.
tMLControl3::tAnimCtrlFactory tMLControl3::s_pAnimCtrlFactory = nullptr;

void tMLControl3::SetAnimControllerFactory(tAnimCtrlFactory pFn) { s_pAnimCtrlFactory = pFn; }

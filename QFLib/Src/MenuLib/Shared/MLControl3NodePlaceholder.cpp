// Placeholder of the 3D control's world node until the control is built: no
// control has one.
#include "MenuLib/MLControl3.h"

tQFWorldNode_Base* tMLControl3::GetWorldNode(tMLBaseControl*) { return nullptr; }

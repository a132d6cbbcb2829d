// Placeholder of the 3D control until it is built: no control has a node
// that places it, so none is drawn in a 3D matrix of its own.
#include "MenuLib/MLControl3.h"

void tMLControl3::Initialise() {}

int32_t tMLControl3::GetControl3Node(tMLBaseControl*) { return 0; }

bool tMLControl3::GetScreenSpace(tMLBaseControl*) { return false; }

tQFWorldNode_Base* tMLControl3::GetAnimNode(tMLBaseControl*) { return nullptr; }

const msmatrix* tMLControl3::GetNegateMatrix(tMLBaseControl*) { return nullptr; }

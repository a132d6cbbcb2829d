// Placeholder of the world nodes' drawing state until the world module
// exists: hiding does nothing, and a node's world matrix is its locator's.
#include "QFWorld/QFWorld.h"

void tQFWorldNode_Base::SetHidden(bool) {}

msmatrix* tQFWorldNode_List::GetWorldMatrix() { return m_Locator.GetMatrix(); }

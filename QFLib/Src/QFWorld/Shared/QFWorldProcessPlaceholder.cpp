// Placeholder of the world pass until the module exists: processing a tree
// queues nothing, and a light list gathers no lights.
#include "QFWorld/QFWorld.h"

void tQFWorldNode_Base::ProcessWorld(qfcamera* pCamera, bool) { Process(pCamera); }

void tQFWorldNode_Base::Process(qfcamera*) {}

tQFWorldNode_LightList::tQFWorldNode_LightList(tQFWorldNode_List* pRoot) : m_pRoot(pRoot) {}

tQFWorldNode_LightList::~tQFWorldNode_LightList() {}

void tQFWorldNode_LightList::Process(qfcamera*) {}

// Placeholder of the jigsaw screen's state until the screen is built.
#include "Jigsaw/JigsawFrontend.h"

tMLControl3* tJigsawFrontend::m_pJigsawControl = nullptr;
tMLDS* tJigsawFrontend::m_pDS = nullptr;
tQFWorldNode_Base* tJigsawFrontend::m_pWorldNode = nullptr;
bool tJigsawFrontend::m_bSaveRequired = false;
bool tJigsawFrontend::m_bEnteredWithJigInProgress = false;
bool tJigsawFrontend::m_bLoadingResources = false;
void tJigsawFrontend::SetJigsawInfo() {}

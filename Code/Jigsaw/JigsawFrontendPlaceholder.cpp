// Placeholder of the jigsaw's screen start-up and movies until they are built: nothing.
#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawVideoManager.h"

void tJigsawFrontend::InitialisePreLoad() {}
void tJigsawFrontend::InitialisePostLoad() {}
void tJigsawFrontend::InitialiseFunctions() {}
tJigsawVideoManager g_JigsawVideoManager;
void tJigsawVideoManager::UpdateReleaseVideo() {}

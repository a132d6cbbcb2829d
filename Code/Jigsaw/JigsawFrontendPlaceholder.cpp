// Placeholder of the jigsaw's screen start-up, renderer and movies until they are built: nothing.
#include "Jigsaw/JigsawFrontend.h"
#include "Jigsaw/JigsawRender.h"
#include "Jigsaw/JigsawVideoManager.h"

void tJigsawFrontend::InitialisePreLoad() {}
void tJigsawFrontend::InitialisePostLoad() {}
void tJigsawFrontend::InitialiseFunctions() {}
tJigsawRender* tJigsawRender::Get() {
  static tJigsawRender s_Render;
  return &s_Render;
}
tJigsawVideoManager g_JigsawVideoManager;
void tJigsawVideoManager::UpdateReleaseVideo() {}

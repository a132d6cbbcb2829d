// Placeholder of the menu lights until they are built: one manager that adds
// no lights.
#include "Main/LightsManager.h"

void tLightsManager::CreateLights(tQFWorldNode_List*) {}

tLightsManager* GetLightsManager() {
  static tLightsManager s_Manager;
  return &s_Manager;
}

void tLightsManager::Update() {}
tQFLight* tLightsManager::GetShadowCastingLight() { return nullptr; }
tQFWorldNode_List* tLightsManager::GetFillLightNode() { return nullptr; }

// The menu lights: ambient, fill and custom lights over the menu world.  Only
// what the main cursor and the game shell use is declared so far.
#pragma once

class tQFLight;
class tQFWorldNode_List;

class tLightsManager {
 public:
  // Adds the lights that the cursor's 3D model is lit by to its node list.
  void CreateLights(tQFWorldNode_List* pCursorNode);
  // Blends the light colours; once a frame.
  void Update();
  // The light that casts the shadows, or null.
  tQFLight* GetShadowCastingLight();
  // The fill light's world node, or null.
  tQFWorldNode_List* GetFillLightNode();
};

// The lights manager (never null).
tLightsManager* GetLightsManager();

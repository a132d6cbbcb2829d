// The menu lights: ambient, fill and custom lights over the menu world.  Only
// what the main cursor uses is declared so far.
#pragma once

class tQFWorldNode_List;

class tLightsManager {
 public:
  // Adds the lights that the cursor's 3D model is lit by to its node list.
  void CreateLights(tQFWorldNode_List* pCursorNode);
};

// The lights manager (never null).
tLightsManager* GetLightsManager();

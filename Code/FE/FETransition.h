// The front end's camera transition into and out of the globe.  Only what
// the main cursor calls is declared so far.
#pragma once

class tFETransition {
 public:
  // Once, after the start-up loads.
  void Initialise();
  // Advances the globe transition; the main cursor calls it once a frame
  // after its own update.
  void Update();
};

extern tFETransition g_FETransition;

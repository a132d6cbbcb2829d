// The quiz globe screen.  Only what the game's start-up and the quiz engine
// call is declared so far.
#pragma once

class tScreenQuizGlobe {
 public:
  // The screen waits for the camera transition that brings it in.
  static void SetWaitingForGlobeTransition();
  // Its set-up once the screen files are loaded.
  static void InitialisePostLoad();
};

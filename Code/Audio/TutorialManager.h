// The tutorial narration manager: the narration sequences of
// "Sound/Tutorial_Narration_Sequences.xml" and the narration queue.  Only
// what the sound manager calls is declared so far; the sound manager holds
// the one instance as its static member.
#pragma once

class tTutorialManager {
 public:
  // Once, when the sound manager starts; true when the manager is ready.
  bool Initialise();
  // Reads the narration sequences (loading thread); false when they could
  // not be read.
  bool LoadXML();
  // Once a frame from the sound manager's poll: starts and retires queued
  // narration.
  void UpdateNarrationQueue();
};

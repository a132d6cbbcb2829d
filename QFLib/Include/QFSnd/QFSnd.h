// The sound interface.
#pragma once

class tQFSnd {
 public:
  // True once the sound interface exists.
  static bool Created();
  // The sound interface, created on the first call.
  static tQFSnd* Get();
  virtual ~tQFSnd() = default;
  // Pauses (true) or resumes every sound of an effect, or every sound (null).
  virtual void PauseAll(const char* pEffect, bool bPause) = 0;
};

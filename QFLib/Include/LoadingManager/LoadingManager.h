// The background loading manager.
#pragma once

class tLoadingManager {
 public:
  // On the loading thread, waits while loading is suspended; elsewhere it
  // returns at once.  File functions call it before touching the disc.
  static void LoadingSuspendedCheck();
};

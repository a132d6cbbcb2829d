// The asset browser's asset types.
#pragma once

class tQFAssetDebug {
 public:
  // Registers the browser's asset types.
  static void Initialise();
};

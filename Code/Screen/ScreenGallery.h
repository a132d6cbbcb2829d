// The gallery screen.  Only what the cursors read is declared so far.
#pragma once

class tScreenGallery {
 public:
  // The gallery is in its selection mode (the cursors hide).
  static bool IsInSelectionMode();
};

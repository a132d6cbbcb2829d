// One jigsaw's pieces.  Only what the progression calls is declared so far.
#pragma once

class JigsawLogic {
 public:
  // Unlocks the missing piece with the lowest index; false when none is
  // missing.
  bool UnlockAPiece();
};

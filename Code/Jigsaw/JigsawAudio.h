// The jigsaw's sound events.
//
//   JigsawAudio::PlaySound(JigsawAudio::jsPieceClick);
#pragma once

// Maps a jigsaw event to its sound through one static call, so callers need no object and no sound
// names.
class JigsawAudio {
 public:
  enum JigsawSoundEvent {
    jsPiecePickup = 0,
    jsPieceDrop = 1,
    jsPieceClick = 2,
    jsPieceHitFloor = 3,
    jsPieceDropDenied = 4,
    jsJigsawComplete = 5,
    jsSelectLockedJigsaw = 6,
    jsScatterPieces = 7,
  };
  static void PlaySound(JigsawSoundEvent Event);
};

extern JigsawAudio g_JigsawAudio;

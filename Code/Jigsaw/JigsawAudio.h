// The jigsaw's sound events, each played by its name through the sound
// manager (nothing while the manager has not been made).
//
//   JigsawAudio::PlaySound(JigsawAudio::jsPieceClick);   // "UI_GENERIC_JIGSAW_PIECE#"
//
// A piece landing on the table sounds "UI_GENERIC_WOODENFALL#", half the time
// (the engine's generator drawing 0 of 2) after the scatter sound.  The
// release build instead keeps up to five landing sounds of its own, each one
// of five names drawn at random, and plays none while all five still sound.
// A dropped piece refused, a locked jigsaw chosen and the scatter itself are
// silent.
#pragma once

#include <cstdint>

class tSoundEntity;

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

  // Every name played is also handed to the trace (null: none), whether or
  // not the sound manager exists.
  typedef void (*tSoundTrace)(const char* pName);
  static void SetSoundTrace(tSoundTrace pTrace) { s_pSoundTrace = pTrace; }

#if ORBIAN_RELEASE_BUILD
  static constexpr int32_t NUM_FLOOR_HIT_SOUNDS = 5;
  // The landing sounds still held (those that have finished are let go first).
  static int32_t CountFloorHitSounds();
#endif

 private:
  static tSoundEntity* Play(const char* pName, bool bKeep);
  static tSoundTrace s_pSoundTrace;
#if ORBIAN_RELEASE_BUILD
  static void PlayFloorHit();
  static void FreeFinishedFloorHits();
  static tSoundEntity* s_pFloorHit[NUM_FLOOR_HIT_SOUNDS];
#endif
};

extern JigsawAudio g_JigsawAudio;

/*
 * Turns jigsaw events into sound names and hands them to the sound manager. PlaySound picks the
 * name and Play makes the one call to the manager. In release builds a floor hit goes through a
 * small table of kept entities instead, which limits how many such sounds run at once; its slots
 * are freed lazily, at the next hit or count.
 */
#include "Jigsaw/JigsawAudio.h"

#include "Audio/SoundEntity.h"
#include "Audio/SoundManager.h"
#include "QFMaths/QFAlgebra.h"

JigsawAudio g_JigsawAudio;
JigsawAudio::tSoundTrace JigsawAudio::s_pSoundTrace = nullptr;
#if ORBIAN_RELEASE_BUILD
tSoundEntity* JigsawAudio::s_pFloorHit[NUM_FLOOR_HIT_SOUNDS] = {};
#endif

namespace {
constexpr const char* PICKUP = "UI_PUZZLE_JIGSAW_PICKUP#";
constexpr const char* DROP = "UI_PUZZLE_JIGSAW_DROP#";
constexpr const char* CLICK = "UI_GENERIC_JIGSAW_PIECE#";
constexpr const char* SCATTER = "UI_PUZZLE_JIGSAW_SCATTER_PIECES#";
constexpr const char* WOODENFALL = "UI_GENERIC_WOODENFALL#";
constexpr const char* COMPLETE = "UI_PUZZLE_JIGSAW_COMPLETE#";
#if ORBIAN_RELEASE_BUILD
constexpr const char* FLOOR_HITS[JigsawAudio::NUM_FLOOR_HIT_SOUNDS] = {
    "UI_GENERIC_COIN_DROP_3#", "UI_GENERIC_COIN_DROP_4#", "UI_GENERIC_COIN_DROP_6#", WOODENFALL, SCATTER};
#endif
}  // namespace

// The trace hears the name before the manager is looked up, so it also reports sounds that cannot
// play. Without a manager the result is null.
tSoundEntity* JigsawAudio::Play(const char* pName, bool bKeep) {
  if (s_pSoundTrace) s_pSoundTrace(pName);
  tSoundManager* pSM = tSoundManager::GetIfCreated();
  return pSM ? pSM->PlaySound(pName, false, bKeep) : nullptr;
}

void JigsawAudio::PlaySound(JigsawSoundEvent Event) {
  switch (Event) {
    case jsPiecePickup:
      Play(PICKUP, false);
      break;
    case jsPieceDrop:
      Play(DROP, false);
      break;
    case jsPieceClick:
      Play(CLICK, false);
      break;
    case jsPieceHitFloor:
#if ORBIAN_RELEASE_BUILD
      PlayFloorHit();
#else
      if (QFAlgebra_Rnd(2) == 0) Play(SCATTER, false);
      Play(WOODENFALL, false);
#endif
      break;
    case jsJigsawComplete:
      Play(COMPLETE, false);
      break;
    // These events are silent on purpose of the switch: they are listed so that no enumerator is
    // left out.
    case jsPieceDropDenied:
    case jsSelectLockedJigsaw:
    case jsScatterPieces:
      break;
  }
}

#if ORBIAN_RELEASE_BUILD
void JigsawAudio::FreeFinishedFloorHits() {
  for (tSoundEntity*& rpSE : s_pFloorHit) {
    if (rpSE && rpSE->GetFinished(false)) {
      rpSE->Reset();
      rpSE = nullptr;
    }
  }
}

int32_t JigsawAudio::CountFloorHitSounds() {
  FreeFinishedFloorHits();
  int32_t Count = 0;
  for (tSoundEntity* pSE : s_pFloorHit) Count += pSE ? 1 : 0;
  return Count;
}

// Takes the first empty slot. With all slots still sounding the hit is dropped, and a null from
// Play leaves the slot empty for the next hit.
void JigsawAudio::PlayFloorHit() {
  FreeFinishedFloorHits();
  for (tSoundEntity*& rpSE : s_pFloorHit) {
    if (rpSE) continue;
    // The entity is kept (never given back by the manager's poll) so that
    // the slot knows when it has finished.
    rpSE = Play(FLOOR_HITS[QFAlgebra_Rnd(NUM_FLOOR_HIT_SOUNDS)], true);
    return;
  }
}
#endif

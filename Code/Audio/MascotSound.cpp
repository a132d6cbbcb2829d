// The mascot's croaks.
#include "Audio/MascotSound.h"

#include <cstdio>

#include "Audio/SoundManager.h"
#include "QFMaths/QFAlgebra.h"
#include "Util/Units.h"

namespace {
constexpr float COUNTDOWN_MS = 10000.0f;
constexpr float COUNTDOWN_SPREAD_MS = 9500.0f;
}  // namespace

tMascotSound::tMascotSound() : m_fCountDown(COUNTDOWN_MS), m_pCroakVoice(nullptr), m_bEnabled(false), m_sTeamIndex(-1) {}

void tMascotSound::ResetCountdown() { m_fCountDown = COUNTDOWN_MS - QFAlgebra_RndF(COUNTDOWN_SPREAD_MS); }

void tMascotSound::AmbienceActive(bool bEnabled) {
  m_bEnabled = bEnabled;
  ResetCountdown();
}

void tMascotSound::TriggerCroak(qfvector*) {
  // A finished croak is still held here, so it is reset before the pointer is replaced. One that
  // still plays returns without touching the countdown, so Update asks again on its next call.
  if (m_pCroakVoice) {
    if (!m_pCroakVoice->RunFinishedCheck(false)) return;
    m_pCroakVoice->Reset();
    m_pCroakVoice = nullptr;
  }
  char Name[tSoundManager::MAX_EFFECT_NAME];
  if (m_sTeamIndex >= 0)
    std::snprintf(Name, sizeof(Name), "MASCOT_RIBBIT_%d#", static_cast<int>(m_sTeamIndex) + 1);
  else
    std::snprintf(Name, sizeof(Name), "MASCOT_RIBBIT#");
  tSoundManager* pSM = tSoundManager::Get();
  if (pSM) m_pCroakVoice = pSM->PlaySound(Name, false, true);
  // Restarted even when no voice was obtained, so that a failed croak waits a full countdown too.
  ResetCountdown();
}

void tMascotSound::Update() {
  if (m_bEnabled) m_fCountDown -= g_fFrameTime;
  if (m_pCroakVoice && m_pCroakVoice->RunFinishedCheck(false)) {
    m_pCroakVoice->Reset();
    m_pCroakVoice = nullptr;
  }
  // Not guarded by m_bEnabled: while disabled the countdown stands still above 0, because
  // AmbienceActive has just refilled it.
  if (m_fCountDown <= 0.0f) TriggerCroak(nullptr);
}

#if ORBIAN_RELEASE_BUILD
void tMascotSound::Release() {
  if (!m_pCroakVoice) return;
  // No Reset here: without the flag, the sound manager's poll takes the entity back.
  m_pCroakVoice->RemoveFlag(tSoundEntity::SE_NO_AUTO_RESET);
  m_pCroakVoice = nullptr;
}
#endif

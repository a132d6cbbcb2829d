// The sound entity.
#include "Audio/SoundEntity.h"

#include "QFDebug/QFDebug.h"
#include "QFSnd/QFSndHandle.h"

// Wraps one sound handle in a pooled record and tracks whether it was started, stopped, faded or
// chained. Use takes the record out of the pool with a handle, Start and Stop each act once, and
// Reset releases the handle and frees the record. Calls that need a handle do nothing without one,
// and such an entity counts as finished.
tSoundEntity::tSoundEntity() : m_pHandle(nullptr) { Reset(); }

void tSoundEntity::Use(tQFSnd_Handle* pHandle) {
#if ORBIAN_RELEASE_BUILD
  Reset();
#endif
  // Must follow Reset, which marks the entity free again.
  m_bFree = false;
  m_pHandle = pHandle;
}

void tSoundEntity::ClearPlayState() {
  m_bAutomateStop = false;
  m_bChained = false;
  m_pChainedTo = nullptr;
  m_pChainedBy = nullptr;
  m_fAutomateStopTime = 0.0f;
  m_iAutomateStopType = tQFSnd::AUTOMATION_LIN;
  m_bStarted = false;
  m_bStopped = false;
}

void tSoundEntity::Reset() {
  ClearPlayState();
  m_bFree = true;
  if (m_pHandle) m_pHandle->Release();
  // Cleared so that a second Reset cannot release the same handle twice.
  m_pHandle = nullptr;
  m_iSEFlags = 0;
}

void tSoundEntity::SetChain(tSoundEntity* pChainedTo, tSoundEntity* pChainedBy) {
  m_pChainedTo = pChainedTo;
  m_pChainedBy = pChainedBy;
  m_bChained = pChainedTo || pChainedBy;
}

void tSoundEntity::Start() {
  if (!m_pHandle || m_bStarted) return;
  // Set before the chain is followed, so entities that point at each other cannot recurse
  // endlessly.
  m_bStarted = true;
  if (!m_bChained) {
    m_pHandle->Start();
    return;
  }
  if (m_pChainedTo) {
    if (m_pChainedTo->m_pHandle) m_pChainedTo->m_pHandle->QueueSound(m_pHandle);
  } else if (m_pChainedBy) {
    // Starting the follower queues its handle behind this one, provided its own chain points back
    // here.
    m_pChainedBy->Start();
  } else {
    QFFAIL("SOUND ERROR: Chained entity has no chain!");
  }
}

void tSoundEntity::Stop() {
  if (m_bStopped) return;
  m_bStopped = true;
  if (!m_pHandle) return;
  if (m_bAutomateStop) {
    // A fade that ends in the handle's own stop.
    m_pHandle->ClearAutomation();
    // With a stop time of 500, volume reaches 0 and STOP fires at the same 500, so the cut falls
    // on silence.
    m_pHandle->AddAutomationPoint("VOL", 0.0f, m_fAutomateStopTime, m_iAutomateStopType);
    m_pHandle->AddAutomationPoint("STOP", 0.0f, m_fAutomateStopTime, tQFSnd::AUTOMATION_LIN);
  } else {
    m_pHandle->Stop(0);
  }
}

void tSoundEntity::SetAutomateStop(bool bOn, float fTime, tQFSnd::tAutomationType iType) {
  m_bAutomateStop = bOn;
  m_fAutomateStopTime = fTime;
  m_iAutomateStopType = iType;
}

void tSoundEntity::SetPosition(qfvector* pPosition) {
  if (m_pHandle) m_pHandle->SetPosition(pPosition);
}

void tSoundEntity::SetPitchShiftSemiTone(float fPitch) {
  if (m_pHandle) m_pHandle->SetAttribute("PITCH", fPitch);
}

bool tSoundEntity::GetIsReady() const { return m_pHandle && m_pHandle->GetState() == tQFSnd::READY; }

bool tSoundEntity::GetIsPlaying() const {
  if (!m_pHandle) return false;
  const tQFSnd::tState State = m_pHandle->GetState();
  return State == tQFSnd::PLAYING || State == tQFSnd::SPOOLING;
}

// A stopped entity counts as finished even while its fade still sounds; pass bIgnoreStop to wait
// for the handle's own end.
bool tSoundEntity::RunFinishedCheck(bool bIgnoreStop) const {
  if (!m_pHandle) return true;
  if (!bIgnoreStop && m_bStopped) return true;
  const tQFSnd::tState State = m_pHandle->GetState();
  return State == tQFSnd::FINISHED || State == tQFSnd::INTERRUPTED;
}

bool tSoundEntity::GetFinished(bool bIgnoreStop) {
  // The poll gives such an entity back as soon as it ends: the caller may be
  // looking at a record that already plays somebody else's sound.
  QFASSERT(!m_bStarted || GetFlagSet(SE_NO_AUTO_RESET),
           "SOUND ERROR: Calling GetFinished() on a SE without the flag SE_NO_AUTO_RESET set is dangerous.");
  return RunFinishedCheck(bIgnoreStop);
}

void tSoundEntity::SetFlag(uint32_t Flag) {
  if (!GetFlagSet(Flag)) m_iSEFlags |= Flag;
}

void tSoundEntity::RemoveFlag(uint32_t Flag) {
  if (GetFlagSet(Flag)) m_iSEFlags &= ~Flag;
}

#if ORBIAN_RELEASE_BUILD
void tSoundEntity::Reuse(bool bFlags) {
  if (!m_pHandle) return;
  if (!tQFSnd::Get()->ReuseHandle(m_pHandle, bFlags ? 1u : 0u)) {
    // The handle was released and its effect is gone: nothing is left to hold.
    m_pHandle = nullptr;
    return;
  }
  // Lets Start and Stop act again; any chain is dropped, while SE flags and ownership stay.
  ClearPlayState();
}
#endif

// A sound entity: one named sound of the sound manager, wrapping one handle
// of the engine's sound interface (or none, when its effect is not loaded).
//
//   tSoundEntity* pSE = tSoundManager::Get()->PlaySound("UI_GENERIC_NEXT_VERT#", false, true);
//   if (pSE && pSE->GetFinished(false)) pSE->Reset();     // an owned entity goes back to the pool
//
// The sound manager keeps 256 of them in static storage and lends them out.
// An entity without SE_NO_AUTO_RESET is given back by the manager's poll once
// it has ended (finished, interrupted or stopped), so its pointer must not be
// kept past that frame; with the flag the caller owns it until its Reset.
// Main thread only.
#pragma once

#include <cstdint>

#include "QFSnd/QFSnd.h"

class tQFSnd_Handle;
struct qfvector;

class tSoundEntity {
 public:
  enum SE_FLAGS : uint32_t {
    SE_AUTOSTART_WHEN_READY = 0x1,  // the manager's poll starts it once its handle is ready
    SE_NO_AUTO_RESET = 0x2,         // the caller owns it: the poll never gives it back
  };
  // The content database's name for the same bits.
  typedef SE_FLAGS tFlags;

  // A free entity: Reset without a handle to release.
  tSoundEntity();

  bool IsFree() const { return m_bFree; }
  // Takes the entity out of the pool with pHandle, which may be null.  The
  // release build resets the whole entity first (releasing a handle it still
  // held).
  void Use(tQFSnd_Handle* pHandle);
  void SetHandle(tQFSnd_Handle* pHandle) { m_pHandle = pHandle; }
  tQFSnd_Handle* GetHandle() const { return m_pHandle; }
  // Has a handle.
  bool GetIsValid() const { return m_pHandle != nullptr; }
  // Back to the pool: the handle is released, flags and state cleared.
  void Reset();
  // Starts the handle once (chained entities start through their chain).
  void Start();
  // The first call stops the sound: at once, or with the automated stop set
  // by SetAutomateStop as a fade that stops itself.  The entity stays taken.
  void Stop();
  bool Started() const { return m_bStarted; }
  bool Stopped() const { return m_bStopped; }
  void SetPosition(qfvector* pPosition);
  // The handle's "PITCH" in semitones.
  void SetPitchShiftSemiTone(float fPitch);
  // Has a handle in state READY.
  bool GetIsReady() const;
  // Has a handle in state PLAYING or SPOOLING.
  bool GetIsPlaying() const;
  // As RunFinishedCheck, with a warning for an entity that the poll may give
  // back at any time (started, without SE_NO_AUTO_RESET).
  bool GetFinished(bool bIgnoreStop);
  // True without a handle, when stopped (unless bIgnoreStop), or when the
  // handle is FINISHED or INTERRUPTED.
  bool RunFinishedCheck(bool bIgnoreStop) const;
  // One SE_FLAGS bit each.
  void SetFlag(uint32_t Flag);
  void RemoveFlag(uint32_t Flag);
  bool GetFlagSet(uint32_t Flag) const { return (m_iSEFlags & Flag) != 0; }
  uint32_t GetFlags() const { return m_iSEFlags; }
  // The fade that Stop uses: fTime milliseconds with the curve iType.
  void SetAutomateStop(bool bOn, float fTime, tQFSnd::tAutomationType iType);
  bool GetAutomateStop() const { return m_bAutomateStop; }
  float GetAutomateStopTime() const { return m_fAutomateStopTime; }
  tQFSnd::tAutomationType GetAutomateStopType() const { return m_iAutomateStopType; }
  // Chains: this entity's handle queued behind pTo's (no caller sets one).
  void SetChain(tSoundEntity* pChainedTo, tSoundEntity* pChainedBy);
#if ORBIAN_RELEASE_BUILD
  // Re-arms the handle for another play of its effect on the same handle
  // (flags: the claim flags, 1 to loop) and clears the started, stopped and
  // automated-stop state.  A handle whose effect is gone is forgotten.
  void Reuse(bool bFlags);
  // Counts as started without starting the handle: for a handle that starts
  // itself later through its automation.
  void SetStarted() { m_bStarted = true; }
#endif

 private:
  // Chain, automated stop, started and stopped back to their start values.
  void ClearPlayState();

  bool m_bFree;
  tQFSnd_Handle* m_pHandle;
  uint32_t m_iSEFlags;
  bool m_bStarted;
  bool m_bStopped;
  bool m_bAutomateStop;
  bool m_bChained;
  tSoundEntity* m_pChainedTo;
  tSoundEntity* m_pChainedBy;
  float m_fAutomateStopTime;
  tQFSnd::tAutomationType m_iAutomateStopType;
};

// The mascot's croaks: now and then while enabled (every 0.5 to 10 s), and
// when asked.
//
//   tMascotSound Sound;                 // owned by the mascot
//   Sound.SetOwner(2);                  // croaks "MASCOT_RIBBIT_3#"
//   Sound.AmbienceActive(true);
//   Sound.Update();                     // once a frame
//
// Main thread only.
#pragma once

#include <cstdint>

class tSoundEntity;
struct qfvector;

class tMascotSound {
 public:
  // Disabled, no owner, no croak; the first countdown is 10,000 ms.
  tMascotSound();

  // 10,000 ms less a random part below 9,500 ms.
  void ResetCountdown();
  void AmbienceActive(bool bEnabled);
  // The team the mascot stands for, −1 for none.
  void SetOwner(int32_t TeamIndex) { m_sTeamIndex = TeamIndex; }
  // Croaks unless a croak plays (the position is not used).
  void TriggerCroak(qfvector* pPosition);
  void Update();
#if ORBIAN_RELEASE_BUILD
  // Gives the croak's entity back to the pool (the mascot's destruction).
  void Release();
#endif

  float GetCountDown() const { return m_fCountDown; }
  tSoundEntity* GetCroak() const { return m_pCroakVoice; }
  bool GetEnabled() const { return m_bEnabled; }

 private:
  float m_fCountDown;
  tSoundEntity* m_pCroakVoice;
  bool m_bEnabled;
  int32_t m_sTeamIndex;
};

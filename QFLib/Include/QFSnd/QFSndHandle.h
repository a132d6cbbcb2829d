// Sound handles, and the interfaces a back-end module implements.
//
//   tQFSnd_Handle* pHandle = tQFSnd::Get()->Claim("ENGINE", 1.0f, tQFSnd::CLAIM_START);
//   pHandle->AddAutomationPoint("VOL", 0.0f, 2000.0f, tQFSnd::AUTOMATION_LIN);  // fade out over 2 s
//   pHandle->AddAutomationPoint("STOP", 0.0f, 2000.0f, tQFSnd::AUTOMATION_LIN); // then stop
//   qfvector Where(10.0f, 0.0f, 0.0f);
//   pHandle->SetPosition(&Where);             // panned and attenuated by the generic 3D model
//   pHandle->Release();
//
// A handle binds an effect to one module voice (tQFSnd_ModHandle).  It keeps
// the wanted and the last sent value of each variable slot, sends the changed
// ones (flag QFSND_VAR_TOMODULE) and the effective volume, runs automation
// (value fades and timed keywords) and the generic 3D model.  Handles are
// driven from the main thread; the device threads only read the repeat and 3D
// flags.
#pragma once

#include <atomic>
#include <cstdint>

#include "QFSnd/QFSnd.h"
#include "QFSnd/QFSndData.h"

typedef void (*tQFSnd_StatusCallBack)(tQFSnd_Handle* pHandle, tQFSnd::tState State);

class tQFSnd_Handle {
 public:
  virtual bool GetAttribute(const char* pName, float* pValue) = 0;
  virtual tQFSnd::tError SetAttribute(const char* pName, float Value) = 0;
  virtual void Pause(bool Pause) = 0;
  virtual void Stop(int32_t FadeTime) = 0;
  virtual void Start() = 0;
  virtual void Release() = 0;
  virtual tQFSnd::tState GetState() = 0;
  virtual void SetStatusCallBack(tQFSnd_StatusCallBack pCallBack) = 0;
  virtual void SetPosition(qfvector* pPosition) = 0;
  virtual void SetVelocity(qfvector* pVelocity) = 0;
  virtual void QueueSound(tQFSnd_Handle* pHandle) = 0;
  virtual const char* GetStateString() = 0;
  virtual bool GetRepeat() { return false; }
  virtual uint32_t GetStartTime() { return m_uStartTime; }
  virtual bool IsValid() = 0;
  virtual void AddAutomationPoint(const char* pVariable, float fValue, float fTimeMS,
                                  tQFSnd::tAutomationType iType) = 0;
  virtual void ClearAutomation() = 0;
  virtual ~tQFSnd_Handle() {}

  uint32_t m_uStartTime = 0;  // QFSys_GetTime at the last Start
};

// One automation point (claimed with 128-byte alignment).
struct tQFSnd_AutoPoint {
  char cVariable[32];  // a variable or a keyword, at most 31 characters
  float fPointValue;
  // Milliseconds after its chain's base (see tQFSnd_IHandle): the clock's
  // 32-bit count itself would lose precision as a float after a few hours.
  float fTimeStamp;
  tQFSnd_AutoPoint* pNext;
  tQFSnd_AutoPoint* pPrev;
  tQFSnd::tAutomationType iType;
};

// A module voice.
class tQFSnd_ModHandle {
 public:
  virtual void Start() = 0;
  virtual void Release() = 0;
  virtual void Stop(int32_t FadeTime) = 0;
  virtual void Pause(bool Pause) = 0;
  virtual tQFSnd::tState GetState() = 0;
  virtual void SetAttribute(int32_t ID, float Value) = 0;
  virtual void BatchAttributes() = 0;
  virtual void CloseBatchAttributes() = 0;
  virtual void SetStereoPan(float Pan) {}
  virtual void Update3D(qfvector& rPosition, qfvector& rVelocity) {}
  virtual void ClaimResources() {}

  tQFSnd_IHandle* m_pHandle = nullptr;

 protected:
  ~tQFSnd_ModHandle() {}
};

// A loaded effect of a module.
class tQFSnd_ModEffect {
 public:
  // A voice for the handle, or null when none is free.
  virtual tQFSnd_ModHandle* ClaimSound(tQFSnd_IHandle* pHandle) = 0;
  virtual bool IsFileAvailable() { return true; }
  virtual void Release() = 0;
  virtual ~tQFSnd_ModEffect() {}
};

// A module per kind of effect file.
class tQFSnd_Module {
 public:
  explicit tQFSnd_Module(int32_t ID) : m_ID(ID) {}
  virtual ~tQFSnd_Module() {}
  // Reserves Count blocks of Size bytes ahead of use (the base: nothing).
  virtual void Preallocate(uint32_t Count, uint32_t Size) {}
  virtual void Poll() {}
  // Loads one effect of a block (the block file's name, the effect's index);
  // null abandons the block.
  virtual tQFSnd_ModEffect* Load(tQFSnd_Effect* pEffect, const char* pFile, int32_t Index) = 0;
  virtual int32_t EstimateLoad(tQFSnd_Effect* pEffect) { return 1; }
  virtual void EndEstimateLoad() {}
  virtual void CollectGarbage() {}

  int32_t m_ID;
  tQFSnd_Module* m_pNext = nullptr;
};

class tQFSnd_IHandle : public tQFSnd_Handle {
 public:
  tQFSnd_IHandle();
  ~tQFSnd_IHandle() override;

  bool GetAttribute(const char* pName, float* pValue) override;
  tQFSnd::tError SetAttribute(const char* pName, float Value) override;
  void Pause(bool Pause) override;
  void Stop(int32_t FadeTime) override;
  void Start() override;
  void Release() override;
  tQFSnd::tState GetState() override;
  void SetStatusCallBack(tQFSnd_StatusCallBack pCallBack) override { m_pStatusCallBack = pCallBack; }
  void SetPosition(qfvector* pPosition) override;
  void SetVelocity(qfvector* pVelocity) override;
  void QueueSound(tQFSnd_Handle* pHandle) override;
  const char* GetStateString() override;
  bool GetRepeat() override { return m_Repeat.load(std::memory_order_relaxed); }
  bool IsValid() override { return m_pModHandle != nullptr; }
  void AddAutomationPoint(const char* pVariable, float fValue, float fTimeMS, tQFSnd::tAutomationType iType) override;
  void ClearAutomation() override;

  void Initialise(tQFSnd_Effect* pEffect, float Volume, uint32_t Flags);
  bool IsUsed() const { return m_pModHandle != nullptr; }
  tQFSnd_Effect* GetEffect() const { return m_pEffect; }
  void PassVarsToModule();
  void UpdateAutomation();
  void Update3D(tQFSnd_Listener* pListener);
  bool Get3DFlag() const { return m_3DPosition.load(std::memory_order_relaxed); }
  void MarkVarsChanged() { m_VarsChanged = true; }

  // The text of a state ("ERROR" outside 0..6).
  static const char* StateString(int32_t State);

  // The live volumes of the 16 global channels; outside 0..15: 0.0 and
  // ERR_VALUEOUTOFRANGE.
  static float GetGlobalVolume(int32_t Channel);
  static tQFSnd::tError SetGlobalVolume(int32_t Channel, float Volume);
  static float m_GlobalVolumes[tQFSnd::NUM_CHANNELS];

  tQFSnd_AutoPoint* m_pAutomationPoints = nullptr;
  uint32_t m_nAutomationPoints = 0;
  tQFSnd_AutoPoint* m_pAutomationKeys = nullptr;
  uint32_t m_nAutomationKeys = 0;
  // The clock readings the two chains count their stamps from.
  uint32_t m_PointsBase = 0;
  uint32_t m_KeysBase = 0;
  tQFSnd_StatusCallBack m_pStatusCallBack = nullptr;
  float m_Vol = -1.0f;
  float m_3DVol = 1.0f;
  qfvector m_Position{0.0f, 0.0f, 0.0f};
  qfvector m_Velocity{0.0f, 0.0f, 0.0f};
  tQFSnd_ModHandle* m_pModHandle = nullptr;
  tQFSnd_Effect* m_pEffect = nullptr;
  int32_t m_3DPan = 128;
  tQFSnd_IHandle* m_pNext = nullptr;
  tQFSnd_IHandle* m_pPrev = nullptr;
  float m_CurValues[QFSND_MAX_SLOTS] = {};
  float m_NewValues[QFSND_MAX_SLOTS] = {};
  bool m_VarsChanged = false;
  bool m_3DVarsChanged = false;
  std::atomic<bool> m_Repeat{false};
  std::atomic<bool> m_3DPosition{false};
  bool m_UseGeneric3D = false;
  bool m_QueueTriggered = false;

 private:
  // The slot a found variable writes, or −1.
  int32_t SlotOf(const char* pName, tQFSnd_Variable*& rpVar);
  float EffectiveVolume();
  void SendVolume();
  void FreeChain(tQFSnd_AutoPoint*& rpHead, uint32_t& rCount);
};

// A float taken to an integer, saturating (NaN: −1).
int32_t QFSnd_FloatToInt(float Value);

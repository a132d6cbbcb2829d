// The sound interface: the engine's one entry to sound.
//
//   tQFSnd* pSnd = tQFSnd::Get();                         // created on first use
//   tQFSnd_Block* pBlock = pSnd->LoadSoundBlock("Sound/Menu");   // "Sound/Menu.EID"
//   tQFSnd_Handle* pHandle = pSnd->Claim("UI_CLICK", 1.0f, tQFSnd::CLAIM_START);
//   if (pHandle) pHandle->SetAttribute("VOL", 0.5f);       // callers test the handle
//   pSnd->Play("MUSIC_TITLE#", 1.0f, tQFSnd::CLAIM_START); // '#': one variant at random
//   pSnd->Poll();                                          // once a frame, main thread
//   delete pBlock;                                         // unloads it
//
// A sound is an effect: a named record of a loaded sound block whose type,
// from the sound definition file, names the module that plays it.  Claiming
// an effect gives one of 256 handles, which carries the effect's variables
// and drives one module voice.  When the console sound device cannot be made,
// Get() hands out a silent device, so callers never test for sound.
//
// The manager takes no lock of its own: it runs on the main thread, except
// LoadSoundBlock, which the game runs on the loading thread while the main
// thread looks effects up (a block is published whole, see RegisterEID).
#pragma once

#include <atomic>
#include <cstdint>

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFSys/QFSys.h"

class tQFSnd_Handle;
class tQFSnd_IHandle;
class tQFSnd_Block;
class tQFSnd_EIDHeader;
class tQFSnd_Module;
class tQFSnd_Platform;
struct tQFSnd_Effect;
struct tQFSnd_QFFHeader;

// The progress of the block load under way (g_QFCB_SoundLoadingProgress).
struct tQFSnd_Progress {
  int32_t m_FileIndex;      // effects loaded so far
  int32_t m_NumFiles;       // effects the modules expect to load
  int32_t m_PercentOfFile;  // progress within the file being read
};

struct tQFSnd_Listener {
  msmatrix m_Matrix;           // the listener's world matrix
  msmatrix m_WorldToListener;  // its inverse
  qfvector m_Velocity;
  int32_t m_Active;  // 1 while a matrix is set
};

class tQFSnd {
 public:
  enum tState : int32_t {
    WAITING = 0,
    BUFFERING = 1,
    READY = 2,
    SPOOLING = 3,
    PLAYING = 4,
    FINISHED = 5,
    INTERRUPTED = 6,
  };
  enum tAutomationType : int32_t { AUTOMATION_EXP = 0, AUTOMATION_LIN = 1 };
  enum tError : int32_t {
    ERR_OK = 0,
    ERR_VARREADONLY = 1,
    ERR_VARNOTFOUND = 2,
    ERR_UNSUPPORTEDMODE = 3,
    ERR_VALUEOUTOFRANGE = 4,
  };
  // Claim flags.
  enum : uint32_t {
    CLAIM_REPEAT = 1,  // the handle restarts whenever it finishes
    CLAIM_START = 2,   // start at once
  };
  static constexpr int32_t NUM_CHANNELS = 16;
  static constexpr int32_t NUM_HANDLES = 256;
  static constexpr int32_t NUM_LISTENERS = 4;

  // The singleton, created on the first call (main thread).
  static tQFSnd* Get();
  // Whether it exists.
  static bool Created();

  // Virtual operations in slot order (the development build's table).
  virtual ~tQFSnd();
  virtual void UpdateSoundMode() = 0;
  virtual tQFSysSoundMode GetSoundMode() = 0;
  virtual float GetGlobalVolume(int32_t Channel) = 0;
  virtual tError SetGlobalVolume_UpdateAuto(int32_t Channel, float Volume) = 0;
  virtual tError SetGlobalVolume_Automated(int32_t Channel, float Volume) = 0;
  virtual tError SetGlobalVolume(int32_t Channel, float Volume) = 0;
  virtual tQFSnd_Handle* Claim(const char* pEffectID, float Volume, uint32_t Flags) = 0;
  virtual tQFSnd_Handle* Play(const char* pEffectID, float Volume, uint32_t Flags) = 0;
  virtual tQFSnd_Handle* Stop(const char* pEffectID, int32_t FadeTime) = 0;
  virtual void PauseAll(const char* pEffectID, bool Pause) = 0;
  virtual void StopAll(const char* pEffectID, int32_t FadeTime) = 0;
  virtual tQFSnd_Block* LoadSoundBlock(const char* pFile) = 0;
  virtual tQFSnd_Block* GetFirstBlock() = 0;
  virtual void Poll() = 0;
  virtual void SetListener(int32_t iListener, msmatrix* pListenerMatrix) = 0;
  virtual void SetListenerVelocity(int32_t iListener, qfvector* pListenerVelocity) = 0;
  virtual void ReleaseTempHandles() = 0;
  virtual const char* GetEffectIDFromHandle(tQFSnd_Handle* pHandle) = 0;
  virtual void ReleaseExtendedData(void* pData) = 0;
#if ORBIAN_RELEASE_BUILD
  // Starts the handle's effect again on the same handle, with the claim
  // flags Flags and the handle's current "VOL"; null (and the handle left
  // released) when the effect is no longer loaded or no voice is free; null
  // and nothing changed for a null handle or one without effect.
  virtual tQFSnd_Handle* ReuseHandle(tQFSnd_Handle* pHandle, uint32_t Flags) = 0;
  // Reserves Count blocks of Size bytes for the precached streams of the
  // Ogg Vorbis module (at most 4); the silent device reserves none.
  virtual void InitialisePreallocatedMemory(uint32_t Count, uint32_t Size) = 0;
  virtual void SetGlobalVariable(char* pName, float fValue) = 0;
#else
  virtual void SetGlobalVariable(char* pName, float fValue);
#endif
  virtual int32_t Debug(void* pUserData) = 0;
  virtual int32_t GetSoundBlockSize() = 0;
  virtual tQFSnd_Effect* GetEffect(uint32_t Index) = 0;
  virtual tQFSnd_Effect* FindEffect(const char* pName) = 0;

  tQFSnd_Progress m_Progress = {};

  static tQFSnd* m_pQFSnd;
  static bool m_InitialisationFailed;
};

// The sound manager.
class tQFSndI : public tQFSnd {
 public:
  // Constructs the handles, asks tQFSnd_Platform::GetPlatform for the device
  // (which registers its modules), then reads the definition file.  Without
  // a platform it sets m_InitialisationFailed and stops.
  tQFSndI();
  // Deletes every block (newest first), closes the platform down, destroys
  // the handles.  The definition file stays.
  ~tQFSndI() override;

  void UpdateSoundMode() override;
  tQFSysSoundMode GetSoundMode() override { return m_CurrentSoundMode; }
  float GetGlobalVolume(int32_t Channel) override;
  tError SetGlobalVolume_UpdateAuto(int32_t Channel, float Volume) override;
  tError SetGlobalVolume_Automated(int32_t Channel, float Volume) override;
  tError SetGlobalVolume(int32_t Channel, float Volume) override;
  tQFSnd_Handle* Claim(const char* pEffectID, float Volume, uint32_t Flags) override;
  tQFSnd_Handle* Play(const char* pEffectID, float Volume, uint32_t Flags) override;
  tQFSnd_Handle* Stop(const char* pEffectID, int32_t FadeTime) override;
  void PauseAll(const char* pEffectID, bool Pause) override;
  void StopAll(const char* pEffectID, int32_t FadeTime) override;
  tQFSnd_Block* LoadSoundBlock(const char* pFile) override;
  tQFSnd_Block* GetFirstBlock() override;
  void Poll() override;
  void SetListener(int32_t iListener, msmatrix* pListenerMatrix) override;
  void SetListenerVelocity(int32_t iListener, qfvector* pListenerVelocity) override;
  void ReleaseTempHandles() override;
  const char* GetEffectIDFromHandle(tQFSnd_Handle* pHandle) override;
  void ReleaseExtendedData(void* pData) override;
#if ORBIAN_RELEASE_BUILD
  tQFSnd_Handle* ReuseHandle(tQFSnd_Handle* pHandle, uint32_t Flags) override;
  // Forwarded to the platform.
  void InitialisePreallocatedMemory(uint32_t Count, uint32_t Size) override;
#endif
  void SetGlobalVariable(char* pName, float fValue) override;
  int32_t Debug(void* pUserData) override;
  int32_t GetSoundBlockSize() override;
  tQFSnd_Effect* GetEffect(uint32_t Index) override;
  tQFSnd_Effect* FindEffect(const char* pName) override;

  // Adds a module at the head of the list unless one with its id is there.
  void RegisterModule(tQFSnd_Module* pModule);
  tQFSnd_Module* FindModule(int32_t ID);
  // Links a complete block at the head of the list (a release store, so that
  // a thread that finds it sees it whole) / unlinks it.
  void RegisterEID(tQFSnd_EIDHeader* pEID);
  void UnregisterEID(tQFSnd_EIDHeader* pEID);
  void ReleaseAllHandlesUsingEffectRange(tQFSnd_Effect* pFirstEffect, tQFSnd_Effect* pLastEffect);
  void CollectGarbage();
  tQFSnd_IHandle* FindFreeHandle();
  tQFSnd_Listener* FindListener(qfvector* pPosition = nullptr);
  // Reads and checks a definition file; null when it cannot be used.
  tQFSnd_QFFHeader* LoadQFF(const char* pFile);

  tQFSnd_IHandle* GetHandle(int32_t Index);
  tQFSnd_Platform* GetPlatform() { return m_pPlatform; }
  tQFSnd_QFFHeader* GetQFF() { return m_pQFF; }

  tQFSnd_QFFHeader* m_pQFF = nullptr;
  // The definition file was read (m_pQFF is null when it was missing or
  // refused: every effect then has no type).
  bool m_bQFFRead = false;
  tQFSnd_Module* m_pModules = nullptr;
  std::atomic<tQFSnd_EIDHeader*> m_pEIDs{nullptr};
  tQFSnd_IHandle* m_pLastClaimedHandle = nullptr;
  tQFSnd_IHandle* m_Handles;  // NUM_HANDLES (claimed with the manager's own claim)
  float m_fGVLAutomation[NUM_CHANNELS] = {};
  tQFSnd_Platform* m_pPlatform = nullptr;
  tQFSysSoundMode m_CurrentSoundMode = QFSYS_STEREO;

  static tQFSnd_Listener m_Listeners[NUM_LISTENERS];

 private:
  tError SetLiveVolume(int32_t Channel, float Volume);
};

// The silent device: every operation does nothing.
class tQFSndNull : public tQFSnd {
 public:
  tQFSndNull();
  ~tQFSndNull() override;
  void UpdateSoundMode() override {}
  tQFSysSoundMode GetSoundMode() override { return m_CurrentSoundMode; }
  float GetGlobalVolume(int32_t) override { return 0.0f; }
  tError SetGlobalVolume_UpdateAuto(int32_t, float) override { return ERR_OK; }
  tError SetGlobalVolume_Automated(int32_t, float) override { return ERR_OK; }
  tError SetGlobalVolume(int32_t, float) override { return ERR_OK; }
  tQFSnd_Handle* Claim(const char*, float, uint32_t) override { return nullptr; }
  tQFSnd_Handle* Play(const char*, float, uint32_t) override { return nullptr; }
  tQFSnd_Handle* Stop(const char*, int32_t) override { return nullptr; }
  void PauseAll(const char*, bool) override {}
  void StopAll(const char*, int32_t) override {}
  tQFSnd_Block* LoadSoundBlock(const char*) override { return nullptr; }
  tQFSnd_Block* GetFirstBlock() override { return nullptr; }
  void Poll() override {}
  void SetListener(int32_t, msmatrix*) override {}
  void SetListenerVelocity(int32_t, qfvector*) override {}
  void ReleaseTempHandles() override {}
  const char* GetEffectIDFromHandle(tQFSnd_Handle*) override { return nullptr; }
  void ReleaseExtendedData(void*) override {}
#if ORBIAN_RELEASE_BUILD
  tQFSnd_Handle* ReuseHandle(tQFSnd_Handle*, uint32_t) override { return nullptr; }
  void InitialisePreallocatedMemory(uint32_t, uint32_t) override {}
#endif
  void SetGlobalVariable(char*, float) override {}
  int32_t Debug(void*) override;
  int32_t GetSoundBlockSize() override { return 0; }
  tQFSnd_Effect* GetEffect(uint32_t) override { return nullptr; }
  tQFSnd_Effect* FindEffect(const char*) override { return nullptr; }

  tQFSnd_QFFHeader* m_pQFF = nullptr;
  tQFSnd_Module* m_pModules = nullptr;
  tQFSnd_EIDHeader* m_pEIDs = nullptr;
  tQFSnd_IHandle* m_pLastClaimedHandle = nullptr;
  tQFSnd_IHandle* m_Handles;  // NUM_HANDLES, constructed and never used
  tQFSnd_Platform* m_pPlatform = nullptr;
  // The console's sound-mode setting when it was made.
  tQFSysSoundMode m_CurrentSoundMode = QFSYS_STEREO;
};

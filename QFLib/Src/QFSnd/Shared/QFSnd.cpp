// The sound manager and the silent device.
#include "QFSnd/QFSnd.h"

#include <cmath>
#include <cstdio>

#include "QFAsset/QFAssetDebugList.h"
#include "QFDebug/QFDebug.h"
#include "QFSnd/QFSndData.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSnd/QFSndPlatform.h"
#include "XQMem/XQMem.h"

namespace {
// Plays effects by name through a fixed pool of handles. tQFSnd::Get builds the manager at first
// use and falls back to a silent device if that fails. Effects arrive in blocks through
// RegisterEID and players through RegisterModule, each kept on a linked list with the newest
// first. Claim gives the caller a handle of its own, while Play and Stop share one current handle
// per effect. Most changes are only noted on the handle: Poll has to run regularly to move
// volumes, update 3D sounds, pass values to the modules and restart repeats.
constexpr const char* FILE_NAME = "QFSnd.cpp";
// The most a channel volume moves in one Poll, so a full change from 0 to 1 takes about 100 polls.
constexpr float RAMP_STEP = 0.01f;
}  // namespace

tQFSnd* tQFSnd::m_pQFSnd = nullptr;
// A constructor cannot return a result, so tQFSndI reports failure here. Get clears the flag
// before building the manager and reads it straight afterwards.
bool tQFSnd::m_InitialisationFailed = false;
tQFSnd_Listener tQFSndI::m_Listeners[tQFSnd::NUM_LISTENERS];

tQFSnd::~tQFSnd() {}
#if !ORBIAN_RELEASE_BUILD
void tQFSnd::SetGlobalVariable(char*, float) {}
#endif

// Also true when the silent device was chosen, so it does not prove that sound can be heard.
bool tQFSnd::Created() { return m_pQFSnd != nullptr; }

// Makes the object at the first call. Whichever device results is kept, so after a failure later
// calls return the silent one and do not try the manager again.
tQFSnd* tQFSnd::Get() {
  if (m_pQFSnd) return m_pQFSnd;
  m_InitialisationFailed = false;
  tQFSndI* pManager = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, FILE_NAME) tQFSndI();
  if (pManager && !m_InitialisationFailed) {
    m_pQFSnd = pManager;
    return m_pQFSnd;
  }
  // A half-built manager goes through its full destructor here, which is why that tests
  // m_pPlatform before closing it.
  QFDelete(pManager);
  m_pQFSnd = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, FILE_NAME) tQFSndNull();
  return m_pQFSnd;
}

// ---------------------------------------------------------------------------
// The manager
// ---------------------------------------------------------------------------
tQFSndI::tQFSndI() {
  m_Handles = QFNewArray<tQFSnd_IHandle>(NUM_HANDLES, XQMEM_NORMAL, __LINE__, FILE_NAME);
  if (!m_Handles) {
    m_InitialisationFailed = true;
    return;
  }
  // The search in FindFreeHandle begins at this handle itself, so the first claim gets the last
  // handle and the second wraps round to index 0.
  m_pLastClaimedHandle = &m_Handles[NUM_HANDLES - 1];
  for (tQFSnd_Listener& Listener : m_Listeners) {
    Listener.m_Matrix = *QFMatrix_GetUnity();
    Listener.m_WorldToListener = *QFMatrix_GetUnity();
    Listener.m_Velocity = qfvector(0.0f, 0.0f, 0.0f);
    Listener.m_Active = 0;
  }
  // m_pQFSnd is still null at this point. Code reached from here has to use the pointer passed in,
  // since tQFSnd::Get would start building another manager.
  m_pPlatform = tQFSnd_Platform::GetPlatform(this);
  if (!m_pPlatform) {
    m_InitialisationFailed = true;
    return;
  }
  m_pQFF = LoadQFF(tQFSnd_Platform::GetQFFPath());
  m_bQFFRead = true;
  // The targets begin at the live volumes, so the first Poll finds nothing to ramp.
  for (int32_t Channel = 0; Channel < NUM_CHANNELS; ++Channel)
    m_fGVLAutomation[Channel] = tQFSnd_IHandle::GetGlobalVolume(Channel);
  UpdateSoundMode();
}

// Blocks go first, while the platform and the handles still exist. The loop reads the head anew
// each time and so depends on a deleted block leaving the list, as UnregisterEID does.
tQFSndI::~tQFSndI() {
  while (tQFSnd_EIDHeader* pEID = m_pEIDs.load(std::memory_order_acquire)) delete pEID;
  if (m_pPlatform) m_pPlatform->CloseDown();
  QFDeleteArray(m_Handles);
  m_Handles = nullptr;
}

void tQFSndI::UpdateSoundMode() {
  const tQFSysSoundMode Mode = QFSys_RestoreSoundMode(QFSYS_STEREO);
  // The platform answers with the mode it really set, and that answer is stored, not the request.
  // Without a platform the saved mode is kept as it is.
  m_CurrentSoundMode = m_pPlatform ? m_pPlatform->SetSoundMode(Mode) : Mode;
}

tQFSnd_IHandle* tQFSndI::GetHandle(int32_t Index) {
  return m_Handles && Index >= 0 && Index < NUM_HANDLES ? &m_Handles[Index] : nullptr;
}

float tQFSndI::GetGlobalVolume(int32_t Channel) { return tQFSnd_IHandle::GetGlobalVolume(Channel); }

// Channel -1 means all channels. Changes the volume heard now but not the target, so unless the
// target is changed too, Poll moves the channel back towards it.
tQFSnd::tError tQFSndI::SetLiveVolume(int32_t Channel, float Volume) {
  if (Channel < -1 || Channel >= NUM_CHANNELS) return ERR_VALUEOUTOFRANGE;
  for (int32_t c = 0; c < NUM_CHANNELS; ++c)
    if (Channel == -1 || c == Channel) tQFSnd_IHandle::SetGlobalVolume(c, Volume);
  for (int32_t h = 0; h < NUM_HANDLES; ++h) {
    tQFSnd_IHandle& Handle = m_Handles[h];
    // A handle's output depends on its channel's volume, so the used handles on that channel are
    // marked and the next Poll sends their values again.
    if (!Handle.IsUsed()) continue;
    if (Channel == -1) {
      Handle.MarkVarsChanged();
      continue;
    }
    if (QFSnd_FloatToInt(Handle.m_NewValues[QFSND_SLOT_VOLCHAN]) == Channel) Handle.MarkVarsChanged();
  }
  return ERR_OK;
}

tQFSnd::tError tQFSndI::SetGlobalVolume_UpdateAuto(int32_t Channel, float Volume) { return SetLiveVolume(Channel, Volume); }

// Sets only the target; the live volume follows in steps of RAMP_STEP during later polls.
tQFSnd::tError tQFSndI::SetGlobalVolume_Automated(int32_t Channel, float Volume) {
  if (Channel < -1 || Channel >= NUM_CHANNELS) return ERR_VALUEOUTOFRANGE;
  for (int32_t c = 0; c < NUM_CHANNELS; ++c)
    if (Channel == -1 || c == Channel) m_fGVLAutomation[c] = Volume;
  return ERR_OK;
}

// Sets live volume and target together, so the change is immediate and Poll has no difference left
// to ramp. A channel out of range changes neither.
tQFSnd::tError tQFSndI::SetGlobalVolume(int32_t Channel, float Volume) {
  const tError Result = SetLiveVolume(Channel, Volume);
  if (Result == ERR_OK) SetGlobalVolume_Automated(Channel, Volume);
  return Result;
}

// Goes once round the pool from the last claimed handle and returns null when all are in use. A
// handle returned here is not yet marked as used; that happens in Initialise, so two searches
// without it between them give the same handle.
tQFSnd_IHandle* tQFSndI::FindFreeHandle() {
  if (!m_Handles) return nullptr;
  tQFSnd_IHandle* pStart = m_pLastClaimedHandle;
  tQFSnd_IHandle* p = pStart;
  do {
    if (!p->IsUsed()) {
      m_pLastClaimedHandle = p;
      return p;
    }
    p = (p == &m_Handles[NUM_HANDLES - 1]) ? &m_Handles[0] : p + 1;
  } while (p != pStart);
  return nullptr;
}

tQFSnd_Handle* tQFSndI::Claim(const char* pEffectID, float Volume, uint32_t Flags) {
  tQFSnd_Effect* pEffect = FindEffect(pEffectID);
  // Written as a negated range test so that NaN is caught too. It then fails the comparison below
  // and becomes 0, while 1.5 becomes 1.
  if (!(Volume >= 0.0f && Volume <= 1.0f)) {
    QFASSERTF(false, "Invalid volume level (%.03f) (should be between 0.0f and 1.0f)", Volume);
    Volume = Volume > 1.0f ? 1.0f : 0.0f;
  }
  if (!pEffect) return nullptr;
  tQFSnd_IHandle* pHandle = FindFreeHandle();
  if (!pHandle) return nullptr;
  pHandle->Initialise(pEffect, Volume, Flags);
  // Initialise returns nothing; a handle still unused after it means that the effect could not be
  // set up.
  return pHandle->IsUsed() ? pHandle : nullptr;
}

// Playing an effect again takes over its current handle and starts afresh, so through Play an
// effect does not overlap itself. Overlapping copies need Claim, which leaves m_pCurHandle alone.
tQFSnd_Handle* tQFSndI::Play(const char* pEffectID, float Volume, uint32_t Flags) {
  tQFSnd_Effect* pEffect = FindEffect(pEffectID);
  if (!pEffect) return nullptr;
  tQFSnd_IHandle* pHandle = pEffect->m_pCurHandle;
  if (pHandle)
    pHandle->Release();
  else
    pHandle = FindFreeHandle();
  if (!pHandle) return nullptr;
  pHandle->Initialise(pEffect, Volume, Flags);
  if (!pHandle->IsUsed()) return nullptr;
  pEffect->m_pCurHandle = pHandle;
  return pHandle;
}

// Acts on the handle that Play stored, not on claimed ones. The handle stays the effect's current
// one after the stop, so the next Play uses it again.
tQFSnd_Handle* tQFSndI::Stop(const char* pEffectID, int32_t FadeTime) {
  tQFSnd_Effect* pEffect = FindEffect(pEffectID);
  if (!pEffect || !pEffect->m_pCurHandle) return nullptr;
  pEffect->m_pCurHandle->Stop(FadeTime);
  return pEffect->m_pCurHandle;
}

// A null name reaches all used handles, claimed ones as well as those started by Play.
void tQFSndI::PauseAll(const char* pEffectID, bool Pause) {
  tQFSnd_Effect* pEffect = pEffectID ? FindEffect(pEffectID) : nullptr;
  for (int32_t h = 0; h < NUM_HANDLES; ++h) {
    tQFSnd_IHandle& Handle = m_Handles[h];
    if (Handle.IsUsed() && (!pEffect || Handle.GetEffect() == pEffect)) Handle.Pause(Pause);
  }
}

void tQFSndI::StopAll(const char* pEffectID, int32_t FadeTime) {
  tQFSnd_Effect* pEffect = pEffectID ? FindEffect(pEffectID) : nullptr;
  for (int32_t h = 0; h < NUM_HANDLES; ++h) {
    tQFSnd_IHandle& Handle = m_Handles[h];
    if (Handle.IsUsed() && (!pEffect || Handle.GetEffect() == pEffect)) Handle.Stop(FadeTime);
  }
  // Modules are asked to clean up only after a stop that was not limited to one effect.
  if (!pEffect) CollectGarbage();
}

// Frees the handles that Play took on its own account, recognised by the effect pointing back at
// them. Claimed handles stay with their owners. The effect's pointer is cleared so that the next
// Play looks for a free handle.
void tQFSndI::ReleaseTempHandles() {
  for (int32_t h = 0; h < NUM_HANDLES; ++h) {
    tQFSnd_IHandle& Handle = m_Handles[h];
    tQFSnd_Effect* pEffect = Handle.GetEffect();
    if (pEffect && pEffect->m_pCurHandle == &Handle) {
      pEffect->m_pCurHandle = nullptr;
      Handle.Release();
    }
  }
}

tQFSnd_Block* tQFSndI::GetFirstBlock() { return m_pEIDs.load(std::memory_order_acquire); }

// The order lets a change travel the whole way in one call: the ramp marks handles, automation and
// 3D add their changes, and PassVarsToModule then sends everything together.
void tQFSndI::Poll() {
  for (tQFSnd_Module* pModule = m_pModules; pModule; pModule = pModule->m_pNext) pModule->Poll();
  for (int32_t Channel = 0; Channel < NUM_CHANNELS; ++Channel) {
    const float Live = tQFSnd_IHandle::GetGlobalVolume(Channel);
    const float Target = m_fGVLAutomation[Channel];
    if (Live == Target) continue;
    float Next;
    // The last step lands exactly on the target: from 0.5 to 0.525 the polls give 0.51, 0.52 and
    // then 0.525. Without this the volume would swing around the target. NaN also jumps, since
    // adding steps to it would never arrive.
    if (std::fabs(Target - Live) <= RAMP_STEP || std::isnan(Live) || std::isnan(Target))
      Next = Target;
    else
      Next = Live < Target ? Live + RAMP_STEP : Live - RAMP_STEP;
    // Changes the live volume only; going through SetGlobalVolume would replace the target with
    // this intermediate step.
    SetGlobalVolume_UpdateAuto(Channel, Next);
  }
  for (int32_t h = 0; h < NUM_HANDLES; ++h) {
    tQFSnd_IHandle& Handle = m_Handles[h];
    Handle.UpdateAutomation();
    // Tested after UpdateAutomation, so a handle that is no longer in use by then gets no further
    // work.
    if (!Handle.IsUsed()) continue;
    if (Handle.Get3DFlag()) Handle.Update3D(FindListener(&Handle.m_Position));
    if (Handle.m_VarsChanged) Handle.PassVarsToModule();
    if (Handle.GetRepeat() && Handle.GetState() == FINISHED) Handle.Start();
  }
}

// A negative index addresses all listeners, and a null matrix switches the chosen ones off while
// their last matrices stay stored.
void tQFSndI::SetListener(int32_t iListener, msmatrix* pListenerMatrix) {
  if (iListener >= NUM_LISTENERS) {
    QFFAILF("Invalid listener (%d)", iListener);
    return;
  }
  for (int32_t i = 0; i < NUM_LISTENERS; ++i) {
    if (iListener >= 0 && i != iListener) continue;
    tQFSnd_Listener& Listener = m_Listeners[i];
    if (!pListenerMatrix) {
      Listener.m_Active = 0;
      continue;
    }
    Listener.m_Matrix = *pListenerMatrix;
    // Gives the inverse a defined value beforehand, in case QFMatrix_Invert leaves the result
    // alone for a matrix that has no inverse.
    Listener.m_WorldToListener = *QFMatrix_GetUnity();
    QFMatrix_Invert(&Listener.m_WorldToListener, pListenerMatrix);
    Listener.m_Active = 1;
  }
}

void tQFSndI::SetListenerVelocity(int32_t iListener, qfvector* pListenerVelocity) {
  if (iListener < 0 || iListener >= NUM_LISTENERS) {
    QFFAILF("Invalid listener (%d)", iListener);
    return;
  }
  // A null pointer keeps the earlier velocity; it does not set it to zero.
  if (pListenerVelocity) m_Listeners[iListener].m_Velocity = *pListenerVelocity;
}

// The position is ignored: 3D sounds are placed relative to listener 0, even if others are active
// or listener 0 is switched off.
tQFSnd_Listener* tQFSndI::FindListener(qfvector*) { return &m_Listeners[0]; }

const char* tQFSndI::GetEffectIDFromHandle(tQFSnd_Handle* pHandle) {
  if (!pHandle) return nullptr;
  tQFSnd_Effect* pEffect = static_cast<tQFSnd_IHandle*>(pHandle)->GetEffect();
  return pEffect ? pEffect->GetName() : nullptr;
}

void tQFSndI::ReleaseExtendedData(void* pData) {
  if (m_pPlatform) m_pPlatform->ReleaseExtendedData(pData);
}

#if ORBIAN_RELEASE_BUILD
tQFSnd_Handle* tQFSndI::ReuseHandle(tQFSnd_Handle* pHandle, uint32_t Flags) {
  if (!pHandle) return nullptr;
  tQFSnd_IHandle* pIHandle = static_cast<tQFSnd_IHandle*>(pHandle);
  tQFSnd_Effect* pEffect = pIHandle->GetEffect();
  if (!pEffect || !pEffect->GetName()) return nullptr;
  // The name is looked up again after the release: the effect's module may
  // have gone with its block meanwhile.
  char Name[64];
  std::snprintf(Name, sizeof(Name), "%s", pEffect->GetName());
  // Read before the release, as the value belongs to the sound being given up. Full volume is used
  // when VOL cannot be read.
  float Volume = 1.0f;
  if (!pIHandle->GetAttribute("VOL", &Volume)) Volume = 1.0f;
  if (pIHandle->IsUsed()) pIHandle->Release();
  tQFSnd_Effect* pAgain = FindEffect(Name);
  if (!pAgain) return nullptr;
  pIHandle->Initialise(pAgain, Volume, Flags);
  return pIHandle->IsUsed() ? pIHandle : nullptr;
}
#endif

#if ORBIAN_RELEASE_BUILD
void tQFSndI::InitialisePreallocatedMemory(uint32_t Count, uint32_t Size) {
  if (m_pPlatform) m_pPlatform->InitialisePreallocatedMemory(Count, Size);
}
#endif

void tQFSndI::SetGlobalVariable(char* pName, float fValue) {
  if (m_pPlatform) m_pPlatform->SetGlobalVariable(pName, fValue);
}

// Counts effects, not bytes. The result is the upper limit for the index of GetEffect.
int32_t tQFSndI::GetSoundBlockSize() {
  int32_t Count = 0;
  for (tQFSnd_EIDHeader* p = m_pEIDs.load(std::memory_order_acquire); p; p = p->m_pNext) Count += p->m_NumEffects;
  return Count;
}

// Treats the blocks as one long list. With blocks of 10 and 5 effects, index 12 skips the first,
// becomes 2 and picks the third effect of the second block; 15 gives null. A newly registered
// block goes in front and shifts the indexes of all older ones.
tQFSnd_Effect* tQFSndI::GetEffect(uint32_t Index) {
  for (tQFSnd_EIDHeader* p = m_pEIDs.load(std::memory_order_acquire); p; p = p->m_pNext) {
    if (Index < static_cast<uint32_t>(p->m_NumEffects)) return &p->m_Effects[Index];
    Index -= static_cast<uint32_t>(p->m_NumEffects);
  }
  return nullptr;
}

// When two blocks hold the same name, the newer one hides the older until it is unregistered.
tQFSnd_Effect* tQFSndI::FindEffect(const char* pName) {
  if (!pName) return nullptr;
  // Each block answers in turn, newest first; the first block's answer stands.
  for (tQFSnd_EIDHeader* p = m_pEIDs.load(std::memory_order_acquire); p; p = p->m_pNext)
    if (tQFSnd_Effect* pEffect = p->FindEffect(pName)) return pEffect;
  return nullptr;
}

// The ID is the key: a second module with an ID already present is ignored and the first stays.
void tQFSndI::RegisterModule(tQFSnd_Module* pModule) {
  if (!pModule || FindModule(pModule->m_ID)) return;
  pModule->m_pNext = m_pModules;
  m_pModules = pModule;
}

tQFSnd_Module* tQFSndI::FindModule(int32_t ID) {
  for (tQFSnd_Module* p = m_pModules; p; p = p->m_pNext)
    if (p->m_ID == ID) return p;
  return nullptr;
}

void tQFSndI::RegisterEID(tQFSnd_EIDHeader* pEID) {
  if (!pEID) return;
  // The link is set before the block becomes the head. The release store pairs with the acquire
  // loads of the readers, so a reader that sees the new head also sees its link.
  pEID->m_pNext = m_pEIDs.load(std::memory_order_relaxed);
  m_pEIDs.store(pEID, std::memory_order_release);
}

// Takes the block off the list without freeing it; a block that is not on the list changes
// nothing. pEID must not be null. Its own link is left as it was.
void tQFSndI::UnregisterEID(tQFSnd_EIDHeader* pEID) {
  tQFSnd_EIDHeader* pHead = m_pEIDs.load(std::memory_order_acquire);
  if (pHead == pEID) {
    m_pEIDs.store(pEID->m_pNext, std::memory_order_release);
    return;
  }
  for (tQFSnd_EIDHeader* p = pHead; p; p = p->m_pNext)
    if (p->m_pNext == pEID) {
      p->m_pNext = pEID->m_pNext;
      return;
    }
}

// The range is compared by address and includes both ends, so both pointers must come from one
// block's effect array: for five effects, elements 0 and 4. Their handles have to be let go before
// that array disappears.
void tQFSndI::ReleaseAllHandlesUsingEffectRange(tQFSnd_Effect* pFirstEffect, tQFSnd_Effect* pLastEffect) {
  if (!m_Handles) return;
  for (int32_t h = 0; h < NUM_HANDLES; ++h) {
    tQFSnd_IHandle& Handle = m_Handles[h];
    tQFSnd_Effect* pEffect = Handle.GetEffect();
    if (Handle.IsUsed() && pEffect >= pFirstEffect && pEffect <= pLastEffect) Handle.Release();
  }
}

void tQFSndI::CollectGarbage() {
  for (tQFSnd_Module* p = m_pModules; p; p = p->m_pNext) p->CollectGarbage();
}

// ---------------------------------------------------------------------------
// The sound page of the asset browser
// ---------------------------------------------------------------------------
namespace {
tQFAssetDebugList::RetType PlayRow(void* pUserData) {
  const tQFSnd_Effect* pEffect = static_cast<const tQFSnd_Effect*>(pUserData);
  // Plays by name, not by pointer, so the lookup may choose an effect of the same name in a newer
  // block.
  if (pEffect && pEffect->m_pName) tQFSnd::Get()->Play(pEffect->m_pName, 1.0f, tQFSnd::CLAIM_START);
  return tQFAssetDebugList::RETTYPE_NONE;
}
}  // namespace

int32_t tQFSndI::Debug(void*) {
  tQFAssetDebugList List;
  for (tQFSnd_EIDHeader* p = m_pEIDs.load(std::memory_order_acquire); p; p = p->m_pNext) {
    tQFSnd_EffectIterator* pIterator = p->GetEffectIterator();
    if (!pIterator) continue;
    tQFSnd_IEffectIterator* pWalk = static_cast<tQFSnd_IEffectIterator*>(pIterator);
    // The iterator already stands on an effect when it is handed out, so the body runs before the
    // first Next.
    do {
      // An effect without a name cannot be played: it gets no row.
      if (pWalk->GetName()) List.AddRow(nullptr, PlayRow, pWalk->GetEffect(), nullptr, pWalk->GetName());
    } while (pWalk->Next());
    QFDelete(pIterator);
  }
  List.Sort(0, -1, false);
  return List.Run();
}

// ---------------------------------------------------------------------------
// The silent device
// ---------------------------------------------------------------------------
tQFSndNull::tQFSndNull() {
  m_Handles = QFNewArray<tQFSnd_IHandle>(NUM_HANDLES, XQMEM_NORMAL, __LINE__, FILE_NAME);
  // If the pool could not be allocated the silent device still exists, with both pointers null;
  // there is no further fallback behind it.
  m_pLastClaimedHandle = m_Handles ? &m_Handles[NUM_HANDLES - 1] : nullptr;
  m_CurrentSoundMode = QFSys_RestoreSoundMode(QFSYS_STEREO);
}

tQFSndNull::~tQFSndNull() { QFDeleteArray(m_Handles); }

int32_t tQFSndNull::Debug(void*) { return tQFAssetDebugList::RETTYPE_NONE; }

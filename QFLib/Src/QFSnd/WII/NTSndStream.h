// What the sample and Ogg Vorbis modules share: claim flags, the output
// slots' pan and span, the audio-end test of a ring, effect variables, the
// 3D articulation values, and the lock guards.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "Platform/AX.h"
#include "Platform/OS.h"
#include "QFMaths/QFVector.h"
#include "QFThread/QFMutex.h"
#include "XQMem/XQMem.h"

struct tQFSnd_Effect;
class tQFSnd_IHandle;

namespace NTSnd {

// Buffers the hardware reads: 32-byte aligned, normal memory.
constexpr int32_t CLAIM_BUFFER = XQMEM_NORMAL | XQMem_Align(32);
// The effect objects and the Ogg handles' blocks: 32-byte aligned from the current heap.
constexpr int32_t CLAIM_OBJECT = XQMem_Align(32);
static_assert(CLAIM_BUFFER == static_cast<int32_t>(0x80000500u) && CLAIM_OBJECT == 0x500, "the modules' claim words");

constexpr uint32_t VOICE_PRIORITY = 15;
constexpr int32_t NAME_SIZE = 256;
constexpr int32_t NUM_SLOTS = 6;

// The output slots' fixed pan and span (pan 0 left, 127 right; span 127 front).
struct tSlotPan {
  int32_t m_Pan, m_Span;
};
constexpr tSlotPan SLOT_PANS[NUM_SLOTS] = {{0, 127}, {127, 127}, {64, 64}, {64, 127}, {0, 0}, {127, 0}};

// Whether a voice playing through a ring passed the audio end between two
// frames: after a wrap (Current < Previous) when the end lay behind Previous
// or before Current, else when Previous < End <= Current.
inline bool EndPassed(uint32_t Previous, uint32_t Current, uint32_t End) {
  if (Current < Previous) return Previous < End || End <= Current;
  return Previous < Current && Previous < End && End <= Current;
}

// The string of an effect's file variable (null when it has none).
const char* FileVariable(tQFSnd_Effect* pEffect, const char* pVarName);
// The variable's file name with the extension added when it has none, every
// '\' made '/', into pOut (NAME_SIZE characters); false when there is no name
// or it does not fit.
bool FileName(tQFSnd_Effect* pEffect, const char* pVarName, const char* pExtension, char* pOut);
// Whether the effect's variable holds a fraction of at least 1.0.
bool Flag(tQFSnd_Effect* pEffect, const char* pVarName);
// The name copied into NAME_SIZE characters with every '\' made '/'.
void CopyName(char* pOut, const char* pName);

// A level in tenths of a decibel as the articulation's fixed point.
constexpr int32_t ArticulationLevel(int32_t Tenths) { return Tenths * 65536; }

// The values of a 3D articulator for a position relative to the listener:
// the angles, the distance and the closing speed (the previous distance less
// the new one), flagged as updated.
void Write3D(AXART3D& rArt, const qfvector& rPosition);

// A float taken to an integer, saturating.
int32_t ToInt(float Value);

// Reads a whole file into a new 32-byte aligned claim: the size read (0 and
// no claim for an empty file or a failed claim, rbClaimFailed telling which),
// or −1 when it cannot be opened.
int32_t ReadWholeFile(const char* pName, uint8_t*& rpData, bool& rbClaimFailed);

// Interrupts disabled for a scope.
class tInterruptsOff {
 public:
  tInterruptsOff() : m_Level(OSDisableInterrupts()) {}
  ~tInterruptsOff() { OSRestoreInterrupts(m_Level); }
  tInterruptsOff(const tInterruptsOff&) = delete;
  tInterruptsOff& operator=(const tInterruptsOff&) = delete;

 private:
  BOOL m_Level;
};

// A mutex held for a scope.
class tHold {
 public:
  explicit tHold(tQFMutex& rMutex) : m_rMutex(rMutex) { m_rMutex.Lock(tQFMutex::WAIT_INFINITE); }
  ~tHold() { m_rMutex.Unlock(); }
  tHold(const tHold&) = delete;
  tHold& operator=(const tHold&) = delete;

 private:
  tQFMutex& m_rMutex;
};

// A module's handle mutex and handle pool: built on first use in static
// storage and never destroyed (the device's threads may still run while
// static objects are destroyed).
template <class tHandle>
tQFMutex& HandleMutex(const char* pName) {
  alignas(tQFMutex) static unsigned char s_Storage[sizeof(tQFMutex)];
  static tQFMutex* s_pMutex = new (s_Storage) tQFMutex(pName);
  return *s_pMutex;
}

template <class tHandle, int32_t Count>
tHandle* HandlePool() {
  alignas(tHandle) static unsigned char s_Storage[sizeof(tHandle) * Count];
  static tHandle* s_pPool = [] {
    tHandle* pPool = reinterpret_cast<tHandle*>(s_Storage);
    for (int32_t i = 0; i < Count; ++i) new (&pPool[i]) tHandle();
    return pPool;
  }();
  return s_pPool;
}

// A claim: the first pool entry not in use, prepared by its Use, or null.
template <class tHandle, int32_t Count, class tEffect>
tHandle* ClaimFromPool(tEffect* pEffect, tQFSnd_IHandle* pOwner) {
  tHandle* pPool = HandlePool<tHandle, Count>();
  for (int32_t i = 0; i < Count; ++i)
    if (!pPool[i].IsInUse()) return pPool[i].Use(pEffect, pOwner) ? &pPool[i] : nullptr;
  return nullptr;
}

// The active list: the first empty entry takes the handle (its index in
// rIndex); an entry still naming the handle keeps it.
template <class tHandle, int32_t Count>
bool EnterList(std::atomic<tHandle*> (&rList)[Count], tHandle* pHandle, int32_t& rIndex) {
  if (rIndex >= 0 && rIndex < Count && rList[rIndex].load() == pHandle) return true;
  for (int32_t i = 0; i < Count; ++i) {
    tHandle* pExpected = nullptr;
    if (rList[i].compare_exchange_strong(pExpected, pHandle)) {
      rIndex = i;
      return true;
    }
  }
  return false;
}

template <class tHandle, int32_t Count>
void LeaveList(std::atomic<tHandle*> (&rList)[Count], tHandle* pHandle, int32_t Index) {
  if (Index < 0 || Index >= Count) return;
  tHandle* pExpected = pHandle;
  rList[Index].compare_exchange_strong(pExpected, nullptr);
}

// Calls Step(handle) for every listed handle whose mutex can be had at once
// (a busy one is skipped this time).
template <class tHandle, int32_t Count, class tStep>
void ForEachListed(std::atomic<tHandle*> (&rList)[Count], tQFMutex& rMutex, tStep&& Step) {
  for (int32_t i = 0; i < Count; ++i) {
    tHandle* pHandle = rList[i].load();
    if (!pHandle || !rMutex.Lock(tQFMutex::WAIT_NONE)) continue;
    // Checked again under the mutex: a release may have come between.
    if (rList[i].load() == pHandle && pHandle->IsInUse()) Step(pHandle, i);
    rMutex.Unlock();
  }
}

}  // namespace NTSnd

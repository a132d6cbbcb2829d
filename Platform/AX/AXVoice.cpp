// Voices: acquisition with dropping by priority, and the voice set-up calls.
#include <cmath>

#include "AXInternal.h"
#include "Platform/HostAudio.h"
#include "Platform/HostReport.h"

namespace hostax {

// Hands out voices from a fixed table as opaque handles and writes the callers' settings into the
// records that the mixer plays. A voice's generation goes up whenever it changes hands, so a call
// through an old handle finds no voice and changes nothing. The setters look up the handle and
// write under one hold of the voice lock, by way of WithVoice. AXInit or AXInitSpecifyMem has to
// come first, since the table offers no voices before. Drop callbacks are handed over only once
// the voice lock is released, because they may call back into this layer.
State& VoiceTable() {
  static State* s = new State();  // never destroyed: the mixer may run during exit
  return *s;
}

// A handle is (generation << 7 | index) + 1, so that no handle is null and a
// freed voice's old handles never match its next owner's.
namespace {
constexpr uint32_t kIndexBits = 7;
// 24 bits of generation. The bit left over leaves room for the + 1: the largest handle is
// 0x80000000. m_Generation itself counts on in 32 bits, so it must be masked before it is compared
// with a handle's.
constexpr uint32_t kGenerationMask = (1u << (32 - kIndexBits - 1)) - 1;
static_assert(AX_MAX_VOICES <= (1u << kIndexBits), "voice indices fit the handle");

bool Decode(const AXVPB* pVoice, uint32_t& rIndex, uint32_t& rGeneration) {
  const uintptr_t Value = reinterpret_cast<uintptr_t>(pVoice);
  if (Value == 0 || Value > 0xFFFFFFFFu) return false;
  rIndex = static_cast<uint32_t>(Value - 1) & ((1u << kIndexBits) - 1);
  rGeneration = static_cast<uint32_t>(Value - 1) >> kIndexBits;
  return true;
}
}  // namespace

AXVPB* MakeHandle(uint32_t Index, uint32_t Generation) {
  // Index 5 of generation 3 gives (3 << 7 | 5) + 1 = 390; Decode takes 389 apart into 389 & 127 =
  // 5 and 389 >> 7 = 3.
  const uintptr_t Value = ((uintptr_t(Generation & kGenerationMask) << kIndexBits) | Index) + 1;
  return reinterpret_cast<AXVPB*>(Value);
}

Voice* Lookup(const AXVPB* pVoice) {
  State& s = VoiceTable();
  uint32_t Index, Generation;
  // Decode yields any index up to 127, so the bound is checked before the table is read. After
  // AXQuit the count is 0 and every handle is stale.
  if (!Decode(pVoice, Index, Generation) || Index >= s.m_NumVoices) return nullptr;
  Voice& v = s.m_Voices[Index];
  return v.m_bUsed && (v.m_Generation & kGenerationMask) == Generation ? &v : nullptr;
}

// The handle must be the one the current owner holds, since the sounds are matched by it.
void DetachMixing(State& s, Voice& v, const AXVPB* pHandle) {
  v.m_bMix = false;
  v.m_bArticulated = false;
  // The next owner's first frame then starts at its own gains instead of ramping from the old
  // owner's.
  v.m_bGainsSet = false;
  // Unlink every articulated sound of the voice: the service must never reach
  // the voice through a record its old owner still holds.
  for (AXARTSound* p = s.m_pSounds; p;) {
    // Read before the unlinking, which clears p->next.
    AXARTSound* pNext = p->next;
    if (p->axvpb == pHandle) {
      if (p->prev) p->prev->next = p->next; else s.m_pSounds = p->next;
      if (p->next) p->next->prev = p->prev;
      p->next = p->prev = nullptr;
    }
    p = pNext;
  }
}

namespace {

// Puts back every default but two things: the generation, without which old handles would match
// again, and the last dropped owner, whose context can still be asked for.
void ResetVoice(Voice& v) {
  const uint32_t Generation = v.m_Generation;
  const uint32_t Dropped = v.m_DroppedGeneration;
  void* pDropped = v.m_pDroppedContext;
  v = Voice();
  v.m_Generation = Generation;
  v.m_DroppedGeneration = Dropped;
  v.m_pDroppedContext = pDropped;
}

// Lives on the heap, as the call may run after AXAcquireVoice has returned; RunDrop deletes it.
struct DropCall {
  AXVoiceCallback m_pFn;
  AXVPB* m_pHandle;
};

void RunDrop(void* pArg) {
  DropCall* pCall = static_cast<DropCall*>(pArg);
  pCall->m_pFn(pCall->m_pHandle);
  delete pCall;
}

// The body runs under the voice lock, which is not recursive: it must not call a function that
// takes the lock itself.
template <class Fn>
void WithVoice(const AXVPB* pVoice, Fn&& Body) {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  if (Voice* v = Lookup(pVoice)) Body(s, *v);
}

}  // namespace
}  // namespace hostax

using namespace hostax;

void AXInitSpecifyMem(uint32_t Voices, void*) {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  for (Voice& v : s.m_Voices) {
    // Handles from before the call go stale here, and no drop callback runs for them. A free voice
    // needs no step, since freeing it already raised the number.
    if (v.m_bUsed) ++v.m_Generation;
    ResetVoice(v);
    // No handle decodes to this value, so contexts from before the call are no longer given out.
    v.m_DroppedGeneration = UINT32_MAX;
    v.m_pDroppedContext = nullptr;
  }
  s.m_pSounds = nullptr;
  s.m_NumVoices = Voices < AX_MAX_VOICES ? Voices : AX_MAX_VOICES;
  s.m_bInit = true;
}

void AXInit() { AXInitSpecifyMem(AX_MAX_VOICES, nullptr); }

void AXQuit() {
  AXInitSpecifyMem(0, nullptr);
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  // After the call above, which sets the flag and releases the lock that is taken again here.
  s.m_bInit = false;
  s.m_pCallback = nullptr;
}

bool AXIsInit() {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  return s.m_bInit;
}

void AXSetMode(uint32_t Mode) {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  s.m_Mode = Mode;
}

uint32_t AXGetMode() {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  return s.m_Mode;
}

AXUserCallback AXRegisterCallback(AXUserCallback Callback) {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  AXUserCallback pOld = s.m_pCallback;
  s.m_pCallback = Callback;
  return pOld;
}

AXVPB* AXAcquireVoice(uint32_t Priority, AXVoiceCallback Callback, void* Context) {
  State& s = VoiceTable();
  if (Priority < AX_PRIORITY_LOWEST) Priority = AX_PRIORITY_LOWEST;
  if (Priority > AX_PRIORITY_HIGHEST) Priority = AX_PRIORITY_HIGHEST;
  DropCall* pDrop = nullptr;
  AXVPB* pHandle = nullptr;
  {
    std::lock_guard<std::mutex> Lock(s.m_Lock);
    int32_t Chosen = -1;
    for (uint32_t i = 0; i < s.m_NumVoices; ++i)
      if (!s.m_Voices[i].m_bUsed) {
        Chosen = static_cast<int32_t>(i);
        break;
      }
    if (Chosen < 0) {
      // Only a voice whose owner can learn of its loss may be taken.
      for (uint32_t i = 0; i < s.m_NumVoices; ++i) {
        const Voice& v = s.m_Voices[i];
        // The priority must be strictly lower: a request never takes a voice of its own priority.
        if (!v.m_pDropCallback || v.m_Priority >= Priority) continue;
        if (Chosen < 0) {
          Chosen = static_cast<int32_t>(i);
          continue;
        }
        const Voice& Best = s.m_Voices[Chosen];
        // The lowest priority goes first, then the longest held. For a request at 5 with voices at
        // 3 (order 7), 3 (order 4) and 4 (order 1), the one with order 4 is taken.
        if (v.m_Priority < Best.m_Priority ||
            (v.m_Priority == Best.m_Priority && v.m_AcquireOrder < Best.m_AcquireOrder))
          Chosen = static_cast<int32_t>(i);
      }
      if (Chosen < 0) return nullptr;
      Voice& Old = s.m_Voices[Chosen];
      // Made before the generation goes up, so the callback gets the handle its owner knows.
      AXVPB* pOld = MakeHandle(static_cast<uint32_t>(Chosen), Old.m_Generation);
      DetachMixing(s, Old, pOld);
      pDrop = new DropCall{Old.m_pDropCallback, pOld};
      // When the callback runs, the voice has a new owner and the old handle is no longer valid;
      // this record still lets AXGetVoiceContext find the old owner's context.
      Old.m_DroppedGeneration = Old.m_Generation & kGenerationMask;
      Old.m_pDroppedContext = Old.m_pContext;
    }
    Voice& v = s.m_Voices[Chosen];
    ++v.m_Generation;
    ResetVoice(v);
    v.m_bUsed = true;
    v.m_Priority = Priority;
    v.m_AcquireOrder = s.m_NextOrder++;
    v.m_pDropCallback = Callback;
    v.m_pContext = Context;
    pHandle = MakeHandle(static_cast<uint32_t>(Chosen), v.m_Generation);
  }
  // The old owner hears of it on this thread, under no lock of the layer
  // and, when the caller holds the interrupt lock, once it gives it back.
  if (pDrop) HostOSRunWhenInterruptsRestored(RunDrop, pDrop);
  return pHandle;
}

void AXFreeVoice(AXVPB* pVoice) {
  WithVoice(pVoice, [pVoice](State& s, Voice& v) {
    DetachMixing(s, v, pVoice);
    // A second free through the same handle then finds no voice.
    ++v.m_Generation;
    ResetVoice(v);
  });
}

void* AXGetVoiceContext(const AXVPB* pVoice) {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  if (Voice* v = Lookup(pVoice)) return v->m_pContext;
  uint32_t Index, Generation;
  // The handle is stale, but it may be that of the voice's last dropped owner. Only one is
  // remembered for each voice: after another drop, the earlier owner gets null.
  if (!Decode(pVoice, Index, Generation) || Index >= AX_MAX_VOICES) return nullptr;
  const Voice& v = s.m_Voices[Index];
  return v.m_DroppedGeneration == Generation ? v.m_pDroppedContext : nullptr;
}

bool AXIsVoiceValid(const AXVPB* pVoice) {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  return Lookup(pVoice) != nullptr;
}

void AXSetVoiceState(AXVPB* pVoice, uint16_t State) {
  // The parameter hides the type's name, hence the qualified hostax::State.
  WithVoice(pVoice, [State](hostax::State&, Voice& v) {
    v.m_State = State == AX_PB_STATE_RUN ? AX_PB_STATE_RUN : AX_PB_STATE_STOP;
    // The position is not moved: a one-shot voice that ran out and is started again without a new
    // address begins at its end sample.
    if (v.m_State == AX_PB_STATE_RUN) v.m_bAtEnd = false;
  });
}

void AXSetVoiceType(AXVPB* pVoice, uint16_t Type) {
  WithVoice(pVoice, [Type](State&, Voice& v) { v.m_Type = Type; });
}

void AXSetVoiceAddr(AXVPB* pVoice, const AXVoiceAddr* pAddr) {
  if (!pAddr) return;
  WithVoice(pVoice, [pAddr](State&, Voice& v) {
    v.m_LoopFlag = pAddr->loopFlag ? 1 : 0;
    v.m_Format = pAddr->format == AX_PB_FORMAT_PCM16 ? AX_PB_FORMAT_PCM16 : AX_PB_FORMAT_ADPCM;
    if (pAddr->format != AX_PB_FORMAT_PCM16 && pAddr->format != AX_PB_FORMAT_ADPCM)
      HOST_REPORT_ONCE("AX: voice format %u is not ADPCM (0) or PCM16 (10); played as ADPCM", pAddr->format);
    // Addresses count nibbles for ADPCM and 16-bit words for PCM16, so they mean nothing without
    // the format.
    v.m_Loop = AXAddrJoin(pAddr->loopAddressHi, pAddr->loopAddressLo);
    v.m_End = AXAddrJoin(pAddr->endAddressHi, pAddr->endAddressLo);
    v.m_Current = AXAddrJoin(pAddr->currentAddressHi, pAddr->currentAddressLo);
    // Makes MixFrame check the new range before it reads any sample, as the decoder itself checks
    // nothing. A voice refused earlier gets another try.
    v.m_bChecked = false;
    v.m_bRefused = false;
    v.m_bPrimed = false;
    v.m_bAtEnd = false;
  });
}

void AXSetVoiceAdpcm(AXVPB* pVoice, const AXVoiceAdpcm* pAdpcm) {
  if (!pAdpcm) return;
  WithVoice(pVoice, [pAdpcm](State&, Voice& v) {
    for (int i = 0; i < 8; ++i) {
      // The pairs are laid out flat: pair 3 goes to entries 6 and 7.
      v.m_Coefs[2 * i] = pAdpcm->a[i][0];
      v.m_Coefs[2 * i + 1] = pAdpcm->a[i][1];
    }
    v.m_Gain = pAdpcm->gain;
    v.m_PredScale = pAdpcm->pred_scale;
    // H1 is the sample just before the current address and H2 the one before that; the decoder
    // predicts from both, so they must belong to that address.
    v.m_H1 = pAdpcm->yn1;
    v.m_H2 = pAdpcm->yn2;
  });
}

void AXSetVoiceAdpcmLoop(AXVPB* pVoice, const AXVoiceAdpcmLoop* pLoop) {
  if (!pLoop) return;
  WithVoice(pVoice, [pLoop](State&, Voice& v) {
    // DecodeNext loads these on each jump to the loop address; otherwise the loop's first samples
    // would be predicted from those at the end.
    v.m_LoopPredScale = pLoop->loop_pred_scale;
    v.m_LoopH1 = pLoop->loop_yn1;
    v.m_LoopH2 = pLoop->loop_yn2;
  });
}

uint32_t AXGetVoiceCurrentAddr(const AXVPB* pVoice) {
  uint32_t Addr = 0;
  WithVoice(pVoice, [&Addr](State&, Voice& v) { Addr = v.m_Current; });
  return Addr;
}

void AXSetVoiceSrcType(AXVPB* pVoice, uint32_t Type) {
  WithVoice(pVoice, [Type](State&, Voice& v) {
    v.m_SrcType = Type == AX_SRC_TYPE_LINEAR ? AX_SRC_TYPE_LINEAR : AX_SRC_TYPE_NONE;
    // A ratio set earlier is lost here and has to be set again after a change back to linear.
    if (v.m_SrcType == AX_SRC_TYPE_NONE) v.m_SrcRatio = AX_SRC_RATIO_ONE;
    // The next converted frame fetches two fresh samples to interpolate between.
    v.m_bPrimed = false;
  });
}

void AXSetVoiceSrcRatio(AXVPB* pVoice, uint32_t Ratio) {
  WithVoice(pVoice, [Ratio](State&, Voice& v) {
    // The ratio is source samples per output sample in 16.16: 0x18000 steps 1.5 samples, and 0
    // holds the voice on one sample. The cap bounds how many samples RenderVoice decodes for each
    // output sample.
    v.m_SrcRatio = Ratio > AX_SRC_RATIO_MAX ? AX_SRC_RATIO_MAX : Ratio;
  });
}

void AXSetVoiceRmtOn(AXVPB* pVoice, uint16_t On) {
  WithVoice(pVoice, [On](State&, Voice& v) { v.m_bRmtOn = On != 0; });
}

HostAudioVoiceInfo HostAudioInspectVoice(const AXVPB* pVoice) {
  HostAudioVoiceInfo Info{};
  WithVoice(pVoice, [&Info](State&, Voice& v) {
    // Set only for a live handle, so a caller can tell a stale one from a silent voice.
    Info.m_bValid = true;
    Info.m_bRunning = v.m_State == AX_PB_STATE_RUN;
    Info.m_bRefused = v.m_bRefused;
    Info.m_Format = v.m_Format;
    Info.m_Type = v.m_Type;
    Info.m_Priority = v.m_Priority;
    Info.m_Loop = v.m_Loop;
    Info.m_End = v.m_End;
    Info.m_Current = v.m_Current;
    Info.m_SrcType = v.m_SrcType;
    Info.m_SrcRatio = v.m_SrcRatio;
    Info.m_bRmtOn = v.m_bRmtOn;
    Info.m_bMixChannel = v.m_bMix;
    Info.m_bArticulated = v.m_bArticulated;
    // The gains reached at the end of the last mixed frame; settings changed since do not show
    // yet.
    Info.m_TvLeft = v.m_TvL;
    Info.m_TvRight = v.m_TvR;
    for (int i = 0; i < MIX_SPEAKERS; ++i) Info.m_Speaker[i] = v.m_Spk[i];
  });
  return Info;
}

uint32_t HostAudioVoicesInUse() {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  uint32_t Count = 0;
  for (uint32_t i = 0; i < s.m_NumVoices; ++i) Count += s.m_Voices[i].m_bUsed ? 1 : 0;
  return Count;
}

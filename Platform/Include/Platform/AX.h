// The sound hardware's voices (AX) and their 3D articulation (AXART).
//
//   AXVPB* pVoice = AXAcquireVoice(15, nullptr, nullptr);   // null when none is free
//   BOOL Level = OSDisableInterrupts();                      // set-ups are mixed whole
//   AXVoiceAddr Addr = {...};                                // loop, end, current address
//   AXSetVoiceAddr(pVoice, &Addr);
//   MIXInitChannel(pVoice, 0, 0, -960, -960, -960, 64, 127, 0);
//   AXSetVoiceState(pVoice, AX_PB_STATE_RUN);
//   OSRestoreInterrupts(Level);
//   ...
//   AXFreeVoice(pVoice);
//
// On the host the layer mixes up to AX_MAX_VOICES voices itself, frame by frame
// (AX_FRAME_SAMPLES samples at AX_SAMPLE_RATE, 16-bit stereo) on its own mixer
// thread (see "Platform/HostAudio.h" for the outputs).  Each frame it takes the
// interrupt lock (OSDisableInterrupts), mixes every running voice, then calls
// the frame callback (AXRegisterCallback) still under that lock: a callback may
// only signal events and wake threads.
//
// Voice memory is addressed by physical address (OSCachedToPhysical): ADPCM
// voices in 4-bit nibbles (physical byte address × 2), PCM16 voices in 16-bit
// samples (physical byte address / 2; the samples are in host order).  Every
// address must lie in the arenas: a voice whose addresses do not is never
// played (reported once).
//
// A voice handle goes stale when the voice is freed or taken by a caller of
// higher priority (see AXAcquireVoice); every call through a stale handle is
// ignored.  Calls are safe from any thread.
#pragma once

#include <cstdint>

#include "Platform/OS.h"

constexpr uint32_t AX_SAMPLE_RATE = 32000;
// One audio frame: 5 ms.
constexpr uint32_t AX_FRAME_SAMPLES = 160;
constexpr uint32_t AX_MAX_VOICES = 96;

// Voice states.
enum : uint16_t { AX_PB_STATE_STOP = 0, AX_PB_STATE_RUN = 1 };
// Voice types: recorded only (both types take the loop context at a loop).
enum : uint16_t { AX_PB_TYPE_NORMAL = 0, AX_PB_TYPE_STREAM = 1 };
// Sample formats of the address record.
enum : uint16_t { AX_PB_FORMAT_ADPCM = 0, AX_PB_FORMAT_PCM16 = 10 };
// Sample-rate converter: off (one source sample per output sample) or linear
// interpolation at the ratio of AXSetVoiceSrcRatio.
enum : uint32_t { AX_SRC_TYPE_NONE = 0, AX_SRC_TYPE_LINEAR = 1 };
// Ratios are 16.16 fixed point; above AX_SRC_RATIO_MAX (8.0) they are clamped.
constexpr uint32_t AX_SRC_RATIO_ONE = 0x10000;
constexpr uint32_t AX_SRC_RATIO_MAX = 8 * AX_SRC_RATIO_ONE;
// Acquisition priorities: a larger one wins.
constexpr uint32_t AX_PRIORITY_LOWEST = 1;
constexpr uint32_t AX_PRIORITY_HIGHEST = 31;
// Output modes of AXSetMode: kept; the host output is stereo whatever the mode.
enum : uint32_t { AX_MODE_STEREO = 0, AX_MODE_SURROUND = 1, AX_MODE_DPL2 = 2 };

// A voice handle (opaque: never dereferenced).
struct AXVPB;

// Called with the stale handle of a voice that was taken away (see
// AXAcquireVoice); AXGetVoiceContext answers its context while it runs.
typedef void (*AXVoiceCallback)(void* pVoice);
// The frame callback.
typedef void (*AXUserCallback)();

// The address record.  Each address is a high and a low 16-bit half.
struct AXVoiceAddr {
  uint16_t loopFlag;  // 1: continue at the loop address after the end address
  uint16_t format;    // AX_PB_FORMAT_...
  uint16_t loopAddressHi, loopAddressLo;
  uint16_t endAddressHi, endAddressLo;
  uint16_t currentAddressHi, currentAddressLo;
};

// ADPCM decoding state: eight coefficient pairs (4.11 fixed point), the gain
// (kept, not applied), predictor/scale and the two history samples.
struct AXVoiceAdpcm {
  int16_t a[8][2];
  uint16_t gain;
  uint16_t pred_scale;
  int16_t yn1;
  int16_t yn2;
};

// What an ADPCM voice takes at a loop.
struct AXVoiceAdpcmLoop {
  uint16_t loop_pred_scale;
  int16_t loop_yn1;
  int16_t loop_yn2;
};

inline uint32_t AXAddrJoin(uint16_t Hi, uint16_t Lo) { return (uint32_t(Hi) << 16) | Lo; }
inline void AXAddrSplit(uint32_t Addr, uint16_t& rHi, uint16_t& rLo) {
  rHi = static_cast<uint16_t>(Addr >> 16);
  rLo = static_cast<uint16_t>(Addr & 0xFFFF);
}

// Starts the voices: Voices (at most AX_MAX_VOICES) voices, all free; every
// earlier handle goes stale.  Mem is the caller's work memory, which the host
// layer does not use.
void AXInitSpecifyMem(uint32_t Voices, void* Mem);
void AXInit();
void AXQuit();
bool AXIsInit();
void AXSetMode(uint32_t Mode);
uint32_t AXGetMode();
// Sets the frame callback (null: none) and returns the previous one.
AXUserCallback AXRegisterCallback(AXUserCallback Callback);

// A free voice, stopped, with no mixer channel, format ADPCM at address 0.
// When none is free, the voice of the lowest priority below Priority (the
// oldest among equals) that has a drop callback is taken: its old handle goes
// stale, its mixer channel and articulation are detached, and its callback
// runs on the calling thread once that thread holds no lock of the layer nor
// the interrupt lock.  A voice acquired without a callback is never taken.
// Null when nothing can be had.
AXVPB* AXAcquireVoice(uint32_t Priority, AXVoiceCallback Callback, void* Context);
void AXFreeVoice(AXVPB* pVoice);
// The context given at acquisition (also for a handle whose drop callback is
// running); null for other stale handles.
void* AXGetVoiceContext(const AXVPB* pVoice);
// Run: plays on from the current address.  Stop: holds where it is.
void AXSetVoiceState(AXVPB* pVoice, uint16_t State);
void AXSetVoiceType(AXVPB* pVoice, uint16_t Type);
void AXSetVoiceAddr(AXVPB* pVoice, const AXVoiceAddr* pAddr);
void AXSetVoiceAdpcm(AXVPB* pVoice, const AXVoiceAdpcm* pAdpcm);
void AXSetVoiceAdpcmLoop(AXVPB* pVoice, const AXVoiceAdpcmLoop* pLoop);
// The address of the next sample to play, as of the last mixed frame (in the
// voice's units); 0 for a stale handle.
uint32_t AXGetVoiceCurrentAddr(const AXVPB* pVoice);
void AXSetVoiceSrcType(AXVPB* pVoice, uint32_t Type);
void AXSetVoiceSrcRatio(AXVPB* pVoice, uint32_t Ratio);
// The voice feeds the controller-speaker buses (MIXRmtSetVolumes).
void AXSetVoiceRmtOn(AXVPB* pVoice, uint16_t On);
// True for a handle that is not stale.
bool AXIsVoiceValid(const AXVPB* pVoice);

// The controller-speaker encoder's state, as the speaker controls keep it: a
// plain record (the host encodes nothing for the controllers' speakers; their
// buses are mixed like the television's).
struct AXSpeakerEncodeInfo {
  uint8_t m_Data[32];
};

// ---------------------------------------------------------------------------
// 3D articulation
// ---------------------------------------------------------------------------
// A sound in the articulation service is played through the articulators
// chained to it; a voice with a sound in the service and no mixer channel goes
// to the television mix at the volume articulator's gain times the 3D
// articulator's, panned by the 3D articulator's horizontal angle.  The
// records are the caller's: they must stay in place while their sound is in
// the service.  Changes take effect at the next AXARTServiceSounds, from the
// next mixed frame.
//
// The 3D model (ours): full level up to the distance scale, then 6 dB less
// for each doubling of the distance beyond it; the pan is 64 + 63 × sin of
// the horizontal angle (radians, positive to the right); the vertical angle,
// the closing speed and the Doppler scale change nothing.
enum : uint32_t { AXART_TYPE_3D = 1, AXART_TYPE_VOLUME = 2, AXART_TYPE_PITCH = 3 };

struct AXARTArticulator {
  AXARTArticulator* next;
  uint32_t type;  // AXART_TYPE_...
};

struct AXART3D {
  AXARTArticulator art;
  float hAngle;        // radians
  float vAngle;        // radians
  float dist;          // distance in the caller's units
  float closingSpeed;  // units per second
  uint32_t update;     // set by the caller when the values changed
  float gain;          // the service's result
  int32_t pan;         // the service's result, 0..127
};

struct AXARTVolume {
  AXARTArticulator art;
  int32_t attenuation;  // 0.1 dB × 65,536 (0: unity)
};

struct AXARTPitch {
  AXARTArticulator art;
  int32_t cents;  // kept: no pitch change
};

struct AXARTSound {
  AXARTSound* next;
  AXARTSound* prev;
  AXVPB* axvpb;
  uint32_t sampleRate;
  AXARTArticulator* articulators;
};

void AXARTInit();
void AXARTQuit();
void AXARTSet3DDopplerScale(float Scale);
void AXARTSet3DDistanceScale(float Scale);
float AXARTGet3DDopplerScale();
float AXARTGet3DDistanceScale();
void AXARTInitSound(AXARTSound* pSound, AXVPB* pVoice, uint32_t SampleRate);
// Initial values give unity and centre: distance 0, angles 0, attenuation 0.
void AXARTInitArt3D(AXART3D* pArt);
void AXARTInitArtVolume(AXARTVolume* pArt);
void AXARTInitArtPitch(AXARTPitch* pArt);
void AXARTAddArticulator(AXARTSound* pSound, AXARTArticulator* pArt);
void AXARTAddSound(AXARTSound* pSound);
void AXARTRemoveSound(AXARTSound* pSound);
// Applies every sound's articulators to its voice (from the next mixed frame).
void AXARTServiceSounds();

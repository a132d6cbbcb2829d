// The voice layer's state, shared by the voices (AX), the articulation service
// (AXART), the mixer (MIX) and the output (AI).
//
// Locks: the voice lock guards every voice record and the articulation list.
// The mixer takes the interrupt lock (OSDisableInterrupts) first and the voice
// lock inside it, and calls the frame callback under the interrupt lock only;
// no engine callback ever runs under the voice lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "Platform/AX.h"
#include "Platform/MIX.h"

namespace hostax {

struct Voice {
  // Ownership.
  bool m_bUsed = false;
  uint32_t m_Generation = 0;
  uint32_t m_Priority = 0;
  uint64_t m_AcquireOrder = 0;
  AXVoiceCallback m_pDropCallback = nullptr;
  void* m_pContext = nullptr;
  uint32_t m_DroppedGeneration = UINT32_MAX;  // the last owner taken away
  void* m_pDroppedContext = nullptr;

  // Playback.
  uint16_t m_State = AX_PB_STATE_STOP;
  uint16_t m_Type = AX_PB_TYPE_NORMAL;
  uint16_t m_Format = AX_PB_FORMAT_ADPCM;
  uint16_t m_LoopFlag = 0;
  uint32_t m_Loop = 0, m_End = 0, m_Current = 0;
  bool m_bChecked = false;  // the addresses were found inside the arenas
  bool m_bRefused = false;  // ... or not: the voice does not run
  int16_t m_Coefs[16] = {};
  uint16_t m_Gain = 0;
  uint32_t m_PredScale = 0;
  int32_t m_H1 = 0, m_H2 = 0;
  uint32_t m_LoopPredScale = 0;
  int32_t m_LoopH1 = 0, m_LoopH2 = 0;
  uint32_t m_SrcType = AX_SRC_TYPE_NONE;
  uint32_t m_SrcRatio = AX_SRC_RATIO_ONE;
  uint32_t m_Frac = 0;
  int32_t m_S0 = 0, m_S1 = 0;
  bool m_bPrimed = false;
  bool m_bAtEnd = false;  // a one-shot voice decoded its end sample
  bool m_bRmtOn = false;

  // Mixer channel.
  bool m_bMix = false;
  uint32_t m_MixMode = 0;
  int32_t m_Input = 0, m_AuxA = MIX_LEVEL_SILENT, m_AuxB = MIX_LEVEL_SILENT, m_AuxC = MIX_LEVEL_SILENT;
  int32_t m_Pan = MIX_PAN_CENTRE, m_Span = MIX_SPAN_FRONT, m_Fader = 0;
  int32_t m_Rmt[MIX_SPEAKERS] = {MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT};
  int32_t m_RmtAux[MIX_SPEAKERS] = {MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT};

  // Articulation, as the last service left it.
  bool m_bArticulated = false;
  float m_ArtGain = 1.0f;
  int32_t m_ArtPan = MIX_PAN_CENTRE;

  // Gains in force after the last mixed frame (the start of the next ramp).
  bool m_bGainsSet = false;
  float m_TvL = 0.0f, m_TvR = 0.0f;
  float m_Spk[MIX_SPEAKERS] = {};
};

struct State {
  std::mutex m_Lock;  // the voice lock
  Voice m_Voices[AX_MAX_VOICES];
  uint32_t m_NumVoices = 0;
  bool m_bInit = false;
  uint32_t m_Mode = AX_MODE_STEREO;
  uint64_t m_NextOrder = 1;
  AXUserCallback m_pCallback = nullptr;
  uint32_t m_MixSoundMode = MIX_SOUND_MODE_STEREO;
  // Articulation service.
  AXARTSound* m_pSounds = nullptr;
  float m_DopplerScale = 1.0f;
  float m_DistanceScale = 1.0f;
};

State& VoiceTable();

// The voice a handle names, or null when the handle is stale.  Voice lock held.
Voice* Lookup(const AXVPB* pVoice);
AXVPB* MakeHandle(uint32_t Index, uint32_t Generation);

// Puts a voice's mixing back to none: no mixer channel, no articulation.
void DetachMixing(State& s, Voice& v, const AXVPB* pHandle);

// Mixes one frame of every running voice into the television mix (stereo,
// interleaved) and the four speaker buses.  Voice lock held by the caller.
void MixFrame(State& s, float* pTv, float (*pSpeakers)[AX_FRAME_SAMPLES]);

// Gains: a level in 0.1 dB, a constant-power pan.
float LevelGain(int32_t Level);
void PanGains(int32_t Pan, float& rLeft, float& rRight);

}  // namespace hostax

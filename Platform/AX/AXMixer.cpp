// The mixer's inner loop: decoding each running voice and adding it to the
// television mix and the controller-speaker buses with ramped gains.
#include <cmath>
#include <cstring>

#include "AXInternal.h"
#include "Platform/AXAdpcm.h"
#include "Platform/HostReport.h"

namespace hostax {

float LevelGain(int32_t Level) {
  if (Level <= MIX_LEVEL_SILENT) return 0.0f;
  if (Level > MIX_LEVEL_MAX) Level = MIX_LEVEL_MAX;
  if (Level == 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, Level / 200.0));
}

void PanGains(int32_t Pan, float& rLeft, float& rRight) {
  if (Pan <= MIX_PAN_LEFT) {
    rLeft = 1.0f;
    rRight = 0.0f;
  } else if (Pan >= MIX_PAN_RIGHT) {
    rLeft = 0.0f;
    rRight = 1.0f;
  } else {
    const double Angle = 1.5707963267948966 * Pan / 127.0;
    rLeft = static_cast<float>(std::cos(Angle));
    rRight = static_cast<float>(std::sin(Angle));
  }
}

namespace {

// The byte range that a voice's addresses span, as physical byte addresses.
// ADPCM reads may run one byte past the highest address (a header skipped
// at the end), PCM16 reads take two bytes.
bool AddressesInArenas(const Voice& v) {
  uint64_t Lo, Hi;
  const uint32_t Addresses[3] = {v.m_Loop, v.m_Current, v.m_End};
  Lo = UINT64_MAX;
  Hi = 0;
  for (uint32_t Address : Addresses) {
    const uint64_t Byte = v.m_Format == AX_PB_FORMAT_PCM16 ? uint64_t(Address) * 2 : uint64_t(Address) / 2;
    if (Byte < Lo) Lo = Byte;
    if (Byte > Hi) Hi = Byte;
  }
  Hi += 1;
  if (Hi > 0xFFFFFFFFu) return false;
  void* pLo = OSPhysicalToCached(static_cast<uint32_t>(Lo));
  return pLo && HostOSInArenas(pLo, static_cast<size_t>(Hi - Lo + 1));
}

// The host byte at a physical byte address (checked when the voice started).
uintptr_t s_HostMinusPhysical = 0;
inline const uint8_t* Memory(uint32_t Physical) {
  return reinterpret_cast<const uint8_t*>(s_HostMinusPhysical + Physical);
}

// Decodes the sample at the current address and moves on; at the end address
// a looping voice continues at the loop address, any other stays there with
// m_bAtEnd set.
int32_t DecodeNext(Voice& v) {
  int32_t Sample;
  if (v.m_Format == AX_PB_FORMAT_PCM16) {
    int16_t Word;
    std::memcpy(&Word, Memory(v.m_Current * 2), 2);
    Sample = Word;
  } else {
    if ((v.m_Current & (AX_ADPCM_FRAME_NIBBLES - 1)) < 2) {
      v.m_PredScale = *Memory((v.m_Current >> 1) & ~(AX_ADPCM_FRAME_BYTES - 1));
      v.m_Current = (v.m_Current & ~(AX_ADPCM_FRAME_NIBBLES - 1)) + 2;
    }
    const uint8_t Byte = *Memory(v.m_Current >> 1);
    const uint32_t Nibble = (v.m_Current & 1) ? (Byte & 0xF) : (Byte >> 4);
    Sample = AXAdpcm_Decode(AXAdpcm_NibbleValue(Nibble), v.m_PredScale, v.m_Coefs, v.m_H1, v.m_H2);
    v.m_H2 = v.m_H1;
    v.m_H1 = Sample;
  }
  if (v.m_Current >= v.m_End) {
    if (v.m_LoopFlag) {
      v.m_Current = v.m_Loop;
      if (v.m_Format == AX_PB_FORMAT_ADPCM) {
        v.m_PredScale = v.m_LoopPredScale;
        v.m_H1 = v.m_LoopH1;
        v.m_H2 = v.m_LoopH2;
      }
    } else {
      v.m_Current = v.m_End;
      v.m_bAtEnd = true;
    }
  } else {
    ++v.m_Current;
  }
  return Sample;
}

// Fills Out with the voice's next frame; samples after its end are 0 and the
// voice stops.
void RenderVoice(Voice& v, int32_t* pOut) {
  uint32_t i = 0;
  if (v.m_SrcType == AX_SRC_TYPE_NONE) {
    for (; i < AX_FRAME_SAMPLES && !v.m_bAtEnd; ++i) pOut[i] = DecodeNext(v);
  } else {
    if (!v.m_bPrimed) {
      v.m_S0 = DecodeNext(v);
      v.m_S1 = v.m_bAtEnd ? v.m_S0 : DecodeNext(v);
      v.m_Frac = 0;
      v.m_bPrimed = true;
    }
    bool bEnded = false;
    for (; i < AX_FRAME_SAMPLES && !bEnded; ++i) {
      pOut[i] = v.m_S0 + static_cast<int32_t>((int64_t(v.m_S1 - v.m_S0) * v.m_Frac) >> 16);
      v.m_Frac += v.m_SrcRatio;
      while (v.m_Frac >= AX_SRC_RATIO_ONE) {
        v.m_Frac -= AX_SRC_RATIO_ONE;
        if (v.m_bAtEnd) {
          bEnded = true;
          break;
        }
        v.m_S0 = v.m_S1;
        v.m_S1 = DecodeNext(v);
      }
    }
    if (!bEnded) return;
  }
  for (; i < AX_FRAME_SAMPLES; ++i) pOut[i] = 0;
  if (v.m_bAtEnd) {
    v.m_State = AX_PB_STATE_STOP;
    v.m_bPrimed = false;
  }
}

void TargetGains(const Voice& v, float& rL, float& rR, float* pSpk) {
  rL = rR = 0.0f;
  for (int n = 0; n < MIX_SPEAKERS; ++n) pSpk[n] = 0.0f;
  if (v.m_bMix) {
    const float In = LevelGain(v.m_Input);
    const float Tv = In * LevelGain(v.m_Fader);
    float PL, PR;
    PanGains(v.m_Pan, PL, PR);
    rL = Tv * PL;
    rR = Tv * PR;
    if (v.m_bRmtOn)
      for (int n = 0; n < MIX_SPEAKERS; ++n) pSpk[n] = In * LevelGain(v.m_Rmt[n]);
  } else if (v.m_bArticulated) {
    float PL, PR;
    PanGains(v.m_ArtPan, PL, PR);
    rL = v.m_ArtGain * PL;
    rR = v.m_ArtGain * PR;
  }
}

}  // namespace

void MixFrame(State& s, float* pTv, float (*pSpeakers)[AX_FRAME_SAMPLES]) {
  int32_t Samples[AX_FRAME_SAMPLES];
  s_HostMinusPhysical = HostOSGetArenaBase() - OS_PHYSICAL_BASE;
  for (uint32_t Index = 0; Index < s.m_NumVoices; ++Index) {
    Voice& v = s.m_Voices[Index];
    if (!v.m_bUsed || v.m_State != AX_PB_STATE_RUN) continue;
    if (!v.m_bChecked) {
      v.m_bChecked = true;
      v.m_bRefused = !AddressesInArenas(v);
      if (v.m_bRefused)
        HOST_REPORT_ONCE("AX: voice %u has addresses outside the arenas (loop 0x%08X, current 0x%08X, end 0x%08X); "
                         "it does not run", Index, v.m_Loop, v.m_Current, v.m_End);
    }
    if (v.m_bRefused) {
      v.m_State = AX_PB_STATE_STOP;
      continue;
    }
    float TL, TR, TSpk[MIX_SPEAKERS];
    TargetGains(v, TL, TR, TSpk);
    if (!v.m_bGainsSet) {
      v.m_TvL = TL;
      v.m_TvR = TR;
      for (int n = 0; n < MIX_SPEAKERS; ++n) v.m_Spk[n] = TSpk[n];
      v.m_bGainsSet = true;
    }
    RenderVoice(v, Samples);
    // Ramp from the gains in force to the new ones across the frame.
    const float Step = 1.0f / AX_FRAME_SAMPLES;
    const float DL = (TL - v.m_TvL) * Step, DR = (TR - v.m_TvR) * Step;
    if (v.m_TvL != 0.0f || v.m_TvR != 0.0f || TL != 0.0f || TR != 0.0f) {
      for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i) {
        const float x = static_cast<float>(Samples[i]);
        pTv[2 * i] += x * (v.m_TvL + DL * static_cast<float>(i));
        pTv[2 * i + 1] += x * (v.m_TvR + DR * static_cast<float>(i));
      }
    }
    for (int n = 0; n < MIX_SPEAKERS; ++n) {
      if (v.m_Spk[n] == 0.0f && TSpk[n] == 0.0f) continue;
      const float D = (TSpk[n] - v.m_Spk[n]) * Step;
      for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i)
        pSpeakers[n][i] += static_cast<float>(Samples[i]) * (v.m_Spk[n] + D * static_cast<float>(i));
    }
    v.m_TvL = TL;
    v.m_TvR = TR;
    for (int n = 0; n < MIX_SPEAKERS; ++n) v.m_Spk[n] = TSpk[n];
  }
}

}  // namespace hostax

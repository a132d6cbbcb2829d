// The mixer (MIX): each voice's levels and pan on the way to the television
// and to the controllers' speakers.
//
//   MIXInitChannel(pVoice, 0, -960, -960, -960, -960, 64, 127, 0);  // silent until MIXSetInput
//   MIXSetInput(pVoice, 0);                                          // 0 dB
//   MIXReleaseChannel(pVoice);
//
// Levels are in tenths of a decibel: gain 10^(level / 200); MIX_LEVEL_SILENT
// (−960) and below are silent, above MIX_LEVEL_MAX (+60) clamped.  Pan 0 is
// left, 64 centre, 127 right, with constant power: left cos(π/2 · pan/127),
// right sin(π/2 · pan/127).  Span 127 is front, 0 rear; in stereo both fold
// together.  Auxiliary sends and the channel mode are kept; the host applies
// no effects.  A voice's part of the television mix is sample × input × fader
// × pan gain.  With AXSetVoiceRmtOn, controller-speaker bus n gets sample ×
// input × the speaker's level.  Changes apply from the next mixed frame,
// ramped across it.
#pragma once

#include <cstdint>

#include "Platform/AX.h"

constexpr int32_t MIX_LEVEL_SILENT = -960;
constexpr int32_t MIX_LEVEL_MAX = 60;
constexpr int32_t MIX_PAN_LEFT = 0;
constexpr int32_t MIX_PAN_CENTRE = 64;
constexpr int32_t MIX_PAN_RIGHT = 127;
constexpr int32_t MIX_SPAN_FRONT = 127;
constexpr int32_t MIX_SPEAKERS = 4;

// Sound modes of MIXSetSoundMode: kept.
enum : uint32_t { MIX_SOUND_MODE_MONO = 0, MIX_SOUND_MODE_STEREO = 1, MIX_SOUND_MODE_SURROUND = 2, MIX_SOUND_MODE_DPL2 = 3 };

void MIXInitSpecifyMem(void* Mem);
void MIXInit();
void MIXQuit();
void MIXSetSoundMode(uint32_t Mode);
uint32_t MIXGetSoundMode();

// Gives the voice a mixer channel with these levels (pans and spans clamped to
// 0..127; Mode kept).
void MIXInitChannel(AXVPB* pVoice, uint32_t Mode, int32_t Input, int32_t AuxA, int32_t AuxB, int32_t AuxC, int32_t Pan,
                    int32_t Span, int32_t Fader);
void MIXReleaseChannel(AXVPB* pVoice);
void MIXSetInput(AXVPB* pVoice, int32_t Input);
void MIXSetFader(AXVPB* pVoice, int32_t Fader);
void MIXSetPan(AXVPB* pVoice, int32_t Pan);
void MIXSetSpan(AXVPB* pVoice, int32_t Span);
int32_t MIXGetInput(const AXVPB* pVoice);
int32_t MIXGetFader(const AXVPB* pVoice);
int32_t MIXGetPan(const AXVPB* pVoice);
// The four controller speakers' levels (speaker n at Main[n]) and auxiliary
// sends of a voice routed with AXSetVoiceRmtOn.
void MIXRmtSetVolumes(AXVPB* pVoice, int32_t Main0, int32_t Main1, int32_t Main2, int32_t Main3, int32_t Aux0,
                      int32_t Aux1, int32_t Aux2, int32_t Aux3);
// Nothing further to do on the host: changes take effect at the next frame.
void MIXUpdateSettings();

// The gain of a level in tenths of a decibel (0 at MIX_LEVEL_SILENT and below).
float MIXLevelToGain(int32_t Level);

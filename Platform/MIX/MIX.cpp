// The mixer's channel settings (see MIX.h); the mixing itself is the voice
// layer's (Platform/AX/AXMixer.cpp).
#include "Platform/MIX.h"

#include "../AX/AXInternal.h"

using namespace hostax;

namespace {

// Limits pan and span to 0..127, so -5 becomes 0 and 200 becomes 127. Input, aux and fader levels
// are stored as given.
int32_t ClampPan(int32_t Value) { return Value < 0 ? 0 : (Value > 127 ? 127 : Value); }

// Looks the voice up and runs Body on it with the table's lock held. If Lookup finds nothing, Body
// is skipped: setters then do nothing and getters return their preset default. The mutex is not
// recursive, so Body must not call another function that takes this lock.
template <class Fn>
void WithChannel(const AXVPB* pVoice, Fn&& Body) {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  if (Voice* v = Lookup(pVoice)) Body(*v);
}

}  // namespace

void MIXInitSpecifyMem(void*) { MIXInit(); }
void MIXInit() {}
void MIXQuit() {}

void MIXSetSoundMode(uint32_t Mode) {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  s.m_MixSoundMode = Mode;
}

uint32_t MIXGetSoundMode() {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  return s.m_MixSoundMode;
}

void MIXInitChannel(AXVPB* pVoice, uint32_t Mode, int32_t Input, int32_t AuxA, int32_t AuxB, int32_t AuxC,
                    int32_t Pan, int32_t Span, int32_t Fader) {
  WithChannel(pVoice, [=](Voice& v) {
    v.m_bMix = true;
    v.m_MixMode = Mode;
    v.m_Input = Input;
    v.m_AuxA = AuxA;
    v.m_AuxB = AuxB;
    v.m_AuxC = AuxC;
    v.m_Pan = ClampPan(Pan);
    v.m_Span = ClampPan(Span);
    v.m_Fader = Fader;
    // The remote speakers start silent, whatever the main levels are, until MIXRmtSetVolumes sets
    // them.
    for (int32_t n = 0; n < MIX_SPEAKERS; ++n) v.m_Rmt[n] = v.m_RmtAux[n] = MIX_LEVEL_SILENT;
    // A new channel starts at its levels, without a ramp from the last owner's.
    v.m_bGainsSet = false;
  });
}

void MIXReleaseChannel(AXVPB* pVoice) {
  // Clears only the flag. The levels stay in the voice until MIXInitChannel or a setter overwrites
  // them.
  WithChannel(pVoice, [](Voice& v) { v.m_bMix = false; });
}

void MIXSetInput(AXVPB* pVoice, int32_t Input) {
  WithChannel(pVoice, [Input](Voice& v) { v.m_Input = Input; });
}

void MIXSetFader(AXVPB* pVoice, int32_t Fader) {
  WithChannel(pVoice, [Fader](Voice& v) { v.m_Fader = Fader; });
}

void MIXSetPan(AXVPB* pVoice, int32_t Pan) {
  WithChannel(pVoice, [Pan](Voice& v) { v.m_Pan = ClampPan(Pan); });
}

void MIXSetSpan(AXVPB* pVoice, int32_t Span) {
  WithChannel(pVoice, [Span](Voice& v) { v.m_Span = ClampPan(Span); });
}

int32_t MIXGetInput(const AXVPB* pVoice) {
  // The answer for a voice that Lookup doesn't find; the pan and span getters use centre and front
  // in the same way.
  int32_t Value = MIX_LEVEL_SILENT;
  WithChannel(pVoice, [&Value](Voice& v) { Value = v.m_Input; });
  return Value;
}

int32_t MIXGetFader(const AXVPB* pVoice) {
  int32_t Value = MIX_LEVEL_SILENT;
  WithChannel(pVoice, [&Value](Voice& v) { Value = v.m_Fader; });
  return Value;
}

int32_t MIXGetPan(const AXVPB* pVoice) {
  int32_t Value = MIX_PAN_CENTRE;
  WithChannel(pVoice, [&Value](Voice& v) { Value = v.m_Pan; });
  return Value;
}

int32_t MIXGetSpan(const AXVPB* pVoice) {
  int32_t Value = MIX_SPAN_FRONT;
  WithChannel(pVoice, [&Value](Voice& v) { Value = v.m_Span; });
  return Value;
}

void MIXRmtSetVolumes(AXVPB* pVoice, int32_t Main0, int32_t Main1, int32_t Main2, int32_t Main3, int32_t Aux0,
                      int32_t Aux1, int32_t Aux2, int32_t Aux3) {
  // All eight levels change under one hold of the lock, so no other holder of it can see a
  // half-updated set.
  WithChannel(pVoice, [=](Voice& v) {
    const int32_t Main[MIX_SPEAKERS] = {Main0, Main1, Main2, Main3};
    const int32_t Aux[MIX_SPEAKERS] = {Aux0, Aux1, Aux2, Aux3};
    for (int32_t n = 0; n < MIX_SPEAKERS; ++n) {
      v.m_Rmt[n] = Main[n];
      v.m_RmtAux[n] = Aux[n];
    }
  });
}

// Each setter writes straight into the voice, so no batch of settings is waiting to be applied
// here.
void MIXUpdateSettings() {}

float MIXLevelToGain(int32_t Level) { return LevelGain(Level); }

// The 3D articulation service (see AX.h for the model).
#include <cmath>

#include "AXInternal.h"

using namespace hostax;

// Folds each listed sound's chain of articulators into one gain and one pan, which the mixer
// applies to voices without a mixer channel. The list only links records the caller owns, so a
// sound must be removed before its memory goes. The voice lock guards the list, the scales and the
// results. A sound is initialised, given its articulators and added; after that, changed inputs
// take effect at the next AXARTServiceSounds.
void AXARTInit() {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  s.m_pSounds = nullptr;
}

void AXARTQuit() { AXARTInit(); }

void AXARTSet3DDopplerScale(float Scale) {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  s.m_DopplerScale = Scale;
}

void AXARTSet3DDistanceScale(float Scale) {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  s.m_DistanceScale = Scale;
}

float AXARTGet3DDopplerScale() {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  return s.m_DopplerScale;
}

float AXARTGet3DDistanceScale() {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  return s.m_DistanceScale;
}

// For a sound outside the list only: clearing the links of a listed one would cut off the sounds
// after it.
void AXARTInitSound(AXARTSound* pSound, AXVPB* pVoice, uint32_t SampleRate) {
  if (!pSound) return;
  pSound->next = pSound->prev = nullptr;
  pSound->axvpb = pVoice;
  pSound->sampleRate = SampleRate;
  pSound->articulators = nullptr;
}

void AXARTInitArt3D(AXART3D* pArt) {
  if (!pArt) return;
  *pArt = AXART3D{};
  pArt->art.type = AXART_TYPE_3D;
  pArt->gain = 1.0f;
  pArt->pan = MIX_PAN_CENTRE;
}

void AXARTInitArtVolume(AXARTVolume* pArt) {
  if (!pArt) return;
  *pArt = AXARTVolume{};
  pArt->art.type = AXART_TYPE_VOLUME;
}

void AXARTInitArtPitch(AXARTPitch* pArt) {
  if (!pArt) return;
  *pArt = AXARTPitch{};
  pArt->art.type = AXART_TYPE_PITCH;
}

void AXARTAddArticulator(AXARTSound* pSound, AXARTArticulator* pArt) {
  if (!pSound || !pArt) return;
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  pArt->next = nullptr;
  AXARTArticulator** ppLink = &pSound->articulators;
  while (*ppLink && *ppLink != pArt) ppLink = &(*ppLink)->next;
  *ppLink = pArt;
}

void AXARTAddSound(AXARTSound* pSound) {
  if (!pSound) return;
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  // Linking a listed sound again would close the list into a loop; the head, for one, would become
  // its own next.
  for (AXARTSound* p = s.m_pSounds; p; p = p->next)
    if (p == pSound) return;
  pSound->prev = nullptr;
  pSound->next = s.m_pSounds;
  if (s.m_pSounds) s.m_pSounds->prev = pSound;
  s.m_pSounds = pSound;
}

void AXARTRemoveSound(AXARTSound* pSound) {
  if (!pSound) return;
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  for (AXARTSound* p = s.m_pSounds; p; p = p->next) {
    if (p != pSound) continue;
    if (p->prev) p->prev->next = p->next; else s.m_pSounds = p->next;
    if (p->next) p->next->prev = p->prev;
    p->next = p->prev = nullptr;
    break;
  }
  // Done even when the sound was not listed. Without a mixer channel the voice's target gains are
  // now 0, so it fades out over the next mixed frame.
  if (Voice* v = Lookup(pSound->axvpb)) v->m_bArticulated = false;
}

void AXARTServiceSounds() {
  State& s = VoiceTable();
  std::lock_guard<std::mutex> Lock(s.m_Lock);
  for (AXARTSound* p = s.m_pSounds; p; p = p->next) {
    Voice* v = Lookup(p->axvpb);
    if (!v) continue;
    float Gain = 1.0f;
    int32_t Pan = MIX_PAN_CENTRE;
    int32_t Arts = 0;
    // A chain is the caller's; a cycle or a runaway chain ends after 64 links.
    for (AXARTArticulator* a = p->articulators; a && Arts < 64; a = a->next, ++Arts) {
      if (a->type == AXART_TYPE_VOLUME) {
        // The attenuation is 16.16 fixed point in tenths of a decibel: -3932160 / 65536 = -60,
        // that is -6 dB, a gain of about 0.5.
        const double Tenths = static_cast<AXARTVolume*>(static_cast<void*>(a))->attenuation / 65536.0;
        Gain *= Tenths <= MIX_LEVEL_SILENT ? 0.0f : static_cast<float>(std::pow(10.0, (Tenths > MIX_LEVEL_MAX ? MIX_LEVEL_MAX : Tenths) / 200.0));
      } else if (a->type == AXART_TYPE_3D) {
        AXART3D* p3D = static_cast<AXART3D*>(static_cast<void*>(a));
        // A scale of zero or less counts as 1, so that the gain below never turns zero or negative
        // through it.
        const float Scale = s.m_DistanceScale > 0.0f ? s.m_DistanceScale : 1.0f;
        // With a scale of 10, a distance of 40 gives 0.25 and one of 5 stays at 1. An infinite
        // distance is silent, a NaN leaves the gain at 1.
        float G = 1.0f;
        // −6 dB per doubling beyond the scale: the inverse of the distance.
        if (std::isfinite(p3D->dist) && p3D->dist > Scale) G = Scale / p3D->dist;
        else if (!std::isfinite(p3D->dist) && !std::isnan(p3D->dist)) G = 0.0f;
        const float Side = std::isfinite(p3D->hAngle) ? std::sin(p3D->hAngle) : 0.0f;
        // The angle is in radians: 0 gives 64, a quarter turn 127 and a quarter turn the other way
        // 1. A source straight behind comes out at 64 again.
        int32_t P = static_cast<int32_t>(std::lround(64.0f + 63.0f * Side));
        P = P < 0 ? 0 : (P > 127 ? 127 : P);
        p3D->gain = G;
        p3D->pan = P;
        p3D->update = 0;
        Gain *= G;
        // Gains multiply along the chain, but the pan is replaced: the last 3D articulator decides
        // it.
        Pan = P;
      }
    }
    // A sound without articulators still gets here, and its voice plays at full gain and centre
    // pan.
    v->m_bArticulated = true;
    v->m_ArtGain = Gain;
    v->m_ArtPan = Pan;
  }
}

// Ogg Vorbis decoding and the Ogg module's frame step, measured in the same run:
//   1. a 60 s stereo stream decoded through tQFVorbis (2,048-frame requests,
//      as the module refills a half) against the same file through the
//      library's own file reader, ov_read (target: at least 0.8 of its rate);
//   2. the frame step (the articulation service and both modules' frame work)
//      with 24 Ogg voices playing, against the real time the frames last
//      (target: at most 1/10).  The mixing itself is the sound layer's and
//      is not counted.
// Prints; not a test.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "OggWriter.h"
#include "Platform/AX.h"
#include "Platform/HostAudio.h"
#include "Platform/MIX.h"
#include "QFSnd/NTSndMCS.h"
#include "QFSnd/NTSndVorbis.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSnd/QFVorbis.h"
#include "Support/FuzzSoundDevice.h"
#include "Support/SoundModuleFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point Start) { return std::chrono::duration<double>(Clock::now() - Start).count(); }

// Music-like stereo: two drifting tones and a little noise.
std::vector<int16_t> Music(size_t Frames) {
  std::vector<int16_t> Out(2 * Frames);
  uint32_t Seed = 1;
  for (size_t f = 0; f < Frames; ++f)
    for (int c = 0; c < 2; ++c) {
      Seed = Seed * 1664525u + 1013904223u;
      const double t = double(f) / 32000.0;
      const double v = 7000.0 * std::sin(2.0 * M_PI * (220.0 + 30.0 * std::sin(t)) * (c + 1) * t) +
                       3000.0 * std::sin(2.0 * M_PI * 660.0 * t) + double(int32_t(Seed >> 20) - 2048);
      Out[2 * f + c] = static_cast<int16_t>(std::lround(v));
    }
  return Out;
}

double DecodeOurs(const std::vector<uint8_t>& File, size_t& rFrames) {
  tQFVorbis Decoder;
  std::vector<int16_t> All;
  All.reserve(2 * 61 * 32000);
  std::vector<int16_t> Half(2 * 2048);
  const Clock::time_point Start = Clock::now();
  Decoder.Initialise(const_cast<uint8_t*>(File.data()), static_cast<uint32_t>(File.size()));
  int32_t Got = 0;
  tQFVorbis_RESULT Result;
  do {
    Result = Decoder.DecodeData(Half.data(), 2048, Got);
    All.insert(All.end(), Half.begin(), Half.begin() + 2 * Got);
  } while (Result == tQFVorbis_SUCCESS);
  const double Time = Seconds(Start);
  rFrames = All.size() / 2;
  return Time;
}

double DecodeReference(const std::vector<uint8_t>& File, size_t& rFrames) {
  std::vector<int16_t> All;
  uint32_t Channels = 0, Rate = 0;
  const Clock::time_point Start = Clock::now();
  sndtool::DecodeOggShort(File, All, Channels, Rate);
  const double Time = Seconds(Start);
  rFrames = All.size() / 2;
  return Time;
}

}  // namespace

int main() {
  // Decoding.
  std::vector<uint8_t> File;
  std::string Error;
  sndtool::WriteOgg(Music(60 * 32000), 2, 32000, 0.4f, File, Error);
  double Ours = 1e9, Reference = 1e9;
  size_t OurFrames = 0, ReferenceFrames = 0;
  for (int Round = 0; Round < 7; ++Round) {
    Ours = std::min(Ours, DecodeOurs(File, OurFrames));
    Reference = std::min(Reference, DecodeReference(File, ReferenceFrames));
  }
  const double Ratio = (OurFrames / Ours) / (ReferenceFrames / Reference);
  std::printf("ogg_bench: a 60 s stereo stream at 32,000 Hz, %zu bytes (best of 7, in turn)\n", File.size());
  std::printf("tQFVorbis: %zu frames in %.3f s (%.0f frames/s)\n", OurFrames, Ours, OurFrames / Ours);
  std::printf("ov_read:   %zu frames in %.3f s (%.0f frames/s)\n", ReferenceFrames, Reference,
              ReferenceFrames / Reference);
  std::printf("rate against the library's reader: %.2f (target at least 0.80) %s\n", Ratio,
              Ratio >= 0.8 ? "met" : "NOT MET");

  // The frame step with 24 voices: 24 in-memory streams of 10 s, repeating.
  FuzzSoundDevice Device("orbian-ogg-bench");
  std::vector<int16_t> Left = Music(10 * 32000);
  for (size_t i = 0; i < Left.size() / 2; ++i) Left[i] = Left[2 * i];
  Left.resize(Left.size() / 2);
  std::vector<uint8_t> Mono;
  sndtool::WriteOgg(Left, 1, 32000, 0.4f, Mono, Error);
  Device.WriteFile("Music/Loop.ogg", Mono.data(), Mono.size());
  tQFSnd_Block* pBlock = Device.Load({OggEffect("LOOP", "Music/Loop")});
  constexpr int32_t kVoices = 24;
  for (int32_t i = 0; i < kVoices; ++i) Device.m_pSnd->Claim("LOOP", 1.0f, tQFSnd::CLAIM_START | tQFSnd::CLAIM_REPEAT);
  constexpr uint32_t kFrames = 10 * AX_SAMPLE_RATE / AX_FRAME_SAMPLES;
  double Step = 0.0;
  for (uint32_t f = 0; f < kFrames; ++f) {
    HostAudioRunFrames(1);
    const Clock::time_point Start = Clock::now();
    AXARTServiceSounds();
    MIXUpdateSettings();
    tNTSnd_Wii::m_pMCSModule->ProcessAudioFrame();
    tNTSnd_Wii::m_pOGGModule->ProcessAudioFrame();
    Step += Seconds(Start);
    tNTSnd_Wii::m_pMCSModule->PollStreams();
    tNTSnd_Wii::m_pOGGModule->PollStreams();
  }
  const double Share = Step / 10.0;
  std::printf("frame step with %d Ogg voices: %.3f s for 10 s of sound: %.4f of real time (target at most 0.10) %s\n",
              kVoices, Step, Share, Share <= 0.1 ? "met" : "NOT MET");
  std::printf("(peak of the television mix %d)\n",
              HostAudioGetStats().m_Peaks[static_cast<uint32_t>(HostAudioBus::Television)]);
  delete pBlock;
  return 0;
}

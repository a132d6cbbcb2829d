// axdemo: the console layer's voices alone.
//
//   axdemo                         plays through the audio device until Ctrl+C
//   axdemo --headless --seconds N  mixes N seconds into the null device at once
//
// Four voices: an ADPCM tone (440 Hz) from the encoder, centred; a PCM16 tone
// swept by the rate converter from half to twice its pitch; a tone panned from
// left to right and back; and a tone routed to controller speaker 1 only.
// Prints the frames mixed and the peak of each bus.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "AxDemoVoices.h"
#include "Platform/AI.h"
#include "Platform/AX.h"
#include "Platform/HostAudio.h"
#include "Platform/MIX.h"
#include "Platform/OS.h"
#include "ToolCommon.h"

namespace {

std::atomic<bool> s_bStop{false};
void OnPower() { s_bStop = true; }

struct Demo {
  AXVPB* m_pTone = nullptr;
  AXVPB* m_pSweep = nullptr;
  AXVPB* m_pPan = nullptr;
  AXVPB* m_pSpeaker = nullptr;

  void Start() {
    m_pTone = axdemo::AdpcmTone(440.0f, 12000.0f, 1.0f);
    m_pSweep = axdemo::PcmTone(660.0f, 8000.0f, 1.0f);
    m_pPan = axdemo::AdpcmTone(330.0f, 8000.0f, 1.0f);
    m_pSpeaker = axdemo::PcmTone(880.0f, 10000.0f, 1.0f);
    const BOOL Level = OSDisableInterrupts();
    MIXInitChannel(m_pTone, 0, -60, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_PAN_CENTRE, 127, 0);
    MIXInitChannel(m_pSweep, 0, -60, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_PAN_CENTRE, 127, 0);
    AXSetVoiceSrcType(m_pSweep, AX_SRC_TYPE_LINEAR);
    MIXInitChannel(m_pPan, 0, -60, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_PAN_LEFT, 127, 0);
    MIXInitChannel(m_pSpeaker, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_PAN_CENTRE, 127,
                   MIX_LEVEL_SILENT);
    MIXRmtSetVolumes(m_pSpeaker, MIX_LEVEL_SILENT, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT,
                     MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT);
    AXSetVoiceRmtOn(m_pSpeaker, 1);
    for (AXVPB* p : {m_pTone, m_pSweep, m_pPan, m_pSpeaker}) AXSetVoiceState(p, AX_PB_STATE_RUN);
    OSRestoreInterrupts(Level);
  }

  // The sweeps at a time in seconds: a 4-second cycle.
  void Update(double Seconds) {
    const double Phase = std::fmod(Seconds, 4.0) / 4.0;
    const double Triangle = Phase < 0.5 ? Phase * 2.0 : 2.0 - Phase * 2.0;
    AXSetVoiceSrcRatio(m_pSweep, static_cast<uint32_t>(AX_SRC_RATIO_ONE * (0.5 + 1.5 * Triangle)));
    MIXSetPan(m_pPan, static_cast<int32_t>(127.0 * Triangle));
  }
};

void PrintStats() {
  const HostAudioStats Stats = HostAudioGetStats();
  static const char* const s_Names[] = {"television", "speaker 0", "speaker 1", "speaker 2", "speaker 3", "output"};
  std::printf("frames mixed: %llu\n", static_cast<unsigned long long>(Stats.m_Frames));
  for (uint32_t b = 0; b < static_cast<uint32_t>(HostAudioBus::Count); ++b)
    std::printf("peak %-10s %d\n", s_Names[b], Stats.m_Peaks[b]);
  if (Stats.m_Underruns) std::printf("underruns: %llu\n", static_cast<unsigned long long>(Stats.m_Underruns));
}

const char kUsage[] =
    "usage: axdemo [--headless] [--seconds N]\n"
    "Plays four voices of the console layer through the audio device until\n"
    "Ctrl+C (or N seconds); headless, mixes N seconds (default 2) into the null\n"
    "device at once.  Prints the frames mixed and the peak of each bus.\n";

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  bool bHeadless = false;
  double Seconds = 0.0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--headless")) {
      bHeadless = true;
    } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      Seconds = std::atof(argv[++i]);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (bHeadless && Seconds <= 0.0) Seconds = 2.0;
  HostAudioSetOutput(bHeadless ? HostAudioOutput::NullManual : HostAudioOutput::Sdl);
  AIInit(nullptr);
  AXInitSpecifyMem(AX_MAX_VOICES, nullptr);
  MIXInitSpecifyMem(nullptr);
  Demo Voices;
  Voices.Start();
  if (bHeadless) {
    const uint32_t Frames = static_cast<uint32_t>(Seconds * AX_SAMPLE_RATE / AX_FRAME_SAMPLES);
    for (uint32_t f = 0; f < Frames; ++f) {
      Voices.Update(double(f) * AX_FRAME_SAMPLES / AX_SAMPLE_RATE);
      HostAudioRunFrames(1);
    }
  } else {
    OSSetPowerCallback(OnPower);
    std::printf("axdemo: playing; Ctrl+C ends%s\n", Seconds > 0.0 ? " (or the time given)" : "");
    const auto Start = std::chrono::steady_clock::now();
    while (!s_bStop.load()) {
      const double Now = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
      if (Seconds > 0.0 && Now >= Seconds) break;
      Voices.Update(Now);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  HostAudioClose();
  PrintStats();
  return 0;
}

// snd_bench: the time to mix 10 s of 96 looping ADPCM voices through the
// manual null device, against the 10 s it lasts (target: at most 1/20) and
// against a reference loop in the same run that sums 96 pre-decoded 16-bit
// buffers into the same stereo output (target: at most 8×).  Prints; not a test.
#include <chrono>
#include <cstdio>
#include <vector>

#include "AxDemoVoices.h"
#include "Platform/AI.h"
#include "Platform/AX.h"
#include "Platform/HostAudio.h"
#include "Platform/MIX.h"
#include "ToolCommon.h"

namespace {
const char kUsage[] =
    "usage: snd_bench\n"
    "Prints the time to mix 10 s of 96 looping ADPCM voices through the null\n"
    "device, against the 10 s it lasts and against a plain sum of pre-decoded\n"
    "buffers measured in the same run.  Takes no options.\n";
}  // namespace

int main(int argc, char** argv) {
  if (const int Status = ToolCommon_NoOptions(argc, argv, kUsage); Status >= 0) return Status;
  constexpr uint32_t Frames = 10 * AX_SAMPLE_RATE / AX_FRAME_SAMPLES;
  HostAudioSetOutput(HostAudioOutput::NullManual);
  AIInit(nullptr);
  AXInitSpecifyMem(AX_MAX_VOICES, nullptr);
  for (uint32_t v = 0; v < AX_MAX_VOICES; ++v) {
    AXVPB* p = axdemo::AdpcmTone(200.0f + 10.0f * v, 300.0f, 1.0f);
    MIXInitChannel(p, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, static_cast<int32_t>(v % 128), 127, 0);
    AXSetVoiceState(p, AX_PB_STATE_RUN);
  }
  HostAudioRunFrames(10);  // warm up
  const auto t0 = std::chrono::steady_clock::now();
  HostAudioRunFrames(Frames);
  const double Mix = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  // The reference: 96 decoded buffers summed into a stereo frame, frame by frame.
  std::vector<std::vector<int16_t>> Buffers;
  for (uint32_t v = 0; v < AX_MAX_VOICES; ++v) Buffers.push_back(axdemo::DecodedTone(200.0f + 10.0f * v, 300.0f, 1.0f));
  std::vector<int32_t> Out(2 * AX_FRAME_SAMPLES);
  std::vector<size_t> Position(AX_MAX_VOICES, 0);
  int64_t Check = 0;
  const auto t1 = std::chrono::steady_clock::now();
  for (uint32_t f = 0; f < Frames; ++f) {
    std::fill(Out.begin(), Out.end(), 0);
    for (uint32_t v = 0; v < AX_MAX_VOICES; ++v) {
      const std::vector<int16_t>& b = Buffers[v];
      size_t p = Position[v];
      for (uint32_t i = 0; i < AX_FRAME_SAMPLES; ++i) {
        Out[2 * i] += b[p];
        Out[2 * i + 1] += b[p];
        if (++p == b.size()) p = 0;
      }
      Position[v] = p;
    }
    Check += Out[f % Out.size()];
  }
  const double Reference = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
  std::printf("snd_bench: 96 looping ADPCM voices, %u frames (10 s of sound)\n", Frames);
  std::printf("mixing took %.3f s: %.4f of the time it lasts (target at most 0.05)\n", Mix, Mix / 10.0);
  std::printf("reference sum took %.3f s: mixing is %.2fx the reference (target at most 8x)\n", Reference,
              Reference > 0.0 ? Mix / Reference : 0.0);
  std::printf("(checksum %lld, peak %d)\n", static_cast<long long>(Check),
              HostAudioGetStats().m_Peaks[static_cast<uint32_t>(HostAudioBus::Output)]);
  return 0;
}

// The sound layer on the manual null device: decoding, mixing levels and
// pans, loops, rate conversion, controller speakers, dropping by priority,
// articulation, and the null device on the virtual clock and through the
// frame thread's sleeps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/AI.h"
#include "Platform/AX.h"
#include "Platform/AXAdpcm.h"
#include "Platform/HostAudio.h"
#include "Platform/HostReport.h"
#include "Platform/MIX.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Support/WaitFor.h"

namespace {

constexpr uint32_t F = AX_FRAME_SAMPLES;

// Voice memory: a slice of the second arena that nothing else in this suite uses.
uint8_t* Scratch() {
  void* pStart = nullptr;
  HostOSGetMEM2Extent(&pStart, nullptr);
  return static_cast<uint8_t*>(pStart) + 48u * 1024 * 1024;
}

AXVoiceAddr Addr(uint16_t Format, bool bLoop, uint32_t Loop, uint32_t End, uint32_t Current) {
  AXVoiceAddr a{};
  a.loopFlag = bLoop ? 1 : 0;
  a.format = Format;
  AXAddrSplit(Loop, a.loopAddressHi, a.loopAddressLo);
  AXAddrSplit(End, a.endAddressHi, a.endAddressLo);
  AXAddrSplit(Current, a.currentAddressHi, a.currentAddressLo);
  return a;
}

class AudioLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    HostAudioSetOutput(HostAudioOutput::NullManual);
    AIInit(nullptr);
    AXInitSpecifyMem(AX_MAX_VOICES, nullptr);
    AXRegisterCallback(nullptr);
    HostConfig Config = HostGetConfig();
    Config.sound = SC_SOUND_MODE_STEREO;
    HostSetConfig(Config);
    HostSetReportQuiet(true);
    HostAudioResetStats();
  }
  void TearDown() override {
    AXRegisterCallback(nullptr);
    AXInitSpecifyMem(AX_MAX_VOICES, nullptr);
    HostSetReportQuiet(false);
  }

  // A PCM16 voice over Count samples at sample offset Offset of the scratch
  // slice, with a mixer channel (not yet running).
  AXVPB* PcmVoice(const std::vector<int16_t>& Samples, bool bLoop, int32_t Input = 0, int32_t Pan = 0,
                  int32_t Fader = 0, uint32_t Offset = 0) {
    int16_t* p = reinterpret_cast<int16_t*>(Scratch()) + Offset;
    std::memcpy(p, Samples.data(), Samples.size() * 2);
    const uint32_t Start = OSCachedToPhysical(p) / 2;
    AXVPB* v = AXAcquireVoice(15, nullptr, nullptr);
    if (!v) return nullptr;
    AXVoiceAddr a = Addr(AX_PB_FORMAT_PCM16, bLoop, Start, Start + static_cast<uint32_t>(Samples.size()) - 1, Start);
    AXSetVoiceAddr(v, &a);
    MIXInitChannel(v, 0, Input, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, Pan, 127, Fader);
    return v;
  }

  static std::vector<int16_t> Read(HostAudioBus Bus, uint32_t Frames) {
    const uint32_t PerFrame = (Bus == HostAudioBus::Television || Bus == HostAudioBus::Output) ? 2 * F : F;
    std::vector<int16_t> Out(PerFrame * Frames);
    EXPECT_EQ(HostAudioRead(Bus, Out.data(), Frames), Frames);
    return Out;
  }
};

using AXLayer = AudioLayer;
using MIXLayer = AudioLayer;
using AXART = AudioLayer;

std::atomic<int32_t> s_Callbacks{0};
std::vector<uint32_t> s_AddrAtCallback;
AXVPB* s_pWatched = nullptr;
void CountingCallback() {
  ++s_Callbacks;
  s_AddrAtCallback.push_back(AXGetVoiceCurrentAddr(s_pWatched));
}

TEST_F(AXLayer, OneCallbackPerFrameAfterItsMix) {
  std::vector<int16_t> Samples(4 * F, 100);
  AXVPB* v = PcmVoice(Samples, false);
  const uint32_t Start = HostAudioInspectVoice(v).m_Current;
  s_pWatched = v;
  s_Callbacks = 0;
  s_AddrAtCallback.clear();
  AXRegisterCallback(CountingCallback);
  AXSetVoiceState(v, AX_PB_STATE_RUN);
  HostAudioRunFrames(3);
  EXPECT_EQ(s_Callbacks.load(), 3);
  // Each callback sees the voice one frame further on: it runs after the mix.
  EXPECT_EQ(s_AddrAtCallback, (std::vector<uint32_t>{Start + F, Start + 2 * F, Start + 3 * F}));
  EXPECT_EQ(HostAudioGetStats().m_Frames, 3u);
}

TEST_F(MIXLayer, LevelsPansAndFaders) {
  const struct {
    int32_t m_Input, m_Pan, m_Fader;
    int32_t m_Left, m_Right;
  } Cases[] = {
      {0, 0, 0, 10000, 0},         // full level, hard left
      {-60, 0, 0, 5012, 0},        // −6 dB: 10^(−60/200)
      {0, 64, 0, 7027, 7115},      // centre: cos and sin of π/2 · 64/127
      {0, 127, 0, 0, 10000},       // hard right
      {0, 0, -960, 0, 0},          // the fader silences
      {-960, 64, 0, 0, 0},         // so does the input
      {200, 0, 0, 19953, 0},       // above +6 dB clamps to +6 dB
      {0, 300, 0, 0, 10000},       // pans clamp to 0..127
  };
  for (const auto& Case : Cases) {
    AXInitSpecifyMem(AX_MAX_VOICES, nullptr);
    AXVPB* v = PcmVoice(std::vector<int16_t>(2 * F, 10000), true, Case.m_Input, Case.m_Pan, Case.m_Fader);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    HostAudioRunFrames(1);
    const std::vector<int16_t> Tv = Read(HostAudioBus::Television, 1);
    for (uint32_t i = 0; i < F; i += 53) {
      EXPECT_NEAR(Tv[2 * i], Case.m_Left, 1) << "input " << Case.m_Input << " pan " << Case.m_Pan << " fader "
                                             << Case.m_Fader;
      EXPECT_NEAR(Tv[2 * i + 1], Case.m_Right, 1) << "input " << Case.m_Input << " pan " << Case.m_Pan;
    }
  }
}

TEST_F(MIXLayer, ChangesApplyFromTheNextFrameRamped) {
  AXVPB* v = PcmVoice(std::vector<int16_t>(2 * F, 10000), true, 0, 0, 0);
  AXSetVoiceState(v, AX_PB_STATE_RUN);
  HostAudioRunFrames(1);
  MIXSetInput(v, MIX_LEVEL_SILENT);
  HostAudioRunFrames(2);
  const std::vector<int16_t> Tv = Read(HostAudioBus::Television, 2);
  EXPECT_EQ(Tv[0], 10000) << "the ramp starts at the old level";
  EXPECT_GT(Tv[2 * (F / 2)], 4000);
  EXPECT_LT(Tv[2 * (F / 2)], 6000);
  EXPECT_EQ(Tv[2 * F], 0) << "the next frame is at the new level";
}

TEST_F(MIXLayer, ControllerSpeakerRouteFillsOnlyItsBus) {
  AXVPB* v = PcmVoice(std::vector<int16_t>(2 * F, 8000), true, 0, 64, MIX_LEVEL_SILENT);
  MIXRmtSetVolumes(v, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT,
                   MIX_LEVEL_SILENT, MIX_LEVEL_SILENT);
  AXSetVoiceRmtOn(v, 1);
  AXSetVoiceState(v, AX_PB_STATE_RUN);
  HostAudioRunFrames(1);
  const HostAudioBus Buses[] = {HostAudioBus::Speaker0, HostAudioBus::Speaker1, HostAudioBus::Speaker2,
                                HostAudioBus::Speaker3};
  for (uint32_t n = 0; n < 4; ++n) {
    const std::vector<int16_t> Bus = Read(Buses[n], 1);
    EXPECT_EQ(Bus[7], n == 2 ? 8000 : 0) << "bus " << n;
  }
  const std::vector<int16_t> Tv = Read(HostAudioBus::Television, 1);
  EXPECT_EQ(Tv[14], 0);
  EXPECT_EQ(Tv[15], 0);
  // The output adds the bus to the television mix, centred.
  const std::vector<int16_t> Out = Read(HostAudioBus::Output, 1);
  EXPECT_NEAR(Out[14], 8000 * std::cos(M_PI / 2 * 64 / 127), 1);
  EXPECT_NEAR(Out[15], 8000 * std::sin(M_PI / 2 * 64 / 127), 1);
  EXPECT_EQ(HostAudioGetStats().m_Peaks[static_cast<uint32_t>(HostAudioBus::Speaker2)], 8000);
  EXPECT_EQ(HostAudioGetStats().m_Peaks[static_cast<uint32_t>(HostAudioBus::Speaker1)], 0);
}

TEST_F(MIXLayer, MonoSettingGivesEqualSides) {
  HostConfig Config = HostGetConfig();
  Config.sound = SC_SOUND_MODE_MONO;
  HostSetConfig(Config);
  AXVPB* v = PcmVoice(std::vector<int16_t>(2 * F, 10000), true, 0, 0, 0);
  AXSetVoiceState(v, AX_PB_STATE_RUN);
  HostAudioRunFrames(1);
  for (HostAudioBus Bus : {HostAudioBus::Television, HostAudioBus::Output}) {
    const std::vector<int16_t> Out = Read(Bus, 1);
    EXPECT_EQ(Out[20], 5000);
    EXPECT_EQ(Out[21], 5000);
  }
}

// The decoder's formula, written out independently of the layer's.
int16_t Expected(int32_t Nibble, uint32_t Ps, const int16_t* c, int32_t h1, int32_t h2) {
  const int32_t p = (Ps >> 4) & 7, s = Ps & 15;
  int64_t v = (int64_t(Nibble) << s) * 2048 + int64_t(c[2 * p]) * h1 + int64_t(c[2 * p + 1]) * h2 + 1024;
  v >>= 11;
  return static_cast<int16_t>(std::min<int64_t>(32767, std::max<int64_t>(-32768, v)));
}

TEST_F(AXLayer, AdpcmFramesDecodeToTheFormula) {
  const int16_t Coefs[16] = {0, 0, 2048, 0, 3584, -1536, 3072, -1024, 4096, -2048, -1024, 512, 1536, 1024,
                             -32768, 32767};
  const struct {
    uint8_t m_Header;
    uint8_t m_Fill;  // every data byte
    int16_t m_H1, m_H2;
  } Cases[] = {
      {0x00, 0x12, 0, 0},          // pair 0, scale 0
      {0x0F, 0x7F, 0, 0},          // scale 15: large steps clamp
      {0x0F, 0x88, 0, 0},          // −8 at scale 15: clamps low
      {0x1B, 0x9E, 100, -50},      // negative nibbles with history
      {0x7C, 0x35, 30000, -30000}, // pair 7: extreme coefficients
      {0x74, 0xF1, -32768, 32767}, // pair 7 with extreme history
      {0x24, 0x80, 1234, 567},     // pair 2
      {0xCB, 0x47, 10, 20},        // bit 7 is ignored: pair 4
  };
  AXVoiceAdpcm Adpcm{};
  for (int i = 0; i < 8; ++i) {
    Adpcm.a[i][0] = Coefs[2 * i];
    Adpcm.a[i][1] = Coefs[2 * i + 1];
  }
  for (const auto& Case : Cases) {
    AXInitSpecifyMem(AX_MAX_VOICES, nullptr);
    uint8_t* p = Scratch();
    // Two frames with the same header, so that the second frame's header is read too.
    for (int f = 0; f < 2; ++f) {
      p[8 * f] = Case.m_Header;
      for (int b = 1; b < 8; ++b) p[8 * f + b] = Case.m_Fill;
    }
    const uint32_t Start = OSCachedToPhysical(p) * 2;
    AXVPB* v = AXAcquireVoice(15, nullptr, nullptr);
    AXVoiceAddr a = Addr(AX_PB_FORMAT_ADPCM, false, Start + 2, Start + 31, Start);
    Adpcm.pred_scale = Case.m_Header;
    Adpcm.yn1 = Case.m_H1;
    Adpcm.yn2 = Case.m_H2;
    AXSetVoiceAdpcm(v, &Adpcm);
    AXSetVoiceAddr(v, &a);
    MIXInitChannel(v, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 0, 127, 0);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    HostAudioRunFrames(1);
    const std::vector<int16_t> Tv = Read(HostAudioBus::Television, 1);
    int32_t h1 = Case.m_H1, h2 = Case.m_H2;
    for (uint32_t i = 0; i < 28; ++i) {
      const uint32_t Nib = (i % 2 == 0) ? Case.m_Fill >> 4 : Case.m_Fill & 15;
      const int16_t Want = Expected(AXAdpcm_NibbleValue(Nib), Case.m_Header, Coefs, h1, h2);
      ASSERT_EQ(Tv[2 * i], Want) << "header " << int(Case.m_Header) << " sample " << i;
      h2 = h1;
      h1 = Want;
    }
    EXPECT_EQ(Tv[2 * 28], 0) << "a one-shot voice is silent after its end";
    EXPECT_FALSE(HostAudioInspectVoice(v).m_bRunning);
  }
}

TEST_F(AXLayer, AdpcmLoopTakesTheLoopContext) {
  const int16_t Coefs[16] = {0, 0, 2048, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  uint8_t* p = Scratch();
  p[0] = 0x10;  // pair 1 (h1 × 1.0), scale 0
  for (int b = 1; b < 8; ++b) p[b] = 0x11;  // +1 each sample
  const uint32_t Start = OSCachedToPhysical(p) * 2;
  AXVPB* v = AXAcquireVoice(15, nullptr, nullptr);
  AXVoiceAdpcm Adpcm{};
  for (int i = 0; i < 8; ++i) {
    Adpcm.a[i][0] = Coefs[2 * i];
    Adpcm.a[i][1] = Coefs[2 * i + 1];
  }
  Adpcm.pred_scale = 0x10;
  AXSetVoiceAdpcm(v, &Adpcm);
  AXVoiceAdpcmLoop Loop{0x10, 1000, 0};
  AXSetVoiceAdpcmLoop(v, &Loop);
  AXVoiceAddr a = Addr(AX_PB_FORMAT_ADPCM, true, Start + 2, Start + 15, Start + 2);
  AXSetVoiceAddr(v, &a);
  MIXInitChannel(v, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 0, 127, 0);
  AXSetVoiceState(v, AX_PB_STATE_RUN);
  HostAudioRunFrames(1);
  const std::vector<int16_t> Tv = Read(HostAudioBus::Television, 1);
  EXPECT_EQ(Tv[2 * 13], 14) << "14 samples counting up from 0";
  EXPECT_EQ(Tv[2 * 14], 1001) << "after the loop the history is the loop context's";
  EXPECT_EQ(Tv[2 * 27], 1014);
}

TEST_F(AXLayer, LoopsAndEnds) {
  std::vector<int16_t> Samples(100);
  for (int i = 0; i < 100; ++i) Samples[i] = static_cast<int16_t>(1000 + i);
  AXVPB* Looping = PcmVoice(Samples, true);
  AXSetVoiceState(Looping, AX_PB_STATE_RUN);
  HostAudioRunFrames(1);
  std::vector<int16_t> Tv = Read(HostAudioBus::Television, 1);
  EXPECT_EQ(Tv[2 * 99], 1099);
  EXPECT_EQ(Tv[2 * 100], 1000) << "the 101st sample is sample 0 again";
  EXPECT_TRUE(HostAudioInspectVoice(Looping).m_bRunning);
  AXFreeVoice(Looping);

  AXVPB* OneShot = PcmVoice(Samples, false);
  const HostAudioVoiceInfo Before = HostAudioInspectVoice(OneShot);
  AXSetVoiceState(OneShot, AX_PB_STATE_RUN);
  HostAudioRunFrames(2);
  Tv = Read(HostAudioBus::Television, 2);
  EXPECT_EQ(Tv[2 * 99], 1099);
  EXPECT_EQ(Tv[2 * 100], 0);
  EXPECT_EQ(Tv[2 * F], 0) << "and silent after";
  const HostAudioVoiceInfo After = HostAudioInspectVoice(OneShot);
  EXPECT_FALSE(After.m_bRunning);
  EXPECT_EQ(AXGetVoiceCurrentAddr(OneShot), Before.m_End) << "a stopped one-shot voice reads its end address";
}

TEST_F(AXLayer, RateConversion) {
  std::vector<int16_t> Samples(400);
  for (int i = 0; i < 400; ++i) Samples[i] = static_cast<int16_t>(100 * i);
  const struct {
    uint32_t m_Ratio;
    std::vector<int16_t> m_First;
  } Cases[] = {
      {0x8000, {0, 50, 100, 150, 200, 250}},   // each sample, then the midpoint
      {0x20000, {0, 200, 400, 600, 800, 1000}},  // every other sample
      {0x10000, {0, 100, 200, 300, 400, 500}},
  };
  for (const auto& Case : Cases) {
    AXInitSpecifyMem(AX_MAX_VOICES, nullptr);
    AXVPB* v = PcmVoice(Samples, true);
    AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
    AXSetVoiceSrcRatio(v, Case.m_Ratio);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    HostAudioRunFrames(1);
    const std::vector<int16_t> Tv = Read(HostAudioBus::Television, 1);
    for (size_t i = 0; i < Case.m_First.size(); ++i) EXPECT_EQ(Tv[2 * i], Case.m_First[i]) << Case.m_Ratio << " " << i;
  }
  AXVPB* v = AXAcquireVoice(15, nullptr, nullptr);
  AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
  AXSetVoiceSrcRatio(v, 0xFFFFFFFFu);
  EXPECT_EQ(HostAudioInspectVoice(v).m_SrcRatio, AX_SRC_RATIO_MAX) << "ratios above 8.0 clamp";
}

TEST_F(AXLayer, VoiceOutsideTheArenasDoesNotRun) {
  int16_t Host[16] = {};
  const uint32_t Cases[][3] = {
      // loop, end, current (PCM16 samples)
      {0, 100, 0},                                        // physical 0: never an arena
      {OSCachedToPhysical(Scratch()) / 2, 0x7FFFFFFF, OSCachedToPhysical(Scratch()) / 2},  // end far beyond
      {0xFFFFFFF0u, 0xFFFFFFFFu, 0xFFFFFFF0u},            // past the physical range
  };
  EXPECT_EQ(OSCachedToPhysical(Host), 0u) << "host memory has no physical address";
  for (const auto& Case : Cases) {
    AXInitSpecifyMem(AX_MAX_VOICES, nullptr);
    AXVPB* v = AXAcquireVoice(15, nullptr, nullptr);
    AXVoiceAddr a = Addr(AX_PB_FORMAT_PCM16, true, Case[0], Case[1], Case[2]);
    AXSetVoiceAddr(v, &a);
    MIXInitChannel(v, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, 64, 127, 0);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    HostAudioRunFrames(1);
    const HostAudioVoiceInfo Info = HostAudioInspectVoice(v);
    EXPECT_TRUE(Info.m_bRefused) << Case[1];
    EXPECT_FALSE(Info.m_bRunning);
  }
}

std::vector<void*> s_Dropped;
std::thread::id s_DropThread;
void DropCallback(void* pVoice) {
  s_Dropped.push_back(pVoice);
  s_DropThread = std::this_thread::get_id();
}

TEST_F(AXLayer, DroppingByPriority) {
  s_Dropped.clear();
  std::vector<AXVPB*> Voices;
  int Contexts[AX_MAX_VOICES];
  for (uint32_t i = 0; i < AX_MAX_VOICES; ++i) {
    Voices.push_back(AXAcquireVoice(15, DropCallback, &Contexts[i]));
    ASSERT_NE(Voices.back(), nullptr);
  }
  EXPECT_EQ(AXAcquireVoice(15, nullptr, nullptr), nullptr) << "equal priority takes nothing";
  EXPECT_TRUE(s_Dropped.empty());

  MIXInitChannel(Voices[0], 0, 0, -960, -960, -960, 64, 127, 0);
  AXVPB* pNew = AXAcquireVoice(31, nullptr, nullptr);
  ASSERT_NE(pNew, nullptr);
  ASSERT_EQ(s_Dropped.size(), 1u) << "the old owner heard once";
  EXPECT_EQ(s_Dropped[0], Voices[0]) << "the oldest of the lowest priority goes";
  EXPECT_EQ(s_DropThread, std::this_thread::get_id()) << "on the acquiring thread";
  EXPECT_NE(pNew, Voices[0]) << "a fresh handle";
  EXPECT_FALSE(AXIsVoiceValid(Voices[0]));
  EXPECT_FALSE(HostAudioInspectVoice(pNew).m_bMixChannel) << "the mixer channel was detached";

  // The stale handle's calls change nothing.
  AXSetVoiceState(Voices[0], AX_PB_STATE_RUN);
  MIXSetInput(Voices[0], 0);
  AXFreeVoice(Voices[0]);
  EXPECT_FALSE(HostAudioInspectVoice(pNew).m_bRunning);
  EXPECT_TRUE(AXIsVoiceValid(pNew));
  EXPECT_EQ(AXGetVoiceCurrentAddr(Voices[0]), 0u);

  // Voices without a callback are never taken, whatever the priority.
  AXInitSpecifyMem(AX_MAX_VOICES, nullptr);
  for (uint32_t i = 0; i < AX_MAX_VOICES; ++i) ASSERT_NE(AXAcquireVoice(1, nullptr, nullptr), nullptr);
  EXPECT_EQ(AXAcquireVoice(31, DropCallback, nullptr), nullptr);
  EXPECT_EQ(s_Dropped.size(), 1u);
}

TEST_F(AXLayer, DropCallbackWaitsForTheInterruptLock) {
  s_Dropped.clear();
  int Context = 0;
  for (uint32_t i = 0; i < AX_MAX_VOICES; ++i) AXAcquireVoice(10, DropCallback, &Context);
  const BOOL Level = OSDisableInterrupts();
  AXVPB* pNew = AXAcquireVoice(20, nullptr, nullptr);
  EXPECT_NE(pNew, nullptr);
  EXPECT_TRUE(s_Dropped.empty()) << "never called under the interrupt lock";
  OSRestoreInterrupts(Level);
  ASSERT_EQ(s_Dropped.size(), 1u);
}

TEST_F(AXART, ArticulatedVoicePlaysAtTheArticulatorsGainCentred) {
  int16_t* p = reinterpret_cast<int16_t*>(Scratch());
  for (uint32_t i = 0; i < 2 * F; ++i) p[i] = 10000;
  const uint32_t Start = OSCachedToPhysical(p) / 2;
  AXVPB* v = AXAcquireVoice(15, nullptr, nullptr);
  AXVoiceAddr a = Addr(AX_PB_FORMAT_PCM16, true, Start, Start + 2 * F - 1, Start);
  AXSetVoiceAddr(v, &a);
  AXARTSound Sound;
  AXART3D Art3D;
  AXARTVolume Volume;
  AXARTInitSound(&Sound, v, 32000);
  AXARTInitArt3D(&Art3D);
  AXARTInitArtVolume(&Volume);
  Volume.attenuation = -60 * 65536;
  AXARTAddArticulator(&Sound, &Art3D.art);
  AXARTAddArticulator(&Sound, &Volume.art);
  AXARTAddSound(&Sound);
  AXSetVoiceState(v, AX_PB_STATE_RUN);
  HostAudioRunFrames(1);
  EXPECT_EQ(Read(HostAudioBus::Television, 1)[10], 0) << "nothing until the service ran";
  AXARTServiceSounds();
  HostAudioRunFrames(2);  // the first ramps up to the new gains
  const std::vector<int16_t> Tv = Read(HostAudioBus::Television, 1);
  const double Centre = std::cos(M_PI / 2 * 64 / 127);
  EXPECT_NEAR(Tv[2 * 100], 10000 * 0.501187 * Centre, 2);
  EXPECT_NEAR(Tv[2 * 100 + 1], 10000 * 0.501187 * std::sin(M_PI / 2 * 64 / 127), 2);

  // Beyond the distance scale, 6 dB less per doubling.
  AXARTSet3DDistanceScale(10.0f);
  Art3D.dist = 40.0f;
  AXARTServiceSounds();
  HostAudioRunFrames(2);
  EXPECT_NEAR(Read(HostAudioBus::Television, 1)[2 * 100], 10000 * 0.501187 * 0.25 * Centre, 2);

  AXARTRemoveSound(&Sound);
  HostAudioRunFrames(2);
  EXPECT_EQ(Read(HostAudioBus::Television, 1)[2 * 100], 0) << "neither channel nor articulation: silent";
}

TEST_F(AXLayer, NullDeviceFollowsTheVirtualClock) {
  // A one-shot voice of exactly one second, started before the first present.
  std::vector<int16_t> Samples(32000, 3000);
  AXVPB* v = PcmVoice(Samples, false, 0, 64);
  AXSetVoiceState(v, AX_PB_STATE_RUN);
  HostOSSetClockMode(HostOSClockMode::Virtual);
  HostAudioSetOutput(HostAudioOutput::Null);
  HostAudioResetStats();
  constexpr OSTime Period = OS_TIMER_CLOCK / 60;
  int32_t StoppedAt = -1;
  uint64_t FramesAt120 = 0;
  for (int32_t Present = 1; Present <= 120; ++Present) {
    HostOSFramePresented(Period);
    if (StoppedAt < 0 && !HostAudioInspectVoice(v).m_bRunning) StoppedAt = Present;
    if (Present == 120) FramesAt120 = HostAudioGetStats().m_Frames;
  }
  HostAudioSetOutput(HostAudioOutput::NullManual);
  HostOSSetClockMode(HostOSClockMode::Real);
  EXPECT_EQ(FramesAt120, 400u) << "10 audio frames for every 3 presented frames";
  EXPECT_EQ(StoppedAt, 60) << "a one-second sound ends with the 60th frame";
}

std::atomic<int32_t> s_SleepCallbacks{0};
void CountSleepCallback() { ++s_SleepCallbacks; }

// The frame thread waiting within a frame for the sound (a stream's
// pre-cache): its sleeps mix their length of audio frames, ahead of the clock
// that stands still, so the wait ends after the same sleeps every time; the
// presented frames then mix only what the clock has not had yet.
TEST_F(AXLayer, NullDeviceMixesTheFrameThreadsSleepsAheadOfTheVirtualClock) {
  AXRegisterCallback(CountSleepCallback);
  HostOSSetClockMode(HostOSClockMode::Virtual);
  HostAudioSetOutput(HostAudioOutput::Null);
  HostAudioResetStats();
  s_SleepCallbacks = 0;
  const OSTime Start = OSGetTime();
  int32_t Sleeps = 0;
  while (s_SleepCallbacks < 5) {
    OSSleepMilliseconds(10);
    ++Sleeps;
  }
  EXPECT_EQ(Sleeps, 3) << "two 5 ms frames a 10 ms sleep";
  EXPECT_EQ(HostAudioGetStats().m_Frames, 6u);
  EXPECT_EQ(OSGetTime(), Start) << "the clock does not move";
  // A sleep's part of a frame waits for the next sleep; another thread's
  // sleep, and a sleep with interrupts disabled, mix nothing.
  OSSleepMilliseconds(3);
  EXPECT_EQ(HostAudioGetStats().m_Frames, 6u);
  std::thread([] { OSSleepMilliseconds(10); }).join();
  const BOOL Level = OSDisableInterrupts();
  OSSleepMilliseconds(10);
  OSRestoreInterrupts(Level);
  EXPECT_EQ(HostAudioGetStats().m_Frames, 6u);
  OSSleepMilliseconds(3);
  EXPECT_EQ(HostAudioGetStats().m_Frames, 7u);
  // Three presented frames are 50 ms: ten audio frames in all, not seventeen.
  constexpr OSTime Period = OS_TIMER_CLOCK / 60;
  for (int32_t Present = 0; Present < 3; ++Present) HostOSFramePresented(Period);
  EXPECT_EQ(HostAudioGetStats().m_Frames, 10u);
  EXPECT_EQ(s_SleepCallbacks.load(), 10);
  HostAudioSetOutput(HostAudioOutput::NullManual);
  HostOSSetClockMode(HostOSClockMode::Real);
  AXRegisterCallback(nullptr);
}

// Device steps run by threads of their own, as a sound library's device
// threads do: each frame's callback wakes every step, and the steps end in a
// different order each frame (the one that ends last waits until the others
// have reported).
class AudioStepThreads {
 public:
  static constexpr uint32_t kSteps = 3;
  AudioStepThreads() {
    for (uint32_t i = 0; i < kSteps; ++i) m_Threads[i] = std::thread([this, i] { Run(i); });
  }
  ~AudioStepThreads() {
    {
      std::lock_guard<std::mutex> Lock(m_Lock);
      m_bStop = true;
    }
    m_Cond.notify_all();
    for (std::thread& t : m_Threads) t.join();
  }
  // The frame callback (on the mixing thread).
  void Wake() {
    for (uint32_t i = 0; i < kSteps; ++i) HostAudioStepWoken(i);
    {
      std::lock_guard<std::mutex> Lock(m_Lock);
      ++m_Frame;
    }
    m_Cond.notify_all();
  }
  // The last frame whose step i has done its work.
  uint32_t Done(uint32_t i) {
    std::lock_guard<std::mutex> Lock(m_Lock);
    return m_Done[i];
  }

 private:
  void Run(uint32_t i) {
    std::unique_lock<std::mutex> Lock(m_Lock);
    for (uint32_t Frame = 1;; ++Frame) {
      m_Cond.wait(Lock, [&] { return m_bStop || m_Frame >= Frame; });
      if (m_bStop) return;
      if (i == Frame % kSteps) {
        m_Cond.wait(Lock, [&] {
          for (uint32_t j = 0; j < kSteps; ++j)
            if (j != i && m_Reported[j] < Frame) return false;
          return true;
        });
      }
      m_Done[i] = Frame;
      Lock.unlock();
      HostAudioStepDone(i);
      Lock.lock();
      m_Reported[i] = Frame;
      m_Cond.notify_all();
    }
  }
  std::mutex m_Lock;
  std::condition_variable m_Cond;
  uint32_t m_Frame = 0;
  uint32_t m_Done[kSteps] = {};
  uint32_t m_Reported[kSteps] = {};
  bool m_bStop = false;
  std::thread m_Threads[kSteps];
};

AudioStepThreads* s_pAudioSteps = nullptr;
void WakeAudioSteps() { s_pAudioSteps->Wake(); }

// A frame returns only once every step it woke is done, whichever ends last,
// and the step that ends last wakes the waiting mixer (none is given up).
TEST_F(AXLayer, EachFrameWaitsForEveryWokenStepWhicheverEndsLast) {
  AudioStepThreads Steps;
  s_pAudioSteps = &Steps;
  AXRegisterCallback(WakeAudioSteps);
  for (uint32_t Frame = 1; Frame <= 3 * AudioStepThreads::kSteps; ++Frame) {
    HostAudioRunFrames(1);
    for (uint32_t i = 0; i < AudioStepThreads::kSteps; ++i)
      EXPECT_EQ(Steps.Done(i), Frame) << "step " << i << " of frame " << Frame;
  }
  AXRegisterCallback(nullptr);
  s_pAudioSteps = nullptr;
  EXPECT_EQ(HostAudioGetStats().m_StepTimeouts, 0u);
}

// The null device follows the frames' clock: a stall of the other threads'
// clock (a frame that takes long on a busy machine) mixes nothing, however
// often the device's thread looks, and the frame that comes then mixes its
// own audio frames as on an idle machine.
TEST_F(AXLayer, NullDeviceMixesNothingWhileTheVirtualClockStalls) {
  HostOSSetVirtualClockStall(1);
  HostOSSetClockMode(HostOSClockMode::Virtual);
  HostAudioSetOutput(HostAudioOutput::Null);
  HostAudioResetStats();
  // Several of the device thread's looks (every 100 ms on this clock).
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  EXPECT_EQ(HostAudioGetStats().m_Frames, 0u);
  // One frame of 1/60 s: three whole audio frames of 5 ms, the rest on hold.
  HostOSFramePresented(OS_TIMER_CLOCK / 60);
  EXPECT_EQ(HostAudioGetStats().m_Frames, 3u);
  HostAudioSetOutput(HostAudioOutput::NullManual);
  HostOSSetClockMode(HostOSClockMode::Real);
  HostOSSetVirtualClockStall(0);
}

}  // namespace

// The sample module on the console device, its steps driven frame by frame:
// the header and its checks, the three holding modes, the voices' set-up,
// the stream loader and the frame step, pausing, stopping and releasing;
// and what the television mix and the controller speakers hear.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "McsWriter.h"
#include "Platform/AX.h"
#include "Platform/ByteOrder.h"
#include "Platform/DVD.h"
#include "Platform/HostAudio.h"
#include "Platform/MIX.h"
#include "QFFile/QFFile.h"
#include "QFMaths/QFMatrix.h"
#include "QFSnd/NTSndMCS.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndData.h"
#include "Support/SoundModuleFixture.h"
#include "TestPaths.h"

namespace {

using namespace NTSndMCSFile;

// A rising tone, so that every packet of a stream holds other bytes.
std::vector<int16_t> Chirp(size_t Count, double From, double Amplitude = 10000.0) {
  std::vector<int16_t> Out(Count);
  double Phase = 0.0;
  for (size_t i = 0; i < Count; ++i) {
    // The phase is summed step by step because the pitch rises by 0.01 Hz a sample: from 300 Hz,
    // sample 2,800 is at 328 Hz. Repeating bytes would hide a packet played in the wrong place.
    Phase += 2.0 * M_PI * (From + 0.01 * double(i)) / 32000.0;
    Out[i] = static_cast<int16_t>(std::lround(Amplitude * std::sin(Phase)));
  }
  return Out;
}

// Samples whose channel data (header and frames) is Bytes long.
size_t SamplesForBytes(size_t Bytes) { return (Bytes - DSP_HEADER_BYTES) / 8 * 14; }

// By default the file is held in memory, of version 2, and in the tool's own channel order. A
// failed write is reported but still returns, so the test goes on with whatever bytes there are.
std::vector<uint8_t> Mcs(const std::vector<std::vector<int16_t>>& Channels, bool bStreamed = false,
                         std::vector<int32_t> Order = {}, uint32_t Version = 2) {
  sndtool::McsOptions Options;
  Options.m_bStreamed = bStreamed;
  Options.m_Order = Order;
  Options.m_Version = Version;
  std::vector<uint8_t> Bytes;
  std::string Error;
  EXPECT_TRUE(sndtool::WriteMcs(Channels, 32000, Options, Bytes, Error)) << Error;
  return Bytes;
}

// What the voices play from a channel (its whole data).
std::vector<int16_t> Decode(const std::vector<int16_t>& Samples, bool bStreamed) {
  // ADPCM loses detail, so the tests compare the mix with the tool's decode of its own encoding
  // and not with the source samples.
  const std::vector<uint8_t> Data = sndtool::McsChannelData(Samples, 32000, bStreamed);
  return sndtool::McsDecodeChannel(Data.data(), Data.size(), bStreamed);
}

tNTSnd_MCSHandle* McsModule(tQFSnd_Handle* pHandle) {
  // The casts are unchecked: they hold only for a handle claimed from a sample effect. A null
  // handle gives null, so callers can assert on the result.
  return pHandle ? static_cast<tNTSnd_MCSHandle*>(static_cast<tQFSnd_IHandle*>(pHandle)->m_pModHandle) : nullptr;
}

bool Listed(const tNTSnd_MCSHandle* pHandle) {
  // The entries are atomic, so each is loaded before the comparison. The handle itself is compared
  // by address and not read.
  for (const auto& rEntry : tNTSnd_MCS::m_pHandles)
    if (rEntry.load() == pHandle) return true;
  return false;
}

// The mix a gain makes of a sample, as the mixer rounds it.
int16_t Scaled(int16_t Sample, float Gain) { return static_cast<int16_t>(std::lrintf(float(Sample) * Gain)); }

class NTSndMCS : public SoundModuleTest {
 protected:
  // One effect on the disc: its file and a block "Sound/Test" that names it.
  void Load(const std::vector<uint8_t>& File, bool bStreamed = false, bool bPreCache = false,
            const std::vector<sndtool::Var>& Extra = {}) {
    // The file is written before the block is loaded, because loading the effect reads the file's
    // header.
    WriteBytes("Sound/Tone.mcs", File);
    WriteBlock("Sound/Test", {McsEffect("TONE", "Sound\\Tone", bStreamed, bPreCache, Extra)});
    // A manager the test has already made, for example one with threads, is kept. Later loads in
    // the same test share it.
    if (!m_pSnd) MakeDeviceManager();
    // The old block goes first, so that "TONE" names the effect of the new file when it is looked
    // up.
    DropBlock();
    m_pBlock = m_pSnd->LoadSoundBlock("Sound/Test");
    EXPECT_NE(m_pBlock, nullptr);
  }
  void DropBlock() {
    delete m_pBlock;
    m_pBlock = nullptr;
  }
  tNTSnd_MCSEffect* Effect() {
    // Null when no block holds "TONE". The cast relies on Load, which writes no other kind of
    // effect under that name.
    tQFSnd_Effect* pEffect = m_pSnd->FindEffect("TONE");
    return pEffect ? static_cast<tNTSnd_MCSEffect*>(pEffect->m_pModEffect) : nullptr;
  }
  tQFSnd_Block* m_pBlock = nullptr;
};

// ---------------------------------------------------------------------------
// The header
// ---------------------------------------------------------------------------
TEST_F(NTSndMCS, HeaderVersionsPlaceTheSizes) {
  const std::vector<int16_t> Tone = Chirp(2800, 300.0);
  for (uint32_t Version : {1u, 2u}) {
    Load(Mcs({Tone, Tone}, false, {}, Version));
    tNTSnd_MCSEffect* pEffect = Effect();
    ASSERT_NE(pEffect, nullptr);
    EXPECT_TRUE(pEffect->GetHeaderValid()) << m_Asserts.Describe();
    EXPECT_EQ(pEffect->m_iVersion, static_cast<int32_t>(Version));
    EXPECT_EQ(pEffect->m_iInterleaved, 0);
    EXPECT_EQ(pEffect->m_iInterleavedChunkSize, 0);
    // 2,800 samples are 200 frames of 14 samples and 8 bytes each. With the channel's 96-byte
    // header that makes 1,696 bytes.
    EXPECT_EQ(pEffect->m_iChannelSize[0], 96 + 200 * 8) << "read from byte " << (Version == 1 ? 52 : 60);
    EXPECT_EQ(pEffect->m_iChannelSize[1], 96 + 200 * 8);
    EXPECT_EQ(pEffect->m_nChannels, 2);
    EXPECT_STREQ(pEffect->GetFilename(), "Sound/Tone.mcs") << "backslashes become slashes, the extension is added";
    EXPECT_NE(m_pSnd->Claim("TONE", 1.0f, 0), nullptr);
    DropBlock();
  }
  // A streamed file needs the interleaved layout of version 2.
  std::vector<uint8_t> File = Mcs({Chirp(SamplesForBytes(40000), 300.0)}, false, {}, 1);
  Load(File, true);
  EXPECT_TRUE(Reported("SOUND ERROR: We no longer allow for non-interleaved streamed audio!"));
  EXPECT_EQ(m_pSnd->Claim("TONE", 1.0f, 0), nullptr);
}

// Every header the module refuses: the effect loads, so its block does, and
// every claim of it gives null.
TEST_F(NTSndMCS, RefusedHeadersGiveNoHandle) {
  const std::vector<uint8_t> Memory = Mcs({Chirp(2800, 300.0), Chirp(2800, 500.0)});
  const std::vector<uint8_t> Streamed = Mcs({Chirp(SamplesForBytes(40000), 300.0)}, true);
  // Word takes its bytes by value, so each case below differs from a good file in one word and the
  // good file stays as it was.
  auto Word = [](std::vector<uint8_t> Bytes, uint32_t At, uint32_t Value) {
    ByteOrder_StoreLE32(&Bytes[At], Value);
    return Bytes;
  };
  std::vector<uint8_t> BadMagic = Memory;
  BadMagic[3] = '1';
  std::vector<uint8_t> FarStart = Memory;
  // The file's own header is little-endian, but the header inside a channel's data is big-endian,
  // hence the other store function.
  ByteOrder_StoreBE32(&FarStart[HEADER_BYTES + DSP_INITIAL_OFFSET], 5000);
  // The sizes are picked against a 96-byte header and 8-byte frames: 100 leaves 4 bytes, less than
  // a frame, and 1,700 leaves 1,604, which is 200 and a half frames. In the last case 30,000 bytes
  // follow the file header, short of two steps of 16,384.
  const struct {
    const char* m_pWhat;
    std::vector<uint8_t> m_File;
    bool m_bStreamed;
    const char* m_pMessage;
  } Cases[] = {
      {"shorter than its header", std::vector<uint8_t>(Memory.begin(), Memory.begin() + 100), false, "shorter than its 128-byte header"},
      {"wrong magic", BadMagic, false, "SOUND ERROR: File Sound/Tone.mcs is not MCS format!"},
      {"no channels", Word(Memory, CHANNELS, 0), false,
       "SOUND ERROR: Invalid Channel Count 0 in file Sound/Tone.mcs. Max supported by MCS implementation is currently 6."},
      {"seven channels", Word(Memory, CHANNELS, 7), false, "Invalid Channel Count 7"},
      {"two channels on one slot", Word(Memory, CHANNEL_ORDER + 4, 0), false, "not distinct slots 0 to 5"},
      {"a slot beyond 5", Word(Memory, CHANNEL_ORDER, 6), false, "not distinct slots 0 to 5"},
      {"a channel without a frame", Word(Memory, SIZES_V2, 100), false, "not whole ADPCM frames"},
      {"a size not of whole frames", Word(Memory, SIZES_V2, 1700), false, "not whole ADPCM frames"},
      {"sizes beyond the file", Word(Memory, SIZES_V2 + 4, 1000000), false, "its channels need"},
      {"a negative size", Word(Memory, SIZES_V2, 0x80000000u), false, "not whole ADPCM frames"},
      {"a start outside the channel", FarStart, false, "starts outside its data"},
      {"another interleave step", Word(Streamed, CHUNK_SIZE, 8192), true, "streams in steps of 8192"},
      {"less than two steps", std::vector<uint8_t>(Streamed.begin(), Streamed.begin() + 128 + 30000), true,
       "less than two steps"},
  };
  MakeDeviceManager();
  for (const auto& c : Cases) {
    // Cleared for each case, so that the message found belongs to this file and not to the one
    // before.
    m_Asserts.Clear();
    Load(c.m_File, c.m_bStreamed);
    ASSERT_NE(Effect(), nullptr) << c.m_pWhat;
    EXPECT_FALSE(Effect()->GetHeaderValid()) << c.m_pWhat;
    EXPECT_TRUE(Reported(c.m_pMessage, true)) << c.m_pWhat << "\n" << m_Asserts.Describe();
    EXPECT_EQ(m_pSnd->Claim("TONE", 1.0f, tQFSnd::CLAIM_START), nullptr) << c.m_pWhat;
    DropBlock();
  }
  // The claims above asked to start at once, yet none may have left a voice behind.
  EXPECT_EQ(HostAudioVoicesInUse(), 0u);
}

TEST_F(NTSndMCS, AMissingFileOrANameTooLongAbandonsTheBlock) {
  MakeDeviceManager();
  WriteBlock("Sound/Missing", {McsEffect("GONE", "Sound/Nowhere")});
  // A file that can't be opened fails the effect and with it the block. That differs from a bad
  // header, where the block loads and only the claims fail.
  EXPECT_EQ(m_pSnd->LoadSoundBlock("Sound/Missing"), nullptr);
  EXPECT_TRUE(Reported("SOUND ERROR: Failed to load MCS file Sound/Nowhere"));
  m_Asserts.Clear();
  WriteBytes("Sound/Tone.mcs", Mcs({Chirp(280, 300.0)}));
  WriteBlock("Sound/Long", {McsEffect("LONG", std::string(300, 'a'))});
  EXPECT_EQ(m_pSnd->LoadSoundBlock("Sound/Long"), nullptr);
  EXPECT_TRUE(Reported("SOUND ERROR: Failed to load MCS file", true));
}

// ---------------------------------------------------------------------------
// In memory
// ---------------------------------------------------------------------------
TEST_F(NTSndMCS, StereoInMemoryMixEqualsTheDecodeTimesTheLevel) {
  // 9,800 samples are 700 whole frames. The sides differ in pitch and loudness, so swapped
  // channels would fail.
  const std::vector<int16_t> Left = Chirp(14 * 700, 300.0), Right = Chirp(14 * 700, 900.0, 7000.0);
  const std::vector<int16_t> DecodedL = Decode(Left, false), DecodedR = Decode(Right, false);
  for (float Level : {1.0f, 0.5f}) {
    Load(Mcs({Left, Right}));
    // Clearing just before the claim makes the first captured sample the sound's first, so the two
    // can be compared index by index.
    ClearCapture();
    tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", Level, tQFSnd::CLAIM_START);
    ASSERT_NE(pHandle, nullptr);
    EXPECT_EQ(pHandle->GetState(), tQFSnd::PLAYING);
    ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::FINISHED; }, 200));
    // The level goes through the device's decibel table and is not a plain factor: 0.5 becomes
    // −112, and the expected gain has to come from that value.
    const float Gain = MIXLevelToGain(m_pDevice->ConvertToDecibels(Level));
    const std::vector<int16_t> L = Side(m_Tv, 0), R = Side(m_Tv, 1);
    ASSERT_GE(L.size(), DecodedL.size());
    std::vector<int16_t> WantL, WantR;
    for (size_t i = 0; i < DecodedL.size(); ++i) {
      WantL.push_back(Scaled(DecodedL[i], Gain));
      WantR.push_back(Scaled(DecodedR[i], Gain));
    }
    // The last sample may go with the frame that ends the voice.
    const size_t Count = DecodedL.size() - 2;
    EXPECT_LE(MaxDifference(L.data(), WantL.data(), Count), 1) << Level;
    EXPECT_LE(MaxDifference(R.data(), WantR.data(), Count), 1) << Level;
    // m_Tv holds left and right in turn, so the start index counts two values for each sample.
    EXPECT_EQ(Peak(m_Tv, 2 * (DecodedL.size() + AX_FRAME_SAMPLES)), 0) << "silent once it has ended";
    pHandle->Release();
    DropBlock();
  }
  EXPECT_EQ(HostAudioVoicesInUse(), 0u);
}

TEST_F(NTSndMCS, ChannelOrderPicksTheSlots) {
  const std::vector<int16_t> Tone = Chirp(14 * 300, 400.0);
  // File channel 0 on slot 1: the right side only.
  Load(Mcs({Tone}, false, {1}));
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, tQFSnd::CLAIM_START);
  ASSERT_NE(pHandle, nullptr);
  Step(20);
  EXPECT_EQ(Peak(Side(m_Tv, 0)), 0);
  EXPECT_GT(Peak(Side(m_Tv, 1)), 5000);
  pHandle->Release();
  DropBlock();
  // Six channels: each slot's pan and span.
  std::vector<std::vector<int16_t>> Six(6, Tone);
  // The order is reversed so that slot and file channel differ everywhere: file channel 0 goes to
  // slot 5, and slot s plays buffer 5 − s.
  Load(Mcs(Six, false, {5, 4, 3, 2, 1, 0}));
  pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  tNTSnd_MCSHandle* pVoices = McsModule(pHandle);
  ASSERT_NE(pVoices, nullptr);
  // Pan runs from 0 at the left to 127 at the right, and span from 0 at the back to 127 at the
  // front. Slot 0 is thus front left and slot 5 back right.
  const int32_t Pans[6][2] = {{0, 127}, {127, 127}, {64, 64}, {64, 127}, {0, 0}, {127, 0}};
  for (int32_t Slot = 0; Slot < 6; ++Slot) {
    AXVPB* pVoice = pVoices->m_StreamManager[Slot].m_Voice;
    ASSERT_NE(pVoice, nullptr);
    EXPECT_EQ(pVoices->m_StreamManager[Slot].m_iBuffer, 5 - Slot);
    EXPECT_EQ(MIXGetPan(pVoice), Pans[Slot][0]) << Slot;
    EXPECT_EQ(MIXGetSpan(pVoice), Pans[Slot][1]) << Slot;
  }
}

TEST_F(NTSndMCS, InMemoryEndsAndItsRepeatPlaysItTwiceInARow) {
  const std::vector<int16_t> Tone = Chirp(14 * 400, 350.0);
  const std::vector<int16_t> Decoded = Decode(Tone, false);
  Load(Mcs({Tone}, false, {0}));  // the left side, at a gain of 1
  tQFSnd_Handle* pOnce = m_pSnd->Claim("TONE", 1.0f, tQFSnd::CLAIM_START);
  // The last argument adds the manager's poll to the steps. The handle leaves the list in that
  // poll and not when the voice ends.
  ASSERT_TRUE(StepUntil([&] { return pOnce->GetState() == tQFSnd::FINISHED; }, 100, true));
  EXPECT_FALSE(Listed(McsModule(pOnce))) << "a finished handle leaves the active list at the module's poll";
  pOnce->Release();
  ClearCapture();
  tQFSnd_Handle* pRepeat = m_pSnd->Claim("TONE", 1.0f, tQFSnd::CLAIM_START | tQFSnd::CLAIM_REPEAT);
  ASSERT_NE(pRepeat, nullptr);
  // The manager's poll starts a finished repeating handle again.
  Step(120, true);
  EXPECT_EQ(pRepeat->GetState(), tQFSnd::PLAYING);
  const std::vector<int16_t> Heard = Side(m_Tv, 0);
  // Cut by two samples, because the end of the sound may go with the frame that ends the voice.
  const std::vector<int16_t> Body(Decoded.begin(), Decoded.end() - 2);
  const int64_t First = FindRun(Heard, Body, 1);
  ASSERT_EQ(First, 0);
  // The second search starts behind the first run, or it would find that one again.
  const std::vector<int16_t> After(Heard.begin() + static_cast<ptrdiff_t>(Body.size()), Heard.end());
  const int64_t Second = FindRun(After, Body, 1);
  ASSERT_GE(Second, 0) << "played again";
  // The gap is counted from the shortened body, hence the 2 added for the samples cut off.
  EXPECT_LE(Second, 2 * static_cast<int64_t>(AX_FRAME_SAMPLES) + 2) << "at the next poll, within a frame or two";
  pRepeat->Release();
}

TEST_F(NTSndMCS, PausesNestAndAResumeAtZeroStaysZero) {
  // 28,000 samples last 0.875 s, long enough that the voice can't end by itself during these few
  // steps.
  Load(Mcs({Chirp(14 * 2000, 300.0)}));
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, tQFSnd::CLAIM_START);
  tNTSnd_MCSHandle* pVoices = McsModule(pHandle);
  AXVPB* pVoice = pVoices->m_StreamManager[0].m_Voice;
  auto Running = [&] { return HostAudioInspectVoice(pVoice).m_bRunning; };
  Step(2);
  EXPECT_TRUE(Running());
  pHandle->Pause(true);
  pHandle->Pause(true);
  EXPECT_FALSE(Running());
  pHandle->Pause(false);
  EXPECT_FALSE(Running()) << "one resume of two pauses";
  pHandle->Pause(false);
  EXPECT_TRUE(Running());
  pHandle->Pause(false);
  // If the count fell to −1 here, the next pause would only bring it to 0 and the voice would play
  // on. The pause and resume that follow check this.
  EXPECT_EQ(pVoices->m_iPauseCount, 0);
  pHandle->Pause(true);
  EXPECT_FALSE(Running());
  pHandle->Pause(false);
  EXPECT_TRUE(Running());
}

TEST_F(NTSndMCS, StopInterruptsAtOnceAndKeepsVoicesUntilRelease) {
  Load(Mcs({Chirp(14 * 2000, 300.0)}));
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, tQFSnd::CLAIM_START);
  tNTSnd_MCSHandle* pVoices = McsModule(pHandle);
  AXVPB* pVoice = pVoices->m_StreamManager[0].m_Voice;
  Step(3);
  pHandle->Stop(0);
  // Checked without a step in between: the stop takes effect in the call itself, not in the next
  // frame.
  EXPECT_EQ(pHandle->GetState(), tQFSnd::INTERRUPTED);
  EXPECT_FALSE(HostAudioInspectVoice(pVoice).m_bRunning);
  EXPECT_TRUE(Listed(pVoices));
  // The poll takes the stopped handle off the active list but leaves its voice and its buffer
  // alone. Those stay until Release.
  m_pSnd->Poll();
  EXPECT_FALSE(Listed(pVoices));
  EXPECT_TRUE(AXIsVoiceValid(pVoice));
  EXPECT_NE(pVoices->m_pStreamBuffer, nullptr);
  // Nothing wakes a stopped handle but a start.
  pHandle->Pause(true);
  pHandle->Pause(false);
  EXPECT_FALSE(HostAudioInspectVoice(pVoice).m_bRunning);
  pHandle->Release();
  EXPECT_FALSE(AXIsVoiceValid(pVoice));
  EXPECT_FALSE(pVoices->IsInUse());
}

TEST_F(NTSndMCS, TheHundredAndFirstClaimGivesNull) {
  // One channel, so each claim takes one voice and the count of voices can be read from the count
  // of claims.
  Load(Mcs({Chirp(280, 300.0)}));
  std::vector<tQFSnd_Handle*> Handles;
  for (int32_t i = 0; i < tNTSnd_MCS::MAX_HANDLES; ++i) {
    Handles.push_back(m_pSnd->Claim("TONE", 1.0f, 0));
    ASSERT_NE(Handles.back(), nullptr) << i;
  }
  // 96 voices: the last four claims hold no voice and were interrupted.
  EXPECT_EQ(Handles[95]->GetState(), tQFSnd::READY);
  // Claims 97 to 100 still get a handle, because handles and voices run out separately. A caller
  // has to look at the state as well as for null.
  EXPECT_EQ(Handles[96]->GetState(), tQFSnd::INTERRUPTED);
  EXPECT_EQ(m_pSnd->Claim("TONE", 1.0f, 0), nullptr);
  // Giving back one handle makes room for exactly the claim that follows.
  Handles[10]->Release();
  EXPECT_NE(m_pSnd->Claim("TONE", 1.0f, 0), nullptr);
}

TEST_F(NTSndMCS, ThreeDSampleTakesItsAttenuationInItsLevel) {
  sndtool::Var MaxDist = SoundVar("MAXDIST", 0x10, "MAXD", 20.0f);
  Load(Mcs({Chirp(14 * 2000, 300.0)}), false, false, {MaxDist});
  // The identity matrix leaves the listener at the origin, so the sound's distance is its x
  // coordinate, 10.
  msmatrix Identity = *QFMatrix_GetUnity();
  m_pSnd->SetListener(-1, &Identity);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  ASSERT_NE(pHandle, nullptr);
  qfvector Where(10.0f, 0.0f, 0.0f);
  // The position is set between claim and start, so that the voice's first level already includes
  // the distance. At 10 of a MAXDIST of 20 the level is 0.55.
  pHandle->SetPosition(&Where);
  pHandle->Start();
  AXVPB* pVoice = McsModule(pHandle)->m_StreamManager[0].m_Voice;
  EXPECT_EQ(MIXGetInput(pVoice), -97) << "0.55 through the device's curve";
  Step(4);
  EXPECT_GT(Peak(m_Tv), 1000) << "a 3D sample plays";
}

// ---------------------------------------------------------------------------
// Precached
// ---------------------------------------------------------------------------
TEST_F(NTSndMCS, PrecachedIsReadyAtTheStreamStepAndThenPlays) {
  const std::vector<int16_t> Tone = Chirp(14 * 600, 300.0);
  Load(Mcs({Tone}, false, {0}), false, true);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 0.5f, 0);
  ASSERT_NE(pHandle, nullptr);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::BUFFERING);
  // A start before the data is there is refused and not remembered: after the next step the handle
  // is READY, not PLAYING.
  pHandle->Start();
  EXPECT_TRUE(Reported("SOUND ERROR: Sound Sound/Tone.mcs is not ready to start, pre-cache is not complete. "
                                 "Wait for tQFSnd::READY status."));
  EXPECT_EQ(pHandle->GetState(), tQFSnd::BUFFERING) << "nothing starts";
  // One step runs the stream step that finishes the load, and the voice is set up only then.
  Step(1);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::READY);
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD ||
              m_Asserts.Printed().find("AUDIO: PRE_LOAD OF DYNAMIC IN-MEM SAMPLE COMPLETED!") != std::string::npos);
  ClearCapture();
  pHandle->Start();
  // The claim's level, which arrived before the voice was set up.
  EXPECT_EQ(MIXGetInput(McsModule(pHandle)->m_StreamManager[0].m_Voice), m_pDevice->ConvertToDecibels(0.5f));
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::FINISHED; }, 100));
  const std::vector<int16_t> Decoded = Decode(Tone, false);
  const float Gain = MIXLevelToGain(m_pDevice->ConvertToDecibels(0.5f));
  std::vector<int16_t> Want;
  for (int16_t s : Decoded) Want.push_back(Scaled(s, Gain));
  EXPECT_LE(MaxDifference(Side(m_Tv, 0).data(), Want.data(), Want.size() - 2), 1);
  // Finished, it starts again from its data.
  pHandle->Start();
  EXPECT_EQ(pHandle->GetState(), tQFSnd::PLAYING);
  EXPECT_TRUE(Listed(McsModule(pHandle)));
}

TEST_F(NTSndMCS, RemoteSpeakerRoutesAPrecachedSound) {
  for (int32_t Speaker : {2, 0}) {
    // The variable counts controllers from 1, so 2 is m_Speakers[1]. With 0 the sound stays on the
    // television.
    Load(Mcs({Chirp(14 * 1000, 300.0)}), false, true, {SoundVar("RMOT", 0x10, "RMOT", float(Speaker))});
    tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
    Step(1);
    ASSERT_EQ(pHandle->GetState(), tQFSnd::READY);
    ClearCapture();
    pHandle->Start();
    Step(10);
    if (Speaker == 2) {
      EXPECT_EQ(Peak(m_Tv), 0) << "the television hears nothing";
      EXPECT_GT(Peak(m_Speakers[1]), 5000) << "the second controller's speaker";
      EXPECT_EQ(Peak(m_Speakers[0]) + Peak(m_Speakers[2]) + Peak(m_Speakers[3]), 0);
    } else {
      EXPECT_GT(Peak(m_Tv), 5000);
      for (const std::vector<int16_t>& Bus : m_Speakers) EXPECT_EQ(Peak(Bus), 0);
    }
    pHandle->Release();
    DropBlock();
  }
}

TEST_F(NTSndMCS, PrecachedChannelStartingOutsideItsDataIsInterrupted) {
  std::vector<uint8_t> File = Mcs({Chirp(14 * 100, 300.0)});
  ByteOrder_StoreBE32(&File[HEADER_BYTES + DSP_INITIAL_OFFSET], 100000);
  Load(File, false, true);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  // Without precaching, such a file is refused when its header is checked. Here the claim
  // succeeds, and the bad start is found once the step has read the channel's data.
  ASSERT_NE(pHandle, nullptr);
  Step(1);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::INTERRUPTED);
  EXPECT_TRUE(Reported("starts outside its data", true));
  EXPECT_EQ(McsModule(pHandle)->m_StreamManager[0].m_Voice, nullptr);
}

// ---------------------------------------------------------------------------
// Streamed
// ---------------------------------------------------------------------------
class NTSndMCSStream : public NTSndMCS {
 protected:
  // Channel c of a file whose channels are Bytes long each.
  std::vector<std::vector<int16_t>> Channels(int32_t Count, size_t Bytes) {
    std::vector<std::vector<int16_t>> Out;
    // Channel c starts at 200 + 300 × c Hz, so the channels hold different bytes and a mix-up
    // between them can be heard.
    for (int32_t c = 0; c < Count; ++c) Out.push_back(Chirp(SamplesForBytes(Bytes), 200.0 + 300.0 * c));
    return Out;
  }
  // The channel's data stream as the file holds it.
  static std::vector<uint8_t> Data(const std::vector<int16_t>& Samples) {
    return sndtool::McsChannelData(Samples, 32000, true);
  }
};

TEST_F(NTSndMCSStream, StereoOfFivePacketsPlaysToItsEnd) {
  // Five steps of 16,384 bytes hold 10,228 frames after the channel's header: 143,192 samples, or
  // about 4.5 s.
  const auto Stereo = Channels(2, 5 * STREAM_STEP);
  Load(Mcs(Stereo, true), true);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  ASSERT_NE(pHandle, nullptr);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::BUFFERING);
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::READY; }, 10));
  ClearCapture();
  pHandle->Start();
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::FINISHED; }, 2000));
  const std::vector<int16_t> WantL = Decode(Stereo[0], true), WantR = Decode(Stereo[1], true);
  const std::vector<int16_t> L = Side(m_Tv, 0), R = Side(m_Tv, 1);
  ASSERT_GE(L.size(), WantL.size());
  // Unlike the in-memory tests this compares the full length, last samples included.
  EXPECT_LE(MaxDifference(L.data(), WantL.data(), WantL.size()), 1);
  EXPECT_LE(MaxDifference(R.data(), WantR.data(), WantR.size()), 1);
  EXPECT_LE(L.size(), WantL.size() + 2 * AX_FRAME_SAMPLES) << "it ends within a frame of its data";
  // This message is what a refill with an empty cache prints, so a count of 0 means the loader
  // kept ahead of the voice.
  EXPECT_EQ(m_Asserts.CountContaining("Failed to precache"), 0) << m_Asserts.Describe();
}

TEST_F(NTSndMCSStream, RefillsFollowTheVoiceThroughTheRing) {
  // Six whole steps and a piece of 4,000 bytes, so that both the ordinary refills and the short
  // last one are seen.
  const auto Mono = Channels(1, 6 * STREAM_STEP + 4000);
  const std::vector<uint8_t> Stream = Data(Mono[0]);
  Load(Mcs(Mono, true), true);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  tNTSnd_MCSHandle* p = McsModule(pHandle);
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::READY; }, 10));
  pHandle->Start();
  tNTSnd_StreamManager& rSlot = p->m_StreamManager[0];
  const uint8_t* pRing = p->m_pStreamBuffer;
  // True when the given half of the ring holds exactly the given step of the channel's data.
  auto Holds = [&](uint32_t Half, uint32_t Step) {
    return std::memcmp(pRing + Half * STREAM_STEP, Stream.data() + Step * STREAM_STEP, STREAM_STEP) == 0;
  };
  EXPECT_TRUE(Holds(0, 0) && Holds(1, 1)) << "the first two steps from the pre-buffer";
  // Crossing the half point refills the first half, and its first byte is the loop's context.
  ASSERT_TRUE(StepUntil([&] { return rSlot.m_iCurrentLoadPacket == 1; }, 400));
  // A half is refilled once the voice has left it. The position lies in the second half while the
  // first one changes.
  EXPECT_GE(rSlot.m_iCurrentPtr, rSlot.m_iHalfPtr);
  EXPECT_TRUE(Holds(0, 2));
  EXPECT_EQ(pRing[0], Stream[2 * STREAM_STEP]) << "a ring boundary starts a frame";
  // The wrap refills the second half.
  ASSERT_TRUE(StepUntil([&] { return rSlot.m_iCurrentLoadPacket == 2; }, 400));
  EXPECT_LT(rSlot.m_iCurrentPtr, rSlot.m_iHalfPtr);
  EXPECT_TRUE(Holds(1, 3));
  // The last step's piece sets the end inside its half, the rest of the half silent.
  ASSERT_TRUE(StepUntil([&] { return rSlot.m_bLastBlock; }, 2000));
  // The channel's full size less its six whole steps: 102,304 − 98,304 = 4,000 bytes.
  const uint32_t Piece = 96 + 8 * static_cast<uint32_t>((Mono[0].size() + 13) / 14) - 6 * STREAM_STEP;
  // m_iEndPtr is a physical address just past the piece, so going back by the piece gives the
  // start of its half. The ring's own address has to be converted before the two are compared.
  const uint32_t HalfStart = rSlot.m_iEndPtr - Piece;
  EXPECT_TRUE(HalfStart == OSCachedToPhysical(pRing) || HalfStart == OSCachedToPhysical(pRing) + STREAM_STEP);
  const uint8_t* pHalf = pRing + (HalfStart - OSCachedToPhysical(pRing));
  EXPECT_EQ(std::memcmp(pHalf, Stream.data() + 6 * STREAM_STEP, Piece), 0);
  EXPECT_EQ(pHalf[Piece], 0);
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::FINISHED; }, 2000));
}

TEST_F(NTSndMCSStream, LastPacketsEqualPiecesEndEachChannel) {
  const auto Stereo = Channels(2, 3 * STREAM_STEP + 5000);
  Load(Mcs(Stereo, true), true);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::READY; }, 10));
  tNTSnd_MCSHandle* p = McsModule(pHandle);
  // Three steps and a piece: the loader's second read is the last packet, both channels' pieces.
  EXPECT_EQ(p->m_SLM.m_iLastBlock, 1);
  // The last packet holds one short piece for each channel, 2 × 5,000 = 10,000 bytes, with no
  // filling up to whole steps.
  EXPECT_EQ(p->m_SLM.m_iLastBlockSize, 2 * static_cast<int32_t>(Data(Stereo[0]).size() - 3 * STREAM_STEP));
  ClearCapture();
  pHandle->Start();
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::FINISHED; }, 2000));
  const std::vector<int16_t> WantR = Decode(Stereo[1], true);
  // The right side is the one to check: a reader that looked for the second piece a full step into
  // the packet would play wrong data there.
  const std::vector<int16_t> R = Side(m_Tv, 1);
  EXPECT_LE(MaxDifference(R.data(), WantR.data(), WantR.size()), 1) << "the second channel's piece";
  EXPECT_EQ(Peak(R, WantR.size() + AX_FRAME_SAMPLES), 0);
}

TEST_F(NTSndMCSStream, AShortStreamIsReadyOnceItsLastPacketIsRead) {
  // Three packets: the pre-buffer takes two, the loader reads the last one.
  const auto Mono = Channels(1, 2 * STREAM_STEP + 9000);
  Load(Mcs(Mono, true), true);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::BUFFERING);
  Step(1);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::READY);
  // Blocks are counted from the loader's first read, after the two steps of the pre-buffer. The
  // third packet is therefore block 0, and READY needs no fuller cache.
  EXPECT_EQ(McsModule(pHandle)->m_SLM.m_iLastBlock, 0);
  pHandle->Start();
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::FINISHED; }, 1000));
}

TEST_F(NTSndMCSStream, ARefillWithAnEmptyCacheIsSilentAndLosesNoPacket) {
  const uint32_t Packets = 7;
  const auto Mono = Channels(1, Packets * STREAM_STEP);
  const std::vector<uint8_t> Stream = Data(Mono[0]);
  Load(Mcs(Mono, true), true);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  tNTSnd_MCSHandle* p = McsModule(pHandle);
  // Started before the loader ran: the cache is empty.
  pHandle->Start();
  tNTSnd_StreamManager& rSlot = p->m_StreamManager[0];
  const uint8_t* pRing = p->m_pStreamBuffer;
  std::vector<int32_t> Seen;  // what each refill put into a half: a packet, or −1 for silence
  uint8_t Halves[2][STREAM_STEP];
  std::memcpy(Halves, pRing, sizeof(Halves));
  // Gives the packet's number, −1 for a half of zeros and −2 for anything else. −2 is not in the
  // wanted list, so a mixed or torn half fails the test.
  auto Classify = [&](const uint8_t* pHalf) {
    for (uint32_t k = 0; k < Packets; ++k)
      if (std::memcmp(pHalf, Stream.data() + k * STREAM_STEP, STREAM_STEP) == 0) return static_cast<int32_t>(k);
    for (uint32_t i = 0; i < STREAM_STEP; ++i)
      if (pHalf[i]) return -2;
    return -1;
  };
  Seen.push_back(Classify(Halves[0]));
  Seen.push_back(Classify(Halves[1]));
  // Run after each frame, it notes a half whose bytes have changed and takes a new copy, so one
  // refill is noted once.
  auto Watch = [&] {
    for (uint32_t h = 0; h < 2; ++h)
      if (std::memcmp(Halves[h], pRing + h * STREAM_STEP, STREAM_STEP) != 0) {
        std::memcpy(Halves[h], pRing + h * STREAM_STEP, STREAM_STEP);
        Seen.push_back(Classify(Halves[h]));
      }
  };
  // Frames without the stream step until the first refill.
  for (int32_t f = 0; f < 400 && rSlot.m_iCurrentPtr < rSlot.m_iHalfPtr; ++f) {
    HostAudioRunFrames(1);
    // Calling the module's frame step directly leaves the stream step out, so the cache stays
    // empty when the first refill is due.
    tNTSnd_Wii::m_pMCSModule->ProcessAudioFrame();
    Watch();
  }
  EXPECT_TRUE(Reported("SOUND ERROR: Failed to precache stream with file Sound/Tone.mcs!"));
  EXPECT_EQ(rSlot.m_iCurrentLoadPacket, 0) << "the slot's packet waits";
  EXPECT_EQ(rSlot.m_nSPreCachedPackets, 0);
  ASSERT_TRUE(StepUntil(
      [&] {
        Watch();
        return pHandle->GetState() == tQFSnd::FINISHED;
      },
      3000));
  // 0 and 1 come from the pre-buffer, and the first refill finds no packet and writes silence.
  // Packet 2 then goes into the other half, and the rest follow in order: late, but none skipped.
  const std::vector<int32_t> Want = {0, 1, -1, 2, 3, 4, 5, 6};
  EXPECT_EQ(Seen, Want);
}

TEST_F(NTSndMCSStream, ARepeatingStreamReopensPastItsHeader) {
  const auto Mono = Channels(1, 3 * STREAM_STEP + 3000);
  Load(Mcs(Mono, true), true);
  // Cleared after the load, so that reading the header for the block isn't counted among the
  // opens.
  HostDVDClearLog();
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, tQFSnd::CLAIM_REPEAT);
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::READY; }, 20));
  Step(2);  // the loader's next step opens the file again
  int32_t Opens = 0;
  bool bReadPastHeader = false;
  for (const HostDVDLogEntry& e : HostDVDGetLog()) {
    if (e.op == HostDVDOp::Open) ++Opens;
    // Only reads after the second open count. One at HEADER_BYTES shows that the repeat goes
    // straight to the data and skips the header.
    if (e.op == HostDVDOp::Read && Opens >= 2 && e.offset == HEADER_BYTES) bReadPastHeader = true;
  }
  EXPECT_GE(Opens, 2);
  EXPECT_TRUE(bReadPastHeader);
  // And it repeats: the decode, then the decode again.
  ClearCapture();
  pHandle->Start();
  // Time for two full passes and ten frames more.
  Step(static_cast<uint32_t>(2 * Mono[0].size() / AX_FRAME_SAMPLES + 10));
  EXPECT_EQ(pHandle->GetState(), tQFSnd::PLAYING);
  const std::vector<int16_t> Want = Decode(Mono[0], true);
  const std::vector<int16_t> Heard = Side(m_Tv, 0);
  EXPECT_EQ(FindRun(Heard, std::vector<int16_t>(Want.begin(), Want.begin() + 2000), 1), 0);
  const std::vector<int16_t> Later(Heard.begin() + static_cast<ptrdiff_t>(Want.size()), Heard.end());
  // The last 1,000 samples are left out of the search, because the capture may stop before the
  // second pass has fully ended.
  const int64_t Again = FindRun(Later, std::vector<int16_t>(Want.begin(), Want.end() - 1000), 1);
  EXPECT_GE(Again, 0) << "the whole file again, from its first packet";
  // The second pass has to follow within one audio frame of the first.
  EXPECT_LE(Again, static_cast<int64_t>(AX_FRAME_SAMPLES));
  pHandle->Release();
}

TEST_F(NTSndMCSStream, AReadAtAnOffsetNotAMultipleOfFourIsReported) {
  const auto Mono = Channels(1, 4 * STREAM_STEP);
  Load(Mcs(Mono, true), true);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  // After the header and two steps of pre-buffer the file stands at 128 + 32,768 = 32,896. Moving
  // it by 2 gives the 32,898 in the message.
  QFFile_AdvancePtr(McsModule(pHandle)->m_SLM.m_FileHandle, 2);
  Step(1);
  EXPECT_TRUE(Reported("SOUND ERROR: File offset needs to be multiple of 4 bytes, it is currently 32898"))
      << m_Asserts.Describe();
  EXPECT_EQ(McsModule(pHandle)->m_SLM.m_nPreCachedPackets, 1) << "the read goes ahead";
}

TEST_F(NTSndMCSStream, AFinishedStreamStaysSilentThroughPauses) {
  const auto Mono = Channels(1, 2 * STREAM_STEP + 1000);
  Load(Mcs(Mono, true), true);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  Step(1);
  pHandle->Start();
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::FINISHED; }, 1000));
  pHandle->Pause(true);
  pHandle->Pause(false);
  // A finished stream's ring holds only its last packets, so a new start is refused with a
  // message. Playing the ring would repeat the sound's tail.
  pHandle->Start();
  EXPECT_TRUE(Reported("has played to its end", true));
  ClearCapture();
  Step(30);
  EXPECT_EQ(Peak(m_Tv), 0) << "its ring is not played again";
}

TEST_F(NTSndMCSStream, TheMissingStreamFileInterruptsTheClaim) {
  const auto Mono = Channels(1, 3 * STREAM_STEP);
  Load(Mcs(Mono, true), true);
  // Removed after the block has loaded: the header was already checked, so it is the claim's own
  // open that fails. The caller still gets a handle, and its state tells of the failure.
  std::remove((m_Disc / "Sound/Tone.mcs").c_str());
  RefreshDisc();
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
  ASSERT_NE(pHandle, nullptr);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::INTERRUPTED);
  EXPECT_TRUE(Reported("SOUND ERROR: Failed to open stream file Sound/Tone.mcs"));
}

// ---------------------------------------------------------------------------
// A file of the tool
// ---------------------------------------------------------------------------
class SndToolMcs : public NTSndMCS {};

TEST_F(SndToolMcs, AWavMadeIntoASampleByTheToolPlays) {
  const std::vector<int16_t> Left = Chirp(14 * 500, 300.0), Right = Chirp(14 * 500, 800.0, 6000.0);
  std::vector<int16_t> Interleaved;
  // A WAV file stores its channels sample by sample, left then right.
  for (size_t i = 0; i < Left.size(); ++i) {
    Interleaved.push_back(Left[i]);
    Interleaved.push_back(Right[i]);
  }
  WriteBytes("Sound/Tone.wav", sndtool::WriteWav(Interleaved, 2, 32000));
  const std::string Command = std::string(ORBIAN_TEST_TOOLS_DIR) + "/sndtool mcs \"" + (m_Disc / "Sound/Tone.wav") +
                              "\" \"" + (m_Disc / "Sound/Tone.mcs") + "\" > /dev/null 2>&1";
  ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
  // The tool wrote its file without the fixture's help, so the disc has to be read again before
  // the block can find it.
  RefreshDisc();
  WriteBlock("Sound/Test", {McsEffect("TONE", "Sound/Tone")});
  MakeDeviceManager();
  tQFSnd_Block* pBlock = m_pSnd->LoadSoundBlock("Sound/Test");
  ASSERT_NE(pBlock, nullptr);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, tQFSnd::CLAIM_START);
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::FINISHED; }, 100));
  // The expected samples come from the same encoder called in this process, so the tool's file has
  // to match it.
  const std::vector<int16_t> WantL = Decode(Left, false), WantR = Decode(Right, false);
  EXPECT_LE(MaxDifference(Side(m_Tv, 0).data(), WantL.data(), WantL.size() - 2), 1);
  EXPECT_LE(MaxDifference(Side(m_Tv, 1).data(), WantR.data(), WantR.size() - 2), 1);
  // This block is a local and not m_pBlock, so the test deletes it itself.
  delete pBlock;
}

// ---------------------------------------------------------------------------
// The device's threads
// ---------------------------------------------------------------------------
class NTSndMCSThreads : public NTSndMCSStream {};

TEST_F(NTSndMCSThreads, StreamsPlayToTheirEndsOnTheDevicesThreads) {
  // With true the device runs its own threads, so the loop below calls no steps. It has to come
  // before Load, which would otherwise make a manager without them.
  MakeDeviceManager(true);
  const auto Stereo = Channels(2, 4 * STREAM_STEP + 100);
  Load(Mcs(Stereo, true), true);
  // Round 0 plays through, round 1 pauses, changes the volume and resumes at frame 100, and round
  // 2 stops at frame 150.
  for (int32_t Round = 0; Round < 3; ++Round) {
    tQFSnd_Handle* pStream = m_pSnd->Claim("TONE", 1.0f, 0);
    ASSERT_NE(pStream, nullptr);
    bool bStarted = false;
    auto Ended = [&] {
      const tQFSnd::tState State = pStream->GetState();
      // INTERRUPTED counts as an end too, since that is the state the stop in round 2 leaves.
      return State == tQFSnd::FINISHED || State == tQFSnd::INTERRUPTED;
    };
    // The limit of 4,000 frames turns a stalled stream into a failed check after the loop.
    for (int32_t f = 0; f < 4000 && !Ended(); ++f) {
      HostAudioRunFrames(1);
      m_pSnd->Poll();
      // The loader runs on another thread, so the frame at which READY comes isn't fixed. bStarted
      // keeps the start to one call a round.
      if (!bStarted && pStream->GetState() == tQFSnd::READY) {
        pStream->Start();
        bStarted = true;
      }
      if (Round == 1 && f == 100) {
        pStream->Pause(true);
        pStream->SetAttribute("VOL", 0.5f);
        pStream->Pause(false);
      }
      if (Round == 2 && f == 150) pStream->Stop(0);
    }
    EXPECT_TRUE(Ended()) << Round;
    pStream->Release();
  }
  HostAudioRunFrames(2);
  EXPECT_EQ(HostAudioVoicesInUse(), 0u);
}

}  // namespace

// The Ogg Vorbis module on the console device, its steps driven frame by
// frame: the four holding modes, the shared and the growing blocks, voices
// and slots, the frame step's refills, end and repeat, pausing, dropped
// voices and refused streams; and what the television mix hears.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "McsWriter.h"
#include "OggWriter.h"
#include "Platform/AX.h"
#include "Platform/DVD.h"
#include "Platform/HostAudio.h"
#include "Platform/MIX.h"
#include "QFMaths/QFMatrix.h"
#include "QFSnd/NTSndVorbis.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndData.h"
#include "Support/SoundModuleFixture.h"
#include "Support/WaitFor.h"

namespace {

// The size limit that decides how a precached stream is held. A file of up to this many bytes is
// kept whole in memory, and one byte more makes it a streamed start whose rest is read during
// play.
constexpr int32_t START = tNTSnd_Vorbis::PRECACHE_BYTES;

// Tones, with noise when bNoisy (noise makes large files quickly).
std::vector<int16_t> Signal(uint32_t Channels, size_t Frames, uint32_t Rate, bool bNoisy) {
  // Interleaved 16-bit samples, so frame f of channel c is at f * Channels + c. Channel 0 carries
  // 330 Hz and channel 1 carries 550 Hz, which lets a test tell the two sides apart.
  std::vector<int16_t> Out(Frames * Channels);
  // The seed is fixed, so two calls with the same arguments give the same samples and a test's
  // file size does not vary from run to run.
  uint32_t Seed = 12345;
  for (size_t f = 0; f < Frames; ++f)
    for (uint32_t c = 0; c < Channels; ++c) {
      double v = 9000.0 * std::sin(2.0 * M_PI * (330.0 + 220.0 * c) * double(f) / Rate);
      if (bNoisy) {
        Seed = Seed * 1664525u + 1013904223u;
        // The top 16 bits of Seed, centred and quartered, add between -8192 and about +8192. With
        // the tone's 9000 the sum stays within roughly 17,200, so the cast to int16_t cannot
        // overflow.
        v += static_cast<double>(static_cast<int32_t>(Seed >> 16) - 32768) * 0.25;
      }
      Out[f * Channels + c] = static_cast<int16_t>(std::lround(v));
    }
  return Out;
}

std::vector<uint8_t> Ogg(uint32_t Channels, size_t Frames, uint32_t Rate = 32000, bool bNoisy = false,
                         float Quality = 0.4f) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  // A failed encode is recorded but does not stop the test, and whatever is in Bytes is still
  // returned. Tests that depend on the size therefore assert it themselves.
  EXPECT_TRUE(sndtool::WriteOgg(Signal(Channels, Frames, Rate, bNoisy), Channels, Rate, Quality, Bytes, Error))
      << Error;
  return Bytes;
}

// The library's own decode, converted: what a handle must play.
std::vector<int16_t> Decoded(const std::vector<uint8_t>& File) {
  std::vector<float> Floats;
  uint32_t Channels = 0, Rate = 0;
  EXPECT_TRUE(sndtool::DecodeOggFloat(File, Floats, Channels, Rate));
  std::vector<int16_t> Out;
  for (float v : Floats) {
    // Rounds half up at a scale of 32767, then clamps. For example 0.5 gives floor(16384.0) =
    // 16384, 1.0 gives 32767, and an overshoot of 1.5 is cut to 32767 instead of wrapping. The
    // exact comparisons below rest on this matching the module's own conversion.
    const double x = std::floor(0.5 + 32767.0 * static_cast<double>(v));
    Out.push_back(static_cast<int16_t>(x < -32768.0 ? -32768.0 : (x > 32767.0 ? 32767.0 : x)));
  }
  return Out;
}

// Reaches through the public handle to the module's own handle, to look at its decoder and voices.
// The casts are unchecked, so the handle must belong to a Vorbis effect. A null handle gives null.
tNTSnd_VorbisHandle* VorbisModule(tQFSnd_Handle* pHandle) {
  return pHandle ? static_cast<tNTSnd_VorbisHandle*>(static_cast<tQFSnd_IHandle*>(pHandle)->m_pModHandle) : nullptr;
}

// How far a heard sample is from a wanted one as the mixer rounds it.
int32_t Gap(int16_t Heard, float Wanted) { return std::abs(int32_t(Heard) - static_cast<int32_t>(std::lrintf(Wanted))); }

float PreCacheState(tQFSnd_Handle* pHandle) {
  // Starts at -1, which is neither of the two states the tests look for, so an attribute that was
  // not written fails both the 0 and the 1 comparison.
  float Value = -1.0f;
  pHandle->GetAttribute("PRECACHECOM", &Value);
  return Value;
}

// Left gain and right gain of a pan.
void PanGains(int32_t Pan, float& rLeft, float& rRight) {
  // Maps pan 0 to 127 onto a quarter circle, so the squares of the two gains add up to one. Pan 0
  // gives 1 and 0, and 127 gives 0 and 1. Pan 64 lies just past the middle: its angle is about
  // 0.7916, giving 0.703 left and 0.711 right.
  const double Angle = 1.5707963267948966 * Pan / 127.0;
  rLeft = static_cast<float>(std::cos(Angle));
  rRight = static_cast<float>(std::sin(Angle));
}

// Gives each test one effect, "SONG", whose holding mode follows from the two flags passed to Load
// and from the file's size. Load comes first, then Ready or a claim, then Start, and then the
// steps that run the audio frames.
class NTSndVorbis : public SoundModuleTest {
 protected:
  void Load(const std::vector<uint8_t>& File, bool bStreamed = false, bool bPreCache = false,
            const std::vector<sndtool::Var>& Extra = {}) {
    WriteBytes("Music/Song.ogg", File);
    WriteBlock("Sound/Music", {OggEffect("SONG", "Music\\Song", bStreamed, bPreCache, Extra)});
    // The manager is made once and kept over later loads. A test that needs other settings makes
    // its own before calling Load, as the thread test does.
    if (!m_pSnd) {
      MakeDeviceManager();
      // The release build reads the rest of a precached stream into one of
      // the stream blocks the game reserves at start-up.
#if ORBIAN_RELEASE_BUILD
      m_pSnd->InitialisePreallocatedMemory(2, 0x132000);
#endif
    }
    // The earlier block goes before the same name is loaded again, so FindEffect cannot return the
    // old effect. Tests that load more than once release their handles first.
    if (m_pBlock) delete m_pBlock;
    m_pBlock = m_pSnd->LoadSoundBlock("Sound/Music");
    ASSERT_NE(m_pBlock, nullptr);
  }
  tNTSnd_VorbisEffect* Effect() {
    tQFSnd_Effect* pEffect = m_pSnd->FindEffect("SONG");
    return pEffect ? static_cast<tNTSnd_VorbisEffect*>(pEffect->m_pModEffect) : nullptr;
  }
  // A claim stepped until it is ready.
  tQFSnd_Handle* Ready(float Volume = 1.0f, uint32_t Flags = 0) {
    tQFSnd_Handle* pHandle = m_pSnd->Claim("SONG", Volume, Flags);
    EXPECT_NE(pHandle, nullptr);
    if (!pHandle) return nullptr;
    // Files held in memory are ready at the claim, while streamed and precached ones need steps
    // for the read. The limit of 5 keeps a stream that does not become ready from hanging the
    // test. The handle is returned even then, and the caller must release it.
    EXPECT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::READY; }, 5));
    return pHandle;
  }
  tQFSnd_Block* m_pBlock = nullptr;
};

// ---------------------------------------------------------------------------
// Holding modes
// ---------------------------------------------------------------------------
TEST_F(NTSndVorbis, APrecachedStartOfExactly102400BytesIsHeldInMemory) {
  std::vector<uint8_t> File = Ogg(1, 32000);
  // The real stream has to be shorter than the limit, or the resize below would cut it instead of
  // padding it to the exact boundary.
  ASSERT_LT(File.size(), static_cast<size_t>(START));
  File.resize(START, 0);  // bytes after the last page are not read
  Load(File, true, true);
  ASSERT_NE(Effect(), nullptr);
  // Both flags were set at the load, yet neither holds afterwards: a file that fits in the start
  // has no rest to read, so the effect becomes a plain one in memory.
  EXPECT_FALSE(Effect()->GetStreamed());
  EXPECT_FALSE(Effect()->GetPreCached());
  EXPECT_EQ(Effect()->GetDataBytes(), START);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("SONG", 1.0f, 0);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::READY) << "in memory: ready at the claim";
}

// Covers a precached stream that is longer than the start: the start alone makes the handle ready,
// and playing brings in the rest.
TEST_F(NTSndVorbis, APrecachedStartReadsTheRestWhilePlaying) {
  std::vector<uint8_t> File = Ogg(2, 5 * 32000, 32000, true, 1.0f);
  ASSERT_GT(File.size(), static_cast<size_t>(START) + 1);
  const std::vector<int16_t> Want = Decoded(File);
  // The first size leaves a rest of a single byte, the smallest that must still take the streamed
  // path. The second is the whole file, and only that one can be compared with the full decode.
  for (size_t Size : {static_cast<size_t>(START) + 1, File.size()}) {
    std::vector<uint8_t> Cut(File.begin(), File.begin() + static_cast<ptrdiff_t>(Size));
    Load(Cut, true, true);
    tNTSnd_VorbisEffect* pEffect = Effect();
    EXPECT_TRUE(pEffect->GetStreamedStart());
    EXPECT_EQ(pEffect->GetFileSize(), static_cast<int32_t>(Size));
    EXPECT_EQ(pEffect->GetDataBytes(), START) << "its first 102,400 bytes";
    tQFSnd_Handle* pHandle = Ready();
    ASSERT_NE(pHandle, nullptr);
    EXPECT_FALSE(VorbisModule(pHandle)->GetDecoder().GetDataAppended());
    // Cleared just before Start, so the first captured sample lines up with the first decoded one
    // and the two can be compared by index.
    ClearCapture();
    pHandle->Start();
    Step(1);
    EXPECT_TRUE(pEffect->GetLoadedRestOfFile());
    EXPECT_EQ(pEffect->GetDataBytes(), static_cast<int32_t>(Size));
    EXPECT_TRUE(VorbisModule(pHandle)->GetDecoder().GetDataAppended());
    // The rest is already in the block and appended to the decoder, but the attribute changes only
    // in Poll. A caller that steps without polling still reads 0.
    EXPECT_EQ(PreCacheState(pHandle), 0.0f) << "told at the module's poll";
    m_pSnd->Poll();
    EXPECT_EQ(PreCacheState(pHandle), 1.0f);
    if (Size == File.size()) {
      ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::FINISHED; }, 2000));
      // The difference must be exactly 0: the stream has the mixer's rate, so nothing is
      // resampled, and each channel goes to its own side at full gain. Want is interleaved, so
      // half its size is the length of one side.
      EXPECT_EQ(MaxDifference(Side(m_Tv, 0).data(), Side(Want, 0).data(), Want.size() / 2), 0);
      EXPECT_EQ(MaxDifference(Side(m_Tv, 1).data(), Side(Want, 1).data(), Want.size() / 2), 0);
    }
    pHandle->Release();
  }
  EXPECT_EQ(m_Asserts.CountContaining("SOUND"), 0) << m_Asserts.Describe();
}

// Precached without being streamed: the first claim reads the file, later claims share the data
// through a count, and the release that brings the count to 0 frees it.
TEST_F(NTSndVorbis, APrecachedEffectIsSharedAndFreedByTheLastRelease) {
  Load(Ogg(1, 16000), false, true);
  tNTSnd_VorbisEffect* pEffect = Effect();
  EXPECT_EQ(pEffect->GetOGGData(), nullptr) << "nothing read at load";
  tQFSnd_Handle* pFirst = Ready();
  tQFSnd_Handle* pSecond = Ready();
  EXPECT_NE(pEffect->GetOGGData(), nullptr);
  EXPECT_EQ(pEffect->GetRefCount(), 2);
  // Cleared after the first two claims, so the count below holds only opens made by the releases
  // and by the third claim.
  HostDVDClearLog();
  pFirst->Release();
  EXPECT_NE(pEffect->GetOGGData(), nullptr);
  pSecond->Release();
  EXPECT_EQ(pEffect->GetOGGData(), nullptr);
  EXPECT_EQ(pEffect->GetRefCount(), 0);
  tQFSnd_Handle* pThird = Ready();
  EXPECT_NE(pEffect->GetOGGData(), nullptr);
  int32_t Opens = 0;
  for (const HostDVDLogEntry& e : HostDVDGetLog()) Opens += e.op == HostDVDOp::Open ? 1 : 0;
  EXPECT_EQ(Opens, 1) << "read again by the next claim";
  pThird->Start();
  Step(5);
  EXPECT_GT(Peak(m_Tv), 1000);
}

// A resumed streamed start does not go on from where it stopped. It returns to its first sample
// and reads the rest of the file once more.
TEST_F(NTSndVorbis, PauseOfAPrecachedStartRestartsItFromItsStart) {
  std::vector<uint8_t> File = Ogg(1, 9 * 32000, 32000, true, 1.0f);
  ASSERT_GT(File.size(), static_cast<size_t>(START));
  const std::vector<int16_t> Want = Decoded(File);
  Load(File, true, true);
  tQFSnd_Handle* pHandle = Ready();
  pHandle->Start();
  Step(60, true);
  EXPECT_EQ(PreCacheState(pHandle), 1.0f);
  pHandle->Pause(true);
  Step(5, true);
  EXPECT_EQ(PreCacheState(pHandle), 1.0f) << "nothing changes while paused";
  // Sixty frames have been heard by now. Clearing here makes index 0 the first sample after the
  // resume, which must be Want[0] and not sample 9600.
  ClearCapture();
  pHandle->Pause(false);
  EXPECT_EQ(PreCacheState(pHandle), 0.0f) << "told at once";
  Step(100, true);
  float Left, Right;
  PanGains(64, Left, Right);
  const std::vector<int16_t> Heard = Side(m_Tv, 0);
  int32_t Worst = 0;
  // One hundred frames of 160 samples are 16,000 samples, half a second. A gap of 1 is allowed
  // because the mixer and this test each round the scaled sample.
  for (size_t i = 0; i < 100 * AX_FRAME_SAMPLES; ++i)
    Worst = std::max(Worst, Gap(Heard[i], float(Want[i]) * Left));
  EXPECT_LE(Worst, 1) << "from the start again";
  EXPECT_EQ(PreCacheState(pHandle), 1.0f) << "the rest read again";
  EXPECT_EQ(Effect()->GetDataBytes(), static_cast<int32_t>(File.size()));
}

// The block grows for both handles at once, so one handle's pause and restart must not take away
// data that the other is decoding.
TEST_F(NTSndVorbis, TwoHandlesOnOneGrowingBlockPlayToTheirEnds) {
  std::vector<uint8_t> File = Ogg(1, 9 * 32000, 32000, true, 1.0f);
  ASSERT_GT(File.size(), static_cast<size_t>(START));
  const std::vector<int16_t> Want = Decoded(File);
  Load(File, true, true);
  float Left, Right;
  PanGains(64, Left, Right);
  tQFSnd_Handle* pA = Ready();
  tQFSnd_Handle* pB = Ready();
  ClearCapture();
  pA->Start();
  // B starts 40 frames after A, so its sample 0 is heard at index 40 * 160 = 6400 of the capture.
  // The comparison below takes that offset off again.
  const uint32_t Delay = 40;
  Step(Delay, true);
  pB->Start();
  // A pauses while B decodes past the start: the block keeps the rest.
  Step(200, true);
  pA->Pause(true);
  const size_t PausedFrom = m_Tv.size() / 2;
  Step(60, true);
  const std::vector<int16_t> Alone = Side(m_Tv, 0);
  int32_t Worst = 0;
  // The first frame after the pause is left out, since A may still be heard in it. The pause comes
  // after 240 frames, at index 38,400, so checking begins at 38,560 with B's sample 32,160.
  for (size_t i = PausedFrom + AX_FRAME_SAMPLES; i < Alone.size(); ++i)
    Worst = std::max(Worst, Gap(Alone[i], float(Want[i - Delay * AX_FRAME_SAMPLES]) * Left));
  EXPECT_LE(Worst, 1) << "B alone, as the file decodes";
  pA->Pause(false);
  Step(2, true);
  EXPECT_EQ(Effect()->GetDataBytes(), static_cast<int32_t>(File.size())) << "not shrunk under B";
  EXPECT_TRUE(VorbisModule(pA)->GetDecoder().GetDataAppended()) << "A has the rest again";
  ASSERT_TRUE(StepUntil([&] { return pA->GetState() == tQFSnd::FINISHED && pB->GetState() == tQFSnd::FINISHED; },
                        2000, true));
  pA->Release();
  pB->Release();
  EXPECT_EQ(m_Asserts.CountContaining("SOUND"), 0) << m_Asserts.Describe();
}

// The opposite case to the test before: the second handle has not played past the start, so the
// pause and resume of the first may give the rest of the block back.
TEST_F(NTSndVorbis, TheDumpShrinksTheBlockWhenNoOtherHandleNeedsIt) {
  std::vector<uint8_t> File = Ogg(1, 9 * 32000, 32000, true, 1.0f);
  Load(File, true, true);
  tQFSnd_Handle* pA = Ready();
  tQFSnd_Handle* pB = Ready();  // ready, not playing: its decoder still reads the start
  pA->Start();
  Step(3);
  EXPECT_EQ(Effect()->GetDataBytes(), static_cast<int32_t>(File.size()));
  // Pausing alone does not restart the stream; the resume does, and that is what makes the rest of
  // the file droppable.
  pA->Pause(true);
  pA->Pause(false);
  // The dump (the release build's gives its stream block back at the pause
  // itself): back to the start, every decoder of the effect pointed at it.
  if (!ORBIAN_RELEASE_BUILD) Step(1);
  EXPECT_EQ(Effect()->GetDataBytes(), START);
  EXPECT_FALSE(Effect()->GetLoadedRestOfFile());
  Step(1);
  EXPECT_EQ(Effect()->GetDataBytes(), static_cast<int32_t>(File.size())) << "and the rest read again";
  // B's decoder was made on the short block, which has since grown, shrunk and grown again.
  // Playing B to its end shows that its decoder was pointed at the right data each time.
  ClearCapture();
  pB->Start();
  ASSERT_TRUE(StepUntil([&] { return pB->GetState() == tQFSnd::FINISHED; }, 2000, true));
  EXPECT_EQ(m_Asserts.CountContaining("SOUND"), 0) << m_Asserts.Describe();
}

// ---------------------------------------------------------------------------
// Voices
// ---------------------------------------------------------------------------
TEST_F(NTSndVorbis, MonoPlaysCentredAndStereoOnTheTwoSides) {
  const std::vector<uint8_t> Mono = Ogg(1, 20000), Stereo = Ogg(2, 20000);
  const std::vector<int16_t> MonoWant = Decoded(Mono), StereoWant = Decoded(Stereo);
  Load(Mono);
  tQFSnd_Handle* pHandle = Ready();
  pHandle->Start();
  AXVPB* pVoice = VorbisModule(pHandle)->m_ChannelBuffers[0].m_Voice;
  EXPECT_EQ(MIXGetPan(pVoice), 64);
  EXPECT_EQ(MIXGetSpan(pVoice), 127);
  Step(20);
  float Left, Right;
  PanGains(64, Left, Right);
  EXPECT_NEAR(Left, 0.703f, 0.001f);
  EXPECT_NEAR(Right, 0.711f, 0.001f);
  std::vector<int16_t> WantL, WantR;
  for (size_t i = 0; i < 20 * AX_FRAME_SAMPLES; ++i) {
    WantL.push_back(static_cast<int16_t>(std::lrintf(float(MonoWant[i]) * Left)));
    WantR.push_back(static_cast<int16_t>(std::lrintf(float(MonoWant[i]) * Right)));
  }
  EXPECT_LE(MaxDifference(Side(m_Tv, 0).data(), WantL.data(), WantL.size()), 1);
  EXPECT_LE(MaxDifference(Side(m_Tv, 1).data(), WantR.data(), WantR.size()), 1);
  pHandle->Release();
  Load(Stereo);
  ClearCapture();
  pHandle = Ready();
  pHandle->Start();
  EXPECT_EQ(MIXGetPan(VorbisModule(pHandle)->m_ChannelBuffers[0].m_Voice), 0);
  EXPECT_EQ(MIXGetPan(VorbisModule(pHandle)->m_ChannelBuffers[1].m_Voice), 127);
  Step(20);
  // Compares the interleaved capture directly, 2 * 20 * 160 = 6400 values. At pans 0 and 127 the
  // gains are 1 and 0, so unlike the mono case no rounding gap is allowed.
  EXPECT_EQ(MaxDifference(m_Tv.data(), StereoWant.data(), 2 * 20 * AX_FRAME_SAMPLES), 0)
      << "channel 0 left only, channel 1 right only";
}

TEST_F(NTSndVorbis, ARepeatingStreamStartsAgainWithoutAGap) {
  // Half a second: a whole number of audio frames.
  const std::vector<uint8_t> File = Ogg(1, 16000);
  const std::vector<int16_t> Want = Decoded(File);
  // The loop point must fall on a frame boundary for the comparison by index: 16,000 samples are
  // exactly 100 frames of 160.
  ASSERT_EQ(Want.size(), 16000u);
  for (bool bStreamed : {false, true}) {
    Load(File, bStreamed);
    tQFSnd_Handle* pHandle = Ready(1.0f, tQFSnd::CLAIM_REPEAT);
    ClearCapture();
    pHandle->Start();
    Step(250);
    EXPECT_EQ(pHandle->GetState(), tQFSnd::PLAYING);
    float Left, Right;
    PanGains(64, Left, Right);
    const std::vector<int16_t> Heard = Side(m_Tv, 0);
    int32_t Worst = 0;
    // Covers two passes, 32,000 samples or 200 of the 250 frames stepped. Index 16,000 must hold
    // Want[0] again, so even one silent sample at the loop would shift the second pass and show up
    // as a gap.
    for (size_t i = 0; i < 2 * Want.size(); ++i)
      Worst = std::max(Worst, Gap(Heard[i], float(Want[i % Want.size()]) * Left));
    EXPECT_LE(Worst, 1) << (bStreamed ? "streamed" : "in memory") << ": the decode twice in a row";
    pHandle->Release();
  }
}

// A repeating stream starts again from what it holds: only a file streamed
// as it plays opens and reads its file again at each loop; a precached or a
// held effect, and a streamed start once its rest is read, loop from memory,
// so looping music never touches the disc while a movie plays.
TEST_F(NTSndVorbis, OnlyAStreamedFileGoesBackToTheDiscAtEachLoop) {
  const std::vector<uint8_t> Short = Ogg(1, 16000);  // half a second: 100 audio frames
  const std::vector<uint8_t> Long = Ogg(2, 3 * 32000, 32000, true, 1.0f);
  ASSERT_GT(Long.size(), static_cast<size_t>(START));
  // LoopFrames is the file's length in audio frames: 16,000 samples / 160 = 100 for the short file
  // and 96,000 / 160 = 600 for the long one.
  const struct {
    const char* pName;
    const std::vector<uint8_t>* pFile;
    bool bStreamed, bPreCache;
    int32_t LoopFrames;
    bool bBackToTheDisc;
  } Cases[] = {
      {"in memory", &Short, false, false, 100, false},
      {"precached", &Short, false, true, 100, false},
      {"streamed start, held whole", &Short, true, true, 100, false},
      {"streamed start", &Long, true, true, 600, false},
      {"streamed", &Short, true, false, 100, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.pName);
    Load(*Case.pFile, Case.bStreamed, Case.bPreCache);
    tQFSnd_Handle* pHandle = Ready(1.0f, tQFSnd::CLAIM_REPEAT);
    ASSERT_NE(pHandle, nullptr);
    pHandle->Start();
    // The first pass (a streamed start reads its rest meanwhile).
    Step(Case.LoopFrames + 10);
    // The claim and the first pass may read the disc in any mode, so the log is cleared once they
    // are over. For the short file, the 300 frames after frame 110 contain the loop points at 200,
    // 300 and 400.
    HostDVDClearLog();
    Step(3 * Case.LoopFrames);
    int32_t Opens = 0, Reads = 0;
    for (const HostDVDLogEntry& e : HostDVDGetLog()) {
      Opens += e.op == HostDVDOp::Open ? 1 : 0;
      Reads += e.op == HostDVDOp::Read ? 1 : 0;
    }
    EXPECT_EQ(pHandle->GetState(), tQFSnd::PLAYING);
    if (Case.bBackToTheDisc) {
      // At least two, not exactly three, because the module may read ahead of what is heard and so
      // open the file before or after the counted span.
      EXPECT_GE(Opens, 2) << "opened again at each loop";
      EXPECT_GE(Reads, 2);
    } else {
      EXPECT_EQ(Opens, 0);
      EXPECT_EQ(Reads, 0);
    }
    pHandle->Release();
  }
  EXPECT_EQ(m_Asserts.CountContaining("SOUND"), 0) << m_Asserts.Describe();
}

TEST_F(NTSndVorbis, AStreamOfAnotherRateKeepsItsLength) {
  // One second at 44,100 Hz, encoded through the library (the tool writes 32,000 Hz only).
  Load(Ogg(1, 44100, 44100));
  tQFSnd_Handle* pHandle = Ready();
  AXVPB* pVoice = nullptr;
  pHandle->Start();
  pVoice = VorbisModule(pHandle)->m_ChannelBuffers[0].m_Voice;
  EXPECT_EQ(HostAudioInspectVoice(pVoice).m_SrcType, AX_SRC_TYPE_LINEAR);
  // The ratio is 16.16 fixed point, with 65536 meaning one source sample for each output sample.
  // Here 65536 * 44100 / 32000 is 90,316.8, cut to 90,316, or about 1.378 source samples a step.
  EXPECT_EQ(HostAudioInspectVoice(pVoice).m_SrcRatio, static_cast<uint32_t>(65536ull * 44100 / 32000));
  ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::FINISHED; }, 400));
  const std::vector<int16_t> Heard = Side(m_Tv, 0);
  size_t Last = 0;
  // The length is taken from the last sample that is not zero. One second at the mixer's rate is
  // 32,000 samples, and the 160 allowed either way cover an end that falls inside a frame.
  for (size_t i = 0; i < Heard.size(); ++i)
    if (Heard[i]) Last = i;
  EXPECT_NEAR(static_cast<double>(Last), 32000.0, static_cast<double>(AX_FRAME_SAMPLES)) << "1.0 s ± one frame";
}

// With a position set, the voices get their volume from the articulation and not from a mixer
// channel, so the pan checks of the 2D tests do not apply here.
TEST_F(NTSndVorbis, ThreeDStreamsPlayThroughTheArticulation) {
  Load(Ogg(2, 20000));
  msmatrix Identity = *QFMatrix_GetUnity();
  m_pSnd->SetListener(-1, &Identity);
  tQFSnd_Handle* pHandle = Ready();
  qfvector Where(0.0f, 0.0f, 5.0f);
  pHandle->SetPosition(&Where);
  pHandle->Start();
  tNTSnd_VorbisHandle* p = VorbisModule(pHandle);
  for (int32_t c = 0; c < 2; ++c) {
    EXPECT_FALSE(HostAudioInspectVoice(p->m_ChannelBuffers[c].m_Voice).m_bMixChannel);
    EXPECT_EQ(p->m_ChannelBuffers[c].m_AXARTSound.sampleRate, 32000u);
    // The level, scaled by VOLSCALE (1), in the articulation's fixed point.
    EXPECT_EQ(p->m_ChannelBuffers[c].m_AXARTLevel.attenuation, m_pDevice->ConvertToDecibels(p->m_fLevel) * 65536);
  }
  Step(5);
  EXPECT_TRUE(HostAudioInspectVoice(p->m_ChannelBuffers[0].m_Voice).m_bArticulated);
  EXPECT_GT(Peak(m_Tv), 1000);
  pHandle->Release();
  EXPECT_EQ(HostAudioVoicesInUse(), 0u);
}

// The development build's pool and drop callback (the release build's pool
// of 30 cannot fill the voices, and its drop callback does nothing: see
// OggRelease).
#if !ORBIAN_RELEASE_BUILD
TEST_F(NTSndVorbis, TheOldestHandleGivesItsVoiceToAHigherPriority) {
  Load(Ogg(1, 64000));
  std::vector<tQFSnd_Handle*> Handles;
  // The file is mono, so each handle takes one voice and AX_MAX_VOICES handles use up the pool.
  // The next acquire can then succeed only by taking a voice from one of them.
  for (uint32_t i = 0; i < AX_MAX_VOICES; ++i) {
    Handles.push_back(Ready());
    Handles.back()->Start();
  }
  EXPECT_EQ(HostAudioVoicesInUse(), AX_MAX_VOICES);
  // Kept from before the take, so that this very voice can be checked for validity once its handle
  // has lost it.
  AXVPB* pOldest = VorbisModule(Handles[0])->m_ChannelBuffers[0].m_Voice;
  // A voice that no handle of the module plays must be answered with false, and null is such a
  // case.
  EXPECT_FALSE(tNTSnd_Wii::m_pOGGModule->DropVoice(nullptr));
  AXVPB* pTaken = AXAcquireVoice(AX_PRIORITY_HIGHEST, nullptr, nullptr);
  ASSERT_NE(pTaken, nullptr);
  EXPECT_EQ(Handles[0]->GetState(), tQFSnd::INTERRUPTED) << "stopped through DropVoice";
  EXPECT_EQ(Handles[1]->GetState(), tQFSnd::PLAYING);
  EXPECT_FALSE(AXIsVoiceValid(pOldest));
  EXPECT_FALSE(m_Asserts.Contains("A dropped sound voice was not handled"));
  // A voice one of its handles plays answers true.
  EXPECT_TRUE(tNTSnd_Wii::m_pOGGModule->DropVoice(VorbisModule(Handles[5])->m_ChannelBuffers[0].m_Voice));
  EXPECT_EQ(Handles[5]->GetState(), tQFSnd::INTERRUPTED);
  AXFreeVoice(pTaken);
  for (tQFSnd_Handle* pHandle : Handles) pHandle->Release();
  EXPECT_EQ(HostAudioVoicesInUse(), 0u);
}
#endif

// ---------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------
TEST_F(NTSndVorbis, RefusedStreamsAreInterrupted) {
  std::vector<uint8_t> Corrupt = Ogg(1, 8000);
  // Inverting the first 200 bytes destroys the "OggS" mark at the start of the first page and the
  // header data after it, so the decoder cannot open the stream.
  for (size_t i = 0; i < 200; ++i) Corrupt[i] ^= 0xFF;
  const struct {
    const char* m_pWhat;
    std::vector<uint8_t> m_File;
    const char* m_pMessage;
  } Cases[] = {
      {"three channels", Ogg(3, 8000), "more than two channels"},
      {"corrupt", Corrupt, "cannot be decoded"},
      {"empty", {}, "Failed to get correct data size from file!"},
  };
  for (const auto& c : Cases)
    for (bool bStreamed : {false, true}) {
      m_Asserts.Clear();
      Load(c.m_File, bStreamed);
      tQFSnd_Handle* pHandle = m_pSnd->Claim("SONG", 1.0f, 0);
      ASSERT_NE(pHandle, nullptr) << c.m_pWhat;
      // A streamed file is examined during the steps and not at the claim, so its refusal shows in
      // the state only after them.
      Step(2);
      EXPECT_EQ(pHandle->GetState(), tQFSnd::INTERRUPTED) << c.m_pWhat << (bStreamed ? " streamed" : " in memory");
      EXPECT_FALSE(VorbisModule(pHandle)->GetDecoder().GetValid());
      if (!bStreamed) {
        EXPECT_TRUE(Reported(c.m_pMessage, true)) << c.m_pWhat << "\n" << m_Asserts.Describe();
      }
      // An interrupted handle stays interrupted: Start must neither change its state nor take a
      // voice, which the voice count at the end confirms.
      pHandle->Start();
      EXPECT_EQ(pHandle->GetState(), tQFSnd::INTERRUPTED) << "nothing starts";
      pHandle->Release();
    }
  EXPECT_EQ(HostAudioVoicesInUse(), 0u);
}

// A missing file is treated differently from a bad one. The handle keeps waiting and the open is
// tried again at later steps, so it can still become ready.
TEST_F(NTSndVorbis, AStreamedFileMissingOnTheStreamThreadStaysBuffering) {
  Load(Ogg(1, 8000), true);
  // The file goes only after the load, which needs it to be there, so the failure happens at the
  // stream's own open.
  std::remove((m_Disc / "Music/Song.ogg").c_str());
  RefreshDisc();
  tQFSnd_Handle* pHandle = m_pSnd->Claim("SONG", 1.0f, tQFSnd::CLAIM_START);
  ASSERT_NE(pHandle, nullptr);
  EXPECT_TRUE(Reported("is not ready to start", true)) << "a stream cannot start before it is ready";
  Step(3);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::BUFFERING);
  EXPECT_TRUE(Reported("SOUND ERROR: Failed to open stream file Music/Song.ogg"));
  // Once the file is there, it becomes ready.
  WriteBytes("Music/Song.ogg", Ogg(1, 8000));
  Step(1);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::READY);
}

TEST_F(NTSndVorbis, ARefillThatDecodesNothingIsReportedAndTheVoicesPlayOn) {
  // More than two of the file's 204,800-byte reads.
  std::vector<uint8_t> File = Ogg(2, 12 * 32000, 32000, true, 1.0f);
  // The file must reach well past two reads, so that cutting it to one leaves the stream short
  // during play and not just at its natural end.
  ASSERT_GT(File.size(), 2u * tQFVorbis::FILE_CHUNK + 10000);
  Load(File, true);
  tQFSnd_Handle* pHandle = Ready();
  pHandle->Start();
  Step(2);
  // The disc now gives nothing past the first read.
  ASSERT_EQ(truncate((m_Disc / "Music/Song.ogg").c_str(), tQFVorbis::FILE_CHUNK), 0);
#if ORBIAN_RELEASE_BUILD
  // 1500 frames are 7.5 seconds of the 12-second file. This build is not checked for the report,
  // only for playing on.
  Step(1500);  // past the first read's data
#else
  ASSERT_TRUE(StepUntil([&] { return m_Asserts.Contains("SOUND ERROR: Too little samples decoded!"); }, 3000));
#endif
  // A refill that yields nothing is not a refusal: the handle keeps its state and its voices run
  // on, so it is still up to the caller to release it.
  EXPECT_EQ(pHandle->GetState(), tQFSnd::PLAYING);
  EXPECT_TRUE(HostAudioInspectVoice(VorbisModule(pHandle)->m_ChannelBuffers[0].m_Voice).m_bRunning);
  pHandle->Release();
}

// ---------------------------------------------------------------------------
// The device's threads
// ---------------------------------------------------------------------------
TEST_F(NTSndVorbis, StreamsPlayOnTheDevicesThreadsWhileVoicesAreTaken) {
  // Made before Load, which would otherwise create the manager with its default. The device's own
  // threads do the work here, so the test waits with WaitFor instead of stepping.
  MakeDeviceManager(true);
  Load(Ogg(2, 3 * 32000, 32000, true, 1.0f), true, true);
  std::atomic<bool> bStop{false};
  // Stands in for the audio hardware, running frames without pause alongside the test until bStop
  // is set.
  std::thread Frames([&] {
    while (!bStop.load()) HostAudioRunFrames(1);
  });
  // Round 0 plays straight through, round 1 pauses, changes the volume and resumes, and round 2
  // has a voice acquired by a second thread.
  for (int32_t Round = 0; Round < 3; ++Round) {
    tQFSnd_Handle* pHandle = m_pSnd->Claim("SONG", 1.0f, 0);
    ASSERT_NE(pHandle, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pHandle->GetState() == tQFSnd::READY; }));
    pHandle->Start();
    if (Round == 1) {
      pHandle->Pause(true);
      pHandle->SetAttribute("VOL", 0.5f);
      pHandle->Pause(false);
    }
    if (Round == 2) {
      // Another thread takes a voice away while the handle plays.
      AXVPB* pTaken = nullptr;
      std::thread Taker([&] { pTaken = AXAcquireVoice(AX_PRIORITY_HIGHEST, nullptr, nullptr); });
      // The join comes before pTaken is read, so the two threads do not touch it at the same time.
      Taker.join();
      EXPECT_NE(pTaken, nullptr);
      AXFreeVoice(pTaken);
    }
    ASSERT_TRUE(WaitFor([&] {
      m_pSnd->Poll();
      const tQFSnd::tState State = pHandle->GetState();
      // Either end is accepted, because the acquire in round 2 may or may not take the handle's
      // own voice.
      return State == tQFSnd::FINISHED || State == tQFSnd::INTERRUPTED;
    }));
    pHandle->Release();
  }
  // Released while the stream thread may be reading the rest of the file
  // with the handle mutex given up: the read is dropped, nothing is touched.
  for (int32_t Round = 0; Round < 20; ++Round) {
    tQFSnd_Handle* pHandle = m_pSnd->Claim("SONG", 1.0f, 0);
    ASSERT_NE(pHandle, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pHandle->GetState() == tQFSnd::READY; }));
    pHandle->Start();
    // Yielding in every other round varies how far the other threads have come when the release
    // arrives.
    if (Round % 2) std::this_thread::yield();
    pHandle->Release();
  }
  // The frame thread must be stopped and joined before the count, so that no frame is running
  // while the voices in use are checked.
  bStop = true;
  Frames.join();
  EXPECT_EQ(HostAudioVoicesInUse(), 0u);
}

}  // namespace

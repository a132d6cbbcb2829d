// The sound system's release additions on the manual null device, the
// device's steps driven by the test: the precached streams' blocks, the
// five blocks of short effects, the Ogg Vorbis pool's limit, the console
// device's audio-heap memory and its drop callback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "OggWriter.h"
#include "Platform/AX.h"
#include "Platform/DVD.h"
#include "QFFile/FileSystem.h"
#include "QFSnd/NTSndVorbis.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndData.h"
#include "Support/SoundModuleFixture.h"
#include "XQMem/Shared/XQMemHeap.h"
#include "XQMem/XQMem.h"

namespace {

constexpr int32_t kMainHeap = XQMEM_NORMAL;

std::vector<uint8_t> ShortOgg(size_t Frames) {
  std::vector<int16_t> Tone(Frames);
  for (size_t f = 0; f < Frames; ++f) Tone[f] = static_cast<int16_t>(std::lround(8000.0 * std::sin(0.07 * double(f))));
  std::vector<uint8_t> Bytes;
  std::string Error;
  EXPECT_TRUE(sndtool::WriteOgg(Tone, 1, 32000, 0.4f, Bytes, Error)) << Error;
  return Bytes;
}

#if ORBIAN_RELEASE_BUILD
// Stereo noise over a tone at the highest quality: Seconds of it make a file
// of about 50,000 bytes each.
std::vector<uint8_t> NoisyOgg(double Seconds) {
  const size_t Frames = static_cast<size_t>(Seconds * 32000.0);
  std::vector<int16_t> Out(Frames * 2);
  uint32_t Seed = 977;
  for (size_t i = 0; i < Out.size(); ++i) {
    Seed = Seed * 1664525u + 1013904223u;
    const double Noise = static_cast<double>(static_cast<int32_t>(Seed >> 16) - 32768) * 0.25;
    Out[i] = static_cast<int16_t>(std::lround(6000.0 * std::sin(0.05 * double(i / 2)) + Noise));
  }
  std::vector<uint8_t> Bytes;
  std::string Error;
  EXPECT_TRUE(sndtool::WriteOgg(Out, 2, 32000, 1.0f, Bytes, Error)) << Error;
  return Bytes;
}

// A file made exactly Size bytes long: the bytes after its last page are
// never fed to the decoder.
std::vector<uint8_t> PaddedTo(std::vector<uint8_t> Bytes, size_t Size) {
  EXPECT_LE(Bytes.size(), Size);
  Bytes.resize(Size, 0);
  return Bytes;
}

tNTSnd_VorbisHandle* Voice(tQFSnd_Handle* pHandle) {
  return static_cast<tNTSnd_VorbisHandle*>(static_cast<tQFSnd_IHandle*>(pHandle)->m_pModHandle);
}

// A file system at the head of the chain serving the files it was given,
// which runs a step of the test at its first read once armed: the sound
// module reads with its handle mutex released, so the step acts as the main
// thread would during the read.
class tSteppingFileSystem : public tFileSystem {
 public:
  class tHandle : public tFileHandle {
   public:
    explicit tHandle(tSteppingFileSystem* pFs) : tFileHandle(pFs), m_pOwner(pFs) {}
    bool CloseFile() override {
      m_pData = nullptr;
      return true;
    }
    bool OpenRead(const char* pName, uint32_t) override {
      auto it = m_pOwner->m_Files.find(pName);
      if (it == m_pOwner->m_Files.end()) return false;
      m_pData = &it->second;
      m_Position = 0;
      return true;
    }
    int64_t Length() override { return static_cast<int64_t>(m_pData->size()); }
    int64_t Position() override { return m_Position; }
    bool SeekForward(int64_t d) override {
      m_Position += d;
      return true;
    }
    bool IsOpen() override { return m_pData != nullptr; }
    int64_t Read(void* pDest, int64_t n) override {
      if (std::function<void()> Step = std::move(m_pOwner->m_AtRead)) Step();
      m_pOwner->m_AtRead = nullptr;
      const int64_t Count = std::min<int64_t>(n, static_cast<int64_t>(m_pData->size()) - m_Position);
      if (Count <= 0) return 0;
      std::memcpy(pDest, m_pData->data() + m_Position, static_cast<size_t>(Count));
      m_Position += Count;
      return Count;
    }

   private:
    tSteppingFileSystem* m_pOwner;
    const std::vector<uint8_t>* m_pData = nullptr;
    int64_t m_Position = 0;
  };

  tSteppingFileSystem() { CreateFileHandles(); }
  uint32_t GetType() override { return 0x73746570; }  // "step"
  tFileHandle* CreateFileHandle() override {
    return new (XQMEM_NORMAL, __LINE__, "SoundReleaseTest.cpp") tHandle(this);
  }
  uint32_t GetFileSystemFlags() override { return FSFLAG_READ; }

  std::map<std::string, std::vector<uint8_t>> m_Files;  // by the chain's names ("Music\\A.ogg")
  std::function<void()> m_AtRead;
};

float PreCacheState(tQFSnd_Handle* pHandle) {
  float Value = -1.0f;
  pHandle->GetAttribute("PRECACHECOM", &Value);
  return Value;
}
#endif

class OggRelease : public SoundModuleTest {
 protected:
  void LoadTone(size_t Frames) {
    WriteBytes("Music/Tone.ogg", ShortOgg(Frames));
    WriteBlock("Sound/Tone", {OggEffect("TONE", "Music\\Tone")});
    if (!m_pSnd) MakeDeviceManager();
    m_pBlock = m_pSnd->LoadSoundBlock("Sound/Tone");
    ASSERT_NE(m_pBlock, nullptr);
  }
  void TearDown() override {
    for (tQFSnd_Handle* pHandle : m_Handles) pHandle->Release();
    m_Handles.clear();
    delete m_pBlock;
    m_pBlock = nullptr;
    SoundModuleTest::TearDown();
  }
  tQFSnd_Handle* StartTone() {
    tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
    if (!pHandle) return nullptr;
    m_Handles.push_back(pHandle);
    EXPECT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::READY; }, 5));
    pHandle->Start();
    return pHandle;
  }
  static tNTSnd_Vorbis& Module() { return *tNTSnd_Wii::m_pOGGModule; }
#if ORBIAN_RELEASE_BUILD
  // Each file as "Music/<name>.ogg" and an effect of that name with the
  // holding flags, in one block.
  void LoadFiles(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& Files, bool bStreamed,
                 bool bPreCache) {
    std::vector<sndtool::Effect> Effects;
    for (const auto& [Name, Bytes] : Files) {
      WriteBytes("Music/" + Name + ".ogg", Bytes);
      Effects.push_back(OggEffect(Name, "Music\\" + Name, bStreamed, bPreCache));
    }
    WriteBlock("Sound/Files", Effects);
    if (!m_pSnd) MakeDeviceManager();
    delete m_pBlock;
    m_pBlock = m_pSnd->LoadSoundBlock("Sound/Files");
    ASSERT_NE(m_pBlock, nullptr);
  }
  tNTSnd_VorbisEffect* EffectOf(const char* pName) {
    tQFSnd_Effect* pEffect = m_pSnd->FindEffect(pName);
    return pEffect ? static_cast<tNTSnd_VorbisEffect*>(pEffect->m_pModEffect) : nullptr;
  }
  // A claim of the effect, stepped until ready and started.
  tQFSnd_Handle* Play(const char* pName, uint32_t Flags = 0) {
    tQFSnd_Handle* pHandle = m_pSnd->Claim(pName, 1.0f, Flags);
    if (!pHandle) return nullptr;
    m_Handles.push_back(pHandle);
    EXPECT_TRUE(StepUntil([&] { return pHandle->GetState() != tQFSnd::BUFFERING; }, 5));
    if (pHandle->GetState() == tQFSnd::READY) pHandle->Start();
    return pHandle;
  }
  void ReleaseAll() {
    for (tQFSnd_Handle* pHandle : m_Handles) pHandle->Release();
    m_Handles.clear();
  }
  // The stream block pHandle's voice holds, or -1.
  int32_t StreamBlockOf(tQFSnd_Handle* pHandle) {
    for (int32_t i = 0; i < tNTSnd_Vorbis::STREAM_BLOCKS; ++i)
      if (Module().m_bStreamPreallocatedMem_Blocks_INUSE[i] &&
          Module().m_pStreamPreallocatedMem_Blocks_Allocators[i] == Voice(pHandle))
        return i;
    return -1;
  }
  int32_t StreamBlocksInUse() {
    int32_t n = 0;
    for (int32_t i = 0; i < tNTSnd_Vorbis::STREAM_BLOCKS; ++i)
      n += Module().m_pStreamPreallocatedMem_Blocks[i] && Module().m_bStreamPreallocatedMem_Blocks_INUSE[i] ? 1 : 0;
    return n;
  }
  int32_t DynamicBlocksInUse() {
    int32_t n = 0;
    for (bool b : Module().m_bDynamicPreallocatedMem_Blocks_INUSE) n += b ? 1 : 0;
    return n;
  }
#endif
  tQFSnd_Block* m_pBlock = nullptr;
  std::vector<tQFSnd_Handle*> m_Handles;
};

TEST_F(OggRelease, NoClaimWhileTwentyFourPlay) {
  LoadTone(1600);  // a twentieth of a second
  for (int32_t i = 0; i < 24; ++i) ASSERT_NE(StartTone(), nullptr) << i;
  tQFSnd_Handle* pMore = m_pSnd->Claim("TONE", 1.0f, 0);
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(pMore, nullptr);
    // Once they have played to their ends, claims succeed again.
    ASSERT_TRUE(StepUntil([&] { return m_Handles[0]->GetState() == tQFSnd::FINISHED; }, 50));
    pMore = m_pSnd->Claim("TONE", 1.0f, 0);
    EXPECT_NE(pMore, nullptr);
  } else {
    EXPECT_NE(pMore, nullptr);  // the development pool holds 100 and sets no limit
  }
  if (pMore) pMore->Release();
}

#if ORBIAN_RELEASE_BUILD
TEST_F(OggRelease, AVoiceWhoseSoundLibraryVoiceWasTakenEndsWithinAFrame) {
  LoadTone(64000);
  tQFSnd_Handle* pTaken = StartTone();
  tQFSnd_Handle* pOther = StartTone();
  ASSERT_NE(pTaken, nullptr);
  ASSERT_NE(pOther, nullptr);
  Step(2);
  ASSERT_EQ(pTaken->GetState(), tQFSnd::PLAYING);
  AXVPB* pVoice = static_cast<tNTSnd_VorbisHandle*>(static_cast<tQFSnd_IHandle*>(pTaken)->m_pModHandle)
                      ->m_ChannelBuffers[0].m_Voice;
  // The drop callback itself changes nothing.
  tNTSnd_Wii::AXDropVoiceCallback(pVoice);
  EXPECT_EQ(pTaken->GetState(), tQFSnd::PLAYING);
  AXFreeVoice(pVoice);
  Step(1);
  EXPECT_EQ(pTaken->GetState(), tQFSnd::INTERRUPTED);
  EXPECT_EQ(pOther->GetState(), tQFSnd::PLAYING);
}

TEST_F(OggRelease, StreamBlocksAreMadeOnRequestAndAtMostFour) {
  MakeDeviceManager();
  tNTSnd_Vorbis& r = Module();
  for (int32_t i = 0; i < tNTSnd_Vorbis::STREAM_BLOCKS; ++i) {
    EXPECT_EQ(r.m_pStreamPreallocatedMem_Blocks[i], nullptr);
    EXPECT_TRUE(r.m_bStreamPreallocatedMem_Blocks_INUSE[i]) << "unavailable until preallocated";
  }
  EXPECT_EQ(r.UseStreamMemBlock(nullptr), nullptr);

  const int32_t UsedBefore = tXQMem::UsedMem(kMainHeap, false);
  m_pSnd->InitialisePreallocatedMemory(2, 0x132000);
  EXPECT_GE(tXQMem::UsedMem(kMainHeap, false) - UsedBefore, 2 * 1253376);
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_NE(r.m_pStreamPreallocatedMem_Blocks[i], nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.m_pStreamPreallocatedMem_Blocks[i]) % 32, 0u);
    EXPECT_EQ(tXQMem::GetSize(r.m_pStreamPreallocatedMem_Blocks[i]), 1253376);
    EXPECT_FALSE(r.m_bStreamPreallocatedMem_Blocks_INUSE[i]);
  }
  EXPECT_EQ(r.m_pStreamPreallocatedMem_Blocks[2], nullptr);
  EXPECT_TRUE(r.m_bStreamPreallocatedMem_Blocks_INUSE[2]);
  // Two voices take the two; a third finds none; one given back serves again.
  auto* pA = reinterpret_cast<tNTSnd_VorbisHandle*>(&r);
  void* pFirst = r.UseStreamMemBlock(pA);
  void* pSecond = r.UseStreamMemBlock(pA);
  EXPECT_NE(pFirst, nullptr);
  EXPECT_NE(pSecond, nullptr);
  EXPECT_EQ(r.m_pStreamPreallocatedMem_Blocks_Allocators[0], pA);
  EXPECT_EQ(r.UseStreamMemBlock(pA), nullptr);
  EXPECT_TRUE(r.ReturnStreamMemBlock(pFirst));
  EXPECT_EQ(r.m_pStreamPreallocatedMem_Blocks_Allocators[0], nullptr);
  EXPECT_EQ(r.UseStreamMemBlock(pA), pFirst);

  // A count above 4 makes 4 (the earlier blocks given back first).
  m_pSnd->InitialisePreallocatedMemory(6, 4096);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_NE(r.m_pStreamPreallocatedMem_Blocks[i], nullptr) << i;
    EXPECT_FALSE(r.m_bStreamPreallocatedMem_Blocks_INUSE[i]) << i;
  }
  EXPECT_LT(tXQMem::UsedMem(kMainHeap, false) - UsedBefore, 2 * 1253376);

  // The silent device makes none (and answers nothing).
  tQFSndNull Silent;
  Silent.InitialisePreallocatedMemory(2, 0x132000);
}

TEST_F(OggRelease, TwoStreamBlocksServeTwoPlayingStreamsAndAThirdPlaysFromItsChunk) {
  const std::vector<uint8_t> File = NoisyOgg(1.4);
  ASSERT_GT(File.size(), static_cast<size_t>(tNTSnd_Vorbis::PRECACHE_BYTES));
  MakeDeviceManager();
  m_pSnd->InitialisePreallocatedMemory(2, 0x132000);
  LoadFiles({{"A", File}, {"B", File}, {"C", File}}, true, true);
  for (const char* pName : {"A", "B", "C"}) {
    EXPECT_TRUE(EffectOf(pName)->GetStreamedStart());
    EXPECT_EQ(EffectOf(pName)->GetDataBytes(), tNTSnd_Vorbis::PRECACHE_BYTES) << "the first 51,200 bytes";
  }
  tQFSnd_Handle* pA = Play("A");
  tQFSnd_Handle* pB = Play("B");
  tQFSnd_Handle* pC = Play("C");
  uint8_t* pChunkC = EffectOf("C")->GetOGGData();
  Step(1, true);
  EXPECT_EQ(StreamBlockOf(pA), 0);
  EXPECT_EQ(StreamBlockOf(pB), 1);
  for (tQFSnd_Handle* pHolder : {pA, pB}) {
    EXPECT_EQ(PreCacheState(pHolder), 1.0f);
    EXPECT_TRUE(Voice(pHolder)->GetDecoder().GetDataAppended());
    EXPECT_NE(Voice(pHolder)->m_pPreBufferedChunk, nullptr);
  }
  EXPECT_EQ(EffectOf("A")->GetOGGData(), Module().m_pStreamPreallocatedMem_Blocks[0]);
  EXPECT_EQ(EffectOf("A")->GetDataBytes(), static_cast<int32_t>(File.size()));
  // The third keeps its chunk while two hold the blocks.
  Step(3, true);
  EXPECT_EQ(pC->GetState(), tQFSnd::PLAYING);
  EXPECT_EQ(PreCacheState(pC), 0.0f);
  EXPECT_EQ(StreamBlockOf(pC), -1);
  EXPECT_EQ(EffectOf("C")->GetOGGData(), pChunkC);
  EXPECT_FALSE(EffectOf("C")->GetLoadedRestOfFile());

  // Stopping one gives its block back at once and its effect its chunk.
  uint8_t* pChunkA = Voice(pA)->m_pPreBufferedChunk;
  pA->Stop(0);
  EXPECT_EQ(PreCacheState(pA), 0.0f);
  EXPECT_FALSE(Module().m_bStreamPreallocatedMem_Blocks_INUSE[0]);
  EXPECT_EQ(Module().m_pStreamPreallocatedMem_Blocks_Allocators[0], nullptr);
  EXPECT_EQ(EffectOf("A")->GetOGGData(), pChunkA);
  EXPECT_EQ(EffectOf("A")->GetDataBytes(), tNTSnd_Vorbis::PRECACHE_BYTES);
  EXPECT_FALSE(EffectOf("A")->GetLoadedRestOfFile());
  // The stream still playing from its chunk takes it at the next step.
  Step(1, true);
  EXPECT_EQ(StreamBlockOf(pC), 0);
  EXPECT_EQ(PreCacheState(pC), 1.0f);
  ASSERT_TRUE(StepUntil([&] { return pB->GetState() == tQFSnd::FINISHED && pC->GetState() == tQFSnd::FINISHED; },
                        1000, true));
  // A finished voice keeps its block until released; the next play takes it.
  EXPECT_EQ(StreamBlocksInUse(), 2);
  pB->Release();
  m_Handles.erase(m_Handles.begin() + 1);
  EXPECT_EQ(StreamBlocksInUse(), 1);
  tQFSnd_Handle* pAgain = Play("A");
  Step(1, true);
  EXPECT_EQ(StreamBlockOf(pAgain), 1);
  ReleaseAll();
  EXPECT_EQ(StreamBlocksInUse(), 0);
  EXPECT_EQ(m_Asserts.CountContaining("SOUND"), 0) << m_Asserts.Describe();
}

TEST_F(OggRelease, AStreamOnlyTakesABlockThatHoldsItsWholeFile) {
  const std::vector<uint8_t> File = NoisyOgg(1.4);
  const uint32_t Size = static_cast<uint32_t>(File.size());
  const struct {
    uint32_t BlockSize;
    bool bCopied;
  } Cases[] = {{Size, true}, {Size - 1, false}};
  MakeDeviceManager();
  LoadFiles({{"A", File}}, true, true);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.BlockSize);
    m_pSnd->InitialisePreallocatedMemory(2, Case.BlockSize);
    tQFSnd_Handle* pHandle = Play("A");
    Step(3, true);
    EXPECT_EQ(pHandle->GetState(), tQFSnd::PLAYING);
    EXPECT_EQ(PreCacheState(pHandle), Case.bCopied ? 1.0f : 0.0f);
    EXPECT_EQ(StreamBlocksInUse(), Case.bCopied ? 1 : 0);
    EXPECT_EQ(EffectOf("A")->GetDataBytes(), Case.bCopied ? static_cast<int32_t>(Size) : tNTSnd_Vorbis::PRECACHE_BYTES);
    ReleaseAll();
  }
}

TEST_F(OggRelease, AStreamWhoseFileIsGoneGivesItsBlockBack) {
  MakeDeviceManager();
  m_pSnd->InitialisePreallocatedMemory(2, 0x132000);
  LoadFiles({{"A", NoisyOgg(1.4)}}, true, true);
  ASSERT_EQ(std::remove((m_Disc / "Music/A.ogg").c_str()), 0);
  RefreshDisc();
  tQFSnd_Handle* pHandle = Play("A");
  Step(3, true);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::PLAYING) << "on from its chunk";
  EXPECT_EQ(PreCacheState(pHandle), 0.0f);
  EXPECT_EQ(StreamBlocksInUse(), 0);
  EXPECT_EQ(EffectOf("A")->GetDataBytes(), tNTSnd_Vorbis::PRECACHE_BYTES);
  EXPECT_TRUE(Reported("Failed to open file", true));
}

TEST_F(OggRelease, AStreamOfAtMostItsChunkIsHeldWholeAndNeverReadAgain) {
  MakeDeviceManager();
  m_pSnd->InitialisePreallocatedMemory(2, 0x132000);
  LoadFiles({{"A", PaddedTo(ShortOgg(16000), tNTSnd_Vorbis::PRECACHE_BYTES)}}, true, true);
  EXPECT_FALSE(EffectOf("A")->GetStreamed());
  EXPECT_FALSE(EffectOf("A")->GetPreCached());
  EXPECT_EQ(EffectOf("A")->GetDataBytes(), tNTSnd_Vorbis::PRECACHE_BYTES);
  HostDVDClearLog();
  tQFSnd_Handle* pHandle = Play("A", tQFSnd::CLAIM_REPEAT);
  Step(350, true);  // half a second a loop
  EXPECT_EQ(pHandle->GetState(), tQFSnd::PLAYING);
  EXPECT_EQ(StreamBlocksInUse(), 0);
  EXPECT_EQ(DynamicBlocksInUse(), 0);
  EXPECT_TRUE(HostDVDGetLog().empty()) << "no file opened or read";
}

TEST_F(OggRelease, ShortEffectsAreReadIntoTheFiveBlocks) {
  const std::vector<uint8_t> Tone = ShortOgg(1600);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> Files;
  for (const char* pName : {"S1", "S2", "S3", "S4", "S5", "S6"}) Files.push_back({pName, Tone});
  LoadFiles(Files, false, true);
  std::vector<tQFSnd_Handle*> Six;
  for (const auto& File : Files) Six.push_back(Play(File.first.c_str()));
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Six[i]->GetState(), tQFSnd::PLAYING) << i;
    EXPECT_EQ(EffectOf(Files[i].first.c_str())->GetOGGData(), Module().m_pDynamicPreallocatedMem_Blocks[i]) << i;
  }
  EXPECT_EQ(Six[5]->GetState(), tQFSnd::INTERRUPTED) << "the sixth finds no block";
  EXPECT_EQ(EffectOf("S6")->GetOGGData(), nullptr);
  ReleaseAll();
  EXPECT_EQ(DynamicBlocksInUse(), 0) << "each effect's last release gives its block back";

  // A file of a block's size loads; one byte more interrupts, its block freed.
  const struct {
    size_t Size;
    tQFSnd::tState State;
  } Cases[] = {{153600, tQFSnd::PLAYING}, {153601, tQFSnd::INTERRUPTED}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Size);
    LoadFiles({{"BIG", PaddedTo(Tone, Case.Size)}}, false, true);
    tQFSnd_Handle* pHandle = Play("BIG");
    EXPECT_EQ(pHandle->GetState(), Case.State);
    EXPECT_EQ(DynamicBlocksInUse(), Case.State == tQFSnd::PLAYING ? 1 : 0);
    ReleaseAll();
  }
}

// The voice is released and claimed again while its file is read: the read
// is dropped and its block given back; the new claim loads as any other.
TEST_F(OggRelease, AVoiceReusedDuringItsReadDropsTheResult) {
  const struct {
    const char* pName;
    bool bStreamed;
    std::vector<uint8_t> File;
  } Cases[] = {{"a short effect into its block", false, ShortOgg(1600)},
               {"the rest of a stream into its block", true, NoisyOgg(1.4)}};
  MakeDeviceManager();
  m_pSnd->InitialisePreallocatedMemory(2, 0x132000);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.pName);
    tSteppingFileSystem Files;
    Files.m_Files["Music\\A.ogg"] = Case.File;
    LoadFiles({{"A", Case.File}}, Case.bStreamed, true);
    tQFSnd_Handle* pHandle = m_pSnd->Claim("A", 1.0f, 0);
    ASSERT_NE(pHandle, nullptr);
    if (Case.bStreamed) {
      ASSERT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::READY; }, 5));
      pHandle->Start();
    }
    tNTSnd_VorbisHandle* pVoice = Voice(pHandle);
    tQFSnd_Handle* pAgain = nullptr;
    Files.m_AtRead = [&] {
      pHandle->Release();
      pAgain = m_pSnd->Claim("A", 1.0f, 0);
    };
    Step(1, true);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(Voice(pAgain), pVoice) << "the same voice, in its next use";
    EXPECT_EQ(StreamBlocksInUse(), 0);
    EXPECT_FALSE(EffectOf("A")->GetLoadedRestOfFile());
    if (Case.bStreamed) {
      EXPECT_EQ(EffectOf("A")->GetDataBytes(), tNTSnd_Vorbis::PRECACHE_BYTES);
    } else {
      EXPECT_EQ(DynamicBlocksInUse(), 0);
      EXPECT_EQ(EffectOf("A")->GetOGGData(), nullptr);
    }
    m_Handles.push_back(pAgain);
    ASSERT_TRUE(StepUntil([&] { return pAgain->GetState() == tQFSnd::READY; }, 5));
    pAgain->Start();
    Step(2, true);
    EXPECT_EQ(pAgain->GetState(), tQFSnd::PLAYING);
    EXPECT_EQ(Case.bStreamed ? StreamBlocksInUse() : DynamicBlocksInUse(), 1) << "read again by the new claim";
    ReleaseAll();
  }
}

TEST_F(OggRelease, FiftyPlaysLeaveTheMainHeapAsItWas) {
  MakeDeviceManager();
  m_pSnd->InitialisePreallocatedMemory(2, 0x132000);
  LoadFiles({{"LONG", NoisyOgg(1.4)}}, true, true);
  WriteBytes("Music/SHORT.ogg", ShortOgg(1600));
  WriteBlock("Sound/Short", {OggEffect("SHORT", "Music\\SHORT", false, true)});
  tQFSnd_Block* pShort = m_pSnd->LoadSoundBlock("Sound/Short");
  ASSERT_NE(pShort, nullptr);
  tXQMem_Heap* pHeap = tXQMem::GetHeap(kMainHeap);
  const int32_t FreeBefore = tXQMem::FreeMem(kMainHeap);
  const int32_t LargestBefore = pHeap->LargestBlock(kMainHeap);
  ASSERT_GT(FreeBefore, 0);
  for (int32_t Round = 0; Round < 50; ++Round) {
    tQFSnd_Handle* pLong = Play("LONG");
    tQFSnd_Handle* pTone = Play("SHORT");
    ASSERT_TRUE(StepUntil([&] { return PreCacheState(pLong) == 1.0f && pTone->GetState() == tQFSnd::FINISHED; }, 50,
                          true))
        << Round;
    Step(Round % 5, true);
    ReleaseAll();
  }
  EXPECT_EQ(tXQMem::FreeMem(kMainHeap), FreeBefore);
  EXPECT_GE(pHeap->LargestBlock(kMainHeap), LargestBefore);
  delete pShort;
}

TEST_F(OggRelease, FiveBlocksForShortEffectsNeverReachTheHeap) {
  MakeDeviceManager();
  tNTSnd_Vorbis& r = Module();
  ASSERT_NE(r.m_pDynamicPreallocatedMem, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r.m_pDynamicPreallocatedMem) % 32, 0u);
  EXPECT_EQ(tXQMem::GetSize(r.m_pDynamicPreallocatedMem), 768000);
  auto* pVoice = reinterpret_cast<tNTSnd_VorbisHandle*>(&r);
  std::vector<void*> Taken;
  for (int32_t i = 0; i < 5; ++i) {
    Taken.push_back(r.UseDynamicMemBlock(pVoice));
    EXPECT_EQ(Taken.back(), static_cast<uint8_t*>(r.m_pDynamicPreallocatedMem) + i * 153600) << i;
  }
  EXPECT_EQ(r.UseDynamicMemBlock(pVoice), nullptr) << "a sixth finds none";

  // An effect whose data sits in a block gives the block back when its data
  // is dropped: free again, no owner, and the heap never sees it.
  const int32_t UsedBefore = tXQMem::UsedMem(kMainHeap, false);
  tNTSnd_VorbisEffect* pEffect =
      new (XQMEM_NORMAL, __LINE__, "SoundReleaseTest.cpp") tNTSnd_VorbisEffect(&r, "Music/Short", 0, nullptr, false, false);
  pEffect->SetOGGData(static_cast<uint8_t*>(Taken[3]), 1000);
  pEffect->ReleaseData();
  EXPECT_FALSE(r.m_bDynamicPreallocatedMem_Blocks_INUSE[3]);
  EXPECT_EQ(r.m_pDynamicPreallocatedMem_Blocks_Allocators[3], nullptr);
  EXPECT_EQ(r.UseDynamicMemBlock(pVoice), Taken[3]);
  pEffect->Release();
  EXPECT_EQ(tXQMem::UsedMem(kMainHeap, false), UsedBefore);
  for (void* p : Taken) EXPECT_TRUE(r.ReturnDynamicMemBlock(p));
  EXPECT_FALSE(r.ReturnDynamicMemBlock(&r));
}
#endif

class SoundRelease : public SoundModuleTest {};

TEST_F(SoundRelease, TheDevicesWorkMemoryComesFromTheAudioHeapInTheReleaseBuild) {
  constexpr int32_t kAudioHeap = XQMEM_NORMAL | XQMem_Heap(3);
  const int32_t AudioBefore = tXQMem::UsedMem(kAudioHeap, false);
  MakeDeviceManager();
  const int32_t AudioGrowth = tXQMem::UsedMem(kAudioHeap, false) - AudioBefore;
#if ORBIAN_RELEASE_BUILD
  {
    EXPECT_EQ(tNTSnd_Wii::AX_MEMORY_FLAGS, static_cast<int32_t>(0x80000540u));
    EXPECT_EQ(tNTSnd_Wii::MIX_MEMORY_FLAGS, static_cast<int32_t>(0x80000040u));
    EXPECT_GE(AudioGrowth, 2 * static_cast<int32_t>(tNTSnd_Wii::WORK_MEMORY_SIZE));
    // The four controller speakers' records exist and are never driven.
    for (const auto& rSpeaker : m_pDevice->m_SpeakerControls) {
      EXPECT_FALSE(rSpeaker.m_bSpeakerActive);
      EXPECT_EQ(rSpeaker.m_pHandle, nullptr);
    }
  }
#else
  EXPECT_EQ(tNTSnd_Wii::AX_MEMORY_FLAGS, static_cast<int32_t>(0x80000500u));
  (void)AudioGrowth;
#endif
}

}  // namespace

// The sound system's release additions on the manual null device, the
// device's steps driven by the test: the precached streams' blocks, the
// five blocks of short effects, the Ogg Vorbis pool's limit, the console
// device's audio-heap memory and its drop callback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "OggWriter.h"
#include "Platform/AX.h"
#include "QFSnd/NTSndVorbis.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndData.h"
#include "Support/SoundModuleFixture.h"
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

// Keeps the loaded block and each handle that StartTone claims, so a test that stops early at an
// ASSERT still gives them back in TearDown.
class OggRelease : public SoundModuleTest {
 protected:
  // The files are written before the block is loaded, because loading looks for them by name. A
  // device manager the test has already made is kept. The ASSERT leaves only this helper, not the
  // calling test.
  void LoadTone(size_t Frames) {
    WriteBytes("Music/Tone.ogg", ShortOgg(Frames));
    WriteBlock("Sound/Tone", {OggEffect("TONE", "Music\\Tone")});
    if (!m_pSnd) MakeDeviceManager();
    m_pBlock = m_pSnd->LoadSoundBlock("Sound/Tone");
    ASSERT_NE(m_pBlock, nullptr);
  }
  // The order matters: handles play sounds of the block, so they go before it, and both go before
  // the base class takes the device down.
  void TearDown() override {
    for (tQFSnd_Handle* pHandle : m_Handles) pHandle->Release();
    m_Handles.clear();
    delete m_pBlock;
    m_pBlock = nullptr;
    SoundModuleTest::TearDown();
  }
  // Returns null only when the claim is refused. The handle is stored before the wait, so TearDown
  // releases it even if it never becomes READY.
  tQFSnd_Handle* StartTone() {
    tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, 0);
    if (!pHandle) return nullptr;
    m_Handles.push_back(pHandle);
    EXPECT_TRUE(StepUntil([&] { return pHandle->GetState() == tQFSnd::READY; }, 5));
    pHandle->Start();
    return pHandle;
  }
  // Dereferences a static pointer, so tests call it only after a device manager has been made.
  static tNTSnd_Vorbis& Module() { return *tNTSnd_Wii::m_pOGGModule; }
  tQFSnd_Block* m_pBlock = nullptr;
  std::vector<tQFSnd_Handle*> m_Handles;
};

TEST_F(OggRelease, NoClaimWhileTwentyFourPlay) {
  LoadTone(1600);  // a twentieth of a second
  for (int32_t i = 0; i < 24; ++i) ASSERT_NE(StartTone(), nullptr) << i;
  // Claimed directly, not through StartTone, so that a null result can be examined. The handle is
  // therefore missing from m_Handles and needs its own Release at the end.
  tQFSnd_Handle* pMore = m_pSnd->Claim("TONE", 1.0f, 0);
  if (ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(pMore, nullptr);
    // Once they have played to their ends, claims succeed again.
    ASSERT_TRUE(StepUntil([&] { return m_Handles[0]->GetState() == tQFSnd::FINISHED; }, 50));
    // All 24 earlier handles are still held here. It is playing to the end that frees a place in
    // the pool, not releasing the handle.
    pMore = m_pSnd->Claim("TONE", 1.0f, 0);
    EXPECT_NE(pMore, nullptr);
  } else {
    EXPECT_NE(pMore, nullptr);  // the development pool holds 100 and sets no limit
  }
  if (pMore) pMore->Release();
}

#if ORBIAN_RELEASE_BUILD
TEST_F(OggRelease, AVoiceWhoseSoundLibraryVoiceWasTakenEndsWithinAFrame) {
  // Two seconds of sound keep both voices busy over the few steps below, so neither can reach
  // FINISHED and hide the state under test.
  LoadTone(64000);
  tQFSnd_Handle* pTaken = StartTone();
  tQFSnd_Handle* pOther = StartTone();
  ASSERT_NE(pTaken, nullptr);
  ASSERT_NE(pOther, nullptr);
  Step(2);
  ASSERT_EQ(pTaken->GetState(), tQFSnd::PLAYING);
  // The casts are unchecked and hold only because TONE is an Ogg effect. A mono sound has its one
  // voice in the first channel buffer.
  AXVPB* pVoice = static_cast<tNTSnd_VorbisHandle*>(static_cast<tQFSnd_IHandle*>(pTaken)->m_pModHandle)
                      ->m_ChannelBuffers[0].m_Voice;
  // The drop callback itself changes nothing.
  tNTSnd_Wii::AXDropVoiceCallback(pVoice);
  EXPECT_EQ(pTaken->GetState(), tQFSnd::PLAYING);
  // Frees the voice behind the module's back. The handle's state is looked at only after the next
  // step, which is when the loss is noticed.
  AXFreeVoice(pVoice);
  Step(1);
  EXPECT_EQ(pTaken->GetState(), tQFSnd::INTERRUPTED);
  // The second sound shows that the interruption stays with the owner of the lost voice.
  EXPECT_EQ(pOther->GetState(), tQFSnd::PLAYING);
}

TEST_F(OggRelease, StreamBlocksAreMadeOnRequestAndAtMostFour) {
  MakeDeviceManager();
  tNTSnd_Vorbis& r = Module();
  // An empty slot is marked as in use, so a search for a free slot passes over it and never hands
  // out its null pointer.
  for (int32_t i = 0; i < tNTSnd_Vorbis::STREAM_BLOCKS; ++i) {
    EXPECT_EQ(r.m_pStreamPreallocatedMem_Blocks[i], nullptr);
    EXPECT_TRUE(r.m_bStreamPreallocatedMem_Blocks_INUSE[i]) << "unavailable until preallocated";
  }
  EXPECT_EQ(r.UseStreamMemBlock(nullptr), nullptr);

  const int32_t UsedBefore = tXQMem::UsedMem(kMainHeap, false);
  m_pSnd->InitialisePreallocatedMemory(2, 0x132000);
  // 0x132000 is 1253376 bytes. The check is a lower bound, which leaves room for whatever the heap
  // adds to each claim.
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
  // The owner is just the module's address under another type. It serves as a mark to compare with
  // the allocator record, not as a usable handle.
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
  // Both large blocks were still taken when the new request came, yet every slot must now read as
  // free. Pointers obtained before such a request must not be used after it.
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_NE(r.m_pStreamPreallocatedMem_Blocks[i], nullptr) << i;
    EXPECT_FALSE(r.m_bStreamPreallocatedMem_Blocks_INUSE[i]) << i;
  }
  // Four blocks of 4096 bytes are 16384 in total, so staying below the size of two large blocks
  // shows that the old pair is not still held alongside them.
  EXPECT_LT(tXQMem::UsedMem(kMainHeap, false) - UsedBefore, 2 * 1253376);

  // The silent device makes none (and answers nothing).
  tQFSndNull Silent;
  Silent.InitialisePreallocatedMemory(2, 0x132000);
}

TEST_F(OggRelease, FiveBlocksForShortEffectsNeverReachTheHeap) {
  MakeDeviceManager();
  tNTSnd_Vorbis& r = Module();
  ASSERT_NE(r.m_pDynamicPreallocatedMem, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r.m_pDynamicPreallocatedMem) % 32, 0u);
  // One claim serves all five blocks: 5 * 153600 = 768000.
  EXPECT_EQ(tXQMem::GetSize(r.m_pDynamicPreallocatedMem), 768000);
  auto* pVoice = reinterpret_cast<tNTSnd_VorbisHandle*>(&r);
  std::vector<void*> Taken;
  for (int32_t i = 0; i < 5; ++i) {
    Taken.push_back(r.UseDynamicMemBlock(pVoice));
    // Blocks go out in ascending order, so block 3 starts at byte 460800. As 153600 is a multiple
    // of 32, each block keeps the alignment of the whole.
    EXPECT_EQ(Taken.back(), static_cast<uint8_t*>(r.m_pDynamicPreallocatedMem) + i * 153600) << i;
  }
  EXPECT_EQ(r.UseDynamicMemBlock(pVoice), nullptr) << "a sixth finds none";

  // An effect whose data sits in a block gives the block back when its data
  // is dropped: free again, no owner, and the heap never sees it.
  const int32_t UsedBefore = tXQMem::UsedMem(kMainHeap, false);
  // The effect is claimed after the baseline was read, so the equal usage at the end also shows
  // that the effect object itself was freed.
  tNTSnd_VorbisEffect* pEffect =
      new (XQMEM_NORMAL, __LINE__, "SoundReleaseTest.cpp") tNTSnd_VorbisEffect(&r, "Music/Short", 0, nullptr, false, false);
  pEffect->SetOGGData(static_cast<uint8_t*>(Taken[3]), 1000);
  pEffect->ReleaseData();
  EXPECT_FALSE(r.m_bDynamicPreallocatedMem_Blocks_INUSE[3]);
  EXPECT_EQ(r.m_pDynamicPreallocatedMem_Blocks_Allocators[3], nullptr);
  // The other four are still taken, so the search can only find block 3. Taking it again also lets
  // the loop below return all five.
  EXPECT_EQ(r.UseDynamicMemBlock(pVoice), Taken[3]);
  pEffect->Release();
  EXPECT_EQ(tXQMem::UsedMem(kMainHeap, false), UsedBefore);
  for (void* p : Taken) EXPECT_TRUE(r.ReturnDynamicMemBlock(p));
  // An address outside the pool is refused with false.
  EXPECT_FALSE(r.ReturnDynamicMemBlock(&r));
}
#endif

class SoundRelease : public SoundModuleTest {};

TEST_F(SoundRelease, TheDevicesWorkMemoryComesFromTheAudioHeapInTheReleaseBuild) {
  constexpr int32_t kAudioHeap = XQMEM_NORMAL | XQMem_Heap(3);
  const int32_t AudioBefore = tXQMem::UsedMem(kAudioHeap, false);
  MakeDeviceManager();
  // Only the growth during MakeDeviceManager is measured, so earlier use of the audio heap does
  // not count.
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

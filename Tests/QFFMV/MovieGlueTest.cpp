// The movie kit's glue: heap record, file reader, timers, sound output; and
// the release build's kit block and one-stream rule.
#include <cstring>

#include "MovieFixture.h"
#include "Platform/AX.h"
#include "Platform/MIX.h"
#include "QFFMV/CriSmpMvWii.h"
#include "Support/FakeClock.h"
#include "XQMem/XQMem.h"

namespace {

// Hands out a constant sample and counts what was asked for.
struct tPcmSource {
  // Counted per channel: a stereo request for 160 samples adds 160, not 320.
  uint64_t m_Given = 0;
  // Answers every request in full, so a ring that stops asking is full, not starved by its source.
  static uint32_t Fill(void* pObj, uint32_t Channels, int16_t* Bufs[], uint32_t Samples) {
    auto* p = static_cast<tPcmSource*>(pObj);
    for (uint32_t c = 0; c < Channels; ++c)
      for (uint32_t s = 0; s < Samples; ++s) Bufs[c][s] = 1000;
    p->m_Given += Samples;
    return Samples;
  }
};

// AX and MIX are started as a pair, so AXIsInit answers for both and a second call does nothing.
void EnsureVoices() {
  if (!AXIsInit()) {
    AXInit();
    MIXInit();
  }
}

}  // namespace

class MovieGlue : public MovieTest {};

// Alignments 0 and 4 share the lowest field, 0x200; from 8 on, each doubling adds 0x100. The field
// is then or'ed into the heap flags: 32 puts 0x500 into 0x80000520, and 8 puts 0x300 into
// 0x80200320.
TEST_F(MovieGlue, AlignmentFieldsOfTheKitsClaims) {
  const struct {
    uint32_t m_Align;
    int32_t m_Field;
  } Cases[] = {{0, 0x200}, {4, 0x200}, {8, 0x300}, {16, 0x400}, {32, 0x500}, {64, 0x600}};
  for (const auto& c : Cases) EXPECT_EQ(CalcXQMemAlign(c.m_Align), c.m_Field) << c.m_Align;
  EXPECT_EQ(CRIHEAP_FLAGS_FIXED | CalcXQMemAlign(32), static_cast<int32_t>(0x80000520u));
  EXPECT_EQ(CRIHEAP_FLAGS_TEMP | CalcXQMemAlign(8), static_cast<int32_t>(0x80200320u));
#if !ORBIAN_RELEASE_BUILD
  void* p = CRIHeap_AllocTemp(&s_CRICustomHeapObj, 100, "test", 64);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
  EXPECT_EQ(CRIHeap_Free(&s_CRICustomHeapObj, p), 0);
#endif
}

TEST_F(MovieGlue, TheReaderSeeksWithTheNextReadAndStopsAtTheEnd) {
  std::string Bytes(1000, '\0');
  // A period of 251 does not line up with power-of-two block sizes, so data from a wrong offset
  // shows up.
  for (size_t i = 0; i < Bytes.size(); ++i) Bytes[i] = char(i % 251);
  m_Disc.Write("Movies/raw.bin", Bytes);
  RefreshDisc();
  CriSmpMvFileReaderWii* r = CriSmpMvFileReaderWii::Create(&s_CRICustomHeapObj);
  ASSERT_NE(r, nullptr);
  char Name[] = "Movies/raw.bin";
  r->Open(Name);
  ASSERT_TRUE(WaitUntil([&] { return r->GetOpenStatus() != CriMvFileReaderInterface::ASYNC_STATUS_BUSY; }));
  ASSERT_EQ(r->GetOpenStatus(), CriMvFileReaderInterface::ASYNC_STATUS_COMPLETE);
  EXPECT_EQ(r->GetFileSize(), 1000);
  // A seek alone moves nothing.
  EXPECT_EQ(r->Seek(900, CriMvFileReaderInterface::SEEK_FROM_BEGIN), 900);
  EXPECT_EQ(r->GetReadPosition(), 0);
  // Cleared after the Seek call, so a Seek entry found later must have been issued by the Read.
  HostDVDClearLog();
  unsigned char Buffer[512];
  // 0xEE marks the bytes that the read must leave alone.
  std::memset(Buffer, 0xEE, sizeof(Buffer));
  // The read goes on after this call returns, so Buffer may be looked at only once the status has
  // left BUSY. It asks for 500 bytes from 900 in a file of 1000, which leaves 100.
  r->Read(Buffer, 500);
  ASSERT_TRUE(WaitUntil([&] { return r->GetReadStatus() != CriMvFileReaderInterface::ASYNC_STATUS_BUSY; }));
  EXPECT_EQ(r->GetReadStatus(), CriMvFileReaderInterface::ASYNC_STATUS_COMPLETE);
  EXPECT_EQ(r->GetReadSize(), 100) << "shortened to what is left of the file";
  // 900 - 3 * 251 = 147, whereas a read from the start of the file would give 0 here.
  EXPECT_EQ(Buffer[0], static_cast<unsigned char>(900 % 251));
  EXPECT_EQ(Buffer[100], 0xEE) << "nothing past what was read";
  const std::vector<HostDVDLogEntry> Log = HostDVDGetLog();
  ASSERT_EQ(Log.size(), 2u);
  EXPECT_EQ(Log[0].op, HostDVDOp::Seek);
  EXPECT_EQ(Log[0].offset, 900u);
  EXPECT_EQ(Log[1].op, HostDVDOp::Read);
  EXPECT_EQ(Log[1].length, 100u);
  EXPECT_EQ(Log[1].priority, 2);
  r->Destroy();
}

TEST_F(MovieGlue, APausedSystemTimerRepeatsItsTime) {
  // The clock starts at 50 seconds, so a timer that reported the clock itself, and not the time
  // since Start, would fail.
  FakeClock Clock(OSSecondsToTicks(50));
  CriSmpMvSystemTimerLoc* t = CriSmpMvSystemTimerLoc::Create(&s_CRICustomHeapObj);
  ASSERT_NE(t, nullptr);
  // Count starts at 1 so that the zero below must have been written by GetTime.
  uint64_t Count = 1, Unit = 0;
  t->GetTime(Count, Unit);
  EXPECT_EQ(Count, 0u);
  EXPECT_EQ(Unit, 1000u) << "no inner timer yet";
  t->Start();
  Clock.AdvanceMilliseconds(40);
  t->GetTime(Count, Unit);
  EXPECT_EQ(Unit, 1000000u);
  EXPECT_EQ(Count, 40000u);
  // 40 ms at a unit of 1,000,000 is 40,000. The 100 ms that pass while paused are left out for
  // good: after resuming, 10 ms more give 50,000, not 150,000.
  t->Pause(1);
  Clock.AdvanceMilliseconds(100);
  t->GetTime(Count, Unit);
  EXPECT_EQ(Count, 40000u);
  t->GetTime(Count, Unit);
  EXPECT_EQ(Count, 40000u);
  t->Pause(0);
  Clock.AdvanceMilliseconds(10);
  t->GetTime(Count, Unit);
  EXPECT_EQ(Count, 50000u);
  t->Destroy();
}

TEST_F(MovieGlue, OutputsAreFourAtMostAndTakeOneToSixChannels) {
  EnsureVoices();
  CriSmpMvSoundWii* Outputs[5] = {};
  // Five objects can exist side by side; the limit of four applies to CreateOutput, which takes
  // the table entry.
  for (auto*& p : Outputs) p = CriSmpMvSoundWii::Create(&s_CRICustomHeapObj);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Outputs[i]->CreateOutput(&s_CRICustomHeapObj, 1, 32000)) << i;
  // Cleared here so that the message found below belongs to the fifth output.
  m_Asserts.Clear();
  EXPECT_FALSE(Outputs[4]->CreateOutput(&s_CRICustomHeapObj, 1, 32000));
#if !ORBIAN_RELEASE_BUILD
  EXPECT_NE(m_Asserts.Printed().find("Error: No available CriSmpMvSound handle.\n"), std::string::npos);
#endif
  // An entry is freed first, so the two refusals that follow come from the channel counts 0 and 7
  // and not from a full table.
  Outputs[3]->DestroyOutput();
  EXPECT_FALSE(Outputs[4]->CreateOutput(&s_CRICustomHeapObj, 0, 32000));
  EXPECT_FALSE(Outputs[4]->CreateOutput(&s_CRICustomHeapObj, 7, 32000));
  EXPECT_EQ(CriSmpMvSoundWii::g_cri_smpmv_sound_object_table[3], nullptr) << "refused counts leave the table";
  // The ratio is 16.16 fixed point: 48,000 / 32,000 = 1.5, and 1.5 * 65,536 = 98,304.
  ASSERT_TRUE(Outputs[4]->CreateOutput(&s_CRICustomHeapObj, 2, 48000));
  // 48,000 Hz through the 32,000 Hz mixer.
  EXPECT_EQ(HostAudioInspectVoice(Outputs[4]->axvoice[0]).m_SrcRatio, 98304u);
  // The mixer input is in tenths of a decibel: 20 * log10(0.5) is about -6.0 dB, hence -60. Zero
  // has no logarithm and gets the floor of -960.
  Outputs[4]->SetVolume(0.5f);
  EXPECT_EQ(MIXGetInput(Outputs[4]->axvoice[0]), -60);
  Outputs[4]->SetVolume(0.0f);
  EXPECT_EQ(MIXGetInput(Outputs[4]->axvoice[1]), -960);
  // With two channels the first voice is panned fully left (0) and the second fully right (127).
  EXPECT_EQ(MIXGetPan(Outputs[4]->axvoice[0]), 0);
  EXPECT_EQ(MIXGetPan(Outputs[4]->axvoice[1]), 127);
  for (auto* p : Outputs) {
    // Output 3 was torn down above, so for it this is a second DestroyOutput.
    p->DestroyOutput();
    p->Destroy();
  }
}

TEST_F(MovieGlue, TheRingStartsTheVoicesWhenFullAndNeverOverwritesUnplayedSamples) {
  EnsureVoices();
  CriSmpMvSoundWii* p = CriSmpMvSoundWii::Create(&s_CRICustomHeapObj);
  ASSERT_TRUE(p->CreateOutput(&s_CRICustomHeapObj, 1, 32000));
  tPcmSource Source;
  // Source is passed by address and handed back to Fill on each pull, so it must outlive the
  // output.
  p->SetCallbackGetSint16PcmData(tPcmSource::Fill, &Source);
  p->Start();
  EXPECT_EQ(p->GetStatus(), CriMvSoundInterface::MVEASY_SOUND_STATUS_EXEC);
  // The null device is manual, so the test calls the refill itself. The first call fills the whole
  // ring: 1440 samples, or 45 ms at 32,000 Hz.
  p->ExecuteAudioFrame();
  EXPECT_EQ(Source.m_Given, 1440u);
  EXPECT_TRUE(p->exec_flag) << "a full ring starts the voices";
  EXPECT_TRUE(HostAudioInspectVoice(p->axvoice[0]).m_bRunning);
  // No frame is mixed: the voices consume nothing, so nothing more is pulled.
  p->ExecuteAudioFrame();
  p->ExecuteAudioFrame();
  EXPECT_EQ(Source.m_Given, 1440u);
  EXPECT_EQ(p->ndata, 1440u);
  uint64_t Count, Unit;
  // Time counts samples played, in units of the output's rate; the 1440 samples waiting in the
  // ring do not count.
  p->GetTime(Count, Unit);
  EXPECT_EQ(Count, 0u);
  EXPECT_EQ(Unit, 32000u);
  p->DestroyOutput();
  p->Destroy();
}

TEST_F(MovieGlue, ADroppedVoiceFreesEachVoiceOnce) {
  EnsureVoices();
  // Voices may already be in use from elsewhere, so the checks are relative to this number.
  const uint32_t Before = HostAudioVoicesInUse();
  CriSmpMvSoundWii* p = CriSmpMvSoundWii::Create(&s_CRICustomHeapObj);
  ASSERT_TRUE(p->CreateOutput(&s_CRICustomHeapObj, 2, 32000));
  EXPECT_EQ(HostAudioVoicesInUse(), Before + 2);
  // Called by hand in place of the mixer. Only the second voice is reported as dropped, yet the
  // output gives up both and goes to its error state.
  CriSmpMvSoundWii::VoiceDropCallback(p->axvoice[1]);
  EXPECT_EQ(p->GetStatus(), CriMvSoundInterface::MVEASY_SOUND_STATUS_ERROR);
  EXPECT_EQ(p->axvoice[0], nullptr);
  EXPECT_EQ(p->axvoice[1], nullptr);
  p->DestroyOutput();  // frees nothing twice
  p->Destroy();
  // The dropped voice stays with whoever took it (here nobody: it was not
  // taken, only reported), the other is free again.
  EXPECT_LE(HostAudioVoicesInUse(), Before + 1);
}

TEST_F(MovieGlue, CreatingBeforeInitializeIsRefusedWithItsMessage) {
  // Every program initialises at start-up; Finalize undoes it for this case.
  CriSmpMvSoundWii::Finalize();
  m_Asserts.Clear();
  EXPECT_EQ(CriSmpMvSoundWii::Create(&s_CRICustomHeapObj), nullptr);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_NE(m_Asserts.Printed().find("Error: CriSmpMvSoundWii: Create function was called before Initialize().\n"),
            std::string::npos);
#endif
  // Initialize must run again here, since the module is started only once per process and later
  // tests need their outputs.
  EXPECT_TRUE(CriSmpMvSoundWii::Initialize());
}

// ---------------------------------------------------------------------------
class MovieRelease : public MovieTest {};

TEST_F(MovieRelease, TheKitBlockReusesSpaceOnlyFromItsEnd) {
  // The end address is compared after each call, so the lock is held throughout to keep other
  // threads' claims out; being recursive, it can be taken again by this thread.
  std::lock_guard<std::recursive_mutex> Lock(CriHeapBlock::Lock());
  // The block the release build claims at start-up; the development build
  // has one here for this test only.
  const bool bHad = CriHeapBlock::g_pCRIHeap != nullptr;
  // The claim count and end address on entry are what the test must leave behind.
  const uint32_t Claims = CriHeapBlock::s_ClaimIndex;
  const uintptr_t Saved = CriHeapBlock::g_pCRIHeapAddr;
  if (!bHad) {
    ASSERT_TRUE(CriHeapBlock::Start());
  }
  const uintptr_t Start = CriHeapBlock::g_pCRIHeapAddr;
  void* a = CriHeapBlock::Claim(10, 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a), Start);
  // Rounding up to 32 may leave a gap after the 10 bytes of a, so only a lower bound is checked.
  // The next claim, with alignment 0, follows b with no gap.
  void* b = CriHeapBlock::Claim(100, 32);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 32, 0u);
  EXPECT_GE(reinterpret_cast<uintptr_t>(b), Start + 10);
  void* c = CriHeapBlock::Claim(5, 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c), reinterpret_cast<uintptr_t>(b) + 100);
  const uint32_t High = CriHeapBlock::s_MaxMem;
  CriHeapBlock::Free(b);  // an older one: nothing comes back
  EXPECT_EQ(CriHeapBlock::g_pCRIHeapAddr, reinterpret_cast<uintptr_t>(c) + 5);
  int Dummy = 0;
  CriHeapBlock::Free(&Dummy);  // unknown: nothing changes
  EXPECT_EQ(CriHeapBlock::g_pCRIHeapAddr, reinterpret_cast<uintptr_t>(c) + 5);
  // b was freed earlier but kept its space because c lay behind it. Freeing c now gives back both,
  // and the padding before b as well.
  CriHeapBlock::Free(c);  // the newest: back to the end of a
  EXPECT_EQ(CriHeapBlock::g_pCRIHeapAddr, Start + 10);
  EXPECT_EQ(CriHeapBlock::s_MaxMem, High) << "the high mark stays";
  CriHeapBlock::Free(a);
  EXPECT_EQ(CriHeapBlock::g_pCRIHeapAddr, Start);
  // Beyond the block, and a claim past the table's 128.
  EXPECT_EQ(CriHeapBlock::Claim(CriHeapBlock::BLOCK_SIZE + 1, 0), nullptr);
  std::vector<void*> Many;
  // Counts from the current index, since a block that existed before may already hold claims.
  for (uint32_t i = CriHeapBlock::s_ClaimIndex; i < CriHeapBlock::MAX_CLAIMS; ++i) Many.push_back(CriHeapBlock::Claim(1, 0));
  EXPECT_EQ(CriHeapBlock::Claim(1, 0), nullptr);
  // Newest first, so each free moves the end back at once.
  for (auto It = Many.rbegin(); It != Many.rend(); ++It) CriHeapBlock::Free(*It);
  EXPECT_EQ(CriHeapBlock::s_ClaimIndex, Claims);
  if (!bHad) {
    CriHeapBlock::End();
  } else {
    EXPECT_EQ(CriHeapBlock::g_pCRIHeapAddr, Saved);
  }
}

#if ORBIAN_RELEASE_BUILD
// The four streams are opened in the order a, b, c, d, and that order decides who decodes next.
// Two of them share a file, so the queue goes by stream and not by name.
TEST_F(MovieRelease, OneStreamDecodesAtATimeAndTheOthersQueue) {
  WriteMovie("Movies/one.usm", MovieDesc(8, 8, 30));
  WriteMovie("Movies/two.usm", MovieDesc(8, 8, 30));
  tQFFMV::tStream* a = tQFFMV::OpenStream("one", tQFFMV::LOOPED, false, 0);
  tQFFMV::tStream* b = tQFFMV::OpenStream("two", tQFFMV::NORMAL, false, 500);
  tQFFMV::tStream* c = tQFFMV::OpenStream("one", tQFFMV::NORMAL, false, 0);
  tQFFMV::tStream* d = tQFFMV::OpenStream("two", tQFFMV::NORMAL, false, 0);
  ASSERT_TRUE(WaitFor(a, tQFFMV::READY));
  EXPECT_EQ(b->GetState(), tQFFMV::WAITING);
  EXPECT_FALSE(static_cast<tWIIFMVStream*>(b)->HasThread());
  EXPECT_FALSE(static_cast<tWIIFMVStream*>(c)->HasThread());
  // A waiting stream goes at once.
  const int32_t Count = tQFFMV::tStream::GetStreamCount();
  // d has no decode thread to wait for, so the count drops within this call.
  d->AsyncDelete();
  EXPECT_EQ(tQFFMV::tStream::GetStreamCount(), Count - 1);
  EXPECT_EQ(a->GetState(), tQFFMV::READY);
  // Deleting a passes the turn on before the call returns: the thread of b is checked without a
  // wait.
  QFDelete(a);
  // The next in creation order begins, from its own start.
  EXPECT_TRUE(static_cast<tWIIFMVStream*>(b)->HasThread());
  EXPECT_FALSE(static_cast<tWIIFMVStream*>(c)->HasThread());
  ASSERT_TRUE(WaitFor(b, tQFFMV::READY));
  void* pFrame = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (pFrame = b->GetNextFrame()) != nullptr; }));
  // The start position given to OpenStream survives the time in the queue: 500 ms is picture 15 at
  // 30 a second.
  EXPECT_EQ(b->GetTime(), 500u);
  QFDelete(b);
  EXPECT_TRUE(static_cast<tWIIFMVStream*>(c)->HasThread());
  QFDelete(c);
  EXPECT_EQ(tWIIFMVStream::s_Playing, 0);
}
#endif

// The console sound device on the manual null device: the decibel table,
// the two threads stepped frame by frame, the platform mutex, closing down,
// and the sample disc's types bound to its two modules.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <cmath>
#include <thread>

#include "Platform/AX.h"
#include "Platform/HostAudio.h"
#include "Platform/HostReport.h"
#include "Platform/MIX.h"
#include "QFSnd/NTSndMCS.h"
#include "QFSnd/NTSndVorbis.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndData.h"
#include "Support/SoundFixture.h"
#include "XQMem/XQMem.h"
#include "Support/WaitFor.h"
#include "TestPaths.h"

namespace {

std::string ReadHostFile(const std::string& Path) {
  std::string Out;
  if (FILE* f = std::fopen(Path.c_str(), "rb")) {
    char Buffer[4096];
    size_t n;
    while ((n = std::fread(Buffer, 1, sizeof(Buffer), f)) > 0) Out.append(Buffer, n);
    std::fclose(f);
  }
  return Out;
}

// Counts the device threads' steps: the articulation service that the frame
// step runs shows that it ran.
class NTSndDevice : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    HostSetReportQuiet(true);
  }
  void TearDown() override {
    CloseDevice();
    HostSetReportQuiet(false);
    SoundTest::TearDown();
  }
  tNTSnd_Wii* MakeDevice(tQFSndI* pSnd = nullptr) {
    m_pDevice = new (XQMEM_NORMAL | XQMem_Align(32), __LINE__, "NTSndDeviceTest.cpp") tNTSnd_Wii(pSnd);
    return m_pDevice;
  }
  void CloseDevice() {
    if (!m_pDevice) return;
    m_pDevice->CloseDown();
    QFDelete(m_pDevice);
    m_pDevice = nullptr;
  }
  tNTSnd_Wii* m_pDevice = nullptr;
};

// A voice with a volume articulator, not yet in the service: the frame step
// services the articulation, so the voice shows when that step has run.
struct ArticulatedVoice {
  AXVPB* m_pVoice = AXAcquireVoice(15, nullptr, nullptr);
  AXARTSound m_Sound;
  AXARTVolume m_Volume;
  ArticulatedVoice() {
    AXARTInitSound(&m_Sound, m_pVoice, 32000);
    AXARTInitArtVolume(&m_Volume);
    AXARTAddArticulator(&m_Sound, &m_Volume.art);
  }
  ~ArticulatedVoice() {
    AXARTRemoveSound(&m_Sound);
    AXFreeVoice(m_pVoice);
  }
  bool Serviced() const { return HostAudioInspectVoice(m_pVoice).m_bArticulated; }
};

TEST_F(NTSndDevice, DecibelTableAndConversion) {
  MakeDevice();
  const struct {
    int32_t m_Entry, m_Value;
  } Entries[] = {{0, -904}, {1, -775}, {63, -112}, {64, -109}, {126, -1}, {127, 0}};
  for (const auto& e : Entries) EXPECT_EQ(m_pDevice->m_iDecibelsLookupTable[e.m_Entry], e.m_Value) << e.m_Entry;
  const struct {
    float m_Level;
    int32_t m_Value;
  } Levels[] = {{0.5f, -112}, {1.0f, 0}, {-0.1f, -904}, {2.0f, 0}, {std::nanf(""), -904},
                {INFINITY, 0}, {-INFINITY, -904}, {0.0f, -904}};
  for (const auto& l : Levels) EXPECT_EQ(m_pDevice->ConvertToDecibels(l.m_Level), l.m_Value) << l.m_Level;
}

TEST_F(NTSndDevice, InitialiseSetsTheLibrariesUp) {
  MakeDevice();
  EXPECT_TRUE(AXIsInit());
  EXPECT_EQ(AXGetMode(), 2u);
  EXPECT_EQ(MIXGetSoundMode(), 2u);
  EXPECT_EQ(AXARTGet3DDopplerScale(), 20.0f);
  EXPECT_EQ(AXARTGet3DDistanceScale(), 10.0f);
  EXPECT_NE(m_pDevice->m_AXMemory, nullptr);
  EXPECT_NE(m_pDevice->m_MIXMemory, nullptr);
  EXPECT_FALSE(m_pDevice->m_bInitialised);
  EXPECT_NE(tNTSnd_Wii::m_pMCSModule, nullptr);
  EXPECT_EQ(tNTSnd_Wii::m_pMCSModule->m_ID, static_cast<int32_t>(QFSND_ID_MCS));
  EXPECT_EQ(tNTSnd_Wii::m_pOGGModule->m_ID, static_cast<int32_t>(QFSND_ID_OGG));
  EXPECT_EQ(AXRegisterCallback(tNTSnd_Wii::AudioFrameCallback), tNTSnd_Wii::AudioFrameCallback);
}

// The frame step services the articulation: a voice's articulated gain
// changes only when the frame thread has run.
TEST_F(NTSndDevice, EachFrameRunsBothStepsOnce) {
  MakeDevice();
  ArticulatedVoice Voice;
  AXARTAddSound(&Voice.m_Sound);
  EXPECT_FALSE(Voice.Serviced());
  const HostAudioStats Before = HostAudioGetStats();
  HostAudioRunFrames(1);
  EXPECT_TRUE(Voice.Serviced()) << "the frame thread's step ran before the next frame";
  HostAudioRunFrames(20);
  EXPECT_EQ(HostAudioGetStats().m_StepTimeouts, Before.m_StepTimeouts) << "every step ended in time";
}

TEST_F(NTSndDevice, HoldingThePlatformMutexHoldsTheFrameStep) {
  MakeDevice();
  HostAudioRunFrames(1);  // both threads now wait on their events
  ArticulatedVoice Voice;
  tQFMutex* pMutex = tNTSnd_Wii::GetMutex();
  pMutex->Lock(tQFMutex::WAIT_INFINITE);
  AXARTAddSound(&Voice.m_Sound);
  HostAudioRunFrames(5);
  EXPECT_FALSE(Voice.Serviced()) << "no frame step while the mutex is held";
  pMutex->Unlock();
  ASSERT_TRUE(WaitFor([&] { return Voice.Serviced(); }));
  // Five signals while held made one step: the frames after go on in step.
  HostAudioRunFrames(3);
}

TEST_F(NTSndDevice, CloseDownEndsBothThreadsWhateverTheFrames) {
  // Right after creation, before either thread may have waited once.
  MakeDevice();
  CloseDevice();
  EXPECT_TRUE(tNTSnd_Wii::m_bUpdateThreadClosed.load());
  EXPECT_TRUE(tNTSnd_Wii::m_bStreamThreadClosed.load());
  EXPECT_EQ(tNTSnd_Wii::m_pMCSModule, nullptr);
  EXPECT_EQ(tNTSnd_Wii::m_pOGGModule, nullptr);

  // With frames stopped: the threads wait on events no frame will signal.
  MakeDevice();
  HostAudioRunFrames(2);
  CloseDevice();
  EXPECT_TRUE(tNTSnd_Wii::m_bUpdateThreadClosed.load());

  // With frames running on another thread.
  MakeDevice();
  std::atomic<bool> bStop{false};
  std::thread Frames([&] {
    while (!bStop.load()) HostAudioRunFrames(1);
  });
  CloseDevice();
  bStop = true;
  Frames.join();
  EXPECT_TRUE(tNTSnd_Wii::m_bStreamThreadClosed.load());
}

TEST_F(NTSndDevice, SampleDiscTypesBindToTheDevicesModules) {
  const std::string Qff = ReadHostFile(std::string(ORBIAN_TEST_BINARY_DIR) + "/disc/Vantrel/WII.QFF");
  ASSERT_FALSE(Qff.empty()) << "the build writes the sample disc";
  m_Disc.WriteBytes("Vantrel/WII.QFF", Qff.data(), Qff.size());
  RefreshDisc();
  // An Ogg effect without a file loads (its claims wait for a file, or end
  // in the release build); a sample effect without one abandons its block.
  WriteEid("Sound/Music", SimpleEid({"MUSIC"}, QFSND_ID_OGG));
  WriteEid("Sound/Click", SimpleEid({"CLICK"}, QFSND_ID_MCS));
  tQFSnd_Platform::tFactory pOld = tQFSnd_Platform::SetFactory([](tQFSndI* pSnd) -> tQFSnd_Platform* {
    return new (XQMEM_NORMAL | XQMem_Align(32), __LINE__, "NTSndDeviceTest.cpp") tNTSnd_Wii(pSnd);
  });
  tQFSndI* pSnd = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "NTSndDeviceTest.cpp") tQFSndI();
  tQFSnd_Platform::SetFactory(pOld);
  ASSERT_NE(pSnd->m_pQFF, nullptr);
  ASSERT_NE(pSnd->m_pQFF->FindType(static_cast<int32_t>(QFSND_ID_MCS)), nullptr);
  ASSERT_NE(pSnd->m_pQFF->FindType(static_cast<int32_t>(QFSND_ID_OGG)), nullptr);
  EXPECT_EQ(pSnd->m_pQFF->FindType(static_cast<int32_t>(QFSND_ID_MCS))->m_pModule, tNTSnd_Wii::m_pMCSModule);
  EXPECT_EQ(pSnd->m_pQFF->FindType(static_cast<int32_t>(QFSND_ID_OGG))->m_pModule, tNTSnd_Wii::m_pOGGModule);
  tQFSnd_Variable* pVar = nullptr;
  EXPECT_EQ(pSnd->m_pQFF->FindType(static_cast<int32_t>(QFSND_ID_OGG))->m_pVars->FindVar("PRECACHECOM", pVar), 12);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  EXPECT_EQ(pSnd->LoadSoundBlock("Sound/Click"), nullptr);
  tQFSnd_Block* pBlock = pSnd->LoadSoundBlock("Sound/Music");
  ASSERT_NE(pBlock, nullptr);
  tQFSnd_Handle* pHandle = pSnd->Play("MUSIC", 1.0f, 0);
  ASSERT_NE(pHandle, nullptr);
  HostAudioRunFrames(2);
  // The release build's block for a short effect finds no file: the voice ends.
  EXPECT_EQ(pHandle->GetState(), ORBIAN_RELEASE_BUILD ? tQFSnd::INTERRUPTED : tQFSnd::BUFFERING);
  tQFSnd_Platform* pDevice = pSnd->GetPlatform();
  tQFSnd_QFFHeader* pQFF = pSnd->m_pQFF;
  QFDelete(pSnd);
  QFDelete(pDevice);
  tQFSnd_QFFHeader::Release(pQFF);
}

}  // namespace

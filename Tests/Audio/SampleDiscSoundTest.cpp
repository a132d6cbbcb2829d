// The game's sound end to end on the sample disc's own files: the sound
// blocks, sample files and Ogg Vorbis streams the build writes, the mix
// levels of "Sound/MixConfig.xml", the real loading manager, the console
// sound device on the manual null output and its two modules.  Every audio
// frame is mixed and its device steps run on the test's thread, so a run is
// the same every time.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Audio/SoundManager.h"
#include "LoadingManager/LoadingManager.h"
#include "Platform/DVD.h"
#include "Platform/HostAudio.h"
#include "QFSnd/QFSndData.h"
#include "QFSnd/QFSndHandle.h"
#include "Support/HeapHelpers.h"
#include "Support/MainTestHook.h"
#include "Support/SoundModuleFixture.h"
#include "Support/WaitFor.h"
#include "Support/Fakes/FakeSoundNeighbours.h"
#include "Util/Units.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// One game frame: four audio frames of 5 ms.
constexpr int32_t kFrameMs = 20;
constexpr uint32_t kAudioFramesPerFrame = kFrameMs / 5;

std::string ReadWhole(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

class SampleDiscSound : public SoundModuleTest {
 protected:
  void SetUp() override {
    SoundModuleTest::SetUp();
    // The disc's loose sound files and definition file as the build wrote
    // them; the mix levels, which the disc keeps inside "orbian.wad", from
    // their source.
    const fs::path Disc = fs::path(ORBIAN_TEST_BINARY_DIR) / "disc";
    for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Disc / "Sound")) {
      if (!Entry.is_regular_file()) continue;
      const std::string Ext = Entry.path().extension().string();
      if (Ext != ".EID" && Ext != ".mcs" && Ext != ".ogg") continue;
      m_Disc.Write(fs::relative(Entry.path(), Disc).generic_string(), ReadWhole(Entry.path()));
    }
    m_Disc.Write("Vantrel/WII.QFF", ReadWhole(Disc / "Vantrel" / "WII.QFF"));
    m_Disc.Write("Sound/MixConfig.xml",
                 ReadWhole(fs::path(ORBIAN_TEST_SOURCE_DIR) / "Data" / "orbian" / "Sound" / "MixConfig.xml"));
    RefreshDisc();
    tMainTestHook::SetLanguage(QFSYS_ENGLISH, QFSYS_GB);
  }
  void TearDown() override {
    Stop();
    SoundModuleTest::TearDown();
  }

  // The sound manager over a new device, its two music blocks loaded and the
  // mix levels read, with the series-5 background shown and title music
  // forced.
  void Start() {
    FakeCurves_Clear();
    FakeBackground_Remove();
    tSoundManager::TestReset();
    MakeDeviceManager();
    tQFSnd::m_pQFSnd = m_pSnd;
    tLoadingManager::Init();
    g_pLoadingManager->Initialise(false);
    m_pSM = tSoundManager::Create();
    ASSERT_NE(m_pSM, nullptr);
    Deliver();
    tSoundManager::GetMixLevelsManager()->LoadMixXML();
    FakeBackground_Show(5);
    tSoundManager::GetMusicManager()->ForceTitleMusic(true);
  }
  void Stop() {
    if (!m_pSM) return;
    Deliver();
    tSoundManager::TestReset();
    m_pSM = nullptr;
    tLoadingManager::Shutdown();
    tQFSnd::m_pQFSnd = nullptr;
    FakeBackground_Remove();
    FakeCurves_Clear();
    Units_SetFPS(60.0f);
  }
  // The director's start, which waits for its streams to be cached: the
  // device's work runs on a thread of the test meanwhile, as the device's
  // threads do in the game (the clock stands still).
  void StartDirector() {
    std::atomic<bool> bDone{false};
    std::thread Device([&bDone] {
      while (!bDone.load()) {
        SoundModulesFrame();
        std::this_thread::yield();
      }
    });
    m_pSM->Poll();
    bDone = true;
    Device.join();
  }
  void Deliver() {
    WaitFor([] { return !g_pLoadingManager->AreFileLoadsPending(); });
    g_pLoadingManager->Update();
  }
  // One game frame as the main loop runs it: the clock, the audio frames the
  // time covers with their device steps, finished loads delivered, the poll.
  void Frame() {
    Units_SetFPS(1000.0f / kFrameMs);
    m_pClock->AdvanceMilliseconds(kFrameMs);
    Step(kAudioFramesPerFrame);
    Deliver();
    m_pSM->Poll();
  }

  tSoundEntity* Stream(const std::string& Name) const {
    tMusicManager* pMusic = tSoundManager::GetMusicManager();
    for (uint32_t i = 0; i < pMusic->GetNumStreams(); ++i) {
      tSoundEntity* p = pMusic->GetStream(i);
      const char* pID = p && p->GetHandle() ? m_pSnd->GetEffectIDFromHandle(p->GetHandle()) : nullptr;
      if (pID && Name == pID) return p;
    }
    return nullptr;
  }
  float Volume(const std::string& Name) const {
    tSoundEntity* p = Stream(Name);
    float Value = -1.0f;
    if (p && p->GetHandle()) p->GetHandle()->GetAttribute("VOL", &Value);
    return Value;
  }
  // Every stream's effect, state and volume.
  std::string Streams() const {
    std::string Out;
    tMusicManager* pMusic = tSoundManager::GetMusicManager();
    for (uint32_t i = 0; i < pMusic->GetNumStreams(); ++i) {
      tSoundEntity* p = pMusic->GetStream(i);
      tQFSnd_Handle* pHandle = p ? p->GetHandle() : nullptr;
      if (!pHandle) {
        Out += "- ";
        continue;
      }
      float Vol = 0.0f;
      pHandle->GetAttribute("VOL", &Vol);
      char Line[160];
      std::snprintf(Line, sizeof(Line), "%s %s %.4f; ", m_pSnd->GetEffectIDFromHandle(pHandle), pHandle->GetStateString(),
                    static_cast<double>(Vol));
      Out += Line;
    }
    return Out;
  }

  // The scenario: the title music fades in on the title screen's background,
  // then the first series' background brings its ambience in.  Answers the
  // per-frame log of the streams.
  std::vector<std::string> Run() {
    std::vector<std::string> Log;
    Start();
    if (!m_pSM) return Log;
    StartDirector();
    for (int32_t f = 0; f < 150; ++f) {
      Frame();
      Log.push_back(Streams());
    }
    tSoundManager::GetMusicManager()->ForceTitleMusic(false);
    FakeBackground_Show(0);
    for (int32_t f = 0; f < 150; ++f) {
      Frame();
      Log.push_back(Streams());
    }
    Stop();
    return Log;
  }

  tSoundManager* m_pSM = nullptr;
};

TEST_F(SampleDiscSound, TheTitleMusicFadesInAloneThenTheSeriesAmbienceTakesOver) {
  Start();
  ASSERT_NE(m_pSM, nullptr);
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_NE(m_Asserts.Printed().find("Audio: Completed load of block SOUND/UI_MUSIC\n"), std::string::npos);
  }
  StartDirector();
  tMusicManager* pMusic = tSoundManager::GetMusicManager();
  ASSERT_EQ(pMusic->GetNumStreams(), 8u) << "two music tracks and six ambience beds";

  // The title music reaches its mix level (80 percent) within 1,650 ms of
  // its start, and it is all that is heard.
  int32_t Started = -1, Reached = -1;
  for (int32_t f = 0; f < 200 && Reached < 0; ++f) {
    Frame();
    tSoundEntity* pTitle = Stream("UI_MUSIC_TITLE_SCREEN_1");
    if (Started < 0 && pTitle && pTitle->Started()) Started = f;
    if (Started >= 0 && std::fabs(Volume("UI_MUSIC_TITLE_SCREEN_1") - 0.8f) < 1e-6f) Reached = f;
  }
  ASSERT_GE(Started, 0) << "the title music never started";
  ASSERT_GE(Reached, 0) << "the title music never reached its mix level: " << Streams();
  EXPECT_LE((Reached - Started) * kFrameMs, 1650);
  HostAudioResetStats();
  for (int32_t f = 0; f < 10; ++f) Frame();
  EXPECT_GT(HostAudioGetStats().m_Peaks[static_cast<uint32_t>(HostAudioBus::Television)], 0);
  for (uint32_t i = 0; i < pMusic->GetNumStreams(); ++i) {
    tSoundEntity* p = pMusic->GetStream(i);
    if (!p || !p->GetHandle() || p == Stream("UI_MUSIC_TITLE_SCREEN_1")) continue;
    float Vol = 0.0f;
    p->GetHandle()->GetAttribute("VOL", &Vol);
    EXPECT_TRUE(p->GetHandle()->GetState() != tQFSnd::PLAYING || Vol == 0.0f)
        << m_pSnd->GetEffectIDFromHandle(p->GetHandle()) << " is heard: " << Streams();
  }

  // The first series' background without title music: its ambience bed
  // comes in and its ambience bank is loaded.
  pMusic->ForceTitleMusic(false);
  FakeBackground_Show(0);
  for (int32_t f = 0; f < 150; ++f) Frame();
  EXPECT_FLOAT_EQ(Volume("AMBIENCE_BASES_KX_1"), 1.0f) << Streams();
  EXPECT_FLOAT_EQ(Volume("UI_MUSIC_TITLE_SCREEN_1"), 0.0f) << Streams();
  EXPECT_EQ(tMusicManager::GetAmbienceGenerator()->GetCurrentAmbience(), tAmbienceGenerator::tAmbienceGenerator_KX);
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_NE(m_Asserts.Printed().find("SOUND/AMBIENCE_KX"), std::string::npos) << m_Asserts.Printed();
  }
  tQFSnd_Block* pBank = tMusicManager::GetAmbienceGenerator()->GetCurrentBlock();
  ASSERT_NE(pBank, nullptr) << "the series' ambience bank";
  EXPECT_GT(static_cast<tQFSnd_EIDHeader*>(pBank)->GetNumEffects(), 0);

  // Running, the polls claim nothing.
  for (int32_t f = 0; f < 20; ++f) Frame();
  const int64_t Claims = HeapClaimsSoFar();
  for (int32_t f = 0; f < 100; ++f) m_pSM->Poll();
  EXPECT_EQ(HeapClaimsSoFar(), Claims);
}

// The title music loops from memory: over more than one pass of its eight
// seconds it never opens or reads its file again, so the title screen's
// attract movie, during which the file layer allows no disc access, finds
// none.
TEST_F(SampleDiscSound, TheTitleMusicLoopsWithoutTheDisc) {
  Start();
  ASSERT_NE(m_pSM, nullptr);
  StartDirector();
  tSoundEntity* pTitle = Stream("UI_MUSIC_TITLE_SCREEN_1");
  ASSERT_NE(pTitle, nullptr);
  for (int32_t f = 0; f < 200 && pTitle->GetHandle()->GetState() != tQFSnd::PLAYING; ++f) Frame();
  ASSERT_EQ(pTitle->GetHandle()->GetState(), tQFSnd::PLAYING) << Streams();
  HostDVDClearLog();
  // Ten seconds: the loop comes round once.
  for (int32_t f = 0; f < 10000 / kFrameMs; ++f) Frame();
  EXPECT_EQ(pTitle->GetHandle()->GetState(), tQFSnd::PLAYING) << Streams();
  int32_t Access = 0;
  for (const HostDVDLogEntry& e : HostDVDGetLog())
    if (e.op == HostDVDOp::Open || e.op == HostDVDOp::Read) ++Access;
  EXPECT_EQ(Access, 0);
  EXPECT_EQ(m_Asserts.CountContaining("SOUND"), 0) << m_Asserts.Describe();
}

TEST_F(SampleDiscSound, TwoRunsHearTheSameFrames) {
  const std::vector<std::string> First = Run();
  const std::vector<std::string> Second = Run();
  ASSERT_EQ(First.size(), 300u);
  EXPECT_EQ(First, Second);
}

}  // namespace

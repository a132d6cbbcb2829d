// Sound tests: recording fake modules and module handles, a fake platform
// that registers them, and a disc with the definition file and blocks that
// the writer of sndtool makes.
//
//   class MySound : public SoundTest {};
//   TEST_F(MySound, Plays) {
//     WriteQff(StandardQff({FAKE_ID}));               // "Vantrel/WII.QFF" on the test disc
//     WriteEid("Sound/Menu", MenuEid);                 // "Sound/Menu.EID"
//     tQFSndI* pSnd = MakeManager();                   // with m_Module registered
//     pSnd->LoadSoundBlock("Sound/Menu");
//     tQFSnd_Handle* pHandle = pSnd->Claim("UI_CLICK", 1.0f, 0);
//     FakeModHandle* pVoice = m_Module.LastHandle();
//   }
//
// The manager is made with the console layer's clock manual (FakeClock) and
// the sound layer's manual null device selected; it is deleted at the end.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QFSnd/QFSnd.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSnd/QFSndPlatform.h"
#include "SndWriter.h"
#include "Support/FakeClock.h"
#include "Support/FileLayerFixture.h"

// The id of the fakes' module type.
constexpr uint32_t FAKE_SOUND_ID = 0x46414B45;  // 'F','A','K','E'

class FakeModule;

class FakeModHandle final : public tQFSnd_ModHandle {
 public:
  explicit FakeModHandle(FakeModule* pModule) : m_pModule(pModule) {}
  ~FakeModHandle() {}
  void Start() override;
  void Release() override;
  void Stop(int32_t FadeTime) override;
  void Pause(bool bPause) override;
  tQFSnd::tState GetState() override { return m_State; }
  void SetAttribute(int32_t ID, float Value) override;
  void BatchAttributes() override { m_Calls.push_back("Batch"); }
  void CloseBatchAttributes() override { m_Calls.push_back("CloseBatch"); }
  void SetStereoPan(float Pan) override { m_Pans.push_back(Pan); }

  // The last value sent under an id (NaN when none was).
  float LastValue(uint32_t ID) const;
  // Every call in order: "Start", "Batch", "CloseBatch", "Attr:<id>=<value>", ...
  std::vector<std::string> m_Calls;
  std::vector<std::pair<uint32_t, float>> m_Attributes;
  std::vector<bool> m_Pauses;
  std::vector<float> m_Pans;
  int32_t m_Starts = 0, m_Stops = 0, m_Releases = 0;
  tQFSnd::tState m_State = tQFSnd::READY;
  bool m_bInUse = false;
  FakeModule* m_pModule;
};

class FakeModEffect : public tQFSnd_ModEffect {
 public:
  FakeModEffect(FakeModule* pModule, tQFSnd_Effect* pEffect) : m_pModule(pModule), m_pEffect(pEffect) {}
  tQFSnd_ModHandle* ClaimSound(tQFSnd_IHandle* pHandle) override;
  void Release() override;
  FakeModule* m_pModule;
  tQFSnd_Effect* m_pEffect;
  bool m_bReleased = false;
};

class FakeModule : public tQFSnd_Module {
 public:
  explicit FakeModule(uint32_t ID = FAKE_SOUND_ID) : tQFSnd_Module(static_cast<int32_t>(ID)) {}
  tQFSnd_ModEffect* Load(tQFSnd_Effect* pEffect, const char* pFile, int32_t Index) override;
  int32_t EstimateLoad(tQFSnd_Effect* pEffect) override { return pEffect ? m_Estimate : 1; }
  void EndEstimateLoad() override { ++m_EndEstimates; }
  void CollectGarbage() override { ++m_Garbage; }
  void Poll() override { ++m_Polls; }

  // A new handle, or null without voices.
  FakeModHandle* Claim();
  FakeModHandle* LastHandle() { return m_pLast; }
  int32_t EffectsReleased() const;
  int32_t EffectsLoaded() const { return static_cast<int32_t>(m_Effects.size()); }

  bool m_bVoices = true;
  // The state of every new voice.
  tQFSnd::tState m_NewVoiceState = tQFSnd::READY;
  int32_t m_FailAt = -1;  // the effect index whose Load fails
  int32_t m_Estimate = 1;
  int32_t m_Loads = 0, m_EndEstimates = 0, m_Garbage = 0, m_Polls = 0;
  std::vector<std::string> m_LoadedFiles;
  std::deque<FakeModHandle> m_Handles;
  std::vector<std::unique_ptr<FakeModEffect>> m_Effects;
  FakeModHandle* m_pLast = nullptr;
};

class FakePlatform : public tQFSnd_Platform {
 public:
  void CloseDown() override { ++m_CloseDowns; }
  void ReleaseExtendedData(void*) override {}
  int32_t m_CloseDowns = 0;
};

// The variables every type begins with; VOLCHAN and VOLSCALE as given.
std::vector<sndtool::Var> SoundFirstVars(float Vol = 1.0f, float VolChan = 0.0f, float VolScale = 1.0f,
                                         float MinDist = 1.0f, float MaxDist = 20.0f);
sndtool::Var SoundVar(const std::string& Name, uint32_t Flags, const std::string& Id, float Value);
// A definition file with one type of the first five variables per id.
sndtool::Qff StandardQff(const std::vector<uint32_t>& Ids);
// A block of effects of one type, without own variables.
sndtool::Eid SimpleEid(const std::vector<std::string>& Names, uint32_t Type = FAKE_SOUND_ID);

class SoundTest : public FileLayerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteQff(const sndtool::Qff& Qff, bool bLittle = false);
  void WriteEid(const std::string& Name, const sndtool::Eid& Eid, bool bLittle = false);
  // A manager over m_Platform, whose modules are m_Module and m_Extra.
  tQFSndI* MakeManager();
  void DeleteManager();

  FakeModule m_Module;
  FakeModule m_Extra{0x4F544852};  // 'O','T','H','R'
  FakePlatform m_Platform;
  tQFSndI* m_pSnd = nullptr;
  std::unique_ptr<FakeClock> m_pClock;
};

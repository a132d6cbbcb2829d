/*
 * Builds the sound layer's surroundings for a test, drives them frame by frame and takes them down
 * again. SetUp puts the type file and the two music blocks on the disc, makes the sound module,
 * publishes it through the global pointer and starts the loading manager; Create and StartRunning
 * rely on all of that. Frame then moves the clock, delivers loads and polls, in that order, so a
 * load that has finished is visible to the same frame's poll. Voice and Describe look behind the
 * public handles, letting tests end a voice or read its pending fades.
 */
#include "AudioFixture.h"

#include <cstdio>

#include "QFSnd/QFSndHandle.h"
#include "Support/MainTestHook.h"
#include "Support/Fakes/FakeSoundNeighbours.h"
#include "Support/WaitFor.h"
#include "Util/Units.h"

const std::vector<std::string> kMusicEffects = {"UI_MUSIC_INTRO_1", "UI_MUSIC_TITLE_SCREEN_1"};
const std::vector<std::string> kAmbienceBaseEffects = {"AMBIENCE_BASES_KX_1", "AMBIENCE_BASES_LU_1",
                                                       "AMBIENCE_BASES_RQ_1", "AMBIENCE_BASES_TJ_1",
                                                       "AMBIENCE_BASES_WV_1", "AMBIENCE_BASES_MAIN_MENU_1"};

void AudioTest::SetUp() {
  SoundTest::SetUp();
  FakeCurves_Clear();
  FakeBackground_Remove();
  tMainTestHook::SetLanguage(QFSYS_ENGLISH, QFSYS_GB);
  tSoundManager::TestReset();
  // Ten frames a second matches Frame's default of 100 ms.
  Units_SetFPS(10.0f);
  sndtool::Qff Qff = StandardQff({FAKE_SOUND_ID});
  Qff.m_Types[0].m_Vars.m_Vars.push_back(SoundVar("PITCH", 0, "PTCH", 0.0f));
  WriteQff(Qff);
  WriteBlock("Sound/UI_MUSIC", kMusicEffects);
  WriteBlock("Sound/AMBIENCE_BASES", kAmbienceBaseEffects);
  MakeManager();
  tQFSnd::m_pQFSnd = m_pSnd;
  tLoadingManager::Init();
  g_pLoadingManager->Initialise(m_bLoadingThread);
}

void AudioTest::TearDown() {
  // The loading manager can be missing if SetUp stopped early. Outstanding loads are delivered
  // before the reset, while the objects waiting for them still exist.
  if (g_pLoadingManager) {
    WaitFor([] { return !g_pLoadingManager->AreFileLoadsPending(); });
    g_pLoadingManager->Update();
  }
  tSoundManager::TestReset();
  tLoadingManager::Shutdown();
  tQFSnd::m_pQFSnd = nullptr;
  FakeBackground_Remove();
  FakeCurves_Clear();
  // The frame rate is global and would otherwise carry over into the next test.
  Units_SetFPS(60.0f);
  SoundTest::TearDown();
}

void AudioTest::WriteBlock(const std::string& Name, const std::vector<std::string>& Effects) {
  WriteEid(Name, SimpleEid(Effects));
}

void AudioTest::WriteMix(const std::string& Text) {
  m_Disc.Write("Sound/MixConfig.xml", Text);
  RefreshDisc();
}

void AudioTest::Deliver() {
  WaitFor([] { return !g_pLoadingManager->AreFileLoadsPending(); });
  g_pLoadingManager->Update();
}

tSoundManager* AudioTest::Create() {
  m_pSM = tSoundManager::Create();
  Deliver();
  return m_pSM;
}

tSoundManager* AudioTest::StartRunning() {
  Create();
  if (m_pSM) m_pSM->Poll();
  return m_pSM;
}

// 100 ms gives 10 frames a second, 16 ms gives 62.5. Milliseconds must not be zero, and the clock
// drops any fraction. Unlike Deliver, this doesn't wait for loads still pending.
void AudioTest::Frame(float Milliseconds) {
  Units_SetFPS(1000.0f / Milliseconds);
  m_pClock->AdvanceMilliseconds(static_cast<int64_t>(Milliseconds));
  // The main loop delivers finished loads at every frame swap.
  g_pLoadingManager->Update();
  if (m_pSM) m_pSM->Poll();
}

void AudioTest::Frames(int32_t Count, float Milliseconds) {
  for (int32_t i = 0; i < Count; ++i) Frame(Milliseconds);
}

FakeModHandle* AudioTest::Voice(tSoundEntity* pEntity) {
  if (!pEntity || !pEntity->GetHandle()) return nullptr;
  // The casts are unchecked and hold only because the fixture's module creates fake voices.
  return static_cast<FakeModHandle*>(static_cast<tQFSnd_IHandle*>(pEntity->GetHandle())->m_pModHandle);
}

std::vector<std::string> AudioTest::Describe(tQFSnd_Handle* pHandle) {
  std::vector<std::string> Out;
  if (!pHandle) return Out;
  const tQFSnd_IHandle* pIHandle = static_cast<const tQFSnd_IHandle*>(pHandle);
  auto Add = [&](const tQFSnd_AutoPoint* p) {
    char Line[96];
    std::snprintf(Line, sizeof(Line), "%s %g %g %s", p->cVariable, static_cast<double>(p->fPointValue),
                  static_cast<double>(p->fTimeStamp), p->iType == tQFSnd::AUTOMATION_EXP ? "EXP" : "LIN");
    Out.push_back(Line);
  };
  const tQFSnd_AutoPoint* p = pIHandle->m_pAutomationPoints;
  if (p) p = p->pNext;  // the start point the handle adds itself
  for (; p; p = p->pNext) Add(p);
  for (p = pIHandle->m_pAutomationKeys; p; p = p->pNext) Add(p);
  return Out;
}

float AudioTest::Attribute(tQFSnd_Handle* pHandle, const char* pName) {
  // The -1 remains when there is no handle, so a test can tell that from an attribute of 0.
  float Value = -1.0f;
  if (pHandle) pHandle->GetAttribute(pName, &Value);
  return Value;
}

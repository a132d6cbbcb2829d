/*
 * Starts the sound manager with a block of narration cues and gives the tests one way to drive the
 * narration queue in either build. Say(), Next() and TerminateAll() choose the call form of the
 * build and drop the arguments it does not take. Queued() and Playing() read the queue and the
 * entity pool directly, and Finish() ends a voice by hand, which the queue notices in a later
 * frame.
 */
#include "NarrationFixture.h"

#include "QFSnd/QFSndHandle.h"
#include "Screen/ScreenGameOptions.h"

const std::vector<std::string> kNarrationCues = {
    "NARRATION_A", "NARRATION_B", "NARRATION_C", "NARRATION_D", "NARRATION_E", "NARRATION_F",
    "SEG_1",       "SEG_2",       "SEG_3",       "SEG_4"};

void NarrationTest::SetUp() {
  AudioTest::SetUp();
  // The menu state is static and would outlive a test, so it is cleared on the way in and on the
  // way out.
  tScreenGameOptions::m_PauseMenuState = 0;
  WriteBlock("Sound/EN/NARRATION_TEST", kNarrationCues);
  StartRunning();
  // A fatal gtest failure inside StartRunning() leaves only that function, so the manager is
  // checked again before it is used.
  ASSERT_NE(m_pSM, nullptr);
  ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/EN/NARRATION_TEST"), nullptr);
}

void NarrationTest::TearDown() {
  tScreenGameOptions::m_PauseMenuState = 0;
  AudioTest::TearDown();
}

bool NarrationTest::LoadSequences(const std::string& Xml) {
  m_Disc.Write(tTutorialManager::SEQUENCES_FILE, Xml);
  RefreshDisc();
  return TM()->LoadXML();
}

void NarrationTest::Say(const char* pCue, bool bSkipable, int32_t Delay) {
#if ORBIAN_RELEASE_BUILD
  TM()->PlayNarration(pCue, bSkipable, Delay);
#else
  (void)Delay;
  TM()->PlayNarration(pCue, bSkipable);
#endif
}

void NarrationTest::Next(bool bForceUserToListen) {
#if ORBIAN_RELEASE_BUILD
  TM()->PlayNextSegment(bForceUserToListen);
#else
  (void)bForceUserToListen;
  TM()->PlayNextSegment();
#endif
}

void NarrationTest::TerminateAll(bool bImmediate) {
#if ORBIAN_RELEASE_BUILD
  TM()->TerminateAllNarration(bImmediate);
#else
  (void)bImmediate;
  TM()->TerminateAllNarration();
#endif
}

std::string NarrationTest::Effect(const tSoundEntity* pEntity) {
  if (!pEntity || !pEntity->GetHandle()) return "";
  const char* pName = m_pSnd->GetEffectIDFromHandle(pEntity->GetHandle());
  return pName ? pName : "";
}

std::vector<std::string> NarrationTest::Queued() {
  std::vector<std::string> Out;
  // Empty places in the queue's array are null and are left out.
  for (const tSoundEntity* pEntity : TM()->m_pNarrationQueue)
    if (pEntity) Out.push_back(Effect(pEntity));
  return Out;
}

std::vector<std::string> NarrationTest::Playing() {
  std::vector<std::string> Out;
  for (const tSoundEntity& rEntity : tSoundManager::m_SoundEntities) {
    if (!rEntity.GetIsPlaying()) continue;
    const std::string Name = Effect(&rEntity);
    // Only the narration: the music director plays too.
    if (Name.rfind("NARRATION_", 0) == 0 || Name.rfind("SEG_", 0) == 0) Out.push_back(Name);
  }
  return Out;
}

void NarrationTest::Finish(tSoundEntity* pEntity) {
  // An entity without a voice is left alone.
  if (FakeModHandle* pVoice = Voice(pEntity)) pVoice->m_State = tQFSnd::FINISHED;
}

int32_t NarrationTest::FreeEntities() {
  int32_t Free = 0;
  for (const tSoundEntity& rEntity : tSoundManager::m_SoundEntities)
    if (rEntity.IsFree()) ++Free;
  return Free;
}

// The release build's additions to the sound layer: entities replayed on
// their own handle, interface sounds, ambience clicks, the external
// highlight and the Home menu's volumes.
#include <gtest/gtest.h>

#if ORBIAN_RELEASE_BUILD

#include <string>

#include "AudioFixture.h"
#include "MenuLib/MLBaseControl.h"
#include "QFSnd/QFSndHandle.h"
#include "SaveGame/OrbianSaveSystem.h"
#include "Support/Fakes/FakeSoundNeighbours.h"
#include "XQMem/XQMem.h"

namespace {

// Checks sound behaviour that exists only in the release build, so the whole file compiles to
// nothing elsewhere. Each test starts from a running manager with UI_GENERIC loaded by hand, while
// the ambience block is only written and gets loaded when a test shows its background. Sounds are
// then followed through entity, handle and fake voice, whose release and stop counts show what
// happened to the old sound. A voice must be fetched before the call that replaces it, since the
// entity no longer leads to it afterwards.
class SoundManagerRelease : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    WriteBlock("Sound/UI_GENERIC", {"UI_GENERIC_PLACEBET_MEDL_1", "A", "B"});
    WriteBlock("Sound/AMBIENCE_KX", {"AMBIENCE_FX", "AMBIENCE_HIGHLIGHTS_1", "AMBIENCE_HIGHLIGHTS_2"});
    StartRunning();
    ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/UI_GENERIC"), nullptr);
    m_pCtrl = new (XQMEM_NORMAL, __LINE__, "SoundManagerReleaseTest.cpp")
        tMLBaseControl("c", nullptr, tMLBaseControl::BASE, false);
  }
  // The control is deleted before the base fixture takes down what it was created in.
  void TearDown() override {
    QFDelete(m_pCtrl);
    AudioTest::TearDown();
  }
  // An entity that is null or has no handle gives an empty string, so the tests can compare names
  // without checking first.
  const char* Effect(tSoundEntity* pEntity) {
    return pEntity && pEntity->GetHandle() ? m_pSnd->GetEffectIDFromHandle(pEntity->GetHandle()) : "";
  }
  tMLBaseControl* m_pCtrl = nullptr;
};

TEST_F(SoundManagerRelease, UseReleasesAHandleStillHeld) {
  tSoundEntity* pEntity = m_pSM->PlaySound("A", false, true);
  FakeModHandle* pVoice = Voice(pEntity);
  // The entity still holds the handle for A when it is given B. Use has to release the old one, or
  // its voice would be lost to the pool.
  pEntity->Use(m_pSnd->Claim("B", 1.0f, 0));
  EXPECT_EQ(pVoice->m_Releases, 1);
  EXPECT_STREQ(Effect(pEntity), "B");
  // PlaySound had marked the entity as owned. That flag is gone after Use, so a caller who wants
  // to keep the entity must set it again.
  EXPECT_EQ(pEntity->GetFlags(), 0u) << "the whole entity was reset first";
  pEntity->Reset();
}

TEST_F(SoundManagerRelease, ReuseHandleRestartsTheEffectOnTheSameHandle) {
  EXPECT_EQ(m_pSnd->ReuseHandle(nullptr, 1), nullptr);
  tQFSnd_Handle* pHandle = m_pSnd->Claim("A", 0.5f, 0);
  pHandle->Start();
  FakeModHandle* pOld = m_Module.LastHandle();
  // The caller's handle pointer stays valid while the voice behind it is exchanged: the old voice
  // is released, and a new one takes over the effect and its volume of 0.5.
  EXPECT_EQ(m_pSnd->ReuseHandle(pHandle, 1), pHandle);
  EXPECT_EQ(pOld->m_Releases, 1);
  EXPECT_NE(m_Module.LastHandle(), pOld) << "a new voice";
  EXPECT_TRUE(pHandle->GetRepeat()) << "with the given flags";
  EXPECT_FLOAT_EQ(Attribute(pHandle, "VOL"), 0.5f) << "and its volume";
  // This handle was claimed directly and belongs to no entity, so the test has to release it
  // itself.
  pHandle->Release();
}

TEST_F(SoundManagerRelease, HighlightsWithoutSubTextIgnoreTheGate) {
  m_pSM->PlayAmbientHighlight(m_pCtrl);
  tSoundEntity* pFirst = m_pSM->GetInterfaceSE(0);
  EXPECT_STREQ(Effect(pFirst), "UI_GENERIC_PLACEBET_MEDL_1");
  EXPECT_TRUE(pFirst->GetFlagSet(tSoundEntity::SE_NO_AUTO_RESET));
  EXPECT_TRUE(m_pSM->GetCanHighlight()) << "the gate is not taken";
  // No frame passes between the two highlights, so a gate that had been taken would still refuse
  // this one.
  m_pSM->PlayAmbientHighlight(m_pCtrl);
  tSoundEntity* pSecond = m_pSM->GetInterfaceSE(0);
  ASSERT_NE(pSecond, nullptr);
  EXPECT_STREQ(Effect(pSecond), "UI_GENERIC_PLACEBET_MEDL_1") << "the slot's sound is replaced";
  m_pSM->SetRandomHighlightsActive(false);
  m_pSM->PlayAmbientHighlight(m_pCtrl);
  EXPECT_EQ(m_pSM->GetInterfaceSE(0), pSecond) << "without random highlights nothing changes";
}

TEST_F(SoundManagerRelease, PlayUIReplacesItsSlot) {
  m_pSM->Play_UI("A", false);
  m_pSM->Play_UI("B", true);
  tSoundEntity* pA = m_pSM->GetInterfaceSE(0);
  EXPECT_STREQ(Effect(pA), "A");
  EXPECT_STREQ(Effect(m_pSM->GetInterfaceSE(1)), "B");
  FakeModHandle* pVoice = Voice(pA);
  // The slot is emptied before the name is judged: a name that is too long still stops A, and the
  // slot ends up null. The other slot keeps B.
  m_pSM->Play_UI(std::string(64, 'A').c_str(), false);
  EXPECT_EQ(pVoice->m_Stops, 1) << "the old sound stops";
  EXPECT_EQ(m_pSM->GetInterfaceSE(0), nullptr) << "a name of 64 characters plays nothing";
  EXPECT_STREQ(Effect(m_pSM->GetInterfaceSE(1)), "B");
}

TEST_F(SoundManagerRelease, AmbienceClicksAreNotKept) {
  m_pCtrl->SetSelectFnParam(3);
  m_pSM->PlayRandomAmbienceClick(m_pCtrl);
  int32_t Held = 0;
  for (const tSoundEntity& e : tSoundManager::m_SoundEntities) Held += e.IsFree() ? 0 : 1;
  // Title music has to be off and background 0 shown before the generator has a block to take
  // clicks from.
  tSoundManager::GetMusicManager()->ForceTitleMusic(false);
  FakeBackground_Show(0);
  Frame();
  ASSERT_NE(tMusicManager::GetAmbienceGenerator()->GetCurrentBlock(), nullptr);
  m_pSM->PlayRandomAmbienceClick(m_pCtrl);
  tSoundEntity* pClick = nullptr;
  // The parameter 3 is the seed, and the block has two highlights: 3 mod 2 is 1, which picks the
  // second, AMBIENCE_HIGHLIGHTS_2.
  for (tSoundEntity& e : tSoundManager::m_SoundEntities)
    if (std::string(Effect(&e)) == "AMBIENCE_HIGHLIGHTS_2") pClick = &e;
  ASSERT_NE(pClick, nullptr) << "seed 3 of two highlights";
  EXPECT_FALSE(pClick->GetFlagSet(tSoundEntity::SE_NO_AUTO_RESET));
  // The voice is ended by hand. Without the ownership flag, the next frame takes the entity back.
  Voice(pClick)->m_State = tQFSnd::FINISHED;
  Frame();
  EXPECT_TRUE(pClick->IsFree());
  tSoundManager::GetMusicManager()->ForceTitleMusic(true);
  m_pSM->PlayRandomAmbienceClick(m_pCtrl);
  // The earlier click is already free, so any highlight found now would come from the call made
  // under title music.
  for (tSoundEntity& e : tSoundManager::m_SoundEntities)
    EXPECT_NE(std::string(Effect(&e)).rfind("AMBIENCE_HIGHLIGHTS_", 0), 0u) << "nothing with title music";
  (void)Held;
}

TEST_F(SoundManagerRelease, AskToHighlightExternallyTakesTheGate) {
  EXPECT_TRUE(m_pSM->AskToHighlightExternally());
  EXPECT_FALSE(m_pSM->AskToHighlightExternally());
  Frame(100.0f);
  EXPECT_FALSE(m_pSM->AskToHighlightExternally());
  // This makes 200 ms since the gate was taken. The refused request at 100 ms did not start the
  // wait again, or the gate would still be shut.
  Frame(100.0f);
  EXPECT_TRUE(m_pSM->AskToHighlightExternally());
}

TEST_F(SoundManagerRelease, TheHomeMenuMutesAndRestores) {
  // With no active profile, leaving the Home menu restores default levels, which the expected
  // values below rely on.
  ASSERT_EQ(tOrbianSaveSystem::Get()->GetActiveProfile(), nullptr);
  m_pSM->SetIsInHomeScreen(true);
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(m_pSnd->m_fGVLAutomation[c], 0.0f) << c;
  m_pSM->SetIsInHomeScreen(false);
  EXPECT_FLOAT_EQ(m_pSnd->m_fGVLAutomation[0], 8.0f / 9.0f);
  EXPECT_FLOAT_EQ(m_pSnd->m_fGVLAutomation[1], 4.0f / 9.0f);
  EXPECT_FLOAT_EQ(m_pSnd->m_fGVLAutomation[2], 4.0f / 9.0f);
  EXPECT_FLOAT_EQ(m_pSnd->m_fGVLAutomation[3], 1.0f);
}

TEST_F(SoundManagerRelease, AnUnwantedStreamStopsAndIsRearmedWhenWantedAgain) {
  tMusicManager* pMusic = tSoundManager::GetMusicManager();
  pMusic->ForceTitleMusic(false);
  FakeBackground_Show(0);
  Frame();
  tSoundEntity* pKX = pMusic->GetStream(2);
  ASSERT_STREQ(Effect(pKX), "AMBIENCE_BASES_KX_1");
  tQFSnd_Handle* pHandle = pKX->GetHandle();
  // The flag keeps the ended stream's entity out of the poll's clean-up, so the same handle can be
  // started again later.
  EXPECT_TRUE(pKX->GetFlagSet(tSoundEntity::SE_NO_AUTO_RESET));
  FakeBackground_Show(1);
  Frame();
  EXPECT_EQ(Describe(pHandle), (std::vector<std::string>{"VOL 0 2000 EXP", "STOP 0 2000 LIN"}));
  // 21 frames of 100 ms make 2100 ms, just past the stop that was set for 2000 ms.
  Frames(21);
  EXPECT_EQ(pHandle->GetState(), tQFSnd::INTERRUPTED);
  EXPECT_FALSE(pKX->IsFree()) << "kept for the next time";
  m_pSM->SetIsInHomeScreen(true);
  FakeBackground_Show(0);
  Frame();
  EXPECT_EQ(pHandle->GetState(), tQFSnd::INTERRUPTED) << "not re-armed in the Home menu";
  m_pSM->SetIsInHomeScreen(false);
  // The background changes away and back once more, so that the stream becomes wanted again after
  // the Home menu is left.
  FakeBackground_Show(1);
  Frame();
  FakeBackground_Show(0);
  Frame();
  EXPECT_EQ(pKX->GetHandle(), pHandle) << "the same handle";
  EXPECT_EQ(pHandle->GetState(), tQFSnd::PLAYING);
  EXPECT_TRUE(pHandle->GetRepeat());
  // The re-armed stream repeats again and fades in to full volume over 1600 ms; nothing of the
  // earlier fade-out is left in its automation.
  EXPECT_EQ(Describe(pHandle), std::vector<std::string>{"VOL 1 1600 LIN"});
}

}  // namespace

#endif

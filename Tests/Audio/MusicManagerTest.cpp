// The music director: choosing and fading streams, jingles, commentary and
// the start's wait for the streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFixture.h"
#include "QFMaths/QFAlgebra.h"
#include "QFSnd/QFSndHandle.h"
#include "Support/MainTestHook.h"
#include "Support/Fakes/FakeSoundNeighbours.h"

namespace {

#if ORBIAN_RELEASE_BUILD
// What follows a stream's fade to silence: a release build stops the stream after the same 2000,
// while the other build pauses it and can resume it later.
constexpr const char* kFadeEnd = "STOP 0 2000 LIN";
#else
constexpr const char* kFadeEnd = "PAUSE 0 2000 LIN";
#endif

// Tests look a stream up by its effect name and compare the automation queued on its handle, so a
// choice of music shows as the fades it causes.
class MusicManager : public AudioTest {
 protected:
  // The stream of that track.
  tSoundEntity* Stream(const std::string& Name) {
    tMusicManager* pMusic = tSoundManager::GetMusicManager();
    for (uint32_t i = 0; i < pMusic->GetNumStreams(); ++i) {
      // An entry can be null, when its effect could not be claimed, so both the entity and its
      // handle are checked before the name is read.
      tSoundEntity* p = pMusic->GetStream(i);
      const char* pID = p && p->GetHandle() ? m_pSnd->GetEffectIDFromHandle(p->GetHandle()) : nullptr;
      if (pID && Name == pID) return p;
    }
    return nullptr;
  }
  // The stream has to exist, since the result of Stream() is used without a check.
  std::vector<std::string> Auto(const std::string& Name) { return Describe(Stream(Name)->GetHandle()); }
};

TEST_F(MusicManager, SeriesBackgroundsChooseTheirAmbienceBase) {
  StartRunning();
  tMusicManager* pMusic = tSoundManager::GetMusicManager();
  ASSERT_EQ(pMusic->GetNumStreams(), 8u);
  ASSERT_NE(Stream("AMBIENCE_BASES_KX_1"), nullptr);
  // With the title music no longer forced, the background shown decides which stream is wanted.
  // The choice is made in the next frame, hence a Frame() after each change.
  pMusic->ForceTitleMusic(false);
  FakeBackground_Show(0);
  Frame();
  EXPECT_EQ(Auto("AMBIENCE_BASES_KX_1"), std::vector<std::string>{"VOL 1 1600 LIN"});
  EXPECT_TRUE(Stream("AMBIENCE_BASES_KX_1")->Started());
  EXPECT_EQ(tMusicManager::GetAmbienceGenerator()->GetCurrentAmbience(), tAmbienceGenerator::tAmbienceGenerator_KX);

  FakeBackground_Show(3);
  Frame();
  // The two streams cross over: the old one fades out over 2000 while the new one rises over 1600.
  EXPECT_EQ(Auto("AMBIENCE_BASES_KX_1"), (std::vector<std::string>{"VOL 0 2000 EXP", kFadeEnd}));
  EXPECT_EQ(Auto("AMBIENCE_BASES_TJ_1"), std::vector<std::string>{"VOL 1 1600 LIN"});
  EXPECT_EQ(tMusicManager::GetAmbienceGenerator()->GetCurrentAmbience(), tAmbienceGenerator::tAmbienceGenerator_TJ);

#if !ORBIAN_RELEASE_BUILD
  // Paused, not stopped: it is still playing when wanted again.
  FakeBackground_Show(0);
  // A paused stream returns with a shorter rise, 600 instead of 1600, and is unpaused rather than
  // started again.
  Frame();
  EXPECT_EQ(Auto("AMBIENCE_BASES_KX_1"), (std::vector<std::string>{"VOL 1 600 LIN", "UNPAUSE 0 10 LIN"}));
#endif

  // The globe changes nothing until another background shows.
  FakeBackground_Show(6);
  // The old automation is cleared so that an empty list after the frame proves that this frame
  // added nothing.
  Stream("AMBIENCE_BASES_KX_1")->GetHandle()->ClearAutomation();
  Frame();
  EXPECT_TRUE(Auto("AMBIENCE_BASES_KX_1").empty());
  EXPECT_TRUE(Auto("AMBIENCE_BASES_MAIN_MENU_1").empty());
  FakeBackground_Show(5);
  Frame();
  EXPECT_EQ(Auto("AMBIENCE_BASES_MAIN_MENU_1"), std::vector<std::string>{"VOL 1 1600 LIN"});
}

// Background 5 alone would ask for the main menu base; the quiz flag takes precedence over it.
TEST_F(MusicManager, QuizAmbienceWantsTheRQBase) {
  StartRunning();
  FakeBackground_Show(5);
  tSoundManager::GetMusicManager()->UseQuizAmbience(true);
  Frame();
  EXPECT_EQ(Auto("AMBIENCE_BASES_RQ_1"), std::vector<std::string>{"VOL 1 1600 LIN"});
  EXPECT_EQ(tMusicManager::GetAmbienceGenerator()->GetCurrentAmbience(), tAmbienceGenerator::tAmbienceGenerator_RQ);
}

TEST_F(MusicManager, TheTrackSettlesAtItsMixLevel) {
  // The mix file is written and loaded before the manager starts, so the title track's rise is
  // already aimed at 0.4 rather than 1.
  WriteMix(R"(<M><SoundBlock name="UI_MUSIC"><E n="UI_MUSIC_TITLE_SCREEN_1" v="40"/></SoundBlock></M>)");
  tSoundManager::GetMixLevelsManager()->LoadMixXML();
  StartRunning();
  FakeBackground_Show(5);
  Frames(20);
  EXPECT_FLOAT_EQ(Attribute(Stream("UI_MUSIC_TITLE_SCREEN_1")->GetHandle(), "VOL"), 0.4f);
}

TEST_F(MusicManager, JinglesInterruptTheMusic) {
  std::vector<std::string> Rewards;
  // Eleven takes: 1 to 5 are the good short jingles, 6 to 10 the good long ones, and 11 is the
  // single bad one.
  for (int32_t i = 1; i <= 11; ++i) Rewards.push_back("UI_REWARDS_" + std::to_string(i));
  WriteBlock("Sound/UI_REWARDS", Rewards);
  StartRunning();
  ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/UI_REWARDS"), nullptr);
  tMusicManager* pMusic = tSoundManager::GetMusicManager();
  struct {
    bool m_bGood, m_bShort;
    uint32_t m_Low, m_High;
  } const Kinds[] = {{true, true, 1, 5}, {true, false, 6, 10}, {false, true, 11, 11}};
  for (const auto& k : Kinds) {
    for (uint32_t Seed = 1; Seed <= 12; ++Seed) {
      QFAlgebra_SetRand(Seed);
      // The test makes the same draw as the manager and then sets the seed back, so both see the
      // same number. QFAlgebra_Rnd(5) gives 0 to 4, hence 1 to 5 for a short jingle and 6 to 10
      // for a long one. The bad jingle needs no draw.
      const uint32_t Expected = k.m_bGood ? QFAlgebra_Rnd(5) + (k.m_bShort ? 1 : 6) : 11;
      QFAlgebra_SetRand(Seed);
      pMusic->PlayRandomJingle(k.m_bGood, k.m_bShort);
      tSoundEntity* pJingle = pMusic->GetJingle();
      ASSERT_NE(pJingle, nullptr);
      EXPECT_EQ(m_pSnd->GetEffectIDFromHandle(pJingle->GetHandle()), "UI_REWARDS_" + std::to_string(Expected));
      EXPECT_GE(Expected, k.m_Low);
      EXPECT_LE(Expected, k.m_High);
      EXPECT_TRUE(pJingle->GetFlagSet(tSoundEntity::SE_NO_AUTO_RESET));
      pMusic->PlayRandomJingle(true, true);
      EXPECT_EQ(pMusic->GetJingle(), pJingle) << "a second request while one plays is ignored";
      // Two frames are needed after the voice ends: the first makes the music manager let go of
      // the jingle, and by the second the entity is free again. Without them the next pass would
      // have its request ignored.
      Voice(pJingle)->m_State = tQFSnd::FINISHED;
      Frame();
      EXPECT_EQ(pMusic->GetJingle(), nullptr);
      Frame();
      EXPECT_TRUE(pJingle->IsFree()) << "the pool takes the jingle back";
    }
  }

  pMusic->ForceTitleMusic(false);
  FakeBackground_Show(0);
  Frame();
  pMusic->PlayRandomJingle(true, true);
  // The ambience generator is switched off by the request itself, before any frame; the streams
  // begin to fade in the frame after it.
  EXPECT_FALSE(tMusicManager::GetAmbienceGenerator()->GetIsActive());
  Frame();
  EXPECT_EQ(Auto("AMBIENCE_BASES_KX_1"), (std::vector<std::string>{"VOL 0 2000 EXP", kFadeEnd}))
      << "every stream fades while the jingle plays";
  Voice(pMusic->GetJingle())->m_State = tQFSnd::FINISHED;
  Frame();
  EXPECT_TRUE(tMusicManager::GetAmbienceGenerator()->GetIsActive());
#if !ORBIAN_RELEASE_BUILD
  EXPECT_EQ(Auto("AMBIENCE_BASES_KX_1"), (std::vector<std::string>{"VOL 1 600 LIN", "UNPAUSE 0 10 LIN"}))
      << "the wanted one comes back";
#endif
}

TEST_F(MusicManager, CommentaryNames) {
  // Episode 5 has a plain cue and two numbered ones; episode 6 has only the plain one, which lets
  // the table check the fallback.
  WriteBlock("Sound/NARRATION", {"NARRATION_KX_EPISODE_5", "NARRATION_KX_EPISODE_5_1", "NARRATION_KX_EPISODE_5_2",
                                 "NARRATION_KX_EPISODE_6"});
  StartRunning();
  ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/NARRATION"), nullptr);
  struct {
    tQFSysLanguage m_Language;
    tQFSysLocality m_Locality;
    int32_t m_Episode;
    // British English takes the cue ending in _1, American and Canadian English the one ending in
    // _2. Without a numbered cue, or in another language, the plain cue is used.
    const char* m_pEffect;
  } const Cases[] = {
      {QFSYS_ENGLISH, QFSYS_GB, 5, "NARRATION_KX_EPISODE_5_1"},
      {QFSYS_ENGLISH, QFSYS_US, 5, "NARRATION_KX_EPISODE_5_2"},
      {QFSYS_ENGLISH, QFSYS_CA, 5, "NARRATION_KX_EPISODE_5_2"},
      {QFSYS_ENGLISH, QFSYS_GB, 6, "NARRATION_KX_EPISODE_6"},
      {QFSYS_GERMAN, QFSYS_GB, 5, "NARRATION_KX_EPISODE_5"},
  };
  for (const auto& c : Cases) {
    tMainTestHook::SetLanguage(c.m_Language, c.m_Locality);
    tSoundEntity* pEntity = tMusicManager::TriggerCommentary(true, 2, c.m_Episode);
    ASSERT_NE(pEntity, nullptr);
    EXPECT_STREQ(m_pSnd->GetEffectIDFromHandle(pEntity->GetHandle()), c.m_pEffect);
    EXPECT_TRUE(pEntity->GetFlagSet(tSoundEntity::SE_NO_AUTO_RESET));
    EXPECT_FALSE(pEntity->Started()) << "the caller starts it";
    // The entity carries SE_NO_AUTO_RESET, so the pool does not take it back by itself and the
    // test has to.
    pEntity->Reset();
  }
  EXPECT_EQ(tMusicManager::TriggerCommentary(false, 2, 5), nullptr);
}

TEST_F(MusicManager, TheStartWaitsOnlyForStreamsThatCanBecomeReady) {
  // Two sound types are registered here. The effect added below with a third type, 0x12345678,
  // therefore has nothing to play it.
  sndtool::Qff Qff = StandardQff({FAKE_SOUND_ID, 0x4F544852});
  WriteQff(Qff);
  sndtool::Eid Music = SimpleEid(kMusicEffects);
  Music.m_Effects.push_back(SimpleEid({"UI_MUSIC_STUCK"}, 0x4F544852).m_Effects[0]);
  Music.m_Effects.push_back(SimpleEid({"UI_MUSIC_UNTYPED"}, 0x12345678).m_Effects[0]);
  WriteEid("Sound/UI_MUSIC", Music);
  // The steps are taken one by one because the state of new voices must be set before the streams
  // are created. Voices made by m_Extra then stay BUFFERING, so the stuck track never becomes
  // ready.
  MakeManager();
  tQFSnd::m_pQFSnd = m_pSnd;
  m_Extra.m_NewVoiceState = tQFSnd::BUFFERING;
  Create();
  const uint32_t Before = QFSys_GetTime();
  {
    // The wait for the streams happens inside Poll(), so the clock has to be moved on while that
    // call runs. The block ends the pusher right afterwards.
    ClockPusher Pusher(*m_pClock);
    m_pSM->Poll();
  }
  EXPECT_GE(QFSys_TimeDiff(Before, QFSys_GetTime()), tMusicManager::STREAM_READY_LIMIT_MS);
  tMusicManager* pMusic = tSoundManager::GetMusicManager();
  // The usual eight streams plus the two added effects. The one that cannot be claimed keeps its
  // place as a null entry, so the places of the others do not shift.
  ASSERT_EQ(pMusic->GetNumStreams(), 10u);
  EXPECT_EQ(pMusic->GetStream(3), nullptr) << "an effect that cannot be claimed has no stream";
  ASSERT_NE(pMusic->GetStream(2), nullptr);
  EXPECT_EQ(pMusic->GetStream(2)->GetHandle()->GetState(), tQFSnd::BUFFERING) << "left as it is";
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains("UI_MUSIC_STUCK not ready after 5000 ms", true))
      << m_Asserts.Describe();
  pMusic->ForceTitleMusic(false);
  FakeBackground_Show(1);
  Frame();
  EXPECT_EQ(Auto("AMBIENCE_BASES_LU_1"), std::vector<std::string>{"VOL 1 1600 LIN"}) << "the others play";
}

}  // namespace

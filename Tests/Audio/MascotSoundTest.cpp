// The mascot's croaks.
#include <gtest/gtest.h>

#include <algorithm>

#include "Audio/MascotSound.h"
#include "AudioFixture.h"
#include "QFMaths/QFAlgebra.h"
#include "Util/Units.h"

namespace {

class MascotSound : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    WriteBlock("Sound/MASCOT", {"MASCOT_RIBBIT", "MASCOT_RIBBIT_1", "MASCOT_RIBBIT_2", "MASCOT_RIBBIT_3",
                                "MASCOT_RIBBIT_4"});
    StartRunning();
    ASSERT_NE(m_pSnd->LoadSoundBlock("Sound/MASCOT"), nullptr);
  }
  // Gives an empty string without an entity or handle, so a missing croak fails the string
  // comparison instead of crashing.
  const char* Effect(tSoundEntity* pEntity) {
    return pEntity && pEntity->GetHandle() ? m_pSnd->GetEffectIDFromHandle(pEntity->GetHandle()) : "";
  }
};

// The effect's number is the owner plus one: owner 2 croaks with MASCOT_RIBBIT_3, and owner -1, no
// team, with the plain MASCOT_RIBBIT.
TEST_F(MascotSound, CroaksForItsTeam) {
  tMascotSound Sound;
  Sound.SetOwner(2);
  Sound.TriggerCroak(nullptr);
  EXPECT_STREQ(Effect(Sound.GetCroak()), "MASCOT_RIBBIT_3");
  EXPECT_TRUE(Sound.GetCroak()->GetFlagSet(tSoundEntity::SE_NO_AUTO_RESET));
  tSoundEntity* pFirst = Sound.GetCroak();
  Sound.TriggerCroak(nullptr);
  EXPECT_EQ(Sound.GetCroak(), pFirst) << "a request while one plays is ignored";
  Voice(pFirst)->m_State = tQFSnd::FINISHED;
  Sound.SetOwner(-1);
  Sound.Update();
  EXPECT_EQ(Sound.GetCroak(), nullptr) << "a finished croak is given back";
  EXPECT_TRUE(pFirst->IsFree());
  Sound.TriggerCroak(nullptr);
  EXPECT_STREQ(Effect(Sound.GetCroak()), "MASCOT_RIBBIT");
  // The croak carries SE_NO_AUTO_RESET, so the test gives the entity back itself.
  Sound.GetCroak()->Reset();
}

TEST_F(MascotSound, IntervalsLieBetweenHalfASecondAndTenSeconds) {
  tMascotSound Sound;
  // A fixed seed makes the thousand draws the same in every run, so the spread checks below can't
  // fail by chance.
  QFAlgebra_SetRand(1234);
  float Low = 1e9f, High = 0.0f;
  for (int32_t i = 0; i < 1000; ++i) {
    Sound.ResetCountdown();
    Low = std::min(Low, Sound.GetCountDown());
    High = std::max(High, Sound.GetCountDown());
  }
  EXPECT_GE(Low, 500.0f);
  EXPECT_LE(High, 10000.0f);
  EXPECT_LT(Low, 1500.0f) << "the draw spreads over the range";
  EXPECT_GT(High, 9000.0f);
}

TEST_F(MascotSound, ADisabledMascotsCountdownStands) {
  tMascotSound Sound;
  Units_SetFPS(10.0f);
  const float Start = Sound.GetCountDown();
  // Fifty updates at 100 ms are five seconds, and a disabled mascot's countdown must not move at
  // all, so the floats are compared exactly.
  for (int32_t i = 0; i < 50; ++i) Sound.Update();
  EXPECT_EQ(Sound.GetCountDown(), Start);
  EXPECT_EQ(Sound.GetCroak(), nullptr);
  Sound.AmbienceActive(true);
  int32_t Frames = 0;
  while (!Sound.GetCroak() && Frames < 200) {
    Sound.Update();
    ++Frames;
  }
  EXPECT_NE(Sound.GetCroak(), nullptr) << "an enabled mascot croaks within ten seconds";
  // The longest countdown, 10000 ms, takes 100 updates of 100 ms; one more is allowed for the
  // croak itself.
  EXPECT_LE(Frames, 101);
  Sound.GetCroak()->Reset();
}

#if ORBIAN_RELEASE_BUILD
// The entity is remembered before Release, which clears the mascot's pointer but leaves the voice
// in place. Once that voice finishes, the manager's poll frees the entity without any call from
// the mascot.
TEST_F(MascotSound, ReleaseLetsThePoolTakeTheCroakBack) {
  tMascotSound Sound;
  Sound.TriggerCroak(nullptr);
  tSoundEntity* pCroak = Sound.GetCroak();
  ASSERT_NE(pCroak, nullptr);
  Sound.Release();
  EXPECT_EQ(Sound.GetCroak(), nullptr);
  Voice(pCroak)->m_State = tQFSnd::FINISHED;
  Frame();
  EXPECT_TRUE(pCroak->IsFree());
}
#endif

}  // namespace

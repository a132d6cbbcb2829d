// The ambience generator: bank switches, releases and loads, the layer's
// beat, and the block mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "AudioFixture.h"
#include "QFSnd/QFSndData.h"
#include "QFThread/QFMutex.h"
#include "Support/Fakes/FakeSoundNeighbours.h"
#include "Support/WaitFor.h"

namespace {

class AmbienceGen : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    // Each bank holds one effect under its own name, so FindEffect on that name tells whether this
    // bank is in memory. AMBIENCE_FX and AMBIENCE_HIGHLIGHTS_Z are in all of them and can't tell
    // banks apart. The blocks must be on the disc before StartRunning, which creates the manager
    // and delivers its first loads.
    for (const char* pCode : {"KX", "LU", "RQ", "TJ", "WV", "QUIZ", "MAIN_MENU"})
      WriteBlock(std::string("Sound/AMBIENCE_") + pCode,
                 {"AMBIENCE_FX", std::string("AMBIENCE_HIGHLIGHTS_") + pCode, "AMBIENCE_HIGHLIGHTS_Z"});
    StartRunning();
    tSoundManager::GetMusicManager()->ForceTitleMusic(false);
    m_pGen = tMusicManager::GetAmbienceGenerator();
  }
  int32_t Count(const std::string& Text) const {
    int32_t n = 0;
    const std::string All = m_Asserts.Printed();
    // The search resumes one character after each hit, so overlapping matches would count too.
    for (size_t At = All.find(Text); At != std::string::npos; At = All.find(Text, At + 1)) ++n;
    return n;
  }
  tAmbienceGenerator* m_pGen = nullptr;
};

// Holds a mutex on a thread of its own until released.
class MutexHolder {
 public:
  // The constructor waits for the thread to report the lock, so the mutex is already taken when
  // the test runs its next Frame.
  explicit MutexHolder(tQFMutex* pMutex)
      : m_Thread([this, pMutex] {
          pMutex->Lock(tQFMutex::WAIT_INFINITE);
          m_bHeld = true;
          WaitFor([this] { return m_bRelease.load(); });
          pMutex->Unlock();
        }) {
    WaitFor([this] { return m_bHeld.load(); });
  }
  // Joining here means the mutex is unlocked by the time the holder's scope closes, so the Frame
  // after it can take the lock. A thread still joinable at its destruction would end the process.
  ~MutexHolder() {
    m_bRelease = true;
    m_Thread.join();
  }

 private:
  // The flags are declared before the thread because members are initialised in this order and the
  // thread uses both as soon as it starts.
  std::atomic<bool> m_bHeld{false}, m_bRelease{false};
  std::thread m_Thread;
};

// Background 1 selects LU and background 2 RQ. The held highlight keeps LU alive across the
// switch; after the Reset, only the mutex stands between LU and its release.
TEST_F(AmbienceGen, AnOldBankIsDestroyedOnlyOnceNoneOfItsEffectsIsHeld) {
  FakeBackground_Show(1);
  Frame();
  ASSERT_NE(m_pGen->GetCurrentBlock(), nullptr);
  tSoundEntity* pHeld = m_pSM->PlaySound("AMBIENCE_HIGHLIGHTS_LU", false, true);
  ASSERT_TRUE(pHeld && pHeld->GetHandle());
  FakeBackground_Show(2);
  Frame();
  EXPECT_NE(m_pGen->GetFile(tAmbienceGenerator::tAmbienceGenerator_LU), nullptr);
  EXPECT_EQ(m_pGen->GetFile(tAmbienceGenerator::tAmbienceGenerator_RQ), nullptr) << "RQ waits for LU to go";
  EXPECT_TRUE(pHeld->Stopped()) << "LU's sounds fade out";
  // The volume runs to 0 over 1000 ms and the stop is set for the same moment, so the sound isn't
  // cut while audible.
  EXPECT_EQ(Describe(pHeld->GetHandle()), (std::vector<std::string>{"VOL 0 1000 LIN", "STOP 0 1000 LIN"}));
  Frame();
  EXPECT_NE(m_pSnd->FindEffect("AMBIENCE_HIGHLIGHTS_LU"), nullptr) << "still held";
  pHeld->Reset();
  {
    MutexHolder Holder(tAmbienceGenerator::GetMutex());
    Frame();
    EXPECT_NE(m_pSnd->FindEffect("AMBIENCE_HIGHLIGHTS_LU"), nullptr) << "no block is destroyed without the mutex";
  }
  Frame();
  EXPECT_EQ(m_pSnd->FindEffect("AMBIENCE_HIGHLIGHTS_LU"), nullptr);
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || Count("Audio: Releasing Block SOUND/AMBIENCE_LU") == 1) << m_Asserts.Printed();
  EXPECT_EQ(m_pGen->GetFile(tAmbienceGenerator::tAmbienceGenerator_LU), nullptr);
  EXPECT_NE(m_pGen->GetFile(tAmbienceGenerator::tAmbienceGenerator_RQ), nullptr);
  // Two of the bank's three effects count as highlights: AMBIENCE_FX is left out, and the others
  // keep the order in which SetUp wrote them.
  EXPECT_EQ(m_pGen->GetNumHighlightsFromBlock(), 2);
  EXPECT_STREQ(m_pGen->GetEffectFromIndex(0), "AMBIENCE_HIGHLIGHTS_RQ");
  EXPECT_STREQ(m_pGen->GetEffectFromIndex(1), "AMBIENCE_HIGHLIGHTS_Z");
}

TEST_F(AmbienceGen, LayersFollowTheBanksBeat) {
  struct {
    int32_t m_Background;
    int32_t m_BeatMS;
  } const Cases[] = {{0, 1000}, {2, 3000}, {4, 2000}, {5, 6000}};
  for (const auto& c : Cases) {
    FakeBackground_Show(c.m_Background);
    // The first frame runs unconditionally, since the generator notices the new background only
    // when polled and might not report a switch before that. Ten frames bound the wait.
    for (int32_t i = 0; i < 10 && (i == 0 || m_pGen->GetIsSwitching()); ++i) Frame();
    ASSERT_FALSE(m_pGen->GetIsSwitching()) << c.m_Background;
    ASSERT_NE(m_pGen->GetCurrentBlock(), nullptr) << c.m_Background;
    ASSERT_EQ(m_pGen->GetLayer(), nullptr);
    int32_t Waited = 0;
    // The limit ends the loop if no layer comes, so the checks below fail instead of the test
    // hanging.
    while (!m_pGen->GetLayer() && Waited <= 10000) {
      Frame();
      Waited += 100;
    }
    EXPECT_GE(Waited, 3000) << "the first layer waits 3000 ms after the switch";
    EXPECT_LE(Waited, 3100);
    tSoundEntity* pLayer = m_pGen->GetLayer();
    ASSERT_NE(pLayer, nullptr);
    EXPECT_TRUE(pLayer->GetFlagSet(tSoundEntity::SE_NO_AUTO_RESET));
    Frame();
    EXPECT_TRUE(pLayer->Started()) << "started by the next poll, ready";
    // A hundred frames are 10 seconds, longer than the longest beat in the table (6000 ms), so a
    // second layer would have had time to appear.
    for (int32_t i = 0; i < 100; ++i) Frame();
    EXPECT_EQ(m_pGen->GetLayer(), pLayer) << "never a second layer while one plays";
    // The fake voice doesn't end by itself here, so the test marks it finished and the next poll
    // sees it.
    Voice(pLayer)->m_State = tQFSnd::FINISHED;
    Frame();
    EXPECT_EQ(m_pGen->GetLayer(), nullptr) << "the ended layer is let go";
    Waited = 0;
    while (!m_pGen->GetLayer() && Waited <= 20000) {
      Frame();
      Waited += 100;
    }
    // Waited grows in steps of 100 and starts after the frame that dropped the old layer, hence
    // one frame of tolerance: a beat of 3000 passes at 2900 or 3000.
    EXPECT_GE(Waited, c.m_BeatMS - 100) << c.m_Background;
    EXPECT_LE(Waited, c.m_BeatMS) << c.m_Background;
  }
}

TEST_F(AmbienceGen, AFinishedLoadIsTakenOnlyWithTheMutex) {
  // The sound manager's own record of the main menu's block.
  tLMFile* pOwn = m_pSM->PerformLoadBlock("SOUND/AMBIENCE_MAIN_MENU");
  // Going to another bank first makes the later return to background 5 a real switch.
  FakeBackground_Show(0);
  Frame();
  {
    MutexHolder Holder(tAmbienceGenerator::GetMutex());
    FakeBackground_Show(5);
    Frame();
    EXPECT_TRUE(m_pGen->GetIsSwitching());
    EXPECT_EQ(m_pGen->GetCurrentBlock(), nullptr);
  }
  Frame();
  EXPECT_FALSE(m_pGen->GetIsSwitching());
  EXPECT_NE(m_pGen->GetCurrentBlock(), nullptr);
  // The reference taken at the top is held until here, so the block stays loaded through both
  // switches.
  pOwn->DecRef();
}

TEST_F(AmbienceGen, TheMainMenuBlockLoadsOnceAndStays) {
  m_pSM->PerformLoadingTasks();
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || Count("Audio: Completed load of block SOUND/AMBIENCE_MAIN_MENU") == 1);
  // Each trip leaves for KX and returns to the main menu. KX is loaded anew each time, three loads
  // in all, while the main menu's count must stay at the one load made before the first trip.
  for (int32_t Trip = 0; Trip < 3; ++Trip) {
    FakeBackground_Show(0);
    Frame();
    Frame();
    EXPECT_EQ(m_pGen->GetCurrentAmbience(), tAmbienceGenerator::tAmbienceGenerator_KX);
    FakeBackground_Show(5);
    Frame();
    Frame();
    EXPECT_NE(m_pGen->GetCurrentBlock(), nullptr) << Trip;
  }
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || Count("Audio: Completed load of block SOUND/AMBIENCE_MAIN_MENU") == 1)
      << m_Asserts.Printed();
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || Count("Audio: Completed load of block SOUND/AMBIENCE_KX") == 3);
  // Zero is also the count when reports are compiled out, so this check needs no release build
  // exception.
  EXPECT_EQ(Count("Audio: Releasing Block SOUND/AMBIENCE_MAIN_MENU"), 0);
  EXPECT_NE(m_pSnd->FindEffect("AMBIENCE_HIGHLIGHTS_MAIN_MENU"), nullptr);
  EXPECT_NE(m_pSM->GetMainMenuAmbienceFile(), nullptr);
  EXPECT_EQ(m_pSM->GetMainMenuAmbienceFile()->GetLoadResult(), LM_RESULT_LOADED);
}

TEST_F(AmbienceGen, AFailedBankDoesNotStopTheNextFromLoading) {
  // SetUp has already written the bank, so its file is removed and the disc refreshed before
  // background 0 asks for it.
  std::remove((m_Disc / "Sound/AMBIENCE_KX.EID").c_str());
  RefreshDisc();
  FakeBackground_Show(0);
  Frame();
  // A failed load must still end the switch; otherwise the generator would go on waiting for KX
  // and never turn to LU.
  EXPECT_FALSE(m_pGen->GetIsSwitching());
  EXPECT_EQ(m_pGen->GetCurrentBlock(), nullptr) << "a failed bank has no block";
  EXPECT_EQ(m_pGen->GetNumHighlightsFromBlock(), 0);
  FakeBackground_Show(1);
  Frame();
  EXPECT_EQ(m_pGen->GetFile(tAmbienceGenerator::tAmbienceGenerator_KX), nullptr);
  EXPECT_NE(m_pGen->GetCurrentBlock(), nullptr) << "LU loads after KX failed";
}

}  // namespace

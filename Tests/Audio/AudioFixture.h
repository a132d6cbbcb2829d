// The game's sound layer over the sound interface with the recording fake
// module, a test disc with sound blocks, the loading manager and the manual
// clock.
//
//   class Music : public AudioTest {};
//   TEST_F(Music, Fades) {
//     tSoundManager* pSM = StartRunning();            // the music director started
//     FakeBackground_Show(3);
//     Frame(100.0f);                                  // one frame of 100 ms
//     ... Describe(pSE->GetHandle()) ...              // "VOL 0.4 1600 LIN"
//   }
//
// Every effect's type has the variables VOL, VOLCHAN, VOLSCALE, MINDIST,
// MAXDIST and PITCH.  The loading manager runs on the calling thread unless
// the fixture is asked for the loading thread (m_bLoadingThread before SetUp).
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Audio/SoundManager.h"
#include "LoadingManager/LoadingManager.h"
#include "Support/SoundFixture.h"

// The ambience bases and music of the fixture's blocks.
extern const std::vector<std::string> kMusicEffects;
extern const std::vector<std::string> kAmbienceBaseEffects;

class AudioTest : public SoundTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a block of effects of the fake type as "<Name>.EID".
  void WriteBlock(const std::string& Name, const std::vector<std::string>& Effects);
  // Writes "Sound/MixConfig.xml".
  void WriteMix(const std::string& Text);
  // The manager, its two music blocks loaded and delivered.
  tSoundManager* Create();
  // Create, then the first poll, which starts the music director.
  tSoundManager* StartRunning();
  // One frame of Milliseconds: the frame-time globals, the clock, the poll.
  void Frame(float Milliseconds = 100.0f);
  void Frames(int32_t Count, float Milliseconds = 100.0f);
  // Delivers finished loads.
  void Deliver();
  // The voice behind an entity's handle (null without one).
  FakeModHandle* Voice(tSoundEntity* pEntity);
  // The handle's pending automation: value points "VOL 0.4 1600 LIN" (their
  // start point left out), then keywords "PAUSE 0 2000 LIN".
  static std::vector<std::string> Describe(tQFSnd_Handle* pHandle);
  static float Attribute(tQFSnd_Handle* pHandle, const char* pName);

  bool m_bLoadingThread = false;
  tSoundManager* m_pSM = nullptr;
};

// Moves the manual clock on while the test's thread waits in the sound
// manager's sleep, until told to stop.
class ClockPusher {
 public:
  explicit ClockPusher(FakeClock& rClock)
      : m_Thread([this, &rClock] {
          while (!m_bStop.load()) {
            rClock.AdvanceMilliseconds(1);
            std::this_thread::yield();
          }
        }) {}
  ~ClockPusher() {
    m_bStop = true;
    m_Thread.join();
  }

 private:
  std::atomic<bool> m_bStop{false};
  std::thread m_Thread;
};

// True when the text was reported, or when reports are compiled out.
#define AUDIO_REPORTED(Text) (ORBIAN_RELEASE_BUILD || m_Asserts.Contains(Text))

// The sample and Ogg Vorbis modules on the console sound device, on the
// manual null device, with the device's steps driven by the test.
//
//   class Samples : public SoundModuleTest {};
//   TEST_F(Samples, Plays) {
//     WriteBytes("Sound/Tone.mcs", McsFile);
//     WriteBlock("Sound/Test", {McsEffect("TONE", "Sound/Tone")});
//     MakeDeviceManager();                          // the device's threads left waiting
//     m_pSnd->LoadSoundBlock("Sound/Test");
//     tQFSnd_Handle* pHandle = m_pSnd->Claim("TONE", 1.0f, tQFSnd::CLAIM_START);
//     Step(50);                                      // 50 audio frames: mix, frame step, stream step
//     ... m_Tv ...                                   // every mixed frame of the television mix
//   }
//
// The definition file is the sample disc's (Data/Sound/WII.qff.txt).  Step
// does what the device's two threads do after each mixed frame, on the test's
// thread, so every case is deterministic; MakeDeviceManager(true) keeps the
// threads instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "QFDebug/QFDebug.h"
#include "QFSnd/QFSndFormat.h"
#include "Support/SoundFixture.h"

class tNTSnd_Wii;

// An effect of the sample disc's types: its file variable, holding flags and
// further variables.
sndtool::Effect McsEffect(const std::string& Name, const std::string& File, bool bStreamed = false,
                          bool bPreCache = false, const std::vector<sndtool::Var>& Extra = {});
sndtool::Effect OggEffect(const std::string& Name, const std::string& File, bool bStreamed = false,
                          bool bPreCache = false, const std::vector<sndtool::Var>& Extra = {});
// The sample disc's definition file.
sndtool::Qff SampleDiscQff();
// The loudest of the samples from From up to To, as a magnitude.
int32_t Peak(const std::vector<int16_t>& Samples, size_t From = 0, size_t To = SIZE_MAX);
// A manager over a new console sound device; the device's threads are left
// waiting (its frame callback taken back) unless bThreads.
tQFSndI* NewDeviceManager(bool bThreads);
// One audio frame mixed on the manual null device, then what the device's
// two threads do after it: the frame step and the stream step.
void SoundModulesFrame();

class SoundModuleTest : public SoundTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The manager over the console device.  Without bThreads the frame
  // callback is taken back, so that the device's threads wait and Step runs
  // their work.
  tQFSndI* MakeDeviceManager(bool bThreads = false);
  void WriteBytes(const std::string& Name, const std::vector<uint8_t>& Bytes);
  void WriteBlock(const std::string& Name, const std::vector<sndtool::Effect>& Effects);
  // Frames audio frames: each mixed, then the frame step and the stream step
  // (with bPoll the manager's poll after each, as the main loop would).
  void Step(uint32_t Frames = 1, bool bPoll = false);
  // Steps until the condition holds (true) or Limit frames have passed (false).
  bool StepUntil(const std::function<bool()>& Condition, uint32_t Limit, bool bPoll = false);
  void ClearCapture();
  // True when the text was reported, or when reports are compiled out.
  bool Reported(const std::string& Text, bool bSubString = false) const {
    return ORBIAN_RELEASE_BUILD || m_Asserts.Contains(Text, bSubString);
  }

  tNTSnd_Wii* m_pDevice = nullptr;
  // Every frame Step mixed: the television mix (L R L R ...) and the four
  // controller-speaker buses.
  std::vector<int16_t> m_Tv;
  std::vector<int16_t> m_Speakers[4];
};

// Left (Channel 0) or right (1) samples of an interleaved stereo capture.
std::vector<int16_t> Side(const std::vector<int16_t>& Stereo, int32_t Channel);
// The index at which Needle first appears in Haystack within ±Tolerance per
// sample, or −1.
int64_t FindRun(const std::vector<int16_t>& Haystack, const std::vector<int16_t>& Needle, int32_t Tolerance);
// The largest difference of two runs over Count samples from their starts.
int32_t MaxDifference(const int16_t* pA, const int16_t* pB, size_t Count);

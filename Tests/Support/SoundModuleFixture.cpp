/*
 * Runs the console sound device one audio frame at a time and keeps what it mixes, so that tests
 * can measure the samples. NewDeviceManager builds the manager through a factory installed just
 * for the constructor. Step then calls SoundModulesFrame, reads every bus once and appends the
 * samples to m_Tv and m_Speakers, which grow until ClearCapture; StepUntil repeats that under a
 * condition. Side, Peak, FindRun and MaxDifference work on such captures and keep no state.
 */
#include "Support/SoundModuleFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Platform/AX.h"
#include "Platform/HostAudio.h"
#include "Platform/HostReport.h"
#include "Platform/MIX.h"
#include "QFSnd/NTSndMCS.h"
#include "QFSnd/NTSndVorbis.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndPlatform.h"
#include "XQMem/XQMem.h"
#include "TestPaths.h"

namespace {

sndtool::Effect Effect(const std::string& Name, uint32_t Type, const char* pFileVar, const std::string& File,
                       bool bStreamed, bool bPreCache, const std::vector<sndtool::Var>& Extra) {
  sndtool::Effect e;
  e.m_Name = Name;
  e.m_Type = Type;
  // The id follows the first letter of the variable's name: "MCSFILE" gives "MCSF", anything not
  // starting with M gives "OGGF". The number stays 0 because the file name travels in m_Text.
  sndtool::Var FileVar = SoundVar(pFileVar, QFSND_VAR_STRING, pFileVar[0] == 'M' ? "MCSF" : "OGGF", 0.0f);
  FileVar.m_Kind = sndtool::Var::Kind::String;
  FileVar.m_Text = File;
  e.m_Vars.m_Vars.push_back(FileVar);
  // A false flag adds no variable at all, rather than one with the value 0.
  if (bStreamed) e.m_Vars.m_Vars.push_back(SoundVar("STREAMED", 0, "STRM", 1.0f));
  if (bPreCache) e.m_Vars.m_Vars.push_back(SoundVar("PRECACHE", 0, "PREC", 1.0f));
  for (const sndtool::Var& v : Extra) e.m_Vars.m_Vars.push_back(v);
  return e;
}

}  // namespace

sndtool::Effect McsEffect(const std::string& Name, const std::string& File, bool bStreamed, bool bPreCache,
                          const std::vector<sndtool::Var>& Extra) {
  return Effect(Name, QFSND_ID_MCS, "MCSFILE", File, bStreamed, bPreCache, Extra);
}

sndtool::Effect OggEffect(const std::string& Name, const std::string& File, bool bStreamed, bool bPreCache,
                          const std::vector<sndtool::Var>& Extra) {
  return Effect(Name, QFSND_ID_OGG, "OGGFILE", File, bStreamed, bPreCache, Extra);
}

sndtool::Qff SampleDiscQff() {
  std::ifstream In(std::string(ORBIAN_TEST_SOURCE_DIR) + "/Data/Sound/WII.qff.txt");
  const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  sndtool::Qff Qff;
  std::string Error;
  if (!sndtool::ParseQff(Text, Qff, Error)) std::fprintf(stderr, "the sample disc's definition file: %s\n", Error.c_str());
  return Qff;
}

int32_t Peak(const std::vector<int16_t>& Samples, size_t From, size_t To) {
  int32_t Max = 0;
  // Widened before abs, so that -32768 gives 32768, which an int16_t cannot hold. The size check
  // lets To keep its default of SIZE_MAX.
  for (size_t i = From; i < Samples.size() && i < To; ++i) Max = std::max(Max, std::abs(int32_t(Samples[i])));
  return Max;
}

tQFSndI* NewDeviceManager(bool bThreads) {
  tQFSnd_Platform::tFactory pOld = tQFSnd_Platform::SetFactory([](tQFSndI* pSnd) -> tQFSnd_Platform* {
    return new (XQMEM_NORMAL | XQMem_Align(32), __LINE__, "SoundModuleFixture.cpp") tNTSnd_Wii(pSnd);
  });
  tQFSnd::m_InitialisationFailed = false;
  tQFSndI* pSnd = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "SoundModuleFixture.cpp") tQFSndI();
  tQFSnd_Platform::SetFactory(pOld);
  // Has to follow the constructor, which registers the callback; clearing it earlier would have no
  // effect.
  if (!bThreads) AXRegisterCallback(nullptr);
  return pSnd;
}

void SoundModulesFrame() {
  HostAudioRunFrames(1);
  AXARTServiceSounds();
  MIXUpdateSettings();
  // Both modules do their frame step before either polls its streams. Each pointer is tested on
  // its own, so a missing module is skipped and the other still runs.
  if (tNTSnd_Wii::m_pMCSModule) tNTSnd_Wii::m_pMCSModule->ProcessAudioFrame();
  if (tNTSnd_Wii::m_pOGGModule) tNTSnd_Wii::m_pOGGModule->ProcessAudioFrame();
  if (tNTSnd_Wii::m_pMCSModule) tNTSnd_Wii::m_pMCSModule->PollStreams();
  if (tNTSnd_Wii::m_pOGGModule) tNTSnd_Wii::m_pOGGModule->PollStreams();
}

void SoundModuleTest::SetUp() {
  SoundTest::SetUp();
  HostSetReportQuiet(true);
  WriteQff(SampleDiscQff());
}

void SoundModuleTest::TearDown() {
  // Fetched before DeleteManager clears m_pSnd. The platform is deleted separately, and after the
  // manager that was built on it.
  tQFSnd_Platform* pPlatform = m_pSnd ? m_pSnd->GetPlatform() : nullptr;
  DeleteManager();
  QFDelete(pPlatform);
  m_pDevice = nullptr;
  HostSetReportQuiet(false);
  SoundTest::TearDown();
}

tQFSndI* SoundModuleTest::MakeDeviceManager(bool bThreads) {
  DeleteManager();
  m_pSnd = NewDeviceManager(bThreads);
  // The cast holds because the factory in NewDeviceManager creates exactly this type.
  m_pDevice = static_cast<tNTSnd_Wii*>(m_pSnd->GetPlatform());
  return m_pSnd;
}

void SoundModuleTest::WriteBytes(const std::string& Name, const std::vector<uint8_t>& Bytes) {
  m_Disc.WriteBytes(Name, Bytes.data(), Bytes.size());
  RefreshDisc();
}

void SoundModuleTest::WriteBlock(const std::string& Name, const std::vector<sndtool::Effect>& Effects) {
  sndtool::Eid Eid;
  Eid.m_Effects = Effects;
  WriteEid(Name, Eid);
}

void SoundModuleTest::Step(uint32_t Frames, bool bPoll) {
  for (uint32_t f = 0; f < Frames; ++f) {
    SoundModulesFrame();
    int16_t Frame[2 * AX_FRAME_SAMPLES];
    // One frame holds AX_FRAME_SAMPLES left and right pairs, hence the factor 2. If no frame could
    // be read, nothing is appended, not even silence.
    if (HostAudioRead(HostAudioBus::Television, Frame, 1) == 1) m_Tv.insert(m_Tv.end(), Frame, Frame + 2 * AX_FRAME_SAMPLES);
    for (uint32_t n = 0; n < 4; ++n) {
      int16_t Speaker[AX_FRAME_SAMPLES];
      // Adding n to Speaker0 relies on the four speaker buses having consecutive enum values.
      if (HostAudioRead(static_cast<HostAudioBus>(static_cast<uint32_t>(HostAudioBus::Speaker0) + n), Speaker, 1) == 1)
        m_Speakers[n].insert(m_Speakers[n].end(), Speaker, Speaker + AX_FRAME_SAMPLES);
    }
    if (bPoll && m_pSnd) m_pSnd->Poll();
  }
}

bool SoundModuleTest::StepUntil(const std::function<bool()>& Condition, uint32_t Limit, bool bPoll) {
  // The condition is tested before each step, so one that already holds costs no frame. With a
  // Limit of 3 there are at most 3 steps and 4 tests, the last one after the final step.
  for (uint32_t f = 0; f < Limit; ++f) {
    if (Condition()) return true;
    Step(1, bPoll);
  }
  return Condition();
}

void SoundModuleTest::ClearCapture() {
  m_Tv.clear();
  for (std::vector<int16_t>& Speaker : m_Speakers) Speaker.clear();
}

std::vector<int16_t> Side(const std::vector<int16_t>& Stereo, int32_t Channel) {
  std::vector<int16_t> Out;
  // Channel is the starting index: from {1, 2, 3, 4}, channel 1 gives {2, 4}.
  for (size_t i = static_cast<size_t>(Channel); i < Stereo.size(); i += 2) Out.push_back(Stereo[i]);
  return Out;
}

int32_t MaxDifference(const int16_t* pA, const int16_t* pB, size_t Count) {
  int32_t Worst = 0;
  for (size_t i = 0; i < Count; ++i) {
    // The difference can reach 65535 (32767 against -32768), so it is taken in 32 bits.
    const int32_t d = std::abs(int32_t(pA[i]) - int32_t(pB[i]));
    if (d > Worst) Worst = d;
  }
  return Worst;
}

int64_t FindRun(const std::vector<int16_t>& Haystack, const std::vector<int16_t>& Needle, int32_t Tolerance) {
  if (Needle.empty() || Haystack.size() < Needle.size()) return -1;
  // The last start tried still leaves room for the whole needle: 10 samples and a needle of 4 give
  // starts 0 to 6. The first start that fits wins.
  for (size_t At = 0; At + Needle.size() <= Haystack.size(); ++At) {
    size_t i = 0;
    while (i < Needle.size() && std::abs(int32_t(Haystack[At + i]) - int32_t(Needle[i])) <= Tolerance) ++i;
    if (i == Needle.size()) return static_cast<int64_t>(At);
  }
  return -1;
}

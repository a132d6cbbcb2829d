// snddemo: the sample and Ogg Vorbis modules through the sound interface.
// Writes a small disc into a temporary folder (the sample disc's definition
// file and one block of four effects made from generated tones) and plays
// each effect in turn through tQFSnd, printing the states it passes and the
// peak of the television mix:
//
//   snddemo              through the audio device, until the four have played
//   snddemo --headless   into the null device, mixed as fast as it goes
//   snddemo_release ... --preallocate
//                        the release build, its precached streams' two
//                        blocks reserved first (printed), and each change
//                        of an effect's "PRECACHECOM" printed
//
// The effects: a stereo sample held in memory, a stereo sample streamed from
// the disc, a stereo Ogg Vorbis stream read from the file as it plays, and
// an Ogg Vorbis stream whose start is kept from the load (its first 102,400
// bytes; the release build's first 51,200, the rest read into a stream block
// while it plays and given back when it stops).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "McsWriter.h"
#include "OggWriter.h"
#include "Platform/AX.h"
#include "Platform/DVD.h"
#include "Platform/HostAudio.h"
#include "QFFile/QFFile.h"
#include "QFMaths/QFTrig.h"
#include "QFSnd/QFSnd.h"
#include "QFSnd/NTSndVorbis.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndHandle.h"
#include "Support/SoundModuleFixture.h"
#include "Support/TempFolder.h"
#include "XQMem/XQMem.h"

namespace {

constexpr uint32_t RATE = 32000;

// A few seconds of a melody: notes of a scale with a soft attack and decay
// on each, the right channel a fifth above the left; with bNoise a layer of
// noise that makes the Ogg Vorbis file large.
std::vector<int16_t> Melody(double Seconds, double Root, bool bNoise) {
  const size_t Frames = static_cast<size_t>(Seconds * RATE);
  const double Scale[] = {1.0, 9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2, 5.0 / 3, 15.0 / 8, 2.0};
  const size_t Note = RATE / 4;
  std::vector<int16_t> Out(2 * Frames);
  uint32_t Seed = 7;
  for (size_t f = 0; f < Frames; ++f) {
    const double Frequency = Root * Scale[(f / Note) % 8];
    const double t = double(f % Note) / Note;
    const double Envelope = std::min(1.0, t * 20.0) * (1.0 - t);
    for (int c = 0; c < 2; ++c) {
      double v = 12000.0 * Envelope * std::sin(2.0 * M_PI * Frequency * (c ? 1.5 : 1.0) * double(f) / RATE);
      if (bNoise) {
        Seed = Seed * 1664525u + 1013904223u;
        v += double(int32_t(Seed >> 16) - 32768) * 0.08;
      }
      Out[2 * f + c] = static_cast<int16_t>(std::lround(v));
    }
  }
  return Out;
}

std::vector<std::vector<int16_t>> Split(const std::vector<int16_t>& Stereo) {
  std::vector<std::vector<int16_t>> Channels(2);
  for (size_t i = 0; i < Stereo.size(); ++i) Channels[i % 2].push_back(Stereo[i]);
  return Channels;
}

bool WriteDisc(const TempFolder& Root) {
  std::string Error;
  auto Put = [&](const std::string& Name, const std::vector<uint8_t>& Bytes) {
    Root.WriteBytes("disc/" + Name, Bytes.data(), Bytes.size());
  };
  Put("Vantrel/WII.QFF", sndtool::WriteQff(SampleDiscQff(), false));
  sndtool::McsOptions Options;
  std::vector<uint8_t> Bytes;
  if (!sndtool::WriteMcs(Split(Melody(1.5, 262.0, false)), RATE, Options, Bytes, Error)) return false;
  Put("Sound/Chime.mcs", Bytes);
  Options.m_bStreamed = true;
  if (!sndtool::WriteMcs(Split(Melody(3.0, 330.0, false)), RATE, Options, Bytes, Error)) return false;
  Put("Sound/Walk.mcs", Bytes);
  if (!sndtool::WriteOgg(Melody(3.0, 392.0, false), 2, RATE, 0.4f, Bytes, Error)) return false;
  Put("Music/Theme.ogg", Bytes);
  if (!sndtool::WriteOgg(Melody(4.0, 220.0, true), 2, RATE, 1.0f, Bytes, Error)) return false;
  Put("Music/Story.ogg", Bytes);
  std::printf("snddemo: Music/Story.ogg is %zu bytes (a start of 102,400 kept from the load)\n", Bytes.size());
  sndtool::Eid Eid;
  Eid.m_Effects = {McsEffect("CHIME", "Sound/Chime"), McsEffect("WALK", "Sound/Walk", true),
                   OggEffect("THEME", "Music/Theme", true), OggEffect("STORY", "Music/Story", true, true)};
  Put("Sound/Demo.EID", sndtool::WriteEid(Eid, false));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool bHeadless = false;
  bool bPreallocate = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--headless")) {
      bHeadless = true;
    } else if (ORBIAN_RELEASE_BUILD && !std::strcmp(argv[i], "--preallocate")) {
      bPreallocate = true;
    } else {
      std::fprintf(stderr, ORBIAN_RELEASE_BUILD ? "usage: snddemo_release [--headless] [--preallocate]\n"
                                                : "usage: snddemo [--headless]\n");
      return 2;
    }
  }
  TempFolder Root("orbian-snddemo");
  Root.MakeFolder("out");
  if (!WriteDisc(Root)) {
    std::fprintf(stderr, "snddemo: the tones could not be written\n");
    return 1;
  }
  HostDVDSetFolders(Root / "disc", Root / "out");
  QFFile_Initialise();
  QFTrig_Initialise();
  HostAudioSetOutput(bHeadless ? HostAudioOutput::NullManual : HostAudioOutput::Sdl);
  tQFSnd* pSnd = tQFSnd::Get();
#if ORBIAN_RELEASE_BUILD
  if (bPreallocate) {
    // As the game's sound manager asks at start-up.
    pSnd->InitialisePreallocatedMemory(2, 0x132000);
    const tNTSnd_Vorbis* pOgg = tNTSnd_Wii::m_pOGGModule;
    for (int32_t i = 0; pOgg && i < tNTSnd_Vorbis::STREAM_BLOCKS; ++i)
      if (void* p = pOgg->m_pStreamPreallocatedMem_Blocks[i])
        std::printf("stream block %d: %d bytes\n", i, tXQMem::GetSize(p));
  }
#endif
  tQFSnd_Block* pBlock = pSnd->LoadSoundBlock("Sound/Demo");
  if (!pBlock) {
    std::fprintf(stderr, "snddemo: the block did not load\n");
    return 1;
  }
  int Status = 0;
  for (const char* pName : {"CHIME", "WALK", "THEME", "STORY"}) {
    HostAudioResetStats();
    tQFSnd_Handle* pHandle = pSnd->Claim(pName, 1.0f, 0);
    if (!pHandle) {
      std::printf("%-6s no handle\n", pName);
      Status = 1;
      continue;
    }
    std::string States = pHandle->GetStateString();
    tQFSnd::tState Last = pHandle->GetState();
    float PreCache = 0.0f;
    pHandle->GetAttribute("PRECACHECOM", &PreCache);
    // One game frame at a time: about three audio frames, then the manager's poll.
    for (int32_t Frame = 0; Frame < 60 * 30; ++Frame) {
      if (bHeadless) {
        HostAudioRunFrames(Frame % 3 == 2 ? 4 : 3);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
      }
      pSnd->Poll();
      const tQFSnd::tState Now = pHandle->GetState();
      if (Now != Last) {
        States += std::string(" ") + pHandle->GetStateString();
        Last = Now;
      }
      float PreCacheNow = PreCache;
      pHandle->GetAttribute("PRECACHECOM", &PreCacheNow);
      if (bPreallocate && PreCacheNow != PreCache) std::printf("%-6s PRECACHECOM %g\n", pName, PreCacheNow);
      PreCache = PreCacheNow;
      if (Now == tQFSnd::READY) pHandle->Start();
      if (Now == tQFSnd::FINISHED || Now == tQFSnd::INTERRUPTED) break;
    }
    // Stopped: a precached stream gives its block back.
    pHandle->Stop(0);
    float PreCacheStopped = PreCache;
    pHandle->GetAttribute("PRECACHECOM", &PreCacheStopped);
    if (bPreallocate && PreCacheStopped != PreCache) std::printf("%-6s PRECACHECOM %g\n", pName, PreCacheStopped);
    const int32_t Peak = HostAudioGetStats().m_Peaks[static_cast<uint32_t>(HostAudioBus::Television)];
    std::printf("%-6s %s; peak of the television mix %d\n", pName, States.c_str(), Peak);
    // Every effect passes READY, then PLAYING, then FINISHED, and is heard.
    const size_t Ready = States.find("READY"), Playing = States.find("PLAYING"), Finished = States.find("FINISHED");
    if (Ready == std::string::npos || Playing == std::string::npos || Finished == std::string::npos ||
        !(Ready < Playing && Playing < Finished) || Peak == 0)
      Status = 1;
    pHandle->Release();
  }
  delete pBlock;
  QFDelete(pSnd);
  HostAudioClose();
  return Status;
}

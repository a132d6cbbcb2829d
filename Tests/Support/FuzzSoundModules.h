// A sound manager over the recording fake module, for a fuzz target: the
// file layer over a folder of its own, a definition file (and any other
// files) on its disc, and the manager made with the fake module registered.
//
//   static FuzzSoundModules s_Sound("orbian-fuzz-x", StandardQff({FAKE_SOUND_ID}));
//   s_Sound.m_Root.WriteBytes("disc/Sound/Fuzz.EID", pData, Size);
//   HostDVDSetFolders(s_Sound.m_Root / "disc", s_Sound.m_Root / "out");
//   s_Sound.m_pSnd->LoadSoundBlock("Sound/Fuzz");
//
// A manager that finds no definition file stops the target (a trap): the
// fixture itself is broken, not the input.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QFSnd/QFSnd.h"
#include "Support/SoundFixture.h"
#include "Support/TempFolder.h"

class FuzzSoundModules {
 public:
  // A file under the folder (for example "disc/Sound/A.EID") and its bytes.
  using tFile = std::pair<std::string, std::vector<uint8_t>>;

  // Writes Qff as "disc/Vantrel/WII.QFF" and then Files, points the disc at
  // them and makes the manager.
  FuzzSoundModules(const char* pTag, const sndtool::Qff& Qff, const std::vector<tFile>& Files = {});
  FuzzSoundModules(const FuzzSoundModules&) = delete;
  FuzzSoundModules& operator=(const FuzzSoundModules&) = delete;

  TempFolder m_Root;
  FakeModule m_Module;
  FakePlatform m_Platform;
  tQFSndI* m_pSnd = nullptr;

 private:
  // The platform factory: registers the fake module of the fixture being made.
  static tQFSnd_Platform* Make(tQFSndI* pSnd);
  static FuzzSoundModules* s_pMaking;
};

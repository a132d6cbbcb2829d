// Sound blocks: a fixed definition file with fake modules, the bytes as a
// block through LoadSoundBlock, then FindEffect of every name and of each
// name's stem with '#', claims of what is found, and the block's deletion.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/DVD.h"
#include "QFSnd/QFSndData.h"
#include "Support/FuzzSoundModules.h"
#include "Support/QuietAsserts.h"

namespace {
QFDEBUG_QUIET_ASSERTS();

// The definition file: the standard type with a weighting variable.
sndtool::Qff FuzzQff() {
  sndtool::Qff Qff = StandardQff({FAKE_SOUND_ID});
  Qff.m_Types[0].m_Vars.m_Vars.push_back(SoundVar("WEIGHTING", 0, "WGHT", 1.0f));
  return Qff;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 18)) return 0;
  static FuzzSoundModules s_Fixture("orbian-fuzz-eid", FuzzQff());
  s_Fixture.m_Root.WriteBytes("disc/Sound/Fuzz.EID", pData, Size);
  HostDVDSetFolders(s_Fixture.m_Root / "disc", s_Fixture.m_Root / "out");
  tQFSndI* pSnd = s_Fixture.m_pSnd;
  s_Fixture.m_Module.m_FailAt = Size > 0 ? pData[0] % 8 : -1;
  tQFSnd_EIDHeader* pEID = static_cast<tQFSnd_EIDHeader*>(pSnd->LoadSoundBlock("Sound/Fuzz"));
  if (!pEID) return 0;
  for (int32_t e = 0; e < pEID->m_NumEffects; ++e) {
    const char* pName = pEID->m_Effects[e].m_pName;
    if (!pName) continue;
    const std::string Name(pName);
    if (tQFSnd_Effect* pFound = pSnd->FindEffect(Name.c_str())) {
      if (tQFSnd_Handle* pHandle = pSnd->Claim(Name.c_str(), 1.0f, tQFSnd::CLAIM_START)) {
        pHandle->SetAttribute("VOL", 0.5f);
        pHandle->AddAutomationPoint("VOL", 0.0f, 10.0f, tQFSnd::AUTOMATION_LIN);
      }
      (void)pFound;
    }
    for (size_t Stem = 1; Stem <= Name.size() && Stem <= 4; ++Stem) {
      const std::string Query = Name.substr(0, Stem) + "#";
      pSnd->Play(Query.c_str(), 1.0f, 0);
    }
  }
  pSnd->Poll();
  delete static_cast<tQFSnd_Block*>(pEID);
  if (pSnd->GetFirstBlock() != nullptr) __builtin_trap();
  s_Fixture.m_Module.m_Handles.clear();
  s_Fixture.m_Module.m_Effects.clear();
  return 0;
}

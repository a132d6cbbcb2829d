// Sound blocks: a fixed definition file with fake modules, the bytes as a
// block through LoadSoundBlock, then FindEffect of every name and of each
// name's stem with '#', claims of what is found, and the block's deletion.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/DVD.h"
#include "QFSnd/QFSndData.h"
#include "QFSnd/QFSndPlatform.h"
#include "Support/FuzzFileLayer.h"
#include "Support/QuietAsserts.h"
#include "Support/SoundFixture.h"
#include "XQMem/XQMem.h"

namespace {
QFDEBUG_QUIET_ASSERTS();

struct tFixture {
  TempFolder m_Root{"orbian-fuzz-eid"};
  FakeModule m_Module;
  FakePlatform m_Platform;
  tQFSndI* m_pSnd = nullptr;
  static tFixture* s_pSelf;

  static tQFSnd_Platform* Make(tQFSndI* pSnd) {
    pSnd->RegisterModule(&s_pSelf->m_Module);
    return &s_pSelf->m_Platform;
  }

  tFixture() {
    s_pSelf = this;
    FuzzFileLayer_Start(m_Root);
    sndtool::Qff Qff = StandardQff({FAKE_SOUND_ID});
    Qff.m_Types[0].m_Vars.m_Vars.push_back(SoundVar("WEIGHTING", 0, "WGHT", 1.0f));
    const std::vector<uint8_t> Bytes = sndtool::WriteQff(Qff, false);
    m_Root.WriteBytes("disc/Vantrel/WII.QFF", Bytes.data(), Bytes.size());
    HostDVDSetFolders(m_Root / "disc", m_Root / "out");
    tQFSnd_Platform::SetFactory(Make);
    m_pSnd = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "fuzz_eid.cpp") tQFSndI();
    tQFSnd_Platform::SetFactory(nullptr);
    if (!m_pSnd->m_pQFF) __builtin_trap();
  }
};
tFixture* tFixture::s_pSelf = nullptr;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size) {
  if (Size > (1u << 18)) return 0;
  static tFixture s_Fixture;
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

// The sound manager of the sound fuzz targets, over the recording fake module.
#include "Support/FuzzSoundModules.h"

#include "Platform/DVD.h"
#include "QFSnd/QFSndPlatform.h"
#include "Support/FuzzFileLayer.h"
#include "XQMem/XQMem.h"

// Set only while the constructor runs, because the factory is a plain function that receives the
// manager but not the fixture.
FuzzSoundModules* FuzzSoundModules::s_pMaking = nullptr;

tQFSnd_Platform* FuzzSoundModules::Make(tQFSndI* pSnd) {
  pSnd->RegisterModule(&s_pMaking->m_Module);
  return &s_pMaking->m_Platform;
}

FuzzSoundModules::FuzzSoundModules(const char* pTag, const sndtool::Qff& Qff, const std::vector<tFile>& Files)
    : m_Root(pTag) {
  s_pMaking = this;
  FuzzFileLayer_Start(m_Root);
  const std::vector<uint8_t> Bytes = sndtool::WriteQff(Qff, false);
  m_Root.WriteBytes("disc/Vantrel/WII.QFF", Bytes.data(), Bytes.size());
  for (const tFile& rFile : Files) m_Root.WriteBytes(rFile.first, rFile.second.data(), rFile.second.size());
  HostDVDSetFolders(m_Root / "disc", m_Root / "out");
  tQFSnd_Platform::SetFactory(Make);
  // The definition file, the disc folders and the factory all have to be in place before this
  // construction. The factory is cleared straight afterwards, so a later manager cannot reach a
  // fixture through s_pMaking.
  m_pSnd = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, "FuzzSoundModules.cpp") tQFSndI();
  tQFSnd_Platform::SetFactory(nullptr);
  s_pMaking = nullptr;
  if (!m_pSnd || !m_pSnd->m_pQFF) __builtin_trap();
}

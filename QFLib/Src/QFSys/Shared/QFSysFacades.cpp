// The first intro screen's hook and the dormant online and downloadable
// content facades.
#include "QFSys/QFLive.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

bool (*tQFIntroScreens::m_spDisplayFirstScreenFn)() = nullptr;

bool tQFIntroScreens::ShowInitialScreen() { return m_spDisplayFirstScreenFn && m_spDisplayFirstScreenFn(); }

tQFLive* tQFLive::Get() { return nullptr; }

void* tQFLive::GetLocalGamer(int32_t Controller) const {
  if (Controller < 0 || Controller >= 4) return nullptr;
  return m_pLocalGamer[Controller];
}

tQFContent* tQFContent::Get() { return nullptr; }

tQFContentPackage* tQFContent::GetPackage(int32_t Index) const { return m_pContentPackages[Index]; }

void tQFContent::Release() {
  // The packages were made by the content service with the engine's heaps.
  for (tQFContentPackage*& pPackage : m_pContentPackages) {
    if (pPackage) QFDelete(pPackage);
    pPackage = nullptr;
  }
  m_Count = 0;
}

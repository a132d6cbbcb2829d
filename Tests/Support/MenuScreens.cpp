/*
 * Takes menu screens down and builds bare ones for tests. Both teardown functions look up the
 * first remaining item afresh on each pass instead of walking on, because a release or deletion
 * can change the list under them.
 */
#include "Support/MenuScreens.h"

#include "MenuLib/MLBaseControl.h"
#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

#include <string>

void MenuScreens_ReleaseAll(tQFAssetGroup* pGroup) {
  tMLScreen::Release(pGroup);
  for (;;) {
    tQFAssetIterator<tMLScreen> Screens(pGroup, true);
    tMLScreen* pLeft = Screens.GetNext();
    // Without the pending check, a marked screen that stays in the group would be found on each
    // pass and the loop would not end.
    if (!pLeft || (pLeft->GetFlags() & tQFAsset::FLAG_RELEASE_PENDING)) break;
    pLeft->Release();
  }
}

void MenuScreens_CloseAll(tMenuLib* pLib) {
  while (tMLHistory* pRoot = tMLHistory::GetRootHistory()) {
    // Screens are removed while the entries that point to them still exist; the root is deleted
    // only after the whole child chain is walked.
    for (tMLHistory* p = pRoot; p; p = p->m_pChild)
      if (p->m_pScreen) pLib->RemoveScreen(p->m_pScreen, nullptr);
    delete pRoot;
  }
  while (tMLHistory::m_spFirstEntry) delete tMLHistory::m_spFirstEntry;
  while (pLib->GetNumScreens() > 0) pLib->RemoveScreen(0, nullptr);
}

tMLScreen* MenuScreens_MakeStandIn(const char* pGroup, const char* pName, tMLBaseControl** ppRoot) {
  tQFAssetPool::SetGroup(pGroup);
  tMLScreen* pScreen = new (XQMEM_NORMAL, __LINE__, __FILE__) tMLScreen(pName, false, true);
  tMLBaseControl* pRoot = new (XQMEM_NORMAL, __LINE__, __FILE__)
      tMLBaseControl((std::string(pName) + "_root").c_str(), nullptr, tMLBaseControl::BASE, false);
  pScreen->SetRoot(pRoot);
  // Adds the finalised bit and keeps the flags the constructor set.
  pScreen->SetFlags(static_cast<uint8_t>(pScreen->GetFlags() | tQFAsset::FLAG_FINALISED));
  tQFAssetPool::SetGroup(tQFAssetPool::GetRoot());
  *ppRoot = pRoot;
  return pScreen;
}

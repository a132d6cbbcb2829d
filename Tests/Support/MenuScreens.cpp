#include "Support/MenuScreens.h"

#include "MenuLib/MLHistory.h"
#include "MenuLib/MLScreen.h"
#include "MenuLib/MenuLib.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetIterator.h"

void MenuScreens_ReleaseAll(tQFAssetGroup* pGroup) {
  tMLScreen::Release(pGroup);
  for (;;) {
    tQFAssetIterator<tMLScreen> Screens(pGroup, true);
    tMLScreen* pLeft = Screens.GetNext();
    if (!pLeft || (pLeft->GetFlags() & tQFAsset::FLAG_RELEASE_PENDING)) break;
    pLeft->Release();
  }
}

void MenuScreens_CloseAll(tMenuLib* pLib) {
  while (tMLHistory* pRoot = tMLHistory::GetRootHistory()) {
    for (tMLHistory* p = pRoot; p; p = p->m_pChild)
      if (p->m_pScreen) pLib->RemoveScreen(p->m_pScreen, nullptr);
    delete pRoot;
  }
  while (tMLHistory::m_spFirstEntry) delete tMLHistory::m_spFirstEntry;
  while (pLib->GetNumScreens() > 0) pLib->RemoveScreen(0, nullptr);
}

#include "Support/MenuScreens.h"

#include "MenuLib/MLScreen.h"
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

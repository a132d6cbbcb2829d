// What the save banner needs of the asset pool and the bitmaps: groups,
// packages loaded into blocks, and the texels of their bitmaps.
#include "QFSavedG/WII/MSSavedGAssets.h"

#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "XQMem/XQMem.h"

// A loaded package: the block holds one reference of each asset.
class tMSSavedGPackage {
 public:
  tQFAssetBlock m_Block;
};

void* MSSavedG_EnterAssetGroup(const char* pPath) {
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  if (!pPrevious) pPrevious = tQFAssetPool::GetRoot();
  if (pPath) tQFAssetPool::CreateGroup(pPath, true);
  return pPrevious;
}

void MSSavedG_LeaveAssetGroup(void* pPrevious) {
  tQFAssetPool::SetGroup(pPrevious ? static_cast<tQFAssetGroup*>(pPrevious) : tQFAssetPool::GetRoot());
}

tMSSavedGPackage* MSSavedG_LoadPackage(const char* pFilename) {
  tMSSavedGPackage* pPackage = new (XQMEM_NORMAL, __LINE__, "MSSavedG") tMSSavedGPackage;
  if (!pPackage) return nullptr;
  if (!tQFAssetPool::Load(pFilename, &pPackage->m_Block, true)) {
    // What loaded before a fault goes too: no block stays alive.
    pPackage->m_Block.Release();
    QFDelete(pPackage);
    return nullptr;
  }
  return pPackage;
}

int32_t MSSavedG_GetPictureCount(const tMSSavedGPackage* pPackage) {
  return pPackage ? pPackage->m_Block.GetNumAssetsInBlock(0) : 0;
}

bool MSSavedG_GetPicture(const tMSSavedGPackage* pPackage, int32_t Index, tMSSavedGPicture& rPicture) {
  tQFAsset* pAsset = pPackage ? pPackage->m_Block.GetAsset(Index) : nullptr;
  if (!pAsset) return false;
  rPicture = {pAsset->GetName(), -1, nullptr, 0};
  if (pAsset->GetTypeID() != tWIIBitmap::TypeID) return true;
  const tWIIBitmap* pBitmap = static_cast<const tWIIBitmap*>(pAsset);
  rPicture.m_Format = pBitmap->GetImageFormat();
  rPicture.m_pTexels = pBitmap->GetImageData();
  rPicture.m_TexelBytes = pBitmap->GetImageData() ? pBitmap->GetImageSize(false) : 0;
  return true;
}

void MSSavedG_ReleasePackage(tMSSavedGPackage* pPackage) {
  if (!pPackage) return;
  pPackage->m_Block.Release();
  QFDelete(pPackage);
}

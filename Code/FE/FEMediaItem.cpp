#include "FE/FEMediaItem.h"

#include <cstdio>
#include <cstring>

#include "DB/DBImage.h"
#include "DB/DBPackage.h"
#include "LoadingManager/LoadingManager.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/QFBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFSys/QFSys.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "FEMediaItem.cpp";
constexpr int32_t GROUP_PATH_SIZE = 256;
}  // namespace

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

tFEMediaItem::tFEMediaItem()
    : m_ImageID(-1),
      m_pParent(nullptr),
      m_pLMFile(nullptr),
      m_pAsset(nullptr),
      m_pAssetGroup(nullptr),
      m_AssetName(),
      m_b64(false) {}

tFEMediaItem::~tFEMediaItem() {
  ReleaseUncompImage();
  if (m_pAsset) {
    m_pAsset->DecRef();
    m_pAsset = nullptr;
  }
  DropFile();
  // The list node's destructor joins the neighbours.
}

void tFEMediaItem::DropFile() {
  // After the loading manager has shut down it has freed every file record
  // itself: an item of a set that lives for the whole run leaves it alone.
  if (m_pLMFile && g_pLoadingManager) m_pLMFile->DecRef();
  m_pLMFile = nullptr;
}

tDBImage* tFEMediaItem::SetImage(int32_t ImageID) {
  m_ImageID = ImageID;
  return GetDBImage();
}

tDBImage* tFEMediaItem::GetDBImage() const {
  tDBImage* pImage = tDBPackage::Get().GetImageByID(m_ImageID);
  QFASSERTF(pImage, "5;Invalid DB image ID (%d)", m_ImageID);
  return pImage;
}

void tFEMediaItem::LoadMedia(tQFAssetGroup* pAssetGroup) {
  QFASSERT(m_pParent, "6;Parent pointer not set");
  if (m_pLMFile) {
    // A second request would lose the first file's reference.
    QFFAIL("6;LoadMedia called but file already scheduled with loading manager");
    return;
  }
  if (m_ImageID < 0) return;
  const tDBImage* pImage = GetDBImage();
  if (!pImage) return;
  const char* pFilename = pImage->GetAssetFilename();
  if (!pFilename || !*pFilename || !g_pLoadingManager) return;
  char Name[16];
  std::snprintf(Name, sizeof(Name), "%d", static_cast<int>(pImage->GetImageID()));
  m_AssetName.SetName(Name);
  m_pAssetGroup = pAssetGroup;
  m_pLMFile = g_pLoadingManager->LoadFile(pFilename, pAssetGroup, nullptr, nullptr, nullptr);
}

void tFEMediaItem::FindAsset() {
  if (!m_pAsset && m_pAssetGroup)
    m_pAsset = m_pAssetGroup->FindAsset(m_AssetName, m_ImageID == -1 ? 0 : tQFBitmap::TypeID);
}

void tFEMediaItem::Update(uint32_t /*Time*/) {
  if (!m_pLMFile) return;
  FindAsset();
  if (m_pLMFile->IsPending()) return;
  if (IsLoaded()) return;
  if (m_b64) return;
  // The file failed (or held no such bitmap): one retry with the stand-by
  // picture.  An asset found under the first name is dropped, or it would
  // stand in for the stand-by picture without ever becoming valid.
  m_b64 = true;
  DropFile();
  if (m_pAsset) {
    m_pAsset->DecRef();
    m_pAsset = nullptr;
  }
  SetImage(tDBPackage::DEFAULT_IMAGE_ID);
  LoadMedia(m_pAssetGroup);
  // The stand-by picture is often loaded already: looked up now, the item is
  // loaded at once rather than neither loaded nor pending until the next
  // update.
  if (m_pLMFile) FindAsset();
}

bool tFEMediaItem::IsLoaded() const { return m_pAsset && m_pAsset->IsValid(); }

bool tFEMediaItem::IsPending() const {
  if (!m_pLMFile) {
    QFFAIL("6;There is no valid Loading Manager File pointer!");
    return false;
  }
  if (m_pLMFile->IsPending()) return true;
  if (IsLoaded()) return false;
  return !m_b64;
}

bool tFEMediaItem::CancelLoading() {
  if (!m_pLMFile || !m_pLMFile->CancelLoading()) return false;
  DropFile();
  return true;
}

tQFBitmap* tFEMediaItem::GetBitmap() {
  const bool bLoaded = IsLoaded();
  QFASSERTF(bLoaded, "5;Attempting to use media item that's not loaded (\"%s\")", m_AssetName.GetName());
  const bool bBitmap = !m_pAsset || m_pAsset->GetTypeID() == tQFBitmap::TypeID;
  QFASSERT(bBitmap, "5;Asset is not a bitmap");
  // Only a loaded bitmap is handed out: callers take references through it.
  if (!bLoaded || !bBitmap) return nullptr;
  return static_cast<tQFBitmap*>(m_pAsset);
}

void tFEMediaItem::GetPath(char* pBuffer, int32_t Size) const {
  if (!pBuffer || Size <= 0 || !m_pAssetGroup || !m_AssetName.GetName()[0]) return;
  char GroupPath[GROUP_PATH_SIZE];
  const int32_t Counted = m_pAssetGroup->GetPath(GroupPath, GROUP_PATH_SIZE - 1, nullptr);
  GroupPath[GROUP_PATH_SIZE - 1] = '\0';
  const size_t Needed = std::strlen(GroupPath) + std::strlen(m_AssetName.GetName()) + 1;
  const bool bFits = Counted < GROUP_PATH_SIZE - 1 && Needed <= static_cast<size_t>(Size);
  QFASSERTF(bFits, "6;Media item path does not fit (%d bytes)", static_cast<int>(Size));
  if (!bFits) return;
  std::snprintf(pBuffer, static_cast<size_t>(Size), "%s%s", GroupPath, m_AssetName.GetName());
}

// ---------------------------------------------------------------------------
// Sets
// ---------------------------------------------------------------------------

tFEMediaItemSet::tFEMediaItemSet(tQFAssetGroup* pAssetGroup) : m_Items(), m_pAssetGroup(pAssetGroup), m_ItemCount(0) {}

tFEMediaItemSet::~tFEMediaItemSet() { tFEMediaItemSet::Release(); }

tQFAssetGroup* tFEMediaItemSet::GetDefaultAssetGroup() {
  // Resolved from the root each time: the group is made on first use and
  // found afterwards, so a static set never holds a group pointer of its own.
  return tQFAssetPool::CreateGroup("//gallery", false);
}

tFEMediaItem* tFEMediaItemSet::CreateMediaItem() { return new (XQMEM_NORMAL, __LINE__, FILE_NAME) tFEMediaItem(); }

tFEMediaItem* tFEMediaItemSet::AddImage(int32_t ImageID, bool bAddToEnd) {
  if (!tDBPackage::Get().GetImageByID(ImageID)) {
    QFFAILF("5;Invalid DB image ID (%d)", ImageID);
    return nullptr;
  }
  tQFAssetGroup* pGroup = m_pAssetGroup ? m_pAssetGroup : GetDefaultAssetGroup();
  tFEMediaItem* pItem = CreateMediaItem();
  if (!pItem) return nullptr;
  pItem->SetParent(this);
  pItem->SetImage(ImageID);
  pItem->LoadMedia(pGroup);
  if (bAddToEnd)
    pItem->LinkNodeAfter(*m_Items.ScanToEnd());
  else
    pItem->LinkNodeAfter(m_Items);
  ++m_ItemCount;
  return pItem;
}

tFEMediaItem* tFEMediaItemSet::AddImage(const tDBImage* pDBImage, bool bAddToEnd) {
  return AddImage(pDBImage ? pDBImage->GetImageID() : -1, bAddToEnd);
}

void tFEMediaItemSet::Release() {
  while (tFEMediaItem* pItem = m_Items.GetNext()) {
    pItem->UnLinkNodeFwd();
    QFDelete(pItem);
  }
  m_ItemCount = 0;
}

void tFEMediaItemSet::Update() {
  const uint32_t Time = QFSys_GetTime();
  for (tFEMediaItem* pItem = GetFirstItem(); pItem; pItem = pItem->GetNext()) {
    pItem->Update(Time);
    pItem->UpdateUncompImage();
  }
}

void tFEMediaItemSet::ReleaseItem(tFEMediaItem* pItem) {
  if (m_ItemCount <= 0) {
    // The item cannot be one of this set's.
    QFFAIL("Deleting item but count <= 0");
    return;
  }
  if (!pItem) return;
  pItem->UnLinkNodeFwd();
  QFDelete(pItem);
  --m_ItemCount;
}

bool tFEMediaItemSet::AreAllLoaded() const {
  for (const tFEMediaItem* pItem = m_Items.GetNext(); pItem; pItem = pItem->GetNext())
    if (!pItem->IsLoaded()) return false;
  return true;
}

bool tFEMediaItemSet::AreAnyPending() const {
  for (const tFEMediaItem* pItem = m_Items.GetNext(); pItem; pItem = pItem->GetNext())
    if (pItem->IsPending()) return true;
  return false;
}

void tFEMediaItemSet::CancelLoading() {
  for (tFEMediaItem* pItem = GetFirstItem(); pItem; pItem = pItem->GetNext()) pItem->CancelLoading();
}

bool tFEMediaItemSet::GetImageIDList(int32_t* pImageIdList, int32_t& rSize) const {
  const int32_t Capacity = pImageIdList ? rSize : 0;
  int32_t Count = 0;
  for (const tFEMediaItem* pItem = m_Items.GetNext(); pItem; pItem = pItem->GetNext()) {
    if (pItem->GetImageID() == -1) continue;
    if (Count < Capacity) pImageIdList[Count] = pItem->GetImageID();
    ++Count;
  }
  rSize = Count;
  return Count <= Capacity;
}

tFEMediaItem* tFEMediaItemSet::GetPrevItem(tFEMediaItem* pItem) {
  if (!pItem) return nullptr;
  tFEMediaItem* pPrev = pItem->GetPrev();
  return pPrev == &m_Items ? nullptr : pPrev;
}

/*
 * Keeps a list of pictures, some of them tagged, and turns the tagged part into a fixed-size saved
 * chunk and back. Adding, removing and tagging look the id up with Find first, which is what
 * prevents duplicates. m_iGalleryCount mirrors the number of tagged entries, so code that changes
 * a tag or drops an entry must adjust it as well. m_bChangesMade is raised only when an entry is
 * really added, removed or retagged, and loading a chunk clears it.
 */
#include "Screen/Gallery.h"

#include <cstring>

#include "Audio/SoundManager.h"
#include "DB/DBPackage.h"
#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"

tGallery::tGallery() : m_iGalleryCount(0), m_bChangesMade(false) {}

int32_t tGallery::Find(int32_t imageId) const {
  for (size_t i = 0; i < m_GalleryData.size(); ++i)
    if (m_GalleryData[i] == imageId) return static_cast<int32_t>(i);
  return -1;
}

void tGallery::SetTag(tGalleryItem& rItem, bool bTag) {
  // Setting a tag to the value it already has must not touch the count: tagging twice adds 1 once.
  if (rItem.bTagged == bTag) return;
  rItem.bTagged = bTag;
  m_iGalleryCount += bTag ? 1 : -1;
  m_bChangesMade = true;
}

void tGallery::AddImage(int32_t imageId, int32_t seriesId, bool bTag) {
  QFASSERT(seriesId >= 0 && seriesId < tDBPackage::Get().GetSeriesCount(), "8;Invalid Series ID");
  const int32_t Index = Find(imageId);
  // A known id keeps its place and its first series id; the seriesId passed in is ignored.
  if (Index >= 0) {
    SetTag(m_GalleryData[static_cast<size_t>(Index)], bTag);
    return;
  }
  m_GalleryData.push_back(tGalleryItem{imageId, seriesId, bTag});
  if (bTag) ++m_iGalleryCount;
  m_bChangesMade = true;
}

void tGallery::RemoveImage(int32_t imageId) {
  const int32_t Index = Find(imageId);
  if (Index < 0) return;
  if (m_GalleryData[static_cast<size_t>(Index)].bTagged) --m_iGalleryCount;
  // Later entries move down by one, so indices and GetImage pointers taken before this call no
  // longer fit.
  m_GalleryData.erase(m_GalleryData.begin() + Index);
  m_bChangesMade = true;
}

void tGallery::PlayTagSound(const char* pName) {
  tSoundManager* pSM = tSoundManager::GetIfCreated();
  if (!pSM) return;
#if ORBIAN_RELEASE_BUILD
  pSM->Play_UI(pName, false);
#else
  pSM->PlaySound(pName, false, false);
#endif
}

void tGallery::TagImage(int32_t imageId, bool bTag) {
  PlayTagSound(bTag ? "UI_GENERIC_SELECT_PHOTO#" : "UI_GENERIC_DROP#");
  const int32_t Index = Find(imageId);
  if (Index >= 0) SetTag(m_GalleryData[static_cast<size_t>(Index)], bTag);
}

bool tGallery::IsTagged(int32_t imageId) const {
  const int32_t Index = Find(imageId);
  return Index >= 0 && m_GalleryData[static_cast<size_t>(Index)].bTagged;
}

const tGallery::tGalleryItem* tGallery::GetImage(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= m_GalleryData.size()) return nullptr;
  return &m_GalleryData[static_cast<size_t>(Index)];
}

int32_t tGallery::GetImageCount(bool bTaggedOnly) const {
  return bTaggedOnly ? m_iGalleryCount : static_cast<int32_t>(m_GalleryData.size());
}

void tGallery::MergeGallery(const tGallery* pGalleryToMerge) {
  // Merging a list into itself would change the vector while the loop below walks it.
  if (!pGalleryToMerge || pGalleryToMerge == this) return;
  for (const tGalleryItem& rItem : pGalleryToMerge->m_GalleryData) {
    if (rItem.bTagged)
      AddImage(rItem.imageId, rItem.seriesId, true);
    else
      RemoveImage(rItem.imageId);
  }
}

uint32_t tGallery::GetSeriesWithTaggedImages() const {
  uint32_t Flags = 0;
  // The range check keeps the shift defined for 32 bits. Tagged pictures in series 0 and 3 give 1
  // + 8 = 9.
  for (const tGalleryItem& rItem : m_GalleryData)
    if (rItem.bTagged && rItem.seriesId >= 0 && rItem.seriesId < 32) Flags |= 1u << rItem.seriesId;
  return Flags;
}

void tGallery::Reset() {
  m_GalleryData.clear();
  m_iGalleryCount = 0;
}

void tGallery::WriteToBuffer(void* pData, int32_t iSize) const {
  if (iSize != CHUNK_SIZE) {
    QFFAIL("8;Incorrect table size!");
    return;
  }
  uint8_t* pBytes = static_cast<uint8_t*>(pData);
  std::memset(pBytes, 0, CHUNK_SIZE);
  // The newest tagged entries, at most 100, kept in list order: count them
  // from the end, then write them forwards.
  int32_t Pairs = 0;
  size_t First = m_GalleryData.size();
  // With 150 entries, all tagged, First stops at 50 and entries 50 to 149 are saved.
  while (First > 0 && Pairs < MAX_SAVED_IMAGES) {
    --First;
    if (m_GalleryData[First].bTagged) ++Pairs;
  }
  int32_t k = 0;
  for (size_t i = First; i < m_GalleryData.size() && k < Pairs; ++i) {
    const tGalleryItem& rItem = m_GalleryData[i];
    if (!rItem.bTagged) continue;
    // Pair k starts at byte 4 + 8 * k, so the last one, k = 99, fills bytes 796 to 803 and ends
    // the chunk.
    ByteOrder_StoreBE32(pBytes + 4 + 8 * k, static_cast<uint32_t>(rItem.imageId));
    ByteOrder_StoreBE32(pBytes + 8 + 8 * k, static_cast<uint32_t>(rItem.seriesId));
    ++k;
  }
  ByteOrder_StoreBE32(pBytes, static_cast<uint32_t>(k));
}

void tGallery::ReadFromBuffer(const void* pData, int32_t iSize) {
  if (iSize != CHUNK_SIZE) {
    QFFAIL("8;Incorrect table size!");
    return;
  }
  const uint8_t* pBytes = static_cast<const uint8_t*>(pData);
  int32_t n = static_cast<int32_t>(ByteOrder_LoadBE32(pBytes));
  // The stored count is not relied on: 0xFFFFFFFF loads as -1 and becomes 0, 250 becomes 100, so
  // the loop stays inside the chunk.
  if (n < 0) n = 0;
  if (n > MAX_SAVED_IMAGES) n = MAX_SAVED_IMAGES;
  for (int32_t k = 0; k < n; ++k)
    AddImage(static_cast<int32_t>(ByteOrder_LoadBE32(pBytes + 4 + 8 * k)),
             static_cast<int32_t>(ByteOrder_LoadBE32(pBytes + 8 + 8 * k)), true);
  // Repeated ids merge into one entry: the count is what the list holds.
  int32_t Tagged = 0;
  for (const tGalleryItem& rItem : m_GalleryData)
    if (rItem.bTagged) ++Tagged;
  m_iGalleryCount = Tagged;
  // AddImage raised the flag for the new entries, so it has to be cleared after the loop.
  m_bChangesMade = false;
}

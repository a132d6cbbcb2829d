// The player's picture lists: the gallery kept in the saved game and the
// pictures offered for tagging.  Entries keep their insertion order; an image
// id appears at most once.
//
//   tGallery Gallery;
//   Gallery.AddImage(201, 0, true);        // picture 201 of series 0, tagged
//   Gallery.TagImage(201, false);          // untagged (plays the drop sound)
//   uint8_t Chunk[tGallery::CHUNK_SIZE];
//   Gallery.WriteToBuffer(Chunk, sizeof(Chunk));   // the saved game's chunk "gallery"
//
// The chunk holds a big-endian count n (0 to 100) and n pairs (image id,
// series id): the newest tagged entries in list order, zeros after them.
#pragma once

#include <cstdint>
#include <vector>

#include "QFList/VantrelAllocator.h"

class tGallery {
 public:
  static constexpr int32_t MAX_SAVED_IMAGES = 100;
  static constexpr int32_t CHUNK_SIZE = 4 + MAX_SAVED_IMAGES * 8;  // 804

  struct tGalleryItem {
    int32_t imageId;
    int32_t seriesId;
    bool bTagged;
    bool operator==(const tGalleryItem& rOther) const { return imageId == rOther.imageId; }
    bool operator==(int32_t ImageID) const { return imageId == ImageID; }
  };

  tGallery();

  // Adds the picture, or changes the tag of the entry that has its id.  A
  // series id outside the database is reported and still stored.
  void AddImage(int32_t imageId, int32_t seriesId, bool bTag);
  void RemoveImage(int32_t imageId);
  // Plays the tag (or drop) sound, then changes the entry's tag; an id not
  // in the list changes nothing.
  void TagImage(int32_t imageId, bool bTag);
  bool IsTagged(int32_t imageId) const;
  // The entry at Index; null outside the list.
  const tGalleryItem* GetImage(int32_t Index) const;
  int32_t GetImageCount(bool bTaggedOnly) const;
  // Tagged entries of the other list are added (tagged), untagged ones removed.
  void MergeGallery(const tGallery* pGalleryToMerge);
  // Bit s set for each series s (0 to 31) with a tagged entry.
  uint32_t GetSeriesWithTaggedImages() const;
  // Empties the list; the changes flag stays as it was.
  void Reset();
  bool GetChangesMade() const { return m_bChangesMade; }
  void ResetChangesMade() { m_bChangesMade = false; }

  // The chunk of iSize bytes (it must be CHUNK_SIZE).  Reading adds the
  // stored pairs tagged and clears the changes flag; the input is not changed.
  void WriteToBuffer(void* pData, int32_t iSize) const;
  void ReadFromBuffer(const void* pData, int32_t iSize);

 private:
  int32_t Find(int32_t imageId) const;
  void SetTag(tGalleryItem& rItem, bool bTag);
  static void PlayTagSound(const char* pName);

  std::vector<tGalleryItem, tVantrelAllocator<tGalleryItem>> m_GalleryData;
  int32_t m_iGalleryCount;
  bool m_bChangesMade;
};

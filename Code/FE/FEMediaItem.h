// Sets of content-database pictures that the front end shows.
//
//   tFEMediaItemSet Set;                              // loads into "//gallery"
//   tFEMediaItem* pItem = Set.AddImage(201, true);    // asks for the picture's file
//   Set.Update();                                     // once a frame, main thread
//   if (pItem->IsLoaded()) {
//     char Path[64];
//     pItem->GetPath(Path);                           // "\\gallery\201"
//     tQFBitmap* pBitmap = pItem->GetBitmap();
//   }
//   Set.Release();
//
// An item names its picture by image id, requests the record's asset file
// from the loading manager into the set's group and, once the file has
// loaded, finds the bitmap named by the id in decimal.  A picture whose file
// fails is replaced once by the stand-by picture (tDBPackage::DEFAULT_IMAGE_ID).
// Everything runs on the main thread; the loading thread only loads files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QFAsset/QFAssetName.h"
#include "QFList/QFPrevNext.h"

class tDBImage;
class tFEMediaItemSet;
class tLMFile;
class tQFAsset;
class tQFAssetGroup;
class tQFBitmap;

class tFEMediaItem : public tQFTypedPrevNext<tFEMediaItem> {
 public:
  tFEMediaItem();
  // Drops the asset and the file record and unlinks the item.
  ~tFEMediaItem() override;
  // Advances the load; the set calls it once per update with the system time.
  virtual void Update(uint32_t Time);

  // Stores the id and answers its record (GetDBImage).
  tDBImage* SetImage(int32_t ImageID);
  // The record of the id; null, with a report, when the database has none.
  tDBImage* GetDBImage() const;
  // Requests the picture's file into the group (the id must be set and the
  // parent known); an item that has a file requested already asks nothing.
  void LoadMedia(tQFAssetGroup* pAssetGroup);
  bool IsLoaded() const;
  // The load runs, or it failed and the one retry is still due.
  bool IsPending() const;
  // Takes a queued request back; false, keeping the record, once the load
  // has started or ended.
  bool CancelLoading();
  // The loaded bitmap; null, with a report, when the item is not loaded or
  // its asset is not a bitmap.
  tQFBitmap* GetBitmap();
  int32_t GetImageID() const { return m_ImageID; }
  void SetParent(tFEMediaItemSet* pParent) { m_pParent = pParent; }
  // Writes the group's path from the root and the asset name ("\\gallery\201")
  // into the buffer of Size bytes.  An item without group or name, or a path
  // that does not fit (reported), leaves the buffer as it was.
  void GetPath(char* pBuffer, int32_t Size) const;
  template <size_t N>
  void GetPath(char (&Buffer)[N]) const {
    GetPath(Buffer, static_cast<int32_t>(N));
  }

  // Uncompressed pictures: this console draws every picture from its bitmap,
  // so these do nothing.
  static void StaticInit() {}
  static void PreAllocateUncompImages() {}
  void ReleaseUncompImage() {}
  void UpdateUncompImage() {}
  bool IsUncompImageLoaded() const { return false; }

 protected:
  int32_t m_ImageID;
  tFEMediaItemSet* m_pParent;
  tLMFile* m_pLMFile;
  tQFAsset* m_pAsset;
  tQFAssetGroup* m_pAssetGroup;
  tQFAssetName m_AssetName;
  bool m_b64;

 private:
  void DropFile();
  // Looks the asset up by name in the group while none is held.
  void FindAsset();
};

class tFEMediaItemSet {
 public:
  // A set that loads into pAssetGroup, or the default group "//gallery" for
  // null.
  explicit tFEMediaItemSet(tQFAssetGroup* pAssetGroup = nullptr);
  virtual ~tFEMediaItemSet();
  tFEMediaItemSet(const tFEMediaItemSet&) = delete;
  tFEMediaItemSet& operator=(const tFEMediaItemSet&) = delete;

  // Destroys every item.
  virtual void Release();
  // Reads the system time once and updates every item in list order.
  virtual void Update();
  // The item class of the set: derived sets make their own.
  virtual tFEMediaItem* CreateMediaItem();

  // Adds a picture at the end (or the front) and requests it; null, with the
  // set unchanged, for an id the database does not hold.
  tFEMediaItem* AddImage(int32_t ImageID, bool bAddToEnd);
  tFEMediaItem* AddImage(const tDBImage* pDBImage, bool bAddToEnd);
  void ReleaseItem(tFEMediaItem* pItem);
  bool AreAllLoaded() const;
  bool AreAnyPending() const;
  void CancelLoading();
  // Writes the items' ids in order while fewer than rSize are written; rSize
  // then holds the number of items with an id, and the answer is false when
  // some did not fit.
  bool GetImageIDList(int32_t* pImageIdList, int32_t& rSize) const;

  tFEMediaItem* GetFirstItem() { return m_Items.GetNext(); }
  tFEMediaItem* GetNextItem(tFEMediaItem* pItem) { return pItem ? pItem->GetNext() : nullptr; }
  tFEMediaItem* GetPrevItem(tFEMediaItem* pItem);
  int32_t GetItemCount() const { return m_ItemCount; }
  tQFAssetGroup* GetAssetGroup() const { return m_pAssetGroup; }
  void SetAssetGroup(tQFAssetGroup* pAssetGroup) { m_pAssetGroup = pAssetGroup; }

  // The group "//gallery", made on first use (not made current) and never
  // deleted here.
  static tQFAssetGroup* GetDefaultAssetGroup();

 protected:
  // The fixed head of the item list: the items follow it, in order.
  tFEMediaItem m_Items;
  tQFAssetGroup* m_pAssetGroup;
  int32_t m_ItemCount;
};

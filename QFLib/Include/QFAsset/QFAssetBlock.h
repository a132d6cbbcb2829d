// The assets one package load produced, released together.
//
//   tQFAssetBlock Block;
//   if (tQFAssetPool::Load("models/box", &Block, true)) {
//     tQFAsset* pFirst = Block.GetAsset(0);
//     ...
//   }
//   Block.Release();        // or SafeRelease from another thread
//
// A block owns one reference of every asset it holds: AddAsset takes over the
// caller's reference, Release and SafeRelease give them back.  Destroying a
// block frees its slots without releasing the assets.
#pragma once

#include <cstdint>

class tQFAsset;
class tQFAssetGroup;

class tQFAssetBlock {
 public:
  tQFAssetBlock();
  ~tQFAssetBlock();
  tQFAssetBlock(const tQFAssetBlock&) = delete;
  tQFAssetBlock& operator=(const tQFAssetBlock&) = delete;

  // Sets the block up with NumAssets empty slots for the group and file name
  // (copied); the old slots and name are freed without releasing their
  // assets.  AutoGrow slots are added whenever a full block receives an
  // asset (0: it does not grow).  True when the slots were claimed.
  bool SetAssetBlock(int32_t NumAssets, tQFAssetGroup* pGroup, const char* pFileName, int32_t AutoGrow);
  // Resizes (or first claims) the slot array, keeping the filled slots that
  // fit.  A failed resize leaves the block as it was.
  bool ResizeAssetBlock(int32_t NumAssets);
  // Puts the asset, with the caller's reference, into the next free slot,
  // growing a full block by its growth step first.  When the block is still
  // full the asset is not stored, the reference it came with is dropped, and
  // the answer is false.
  bool AddAsset(tQFAsset* pAsset);
  // The asset in slot Index (null for an empty slot or outside the slots).
  tQFAsset* GetAsset(int32_t Index) const;
  // Releases every held asset, last slot first, then frees the slots and
  // the name.
  void Release();
  // The same with tQFAsset::SafeRelease.
  void SafeRelease();
  // Adds this block's assets, in slot order, to rDest (grown to fit); this
  // block keeps its slots.  Each asset's reference is then owned by rDest.
  void Move(tQFAssetBlock& rDest);

  int32_t GetNumIndicesInBlock() const { return m_NumAssets; }
  // Filled slots holding assets of type ID (all for 0).
  int32_t GetNumAssetsInBlock(uint32_t ID = 0) const;
  const char* GetName() const { return m_pName; }
  tQFAssetGroup* GetGroup() const { return m_pGroup; }
  // True when an asset of that type (0xFFFFFFFF: any) is held elsewhere too
  // (reference count above 1); with bDebugOutput every such asset is printed.
  bool AreAssetsReferenced(uint32_t AssetTypeID, bool bDebugOutput) const;
  // True when every held asset is finalised.
  bool AreAssetsAllValid() const;

 private:
  int32_t NumFilled() const { return static_cast<int32_t>(m_ppCurAsset - m_ppAssets); }
  void FreeArrays();

  int32_t m_NumAssets;
  tQFAssetGroup* m_pGroup;
  char* m_pName;
  tQFAsset** m_ppAssets;
  tQFAsset** m_ppCurAsset;
  int32_t m_AutoGrow;
};

// Animation lists: the skeletons, raw animations and animations of one export
// (an 'ALST' asset with the chunks 'SKEL', 'DATA' and 'LIST', in that order).
//
//   tQFAnimList* pList = tQFAnimList::Find("//menu/items/items_anims");   // one reference
//   tQFAnim* pAnim = pList ? pList->GetAnim(0) : nullptr;
//   ...
//   pList->Release();
//
// Lists come only in big-endian packages.  A damaged list fails its chunk
// with "Animation list '%s' is damaged: %s" and reads nothing outside it.
#pragma once

#include <cstdint>

#include "QFAnim/QFAnim.h"
#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"

class tQFAnimList : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("ALST");

  class tSKEL : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("SKEL");
    tSKEL(int32_t ID, tQFAsset& rParent) : tChunk(ID, rParent), m_pParent(static_cast<tQFAnimList*>(&rParent)) {}
    tType* GetType() const override;
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    tQFAnimList* m_pParent;
  };
  class tDATA : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("DATA");
    tDATA(int32_t ID, tQFAsset& rParent) : tChunk(ID, rParent), m_pParent(static_cast<tQFAnimList*>(&rParent)) {}
    tType* GetType() const override;
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    tQFAnimList* m_pParent;
  };
  class tLIST : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("LIST");
    tLIST(int32_t ID, tQFAsset& rParent) : tChunk(ID, rParent), m_pParent(static_cast<tQFAnimList*>(&rParent)) {}
    tType* GetType() const override;
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    tQFAnimList* m_pParent;
  };

  explicit tQFAnimList(const char* pName);
  ~tQFAnimList() override;

  static void Initialise();
  static tQFAsset::tType* GetAssetType();
  // The loaded list of that path (one reference), or null.
  static tQFAnimList* Find(const char* pPath);

  uint32_t GetNumAnims() const { return m_nAnimations; }
  // Animation Index, or null outside the list ("Animation index is out of range.").
  tQFAnim* GetAnim(int32_t Index) const;
  tQFAnim* Anim(int32_t Index) const { return GetAnim(Index); }
  uint32_t GetNumRawAnims() const { return m_nRawAnimations; }
  tQFAnimRaw* GetRawAnim(int32_t Index) const;
  uint32_t GetNumSkeletons() const { return m_nSkeletons; }
  tQFAnimSkel* GetSkeleton(int32_t Index) const;

  void Preview(float& rX, float& rY) override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ChunkFailed) override;
  tQFAsset::tType* GetType() const override;

  uint32_t m_nMaxNodes = 0;
  uint32_t m_nSkeletons = 0;
  tQFAnimSkel* m_pSkeletons = nullptr;
  uint32_t m_nRawAnimations = 0;
  tQFAnimRaw* m_pRawAnimations = nullptr;
  uint32_t m_nAnimations = 0;
  tQFAnim* m_pAnimations = nullptr;

  // Reports a damaged chunk (level 6) and sets the package reader's error.
  void Damaged(const char* pWhy) const;
};

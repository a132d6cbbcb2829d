// The skeleton asset ("Skeleton", 'SKEL'): the bind pose a skinned model's
// meshes were weighted to, as bones with a parent, a name, a length and a
// model-space matrix, and the inverse of each matrix (a bone's plot matrix is
// its animated matrix times its inverse bind matrix).
//
//   tQFSkeleton* pSkel = tQFSkeleton::Find("arm_skel");   // one reference
//   const msmatrix* pInv = pSkel->GetInvBone(2);
//   pSkel->Release();
//
// Read-only after loading; LOD chunks hold counted references to it.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetDebugList.h"
#include "QFAsset/QFFourCC.h"
#include "QFMaths/QFMatrix.h"

class tQFSkeleton : public tQFAssetReferenceable {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("SKEL");
  static constexpr int32_t MAX_NAME = 255;

  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();
  // The type record registers itself when the program starts.
  static void Initialise() {}
  // The loaded skeleton of that name (one reference), or null; no placeholder.
  static tQFSkeleton* Find(const char* pName);

  explicit tQFSkeleton(const char* pName = "Skeleton");
  ~tQFSkeleton() override;

  int32_t GetNumBones() const { return m_NumBones; }
  // Each takes 0 <= Bone < GetNumBones(); another index is reported and
  // answers null (0 for the parent and the length).
  const msmatrix* GetBone(int32_t Bone) const;
  const msmatrix* GetInvBone(int32_t Bone) const;
  int32_t GetBoneParent(int32_t Bone) const;
  float GetBoneLength(int32_t Bone) const;
  const char* GetBoneName(int32_t Bone) const;
  // Whether the names are the source skeleton's (a reference).
  bool SharesNames() const { return m_bSharedNames; }

  // --- Development tools (both builds) ---
  // The skeleton viewer (user data: the skeleton); RETTYPE_NONE when the
  // user leaves.
  static tQFAssetDebugList::RetType DisplaySkeleton(void* pUserData);
  // Draws the bones' crosses, names and links with the current camera.
  void DrawSkeleton();
  // The largest extent of the box around the bones' bind positions.
  float GetMaxBound() const;
  // Bone names shown (0 or 1) and the display mode (0 parent links, 1
  // matrices, 2 both), shared by the viewer and the skeleton's page.
  static int32_t s_Names;
  static int32_t s_Mode;

  // --- Asset operations ---
  void Preview(float& rX, float& rY) override;
  void DebugSelectAsset(tQFAssetDebugList& rList) override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool) override { return true; }
  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  // The release build's reference owns copies of the matrices, parents and
  // lengths and shares the names; the development build refuses it.
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;

  int32_t m_NumBones;
  int32_t* m_pParent;
  msmatrix* m_pMatrix;
  msmatrix* m_pInvMatrix;
  char** m_ppName;
  char* m_pName;
  float* m_pLength;

 private:
  bool CheckBone(int32_t Bone) const;
  bool m_bSharedNames;
};

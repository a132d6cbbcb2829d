// Animation trees and groups: the animations of the list of the tree's own
// name sorted into named groups, found by a space-separated path.
//
//   tQFAnimTree* pTree = tQFAnimTree::Find("//menu/items/items_anims");
//   tQFAnimGroup* pGroup = pTree ? pTree->Get("world_node idle", true) : nullptr;
//   tQFAnim* pFirst = (pGroup && pGroup->NumAnims() > 0) ? pGroup->GetAnim(0) : nullptr;
//   tQFAnim* pAny = pGroup ? pGroup->GetAnim(-1) : nullptr;   // a random one
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"

class tQFAnim;
class tQFAnimList;
class tQFAnimGraph;
struct qfindex;

class tQFAnimGroup {
 public:
  static constexpr int32_t NAME_LENGTH = 32;
  static constexpr int32_t PATH_LENGTH = 256;

  tQFAnimGroup();
  virtual tQFAnim* GetAnim(int32_t Index);
  virtual int32_t GetAnimID(int32_t Index);
  virtual int32_t NumAnims();
  // Where pAnim lives below this group (depth first, then the siblings): its
  // position in the group, with the group's path (root included, at most 256
  // characters) in pPath and the group in ppGroup when given; -1 when absent.
  virtual int32_t FindAnim(tQFAnim* pAnim, char* pPath, tQFAnimGroup** ppGroup);
  virtual void Clear();
  virtual ~tQFAnimGroup();
  tQFAnimGroup(const tQFAnimGroup&) = delete;
  tQFAnimGroup& operator=(const tQFAnimGroup&) = delete;

  // The group that a path of group names leads to from this one, or null
  // (reported as "AnimGroup - "%s" does not exist" unless AllowFail).
  tQFAnimGroup* Get(const char* pPath, bool AllowFail);
  void AddChild(tQFAnimGroup* pChild);
  void CreateIndexes();
  void ReleaseIndexes();
  int32_t CountChildren(int32_t Count) const;
  // The names from the root (or from below it) to this group, joined by
  // spaces, copied into pBuffer (at most MaxLength bytes with the zero).
  void GetAnimGroupPath(char* pBuffer, int32_t MaxLength, bool IncludeRoot) const;
  // pDest = pFirst + " " + pSecond, at most 255 characters ("Buffer overrun").
  static void StrCatWithSpace(char* pDest, const char* pFirst, const char* pSecond);
  tQFAnimGroup* GetParent() const { return m_pParent; }
  tQFAnimGroup* GetChildren() const { return m_pChildren; }
  tQFAnimGroup* GetNext() const { return m_pNext; }

  // The preview: draws the group at (x, y) and answers the next row's y.
  float Display(float X, float Y);
  void SetVisibility(bool bVisible);
  // Height of the expanded groups from this one (and its siblings) on; the
  // selected group's y from Offset is left in s_SelectedY.
  float FindLength(float Offset);

  bool m_Expand;
  float m_X;
  float m_Y;
  bool m_Boxed;
  bool m_Selected;
  int32_t m_SelectedAnimID;
  bool m_Visible;
  int32_t m_Index;
  int32_t m_Generation;
  char m_Descrip[NAME_LENGTH];
  qfindex* m_pIndex;
  tQFAnimList* m_pAnimList;
  tQFAnimGroup* m_pNext;
  tQFAnimGroup* m_pPrev;
  tQFAnimGroup* m_pChildren;
  tQFAnimGroup* m_pParent;
  int32_t m_EnumID;
  const int16_t* m_pAnimIDs;
  int32_t m_NumAnimIDs;
  int32_t m_NumGroupIDs;

  // The tree whose groups these are (the group found by an index entry).
  tQFAnimGroup* m_pGroupArray;
  static float s_SelectedY;

 private:
  void AddToAncestorIndexes();
  tQFAnimGroup* Lookup(const char* pPath);
};

// One drawing step of a tree preview.
struct tQFAnimTreeDrawItem {
  enum tKind { TEXT, LINE, BOX } m_Kind;
  float m_X, m_Y, m_X2, m_Y2;  // text: position; line: ends; box: corner and size
  uint32_t m_Colour;
  std::string m_Text;
};

class tQFAnimTree : public tQFAsset, public tQFAnimGroup {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("ATRE");
  static constexpr int32_t HEADER_BYTES = 256;
  static constexpr int32_t GROUP_BYTES = 44;

  class tTREE : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("TREE");
    tTREE(int32_t ID, tQFAsset& rParent) : tChunk(ID, rParent) {}
    tType* GetType() const override;
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  };
  class tDATA : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("DATA");
    tDATA(int32_t ID, tQFAsset& rParent) : tChunk(ID, rParent) {}
    tType* GetType() const override;
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  };

  explicit tQFAnimTree(const char* pName);
  ~tQFAnimTree() override;

  static void Initialise();
  static tQFAsset::tType* GetAssetType();
  // The loaded tree of that path (one reference), or null.
  static tQFAnimTree* Find(const char* pPath);

  void Preview(float& rX, float& rY) override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ChunkFailed) override;
  tQFAsset::tType* GetType() const override;

  tQFAnim* GetAnim(int32_t Index) override;
  int32_t GetAnimID(int32_t Index) override;
  int32_t NumAnims() override;
  int32_t FindAnim(tQFAnim* pAnim, char* pPath, tQFAnimGroup** ppGroup) override;
  // Builds the groups from a 'TREE' payload of Size bytes.
  virtual bool Load(const uint8_t* pPayload, int32_t Size);
  // The obsolete form: refused.
  virtual bool Load(const char* pName);
  void Clear() override;

  void BindTreeToAB();
  void SelectGroup(tQFAnimGroup* pGroup);
  tQFAnimGroup* GetGroupRecord(int32_t Index) const;
  int32_t GetNumGroups() const { return m_NumGroups; }
  tQFAnimList* GetAnimList() const { return m_pBoundList; }

  // The preview as draw items (DisplayTree fills them; Preview draws them).
  void DisplayTree(float X, float Y);
  const std::vector<tQFAnimTreeDrawItem>& DrawItems() const { return m_DrawItems; }
  void Draw2DPoly(float X, float Y, float W, float H, uint32_t Colour);
  void AddDrawItem(const tQFAnimTreeDrawItem& rItem) { m_DrawItems.push_back(rItem); }
  float LastScrollOffset() const { return m_ScrollOffset; }

  char m_Filename[256];
  void* m_pAnimIDNames;
  tQFAnimGroup* m_pGroups;
  int32_t m_NumGroups;
  tQFAnimGroup* m_pSelectGroup;
  tQFAnimGraph* m_pGraph;
  char m_AnimBlockName[256];
  int16_t* m_pIDTable;
  tQFAnimList* m_pBoundList;

 private:
  std::vector<tQFAnimTreeDrawItem> m_DrawItems;
  float m_ScrollOffset;
};

// Animation groups and the animation-tree asset: group paths and their
// indexes, animation picks, the 'TREE' payload and the tree preview.
#include "QFAnim/QFAnimTree.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/ByteOrder.h"
#include "QFAnim/QFAnim.h"
#include "QFAnim/QFAnimList.h"
#include "QFAnim/Shared/QFAnimChunkType.h"
#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFMaths/QFAlgebra.h"
#include "QFSort/QFIndex.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "QFAnimTree";
// The list sizes below are multiples of the row height: 378 is 27 rows and 280 is 20. That keeps
// scroll offsets on whole rows, so a change here needs new values there.
constexpr float kRow = 14.0f;
constexpr float kIndent = 20.0f;
constexpr float kListTop = 20.0f;
constexpr float kListHeight = 378.0f;  // 380 in whole rows
constexpr float kScrollMargin = 280.0f;  // three quarters of it in whole rows
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kGrey = 0xdcdcdcffu;
constexpr uint32_t kRed = 0xff2828ffu;
constexpr uint32_t kParentBox = 0x141480ffu;
constexpr uint32_t kAnimBox = 0xffff28ffu;

tQFAnimChunkType<tQFAnimTree::tTREE>& TreeType() {
  static tQFAnimChunkType<tQFAnimTree::tTREE> s_Type("Tree");
  return s_Type;
}
tQFAnimChunkType<tQFAnimTree::tDATA>& DataType() {
  static tQFAnimChunkType<tQFAnimTree::tDATA> s_Type("Animation Data");
  return s_Type;
}

class tTreeType : public tQFAsset::tType {
 public:
  tTreeType() : tQFAsset::tType(tQFAnimTree::TypeID, "AnimTree") {
    RegisterChunkType(&DataType());
    RegisterChunkType(&TreeType());
    tQFAssetPool::RegisterAssetType(*this);
  }
  tQFAsset* DoCreate(const char* pName) override { return new (XQMEM_NORMAL, __LINE__, kFile) tQFAnimTree(pName); }
};

// Forces the type to be built, and so registered, during static initialisation.
[[maybe_unused]] const bool s_bTypeRegistered = (tQFAnimTree::GetAssetType(), true);

// Always ends the copy with a terminator: with Room 4, "Walk" becomes "Wal". Room must be at least
// 1, because Room - 1 would wrap at 0, and the two buffers must not overlap.
void CopyCut(char* pDest, const char* pSrc, size_t Room) {
  size_t n = std::strlen(pSrc);
  if (n >= Room) n = Room - 1;
  std::memcpy(pDest, pSrc, n);
  pDest[n] = 0;
}

// The next group of a depth-first walk (children first, then siblings, then
// the parents' siblings) that stays below pTop's parent.
tQFAnimGroup* NextDepthFirst(tQFAnimGroup* pGroup, const tQFAnimGroup* pBoundary, bool bChildren) {
  // Passing false for bChildren steps over the whole subtree, which is how a collapsed group is
  // passed by.
  if (bChildren && pGroup->m_pChildren) return pGroup->m_pChildren;
  // Climbs until a group with a next sibling turns up or the boundary is reached. Callers pass the
  // parent of their starting group, so the starting group's later siblings are visited too. From A
  // with children B and C and a sibling D, the order is A, B, C, D.
  while (pGroup && pGroup != pBoundary) {
    if (pGroup->m_pNext) return pGroup->m_pNext;
    pGroup = pGroup->m_pParent;
  }
  return nullptr;
}
}  // namespace

// Shared by all groups: FindLength writes it when it meets the selected group, and DisplayTree
// zeroes it beforehand and reads it afterwards.
float tQFAnimGroup::s_SelectedY = 0.0f;

// ---------------------------------------------------------------------------
// Groups
// ---------------------------------------------------------------------------
tQFAnimGroup::tQFAnimGroup() : m_pIndex(nullptr), m_pAnimList(nullptr), m_EnumID(-1), m_pAnimIDs(nullptr),
                               m_NumAnimIDs(0), m_NumGroupIDs(0), m_pGroupArray(nullptr) {
  m_Descrip[0] = 0;
  tQFAnimGroup::Clear();
}

tQFAnimGroup::~tQFAnimGroup() { ReleaseIndexes(); }

// Resets the display state and the links, but forgets m_pIndex without releasing it, so
// ReleaseIndexes must run first or the index leaks. The description, the animation IDs and the
// list pointer are left alone.
void tQFAnimGroup::Clear() {
  m_Expand = false;
  m_X = m_Y = 0.0f;
  m_Boxed = false;
  m_Selected = false;
  m_SelectedAnimID = 0;
  m_Visible = false;
  m_Index = -1;
  m_Generation = 0;
  m_pIndex = nullptr;
  m_pNext = m_pPrev = m_pChildren = m_pParent = nullptr;
}

// Nulling the pointer allows repeated calls: tree resets, index rebuilds and the destructor all
// come through here.
void tQFAnimGroup::ReleaseIndexes() {
  if (m_pIndex) QFIndex_ReleaseIndex(m_pIndex);
  m_pIndex = nullptr;
}

// Appends at the tail, so children keep the order in which they were added.
void tQFAnimGroup::AddChild(tQFAnimGroup* pChild) {
  pChild->m_pParent = this;
  pChild->m_pNext = nullptr;
  pChild->m_pPrev = nullptr;
  if (!m_pChildren) {
    m_pChildren = pChild;
  } else {
    tQFAnimGroup* pLast = m_pChildren;
    while (pLast->m_pNext) pLast = pLast->m_pNext;
    pLast->m_pNext = pChild;
    pChild->m_pPrev = pLast;
  }
  // Taken from the parent at this moment, so a parent has to be attached before its own children.
  // The root is 0 and its direct children are 1.
  pChild->m_Generation = m_Generation + 1;
}

// Counts this group, its later siblings and all their descendants. Called on a first child it
// gives the size of the whole subtree under the parent: for children B and C, with D under B, the
// result is 3.
int32_t tQFAnimGroup::CountChildren(int32_t Count) const {
  for (const tQFAnimGroup* p = this; p; p = NextDepthFirst(const_cast<tQFAnimGroup*>(p), m_pParent, true)) ++Count;
  return Count;
}

// Joins in a local buffer because callers pass the same array as destination and as second part;
// writing straight into it would overwrite text still to be read. The destination needs
// PATH_LENGTH bytes. A longer result asserts and is then cut to fit.
void tQFAnimGroup::StrCatWithSpace(char* pDest, const char* pFirst, const char* pSecond) {
  char Joined[PATH_LENGTH];
  const size_t a = std::strlen(pFirst), b = std::strlen(pSecond);
  if (a + 1 + b >= static_cast<size_t>(PATH_LENGTH)) QFASSERTL(false, ASSERT_DEFAULT, "Buffer overrun");
  size_t n = 0;
  for (size_t i = 0; i < a && n < PATH_LENGTH - 1; ++i) Joined[n++] = pFirst[i];
  if (n < PATH_LENGTH - 1) Joined[n++] = ' ';
  for (size_t i = 0; i < b && n < PATH_LENGTH - 1; ++i) Joined[n++] = pSecond[i];
  Joined[n] = 0;
  std::memcpy(pDest, Joined, n + 1);
}

// Enters this group into each indexed ancestor under its path relative to that ancestor. For Root,
// Legs, Walk, Fast, the group Fast goes into the index of Legs as "Walk Fast" and into the root's
// as "Legs Walk Fast". Walk, of generation 2, has no index and is passed over.
void tQFAnimGroup::AddToAncestorIndexes() {
  char Path[PATH_LENGTH];
  CopyCut(Path, m_Descrip, sizeof(Path));
  for (tQFAnimGroup* pAncestor = m_pParent; pAncestor; pAncestor = pAncestor->m_pParent) {
    // Stores the array index plus one, so that 0 can mean not found: group 4 is stored as 5, and
    // Lookup takes the one off again.
    if (pAncestor->m_pIndex && m_Index >= 0) QFIndex_AddIndex(pAncestor->m_pIndex, Path, static_cast<uint32_t>(m_Index) + 1);
    // The root's own name is never put in front, so indexed paths start at its direct children.
    if (pAncestor->m_pParent) StrCatWithSpace(Path, pAncestor->m_Descrip, Path);
  }
}

void tQFAnimGroup::CreateIndexes() {
  // Depth first over this group, its descendants and its following siblings.
  for (tQFAnimGroup* p = this; p; p = NextDepthFirst(p, m_pParent, true)) {
    p->ReleaseIndexes();
    // Just the root and its direct children get an index, and only if they have children. Parents
    // are visited before their descendants, so an ancestor's index already exists when
    // AddToAncestorIndexes fills it.
    if (p->m_pChildren && p->m_Generation < 2) {
      int32_t Size = p->m_pChildren->CountChildren(0);
      if (Size >= MAX_INDICES) Size = MAX_INDICES - 1;
      p->m_pIndex = QFIndex_CreateIndex(Size > 0 ? Size : 1);
    }
    p->AddToAncestorIndexes();
  }
}

// Callers must have checked that m_pIndex is set. A result points into the tree's group array and
// lasts as long as that array.
tQFAnimGroup* tQFAnimGroup::Lookup(const char* pPath) {
  const uint32_t Value = QFIndex_GetIndex(m_pIndex, pPath);
  if (!Value || !m_pGroupArray) return nullptr;
  return &m_pGroupArray[Value - 1];
}

tQFAnimGroup* tQFAnimGroup::Get(const char* pPath, bool AllowFail) {
  if (!pPath) pPath = "";
  char Path[PATH_LENGTH];
  CopyCut(Path, pPath, sizeof(Path));
  // A group with its own index searches there alone, and a miss is final.
  if (m_pIndex) {
    tQFAnimGroup* pFound = Lookup(Path);
    if (!pFound && !AllowFail) QFASSERTF(false, "AnimGroup - \"%s\" does not exist", pPath);
    return pFound;
  }
  // Without an index, the path is prefixed with this group's name and retried at each ancestor.
  // Get("Fast") on Walk looks for "Walk Fast" in Legs and, failing that, for "Legs Walk Fast" in
  // the root. AllowFail merely silences the assert; a miss returns null either way.
  StrCatWithSpace(Path, m_Descrip, Path);
  for (tQFAnimGroup* pAncestor = m_pParent; pAncestor; pAncestor = pAncestor->m_pParent) {
    if (pAncestor->m_pIndex) {
      if (tQFAnimGroup* pFound = pAncestor->Lookup(Path)) return pFound;
    }
    StrCatWithSpace(Path, pAncestor->m_Descrip, Path);
  }
  if (!AllowFail) QFASSERTF(false, "AnimGroup - \"%s\" does not exist", pPath);
  return nullptr;
}

int32_t tQFAnimGroup::NumAnims() { return m_NumAnimIDs; }

int32_t tQFAnimGroup::GetAnimID(int32_t Index) {
  if (Index < 0 || Index >= NumAnims() || !m_pAnimIDs) return -1;
  return m_pAnimIDs[Index];
}

tQFAnim* tQFAnimGroup::GetAnim(int32_t Index) {
  int32_t ID;
  // An index of -1 asks for a random pick. Scaling a number of up to 99 by Count / 100 keeps the
  // result below Count: with 4 animations, 99 gives 3.96, cut to 3, and 50 gives 2.
  if (Index == -1) {
    const int32_t Count = NumAnims();
    if (Count <= 0) return nullptr;
    const float r = QFAlgebra_RndF(99.0f);
    ID = GetAnimID(static_cast<int32_t>(r * static_cast<float>(Count) / 100.0f));
  } else {
    if (Index < 0 || Index >= NumAnims()) return nullptr;
    ID = GetAnimID(Index);
  }
  // Tests the ID against the list here because the list's own GetAnim asserts on a bad index; an
  // unbound list or a stray ID just gives null.
  if (!m_pAnimList || ID < 0 || static_cast<uint32_t>(ID) >= m_pAnimList->GetNumAnims()) return nullptr;
  return m_pAnimList->GetAnim(ID);
}

// Searches this group, its descendants and its later siblings, looking at childless groups only.
// The result is the position within the group found, not the animation ID, and the first match
// wins. Both output arguments may be null and stay untouched on a miss; pPath needs PATH_LENGTH
// bytes.
int32_t tQFAnimGroup::FindAnim(tQFAnim* pAnim, char* pPath, tQFAnimGroup** ppGroup) {
  for (tQFAnimGroup* p = this; p; p = NextDepthFirst(p, m_pParent, true)) {
    if (p->m_pChildren) continue;
    for (int32_t i = 0; i < p->NumAnims(); ++i) {
      const int32_t ID = p->GetAnimID(i);
      tQFAnim* pHeld = (p->m_pAnimList && ID >= 0 && static_cast<uint32_t>(ID) < p->m_pAnimList->GetNumAnims())
                           ? p->m_pAnimList->GetAnim(ID)
                           : nullptr;
      if (pHeld && pHeld == pAnim) {
        if (pPath) p->GetAnimGroupPath(pPath, PATH_LENGTH, true);
        if (ppGroup) *ppGroup = p;
        return i;
      }
    }
  }
  return -1;
}

// Builds the path from this group upwards. For Fast under Walk under Legs it gives "Legs Walk
// Fast", with "Root" in front if IncludeRoot is set. Called on the root itself it gives the root's
// name in either case.
void tQFAnimGroup::GetAnimGroupPath(char* pBuffer, int32_t MaxLength, bool IncludeRoot) const {
  if (!pBuffer || MaxLength <= 0) return;
  char Path[PATH_LENGTH];
  CopyCut(Path, m_Descrip, sizeof(Path));
  for (const tQFAnimGroup* p = m_pParent; p; p = p->m_pParent) {
    if (!IncludeRoot && !p->m_pParent) break;
    StrCatWithSpace(Path, p->m_Descrip, Path);
  }
  CopyCut(pBuffer, Path, static_cast<size_t>(MaxLength));
}

void tQFAnimGroup::SetVisibility(bool bVisible) { m_Visible = bVisible; }

// Measures the rows without drawing them, so that scrolling can be settled before Display runs.
// Five rows give 70. The position noted for the selected group includes Offset.
float tQFAnimGroup::FindLength(float Offset) {
  float Y = Offset;
  for (tQFAnimGroup* p = this; p; p = NextDepthFirst(p, m_pParent, p->m_Expand)) {
    if (p->m_Selected) s_SelectedY = Y;
    Y += kRow;
  }
  return Y - Offset;
}

float tQFAnimGroup::Display(float X, float Y) {
  // This group and its expanded descendants; the tree draws the items.
  tQFAnimTree* pTree = nullptr;
  // Climbs to the topmost group and checks that it is a tree. If it is not, the loop below still
  // sets positions but draws nothing.
  for (tQFAnimGroup* p = this; p; p = p->m_pParent)
    if (!p->m_pParent) pTree = dynamic_cast<tQFAnimTree*>(p);
  for (tQFAnimGroup* p = this; p; p = NextDepthFirst(p, m_pParent, p->m_Expand)) {
    if (p != this && p->m_pParent == m_pParent) break;  // siblings are drawn by the parent
    float Depth = 0.0f;
    // Indents by 20 for each level below the starting group, so a grandchild sits 40 to the right.
    for (const tQFAnimGroup* q = p; q != this && q; q = q->m_pParent) Depth += kIndent;
    const bool bWasExpanded = p->m_Expand;
    p->m_X = X + Depth;
    p->m_Y = Y;
    p->m_Visible = true;
    p->m_Expand = true;
    char Text[96];
    // A childless group is labelled with its chosen animation counted from one: m_SelectedAnimID 0
    // of 3 shows as "Walk : 1 of 3".
    const int32_t Count = p->NumAnims();
    if (p->m_pChildren)
      std::snprintf(Text, sizeof(Text), "%s", p->m_Descrip);
    else if (Count == 0)
      std::snprintf(Text, sizeof(Text), "%s : no anims", p->m_Descrip);
    else
      std::snprintf(Text, sizeof(Text), "%s : %d of %d", p->m_Descrip, static_cast<int>(p->m_SelectedAnimID + 1),
                    static_cast<int>(Count));
    if (pTree) {
      pTree->AddDrawItem({tQFAnimTreeDrawItem::TEXT, p->m_X, Y, 0.0f, 0.0f, p->m_Selected ? kRed : kGrey, Text});
      p->m_Boxed = false;
      if (p->m_pParent) {
        // The connector drops from the bottom of the parent's row to the middle of this one, 7
        // being half a row, and then runs right to the text. The parent's m_Y is already current,
        // as parents are visited first. The 8 by 8 box starts 3 down, which centres it on the same
        // line.
        const float LineX = p->m_X - kIndent + 6.0f;
        pTree->AddDrawItem({tQFAnimTreeDrawItem::LINE, LineX, p->m_pParent->m_Y + kRow, LineX, Y + 7.0f, kWhite, ""});
        pTree->AddDrawItem({tQFAnimTreeDrawItem::LINE, LineX, Y + 7.0f, p->m_X - 2.0f, Y + 7.0f, kWhite, ""});
        if (p->m_pChildren || Count > 0) {
          pTree->AddDrawItem({tQFAnimTreeDrawItem::BOX, p->m_X - 12.0f, Y + 3.0f, 8.0f, 8.0f,
                              p->m_pChildren ? kParentBox : kAnimBox, ""});
          p->m_Boxed = true;
        }
      }
    }
    Y += kRow;
    (void)bWasExpanded;
  }
  return Y;
}

// ---------------------------------------------------------------------------
// Trees
// ---------------------------------------------------------------------------
tQFAsset::tType* tQFAnimTree::GetAssetType() {
  static tTreeType s_Type;
  return &s_Type;
}

void tQFAnimTree::Initialise() { tQFAssetPool::RegisterAssetType(*GetAssetType()); }

tQFAnimTree* tQFAnimTree::Find(const char* pPath) {
  return static_cast<tQFAnimTree*>(tQFAssetPool::Find(pPath, TypeID, false));
}

tQFAsset::tType* tQFAnimTree::GetType() const { return GetAssetType(); }
tQFAsset::tChunk::tType* tQFAnimTree::tTREE::GetType() const { return &TreeType(); }
tQFAsset::tChunk::tType* tQFAnimTree::tDATA::GetType() const { return &DataType(); }

tQFAnimTree::tQFAnimTree(const char* pName)
    : tQFAsset(pName),
      m_pAnimIDNames(nullptr),
      m_pGroups(nullptr),
      m_NumGroups(0),
      m_pSelectGroup(this),
      m_pGraph(nullptr),
      m_pIDTable(nullptr),
      m_pBoundList(nullptr),
      m_ScrollOffset(0.0f) {
  m_Filename[0] = 0;
  m_AnimBlockName[0] = 0;
  CopyCut(m_Descrip, "Root", sizeof(m_Descrip));
  // The base constructor leaves groups collapsed; the root has to be open or FindLength would
  // count a single row.
  m_Expand = true;
}

tQFAnimTree::~tQFAnimTree() { Reset(); }

// Forgets pointers without freeing what they refer to, so Reset releases everything first.
void tQFAnimTree::Clear() {
  m_pBoundList = nullptr;
  m_pAnimList = nullptr;
  m_pIDTable = nullptr;
  m_pGroups = nullptr;
  m_NumGroups = 0;
  m_pGraph = nullptr;
  m_pSelectGroup = this;
  tQFAnimGroup::Clear();
  m_pAnimIDs = nullptr;
  m_NumAnimIDs = 0;
  m_pGroupArray = nullptr;
}

void tQFAnimTree::Reset() {
  // Must come before Clear, which nulls the index pointers, and the groups' indexes must go while
  // their array still exists.
  ReleaseIndexes();
  for (int32_t i = 0; i < m_NumGroups; ++i) m_pGroups[i].ReleaseIndexes();
  QFDeleteArray(m_pGroups);
  if (m_pIDTable) tXQMem::Release(m_pIDTable);
  QFDelete(m_pGraph);
  // The tree gives back its hold on the bound list here instead of deleting it, as the list is an
  // asset of its own.
  if (m_pBoundList) m_pBoundList->DecRef();
  if (m_pAnimIDNames) tXQMem::Release(m_pAnimIDNames);
  m_pAnimIDNames = nullptr;
  Clear();
  // Clear has just collapsed the root, so it is opened again.
  m_Expand = true;
  m_DrawItems.clear();
}

bool tQFAnimTree::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  if (rFile.GetSwap()) {
    QFASSERTL(false, ASSERT_FATAL, "Animation asset file has incorrect byte format.");
    return false;
  }
  // Kept for the preview, which shows it as the heading line; a missing path becomes an empty
  // text.
  CopyCut(m_Filename, rFile.GetPathName() ? rFile.GetPathName() : "", sizeof(m_Filename));
  return tQFAsset::StartLoad(rFile, DataSize, Version);
}

// Binding waits until the chunks are in, because each group record receives the list pointer.
// Finding no list does not fail the load.
bool tQFAnimTree::EndLoad(bool) {
  BindTreeToAB();
  return true;
}

int32_t tQFAnimTree::DoGetSize() {
  return static_cast<int32_t>(sizeof(*this) + static_cast<int64_t>(m_NumGroups) * sizeof(tQFAnimGroup) +
                              static_cast<int64_t>(m_NumAnimIDs) * sizeof(int16_t));
}

// Looks in the tree's own asset group for an animation list with the same name as the tree. With
// no asset group or no match, the pointers become null and GetAnim returns null. The earlier list
// is given back first, so binding can be repeated.
void tQFAnimTree::BindTreeToAB() {
  if (m_pBoundList) m_pBoundList->DecRef();
  m_pBoundList = nullptr;
  if (tQFAssetGroup* pGroup = GetGroup())
    m_pBoundList = static_cast<tQFAnimList*>(pGroup->FindAsset(GetName(), tQFAnimList::TypeID));
  m_pAnimList = m_pBoundList;
  for (int32_t i = 0; i < m_NumGroups; ++i) m_pGroups[i].m_pAnimList = m_pBoundList;
}

// Null selects the tree itself, so m_pSelectGroup is never left null here. The old flag is cleared
// before the new one is set, which also works when both are the same group.
void tQFAnimTree::SelectGroup(tQFAnimGroup* pGroup) {
  if (m_pSelectGroup) m_pSelectGroup->m_Selected = false;
  m_pSelectGroup = pGroup ? pGroup : this;
  m_pSelectGroup->m_Selected = true;
}

tQFAnimGroup* tQFAnimTree::GetGroupRecord(int32_t Index) const {
  return (Index >= 0 && Index < m_NumGroups) ? &m_pGroups[Index] : nullptr;
}

int32_t tQFAnimTree::NumAnims() {
  // The tree answers for whichever group is selected. The qualified call matters when that is the
  // tree itself: an unqualified one would name this method again and never end. GetAnimID and
  // GetAnim follow the same pattern.
  return m_pSelectGroup == this ? tQFAnimGroup::NumAnims() : m_pSelectGroup->NumAnims();
}
int32_t tQFAnimTree::GetAnimID(int32_t Index) {
  return m_pSelectGroup == this ? tQFAnimGroup::GetAnimID(Index) : m_pSelectGroup->GetAnimID(Index);
}
tQFAnim* tQFAnimTree::GetAnim(int32_t Index) {
  return m_pSelectGroup == this ? tQFAnimGroup::GetAnim(Index) : m_pSelectGroup->GetAnim(Index);
}
int32_t tQFAnimTree::FindAnim(tQFAnim* pAnim, char* pPath, tQFAnimGroup** ppGroup) {
  // Starting at record 0 covers the whole tree: Load accepts no parent but the root for it, so it
  // is the root's first child, and the walk goes on through its siblings.
  return m_NumGroups > 0 ? m_pGroups[0].FindAnim(pAnim, pPath, ppGroup) : -1;
}

bool tQFAnimTree::Load(const char*) {
  QFASSERTL(false, ASSERT_FATAL, "Anim tree file format is obsolete. Re-export using Tarnex.");
  return false;
}

// Checks the whole payload before Reset, so damaged data leaves the present tree as it was. After
// that point only a failed claim can stop the load, and that may leave the tree empty.
bool tQFAnimTree::Load(const uint8_t* p, int32_t Size) {
  if (!p || Size < HEADER_BYTES) return false;
  // The three header words are the group count, the number of animation IDs and the ID table's
  // offset from the start of the payload.
  const int32_t G = static_cast<int32_t>(ByteOrder_LoadBE32(p + 244));
  const int32_t N = static_cast<int32_t>(ByteOrder_LoadBE32(p + 248));
  const int32_t TableAt = static_cast<int32_t>(ByteOrder_LoadBE32(p + 252));
  if (G < 0 || HEADER_BYTES + static_cast<int64_t>(GROUP_BYTES) * G > Size) return false;
  if (N < 0 || TableAt < 0 || static_cast<int64_t>(TableAt) + 2 * static_cast<int64_t>(N) > Size) return false;
  for (int32_t i = 0; i < G; ++i) {
    const uint8_t* r = p + HEADER_BYTES + GROUP_BYTES * i;
    const int16_t Parent = static_cast<int16_t>(ByteOrder_LoadBE16(r + 34));
    const int16_t Count = static_cast<int16_t>(ByteOrder_LoadBE16(r + 38));
    const int16_t First = static_cast<int16_t>(ByteOrder_LoadBE16(r + 40));
    // A parent must come earlier in the array, which rules out cycles and means AddChild sees a
    // finished generation. Each group's ID range must lie in the table: First 10 with Count 3
    // needs N of at least 13.
    if (Parent < -1 || Parent >= i || Count < 0 || First < 0 || First + Count > N) return false;
  }
  Reset();
  if (N > 0) {
    m_pIDTable = static_cast<int16_t*>(tXQMem::Claim(2 * N, XQMEM_NORMAL, __LINE__, kFile));
    if (!m_pIDTable) return false;
    for (int32_t i = 0; i < N; ++i) m_pIDTable[i] = static_cast<int16_t>(ByteOrder_LoadBE16(p + TableAt + 2 * i));
  }
  // The root's list is the entire table. Groups below point at slices of the same block, so only
  // m_pIDTable is ever released.
  m_pAnimIDs = m_pIDTable;
  m_NumAnimIDs = N;
  CopyCut(m_Descrip, "Root", sizeof(m_Descrip));
  m_EnumID = -1;
  m_Index = -1;
  m_Expand = true;
  if (G > 0) {
    m_pGroups = QFNewArray<tQFAnimGroup>(static_cast<size_t>(G), XQMEM_NORMAL, __LINE__, kFile);
    if (!m_pGroups) {
      Reset();
      return false;
    }
  }
  // Set once the array exists, since Reset loops over this count and would otherwise index a null
  // pointer.
  m_NumGroups = G;
  m_pGroupArray = m_pGroups;
  for (int32_t i = 0; i < G; ++i) {
    const uint8_t* r = p + HEADER_BYTES + GROUP_BYTES * i;
    tQFAnimGroup& rGroup = m_pGroups[i];
    rGroup.m_EnumID = static_cast<int16_t>(ByteOrder_LoadBE16(r + 36));
    rGroup.m_NumAnimIDs = static_cast<int16_t>(ByteOrder_LoadBE16(r + 38));
    rGroup.m_pAnimIDs = m_pIDTable ? m_pIDTable + static_cast<int16_t>(ByteOrder_LoadBE16(r + 40)) : nullptr;
    rGroup.m_NumGroupIDs = static_cast<int16_t>(ByteOrder_LoadBE16(r + 42));
    rGroup.m_pAnimList = nullptr;
    rGroup.m_Index = i;
    rGroup.m_pGroupArray = m_pGroups;
    // The name may fill its 34 bytes without a terminator, so the scan stops at the parent field.
    // Shown has 35 bytes to add one for the message, and longer names are cut to NAME_LENGTH - 1.
    size_t Length = 0;
    while (Length < 34 && r[Length]) ++Length;
    if (Length >= static_cast<size_t>(NAME_LENGTH)) {
      char Shown[35];
      std::memcpy(Shown, r, Length);
      Shown[Length] = 0;
      QFASSERTF(false, "Node name too long in anim tree %s.", Shown);
      Length = NAME_LENGTH - 1;
    }
    std::memcpy(rGroup.m_Descrip, r, Length);
    rGroup.m_Descrip[Length] = 0;
    const int16_t Parent = static_cast<int16_t>(ByteOrder_LoadBE16(r + 34));
    (Parent == -1 ? static_cast<tQFAnimGroup*>(this) : &m_pGroups[Parent])->AddChild(&rGroup);
  }
  // Has to follow the linking loop, because index sizes and paths depend on the finished tree.
  CreateIndexes();
  return true;
}

bool tQFAnimTree::tTREE::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t) {
  tQFAnimTree& rTree = *static_cast<tQFAnimTree*>(GetParent());
  bool bLoaded = false;
  if (DataSize > 0) {
    // The block is temporary: Load copies names and IDs out of it, so it can be released whether
    // or not the load succeeded.
    uint8_t* pBlock = static_cast<uint8_t*>(tXQMem::Claim(DataSize, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__, kFile));
    if (pBlock && rFile.Get8s(pBlock, DataSize)) bLoaded = rTree.Load(pBlock, DataSize);
    if (pBlock) tXQMem::Release(pBlock);
  }
  // An empty chunk, a failed claim, a short read and a rejected payload all end in this one
  // message.
  if (!bLoaded) {
    char Text[tQFAssetErr::MAX_LENGTH];
    std::snprintf(Text, sizeof(Text), "Animation tree '%s' is damaged", rTree.GetName());
    QFASSERTF(false, "6;%s", Text);
    tQFAssetErr::Set(Text);
  }
  return bLoaded;
}

// No version is accepted: each one sets the error and fails, and version 1 asserts as well.
bool tQFAnimTree::tDATA::Load(tQFAssetFile& rFile, int32_t, int32_t Version) {
  if (Version == 1) QFASSERTL(false, ASSERT_FATAL, "Anim tree file format is obsolete. Re-export using Tarnex.");
  char Text[tQFAssetErr::MAX_LENGTH];
  std::snprintf(Text, sizeof(Text), "Animation tree in '%s' has obsolete animation data",
                rFile.GetPathName() ? rFile.GetPathName() : "");
  tQFAssetErr::Set(Text);
  return false;
}

// ---------------------------------------------------------------------------
// Preview
// ---------------------------------------------------------------------------
void tQFAnimTree::DisplayTree(float X, float) {
  m_DrawItems.clear();
  s_SelectedY = 0.0f;
  // FindLength must run before s_SelectedY is read, as it is what fills it in.
  const float T = FindLength(0.0f);
  const float S = s_SelectedY;
  float Offset;
  if (T < kListHeight || S <= kScrollMargin)
    Offset = 0.0f;
  else if (T - S <= kListHeight - kScrollMargin)
    Offset = kListHeight - T;
  else
    Offset = kScrollMargin - S;
  // A short list, or a selection within the first 280, does not scroll. With 50 rows (700) and the
  // selection at 420, the offset is -140, which holds the selected row at 280. At 630 only 70
  // remain below, so the offset is 378 - 700 = -322 and the list's end meets the bottom edge.
  m_ScrollOffset = Offset;
  m_DrawItems.push_back({tQFAnimTreeDrawItem::TEXT, X, 6.0f, 0.0f, 0.0f, kWhite, m_Filename});
  SetVisibility(true);
  if (m_pSelectGroup) m_pSelectGroup->SetVisibility(true);
  Display(X, Offset + kListTop);
}

// Queues a box instead of drawing it; the item stays in m_DrawItems until the next DisplayTree or
// Reset clears the list.
void tQFAnimTree::Draw2DPoly(float X, float Y, float W, float H, uint32_t Colour) {
  m_DrawItems.push_back({tQFAnimTreeDrawItem::BOX, X, Y, W, H, Colour, ""});
}

// Neither reference is changed, and DisplayTree ignores the second value, so only the horizontal
// position has an effect.
void tQFAnimTree::Preview(float& rX, float& rY) { DisplayTree(rX, rY); }

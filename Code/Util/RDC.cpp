// Recursive dimensional clustering of boxes.
#include "Util/RDC.h"

#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {
// Every array of the clustering is 16-byte aligned.
constexpr int32_t RDC_CLAIM = XQMem_Align(16);
constexpr const char* RDC_NAME = "RDC.cpp";
}  // namespace

// Every pointer starts null because Create opens with Destroy, which must find nothing to release
// on a fresh object.
tRDC::tRDC()
    : m_nObjects(0),
      m_nGroupsX(0),
      m_nGroupsX2(0),
      m_nGroupsY(0),
      m_nFinalGroups(0),
      m_pLListNodeX(nullptr),
      m_pLListNodeX2(nullptr),
      m_pLListNodeY(nullptr),
      m_pControlList{},
      m_pGroupX(nullptr),
      m_pGroupX2(nullptr),
      m_pGroupY(nullptr),
      m_pFinalGroup(nullptr) {}

tRDC::~tRDC() { Destroy(); }

void tRDC::Create(int32_t nObjects) {
  Destroy();
  if (nObjects < 0 || nObjects > MAX_OBJECTS) {
    // The passes list their boxes in a control list of MAX_OBJECTS entries.
    QFFAILF("6^util;RDC takes 0 to %d objects, not %d", MAX_OBJECTS, nObjects);
    return;
  }
  // The count has to be set before the claims: CreateGroups sizes its arrays by it, and Destroy
  // walks that many groups after a failed claim.
  m_nObjects = nObjects;
  if (nObjects == 0) return;
  const size_t n = static_cast<size_t>(nObjects);
  bool bClaimed = CreateGroups(m_pGroupX) && CreateGroups(m_pGroupX2) && CreateGroups(m_pGroupY) &&
                  CreateGroups(m_pFinalGroup);
  if (bClaimed) {
    m_pLListNodeX = QFNewArray<tListNode>(2 * n, RDC_CLAIM, __LINE__, RDC_NAME);
    m_pLListNodeX2 = QFNewArray<tListNode>(4 * n, RDC_CLAIM, __LINE__, RDC_NAME);
    m_pLListNodeY = QFNewArray<tListNode>(2 * n, RDC_CLAIM, __LINE__, RDC_NAME);
    bClaimed = m_pLListNodeX && m_pLListNodeX2 && m_pLListNodeY;
  }
  if (!bClaimed) {
    QFFAILF("6util;RDC cannot claim its arrays for %d objects", nObjects);
    Destroy();
    return;
  }
  m_nGroupsX = 0;
  m_nGroupsX2 = 0;
  m_nGroupsY = 0;
  m_nFinalGroups = 0;
}

// Each of the n groups gets room for n nodes, since a pass may put all boxes into one group or
// each box into its own. With 100 objects one such array holds 10,000 node pointers.
bool tRDC::CreateGroups(tGroup*& pGroups) {
  const size_t n = static_cast<size_t>(m_nObjects);
  pGroups = QFNewArray<tGroup>(n, RDC_CLAIM, __LINE__, RDC_NAME);
  if (!pGroups) return false;
  // All entries are nulled before the first node claim, so that if a later claim fails,
  // DestroyGroups meets null rather than unset pointers in the remaining groups.
  for (size_t g = 0; g < n; ++g) pGroups[g] = tGroup{0, nullptr};
  for (size_t g = 0; g < n; ++g) {
    pGroups[g].m_ppLListNode = QFNewArray<tListNode*>(n, RDC_CLAIM, __LINE__, RDC_NAME);
    if (!pGroups[g].m_ppLListNode) return false;
  }
  return true;
}

void tRDC::DestroyGroups(tGroup*& pGroups) {
  if (!pGroups) return;
  for (int32_t g = 0; g < m_nObjects; ++g) DestroyGroup(pGroups[g]);
  QFDeleteArray(pGroups);
  pGroups = nullptr;
}

void tRDC::Destroy() {
  DestroyGroups(m_pGroupX);
  DestroyGroups(m_pGroupX2);
  DestroyGroups(m_pGroupY);
  DestroyGroups(m_pFinalGroup);
  QFDeleteArray(m_pLListNodeX);
  QFDeleteArray(m_pLListNodeX2);
  QFDeleteArray(m_pLListNodeY);
  m_pLListNodeX = nullptr;
  m_pLListNodeX2 = nullptr;
  m_pLListNodeY = nullptr;
  // Zeroed only after the groups are gone, as DestroyGroups uses the count to find each group's
  // node array.
  m_nObjects = 0;
  m_nGroupsX = 0;
  m_nGroupsX2 = 0;
  m_nGroupsY = 0;
  m_nFinalGroups = 0;
}

// Runs one X pass over everything, then a Y pass for each X group left with several boxes, then an
// X pass for each such Y group. Final groups accumulate across these passes, through FilterGroups
// for single boxes and through the innermost loop for the rest. They hold pointers into the three
// boundary arrays, not copies of the nodes.
tRDC::tGroup* tRDC::RDC(tObjectInfo* pObjectList, int32_t& nGroups) {
  nGroups = 0;
  if (m_nObjects == 0 || !pObjectList) return nullptr;
  ClearVars();

  // Along X, all boxes.
  for (int32_t k = 0; k < m_nObjects; ++k) m_pControlList[k] = &pObjectList[k];
  m_nGroupsX = RunPass(XAXIS, m_pLListNodeX, m_pGroupX, m_nObjects, 0);

  // X groups of one box are final already; each other one is split along Y.
  int32_t XOffset = 0;  // boxes of the X groups before this one
  // Groups made final by FilterGroups now count 0 boxes, so they add nothing to the offset. X
  // groups of 1, 3 and 2 boxes give offset 0 to the group of 3 and offset 3 to the group of 2.
  for (int32_t i = 0; i < m_nGroupsX; XOffset += m_pGroupX[i].m_nNodes, ++i) {
    const tGroup& GroupX = m_pGroupX[i];
    if (GroupX.m_nNodes <= 1) continue;
    // The Y boundaries of each X group have a stretch of their own: the final
    // groups of one box made here point at them, so the next X group's pass
    // must not write over them.
    ControlGroup(GroupX);
    m_nGroupsY = RunPass(YAXIS, m_pLListNodeY, m_pGroupY, GroupX.m_nNodes, XOffset);

    // Each Y group of more than one box is split along X once more, in its
    // own stretch of the X2 boundaries.
    int32_t Offset = XOffset;
    for (int32_t j = 0; j < m_nGroupsY; Offset += m_pGroupY[j].m_nNodes, ++j) {
      const tGroup& GroupY = m_pGroupY[j];
      if (GroupY.m_nNodes <= 1) continue;
      ControlGroup(GroupY);
      m_nGroupsX2 = RunPass(XAXIS, m_pLListNodeX2, m_pGroupX2, GroupY.m_nNodes, Offset);
      for (int32_t g = 0; g < m_nGroupsX2; ++g) {
        if (m_pGroupX2[g].m_nNodes == 0) continue;
        // Copied because the next X2 pass refills m_pGroupX2 from its first entry. The final array
        // cannot run out, as each box ends in one group and there are as many groups as boxes.
        CopyGroup(m_pFinalGroup[m_nFinalGroups++], m_pGroupX2[g]);
        ClearGroup(m_pGroupX2[g]);
      }
    }
  }

  nGroups = m_nFinalGroups;
  return m_pFinalGroup;
}

int32_t tRDC::RunPass(tAxis Axis, tListNode* pLListNode, tGroup* pGroup, int32_t nBoxes, int32_t Offset) {
  int32_t NumGroups = 0;
  CreateLList(Axis, pLListNode, m_pControlList, nBoxes, Offset);
  // Two nodes a box: offset 3 with 2 boxes sorts nodes 6 to 9 and leaves the stretches of other
  // groups alone.
  QuickSort(2 * Offset, 2 * Offset + 2 * nBoxes - 1, pLListNode);
  FormGroups(pGroup, pLListNode, NumGroups, nBoxes, Offset);
  FilterGroups(pGroup, NumGroups);
  // The groups reach their boxes through the nodes, so the list is no longer needed; ControlGroup
  // refills it before the next pass.
  ClearControlList();
  return NumGroups;
}

void tRDC::ClearVars() {
  m_nFinalGroups = 0;
  m_nGroupsX = 0;
  m_nGroupsX2 = 0;
  m_nGroupsY = 0;
  for (int32_t g = 0; g < m_nObjects; ++g) {
    ClearGroup(m_pGroupX[g]);
    ClearGroup(m_pGroupX2[g]);
    ClearGroup(m_pGroupY[g]);
    ClearGroup(m_pFinalGroup[g]);
  }
  ClearControlList();
}

void tRDC::ClearControlList() {
  for (tObjectInfo*& pControl : m_pControlList) pControl = nullptr;
}

void tRDC::ControlGroup(const tGroup& Group) {
  for (int32_t k = 0; k < Group.m_nNodes; ++k) m_pControlList[k] = Group.m_ppLListNode[k]->m_pObjectList;
}

void tRDC::CreateLList(tAxis Axis, tListNode* pLListNode, tObjectInfo** pControlList, int32_t nControls,
                       int32_t Offset) {
  // The X2 boundaries have room for 4 × objects nodes, the others for 2 ×.
  const int32_t Capacity = (pLListNode == m_pLListNodeX2 ? 4 : 2) * m_nObjects;
  // With 10 objects, offset 4 and 6 boxes need 20 nodes, which just fits an array of 2 × objects.
  if (Offset < 0 || 2 * (Offset + nControls) > Capacity) {
    QFFAIL("Memory overwrite?");
    return;  // the nodes would lie past the array
  }
  for (int32_t k = 0; k < nControls; ++k) {
    tObjectInfo* pBox = pControlList[k];
    const float Half = 0.5f * (Axis == XAXIS ? pBox->m_Width : pBox->m_Height);
    const float Centre = Axis == XAXIS ? pBox->m_Location.X : pBox->m_Location.Y;
    // A box centred at 10 with width 4 opens at 8 and closes at 12.
    pLListNode[2 * (Offset + k)] = tListNode{Centre - Half, BOUNDARY_OPEN, pBox};
    pLListNode[2 * (Offset + k) + 1] = tListNode{Centre + Half, BOUNDARY_CLOSE, pBox};
  }
}

void tRDC::QuickSort(int32_t Start, int32_t End, tListNode* pArr) {
  if (Start < End) {
    const int32_t Pivot = Partition(Start, End, pArr);
    QuickSort(Start, Pivot - 1, pArr);
    QuickSort(Pivot + 1, End, pArr);
  }
}

int32_t tRDC::Partition(int32_t Start, int32_t End, tListNode* pArr) {
  const float PivotPosition = pArr[End].m_Position;
  int32_t i = Start - 1;
  for (int32_t j = Start; j < End; ++j) {
    // Changing this comparison can reorder equal positions, and so change which touching boxes are
    // grouped.
    if (pArr[j].m_Position <= PivotPosition) {
      ++i;
      SwapLListNodes(&pArr[i], &pArr[j]);
    }
  }
  // Node i is the last one not above the pivot, so the pivot belongs at i + 1. Positions 5, 9, 3,
  // 6 become 5, 3, 9, 6 in the loop and 5, 3, 6, 9 here, returning 2.
  SwapLListNodes(&pArr[i + 1], &pArr[End]);
  return i + 1;
}

void tRDC::SwapLListNodes(tListNode* pA, tListNode* pB) {
  const tListNode Node = *pA;
  *pA = *pB;
  *pB = Node;
}

// The nodes must already be sorted. With A from 0 to 4, B from 3 to 6 and C from 8 to 9, the open
// count runs 1, 2, 1, 0 and closes group A, B; then 1, 0 closes group C.
void tRDC::FormGroups(tGroup* pGroup, tListNode* pLListNode, int32_t& NumGroups, int32_t NumNodes, int32_t Offset) {
  tListNode* Scratch[MAX_OBJECTS];
  int32_t nScratch = 0;
  int32_t Formed = 0;
  int32_t Count = 0;  // boxes open at this point of the sweep
  for (int32_t n = 2 * Offset; n < 2 * Offset + 2 * NumNodes; ++n) {
    tListNode* pNode = &pLListNode[n];
    if (pNode->m_BoundaryType == BOUNDARY_OPEN) {
      // Each box opens once, and a pass has at most MAX_OBJECTS boxes.
      if (nScratch < MAX_OBJECTS) Scratch[nScratch++] = pNode;
      ++Count;
    } else if (--Count == 0) {
      tGroup& Group = pGroup[Formed++];
      for (int32_t k = 0; k < nScratch; ++k) Group.m_ppLListNode[k] = Scratch[k];
      Group.m_nNodes = nScratch;
      nScratch = 0;
    }
  }
  NumGroups = Formed;
  QFASSERT(Count == 0, "4util;Count != 0: OPEN and CLOSE dont match");
}

void tRDC::FilterGroups(tGroup* pGroup, int32_t NumGroups) {
  for (int32_t g = 0; g < NumGroups; ++g) {
    if (pGroup[g].m_nNodes != 1) continue;
    CopyGroup(m_pFinalGroup[m_nFinalGroups++], pGroup[g]);
    // The zero count makes RDC's loops skip this group, so its box is not made final twice.
    ClearGroup(pGroup[g]);
  }
}

// Keeps the node array for the next pass; only DestroyGroup releases it.
void tRDC::ClearGroup(tGroup& Group) { Group.m_nNodes = 0; }

// Copies the entries instead of the struct, since two groups sharing one node array would have it
// released twice.
void tRDC::CopyGroup(tGroup& To, const tGroup& From) {
  for (int32_t k = 0; k < From.m_nNodes; ++k) To.m_ppLListNode[k] = From.m_ppLListNode[k];
  To.m_nNodes = From.m_nNodes;
}

void tRDC::DestroyGroup(tGroup& Group) {
  QFDeleteArray(Group.m_ppLListNode);
  Group.m_ppLListNode = nullptr;
  Group.m_nNodes = 0;
}

// Recursive dimensional clustering: groups axis-aligned boxes in the plane
// into clusters of boxes that overlap, directly or through others.  The boxes
// are split into groups along X, each group of more than one box along Y, and
// each of those once more along X.
//
//   tRDC Clusters;
//   Clusters.Create(Count);                        // at most MAX_OBJECTS boxes
//   tRDC::tObjectInfo Boxes[Count];                // centre, width (X), height (Y)
//   ...
//   int32_t nGroups;
//   tRDC::tGroup* pGroups = Clusters.RDC(Boxes, nGroups);
//   for (int32_t g = 0; g < nGroups; ++g)
//     for (int32_t n = 0; n < pGroups[g].m_nNodes; ++n)
//       Use(pGroups[g].m_ppLListNode[n]->m_pObjectList);   // a box of group g
//
// RDC takes exactly the created number of boxes.  Its result is owned by the
// object and stays valid until the next RDC, Create or Destroy.  Boxes that
// only touch (one closes where the other opens) join only when the sort puts
// the opening first: the sort is a fixed quicksort, so the grouping of
// touching boxes is repeatable.  Main thread only.
#pragma once

#include <cstdint>

#include "QFMaths/QFVector.h"

class tRDC {
 public:
  // The most boxes one object clusters: the passes collect their boxes in a
  // list of this size.
  static constexpr int32_t MAX_OBJECTS = 100;

  enum tAxis : int32_t { XAXIS = 0, YAXIS = 1 };
  enum tBoundary : int32_t { BOUNDARY_OPEN = 0, BOUNDARY_CLOSE = 1 };

  // One box, supplied by the caller (not owned).
  class tObjectInfo {
   public:
    tObjectInfo() {}  // fields unset
    qfvector m_Location;  // the centre; x and y are used
    float m_Width;        // extent along X
    float m_Height;       // extent along Y
    int32_t m_index;      // the caller's own number; not read here
  };

  // One boundary of one box on one axis.
  struct tListNode {
    float m_Position;
    int32_t m_BoundaryType;  // tBoundary
    tObjectInfo* m_pObjectList;  // the box
  };

  // A group: the opening boundary node of each of its boxes.
  struct tGroup {
    int32_t m_nNodes;
    tListNode** m_ppLListNode;  // room for as many nodes as objects
  };

  tRDC();
  ~tRDC();
  tRDC(const tRDC&) = delete;
  tRDC& operator=(const tRDC&) = delete;

  // Makes room for nObjects boxes (0 to MAX_OBJECTS), releasing what the
  // object held first.  More than MAX_OBJECTS, or a claim that fails, is
  // reported and leaves the object empty (RDC then finds no boxes).
  void Create(int32_t nObjects);
  // Releases everything; the object count becomes 0.
  void Destroy();
  // Clusters the created number of boxes: returns the final groups in the
  // order they were formed and their number in nGroups; null and 0 with no
  // boxes or a null list.
  tGroup* RDC(tObjectInfo* pObjectList, int32_t& nGroups);

 private:
  friend class tRDCTestAccess;  // the tests drive the internal steps' checks

  void ClearVars();
  void ClearControlList();
  // Writes the two boundaries of each control box at nodes 2 × (Offset + k)
  // and 2 × (Offset + k) + 1.
  void CreateLList(tAxis Axis, tListNode* pLListNode, tObjectInfo** pControlList, int32_t nControls, int32_t Offset);
  // Sorts nodes Start to End (inclusive) by position: Lomuto's quicksort with
  // the last node as pivot and "not above the pivot" to its left.
  void QuickSort(int32_t Start, int32_t End, tListNode* pArr);
  int32_t Partition(int32_t Start, int32_t End, tListNode* pArr);
  static void SwapLListNodes(tListNode* pA, tListNode* pB);
  // Sweeps nodes 2 × Offset to 2 × (Offset + NumNodes) − 1: boxes whose
  // intervals overlap, directly or through others, fall into one group.
  void FormGroups(tGroup* pGroup, tListNode* pLListNode, int32_t& NumGroups, int32_t NumNodes, int32_t Offset);
  // Moves every group of exactly one box to the final groups.
  void FilterGroups(tGroup* pGroup, int32_t NumGroups);
  // One pass over the control list's first nBoxes boxes: their boundaries
  // along Axis from node 2 × Offset, sorted, swept into groups, the groups of
  // one box made final, the control list cleared.  Returns the group count.
  int32_t RunPass(tAxis Axis, tListNode* pLListNode, tGroup* pGroup, int32_t nBoxes, int32_t Offset);
  // Fills the control list with the boxes of a group.
  void ControlGroup(const tGroup& Group);
  static void ClearGroup(tGroup& Group);
  static void CopyGroup(tGroup& To, const tGroup& From);
  static void DestroyGroup(tGroup& Group);
  // An array of nObjects groups with room for nObjects nodes each; false
  // when a claim fails (what was claimed is kept for Destroy).
  bool CreateGroups(tGroup*& pGroups);
  void DestroyGroups(tGroup*& pGroups);

  int32_t m_nObjects;
  int32_t m_nGroupsX;
  int32_t m_nGroupsX2;
  int32_t m_nGroupsY;
  int32_t m_nFinalGroups;
  tListNode* m_pLListNodeX;   // 2 × objects
  tListNode* m_pLListNodeX2;  // 4 × objects
  tListNode* m_pLListNodeY;   // 2 × objects
  tObjectInfo* m_pControlList[MAX_OBJECTS];  // the boxes of the pass being formed
  tGroup* m_pGroupX;
  tGroup* m_pGroupX2;
  tGroup* m_pGroupY;
  tGroup* m_pFinalGroup;
};

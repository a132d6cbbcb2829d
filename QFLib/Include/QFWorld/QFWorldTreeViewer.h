// The scene-graph viewer: a container's subtree drawn as a self-arranging 2D
// graph, one line per node coloured by its object's cull result, with the
// names as labels, a legend and a focus cross.  The asset browser's row
// "Display Tree" of a container opens it (tQFWorldNode_List::DisplayTree);
// it ends its own frames until user 0 presses BACK.  The view persists
// between runs.  Main thread only.
#pragma once

#include <cstdint>

#include "QFCull/QFCull.h"
#include "QFMaths/QFVector.h"

class tQFWorldNode_Base;

// One node of the subtree on show (claimed 16-byte aligned).
struct _SCD_Tree {
  qfvector Vector;    // unit direction away from the parent (z = 0)
  qfvector Position;  // offset from the parent's end
  qfvector Force;     // the layout force of this frame
  qfvector DrawPos;   // the end point on the screen
  float MaxRadius;
  int32_t NumConnections;
  tQFCullResult Cull;
  uint32_t LineColor;
  const char* Name;
  _SCD_Tree* pParent;
  tQFWorldNode_Base* SceneNode;
  _SCD_Tree** Nodes;
};

struct tQFWorldTreeViewer {
  static float WorldScale;      // zoom, 0.1 to 32.0
  static qfvector WorldPos;     // pan offset
  static qfvector SWorldPos;    // WorldPos x WorldScale
  static qfvector ScreenCtr;    // the focus point
  static int32_t s_MaxDepth;    // the deepest level drawn (the root is 0)
  static bool s_DrawLeaves;
  static int32_t TreeKick;
  static float Closest;
  static _SCD_Tree* FocusNode;

  // The records of a subtree (null when a claim fails), and their release;
  // both walk with a stack of their own, whatever the depth.
  static _SCD_Tree* GatherTreeInfo(_SCD_Tree* pParent, tQFWorldNode_Base* pNode);
  static void DeleteTree(_SCD_Tree* pRecord);
  // One frame of the graph: cross, layout, lines, labels, legend.  Its
  // walks keep their own stacks too; lines and labels go down to s_MaxDepth.
  static void ProcessTreeFrame(_SCD_Tree* pRoot);
};

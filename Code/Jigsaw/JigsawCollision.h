// The collision shapes of the pieces in play (the current jigsaw's and the
// basket's): whether a board point lies on a piece and whether two pieces
// overlap.  The list of pieces is kept sorted by height by the physics.
//
//   g_JigsawCollision.InitJigsawCollision();            // on entry
//   if (g_JigsawCollision.CheckPointInside(pPiece, x, y)) ...
#pragma once

#include <cstdint>

#include "Jigsaw/JigsawLogic.h"
#include "QFMaths/QFMatrix.h"

class JigsawCollision {
 public:
  constexpr JigsawCollision() = default;
  ~JigsawCollision();
  JigsawCollision(const JigsawCollision&) = delete;
  JigsawCollision& operator=(const JigsawCollision&) = delete;

  // Rebuilds the list of pieces in play and their shapes from the side
  // models; true.
  bool InitJigsawCollision();
  void KillJigsawCollision();
  bool CheckPointInside(const JigsawLogic::Piece* pPiece, float fX, float fY) const;
  bool CheckIntersection(const JigsawLogic::Piece* pPiece1, const JigsawLogic::Piece* pPiece2) const;
  // The separating-axis test of two oriented boxes: half extents, centre and
  // orientation (its first three rows' axes) of each.
  static bool OBBOverlap(const qfvector& a, const qfvector& Pa, const msmatrix& A, const qfvector& b,
                         const qfvector& Pb, const msmatrix& B);
  // Development drawing: nothing.
  void DrawConnectLines() {}
  void DrawCollisionBox() {}

  bool m_Changes = false;
  int32_t m_TotalNumPieces = 0;
  JigsawLogic::Piece** m_ppPieceSortedIndices = nullptr;
};

// The program's collision list: constant-initialised and never destroyed, so
// its list is never released after the heaps are gone.
extern JigsawCollision& g_JigsawCollision;

/*
 * Builds simple box shapes for the pieces in play and answers point and overlap questions with
 * them. InitJigsawCollision must run first: it derives the boxes from the side models, stores them
 * in the pieces themselves and fills the shared list of piece pointers. The two queries then place
 * the boxes by the piece's current position and rotation and pass them to OBBOverlap, so a moved
 * piece needs no rebuild.
 */
#include "Jigsaw/JigsawCollision.h"

#include <cmath>

#include "Jigsaw/JigsawManager.h"
#include "Jigsaw/JigsawRender.h"
#include "Jigsaw/JigsawStatic.h"
#include "QFDebug/QFDebug.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "JigsawCollision.cpp";
// Added to the rotation terms of the separating-axis test, so that nearly
// parallel edges give no false separation.
constexpr float AXIS_EPSILON = 1e-6f;

// The orientation of a piece on the board.  Models turn in the engine's
// frame, whose y runs the other way: the board's axes are that frame's
// axes with y mirrored.
void PieceOrientation(const JigsawLogic::Piece& rPiece, msmatrix& rEngine, msmatrix& rBoard) {
  // Mirroring y on both sides of the rotation changes the sign of the terms that mix y with
  // another axis. In the plane this reverses the direction of turning and leaves the diagonal as
  // it was.
  QFMatrix_CreateIR(&rEngine, 0, 0, JigsawAngleToUnits(rPiece.m_fRotation));
  rBoard = rEngine;
  const float Sign[3] = {1.0f, -1.0f, 1.0f};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rBoard.m[r][c] = rEngine.m[r][c] * Sign[r] * Sign[c];
}

// Box b of a piece: half extents and board centre.
void PieceBox(const JigsawLogic::Piece& rPiece, const msmatrix& rEngine, int32_t b, qfvector& rHalf,
              qfvector& rCentre) {
  const qfvector& Min = rPiece.m_avBoundingBoxesMin[b];
  const qfvector& Max = rPiece.m_avBoundingBoxesMax[b];
  rHalf = qfvector((Max.X - Min.X) * 0.5f, (Max.Y - Min.Y) * 0.5f, (Max.Z - Min.Z) * 0.5f, 0.0f);
  const float cx = (Max.X + Min.X) * 0.5f;
  const float cy = (Max.Y + Min.Y) * 0.5f;
  const float cz = (Max.Z + Min.Z) * 0.5f;
  const float tx = rEngine.m[0][0] * cx + rEngine.m[0][1] * cy + rEngine.m[0][2] * cz;
  const float ty = rEngine.m[1][0] * cx + rEngine.m[1][1] * cy + rEngine.m[1][2] * cz;
  const float tz = rEngine.m[2][0] * cx + rEngine.m[2][1] * cy + rEngine.m[2][2] * cz;
  // The centre is turned in the engine's frame first and its y negated afterwards, then the
  // piece's position is added. Unrotated, a box from (0, 0) to (2, 4) has half extents (1, 2) and
  // centre (1, 2); on a piece at (10, 10) it lands at (11, 8).
  rCentre = qfvector(tx + rPiece.m_vPosition.X, -ty + rPiece.m_vPosition.Y, tz + rPiece.m_vPosition.Z, 0.0f);
}

float Component(const qfvector& v, int i) { return i == 0 ? v.X : (i == 1 ? v.Y : v.Z); }
}  // namespace

namespace {
// constinit makes the compiler refuse an initialiser that would have to run at start-up.
constinit tJigsawStatic<JigsawCollision> s_Collision;
}  // namespace

JigsawCollision& g_JigsawCollision = s_Collision.m_Object;

JigsawCollision::~JigsawCollision() { KillJigsawCollision(); }

// Frees only the array of pointers. The pieces belong to their jigsaws and keep their boxes.
void JigsawCollision::KillJigsawCollision() {
  QFDeleteArray(m_ppPieceSortedIndices);
  m_ppPieceSortedIndices = nullptr;
  m_TotalNumPieces = 0;
}

// Works in two passes: the first shapes and counts the pieces in play, the second fills a list of
// exactly that size. The list points into the jigsaws' own m_pieces, so it must be rebuilt when
// those arrays are replaced. With no pieces in play the list stays null with a count of 0, and the
// result is still true.
bool JigsawCollision::InitJigsawCollision() {
  KillJigsawCollision();
  JigsawManager& rMgr = g_JigsawManager;
  tJigsawRender* pRender = tJigsawRender::Get();
  int32_t Count = 0;
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS; ++Level) {
    JigsawLogic* pJig = rMgr.GetLevelJigsaw(Level);
    if (!pJig || !pJig->m_JigsawEnabled) continue;
    const float S = pJig->GetPitch();
    for (int32_t i = 0; i < pJig->GetNumPieces(); ++i) {
      JigsawLogic::Piece& p = pJig->m_pieces[i];
      if (!rMgr.IsPieceInPlay(p)) continue;
      ++Count;
      // Box 0 is reserved for the piece's body, so the count starts at 1 and the extra boxes
      // follow from index 1.
      p.m_iNumBoundingBoxes = 1;
      for (int32_t b = 0; b < JigsawLogic::Piece::MAX_BOXES; ++b) {
        p.m_avBoundingBoxesMin[b] = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
        p.m_avBoundingBoxesMax[b] = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
      }
      bool bBox0Set = false;
      for (int32_t s = 0; s < 4; ++s) {
        for (int32_t v = 0; v < 2; ++v) {
          qfvector Min(0.0f, 0.0f, 0.0f, 0.0f), Max(0.0f, 0.0f, 0.0f, 0.0f);
          // A model the package lacks gives no box.
          if (!pRender->GetSideModelBounds(static_cast<int32_t>(pJig->m_PieceSet), p.m_Models[s], v, Min, Max))
            continue;
          int32_t Box = 0;
          bool bNew = false;
          // Variant 1 of a side gets a box of its own while there is room. Variant 0 of the four
          // sides is merged into box 0.
          if (v == 1) {
            if (p.m_iNumBoundingBoxes >= JigsawLogic::Piece::MAX_BOXES) continue;
            Box = p.m_iNumBoundingBoxes++;
            bNew = true;
          } else if (!bBox0Set) {
            bNew = true;
            bBox0Set = true;
          }
          qfvector& rMin = p.m_avBoundingBoxesMin[Box];
          qfvector& rMax = p.m_avBoundingBoxesMax[Box];
          // The first bounds replace the zeros instead of being merged with them. Otherwise a side
          // spanning 2 to 5 in X would be stretched to 0 to 5.
          if (bNew) {
            rMin.X = Min.X;
            rMin.Y = Min.Y;
            rMax.X = Max.X;
            rMax.Y = Max.Y;
          } else {
            rMin.X = std::fmin(rMin.X, Min.X);
            rMin.Y = std::fmin(rMin.Y, Min.Y);
            rMax.X = std::fmax(rMax.X, Max.X);
            rMax.Y = std::fmax(rMax.Y, Max.Y);
          }
        }
      }
      // Without side models the piece is its cell.
      if (!bBox0Set) {
        // Half a pitch to either side of the origin: a pitch of 2 gives a box from -1 to 1 and a
        // radius of about 1.41. This also applies when only variant 1 boxes were found, since box
        // 0 must have a shape.
        p.m_avBoundingBoxesMin[0] = qfvector(-S / 2.0f, -S / 2.0f, 0.0f, 0.0f);
        p.m_avBoundingBoxesMax[0] = qfvector(S / 2.0f, S / 2.0f, 0.0f, 0.0f);
      }
      p.m_fRadius = 0.0f;
      for (int32_t b = 0; b < p.m_iNumBoundingBoxes; ++b) {
        const qfvector& rMin = p.m_avBoundingBoxesMin[b];
        const qfvector& rMax = p.m_avBoundingBoxesMax[b];
        const float r =
            std::fmax(std::sqrt(rMin.X * rMin.X + rMin.Y * rMin.Y), std::sqrt(rMax.X * rMax.X + rMax.Y * rMax.Y));
        if (r > p.m_fRadius) p.m_fRadius = r;
        // The models' own Z bounds are not used: boxes stand from 0 to the jigsaw's piece height.
        p.m_avBoundingBoxesMin[b].Z = 0.0f;
        p.m_avBoundingBoxesMax[b].Z = pJig->GetPieceHeight();
      }
    }
  }
  if (Count > 0) {
    m_ppPieceSortedIndices =
        QFNewArray<JigsawLogic::Piece*>(static_cast<size_t>(Count), XQMEM_NORMAL, __LINE__, FILE_NAME);
    // The count was cleared at the start, so after a failed allocation the list reads as empty.
    if (!m_ppPieceSortedIndices) return false;
  }
  int32_t Filled = 0;
  for (int32_t Level = 0; Level < JigsawManager::NUM_LEVELS && Filled < Count; ++Level) {
    JigsawLogic* pJig = rMgr.GetLevelJigsaw(Level);
    if (!pJig || !pJig->m_JigsawEnabled) continue;
    for (int32_t i = 0; i < pJig->GetNumPieces() && Filled < Count; ++i)
      if (rMgr.IsPieceInPlay(pJig->m_pieces[i])) m_ppPieceSortedIndices[Filled++] = &pJig->m_pieces[i];
  }
  // The list is now in level order, not yet sorted by height.
  m_TotalNumPieces = Filled;
  m_Changes = true;
  return true;
}

// Treats the point as a box with zero half extents, so the same axis test serves both queries.
// Boxes are tried in turn and the first hit ends the search.
bool JigsawCollision::CheckPointInside(const JigsawLogic::Piece* pPiece, float fX, float fY) const {
  if (!pPiece) return false;
  msmatrix Engine, Board;
  PieceOrientation(*pPiece, Engine, Board);
  msmatrix Identity;
  QFMatrix_CreateIR(&Identity, 0, 0, 0);
  const qfvector Zero(0.0f, 0.0f, 0.0f, 0.0f);
  for (int32_t b = 0; b < pPiece->m_iNumBoundingBoxes && b < JigsawLogic::Piece::MAX_BOXES; ++b) {
    qfvector Half, Centre;
    PieceBox(*pPiece, Engine, b, Half, Centre);
    // The point is tested at the box's own height.
    const qfvector Point(fX, -fY, Centre.Z, 0.0f);
    if (OBBOverlap(Half, Centre, Board, Zero, Point, Identity)) return true;
  }
  return false;
}

// Overlap needs just one pair of boxes to meet. Height counts too: unrotated pieces 1 high at Z 0
// and Z 2 are apart, while at Z 0 and Z 1 they touch, which counts as overlapping.
bool JigsawCollision::CheckIntersection(const JigsawLogic::Piece* pPiece1, const JigsawLogic::Piece* pPiece2) const {
  if (!pPiece1 || !pPiece2) return false;
  msmatrix Engine1, Board1, Engine2, Board2;
  PieceOrientation(*pPiece1, Engine1, Board1);
  PieceOrientation(*pPiece2, Engine2, Board2);
  for (int32_t b1 = 0; b1 < pPiece1->m_iNumBoundingBoxes && b1 < JigsawLogic::Piece::MAX_BOXES; ++b1) {
    qfvector Half1, Centre1;
    PieceBox(*pPiece1, Engine1, b1, Half1, Centre1);
    for (int32_t b2 = 0; b2 < pPiece2->m_iNumBoundingBoxes && b2 < JigsawLogic::Piece::MAX_BOXES; ++b2) {
      qfvector Half2, Centre2;
      PieceBox(*pPiece2, Engine2, b2, Half2, Centre2);
      if (OBBOverlap(Half1, Centre1, Board1, Half2, Centre2, Board2)) return true;
    }
  }
  return false;
}

// Looks for an axis on which the projected boxes leave a gap: three axes of A, three of B and the
// nine cross products of their edges. One gap proves them apart; with none they overlap. The
// comparisons are strict, so touching boxes overlap.
bool JigsawCollision::OBBOverlap(const qfvector& a, const qfvector& Pa, const msmatrix& A, const qfvector& b,
                                 const qfvector& Pb, const msmatrix& B) {
  // Axis i of a box is column i of its orientation.
  float R[3][3], AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // R[i][j] is the dot product of A's axis i and B's axis j, which expresses B's axes in A's
      // frame. The centre offset t is taken into the same frame below.
      R[i][j] = A.m[0][i] * B.m[0][j] + A.m[1][i] * B.m[1][j] + A.m[2][i] * B.m[2][j];
      AbsR[i][j] = std::fabs(R[i][j]) + AXIS_EPSILON;
    }
  const float d[3] = {Pb.X - Pa.X, Pb.Y - Pa.Y, Pb.Z - Pa.Z};
  float t[3];
  for (int i = 0; i < 3; ++i) t[i] = d[0] * A.m[0][i] + d[1] * A.m[1][i] + d[2] * A.m[2][i];
  float ra, rb;
  for (int i = 0; i < 3; ++i) {
    // With ra and rb the reach of the two boxes along this axis, half extents of 1 and centres 3
    // apart give 3 > 2, a gap.
    ra = Component(a, i);
    rb = Component(b, 0) * AbsR[i][0] + Component(b, 1) * AbsR[i][1] + Component(b, 2) * AbsR[i][2];
    if (std::fabs(t[i]) > ra + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    ra = Component(a, 0) * AbsR[0][j] + Component(a, 1) * AbsR[1][j] + Component(a, 2) * AbsR[2][j];
    rb = Component(b, j);
    if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // An edge is perpendicular to a cross product it takes part in, so only the other two half
      // extents of each box add to its reach.
      ra = Component(a, i1) * AbsR[i2][j] + Component(a, i2) * AbsR[i1][j];
      rb = Component(b, j1) * AbsR[i][j2] + Component(b, j2) * AbsR[i][j1];
      if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

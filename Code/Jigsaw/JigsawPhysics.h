// Loose pieces fall under gravity onto the table or onto each other; a picked
// group rises to its lift height.  Works on the collision list.
//
//   tJigsawPhysics::UpdatePhysics(17);
//   if (tJigsawPhysics::AllPiecesAtRest()) ...
#pragma once

#include <cstdint>

#include "Jigsaw/JigsawLogic.h"
#include "Util/ValueTypes.h"

class tJigsawPhysics {
 public:
  // Gravity, board units per ms squared.
  static constexpr float GRAVITY = 0.01f;
  // A full lift takes this long.
  static constexpr float LIFT_TIME_MS = 100.0f;

  static bool UpdatePhysics(uint32_t Elapse);
  static void MovePieces(uint32_t Time);
  static float Collide(int32_t PieceIndex, float Z);
  static bool AllPiecesAtRest();
  static bool CollisionDetection() { return true; }
  static void GetPieceGroupsCentreOfMass(int32_t GroupIndex, pvector& rCentreOfMass, float& rMassLength,
                                         bool bForceAll);
  // False (and nothing written) when the ray runs parallel to the plane.
  static bool RayToPlaneIntersection(const pvector& PlaneNormal, float PlaneD, const pvector& RayPoint,
                                     const pvector& RayNormal, pvector& rIntersectPoint, float& rIntersectDistance);
  static float DistanceTo2D(const pvector& v1, const pvector& v2);
  static void CrossProduct(pvector& rOut, const pvector& In1, const pvector& In2);
  static float DotProductXY(const pvector& A, const pvector& B) { return A.X * B.X + A.Y * B.Y; }
  static float LengthXY(const pvector& V);
  static float InvSqrt(float x);
  // The list's order: lower z first, equal z by group index, then by the
  // piece's place in memory order (jigsaw, then piece index), so that every
  // machine orders ties alike.
  static bool JigsawSorter(const JigsawLogic::Piece* pItem1, const JigsawLogic::Piece* pItem2);

  // The module switch: falling runs while it is on.
  static bool enablemove;
};

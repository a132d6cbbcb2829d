/*
 * Moves pieces vertically: a picked piece climbs to its lift height, while loose ones fall until
 * the table at z 0 or a piece below stops them. UpdatePhysics runs the lifts first and then
 * MovePieces, which asks Collide for one resting height per falling group and gives it to the
 * group. Both work on the sorted list of g_JigsawCollision: Collide looks only at entries before a
 * piece, so the list must be in JigsawSorter's order before the fall starts.
 */
#include "Jigsaw/JigsawPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Jigsaw/JigsawAudio.h"
#include "Jigsaw/JigsawCollision.h"
#include "Jigsaw/JigsawManager.h"

namespace {
// A lift within this of its height has arrived.
constexpr float LIFT_TOLERANCE = 0.0001f;
// A vertical speed at or below this counts as at rest.
constexpr float REST_SPEED = 0.01f;
// The ray of a pointer running this close to parallel with a plane never meets it.
constexpr float PARALLEL_EPSILON = 1e-6f;
constexpr uint16_t FRAME_FLAGS = JigsawLogic::PF_MOVED | JigsawLogic::PF_PHYSICS_B | JigsawLogic::PF_PHYSICS_A;

JigsawLogic* JigsawOf(const JigsawLogic::Piece* pPiece) {
  return JigsawManager::GetJigsaw(pPiece->m_JigsawIndex, JigsawManager::SERIES_DIRECT, false);
}

void SortList() {
  JigsawCollision& rCol = g_JigsawCollision;
  if (!rCol.m_ppPieceSortedIndices) return;
  std::stable_sort(rCol.m_ppPieceSortedIndices, rCol.m_ppPieceSortedIndices + rCol.m_TotalNumPieces,
                   tJigsawPhysics::JigsawSorter);
}
}  // namespace

bool tJigsawPhysics::enablemove = true;

// Exact comparisons keep this a strict order, as the sort demands. By the last step both pieces
// share a jigsaw index, so one lookup serves both; without a jigsaw their addresses decide.
bool tJigsawPhysics::JigsawSorter(const JigsawLogic::Piece* pItem1, const JigsawLogic::Piece* pItem2) {
  if (pItem1->m_vPosition.Z != pItem2->m_vPosition.Z) return pItem1->m_vPosition.Z < pItem2->m_vPosition.Z;
  if (pItem1->m_GroupIndex != pItem2->m_GroupIndex) return pItem1->m_GroupIndex < pItem2->m_GroupIndex;
  if (pItem1->m_JigsawIndex != pItem2->m_JigsawIndex) return pItem1->m_JigsawIndex < pItem2->m_JigsawIndex;
  const JigsawLogic* pJig = JigsawOf(pItem1);
  return pJig ? pJig->GetPieceIndex(pItem1) < pJig->GetPieceIndex(pItem2) : pItem1 < pItem2;
}

// An Elapse of 0 changes nothing and gives false. With a lift height of 2 and 17 ms, z grows by 17
// * 2 / 100 = 0.34, and the clamp stops the last step from overshooting.
bool tJigsawPhysics::UpdatePhysics(uint32_t Elapse) {
  if (Elapse == 0) return false;
  for (int32_t u = 0; u < JigsawManager::NUM_USERS; ++u) {
    JigsawManager::PickedPiece* pPick = g_JigsawManager.GetPiecePicked(u);
    if (!pPick || !pPick->valid()) continue;
    JigsawLogic::Piece* pPiece = pPick->GetPiece();
    if (std::fabs(pPiece->m_vPosition.Z - pPick->m_LiftHeight) <= LIFT_TOLERANCE) continue;
    pPiece->m_vPosition.Z += static_cast<float>(Elapse) * pPick->m_LiftHeight / LIFT_TIME_MS;
    if (pPiece->m_vPosition.Z > pPick->m_LiftHeight) pPiece->m_vPosition.Z = pPick->m_LiftHeight;
    if (JigsawLogic* pJig = pPick->GetJigsaw())
      pJig->UpdatePieces(pPiece, JigsawLogic::OP_CARRY, static_cast<uint32_t>(u));
  }
  MovePieces(Elapse);
  return true;
}

void tJigsawPhysics::MovePieces(uint32_t Time) {
  if (!enablemove) return;
  JigsawCollision& rCol = g_JigsawCollision;
  const int32_t Count = rCol.m_TotalNumPieces;
  if (!rCol.m_ppPieceSortedIndices) return;
  for (int32_t i = 0; i < Count; ++i)
    rCol.m_ppPieceSortedIndices[i]->m_PieceFlags &= static_cast<uint16_t>(~FRAME_FLAGS);
  SortList();
  const float T = static_cast<float>(Time);
  JigsawLogic* pCurrent = g_JigsawManager.GetCurrentJigsaw();
  for (int32_t i = 0; i < Count; ++i) {
    JigsawLogic::Piece* pPiece = rCol.m_ppPieceSortedIndices[i];
    // PF_MOVED, cleared for the whole list above, marks what this pass has handled: a group falls
    // once, led by its first piece in the list that is neither lifted nor held up.
    if (pPiece->m_PieceFlags & (JigsawLogic::PF_MOVED | JigsawLogic::PF_LIFTED | JigsawLogic::PF_HELD_UP)) continue;
    const float OldZ = pPiece->m_vPosition.Z;
    const float Speed = pPiece->m_vSpeed.Z;
    // From rest with T = 10, z drops by 0.5 * 0.01 * 100 = 0.5 and the speed becomes -0.1. Fallen
    // may lie below the table; Rest is the height after the table and the pieces underneath are
    // considered.
    const float Fallen = OldZ + Speed * T - 0.5f * GRAVITY * T * T;
    pPiece->m_vSpeed.Z = Speed - GRAVITY * T;
    float Rest = std::max(Fallen, 0.0f);
    Rest = Collide(i, Rest);
    for (int32_t k = 0; k < Count; ++k) {
      JigsawLogic::Piece* pOther = rCol.m_ppPieceSortedIndices[k];
      if (pOther->m_GroupIndex == pPiece->m_GroupIndex && pOther->m_JigsawIndex == pPiece->m_JigsawIndex)
        pOther->m_PieceFlags |= JigsawLogic::PF_MOVED;
    }
    pPiece->m_PieceFlags |= JigsawLogic::PF_MOVED;
    // A Rest above the free fall means something caught the piece. Gravity acts on resting pieces
    // in every pass too, so without this reset they would gather speed.
    const bool bStopped = Rest > Fallen;
    if (bStopped) pPiece->m_vSpeed.Z = 0.0f;
    if (Rest != OldZ) {
      if (OldZ > 0.0f && Rest == 0.0f && pCurrent && pCurrent->GetState() == JigsawManager::STATE_DROPPING)
        JigsawAudio::PlaySound(JigsawAudio::jsPieceHitFloor);
      if (pCurrent) pCurrent->m_Changes = true;
      for (int32_t k = 0; k < Count; ++k) {
        JigsawLogic::Piece* pOther = rCol.m_ppPieceSortedIndices[k];
        if (pOther->m_GroupIndex != pPiece->m_GroupIndex || pOther->m_JigsawIndex != pPiece->m_JigsawIndex) continue;
        if (pOther->m_PieceFlags & JigsawLogic::PF_HELD_UP) continue;
        pOther->m_vPosition.Z = Rest;
        pOther->m_vSpeed.Z = pPiece->m_vSpeed.Z;
        pOther->m_PieceFlags |= JigsawLogic::PF_CHANGED;
      }
    }
  }
  // The heights have changed, so the order is restored for the next reader of the list.
  SortList();
}

// Walks down the list and raises Z to the top of each overlapping piece, so the tests that follow
// use the raised height. With Z 0 and a piece of height 1 lying at 0 underneath, the result is 1;
// a top equal to Z counts as clear.
float tJigsawPhysics::Collide(int32_t PieceIndex, float Z) {
  JigsawCollision& rCol = g_JigsawCollision;
  if (PieceIndex < 0 || PieceIndex >= rCol.m_TotalNumPieces) return Z;
  const JigsawLogic::Piece* pPiece = rCol.m_ppPieceSortedIndices[PieceIndex];
  for (int32_t i = PieceIndex - 1; i >= 0; --i) {
    const JigsawLogic::Piece* pOther = rCol.m_ppPieceSortedIndices[i];
    const float Top = pOther->m_vPosition.Z + pOther->GetHeight();
    if (!(Top > Z)) continue;
    if (pOther->m_PieceFlags & JigsawLogic::PF_LIFTED) continue;
    if (pOther->m_GroupIndex == pPiece->m_GroupIndex && pOther->m_JigsawIndex == pPiece->m_JigsawIndex) continue;
    const float Reach = pPiece->m_fRadius + pOther->m_fRadius;
    // DistanceTo2D is squared, hence the squared reach: radii 3 and 2 rule out a pair from 25
    // upwards, which spares the copy and the exact test.
    if (DistanceTo2D(pPiece->m_vPosition, pOther->m_vPosition) >= Reach * Reach) continue;
    JigsawLogic::Piece Trial = *pPiece;
    Trial.m_vPosition.Z = Z;
    if (rCol.CheckIntersection(&Trial, pOther)) Z = Top;
  }
  return Z;
}

bool tJigsawPhysics::AllPiecesAtRest() {
  const JigsawCollision& rCol = g_JigsawCollision;
  for (int32_t i = 0; i < rCol.m_TotalNumPieces; ++i) {
    const JigsawLogic::Piece* pPiece = rCol.m_ppPieceSortedIndices[i];
    if ((pPiece->m_PieceFlags & JigsawLogic::PF_MOVED) && std::fabs(pPiece->m_vSpeed.Z) > REST_SPEED) return false;
  }
  return true;
}

// The centre is the plain mean, and the length is twice the distance from it to the piece with the
// smallest X + Y. Pieces at (0,0), (2,0), (0,2) and (2,2) give centre (1,1) and length 2.83. No
// match leaves both at zero.
void tJigsawPhysics::GetPieceGroupsCentreOfMass(int32_t GroupIndex, pvector& rCentreOfMass, float& rMassLength,
                                                bool bForceAll) {
  rCentreOfMass = pvector(0.0f, 0.0f, 0.0f);
  rMassLength = 0.0f;
  const JigsawCollision& rCol = g_JigsawCollision;
  int32_t Count = 0;
  const JigsawLogic::Piece* pCorner = nullptr;
  for (int32_t i = 0; i < rCol.m_TotalNumPieces; ++i) {
    const JigsawLogic::Piece* p = rCol.m_ppPieceSortedIndices[i];
    if (!bForceAll && p->m_GroupIndex != GroupIndex) continue;
    rCentreOfMass += p->m_vPosition;
    ++Count;
    if (!pCorner || p->m_vPosition.X + p->m_vPosition.Y < pCorner->m_vPosition.X + pCorner->m_vPosition.Y) pCorner = p;
  }
  if (Count == 0) return;
  rCentreOfMass *= 1.0f / static_cast<float>(Count);
  const pvector d = pCorner->m_vPosition - rCentreOfMass;
  rMassLength = 2.0f * std::sqrt(d * d);
}

bool tJigsawPhysics::RayToPlaneIntersection(const pvector& PlaneNormal, float PlaneD, const pvector& RayPoint,
                                            const pvector& RayNormal, pvector& rIntersectPoint,
                                            float& rIntersectDistance) {
  const float Den = PlaneNormal * RayNormal;
  if (!(std::fabs(Den) >= PARALLEL_EPSILON)) return false;
  // The plane is N * P + D = 0. For N (0,0,1), D 0, a start at z 10 and direction (0,0,-1), Den is
  // -1 and t is 10. A negative t means the plane lies behind the start.
  const float t = -(PlaneNormal * RayPoint + PlaneD) / Den;
  rIntersectPoint = RayPoint + RayNormal * t;
  rIntersectDistance = t;
  return true;
}

float tJigsawPhysics::DistanceTo2D(const pvector& v1, const pvector& v2) {
  const float dx = v1.X - v2.X;
  const float dy = v1.Y - v2.Y;
  return dx * dx + dy * dy;
}

void tJigsawPhysics::CrossProduct(pvector& rOut, const pvector& In1, const pvector& In2) {
  rOut = pvector(In1.Y * In2.Z - In1.Z * In2.Y, In1.Z * In2.X - In1.X * In2.Z, In1.X * In2.Y - In1.Y * In2.X);
}

float tJigsawPhysics::LengthXY(const pvector& V) { return std::sqrt(V.X * V.X + V.Y * V.Y); }

// Arithmetic on the float's bits gives a first guess and one Newton step refines it: 4 yields
// about 0.499. Meant for positive x.
float tJigsawPhysics::InvSqrt(float x) {
  uint32_t Bits;
  std::memcpy(&Bits, &x, sizeof(Bits));
  Bits = 0x5F3759DFu - (Bits >> 1);
  float y;
  std::memcpy(&y, &Bits, sizeof(y));
  return y * (1.5f - 0.5f * x * y * y);
}

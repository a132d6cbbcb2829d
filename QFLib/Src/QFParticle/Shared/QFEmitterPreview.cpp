// The emitter's page of the asset browser (both builds): the emitter run
// and drawn from a camera that circles its bounds, and its main settings as
// text.  In the development build also the particle editor's wire overlays:
// emission polygons, forces and collision planes as depth-tested 2D lines.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "QF2D/QF2D.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCamera/QFCamera.h"
#include "QFFont/QFFont.h"
#include "QFMaths/QFTrig.h"
#include "QFModel/QFModel.h"
#include "QFParticle/QFEmitter.h"
#include "QFParticle/QFParticleDebug.h"
#include "QFParticle/Shared/QFParticleInternal.h"
#include "QFScreen/MSScreenRecord.h"

// Shows an emitter live in the asset browser, and in development builds draws its polygons, forces
// and planes as lines. Preview puts a camera on a circle round the cull box, lets the emitter
// cull, step and queue its draw through the world pass's own calls, writes the settings from
// GetPreviewLines, then draws the sort bins. The circle's angle is static, so the emitters share
// it and it moves on with each Preview call. The overlay functions work in world space and end in
// QFParticleDebug_DrawLine, which projects both ends and drops the line if either fails.
int32_t tQFEmitter::Rx = 0;

namespace {
// Engine angle units shown as whole degrees, toward zero.
int32_t PreviewDegrees(int32_t Angle) { return static_cast<int32_t>(static_cast<int64_t>(Angle) * 360 / 4096); }
}  // namespace

// The asset and polygon rows appear only when those pointers are set, so a setting has no fixed
// row number.
void tQFEmitter::GetPreviewLines(tPreviewLines& rLines) const {
  rLines.m_Count = 0;
  const auto Add = [&rLines](const char* pFormat, auto... Args) {
    // Rows past MAX_LINES are dropped without a sign, so the last settings added are the first to
    // go.
    if (rLines.m_Count >= tPreviewLines::MAX_LINES) return;
    std::snprintf(rLines.m_Text[rLines.m_Count++], tPreviewLines::LINE_LENGTH, pFormat, Args...);
  };
  Add("Max particles:\t%d", m_NumParticles);
  Add("Location:\t(%.1f, %.1f, %.1f)", static_cast<double>(m_Location.X), static_cast<double>(m_Location.Y),
      static_cast<double>(m_Location.Z));
  Add("Direction:\t(%.1f, %.1f, %.1f)", static_cast<double>(m_Direction.X), static_cast<double>(m_Direction.Y),
      static_cast<double>(m_Direction.Z));
  if (m_pEmitAsset) Add("Emit asset:\t%s", m_pEmitAsset->GetName());
  // A turn is 4096 units: 512 shows as 45, and 1000 (87.89 degrees) as 87.
  Add("Off axis:\t%d Deg", PreviewDegrees(m_OffAxis));
  Add("Off axis sprd:\t%d Deg", PreviewDegrees(m_OffAxisVariation));
  Add("Off plane:\t%d Deg", PreviewDegrees(m_OffPlane));
  Add("Off plane sprd:\t%d Deg", PreviewDegrees(m_OffPlaneVariation));
  Add("Emit speed:\t%.2f", static_cast<double>(m_EmitSpeed));
  Add("Emit variation:\t%.2f%%", static_cast<double>(m_EmitVariation * 100.0f));
  Add("Drag:\t\t%.2f%%", static_cast<double>(m_Drag * 100.0f));
  Add("Respawn:\t%s", m_Respawn ? "Yes" : "No");
  Add("Lifespan:\t%.2f", static_cast<double>(m_Lifespan));
  Add("Num forces:\t%d", m_NumForces);
  Add("Num planes:\t%d", m_NumPlanes);
  Add("%s", "System type:\tIterative");
  if (m_pEmitPolygon) Add("Emit polygon:\t%s", m_pEmitPolygon->GetName());
}

// Steps the simulation as well as drawing it, since Process runs PreRender. rY is left at the
// value the last DrawString returned, so the caller's next text can follow on.
void tQFEmitter::Preview(float& rX, float& rY) {
  tQFBinSort::InitSort(tQFModel::tMesh::GetNumSortBins(), 256, 2048);
  // Copied by value, as the zone behind the pointer may change with the SetClipZone below.
  const tQF2DBox SavedClip = *QF2D_GetClipZone();

  qfvector Centre;
  float S;
  QFParticle_BoxCentreAndSize(m_CullBox, &Centre, &S);
  qfcamera Camera;
  QFCamera_Initialise(&Camera);
  Camera.Target = Centre;
  // A level circle of radius S, a third of S above the centre: angle 0 gives the offset (0, S,
  // S/3), and 1024, a quarter turn, gives (S, 0, S/3).
  Camera.Location = Centre + qfvector(S * QFTrig_Sin(Rx), S * QFTrig_Cos(Rx), S / 3.0f);
  // One unit a call, so a full circle takes 4096 calls. 4096 itself is kept, being the same angle
  // as 0; 4097 becomes 1.
  if (++Rx > 4096) Rx -= 4096;

  tQF2DBox Screen;
  QF2D_GetScreenRect(&Screen);
  QF2D_SetClipZone(&Screen);
  QFCamera_SetCurrent(nullptr, &Camera);
  // The emitter's IsVisible does not read these arguments, so the camera has to be made current
  // before the call.
  const tQFCullResult Result = IsVisible(QFCULL_ONSCREEN, QFCamera_GetCurrent());
  // A culled emitter is not stepped either: its particles stand still while the camera angle moves
  // on.
  if (Result != QFCULL_CULLED) Process(QFCamera_GetCurrent(), Result);
  QF2D_SetClipZone(&SavedClip);

  tPreviewLines Lines;
  GetPreviewLines(Lines);
  for (int32_t i = 0; i < Lines.m_Count; ++i) rY = QFFont_DrawString(rX, rY, "%s", Lines.m_Text[i]);

  // Process only queued the emitter's draw, so the bins have to be drawn here, after it and before
  // Release.
  tQFBinSort::SortMeshList(27);
  tQFBinSort::Release();
}

#if !ORBIAN_RELEASE_BUILD

namespace {
constexpr uint32_t OVERLAY_EMIT = 0xFFC040FFu;
constexpr uint32_t OVERLAY_FORCE = 0x8080FFFFu;
constexpr uint32_t OVERLAY_FORCE_BACK = 0xFF8080FFu;
constexpr uint32_t OVERLAY_WHITE = 0xFFFFFFFFu;
constexpr uint32_t OVERLAY_EDGE = 0x20FF20FFu;
constexpr uint32_t OVERLAY_INSIDE = 0xFF2020FFu;

// A matrix column as a vector.
qfvector OverlayColumn(const msmatrix& rM, int32_t Column) {
  return qfvector(rM.m44[0][Column], rM.m44[1][Column], rM.m44[2][Column]);
}

// (1, 0, 0) for a direction close to the Z axis, else (0, 0, 1).
qfvector OverlayUp(const qfvector& rDirection) {
  // Keeps the cross product with a unit direction well away from zero: its length is at least 0.6
  // with the Z axis and at least 0.8 with the X axis.
  return std::fabs(rDirection.Z) > 0.8f ? qfvector(1.0f, 0.0f, 0.0f) : qfvector(0.0f, 0.0f, 1.0f);
}
}  // namespace

bool QFParticleDebug_Transform(const qfvector& rPoint, qfvector* pScreen) {
  float InverseW = 0.0f;
  QFCamera_WorldToScreen(&rPoint, pScreen, &InverseW);
  // Less than one unit in front of the camera, or behind it (NaN too).
  if (!(InverseW >= -1.0f && InverseW <= 0.0f)) return false;
  const float W = static_cast<float>(__QFScreen.Width);
  const float H = static_cast<float>(__QFScreen.Height);
  // Allows one screen size beyond each border, so lines that run off the screen are still drawn:
  // for a width of 640, X may be from -640 to 1280.
  return pScreen->X >= -W && pScreen->X <= 2.0f * W && pScreen->Y >= -H && pScreen->Y <= 2.0f * H;
}

void QFParticleDebug_DrawLine(const qfvector& rA, const qfvector& rB, uint32_t ColourA, uint32_t ColourB) {
  qfvector A, B;
  // Nothing is cut at the near limit: a line with one end behind the camera vanishes whole.
  if (!QFParticleDebug_Transform(rA, &A) || !QFParticleDebug_Transform(rB, &B)) return;
  const tQF2DCoordColZ Start = {A.X, A.Y, A.Z, ColourA};
  const tQF2DCoordColZ End = {B.X, B.Y, B.Z, ColourB};
  QF2D_PlotLine(&Start, &End, QF2D_PLOTSOLID);
}

void QFParticleDebug_DrawArrow(const qfvector& rFrom, const qfvector& rTo, uint32_t ColourFrom, uint32_t ColourTo,
                               const qfvector& rSide, float Size) {
  QFParticleDebug_DrawLine(rFrom, rTo, ColourFrom, ColourTo);
  const qfvector d = (rTo - rFrom) * Size;
  // With a unit rSide square to the shaft, a shaft of 10 and Size 0.3 start the barbs 3 back from
  // the tip and 0.9 to either side. An rSide along the shaft gives zero, and the barbs then lie on
  // it.
  const qfvector s = d.Cross(rSide) * Size;
  QFParticleDebug_DrawLine(rTo - d + s, rTo, ColourFrom, ColourTo);
  QFParticleDebug_DrawLine(rTo - d - s, rTo, ColourFrom, ColourTo);
}

void QFParticleDebug_DrawEmit(const tQFPolygon* pPolygons) {
  if (!pPolygons) return;
  for (int32_t i = 0; i < pPolygons->GetNumPolygons(); ++i) {
    const tQFPolygon::tPolygon* p = pPolygons->GetPolygon(i);
    if (!p) continue;
    const qfvector& P = p->GetPosition();
    const qfvector& E1 = p->GetEdge1();
    const qfvector& E2 = p->GetEdge2();
    const int32_t Edges = p->GetNumEdges();
    QFParticleDebug_DrawLine(P, P + E1, OVERLAY_EMIT, OVERLAY_EMIT);
    if (Edges >= 3) QFParticleDebug_DrawLine(P, P + E2, OVERLAY_EMIT, OVERLAY_EMIT);
    // The middle of the first edge, kept for a shape of fewer than three edges.
    qfvector Centre = P + E1 * 0.5f;
    if (Edges == 3) {
      QFParticleDebug_DrawLine(P + E1, P + E2, OVERLAY_EMIT, OVERLAY_EMIT);
      // The mean of the three corners P, P + E1 and P + E2.
      Centre = P + E1 * (1.0f / 3.0f) + E2 * (1.0f / 3.0f);
    } else if (Edges == 4) {
      QFParticleDebug_DrawLine(P + E1 + E2, P + E2, OVERLAY_EMIT, OVERLAY_EMIT);
      QFParticleDebug_DrawLine(P + E1 + E2, P + E1, OVERLAY_EMIT, OVERLAY_EMIT);
      Centre = P + E1 * 0.5f + E2 * 0.5f;
    }
    // A unit normal gives an arrow a fifth of the longer edge: edges of 10 and 4 give 2.
    const qfvector Tip = Centre + p->GetNormal() * (std::fmax(E1.Length(), E2.Length()) / 5.0f);
    const msmatrix& Axis = p->GetAxisMatrix();
    // Two arrows on one shaft, with their heads in different planes, so that a head still shows
    // when the other is seen edge on.
    QFParticleDebug_DrawArrow(Centre, Tip, OVERLAY_EMIT, OVERLAY_EMIT, OverlayColumn(Axis, 0), 0.3f);
    QFParticleDebug_DrawArrow(Centre, Tip, OVERLAY_EMIT, OVERLAY_EMIT, OverlayColumn(Axis, 1), 0.3f);
  }
}

void QFParticleDebug_DrawForce(tQFForce* pForce) {
  if (!pForce) return;
  const float Strength = pForce->GetStrength();
  const uint32_t Colour = Strength >= 0.0f ? OVERLAY_FORCE : OVERLAY_FORCE_BACK;
  const qfvector& Location = pForce->GetLocation();
  const qfvector Current = pForce->GetCurrentDirection();
  // A direction of no length has no arrows and no outline.
  if (Current.LengthSquared() > 0.0f) {
    const qfvector D = Current.Normalised();
    const qfvector A = OverlayUp(D).Cross(D);
    const qfvector B = A.Cross(D);
    // Uses the direction before normalising, so its own length shows too; a negative strength puts
    // the tip on the opposite side.
    const qfvector Tip = Location + Current * Strength;
    QFParticleDebug_DrawArrow(Location, Tip, OVERLAY_WHITE, Colour, A, 0.3f);
    QFParticleDebug_DrawArrow(Location, Tip, OVERLAY_WHITE, Colour, B, 0.3f);
  }
  // The outline follows the force's set direction, not the current one that turbulence turns, so
  // it holds still while the arrows sway.
  if (!(pForce->GetDirection().LengthSquared() > 0.0f)) return;
  const qfvector D2 = pForce->GetDirection().Normalised();
  const qfvector Side = OverlayUp(D2).Cross(D2);
  // Side and its cross product with D2 are square to each other and equally long, which makes the
  // outline a true circle or square.
  const qfvector V = Side.Cross(D2) * (0.25f * Strength);
  const qfvector U = Side * (0.25f * Strength);
  if (pForce->GetForceType() == tQFForce::FORCE_SPHERICAL) {
    // 32 chords of 128 units; the last runs from 3968 to 4096 and closes the ring.
    for (int32_t Theta = 0; Theta < 4096; Theta += 128) {
      const qfvector From = Location + U * QFTrig_Cos(Theta) + V * QFTrig_Sin(Theta);
      const qfvector To = Location + U * QFTrig_Cos(Theta + 128) + V * QFTrig_Sin(Theta + 128);
      QFParticleDebug_DrawLine(From, To, OVERLAY_FORCE, OVERLAY_FORCE);
    }
    return;
  }
  // Listed in order round the square, so joining neighbours draws its sides and no diagonal.
  const qfvector Corners[4] = {Location + V + U, Location - V + U, Location - V - U, Location + V - U};
  for (int32_t i = 0; i < 4; ++i) QFParticleDebug_DrawLine(Corners[i], Corners[(i + 1) % 4], OVERLAY_FORCE, OVERLAY_FORCE);
}

void QFParticleDebug_DrawPlane(const tQFPlane* pPlane, float HalfLength) {
  if (!pPlane) return;
  const int32_t Edges = pPlane->GetNumEdges();
  const qfvector& n = pPlane->GetNormal();
  qfvector A[tQFPlane::MAX_EDGES], B[tQFPlane::MAX_EDGES];
  bool ClosedA[tQFPlane::MAX_EDGES] = {}, ClosedB[tQFPlane::MAX_EDGES] = {};
  for (int32_t i = 0; i < Edges; ++i) {
    const qfvector& EdgeNormal = pPlane->GetEdgeNormal(i);
    // The point on both the plane and edge i, given unit normals square to each other; T then runs
    // along the edge.
    const qfvector C = EdgeNormal * pPlane->GetEdgeDistance(i) + n * pPlane->GetPlaneDistance();
    const qfvector T = EdgeNormal.Cross(n);
    A[i] = C + T * HalfLength;
    B[i] = C - T * HalfLength;
    // Takes each pair of edges once. Edge j may already be shortened by earlier pairs, and one
    // crossing trims both edges.
    for (int32_t j = 0; j < i; ++j) {
      const bool bAInside = pPlane->GetEdgeDistance(j, A[i]) > 0.0f;
      const bool bBInside = pPlane->GetEdgeDistance(j, B[i]) > 0.0f;
      // Both ends on the same side of edge j: it does not cut this edge.
      if (bAInside == bBInside) continue;
      const qfvector d = B[i] - A[i];
      const qfvector e = A[j] - B[j];
      const qfvector f = B[j] - A[i];
      const qfvector c1 = d.Cross(e);
      const qfvector c2 = f.Cross(e);
      const float Square = c1.LengthSquared();
      // Parallel edges have no crossing.
      if (!(Square > 0.0f)) continue;
      // Solves A[i] + d * s = B[j] + e * t; crossing both sides with e removes t. For d = (10, 0,
      // 0), e = (0, 10, 0) and f = (4, -5, 0), the Z parts are 100 and 40, so s = 0.4.
      const float s = c2.Dot(c1) / Square;
      if (!(s > 0.0f && s < 1.0f)) continue;
      const qfvector X = A[i] + d * s;
      // The end outside edge j moves to the crossing, and the inside end stays.
      if (bAInside) {
        B[i] = X;
        ClosedB[i] = true;
      } else {
        A[i] = X;
        ClosedA[i] = true;
      }
      // The same cut for edge j: if its A end is inside edge i, its B end is the one to move.
      if (pPlane->GetEdgeDistance(i, A[j]) > 0.0f) {
        B[j] = X;
        ClosedB[j] = true;
      } else {
        A[j] = X;
        ClosedA[j] = true;
      }
    }
  }
  for (int32_t i = 0; i < Edges; ++i) {
    if (ClosedA[i] && ClosedB[i]) {
      QFParticleDebug_DrawLine(A[i], B[i], OVERLAY_EDGE, OVERLAY_EDGE);
    } else {
      // An end that no other edge closed gets an arrowhead, showing that the edge runs on beyond
      // HalfLength.
      if (!ClosedA[i]) QFParticleDebug_DrawArrow(B[i], A[i], OVERLAY_EDGE, OVERLAY_EDGE, n, 0.1f);
      if (!ClosedB[i]) QFParticleDebug_DrawArrow(A[i], B[i], OVERLAY_EDGE, OVERLAY_EDGE, n, 0.1f);
    }
    const qfvector M = (A[i] + B[i]) * 0.5f;
    // Points to the side the edge normal faces, where the edge distance is positive, and is a
    // tenth of the drawn edge long.
    const qfvector Marker = M + pPlane->GetEdgeNormal(i) * (0.1f * (B[i] - A[i]).Length());
    QFParticleDebug_DrawArrow(M, Marker, OVERLAY_INSIDE, OVERLAY_INSIDE, n, 0.3f);
  }
}

#endif

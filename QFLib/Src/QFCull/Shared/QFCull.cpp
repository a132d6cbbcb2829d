// The current view frustum and the box, corner-box and sphere tests against
// it.
#include "QFCull/QFCull.h"

#include <cmath>

#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"

namespace {

// Decides whether a volume is outside, partly inside or wholly inside the view of the current
// camera. QFCull_BuildFrustumPlanes turns the camera's near-plane vectors into four corners, and
// QFCull_CreateFrustum makes six planes of them with normals pointing outwards. The tests bring a
// box or sphere into world space with an optional matrix and measure signed distances to those
// planes, negative meaning inside. They all share one static frustum, so their answers hold for
// the last camera it was built from.
enum { PLANE_LEFT = 0, PLANE_RIGHT = 1, PLANE_TOP = 2, PLANE_BOTTOM = 3, PLANE_NEAR = 4, PLANE_FAR = 5 };
constexpr int32_t NUM_FRUSTUM_PLANES = 6;
constexpr int32_t NUM_CORNERS = 8;
// Radii from here up are taken as they are: the matrix's scale is not
// carried through them.
constexpr float UNSCALED_RADIUS = 10000.0f;

// The frustum of the current camera; its planes are unset until the first
// camera with matrix updates is made current.
qfcullfrustum s_CurrentFrustum;

// A null matrix means that the volume is already in world space.
const msmatrix* OrIdentity(const msmatrix* pMatrix) { return pMatrix ? pMatrix : QFMatrix_GetUnity(); }

// The plane's pad holds its offset, so with a unit normal this is the true distance, positive on
// the outer side.
float Distance(const qfvector& rPlane, const qfvector& rPoint) { return rPlane.Dot(rPoint) + rPlane.pad; }

void SetPlane(qfvector& rPlane, const qfvector& rNormal, const qfvector& rThrough) {
  // The offset is chosen so that rThrough has distance 0: a normal of (0, 1, 0) through (0, 5, 0)
  // stores -5, and a point at Y = 7 is then 2 outside.
  rPlane = qfvector(rNormal.X, rNormal.Y, rNormal.Z, -rNormal.Dot(rThrough));
}

// A side plane through the eye, its normal the normalised cross product.
void SetSidePlane(qfvector& rPlane, const qfvector& rA, const qfvector& rB, const qfvector& rEye) {
  qfvector Normal = rA.Cross(rB);
  QFVector_Normalise(&Normal);
  SetPlane(rPlane, Normal, rEye);
}

// Column i of the matrix's rotation-scale part.
qfvector Column(const msmatrix& rM, int i) { return qfvector(rM.m44[0][i], rM.m44[1][i], rM.m44[2][i]); }

// The corner tests of a box: a plane with no corner inside culls at
// once; the volume is on screen when every plane has all its corners inside.
tQFCullResult TestCorners(const qfvector* pCorners) {
  const qfcullplanes& Planes = s_CurrentFrustum.Planes;
  int32_t WhollyInside = 0;
  for (int32_t Plane = 0; Plane < NUM_FRUSTUM_PLANES; ++Plane) {
    int32_t Inside = 0;
    for (int32_t i = 0; i < NUM_CORNERS; ++i)
      if (Distance(Planes.Normal[Plane], pCorners[i]) < 0.0f) ++Inside;
    // All corners must fail the same plane. A box that is out of view but straddles the planes
    // near a frustum edge is reported as scissored, so the test errs towards drawing. A corner
    // exactly on a plane counts as outside.
    if (Inside == 0) return QFCULL_CULLED;
    if (Inside == NUM_CORNERS) ++WhollyInside;
  }
  return WhollyInside == NUM_FRUSTUM_PLANES ? QFCULL_ONSCREEN : QFCULL_SCISSORED;
}

}  // namespace

void QFCull_BuildFrustumPlanes(const qfcamera* pCamera) {
  QFASSERTL(pCamera != nullptr, ASSERT_CONDITION, "pCamera");
  if (!pCamera) return;
  // These must be the sizes MSCamera_SetupScreenVectors divided by; multiplying the pixel steps by
  // them gives back the full edges of the near plane.
  const float Width = static_cast<float>(MSCamera_GetDisplayWidth());
  const float Height = static_cast<float>(MSCamera_GetDisplayHeight());
  frustuminfo Info;
  // The corners are relative to the eye, not world positions; QFCull_CreateFrustum adds the
  // location where it needs it.
  Info.TopLeft = pCamera->TopVector;
  Info.TopRight = Info.TopLeft + pCamera->RightVector * Width;
  Info.BotLeft = Info.TopLeft + pCamera->DownVector * Height;
  Info.BotRight = Info.BotLeft + pCamera->RightVector * Width;
  Info.NearScale = 0.0f;
  Info.FarScale = 0.0f;
  Info.pCullPlanes = &s_CurrentFrustum.Planes;
  Info.pCamera = pCamera;
  Info.pVert = s_CurrentFrustum.Vert;
  Info.GuardPlanes = 0;
  QFCull_CreateFrustum(&Info);
  s_CurrentFrustum.GuardBand = 0;
}

void QFCull_CreateFrustum(const frustuminfo* pInfo) {
  QFASSERTL(pInfo != nullptr, ASSERT_CONDITION, "pInfo");
  if (!pInfo || !pInfo->pCamera || !pInfo->pCullPlanes) return;
  const qfcamera& c = *pInfo->pCamera;
  qfvector* pPlanes = pInfo->pCullPlanes->Normal;
  // Any near-plane corner fixes this plane, since they all lie at the same depth.
  SetPlane(pPlanes[PLANE_NEAR], -c.Direction, c.Location + pInfo->TopRight);
  SetPlane(pPlanes[PLANE_FAR], c.Direction, c.Location + c.Direction * c.FarPlane);
  // The order of the two corners in each cross product makes the normal point out of the view.
  // Swapping a pair would turn that plane round, and what is visible would be culled.
  SetSidePlane(pPlanes[PLANE_LEFT], pInfo->TopLeft, pInfo->BotLeft, c.Location);
  SetSidePlane(pPlanes[PLANE_RIGHT], pInfo->BotRight, pInfo->TopRight, c.Location);
  SetSidePlane(pPlanes[PLANE_TOP], pInfo->TopRight, pInfo->TopLeft, c.Location);
  SetSidePlane(pPlanes[PLANE_BOTTOM], pInfo->BotLeft, pInfo->BotRight, c.Location);
  for (int32_t i = 0; i < NUM_FRUSTUM_PLANES; ++i) {
    const qfvector& n = pPlanes[i];
    const int32_t Bits = (n.Z > 0.0f ? 1 : 0) | (n.Y > 0.0f ? 2 : 0) | (n.X > 0.0f ? 4 : 0);
    // A set bit marks a normal component that is not positive, with Z in bit 0, Y in bit 1 and X
    // in bit 2. A normal of (1, 0, 0) has Bits = 4 and stores 3.
    pInfo->pCullPlanes->NVertex[i] = ~Bits & 7;
  }
}

// The pointer leads to the live planes, which change whenever a camera with matrix updates is made
// current.
qfcullplanes* QFCull_GetScreenPlanes() { return &s_CurrentFrustum.Planes; }

tQFCullResult QFCull_BoxInFrustum(const msmatrix* pWM, const tQFCullBox* pBox, int32_t) {
  QFASSERTL(pBox != nullptr, ASSERT_CONDITION, "pBox");
  if (!pBox) return QFCULL_UNDEFINED;
  const msmatrix& M = *OrIdentity(pWM);
  // Three scaled columns and seven additions instead of eight transforms.
  const qfvector ax = Column(M, 0) * (pBox->m_Max.X - pBox->m_Min.X);
  const qfvector ay = Column(M, 1) * (pBox->m_Max.Y - pBox->m_Min.Y);
  const qfvector az = Column(M, 2) * (pBox->m_Max.Z - pBox->m_Min.Z);
  qfvector Corners[NUM_CORNERS];
  // Only this corner goes through the full matrix. The others add edge vectors, which translation
  // does not affect.
  QFVector_TransformCoord(&Corners[0], &pBox->m_Min, &M);
  Corners[1] = Corners[0] + ax;
  Corners[2] = Corners[0] + ay;
  Corners[3] = Corners[2] + ax;
  Corners[4] = Corners[0] + az;
  // In the corner index bit 0 stands for maximum X, bit 1 for maximum Y and bit 2 for maximum Z,
  // so corner 5 is corner 1 moved along Z.
  Corners[5] = Corners[1] + az;
  Corners[6] = Corners[2] + az;
  Corners[7] = Corners[3] + az;
  return TestCorners(Corners);
}

tQFCullResult QFCull_NAABoxInFrustum(const msmatrix* pWM, const tQFCullBoxNAA* pBox, int32_t) {
  QFASSERTL(pBox != nullptr, ASSERT_CONDITION, "pBox");
  if (!pBox) return QFCULL_UNDEFINED;
  const msmatrix* pM = OrIdentity(pWM);
  // The identity is recognised by its address. A separate matrix with the same values takes the
  // slower path below to the same corners.
  if (pM == QFMatrix_GetUnity()) return TestCorners(pBox->m_Vertex);
  qfvector Corners[NUM_CORNERS];
  for (int32_t i = 0; i < NUM_CORNERS; ++i) QFVector_TransformCoord(&Corners[i], &pBox->m_Vertex[i], pM);
  return TestCorners(Corners);
}

tQFCullResult QFCull_SphereInFrustum(const msmatrix* pWM, const tQFCullSphere* pSphere, int32_t) {
  QFASSERTL(pSphere != nullptr, ASSERT_CONDITION, "pSphere");
  if (!pSphere) return QFCULL_UNDEFINED;
  const msmatrix* pM = OrIdentity(pWM);
  const bool bIdentity = pM == QFMatrix_GetUnity();
  qfvector Centre = pSphere->m_Centre;
  if (!bIdentity) QFVector_TransformCoord(&Centre, &pSphere->m_Centre, pM);
  float Radius = pSphere->m_Radius;
  if (!bIdentity && Radius < UNSCALED_RADIUS) {
    // A point at the radius's distance along the diagonal, through the matrix.
    const float k = std::sqrt(Radius * Radius / 3.0f);
    const qfvector Offset = pSphere->m_Centre + qfvector(k, k, k);
    qfvector q;
    QFVector_TransformCoord(&q, &Offset, pM);
    // Subtracting the transformed centre removes the translation and leaves only the scaled
    // length.
    Radius = (q - Centre).Length();
  }
  const qfcullplanes& Planes = s_CurrentFrustum.Planes;
  int32_t WhollyInside = 0;
  for (int32_t Plane = 0; Plane < NUM_FRUSTUM_PLANES; ++Plane) {
    const float d = Distance(Planes.Normal[Plane], Centre);
    // Being beyond a single plane by more than the radius is enough to cull. With a radius of 2, a
    // distance of 3 culls, -3 is wholly inside, and anything from -2 to 2 cuts the plane.
    if (d > Radius) return QFCULL_CULLED;
    if (d < -Radius) ++WhollyInside;
  }
  return WhollyInside == NUM_FRUSTUM_PLANES ? QFCULL_ONSCREEN : QFCULL_SCISSORED;
}

float tQFCullBox::GetMaxBound() const {
  const qfvector Extent = m_Max - m_Min;
  // The longest side of the box, not its diagonal: from (0, 0, 0) to (2, 5, 3) it is 5.
  float Max = Extent.X;
  if (Extent.Y > Max) Max = Extent.Y;
  if (Extent.Z > Max) Max = Extent.Z;
  return Max;
}

void tQFCullBox::GetRotatedCullBox(const msmatrix* pWorldMatrix, qfvector* pVertices) const {
  QFASSERTF(QFDebug_IsValidPointer(pWorldMatrix), "Invalid Pointer '%s' = 0x%08X", "pWorldMatrix",
            QFDebug_PointerLow32(pWorldMatrix));
  QFASSERTF(QFDebug_IsValidPointer(pVertices), "Invalid Pointer '%s' = 0x%08X", "pVertices",
            QFDebug_PointerLow32(pVertices));
  // Unlike in the frustum tests, a null matrix does not stand for the identity here; pVertices is
  // left unwritten.
  if (!QFDebug_IsValidPointer(pWorldMatrix) || !QFDebug_IsValidPointer(pVertices)) return;
  for (int32_t i = 0; i < NUM_CORNERS; ++i) {
    // pVertices needs room for 8 corners, numbered as in QFCull_BoxInFrustum: i = 5 takes maximum
    // X, minimum Y and maximum Z.
    const qfvector Corner((i & 1) ? m_Max.X : m_Min.X, (i & 2) ? m_Max.Y : m_Min.Y, (i & 4) ? m_Max.Z : m_Min.Z);
    QFVector_TransformCoord(&pVertices[i], &Corner, pWorldMatrix);
  }
}

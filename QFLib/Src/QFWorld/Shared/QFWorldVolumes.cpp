// Cull volumes: a box, a sphere and a box-shaped region seen through its
// portals.  Each decides whether its container is drawn and draws nothing.
#include <cstring>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFWorld/QFWorld.h"
#include "XQMem/XQMem.h"

namespace {

const char* const kFile = "QFWorldVolumes";
constexpr int32_t CLAIM_VOLUME = XQMEM_NORMAL | XQMem_Align(16);
// Zero fill matters for the portal and buffer arrays: a pointer not yet claimed reads as null when
// a failed load releases them.
constexpr int32_t CLAIM_ZERO_VECTORS = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(16);
// Corners of room that the clip buffers keep beyond the largest portal.
constexpr int32_t CLIP_SPARE = 6;

// The comma expression runs each GetAssetType during static initialisation. Each call constructs
// that type's static tType, whose constructor registers it with the asset pool. Without this a
// type would register only when something first asked for it.
[[maybe_unused]] const bool s_bRegistered = (tQFWorldAPI_BoundingBox::GetAssetType(),
                                             tQFWorldAPI_BoundingSphere::GetAssetType(),
                                             tQFWorldAPI_BBXPortal::GetAssetType(), true);

// Reads three floats in file order and sets the fourth component to 0. rOut is written only after
// the whole read has succeeded.
bool ReadVector(tQFAssetFile& rFile, qfvector& rOut) {
  float V[3];
  if (!rFile.Get32s(V, 3)) return false;
  rOut = qfvector(V[0], V[1], V[2], 0.0f);
  return true;
}

// Takes the plane's constant from pad. For the screen planes a negative result is the inner side:
// plane (1, 0, 0) with pad -5 and point (3, 0, 0) give -2.
float PlaneDistance(const qfvector& rPlane, const qfvector& rPoint) {
  return rPlane.X * rPoint.X + rPlane.Y * rPoint.Y + rPlane.Z * rPoint.Z + rPlane.pad;
}

}  // namespace

// ---------------------------------------------------------------------------
// The box
// ---------------------------------------------------------------------------
tQFWorldAPI_BoundingBox::tType::tType() : tQFAsset::tType(TypeID, "BoundingBoX") {
  tQFAssetPool::RegisterAssetType(*this);
}

tQFAsset* tQFWorldAPI_BoundingBox::tType::DoCreate(const char* pName) {
  return new (CLAIM_VOLUME, __LINE__, kFile) tQFWorldAPI_BoundingBox(pName);
}

tQFAsset::tType* tQFWorldAPI_BoundingBox::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

void tQFWorldAPI_BoundingBox::Initialise() {}

tQFWorldAPI_BoundingBox::tQFWorldAPI_BoundingBox(const char* pName)
    : tQFWorldCullVolume(pName), m_Result(QFCULL_UNDEFINED) {
  m_Box.m_Min = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  m_Box.m_Max = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
}

// The record needs 24 bytes: two corners of three 4-byte floats, minimum first.
bool tQFWorldAPI_BoundingBox::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t) {
  if (DataSize < 24) return false;
  return ReadVector(rFile, m_Box.m_Min) && ReadVector(rFile, m_Box.m_Max);
}

// Ignores the parent's result and the camera, so the box is tested afresh on each call, and keeps
// the answer in m_Result.
tQFCullResult tQFWorldAPI_BoundingBox::IsVisible(tQFCullResult, qfcamera*) {
  m_Result = QFCull_BoxInFrustum(&m_Matrix, &m_Box, 1);
  return m_Result;
}

// ---------------------------------------------------------------------------
// The sphere
// ---------------------------------------------------------------------------
tQFWorldAPI_BoundingSphere::tType::tType() : tQFAsset::tType(TypeID, "BoundingSphere") {
  tQFAssetPool::RegisterAssetType(*this);
}

tQFAsset* tQFWorldAPI_BoundingSphere::tType::DoCreate(const char* pName) {
  return new (CLAIM_VOLUME, __LINE__, kFile) tQFWorldAPI_BoundingSphere(pName);
}

tQFAsset::tType* tQFWorldAPI_BoundingSphere::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

void tQFWorldAPI_BoundingSphere::Initialise() {}

tQFWorldAPI_BoundingSphere::tQFWorldAPI_BoundingSphere(const char* pName)
    : tQFWorldCullVolume(pName) {
  m_Sphere.m_Centre = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  m_Sphere.m_Radius = 0.0f;
}

// The record needs 16 bytes: three floats of centre, then the radius. The && keeps the reads in
// that order.
bool tQFWorldAPI_BoundingSphere::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t) {
  if (DataSize < 16) return false;
  return ReadVector(rFile, m_Sphere.m_Centre) && rFile.Get32(&m_Sphere.m_Radius);
}

tQFCullResult tQFWorldAPI_BoundingSphere::IsVisible(tQFCullResult, qfcamera*) {
  return QFCull_SphereInFrustum(&m_Matrix, &m_Sphere, 0);
}

// ---------------------------------------------------------------------------
// The portal region
// ---------------------------------------------------------------------------
constinit int32_t tQFWorldAPI_BBXPortal::m_MaxPortalSize = 0;
constinit int32_t tQFWorldAPI_BBXPortal::m_MaxNumPortals = 0;
// Scratch space shared by all portal regions: m_MaxNumPortals buffers, each with room for
// m_MaxPortalSize + CLIP_SPARE corners, and one work area of the same size. IsVisible overwrites
// them on each call, so two calls must not overlap.
constinit qfvector** tQFWorldAPI_BBXPortal::m_WorldSpaceVerts = nullptr;
constinit qfvector* tQFWorldAPI_BBXPortal::m_ClipNGonWorkArea = nullptr;

tQFWorldAPI_BBXPortal::tType::tType() : tQFAsset::tType(TypeID, "Portal") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tQFWorldAPI_BBXPortal::tType::DoCreate(const char* pName) {
  return new (CLAIM_VOLUME, __LINE__, kFile) tQFWorldAPI_BBXPortal(pName);
}

tQFAsset::tType* tQFWorldAPI_BBXPortal::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

void tQFWorldAPI_BBXPortal::Initialise() {}

tQFWorldAPI_BBXPortal::tQFWorldAPI_BBXPortal(const char* pName)
    : tQFWorldCullVolume(pName), m_NumPortals(0), m_pPortals(nullptr) {
  m_Box.m_Min = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  m_Box.m_Max = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
}

// Frees only this region's own portals. The scratch buffers serve other regions too and stay until
// ReleaseSharedBuffers.
tQFWorldAPI_BBXPortal::~tQFWorldAPI_BBXPortal() { ReleasePortals(); }

namespace {

// Count covers only entries whose corners were claimed. The corners go first, because their
// pointers live in the array that is released last.
void ReleasePortalArray(tQFWorldAPI_BBXPortal::tPortal* pPortals, int32_t Count) {
  if (!pPortals) return;
  for (int32_t i = 0; i < Count; ++i) tXQMem::Release(pPortals[i].m_pVertices);
  tXQMem::Release(pPortals);
}

// pBuffers must have been zero-filled when claimed: after a failed claim in StartLoad, the entries
// past the failure are still null rather than garbage.
void ReleaseBuffers(qfvector** pBuffers, int32_t Count, qfvector* pWorkArea) {
  if (pBuffers) {
    for (int32_t i = 0; i < Count; ++i) tXQMem::Release(pBuffers[i]);
    tXQMem::Release(pBuffers);
  }
  tXQMem::Release(pWorkArea);
}

}  // namespace

// Clearing the pointer and count lets this run again, as when the destructor follows a reload,
// without releasing anything twice.
void tQFWorldAPI_BBXPortal::ReleasePortals() {
  ReleasePortalArray(m_pPortals, m_NumPortals);
  m_pPortals = nullptr;
  m_NumPortals = 0;
}

// Zeroing both maxima makes the next load that keeps a portal claim new buffers. Until then,
// regions with portals fall back to the result of their box test.
void tQFWorldAPI_BBXPortal::ReleaseSharedBuffers() {
  ReleaseBuffers(m_WorldSpaceVerts, m_MaxNumPortals, m_ClipNGonWorkArea);
  m_WorldSpaceVerts = nullptr;
  m_ClipNGonWorkArea = nullptr;
  m_MaxNumPortals = 0;
  m_MaxPortalSize = 0;
}

// Reads a 28-byte header (six floats and a portal count), then for each portal a 4-byte corner
// count and 12 bytes per corner. Everything is built in locals and the members are replaced at the
// very end, so a failed load leaves the region as it was.
bool tQFWorldAPI_BBXPortal::StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t) {
  tQFCullBox Box;
  int32_t NumPortals = 0;
  if (DataSize < 28 || !ReadVector(rFile, Box.m_Min) || !ReadVector(rFile, Box.m_Max) || !rFile.Get32(&NumPortals))
    return false;
  int32_t Remaining = DataSize - 28;
  // Each portal takes at least the 4 bytes of its corner count, which bounds the count before
  // memory is claimed for it. With DataSize 76, 48 bytes remain and at most 12 portals are
  // accepted.
  if (NumPortals < 0 || NumPortals > Remaining / 4) {
    QFASSERTF(false, "Portal <%s>: %d portals do not fit its record", GetName(), NumPortals);
    return false;
  }
  tPortal* pPortals = nullptr;
  if (NumPortals > 0) {
    pPortals = static_cast<tPortal*>(
        tXQMem::Claim(NumPortals * static_cast<int32_t>(sizeof(tPortal)), CLAIM_ZERO_VECTORS, __LINE__, kFile));
    if (!pPortals) return false;
  }
  int32_t Kept = 0;
  // Starts from the shared maximum, so the buffers can grow but never shrink here.
  int32_t MaxSize = m_MaxPortalSize;
  bool bOk = true;
  for (int32_t i = 0; i < NumPortals && bOk; ++i) {
    int32_t NumVertices = 0;
    bOk = rFile.Get32(&NumVertices);
    Remaining -= 4;
    if (!bOk) break;
    if (NumVertices < 0 || NumVertices > Remaining / 12) {
      QFASSERTF(false, "Portal <%s>: portal %d's %d corners do not fit its record", GetName(), i, NumVertices);
      bOk = false;
      break;
    }
    Remaining -= NumVertices * 12;
    if (NumVertices < 3) {
      // Fewer than three corners make no plane: read past and leave it out.
      QFASSERTF(false, "Portal <%s>: portal %d has %d corners and is left out", GetName(), i, NumVertices);
      bOk = rFile.Skip(NumVertices * 12);
      continue;
    }
    // Kept trails i once a portal is left out, so the kept portals stay contiguous.
    tPortal& rPortal = pPortals[Kept];
    rPortal.m_pVertices = static_cast<qfvector*>(
        tXQMem::Claim(NumVertices * static_cast<int32_t>(sizeof(qfvector)), CLAIM_ZERO_VECTORS, __LINE__, kFile));
    if (!rPortal.m_pVertices) {
      bOk = false;
      break;
    }
    rPortal.m_NumVertices = NumVertices;
    // Counted before its corners are read, so that a failed read still gets this corner array
    // released.
    ++Kept;
    for (int32_t v = 0; v < NumVertices && bOk; ++v) bOk = ReadVector(rFile, rPortal.m_pVertices[v]);
    if (!bOk) break;
    if (NumVertices > MaxSize) MaxSize = NumVertices;
    // The plane through the first three corners.
    const qfvector* pV = rPortal.m_pVertices;
    qfvector A, B, Normal;
    // Both edges start or end at the middle corner. The order of the corners decides which side is
    // the front: swapping the first and third swaps A and B and flips the normal.
    QFVector_Sub(&A, &pV[1], &pV[0]);
    QFVector_Sub(&B, &pV[1], &pV[2]);
    QFVector_Normalise(&A);
    QFVector_Normalise(&B);
    QFVector_Cross(&Normal, &A, &B);
    if (QFVector_NormaliseLength(&Normal) > 0.0f) {
      rPortal.m_Plane.Normal = qfvector(Normal.X, Normal.Y, Normal.Z, 0.0f);
      // Makes the plane pass through the first corner. Normal (0, 0, -1) and corner (0, 0, 5) give
      // D = 5, so a camera at z = 3 scores 2 and is in front.
      rPortal.m_Plane.D = -QFVector_Dot(&Normal, &pV[0]);
    } else {
      // Repeated or collinear corners: a plane that nothing is in front of.
      rPortal.m_Plane.Normal = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
      // With a zero normal the facing test in IsVisible gives -1 for any camera position, so the
      // portal is skipped.
      rPortal.m_Plane.D = -1.0f;
    }
  }
  if (!bOk) {
    ReleasePortalArray(pPortals, Kept);
    return false;
  }
  // The shared buffers grow with the largest region loaded; the new ones take
  // effect only when every claim succeeded.
  const int32_t MaxNum = Kept > m_MaxNumPortals ? Kept : m_MaxNumPortals;
  // Either maximum growing replaces the whole set. With room for 4 portals of 8 corners, loading 2
  // portals of 10 claims 4 buffers of 16 corners, so regions loaded earlier still fit.
  if (MaxNum > m_MaxNumPortals || MaxSize > m_MaxPortalSize) {
    const int32_t Corners = MaxSize + CLIP_SPARE;
    const int32_t Bytes = Corners * static_cast<int32_t>(sizeof(qfvector));
    qfvector** pBuffers = static_cast<qfvector**>(
        tXQMem::Claim(MaxNum * static_cast<int32_t>(sizeof(qfvector*)), XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__,
                      kFile));
    qfvector* pWorkArea = static_cast<qfvector*>(tXQMem::Claim(Bytes, CLAIM_ZERO_VECTORS, __LINE__, kFile));
    bool bClaimed = pBuffers && pWorkArea;
    for (int32_t i = 0; bClaimed && i < MaxNum; ++i) {
      pBuffers[i] = static_cast<qfvector*>(tXQMem::Claim(Bytes, CLAIM_ZERO_VECTORS, __LINE__, kFile));
      bClaimed = pBuffers[i] != nullptr;
    }
    if (!bClaimed) {
      ReleaseBuffers(pBuffers, pBuffers ? MaxNum : 0, pWorkArea);
      ReleasePortalArray(pPortals, Kept);
      return false;
    }
    // Must run before m_MaxNumPortals changes, since the old count says how many old buffers there
    // are.
    ReleaseBuffers(m_WorldSpaceVerts, m_MaxNumPortals, m_ClipNGonWorkArea);
    m_WorldSpaceVerts = pBuffers;
    m_ClipNGonWorkArea = pWorkArea;
    m_MaxNumPortals = MaxNum;
    m_MaxPortalSize = MaxSize;
  }
  // Nothing can fail from here on, so the previous portals can go.
  ReleasePortals();
  m_Box = Box;
  m_pPortals = pPortals;
  m_NumPortals = Kept;
  return true;
}

// Moves the camera position into the region's space and tests it against the box, faces included.
// rLocal is set even when the answer is false, because IsVisible needs it for the facing tests.
bool tQFWorldAPI_BBXPortal::CameraInBox(const qfvector& rPosition, qfvector& rLocal) const {
  const msmatrix& M = m_Matrix;
  // Ones on the diagonal and zeros in these three elements are taken to mean an identity matrix,
  // which saves the inversion.
  if (M.m44[0][0] == 1.0f && M.m44[1][1] == 1.0f && M.m44[2][2] == 1.0f && M.m44[0][3] == 0.0f &&
      M.m44[1][3] == 0.0f && M.m44[2][3] == 0.0f) {
    rLocal = rPosition;
  } else {
    msmatrix Inverse(*QFMatrix_GetUnity());
    QFMatrix_Invert(&Inverse, &M);
    QFVector_TransformCoord(&rLocal, &rPosition, &Inverse);
  }
  return rLocal.X >= m_Box.m_Min.X && rLocal.X <= m_Box.m_Max.X && rLocal.Y >= m_Box.m_Min.Y &&
         rLocal.Y <= m_Box.m_Max.Y && rLocal.Z >= m_Box.m_Min.Z && rLocal.Z <= m_Box.m_Max.Z;
}

// Ratio is negative, hence the subtraction. Distances DC = -2 and DN = 6 give -2 / 8 = -0.25, so
// the new point lies a quarter of the way from rA to rB, where the distance is 0.
void tQFWorldAPI_BBXPortal::ClipLine(qfvector& rNew, const qfvector& rA, const qfvector& rB, float Ratio) {
  rNew = qfvector(rA.X - Ratio * (rB.X - rA.X), rA.Y - Ratio * (rB.Y - rA.Y), rA.Z - Ratio * (rB.Z - rA.Z), 0.0f);
}

// Clips the polygon against one plane after another and returns true if something is left.
// pVertices and rCount are overwritten with the clipped polygon, so the caller must pass a copy it
// can lose.
bool tQFWorldAPI_BBXPortal::ClipNGon(qfvector* pVertices, qfvector* pWorkArea, int32_t& rCount) {
  const qfcullplanes* pPlanes = QFCull_GetScreenPlanes();
  // Cutting a convex polygon by a plane adds at most one corner, so five planes add at most five
  // and CLIP_SPARE covers them.
  const int32_t Capacity = m_MaxPortalSize + CLIP_SPARE;
  static const int32_t s_Planes[] = {0, 1, 2, 3, 5};  // the near plane is left out
  for (int32_t Plane : s_Planes) {
    const qfvector& rPlane = pPlanes->Normal[Plane];
    int32_t Out = 0;
    for (int32_t i = 0; i < rCount; ++i) {
      const qfvector& rCur = pVertices[i];
      const qfvector& rNext = pVertices[i + 1 < rCount ? i + 1 : 0];
      const float DC = PlaneDistance(rPlane, rCur);
      const float DN = PlaneDistance(rPlane, rNext);
      const bool bEmitCurrent = (DC <= 0.0f && DN <= 0.0f) || DC < 0.0f;
      // Only strictly opposite signs count as a crossing, so DN - DC is never zero in the division
      // below.
      const bool bEmitCross = (DC < 0.0f && DN > 0.0f) || (DC > 0.0f && DN < 0.0f);
      // A polygon that would need more corners than the buffers hold (a
      // concave one) counts as visible: drawing too much is safe.
      if (Out + (bEmitCurrent ? 1 : 0) + (bEmitCross ? 1 : 0) > Capacity) return true;
      if (bEmitCurrent) pWorkArea[Out++] = rCur;
      if (bEmitCross) ClipLine(pWorkArea[Out++], rCur, rNext, DC / (DN - DC));
    }
    // Fewer than three corners enclose no area, so nothing of the portal shows.
    if (Out < 3) return false;
    // The next plane must clip this plane's output, so it goes back into pVertices.
    std::memcpy(static_cast<void*>(pVertices), pWorkArea, static_cast<size_t>(Out) * sizeof(qfvector));
    rCount = Out;
  }
  return true;
}

// A camera inside the box sees the region at once. Otherwise the box is tested, then the portals
// facing the camera: a first pass looks for a corner inside the view, and a second, costlier pass
// clips the polygons. A region without portals is culled when seen from outside.
tQFCullResult tQFWorldAPI_BBXPortal::IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) {
  qfvector Local(0.0f, 0.0f, 0.0f, 0.0f);
  if (pCamera && CameraInBox(pCamera->Location, Local)) return QFCULL_SCISSORED;
  tQFCullResult Result = QFCULL_ONSCREEN;
  // A parent wholly on screen makes the box test needless.
  if (ParentResult != QFCULL_ONSCREEN) {
    Result = QFCull_BoxInFrustum(&m_Matrix, &m_Box, 0);
    if (Result == QFCULL_CULLED) return Result;
  }
  // Buffers that do not cover this region (never after its own load) make
  // it visible rather than be overrun.
  if (m_NumPortals > 0 && (!m_WorldSpaceVerts || !m_ClipNGonWorkArea || m_NumPortals > m_MaxNumPortals))
    return Result;
  const qfcullplanes* pPlanes = QFCull_GetScreenPlanes();
  for (int32_t i = 0; i < m_NumPortals; ++i) {
    tPortal& rPortal = m_pPortals[i];
    // The shared maximum can be smaller than this portal if the buffers were released and claimed
    // again for smaller regions.
    if (rPortal.m_NumVertices > m_MaxPortalSize) return Result;
    // Portal planes are in the region's own space, so the local camera position is used. A camera
    // exactly on the plane counts as in front. The flag is kept for the second pass.
    rPortal.m_Visible = QFVector_Dot(&rPortal.m_Plane.Normal, &Local) + rPortal.m_Plane.D >= 0.0f ? 1u : 0u;
    if (!rPortal.m_Visible) continue;
    qfvector* pWorld = m_WorldSpaceVerts[i];
    for (int32_t v = 0; v < rPortal.m_NumVertices; ++v) {
      QFVector_TransformCoord(&pWorld[v], &rPortal.m_pVertices[v], &m_Matrix);
      bool bInside = true;
      for (int32_t Plane = 0; Plane < 6 && bInside; ++Plane)
        bInside = PlaneDistance(pPlanes->Normal[Plane], pWorld[v]) < 0.0f;
      // One corner strictly inside all six planes proves the portal visible, without clipping.
      if (bInside) return Result;
    }
  }
  for (int32_t i = 0; i < m_NumPortals; ++i) {
    tPortal& rPortal = m_pPortals[i];
    if (!rPortal.m_Visible) continue;
    int32_t Count = rPortal.m_NumVertices;
    // A portal can cross the view with all its corners outside, for example when it is larger than
    // the screen, so it must be clipped. Count is a copy because ClipNGon changes it.
    if (ClipNGon(m_WorldSpaceVerts[i], m_ClipNGonWorkArea, Count)) return Result;
  }
  return QFCULL_CULLED;
}

// View-frustum culling.  Making a camera current (QFCamera_SetCurrent)
// builds the six planes of its view frustum in world space; scene nodes,
// models, particle emitters and lights then ask where their bounding volume
// lies:
//
//   tQFCullBox Box;                       // local space
//   Box.m_Min = qfvector(-1.0f, -1.0f, -1.0f);
//   Box.m_Max = qfvector(1.0f, 1.0f, 1.0f);
//   switch (QFCull_BoxInFrustum(&WorldMatrix, &Box, 0)) {
//     case QFCULL_CULLED: return;         // wholly outside: draw nothing
//     case QFCULL_ONSCREEN: ...           // wholly inside
//     default: ...                        // crosses the frustum
//   }
//
// A plane is a qfvector whose X, Y, Z are the unit normal pointing out of the
// frustum and whose W is the offset: the signed distance of p is
// Normal·p + W, positive outside.  A corner counts as inside a plane only at
// a negative distance.  Planes: 0 left, 1 right, 2 top, 3 bottom, 4 near,
// 5 far; 6-9 are kept for guard planes, which nothing here builds, so the
// guard flag of the tests never changes their answer.
//
// A null world matrix is taken as the identity.  Main thread only.
#pragma once

#include <cstdint>

#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

struct qfcamera;

// Bits of a culling answer.
enum tQFCullResult : int32_t {
  QFCULL_UNDEFINED = 0,
  QFCULL_CULLED = 1,       // wholly outside
  QFCULL_SCISSORED = 2,    // crosses the frustum
  QFCULL_UNSCISSORED = 4,  // crosses it inside a guard band (never produced: no guard band is built)
  QFCULL_ONSCREEN = 8,     // wholly inside
};

// An axis-aligned box in its owner's local space.  Its corners are numbered
// by bits: bit 1 takes the maximum along x, bit 2 along y, bit 4 along z
// (corner 0 is m_Min, corner 7 m_Max).
class tQFCullBox {
 public:
  tQFCullBox() {}
  tQFCullBox(const tQFCullBox& rOther) : m_Min(rOther.m_Min), m_Max(rOther.m_Max) {}
  tQFCullBox& operator=(const tQFCullBox& rOther) = default;

  // The largest of the three extents.
  float GetMaxBound() const;
  // Writes the eight corners under the matrix, in corner order.  A pointer
  // that is null, all ones or the heap's fill of fresh memory is reported
  // ("Invalid Pointer '%s' = 0x%08X") and nothing is written.
  void GetRotatedCullBox(const msmatrix* pWorldMatrix, qfvector* pVertices) const;

  qfvector m_Min;
  qfvector m_Max;
};

// A box given by its eight corners (any order).
class tQFCullBoxNAA {
 public:
  qfvector m_Vertex[8];
};

class tQFCullSphere {
 public:
  tQFCullSphere() {}
  tQFCullSphere(const tQFCullSphere& rOther) = default;
  tQFCullSphere& operator=(const tQFCullSphere& rOther) = default;

  qfvector m_Centre;
  float m_Radius;
};

// The planes of a frustum.  NVertex[i] is the box corner lying furthest
// inside along plane i's normal, numbered with x in bit 4 and z in bit 1 (the
// reverse of the box corner order above); the tests here test all corners and
// never read it.
struct qfcullplanes {
  qfcullplanes() {}
  qfvector Normal[10];
  int32_t NVertex[10];
};

struct qfcullfrustum {
  qfcullfrustum() {}
  qfcullplanes Planes;
  qfvector Vert[16];  // not written here
  int32_t GuardBand;  // 0: no guard planes
};

// A request to build planes: vectors from the eye to the four corners of the
// near-plane rectangle, the camera (Location, Direction and FarPlane are
// read) and where the planes go.  GuardPlanes 0 builds the six frustum planes
// into entries 0-5; nothing here builds guard planes.
struct frustuminfo {
  frustuminfo() {}
  qfvector TopLeft;
  qfvector TopRight;
  qfvector BotLeft;
  qfvector BotRight;
  float NearScale;  // not used by the build
  float FarScale;   // not used by the build
  qfcullplanes* pCullPlanes;
  const qfcamera* pCamera;
  qfvector* pVert;
  int32_t GuardPlanes;
};

// Rebuilds the current frustum from a camera whose screen vectors are up to
// date (QFCamera_SetCurrent calls it).
void QFCull_BuildFrustumPlanes(const qfcamera* pCamera);
// Builds planes from a request.
void QFCull_CreateFrustum(const frustuminfo* pInfo);
// The planes of the current frustum (unset until a camera is first made
// current).
qfcullplanes* QFCull_GetScreenPlanes();

// Where a volume lies, placed by the world matrix.  The tests stop at the
// first plane that rejects the volume.
tQFCullResult QFCull_BoxInFrustum(const msmatrix* pWM, const tQFCullBox* pBox, int32_t GuardPlanes);
// The corners are transformed unless the matrix is the shared identity
// (QFMatrix_GetUnity, recognised by address).
tQFCullResult QFCull_NAABoxInFrustum(const msmatrix* pWM, const tQFCullBoxNAA* pBox, int32_t GuardPlanes);
// A radius below 10,000 is carried through the matrix's scale; a larger one,
// or any under the shared identity, is taken as it is.
tQFCullResult QFCull_SphereInFrustum(const msmatrix* pWM, const tQFCullSphere* pSphere, int32_t GuardPlanes);

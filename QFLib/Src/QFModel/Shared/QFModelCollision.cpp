// Collision triangles from a mesh's primitives, and the renumbering of the
// model's spatial index to the triangles kept.
#include <cmath>
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFModel/QFModel.h"
#include "QFModelInternal.h"
#include "XQMem/XQMem.h"

namespace {
// Builds collision triangles with their planes from the points of a mesh's primitives, and records
// which offered triangles were kept so that the model's tRTree can be renumbered. For each mesh
// the order is CollisionInit, then CollisionPrimInit and a run of CollisionAddPoint per primitive,
// then CollisionEnd. The model's own CollisionInit comes last, since it uses up the remap tables.
// The primitive in progress is held in thread-local variables, not in the mesh, so a thread must
// finish one primitive before it starts another.
constexpr const char* kFile = "QFModelCollision";

// The build state of the mesh being built.  Models may load on the loading
// and the main thread at once, so each thread has its own.
thread_local int32_t s_PrimType = 0;
// Points held so far, up to 2. In a strip it goes on counting past 2, because its parity picks the
// slot to overwrite.
thread_local int32_t s_Index = 0;
thread_local qfvector s_LastTwo[2];

void Free(void* p) { QFModel_Free(p); }
}  // namespace

// The normal is (c - a) x (b - a), so the corner order decides its side: a (0,0,0), b (1,0,0), c
// (0,1,0) gives (0,0,-1). Points P on the plane satisfy P . m_Normal = m_D.
void tQFModel::tCollision::tPoly::Init(const qfvector& a, const qfvector& b, const qfvector& c) {
  m_pVert[0] = a;
  m_pVert[1] = b;
  m_pVert[2] = c;
  const qfvector e1(b.X - a.X, b.Y - a.Y, b.Z - a.Z, 0.0f);
  const qfvector e2(c.X - a.X, c.Y - a.Y, c.Z - a.Z, 0.0f);
  qfvector n(e2.Y * e1.Z - e2.Z * e1.Y, e2.Z * e1.X - e2.X * e1.Z, e2.X * e1.Y - e2.Y * e1.X, 0.0f);
  const float Length = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
  // Distinct but collinear corners have no plane: the normal stays zero.
  if (Length > 0.0f && std::isfinite(Length)) {
    n.X /= Length;
    n.Y /= Length;
    n.Z /= Length;
  } else {
    n = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  }
  m_Normal = n;
  m_D = a.X * n.X + a.Y * n.Y + a.Z * n.Z;
}

void tQFModel::tMesh::CollisionDestroy() {
  if (!m_pCollision) return;
  Free(m_pCollision->m_pPolyData);
  Free(m_pCollision->m_pEdgeData);
  Free(m_pCollision->m_RTreeRemap);
  QFDelete(m_pCollision);
  m_pCollision = nullptr;
}

void tQFModel::tMesh::CollisionDestroyRemapTable() {
  if (!m_pCollision) return;
  Free(m_pCollision->m_RTreeRemap);
  m_pCollision->m_RTreeRemap = nullptr;
}

void tQFModel::tMesh::CollisionInit() {
  CollisionDestroy();
  tCollision* pCollision = new (XQMEM_NORMAL, __LINE__, kFile) tCollision;
  if (!pCollision) {
    QFFAILF("Mesh %d of '%s' could not claim its collision data", GetUniqueID(), GetParent()->GetName());
    return;
  }
  const int32_t Top = XQMEM_NORMAL | XQMEM_TOP_DOWN;
  pCollision->m_pPolyData = static_cast<tCollision::tPoly*>(
      tXQMem::Claim(tCollision::MAX_POLYS * static_cast<int32_t>(sizeof(tCollision::tPoly)), Top, __LINE__, kFile));
  pCollision->m_RTreeRemap =
      static_cast<int32_t*>(tXQMem::Claim(tCollision::MAX_POLYS * static_cast<int32_t>(sizeof(int32_t)), Top, __LINE__, kFile));
  // Attached before the claims are checked, so that CollisionDestroy can reach and release
  // whichever of the two succeeded.
  m_pCollision = pCollision;
  if (!pCollision->m_pPolyData || !pCollision->m_RTreeRemap) {
    QFFAILF("Mesh %d of '%s' could not claim its collision data", GetUniqueID(), GetParent()->GetName());
    CollisionDestroy();
  }
}

void tQFModel::tMesh::CollisionPrimInit(int32_t Kind, int32_t) {
  if (!m_pCollision) return;
  s_PrimType = Kind;
  s_Index = 0;
}

void tQFModel::tMesh::CollisionAddPoint(const qfvector& Point, bool bReverse) {
  tCollision* c = m_pCollision;
  if (!c) return;
  if (s_Index < 2) {
    s_LastTwo[s_Index++] = Point;
    return;
  }
  QFASSERTL(s_PrimType >= PRIM_STRIP && s_PrimType <= PRIM_TRIFAN, ASSERT_DEFAULT, "Bad Prim");
  const bool bDegenerate = QFVector_IsEqual(&s_LastTwo[0], &s_LastTwo[1]) || QFVector_IsEqual(&s_LastTwo[1], &Point) ||
                           QFVector_IsEqual(&Point, &s_LastTwo[0]);
  const bool bRoom = c->m_RTreeRemapCount < static_cast<uint32_t>(tCollision::MAX_POLYS);
  if (bDegenerate) {
    // A degenerate triangle still takes an entry, so that entry i stands for the i-th triangle
    // offered: kept, degenerate, kept gives 0, -1, 1.
    if (bRoom) c->m_RTreeRemap[c->m_RTreeRemapCount++] = -1;
  } else if (!bRoom || c->m_NumPolys >= tCollision::MAX_POLYS) {
    // Full: further triangles are dropped without a remap entry.
    QFASSERTL(false, ASSERT_FATAL, "Exceeded collision poly array size");
  } else {
    tCollision::tPoly& rPoly = c->m_pPolyData[c->m_NumPolys++];
    // Swapping the first and third corners turns the normal to the other side.
    if (bReverse)
      rPoly.Init(Point, s_LastTwo[1], s_LastTwo[0]);
    else
      rPoly.Init(s_LastTwo[0], s_LastTwo[1], Point);
    c->m_RTreeRemap[c->m_RTreeRemapCount++] = static_cast<int32_t>(c->m_RTreeRemapPoly++);
  }
  switch (s_PrimType) {
    case PRIM_STRIP:
      // Points P0 to P3 make (P0,P1,P2), then (P2,P1,P3). Overwriting the older slot in place
      // reverses every second triangle, which keeps the winding the same along the strip.
      s_LastTwo[s_Index % 2] = Point;
      ++s_Index;
      break;
    case PRIM_TRIS:
      s_Index = 0;
      break;
    case PRIM_TRIFAN:
      // Slot 0 keeps the fan's first point: P0 to P3 make (P0,P1,P2), then (P0,P2,P3).
      s_LastTwo[1] = Point;
      break;
    default:
      break;
  }
}

void tQFModel::tMesh::CollisionEnd() {
  tCollision* c = m_pCollision;
  if (!c) return;
  tCollision::tPoly* pExact = nullptr;
  // Moves the triangles from the MAX_POLYS buffer to a block of their exact size. With no
  // triangles m_pPolyData ends up null.
  if (c->m_NumPolys > 0) {
    pExact = static_cast<tCollision::tPoly*>(tXQMem::Claim(
        c->m_NumPolys * static_cast<int32_t>(sizeof(tCollision::tPoly)), XQMEM_NORMAL, __LINE__, kFile));
    if (!pExact) {
      QFFAILF("Mesh %d of '%s' could not claim its collision data", GetUniqueID(), GetParent()->GetName());
      CollisionDestroy();
      return;
    }
    std::memcpy(static_cast<void*>(pExact), c->m_pPolyData, static_cast<size_t>(c->m_NumPolys) * sizeof(tCollision::tPoly));
  }
  Free(c->m_pPolyData);
  c->m_pPolyData = pExact;
}

void tQFModel::CollisionInit() {
  if (!(m_ModelFlags & COLLISION) || !m_ppLODs || !m_ppLODs[0]) return;
  tRTree* pTree = FindOwnChunk<tRTree>(1);
  tLOD* pLOD = m_ppLODs[0];
  for (int32_t m = 0; m < pLOD->m_NumMeshes; ++m) {
    tMesh* pMesh = pLOD->m_ppMeshes[m];
    if (!pMesh) continue;
    tCollision* c = pMesh->GetCollisionData();
    // Equal counts mean that no entry is -1 and the numbering already agrees. After 0, -1, 1 the
    // counts are 3 and 2, so the tree is renumbered.
    if (c && pTree && c->m_RTreeRemap && c->m_RTreeRemapCount != c->m_RTreeRemapPoly)
      pTree->Remap(m, c->m_RTreeRemap, static_cast<int32_t>(c->m_RTreeRemapCount));
    // Dropped even when there is no tree. A repeated call then finds a null table and cannot
    // renumber the tree twice.
    pMesh->CollisionDestroyRemapTable();
  }
}

// Forces, collision planes and emission polygon lists: their records, their
// own operations and their asset-browser lines.
#include "QFParticle/QFParticleForce.h"

#include <cmath>
#include <cstring>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFFont/QFFont.h"
#include "QFMaths/QFAlgebra.h"
#include "QFParticle/QFEmitter.h"
#include "QFParticle/Shared/QFParticleInternal.h"
#include "XQMem/XQMem.h"

namespace {
// The three records are registered whenever this file is linked.
[[maybe_unused]] const bool s_bParticleShapesRegistered =
    (tQFForce::GetAssetType(), tQFPlane::GetAssetType(), tQFPolygon::GetAssetType(), true);
}  // namespace

// ---------------------------------------------------------------------------
// Force
// ---------------------------------------------------------------------------
tQFForce::tType::tType() : tQFAsset::tType(TypeID, "Force") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tQFForce::tType::DoCreate(const char* pName) {
  return new (QFPARTICLE_OBJECT_CLAIM, __LINE__, QFPARTICLE_CLAIM_NAME) tQFForce(pName);
}

// The static is built on the first call, and its constructor registers the type with the asset
// pool, so registration happens once however often this is called. Later calls return the same
// object, which lives until the program ends.
tQFAsset::tType* tQFForce::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

void tQFForce::Initialise() {}

tQFForce* tQFForce::Create(const char* pName) { return tQFAssetPool::FindOrCreate<tQFForce>(pName); }

// A new force is usable before a record is loaded: it is planar, points down the negative Z axis
// and has no turbulence or decay. The current direction starts equal to the base direction, the
// same state StartLoad leaves behind.
tQFForce::tQFForce(const char* pName)
    : tQFAsset(pName),
      m_Location(0.0f, 0.0f, 0.0f),
      m_Direction(0.0f, 0.0f, -1.0f),
      m_CurrentDirection(0.0f, 0.0f, -1.0f),
      m_ForceType(FORCE_PLANAR),
      m_Strength(10.0f),
      m_Turbulence(0.0f),
      m_TurbulenceSpeed(0.1f),
      m_Decay(0.0f) {
  SetSafeToReload(true);
}

tQFForce::~tQFForce() {}

// Fields are read into locals in record order and copied to the members only once every read has
// worked. A record that ends early therefore leaves the force with the values it had before.
bool tQFForce::StartLoad(tQFAssetFile& rFile, int32_t, int32_t) {
  qfvector Location, Direction;
  float Strength = 0.0f, Turbulence = 0.0f, Speed = 0.0f, Decay = 0.0f;
  int32_t Type = 0;
  if (!QFParticle_ReadVector(rFile, &Location) || !QFParticle_ReadVector(rFile, &Direction) ||
      !rFile.Get32(&Strength) || !rFile.Get32(&Type) || !rFile.Get32(&Turbulence) || !rFile.Get32(&Speed) ||
      !rFile.Get32(&Decay))
    return false;
  m_Location = Location;
  m_Direction = Direction;
  m_Strength = Strength;
  m_ForceType = Type;
  m_Turbulence = Turbulence;
  m_TurbulenceSpeed = Speed;
  m_Decay = Decay;
  // The current direction is shared under a lock, so it goes through the setter instead of being
  // assigned like the other members. This also drops any direction left over from before a reload.
  SetCurrentDirection(m_Direction);
  return true;
}

// Spins until the flag is free, copies the vector and releases the flag. A vector is several
// floats, so without the lock a reader could get X from one update and Z from another. The copy is
// returned by value because a reference would be read outside the lock.
qfvector tQFForce::GetCurrentDirection() const {
  while (m_DirectionLock.test_and_set(std::memory_order_acquire)) {
  }
  const qfvector Direction = m_CurrentDirection;
  m_DirectionLock.clear(std::memory_order_release);
  return Direction;
}

void tQFForce::SetCurrentDirection(const qfvector& rDirection) {
  while (m_DirectionLock.test_and_set(std::memory_order_acquire)) {
  }
  m_CurrentDirection = rDirection;
  // The release ordering pairs with the acquire in the spin loops: whoever takes the flag next
  // sees the whole vector written above.
  m_DirectionLock.clear(std::memory_order_release);
}

#if !ORBIAN_RELEASE_BUILD
void tQFForce::SetStrength(float Strength) {
  m_Strength = Strength;
  // With no turbulence the current direction must equal the base direction, so it is put back
  // here. With turbulence set it is left as it stands.
  if (m_Turbulence == 0.0f) SetCurrentDirection(m_Direction);
}

void tQFForce::SetTurbulence(float Turbulence) {
  m_Turbulence = Turbulence;
  if (m_Turbulence == 0.0f) SetCurrentDirection(m_Direction);
}
#endif

void tQFForce::Preview(float& rX, float& rY) {
  rY = QFFont_DrawString(rX, rY, "Location:\t(%.2f, %.2f, %.2f)", m_Location.X, m_Location.Y, m_Location.Z);
  rY = QFFont_DrawString(rX, rY, "Direction:\t(%.2f, %.2f, %.2f)", m_Direction.X, m_Direction.Y, m_Direction.Z);
  rY = QFFont_DrawString(rX, rY, "Strength:\t%.2f", m_Strength);
  rY = QFFont_DrawString(rX, rY, "Turbulence:\t%.2f", m_Turbulence);
  // The speed is stored as a fraction and shown as a percentage: the default 0.1 prints as 10.00%.
  rY = QFFont_DrawString(rX, rY, "Turbulence speed:\t%.2f%%", m_TurbulenceSpeed * 100.0f);
  if (m_Decay > 0.0f)
    rY = QFFont_DrawString(rX, rY, "Decay:\t\t%.2f", m_Decay);
  else
    rY = QFFont_DrawString(rX, rY, "Decay:\t\tNone");
}

// ---------------------------------------------------------------------------
// Plane
// ---------------------------------------------------------------------------
tQFPlane::tType::tType() : tQFAsset::tType(TypeID, "Plane") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tQFPlane::tType::DoCreate(const char* pName) {
  return new (QFPARTICLE_OBJECT_CLAIM, __LINE__, QFPARTICLE_CLAIM_NAME) tQFPlane(pName);
}

tQFAsset::tType* tQFPlane::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

void tQFPlane::Initialise() {}

tQFPlane* tQFPlane::Create(const char* pName) { return tQFAssetPool::FindOrCreate<tQFPlane>(pName); }

tQFPlane::tQFPlane(const char* pName)
    : tQFAsset(pName),
      m_Location(0.0f, 0.0f, 0.0f),
      m_Normal(0.0f, 0.0f, 1.0f),
      m_Distance(0.0f),
      m_Elasticity(0.8f),
      m_Friction(0.2f),
      m_NumEdges(0) {
  for (int32_t i = 0; i < MAX_EDGES; ++i) {
    m_EdgeDist[i] = 0.0f;
    m_EdgeNormal[i] = qfvector(0.0f, 0.0f, 0.0f);
  }
}

tQFPlane::~tQFPlane() {}

bool tQFPlane::StartLoad(tQFAssetFile& rFile, int32_t, int32_t) {
  // Edges are appended by AddEdge, so the count is cleared first; otherwise a reload would add the
  // new edges after the old ones.
  m_NumEdges = 0;
  int32_t Edges = 0;
  if (!QFParticle_ReadVector(rFile, &m_Location) || !QFParticle_ReadVector(rFile, &m_Normal) ||
      !rFile.Get32(&m_Elasticity) || !rFile.Get32(&m_Friction))
    return false;
  // This is the plane constant: a point P lies on the plane when Normal.Dot(P) equals it. A normal
  // of (0, 0, 1) at location (5, 2, 3) gives 3. It must be worked out again whenever the location
  // or normal changes.
  m_Distance = m_Normal.Dot(m_Location);
  if (!rFile.Get32(&Edges)) return false;
  if (Edges < 0) Edges = 0;
  // The edges must all be in the record: a count past its end fails it.
  if (static_cast<int64_t>(Edges) * EDGE_BYTES > QFParticle_BytesLeft(rFile)) return false;
  for (int32_t i = 0; i < Edges; ++i) {
    qfvector Point, Direction;
    if (!QFParticle_ReadVector(rFile, &Point) || !QFParticle_ReadVector(rFile, &Direction)) return false;
    // AddEdge crosses with m_Normal, so the normal has to be read before any edge. Its result is
    // not checked: edges past MAX_EDGES are reported and dropped, and the load still succeeds.
    AddEdge(Point, Direction);
  }
  return true;
}

// Stores an edge as a second plane, at right angles to the collision plane and running along the
// edge. With normal (0, 0, 1), direction (2, 0, 0) is normalised to (1, 0, 0) and gives edge
// normal (0, -1, 0); a point (0, 4, 0) then gives distance -4. Reversing the direction flips the
// sign of both, so the direction decides which side counts as positive.
bool tQFPlane::AddEdge(const qfvector& rPoint, const qfvector& rDirection) {
  if (m_NumEdges >= MAX_EDGES) {
    QFFAILF("Max plane edges (%d) exceeded", MAX_EDGES);
    return false;
  }
  qfvector d = rDirection;
  QFVector_Normalise(&d);
  const qfvector EdgeNormal = d.Cross(m_Normal);
  m_EdgeNormal[m_NumEdges] = EdgeNormal;
  m_EdgeDist[m_NumEdges] = EdgeNormal.Dot(rPoint);
  ++m_NumEdges;
  return true;
}

void tQFPlane::Preview(float& rX, float& rY) {
  rY = QFFont_DrawString(rX, rY, "Location:\t(%.2f, %.2f, %.2f)", m_Location.X, m_Location.Y, m_Location.Z);
  rY = QFFont_DrawString(rX, rY, "Normal:\t(%.2f, %.2f, %.2f)", m_Normal.X, m_Normal.Y, m_Normal.Z);
  rY = QFFont_DrawString(rX, rY, "Elasticity:\t%.2f", m_Elasticity);
  rY = QFFont_DrawString(rX, rY, "Friction:\t%.2f", m_Friction);
  rY = QFFont_DrawString(rX, rY, "Edges:\t\t%d", m_NumEdges);
}

// ---------------------------------------------------------------------------
// Emission polygons
// ---------------------------------------------------------------------------
tQFPolygon::tType::tType() : tQFAsset::tType(TypeID, "Polylist") { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tQFPolygon::tType::DoCreate(const char* pName) {
  return new (QFPARTICLE_OBJECT_CLAIM, __LINE__, QFPARTICLE_CLAIM_NAME) tQFPolygon(pName);
}

tQFAsset::tType* tQFPolygon::GetAssetType() {
  static tType s_Type;
  return &s_Type;
}

void tQFPolygon::Initialise() {}

tQFPolygon* tQFPolygon::Create(const char* pName) { return tQFAssetPool::FindOrCreate<tQFPolygon>(pName); }

tQFPolygon::tQFPolygon(const char* pName)
    : tQFAsset(pName), m_NumPolygons(0), m_MaxPolygons(0), m_pPolygon(nullptr), m_TotalArea(0.0f), m_SetDistribution(true) {
  std::memset(m_Distribution, 0, sizeof(m_Distribution));
}

tQFPolygon::~tQFPolygon() { Reset(); }

// Releases the array and returns the count, capacity, total area and slot table to empty together,
// since each of them describes that array. Pointers handed out by GetRandomPolygon or GetPolygon
// are invalid afterwards.
void tQFPolygon::Reset() {
  if (m_pPolygon) tXQMem::Release(m_pPolygon);
  m_pPolygon = nullptr;
  m_NumPolygons = 0;
  m_MaxPolygons = 0;
  m_TotalArea = 0.0f;
  std::memset(m_Distribution, 0, sizeof(m_Distribution));
}

// Counts the claimed capacity, not the polygons in use: a list claimed for 10 and holding 8
// reports 10.
int32_t tQFPolygon::DoGetSize() {
  return static_cast<int32_t>(sizeof(*this) + sizeof(tPolygon) * static_cast<size_t>(m_MaxPolygons));
}

// Discards the present list and claims room for Count polygons, cut to MAX_POLYGONS. A count below
// 1 succeeds with no array, after which AddPolygon refuses everything. The memory is raw and no
// constructor runs, so AddPolygon has to fill every field of an entry.
bool tQFPolygon::ClaimPolygons(int32_t Count) {
  Reset();
  if (Count > MAX_POLYGONS) {
    QFFAILF("Polygon list '%s' can hold %d polygons, not %d", GetName(), MAX_POLYGONS, Count);
    Count = MAX_POLYGONS;
  }
  if (Count < 1) return true;
  m_pPolygon = static_cast<tPolygon*>(tXQMem::Claim(static_cast<int32_t>(sizeof(tPolygon)) * Count,
                                                    QFPARTICLE_VECTOR_CLAIM, __LINE__, QFPARTICLE_CLAIM_NAME));
  if (!m_pPolygon) return false;
  m_MaxPolygons = Count;
  return true;
}

bool tQFPolygon::StartLoad(tQFAssetFile& rFile, int32_t, int32_t) {
  int32_t Count = 0;
  if (!rFile.Get32(&Count)) return false;
  // A negative count is treated as an empty list; it would otherwise pass the size check below.
  if (Count < 0) Count = 0;
  // Every polygon must be in the record before any is claimed.
  if (static_cast<int64_t>(Count) * POLYGON_BYTES > QFParticle_BytesLeft(rFile)) return false;
  int32_t Used = Count;
  if (Used > MAX_POLYGONS) {
    // Slots name polygons in signed bytes.
    QFFAILF("Polygon list '%s' holds %d polygons: the first %d are used", GetName(), Count, MAX_POLYGONS);
    Used = MAX_POLYGONS;
  }
  if (!ClaimPolygons(Used)) return false;
  // Holds back the slot table while polygons are added, so it is built once after the loop and not
  // once per polygon.
  m_SetDistribution = false;
  bool bRead = true;
  for (int32_t i = 0; i < Used; ++i) {
    int32_t Edges = 0;
    qfvector Position, First, Second;
    if (!rFile.Get32(&Edges) || !QFParticle_ReadVector(rFile, &Position) || !QFParticle_ReadVector(rFile, &First) ||
        !QFParticle_ReadVector(rFile, &Second)) {
      bRead = false;
      break;
    }
    // A polygon that AddPolygon rejects, such as one with 5 edges, is skipped and the load goes
    // on, so m_NumPolygons can end below Used.
    AddPolygon(Edges, &Position, &First, &Second);
  }
  m_SetDistribution = true;
  if (!bRead) {
    Reset();
    return false;
  }
  CalculatePolygonDistribution();
  return true;
}

bool tQFPolygon::AddPolygon(int32_t Edges, const qfvector* pPosition, const qfvector* pFirst,
                            const qfvector* pSecond) {
  if (!m_pPolygon) {
    QFFAIL("No polys claimed");
    return false;
  }
  if (m_NumPolygons >= m_MaxPolygons) {
    QFFAIL("Poly out of range");
    return false;
  }
  if (Edges < 2 || Edges > 4) {
    QFFAIL("Invalid number of edges");
    return false;
  }
  if (!pFirst || !pSecond) {
    QFFAIL("Invalid edge vector");
    return false;
  }
  if (!pPosition) {
    QFFAIL("Invalid position vector");
    return false;
  }
  tPolygon& rPolygon = m_pPolygon[m_NumPolygons];
  rPolygon.m_NumEdges = Edges;
  rPolygon.m_Position = *pPosition;
  rPolygon.m_Edge1 = *pFirst;
  if (Edges >= 3) {
    // The order of the edges picks the side the normal faces: (1, 0, 0) then (0, 1, 0) gives (0,
    // 0, 1), and swapping them gives (0, 0, -1).
    rPolygon.m_Normal = pFirst->Cross(*pSecond);
    QFVector_Normalise(&rPolygon.m_Normal);
    rPolygon.m_Edge2 = *pSecond;
  } else {
    // A line: both edges run along the first vector; the second is the
    // direction particles leave it in.
    rPolygon.m_Normal = *pSecond;
    QFVector_Normalise(&rPolygon.m_Normal);
    rPolygon.m_Edge2 = *pFirst;
  }
  rPolygon.m_Normal.pad = 0.0f;
  // The axis matrix is built from the position and the finished normal, so it must follow both
  // branches above.
  tQFEmitter::CreateAxisMatrix(&rPolygon.m_Axis, rPolygon.m_Position, rPolygon.m_Normal);
  rPolygon.CalculateArea();
  m_TotalArea += rPolygon.m_Area;
  // The count goes up only once the entry is complete, and before the table is rebuilt, so the new
  // polygon gets its share of slots.
  ++m_NumPolygons;
  if (m_SetDistribution) CalculatePolygonDistribution();
  return true;
}

// The measure used for weighting depends on the edge count. Edges of length 4 and 3 give 4 for a
// line, 6 for three edges and 12 for four.
void tQFPolygon::tPolygon::CalculateArea() {
  const float L1 = m_Edge1.Length();
  const float L2 = m_Edge2.Length();
  if (m_NumEdges == 2)
    m_Area = L1;
  else if (m_NumEdges == 3)
    m_Area = 0.5f * L1 * L2;
  else
    m_Area = L1 * L2;
}

// Fills the slot table with polygon indices in proportion to area, walking slots and polygons
// together. Were NUM_SLOTS 8, areas 3 and 1 would give quotas 6 and 2: slots 0 to 5 name polygon
// 0, slots 6 and 7 polygon 1.
void tQFPolygon::CalculatePolygonDistribution() {
  if (m_NumPolygons < 1) {
    std::memset(m_Distribution, 0, sizeof(m_Distribution));
    return;
  }
  // A list of no area (lines of length 0) gives every slot to polygon 0.
  const bool bNoArea = !(m_TotalArea > 0.0f);
  auto Quota = [&](int32_t Polygon) {
    if (bNoArea) return Polygon == 0 ? NUM_SLOTS : 0;
    return QFParticle_ToInt(static_cast<double>(NUM_SLOTS) * m_pPolygon[Polygon].m_Area / m_TotalArea);
  };
  int32_t Polygon = 0;
  int32_t Used = 0;
  int32_t Share = Quota(0);
  for (int32_t Slot = 0; Slot < NUM_SLOTS; ++Slot) {
    m_Distribution[Slot] = static_cast<int8_t>(Polygon);
    ++Used;
    // The test comes after a slot is given, so even a polygon with a quota of 0 gets one slot if
    // the walk reaches it. The last polygon never advances and takes whatever slots rounding
    // leaves over, which keeps every index in range.
    if (Used >= Share && Polygon < m_NumPolygons - 1) {
      ++Polygon;
      Share = Quota(Polygon);
      Used = 0;
    }
  }
}

// Picks a slot at random and returns the polygon it names, so larger polygons come up more often
// without a search through the areas. Callers must handle null.
const tQFPolygon::tPolygon* tQFPolygon::GetRandomPolygon() const {
  // An empty list (one the pool made for a name no package holds) has none.
  if (m_NumPolygons < 1 || !m_pPolygon) return nullptr;
  const int32_t Slot = static_cast<int32_t>(QFAlgebra_Rnd(NUM_SLOTS));
  return &m_pPolygon[m_Distribution[Slot]];
}

const tQFPolygon::tPolygon* tQFPolygon::GetPolygon(int32_t Index) const {
  return Index >= 0 && Index < m_NumPolygons ? &m_pPolygon[Index] : nullptr;
}

void tQFPolygon::Preview(float& rX, float& rY) { rY = QFFont_DrawString(rX, rY, "Num polys:\t%d", m_NumPolygons); }

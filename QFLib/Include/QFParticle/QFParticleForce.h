// The small assets that particle emitters find by name: forces that
// accelerate particles ('FRCE'), collision planes that particles bounce off
// or die on ('PLNE') and lists of emission polygons from whose corners,
// edges or areas particles are born ('POLY').
//
//   tQFForce* pGravity = tQFForce::Create("gravity");      // found, or made empty; one reference
//   pEmitter->AttachForce(pGravity);                       // the emitter keeps that reference
//   float d = pPlane->GetDistance(Point);                  // > 0 on the normal's side
//   const tQFPolygon::tPolygon* p = pList->GetRandomPolygon();  // area-weighted; null when empty
//
// Each may be shared by several emitters and holds no reference to them.  A
// force's current direction wanders by turbulence: every emitter using the
// force moves it once per step on the main thread.  An emitter's bounds
// simulation on the loading thread reads it once (GetCurrentDirection, which
// takes the force's own small lock) and then works on a copy of its own.
//
// Records (big-endian in a "QFAS" set, little-endian in "SAFQ"; no record
// version is examined):
//   force, 44 bytes: location (3 floats), direction (3 floats), strength,
//     type (signed), turbulence, turbulence speed, decay
//   plane: location (3 floats), normal (3 floats), elasticity, friction,
//     edge count (signed), then per edge a point and a direction (6 floats)
//   polygon list: count (signed), then per polygon its edge count (signed),
//     position, first and second vector (3 floats each)
// A count is checked against the bytes left in the record before anything
// is claimed.
#pragma once

#include <atomic>
#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"

class tQFAssetFile;

// ---------------------------------------------------------------------------
// Force ("Force", 'FRCE')
// ---------------------------------------------------------------------------
class tQFForce : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("FRCE");
  static constexpr int32_t RECORD_BYTES = 44;
  enum : int32_t {
    FORCE_PLANAR = 0,     // along the (current) direction everywhere
    FORCE_SPHERICAL = 1,  // towards the location
  };

  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();
  // Start-up: nothing (the record registers itself).
  static void Initialise();
  // The force of that name from the calling thread's current group, made
  // empty when missing; one reference for the caller.
  static tQFForce* Create(const char* pName);

  // Direction and current direction (0, 0, -1), strength 10, no turbulence,
  // turbulence speed 0.1, no decay, planar; the location unset until loaded.
  explicit tQFForce(const char* pName);
  ~tQFForce() override;

  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  void Reset() override {}
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  void Preview(float& rX, float& rY) override;

  const qfvector& GetLocation() const { return m_Location; }
  const qfvector& GetDirection() const { return m_Direction; }
  // A copy taken under the force's lock (the loading thread may read it
  // while the main thread steps it).
  qfvector GetCurrentDirection() const;
  void SetCurrentDirection(const qfvector& rDirection);
  int32_t GetForceType() const { return m_ForceType; }
  float GetStrength() const { return m_Strength; }
  float GetTurbulence() const { return m_Turbulence; }
  float GetTurbulenceSpeed() const { return m_TurbulenceSpeed; }
  float GetDecay() const { return m_Decay; }

#if !ORBIAN_RELEASE_BUILD
  // The particle editor's setters.  With no turbulence left the current
  // direction returns to the direction.
  void SetStrength(float Strength);
  void SetTurbulence(float Turbulence);
  void SetTurbulenceSpeed(float Speed) { m_TurbulenceSpeed = Speed; }
  void SetDecay(float Decay) { m_Decay = Decay; }
  void SetForceType(int32_t Type) { m_ForceType = Type; }
#endif

 private:
  qfvector m_Location;
  qfvector m_Direction;
  qfvector m_CurrentDirection;  // guarded by m_DirectionLock
  int32_t m_ForceType;
  float m_Strength;
  float m_Turbulence;
  float m_TurbulenceSpeed;
  float m_Decay;
  mutable std::atomic_flag m_DirectionLock = ATOMIC_FLAG_INIT;
};

// ---------------------------------------------------------------------------
// Plane ("Plane", 'PLNE')
// ---------------------------------------------------------------------------
class tQFPlane : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("PLNE");
  static constexpr int32_t MAX_EDGES = 4;
  // Bytes of the record before its edges, and per edge.
  static constexpr int32_t RECORD_BYTES = 36;
  static constexpr int32_t EDGE_BYTES = 24;

  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();
  static void Initialise();
  static tQFPlane* Create(const char* pName);

  // Location (0, 0, 0), normal (0, 0, 1), distance 0, elasticity 0.8,
  // friction 0.2, no edges (an infinite plane).
  explicit tQFPlane(const char* pName);
  ~tQFPlane() override;

  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  // Forgets the edges.
  void Reset() override { m_NumEdges = 0; }
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  void Preview(float& rX, float& rY) override;

  // A bounding edge through Point along Direction, its inside on the right
  // of Direction seen from the normal's side (edges run clockwise round the
  // plane's face); a fifth is refused ("Max plane edges (%d) exceeded").
  // False when refused.
  bool AddEdge(const qfvector& rPoint, const qfvector& rDirection);

  const qfvector& GetLocation() const { return m_Location; }
  const qfvector& GetNormal() const { return m_Normal; }
  // Signed distance of a point: positive on the normal's side.
  float GetDistance(const qfvector& rPoint) const { return m_Normal.Dot(rPoint) - m_Distance; }
  int32_t GetNumEdges() const { return m_NumEdges; }
  // Signed distance of a point from edge Edge: inside at 0 or above.
  float GetEdgeDistance(int32_t Edge, const qfvector& rPoint) const {
    return m_EdgeNormal[Edge].Dot(rPoint) - m_EdgeDist[Edge];
  }
  float GetElasticity() const { return m_Elasticity; }
  float GetFriction() const { return m_Friction; }
  // The edge's own distance (edge normal · a point of the edge) and inward
  // normal.
  float GetEdgeDistance(int32_t Edge) const { return m_EdgeDist[Edge]; }
  const qfvector& GetEdgeNormal(int32_t Edge) const { return m_EdgeNormal[Edge]; }
  // The plane's own distance (normal · location).
  float GetPlaneDistance() const { return m_Distance; }

#if !ORBIAN_RELEASE_BUILD
  void SetElasticity(float Elasticity) { m_Elasticity = Elasticity; }
  void SetFriction(float Friction) { m_Friction = Friction; }
#endif

 private:
  qfvector m_Location;
  qfvector m_Normal;
  float m_Distance;
  float m_Elasticity;
  float m_Friction;
  int32_t m_NumEdges;
  float m_EdgeDist[MAX_EDGES];
  qfvector m_EdgeNormal[MAX_EDGES];
};

// ---------------------------------------------------------------------------
// Emission polygons ("Polylist", 'POLY')
// ---------------------------------------------------------------------------
class tQFPolygon : public tQFAsset {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("POLY");
  // Slots of the area-weighted distribution.
  static constexpr int32_t NUM_SLOTS = 256;
  // A slot names its polygon in a signed byte: a list holds at most 128.
  static constexpr int32_t MAX_POLYGONS = 128;
  static constexpr int32_t POLYGON_BYTES = 40;

  class tPolygon {
   public:
    int32_t GetNumEdges() const { return m_NumEdges; }
    float GetArea() const { return m_Area; }
    const qfvector& GetPosition() const { return m_Position; }
    const qfvector& GetEdge1() const { return m_Edge1; }
    const qfvector& GetEdge2() const { return m_Edge2; }
    const qfvector& GetNormal() const { return m_Normal; }
    const msmatrix& GetAxisMatrix() const { return m_Axis; }
    // The area from the edges' lengths only: L1 for a line, L1 × L2 / 2 for
    // a triangle, L1 × L2 for a parallelogram.
    void CalculateArea();

    int32_t m_NumEdges;  // 2 a line, 3 a triangle, 4 a parallelogram
    float m_Area;
    qfvector m_Position;  // first corner
    qfvector m_Edge1;
    qfvector m_Edge2;
    qfvector m_Normal;  // unit
    msmatrix m_Axis;    // Z along the normal, translation the position
  };

  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();
  static void Initialise();
  static tQFPolygon* Create(const char* pName);

  // No polygons; the distribution rebuilt after each polygon added.
  explicit tQFPolygon(const char* pName);
  ~tQFPolygon() override;

  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  // Frees the polygons.
  void Reset() override;
  int32_t DoGetSize() override;
  void Preview(float& rX, float& rY) override;

  // Frees any polygons and claims room for Count (none for a count below 1;
  // at most MAX_POLYGONS); false when the claim fails.
  bool ClaimPolygons(int32_t Count);
  // Adds a polygon of Edges edges (2 to 4) from Position along First and
  // Second (for a line, Second is its emission normal).  False, reported,
  // when refused.
  bool AddPolygon(int32_t Edges, const qfvector* pPosition, const qfvector* pFirst, const qfvector* pSecond);
  // Gives each polygon slots of the 256 in proportion to its area, at least
  // one while slots remain; a list of no area gives them all to polygon 0.
  void CalculatePolygonDistribution();
  // A polygon drawn by area with the engine's generator (QFAlgebra_Rnd);
  // null for a list with no polygons.
  const tPolygon* GetRandomPolygon() const;
  int32_t GetNumPolygons() const { return m_NumPolygons; }
  // Out of range: null.
  const tPolygon* GetPolygon(int32_t Index) const;
  float GetTotalArea() const { return m_TotalArea; }
  int32_t GetSlot(int32_t Slot) const { return m_Distribution[Slot]; }

 private:
  int8_t m_Distribution[NUM_SLOTS];
  int32_t m_NumPolygons;
  int32_t m_MaxPolygons;
  tPolygon* m_pPolygon;
  float m_TotalArea;
  bool m_SetDistribution;
};

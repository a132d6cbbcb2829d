// Spline models ('SPLM', "SplineModel"): a set of 3D splines, each a list of
// knots with in- and out-tangents, with a placement and bounds.  Packages may
// hold them: the pool loads them (one 'SPCH' "SplineChunk" chunk per
// spline), references and previews them.  Nothing draws them: hung in a world
// tree, a spline model is always culled and processes nothing.
//
//   tZNSplineModel* pPath = tQFAssetPool::Find<tZNSplineModel>("//Samples/sample_splines");
//   tQFAssetChunkIterator<tZNSplineModel::tSpline> Splines(pPath);
//   while (tZNSplineModel::tSpline* p = Splines.GetNext())
//     for (uint32_t k = 0; k < p->GetNumKnots(); ++k) ... p->GetKnots()[k].m_PosX ...
//   pPath->Release();
//
// Package layout (every field 32 bits, in the package's byte order):
//   asset header, 56 bytes: flags; position x, y, z; rotation x, y, z;
//     bounds minimum x, y, z; bounds maximum x, y, z; spline count (shown,
//     never used to index)
//   'SPCH' chunk, versions 0 and 1 (the same): bounds minimum x, y, z;
//     maximum x, y, z; knot count N; N knots of 40 bytes (tKnot's fields)
// A chunk of version 2 or more, a knot count that its chunk cannot hold or a
// record cut short fails its load; the pool handles the failed chunk.
//
// The type records register themselves before the program's entry.  Loading
// runs on the loading thread, one asset at a time; the rest on the main
// thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFWorld/QFWorldProcessAPI.h"
#include "QFAsset/QFPreview.h"

class tZNSplineModel : public tQFAssetReferenceable, public tQFWorldProcessAPI {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("SPLM");
  // Bytes of the asset header in a package.
  static constexpr int32_t HEADER_SIZE = 56;

  // One knot, as stored: position, incoming and outgoing tangents, flags.
  struct tKnot {
    float m_PosX, m_PosY, m_PosZ;
    float m_InVecX, m_InVecY, m_InVecZ;
    float m_OutVecX, m_OutVecY, m_OutVecZ;
    uint32_t m_Flags;
  };

  // Typed line callback of the previews.

  // One spline: a chunk of the model.  A chunk made as a reference of
  // another shares that chunk's knots and never frees them.
  class tSpline : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("SPCH");
    // Bytes of a chunk before its knots.
    static constexpr int32_t HEAD_SIZE = 28;
    // The newest chunk version read.
    static constexpr int32_t VERSION = 1;

    tSpline(int32_t UniqueID, tQFAsset& rParent);
    ~tSpline() override;

    tType* GetType() const override;
    // Versions 0 and 1.  A knot block that cannot be claimed fails the load
    // with no knots, before any knot is read.
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    // Frees the knots unless they are another chunk's; no knots afterwards.
    void Reset() override;
    // The chunk and, unless shared, its knot block.
    int32_t DoGetSize() override;
    void Preview(float& rX, float& rY) override;
    void PreviewLines(tPreviewLineFn pFn, void* pUser) const;
    // Referencing copies share this chunk's knots.
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    // Gives pRefChunk (when there is one) the bounds, the count and the knots.
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;

    const qfvector& GetBoundsMin() const { return m_BoundsMin; }
    const qfvector& GetBoundsMax() const { return m_BoundsMax; }
    uint32_t GetNumKnots() const { return m_NumKnots; }
    const tKnot* GetKnots() const { return m_pKnots; }
    // Whether the knots are another chunk's.
    bool SharesKnots() const { return m_bSharedKnots; }

   private:
    qfvector m_BoundsMin;
    qfvector m_BoundsMax;
    uint32_t m_NumKnots;
    tKnot* m_pKnots;
    // Set on a referencing copy: the knots belong to the chunk it refers to
    // (the asset system forgets that link before a chunk is destroyed, so the
    // chunk keeps its own note).
    bool m_bSharedKnots;
  };

  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();
  // The start-up's call: the types are registered already; nothing more.
  static void Initialise();

  explicit tZNSplineModel(const char* pName);
  ~tZNSplineModel() override;

  // --- The asset ---
  tQFAsset::tType* GetType() const override { return GetAssetType(); }
  tQFWorldProcessAPI* GetProcessAPI() override { return this; }
  // Reads the 56-byte header; false when the record is shorter.
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
  void Preview(float& rX, float& rY) override;
  void PreviewLines(tPreviewLineFn pFn, void* pUser) const;
  // Takes the source's flags, placement, bounds and spline count.
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;

  // --- The world-process object: never drawn ---
  int32_t GetStackSize() override { return 1; }
  msmatrix* GetStack() override { return &m_Matrix; }
  bool GetPreBuiltStack() override { return false; }
  tQFCullResult IsVisible(tQFCullResult, qfcamera*) override { return QFCULL_CULLED; }
  uint32_t Process(qfcamera*, tQFCullResult) override { return 0; }

  const qfvector& GetWorldPos() const { return m_WorldPos; }
  const qfvector& GetWorldRot() const { return m_WorldRot; }
  const qfvector& GetBoundsMin() const { return m_BoundsMin; }
  const qfvector& GetBoundsMax() const { return m_BoundsMax; }
  // The file's flags (not interpreted).
  uint32_t GetModelFlags() const { return m_Flags; }
  uint32_t GetNumSplines() const { return m_NumSplines; }
  const msmatrix& GetMatrix() const { return m_Matrix; }

 private:
  qfvector m_WorldPos;
  qfvector m_WorldRot;
  qfvector m_BoundsMin;
  qfvector m_BoundsMax;
  uint32_t m_Flags;
  uint32_t m_NumSplines;
  msmatrix m_Matrix;
};

static_assert(sizeof(tZNSplineModel::tKnot) == 40, "a knot is ten 32-bit fields");
static_assert(offsetof(tZNSplineModel::tKnot, m_InVecX) == 12 && offsetof(tZNSplineModel::tKnot, m_OutVecX) == 24 &&
                  offsetof(tZNSplineModel::tKnot, m_Flags) == 36,
              "the knot's fields lie as a package stores them");

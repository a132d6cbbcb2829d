// The console mesh: its primitives as a display list of 16-bit indices into
// the model's vertex buffers (built at load, on any thread, under
// "DisplayListMutex"), the vertex-format list built at the first draw,
// skinning and references.  Drawing is in WIIModelMeshDraw.cpp.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/GD.h"
#include "Platform/GX.h"
#include "Platform/MTX.h"
#include "QFAsset/QFAssetFile.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFModel/QFSkeleton.h"
#include "QFModel/WIIModel.h"
#include "QFModel/Shared/QFModelInternal.h"
#include "QFThread/QFMutex.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "WIIModelMesh";
// A display list the graphics processor calls must start on a 32-byte boundary, so claims and
// reallocations of lists both pass this alignment.
constexpr int32_t kListClaim = XQMEM_NORMAL | XQMem_Align(32);
constexpr int32_t kSkinIndexClaim = XQMEM_NORMAL | XQMEM_TOP_DOWN;
constexpr int32_t kSkinVBClaim = XQMEM_NORMAL | XQMEM_ZERO_FILL | XQMem_Align(32);
// Bytes a primitive's begin command takes (command, 16-bit count).
constexpr int64_t kBeginBytes = 3;
// A mesh's primitives have fewer than 2^16 indices each.
constexpr int32_t kMaxPrimIndices = 65535;

using tMesh = tWIIModel::tMesh;
using tData = tWIIModel::tData;

// The console's single current display list is shared by every thread that
// builds one; made on first use.
tQFMutex& DisplayListMutex() {
  // The language runs this initialisation once even when two loading threads arrive here together,
  // so the mutex needs no set-up call.
  static tQFMutex s_Mutex("DisplayListMutex");
  return s_Mutex;
}

// Gives null for a null asset or one of another type, so callers test the result instead of the
// type. The cast relies on each asset with the generic model's TypeID being a console model in
// this build.
tWIIModel* ConsoleModel(tQFAsset* pAsset) {
  return pAsset && pAsset->GetTypeID() == tQFModel::TypeID ? static_cast<tWIIModel*>(pAsset) : nullptr;
}

// One vertex's index into a data chunk, of its chunk's index size (a
// four-byte index keeps its low 16 bits); false when the stream is short.
bool ReadVertexIndex(tQFAssetFile& rFile, int32_t IndexSize, uint32_t* pIndex) {
  *pIndex = 0;
  switch (IndexSize) {
    case 1: {
      uint8_t b;
      if (!rFile.Get8(&b)) return false;
      *pIndex = b;
      return true;
    }
    case 2: {
      uint16_t h;
      if (!rFile.Get16(&h)) return false;
      *pIndex = h;
      return true;
    }
    case 4: {
      uint32_t w;
      if (!rFile.Get32(&w)) return false;
      *pIndex = w & 0xFFFFu;
      return true;
    }
    // An unknown size leaves the index at 0 but still steps over its bytes, so the next index of
    // the record is read from its proper place.
    default:
      QFFAILL(ASSERT_DEFAULT, "Invalid index-size.");
      return rFile.Skip(IndexSize);
  }
}

// The collision position of point Index of a position stream (fixed-point
// base points, float morph points); false when it lies outside the data.
bool CollisionPosition(const tWIIModel::tData* pData, int32_t Offset, uint32_t Index, qfvector* pOut) {
  const uint8_t* pPoint = pData->GetData(0, Offset, static_cast<int32_t>(Index));
  if (!pPoint) return false;
  float xyz[3];
  // Both tests are needed: a fixed-point stream can carry morph points after its base points, and
  // those are floats. The index, not the format alone, tells the two apart.
  const bool bFixed = pData->GetStreamFormat(0) == GX_S16 && static_cast<int32_t>(Index) < pData->GetNumPoints();
  for (int32_t c = 0; c < 3; ++c) {
    if (bFixed) {
      int16_t h;
      std::memcpy(&h, pPoint + 2 * c, 2);
      // The stored integer is divided by two to the power of the precision: 384 with 8 fraction
      // bits gives 1.5.
      xyz[c] = std::ldexp(static_cast<float>(h), -pData->GetStreamPrecision(0));
    } else {
      std::memcpy(&xyz[c], pPoint + 4 * c, 4);
    }
  }
  *pOut = qfvector(xyz[0], xyz[1], xyz[2]);
  return true;
}

// The vertex slot a stream's index goes to: colours and texture coordinates
// take their slots in stream order (counted in rColours and rTextures).
void PlaceIndex(uint16_t* pSlots, int8_t StreamType, uint16_t Index, int32_t& rColours, int32_t& rTextures) {
  using tData = tWIIModel::tData;
  using tMesh = tWIIModel::tMesh;
  switch (StreamType) {
    case tData::DATA_POSXYZ:
      pSlots[tMesh::SLOT_POS] = Index;
      break;
    case tData::DATA_NORMXYZ:
      pSlots[tMesh::SLOT_NRM] = Index;
      break;
    case tData::DATA_BUMPMATRIX:
    case tData::DATA_TANXYZFLIP:
      pSlots[tMesh::SLOT_NBT] = Index;
      break;
    case tData::DATA_RGBA:
      // A stream past the second colour has no slot. It is still counted but writes nothing, which
      // keeps the write inside the caller's slot array; texture coordinates past the eighth are
      // handled the same way.
      if (rColours < 2) pSlots[tMesh::SLOT_CLR0 + rColours] = Index;
      ++rColours;
      break;
    case tData::DATA_UV:
      if (rTextures < 8) pSlots[tMesh::SLOT_TEX0 + rTextures] = Index;
      ++rTextures;
      break;
    default:
      break;
  }
}

}  // namespace


// Returns the one factory for chunks with the generic mesh's TypeID. Its DoCreate makes the
// console class, so code that only knows tQFModel::tMesh still gets meshes with display lists.
tQFAsset::tChunk::tType& tWIIModel::tMesh::ChunkType() {
  class tChunkType : public tQFAsset::tChunk::tType {
   public:
    tChunkType() : tQFAsset::tChunk::tType(tQFModel::tMesh::TypeID, "Mesh") {}
    tQFAsset::tChunk* DoCreate(int32_t LocalID, tQFAsset& rParent) override {
      return new (XQMEM_NORMAL, __LINE__, kFile) tWIIModel::tMesh(LocalID, rParent);
    }
  };
  static tChunkType s_Type;
  return s_Type;
}

tWIIModel::tMesh::tMesh(int32_t UniqueID, tQFAsset& rParent)
    : tQFModel::tMesh(UniqueID, rParent),
      m_pSkinIndices(nullptr),
      m_pSkinData(nullptr),
      m_pSkinVB(nullptr),
      m_pMorphLOD(nullptr),
      m_bSharedList(false),
      m_bOwnSkinData(false),
      m_bOwnMorphLOD(false),
      m_pSourceMesh(nullptr) {
  // Both list objects and the ownership flags must hold defined values before Reset runs, because
  // Reset frees whatever they point to or claim to own.
  std::memset(&m_FormatDL, 0, sizeof(m_FormatDL));
  std::memset(&m_DisplayList, 0, sizeof(m_DisplayList));
  m_bOwnSkinVB = false;
  tMesh::Reset();
}

tWIIModel::tMesh::~tMesh() { tMesh::Reset(); }

// Lets go of both lists and the skin indices. The format list is always the mesh's own, while the
// display list and skin indices may belong to the source mesh; those are then only forgotten, not
// freed.
void tWIIModel::tMesh::FreeLists() {
  QFModel_Free(m_FormatDL.start);
  std::memset(&m_FormatDL, 0, sizeof(m_FormatDL));
  if (!m_bSharedList) {
    QFModel_Free(m_DisplayList.start);
    QFModel_Free(m_pSkinIndices);
  }
  std::memset(&m_DisplayList, 0, sizeof(m_DisplayList));
  m_pSkinIndices = nullptr;
  m_bSharedList = false;
}

// Returns the mesh to its empty state and may be called at any time, also twice in a row. The
// ownership flags are read before they are cleared, since they decide what is freed and what was
// merely borrowed from a source mesh.
void tWIIModel::tMesh::Reset() {
  FreeLists();
  if (m_bOwnSkinData && m_pSkinData) m_pSkinData->Release();
  if (m_bOwnSkinVB) QFModel_Free(m_pSkinVB);
  if (m_bOwnMorphLOD && m_pMorphLOD) {
    // The arrays go first, because the block about to be freed holds the only pointers to them.
    m_pMorphLOD->ReleaseArrays();
    QFModel_Free(m_pMorphLOD);
  }
  m_pSkinData = nullptr;
  m_pSkinVB = nullptr;
  m_pMorphLOD = nullptr;
  m_bOwnSkinData = m_bOwnSkinVB = m_bOwnMorphLOD = false;
  m_pWeightChunk = nullptr;
  m_Skinned = m_EverSkinned = false;
  m_MaxCoordValue = 0.0f;
  m_VertexFlags = 0;
  m_NumSkinPairs = 0;
  m_pSourceMesh = nullptr;
  ClearAttribArrays();
  for (GXCompType& r : m_AttribFormat) r = GX_U8;
  tQFModel::tMesh::Reset();
}

// Counts only what this mesh owns. Buffers borrowed from a source mesh are counted there, so
// adding up a model and its copies does not count them twice.
int32_t tWIIModel::tMesh::DoGetSize() {
  int32_t Size = static_cast<int32_t>(sizeof(*this)) + tXQMem::GetSize(m_FormatDL.start);
  if (!m_bSharedList) Size += tXQMem::GetSize(m_DisplayList.start) + tXQMem::GetSize(m_pSkinIndices);
  if (m_bOwnSkinData && m_pSkinData) Size += m_pSkinData->GetSize();
  if (m_bOwnSkinVB) Size += tXQMem::GetSize(m_pSkinVB);
  if (m_bOwnMorphLOD) Size += tXQMem::GetSize(m_pMorphLOD);
  return Size;
}

// Needs a non-empty display list and, for each slot that list indexes, an array whose data chunk
// is usable. One missing array refuses the whole mesh, as the hardware would otherwise fetch
// vertices through a bad address.
bool tWIIModel::tMesh::IsDrawable() const {
  if (!m_DisplayList.start || !m_DisplayList.length) return false;
  for (int32_t s = SLOT_POS; s <= SLOT_TEX7; ++s)
    if (m_VertexFlags & (1u << s))
      if (!m_pAttrib[s] || !m_pAttribData[s] || !m_pAttribData[s]->IsUsable()) return false;
  return true;
}

// --- Load --------------------------------------------------------------------
bool tWIIModel::tMesh::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  // The steps depend on each other. The base class reads the data IDs and counts, the weight loop
  // decides whether the model is skinned, SetupAttribArrays fills the flags and element counts,
  // and only then can ReadPrimitives check and write indices. Each failure after the attribute
  // set-up ends in Reset, so no half-built mesh is left.
  Reset();
  if (!tQFModel::tMesh::Load(rFile, DataSize, Version)) return false;
  tWIIModel* pModel = ConsoleModel(GetParent());
  if (!pModel) return false;
  const bool bCollision = (pModel->GetModelFlags() & tQFModel::COLLISION) != 0;
  if (bCollision) CollisionInit();
  SetSortBin(m_pMaterial && m_pMaterial->IsTransparent() ? BIN_TRANSPARENT : BIN_OPAQUE);
  // A position stream with a non-zero weight ID marks the whole model as skinned, not just this
  // mesh. This must come before the skin index buffer is claimed, since that claim depends on the
  // flag.
  for (int32_t i = 0; i < MAX_DATA_IDS; ++i) {
    tQFModel::tData* pData = m_DataIDs[i].m_pData;
    if (!pData || !(m_DataIDs[i].m_Platform & PLATFORM_WII) || pData->GetStreamType(i) != tData::DATA_POSXYZ) continue;
    m_pWeightChunk = static_cast<tQFModel::tWeight*>(pModel->FindChunk(pData->GetWeightID(), tQFModel::tWeight::TypeID, false));
    if (pData->GetWeightID() != 0) pModel->ModifyFlags(0, SKIN);
  }
  SetupAttribArrays();
  auto Fail = [this]() {
    Reset();
    return false;
  };
  if (m_NumImpliedIndices > 0) {
    QFFAILL(ASSERT_DEFAULT, "tWIIModel::tMesh::Load - Implied indices are not supported.");
    QFModel_LoadFail("tWIIModel::tMesh::Load - Implied indices are not supported.");
    return Fail();
  }
  // Each primitive holds at least its kind and count.
  if (static_cast<int64_t>(m_NumPrims) * 8 > QFModel_BytesLeft(rFile)) {
    QFModel_LoadFail("Mesh of %d primitives passes its chunk", m_NumPrims);
    return Fail();
  }
  if (pModel->FlagIsSet(SKIN)) {
    // Each point gets a pair of 16-bit indices, position then normal, so 100 points take 400
    // bytes. ReadPrimitives fills the pairs in the order the vertices are written.
    m_pSkinIndices = static_cast<uint16_t*>(
        QFModel_Claim(static_cast<int64_t>(m_TotalNumPoints) * 2 * sizeof(uint16_t), kSkinIndexClaim, kFile));
    if (!m_pSkinIndices) {
      QFModel_LoadFail("tWIIModel::tMesh::Load - failed to create skin index buffer.");
      return Fail();
    }
  }
  // Allows 64 bytes for each point and each primitive, rounds up to 32 and adds 64. Ten points in
  // one primitive give 640 + 64 = 704, already a multiple of 32, and so 768. The sum is done in 64
  // bits so that large counts from the file cannot wrap.
  const int64_t Estimate = ((static_cast<int64_t>(m_TotalNumPoints) * 64 + static_cast<int64_t>(m_NumPrims) * 64 + 31) & ~int64_t(31)) + 64;
  uint8_t* pBlock = static_cast<uint8_t*>(QFModel_Claim(2 * Estimate, kListClaim, kFile));
  if (!pBlock) {
    QFModel_LoadFail("Out of memory - can't claim index buffer");
    return Fail();
  }
  tQFMutex& rMutex = DisplayListMutex();
  // The GD calls write to whichever list is current, so the lock covers everything from setting
  // this list to clearing it again. ReadPrimitives reports failure by returning, which means that
  // the unlock below is reached on both outcomes.
  rMutex.Lock();
  GDInitGDLObj(&m_DisplayList, pBlock, static_cast<uint32_t>(Estimate));
  GDSetCurrent(&m_DisplayList);
  const bool bRead = ReadPrimitives(rFile);
  if (bRead) {
    // Padding makes the length a multiple of 32, as a display list call requires. The flush then
    // writes the list out of the processor's cache, because the graphics processor reads main
    // memory.
    GDPadCurr32();
    GDFlushCurrToMem();
  }
  // The offset belongs to the current list, so it is taken after the padding and before the
  // current list is cleared.
  const uint32_t Length = GDGetCurrOffset();
  GDSetCurrent(nullptr);
  rMutex.Unlock();
  // Closes what CollisionInit opened, also when reading failed; the failure is acted on only
  // afterwards.
  if (bCollision) CollisionEnd();
  if (!bRead) return Fail();
  if (Length == 0) {
    QFFAILL(ASSERT_DEFAULT, "Failed to create display-list for mesh!");
    return Fail();
  }
  // Gives back the unused part of the block. If the call returns null, the list goes on using the
  // block it was built in.
  if (void* pShrunk = tXQMem::Realloc(pBlock, static_cast<int32_t>(Length), kListClaim, __LINE__, kFile)) {
    m_DisplayList.start = static_cast<uint8_t*>(pShrunk);
    m_DisplayList.ptr = m_DisplayList.start + Length;
    m_DisplayList.top = m_DisplayList.start + Length;
  }
  // Until here the length was the capacity that ReadPrimitives checked against. From now on it is
  // the number of bytes to draw, which CallList and IsDrawable use.
  m_DisplayList.length = Length;
  // Fixed-point positions take their largest coordinate from the format without looking at the
  // points: 8 fraction bits give 2^7 - 1 = 127. Float positions of a skinned model are measured in
  // ReadPrimitives instead.
  if (m_AttribFormat[SLOT_POS] == GX_S16 && (m_VertexFlags & (1u << SLOT_POS))) {
    const float Largest = std::ldexp(1.0f, 15 - m_Precisions[SLOT_POS]) - 1.0f;
    if (Largest > m_MaxCoordValue) m_MaxCoordValue = Largest;
  }
  return true;
}

// Turns the file's primitives into draw commands in the current GD list, and in the same walk
// feeds collision and collects skin index pairs. The caller must hold the display list mutex and
// have made m_DisplayList current. File values are checked before they are used as counts or
// indices, and the first bad one ends the load.
bool tWIIModel::tMesh::ReadPrimitives(tQFAssetFile& rFile) {
  tWIIModel* pModel = ConsoleModel(GetParent());
  const bool bCollision = m_pCollision != nullptr;
  const bool bSkin = pModel->FlagIsSet(SKIN);
  // The two sums differ because a file record holds an index for every data ID, also those of
  // other platforms, while the list holds only console slots. With index sizes 2 and 1 for the
  // console and 2 for another platform, a record is 5 bytes and a list vertex 4.
  int32_t RecordSize = 0, UsedSlots = 0;
  for (int32_t i = 0; i < MAX_DATA_IDS; ++i)
    if (m_DataIDs[i].m_pData) RecordSize += m_DataIDs[i].m_IndexSize;
  for (int32_t s = SLOT_POS; s <= SLOT_TEX7; ++s)
    if (m_VertexFlags & (1u << s)) ++UsedSlots;
  // Collision reads data ID 0's positions: it must be a position stream.
  tData* pCollisionData = static_cast<tData*>(m_DataIDs[0].m_pData);
  const int32_t CollisionOffset = m_DataIDs[0].m_Offset;
  bool bCollisionPoints = bCollision;
  if (bCollision) {
    // A whole point must fit inside the stride: three floats take 12 bytes and three 16-bit values
    // 6. At offset 8 in a stride of 12, even a fixed-point position would reach byte 14 and is
    // refused.
    const bool bPositions = pCollisionData && pCollisionData->GetStreamType(0) == tData::DATA_POSXYZ &&
                            pCollisionData->GetStreamData(0) && CollisionOffset >= 0 &&
                            CollisionOffset + (pCollisionData->GetStreamFormat(0) == GX_F32 ? 12 : 6) <=
                                pCollisionData->GetStride(0);
    bCollisionPoints = bPositions;
  }
  bool bCollisionReported = false;
  // Starts at the mesh's total and falls with each primitive, so what is checked is the sum over
  // all of them and not just each count alone.
  int64_t IndicesLeft = m_TotalNumPoints;
  for (int32_t p = 0; p < m_NumPrims; ++p) {
    int32_t Kind, Count;
    if (!rFile.Get32(&Kind) || !rFile.Get32(&Count)) return QFModel_LoadFail("Mesh primitive stream is short");
    if (Kind != PRIM_STRIP && Kind != PRIM_TRIS)
      return QFModel_LoadFail("Mesh primitive kind %d is not supported", Kind);
    if (Count < 0 || Count > kMaxPrimIndices) {
      QFFAILF("8;Wii models can only contain a maximum of 2^16 (64K) indices per primitive in a mesh (%s)", pModel->GetName());
      return QFModel_LoadFail("Mesh primitive of %d indices refused", Count);
    }
    // The list, the skin index array and collision are sized by the total.
    IndicesLeft -= Count;
    if (IndicesLeft < 0)
      return QFModel_LoadFail("Mesh primitives hold more indices than its %d points", m_TotalNumPoints);
    const int64_t RecordBytes = static_cast<int64_t>(RecordSize) * Count;
    // The file pads each primitive's records to four bytes. Three records of 5 bytes make 15 and
    // need 1 more; 16 need (4 - 0) % 4 = 0, which is why the outer remainder is there.
    const int64_t Padding = (4 - RecordBytes % 4) % 4;
    if (RecordBytes + Padding > QFModel_BytesLeft(rFile)) return QFModel_LoadFail("Mesh primitive stream is short");
    // A single triangle with two slots takes 3 + 3 * 2 * 2 = 15 bytes.
    const int64_t ListBytes = kBeginBytes + static_cast<int64_t>(Count) * 2 * UsedSlots;
    // The 32 spare bytes leave room for the padding Load adds at the end, at most 31 bytes. The
    // length compared here is still the list's capacity.
    if (ListBytes + 32 > static_cast<int64_t>(m_DisplayList.length) - GDGetCurrOffset())
      return QFModel_LoadFail("Mesh primitive %d does not fit its display list", p);
    // Missing collision positions do not fail the load. The mesh is read and drawn as usual, and
    // the message comes once per mesh however many primitives follow.
    if (bCollision && !bCollisionPoints && Count > 0 && !bCollisionReported) {
      QFFAILF("Mesh %d of '%s' has no position stream at data ID 0: no collision is built for it", GetUniqueID(),
              pModel->GetName());
      bCollisionReported = true;
    }
    if (bCollisionPoints) CollisionPrimInit(Kind, Count);
    // The command announces the vertex count to the hardware, so the loop below must write exactly
    // that many vertices, each with all flagged slots. The failures inside the loop therefore give
    // up the whole list.
    GDBegin(Kind == PRIM_STRIP ? GX_TRIANGLESTRIP : GX_TRIANGLES, GX_VTXFMT0, static_cast<uint16_t>(Count));
    for (int32_t v = 0; v < Count; ++v) {
      uint16_t Slots[NUM_SLOTS] = {0};
      int32_t Colours = 0, Textures = 0;
      for (int32_t i = 0; i < MAX_DATA_IDS; ++i) {
        tData* pData = static_cast<tData*>(m_DataIDs[i].m_pData);
        if (!pData) continue;
        uint32_t Index = 0;
        if (!ReadVertexIndex(rFile, m_DataIDs[i].m_IndexSize, &Index))
          return QFModel_LoadFail("Mesh primitive stream is short");
        // Collision is served before the platform test, because data ID 0 supplies its points even
        // when that stream is not meant for the console.
        if (i == 0 && bCollisionPoints) {
          qfvector Point;
          if (!CollisionPosition(pCollisionData, CollisionOffset, Index, &Point))
            return QFModel_LoadFail("Mesh collision point %u outside its data", Index);
          CollisionAddPoint(Point, false);
        }
        // The index had to be read to keep the place in the stream, but it belongs to no console
        // slot.
        if (!(m_DataIDs[i].m_Platform & PLATFORM_WII)) continue;
        PlaceIndex(Slots, pData->GetStreamType(i), static_cast<uint16_t>(Index), Colours, Textures);
      }
      // Indices are written in rising slot order, whatever the order of the streams in the file.
      // The vertex descriptor made by BuildFormatDL has to describe the same sequence, or the
      // hardware would take one attribute's index for another's.
      for (int32_t s = SLOT_POS; s <= SLOT_TEX7; ++s) {
        if (!(m_VertexFlags & (1u << s))) continue;
        // The layer draws no index past its array: refuse it here, where the
        // file is known.
        if (Slots[s] >= m_nVertices[s])
          return QFModel_LoadFail("Mesh index %u outside its %d elements", Slots[s], m_nVertices[s]);
        // Slot 2 under NBT normals is not in the vertex.
        GDWrite_u16(Slots[s]);
      }
      // The pair array holds m_TotalNumPoints pairs, and the running total checked above keeps
      // m_NumSkinPairs within it. Pair 2 lands in elements 4 and 5. Without a plain normal in the
      // vertex the second element is 0.
      if (bSkin && m_pSkinIndices) {
        const bool bNormal = (m_VertexFlags & (1u << SLOT_NRM)) != 0;
        m_pSkinIndices[2 * m_NumSkinPairs] = Slots[SLOT_POS];
        m_pSkinIndices[2 * m_NumSkinPairs + 1] = bNormal ? Slots[SLOT_NRM] : 0;
        ++m_NumSkinPairs;
        if ((m_VertexFlags & (1u << SLOT_POS)) && Slots[SLOT_POS] < m_nVertices[SLOT_POS] &&
            m_AttribFormat[SLOT_POS] == GX_F32) {
          // Float positions have no bound in their format, so the largest absolute coordinate is
          // gathered from the points the mesh really uses. A position of (1, -7, 3) raises the
          // maximum to 7 if it was smaller.
          const uint8_t* pPos = m_pAttribData[SLOT_POS]->GetData(m_AttribStream[SLOT_POS], 0, Slots[SLOT_POS]);
          for (int32_t c = 0; pPos && c < 3; ++c) {
            float f;
            std::memcpy(&f, pPos + 4 * c, 4);
            if (std::fabs(f) > m_MaxCoordValue) m_MaxCoordValue = std::fabs(f);
          }
        }
      }
    }
    // Skipped only once the primitive's last record is read, so that the next kind and count start
    // on their four-byte boundary.
    if (Padding && !rFile.Skip(static_cast<int32_t>(Padding)))
      return QFModel_LoadFail("Mesh primitive stream is short");
    GDEnd();
  }
  return true;
}

// Looks up the weight chunk again with the same tests as Load, so a weight chunk that joined the
// model after this mesh was read is found too. Models without skinning have nothing to do.
bool tWIIModel::tMesh::EndLoadProcess() {
  tWIIModel* pModel = ConsoleModel(GetParent());
  if (!pModel || !pModel->FlagIsSet(SKIN)) return true;
  for (int32_t i = 0; i < MAX_DATA_IDS; ++i) {
    tQFModel::tData* pData = m_DataIDs[i].m_pData;
    if (!pData || !(m_DataIDs[i].m_Platform & PLATFORM_WII) || pData->GetStreamType(i) != tData::DATA_POSXYZ) continue;
    m_pWeightChunk = static_cast<tQFModel::tWeight*>(pModel->FindChunk(pData->GetWeightID(), tQFModel::tWeight::TypeID, false));
  }
  return true;
}

// Leaves m_VertexFlags and m_AttribFormat alone: Reset sets both itself, and SetupAttribArrays
// clears the flags and writes the format of each slot it fills.
void tWIIModel::tMesh::ClearAttribArrays() {
  std::memset(m_DLAttribSize, 0, sizeof(m_DLAttribSize));
  std::memset(m_Precisions, 0, sizeof(m_Precisions));
  std::memset(m_pAttribData, 0, sizeof(m_pAttribData));
  std::memset(m_AttribStream, 0, sizeof(m_AttribStream));
  std::memset(m_pAttrib, 0, sizeof(m_pAttrib));
  std::memset(m_AttribStride, 0, sizeof(m_AttribStride));
  std::memset(m_nVertices, 0, sizeof(m_nVertices));
}

// Gives each console stream its vertex slot and notes the array, stride, format and element count
// there. Load calls it before reading primitives, and EndReference calls it again once a copy's
// data IDs point at the copy's own chunks.
bool tWIIModel::tMesh::SetupAttribArrays() {
  ClearAttribArrays();
  m_VertexFlags = 0;
  tWIIModel* pModel = ConsoleModel(GetParent());
  int32_t Textures = 0;
  for (int32_t i = 0; i < MAX_DATA_IDS; ++i) {
    tData* pData = static_cast<tData*>(m_DataIDs[i].m_pData);
    if (!pData || !(m_DataIDs[i].m_Platform & PLATFORM_WII)) continue;
    int32_t Slot = -1;
    const int8_t Kind = pData->GetStreamType(i);
    switch (Kind) {
      case tData::DATA_NONE:
        return QFModel_LoadFail("tWIIModel::tMesh::Load - stream-type is DATA_NONE!");
      case tData::DATA_POSXYZ:
        if (m_VertexFlags & (1u << SLOT_POS))
          return QFModel_LoadFail("tWIIModel::tMesh::Load - you can only have 1 position");
        Slot = SLOT_POS;
        m_VertexFlags |= 1u << SLOT_POS;
        break;
      case tData::DATA_NORMXYZ:
        if (m_pAttribData[SLOT_NRM]) return QFModel_LoadFail("tWIIModel::tMesh::Load - you can only have 1 normal");
        Slot = SLOT_NRM;
        // The NBT entry already contains the normal, so the two are never both flagged. This test
        // handles a bump stream that came earlier, and the bump case clears the normal's flag when
        // it comes later; the normal's array is recorded either way.
        if (!(m_VertexFlags & (1u << SLOT_NBT))) m_VertexFlags |= 1u << SLOT_NRM;
        if (pModel) pModel->ModifyFlags(0, LIGHTING);
        break;
      case tData::DATA_RGBA:
        if (m_VertexFlags & (1u << SLOT_CLR1))
          return QFModel_LoadFail("tWIIModel::tMesh::Load - you can only have 2 colour streams");
        // The first colour stream takes slot 0 and the next slot 1. Flags set by earlier streams
        // serve as the counter, which is also how a third one is recognised above.
        Slot = (m_VertexFlags & (1u << SLOT_CLR0)) ? SLOT_CLR1 : SLOT_CLR0;
        m_VertexFlags |= 1u << Slot;
        break;
      case tData::DATA_UV:
        if (Textures >= 8) return QFModel_LoadFail("tWIIModel::tMesh::Load - you can only have 8 texture-coordinates");
        // Texture slots fill from the first without gaps. BuildFormatDL depends on this, since its
        // loop stops at the first unflagged one.
        Slot = SLOT_TEX0 + Textures++;
        m_VertexFlags |= 1u << Slot;
        break;
      case tData::DATA_BUMPMATRIX:
      case tData::DATA_TANXYZFLIP:
        if (m_VertexFlags & (1u << SLOT_NBT))
          return QFModel_LoadFail("tWIIModel::tMesh::Load - you can only have 1 bump matrix");
        Slot = SLOT_NBT;
        m_VertexFlags = (m_VertexFlags | (1u << SLOT_NBT)) & ~(1u << SLOT_NRM);
        if (pModel) pModel->ModifyFlags(0, LIGHTING);
        break;
      case tData::DATA_END:
        return QFModel_LoadFail("tWIIModel::tMesh::Load - stream-type is DATA_END!");
      default:
        QFFAILF("Invalid StreamType (%d)", Kind);
        // Passes over the assignments below, which would otherwise index the arrays with the slot
        // still at -1.
        continue;
    }
    m_pAttrib[Slot] = pData->GetStreamData(i);
    m_AttribStride[Slot] = static_cast<uint8_t>(pData->GetStride(i));
    m_AttribFormat[Slot] = static_cast<GXCompType>(pData->GetStreamFormat(i));
    m_Precisions[Slot] = static_cast<uint8_t>(pData->GetStreamPrecision(i));
    m_DLAttribSize[Slot] = 2;
    m_nVertices[Slot] = pData->GetNumElements();
    m_pAttribData[Slot] = pData;
    m_AttribStream[Slot] = static_cast<uint16_t>(i);
  }
  // The old format list holds the addresses and strides of the previous arrays, so it is dropped
  // here. PlotSetup sees the null start and builds a new one at the next draw.
  QFModel_Free(m_FormatDL.start);
  std::memset(&m_FormatDL, 0, sizeof(m_FormatDL));
  return true;
}

// Records the vertex descriptor, the attribute formats and the array addresses in a small list, so
// that a draw sets them all with one call. It takes the same mutex as Load, because a loading
// thread may be using the current GD list.
void tWIIModel::tMesh::BuildFormatDL() {
  QFModel_Free(m_FormatDL.start);
  std::memset(&m_FormatDL, 0, sizeof(m_FormatDL));
  tQFMutex& rMutex = DisplayListMutex();
  rMutex.Lock();
  void* pBlock = QFModel_Claim(FORMAT_DL_SIZE, kListClaim, kFile);
  // With no memory the list stays empty; CallList passes over it, and the next PlotSetup tries
  // again.
  if (!pBlock) {
    rMutex.Unlock();
    return;
  }
  GDInitGDLObj(&m_FormatDL, pBlock, FORMAT_DL_SIZE);
  GDSetCurrent(&m_FormatDL);
  struct tEntry {
    int32_t m_Slot;
    GXAttr m_Attr;
    GXCompCnt m_Count;
  };
  tEntry Entries[NUM_SLOTS];
  int32_t n = 0;
  if (m_VertexFlags & (1u << SLOT_POS)) Entries[n++] = {SLOT_POS, GX_VA_POS, GX_POS_XYZ};
  // At most one of the two normal forms enters the vertex, matching the flags under which
  // ReadPrimitives wrote the indices.
  if (m_VertexFlags & (1u << SLOT_NBT))
    Entries[n++] = {SLOT_NBT, GX_VA_NBT, GX_NRM_NBT};
  else if (m_VertexFlags & (1u << SLOT_NRM))
    Entries[n++] = {SLOT_NRM, GX_VA_NRM, GX_NRM_XYZ};
  if (m_VertexFlags & (1u << SLOT_CLR0)) Entries[n++] = {SLOT_CLR0, GX_VA_CLR0, GX_CLR_RGBA};
  if (m_VertexFlags & (1u << SLOT_CLR1)) Entries[n++] = {SLOT_CLR1, GX_VA_CLR1, GX_CLR_RGBA};
  for (int32_t t = 0; t < 8 && (m_VertexFlags & (1u << (SLOT_TEX0 + t))); ++t)
    Entries[n++] = {SLOT_TEX0 + t, static_cast<GXAttr>(GX_VA_TEX0 + t), GX_TEX_ST};
  // One element more than the slots leaves room for the GX_VA_NULL entry that ends each table even
  // when every slot is in use.
  GXVtxDescList Desc[NUM_SLOTS + 1];
  GXVtxAttrFmtList Format[NUM_SLOTS + 1];
  for (int32_t i = 0; i < n; ++i) {
    // The index type must agree with the 16-bit writes in ReadPrimitives; the display list itself
    // carries no type information.
    Desc[i] = {Entries[i].m_Attr, GX_INDEX16};
    Format[i] = {Entries[i].m_Attr, Entries[i].m_Count, m_AttribFormat[Entries[i].m_Slot], m_Precisions[Entries[i].m_Slot]};
  }
  Desc[n] = {GX_VA_NULL, GX_NONE};
  Format[n] = {GX_VA_NULL, GX_POS_XYZ, GX_U8, 0};
  GDSetVtxDescv(Desc);
  GDSetVtxAttrFmtv(GX_VTXFMT0, Format);
  // The array addresses become part of the list's bytes. If an array is moved or replaced, the
  // list has to be dropped and built again.
  for (int32_t i = 0; i < n; ++i) {
    const int32_t s = Entries[i].m_Slot;
    GDSetArray(Entries[i].m_Attr, m_pAttrib[s], m_AttribStride[s], static_cast<uint32_t>(m_nVertices[s]));
  }
  GDPadCurr32();
  const uint32_t Length = GDGetCurrOffset();
  GDFlushCurrToMem();
  GDSetCurrent(nullptr);
  rMutex.Unlock();
  m_FormatDL.length = Length;
}

// --- Skinning ------------------------------------------------------------------
WIISkin::tSKNHeader* tWIIModel::tMesh::GetSkinData() const {
  // A copy without its own skin uses the nearest one up its chain of sources, so a copy of a copy
  // still finds the original's.
  for (const tMesh* p = this; p; p = p->m_pSourceMesh)
    if (p->m_pSkinData) return p->m_pSkinData;
  return nullptr;
}

bool tWIIModel::tMesh::CanDrawSkinned(const tWIIModel* pModel) const {
  // A skinned mesh without its skin would draw the stale output buffer or
  // the original arrays through a patched list.
  return !pModel->FlagIsSet(SKIN) || (GetSkinData() && m_pSkinVB);
}

bool tWIIModel::tMesh::CreateMorphLOD() {
  // A block already present counts as success, whether owned or borrowed. A caller that needs a
  // separate one must clear the pointer first, as CopyMorphLOD does.
  if (m_pMorphLOD) return true;
  m_pMorphLOD = static_cast<tMorphLOD*>(QFModel_Claim(sizeof(tMorphLOD), XQMEM_NORMAL | XQMEM_ZERO_FILL, kFile));
  m_bOwnMorphLOD = m_pMorphLOD != nullptr;
  return m_bOwnMorphLOD;
}

// More than a question: the first call marks the mesh as skinned, and later calls answer false
// until that mark is cleared, as Reset does. Asking twice before skinning would therefore lose the
// update.
bool tWIIModel::tMesh::NeedToSkin() {
  // A copy that writes into its source's output buffer shares the source's mark too, so the common
  // buffer is skinned once and not again for each copy.
  if (m_pSourceMesh && !m_bOwnSkinVB) return m_pSourceMesh->NeedToSkin();
  if (m_Skinned) return false;
  m_Skinned = true;
  WIISkin::tSKNHeader* pSkin = GetSkinData();
  return pSkin && pSkin->GetSingleBone() < 0;
}

// Skins in one of two ways. With several bones the vertices are recomputed from the plot stack
// whenever NeedToSkin says so. With a single bone they are put into that bone's space once, using
// the inverse bone matrices, and CalculateViewMatrix then moves the whole mesh with the bone's
// matrix.
void tWIIModel::tMesh::UpdateSkinnedVertices(tWIIModel* pModel) {
  WIISkin::tSKNHeader* pSkin = GetSkinData();
  // A mesh without a skin block or output buffer is not drawn: there is
  // nothing to skin.
  if (!pSkin || !m_pSkinVB) return;
  if (NeedToSkin() && pModel->GetROPlotStack())
    pSkin->SkinVerts(m_pSkinVB, pModel->GetROPlotStack(), pModel->GetROPlotStackSize());
  if (pSkin->GetSingleBone() >= 0 && !m_EverSkinned) {
    tQFModel::tLOD* pLOD0 = pModel->GetNumLODs() > 0 ? pModel->GetLOD(0) : nullptr;
    tQFModel::tLOD* pLOD = pModel->GetLOD(pModel->GetLODNumber());
    const tQFSkeleton* pSkel0 = pLOD0 ? pLOD0->GetSkel() : nullptr;
    const tQFSkeleton* pSkel = pLOD ? pLOD->GetSkel() : nullptr;
    int32_t Bones = pSkel ? pSkel->GetNumBones() : 0;
    // Level 0's skeleton supplies the matrices: never read past it.
    if (pSkel0 && Bones > pSkel0->GetNumBones()) {
      Bones = pSkel0->GetNumBones();
      pModel->ReportOnce("a level has more bones than its first level's skeleton");
    }
    if (pSkel0 && Bones > 0) {
      // Each bone takes a 3 by 4 matrix of 12 floats, so bone 2 starts at float 24. The block is
      // needed only for this one call and is freed right after it.
      float* pMatrices = static_cast<float*>(QFModel_Claim(static_cast<int64_t>(Bones) * 12 * sizeof(float),
                                                           XQMEM_NORMAL | XQMem_Align(16), kFile));
      if (pMatrices) {
        // PSMTXReorder turns the row-ordered matrix into the column-ordered form that the skinning
        // call is given.
        for (int32_t b = 0; b < Bones; ++b) PSMTXReorder(pSkel0->GetInvBone(b)->m, reinterpret_cast<ROMtxPtr>(pMatrices + 12 * b));
        pSkin->SkinVerts(m_pSkinVB, pMatrices, Bones);
        QFModel_Free(pMatrices);
      }
    }
  }
  m_EverSkinned = true;
}

// --- References ----------------------------------------------------------------
uint32_t tWIIModel::tMesh::StartReference(tQFAsset& rInAsset, tQFAsset&, uint32_t Flags) {
  // One morphable or editable chunk decides for the whole mesh. The loop makes no platform test,
  // so chunks for other platforms count as well.
  bool bMorphable = false, bEditable = false;
  for (int32_t i = 0; i < MAX_DATA_IDS; ++i) {
    const tData* pData = static_cast<const tData*>(m_DataIDs[i].m_pData);
    if (!pData) continue;
    bMorphable |= pData->IsMorphable();
    bEditable |= pData->IsEditable();
  }
  const tQFModel& rIn = static_cast<const tQFModel&>(rInAsset);
  // REF_MORPH and MODIFY_VERTS matter only if some chunk can be morphed or edited. A request for
  // own meshes or levels, or a shadow object on the source model, is enough alone.
  if ((Flags & (REF_OWN_MESHES | REF_OWN_LODS)) || ((Flags & REF_MORPH) && bMorphable) ||
      ((Flags & MODIFY_VERTS) && bEditable) || rIn.m_pShadowObject)
    return 7;
  return 1;
}

// Runs on the source mesh and completes the copy in pRefChunk. The copy borrows the display list,
// the skin indices and possibly the skin and its output buffer as plain pointers, so the source
// must outlive it.
bool tWIIModel::tMesh::EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) {
  if (!pRefChunk || pRefChunk == this) return true;
  if (!tQFModel::tMesh::EndReference(rInAsset, Flags, pRefChunk)) return false;
  tMesh* c = static_cast<tMesh*>(pRefChunk);
  // Has to come before the pointers below are taken over: it frees the copy's own lists and clears
  // m_bSharedList, which is set again once the borrowed ones are in place.
  c->FreeLists();
  c->m_pSourceMesh = this;
  c->m_MaxCoordValue = m_MaxCoordValue;
  c->m_VertexFlags = m_VertexFlags;
  c->m_pSkinIndices = m_pSkinIndices;
  c->m_NumSkinPairs = m_NumSkinPairs;
  c->m_DisplayList = m_DisplayList;
  c->m_bSharedList = true;
  tWIIModel* pFromModel = ConsoleModel(GetParent());
  // A copy that morphs or edits its vertices needs its own skin inputs; when
  // they cannot be made it has no skin (and is not drawn) rather than
  // morphing the source's.
  bool bCloneFailed = false;
  if (m_pSkinData && ((Flags & MODIFY_VERTS) || ((Flags & REF_MORPH) && pFromModel && pFromModel->GetMorphStore()))) {
    c->m_pSkinData = m_pSkinData->Clone();
    c->m_bOwnSkinData = c->m_pSkinData != nullptr;
    // The failure must be remembered, because GetSkinData would still find the source's skin.
    // Leaving the copy's output buffer unset below is what makes CanDrawSkinned refuse it.
    bCloneFailed = c->m_pSkinData == nullptr;
  }
  for (int32_t i = 0; i < MAX_DATA_IDS; ++i) {
    tQFModel::tData* pData = c->m_DataIDs[i].m_pData;
    if (!pData || !(c->m_DataIDs[i].m_Platform & PLATFORM_WII)) continue;
    // Chunks are matched by unique ID. Where rInAsset has none with that ID, the copy keeps the
    // pointer it already has.
    if (tChunk* pMine = rInAsset.FindChunk(pData->GetUniqueID(), tQFModel::tData::TypeID, false))
      c->m_DataIDs[i].m_pData = static_cast<tQFModel::tData*>(pMine);
    if (pData->GetStreamType(i) == tData::DATA_POSXYZ && m_pWeightChunk) {
      tChunk* pWeight = rInAsset.FindChunk(pData->GetWeightID(), tQFModel::tWeight::TypeID, false);
      c->m_pWeightChunk = pWeight ? static_cast<tQFModel::tWeight*>(pWeight) : m_pWeightChunk;
    }
  }
  c->SetupAttribArrays();
  // The borrowed display list was written for the source's set of slots, so the copy must describe
  // exactly that set, whatever its own streams gave.
  c->m_VertexFlags = m_VertexFlags;
  if (m_pSkinVB && !bCloneFailed) {
    if (Flags & (MODIFY_VERTS | REF_MORPH)) {
      // A copy that changes its vertices gets an output buffer of the same size. Other copies
      // share the source's, which NeedToSkin recognises by the unset ownership flag.
      c->m_pSkinVB = static_cast<WIISkin::tSKOVertex*>(QFModel_Claim(tXQMem::GetSize(m_pSkinVB), kSkinVBClaim, kFile));
      c->m_bOwnSkinVB = c->m_pSkinVB != nullptr;
    } else {
      c->m_pSkinVB = m_pSkinVB;
    }
    if (c->m_pSkinVB) {
      // Redirects positions and normals to the skinned output, which interleaves them in one
      // record. It has to follow SetupAttribArrays, which points these slots at the unskinned
      // data.
      c->m_pAttrib[SLOT_POS] = reinterpret_cast<uint8_t*>(c->m_pSkinVB);
      c->m_AttribStride[SLOT_POS] = sizeof(WIISkin::tSKOVertex);
      c->m_AttribFormat[SLOT_POS] = GX_F32;
      c->m_Precisions[SLOT_POS] = 0;
      c->m_nVertices[SLOT_POS] = m_nVertices[SLOT_POS];
      // The normal follows the three position floats, hence byte 12. With 14 fraction bits, a
      // stored 16384 stands for 1.0.
      c->m_pAttrib[SLOT_NRM] = reinterpret_cast<uint8_t*>(c->m_pSkinVB) + 12;
      c->m_AttribStride[SLOT_NRM] = sizeof(WIISkin::tSKOVertex);
      c->m_AttribFormat[SLOT_NRM] = GX_S16;
      c->m_Precisions[SLOT_NRM] = 14;
      c->m_nVertices[SLOT_NRM] = m_nVertices[SLOT_NRM];
    }
  }
  // By default the copy only borrows the morph block, and its ownership flag stays unset. It gets
  // a separate block only when it also has its own skin inputs to morph.
  c->m_pMorphLOD = m_pMorphLOD;
  if (m_pMorphLOD && c->m_bOwnSkinData) CopyMorphLOD(*c, rInAsset);
  return true;
}

void tWIIModel::tMesh::CopyMorphLOD(tMesh& rCopy, tQFAsset& rInAsset) const {
  // The copy's morph points land in its own skin inputs, and its own data
  // chunks drive them.
  rCopy.m_pMorphLOD = nullptr;
  // With the borrowed pointer cleared, this claims a new zeroed block instead of returning at
  // once. If that fails, the copy simply has no morph block.
  if (!rCopy.CreateMorphLOD()) return;
  const WIISkin::tSKIVertex* pFrom = m_pSkinData->GetVertices();
  WIISkin::tSKIVertex* pTo = rCopy.m_pSkinData->GetVertices();
  tMorphLOD& rOut = *rCopy.m_pMorphLOD;
  for (int32_t i = 0; i < m_pMorphLOD->NumChunks && i < tMorphLOD::MAX_CHUNKS; ++i) {
    const tMorphLOD::tChunkInfo& rIn = m_pMorphLOD->Chunks[i];
    // The target is the next free entry, not entry i. A chunk whose arrays cannot be claimed is
    // left out, and the following one overwrites its entry.
    tMorphLOD::tChunkInfo& r = rOut.Chunks[rOut.NumChunks];
    r = rIn;
    // The struct copy also brought the source's array pointers. They are cleared at once, so that
    // the copy can never free or write arrays the source owns.
    r.pIndices = nullptr;
    r.ppPoints = nullptr;
    r.NumIndices = r.NumPointers = 0;
    if (rIn.pDataChunk)
      if (tChunk* pMine = rInAsset.FindChunk(rIn.pDataChunk->GetUniqueID(), tQFModel::tData::TypeID, false))
        r.pDataChunk = static_cast<tData*>(pMine);
    if (rIn.pIndices && rIn.ppPoints) {
      r.pIndices = static_cast<uint16_t*>(QFModel_Claim(static_cast<int64_t>(rIn.NumIndices) * 2, XQMEM_NORMAL, kFile));
      r.ppPoints = static_cast<WIISkin::tSKIVertex**>(
          QFModel_Claim(static_cast<int64_t>(rIn.NumPointers) * static_cast<int64_t>(sizeof(void*)), XQMEM_NORMAL, kFile));
      if (!r.pIndices || !r.ppPoints) {
        QFModel_Free(r.pIndices);
        QFModel_Free(r.ppPoints);
        r.pIndices = nullptr;
        r.ppPoints = nullptr;
        continue;
      }
      std::memcpy(r.pIndices, rIn.pIndices, static_cast<size_t>(rIn.NumIndices) * 2);
      // Each pointer keeps its distance from the start of the vertices: one to the source's vertex
      // 7 becomes one to the copy's vertex 7. Null entries stay null.
      for (int32_t v = 0; v < rIn.NumPointers; ++v)
        r.ppPoints[v] = rIn.ppPoints[v] ? pTo + (rIn.ppPoints[v] - pFrom) : nullptr;
      r.NumIndices = rIn.NumIndices;
      r.NumPointers = rIn.NumPointers;
    }
    ++rOut.NumChunks;
  }
}

// The model's chunks: vertex data, meshes, weights, bounds, levels of detail,
// export texts and the spatial index.  Every field from a file is checked
// against the chunk's window before it sizes or indexes anything; a chunk that
// fails reports through the chunk-load error and is left reset.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetPool.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFModel/QFModel.h"
#include "QFModel/QFSkeleton.h"
#include "QFModelInternal.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "QFModelChunks";
constexpr int32_t kClaim = XQMEM_NORMAL;
// Zero filling is for tables that a loop fills entry by entry: should the load stop half way, the
// entries not yet reached read as null pointers or as vertices without bones.
constexpr int32_t kZeroClaim = XQMEM_NORMAL | XQMEM_ZERO_FILL;

void Free(void* p) { QFModel_Free(p); }
void* Claim(int64_t Bytes, int32_t Flags = kClaim) { return QFModel_Claim(Bytes, Flags, kFile); }
int64_t BytesLeft(const tQFAssetFile& rFile) { return QFModel_BytesLeft(rFile); }

// One factory template serves the chunk classes below. Each accessor keeps its instance in a
// function static, so the type object is built on the first call and the returned reference stays
// the same one from then on.
template <class T>
class tChunkType : public tQFAsset::tChunk::tType {
 public:
  tChunkType(uint32_t ID, const char* pName) : tQFAsset::tChunk::tType(ID, pName) {}
  tQFAsset::tChunk* DoCreate(int32_t LocalID, tQFAsset& rParent) override {
    return new (XQMEM_NORMAL, __LINE__, kFile) T(LocalID, rParent);
  }
};

// The cast is unchecked, so the asset must already be known to be a model; UpdateDataChunkInfo
// compares the type id before it comes here.
tQFModel& ModelOf(tQFAsset& rAsset) { return static_cast<tQFModel&>(rAsset); }

// The model's chunk of that id and type, made when missing (null when the
// type is not the model's).
template <class T>
T* FindOrMake(tQFAsset& rModel, int32_t ID) {
  // The found chunk's type is compared again because the downcast below is unchecked. A chunk made
  // here is still in its constructed state, so a data chunk that has not been loaded yet shows
  // zero points to its caller.
  tQFAsset::tChunk* p = rModel.FindChunk(ID, T::TypeID, true);
  return p && p->GetTypeID() == T::TypeID ? static_cast<T*>(p) : nullptr;
}
}  // namespace

tQFAsset::tChunk::tType& tQFModel::BoundsType() {
  static tChunkType<tBounds> s_Type(tBounds::TypeID, "Bounding Box");
  return s_Type;
}
tQFAsset::tChunk::tType& tQFModel::LODType() {
  static tChunkType<tLOD> s_Type(tLOD::TypeID, "LOD");
  return s_Type;
}
tQFAsset::tChunk::tType& tQFModel::WeightType() {
  static tChunkType<tWeight> s_Type(tWeight::TypeID, "Weights");
  return s_Type;
}
tQFAsset::tChunk::tType& tQFModel::InfoType() {
  static tChunkType<tInfo> s_Type(tInfo::TypeID, "Info");
  return s_Type;
}
tQFAsset::tChunk::tType& tQFModel::RTreeType() {
  static tChunkType<tRTree> s_Type(tRTree::TypeID, "RTree");
  return s_Type;
}
tQFAsset::tChunk::tType& tQFModel::tData::ChunkType() {
  static tChunkType<tData> s_Type(tData::TypeID, "Vertex Data");
  return s_Type;
}
tQFAsset::tChunk::tType& tQFModel::tMesh::ChunkType() {
  static tChunkType<tMesh> s_Type(tMesh::TypeID, "Mesh");
  return s_Type;
}

// --- Vertex data ---------------------------------------------------------------
tQFModel::tData::tData(int32_t UniqueID, tQFAsset& rParent) : tQFAsset::tChunk(UniqueID, rParent) { Reset(); }

// Filling every stream slot with DATA_END makes an empty chunk end at slot 0, so GetMix yields an
// empty layout for it.
void tQFModel::tData::Reset() {
  m_ChunkFlags = 0;
  m_WeightID = 0;
  m_Stride = 0;
  m_NumPoints = 0;
  m_NumStreams = 0;
  for (int8_t& s : m_Streams) s = DATA_END;
}

// The fields are read into locals and checked there, and only then stored, so a refused chunk
// keeps the empty state that Reset gave it.
bool tQFModel::tData::Load(tQFAssetFile& rFile, int32_t, int32_t Version) {
  Reset();
  if (Version >= 2 || Version < 0)
    return QFModel_LoadFail("tQFModel::tData version %d unknown (code is probably out of date)", Version);
  int32_t Words[4];
  int8_t Streams[MAX_STREAMS];
  if (!rFile.Get32s(Words, 4) || !rFile.Get8s(Streams, MAX_STREAMS))
    return QFModel_LoadFail("Vertex data chunk is short");
  if (Words[2] < 0 || Words[3] < 0)
    return QFModel_LoadFail("Vertex data chunk of stride %d and %d vertices", Words[2], Words[3]);
  int32_t Count = 0;
  bool bEnded = false;
  // Only the entries before the first DATA_END count and are range checked. A list of 1, 2,
  // DATA_END, 99 gives a count of 2, and the 99 is copied along but not looked at by code that
  // stops at the end mark.
  for (int32_t s = 0; s < MAX_STREAMS; ++s) {
    if (Streams[s] == DATA_END) bEnded = true;
    if (bEnded) continue;
    if (Streams[s] < 0 || Streams[s] >= DATA_MAX)
      return QFModel_LoadFail("Stream ID (%d) out of range (%d)", Streams[s], DATA_MAX);
    ++Count;
  }
  m_ChunkFlags = Words[0];
  m_WeightID = Words[1];
  m_Stride = Words[2];
  m_NumPoints = Words[3];
  m_NumStreams = Count;
  std::memcpy(m_Streams, Streams, sizeof(m_Streams));
  return true;
}

// Writes the vertex layout as byte pairs of word count and 32, closed by a zero byte. Without a
// buffer the result lies in thread-local storage, which the next such call on the same thread
// overwrites. The kinds are checked again here because they index the word table.
const uint8_t* tQFModel::tData::GetMix(uint8_t* pBuffer) const {
  static thread_local uint8_t s_Mix[MIX_SIZE];
  uint8_t* pOut = pBuffer ? pBuffer : s_Mix;
  static const uint8_t s_Words[DATA_MAX] = {0, 3, 3, 1, 2, 9, 4};
  int32_t Pairs = 0;
  for (int32_t s = 0; s < MAX_STREAMS && m_Streams[s] != DATA_END; ++s) {
    const int8_t Kind = m_Streams[s];
    if (Kind < 0 || Kind >= DATA_MAX) {
      QFFAILF("Stream ID (%d) out of range (%d)", Kind, DATA_MAX);
      return nullptr;
    }
    // A kind of zero words adds nothing to the layout and must not open a pair, since a leading
    // zero byte would read as the end.
    if (!s_Words[Kind]) continue;
    // Every element is of 32-bit words: consecutive ones merge.
    if (Pairs > 0 && pOut[2 * Pairs - 1] == 32)
      pOut[2 * Pairs - 2] = static_cast<uint8_t>(pOut[2 * Pairs - 2] + s_Words[Kind]);
    else {
      // Only the first element with words gets here, as each later one finds a 32 behind it and
      // merges. Kinds 1, 3 and 4 have 3, 1 and 2 words, so the pair grows from 3 to 4 to 6 and the
      // output is 6, 32, 0.
      pOut[2 * Pairs] = s_Words[Kind];
      pOut[2 * Pairs + 1] = 32;
      ++Pairs;
    }
  }
  pOut[2 * Pairs] = 0;
  return pOut;
}

void tQFModel::tData::SetVertex(int32_t, int32_t, const float*) {}
const float* tQFModel::tData::GetVertex(int32_t, int32_t) { return nullptr; }

uint32_t tQFModel::tData::StartReference(tQFAsset&, tQFAsset&, uint32_t Flags) {
  // The console data chunk decides; the least one copies for vertex editing
  // and for morphing.
  if ((Flags & MODIFY_VERTS) || ((Flags & REF_MORPH) && (IsDeltaMorphed() || IsKeyFramed()))) return 7;
  return 1;
}

// Gives the referencing model's own chunk the same description as this one. A null chunk or this
// very chunk means that nothing separate was made, so there is nothing to fill in.
bool tQFModel::tData::EndReference(tQFAsset&, uint32_t Flags, tChunk* pRefChunk) {
  if (!pRefChunk || pRefChunk == this) return true;
  tData* pOwn = static_cast<tData*>(pRefChunk);
  pOwn->m_WeightID = m_WeightID;
  pOwn->m_Stride = m_Stride;
  pOwn->m_NumPoints = m_NumPoints;
  pOwn->m_NumStreams = m_NumStreams;
  // The flags are copied whole before EDITABLE is set or cleared below; copying them afterwards
  // would undo that choice.
  pOwn->m_ChunkFlags = m_ChunkFlags;
  std::memcpy(pOwn->m_Streams, m_Streams, sizeof(m_Streams));
  // Whether the copy is editable follows the request and not the source. With MODIFY_VERTS the
  // copy is marked even when the source is not, though that is reported; without it the mark is
  // removed even from a copy of an editable source.
  if (Flags & MODIFY_VERTS) {
    pOwn->m_ChunkFlags |= EDITABLE;
    if (!IsEditable())
      QFFAILF("7;MODIFY_VERTS Specified but the data chunk we are referencing is not editable.\n"
              "Should the editable flag have been set in max ?%s",
              IsDeltaMorphed() ? "\n\nNote: You only need to specify MODIFY_VERTS when using SetVertex (referenced "
                                 "morphs take care of themselves)"
                               : "");
  } else {
    pOwn->m_ChunkFlags &= ~EDITABLE;
  }
  return true;
}

// --- Mesh --------------------------------------------------------------------
int32_t tQFModel::tMesh::m_NumSortBins = 8;
// The table is static and so shared by every mesh: changing a bin's kind changes it for all meshes
// in that bin. At the start bins 0 to 3 hold their own number and the rest hold 0.
int32_t tQFModel::tMesh::m_SortType[MAX_SORT_BINS] = {0, 1, 2, 3, 0, 0, 0, 0};

// Only the bin is checked, since it indexes the table; the kind is stored as given.
void tQFModel::tMesh::SetSortType(int32_t Bin, int32_t Kind) {
  if (Bin < 0 || Bin >= MAX_SORT_BINS) {
    QFFAILF("Sort bin %d out of range", Bin);
    return;
  }
  m_SortType[Bin] = Kind;
}

// Unlike SetSortType, a bin out of range is not reported here but simply answers SORT_NONE.
int32_t tQFModel::tMesh::GetSortTypeOfBin(int32_t Bin) {
  return Bin >= 0 && Bin < MAX_SORT_BINS ? m_SortType[Bin] : SORT_NONE;
}

int32_t tQFModel::tMesh::GetSortType() const { return GetSortTypeOfBin(m_SortBin); }

tQFModel::tMesh::tMesh(int32_t UniqueID, tQFAsset& rParent)
    : tQFAsset::tChunk(UniqueID, rParent),
      m_pMaterial(nullptr),
      m_pCollision(nullptr),
      m_pCountedMaterial(nullptr),
      m_bSharedCollision(false) {
  // Reset releases the material and destroys the collision, so the initialisers above must have
  // nulled those pointers first.
  Reset();
}

tQFModel::tMesh::~tMesh() { Reset(); }

// m_pCountedMaterial stands for the one reference this mesh has to give back, while m_pMaterial is
// the plain pointer. This clears only the counted one, so callers must set m_pMaterial themselves
// or it may dangle.
void tQFModel::tMesh::DropMaterial() {
  if (m_pCountedMaterial) m_pCountedMaterial->Release();
  m_pCountedMaterial = nullptr;
}

void tQFModel::tMesh::SetCountedMaterial(tQFMaterial* pMaterial) {
  // The new reference is taken before the old one is dropped. If the same material is set again,
  // the other order could release its last reference and leave the mesh with a dead pointer.
  if (pMaterial) pMaterial->IncRef();
  DropMaterial();
  m_pCountedMaterial = pMaterial;
  m_pMaterial = pMaterial;
}

void tQFModel::tMesh::Reset() {
  // A collision borrowed through EndReference belongs to the source mesh and is only forgotten; an
  // own one is destroyed. The flag must be read before it is cleared below.
  if (m_bSharedCollision)
    m_pCollision = nullptr;
  else
    CollisionDestroy();
  m_bSharedCollision = false;
  DropMaterial();
  m_pMaterial = nullptr;
  m_Bounds.m_Min = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  m_Bounds.m_Max = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  m_pWedges = nullptr;
  m_TotalNumPoints = m_NumPrims = m_BiasZ = 0;
  m_BiasSort = 0.0f;
  m_MeshPolys = m_NumDegens = m_TotalPolys = 0;
  std::memset(m_DataIDs, 0, sizeof(m_DataIDs));
  m_NumNormIndices = m_NumImpliedIndices = m_NormIndexStride = m_ImpliedIndexStride = 0;
  m_Visible = true;
  m_SortBin = 0;
}

// The layout depends on the version. Up to 3 the counts come first, with the box added in 2 and
// the two bias values in 3; from 4 on the box comes first, followed by seven words that also hold
// the polygon counts. The material name and the data references are present in all of them.
bool tQFModel::tMesh::Load(tQFAssetFile& rFile, int32_t, int32_t Version) {
  Reset();
  if (Version >= 6 || Version < 0)
    return QFModel_LoadFail("tQFModel::tMesh version %d unknown (try doing a code get)", Version);
  char Name[512];
  if (!rFile.GetStringRounded(Name, sizeof(Name))) return QFModel_LoadFail("Mesh chunk material name is short");
  // Some members are written while reading goes on, so a short chunk has to be reset before the
  // error is returned.
  auto Short = [this]() {
    Reset();
    return QFModel_LoadFail("Mesh chunk is short");
  };
  uint32_t Counts[3] = {0, 0, 0};
  // Versions 0 and 1 carry no box, and these zeros then become the bounds.
  float Box[6] = {0, 0, 0, 0, 0, 0};
  if (Version <= 3 && !rFile.Get32s(Counts, 3)) return Short();
  if ((Version == 2 || Version == 3) && !rFile.Get32s(Box, 6)) return Short();
  if (Version == 3 && (!rFile.Get32(&m_BiasZ) || !rFile.Get32(&m_BiasSort))) return Short();
  if (Version >= 4) {
    int32_t Words[7];
    if (!rFile.Get32s(Box, 6) || !rFile.Get32s(Words, 7)) return Short();
    Counts[0] = static_cast<uint32_t>(Words[0]);
    Counts[1] = static_cast<uint32_t>(Words[1]);
    Counts[2] = static_cast<uint32_t>(Words[2]);
    m_BiasZ = Words[3];
    // The seven words were read as integers, so the bits of the float are copied over; a plain
    // assignment would convert the number instead.
    std::memcpy(&m_BiasSort, &Words[4], sizeof(float));
    m_MeshPolys = Words[5];
    m_NumDegens = Words[6];
  }
  uint32_t IDs[MAX_DATA_IDS];
  for (int32_t i = 0; i < MAX_DATA_IDS; ++i) {
    uint16_t Offset;
    uint8_t Size, Platform;
    if (!rFile.Get32(&IDs[i]) || !rFile.Get16(&Offset) || !rFile.Get8(&Size) || !rFile.Get8(&Platform)) return Short();
    m_DataIDs[i].m_Offset = static_cast<int16_t>(Offset);
    m_DataIDs[i].m_IndexSize = static_cast<int8_t>(Size);
    // Before version 5 the platform byte is replaced by 7, but it is still read so that the next
    // reference starts at the right place.
    m_DataIDs[i].m_Platform = Version < 5 ? 7 : Platform;
  }
  m_TotalNumPoints = static_cast<int32_t>(Counts[1]);
  m_NumPrims = static_cast<int32_t>(Counts[2]);
  // The counts were read as unsigned words, and one above INT32_MAX turns negative in the cast, so
  // this one test refuses both kinds of bad value.
  if (m_TotalNumPoints < 0 || m_NumPrims < 0 || m_MeshPolys < 0 || m_NumDegens < 0) {
    Reset();
    return QFModel_LoadFail("Mesh chunk counts out of range");
  }
  // The degenerate polygons are added only where the sum stays below INT32_MAX. 100 and 20 give
  // 120; for a pair that would reach the limit, the total is the mesh polygons alone.
  m_TotalPolys = m_MeshPolys + (m_NumDegens < INT32_MAX - m_MeshPolys ? m_NumDegens : 0);
  m_Bounds.m_Min = qfvector(Box[0], Box[1], Box[2], 0.0f);
  m_Bounds.m_Max = qfvector(Box[3], Box[4], Box[5], 0.0f);
  m_pWedges = nullptr;  // no chunk kind holds wedges
  int32_t NormStride = 0, ImpliedStride = 0, Norm = 0, Implied = 0;
  for (int32_t i = 0; i < MAX_DATA_IDS; ++i) {
    // An id of zero marks an unused slot, whose data pointer stays null from Reset.
    if (IDs[i] == 0) continue;
    if (m_DataIDs[i].m_IndexSize < 0 || IDs[i] > static_cast<uint32_t>(INT32_MAX)) {
      Reset();
      return QFModel_LoadFail("Mesh data reference %d of index size %d refused", i, m_DataIDs[i].m_IndexSize);
    }
    tData* pData = FindOrMake<tData>(*GetParent(), static_cast<int32_t>(IDs[i]));
    m_DataIDs[i].m_pData = pData;
    // A slot with an index size counts as a normal index and adds that many bytes to its stride. A
    // size of zero means an implied index, whose width follows from the number of points: 255 need
    // 1 byte, 256 need 2 and 65536 need 4. Two slots of size 2 and an implied one over 300 points
    // give a normal stride of 4 and an implied stride of 2.
    if (m_DataIDs[i].m_IndexSize) {
      ++Norm;
      NormStride += m_DataIDs[i].m_IndexSize;
    } else {
      ++Implied;
      const int32_t Points = pData ? pData->m_NumPoints : 0;
      ImpliedStride += Points < 256 ? 1 : Points < 65536 ? 2 : 4;
    }
  }
  // The stride is kept in a signed byte below, where anything above 127 would not survive the
  // cast.
  if (NormStride > 127) {
    Reset();
    return QFModel_LoadFail("Mesh own index stride %d out of range", NormStride);
  }
  m_NumNormIndices = static_cast<int8_t>(Norm);
  m_NumImpliedIndices = static_cast<int8_t>(Implied);
  m_NormIndexStride = static_cast<int8_t>(NormStride);
  m_ImpliedIndexStride = static_cast<int8_t>(ImpliedStride);
  if (Name[0]) {
    // There is no IncRef here: the reference that comes from Find is kept as the counted one, and
    // DropMaterial releases it later.
    m_pCountedMaterial = static_cast<tQFMaterial*>(tQFAssetPool::Find(Name, tQFMaterial::TypeID, true));
    m_pMaterial = m_pCountedMaterial;
  } else {
    // A mesh without a material name is reported, but it still loads, with a null material.
    QFFAILF("Mesh Loaded with no Material Assigned (%s)", GetParent()->GetName());
  }
  return true;
}

uint32_t tQFModel::tMesh::StartReference(tQFAsset& rInAsset, tQFAsset&, uint32_t Flags) {
  // The console mesh decides; the least one gives a referencing model its own
  // meshes whenever it gets its own LODs for them.
  if ((Flags & (REF_OWN_MESHES | MODIFY_VERTS | REF_OWN_LODS)) || ModelOf(rInAsset).m_pShadowObject ||
      ((Flags & REF_MORPH) && ModelOf(rInAsset).GetNumMorphTargets() > 0))
    return 7;
  return 1;
}

// Fills the referencing model's own mesh from this one. The material gets a reference of its own,
// while the wedges and the collision are lent, so this mesh has to outlive the copy. Visibility is
// not carried over: the copy keeps the true that Reset gave it.
bool tQFModel::tMesh::EndReference(tQFAsset&, uint32_t, tChunk* pRefChunk) {
  if (!pRefChunk || pRefChunk == this) return true;
  tMesh* pOwn = static_cast<tMesh*>(pRefChunk);
  pOwn->Reset();
  pOwn->m_pMaterial = m_pMaterial;
  if (m_pMaterial) {
    m_pMaterial->IncRef();
    pOwn->m_pCountedMaterial = m_pMaterial;
  }
  pOwn->m_pWedges = m_pWedges;
  pOwn->m_Bounds = m_Bounds;
  pOwn->m_BiasZ = m_BiasZ;
  pOwn->m_BiasSort = m_BiasSort;
  pOwn->m_TotalNumPoints = m_TotalNumPoints;
  pOwn->m_NumPrims = m_NumPrims;
  pOwn->m_SortBin = m_SortBin;
  pOwn->m_MeshPolys = m_MeshPolys;
  pOwn->m_NumDegens = m_NumDegens;
  pOwn->m_TotalPolys = m_TotalPolys;
  pOwn->m_pCollision = m_pCollision;
  // Without this mark the copy's Reset would destroy a collision that this mesh still uses.
  pOwn->m_bSharedCollision = true;
  // The copied references still point at this mesh's data chunks.
  std::memcpy(pOwn->m_DataIDs, m_DataIDs, sizeof(m_DataIDs));
  pOwn->m_NumNormIndices = m_NumNormIndices;
  pOwn->m_NumImpliedIndices = m_NumImpliedIndices;
  pOwn->m_NormIndexStride = m_NormIndexStride;
  pOwn->m_ImpliedIndexStride = m_ImpliedIndexStride;
  return true;
}

// --- Weights -------------------------------------------------------------------
tQFModel::tWeight::tWeight(int32_t UniqueID, tQFAsset& rParent)
    : tQFAsset::tChunk(UniqueID, rParent), m_Verts(nullptr), m_pData(nullptr), m_bShared(false) {
  Reset();
}

tQFModel::tWeight::~tWeight() { Reset(); }

// The two blocks are freed only by the chunk that claimed them; a sharing one just drops its
// pointers.
void tQFModel::tWeight::Reset() {
  if (!m_bShared) {
    Free(m_Verts);
    Free(m_pData);
  }
  m_bShared = false;
  m_MaxWeightsPerBone = 0;
  m_NumVerts = 0;
  m_Verts = nullptr;
  m_pData = nullptr;
}

// Reads one list per vertex into a single block, with the bone numbers of a vertex directly
// followed by its weights. The vertex table then points into that block, so the two live and die
// together. A second pass brings the weights of each vertex to a sum of one.
bool tQFModel::tWeight::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  Reset();
  if (Version != 1 && Version != 2) return QFModel_LoadFail("Unknown weight chunk version number (%d)", Version);
  int32_t N, Root = 0;
  if (!rFile.Get32(&N)) return QFModel_LoadFail("Error reading number of verts in weight chunk");
  if (Version == 2 && !rFile.Get32(&Root)) return QFModel_LoadFail("Error reading root bone offset in weight chunk");
  // This is the least size such a chunk can have: the header plus one bone count per vertex. Ten
  // vertices in version 2 need 48 bytes. It is computed in 64 bits so that a huge count cannot
  // wrap past the test.
  const int64_t Fixed = 4 * static_cast<int64_t>(N) + (Version == 2 ? 8 : 4);
  if (N < 0 || Fixed > DataSize)
    return QFModel_LoadFail("Weight chunk of %d vertices does not fit its %d bytes", N, DataSize);
  // What remains after the vertex count and the bone counts is room for the lists. A version 1
  // chunk of 44 bytes with 2 vertices leaves 32 bytes, or 8 words, enough for 4 bone and weight
  // pairs. In version 2 the root word is included too, so the block is one word larger than
  // needed.
  const int64_t BlockBytes = static_cast<int64_t>(DataSize) - (4 * static_cast<int64_t>(N) + 4);
  m_Verts = static_cast<tQFVertexWeight*>(Claim(static_cast<int64_t>(N) * sizeof(tQFVertexWeight), kZeroClaim));
  m_pData = Claim(BlockBytes);
  if (!m_Verts || !m_pData) {
    Reset();
    return QFModel_LoadFail("Weight chunk claims failed");
  }
  m_NumVerts = N;
  // The maximum starts at one, so it is 1 even when no vertex has a bone.
  m_MaxWeightsPerBone = 1;
  int32_t* pPlace = static_cast<int32_t*>(m_pData);
  int64_t WordsLeft = BlockBytes / 4;
  for (int32_t v = 0; v < N; ++v) {
    int32_t B;
    if (!rFile.Get32(&B)) {
      Reset();
      return QFModel_LoadFail("Error reading number of bones in weight chunk");
    }
    if (B < 0 || B > MAX_BONES_PER_VERT) {
      Reset();
      return QFModel_LoadFail("6;Invalid bone count");
    }
    // Each bone takes two words, one for its number and one for its weight. The test comes before
    // the reads because they write straight into the block.
    if (2 * static_cast<int64_t>(B) > WordsLeft) {
      Reset();
      return QFModel_LoadFail("Weight chunk lists pass its data");
    }
    if (!rFile.Get32s(pPlace, B) || !rFile.Get32s(reinterpret_cast<float*>(pPlace + B), B)) {
      Reset();
      return QFModel_LoadFail("Error reading weight data in weight chunk");
    }
    tQFVertexWeight& rV = m_Verts[v];
    rV.m_NumBones = B;
    rV.m_BoneIndex = pPlace;
    rV.m_Weight = reinterpret_cast<float*>(pPlace + B);
    // Bone numbers from the file are checked where they index (skinning);
    // here the root offset wraps rather than overflowing.
    for (int32_t b = 0; b < B; ++b)
      rV.m_BoneIndex[b] = static_cast<int32_t>(static_cast<uint32_t>(rV.m_BoneIndex[b]) - static_cast<uint32_t>(Root));
    pPlace += 2 * B;
    WordsLeft -= 2 * B;
    if (B > m_MaxWeightsPerBone) m_MaxWeightsPerBone = B;
  }
  for (int32_t v = 0; v < N; ++v) {
    tQFVertexWeight& rV = m_Verts[v];
    // A vertex without bones has no last weight to correct; going on would index entry -1.
    if (rV.m_NumBones <= 0) continue;
    float Sum = 0.0f;
    for (int32_t b = 0; b < rV.m_NumBones; ++b) Sum += rV.m_Weight[b];
    if (Sum <= 0.99f) QFFAIL("Vert not weighted to 1.0f");
    // The last weight takes up the whole difference. 0.5 and 0.3 sum to 0.8, which is reported,
    // and the 0.3 becomes 0.5; 0.75 and 0.5 sum to 1.25, which is not reported, and the 0.5
    // becomes 0.25.
    rV.m_Weight[rV.m_NumBones - 1] += 1.0f - Sum;
  }
  return true;
}

const tQFModel::tQFVertexWeight* tQFModel::tWeight::GetVertWeight(int32_t Vertex) const {
  if (Vertex < 0 || Vertex >= m_NumVerts) {
    QFFAILF("Invalid Index (%d)", Vertex);
    return nullptr;
  }
  return &m_Verts[Vertex];
}

int32_t tQFModel::tWeight::DoGetSize() {
  // Shared blocks are left out because the chunk that owns them already counts them.
  if (m_bShared) return static_cast<int32_t>(sizeof(*this));
  return static_cast<int32_t>(sizeof(*this)) + tXQMem::GetSize(m_Verts) + tXQMem::GetSize(m_pData);
}

uint32_t tQFModel::tWeight::StartReference(tQFAsset&, tQFAsset&, uint32_t Flags) {
  return (Flags & (REF_OWN_MESHES | MODIFY_VERTS | REF_MORPH)) ? 7 : 1;
}

// The copy borrows both blocks instead of duplicating them, so its vertex entries are the very
// same memory and this chunk must stay loaded as long as the copy is in use.
bool tQFModel::tWeight::EndReference(tQFAsset&, uint32_t, tChunk* pRefChunk) {
  if (!pRefChunk || pRefChunk == this) return true;
  tWeight* pOwn = static_cast<tWeight*>(pRefChunk);
  pOwn->Reset();
  pOwn->m_MaxWeightsPerBone = m_MaxWeightsPerBone;
  pOwn->m_NumVerts = m_NumVerts;
  pOwn->m_Verts = m_Verts;
  pOwn->m_pData = m_pData;
  pOwn->m_bShared = true;
  return true;
}

// --- Bounds --------------------------------------------------------------------
tQFModel::tBounds::tBounds(int32_t UniqueID, tQFAsset& rParent) : tQFAsset::tChunk(UniqueID, rParent) {
  const qfvector Zero(0.0f, 0.0f, 0.0f, 0.0f);
  m_Min = m_Max = m_GroupMin = m_GroupMax = m_Centre = m_GroupCentre = Zero;
  m_Radius = m_GroupRadius = m_MaxRadius = 0.0f;
  m_Flags = 0;
}

// All reads come before the first member is written, so a failed load leaves the earlier bounds as
// they were. Versions 0 and 1 hold the main bounds alone, 2 adds the flags byte, and 3 puts
// separate group bounds before it.
bool tQFModel::tBounds::Load(tQFAssetFile& rFile, int32_t, int32_t Version) {
  if (Version >= 4 || Version < 0) return QFModel_LoadFail("Unknown bound chunk version number %d", Version);
  float Main[10], Group[10];
  uint8_t Flags = 0;
  if (!rFile.Get32s(Main, 10)) return QFModel_LoadFail("Bounds chunk is short");
  if (Version == 3 && !rFile.Get32s(Group, 10)) return QFModel_LoadFail("Bounds chunk is short");
  if (Version >= 2 && !rFile.Get8(&Flags)) return QFModel_LoadFail("Bounds chunk is short");
  // Older versions have no group bounds, and the main ones stand in for them.
  if (Version != 3) std::memcpy(Group, Main, sizeof(Group));
  m_Min = qfvector(Main[0], Main[1], Main[2], 0.0f);
  m_Max = qfvector(Main[3], Main[4], Main[5], 0.0f);
  m_Centre = qfvector(Main[6], Main[7], Main[8], 0.0f);
  m_Radius = Main[9];
  m_GroupMin = qfvector(Group[0], Group[1], Group[2], 0.0f);
  m_GroupMax = qfvector(Group[3], Group[4], Group[5], 0.0f);
  m_GroupCentre = qfvector(Group[6], Group[7], Group[8], 0.0f);
  m_GroupRadius = Group[9];
  // The maximum radius is not in the file but derived; a radius of 2 gives 3.
  m_MaxRadius = 1.5f * m_Radius;
  m_Flags = Flags;
  return true;
}

// Replaces only the group bounds; the main box, its radius and the maximum radius stay. The radius
// is the distance from the centre to a corner: a box from (0, 0, 0) to (2, 4, 4) has its centre at
// (1, 2, 2) and a radius of 3.
void tQFModel::tBounds::SetGroupCullBox(const qfvector& rMin, const qfvector& rMax) {
  m_GroupMin = rMin;
  m_GroupMax = rMax;
  m_GroupCentre = qfvector((rMin.X + rMax.X) * 0.5f, (rMin.Y + rMax.Y) * 0.5f, (rMin.Z + rMax.Z) * 0.5f, 0.0f);
  const float dx = rMax.X - m_GroupCentre.X, dy = rMax.Y - m_GroupCentre.Y, dz = rMax.Z - m_GroupCentre.Z;
  m_GroupRadius = std::sqrt(dx * dx + dy * dy + dz * dz);
}

uint32_t tQFModel::tBounds::StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) {
  if (((Flags & REF_MORPH) && ModelOf(rInAsset).GetNumMorphTargets() > 0) || (Flags & MODIFY_VERTS) ||
      ModelOf(rFromAsset).m_StackSize > 1)
    return 7;
  return 1;
}

bool tQFModel::tBounds::EndReference(tQFAsset&, uint32_t, tChunk* pRefChunk) {
  if (!pRefChunk || pRefChunk == this) return true;
  tBounds* pOwn = static_cast<tBounds*>(pRefChunk);
  pOwn->m_Min = m_Min;
  pOwn->m_Max = m_Max;
  pOwn->m_GroupMin = m_GroupMin;
  pOwn->m_GroupMax = m_GroupMax;
  pOwn->m_Centre = m_Centre;
  pOwn->m_Radius = m_Radius;
  pOwn->m_GroupCentre = m_GroupCentre;
  pOwn->m_GroupRadius = m_GroupRadius;
  pOwn->m_MaxRadius = m_MaxRadius;
  pOwn->m_Flags = m_Flags;
  return true;
}

// --- Level of detail ---------------------------------------------------------
tQFModel::tLOD::tLOD(int32_t UniqueID, tQFAsset& rParent)
    : tQFAsset::tChunk(UniqueID, rParent),
      m_pSkeleton(nullptr),
      m_ppMeshes(nullptr),
      m_pGroupInfo(nullptr),
      m_ppGroupData(nullptr),
      m_bSharedSkeleton(false),
      m_bSharedGroups(false) {
  Reset();
}

tQFModel::tLOD::~tLOD() { Reset(); }

// The skeleton and the group tables are each released only when owned, under separate flags, while
// the mesh table is owned in every case. The meshes and data chunks the tables point at are not
// touched, as they are chunks of a model.
void tQFModel::tLOD::Reset() {
  if (m_pSkeleton && !m_bSharedSkeleton) m_pSkeleton->Release();
  m_pSkeleton = nullptr;
  m_bSharedSkeleton = false;
  Free(m_ppMeshes);
  m_ppMeshes = nullptr;
  if (!m_bSharedGroups) {
    Free(m_pGroupInfo);
    Free(m_ppGroupData);
  }
  m_pGroupInfo = nullptr;
  m_ppGroupData = nullptr;
  m_bSharedGroups = false;
  m_LODNum = 0;
  m_Distance = 0.0f;
  m_NumMeshes = 0;
  m_MaxGroups = 0;
  m_NumDataChunks = 0;
}

bool tQFModel::tLOD::Load(tQFAssetFile& rFile, int32_t, int32_t Version) {
  Reset();
  if (Version < 2) return QFModel_LoadFail("Invalid LOD chunk version - please re-export data");
  auto Fail = [this](const char* pWhy) {
    Reset();
    return QFModel_LoadFail("LOD chunk %s", pWhy);
  };
  char SkelName[256];
  int32_t M;
  if (!rFile.Get32(&m_Distance) || !rFile.GetStringRounded(SkelName, sizeof(SkelName)) || !rFile.Get32(&M))
    return Fail("is short");
  // The mesh count is held against the bytes left before it sizes the table, so a bad count cannot
  // cause a huge claim.
  if (M < 0 || 4 * static_cast<int64_t>(M) > BytesLeft(rFile)) return Fail("mesh ids pass its data");
  if (SkelName[0]) m_pSkeleton = tQFSkeleton::Find(SkelName);
  m_ppMeshes = static_cast<tMesh**>(Claim(static_cast<int64_t>(M) * sizeof(tMesh*), kZeroClaim));
  if (!m_ppMeshes) return Fail("mesh table claim failed");
  m_NumMeshes = M;
  for (int32_t i = 0; i < M; ++i) {
    uint32_t ID;
    // An id of zero or above INT32_MAX gives a null entry rather than a failed load, so a reader
    // of the table has to expect nulls.
    if (!rFile.Get32(&ID)) return Fail("is short");
    m_ppMeshes[i] = ID > 0 && ID <= static_cast<uint32_t>(INT32_MAX) ? FindOrMake<tMesh>(*GetParent(), static_cast<int32_t>(ID))
                                                                    : nullptr;
  }
  int32_t GD[2];
  if (!rFile.Get32s(GD, 2)) return Fail("is short");
  const int32_t G = GD[0], D = GD[1];
  if (G < 0 || D < 0) return Fail("group counts out of range");
  // At most 2^31 × 2^31 words: the product fits, and is compared in words.
  const int64_t Words = static_cast<int64_t>(D) * (1 + static_cast<int64_t>(G));
  if (Words > BytesLeft(rFile) / 4) return Fail("group records pass its data");
  // Each record is a data chunk id followed by one word per group. 3 data chunks with 4 groups
  // take 15 words, and the last record starts at word 10.
  m_pGroupInfo = static_cast<int32_t*>(Claim(Words * 4));
  m_ppGroupData = static_cast<tData**>(Claim(static_cast<int64_t>(D) * sizeof(tData*), kZeroClaim));
  if (!m_pGroupInfo || !m_ppGroupData) return Fail("group claim failed");
  // The group count must be set before Record is called below, since it gives the distance between
  // records.
  m_MaxGroups = G;
  m_NumDataChunks = D;
  if (!rFile.Get32s(m_pGroupInfo, static_cast<int32_t>(Words))) return Fail("is short");
  for (int32_t i = 0; i < D; ++i) {
    const int32_t ID = Record(i)[0];
    m_ppGroupData[i] = ID > 0 ? FindOrMake<tData>(*GetParent(), ID) : nullptr;
  }
  return true;
}

// The index is not checked here, so callers keep it below m_NumDataChunks. The offset is computed
// in 64 bits.
int32_t* tQFModel::tLOD::Record(int32_t Index) const {
  return m_pGroupInfo + static_cast<int64_t>(Index) * (1 + m_MaxGroups);
}

// A null can also come back for a valid index, when the file's mesh id gave no mesh.
tQFModel::tMesh* tQFModel::tLOD::GetMesh(int32_t Index) const {
  if (Index < 0 || Index >= m_NumMeshes) {
    QFFAILF("Index (%d) out of range (%d)", Index, m_NumMeshes);
    return nullptr;
  }
  return m_ppMeshes[Index];
}

tQFModel::tData* tQFModel::tLOD::GetGroupData(int32_t Index) const {
  return Index >= 0 && Index < m_NumDataChunks ? m_ppGroupData[Index] : nullptr;
}

// The result points past the record's id at its m_MaxGroups words. It lies inside this level's
// table and is invalid once Reset or UpdateDataChunkInfo replaces that table.
const int32_t* tQFModel::tLOD::GetGroupRanges(const tData* pData) const {
  for (int32_t i = 0; i < m_NumDataChunks; ++i)
    if (m_ppGroupData[i] == pData) return Record(i) + 1;
  return nullptr;
}

int32_t tQFModel::tLOD::DoGetSize() {
  int32_t Size = static_cast<int32_t>(sizeof(*this)) + tXQMem::GetSize(m_ppMeshes);
  if (!m_bSharedGroups) Size += tXQMem::GetSize(m_pGroupInfo) + tXQMem::GetSize(m_ppGroupData);
  return Size;
}

uint32_t tQFModel::tLOD::StartReference(tQFAsset& rInAsset, tQFAsset&, uint32_t Flags) {
  return tQFModel::WantsOwnLOD(ModelOf(rInAsset), Flags) ? 7 : 1;
}

// Builds the referencing model's own level from this one. It gets a mesh table of its own in every
// case, but shares the group tables unless vertices are to be modified or morphed.
bool tQFModel::tLOD::EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) {
  if (!pRefChunk || pRefChunk == this) return true;
  tLOD* pOwn = static_cast<tLOD*>(pRefChunk);
  pOwn->Reset();
  pOwn->m_LODNum = m_LODNum;
  pOwn->m_Distance = m_Distance;
  pOwn->m_pSkeleton = m_pSkeleton;
  // The skeleton is borrowed without a new reference, and this mark keeps the copy's Reset from
  // releasing it.
  pOwn->m_bSharedSkeleton = true;
  pOwn->m_ppMeshes = static_cast<tMesh**>(Claim(static_cast<int64_t>(m_NumMeshes) * sizeof(tMesh*), kZeroClaim));
  if (!pOwn->m_ppMeshes) return false;
  pOwn->m_NumMeshes = m_NumMeshes;
  for (int32_t i = 0; i < m_NumMeshes; ++i) {
    // The lookup does not create anything: where the referencing model has its own mesh of the
    // same id, that one is used, otherwise the entry stays on the source's mesh.
    tMesh* pMine = m_ppMeshes[i] ? static_cast<tMesh*>(rInAsset.FindChunk(m_ppMeshes[i]->GetUniqueID(), tMesh::TypeID, false))
                                 : nullptr;
    pOwn->m_ppMeshes[i] = pMine ? pMine : m_ppMeshes[i];
  }
  pOwn->m_MaxGroups = m_MaxGroups;
  pOwn->m_NumDataChunks = m_NumDataChunks;
  if (!(Flags & (MODIFY_VERTS | REF_MORPH))) {
    pOwn->m_pGroupInfo = m_pGroupInfo;
    pOwn->m_ppGroupData = m_ppGroupData;
    pOwn->m_bSharedGroups = true;
    return true;
  }
  const int64_t Words = static_cast<int64_t>(m_NumDataChunks) * (1 + m_MaxGroups);
  pOwn->m_pGroupInfo = static_cast<int32_t*>(Claim(Words * 4));
  pOwn->m_ppGroupData = static_cast<tData**>(Claim(static_cast<int64_t>(m_NumDataChunks) * sizeof(tData*), kZeroClaim));
  if (!pOwn->m_pGroupInfo || !pOwn->m_ppGroupData) return false;
  if (Words) std::memcpy(pOwn->m_pGroupInfo, m_pGroupInfo, static_cast<size_t>(Words) * 4);
  for (int32_t i = 0; i < m_NumDataChunks; ++i) pOwn->m_ppGroupData[i] = m_ppGroupData[i];
  pOwn->RelinkOwnChunks(rInAsset);
  return true;
}

// Turns table entries towards the given model's own chunks of the same id and leaves the others
// alone. As the ids do not change, running it again is harmless, and it picks up chunks the model
// has gained since.
void tQFModel::tLOD::RelinkOwnChunks(tQFAsset& rModel) {
  for (int32_t i = 0; i < m_NumMeshes; ++i)
    if (m_ppMeshes[i])
      if (tChunk* p = rModel.FindChunk(m_ppMeshes[i]->GetUniqueID(), tMesh::TypeID, false))
        m_ppMeshes[i] = static_cast<tMesh*>(p);
  // Writing into shared group tables would redirect the source's entries as well.
  if (m_bSharedGroups) return;
  for (int32_t i = 0; i < m_NumDataChunks; ++i)
    if (m_ppGroupData[i])
      if (tChunk* p = rModel.FindChunk(m_ppGroupData[i]->GetUniqueID(), tData::TypeID, false))
        m_ppGroupData[i] = static_cast<tData*>(p);
}

// Replaces this level's group tables with ones gathered from the given data chunks, which may
// belong to different models. It first collects each chunk's record from its own model's level of
// that number, then copies all of them at the width of the widest record.
void tQFModel::tLOD::UpdateDataChunkInfo(tData** ppData, int32_t Count, int32_t Lod) {
  struct tFound {
    const int32_t* m_pRecord;
    int32_t m_Groups;
    tData* m_pData;
  };
  int32_t Capacity = 256, Found = 0, MaxGroups = 0;
  tFound* pFound = static_cast<tFound*>(Claim(static_cast<int64_t>(Capacity) * sizeof(tFound)));
  if (!pFound) return;
  bool bReported = false;
  for (int32_t d = 0; d < Count && ppData; ++d) {
    tData* pData = ppData[d];
    // The parent's type is tested before ModelOf, whose cast would otherwise treat another asset
    // as a model.
    if (!pData || pData->GetParent()->GetTypeID() != tQFModel::TypeID) continue;
    tQFModel& rModel = ModelOf(*pData->GetParent());
    if (!rModel.m_ppLODs || Lod < 0 || Lod >= rModel.m_NumLODs || !rModel.m_ppLODs[Lod]) continue;
    const tLOD* pLOD = rModel.m_ppLODs[Lod];
    for (int32_t r = 0; r < pLOD->m_NumDataChunks; ++r) {
      if (pLOD->m_ppGroupData[r] != pData) continue;
      // The 256th match is reported once only; gathering goes on regardless and the list doubles
      // when it is full.
      if (Found >= 255 && !bReported) {
        QFFAIL("NumGroupInfo < 256");
        bReported = true;
      }
      if (Found == Capacity) {
        tFound* pMore = static_cast<tFound*>(Claim(static_cast<int64_t>(Capacity) * 2 * sizeof(tFound)));
        if (!pMore) break;
        std::memcpy(pMore, pFound, static_cast<size_t>(Capacity) * sizeof(tFound));
        Free(pFound);
        pFound = pMore;
        Capacity *= 2;
      }
      // Only pointers to the records are kept, so the tables they lie in, which may be this
      // level's own, have to stay alive until the copying below is done.
      pFound[Found++] = {pLOD->Record(r), pLOD->m_MaxGroups, pData};
      if (pLOD->m_MaxGroups > MaxGroups) MaxGroups = pLOD->m_MaxGroups;
    }
  }
  // A chunk that was skipped or matched more than once makes the numbers differ. That is reported,
  // and the tables are still built from what was found.
  if (Found != Count) QFFAIL("NumGroupInfo == NumDataChunks");
  int32_t* pWords = static_cast<int32_t*>(Claim(static_cast<int64_t>(Found) * (1 + MaxGroups) * 4));
  tData** ppGroupData = static_cast<tData**>(Claim(static_cast<int64_t>(Found) * sizeof(tData*)));
  if (pWords && ppGroupData) {
    for (int32_t i = 0; i < Found; ++i) {
      int32_t* pOut = pWords + static_cast<int64_t>(i) * (1 + MaxGroups);
      pOut[0] = pFound[i].m_pRecord[0];
      int32_t Last = 0;
      for (int32_t g = 0; g < MaxGroups; ++g) {
        // A record with fewer groups than the widest repeats its last word. Id 7 with the words 5
        // and 9, widened to 4 groups, becomes 7, 5, 9, 9, 9; a record without groups is filled
        // with zeros.
        if (g < pFound[i].m_Groups) Last = pFound[i].m_pRecord[1 + g];
        pOut[1 + g] = Last;
      }
      ppGroupData[i] = pFound[i].m_pData;
    }
    // The old tables are let go only now, after the last record was copied, because the gathered
    // pointers may lead into them.
    if (!m_bSharedGroups) {
      Free(m_pGroupInfo);
      Free(m_ppGroupData);
    }
    m_pGroupInfo = pWords;
    m_ppGroupData = ppGroupData;
    m_bSharedGroups = false;
    m_MaxGroups = MaxGroups;
    m_NumDataChunks = Found;
  } else {
    // When either claim fails, the level keeps its old tables and counts, and only the new blocks
    // are given back.
    Free(pWords);
    Free(ppGroupData);
  }
  Free(pFound);
}

// --- Export texts ----------------------------------------------------------------
tQFModel::tInfo::tInfo(int32_t UniqueID, tQFAsset& rParent)
    : tQFAsset::tChunk(UniqueID, rParent), m_pData(nullptr), m_bShared(false) {
  Reset();
}

tQFModel::tInfo::~tInfo() { Reset(); }

void tQFModel::tInfo::Reset() {
  if (!m_bShared) Free(m_pData);
  m_pData = nullptr;
  m_bShared = false;
  // The six texts point into m_pData, so they have to be cleared along with it.
  m_pDate = m_pTime = m_pUserName = m_pExporter = m_pVersion = m_pComment = nullptr;
}

bool tQFModel::tInfo::Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) {
  Reset();
  if (Version >= 2 || Version < 0) return QFModel_LoadFail("Unknown info chunk version number %d", Version);
  // Six texts need at least six bytes, one end mark each.
  if (DataSize < 6) return QFModel_LoadFail("Info chunk is short");
  m_pData = static_cast<char*>(Claim(DataSize));
  if (!m_pData) return QFModel_LoadFail("Info chunk claim failed");
  const char** Texts[6] = {&m_pDate, &m_pTime, &m_pUserName, &m_pExporter, &m_pVersion, &m_pComment};
  int32_t Place = 0;
  for (const char** ppText : Texts) {
    const int32_t Room = DataSize - Place;
    // Each text may use what is left of the block, but at most 256 bytes with its end mark. Room
    // below 1 means that the earlier texts have filled the block.
    if (Room < 1 || !rFile.GetStringRounded(m_pData + Place, Room < 256 ? Room : 256)) {
      Reset();
      return QFModel_LoadFail("Info chunk is short");
    }
    *ppText = m_pData + Place;
    // The texts are packed end to end by their length in memory: three characters at place 0 put
    // the next text at place 4.
    Place += static_cast<int32_t>(std::strlen(m_pData + Place)) + 1;
  }
  return true;
}

int32_t tQFModel::tInfo::DoGetSize() {
  return static_cast<int32_t>(sizeof(*this)) + (m_bShared ? 0 : tXQMem::GetSize(m_pData));
}

// The text pointers can be copied as they are because the block itself is shared and does not
// move; this chunk must therefore outlive the copy.
bool tQFModel::tInfo::EndReference(tQFAsset&, uint32_t, tChunk* pRefChunk) {
  if (!pRefChunk || pRefChunk == this) return true;
  tInfo* pOwn = static_cast<tInfo*>(pRefChunk);
  pOwn->Reset();
  pOwn->m_pData = m_pData;
  pOwn->m_bShared = true;
  pOwn->m_pDate = m_pDate;
  pOwn->m_pTime = m_pTime;
  pOwn->m_pUserName = m_pUserName;
  pOwn->m_pExporter = m_pExporter;
  pOwn->m_pVersion = m_pVersion;
  pOwn->m_pComment = m_pComment;
  return true;
}

// --- Spatial index ---------------------------------------------------------------
tQFModel::tRTree::tRTree(int32_t UniqueID, tQFAsset& rParent)
    : tQFAsset::tChunk(UniqueID, rParent), m_pRecords(nullptr), m_bShared(false) {
  Reset();
}

tQFModel::tRTree::~tRTree() { Reset(); }

void tQFModel::tRTree::Reset() {
  if (!m_bShared) Free(m_pRecords);
  m_pRecords = nullptr;
  m_bShared = false;
  m_Flags = m_RootIndex = m_RecordCount = 0;
}

bool tQFModel::tRTree::Load(tQFAssetFile& rFile, int32_t, int32_t Version) {
  Reset();
  if (Version >= 2 || Version < 0) return QFModel_LoadFail("Unknown RTree chunk version number %d", Version);
  uint32_t Head[3];
  if (!rFile.Get32s(Head, 3)) return QFModel_LoadFail("RTree chunk is short");
  const int64_t N = Head[2];
  // Links are 16 bits wide, so more than 65536 records could not be addressed. The count is held
  // in 64 bits, which keeps the product with 32 from wrapping.
  if (N * 32 > BytesLeft(rFile) || N > 0xFFFF + 1)
    return QFModel_LoadFail("RTree chunk of %u records passes its data", Head[2]);
  // An empty tree is accepted with whatever root it names, so the record count must be looked at
  // before the root is used.
  if (N > 0 && Head[1] >= N) return QFModel_LoadFail("RTree root %u out of range (%u)", Head[1], Head[2]);
  m_pRecords = static_cast<tRTreeRecord*>(Claim(N * 32, kClaim | XQMem_Align(16)));
  if (!m_pRecords) return QFModel_LoadFail("RTree claim failed");
  for (int64_t i = 0; i < N; ++i) {
    tRTreeRecord& r = m_pRecords[i];
    uint16_t Links[2];
    // The fields are read one by one in file order: three minima, the index, three maxima and two
    // links, which is 12 + 4 + 12 + 4 = 32 bytes.
    if (!rFile.Get32s(&r.m_MinX, 3) || !rFile.Get32(&r.m_Index) || !rFile.Get32s(&r.m_MaxX, 3) ||
        !rFile.Get16s(Links, 2)) {
      Reset();
      return QFModel_LoadFail("RTree chunk is short");
    }
    r.m_SiblingIndex = Links[0];
    r.m_FirstChildIndex = Links[1];
    // Both links are checked here once, so that following them later stays inside the array;
    // NO_RECORD marks a missing link and passes.
    if ((Links[0] != NO_RECORD && Links[0] >= N) || (Links[1] != NO_RECORD && Links[1] >= N)) {
      Reset();
      return QFModel_LoadFail("RTree record %d links out of range", static_cast<int32_t>(i));
    }
  }
  // The record count is stored only once every record has passed, so a tree that fails keeps a
  // count of zero.
  m_Flags = Head[0];
  m_RootIndex = Head[1];
  m_RecordCount = Head[2];
  return true;
}

int32_t tQFModel::tRTree::DoGetSize() {
  return static_cast<int32_t>(sizeof(*this)) + (m_bShared ? 0 : tXQMem::GetSize(m_pRecords));
}

bool tQFModel::tRTree::EndReference(tQFAsset&, uint32_t, tChunk* pRefChunk) {
  if (!pRefChunk || pRefChunk == this) return true;
  tRTree* pOwn = static_cast<tRTree*>(pRefChunk);
  pOwn->Reset();
  pOwn->m_Flags = m_Flags;
  pOwn->m_RootIndex = m_RootIndex;
  pOwn->m_RecordCount = m_RecordCount;
  pOwn->m_pRecords = m_pRecords;
  pOwn->m_bShared = true;
  return true;
}

// Renumbers the entries of one mesh after its items have moved. The index holds the mesh in the
// top byte and the item in the low 16 bits, and the table maps old items to new. For mesh 2,
// 0x02000005 with 3 at table place 5 becomes 0x02000003, while -1 there turns the entry into
// 0xFFFFFFFF. The boxes and links stay as they are.
void tQFModel::tRTree::Remap(int32_t Mesh, const int32_t* pTable, int32_t Length) {
  for (uint32_t i = 0; i < m_RecordCount; ++i) {
    tRTreeRecord& r = m_pRecords[i];
    // Emptied entries are skipped by their full value first, because their top byte alone would
    // match mesh 255.
    if (r.m_Index == 0xFFFFFFFFu || static_cast<int32_t>(r.m_Index >> 24) != Mesh) continue;
    const int32_t p = static_cast<int32_t>(r.m_Index & 0xFFFF);
    if (p >= Length) {
      QFFAIL("tQFModel::tRTree::Remap() Error Index out of range!");
      continue;
    }
    const int32_t n = pTable[p];
    if (n == -1)
      r.m_Index = 0xFFFFFFFFu;
    else if (n != p)
      r.m_Index = (static_cast<uint32_t>(Mesh) << 24) + static_cast<uint32_t>(n);
  }
}

// Returns false in every case, so that a loader can report and fail in one return statement. A
// text longer than the buffer is cut off by vsnprintf, which still ends it properly.
bool QFModel_LoadFail(const char* pFormat, ...) {
  char Text[tQFAssetErr::MAX_LENGTH];
  va_list Args;
  va_start(Args, pFormat);
  std::vsnprintf(Text, sizeof(Text), pFormat, Args);
  va_end(Args);
  tQFAssetErr::Set(Text);
  return false;
}

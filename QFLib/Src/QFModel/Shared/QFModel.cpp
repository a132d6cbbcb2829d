// The portable model: header, LOD table, stream index, matrix stacks,
// instancing, the LOD choice, culling, queueing into the sort bins, and
// references.
#include "QFModel/QFModel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "QFAsset/QFAssetFile.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/QFMaterial.h"
#include "QFModel/QFSkeleton.h"
#include "QFModelInternal.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* kFile = "QFModel";
constexpr int32_t kStackClaim = XQMEM_NORMAL | XQMem_Heap(1) | XQMem_Align(64);
constexpr int32_t kInstanceClaim = XQMEM_NORMAL | XQMem_Heap(1) | XQMem_Align(128);
constexpr int32_t kListClaim = XQMEM_NORMAL | XQMem_Heap(1);
// Zero filling matters here: in the LOD table and the stream index a null pointer means an empty
// entry.
constexpr int32_t kTableClaim = XQMEM_NORMAL | XQMEM_ZERO_FILL;
constexpr int32_t kMaxShadowName = 512;

void Free(void* p) { QFModel_Free(p); }
int64_t BytesLeft(const tQFAssetFile& rFile) { return QFModel_BytesLeft(rFile); }

// A float as a clamped integer (NaN gives 0).
int32_t ToInt(float f) {
  if (std::isnan(f)) return 0;
  // This is the largest float below 2^31; the next one up no longer fits an int32_t and casting it
  // would be undefined. Values in range lose their fraction towards zero.
  if (f >= 2147483520.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}
}  // namespace

// Groups of four floats in the file fill one second index of m44, so the seventh float (k = 6)
// lands in m44[2][1]. All 16 are read first, so a failed read leaves the matrix untouched.
bool QFModel_ReadMatrix(tQFAssetFile& rFile, msmatrix* pMatrix) {
  float f[16];
  if (!rFile.Get32s(f, 16)) return false;
  for (int32_t k = 0; k < 16; ++k) pMatrix->m44[k & 3][k >> 2] = f[k];
  return true;
}

// Bytes per instance of each stream kind, indexed by the INSTANCED_ value. Each must stay a
// multiple of 4 and at most 64, because ReadInstancingBlock reads whole 32-bit words into a buffer
// of 16.
const int32_t tQFModel::s_InstancedStreamSizes[INSTANCED_MAX] = {12, 64, 8, 8, 4, 4, 16};

float tQFModel::m_GameLODScale = 20.0f;
bool tQFModel::m_bRenderShadows = true;
float tQFModel::m_ShadowOpacity = 1.0f;
uint32_t tQFModel::m_ActiveRenderPass = 1;
bool tQFModel::m_EnableReskinning = true;
std::atomic<int32_t> tQFModel::m_ShadowQuality{SHADOW_QUALITY_LOW};
std::atomic<tQFModel::tMorphLoader*> tQFModel::m_pMorphLoader{nullptr};
qfvector tQFModel::m_ShadowPlane(0.0f, 0.0f, 1.0f, 0.0f);
bool tQFModel::m_bPickingMode = false;
float tQFModel::m_ShadowCullDistance = 0.0f;

// Besides the model settings this puts back the mesh sort bins, where entry i of the table below
// is the sort type of bin i.
void tQFModel::ResetSettings() {
  m_GameLODScale = 20.0f;
  m_bRenderShadows = true;
  m_ActiveRenderPass = 1;
  m_EnableReskinning = true;
  m_ShadowQuality.store(SHADOW_QUALITY_LOW);
  m_pMorphLoader.store(nullptr);
  m_bPickingMode = false;
  m_ShadowCullDistance = 0.0f;
  tMesh::m_NumSortBins = 8;
  static const int32_t s_Default[tMesh::MAX_SORT_BINS] = {0, 1, 2, 3, 0, 0, 0, 0};
  for (int32_t i = 0; i < tMesh::MAX_SORT_BINS; ++i) tMesh::m_SortType[i] = s_Default[i];
}

// The bin sort calls these around its sorted calls; nothing is needed here.
void tQFModel::StartScene() {}

void tQFModel::EndScene() {}

// Bit is an index from 0 to 14, not a mask; anything outside gives the same text as an unused
// flag.
const char* tQFModel::GetModelFlagName(int32_t Bit) {
  static const char* const s_Names[15] = {
      "NOTSHADOWED", "NOTRENDERABLE", "CANUSESELFASSHADOW", "XRAYALPHA", "(unused flag)",
      "(unused flag)", "MULTIPLEINSTANCE", "BILLBOARD", "COLLISION", "STENCILED",
      "STENCILED_NODRAW", "CONSIDER_SOFTCLIP", "RECEIVES_SHADOW", "CASTS_SHADOW", "COLORMODIFIER"};
  return Bit >= 0 && Bit < 15 ? s_Names[Bit] : "(unused flag)";
}

// The shared, borrowed and own flags start false beside null pointers. From then on they tell
// Reset which blocks this model must free and which belong to another model.
tQFModel::tQFModel(const char* pName)
    : tQFAssetReferenceable(pName),
      m_pShadowObject(nullptr),
      m_pShadow(nullptr),
      m_Centre(0.0f, 0.0f, 0.0f, 0.0f),
      m_PermitFlags(PERMIT_REFERENCE),
      m_ppLODs(nullptr),
      m_ppDataChunk(nullptr),
      m_pDataStream(nullptr),
      m_pBounds(nullptr),
      m_StackSize(0),
      m_LoadedStackSize(0),
      m_pLoadedStack(nullptr),
      m_pMatrixStack(nullptr),
      m_pPlotStack(nullptr),
      m_PlotStackOverriden(false),
      m_MorphType(MORPH_NONE),
      m_ModelFlags(0),
      m_ShadowFlags(0),
      m_UserGroups(0x00FFFFFF),
      m_NumLODs(0),
      m_MaxStreamOffset(0),
      m_LODNumber(0),
      m_MaxInstances(0),
      m_InstancedStride(0),
      m_pInstancedStreams(nullptr),
      m_pInstancedData(nullptr),
      m_bInstancedPicking(false),
      m_bUpdatedInstanceData(true),
      m_Visible(true),
      m_FixedLOD(false),
      m_pFixedMesh(nullptr),
      m_Alpha(255),
      m_bPreBuiltStack(false),
      m_DefaultZBias(0),
      m_pFromModel(nullptr),
      m_PickingCol(0xFFFFFFFF),
      m_pConstData(nullptr),
      m_InstanceCapacity(0),
      m_bSharedStacks(false),
      m_bBorrowedLODs(false),
      m_bOwnInstanceData(false),
      m_bOwnInstanceList(false),
      m_bOwnLoadedStack(false),
      m_bUnusableReported(false),
      m_bSelfShadow(false) {}

tQFModel::~tQFModel() {
  // The qualified call runs this class's own Reset whatever the object's type. The constant data
  // is freed here and not in Reset, so it survives a Reset.
  tQFModel::Reset();
  if (m_pConstData) {
    Free(m_pConstData->m_pBuffer);
    Free(m_pConstData);
    m_pConstData = nullptr;
  }
}

tQFModel* tQFModel::Find(const char* pName) {
  return static_cast<tQFModel*>(tQFAssetPool::Find(pName, TypeID, false));
}

// --- Structure ----------------------------------------------------------------
tQFModel::tLOD* tQFModel::GetLOD(int32_t Index) const {
  if (!m_ppLODs || Index < 0 || Index >= m_NumLODs) {
    QFFAIL("Index out of range");
    return nullptr;
  }
  return m_ppLODs[Index];
}

tQFModel::tMesh* tQFModel::MeshAt(int32_t Lod, int32_t Mesh) const {
  if (!m_ppLODs || Lod < 0 || Lod >= m_NumLODs || !m_ppLODs[Lod]) return nullptr;
  const tLOD* pLOD = m_ppLODs[Lod];
  if (Mesh < 0 || Mesh >= pLOD->m_NumMeshes) return nullptr;
  return pLOD->m_ppMeshes[Mesh];
}

tQFModel::tBounds* tQFModel::GetBound() { return m_pBounds; }

const qfvector& tQFModel::tBounds::GetCentre() const { return m_Centre; }

uint32_t tQFModel::GetModelFlags() { return m_ModelFlags; }

int32_t tQFModel::GetNumMeshes(int32_t Lod) {
  if (!m_ppLODs || Lod < 0 || Lod >= m_NumLODs || !m_ppLODs[Lod]) return 0;
  return m_ppLODs[Lod]->m_NumMeshes;
}

tQFMaterial* tQFModel::GetMaterial(int32_t Lod, int32_t Mesh) {
  tMesh* p = MeshAt(Lod, Mesh);
  return p ? p->m_pMaterial : nullptr;
}

void tQFModel::SetMaterial(int32_t Lod, int32_t Mesh, tQFMaterial* pMaterial) {
  if (tMesh* p = MeshAt(Lod, Mesh)) p->SetMaterial(pMaterial);
}

void tQFModel::ChangeMaterial(int32_t Lod, int32_t Mesh, tQFMaterial* pMaterial) {
  if (tMesh* p = MeshAt(Lod, Mesh)) p->ChangeMaterial(pMaterial);
}

// Compares with case against the name of each mesh's current material, and answers true even when
// nothing matched.
bool tQFModel::ChangeMaterial(const char* pName, tQFMaterial* pMaterial) {
  if (!pName) return true;
  ForEachMesh([&](tMesh* pMesh) {
    if (pMesh->m_pMaterial && std::strcmp(pMesh->m_pMaterial->GetName(), pName) == 0) pMesh->ChangeMaterial(pMaterial);
  });
  return true;
}

tQFModel::tData* tQFModel::GetStreamData(int32_t Kind, int32_t n) const {
  if (!m_ppDataChunk || Kind < 0 || Kind >= tData::DATA_MAX || n < 0 || n >= m_MaxStreamOffset) return nullptr;
  // The table has one row of m_MaxStreamOffset entries per kind: with 3 per row, stream 1 of kind
  // 2 is entry 7. Kinds with fewer streams end in nulls.
  return m_ppDataChunk[Kind * m_MaxStreamOffset + n];
}

int32_t tQFModel::GetStreamSlot(int32_t Kind, int32_t n) const {
  // The chunk is checked first because the slot table is zero filled, so an empty entry would read
  // as slot 0.
  if (!GetStreamData(Kind, n)) return -1;
  return m_pDataStream[Kind * m_MaxStreamOffset + n];
}

// --- Header ------------------------------------------------------------------
bool tQFModel::StartLoad(tQFAssetFile& rFile, int32_t, int32_t Version) {
  if (tMorphLoader* pLoader = GetMorphLoader())
    if (pLoader->m_pCallback) pLoader->m_pCallback(GetName());
  if (Version >= 8 || Version < 0) {
    QFFAILF("Model asset version number %d unrecognised", Version);
    return false;
  }
  if (Version >= 7 && !ReadInstancingBlock(rFile)) return false;
  if (Version >= 2 && Version <= 4) {
    uint32_t Ignored;
    if (!rFile.Get32(&Ignored)) return false;
  }
  if (Version >= 3) {
    uint32_t Flags, ShadowFlags;
    if (!rFile.Get32(&Flags) || !rFile.Get32(&ShadowFlags)) return false;
    // Combined and not assigned, because ReadInstancingBlock may already have set MULTIPLEINSTANCE
    // and COLORMODIFIER.
    m_ModelFlags |= Flags;
    m_ShadowFlags = ShadowFlags;
  }
  char ShadowName[kMaxShadowName] = {0};
  if (Version >= 2 && !rFile.GetStringRounded(ShadowName, sizeof(ShadowName))) return false;
  if (Version >= 4) {
    int32_t Permit;
    uint32_t Groups;
    if (!rFile.Get32(&Permit) || !rFile.Get32(&Groups)) return false;
    m_PermitFlags = Permit;
    m_UserGroups = Groups;
  }
  if (ShadowName[0]) {
    m_ModelFlags |= CASTS_SHADOW;
    // A model that names itself, in any case, is its own shadow object and needs no lookup; any
    // other shadow model has to be in the pool already.
    if (strcasecmp(ShadowName, GetName()) == 0) {
      m_ModelFlags |= CANUSESELFASSHADOW;
      m_pShadowObject = this;
    } else {
      m_pShadowObject = Find(ShadowName);
      if (!m_pShadowObject)
        QFFAILF("Shadow '%s' must be loaded before model '%s'\n", ShadowName, GetName());
      else
        m_pShadowObject->DecRef();  // held without a counted reference
    }
  }
  if (Version >= 6) {
    int32_t Count;
    if (!rFile.Get32(&Count)) return false;
    // The product is taken in 64 bits so that a huge count cannot wrap past the test. A matrix is
    // 16 floats, 64 bytes, and the check comes before memory is claimed.
    if (Count < 0 || static_cast<int64_t>(Count) * 64 > BytesLeft(rFile)) {
      QFFAILF("Model '%s' rest pose of %d matrices does not fit its record", GetName(), Count);
      return false;
    }
    if (Count > 0) {
      m_pLoadedStack = static_cast<msmatrix*>(tXQMem::Claim(Count * 64, kStackClaim, __LINE__, kFile));
      if (!m_pLoadedStack) return false;
      // Ownership is recorded before the matrices are read, so if a read fails Reset still frees
      // the block.
      m_bOwnLoadedStack = true;
      m_LoadedStackSize = Count;
      for (int32_t i = 0; i < Count; ++i)
        if (!QFModel_ReadMatrix(rFile, &m_pLoadedStack[i])) return false;
    }
  }
  return true;
}

bool tQFModel::ReadInstancingBlock(tQFAssetFile& rFile) {
  int32_t Count;
  if (!rFile.Get32(&Count)) return false;
  // With no instances the block consists of the count alone, and nothing more may be read.
  if (Count <= 0) return true;
  int32_t Length;
  if (!rFile.Get32(&Length)) return false;
  if (Count > 32767 || Length < 1 || Length > MAX_INSTANCED_STREAMS) {
    QFFAILF("Model '%s' instancing block of %d instances and %d streams refused", GetName(), Count, Length);
    return false;
  }
  int8_t List[MAX_INSTANCED_STREAMS];
  if (!rFile.Get8s(List, Length)) return false;
  // Length counts the terminator, so two kinds followed by INSTANCED_END have Length 3. The list
  // is checked in full here because InitialiseInstancing reads it up to the terminator.
  bool bGood = List[Length - 1] == INSTANCED_END;
  for (int32_t i = 0; i + 1 < Length; ++i)
    if (List[i] < 0 || List[i] >= INSTANCED_MAX) bGood = false;
  if (!bGood) {
    QFFAILF("Model '%s' instanced stream list is not kinds 0 to 6 ended by INSTANCED_END", GetName());
    return false;
  }
  InitialiseInstancing(Count, List);
  // InitialiseInstancing returns nothing, so a missing data block is how its failure shows.
  if (!m_pInstancedData) return false;
  bool bRead = false;
  int32_t Offset = 0;
  for (int32_t s = 0; s + 1 < Length; ++s) {
    const int32_t Size = s_InstancedStreamSizes[List[s]];
    uint8_t Present;
    if (!rFile.Get8(&Present)) return false;
    if (Present) {
      QFASSERT((Size & 3) == 0, "Presumed all streams were multiples of 32bits");
      QFASSERT(List[s] != INSTANCED_MATRIX || Size == 64, "Stream size for instanced matrices is wrong");
      if (static_cast<int64_t>(Count) * Size > BytesLeft(rFile)) {
        QFFAILF("Model '%s' instanced stream %d passes its record", GetName(), s);
        return false;
      }
      for (int32_t i = 0; i < Count; ++i) {
        // The file holds one stream after another, but memory holds one record per instance. With
        // kinds 0 and 1 the stride is 76, so the matrix of instance 2 starts at 2 * 76 + 12 = 164.
        uint8_t* pRecord = static_cast<uint8_t*>(m_pInstancedData) + static_cast<int64_t>(i) * m_InstancedStride + Offset;
        if (List[s] == INSTANCED_MATRIX) {
          msmatrix M;
          if (!QFModel_ReadMatrix(rFile, &M)) return false;
          // Copied as bytes because a record's offset, such as 12, need not suit the alignment of
          // a matrix.
          std::memcpy(pRecord, &M, sizeof(M));
        } else {
          uint32_t Words[16];
          if (!rFile.Get32s(Words, Size / 4)) return false;
          std::memcpy(pRecord, Words, static_cast<size_t>(Size));
        }
      }
      bRead = true;
    }
    // Advances for an absent stream as well, since its bytes are still part of every record.
    Offset += Size;
  }
  if (bRead) m_bUpdatedInstanceData = true;
  return true;
}

// --- Instancing --------------------------------------------------------------
void tQFModel::FreeInstancing() {
  if (m_bOwnInstanceList) Free(m_pInstancedStreams);
  if (m_bOwnInstanceData) Free(m_pInstancedData);
  m_pInstancedStreams = nullptr;
  m_pInstancedData = nullptr;
  m_bOwnInstanceList = m_bOwnInstanceData = false;
  m_bInstancedPicking = false;
  m_InstanceCapacity = 0;
}

// The new list is checked before the old one is freed, so a refused list leaves earlier instancing
// in place. pStreams must not be the model's own list, which is freed before the copy is made.
void tQFModel::InitialiseInstancing(int32_t MaxInstances, const int8_t* pStreams) {
  if (MaxInstances < 1 || !pStreams) return;
  // The count is stored in an int16_t, whose largest value is 32767.
  if (MaxInstances > 32767) {
    QFFAILF("Model '%s' cannot hold %d instances", GetName(), MaxInstances);
    return;
  }
  int32_t Entries = 0;
  int32_t Stride = 0;
  bool bTerminated = false;
  bool bPicking = false, bColour = false;
  for (; Entries < MAX_INSTANCED_STREAMS; ++Entries) {
    const int8_t Kind = pStreams[Entries];
    if (Kind == INSTANCED_END) {
      bTerminated = true;
      break;
    }
    if (Kind < 0 || Kind >= INSTANCED_MAX) {
      QFFAILF("Instanced stream kind %d out of range", Kind);
      return;
    }
    // The stride is the sum of the listed kinds: 0, 1 and 5 give 12 + 64 + 4 = 80 bytes.
    Stride += s_InstancedStreamSizes[Kind];
    if (Kind == INSTANCED_PICKINGCOL) bPicking = true;
    if (Kind == INSTANCED_COLOUR) bColour = true;
  }
  // After the report the kinds read so far are still used, and the stored copy gets its own
  // terminator in the extra byte claimed for it.
  if (!bTerminated) QFFAIL("Instanced stream data must be terminated with INSTANCED_END");
  // A model's own earlier list and block go first (a reference's shared ones stay).
  FreeInstancing();
  m_ModelFlags |= MULTIPLEINSTANCE;
  if (bColour) m_ModelFlags |= COLORMODIFIER;
  m_bInstancedPicking = bPicking;
  m_pInstancedStreams = static_cast<int8_t*>(tXQMem::Claim(Entries + 1, kListClaim, __LINE__, kFile));
  m_pInstancedData = tXQMem::Claim(MaxInstances * Stride, kInstanceClaim, __LINE__, kFile);
  if (!m_pInstancedStreams || !m_pInstancedData) {
    QFFAILF("Model '%s' could not claim its instance data", GetName());
    Free(m_pInstancedStreams);
    Free(m_pInstancedData);
    m_pInstancedStreams = nullptr;
    m_pInstancedData = nullptr;
    m_MaxInstances = 0;
    m_InstancedStride = 0;
    return;
  }
  std::memcpy(m_pInstancedStreams, pStreams, static_cast<size_t>(Entries));
  m_pInstancedStreams[Entries] = INSTANCED_END;
  m_bOwnInstanceList = m_bOwnInstanceData = true;
  m_MaxInstances = static_cast<int16_t>(MaxInstances);
  m_InstanceCapacity = MaxInstances;
  m_InstancedStride = static_cast<int16_t>(Stride);
}

uint16_t tQFModel::GetMaxInstances() { return static_cast<uint16_t>(m_MaxInstances); }

int32_t tQFModel::GetInstancedStride() { return m_InstancedStride; }

uint8_t tQFModel::GetInstancedStreams() {
  return m_pInstancedStreams && m_pInstancedStreams[0] != INSTANCED_END ? static_cast<uint8_t>(m_pInstancedStreams[0])
                                                                        : 0;
}

void* tQFModel::GetInstancedData() { return m_pInstancedData; }

void tQFModel::SetUpdatedInstanceData() { m_bUpdatedInstanceData = true; }

void tQFModel::SetMaxInstances(int32_t Count) {
  // The limit is the claimed capacity, not the current count, so a lowered count can be raised
  // again. Of a block of 100, asking for 150 gives 100 and asking for -1 gives 0.
  if (Count > m_InstanceCapacity || Count < 0) {
    QFFAILF("Model '%s': %d instances asked of a block of %d", GetName(), Count, m_InstanceCapacity);
    Count = Count < 0 ? 0 : m_InstanceCapacity;
  }
  m_MaxInstances = static_cast<int16_t>(Count);
}

// --- LOD table, stream index, stacks -----------------------------------------
msmatrix* tQFModel::GetMatrixStack() { return m_pMatrixStack; }

int32_t tQFModel::GetMatrixStackSize() { return m_pMatrixStack ? m_StackSize : 0; }

// The largest LOD id sets the table's size, but a chunk's place comes from its position in the
// list, filled from the end: of three chunks the first met becomes LOD 2 and the last LOD 0. With
// two chunks and a largest id of 3, entry 0 stays null and is reported.
bool tQFModel::SetUpLODs() {
  int32_t Count = 0, Chunks = 0;
  for (tChunk* p = GetChunks(); p; p = p->Next())
    if (p->GetTypeID() == tLOD::TypeID) {
      ++Chunks;
      if (p->GetUniqueID() > Count) Count = p->GetUniqueID();
    }
  if (Count < 1) return false;
  // More chunks than entries would carry the downward fill below index 0, and the count must fit
  // an int16_t.
  if (Count > 32767 || Chunks > Count) {
    QFFAILF("Model '%s' has %d LOD chunks for a largest LOD id of %d", GetName(), Chunks, Count);
    return false;
  }
  m_ppLODs = static_cast<tLOD**>(tXQMem::Claim(Count * static_cast<int32_t>(sizeof(tLOD*)), kTableClaim, __LINE__, kFile));
  if (!m_ppLODs) return false;
  m_NumLODs = static_cast<int16_t>(Count);
  m_bBorrowedLODs = false;
  int32_t Number = Count - 1;
  for (tChunk* p = GetChunks(); p; p = p->Next())
    if (p->GetTypeID() == tLOD::TypeID) {
      tLOD* pLOD = static_cast<tLOD*>(p);
      pLOD->m_LODNum = Number;
      m_ppLODs[Number--] = pLOD;
    }
  for (int32_t i = 0; i < Count; ++i)
    if (!m_ppLODs[i]) QFFAILF("LOD number %d is never referenced in any LOD chunks (%s)", i, GetName());
  return true;
}

void tQFModel::FreeStreamIndex() {
  Free(m_ppDataChunk);
  Free(m_pDataStream);
  m_ppDataChunk = nullptr;
  m_pDataStream = nullptr;
  m_MaxStreamOffset = 0;
}

// Builds the index behind GetStreamData and GetStreamSlot. One editable data chunk is enough to
// have every data chunk indexed; without any, the index stays empty and lookups give null.
void tQFModel::StoreChunkPointers() {
  FreeStreamIndex();
  bool bEditable = false;
  for (tChunk* p = GetChunks(); p; p = p->Next())
    if (p->GetTypeID() == tData::TypeID && static_cast<tData*>(p)->IsEditable()) bEditable = true;
  if (!bEditable) return;
  int32_t Counts[tData::DATA_MAX] = {0};
  // Counting and filling share this walk, so both skip the same bad kinds and the fill cannot pass
  // the rows sized by the count.
  auto ForEachStream = [&](auto Fn) {
    for (tChunk* p = GetChunks(); p; p = p->Next()) {
      if (p->GetTypeID() != tData::TypeID) continue;
      tData* pData = static_cast<tData*>(p);
      for (int32_t s = 0; s < tData::MAX_STREAMS && pData->m_Streams[s] != tData::DATA_END; ++s) {
        const int8_t Kind = pData->m_Streams[s];
        if (Kind < 0 || Kind >= tData::DATA_MAX) {
          QFFAILF("Stream data type %d out of range", Kind);
          continue;
        }
        Fn(pData, s, Kind);
      }
    }
  };
  ForEachStream([&](tData*, int32_t, int8_t Kind) { ++Counts[Kind]; });
  int32_t Max = 0;
  for (int32_t k = 0; k < tData::DATA_MAX; ++k)
    if (Counts[k] > Max) Max = Counts[k];
  if (Max == 0) return;
  const int32_t Entries = tData::DATA_MAX * Max;
  m_ppDataChunk = static_cast<tData**>(
      tXQMem::Claim(Entries * static_cast<int32_t>(sizeof(tData*)), kTableClaim, __LINE__, kFile));
  m_pDataStream = static_cast<int8_t*>(tXQMem::Claim(Entries, kTableClaim, __LINE__, kFile));
  if (!m_ppDataChunk || !m_pDataStream) {
    FreeStreamIndex();
    return;
  }
  m_MaxStreamOffset = static_cast<int16_t>(Max);
  int32_t Seen[tData::DATA_MAX] = {0};
  ForEachStream([&](tData* pData, int32_t Slot, int8_t Kind) {
    // Seen gives the next free place in the kind's row: with Max 3, the second stream of kind 2
    // goes to 2 * 3 + 1 = 7.
    const int32_t At = Kind * Max + Seen[Kind]++;
    m_ppDataChunk[At] = pData;
    m_pDataStream[At] = static_cast<int8_t>(Slot);
  });
}

void tQFModel::FreeStacks() {
  // Shared stacks belong to another model, so only the pointers are dropped.
  if (!m_bSharedStacks) {
    Free(m_pMatrixStack);
    Free(m_pPlotStack);
  }
  m_pMatrixStack = nullptr;
  m_pPlotStack = nullptr;
  m_bSharedStacks = false;
}

// Needs m_StackSize set and any earlier stacks already let go, since both pointers are
// overwritten.
bool tQFModel::ClaimStacks() {
  const int32_t Bytes = m_StackSize * static_cast<int32_t>(sizeof(msmatrix));
  m_pMatrixStack = static_cast<msmatrix*>(tXQMem::Claim(Bytes, kStackClaim, __LINE__, kFile));
  m_pPlotStack = static_cast<msmatrix*>(tXQMem::Claim(Bytes, kStackClaim, __LINE__, kFile));
  m_bSharedStacks = false;
  if (!m_pMatrixStack || !m_pPlotStack) {
    // The shared flag was cleared above, so this frees whichever of the two claims succeeded.
    FreeStacks();
    return false;
  }
  for (int32_t i = 0; i < m_StackSize; ++i) {
    // The matrix stack starts in the rest pose, with unity for what the pose does not cover: with
    // 20 bones and 18 loaded matrices, entries 18 and 19 are unity.
    m_pMatrixStack[i] = m_pLoadedStack && i < m_LoadedStackSize ? m_pLoadedStack[i] : *QFMatrix_GetUnity();
    m_pPlotStack[i] = *QFMatrix_GetUnity();
  }
  return true;
}

// NOTRENDERABLE makes Process and PlotModel return early. The reason is reported once, until Reset
// clears the flag.
void tQFModel::MarkUnusable(const char* pWhy) {
  m_ModelFlags |= NOTRENDERABLE;
  if (!m_bUnusableReported) QFFAILF("Model '%s' cannot be used: %s", GetName(), pWhy);
  m_bUnusableReported = true;
}

// Answers true even on failure: the model stays in place but is marked unusable, so code that
// holds it finds something that simply does not draw.
bool tQFModel::EndLoad(bool ChunkFailed) {
  if (ChunkFailed) {
    MarkUnusable("a chunk failed to load");
    return true;
  }
  if (!SetUpLODs()) {
    MarkUnusable("no usable LOD chunks");
    return true;
  }
  if (m_ModelFlags & COLLISION) CollisionInit();
  // One matrix is the least a model needs, because culling and the LOD distance use entry 0 as its
  // placement. The LOD table has to exist first, as the bone count comes from the skeleton of LOD
  // 0.
  m_StackSize = 1;
  if (m_ppLODs[0] && m_ppLODs[0]->m_pSkeleton && m_ppLODs[0]->m_pSkeleton->GetNumBones() > 0)
    m_StackSize = m_ppLODs[0]->m_pSkeleton->GetNumBones();
  if (!ClaimStacks()) {
    Free(m_ppLODs);
    m_ppLODs = nullptr;
    m_NumLODs = 0;
    MarkUnusable("its matrix stacks could not be claimed");
    return true;
  }
  // A shadow model made from another model draws with this model's stacks.
  if (m_pShadow && m_pShadow->m_pFromModel != this) m_pShadow->UseStacksOf(*this);
  StoreChunkPointers();
  m_pBounds = FindOwnChunk<tBounds>(1);
  if (m_pBounds) {
    const qfvector& rMin = m_pBounds->m_Min;
    const qfvector& rMax = m_pBounds->m_Max;
    // Each corner is halved before adding so that the sum of two very large bounds cannot
    // overflow. From -2 to 6 the centre is 2.
    m_Centre = qfvector(rMin.X * 0.5f + rMax.X * 0.5f, rMin.Y * 0.5f + rMax.Y * 0.5f, rMin.Z * 0.5f + rMax.Z * 0.5f);
  }
  m_MorphType = MORPH_NONE;
  int32_t KeyFramed = 0;
  // Data ids are tried from 1 upwards until the first gap. Delta morphing wins wherever it is
  // found: with chunk 1 keyframed and chunk 2 delta morphed, the result is MORPH_DELTA.
  for (int32_t id = 1;; ++id) {
    tData* pData = FindOwnChunk<tData>(id);
    if (!pData) break;
    if (pData->IsDeltaMorphed()) {
      m_MorphType = MORPH_DELTA;
      break;
    }
    if (pData->IsKeyFramed() && !KeyFramed) KeyFramed = id;
  }
  if (m_MorphType == MORPH_NONE && KeyFramed) m_MorphType = MORPH_KEYFRAME;
#if ORBIAN_RELEASE_BUILD
  for (tChunk* p = GetChunks(); p; p = p->Next())
    if (p->GetTypeID() == tInfo::TypeID) {
      DeleteChunk(p);
      // The walk has to stop here, because p is gone and its Next can no longer be read.
      break;
    }
#endif
  const int32_t Bias = m_DefaultZBias;
  // A bias given to SetZBias before loading was only stored, as there were no meshes yet; this
  // hands it to them.
  ForEachMesh([Bias](tMesh* pMesh) { pMesh->SetBiasZ(Bias); });
  return true;
}

void tQFModel::Finalise() {
  if (IsUsable()) tQFAssetReferenceable::Finalise();
}

// Takes over pointers, not copies, so rOther must keep its stacks for as long as this model uses
// them. rOther must be a different model, since this one's own stacks are freed first.
void tQFModel::UseStacksOf(tQFModel& rOther) {
  FreeStacks();
  m_pMatrixStack = rOther.m_pMatrixStack;
  m_pPlotStack = rOther.m_pPlotStack;
  m_StackSize = rOther.m_StackSize;
  m_bSharedStacks = true;
}

// --- LOD choice, culling and queueing ----------------------------------------
int32_t tQFModel::GetRequiredLOD(float Distance) {
  if (m_FixedLOD) return m_LODNumber;
  if (!m_ppLODs || m_NumLODs < 1) return m_LODNumber;
  int32_t Chosen = -1;
  // The last LOD has no limit of its own and takes everything the others refuse. With a scale of
  // 20, an m_Distance of 2 covers distances below 40. Null entries are passed over.
  for (int32_t i = 0; i < m_NumLODs - 1; ++i) {
    if (!m_ppLODs[i]) continue;
    if (Distance < m_ppLODs[i]->m_Distance * m_GameLODScale) {
      Chosen = i;
      break;
    }
  }
  // Falls back to the last entry that exists, so a gap at the end of the table does not hide the
  // model.
  if (Chosen < 0)
    for (int32_t i = m_NumLODs - 1; i >= 0 && Chosen < 0; --i)
      if (m_ppLODs[i]) Chosen = i;
  if (Chosen < 0) Chosen = m_NumLODs - 1;
  m_LODNumber = static_cast<int16_t>(Chosen);
  return Chosen;
}

int32_t tQFModel::GetRequiredLOD(qfcamera* pCamera, float* pDistance) {
  float Distance = 0.0f;
  if (pCamera && m_pMatrixStack) {
    qfvector World, View;
    QFVector_TransformCoord(&World, &m_Centre, &m_pMatrixStack[0]);
    QFVector_TransformCoord(&View, &World, &pCamera->MSCamera.ViewMatrix);
    // Distance is depth along the view axis, where points ahead have negative Z: -35 gives 35. A
    // centre behind the camera counts as 0 and so gets the nearest LOD.
    Distance = View.Z > 0.0f ? 0.0f : -View.Z;
  }
  if (pDistance) *pDistance = Distance;
  return GetRequiredLOD(Distance);
}

tQFCullResult tQFModel::IsVisible(tQFCullResult, qfcamera*) {
  if (!m_ppLODs || !m_pMatrixStack) return QFCULL_CULLED;
  // Without bounds nothing can be tested, so the model is treated as partly visible and is still
  // drawn.
  if (!m_pBounds) return QFCULL_SCISSORED;
  if (m_pBounds->m_Flags & tBounds::CULL_BOX)
    return QFCull_BoxInFrustum(&m_pMatrixStack[0], &m_pBounds->GetCullBox(), 1);
  return QFCull_SphereInFrustum(&m_pMatrixStack[0], &m_pBounds->GetCullSphere(), 1);
}

void tQFModel::QueueMesh(tMesh* pMesh, float Distance) {
  tQFMaterial* pMaterial = pMesh->m_pMaterial;
  if (!pMaterial || !pMesh->m_Visible || pMaterial->GetHidden() || !pMesh->IsDrawable()) return;
  const int32_t Bin = pMesh->m_SortBin;
  int32_t Low = 0, High = 0;
  switch (pMesh->GetSortType()) {
    case tMesh::SORT_MATERIAL:
      // An index of -1 means none has been given yet. The first mesh queued with the material
      // takes the bin's next number, and later meshes with that material share it and so sort
      // together.
      if (pMaterial->GetSortIndex() == -1) pMaterial->SetSortIndex(tQFBinSort::GetNextLowSortEntry(Bin)++);
      Low = pMaterial->GetSortIndex();
      break;
    case tMesh::SORT_DISTANCE: {
      float Ahead = Distance - pMesh->m_BiasSort;
      // Written as a negated test so that NaN becomes 0 along with negative values.
      if (!(Ahead > 0.0f)) Ahead = 0.0f;
      const int32_t e = ToInt(Ahead);
      // The whole distance is split into two bytes and each is inverted, so greater distances get
      // smaller keys: 300 gives Low 255 - 44 = 211 and High 255 - 1 = 254.
      Low = 255 - (e % 256);
      High = 255 - ((e / 256) % 256);
      break;
    }
    case tMesh::SORT_DISTMAT: {
      const int32_t t = ToInt(Distance);
      // Distance is sorted in steps of 256, so 700 gives Low 2. High stays -1 here because
      // GetHighOrderSort supplies the material's index.
      Low = (t / 256) % 256;
      High = -1;
      break;
    }
    case tMesh::SORT_LIGHT:
      Low = 1;
      High = GetNearestLightID();
      break;
    default:
      break;
  }
  tQFBinSort::AddAPISortCall(Bin, this, pMesh, Low, High);
}

uint32_t tQFModel::Process(qfcamera* pCamera, tQFCullResult) {
  if ((m_ModelFlags & NOTRENDERABLE) || !m_ppLODs) return 1;
  float Distance = 0.0f;
  // This call also stores the choice in m_LODNumber, which a later fixed LOD would return.
  const int32_t Lod = GetRequiredLOD(pCamera, &Distance);
  tLOD* pLOD = Lod >= 0 && Lod < m_NumLODs ? m_ppLODs[Lod] : nullptr;
  if (!pLOD) return 1;
  // A fixed mesh takes the place of all the meshes of the chosen LOD.
  if (m_pFixedMesh) {
    QueueMesh(m_pFixedMesh, Distance);
  } else {
    for (int32_t m = 0; m < pLOD->m_NumMeshes; ++m)
      if (pLOD->m_ppMeshes[m]) QueueMesh(pLOD->m_ppMeshes[m], Distance);
  }
  if (m_MorphType == MORPH_DELTA)
    ApplyMorph(Lod);
  else if (m_MorphType == MORPH_KEYFRAME)
    ApplyKeyFrameMorph(Lod);
  return 1;
}

void tQFModel::GetHighOrderSort(void* pParam, int16_t& rHighOrderSort) {
  tMesh* pMesh = static_cast<tMesh*>(pParam);
  // For any other sort type the caller's value is left as it was.
  if (!pMesh || pMesh->GetSortType() != tMesh::SORT_DISTMAT || !pMesh->m_pMaterial) return;
  tQFMaterial* pMaterial = pMesh->m_pMaterial;
  if (pMaterial->GetSortIndex() == -1) pMaterial->SetSortIndex(tQFBinSort::GetNextHighSortEntry(pMesh->m_SortBin)++);
  rHighOrderSort = pMaterial->GetSortIndex();
}

void tQFModel::PlotModel(const msmatrix* pMatrices, int32_t Lod, tMesh* pMesh) {
  if (IsShadow() || (m_ModelFlags & NOTRENDERABLE) || !m_pMatrixStack) return;
  int32_t Bones = 1;
  if (m_ppLODs && m_ppLODs[0] && m_ppLODs[0]->m_pSkeleton) Bones = m_ppLODs[0]->m_pSkeleton->GetNumBones();
  // Bones never passes the claimed stack, and pMatrices must hold at least that many entries. A
  // null pMatrices or an entry past the bones gives unity.
  if (Bones > m_StackSize) Bones = m_StackSize;
  for (int32_t i = 0; i < m_StackSize; ++i)
    m_pMatrixStack[i] = pMatrices && i < Bones ? pMatrices[i] : *QFMatrix_GetUnity();
  const bool bWasFixed = m_FixedLOD;
  // While the LOD is fixed, GetRequiredLOD returns the number set here whatever the distance. A
  // null pMesh lets Process queue every mesh of that LOD.
  FixLOD(true);
  SetLODNumber(Lod);
  FixMesh(pMesh);
  qfcamera* pCamera = QFCamera_GetCurrent();
  const tQFCullResult Result = IsVisible(QFCULL_ONSCREEN, pCamera);
  if (Result != QFCULL_CULLED) Process(pCamera, Result);
  FixMesh(nullptr);
  FixLOD(false);
  (void)bWasFixed;
}

void tQFModel::SetAlpha(uint8_t Alpha) { m_Alpha = Alpha; }

uint32_t tQFModel::GetPickingCol() { return m_PickingCol; }

void tQFModel::SetPickingCol(uint32_t Colour) { m_PickingCol = Colour; }

// A model without a console morph store has no targets and takes no weights.
int32_t tQFModel::GetNumMorphTargets() { return 0; }

void tQFModel::Morph(const float*) {}

void tQFModel::SetZBias(float Bias) {
  // The fraction is dropped, so 2.7 becomes 2. The value is also kept for EndLoad, which applies
  // it to meshes loaded later.
  const int32_t b = ToInt(Bias);
  m_DefaultZBias = b;
  ForEachMesh([b](tMesh* pMesh) { pMesh->SetBiasZ(b); });
}

float tQFModel::GetProjectionDistance(const qfvector& rOrigin, const qfvector& rDirection, const qfvector& rPlane,
                                      float Offset) {
  const float dn = rDirection.X * rPlane.X + rDirection.Y * rPlane.Y + rDirection.Z * rPlane.Z;
  // A direction along the plane, or the same way as its normal, gives the largest float; this also
  // keeps the division below away from zero.
  if (dn >= 0.0f) return 3.4028235e38f;
  const float on = rOrigin.X * rPlane.X + rOrigin.Y * rPlane.Y + rOrigin.Z * rPlane.Z;
  return (on - (Offset + rPlane.pad)) / dn;
}

void tQFModel::EnableMorphingStream(int32_t, bool) { QFFAIL("0;TODO - implement morph stream disabling"); }

// --- Release -----------------------------------------------------------------
void tQFModel::Reset() {
  tQFAssetReferenceable* pReferrer = GetReference();
  if (pReferrer && pReferrer != m_pShadow) QFFAIL("7;Destroying asset that is still referenced");
  // A borrowed table belongs to the source model, so the pointer is dropped before the Free below
  // can reach it.
  if (m_bBorrowedLODs) {
    m_ppLODs = nullptr;
    m_bBorrowedLODs = false;
  }
  // The shadow goes first because it may still be using the stacks freed further down. m_pShadow
  // is cleared before the release so that nothing reached from there finds it again.
  if (m_pShadow) {
    tQFModel* pShadow = m_pShadow;
    m_pShadow = nullptr;
    // A shadow model made from this model's own data is a self reference,
    // which the asset system releases with this model (it may be gone by now).
    if (!m_bSelfShadow) pShadow->Release();
  }
  m_bSelfShadow = false;
  Free(m_ppLODs);
  m_ppLODs = nullptr;
  m_NumLODs = 0;
  if (m_bOwnLoadedStack) Free(m_pLoadedStack);
  m_pLoadedStack = nullptr;
  m_bOwnLoadedStack = false;
  m_LoadedStackSize = 0;
  FreeStacks();
  m_StackSize = 0;
  FreeStreamIndex();
  FreeInstancing();
  m_MaxInstances = 0;
  m_InstancedStride = 0;
  m_pShadowObject = nullptr;
  m_pFromModel = nullptr;
  m_pBounds = nullptr;
  m_pFixedMesh = nullptr;
  m_FixedLOD = false;
  m_LODNumber = 0;
  m_MorphType = MORPH_NONE;
  m_ModelFlags = 0;
  m_ShadowFlags = 0;
  m_PermitFlags = PERMIT_REFERENCE;
  m_UserGroups = 0x00FFFFFF;
  m_Centre = qfvector(0.0f, 0.0f, 0.0f, 0.0f);
  m_bUnusableReported = false;
}

int32_t tQFModel::DoGetSize() {
  int64_t Size = sizeof(*this);
  auto Add = [&Size](void* p) { Size += tXQMem::GetSize(p); };
  // Borrowed and shared blocks are left out, so a block used by a model and its references is
  // counted once, by its owner.
  if (!m_bBorrowedLODs) Add(m_ppLODs);
  if (!m_bSharedStacks) {
    Add(m_pMatrixStack);
    Add(m_pPlotStack);
  }
  Add(m_ppDataChunk);
  Add(m_pDataStream);
  if (m_bOwnInstanceList) Add(m_pInstancedStreams);
  if (m_bOwnInstanceData) Add(m_pInstancedData);
  return static_cast<int32_t>(Size);
}

// --- References --------------------------------------------------------------
bool tQFModel::WantsOwnLOD(tQFModel& rIn, uint32_t Flags) {
  return ((Flags & REF_MORPH) && rIn.GetNumMorphTargets() > 0) || (Flags & MODIFY_VERTS) ||
         (Flags & REF_OWN_LODS) || rIn.m_pShadowObject || (Flags & REF_OWN_MESHES) ||
         rIn.FindChunk(1, tMesh::TypeID, false);
}

bool tQFModel::StartReference(tQFAsset& rFromAsset, uint32_t Flags) {
  if (rFromAsset.GetTypeID() != TypeID) return false;
  tQFModel& rFrom = static_cast<tQFModel&>(rFromAsset);
  if (!(rFrom.m_PermitFlags & PERMIT_REFERENCE)) {
    QFFAILF("Reference of '%s' is not permitted", rFrom.GetName());
    return false;
  }
  m_NumLODs = rFrom.m_NumLODs;
  m_pShadowObject = rFrom.m_pShadowObject;
  m_ModelFlags = rFrom.m_ModelFlags;
  m_ShadowFlags = rFrom.m_ShadowFlags;
  m_UserGroups = rFrom.m_UserGroups;
  m_MaxStreamOffset = rFrom.m_MaxStreamOffset;
  m_Centre = rFrom.m_Centre;
  m_MaxInstances = rFrom.m_MaxInstances;
  m_InstanceCapacity = rFrom.m_InstanceCapacity;
  m_InstancedStride = rFrom.m_InstancedStride;
  m_LODNumber = rFrom.m_LODNumber;
  m_FixedLOD = rFrom.m_FixedLOD;
  m_pInstancedStreams = rFrom.m_pInstancedStreams;
  m_pInstancedData = rFrom.m_pInstancedData;
  m_bInstancedPicking = rFrom.m_bInstancedPicking;
  // Cleared before the claim below, so if that claim fails Reset frees nothing that belongs to the
  // source.
  m_bOwnInstanceList = m_bOwnInstanceData = false;
  m_pFromModel = &rFrom;
  if ((Flags & REF_OWN_INSTANCES) && rFrom.m_pInstancedData) {
    // Sized by the capacity and not the current count, so SetMaxInstances can still go up to the
    // full block: 100 instances of 76 bytes take 7600. The contents are not copied here.
    const int32_t Bytes = rFrom.m_InstanceCapacity * rFrom.m_InstancedStride;
    m_pInstancedData = tXQMem::Claim(Bytes, kInstanceClaim, __LINE__, kFile);
    if (!m_pInstancedData) return false;
    m_bOwnInstanceData = true;
  }
  return true;
}

bool tQFModel::EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) {
  if (ErrorOccured || rFromAsset.GetTypeID() != TypeID) return false;
  tQFModel& rFrom = static_cast<tQFModel&>(rFromAsset);
  m_MorphType = rFrom.m_MorphType;
  // StartReference copied the source's count, but no table is attached yet; the count is set again
  // together with whichever table is used.
  m_NumLODs = 0;
  bool bOwnLODs = false;
  for (tChunk* p = GetChunks(); p && !bOwnLODs; p = p->Next()) bOwnLODs = p->GetTypeID() == tLOD::TypeID;
  if (bOwnLODs) {
    if (!SetUpLODs()) return false;
    // Chunks are referenced in the source's order: meshes and data met after
    // their LOD are linked now.
    for (tChunk* p = GetChunks(); p; p = p->Next())
      if (p->GetTypeID() == tLOD::TypeID) static_cast<tLOD*>(p)->RelinkOwnChunks(*this);
  } else {
    if (!rFrom.m_ppLODs) return false;
    m_ppLODs = rFrom.m_ppLODs;
    m_NumLODs = rFrom.m_NumLODs;
    m_bBorrowedLODs = true;
  }
  // The rest pose is borrowed from the source and must be in place before ClaimStacks, which
  // copies it into the new matrix stack.
  m_pLoadedStack = rFrom.m_pLoadedStack;
  m_LoadedStackSize = rFrom.m_LoadedStackSize;
  m_bOwnLoadedStack = false;
  m_StackSize = rFrom.m_StackSize;
  if (Flags & REF_SHARE_STACKS) {
    m_pMatrixStack = rFrom.m_pMatrixStack;
    m_pPlotStack = rFrom.m_pPlotStack;
    m_bSharedStacks = true;
  } else if (!ClaimStacks()) {
    return false;
  }
  StoreChunkPointers();
  m_pBounds = FindOwnChunk<tBounds>(1);
  // A reference without a bounds chunk of its own culls with the source's, which must therefore
  // outlive it.
  if (!m_pBounds) m_pBounds = rFrom.m_pBounds;
  return true;
}

bool tQFModel::LoadReferenceData(tQFAssetFile& rFile, int32_t) {
  int32_t Count;
  if (!rFile.Get32(&Count) || Count < 0) return false;
  if (Count != m_StackSize) QFFAIL("Expected referenced StackSize to match owner stack size!");
  // A count that differs is reported but still consumed in full: 30 matrices for a stack of 24
  // read 24 and skip 6 * 64 = 384 bytes. With too few, the remaining entries keep what they had.
  const int32_t Read = Count < m_StackSize ? Count : m_StackSize;
  for (int32_t i = 0; i < Read; ++i)
    if (!QFModel_ReadMatrix(rFile, &m_pMatrixStack[i])) return false;
  const int64_t Skip = static_cast<int64_t>(Count - Read) * 64;
  if (Skip > BytesLeft(rFile)) return false;
  return rFile.Skip(static_cast<int32_t>(Skip));
}

void tQFModel::CreateShadowReference(tQFModel* pFrom) {
  if (!pFrom || !pFrom->m_pShadowObject) return;
  char Name[160];
  std::snprintf(Name, sizeof(Name), "%s_shadow_", GetName());
  const uint32_t Flags = REF_SHARE_STACKS | REF_OWN_MESHES;
  tQFAssetReferenceable* pShadow = nullptr;
  if (pFrom->m_pShadowObject == pFrom) {
    // The self reference is made in this model's own group, after which the previous current group
    // is put back.
    tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
    if (GetGroup()) tQFAssetPool::SetGroup(GetGroup());
    pShadow = SelfReference(Name, Flags);
    if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
    m_pShadowObject = this;
    // Tells Reset not to release this shadow itself.
    m_bSelfShadow = pShadow != nullptr;
  } else {
    pShadow = tQFAssetPool::Reference(Name, TypeID, *pFrom->m_pShadowObject, Flags);
    m_pShadowObject = pFrom->m_pShadowObject;
  }
  if (!pShadow) return;
  m_pShadow = static_cast<tQFModel*>(pShadow);
  // The shadow model draws with the caster's stacks (never another model's).
  if (m_pShadow->m_pFromModel != this) m_pShadow->UseStacksOf(*this);
  // Copies the caster's flags and adds NOTRENDERABLE, so Process returns early for the shadow
  // model and never queues it as an ordinary one.
  m_pShadow->m_ModelFlags = m_ModelFlags | NOTRENDERABLE;
  m_pShadow->SetShadow(pFrom);
}

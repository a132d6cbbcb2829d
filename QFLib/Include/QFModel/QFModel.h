// The portable model asset ("Model", 'MDL\0').
//
//   tQFModel* pBox = tQFModel::Find("//Samples/box");   // one reference
//   pBox->GetMatrixStack()[0] = Placement;              // where it stands
//   tQFCullResult r = pBox->IsVisible(QFCULL_ONSCREEN, pCamera);
//   if (r != QFCULL_CULLED) pBox->Process(pCamera, r);  // queues its meshes into the sort bins
//   pBox->DecRef();
//
// A model is a header (flags, shadow model, rest pose, instancing block) and
// chunks: levels of detail ('LOD\0'), meshes ('MESH', one material each),
// vertex data ('DATA'), bone weights ('WGHT'), culling bounds ('BND\0'),
// export texts ('INFO') and a spatial index of collision triangles ('RTRE').
// After loading, the model holds a table of its levels of detail, an index of
// its vertex streams and a matrix stack (one matrix per bone of LOD 0's
// skeleton, or one) that game code and animation write.  Each frame a world
// node asks IsVisible and Process; Process chooses a level of detail by the
// distance of the model's centre and queues each visible mesh into the render
// sort bins, which call the console model (tWIIModel) back to draw it.
//
// A model can be a reference of another (tQFAssetPool::Reference): it shares
// the other's data as far as the reference flags allow and owns the rest, so
// that a menu control or a puzzle piece can change its own materials,
// vertices or instances.
//
// Loading runs on the thread that reads the package; the frame's calls, the
// matrix stack and the engine-wide settings belong to the main thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFAssetDebugList.h"
#include "QFAsset/QFFourCC.h"
#include "QFBinSort/QFBinSort.h"
#include "QFCull/QFCull.h"
#include "QFMaths/QFMatrix.h"
#include "QFMaths/QFVector.h"
#include "QFWorld/QFWorldProcessAPI.h"

class tQFMaterial;
class tQFSkeleton;
class tQFAssetFile;
struct qfcamera;

class tQFModel : public tQFAssetReferenceable, public tQFWorldProcessAPI, public tQFSortBinAPI {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("MDL\0");

  // --- Model flags (m_ModelFlags) ---
  enum : uint32_t {
    NOTSHADOWED = 0x1,
    NOTRENDERABLE = 0x2,
    CANUSESELFASSHADOW = 0x4,
    XRAYALPHA = 0x8,
    MULTIPLEINSTANCE = 0x40,
    MODEL_INSTANCED = MULTIPLEINSTANCE,  // the name the animation controller reads
    BILLBOARD = 0x80,
    COLLISION = 0x100,
    STENCILED = 0x200,
    STENCILED_NODRAW = 0x400,
    CONSIDER_SOFTCLIP = 0x800,
    RECEIVES_SHADOW = 0x1000,
    CASTS_SHADOW = 0x2000,
    COLORMODIFIER = 0x4000,
  };
  // The viewer's name of model flag bit Bit (0 to 31): "(unused flag)" for
  // bits 4 and 5 and those above 14.
  static const char* GetModelFlagName(int32_t Bit);

  // Shadow flags, permit flags, morph kinds.
  enum : uint32_t { VOLUMETRIC = 0x1, STATIC = 0x2 };
  enum : int32_t { PERMIT_REFERENCE = 1 };
  enum tMorphType : int32_t { MORPH_NONE = 0, MORPH_DELTA = 1, MORPH_KEYFRAME = 2 };

  // Instanced stream kinds: one signed byte each in a list ended by
  // INSTANCED_END.
  enum : int8_t {
    INSTANCED_POSITION = 0,
    INSTANCED_MATRIX = 1,
    INSTANCED_UVOFFSET = 2,
    INSTANCED_UVSCALE = 3,
    INSTANCED_COLOUR = 4,
    INSTANCED_PICKINGCOL = 5,
    INSTANCED_VECTOR = 6,
    INSTANCED_MAX = 7,
    INSTANCED_END = -128,
  };
  // The first two kinds under the names the animation controller reads.
  enum : uint8_t {
    INSTANCE_STREAM_TRANSLATION = 0,
    INSTANCE_STREAM_MATRIX = 1,
  };
  // Bytes per instance of each kind.
  static const int32_t s_InstancedStreamSizes[INSTANCED_MAX];
  // The entries InitialiseInstancing walks at most.
  static constexpr int32_t MAX_INSTANCED_STREAMS = 64;

  // Reference flags (the low 8 bits of a reference's flag word).
  enum : uint32_t {
    REF_OWN_MESHES = 0x01,
    MODIFY_VERTS = 0x02,
    REF_MORPH = 0x04,
    REF_OWN_LODS = 0x08,
    REF_OWN_INSTANCES = 0x10,
    REF_SHARE_STACKS = 0x80,
  };

  // Shadow quality (the engine-wide setting).
  enum : int32_t {
    SHADOW_QUALITY_LOW = 0,
    SHADOW_QUALITY_MEDIUM = 1,
    SHADOW_QUALITY_HIGH = 2,
    SHADOW_QUALITY_HIGHEST = 3,
  };

  // Chunk types (the mesh and data chunks' records belong to the console
  // model).
  static tQFAsset::tChunk::tType& BoundsType();
  static tQFAsset::tChunk::tType& LODType();
  static tQFAsset::tChunk::tType& WeightType();
  static tQFAsset::tChunk::tType& InfoType();
  static tQFAsset::tChunk::tType& RTreeType();

  class tMesh;
  class tData;
  class tLOD;

  // --- Vertex data ('DATA', "Vertex Data"): the portable part ---
  class tData : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("DATA");
    enum tStreamType : int8_t {
      DATA_NONE = 0,
      DATA_POSXYZ = 1,
      DATA_NORMXYZ = 2,
      DATA_RGBA = 3,
      DATA_UV = 4,
      DATA_BUMPMATRIX = 5,
      DATA_TANXYZFLIP = 6,
      DATA_MAX = 7,
      DATA_END = -128,
    };
    static constexpr int32_t MAX_STREAMS = 16;
    enum : int32_t { EDITABLE = 0x1, KEYFRAMED = 0x2, DELTAMORPHED = 0x4 };
    // The most bytes a swap description takes (16 pairs and the end byte).
    static constexpr int32_t MIX_SIZE = 2 * MAX_STREAMS + 1;

    tData(int32_t UniqueID, tQFAsset& rParent);
    // The chunk record registered by the console model's type.
    static tQFAsset::tChunk::tType& ChunkType();
    tType* GetType() const override { return &ChunkType(); }
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    void Reset() override;
    int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;
    void Preview(float& rX, float& rY) override;
    virtual void SetVertex(int32_t Stream, int32_t Vertex, const float* pValues);
    virtual const float* GetVertex(int32_t Stream, int32_t Vertex);

    int8_t GetStreamType(int32_t Slot) const {
      return Slot >= 0 && Slot < MAX_STREAMS ? m_Streams[Slot] : static_cast<int8_t>(DATA_END);
    }
    bool IsEditable() const { return (m_ChunkFlags & EDITABLE) != 0; }
    bool IsKeyFramed() const { return (m_ChunkFlags & KEYFRAMED) != 0; }
    bool IsDeltaMorphed() const { return (m_ChunkFlags & DELTAMORPHED) != 0; }
    int32_t GetNumPoints() const { return m_NumPoints; }
    int32_t GetStride() const { return m_Stride; }
    int32_t GetWeightID() const { return m_WeightID; }
    int32_t GetChunkFlags() const { return m_ChunkFlags; }
    // The swap description of one vertex record: (count, 32) pairs by width
    // and a zero byte, written into pBuffer (MIX_SIZE bytes; null: a buffer
    // of the calling thread, overwritten by its next call).  Null when a slot
    // holds a kind of 7 or more ("Stream ID (%d) out of range (%d)").
    const uint8_t* GetMix(uint8_t* pBuffer = nullptr) const;

    int32_t m_ChunkFlags;
    int32_t m_WeightID;
    int32_t m_Stride;
    int32_t m_NumPoints;
    int32_t m_NumStreams;
    int8_t m_Streams[MAX_STREAMS];
  };

  // Bone weights of one vertex.
  struct tQFVertexWeight {
    int32_t m_NumBones;
    int32_t* m_BoneIndex;
    float* m_Weight;
  };

  // --- Weights ('WGHT', "Weights") ---
  class tWeight : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("WGHT");
    static constexpr int32_t MAX_BONES_PER_VERT = 32;
    tWeight(int32_t UniqueID, tQFAsset& rParent);
    ~tWeight() override;
    tType* GetType() const override { return &WeightType(); }
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    void Reset() override;
    int32_t DoGetSize() override;
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;

    void Preview(float& rX, float& rY) override;
    // A vertex's weights; out of range: "Invalid Index (%d)" and null.
    const tQFVertexWeight* GetVertWeight(int32_t Vertex) const;
    int32_t GetNumVerts() const { return m_NumVerts; }
    int32_t GetMaxWeightsPerBone() const { return m_MaxWeightsPerBone; }

    int32_t m_MaxWeightsPerBone;
    int32_t m_NumVerts;
    tQFVertexWeight* m_Verts;
    void* m_pData;

   private:
    bool m_bShared;  // the records and block are the source chunk's
  };

  // --- Collision triangles built from a mesh ---
  class tCollision {
   public:
    static constexpr int32_t MAX_POLYS = 32768;
    class tPoly {
     public:
      // Corners a, b, c; the normal is the normalised (c − a) × (b − a).
      void Init(const qfvector& a, const qfvector& b, const qfvector& c);
      const qfvector& GetNormal() const { return m_Normal; }
      const qfvector& GetVertex(int32_t Corner) const { return m_pVert[Corner]; }
      float GetD() const { return m_D; }
      qfvector m_Normal;
      float m_D;
      qfvector m_pVert[3];
    };
    class tEdge {
     public:
      qfvector* m_pVert[2];
    };

    int32_t GetNumPolys() const { return m_NumPolys; }
    tPoly* GetPoly(int32_t Index) const { return &m_pPolyData[Index]; }
    int32_t GetNumEdges() const { return m_NumEdges; }
    tEdge* GetEdge(int32_t Index) const { return &m_pEdgeData[Index]; }
    const int32_t* GetRemap() const { return m_RTreeRemap; }
    uint32_t GetRemapCount() const { return m_RTreeRemapCount; }
    uint32_t GetRemapPoly() const { return m_RTreeRemapPoly; }

    int32_t m_NumPolys = 0;
    tPoly* m_pPolyData = nullptr;
    int32_t m_NumEdges = 0;
    tEdge* m_pEdgeData = nullptr;
    int32_t* m_RTreeRemap = nullptr;
    uint32_t m_RTreeRemapCount = 0;
    uint32_t m_RTreeRemapPoly = 0;
  };

  // --- Mesh ('MESH', "Mesh"): the portable part ---
  class tMesh : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("MESH");
    static constexpr int32_t MAX_DATA_IDS = 16;
    enum tSortType : int32_t {
      SORT_NONE = 0,
      SORT_MATERIAL = 1,
      SORT_DISTANCE = 2,
      SORT_DISTMAT = 3,
      SORT_LIGHT = 4,
    };
    enum tPrimID : int32_t {
      PRIM_STRIP = 0,
      PRIM_TRIS = 1,
      PRIM_TRIFAN = 2,
      PRIM_POINTS = 3,
      PRIM_SPRITE = 4,
      PRIM_ROTATEDSPRITE = 5,
    };
    static constexpr int32_t MAX_SORT_BINS = 8;
    // The Wii's bit of a data reference's platform mask.
    static constexpr uint8_t PLATFORM_WII = 0x08;

    struct tDataID {
      tData* m_pData;
      int16_t m_Offset;
      int8_t m_IndexSize;
      uint8_t m_Platform;
    };

    tMesh(int32_t UniqueID, tQFAsset& rParent);
    ~tMesh() override;
    static tQFAsset::tChunk::tType& ChunkType();
    tType* GetType() const override { return &ChunkType(); }
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    void Reset() override;
    int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;

    // The mesh's page (nothing for a model that is not drawn) and its row
    // "Display mesh", which opens the model viewer on this mesh alone.
    void Preview(float& rX, float& rY) override;
    void DebugSelectChunk(tQFAssetDebugList& rList) override;
    virtual void SetSortBin(int32_t Bin) { m_SortBin = Bin; }
    virtual void CreateBuffers(tQFMaterial*, int32_t, int32_t, int32_t) {}
    virtual void* LockVertexBuffer(uint32_t) { return nullptr; }
    virtual void* LockIndexBuffer(uint32_t) { return nullptr; }
    virtual int32_t GetNumPrimPoints(int32_t) { return 0; }
    virtual int32_t GetPrimID(int32_t) { return -1; }
    virtual int32_t GetVertexStride(int32_t) { return 0; }
    virtual void Plot(tQFModel*) {}
    virtual void ChangeMaterial(tQFMaterial* pMaterial) { m_pMaterial = pMaterial; }
    virtual int32_t GetInfo() { return 0; }
    virtual bool IsShadow() { return false; }
    // False for a mesh the console cannot draw (no list, or data that is
    // empty or refused): it is never queued.
    virtual bool IsDrawable() const { return true; }

    tQFMaterial* GetMaterial() const { return m_pMaterial; }
    void SetMaterial(tQFMaterial* pMaterial) { m_pMaterial = pMaterial; }
    int32_t GetSortBin() const { return m_SortBin; }
    // The sort kind of the mesh's bin (SORT_NONE for a bin outside 0 to 7).
    int32_t GetSortType() const;
    float GetBiasSort() const { return m_BiasSort; }
    int32_t GetBiasZ() const { return m_BiasZ; }
    void SetBiasZ(int32_t Bias) { m_BiasZ = Bias; }
    bool GetVisibility() const { return m_Visible; }
    void SetVisibility(bool bVisible) { m_Visible = bVisible; }
    const tQFCullBox& GetBounds() const { return m_Bounds; }
    const tDataID& GetDataID(int32_t Index) const { return m_DataIDs[Index]; }
    int32_t GetTotalNumPoints() const { return m_TotalNumPoints; }
    int32_t GetNumPrims() const { return m_NumPrims; }
    int8_t GetNormIndexStride() const { return m_NormIndexStride; }
    int8_t GetImpliedIndexStride() const { return m_ImpliedIndexStride; }
    int8_t GetNumNormIndices() const { return m_NumNormIndices; }
    int8_t GetNumImpliedIndices() const { return m_NumImpliedIndices; }

    // Engine-wide sort bins and their kinds.
    static int32_t GetNumSortBins() { return m_NumSortBins; }
    static void SetNumSortBins(int32_t Count) { m_NumSortBins = Count; }
    // A bin outside 0 to 7 is reported and ignored.
    static void SetSortType(int32_t Bin, int32_t Kind);
    static int32_t GetSortTypeOfBin(int32_t Bin);

    // Collision triangles (built while the console loader reads the
    // primitives; see CollisionAddPoint).
    void CollisionInit();
    void CollisionPrimInit(int32_t Kind, int32_t Count);
    void CollisionAddPoint(const qfvector& Point, bool bReverse);
    void CollisionEnd();
    void CollisionDestroyRemapTable();
    void CollisionDestroy();
    tCollision* GetCollisionData() const { return m_pCollision; }

    static int32_t m_NumSortBins;
    static int32_t m_SortType[MAX_SORT_BINS];

    tQFMaterial* m_pMaterial;
    tQFCullBox m_Bounds;
    tQFAsset::tChunk* m_pWedges;
    int32_t m_TotalNumPoints;
    int32_t m_NumPrims;
    int32_t m_BiasZ;
    float m_BiasSort;
    int32_t m_MeshPolys;
    int32_t m_NumDegens;
    int32_t m_TotalPolys;
    tDataID m_DataIDs[MAX_DATA_IDS];
    tCollision* m_pCollision;
    int8_t m_NumNormIndices;
    int8_t m_NumImpliedIndices;
    int8_t m_NormIndexStride;
    int8_t m_ImpliedIndexStride;
    bool m_Visible;
    int32_t m_SortBin;

   protected:
    // Holds a counted reference of pMaterial (taken before the old one is
    // released) and draws with it.
    void SetCountedMaterial(tQFMaterial* pMaterial);

   private:
    // Releases the counted reference on the material.
    void DropMaterial();
    tQFMaterial* m_pCountedMaterial;  // the material the mesh holds a reference of
    bool m_bSharedCollision;          // the collision record is the source mesh's
  };

  // --- Bounds ('BND\0', "Bounding Box") ---
  class tBounds : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("BND\0");
    enum : uint8_t { CULL_BOX = 0x1 };
    tBounds(int32_t UniqueID, tQFAsset& rParent);
    tType* GetType() const override { return &BoundsType(); }
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    int32_t DoGetSize() override { return static_cast<int32_t>(sizeof(*this)); }
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;

    void Preview(float& rX, float& rY) override;
    const tQFCullBox& GetCullBox() const { return *reinterpret_cast<const tQFCullBox*>(&m_Min); }
    const tQFCullSphere& GetCullSphere() const { return *reinterpret_cast<const tQFCullSphere*>(&m_Centre); }
    // Centre of the cull sphere, in model space.
    const qfvector& GetCentre() const;
    const qfvector& GetBoxMin() const { return m_Min; }
    const qfvector& GetBoxMax() const { return m_Max; }
    const tQFCullBox& GetGroupCullBox() const { return *reinterpret_cast<const tQFCullBox*>(&m_GroupMin); }
    const tQFCullSphere& GetGroupCullSphere() const {
      return *reinterpret_cast<const tQFCullSphere*>(&m_GroupCentre);
    }
    float GetMaxRadius() const { return m_MaxRadius; }
    float GetRadius() const { return m_Radius; }
    uint8_t GetFlags() const { return m_Flags; }
    void SetGroupCullBox(const qfvector& rMin, const qfvector& rMax);

    qfvector m_Min, m_Max;
    qfvector m_GroupMin, m_GroupMax;
    qfvector m_Centre;
    float m_Radius;
    qfvector m_GroupCentre;
    float m_GroupRadius;
    float m_MaxRadius;
    uint8_t m_Flags;
  };

  // --- Level of detail ('LOD\0', "LOD") ---
  class tLOD : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("LOD\0");
    tLOD(int32_t UniqueID, tQFAsset& rParent);
    ~tLOD() override;
    tType* GetType() const override { return &LODType(); }
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    void Reset() override;
    int32_t DoGetSize() override;
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;

    void Preview(float& rX, float& rY) override;
    int32_t GetLODNum() const { return m_LODNum; }
    void SetLODNum(int32_t Number) { m_LODNum = Number; }
    float GetDistance() const { return m_Distance; }
    tQFSkeleton* GetSkel() const { return m_pSkeleton; }
    int32_t GetNumMeshes() const { return m_NumMeshes; }
    // Out of range: "Index (%d) out of range (%d)" and null.
    tMesh* GetMesh(int32_t Index) const;
    int32_t GetMaxGroups() const { return m_MaxGroups; }
    int32_t GetNumDataChunks() const { return m_NumDataChunks; }
    // The range values of the first group record of that data chunk, or null.
    const int32_t* GetGroupRanges(const tData* pData) const;
    // Record Index's data chunk (null out of range).
    tData* GetGroupData(int32_t Index) const;
    // Rebuilds the group records from the LODs of number Lod of the given
    // data chunks' models.
    void UpdateDataChunkInfo(tData** ppData, int32_t Count, int32_t Lod);
    // Points the mesh entries (and own group records) at rModel's chunks of
    // the same ids where it has them.
    void RelinkOwnChunks(tQFAsset& rModel);

    int32_t m_LODNum;
    float m_Distance;
    tQFSkeleton* m_pSkeleton;
    int32_t m_NumMeshes;
    tMesh** m_ppMeshes;
    int32_t m_MaxGroups;
    int32_t m_NumDataChunks;
    // m_NumDataChunks records of 1 + m_MaxGroups words: the data chunk's
    // id, then its index range values.
    int32_t* m_pGroupInfo;

   private:
    // The words of record Index.
    int32_t* Record(int32_t Index) const;
    // The data chunk of each record (kept beside the words, since a pointer
    // does not fit a word on every host).
    tData** m_ppGroupData;
    bool m_bSharedSkeleton;  // the skeleton is held without a counted reference
    bool m_bSharedGroups;    // the group records are the source chunk's
  };

  // --- Export texts ('INFO', "Info") ---
  class tInfo : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("INFO");
    tInfo(int32_t UniqueID, tQFAsset& rParent);
    ~tInfo() override;
    tType* GetType() const override { return &InfoType(); }
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    void Reset() override;
    int32_t DoGetSize() override;
    uint32_t StartReference(tQFAsset&, tQFAsset&, uint32_t) override { return 1; }
    void Preview(float& rX, float& rY) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;

    char* m_pData;
    const char* m_pDate;
    const char* m_pTime;
    const char* m_pUserName;
    const char* m_pExporter;
    const char* m_pVersion;
    const char* m_pComment;

   private:
    bool m_bShared;
  };

  // --- Spatial index of collision triangles ('RTRE', "RTree") ---
  struct tRTreeRecord {
    float m_MinX, m_MinY, m_MinZ;
    uint32_t m_Index;  // leaf: mesh number << 24 | polygon number; 0xFFFFFFFF: removed
    float m_MaxX, m_MaxY, m_MaxZ;
    uint16_t m_SiblingIndex;
    uint16_t m_FirstChildIndex;
  };
  static_assert(sizeof(tRTreeRecord) == 32, "an R-tree record is 32 bytes");
  class tRTree : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("RTRE");
    static constexpr uint16_t NO_RECORD = 0xFFFF;
    tRTree(int32_t UniqueID, tQFAsset& rParent);
    ~tRTree() override;
    tType* GetType() const override { return &RTreeType(); }
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    void Reset() override;
    int32_t DoGetSize() override;
    uint32_t StartReference(tQFAsset&, tQFAsset&, uint32_t) override { return 7; }
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;
    void Remap(int32_t Mesh, const int32_t* pTable, int32_t Length);
    void Preview(float& rX, float& rY) override;

    uint32_t m_Flags;
    uint32_t m_RootIndex;
    uint32_t m_RecordCount;
    tRTreeRecord* m_pRecords;

   private:
    bool m_bShared;
  };

  // The morph loader (one engine-wide), read by the console model's morph
  // set-up.
  class tMorphLoader {
   public:
    tMorphLoader() : m_NumBaseTargets(0), m_TargetOffset(0) {}
    int32_t m_NumBaseTargets;
    int32_t* m_pBaseTargetList = nullptr;
    float* m_pBaseTargetValues = nullptr;
    int32_t m_TargetOffset;
    int32_t m_BaseTargetCount = 0;
    void (*m_pCallback)(const char* pModelName) = nullptr;
  };

  // Construction data of a model built at run time (no operation builds one).
  struct tConstructionData {
    void* m_pBuffer;
  };

  explicit tQFModel(const char* pName = "Model");
  ~tQFModel() override;

  // --- Lookup ---
  // The loaded model of that name (one reference), or null; never loads.
  static tQFModel* Find(const char* pName);

  // --- Structure ---
  int32_t GetNumLODs() const { return m_NumLODs; }
  // Out of range: "Index out of range" and null.
  tLOD* GetLOD(int32_t Index) const;
  virtual int32_t GetNumMeshes(int32_t Lod);
  virtual tQFMaterial* GetMaterial(int32_t Lod, int32_t Mesh);
  virtual void SetMaterial(int32_t Lod, int32_t Mesh, tQFMaterial* pMaterial);
  virtual void ChangeMaterial(int32_t Lod, int32_t Mesh, tQFMaterial* pMaterial);
  bool ChangeMaterial(const char* pName, tQFMaterial* pMaterial);
  // The bounds chunk, or null.
  tBounds* GetBound();
  const qfvector& GetCentre() const { return m_Centre; }
  int32_t GetMorphType() const { return m_MorphType; }
  // The model flag word (0x40: instanced; 0x4000: textured passes take the
  // material's diffuse colour).
  uint32_t GetModelFlags();
  void SetModelFlags(uint32_t Flags) { m_ModelFlags = Flags; }
  uint32_t GetShadowFlags() const { return m_ShadowFlags; }
  uint32_t GetUserGroups() const { return m_UserGroups; }
  int32_t GetPermissions() const { return m_PermitFlags; }
  bool WillCastShadow() const { return m_pShadowObject != nullptr; }
  tQFModel* GetShadowObject() const { return m_pShadowObject; }
  tQFModel* GetShadowModel() const { return m_pShadow; }
  tQFModel* GetFromModel() const { return m_pFromModel; }
  // Stream index: the data chunk and slot of the n-th stream of a kind (null
  // / -1 when there is none).
  tData* GetStreamData(int32_t Kind, int32_t n) const;
  int32_t GetStreamSlot(int32_t Kind, int32_t n) const;
  int16_t GetMaxStreamOffset() const { return m_MaxStreamOffset; }

  // --- Matrix stacks ---
  // The current matrix stack; element 0 places the model in the world.
  msmatrix* GetMatrixStack();
  // How many matrices the stack holds (0 without one).
  int32_t GetMatrixStackSize();
  msmatrix* GetPlotStack() const { return m_pPlotStack; }
  const msmatrix* GetLoadedStack() const { return m_pLoadedStack; }
  int32_t GetLoadedStackSize() const { return m_LoadedStackSize; }

  // --- Drawing state ---
  // The model's alpha, 0 to 255.
  virtual void SetAlpha(uint8_t Alpha);
  uint8_t GetAlpha() const { return m_Alpha; }
  uint32_t GetPickingCol();
  void SetPickingCol(uint32_t Colour);
  void SetVisible(bool bVisible) { m_Visible = bVisible; }
  bool GetVisible() const { return m_Visible; }
  void SetZBias(float Bias);
  int32_t GetDefaultZBias() const { return m_DefaultZBias; }
  void FixLOD(bool bFixed) { m_FixedLOD = bFixed; }
  void SetLODNumber(int32_t Lod) { m_LODNumber = static_cast<int16_t>(Lod); }
  int32_t GetLODNumber() const { return m_LODNumber; }
  void FixMesh(tMesh* pMesh) { m_pFixedMesh = pMesh; }
  tMesh* GetFixedMesh() const { return m_pFixedMesh; }
  int32_t GetRequiredLOD(float Distance);
  int32_t GetRequiredLOD(qfcamera* pCamera, float* pDistance);
  void PlotModel(const msmatrix* pMatrices, int32_t Lod, tMesh* pMesh);
  static float GetProjectionDistance(const qfvector& rOrigin, const qfvector& rDirection, const qfvector& rPlane,
                                     float Offset);

  // --- Instancing ---
  void InitialiseInstancing(int32_t MaxInstances, const int8_t* pStreams);
  uint16_t GetMaxInstances();
  // Held to the capacity of the instance block.
  void SetMaxInstances(int32_t Count);
  int32_t GetInstanceCapacity() const { return m_InstanceCapacity; }
  int32_t GetInstancedStride();
  // The first kind of the instanced stream list (0 when the model has none).
  uint8_t GetInstancedStreams();
  // The whole list, ended by INSTANCED_END (null when none).
  const int8_t* GetInstancedStreamList() const { return m_pInstancedStreams; }
  void* GetInstancedData();
  void SetUpdatedInstanceData();
  bool GetUpdatedInstanceData() const { return m_bUpdatedInstanceData; }
  bool GetInstancedPicking() const { return m_bInstancedPicking; }

  // --- Engine-wide settings ---
  static void SetLODDistance(float Percent) { m_GameLODScale = Percent * 0.01f; }
  static float GetLODScale() { return m_GameLODScale; }
  static void SetRenderShadows(bool bOn) { m_bRenderShadows = bOn; }
  static bool RenderShadows() { return m_bRenderShadows && m_ShadowCullDistance >= 0.0f; }
  static bool GetRenderShadows() { return m_bRenderShadows; }
  static void SetShadowQuality(int32_t Quality) { m_ShadowQuality.store(Quality, std::memory_order_relaxed); }
  static int32_t GetShadowQuality() { return m_ShadowQuality.load(std::memory_order_relaxed); }
  static void SetActiveRenderPasses(uint32_t Mask) { m_ActiveRenderPass = Mask; }
  static uint32_t GetActiveRenderPasses() { return m_ActiveRenderPass; }
  // Re-skinning off: processing a skinned model does not skin it again in a
  // frame in which it was already processed (a later pass of the frame draws
  // the vertices an earlier one skinned).  A model's first processing of a
  // frame always lets its next draw skin (the console model, by the screen's
  // frame counter), so a model that only a pass with re-skinning off
  // processes still follows its skeleton from frame to frame.
  static void EnableReskinning(bool bOn) { m_EnableReskinning = bOn; }
  static bool ReskinningEnabled() { return m_EnableReskinning; }
  static void SetMorphLoader(tMorphLoader* pLoader) { m_pMorphLoader.store(pLoader, std::memory_order_release); }
  static tMorphLoader* GetMorphLoader() { return m_pMorphLoader.load(std::memory_order_acquire); }
  static void SetPickingMode(bool bOn) { m_bPickingMode = bOn; }
  static bool Picking() { return m_bPickingMode; }
  static void SetShadowCullDistance(float Distance) { m_ShadowCullDistance = Distance; }
  static float GetShadowCullDistance() { return m_ShadowCullDistance; }
  static float GetShadowOpacity() { return m_ShadowOpacity; }
  static const qfvector& GetShadowPlane() { return m_ShadowPlane; }
  // Puts every engine-wide setting back to its default.
  static void ResetSettings();

  // Begin and end the model part of a sorted frame (the render sort bins
  // call them around their calls).
  static void StartScene();
  static void EndScene();

  // --- Development tools (both builds) ---
  // The model's browser page and its row "Display model".
  void Preview(float& rX, float& rY) override;
  void DebugSelectAsset(tQFAssetDebugList& rList) override;
  // The model viewer on a model (user data: the model), or on one mesh
  // chunk of it; each returns when the user leaves, RETTYPE_NONE.
  static tQFAssetDebugList::RetType DisplayModel(void* pUserData);
  static tQFAssetDebugList::RetType DisplayMesh(void* pUserData);
  // The set flags' names, comma separated, or "NONE" (one static buffer,
  // overwritten by each call).
  const char* GetModelFlagDescription();
  const char* GetShadowFlagDescription();
  // Overlays drawn with the current camera: the box's edges as corner
  // brackets, the sphere as shaded bands, the pivot's three labelled axes.
  static void DrawBoundingBox(const tQFCullBox& rBox, const msmatrix* pMatrix, uint32_t Colour);
  static void DrawBoundingSphere(const tQFCullSphere& rSphere, const msmatrix* pMatrix);
  static void DrawPivot(tBounds* pBounds, const msmatrix* pMatrix);

  // --- Asset operations ---
  tQFWorldProcessAPI* GetProcessAPI() override { return this; }
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ChunkFailed) override;
  // Only a usable model is marked finalised (valid).
  void Finalise() override;
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  bool EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) override;
  bool LoadReferenceData(tQFAssetFile& rFile, int32_t Version) override;
  // Makes the shadow model of a model whose shadow object From names.
  void CreateShadowReference(tQFModel* pFrom);
  // Renumbers the spatial index by the meshes' collision remap tables.
  void CollisionInit();
  // False for a model whose load or reference failed (no LOD table).
  bool IsUsable() const { return m_ppLODs != nullptr; }

  // --- Virtual slots of the model ---
  bool GetPreBuiltStack() override { return m_bPreBuiltStack; }
  // Morph targets, and their weights for the next drawing.
  virtual int32_t GetNumMorphTargets();
  virtual void Morph(const float* pWeights);
  virtual void* GetMorph() = 0;
  virtual void EnableMorphingStream(int32_t Stream, bool bEnable);
  virtual void KeyFrameMorph(int32_t TargetA, int32_t TargetB, float Interpolation) = 0;
  virtual void UpdateMeshInfo() {}
  virtual void SetShadow(tQFModel*) {}
  // Lighting switch of the release build (nothing here).
  virtual void EnableLighting(bool) {}
  virtual void PlotAlways() {}
  virtual void SetNoFog(bool) {}
  virtual void ZBias() {}
  virtual void NoZWrite() {}
  virtual void NoColourWrite() {}
  virtual void SetReflection() {}
  virtual int32_t GetNearestLightID() { return 0; }
  virtual bool IsShadow() { return false; }
  virtual void BuildRunTimeModel(int32_t, int32_t, tConstructionData*) {}
  virtual void SetShadowPlaneOffset(float) {}
  virtual float GetShadowPlaneOffset() { return 0.0f; }
  virtual void SetColourModifier(uint32_t) {}
  virtual void SetSprite() {}
  int32_t GetStackSize() override { return m_StackSize; }
  virtual void ApplyMorph(int32_t) {}
  virtual void ApplyKeyFrameMorph(int32_t) {}
  tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) override;
  uint32_t Process(qfcamera* pCamera, tQFCullResult Result) override;
  tQFAsset* GetAsset() override { return this; }
  msmatrix* GetStack() override { return m_pMatrixStack; }
  void GetHighOrderSort(void* pParam, int16_t& rHighOrderSort) override;

 protected:
  // The chunk of the model of that id and type (null when missing).
  template <class T>
  T* FindOwnChunk(int32_t ID) {
    return static_cast<T*>(FindChunk(ID, T::TypeID, false));
  }
  // The LOD table from the LOD chunks; false when there is none or the
  // chunks outnumber the largest id.
  bool SetUpLODs();
  void StoreChunkPointers();
  void FreeStreamIndex();
  // Claims both stacks and fills the matrix stack from the rest pose.
  bool ClaimStacks();
  void FreeStacks();
  // Every mesh of every LOD (empty LOD entries skipped).
  template <class F>
  void ForEachMesh(F Fn) {
    for (int32_t l = 0; l < m_NumLODs; ++l) {
      tLOD* pLOD = m_ppLODs ? m_ppLODs[l] : nullptr;
      if (!pLOD) continue;
      for (int32_t m = 0; m < pLOD->m_NumMeshes; ++m)
        if (pLOD->m_ppMeshes[m]) Fn(pLOD->m_ppMeshes[m]);
    }
  }
  // The mesh of that LOD and number, or null.
  tMesh* MeshAt(int32_t Lod, int32_t Mesh) const;
  // Reads the version-7 instancing block.
  bool ReadInstancingBlock(tQFAssetFile& rFile);
  void FreeInstancing();
  // Marks the model unusable after a refused load (reported once).
  void MarkUnusable(const char* pWhy);
  // Lets go of its own stacks and draws with rOther's (and its stack size).
  void UseStacksOf(tQFModel& rOther);
  // Queues one mesh into its sort bin with the keys of its bin's sort kind.
  void QueueMesh(tMesh* pMesh, float Distance);

 public:
  // Whether the chunk rules give a referencing model its own LOD chunks.
  static bool WantsOwnLOD(tQFModel& rIn, uint32_t Flags);

  tQFModel* m_pShadowObject;
  tQFModel* m_pShadow;
  qfvector m_Centre;
  int32_t m_PermitFlags;
  tLOD** m_ppLODs;
  tData** m_ppDataChunk;
  int8_t* m_pDataStream;
  tBounds* m_pBounds;
  int32_t m_StackSize;
  int32_t m_LoadedStackSize;
  msmatrix* m_pLoadedStack;
  msmatrix* m_pMatrixStack;
  msmatrix* m_pPlotStack;
  bool m_PlotStackOverriden;
  int32_t m_MorphType;
  uint32_t m_ModelFlags;
  uint32_t m_ShadowFlags;
  uint32_t m_UserGroups;
  int16_t m_NumLODs;
  int16_t m_MaxStreamOffset;
  int16_t m_LODNumber;
  int16_t m_MaxInstances;
  int16_t m_InstancedStride;
  int8_t* m_pInstancedStreams;
  void* m_pInstancedData;
  bool m_bInstancedPicking;
  bool m_bUpdatedInstanceData;
  bool m_Visible;
  bool m_FixedLOD;
  tMesh* m_pFixedMesh;
  uint8_t m_Alpha;
  bool m_bPreBuiltStack;
  int32_t m_DefaultZBias;
  tQFModel* m_pFromModel;
  uint32_t m_PickingCol;
  tConstructionData* m_pConstData;

  // Ours: the instances the instance block holds; whether the model shares
  // its stacks and LOD table (and so never frees them).
  int32_t m_InstanceCapacity;
  bool m_bSharedStacks;
  bool m_bBorrowedLODs;
  bool m_bOwnInstanceData;
  bool m_bOwnInstanceList;
  bool m_bOwnLoadedStack;
  bool m_bUnusableReported;
  bool m_bSelfShadow;  // the shadow model is a self reference (released by the asset system)

  static float m_GameLODScale;
  static bool m_bRenderShadows;
  static float m_ShadowOpacity;
  static uint32_t m_ActiveRenderPass;
  static bool m_EnableReskinning;
  static std::atomic<int32_t> m_ShadowQuality;
  static std::atomic<tMorphLoader*> m_pMorphLoader;
  static qfvector m_ShadowPlane;
  static bool m_bPickingMode;
  static float m_ShadowCullDistance;
};

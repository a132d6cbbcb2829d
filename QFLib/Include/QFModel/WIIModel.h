// The console model: the class the asset pool makes for every model asset.
//
//   tWIIModel* pBox = static_cast<tWIIModel*>(tQFModel::Find("//Samples/box"));
//   tQFCullResult r = pBox->IsVisible(QFCULL_ONSCREEN, pCamera);   // bounds, shadow box
//   if (r != QFCULL_CULLED) pBox->Process(pCamera, r);             // plot matrices, lights, queue
//   tQFBinSort::Sort(...);                                          // calls ProcessSortBin per mesh
//   pBox->SetAlpha(128);                                            // every material blended, bin 3
//   pBox->DecRef();
//
// At load each vertex-data chunk ('DATA', tData) becomes one interleaved
// vertex buffer in the graphics hardware's types (16-bit fixed point where
// the range allows, floats otherwise, 8-bit colours) with its morph targets
// as delta records; each mesh ('MESH', tMesh) turns its primitives into a
// display list of 16-bit indices into those buffers.  Loading may run on the
// loading thread and makes no graphics call: display lists are CPU bytes
// built under "DisplayListMutex".  Everything else is main-thread work.
//
// A mesh that names an empty or refused data chunk, or has no list, is never
// queued.  A skinned model's meshes are skinned at load into skin blocks
// (QFModel/WIISkin.h) and drawn from their output buffers; a skinned mesh
// that could not be skinned is not drawn.  Morphing rewrites the vertex
// arrays (or a skinned mesh's skin inputs) in place.
#pragma once

#include <cstdint>

#include "Platform/GD.h"
#include "Platform/GX.h"
#include "QFLight/QFLight.h"
#include "QFModel/QFModel.h"
#include "QFModel/WIISkin.h"

class tQFLight;
class tQFMaterial;
class tWIIMaterial;
struct tWIIMaterialDraw;
class tTEV;
class tWIIModel;


class tWIIModel : public tQFModel {
 public:
  explicit tWIIModel(const char* pName = "Model");
  ~tWIIModel() override;

  // The type record ("Model", 'MDL\0'), with the model's chunk kinds; it
  // registers itself when the program starts.
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();
  tQFAsset::tType* GetType() const override;

  // The type's start-up: the skeleton module, five sort bins and their kinds,
  // the light-buffer and picking set-ups.
  static void Initialise();

  // Console flags.
  enum : uint32_t {
    SKIN = 0x1,
    LIGHTING = 0x2,
    PLOTALWAYS = 0x4,  // passes are drawn without depth test
    NOZWRITE = 0x8,    // passes do not write depth
    SHADOW = 0x10,
  };

  // Shadow quality settings.
  enum tShadowQuality : int32_t {
    SHADOW_QUALITY_LOW = 0,
    SHADOW_QUALITY_MEDIUM = 1,
    SHADOW_QUALITY_HIGH = 2,
    SHADOW_QUALITY_HIGHEST = 3,
  };

  // Sort bins the console model uses.
  enum : int32_t { NUM_SORT_BINS = 5, BIN_SHADOW = 0, BIN_OPAQUE = 2, BIN_TRANSPARENT = 3 };
  // The most morph-bearing data chunks a model registers.
  static constexpr int32_t MAX_MORPH_CHUNKS = 32;

  class tData;
  class tMesh;

  // --- Morph target store (one per model) ---
  class tMorph {
   public:
    int32_t m_NumTargets;
    int32_t m_NumDataChunks;
    tData* m_pDataChunks[MAX_MORPH_CHUNKS];
    float* m_pTargetValue;  // per LOD: the values last applied (−1 after set-up)
    float* m_pTargets;      // delta morphing: the sliders
    int16_t m_TargetA, m_TargetB;
    float m_Interp;
    // The layout the arrays were claimed with: chunks added after the set-up
    // raise m_NumTargets, but the arrays keep these sizes.
    int32_t m_ValuesPerLevel;  // floats per LOD in m_pTargetValue (0: none)
    bool m_bKeyFramed;         // three values per LOD (A, B, interpolation)
  };

  // --- Vertex data ('DATA', "Vertex Data") ---
  class tData : public tQFModel::tData {
   public:
    // Delta records keep at most five streams of 16 bytes each.
    static constexpr int32_t DELTA_SLOT = 16;
    static constexpr int32_t MAX_DELTA_STREAMS = 5;
    static constexpr int32_t MAX_GROUP_TARGETS = 32;
    // Ours: the highest model target a morph block may drive (keeps the
    // target arrays small).
    static constexpr int32_t MAX_MODEL_TARGETS = 1024;
    // The mesh's array stride is 8-bit.
    static constexpr int32_t MAX_CONSOLE_STRIDE = 255;

    struct tDeltaGroup {
      int32_t m_NumTargets;
      uint32_t m_TargetMask;
      int32_t m_NumDeltas;
      int32_t m_TargetStride;
      float* m_pData;
      bool m_bMorphing[MAX_STREAMS];
    };
    struct tMorph {
      int32_t m_DataAlignment;
      int32_t m_NumPoints;
      int32_t m_NumStreams;
      int32_t m_NumTargets;
      int32_t m_DeltaStride;
      int32_t m_MaxTarget;
    };

    tData(int32_t UniqueID, tQFAsset& rParent);
    ~tData() override;
    static tQFAsset::tChunk::tType& ChunkType();
    tType* GetType() const override { return &ChunkType(); }
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    void Reset() override;
    int32_t DoGetSize() override;
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;
    void Preview(float& rX, float& rY) override;
    // The preview's two lines.
    void PreviewLines(char (*pLines)[64]) const;

    // Writes one element of an editable chunk's float stream (a colour: one
    // word); refused with a report for other chunks and streams.
    void SetVertex(int32_t Stream, int32_t Vertex, const float* pValues) override;
    // The element's address, or null after a report.
    const float* GetVertex(int32_t Stream, int32_t Vertex) override;
    // The address of a vertex's stream element plus Offset bytes: a base
    // vertex in the buffer, a morph point in its group's target 0; null
    // after a report.
    uint8_t* GetData(int32_t Stream, int32_t Offset, int32_t Index) const;

    uint8_t* GetStreamData(int32_t Stream) const { return InRange(Stream) ? m_pStreamData[Stream] : nullptr; }
    int8_t GetStreamFormat(int32_t Stream) const { return InRange(Stream) ? m_Format[Stream] : 0; }
    int8_t GetStreamPrecision(int32_t Stream) const { return InRange(Stream) ? m_Precision[Stream] : 0; }
    int32_t GetStride(int32_t) const { return m_Stride; }
    bool IsMorphable() const { return m_NumDeltaGroups > 0 && m_pDeltaGroup; }
    int32_t GetMaxTarget() const { return m_pMorph ? m_pMorph->m_MaxTarget : 0; }
    int32_t GetNumMorphPoints() const { return m_pMorph ? m_pMorph->m_NumPoints : 0; }
    // Base vertices and morph points: the elements of the converted buffer.
    int32_t GetNumElements() const { return m_NumPoints + GetNumMorphPoints(); }
    // False for a chunk that is empty or was refused.
    bool IsUsable() const { return m_pData != nullptr; }
    uint8_t* GetBuffer() const { return m_pData; }
    int32_t GetNumDeltaGroups() const { return m_NumDeltaGroups; }
    tDeltaGroup* GetDeltaGroup(int32_t Group) const {
      return Group >= 0 && Group < m_NumDeltaGroups ? &m_pDeltaGroup[Group] : nullptr;
    }
    const tMorph* GetMorphInfo() const { return m_pMorph; }
    uint32_t GetOldStride() const { return m_OldStride; }

    // The morphing routines: they rewrite the stream arrays (or, with a
    // skinned mesh's chunk information, its skin input vertices) in place.
    // pChunkInfo is a tWIIModel::tMesh::tMorphLOD::tChunkInfo or null.
    void Morph(const float* pSliders, uint32_t Changed, uint32_t Active, int32_t Lod, void* pChunkInfo);
    void KeyFrameMorph(int32_t TargetA, int32_t TargetB, float Interpolation, int32_t Lod, void* pChunkInfo);
    // The two with the level's ranges given (Groups values at pRanges; null:
    // the level does not use the chunk) and whether the chunk is skinned:
    // what they run once they have looked both up in the chunk's model, and
    // what a chunk without a model (the fuzz target's) is morphed with.
    void MorphWith(const float* pSliders, uint32_t Changed, const int32_t* pRanges, int32_t Groups, bool bSkinned,
                   int32_t Lod, void* pChunkInfo);
    void KeyFrameMorphWith(int32_t TargetA, int32_t TargetB, float Interpolation, const int32_t* pRanges,
                           int32_t Groups, bool bSkinned, int32_t Lod, void* pChunkInfo);

    // The work record every morph kernel is handed.
    struct tMorphInfo {
      int32_t LOD;
      int32_t StreamIndex;
      int32_t NumDeltas;
      int32_t NumTargets;
      int16_t StartPoint;
      float* pBase;
      float* pTargets[MAX_GROUP_TARGETS];
      float Sliders[MAX_GROUP_TARGETS];
    };
    typedef void (tData::*tMorphFunc_Q_D)(tMorphInfo& rInfo, int32_t Components);
    typedef void (tData::*tMorphFunc_Q_I)(tMorphInfo& rInfo, void* pChunkInfo, bool bPosition);
    // By entry count − 1: the kernels for 1, 2, 4, 4, 6, 6, 8, 8 targets.
    static const tMorphFunc_Q_D pMorphFunc_Q_D[8];
    static const tMorphFunc_Q_I pMorphFunc_Q_I[8];
    // A watcher of the kernels (tests): called with the kernel's name
    // ("Morph_4_Q_D" ...), its work record and its component count (3 for
    // the skin kernels) as each kernel starts; null (the default) for none.
    // Main thread only, like morphing.
    typedef void (*tKernelWatch)(const char* pKernel, const tMorphInfo& rInfo, int32_t Components);
    static void SetKernelWatch(tKernelWatch pWatch);
    // Delta kernels: 16-bit stream (2 or 3 components), float stream (1 =
    // colour, 2 or 3), skin input vertices.
    void Morph_1_Q_D(tMorphInfo& rInfo, int32_t Components);
    void Morph_2_Q_D(tMorphInfo& rInfo, int32_t Components);
    void Morph_4_Q_D(tMorphInfo& rInfo, int32_t Components);
    void Morph_6_Q_D(tMorphInfo& rInfo, int32_t Components);
    void Morph_8_Q_D(tMorphInfo& rInfo, int32_t Components);
    void Morph_n_Q_D(tMorphInfo& rInfo, int32_t Components);
    void Morph_n_F_D(tMorphInfo& rInfo, int32_t Components);
    void Morph_1_Q_I(tMorphInfo& rInfo, void* pChunkInfo, bool bPosition);
    void Morph_2_Q_I(tMorphInfo& rInfo, void* pChunkInfo, bool bPosition);
    void Morph_4_Q_I(tMorphInfo& rInfo, void* pChunkInfo, bool bPosition);
    void Morph_6_Q_I(tMorphInfo& rInfo, void* pChunkInfo, bool bPosition);
    void Morph_8_Q_I(tMorphInfo& rInfo, void* pChunkInfo, bool bPosition);
    void Morph_n_Q_I(tMorphInfo& rInfo, void* pChunkInfo, bool bPosition);
    // Key-frame kernels: two weighted keys, no base.
    void MorphKey_Q_D(tMorphInfo& rInfo, int32_t Components);
    void MorphKey_F_D(tMorphInfo& rInfo, int32_t Components);
    void MorphKey_Q_I(tMorphInfo& rInfo, void* pChunkInfo, bool bPosition);

    int32_t m_NumDeltaGroups;
    tDeltaGroup* m_pDeltaGroup;
    tMorph* m_pMorph;
    uint8_t* m_pData;
    uint32_t m_OldStride;
    int8_t m_StreamLocal[MAX_STREAMS];
    int16_t m_Offset[MAX_STREAMS];
    uint8_t* m_pStreamData[MAX_STREAMS];
    int8_t m_Format[MAX_STREAMS];
    int8_t m_Precision[MAX_STREAMS];

   private:
    friend class tWIIModel;
    static bool InRange(int32_t Stream) { return Stream >= 0 && Stream < MAX_STREAMS; }
    // The steps of Load; each answers false after setting the load error.
    bool CheckStreams(int32_t* pFloatRecord);
    bool LoadMorphData(tQFAssetFile& rFile);
    bool ConvertDataFormat(const uint8_t* pRecords);
    int32_t ChooseFormats(const uint8_t* pRecords);
    bool LargestMagnitude(const uint8_t* pRecords, int32_t s, float* pLargest) const;
    void ConvertStream(const uint8_t* pRecords, int32_t s, int32_t OldStride, int32_t NormalSlot);
    const uint8_t* DeltaElement(int32_t s, int32_t Index) const;
    void FreeOwned();
    // The model the chunk registered its morph data with, or null.
    tWIIModel* RegisteredModel() const;

    bool m_bOwnsBuffer;  // m_pData and m_pMorph are this chunk's
    bool m_bOwnsGroups;  // the delta groups are this chunk's (it was loaded)
    bool m_bRegistered;  // the chunk is in its model's morph store
  };

  // --- Mesh ('MESH', "Mesh") ---
  class tMesh : public tQFModel::tMesh {
   public:
    // Attribute slots (index the per-slot arrays; 0 is never used).
    enum : int32_t {
      SLOT_POS = 1,
      SLOT_NRM = 2,
      SLOT_NBT = 3,
      SLOT_CLR0 = 4,
      SLOT_CLR1 = 5,
      SLOT_TEX0 = 6,
      SLOT_TEX7 = 13,
      NUM_SLOTS = 16,
    };
    static constexpr int32_t FORMAT_DL_SIZE = 1024;
    // A skinned morphing mesh's table of where morph points land among its
    // skin input vertices (filled by skin building).
    struct tMorphLOD {
      static constexpr int32_t MAX_CHUNKS = 16;
      struct tChunkInfo {
        tData* pDataChunk;
        int32_t Precision;     // fractional bits of the skin input positions
        uint16_t NumIndices;   // morph points + 1
        uint16_t NumPointers;
        uint16_t* pIndices;    // morph point j: ppPoints[pIndices[j]] to ppPoints[pIndices[j + 1] − 1]
        WIISkin::tSKIVertex** ppPoints;
      };
      int16_t NumChunks;
      tChunkInfo Chunks[MAX_CHUNKS];
      // The entry serving that chunk, or null.
      tChunkInfo* Find(const tData* pData);
      // Releases every entry's arrays (the table itself stays).
      void ReleaseArrays();
    };

    tMesh(int32_t UniqueID, tQFAsset& rParent);
    ~tMesh() override;
    static tQFAsset::tChunk::tType& ChunkType();
    tType* GetType() const override { return &ChunkType(); }
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
    void Reset() override;
    int32_t DoGetSize() override;
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;
    void Plot(tQFModel* pModel) override;
    // Takes the new material's reference before dropping the old one.
    void ChangeMaterial(tQFMaterial* pMaterial) override;
    bool IsDrawable() const override;

    bool EndLoadProcess();
    bool SetupAttribArrays();
    // Empties the attribute tables that SetupAttribArrays fills.
    void ClearAttribArrays();
    void BuildFormatDL();
    void PlotInstances(tWIIModel* pModel);
    void SetShadow();
    void UpdateSkinnedVertices(tWIIModel* pModel);
    WIISkin::tSKNHeader* GetSkinData() const;
    // Claims the mesh's own (empty) morph-level table unless it has one.
    bool CreateMorphLOD();
    // Builds this mesh's skin block, display-list patch and output buffer
    // with the model's position shift; false (no skin, not drawn) after a
    // report when it cannot.
    bool BuildSkin(int32_t PositionShift, int32_t SkelBones, int32_t NumBones, int32_t MeshIndex);
    // False for a mesh of a skinned model that has no skin block or output
    // buffer: it is never drawn.
    bool CanDrawSkinned(const tWIIModel* pModel) const;
    // Gives a copy with its own skin block a table of its own: its pointers
    // moved into the copy's skin inputs, its chunks the copy's (in rInAsset).
    void CopyMorphLOD(tMesh& rCopy, tQFAsset& rInAsset) const;
    bool NeedToSkin();
    bool CanCheckFrustum(tWIIModel* pModel) const;
    bool InFrustum(const msmatrix* pMatrix) const;

    static void SetLightBufferLight(tQFLight* pLight) { s_pLightBufferLight = pLight; }
    static void SetLightBufferCamera(qfcamera* pCamera) { s_pLightBufferCamera = pCamera; }
    static bool GetLightBufferCamera() { return s_pLightBufferCamera != nullptr; }
    static tQFLight* GetLightBufferLight() { return s_pLightBufferLight; }

    // Steps of drawing.
    void PlotSetup(tWIIModel* pModel);
    void CalculateViewMatrix(tWIIModel* pModel, msmatrix* pView) const;
    static void CalculateBillBoardMatrix(tWIIModel* pModel, msmatrix* pView);
    static void CalculateShadowAmbient(tWIIModel* pModel);
    void ApplyShadowTEV();
    void CalculateNormalMatrix(tWIIModel* pModel, const msmatrix* pView) const;
    bool CalculateLighting(tWIIModel* pModel, const msmatrix* pWorld) const;
    // Whether the model takes shadow matrices at all: not picking, neither
    // RECEIVES_SHADOW nor NOTSHADOWED set, not SKIN, shadows rendered.
    static bool ReceivesShadows(const tWIIModel* pModel);
    static void ApplyPickingColour(uint32_t Colour);
    void ApplyPickingTEV();

    uint32_t GetVertexFlags() const { return m_VertexFlags; }
    const GDLObj& GetFormatDL() const { return m_FormatDL; }
    const GDLObj& GetDisplayList() const { return m_DisplayList; }
    int32_t GetNumSkinPairs() const { return m_NumSkinPairs; }
    const uint16_t* GetSkinIndices() const { return m_pSkinIndices; }
    float GetMaxCoordValue() const { return m_MaxCoordValue; }

    tQFModel::tWeight* m_pWeightChunk;
    uint16_t* m_pSkinIndices;
    bool m_bOwnSkinVB;
    bool m_Skinned;
    bool m_EverSkinned;
    WIISkin::tSKNHeader* m_pSkinData;
    WIISkin::tSKOVertex* m_pSkinVB;
    tMorphLOD* m_pMorphLOD;
    float m_MaxCoordValue;
    uint32_t m_VertexFlags;
    GDLObj m_FormatDL;
    GDLObj m_DisplayList;
    uint8_t m_DLAttribSize[NUM_SLOTS];
    uint8_t m_Precisions[NUM_SLOTS];
    tData* m_pAttribData[NUM_SLOTS];
    uint16_t m_AttribStream[NUM_SLOTS];
    uint8_t* m_pAttrib[NUM_SLOTS];
    uint8_t m_AttribStride[NUM_SLOTS];
    GXCompType m_AttribFormat[NUM_SLOTS];
    int32_t m_nVertices[NUM_SLOTS];

   private:
    // The display list's primitives from the chunk; false after a report.
    bool ReadPrimitives(tQFAssetFile& rFile);
    void FreeLists();

    // Ours: the skin-index pairs written; whether the primitive list and the
    // skin index array are a source mesh's; the mesh a referencing copy
    // refers to.
    int32_t m_NumSkinPairs;
    bool m_bSharedList;
    bool m_bOwnSkinData;
    bool m_bOwnMorphLOD;
    tMesh* m_pSourceMesh;

    static tQFLight* s_pLightBufferLight;
    static qfcamera* s_pLightBufferCamera;
  };

  // --- Skinning ---
  // Builds the skin data of every mesh of every level (at the end of a
  // skinned model's load, on the loading thread or the main one).
  void BuildSkinData();

  // --- Asset operations ---
  void Reset() override;
  int32_t DoGetSize() override;
  bool EndLoad(bool ChunkFailed) override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  bool EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) override;

  // --- Model operations ---
  int32_t GetNumMorphTargets() override;
  void Morph(const float* pWeights) override;
  void* GetMorph() override;
  void EnableMorphingStream(int32_t Stream, bool bEnable) override;
  void KeyFrameMorph(int32_t TargetA, int32_t TargetB, float Interpolation) override;
  void UpdateMeshInfo() override;
  void SetShadow(tQFModel* pModel) override;
#if ORBIAN_RELEASE_BUILD
  void EnableLighting(bool bEnable) override;
#endif
  void PlotAlways() override { m_Flags |= PLOTALWAYS; }
  void NoZWrite() override { m_Flags |= NOZWRITE; }
  int32_t GetNearestLightID() override;
  bool IsShadow() override { return (m_Flags & SHADOW) != 0; }
  void SetAlpha(uint8_t Alpha) override;
  void ApplyMorph(int32_t Lod) override;
  void ApplyKeyFrameMorph(int32_t Lod) override;
  tQFCullResult IsVisible(tQFCullResult ParentResult, qfcamera* pCamera) override;
  uint32_t Process(qfcamera* pCamera, tQFCullResult Result) override;
  void ProcessSortBin(void* pParam, int32_t HighOrderSort) override;

  // True when any bit of Flag is set.
  bool FlagIsSet(uint32_t Flag) const { return (m_Flags & Flag) != 0; }
  // Removes the bits of Remove, then adds those of Add; answers the previous
  // flag word.
  uint32_t ModifyFlags(uint32_t Remove, uint32_t Add);
  uint32_t GetFlags() const { return m_Flags; }

  // The lights chosen for the model this frame, in order.
  int32_t GetNumLights() const { return m_NumLights; }
  const tQFLight* GetLight(int32_t Index) const;
  // What a material's pass reads of the model: its flags, its chosen lights
  // and the shadow quality, as they are now.
  tWIIMaterialDraw MaterialDraw();
  tQFLight::tLightInfo** GetLightInfos() { return m_pLights; }
  // Chooses the frame's lights (at most two) in place of the gathering, as a
  // tool that places lights by hand does; the rows must outlive their use.
  void SetLights(int32_t Count, tQFLight::tLightInfo* const* ppLights);
  // The engine-wide shadow quality.
  static int32_t GetShadowQuality() { return tQFModel::GetShadowQuality(); }

  // --- Morph registration ---
  bool AddMorphChunk(tData* pData);
  bool RemoveMorphChunk(tData* pData);
  void SetUpMorphData();
  const tMorph* GetMorphStore() const { return m_pMorph; }
  // The masks of one apply of Count sliders: bit i of rActive when slider i
  // exceeds 0.001, bit i of rChanged when it differs from pLast[i], which
  // then takes it; sliders from the 33rd on set no bit.
  static void CompareSliders(const float* pSliders, float* pLast, int32_t Count, uint32_t& rActive, uint32_t& rChanged);

  // --- Shadows and culling ---
  tQFCullResult GetCullResult(int32_t Index) const { return m_CullResult[Index & 1]; }
  float GetShadowOpacityValue() const { return m_fShadowOpacity; }
  tWIIModel* GetCastor() const { return m_pCastor; }
  // Opacity of the projected shadow seen from the camera (0 to 1).
  float GetShadowOpacity(const qfcamera* pCamera) const;
  // The box from the sphere's near half along the light to where the
  // projection leaves the view or meets the shadow plane; answers false
  // (box and distance untouched) when no plane was found.
  bool CreateShadowCullBox(const msmatrix* pStack, const qfvector& rDirection, float* pDistance);
  // The static box the last CreateShadowCullBox wrote.
  static const tQFCullBoxNAA& GetShadowCullBox();
  void UpdateShadowExtents(tWIIModel* pShadow);

  // Per-bone reordered plot matrices (twelve floats a bone), or null.
  const float* GetROPlotStack() const { return m_pROPlotStack; }
  int32_t GetROPlotStackSize() const { return m_ROPlotStackSize; }

  // The two set-ups of light-buffer and picking passes.
  static tTEV& LightBufferTEV();
  static tTEV& PickingBufferTEV();

 protected:
  void IsShadowVisible(tQFCullResult& rResult, qfcamera* pCamera);
  // Gathers up to two lights for the model's sphere (once a frame).
  void GatherLights();
  // The cull sphere in world space.
  tQFCullSphere WorldSphere() const;
  void ReportOnce(const char* pWhy);

  // The console flag word (SKIN ... SHADOW).
  uint32_t m_Flags;
  tQFCullResult m_CullResult[2];
  int32_t m_NumLights;
  tQFLight::tLightInfo* m_pLights[2];
  float m_fShadowOpacity;
  tWIIModel* m_pCastor;
  tMorph* m_pMorph;
  float* m_pROPlotStack;
  uint32_t m_LightsCreated;

  // Ours: matrices m_pROPlotStack holds; whether the model owns the morph
  // store; whether it enabled the locked cache; one report a model; the
  // frame whose processing last cleared the skinned-this-frame marks
  // (m_bReskinFrameSet false until the first).
  int32_t m_ROPlotStackSize;
  bool m_bOwnMorph;
  bool m_bLCEnabled;
  bool m_bReported;
  bool m_bReskinFrameSet;
  uint32_t m_ReskinFrame;
};

// The portable material asset ('MTRL'): how a mesh, a sprite or a
// full-screen quad is coloured and textured.  A fixed record of colours,
// cull mode and effect count, then one 'EFCT' chunk per effect: a shader,
// up to eight maps with their blends and the vertex streams it needs.
//
//   tQFMaterial* pMat = tQFMaterial::Find("//Game/Gallery/Frame");   // one reference
//   pMat->ChangeBitmap(0, 0, pPhoto);                                 // map 0 of effect 0
//   pMat->SetTransformUV(true, nullptr, 1);
//   pMat->SetTransformUVParam(1024, 0.0f, 0.0f, 2.0f, 2.0f, nullptr);
//
// Built in memory at run time (one build at a time):
//
//   tQFMaterial* pMat = tQFMaterial::Create("//MenuLib/2DMaterials/2DTexturedAlpha");
//   pMat->ClaimData(1);
//   pMat->AddEffect("//MShader/MS2dTexturedAlpha", 2, Maps, Streams, Blends);
//   pMat->SetCullMode(tQFMaterial::CULL_NONE);
//   pMat->Process();
//
// The console class (QFMaterial/WIIMaterial.h) is the one the pool makes; it
// turns the effects into pipeline passes when a load ends.
#pragma once

#include <cstdint>

#include "QFAsset/QFAsset.h"
#include "QFAsset/QFFourCC.h"
#include "QFAsset/QFPreview.h"

class tQFShader;
class tQFBitmap;
class tQFAssetFile;

class tQFMaterial : public tQFAssetReferenceable {
 public:
  static constexpr uint32_t TypeID = QFAsset_FourCC("MTRL");

  // Material flag bits.
  enum : uint32_t {
    FLAG_TRANSFORMUV = 0x4,  // UV transforms on
    FLAG_NOZTEST = 0x8,      // drawn without depth test
  };
  enum : int32_t {
    MAX_EFFECTS = 16,
    MAX_MAPS = 8,
    MAX_STREAMS = 16,
    MAX_NAME = 512,  // a name in a file: 511 characters and the zero
  };

  enum tCullMode : int32_t {
    CULL_NONE = 0,
    CULL_CW = 1,
    CULL_CCW = 2,
    CULL_INVALID = 3,
  };

  // Vertex stream types of the model format.
  enum tStreamType : int32_t {
    DATA_NONE = 0,
    DATA_POSXYZ = 1,
    DATA_NORMXYZ = 2,
    DATA_RGBA = 3,
    DATA_UV = 4,
    DATA_BUMPMATRIX = 5,
    DATA_TANXYZFLIP = 6,
    DATA_END = -128,
  };

  // The one shader-constant slot.
  struct tConstantData {
    int8_t m_Unit;
    int8_t m_Type;  // 0: the slot is free
    uint8_t m_Size;  // 32-bit values
    uint8_t m_bStatic;  // the values are the caller's memory
    int16_t m_ID;
    int16_t m_EffectNum;
    void* m_pConstVal;
  };

  // One UV transform.
  struct tTransformUV {
    tQFBitmap* pBitmap;  // the bitmap whose coordinates it moves; null for all
    int32_t TransformRotation;  // 4096 a turn, low 12 bits kept
    float TransformTranslation[2];
    float TransformScale[2];
  };

  // Lines of the development preview; Gap is the space before the line.

  class tEffect : public tQFAsset::tChunk {
   public:
    static constexpr uint32_t TypeID = QFAsset_FourCC("EFCT");

    // How a map is mixed into the colour before it.
    enum tBlend : int32_t {
      BLEND_NONE = 0,
      BLEND_ADDITIVE = 1,
      BLEND_SUBTRACTIVE = 2,
      BLEND_AVERAGED = 3,
      BLEND_BLENDED = 4,
      BLEND_LIGHTMAP = 5,
      BLEND_MODULATEADD = 6,
      BLEND_MODULATE = 7,
    };
    struct tMaterialBlend {
      tBlend m_BlendType;
      float m_BlendValue;
    };
    struct tMaterialStream {
      int32_t m_StreamType;  // tStreamType, or anything a file held
      int32_t m_StreamID;
    };

    // No shader, empty slots, the stream list ended at once.
    tEffect(int32_t UniqueID, tQFAsset& rParent);
    ~tEffect() override;

    void Preview(float& rX, float& rY) override;
    void PreviewLines(tPreviewLineFn pFn, void* pUser);
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;
    // Drops the shader and the maps with their references.
    void Reset() override;

    virtual int32_t GetNumMaps() const = 0;
    // Puts New into every map that held Old (and into the passes); answers
    // the number of map slots changed.  References move in the caller.
    virtual int32_t Update(tQFMaterial* pMaterial, tQFBitmap* pOld, tQFBitmap* pNew) = 0;
    // Puts pNew into map Map; answers the bitmap a pass held there, or null.
    virtual tQFBitmap* Update(tQFMaterial* pMaterial, int32_t Map, tQFBitmap* pNew) = 0;
    virtual void SetBitmap(int32_t Map, tQFBitmap* pBitmap) = 0;
    virtual void SetBlend(int32_t Map, tBlend Type, float Value) = 0;

    // Null outside 0..7 (0..15 for streams).
    tQFBitmap* GetBitmap(int32_t Map) const;
    tMaterialBlend* GetBlend(int32_t Map);
    tMaterialStream* GetStream(int32_t Stream);
    tQFShader* GetShader() const { return m_pShader; }
    // Takes the caller's reference of the shader; drops the old one.
    void SetShader(tQFShader* pShader);

   protected:
    tQFShader* m_pShader;
    tQFBitmap* m_pBitmap[MAX_MAPS];
    tMaterialBlend m_Blend[MAX_MAPS];
    tMaterialStream m_Stream[MAX_STREAMS];
  };

  // The defaults: ambient 0, diffuse 0x90909090, specular 0xE0E0E0E0,
  // shininess and specular power 1, CULL_CW, no effects, sort index -1,
  // alpha function 5 with reference 0.
  explicit tQFMaterial(const char* pName);
  ~tQFMaterial() override;

  // The loaded material of that name (one reference), or null.
  static tQFMaterial* Find(const char* pName);
  // Finds it, or makes an empty one in the group the path names.
  static tQFMaterial* Create(const char* pName);

  // --- Asset slots ---
  void Preview(float& rX, float& rY) override;
  void PreviewLines(tPreviewLineFn pFn, void* pUser);
  // The asset browser's preview picture of a material: CreatePreview makes
  // none on this host (the pane shows the lines) and PlotPreview draws the
  // one held, if any; ReleasePreview lets go of it (the browser calls it when
  // it closes).
  void CreatePreview();
  void PlotPreview(float X, float Y);
  static void ReleasePreview();
  void Reset() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ChunkFailed) override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  bool EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) override;

  // --- Virtual operations ---
  virtual void SetMShaderConstant(int32_t Unit, int32_t ID, const void* pValues, int32_t Type, int32_t Size,
                                  bool bStatic, int32_t EffectNum);
  virtual void ApplyConstantData() = 0;
  virtual uint32_t GetSamplerHandle(const char* pName);
  virtual void ApplySamplers();
  virtual tEffect* GetEffect(int32_t Index);
  virtual void ResetSort() { m_SortIndex = -1; }
  // Gives the material its sort index from the counter when it has none.
  virtual void Sort(int16_t& rCounter, int16_t& rSecond, int16_t& rIndex, int16_t& rSubIndex);
  virtual void PrimeForRendering();
  virtual void Render(float X, float Y, float Width, float Height);
  virtual void ReleaseRendering();
  virtual void SetAmbient(uint32_t Colour) { m_Ambient = Colour; }
  virtual void SetDiffuse(uint32_t Colour) { m_Diffuse = Colour; }
  virtual void SetSpecular(uint32_t Colour) { m_Specular = Colour; }
  virtual void SetShininess(float Shininess) { m_Shininess = Shininess; }
  virtual void SetSpecularPower(float Power) { m_SpecularPower = Power; }
  virtual void SetAlphaTest(uint32_t Ref, uint32_t Func);
  // Nothing here; the console class sets the first map's blend.
  virtual void SetBlendMode(int32_t BlendType);
  virtual int32_t AppendEffect() = 0;
  virtual uint32_t ConvertColour(uint32_t Colour, bool bFlag);
  virtual void ConvertReflectionToDiffuse(int32_t Index);
  // Answers whether anything changed.
  virtual bool SetTransformUV(bool bEnable, tQFBitmap** ppBitmaps, int32_t Count);

  // --- Fields ---
  uint32_t GetAmbient() const { return m_Ambient; }
  uint32_t GetDiffuse() const { return m_Diffuse; }
  // Specular colour as an RGBA word (red in the top byte) once loaded.
  uint32_t GetSpecular() const { return m_Specular; }
  float GetShininess() const { return m_Shininess; }
  float GetSpecularPower() const { return m_SpecularPower; }
  tCullMode GetCullMode() const { return m_CullMode; }
  void SetCullMode(tCullMode Mode) { m_CullMode = Mode; }
  int32_t GetNumEffects() const { return m_NumEffects; }
  uint32_t GetFlags() const { return static_cast<uint16_t>(m_Flags); }
  void SetFlags(uint32_t Flags) { m_Flags = static_cast<int16_t>(Flags); }
  bool IsTransparent() const { return m_Transparent != 0; }
  void SetTransparent(bool bTransparent) { m_Transparent = bTransparent ? 1 : 0; }
  bool GetHidden() const { return m_Hidden; }
  void SetHidden(bool bHidden) { m_Hidden = bHidden; }
  void SetSortIndex(int16_t Index) { m_SortIndex = Index; }
  int16_t GetSortIndex() const { return m_SortIndex; }
  uint32_t GetAlphaRef() const { return m_AlphaRef; }
  uint32_t GetAlphaFunc() const { return m_AlphaFunc; }
  const tConstantData& GetConstantData() const { return m_ConstData; }

  // --- Bitmaps ---
  bool ChangeBitmap(tQFBitmap* pOld, tQFBitmap* pNew);
  bool ChangeBitmap(int32_t Effect, int32_t Map, tQFBitmap* pNew);

  // --- UV transforms ---
  void SetTransformUVParam(int32_t Rotation, float TU, float TV, float SU, float SV, tQFBitmap* pBitmap);
  // The array when flag 0x4 is set, else null.
  tTransformUV* GetTransformUV() const;
  int32_t GetTransformUVSize() const { return m_TransformUVSize; }

  // --- Shader constants ---
  void SetConstantData(int32_t Unit, int32_t ID, const void* pValues, int32_t Type, int32_t Size, bool bStatic,
                       int32_t EffectNum);
  void ClearConstData();

  // --- Building in memory (one build at a time) ---
  // A stream list ends with DATA_END; blend pairs are (type, value × 256),
  // ended by (0, 0), or null.
  struct tBlendPair {
    int32_t m_Type;
    int32_t m_Value;
  };
  void ClaimData(int32_t NumEffects);
  void AddEffect(const char* pShaderName, int32_t NumMaps, const char* const* ppMapNames, const int32_t* pStreams,
                 const tBlendPair* pBlends);
  void Process();
  // Writes a rounded string (at least one zero, padded to 4) and answers the
  // position after it; nothing is written at or past pEnd.
  static uint8_t* CopyName(uint8_t* pDest, const char* pSource, const uint8_t* pEnd);
  // Called by Process with the finished package's bytes before they load
  // (tests and tools; null for none).
  typedef void (*tBuildObserver)(const uint8_t* pBytes, int32_t Size);
  static void SetBuildObserver(tBuildObserver pObserver);

 protected:
  tConstantData m_ConstData;
  uint32_t m_Ambient;
  uint32_t m_Diffuse;
  uint32_t m_Specular;
  float m_Shininess;
  float m_SpecularPower;
  tCullMode m_CullMode;
  int32_t m_NumEffects;
  int16_t m_SortIndex;
  uint32_t m_AlphaRef;
  uint32_t m_AlphaFunc;
  int16_t m_Flags;
  int16_t m_Transparent;
  bool m_Hidden;
  tTransformUV* m_pTransformUV;
  int32_t m_TransformUVSize;

  // The portable part of a reference copy.
  void CopyFields(const tQFMaterial& rFrom);
};

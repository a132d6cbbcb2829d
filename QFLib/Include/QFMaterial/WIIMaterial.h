// The console material: the class the asset pool makes for 'MTRL'.  When a
// load ends it turns the effects into passes, each a complete pixel-pipeline
// set-up (tTEV): each effect's built-in shader kind adds its stages, or a
// shader script ("MShader/MS<name>.tev", or the text after a '$' in the
// name) gives the passes whole.  Drawing code applies a pass before it sends
// geometry.
//
//   tWIIMaterial* pMat = static_cast<tWIIMaterial*>(tQFMaterial::Find("//Game/Frame"));
//   for (int32_t i = 0; i < pMat->GetNumPasses(); ++i) {
//     const tWIIMaterialDraw Draw = pModel->MaterialDraw();
//     pMat->ApplyPass(i, 0, &Draw, &ModelView, true);
//     ... send the mesh ...
//   }
//
// Threads: EndLoad runs on the loading thread and builds passes as CPU data;
// ApplyPass, Render and ApplyCullMode belong to the main thread.
#pragma once

#include <cstdint>

#include "QFMaterial/QFMaterial.h"
#include "QFMaths/QFMatrix.h"

class tTEV;
class tQFLight;
class tWIIModel;
class tWIIBitmap;

// What a pass reads of the model it draws, filled by the model
// (tWIIModel::MaterialDraw) once its lights are chosen: the model itself for
// the pipeline set-up's model-dependent stages, its flags, its chosen lights
// and whether shadows are drawn at the highest quality.
struct tWIIMaterialDraw {
  static constexpr int32_t MAX_LIGHTS = 2;
  tWIIModel* m_pModel = nullptr;
  uint32_t m_ModelFlags = 0;
  int32_t m_NumLights = 0;
  const tQFLight* m_pLights[MAX_LIGHTS] = {};
  bool m_bHighestShadowQuality = false;
};

class tWIIMaterial : public tQFMaterial {
 public:
  // The console effect: loads the 'EFCT' chunk and adds itself to a pass.
  class tEffect : public tQFMaterial::tEffect {
   public:
    tEffect(int32_t UniqueID, tQFAsset& rParent);
    uint32_t StartReference(tQFAsset& rInAsset, tQFAsset& rFromAsset, uint32_t Flags) override;
    bool EndReference(tQFAsset& rInAsset, uint32_t Flags, tChunk* pRefChunk) override;
    tType* GetType() const override;
    bool Load(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;

    int32_t GetNumMaps() const override { return m_NumBitmaps; }
    int32_t Update(tQFMaterial* pMaterial, tQFBitmap* pOld, tQFBitmap* pNew) override;
    tQFBitmap* Update(tQFMaterial* pMaterial, int32_t Map, tQFBitmap* pNew) override;
    // Drops the old slot's reference and takes one on the new bitmap.
    void SetBitmap(int32_t Map, tQFBitmap* pBitmap) override;
    void SetBlend(int32_t Map, tBlend Type, float Value) override;
    void SetStream(int32_t Index, int32_t ID, int32_t Type);
    void SetNumMaps(int32_t NumMaps) { m_NumBitmaps = NumMaps; }
    // Offers the effect to a pass: true when it fitted and its shader added
    // its stages.
    bool AddToTEV(tTEV* pTEV, int32_t& rBaseTexCoord);

   private:
    int32_t m_NumBitmaps;
  };

  struct tPasses {
    int32_t nTEVs;
    tTEV* pTEVs;
  };

  // The type record: registers the effect chunk type, then itself.
  class tType : public tQFAsset::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();

  // The five texture-matrix slots of UV transforms: GX_TEXMTX2 … GX_TEXMTX6.
  static const uint32_t s_TexMtxTable[5];
  static constexpr int32_t MAX_UV_TRANSFORMS = 5;

  explicit tWIIMaterial(const char* pName);
  ~tWIIMaterial() override;

  // --- Asset slots ---
  void Reset() override;
  int32_t DoGetSize() override;
  bool StartLoad(tQFAssetFile& rFile, int32_t DataSize, int32_t Version) override;
  bool EndLoad(bool ChunkFailed) override;
  tQFAsset::tType* GetType() const override;
  bool StartReference(tQFAsset& rFromAsset, uint32_t Flags) override;
  bool EndReference(tQFAsset& rFromAsset, uint32_t Flags, bool ErrorOccured) override;

  // --- Material operations ---
  void SetMShaderConstant(int32_t Unit, int32_t ID, const void* pValues, int32_t Type, int32_t Size, bool bStatic,
                          int32_t EffectNum) override;
  void ApplyConstantData() override {}
  tQFMaterial::tEffect* GetEffect(int32_t Index) override;
  void Render(float X, float Y, float Width, float Height) override;
  void SetAlphaTest(uint32_t Ref, uint32_t Func) override;
  // Stores the blend as loaded and as the first map's blend of the first
  // effect, and loads it into the first pass.
  void SetBlendMode(int32_t BlendType) override;
  int32_t AppendEffect() override { return 0; }
  // The byte-reversed word.
  uint32_t ConvertColour(uint32_t Colour, bool bFlag) override;
  void ConvertReflectionToDiffuse(int32_t Index) override;
  bool SetTransformUV(bool bEnable, tQFBitmap** ppBitmaps, int32_t Count) override;

  // --- Passes ---
  int32_t GetNumPasses() const { return m_WII.nTEVs; }
  // The pipeline set-up of pass Index, or null outside the passes.
  tTEV* GetPass(int32_t Index);
  // Loads one pass for drawing: the set-up, up to three light-buffer
  // lookups, the colour channels, the cull mode and the UV transforms
  // (pDraw null: no model).
  void ApplyPass(int32_t Pass, uint32_t BiasZ, const tWIIMaterialDraw* pDraw, const msmatrix* pMatrix, bool bShadows);
  // The colour of the first colour channel (0xRRGGBBAA).
  uint32_t GetDiffuseColour(const tTEV* pTEV, const tWIIMaterialDraw* pDraw, bool bAlpha) const;
  // Sends the material's cull mode to the screen's cull setting.
  void ApplyCullMode();
  // Loads the UV transforms into their texture matrices.
  void ApplyTextureMatrix();
  // Loads a blend into a set-up (the blend table).
  static void SetBlendMode(tTEV* pTEV, int32_t BlendType);
  // Adds the specular lookup stage (colour argument C, output register R).
  static void AddSpecularTexLookup(tTEV* pTEV, uint32_t ColourArg, uint32_t OutputReg);
  int32_t GetLoadedBlendType() const { return m_LoadedBlendType; }
  bool GetOverrideAlpha() const { return m_bOverrideAlpha; }
  // Set by a model's alpha override.
  void SetOverrideAlpha(bool bOverride) { m_bOverrideAlpha = bOverride; }

  // The pass record: the shader kinds and the scripted shaders fill it.
  tPasses m_WII;

 private:
  // GetDiffuseColour's work, inline for ApplyPass.
  uint32_t DiffuseColour(const tWIIMaterialDraw* pDraw, bool bAlpha) const;
  bool BuildScriptedPasses(const char* pScript);
  void BuildPasses();
  void ReleasePasses();
  // Claims Count passes, copies of pFrom[0 … Count - 1] or default ones;
  // false when the claim fails.
  bool ClaimPasses(int32_t Count, const tTEV* pFrom = nullptr);

  tEffect* m_pEffect[MAX_EFFECTS];
  int32_t m_LoadedBlendType;
  bool m_bOverrideAlpha;
};

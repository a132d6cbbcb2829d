// The console shader: a built-in kind that adds its stages to a material's
// pass, or a scripted kind whose passes a shader script describes whole
// (QFMaterial/WIIShaderParser.h).
//
//   tWIIShader* pShader = static_cast<tWIIShader*>(tQFShader::Find("DUALPASS", false));
//   int32_t Base = 0;
//   pShader->AddToTEV(&Tev, pEffect, Base);      // two textures, sets 0 and 1
#pragma once

#include <cstdint>

#include "QF3D/TEV.h"
#include "QFMaterial/QFMaterial.h"
#include "QFMaterial/QFShader.h"

class tWIIMaterial;

// One parsed pass: its set-up without textures, and where each texture's
// bitmap comes from (0-7 a map slot of the material's first effect, 8 the
// specular bitmap, -1 unset).
struct tTEVPass {
  tTEV TEV;
  int32_t nTextures;
  int32_t TextureIndex[8];
};

class tWIIShader : public tQFShader {
 public:
  enum tShaderID : int32_t {
    SHADER_UNTEXTURED = 0,
    SHADER_TEXTUREDQ = 1,
    SHADER_TEXTURED = 2,
    SHADER_REFLECTION = 3,
    SHADER_REFLECTIONMASK = 4,
    SHADER_BUMP = 5,
    SHADER_DUALPASS = 6,
    SHADER_TRIPASS = 7,
    SHADER_QUADPASS = 8,
    SHADER_SELFILLUMINATION = 9,
    SHADER_DEPTHSHADER = 10,
    SHADER_SPECULARMASK = 11,
    SHADER_SPECULARMASKDUP = 12,
    NUM_BUILTIN = 13,
    SHADER_SCRIPTED = 14,
  };
  static const char* const s_ShaderNames[NUM_BUILTIN];

  class tType : public tQFShader::tType {
   public:
    tType();
    tQFAsset* DoCreate(const char* pName) override;
  };
  static tQFAsset::tType* GetAssetType();

  // Settles the kind; a scripted kind parses its script here.
  explicit tWIIShader(const char* pName);
  ~tWIIShader() override;

  void Reset() override {}
  int32_t DoGetSize() override;
  tQFAsset::tType* GetType() const override;

  // The kind of a name: the built-in names whole and in any case, else 14.
  static int32_t GetShaderID(const char* pName);

  int32_t GetShaderID() const { return m_ShaderID; }
  int32_t GetNumStagesReqd() const { return m_nStagesReqd; }
  int32_t GetNumIndirectStagesReqd() const { return m_nIndStagesReqd; }
  int32_t GetNumTexturesReqd() const { return m_nTexturesReqd; }
  int32_t GetNumTexGensReqd() const { return m_nTexGensReqd; }
  bool IsSpecular() const { return m_ShaderID == SHADER_SPECULARMASK || m_ShaderID == SHADER_SPECULARMASKDUP; }
  bool IsUntextured() const { return m_ShaderID == SHADER_UNTEXTURED; }
  bool IsScripted() const { return m_pPass != nullptr; }
  int32_t GetNumPasses() const { return m_nPasses; }
  const tTEVPass* GetPass(int32_t i) const { return i >= 0 && i < m_nPasses ? &m_pPass[i] : nullptr; }
  tQFMaterial::tCullMode GetCullMode() const { return m_CullMode; }

  // Adds the kind's stages to pTEV for the effect; BaseTexCoord counts the
  // vertex coordinate sets earlier effects took.  False when the set-up
  // could not be completed.
  bool AddToTEV(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t& rBaseTexCoord);
  // Gives the material copies of the scripted passes.
  bool CopyTEVs(tWIIMaterial* pMaterial);

 private:
  friend class tWIIShaderParserAccess;
  // The kinds of AddToTEV that take more than one stage or a search.
  bool AddReflectionMask(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t& rBase);
  bool AddBump(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t& rBase);
  bool AddPasses(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t& rBase, int32_t Kind);
  bool AddSpecularMask(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t& rBase, int32_t Kind);
  int32_t m_ShaderID;
  int32_t m_nStagesReqd;
  int32_t m_nIndStagesReqd;
  int32_t m_nTexturesReqd;
  int32_t m_nTexGensReqd;
  int32_t m_nPasses;
  tTEVPass* m_pPass;
  tQFMaterial::tCullMode m_CullMode;
};

// The console shader: the type record, the thirteen built-in kinds made at
// start-up, what each kind adds to a pass, and the copy of a script's passes
// into a material.
#include "QFMaterial/WIIShader.h"

#include <new>
#include <strings.h>

#include "QFAsset/QFAssetGroup.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFMaterial/WIIShaderParser.h"
#include "XQMem/XQMem.h"

namespace {

// Tag that goes with __LINE__ to each XQMem allocation made here.
const char* const kFile = "WIIShader";

// What one built-in kind takes from a pass. The constructor copies a row into the shader's
// m_n...Reqd fields; scripted shaders have no row.
struct tNeeds {
  int32_t m_Stages, m_IndStages, m_Textures, m_TexGens;
};
// Indexed by shader ID, so the rows must stay in the order of s_ShaderNames and of the SHADER_
// constants. "BUMP" is name 5 and row 5 is {2, 0, 1, 2}: two stages, no indirect stage, one
// texture and two coordinate generators, which is what AddBump adds.
const tNeeds kNeeds[tWIIShader::NUM_BUILTIN] = {
    {1, 0, 0, 0}, {1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 2}, {2, 0, 2, 2},
    {3, 0, 3, 3}, {4, 0, 4, 4}, {1, 0, 1, 1}, {1, 0, 0, 0}, {2, 0, 2, 2}, {2, 0, 2, 2},
};

// The type is registered and the built-in shaders exist in "//Vantrel"
// before the program's entry function runs.
const bool s_bBuiltIns = [] {
  // The first call to GetAssetType constructs the record and so registers the type, which has to
  // happen before anything is created through it.
  tQFAsset::tType* pType = tWIIShader::GetAssetType();
  tQFAssetGroup* pPrevious = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup("//Vantrel", true);
  for (const char* pName : tWIIShader::s_ShaderNames) pType->Create(pName, nullptr);
  // Puts back the group that was current, so later assets do not land among the built-in ones.
  if (pPrevious) tQFAssetPool::SetGroup(pPrevious);
  return true;
}();

// Passes one vertex texture-coordinate set through unchanged, as both matrices are identity. Set
// is added to GX_TG_TEX0 and has to stay within 0 to 7: 8 would name GX_TG_TEXCOORD0, which is a
// generated coordinate and not a vertex set.
GXTexCoordID UVGenerator(tTEV* pTEV, int32_t Set) {
  return pTEV->AddTexCoordGen(GX_TG_MTX2x4, static_cast<GXTexGenSrc>(GX_TG_TEX0 + Set), GX_IDENTITY, GX_FALSE,
                              GX_PTIDENTITY);
}

GXTexMapID MapTexture(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t Map) {
  return pTEV->AddTexture(static_cast<tWIIBitmap*>(pEffect->GetBitmap(Map)));
}

// Applies the effect's own blend mode for texture Map. p is the colour so far, c the incoming
// colour and a its alpha; the result goes to GX_TEVPREV, where the next stage reads it as CPREV.
bool Blend(tTEV* pTEV, tTEV::tStage* pStage, tQFMaterial::tEffect* pEffect, int32_t Map, GXTevColorArg p,
           GXTevColorArg c, GXTevColorArg a) {
  return pTEV->SetBlendSettings(pStage, pEffect->GetBlend(Map), p, c, a, GX_TEVPREV);
}

// A TEV stage computes d + (1 - c) * a + c * b, so these inputs give previous + texture * b,
// clamped. With b at 200, a texel of 128 and a previous colour of 50, the result is about 100 + 50
// = 150. Alpha passes through unchanged.
void MaskCombine(tTEV::tStage* pStage, GXTevColorArg b) {
  pStage->SetTevColorIn(GX_CC_ZERO, b, GX_CC_TEXC, GX_CC_CPREV);
  pStage->SetTevAlphaIn(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
  pStage->SetTevColorOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  pStage->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
}

}  // namespace

// A name's position is its shader ID, so an entry may only move together with its kNeeds row and
// its SHADER_ constant.
const char* const tWIIShader::s_ShaderNames[NUM_BUILTIN] = {
    "UNTEXTURED", "TEXTUREDQ",        "TEXTURED",    "REFLECTION",   "REFLECTIONMASK",
    "BUMP",       "DUALPASS",         "TRIPASS",     "QUADPASS",     "SELFILLUMINATION",
    "DEPTHSHADER", "SPECULARMASK",    "SPECULARMASKDUP"};

// ---------------------------------------------------------------------------
// Type record and construction
// ---------------------------------------------------------------------------
tWIIShader::tType::tType() { tQFAssetPool::RegisterAssetType(*this); }

tQFAsset* tWIIShader::tType::DoCreate(const char* pName) {
  return new (XQMEM_NORMAL, __LINE__, kFile) tWIIShader(pName);
}

tQFAsset::tType* tWIIShader::GetAssetType() {
  // Built on first use, so the start-up code above can call this whatever the order of static
  // initialisation.
  static tType s_Type;
  return &s_Type;
}

tQFAsset::tType* tWIIShader::GetType() const { return GetAssetType(); }

// Case is ignored, so "bump" gives 5. A null name, or one not in the table, means a script.
int32_t tWIIShader::GetShaderID(const char* pName) {
  if (!pName) return SHADER_SCRIPTED;
  for (int32_t i = 0; i < NUM_BUILTIN; ++i)
    if (strcasecmp(pName, s_ShaderNames[i]) == 0) return i;
  return SHADER_SCRIPTED;
}

// GetName is usable in the initialiser list because the tQFShader base is constructed first. The
// counts, the pass array and the cull mode start out empty; for a scripted shader the parser is
// handed this object to work on.
tWIIShader::tWIIShader(const char* pName)
    : tQFShader(pName),
      m_ShaderID(GetShaderID(GetName())),
      m_nStagesReqd(0),
      m_nIndStagesReqd(0),
      m_nTexturesReqd(0),
      m_nTexGensReqd(0),
      m_nPasses(0),
      m_pPass(nullptr),
      m_CullMode(tQFMaterial::CULL_INVALID) {
  // A built-in kind needs only its row of counts and never reaches the parser.
  if (m_ShaderID < NUM_BUILTIN) {
    const tNeeds& r = kNeeds[m_ShaderID];
    m_nStagesReqd = r.m_Stages;
    m_nIndStagesReqd = r.m_IndStages;
    m_nTexturesReqd = r.m_Textures;
    m_nTexGensReqd = r.m_TexGens;
    return;
  }
  tWIIShaderParser Parser;
  // A constructor has no result to return, so a failed parse is reported here.
  if (!Parser.Parse(GetName(), this, 1)) QFFAILF("Unsupported shader type '%s'", GetName());
}

tWIIShader::~tWIIShader() {
  if (m_pPass) {
    // The passes sit in one raw XQMem block, so each destructor is run by hand before the block is
    // released; delete[] would not match how the memory was obtained.
    for (int32_t i = 0; i < m_nPasses; ++i) m_pPass[i].~tTEVPass();
    tXQMem::Release(m_pPass);
  }
  m_pPass = nullptr;
  m_nPasses = 0;
}

// Counts the object alone, without the pass array it owns.
int32_t tWIIShader::DoGetSize() { return static_cast<int32_t>(sizeof(*this)); }

// ---------------------------------------------------------------------------
// Adding a kind's stages
// ---------------------------------------------------------------------------
bool tWIIShader::AddToTEV(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t& rBase) {
  QFASSERTL(!IsScripted(), ASSERT_LIFE, "AddToTev cannot be used with scripted shaders; use CopyTEVs instead");
  if (!pTEV || !pEffect) return false;
  // Scripted shaders share one kind value that no case handles, so they end in the default branch
  // and return false.
  const int32_t Kind = IsScripted() ? SHADER_SCRIPTED : m_ShaderID;
  switch (Kind) {
    case SHADER_UNTEXTURED: {
      tTEV::tStage* pStage = pTEV->AddStage();
      if (!pStage) return false;
      pStage->SetTevOrder(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
      // The source is the rasterised vertex colour and alpha, so neither a texture nor a
      // coordinate set is used.
      return Blend(pTEV, pStage, pEffect, 0, GX_CC_CPREV, GX_CC_RASC, GX_CC_RASA);
    }
    case SHADER_TEXTUREDQ:
    case SHADER_TEXTURED: {
      const GXTexMapID Map = MapTexture(pTEV, pEffect, 0);
      const GXTexCoordID Coord = UVGenerator(pTEV, rBase++);
      tTEV::tStage* pStage = pTEV->AddStage();
      if (!pStage) return false;
      pStage->SetTevOrder(Coord, Map, GX_COLOR0A0);
      pStage->SetTevOp(GX_MODULATE);
      return true;
    }
    case SHADER_REFLECTION: {
      // Must come before the generator is added, which asks for the reflection matrix ID.
      // AddReflectionMask later recognises the reflection stage by that same ID. The coordinates
      // come from the normals, so rBase stays as it is.
      pTEV->SetReflectionShader(GX_TEXMTX1);
      const GXTexMapID Map = MapTexture(pTEV, pEffect, 0);
      const GXTexCoordID Coord =
          pTEV->AddTexCoordGen(GX_TG_MTX3x4, GX_TG_NRM, pTEV->GetReflectionMtxID(), GX_TRUE, GX_PTTEXMTX0);
      tTEV::tStage* pStage = pTEV->AddStage();
      if (!pStage) return false;
      pStage->SetTevOrder(Coord, Map, GX_COLOR0A0);
      return Blend(pTEV, pStage, pEffect, 0, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA);
    }
    case SHADER_REFLECTIONMASK:
      return AddReflectionMask(pTEV, pEffect, rBase);
    case SHADER_BUMP:
      return AddBump(pTEV, pEffect, rBase);
    case SHADER_DUALPASS:
    case SHADER_TRIPASS:
    case SHADER_QUADPASS:
      return AddPasses(pTEV, pEffect, rBase, Kind);
    case SHADER_SELFILLUMINATION: {
      const GXTexMapID Map = MapTexture(pTEV, pEffect, 0);
      // The set the previous effect took; the first set when none did.
      const GXTexCoordID Coord = UVGenerator(pTEV, rBase > 0 ? rBase - 1 : 0);
      tTEV::tStage* pStage = pTEV->AddStage();
      if (!pStage) return false;
      pStage->SetTevOrder(Coord, Map, GX_COLOR_NULL);
      return Blend(pTEV, pStage, pEffect, 0, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA);
    }
    case SHADER_DEPTHSHADER: {
      tTEV::tStage* pStage = pTEV->AddStage();
      if (!pStage) return false;
      pStage->SetTevOrder(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
      // With the other three inputs zero, the stage outputs the constant 1/8, about 32 of 255,
      // whatever the earlier colour was. Alpha is kept.
      pStage->SetTevKColorSel(GX_TEV_KCSEL_1_8);
      pStage->SetTevColorIn(GX_CC_KONST, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
      pStage->SetTevAlphaIn(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
      pStage->SetTevColorOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
      pStage->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
      return true;
    }
    case SHADER_SPECULARMASK:
    case SHADER_SPECULARMASKDUP:
      return AddSpecularMask(pTEV, pEffect, rBase, Kind);
    default:
      QFFAILF("Unsupported shader type '%s'", GetName());
      return false;
  }
}

// The reflection found among the stages so far writes to register 1;
// a stage masks it with the effect's texture.
bool tWIIShader::AddReflectionMask(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t& rBase) {
  tTEV::tStage* pFound = nullptr;
  // Takes the first stage whose coordinate generator uses the reflection matrix. Stages without a
  // coordinate, or with one beyond the generators made so far, are skipped before the look-up.
  for (int32_t s = 0; s < pTEV->GetNumStages() && !pFound; ++s) {
    tTEV::tStage* pStage = pTEV->GetStage(s);
    const uint32_t Coord = pStage->GetTexCoordID();
    if (Coord == GX_TEXCOORD_NULL || Coord >= static_cast<uint32_t>(pTEV->GetNumTexGens())) continue;
    const tTEV::tTexGen* pGen = pTEV->GetTexGen(static_cast<int32_t>(Coord));
    if (pGen && pGen->GetMtxID() == pTEV->GetReflectionMtxID()) pFound = pStage;
  }
  QFASSERT(pFound != nullptr, "Failed to find any reflection to mask");
  if (pFound) {
    // Sent to register 1, the reflection no longer overwrites GX_TEVPREV. The mask stage can then
    // read it as GX_CC_C1 and add the masked part to the colour from before it.
    pFound->SetTevColorOpOutput(GX_TEVREG1);
    pFound->SetTevAlphaOpOutput(GX_TEVREG1);
  }
  // The mask uses set 0 either way; rBase moves on, from 0 to 1, only when no earlier effect has
  // taken a set.
  const GXTexCoordID Coord = rBase > 0 ? UVGenerator(pTEV, 0) : UVGenerator(pTEV, rBase++);
  const GXTexMapID Map = MapTexture(pTEV, pEffect, 0);
  tTEV::tStage* pStage = pTEV->AddStage();
  if (!pStage) return false;
  pStage->SetTevOrder(Coord, Map, GX_COLOR_NULL);
  MaskCombine(pStage, GX_CC_C1);
  return true;
}

// Emboss bump mapping: the texture through the first texture-coordinate
// stream's set and through its bump offset, added and taken away at half
// strength.
bool tWIIShader::AddBump(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t& rBase) {
  // Finds the first DATA_UV stream; DATA_END closes the list early. Without such a stream there is
  // no set to emboss, and nothing is added to the pass.
  int32_t Position = -1;
  for (int32_t s = 0; s < tQFMaterial::MAX_STREAMS; ++s) {
    const tQFMaterial::tEffect::tMaterialStream* p = pEffect->GetStream(s);
    if (p->m_StreamType == tQFMaterial::DATA_END) break;
    if (p->m_StreamType == tQFMaterial::DATA_UV) {
      Position = s;
      break;
    }
  }
  if (Position < 0) {
    QFFAIL("BUMP effect has no DATA_UV stream");
    return false;
  }
  const int32_t Set = pEffect->GetStream(Position)->m_StreamID;
  if (Position < rBase - 1) ++rBase;
  const GXTexMapID Map = MapTexture(pTEV, pEffect, 0);
  const GXTexCoordID A = UVGenerator(pTEV, Set);
  // GX_TG_BUMP0 offsets an already generated coordinate, hence a GX_TG_TEXCOORD source. GX wants
  // ordinary generators ahead of bump ones, so this one is added second.
  const GXTexCoordID B = pTEV->AddTexCoordGen(GX_TG_BUMP0, static_cast<GXTexGenSrc>(GX_TG_TEXCOORD0 + Set),
                                              GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
  tTEV::tStage* p0 = pTEV->AddStage();
  tTEV::tStage* p1 = pTEV->AddStage();
  if (!p0 || !p1) return false;
  p0->SetTevOrder(A, Map, GX_COLOR0A0);
  p1->SetTevOrder(B, Map, GX_COLOR_NULL);
  GXTevKColorSel Half = GX_TEV_KCSEL_4_8;
  // Half goes in by address, so both stages must take their selector from it after this call.
  pTEV->AddKonstant8(128, &Half, nullptr);
  p0->SetTevKColorSel(Half);
  p1->SetTevKColorSel(Half);
  p0->SetTevColorIn(GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_CPREV);
  p0->SetTevAlphaIn(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
  // Left unclamped so that the sum may pass 255 until the second stage subtracts. From 200, a
  // texel of 180 gives 200 + 90 = 290, and an offset texel of 100 then gives 290 - 50 = 240;
  // clamping here would end at 205. Only the second stage clamps the colour.
  p0->SetTevColorOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
  p0->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
  p1->SetTevColorIn(GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_CPREV);
  p1->SetTevAlphaIn(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
  p1->SetTevColorOp(GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  p1->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVPREV);
  return true;
}

// Two to four textures: the first modulated, each further one blended.
bool tWIIShader::AddPasses(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t& rBase, int32_t Kind) {
  const int32_t n = Kind == SHADER_DUALPASS ? 2 : Kind == SHADER_TRIPASS ? 3 : 4;
  bool bResult = true;
  // Each texture takes its own new set: a QUADPASS entered with rBase at 1 reads sets 1 to 4 and
  // leaves 5. A failed blend ends the loop, and the last blend's result is the method's result.
  for (int32_t k = 0; k < n; ++k) {
    const GXTexMapID Map = MapTexture(pTEV, pEffect, k);
    const GXTexCoordID Coord = UVGenerator(pTEV, rBase++);
    tTEV::tStage* pStage = pTEV->AddStage();
    if (!pStage) return false;
    pStage->SetTevOrder(Coord, Map, GX_COLOR0A0);
    if (k == 0) {
      pStage->SetTevOp(GX_MODULATE);
      continue;
    }
    bResult = Blend(pTEV, pStage, pEffect, k, GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA);
    if (!bResult && k < n - 1) return false;
  }
  return bResult;
}

// The specular look-up masked by the effect's texture, through the last
// set used (the duplicate kind) or a new one.
bool tWIIShader::AddSpecularMask(tTEV* pTEV, tQFMaterial::tEffect* pEffect, int32_t& rBase, int32_t Kind) {
  // The look-up is directed to GX_TEVREG0, the register MaskCombine reads below as GX_CC_C0. The
  // two must agree, and the look-up has to be added before the mask stage.
  tWIIMaterial::AddSpecularTexLookup(pTEV, GX_CC_ZERO, GX_TEVREG0);
  GXTexCoordID Coord;
  if (Kind == SHADER_SPECULARMASKDUP && rBase > 0) {
    Coord = UVGenerator(pTEV, rBase - 1);
  } else {
    QFASSERTL(Kind == SHADER_SPECULARMASK, ASSERT_ERROR,
              "No Previous texture coordinates to use - should be in Shader_SpecularMask case");
    Coord = UVGenerator(pTEV, rBase);
  }
  const GXTexMapID Map = MapTexture(pTEV, pEffect, 0);
  // Advances only when a set was newly taken. With rBase at 2, the plain kind reads set 2 and
  // leaves 3, while the duplicate kind reads set 1 and leaves 2. A duplicate entered at 0 trips
  // the assertion above, reads set 0 and leaves 1.
  if (Kind == SHADER_SPECULARMASK || rBase == 0) ++rBase;
  tTEV::tStage* pStage = pTEV->AddStage();
  if (!pStage) return false;
  pStage->SetTevOrder(Coord, Map, GX_COLOR1A1);
  MaskCombine(pStage, GX_CC_C0);
  return true;
}

// ---------------------------------------------------------------------------
// Scripted passes into a material
// ---------------------------------------------------------------------------
bool tWIIShader::CopyTEVs(tWIIMaterial* pMaterial) {
  if (!pMaterial) {
    QFFAILF("8^;%s", "pMaterial cannot be NULL");
    return false;
  }
  if (!m_pPass) {
    QFFAILF("8^;%s", "Not a scripted TEV - use AddToTEV");
    return true;
  }
  QFASSERTL(pMaterial->GetNumEffects() <= 1, ASSERT_IMPORTANT, "Multiple effects not supported with scripted shaders");
  tWIIMaterial::tPasses& rPasses = pMaterial->m_WII;
  if (rPasses.pTEVs) {
    // The old passes are destroyed and released before the fields are cleared, so the early
    // returns below leave an empty material and not a pointer to freed memory.
    for (int32_t i = 0; i < rPasses.nTEVs; ++i) rPasses.pTEVs[i].~tTEV();
    tXQMem::Release(rPasses.pTEVs);
  }
  rPasses = tWIIMaterial::tPasses{0, nullptr};
  if (m_nPasses <= 0) return true;
  void* p = tXQMem::Claim(static_cast<int32_t>(sizeof(tTEV)) * m_nPasses, XQMEM_NORMAL | XQMEM_ZERO_FILL, __LINE__,
                          kFile);
  if (!p) return true;
  rPasses.pTEVs = static_cast<tTEV*>(p);
  rPasses.nTEVs = m_nPasses;
  tQFMaterial::tEffect* pEffect = pMaterial->GetEffect(0);
  for (int32_t i = 0; i < m_nPasses; ++i) {
    // The claimed block is raw memory, so each pass is constructed in place before it is assigned
    // to.
    tTEV* pTEV = new (&rPasses.pTEVs[i]) tTEV();
    *pTEV = m_pPass[i].TEV;
    const int32_t nTextures = m_pPass[i].nTextures < 8 ? m_pPass[i].nTextures : 8;
    for (int32_t t = 0; t < nTextures; ++t) {
      // Entries 0 to 7 pick a bitmap of the material's first effect, 8 picks the shared specular
      // bitmap, and any other value is reported and gets the default one. A list of {1, 8}
      // therefore adds the effect's bitmap 1, then the specular one.
      const int32_t Entry = m_pPass[i].TextureIndex[t];
      tQFBitmap* pBitmap = nullptr;
      if (Entry == 8) {
        pBitmap = tQFBitmap::Find("//Vantrel/specular");
        // Pairs with the Find above, so this loop keeps no reference of its own.
        if (pBitmap) pBitmap->DecRef();
      } else if (Entry < 0 || Entry > 8) {
        QFFAILL(ASSERT_IMPORTANT, "Non sequential texture definitions in WiiShader script: consider revision");
        pBitmap = tQFBitmap::Find("//Vantrel/default");
        if (pBitmap) pBitmap->DecRef();
      } else {
        pBitmap = pEffect ? pEffect->GetBitmap(Entry) : nullptr;
      }
      // Runs once per entry, even with a null bitmap, in the order the script lists them.
      pTEV->AddTexture(static_cast<tWIIBitmap*>(pBitmap));
    }
  }
  // CULL_INVALID is the constructor's starting value and means the shader has no cull mode of its
  // own, so the material keeps the one it has.
  if (m_CullMode != tQFMaterial::CULL_INVALID) pMaterial->SetCullMode(m_CullMode);
  return true;
}

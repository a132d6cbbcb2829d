// The pixel-pipeline set-up's apply, with its mirror of the hardware state.
#include "QF3D/TEV.h"

#include "QF3DInternal.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFDebug/QFDebug.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFModel/WIIModel.h"
#include "TEVInternal.h"

namespace {

bool SameColour(const GXColor& a, const GXColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// What the pipeline was last sent, the last full apply, and the depth-bias
// texture.  Built on first use so that set-ups constructed by other files'
// static initialisers never depend on it.
struct tModuleState {
  // Mirror of the hardware: blend, write masks, depth mode, alpha test, swap
  // tables, konstants, and the numbers of generators, indirect stages and
  // colour stages sent.
  tTEV s_State;
  // The mirror cannot be trusted: the next apply sends everything.
  bool s_bDirty = true;
  const tTEV* s_pLastTEV = nullptr;
  // The depth bias the last full apply used (0 when its depth test was off).
  uint32_t s_BiasZ = 0;
  GXBool s_ZCompLoc = GX_TRUE;
  // An 8×8 GX_TF_Z8 texture of zero texels: adding it with a bias adds the
  // bias alone to every pixel's depth.
  bool s_bInitBiasTex = true;
  GXTexObj s_BiasTexObj;
  alignas(32) uint8_t s_BiasTexData[64] = {};
};

tModuleState& Module() {
  static tModuleState s_Module;
  return s_Module;
}

}  // namespace

void QF3D_InitBiasTexture() {
  tModuleState& m = Module();
  if (!m.s_bInitBiasTex) return;
  GXInitTexObj(&m.s_BiasTexObj, m.s_BiasTexData, 8, 8, GX_TF_Z8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  m.s_bInitBiasTex = false;
}

tWIIBitmap* QF3D_GetDefaultTexture() { return static_cast<tWIIBitmap*>(QF3D_GetDefaultTextureAsset()); }

// ---------------------------------------------------------------------------
// Applying
// ---------------------------------------------------------------------------
void tTEV::SetDirty() {
  tModuleState& m = Module();
  m.s_pLastTEV = nullptr;
  m.s_bDirty = true;
  s_ChanMirror.m_Known = 0;
}

// Constant-initialised (zero: nothing known), so usable before main.
tTEV::tChanMirror tTEV::s_ChanMirror = {};

void tTEV::SendChanColour(GXChannelID Chan, int32_t Kind, GXColor Colour) {
  const int32_t Pair = Chan == GX_COLOR0A0 ? 0 : Chan == GX_COLOR1A1 ? 1 : -1;
  if (Pair >= 0) {
    s_ChanMirror.m_Colour[Pair][Kind] = PackColour(Colour);
    s_ChanMirror.m_Known |= 1u << (Pair * 2 + Kind);
  } else if (Chan == GX_COLOR0 || Chan == GX_ALPHA0 || Chan == GX_COLOR1 || Chan == GX_ALPHA1) {
    // Half of a pair changes: the pair's colour is no longer the one known.
    const int32_t Half = Chan == GX_COLOR0 || Chan == GX_ALPHA0 ? 0 : 1;
    s_ChanMirror.m_Known &= ~(1u << (Half * 2 + Kind));
  }
  if (Kind == 0)
    GXSetChanMatColor(Chan, Colour);
  else
    GXSetChanAmbColor(Chan, Colour);
}

void tTEV::SendPassChanColours(uint32_t Mat0, uint32_t Mat1, uint32_t Amb1) {
  const auto ToColour = [](uint32_t c) {
    return GXColor{static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                   static_cast<uint8_t>(c)};
  };
  SetChanMatColor(GX_COLOR0A0, ToColour(Mat0));
  SetChanMatColor(GX_COLOR1A1, ToColour(Mat1));
  SetChanAmbColor(GX_COLOR1A1, ToColour(Amb1));
}

void tTEV::LoadShaderMatrices(tWIIModel* pModel, tWIIMaterial* pMaterial, const msmatrix* pModelView) const {
  if (m_SpecularMatrixID != GX_IDENTITY) SetupSpecularShader(pModel, pMaterial);
  if (m_ReflectionMatrixID != GX_IDENTITY) SetupReflectionShader(pModelView);
}

void tTEV::Apply(uint32_t BiasZ, tWIIModel* pModel, tWIIMaterial* pMaterial, const msmatrix* pModelView) {
  tModuleState& m = Module();
  tTEV& s = m.s_State;
  // The bias is a 24-bit depth offset; higher bits would count as a bias
  // without loading one.
  BiasZ &= 0x00FFFFFFu;

  // The depth mode this draw uses: a model drawn always, or a material that
  // asks for it, draws without depth test (and so without bias).
  GXBool ZEnable = m_ZTest_Enable;
  GXBool ZWrite = m_ZTest_Write;
  if (pModel && pModel->FlagIsSet(tWIIModel::PLOTALWAYS)) ZEnable = GX_FALSE;
  if (pMaterial && (pMaterial->GetFlags() & tQFMaterial::FLAG_NOZTEST)) ZEnable = GX_FALSE;
  if (pModel && pModel->FlagIsSet(tWIIModel::NOZWRITE)) ZWrite = GX_FALSE;
  if (!ZEnable) BiasZ = 0;

  // Quick path: the pipeline already holds this set-up (with this draw's
  // depth mode and bias); only the per-draw matrices change.
  if (!m.s_bDirty && m.s_pLastTEV == this && !m_bModified && m.s_BiasZ == BiasZ && s.m_ZTest_Enable == ZEnable &&
      s.m_ZTest_Func == m_ZTest_Func && s.m_ZTest_Write == ZWrite) {
    LoadShaderMatrices(pModel, pMaterial, pModelView);
    return;
  }

  const bool bDirty = m.s_bDirty;
  const int32_t BiasExtra = BiasZ ? 1 : 0;

  // No indirect texturing unless an indirect stage says so.
  for (uint32_t i = 0; i < GX_MAX_TEVSTAGE; ++i) GXSetTevDirect(static_cast<GXTevStageID>(i));

  // Depth mode.
  if (bDirty || s.m_ZTest_Enable != ZEnable || s.m_ZTest_Func != m_ZTest_Func || s.m_ZTest_Write != ZWrite) {
    GXSetZMode(ZEnable, m_ZTest_Func, ZWrite);
    s.m_ZTest_Enable = ZEnable;
    s.m_ZTest_Func = m_ZTest_Func;
    s.m_ZTest_Write = ZWrite;
  }

  ApplySwapTablesAndKonstants(s, bDirty);
  ApplyTexturing(s, bDirty, BiasExtra);
  const int32_t NumColourStages = ApplyColourStages(s, bDirty, BiasExtra);
  ApplyDepthBias(BiasZ, NumColourStages, bDirty || m.s_BiasZ);
  ApplyAlphaTest(s, bDirty, BiasZ);
  ApplyBlendAndWriteMasks(s, bDirty);

  // Per-draw matrices.
  LoadShaderMatrices(pModel, pMaterial, pModelView);

  // The set-up is applied and current.
  m_bModified = false;
  m.s_bDirty = false;
  m.s_pLastTEV = this;
  m.s_BiasZ = BiasZ;
}

// Swap tables.  Table 0 is the identity in every set-up that does not add
// more, so a set-up with one table sends it only to an untrusted pipeline.
// Then the konstant colours.
void tTEV::ApplySwapTablesAndKonstants(tTEV& s, bool bDirty) const {
  if (bDirty || m_NumSwapTables >= 2) {
    for (int32_t i = 0; i < m_NumSwapTables; ++i) {
      if (bDirty || s.m_NumSwapTables != m_NumSwapTables || s.m_SwapTables[i] != m_SwapTables[i]) {
        m_SwapTables[i].Apply(static_cast<GXTevSwapSel>(i));
        s.m_SwapTables[i] = m_SwapTables[i];
      }
    }
    s.m_NumSwapTables = m_NumSwapTables;
  }
  for (int32_t i = 0; i < m_NumKonstants; ++i) {
    if (bDirty || !SameColour(s.m_Konstants[i], m_Konstants[i])) {
      GXSetTevKColor(static_cast<GXTevKColorID>(i), m_Konstants[i]);
      s.m_Konstants[i] = m_Konstants[i];
    }
  }
  s.m_NumKonstants = m_NumKonstants;
}

// Textures, each with the palette slot of its map; the coordinate
// generators (one more for a depth bias); the indirect stages and matrices.
void tTEV::ApplyTexturing(tTEV& s, bool bDirty, int32_t BiasExtra) const {
  for (int32_t i = 0; i < m_NumTextures; ++i) {
    tWIIBitmap* pTexture = m_pTextures[i] ? m_pTextures[i] : QF3D_GetDefaultTexture();
    if (pTexture) pTexture->UseTexture(static_cast<GXTexMapID>(i), static_cast<GXTlut>(i));
  }
  const int32_t NumTexGens = m_NumTexGens + BiasExtra;
  if (bDirty || s.m_NumTexGens != NumTexGens) GXSetNumTexGens(static_cast<uint8_t>(NumTexGens));
  s.m_NumTexGens = NumTexGens;
  for (int32_t i = 0; i < m_NumTexGens; ++i) m_TexGens[i].Apply(static_cast<GXTexCoordID>(i));
  if (bDirty || s.m_NumIndirectStages != m_NumIndirectStages)
    GXSetNumIndStages(static_cast<uint8_t>(m_NumIndirectStages));
  s.m_NumIndirectStages = m_NumIndirectStages;
  for (int32_t i = 0; i < m_NumIndirectStages; ++i) m_IndirectStages[i].Apply(static_cast<GXIndTexStageID>(i));
  for (int32_t i = 0; i < m_NumIndirectMatrices; ++i)
    m_IndirectMatrices[i].Apply(static_cast<GXIndTexMtxID>(GX_ITM_0 + i));
}

// Colour stages.  A set-up without stages passes the rasterised colour
// through stage 0, and says so in the stage count, so that no stage left by
// another set-up runs after it.  Answers the colour stages used.
int32_t tTEV::ApplyColourStages(tTEV& s, bool bDirty, int32_t BiasExtra) const {
  const int32_t NumColourStages = m_NumStages > 0 ? m_NumStages : 1;
  const int32_t NumTevStages = NumColourStages + BiasExtra;
  if (bDirty || s.m_NumStages != NumTevStages) GXSetNumTevStages(static_cast<uint8_t>(NumTevStages));
  s.m_NumStages = NumTevStages;
  if (m_NumStages > 0) {
    for (int32_t i = 0; i < m_NumStages; ++i) m_Stages[i].Apply();
  } else {
    const tStage PassThrough;  // stage 0, reset: GX_PASSCLR of the rasterised colour
    PassThrough.Apply();
  }
  return NumColourStages;
}

// Depth bias: a zero z texture on the map, coordinate and stage after the
// set-up's own, added with the bias to every pixel's depth.  Without a bias
// the z texture is switched off when the pipeline may still have one.
void tTEV::ApplyDepthBias(uint32_t BiasZ, int32_t NumColourStages, bool bMayHaveBias) const {
  if (BiasZ) {
    QF3D_InitBiasTexture();
    const GXTexMapID Map = static_cast<GXTexMapID>(m_NumTextures);
    const GXTexCoordID Coord = static_cast<GXTexCoordID>(m_NumTexGens);
    GXLoadTexObj(&Module().s_BiasTexObj, Map);
    GXSetZTexture(GX_ZT_ADD, GX_TF_Z8, BiasZ);
    GXSetTexCoordGen2(Coord, GX_TG_MTX2x4, GX_TG_POS, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    tStage Bias;
    Bias.m_StageID = static_cast<GXTevStageID>(NumColourStages);
    Bias.Reset();
    Bias.SetTevOrder(Coord, Map, GX_COLOR_NULL);
    Bias.Apply();
  } else if (bMayHaveBias) {
    GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z8, 0);
  }
}

// The alpha test; a bias or an alpha test that can reject pixels needs the
// depth compare after texturing.
void tTEV::ApplyAlphaTest(tTEV& s, bool bDirty, uint32_t BiasZ) const {
  if (bDirty || s.m_bAlphaTest != m_bAlphaTest || s.m_AlphaTest_Comp0 != m_AlphaTest_Comp0 ||
      s.m_AlphaTest_Ref0 != m_AlphaTest_Ref0 || s.m_AlphaTest_Op != m_AlphaTest_Op ||
      s.m_AlphaTest_Comp1 != m_AlphaTest_Comp1 || s.m_AlphaTest_Ref1 != m_AlphaTest_Ref1) {
    GXSetAlphaCompare(m_AlphaTest_Comp0, m_AlphaTest_Ref0, m_AlphaTest_Op, m_AlphaTest_Comp1, m_AlphaTest_Ref1);
    s.m_bAlphaTest = m_bAlphaTest;
    s.m_AlphaTest_Comp0 = m_AlphaTest_Comp0;
    s.m_AlphaTest_Ref0 = m_AlphaTest_Ref0;
    s.m_AlphaTest_Op = m_AlphaTest_Op;
    s.m_AlphaTest_Comp1 = m_AlphaTest_Comp1;
    s.m_AlphaTest_Ref1 = m_AlphaTest_Ref1;
  }
  tModuleState& m = Module();
  const GXBool ZCompBeforeTex = (BiasZ || m_bAlphaTest) ? GX_FALSE : GX_TRUE;
  if (bDirty || m.s_ZCompLoc != ZCompBeforeTex) {
    GXSetZCompLoc(ZCompBeforeTex);
    m.s_ZCompLoc = ZCompBeforeTex;
  }
}

// Blending (only the fields the type uses count as changes), then the
// colour, alpha and destination-alpha write masks.
void tTEV::ApplyBlendAndWriteMasks(tTEV& s, bool bDirty) const {
  bool bSendBlend = bDirty;
  if (!bSendBlend) {
    const bool bTypeDiffers = s.m_BlendType != m_BlendType;
    switch (m_BlendType) {
      case GX_BM_NONE:
      case GX_BM_SUBTRACT:
        bSendBlend = bTypeDiffers;
        break;
      case GX_BM_BLEND:
        bSendBlend =
            bTypeDiffers || s.m_BlendSrcFactor != m_BlendSrcFactor || s.m_BlendDstFactor != m_BlendDstFactor;
        break;
      case GX_BM_LOGIC:
        bSendBlend = bTypeDiffers || s.m_BlendLogicOp != m_BlendLogicOp;
        break;
      default:
        break;
    }
  }
  if (bSendBlend) {
    GXSetBlendMode(m_BlendType, m_BlendSrcFactor, m_BlendDstFactor, m_BlendLogicOp);
    s.m_BlendType = m_BlendType;
    s.m_BlendSrcFactor = m_BlendSrcFactor;
    s.m_BlendDstFactor = m_BlendDstFactor;
    s.m_BlendLogicOp = m_BlendLogicOp;
  }
  if (bDirty || s.m_ColourUpdate != m_ColourUpdate) {
    GXSetColorUpdate(m_ColourUpdate);
    s.m_ColourUpdate = m_ColourUpdate;
  }
  if (bDirty || s.m_AlphaUpdate != m_AlphaUpdate) {
    GXSetAlphaUpdate(m_AlphaUpdate);
    s.m_AlphaUpdate = m_AlphaUpdate;
  }
  if (bDirty || s.m_DstAlpha_Enable != m_DstAlpha_Enable || s.m_DstAlpha_Value != m_DstAlpha_Value) {
    GXSetDstAlpha(m_DstAlpha_Enable, m_DstAlpha_Value);
    s.m_DstAlpha_Enable = m_DstAlpha_Enable;
    s.m_DstAlpha_Value = m_DstAlpha_Value;
  }
}

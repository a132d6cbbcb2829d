// The console's bloom and depth-of-field set-ups, built at start-up.
#include "QFPostProcess/MSPostProcess.h"

#include "QF3D/TEV.h"
#include "QFDebug/QFDebug.h"

namespace {

// Built on first use, so that nothing depends on the order of static
// initialisation across files.
struct tSetUps {
  tTEV m_BloomRead;
  tTEV m_BloomWrite;
  tTEV m_BloomPlot;
  tTEV m_DOF;
};

tSetUps& SetUps() {
  static tSetUps s_SetUps;
  return s_SetUps;
}

// The bloom write's share of each of its eight samples: int(255 × 0.85 / 4).
constexpr uint8_t kBloomWriteKonstant = static_cast<uint8_t>(255.0 * 0.85 / MSPOSTPROCESS_BLOOM_ITERATIONS);
static_assert(kBloomWriteKonstant == 54, "the bloom write's konstant");

// Texture coordinate Coord from vertex texture coordinate Source through
// texture matrix Matrix (GX_IDENTITY: none).
GXTexCoordID AddCoord(tTEV& rTev, int32_t Source, uint32_t Matrix) {
  return rTev.AddTexCoordGen(GX_TG_MTX2x4, static_cast<GXTexGenSrc>(GX_TG_TEX0 + Source), Matrix, GX_FALSE,
                             GX_PTIDENTITY);
}

// Alpha 0 into the stage's output register.
void ZeroAlpha(tTEV::tStage& rStage, GXTevRegID Out) {
  rStage.SetTevAlphaIn(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
  rStage.SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, Out);
}

// Colour = (texture − konstant colour K0) × 2, clamped; alpha 0.  The
// konstant is the threshold, set by whoever applies the set-up.
void BuildBloomRead(tTEV& rTev) {
  const GXTexMapID Map = rTev.AddTexture(nullptr);
  const GXTexCoordID Coord = AddCoord(rTev, 0, GX_IDENTITY);
  GXTevKColorSel Threshold = GX_TEV_KCSEL_K0;
  rTev.AddKonstant32(GXColor{0, 0, 0, 0}, &Threshold, nullptr, false);
  tTEV::tStage* pStage = rTev.AddStage();
  pStage->SetTevOrder(Coord, Map, GX_COLOR_NULL);
  pStage->SetTevKColorSel(Threshold);
  // d − ((1 − c) a + c b) with a = K, c = 0: texture − K.
  pStage->SetTevColorIn(GX_CC_KONST, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
  pStage->SetTevColorOp(GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
  ZeroAlpha(*pStage, GX_TEVPREV);
  rTev.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
}

// Colour = T(c0) + k T(c1) + … + k T(c7), clamped; alpha = k.
void BuildBloomWrite(tTEV& rTev) {
  const GXTexMapID Map = rTev.AddTexture(nullptr);
  GXTexCoordID Coords[8];
  for (int32_t i = 0; i < 8; ++i) Coords[i] = AddCoord(rTev, i, GX_IDENTITY);
  GXTevKColorSel KColour = GX_TEV_KCSEL_1;
  GXTevKAlphaSel KAlpha = GX_TEV_KASEL_1;
  rTev.AddKonstant8(kBloomWriteKonstant, &KColour, &KAlpha);
  for (int32_t i = 0; i < 8; ++i) {
    tTEV::tStage* pStage = rTev.AddStage();
    pStage->SetTevOrder(Coords[i], Map, GX_COLOR_NULL);
    pStage->SetTevKColorSel(KColour);
    pStage->SetTevKAlphaSel(KAlpha);
    if (i == 0)
      pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    else
      pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_CPREV);
    pStage->SetTevColorOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    pStage->SetTevAlphaIn(GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    pStage->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  }
  rTev.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
  rTev.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
}

// Texture × rasterised colour and alpha, added by source alpha.
void BuildBloomPlot(tTEV& rTev) {
  const GXTexMapID Map = rTev.AddTexture(nullptr);
  const GXTexCoordID Coord = AddCoord(rTev, 0, GX_IDENTITY);
  tTEV::tStage* pStage = rTev.AddStage();
  pStage->SetTevOrder(Coord, Map, GX_COLOR0A0);
  pStage->SetTevOp(GX_MODULATE);
  rTev.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_CLEAR);
  rTev.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
}

// Register 0 = T0 (offset by T1), register 1 = T2, register 2 = the mean of
// four samples of T3; result = register 1 blended towards register 2 by
// register 0.
void BuildDOF(tTEV& rTev) {
  GXTexMapID Maps[4];
  for (GXTexMapID& rMap : Maps) rMap = rTev.AddTexture(nullptr);
  GXTexCoordID Coords[7];
  for (int32_t i = 0; i < 3; ++i) Coords[i] = AddCoord(rTev, i, GX_IDENTITY);
  for (int32_t i = 0; i < 4; ++i) Coords[3 + i] = AddCoord(rTev, 3, GX_TEXMTX0 + 3 * static_cast<uint32_t>(i));

  tTEV::tIndirectStage* pIndirect = rTev.AddIndirectStage();
  if (pIndirect) {
    pIndirect->SetIndTexOrder(Coords[1], Maps[1]);
    pIndirect->SetIndTexCoordScale(GX_ITS_1, GX_ITS_1);
    pIndirect->SetTevIndirect(GX_TEVSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_OFF, GX_ITW_OFF, GX_FALSE, GX_FALSE,
                              GX_ITBA_OFF);
  }
  // Its matrix is set by whoever applies the set-up.
  rTev.AddIndirectMatrix();

  struct tRead {
    GXTexCoordID m_Coord;
    GXTexMapID m_Map;
    GXTevRegID m_Out;
  };
  const tRead Reads[2] = {{Coords[0], Maps[0], GX_TEVREG0}, {Coords[2], Maps[2], GX_TEVREG1}};
  for (const tRead& r : Reads) {
    tTEV::tStage* pStage = rTev.AddStage();
    pStage->SetTevOrder(r.m_Coord, r.m_Map, GX_COLOR_NULL);
    pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    pStage->SetTevColorOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, r.m_Out);
    ZeroAlpha(*pStage, r.m_Out);
  }
  for (int32_t i = 0; i < 4; ++i) {
    tTEV::tStage* pStage = rTev.AddStage();
    pStage->SetTevOrder(Coords[3 + i], Maps[3], GX_COLOR_NULL);
    pStage->SetTevKColorSel(GX_TEV_KCSEL_1_4);
    pStage->SetTevColorIn(GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, i == 0 ? GX_CC_ZERO : GX_CC_C2);
    pStage->SetTevColorOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVREG2);
    ZeroAlpha(*pStage, GX_TEVREG2);
  }
  tTEV::tStage* pBlend = rTev.AddStage();
  pBlend->SetTevOrder(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
  // (1 − c) a + c b: register 1 towards register 2 by register 0.
  pBlend->SetTevColorIn(GX_CC_C1, GX_CC_C2, GX_CC_C0, GX_CC_ZERO);
  pBlend->SetTevColorOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
  ZeroAlpha(*pBlend, GX_TEVPREV);
  rTev.SetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
}

}  // namespace

void MSPostProcess_Initialise() {
  tSetUps& r = SetUps();
  struct tBuild {
    tTEV* m_pTev;
    void (*m_pFn)(tTEV&);
  };
  const tBuild Builds[] = {{&r.m_BloomRead, BuildBloomRead},
                           {&r.m_BloomWrite, BuildBloomWrite},
                           {&r.m_BloomPlot, BuildBloomPlot},
                           {&r.m_DOF, BuildDOF}};
  for (const tBuild& b : Builds) {
    b.m_pTev->Reset();
    b.m_pFn(*b.m_pTev);
  }
}

const tTEV& MSPostProcess_GetBloomRead() { return SetUps().m_BloomRead; }
const tTEV& MSPostProcess_GetBloomWrite() { return SetUps().m_BloomWrite; }
const tTEV& MSPostProcess_GetBloomPlot() { return SetUps().m_BloomPlot; }
const tTEV& MSPostProcess_GetDepthOfField() { return SetUps().m_DOF; }

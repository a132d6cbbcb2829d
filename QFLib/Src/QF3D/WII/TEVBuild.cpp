// The pixel-pipeline set-up's building: stages, generators, swap tables,
// indirect stages and matrices, the set-up's own modes and its arrays.
#include "QF3D/TEV.h"

#include <cstring>

#include "QF3DInternal.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "TEVInternal.h"

// ---------------------------------------------------------------------------
// Stages
// ---------------------------------------------------------------------------
tTEV::tStage::tStage() : m_StageID(GX_TEVSTAGE0) { Reset(); }

// Every preset fills the inputs of the hardware formula d + (1 - c) * a + c * b, separately for
// colour and alpha. It replaces inputs and operations alike, so SetTevColorIn, SetTevColorOp and
// their alpha twins must come after it to have a lasting effect.
void tTEV::tStage::SetTevOp(GXTevMode Mode) {
  switch (Mode) {
    // With a and d zero only c * b is left, previous times texture: a previous value of 0.5 and a
    // texel of 0.5 give 0.25.
    case GX_MODULATE:
      m_ColorIn = {GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO};
      m_AlphaIn = {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO};
      break;
    // The texture's alpha mixes from the previous colour (alpha 0) to the texel (alpha 1). With c
    // zero, the alpha formula passes the previous alpha through unchanged.
    case GX_DECAL:
      m_ColorIn = {GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO};
      m_AlphaIn = {GX_CA_APREV, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO};
      break;
    // The texel acts as the mixing weight between the previous colour and white: previous 0.2 and
    // texel 0.5 give 0.5 * 0.2 + 0.5 * 1 = 0.6. Alpha is multiplied as in GX_MODULATE.
    case GX_BLEND:
      m_ColorIn = {GX_CC_CPREV, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO};
      m_AlphaIn = {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO};
      break;
    case GX_REPLACE:
      m_ColorIn = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC};
      m_AlphaIn = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA};
      break;
    case GX_PASSCLR:
      m_ColorIn = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV};
      m_AlphaIn = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV};
      break;
    // An unknown mode leaves the stage exactly as it was, operations included.
    default:
      return;
  }
  // Plain addition without bias or scaling, clamped, into GX_TEVPREV. That register is what the
  // following stage reads as GX_CC_CPREV and GX_CA_APREV, so it links the stages into a chain.
  m_ColorOp = {GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV};
  m_AlphaOp = m_ColorOp;
  // Stage 0 has no previous stage: it reads the rasterised colour.
  if (m_StageID == GX_TEVSTAGE0) {
    // The swap happens when the mode is set, not when it is sent, so m_StageID must be right
    // beforehand. Checking for GX_CC_CPREV is enough here, because no preset above uses
    // GX_CC_APREV as a colour input.
    for (uint8_t* p : {&m_ColorIn.a, &m_ColorIn.b, &m_ColorIn.c, &m_ColorIn.d})
      if (*p == GX_CC_CPREV) *p = GX_CC_RASC;
    for (uint8_t* p : {&m_AlphaIn.a, &m_AlphaIn.b, &m_AlphaIn.c, &m_AlphaIn.d})
      if (*p == GX_CA_APREV) *p = GX_CA_RASA;
  }
}

// Takes the inputs in the hardware's order a, b, c, d and applies the same stage 0 rule as
// SetTevOp. The operation stays as it was.
void tTEV::tStage::SetTevColorIn(GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d) {
  m_ColorIn = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
  if (m_StageID != GX_TEVSTAGE0) return;
  for (uint8_t* p : {&m_ColorIn.a, &m_ColorIn.b, &m_ColorIn.c, &m_ColorIn.d}) {
    // A caller may feed the previous alpha into the colour formula, so both previous inputs need
    // their rasterised counterpart on stage 0.
    if (*p == GX_CC_CPREV)
      *p = GX_CC_RASC;
    else if (*p == GX_CC_APREV)
      *p = GX_CC_RASA;
  }
}

// Alpha inputs can name only the previous alpha, not the previous colour, so a single replacement
// covers stage 0.
void tTEV::tStage::SetTevAlphaIn(GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
  m_AlphaIn = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
  if (m_StageID != GX_TEVSTAGE0) return;
  for (uint8_t* p : {&m_AlphaIn.a, &m_AlphaIn.b, &m_AlphaIn.c, &m_AlphaIn.d})
    if (*p == GX_CA_APREV) *p = GX_CA_RASA;
}

// Output to a register other than GX_TEVPREV leaves the running result alone: the next stage's
// previous inputs then still hold what an earlier stage wrote.
void tTEV::tStage::SetTevColorOp(GXTevOp Op, GXTevBias Bias, GXTevScale Scale, GXBool Clamp, GXTevRegID OutReg) {
  m_ColorOp = {static_cast<uint8_t>(Op), static_cast<uint8_t>(Bias), static_cast<uint8_t>(Scale), Clamp,
               static_cast<uint8_t>(OutReg)};
}

void tTEV::tStage::SetTevAlphaOp(GXTevOp Op, GXTevBias Bias, GXTevScale Scale, GXBool Clamp, GXTevRegID OutReg) {
  m_AlphaOp = {static_cast<uint8_t>(Op), static_cast<uint8_t>(Bias), static_cast<uint8_t>(Scale), Clamp,
               static_cast<uint8_t>(OutReg)};
}

// GX_TEXCOORD_NULL with GX_TEXMAP_NULL makes a stage without texture, and GX_COLOR_NULL one
// without rasterised colour, as the depth-bias stage uses.
void tTEV::tStage::SetTevOrder(GXTexCoordID Coord, GXTexMapID Map, GXChannelID Color) {
  m_TexCoord = Coord;
  m_TexMap = Map;
  m_ColourChannel = Color;
}

// Keeps m_StageID and depends on it: SetTevOp picks rasterised or previous inputs from it. Assign
// the ID first and reset afterwards, as the set-up's constructor and ApplyDepthBias do.
void tTEV::tStage::Reset() {
  m_TevKColorSel = GX_TEV_KCSEL_8_8;
  m_TevKAlphaSel = GX_TEV_KASEL_8_8;
  SetTevOrder(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  m_Swap_Ras = GX_TEV_SWAP0;
  m_Swap_Tex = GX_TEV_SWAP0;
  // On stage 0 this passes the rasterised colour, on a later stage the previous result, so a
  // freshly reset stage does not alter the picture.
  SetTevOp(GX_PASSCLR);
}

// Sends the complete stage without comparing it with the mirror, since the mirror tracks only the
// number of stages. The selectors are held as bytes and are cast back to their GX types here.
void tTEV::tStage::Apply() const {
  GXSetTevColorIn(m_StageID, static_cast<GXTevColorArg>(m_ColorIn.a), static_cast<GXTevColorArg>(m_ColorIn.b),
                  static_cast<GXTevColorArg>(m_ColorIn.c), static_cast<GXTevColorArg>(m_ColorIn.d));
  GXSetTevAlphaIn(m_StageID, static_cast<GXTevAlphaArg>(m_AlphaIn.a), static_cast<GXTevAlphaArg>(m_AlphaIn.b),
                  static_cast<GXTevAlphaArg>(m_AlphaIn.c), static_cast<GXTevAlphaArg>(m_AlphaIn.d));
  GXSetTevColorOp(m_StageID, static_cast<GXTevOp>(m_ColorOp.m_Op), static_cast<GXTevBias>(m_ColorOp.m_Bias),
                  static_cast<GXTevScale>(m_ColorOp.m_Scale), m_ColorOp.m_Clamp,
                  static_cast<GXTevRegID>(m_ColorOp.m_Reg));
  GXSetTevAlphaOp(m_StageID, static_cast<GXTevOp>(m_AlphaOp.m_Op), static_cast<GXTevBias>(m_AlphaOp.m_Bias),
                  static_cast<GXTevScale>(m_AlphaOp.m_Scale), m_AlphaOp.m_Clamp,
                  static_cast<GXTevRegID>(m_AlphaOp.m_Reg));
  GXSetTevOrder(m_StageID, m_TexCoord, m_TexMap, m_ColourChannel);
  GXSetTevSwapMode(m_StageID, m_Swap_Ras, m_Swap_Tex);
  GXSetTevKColorSel(m_StageID, m_TevKColorSel);
  GXSetTevKAlphaSel(m_StageID, m_TevKAlphaSel);
}

// ---------------------------------------------------------------------------
// Generators, swap tables, indirect stages and matrices
// ---------------------------------------------------------------------------
tTEV::tTexGen::tTexGen()
    : m_Func(GX_TG_MTX2x4), m_SrcParam(GX_TG_TEX0), m_MtxID(GX_IDENTITY), m_Normalise(GX_FALSE),
      m_PTMtxID(GX_PTIDENTITY) {}

// The matrix IDs arrive as plain integers, so a caller can compute them, and are converted without
// a range check.
void tTEV::tTexGen::SetParams(GXTexGenType Func, GXTexGenSrc SrcParam, uint32_t MtxID, GXBool Normalise,
                              uint32_t PTMtxID) {
  m_Func = Func;
  m_SrcParam = SrcParam;
  m_MtxID = static_cast<GXTexMtx>(MtxID);
  m_Normalise = Normalise;
  m_PTMtxID = static_cast<GXPTTexMtx>(PTMtxID);
}

// The generator does not know its own coordinate: tTEV::ApplyTexturing passes its array position.
// Moving a generator in the array therefore changes the coordinate it produces, which is why
// SortTexCoordGens has to re-point its users.
void tTEV::tTexGen::Apply(GXTexCoordID DstCoord) const {
  GXSetTexCoordGen2(DstCoord, m_Func, m_SrcParam, m_MtxID, m_Normalise, m_PTMtxID);
}

void tTEV::tSwapTable::SetParams(GXTevColorChan Red, GXTevColorChan Green, GXTevColorChan Blue,
                                 GXTevColorChan Alpha) {
  m_Red = Red;
  m_Green = Green;
  m_Blue = Blue;
  m_Alpha = Alpha;
}

// Identity: each channel reads itself. Table 0 of a reset set-up has the same contents.
void tTEV::tSwapTable::Reset() { SetParams(GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA); }

void tTEV::tSwapTable::Apply(GXTevSwapSel TableID) const {
  GXSetTevSwapModeTable(TableID, m_Red, m_Green, m_Blue, m_Alpha);
}

// Lets ApplySwapTablesAndKonstants skip a table that the mirror already holds; one differing
// channel is enough to send it again.
bool tTEV::tSwapTable::operator!=(const tSwapTable& rOther) const {
  return m_Red != rOther.m_Red || m_Green != rOther.m_Green || m_Blue != rOther.m_Blue || m_Alpha != rOther.m_Alpha;
}

// Chooses the colour stage whose texture lookup gets displaced and how. Until it is called after a
// Reset, Apply binds the indirect stage to no colour stage.
void tTEV::tIndirectStage::SetTevIndirect(GXTevStageID TevStage, GXIndTexFormat Format, GXIndTexBiasSel BiasSel,
                                          GXIndTexMtxID MatrixSel, GXIndTexWrap WrapS, GXIndTexWrap WrapT,
                                          GXBool AddPrev, GXBool UTCLod, GXIndTexAlphaSel AlphaSel) {
  m_TevStage = TevStage;
  m_Format = Format;
  m_Bias = BiasSel;
  m_IndTexMtx = MatrixSel;
  m_WrapS = WrapS;
  m_WrapT = WrapT;
  m_AddPrev = AddPrev;
  m_UTC_LOD = UTCLod;
  m_AlphaSel = AlphaSel;
}

void tTEV::tIndirectStage::SetIndTexOrder(GXTexCoordID Coord, GXTexMapID Map) {
  m_TexCoord = Coord;
  m_TexMap = Map;
}

void tTEV::tIndirectStage::SetIndTexCoordScale(GXIndTexScale ScaleS, GXIndTexScale ScaleT) {
  m_ScaleS = ScaleS;
  m_ScaleT = ScaleT;
}

// Neutral values: no texture, unscaled coordinates, no matrix, no wrapping.
void tTEV::tIndirectStage::Reset() {
  m_TexCoord = GX_TEXCOORD_NULL;
  m_TexMap = GX_TEXMAP_NULL;
  m_ScaleS = GX_ITS_1;
  m_ScaleT = GX_ITS_1;
  // One past the last real stage, used as the mark for "no colour stage chosen" that Apply tests.
  m_TevStage = GX_MAX_TEVSTAGE;
  m_IndTexMtx = GX_ITM_OFF;
  m_Format = GX_ITF_8;
  m_Bias = GX_ITB_NONE;
  m_WrapS = GX_ITW_OFF;
  m_WrapT = GX_ITW_OFF;
  m_AddPrev = GX_FALSE;
  m_UTC_LOD = GX_FALSE;
  m_AlphaSel = GX_ITBA_OFF;
}

// The lookup's order and scale are always sent, while the link to a colour stage is sent only if
// one was chosen. tTEV::Apply has set all colour stages to direct before this runs; in the reverse
// order that loop would wipe out the link.
void tTEV::tIndirectStage::Apply(GXIndTexStageID StageID) const {
  GXSetIndTexOrder(StageID, m_TexCoord, m_TexMap);
  GXSetIndTexCoordScale(StageID, m_ScaleS, m_ScaleT);
  if (m_TevStage != GX_MAX_TEVSTAGE)
    GXSetTevIndirect(m_TevStage, StageID, m_Format, m_Bias, m_IndTexMtx, m_WrapS, m_WrapT, m_AddPrev, m_UTC_LOD,
                     m_AlphaSel);
}

// A null matrix keeps the stored one and changes only the exponent.
void tTEV::tIndirectMatrix::SetParams(const float pOffsetMtx[2][3], int8_t ScaleExp) {
  // The size comes from the member, because the parameter is only a pointer: 2 * 3 floats, 24
  // bytes.
  if (pOffsetMtx) std::memcpy(m_OffsetMtx, pOffsetMtx, sizeof m_OffsetMtx);
  m_ScaleExp = ScaleExp;
}

// The hardware multiplies the matrix by 2 to the power of ScaleExp. Its entries must stay below 1
// in magnitude, so the identity is written as 0.5 with exponent 1: 0.5 * 2 = 1.
void tTEV::tIndirectMatrix::Reset() {
  const float Half[2][3] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
  SetParams(Half, 1);
}

void tTEV::tIndirectMatrix::Apply(GXIndTexMtxID MatrixID) const { GXSetIndTexMtx(MatrixID, m_OffsetMtx, m_ScaleExp); }

// ---------------------------------------------------------------------------
// The set-up
// ---------------------------------------------------------------------------
tTEV::tTEV() {
  // The stages' own constructor reset each of them as stage 0, reading the rasterised colour.
  // Resetting again once the real ID is in place makes stages 1 and up read the previous stage.
  // The IDs then match the array positions, which AddStage relies on.
  for (int32_t i = 0; i < MAX_STAGES; ++i) {
    m_Stages[i].m_StageID = static_cast<GXTevStageID>(i);
    m_Stages[i].Reset();
  }
  // Reset only sets the texture count to zero and does not touch the pointers, so they get their
  // first value here.
  for (tWIIBitmap*& p : m_pTextures) p = nullptr;
  // Without the bias texture, which ApplyDepthBias sets up on demand anyway.
  Reset(false);
}

// Marking the mirror dirty after the release stops a later Apply from taking its quick path, which
// would not load any textures again.
void tTEV::Shutdown() {
  QF3D_ReleaseDefaultTextures();
  SetDirty();
}
void tTEV::SetTextureMtx(uint32_t ID, GXTexMtxType Type, const msmatrix* pMtx) {
  QFASSERT_POINTER(pMtx);
  // Also guards the load when the assertion lets execution continue.
  if (!QFDebug_IsValidPointer(pMtx)) return;
  GXLoadTexMtxImm(pMtx->m, ID, Type);
}

// Returns to an opaque, depth-tested set-up without textures, generators or stages; applied like
// that, it draws the rasterised colour. Full additionally prepares the bias texture.
void tTEV::Reset(bool Full) {
  if (Full) QF3D_InitBiasTexture();
  m_BlendType = GX_BM_NONE;
  m_BlendSrcFactor = GX_BL_ONE;
  m_BlendDstFactor = GX_BL_ZERO;
  m_BlendLogicOp = GX_LO_CLEAR;
  m_ColourUpdate = GX_TRUE;
  m_AlphaUpdate = GX_FALSE;
  m_DstAlpha_Enable = GX_FALSE;
  m_DstAlpha_Value = 0;
  m_ZTest_Enable = GX_TRUE;
  m_ZTest_Func = GX_LEQUAL;
  m_ZTest_Write = GX_TRUE;
  // Must agree with the comparisons below: two GX_ALWAYS joined by AND reject nothing, so the
  // depth compare may stay before texturing.
  m_bAlphaTest = false;
  m_AlphaTest_Comp0 = GX_ALWAYS;
  m_AlphaTest_Ref0 = 0;
  m_AlphaTest_Op = GX_AOP_AND;
  m_AlphaTest_Comp1 = GX_ALWAYS;
  m_AlphaTest_Ref1 = 0;
  // GX_IDENTITY stands for "not used" in both IDs, and LoadShaderMatrices then skips the matrix.
  m_SpecularMatrixID = GX_IDENTITY;
  m_ReflectionMatrixID = GX_IDENTITY;
  // Only the counts go back to zero. Old array entries remain but are out of reach of the getters,
  // and the Add methods overwrite or reset an entry before handing it out.
  m_NumSwapTables = 0;
  m_NumTextures = 0;
  m_NumTexGens = 0;
  m_NumStages = 0;
  m_NumIndirectStages = 0;
  m_NumIndirectMatrices = 0;
  ClearKonstants();
  m_bModified = true;
  // Must follow the clearing of m_NumSwapTables so that the identity lands in table 0, where
  // ApplySwapTablesAndKonstants expects it. The next table a caller adds gets index 1.
  AddSwapTable(GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
}

// Marks the set-up modified even if nothing changes. That costs the quick path once, but
// ApplyBlendAndWriteMasks still compares with the mirror before it sends the blend mode.
void tTEV::SetBlendMode(GXBlendMode Type, GXBlendFactor SrcFactor, GXBlendFactor DstFactor, GXLogicOp LogicOp) {
  m_BlendType = Type;
  m_BlendSrcFactor = SrcFactor;
  m_BlendDstFactor = DstFactor;
  m_BlendLogicOp = LogicOp;
  m_bModified = true;
}

void tTEV::SetColourUpdate(GXBool Update) {
  // Returning early for an equal value keeps m_bModified clear, so a repeated call does not force
  // a full apply. The setters below do the same.
  if (m_ColourUpdate == Update) return;
  m_ColourUpdate = Update;
  m_bModified = true;
}

void tTEV::SetAlphaUpdate(GXBool Update) {
  if (m_AlphaUpdate == Update) return;
  m_AlphaUpdate = Update;
  m_bModified = true;
}

void tTEV::SetDstAlpha(GXBool Enable, uint8_t Value) {
  if (m_DstAlpha_Enable == Enable && m_DstAlpha_Value == Value) return;
  m_DstAlpha_Enable = Enable;
  m_DstAlpha_Value = Value;
  m_bModified = true;
}

// Holds the set-up's own wish. Apply may switch test or writing off for a single draw because of
// model or material flags, and does so in local copies, leaving these fields alone.
void tTEV::SetZMode(GXBool Enable, GXCompare CompareFn, GXBool Write) {
  if (m_ZTest_Enable == Enable && m_ZTest_Func == CompareFn && m_ZTest_Write == Write) return;
  m_ZTest_Enable = Enable;
  m_ZTest_Func = CompareFn;
  m_ZTest_Write = Write;
  m_bModified = true;
}

// Stores the comparisons and works out whether they can reject pixels. GX_GREATER with GX_ALWAYS
// is inactive under OR, as the second always passes, but active under AND, where the first
// decides.
void tTEV::SetAlphaCompare(GXCompare Comp0, uint8_t Ref0, GXAlphaOp Op, GXCompare Comp1, uint8_t Ref1) {
  // With OR a comparison that always passes lets every pixel through; with
  // the other operations only two such comparisons do.
  const bool bActive =
      Op == GX_AOP_OR ? (Comp0 != GX_ALWAYS && Comp1 != GX_ALWAYS) : !(Comp0 == GX_ALWAYS && Comp1 == GX_ALWAYS);
  if (m_AlphaTest_Comp0 == Comp0 && m_AlphaTest_Ref0 == Ref0 && m_AlphaTest_Op == Op && m_AlphaTest_Comp1 == Comp1 &&
      m_AlphaTest_Ref1 == Ref1 && m_bAlphaTest == bActive)
    return;
  m_AlphaTest_Comp0 = Comp0;
  m_AlphaTest_Ref0 = Ref0;
  m_AlphaTest_Op = Op;
  m_AlphaTest_Comp1 = Comp1;
  m_AlphaTest_Ref1 = Ref1;
  // ApplyAlphaTest reads this flag to move the depth compare behind texturing; otherwise a
  // rejected pixel could already have written its depth.
  m_bAlphaTest = bActive;
  m_bModified = true;
}

// ---------------------------------------------------------------------------
// Arrays
// ---------------------------------------------------------------------------
int32_t tTEV::AddSwapTable(GXTevColorChan Red, GXTevColorChan Green, GXTevColorChan Blue, GXTevColorChan Alpha) {
  QFASSERTL(m_NumSwapTables < MAX_SWAPTABLES, ASSERT_CONDITION, "m_NumSwapTables < MAX_SWAPTABLES");
  // A full array yields -1 and leaves the set-up unchanged.
  if (m_NumSwapTables >= MAX_SWAPTABLES) return -1;
  m_SwapTables[m_NumSwapTables].SetParams(Red, Green, Blue, Alpha);
  m_bModified = true;
  // The old count is the index of the table just filled, and serves as its GXTevSwapSel when
  // applied.
  return m_NumSwapTables++;
}

// The limit is the number of tables added, not the array's size, so an entry left from before a
// Reset gives null.
tTEV::tSwapTable* tTEV::GetSwapTable(int32_t iTable) {
  const bool bValid = iTable >= 0 && iTable < m_NumSwapTables;
  QFASSERTL(bValid, ASSERT_CONDITION, "iTable >= 0 && iTable < m_NumSwapTables");
  return bValid ? &m_SwapTables[iTable] : nullptr;
}

// The returned map is the slot's index; ApplyTexturing loads the texture to that map and uses the
// palette slot of the same number. A null texture is accepted, and a full array answers
// GX_TEXMAP_NULL.
GXTexMapID tTEV::AddTexture(tWIIBitmap* pTexture) {
  QFASSERTL(m_NumTextures < MAX_TEXTURES, ASSERT_CONDITION, "m_NumTextures < MAX_TEXTURES");
  if (m_NumTextures >= MAX_TEXTURES) return GX_TEXMAP_NULL;
  m_pTextures[m_NumTextures] = pTexture;
  m_bModified = true;
  return static_cast<GXTexMapID>(m_NumTextures++);
}

// Null can mean a bad index or a slot that holds no texture of its own.
tWIIBitmap* tTEV::GetTexture(int32_t iTexture) const {
  const bool bValid = iTexture >= 0 && iTexture < m_NumTextures;
  QFASSERTL(bValid, ASSERT_CONDITION, "iTexture >= 0 && iTexture < m_NumTextures");
  return bValid ? m_pTextures[iTexture] : nullptr;
}

// Replaces the texture of an existing slot and never adds one, so maps already handed to stages
// stay valid.
void tTEV::SetTexture(int32_t iTexture, tWIIBitmap* pTexture) {
  QFASSERTL(iTexture >= 0, ASSERT_CONDITION, "iTexture >= 0");
  QFASSERTL(iTexture < m_NumTextures, ASSERT_CONDITION, "iTexture < m_NumTextures");
  QFASSERTL(pTexture != nullptr, ASSERT_CONDITION, "pTexture");
  if (iTexture < 0 || iTexture >= m_NumTextures) return;
  if (m_pTextures[iTexture] == pTexture) return;
  // A null texture still draws: the default texture takes its place.
  m_pTextures[iTexture] = pTexture;
  m_bModified = true;
}

// Answers the coordinate to pass to SetTevOrder or SetIndTexOrder, or GX_TEXCOORD_NULL when the
// array is full. SortTexCoordGens can make an answer kept by the caller out of date.
GXTexCoordID tTEV::AddTexCoordGen(GXTexGenType Func, GXTexGenSrc SrcParam, uint32_t MtxID, GXBool Normalise,
                                  uint32_t PTMtxID) {
  QFASSERTL(m_NumTexGens < MAX_TEXCOORDS, ASSERT_CONDITION, "m_NumTexGens < MAX_TEXCOORDS");
  if (m_NumTexGens >= MAX_TEXCOORDS) return GX_TEXCOORD_NULL;
  m_TexGens[m_NumTexGens].SetParams(Func, SrcParam, MtxID, Normalise, PTMtxID);
  m_bModified = true;
  return static_cast<GXTexCoordID>(m_NumTexGens++);
}

tTEV::tTexGen* tTEV::GetTexGen(int32_t iCoord) {
  const bool bValid = iCoord >= 0 && iCoord < m_NumTexGens;
  QFASSERTL(bValid, ASSERT_CONDITION, "iCoord >= 0 && iCoord < m_NumTexGens");
  return bValid ? &m_TexGens[iCoord] : nullptr;
}

// Bubble sort by generator type, as the hardware wants matrix generators before bump and
// colour-based ones. After each swap all users are re-pointed: if generators 0 and 1 trade places,
// a stage that read coordinate 0 now reads 1 and the other way round, so it still gets the same
// generator's output.
void tTEV::SortTexCoordGens() {
  // Re-points a coordinate that names one of the two swapped generators.
  auto Swap = [](uint32_t Value, uint32_t A, uint32_t B) { return Value == A ? B : (Value == B ? A : Value); };
  bool bSwapped = true;
  while (bSwapped) {
    bSwapped = false;
    for (int32_t i = 1; i < m_NumTexGens; ++i) {
      // Strictly less: generators of equal type keep their order, and the outer loop ends, since
      // equal neighbours are never swapped back and forth.
      if (!(m_TexGens[i].m_Func < m_TexGens[i - 1].m_Func)) continue;
      const tTexGen Earlier = m_TexGens[i - 1];
      m_TexGens[i - 1] = m_TexGens[i];
      m_TexGens[i] = Earlier;
      // The two coordinates that traded places. Any other value, GX_TEXCOORD_NULL included, passes
      // through Swap unchanged.
      const uint32_t A = static_cast<uint32_t>(i - 1), B = static_cast<uint32_t>(i);
      for (int32_t s = 0; s < m_NumStages; ++s)
        m_Stages[s].m_TexCoord = static_cast<GXTexCoordID>(Swap(m_Stages[s].m_TexCoord, A, B));
      // Indirect lookups name coordinates too and have to follow the move just like the colour
      // stages.
      for (int32_t s = 0; s < m_NumIndirectStages; ++s)
        m_IndirectStages[s].m_TexCoord = static_cast<GXTexCoordID>(Swap(m_IndirectStages[s].m_TexCoord, A, B));
      // Generators that read an earlier coordinate; the sources stop at
      // GX_TG_TEXCOORD6 (the next value is GX_TG_COLOR0), so a swap with
      // coordinate 7 leaves sources alone.
      if (GX_TG_TEXCOORD0 + B <= GX_TG_TEXCOORD6)
        for (int32_t g = 0; g < m_NumTexGens; ++g)
          m_TexGens[g].m_SrcParam =
              static_cast<GXTexGenSrc>(Swap(m_TexGens[g].m_SrcParam, GX_TG_TEXCOORD0 + A, GX_TG_TEXCOORD0 + B));
      bSwapped = true;
    }
  }
  m_bModified = true;
}

// Hands out the next stage in order, reset to pass its input on. Its hardware ID was fixed by the
// constructor and survives the reset. Fill the stage before the next Apply, which clears the
// modified flag raised here.
tTEV::tStage* tTEV::AddStage() {
  QFASSERTL(m_NumStages < MAX_STAGES, ASSERT_CONDITION, "m_NumStages < MAX_STAGES");
  if (m_NumStages >= MAX_STAGES) return nullptr;
  tStage* pStage = &m_Stages[m_NumStages++];
  pStage->Reset();
  m_bModified = true;
  return pStage;
}

tTEV::tStage* tTEV::GetStage(int32_t iStage) {
  const bool bValid = iStage >= 0 && iStage < m_NumStages;
  QFASSERTL(bValid, ASSERT_CONDITION, "iStage >= 0 && iStage < m_NumStages");
  return bValid ? &m_Stages[iStage] : nullptr;
}

// The position in the array becomes the hardware's indirect stage ID at apply time. The new stage
// has no effect on a colour stage until SetTevIndirect names one.
tTEV::tIndirectStage* tTEV::AddIndirectStage() {
  QFASSERTL(m_NumIndirectStages < MAX_INDIRECTSTAGES, ASSERT_CONDITION, "m_NumIndirectStages < MAX_INDIRECTSTAGES");
  if (m_NumIndirectStages >= MAX_INDIRECTSTAGES) return nullptr;
  tIndirectStage* pStage = &m_IndirectStages[m_NumIndirectStages++];
  pStage->Reset();
  m_bModified = true;
  return pStage;
}

// Matrix i is loaded as GX_ITM_0 + i, so the first one added is the one an indirect stage selects
// with GX_ITM_0. It starts as the identity.
tTEV::tIndirectMatrix* tTEV::AddIndirectMatrix() {
  QFASSERTL(m_NumIndirectMatrices < MAX_INDIRECTMATRICES, ASSERT_CONDITION,
            "m_NumIndirectStages < MAX_INDIRECTSTAGES");
  if (m_NumIndirectMatrices >= MAX_INDIRECTMATRICES) return nullptr;
  tIndirectMatrix* pMatrix = &m_IndirectMatrices[m_NumIndirectMatrices++];
  pMatrix->Reset();
  m_bModified = true;
  return pMatrix;
}

// Answers null for a stage that has not been added since the last Reset.
tTEV::tIndirectStage* tTEV::GetIndirectStage(int32_t iStage) {
  const bool bValid = iStage >= 0 && iStage < m_NumIndirectStages;
  QFASSERTL(bValid, ASSERT_CONDITION, "iStage >= 0 && iStage < m_NumIndirectStages");
  return bValid ? &m_IndirectStages[iStage] : nullptr;
}

// Takes the array index, counted from 0, and not a GXIndTexMtxID.
tTEV::tIndirectMatrix* tTEV::GetIndirectMatrix(int32_t iMatrix) {
  const bool bValid = iMatrix >= 0 && iMatrix < m_NumIndirectMatrices;
  QFASSERTL(bValid, ASSERT_CONDITION, "iMatrix >= 0 && iMatrix < m_NumIndirectMatrices");
  return bValid ? &m_IndirectMatrices[iMatrix] : nullptr;
}

// The pixel-pipeline set-up: building, konstant allocation, material helpers
// and the apply with its mirror of the hardware state.
#include "QF3D/TEV.h"

#include <cmath>
#include <cstring>

#include "QF3D/WIILightManager.h"
#include "QF3DInternal.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCamera/QFCamera.h"
#include "QFDebug/QFDebug.h"
#include "QFDebug/QFDebugPointer.h"
#include "QFLight/QFLight.h"
#include "QFMaterial/WIIMaterial.h"
#include "QFModel/WIIModel.h"

namespace {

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
  // Compared by address and never dereferenced, so it can name a set-up that no longer exists.
  // Apply trusts a match only while that set-up's m_bModified is also clear.
  const tTEV* s_pLastTEV = nullptr;
  // The depth bias the last full apply used (0 when its depth test was off).
  uint32_t s_BiasZ = 0;
  // GX_TRUE compares depth before texturing, GX_FALSE after. The starting value is never relied
  // on: the first apply is dirty and sends its own.
  GXBool s_ZCompLoc = GX_TRUE;
  // An 8×8 GX_TF_Z8 texture of zero texels: adding it with a bias adds the
  // bias alone to every pixel's depth.
  bool s_bInitBiasTex = true;
  // GXInitTexObj records the address of the texels, so the object and its texels sit together in
  // storage that lasts for the whole run.
  GXTexObj s_BiasTexObj;
  // 64 bytes are 8 × 8 texels of one byte each. GX needs texture data to start on a 32-byte
  // boundary, hence the alignment.
  alignas(32) uint8_t s_BiasTexData[64] = {};
};

// Building the state runs the tTEV constructor for s_State. Nothing that constructor calls may
// come back here, because re-entering the initialisation of a function's static is undefined.
tModuleState& Module() {
  static tModuleState s_Module;
  return s_Module;
}

// Called by a full Reset and by an Apply that has a bias, whichever comes first; the flag turns
// later calls into a single test.
void InitBiasTexture() {
  tModuleState& m = Module();
  if (!m.s_bInitBiasTex) return;
  GXInitTexObj(&m.s_BiasTexObj, m.s_BiasTexData, 8, 8, GX_TF_Z8, GX_CLAMP, GX_CLAMP, GX_FALSE);
  m.s_bInitBiasTex = false;
}

// The konstant values that have a fixed selector (8/8 to 1/8).
const uint8_t s_FixedKonstant[8] = {0xFF, 0xE0, 0xC0, 0xA0, 0x80, 0x60, 0x40, 0x20};

// Konstant channels in the order they are searched and allocated.
struct tKChannel {
  // A set bit range means the channel is taken. The byte order of the mask is alpha, red, green,
  // blue from the top, which differs from the field order of GXColor, so m_Byte is kept beside it.
  uint32_t m_Mask;     // bits of the register's allocation mask
  int m_Byte;          // 0 red, 1 green, 2 blue, 3 alpha
  // Selectors of one channel run on by register, so base + k names that channel in register k.
  uint32_t m_SelBase;  // selector of register 0's channel
};
// Alpha is first so that single values fill the alpha bytes before they break into a red, green
// and blue group, which AddKonstant24 can use only while all three are free.
const tKChannel s_KChannels[4] = {
    {0xFF000000u, 3, GX_TEV_KCSEL_K0_A},
    {0x00FF0000u, 0, GX_TEV_KCSEL_K0_R},
    {0x0000FF00u, 1, GX_TEV_KCSEL_K0_G},
    {0x000000FFu, 2, GX_TEV_KCSEL_K0_B},
};
constexpr uint32_t kRGBMask = 0x00FFFFFFu;

// Returns a reference, so the same call reads a channel when searching and writes it when
// allocating. Numbers other than 0, 1 and 2 give alpha.
uint8_t& ColourByte(GXColor& rColour, int Byte) {
  switch (Byte) {
    case 0:
      return rColour.r;
    case 1:
      return rColour.g;
    case 2:
      return rColour.b;
    default:
      return rColour.a;
  }
}

bool SameColour(const GXColor& a, const GXColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The size is taken from the type: the parameter itself is a pointer here, and its own sizeof
// would clear only the first few bytes.
void ZeroMtx(Mtx m) { std::memset(m, 0, sizeof(Mtx)); }

}  // namespace

// The downcast needs the complete bitmap class, which this file includes. A null asset stays null
// through the cast.
tWIIBitmap* QF3D_GetDefaultTexture() { return static_cast<tWIIBitmap*>(QF3D_GetDefaultTextureAsset()); }

// ---------------------------------------------------------------------------
// Stages
// ---------------------------------------------------------------------------
tTEV::tStage::tStage() : m_StageID(GX_TEVSTAGE0) { Reset(); }

// A stage computes d + (1 - c) * a + c * b, separately for colour and alpha. GX_MODULATE gives
// previous * texture; GX_DECAL mixes previous and texture by texture alpha and keeps the previous
// alpha; GX_BLEND gives previous * (1 - texture) + texture, so 0.5 with 0.5 becomes 0.25 + 0.5 =
// 0.75. An unlisted mode leaves the stage as it was.
void tTEV::tStage::SetTevOp(GXTevMode Mode) {
  switch (Mode) {
    case GX_MODULATE:
      m_ColorIn = {GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO};
      m_AlphaIn = {GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO};
      break;
    case GX_DECAL:
      m_ColorIn = {GX_CC_CPREV, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO};
      m_AlphaIn = {GX_CA_APREV, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO};
      break;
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
    default:
      return;
  }
  // These five modes share one operation: plain add, no bias, scale 1, clamped, written to the
  // previous-result register, where the next stage finds it as CPREV and APREV.
  m_ColorOp = {GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV};
  m_AlphaOp = m_ColorOp;
  // Stage 0 has no previous stage: it reads the rasterised colour.
  if (m_StageID == GX_TEVSTAGE0) {
    for (uint8_t* p : {&m_ColorIn.a, &m_ColorIn.b, &m_ColorIn.c, &m_ColorIn.d})
      if (*p == GX_CC_CPREV) *p = GX_CC_RASC;
    for (uint8_t* p : {&m_AlphaIn.a, &m_AlphaIn.b, &m_AlphaIn.c, &m_AlphaIn.d})
      if (*p == GX_CA_APREV) *p = GX_CA_RASA;
  }
}

// On stage 0 the previous colour and alpha are replaced by the rasterised ones, so callers can
// pass the same arguments for any stage. The replacement looks at m_StageID at the time of the
// call, so the number has to be set before the inputs.
void tTEV::tStage::SetTevColorIn(GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d) {
  m_ColorIn = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
  if (m_StageID != GX_TEVSTAGE0) return;
  for (uint8_t* p : {&m_ColorIn.a, &m_ColorIn.b, &m_ColorIn.c, &m_ColorIn.d}) {
    if (*p == GX_CC_CPREV)
      *p = GX_CC_RASC;
    else if (*p == GX_CC_APREV)
      *p = GX_CC_RASA;
  }
}

// Follows the same stage 0 rule as the colour inputs: the previous alpha becomes the rasterised
// alpha.
void tTEV::tStage::SetTevAlphaIn(GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
  m_AlphaIn = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
  if (m_StageID != GX_TEVSTAGE0) return;
  for (uint8_t* p : {&m_AlphaIn.a, &m_AlphaIn.b, &m_AlphaIn.c, &m_AlphaIn.d})
    if (*p == GX_CA_APREV) *p = GX_CA_RASA;
}

void tTEV::tStage::SetTevColorOp(GXTevOp Op, GXTevBias Bias, GXTevScale Scale, GXBool Clamp, GXTevRegID OutReg) {
  m_ColorOp = {static_cast<uint8_t>(Op), static_cast<uint8_t>(Bias), static_cast<uint8_t>(Scale), Clamp,
               static_cast<uint8_t>(OutReg)};
}

void tTEV::tStage::SetTevAlphaOp(GXTevOp Op, GXTevBias Bias, GXTevScale Scale, GXBool Clamp, GXTevRegID OutReg) {
  m_AlphaOp = {static_cast<uint8_t>(Op), static_cast<uint8_t>(Bias), static_cast<uint8_t>(Scale), Clamp,
               static_cast<uint8_t>(OutReg)};
}

void tTEV::tStage::SetTevOrder(GXTexCoordID Coord, GXTexMapID Map, GXChannelID Color) {
  m_TexCoord = Coord;
  m_TexMap = Map;
  m_ColourChannel = Color;
}

// Leaves m_StageID alone, since SetTevOp at the end needs it to choose between the previous and
// the rasterised colour. The result is a stage that samples no texture and passes its incoming
// colour and alpha through.
void tTEV::tStage::Reset() {
  m_TevKColorSel = GX_TEV_KCSEL_8_8;
  m_TevKAlphaSel = GX_TEV_KASEL_8_8;
  SetTevOrder(GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
  m_Swap_Ras = GX_TEV_SWAP0;
  m_Swap_Tex = GX_TEV_SWAP0;
  SetTevOp(GX_PASSCLR);
}

// Sends the whole stage without comparing it with anything. The inputs, held as bytes, are cast
// back to the GX types here.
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

void tTEV::tTexGen::SetParams(GXTexGenType Func, GXTexGenSrc SrcParam, uint32_t MtxID, GXBool Normalise,
                              uint32_t PTMtxID) {
  m_Func = Func;
  m_SrcParam = SrcParam;
  m_MtxID = static_cast<GXTexMtx>(MtxID);
  m_Normalise = Normalise;
  m_PTMtxID = static_cast<GXPTTexMtx>(PTMtxID);
}

void tTEV::tTexGen::Apply(GXTexCoordID DstCoord) const {
  GXSetTexCoordGen2(DstCoord, m_Func, m_SrcParam, m_MtxID, m_Normalise, m_PTMtxID);
}

// Each argument says which source channel feeds that output: passing GX_CH_ALPHA as Red makes a
// stage using this table read alpha where it asks for red.
void tTEV::tSwapTable::SetParams(GXTevColorChan Red, GXTevColorChan Green, GXTevColorChan Blue,
                                 GXTevColorChan Alpha) {
  m_Red = Red;
  m_Green = Green;
  m_Blue = Blue;
  m_Alpha = Alpha;
}

void tTEV::tSwapTable::Reset() { SetParams(GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA); }

void tTEV::tSwapTable::Apply(GXTevSwapSel TableID) const {
  GXSetTevSwapModeTable(TableID, m_Red, m_Green, m_Blue, m_Alpha);
}

bool tTEV::tSwapTable::operator!=(const tSwapTable& rOther) const {
  return m_Red != rOther.m_Red || m_Green != rOther.m_Green || m_Blue != rOther.m_Blue || m_Alpha != rOther.m_Alpha;
}

void tTEV::tIndirectStage::SetTevIndirect(GXTevStageID TevStage, GXIndTexFormat Format, GXIndTexBiasSel BiasSel,
                                          GXIndTexMtxID MatrixSel, GXIndTexWrap WrapS, GXIndTexWrap WrapT,
                                          GXBool AddPrev, GXBool UTCLod, GXIndTexAlphaSel AlphaSel) {
  // Names the colour stage whose texture lookup this indirect stage offsets. The indirect stage's
  // own number is not stored; Apply is given it from the array position.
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

void tTEV::tIndirectStage::Reset() {
  m_TexCoord = GX_TEXCOORD_NULL;
  m_TexMap = GX_TEXMAP_NULL;
  m_ScaleS = GX_ITS_1;
  m_ScaleT = GX_ITS_1;
  // GX_MAX_TEVSTAGE is one past the last stage and stands for "no colour stage attached"; Apply
  // tests for it.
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

void tTEV::tIndirectStage::Apply(GXIndTexStageID StageID) const {
  GXSetIndTexOrder(StageID, m_TexCoord, m_TexMap);
  GXSetIndTexCoordScale(StageID, m_ScaleS, m_ScaleT);
  // Without an attached stage the order and scale are still sent, but no colour stage is made
  // indirect.
  if (m_TevStage != GX_MAX_TEVSTAGE)
    GXSetTevIndirect(m_TevStage, StageID, m_Format, m_Bias, m_IndTexMtx, m_WrapS, m_WrapT, m_AddPrev, m_UTC_LOD,
                     m_AlphaSel);
}

void tTEV::tIndirectMatrix::SetParams(const float pOffsetMtx[2][3], int8_t ScaleExp) {
  // A null matrix keeps the current one and changes the exponent alone.
  if (pOffsetMtx) std::memcpy(m_OffsetMtx, pOffsetMtx, sizeof m_OffsetMtx);
  m_ScaleExp = ScaleExp;
}

void tTEV::tIndirectMatrix::Reset() {
  // The hardware multiplies the matrix by 2 to the power of the exponent, so 0.5 with exponent 1
  // gives 0.5 * 2 = 1: offsets pass through unscaled. An element of 1.0 cannot be stored directly,
  // because the elements have to stay below 1 in size.
  const float Half[2][3] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
  SetParams(Half, 1);
}

void tTEV::tIndirectMatrix::Apply(GXIndTexMtxID MatrixID) const { GXSetIndTexMtx(MatrixID, m_OffsetMtx, m_ScaleExp); }

// ---------------------------------------------------------------------------
// The set-up
// ---------------------------------------------------------------------------
tTEV::tTEV() {
  for (int32_t i = 0; i < MAX_STAGES; ++i) {
    m_Stages[i].m_StageID = static_cast<GXTevStageID>(i);
    // The stage's own constructor reset it as stage 0, reading the rasterised colour. With its
    // real number in place it is reset again, so that stages 1 and up read the previous stage
    // instead.
    m_Stages[i].Reset();
  }
  // Reset clears the texture count but not the pointers, so they are given a defined value once
  // here.
  for (tWIIBitmap*& p : m_pTextures) p = nullptr;
  // Must stay false: the module state contains a tTEV, and a full reset would call Module() while
  // that state is still being built.
  Reset(false);
}

void tTEV::Shutdown() {
  // The pipeline may still have the default texture bound, so the state is marked dirty straight
  // after the release and the next apply binds its textures afresh.
  QF3D_ReleaseDefaultTextures();
  SetDirty();
}

// To be called when something other than Apply has changed the pipeline. Clearing the last set-up
// rules out the quick path; the flag also overrides the field-by-field comparisons, which would
// otherwise skip values the mirror believes are in place.
void tTEV::SetDirty() {
  tModuleState& m = Module();
  m.s_pLastTEV = nullptr;
  m.s_bDirty = true;
}

void tTEV::SetTextureMtx(uint32_t ID, GXTexMtxType Type, const msmatrix* pMtx) {
  QFASSERT_POINTER(pMtx);
  if (!QFDebug_IsValidPointer(pMtx)) return;
  // Goes straight to the hardware and is not recorded in the mirror, so the matrix stays in its
  // slot until something else loads that slot.
  GXLoadTexMtxImm(pMtx->m, ID, Type);
}

// Returns to an opaque draw: no blending, colour written, alpha not written, depth tested with
// less-or-equal and written. The arrays are emptied by their counts alone; AddStage, AddTexture
// and the others overwrite the old entries as they are reused.
void tTEV::Reset(bool Full) {
  if (Full) InitBiasTexture();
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
  m_bAlphaTest = false;
  m_AlphaTest_Comp0 = GX_ALWAYS;
  m_AlphaTest_Ref0 = 0;
  m_AlphaTest_Op = GX_AOP_AND;
  m_AlphaTest_Comp1 = GX_ALWAYS;
  m_AlphaTest_Ref1 = 0;
  // GX_IDENTITY here means that the set-up has no specular matrix; LoadShaderMatrices skips the
  // work on that value. The same holds for the reflection matrix.
  m_SpecularMatrixID = GX_IDENTITY;
  m_ReflectionMatrixID = GX_IDENTITY;
  m_NumSwapTables = 0;
  m_NumTextures = 0;
  m_NumTexGens = 0;
  m_NumStages = 0;
  m_NumIndirectStages = 0;
  m_NumIndirectMatrices = 0;
  ClearKonstants();
  // A new set-up can be built at the address s_pLastTEV still holds. The flag set here keeps it
  // off Apply's quick path until it has been sent once.
  m_bModified = true;
  // Stages select table 0 by default, so it has to exist and be the identity. The first table a
  // caller adds is therefore number 1.
  AddSwapTable(GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA);
}

void tTEV::SetBlendMode(GXBlendMode Type, GXBlendFactor SrcFactor, GXBlendFactor DstFactor, GXLogicOp LogicOp) {
  m_BlendType = Type;
  m_BlendSrcFactor = SrcFactor;
  m_BlendDstFactor = DstFactor;
  m_BlendLogicOp = LogicOp;
  // Set without comparing, unlike the setters below. The next Apply then makes a full pass, but
  // its blending step still sends the mode only if a field in use differs.
  m_bModified = true;
}

void tTEV::SetColourUpdate(GXBool Update) {
  // An unchanged value must not set m_bModified, or repeated calls between draws would cost Apply
  // its quick path each time.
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

void tTEV::SetZMode(GXBool Enable, GXCompare CompareFn, GXBool Write) {
  if (m_ZTest_Enable == Enable && m_ZTest_Func == CompareFn && m_ZTest_Write == Write) return;
  m_ZTest_Enable = Enable;
  m_ZTest_Func = CompareFn;
  m_ZTest_Write = Write;
  m_bModified = true;
}

void tTEV::SetAlphaCompare(GXCompare Comp0, uint8_t Ref0, GXAlphaOp Op, GXCompare Comp1, uint8_t Ref1) {
  // With OR a comparison that always passes lets every pixel through; with
  // the other operations only two such comparisons do.
  const bool bActive =
      Op == GX_AOP_OR ? (Comp0 != GX_ALWAYS && Comp1 != GX_ALWAYS) : !(Comp0 == GX_ALWAYS && Comp1 == GX_ALWAYS);
  // The comparison includes the derived flag, which Apply uses to decide whether depth may be
  // compared before texturing. For example, ALWAYS AND GEQUAL 128 is active, while ALWAYS OR
  // GEQUAL 128 is not.
  if (m_AlphaTest_Comp0 == Comp0 && m_AlphaTest_Ref0 == Ref0 && m_AlphaTest_Op == Op && m_AlphaTest_Comp1 == Comp1 &&
      m_AlphaTest_Ref1 == Ref1 && m_bAlphaTest == bActive)
    return;
  m_AlphaTest_Comp0 = Comp0;
  m_AlphaTest_Ref0 = Ref0;
  m_AlphaTest_Op = Op;
  m_AlphaTest_Comp1 = Comp1;
  m_AlphaTest_Ref1 = Ref1;
  m_bAlphaTest = bActive;
  m_bModified = true;
}

// ---------------------------------------------------------------------------
// Arrays
// ---------------------------------------------------------------------------
int32_t tTEV::AddSwapTable(GXTevColorChan Red, GXTevColorChan Green, GXTevColorChan Blue, GXTevColorChan Alpha) {
  QFASSERTL(m_NumSwapTables < MAX_SWAPTABLES, ASSERT_CONDITION, "m_NumSwapTables < MAX_SWAPTABLES");
  // The index returned below doubles as the hardware table number, since Apply sends entry i to
  // table i. A full array returns -1 and changes nothing.
  if (m_NumSwapTables >= MAX_SWAPTABLES) return -1;
  m_SwapTables[m_NumSwapTables].SetParams(Red, Green, Blue, Alpha);
  m_bModified = true;
  return m_NumSwapTables++;
}

tTEV::tSwapTable* tTEV::GetSwapTable(int32_t iTable) {
  const bool bValid = iTable >= 0 && iTable < m_NumSwapTables;
  QFASSERTL(bValid, ASSERT_CONDITION, "iTable >= 0 && iTable < m_NumSwapTables");
  return bValid ? &m_SwapTables[iTable] : nullptr;
}

GXTexMapID tTEV::AddTexture(tWIIBitmap* pTexture) {
  QFASSERTL(m_NumTextures < MAX_TEXTURES, ASSERT_CONDITION, "m_NumTextures < MAX_TEXTURES");
  // Maps are numbered in the order textures are added, so the result is what a stage passes to
  // SetTevOrder. A null texture is accepted and still takes a map; Apply binds the default texture
  // in its place.
  if (m_NumTextures >= MAX_TEXTURES) return GX_TEXMAP_NULL;
  m_pTextures[m_NumTextures] = pTexture;
  m_bModified = true;
  return static_cast<GXTexMapID>(m_NumTextures++);
}

tWIIBitmap* tTEV::GetTexture(int32_t iTexture) const {
  const bool bValid = iTexture >= 0 && iTexture < m_NumTextures;
  QFASSERTL(bValid, ASSERT_CONDITION, "iTexture >= 0 && iTexture < m_NumTextures");
  return bValid ? m_pTextures[iTexture] : nullptr;
}

void tTEV::SetTexture(int32_t iTexture, tWIIBitmap* pTexture) {
  QFASSERTL(iTexture >= 0, ASSERT_CONDITION, "iTexture >= 0");
  QFASSERTL(iTexture < m_NumTextures, ASSERT_CONDITION, "iTexture < m_NumTextures");
  QFASSERTL(pTexture != nullptr, ASSERT_CONDITION, "pTexture");
  if (iTexture < 0 || iTexture >= m_NumTextures) return;
  // Setting the same pointer again is free. A bitmap whose contents changed behind the same
  // pointer is not noticed here.
  if (m_pTextures[iTexture] == pTexture) return;
  // A null texture still draws: the default texture takes its place.
  m_pTextures[iTexture] = pTexture;
  m_bModified = true;
}

GXTexCoordID tTEV::AddTexCoordGen(GXTexGenType Func, GXTexGenSrc SrcParam, uint32_t MtxID, GXBool Normalise,
                                  uint32_t PTMtxID) {
  QFASSERTL(m_NumTexGens < MAX_TEXCOORDS, ASSERT_CONDITION, "m_NumTexGens < MAX_TEXCOORDS");
  // The coordinate returned is the array position, so it holds good only until SortTexCoordGens
  // moves generators about.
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

// Orders the generators by the numeric value of their type with a bubble sort. Swapping neighbours
// keeps the renumbering simple: each swap exchanges just two coordinate numbers, which are
// corrected at once in the colour stages, the indirect stages and the generators that read another
// coordinate.
void tTEV::SortTexCoordGens() {
  // Re-points a coordinate that names one of the two swapped generators.
  auto Swap = [](uint32_t Value, uint32_t A, uint32_t B) { return Value == A ? B : (Value == B ? A : Value); };
  bool bSwapped = true;
  while (bSwapped) {
    bSwapped = false;
    for (int32_t i = 1; i < m_NumTexGens; ++i) {
      // The strict comparison leaves generators of equal type in their order, and it also makes
      // the loop end: a swap always removes one wrongly ordered pair.
      if (!(m_TexGens[i].m_Func < m_TexGens[i - 1].m_Func)) continue;
      const tTexGen Earlier = m_TexGens[i - 1];
      m_TexGens[i - 1] = m_TexGens[i];
      m_TexGens[i] = Earlier;
      // With i = 2 the pair is 1 and 2: a stage that used coordinate 1 now uses 2, one that used 2
      // now uses 1, and GX_TEXCOORD_NULL matches neither and stays.
      const uint32_t A = static_cast<uint32_t>(i - 1), B = static_cast<uint32_t>(i);
      for (int32_t s = 0; s < m_NumStages; ++s)
        m_Stages[s].m_TexCoord = static_cast<GXTexCoordID>(Swap(m_Stages[s].m_TexCoord, A, B));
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
  // Set even when nothing moved, so a sort is always followed by a full apply.
  m_bModified = true;
}

tTEV::tStage* tTEV::AddStage() {
  QFASSERTL(m_NumStages < MAX_STAGES, ASSERT_CONDITION, "m_NumStages < MAX_STAGES");
  // The stage returned has been reset but keeps the number given by the constructor, which equals
  // its position. The stage's setters do not touch m_bModified; it is set here on their behalf.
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

tTEV::tIndirectStage* tTEV::AddIndirectStage() {
  QFASSERTL(m_NumIndirectStages < MAX_INDIRECTSTAGES, ASSERT_CONDITION, "m_NumIndirectStages < MAX_INDIRECTSTAGES");
  if (m_NumIndirectStages >= MAX_INDIRECTSTAGES) return nullptr;
  tIndirectStage* pStage = &m_IndirectStages[m_NumIndirectStages++];
  pStage->Reset();
  m_bModified = true;
  return pStage;
}

tTEV::tIndirectMatrix* tTEV::AddIndirectMatrix() {
  QFASSERTL(m_NumIndirectMatrices < MAX_INDIRECTMATRICES, ASSERT_CONDITION,
            "m_NumIndirectStages < MAX_INDIRECTSTAGES");
  if (m_NumIndirectMatrices >= MAX_INDIRECTMATRICES) return nullptr;
  // The matrix at position i is loaded as GX_ITM_0 + i, so callers name it by the order in which
  // it was added.
  tIndirectMatrix* pMatrix = &m_IndirectMatrices[m_NumIndirectMatrices++];
  pMatrix->Reset();
  m_bModified = true;
  return pMatrix;
}

tTEV::tIndirectStage* tTEV::GetIndirectStage(int32_t iStage) {
  const bool bValid = iStage >= 0 && iStage < m_NumIndirectStages;
  QFASSERTL(bValid, ASSERT_CONDITION, "iStage >= 0 && iStage < m_NumIndirectStages");
  return bValid ? &m_IndirectStages[iStage] : nullptr;
}

tTEV::tIndirectMatrix* tTEV::GetIndirectMatrix(int32_t iMatrix) {
  const bool bValid = iMatrix >= 0 && iMatrix < m_NumIndirectMatrices;
  QFASSERTL(bValid, ASSERT_CONDITION, "iMatrix >= 0 && iMatrix < m_NumIndirectMatrices");
  return bValid ? &m_IndirectMatrices[iMatrix] : nullptr;
}

// ---------------------------------------------------------------------------
// Konstants
// ---------------------------------------------------------------------------
bool tTEV::AddKonstant8(uint8_t Value, GXTevKColorSel* pTevKColorSel, GXTevKAlphaSel* pTevKAlphaSel) {
  // Looks for the cheapest home first: a fixed fraction, then a channel already holding the value,
  // then a free channel, then a new register. Starting empty, 0x80 costs nothing (selector 4/8),
  // 0x33 goes to the alpha of register 0, 0x44 to its red, and 0x33 again shares the alpha.
  uint32_t Sel = 0;
  bool bFound = false;
  for (uint32_t i = 0; i < 8 && !bFound; ++i)
    if (s_FixedKonstant[i] == Value) {
      // The table runs from 8/8 down in the same order as the selectors, so the position is the
      // selector: 0xE0 is entry 1, which is 7/8.
      Sel = i;
      bFound = true;
    }
  // A channel already holding the value.
  for (int32_t k = 0; k < m_NumKonstants && !bFound; ++k)
    for (const tKChannel& Ch : s_KChannels)
      if ((m_KonstantMask[k] & Ch.m_Mask) && ColourByte(m_Konstants[k], Ch.m_Byte) == Value) {
        Sel = Ch.m_SelBase + k;
        bFound = true;
        break;
      }
  // A free channel of a register in use.
  for (int32_t k = 0; k < m_NumKonstants && !bFound; ++k)
    for (const tKChannel& Ch : s_KChannels)
      if (!(m_KonstantMask[k] & Ch.m_Mask)) {
        // The channel is claimed in the mask as well as written, so that later calls treat the
        // byte as a value in use and not as spare room.
        m_KonstantMask[k] |= Ch.m_Mask;
        ColourByte(m_Konstants[k], Ch.m_Byte) = Value;
        Sel = Ch.m_SelBase + k;
        bFound = true;
        break;
      }
  if (!bFound) {
    // Reached only when no channel is free in the registers in use. On failure neither selector is
    // written and nothing has changed.
    if (m_NumKonstants >= MAX_KONSTANTS) return false;
    const int32_t k = m_NumKonstants++;
    // The value goes into alpha, which leaves red, green and blue together for a later
    // AddKonstant24.
    m_Konstants[k] = GXColor{0, 0, 0, Value};
    m_KonstantMask[k] = 0xFF000000u;
    Sel = GX_TEV_KCSEL_K0_A + k;
  }
  // One number serves both outputs, because the colour and alpha selectors share their numbering
  // for fixed fractions and for single channels. Either pointer may be null.
  if (pTevKColorSel) *pTevKColorSel = static_cast<GXTevKColorSel>(Sel);
  if (pTevKAlphaSel) *pTevKAlphaSel = static_cast<GXTevKAlphaSel>(Sel);
  m_bModified = true;
  return true;
}

bool tTEV::AddKonstant24(const GXColor& rColour, GXTevKColorSel* pTevKColorSel) {
  // A grey needs one channel, not three: the single-channel selector repeats the byte over red,
  // green and blue.
  if (rColour.r == rColour.g && rColour.g == rColour.b) return AddKonstant8(rColour.r, pTevKColorSel, nullptr);
  int32_t Register = -1;
  for (int32_t k = 0; k < m_NumKonstants && Register < 0; ++k) {
    const GXColor& c = m_Konstants[k];
    // All three channels must be allocated before the register can be shared. Otherwise a later
    // call could claim the free one and change the colour.
    if ((m_KonstantMask[k] & kRGBMask) == kRGBMask && c.r == rColour.r && c.g == rColour.g && c.b == rColour.b)
      Register = k;
  }
  for (int32_t k = 0; k < m_NumKonstants && Register < 0; ++k)
    if ((m_KonstantMask[k] & kRGBMask) == 0) {
      // The register's alpha is left as it is: another konstant may already be using it.
      m_Konstants[k].r = rColour.r;
      m_Konstants[k].g = rColour.g;
      m_Konstants[k].b = rColour.b;
      m_KonstantMask[k] |= kRGBMask;
      Register = k;
    }
  if (Register < 0) {
    if (m_NumKonstants >= MAX_KONSTANTS) return false;
    Register = m_NumKonstants++;
    // The alpha byte comes along but stays free for an 8-bit konstant.
    m_Konstants[Register] = rColour;
    m_KonstantMask[Register] = kRGBMask;
  }
  // Whole-register selectors form their own run from GX_TEV_KCSEL_K0 and feed red, green and blue
  // together. Alpha is not reported, as it is not part of this allocation.
  if (pTevKColorSel) *pTevKColorSel = static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0 + Register);
  m_bModified = true;
  return true;
}

bool tTEV::AddKonstant32(const GXColor& rColour, GXTevKColorSel* pTevKColorSel, GXTevKAlphaSel* pTevKAlphaSel,
                         bool bOptimiseRegisters) {
  // Optimising may split the colour: {10, 20, 30, 255} takes three channels for the colour, while
  // its alpha uses the fixed 8/8 selector. Parts can be shared with other konstants, so the colour
  // and alpha selectors may point to different registers.
  if (bOptimiseRegisters) {
    if (rColour.r == rColour.g && rColour.g == rColour.b && rColour.b == rColour.a)
      return AddKonstant8(rColour.r, pTevKColorSel, pTevKAlphaSel);
    return AddKonstant24(rColour, pTevKColorSel) && AddKonstant8(rColour.a, nullptr, pTevKAlphaSel);
  }
  // Without optimising, the colour gets a fresh register to itself, even if another holds the same
  // value. Its four channels are all allocated, which is what SetKonstant32 needs to write the
  // whole register.
  if (m_NumKonstants >= MAX_KONSTANTS) return false;
  const int32_t k = m_NumKonstants++;
  m_Konstants[k] = rColour;
  m_KonstantMask[k] = 0xFFFFFFFFu;
  if (pTevKColorSel) *pTevKColorSel = static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0 + k);
  if (pTevKAlphaSel) *pTevKAlphaSel = static_cast<GXTevKAlphaSel>(GX_TEV_KASEL_K0_A + k);
  m_bModified = true;
  return true;
}

bool tTEV::SetKonstantColour8(uint8_t Value, GXTevKColorSel TevKColorSel) {
  const uint32_t Sel = TevKColorSel;
  // Only channel selectors name one byte; the fixed fractions and whole
  // registers have none to write.
  if (Sel < GX_TEV_KCSEL_K0_R || Sel > GX_TEV_KCSEL_K3_A) {
    QFFAILL(ASSERT_ERROR, "SetKonstant: Invalid Register (READONLY)");
    return false;
  }
  // Within the channel selectors the low two bits are the register and the next two the channel.
  // K2_G lies 6 above K0_R: 6 & 3 = 2 is the register and 6 >> 2 = 1 is green.
  const int32_t k = static_cast<int32_t>(Sel & 3);
  const uint32_t Group = (Sel - GX_TEV_KCSEL_K0_R) >> 2;  // 0 red, 1 green, 2 blue, 3 alpha
  // Indexed by Group, so the order is red, green, blue, alpha and not the search order of
  // s_KChannels.
  const uint32_t Masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
  // Writing a channel that was never allocated is refused, since a later AddKonstant8 would regard
  // it as free.
  if (k >= m_NumKonstants || !(m_KonstantMask[k] & Masks[Group])) {
    QFFAILL(ASSERT_ERROR, "SetKonstant: Konstant has not been added to TEV");
    return false;
  }
  // Channels can be shared by AddKonstant8, so the new value reaches every stage that selects this
  // channel.
  ColourByte(m_Konstants[k], static_cast<int>(Group)) = Value;
  return true;
}

bool tTEV::SetKonstant32(const GXColor& rColour, GXTevKColorSel TevKColorSel) {
  const uint32_t Sel = TevKColorSel;
  if (Sel >= GX_TEV_KCSEL_K0 && Sel <= GX_TEV_KCSEL_K3) {
    const uint32_t k = Sel - GX_TEV_KCSEL_K0;
    // The four writes are made one by one and their results combined with &=, so a refused channel
    // does not stop the others. A register that AddKonstant24 filled and whose alpha is still free
    // takes the colour but returns false.
    bool bOK = SetKonstantColour8(rColour.r, static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0_R + k));
    bOK &= SetKonstantColour8(rColour.g, static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0_G + k));
    bOK &= SetKonstantColour8(rColour.b, static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0_B + k));
    bOK &= SetKonstantColour8(rColour.a, static_cast<GXTevKColorSel>(GX_TEV_KCSEL_K0_A + k));
    return bOK;
  }
  if (Sel >= GX_TEV_KCSEL_K0_R && Sel <= GX_TEV_KCSEL_K3_A) {
    GXColor Colour = rColour;
    // For a single-channel selector the matching byte of the colour is used: with K1_B, rColour.b
    // goes to the blue of register 1.
    return SetKonstantColour8(ColourByte(Colour, static_cast<int>((Sel - GX_TEV_KCSEL_K0_R) >> 2)), TevKColorSel);
  }
  QFFAILL(ASSERT_ERROR, "SetKonstant: Invalid Register (READONLY)");
  return false;
}

void tTEV::ClearKonstants() {
  m_NumKonstants = 0;
  // Clears the values along with the masks. Selectors handed out earlier become invalid: the
  // registers are allocated again from 0.
  for (int32_t k = 0; k < MAX_KONSTANTS; ++k) {
    m_KonstantMask[k] = 0;
    m_Konstants[k] = GXColor{0, 0, 0, 0};
  }
  m_bModified = true;
}

// ---------------------------------------------------------------------------
// Material helpers
// ---------------------------------------------------------------------------
bool tTEV::SetBlendSettings(tStage* pStage, const tQFMaterial::tEffect::tMaterialBlend* pBlend, GXTevColorArg PrevC,
                            GXTevColorArg TexC, GXTevColorArg TexA, GXTevRegID OutputReg) {
  QFASSERT_POINTER(pStage);
  QFASSERT_POINTER(pBlend);
  if (!QFDebug_IsValidPointer(pStage) || !QFDebug_IsValidPointer(pBlend)) return false;
  // Without textures there is no texture alpha to read, so the rasterised alpha takes its place.
  const GXTevAlphaArg TexAlpha = m_NumTextures > 0 ? GX_CA_TEXA : GX_CA_RASA;
  // As they stand, the inputs give the colour TexC and the alpha previous * TexAlpha. The cases
  // below change only what differs from that.
  GXTevColorArg Colour[4] = {TexC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO};
  GXTevAlphaArg Alpha[4] = {GX_CA_ZERO, GX_CA_APREV, TexAlpha, GX_CA_ZERO};
  GXTevOp ColourOp = GX_TEV_ADD;
  switch (pBlend->m_BlendType) {
    case tQFMaterial::tEffect::BLEND_NONE:
      // The texture's colour replaces the previous one, but the previous alpha is carried through
      // untouched.
      Alpha[0] = Alpha[1] = Alpha[2] = GX_CA_ZERO;
      Alpha[3] = GX_CA_APREV;
      break;
    case tQFMaterial::tEffect::BLEND_ADDITIVE:
      Colour[3] = PrevC;
      break;
    case tQFMaterial::tEffect::BLEND_SUBTRACTIVE:
      Colour[3] = PrevC;
      // Subtraction computes d minus the mixed a, b, c part, so this is PrevC - TexC: 200 - 50
      // gives 150, and results below 0 clamp to 0. The alpha operation stays an addition.
      ColourOp = GX_TEV_SUB;
      break;
    case tQFMaterial::tEffect::BLEND_AVERAGED:
      if (TexC == GX_CC_RASC) break;  // RASC, ZERO, ZERO, ZERO with the default alpha
      // Mixes from the previous colour to the texture by TexA and keeps the previous alpha.
      Colour[0] = PrevC;
      Colour[1] = TexC;
      Colour[2] = TexA;
      Alpha[0] = GX_CA_APREV;
      Alpha[1] = Alpha[2] = GX_CA_ZERO;
      break;
    case tQFMaterial::tEffect::BLEND_BLENDED: {
      // The blend value as a level of 256 steps.
      const uint8_t Level = QF3D_ClampToByte(pBlend->m_BlendValue * 256.0f);
      // Three levels have a built-in input and need no konstant. A value of 0.5 gives 128, so
      // HALF; 1.0 gives 256, limited to 255, so ONE; 0.25 gives 64, which AddKonstant8 serves with
      // a fixed fraction; 0.3 gives 76 and needs a channel.
      GXTevColorArg Weight = GX_CC_KONST;
      if (Level == 0) {
        Weight = GX_CC_ZERO;
      } else if (Level == 0x80) {
        Weight = GX_CC_HALF;
      } else if (Level == 0xFF) {
        Weight = GX_CC_ONE;
      } else {
        GXTevKColorSel Sel;
        // Fails when no channel is left. The stage has not been touched at this point, so it keeps
        // its earlier inputs and operations.
        if (!AddKonstant8(Level, &Sel, nullptr)) return false;
        pStage->SetTevKColorSel(Sel);
      }
      Colour[0] = PrevC;
      Colour[1] = TexC;
      Colour[2] = Weight;
      break;
    }
    case tQFMaterial::tEffect::BLEND_LIGHTMAP:
      // Previous colour * TexC.
      Colour[0] = GX_CC_ZERO;
      Colour[1] = PrevC;
      Colour[2] = TexC;
      break;
    case tQFMaterial::tEffect::BLEND_MODULATEADD:
      // Previous colour * TexA + TexC: the texture's alpha dims what is there before its colour is
      // added.
      Colour[0] = GX_CC_ZERO;
      Colour[1] = PrevC;
      Colour[2] = TexA;
      Colour[3] = TexC;
      break;
    default:
      return false;
  }
  // Goes through the stage's setters so that on stage 0 the previous colour and alpha turn into
  // the rasterised ones.
  pStage->SetTevColorIn(Colour[0], Colour[1], Colour[2], Colour[3]);
  pStage->SetTevAlphaIn(Alpha[0], Alpha[1], Alpha[2], Alpha[3]);
  pStage->SetTevColorOp(ColourOp, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, OutputReg);
  pStage->SetTevAlphaOp(GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, OutputReg);
  return true;
}

// Reduces another set-up to one stage that keeps its alpha shape: alpha test, at most one texture
// and one generator, and one stage come across. Blending, depth mode and konstants stay this
// set-up's own. The source must be a different set-up, because the counts here are cleared before
// the source's are read.
void tTEV::CopyLightBufferParams(const tTEV* pSrc) {
  QFASSERT_POINTER(pSrc);
  if (!QFDebug_IsValidPointer(pSrc)) return;
  m_bModified = true;

  m_bAlphaTest = pSrc->m_bAlphaTest;
  m_AlphaTest_Comp0 = pSrc->m_AlphaTest_Comp0;
  m_AlphaTest_Ref0 = pSrc->m_AlphaTest_Ref0;
  m_AlphaTest_Op = pSrc->m_AlphaTest_Op;
  m_AlphaTest_Comp1 = pSrc->m_AlphaTest_Comp1;
  m_AlphaTest_Ref1 = pSrc->m_AlphaTest_Ref1;

  // The stage that samples texture map 0, else the first.
  const tStage* pSrcStage = &pSrc->m_Stages[0];
  if (pSrc->m_NumTextures > 0)
    for (int32_t i = 0; i < pSrc->m_NumStages; ++i)
      if (pSrc->m_Stages[i].m_TexMap == GX_TEXMAP0) {
        pSrcStage = &pSrc->m_Stages[i];
        break;
      }
  // Its generator; a coordinate from a shader script may name one the
  // source does not have.
  const tTexGen* pSrcGen = nullptr;
  const uint32_t Coord = pSrcStage->m_TexCoord;
  // The stage count is tested as well, because stage 0 of a set-up without stages may hold
  // leftovers from earlier use.
  if (pSrc->m_NumStages > 0 && Coord != GX_TEXCOORD_NULL && Coord < static_cast<uint32_t>(pSrc->m_NumTexGens))
    pSrcGen = &pSrc->m_TexGens[Coord];

  bool bTexture = false, bGenerator = false;
  m_NumTextures = 0;
  m_NumTexGens = 0;
  // A generator with any other matrix depends on something loaded for the source's own draw, so it
  // is not taken over.
  if (pSrcGen && pSrcGen->m_MtxID == GX_IDENTITY) {
    if (pSrc->m_NumTextures > 0) {
      m_pTextures[0] = pSrc->m_pTextures[0];
      m_NumTextures = 1;
      bTexture = true;
    }
    m_TexGens[0] = *pSrcGen;
    m_NumTexGens = 1;
    bGenerator = true;
  }

  QFASSERT(pSrc->m_NumStages > 0, "Expected source TEV to have some stages!");
  tStage& Stage = m_Stages[0];
  Stage = *pSrcStage;
  // The copied stage brings its old number along; Apply would send it to that stage if it were not
  // set back.
  Stage.m_StageID = GX_TEVSTAGE0;
  m_NumStages = 1;
  // The generator now sits at position 0, whatever its number was in the source.
  if (bGenerator) Stage.m_TexCoord = GX_TEXCOORD0;
  // Input c is the mixing weight. For a modulating stage with a texture the result is the incoming
  // colour * texture alpha in place of texture colour.
  Stage.m_ColorIn.c = bTexture ? GX_CC_TEXA : GX_CC_ZERO;
  Stage.m_AlphaIn.c = bTexture ? GX_CA_TEXA : GX_CA_ZERO;
  // The stage may have stood later in the source, where it read the previous stage. As stage 0 it
  // has none before it, so those inputs become the rasterised ones.
  for (uint8_t* p : {&Stage.m_ColorIn.a, &Stage.m_ColorIn.b, &Stage.m_ColorIn.c, &Stage.m_ColorIn.d})
    if (*p == GX_CC_CPREV) *p = GX_CC_RASC;
  for (uint8_t* p : {&Stage.m_AlphaIn.a, &Stage.m_AlphaIn.b, &Stage.m_AlphaIn.c, &Stage.m_AlphaIn.d})
    if (*p == GX_CA_APREV) *p = GX_CA_RASA;
}

// Builds a matrix that turns a normal into a lookup in a highlight texture. It takes normals to
// view space, rotates the half-way direction between light and eye onto the view axis, scales by
// shininess and moves the result to the texture's centre. A normal facing the half-way direction
// therefore lands on the middle of the texture.
void tTEV::SetupSpecularShader(tWIIModel* pModel, tWIIMaterial* pMaterial) const {
  QFASSERT_POINTER(pModel);
  QFASSERT_POINTER(pMaterial);
  if (!QFDebug_IsValidPointer(pModel) || !QFDebug_IsValidPointer(pMaterial)) return;

  // Without a light, or with the light behind the surface, the matrix is
  // zero: every normal looks up the texture's corner, which holds no
  // highlight.
  Mtx Result;
  ZeroMtx(Result);
  // The low byte is masked off, so a black specular colour counts as no highlight whatever that
  // byte holds, and no light is looked up.
  const tQFLight* pLight =
      (pMaterial->GetSpecular() & 0xFFFFFF00u) ? tWIILightManager::Get()->GetFirstSpecularLight() : nullptr;
  if (pLight) {
    const msmatrix& View = QFCamera_GetCurrent()->MSCamera.ViewMatrix;
    Mtx Model;
    // The first matrix of the stack stands for the whole model; without a stack the model is taken
    // to be in world space already.
    const msmatrix* pStack = pModel->GetMatrixStack();
    if (pStack)
      PSMTXCopy(pStack->m, Model);
    else
      PSMTXIdentity(Model);

    Vec Light = {0.0f, 0.0f, 0.0f};
    bool bHaveVector = true;
    if (pLight->GetLightType() == tQFLight::POSITION) {
      const tQFModel::tBounds* pBound = pModel->GetBound();
      Vec Centre = {0.0f, 0.0f, 0.0f};
      if (pBound) {
        const qfvector& C = pBound->GetCentre();
        Centre = Vec{C.X, C.Y, C.Z};
      }
      PSMTXMultVec(Model, &Centre, &Centre);
      qfvector Pos;
      pLight->GetPosition(&Pos);
      const Vec LightPos = {Pos.X, Pos.Y, Pos.Z};
      // The vector runs from the light to the model's centre, the way the light travels. One
      // direction is used for the whole model. The limit below is on the squared length, so it
      // corresponds to a distance of about 0.003.
      PSVECSubtract(&Centre, &LightPos, &Light);
      // A light at the bound centre gives no direction to light from.
      if (PSVECSquareMag(&Light) > 1e-5f)
        PSVECNormalize(&Light, &Light);
      else
        bHaveVector = false;
    } else {
      qfvector Dir;
      // Not normalised here: the comparisons with 0.999 below read the dot product as a cosine, so
      // they expect a unit direction.
      pLight->GetDirection(&Dir);
      Light = Vec{Dir.X, Dir.Y, Dir.Z};
    }

    if (bHaveVector) {
      // Applies the rotation part only. A direction must not pick up the camera's translation.
      PSMTXMultVecSR(View.m, &Light, &Light);
      const Vec ViewVec = {0.0f, 0.0f, -1.0f};
      const float d = PSVECDotProduct(&Light, &ViewVec);
      // In view space the eye looks along -z. Near -1 the light shines straight towards the eye;
      // the two vectors cancel, no half-way direction exists, and the zero matrix is kept.
      if (d > -0.999f) {
        Vec Half;
        C_VECHalfAngle(&Light, &ViewVec, &Half);
        // C_VECHalfAngle returns a vector pointing back towards light and eye. Negated, it points
        // away from the eye like ViewVec, which it is then rotated onto.
        PSVECScale(&Half, &Half, -1.0f);
        Mtx ModelView, Normal;
        PSMTXConcat(View.m, Model, ModelView);
        // The result of the inversion is not tested, so the matrix is zeroed first to have defined
        // contents if the model-view matrix has no inverse.
        ZeroMtx(Normal);
        PSMTXInvXpose(ModelView, Normal);
        Mtx Rotation;
        // The half-way direction already lies along the view axis, and the cross product would be
        // too close to zero to serve as a rotation axis.
        if (d >= 0.999f) {
          PSMTXIdentity(Rotation);
        } else {
          Vec Axis;
          PSVECCrossProduct(&Half, &ViewVec, &Axis);
          float Cos = PSVECDotProduct(&ViewVec, &Half);
          // Rounding can push the product slightly past 1, for which acos returns NaN.
          Cos = Cos < -1.0f ? -1.0f : (Cos > 1.0f ? 1.0f : Cos);
          PSMTXRotAxisRad(Rotation, &Axis, std::acos(Cos));
        }
        // Shininess 0 gives 0.5, which spreads normals from -1 to 1 over exactly 0 to 1 of the
        // texture. Shininess 1 gives 7.5, so the same texture range covers a much narrower set of
        // normals and the highlight shrinks.
        const float Scale = 7.0f * pMaterial->GetShininess() + 0.5f;
        Mtx ScaleMtx;
        PSMTXScale(ScaleMtx, Scale, Scale, 1.0f);
        // The rightmost matrix acts first: normal to view space, rotation, scale, then the shift
        // by 0.5. Shifting before the scale would move the highlight off the centre.
        PSMTXConcat(Rotation, Normal, Result);
        PSMTXConcat(ScaleMtx, Result, Result);
        PSMTXTransApply(Result, Result, 0.5f, 0.5f, 0.0f);
      }
    }
  }
  // Loading into the identity slot would change every generator that relies
  // on it.
  if (m_SpecularMatrixID == GX_IDENTITY) {
    QFFAILL(ASSERT_LIFE, "Invalid Specular Matrix ID");
    return;
  }
  GXLoadTexMtxImm(Result, m_SpecularMatrixID, GX_MTX2x4);
}

void tTEV::SetupReflectionShader(const msmatrix* pModelView) const {
  QFASSERT_POINTER(pModelView);
  if (m_ReflectionMatrixID == GX_IDENTITY) {
    QFFAILL(ASSERT_LIFE, "Invalid Reflection Matrix ID");
  } else if (QFDebug_IsValidPointer(pModelView)) {
    Mtx Normal;
    ZeroMtx(Normal);
    // Normals take the inverse transpose, which keeps them perpendicular to the surface when the
    // model is scaled unevenly.
    PSMTXInvXpose(pModelView->m, Normal);
    GXLoadTexMtxImm(Normal, m_ReflectionMatrixID, GX_MTX3x4);
  }
  // From view-space normals (-1..1) to texture coordinates (0..1), t down.
  Mtx Post;
  // The normal (0, 1, 0) gives s = 0.5 and t = 0, the top of the texture; (1, 0, 0) gives s = 1
  // and t = 0.5. The third row is 0 * z + 1, so the divide that follows a three-row matrix changes
  // nothing.
  PSMTXScale(Post, 0.5f, -0.5f, 0.0f);
  PSMTXTransApply(Post, Post, 0.5f, 0.5f, 1.0f);
  // The slot is fixed, so the generator that reads the reflection matrix has to name GX_PTTEXMTX0
  // as its post-transform matrix.
  GXLoadTexMtxImm(Post, GX_PTTEXMTX0, GX_MTX3x4);
}

// ---------------------------------------------------------------------------
// Applying
// ---------------------------------------------------------------------------
void tTEV::LoadShaderMatrices(tWIIModel* pModel, tWIIMaterial* pMaterial, const msmatrix* pModelView) const {
  // Both matrices depend on the model or material being drawn, and the mirror does not record
  // them, so they are loaded on each apply, the quick path included. A set-up that uses neither
  // can be applied with null pointers.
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
  // Worked out in locals, so a model's or material's override never alters the set-up itself. The
  // mirror records the values used, and the next draw is compared with those.
  GXBool ZWrite = m_ZTest_Write;
  if (pModel && pModel->FlagIsSet(tWIIModel::PLOTALWAYS)) ZEnable = GX_FALSE;
  if (pMaterial && (pMaterial->GetFlags() & tQFMaterial::FLAG_NOZTEST)) ZEnable = GX_FALSE;
  if (pModel && pModel->FlagIsSet(tWIIModel::NOZWRITE)) ZWrite = GX_FALSE;
  if (!ZEnable) BiasZ = 0;

  // Quick path: the pipeline already holds this set-up (with this draw's
  // depth mode and bias); only the per-draw matrices change.
  if (!m.s_bDirty && m.s_pLastTEV == this && !m_bModified && m.s_BiasZ == BiasZ && s.m_ZTest_Enable == ZEnable &&
      s.m_ZTest_Write == ZWrite) {
    // Textures are not bound again here. Code that binds its own textures or changes other
    // pipeline state between draws has to call SetDirty first.
    LoadShaderMatrices(pModel, pMaterial, pModelView);
    return;
  }

  const bool bDirty = m.s_bDirty;
  // A bias uses one texture map, one generator and one colour stage after the set-up's own, so a
  // set-up drawn with a bias has to leave one of each unused.
  const int32_t BiasExtra = BiasZ ? 1 : 0;

  // 1. No indirect texturing unless an indirect stage says so.
  for (uint32_t i = 0; i < GX_MAX_TEVSTAGE; ++i) GXSetTevDirect(static_cast<GXTevStageID>(i));

  // 2. Depth mode.
  if (bDirty || s.m_ZTest_Enable != ZEnable || s.m_ZTest_Func != m_ZTest_Func || s.m_ZTest_Write != ZWrite) {
    GXSetZMode(ZEnable, m_ZTest_Func, ZWrite);
    s.m_ZTest_Enable = ZEnable;
    s.m_ZTest_Func = m_ZTest_Func;
    s.m_ZTest_Write = ZWrite;
  }

  // 3. Swap tables.  Table 0 is the identity in every set-up that does not
  // add more, so a set-up with one table sends it only to an untrusted
  // pipeline.
  if (bDirty || m_NumSwapTables >= 2) {
    for (int32_t i = 0; i < m_NumSwapTables; ++i) {
      // A different count resends all tables, which covers entries the mirror has never sent.
      // After a dirty apply with one table, a set-up with two finds 1 != 2 and sends both.
      if (bDirty || s.m_NumSwapTables != m_NumSwapTables || s.m_SwapTables[i] != m_SwapTables[i]) {
        m_SwapTables[i].Apply(static_cast<GXTevSwapSel>(i));
        s.m_SwapTables[i] = m_SwapTables[i];
      }
    }
    s.m_NumSwapTables = m_NumSwapTables;
  }

  // 4. Konstant colours.
  for (int32_t i = 0; i < m_NumKonstants; ++i) {
    if (bDirty || !SameColour(s.m_Konstants[i], m_Konstants[i])) {
      GXSetTevKColor(static_cast<GXTevKColorID>(i), m_Konstants[i]);
      s.m_Konstants[i] = m_Konstants[i];
    }
  }
  s.m_NumKonstants = m_NumKonstants;

  // 5. Textures, each with the palette slot of its map.
  for (int32_t i = 0; i < m_NumTextures; ++i) {
    // Bindings are not mirrored, so every full apply makes them again. If there is no default
    // texture either, the map keeps what it held.
    tWIIBitmap* pTexture = m_pTextures[i] ? m_pTextures[i] : QF3D_GetDefaultTexture();
    if (pTexture) pTexture->UseTexture(static_cast<GXTexMapID>(i), static_cast<GXTlut>(i));
  }

  // 6. Texture-coordinate generators (one more for a depth bias).
  const int32_t NumTexGens = m_NumTexGens + BiasExtra;
  if (bDirty || s.m_NumTexGens != NumTexGens) GXSetNumTexGens(static_cast<uint8_t>(NumTexGens));
  // The mirror holds the number sent, bias included. Drawing a set-up of two generators with a
  // bias and then without it compares 3 with 2 and sends the count again.
  s.m_NumTexGens = NumTexGens;
  for (int32_t i = 0; i < m_NumTexGens; ++i) m_TexGens[i].Apply(static_cast<GXTexCoordID>(i));

  // 7. Indirect stages and matrices.
  if (bDirty || s.m_NumIndirectStages != m_NumIndirectStages)
    GXSetNumIndStages(static_cast<uint8_t>(m_NumIndirectStages));
  s.m_NumIndirectStages = m_NumIndirectStages;
  // Has to follow step 1, which makes all stages direct; the other way round it would undo the
  // indirect set-up made here.
  for (int32_t i = 0; i < m_NumIndirectStages; ++i) m_IndirectStages[i].Apply(static_cast<GXIndTexStageID>(i));
  for (int32_t i = 0; i < m_NumIndirectMatrices; ++i)
    m_IndirectMatrices[i].Apply(static_cast<GXIndTexMtxID>(GX_ITM_0 + i));

  // 8. Colour stages.  A set-up without stages passes the rasterised colour
  // through stage 0, and says so in the stage count, so that no stage left
  // by another set-up runs after it.
  const int32_t NumColourStages = m_NumStages > 0 ? m_NumStages : 1;
  const int32_t NumTevStages = NumColourStages + BiasExtra;
  // As with the generators, the count includes the stage added for a bias.
  if (bDirty || s.m_NumStages != NumTevStages) GXSetNumTevStages(static_cast<uint8_t>(NumTevStages));
  s.m_NumStages = NumTevStages;
  if (m_NumStages > 0) {
    for (int32_t i = 0; i < m_NumStages; ++i) m_Stages[i].Apply();
  } else {
    const tStage PassThrough;  // stage 0, reset: GX_PASSCLR of the rasterised colour
    PassThrough.Apply();
  }

  // 9. Depth bias: a zero z texture on the map, coordinate and stage after
  // the set-up's own, added with the bias to every pixel's depth.
  if (BiasZ) {
    InitBiasTexture();
    // Counts equal the next free numbers: with two textures and one generator, the bias texture
    // goes on map 2 and coordinate 1.
    const GXTexMapID Map = static_cast<GXTexMapID>(m_NumTextures);
    const GXTexCoordID Coord = static_cast<GXTexCoordID>(m_NumTexGens);
    GXLoadTexObj(&m.s_BiasTexObj, Map);
    GXSetZTexture(GX_ZT_ADD, GX_TF_Z8, BiasZ);
    // The coordinate's value does not matter, since all texels are zero. Position is used as the
    // source, and the generator exists to give the stage a coordinate.
    GXSetTexCoordGen2(Coord, GX_TG_MTX2x4, GX_TG_POS, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    tStage Bias;
    // Set before Reset, so that the stage passes on the previous stage's result. NumColourStages
    // is at least 1, so it is never stage 0, which would read the rasterised colour.
    Bias.m_StageID = static_cast<GXTevStageID>(NumColourStages);
    Bias.Reset();
    Bias.SetTevOrder(Coord, Map, GX_COLOR_NULL);
    Bias.Apply();
  } else if (bDirty || m.s_BiasZ) {
    // Sent only if the last full apply left a bias on or the state is unknown.
    GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z8, 0);
  }

  // 10. Alpha test.
  if (bDirty || s.m_bAlphaTest != m_bAlphaTest || s.m_AlphaTest_Comp0 != m_AlphaTest_Comp0 ||
      s.m_AlphaTest_Ref0 != m_AlphaTest_Ref0 || s.m_AlphaTest_Op != m_AlphaTest_Op ||
      s.m_AlphaTest_Comp1 != m_AlphaTest_Comp1 || s.m_AlphaTest_Ref1 != m_AlphaTest_Ref1) {
    // Sent even when the test is inactive: a set-up that lets all pixels pass has to replace the
    // comparison an earlier one left in place.
    GXSetAlphaCompare(m_AlphaTest_Comp0, m_AlphaTest_Ref0, m_AlphaTest_Op, m_AlphaTest_Comp1, m_AlphaTest_Ref1);
    s.m_bAlphaTest = m_bAlphaTest;
    s.m_AlphaTest_Comp0 = m_AlphaTest_Comp0;
    s.m_AlphaTest_Ref0 = m_AlphaTest_Ref0;
    s.m_AlphaTest_Op = m_AlphaTest_Op;
    s.m_AlphaTest_Comp1 = m_AlphaTest_Comp1;
    s.m_AlphaTest_Ref1 = m_AlphaTest_Ref1;
  }

  // 11. A bias or an alpha test that can reject pixels needs the depth
  // compare after texturing.
  const GXBool ZCompBeforeTex = (BiasZ || m_bAlphaTest) ? GX_FALSE : GX_TRUE;
  if (bDirty || m.s_ZCompLoc != ZCompBeforeTex) {
    // Comparing early would write depth for pixels the alpha test then rejects, and would use the
    // depth from before the bias is added.
    GXSetZCompLoc(ZCompBeforeTex);
    m.s_ZCompLoc = ZCompBeforeTex;
  }

  // 12. Blending: only the fields the type uses count as changes.
  bool bSendBlend = bDirty;
  if (!bSendBlend) {
    // Fields the type does not use may differ from the mirror without being sent. That does no
    // harm later: changing to a type that uses them is itself a difference, and all four fields
    // then go out together.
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

  // 13. Write masks.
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

  // 14. Per-draw matrices.
  LoadShaderMatrices(pModel, pMaterial, pModelView);

  // 15.
  m_bModified = false;
  // Cleared last, because the steps above add to the mirror as they go. From here on it describes
  // what this call sent.
  m.s_bDirty = false;
  m.s_pLastTEV = this;
  m.s_BiasZ = BiasZ;
}

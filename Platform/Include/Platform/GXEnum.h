// Enumeration values of the console graphics layer.
//
// These numbers are data: shader scripts name the constants and the engine's
// script constant table turns the names into these values, and engine records
// keep them in bytes.  Every value the engine relies on is kept exactly; the
// others are fixed here once, distinct within their enumeration.  The layer
// and the constant table both take them from this header.
//
// Every enumeration has a fixed 32-bit underlying type, so that any number a
// script or a file supplies is a valid value of the type; the setters check
// the range themselves and replace a bad value by a safe one.
#pragma once

#include <cstdint>

typedef uint8_t GXBool;
enum : uint8_t { GX_FALSE = 0, GX_TRUE = 1, GX_DISABLE = 0, GX_ENABLE = 1 };

// ---------------------------------------------------------------------------
// Primitives and vertex formats
// ---------------------------------------------------------------------------
// A primitive command byte is the primitive ORed with the vertex format.
typedef enum _GXPrimitive : uint32_t {
  GX_QUADS = 0x80,
  GX_TRIANGLES = 0x90,
  GX_TRIANGLESTRIP = 0x98,
  GX_TRIANGLEFAN = 0xA0,
  GX_LINES = 0xA8,
  GX_LINESTRIP = 0xB0,
  GX_POINTS = 0xB8,
} GXPrimitive;
// The display-list command that does nothing (the padding of GDPadCurr32).
enum : uint8_t { GX_NOP = 0x00 };

typedef enum _GXVtxFmt : uint32_t {
  GX_VTXFMT0 = 0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT3,
  GX_VTXFMT4, GX_VTXFMT5, GX_VTXFMT6, GX_VTXFMT7,
  GX_MAX_VTXFMT
} GXVtxFmt;

typedef enum _GXAttr : uint32_t {
  GX_VA_PNMTXIDX = 0,
  GX_VA_TEX0MTXIDX, GX_VA_TEX1MTXIDX, GX_VA_TEX2MTXIDX, GX_VA_TEX3MTXIDX,
  GX_VA_TEX4MTXIDX, GX_VA_TEX5MTXIDX, GX_VA_TEX6MTXIDX, GX_VA_TEX7MTXIDX,
  GX_VA_POS = 9,
  GX_VA_NRM = 10,
  GX_VA_CLR0 = 11,
  GX_VA_CLR1 = 12,
  GX_VA_TEX0 = 13, GX_VA_TEX1, GX_VA_TEX2, GX_VA_TEX3,
  GX_VA_TEX4, GX_VA_TEX5, GX_VA_TEX6, GX_VA_TEX7,
  // Normal, tangent and binormal in one attribute (GX_NRM_NBT): the order of
  // the three vectors is normal, tangent, binormal.
  GX_VA_NBT = 21,
  GX_VA_MAX_ATTR = 22,
  GX_VA_NULL = 0xFF
} GXAttr;

typedef enum _GXAttrType : uint32_t { GX_NONE = 0, GX_DIRECT = 1, GX_INDEX8 = 2, GX_INDEX16 = 3 } GXAttrType;

typedef enum _GXCompCnt : uint32_t {
  GX_POS_XY = 0, GX_POS_XYZ = 1,
  GX_NRM_XYZ = 0, GX_NRM_NBT = 1, GX_NRM_NBT3 = 2,
  GX_CLR_RGB = 0, GX_CLR_RGBA = 1,
  GX_TEX_S = 0, GX_TEX_ST = 1
} GXCompCnt;

// Component types; a fixed-point component is the integer divided by 2^frac.
// Colour types share the numbering (RGBA8 is 5, as the model data records it).
typedef enum _GXCompType : uint32_t {
  GX_U8 = 0, GX_S8 = 1, GX_U16 = 2, GX_S16 = 3, GX_F32 = 4,
  GX_RGB565 = 0, GX_RGB8 = 1, GX_RGBX8 = 2, GX_RGBA4 = 3, GX_RGBA6 = 4, GX_RGBA8 = 5
} GXCompType;

// ---------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------
typedef enum _GXPosNrmMtx : uint32_t {
  GX_PNMTX0 = 0, GX_PNMTX1 = 3, GX_PNMTX2 = 6, GX_PNMTX3 = 9, GX_PNMTX4 = 12,
  GX_PNMTX5 = 15, GX_PNMTX6 = 18, GX_PNMTX7 = 21, GX_PNMTX8 = 24, GX_PNMTX9 = 27
} GXPosNrmMtx;

typedef enum _GXTexMtx : uint32_t {
  GX_TEXMTX0 = 30, GX_TEXMTX1 = 33, GX_TEXMTX2 = 36, GX_TEXMTX3 = 39, GX_TEXMTX4 = 42,
  GX_TEXMTX5 = 45, GX_TEXMTX6 = 48, GX_TEXMTX7 = 51, GX_TEXMTX8 = 54, GX_TEXMTX9 = 57,
  GX_IDENTITY = 60
} GXTexMtx;

typedef enum _GXPTTexMtx : uint32_t {
  GX_PTTEXMTX0 = 64, GX_PTTEXMTX1 = 67, GX_PTTEXMTX2 = 70, GX_PTTEXMTX3 = 73,
  GX_PTTEXMTX4 = 76, GX_PTTEXMTX5 = 79, GX_PTTEXMTX6 = 82, GX_PTTEXMTX7 = 85,
  GX_PTTEXMTX8 = 88, GX_PTTEXMTX9 = 91, GX_PTTEXMTX10 = 94, GX_PTTEXMTX11 = 97,
  GX_PTTEXMTX12 = 100, GX_PTTEXMTX13 = 103, GX_PTTEXMTX14 = 106, GX_PTTEXMTX15 = 109,
  GX_PTTEXMTX16 = 112, GX_PTTEXMTX17 = 115, GX_PTTEXMTX18 = 118, GX_PTTEXMTX19 = 121,
  GX_PTIDENTITY = 125
} GXPTTexMtx;

typedef enum _GXTexMtxType : uint32_t { GX_MTX3x4 = 0, GX_MTX2x4 = 1 } GXTexMtxType;
typedef enum _GXProjectionType : uint32_t { GX_PERSPECTIVE = 0, GX_ORTHOGRAPHIC = 1 } GXProjectionType;

// ---------------------------------------------------------------------------
// Texture coordinates
// ---------------------------------------------------------------------------
typedef enum _GXTexCoordID : uint32_t {
  GX_TEXCOORD0 = 0, GX_TEXCOORD1, GX_TEXCOORD2, GX_TEXCOORD3,
  GX_TEXCOORD4, GX_TEXCOORD5, GX_TEXCOORD6, GX_TEXCOORD7,
  GX_MAX_TEXCOORD = 8,
  GX_TEXCOORD_NULL = 0xFF
} GXTexCoordID;

// The generator types in the order the hardware needs them sorted.
typedef enum _GXTexGenType : uint32_t {
  GX_TG_MTX3x4 = 0, GX_TG_MTX2x4 = 1,
  GX_TG_BUMP0 = 2, GX_TG_BUMP1, GX_TG_BUMP2, GX_TG_BUMP3,
  GX_TG_BUMP4, GX_TG_BUMP5, GX_TG_BUMP6, GX_TG_BUMP7,
  GX_TG_SRTG = 10
} GXTexGenType;

typedef enum _GXTexGenSrc : uint32_t {
  GX_TG_POS = 0, GX_TG_NRM = 1, GX_TG_BINRM = 2, GX_TG_TANGENT = 3,
  GX_TG_TEX0 = 4, GX_TG_TEX1, GX_TG_TEX2, GX_TG_TEX3,
  GX_TG_TEX4, GX_TG_TEX5, GX_TG_TEX6, GX_TG_TEX7,
  GX_TG_TEXCOORD0 = 12, GX_TG_TEXCOORD1, GX_TG_TEXCOORD2, GX_TG_TEXCOORD3,
  GX_TG_TEXCOORD4, GX_TG_TEXCOORD5, GX_TG_TEXCOORD6,
  GX_TG_COLOR0 = 19, GX_TG_COLOR1 = 20
} GXTexGenSrc;

// ---------------------------------------------------------------------------
// Textures and palettes
// ---------------------------------------------------------------------------
typedef enum _GXTexMapID : uint32_t {
  GX_TEXMAP0 = 0, GX_TEXMAP1, GX_TEXMAP2, GX_TEXMAP3,
  GX_TEXMAP4, GX_TEXMAP5, GX_TEXMAP6, GX_TEXMAP7,
  GX_MAX_TEXMAP = 8,
  GX_TEXMAP_NULL = 0xFF
} GXTexMapID;

// Texture formats, texture-copy formats among them.  Bit 0x10 marks depth
// formats, bit 0x20 the copy-only formats.
typedef enum _GXTexFmt : uint32_t {
  GX_TF_I4 = 0, GX_TF_I8 = 1, GX_TF_IA4 = 2, GX_TF_IA8 = 3,
  GX_TF_RGB565 = 4, GX_TF_RGB5A3 = 5, GX_TF_RGBA8 = 6,
  GX_TF_C4 = 8, GX_TF_C8 = 9, GX_TF_C14X2 = 10,
  GX_TF_CMPR = 14,
  GX_TF_Z8 = 0x11, GX_TF_Z16 = 0x13, GX_TF_Z24X8 = 0x16,
  GX_CTF_R4 = 0x20, GX_CTF_RA4 = 0x22, GX_CTF_RA8 = 0x23,
  GX_CTF_A8 = 0x27, GX_CTF_R8 = 0x28, GX_CTF_G8 = 0x29, GX_CTF_B8 = 0x2A,
  GX_CTF_RG8 = 0x2B, GX_CTF_GB8 = 0x2C
} GXTexFmt;

typedef enum _GXTexWrapMode : uint32_t { GX_CLAMP = 0, GX_REPEAT = 1, GX_MIRROR = 2, GX_MAX_TEXWRAPMODE } GXTexWrapMode;

typedef enum _GXTexFilter : uint32_t {
  GX_NEAR = 0, GX_LINEAR = 1,
  GX_NEAR_MIP_NEAR = 2, GX_LIN_MIP_NEAR = 3, GX_NEAR_MIP_LIN = 4, GX_LIN_MIP_LIN = 5
} GXTexFilter;

typedef enum _GXAnisotropy : uint32_t { GX_ANISO_1 = 0, GX_ANISO_2 = 1, GX_ANISO_4 = 2, GX_MAX_ANISOTROPY } GXAnisotropy;

typedef enum _GXTlutFmt : uint32_t { GX_TL_IA8 = 0, GX_TL_RGB565 = 1, GX_TL_RGB5A3 = 2, GX_MAX_TLUTFMT } GXTlutFmt;

typedef enum _GXTlut : uint32_t {
  GX_TLUT0 = 0, GX_TLUT1, GX_TLUT2, GX_TLUT3, GX_TLUT4, GX_TLUT5, GX_TLUT6, GX_TLUT7,
  GX_TLUT8, GX_TLUT9, GX_TLUT10, GX_TLUT11, GX_TLUT12, GX_TLUT13, GX_TLUT14, GX_TLUT15,
  GX_BIGTLUT0, GX_BIGTLUT1, GX_BIGTLUT2, GX_BIGTLUT3,
  GX_MAX_TLUT
} GXTlut;

// ---------------------------------------------------------------------------
// Texture environment
// ---------------------------------------------------------------------------
typedef enum _GXTevStageID : uint32_t {
  GX_TEVSTAGE0 = 0, GX_TEVSTAGE1, GX_TEVSTAGE2, GX_TEVSTAGE3,
  GX_TEVSTAGE4, GX_TEVSTAGE5, GX_TEVSTAGE6, GX_TEVSTAGE7,
  GX_TEVSTAGE8, GX_TEVSTAGE9, GX_TEVSTAGE10, GX_TEVSTAGE11,
  GX_TEVSTAGE12, GX_TEVSTAGE13, GX_TEVSTAGE14, GX_TEVSTAGE15,
  GX_MAX_TEVSTAGE = 16
} GXTevStageID;

// Preset stage modes (GXSetTevOp), contiguous from MODULATE to PASSCLR.
typedef enum _GXTevMode : uint32_t {
  GX_MODULATE = 0, GX_DECAL = 1, GX_BLEND = 2, GX_REPLACE = 3, GX_PASSCLR = 4
} GXTevMode;

typedef enum _GXTevColorArg : uint32_t {
  GX_CC_CPREV = 0, GX_CC_APREV = 1, GX_CC_C0 = 2, GX_CC_A0 = 3,
  GX_CC_C1 = 4, GX_CC_A1 = 5, GX_CC_C2 = 6, GX_CC_A2 = 7,
  GX_CC_TEXC = 8, GX_CC_TEXA = 9, GX_CC_RASC = 10, GX_CC_RASA = 11,
  GX_CC_ONE = 12, GX_CC_HALF = 13, GX_CC_KONST = 14, GX_CC_ZERO = 15
} GXTevColorArg;

// GX_CA_ONE is GX_CA_KONST: it reads the stage's konstant alpha selection,
// which is 1.0 unless the stage selects otherwise.
typedef enum _GXTevAlphaArg : uint32_t {
  GX_CA_APREV = 0, GX_CA_A0 = 1, GX_CA_A1 = 2, GX_CA_A2 = 3,
  GX_CA_TEXA = 4, GX_CA_RASA = 5, GX_CA_KONST = 6, GX_CA_ONE = 6, GX_CA_ZERO = 7
} GXTevAlphaArg;

typedef enum _GXTevOp : uint32_t {
  GX_TEV_ADD = 0, GX_TEV_SUB = 1,
  GX_TEV_COMP_R8_GT = 8, GX_TEV_COMP_R8_EQ = 9,
  GX_TEV_COMP_GR16_GT = 10, GX_TEV_COMP_GR16_EQ = 11,
  GX_TEV_COMP_BGR24_GT = 12, GX_TEV_COMP_BGR24_EQ = 13,
  GX_TEV_COMP_RGB8_GT = 14, GX_TEV_COMP_RGB8_EQ = 15,
  GX_TEV_COMP_A8_GT = 14, GX_TEV_COMP_A8_EQ = 15
} GXTevOp;

typedef enum _GXTevBias : uint32_t { GX_TB_ZERO = 0, GX_TB_ADDHALF = 1, GX_TB_SUBHALF = 2, GX_MAX_TEVBIAS } GXTevBias;
typedef enum _GXTevScale : uint32_t {
  GX_CS_SCALE_1 = 0, GX_CS_SCALE_2 = 1, GX_CS_SCALE_4 = 2, GX_CS_DIVIDE_2 = 3, GX_MAX_TEVSCALE
} GXTevScale;

typedef enum _GXTevRegID : uint32_t { GX_TEVPREV = 0, GX_TEVREG0 = 1, GX_TEVREG1 = 2, GX_TEVREG2 = 3, GX_MAX_TEVREG } GXTevRegID;

typedef enum _GXTevKColorID : uint32_t { GX_KCOLOR0 = 0, GX_KCOLOR1, GX_KCOLOR2, GX_KCOLOR3, GX_MAX_KCOLOR } GXTevKColorID;

// Konstant selections: 0..7 the fixed fractions 8/8..1/8, 12 + k all of
// konstant colour k, 16/20/24/28 + k its red/green/blue/alpha channel.
typedef enum _GXTevKColorSel : uint32_t {
  GX_TEV_KCSEL_8_8 = 0, GX_TEV_KCSEL_7_8 = 1, GX_TEV_KCSEL_6_8 = 2, GX_TEV_KCSEL_5_8 = 3,
  GX_TEV_KCSEL_4_8 = 4, GX_TEV_KCSEL_3_8 = 5, GX_TEV_KCSEL_2_8 = 6, GX_TEV_KCSEL_1_8 = 7,
  GX_TEV_KCSEL_1 = 0, GX_TEV_KCSEL_3_4 = 2, GX_TEV_KCSEL_1_2 = 4, GX_TEV_KCSEL_1_4 = 6,
  GX_TEV_KCSEL_K0 = 12, GX_TEV_KCSEL_K1 = 13, GX_TEV_KCSEL_K2 = 14, GX_TEV_KCSEL_K3 = 15,
  GX_TEV_KCSEL_K0_R = 16, GX_TEV_KCSEL_K1_R = 17, GX_TEV_KCSEL_K2_R = 18, GX_TEV_KCSEL_K3_R = 19,
  GX_TEV_KCSEL_K0_G = 20, GX_TEV_KCSEL_K1_G = 21, GX_TEV_KCSEL_K2_G = 22, GX_TEV_KCSEL_K3_G = 23,
  GX_TEV_KCSEL_K0_B = 24, GX_TEV_KCSEL_K1_B = 25, GX_TEV_KCSEL_K2_B = 26, GX_TEV_KCSEL_K3_B = 27,
  GX_TEV_KCSEL_K0_A = 28, GX_TEV_KCSEL_K1_A = 29, GX_TEV_KCSEL_K2_A = 30, GX_TEV_KCSEL_K3_A = 31
} GXTevKColorSel;

typedef enum _GXTevKAlphaSel : uint32_t {
  GX_TEV_KASEL_8_8 = 0, GX_TEV_KASEL_7_8 = 1, GX_TEV_KASEL_6_8 = 2, GX_TEV_KASEL_5_8 = 3,
  GX_TEV_KASEL_4_8 = 4, GX_TEV_KASEL_3_8 = 5, GX_TEV_KASEL_2_8 = 6, GX_TEV_KASEL_1_8 = 7,
  GX_TEV_KASEL_1 = 0, GX_TEV_KASEL_3_4 = 2, GX_TEV_KASEL_1_2 = 4, GX_TEV_KASEL_1_4 = 6,
  GX_TEV_KASEL_K0_R = 16, GX_TEV_KASEL_K1_R = 17, GX_TEV_KASEL_K2_R = 18, GX_TEV_KASEL_K3_R = 19,
  GX_TEV_KASEL_K0_G = 20, GX_TEV_KASEL_K1_G = 21, GX_TEV_KASEL_K2_G = 22, GX_TEV_KASEL_K3_G = 23,
  GX_TEV_KASEL_K0_B = 24, GX_TEV_KASEL_K1_B = 25, GX_TEV_KASEL_K2_B = 26, GX_TEV_KASEL_K3_B = 27,
  GX_TEV_KASEL_K0_A = 28, GX_TEV_KASEL_K1_A = 29, GX_TEV_KASEL_K2_A = 30, GX_TEV_KASEL_K3_A = 31
} GXTevKAlphaSel;

typedef enum _GXTevSwapSel : uint32_t {
  GX_TEV_SWAP0 = 0, GX_TEV_SWAP1, GX_TEV_SWAP2, GX_TEV_SWAP3, GX_MAX_TEVSWAP
} GXTevSwapSel;
typedef enum _GXTevColorChan : uint32_t { GX_CH_RED = 0, GX_CH_GREEN = 1, GX_CH_BLUE = 2, GX_CH_ALPHA = 3 } GXTevColorChan;

// Colour channels: the first four address channel controls, COLOR0A0 and
// COLOR1A1 both halves; the rest are rasterised inputs a stage may take.
typedef enum _GXChannelID : uint32_t {
  GX_COLOR0 = 0, GX_COLOR1 = 1, GX_ALPHA0 = 2, GX_ALPHA1 = 3,
  GX_COLOR0A0 = 4, GX_COLOR1A1 = 5,
  GX_COLOR_ZERO = 6, GX_ALPHA_BUMP = 7, GX_ALPHA_BUMPN = 8,
  GX_COLOR_NULL = 0xFF
} GXChannelID;

// ---------------------------------------------------------------------------
// Indirect texturing
// ---------------------------------------------------------------------------
typedef enum _GXIndTexStageID : uint32_t {
  GX_INDTEXSTAGE0 = 0, GX_INDTEXSTAGE1, GX_INDTEXSTAGE2, GX_INDTEXSTAGE3, GX_MAX_INDTEXSTAGE
} GXIndTexStageID;
typedef enum _GXIndTexScale : uint32_t {
  GX_ITS_1 = 0, GX_ITS_2, GX_ITS_4, GX_ITS_8, GX_ITS_16, GX_ITS_32, GX_ITS_64, GX_ITS_128, GX_ITS_256,
  GX_MAX_ITSCALE
} GXIndTexScale;
// Bits kept of each indirect texel component: 8, 5, 4 or 3.
typedef enum _GXIndTexFormat : uint32_t { GX_ITF_8 = 0, GX_ITF_5 = 1, GX_ITF_4 = 2, GX_ITF_3 = 3, GX_MAX_ITFORMAT } GXIndTexFormat;
// Which of the s, t, u components get the bias (bit 1 s, bit 2 t, bit 4 u).
typedef enum _GXIndTexBiasSel : uint32_t {
  GX_ITB_NONE = 0, GX_ITB_S = 1, GX_ITB_T = 2, GX_ITB_ST = 3,
  GX_ITB_U = 4, GX_ITB_SU = 5, GX_ITB_TU = 6, GX_ITB_STU = 7, GX_MAX_ITBIAS
} GXIndTexBiasSel;
typedef enum _GXIndTexMtxID : uint32_t {
  GX_ITM_OFF = 0, GX_ITM_0 = 1, GX_ITM_1 = 2, GX_ITM_2 = 3,
  GX_ITM_S0 = 5, GX_ITM_S1 = 6, GX_ITM_S2 = 7,
  GX_ITM_T0 = 9, GX_ITM_T1 = 10, GX_ITM_T2 = 11
} GXIndTexMtxID;
// Wrap of the regular coordinate (in texels) before the offset is added.
typedef enum _GXIndTexWrap : uint32_t {
  GX_ITW_OFF = 0, GX_ITW_256 = 1, GX_ITW_128 = 2, GX_ITW_64 = 3, GX_ITW_32 = 4, GX_ITW_16 = 5, GX_ITW_0 = 6,
  GX_MAX_ITWRAP
} GXIndTexWrap;
typedef enum _GXIndTexAlphaSel : uint32_t { GX_ITBA_OFF = 0, GX_ITBA_S = 1, GX_ITBA_T = 2, GX_ITBA_U = 3, GX_MAX_ITBALPHA } GXIndTexAlphaSel;

// ---------------------------------------------------------------------------
// Pixel tests, blending, fog
// ---------------------------------------------------------------------------
typedef enum _GXCompare : uint32_t {
  GX_NEVER = 0, GX_LESS = 1, GX_EQUAL = 2, GX_LEQUAL = 3,
  GX_GREATER = 4, GX_NEQUAL = 5, GX_GEQUAL = 6, GX_ALWAYS = 7
} GXCompare;
typedef enum _GXAlphaOp : uint32_t { GX_AOP_AND = 0, GX_AOP_OR = 1, GX_AOP_XOR = 2, GX_AOP_XNOR = 3, GX_MAX_ALPHAOP } GXAlphaOp;

typedef enum _GXBlendMode : uint32_t { GX_BM_NONE = 0, GX_BM_BLEND = 1, GX_BM_LOGIC = 2, GX_BM_SUBTRACT = 3, GX_MAX_BLENDMODE } GXBlendMode;
// The colour factors read the other side's colour: as a source factor
// DSTCLR is the destination colour, as a destination factor the source colour.
typedef enum _GXBlendFactor : uint32_t {
  GX_BL_ZERO = 0, GX_BL_ONE = 1,
  GX_BL_SRCCLR = 2, GX_BL_DSTCLR = 2, GX_BL_INVSRCCLR = 3, GX_BL_INVDSTCLR = 3,
  GX_BL_SRCALPHA = 4, GX_BL_INVSRCALPHA = 5, GX_BL_DSTALPHA = 6, GX_BL_INVDSTALPHA = 7
} GXBlendFactor;
typedef enum _GXLogicOp : uint32_t {
  GX_LO_CLEAR = 0, GX_LO_AND = 1, GX_LO_REVAND = 2, GX_LO_COPY = 3,
  GX_LO_INVAND = 4, GX_LO_NOOP = 5, GX_LO_XOR = 6, GX_LO_OR = 7,
  GX_LO_NOR = 8, GX_LO_EQUIV = 9, GX_LO_INV = 10, GX_LO_REVOR = 11,
  GX_LO_INVCOPY = 12, GX_LO_INVOR = 13, GX_LO_NAND = 14, GX_LO_SET = 15
} GXLogicOp;

typedef enum _GXZTexOp : uint32_t { GX_ZT_DISABLE = 0, GX_ZT_ADD = 1, GX_ZT_REPLACE = 2, GX_MAX_ZTEXOP } GXZTexOp;

// Fog: the perspective kinds use the eye distance recovered from the depth,
// the orthographic ones the depth itself.
typedef enum _GXFogType : uint32_t {
  GX_FOG_NONE = 0,
  GX_FOG_LIN = 2, GX_FOG_EXP = 4, GX_FOG_EXP2 = 5, GX_FOG_REVEXP = 6, GX_FOG_REVEXP2 = 7,
  GX_FOG_ORTHO_LIN = 10, GX_FOG_ORTHO_EXP = 12, GX_FOG_ORTHO_EXP2 = 13,
  GX_FOG_ORTHO_REVEXP = 14, GX_FOG_ORTHO_REVEXP2 = 15
} GXFogType;

typedef enum _GXCullMode : uint32_t { GX_CULL_NONE = 0, GX_CULL_FRONT = 1, GX_CULL_BACK = 2, GX_CULL_ALL = 3 } GXCullMode;
typedef enum _GXClipMode : uint32_t { GX_CLIP_ENABLE = 0, GX_CLIP_DISABLE = 1 } GXClipMode;

// ---------------------------------------------------------------------------
// Lighting
// ---------------------------------------------------------------------------
typedef enum _GXLightID : uint32_t {
  GX_LIGHT0 = 0x01, GX_LIGHT1 = 0x02, GX_LIGHT2 = 0x04, GX_LIGHT3 = 0x08,
  GX_LIGHT4 = 0x10, GX_LIGHT5 = 0x20, GX_LIGHT6 = 0x40, GX_LIGHT7 = 0x80,
  GX_MAX_LIGHT = 0x100, GX_LIGHT_NULL = 0
} GXLightID;
typedef enum _GXColorSrc : uint32_t { GX_SRC_REG = 0, GX_SRC_VTX = 1 } GXColorSrc;
typedef enum _GXDiffuseFn : uint32_t { GX_DF_NONE = 0, GX_DF_SIGN = 1, GX_DF_CLAMP = 2 } GXDiffuseFn;
typedef enum _GXAttnFn : uint32_t { GX_AF_SPEC = 0, GX_AF_SPOT = 1, GX_AF_NONE = 2 } GXAttnFn;
typedef enum _GXSpotFn : uint32_t {
  GX_SP_OFF = 0, GX_SP_FLAT = 1, GX_SP_COS = 2, GX_SP_COS2 = 3,
  GX_SP_SHARP = 4, GX_SP_RING1 = 5, GX_SP_RING2 = 6
} GXSpotFn;
typedef enum _GXDistAttnFn : uint32_t { GX_DA_OFF = 0, GX_DA_GENTLE = 1, GX_DA_MEDIUM = 2, GX_DA_STEEP = 3 } GXDistAttnFn;

// ---------------------------------------------------------------------------
// Frame buffers and copies
// ---------------------------------------------------------------------------
typedef enum _GXPixelFmt : uint32_t {
  GX_PF_RGB8_Z24 = 0, GX_PF_RGBA6_Z24 = 1, GX_PF_RGB565_Z16 = 2, GX_PF_Z24 = 3, GX_PF_Y8 = 4
} GXPixelFmt;
typedef enum _GXZFmt16 : uint32_t { GX_ZC_LINEAR = 0, GX_ZC_NEAR = 1, GX_ZC_MID = 2, GX_ZC_FAR = 3 } GXZFmt16;
typedef enum _GXGamma : uint32_t { GX_GM_1_0 = 0, GX_GM_1_7 = 1, GX_GM_2_2 = 2 } GXGamma;
typedef enum _GXFBClamp : uint32_t { GX_CLAMP_NONE = 0, GX_CLAMP_TOP = 1, GX_CLAMP_BOTTOM = 2 } GXFBClamp;
typedef enum _GXCopyMode : uint32_t { GX_COPY_PROGRESSIVE = 0, GX_COPY_INTLC_EVEN = 2, GX_COPY_INTLC_ODD = 3 } GXCopyMode;
typedef enum _GXMiscToken : uint32_t { GX_MT_NULL = 0, GX_MT_XF_FLUSH = 1, GX_MT_DL_SAVE_CONTEXT = 2 } GXMiscToken;
typedef enum _GXTexOffset : uint32_t {
  GX_TO_ZERO = 0, GX_TO_SIXTEENTH, GX_TO_EIGHTH, GX_TO_FOURTH, GX_TO_HALF, GX_TO_ONE, GX_MAX_TEXOFFSET
} GXTexOffset;
typedef enum _GXWarningLevel : uint32_t { GX_WARN_NONE = 0, GX_WARN_SEVERE, GX_WARN_MEDIUM, GX_WARN_ALL } GXWarningLevel;

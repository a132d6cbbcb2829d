// The console graphics layer: vertex formats, transforms, lighting, texture
// coordinates, textures, the texture environment (TEV), pixel tests, blending,
// fog, copies out of the embedded frame buffer, and draw synchronisation.
//
// Calls keep the console's names and argument orders.  The layer keeps the
// whole pipeline state as plain data and hands each draw to a back end
// (OpenGL 3.3, a recording back end for tests, or a null one; see GXHost.h).
//
// Threads: GXInit's thread is the graphics thread.  The object initialisers
// (GXInitTexObj…, GXInitTlutObj, GXInitLight…), GXGetTexBufferSize and the
// display-list writers (GD.h) are CPU work for any thread.  GXLoadTexMtxImm
// from another thread is queued and applied, in order, before the graphics
// thread's next GX call.  Any other call from another thread is reported once
// per call and ignored.
//
// Bad input: every setter checks its enumerations; a value out of range is
// reported once per call site and replaced by a safe one (input ZERO,
// operation ADD, coordinate or map NULL, factors ONE/ZERO, …).
//
// GXInit's defaults: one stage passing the rasterised colour (order
// TEXCOORD_NULL, TEXMAP_NULL, COLOR0A0), every stage's konstant selections
// 1.0, identity swap tables, registers and konstants 0; one colour channel,
// unlit, material from the vertex, material colour white, ambient black; no
// texture-coordinate generators or indirect stages; depth test LEQUAL with
// writes; no alpha test; no blending; colour and alpha writes on; no fog;
// back faces culled; identity matrices; viewport and scissor 640×480; copy
// clear black and farthest depth.
#pragma once

#include <cstdint>

#include "Platform/GXEnum.h"
#include "Platform/MTX.h"

struct GXColor {
  uint8_t r, g, b, a;
};
struct GXColorS10 {
  int16_t r, g, b, a;
};

// The command queue handed to GXInit.  The host draws through OpenGL; the
// memory is kept for the record only.
struct GXFifoObj {
  void* base;
  uint32_t size;
  uint32_t pad[6];
};

// A texture object: the texels, their layout and the sampler set-up.  Sides
// outside 1..1024 or an unknown format make an invalid object, which binds as
// no texture.
struct GXTexObj {
  const void* image;
  uint16_t width, height;
  uint8_t format;      // GXTexFmt
  uint8_t wrapS, wrapT;
  uint8_t mipmap;
  uint8_t minFilter, magFilter;
  uint8_t edgeLod, biasClamp;
  uint8_t anisotropy;
  uint8_t isCI;        // colour-index texture (C4, C8, C14X2)
  uint8_t valid;
  uint8_t pad0;
  float minLod, maxLod, lodBias;
  uint32_t tlut;       // palette slot of a colour-index texture (GXTlut)
  uint32_t pad1[4];
};

// A palette object: `entries` 16-bit values in host byte order.
struct GXTlutObj {
  const uint16_t* lut;
  uint32_t format;     // GXTlutFmt
  uint16_t entries;
  uint16_t pad0;
  uint32_t pad1[2];
};

// A light object (64 bytes): position and direction in view space, colour,
// angle attenuation a0 + a1·cos + a2·cos² (zero outside the spot cone) and
// distance attenuation 1 / (k0 + k1·d + k2·d²).
struct GXLightObj {
  float pos[3];
  float dir[3];
  float a[3];
  float k[3];
  float cutoffCos;     // cosine of the spot cut-off; −2 means no cut-off
  GXColor color;
  uint32_t pad[2];
};
static_assert(sizeof(GXLightObj) == 64, "the light object is a 64-byte record");

// A render mode: the embedded frame buffer (fbWidth × efbHeight), the external
// frame buffer's height, the video output window and the copy filter.
struct GXRenderModeObj {
  uint32_t viTVmode;           // VI_TVMODE(format, mode), VI.h
  uint16_t fbWidth;
  uint16_t efbHeight;
  uint16_t xfbHeight;
  uint16_t viXOrigin;
  uint16_t viYOrigin;
  uint16_t viWidth;
  uint16_t viHeight;
  uint32_t xFBmode;            // VI_XFBMODE_SF or VI_XFBMODE_DF
  uint8_t field_rendering;     // always off in this system's modes
  uint8_t aa;                  // anti-aliasing
  uint8_t sample_pattern[12][2];
  uint8_t vfilter[7];          // vertical filter, summing to 64
};

// The predefined render modes.
extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXNtsc480ProgSoft;
extern GXRenderModeObj GXEurgb60Hz480IntDf;
extern GXRenderModeObj GXEurgb60Hz480ProgSoft;
extern GXRenderModeObj GXPal528IntDf;
extern GXRenderModeObj GXMpal480IntDf;
extern GXRenderModeObj GXMpal480ProgSoft;

struct GXVtxDescList {
  GXAttr attr;
  GXAttrType type;
};
struct GXVtxAttrFmtList {
  GXAttr attr;
  GXCompCnt cnt;
  GXCompType type;
  uint8_t frac;
};

typedef void (*GXDrawDoneCallback)();

// ---------------------------------------------------------------------------
// Start-up, synchronisation
// ---------------------------------------------------------------------------
// Starts the layer on the calling thread (the graphics thread) with the
// documented defaults; returns the command-queue object.
GXFifoObj* GXInit(void* base, uint32_t size);
void GXSetVerifyLevel(GXWarningLevel level);
void GXFlush();
// Waits until everything sent so far is drawn.
void GXDrawDone();
void GXSetDrawDone();
void GXWaitDrawDone();
// Called (on the graphics thread) each time GXSetDrawDone's drawing is done.
GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb);
void GXAbortFrame();
void GXInvalidateVtxCache();
void GXInvalidateTexAll();
void GXSetMisc(GXMiscToken token, uint32_t value);

// ---------------------------------------------------------------------------
// Vertices
// ---------------------------------------------------------------------------
void GXClearVtxDesc();
void GXSetVtxDesc(GXAttr attr, GXAttrType type);
void GXSetVtxDescv(const GXVtxDescList* list);  // ended by GX_VA_NULL
void GXGetVtxDesc(GXAttr attr, GXAttrType* type);
void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, uint8_t frac);
void GXSetVtxAttrFmtv(GXVtxFmt fmt, const GXVtxAttrFmtList* list);  // ended by GX_VA_NULL
// An array of `count` elements `stride` bytes apart.  The count is ours: the
// console's arrays have no bounds, and indices at or past the count are not
// read (the primitive that names one is skipped with a report).  Components
// are in host byte order; RGBA8 colours are bytes R, G, B, A.
void GXSetArray(GXAttr attr, const void* base, uint32_t stride, uint32_t count);

// Immediate-mode primitives: GXBegin, then exactly nverts vertices, each
// giving its attributes in descriptor order, then GXEnd.
void GXBegin(GXPrimitive type, GXVtxFmt fmt, uint16_t nverts);
void GXEnd();

void GXPosition3f32(float x, float y, float z);
void GXPosition2f32(float x, float y);
void GXPosition3s16(int16_t x, int16_t y, int16_t z);
void GXPosition2s16(int16_t x, int16_t y);
void GXPosition3u16(uint16_t x, uint16_t y, uint16_t z);
void GXPosition3s8(int8_t x, int8_t y, int8_t z);
void GXPosition3u8(uint8_t x, uint8_t y, uint8_t z);
void GXPosition1x16(uint16_t index);
void GXPosition1x8(uint8_t index);
void GXNormal3f32(float x, float y, float z);
void GXNormal3s16(int16_t x, int16_t y, int16_t z);
void GXNormal3s8(int8_t x, int8_t y, int8_t z);
void GXNormal1x16(uint16_t index);
void GXNormal1x8(uint8_t index);
void GXColor1u32(uint32_t rgba);  // 0xRRGGBBAA
void GXColor4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void GXColor3u8(uint8_t r, uint8_t g, uint8_t b);
void GXColor1x16(uint16_t index);
void GXColor1x8(uint8_t index);
void GXTexCoord2f32(float s, float t);
void GXTexCoord2s16(int16_t s, int16_t t);
void GXTexCoord2u16(uint16_t s, uint16_t t);
void GXTexCoord2s8(int8_t s, int8_t t);
void GXTexCoord2u8(uint8_t s, uint8_t t);
void GXTexCoord1f32(float s);
void GXTexCoord1x16(uint16_t index);
void GXTexCoord1x8(uint8_t index);
void GXMatrixIndex1x8(uint8_t index);

// Replays a display list (GD.h) of nbytes bytes.
void GXCallDisplayList(const void* list, uint32_t nbytes);

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------
void GXSetProjection(const Mtx44 mtx, GXProjectionType type);
void GXLoadPosMtxImm(const Mtx mtx, uint32_t id);   // GXPosNrmMtx
void GXLoadNrmMtxImm(const Mtx mtx, uint32_t id);   // the 3×3 part is used
void GXLoadNrmMtxImm3x3(const Mtx33 mtx, uint32_t id);
// Texture matrix (GXTexMtx) or post-transform matrix (GXPTTexMtx); a 2×4
// matrix uses the first two rows.
void GXLoadTexMtxImm(const Mtx mtx, uint32_t id, GXTexMtxType type);
void GXSetCurrentMtx(uint32_t id);
// Window coordinates: top-left origin, y down; depth near..far in 0..1.
void GXSetViewport(float left, float top, float wd, float ht, float nearz, float farz);
// The viewport for field `field` of a field-rendered picture (half a line up
// for field 0).
void GXSetViewportJitter(float left, float top, float wd, float ht, float nearz, float farz, uint32_t field);
void GXSetScissor(uint32_t left, uint32_t top, uint32_t wd, uint32_t ht);
void GXGetScissor(uint32_t* left, uint32_t* top, uint32_t* wd, uint32_t* ht);
// A triangle wound clockwise on screen is front-facing.
void GXSetCullMode(GXCullMode mode);
void GXGetCullMode(GXCullMode* mode);
void GXSetClipMode(GXClipMode mode);
// Line width and point size in sixths of a pixel.
void GXSetLineWidth(uint8_t width, GXTexOffset texOffsets);
void GXSetPointSize(uint8_t size, GXTexOffset texOffsets);

// ---------------------------------------------------------------------------
// Lighting
// ---------------------------------------------------------------------------
void GXSetNumChans(uint8_t nChans);
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, uint32_t lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn);
void GXSetChanAmbColor(GXChannelID chan, GXColor color);
void GXSetChanMatColor(GXChannelID chan, GXColor color);

void GXInitLightPos(GXLightObj* lt, float x, float y, float z);
void GXInitLightDir(GXLightObj* lt, float nx, float ny, float nz);
void GXInitLightColor(GXLightObj* lt, GXColor color);
// Cut-off in degrees (0 < cutoff ≤ 90 for a cone).
void GXInitLightSpot(GXLightObj* lt, float cutoff, GXSpotFn spotFn);
void GXInitLightAttn(GXLightObj* lt, float a0, float a1, float a2, float k0, float k1, float k2);
void GXInitLightAttnA(GXLightObj* lt, float a0, float a1, float a2);
void GXInitLightAttnK(GXLightObj* lt, float k0, float k1, float k2);
void GXInitLightDistAttn(GXLightObj* lt, float refDistance, float refBrightness, GXDistAttnFn distFn);
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light);

// ---------------------------------------------------------------------------
// Texture coordinates
// ---------------------------------------------------------------------------
void GXSetNumTexGens(uint8_t nTexGens);
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, uint32_t mtx, GXBool normalize,
                       uint32_t postMtx);
inline void GXSetTexCoordGen(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, uint32_t mtx) {
  GXSetTexCoordGen2(dst, func, src, mtx, GX_FALSE, GX_PTIDENTITY);
}

// ---------------------------------------------------------------------------
// Textures and palettes
// ---------------------------------------------------------------------------
// Texels are the file's bytes (the console's tiled layout, 16-bit texels
// big-endian), mip levels following the top level.  Decoding reads exactly
// GXGetTexBufferSize(width, height, format, mipmap, levels) bytes.
void GXInitTexObj(GXTexObj* obj, const void* image, uint16_t width, uint16_t height, GXTexFmt format,
                  GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap);
void GXInitTexObjCI(GXTexObj* obj, const void* image, uint16_t width, uint16_t height, GXTexFmt format,
                    GXTexWrapMode wrapS, GXTexWrapMode wrapT, GXBool mipmap, uint32_t tlutName);
void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, float minLod, float maxLod,
                     float lodBias, GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso);
void GXInitTexObjTlut(GXTexObj* obj, uint32_t tlutName);
void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode wrapS, GXTexWrapMode wrapT);
void GXInitTexObjData(GXTexObj* obj, const void* image);
const void* GXGetTexObjData(const GXTexObj* obj);
uint16_t GXGetTexObjWidth(const GXTexObj* obj);
uint16_t GXGetTexObjHeight(const GXTexObj* obj);
GXTexFmt GXGetTexObjFmt(const GXTexObj* obj);
void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id);

// entries values of format fmt, 16-bit in host order.
void GXInitTlutObj(GXTlutObj* obj, const void* lut, GXTlutFmt fmt, uint16_t entries);
void GXLoadTlut(const GXTlutObj* obj, uint32_t tlutName);

// Bytes of a texture: each level tile-padded (4-bit 8×8, 8-bit 8×4, 16-bit
// and CMPR-block 4×4 tiles of 32 bytes, RGBA8 and Z24X8 4×4 tiles of 64
// bytes); with mipmap, maxLevels levels, each side halved (at least 1).
uint32_t GXGetTexBufferSize(uint16_t width, uint16_t height, uint32_t format, GXBool mipmap, uint8_t maxLevels);

// ---------------------------------------------------------------------------
// Texture environment
// ---------------------------------------------------------------------------
void GXSetNumTevStages(uint8_t nStages);  // 1..16
// A preset stage mode; on stage 0 the previous colour and alpha read the
// rasterised ones.
void GXSetTevOp(GXTevStageID id, GXTevMode mode);
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color);
// out = (d ± ((1 − c)·a + c·b) + bias) × scale; a, b, c are 8-bit, d and the
// registers 11-bit signed; clamp limits the result to 0..255.  Comparison
// operations add c when a > b (or a = b) on red, green-red, blue-green-red,
// per channel or alpha.  In the alpha half, the red, green-red and
// blue-green-red comparisons compare the stage's colour inputs a and b.
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d);
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d);
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out);
void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out);
// Register start values (kept between draws).
void GXSetTevColor(GXTevRegID reg, GXColor color);
void GXSetTevColorS10(GXTevRegID reg, GXColorS10 color);
void GXSetTevKColor(GXTevKColorID id, GXColor color);
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel);
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel);
// The swap tables a stage applies to its rasterised colour and its texel.
void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel);
void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha);

// Indirect texturing.  An indirect stage samples its texture (s, t, u from
// the texel's alpha, blue and green), keeps 8, 5, 4 or 3 bits of each, adds
// the bias (−128 for 8 bits, +1 otherwise) and offsets its colour stage's
// coordinate by M × (s, t, u) × 2^exponent texels; the coordinate is wrapped
// before the offset is added, and add-previous adds the previous stage's
// coordinate.
void GXSetNumIndStages(uint8_t nIndStages);  // 0..4
void GXSetIndTexOrder(GXIndTexStageID indStage, GXTexCoordID coord, GXTexMapID map);
void GXSetIndTexCoordScale(GXIndTexStageID indStage, GXIndTexScale scaleS, GXIndTexScale scaleT);
void GXSetIndTexMtx(GXIndTexMtxID mtxId, const float offset[2][3], int8_t scaleExp);
void GXSetTevIndirect(GXTevStageID tevStage, GXIndTexStageID indStage, GXIndTexFormat format,
                      GXIndTexBiasSel biasSel, GXIndTexMtxID matrixSel, GXIndTexWrap wrapS, GXIndTexWrap wrapT,
                      GXBool addPrev, GXBool utcLod, GXIndTexAlphaSel alphaSel);
void GXSetTevDirect(GXTevStageID tevStage);

// ---------------------------------------------------------------------------
// Pixel tests, blending, fog
// ---------------------------------------------------------------------------
// A pixel survives when (alpha comp0 ref0) op (alpha comp1 ref1).
void GXSetAlphaCompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1);
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable);
void GXSetZCompLoc(GXBool beforeTex);
// The z texture (the last stage's texel, its top 8 bits in the top byte of a
// 24-bit depth) plus the 24-bit bias is added to, or replaces, the depth.
void GXSetZTexture(GXZTexOp op, GXTexFmt fmt, uint32_t bias);
void GXSetBlendMode(GXBlendMode type, GXBlendFactor srcFactor, GXBlendFactor dstFactor, GXLogicOp op);
void GXSetColorUpdate(GXBool updateEnable);
void GXSetAlphaUpdate(GXBool updateEnable);
void GXSetDstAlpha(GXBool enable, uint8_t alpha);
// Linear fog: ze = nearz·farz / (farz − depth·(farz − nearz)),
// f = clamp((ze − startz) / (endz − startz)); the colour moves towards the fog
// colour by f after the alpha test, before blending.
void GXSetFog(GXFogType type, float startz, float endz, float nearz, float farz, GXColor color);
void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt);
void GXSetDither(GXBool dither);

// ---------------------------------------------------------------------------
// Embedded frame buffer and copies
// ---------------------------------------------------------------------------
// The embedded frame buffer has no alpha: it reads 255 in peeks, copies and
// destination-alpha blending.
void GXSetCopyClear(GXColor clearColor, uint32_t clearZ);  // clearZ 24-bit, 0x00FFFFFF farthest
void GXSetCopyFilter(GXBool aa, const uint8_t samplePattern[12][2], GXBool vf, const uint8_t vfilter[7]);
void GXSetDispCopyGamma(GXGamma gamma);
void GXSetDispCopySrc(uint16_t left, uint16_t top, uint16_t wd, uint16_t ht);
void GXSetDispCopyDst(uint16_t wd, uint16_t ht);
void GXSetDispCopyFrame2Field(GXCopyMode mode);
void GXSetCopyClamp(GXFBClamp clamp);
// The vertical scale of the display copy; answers the number of lines.
uint32_t GXSetDispCopyYScale(float yScale);
float GXGetYScaleFactor(uint16_t efbHeight, uint16_t xfbHeight);
uint16_t GXGetNumXfbLines(uint16_t efbHeight, float yScale);
// Copies the display-copy source into an external frame buffer (YUV 4:2:2,
// bytes Y0 Cb Y1 Cr, BT.601 studio range, ((width + 15) & ~15) × lines × 2
// bytes), scaled to the line count through the vertical filter; with clear,
// the source rectangle is then cleared (colour, alpha and depth only where
// their updates are on).
void GXCopyDisp(void* dest, GXBool clear);
void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t wd, uint16_t ht);
// With mipmap the source is reduced 2×2 into a destination of half its size.
void GXSetTexCopyDst(uint16_t wd, uint16_t ht, GXTexFmt fmt, GXBool mipmap);
void GXCopyTex(void* dest, GXBool clear);
void GXPeekARGB(uint16_t x, uint16_t y, uint32_t* color);  // 0xAARRGGBB, alpha 255
void GXPeekZ(uint16_t x, uint16_t y, uint32_t* z);         // 24-bit depth

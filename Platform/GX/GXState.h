// The graphics layer's front end: the whole pipeline state as plain data,
// the vertex layout handed to back ends, and the layer's context.
//
// Internal to Platform/: the engine sees only GX.h and GXHost.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "Platform/GXHost.h"

namespace gx {

constexpr int kMaxTevStages = 16;
constexpr int kMaxTexGens = 8;
constexpr int kMaxTexMaps = 8;
constexpr int kMaxIndStages = 4;
constexpr int kMaxIndMtx = 3;
constexpr int kMaxLights = 8;
constexpr int kNumPosMtx = 10;
constexpr int kNumTexMtx = 10;
constexpr int kNumPostMtx = 20;
constexpr int kMaxTlutSlots = GX_MAX_TLUT;
constexpr uint32_t kMaxTlutEntries = 16384;

struct TevStage {
  uint8_t colorIn[4];
  uint8_t alphaIn[4];
  uint8_t colorOp, colorBias, colorScale, colorClamp, colorReg;
  uint8_t alphaOp, alphaBias, alphaScale, alphaClamp, alphaReg;
  uint8_t kcsel, kasel;
  uint8_t texCoord, texMap, channel;
  uint8_t rasSwap, texSwap;
  // Indirect set-up of this colour stage (GXSetTevIndirect).
  uint8_t indStage, indFormat, indBias, indMtx, indWrapS, indWrapT, indAddPrev, indUtcLod, indAlpha;
};

struct TexGen {
  uint8_t type, src, normalize;
  uint8_t mtx;      // GXTexMtx value (GX_IDENTITY for none)
  uint8_t postMtx;  // GXPTTexMtx value (GX_PTIDENTITY for none)
};

struct IndStage {
  uint8_t texCoord, texMap, scaleS, scaleT;
};

struct IndMtx {
  float m[2][3];
  int8_t scaleExp;
};

struct ChanCtrl {
  uint8_t enable, ambSrc, matSrc, lightMask, diffFn, attnFn;
};

struct AttrFmt {
  uint8_t cnt, type, frac;
};

struct ArraySpec {
  const uint8_t* base = nullptr;
  uint32_t stride = 0;
  uint32_t count = 0;
};

struct Fog {
  uint8_t type = GX_FOG_NONE;
  float start = 0, end = 0, nearz = 0, farz = 0;
  GXColor color{0, 0, 0, 0};
};

struct Viewport {
  float left = 0, top = 0, width = 640, height = 480, nearz = 0, farz = 1;
};

struct Scissor {
  uint32_t left = 0, top = 0, width = 640, height = 480;
};

// A loaded palette slot: its entries (host order) and a hash of them.
struct TlutSlot {
  uint8_t format = GX_TL_RGB5A3;
  std::vector<uint16_t> entries;
  uint64_t hash = 0;
};

// A texture bound to a texture map by GXLoadTexObj.
struct TexBinding {
  bool bound = false;
  GXTexObj obj{};
  uint32_t levels = 1;
};

// Display-copy and texture-copy settings.
struct CopyState {
  GXColor clearColor{0, 0, 0, 255};
  uint32_t clearZ = 0x00FFFFFF;
  uint8_t aa = 0, vfEnable = 0;
  uint8_t samplePattern[12][2] = {};
  uint8_t vfilter[7] = {0, 0, 21, 22, 21, 0, 0};
  uint8_t dispGamma = GX_GM_1_0;
  uint16_t dispLeft = 0, dispTop = 0, dispWidth = 640, dispHeight = 480;
  uint16_t dispDstWidth = 640, dispDstHeight = 480;
  float yScale = 1.0f;
  uint32_t dispLines = 480;
  uint16_t texLeft = 0, texTop = 0, texWidth = 0, texHeight = 0;
  uint16_t texDstWidth = 0, texDstHeight = 0;
  uint8_t texFormat = GX_TF_RGBA8, texMip = 0;
};

// Groups of values that are shader uniforms rather than code; each setter
// bumps its group's generation so back ends upload only what changed.
enum UniformGroup : int {
  kUniProjection,
  kUniPosMtx,
  kUniTexMtx,
  kUniLights,
  kUniChanColors,
  kUniTevColors,
  kUniAlphaRef,
  kUniFog,
  kUniIndMtx,
  kUniZTex,
  kUniViewport,
  kUniCount
};

struct State {
  // Vertex description.
  uint8_t vtxDesc[GX_VA_MAX_ATTR];
  AttrFmt vtxFmt[GX_MAX_VTXFMT][GX_VA_MAX_ATTR];
  ArraySpec arrays[GX_VA_MAX_ATTR];

  // Transforms.
  float projection[4][4];
  uint8_t projectionType;
  float posMtx[kNumPosMtx][3][4];
  float nrmMtx[kNumPosMtx][3][3];
  float texMtx[kNumTexMtx][3][4];
  float postMtx[kNumPostMtx][3][4];
  uint32_t currentMtx;  // GX_PNMTXn
  Viewport viewport;
  Scissor scissor;
  uint8_t cullMode;
  uint8_t clipMode;
  uint8_t lineWidth, pointSize;  // sixths of a pixel

  // Lighting.
  uint8_t numChans;
  ChanCtrl chan[4];  // COLOR0, COLOR1, ALPHA0, ALPHA1
  GXColor ambColor[2], matColor[2];
  GXLightObj lights[kMaxLights];

  // Texture coordinates and textures.
  uint8_t numTexGens;
  TexGen texGens[kMaxTexGens];
  TexBinding texMaps[kMaxTexMaps];

  // Texture environment.
  uint8_t numTevStages;
  TevStage tev[kMaxTevStages];
  GXColorS10 tevRegs[4];  // PREV, REG0, REG1, REG2 start values
  GXColor konst[4];
  uint8_t swapTables[4][4];
  uint8_t numIndStages;
  IndStage ind[kMaxIndStages];
  IndMtx indMtx[kMaxIndMtx];

  // Pixel tests and blending.
  uint8_t alphaComp0, alphaRef0, alphaOp, alphaComp1, alphaRef1;
  uint8_t zEnable, zFunc, zUpdate, zCompBeforeTex;
  uint8_t zTexOp, zTexFmt;
  uint32_t zTexBias;
  uint8_t blendMode, blendSrc, blendDst, logicOp;
  uint8_t colorUpdate, alphaUpdate, dstAlphaEnable, dstAlpha;
  Fog fog;
  uint8_t pixelFmt, zFmt, dither;

  CopyState copy;

  // Change tracking: the code-relevant state's generation, and one
  // generation per uniform group.
  uint64_t codeGen;
  uint64_t uniformGen[kUniCount];
};

// Sets every field to GXInit's defaults.
void ResetState(State& s);

// ---------------------------------------------------------------------------
// Assembled vertices: each present attribute in a fixed order, floats for
// positions, normals and texture coordinates, bytes R, G, B, A for colours.
// ---------------------------------------------------------------------------
enum VertexSlot : int {
  kSlotPos = 0,
  kSlotNrm,
  kSlotTangent,
  kSlotBinormal,
  kSlotClr0,
  kSlotClr1,
  kSlotTex0,
  kSlotCount = kSlotTex0 + 8
};

struct VertexLayout {
  uint32_t present = 0;  // bit per VertexSlot
  uint16_t offset[kSlotCount] = {};
  uint16_t stride = 0;
};

// Builds the layout for a presence mask.
VertexLayout MakeLayout(uint32_t present);

enum class DrawMode : uint8_t { Triangles, Lines, Points };

struct DrawCall {
  const State* state = nullptr;
  DrawMode mode = DrawMode::Triangles;
  uint32_t primitive = GX_TRIANGLES;  // the first source primitive
  uint32_t vtxFmt = 0;
  uint32_t primitiveCount = 1;        // source primitives merged into this draw
  const VertexLayout* layout = nullptr;
  const uint8_t* vertices = nullptr;
  uint32_t vertexCount = 0;
  const uint32_t* indices = nullptr;  // triangles, line pairs or points
  uint32_t indexCount = 0;
};

// A growable array of plain values that leaves new elements uninitialised
// and keeps its memory when cleared: assembly buffers reused frame after
// frame.
template <typename T>
class PodBuffer {
 public:
  T* Data() { return m_Data.get(); }
  const T* Data() const { return m_Data.get(); }
  size_t Size() const { return m_Size; }
  bool Empty() const { return m_Size == 0; }
  void Clear() { m_Size = 0; }
  // Adds n elements (uninitialised) and answers the first of them.
  T* Grow(size_t n) {
    if (m_Size + n > m_Capacity) {
      size_t cap = m_Capacity ? m_Capacity : 256;
      while (cap < m_Size + n) cap *= 2;
      std::unique_ptr<T[]> data(new T[cap]);
      if (m_Size) std::memcpy(data.get(), m_Data.get(), m_Size * sizeof(T));
      m_Data = std::move(data);
      m_Capacity = cap;
    }
    T* p = m_Data.get() + m_Size;
    m_Size += n;
    return p;
  }
  void Shrink(size_t n) {
    if (n < m_Size) m_Size = n;
  }

 private:
  std::unique_ptr<T[]> m_Data;
  size_t m_Size = 0, m_Capacity = 0;
};

// Appends the indices that draw `count` vertices of a primitive starting at
// vertex `first` as triangles, line pairs or points; returns the draw mode.
DrawMode AppendPrimitiveIndices(uint32_t primitive, uint32_t first, uint32_t count, PodBuffer<uint32_t>& out);

}  // namespace gx

// The vertex plans that immediate mode (GXVertexImmediate.cpp) and
// display-list replay (GXDisplayList.cpp) share: where each attribute of a
// vertex lies as the current descriptor and formats give it, and how one
// element is read into the output layout of GXState.h.  Internal to the
// graphics layer.
#pragma once

#include <cmath>
#include <cstring>

#include "GXCore.h"
#include "Platform/ByteOrder.h"

namespace gx {

// The output slot of a step that has none (the matrix indices).
inline constexpr uint8_t kSlotNone = 0xFF;

// Bytes of an output slot: colours 4, texture coordinates 8, vectors 12.
inline uint32_t SlotSize(int slot) {
  if (slot == kSlotClr0 || slot == kSlotClr1) return 4;
  if (slot >= kSlotTex0) return 8;
  return 12;
}

inline bool IsColorAttr(uint32_t attr) { return attr == GX_VA_CLR0 || attr == GX_VA_CLR1; }
inline bool IsNormalAttr(uint32_t attr) { return attr == GX_VA_NRM || attr == GX_VA_NBT; }

inline uint32_t CompBytes(uint32_t type) {
  switch (type) {
    case GX_U8:
    case GX_S8:
      return 1;
    case GX_U16:
    case GX_S16:
      return 2;
    default:
      return 4;
  }
}

inline uint16_t Load16(const uint8_t* p, bool be) {
  if (be) return ByteOrder_LoadBE16(p);
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline float LoadComp(const uint8_t* p, uint32_t type, bool be, float scale) {
  switch (type) {
    case GX_U8:
      return p[0] * scale;
    case GX_S8:
      return static_cast<int8_t>(p[0]) * scale;
    case GX_U16:
      return Load16(p, be) * scale;
    case GX_S16:
      return static_cast<int16_t>(Load16(p, be)) * scale;
    default: {
      if (be) return ByteOrder_LoadBEFloat(p);
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
  }
}

inline void LoadColor(const uint8_t* p, const AttrFmt& f, bool be, uint8_t* out) {
  switch (f.type) {
    case GX_RGB565: {
      uint16_t v = Load16(p, be);
      uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
      out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
      out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
      out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
      out[3] = 255;
      break;
    }
    case GX_RGB8:
    case GX_RGBX8:
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      out[3] = 255;
      break;
    case GX_RGBA4: {
      uint16_t v = Load16(p, be);
      out[0] = static_cast<uint8_t>(((v >> 12) & 15) * 17);
      out[1] = static_cast<uint8_t>(((v >> 8) & 15) * 17);
      out[2] = static_cast<uint8_t>(((v >> 4) & 15) * 17);
      out[3] = static_cast<uint8_t>((v & 15) * 17);
      break;
    }
    case GX_RGBA6: {
      uint32_t v = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      for (int i = 0; i < 4; ++i) {
        uint32_t c = (v >> (18 - 6 * i)) & 63;
        out[i] = static_cast<uint8_t>((c << 2) | (c >> 4));
      }
      break;
    }
    default:
      std::memcpy(out, p, 4);
      break;
  }
  if (f.cnt == GX_CLR_RGB) out[3] = 255;
}

// One attribute of a vertex as the current descriptor and format give it.
struct Step {
  uint8_t attr;
  uint8_t type;      // GX_DIRECT, GX_INDEX8 or GX_INDEX16
  uint8_t inBytes;   // bytes this attribute takes in the vertex stream
  uint8_t elemBytes; // bytes of one element (array or direct)
  uint8_t comps;
  uint8_t slot;      // first output slot, kSlotNone for matrix indices
  uint8_t indices;   // 3 for separately indexed NBT vectors, else 1
  AttrFmt fmt;
  float scale;
  const uint8_t* base;
  uint32_t stride, count;
  // Display-list replay: the offset of the attribute in a vertex record,
  // the loop that converts it for every vertex of a primitive (big-endian
  // direct data, host-order arrays; null when the output has no place for
  // it) and the output offsets (NBT: three).
  uint16_t inOffset;
  bool (*run)(const Step&, const uint8_t* records, uint32_t recordBytes, uint32_t count, uint8_t* out,
              uint32_t outStride);
  uint16_t dst[3];
};

struct Plan {
  Step steps[GX_VA_MAX_ATTR + 1];
  int n = 0;
  uint32_t vertexBytes = 0;
  uint32_t present = 0;
};

// The attributes in the order a vertex gives them.
inline constexpr uint8_t kOrder[] = {GX_VA_PNMTXIDX,   GX_VA_TEX0MTXIDX, GX_VA_TEX1MTXIDX, GX_VA_TEX2MTXIDX, GX_VA_TEX3MTXIDX,
                          GX_VA_TEX4MTXIDX, GX_VA_TEX5MTXIDX, GX_VA_TEX6MTXIDX, GX_VA_TEX7MTXIDX, GX_VA_POS,
                          GX_VA_NRM,        GX_VA_NBT,        GX_VA_CLR0,       GX_VA_CLR1,       GX_VA_TEX0,
                          GX_VA_TEX1,       GX_VA_TEX2,       GX_VA_TEX3,       GX_VA_TEX4,       GX_VA_TEX5,
                          GX_VA_TEX6,       GX_VA_TEX7};

// The steps of the current descriptor under vertex format vtxFmt.
void BuildPlan(const State& s, uint32_t vtxFmt, Plan& plan);

// Converts one element at p into the output vertex.  part selects the NBT
// vector for separately indexed NBT vectors (−1: the whole element).
// Writes only slots the layout has: the descriptor may change between
// GXBegin and a vertex call.
inline void StoreElement(const Step& st, const uint8_t* p, bool be, const VertexLayout& layout, uint8_t* vtx,
                         int part = -1) {
  if (st.slot == kSlotNone) return;
  auto has = [&](int slot) { return (layout.present >> slot) & 1u; };
  if (st.slot == kSlotClr0 || st.slot == kSlotClr1) {
    if (has(st.slot)) LoadColor(p, st.fmt, be, vtx + layout.offset[st.slot]);
    return;
  }
  const uint32_t cb = CompBytes(st.fmt.type);
  if (part >= 0) {
    float o[3];
    for (int c = 0; c < 3; ++c) o[c] = LoadComp(p + c * cb, st.fmt.type, be, st.scale);
    if (has(st.slot + part)) std::memcpy(vtx + layout.offset[st.slot + part], o, 12);
    return;
  }
  float v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t c = 0; c < st.comps; ++c) v[c] = LoadComp(p + c * cb, st.fmt.type, be, st.scale);
  if (st.slot == kSlotNrm && st.comps == 9) {
    if (has(kSlotNrm)) std::memcpy(vtx + layout.offset[kSlotNrm], v, 12);
    if (has(kSlotTangent)) std::memcpy(vtx + layout.offset[kSlotTangent], v + 3, 12);
    if (has(kSlotBinormal)) std::memcpy(vtx + layout.offset[kSlotBinormal], v + 6, 12);
  } else if (has(st.slot)) {
    std::memcpy(vtx + layout.offset[st.slot], v, SlotSize(st.slot));
  }
}

// Fetches array element `index` of a step; false when out of range.
inline bool FetchIndexed(const Step& st, uint32_t index, const VertexLayout& layout, uint8_t* vtx, int part = -1) {
  if (index >= st.count) return false;
  const uint8_t* p = st.base + static_cast<size_t>(index) * st.stride;
  StoreElement(st, p, false, layout, vtx, part);
  return true;
}

// The output slots a vertex of that format has under the current descriptor.
uint32_t LayoutPresentForState(const State& s, uint32_t fmt);
// Hands assembled vertices and their indices to the back end (nothing
// without indices or positions, or while draws are discarded).
void EmitDraw(DrawMode mode, uint32_t primitive, uint32_t fmt, uint32_t primitiveCount, const VertexLayout& layout,
              const uint8_t* vertices, uint32_t vertexCount, const PodBuffer<uint32_t>& indices);
// A primitive kind the layer draws (quads, triangles, strips, fans, lines,
// line strips, points).
bool ValidPrimitive(uint32_t p);

}  // namespace gx

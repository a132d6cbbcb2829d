// Vertices: descriptors, attribute formats, arrays, immediate-mode
// primitives and display-list replay.  Both paths assemble vertices into the
// layout of GXState.h and hand them to the back end with triangle, line or
// point indices.
#include <cmath>
#include <cstring>

#include "GXCore.h"
#include "Platform/ByteOrder.h"
#include "Platform/GD.h"

namespace gx {

namespace {

constexpr uint8_t kSlotNone = 0xFF;

uint32_t SlotSize(int slot) {
  if (slot == kSlotClr0 || slot == kSlotClr1) return 4;
  if (slot >= kSlotTex0) return 8;
  return 12;
}

bool IsColorAttr(uint32_t attr) { return attr == GX_VA_CLR0 || attr == GX_VA_CLR1; }
bool IsNormalAttr(uint32_t attr) { return attr == GX_VA_NRM || attr == GX_VA_NBT; }
bool HasArray(uint32_t attr) { return attr >= GX_VA_POS && attr < GX_VA_MAX_ATTR; }

uint32_t CompBytes(uint32_t type) {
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

uint32_t ColorBytes(uint32_t type) {
  switch (type) {
    case GX_RGB565:
    case GX_RGBA4:
      return 2;
    case GX_RGB8:
    case GX_RGBA6:
      return 3;
    default:
      return 4;
  }
}

// Components of one element (a normal element of an NBT format holds nine).
uint32_t ElementComps(uint32_t attr, const AttrFmt& f) {
  if (attr == GX_VA_POS) return f.cnt == GX_POS_XY ? 2 : 3;
  if (IsNormalAttr(attr)) return f.cnt == GX_NRM_XYZ ? 3 : 9;
  if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX7) return f.cnt == GX_TEX_S ? 1 : 2;
  return 0;
}

uint32_t ElementBytes(uint32_t attr, const AttrFmt& f) {
  if (attr < GX_VA_POS) return 1;  // matrix indices
  if (IsColorAttr(attr)) return ColorBytes(f.type);
  return ElementComps(attr, f) * CompBytes(f.type);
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

void LoadColor(const uint8_t* p, const AttrFmt& f, bool be, uint8_t* out) {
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
const uint8_t kOrder[] = {GX_VA_PNMTXIDX,   GX_VA_TEX0MTXIDX, GX_VA_TEX1MTXIDX, GX_VA_TEX2MTXIDX, GX_VA_TEX3MTXIDX,
                          GX_VA_TEX4MTXIDX, GX_VA_TEX5MTXIDX, GX_VA_TEX6MTXIDX, GX_VA_TEX7MTXIDX, GX_VA_POS,
                          GX_VA_NRM,        GX_VA_NBT,        GX_VA_CLR0,       GX_VA_CLR1,       GX_VA_TEX0,
                          GX_VA_TEX1,       GX_VA_TEX2,       GX_VA_TEX3,       GX_VA_TEX4,       GX_VA_TEX5,
                          GX_VA_TEX6,       GX_VA_TEX7};

void BuildPlan(const State& s, uint32_t vtxFmt, Plan& plan) {
  plan = Plan{};
  for (uint8_t attr : kOrder) {
    uint8_t type = s.vtxDesc[attr];
    if (type == GX_NONE) continue;
    Step& st = plan.steps[plan.n++];
    st.attr = attr;
    st.type = type;
    st.fmt = s.vtxFmt[vtxFmt][attr];
    st.elemBytes = static_cast<uint8_t>(ElementBytes(attr, st.fmt));
    st.comps = static_cast<uint8_t>(ElementComps(attr, st.fmt));
    st.indices = 1;
    st.scale = st.fmt.type == GX_F32 ? 1.0f : std::ldexp(1.0f, -static_cast<int>(st.fmt.frac));
    if (attr < GX_VA_POS) {
      st.type = GX_DIRECT;  // matrix indices are always direct bytes
      st.slot = kSlotNone;
    } else if (attr == GX_VA_POS) {
      st.slot = kSlotPos;
      plan.present |= 1u << kSlotPos;
    } else if (IsNormalAttr(attr)) {
      st.slot = kSlotNrm;
      plan.present |= 1u << kSlotNrm;
      if (st.comps == 9) plan.present |= (1u << kSlotTangent) | (1u << kSlotBinormal);
      if (st.fmt.cnt == GX_NRM_NBT3 && type != GX_DIRECT) {
        // Normal, tangent and binormal each have their own index.
        st.indices = 3;
        st.elemBytes = static_cast<uint8_t>(3 * CompBytes(st.fmt.type));
      }
    } else if (IsColorAttr(attr)) {
      st.slot = static_cast<uint8_t>(attr == GX_VA_CLR0 ? kSlotClr0 : kSlotClr1);
      plan.present |= 1u << st.slot;
    } else {
      st.slot = static_cast<uint8_t>(kSlotTex0 + (attr - GX_VA_TEX0));
      plan.present |= 1u << st.slot;
    }
    if (st.type == GX_DIRECT) {
      st.inBytes = st.elemBytes;
    } else {
      st.inBytes = static_cast<uint8_t>((st.type == GX_INDEX8 ? 1 : 2) * st.indices);
      const ArraySpec& a = s.arrays[attr];
      st.base = a.base;
      st.stride = a.stride;
      st.count = a.base ? a.count : 0;
    }
    st.inOffset = static_cast<uint16_t>(plan.vertexBytes);
    plan.vertexBytes += st.inBytes;
  }
}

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

template <typename T, bool BE>
inline float Read(const uint8_t* p) {
  if constexpr (sizeof(T) == 1) {
    return static_cast<float>(static_cast<T>(p[0]));
  } else {
    return static_cast<float>(static_cast<T>(Load16(p, BE)));
  }
}

// N components read into a slot of W floats (the rest 0).
template <int N, int W>
void ConvF32Host(const Step& st, const uint8_t* p, uint8_t* vtx) {
  float v[W] = {};
  std::memcpy(v, p, 4 * N);
  std::memcpy(vtx + st.dst[0], v, 4 * W);
}

template <int N, int W>
void ConvF32BE(const Step& st, const uint8_t* p, uint8_t* vtx) {
  float v[W] = {};
  for (int i = 0; i < N; ++i) v[i] = LoadComp(p + 4 * i, GX_F32, true, 1.0f);
  std::memcpy(vtx + st.dst[0], v, 4 * W);
}

template <typename T, int N, int W, bool BE>
void ConvInt(const Step& st, const uint8_t* p, uint8_t* vtx) {
  float v[W] = {};
  const float scale = st.scale;
  for (int i = 0; i < N; ++i) v[i] = Read<T, BE>(p + sizeof(T) * i) * scale;
  std::memcpy(vtx + st.dst[0], v, 4 * W);
}

// Normal, tangent and binormal in one element.
template <bool BE>
void ConvNBT(const Step& st, const uint8_t* p, uint8_t* vtx) {
  const uint32_t cb = CompBytes(st.fmt.type);
  for (int part = 0; part < 3; ++part) {
    if (st.dst[part] == 0xFFFF) continue;
    float v[3];
    for (int c = 0; c < 3; ++c) v[c] = LoadComp(p + (3 * part + c) * cb, st.fmt.type, BE, st.scale);
    std::memcpy(vtx + st.dst[part], v, 12);
  }
}

template <bool BE>
void ConvColor(const Step& st, const uint8_t* p, uint8_t* vtx) {
  LoadColor(p, st.fmt, BE, vtx + st.dst[0]);
}

using Run = bool (*)(const Step&, const uint8_t*, uint32_t, uint32_t, uint8_t*, uint32_t);

// The per-primitive loops: one attribute of every vertex, converted in place.
template <void (*Conv)(const Step&, const uint8_t*, uint8_t*)>
bool RunDirect(const Step& st, const uint8_t* rec, uint32_t recBytes, uint32_t n, uint8_t* out, uint32_t outStride) {
  rec += st.inOffset;
  for (uint32_t v = 0; v < n; ++v, rec += recBytes, out += outStride) Conv(st, rec, out);
  return true;
}

// Indexed: an index at or past the array's count is not read.
template <void (*Conv)(const Step&, const uint8_t*, uint8_t*), bool Index16>
bool RunIndexed(const Step& st, const uint8_t* rec, uint32_t recBytes, uint32_t n, uint8_t* out, uint32_t outStride) {
  rec += st.inOffset;
  bool ok = true;
  for (uint32_t v = 0; v < n; ++v, rec += recBytes, out += outStride) {
    const uint32_t i = Index16 ? ByteOrder_LoadBE16(rec) : rec[0];
    if (i >= st.count) {
      ok = false;
      continue;
    }
    Conv(st, st.base + static_cast<size_t>(i) * st.stride, out);
  }
  return ok;
}

// Normal, tangent and binormal with an index each.
bool RunNBT3(const Step& st, const uint8_t* rec, uint32_t recBytes, uint32_t n, uint8_t* out, uint32_t outStride,
             const VertexLayout& layout) {
  rec += st.inOffset;
  bool ok = true;
  for (uint32_t v = 0; v < n; ++v, rec += recBytes, out += outStride) {
    for (int part = 0; part < 3; ++part) {
      const uint32_t i = st.type == GX_INDEX8 ? rec[part] : ByteOrder_LoadBE16(rec + 2 * part);
      ok = FetchIndexed(st, i, layout, out, part) && ok;
    }
  }
  return ok;
}

template <void (*Host)(const Step&, const uint8_t*, uint8_t*), void (*BE)(const Step&, const uint8_t*, uint8_t*)>
Run Runner(uint8_t type) {
  switch (type) {
    case GX_DIRECT: return RunDirect<BE>;
    case GX_INDEX8: return RunIndexed<Host, false>;
    default: return RunIndexed<Host, true>;
  }
}

template <int N, int W>
Run PickInt(uint8_t comp, uint8_t type) {
  switch (comp) {
    case GX_U8: return Runner<ConvInt<uint8_t, N, W, false>, ConvInt<uint8_t, N, W, true>>(type);
    case GX_S8: return Runner<ConvInt<int8_t, N, W, false>, ConvInt<int8_t, N, W, true>>(type);
    case GX_U16: return Runner<ConvInt<uint16_t, N, W, false>, ConvInt<uint16_t, N, W, true>>(type);
    case GX_S16: return Runner<ConvInt<int16_t, N, W, false>, ConvInt<int16_t, N, W, true>>(type);
    default: return Runner<ConvF32Host<N, W>, ConvF32BE<N, W>>(type);
  }
}

// Positions and normals fill three floats, texture coordinates two.
Run PickFloats(uint8_t comp, uint32_t comps, int slot, uint8_t type) {
  if (slot >= kSlotTex0) return comps == 1 ? PickInt<1, 2>(comp, type) : PickInt<2, 2>(comp, type);
  return comps == 2 ? PickInt<2, 3>(comp, type) : PickInt<3, 3>(comp, type);
}

// Chooses each step's loop and output offsets for a layout; a step whose
// slot the layout lacks writes nothing.
void BindPlan(Plan& plan, const VertexLayout& layout) {
  auto offset = [&](int slot) -> uint16_t {
    return (layout.present >> slot) & 1u ? layout.offset[slot] : uint16_t(0xFFFF);
  };
  for (int i = 0; i < plan.n; ++i) {
    Step& st = plan.steps[i];
    st.run = nullptr;
    st.dst[0] = st.dst[1] = st.dst[2] = 0xFFFF;
    if (st.slot == kSlotNone || st.indices == 3) continue;  // matrix indices; NBT3 has its own loop
    if (st.slot == kSlotNrm && st.comps == 9) {
      st.dst[0] = offset(kSlotNrm);
      st.dst[1] = offset(kSlotTangent);
      st.dst[2] = offset(kSlotBinormal);
      st.run = Runner<ConvNBT<false>, ConvNBT<true>>(st.type);
      continue;
    }
    st.dst[0] = offset(st.slot);
    if (st.dst[0] == 0xFFFF) continue;
    if (st.slot == kSlotClr0 || st.slot == kSlotClr1) {
      st.run = Runner<ConvColor<false>, ConvColor<true>>(st.type);
    } else {
      st.run = PickFloats(st.fmt.type, st.comps, st.slot, st.type);
    }
  }
}

uint32_t LayoutPresentForState(const State& s, uint32_t fmt) {
  Plan plan;
  BuildPlan(s, fmt, plan);
  return plan.present;
}

void EmitDraw(DrawMode mode, uint32_t primitive, uint32_t fmt, uint32_t primitiveCount, const VertexLayout& layout,
              const uint8_t* vertices, uint32_t vertexCount, const PodBuffer<uint32_t>& indices) {
  if (indices.Empty() || !(layout.present & (1u << kSlotPos)) || Ctx().drawsDiscarded) return;
  DrawCall d;
  d.state = &Pipeline();
  d.mode = mode;
  d.primitive = primitive;
  d.vtxFmt = fmt;
  d.primitiveCount = primitiveCount;
  d.layout = &layout;
  d.vertices = vertices;
  d.vertexCount = vertexCount;
  d.indices = indices.Data();
  d.indexCount = static_cast<uint32_t>(indices.Size());
  B().Draw(d);
}

bool ValidPrimitive(uint32_t p) {
  switch (p) {
    case GX_QUADS:
    case GX_TRIANGLES:
    case GX_TRIANGLESTRIP:
    case GX_TRIANGLEFAN:
    case GX_LINES:
    case GX_LINESTRIP:
    case GX_POINTS:
      return true;
    default:
      return false;
  }
}

}  // namespace

VertexLayout MakeLayout(uint32_t present) {
  VertexLayout l;
  l.present = present;
  uint32_t off = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!(present & (1u << slot))) continue;
    l.offset[slot] = static_cast<uint16_t>(off);
    off += SlotSize(slot);
  }
  l.stride = static_cast<uint16_t>(off);
  return l;
}

DrawMode AppendPrimitiveIndices(uint32_t primitive, uint32_t first, uint32_t count, PodBuffer<uint32_t>& out) {
  // Room for the most indices any kind needs (six per quad, three per
  // triangle, two per line), written through a pointer.
  const size_t start = out.Size();
  uint32_t* const begin = out.Grow(static_cast<size_t>(count) * 3 + 6);
  uint32_t* o = begin;
  DrawMode mode = DrawMode::Triangles;
  switch (primitive) {
    case GX_QUADS:
      for (uint32_t i = 0; i + 3 < count; i += 4) {
        const uint32_t v = first + i;
        o[0] = v, o[1] = v + 1, o[2] = v + 2, o[3] = v, o[4] = v + 2, o[5] = v + 3;
        o += 6;
      }
      break;
    case GX_TRIANGLES:
      for (uint32_t i = 0; i + 2 < count; i += 3) {
        o[0] = first + i, o[1] = first + i + 1, o[2] = first + i + 2;
        o += 3;
      }
      break;
    case GX_TRIANGLESTRIP:
      // Every other triangle swaps its first two vertices, so all keep the
      // first triangle's winding.
      for (uint32_t i = 0; i + 2 < count; ++i) {
        const uint32_t v = first + i;
        o[0] = (i & 1) ? v + 1 : v;
        o[1] = (i & 1) ? v : v + 1;
        o[2] = v + 2;
        o += 3;
      }
      break;
    case GX_TRIANGLEFAN:
      for (uint32_t i = 1; i + 1 < count; ++i) {
        o[0] = first, o[1] = first + i, o[2] = first + i + 1;
        o += 3;
      }
      break;
    case GX_LINES:
      mode = DrawMode::Lines;
      for (uint32_t i = 0; i + 1 < count; i += 2) {
        o[0] = first + i, o[1] = first + i + 1;
        o += 2;
      }
      break;
    case GX_LINESTRIP:
      mode = DrawMode::Lines;
      for (uint32_t i = 0; i + 1 < count; ++i) {
        o[0] = first + i, o[1] = first + i + 1;
        o += 2;
      }
      break;
    default:
      mode = DrawMode::Points;
      for (uint32_t i = 0; i < count; ++i) *o++ = first + i;
      break;
  }
  out.Shrink(start + static_cast<size_t>(o - begin));
  return mode;
}

void ResetVertexState() { Ctx().imm = Immediate{}; }

// ---------------------------------------------------------------------------
// Display-list replay
// ---------------------------------------------------------------------------
namespace {

struct Reader {
  const uint8_t* p;
  uint32_t n, pos;
  bool Has(uint32_t k) const { return n - pos >= k; }
  uint8_t U8() { return p[pos++]; }
  uint16_t U16() {
    const uint16_t v = ByteOrder_LoadBE16(p + pos);
    pos += 2;
    return v;
  }
  uint32_t U32() {
    const uint32_t v = ByteOrder_LoadBE32(p + pos);
    pos += 4;
    return v;
  }
  uint64_t U64() {
    const uint64_t v = ByteOrder_LoadBE64(p + pos);
    pos += 8;
    return v;
  }
};

struct Batch {
  bool open = false;
  DrawMode mode = DrawMode::Triangles;
  uint32_t primitive = 0, fmt = 0, count = 0, primitives = 0;
  VertexLayout layout;
  PodBuffer<uint8_t> vertices;
  PodBuffer<uint32_t> indices;

  void Flush() {
    if (open) EmitDraw(mode, primitive, fmt, primitives, layout, vertices.Data(), count, indices);
    open = false;
    vertices.Clear();
    indices.Clear();
    count = 0;
    primitives = 0;
  }
};

// Assembles `count` vertices of one primitive from the stream at r into the
// batch.  False (and nothing kept) when an index is out of range.
bool AssemblePrimitive(const Plan& plan, Reader& r, uint32_t count, Batch& batch) {
  const VertexLayout& layout = batch.layout;
  const size_t start = batch.vertices.Size();
  // Every converter fills its whole slot, so the vertices need no clearing.
  uint8_t* vtx = batch.vertices.Grow(static_cast<size_t>(count) * layout.stride);
  const uint8_t* records = r.p + r.pos;
  bool ok = true;
  for (int i = 0; i < plan.n; ++i) {
    const Step& st = plan.steps[i];
    if (st.run) {
      ok = st.run(st, records, plan.vertexBytes, count, vtx, layout.stride) && ok;
    } else if (st.indices == 3) {
      ok = RunNBT3(st, records, plan.vertexBytes, count, vtx, layout.stride, layout) && ok;
    }
  }
  r.pos += count * plan.vertexBytes;
  if (!ok) batch.vertices.Shrink(start);
  return ok;
}

}  // namespace

void ReplayDisplayList(const uint8_t* list, uint32_t nbytes) {
  Context& c = Ctx();
  State& s = c.state;
  Reader r{list, nbytes, 0};
  // The batch keeps its buffers from list to list: a steady frame claims
  // nothing.
  static Batch batch;
  batch.open = false;
  batch.vertices.Clear();
  batch.indices.Clear();
  batch.count = batch.primitives = 0;
  Plan plan;
  const bool merge = c.backend->MergesPrimitives();
  bool reportedIndex = false;
  while (r.pos < r.n) {
    const uint8_t op = r.U8();
    if (op == GX_NOP) continue;
    if (op >= 0x80 && op < 0xC0) {
      const uint32_t primitive = op & 0xF8, fmt = op & 7;
      if (!r.Has(2)) {
        HostReport("GXCallDisplayList %p: primitive 0x%02X cut off at byte %u of %u; replay stopped", list, op, r.pos, r.n);
        break;
      }
      const uint32_t count = r.U16();
      BuildPlan(s, fmt, plan);
      if (static_cast<uint64_t>(count) * plan.vertexBytes > r.n - r.pos) {
        HostReport("GXCallDisplayList %p: %u vertices of %u bytes run past the list's %u bytes; replay stopped", list,
                   count, plan.vertexBytes, r.n);
        break;
      }
      DrawMode mode = primitive == GX_LINES || primitive == GX_LINESTRIP ? DrawMode::Lines
                      : primitive == GX_POINTS                           ? DrawMode::Points
                                                                         : DrawMode::Triangles;
      if (batch.open && (!merge || batch.mode != mode || batch.layout.present != plan.present || batch.fmt != fmt))
        batch.Flush();
      if (!batch.open) {
        batch.open = true;
        batch.mode = mode;
        batch.primitive = primitive;
        batch.fmt = fmt;
        batch.layout = MakeLayout(plan.present);
      }
      BindPlan(plan, batch.layout);
      const uint32_t first = batch.count;
      if (AssemblePrimitive(plan, r, count, batch)) {
        AppendPrimitiveIndices(primitive, first, count, batch.indices);
        batch.count += count;
        ++batch.primitives;
      } else if (!reportedIndex) {
        reportedIndex = true;
        if (c.badIndexLists.insert(list).second) {
          HostReport("GXCallDisplayList %p: a primitive names an index past its array's count; primitive skipped",
                     list);
        }
      }
      continue;
    }
    // A command that changes the vertex set-up ends the batch.
    batch.Flush();
    if (op == GD_CMD_VTX_DESC && r.Has(1)) {
      uint32_t n = r.U8();
      if (!r.Has(2 * n)) break;
      // The command is the whole descriptor, as the console's descriptor
      // registers are written whole: an attribute it does not list is not
      // in the vertex.  Kept from an earlier draw, it would make each record
      // the wrong size and index that draw's array, which may be gone.
      GXClearVtxDesc();
      for (uint32_t i = 0; i < n; ++i) {
        uint8_t attr = r.U8(), type = r.U8();
        GXSetVtxDesc(static_cast<GXAttr>(attr), static_cast<GXAttrType>(type));
      }
    } else if (op == GD_CMD_VTX_ATTR_FMT && r.Has(2)) {
      uint32_t fmt = r.U8(), n = r.U8();
      if (!r.Has(4 * n)) break;
      for (uint32_t i = 0; i < n; ++i) {
        uint8_t attr = r.U8(), cnt = r.U8(), type = r.U8(), frac = r.U8();
        GXSetVtxAttrFmt(static_cast<GXVtxFmt>(fmt), static_cast<GXAttr>(attr), static_cast<GXCompCnt>(cnt),
                        static_cast<GXCompType>(type), frac);
      }
    } else if (op == GD_CMD_ARRAY && r.Has(17)) {
      uint8_t attr = r.U8();
      const uint64_t base = r.U64();
      uint32_t stride = r.U32(), count = r.U32();
      GXSetArray(static_cast<GXAttr>(attr), reinterpret_cast<const void*>(static_cast<uintptr_t>(base)), stride, count);
    } else {
      HostReport("GXCallDisplayList %p: unknown or cut-off command 0x%02X at byte %u; replay stopped", list, op,
                 r.pos - 1);
      break;
    }
  }
  batch.Flush();
}

}  // namespace gx

using namespace gx;

// ---------------------------------------------------------------------------
// Descriptors, formats, arrays
// ---------------------------------------------------------------------------
void GXClearVtxDesc() {
  GX_ENTER("GXClearVtxDesc");
  GX_LOG("GXClearVtxDesc", "%s", "");
  std::memset(Pipeline().vtxDesc, GX_NONE, sizeof(Pipeline().vtxDesc));
}

void GXSetVtxDesc(GXAttr attr, GXAttrType type) {
  GX_ENTER("GXSetVtxDesc");
  if (attr >= GX_VA_MAX_ATTR) {
    HOST_REPORT_ONCE("GXSetVtxDesc: invalid attribute %u; ignored", static_cast<unsigned>(attr));
    return;
  }
  uint32_t t = GX_VALID(type, type <= GX_INDEX16, GX_NONE, "GXSetVtxDesc", "attribute type");
  GX_LOG("GXSetVtxDesc", "%u, %u", static_cast<unsigned>(attr), t);
  Pipeline().vtxDesc[attr] = static_cast<uint8_t>(t);
}

void GXSetVtxDescv(const GXVtxDescList* list) {
  for (int i = 0; list && list[i].attr != GX_VA_NULL && i < 64; ++i) GXSetVtxDesc(list[i].attr, list[i].type);
}

void GXGetVtxDesc(GXAttr attr, GXAttrType* type) {
  if (type) *type = attr < GX_VA_MAX_ATTR ? static_cast<GXAttrType>(Pipeline().vtxDesc[attr]) : GX_NONE;
}

void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, uint8_t frac) {
  GX_ENTER("GXSetVtxAttrFmt");
  if (fmt >= GX_MAX_VTXFMT || attr < GX_VA_POS || attr >= GX_VA_MAX_ATTR) {
    HOST_REPORT_ONCE("GXSetVtxAttrFmt: invalid format %u or attribute %u; ignored", static_cast<unsigned>(fmt),
                     static_cast<unsigned>(attr));
    return;
  }
  uint32_t maxCnt = IsNormalAttr(attr) ? uint32_t(GX_NRM_NBT3) : 1u;
  uint32_t maxType = IsColorAttr(attr) ? uint32_t(GX_RGBA8) : uint32_t(GX_F32);
  AttrFmt& f = Pipeline().vtxFmt[fmt][attr];
  f.cnt = static_cast<uint8_t>(GX_VALID(cnt, cnt <= maxCnt, 1, "GXSetVtxAttrFmt", "component count"));
  f.type = static_cast<uint8_t>(GX_VALID(type, type <= maxType, maxType, "GXSetVtxAttrFmt", "component type"));
  f.frac = static_cast<uint8_t>(GX_VALID(frac, frac < 32, 0, "GXSetVtxAttrFmt", "fraction bits"));
  GX_LOG("GXSetVtxAttrFmt", "%u, %u, %u, %u, %u", static_cast<unsigned>(fmt), static_cast<unsigned>(attr), f.cnt,
         f.type, f.frac);
}

void GXSetVtxAttrFmtv(GXVtxFmt fmt, const GXVtxAttrFmtList* list) {
  for (int i = 0; list && list[i].attr != GX_VA_NULL && i < 64; ++i)
    GXSetVtxAttrFmt(fmt, list[i].attr, list[i].cnt, list[i].type, list[i].frac);
}

void GXSetArray(GXAttr attr, const void* base, uint32_t stride, uint32_t count) {
  GX_ENTER("GXSetArray");
  if (!HasArray(attr)) {
    HOST_REPORT_ONCE("GXSetArray: invalid attribute %u; ignored", static_cast<unsigned>(attr));
    return;
  }
  GX_LOG("GXSetArray", "%u, %p, %u, %u", static_cast<unsigned>(attr), base, stride, count);
  Pipeline().arrays[attr] = ArraySpec{static_cast<const uint8_t*>(base), stride, base ? count : 0};
}

// ---------------------------------------------------------------------------
// Immediate mode
// ---------------------------------------------------------------------------
namespace {

// The vertex being written, or null (reported) outside GXBegin/GXEnd or
// past the announced count.
uint8_t* CurrentVertex(const char* site) {
  Immediate& im = Ctx().imm;
  if (!im.active) {
    HOST_REPORT_ONCE("%s: vertex data outside GXBegin/GXEnd; ignored", site);
    return nullptr;
  }
  if (im.done >= im.expected) {
    HOST_REPORT_ONCE("%s: more vertices than GXBegin announced; ignored", site);
    return nullptr;
  }
  return im.vertices.data() + static_cast<size_t>(im.done) * im.layout.stride;
}

void Wrote(uint32_t writes = 1) {
  Immediate& im = Ctx().imm;
  im.writes += writes;
  if (im.writes >= im.writesPerVertex) {
    ++im.done;
    im.writes = 0;
    im.colorsWritten = im.texWritten = im.normalsWritten = 0;
  }
}

const AttrFmt& Fmt(uint32_t attr) { return Pipeline().vtxFmt[Ctx().imm.fmt][attr]; }
float Scale(uint32_t attr) {
  const AttrFmt& f = Fmt(attr);
  return f.type == GX_F32 ? 1.0f : std::ldexp(1.0f, -static_cast<int>(f.frac));
}

// The normal attribute in use (NBT when its descriptor is set).
uint32_t NormalAttr() { return Pipeline().vtxDesc[GX_VA_NBT] != GX_NONE ? GX_VA_NBT : GX_VA_NRM; }

void PutFloats(uint8_t* vtx, int slot, const float* v, uint32_t n) {
  if (!(Ctx().imm.layout.present & (1u << slot))) return;
  float out[3] = {0, 0, 0};
  std::memcpy(out, v, sizeof(float) * n);
  std::memcpy(vtx + Ctx().imm.layout.offset[slot], out, SlotSize(slot));
}

void ImmPosition(const float* v, uint32_t n) {
  uint8_t* vtx = CurrentVertex("GXPosition");
  if (!vtx) return;
  PutFloats(vtx, kSlotPos, v, n);
  Wrote();
}

void ImmNormal(const float* v) {
  uint8_t* vtx = CurrentVertex("GXNormal");
  if (!vtx) return;
  Immediate& im = Ctx().imm;
  int slot = kSlotNrm + static_cast<int>(std::min(im.normalsWritten, 2u));
  ++im.normalsWritten;
  PutFloats(vtx, slot, v, 3);
  Wrote();
}

void ImmColor(const uint8_t* rgba) {
  uint8_t* vtx = CurrentVertex("GXColor");
  if (!vtx) return;
  Immediate& im = Ctx().imm;
  int slot = im.colorsWritten == 0 && Pipeline().vtxDesc[GX_VA_CLR0] != GX_NONE ? kSlotClr0 : kSlotClr1;
  ++im.colorsWritten;
  if (im.layout.present & (1u << slot)) {
    uint8_t c[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    if (Fmt(slot == kSlotClr0 ? GX_VA_CLR0 : GX_VA_CLR1).cnt == GX_CLR_RGB) c[3] = 255;
    std::memcpy(vtx + im.layout.offset[slot], c, 4);
  }
  Wrote();
}

void ImmTexCoord(float s, float t) {
  uint8_t* vtx = CurrentVertex("GXTexCoord");
  if (!vtx) return;
  Immediate& im = Ctx().imm;
  // Texture coordinates fill the described sets in order.
  int set = -1;
  for (int i = 0, seen = 0; i < 8; ++i) {
    if (Pipeline().vtxDesc[GX_VA_TEX0 + i] == GX_NONE) continue;
    if (seen++ == static_cast<int>(im.texWritten)) {
      set = i;
      break;
    }
  }
  ++im.texWritten;
  if (set >= 0) {
    const float v[2] = {s, Fmt(GX_VA_TEX0 + set).cnt == GX_TEX_S ? 0.0f : t};
    PutFloats(vtx, kSlotTex0 + set, v, 2);
  }
  Wrote();
}

// An indexed attribute: the element comes from the attribute's array.
void ImmIndexed(uint32_t attr, uint32_t index, const char* site) {
  uint8_t* vtx = CurrentVertex(site);
  if (!vtx) return;
  Immediate& im = Ctx().imm;
  Plan plan;
  BuildPlan(Pipeline(), im.fmt, plan);
  const Step* st = nullptr;
  for (int i = 0; i < plan.n; ++i)
    if (plan.steps[i].attr == attr) st = &plan.steps[i];
  uint32_t writes = 1;
  if (st && st->type != GX_DIRECT) {
    bool ok;
    if (st->indices == 3) {
      ok = FetchIndexed(*st, index, im.layout, vtx, static_cast<int>(std::min(im.normalsWritten, 2u)));
      ++im.normalsWritten;
    } else {
      ok = FetchIndexed(*st, index, im.layout, vtx);
      if (IsNormalAttr(attr) && st->comps == 9) writes = 3;
    }
    if (!ok) im.bad = true;
    if (IsColorAttr(attr)) ++im.colorsWritten;
    if (attr >= GX_VA_TEX0) ++im.texWritten;
  } else {
    HOST_REPORT_ONCE("%s: attribute %u is not described as indexed; vertex data ignored", site, attr);
  }
  Wrote(writes);
}

// The attribute that the next colour or texture index refers to.
uint32_t NextColorAttr() { return Ctx().imm.colorsWritten == 0 && Pipeline().vtxDesc[GX_VA_CLR0] != GX_NONE ? GX_VA_CLR0 : GX_VA_CLR1; }
uint32_t NextTexAttr() {
  for (uint32_t i = 0, seen = 0; i < 8; ++i) {
    if (Pipeline().vtxDesc[GX_VA_TEX0 + i] == GX_NONE) continue;
    if (seen++ == Ctx().imm.texWritten) return GX_VA_TEX0 + i;
  }
  return GX_VA_TEX7;
}

}  // namespace

void GXBegin(GXPrimitive type, GXVtxFmt fmt, uint16_t nverts) {
  GX_ENTER("GXBegin");
  Immediate& im = Ctx().imm;
  if (im.active) HOST_REPORT_ONCE("GXBegin: the previous GXBegin had no GXEnd; its vertices are dropped");
  im = Immediate{};
  if (!ValidPrimitive(type) || fmt >= GX_MAX_VTXFMT) {
    HOST_REPORT_ONCE("GXBegin: invalid primitive 0x%02X or vertex format %u; ignored", static_cast<unsigned>(type),
                     static_cast<unsigned>(fmt));
    return;
  }
  GX_LOG("GXBegin", "0x%02X, %u, %u", static_cast<unsigned>(type), static_cast<unsigned>(fmt), nverts);
  im.active = true;
  im.primitive = type;
  im.fmt = fmt;
  im.expected = nverts;
  im.layout = MakeLayout(LayoutPresentForState(Pipeline(), fmt));
  uint32_t writes = 0;
  for (uint8_t attr : kOrder) {
    if (Pipeline().vtxDesc[attr] == GX_NONE) continue;
    const AttrFmt& f = Pipeline().vtxFmt[fmt][attr];
    // An NBT normal counts three writes: three GXNormal calls, three index
    // calls of separately indexed vectors, or one index call that counts three.
    writes += IsNormalAttr(attr) && f.cnt != GX_NRM_XYZ ? 3 : 1;
  }
  im.writesPerVertex = writes ? writes : 1;
  im.vertices.assign(static_cast<size_t>(nverts) * im.layout.stride, 0);
}

void GXEnd() {
  GX_ENTER("GXEnd");
  Context& c = Ctx();
  Immediate& im = c.imm;
  if (!im.active) {
    HOST_REPORT_ONCE("GXEnd without GXBegin; ignored");
    return;
  }
  GX_LOG("GXEnd", "%s", "");
  im.active = false;
  if (im.done < im.expected) {
    HOST_REPORT_ONCE("GXEnd: %u of the %u announced vertices were given; drawing those", im.done, im.expected);
  }
  if (im.bad) {
    HOST_REPORT_ONCE("GXEnd: a vertex names an index past its array's count; primitive skipped");
    return;
  }
  c.indices.Clear();
  DrawMode mode = AppendPrimitiveIndices(im.primitive, 0, im.done, c.indices);
  EmitDraw(mode, im.primitive, im.fmt, 1, im.layout, im.vertices.data(), im.done, c.indices);
}

void GXPosition3f32(float x, float y, float z) {
  const float v[3] = {x, y, z};
  ImmPosition(v, 3);
}
void GXPosition2f32(float x, float y) {
  const float v[2] = {x, y};
  ImmPosition(v, 2);
}
void GXPosition3s16(int16_t x, int16_t y, int16_t z) {
  const float k = Scale(GX_VA_POS), v[3] = {x * k, y * k, z * k};
  ImmPosition(v, 3);
}
void GXPosition2s16(int16_t x, int16_t y) {
  const float k = Scale(GX_VA_POS), v[2] = {x * k, y * k};
  ImmPosition(v, 2);
}
void GXPosition3u16(uint16_t x, uint16_t y, uint16_t z) {
  const float k = Scale(GX_VA_POS), v[3] = {x * k, y * k, z * k};
  ImmPosition(v, 3);
}
void GXPosition3s8(int8_t x, int8_t y, int8_t z) {
  const float k = Scale(GX_VA_POS), v[3] = {x * k, y * k, z * k};
  ImmPosition(v, 3);
}
void GXPosition3u8(uint8_t x, uint8_t y, uint8_t z) {
  const float k = Scale(GX_VA_POS), v[3] = {x * k, y * k, z * k};
  ImmPosition(v, 3);
}
void GXPosition1x16(uint16_t index) { ImmIndexed(GX_VA_POS, index, "GXPosition1x16"); }
void GXPosition1x8(uint8_t index) { ImmIndexed(GX_VA_POS, index, "GXPosition1x8"); }

void GXNormal3f32(float x, float y, float z) {
  const float v[3] = {x, y, z};
  ImmNormal(v);
}
void GXNormal3s16(int16_t x, int16_t y, int16_t z) {
  const float k = Scale(NormalAttr()), v[3] = {x * k, y * k, z * k};
  ImmNormal(v);
}
void GXNormal3s8(int8_t x, int8_t y, int8_t z) {
  const float k = Scale(NormalAttr()), v[3] = {x * k, y * k, z * k};
  ImmNormal(v);
}
void GXNormal1x16(uint16_t index) { ImmIndexed(NormalAttr(), index, "GXNormal1x16"); }
void GXNormal1x8(uint8_t index) { ImmIndexed(NormalAttr(), index, "GXNormal1x8"); }

void GXColor1u32(uint32_t rgba) {
  uint8_t c[4];
  ByteOrder_StoreBE32(c, rgba);  // red in the top byte
  ImmColor(c);
}
void GXColor4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const uint8_t c[4] = {r, g, b, a};
  ImmColor(c);
}
void GXColor3u8(uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t c[4] = {r, g, b, 255};
  ImmColor(c);
}
void GXColor1x16(uint16_t index) { ImmIndexed(NextColorAttr(), index, "GXColor1x16"); }
void GXColor1x8(uint8_t index) { ImmIndexed(NextColorAttr(), index, "GXColor1x8"); }

void GXTexCoord2f32(float s, float t) { ImmTexCoord(s, t); }
void GXTexCoord1f32(float s) { ImmTexCoord(s, 0.0f); }
void GXTexCoord2s16(int16_t s, int16_t t) {
  const float k = Scale(NextTexAttr());
  ImmTexCoord(s * k, t * k);
}
void GXTexCoord2u16(uint16_t s, uint16_t t) {
  const float k = Scale(NextTexAttr());
  ImmTexCoord(s * k, t * k);
}
void GXTexCoord2s8(int8_t s, int8_t t) {
  const float k = Scale(NextTexAttr());
  ImmTexCoord(s * k, t * k);
}
void GXTexCoord2u8(uint8_t s, uint8_t t) {
  const float k = Scale(NextTexAttr());
  ImmTexCoord(s * k, t * k);
}
void GXTexCoord1x16(uint16_t index) { ImmIndexed(NextTexAttr(), index, "GXTexCoord1x16"); }
void GXTexCoord1x8(uint8_t index) { ImmIndexed(NextTexAttr(), index, "GXTexCoord1x8"); }

void GXMatrixIndex1x8(uint8_t) {
  if (CurrentVertex("GXMatrixIndex1x8")) Wrote();
}

void GXCallDisplayList(const void* list, uint32_t nbytes) {
  GX_ENTER("GXCallDisplayList");
  if (!list || nbytes == 0) return;
  GX_LOG("GXCallDisplayList", "%p, %u", list, nbytes);
  if (Ctx().imm.active) {
    HOST_REPORT_ONCE("GXCallDisplayList inside GXBegin/GXEnd; ignored");
    return;
  }
  ReplayDisplayList(static_cast<const uint8_t*>(list), nbytes);
}

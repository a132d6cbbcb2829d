// Display-list replay: the list's primitives assembled, one attribute of
// every vertex at a time, into batches that the back end draws (merged while
// the set-up stays the same, when it merges primitives), and its descriptor,
// format and array commands applied as they come.
#include <cstring>

#include "GXVertexPlan.h"
#include "Platform/GD.h"

namespace gx {

namespace {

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

// Vertices: descriptors, attribute formats and arrays, the plans that lay a
// vertex out from them, the output layouts, primitive indices and the
// hand-over of assembled vertices to the back end.  Immediate mode
// (GXVertexImmediate.cpp) and display-list replay (GXDisplayList.cpp) both
// assemble vertices into the layout of GXState.h through these and hand them
// over with triangle, line or point indices.
#include <cmath>
#include <cstring>

#include "GXVertexPlan.h"

namespace gx {

namespace {

// Matrix index attributes sort below GX_VA_POS and are read as direct bytes, so they have no
// array.
bool HasArray(uint32_t attr) { return attr >= GX_VA_POS && attr < GX_VA_MAX_ATTR; }

// Packed size of a colour in the vertex data or array, not in the assembled vertex. RGBA6 is four
// times 6 bits, hence 3 bytes; the types not listed take 4.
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
  // Colours must be handled before the product below, because ElementComps returns 0 for them.
  if (IsColorAttr(attr)) return ColorBytes(f.type);
  return ElementComps(attr, f) * CompBytes(f.type);
}

}  // namespace

// Turns the descriptors and one vertex format into a list of steps, one for each described
// attribute in kOrder. Each step says where its input lies within a vertex, how wide it is, how to
// scale it and which output slot it fills; the plan also gathers the mask of filled slots and the
// input size of a whole vertex.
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
    // Fixed-point values are divided by 2 to the power of frac: with frac 8 the scale is 1/256, so
    // a stored 384 means 1.5. Floats ignore frac.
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
      // Nine components hold three vectors, so the tangent and binormal slots are filled as well.
      if (st.comps == 9) plan.present |= (1u << kSlotTangent) | (1u << kSlotBinormal);
      if (st.fmt.cnt == GX_NRM_NBT3 && type != GX_DIRECT) {
        // Normal, tangent and binormal each have their own index.
        st.indices = 3;
        // Each index now names a single vector, so the element shrinks from nine components to
        // three; with 2-byte components that is 6 bytes instead of 18.
        st.elemBytes = static_cast<uint8_t>(3 * CompBytes(st.fmt.type));
      }
    } else if (IsColorAttr(attr)) {
      st.slot = static_cast<uint8_t>(attr == GX_VA_CLR0 ? kSlotClr0 : kSlotClr1);
      plan.present |= 1u << st.slot;
    } else {
      st.slot = static_cast<uint8_t>(kSlotTex0 + (attr - GX_VA_TEX0));
      plan.present |= 1u << st.slot;
    }
    // Tests st.type and not the descriptor's type, since matrix indices were switched to direct
    // above and must not be given an array.
    if (st.type == GX_DIRECT) {
      st.inBytes = st.elemBytes;
    } else {
      // Size of the indices in the input, not of the element they name: three separate 16-bit
      // indices take 6 bytes.
      st.inBytes = static_cast<uint8_t>((st.type == GX_INDEX8 ? 1 : 2) * st.indices);
      const ArraySpec& a = s.arrays[attr];
      st.base = a.base;
      st.stride = a.stride;
      // Without an array the count is 0, so no index lies below it.
      st.count = a.base ? a.count : 0;
    }
    // The offset is taken before this step's size is added: steps of 2 and 1 bytes get offsets 0
    // and 2, and vertexBytes ends at 3.
    st.inOffset = static_cast<uint16_t>(plan.vertexBytes);
    plan.vertexBytes += st.inBytes;
  }
}

// Builds the full plan just to get its slot mask, so a layout made from the mask always agrees
// with the steps that BuildPlan produces for the same state.
uint32_t LayoutPresentForState(const State& s, uint32_t fmt) {
  Plan plan;
  BuildPlan(s, fmt, plan);
  return plan.present;
}

// Hands one batch to the back end. The DrawCall carries only pointers to the live pipeline state,
// the layout, the vertices and the indices, so all of them must stay unchanged at least until Draw
// returns.
void EmitDraw(DrawMode mode, uint32_t primitive, uint32_t fmt, uint32_t primitiveCount, const VertexLayout& layout,
              const uint8_t* vertices, uint32_t vertexCount, const PodBuffer<uint32_t>& indices) {
  // Nothing is drawn without indices, for example when too few vertices were given for one
  // primitive, or without a position slot, or while draws are being discarded.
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

// Callers should check with this before AppendPrimitiveIndices, whose default case treats every
// unlisted value as points.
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

// Packs the present slots one after another in slot order. If two slots of 12 and 4 bytes are
// present, they get offsets 0 and 12 and the stride is 16. Offsets of absent slots are not
// assigned, so test the present mask before using one.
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

// Appends to `out` without clearing it, and returns how the new indices are to be read. `first` is
// added to each index, so several primitives can share one vertex buffer. Vertices left over at
// the end of an incomplete primitive get no indices.
DrawMode AppendPrimitiveIndices(uint32_t primitive, uint32_t first, uint32_t count, PodBuffer<uint32_t>& out) {
  // Room for the most indices any kind needs (six per quad, three per
  // triangle, two per line), written through a pointer.
  const size_t start = out.Size();
  uint32_t* const begin = out.Grow(static_cast<size_t>(count) * 3 + 6);
  uint32_t* o = begin;
  DrawMode mode = DrawMode::Triangles;
  switch (primitive) {
    case GX_QUADS:
      // Each quad is split along the diagonal from its first to its third vertex. With 7 vertices
      // only the first quad is emitted, because the second lacks its last corner.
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
        // Five vertices give the triangles 0 1 2, 2 1 3 and 2 3 4.
        const uint32_t v = first + i;
        o[0] = (i & 1) ? v + 1 : v;
        o[1] = (i & 1) ? v : v + 1;
        o[2] = v + 2;
        o += 3;
      }
      break;
    case GX_TRIANGLEFAN:
      // Every triangle shares the first vertex: five vertices give 0 1 2, 0 2 3 and 0 3 4.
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
      // Inner vertices are used twice: four vertices make three segments, or six indices. A single
      // vertex makes none.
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
  // Gives back the unused part of the reserve: one quad reserves 18 indices and keeps 6. Entries
  // that were in the buffer before the call are kept.
  out.Shrink(start + static_cast<size_t>(o - begin));
  return mode;
}

// Drops a primitive that is still open together with its vertices. Descriptors, formats and arrays
// live in the pipeline state and are not touched.
void ResetVertexState() { Ctx().imm = Immediate{}; }

}  // namespace gx

using namespace gx;

// ---------------------------------------------------------------------------
// Descriptors, formats, arrays
// ---------------------------------------------------------------------------
void GXClearVtxDesc() {
  GX_ENTER("GXClearVtxDesc");
  GX_LOG("GXClearVtxDesc", "%s", "");
  // Filling by bytes works because each descriptor is a single byte. Attribute formats and arrays
  // keep their settings.
  std::memset(Pipeline().vtxDesc, GX_NONE, sizeof(Pipeline().vtxDesc));
}

void GXSetVtxDesc(GXAttr attr, GXAttrType type) {
  GX_ENTER("GXSetVtxDesc");
  if (attr >= GX_VA_MAX_ATTR) {
    HOST_REPORT_ONCE("GXSetVtxDesc: invalid attribute %u; ignored", static_cast<unsigned>(attr));
    return;
  }
  // An invalid type falls back to GX_NONE, which removes the attribute from the vertex.
  uint32_t t = GX_VALID(type, type <= GX_INDEX16, GX_NONE, "GXSetVtxDesc", "attribute type");
  GX_LOG("GXSetVtxDesc", "%u, %u", static_cast<unsigned>(attr), t);
  Pipeline().vtxDesc[attr] = static_cast<uint8_t>(t);
}

void GXSetVtxDescv(const GXVtxDescList* list) {
  // The list ends at GX_VA_NULL; the limit of 64 entries stops the loop if that end mark is
  // absent. A null list does nothing.
  for (int i = 0; list && list[i].attr != GX_VA_NULL && i < 64; ++i) GXSetVtxDesc(list[i].attr, list[i].type);
}

void GXGetVtxDesc(GXAttr attr, GXAttrType* type) {
  if (type) *type = attr < GX_VA_MAX_ATTR ? static_cast<GXAttrType>(Pipeline().vtxDesc[attr]) : GX_NONE;
}

void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, uint8_t frac) {
  GX_ENTER("GXSetVtxAttrFmt");
  // Attributes below GX_VA_POS are matrix indices, which are always single bytes and so take no
  // format.
  if (fmt >= GX_MAX_VTXFMT || attr < GX_VA_POS || attr >= GX_VA_MAX_ATTR) {
    HOST_REPORT_ONCE("GXSetVtxAttrFmt: invalid format %u or attribute %u; ignored", static_cast<unsigned>(fmt),
                     static_cast<unsigned>(attr));
    return;
  }
  // Normals have three component layouts, the other attributes two, so 1 is the highest count
  // value for those.
  uint32_t maxCnt = IsNormalAttr(attr) ? uint32_t(GX_NRM_NBT3) : 1u;
  uint32_t maxType = IsColorAttr(attr) ? uint32_t(GX_RGBA8) : uint32_t(GX_F32);
  AttrFmt& f = Pipeline().vtxFmt[fmt][attr];
  f.cnt = static_cast<uint8_t>(GX_VALID(cnt, cnt <= maxCnt, 1, "GXSetVtxAttrFmt", "component count"));
  // An invalid type falls back to the highest one allowed: GX_RGBA8 for colours, GX_F32 for the
  // rest.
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
  // Keeps the address only, so the array must stay in place for as long as vertices are fetched
  // from it. A null base forces the count to 0.
  Pipeline().arrays[attr] = ArraySpec{static_cast<const uint8_t*>(base), stride, base ? count : 0};
}

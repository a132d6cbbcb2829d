// Immediate mode: GXBegin, the vertex calls and GXEnd.  Each call writes its
// attribute into the vertex being assembled, in the layout the descriptor
// gave at GXBegin; an indexed call reads the element from the attribute's
// array; GXEnd hands the primitive to the back end.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GXVertexPlan.h"

using namespace gx;

namespace {

// The vertex being written, or null (reported) outside GXBegin/GXEnd or
// past the announced count.
uint8_t* CurrentVertex(const char* site) {
  Immediate& im = Ctx().imm;
  if (!im.active) {
    HOST_REPORT_ONCE("%s: vertex data outside GXBegin/GXEnd; ignored", site);
    return nullptr;
  }
  // `done` counts completed vertices, so it equals `expected` once the last one is full, and there
  // is no room in the buffer beyond that.
  if (im.done >= im.expected) {
    HOST_REPORT_ONCE("%s: more vertices than GXBegin announced; ignored", site);
    return nullptr;
  }
  // With a stride of 16, the third vertex (done is 2) starts at byte 32 of the buffer that GXBegin
  // sized.
  return im.vertices.data() + static_cast<size_t>(im.done) * im.layout.stride;
}

// Counts attribute writes and moves on to the next vertex once the number worked out by GXBegin is
// reached. With a position, an NBT normal and one colour that takes 5 writes. Callers must store
// their data and update their own counters first, because completing a vertex resets the counters
// for colours, normals and texture coordinates.
void Wrote(uint32_t writes = 1) {
  Immediate& im = Ctx().imm;
  im.writes += writes;
  if (im.writes >= im.writesPerVertex) {
    ++im.done;
    im.writes = 0;
    im.colorsWritten = im.texWritten = im.normalsWritten = 0;
  }
}

// Uses the vertex format given to GXBegin, but reads its settings from the pipeline as they are
// now.
const AttrFmt& Fmt(uint32_t attr) { return Pipeline().vtxFmt[Ctx().imm.fmt][attr]; }
// Follows the same rule as the scale in BuildPlan, so direct and indexed values of one attribute
// come out alike: with frac 6, a raw 96 becomes 1.5.
float Scale(uint32_t attr) {
  const AttrFmt& f = Fmt(attr);
  return f.type == GX_F32 ? 1.0f : std::ldexp(1.0f, -static_cast<int>(f.frac));
}

// The normal attribute in use (NBT when its descriptor is set).
uint32_t NormalAttr() { return Pipeline().vtxDesc[GX_VA_NBT] != GX_NONE ? GX_VA_NBT : GX_VA_NRM; }

void PutFloats(uint8_t* vtx, int slot, const float* v, uint32_t n) {
  // A value whose slot is not in the layout is dropped here, but the caller still counts it as a
  // write.
  if (!(Ctx().imm.layout.present & (1u << slot))) return;
  // Components that were not given stay 0, so a two-component position gets z = 0. The buffer
  // holds three floats, so n must not exceed 3.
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
  // The first, second and third normal of a vertex go to kSlotNrm and the two slots after it, so
  // those slots must stay adjacent. Any further normal would overwrite the third.
  int slot = kSlotNrm + static_cast<int>(std::min(im.normalsWritten, 2u));
  ++im.normalsWritten;
  PutFloats(vtx, slot, v, 3);
  Wrote();
}

void ImmColor(const uint8_t* rgba) {
  uint8_t* vtx = CurrentVertex("GXColor");
  if (!vtx) return;
  Immediate& im = Ctx().imm;
  // The first colour of a vertex goes to colour 0 if that is described; otherwise, and for later
  // calls, colour 1 is used. With only colour 1 described, the first call therefore fills it.
  int slot = im.colorsWritten == 0 && Pipeline().vtxDesc[GX_VA_CLR0] != GX_NONE ? kSlotClr0 : kSlotClr1;
  ++im.colorsWritten;
  if (im.layout.present & (1u << slot)) {
    uint8_t c[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    // A format without alpha makes the colour opaque, whatever alpha the caller passed.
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
  // Finds the described set whose rank equals the number of coordinates already written. With sets
  // 0 and 2 described, the second call fills set 2.
  for (int i = 0, seen = 0; i < 8; ++i) {
    if (Pipeline().vtxDesc[GX_VA_TEX0 + i] == GX_NONE) continue;
    if (seen++ == static_cast<int>(im.texWritten)) {
      set = i;
      break;
    }
  }
  ++im.texWritten;
  // With no described set left, the value is not stored but still counts as a write.
  if (set >= 0) {
    // A set with a single component takes t as 0, even if the caller passed one.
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
  // The plan is built afresh for each indexed call, so it follows the current descriptors and
  // arrays, while the destination offsets come from the layout fixed at GXBegin.
  BuildPlan(Pipeline(), im.fmt, plan);
  const Step* st = nullptr;
  for (int i = 0; i < plan.n; ++i)
    if (plan.steps[i].attr == attr) st = &plan.steps[i];
  uint32_t writes = 1;
  if (st && st->type != GX_DIRECT) {
    bool ok;
    if (st->indices == 3) {
      // With separate indices each call fetches one vector, and the number of normals already
      // written selects which of the three it is.
      ok = FetchIndexed(*st, index, im.layout, vtx, static_cast<int>(std::min(im.normalsWritten, 2u)));
      ++im.normalsWritten;
    } else {
      ok = FetchIndexed(*st, index, im.layout, vtx);
      // One index brings all three vectors here, so it counts as the three writes that GXBegin
      // expects for an NBT normal.
      if (IsNormalAttr(attr) && st->comps == 9) writes = 3;
    }
    // One failed fetch marks the whole primitive, and GXEnd then skips it instead of drawing part
    // of it.
    if (!ok) im.bad = true;
    if (IsColorAttr(attr)) ++im.colorsWritten;
    if (attr >= GX_VA_TEX0) ++im.texWritten;
  } else {
    HOST_REPORT_ONCE("%s: attribute %u is not described as indexed; vertex data ignored", site, attr);
  }
  // Counts even when nothing was fetched, so the call still moves the vertex forward.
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

// Integer texture coordinates, scaled by the next set's fraction bits.
template <typename T>
void ImmScaledTexCoord(T s, T t) {
  // The scale has to be looked up before ImmTexCoord runs, because that call advances to the next
  // set.
  const float k = Scale(NextTexAttr());
  ImmTexCoord(s * k, t * k);
}

}  // namespace

void GXBegin(GXPrimitive type, GXVtxFmt fmt, uint16_t nverts) {
  GX_ENTER("GXBegin");
  Immediate& im = Ctx().imm;
  if (im.active) HOST_REPORT_ONCE("GXBegin: the previous GXBegin had no GXEnd; its vertices are dropped");
  // Resets before the arguments are checked, so a rejected GXBegin leaves no primitive open and
  // the vertex calls after it are ignored.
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
  // The layout and the write count are fixed here, but the vertex calls read the descriptors again
  // to choose their slots. The descriptors must therefore stay unchanged until GXEnd.
  im.layout = MakeLayout(LayoutPresentForState(Pipeline(), fmt));
  uint32_t writes = 0;
  for (uint8_t attr : kOrder) {
    if (Pipeline().vtxDesc[attr] == GX_NONE) continue;
    const AttrFmt& f = Pipeline().vtxFmt[fmt][attr];
    // An NBT normal counts three writes: three GXNormal calls, three index
    // calls of separately indexed vectors, or one index call that counts three.
    writes += IsNormalAttr(attr) && f.cnt != GX_NRM_XYZ ? 3 : 1;
  }
  // With nothing described the sum is 0; it is raised to 1, so that each call completes a vertex.
  im.writesPerVertex = writes ? writes : 1;
  // Zero-filled, so an attribute that is never written reads as 0. Four vertices with a stride of
  // 24 take 96 bytes.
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
  // Closed before the checks below, so the early return for a bad index leaves no primitive open
  // either.
  im.active = false;
  // A vertex with only some of its attributes written is not in `done` and is left out. If 3 of 4
  // announced quad vertices are complete, no index is produced and EmitDraw returns without
  // drawing.
  if (im.done < im.expected) {
    HOST_REPORT_ONCE("GXEnd: %u of the %u announced vertices were given; drawing those", im.done, im.expected);
  }
  if (im.bad) {
    HOST_REPORT_ONCE("GXEnd: a vertex names an index past its array's count; primitive skipped");
    return;
  }
  // The index buffer is shared and AppendPrimitiveIndices only adds to it, so indices of an
  // earlier draw must be removed first. Indices start at 0 because the primitive has its own
  // vertex buffer.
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
  // Integer positions are scaled to floats by the fraction bits of the position format: with frac
  // 8, an x of 384 becomes 1.5.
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
// The 8-bit and 16-bit index calls act alike: ImmIndexed checks that the attribute is described as
// indexed, not which index width was declared.
void GXPosition1x16(uint16_t index) { ImmIndexed(GX_VA_POS, index, "GXPosition1x16"); }
void GXPosition1x8(uint8_t index) { ImmIndexed(GX_VA_POS, index, "GXPosition1x8"); }

void GXNormal3f32(float x, float y, float z) {
  const float v[3] = {x, y, z};
  ImmNormal(v);
}
void GXNormal3s16(int16_t x, int16_t y, int16_t z) {
  // The scale comes from whichever normal attribute is in use, since the NBT and plain normal
  // formats are set separately.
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
  // 0xFF8040C0 is stored as the bytes FF 80 40 C0, the red, green, blue, alpha order that ImmColor
  // expects on any host.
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
// The attribute is chosen before ImmIndexed counts this colour, so the first call of a vertex can
// still select colour 0.
void GXColor1x16(uint16_t index) { ImmIndexed(NextColorAttr(), index, "GXColor1x16"); }
void GXColor1x8(uint8_t index) { ImmIndexed(NextColorAttr(), index, "GXColor1x8"); }

void GXTexCoord2f32(float s, float t) { ImmTexCoord(s, t); }
void GXTexCoord1f32(float s) { ImmTexCoord(s, 0.0f); }
void GXTexCoord2s16(int16_t s, int16_t t) { ImmScaledTexCoord(s, t); }
void GXTexCoord2u16(uint16_t s, uint16_t t) { ImmScaledTexCoord(s, t); }
void GXTexCoord2s8(int8_t s, int8_t t) { ImmScaledTexCoord(s, t); }
void GXTexCoord2u8(uint8_t s, uint8_t t) { ImmScaledTexCoord(s, t); }
void GXTexCoord1x16(uint16_t index) { ImmIndexed(NextTexAttr(), index, "GXTexCoord1x16"); }
void GXTexCoord1x8(uint8_t index) { ImmIndexed(NextTexAttr(), index, "GXTexCoord1x8"); }

void GXMatrixIndex1x8(uint8_t) {
  // The call has to count as a write because GXBegin counts one for each described matrix index;
  // without it the following attributes would complete the vertex too late.
  if (CurrentVertex("GXMatrixIndex1x8")) Wrote();
}

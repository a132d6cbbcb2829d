// Pipeline-state setters: transforms, lighting, texture coordinates, the
// texture environment, pixel tests, blending and fog.  Each checks its
// enumerations, updates the plain-data state and marks what changed.
#include <cmath>
#include <cstring>

#include "GXCore.h"

using namespace gx;

namespace {

// Position matrix ids go up in steps of three, one per matrix row: 0, 3 and 6 pass, 4 does not.
// The loaders divide an accepted id by 3 to get the slot, so this test also keeps their array
// index in range.
bool ValidPosMtx(uint32_t id) { return id < GX_TEXMTX0 && id % 3 == 0; }
// Position matrix ids are accepted too, so a position matrix can also drive a texture coordinate.
// GX_IDENTITY lies outside the range test and is let in by name.
bool ValidTexMtxId(uint32_t id) {
  return id == GX_IDENTITY || (id < GX_IDENTITY && id % 3 == 0);  // position or texture matrix memory
}
// The steps of three are counted from GX_PTTEXMTX0, not from zero: the base and base + 3 pass,
// base + 1 does not. The lower bound is tested before the subtraction, which would wrap for a
// smaller unsigned id.
bool ValidPostMtxId(uint32_t id) {
  return id == GX_PTIDENTITY || (id >= GX_PTTEXMTX0 && id < GX_PTIDENTITY && (id - GX_PTTEXMTX0) % 3 == 0);
}
// The operations form two ranges with a hole between them, so a single upper bound would let
// undefined values through. The first range is the arithmetic pair, the second the comparisons.
bool ValidTevOp(uint32_t op) { return op <= GX_TEV_SUB || (op >= GX_TEV_COMP_R8_GT && op <= GX_TEV_COMP_RGB8_EQ); }
// The fixed fractions come first, then a hole, then the konstant registers. A colour input may
// take a whole register as well as one component of it, so the second range starts at
// GX_TEV_KCSEL_K0.
bool ValidKColorSel(uint32_t v) { return v <= GX_TEV_KCSEL_1_8 || (v >= GX_TEV_KCSEL_K0 && v <= GX_TEV_KCSEL_K3_A); }
// An alpha input needs a single component, so the register range starts at the red component of
// the first konstant and has no whole-register choices, unlike the colour test above.
bool ValidKAlphaSel(uint32_t v) { return v <= GX_TEV_KASEL_1_8 || (v >= GX_TEV_KASEL_K0_R && v <= GX_TEV_KASEL_K3_A); }
// Fog types are split into perspective and orthographic families, and each has a linear type
// standing apart from its run of exponential ones. The values between these groups are rejected.
bool ValidFog(uint32_t t) {
  return t == GX_FOG_NONE || t == GX_FOG_LIN || (t >= GX_FOG_EXP && t <= GX_FOG_REVEXP2) || t == GX_FOG_ORTHO_LIN ||
         (t >= GX_FOG_ORTHO_EXP && t <= GX_FOG_ORTHO_REVEXP2);
}
// The first range starts at zero and so includes GX_ITM_OFF. The S and T groups are valid choices
// for a stage but have no matrix of their own to load, which is why GXSetIndTexMtx accepts a
// narrower range.
bool ValidIndMtx(uint32_t m) { return m <= GX_ITM_2 || (m >= GX_ITM_S0 && m <= GX_ITM_S2) || (m >= GX_ITM_T0 && m <= GX_ITM_T2); }
// Folds every nonzero value to GX_TRUE, so a caller passing 2 and one passing 1 leave the same
// byte in the state.
uint8_t Flag(uint32_t v) { return v ? GX_TRUE : GX_FALSE; }

// A stage order's channel: the halves of a channel pair name the pair.
uint32_t StageChannel(uint32_t c, bool& ok) {
  // GX_COLOR_NULL is a legal input as well as the answer for a bad one, so the result alone cannot
  // tell them apart; ok does.
  ok = true;
  switch (c) {
    case GX_COLOR0:
    case GX_ALPHA0:
    case GX_COLOR0A0:
      return GX_COLOR0A0;
    case GX_COLOR1:
    case GX_ALPHA1:
    case GX_COLOR1A1:
      return GX_COLOR1A1;
    case GX_COLOR_ZERO:
    case GX_ALPHA_BUMP:
    case GX_ALPHA_BUMPN:
    case GX_COLOR_NULL:
      return c;
    default:
      ok = false;
      return GX_COLOR_NULL;
  }
}

// Checks a stage id; false (reported once per site) when out of range.
#define GX_STAGE(stage, site)                                                     \
  if (static_cast<uint32_t>(stage) >= kMaxTevStages) {                            \
    HOST_REPORT_ONCE("%s: invalid stage %u; ignored", site, static_cast<unsigned>(stage)); \
    return;                                                                       \
  }

}  // namespace

// ---------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------
void GXSetProjection(const Mtx44 mtx, GXProjectionType type) {
  GX_ENTER("GXSetProjection");
  // A null matrix leaves the projection and its type as they were.
  if (!mtx) return;
  uint32_t t = GX_VALID(type, type <= GX_ORTHOGRAPHIC, GX_PERSPECTIVE, "GXSetProjection", "projection type");
  GX_LOG("GXSetProjection", "[%g %g %g %g | %g %g %g %g | %g %g %g %g | %g %g %g %g], %u", mtx[0][0], mtx[0][1],
         mtx[0][2], mtx[0][3], mtx[1][0], mtx[1][1], mtx[1][2], mtx[1][3], mtx[2][0], mtx[2][1], mtx[2][2], mtx[2][3],
         mtx[3][0], mtx[3][1], mtx[3][2], mtx[3][3], t);
  // An array parameter is really a pointer, so sizeof(mtx) would give the size of a pointer. The
  // size comes from the destination, which takes the full 4x4 matrix.
  std::memcpy(Pipeline().projection, mtx, sizeof(Pipeline().projection));
  Pipeline().projectionType = static_cast<uint8_t>(t);
  UniformChanged(kUniProjection);
}

// Stores a 3x4 matrix in the slot for its id: id 6 goes to slot 2. A rejected id returns before
// the log line and leaves the slots alone.
void GXLoadPosMtxImm(const Mtx mtx, uint32_t id) {
  GX_ENTER("GXLoadPosMtxImm");
  if (!mtx) return;
  if (!ValidPosMtx(id)) {
    HOST_REPORT_ONCE("GXLoadPosMtxImm: invalid matrix id %u; ignored", id);
    return;
  }
  GX_LOG("GXLoadPosMtxImm", "[%g %g %g %g | %g %g %g %g | %g %g %g %g], %u", mtx[0][0], mtx[0][1], mtx[0][2],
         mtx[0][3], mtx[1][0], mtx[1][1], mtx[1][2], mtx[1][3], mtx[2][0], mtx[2][1], mtx[2][2], mtx[2][3], id);
  // Twelve floats are three rows of four, the translation column included.
  std::memcpy(Pipeline().posMtx[id / 3], mtx, sizeof(float) * 12);
  UniformChanged(kUniPosMtx);
}

// Takes the same 3x4 layout as the position loader but keeps only the left 3x3 part, since normals
// are directions and must not be translated. The ids match too, so one id names a position matrix
// and its normal matrix.
void GXLoadNrmMtxImm(const Mtx mtx, uint32_t id) {
  GX_ENTER("GXLoadNrmMtxImm");
  if (!mtx) return;
  if (!ValidPosMtx(id)) {
    HOST_REPORT_ONCE("GXLoadNrmMtxImm: invalid matrix id %u; ignored", id);
    return;
  }
  GX_LOG("GXLoadNrmMtxImm", "[%g %g %g | %g %g %g | %g %g %g], %u", mtx[0][0], mtx[0][1], mtx[0][2], mtx[1][0],
         mtx[1][1], mtx[1][2], mtx[2][0], mtx[2][1], mtx[2][2], id);
  // Copied element by element because the rows differ in length: four floats in the source, three
  // in the slot. A block copy would shift every row after the first.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Pipeline().nrmMtx[id / 3][r][c] = mtx[r][c];
  UniformChanged(kUniPosMtx);
}

// The variant for a source that is already 3x3. It writes the same slots as GXLoadNrmMtxImm, so
// the later of the two calls for an id wins.
void GXLoadNrmMtxImm3x3(const Mtx33 mtx, uint32_t id) {
  GX_ENTER("GXLoadNrmMtxImm3x3");
  if (!mtx) return;
  if (!ValidPosMtx(id)) {
    HOST_REPORT_ONCE("GXLoadNrmMtxImm3x3: invalid matrix id %u; ignored", id);
    return;
  }
  GX_LOG("GXLoadNrmMtxImm3x3", "%u", id);
  // Source and slot have the same row length here, so the nine floats can be copied in one block.
  std::memcpy(Pipeline().nrmMtx[id / 3], mtx, sizeof(float) * 9);
  UniformChanged(kUniPosMtx);
}

// Chooses the matrix by id and needs no matrix to have been loaded there first.
void GXSetCurrentMtx(uint32_t id) {
  GX_ENTER("GXSetCurrentMtx");
  if (!ValidPosMtx(id)) {
    HOST_REPORT_ONCE("GXSetCurrentMtx: invalid matrix id %u; ignored", id);
    return;
  }
  GX_LOG("GXSetCurrentMtx", "%u", id);
  // Kept as the raw id, not as a slot: id 6 is stored as 6, while the loaders wrote to slot 2.
  // Code that indexes posMtx or nrmMtx with it has to divide by 3.
  Pipeline().currentMtx = id;
  // Position matrices, normal matrices and the current id share one uniform group, so a change to
  // one of them marks the group for all.
  UniformChanged(kUniPosMtx);
}

// All six values are taken or none: a single NaN or infinity leaves the whole earlier viewport in
// place. The log line comes before the test, so rejected calls appear in the log as well.
void GXSetViewport(float left, float top, float wd, float ht, float nearz, float farz) {
  GX_ENTER("GXSetViewport");
  GX_LOG("GXSetViewport", "%g, %g, %g, %g, %g, %g", left, top, wd, ht, nearz, farz);
  if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(wd) && std::isfinite(ht) && std::isfinite(nearz) &&
        std::isfinite(farz))) {
    HOST_REPORT_ONCE("GXSetViewport: values that are not finite; ignored");
    return;
  }
  Pipeline().viewport = Viewport{left, top, wd, ht, nearz, farz};
  UniformChanged(kUniViewport);
}

// Shifts the top edge for interlaced fields and leaves the rest to GXSetViewport, including the
// test for finite values. With top 0, field 0 gives -0.5 and every other field value gives 0. A
// call is logged under both names.
void GXSetViewportJitter(float left, float top, float wd, float ht, float nearz, float farz, uint32_t field) {
  GX_ENTER("GXSetViewportJitter");
  GX_LOG("GXSetViewportJitter", "%g, %g, %g, %g, %g, %g, %u", left, top, wd, ht, nearz, farz, field);
  // Field 0 is drawn half a line higher than field 1.
  GXSetViewport(left, field == 0 ? top - 0.5f : top, wd, ht, nearz, farz);
}

// The rectangle is kept exactly as given, so GXGetScissor returns the same four numbers.
void GXSetScissor(uint32_t left, uint32_t top, uint32_t wd, uint32_t ht) {
  GX_ENTER("GXSetScissor");
  GX_LOG("GXSetScissor", "%u, %u, %u, %u", left, top, wd, ht);
  Pipeline().scissor = Scissor{left, top, wd, ht};
}

// Each pointer may be null when the caller does not need that value.
void GXGetScissor(uint32_t* left, uint32_t* top, uint32_t* wd, uint32_t* ht) {
  const Scissor& s = Pipeline().scissor;
  if (left) *left = s.left;
  if (top) *top = s.top;
  if (wd) *wd = s.width;
  if (ht) *ht = s.height;
}

// An unknown mode becomes GX_CULL_NONE, so a bad value shows extra faces instead of hiding
// geometry.
void GXSetCullMode(GXCullMode mode) {
  GX_ENTER("GXSetCullMode");
  uint32_t m = GX_VALID(mode, mode <= GX_CULL_ALL, GX_CULL_NONE, "GXSetCullMode", "cull mode");
  GX_LOG("GXSetCullMode", "%u", m);
  Pipeline().cullMode = static_cast<uint8_t>(m);
}

// Returns the stored mode, which after an invalid GXSetCullMode call is the fallback and not what
// the caller passed.
void GXGetCullMode(GXCullMode* mode) {
  if (mode) *mode = static_cast<GXCullMode>(Pipeline().cullMode);
}

void GXSetClipMode(GXClipMode mode) {
  GX_ENTER("GXSetClipMode");
  uint32_t m = GX_VALID(mode, mode <= GX_CLIP_DISABLE, GX_CLIP_ENABLE, "GXSetClipMode", "clip mode");
  GX_LOG("GXSetClipMode", "%u", m);
  Pipeline().clipMode = static_cast<uint8_t>(m);
}

void GXSetLineWidth(uint8_t width, GXTexOffset texOffsets) {
  GX_ENTER("GXSetLineWidth");
  GX_LOG("GXSetLineWidth", "%u, %u", width, static_cast<unsigned>(texOffsets));
  Pipeline().lineWidth = width;
  // Line width, point size and the viewport share one uniform group, so each of their setters
  // marks kUniViewport.
  UniformChanged(kUniViewport);
}

void GXSetPointSize(uint8_t size, GXTexOffset texOffsets) {
  GX_ENTER("GXSetPointSize");
  GX_LOG("GXSetPointSize", "%u, %u", size, static_cast<unsigned>(texOffsets));
  Pipeline().pointSize = size;
  UniformChanged(kUniViewport);
}

// ---------------------------------------------------------------------------
// Lighting
// ---------------------------------------------------------------------------
void GXSetNumChans(uint8_t nChans) {
  GX_ENTER("GXSetNumChans");
  // A count above 2 is cut to 2, the number of colour and alpha pairs that the channel state
  // holds.
  uint32_t n = GX_VALID(nChans, nChans <= 2, 2, "GXSetNumChans", "channel count");
  GX_LOG("GXSetNumChans", "%u", n);
  Pipeline().numChans = static_cast<uint8_t>(n);
  CodeChanged();
}

// Sets how one channel, or both halves of a pair, is lit. The record is built in full before any
// of it is stored, so both halves of a pair receive identical settings. Only an unknown channel
// rejects the call; other bad arguments fall back one by one.
void GXSetChanCtrl(GXChannelID chan, GXBool enable, GXColorSrc ambSrc, GXColorSrc matSrc, uint32_t lightMask,
                   GXDiffuseFn diffFn, GXAttnFn attnFn) {
  GX_ENTER("GXSetChanCtrl");
  if (chan > GX_COLOR1A1) {
    HOST_REPORT_ONCE("GXSetChanCtrl: invalid channel %u; ignored", static_cast<unsigned>(chan));
    return;
  }
  ChanCtrl c;
  c.enable = Flag(enable);
  c.ambSrc = static_cast<uint8_t>(GX_VALID(ambSrc, ambSrc <= GX_SRC_VTX, GX_SRC_REG, "GXSetChanCtrl", "ambient source"));
  c.matSrc = static_cast<uint8_t>(GX_VALID(matSrc, matSrc <= GX_SRC_VTX, GX_SRC_REG, "GXSetChanCtrl", "material source"));
  // One bit for each of the eight lights, in the same values that GXLoadLightObjImm takes as ids:
  // 0x05 selects lights 0 and 2. Higher bits are dropped.
  c.lightMask = static_cast<uint8_t>(lightMask & 0xFF);
  c.diffFn = static_cast<uint8_t>(GX_VALID(diffFn, diffFn <= GX_DF_CLAMP, GX_DF_NONE, "GXSetChanCtrl", "diffuse function"));
  c.attnFn = static_cast<uint8_t>(GX_VALID(attnFn, attnFn <= GX_AF_NONE, GX_AF_NONE, "GXSetChanCtrl", "attenuation function"));
  GX_LOG("GXSetChanCtrl", "%u, %u, %u, %u, 0x%02X, %u, %u", static_cast<unsigned>(chan), c.enable, c.ambSrc, c.matSrc,
         c.lightMask, c.diffFn, c.attnFn);
  State& s = Pipeline();
  // The array is ordered colour 0, colour 1, alpha 0, alpha 1, so the halves of a pair lie two
  // entries apart. The default branch serves the four single channels, whose ids are their
  // indices; the range check above keeps larger ids from reaching it.
  switch (chan) {
    case GX_COLOR0A0:
      s.chan[0] = s.chan[2] = c;
      break;
    case GX_COLOR1A1:
      s.chan[1] = s.chan[3] = c;
      break;
    default:
      s.chan[chan] = c;
      break;
  }
  CodeChanged();
}

namespace {
// Shared by the ambient and material setters. Unlike the channel controls, colours are kept as two
// RGBA entries, one for each pair, so a single channel id touches only part of an entry.
void SetChanColor(GXColor* colors, GXChannelID chan, GXColor color, const char* site) {
  switch (chan) {
    case GX_COLOR0:
    case GX_COLOR1: {
      // Alpha is left alone here, because it belongs to the matching alpha channel and may have
      // been set by an earlier call.
      GXColor& c = colors[chan];
      c.r = color.r;
      c.g = color.g;
      c.b = color.b;
      break;
    }
    case GX_ALPHA0:
    case GX_ALPHA1:
      // The alpha ids follow the colour ids, so the base is subtracted to get the pair: GX_ALPHA1
      // gives entry 1. Red, green and blue keep their values.
      colors[chan - GX_ALPHA0].a = color.a;
      break;
    case GX_COLOR0A0:
    case GX_COLOR1A1:
      colors[chan - GX_COLOR0A0] = color;
      break;
    default:
      HOST_REPORT_ONCE("%s: invalid channel %u; ignored", site, static_cast<unsigned>(chan));
      // Returns instead of breaking out, so that a rejected channel does not mark the uniform
      // group.
      return;
  }
  UniformChanged(kUniChanColors);
}
}  // namespace

// Logs the channel before SetChanColor checks it, so the log also shows calls that are then
// ignored.
void GXSetChanAmbColor(GXChannelID chan, GXColor color) {
  GX_ENTER("GXSetChanAmbColor");
  GX_LOG("GXSetChanAmbColor", "%u, %02X%02X%02X%02X", static_cast<unsigned>(chan), color.r, color.g, color.b, color.a);
  SetChanColor(Pipeline().ambColor, chan, color, "GXSetChanAmbColor");
}

void GXSetChanMatColor(GXChannelID chan, GXColor color) {
  GX_ENTER("GXSetChanMatColor");
  GX_LOG("GXSetChanMatColor", "%u, %02X%02X%02X%02X", static_cast<unsigned>(chan), color.r, color.g, color.b, color.a);
  SetChanColor(Pipeline().matColor, chan, color, "GXSetChanMatColor");
}

// Light objects are CPU records: any thread may build them.
void GXInitLightPos(GXLightObj* lt, float x, float y, float z) {
  if (!lt) return;
  lt->pos[0] = x;
  lt->pos[1] = y;
  lt->pos[2] = z;
}

// The vector is stored as given and is not normalised.
void GXInitLightDir(GXLightObj* lt, float nx, float ny, float nz) {
  if (!lt) return;
  lt->dir[0] = nx;
  lt->dir[1] = ny;
  lt->dir[2] = nz;
}

void GXInitLightColor(GXLightObj* lt, GXColor color) {
  if (lt) lt->color = color;
}

// Turns a cone angle in degrees and a spot shape into the three angle coefficients and the cosine
// of the cone's edge. It overwrites what GXInitLightAttnA stored, and the reverse holds too, so
// the later call decides. The distance coefficients are left alone.
void GXInitLightSpot(GXLightObj* lt, float cutoff, GXSpotFn spotFn) {
  if (!lt) return;
  // Each spot function is a0 + a1·cos + a2·cos² of the angle to the light's
  // direction, 0 outside the cut-off cone; r = (cos − cos cut)/(1 − cos cut)
  // runs from 0 at the cone's edge to 1 on its axis.
  if (spotFn == GX_SP_OFF || spotFn > GX_SP_RING2 || !(cutoff > 0.0f && cutoff <= 90.0f)) {
    // Constant brightness at every angle. The range test is written in the negative so that a NaN
    // cut-off, which fails both comparisons, ends up here too.
    lt->a[0] = 1.0f;
    lt->a[1] = lt->a[2] = 0.0f;
    // No cosine is below -1, so an edge at -2 puts every direction inside the cone.
    lt->cutoffCos = -2.0f;
    return;
  }
  // At a cut-off of 60 degrees cc is 0.5, d is 0.5 and d2 is 0.25; the shapes below are traced
  // with these numbers.
  const float cc = std::cos(cutoff * 3.14159265358979323846f / 180.0f);
  const float d = 1.0f - cc, d2 = d * d;
  float a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
  switch (spotFn) {
    // The coefficients equal those of the switched-off case; the difference is cutoffCos, which
    // gives this shape its edge.
    case GX_SP_FLAT:  // 1 inside the cone
      break;
    case GX_SP_COS:  // r
      // At 60 degrees a0 is -1 and a1 is 2: cosine 0.5 gives 0 at the edge and cosine 1 gives 1 on
      // the axis.
      a0 = -cc / d;
      a1 = 1.0f / d;
      break;
    case GX_SP_COS2:  // r²
      // At 60 degrees the coefficients are 1, -4 and 4, which give 1 - 2 + 1 = 0 at the edge and 1
      // on the axis.
      a0 = cc * cc / d2;
      a1 = -2.0f * cc / d2;
      a2 = 1.0f / d2;
      break;
    case GX_SP_SHARP:  // 1 − (1 − r)²
      // At 60 degrees the coefficients are -3, 8 and -4. Halfway, at cosine 0.75, they give 0.75,
      // where the plain cosine shape gives 0.5: the light rises fast at the edge and flattens
      // towards the axis.
      a0 = cc * (cc - 2.0f) / d2;
      a1 = 2.0f / d2;
      a2 = -1.0f / d2;
      break;
    case GX_SP_RING1:  // 4·r·(1 − r)
      // At 60 degrees the coefficients are -8, 24 and -16: 0 at the edge and on the axis, with the
      // peak of 1 at cosine 0.75. This is a bright ring around a dark centre.
      a0 = -4.0f * cc / d2;
      a1 = 4.0f * (1.0f + cc) / d2;
      a2 = -4.0f / d2;
      break;
    default:  // GX_SP_RING2: (2r − 1)²
      // At 60 degrees the coefficients are 9, -24 and 16: 1 at the edge and on the axis, and 0 at
      // cosine 0.75. It is the complement of the first ring, and the two add up to 1.
      a0 = (1.0f + cc) * (1.0f + cc) / d2;
      a1 = -4.0f * (1.0f + cc) / d2;
      a2 = 4.0f / d2;
      break;
  }
  lt->a[0] = a0;
  lt->a[1] = a1;
  lt->a[2] = a2;
  // Stored with the coefficients because the polynomial alone does not stay at 0 past the edge:
  // the squared shapes rise again there.
  lt->cutoffCos = cc;
}

// Sets both sets of coefficients by hand. As it goes through GXInitLightAttnA, it also removes a
// cone set earlier by GXInitLightSpot.
void GXInitLightAttn(GXLightObj* lt, float a0, float a1, float a2, float k0, float k1, float k2) {
  if (!lt) return;
  GXInitLightAttnA(lt, a0, a1, a2);
  GXInitLightAttnK(lt, k0, k1, k2);
}

void GXInitLightAttnA(GXLightObj* lt, float a0, float a1, float a2) {
  if (!lt) return;
  lt->a[0] = a0;
  lt->a[1] = a1;
  lt->a[2] = a2;
  // Coefficients given by hand apply at every angle, so the edge left by an earlier
  // GXInitLightSpot must be cleared or it would still cut the light off.
  lt->cutoffCos = -2.0f;
}

// Distance terms only; the angle coefficients and the cone edge stay as they were, so this can be
// called before or after GXInitLightSpot.
void GXInitLightAttnK(GXLightObj* lt, float k0, float k1, float k2) {
  if (!lt) return;
  lt->k[0] = k0;
  lt->k[1] = k1;
  lt->k[2] = k2;
}

// Finds distance coefficients so that the light falls to refBrightness at refDistance, where the
// falloff is 1 / (k0 + k1·d + k2·d²). It overwrites earlier distance coefficients through
// GXInitLightAttnK.
void GXInitLightDistAttn(GXLightObj* lt, float refDistance, float refBrightness, GXDistAttnFn distFn) {
  if (!lt) return;
  float k0 = 1.0f, k1 = 0.0f, k2 = 0.0f;
  // Outside these ranges, NaN included, the defaults 1, 0, 0 remain and brightness does not change
  // with distance. An unknown function ends the same way.
  if (refDistance > 0.0f && refBrightness > 0.0f && refBrightness < 1.0f) {
    // The distance terms must add up to f at the reference distance, as 1 / (1 + f) is then
    // refBrightness. For a brightness of 0.25 f is 3, and 1 / (1 + 3) is 0.25.
    const float f = (1.0f - refBrightness) / refBrightness;
    switch (distFn) {
      case GX_DA_GENTLE:
        // The linear term carries all of it: f of 3 at distance 100 gives k1 = 0.03.
        k1 = f / refDistance;
        break;
      case GX_DA_MEDIUM:
        // Half comes from each term: f of 3 at distance 100 gives k1 = 0.015 and k2 = 0.00015,
        // which add 1.5 each at that distance.
        k1 = 0.5f * f / refDistance;
        k2 = 0.5f * f / (refDistance * refDistance);
        break;
      case GX_DA_STEEP:
        // The squared term carries all of it: f of 3 at distance 100 gives k2 = 0.0003. It stays
        // brighter than the others before the reference distance and drops faster beyond it.
        k2 = f / (refDistance * refDistance);
        break;
      default:
        break;
    }
  }
  GXInitLightAttnK(lt, k0, k1, k2);
}

// Copies the caller's record into the pipeline state. Later GXInitLight calls on the same object
// have no effect on drawing until it is loaded again.
void GXLoadLightObjImm(const GXLightObj* lt, GXLightID light) {
  GX_ENTER("GXLoadLightObjImm");
  if (!lt) return;
  uint32_t id = static_cast<uint32_t>(light);
  // A light id is a single bit. Clearing the lowest set bit with id & (id - 1) leaves zero only
  // for one bit, so a mix such as 0x03 is rejected; zero needs its own test because it would pass
  // this one.
  if (id == 0 || id > GX_LIGHT7 || (id & (id - 1)) != 0) {
    HOST_REPORT_ONCE("GXLoadLightObjImm: invalid light %u; ignored", id);
    return;
  }
  // Turns the bit into its position: 0x20 gives index 5. The loop ends because the check above has
  // left exactly one bit set.
  int index = 0;
  while ((1u << index) != id) ++index;
  GX_LOG("GXLoadLightObjImm", "pos (%g %g %g) dir (%g %g %g) colour %02X%02X%02X%02X a (%g %g %g) k (%g %g %g), 0x%02X",
         lt->pos[0], lt->pos[1], lt->pos[2], lt->dir[0], lt->dir[1], lt->dir[2], lt->color.r, lt->color.g, lt->color.b,
         lt->color.a, lt->a[0], lt->a[1], lt->a[2], lt->k[0], lt->k[1], lt->k[2], id);
  Pipeline().lights[index] = *lt;
  UniformChanged(kUniLights);
}

// ---------------------------------------------------------------------------
// Texture coordinates
// ---------------------------------------------------------------------------
void GXSetNumTexGens(uint8_t nTexGens) {
  GX_ENTER("GXSetNumTexGens");
  // Too large a count is cut to the maximum, so the generators that do exist stay in use.
  uint32_t n = GX_VALID(nTexGens, nTexGens <= kMaxTexGens, kMaxTexGens, "GXSetNumTexGens", "generator count");
  GX_LOG("GXSetNumTexGens", "%u", n);
  Pipeline().numTexGens = static_cast<uint8_t>(n);
  CodeChanged();
}

// Describes how one texture coordinate is generated. The matrix arguments are only ids, so the
// matrices may be loaded before or after this call. A bad coordinate index rejects the call, while
// other bad arguments fall back one by one.
void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, uint32_t mtx, GXBool normalize,
                       uint32_t postMtx) {
  GX_ENTER("GXSetTexCoordGen2");
  if (dst >= kMaxTexGens) {
    HOST_REPORT_ONCE("GXSetTexCoordGen2: invalid texture coordinate %u; ignored", static_cast<unsigned>(dst));
    return;
  }
  TexGen g;
  g.type = static_cast<uint8_t>(GX_VALID(func, func <= GX_TG_SRTG, GX_TG_MTX2x4, "GXSetTexCoordGen2", "generator type"));
  g.src = static_cast<uint8_t>(GX_VALID(src, src <= GX_TG_COLOR1, GX_TG_TEX0, "GXSetTexCoordGen2", "source"));
  // The fallback is the identity, so a bad id leaves the coordinate untransformed instead of using
  // an unrelated matrix. The post matrix below follows the same rule.
  g.mtx = static_cast<uint8_t>(GX_VALID(mtx, ValidTexMtxId(mtx), GX_IDENTITY, "GXSetTexCoordGen2", "matrix"));
  g.normalize = Flag(normalize);
  g.postMtx = static_cast<uint8_t>(GX_VALID(postMtx, ValidPostMtxId(postMtx), GX_PTIDENTITY, "GXSetTexCoordGen2", "post matrix"));
  GX_LOG("GXSetTexCoordGen2", "%u, %u, %u, %u, %u, %u", static_cast<unsigned>(dst), g.type, g.src, g.mtx, g.normalize,
         g.postMtx);
  Pipeline().texGens[dst] = g;
  CodeChanged();
}

// ---------------------------------------------------------------------------
// Texture environment
// ---------------------------------------------------------------------------
void GXSetNumTevStages(uint8_t nStages) {
  GX_ENTER("GXSetNumTevStages");
  // At least one stage must run, so zero is invalid. A count above the maximum also becomes 1; it
  // is not cut to the maximum as in GXSetNumTexGens.
  uint32_t n = GX_VALID(nStages, nStages >= 1 && nStages <= kMaxTevStages, 1, "GXSetNumTevStages", "stage count");
  GX_LOG("GXSetNumTevStages", "%u", n);
  Pipeline().numTevStages = static_cast<uint8_t>(n);
  CodeChanged();
}

// Sets up a whole stage from one of five presets. Each stage computes d + (1 - c)·a + c·b for
// colour and for alpha, and the presets differ only in the four inputs. Inputs and operations set
// earlier for the stage are overwritten, while its order, konstant selections, swap tables and
// indirect settings stay.
void GXSetTevOp(GXTevStageID id, GXTevMode mode) {
  GX_ENTER("GXSetTevOp");
  // GX_STAGE returns from this function for a bad stage, so it has to come before tev is indexed.
  // The other stage setters use it in the same way.
  GX_STAGE(id, "GXSetTevOp");
  if (mode > GX_PASSCLR) {
    HOST_REPORT_ONCE("GXSetTevOp: invalid mode %u; ignored", static_cast<unsigned>(mode));
    return;
  }
  GX_LOG("GXSetTevOp", "%u, %u", static_cast<unsigned>(id), static_cast<unsigned>(mode));
  // Stage 0 has no previous stage: it reads the rasterised colour instead.
  const uint8_t cprev = id == 0 ? GX_CC_RASC : GX_CC_CPREV;
  const uint8_t aprev = id == 0 ? GX_CA_RASA : GX_CA_APREV;
  uint8_t c[4], a[4];
  switch (mode) {
    case GX_MODULATE:
      // With a and d at zero only c·b is left, the previous value times the texture: 0.5 and 0.5
      // give 0.25. Alpha is multiplied in the same way.
      c[0] = GX_CC_ZERO, c[1] = cprev, c[2] = GX_CC_TEXC, c[3] = GX_CC_ZERO;
      a[0] = GX_CA_ZERO, a[1] = aprev, a[2] = GX_CA_TEXA, a[3] = GX_CA_ZERO;
      break;
    case GX_DECAL:
      // Texture alpha mixes from the previous colour to the texture colour: at 0.25 the result is
      // three quarters previous and one quarter texture. Alpha passes through, since c is zero and
      // a holds the previous alpha.
      c[0] = cprev, c[1] = GX_CC_TEXC, c[2] = GX_CC_TEXA, c[3] = GX_CC_ZERO;
      a[0] = aprev, a[1] = GX_CA_ZERO, a[2] = GX_CA_ZERO, a[3] = GX_CA_ZERO;
      break;
    case GX_BLEND:
      // The texture colour mixes from the previous colour towards one: previous 0.5 and texture
      // 0.5 give 0.25 + 0.5 = 0.75. Alpha is multiplied as in GX_MODULATE.
      c[0] = cprev, c[1] = GX_CC_ONE, c[2] = GX_CC_TEXC, c[3] = GX_CC_ZERO;
      a[0] = GX_CA_ZERO, a[1] = aprev, a[2] = GX_CA_TEXA, a[3] = GX_CA_ZERO;
      break;
    case GX_REPLACE:
      // Only d is nonzero, so the texture passes through and the previous colour and alpha are
      // dropped.
      c[0] = GX_CC_ZERO, c[1] = GX_CC_ZERO, c[2] = GX_CC_ZERO, c[3] = GX_CC_TEXC;
      a[0] = GX_CA_ZERO, a[1] = GX_CA_ZERO, a[2] = GX_CA_ZERO, a[3] = GX_CA_TEXA;
      break;
    default:  // GX_PASSCLR
      // Only d is used here too, so the texture has no effect on the result.
      c[0] = GX_CC_ZERO, c[1] = GX_CC_ZERO, c[2] = GX_CC_ZERO, c[3] = cprev;
      a[0] = GX_CA_ZERO, a[1] = GX_CA_ZERO, a[2] = GX_CA_ZERO, a[3] = aprev;
      break;
  }
  TevStage& t = Pipeline().tev[id];
  std::memcpy(t.colorIn, c, 4);
  std::memcpy(t.alphaIn, a, 4);
  // The presets rely on plain addition with no bias, a scale of 1 and the result in GX_TEVPREV,
  // where the next stage's previous inputs read it. A leftover comparison or register choice from
  // GXSetTevColorOp would break that chain.
  t.colorOp = t.alphaOp = GX_TEV_ADD;
  t.colorBias = t.alphaBias = GX_TB_ZERO;
  t.colorScale = t.alphaScale = GX_CS_SCALE_1;
  t.colorClamp = t.alphaClamp = GX_TRUE;
  t.colorReg = t.alphaReg = GX_TEVPREV;
  CodeChanged();
}

// Connects a stage to its texture coordinate, texture map and rasterised channel. The null ids lie
// outside the normal ranges and are accepted by name, for stages that use no texture.
void GXSetTevOrder(GXTevStageID stage, GXTexCoordID coord, GXTexMapID map, GXChannelID color) {
  GX_ENTER("GXSetTevOrder");
  GX_STAGE(stage, "GXSetTevOrder");
  TevStage& t = Pipeline().tev[stage];
  t.texCoord = static_cast<uint8_t>(
      GX_VALID(coord, coord < kMaxTexGens || coord == GX_TEXCOORD_NULL, GX_TEXCOORD_NULL, "GXSetTevOrder", "texture coordinate"));
  t.texMap = static_cast<uint8_t>(
      GX_VALID(map, map < kMaxTexMaps || map == GX_TEXMAP_NULL, GX_TEXMAP_NULL, "GXSetTevOrder", "texture map"));
  bool ok;
  uint32_t ch = StageChannel(color, ok);
  (void)GX_VALID(color, ok, ch, "GXSetTevOrder", "channel");
  // StageChannel has already turned an unknown channel into GX_COLOR_NULL, so the check above
  // serves only to report it. GX_COLOR0 and GX_ALPHA0 are both stored as GX_COLOR0A0.
  t.channel = static_cast<uint8_t>(ch);
  GX_LOG("GXSetTevOrder", "%u, %u, %u, %u", static_cast<unsigned>(stage), t.texCoord, t.texMap, t.channel);
  CodeChanged();
}

// The arguments a to d keep their places in d + (1 - c)·a + c·b. An unknown input becomes
// GX_CC_ZERO, so its term drops out while the other three stay as requested.
void GXSetTevColorIn(GXTevStageID stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d) {
  GX_ENTER("GXSetTevColorIn");
  GX_STAGE(stage, "GXSetTevColorIn");
  const GXTevColorArg in[4] = {a, b, c, d};
  TevStage& t = Pipeline().tev[stage];
  for (int i = 0; i < 4; ++i)
    t.colorIn[i] = static_cast<uint8_t>(GX_VALID(in[i], in[i] <= GX_CC_ZERO, GX_CC_ZERO, "GXSetTevColorIn", "input"));
  GX_LOG("GXSetTevColorIn", "%u, %u, %u, %u, %u", static_cast<unsigned>(stage), t.colorIn[0], t.colorIn[1], t.colorIn[2],
         t.colorIn[3]);
  CodeChanged();
}

// The alpha counterpart of GXSetTevColorIn. Alpha inputs have their own enumeration, so the bound
// and the zero fallback differ from the colour ones.
void GXSetTevAlphaIn(GXTevStageID stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d) {
  GX_ENTER("GXSetTevAlphaIn");
  GX_STAGE(stage, "GXSetTevAlphaIn");
  const GXTevAlphaArg in[4] = {a, b, c, d};
  TevStage& t = Pipeline().tev[stage];
  for (int i = 0; i < 4; ++i)
    t.alphaIn[i] = static_cast<uint8_t>(GX_VALID(in[i], in[i] <= GX_CA_ZERO, GX_CA_ZERO, "GXSetTevAlphaIn", "input"));
  GX_LOG("GXSetTevAlphaIn", "%u, %u, %u, %u, %u", static_cast<unsigned>(stage), t.alphaIn[0], t.alphaIn[1], t.alphaIn[2],
         t.alphaIn[3]);
  CodeChanged();
}

namespace {
// Checks one set of operation fields and writes it through the references, so the colour and alpha
// setters share the same rules. It marks nothing itself; both callers do so after logging the
// stored values. site names the caller in reports.
void SetTevOpFields(const char* site, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out,
                    uint8_t& o, uint8_t& b, uint8_t& s, uint8_t& c, uint8_t& r) {
  o = static_cast<uint8_t>(GX_VALID(op, ValidTevOp(op), GX_TEV_ADD, site, "operation"));
  // The comparisons have no bias or scale.
  b = static_cast<uint8_t>(GX_VALID(bias, bias <= GX_TB_SUBHALF, GX_TB_ZERO, site, "bias"));
  s = static_cast<uint8_t>(GX_VALID(scale, scale <= GX_CS_DIVIDE_2, GX_CS_SCALE_1, site, "scale"));
  c = clamp ? GX_TRUE : GX_FALSE;
  // A bad output register becomes GX_TEVPREV, which passes the result to the next stage.
  r = static_cast<uint8_t>(GX_VALID(out, out <= GX_TEVREG2, GX_TEVPREV, site, "register"));
}
}  // namespace

// Sets only the colour half of the stage; the alpha half keeps its operation and may write to
// another register.
void GXSetTevColorOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
  GX_ENTER("GXSetTevColorOp");
  GX_STAGE(stage, "GXSetTevColorOp");
  TevStage& t = Pipeline().tev[stage];
  SetTevOpFields("GXSetTevColorOp", op, bias, scale, clamp, out, t.colorOp, t.colorBias, t.colorScale, t.colorClamp,
                 t.colorReg);
  GX_LOG("GXSetTevColorOp", "%u, %u, %u, %u, %u, %u", static_cast<unsigned>(stage), t.colorOp, t.colorBias,
         t.colorScale, t.colorClamp, t.colorReg);
  CodeChanged();
}

void GXSetTevAlphaOp(GXTevStageID stage, GXTevOp op, GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out) {
  GX_ENTER("GXSetTevAlphaOp");
  GX_STAGE(stage, "GXSetTevAlphaOp");
  TevStage& t = Pipeline().tev[stage];
  SetTevOpFields("GXSetTevAlphaOp", op, bias, scale, clamp, out, t.alphaOp, t.alphaBias, t.alphaScale, t.alphaClamp,
                 t.alphaReg);
  GX_LOG("GXSetTevAlphaOp", "%u, %u, %u, %u, %u, %u", static_cast<unsigned>(stage), t.alphaOp, t.alphaBias,
         t.alphaScale, t.alphaClamp, t.alphaReg);
  CodeChanged();
}

// Widens the 8-bit components to signed 16-bit ones. As 0 to 255 lies inside the signed range, the
// clamp in GXSetTevColorS10 leaves them unchanged.
void GXSetTevColor(GXTevRegID reg, GXColor color) {
  GXSetTevColorS10(reg, GXColorS10{color.r, color.g, color.b, color.a});
}

// Sets the starting value of a stage register. Signed components let a register hold negative
// values and values above 255. Reports and log lines use the name GXSetTevColor because both entry
// points end here.
void GXSetTevColorS10(GXTevRegID reg, GXColorS10 color) {
  GX_ENTER("GXSetTevColorS10");
  if (reg > GX_TEVREG2) {
    HOST_REPORT_ONCE("GXSetTevColor: invalid register %u; ignored", static_cast<unsigned>(reg));
    return;
  }
  // The registers hold signed 11-bit components, so 2000 becomes 1023 and -3000 becomes -1024.
  // Clamping keeps the sign, which cutting off the upper bits might not.
  auto clamp11 = [](int16_t v) -> int16_t { return static_cast<int16_t>(v < -1024 ? -1024 : (v > 1023 ? 1023 : v)); };
  GXColorS10 c{clamp11(color.r), clamp11(color.g), clamp11(color.b), clamp11(color.a)};
  GX_LOG("GXSetTevColor", "%u, %d %d %d %d", static_cast<unsigned>(reg), c.r, c.g, c.b, c.a);
  Pipeline().tevRegs[reg] = c;
  UniformChanged(kUniTevColors);
}

// Konstants are plain 8-bit colours in their own array, apart from the signed registers. A stage
// sees one only if GXSetTevKColorSel or GXSetTevKAlphaSel selects it.
void GXSetTevKColor(GXTevKColorID id, GXColor color) {
  GX_ENTER("GXSetTevKColor");
  if (id > GX_KCOLOR3) {
    HOST_REPORT_ONCE("GXSetTevKColor: invalid konstant %u; ignored", static_cast<unsigned>(id));
    return;
  }
  GX_LOG("GXSetTevKColor", "%u, %02X%02X%02X%02X", static_cast<unsigned>(id), color.r, color.g, color.b, color.a);
  Pipeline().konst[id] = color;
  UniformChanged(kUniTevColors);
}

// Chooses what the stage's konstant colour input reads. The choice is marked with CodeChanged,
// whereas a new value for the konstant itself marks only a uniform group.
void GXSetTevKColorSel(GXTevStageID stage, GXTevKColorSel sel) {
  GX_ENTER("GXSetTevKColorSel");
  GX_STAGE(stage, "GXSetTevKColorSel");
  uint32_t v = GX_VALID(sel, ValidKColorSel(sel), GX_TEV_KCSEL_1, "GXSetTevKColorSel", "selection");
  GX_LOG("GXSetTevKColorSel", "%u, %u", static_cast<unsigned>(stage), v);
  Pipeline().tev[stage].kcsel = static_cast<uint8_t>(v);
  CodeChanged();
}

// The same choice for the alpha input, kept apart so that one stage can take its colour and its
// alpha from different konstants.
void GXSetTevKAlphaSel(GXTevStageID stage, GXTevKAlphaSel sel) {
  GX_ENTER("GXSetTevKAlphaSel");
  GX_STAGE(stage, "GXSetTevKAlphaSel");
  uint32_t v = GX_VALID(sel, ValidKAlphaSel(sel), GX_TEV_KASEL_1, "GXSetTevKAlphaSel", "selection");
  GX_LOG("GXSetTevKAlphaSel", "%u, %u", static_cast<unsigned>(stage), v);
  Pipeline().tev[stage].kasel = static_cast<uint8_t>(v);
  CodeChanged();
}

// Selects a swap table for the rasterised colour and another for the texture colour. Only table
// numbers are stored, so a later GXSetTevSwapModeTable call changes every stage that uses the
// table.
void GXSetTevSwapMode(GXTevStageID stage, GXTevSwapSel rasSel, GXTevSwapSel texSel) {
  GX_ENTER("GXSetTevSwapMode");
  GX_STAGE(stage, "GXSetTevSwapMode");
  TevStage& t = Pipeline().tev[stage];
  t.rasSwap = static_cast<uint8_t>(GX_VALID(rasSel, rasSel <= GX_TEV_SWAP3, GX_TEV_SWAP0, "GXSetTevSwapMode", "table"));
  t.texSwap = static_cast<uint8_t>(GX_VALID(texSel, texSel <= GX_TEV_SWAP3, GX_TEV_SWAP0, "GXSetTevSwapMode", "table"));
  GX_LOG("GXSetTevSwapMode", "%u, %u, %u", static_cast<unsigned>(stage), t.rasSwap, t.texSwap);
  CodeChanged();
}

// Each entry names the source channel for one output, in the order red, green, blue, alpha. Red
// given for the first three and alpha for the last spreads red over the colour. The same source
// may appear more than once.
void GXSetTevSwapModeTable(GXTevSwapSel table, GXTevColorChan red, GXTevColorChan green, GXTevColorChan blue,
                           GXTevColorChan alpha) {
  GX_ENTER("GXSetTevSwapModeTable");
  if (table > GX_TEV_SWAP3) {
    HOST_REPORT_ONCE("GXSetTevSwapModeTable: invalid table %u; ignored", static_cast<unsigned>(table));
    return;
  }
  const GXTevColorChan ch[4] = {red, green, blue, alpha};
  uint8_t* t = Pipeline().swapTables[table];
  // A bad entry falls back to its own position, so that output keeps its own channel.
  for (int i = 0; i < 4; ++i)
    t[i] = static_cast<uint8_t>(GX_VALID(ch[i], ch[i] <= GX_CH_ALPHA, i, "GXSetTevSwapModeTable", "channel"));
  GX_LOG("GXSetTevSwapModeTable", "%u, %u, %u, %u, %u", static_cast<unsigned>(table), t[0], t[1], t[2], t[3]);
  CodeChanged();
}

// ---------------------------------------------------------------------------
// Indirect texturing
// ---------------------------------------------------------------------------
void GXSetNumIndStages(uint8_t nIndStages) {
  GX_ENTER("GXSetNumIndStages");
  // A bad count becomes 0 and so turns the indirect stages off, instead of being cut to the
  // maximum.
  uint32_t n = GX_VALID(nIndStages, nIndStages <= kMaxIndStages, 0, "GXSetNumIndStages", "stage count");
  GX_LOG("GXSetNumIndStages", "%u", n);
  Pipeline().numIndStages = static_cast<uint8_t>(n);
  CodeChanged();
}

// Gives an indirect stage the coordinate and map for its lookup. These are stored apart from the
// stages set by GXSetTevOrder; a texture stage picks an indirect stage by number in
// GXSetTevIndirect.
void GXSetIndTexOrder(GXIndTexStageID indStage, GXTexCoordID coord, GXTexMapID map) {
  GX_ENTER("GXSetIndTexOrder");
  if (indStage >= kMaxIndStages) {
    HOST_REPORT_ONCE("GXSetIndTexOrder: invalid indirect stage %u; ignored", static_cast<unsigned>(indStage));
    return;
  }
  IndStage& i = Pipeline().ind[indStage];
  i.texCoord = static_cast<uint8_t>(
      GX_VALID(coord, coord < kMaxTexGens || coord == GX_TEXCOORD_NULL, GX_TEXCOORD_NULL, "GXSetIndTexOrder", "texture coordinate"));
  i.texMap = static_cast<uint8_t>(
      GX_VALID(map, map < kMaxTexMaps || map == GX_TEXMAP_NULL, GX_TEXMAP_NULL, "GXSetIndTexOrder", "texture map"));
  GX_LOG("GXSetIndTexOrder", "%u, %u, %u", static_cast<unsigned>(indStage), i.texCoord, i.texMap);
  CodeChanged();
}

// The scales for S and T are checked apart, so a bad value resets only its own direction to
// GX_ITS_1.
void GXSetIndTexCoordScale(GXIndTexStageID indStage, GXIndTexScale scaleS, GXIndTexScale scaleT) {
  GX_ENTER("GXSetIndTexCoordScale");
  if (indStage >= kMaxIndStages) {
    HOST_REPORT_ONCE("GXSetIndTexCoordScale: invalid indirect stage %u; ignored", static_cast<unsigned>(indStage));
    return;
  }
  IndStage& i = Pipeline().ind[indStage];
  i.scaleS = static_cast<uint8_t>(GX_VALID(scaleS, scaleS <= GX_ITS_256, GX_ITS_1, "GXSetIndTexCoordScale", "scale"));
  i.scaleT = static_cast<uint8_t>(GX_VALID(scaleT, scaleT <= GX_ITS_256, GX_ITS_1, "GXSetIndTexCoordScale", "scale"));
  GX_LOG("GXSetIndTexCoordScale", "%u, %u, %u", static_cast<unsigned>(indStage), i.scaleS, i.scaleT);
  CodeChanged();
}

void GXSetIndTexMtx(GXIndTexMtxID mtxId, const float offset[2][3], int8_t scaleExp) {
  GX_ENTER("GXSetIndTexMtx");
  if (!offset) return;
  // The lower bound matters because GX_ITM_OFF lies below GX_ITM_0 and would give index -1 after
  // the subtraction.
  if (mtxId < GX_ITM_0 || mtxId > GX_ITM_2) {
    HOST_REPORT_ONCE("GXSetIndTexMtx: invalid matrix %u; ignored", static_cast<unsigned>(mtxId));
    return;
  }
  GX_LOG("GXSetIndTexMtx", "%u, [%g %g %g | %g %g %g], %d", static_cast<unsigned>(mtxId), offset[0][0], offset[0][1],
         offset[0][2], offset[1][0], offset[1][1], offset[1][2], scaleExp);
  IndMtx& m = Pipeline().indMtx[mtxId - GX_ITM_0];
  // offset is a pointer here, so the size comes from the destination, two rows of three floats.
  // The exponent is stored beside the matrix and is not multiplied in.
  std::memcpy(m.m, offset, sizeof m.m);
  m.scaleExp = scaleExp;
  UniformChanged(kUniIndMtx);
}

// Lets an indirect lookup shift the texture coordinate of one stage. Each bad argument falls back
// to the value that GXSetTevDirect would store, so it switches off its own part of the effect and
// no more.
void GXSetTevIndirect(GXTevStageID tevStage, GXIndTexStageID indStage, GXIndTexFormat format,
                      GXIndTexBiasSel biasSel, GXIndTexMtxID matrixSel, GXIndTexWrap wrapS, GXIndTexWrap wrapT,
                      GXBool addPrev, GXBool utcLod, GXIndTexAlphaSel alphaSel) {
  GX_ENTER("GXSetTevIndirect");
  GX_STAGE(tevStage, "GXSetTevIndirect");
  const char* site = "GXSetTevIndirect";
  TevStage& t = Pipeline().tev[tevStage];
  t.indStage = static_cast<uint8_t>(GX_VALID(indStage, indStage < kMaxIndStages, GX_INDTEXSTAGE0, site, "indirect stage"));
  t.indFormat = static_cast<uint8_t>(GX_VALID(format, format <= GX_ITF_3, GX_ITF_8, site, "format"));
  t.indBias = static_cast<uint8_t>(GX_VALID(biasSel, biasSel <= GX_ITB_STU, GX_ITB_NONE, site, "bias"));
  t.indMtx = static_cast<uint8_t>(GX_VALID(matrixSel, ValidIndMtx(matrixSel), GX_ITM_OFF, site, "matrix"));
  t.indWrapS = static_cast<uint8_t>(GX_VALID(wrapS, wrapS <= GX_ITW_0, GX_ITW_OFF, site, "wrap"));
  t.indWrapT = static_cast<uint8_t>(GX_VALID(wrapT, wrapT <= GX_ITW_0, GX_ITW_OFF, site, "wrap"));
  t.indAddPrev = Flag(addPrev);
  t.indUtcLod = Flag(utcLod);
  t.indAlpha = static_cast<uint8_t>(GX_VALID(alphaSel, alphaSel <= GX_ITBA_U, GX_ITBA_OFF, site, "alpha selection"));
  GX_LOG("GXSetTevIndirect", "%u, %u, %u, %u, %u, %u, %u, %u, %u, %u", static_cast<unsigned>(tevStage), t.indStage,
         t.indFormat, t.indBias, t.indMtx, t.indWrapS, t.indWrapT, t.indAddPrev, t.indUtcLod, t.indAlpha);
  CodeChanged();
}

// Undoes GXSetTevIndirect for one stage by resetting each field that it sets. The indirect stages
// and matrices are left alone, as other stages may still use them.
void GXSetTevDirect(GXTevStageID tevStage) {
  GX_ENTER("GXSetTevDirect");
  GX_STAGE(tevStage, "GXSetTevDirect");
  GX_LOG("GXSetTevDirect", "%u", static_cast<unsigned>(tevStage));
  TevStage& t = Pipeline().tev[tevStage];
  t.indStage = GX_INDTEXSTAGE0;
  t.indFormat = GX_ITF_8;
  t.indBias = GX_ITB_NONE;
  t.indMtx = GX_ITM_OFF;
  t.indWrapS = t.indWrapT = GX_ITW_OFF;
  t.indAddPrev = t.indUtcLod = GX_FALSE;
  t.indAlpha = GX_ITBA_OFF;
  CodeChanged();
}

// ---------------------------------------------------------------------------
// Pixel tests, blending, fog
// ---------------------------------------------------------------------------
void GXSetAlphaCompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1) {
  // Two tests of alpha are joined by op. An unknown comparison becomes GX_ALWAYS, which with the
  // fallback GX_AOP_AND leaves the decision to the other test.
  GX_ENTER("GXSetAlphaCompare");
  State& s = Pipeline();
  s.alphaComp0 = static_cast<uint8_t>(GX_VALID(comp0, comp0 <= GX_ALWAYS, GX_ALWAYS, "GXSetAlphaCompare", "compare"));
  s.alphaOp = static_cast<uint8_t>(GX_VALID(op, op <= GX_AOP_XNOR, GX_AOP_AND, "GXSetAlphaCompare", "operation"));
  s.alphaComp1 = static_cast<uint8_t>(GX_VALID(comp1, comp1 <= GX_ALWAYS, GX_ALWAYS, "GXSetAlphaCompare", "compare"));
  s.alphaRef0 = ref0;
  s.alphaRef1 = ref1;
  GX_LOG("GXSetAlphaCompare", "%u, %u, %u, %u, %u", s.alphaComp0, ref0, s.alphaOp, s.alphaComp1, ref1);
  CodeChanged();
  // Both marks are made: CodeChanged for the comparisons and their operation, the uniform group
  // for the two reference values.
  UniformChanged(kUniAlphaRef);
}

// An unknown comparison becomes GX_ALWAYS, so a bad value does not hide geometry. The fields are
// only stored; unlike the alpha compare setter, this marks neither code nor uniforms.
void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable) {
  GX_ENTER("GXSetZMode");
  State& s = Pipeline();
  s.zEnable = Flag(compareEnable);
  s.zFunc = static_cast<uint8_t>(GX_VALID(func, func <= GX_ALWAYS, GX_ALWAYS, "GXSetZMode", "compare"));
  s.zUpdate = Flag(updateEnable);
  GX_LOG("GXSetZMode", "%u, %u, %u", s.zEnable, s.zFunc, s.zUpdate);
}

void GXSetZCompLoc(GXBool beforeTex) {
  GX_ENTER("GXSetZCompLoc");
  GX_LOG("GXSetZCompLoc", "%u", beforeTex ? 1u : 0u);
  Pipeline().zCompBeforeTex = Flag(beforeTex);
}

void GXSetZTexture(GXZTexOp op, GXTexFmt fmt, uint32_t bias) {
  GX_ENTER("GXSetZTexture");
  State& s = Pipeline();
  s.zTexOp = static_cast<uint8_t>(GX_VALID(op, op <= GX_ZT_REPLACE, GX_ZT_DISABLE, "GXSetZTexture", "operation"));
  // The three depth formats are tested one by one because other texture formats lie between them,
  // so a range test would accept those too.
  s.zTexFmt = static_cast<uint8_t>(
      GX_VALID(fmt, fmt == GX_TF_Z8 || fmt == GX_TF_Z16 || fmt == GX_TF_Z24X8, GX_TF_Z8, "GXSetZTexture", "format"));
  // Depth has 24 bits, so only the low 24 bits of the bias are kept: 0x01000005 is stored as
  // 0x000005.
  s.zTexBias = bias & 0x00FFFFFF;
  GX_LOG("GXSetZTexture", "%u, %u, 0x%06X", s.zTexOp, s.zTexFmt, s.zTexBias);
  CodeChanged();
  UniformChanged(kUniZTex);
}

// The factors and the logic operation are stored whatever the mode. The fallbacks one, zero and
// copy all amount to writing the source over the destination.
void GXSetBlendMode(GXBlendMode type, GXBlendFactor srcFactor, GXBlendFactor dstFactor, GXLogicOp op) {
  GX_ENTER("GXSetBlendMode");
  State& s = Pipeline();
  s.blendMode = static_cast<uint8_t>(GX_VALID(type, type <= GX_BM_SUBTRACT, GX_BM_NONE, "GXSetBlendMode", "mode"));
  s.blendSrc = static_cast<uint8_t>(GX_VALID(srcFactor, srcFactor <= GX_BL_INVDSTALPHA, GX_BL_ONE, "GXSetBlendMode", "source factor"));
  s.blendDst = static_cast<uint8_t>(GX_VALID(dstFactor, dstFactor <= GX_BL_INVDSTALPHA, GX_BL_ZERO, "GXSetBlendMode", "destination factor"));
  s.logicOp = static_cast<uint8_t>(GX_VALID(op, op <= GX_LO_SET, GX_LO_COPY, "GXSetBlendMode", "logic operation"));
  GX_LOG("GXSetBlendMode", "%u, %u, %u, %u", s.blendMode, s.blendSrc, s.blendDst, s.logicOp);
}

void GXSetColorUpdate(GXBool updateEnable) {
  GX_ENTER("GXSetColorUpdate");
  GX_LOG("GXSetColorUpdate", "%u", updateEnable ? 1u : 0u);
  Pipeline().colorUpdate = Flag(updateEnable);
}

void GXSetAlphaUpdate(GXBool updateEnable) {
  GX_ENTER("GXSetAlphaUpdate");
  GX_LOG("GXSetAlphaUpdate", "%u", updateEnable ? 1u : 0u);
  Pipeline().alphaUpdate = Flag(updateEnable);
}

// The alpha value is stored even when enable is false. It does not go through the alpha switch of
// GXSetAlphaUpdate, which has its own field.
void GXSetDstAlpha(GXBool enable, uint8_t alpha) {
  GX_ENTER("GXSetDstAlpha");
  GX_LOG("GXSetDstAlpha", "%u, %u", enable ? 1u : 0u, alpha);
  Pipeline().dstAlphaEnable = Flag(enable);
  Pipeline().dstAlpha = alpha;
}

// Stores the fog curve, its distances and its colour together, and marks both the code and the fog
// uniforms.
void GXSetFog(GXFogType type, float startz, float endz, float nearz, float farz, GXColor color) {
  GX_ENTER("GXSetFog");
  Fog& f = Pipeline().fog;
  f.type = static_cast<uint8_t>(GX_VALID(type, ValidFog(type), GX_FOG_NONE, "GXSetFog", "fog type"));
  // Each distance is checked alone: NaN or infinity becomes 0 and the others stay, where
  // GXSetViewport would drop the whole call. The log line below prints the values as passed, so it
  // can differ from the state.
  f.start = std::isfinite(startz) ? startz : 0.0f;
  f.end = std::isfinite(endz) ? endz : 0.0f;
  f.nearz = std::isfinite(nearz) ? nearz : 0.0f;
  f.farz = std::isfinite(farz) ? farz : 0.0f;
  f.color = color;
  GX_LOG("GXSetFog", "%u, %g, %g, %g, %g, %02X%02X%02X%02X", f.type, startz, endz, nearz, farz, color.r, color.g,
         color.b, color.a);
  CodeChanged();
  UniformChanged(kUniFog);
}

void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt) {
  GX_ENTER("GXSetPixelFmt");
  State& s = Pipeline();
  s.pixelFmt = static_cast<uint8_t>(GX_VALID(pixFmt, pixFmt <= GX_PF_Y8, GX_PF_RGB8_Z24, "GXSetPixelFmt", "pixel format"));
  s.zFmt = static_cast<uint8_t>(GX_VALID(zFmt, zFmt <= GX_ZC_FAR, GX_ZC_LINEAR, "GXSetPixelFmt", "depth format"));
  // The test reads the stored format, so an invalid value that fell back to GX_PF_RGB8_Z24 does
  // not cause this second report. The other formats remain in the state.
  if (s.pixelFmt != GX_PF_RGB8_Z24) HOST_REPORT_ONCE("GXSetPixelFmt: only RGB8 with 24-bit depth is drawn; kept for the record");
  GX_LOG("GXSetPixelFmt", "%u, %u", s.pixelFmt, s.zFmt);
}

void GXSetDither(GXBool dither) {
  GX_ENTER("GXSetDither");
  GX_LOG("GXSetDither", "%u", dither ? 1u : 0u);
  Pipeline().dither = Flag(dither);
}

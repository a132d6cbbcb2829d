// The TEV-to-GLSL generator (see GXShaderGen.h).
#include "GXShaderGen.h"

#include <cstdio>
#include <sstream>

namespace gx {

// Folds the key's raw bytes in one at a time, xor then multiply, so both a byte's value and its
// position count. The loop runs over the whole struct, padding and unused slots included, so equal
// settings hash alike only if those bytes are equal too. MakeProgramKey ensures that by clearing
// the key first.
size_t ProgramKeyHash::operator()(const ProgramKey& k) const {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&k);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < sizeof k; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

// Copies the settings that change the shader text. Values such as matrices, light colours, konst
// colours and alpha references stay out, because the generated code reads them from uniforms, so
// draws that differ just in those get the same key.
void MakeProgramKey(const State& s, uint32_t present, DrawMode mode, ProgramKey& key) {
  // Must come before any field is set: padding and the slots past the counts below are never
  // written again, and ProgramKeyHash reads them.
  std::memset(&key, 0, sizeof key);
  key.present = present;
  key.mode = static_cast<uint8_t>(mode);
  key.numStages = s.numTevStages;
  key.numTexGens = s.numTexGens;
  key.numChans = s.numChans;
  key.numIndStages = s.numIndStages;
  key.alphaComp0 = s.alphaComp0;
  key.alphaOp = s.alphaOp;
  key.alphaComp1 = s.alphaComp1;
  key.zTexOp = s.zTexOp;
  key.fogType = s.fog.type;
  // Stages past the count stay zero, so leftover settings in inactive stages don't produce a
  // second key for the same shader.
  for (int i = 0; i < s.numTevStages; ++i) {
    const TevStage& t = s.tev[i];
    KeyStage& k = key.stages[i];
    std::memcpy(k.colorIn, t.colorIn, 4);
    std::memcpy(k.alphaIn, t.alphaIn, 4);
    k.colorOp = t.colorOp;
    k.colorBias = t.colorBias;
    k.colorScale = t.colorScale;
    k.colorClamp = t.colorClamp;
    k.colorReg = t.colorReg;
    k.alphaOp = t.alphaOp;
    k.alphaBias = t.alphaBias;
    k.alphaScale = t.alphaScale;
    k.alphaClamp = t.alphaClamp;
    k.alphaReg = t.alphaReg;
    k.kcsel = t.kcsel;
    k.kasel = t.kasel;
    k.texCoord = t.texCoord;
    k.texMap = t.texMap;
    k.channel = t.channel;
    // The table's contents are stored rather than its index, so two tables holding the same
    // swizzle give the same key.
    std::memcpy(k.rasSwap, s.swapTables[t.rasSwap], 4);
    std::memcpy(k.texSwap, s.swapTables[t.texSwap], 4);
    // Format, bias and stage number alone don't make a stage indirect, since without a matrix,
    // wrap, add-previous or bump alpha they have no effect. In that case the indirect fields below
    // stay zero and don't split keys.
    k.indirect = (t.indMtx != GX_ITM_OFF || t.indWrapS != GX_ITW_OFF || t.indWrapT != GX_ITW_OFF || t.indAddPrev ||
                  t.indAlpha != GX_ITBA_OFF)
                     ? 1
                     : 0;
    if (k.indirect) {
      k.indStage = t.indStage;
      k.indFormat = t.indFormat;
      k.indBias = t.indBias;
      k.indMtx = t.indMtx;
      k.indWrapS = t.indWrapS;
      k.indWrapT = t.indWrapT;
      k.indAddPrev = t.indAddPrev;
      k.indAlpha = t.indAlpha;
    }
  }
  for (int i = 0; i < s.numTexGens; ++i) {
    const TexGen& g = s.texGens[i];
    KeyTexGen& k = key.gens[i];
    k.type = g.type;
    k.src = g.src;
    k.normalize = g.normalize;
    // Just the presence of a matrix matters here. Its values arrive in u_TexMtx and u_PostMtx,
    // where generator i reads the three rows starting at 3 * i.
    k.hasMtx = g.mtx != GX_IDENTITY;
    k.hasPost = g.postMtx != GX_PTIDENTITY;
  }
  for (int c = 0; c < 4; ++c) {
    // Entries 0 and 1 are the colour halves of channels 0 and 1, entries 2 and 3 their alpha
    // halves, so c & 1 is the channel number. With numChans at 1, entries 1 and 3 are skipped.
    if ((c & 1) >= s.numChans) continue;  // channel pair beyond the count gives zero
    const ChanCtrl& ch = s.chan[c];
    // Light mask and functions are zeroed when lighting is off, because the vertex shader then
    // emits the bare material and never looks at them.
    key.chans[c] = KeyChan{ch.enable, ch.ambSrc, ch.matSrc, ch.enable ? ch.lightMask : uint8_t(0),
                           ch.enable ? ch.diffFn : uint8_t(0), ch.enable ? ch.attnFn : uint8_t(0)};
  }
  for (int i = 0; i < s.numIndStages; ++i) {
    const IndStage& d = s.ind[i];
    key.ind[i] = KeyInd{d.texCoord, d.texMap, d.scaleS, d.scaleT};
  }
}

namespace {

bool Has(const ProgramKey& k, int slot) { return (k.present >> slot) & 1; }

const char* kSwizzle = "rgba";

// Builds a GLSL swizzle from four component indices: "tex" with {0, 0, 0, 3} gives "tex.rrra". The
// mask keeps the index inside kSwizzle.
std::string Swap(const char* v, const uint8_t table[4]) {
  std::string s = std::string(v) + ".";
  for (int i = 0; i < 4; ++i) s += kSwizzle[table[i] & 3];
  return s;
}

// Vertex shader: transform, per-vertex lighting of the channels, texture
// coordinate generation.
std::string VertexShader(const ProgramKey& k) {
  std::ostringstream o;
  o << "#version 330 core\n";
  o << "layout(location = 0) in vec3 a_Pos;\n";
  // Optional attributes are declared only when present, so later code that names one has to test
  // the same slot and supply a constant otherwise.
  if (Has(k, kSlotNrm)) o << "layout(location = 1) in vec3 a_Nrm;\n";
  if (Has(k, kSlotTangent)) o << "layout(location = 2) in vec3 a_Tan;\n";
  if (Has(k, kSlotBinormal)) o << "layout(location = 3) in vec3 a_Bin;\n";
  if (Has(k, kSlotClr0)) o << "layout(location = 4) in vec4 a_Clr0;\n";
  if (Has(k, kSlotClr1)) o << "layout(location = 5) in vec4 a_Clr1;\n";
  for (int t = 0; t < 8; ++t)
    if (Has(k, kSlotTex0 + t)) o << "layout(location = " << 6 + t << ") in vec2 a_Tex" << t << ";\n";
  o << "uniform mat4 u_Proj;\nuniform vec4 u_PosMtx[3];\nuniform mat3 u_NrmMtx;\n"
       "uniform vec4 u_TexMtx[24];\nuniform vec4 u_PostMtx[24];\n"
       "uniform vec3 u_LightPos[8];\nuniform vec3 u_LightDir[8];\nuniform vec4 u_LightColor[8];\n"
       "uniform vec4 u_LightA[8];\nuniform vec3 u_LightK[8];\nuniform vec4 u_Amb[2];\nuniform vec4 u_Mat[2];\n"
       "uniform vec4 u_Viewport;\nuniform vec2 u_Line;\n";
  // With lines a geometry shader sits between the two stages. The vertex shader then writes g_
  // names, which GeometryShader reads and passes on as v_ names, so the fragment shader can read
  // v_ in all modes.
  const char* prefix = k.mode == static_cast<uint8_t>(DrawMode::Lines) ? "g_" : "v_";
  o << "out vec4 " << prefix << "Col0;\nout vec4 " << prefix << "Col1;\n";
  for (int i = 0; i < k.numTexGens; ++i) o << "out vec3 " << prefix << "Tc" << i << ";\n";
  // One light's contribution (diffuse × attenuation) to a channel.
  o << "float Light(int i, vec3 vp, vec3 n, int diffFn, int attnFn) {\n"
       "  vec3 ld = u_LightPos[i] - vp;\n"
       "  float d = length(ld);\n"
       "  vec3 l = d > 0.0 ? ld / d : vec3(0.0, 0.0, 1.0);\n"
       "  float nl = dot(n, l);\n"
       "  float diff = diffFn == 0 ? 1.0 : (diffFn == 1 ? nl : max(nl, 0.0));\n"
       "  if (attnFn == 2) return diff;\n"
       "  vec3 a = u_LightA[i].xyz;\n"
       "  vec3 kk = u_LightK[i];\n"
       "  if (attnFn == 0) {\n"  // specular: cosine to the light's half-angle direction
       "    float c = max(dot(n, u_LightDir[i]), 0.0);\n"
       "    return diff > 0.0 ? max(a.x + a.y * c + a.z * c * c, 0.0) / max(kk.x + kk.y * c + kk.z * c * c, 1e-6) : 0.0;\n"
       "  }\n"
       "  float c = dot(-l, u_LightDir[i]);\n"
       "  float spot = c < u_LightA[i].w ? 0.0 : max(a.x + a.y * c + a.z * c * c, 0.0);\n"
       "  return diff * spot / max(kk.x + kk.y * d + kk.z * d * d, 1e-6);\n"
       "}\n";
  o << "void main() {\n";
  o << "  vec4 p = vec4(a_Pos, 1.0);\n";
  // The position matrix is held as three row vectors, so the transform is one dot product per row.
  o << "  vec3 vp = vec3(dot(u_PosMtx[0], p), dot(u_PosMtx[1], p), dot(u_PosMtx[2], p));\n";
  o << "  vec3 n = " << (Has(k, kSlotNrm) ? "normalize(u_NrmMtx * a_Nrm)" : "vec3(0.0, 0.0, 1.0)") << ";\n";
  // The offset u_Viewport.zw is multiplied by clip.w below so that it becomes a constant shift
  // after the perspective divide. For depth, z = -w gives 2z + w = -w and z = 0 gives w.
  o << "  vec4 clip = u_Proj * vec4(vp, 1.0);\n";
  // Clip depth runs from −w (near) to 0 (far); GL wants −w..w.  The frame
  // buffer is stored top-down, so y flips.
  o << "  gl_Position = vec4(clip.x + u_Viewport.z * clip.w, -clip.y + u_Viewport.w * clip.w, 2.0 * clip.z + clip.w, "
       "clip.w);\n";
  // GL ignores this value unless program point size is enabled. The lower limit keeps small points
  // at least one pixel wide.
  if (k.mode == static_cast<uint8_t>(DrawMode::Points)) o << "  gl_PointSize = max(u_Line.y, 1.0);\n";
  // Channels: colour halves 0 and 1, alpha halves 2 and 3.
  for (int c = 0; c < 2; ++c) {
    // A missing vertex colour counts as opaque white, so a channel that takes its material from
    // the vertex still shows the light unchanged.
    std::string vtx = Has(k, kSlotClr0 + c) ? "a_Clr" + std::to_string(c) : "vec4(1.0)";
    // Both colours are declared whatever the channel count, since the outputs and the SRTG
    // generators refer to them by name.
    o << "  vec4 col" << c << " = vec4(0.0);\n";
    if (c >= k.numChans) continue;
    for (int half = 0; half < 2; ++half) {
      // Channel 1's alpha half, for example, is entry 1 + 2 * 1 = 3.
      const KeyChan& ch = k.chans[c + 2 * half];
      const char* comp = half == 0 ? "rgb" : "a";
      std::string mat = ch.matSrc ? vtx : "u_Mat[" + std::to_string(c) + "]";
      std::string amb = ch.ambSrc ? vtx : "u_Amb[" + std::to_string(c) + "]";
      // An unlit half is the plain material; ambient and lights play no part.
      if (!ch.enable) {
        o << "  col" << c << "." << comp << " = " << mat << "." << comp << ";\n";
        continue;
      }
      o << "  {\n    " << (half == 0 ? "vec3" : "float") << " lit = " << amb << "." << comp << ";\n";
      for (int l = 0; l < 8; ++l) {
        if (!(ch.lightMask & (1 << l))) continue;
        // The two functions go in as literal numbers. In Light, attnFn 2 returns the diffuse term
        // alone, 0 takes the specular path and any other value the spot and distance path. diffFn
        // 0 means a constant 1, 1 the signed cosine, anything else the cosine cut at zero.
        o << "    lit += Light(" << l << ", vp, n, " << int(ch.diffFn) << ", " << int(ch.attnFn) << ") * u_LightColor["
          << l << "]." << comp << ";\n";
      }
      // The clamp comes after the whole sum, so a negative contribution from a signed diffuse
      // light can cancel part of the others. Clamping per light would lose that.
      o << "    col" << c << "." << comp << " = " << mat << "." << comp << " * clamp(lit, 0.0, 1.0);\n  }\n";
    }
  }
  o << "  " << prefix << "Col0 = col0;\n  " << prefix << "Col1 = col1;\n";
  // Texture coordinates: matrix generators first, then bump and SRTG ones,
  // which read the coordinates before them.
  if (k.numTexGens) o << "  vec3 tc[" << int(k.numTexGens) << "];\n";
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < k.numTexGens; ++i) {
      const KeyTexGen& g = k.gens[i];
      // Relies on the enum order: the matrix types come first, up to GX_TG_MTX2x4.
      const bool matrix = g.type <= GX_TG_MTX2x4;
      // Pass 0 takes the matrix generators and pass 1 the rest, while i keeps naming the output
      // slot, so the reordering doesn't change which coordinate a generator fills.
      if ((pass == 0) != matrix) continue;
      o << "  {\n";
      if (matrix) {
        std::string src;
        switch (g.src) {
          case GX_TG_POS:
            src = "vec4(a_Pos, 1.0)";
            break;
          case GX_TG_NRM:
            src = Has(k, kSlotNrm) ? "vec4(a_Nrm, 1.0)" : "vec4(0.0, 0.0, 1.0, 1.0)";
            break;
          case GX_TG_BINRM:
            src = Has(k, kSlotBinormal) ? "vec4(a_Bin, 1.0)" : "vec4(0.0, 0.0, 0.0, 1.0)";
            break;
          case GX_TG_TANGENT:
            src = Has(k, kSlotTangent) ? "vec4(a_Tan, 1.0)" : "vec4(0.0, 0.0, 0.0, 1.0)";
            break;
          default:
            // A two-component attribute is widened to (s, t, 1, 1), so the third and fourth matrix
            // columns both act as offsets. A coordinate that isn't present falls through to (0, 0,
            // 1, 1).
            if (g.src >= GX_TG_TEX0 && g.src <= GX_TG_TEX7 && Has(k, kSlotTex0 + g.src - GX_TG_TEX0)) {
              src = "vec4(a_Tex" + std::to_string(g.src - GX_TG_TEX0) + ", 1.0, 1.0)";
            } else if (g.src >= GX_TG_TEXCOORD0 && g.src <= GX_TG_TEXCOORD6 && int(g.src - GX_TG_TEXCOORD0) < i) {
              src = "vec4(tc[" + std::to_string(g.src - GX_TG_TEXCOORD0) + "], 1.0)";
            } else {
              src = "vec4(0.0, 0.0, 1.0, 1.0)";
            }
            break;
        }
        o << "    vec4 s = " << src << ";\n";
        // Generator 2, for example, uses rows 6, 7 and 8.
        if (g.hasMtx) {
          o << "    vec3 t = vec3(dot(u_TexMtx[" << 3 * i << "], s), dot(u_TexMtx[" << 3 * i + 1 << "], s), dot(u_TexMtx["
            << 3 * i + 2 << "], s));\n";
        } else {
          o << "    vec3 t = s.xyz;\n";
        }
        // A 2x4 matrix has no third row of its own, so z is forced to 1 and a later divide by z
        // changes nothing. This must precede normalisation and the post matrix, which both work on
        // the full three components.
        if (g.type == GX_TG_MTX2x4) o << "    t.z = 1.0;\n";
        // The length test avoids normalising a zero vector, which is undefined in GLSL.
        if (g.normalize) o << "    t = length(t) > 0.0 ? normalize(t) : t;\n";
        if (g.hasPost) {
          o << "    vec4 q = vec4(t, 1.0);\n    t = vec3(dot(u_PostMtx[" << 3 * i << "], q), dot(u_PostMtx[" << 3 * i + 1
            << "], q), dot(u_PostMtx[" << 3 * i + 2 << "], q));\n";
        }
        o << "    tc[" << i << "] = t;\n";
      } else if (g.type == GX_TG_SRTG) {
        // The lit colour's red and green become the coordinate, which is why the channels are
        // emitted before this loop.
        o << "    tc[" << i << "] = vec3(" << (g.src == GX_TG_COLOR1 ? "col1" : "col0") << ".rg, 1.0);\n";
      } else {
        // Bump: the source coordinate offset by the light direction along
        // the tangent and binormal (through the normal matrix).
        const int light = g.type - GX_TG_BUMP0;
        std::string base = "vec2(0.0)";
        // A generated source is divided by its z first, because the bump offset is added to a
        // plain 2D coordinate. A zero z divides by 1 instead.
        if (g.src >= GX_TG_TEXCOORD0 && g.src <= GX_TG_TEXCOORD6 && g.src - GX_TG_TEXCOORD0 < k.numTexGens) {
          std::string b = "tc[" + std::to_string(g.src - GX_TG_TEXCOORD0) + "]";
          base = b + ".xy / (" + b + ".z != 0.0 ? " + b + ".z : 1.0)";
        } else if (g.src >= GX_TG_TEX0 && g.src <= GX_TG_TEX7 && Has(k, kSlotTex0 + g.src - GX_TG_TEX0)) {
          base = "a_Tex" + std::to_string(g.src - GX_TG_TEX0);
        }
        o << "    vec3 L = normalize(u_LightPos[" << light << "] - vp);\n";
        // With no tangent or binormal the vector is zero, and the offset along that axis vanishes.
        o << "    vec3 T = u_NrmMtx * " << (Has(k, kSlotTangent) ? "a_Tan" : "vec3(0.0)") << ";\n";
        o << "    vec3 B = u_NrmMtx * " << (Has(k, kSlotBinormal) ? "a_Bin" : "vec3(0.0)") << ";\n";
        o << "    tc[" << i << "] = vec3(" << base << " + vec2(dot(L, T), dot(L, B)), 1.0);\n";
      }
      o << "  }\n";
    }
  }
  for (int i = 0; i < k.numTexGens; ++i) o << "  " << prefix << "Tc" << i << " = tc[" << i << "];\n";
  o << "}\n";
  return o.str();
}

// Geometry shader for lines: each line becomes a quad of the line width.
std::string GeometryShader(const ProgramKey& k) {
  std::ostringstream o;
  o << "#version 330 core\nlayout(lines) in;\nlayout(triangle_strip, max_vertices = 4) out;\n";
  o << "uniform vec4 u_Viewport;\nuniform vec2 u_Line;\n";
  o << "in vec4 g_Col0[];\nin vec4 g_Col1[];\nout vec4 v_Col0;\nout vec4 v_Col1;\n";
  for (int t = 0; t < k.numTexGens; ++t) o << "in vec3 g_Tc" << t << "[];\nout vec3 v_Tc" << t << ";\n";
  // The offset is in normalised device units. Multiplying by p.w cancels the later perspective
  // divide, so both ends of the line get the same width on screen.
  o << "void Emit(int i, vec2 offset) {\n"
       "  vec4 p = gl_in[i].gl_Position;\n"
       "  gl_Position = vec4(p.xy + offset * p.w, p.zw);\n"
       "  v_Col0 = g_Col0[i];\n  v_Col1 = g_Col1[i];\n";
  for (int t = 0; t < k.numTexGens; ++t) o << "  v_Tc" << t << " = g_Tc" << t << "[i];\n";
  o << "  EmitVertex();\n}\n";
  // The direction is measured after scaling by half the viewport, so that a non-square viewport
  // doesn't skew the perpendicular, and the half width is then scaled back. For a horizontal line
  // of width 4 in a viewport 480 high, side is 2 / 240 up and down. A zero-length line is treated
  // as horizontal, since normalize needs a nonzero vector. The +, -, +, - order makes the strip a
  // full quad.
  o << "void main() {\n"
       "  vec2 half_vp = max(u_Viewport.xy, vec2(1.0)) * 0.5;\n"
       "  vec4 p0 = gl_in[0].gl_Position, p1 = gl_in[1].gl_Position;\n"
       "  vec2 s0 = p0.xy / p0.w * half_vp, s1 = p1.xy / p1.w * half_vp;\n"
       "  vec2 d = s1 - s0;\n"
       "  if (dot(d, d) < 1e-12) d = vec2(1.0, 0.0);\n"
       "  vec2 side = normalize(vec2(-d.y, d.x)) * (u_Line.x * 0.5) / half_vp;\n"
       "  Emit(0, side);\n  Emit(0, -side);\n  Emit(1, side);\n  Emit(1, -side);\n"
       "  EndPrimitive();\n}\n";
  return o.str();
}

// Returns a vec3 expression on the 0 to 255 scale the combiner uses. Low selectors are eighths,
// the next group whole konst colours, and from 16 up one component of a konst colour is spread
// over all three.
std::string KonstColor(uint8_t sel) {
  if (sel <= GX_TEV_KCSEL_1_8) {
    char b[48];
    // Selector 4 gives (8 - 4) * 32 = 128. Selector 0 would give 256, so one is taken off to reach
    // the 8-bit maximum of 255.
    std::snprintf(b, sizeof b, "vec3(%d.0)", (8 - sel) * 32 - (sel == 0 ? 1 : 0));
    return b;
  }
  if (sel >= GX_TEV_KCSEL_K0 && sel <= GX_TEV_KCSEL_K3) return "u_Konst[" + std::to_string(sel - 12) + "].rgb";
  // The low two bits pick the register and the group of four picks the component: selector 22 has
  // k = 2 and (22 - 16) / 4 = 1, giving u_Konst[2].g.
  const int k = sel & 3;
  const char ch = kSwizzle[(sel - 16) / 4];
  return "vec3(u_Konst[" + std::to_string(k) + "]." + ch + ")";
}

// The scalar counterpart of KonstColor, with the same eighths and the same register and component
// split: selector 29 gives u_Konst[1].a.
std::string KonstAlpha(uint8_t sel) {
  if (sel <= GX_TEV_KASEL_1_8) return std::to_string((8 - sel) * 32 - (sel == 0 ? 1 : 0)) + ".0";
  const int k = sel & 3;
  const char ch = kSwizzle[(sel - 16) / 4];
  return "u_Konst[" + std::to_string(k) + "]." + ch;
}

// The strings name locals that FragmentShader declares before it calls StageCombiner, so renaming
// one there means changing it here. Unlisted selectors read as zero.
std::string ColorArg(uint8_t a) {
  switch (a) {
    case GX_CC_CPREV: return "prev.rgb";
    case GX_CC_APREV: return "vec3(prev.a)";
    case GX_CC_C0: return "r0.rgb";
    case GX_CC_A0: return "vec3(r0.a)";
    case GX_CC_C1: return "r1.rgb";
    case GX_CC_A1: return "vec3(r1.a)";
    case GX_CC_C2: return "r2.rgb";
    case GX_CC_A2: return "vec3(r2.a)";
    case GX_CC_TEXC: return "tex.rgb";
    case GX_CC_TEXA: return "vec3(tex.a)";
    case GX_CC_RASC: return "ras.rgb";
    case GX_CC_RASA: return "vec3(ras.a)";
    case GX_CC_ONE: return "vec3(255.0)";
    case GX_CC_HALF: return "vec3(128.0)";
    case GX_CC_KONST: return "kc";
    default: return "vec3(0.0)";
  }
}

std::string AlphaArg(uint8_t a) {
  switch (a) {
    case GX_CA_APREV: return "prev.a";
    case GX_CA_A0: return "r0.a";
    case GX_CA_A1: return "r1.a";
    case GX_CA_A2: return "r2.a";
    case GX_CA_TEXA: return "tex.a";
    case GX_CA_RASA: return "ras.a";
    case GX_CA_KONST: return "ka";
    default: return "0.0";
  }
}

// Anything but the three numbered registers writes to prev, which is also what the final pixel is
// taken from.
const char* RegName(uint8_t r) {
  switch (r) {
    case GX_TEVREG0: return "r0";
    case GX_TEVREG1: return "r1";
    case GX_TEVREG2: return "r2";
    default: return "prev";
  }
}

// Half is 128 because combiner values run from 0 to 255, not 0 to 1.
const char* BiasValue(uint8_t b) { return b == GX_TB_ADDHALF ? "128.0" : (b == GX_TB_SUBHALF ? "-128.0" : "0.0"); }
const char* ScaleValue(uint8_t s) {
  return s == GX_CS_SCALE_2 ? "2.0" : (s == GX_CS_SCALE_4 ? "4.0" : (s == GX_CS_DIVIDE_2 ? "0.5" : "1.0"));
}

// The comparison value of a red, green-red or blue-green-red compare.
std::string Packed(const std::string& v, uint8_t op) {
  // Depends on the compare operations being numbered in order of width. Green 1 and red 2 pack to
  // 258. The widest result, 16777215, is still exact in a 32-bit float, so equality tests work.
  if (op <= GX_TEV_COMP_R8_EQ) return v + ".r";
  if (op <= GX_TEV_COMP_GR16_EQ) return "(" + v + ".g * 256.0 + " + v + ".r)";
  return "(" + v + ".b * 65536.0 + " + v + ".g * 256.0 + " + v + ".r)";
}

// Emits one stage's arithmetic. All eight inputs are copied to locals before either result
// register is written, so colour and alpha both see the registers as they stood when the stage
// began.
void StageCombiner(std::ostringstream& o, const KeyStage& s) {
  // a, b and c are 8-bit, d 11-bit signed.
  o << "    vec3 ca = clamp(" << ColorArg(s.colorIn[0]) << ", 0.0, 255.0);\n"
    << "    vec3 cb = clamp(" << ColorArg(s.colorIn[1]) << ", 0.0, 255.0);\n"
    << "    vec3 cc = clamp(" << ColorArg(s.colorIn[2]) << ", 0.0, 255.0);\n"
    << "    vec3 cd = " << ColorArg(s.colorIn[3]) << ";\n"
    << "    float aa = clamp(" << AlphaArg(s.alphaIn[0]) << ", 0.0, 255.0);\n"
    << "    float ab = clamp(" << AlphaArg(s.alphaIn[1]) << ", 0.0, 255.0);\n"
    << "    float ac = clamp(" << AlphaArg(s.alphaIn[2]) << ", 0.0, 255.0);\n"
    << "    float ad = " << AlphaArg(s.alphaIn[3]) << ";\n";
  // Colour.
  if (s.colorOp <= GX_TEV_SUB) {
    // Blends a to b by c, adds to or subtracts from d, then applies bias before scale. With a =
    // 100, b = 200, c = 51 and d = 10 the blend is 120, so adding gives 130, and with a half bias
    // and scale 2 it gives 516 before clamping.
    o << "    vec3 cv = (cd " << (s.colorOp == GX_TEV_SUB ? "-" : "+")
      << " ((255.0 - cc) * ca + cc * cb) / 255.0 + " << BiasValue(s.colorBias) << ") * " << ScaleValue(s.colorScale)
      << ";\n";
  } else if (s.colorOp >= GX_TEV_COMP_RGB8_GT) {
    // This pair compares component by component, so red may pass while green fails, and c is added
    // just where the test holds.
    const char* cmp = s.colorOp == GX_TEV_COMP_RGB8_GT ? "greaterThan" : "equal";
    o << "    vec3 cv = cd + mix(vec3(0.0), cc, vec3(" << cmp << "(ca, cb)));\n";
  } else {
    // Odd operation numbers test for equality, even ones for greater than.
    const char* cmp = (s.colorOp & 1) ? "==" : ">";
    o << "    vec3 cv = cd + ((" << Packed("ca", s.colorOp) << " " << cmp << " " << Packed("cb", s.colorOp)
      << ") ? cc : vec3(0.0));\n";
  }
  // Rounding back to whole numbers keeps later equality compares and the alpha test meaningful.
  o << "    cv = floor(cv + 0.5);\n";
  // Without the clamp flag a result may go negative or above 255, up to the signed 11-bit range,
  // and a later stage can use it through its d input.
  o << "    cv = " << (s.colorClamp ? "clamp(cv, 0.0, 255.0)" : "clamp(cv, -1024.0, 1023.0)") << ";\n";
  // Alpha.
  if (s.alphaOp <= GX_TEV_SUB) {
    o << "    float av = (ad " << (s.alphaOp == GX_TEV_SUB ? "-" : "+")
      << " ((255.0 - ac) * aa + ac * ab) / 255.0 + " << BiasValue(s.alphaBias) << ") * " << ScaleValue(s.alphaScale)
      << ";\n";
  } else if (s.alphaOp >= GX_TEV_COMP_A8_GT) {
    o << "    float av = ad + ((aa " << (s.alphaOp == GX_TEV_COMP_A8_GT ? ">" : "==") << " ab) ? ac : 0.0);\n";
  } else {
    // The red, green-red and blue-green-red comparisons look at the
    // stage's colour inputs a and b.
    const char* cmp = (s.alphaOp & 1) ? "==" : ">";
    o << "    float av = ad + ((" << Packed("ca", s.alphaOp) << " " << cmp << " " << Packed("cb", s.alphaOp)
      << ") ? ac : 0.0);\n";
  }
  o << "    av = floor(av + 0.5);\n";
  o << "    av = " << (s.alphaClamp ? "clamp(av, 0.0, 255.0)" : "clamp(av, -1024.0, 1023.0)") << ";\n";
  // The two halves may go to different registers, and each write leaves the other components of
  // its register alone.
  o << "    " << RegName(s.colorReg) << ".rgb = cv;\n";
  o << "    " << RegName(s.alphaReg) << ".a = av;\n";
}

// Comparisons come back in parentheses so that the caller can join them with != or == without
// changing how they group. The constant cases return bare words, which the caller checks for.
std::string Compare(uint8_t comp, const char* a, const char* ref) {
  std::string x = std::string(a), r = std::string(ref);
  switch (comp) {
    case GX_NEVER: return "false";
    case GX_LESS: return "(" + x + " < " + r + ")";
    case GX_EQUAL: return "(" + x + " == " + r + ")";
    case GX_LEQUAL: return "(" + x + " <= " + r + ")";
    case GX_GREATER: return "(" + x + " > " + r + ")";
    case GX_NEQUAL: return "(" + x + " != " + r + ")";
    case GX_GEQUAL: return "(" + x + " >= " + r + ")";
    default: return "true";
  }
}

// Colours are held as whole numbers from 0 to 255 in floats and divided by 255 at the end. Only
// the registers, lastTex and prevCoord carry over from stage to stage.
std::string FragmentShader(const ProgramKey& k) {
  std::ostringstream o;
  o << "#version 330 core\n";
  o << "in vec4 v_Col0;\nin vec4 v_Col1;\n";
  for (int i = 0; i < k.numTexGens; ++i) o << "in vec3 v_Tc" << i << ";\n";
  o << "uniform sampler2D u_Tex[8];\nuniform vec2 u_TexSize[8];\nuniform vec4 u_Konst[4];\nuniform vec4 u_Reg[4];\n"
       "uniform vec2 u_AlphaRef;\nuniform vec4 u_Fog;\nuniform vec3 u_FogColor;\nuniform vec4 u_IndMtx[6];\n"
       "uniform float u_ZBias;\n";
  o << "out vec4 o_Color;\n";
  o << "void main() {\n";
  o << "  vec4 prev = u_Reg[0], r0 = u_Reg[1], r1 = u_Reg[2], r2 = u_Reg[3];\n";
  o << "  vec4 ras0 = floor(clamp(v_Col0, 0.0, 1.0) * 255.0 + 0.5);\n";
  o << "  vec4 ras1 = floor(clamp(v_Col1, 0.0, 1.0) * 255.0 + 0.5);\n";
  o << "  vec4 lastTex = vec4(0.0);\n";
  o << "  vec2 prevCoord = vec2(0.0);\n";
  auto coordOf = [&](uint8_t texCoord) -> std::string {
    // An index past the generated coordinates would name an undeclared input, so it becomes zero.
    // For z = 0 the tiny divisor avoids dividing by zero. The quotient has no outer parentheses,
    // so callers may append a further division but not an operator that binds tighter.
    if (texCoord >= k.numTexGens) return "vec2(0.0)";
    std::string v = "v_Tc" + std::to_string(texCoord);
    return v + ".xy / (" + v + ".z != 0.0 ? " + v + ".z : 1e-20)";
  };
  // Indirect texels, sampled once per indirect stage.
  for (int i = 0; i < k.numIndStages; ++i) {
    const KeyInd& d = k.ind[i];
    o << "  vec4 ind" << i << " = vec4(0.0);\n";
    if (d.texMap < kMaxTexMaps) {
      // Scales are powers of two: a scaleS of 2 divides the coordinate by 4.
      o << "  ind" << i << " = floor(texture(u_Tex[" << int(d.texMap) << "], " << coordOf(d.texCoord) << " / vec2("
        << (1 << d.scaleS) << ".0, " << (1 << d.scaleT) << ".0)) * 255.0 + 0.5);\n";
    }
  }
  for (int i = 0; i < k.numStages; ++i) {
    const KeyStage& s = k.stages[i];
    o << "  {\n";
    o << "    vec3 kc = " << KonstColor(s.kcsel) << ";\n";
    o << "    float ka = " << KonstAlpha(s.kasel) << ";\n";
    o << "    float bumpAlpha = 0.0;\n";
    // Texture.
    o << "    vec4 tex = vec4(0.0);\n";
    if (s.texMap < kMaxTexMaps) {
      o << "    vec2 coord = " << coordOf(s.texCoord) << ";\n";
      // Indirect work is done in texels, so the coordinate is scaled up by the texture size and
      // back down at the end. A direct stage skips this and leaves prevCoord as it was.
      if (s.indirect) {
        o << "    vec2 size = u_TexSize[" << int(s.texMap) << "];\n";
        o << "    vec2 texel = coord * size;\n";
        auto wrap = [&](uint8_t w, const char* c) {
          if (w == GX_ITW_OFF) return;
          if (w == GX_ITW_0) {
            o << "    texel." << c << " = 0.0;\n";
          } else {
            // Wrap code 3 gives 512 >> 3 = 64, so texel 70 becomes 6.
            o << "    texel." << c << " = mod(texel." << c << ", " << (512 >> w) << ".0);\n";
          }
        };
        wrap(s.indWrapS, "x");
        wrap(s.indWrapT, "y");
        // Guards against naming an ind variable that was never declared. Wrapping and add-previous
        // still apply when it fails.
        if (s.indStage < k.numIndStages) {
          // s, t, u from the indirect texel's alpha, blue and green.
          const int bits = s.indFormat == GX_ITF_8 ? 8 : (s.indFormat == GX_ITF_5 ? 5 : (s.indFormat == GX_ITF_4 ? 4 : 3));
          // Keeps the top bits of the 8-bit texel: in the 5-bit format the divisor is 8, so 200
          // becomes 25.
          o << "    vec3 stu = floor(ind" << int(s.indStage) << ".abg / " << (1 << (8 - bits)) << ".0);\n";
          // The 8-bit format is centred around zero by its bias, while the shorter formats are
          // raised by 1.
          const char* bias = bits == 8 ? "-128.0" : "1.0";
          for (int c = 0; c < 3; ++c)
            if (s.indBias & (1 << c)) o << "    stu[" << c << "] += " << bias << ";\n";
          // Selections 1 to 3 index s, t and u. The low three bits are dropped, so 203 becomes 200
          // and the largest value is 248.
          if (s.indAlpha != GX_ITBA_OFF)
            o << "    bumpAlpha = floor(ind" << int(s.indStage) << ".abg[" << int(s.indAlpha - 1) << "] / 8.0) * 8.0;\n";
          if (s.indMtx >= GX_ITM_0 && s.indMtx <= GX_ITM_2) {
            // Each matrix takes two vectors, so matrix 1 uses entries 2 and 3. The first vector's
            // w holds the exponent that scales both rows.
            const int m = s.indMtx - GX_ITM_0;
            o << "    vec4 m0 = u_IndMtx[" << 2 * m << "], m1 = u_IndMtx[" << 2 * m + 1 << "];\n";
            o << "    texel += vec2(dot(m0.xyz, stu), dot(m1.xyz, stu)) * exp2(m0.w);\n";
          } else if (s.indMtx >= GX_ITM_S0 && s.indMtx <= GX_ITM_S2) {
            const int m = s.indMtx - GX_ITM_S0;
            // Here the offset is the stage's own unwrapped coordinate scaled by s / 256; the T
            // matrices below do the same with t. Only the exponent of the matrix is used.
            o << "    texel += coord * size * stu.x / 256.0 * exp2(u_IndMtx[" << 2 * m << "].w);\n";
          } else if (s.indMtx >= GX_ITM_T0 && s.indMtx <= GX_ITM_T2) {
            const int m = s.indMtx - GX_ITM_T0;
            o << "    texel += coord * size * stu.y / 256.0 * exp2(u_IndMtx[" << 2 * m << "].w);\n";
          }
        }
        // Adding comes before saving, so a run of add-previous stages accumulates its offsets.
        if (s.indAddPrev) o << "    texel += prevCoord;\n";
        o << "    prevCoord = texel;\n";
        o << "    coord = texel / max(size, vec2(1.0));\n";
      }
      o << "    tex = floor(texture(u_Tex[" << int(s.texMap) << "], coord) * 255.0 + 0.5);\n";
      // Saved ahead of the swizzle, because the z texture step needs the texel as sampled.
      o << "    lastTex = tex;\n";
      o << "    tex = " << Swap("tex", s.texSwap) << ";\n";
    }
    // Rasterised colour.
    switch (s.channel) {
      case GX_COLOR0A0:
        o << "    vec4 ras = " << Swap("ras0", s.rasSwap) << ";\n";
        break;
      case GX_COLOR1A1:
        o << "    vec4 ras = " << Swap("ras1", s.rasSwap) << ";\n";
        break;
      case GX_ALPHA_BUMP:
        o << "    vec4 ras = vec4(bumpAlpha);\n";
        break;
      case GX_ALPHA_BUMPN:
        // Stretches the five-bit range to full scale: 248 becomes 255.
        o << "    vec4 ras = vec4(floor(bumpAlpha * 255.0 / 248.0));\n";
        break;
      default:
        o << "    vec4 ras = vec4(0.0);\n";
        break;
    }
    // Has to follow kc, ka, tex and ras, which its expressions refer to.
    StageCombiner(o, s);
    o << "  }\n";
  }
  // The last stage's previous register is the pixel.
  o << "  float alpha = clamp(prev.a, 0.0, 255.0);\n";
  // Alpha is on the 0 to 255 scale here, so the reference uniforms must be too.
  std::string c0 = Compare(k.alphaComp0, "alpha", "u_AlphaRef.x");
  std::string c1 = Compare(k.alphaComp1, "alpha", "u_AlphaRef.y");
  std::string pass;
  switch (k.alphaOp) {
    case GX_AOP_OR: pass = c0 + " || " + c1; break;
    case GX_AOP_XOR: pass = c0 + " != " + c1; break;
    case GX_AOP_XNOR: pass = c0 + " == " + c1; break;
    default: pass = c0 + " && " + c1; break;
  }
  // The test is left out when both comparisons always pass under AND, sparing the shader a
  // needless discard.
  if (pass != "true && true") o << "  if (!(" << pass << ")) discard;\n";
  o << "  float depth = gl_FragCoord.z;\n";
  if (k.zTexOp != GX_ZT_DISABLE) {
    // The z texture's texel (its top 8 bits) lands in the top byte of the
    // 24-bit depth.
    o << "  float z24 = lastTex.r * 65536.0 + u_ZBias;\n";
    // ADD offsets the rasterised depth in 24-bit units; the other operations replace it. A red
    // texel of 128 with no bias gives 8388608 / 16777215, about half depth.
    o << "  depth = clamp(" << (k.zTexOp == GX_ZT_ADD ? "floor(depth * 16777215.0 + 0.5) + z24" : "z24")
      << ", 0.0, 16777215.0) / 16777215.0;\n";
    // Written in this branch alone, since a shader that sets gl_FragDepth usually loses early
    // depth testing.
    o << "  gl_FragDepth = depth;\n";
  }
  o << "  vec3 color = clamp(prev.rgb, 0.0, 255.0);\n";
  if (k.fogType != GX_FOG_NONE) {
    const bool ortho = k.fogType >= GX_FOG_ORTHO_LIN;
    // Orthographic types are numbered 8 above their perspective counterparts, so subtracting 8
    // lets both share the curve switch below.
    const uint8_t kind = ortho ? static_cast<uint8_t>(k.fogType - 8) : k.fogType;
    if (ortho) {
      o << "  float ze = u_Fog.z + depth * (u_Fog.w - u_Fog.z);\n";
    } else {
      // Undoes the perspective depth curve: depth 0 gives u_Fog.z and depth 1 gives u_Fog.w. The
      // depth used is the one after any z texture change.
      o << "  float ze = u_Fog.z * u_Fog.w / (u_Fog.w - depth * (u_Fog.w - u_Fog.z));\n";
    }
    o << "  float range = u_Fog.y - u_Fog.x;\n";
    // An empty range means full fog and avoids a division by zero.
    o << "  float f = clamp(range != 0.0 ? (ze - u_Fog.x) / range : 1.0, 0.0, 1.0);\n";
    switch (kind) {
      // At f = 1 this gives 1 - 1/256, just short of full fog. The reversed curves instead start
      // at 1/256 and reach exactly 1.
      case GX_FOG_EXP: o << "  f = 1.0 - exp2(-8.0 * f);\n"; break;
      case GX_FOG_EXP2: o << "  f = 1.0 - exp2(-8.0 * f * f);\n"; break;
      case GX_FOG_REVEXP: o << "  f = exp2(-8.0 * (1.0 - f));\n"; break;
      case GX_FOG_REVEXP2: o << "  f = exp2(-8.0 * (1.0 - f) * (1.0 - f));\n"; break;
      default: break;
    }
    // Fog changes colour alone; alpha goes out as tested.
    o << "  color = mix(color, u_FogColor, f);\n";
  }
  o << "  o_Color = vec4(color, alpha) / 255.0;\n";
  o << "}\n";
  return o.str();
}

}  // namespace

// All stages are built from one key, which keeps their input and output names matched. The
// geometry source is filled in for lines alone, so a caller can tell from it whether that stage is
// needed.
ShaderSources GenerateShaders(const ProgramKey& key) {
  ShaderSources s;
  s.vertex = VertexShader(key);
  if (key.mode == static_cast<uint8_t>(DrawMode::Lines)) s.geometry = GeometryShader(key);
  s.fragment = FragmentShader(key);
  return s;
}

}  // namespace gx

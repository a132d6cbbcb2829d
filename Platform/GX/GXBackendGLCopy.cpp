// The OpenGL back end's textures, copies, external frame buffers and
// presentation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "GXBackendGL.h"
#include "GXCore.h"
#include "GXTexCodec.h"
#include "Platform/HostReport.h"
#include "Platform/Settings.h"
#include "Platform/VI.h"

namespace gx {

// Texture copy: the texel each destination texture texel decodes to, from
// the source rectangle (reduced 2×2 with MIP), for the copy format FORMAT.
// Made once per format and reduction, with the format's conversion alone and
// the depth read only by the depth formats: a software renderer runs every
// line of the program for every pixel, and the conversions of the other
// formats and the depth fetch were most of a plain colour copy's cost.
extern const char* const kCopyTexFS = R"(
uniform sampler2D u_Color;
uniform sampler2D u_Depth;
uniform ivec4 u_Rect;
uniform ivec2 u_Efb;
out vec4 o_Color;
vec4 Fetch(ivec2 p) {
  p = clamp(p, max(u_Rect.xy, ivec2(0)), min(u_Rect.xy + u_Rect.zw, u_Efb) - 1);
#if DEPTH
  return vec4(floor(texelFetch(u_Color, p, 0).rgb * 255.0 + 0.5), floor(texelFetch(u_Depth, p, 0).r * 16777215.0 + 0.5));
#else
  return vec4(floor(texelFetch(u_Color, p, 0).rgb * 255.0 + 0.5), 0.0);
#endif
}
float Q(float v, float levels) { return floor((v * levels + 127.0) / 255.0); }
float Q4(float v) { return Q(v, 15.0) * 17.0; }
float Q5(float v) { float q = Q(v, 31.0); return q * 8.0 + floor(q / 4.0); }
float Q6(float v) { float q = Q(v, 63.0); return q * 4.0 + floor(q / 16.0); }
float I(vec3 c) { return floor((299.0 * c.r + 587.0 * c.g + 114.0 * c.b + 500.0) / 1000.0); }
void main() {
  ivec2 d = ivec2(gl_FragCoord.xy);
#if MIP
  ivec2 s = u_Rect.xy + 2 * d;
  vec4 s00 = Fetch(s), s10 = Fetch(s + ivec2(1, 0)), s01 = Fetch(s + ivec2(0, 1)), s11 = Fetch(s + ivec2(1, 1));
  vec4 c = vec4(floor((s00.rgb + s10.rgb + s01.rgb + s11.rgb + 2.0) / 4.0), s00.w);
#else
  vec4 c = Fetch(u_Rect.xy + d);
#endif
  float r = c.r, g = c.g, b = c.b;
#if FORMAT == 0
  vec4 t = vec4(Q4(I(c.rgb)));                       // I4
#elif FORMAT == 1
  vec4 t = vec4(I(c.rgb));                           // I8
#elif FORMAT == 2
  vec4 t = vec4(vec3(Q4(I(c.rgb))), 255.0);          // IA4
#elif FORMAT == 3
  vec4 t = vec4(vec3(I(c.rgb)), 255.0);              // IA8
#elif FORMAT == 4
  vec4 t = vec4(Q5(r), Q6(g), Q5(b), 255.0);         // RGB565
#elif FORMAT == 5
  vec4 t = vec4(Q5(r), Q5(g), Q5(b), 255.0);         // RGB5A3, opaque
#elif FORMAT == 17 || FORMAT == 19 || FORMAT == 22
  vec4 t = vec4(floor(c.w / 65536.0));               // Z8, Z16, Z24X8: the top 8 bits
#elif FORMAT == 32
  vec4 t = vec4(Q4(r));                              // R4
#elif FORMAT == 34
  vec4 t = vec4(vec3(Q4(r)), 255.0);                 // RA4
#elif FORMAT == 35
  vec4 t = vec4(vec3(r), 255.0);                     // RA8
#elif FORMAT == 39
  vec4 t = vec4(255.0);                              // A8
#elif FORMAT == 40
  vec4 t = vec4(r);                                  // R8
#elif FORMAT == 41
  vec4 t = vec4(g);                                  // G8
#elif FORMAT == 42
  vec4 t = vec4(b);                                  // B8
#elif FORMAT == 43
  vec4 t = vec4(vec3(g), r);                         // RG8
#elif FORMAT == 44
  vec4 t = vec4(vec3(b), g);                         // GB8
#else
  vec4 t = vec4(r, g, b, 255.0);                     // RGBA8 and the rest
#endif
  o_Color = t / 255.0;
}
)";

// Display copy: the source rectangle scaled to the line count (SCALE; one
// source pixel a destination pixel without it) through the vertical filter
// (TAPS3: weights of the line above, the line and the line below; without
// it the line's own weight alone), then the copy gamma (GAMMA; none at 1.0).
// Made once per combination, chosen by the copy's settings: a copy that
// neither scales, filters nor changes gamma reads one texel a pixel.
extern const char* const kCopyDispFS = R"(
uniform sampler2D u_Color;
uniform ivec4 u_Rect;
uniform ivec2 u_Efb;
uniform vec2 u_Dst;
uniform vec3 u_Filter;
uniform float u_Gamma;
out vec4 o_Color;
vec3 Pixel(int x, int y) {
  ivec2 p = clamp(ivec2(x, y), max(u_Rect.xy, ivec2(0)), min(u_Rect.xy + u_Rect.zw, u_Efb) - 1);
  return floor(texelFetch(u_Color, p, 0).rgb * 255.0 + 0.5);
}
#if TAPS3
vec3 Row(int x, int y) { return u_Filter.x * Pixel(x, y - 1) + u_Filter.y * Pixel(x, y) + u_Filter.z * Pixel(x, y + 1); }
#else
vec3 Row(int x, int y) { return u_Filter.y * Pixel(x, y); }
#endif
void main() {
  vec2 d = gl_FragCoord.xy;
#if SCALE
  int x = u_Rect.x + int(floor((d.x) * float(u_Rect.z) / u_Dst.x));
  float sy = d.y * float(u_Rect.w) / u_Dst.y - 0.5;
  float y0 = floor(sy);
  vec3 c = mix(Row(x, u_Rect.y + int(y0)), Row(x, u_Rect.y + int(y0) + 1), sy - y0);
#else
  vec3 c = Row(u_Rect.x + int(d.x), u_Rect.y + int(d.y));
#endif
#if GAMMA
  c = 255.0 * pow(clamp(c / 255.0, 0.0, 1.0), vec3(u_Gamma));
#endif
  o_Color = vec4(floor(c + 0.5) / 255.0, 1.0);
}
)";

// Presentation: the shown frame buffer with the display gamma, flipped for
// the window's bottom-up rows.  Made twice: with the gamma, and without it
// for the gamma of 1.0, which the game keeps unless the player changes it.
// The power was two fifths of a window frame's cost on a software renderer,
// which computes it under a uniform condition too.
extern const char* const kPresentGammaFS = R"(#version 330 core
#define ORBIAN_GAMMA 1
)";
extern const char* const kPresentPlainFS = R"(#version 330 core
#define ORBIAN_GAMMA 0
)";
// The body carries no version line, because GLSL wants that line first and each of the two headers
// above already supplies it together with its ORBIAN_GAMMA value.
extern const char* const kPresentFS = R"(
uniform sampler2D u_Color;
uniform float u_Gamma;
in vec2 v_Uv;
out vec4 o_Color;
void main() {
  vec3 c = texture(u_Color, vec2(v_Uv.x, 1.0 - v_Uv.y)).rgb;
#if ORBIAN_GAMMA
  c = pow(c, vec3(u_Gamma));
#endif
  o_Color = vec4(c, 1.0);
}
)";

// Orders keys field by field, so two textures share a cache entry only when all six fields agree.
// A field added to the key has to be compared here too, or textures that differ only in it would
// be taken for one another.
bool GLBackend::TexKey::operator<(const TexKey& o) const {
  if (addr != o.addr) return addr < o.addr;
  if (format != o.format) return format < o.format;
  if (width != o.width) return width < o.width;
  if (height != o.height) return height < o.height;
  if (levels != o.levels) return levels < o.levels;
  return tlut < o.tlut;
}

// ---------------------------------------------------------------------------
// Textures: decoded on load to RGBA8 (every level), cached by address,
// format, size, levels and palette contents
// ---------------------------------------------------------------------------
GLuint GLBackend::SamplerFor(const GXTexObj& obj, uint32_t levels) {
  // Turns a float into an unsigned field of the given width: scaled, rounded, shifted up by half
  // the range so negatives stay positive, then clamped. With scale 16 and 10 bits, 0.0 gives 512
  // and -1.0 gives 496. A raw negative number would spread ones over the neighbouring fields of
  // the key.
  auto q = [](float v, float scale, uint32_t bits) {
    int i = static_cast<int>(std::floor(v * scale + 0.5f)) + (1 << (bits - 1));
    return static_cast<uint64_t>(std::clamp(i, 0, (1 << bits) - 1));
  };
  // The fields are packed without overlap: wraps at bits 0 and 2, filters at 4 and 7, anisotropy
  // at 8, the mipmap flag at 10, the LOD limits at 11 and 21, and the 12-bit bias from 31 to 42.
  // Widening one means moving all those above it.
  const uint64_t key = uint64_t(obj.wrapS) | uint64_t(obj.wrapT) << 2 | uint64_t(obj.minFilter) << 4 |
                       uint64_t(obj.magFilter) << 7 | uint64_t(obj.anisotropy) << 8 | uint64_t(levels > 1) << 10 |
                       q(obj.minLod, 16, 10) << 11 | q(obj.maxLod, 16, 10) << 21 | q(obj.lodBias, 32, 12) << 31;
  auto it = m_Samplers.find(key);
  if (it != m_Samplers.end()) return it->second;
  GLuint s;
  glGenSamplers(1, &s);
  // Both tables are indexed by the GX enum value, so their order matters. The std::min calls below
  // send a value past the end to the last entry instead of reading beyond the table.
  static const GLenum wrap[3] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_MIRRORED_REPEAT};
  static const GLenum minF[6] = {GL_NEAREST,
                                 GL_LINEAR,
                                 GL_NEAREST_MIPMAP_NEAREST,
                                 GL_LINEAR_MIPMAP_NEAREST,
                                 GL_NEAREST_MIPMAP_LINEAR,
                                 GL_LINEAR_MIPMAP_LINEAR};
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap[std::min<uint32_t>(obj.wrapS, 2)]);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap[std::min<uint32_t>(obj.wrapT, 2)]);
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minF[std::min<uint32_t>(obj.minFilter, 5)]);
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, obj.magFilter == GX_NEAR ? GL_NEAREST : GL_LINEAR);
  glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, obj.minLod);
  glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, obj.maxLod);
  glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, obj.lodBias);
  // Anisotropy is set only where the driver offers more than 1, and it is capped at the driver's
  // limit: a request for 4 on a driver with a limit of 2 gets 2.
  if (m_MaxAniso > 1.0f) {
    const float aniso = obj.anisotropy == GX_ANISO_4 ? 4.0f : (obj.anisotropy == GX_ANISO_2 ? 2.0f : 1.0f);
    glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(aniso, m_MaxAniso));
  }
  m_Samplers.emplace(key, s);
  return s;
}

// Resolves one texture map to a GL texture and a sampler, left in m_MapTex and m_MapSampler.
// Texels are decoded only when the cache has no entry for the key or MemoryWritten marked the
// entry stale; a picture left by CopyTexture under the same key is used as it is.
void GLBackend::LoadTexture(uint32_t map, const TexBinding& b, const TlutSlot* tlut) {
  const GXTexObj& obj = b.obj;
  m_MapSampler[map] = SamplerFor(obj, b.levels);
  // The sampler is already set at this point, so an unusable object still leaves the map with a
  // complete pair, and no cache entry is made for it.
  if (!obj.valid || !obj.image) {
    m_MapTex[map] = m_NoTexture;
    return;
  }
  // The palette hash counts only for colour-indexed formats. The others get 0, so a palette change
  // does not make them decode again under a new key.
  TexKey key{reinterpret_cast<uintptr_t>(obj.image), obj.format, obj.width, obj.height, b.levels,
             obj.isCI && tlut ? tlut->hash : 0};
  TexEntry& e = m_Textures[key];
  // Stamped before the early return, so that a cache hit also counts as a use when TrimTextures
  // looks for the oldest entries.
  e.lastUse = ++m_UseClock;
  if (e.tex && !e.stale) {
    m_MapTex[map] = e.tex;
    return;
  }
  // A stale entry keeps its GL name and only has its levels uploaded again, so other maps that
  // already hold the name see the new picture.
  if (!e.tex) glGenTextures(1, &e.tex);
  // Decoding reads exactly GXGetTexBufferSize bytes of the object's texels.
  const uint8_t* src = static_cast<const uint8_t*>(obj.image);
  uint32_t w = obj.width, h = obj.height, offset = 0;
  // m_M mirrors the GL bindings. The raw glBindTexture below goes round that mirror, so the unit's
  // entry is set to a value that matches no texture, which keeps a later comparison from skipping
  // a needed bind. A negative activeUnit is taken as unit 0.
  m_M.tex[m_M.activeUnit < 0 ? 0 : m_M.activeUnit] = ~0u;
  glBindTexture(GL_TEXTURE_2D, e.tex);
  // The levels lie one after another in memory, so offset moves on by the encoded size of each. A
  // 32x8 texture with five levels goes 32x8, 16x4, 8x2, 4x1, 2x1: a side stops at 1.
  for (uint32_t level = 0; level < b.levels; ++level) {
    const uint32_t size = HostGXLevelSize(obj.format, w, h);
    m_Scratch.resize(static_cast<size_t>(w) * h * 4);
    HostGXDecodeTexture(obj.format, src + offset, size, w, h, m_Scratch.data(),
                        tlut && !tlut->entries.empty() ? tlut->entries.data() : nullptr, tlut ? tlut->format : 0,
                        tlut ? static_cast<uint32_t>(tlut->entries.size()) : 0);
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_Scratch.data());
    offset += size;
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // GL would otherwise expect the chain to go on down to 1x1 and treat a shorter one as incomplete
  // under a mipmap filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(b.levels - 1));
  ++m_Decodes;
  // After the loop offset is the encoded size of all levels together, so a write to any level, not
  // just the first, makes MemoryWritten mark the entry.
  e.begin = key.addr;
  e.end = key.addr + offset;
  e.stale = false;
  e.fromCopy = false;
  m_MapTex[map] = e.tex;
  // Trimming comes after m_MapTex is set, because a texture held by a map is spared. Done earlier,
  // it could delete the one just loaded.
  TrimTextures();
}

void GLBackend::TrimTextures() {
  // Keep at most 2048 decoded textures: drop the least recently used ones
  // that no texture map holds.
  constexpr size_t kMax = 2048;
  if (m_Textures.size() <= kMax) return;
  std::vector<std::pair<uint64_t, TexKey>> order;
  // The keys are copied out, since the loop below erases from m_Textures while it walks this list
  // from the oldest use to the newest.
  for (const auto& t : m_Textures) order.emplace_back(t.second.lastUse, t.first);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Trims down to three quarters of the limit, not just below it, so the sort is not repeated on
  // every new texture. At 2049 entries the goal is 1536, so 513 are dropped.
  size_t drop = m_Textures.size() - kMax * 3 / 4;
  for (const auto& o : order) {
    if (drop == 0) break;
    auto it = m_Textures.find(o.second);
    bool bound = false;
    // A texture held by a map is passed over without counting towards drop, so the cache can end
    // up somewhat above the goal.
    for (GLuint t : m_MapTex) bound = bound || t == it->second.tex;
    if (bound) continue;
    // GL may hand out a deleted name again. If the mirror still held it, a new texture with that
    // name would look bound already.
    for (auto& t : m_M.tex)
      if (t == it->second.tex) t = ~0u;
    glDeleteTextures(1, &it->second.tex);
    m_Textures.erase(it);
    --drop;
  }
}

// Records that the CPU changed the bytes from begin up to, but not including, end. Nothing is
// decoded here: textures are only marked and are decoded again at their next LoadTexture, and
// frame buffers are uploaded when they are next read or shown.
void GLBackend::MemoryWritten(uintptr_t begin, uintptr_t end) {
  for (auto& t : m_Textures) {
    TexEntry& e = t.second;
    // Both ranges are half open, so a write that starts exactly at e.end does not touch the entry.
    // Clearing fromCopy says that memory, not an earlier copy, is now the source of the picture.
    if (e.begin < end && begin < e.end) {
      e.stale = true;
      e.fromCopy = false;
    }
  }
  for (auto& x : m_Xfbs) {
    // The buffer's size in memory: lines padded to a multiple of 16 pixels, two bytes a pixel. For
    // 640x480 that is 1280 * 480 = 614400 bytes. UploadXfbFromMemory and SyncXFBMemory use the
    // same layout.
    const uintptr_t b = x.first, e = b + static_cast<uintptr_t>(((x.second.width + 15) & ~15u) * 2) * x.second.lines;
    if (b < end && begin < e) x.second.memoryAuthoritative = true;
  }
}

// ---------------------------------------------------------------------------
// Copies
// ---------------------------------------------------------------------------
void GLBackend::BeginPass(uint32_t width, uint32_t height) {
  SetViewport(0, 0, static_cast<GLint>(width), static_cast<GLint>(height));
  // The scissor of the last draw would otherwise cut the pass, which has to reach every pixel of
  // its target.
  SetScissor(false, 0, 0, 0, 0);
  SetBlend(0, 0, 0, 0);
  // The depth function and mask are passed on as they stand, with GL_LEQUAL when no function was
  // set yet. With the test off GL neither compares nor writes depth.
  SetDepth(false, m_M.depthFunc ? m_M.depthFunc : GL_LEQUAL, m_M.depthMask == 1);
  SetCull(0);
  // A copy writes all four channels of its texture.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // glColorMask was called directly, so the mirrored mask is marked unknown and the next
  // SetColorMask cannot take its old value for the current one.
  m_M.colorMask = -1;
}

// Clears a rectangle of the EFB to the copy clear colour and depth, in the channels whose updates
// are enabled. While draws are discarded the clear is only queued, and it is carried out once
// something needs the EFB's contents.
void GLBackend::ClearRect(const State& s, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  Clear c;
  c.x = x, c.y = y, c.w = w, c.h = h;
  c.color = s.colorUpdate != 0;
  c.depth = s.zUpdate != 0;
  if (!c.color && !c.depth) return;
  c.rgb = s.copy.clearColor;
  c.z = s.copy.clearZ;
  if (!Ctx().drawsDiscarded) {
    // Older queued clears go first, or they would later paint over this one.
    ApplyWaitingClears();
    ApplyClear(c);
    return;
  }
  // A queued clear can go when the new one writes every channel it wrote and encloses its
  // rectangle. A full colour and depth clear drops a smaller depth-only one, but a colour-only
  // clear keeps one that also wrote depth. The sums are 64-bit so that the right and bottom edges
  // cannot wrap.
  auto covered = [&c](const Clear& o) {
    return (c.color || !o.color) && (c.depth || !o.depth) && c.x <= o.x && c.y <= o.y &&
           uint64_t{c.x} + c.w >= uint64_t{o.x} + o.w && uint64_t{c.y} + c.h >= uint64_t{o.y} + o.h;
  };
  std::erase_if(m_WaitingClears, covered);
  // A full queue gives up its oldest clear by carrying it out now, which keeps the order in which
  // the clears were asked for.
  if (m_WaitingClears.size() >= kMaxWaitingClears) {
    ApplyClear(m_WaitingClears.front());
    m_WaitingClears.erase(m_WaitingClears.begin());
  }
  m_WaitingClears.push_back(c);
}

// Runs the queue from oldest to newest, so that the later clear wins where two overlap. The copies
// call this before they sample the EFB.
void GLBackend::ApplyWaitingClears() {
  for (const Clear& c : m_WaitingClears) ApplyClear(c);
  m_WaitingClears.clear();
}

// glClear obeys the scissor, the colour mask and the depth mask, so all three are set first. The
// depth mask has to be on for a depth clear to have any effect.
void GLBackend::ApplyClear(const Clear& c) {
  BindDrawFBO(m_EFB);
  SetScissor(true, static_cast<GLint>(c.x), static_cast<GLint>(c.y), static_cast<GLint>(c.w), static_cast<GLint>(c.h));
  SetColorMask(c.color);
  SetDepth(m_M.depthTest == 1, m_M.depthFunc ? m_M.depthFunc : GL_LEQUAL, c.depth);
  glClearColor(c.rgb.r / 255.0f, c.rgb.g / 255.0f, c.rgb.b / 255.0f, 1.0f);
  // The clear depth is a 24-bit integer and GL wants 0 to 1: 0xFFFFFF becomes exactly 1.0.
  glClearDepth(static_cast<double>(c.z) / 16777215.0);
  glClear((c.color ? GL_COLOR_BUFFER_BIT : 0) | (c.depth ? GL_DEPTH_BUFFER_BIT : 0));
}

namespace {
// The bytes that the encoder takes for a copy format: what the destination
// texture format stores, from the EFB colour (alpha 255) or depth.
void EncoderInput(uint32_t copyFormat, const uint8_t* rgb, uint32_t depth, uint8_t* out) {
  const uint8_t r = rgb[0], g = rgb[1], b = rgb[2];
  auto set = [&](uint8_t a, uint8_t bb, uint8_t c, uint8_t d) {
    out[0] = a, out[1] = bb, out[2] = c, out[3] = d;
  };
  switch (copyFormat) {
    // Depth goes in with its high byte first: 0x123456 becomes 0x12, 0x34, 0x56, 0.
    case GX_TF_Z8:
    case GX_TF_Z16:
    case GX_TF_Z24X8:
      set(static_cast<uint8_t>(depth >> 16), static_cast<uint8_t>(depth >> 8), static_cast<uint8_t>(depth), 0);
      break;
    case GX_CTF_R4:
    case GX_CTF_R8:
    case GX_CTF_RA4:
    case GX_CTF_RA8:
      set(r, r, r, 255);
      break;
    case GX_CTF_G8:
      set(g, g, g, 255);
      break;
    case GX_CTF_B8:
      set(b, b, b, 255);
      break;
    case GX_CTF_A8:
      set(255, 255, 255, 255);
      break;
    // In the two-channel formats the second named channel fills the colour bytes and the first
    // goes into alpha, as in the FORMAT 43 and 44 lines of kCopyTexFS. The two must stay in step,
    // or the bytes in memory would differ from the GPU picture.
    case GX_CTF_RG8:
      set(g, g, g, r);
      break;
    case GX_CTF_GB8:
      set(b, b, b, g);
      break;
    default:
      set(r, g, b, 255);
      break;
  }
}
}  // namespace

GLuint GLBackend::CopyTexProgram(uint32_t copyFormat, bool mip) {
  // Only these formats get DEPTH 1, so the other programs have no u_Depth sampler at all.
  // CopyTexture makes the same test before it sets that uniform.
  const bool depth = copyFormat == GX_TF_Z8 || copyFormat == GX_TF_Z16 || copyFormat == GX_TF_Z24X8;
  char defines[80];
  std::snprintf(defines, sizeof defines, "#define FORMAT %u\n#define MIP %d\n#define DEPTH %d\n", copyFormat, mip ? 1 : 0,
                depth ? 1 : 0);
  // The program key is the format shifted up by one with the MIP flag in bit 0, so format 6 with
  // MIP gives 13. It never exceeds 0x1FFFF, which keeps it clear of the display copy keys with
  // their bit 20.
  return CopyProgram((copyFormat & 0xFFFFu) << 1 | (mip ? 1u : 0u), defines, kCopyTexFS, "texture copy");
}

GLuint GLBackend::CopyDispProgram(bool taps3, bool scale, bool gamma) {
  char defines[80];
  std::snprintf(defines, sizeof defines, "#define TAPS3 %d\n#define SCALE %d\n#define GAMMA %d\n", taps3 ? 1 : 0,
                scale ? 1 : 0, gamma ? 1 : 0);
  // Bit 20 marks a display copy, and the low three bits tell its eight variants apart.
  return CopyProgram(1u << 20 | (taps3 ? 1u : 0u) | (scale ? 2u : 0u) | (gamma ? 4u : 0u), defines, kCopyDispFS,
                     "display copy");
}

// Renders the source rectangle of the EFB into the GL texture cached for the destination address.
// A later LoadTexture of that address with the same format and size and a single level then finds
// the picture without decoding anything.
void GLBackend::CopyTexture(const State& s, void* dest, bool clear) {
  const CopyState& c = s.copy;
  const uint32_t w = c.texDstWidth, h = c.texDstHeight;
  // The entry is filed under the format in which the result is read as a texture, because
  // LoadTexture builds its key from that and not from the copy format. One level and a palette
  // hash of 0 in the key match it in the same way.
  const uint32_t texFormat = TextureFormatOfCopy(c.texFormat);
  TexKey key{reinterpret_cast<uintptr_t>(dest), texFormat, w, h, 1, 0};
  TexEntry& e = m_Textures[key];
  // Storage is allocated only for a new entry. Width and height are part of the key, so an
  // existing texture already has the right size.
  if (!e.tex) {
    glGenTextures(1, &e.tex);
    m_M.tex[m_M.activeUnit < 0 ? 0 : m_M.activeUnit] = ~0u;
    glBindTexture(GL_TEXTURE_2D, e.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  // The GL texture of the destination's cache entry now holds the picture,
  // until the CPU writes those bytes or the texture is read with another
  // layout.
  e.begin = key.addr;
  e.end = key.addr + HostGXLevelSize(c.texFormat, w, h);
  e.stale = false;
  e.fromCopy = true;
  e.lastUse = ++m_UseClock;
  if (Ctx().drawsDiscarded) {
    // A frame nobody sees: the destination keeps what it held.
    if (clear) ClearRect(s, c.texLeft, c.texTop, c.texWidth, c.texHeight);
    return;
  }
  // Clears put off during discarded frames belong to the picture about to be sampled, so they must
  // reach the EFB first.
  ApplyWaitingClears();

  BindDrawFBO(m_CopyFBO);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.tex, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  BeginPass(w, h);
  const bool depthFormat = c.texFormat == GX_TF_Z8 || c.texFormat == GX_TF_Z16 || c.texFormat == GX_TF_Z24X8;
  const GLuint program = CopyTexProgram(c.texFormat, c.texMip != 0);
  UseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_Color"), 0);
  if (depthFormat) glUniform1i(glGetUniformLocation(program, "u_Depth"), 1);
  // The rectangle is in EFB pixels, while the viewport is the destination size. With MIP,
  // destination pixel (3, 2) averages the four source pixels that start at (6, 4) from the
  // rectangle's corner.
  glUniform4i(glGetUniformLocation(program, "u_Rect"), c.texLeft, c.texTop, c.texWidth, c.texHeight);
  glUniform2i(glGetUniformLocation(program, "u_Efb"), static_cast<GLint>(m_EFBWidth), static_cast<GLint>(m_EFBHeight));
  BindTexture(0, m_EFBColor, 0);
  if (depthFormat) BindTexture(1, m_EFBDepth, 0);
  BindVAO(m_EmptyVAO);
  // One triangle drives the whole pass. A program of 0 leaves the destination texture as it was.
  if (program) glDrawArrays(GL_TRIANGLES, 0, 3);
  // m_CopyFBO is shared by all texture copies and by ReadTexture, so it lets go of this texture,
  // which may be sampled or deleted later.
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);

  if (Ctx().copyWritesMemory) {
    // Test switch: the console-layout bytes too, converted on the CPU from
    // the frame buffer's colour and depth.
    const uint32_t sw = c.texMip ? 2 * w : w, sh = c.texMip ? 2 * h : h;
    // Source pixels outside the EFB keep these zeros, for colour as well as for depth.
    std::vector<uint8_t> rgb(static_cast<size_t>(sw) * sh * 4, 0), src(static_cast<size_t>(w) * h * 4);
    std::vector<uint32_t> depth(static_cast<size_t>(sw) * sh, 0);
    // The inner std::min keeps the unsigned subtraction from wrapping. In an EFB 640 wide, a left
    // edge of 600 and 64 wanted columns give 40, and a left edge of 700 gives 0, which skips the
    // read.
    const uint32_t rw = std::min<uint32_t>(sw, m_EFBWidth - std::min<uint32_t>(c.texLeft, m_EFBWidth));
    const uint32_t rh = std::min<uint32_t>(sh, m_EFBHeight - std::min<uint32_t>(c.texTop, m_EFBHeight));
    if (rw && rh) {
      std::vector<uint8_t> part(static_cast<size_t>(rw) * rh * 4);
      std::vector<uint32_t> dpart(static_cast<size_t>(rw) * rh);
      ReadEFB(c.texLeft, c.texTop, rw, rh, part.data());
      ReadEFBDepth(c.texLeft, c.texTop, rw, rh, dpart.data());
      // Row by row, because the part that was read may be narrower than the source rectangle it is
      // placed in.
      for (uint32_t y = 0; y < rh; ++y) {
        std::memcpy(&rgb[static_cast<size_t>(y) * sw * 4], &part[static_cast<size_t>(y) * rw * 4], rw * 4);
        std::memcpy(&depth[static_cast<size_t>(y) * sw], &dpart[static_cast<size_t>(y) * rw], rw * 4);
      }
    }
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t px[3];
        uint32_t z;
        if (c.texMip) {
          for (int k = 0; k < 3; ++k) {
            uint32_t sum = 0;
            for (uint32_t dy = 0; dy < 2; ++dy)
              for (uint32_t dx = 0; dx < 2; ++dx) sum += rgb[((2 * y + dy) * sw + 2 * x + dx) * 4 + k];
            // Adding 2 rounds to the nearest value: 1, 2, 2, 2 sum to 7 and give 2, not 1. The
            // shader's MIP branch does the same.
            px[k] = static_cast<uint8_t>((sum + 2) / 4);
          }
          // Depth is not averaged. The top left sample of the four stands for the block, as s00.w
          // does in the shader.
          z = depth[(2 * y) * sw + 2 * x];
        } else {
          std::memcpy(px, &rgb[(y * sw + x) * 4], 3);
          z = depth[y * sw + x];
        }
        EncoderInput(c.texFormat, px, z, &src[(static_cast<size_t>(y) * w + x) * 4]);
      }
    }
    HostGXEncodeTexture(c.texFormat, src.data(), w, h, dest, HostGXLevelSize(c.texFormat, w, h));
  }
  // The clear comes last, since it wipes the rectangle that both the draw and the readback take as
  // their source.
  if (clear) ClearRect(s, c.texLeft, c.texTop, c.texWidth, c.texHeight);
}

// Renders the source rectangle of the EFB into the picture kept for the external frame buffer at
// dest, scaled, filtered and gamma-corrected as the settings ask. Memory at dest is not written
// here; SyncXFBMemory does that when the bytes are wanted.
void GLBackend::CopyDisplay(const State& s, void* dest, bool clear) {
  const CopyState& c = s.copy;
  const uint32_t w = c.dispDstWidth ? c.dispDstWidth : c.dispWidth, lines = c.dispLines;
  // An empty size leaves before m_Xfbs is touched, so no entry without a texture comes into being,
  // and no clear is done either.
  if (!w || !lines || !c.dispWidth || !c.dispHeight) return;
  XfbEntry& e = m_Xfbs[reinterpret_cast<uintptr_t>(dest)];
  // One address can receive pictures of different sizes, so the storage is made again when the
  // size changes, while the texture and frame buffer names are kept.
  if (!e.tex || e.width != w || e.lines != lines) {
    if (!e.tex) {
      glGenTextures(1, &e.tex);
      glGenFramebuffers(1, &e.fbo);
    }
    for (auto& t : m_M.tex) t = t == e.tex ? ~0u : t;
    m_M.tex[m_M.activeUnit < 0 ? 0 : m_M.activeUnit] = ~0u;
    glBindTexture(GL_TEXTURE_2D, e.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, lines, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Present stretches this picture over the window, hence the linear filter, and the edge clamp
    // keeps the opposite border from bleeding in.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    BindDrawFBO(e.fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.tex, 0);
    e.width = w;
    e.lines = lines;
  }
  // From here on the GPU picture counts and not the bytes at dest, so ReadXFB and Present will not
  // upload old memory over it.
  e.memoryAuthoritative = false;
  if (Ctx().drawsDiscarded) {
    // A frame nobody sees: the buffer keeps what it held.
    if (clear) ClearRect(s, c.dispLeft, c.dispTop, c.dispWidth, c.dispHeight);
    return;
  }
  ApplyWaitingClears();
  BindDrawFBO(e.fbo);
  BeginPass(w, lines);
  // The program reads only what the settings use: the lines above and below
  // when the filter weighs them, two source lines a destination line when
  // the copy scales, the power when the gamma is not 1.0.
  float prev = 0.0f, cur = 1.0f, next = 0.0f;
  // The seven weights are in 64ths: the first two go to the line above, the middle three to the
  // line itself, the last two to the line below. Weights 8, 8, 10, 12, 10, 8, 8 give 0.25, 0.5 and
  // 0.25. Without the filter the line counts fully.
  if (c.vfEnable) {
    prev = (c.vfilter[0] + c.vfilter[1]) / 64.0f;
    cur = (c.vfilter[2] + c.vfilter[3] + c.vfilter[4]) / 64.0f;
    next = (c.vfilter[5] + c.vfilter[6]) / 64.0f;
  }
  // The shader raises colours to this power, so the reciprocal of the gamma is passed. Settings
  // other than 1.7 and 2.2 count as 1.0.
  const float gamma = c.dispGamma == GX_GM_1_7 ? 1.0f / 1.7f : (c.dispGamma == GX_GM_2_2 ? 1.0f / 2.2f : 1.0f);
  const bool scale = w != c.dispWidth || lines != c.dispHeight;
  // When both neighbours weigh nothing the one-tap program is enough. It still multiplies by cur,
  // so a filter whose middle weights do not sum to 64 keeps its effect on brightness.
  const GLuint program = CopyDispProgram(prev != 0.0f || next != 0.0f, scale, gamma != 1.0f);
  UseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_Color"), 0);
  glUniform4i(glGetUniformLocation(program, "u_Rect"), c.dispLeft, c.dispTop, c.dispWidth, c.dispHeight);
  glUniform2i(glGetUniformLocation(program, "u_Efb"), static_cast<GLint>(m_EFBWidth), static_cast<GLint>(m_EFBHeight));
  glUniform2f(glGetUniformLocation(program, "u_Dst"), static_cast<float>(w), static_cast<float>(lines));
  glUniform3f(glGetUniformLocation(program, "u_Filter"), prev, cur, next);
  glUniform1f(glGetUniformLocation(program, "u_Gamma"), gamma);
  BindTexture(0, m_EFBColor, 0);
  BindVAO(m_EmptyVAO);
  if (program) glDrawArrays(GL_TRIANGLES, 0, 3);
  if (clear) ClearRect(s, c.dispLeft, c.dispTop, c.dispWidth, c.dispHeight);
}

// ---------------------------------------------------------------------------
// External frame buffers: pictures on the GPU, YUV bytes on request
// ---------------------------------------------------------------------------
GLBackend::XfbEntry* GLBackend::FindXfb(const void* xfb) {
  // Looks up without inserting, so asking about an address that was never a display copy's
  // destination gives null and leaves m_Xfbs unchanged.
  auto it = m_Xfbs.find(reinterpret_cast<uintptr_t>(xfb));
  return it == m_Xfbs.end() ? nullptr : &it->second;
}

// Reads a texture back as tightly packed RGBA, row 0 first, through the shared copy frame buffer.
// Four bytes a pixel always meet GL's default row alignment, so no padding appears between rows.
void GLBackend::ReadTexture(GLuint tex, uint32_t w, uint32_t h, std::vector<uint8_t>& rgba) {
  rgba.resize(static_cast<size_t>(w) * h * 4);
  BindReadFBO(m_CopyFBO);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

namespace {
// Rounds to the nearest integer and clamps before the cast, because converting a float outside the
// range of uint8_t is undefined in C++. 254.6 gives 255 and -3 gives 0.
uint8_t Clamp8(float v) { return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f)); }
}  // namespace

void GLBackend::UploadXfbFromMemory(const void* xfb, XfbEntry& e) {
  // The CPU wrote the buffer: its YUV bytes (Y0 Cb Y1 Cr, studio range) are
  // the picture.
  const uint8_t* src = static_cast<const uint8_t*>(xfb);
  const uint32_t stride = ((e.width + 15) & ~15u) * 2;
  m_Scratch.resize(static_cast<size_t>(e.width) * e.lines * 4);
  for (uint32_t y = 0; y < e.lines; ++y) {
    for (uint32_t x = 0; x < e.width; ++x) {
      // Two neighbouring pixels share four bytes: one luma each and a common Cb and Cr. Pixel 5
      // uses the group at byte 8 of its line and takes its luma from pair[2].
      const uint8_t* pair = src + static_cast<size_t>(y) * stride + (x & ~1u) * 2;
      // Studio range runs from 16 to 235 and is stretched to the full range: luma 16 gives 0, and
      // 235 gives 254.9, rounded to 255. Chroma is centred on 128.
      const float Y = 1.164f * (pair[(x & 1) ? 2 : 0] - 16.0f), cb = pair[1] - 128.0f, cr = pair[3] - 128.0f;
      uint8_t* o = &m_Scratch[(static_cast<size_t>(y) * e.width + x) * 4];
      o[0] = Clamp8(Y + 1.596f * cr);
      o[1] = Clamp8(Y - 0.392f * cb - 0.813f * cr);
      o[2] = Clamp8(Y + 2.017f * cb);
      o[3] = 255;
    }
  }
  m_M.tex[m_M.activeUnit < 0 ? 0 : m_M.activeUnit] = ~0u;
  glBindTexture(GL_TEXTURE_2D, e.tex);
  // This replaces the contents only, so the texture must already have the size e.width by e.lines,
  // which CopyDisplay gave it.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, e.width, e.lines, GL_RGBA, GL_UNSIGNED_BYTE, m_Scratch.data());
  e.memoryAuthoritative = false;
}

// Writes the GPU picture back to the buffer as YUV, the reverse of UploadXfbFromMemory. The memory
// at xfb must hold every line at its padded width, two bytes a pixel.
void GLBackend::SyncXFBMemory(const void* xfb) {
  XfbEntry* e = FindXfb(xfb);
  // When the CPU wrote last its bytes are the newer picture, and writing the GPU's version would
  // destroy them.
  if (!e || e->memoryAuthoritative) return;
  std::vector<uint8_t> rgba;
  ReadTexture(e->tex, e->width, e->lines, rgba);
  uint8_t* dst = static_cast<uint8_t*>(const_cast<void*>(xfb));
  const uint32_t padded = (e->width + 15) & ~15u;
  // The luma weights sum to 219, so black gives 16 and white 235. The chroma weights each sum to
  // 0, so any grey gives 128.
  auto Y = [](const uint8_t* p) { return 16.0f + (65.481f * p[0] + 128.553f * p[1] + 24.966f * p[2]) / 255.0f; };
  auto Cb = [](const uint8_t* p) { return 128.0f + (-37.797f * p[0] - 74.203f * p[1] + 112.0f * p[2]) / 255.0f; };
  auto Cr = [](const uint8_t* p) { return 128.0f + (112.0f * p[0] - 93.786f * p[1] - 18.214f * p[2]) / 255.0f; };
  static const uint8_t black[4] = {0, 0, 0, 255};
  for (uint32_t y = 0; y < e->lines; ++y) {
    uint8_t* row = dst + static_cast<size_t>(y) * padded * 2;
    for (uint32_t x = 0; x < padded; x += 2) {
      // Columns in the padding are written as black. With an odd width the last pixel is its own
      // partner: at width 5, x = 4 uses the same pixel for p0 and p1, so its chroma is not mixed
      // with black.
      const uint8_t* p0 = x < e->width ? &rgba[(static_cast<size_t>(y) * e->width + x) * 4] : black;
      const uint8_t* p1 = x + 1 < e->width ? &rgba[(static_cast<size_t>(y) * e->width + x + 1) * 4] : p0;
      row[x * 2] = Clamp8(Y(p0));
      // The pair stores one chroma sample, so the values of both pixels are averaged.
      row[x * 2 + 1] = Clamp8((Cb(p0) + Cb(p1)) * 0.5f);
      row[x * 2 + 2] = Clamp8(Y(p1));
      row[x * 2 + 3] = Clamp8((Cr(p0) + Cr(p1)) * 0.5f);
    }
  }
}

// Gives the picture as it would be shown, with the display gamma in tenths applied on the CPU. It
// returns false and leaves the outputs alone when no display copy went to this address. A newer
// picture in memory is uploaded first, so both sources take the same path.
bool GLBackend::ReadXFB(const void* xfb, uint32_t gammaTenths, std::vector<uint8_t>& rgba, uint32_t& width,
                        uint32_t& height) {
  XfbEntry* e = FindXfb(xfb);
  if (!e) return false;
  if (e->memoryAuthoritative) UploadXfbFromMemory(xfb, *e);
  ReadTexture(e->tex, e->width, e->lines, rgba);
  width = e->width;
  height = e->lines;
  if (gammaTenths != 10) {
    uint8_t lut[256];
    // A gamma of 22 tenths gives the exponent 0.4545, which lifts 128 to 186. The std::max keeps a
    // setting of 0 from dividing by zero. The table saves a power for every byte.
    const double exponent = 10.0 / std::max<uint32_t>(1, gammaTenths);
    for (int v = 0; v < 256; ++v) lut[v] = Clamp8(static_cast<float>(255.0 * std::pow(v / 255.0, exponent)));
    // Every fourth byte is alpha and stays linear.
    for (size_t i = 0; i < rgba.size(); ++i)
      if ((i & 3) != 3) rgba[i] = lut[rgba[i]];
  }
  return true;
}

void GLBackend::PumpEvents() {
  if (m_Context->IsWindow()) m_Context->PumpEvents();
}

// Shows one frame in the window. With black set, or with an address that has no picture, the
// window is only cleared. Without a window nothing happens at all.
void GLBackend::Present(const void* xfb, bool black, uint32_t gammaTenths) {
  if (!m_Context->IsWindow()) return;
  m_Context->PumpEvents();
  int dw = 0, dh = 0;
  m_Context->DrawableSize(dw, dh);
  BindDrawFBO(0);
  // glClear obeys the scissor and the colour mask, so leftovers from the last draw would limit the
  // clear of the bars.
  SetScissor(false, 0, 0, 0, 0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  m_M.colorMask = -1;
  SetViewport(0, 0, dw, dh);
  XfbEntry* e = black ? nullptr : FindXfb(xfb);
  // The picture fills the window at the console's aspect setting,
  // letterboxed: the window is cleared to black unless the picture covers
  // all of it (a clear of the whole window is a fifth of a window frame's
  // cost on a software renderer).
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (e && dw > 0 && dh > 0) HostVIFitPicture(dw, dh, x, y, w, h);
  // A 1920x1080 window with a picture 1440 wide at x = 240 has bars and is cleared. A window
  // without area, or a missing picture, also takes this way and leaves the drawing below out.
  if (!e || x > 0 || y > 0 || x + w < dw || y + h < dh) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (e && dw > 0 && dh > 0) {
    // A CPU write since the last upload is taken over only now, so many small writes to the buffer
    // cost one conversion.
    if (e->memoryAuthoritative) UploadXfbFromMemory(xfb, *e);
    SetViewport(x, y, w, h);
    SetBlend(0, 0, 0, 0);
    SetDepth(false, m_M.depthFunc ? m_M.depthFunc : GL_LEQUAL, m_M.depthMask == 1);
    SetCull(0);
    const GLuint program = gammaTenths == 10 ? m_PresentPlainProgram : m_PresentProgram;
    UseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_Color"), 0);
    // The plain program has no u_Gamma in its active code, so only the other one is given it.
    if (program == m_PresentProgram)
      glUniform1f(glGetUniformLocation(program, "u_Gamma"), 10.0f / std::max<uint32_t>(1, gammaTenths));
    BindTexture(0, e->tex, 0);
    BindVAO(m_EmptyVAO);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  m_Context->SwapBuffers();
}

}  // namespace gx

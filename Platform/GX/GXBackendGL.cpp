// The OpenGL 3.3 core back end: start-up, programs and uniforms, the state
// mirror, and draws.  Copies, textures and presentation are in
// GXBackendGLCopy.cpp.
#include "GXBackendGL.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "Platform/HostReport.h"
#include "Platform/Settings.h"

namespace gx {

namespace {

// Uniform slots of a generated program (indices into Program::loc).
enum Loc : int {
  // The order must match kLocNames entry for entry, since ProgramFor fills Program::loc[i] from
  // kLocNames[i]. A new uniform goes into both at the same place, before kLocCount.
  kLocProj, kLocPosMtx, kLocNrmMtx, kLocTexMtx, kLocPostMtx, kLocLightPos, kLocLightDir, kLocLightColor,
  kLocLightA, kLocLightK, kLocAmb, kLocMat, kLocKonst, kLocReg, kLocAlphaRef, kLocFog, kLocFogColor,
  kLocIndMtx, kLocTexSize, kLocZBias, kLocViewport, kLocLine, kLocTex, kLocCount
};
// Too many names would not compile, but a missing one would leave a null pointer at the end that
// glGetUniformLocation would then be given.
const char* const kLocNames[kLocCount] = {
    uniforms::kProj,      uniforms::kPosMtx,   uniforms::kNrmMtx,  uniforms::kTexMtx,     uniforms::kPostMtx,
    uniforms::kLightPos,  uniforms::kLightDir, uniforms::kLightColor, uniforms::kLightA,  uniforms::kLightK,
    uniforms::kAmb,       uniforms::kMat,      uniforms::kKonst,   uniforms::kReg,        uniforms::kAlphaRef,
    uniforms::kFog,       uniforms::kFogColor, uniforms::kIndMtx,  uniforms::kTexSize,    uniforms::kZBias,
    uniforms::kViewport,  uniforms::kLine,     uniforms::kTex};
static_assert(kLocCount <= 24, "Program::loc holds every uniform");

// Indexed by the GX comparison number; the mask keeps an out-of-range value inside the table.
GLenum CompareFunc(uint8_t c) {
  static const GLenum k[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return k[c & 7];
}

// Blend factors: the colour factors read the other side's colour (as a
// source factor the destination's, as a destination factor the source's).
GLenum BlendFactor(uint8_t f, bool source) {
  // The table holds the meanings for the destination side, where numbers 2 and 3 read the source
  // colour. The two tests below replace them when the factor is for the source side; the alpha
  // factors mean the same on both sides.
  static const GLenum k[8] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                              GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
  if (source && f == GX_BL_DSTCLR) return GL_DST_COLOR;
  if (source && f == GX_BL_INVDSTCLR) return GL_ONE_MINUS_DST_COLOR;
  return k[f & 7];
}
// The GX operation number is the index, so the order of the table must not change.
GLenum LogicOp(uint8_t o) {
  static const GLenum k[16] = {GL_CLEAR,        GL_AND,  GL_AND_REVERSE, GL_COPY,  GL_AND_INVERTED, GL_NOOP,
                               GL_XOR,          GL_OR,   GL_NOR,         GL_EQUIV, GL_INVERT,       GL_OR_REVERSE,
                               GL_COPY_INVERTED, GL_OR_INVERTED, GL_NAND, GL_SET};
  return k[o & 15];
}

// Returns false after reporting the driver's log, cut to the buffer's size. The shader object
// stays the caller's to delete in either case.
bool CompileShader(GLuint shader, const char* src, const char* what) {
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    HostReport("GX: %s shader does not compile: %s", what, log);
  }
  return ok != 0;
}

// One triangle that covers the viewport, made from gl_VertexID without any vertex buffer: ids 0, 1
// and 2 give p = (0,0), (2,0), (0,2), hence positions (-1,-1), (3,-1), (-1,3). Inside the viewport
// v_Uv runs from 0 to 1. Core profile still needs a vertex array bound, which is what m_EmptyVAO
// is for.
const char* kFullScreenVS = R"(#version 330 core
out vec2 v_Uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_Uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

}  // namespace

// Programs of the copy unit and the presentation (texture-copy formats by
// number in CopyTexFS; see GXBackendGLCopy.cpp).
extern const char* const kCopyTexFS;
extern const char* const kCopyDispFS;
extern const char* const kPresentGammaFS;
extern const char* const kPresentPlainFS;
extern const char* const kPresentFS;

// Only takes ownership of the context. No GL object exists until Start has run, and the back end
// is usable only if that returned true.
GLBackend::GLBackend(std::unique_ptr<GLContext> context) : m_Context(std::move(context)) {}

// Also runs after a failed Start: GL ignores the name 0 in its delete calls, so programs that did
// not link need no test. The context is made current first so that the names are deleted in the
// right one, and it outlives this body because members are destroyed afterwards.
GLBackend::~GLBackend() {
  if (!m_Context) return;
  m_Context->MakeCurrent();
  for (auto& p : m_Programs) glDeleteProgram(p.second.id);
  for (auto& t : m_Textures) glDeleteTextures(1, &t.second.tex);
  for (auto& s : m_Samplers) glDeleteSamplers(1, &s.second);
  for (auto& x : m_Xfbs) {
    glDeleteTextures(1, &x.second.tex);
    glDeleteFramebuffers(1, &x.second.fbo);
  }
  for (auto& v : m_VAOs) glDeleteVertexArrays(1, &v.second);
  GLuint buffers[2] = {m_VBO, m_EBO};
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &m_EmptyVAO);
  GLuint textures[3] = {m_EFBColor, m_EFBDepth, m_NoTexture};
  glDeleteTextures(3, textures);
  GLuint fbos[2] = {m_EFB, m_CopyFBO};
  glDeleteFramebuffers(2, fbos);
  for (auto& p : m_CopyPrograms) glDeleteProgram(p.second);
  glDeleteProgram(m_PresentProgram);
  glDeleteProgram(m_PresentPlainProgram);
  glFinish();
}

GLuint GLBackend::Link(const char* vs, const char* gs, const char* fs, const char* what) {
  GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER), g = 0;
  // Stops at the first stage that fails, so one report is made for each failed link. The geometry
  // stage is optional: null or an empty string leaves it out and g stays 0.
  bool ok = CompileShader(v, vs, what) && CompileShader(f, fs, what);
  if (ok && gs && *gs) {
    g = glCreateShader(GL_GEOMETRY_SHADER);
    ok = CompileShader(g, gs, what);
  }
  GLuint p = 0;
  if (ok) {
    p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    if (g) glAttachShader(p, g);
    glLinkProgram(p);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[2048];
      glGetProgramInfoLog(p, sizeof log, nullptr, log);
      HostReport("GX: %s program does not link: %s", what, log);
      glDeleteProgram(p);
      p = 0;
    }
  }
  // A shader attached to a program is only marked for deletion here and lives on until the program
  // goes, so this is right after success and failure alike.
  glDeleteShader(v);
  glDeleteShader(f);
  if (g) glDeleteShader(g);
  return p;
}

// The key alone decides which program is returned, so two different pairs of defines and body must
// never share one. A failed link is cached as 0 as well, and is neither retried nor reported
// again.
GLuint GLBackend::CopyProgram(uint32_t key, const char* defines, const char* body, const char* what) {
  auto it = m_CopyPrograms.find(key);
  if (it != m_CopyPrograms.end()) return it->second;
  // GLSL wants #version before anything else but comments and blanks, so the defines are placed
  // after it and the body must not bring its own.
  const GLuint p = Link(kFullScreenVS, nullptr, (std::string("#version 330 core\n") + defines + body).c_str(), what);
  m_CopyPrograms.emplace(key, p);
  return p;
}

// Creates the objects that live as long as the back end. The frame buffer is not among them:
// ConfigureEFB makes it. False means that a needed program did not link or that GL recorded an
// error on the way.
bool GLBackend::Start() {
  m_Context->MakeCurrent();
  // Rows are packed without padding. With GL's default alignment of 4, a row of 3 one-byte pixels
  // would be taken to occupy 4 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const GLubyte* renderer = glGetString(GL_RENDERER);
  m_Renderer = renderer ? reinterpret_cast<const char*>(renderer) : "";
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  // A core profile lists its extensions one at a time; the single-string query is not available
  // there. Without either extension m_MaxAniso keeps its initial value.
  for (GLint i = 0; i < n; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
    if (e && (std::strcmp(e, "GL_EXT_texture_filter_anisotropic") == 0 ||
              std::strcmp(e, "GL_ARB_texture_filter_anisotropic") == 0)) {
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_MaxAniso);
    }
  }
  // Takes a pending error off, so that the test at the end of this function concerns the calls
  // that follow.
  glGetError();
  glGenBuffers(1, &m_VBO);
  glGenBuffers(1, &m_EBO);
  // Starting sizes of 4 MiB for vertices and 1 MiB for indices; Draw doubles them when a single
  // draw needs more.
  m_VBOSize = 4 << 20;
  m_EBOSize = 1 << 20;
  glBindBuffer(GL_ARRAY_BUFFER, m_VBO);
  glBufferData(GL_ARRAY_BUFFER, m_VBOSize, nullptr, GL_STREAM_DRAW);
  glGenVertexArrays(1, &m_EmptyVAO);
  BindVAO(m_EmptyVAO);
  // The index buffer binding belongs to the vertex array, so one has to be bound before this call.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_EBO);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_EBOSize, nullptr, GL_STREAM_DRAW);
  glGenFramebuffers(1, &m_CopyFBO);
  // The texture bound for maps with no (valid) texture: transparent black.
  glGenTextures(1, &m_NoTexture);
  glBindTexture(GL_TEXTURE_2D, m_NoTexture);
  const uint8_t none[4] = {0, 0, 0, 0};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, none);
  // Only level 0 exists. With GL's default maximum level a mipmapping filter would find the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // ~0u marks a unit's binding as unknown, so that the next BindTexture on it really binds.
  for (auto& t : m_M.tex) t = ~0u;  // bound behind the mirror's back
  for (auto& t : m_MapTex) t = m_NoTexture;
  // The copies every frame makes, linked now so that a renderer that cannot
  // make them fails the start: a colour texture copy and the display copy.
  const GLuint colourCopy = CopyTexProgram(GX_TF_RGBA8, false), displayCopy = CopyDispProgram(false, false, false);
  m_PresentProgram = Link(kFullScreenVS, nullptr, (std::string(kPresentGammaFS) + kPresentFS).c_str(), "presentation");
  m_PresentPlainProgram =
      Link(kFullScreenVS, nullptr, (std::string(kPresentPlainFS) + kPresentFS).c_str(), "presentation without gamma");
  // Lets the shader set the size of points through gl_PointSize.
  glEnable(GL_PROGRAM_POINT_SIZE);
  glFrontFace(GL_CCW);  // clockwise on screen, with the picture stored top-down
  return colourCopy && displayCopy && m_PresentProgram && m_PresentPlainProgram &&
         glGetError() == GL_NO_ERROR;
}

// A call with the size already in use returns early and keeps the picture; a new size discards it
// and starts again with a cleared buffer. Zero selects 640 or 480 for that dimension.
void GLBackend::ConfigureEFB(uint32_t width, uint32_t height) {
  width = width ? width : 640;
  height = height ? height : 480;
  if (m_EFB && width == m_EFBWidth && height == m_EFBHeight) return;
  m_Context->MakeCurrent();
  // The names are made once and only their storage is replaced later, so a resize leaves the names
  // themselves valid.
  if (!m_EFB) {
    glGenFramebuffers(1, &m_EFB);
    glGenTextures(1, &m_EFBColor);
    glGenTextures(1, &m_EFBDepth);
  }
  m_EFBWidth = width;
  m_EFBHeight = height;
  // The textures below are bound directly, so the mirror's entry for unit 0 is made unknown. The
  // unit is also selected directly, since the mirror may not yet know which one is active.
  m_M.tex[0] = ~0u;
  glActiveTexture(GL_TEXTURE0);
  m_M.activeUnit = 0;
  glBindTexture(GL_TEXTURE_2D, m_EFBColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, m_EFBDepth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Sampling the depth texture then returns the stored depth and not the result of a comparison.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Forces a real bind even when the mirror already holds this name.
  m_M.drawFbo = ~0u;
  BindDrawFBO(m_EFB);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_EFBColor, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_EFBDepth, 0);
  // An incomplete buffer is reported but does not stop the set-up.
  if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    HostReport("GX: the embedded frame buffer (%ux%u) is incomplete", width, height);
  // A new frame buffer starts black (alpha 255, which is never written) at
  // the farthest depth.
  SetScissor(false, 0, 0, 0, 0);
  SetColorMask(true);
  // SetColorMask leaves alpha masked, and glClear obeys the masks, so alpha is opened directly for
  // this one clear to store 255.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // glClear writes depth only while the depth mask is on. The test and function stay as the mirror
  // has them; a function of 0 means none has been set yet, and GL_LEQUAL stands in.
  SetDepth(m_M.depthTest == 1, m_M.depthFunc ? m_M.depthFunc : GL_LEQUAL, true);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m_WaitingClears.clear();  // they were the old buffer's
  // The direct glColorMask above bypassed the mirror. Making the entry unknown lets the next call
  // mask alpha again.
  m_M.colorMask = -1;
  SetColorMask(true);
}

// ---------------------------------------------------------------------------
// State mirror: unchanged state costs nothing
// ---------------------------------------------------------------------------
void GLBackend::UseProgram(GLuint p) {
  // The functions of this section compare with m_M and call GL only on a difference. Code that
  // changes the same state directly must correct m_M too, or a later call will be skipped wrongly.
  if (m_M.program != p) glUseProgram(m_M.program = p);
}
void GLBackend::BindVAO(GLuint v) {
  if (m_M.vao != v) glBindVertexArray(m_M.vao = v);
}
void GLBackend::BindDrawFBO(GLuint f) {
  if (m_M.drawFbo != f) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_M.drawFbo = f);
}
void GLBackend::BindReadFBO(GLuint f) {
  if (m_M.readFbo != f) glBindFramebuffer(GL_READ_FRAMEBUFFER, m_M.readFbo = f);
}

// Modes: 0 off, 1 add, 2 subtract, 3 logic operation. The factors matter only in modes 1 and 2 and
// `logic` only in mode 3, so callers pass 0 for what does not apply.
void GLBackend::SetBlend(int mode, GLenum src, GLenum dst, GLenum logic) {
  if (mode != m_M.blend) {
    if (mode == 1 || mode == 2) {
      glEnable(GL_BLEND);
    } else {
      glDisable(GL_BLEND);
    }
    if (mode == 3) {
      glEnable(GL_COLOR_LOGIC_OP);
    } else {
      glDisable(GL_COLOR_LOGIC_OP);
    }
    // Reverse subtract computes destination minus source, and the stored result is clamped: 200 -
    // 50 gives 150, while 50 - 200 gives 0.
    if (mode == 1 || mode == 2) glBlendEquation(mode == 2 ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD);
    if (m_M.blend == 1 || m_M.blend == 2) m_M.srcF = 0;  // force the factors below
    m_M.blend = mode;
  }
  if ((mode == 1 || mode == 2) && (src != m_M.srcF || dst != m_M.dstF)) {
    // Only the colour factors vary. SetColorMask keeps alpha from being written, so the alpha
    // factors can stay fixed.
    glBlendFuncSeparate(src, dst, GL_ONE, GL_ZERO);
    m_M.srcF = src;
    m_M.dstF = dst;
  }
  if (mode == 3 && logic != m_M.logicOp) glLogicOp(m_M.logicOp = logic);
}

// In GL, depth is written only while the depth test is enabled: with `test` false nothing is
// stored, whatever `mask` says.
void GLBackend::SetDepth(bool test, GLenum func, bool mask) {
  if (int(test) != m_M.depthTest) {
    if (test) {
      glEnable(GL_DEPTH_TEST);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    m_M.depthTest = test;
  }
  if (func != m_M.depthFunc) glDepthFunc(m_M.depthFunc = func);
  if (int(mask) != m_M.depthMask) glDepthMask((m_M.depthMask = mask) ? GL_TRUE : GL_FALSE);
}

// A face of 0 turns culling off. The mirror keeps the last face meanwhile, so turning it on again
// for the same face needs no glCullFace.
void GLBackend::SetCull(GLenum face) {
  int on = face != 0;
  if (on != m_M.cull) {
    if (on) {
      glEnable(GL_CULL_FACE);
    } else {
      glDisable(GL_CULL_FACE);
    }
    m_M.cull = on;
  }
  if (on && face != m_M.cullFace) glCullFace(m_M.cullFace = face);
}

void GLBackend::SetColorMask(bool rgb) {
  // The embedded frame buffer has no alpha: alpha is never written and
  // stays 255.
  if (int(rgb) != m_M.colorMask) {
    m_M.colorMask = rgb;
    glColorMask(rgb, rgb, rgb, GL_FALSE);
  }
}

void GLBackend::SetViewport(GLint x, GLint y, GLint w, GLint h) {
  if (x != m_M.vp[0] || y != m_M.vp[1] || w != m_M.vp[2] || h != m_M.vp[3]) {
    glViewport(x, y, w, h);
    m_M.vp[0] = x, m_M.vp[1] = y, m_M.vp[2] = w, m_M.vp[3] = h;
  }
}

void GLBackend::SetScissor(bool on, GLint x, GLint y, GLint w, GLint h) {
  if (int(on) != m_M.scissorTest) {
    if (on) {
      glEnable(GL_SCISSOR_TEST);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    m_M.scissorTest = on;
  }
  // The rectangle is ignored while the test is off; the mirror keeps the last one GL was given,
  // which still applies when the test comes back on.
  if (on && (x != m_M.sc[0] || y != m_M.sc[1] || w != m_M.sc[2] || h != m_M.sc[3])) {
    glScissor(x, y, w, h);
    m_M.sc[0] = x, m_M.sc[1] = y, m_M.sc[2] = w, m_M.sc[3] = h;
  }
}

void GLBackend::SetDepthRange(float n, float f) {
  if (n != m_M.depthRange[0] || f != m_M.depthRange[1]) {
    glDepthRange(n, f);
    m_M.depthRange[0] = n;
    m_M.depthRange[1] = f;
  }
}

void GLBackend::BindTexture(int unit, GLuint tex, GLuint sampler) {
  if (m_M.tex[unit] != tex) {
    // glBindTexture acts on the active unit, so the unit is selected first, and only when the
    // texture changes. glBindSampler below names its unit itself. Sampler 0 leaves the texture's
    // own parameters in force.
    if (m_M.activeUnit != unit) glActiveTexture(GL_TEXTURE0 + (m_M.activeUnit = unit));
    glBindTexture(GL_TEXTURE_2D, m_M.tex[unit] = tex);
  }
  if (m_M.sampler[unit] != sampler) glBindSampler(unit, m_M.sampler[unit] = sampler);
}

// Translates the GX pixel settings into the mirror's calls. Scissor, viewport and depth range are
// set by Draw itself.
void GLBackend::ApplyPixelState(const State& s, DrawMode mode) {
  switch (s.blendMode) {
    case GX_BM_BLEND:
      SetBlend(1, BlendFactor(s.blendSrc, true), BlendFactor(s.blendDst, false), 0);
      break;
    case GX_BM_SUBTRACT:  // destination − source
      // The GX factors are not used in this mode: both sides are weighted by one.
      SetBlend(2, GL_ONE, GL_ONE, 0);
      break;
    case GX_BM_LOGIC:
      SetBlend(3, 0, 0, LogicOp(s.logicOp));
      break;
    default:
      SetBlend(0, 0, 0, 0);
      break;
  }
  SetDepth(s.zEnable != 0, CompareFunc(s.zFunc), s.zUpdate != 0);
  GLenum cull = 0;
  // Lines and points are drawn with culling off, whatever cullMode says.
  if (mode == DrawMode::Triangles) {
    cull = s.cullMode == GX_CULL_FRONT ? GL_FRONT
           : s.cullMode == GX_CULL_BACK ? GL_BACK
           : s.cullMode == GX_CULL_ALL  ? GL_FRONT_AND_BACK
                                        : 0;
  }
  SetCull(cull);
  SetColorMask(s.colorUpdate != 0);
}

// ---------------------------------------------------------------------------
// Programs
// ---------------------------------------------------------------------------
GLBackend::Program* GLBackend::ProgramFor(const State& s, const DrawCall& d) {
  const uint32_t present = d.layout->present;
  // codeGen stands for the state that shapes the shader text. A change to such state has to change
  // codeGen, or this test would hand back a program made for the old settings.
  if (m_LastProgram && s.codeGen == m_LastCodeGen && m_LastKey.present == present &&
      m_LastKey.mode == static_cast<uint8_t>(d.mode)) {
    return m_LastProgram;
  }
  ProgramKey key;
  MakeProgramKey(s, present, d.mode, key);
  auto it = m_Programs.find(key);
  if (it == m_Programs.end()) {
    // Compiled on first use, on the graphics thread.
    ShaderSources src = GenerateShaders(key);
    Program p;
    p.id = Link(src.vertex.c_str(), src.geometry.c_str(), src.fragment.c_str(), "pipeline");
    // Counts attempts, failed ones included. A failure is stored with ok false, so Draw skips its
    // draws without compiling again.
    ++m_Compiles;
    if (p.id) {
      p.ok = true;
      // A uniform that the program does not use gets location -1, which the glUniform calls
      // ignore; UploadUniforms therefore needs no tests.
      for (int i = 0; i < kLocCount; ++i) p.loc[i] = glGetUniformLocation(p.id, kLocNames[i]);
      UseProgram(p.id);
      // Texture map n is read from unit n for the life of the program. glUniform acts on the
      // program in use, hence UseProgram first.
      const GLint units[8] = {0, 1, 2, 3, 4, 5, 6, 7};
      if (p.loc[kLocTex] >= 0) glUniform1iv(p.loc[kLocTex], 8, units);
    }
    it = m_Programs.emplace(key, p).first;
  }
  m_LastKey = key;
  m_LastProgram = &it->second;
  m_LastCodeGen = s.codeGen;
  return m_LastProgram;
}

namespace {
void Rows(const float m[3][4], float* out) { std::memcpy(out, m, sizeof(float) * 12); }
// Matrix ids go up in steps of three, one for each row: id 6 selects posMtx[2], and GX_TEXMTX0 + 3
// selects texMtx[1]. From GX_IDENTITY on the result is null, and the caller leaves that matrix's
// rows at zero.
const float (*MatrixById(const State& s, uint32_t id))[4] {
  if (id < GX_TEXMTX0) return s.posMtx[id / 3];
  if (id < GX_IDENTITY) return s.texMtx[(id - GX_TEXMTX0) / 3];
  return nullptr;
}
}  // namespace

// Uniform values belong to a program, so each program remembers the generation it last received
// for each group. If the fog went from generation 5 to 7 while another program was in use, this
// one still holds 5 and uploads on its next draw. The program must already be in use when this is
// called.
void GLBackend::UploadUniforms(Program& p, const State& s) {
  // A different codeGen uploads every group. The texture matrices, for example, are packed from
  // the texture generators' settings and not only from the matrices themselves.
  const bool all = p.codeGen != s.codeGen;
  p.codeGen = s.codeGen;
  // Asking also records the group as uploaded, so each group must be asked for once and its values
  // sent whenever the answer is true.
  auto changed = [&](UniformGroup g) {
    if (!all && p.uploaded[g] == s.uniformGen[g]) return false;
    p.uploaded[g] = s.uniformGen[g];
    return true;
  };
  // The state stores rows first; GL_TRUE has GL transpose them.
  if (changed(kUniProjection)) glUniformMatrix4fv(p.loc[kLocProj], 1, GL_TRUE, &s.projection[0][0]);
  if (changed(kUniPosMtx)) {
    // The position matrix goes up as three row vectors, not as a matrix, so it is not transposed.
    // Dividing by 3 turns the matrix id into an index.
    glUniform4fv(p.loc[kLocPosMtx], 3, &s.posMtx[s.currentMtx / 3][0][0]);
    glUniformMatrix3fv(p.loc[kLocNrmMtx], 1, GL_TRUE, &s.nrmMtx[s.currentMtx / 3][0][0]);
  }
  if (changed(kUniTexMtx)) {
    // Room for 8 generators of three rows of four floats. Generator 2 starts at float 24, which is
    // vector 6. Slots without a matrix stay zero.
    float tex[24 * 4] = {}, post[24 * 4] = {};
    for (int i = 0; i < s.numTexGens; ++i) {
      if (auto m = MatrixById(s, s.texGens[i].mtx)) Rows(m, tex + 12 * i);
      if (s.texGens[i].postMtx < GX_PTIDENTITY) Rows(s.postMtx[(s.texGens[i].postMtx - GX_PTTEXMTX0) / 3], post + 12 * i);
    }
    glUniform4fv(p.loc[kLocTexMtx], 24, tex);
    glUniform4fv(p.loc[kLocPostMtx], 24, post);
  }
  if (changed(kUniLights)) {
    float pos[24], dir[24], color[32], a[32], k[24];
    for (int i = 0; i < kMaxLights; ++i) {
      const GXLightObj& l = s.lights[i];
      for (int c = 0; c < 3; ++c) {
        pos[3 * i + c] = l.pos[c];
        dir[3 * i + c] = l.dir[c];
        a[4 * i + c] = l.a[c];
        k[3 * i + c] = l.k[c];
      }
      // The cutoff cosine travels in the fourth component beside the three angle coefficients. The
      // arrays and the counts of 8 below assume that kMaxLights is 8.
      a[4 * i + 3] = l.cutoffCos;
      color[4 * i] = l.color.r / 255.0f;
      color[4 * i + 1] = l.color.g / 255.0f;
      color[4 * i + 2] = l.color.b / 255.0f;
      color[4 * i + 3] = l.color.a / 255.0f;
    }
    glUniform3fv(p.loc[kLocLightPos], 8, pos);
    glUniform3fv(p.loc[kLocLightDir], 8, dir);
    glUniform4fv(p.loc[kLocLightColor], 8, color);
    glUniform4fv(p.loc[kLocLightA], 8, a);
    glUniform3fv(p.loc[kLocLightK], 8, k);
  }
  if (changed(kUniChanColors)) {
    float amb[8], mat[8];
    for (int c = 0; c < 2; ++c) {
      const GXColor& A = s.ambColor[c];
      const GXColor& M = s.matColor[c];
      amb[4 * c] = A.r / 255.0f, amb[4 * c + 1] = A.g / 255.0f, amb[4 * c + 2] = A.b / 255.0f, amb[4 * c + 3] = A.a / 255.0f;
      mat[4 * c] = M.r / 255.0f, mat[4 * c + 1] = M.g / 255.0f, mat[4 * c + 2] = M.b / 255.0f, mat[4 * c + 3] = M.a / 255.0f;
    }
    glUniform4fv(p.loc[kLocAmb], 2, amb);
    glUniform4fv(p.loc[kLocMat], 2, mat);
  }
  if (changed(kUniTevColors)) {
    // Unlike the channel colours above, these are sent in the units the state holds, without
    // division by 255.
    float konst[16], reg[16];
    for (int i = 0; i < 4; ++i) {
      konst[4 * i] = s.konst[i].r, konst[4 * i + 1] = s.konst[i].g, konst[4 * i + 2] = s.konst[i].b,
      konst[4 * i + 3] = s.konst[i].a;
      reg[4 * i] = s.tevRegs[i].r, reg[4 * i + 1] = s.tevRegs[i].g, reg[4 * i + 2] = s.tevRegs[i].b,
      reg[4 * i + 3] = s.tevRegs[i].a;
    }
    glUniform4fv(p.loc[kLocKonst], 4, konst);
    glUniform4fv(p.loc[kLocReg], 4, reg);
  }
  if (changed(kUniAlphaRef)) glUniform2f(p.loc[kLocAlphaRef], s.alphaRef0, s.alphaRef1);
  if (changed(kUniFog)) {
    glUniform4f(p.loc[kLocFog], s.fog.start, s.fog.end, s.fog.nearz, s.fog.farz);
    glUniform3f(p.loc[kLocFogColor], s.fog.color.r, s.fog.color.g, s.fog.color.b);
  }
  if (changed(kUniIndMtx)) {
    float ind[24], size[16];
    for (int m = 0; m < kMaxIndMtx; ++m) {
      const IndMtx& M = s.indMtx[m];
      float* r = ind + 8 * m;
      // Each matrix takes two vectors; the fourth component of the first carries the scale
      // exponent. The six vectors sent below assume three matrices.
      r[0] = M.m[0][0], r[1] = M.m[0][1], r[2] = M.m[0][2], r[3] = M.scaleExp;
      r[4] = M.m[1][0], r[5] = M.m[1][1], r[6] = M.m[1][2], r[7] = 0;
    }
    for (int t = 0; t < kMaxTexMaps; ++t) {
      const TexBinding& b = s.texMaps[t];
      // A map without a valid texture reports size 1 by 1, never zero. The sizes are sent with
      // this group, so a texture of another size must advance the group's generation as well.
      size[2 * t] = b.bound && b.obj.valid ? b.obj.width : 1.0f;
      size[2 * t + 1] = b.bound && b.obj.valid ? b.obj.height : 1.0f;
    }
    glUniform4fv(p.loc[kLocIndMtx], 6, ind);
    glUniform2fv(p.loc[kLocTexSize], 8, size);
  }
  if (changed(kUniZTex)) glUniform1f(p.loc[kLocZBias], static_cast<float>(s.zTexBias));
  if (changed(kUniViewport)) {
    const Viewport& v = s.viewport;
    // Rounds to the nearest whole pixel and keeps at least one, with the same formula as Draw, so
    // shader and viewport agree: 639.5 gives 640.
    const float w = std::max(1.0f, std::floor(std::fabs(v.width) + 0.5f));
    const float h = std::max(1.0f, std::floor(std::fabs(v.height) + 0.5f));
    // Sub-pixel viewport origins (the field jitter) shift the picture in
    // normalised device coordinates.
    const float fx = v.left - std::floor(v.left), fy = v.top - std::floor(v.top);
    // Normalised coordinates span 2 over the viewport, so one pixel is 2 / h. A top of 0.5 at
    // height 480 shifts by 2 * 0.5 / 480, half a pixel; Draw passes the whole-pixel part to
    // glViewport.
    glUniform4f(p.loc[kLocViewport], w, h, 2.0f * fx / w, 2.0f * fy / h);
    // Line width and point size are held in sixths of a pixel: 12 gives 2.0. They share the
    // viewport's group and must advance its generation when they change.
    glUniform2f(p.loc[kLocLine], s.lineWidth / 6.0f, s.pointSize / 6.0f);
  }
}

// Cached by the set of present attributes alone, so layouts with the same set must also have the
// same offsets and stride.
GLuint GLBackend::VAOFor(const VertexLayout& l) {
  auto it = m_VAOs.find(l.present);
  if (it != m_VAOs.end()) return it->second;
  GLuint vao;
  glGenVertexArrays(1, &vao);
  BindVAO(vao);
  // glVertexAttribPointer records the buffer bound at this moment, and the vertex array records
  // the index buffer. Both keep their names when Draw enlarges them, so cached arrays remain
  // valid.
  glBindBuffer(GL_ARRAY_BUFFER, m_VBO);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_EBO);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!(l.present & (1u << slot))) continue;
    const void* off = reinterpret_cast<const void*>(static_cast<uintptr_t>(l.offset[slot]));
    glEnableVertexAttribArray(slot);
    if (slot == kSlotClr0 || slot == kSlotClr1) {
      // Colours are four bytes that GL scales from 0-255 to 0-1. Texture coordinates are two
      // floats, the remaining slots three.
      glVertexAttribPointer(slot, 4, GL_UNSIGNED_BYTE, GL_TRUE, l.stride, off);
    } else {
      glVertexAttribPointer(slot, slot >= kSlotTex0 ? 2 : 3, GL_FLOAT, GL_FALSE, l.stride, off);
    }
  }
  m_VAOs.emplace(l.present, vao);
  return vao;
}

// ---------------------------------------------------------------------------
// Draws
// ---------------------------------------------------------------------------
void GLBackend::Draw(const DrawCall& d) {
  const State& s = *d.state;
  const VertexLayout& l = *d.layout;
  // A stride of 0 must not get past here: the offset arithmetic below divides by it.
  if (!d.indexCount || !l.stride) return;
  // Postponed clears have to reach the buffer before this draw, and they run before the state
  // below is set so that they cannot disturb it.
  ApplyWaitingClears();
  Program* p = ProgramFor(s, d);
  if (!p || !p->ok) return;
  UseProgram(p->id);
  UploadUniforms(*p, s);
  for (int map = 0; map < kMaxTexMaps; ++map) BindTexture(map, m_MapTex[map], m_MapSampler[map]);
  ApplyPixelState(s, d.mode);
  BindDrawFBO(m_EFB);
  const Viewport& v = s.viewport;
  // The size is made positive and at least one, since GL refuses a negative viewport. The origin
  // is rounded down, and the fraction goes to the shader through UploadUniforms.
  SetViewport(static_cast<GLint>(std::floor(v.left)), static_cast<GLint>(std::floor(v.top)),
              static_cast<GLint>(std::max(1.0f, std::floor(std::fabs(v.width) + 0.5f))),
              static_cast<GLint>(std::max(1.0f, std::floor(std::fabs(v.height) + 0.5f))));
  SetDepthRange(v.nearz, v.farz);
  const Scissor& sc = s.scissor;
  // The unsigned values are limited before they become signed, so a huge one cannot turn negative.
  // An origin beyond the buffer ends at its edge and nothing is drawn.
  SetScissor(true, static_cast<GLint>(std::min(sc.left, m_EFBWidth)), static_cast<GLint>(std::min(sc.top, m_EFBHeight)),
             static_cast<GLint>(std::min(sc.width, 4096u)), static_cast<GLint>(std::min(sc.height, 4096u)));

  // Vertices and indices go into streaming buffers; vertices start on a
  // multiple of the stride so that a base vertex can address them.
  BindVAO(VAOFor(l));
  const GLsizeiptr vbytes = static_cast<GLsizeiptr>(d.vertexCount) * l.stride;
  const GLsizeiptr ibytes = static_cast<GLsizeiptr>(d.indexCount) * 4;
  // Rounds up to a multiple of the stride: offset 100 with stride 24 gives 123 / 24 * 24 = 120,
  // which is base vertex 5.
  GLsizeiptr voff = (m_VBOOffset + l.stride - 1) / l.stride * l.stride;
  if (voff + vbytes > m_VBOSize) {
    while (m_VBOSize < vbytes) m_VBOSize *= 2;
    // New storage under the same name: draws already queued keep the old bytes, and writing
    // restarts at 0. The call reaches m_VBO because that buffer stays bound to GL_ARRAY_BUFFER
    // between draws.
    glBufferData(GL_ARRAY_BUFFER, m_VBOSize, nullptr, GL_STREAM_DRAW);
    voff = 0;
  }
  glBufferSubData(GL_ARRAY_BUFFER, voff, vbytes, d.vertices);
  m_VBOOffset = voff + vbytes;
  GLsizeiptr ioff = m_EBOOffset;
  if (ioff + ibytes > m_EBOSize) {
    while (m_EBOSize < ibytes) m_EBOSize *= 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, m_EBOSize, nullptr, GL_STREAM_DRAW);
    ioff = 0;
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, ioff, ibytes, d.indices);
  // The next draw continues behind this one, so bytes that the GPU may still be reading are not
  // overwritten.
  m_EBOOffset = ioff + ibytes;
  const GLenum mode = d.mode == DrawMode::Lines ? GL_LINES : (d.mode == DrawMode::Points ? GL_POINTS : GL_TRIANGLES);
  // The base vertex is added to every index, so the caller's indices can count from 0 for each
  // draw.
  glDrawElementsBaseVertex(mode, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(ioff)),
                           static_cast<GLint>(voff / l.stride));
}

uint32_t GLBackend::PeekARGB(uint32_t x, uint32_t y) {
  if (x >= m_EFBWidth || y >= m_EFBHeight) return 0;
  ApplyWaitingClears();
  uint8_t p[4] = {0, 0, 0, 0};
  BindReadFBO(m_EFB);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  // Packed as ARGB with alpha forced to 255: red 16, green 32, blue 48 gives 0xFF102030. A
  // position outside the buffer has already returned 0.
  return 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

uint32_t GLBackend::PeekZ(uint32_t x, uint32_t y) {
  if (x >= m_EFBWidth || y >= m_EFBHeight) return 0;
  ApplyWaitingClears();
  uint32_t z = 0;
  BindReadFBO(m_EFB);
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &z);
  // GL scales depth to the full 32 bits; the upper 24 are the result, so the farthest depth reads
  // as 0xFFFFFF.
  return z >> 8;
}

// The rectangle must lie wholly inside the buffer, or nothing is read. The caller provides 4 * w *
// h bytes, filled from row y onwards.
bool GLBackend::ReadEFB(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t* rgba) {
  if (x + w > m_EFBWidth || y + h > m_EFBHeight || w == 0 || h == 0) return false;
  ApplyWaitingClears();
  BindReadFBO(m_EFB);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  for (uint32_t i = 0; i < w * h; ++i) rgba[4 * i + 3] = 255;
  return true;
}

bool GLBackend::ReadEFBDepth(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t* depth) {
  if (x + w > m_EFBWidth || y + h > m_EFBHeight || w == 0 || h == 0) return false;
  ApplyWaitingClears();
  BindReadFBO(m_EFB);
  glReadPixels(x, y, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth);
  // The same reduction to 24 bits as in PeekZ, done in place in the caller's w * h values.
  for (uint32_t i = 0; i < w * h; ++i) depth[i] >>= 8;
  return true;
}

// Hands the queued commands to the driver without waiting for them to finish.
void GLBackend::DrawDone() { glFlush(); }

// Leaves its quads in the embedded frame buffer and draws under whatever blend, depth and viewport
// state is current.
double GLBackend::PlainGLQuadsSeconds(uint32_t quads) {
  static const char* kVS = R"(#version 330 core
layout(location = 0) in vec3 a_Pos;
layout(location = 4) in vec4 a_Clr;
uniform mat4 u_Proj;
out vec4 v_Clr;
void main() { v_Clr = a_Clr; gl_Position = u_Proj * vec4(a_Pos, 1.0); }
)";
  static const char* kFS = R"(#version 330 core
in vec4 v_Clr;
out vec4 o_Color;
void main() { o_Color = v_Clr; }
)";
  GLuint program = Link(kVS, nullptr, kFS, "benchmark");
  if (!program) return -1.0;
  struct Vertex {
    float x, y, z;
    uint8_t rgba[4];
  };
  GLuint vao, vbo;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  BindVAO(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, 1 << 20, nullptr, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(12));
  UseProgram(program);
  // Written in rows, hence GL_TRUE at the upload: x from 0 to 640 becomes -1 to 1, and y from 0 to
  // 480 becomes 1 to -1.
  const float proj[16] = {2.0f / 640, 0, 0, -1, 0, -2.0f / 480, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
  glUniformMatrix4fv(glGetUniformLocation(program, "u_Proj"), 1, GL_TRUE, proj);
  BindDrawFBO(m_EFB);
  // Waiting here and again after the loop keeps earlier work out of the measured time and includes
  // the drawing itself, not just its submission.
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  GLintptr offset = 0;
  for (uint32_t q = 0; q < quads; ++q) {
    // Tiles of 16 pixels in 40 columns and 30 rows fill 640 by 480 and then start over: q = 1241
    // lands at x = 16, y = 16.
    const float x = static_cast<float>(q % 40) * 16, y = static_cast<float>((q / 40) % 30) * 16;
    const Vertex v[4] = {{x, y, 0, {255, 0, 0, 255}},
                         {x + 16, y, 0, {0, 255, 0, 255}},
                         {x + 16, y + 16, 0, {0, 0, 255, 255}},
                         {x, y + 16, 0, {255, 255, 255, 255}}};
    // A quad takes 64 bytes, so the buffer is replaced after 16384 of them.
    if (offset + static_cast<GLintptr>(sizeof v) > (1 << 20)) {
      glBufferData(GL_ARRAY_BUFFER, 1 << 20, nullptr, GL_STREAM_DRAW);
      offset = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, offset, sizeof v, v);
    glDrawArrays(GL_TRIANGLE_FAN, static_cast<GLint>(offset / sizeof(Vertex)), 4);
    offset += sizeof v;
  }
  glFinish();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Draw uploads through this binding without setting it, so it has to be put back.
  glBindBuffer(GL_ARRAY_BUFFER, m_VBO);
  // The vertex array is unbound before it is deleted, as is the program below. GL would otherwise
  // reset or reuse the name while the mirror still showed it as bound.
  BindVAO(m_EmptyVAO);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  UseProgram(0);
  glDeleteProgram(program);
  return seconds;
}

double GLBackend::PlainGLCopySeconds(uint32_t copies) {
  static const char* kFS = R"(#version 330 core
uniform sampler2D u_Color;
out vec4 o_Color;
void main() { o_Color = texelFetch(u_Color, ivec2(gl_FragCoord.xy), 0); }
)";
  GLuint program = Link(kFullScreenVS, nullptr, kFS, "benchmark");
  if (!program) return -1.0;
  GLuint source, target;
  glGenTextures(1, &source);
  glGenTextures(1, &target);
  // The textures are bound directly on the active unit, so its mirror entry becomes unknown. A
  // negative activeUnit means none was selected yet, and GL starts with unit 0.
  m_M.tex[m_M.activeUnit < 0 ? 0 : m_M.activeUnit] = ~0u;
  std::vector<uint8_t> picture(640 * 480 * 4);
  // A row has 2560 bytes, and 2560 * 7 is a multiple of 256, so without the second term every row
  // would be the same.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 2560);
  for (GLuint t : {source, target}) {
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 640, 480, 0, GL_RGBA, GL_UNSIGNED_BYTE, t == source ? picture.data() : nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  BindDrawFBO(m_CopyFBO);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  // A depth attachment left by an earlier use of this frame buffer must not take part.
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  BeginPass(640, 480);
  UseProgram(program);
  glUniform1i(glGetUniformLocation(program, "u_Color"), 0);
  BindTexture(0, source, 0);
  BindVAO(m_EmptyVAO);
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t i = 0; i < copies; ++i) glDrawArrays(GL_TRIANGLES, 0, 3);
  glFinish();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // GL detaches a deleted texture only from the framebuffer that is bound, so it is detached here
  // explicitly. Unit 0 likewise gets another texture before `source` is deleted.
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  BindTexture(0, m_NoTexture, 0);
  glDeleteTextures(1, &source);
  glDeleteTextures(1, &target);
  UseProgram(0);
  glDeleteProgram(program);
  return seconds;
}

// Null means that no context could be made or that Start failed; in the second case the destructor
// frees what Start had created, along with the context.
std::unique_ptr<Backend> CreateGLBackend(bool window) {
  std::unique_ptr<GLContext> context;
  if (window) {
    const bool wide = HostGetConfig().aspect == SC_ASPECT_RATIO_16x9;
    // The window is 720 high in both cases: 1280 across for 16:9, 960 for 4:3.
    context = CreateWindowContext(wide ? 1280 : 960, 720);
  } else {
    context = CreateHeadlessContext();
  }
  if (!context) return nullptr;
  auto backend = std::make_unique<GLBackend>(std::move(context));
  if (!backend->Start()) {
    HostReport("GX: the OpenGL back end could not start");
    return nullptr;
  }
  return backend;
}

}  // namespace gx

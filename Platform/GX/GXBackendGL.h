// The OpenGL 3.3 core back end: the embedded frame buffer as a framebuffer
// object stored top-down, generated programs cached by pipeline key, decoded
// textures cached by address, copies rendered on the GPU, and presentation.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GXBackend.h"
#include "GXShaderGen.h"
#include "HostGLContext.h"

namespace gx {

class GLBackend : public Backend {
 public:
  explicit GLBackend(std::unique_ptr<GLContext> context);
  ~GLBackend() override;
  bool Start();

  void ConfigureEFB(uint32_t width, uint32_t height) override;
  void LoadTexture(uint32_t map, const TexBinding& binding, const TlutSlot* tlut) override;
  void Draw(const DrawCall& draw) override;
  void CopyDisplay(const State& state, void* dest, bool clear) override;
  void CopyTexture(const State& state, void* dest, bool clear) override;
  uint32_t PeekARGB(uint32_t x, uint32_t y) override;
  uint32_t PeekZ(uint32_t x, uint32_t y) override;
  void DrawDone() override;
  void MemoryWritten(uintptr_t begin, uintptr_t end) override;
  bool ReadEFB(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t* rgba) override;
  bool ReadEFBDepth(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t* depth) override;
  bool ReadXFB(const void* xfb, uint32_t gammaTenths, std::vector<uint8_t>& rgba, uint32_t& width,
               uint32_t& height) override;
  void SyncXFBMemory(const void* xfb) override;
  void Present(const void* xfb, bool black, uint32_t gammaTenths) override;
  void PumpEvents() override;
  uint32_t ProgramCompileCount() const override { return m_Compiles; }
  uint32_t ProgramCacheSize() const override { return static_cast<uint32_t>(m_Programs.size()); }
  uint32_t TextureDecodeCount() const override { return m_Decodes; }
  double PlainGLQuadsSeconds(uint32_t quads) override;
  double PlainGLCopySeconds(uint32_t copies) override;
  std::string RendererName() const override { return m_Renderer; }
  int RendererThreads() const override { return m_Context->RendererThreads(); }

 private:
  // ---- programs ----
  struct Program {
    GLuint id = 0;
    bool ok = false;
    GLint loc[24] = {};
    uint64_t uploaded[kUniCount] = {};
    uint64_t codeGen = 0;
  };
  Program* ProgramFor(const State& s, const DrawCall& d);
  void UploadUniforms(Program& p, const State& s);
  GLuint Link(const char* vs, const char* gs, const char* fs, const char* what);

  // ---- fixed-function state through a mirror ----
  struct Mirror {
    GLuint program = ~0u, vao = ~0u, drawFbo = ~0u, readFbo = ~0u;
    int blend = -1;  // 0 off, 1 blend, 2 subtract, 3 logic
    GLenum srcF = 0, dstF = 0, logicOp = 0;
    int depthTest = -1, depthMask = -1, cull = -1, scissorTest = -1;
    GLenum depthFunc = 0, cullFace = 0;
    int colorMask = -1;
    GLint vp[4] = {-1, -1, -1, -1}, sc[4] = {-1, -1, -1, -1};
    float depthRange[2] = {-1, -1};
    GLuint tex[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    GLuint sampler[8] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    int activeUnit = -1;
  } m_M;
  void UseProgram(GLuint p);
  void BindVAO(GLuint v);
  void BindDrawFBO(GLuint f);
  void BindReadFBO(GLuint f);
  void SetBlend(int mode, GLenum src, GLenum dst, GLenum logic);
  void SetDepth(bool test, GLenum func, bool mask);
  void SetCull(GLenum face);  // 0: off
  void SetColorMask(bool rgb);
  void SetViewport(GLint x, GLint y, GLint w, GLint h);
  void SetScissor(bool on, GLint x, GLint y, GLint w, GLint h);
  void SetDepthRange(float n, float f);
  void BindTexture(int unit, GLuint tex, GLuint sampler);
  void ApplyPixelState(const State& s, DrawMode mode);
  // A full-frame pass of the copy unit into the bound draw frame buffer.
  void BeginPass(uint32_t width, uint32_t height);

  // ---- streaming geometry ----
  GLuint m_VBO = 0, m_EBO = 0;
  GLsizeiptr m_VBOSize = 0, m_EBOSize = 0, m_VBOOffset = 0, m_EBOOffset = 0;
  std::unordered_map<uint32_t, GLuint> m_VAOs;  // by vertex layout
  GLuint m_EmptyVAO = 0;                        // full-screen passes
  GLuint VAOFor(const VertexLayout& layout);

  // ---- frame buffers ----
  GLuint m_EFB = 0, m_EFBColor = 0, m_EFBDepth = 0;
  uint32_t m_EFBWidth = 0, m_EFBHeight = 0;
  // A copy's clear of the frame buffer.  In a frame whose draws are
  // discarded it waits until something can see the frame buffer (a draw, a
  // copy that is not discarded, a read): the software renderer clears a
  // rectangle by drawing it, which was a third of a headless run's time in
  // the frames nobody sees.  Waiting clears keep their order; a clear that
  // covers an earlier one's rectangle and buffers replaces it.
  struct Clear {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    bool color = false, depth = false;
    GXColor rgb{0, 0, 0, 255};
    uint32_t z = 0;
  };
  static constexpr size_t kMaxWaitingClears = 8;
  std::vector<Clear> m_WaitingClears;
  void ClearRect(const State& s, uint32_t x, uint32_t y, uint32_t w, uint32_t h);
  void ApplyClear(const Clear& c);
  void ApplyWaitingClears();

  // ---- textures ----
  struct TexKey {
    uintptr_t addr;
    uint32_t format;
    uint32_t width, height, levels;
    uint64_t tlut;
    bool operator<(const TexKey& o) const;
  };
  struct TexEntry {
    GLuint tex = 0;
    uintptr_t begin = 0, end = 0;
    bool stale = false;
    bool fromCopy = false;
    uint64_t lastUse = 0;
  };
  std::map<TexKey, TexEntry> m_Textures;
  std::map<uint64_t, GLuint> m_Samplers;
  GLuint m_MapTex[8] = {}, m_MapSampler[8] = {};
  GLuint m_NoTexture = 0;
  uint64_t m_UseClock = 0;
  uint32_t m_Decodes = 0;
  std::vector<uint8_t> m_Scratch;
  GLuint SamplerFor(const GXTexObj& obj, uint32_t levels);
  void TrimTextures();

  // ---- external frame buffers ----
  struct XfbEntry {
    GLuint tex = 0, fbo = 0;
    uint32_t width = 0, lines = 0;
    bool memoryAuthoritative = false;
  };
  std::map<uintptr_t, XfbEntry> m_Xfbs;
  XfbEntry* FindXfb(const void* xfb);
  void UploadXfbFromMemory(const void* xfb, XfbEntry& e);
  void ReadTexture(GLuint tex, uint32_t w, uint32_t h, std::vector<uint8_t>& rgba);

  // ---- utility programs ----
  // The copy programs, linked when a copy first asks for them, by what they
  // were made for (0 where one does not link).
  std::map<uint32_t, GLuint> m_CopyPrograms;
  GLuint CopyTexProgram(uint32_t copyFormat, bool mip);
  GLuint CopyDispProgram(bool taps3, bool scale, bool gamma);
  GLuint CopyProgram(uint32_t key, const char* defines, const char* body, const char* what);
  GLuint m_PresentProgram = 0, m_PresentPlainProgram = 0, m_YuvProgram = 0;
  GLuint m_CopyFBO = 0;

  // ---- programs by key ----
  std::unordered_map<ProgramKey, Program, ProgramKeyHash> m_Programs;
  ProgramKey m_LastKey{};
  Program* m_LastProgram = nullptr;
  uint64_t m_LastCodeGen = 0;
  uint32_t m_Compiles = 0;
  float m_MaxAniso = 1.0f;
  std::string m_Renderer;

  std::unique_ptr<GLContext> m_Context;
};

}  // namespace gx

// Headless OpenGL 3.3 core context: EGL on Mesa's surfaceless platform (no
// display, no GPU needed; Mesa's llvmpipe draws).
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "HostGLContext.h"
#include "Platform/HostReport.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace gx {

namespace {

// One display and context for the whole process. tried latches the first attempt, so a failure is
// remembered and later calls do not retry it.
struct Shared {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  bool tried = false;
  int threads = 0;
};

Shared& Egl() {
  static Shared s;
  return s;
}

bool Start(Shared& s) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // The entry point can be null when EGL lacks the extension; display then stays EGL_NO_DISPLAY
  // and the next check reports both cases.
  if (getPlatformDisplay) s.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (s.display == EGL_NO_DISPLAY) {
    HostReport("EGL: no surfaceless display (is Mesa's EGL installed?)");
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(s.display, &major, &minor)) {
    HostReport("EGL: eglInitialize failed (0x%X)", eglGetError());
    return false;
  }
  // The binding has to precede eglCreateContext, which makes a context for the bound API; EGL's
  // default is OpenGL ES.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    HostReport("EGL: no desktop OpenGL API");
    return false;
  }
  const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // No config is chosen because the context is never bound to a surface.
  s.context = eglCreateContext(s.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
  if (s.context == EGL_NO_CONTEXT) {
    HostReport("EGL: no OpenGL 3.3 core context (0x%X)", eglGetError());
    return false;
  }
  return true;
}

class HeadlessContext : public GLContext {
 public:
  bool IsWindow() const override { return false; }
  int RendererThreads() const override { return Egl().threads; }
  // With no surface there is no default framebuffer, so drawing has to go to framebuffer objects.
  // The wrapper owns nothing: destroying it leaves the shared context alive for the others.
  void MakeCurrent() override { eglMakeCurrent(Egl().display, EGL_NO_SURFACE, EGL_NO_SURFACE, Egl().context); }
};

}  // namespace

int ProcessThreadCount() {
  std::error_code error;
  int n = 0;
  // Linux lists one directory per thread here. If the directory cannot be opened the loop never
  // runs and the count is 0.
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
    ++n;
  return n;
}

std::unique_ptr<GLContext> CreateHeadlessContext() {
  static std::mutex lock;
  std::lock_guard<std::mutex> lk(lock);
  Shared& s = Egl();
  if (!s.tried) {
    s.tried = true;
    // The renderer starts its rasterizing threads as the display and context
    // are made; they are counted so the development log can say how many.
    const int before = ProcessThreadCount();
    if (!Start(s)) s.context = EGL_NO_CONTEXT;
    // Clamped because unrelated threads may end between the two counts.
    s.threads = std::max(0, ProcessThreadCount() - before);
  }
  if (s.context == EGL_NO_CONTEXT) return nullptr;
  auto c = std::make_unique<HeadlessContext>();
  c->MakeCurrent();
  return c;
}

}  // namespace gx

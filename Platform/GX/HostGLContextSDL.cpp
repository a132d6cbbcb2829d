// Windowed OpenGL 3.3 core context through SDL2.  Closing the window presses
// the power button; F5 is the reset button.
#include <SDL.h>

#include <algorithm>
#include <mutex>

#include "HostGLContext.h"
#include "Platform/HostReport.h"
#include "Platform/OS.h"

namespace gx {

void ForwardWindowEvent(const void* event);  // VI.cpp

namespace {

// SDL's video and its OpenGL library start with the first window and stay for
// the rest of the process, as the headless context does: closing the display
// would unload the OpenGL driver only for the next window to load it again
// (and ThreadSanitizer, which ignores the driver's own threads, cannot follow
// it being unloaded).  A failed start is tried again by the next window.
bool StartVideo() {
  static std::mutex s_Lock;
  static bool s_bStarted = false;
  std::lock_guard<std::mutex> lk(s_Lock);
  if (s_bStarted) return true;
  // SIGINT and SIGTERM stay with the OS layer, which turns them into the
  // power button.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    HostReport("SDL: no video (%s)", SDL_GetError());
    return false;
  }
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    HostReport("SDL: no OpenGL library (%s)", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  s_bStarted = true;
  return true;
}

class WindowContext : public GLContext {
 public:
  ~WindowContext() override {
    if (m_Context) SDL_GL_DeleteContext(m_Context);
    if (m_Window) SDL_DestroyWindow(m_Window);
  }

  bool Open(int width, int height) {
    if (!StartVideo()) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    m_Window = SDL_CreateWindow("Orbian Zorvel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_Window) {
      HostReport("SDL: no window (%s)", SDL_GetError());
      return false;
    }
    const int before = ProcessThreadCount();
    m_Context = SDL_GL_CreateContext(m_Window);
    m_Threads = std::max(0, ProcessThreadCount() - before);
    if (!m_Context) {
      HostReport("SDL: no OpenGL 3.3 core context (%s)", SDL_GetError());
      return false;
    }
    // The video interface paces the frames; presenting does not wait.
    SDL_GL_SetSwapInterval(0);
    // The one line a window run always prints: which window it drew into.
    HostReport("SDL: window \"Orbian Zorvel\" %d x %d on %s, OpenGL 3.3 core", width, height,
               SDL_GetCurrentVideoDriver());
    return true;
  }

  bool IsWindow() const override { return true; }
  int RendererThreads() const override { return m_Threads; }
  void MakeCurrent() override { SDL_GL_MakeCurrent(m_Window, m_Context); }
  void DrawableSize(int& width, int& height) override { SDL_GL_GetDrawableSize(m_Window, &width, &height); }
  void SwapBuffers() override { SDL_GL_SwapWindow(m_Window); }

  void PumpEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          HostOSRequestPower();
          break;
        case SDL_WINDOWEVENT:
          // The input layer follows the window's size and the mouse's
          // entering and leaving; closing is the power button.
          if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            HostOSRequestPower();
          else
            ForwardWindowEvent(&e);
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          if (e.key.keysym.sym == SDLK_F5) {
            HostOSSetResetButton(e.type == SDL_KEYDOWN);
            break;
          }
          ForwardWindowEvent(&e);
          break;
        default:
          ForwardWindowEvent(&e);
          break;
      }
    }
  }

 private:
  SDL_Window* m_Window = nullptr;
  int m_Threads = 0;
  SDL_GLContext m_Context = nullptr;
};

}  // namespace

std::unique_ptr<GLContext> CreateWindowContext(int width, int height) {
  auto c = std::make_unique<WindowContext>();
  if (!c->Open(width, height)) return nullptr;
  c->MakeCurrent();
  return c;
}

}  // namespace gx

// OpenGL 3.3 core contexts for the GL back end, kept apart from the renderer:
// a headless one (EGL on Mesa's surfaceless platform) and a window (SDL2).
// The back end draws the same way into either.
#pragma once

#include <memory>

namespace gx {

class GLContext {
 public:
  virtual ~GLContext() = default;
  virtual bool IsWindow() const = 0;
  // Makes the context current on the calling thread.
  virtual void MakeCurrent() = 0;
  // The window's drawable size in pixels (0 × 0 headless).
  virtual void DrawableSize(int& width, int& height) {
    width = 0;
    height = 0;
  }
  virtual void SwapBuffers() {}
  // Window events: close and keys go to the console's power and reset
  // buttons, the rest to the video interface's event hook.
  virtual void PumpEvents() {}
  // Threads the renderer started with the context (a software renderer's
  // rasterizing threads and its helpers; 0 when it draws on the calling
  // thread alone).
  virtual int RendererThreads() const { return 0; }
};

// Threads of the process now.
int ProcessThreadCount();

// Null when no context can be made.  The headless context is made once per
// process and shared by every back end that asks for one.
std::unique_ptr<GLContext> CreateHeadlessContext();
std::unique_ptr<GLContext> CreateWindowContext(int width, int height);

}  // namespace gx

// The back-end table of the graphics layer: what the front end hands over
// (draws with their resolved state, texture loads, copies, read-backs).
// Back ends: OpenGL 3.3 (window or headless), recording, null.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GXState.h"

namespace gx {

class Backend {
 public:
  virtual ~Backend() = default;

  // True when the back end wants consecutive triangle primitives of a
  // display list merged into one draw (the recording back end keeps each).
  virtual bool MergesPrimitives() const { return true; }
  // True when the back end wants every call logged through Call.
  virtual bool WantsCallLog() const { return false; }
  virtual void Call(const char* name, const std::string& args) {}

  // The embedded frame buffer's size (from the render mode).
  virtual void ConfigureEFB(uint32_t width, uint32_t height) {}
  // A texture object was loaded into texture map `map` (a copy of the
  // binding, with the palette slot it uses, or null).
  virtual void LoadTexture(uint32_t map, const TexBinding& binding, const TlutSlot* tlut) {}
  virtual void Draw(const DrawCall& draw) = 0;
  // Display copy: the copy settings of `state` into the external frame
  // buffer at dest; with clear the source rectangle is cleared after.
  virtual void CopyDisplay(const State& state, void* dest, bool clear) {}
  virtual void CopyTexture(const State& state, void* dest, bool clear) {}
  virtual uint32_t PeekARGB(uint32_t x, uint32_t y) { return 0xFF000000u; }
  virtual uint32_t PeekZ(uint32_t x, uint32_t y) { return 0x00FFFFFFu; }
  virtual void DrawDone() {}
  // The CPU changed these bytes (drained from the flush queue on the
  // graphics thread).
  virtual void MemoryWritten(uintptr_t begin, uintptr_t end) {}

  virtual bool ReadEFB(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t* rgba) { return false; }
  virtual bool ReadEFBDepth(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t* depth) { return false; }
  // The external frame buffer at xfb as RGBA8 after gamma (tenths, 10 = 1.0).
  virtual bool ReadXFB(const void* xfb, uint32_t gammaTenths, std::vector<uint8_t>& rgba, uint32_t& width,
                       uint32_t& height) {
    return false;
  }
  virtual void SyncXFBMemory(const void* xfb) {}
  // Shows the external frame buffer at xfb (null or black: a black picture)
  // in the window, if there is one.
  virtual void Present(const void* xfb, bool black, uint32_t gammaTenths) {}
  // Takes the window's pending events (keys, closing), if there is a window.
  virtual void PumpEvents() {}

  virtual uint32_t ProgramCompileCount() const { return 0; }
  virtual uint32_t ProgramCacheSize() const { return 0; }
  virtual uint32_t TextureDecodeCount() const { return 0; }
  virtual HostGXRecording* Recording() { return nullptr; }
  // Benchmark reference: seconds for `quads` single-quad draws in plain GL
  // on this back end's context (−1 without OpenGL).
  virtual double PlainGLQuadsSeconds(uint32_t quads) { return -1.0; }
  // Benchmark reference: seconds for `copies` plain copies of a 640 × 480
  // picture into a texture of its size (one texel fetched a pixel), to the
  // end of drawing (−1 without OpenGL).
  virtual double PlainGLCopySeconds(uint32_t copies) { return -1.0; }
  // The renderer that draws (empty for the null and recording back ends)
  // and the threads it started.
  virtual std::string RendererName() const { return std::string(); }
  virtual int RendererThreads() const { return 0; }
};

std::unique_ptr<Backend> CreateNullBackend();
std::unique_ptr<Backend> CreateRecordingBackend();
// Null when no OpenGL 3.3 context could be made.
std::unique_ptr<Backend> CreateGLBackend(bool window);

}  // namespace gx

// The graphics layer's context: the state, the back end, the thread binding,
// call logging and the checks every call goes through.
#pragma once

#include <atomic>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "GXBackend.h"
#include "GXState.h"
#include "Platform/HostReport.h"

namespace gx {

// Immediate-mode vertex assembly (GXBegin … GXEnd).
struct Immediate {
  bool active = false;
  bool bad = false;           // an index was out of range: the primitive is dropped
  uint32_t primitive = 0, fmt = 0, expected = 0, done = 0;
  uint32_t writesPerVertex = 0, writes = 0;
  uint32_t colorsWritten = 0, texWritten = 0, normalsWritten = 0;
  VertexLayout layout;
  std::vector<uint8_t> vertices;
};

struct TexMtxLoad {
  float m[3][4];
  uint32_t id;
  uint32_t type;
};

struct Context {
  State state;
  std::unique_ptr<Backend> backend;
  HostGXBackendKind kind = HostGXBackendKind::Auto;
  std::atomic<bool> initialised{false};
  bool logging = false;
  TlutSlot tluts[kMaxTlutSlots];
  Immediate imm;
  PodBuffer<uint32_t> indices;  // scratch for draws
  GXDrawDoneCallback drawDone = nullptr;
  GXFifoObj fifo{};
  bool copyWritesMemory = false;
  bool drawsDiscarded = false;  // HostGXSetDrawsDiscarded
  std::unordered_set<const void*> badIndexLists;  // lists already reported
};

Context& Ctx();
inline State& Pipeline() { return Ctx().state; }
inline Backend& B() { return *Ctx().backend; }

// The choice made by HostGXSetBackend (kept across shutdowns).
HostGXBackendKind RequestedBackend();

// Checks a graphics-thread call: false (reported once per call name) before
// GXInit or on another thread.  On the graphics thread it first applies the
// texture-matrix loads queued by other threads and hands over the memory
// ranges the CPU flushed.
bool EnterSlow(const char* site, HostReportSite& reportSite);
extern std::atomic<bool> g_Pending;
bool OnGraphicsThread();

#define GX_ENTER(site)                                                     \
  static HostReportSite gxEnterSite_;                                      \
  if (!(gx::Ctx().initialised.load(std::memory_order_relaxed) && !gx::g_Pending.load(std::memory_order_acquire) && gx::OnGraphicsThread()) && \
      !gx::EnterSlow(site, gxEnterSite_))                                  \
  return

// Call log for the recording back end.
void LogCall(const char* name, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
#define GX_LOG(name, ...) \
  if (gx::Ctx().logging) gx::LogCall(name, __VA_ARGS__)

// Enumeration check: value v must satisfy `ok`; otherwise it is reported once
// for this site and the safe value used.
#define GX_VALID(v, ok, safe, site, what)                                          \
  ([&]() -> uint32_t {                                                             \
    if (ok) return static_cast<uint32_t>(v);                                       \
    static HostReportSite gxValidSite_;                                            \
    if (gxValidSite_.Arm())                                                        \
      HostReport("%s: invalid %s %u, using %u", site, what, static_cast<unsigned>(v), \
                 static_cast<unsigned>(safe));                                     \
    return static_cast<uint32_t>(safe);                                            \
  }())

inline void CodeChanged() { ++Pipeline().codeGen; }
inline void UniformChanged(UniformGroup g) { ++Pipeline().uniformGen[g]; }

// Texture-matrix load shared by the direct call and the queue.
void LoadTexMtx(const float m[3][4], uint32_t id, uint32_t type);

// Vertex assembly (GXVertex.cpp) and display-list replay (GXDisplayList.cpp).
void ReplayDisplayList(const uint8_t* list, uint32_t nbytes);
void ResetVertexState();

}  // namespace gx

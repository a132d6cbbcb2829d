// The graphics layer's context: start-up and defaults, the thread rule, the
// queue of texture-matrix loads from other threads, flushed memory, the call
// log, and the host control calls.
#include "GXCore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Processor.h"
#include "Platform/Settings.h"
#include "Platform/VI.h"

namespace gx {

// Built on first use. C++ makes concurrent first calls wait for one construction, so host setters
// may reach the context before GXInit, from whichever thread comes first.
Context& Ctx() {
  static Context* s = new Context();  // never destroyed: calls may come during exit
  return *s;
}

namespace {

// Counts starts and shutdowns; 0 means never started. A thread is the graphics thread only while
// its own t_BoundEpoch equals this, so raising the number unbinds the old thread without touching
// its thread-local.
std::atomic<uint32_t> s_Epoch{0};
thread_local uint32_t t_BoundEpoch = 0;
// Read by GXInit only, so a change while the layer runs takes effect at the next start.
HostGXBackendKind s_Requested = HostGXBackendKind::Auto;

// Texture-matrix loads from other threads, applied in order on the graphics
// thread before its next call.
std::mutex s_QueueLock;
// Guarded by s_QueueLock, as is s_Flushed.
std::vector<TexMtxLoad> s_TexMtxQueue;
// Memory ranges the CPU flushed, handed to the back end on the graphics thread.
std::vector<std::pair<uintptr_t, uintptr_t>> s_Flushed;

// The release store pairs with the acquire load in GX_ENTER and EnterSlow. Callers hold
// s_QueueLock, so the flag cannot be cleared between adding an entry and setting it.
void NotePending() { g_Pending.store(true, std::memory_order_release); }

// Runs on whichever thread flushes, so it only records the range. Ranges are half-open: 0x20 bytes
// at 0x1000 are stored as 0x1000 to 0x1020.
void OnCpuWrite(const void* addr, uint32_t n) {
  uintptr_t a = reinterpret_cast<uintptr_t>(addr);
  std::lock_guard<std::mutex> lk(s_QueueLock);
  // Neighbouring flushes (a texture flushed in pieces) merge into one range.
  if (!s_Flushed.empty() && s_Flushed.back().second == a) {
    // Only the latest range is compared. A flush of 0x20 bytes at 0x1020 after one ending at
    // 0x1020 extends that range to 0x1040; any other address starts a new one.
    s_Flushed.back().second = a + n;
  } else {
    s_Flushed.emplace_back(a, a + n);
  }
  NotePending();
}

// Graphics thread only, with a live back end; the callers check both first. The lists are swapped
// out under the lock and worked through after it is released, so other threads do not wait for the
// back end.
void DrainPending() {
  std::vector<TexMtxLoad> loads;
  std::vector<std::pair<uintptr_t, uintptr_t>> flushed;
  {
    std::lock_guard<std::mutex> lk(s_QueueLock);
    loads.swap(s_TexMtxQueue);
    flushed.swap(s_Flushed);
    // Must stay under the same lock as the swaps. Cleared later, it could wipe the mark of an
    // entry added in between, which would then sit unnoticed until another one arrived.
    g_Pending.store(false, std::memory_order_release);
  }
  // Queue order matters: of two loads to the same id, the later one must win.
  for (const TexMtxLoad& l : loads) LoadTexMtx(l.m, l.id, l.type);
  for (const auto& r : flushed) Ctx().backend->MemoryWritten(r.first, r.second);
}

void Identity34(float m[3][4]) {
  std::memset(m, 0, sizeof(float) * 12);
  m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

}  // namespace

std::atomic<bool> g_Pending{false};

HostGXBackendKind RequestedBackend() { return s_Requested; }

bool OnGraphicsThread() {
  uint32_t e = s_Epoch.load(std::memory_order_relaxed);
  // The test against 0 is needed because a thread that was never bound also holds 0, and would
  // otherwise match before the first GXInit.
  return e != 0 && t_BoundEpoch == e;
}

bool EnterSlow(const char* site, HostReportSite& reportSite) {
  // This test comes first because the later steps need a running layer: DrainPending dereferences
  // the back end, which is null before GXInit.
  if (!Ctx().initialised.load()) {
    if (reportSite.Arm()) HostReport("%s: called before GXInit; ignored", site);
    return false;
  }
  if (!OnGraphicsThread()) {
    if (reportSite.Arm()) HostReport("%s: called from a thread other than the graphics thread; ignored", site);
    return false;
  }
  // Draining before the caller does its own work puts queued matrices in place before the state
  // change or draw that follows.
  if (g_Pending.load(std::memory_order_acquire)) DrainPending();
  return true;
}

void LogCall(const char* name, const char* fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  // vsnprintf cuts longer text to 511 characters and always terminates it.
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  Ctx().backend->Call(name, text);
}

void LoadTexMtx(const float m[3][4], uint32_t id, uint32_t type) {
  State& s = Pipeline();
  float t[3][4];
  // Twelve floats are read even for GX_MTX2x4, so the source must span three rows. Working on a
  // copy lets the third row be replaced without touching the caller's matrix.
  std::memcpy(t, m, sizeof t);
  if (type == GX_MTX2x4) {
    // A 2×4 matrix has no third row: q is 1.
    t[2][0] = t[2][1] = t[2][3] = 0.0f;
    t[2][2] = 1.0f;
  }
  // Ids advance by 3 per matrix, so GX_TEXMTX0 + 6 is slot 2 and GX_TEXMTX0 + 1 is rejected.
  // GX_IDENTITY is the exclusive upper bound and cannot be overwritten.
  if (id >= GX_TEXMTX0 && id < GX_IDENTITY && (id - GX_TEXMTX0) % 3 == 0) {
    std::memcpy(s.texMtx[(id - GX_TEXMTX0) / 3], t, sizeof t);
    UniformChanged(kUniTexMtx);
  } else if (id >= GX_PTTEXMTX0 && id < GX_PTIDENTITY && (id - GX_PTTEXMTX0) % 3 == 0) {
    std::memcpy(s.postMtx[(id - GX_PTTEXMTX0) / 3], t, sizeof t);
    UniformChanged(kUniTexMtx);
  } else if (id < GX_TEXMTX0 && id % 3 == 0) {
    // Position-matrix memory also takes texture matrices (as on the console).
    std::memcpy(s.posMtx[id / 3], t, sizeof t);
    // These matrices live in posMtx, so the position group is marked changed rather than the
    // texture group.
    UniformChanged(kUniPosMtx);
  } else {
    HOST_REPORT_ONCE("GXLoadTexMtxImm: invalid matrix id %u; ignored", id);
  }
}

void ResetState(State& s) {
  // Gives a known zero to whatever is not assigned below. It also means State must remain a type
  // that may be overwritten bytewise.
  std::memset(&s, 0, sizeof s);
  for (auto& fmt : s.vtxFmt) {
    for (auto& a : fmt) a = AttrFmt{1, GX_F32, 0};
    // Colours and normals need their own entries because their component counts come from
    // different enumerations than the general default above.
    fmt[GX_VA_CLR0] = fmt[GX_VA_CLR1] = AttrFmt{GX_CLR_RGBA, GX_RGBA8, 0};
    fmt[GX_VA_NRM] = fmt[GX_VA_NBT] = AttrFmt{GX_NRM_XYZ, GX_F32, 0};
  }
  for (auto& a : s.arrays) a = ArraySpec{};
  s.projection[0][0] = s.projection[1][1] = s.projection[3][3] = 1.0f;
  // With the -1 offset below, depth maps as -z - 1: z = 0 gives -1 and z = -1 gives 0.
  s.projection[2][2] = -1.0f;
  s.projection[2][3] = -1.0f;
  s.projectionType = GX_ORTHOGRAPHIC;
  for (auto& m : s.posMtx) Identity34(m);
  for (auto& m : s.nrmMtx) {
    std::memset(m, 0, sizeof(float) * 9);
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
  }
  for (auto& m : s.texMtx) Identity34(m);
  for (auto& m : s.postMtx) Identity34(m);
  s.currentMtx = GX_PNMTX0;
  s.viewport = Viewport{};
  s.scissor = Scissor{};
  s.cullMode = GX_CULL_BACK;
  s.clipMode = GX_CLIP_ENABLE;
  s.lineWidth = 6;
  s.pointSize = 6;

  s.numChans = 1;
  for (auto& c : s.chan) c = ChanCtrl{GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE};
  for (int i = 0; i < 2; ++i) {
    s.ambColor[i] = GXColor{0, 0, 0, 0};
    s.matColor[i] = GXColor{255, 255, 255, 255};
  }
  for (auto& l : s.lights) {
    std::memset(&l, 0, sizeof l);
    l.a[0] = 1.0f;
    l.k[0] = 1.0f;
    // Cosines run from -1 to 1, so -2 lies below any angle's cosine.
    l.cutoffCos = -2.0f;
  }

  s.numTexGens = 0;
  for (auto& g : s.texGens) g = TexGen{GX_TG_MTX2x4, GX_TG_TEX0, GX_FALSE, GX_IDENTITY, GX_PTIDENTITY};
  // Replaces the shared GX_TG_TEX0 from the line above, so generator i takes texture coordinate i:
  // generator 3 reads GX_TG_TEX0 + 3.
  for (int i = 0; i < kMaxTexGens; ++i) s.texGens[i].src = static_cast<uint8_t>(GX_TG_TEX0 + i);
  for (auto& t : s.texMaps) t = TexBinding{};

  s.numTevStages = 1;
  for (int i = 0; i < kMaxTevStages; ++i) {
    TevStage& t = s.tev[i];
    // The first three inputs are zero, so a stage outputs its fourth. Stage 0 passes on the
    // rasterised colour and later stages the previous result, so raising numTevStages without
    // setting up the new stages leaves the picture unchanged.
    const uint8_t prevC = i == 0 ? GX_CC_RASC : GX_CC_CPREV;
    const uint8_t prevA = i == 0 ? GX_CA_RASA : GX_CA_APREV;
    t.colorIn[0] = t.colorIn[1] = t.colorIn[2] = GX_CC_ZERO;
    t.colorIn[3] = prevC;
    t.alphaIn[0] = t.alphaIn[1] = t.alphaIn[2] = GX_CA_ZERO;
    t.alphaIn[3] = prevA;
    t.colorOp = t.alphaOp = GX_TEV_ADD;
    t.colorBias = t.alphaBias = GX_TB_ZERO;
    t.colorScale = t.alphaScale = GX_CS_SCALE_1;
    t.colorClamp = t.alphaClamp = GX_TRUE;
    t.colorReg = t.alphaReg = GX_TEVPREV;
    t.kcsel = GX_TEV_KCSEL_1;
    t.kasel = GX_TEV_KASEL_1;
    t.texCoord = GX_TEXCOORD_NULL;
    t.texMap = GX_TEXMAP_NULL;
    t.channel = GX_COLOR0A0;
    t.rasSwap = t.texSwap = GX_TEV_SWAP0;
    t.indStage = GX_INDTEXSTAGE0;
    t.indFormat = GX_ITF_8;
    t.indBias = GX_ITB_NONE;
    t.indMtx = GX_ITM_OFF;
    t.indWrapS = t.indWrapT = GX_ITW_OFF;
  }
  // Each table starts as the identity, so choosing any of them changes nothing until it is set.
  for (auto& t : s.swapTables) {
    t[0] = GX_CH_RED;
    t[1] = GX_CH_GREEN;
    t[2] = GX_CH_BLUE;
    t[3] = GX_CH_ALPHA;
  }
  s.numIndStages = 0;
  for (auto& i : s.ind) i = IndStage{GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_ITS_1, GX_ITS_1};
  for (auto& m : s.indMtx) m = IndMtx{{{0.5f, 0, 0}, {0, 0.5f, 0}}, 1};

  s.alphaComp0 = s.alphaComp1 = GX_ALWAYS;
  s.alphaOp = GX_AOP_AND;
  s.zEnable = GX_TRUE;
  s.zFunc = GX_LEQUAL;
  s.zUpdate = GX_TRUE;
  s.zCompBeforeTex = GX_TRUE;
  s.zTexOp = GX_ZT_DISABLE;
  s.zTexFmt = GX_TF_Z8;
  s.blendMode = GX_BM_NONE;
  s.blendSrc = GX_BL_ONE;
  s.blendDst = GX_BL_ZERO;
  s.logicOp = GX_LO_COPY;
  s.colorUpdate = s.alphaUpdate = GX_TRUE;
  s.fog = Fog{};
  s.pixelFmt = GX_PF_RGB8_Z24;
  s.zFmt = GX_ZC_LINEAR;
  s.dither = GX_TRUE;
  s.copy = CopyState{};
  // The generation counters restart here. GXInit installs a new back end just before this reset,
  // so no earlier back end is left comparing remembered numbers with the restarted ones.
  s.codeGen = 1;
  for (auto& g : s.uniformGen) g = 1;
}

}  // namespace gx

using namespace gx;

// ---------------------------------------------------------------------------
// Start-up and synchronisation
// ---------------------------------------------------------------------------
GXFifoObj* GXInit(void* base, uint32_t size) {
  Context& c = Ctx();
  // Starting again on the graphics thread is a full restart: everything is shut down first. From
  // another thread the running layer is left alone and its existing fifo object returned.
  if (c.initialised.load()) {
    if (!OnGraphicsThread()) {
      HOST_REPORT_ONCE("GXInit: already started on another thread; ignored");
      return &c.fifo;
    }
    HostGXShutdown();
  }
  HostGXBackendKind kind = s_Requested;
  if (kind == HostGXBackendKind::Auto) {
    const char* env = std::getenv("ORBIAN_HEADLESS");
    // An unset or empty variable, or exactly "0", does not ask for headless; any other text does.
    // The configuration flag alone is enough too.
    bool headless = HostGetConfig().headless || (env && std::strcmp(env, "0") != 0 && *env);
    kind = headless ? HostGXBackendKind::OpenGLHeadless : HostGXBackendKind::OpenGLWindow;
  }
  std::unique_ptr<Backend> backend;
  switch (kind) {
    case HostGXBackendKind::Recording:
      backend = CreateRecordingBackend();
      break;
    case HostGXBackendKind::Null:
      backend = CreateNullBackend();
      break;
    case HostGXBackendKind::OpenGLWindow:
      backend = CreateGLBackend(true);
      if (!backend) {
        HostReport("GXInit: no window could be opened; drawing headless");
        // kind follows each fallback, so HostGXGetBackend names what really runs. s_Requested is
        // not changed, so the next GXInit tries the original choice again.
        kind = HostGXBackendKind::OpenGLHeadless;
        backend = CreateGLBackend(false);
      }
      break;
    default:
      backend = CreateGLBackend(false);
      break;
  }
  // Catches the failure of either OpenGL path. From here on the back end is taken to exist, and
  // B() dereferences it unchecked.
  if (!backend) {
    HostReport("GXInit: no OpenGL 3.3 context; drawing nothing");
    kind = HostGXBackendKind::Null;
    backend = CreateNullBackend();
  }
  c.backend = std::move(backend);
  c.kind = kind;
  // Asked once per start and cached, so GX_LOG costs one bool test when nothing records.
  c.logging = c.backend->WantsCallLog();
  ResetState(c.state);
  for (auto& t : c.tluts) t = TlutSlot{};
  c.imm = Immediate{};
  c.drawDone = nullptr;
  // Forgets which lists were reported, as an address may hold a different list after a restart.
  c.badIndexLists.clear();
  c.fifo.base = base;
  c.fifo.size = size;
  {
    // Whatever was queued before this point is dropped along with the old state; the new run
    // begins with the identity matrices from ResetState.
    std::lock_guard<std::mutex> lk(s_QueueLock);
    s_TexMtxQueue.clear();
    s_Flushed.clear();
    g_Pending.store(false);
  }
  uint32_t epoch = s_Epoch.load() + 1;
  // On wrap-around 0 is skipped, because OnGraphicsThread reads it as never started.
  if (epoch == 0) epoch = 1;
  s_Epoch.store(epoch);
  t_BoundEpoch = epoch;
  // Set only after the state, back end and thread binding are ready, since other calls take this
  // flag as leave to use them.
  c.initialised.store(true);
  // Installed after the queues were cleared, so a range flushed from now on is kept.
  HostDCSetWriteListener(OnCpuWrite);
  // The video mode may be set before the layer starts (the engine configures
  // the video interface first); the embedded frame buffer takes its size.
  if (const GXRenderModeObj* mode = HostVIGetRenderMode()) {
    c.backend->ConfigureEFB(mode->fbWidth, mode->efbHeight);
  } else {
    c.backend->ConfigureEFB(640, 480);
  }
  GX_LOG("GXInit", "%p, %u", base, size);
  return &c.fifo;
}

void GXSetVerifyLevel(GXWarningLevel level) {
  GX_ENTER("GXSetVerifyLevel");
  GX_LOG("GXSetVerifyLevel", "%u", static_cast<unsigned>(level));
}

void GXFlush() {
  GX_ENTER("GXFlush");
  GX_LOG("GXFlush", "%s", "");
}

void GXDrawDone() {
  GX_ENTER("GXDrawDone");
  GX_LOG("GXDrawDone", "%s", "");
  B().DrawDone();
}

void GXSetDrawDone() {
  GX_ENTER("GXSetDrawDone");
  GX_LOG("GXSetDrawDone", "%s", "");
  B().DrawDone();
  // The callback runs here, on the graphics thread, before this call returns. It must not need a
  // lock that the caller still holds.
  if (Ctx().drawDone) Ctx().drawDone();
}

void GXWaitDrawDone() {
  GX_ENTER("GXWaitDrawDone");
  // Nothing is left to wait for: GXSetDrawDone has already called the back end's DrawDone by the
  // time it returns.
  GX_LOG("GXWaitDrawDone", "%s", "");
}

GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb) {
  static HostReportSite site;
  // A refused call returns null as well, which looks the same as having had no earlier callback.
  if (!EnterSlow("GXSetDrawDoneCallback", site)) return nullptr;
  GXDrawDoneCallback old = Ctx().drawDone;
  Ctx().drawDone = cb;
  return old;
}

void GXAbortFrame() {
  GX_ENTER("GXAbortFrame");
  GX_LOG("GXAbortFrame", "%s", "");
  // Abandons a primitive left open by GXBegin. While the flag is set, GXCallDisplayList refuses to
  // run.
  Ctx().imm.active = false;
}

void GXInvalidateVtxCache() {
  GX_ENTER("GXInvalidateVtxCache");
  GX_LOG("GXInvalidateVtxCache", "%s", "");
}

void GXInvalidateTexAll() {
  GX_ENTER("GXInvalidateTexAll");
  // Only logged. The back end hears of changed memory through the flushed ranges that DrainPending
  // passes on.
  GX_LOG("GXInvalidateTexAll", "%s", "");
}

void GXSetMisc(GXMiscToken token, uint32_t value) {
  GX_ENTER("GXSetMisc");
  GX_LOG("GXSetMisc", "%u, %u", static_cast<unsigned>(token), value);
}

// ---------------------------------------------------------------------------
// Texture matrices: the one pipeline write allowed from other threads
// ---------------------------------------------------------------------------
void GXLoadTexMtxImm(const Mtx mtx, uint32_t id, GXTexMtxType type) {
  if (!mtx) return;
  // Checked before the thread is known, so the queue holds only valid types.
  uint32_t t = GX_VALID(type, type <= GX_MTX2x4, GX_MTX3x4, "GXLoadTexMtxImm", "matrix type");
  Context& c = Ctx();
  // GX_ENTER cannot be used here, since it refuses calls from other threads.
  if (c.initialised.load(std::memory_order_relaxed) && OnGraphicsThread()) {
    // Older queued loads go first; otherwise they would overwrite this newer matrix at the next
    // call.
    if (g_Pending.load(std::memory_order_acquire)) DrainPending();
    GX_LOG("GXLoadTexMtxImm", "%u, %u", id, t);
    LoadTexMtx(mtx, id, t);
    return;
  }
  // A shader script parsed on the loading thread loads its matrices here:
  // queue them, in order, for the graphics thread's next call.
  TexMtxLoad load;
  // The matrix is copied because the caller's may be gone by the time the graphics thread applies
  // it.
  std::memcpy(load.m, mtx, sizeof load.m);
  load.id = id;
  load.type = t;
  std::lock_guard<std::mutex> lk(s_QueueLock);
  s_TexMtxQueue.push_back(load);
  NotePending();
}

// ---------------------------------------------------------------------------
// Host control
// ---------------------------------------------------------------------------
void HostGXSetBackend(HostGXBackendKind kind) { s_Requested = kind; }
// Gives the kind really in use after any fallback, or Auto while the layer is not running.
HostGXBackendKind HostGXGetBackend() { return Ctx().initialised.load() ? Ctx().kind : HostGXBackendKind::Auto; }
bool HostGXIsInitialised() { return Ctx().initialised.load(); }
bool HostGXIsGraphicsThread() { return OnGraphicsThread(); }

void HostGXShutdown() {
  Context& c = Ctx();
  if (!c.initialised.load()) return;
  if (!OnGraphicsThread()) {
    HOST_REPORT_ONCE("HostGXShutdown: not on the graphics thread; ignored");
    return;
  }
  // The listener goes first, so new flushes stop being sent to the queue that is emptied below.
  HostDCSetWriteListener(nullptr);
  c.initialised.store(false);
  // Unbinds this thread. For example, the first start makes the epoch 1, shutdown 2 and the next
  // start 3, so a thread still holding 1 no longer matches.
  s_Epoch.fetch_add(1);
  // Destroyed on the graphics thread, which the check above ensures; an OpenGL context is current
  // on one thread at a time.
  c.backend.reset();
  c.logging = false;
  for (auto& t : c.tluts) t = TlutSlot{};
  std::lock_guard<std::mutex> lk(s_QueueLock);
  s_TexMtxQueue.clear();
  s_Flushed.clear();
  g_Pending.store(false);
}

bool HostGXReadEFB(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t* rgba) {
  static HostReportSite site;
  // A null buffer is tested first, so it fails silently and does not use up the site's report.
  if (!rgba || !EnterSlow("HostGXReadEFB", site)) return false;
  return B().ReadEFB(x, y, width, height, rgba);
}

bool HostGXReadEFBDepth(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t* depth) {
  static HostReportSite site;
  if (!depth || !EnterSlow("HostGXReadEFBDepth", site)) return false;
  return B().ReadEFBDepth(x, y, width, height, depth);
}

void HostGXSyncXFBMemory(const void* xfb) {
  static HostReportSite site;
  // EnterSlow also hands over pending flushed ranges, so the back end knows of earlier CPU writes
  // before it syncs.
  if (!xfb || !EnterSlow("HostGXSyncXFBMemory", site)) return;
  B().SyncXFBMemory(xfb);
}

// This flag and the next lie outside State, so they may be set before GXInit and survive restarts.
// They are plain bools without a thread check, so set them while no other thread is using the
// layer.
void HostGXSetCopyWritesMemory(bool on) { Ctx().copyWritesMemory = on; }
void HostGXSetDrawsDiscarded(bool on) { Ctx().drawsDiscarded = on; }
bool HostGXDrawsDiscarded() { return Ctx().drawsDiscarded; }

// Before GXInit there is no back end for B() to dereference, so these counters answer 0.
uint32_t HostGXProgramCompileCount() { return Ctx().initialised.load() ? B().ProgramCompileCount() : 0; }
uint32_t HostGXProgramCacheSize() { return Ctx().initialised.load() ? B().ProgramCacheSize() : 0; }
uint32_t HostGXTextureDecodeCount() { return Ctx().initialised.load() ? B().TextureDecodeCount() : 0; }
double HostGXPlainGLQuadsSeconds(uint32_t quads) {
  static HostReportSite site;
  // A measured time cannot be negative, so -1 marks a refused call.
  if (!EnterSlow("HostGXPlainGLQuadsSeconds", site)) return -1.0;
  return B().PlainGLQuadsSeconds(quads);
}
double HostGXPlainGLCopySeconds(uint32_t copies) {
  static HostReportSite site;
  if (!EnterSlow("HostGXPlainGLCopySeconds", site)) return -1.0;
  return B().PlainGLCopySeconds(copies);
}
bool HostGXRenderer(std::string& name, int& threads) {
  if (!Ctx().initialised.load()) return false;
  name = B().RendererName();
  threads = B().RendererThreads();
  // An empty name counts as failure although both outputs were written; before GXInit neither is
  // touched.
  return !name.empty();
}
// The recording is reached through the back end, which HostGXShutdown destroys, so fetch the
// pointer again after a restart.
HostGXRecording* HostGXGetRecording() { return Ctx().initialised.load() ? B().Recording() : nullptr; }

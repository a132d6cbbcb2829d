// gx_bench: speeds of the console graphics layer, each against a reference
// measured in the same run (prints; not a test):
//   - decoding every texture format, against memcpy of the same output size
//     (target at least 1/8, CMPR 1/16);
//   - replaying a 100,000-vertex indexed mesh, against memcpy of the
//     assembled vertices (target at least 1/10);
//   - 2,000 single-quad draws with one cached program, against the same
//     draws in plain OpenGL (target at most 3×);
//   - one read-back of an external frame buffer (paid only by snapshots).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "Platform/GD.h"
#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "Platform/VI.h"
#include "ToolCommon.h"

namespace {

using Clock = std::chrono::steady_clock;

// Best time of a few runs of fn, in seconds.
double Best(int runs, const std::function<void()>& fn) {
  // The start value is longer than a real run takes, so the first run replaces it. Keeping the
  // minimum drops runs slowed by other work on the machine.
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

// Bytes per second of the fastest of seven copies. The volatile read of the middle byte uses the
// result, so the compiler cannot drop the copy; bytes must be at least 1 for that read to stay
// inside the buffer.
double MemcpyRate(size_t bytes) {
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  volatile uint8_t sink = 0;
  double t = Best(7, [&] {
    std::memcpy(b.data(), a.data(), bytes);
    sink = sink + b[bytes / 2];
  });
  return bytes / t;
}

// A ratio equal to the target passes in both directions. A miss is only printed: main returns 0
// whatever the verdicts say.
void Verdict(const char* what, double ratio, double target, bool atLeast) {
  const bool ok = atLeast ? ratio >= target : ratio <= target;
  std::printf("  %-34s %8.3f   (target %s %.4g) %s\n", what, ratio, atLeast ? ">=" : "<=", target, ok ? "ok" : "MISSED");
}

void Decoding() {
  std::printf("Texture decoding, 1024x1024, rate / memcpy rate of the same RGBA8 output:\n");
  const uint32_t w = 1024, h = 1024;
  // 1024 × 1024 × 4 = 4,194,304 bytes, the size of rgba below, so both rates count the same output
  // bytes.
  const double memRate = MemcpyRate(static_cast<size_t>(w) * h * 4);
  struct F {
    const char* name;
    uint32_t format;
  };
  const F formats[] = {{"I4", GX_TF_I4},         {"I8", GX_TF_I8},         {"IA4", GX_TF_IA4},     {"IA8", GX_TF_IA8},
                       {"RGB565", GX_TF_RGB565}, {"RGB5A3", GX_TF_RGB5A3}, {"RGBA8", GX_TF_RGBA8}, {"CMPR", GX_TF_CMPR},
                       {"C4", GX_TF_C4},         {"C8", GX_TF_C8},         {"C14X2", GX_TF_C14X2}, {"Z8", GX_TF_Z8},
                       {"Z16", GX_TF_Z16},       {"Z24X8", GX_TF_Z24X8}};
  // The fixed seed gives the same texels and palette on each run of the tool, which keeps results
  // comparable.
  std::mt19937 rng(1);
  // 16,384 entries cover every value of a 14-bit index, so random C14X2 texels stay inside the
  // palette.
  std::vector<uint16_t> palette(16384);
  for (auto& p : palette) p = static_cast<uint16_t>(rng());
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (const F& f : formats) {
    // The source size changes with the format while the output size does not; the rate is
    // therefore taken from rgba.
    std::vector<uint8_t> src(HostGXLevelSize(f.format, w, h));
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    const double t = Best(5, [&] {
      HostGXDecodeTexture(f.format, src.data(), static_cast<uint32_t>(src.size()), w, h, rgba.data(), palette.data(),
                          GX_TL_RGB5A3, 16384);
    });
    char label[64];
    std::snprintf(label, sizeof label, "%s (%.0f MB/s)", f.name, rgba.size() / t / 1e6);
    // For example, 4,194,304 bytes decoded in 2 ms are about 2,097 MB/s; against a memcpy of
    // 10,000 MB/s the ratio is 0.21, which passes 1/8.
    Verdict(label, (rgba.size() / t) / memRate, f.format == GX_TF_CMPR ? 1.0 / 16 : 1.0 / 8, true);
  }
}

void Replay() {
  std::printf("Display-list replay of a 100,000-vertex indexed mesh (no drawing), rate / memcpy rate:\n");
  HostGXSetBackend(HostGXBackendKind::Null);
  static char fifo[256];
  GXInit(fifo, sizeof fifo);
  const uint32_t unique = 25000, vertices = 100000, strip = 100;
  std::vector<float> pos(unique * 3);
  std::vector<int16_t> nrm(unique * 3), uv(unique * 2);
  std::vector<uint8_t> clr(unique * 4);
  std::mt19937 rng(2);
  for (auto& v : pos) v = static_cast<float>(rng() % 1000) * 0.1f;
  // The subtraction is unsigned and wraps below zero; the cast brings it back to -16384 to 16383.
  // With the 14 fraction bits set below, that is -1 to just under 1.
  for (auto& v : nrm) v = static_cast<int16_t>(rng() % 32768 - 16384);
  for (auto& v : uv) v = static_cast<int16_t>(rng() % 2048);
  for (auto& v : clr) v = static_cast<uint8_t>(rng());
  const uint32_t record = 8;  // four 16-bit indices
  // Each strip takes 3 bytes of command and vertex count plus 100 × 8 bytes of indices: 1,000 ×
  // 803 = 803,000. The spare bytes leave room for the padding, and the mask rounds the size to a
  // multiple of 32, here 803,072.
  std::vector<uint8_t> list(((vertices / strip) * (3 + strip * record) + 64 + 31) & ~31u);
  GDLObj dl;
  GDInitGDLObj(&dl, list.data(), static_cast<uint32_t>(list.size()));
  GDSetCurrent(&dl);
  // A grid of 250 rows of 100 vertices, drawn as strips along pairs of rows
  // (50 columns each), as meshes index their vertices.
  for (uint32_t s = 0; s < vertices / strip; ++s) {
    GDBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, static_cast<uint16_t>(strip));
    // Rows stop at 248 because a strip also uses the row after it. Strip 300, for example, gets
    // row 51 and starts at column 50.
    const uint32_t row = s % 249, col0 = (s / 249) % 2 * 50;
    for (uint32_t v = 0; v < strip; ++v) {
      // Even vertices lie in the row and odd ones in the next, so strip 0 runs 0, 100, 1, 101 and
      // so on. The largest index is 249 × 100 + 50 + 49 = 24,999, the last unique vertex.
      const uint16_t i = static_cast<uint16_t>((row + (v & 1)) * 100 + col0 + v / 2);
      GDPosition1x16(i);
      GDNormal1x16(i);
      GDColor1x16(i);
      GDTexCoord1x16(i);
    }
  }
  GDPadCurr32();
  // Taken after the padding, so the length passed to the replay includes it.
  const uint32_t bytes = GDGetGDLObjOffset(&dl);
  GDSetCurrent(nullptr);
  // The descriptors must match what was recorded above: a 16-bit index each for position, normal,
  // colour and texture coordinate. Otherwise the replay would split the list at the wrong bytes.
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
  GXSetVtxDesc(GX_VA_NRM, GX_INDEX16);
  GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
  GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_S16, 14);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_S16, 10);
  GXSetArray(GX_VA_POS, pos.data(), 12, unique);
  GXSetArray(GX_VA_NRM, nrm.data(), 6, unique);
  GXSetArray(GX_VA_CLR0, clr.data(), 4, unique);
  GXSetArray(GX_VA_TEX0, uv.data(), 4, unique);
  const double t = Best(7, [&] { GXCallDisplayList(list.data(), bytes); });
  // An assembled vertex counts as 36 bytes: 12 for the position, 12 for the normal, 4 for the
  // colour and 8 for the texture coordinate, 3,600,000 in all.
  const size_t out = static_cast<size_t>(vertices) * (12 + 12 + 4 + 8);
  char label[64];
  std::snprintf(label, sizeof label, "replay (%.1f M vertices/s)", vertices / t / 1e6);
  Verdict(label, (out / t) / MemcpyRate(out), 1.0 / 10, true);
  HostGXShutdown();
}

void Quads() {
  std::printf("2,000 single-quad draws with one cached program, layer time / plain OpenGL time:\n");
  HostGXSetBackend(HostGXBackendKind::OpenGLHeadless);
  VIInit();
  VIConfigure(&GXNtsc480ProgSoft);
  static char fifo[256];
  GXInit(fifo, sizeof fifo);
  // Asked after GXInit, so the answer is the backend really in use rather than the one requested.
  if (HostGXGetBackend() != HostGXBackendKind::OpenGLHeadless) {
    std::printf("  no headless OpenGL: skipped\n");
    return;
  }
  Mtx44 p;
  // Top 0, bottom 480, left 0 and right 640 make one unit one pixel with y downwards; the quads' z
  // of -0.5 lies midway between the near and far planes.
  C_MTXOrtho(p, 0, 480, 0, 640, 0, 1);
  GXSetProjection(p, GX_ORTHOGRAPHIC);
  Mtx id;
  PSMTXIdentity(id);
  GXLoadPosMtxImm(id, GX_PNMTX0);
  GXSetCullMode(GX_CULL_NONE);
  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
  const uint32_t quads = 2000;
  auto layer = [&] {
    for (uint32_t q = 0; q < quads; ++q) {
      // 40 × 30 squares of 16 pixels fill the picture with 1,200 quads, and the other 800 start
      // again at the top. Quad 1250 lands at x = 160, y = 16.
      const float x = static_cast<float>(q % 40) * 16, y = static_cast<float>((q / 40) % 30) * 16;
      GXBegin(GX_QUADS, GX_VTXFMT0, 4);
      GXPosition3f32(x, y, -0.5f);
      GXColor1u32(0xFF0000FF);
      GXPosition3f32(x + 16, y, -0.5f);
      GXColor1u32(0x00FF00FF);
      GXPosition3f32(x + 16, y + 16, -0.5f);
      GXColor1u32(0x0000FFFF);
      GXPosition3f32(x, y + 16, -0.5f);
      GXColor1u32(0xFFFFFFFF);
      GXEnd();
    }
    uint8_t px[4];
    HostGXReadEFB(0, 0, 1, 1, px);  // to the end of drawing
  };
  layer();  // compiles the program once
  // Read after the warm-up, so the difference printed below counts only programs compiled in the
  // timed runs.
  const uint32_t compiles = HostGXProgramCompileCount();
  const double tLayer = Best(5, layer);
  double tPlain = 1e9;
  // The plain version returns its own time, so Best is not used, but the best of five is kept as
  // for the layer.
  for (int i = 0; i < 5; ++i) tPlain = std::min(tPlain, HostGXPlainGLQuadsSeconds(quads));
  std::printf("  layer %.2f ms, plain OpenGL %.2f ms, programs compiled during the runs: %u\n", tLayer * 1e3,
              tPlain * 1e3, HostGXProgramCompileCount() - compiles);
  Verdict("layer / plain", tLayer / tPlain, 3.0, false);

  std::printf("External frame buffer read-back (snapshots only):\n");
  std::vector<uint8_t> xfb(640 * 480 * 2);
  GXSetDispCopySrc(0, 0, 640, 480);
  GXSetDispCopyDst(640, 480);
  // An untimed copy first keeps one-time costs out of the timed runs.
  GXCopyDisp(xfb.data(), GX_FALSE);
  const double tRead = Best(5, [&] {
    GXCopyDisp(xfb.data(), GX_FALSE);
    HostGXSyncXFBMemory(xfb.data());
  });
  std::printf("  copy and read-back of 640x480: %.2f ms\n", tRead * 1e3);
  HostGXShutdown();
  HostVIShutdown();
}

const char kUsage[] =
    "usage: gx_bench\n"
    "Prints the speeds of the console graphics layer, each against a reference\n"
    "measured in the same run: texture decoding against memcpy, mesh replay\n"
    "against memcpy of the vertices, single-quad draws against plain OpenGL, and\n"
    "one read-back of a frame.  Takes no options.\n";

}  // namespace

int main(int argc, char** argv) {
  // A status of 0 or more ends the program here; a negative one means the benchmarks should run.
  if (const int Status = ToolCommon_NoOptions(argc, argv, kUsage); Status >= 0) return Status;
  Decoding();
  Replay();
  Quads();
  return 0;
}

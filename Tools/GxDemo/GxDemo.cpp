// gxdemo: a lit, textured quad turning by 0.01 radians a frame, drawn through
// the console graphics layer's own calls only.  In a window until it is
// closed, or for a number of frames, in a window or headless, with a
// screenshot:
//
//   gxdemo [--headless] [--frames N] [--screenshot FILE.png]
//   gxdemo --verify FILE.png     checks a screenshot (exit status 0 when right)
//   gxdemo --compare A.png B.png checks that two screenshots show the same
//                                frame (HOST_GX_PICTURE_TOLERANCE per channel)
//
// With --frames the demo runs on the virtual clock, and frame N's picture is
// the same in a window as headless.
//
// The texture is 64×64 RGB5A3 made by the layer's encoder: a two-colour
// border around a uniform centre.  One directional light at 60° to the quad's
// normal plus ambient light a channel whose material comes from a register;
// one GX_MODULATE stage multiplies texel and lit colour.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "Platform/OS.h"
#include "Platform/Settings.h"
#include "Platform/VI.h"
#include "ToolCommon.h"

namespace {

// The centre texel colour (exact in RGB5A3's 5-5-5 form), the lit colour
// (ambient 64 + light 192 × cos 60°) and the clear colour.
constexpr uint8_t kCentre[3] = {198, 132, 66};
constexpr int kLit = 64 + 96;
constexpr uint8_t kClear[3] = {20, 40, 90};

std::vector<uint8_t> MakeTexture() {
  std::vector<uint8_t> rgba(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &rgba[(y * 64 + x) * 4];
      const bool centre = x >= 16 && x < 48 && y >= 16 && y < 48;
      const bool dark = ((x / 8) + (y / 8)) % 2;
      p[0] = centre ? kCentre[0] : (dark ? 40 : 230);
      p[1] = centre ? kCentre[1] : (dark ? 40 : 230);
      p[2] = centre ? kCentre[2] : (dark ? 60 : 230);
      p[3] = 255;
    }
  }
  std::vector<uint8_t> texels(GXGetTexBufferSize(64, 64, GX_TF_RGB5A3, GX_FALSE, 0));
  HostGXEncodeTexture(GX_TF_RGB5A3, rgba.data(), 64, 64, texels.data(), static_cast<uint32_t>(texels.size()));
  return texels;
}

const GXRenderModeObj* ChooseMode() {
  switch (VIGetTvFormat()) {
    case VI_NTSC:
      return &GXNtsc480IntDf;
    case VI_MPAL:
      return &GXMpal480IntDf;
    default:
      return &GXEurgb60Hz480IntDf;
  }
}

void SetUpFrame(const GXRenderModeObj& mode) {
  GXSetViewport(0, 0, mode.fbWidth, mode.efbHeight, 0, 1);
  GXSetScissor(0, 0, mode.fbWidth, mode.efbHeight);
  GXSetDispCopySrc(0, 0, mode.fbWidth, mode.efbHeight);
  const uint32_t lines = GXSetDispCopyYScale(GXGetYScaleFactor(mode.efbHeight, mode.xfbHeight));
  GXSetDispCopyDst(mode.fbWidth, static_cast<uint16_t>(lines));
  GXSetCopyFilter(mode.aa, mode.sample_pattern, GX_TRUE, mode.vfilter);
  GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
  GXSetCopyClear(GXColor{kClear[0], kClear[1], kClear[2], 255}, 0x00FFFFFF);
  GXSetDispCopyGamma(GX_GM_1_0);
}

void DrawQuad(const GXTexObj& texture, float angle) {
  // Camera: 45° vertical field of view, the quad 3 units in front.
  Mtx44 proj;
  C_MTXPerspective(proj, 45.0f, 4.0f / 3.0f, 0.1f, 100.0f);
  GXSetProjection(proj, GX_PERSPECTIVE);
  Mtx model, view, mv;
  PSMTXRotRad(model, 'z', angle);
  PSMTXTrans(view, 0, 0, -3);
  PSMTXConcat(view, model, mv);
  GXLoadPosMtxImm(mv, GX_PNMTX0);
  Mtx nrm;
  PSMTXInvXpose(mv, nrm);
  GXLoadNrmMtxImm(nrm, GX_PNMTX0);
  GXSetCurrentMtx(GX_PNMTX0);

  // A directional light at 60° to the normal (+z, towards the camera), far
  // away in view space.
  GXLightObj light;
  GXInitLightPos(&light, std::sin(1.0471976f) * 1e6f, 0.0f, std::cos(1.0471976f) * 1e6f);
  GXInitLightDir(&light, 0, 0, -1);
  GXInitLightColor(&light, GXColor{192, 192, 192, 255});
  GXInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
  GXLoadLightObjImm(&light, GX_LIGHT0);
  GXSetNumChans(1);
  GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
  GXSetChanAmbColor(GX_COLOR0A0, GXColor{64, 64, 64, 255});
  GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});

  GXLoadTexObj(&texture, GX_TEXMAP0);
  GXSetNumTexGens(1);
  GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
  GXSetNumTevStages(1);
  GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
  GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
  GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
  GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
  GXSetCullMode(GX_CULL_BACK);

  GXClearVtxDesc();
  GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
  GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
  GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
  GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
  // Corners clockwise as seen from the camera (a front face).
  const float xs[4] = {-1, 1, 1, -1}, ys[4] = {1, 1, -1, -1}, ss[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
  GXBegin(GX_QUADS, GX_VTXFMT0, 4);
  for (int i = 0; i < 4; ++i) {
    GXPosition3f32(xs[i], ys[i], 0);
    GXNormal3f32(0, 0, 1);
    GXTexCoord2f32(ss[i], ts[i]);
  }
  GXEnd();
}

bool ReadPNG(const char* path, std::vector<uint8_t>& rgba, uint32_t& w, uint32_t& h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGBA;
  w = image.width;
  h = image.height;
  rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

int Verify(const char* path) {
  std::vector<uint8_t> rgba;
  uint32_t w = 0, h = 0;
  if (!ReadPNG(path, rgba, w, h) || w < 8 || h < 8) {
    std::fprintf(stderr, "gxdemo: cannot read \"%s\"\n", path);
    return 1;
  }
  auto at = [&](uint32_t x, uint32_t y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
  int status = 0;
  const uint8_t* c = at(w / 2, h / 2);
  for (int k = 0; k < 3; ++k) {
    const int expect = static_cast<int>(std::floor(kCentre[k] * kLit / 255.0 + 0.5));
    if (std::abs(c[k] - expect) > 4) {
      std::fprintf(stderr, "gxdemo: centre channel %d is %d, expected %d\n", k, c[k], expect);
      status = 1;
    }
  }
  const uint32_t corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
  for (const auto& xy : corners) {
    const uint8_t* p = at(xy[0], xy[1]);
    for (int k = 0; k < 3; ++k) {
      if (std::abs(p[k] - kClear[k]) > 2) {
        std::fprintf(stderr, "gxdemo: corner (%u, %u) channel %d is %d, expected %d\n", xy[0], xy[1], k, p[k], kClear[k]);
        status = 1;
      }
    }
  }
  if (status == 0) std::printf("gxdemo: %s is right\n", path);
  return status;
}

int Compare(const char* pathA, const char* pathB) {
  std::vector<uint8_t> a, b;
  uint32_t wa = 0, ha = 0, wb = 0, hb = 0;
  if (!ReadPNG(pathA, a, wa, ha) || !ReadPNG(pathB, b, wb, hb)) {
    std::fprintf(stderr, "gxdemo: cannot read \"%s\" or \"%s\"\n", pathA, pathB);
    return 1;
  }
  if (wa != wb || ha != hb) {
    std::fprintf(stderr, "gxdemo: %s is %u x %u, %s is %u x %u\n", pathA, wa, ha, pathB, wb, hb);
    return 1;
  }
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    int worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a[i + k] - b[i + k]));
    if (worst <= HOST_GX_PICTURE_TOLERANCE) continue;
    if (differing++ == 0) {
      const size_t pixel = i / 4;
      std::fprintf(stderr, "gxdemo: pixel (%zu, %zu) is (%d, %d, %d) in %s and (%d, %d, %d) in %s\n", pixel % wa,
                   pixel / wa, a[i], a[i + 1], a[i + 2], pathA, b[i], b[i + 1], b[i + 2], pathB);
    }
  }
  if (differing != 0) {
    std::fprintf(stderr, "gxdemo: %zu pixels differ by more than %d\n", differing, HOST_GX_PICTURE_TOLERANCE);
    return 1;
  }
  std::printf("gxdemo: %s and %s show the same frame\n", pathA, pathB);
  return 0;
}

const char kUsage[] =
    "usage: gxdemo [--headless] [--frames N] [--screenshot FILE.png]\n"
    "       gxdemo --verify FILE.png\n"
    "       gxdemo --compare A.png B.png\n";

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  bool headless = false;
  int frames = 0;
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") {
      headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--screenshot" && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (a == "--verify" && i + 1 < argc) {
      return Verify(argv[++i]);
    } else if (a == "--compare" && i + 2 < argc) {
      return Compare(argv[i + 1], argv[i + 2]);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  HostConfig config = HostGetConfig();
  config.headless = headless;
  HostSetConfig(config);
  HostOSInstallSignalHandlers();
  if (headless || frames > 0) HostOSSetClockMode(HostOSClockMode::Virtual);
  if (headless) HostOSKeepToOneProcessor();
  HostGXSetBackend(headless ? HostGXBackendKind::OpenGLHeadless : HostGXBackendKind::Auto);

  VIInit();
  const GXRenderModeObj& mode = *ChooseMode();
  VIConfigure(&mode);
  const uint32_t xfbSize = ((mode.fbWidth + 15) & ~15u) * mode.xfbHeight * 2;
  std::vector<uint8_t> xfbs(2 * static_cast<size_t>(xfbSize));
  uint8_t* xfb[2] = {xfbs.data(), xfbs.data() + xfbSize};
  static uint8_t fifo[256 * 1024];
  GXInit(fifo, sizeof fifo);
  SetUpFrame(mode);
  VISetBlack(true);
  VIFlush();
  VIWaitForRetrace();

  std::vector<uint8_t> texels = MakeTexture();
  GXTexObj texture;
  GXInitTexObj(&texture, texels.data(), 64, 64, GX_TF_RGB5A3, GX_CLAMP, GX_CLAMP, GX_FALSE);
  GXInitTexObjLOD(&texture, GX_LINEAR, GX_LINEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);

  // The first copy clears the frame to the clear colour.
  GXCopyDisp(xfb[0], GX_TRUE);
  int current = 1;
  for (int frame = 0; frames == 0 || frame < frames; ++frame) {
    if (HostOSPowerRequested()) break;
    DrawQuad(texture, static_cast<float>(frame) * 0.01f);
    GXDrawDone();
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    GXCopyDisp(xfb[current], GX_TRUE);
    VISetNextFrameBuffer(xfb[current]);
    VISetBlack(false);
    VIFlush();
    VIWaitForRetrace();
    current ^= 1;
  }
  int status = 0;
  if (!screenshot.empty() && !HostGXSaveScreenshot(screenshot)) status = 1;
  HostGXShutdown();
  HostVIShutdown();
  return status;
}

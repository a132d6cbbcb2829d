// The embedded frame buffer's copies (to external frame buffers and to
// textures), pixel peeks, and the predefined render modes.
#include <cmath>
#include <cstring>

#include "GXCore.h"
#include "GXTexCodec.h"
#include "Platform/VI.h"

using namespace gx;

namespace {
// The interlaced and "soft" modes blur across lines against flicker; the
// sharp filter passes lines through.  Both sum to 64.
constexpr uint8_t kSoft[7] = {8, 8, 10, 12, 10, 8, 8};
constexpr uint8_t kSharp[7] = {0, 0, 21, 22, 21, 0, 0};

// Being constexpr, this lets the constinit modes below be filled at compile time, so a static
// constructor in another source file can already read them.
constexpr GXRenderModeObj MakeMode(uint32_t tvMode, uint16_t efbHeight, uint16_t xfbHeight, uint16_t viYOrigin,
                                   uint16_t viHeight, uint32_t xfbMode, bool soft) {
  // Value-initialising zeroes the whole object first; fields not set here stay 0, and a constexpr
  // function may not read uninitialised ones.
  GXRenderModeObj m{};
  m.viTVmode = tvMode;
  m.fbWidth = 640;
  m.efbHeight = efbHeight;
  m.xfbHeight = xfbHeight;
  m.viXOrigin = 40;
  m.viYOrigin = viYOrigin;
  m.viWidth = 640;
  m.viHeight = viHeight;
  m.xFBmode = xfbMode;
  m.field_rendering = 0;
  m.aa = 0;
  for (auto& s : m.sample_pattern) s[0] = s[1] = 6;
  for (int i = 0; i < 7; ++i) m.vfilter[i] = soft ? kSoft[i] : kSharp[i];
  return m;
}
}  // namespace

constinit GXRenderModeObj GXNtsc480IntDf = MakeMode(VI_TVMODE_NTSC_INT, 480, 480, 0, 480, VI_XFBMODE_DF, true);
constinit GXRenderModeObj GXNtsc480ProgSoft = MakeMode(VI_TVMODE_NTSC_PROG, 480, 480, 0, 480, VI_XFBMODE_SF, true);
constinit GXRenderModeObj GXEurgb60Hz480IntDf = MakeMode(VI_TVMODE_EURGB60_INT, 480, 480, 0, 480, VI_XFBMODE_DF, true);
constinit GXRenderModeObj GXEurgb60Hz480ProgSoft = MakeMode(VI_TVMODE_EURGB60_PROG, 480, 480, 0, 480, VI_XFBMODE_SF, true);
// Every mode in this table has equal efbHeight and xfbHeight, so GXGetYScaleFactor gives 1 for
// each. This one alone has 528 lines and a non-zero vertical origin.
constinit GXRenderModeObj GXPal528IntDf = MakeMode(VI_TVMODE_PAL_INT, 528, 528, 23, 528, VI_XFBMODE_DF, true);
constinit GXRenderModeObj GXMpal480IntDf = MakeMode(VI_TVMODE_MPAL_INT, 480, 480, 0, 480, VI_XFBMODE_DF, true);
constinit GXRenderModeObj GXMpal480ProgSoft = MakeMode(VI_TVMODE_MPAL_PROG, 480, 480, 0, 480, VI_XFBMODE_SF, true);

void GXSetCopyClear(GXColor clearColor, uint32_t clearZ) {
  GX_ENTER("GXSetCopyClear");
  GX_LOG("GXSetCopyClear", "%02X%02X%02X%02X, 0x%06X", clearColor.r, clearColor.g, clearColor.b, clearColor.a,
         clearZ & 0xFFFFFF);
  Pipeline().copy.clearColor = clearColor;
  // Depth is kept to 24 bits: 0x01FFFFFF is stored as 0x00FFFFFF, the same value the log line
  // shows.
  Pipeline().copy.clearZ = clearZ & 0x00FFFFFF;
}

void GXSetCopyFilter(GXBool aa, const uint8_t samplePattern[12][2], GXBool vf, const uint8_t vfilter[7]) {
  GX_ENTER("GXSetCopyFilter");
  CopyState& c = Pipeline().copy;
  c.aa = aa ? 1 : 0;
  // The size is taken from the destination, because an array parameter is really a pointer and its
  // sizeof would be wrong. A null pattern keeps the stored one.
  if (samplePattern) std::memcpy(c.samplePattern, samplePattern, sizeof c.samplePattern);
  c.vfEnable = vf ? 1 : 0;
  // The weights are replaced only when the filter is on and weights are given. Switching the
  // filter off keeps the old ones, so switching it on again with a null vfilter brings them back.
  if (vf && vfilter) std::memcpy(c.vfilter, vfilter, 7);
  GX_LOG("GXSetCopyFilter", "%u, %u, %u %u %u %u %u %u %u", c.aa, c.vfEnable, c.vfilter[0], c.vfilter[1],
         c.vfilter[2], c.vfilter[3], c.vfilter[4], c.vfilter[5], c.vfilter[6]);
}

void GXSetDispCopyGamma(GXGamma gamma) {
  GX_ENTER("GXSetDispCopyGamma");
  Pipeline().copy.dispGamma = static_cast<uint8_t>(GX_VALID(gamma, gamma <= GX_GM_2_2, GX_GM_1_0, "GXSetDispCopyGamma", "gamma"));
  GX_LOG("GXSetDispCopyGamma", "%u", Pipeline().copy.dispGamma);
}

void GXSetDispCopySrc(uint16_t left, uint16_t top, uint16_t wd, uint16_t ht) {
  GX_ENTER("GXSetDispCopySrc");
  GX_LOG("GXSetDispCopySrc", "%u, %u, %u, %u", left, top, wd, ht);
  CopyState& c = Pipeline().copy;
  c.dispLeft = left;
  c.dispTop = top;
  c.dispWidth = wd;
  c.dispHeight = ht;
  // dispLines depends on both the source height and the scale. This call and GXSetDispCopyYScale
  // each recompute it, so they may come in either order.
  c.dispLines = GXGetNumXfbLines(ht, c.yScale);
}

void GXSetDispCopyDst(uint16_t wd, uint16_t ht) {
  GX_ENTER("GXSetDispCopyDst");
  GX_LOG("GXSetDispCopyDst", "%u, %u", wd, ht);
  Pipeline().copy.dispDstWidth = wd;
  Pipeline().copy.dispDstHeight = ht;
}

void GXSetDispCopyFrame2Field(GXCopyMode mode) {
  GX_ENTER("GXSetDispCopyFrame2Field");
  GX_LOG("GXSetDispCopyFrame2Field", "%u", static_cast<unsigned>(mode));
}

void GXSetCopyClamp(GXFBClamp clamp) {
  GX_ENTER("GXSetCopyClamp");
  GX_LOG("GXSetCopyClamp", "%u", static_cast<unsigned>(clamp));
}

float GXGetYScaleFactor(uint16_t efbHeight, uint16_t xfbHeight) {
  // A zero height would divide by zero, so it gives the neutral scale. Otherwise 480 lines shown
  // on 528 give 1.1.
  if (efbHeight == 0) return 1.0f;
  return static_cast<float>(xfbHeight) / static_cast<float>(efbHeight);
}

uint16_t GXGetNumXfbLines(uint16_t efbHeight, float yScale) {
  // The negated test also catches NaN, which fails every comparison. An unusable scale leaves the
  // height unchanged.
  if (!(yScale > 0.0f) || !std::isfinite(yScale)) return efbHeight;
  // Rounds half up: 101 lines at 0.5 make 50.5, and floor(51.0) gives 51.
  double lines = std::floor(efbHeight * static_cast<double>(yScale) + 0.5);
  // The limits are applied to the double, before the cast, because converting an out-of-range
  // double to uint16_t is undefined. With a usable scale the result is at least 1, even for height
  // 0.
  return static_cast<uint16_t>(lines < 1 ? 1 : (lines > 1024 ? 1024 : lines));
}

uint32_t GXSetDispCopyYScale(float yScale) {
  static HostReportSite site;
  // GX_ENTER ends in a bare return, so calls with a result use EnterSlow directly. Here 0 means
  // the call was refused.
  if (!EnterSlow("GXSetDispCopyYScale", site)) return 0;
  CopyState& c = Pipeline().copy;
  // The copy unit scales down only up to 1/4 and up to at most 1024 lines.
  c.yScale = (yScale >= 0.25f && std::isfinite(yScale)) ? yScale : 1.0f;
  // Uses the scale as stored: a request of 0.2 has already become 1.0, not 0.25, and the caller
  // gets the line count for that.
  c.dispLines = GXGetNumXfbLines(c.dispHeight, c.yScale);
  GX_LOG("GXSetDispCopyYScale", "%g -> %u", c.yScale, c.dispLines);
  return c.dispLines;
}

void GXCopyDisp(void* dest, GXBool clear) {
  GX_ENTER("GXCopyDisp");
  GX_LOG("GXCopyDisp", "%p, %u", dest, clear ? 1u : 0u);
  if (!dest) {
    HOST_REPORT_ONCE("GXCopyDisp: null destination; ignored");
    return;
  }
  // The back end receives the whole pipeline state, so the source, destination and scale must be
  // set before this call.
  B().CopyDisplay(Pipeline(), dest, clear != 0);
}

void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t wd, uint16_t ht) {
  GX_ENTER("GXSetTexCopySrc");
  GX_LOG("GXSetTexCopySrc", "%u, %u, %u, %u", left, top, wd, ht);
  CopyState& c = Pipeline().copy;
  c.texLeft = left;
  c.texTop = top;
  c.texWidth = wd;
  c.texHeight = ht;
}

void GXSetTexCopyDst(uint16_t wd, uint16_t ht, GXTexFmt fmt, GXBool mipmap) {
  GX_ENTER("GXSetTexCopyDst");
  CopyState& c = Pipeline().copy;
  c.texDstWidth = wd;
  c.texDstHeight = ht;
  // Unknown, palette-indexed and CMPR formats become GX_TF_RGBA8. The size is stored unchecked;
  // GXCopyTex tests it.
  c.texFormat = static_cast<uint8_t>(GX_VALID(fmt, IsKnownTextureFormat(fmt) && !IsIndexFormat(fmt) && fmt != GX_TF_CMPR,
                                              GX_TF_RGBA8, "GXSetTexCopyDst", "copy format"));
  c.texMip = mipmap ? 1 : 0;
  GX_LOG("GXSetTexCopyDst", "%u, %u, %u, %u", wd, ht, c.texFormat, c.texMip);
}

void GXCopyTex(void* dest, GXBool clear) {
  GX_ENTER("GXCopyTex");
  GX_LOG("GXCopyTex", "%p, %u", dest, clear ? 1u : 0u);
  const CopyState& c = Pipeline().copy;
  // Each side must be 1 to 1024: 1024 passes, 1025 does not. A refused copy returns before the
  // back end is called, so the requested clear is skipped too.
  if (!dest || c.texDstWidth == 0 || c.texDstHeight == 0 || c.texDstWidth > 1024 || c.texDstHeight > 1024) {
    HOST_REPORT_ONCE("GXCopyTex: no destination or a destination of %ux%u; ignored", c.texDstWidth, c.texDstHeight);
    return;
  }
  B().CopyTexture(Pipeline(), dest, clear != 0);
}

void GXPeekARGB(uint16_t x, uint16_t y, uint32_t* color) {
  GX_ENTER("GXPeekARGB");
  // When the call is refused, the caller's variable is left untouched, so it should hold a
  // sensible value beforehand.
  if (color) *color = B().PeekARGB(x, y);
}

void GXPeekZ(uint16_t x, uint16_t y, uint32_t* z) {
  GX_ENTER("GXPeekZ");
  if (z) *z = B().PeekZ(x, y);
}

// Pictures for the host: the shown picture after gamma, and PNG files.
#include <png.h>

#include <cstdio>

#include "GXCore.h"
#include "Platform/VI.h"

// Returns false when entry is refused, no frame buffer is current or the read fails; callers may
// use the outputs only when it returns true.
bool HostGXReadShownPicture(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
  static HostReportSite site;
  if (!gx::EnterSlow("HostGXReadShownPicture", site)) return false;
  void* shown = VIGetCurrentFrameBuffer();
  if (!shown) return false;
  if (!gx::B().ReadXFB(shown, HostVIGetGamma(), rgba, width, height)) return false;
  if (HostVIIsBlack()) {
    // A black screen keeps the size just read. Bytes 3, 7, 11 and so on are alpha and stay opaque.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = (i & 3) == 3 ? 255 : 0;
  }
  return true;
}

bool HostGXWritePNG(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height) {
  if (!rgba || width == 0 || height == 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    HostReport("HostGXWritePNG: cannot create \"%s\"", path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports an error by jumping back here with a nonzero value, which skips the body. ok is
  // still false then, as it is set only after the last libpng call.
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding; widening y first keeps large offsets from wrapping at 32
    // bits.
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  // fclose stands first so that the file is closed even after a failed write; it also flushes, so
  // a full disk may show up only here.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) HostReport("HostGXWritePNG: writing \"%s\" failed", path.c_str());
  return ok;
}

bool HostGXSaveScreenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  uint32_t w = 0, h = 0;
  if (!HostGXReadShownPicture(rgba, w, h)) {
    HostReport("HostGXSaveScreenshot: no picture is shown yet");
    return false;
  }
  return HostGXWritePNG(path, rgba.data(), w, h);
}

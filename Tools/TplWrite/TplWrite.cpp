// tplwrite: writes a texture palette file (the layer's TPL format, see
// Platform/TPL.h) from PNG pictures, one image per picture.
//
//   tplwrite [--format F] [--levels N] [--wrap clamp|repeat|mirror]
//            [--filter near|linear] OUT.tpl IN.png [IN.png ...]
//
// Formats: I4 I8 IA4 IA8 RGB565 RGB5A3 RGBA8 CMPR (direct, with --levels mip
// levels made by 2×2 reduction) and C4 C8 C14X2 (a palette of the picture's
// own colours in RGB5A3; one level).
#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "Platform/TPL.h"
#include "ToolCommon.h"

namespace {

struct Format {
  const char* name;
  uint32_t value;
};
// Names match exactly, case included. kUsage repeats the list by hand, so a new row needs adding
// there too, and to Indexed when the format uses a palette.
const Format kFormats[] = {{"I4", GX_TF_I4},         {"I8", GX_TF_I8},         {"IA4", GX_TF_IA4},
                           {"IA8", GX_TF_IA8},       {"RGB565", GX_TF_RGB565}, {"RGB5A3", GX_TF_RGB5A3},
                           {"RGBA8", GX_TF_RGBA8},   {"CMPR", GX_TF_CMPR},     {"C4", GX_TF_C4},
                           {"C8", GX_TF_C8},         {"C14X2", GX_TF_C14X2}};

// Reads in two steps: the first call takes the size from the header, the second decodes into a
// buffer sized from it. w and h are already set if the second step fails, so they count only when
// this returns true.
bool ReadPNG(const std::string& path, std::vector<uint8_t>& rgba, uint32_t& w, uint32_t& h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Must be set before PNG_IMAGE_SIZE, which works from it. Whatever the file holds, libpng
  // converts it to four bytes a pixel, so an 8×4 picture takes 128 bytes.
  image.format = PNG_FORMAT_RGBA;
  w = image.width;
  h = image.height;
  rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, which is why the callers find pixel t at byte t
  // * 4.
  return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

const char kUsage[] =
    "usage: tplwrite [--format F] [--levels N] [--wrap clamp|repeat|mirror] [--filter near|linear]\n"
    "                OUT.tpl IN.png [IN.png ...]\n"
    "formats: I4 I8 IA4 IA8 RGB565 RGB5A3 RGBA8 CMPR C4 C8 C14X2 (default RGB5A3)\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool Indexed(uint32_t f) { return f == GX_TF_C4 || f == GX_TF_C8 || f == GX_TF_C14X2; }

}  // namespace

int main(int argc, char** argv) {
  if (ToolCommon_Help(argc, argv, kUsage)) return 0;
  uint32_t format = GX_TF_RGB5A3, levels = 1;
  uint8_t wrap = GX_CLAMP, filter = GX_LINEAR;
  std::vector<std::string> files;
  // Options and file names may come in any order. Encoding starts only after this loop, so the
  // last value given for an option holds for every picture.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--format" && i + 1 < argc) {
      const std::string f = argv[++i];
      bool found = false;
      for (const Format& k : kFormats) {
        if (f == k.name) {
          format = k.value;
          found = true;
        }
      }
      if (!found) {
        std::fprintf(stderr, "tplwrite: unknown format \"%s\"\n", f.c_str());
        return Usage();
      }
    } else if (a == "--levels" && i + 1 < argc) {
      // Kept as given; the limit depends on each picture's size and is applied when that picture
      // is encoded.
      levels = static_cast<uint32_t>(std::atoi(argv[++i]));
    } else if (a == "--wrap" && i + 1 < argc) {
      const std::string w = argv[++i];
      wrap = w == "repeat" ? GX_REPEAT : (w == "mirror" ? GX_MIRROR : GX_CLAMP);
    } else if (a == "--filter" && i + 1 < argc) {
      filter = std::string(argv[++i]) == "near" ? GX_NEAR : GX_LINEAR;
    } else if (!a.empty() && a[0] == '-') {
      // A known option that comes last, without its value, ends up here too.
      return Usage();
    } else {
      files.push_back(a);
    }
  }
  // The first name is the output and the rest are pictures, so at least two are needed.
  if (files.size() < 2) return Usage();
  std::vector<HostTPLImage> images;
  for (size_t i = 1; i < files.size(); ++i) {
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    if (!ReadPNG(files[i], rgba, w, h)) {
      std::fprintf(stderr, "tplwrite: cannot read \"%s\" as PNG\n", files[i].c_str());
      return 1;
    }
    // This bound also lets the sides fit the 16-bit fields below.
    if (w < 1 || w > 1024 || h < 1 || h > 1024) {
      std::fprintf(stderr, "tplwrite: \"%s\" is %ux%u; sides must be 1..1024\n", files[i].c_str(), w, h);
      return 1;
    }
    HostTPLImage img;
    img.width = static_cast<uint16_t>(w);
    img.height = static_cast<uint16_t>(h);
    img.format = format;
    img.wrapS = img.wrapT = wrap;
    img.magFilter = filter;
    img.minFilter = filter;
    if (Indexed(format)) {
      // The picture's own colours become the palette.
      const size_t capacity = format == GX_TF_C4 ? 16 : (format == GX_TF_C8 ? 256 : 16384);
      // Maps each RGBA colour to its palette position, in order of first appearance: pixels red,
      // blue, red give indices 0, 1, 0 and two palette entries. Colours are compared before their
      // conversion to RGB5A3, so two that convert to the same entry still take two places.
      std::map<uint32_t, uint16_t> index;
      std::vector<uint16_t> indices(static_cast<size_t>(w) * h);
      for (size_t t = 0; t < indices.size(); ++t) {
        uint32_t key;
        std::memcpy(&key, &rgba[t * 4], 4);
        auto it = index.find(key);
        if (it == index.end()) {
          // Tested only for a new colour, so C4 accepts exactly 16 colours and stops at the 17th.
          if (index.size() == capacity) {
            std::fprintf(stderr, "tplwrite: \"%s\" has more than %zu colours for this format\n", files[i].c_str(),
                         capacity);
            return 1;
          }
          // The size is read before the insertion, so it equals the position that push_back fills
          // next; the two must grow together.
          it = index.emplace(key, static_cast<uint16_t>(index.size())).first;
          img.palette.push_back(HostGXEncodePaletteEntry(GX_TL_RGB5A3, &rgba[t * 4]));
        }
        indices[t] = it->second;
      }
      img.paletteFormat = GX_TL_RGB5A3;
      img.texels.resize(GXGetTexBufferSize(img.width, img.height, format, GX_FALSE, 0));
      HostGXEncodeIndexTexture(format, indices.data(), w, h, img.texels.data(), static_cast<uint32_t>(img.texels.size()));
    } else {
      uint32_t full = 1;
      // Counts levels down to 1×1, with a side staying at 1 once it gets there: 8×2, 4×1, 2×1, 1×1
      // gives 4. A side of 1024 gives 11, the most possible here.
      for (uint32_t a = w, b = h; a > 1 || b > 1; a = a > 1 ? a / 2 : 1, b = b > 1 ? b / 2 : 1) ++full;
      img.levels = static_cast<uint8_t>(levels < 1 ? 1 : (levels > full ? full : levels));
      // Only minification chooses between mip levels, so magFilter keeps the plain filter.
      if (img.levels > 1) img.minFilter = filter == GX_NEAR ? GX_NEAR_MIP_NEAR : GX_LIN_MIP_LIN;
      img.texels.resize(GXGetTexBufferSize(img.width, img.height, format, img.levels > 1, img.levels));
      if (!HostGXEncodeTextureLevels(format, rgba.data(), w, h, img.levels, img.texels.data(),
                                     static_cast<uint32_t>(img.texels.size()))) {
        std::fprintf(stderr, "tplwrite: cannot encode \"%s\"\n", files[i].c_str());
        return 1;
      }
    }
    images.push_back(std::move(img));
  }
  std::vector<uint8_t> out;
  // Nothing touches the output path until every picture is encoded, so a refused picture leaves an
  // existing file as it was.
  if (!HostTPLWrite(images, out)) {
    std::fprintf(stderr, "tplwrite: the images do not make a valid file\n");
    return 1;
  }
  FILE* f = std::fopen(files[0].c_str(), "wb");
  // Buffered bytes may fail to reach the disk only at the close, so its result counts as well.
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "tplwrite: cannot write \"%s\"\n", files[0].c_str());
    return 1;
  }
  return 0;
}

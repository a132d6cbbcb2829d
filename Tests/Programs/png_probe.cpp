// png_probe FILE X Y: prints the red, green, blue and alpha of one pixel of a
// PNG picture (rows top-down), for the program checks of Scripts/programs.sh.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: png_probe FILE X Y\n");
    return 2;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::fprintf(stderr, "png_probe: %s is not a PNG picture\n", argv[1]);
    return 1;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "png_probe: %s cannot be read\n", argv[1]);
    return 1;
  }
  const long x = std::strtol(argv[2], nullptr, 10), y = std::strtol(argv[3], nullptr, 10);
  if (x < 0 || y < 0 || x >= static_cast<long>(image.width) || y >= static_cast<long>(image.height)) {
    std::fprintf(stderr, "png_probe: (%ld, %ld) is outside the %u x %u picture\n", x, y, image.width, image.height);
    return 1;
  }
  const png_byte* p = &rgba[(static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 4];
  std::printf("%u %u %u %u\n", p[0], p[1], p[2], p[3]);
  return 0;
}

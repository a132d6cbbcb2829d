// PNG pictures for the program checks of Scripts/programs.sh (rows top-down).
//
//   png_probe FILE X Y
//     prints the red, green, blue and alpha of one pixel.
//   png_probe --compare FILE STORED [X Y WIDTH HEIGHT]
//     compares the picture, or its rectangle whose top-left pixel is (X, Y),
//     with a stored image by Support/StoredImage.h (its tolerance, and
//     ORBIAN_UPDATE_IMAGES=1 to rewrite it); on a mismatch the actual picture
//     and the difference are written beside FILE.  Status 0 when they match.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Support/StoredImage.h"

namespace {

struct tPicture {
  std::vector<uint8_t> m_Rgba;
  uint32_t m_Width = 0, m_Height = 0;
};

bool Read(const char* pPath, tPicture& rPicture) {
  if (StoredImage_ReadPNG(pPath, rPicture.m_Rgba, rPicture.m_Width, rPicture.m_Height)) return true;
  std::fprintf(stderr, "png_probe: %s is not a readable PNG picture\n", pPath);
  return false;
}

// A whole number from 0 up, or -1.
long Number(const char* pText) {
  char* pEnd = nullptr;
  const long Value = std::strtol(pText, &pEnd, 10);
  return pEnd == pText || *pEnd != '\0' || Value < 0 ? -1 : Value;
}

int Probe(const char* pPath, const char* pX, const char* pY) {
  tPicture Picture;
  if (!Read(pPath, Picture)) return 1;
  const long X = Number(pX), Y = Number(pY);
  if (X < 0 || Y < 0 || X >= static_cast<long>(Picture.m_Width) || Y >= static_cast<long>(Picture.m_Height)) {
    std::fprintf(stderr, "png_probe: (%s, %s) is outside the %u x %u picture\n", pX, pY, Picture.m_Width,
                 Picture.m_Height);
    return 1;
  }
  const uint8_t* p = &Picture.m_Rgba[(static_cast<size_t>(Y) * Picture.m_Width + static_cast<size_t>(X)) * 4];
  std::printf("%u %u %u %u\n", p[0], p[1], p[2], p[3]);
  return 0;
}

// pRect: X, Y, WIDTH and HEIGHT, or null for the whole picture.
int Compare(const char* pPath, const char* pStored, char** pRect) {
  tPicture Picture;
  if (!Read(pPath, Picture)) return 1;
  if (pRect) {
    const long X = Number(pRect[0]), Y = Number(pRect[1]), Width = Number(pRect[2]), Height = Number(pRect[3]);
    if (X < 0 || Y < 0 || Width <= 0 || Height <= 0 || X + Width > static_cast<long>(Picture.m_Width) ||
        Y + Height > static_cast<long>(Picture.m_Height)) {
      std::fprintf(stderr, "png_probe: the rectangle (%s, %s) %s x %s is not inside the %u x %u picture\n", pRect[0],
                   pRect[1], pRect[2], pRect[3], Picture.m_Width, Picture.m_Height);
      return 1;
    }
    std::vector<uint8_t> Part;
    Part.reserve(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4);
    for (long Row = Y; Row < Y + Height; ++Row) {
      const auto First = Picture.m_Rgba.begin() + (Row * static_cast<long>(Picture.m_Width) + X) * 4;
      Part.insert(Part.end(), First, First + Width * 4);
    }
    Picture = {std::move(Part), static_cast<uint32_t>(Width), static_cast<uint32_t>(Height)};
  }
  const std::string Path = pPath;
  const size_t Slash = Path.find_last_of('/');
  const std::string Folder = Slash == std::string::npos ? "." : Path.substr(0, Slash);
  // A mismatch is printed by the comparison.
  return StoredImage_Compare(Picture.m_Rgba, Picture.m_Width, Picture.m_Height, pStored, {}, Folder).empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--compare") != 0) return Probe(argv[1], argv[2], argv[3]);
  if ((argc == 4 || argc == 8) && std::strcmp(argv[1], "--compare") == 0)
    return Compare(argv[2], argv[3], argc == 8 ? argv + 4 : nullptr);
  std::fprintf(stderr, "usage: png_probe FILE X Y\n       png_probe --compare FILE STORED [X Y WIDTH HEIGHT]\n");
  return 2;
}

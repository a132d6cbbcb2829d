/*
 * Judges a picture by the share of its pixels that stray too far from a stored PNG, and leaves
 * pictures behind to look at when it fails. StoredImage_Compare does the work: it checks the
 * buffer, serves an update request, then gathers any mismatch in a text whose emptiness means
 * success. The PNG functions beneath it use libpng's simplified interface with tightly packed RGBA
 * rows. StoredImage_CompareFile wraps it for command-line use and turns the text into an exit
 * code.
 */
#include "Support/StoredImage.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string BaseName(const std::string& Path) {
  // "Images/draw2d_4x3.png" becomes "draw2d_4x3"; a name without a slash or ".png" is kept whole.
  const size_t Slash = Path.find_last_of('/');
  std::string Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  const size_t Dot = Name.rfind(".png");
  return Dot == std::string::npos ? Name : Name.substr(0, Dot);
}

bool UpdateRequested() {
  const char* pValue = std::getenv("ORBIAN_UPDATE_IMAGES");
  // Exactly "1" counts; unset, empty, "0" or "true" all leave the stored images alone.
  return pValue && std::strcmp(pValue, "1") == 0;
}

}  // namespace

bool StoredImage_ReadPNG(const std::string& Path, std::vector<uint8_t>& Rgba, uint32_t& Width, uint32_t& Height) {
  png_image Image;
  // libpng expects the structure zeroed and its version set before the first call.
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Image, Path.c_str())) return false;
  // Set between the two read calls, this makes libpng convert whatever the file holds to 8-bit
  // RGBA. PNG_IMAGE_SIZE depends on it too: a 4x3 image needs 48 bytes.
  Image.format = PNG_FORMAT_RGBA;
  Width = Image.width;
  Height = Image.height;
  Rgba.resize(PNG_IMAGE_SIZE(Image));
  if (!png_image_finish_read(&Image, nullptr, Rgba.data(), 0, nullptr)) {
    png_image_free(&Image);
    return false;
  }
  return true;
}

bool StoredImage_WritePNG(const std::string& Path, const std::vector<uint8_t>& Rgba, uint32_t Width,
                          uint32_t Height) {
  // Keeps libpng from reading past the buffer. The cast makes the product size_t, so it does not
  // wrap at 32 bits.
  if (Rgba.size() < static_cast<size_t>(Width) * Height * 4) return false;
  png_image Image;
  std::memset(&Image, 0, sizeof Image);
  Image.version = PNG_IMAGE_VERSION;
  Image.width = Width;
  Image.height = Height;
  Image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&Image, Path.c_str(), 0, Rgba.data(), 0, nullptr) != 0;
}

std::string StoredImage_Compare(const std::vector<uint8_t>& Rgba, uint32_t Width, uint32_t Height,
                                const std::string& StoredPath, const tStoredImageTolerance& Tolerance,
                                const std::string& OutputFolder) {
  if (Rgba.size() < static_cast<size_t>(Width) * Height * 4) return "the picture is smaller than its size says";
  // Handled before the stored image is read, so an update can also create one that does not exist
  // yet.
  if (UpdateRequested()) {
    if (!StoredImage_WritePNG(StoredPath, Rgba, Width, Height)) return "cannot rewrite " + StoredPath;
    std::printf("rewrote %s: look at it before committing it\n", StoredPath.c_str());
    return "";
  }
  std::vector<uint8_t> Stored;
  uint32_t StoredWidth = 0, StoredHeight = 0;
  std::string Failure;
  if (!StoredImage_ReadPNG(StoredPath, Stored, StoredWidth, StoredHeight)) {
    // Noted rather than returned, so that the actual picture is still written below.
    Failure = "cannot read the stored image " + StoredPath;
  } else if (StoredWidth != Width || StoredHeight != Height) {
    Failure = "the picture is " + std::to_string(Width) + "x" + std::to_string(Height) + ", the stored image " +
              std::to_string(StoredWidth) + "x" + std::to_string(StoredHeight);
  }
  std::vector<uint8_t> Difference(Rgba.size(), 0);
  size_t Differing = 0;
  int32_t Largest = 0;
  if (Failure.empty()) {
    for (size_t Pixel = 0; Pixel < static_cast<size_t>(Width) * Height; ++Pixel) {
      bool bDiffers = false;
      for (size_t Channel = 0; Channel < 4; ++Channel) {
        const size_t i = Pixel * 4 + Channel;
        const int32_t d = std::abs(static_cast<int32_t>(Rgba[i]) - static_cast<int32_t>(Stored[i]));
        if (d > Largest) Largest = d;
        // With the default tolerance of 2, a difference of 2 passes and 3 marks the pixel. Alpha
        // counts like the colours, and a pixel counts once however many channels differ.
        if (d > Tolerance.m_MaxChannelDifference) bDiffers = true;
        // Differences are scaled by 4 and capped: 3 shows as 12, and 64 or more as 255. Alpha is
        // forced opaque, or the difference picture would be invisible.
        Difference[i] = Channel == 3 ? 255 : static_cast<uint8_t>(d * 4 > 255 ? 255 : d * 4);
      }
      if (bDiffers) ++Differing;
    }
    const double Share = static_cast<double>(Differing) / (static_cast<double>(Width) * Height);
    // At the default share of 0.002, a 100x100 picture passes with 20 differing pixels and fails
    // with 21.
    if (Share > Tolerance.m_MaxDifferingShare) {
      char Text[160];
      std::snprintf(Text, sizeof Text, "%zu pixels (%.3f %%) differ by more than %d (largest difference %d)",
                    Differing, Share * 100.0, Tolerance.m_MaxChannelDifference, Largest);
      Failure = Text;
    }
  }
  if (Failure.empty()) return "";
  const std::string Base = OutputFolder + "/" + BaseName(StoredPath);
  const std::string ActualPath = Base + ".actual.png";
  const std::string DiffPath = Base + ".diff.png";
  StoredImage_WritePNG(ActualPath, Rgba, Width, Height);
  // Differing is still 0 when the sizes differ or the stored image was unreadable, as no pixels
  // were compared then.
  if (Differing > 0) StoredImage_WritePNG(DiffPath, Difference, Width, Height);
  std::printf("stored image %s: %s\n  actual picture: %s\n", StoredPath.c_str(), Failure.c_str(), ActualPath.c_str());
  if (Differing > 0) std::printf("  difference: %s\n", DiffPath.c_str());
  return Failure + " (actual picture " + ActualPath + ")";
}

int StoredImage_CompareFile(const char* pProgram, const char* pShot, const char* pStored) {
  std::vector<uint8_t> Rgba;
  uint32_t Width = 0, Height = 0;
  if (!StoredImage_ReadPNG(pShot, Rgba, Width, Height)) {
    std::fprintf(stderr, "%s: cannot read %s\n", pProgram, pShot);
    return 1;
  }
  const std::string Failure = StoredImage_Compare(Rgba, Width, Height, pStored);
  if (Failure.empty()) return 0;
  std::fprintf(stderr, "%s: %s\n", pProgram, Failure.c_str());
  return 1;
}

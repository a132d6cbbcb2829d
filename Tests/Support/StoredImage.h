// Compares a picture with a stored image (PNG), for drawing tests and demos.
//
//   std::string Failure = StoredImage_Compare(Rgba, Width, Height, "Tests/Demo/Images/draw2d_4x3.png");
//   EXPECT_EQ(Failure, "");
//
// Two pictures match when they have the same size and each channel of each
// pixel differs by at most the tolerance, except for at most the given share
// of pixels (edges may fall on either side of a pixel).  On a mismatch the
// actual picture and a difference picture (black where the pixels match, the
// difference scaled up elsewhere) are written into the output folder (the
// current folder by default) as <stored name>.actual.png and
// <stored name>.diff.png, and their paths are printed and named in the
// answer.
//
// With the environment variable ORBIAN_UPDATE_IMAGES=1 the stored image is
// rewritten from the actual picture instead (and the comparison passes):
// look at a rewritten image before committing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tStoredImageTolerance {
  int32_t m_MaxChannelDifference = 2;
  double m_MaxDifferingShare = 0.002;  // 0.2 % of the pixels
};

// "" when the picture matches the stored image, else what did not match.
std::string StoredImage_Compare(const std::vector<uint8_t>& Rgba, uint32_t Width, uint32_t Height,
                                const std::string& StoredPath, const tStoredImageTolerance& Tolerance = {},
                                const std::string& OutputFolder = ".");

// RGBA8 rows top-down; false when the file cannot be read as a PNG.
bool StoredImage_ReadPNG(const std::string& Path, std::vector<uint8_t>& Rgba, uint32_t& Width, uint32_t& Height);
bool StoredImage_WritePNG(const std::string& Path, const std::vector<uint8_t>& Rgba, uint32_t Width,
                          uint32_t Height);

// A program's "--compare SHOT.png STORED.png": the screenshot file against
// the stored image, what went wrong printed on standard error under
// pProgram; 0 when they match, else 1.
int StoredImage_CompareFile(const char* pProgram, const char* pShot, const char* pStored);

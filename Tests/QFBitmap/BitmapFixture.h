// Bitmaps loaded from packages that the bitmap writer (Tools/Bitmap) makes,
// with the graphics layer's recording back end and a 640 × 480 2D space.
//
//   class MyTest : public BitmapTest {};
//   TEST_F(MyTest, Loads) {
//     tBmPackBitmap b = BitmapOf("tex", 8, 8, 0xFF0000FF, GX_TF_RGB5A3);
//     ASSERT_TRUE(Load({b}));
//     tWIIBitmap* pTex = Get("tex");           // no reference of the test's
//     pTex->UseTexture(GX_TEXMAP0, GX_TLUT0);
//   }
//
// Every package goes into a block of the test's group; the blocks, and every
// bitmap left in any group (slices made empty, loads that failed), go at the
// end of the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BmPack.h"
#include "Platform/GX.h"
#include "Platform/GXHost.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFBitmap/WIIBitmap.h"
#include "Support/GXTestSupport.h"
#include "Support/TestPackages.h"
#include "Support/TestScreen.h"

// A Width × Height picture of one colour (0xRRGGBBAA) in a console format.
tBmPackBitmap BitmapOf(const std::string& Name, int32_t Width, int32_t Height, uint32_t Colour,
                       uint32_t Format = GX_TF_RGBA8);
// A picture whose texel (x, y) has the colour Fn(x, y).
template <class F>
tBmPackBitmap BitmapFrom(const std::string& Name, int32_t Width, int32_t Height, uint32_t Format, F Fn) {
  tBmPackBitmap b = BitmapOf(Name, Width, Height, 0, Format);
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) {
      const uint32_t c = Fn(x, y);
      uint8_t* p = &b.m_Rgba[(static_cast<size_t>(y) * Width + x) * 4];
      p[0] = static_cast<uint8_t>(c >> 24);
      p[1] = static_cast<uint8_t>(c >> 16);
      p[2] = static_cast<uint8_t>(c >> 8);
      p[3] = static_cast<uint8_t>(c);
    }
  return b;
}

// The package of the bitmaps in a byte order (a failure of the test when the
// writer refuses them).
std::vector<uint8_t> BitmapPackage(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle = false);
// The same as a package description.
std::string BitmapDescription(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle = false);

class BitmapTest : public PackageTest {
 protected:
  BitmapTest() : m_Screen(GXEurgb60Hz480IntDf) {}
  void SetUp() override;
  void TearDown() override;

  // Loads the bitmaps as one package; the answer of tQFAssetPool::Load.
  bool Load(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle = false);
  // Loads the package a description describes.
  bool LoadText(const std::string& Description);
  bool LoadBytes(const std::vector<uint8_t>& Bytes);
  // The bitmap of that name in the test's group (the test holds no
  // reference), or null.
  tWIIBitmap* Get(const std::string& Name);
  // Releases the blocks loaded so far (their bitmaps go).
  void ReleaseBlocks();

  HostGXRecording& Rec() { return m_GX.Recording(); }
  // Texels of a bitmap decoded by the layer (rows top-down, RGBA8).
  static std::vector<uint8_t> Decoded(const tWIIBitmap& rBitmap);

  ScopedGX m_GX{HostGXBackendKind::Recording, &GXEurgb60Hz480IntDf};
  ScopedTestScreen m_Screen;

 private:
  std::vector<tQFAssetBlock*> m_Blocks;
  int32_t m_Packages = 0;
};

// The 32-bit value of the texel's four bytes (0xRRGGBBAA).
inline uint32_t RgbaAt(const std::vector<uint8_t>& Rgba, size_t Index) {
  const uint8_t* p = &Rgba[4 * Index];
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

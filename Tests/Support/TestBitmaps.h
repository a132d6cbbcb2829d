// Real bitmaps for tests of drawing code, and what the recording back end
// says was bound.
//
//   tWIIBitmap* pBitmap = TestBitmap_New("tex", nullptr);        // 8 × 8 white I8 texels
//   TestBitmap_SetTexture(pBitmap, GX_TF_RGB5A3, Rgba, 16, 16);   // a texture of its own
//   TestBitmap_SetSize(pBitmap, 64, 32, 48, 20, tQFBitmap::BITMAP_SPRITE);  // header sizes only
//   ...
//   std::vector<TestTextureLoad> Loads = TestBitmap_Loads(Recording);
//   EXPECT_EQ(Loads[0].m_pImage, pBitmap->GetImageData());
//   TestBitmap_ReleaseAll();                                      // at the end
//
// The bitmaps are made by tWIIBitmap::CreateBitmap in the group given (the
// current group for null) and hold no reference of the test's; ReleaseAll
// releases every one made here.  Header fields that only files carry are set
// through tQFBitmapTestAccess, which only tests define.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/GXHost.h"
#include "QFAsset/QFAssetGroup.h"
#include "QFBitmap/WIIBitmap.h"

class tQFBitmapTestAccess {
 public:
  static void SetSize(tQFBitmap& rBitmap, int32_t Width, int32_t Height, int32_t SpriteWidth, int32_t SpriteHeight,
                      uint8_t BitmapType);
  // The header fields the console format is derived from.
  static void SetFormatFields(tQFBitmap& rBitmap, uint8_t Depth, uint8_t Alpha, uint8_t Compression);
};

tWIIBitmap* TestBitmap_New(const char* pName, tQFAssetGroup* pGroup);
// Width × Height texels of RGBA8 (rows top-down) encoded in a direct console
// format, with the sprite the whole texture unless SpriteWidth and
// SpriteHeight are given (then the bitmap is a BITMAP_SPRITE).  False for a
// format the encoder refuses or sides outside 1..1024.
bool TestBitmap_SetTexture(tWIIBitmap* pBitmap, uint32_t Format, const uint8_t* pRGBA, int32_t Width, int32_t Height,
                           int32_t SpriteWidth = 0, int32_t SpriteHeight = 0);
void TestBitmap_SetSize(tWIIBitmap* pBitmap, int32_t Width, int32_t Height, int32_t SpriteWidth, int32_t SpriteHeight,
                        uint8_t BitmapType);
void TestBitmap_ReleaseAll();

// One GXLoadTexObj of a recording: the texels and the texture map.
struct TestTextureLoad {
  const void* m_pImage;
  uint32_t m_Map;
};
std::vector<TestTextureLoad> TestBitmap_Loads(const HostGXRecording& rRecording);

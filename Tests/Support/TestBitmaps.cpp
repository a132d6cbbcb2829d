// Real bitmaps for tests of drawing code.
#include "Support/TestBitmaps.h"

#include <cstdio>
#include <cstring>

#include "QFAsset/QFAssetPool.h"

namespace {

// Makes small real bitmaps for drawing tests, gives them new texels and sizes, and lists the
// texture loads found in a GX recording. TestBitmap_New and TestBitmap_SetTexture both create
// through CreateIn, but only the former adds to the shared Made() list, which
// TestBitmap_ReleaseAll empties. tQFBitmapTestAccess writes the bitmap's fields directly and
// leaves its texels alone.
std::vector<tWIIBitmap*>& Made() {
  static std::vector<tWIIBitmap*> s_Made;
  return s_Made;
}

// CreateBitmap in the bitmap's (or the given) group, leaving the caller's
// current group as it was; the reference it gives is dropped.
tWIIBitmap* CreateIn(tQFAssetGroup* pGroup, const char* pName, int32_t Width, int32_t Height, uint32_t Format,
                     const void* pTexels) {
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  if (pGroup) tQFAssetPool::SetGroup(pGroup);
  tWIIBitmap* pBitmap =
      tWIIBitmap::CreateBitmap(pName, Width, Height, static_cast<int32_t>(Format), false, pTexels, nullptr);
  // Falls back to the root when the caller had no current group.
  tQFAssetPool::SetGroup(pCaller ? pCaller : tQFAssetPool::GetRoot());
  if (pBitmap) pBitmap->DecRef();
  return pBitmap;
}

}  // namespace

// The sizes are stored in 16 bits, so they must not exceed 32767.
void tQFBitmapTestAccess::SetSize(tQFBitmap& rBitmap, int32_t Width, int32_t Height, int32_t SpriteWidth,
                                  int32_t SpriteHeight, uint8_t BitmapType) {
  rBitmap.m_Width = static_cast<int16_t>(Width);
  rBitmap.m_Height = static_cast<int16_t>(Height);
  rBitmap.m_SpriteWidth = static_cast<int16_t>(SpriteWidth);
  rBitmap.m_SpriteHeight = static_cast<int16_t>(SpriteHeight);
  rBitmap.m_BitmapType = BitmapType;
}

void tQFBitmapTestAccess::SetFormatFields(tQFBitmap& rBitmap, uint8_t Depth, uint8_t Alpha, uint8_t Compression) {
  rBitmap.m_ColourDepth = Depth;
  rBitmap.m_Alpha = Alpha;
  rBitmap.m_CompressionType = Compression;
}

tWIIBitmap* TestBitmap_New(const char* pName, tQFAssetGroup* pGroup) {
  // GX_TF_I8 takes one byte per texel, so 8 x 8 texels fill exactly 64 bytes.
  uint8_t White[64];
  std::memset(White, 0xFF, sizeof(White));
  tWIIBitmap* pBitmap = CreateIn(pGroup, pName, 8, 8, GX_TF_I8, White);
  if (pBitmap) Made().push_back(pBitmap);
  return pBitmap;
}

bool TestBitmap_SetTexture(tWIIBitmap* pBitmap, uint32_t Format, const uint8_t* pRGBA, int32_t Width, int32_t Height,
                           int32_t SpriteWidth, int32_t SpriteHeight) {
  // GX textures are at most 1024 texels a side; the check also keeps the 16-bit casts below exact.
  if (!pBitmap || Width <= 0 || Height <= 0 || Width > 1024 || Height > 1024) return false;
  const uint16_t W = static_cast<uint16_t>(Width), H = static_cast<uint16_t>(Height);
  std::vector<uint8_t> Texels(GXGetTexBufferSize(W, H, Format, GX_FALSE, 0));
  if (Texels.empty() || !HostGXEncodeTexture(Format, pRGBA, W, H, Texels.data(), static_cast<uint32_t>(Texels.size())))
    return false;
  // Creating under the same name and group has to give back the same bitmap with the new texels.
  // Another pointer means the caller's bitmap was not the one filled, which counts as failure.
  if (CreateIn(pBitmap->GetGroup(), pBitmap->GetName(), Width, Height, Format, Texels.data()) != pBitmap) return false;
  // Both sprite sizes must be positive: 16 by 0 gives a normal bitmap whose sprite size is the
  // whole bitmap.
  const bool bSprite = SpriteWidth > 0 && SpriteHeight > 0;
  tQFBitmapTestAccess::SetSize(*pBitmap, Width, Height, bSprite ? SpriteWidth : Width, bSprite ? SpriteHeight : Height,
                               bSprite ? tQFBitmap::BITMAP_SPRITE : tQFBitmap::BITMAP_NORMAL);
  return true;
}

void TestBitmap_SetSize(tWIIBitmap* pBitmap, int32_t Width, int32_t Height, int32_t SpriteWidth, int32_t SpriteHeight,
                        uint8_t BitmapType) {
  if (pBitmap) tQFBitmapTestAccess::SetSize(*pBitmap, Width, Height, SpriteWidth, SpriteHeight, BitmapType);
}

void TestBitmap_ReleaseAll() {
  for (tWIIBitmap* p : Made()) {
    // CreateIn dropped the creation reference, so one is taken here for Release to give up.
    p->IncRef();
    p->Release();
  }
  Made().clear();
}

std::vector<TestTextureLoad> TestBitmap_Loads(const HostGXRecording& rRecording) {
  std::vector<TestTextureLoad> Loads;
  for (const HostGXRecordedCall& c : rRecording.calls) {
    if (c.name != "GXLoadTexObj") continue;
    void* pImage = nullptr;
    const size_t Comma = c.args.rfind(',');
    // The text must start with the image pointer and end with a number after its last comma:
    // "0x1000, 2" gives image 0x1000 and 2. Calls that do not fit are left out.
    if (std::sscanf(c.args.c_str(), "%p", &pImage) != 1 || Comma == std::string::npos) continue;
    Loads.push_back({pImage, static_cast<uint32_t>(std::strtoul(c.args.c_str() + Comma + 1, nullptr, 10))});
  }
  return Loads;
}

/*
 * Builds packages of plain-coloured bitmaps, loads them through the asset pool and takes them down
 * again after each test. Load and LoadText turn their input into package bytes; LoadBytes writes
 * those to a file and loads it into a new block. The blocks are kept in m_Blocks until
 * ReleaseBlocks or TearDown, so a bitmap from Get may be used only while its block, or another
 * holder, keeps it.
 */
#include "BitmapFixture.h"

#include "AstPack.h"
#include "QFAsset/QFAssetIterator.h"
#include "QFAsset/QFAssetPool.h"
#include "XQMem/XQMem.h"

tBmPackBitmap BitmapOf(const std::string& Name, int32_t Width, int32_t Height, uint32_t Colour, uint32_t Format) {
  tBmPackBitmap b;
  b.m_Name = Name;
  b.m_Format = Format;
  BmPack_Fill(b, Width, Height, Colour);
  return b;
}

std::string BitmapDescription(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle) {
  std::string Text, Error;
  EXPECT_TRUE(BmPack_Describe(Bitmaps, bLittle, Text, Error)) << Error;
  return Text;
}

std::vector<uint8_t> BitmapPackage(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  EXPECT_TRUE(BmPack_Write(Bitmaps, bLittle, Bytes, Error)) << Error;
  return Bytes;
}

void BitmapTest::SetUp() {
  PackageTest::SetUp();
  tWIIBitmap::GetAssetType();
  Rec().Clear();
}

void BitmapTest::TearDown() {
  ReleaseBlocks();
  PresentFrames(3);
  // Bitmaps left anywhere (placeholders of slices, failed loads) go too.
  // Dropping a bitmap's slices may destroy them: each pass looks again.
  const auto First = [](bool bWithSlices) -> tQFBitmap* {
    // A new iterator for each search: the loops below change the pool between searches, which
    // could leave a kept position at a removed asset.
    tQFAssetIteratorBase Assets(tQFAssetPool::GetRoot(), true);
    while (tQFAsset* p = Assets.GetNext())
      if (p->GetTypeID() == tQFBitmap::TypeID && (!bWithSlices || static_cast<tQFBitmap*>(p)->GetNumSlices() > 0))
        return static_cast<tQFBitmap*>(p);
    return nullptr;
  };
  while (tQFBitmap* p = First(true)) p->ReleaseExtraInfo();
  while (tQFBitmap* p = First(false)) QFDelete(p);
  PackageTest::TearDown();
}

bool BitmapTest::LoadBytes(const std::vector<uint8_t>& Bytes) {
  // The counter gives each package of a test a file name of its own.
  const std::string Name = "bitmaps" + std::to_string(++m_Packages) + ".ast";
  WriteBytes(Name, Bytes);
  tQFAssetBlock* pBlock = new tQFAssetBlock;
  // Recorded before the load, so that ReleaseBlocks also frees the block of a load that fails.
  m_Blocks.push_back(pBlock);
  return tQFAssetPool::Load(Name.c_str(), pBlock, true);
}

bool BitmapTest::Load(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle) {
  return LoadBytes(BitmapPackage(Bitmaps, bLittle));
}

bool BitmapTest::LoadText(const std::string& Description) { return LoadBytes(TestPackage(Description)); }

tWIIBitmap* BitmapTest::Get(const std::string& Name) {
  tQFAsset* p = tQFAssetPool::Find(Name.c_str(), tQFBitmap::TypeID, false);
  // The reference that Find took is given back, so tests can compare counts without allowing for
  // one of their own.
  if (p) p->DecRef();
  return static_cast<tWIIBitmap*>(p);
}

void BitmapTest::ReleaseBlocks() {
  for (tQFAssetBlock* p : m_Blocks) {
    p->Release();
    delete p;
  }
  m_Blocks.clear();
}

std::vector<uint8_t> BitmapTest::Decoded(const tWIIBitmap& rBitmap) {
  const uint32_t W = static_cast<uint32_t>(rBitmap.GetWidth()), H = static_cast<uint32_t>(rBitmap.GetHeight());
  std::vector<uint8_t> Rgba(static_cast<size_t>(W) * H * 4);
  const bool bDecoded = HostGXDecodeTexture(static_cast<uint32_t>(rBitmap.GetImageFormat()), rBitmap.GetImageData(),
                                            rBitmap.GetImageSize(false), W, H, Rgba.data(), rBitmap.GetPalette(),
                                            GX_TL_RGB5A3, static_cast<uint32_t>(rBitmap.GetPaletteSize()));
  EXPECT_TRUE(bDecoded) << rBitmap.GetName();
  return Rgba;
}

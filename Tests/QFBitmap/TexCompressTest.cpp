// The run-time texture block compressor (development build only): reference
// colours, block encoding, the tile order, the destination check, and
// bitmaps compressed in place, decoded back through the graphics layer.
#include "QFBitmap/WIITexCompress.h"

#if !ORBIAN_RELEASE_BUILD

#include <cstring>
#include <vector>

#include "BitmapFixture.h"

namespace {

using TexCompress = BitmapTest;

// The 8 bytes of one block, and its parts.
struct tBlock {
  uint8_t m_Bytes[8];
  uint16_t C0() const { return static_cast<uint16_t>(m_Bytes[0] << 8 | m_Bytes[1]); }
  uint16_t C1() const { return static_cast<uint16_t>(m_Bytes[2] << 8 | m_Bytes[3]); }
  uint32_t Index(int32_t Texel) const {
    const uint32_t Bits = uint32_t(m_Bytes[4]) << 24 | uint32_t(m_Bytes[5]) << 16 | uint32_t(m_Bytes[6]) << 8 | m_Bytes[7];
    return (Bits >> (30 - 2 * Texel)) & 3;
  }
};

tBlock Encode(const uint32_t* pTexels) {
  uint32_t C0 = 0, C1 = 0;
  ChooseReferenceColours(pTexels, C0, C1);
  tBlock b;
  EncodeBlock(pTexels, C0, C1, b.m_Bytes);
  return b;
}

// RGBA8 tiles (alpha-red pairs, then green-blue pairs) of a picture given as
// colour values 0xRRGGBBAA, rows top-down.
std::vector<uint8_t> Tiles(const std::vector<uint32_t>& Picture, int32_t W, int32_t H) {
  std::vector<uint8_t> Out;
  for (int32_t ty = 0; ty < H; ty += 4)
    for (int32_t tx = 0; tx < W; tx += 4) {
      uint8_t Tile[64];
      for (int32_t i = 0; i < 16; ++i) {
        const uint32_t c = Picture[static_cast<size_t>(ty + i / 4) * W + tx + i % 4];
        Tile[2 * i] = static_cast<uint8_t>(c);
        Tile[2 * i + 1] = static_cast<uint8_t>(c >> 24);
        Tile[32 + 2 * i] = static_cast<uint8_t>(c >> 16);
        Tile[33 + 2 * i] = static_cast<uint8_t>(c >> 8);
      }
      Out.insert(Out.end(), Tile, Tile + 64);
    }
  return Out;
}

// The picture the layer decodes from CMPR bytes.
std::vector<uint8_t> DecodeCMPR(const std::vector<uint8_t>& Bytes, int32_t W, int32_t H) {
  std::vector<uint8_t> Rgba(static_cast<size_t>(W) * H * 4);
  EXPECT_TRUE(HostGXDecodeTexture(GX_TF_CMPR, Bytes.data(), static_cast<uint32_t>(Bytes.size()), static_cast<uint32_t>(W),
                                  static_cast<uint32_t>(H), Rgba.data()));
  return Rgba;
}

TEST_F(TexCompress, TheColourHelpers) {
  EXPECT_EQ(MSRGBA_To_RGB565(0xFFFFFFFFu), 0xFFFF);
  EXPECT_EQ(MSRGBA_To_RGB565(0x08FF00FFu), 0x0FE0);
  EXPECT_EQ(MSRGBA_To_RGB565(0x336699FFu), 0x3333);
  EXPECT_EQ(GetColourMagnitudeSquared(0x10203040u, 0x13241840u), 9u + 16u + 576u);
  EXPECT_EQ(GetColourMagnitudeSquared(0x000000FFu, 0x00000000u), 0u);  // alpha does not count
  EXPECT_EQ(InterpolateColour(0x000000FFu, 0xFF3000FFu, 1, 3), 0x551000FFu);
  EXPECT_EQ(InterpolateColour(0x00000000u, 0xFF3000FFu, 2, 3), 0xAA2000FFu);
  EXPECT_EQ(InterpolateColour(0x10203000u, 0x11213100u, 1, 2), 0x102030FFu);  // truncated
  EXPECT_EQ(GetCompressedSizeRGB888(64, 32), 1024u);
  EXPECT_EQ(GetCompressedSizeRGB888(8, 8), 32u);
  // A side that is not a multiple of 4 counts as (side / 4 + 1) × 2.
  EXPECT_EQ(GetCompressedSizeRGB888(12, 10), (12 * 6 / 16) * 8u);
}

TEST_F(TexCompress, AUniformOpaqueBlockUsesItsColourAndItsComplement) {
  const struct {
    uint32_t m_Colour;
    uint32_t m_Index;
  } Cases[] = {{0x336699FFu, 1}, {0xE0E0E0FFu, 0}, {0x000000FFu, 1}, {0xFFFFFFFFu, 0}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_Colour);
    uint32_t Texels[16];
    for (uint32_t& t : Texels) t = c.m_Colour;
    uint32_t C0, C1;
    ChooseReferenceColours(Texels, C0, C1);
    const uint32_t Complement = ~c.m_Colour;
    EXPECT_EQ(c.m_Index == 1 ? C0 : C1, Complement);
    EXPECT_EQ(c.m_Index == 1 ? C1 : C0, c.m_Colour);
    const tBlock b = Encode(Texels);
    // The larger first: four-colour mode.
    EXPECT_GT(b.C0(), b.C1());
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(b.Index(i), c.m_Index) << i;
  }
}

TEST_F(TexCompress, ATransparentTexelTakesIndexThreeInThreeColourMode) {
  uint32_t Texels[16];
  for (int32_t i = 0; i < 16; ++i) Texels[i] = i < 8 ? 0xFF0000FFu : 0x0000FFFFu;
  Texels[5] = 0xFF000080u;
  const tBlock b = Encode(Texels);
  EXPECT_LE(b.C0(), b.C1());
  EXPECT_EQ(b.Index(5), 3u);
  for (int32_t i = 0; i < 16; ++i)
    if (i != 5) {
      EXPECT_NE(b.Index(i), 3u) << i;
    }
  // The reference colours come from the opaque texels only: the farthest
  // pair, the first pair winning a tie.
  uint32_t C0, C1;
  ChooseReferenceColours(Texels, C0, C1);
  EXPECT_EQ(C0, 0x0000FFFFu);
  EXPECT_EQ(C1, 0xFF0000FFu);
}

TEST_F(TexCompress, TheModeFollowsTheValuesTheDecoderCompares) {
  // Green-ish and red-ish with a hole: as 32-bit values (8, 255, 0) is the
  // smaller, as RGB565 values the larger.  Three-colour mode needs the
  // smaller RGB565 value first, or the hole is drawn opaque.
  std::vector<uint32_t> Picture(64, 0x090000FFu);
  for (int32_t i = 0; i < 8; ++i) Picture[(i / 4) * 8 + i % 4] = 0x08FF00FFu;
  Picture[3 * 8 + 3] = 0x00000000u;
  const std::vector<uint8_t> Source = Tiles(Picture, 8, 8);
  std::vector<uint8_t> Dest(GetCompressedSizeRGB888(8, 8));
  ASSERT_TRUE(CompressRGB888(Dest.data(), static_cast<uint32_t>(Dest.size()), Source.data(), 8, 8));
  const std::vector<uint8_t> Rgba = DecodeCMPR(Dest, 8, 8);
  EXPECT_EQ(Rgba[(3 * 8 + 3) * 4 + 3], 0);
  for (int32_t i = 0; i < 64; ++i)
    if (i != 27) {
      EXPECT_EQ(Rgba[i * 4 + 3], 255) << i;
    }
  EXPECT_EQ(RgbaAt(Rgba, 0) & 0xFFFFFF00u, 0x08FF0000u);

  // Two opaque colours that reduce to one RGB565 value: three-colour mode
  // without the transparent index.
  uint32_t Texels[16];
  for (int32_t i = 0; i < 16; ++i) Texels[i] = i & 1 ? 0x080000FFu : 0x090000FFu;
  const tBlock b = Encode(Texels);
  EXPECT_EQ(b.C0(), b.C1());
  for (int32_t i = 0; i < 16; ++i) EXPECT_NE(b.Index(i), 3u) << i;
}

TEST_F(TexCompress, TilesHoldTheirFourBlocksInOrder) {
  // A 16 × 8 picture whose 4 × 4 blocks each have a colour of their own.
  const uint32_t Colours[8] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu,
                               0xFF00FFFFu, 0x00FFFFFFu, 0xFFFF00FFu, 0x000000FFu};
  std::vector<uint32_t> Picture(16 * 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x) Picture[static_cast<size_t>(y) * 16 + x] = Colours[(y / 4) * 4 + x / 4];
  std::vector<uint8_t> Dest(GetCompressedSizeRGB888(16, 8));
  ASSERT_EQ(Dest.size(), 64u);
  ASSERT_TRUE(CompressRGB888(Dest.data(), 64, Tiles(Picture, 16, 8).data(), 16, 8));
  const std::vector<uint8_t> Rgba = DecodeCMPR(Dest, 16, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 16; ++x)
      EXPECT_EQ(RgbaAt(Rgba, static_cast<size_t>(y) * 16 + x), Picture[static_cast<size_t>(y) * 16 + x]) << x << "," << y;
}

TEST_F(TexCompress, ADestinationOneByteShortIsRefusedUntouched) {
  const std::vector<uint8_t> Source(64 * 32 * 4, 0xFF);
  std::vector<uint8_t> Dest(1024, 0xA5);
  EXPECT_FALSE(CompressRGB888(Dest.data(), 1023, Source.data(), 64, 32));
  EXPECT_TRUE(Asserted("Supplied destination buffer is too small for compression!"));
  EXPECT_EQ(std::count(Dest.begin(), Dest.end(), 0xA5), 1024);
}

TEST_F(TexCompress, BitmapsCompressInPlace) {
  const auto Colour = [](int32_t x, int32_t y) { return (x / 4 + y / 4) & 1 ? 0xFF0000FFu : 0x0000FFFFu; };
  tBmPackBitmap b = BitmapFrom("big", 16, 16, GX_TF_RGBA8, Colour);
  b.m_MipCount = 2;
  ASSERT_TRUE(Load({b, BitmapFrom("twelve", 12, 12, GX_TF_RGBA8, Colour), BitmapOf("rgb5a3", 8, 8, 0xFFFFFFFF, GX_TF_RGB5A3)}));
  tWIIBitmap* p = Get("big");
  ASSERT_TRUE(p->Compress());
  EXPECT_EQ(p->GetCompressionType(), tQFBitmap::COMPRESSION_S3TC);
  EXPECT_EQ(p->GetImageFormat(), GX_TF_CMPR);
  EXPECT_EQ(p->GetNumMipMaps(), 0);
  EXPECT_EQ(p->GetImageSize(true), 128u);
  EXPECT_EQ(p->GetTexObj().format, GX_TF_CMPR);
  EXPECT_EQ(p->GetTexObj().image, p->GetImageData());
  const std::vector<uint8_t> Rgba = Decoded(*p);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(RgbaAt(Rgba, static_cast<size_t>(y) * 16 + x), Colour(x, y)) << x << "," << y;
  // Once compressed, it stays as it is.
  m_Asserts.Clear();
  void* pImage = p->GetImageData();
  EXPECT_FALSE(p->Compress());
  EXPECT_EQ(p->GetImageData(), pImage);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // Sides that are not multiples of 8 would leave the layer short of bytes.
  tWIIBitmap* pTwelve = Get("twelve");
  pImage = pTwelve->GetImageData();
  EXPECT_FALSE(pTwelve->Compress());
  EXPECT_TRUE(Asserted("is 12x12: only sides that are multiples of 8 are compressed", true)) << m_Asserts.Describe();
  EXPECT_EQ(pTwelve->GetImageData(), pImage);
  EXPECT_EQ(pTwelve->GetImageFormat(), GX_TF_RGBA8);

  // Other depths are not compressed.
  m_Asserts.Clear();
  EXPECT_FALSE(Get("rgb5a3")->Compress());
  EXPECT_TRUE(Asserted("Compression for other colour depths not yet implemented"));
  EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_SAFE);
  EXPECT_EQ(Get("rgb5a3")->GetImageFormat(), GX_TF_RGB5A3);
}

}  // namespace

#endif

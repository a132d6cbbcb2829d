// The console bitmap: native texel and palette chunks, the formats they
// take, the texture and palette objects and their binding, run-time bitmaps,
// sizes, references between chunks, and finalising off the graphics thread.
#include <cstring>
#include <string>
#include <thread>

#include "BitmapFixture.h"
#include "QFAsset/QFAssetPool.h"
#include "Support/TestBitmaps.h"
#include "XQMem/XQMem.h"

namespace {

using BitmapBackEnd = BitmapTest;

// Description lines of Bytes zero bytes.
std::string Zeros(uint32_t Bytes) {
  std::string Out;
  // Each line holds up to 64 bytes at two hex digits a byte. 8,190 bytes make 127 full lines and
  // one of 62; 0 bytes make no line.
  for (uint32_t i = 0; i < Bytes; i += 64) {
    Out += "  bytes ";
    Out.append(2 * std::min<uint32_t>(64, Bytes - i), '0');
    Out += '\n';
  }
  return Out;
}

// A version-4 header (sides, depth, alpha, compression, mip count and
// channels as given) with a native 'IMAG' chunk of Bytes zero bytes (none
// when Bytes is negative).
std::string Native(const std::string& Name, int32_t W, int32_t H, int32_t Depth, int32_t Alpha, int32_t Compression,
                   int32_t Mips, int32_t Channels, int64_t Bytes) {
  // The two sides are written twice, as the header has two pairs of them. The texels that follow
  // are zero, so these bitmaps serve for sizes and refusals, not for colours.
  std::string Text = "set QFAS version=1\nasset BMAP \"" + Name + "\" version=4\n  s16 " + std::to_string(W) + " " +
                     std::to_string(H) + " " + std::to_string(W) + " " + std::to_string(H) + " 0 0\n  u8 0 0 1 " +
                     std::to_string(Compression) + " " + std::to_string(Depth) + " " + std::to_string(Alpha) +
                     " 1 1 0 0 " + std::to_string(Mips) + " 0 128\n  u8 " + std::to_string(Channels) + " 0 0 0\n";
  // The first word is the platform tag, and it is not counted in Bytes. With Bytes 0 the chunk is
  // still there and holds the tag alone; Bytes is signed and 64 bits wide so that a negative value
  // can leave the chunk out.
  if (Bytes >= 0) Text += "chunk IMAG\n  u32 0x52657600\n" + Zeros(static_cast<uint32_t>(Bytes));
  return Text;
}

TEST_F(BitmapBackEnd, ANativeChunkShortOfItsMipLevelsKeepsTheTopLevel) {
  // 64 × 64 RGB5A3 with two mip levels needs 8,192 + 2,048 + 512 bytes.
  ASSERT_TRUE(LoadText(Native("short", 64, 64, 16, 4, 0, 2, 4, 10240)));
  tWIIBitmap* p = Get("short");
  EXPECT_TRUE(p->IsValid());
  ASSERT_NE(p->GetImageData(), nullptr);
  // The 10,240 bytes would also cover the first mip level, but a chain that is not complete is
  // dropped as a whole and the count becomes 0.
  EXPECT_EQ(p->GetNumMipMaps(), 0);
  // 64 x 64 texels at two bytes each.
  EXPECT_EQ(p->GetImageSize(true), 8192u);
  // Debug lines are the development build's.
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_NE(m_Asserts.Printed().find("Incorrect image data on texture 'short'"), std::string::npos)
        << m_Asserts.Printed();
    EXPECT_NE(m_Asserts.Printed().find("expected 10752 bytes, got 10240 (mip-maps 2, 64x64)"), std::string::npos);
  }

  // Shorter than the top level: no texels, and the chunk's failure is
  // reported.
  m_Asserts.Clear();
  // Two bytes fewer than the 8,192 of the top level. The load as a whole still succeeds; the
  // bitmap exists without texels.
  ASSERT_TRUE(LoadText(Native("shorter", 64, 64, 16, 4, 0, 2, 4, 8190)));
  p = Get("shorter");
  EXPECT_EQ(p->GetImageData(), nullptr);
  EXPECT_TRUE(Asserted("Bitmap 'shorter': the image chunk failed to load")) << m_Asserts.Describe();

  // More than the whole chain: the rest of the chunk is skipped.
  m_Asserts.Clear();
  ASSERT_TRUE(LoadText(Native("longer", 8, 8, 32, 8, 0, 0, 4, 300)));
  p = Get("longer");
  ASSERT_NE(p->GetImageData(), nullptr);
  // 8 x 8 texels at four bytes are 256, so 44 of the 300 bytes are passed over without a report.
  EXPECT_EQ(p->GetImageSize(true), 256u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();

  // A mip count beyond the chain adds only levels the size check covers.
  ASSERT_TRUE(LoadText(Native("deep", 4, 4, 32, 8, 0, 255, 4, 64 * 3)));
  // The count keeps the header's 255. The size check is met by 192 bytes: the levels 4x4, 2x2 and
  // 1x1 take one 64-byte tile each.
  EXPECT_EQ(Get("deep")->GetNumMipMaps(), 255);
  EXPECT_NE(Get("deep")->GetImageData(), nullptr);
}

TEST_F(BitmapBackEnd, ThirtyTwoBitHeadersWithFewerChannelsAreIntensityFormats) {
  // Luminance in the upper three bytes and a different alpha in the lowest. The texel at x 1, y 2
  // has luminance 18 and alpha 108, so it is 0x1212126C. No value exceeds 255 on an 8 x 8 bitmap.
  const auto Grey = [](int32_t x, int32_t y) { return uint32_t(x * 16 + y) * 0x01010100u + uint32_t(x * 8 + 100); };
  // The same bitmaps are packed in both byte orders and must decode alike.
  for (bool bLittle : {false, true}) {
    SCOPED_TRACE(bLittle ? "little" : "big");
    // The second pass loads the same names, so the blocks of the first must go before it.
    ReleaseBlocks();
    ASSERT_TRUE(Load({BitmapFrom("ia8", 8, 8, GX_TF_IA8, Grey), BitmapFrom("i8", 8, 8, GX_TF_I8, Grey)}, bLittle));
    const tWIIBitmap* pIA = Get("ia8");
    EXPECT_EQ(pIA->GetImageFormat(), GX_TF_IA8);
    EXPECT_EQ(pIA->GetColourDepth(), 16);
    // 64 texels at two bytes, one for luminance and one for alpha; the I8 bitmap below needs half
    // of that.
    EXPECT_EQ(pIA->GetImageSize(false), 128u);
    const tWIIBitmap* pI = Get("i8");
    EXPECT_EQ(pI->GetImageFormat(), GX_TF_I8);
    EXPECT_EQ(pI->GetColourDepth(), 8);
    EXPECT_EQ(pI->GetImageSize(false), 64u);
    const std::vector<uint8_t> IA = Decoded(*pIA), I = Decoded(*pI);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const uint32_t c = Grey(x, y);
        const uint8_t Lum = static_cast<uint8_t>(c >> 24);
        // IA8 keeps the alpha, so 0x1212126C comes back unchanged. I8 has no alpha of its own and
        // decodes with the luminance in all four bytes, here 0x12121212.
        EXPECT_EQ(RgbaAt(IA, y * 8 + x), uint32_t(Lum) * 0x01010100u | (c & 0xFF)) << x << "," << y;
        EXPECT_EQ(RgbaAt(I, y * 8 + x), uint32_t(Lum) * 0x01010101u) << x << "," << y;
      }
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(BitmapBackEnd, TheFormatComesFromTheHeader) {
  tWIIBitmap* p = TestBitmap_New("f", nullptr);
  ASSERT_NE(p, nullptr);
  // Forget the format the run-time bitmap was made with.
  p->Reset();
  // At 16 bits the alpha depth decides: 0 gives RGB565, while 1 and 4 give RGB5A3. Compression 7
  // gives CMPR at either depth tried, and -1 stands for a combination without a format.
  const struct {
    uint8_t m_Compression, m_Depth, m_Alpha;
    int32_t m_Format;
  } Rows[] = {
      {0, 4, 0, GX_TF_C4},      {0, 4, 4, GX_TF_C4},       {0, 8, 8, GX_TF_C8},      {0, 16, 0, GX_TF_RGB565},
      {0, 16, 1, GX_TF_RGB5A3}, {0, 16, 4, GX_TF_RGB5A3},  {0, 32, 0, GX_TF_RGBA8},  {0, 32, 8, GX_TF_RGBA8},
      {0, 24, 0, -1},           {0, 2, 0, -1},             {7, 32, 0, GX_TF_CMPR},   {7, 4, 1, GX_TF_CMPR},
      {1, 32, 0, -1},           {9, 16, 4, -1},
  };
  for (const auto& r : Rows) {
    // Overwrites the three fields in place, so one bitmap serves for all rows. The compression
    // comes last in this call but first in the table.
    tQFBitmapTestAccess::SetFormatFields(*p, r.m_Depth, r.m_Alpha, r.m_Compression);
    EXPECT_EQ(p->GetImageFormat(), r.m_Format) << int(r.m_Compression) << " " << int(r.m_Depth) << " " << int(r.m_Alpha);
  }
  TestBitmap_ReleaseAll();
}

TEST_F(BitmapBackEnd, ChunksThatHaveNoSizeAreRefused) {
  struct tCase {
    const char* m_pWhat;
    std::string m_Description;
    const char* m_pAssert;
  };
  // A width of 1,025 is one above the limit of 1,024. The two tag cases are written out because
  // Native writes one fixed tag; the last chunk holds two bytes, too few for the four of a tag.
  const tCase Cases[] = {
      {"width 0", Native("b", 0, 8, 32, 8, 0, 0, 4, 64), "has no texels (0x8)"},
      {"height 0", Native("b", 8, 0, 32, 8, 0, 0, 4, 64), "has no texels (8x0)"},
      {"width 1,025", Native("b", 1025, 8, 32, 8, 0, 0, 4, 64), "Invalid texture m_Width (1025)"},
      {"negative height", Native("b", 8, -4, 32, 8, 0, 0, 4, 64), "Invalid texture m_Height (-4)"},
      {"a 24-bit native chunk", Native("b", 8, 8, 24, 0, 0, 0, 4, 192), "has no texture format (depth 24"},
      {"another tag", "set QFAS\nasset BMAP \"b\" version=4\n  s16 8 8 8 8 0 0\n  u8 3 3 1 0 32 8 1 1 0 0 0 0 128\n"
                      "  u8 4 0 0 0\nchunk IMAG\n  u32 0x47430000\n" + Zeros(256),
       "Only support WII, PC, PS2 and XBox image chunks currently"},
      {"a chunk without a tag", "set QFAS\nasset BMAP \"b\" version=4\n  s16 8 8 8 8 0 0\n  u8 3 3 1 0 32 8 1 1 0 0 0 0 128\n"
                                "  u8 4 0 0 0\nchunk IMAG\n  u16 0\n",
       "the image chunk is cut short"},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    ReleaseBlocks();
    m_Asserts.Clear();
    // A refused chunk does not fail the load. The header stays, and the bitmap can be found but
    // has no texels.
    ASSERT_TRUE(LoadText(c.m_Description));
    EXPECT_TRUE(Asserted(c.m_pAssert, true)) << m_Asserts.Describe();
    tWIIBitmap* p = Get("b");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetImageData(), nullptr);
    // Drawing it binds the default texture (there is none here): nothing.
    Rec().Clear();
    p->UseTexture(GX_TEXMAP0, GX_TLUT0);
    EXPECT_EQ(Rec().Count("GXLoadTexObj"), 0u);
  }
  // An unknown compression is reported and loaded as none.
  ReleaseBlocks();
  m_Asserts.Clear();
  // Compression 1 has no texture format of its own, as the table of the test before shows. Loaded
  // as uncompressed, the 8 x 8 texels at 32 bits need exactly the 256 bytes given.
  ASSERT_TRUE(LoadText(Native("dxt", 8, 8, 32, 8, 1, 0, 4, 256)));
  EXPECT_TRUE(Asserted("Unsupported compression type in tWIIBitmap::tIMAG::Load")) << m_Asserts.Describe();
  EXPECT_EQ(Get("dxt")->GetCompressionType(), tQFBitmap::COMPRESSION_NONE);
  EXPECT_NE(Get("dxt")->GetImageData(), nullptr);
}

TEST_F(BitmapBackEnd, ASecondImageChunkReplacesTheFirst) {
  tBmPackBitmap b = BitmapOf("twice", 8, 8, 0xFF0000FF);
  std::string Text = BitmapDescription({b});
  Text += "chunk IMAG id=1\n  u32 0x52657600\n" + Zeros(256);
  ASSERT_TRUE(LoadText(Text));
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // The first chunk was opaque red and the second is all zeros, so a zero texel shows that the
  // second one is in use. A repeated chunk is no error and gives no report.
  EXPECT_EQ(RgbaAt(Decoded(*Get("twice")), 0), 0u);
}

TEST_F(BitmapBackEnd, ClampsAndPaletteSlotsAreSentOnlyWhenTheyChange) {
  // Two colours, red on the left half and blue on the right, so the palette has two entries.
  tBmPackBitmap b = BitmapFrom("pal", 16, 8, GX_TF_C8, [](int32_t x, int32_t) { return x < 8 ? 0xFF0000FFu : 0x0000FFFFu; });
  b.m_ClampX = 1;
  b.m_ClampY = 1;
  ASSERT_TRUE(Load({b}));
  tWIIBitmap* p = Get("pal");
  ASSERT_EQ(p->GetImageFormat(), GX_TF_C8);
  ASSERT_EQ(p->GetPaletteSize(), 2);
  // The header's clamp values are not the GX ones: 1 becomes GX_CLAMP, 0 GX_REPEAT and 2
  // GX_MIRROR. GX numbers clamp, repeat and mirror 0, 1 and 2, so the clamps 1 and 1 appear as
  // "wrap 0/0" in the recording below.
  EXPECT_EQ(p->GetTexObj().wrapS, GX_CLAMP);

  Rec().Clear();
  p->UseTexture(GX_TEXMAP1, GX_TLUT3);
  EXPECT_EQ(p->GetTlut(), GX_TLUT3);
  EXPECT_EQ(p->GetTexObj().tlut, uint32_t(GX_TLUT3));
  ASSERT_NE(Rec().Last("GXLoadTlut"), nullptr);
  // The number of entries comes first, then the palette slot.
  EXPECT_NE(Rec().Last("GXLoadTlut")->args.find("entries 2, 3"), std::string::npos) << Rec().Last("GXLoadTlut")->args;
  EXPECT_NE(Rec().Last("GXLoadTexObj")->args.find("wrap 0/0"), std::string::npos) << Rec().Last("GXLoadTexObj")->args;

  // The same slot again: the palette is loaded, the object left as it is (a
  // mark put into it stays).
  const_cast<GXTexObj&>(p->GetTexObj()).tlut = GX_TLUT9;
  Rec().Clear();
  p->UseTexture(GX_TEXMAP1, GX_TLUT3);
  EXPECT_EQ(p->GetTexObj().tlut, uint32_t(GX_TLUT9));
  // The palette is sent again even when the slot is the same, as another bitmap may have loaded
  // its own there in between.
  EXPECT_EQ(Rec().Count("GXLoadTlut"), 1u);
  EXPECT_EQ(Rec().Count("GXLoadTexObj"), 1u);
  // Takes the mark out, so that the object agrees again with the slot the bitmap last used.
  const_cast<GXTexObj&>(p->GetTexObj()).tlut = GX_TLUT3;

  // A clamp changed after loading rebuilds the object at the next bind,
  // pointed at slot 0 again and then at the slot asked for.
  p->SetClamp(0, 2);
  Rec().Clear();
  p->UseTexture(GX_TEXMAP2, GX_TLUT3);
  // Clamps 0 and 2 become repeat and mirror. SetClamp alone leaves the object as it was; the new
  // modes are read after the bind.
  EXPECT_EQ(p->GetTexObj().wrapS, GX_REPEAT);
  EXPECT_EQ(p->GetTexObj().wrapT, GX_MIRROR);
  EXPECT_EQ(p->GetTexObj().tlut, uint32_t(GX_TLUT3));
  EXPECT_NE(Rec().Last("GXLoadTexObj")->args.find("wrap 1/2"), std::string::npos) << Rec().Last("GXLoadTexObj")->args;

  // A clamp value that names no wrap mode repeats, with a report.
  p->SetClamp(3, 1);
  p->UseTexture(GX_TEXMAP2, GX_TLUT3);
  EXPECT_TRUE(Asserted("Unsupported clamp type 3 in MSBitmap#GetClampMode")) << m_Asserts.Describe();
  EXPECT_EQ(p->GetTexObj().wrapS, GX_REPEAT);
}

TEST_F(BitmapBackEnd, MipMapParametersByModeDepthAndBias) {
  // One header's mip fields and the texture object expected from them. The bias byte is centred on
  // 128 with 32 steps to a level: 160 gives (160 - 128) / 32 = 1, 96 gives -1 and 132 gives 0.125.
  struct tCase {
    uint32_t m_Format;
    int32_t m_Mips, m_Mode, m_Bias, m_Filter;
    GXTexFilter m_Min, m_Mag;
    GXAnisotropy m_Aniso;
    float m_MaxLod, m_LodBias;
  };
  // Without mip levels the mode and the bias count for nothing: mode 2 with bias 200 gives plain
  // GX_LINEAR and no bias. With levels, mode 2 blends between them for RGBA8, but the palette
  // format C8 takes the nearest one.
  const tCase Cases[] = {
      {GX_TF_RGBA8, 0, 2, 200, 1, GX_LINEAR, GX_LINEAR, GX_ANISO_1, 0.0f, 0.0f},
      {GX_TF_RGBA8, 0, 1, 200, 0, GX_NEAR, GX_NEAR, GX_ANISO_1, 0.0f, 0.0f},
      {GX_TF_RGBA8, 0, 0, 128, 3, GX_NEAR, GX_NEAR, GX_ANISO_1, 0.0f, 0.0f},
      {GX_TF_RGBA8, 3, 1, 128, 1, GX_LIN_MIP_NEAR, GX_LINEAR, GX_ANISO_1, 3.0f, 0.0f},
      {GX_TF_RGBA8, 3, 2, 160, 2, GX_LIN_MIP_LIN, GX_LINEAR, GX_ANISO_4, 3.0f, 1.0f},
      {GX_TF_C8, 2, 2, 96, 1, GX_LIN_MIP_NEAR, GX_LINEAR, GX_ANISO_1, 2.0f, -1.0f},
      {GX_TF_RGB565, 1, 0, 132, 0, GX_NEAR_MIP_NEAR, GX_NEAR, GX_ANISO_1, 1.0f, 0.125f},
      // The anisotropy bits of the filter byte do not change the mode.
      {GX_TF_RGB5A3, 1, 7, 128, 1 | 0x0C, GX_NEAR_MIP_NEAR, GX_LINEAR, GX_ANISO_1, 1.0f, 0.0f},
  };
  int32_t n = 0;
  for (const tCase& c : Cases) {
    // Each case gets a name of its own, as the bitmaps of the earlier cases are still loaded.
    const std::string Name = "m" + std::to_string(n++);
    SCOPED_TRACE(Name);
    tBmPackBitmap b = BitmapOf(Name, 32, 32, 0x808080FF, c.m_Format);
    b.m_MipCount = c.m_Mips;
    b.m_MipMode = c.m_Mode;
    b.m_MipBias = c.m_Bias;
    b.m_Filter = c.m_Filter;
    ASSERT_TRUE(Load({b}));
    // Read straight after the load, without a bind: the object is already built by then.
    const GXTexObj& o = Get(Name)->GetTexObj();
    EXPECT_EQ(o.minFilter, c.m_Min);
    EXPECT_EQ(o.magFilter, c.m_Mag);
    EXPECT_EQ(o.anisotropy, c.m_Aniso);
    EXPECT_EQ(o.maxLod, c.m_MaxLod);
    EXPECT_EQ(o.lodBias, c.m_LodBias);
    EXPECT_EQ(o.minLod, 0.0f);
    EXPECT_EQ(o.edgeLod, 1);
    EXPECT_EQ(o.biasClamp, 0);
    EXPECT_EQ(o.mipmap, c.m_Mips != 0);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(BitmapBackEnd, RunTimeBitmapsTakeTheirChannelsAlphaAndDepthFromTheFormat) {
  struct tRow {
    int32_t m_Format;
    bool m_bIndexed;
    uint8_t m_Channels, m_Alpha, m_Depth;
  };
  // Only the first three rows are palette formats. They are given no palette here, yet one is
  // expected with an entry for each value of the depth: 16 for C4 and 256 for C8.
  const tRow Rows[] = {
      {GX_TF_C4, true, 4, 4, 4},      {GX_TF_C8, true, 4, 4, 8},      {GX_TF_C14X2, true, 4, 4, 16},
      {GX_TF_I4, false, 1, 0, 4},     {GX_TF_I8, false, 1, 0, 8},     {GX_TF_IA4, false, 2, 4, 8},
      {GX_TF_IA8, false, 2, 8, 16},   {GX_TF_RGB565, false, 3, 0, 16}, {GX_TF_RGB5A3, false, 4, 4, 16},
      {GX_TF_RGBA8, false, 4, 8, 32}, {GX_TF_CMPR, false, 4, 1, 32},  {GX_TF_Z8, false, 1, 0, 8},
      {GX_TF_Z16, false, 1, 0, 16},   {GX_TF_Z24X8, false, 1, 0, 32}, {GX_CTF_A8, false, 1, 8, 8},
  };
  for (const tRow& r : Rows) {
    SCOPED_TRACE(r.m_Format);
    m_Asserts.Clear();
    tWIIBitmap* p = tWIIBitmap::CreateBitmap("rt", 16, 8, r.m_Format, r.m_bIndexed, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    // Run-time CMPR bitmaps are uncompressed by their header, so the
    // development check measures them at 32 bits a texel.
    if (r.m_Format == GX_TF_CMPR) {
      // 512 is 16 x 8 texels at four bytes. The layer counts half a byte a texel for CMPR, which
      // makes 64.
      EXPECT_TRUE(Asserted("Expected GXGetTexBufferSize to return 512, but it gave 64 instead")) << m_Asserts.Describe();
    } else {
      EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
    }
    EXPECT_EQ(p->GetNumChannels(), r.m_Channels);
    EXPECT_EQ(p->GetAlpha(), r.m_Alpha);
    EXPECT_EQ(p->GetColourDepth(), r.m_Depth);
    EXPECT_EQ(p->GetImageFormat(), r.m_Format);
    EXPECT_EQ(p->GetWidth(), 16);
    EXPECT_EQ(p->GetSpriteHeight(), 8);
    EXPECT_EQ(p->GetFilterMode(), tQFBitmap::FILTER_BILINEAR);
    EXPECT_TRUE(p->IsDynamic());
    EXPECT_TRUE(p->IsValid());
    EXPECT_EQ(p->GetImageType(), tWIIBitmap::TAG_REV);
    ASSERT_NE(p->GetImageData(), nullptr);
    EXPECT_EQ(p->GetPaletteSize(), r.m_bIndexed ? 1 << r.m_Depth : 0);
    // The object must point at the bitmap's own texels as soon as it is made, without a bind
    // first.
    EXPECT_EQ(p->GetTexObj().image, p->GetImageData());
    // The next row uses the same name, and creating a bitmap under a name still in use gives back
    // the existing one.
    p->Release();
  }
  // A format outside the table keeps the channels and has no depth.
  tWIIBitmap* p = tWIIBitmap::CreateBitmap("other", 8, 8, GX_CTF_R8, false, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetColourDepth(), 0);
  EXPECT_EQ(p->GetAlpha(), 0);
  EXPECT_EQ(p->GetNumChannels(), 4);
  p->Release();
}

TEST_F(BitmapBackEnd, RunTimeBitmapsCopyTheirTexelsAndTakeTheirPalette) {
  // 32 x 32 texels at four bytes, on the 32-byte boundary that GX asks of texture data.
  alignas(32) uint8_t Texels[32 * 32 * 4];
  // The pattern repeats only after 256 bytes, so tiles that are moved or left out show up in the
  // comparison.
  for (size_t i = 0; i < sizeof(Texels); ++i) Texels[i] = static_cast<uint8_t>(i * 7);
  tWIIBitmap* p = tWIIBitmap::CreateBitmap("copy", 32, 32, GX_TF_RGBA8, false, Texels, nullptr);
  ASSERT_NE(p, nullptr);
  // The texels are copied, so the caller's array, here on the stack, need not outlive the call. A
  // palette is different: the bitmap takes the block itself.
  EXPECT_NE(p->GetImageData(), static_cast<void*>(Texels));
  EXPECT_EQ(std::memcmp(p->GetImageData(), Texels, sizeof(Texels)), 0);
  // The same name again gives the same bitmap, made afresh.
  tWIIBitmap* pAgain = tWIIBitmap::CreateBitmap("copy", 8, 8, GX_TF_I8, false, nullptr, nullptr);
  EXPECT_EQ(pAgain, p);
  // The size is now that of the new 8 x 8 I8 bitmap and no longer the 4,096 bytes of the first.
  EXPECT_EQ(p->GetImageSize(false), 64u);
  // This byte was 10 x 7 = 70 in the first bitmap. Texels that are not given start as zero, so
  // nothing of the old ones may show.
  EXPECT_EQ(static_cast<const uint8_t*>(p->GetImageData())[10], 0);
  // Balances the second CreateBitmap. p is the same object and is released at the end of the test.
  pAgain->DecRef();

  // The palette becomes the bitmap's, so it must come from tXQMem and the test does not free it.
  // 32 bytes hold the 16 entries of a C4 palette.
  uint16_t* pPalette = static_cast<uint16_t*>(tXQMem::Claim(32, XQMEM_NORMAL | XQMem_Align(32), __LINE__, "test"));
  for (int32_t i = 0; i < 16; ++i) pPalette[i] = static_cast<uint16_t>(0x8000 | i);
  tWIIBitmap* pIndexed = tWIIBitmap::CreateBitmap("indexed", 8, 8, GX_TF_C4, true, nullptr, pPalette);
  ASSERT_NE(pIndexed, nullptr);
  EXPECT_EQ(pIndexed->GetPalette(), pPalette);
  EXPECT_EQ(pIndexed->GetPaletteSize(), 16);
  pIndexed->Release();
  // A palette smaller than the format's indices counts the entries it holds.
  pPalette = static_cast<uint16_t*>(tXQMem::Claim(32, XQMEM_NORMAL | XQMem_Align(32), __LINE__, "test"));
  // Asks for the real size of the block instead of taking 16 entries for granted, and does so
  // before the bitmap owns the block. C8 could index 256 entries, but only those that fit in the
  // block may be counted.
  const int32_t Held = tXQMem::GetSize(pPalette) / 2;
  pIndexed = tWIIBitmap::CreateBitmap("short", 8, 8, GX_TF_C8, true, nullptr, pPalette);
  ASSERT_NE(pIndexed, nullptr);
  EXPECT_EQ(pIndexed->GetPaletteSize(), Held);
  EXPECT_LT(Held, 256);
  pIndexed->Release();
  p->Release();
}

TEST_F(BitmapBackEnd, ThePortableFactoryMapsItsFormatCodes) {
  const struct {
    int32_t m_Code;
    int32_t m_Format;
  } Codes[] = {{0, GX_TF_RGB565}, {2, GX_TF_RGBA8}, {3, GX_TF_I4}, {4, GX_TF_I8}, {5, GX_TF_IA8}};
  for (const auto& c : Codes) {
    tQFBitmap* p = tQFBitmap::CreateBitmap("movie", 64, 32, tQFBitmap::BITMAP_MOVIE, c.m_Code, nullptr, nullptr);
    ASSERT_NE(p, nullptr) << c.m_Code;
    EXPECT_EQ(static_cast<tWIIBitmap*>(p)->GetImageFormat(), c.m_Format);
    EXPECT_EQ(static_cast<tWIIBitmap*>(p)->GetPaletteSize(), 0);
    p->Release();
  }
  // 1 lies between the known codes, and 6 and -1 just outside them.
  for (int32_t Code : {1, 6, -1}) {
    m_Asserts.Clear();
    EXPECT_EQ(tQFBitmap::CreateBitmap("none", 8, 8, 0, Code, nullptr, nullptr), nullptr);
    EXPECT_TRUE(Asserted("tQFBitmap::CreateBitmap Format not supported or platform not implemented."));
    // A refused format must not leave an empty bitmap under that name in the group.
    EXPECT_EQ(Get("none"), nullptr);
  }
  // Each of the first two pairs has one side over 1,024 and must name that side in its report. For
  // the width of 0 only the null result is checked.
  for (const auto& Sides : {std::make_pair(1025, 8), std::make_pair(8, 2000), std::make_pair(0, 8)}) {
    m_Asserts.Clear();
    EXPECT_EQ(tWIIBitmap::CreateBitmap("huge", Sides.first, Sides.second, GX_TF_RGBA8, false, nullptr, nullptr),
              nullptr);
    if (Sides.first == 1025) {
      EXPECT_TRUE(Asserted("Invalid texture m_Width (1025)\nIs this bigger than the maximum permitted texture size? (1024)"))
          << m_Asserts.Describe();
    }
    if (Sides.second == 2000) {
      EXPECT_TRUE(Asserted("Invalid texture m_Height (2000)", true)) << m_Asserts.Describe();
    }
  }
}

TEST_F(BitmapBackEnd, SizesAreTheLayersWithADevelopmentCheck) {
  tWIIBitmap* p = tWIIBitmap::CreateBitmap("odd", 6, 6, GX_TF_RGB5A3, false, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  // GX stores RGB5A3 in tiles of 4 x 4, so 6 x 6 takes the room of 8 x 8: 64 texels at two bytes
  // are 128.
  EXPECT_EQ(p->GetImageSize(false), 128u);
  EXPECT_TRUE(Asserted("Not a multiple of 4x4!")) << m_Asserts.Describe();
  // The check works from the plain sides: 6 x 6 x 2 = 72, rounded up to a multiple of 32, is 96.
  // The layer's 128 is the figure that the bitmap keeps.
  EXPECT_TRUE(Asserted("Expected GXGetTexBufferSize to return 96, but it gave 128 instead")) << m_Asserts.Describe();
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Asserts()[0].m_EffectiveLevel, ASSERT_ERROR);
  }
  EXPECT_EQ(p->GetDataSize(), 128);
  p->Release();
  // An 8-bit bitmap whose sides are not multiples of 8 is not checked.
  m_Asserts.Clear();
  p = tWIIBitmap::CreateBitmap("small", 6, 6, GX_TF_C8, true, nullptr, nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
  // The six columns and six rows both round up to 8, at one byte a texel.
  EXPECT_EQ(p->GetImageSize(true), 64u);
  p->Release();
}

TEST_F(BitmapBackEnd, PalettesOfIndexFormatsOnly) {
  // A palette shorter than the format's indices: the missing ones are
  // transparent black.
  tBmPackBitmap b = BitmapFrom("few", 8, 8, GX_TF_C4, [](int32_t x, int32_t) { return x < 4 ? 0xFF0000FFu : 0x00FF00FFu; });
  std::string Text = BitmapDescription({b});
  ASSERT_TRUE(LoadText(Text));
  tWIIBitmap* p = Get("few");
  // Two colours give two entries, though a C4 texel can index 16.
  ASSERT_EQ(p->GetPaletteSize(), 2);
  EXPECT_EQ(RgbaAt(Decoded(*p), 0), 0xFF0000FFu);
  std::vector<uint8_t> Rgba(64 * 4);
  // Each index is 5, beyond the two entries held. 32 bytes are the 64 texels at half a byte each.
  const uint8_t All5[32] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                            0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
  // The number of entries goes to the decoder, which is how it knows where the palette ends.
  ASSERT_TRUE(HostGXDecodeTexture(GX_TF_C4, All5, 32, 8, 8, Rgba.data(), p->GetPalette(), GX_TL_RGB5A3,
                                  static_cast<uint32_t>(p->GetPaletteSize())));
  EXPECT_EQ(RgbaAt(Rgba, 0), 0u);
  // The palette object holds two entries: the layer decodes past them as 0.
  Rec().Clear();
  p->UseTexture(GX_TEXMAP0, GX_TLUT0);
  EXPECT_NE(Rec().Last("GXLoadTlut")->args.find("entries 2, 0"), std::string::npos);

  // A palette on a direct format is ignored with a report; the object is
  // built plain.
  tBmPackBitmap d = BitmapOf("direct", 8, 8, 0xFFFFFFFF, GX_TF_RGB5A3);
  m_Asserts.Clear();
  // The appended palette chunk has two entries and the right tag, so it loads; only the RGB5A3
  // format of the bitmap makes it useless.
  ASSERT_TRUE(LoadText(BitmapDescription({d}) + "chunk CLUT\n  u32 0x52657600\n  u16 0x8000 0xFFFF\n"));
  p = Get("direct");
  EXPECT_EQ(p->GetPaletteSize(), 2);
  EXPECT_EQ(p->GetTexObj().isCI, 0);
  EXPECT_TRUE(p->GetTexObj().valid);
  EXPECT_TRUE(Asserted("has a palette but its format (5) takes none", true)) << m_Asserts.Describe();
  Rec().Clear();
  p->UseTexture(GX_TEXMAP0, GX_TLUT4);
  // The bind skips the palette and still loads the texture.
  EXPECT_EQ(Rec().Count("GXLoadTlut"), 0u);
  EXPECT_EQ(Rec().Count("GXLoadTexObj"), 1u);

  // Palettes of the PSP, or of no known platform, are refused.
  for (const char* pTag : {"0x50535000", "0x12345678"}) {
    m_Asserts.Clear();
    ASSERT_TRUE(LoadText(BitmapDescription({BitmapOf("psp", 8, 8, 0xFFFFFFFF, GX_TF_C8)}) + "chunk CLUT id=1\n  u32 " +
                         pTag + "\n  u16 1 2\n"));
    EXPECT_TRUE(Asserted("Only support WII, PC, PS2 and XBox CLUT chunks currently supported.")) << m_Asserts.Describe();
    // A C8 bitmap comes with a palette of its own. The refused second chunk leaves it with none
    // and does not fall back on the first.
    EXPECT_EQ(Get("psp")->GetPalette(), nullptr);
  }
}

TEST_F(BitmapBackEnd, WithoutTexelsTheDefaultBitmapIsBoundWhenItHasSome) {
  tWIIBitmap* pEmpty = tWIIBitmap::CreateBitmap("empty", 8, 8, GX_TF_I8, false, nullptr, nullptr);
  ASSERT_NE(pEmpty, nullptr);
  // Giving up the texels this way leaves the header as it is, so this bitmap still has sides and a
  // format but nothing to draw.
  pEmpty->SetImageData(nullptr);
  EXPECT_TRUE(Asserted("TransferIMAG called when we haven't got an image!")) << m_Asserts.Describe();

  // No default bitmap: nothing is bound.
  Rec().Clear();
  pEmpty->UseTexture(GX_TEXMAP0, GX_TLUT0);
  EXPECT_EQ(Rec().Count("GXLoadTexObj"), 0u);

  // Creating a group makes it the current one, so the caller's group is kept and put back once the
  // default bitmap has been made in the new one.
  tQFAssetGroup* pCaller = tQFAssetPool::GetCurrentGroup();
  tQFAssetPool::CreateGroup("//Vantrel", true);
  tWIIBitmap* pDefault = tWIIBitmap::CreateBitmap("Default", 4, 4, GX_TF_RGBA8, false, nullptr, nullptr);
  tQFAssetPool::SetGroup(pCaller);
  ASSERT_NE(pDefault, nullptr);
  Rec().Clear();
  pEmpty->UseTexture(GX_TEXMAP3, GX_TLUT0);
  ASSERT_EQ(Rec().Count("GXLoadTexObj"), 1u);
  // The texels are those of the default bitmap, but they go to the map that was asked for,
  // GX_TEXMAP3.
  EXPECT_EQ(TestBitmap_Loads(Rec())[0].m_pImage, pDefault->GetImageData());
  EXPECT_EQ(TestBitmap_Loads(Rec())[0].m_Map, uint32_t(GX_TEXMAP3));

  // A default bitmap without texels of its own binds nothing, for itself or
  // for others.
  m_Asserts.Clear();
  pDefault->SetImageData(nullptr);
  Rec().Clear();
  pEmpty->UseTexture(GX_TEXMAP0, GX_TLUT0);
  pDefault->UseTexture(GX_TEXMAP0, GX_TLUT0);
  EXPECT_EQ(Rec().Count("GXLoadTexObj"), 0u);
  pDefault->Release();
  pEmpty->Release();
}

TEST_F(BitmapBackEnd, SetImageDataTakesTheBlockAndRebuildsTheObject) {
  tWIIBitmap* p = tWIIBitmap::CreateBitmap("frame", 16, 16, GX_TF_RGBA8, false, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  void* pFirst = p->GetImageData();
  // The block must have the size and the 32-byte alignment of the texels it replaces. The bitmap
  // owns it from SetImageData on, so the test does not free it.
  void* pNext = tXQMem::Claim(static_cast<int32_t>(p->GetImageSize(false)), XQMEM_NORMAL | XQMem_Align(32), __LINE__,
                              "test");
  std::memset(pNext, 0xFF, p->GetImageSize(false));
  p->SetImageData(pNext);
  EXPECT_EQ(p->GetImageData(), pNext);
  EXPECT_EQ(p->GetTexObj().image, pNext);
  // The old block is no longer the bitmap's, so its address is only compared and not read through.
  EXPECT_NE(pFirst, pNext);
  // With all bytes 0xFF the texel is opaque white wherever the tiles place it.
  EXPECT_EQ(RgbaAt(Decoded(*p), 5), 0xFFFFFFFFu);
  p->Release();
}

TEST_F(BitmapBackEnd, ChunksReferToEachOthersData) {
  // Green where x + y is a multiple of 3, red elsewhere, so texel 0 is green and texel 1 red. The
  // end of the test relies on these two.
  tBmPackBitmap b = BitmapFrom("orig", 8, 8, GX_TF_C8, [](int32_t x, int32_t y) { return (x + y) % 3 ? 0xFF0000FFu : 0x00FF00FFu; });
  ASSERT_TRUE(LoadText(BitmapDescription({b}) + "ref BMAP \"inst\" version=4 parent=\"orig\" flags=0x0\n"));
  tWIIBitmap* pOrig = Get("orig");
  tWIIBitmap* pInst = Get("inst");
  ASSERT_NE(pInst, nullptr);
  // The same pointer and not a copy: the instance brings no chunks of its own in the description
  // and borrows both palette and texels.
  EXPECT_EQ(pInst->GetPalette(), pOrig->GetPalette());
  EXPECT_EQ(pInst->GetPaletteSize(), 2);
  EXPECT_EQ(pInst->GetCLUTType(), tWIIBitmap::TAG_REV);
  EXPECT_EQ(pInst->GetTexObj().image, pOrig->GetImageData());
  EXPECT_EQ(Decoded(*pInst), Decoded(*pOrig));
  for (tQFAsset::tChunk* pChunk = pOrig->GetChunks(); pChunk; pChunk = pChunk->Next()) {
    EXPECT_EQ(pChunk->StartReference(*pInst, *pOrig, 0), uint32_t(tQFAsset::tChunk::REF_FULL));
    // The palette chunk counts the palette it owns.
    if (pChunk->GetTypeID() == tWIIBitmap::tCLUT::TypeID) {
      // The chunk itself and two entries of two bytes. The reference's chunk below counts only
      // itself, so that shared memory is not counted twice.
      EXPECT_GE(pChunk->DoGetSize(), static_cast<int32_t>(sizeof(tWIIBitmap::tCLUT)) + 4);
    }
  }
  for (tQFAsset::tChunk* pChunk = pInst->GetChunks(); pChunk; pChunk = pChunk->Next())
    if (pChunk->GetTypeID() == tWIIBitmap::tCLUT::TypeID) {
      EXPECT_EQ(pChunk->DoGetSize(), static_cast<int32_t>(sizeof(tWIIBitmap::tCLUT)));
    }
  // The reference's reset frees nothing of the original's.
  pInst->Reset();
  EXPECT_EQ(RgbaAt(Decoded(*pOrig), 0), 0x00FF00FFu);
  EXPECT_EQ(RgbaAt(Decoded(*pOrig), 1), 0xFF0000FFu);
}

TEST_F(BitmapBackEnd, TheConsoleSlots) {
  tWIIBitmap* p = tWIIBitmap::CreateBitmap("slots", 8, 8, GX_TF_RGBA8, false, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  // Answers true even for a null argument and does no more here than report that it is deprecated.
  EXPECT_TRUE(p->ConvertToShadowMap(0, nullptr));
  EXPECT_TRUE(Asserted("Function is deprecated"));
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1);
  EXPECT_FALSE(p->ConvertToBoundaryMap());
  m_Asserts.Clear();
  EXPECT_EQ(p->CreateFromRenderBuffer("rb", 0, false), nullptr);
  EXPECT_TRUE(Asserted("CreateFromRenderBuffer not implemented"));
  if (!ORBIAN_RELEASE_BUILD) {
    EXPECT_EQ(m_Asserts.Last().m_EffectiveLevel, ASSERT_DEFAULT);
  }
  // These two have no result to look at; the test asks only that they can be called.
  p->ConvertToDynamicMap();
  p->GrabScreen(0, 0);
  p->SetNumMipMaps(4);
  // The console bitmap ignores the request for 4 levels, and the count stays as it was made.
  EXPECT_EQ(p->GetNumMipMaps(), 0);
  p->Release();
}

TEST_F(BitmapBackEnd, PreviewLinesNameTheFieldsAndTheChunksZoom) {
  tBmPackBitmap b = BitmapOf("view", 16, 8, 0xFFFFFFFF, GX_TF_C8);
  // Shown in the preview as a bias of (160 - 128) / 32 = 1.00.
  b.m_MipBias = 160;
  ASSERT_TRUE(Load({b}));
  std::vector<std::string> Lines;
  // The line callback captures nothing, so the vector reaches it through the void pointer.
  Get("view")->PreviewLines([](const char* pLine, float, void* pUser) {
    static_cast<std::vector<std::string>*>(pUser)->push_back(pLine);
  }, &Lines);
  ASSERT_GE(Lines.size(), 3u);
  EXPECT_EQ(Lines[0], "Size:\t16x8");
  EXPECT_NE(std::find(Lines.begin(), Lines.end(), "Image Format:\tWii"), Lines.end());
  EXPECT_NE(std::find(Lines.begin(), Lines.end(), "CLUT Format:\tWii"), Lines.end());
  EXPECT_NE(std::find(Lines.begin(), Lines.end(), "Mip mode:\t0 (bias 1.00)"), Lines.end());

  // The chunks' zoom: LEFT halves it down to 1, RIGHT doubles it up to 16.
  EXPECT_EQ(tWIIBitmap::PreviewZoom(1, true, false), 1);
  EXPECT_EQ(tWIIBitmap::PreviewZoom(4, true, false), 2);
  EXPECT_EQ(tWIIBitmap::PreviewZoom(4, false, true), 8);
  EXPECT_EQ(tWIIBitmap::PreviewZoom(16, false, true), 16);
  EXPECT_EQ(tWIIBitmap::PreviewZoom(4, false, false), 4);
  Lines.clear();
  Get("view")->PreviewImageLines(4, [](const char* pLine, float, void* pUser) {
    static_cast<std::vector<std::string>*>(pUser)->push_back(pLine);
  }, &Lines);
  // The zoom is passed in by the caller and only shown here; drawing the lines does not change it.
  EXPECT_EQ(Lines, (std::vector<std::string>{"Press LEFT\tZoom out", "Press RIGHT\tZoom in", "16x8 (8 bit) (Zoom x 4)"}));
  // The palette's: its entries in a row of 16-bit values.
  Lines.clear();
  Get("view")->PreviewPaletteLines(2, [](const char* pLine, float, void* pUser) {
    static_cast<std::vector<std::string>*>(pUser)->push_back(pLine);
  }, &Lines);
  // The bitmap has a single colour, so its palette is one entry wide.
  EXPECT_EQ(Lines, (std::vector<std::string>{"Press LEFT\tZoom out", "Press RIGHT\tZoom in", "1x1 (16 bit) (Zoom x 2)"}));
}

TEST_F(BitmapBackEnd, BitmapsLoadedOffTheGraphicsThreadAreFinalisedOnIt) {
  WriteBytes("off.ast", BitmapPackage({BitmapOf("off", 16, 16, 0x11223344, GX_TF_RGB5A3),
                                       BitmapFrom("offpal", 8, 8, GX_TF_C4, [](int32_t x, int32_t) {
                                         return x & 1 ? 0xFFFFFFFFu : 0x000000FFu;
                                       })}));
  tQFAssetGroup* pGroup = tQFAssetPool::GetCurrentGroup();
  tQFAssetBlock Block;
  bool bLoaded = false;
  std::thread Loader([&] {
    // The group is set again inside the thread so that the bitmaps land where Get looks for them
    // afterwards.
    tQFAssetPool::SetGroup(pGroup);
    bLoaded = tQFAssetPool::Load("off", &Block, true);
  });
  // bLoaded and Block are written by the thread without a lock, so nothing reads them before the
  // join.
  Loader.join();
  ASSERT_TRUE(bLoaded);
  tWIIBitmap* p = Get("off");
  ASSERT_NE(p, nullptr);
  // The texels are read; the objects wait for the graphics thread.
  EXPECT_NE(p->GetImageData(), nullptr);
  // Off the graphics thread no GX object may be built, so the bitmap has its texels but is not
  // valid and its object is still empty.
  EXPECT_FALSE(p->IsValid());
  EXPECT_EQ(p->GetTexObj().image, nullptr);
  EXPECT_EQ(Rec().Count("GXLoadTlut"), 0u);
  // Must run on the graphics thread, which is the one running the test. It builds the objects for
  // all the bitmaps that were waiting.
  tQFAsset::FlushFinaliseList();
  EXPECT_TRUE(p->IsValid());
  EXPECT_EQ(p->GetTexObj().image, p->GetImageData());
  EXPECT_TRUE(Get("offpal")->IsValid());
  // Only "offpal" has a palette; "off" is a direct format and adds no load.
  EXPECT_EQ(Rec().Count("GXLoadTlut"), 1u);
  Block.Release();
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

}  // namespace

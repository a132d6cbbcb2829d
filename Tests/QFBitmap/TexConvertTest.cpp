// Chunks exported for other platforms: texels converted by depth and tag and
// tiled into the console's layout, the PS2 un-swizzle (its tables, blocks and
// pages), palettes and their alpha rescales, and the refusals.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "BitmapFixture.h"
#include "QFBitmap/WIIBitmapForeign.h"

namespace {

using TexConvert = BitmapTest;

std::string Hex(uint32_t v) {
  char Text[16];
  std::snprintf(Text, sizeof(Text), "0x%08X", v);
  return Text;
}

// A version-4 header without mip levels unless given, then an 'IMAG' chunk
// with the tag and the data lines.
std::string Foreign(const std::string& Name, int32_t W, int32_t H, int32_t Depth, int32_t Alpha, uint32_t Tag,
                    const std::string& Data, int32_t Mips = 0, int32_t Compression = 0) {
  return "set QFAS version=1\nasset BMAP \"" + Name + "\" version=4\n  s16 " + std::to_string(W) + " " +
         std::to_string(H) + " " + std::to_string(W) + " " + std::to_string(H) + " 0 0\n  u8 0 0 1 " +
         std::to_string(Compression) + " " + std::to_string(Depth) + " " + std::to_string(Alpha) + " 1 1 0 0 " +
         std::to_string(Mips) + " 0 128\n  u8 4 0 0 0\nchunk IMAG\n  u32 " + Hex(Tag) + "\n" + Data;
}

// Data lines of Count values of a width (u8, u16, u32) from Fn(i).
template <class F>
std::string Values(const char* pKind, int32_t Count, F Fn) {
  std::string Out;
  for (int32_t i = 0; i < Count; ++i) {
    if (i % 16 == 0) Out += std::string(i ? "\n" : "") + "  " + pKind;
    Out += " " + std::to_string(Fn(i));
  }
  return Out + "\n";
}

// The bytes of the bitmap's texels.
std::vector<uint8_t> Texels(const tWIIBitmap& rBitmap) {
  const uint8_t* p = static_cast<const uint8_t*>(rBitmap.GetImageData());
  return p ? std::vector<uint8_t>(p, p + rBitmap.GetImageSize(true)) : std::vector<uint8_t>();
}

TEST_F(TexConvert, TwentyFourBitTexelsBecomeOpaqueArgbWords) {
  for (uint32_t Tag : {tWIIBitmap::TAG_PC, tWIIBitmap::TAG_XBOX, tWIIBitmap::TAG_PS2, tWIIBitmap::TAG_PSP}) {
    SCOPED_TRACE(Hex(Tag));
    ReleaseBlocks();
    m_Asserts.Clear();
    // Every texel's bytes are 0x10, 0x20, 0x30 but the second's, which are
    // 0x40, 0x50, 0x60.
    const std::string Data = Values("u8", 48, [](int32_t i) { return (i / 3 == 1 ? 0x40 : 0x10) + 0x10 * (i % 3); });
    ASSERT_TRUE(LoadText(Foreign("rgb", 4, 4, 24, 0, Tag, Data, 3)));
    const tWIIBitmap* p = Get("rgb");
    ASSERT_NE(p->GetImageData(), nullptr);
    EXPECT_EQ(p->GetColourDepth(), 32);
    EXPECT_EQ(p->GetNumMipMaps(), 0);
    EXPECT_EQ(p->GetImageFormat(), GX_TF_RGBA8);
    // 0xFF302010 tiled: alpha-red pairs, then green-blue pairs.
    const std::vector<uint8_t> t = Texels(*p);
    ASSERT_EQ(t.size(), 64u);
    EXPECT_EQ(t[0], 0xFF);
    EXPECT_EQ(t[1], 0x30);
    EXPECT_EQ(t[32], 0x20);
    EXPECT_EQ(t[33], 0x10);
    EXPECT_EQ(t[3], 0x60);
    EXPECT_EQ(t[35], 0x40);
    EXPECT_EQ(RgbaAt(Decoded(*p), 15), 0x302010FFu);
    const std::string Article = Tag == tWIIBitmap::TAG_PC     ? "a PC"
                                : Tag == tWIIBitmap::TAG_XBOX ? "an XBox"
                                : Tag == tWIIBitmap::TAG_PS2  ? "a PS2"
                                                              : "a PSP";
    // Debug lines are the development build's.
    if (!ORBIAN_RELEASE_BUILD) {
      EXPECT_NE(m_Asserts.Printed().find("tWIIBitmap :: Loading " + Article + " bitmap image chunk (bitmaps"),
                std::string::npos)
          << m_Asserts.Printed();
    }
  }
}

TEST_F(TexConvert, ThirtyTwoBitTexelsByTag) {
  const std::string Data = Values("u32", 16, [](int32_t i) {
    return i == 0 ? 0x40112233u : i == 1 ? 0x80112233u : i == 2 ? 0x7F445566u : 0xFFA0B0C0u;
  });
  // PS2: red and blue change places and the alpha doubles, up to 0xFF.
  ASSERT_TRUE(LoadText(Foreign("ps2", 4, 4, 32, 8, tWIIBitmap::TAG_PS2, Data)));
  std::vector<uint8_t> Rgba = Decoded(*Get("ps2"));
  EXPECT_EQ(RgbaAt(Rgba, 0), 0x33221180u);
  EXPECT_EQ(RgbaAt(Rgba, 1), 0x332211FFu);
  EXPECT_EQ(RgbaAt(Rgba, 2), 0x665544FEu);
  EXPECT_EQ(RgbaAt(Rgba, 3), 0xC0B0A0FFu);
  // PC and XBOX words are ARGB as they stand.
  for (uint32_t Tag : {tWIIBitmap::TAG_PC, tWIIBitmap::TAG_XBOX}) {
    ReleaseBlocks();
    ASSERT_TRUE(LoadText(Foreign("pc", 4, 4, 32, 8, Tag, Data)));
    Rgba = Decoded(*Get("pc"));
    EXPECT_EQ(RgbaAt(Rgba, 0), 0x11223340u);
    EXPECT_EQ(RgbaAt(Rgba, 3), 0xA0B0C0FFu);
  }
  // Both byte orders read the same values.
  ReleaseBlocks();
  std::string Little = Foreign("le", 4, 4, 32, 8, tWIIBitmap::TAG_PC, Data);
  Little.replace(Little.find("QFAS"), 4, "SAFQ");
  ASSERT_TRUE(LoadText(Little));
  EXPECT_EQ(RgbaAt(Decoded(*Get("le")), 0), 0x11223340u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(TexConvert, SixteenBitTexelsByTagAndAlpha) {
  struct tCase {
    uint32_t m_Tag;
    int32_t m_Alpha;
    uint16_t m_In;
    uint16_t m_Out;  // the RGB5A3 or RGB565 value stored
  };
  const tCase Cases[] = {
      // PS2: red and blue swap; without the top bit, with alpha, the 4-4-4
      // form with alpha 0; with it, 5-5-5 opaque; without alpha, 5-6-5.
      {tWIIBitmap::TAG_PS2, 1, 0x1234, 0x0A82},
      {tWIIBitmap::TAG_PS2, 1, 0x801F, 0xFC00},
      {tWIIBitmap::TAG_PS2, 0, 0x801F, 0xF800},
      {tWIIBitmap::TAG_PS2, 0, 0x03E0, 0x07C0},
      // PC and XBOX: alpha 1 as the PS2 without the swap, 0 as they stand,
      // 4 from A4R4G4B4 to A3R4G4B4.
      {tWIIBitmap::TAG_PC, 1, 0x1234, 0x028A},
      {tWIIBitmap::TAG_PC, 1, 0xFC00, 0xFC00},
      {tWIIBitmap::TAG_XBOX, 0, 0xF81F, 0xF81F},
      {tWIIBitmap::TAG_PC, 4, 0xF123, 0x7123},
      {tWIIBitmap::TAG_XBOX, 4, 0x3ABC, 0x1ABC},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(Hex(c.m_Tag) + " alpha " + std::to_string(c.m_Alpha) + " " + Hex(c.m_In));
    ReleaseBlocks();
    ASSERT_TRUE(LoadText(Foreign("s", 4, 4, 16, c.m_Alpha, c.m_Tag, Values("u16", 16, [&](int32_t) { return c.m_In; }))));
    const std::vector<uint8_t> t = Texels(*Get("s"));
    ASSERT_EQ(t.size(), 32u);
    EXPECT_EQ(t[0] << 8 | t[1], c.m_Out);
    EXPECT_EQ(t[30] << 8 | t[31], c.m_Out);
    EXPECT_EQ(Get("s")->GetImageFormat(), c.m_Alpha ? GX_TF_RGB5A3 : GX_TF_RGB565);
  }
  // The transparent PS2 texel decodes with alpha 0.
  ReleaseBlocks();
  ASSERT_TRUE(LoadText(Foreign("t", 4, 4, 16, 1, tWIIBitmap::TAG_PS2, Values("u16", 16, [](int32_t) { return 0x1234; }))));
  EXPECT_EQ(RgbaAt(Decoded(*Get("t")), 0) & 0xFF, 0u);
  // Other alpha depths of PC and XBOX are refused.
  m_Asserts.Clear();
  ASSERT_TRUE(LoadText(Foreign("bad", 4, 4, 16, 2, tWIIBitmap::TAG_PC, Values("u16", 16, [](int32_t) { return 1; }))));
  EXPECT_TRUE(Asserted("Illegal alpha-depth!")) << m_Asserts.Describe();
  EXPECT_EQ(Get("bad")->GetImageData(), nullptr);
}

TEST_F(TexConvert, EightBitTexelsAndTheirPalettes) {
  // PC indices as they stand, tiled 8 × 4, with a palette of ABGR words.
  std::string Text = Foreign("pc8", 8, 4, 8, 8, tWIIBitmap::TAG_PC, Values("u8", 32, [](int32_t i) { return i % 3; }));
  Text += "chunk CLUT\n  u32 0x50430000\n  u32 0xFF0000FF 0x60FF0000 0x0000FF00\n";
  ASSERT_TRUE(LoadText(Text));
  const tWIIBitmap* p = Get("pc8");
  ASSERT_EQ(p->GetImageFormat(), GX_TF_C8);
  ASSERT_EQ(p->GetPaletteSize(), 3);
  EXPECT_EQ(p->GetCLUTType(), tWIIBitmap::TAG_PC);
  EXPECT_EQ(p->GetPalette()[0], 0xFC00);                                 // opaque red
  EXPECT_EQ(p->GetPalette()[1], (0x60 >> 5) << 12 | 0x00F);              // blue, alpha 3
  EXPECT_EQ(p->GetPalette()[2], 0x00F0);                                  // green, alpha 0
  const std::vector<uint8_t> Rgba = Decoded(*p);
  EXPECT_EQ(RgbaAt(Rgba, 0), 0xFF0000FFu);
  EXPECT_EQ(RgbaAt(Rgba, 1) & 0xFFFFFF00u, 0x0000FF00u);
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(TexConvert, PS2PaletteEntriesAndTheirOrder) {
  // A' = 2A (0xFF from 0x80), A'' = A' + 31 (0xFF from 225): 0x60 gives 0xDF,
  // the 4-bit form with alpha 6; 0x70 gives 0xFF, the opaque form.
  EXPECT_EQ(MSBitmap_ConvertPaletteEntry(0x60102030u, true), 6 << 12 | 0x3 << 8 | 0x2 << 4 | 0x1);
  EXPECT_EQ(MSBitmap_ConvertPaletteEntry(0x70102030u, true), 0x8000 | (0x30 >> 3) << 10 | (0x20 >> 3) << 5 | (0x10 >> 3));
  EXPECT_EQ(MSBitmap_ConvertPaletteEntry(0x00FFFFFFu, true), 0x0FFF);
  EXPECT_EQ(MSBitmap_ConvertPaletteEntry(0xE0000000u, false), 0x8000);
  EXPECT_EQ(MSBitmap_ConvertPaletteEntry(0xDF0000FFu, false), 6 << 12 | 0xF00);

  // Entry i holds red i; an 8-bit bitmap's entries 8-15 and 16-23 of every
  // 32 change places, a 4-bit bitmap's keep their order.
  const std::string Palette =
      "chunk CLUT\n  u32 0x50533200\n" + Values("u32", 64, [](int32_t i) { return 0xFF000000u | uint32_t(i * 4); });
  ASSERT_TRUE(LoadText(Foreign("p8", 8, 8, 8, 8, tWIIBitmap::TAG_PS2, Values("u8", 64, [](int32_t) { return 0; })) +
                       Palette));
  const uint16_t* p8 = Get("p8")->GetPalette();
  ASSERT_EQ(Get("p8")->GetPaletteSize(), 64);
  const auto Red = [](uint16_t v) { return static_cast<uint32_t>(((v >> 10) & 31) << 3); };
  for (int32_t i = 0; i < 64; ++i) {
    const int32_t j = (i & ~31) + ((i & 31) >= 8 && (i & 31) < 16 ? (i & 31) + 8 : (i & 31) >= 16 && (i & 31) < 24 ? (i & 31) - 8 : (i & 31));
    EXPECT_EQ(Red(p8[i]), uint32_t(j * 4) & 0xF8) << i;
  }
  ASSERT_TRUE(LoadText(Foreign("p4", 8, 8, 4, 8, tWIIBitmap::TAG_PS2, Values("u8", 32, [](int32_t) { return 0; })) +
                       Palette));
  const uint16_t* p4 = Get("p4")->GetPalette();
  for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(Red(p4[i]), uint32_t(i * 4) & 0xF8) << i;

  // More entries than the work table holds are refused.
  m_Asserts.Clear();
  ASSERT_TRUE(LoadText(Foreign("big", 8, 8, 8, 8, tWIIBitmap::TAG_PC, Values("u8", 64, [](int32_t) { return 0; })) +
                       "chunk CLUT\n  u32 0x50430000\n" + Values("u32", 257, [](int32_t) { return 0; })));
  EXPECT_TRUE(Asserted("has a palette of 257 entries; at most 256 convert", true)) << m_Asserts.Describe();
  EXPECT_EQ(Get("big")->GetPalette(), nullptr);
}

TEST_F(TexConvert, TheUnSwizzleTables) {
  const uint8_t Lut4[10] = {0, 68, 8, 76, 16, 84, 24, 92, 1, 69};
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(g_PS2Lut4[i], Lut4[i]) << i;
  const uint8_t Lut8[8] = {0, 36, 8, 44, 1, 37, 9, 45};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(g_PS2Lut8[i], Lut8[i]) << i;
  // Each half of a table sends its group's entries to distinct places.
  for (int32_t Half = 0; Half < 2; ++Half) {
    std::set<int32_t> Four, Eight;
    for (int32_t i = 0; i < 128; ++i) Four.insert(g_PS2Lut4[Half * 128 + i]);
    for (int32_t i = 0; i < 64; ++i) Eight.insert(g_PS2Lut8[Half * 64 + i]);
    EXPECT_EQ(Four.size(), 128u);
    EXPECT_EQ(*Four.rbegin(), 127);
    EXPECT_EQ(Eight.size(), 64u);
    EXPECT_EQ(*Eight.rbegin(), 63);
  }
  const uint8_t Index[32] = {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23,
                             8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31};
  EXPECT_EQ(std::memcmp(g_PS2IndexLUT, Index, 32), 0);
  EXPECT_EQ(std::memcmp(g_PS2BlockTable8, g_PS2BlockTable32, 32), 0);
  EXPECT_EQ(g_PS2BlockTable4[4], 1);
  EXPECT_EQ(g_PS2BlockTable4[31], 31);
  EXPECT_EQ(g_PS2BlockTable32[8], 2);
}

// Where each texel of a converted area comes from, found by converting
// inputs that number the texels: Convert(in, out) on buffers of Bytes bytes
// whose texels are Bits wide.  -1 where no input texel lands.
template <class F>
std::vector<int32_t> Sources(uint32_t Bytes, int32_t Bits, F Convert) {
  const uint32_t Texels = Bytes * 8 / static_cast<uint32_t>(Bits);
  std::vector<int32_t> From(Texels, 0);
  std::vector<uint8_t> In(Bytes), Out(Bytes);
  const uint32_t Mask = (1u << Bits) - 1;
  // The number of each input texel, Bits at a time, plus one so that 0
  // means "nothing landed".
  for (int32_t Shift = 0; Shift < 24; Shift += Bits) {
    std::fill(In.begin(), In.end(), 0);
    for (uint32_t t = 0; t < Texels; ++t) {
      const uint32_t Digit = ((t + 1) >> Shift) & Mask;
      In[t * Bits / 8] |= static_cast<uint8_t>(Digit << ((t * Bits) % 8));
    }
    std::fill(Out.begin(), Out.end(), 0);
    Convert(In.data(), Out.data());
    for (uint32_t t = 0; t < Texels; ++t) {
      const uint32_t Digit = (Out[t * Bits / 8] >> ((t * Bits) % 8)) & Mask;
      From[t] |= static_cast<int32_t>(Digit << Shift);
    }
  }
  for (int32_t& f : From) --f;
  return From;
}

bool EveryTexelOnce(const std::vector<int32_t>& From) {
  std::vector<uint8_t> Seen(From.size(), 0);
  for (int32_t f : From) {
    if (f < 0 || f >= static_cast<int32_t>(From.size()) || Seen[f]) return false;
    Seen[f] = 1;
  }
  return true;
}

TEST_F(TexConvert, FullPagesMapEveryTexelToExactlyOnePlace) {
  EXPECT_TRUE(EveryTexelOnce(Sources(8192, 4, PS2_PageConv4to32)));
  EXPECT_TRUE(EveryTexelOnce(Sources(8192, 8, PS2_PageConv8to32)));
  EXPECT_TRUE(EveryTexelOnce(Sources(256, 4, PS2_BlockConv4to32)));
  EXPECT_TRUE(EveryTexelOnce(Sources(256, 8, PS2_BlockConv8to32)));
  // Whole textures of several pages too.
  EXPECT_TRUE(EveryTexelOnce(Sources(256 * 128, 8, [](const uint8_t* pIn, uint8_t* pOut) {
    PS2_Conv8to32(256, 128, pIn, 256 * 128, pOut, 256 * 128);
  })));
  EXPECT_TRUE(EveryTexelOnce(Sources(256 * 256 / 2, 4, [](const uint8_t* pIn, uint8_t* pOut) {
    PS2_Conv4to32(256, 256, pIn, 256 * 128, pOut, 256 * 128);
  })));
}

TEST_F(TexConvert, ASixtyFourSquareEightBitTextureIsOnePage) {
  // 32 input rows of 128 bytes in the page's rows of 256; the output's 64
  // rows of 64 bytes from the page's rows of 128.
  std::vector<uint8_t> In(64 * 64), Page(8192, 0), PageOut(8192), Out(64 * 64);
  for (size_t i = 0; i < In.size(); ++i) In[i] = static_cast<uint8_t>(i * 37 + i / 256);
  for (int32_t Row = 0; Row < 32; ++Row) std::memcpy(&Page[Row * 256], &In[Row * 128], 128);
  PS2_PageConv8to32(Page.data(), PageOut.data());
  PS2_Conv8to32(64, 64, In.data(), static_cast<uint32_t>(In.size()), Out.data(), static_cast<uint32_t>(Out.size()));
  for (int32_t Row = 0; Row < 64; ++Row)
    EXPECT_EQ(std::memcmp(&Out[Row * 64], &PageOut[Row * 128], 64), 0) << Row;
  EXPECT_TRUE(EveryTexelOnce(Sources(4096, 8, [](const uint8_t* pIn, uint8_t* pOut) {
    PS2_Conv8to32(64, 64, pIn, 4096, pOut, 4096);
  })));
}

TEST_F(TexConvert, PS2IndexedTexturesUnSwizzleAsTheyLoad) {
  // Input bytes placed so that the un-swizzle lays index (x + y) & 15 at
  // texel (x, y): the loaded texture decodes to the palette's colours.
  const std::vector<int32_t> From = Sources(4096, 8, [](const uint8_t* pIn, uint8_t* pOut) {
    PS2_Conv8to32(64, 64, pIn, 4096, pOut, 4096);
  });
  std::vector<uint8_t> In(4096);
  for (int32_t t = 0; t < 4096; ++t) In[From[t]] = static_cast<uint8_t>((t % 64 + t / 64) & 7);
  std::string Text = Foreign("swz", 64, 64, 8, 8, tWIIBitmap::TAG_PS2, Values("u8", 4096, [&](int32_t i) { return In[i]; }));
  // The PS2 palette order keeps entries 0-7 where they are; entry i is red
  // i × 16 with alpha 0x80, which the rescales make opaque.
  Text += "chunk CLUT\n  u32 0x50533200\n" +
          Values("u32", 8, [](int32_t i) { return 0x80000000u | uint32_t(i) * 0x10u; });
  ASSERT_TRUE(LoadText(Text));
  const tWIIBitmap* p = Get("swz");
  ASSERT_NE(p->GetImageData(), nullptr);
  const std::vector<uint8_t> Rgba = Decoded(*p);
  for (int32_t y = 0; y < 64; y += 7)
    for (int32_t x = 0; x < 64; x += 5) {
      const uint32_t Red = ((x + y) & 7) * 0x10;
      EXPECT_EQ(RgbaAt(Rgba, static_cast<size_t>(y) * 64 + x), (Red | Red >> 5) << 24 | 0xFF) << x << "," << y;
    }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(TexConvert, SidesThatAreNotPowersOfTwoStopTheUnSwizzle) {
  for (int32_t Depth : {4, 8}) {
    SCOPED_TRACE(Depth);
    ReleaseBlocks();
    m_Asserts.Clear();
    const int32_t Bytes = 24 * 16 * Depth / 8;
    ASSERT_TRUE(LoadText(Foreign("npot", 24, 16, Depth, 4, tWIIBitmap::TAG_PS2,
                                 Values("u8", Bytes, [](int32_t) { return 0x77; })) +
                         "chunk CLUT\n  u32 0x50533200\n  u32 0xFFFFFFFF\n"));
    EXPECT_TRUE(Asserted("Error : width is not 2^n")) << m_Asserts.Describe();
    const tWIIBitmap* p = Get("npot");
    // The load succeeds with the work area as it was: zeros.
    ASSERT_NE(p->GetImageData(), nullptr);
    const std::vector<uint8_t> t = Texels(*p);
    EXPECT_EQ(std::count(t.begin(), t.end(), 0), static_cast<long>(t.size()));
  }
  // The width is tested first.
  m_Asserts.Clear();
  PS2_Conv8to32(3, 5, nullptr, 0, nullptr, 0);
  EXPECT_TRUE(Asserted("Error : width is not 2^n"));
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1);
  m_Asserts.Clear();
  PS2_Conv4to32(4, 2048, nullptr, 0, nullptr, 0);
  EXPECT_TRUE(Asserted("Error : height is not 2^n"));
  // Other depths are copied.
  const uint8_t Source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t Dest[8] = {};
  MSBitmap_UnTwiddlePS2(Source, 8, Dest, 8, 2, 2, 16);
  EXPECT_EQ(std::memcmp(Source, Dest, 8), 0);
}

TEST_F(TexConvert, PSPTexelsAreSkippedAndLeftTransparent) {
  for (int32_t Depth : {8, 16, 32}) {
    SCOPED_TRACE(Depth);
    ReleaseBlocks();
    m_Asserts.Clear();
    const int32_t Bytes = 8 * 8 * Depth / 8;
    // A tag of PSP texels, then bytes the chunk does not need.
    ASSERT_TRUE(LoadText(Foreign("psp", 8, 8, Depth, 8, tWIIBitmap::TAG_PSP,
                                 Values("u8", Bytes + 12, [](int32_t) { return 0xAB; }))));
    EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
    const std::vector<uint8_t> t = Texels(*Get("psp"));
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(std::count(t.begin(), t.end(), 0), static_cast<long>(t.size()));
  }
}

TEST_F(TexConvert, ForeignChunksThatCannotConvertAreRefused) {
  struct tCase {
    const char* m_pWhat;
    std::string m_Description;
    const char* m_pAssert;
  };
  const std::string Zero32 = Values("u8", 32, [](int32_t) { return 0; });
  const tCase Cases[] = {
      {"compressed", Foreign("b", 8, 8, 32, 8, tWIIBitmap::TAG_PC, Values("u8", 256, [](int32_t) { return 0; }), 0, 7),
       "Compressed foreign textures are not supported."},
      {"4-bit PC", Foreign("b", 8, 8, 4, 4, tWIIBitmap::TAG_PC, Zero32, 2), "4-bit textures are only supposed to exist for the PS2"},
      {"4-bit PSP", Foreign("b", 8, 8, 4, 4, tWIIBitmap::TAG_PSP, Zero32, 2), "4-bit textures are only supposed to exist for the PS2"},
      {"12-bit", Foreign("b", 8, 8, 12, 4, tWIIBitmap::TAG_PC, Zero32), "Unknown bit-depth (12) encountered."},
      {"short", Foreign("b", 8, 8, 8, 4, tWIIBitmap::TAG_PC, Zero32), "holds 32 texel bytes of the 64 its size needs"},
      {"width 2,048", Foreign("b", 2048, 8, 8, 4, tWIIBitmap::TAG_PC, Zero32), "Invalid texture m_Width (2048)"},
      {"height 0", Foreign("b", 8, 0, 8, 4, tWIIBitmap::TAG_PC, Zero32), "has no texels (8x0)"},
  };
  for (const tCase& c : Cases) {
    SCOPED_TRACE(c.m_pWhat);
    ReleaseBlocks();
    m_Asserts.Clear();
    ASSERT_TRUE(LoadText(c.m_Description));
    EXPECT_TRUE(Asserted(c.m_pAssert, true)) << m_Asserts.Describe();
    EXPECT_EQ(Get("b")->GetImageData(), nullptr);
    // 4-bit texels of other tags are refused after the mip levels went.
    EXPECT_EQ(Get("b")->GetNumMipMaps(), 0);
  }
}

TEST_F(TexConvert, TheWriterMakesForeignTestDataThatLoadsBack) {
  // Linear rows of PC texels at each depth from one picture.
  const auto Colour = [](int32_t x, int32_t y) { return x < 4 ? (y < 4 ? 0xFF0000FFu : 0x00FF00FFu) : 0x0000FFFFu; };
  for (int32_t Depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(Depth);
    ReleaseBlocks();
    tBmPackBitmap b = BitmapFrom("w", 8, 8, GX_TF_RGBA8, Colour);
    b.m_ForeignTag = tWIIBitmap::TAG_PC;
    b.m_ForeignDepth = Depth;
    ASSERT_TRUE(Load({b}));
    const std::vector<uint8_t> Rgba = Decoded(*Get("w"));
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(RgbaAt(Rgba, y * 8 + x), Colour(x, y)) << x << "," << y;
  }
}


// ---------------------------------------------------------------------------
// The fast forms against plain ones written from the rules
// ---------------------------------------------------------------------------
namespace plain {

// The 8-bit un-swizzle page by page and block by block, each output byte
// placed by the block rule.
std::vector<uint8_t> UnSwizzle8(int32_t w, int32_t h, const std::vector<uint8_t>& In) {
  std::vector<uint8_t> Out(static_cast<size_t>(w) * h, 0);
  const int32_t PX = (w - 1) / 128 + 1, PY = (h - 1) / 64 + 1;
  const int32_t Rin = PY == 1 ? h / 2 : 32, Bin = PX == 1 ? 2 * w : 256;
  const int32_t Rout = PY == 1 ? h : 64, Bout = PX == 1 ? w : 128;
  for (int32_t py = 0; py < PY; ++py)
    for (int32_t px = 0; px < PX; ++px) {
      std::vector<uint8_t> InPage(8192, 0), OutPage(8192, 0);
      for (int32_t r = 0; r < Rin; ++r)
        for (int32_t b = 0; b < Bin; ++b)
          InPage[r * 256 + b] = In[static_cast<size_t>(py * Rin + r) * PX * Bin + px * Bin + b];
      for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 8; ++j) {
          const int32_t Number = g_PS2BlockTable8[i * 8 + j];
          int32_t Where = 0;
          while (g_PS2BlockTable32[Where] != Number) ++Where;
          uint8_t Block[256], Converted[256];
          for (int32_t Row = 0; Row < 8; ++Row)
            std::memcpy(Block + Row * 32, &InPage[(8 * (Where / 8) + Row) * 256 + 32 * (Where % 8)], 32);
          for (int32_t g = 0; g < 4; ++g)
            for (int32_t a = 0; a < 4; ++a)
              for (int32_t b = 0; b < 4; ++b)
                for (int32_t c = 0; c < 4; ++c)
                  Converted[64 * g + 16 * (a >> 1) + b + 8 * (c >> 1) + 32 * (c & 1) + 4 * ((a ^ c ^ g) & 1)] =
                      Block[64 * g + 16 * a + 4 * b + c];
          for (int32_t Row = 0; Row < 16; ++Row)
            std::memcpy(&OutPage[(16 * i + Row) * 128 + 16 * j], Converted + Row * 16, 16);
        }
      for (int32_t r = 0; r < Rout; ++r)
        for (int32_t b = 0; b < Bout; ++b)
          Out[static_cast<size_t>(py * 64 + r) * PX * Bout + px * Bout + b] = OutPage[r * 128 + b];
    }
  return Out;
}

// Tiles texel by texel: each tile's texels row by row, 0 outside the
// picture; 16-bit values most significant byte first, 32-bit ones as the
// alpha-red halves, then the green-blue halves.
std::vector<uint8_t> Tile(const std::vector<uint8_t>& Linear, int32_t w, int32_t h, int32_t Depth, bool bLittle) {
  const int32_t TileW = Depth == 4 ? 8 : Depth == 8 ? 8 : 4, TileH = Depth == 4 ? 8 : 4;
  const size_t Pitch = Depth == 4 ? static_cast<size_t>((w + 1) / 2) : static_cast<size_t>(w) * Depth / 8;
  const auto Value = [&](int32_t X, int32_t Y) -> uint32_t {
    if (X >= w || Y >= h) return 0;
    const uint8_t* p = &Linear[Y * Pitch + static_cast<size_t>(X) * Depth / 8];
    uint32_t v = 0;
    const int32_t Bytes = Depth < 8 ? 1 : Depth / 8;
    for (int32_t i = 0; i < Bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (bLittle ? 8 * i : 8 * (Bytes - 1 - i));
    return v;
  };
  std::vector<uint8_t> Out;
  for (int32_t ty = 0; ty < (h + TileH - 1) / TileH; ++ty)
    for (int32_t tx = 0; tx < (w + TileW - 1) / TileW; ++tx) {
      std::vector<uint8_t> Low;
      for (int32_t y = 0; y < TileH; ++y)
        for (int32_t x = 0; x < TileW; ++x) {
          const uint32_t v = Value(tx * TileW + x, ty * TileH + y);
          if (Depth == 4) {
            if (x % 2 == 0) Out.push_back(static_cast<uint8_t>(v));
          } else if (Depth == 8) {
            Out.push_back(static_cast<uint8_t>(v));
          } else {
            Out.push_back(static_cast<uint8_t>(v >> (Depth - 8)));
            Out.push_back(static_cast<uint8_t>(v >> (Depth - 16)));
            if (Depth == 32) {
              Low.push_back(static_cast<uint8_t>(v >> 8));
              Low.push_back(static_cast<uint8_t>(v));
            }
          }
        }
      Out.insert(Out.end(), Low.begin(), Low.end());
    }
  return Out;
}

}  // namespace plain

std::vector<uint8_t> Noise(size_t Bytes, uint32_t Seed) {
  std::vector<uint8_t> v(Bytes);
  for (uint8_t& b : v) {
    Seed = Seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(Seed >> 24);
  }
  return v;
}

// Runs Fn with the vector forms on, then off.
template <class F>
void BothForms(F Fn) {
  for (bool bVector : {true, false}) {
    SCOPED_TRACE(bVector ? "vector forms" : "portable forms");
    const bool bWas = MSBitmap_SetVectorPaths(bVector);
    Fn();
    MSBitmap_SetVectorPaths(bWas);
  }
}

TEST_F(TexConvert, TheEightBitUnSwizzleMatchesThePlainRules) {
  BothForms([] {
    for (int32_t w : {1, 2, 8, 16, 32, 64, 128, 256, 1024})
      for (int32_t h : {1, 2, 8, 16, 32, 64, 128, 512}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const size_t Bytes = static_cast<size_t>(w) * h;
        const std::vector<uint8_t> In = Noise(Bytes, static_cast<uint32_t>(w * 7 + h));
        std::vector<uint8_t> Out(Bytes, 0xCD);
        PS2_Conv8to32(w, h, In.data(), static_cast<uint32_t>(Bytes), Out.data(), static_cast<uint32_t>(Bytes));
        ASSERT_EQ(Out, plain::UnSwizzle8(w, h, In));
      }
  });
  // Input one byte short: the page copies that fit are made, the same in
  // both forms.
  std::vector<std::vector<uint8_t>> Results;
  BothForms([&] {
    const std::vector<uint8_t> In = Noise(256 * 64 - 1, 5);
    std::vector<uint8_t> Out(256 * 64, 0);
    PS2_Conv8to32(256, 64, In.data(), static_cast<uint32_t>(In.size()), Out.data(), static_cast<uint32_t>(Out.size()));
    Results.push_back(Out);
  });
  EXPECT_EQ(Results[0], Results[1]);
}

TEST_F(TexConvert, UnSwizzlingStraightIntoTilesMatchesThePlainRules) {
  BothForms([] {
    for (int32_t w : {16, 32, 128, 256, 1024})
      for (int32_t h : {16, 64, 128, 256}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const size_t Bytes = static_cast<size_t>(w) * h;
        const std::vector<uint8_t> In = Noise(Bytes, static_cast<uint32_t>(w * 5 + h));
        std::vector<uint8_t> Tiles(Bytes, 0xCD);
        ASSERT_TRUE(MSBitmap_UnTwiddleTilesPS2(In.data(), static_cast<uint32_t>(Bytes), w, h, Tiles.data(),
                                               static_cast<uint32_t>(Bytes)));
        ASSERT_EQ(Tiles, plain::Tile(plain::UnSwizzle8(w, h, In), w, h, 8, true));
      }
  });
  // Sides it does not take, and buffers too small, write nothing.
  std::vector<uint8_t> In(64 * 64, 1), Tiles(64 * 64, 0);
  EXPECT_FALSE(MSBitmap_UnTwiddleTilesPS2(In.data(), 64 * 64, 8, 512, Tiles.data(), 64 * 64));
  EXPECT_FALSE(MSBitmap_UnTwiddleTilesPS2(In.data(), 64 * 64, 48, 16, Tiles.data(), 64 * 64));
  EXPECT_FALSE(MSBitmap_UnTwiddleTilesPS2(In.data(), 64 * 64 - 1, 64, 64, Tiles.data(), 64 * 64));
  EXPECT_FALSE(MSBitmap_UnTwiddleTilesPS2(In.data(), 64 * 64, 64, 64, Tiles.data(), 64 * 64 - 1));
  EXPECT_EQ(std::count(Tiles.begin(), Tiles.end(), 0), 64 * 64);
}

TEST_F(TexConvert, TilingMatchesThePlainRules) {
  BothForms([] {
    for (int32_t Depth : {4, 8, 16, 32})
      for (bool bLittle : {true, false})
        for (int32_t w : {1, 3, 4, 7, 8, 12, 16, 17, 40, 64})
          for (int32_t h : {1, 3, 4, 5, 8, 13, 32}) {
            SCOPED_TRACE(std::to_string(Depth) + " bits, " + (bLittle ? "little" : "big") + "-endian, " +
                         std::to_string(w) + " x " + std::to_string(h));
            const size_t Pitch = Depth == 4 ? static_cast<size_t>((w + 1) / 2) : static_cast<size_t>(w) * Depth / 8;
            const std::vector<uint8_t> Linear = Noise(Pitch * h, static_cast<uint32_t>(Depth * 1000 + w * 31 + h));
            const std::vector<uint8_t> Expected = plain::Tile(Linear, w, h, Depth, bLittle);
            std::vector<uint8_t> Tiles(Expected.size(), 0xCD);
            ASSERT_TRUE(MSBitmap_TileLinearOrdered(Linear.data(), static_cast<uint32_t>(Linear.size()), w, h, Depth,
                                                   bLittle, Tiles.data(), static_cast<uint32_t>(Tiles.size())));
            ASSERT_EQ(Tiles, Expected);
          }
  });
}

}  // namespace

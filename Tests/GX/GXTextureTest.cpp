// Texture layouts: decoding small tiled fixtures of every format, buffer
// sizes, and encode-then-decode round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Platform/GX.h"
#include "Platform/GXHost.h"

namespace {

// Texture bytes are decoded to plain RGBA rows and compared with values worked out by hand, or
// encoded and decoded again and compared with the start. Cases builds the table of small tiled
// images, and each DecodeCase lists a few Texel positions with the colour expected there, which
// one test walks through. The remaining tests make their own data for refused input, buffer sizes,
// mip chains, palettes and CMPR blocks. The codec functions work on memory alone, so no GX
// start-up is needed.
struct Texel {
  uint32_t x, y;
  uint8_t rgba[4];
};

// The palette fields come last and have defaults, so direct-colour cases can leave them out; an
// empty tlut is passed to the decoder as a null pointer.
struct DecodeCase {
  const char* name;
  uint32_t format;
  uint32_t width, height;
  std::vector<uint8_t> bytes;  // the tiled texels (zero-padded to the level size)
  std::vector<Texel> expect;
  std::vector<uint16_t> tlut = {};
  uint32_t tlutFormat = GX_TL_RGB5A3;
};

// Takes its own copy and grows it with zeros to the level size. A list longer than size would be
// cut off.
std::vector<uint8_t> Pad(std::vector<uint8_t> b, uint32_t size) {
  b.resize(size, 0);
  return b;
}

// Short channels widen by repeating their bits, so a 4-bit value is multiplied by 17: nibble 1
// gives 17 and nibble A gives 170. In the I4 case a row of eight texels takes four bytes, which
// puts 0xA0 at texel (0, 1).
std::vector<DecodeCase> Cases() {
  std::vector<DecodeCase> c;
  // 4-bit 8×8 tiles, the first texel of a byte in its high nibble.
  c.push_back({"I4", GX_TF_I4, 8, 8, Pad({0x1F, 0x00, 0x00, 0x00, 0xA0}, 32),
               {{0, 0, {17, 17, 17, 17}}, {1, 0, {255, 255, 255, 255}}, {0, 1, {170, 170, 170, 170}}}});
  // 8-bit 8×4 tiles; an image two tiles wide takes the second tile next.
  {
    std::vector<uint8_t> b(64);
    // Each byte holds its own offset, so a decoded shade tells which byte was read: texel (15, 3)
    // is 32 for the first tile, plus 3 × 8 + 7, giving 63.
    for (int i = 0; i < 64; ++i) b[i] = static_cast<uint8_t>(i);
    c.push_back({"I8 two tiles", GX_TF_I8, 16, 4, b,
                 {{0, 0, {0, 0, 0, 0}}, {7, 0, {7, 7, 7, 7}}, {0, 1, {8, 8, 8, 8}}, {8, 0, {32, 32, 32, 32}},
                  {15, 3, {63, 63, 63, 63}}}});
  }
  // 0x3C splits into alpha 3, widened to 0x33, and intensity C, widened to 0xCC.
  c.push_back({"IA4 alpha high", GX_TF_IA4, 8, 4, Pad({0x3C}, 32), {{0, 0, {0xCC, 0xCC, 0xCC, 0x33}}}});
  c.push_back({"IA8 alpha first", GX_TF_IA8, 4, 4, Pad({0x80, 0x40, 0xFF, 0x01}, 32),
               {{0, 0, {0x40, 0x40, 0x40, 0x80}}, {1, 0, {1, 1, 1, 255}}}});
  // Texels are big-endian words: 0xF800 is full red, 0x07E0 full green and 0x001F full blue.
  c.push_back({"RGB565", GX_TF_RGB565, 4, 4, Pad({0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F}, 32),
               {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 255, 0, 255}}, {2, 0, {0, 0, 255, 255}}}});
  // The top bit picks the form. 0xFC00 has it set: opaque, five bits a channel. 0x4F0A has it
  // clear: alpha 4 of 7 widens to 146, and the nibbles F, 0 and A give 255, 0 and 170.
  c.push_back({"RGB5A3 both forms", GX_TF_RGB5A3, 4, 4, Pad({0xFC, 0x00, 0x4F, 0x0A}, 32),
               {{0, 0, {255, 0, 0, 255}}, {1, 0, {255, 0, 170, 146}}}});
  {
    // RGBA8: alpha-red pairs of the 16 texels, then green-blue pairs.
    std::vector<uint8_t> b(64, 0);
    b[0] = 0x11, b[1] = 0x22, b[32] = 0x33, b[33] = 0x44;  // texel (0, 0)
    b[30] = 0x55, b[31] = 0x66, b[62] = 0x77, b[63] = 0x88;  // texel (3, 3)
    c.push_back({"RGBA8", GX_TF_RGBA8, 4, 4, b, {{0, 0, {0x22, 0x33, 0x44, 0x11}}, {3, 3, {0x66, 0x77, 0x88, 0x55}}}});
    // Reuses the RGBA8 bytes: the shade is the second byte of the first pair, 0x22, where RGBA8
    // keeps red.
    c.push_back({"Z24X8 top byte", GX_TF_Z24X8, 4, 4, b, {{0, 0, {0x22, 0x22, 0x22, 0x22}}}});
  }
  c.push_back({"Z8", GX_TF_Z8, 8, 4, Pad({0x90}, 32), {{0, 0, {0x90, 0x90, 0x90, 0x90}}}});
  c.push_back({"Z16 top byte", GX_TF_Z16, 4, 4, Pad({0x7F, 0xFF}, 32), {{0, 0, {0x7F, 0x7F, 0x7F, 0x7F}}}});
  {
    // CMPR, four colours (c0 > c1): red and blue, texel 1 a third of the way.
    // Blocks go top-left, top-right, bottom-left, bottom-right.
    std::vector<uint8_t> b(32, 0);
    // Indices are read from the top bits down: 00, 10, 01, 11 select red, the mix nearer red (170,
    // 0, 85), blue, and the mix nearer blue.
    const uint8_t four[8] = {0xF8, 0x00, 0x00, 0x1F, 0b00100111, 0, 0, 0};
    std::memcpy(b.data(), four, 8);
    // Three colours (c0 <= c1) in the top-right block: index 3 is transparent.
    const uint8_t three[8] = {0x00, 0x1F, 0xF8, 0x00, 0b11100100, 0, 0, 0};
    std::memcpy(b.data() + 8, three, 8);
    // Texel (0, 4) lies in an all-zero block: equal endpoints select the three-colour form, and
    // index 0 there is opaque black, not transparent.
    c.push_back({"CMPR", GX_TF_CMPR, 8, 8, b,
                 {{0, 0, {255, 0, 0, 255}},
                  {1, 0, {170, 0, 85, 255}},
                  {2, 0, {0, 0, 255, 255}},
                  {3, 0, {85, 0, 170, 255}},
                  {4, 0, {0, 0, 0, 0}},
                  {5, 0, {127, 0, 127, 255}},
                  {6, 0, {255, 0, 0, 255}},
                  {7, 0, {0, 0, 255, 255}},
                  {0, 4, {0, 0, 0, 255}}}});
  }
  // Colour-index formats with each palette format.
  const std::vector<uint16_t> ia8 = {0x80FF, 0x0010};
  const std::vector<uint16_t> rgb565 = {0xF800, 0x07E0};
  const std::vector<uint16_t> rgb5a3 = {0xFC00, 0x0F00};
  // Byte 0x10 holds index 1, then index 0, so the palette entries appear in reverse order.
  c.push_back({"C4 IA8 palette", GX_TF_C4, 8, 8, Pad({0x10}, 32), {{0, 0, {16, 16, 16, 0}}, {1, 0, {255, 255, 255, 128}}},
               ia8, GX_TL_IA8});
  // Index 7 lies past the two-entry palette and must decode to zeros instead of reading beyond it.
  c.push_back({"C8 RGB565 palette", GX_TF_C8, 8, 4, Pad({0x01, 0x00, 0x07}, 32),
               {{0, 0, {0, 255, 0, 255}}, {1, 0, {255, 0, 0, 255}}, {2, 0, {0, 0, 0, 0}}}, rgb565, GX_TL_RGB565});
  // 0xC001 has its top two bits set; masked to 14 bits it is index 1. That entry, 0x0F00, is red
  // with alpha 0.
  c.push_back({"C14X2 RGB5A3 palette, low 14 bits", GX_TF_C14X2, 4, 4, Pad({0xC0, 0x01, 0x00, 0x00}, 32),
               {{0, 0, {255, 0, 0, 0}}, {1, 0, {255, 0, 0, 255}}}, rgb5a3, GX_TL_RGB5A3});
  return c;
}

TEST(GXTexCodec, DecodesEveryFormatFromTiledFixtures) {
  for (const DecodeCase& k : Cases()) {
    SCOPED_TRACE(k.name);
    // The 0xEE fill makes a texel the decoder did not write differ from an expected zero.
    std::vector<uint8_t> rgba(k.width * k.height * 4, 0xEE);
    ASSERT_TRUE(HostGXDecodeTexture(k.format, k.bytes.data(), static_cast<uint32_t>(k.bytes.size()), k.width,
                                    k.height, rgba.data(), k.tlut.empty() ? nullptr : k.tlut.data(), k.tlutFormat,
                                    static_cast<uint32_t>(k.tlut.size())));
    for (const Texel& t : k.expect) {
      const uint8_t* p = &rgba[(t.y * k.width + t.x) * 4];
      // Compared as int vectors so that a failure prints numbers, not characters.
      EXPECT_EQ(std::vector<int>(p, p + 4), std::vector<int>(t.rgba, t.rgba + 4)) << "texel " << t.x << "," << t.y;
    }
  }
}

// One 8×4 tile of I8 needs 32 bytes, so 31 is one short. Format 7 is not a known format, and a
// colour-index format is refused by the encoder that takes RGBA.
TEST(GXTexCodec, RefusesShortSourcesAndUnknownFormats) {
  std::vector<uint8_t> src(31), out(8 * 4 * 4);
  EXPECT_FALSE(HostGXDecodeTexture(GX_TF_I8, src.data(), 31, 8, 4, out.data()));
  EXPECT_FALSE(HostGXDecodeTexture(7, src.data(), 31, 1, 1, out.data()));
  EXPECT_FALSE(HostGXEncodeTexture(GX_TF_C8, out.data(), 8, 4, src.data(), 31));
}

TEST(GXTexCodec, BufferSizesArePaddedTilesOverTheLevels) {
  struct Row {
    uint16_t w, h;
    uint32_t format;
    bool mip;
    uint8_t levels;
    uint32_t bytes;
  };
  // Sizes count whole tiles per level. 16×16 I8 with five levels is 256 + 64 + 32 + 32 + 32 = 416,
  // because the three smallest levels each fill one tile. Asking for nine levels gives the same,
  // as the chain ends at 1×1. A zero width or an unknown format gives 0.
  const Row rows[] = {
      {320, 240, GX_TF_I8, false, 0, 76800},   {640, 480, GX_TF_RGBA8, false, 0, 1228800},
      {1, 1, GX_TF_RGBA8, false, 0, 64},       {8, 8, GX_TF_CMPR, false, 0, 32},
      {64, 32, GX_TF_CMPR, false, 0, 1024},    {16, 16, GX_TF_I8, true, 5, 416},
      {16, 16, GX_TF_I8, true, 9, 416},        {3, 5, GX_TF_I4, false, 0, 32},
      {5, 3, GX_TF_RGB5A3, false, 0, 64},      {0, 4, GX_TF_I8, false, 0, 0},
      {8, 8, 7, false, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GXGetTexBufferSize(r.w, r.h, r.format, r.mip, r.levels), r.bytes)
        << r.w << "x" << r.h << " format " << r.format;
  }
}

TEST(GXTexCodec, MipLevelsFollowTheTopLevel) {
  // 16×16 I8 with five levels: each level a uniform shade.
  std::vector<uint8_t> texels(GXGetTexBufferSize(16, 16, GX_TF_I8, GX_TRUE, 5));
  uint32_t offset = 0, w = 16;
  // The side stops at 1, giving 16, 8, 4, 2, 1.
  for (int level = 0; level < 5; ++level, w = w > 1 ? w / 2 : 1) {
    uint32_t size = HostGXLevelSize(GX_TF_I8, w, w);
    // Shades 40 to 200 fit a byte and differ by level, so a wrong offset would show up as another
    // level's shade.
    std::memset(&texels[offset], 40 * (level + 1), size);
    std::vector<uint8_t> rgba(w * w * 4);
    ASSERT_TRUE(HostGXDecodeTexture(GX_TF_I8, &texels[offset], size, w, w, rgba.data()));
    EXPECT_EQ(rgba[0], 40 * (level + 1));
    offset += size;
  }
  // The level sizes added up must equal the size that GXGetTexBufferSize gave for the chain.
  EXPECT_EQ(offset, texels.size());
}

// Bytes → RGBA → bytes → RGBA gives the same picture for every format
// whose decoded texels it can hold again.
TEST(GXTexCodec, EncodeThenDecodeIsExactForLosslessFormats) {
  std::mt19937 rng(7);
  const uint32_t formats[] = {GX_TF_I4, GX_TF_I8, GX_TF_IA4, GX_TF_IA8, GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_RGBA8};
  const uint32_t w = 12, h = 10;  // partial tiles on both edges
  for (uint32_t f : formats) {
    SCOPED_TRACE(f);
    const uint32_t size = HostGXLevelSize(f, w, h);
    std::vector<uint8_t> bytes(size), again(size);
    // Random bytes also land in the padding outside the 12×10 picture, which decoding drops.
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> first(w * h * 4), second(w * h * 4);
    ASSERT_TRUE(HostGXDecodeTexture(f, bytes.data(), size, w, h, first.data()));
    ASSERT_TRUE(HostGXEncodeTexture(f, first.data(), w, h, again.data(), size));
    ASSERT_TRUE(HostGXDecodeTexture(f, again.data(), size, w, h, second.data()));
    // Pictures are compared, not bytes: padding is lost, and RGB5A3 can write one colour in two
    // ways, 0x7FFF and 0xFFFF both being opaque white.
    EXPECT_EQ(first, second);
  }
  // RGBA8 holds any picture exactly.
  std::vector<uint8_t> pic(w * h * 4), enc(HostGXLevelSize(GX_TF_RGBA8, w, h)), dec(w * h * 4);
  // Starts from a random picture instead of random bytes, since RGBA8 has all eight bits of each
  // channel.
  for (auto& b : pic) b = static_cast<uint8_t>(rng());
  ASSERT_TRUE(HostGXEncodeTexture(GX_TF_RGBA8, pic.data(), w, h, enc.data(), static_cast<uint32_t>(enc.size())));
  ASSERT_TRUE(HostGXDecodeTexture(GX_TF_RGBA8, enc.data(), static_cast<uint32_t>(enc.size()), w, h, dec.data()));
  EXPECT_EQ(pic, dec);
}

TEST(GXTexCodec, IndexAndPaletteEncodersRoundTrip) {
  const uint32_t formats[] = {GX_TF_C4, GX_TF_C8, GX_TF_C14X2};
  const uint32_t w = 9, h = 7;
  for (uint32_t f : formats) {
    // 300 entries for C14X2 go past 255, so some indices need more than one byte.
    const uint16_t range = f == GX_TF_C4 ? 16 : (f == GX_TF_C8 ? 256 : 300);
    std::vector<uint16_t> palette(range), indices(w * h);
    for (uint16_t i = 0; i < range; ++i) {
      // The casts wrap at 256: entry 32 has red 256, stored as 0.
      uint8_t rgba[4] = {static_cast<uint8_t>(i * 8), static_cast<uint8_t>(255 - i), 0x88, 255};
      palette[i] = HostGXEncodePaletteEntry(GX_TL_RGB5A3, rgba);
    }
    // 37 shares no factor with 16, 256 or 300, so the indices run through the palette without an
    // early repeat; texel 7 already reaches 259 in the C14X2 case.
    for (uint32_t i = 0; i < w * h; ++i) indices[i] = static_cast<uint16_t>((i * 37) % range);
    std::vector<uint8_t> bytes(HostGXLevelSize(f, w, h)), rgba(w * h * 4);
    ASSERT_TRUE(HostGXEncodeIndexTexture(f, indices.data(), w, h, bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_TRUE(HostGXDecodeTexture(f, bytes.data(), static_cast<uint32_t>(bytes.size()), w, h, rgba.data(),
                                    palette.data(), GX_TL_RGB5A3, range));
    for (uint32_t i = 0; i < w * h; ++i) {
      uint8_t expect[4];
      // The expected colour comes from the stored entry, because RGB5A3 keeps five bits a channel
      // when opaque and cannot give back 0x88 exactly.
      HostGXDecodePaletteEntry(GX_TL_RGB5A3, palette[indices[i]], expect);
      ASSERT_EQ(0, std::memcmp(expect, &rgba[i * 4], 4)) << "format " << f << " texel " << i;
    }
  }
}

// The order of a block's two endpoint colours selects its form, so the test reads them straight
// from the encoded bytes before it decodes the picture.
TEST(GXTexCodec, CMPREncoderUsesThreeColoursForTransparentBlocks) {
  // An 8×8 picture: opaque red and blue columns with one transparent texel.
  std::vector<uint8_t> pic(8 * 8 * 4);
  for (uint32_t i = 0; i < 64; ++i) {
    bool red = (i % 2) == 0;
    uint8_t* p = &pic[i * 4];
    p[0] = red ? 255 : 0;
    p[1] = 0;
    p[2] = red ? 0 : 255;
    p[3] = 255;
  }
  pic[3] = 0;  // texel (0, 0) transparent
  std::vector<uint8_t> enc(32), dec(8 * 8 * 4);
  ASSERT_TRUE(HostGXEncodeTexture(GX_TF_CMPR, pic.data(), 8, 8, enc.data(), 32));
  EXPECT_LE(ByteOrder_LoadBE16(&enc[0]), ByteOrder_LoadBE16(&enc[2]));  // three-colour block
  // The second block starts at byte 8 and holds no transparent texel.
  EXPECT_GT(ByteOrder_LoadBE16(&enc[8]), ByteOrder_LoadBE16(&enc[10]))
      << "an opaque two-colour block uses four colours";
  ASSERT_TRUE(HostGXDecodeTexture(GX_TF_CMPR, enc.data(), 32, 8, 8, dec.data()));
  EXPECT_EQ(dec[3], 0);
  // Starts at 1 because only the alpha of the transparent texel matters. The tolerance of 4 allows
  // for rounding in the 16-bit endpoints.
  for (uint32_t i = 1; i < 64; ++i) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(dec[i * 4 + c], pic[i * 4 + c], 4) << "texel " << i;
  }
}

TEST(GXTexCodec, EncodesMipChainsByBoxReduction) {
  // A black/white checker reduces to grey on the next level.
  std::vector<uint8_t> pic(4 * 4 * 4);
  for (uint32_t i = 0; i < 16; ++i) {
    // The parity of column plus row puts two white and two black texels in each 2×2 box, which
    // averages 127.5; hence the tolerance of 1 around 128 below.
    uint8_t v = ((i % 4) + (i / 4)) % 2 ? 255 : 0;
    pic[i * 4] = pic[i * 4 + 1] = pic[i * 4 + 2] = v;
    pic[i * 4 + 3] = 255;
  }
  std::vector<uint8_t> enc(GXGetTexBufferSize(4, 4, GX_TF_I8, GX_TRUE, 3));
  ASSERT_TRUE(HostGXEncodeTextureLevels(GX_TF_I8, pic.data(), 4, 4, 3, enc.data(), static_cast<uint32_t>(enc.size())));
  std::vector<uint8_t> level1(2 * 2 * 4);
  // Level 0 is 4×4 but fills a whole 8×4 tile of 32 bytes, so level 1 starts at byte 32 and is
  // itself one padded tile.
  ASSERT_TRUE(HostGXDecodeTexture(GX_TF_I8, enc.data() + 32, 32, 2, 2, level1.data()));
  EXPECT_NEAR(level1[0], 128, 1);
}

}  // namespace

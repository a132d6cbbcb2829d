// bmpack and its writer: descriptions written and listed back, pictures that
// come back exactly through the graphics layer, mip levels, palettes, byte
// orders and the descriptions it refuses.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BmPack.h"
#include "Platform/GXHost.h"
#include "QFAsset/QFAssetBlock.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "Support/TempFolder.h"
#include "Support/TestPackages.h"
#include "ToolRun.h"

namespace {

// The lines that are not comments.
std::string WithoutComments(const std::string& Text) {
  std::istringstream In(Text);
  std::string Line, Out;
  // Blank lines are dropped too. Kept lines keep their indentation and each ends in a newline,
  // even if the last one had none.
  while (std::getline(In, Line))
    if (Line.find_first_not_of(' ') != std::string::npos && Line[Line.find_first_not_of(' ')] != '#')
      Out += Line + "\n";
  return Out;
}

// A picture of W × H colours, 0xRRGGBBAA from Fn(x, y).
template <class F>
std::vector<uint8_t> Picture(int32_t W, int32_t H, F Fn) {
  std::vector<uint8_t> Rgba(static_cast<size_t>(W) * H * 4);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint32_t c = Fn(x, y);
      // The top byte goes first: 0xFF0000FF is stored as FF 00 00 FF, which is opaque red in R, G,
      // B, A order.
      for (int32_t i = 0; i < 4; ++i) Rgba[(static_cast<size_t>(y) * W + x) * 4 + i] = static_cast<uint8_t>(c >> (24 - 8 * i));
    }
  return Rgba;
}

// The picture as the format holds it: encoded and decoded by the layer.
std::vector<uint8_t> Held(uint32_t Format, const std::vector<uint8_t>& Rgba, uint32_t W, uint32_t H) {
  // Sized for a single level without mips. The trip through the format drops what it cannot store,
  // so a picture returned from here should survive another trip unchanged; the exact comparisons
  // below rest on that.
  std::vector<uint8_t> Texels(GXGetTexBufferSize(static_cast<uint16_t>(W), static_cast<uint16_t>(H), Format, GX_FALSE, 0));
  std::vector<uint8_t> Out(Rgba.size());
  EXPECT_TRUE(HostGXEncodeTexture(Format, Rgba.data(), W, H, Texels.data(), static_cast<uint32_t>(Texels.size())));
  EXPECT_TRUE(HostGXDecodeTexture(Format, Texels.data(), static_cast<uint32_t>(Texels.size()), W, H, Out.data()));
  return Out;
}

// Goes round twice: description to package to listing, then listing to package again. The first
// half compares text, with comments stripped, and the second compares the package bytes. The three
// bitmaps cover a direct colour format with mips, an indexed format with a palette, and a foreign
// picture.
TEST(BmPackTool, WrittenThenListedGivesTheDescriptionBack) {
  TempFolder Folder;
  // The left half is one colour and the right half has one colour for each row, so there are at
  // most nine colours, well within the 256 indices of the C8 bitmap.
  const std::vector<uint8_t> Rgba = Picture(16, 8, [](int32_t x, int32_t y) { return x < 8 ? 0xFF0000FFu : 0x00FF00FFu + uint32_t(y); });
  ASSERT_TRUE(HostGXWritePNG(Folder / "pic.png", Rgba.data(), 16, 8));
  const std::string Description = R"(order little
bitmap "tiles/first"
  picture "pic.png"
  format RGB5A3
  mips 2
  sprite 12 6
  origin -2 3
  filter 2
  compression 0
  clamp 0 2
  type 1
  channels 3
  mipmode 2
  mipbias 160
  version 4
  dynamic 1
  pspformat 7
  depth 16
  alpha 4
  settings 1 2 3
  slice "tiles/second"
  slice "tiles/with \"quotes\""
  guideline 4 0
  guideline 12 1
  grid 2 1 5 65535
  extra 7
bitmap "tiles/second"
  picture "pic.png"
  format C8
  mips 0
  sprite 16 8
  origin 0 0
  filter 1
  compression 0
  clamp 1 1
  type 0
  channels 4
  mipmode 0
  mipbias 128
  version 3
  dynamic 0
  pspformat 0
  depth 8
  alpha 4
  grid 3 4
  extra 9
bitmap "pc"
  picture "pic.png"
  foreign PC 24
  mips 0
  sprite 16 8
  origin 0 0
  filter 1
  compression 0
  clamp 1 1
  type 0
  channels 4
  mipmode 0
  mipbias 128
  version 2
  dynamic 0
  pspformat 0
  depth 24
  alpha 0
  extra 0
)";
  Folder.Write("bitmaps.bmpack", Description);
  const ToolRun Written = RunTool("bmpack", (Folder / "bitmaps.bmpack") + " " + (Folder / "bitmaps.ast"));
  ASSERT_EQ(Written.m_Status, 0) << Written.m_Err;
  // A successful write prints nothing on either stream.
  EXPECT_EQ(Written.m_Out + Written.m_Err, "");
  const ToolRun Listed = RunTool("bmpack", "--list " + (Folder / "bitmaps.ast"));
  ASSERT_EQ(Listed.m_Status, 0) << Listed.m_Err;
  // The listing is the description with the picture named in a comment and
  // each chunk's tag and size in comments.
  std::string Expected = Description;
  // Searching from the start each time is enough, because every pass removes one match and the
  // loop ends when none is left.
  for (size_t At; (At = Expected.find("  picture \"pic.png\"\n")) != std::string::npos;)
    Expected.erase(At, std::string("  picture \"pic.png\"\n").size());
  EXPECT_EQ(WithoutComments(Listed.m_Out), Expected);
  EXPECT_NE(Listed.m_Out.find("  # picture: 16 x 8 texels\n"), std::string::npos);
  // The 352 bytes are three RGB5A3 levels at two bytes a texel: 16 x 8 takes 256, 8 x 4 takes 64,
  // and 4 x 2 still fills a whole 4 x 4 block of 32.
  EXPECT_NE(Listed.m_Out.find("  # chunk IMAG Rev 352 bytes\n"), std::string::npos) << Listed.m_Out;
  EXPECT_NE(Listed.m_Out.find("  # chunk CLUT Rev "), std::string::npos);
  // The foreign picture has a depth of 24 bits and no mips: 16 x 8 x 3 = 384 bytes.
  EXPECT_NE(Listed.m_Out.find("  # chunk IMAG PC 384 bytes\n"), std::string::npos);

  // Written again from the listing and the picture, the same bytes.
  std::string Again = Listed.m_Out;
  // Only the picture comments become picture lines again. The chunk comments stay in, so this also
  // shows that the writer skips comment lines. The newline is outside the replaced part, and the
  // next search finds no match in the new text because it has no "#".
  for (size_t At = 0; (At = Again.find("  # picture:", At)) != std::string::npos;)
    Again.replace(At, Again.find('\n', At) - At, "  picture \"pic.png\"");
  Folder.Write("again.bmpack", Again);
  ASSERT_EQ(RunTool("bmpack", (Folder / "again.bmpack") + " " + (Folder / "again.ast")).m_Status, 0);
  EXPECT_EQ(Folder.Read("again.ast"), Folder.Read("bitmaps.ast"));
}

// Tells the exit statuses apart: 0 for a finished run, 1 for a description or file that is
// refused, and 2 for a call without arguments.
TEST(BmPackTool, TheProgramReportsWhatItRefuses) {
  TempFolder Folder;
  const struct {
    const char* m_pDescription;
    const char* m_pError;
  } Cases[] = {
      {"bitmap \"a\"\n  fill 4 4 0xFFFFFFFF\n  shiny 1\n", "line 3: unknown word \"shiny\""},
      {"fill 4 4 0\n", "line 1: \"fill\" outside a bitmap"},
      {"bitmap \"a\"\n", "bitmap \"a\" has no picture"},
      {"bitmap \"a\"\n  picture \"none.png\"\n", "cannot read"},
      {"bitmap \"a\n", "line 1: a text is not closed"},
      {"bitmap \"a\"\n  fill 4 4 0\n  format Q9\n", "line 3: unknown format"},
      {"bitmap \"a\"\n  fill 4 4 0\n  foreign PC 12\n", "a foreign depth is 4, 8, 16, 24 or 32"},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.m_pDescription);
    Folder.Write("bad.bmpack", c.m_pDescription);
    const ToolRun Run = RunTool("bmpack", (Folder / "bad.bmpack") + " " + (Folder / "bad.ast"));
    EXPECT_EQ(Run.m_Status, 1);
    // The expected text need only occur somewhere in the error output, so whatever the program
    // prints around it is free to change.
    EXPECT_NE(Run.m_Err.find(c.m_pError), std::string::npos) << Run.m_Err;
  }
  // The listing loads the package with the engine's reader and bitmaps:
  // what they report is printed, and a file the reader refuses gives 1.
  Folder.Write("v5.bmpack", "bitmap \"five\"\n  fill 8 8 0xFFFFFFFF\n  version 5\n");
  ASSERT_EQ(RunTool("bmpack", (Folder / "v5.bmpack") + " " + (Folder / "v5.ast")).m_Status, 0);
  ToolRun Listed = RunTool("bmpack", "--list " + (Folder / "v5.ast"));
  // The writer accepts version 5 and the listing shows it, although the engine's bitmap code
  // reports it as incompatible. Such a report alone leaves the status at 0.
  EXPECT_EQ(Listed.m_Status, 0);
  EXPECT_NE(Listed.m_Err.find("bmpack: Default: Incompatible bitmap version (5)"), std::string::npos) << Listed.m_Err;
  EXPECT_NE(Listed.m_Out.find("  version 5\n"), std::string::npos) << Listed.m_Out;
  const std::string Whole = Folder.Read("v5.ast");
  // The same package, cut to half its bytes, is what the reader refuses.
  Folder.Write("cut.ast", Whole.substr(0, Whole.size() / 2));
  Listed = RunTool("bmpack", "--list " + (Folder / "cut.ast"));
  EXPECT_EQ(Listed.m_Status, 1);
  EXPECT_NE(Listed.m_Err.find("is not an asset file"), std::string::npos) << Listed.m_Err;

  EXPECT_EQ(RunTool("bmpack", "").m_Status, 2);
  EXPECT_EQ(RunTool("bmpack", "--list " + (Folder / "missing.ast")).m_Status, 1);
  // Other records are named in comments.
  const std::vector<uint8_t> Other = TestPackage("set QFAS\nasset TAST \"t\"\n  u32 1\n");
  Folder.Write("other.ast", std::string(Other.begin(), Other.end()));
  // The type is shown as the four letters' codes, first letter on top: T, A, S, T are 54, 41, 53,
  // 54.
  EXPECT_NE(RunTool("bmpack", "--list " + (Folder / "other.ast")).m_Out.find("# a record of type 0x54415354 \"t\""),
            std::string::npos);
}

// Packages loaded by the engine, from the writer in memory.
class BmPackLoad : public PackageTest {
 protected:
  // The blocks are released and deleted before the base class tears down its own set-up. Bitmaps
  // returned by Load belong to these blocks and must not be used after this.
  void TearDown() override {
    for (tQFAssetBlock* p : m_Blocks) {
      p->Release();
      delete p;
    }
    PackageTest::TearDown();
  }
  // Loads the bitmaps; the first one's console bitmap.
  tWIIBitmap* Load(const std::vector<tBmPackBitmap>& Bitmaps, bool bLittle = false) {
    std::vector<uint8_t> Bytes;
    std::string Error;
    EXPECT_TRUE(BmPack_Write(Bitmaps, bLittle, Bytes, Error)) << Error;
    // The count of blocks so far makes the name unique within a test: p0.ast, then p1.ast, and so
    // on.
    const std::string Name = "p" + std::to_string(m_Blocks.size()) + ".ast";
    WriteBytes(Name, Bytes);
    // The block is stored before it is loaded, so TearDown frees it even when the load fails; the
    // EXPECT checks do not stop the test.
    m_Blocks.push_back(new tQFAssetBlock);
    EXPECT_TRUE(tQFAssetPool::Load(Name.c_str(), m_Blocks.back(), true));
    // The cast is unchecked: the first record has to be a bitmap, which holds because BmPack_Write
    // was given only bitmaps.
    return static_cast<tWIIBitmap*>(m_Blocks.back()->GetAsset(0));
  }
  std::vector<tQFAssetBlock*> m_Blocks;
};

// Each picture is first reduced to what its format can hold, then written, loaded by the engine
// and decoded. Any difference after that comes from the writer or the loader, not from the
// format's precision.
TEST_F(BmPackLoad, PicturesAFormatHoldsComeBackExactly) {
  // The fixed seed gives the same pictures in every run. All formats draw from this one generator,
  // so adding or moving a format changes the pictures of those after it.
  std::mt19937 Random(27);
  const auto Noise = [&](int32_t, int32_t) { return static_cast<uint32_t>(Random()); };
  // The formats a header names load as themselves; I4, IA4 and C14X2 load
  // with the depth and alpha of their row and keep their bytes.
  const uint32_t Formats[] = {GX_TF_RGBA8, GX_TF_RGB5A3, GX_TF_RGB565, GX_TF_IA8, GX_TF_I8, GX_TF_I4,
                              GX_TF_IA4,   GX_TF_C4,     GX_TF_C8,     GX_TF_C14X2};
  for (uint32_t Format : Formats) {
    for (bool bLittle : {false, true}) {
      SCOPED_TRACE(std::string(BmPack_FormatName(Format)) + (bLittle ? " little" : " big"));
      // Both sides are multiples of 8 and so fill whole blocks in every format here, the largest
      // being 8 x 8 texels for I4 and C4. No padding texels come into play.
      const int32_t W = 24, H = 16;
      tBmPackBitmap b;
      b.m_Name = std::string("f") + BmPack_FormatName(Format) + (bLittle ? "L" : "B");
      b.m_Width = W;
      b.m_Height = H;
      b.m_Format = Format;
      const bool bIndexed = Format == GX_TF_C4 || Format == GX_TF_C8 || Format == GX_TF_C14X2;
      if (bIndexed) {
        // As many colours as the indices reach (all of C14X2's would be too
        // many for this picture), each one RGB5A3 holds.
        const uint32_t Colours = Format == GX_TF_C4 ? 16 : 256;
        std::vector<uint32_t> Palette;
        for (uint32_t i = 0; i < Colours; ++i) Palette.push_back(static_cast<uint32_t>(Random()));
        // The 256 texels have room for each of the 256 colours once, or for 16 colours repeated 16
        // times. Passing them through RGB5A3 may make some equal but never adds any, so the number
        // of colours stays within the indices.
        const std::vector<uint8_t> Raw = Picture(16, 16, [&](int32_t x, int32_t y) { return Palette[(y * 16 + x) % Colours]; });
        const std::vector<uint8_t> Colour = Held(GX_TF_RGB5A3, Raw, 16, 16);
        // The 384 texels walk through the colours in order and start over: with 256 colours, texel
        // 256 takes colour 0 again. The four bytes are put back together as 0xRRGGBBAA, the form
        // Picture expects.
        b.m_Rgba = Picture(W, H, [&](int32_t x, int32_t y) {
          const size_t i = static_cast<size_t>((y * W + x) % static_cast<int32_t>(Colours)) * 4;
          return uint32_t(Colour[i]) << 24 | uint32_t(Colour[i + 1]) << 16 | uint32_t(Colour[i + 2]) << 8 | Colour[i + 3];
        });
      } else {
        b.m_Rgba = Held(Format, Picture(W, H, Noise), W, H);
      }
      tWIIBitmap* p = Load({b}, bLittle);
      ASSERT_NE(p, nullptr);
      ASSERT_NE(p->GetImageData(), nullptr);
      std::vector<uint8_t> Rgba(static_cast<size_t>(W) * H * 4);
      // Decodes with the format that was written, not the one the loaded bitmap reports, because
      // three of the formats load under another one while their bytes stay the same.
      ASSERT_TRUE(HostGXDecodeTexture(Format, p->GetImageData(), p->GetImageSize(false), W, H, Rgba.data(),
                                      p->GetPalette(), GX_TL_RGB5A3, static_cast<uint32_t>(p->GetPaletteSize())));
      EXPECT_EQ(Rgba, b.m_Rgba);
      if (Format != GX_TF_I4 && Format != GX_TF_IA4 && Format != GX_TF_C14X2) {
        EXPECT_EQ(p->GetImageFormat(), int32_t(Format));
      }
    }
  }
}

// Checks each level in the loaded image against a reduction computed here from the level above it.
TEST_F(BmPackLoad, MipLevelsAreBoxReductions) {
  const std::vector<uint8_t> Rgba = Picture(8, 8, [](int32_t x, int32_t y) { return uint32_t(x * 30) << 24 | uint32_t(y * 30) << 16 | 0xFF; });
  tBmPackBitmap b;
  b.m_Name = "mips";
  b.m_Width = b.m_Height = 8;
  b.m_Rgba = Rgba;
  // The count leaves out the full picture: 3 means 4 x 4, 2 x 2 and 1 x 1 below the 8 x 8 one,
  // hence four passes of the loop.
  b.m_MipCount = 3;
  tWIIBitmap* p = Load({b});
  ASSERT_EQ(p->GetNumMipMaps(), 3);
  // RGBA8 stores 4 x 4 blocks of 64 bytes. The 8 x 8 level needs four of them, and the 2 x 2 and 1
  // x 1 levels still take a whole block each, 448 bytes in all.
  ASSERT_EQ(p->GetImageSize(true), 256u + 64u + 64u + 64u);
  std::vector<uint8_t> Level(Rgba), Next;
  uint32_t Offset = 0, Side = 8;
  for (int32_t l = 0; l < 4; ++l) {
    SCOPED_TRACE(l);
    std::vector<uint8_t> Decoded(static_cast<size_t>(Side) * Side * 4);
    const uint32_t Size = GXGetTexBufferSize(static_cast<uint16_t>(Side), static_cast<uint16_t>(Side), GX_TF_RGBA8, GX_FALSE, 0);
    ASSERT_TRUE(HostGXDecodeTexture(GX_TF_RGBA8, static_cast<const uint8_t*>(p->GetImageData()) + Offset, Size, Side, Side,
                                    Decoded.data()));
    EXPECT_EQ(Decoded, Level);
    // Sides stop at 1, so the last pass reduces a single texel to itself and the result is not
    // used.
    Next.resize(static_cast<size_t>(Side > 1 ? Side / 2 : 1) * (Side > 1 ? Side / 2 : 1) * 4);
    // Each level is made from the one before, not from the full picture, so any rounding adds up
    // as it does in the writer. Averaging the reds 0 and 30 at the left edge gives 15 in the first
    // level.
    HostGXReduceRGBA(Level.data(), Side, Side, Next.data());
    Level.swap(Next);
    // The levels lie one after another without gaps, at offsets 0, 256, 320 and 384.
    Offset += Size;
    Side = Side > 1 ? Side / 2 : 1;
  }
}

TEST_F(BmPackLoad, IndexFormatsRefuseMoreColoursThanIndices) {
  tBmPackBitmap b;
  b.m_Name = "many";
  b.m_Width = 8;
  b.m_Height = 4;
  b.m_Format = GX_TF_C4;
  // The number 0 to 31 goes into the blue byte, so all 32 colours differ. Rounded to RGB5A3 only a
  // handful would remain, so the refusal below shows that the picture's own colours are counted,
  // not the palette entries they would become.
  b.m_Rgba = Picture(8, 4, [](int32_t x, int32_t y) { return uint32_t(y * 8 + x) << 8 | 0xFF; });  // 32 colours
  std::vector<uint8_t> Bytes;
  std::string Error;
  EXPECT_FALSE(BmPack_Write({b}, false, Bytes, Error));
  EXPECT_EQ(Error, "bitmap \"many\" has more colours than its format has indices (16)");
  // The same picture passes with C8, whose 256 indices are more than enough for 32 colours.
  b.m_Format = GX_TF_C8;
  EXPECT_TRUE(BmPack_Write({b}, false, Bytes, Error)) << Error;
}

}  // namespace

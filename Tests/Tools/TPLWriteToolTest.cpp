// The texture palette writer: PNG pictures in, a file TPLBind accepts out,
// with the pictures' texels.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GXHost.h"
#include "Platform/TPL.h"
#include "TestPaths.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // The empty braces make the end-of-stream iterator. A file that cannot be opened gives an empty
  // vector, not an error.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(TPLWriteTool, WritesPNGPicturesAsABindableFile) {
  const std::string dir = ORBIAN_TEST_BINARY_DIR "/tplwrite-test";
  // The folder is fixed and may remain from an earlier run; -p lets mkdir succeed then too.
  ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
  // A 16×8 picture of four colours, and a 4×4 grey one.
  std::vector<uint8_t> pic(16 * 8 * 4);
  // The last colour is white with zero alpha, so the comparison below also shows whether alpha and
  // the colour beneath it survive.
  const uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0}};
  // The colours form vertical stripes four pixels wide: pixel 20 is column 4 of the second row,
  // and 4 / 4 picks colour 1, green.
  for (int i = 0; i < 16 * 8; ++i)
    for (int c = 0; c < 4; ++c) pic[i * 4 + c] = colors[(i % 16) / 4][c];
  ASSERT_TRUE(HostGXWritePNG(dir + "/a.png", pic.data(), 16, 8));
  std::vector<uint8_t> grey(4 * 4 * 4, 128);
  ASSERT_TRUE(HostGXWritePNG(dir + "/b.png", grey.data(), 4, 4));
  const std::string tool = ORBIAN_TEST_TOOLS_DIR "/tplwrite";

  // Direct format with mip levels.
  ASSERT_EQ(std::system((tool + " --format RGBA8 --levels 3 " + dir + "/out.tpl " + dir + "/a.png " + dir + "/b.png").c_str()), 0);
  std::vector<uint8_t> file = ReadFile(dir + "/out.tpl");
  ASSERT_TRUE(TPLBind(file.data(), static_cast<uint32_t>(file.size())));
  ASSERT_EQ(TPLGetImageCount(file.data()), 2u);
  const TPLHeader& a = *TPLGet(file.data(), 0)->textureHeader;
  EXPECT_EQ(a.width, 16);
  EXPECT_EQ(a.levels, 3);
  std::vector<uint8_t> back(16 * 8 * 4);
  ASSERT_TRUE(HostGXDecodeTexture(a.format, a.data, a.dataSize, 16, 8, back.data()));
  // RGBA8 keeps eight bits for each channel, so the largest level must come back byte for byte.
  EXPECT_EQ(back, pic);
  // Unbinding has to come before file is assigned again, while file.data() is still the pointer
  // that was bound.
  TPLUnbind(file.data());

  // An indexed format takes the picture's colours as its palette.
  ASSERT_EQ(std::system((tool + " --format C4 " + dir + "/idx.tpl " + dir + "/a.png").c_str()), 0);
  file = ReadFile(dir + "/idx.tpl");
  ASSERT_TRUE(TPLBind(file.data(), static_cast<uint32_t>(file.size())));
  const TPLDescriptor* d = TPLGet(file.data(), 0);
  ASSERT_NE(d->CLUTHeader, nullptr);
  // The picture's 128 pixels use four distinct colours, and the palette holds one entry for each.
  EXPECT_EQ(d->CLUTHeader->numEntries, 4);
  ASSERT_TRUE(HostGXDecodeTexture(GX_TF_C4, d->textureHeader->data, d->textureHeader->dataSize, 16, 8, back.data(),
                                  d->CLUTHeader->data, d->CLUTHeader->format, d->CLUTHeader->numEntries));
  // Pixel 0 is in the red stripe, so its red byte is checked; byte 4 * 4 + 1 = 17 is the green
  // byte of pixel 4, the first of the green stripe.
  EXPECT_EQ(back[0], 255);
  EXPECT_EQ(back[4 * 4 + 1], 255);
  TPLUnbind(file.data());

  // A picture with too many colours for C4 is refused.
  std::vector<uint8_t> many(8 * 8 * 4);
  // Red runs from 0 to 252 in steps of 4, giving 64 distinct opaque colours, while a four-bit
  // index reaches 16.
  for (int i = 0; i < 64; ++i) many[i * 4] = static_cast<uint8_t>(i * 4), many[i * 4 + 3] = 255;
  ASSERT_TRUE(HostGXWritePNG(dir + "/many.png", many.data(), 8, 8));
  EXPECT_NE(std::system((tool + " --format C4 " + dir + "/bad.tpl " + dir + "/many.png 2>/dev/null").c_str()), 0);
}

}  // namespace

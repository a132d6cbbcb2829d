// Texture palette files: writing, binding, lookups, and refusal of bad files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Platform/ByteOrder.h"
#include "Platform/TPL.h"
#include "Support/GXTestSupport.h"

namespace {

// Builds one good palette file in memory, then tests both sides of binding: a bound file answers
// its images and fills texture objects, and a damaged copy is refused with a message and answers
// nothing. SampleFile supplies the bytes to both tests, and the helpers here read or overwrite
// big-endian fields at byte offsets. TPLBind must succeed before TPLGet finds an image, and
// TPLUnbind ends that.
uint32_t Be32(const std::vector<uint8_t>& f, size_t at) { return ByteOrder_LoadBE32(f.data() + at); }
void SetBe32(std::vector<uint8_t>& f, size_t at, uint32_t v) { ByteOrder_StoreBE32(f.data() + at, v); }
void SetBe16(std::vector<uint8_t>& f, size_t at, uint16_t v) { ByteOrder_StoreBE16(f.data() + at, v); }

// Two images: a 16×16 RGB5A3 with three levels and an 8×8 C8 with a palette.
std::vector<uint8_t> SampleFile() {
  HostTPLImage a;
  a.width = 16;
  a.height = 16;
  a.format = GX_TF_RGB5A3;
  a.levels = 3;
  // The buffer holds the levels 16×16, 8×8 and 4×4 one after another: 512 + 128 + 32 = 672 bytes.
  a.texels.assign(GXGetTexBufferSize(16, 16, GX_TF_RGB5A3, GX_TRUE, 3), 0x80);
  a.wrapS = GX_REPEAT;
  a.minFilter = GX_LIN_MIP_LIN;
  HostTPLImage b;
  b.width = 8;
  b.height = 8;
  b.format = GX_TF_C8;
  // Each texel is index 1, which stays inside the two-entry palette below.
  b.texels.assign(GXGetTexBufferSize(8, 8, GX_TF_C8, GX_FALSE, 0), 1);
  b.palette = {0x1234, 0xFC00};
  b.paletteFormat = GX_TL_RGB5A3;
  std::vector<uint8_t> file;
  // A fatal assertion can't be used in a function that returns a value, so a failed write is
  // recorded and the file is still returned.
  EXPECT_TRUE(HostTPLWrite({a, b}, file));
  return file;
}

TEST(TPLBind, BindsAWrittenFileAndAnswersItsImages) {
  std::vector<uint8_t> file = SampleFile();
  // Fatal on failure, because the lines below dereference what the bound file answers.
  ASSERT_TRUE(TPLBind(file.data(), static_cast<uint32_t>(file.size())));
  EXPECT_EQ(TPLGetImageCount(file.data()), 2u);
  const TPLDescriptor* d0 = TPLGet(file.data(), 0);
  ASSERT_NE(d0, nullptr);
  EXPECT_EQ(d0->textureHeader->width, 16);
  EXPECT_EQ(d0->textureHeader->levels, 3);
  // A direct-colour image has no palette, and a null header says so.
  EXPECT_EQ(d0->CLUTHeader, nullptr);
  EXPECT_EQ(static_cast<const uint8_t*>(d0->textureHeader->data)[0], 0x80) << "texels are the file's bytes";
  const TPLDescriptor* d1 = TPLGet(file.data(), 1);
  ASSERT_NE(d1, nullptr);
  ASSERT_NE(d1->CLUTHeader, nullptr);
  EXPECT_EQ(d1->CLUTHeader->numEntries, 2);
  EXPECT_EQ(d1->CLUTHeader->data[0], 0x1234) << "palettes are host-order values";
  // The index one past the last image answers null.
  EXPECT_EQ(TPLGet(file.data(), 2), nullptr);

  GXTexObj obj;
  ASSERT_TRUE(TPLGetGXTexObjFromPalette(file.data(), &obj, 0));
  EXPECT_EQ(obj.valid, 1);
  EXPECT_EQ(obj.mipmap, 1);
  // The level of detail counts from 0, so three levels end at 2.
  EXPECT_EQ(obj.maxLod, 2.0f);
  EXPECT_EQ(obj.wrapS, GX_REPEAT);
  GXTlutObj tlut;
  // The indexed form fills two objects: the palette object gets the entries, and the texture
  // object remembers the palette slot it will look them up in.
  ASSERT_TRUE(TPLGetGXTexObjFromPaletteCI(file.data(), &obj, &tlut, GX_TLUT3, 1));
  EXPECT_EQ(obj.isCI, 1);
  EXPECT_EQ(obj.tlut, static_cast<uint32_t>(GX_TLUT3));
  EXPECT_EQ(tlut.entries, 2);
  TPLUnbind(file.data());
  EXPECT_EQ(TPLGet(file.data(), 0), nullptr);
}

TEST(TPLBind, RefusesBadFilesWithAMessageAndAnswersNone) {
  ReportCapture reports;
  const std::vector<uint8_t> good = SampleFile();
  // Table entries are 8 bytes, an image header offset followed by a palette header offset,
  // starting at byte 16. The offsets are read from the good file and stay right for its copies.
  const uint32_t image0 = Be32(good, 16), image1 = Be32(good, 24), palette1 = Be32(good, 28);
  // One way to damage a file, with a fragment of the message the refusal must report.
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* message;
  };
  // Each row damages one thing and leaves the rest valid, so the named check has to catch it. For
  // example, 257 palette entries is one more than an 8-bit index can reach, and a texel offset
  // equal to the file size starts just past the last byte.
  const Case cases[] = {
      {"truncated header", [](std::vector<uint8_t>& f) { f.resize(10); }, "shorter than its header"},
      {"magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, "bad magic"},
      {"version", [](std::vector<uint8_t>& f) { SetBe32(f, 4, 2); }, "unknown version 2"},
      {"no images", [](std::vector<uint8_t>& f) { SetBe32(f, 8, 0); }, "image count 0"},
      {"too many images", [](std::vector<uint8_t>& f) { SetBe32(f, 8, 1025); }, "image count 1025"},
      {"table past the end", [](std::vector<uint8_t>& f) { SetBe32(f, 12, 0xFFFFFFF0u); }, "image table"},
      {"header past the end", [&](std::vector<uint8_t>& f) { SetBe32(f, 16, static_cast<uint32_t>(f.size()) - 8); },
       "header at"},
      {"zero width", [&](std::vector<uint8_t>& f) { SetBe16(f, image0, 0); }, "size outside"},
      {"too wide", [&](std::vector<uint8_t>& f) { SetBe16(f, image0, 2048); }, "size outside"},
      {"unknown format", [&](std::vector<uint8_t>& f) { SetBe32(f, image0 + 4, 7); }, "unknown format 7"},
      {"wrong texel size", [&](std::vector<uint8_t>& f) { SetBe32(f, image0 + 12, Be32(f, image0 + 12) - 32); },
       "texel bytes"},
      {"texels past the end", [&](std::vector<uint8_t>& f) { SetBe32(f, image0 + 8, static_cast<uint32_t>(f.size())); },
       "run past the file"},
      {"too many levels", [&](std::vector<uint8_t>& f) { f[image0 + 24] = 9; }, "levels"},
      {"palette missing", [&](std::vector<uint8_t>& f) { SetBe32(f, 28, 0); }, "without a palette"},
      {"palette too big for C8", [&](std::vector<uint8_t>& f) { SetBe16(f, palette1, 257); }, "palette of 257"},
      {"palette format", [&](std::vector<uint8_t>& f) { SetBe32(f, palette1 + 4, 9); }, "palette format 9"},
      {"palette entries past the end", [&](std::vector<uint8_t>& f) { SetBe32(f, palette1 + 8, static_cast<uint32_t>(f.size()) - 2); },
       "palette entries"},
  };
  (void)image1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> f = good;
    // Damage comes before the size is read, since the truncating row changes it.
    c.spoil(f);
    EXPECT_FALSE(TPLBind(f.data(), static_cast<uint32_t>(f.size())));
    EXPECT_EQ(TPLGet(f.data(), 0), nullptr);
    EXPECT_TRUE(reports.Contains(c.message)) << reports.Messages().back();
  }
  // A length shorter than the file's own contents is checked too.
  std::vector<uint8_t> f = good;
  // The bytes are intact and only the stated length is one short, so the check must go by the
  // length passed in.
  EXPECT_FALSE(TPLBind(f.data(), static_cast<uint32_t>(f.size() - 1)));
  // The same buffer binds right after its refusal, so a refusal leaves nothing behind that blocks
  // it.
  EXPECT_TRUE(TPLBind(f.data(), static_cast<uint32_t>(f.size())));
  TPLUnbind(f.data());
}

}  // namespace

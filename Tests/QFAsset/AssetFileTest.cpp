// Readers of asset data: package files through the file layer, blocks in
// memory, and the layout-driven byte swap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QFAsset/QFAssetFile.h"
#include "Support/TestPackages.h"

namespace {

// Checks how big-endian asset data reaches a little-endian host through two readers: tQFAssetFile,
// which opens a file the test has just written with WriteBytes, and tQFAssetMemFile, which reads a
// block handed over with SetData. Both keep a position that a successful read or skip moves on,
// while a fixed-size read or skip that asks for too much leaves it in place, so many checks depend
// on the calls before them. GetMix and SwapMix follow a layout description, a list of pairs of
// count and bit width that ends with a zero count.
class AssetPackageFile : public PackageTest {};

TEST_F(AssetPackageFile, ValuesAreReadInTheFilesOrder) {
  // The 14 bytes are a 32-bit value, a 16-bit value, a float and a bool. The bool takes four
  // bytes, which is why the file is at its end after GetBool.
  WriteBytes("v.bin", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x3f, 0x80, 0x00, 0x00, 0, 0, 0, 1});
  for (bool bSwap : {false, true}) {
    SCOPED_TRACE(bSwap);
    tQFAssetFile File;
    ASSERT_TRUE(File.Open("v.bin"));
    File.SetSwap(bSwap);
    EXPECT_EQ(File.GetSize(), 14);
    uint32_t Word;
    uint16_t Half;
    float Float;
    bool Flag;
    ASSERT_TRUE(File.Get32(&Word));
    EXPECT_EQ(Word, bSwap ? 0x04030201u : 0x01020304u);
    ASSERT_TRUE(File.Get16(&Half));
    EXPECT_EQ(Half, bSwap ? 0x0605 : 0x0506);
    ASSERT_TRUE(File.Get32(&Float));
    // Reversed, the bytes 3f 80 00 00 form a different, tiny number, so the float is compared only
    // when swapping is off.
    if (!bSwap) {
      EXPECT_EQ(Float, 1.0f);
    }
    ASSERT_TRUE(File.GetBool(&Flag));
    EXPECT_TRUE(Flag);
    EXPECT_TRUE(File.EndOfFile());
    EXPECT_FALSE(File.Get8s(&Word, 1));
    EXPECT_TRUE(File.Get32s(&Word, 0));  // nothing asked, nothing read
  }
}

// A read that cannot get every byte it asks for fails and moves nothing.
TEST_F(AssetPackageFile, ShortReadsFailWithoutMoving) {
  WriteBytes("six.bin", {1, 2, 3, 4, 5, 6});
  tQFAssetFile File;
  ASSERT_TRUE(File.Open("six.bin"));
  uint32_t Words[2] = {0, 0};
  // Eight bytes are asked of six and the position stays at 0, so the single read below still gets
  // the first four. The next one finds two bytes left, and its target keeps the zero it was given.
  EXPECT_FALSE(File.Get32s(Words, 2));
  EXPECT_EQ(File.GetCurrentPtr(), 0);
  EXPECT_TRUE(File.Get32(&Words[0]));
  EXPECT_FALSE(File.Get32(&Words[1]));
  EXPECT_EQ(Words[1], 0u);
  EXPECT_EQ(File.GetCurrentPtr(), 4);
  EXPECT_FALSE(File.Skip(3));
  EXPECT_FALSE(File.Skip(-1));
  EXPECT_TRUE(File.Skip(2));
  EXPECT_TRUE(File.EndOfFile());
}

// Values that straddle the reader's buffer and reads larger than it.
TEST_F(AssetPackageFile, LongFilesReadAcrossTheBuffer) {
  std::vector<uint8_t> Bytes(20000);
  // The term i * 7 repeats every 256 bytes; adding i >> 8 makes neighbouring 256-byte blocks
  // differ by one, so data from the wrong block is noticed. Bytes 0 and 256, for example, are 0
  // and 1.
  for (size_t i = 0; i < Bytes.size(); ++i) Bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  WriteBytes("long.bin", Bytes);
  tQFAssetFile File;
  ASSERT_TRUE(File.Open("long.bin"));
  std::vector<uint8_t> Out;
  // Odd steps: 1, 3, 4093, 3, 9000, ... to the end.
  const int32_t Steps[] = {1, 3, 4093, 3, 9000, 2, 4096, 1};
  for (int32_t Step : Steps) {
    std::vector<uint8_t> Part(static_cast<size_t>(Step));
    ASSERT_TRUE(File.Get8s(Part.data(), Step));
    Out.insert(Out.end(), Part.begin(), Part.end());
    ASSERT_TRUE(File.Skip(1));
    // The skipped byte is filled in from the source, which keeps Out.size() equal to the file
    // position. The steps add up to 17199 and the skips to 8, so the loop ends at 17207 and leaves
    // 2793 bytes.
    Out.push_back(Bytes[Out.size()]);
  }
  EXPECT_EQ(File.GetCurrentPtr(), static_cast<int32_t>(Out.size()));
  EXPECT_TRUE(std::equal(Out.begin(), Out.end(), Bytes.begin()));
  std::vector<uint8_t> Rest(Bytes.size() - Out.size());
  EXPECT_FALSE(File.Get8s(Rest.data(), static_cast<int32_t>(Rest.size()) + 1));
  ASSERT_TRUE(File.Get8s(Rest.data(), static_cast<int32_t>(Rest.size())));
  EXPECT_TRUE(std::equal(Rest.begin(), Rest.end(), Bytes.begin() + static_cast<ptrdiff_t>(Out.size())));
}

TEST_F(AssetPackageFile, RoundedStrings) {
  struct Row {
    std::vector<uint8_t> m_Bytes;
    int32_t m_BufferLen;
    bool m_bOk;
    const char* m_pText;
    int32_t m_End;
  };
  // A string takes its text, a zero byte and padding up to a multiple of four: "abc" ends at 4,
  // while "abcd" needs a fifth byte for the zero and ends at 8. m_End is compared only for rows
  // that succeed.
  const Row Rows[] = {
      {{'a', 'b', 'c', 0, 'X'}, 16, true, "abc", 4},
      {{'a', 'b', 'c', 'd', 0, 9, 9, 9, 'X'}, 16, true, "abcd", 8},
      {{0, 1, 2, 3}, 16, true, "", 4},
      {{'l', 'o', 'n', 'g', 'e', 'r', 0, 0}, 4, true, "lon", 8},  // the rest is read and dropped
      {{'a', 'b', 'c'}, 16, false, "abc", 3},                       // no zero byte
      {{'a', 'b', 0}, 16, false, "ab", 3},                          // padding cut short
  };
  int32_t n = 0;
  for (const Row& r : Rows) {
    SCOPED_TRACE(n);
    const std::string Name = "s" + std::to_string(n++) + ".bin";
    WriteBytes(Name, r.m_Bytes);
    tQFAssetFile File;
    ASSERT_TRUE(File.Open(Name.c_str()));
    char Buffer[16];
    std::memset(Buffer, 'Z', sizeof(Buffer));
    EXPECT_EQ(File.GetStringRounded(Buffer, r.m_BufferLen), r.m_bOk);
    EXPECT_STREQ(Buffer, r.m_pText);
    if (r.m_bOk) {
      EXPECT_EQ(File.GetCurrentPtr(), r.m_End);
    }
  }
  tQFAssetFile File;
  ASSERT_TRUE(File.Open("s0.bin"));
  char One[1];
  // One char could hold nothing but the terminator, and such a length is refused with an
  // assertion.
  EXPECT_FALSE(File.GetStringRounded(One, 1));
  EXPECT_TRUE(Asserted("2nd parameter must be > 0"));
}

// A string that starts near the end of the reader's buffer continues in the
// next fill; one that the read window cuts off fails at the window's end.
TEST_F(AssetPackageFile, RoundedStringsAcrossTheBufferAndTheWindow) {
  std::vector<uint8_t> Bytes(4092, 7);
  for (const char c : std::string("abcdefghij")) Bytes.push_back(static_cast<uint8_t>(c));
  Bytes.insert(Bytes.end(), {0, 0, 'k', 'l', 'm', 'n', 'o', 'p', 0, 0, 0, 0});
  WriteBytes("cross.bin", Bytes);
  tQFAssetFile File;
  ASSERT_TRUE(File.Open("cross.bin"));
  std::vector<uint8_t> Skipped(4092);
  ASSERT_TRUE(File.Get8s(Skipped.data(), 4092));
  char Buffer[16];
  ASSERT_TRUE(File.GetStringRounded(Buffer, sizeof(Buffer)));
  EXPECT_STREQ(Buffer, "abcdefghij");
  EXPECT_EQ(File.GetCurrentPtr(), 4104);
  // Window: "klmnop" needs 8 bytes with its zero and padding; 5 are inside.
  File.SetReadLimit(4109);
  // The limit is a file offset, not a length: 4109 leaves five bytes from 4104. The call fails,
  // yet the buffer holds those five letters, terminated.
  EXPECT_FALSE(File.GetStringRounded(Buffer, sizeof(Buffer)));
  EXPECT_STREQ(Buffer, "klmno");
  EXPECT_TRUE(File.ReadPastLimit());
}

TEST_F(AssetPackageFile, MixedLayoutsAreSwappedByTheirDescription) {
  // Per repeat: a 16-bit value, two bytes, a 32-bit value.
  const uint8_t Desc[] = {1, 16, 2, 8, 1, 32, 0};
  const std::vector<uint8_t> Bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  WriteBytes("mix.bin", Bytes);
  for (bool bSwap : {false, true}) {
    tQFAssetFile File;
    ASSERT_TRUE(File.Open("mix.bin"));
    File.SetSwap(bSwap);
    uint8_t Out[16];
    // One repeat covers 2 + 2 + 4 = 8 bytes, and two repeats fill Out. The description starts over
    // for the second, so bytes 9 and 10 are a 16-bit value again.
    ASSERT_TRUE(File.GetMix(Out, Desc, 8, 2));
    // The host is little-endian: big-endian data is reversed per value.
    const std::vector<uint8_t> Expected = bSwap ? Bytes
                                                : std::vector<uint8_t>{2, 1, 3, 4, 8, 7, 6, 5,
                                                                       10, 9, 11, 12, 16, 15, 14, 13};
    EXPECT_EQ(std::vector<uint8_t>(Out, Out + 16), Expected) << bSwap;
  }
}

class AssetPackageMemFile : public PackageTest {};

TEST_F(AssetPackageMemFile, ReadsStayInsideTheLimit) {
  const uint8_t Data[] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x11, 0x22};
  tQFAssetMemFile File;
  uint32_t Word = 0;
  EXPECT_FALSE(File.Get32(&Word));  // no data yet
  File.SetData(Data, sizeof(Data));
  EXPECT_FALSE(File.Read(nullptr, 4, false, true));
  EXPECT_FALSE(File.Read(&Word, 0, false, true));
  ASSERT_TRUE(File.Read(&Word, 4, false, false));  // a look without moving
  EXPECT_EQ(Word, 0x12345678u);
  ASSERT_TRUE(File.Get32(&Word));
  EXPECT_EQ(Word, 0x12345678u);
  File.SetSwapEndian(true);
  uint16_t Half = 0;
  ASSERT_TRUE(File.Get16(&Half));
  EXPECT_EQ(Half, 0xbc9a);
  uint64_t Long = 0;
  EXPECT_FALSE(File.Read(&Long, 8, true, true));  // only 4 bytes left
  EXPECT_FALSE(File.Skip(5));
  ASSERT_TRUE(File.Skip(2));
  EXPECT_EQ(File.GetBytesRead(), 8u);
  uint8_t Three[3];
  EXPECT_FALSE(File.Read(Three, 3, false, true));
  // Read takes the byte order from its own argument: false still means big-endian here, although
  // SetSwapEndian(true) is in force and made Get16 return 0xbc9a above.
  ASSERT_TRUE(File.Read(Three, 2, false, true));  // one big-endian 16-bit value
  EXPECT_EQ(Three[0], 0x22);
  EXPECT_EQ(Three[1], 0x11);
  EXPECT_FALSE(File.Read(Three, 1, false, true));
  EXPECT_FALSE(File.Skip(1));
  EXPECT_TRUE(File.Skip(0));
}

TEST_F(AssetPackageMemFile, WidthsOtherThanTwoFourAndEightAreLeftAsRead) {
  const uint8_t Data[] = {1, 2, 3, 4, 5, 6, 7, 8};
  tQFAssetMemFile File;
  File.SetData(Data, sizeof(Data));
  uint8_t Out[8];
  ASSERT_TRUE(File.Read(Out, 3, true, true));
  EXPECT_EQ(std::vector<uint8_t>(Out, Out + 3), (std::vector<uint8_t>{1, 2, 3}));
  // Setting the data again puts the position back at the first byte; otherwise only five bytes
  // would be left for the 8-byte read.
  File.SetData(Data, sizeof(Data));
  uint64_t Long;
  ASSERT_TRUE(File.Read(&Long, 8, false, true));
  EXPECT_EQ(Long, 0x0102030405060708ull);
}

TEST_F(AssetPackageMemFile, SwapMixNeverPassesTheData) {
  struct Row {
    std::vector<uint8_t> m_Desc;
    int32_t m_Repeats;
    uint32_t m_Bytes;
    std::vector<uint8_t> m_Expected;
  };
  // m_Bytes is the end that no swap may cross. In the third row a pass takes 1 + 4 bytes: the
  // first reverses 2, 3, 4, 5, and the second steps over the 6 and finds only two bytes for its
  // 32-bit value. The entry of width 12 takes up no bytes, so the 16-bit entry after it swaps the
  // first two.
  const Row Rows[] = {
      {{2, 16, 0}, 2, 8, {2, 1, 4, 3, 6, 5, 8, 7, 9, 10}},
      {{1, 64, 0}, 1, 8, {8, 7, 6, 5, 4, 3, 2, 1, 9, 10}},
      {{1, 8, 1, 32, 0}, 3, 8, {1, 5, 4, 3, 2, 6, 7, 8, 9, 10}},  // the second pass stops at the end
      {{4, 32, 0}, 1, 6, {4, 3, 2, 1, 5, 6, 7, 8, 9, 10}},        // a value past the end is left
      {{1, 12, 1, 16, 0}, 1, 10, {2, 1, 3, 4, 5, 6, 7, 8, 9, 10}},
      {{0}, 5, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  int32_t n = 0;
  for (const Row& r : Rows) {
    SCOPED_TRACE(n++);
    // SwapMix returns true even for the bad width, so the recorded assertion is what reveals it.
    // Clearing the recorder ties the message to this row.
    m_Asserts.Clear();
    std::vector<uint8_t> Data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_TRUE(tQFAssetMemFile::SwapMix(Data.data(), r.m_Desc.data(), r.m_Repeats, r.m_Bytes));
    EXPECT_EQ(Data, r.m_Expected);
    if (r.m_Desc.size() > 1 && r.m_Desc[1] == 12) {
      EXPECT_TRUE(Asserted("Invalid swap format"));
    }
  }
}

}  // namespace

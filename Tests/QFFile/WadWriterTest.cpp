// The archive writer of the tools: the layout the reader expects, the order
// of names and data, and the names it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WadWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Build(const wad::Folder& Root, wad::ByteOrder Order, int32_t Version, wad::Compression Compress,
            wad::Layout* pLayout = nullptr) {
  wad::Options Options;
  Options.m_Order = Order;
  Options.m_Version = Version;
  Options.m_Compress = Compress;
  Bytes Out;
  std::string Error;
  EXPECT_TRUE(wad::BuildArchive(Root, Options, Out, pLayout, Error)) << Error;
  return Out;
}

TEST(WadWriter, LayoutOfASmallArchiveInBothOrders) {
  wad::Folder Root;
  Root.Add("b/c", "C");
  Root.Add("a", "AA");
  // Big-endian, 32-bit offsets: the root's folder name, its file, then the
  // folder's record; data in table order.
  const Bytes Big = Build(Root, wad::ByteOrder::Big, 0x100, wad::Compression::None);
  const Bytes ExpectedBig = {
      0x44, 0x41, 0x57, 0x5A, 0x61, 0xEA, 0x1A, 0x00, 0x00, 0x00, 0x01, 0x00,  // header, version 0x100
      0, 0, 0, 1, 0, 0, 0, 1, 'b', 0,                                            // root: 1 folder, 1 file, "b"
      0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 66, 0, 0, 0, 0, 'a', 0,                   // "a": 2 bytes at 66, stored
      0, 0, 0, 0, 0, 0, 0, 1,                                                    // "b": no folders, 1 file
      0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 68, 0, 0, 0, 0, 'c', 0,                   // "c": 1 byte at 68
      'A', 'A', 'C'};
  EXPECT_EQ(Big, ExpectedBig);

  // Little-endian, 64-bit offsets.
  wad::Layout Layout;
  const Bytes Little = Build(Root, wad::ByteOrder::Little, 0x101, wad::Compression::None, &Layout);
  const Bytes ExpectedLittle = {
      0x5A, 0x57, 0x41, 0x44, 0x00, 0x1A, 0xEA, 0x61, 0x01, 0x01, 0x00, 0x00,
      1, 0, 0, 0, 1, 0, 0, 0, 'b', 0,
      2, 0, 0, 0, 2, 0, 0, 0, 74, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 0,
      0, 0, 0, 0, 1, 0, 0, 0,
      1, 0, 0, 0, 1, 0, 0, 0, 76, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'c', 0,
      'A', 'A', 'C'};
  EXPECT_EQ(Little, ExpectedLittle);
  ASSERT_EQ(Layout.m_Entries.size(), 2u);
  EXPECT_EQ(Layout.m_Entries[1].m_Path, "b/c");
  EXPECT_EQ(Layout.m_Entries[1].m_RecordOffset, 52);
  EXPECT_EQ(Layout.m_TableEnd, 74);
}

TEST(WadWriter, NamesInByteOrderAndDataInTableOrder) {
  wad::Folder Root;
  const char* Names[] = {"z/1", "B", "a", "Y/2", "z/0", "_", "a2"};
  for (const char* n : Names) Root.Add(n, std::string(n) + " contents, contents, contents");
  wad::Layout Layout;
  const Bytes Archive = Build(Root, wad::ByteOrder::Big, 0x101, wad::Compression::Auto, &Layout);
  std::vector<std::string> Paths;
  int64_t Previous = 0;
  for (const wad::EntryLayout& e : Layout.m_Entries) {
    Paths.push_back(e.m_Path);
    EXPECT_GE(e.m_DataOffset, Previous);
    Previous = e.m_DataOffset + e.m_StoredSize;
  }
  EXPECT_EQ(Paths, (std::vector<std::string>{"B", "_", "a", "a2", "Y/2", "z/0", "z/1"}));
  EXPECT_EQ(Previous, static_cast<int64_t>(Archive.size()));
}

TEST(WadWriter, RefusesNamesTheReaderCannotServe) {
  struct {
    const char* m_pWhy;
    std::string m_A, m_B;
  } Cases[] = {
      {"name over 1023 characters", std::string(1024, 'n'), ""},
      {"names differing only in case", "Text/EnGB.dat", "text/x"},
      {"files differing only in case", "x/File", "x/FILE"},
  };
  for (const auto& c : Cases) {
    wad::Folder Root;
    Root.Add(c.m_A, "1");
    if (!c.m_B.empty()) Root.Add(c.m_B, "2");
    // "Text" and "text" are two folders: the reader would only ever find one.
    Bytes Out;
    std::string Error;
    EXPECT_FALSE(wad::BuildArchive(Root, wad::Options{}, Out, nullptr, Error)) << c.m_pWhy;
    EXPECT_FALSE(Error.empty());
  }
  wad::Folder Fits;
  Fits.Add(std::string(1023, 'n'), "1");
  Bytes Out;
  std::string Error;
  EXPECT_TRUE(wad::BuildArchive(Fits, wad::Options{}, Out, nullptr, Error)) << Error;
}

}  // namespace

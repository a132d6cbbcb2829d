// Byte streams: typed reads in both byte orders, strings, the registry, and
// the buffer and window streams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GTCompressor.h"
#include "QFFile/QFCompress.h"
#include "QFFile/ZNStream.h"
#include "Support/AssertRecorder.h"
#include "Support/FileLayerFixture.h"
#include "XQMem/XQMem.h"

namespace {

// The size is passed on explicitly, so zero bytes inside the string count as data. Some callers
// pass a temporary that is gone after the statement, so these tests need the stream to hold its
// own copy.
std::unique_ptr<tZNCachedStream> Over(const std::string& Bytes) {
  return std::make_unique<tZNCachedStream>(Bytes.data(), static_cast<int32_t>(Bytes.size()));
}

TEST(ZNStream, TypedReadsFollowTheSwapFlag) {
  // The length of 36 has to be given because the literal contains zero bytes, at which a plain C
  // string would end.
  const std::string Bytes("\x00\x00\x01\x00"
                          "\x00\x00\x01\x00"
                          "\x01\x02\x03\x04\x05\x06\x07\x08"
                          "\x01\x02\x03\x04\x05\x06\x07\x08"
                          "\xFF\xFF\xFF\xFE"
                          "\x00\x00\x00\x00\x00\x01\x00\x00",
                          36);
  // Without swapping, values are read big-endian. The same bytes 00 00 01 00 give 256 first and
  // 0x00010000, or 65536, once swapping is on. The flag can be changed between any two reads.
  auto s = Over(Bytes);
  EXPECT_EQ(s->ReadSint32(), 256);
  s->SwapEndian(true);
  EXPECT_EQ(s->ReadSint32(), 65536);
  s->SwapEndian(false);
  EXPECT_EQ(s->ReadSint64(), 0x0102030405060708LL);
  s->SwapEndian(true);
  EXPECT_EQ(s->ReadSint64(), 0x0807060504030201LL);
  s->SwapEndian(false);
  EXPECT_EQ(s->ReadSint32(), -2);
  EXPECT_FALSE(s->ReadBool());
  // A bool takes four bytes and is true when the word is not zero, even though its last byte is 0
  // here.
  EXPECT_TRUE(s->ReadBool());
  EXPECT_TRUE(s->Eof());
  // Past the end the missing bytes read as 0.
  EXPECT_EQ(s->ReadUint32(), 0u);

  uint32_t u = 0x11223344;
  // The static helpers swap in place and do not depend on the flag of any stream.
  tZNStream::Swap32(u);
  EXPECT_EQ(u, 0x44332211u);
  int64_t l = 0x0102030405060708LL;
  tZNStream::Swap64(l);
  EXPECT_EQ(l, 0x0807060504030201LL);
}

TEST(ZNStream, StringsUpTo1023CharactersAndTheCut) {
  AssertRecorder Asserts;
  // 1023 characters and a terminator just fit the limit; 1024 is the shortest string that gets
  // cut.
  const std::string Whole(1023, 'w'), Long(1024, 'l');
  auto s = Over(Whole + '\0' + Long + '\0' + "next" + '\0' + "tail");
  char* p = s->ReadString();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p), Whole);
  EXPECT_TRUE(s->LastStringTerminated());
  // The returned string belongs to the caller and was allocated as an array.
  QFDeleteArray(p);
  EXPECT_EQ(Asserts.Count(), 0);

  p = s->ReadString();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p), Long.substr(0, 1023));
  QFDeleteArray(p);
  EXPECT_EQ(Asserts.Contains("2^;Provided buffer was insufficient for string"), !ORBIAN_RELEASE_BUILD);

  char Buffer[8];
  // Reading "next" shows that the cut string was consumed up to its terminator, with no leftover
  // 'l' in the way. The count returned leaves out the terminator.
  EXPECT_EQ(s->ReadString(Buffer, 8), 4);
  EXPECT_STREQ(Buffer, "next");
  // A stream that ends first ends the string.
  EXPECT_EQ(s->ReadString(Buffer, 8), 4);
  EXPECT_STREQ(Buffer, "tail");
  EXPECT_FALSE(s->LastStringTerminated());
}

TEST(ZNStream, RegistryWarnsFrom100AndHolds1024) {
  AssertRecorder Asserts;
  // Other streams may already be registered, so the test counts from here and expects to return to
  // this number.
  const int32_t Before = tZNStream::GetNumRegistered();
  std::vector<std::unique_ptr<tZNCachedStream>> Streams;
  const char Byte = 'x';
  // Fills the registry to 99 entries, the last count without a warning; the next stream is the
  // hundredth.
  for (int32_t i = Before; i < 99; ++i) Streams.push_back(std::make_unique<tZNCachedStream>(&Byte, 1));
  EXPECT_EQ(Asserts.Count(), 0);
  Streams.push_back(std::make_unique<tZNCachedStream>(&Byte, 1));
  EXPECT_EQ(Asserts.CountContaining("Over 100 streams open?"), ORBIAN_RELEASE_BUILD ? 0 : 1);

  while (tZNStream::GetNumRegistered() < tZNStream::MAX_STREAMS)
    Streams.push_back(std::make_unique<tZNCachedStream>(&Byte, 1));
  // One more is not entered, and works.
  Streams.push_back(std::make_unique<tZNCachedStream>(&Byte, 1));
  EXPECT_EQ(tZNStream::GetNumRegistered(), tZNStream::MAX_STREAMS);
  char c = 0;
  EXPECT_EQ(Streams.back()->Read(&c, 1), 1);
  EXPECT_EQ(c, 'x');
  Streams.clear();
  // The stream that was never entered must not lower the count when it is destroyed.
  EXPECT_EQ(tZNStream::GetNumRegistered(), Before);
}

TEST(ZNStream, CachedStreamSeeksInsideItsData) {
  AssertRecorder Asserts;
  auto s = Over("0123456789");
  EXPECT_TRUE(s->IsSeekableBackwards());
  EXPECT_EQ(s->Seek(4), 4);
  EXPECT_EQ(s->ReadChar(), '4');
  EXPECT_EQ(s->Seek(1), 1);
  EXPECT_EQ(s->ReadChar(), '1');
  EXPECT_EQ(Asserts.Count(), 0);
  // A seek too far stops on the last byte, 9, and not behind it at 10.
  EXPECT_EQ(s->Seek(50), 9);
  EXPECT_EQ(Asserts.Contains("6^;Trying to seek past the end"), !ORBIAN_RELEASE_BUILD);
  EXPECT_EQ(s->Seek(-3), 0);
  EXPECT_EQ(Asserts.Contains("6^;Trying to seek before the start"), !ORBIAN_RELEASE_BUILD);

  // An empty buffer stays at 0.
  auto Empty = Over("");
  EXPECT_TRUE(Empty->IsOpen());
  // There is no last byte to stop on here, so the position must not become -1.
  Empty->Seek(5);
  EXPECT_EQ(Empty->GetPosition(), 0);
  EXPECT_TRUE(Empty->Eof());

  s->Close();
  EXPECT_FALSE(s->IsOpen());
  // A closed stream reports -1, which keeps it distinct from an open, empty one.
  EXPECT_EQ(s->GetSize(), -1);
  char c;
  EXPECT_EQ(s->Read(&c, 1), 0);
}

TEST(ZNStream, CachedStreamFromPackedData) {
  const std::string Text = "a text, a text, a text that repeats itself";
  const std::vector<uint8_t> Packed =
      wad::GTCompress(reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
  tZNCachedStream s(Packed.data(), static_cast<int32_t>(Packed.size()), Compress_GT,
                    static_cast<int32_t>(Text.size()));
  ASSERT_TRUE(s.IsOpen());
  std::string Back(Text.size(), '\0');
  // Asks for more than there is; the read stops at the 42 unpacked bytes, which is exactly the
  // room in Back.
  EXPECT_EQ(s.Read(Back.data(), 1000), static_cast<int32_t>(Text.size()));
  EXPECT_EQ(Back, Text);
  // Data that does not unpack to the size given leaves the stream closed.
  tZNCachedStream Short(Packed.data(), static_cast<int32_t>(Packed.size()) / 2, Compress_GT,
                        static_cast<int32_t>(Text.size()));
  EXPECT_FALSE(Short.IsOpen());
}

TEST(ZNStream, SubStreamReadsItsWindowAndAdvances) {
  const char Digits[] = "0123456789";
  // The window covers 4 bytes from offset 3, so its contents are "3456". Sizes and positions are
  // counted from the start of the window.
  tZNSubStream Sub(new (XQMEM_NORMAL, __LINE__, "ZNStreamTest.cpp") tZNCachedStream(Digits, 10), 3, 4);
  EXPECT_TRUE(Sub.IsOpen());
  EXPECT_EQ(Sub.GetSize(), 4);
  char Buffer[16] = {};
  EXPECT_EQ(Sub.Read(Buffer, 2), 2);
  EXPECT_EQ(std::string(Buffer, 2), "34");
  EXPECT_EQ(Sub.GetPosition(), 2);
  // The inner stream still has "789" after the window, but the read stops at the window's end.
  EXPECT_EQ(Sub.Read(Buffer, 16), 2);
  EXPECT_EQ(std::string(Buffer, 2), "56");
  EXPECT_TRUE(Sub.Eof());
  EXPECT_EQ(Sub.Read(Buffer, 16), 0);
  // Moving back works here, and position 1 of the window is byte 4 of the inner stream.
  EXPECT_EQ(Sub.Seek(1), 1);
  EXPECT_EQ(Sub.ReadChar(), '4');
  EXPECT_EQ(Sub.Seek(99), 4);  // clamped to the window's end
  EXPECT_EQ(Sub.GetPosition(), 4);
  Sub.Close();
  EXPECT_FALSE(Sub.IsOpen());
}

class ZNFileStream : public FileLayerTest {};

TEST_F(ZNFileStream, ReadsForwardOnlyThroughTheChain) {
  // The 14 bytes are a 4-byte number, "name" with its terminator, "rest", and the terminator of
  // the literal itself.
  m_Disc.Write("data/Table.bin", std::string("\x00\x00\x01\x00name\0rest", 14));
  RefreshDisc();
  tZNFileStream Stream("DATA\\table.bin");
  ASSERT_TRUE(Stream.IsOpen());
  EXPECT_TRUE(Stream.IsSeekableForwards());
  EXPECT_FALSE(Stream.IsSeekableBackwards());
  EXPECT_EQ(Stream.GetSize(), 14);
  EXPECT_EQ(Stream.ReadSint32(), 256);
  char* pName = Stream.ReadString();
  ASSERT_NE(pName, nullptr);
  EXPECT_STREQ(pName, "name");
  QFDeleteArray(pName);
  EXPECT_EQ(Stream.GetPosition(), 9);
  EXPECT_EQ(Stream.Seek(9), 9);
  // A refused seek returns 0 and leaves the position alone, as the next line confirms.
  EXPECT_EQ(Stream.Seek(4), 0);
  EXPECT_EQ(Stream.GetPosition(), 9);
  EXPECT_EQ(m_Asserts.Contains("7^;Cannot seek backwards"), !ORBIAN_RELEASE_BUILD);
  EXPECT_EQ(Stream.Seek(10), 10);
  EXPECT_EQ(Stream.ReadChar(), 'e');
  EXPECT_EQ(Stream.Seek(20), 0);  // past the end
  char Rest[8] = {};
  // The seek to 20 failed without moving, so the read goes on from 11 and gets 's', 't' and the
  // final zero byte.
  EXPECT_EQ(Stream.Read(Rest, 8), 3);
  EXPECT_TRUE(Stream.Eof());
  Stream.Close();
  EXPECT_FALSE(Stream.IsOpen());
  m_Asserts.Clear();
  EXPECT_EQ(Stream.Read(Rest, 1), 0);
  EXPECT_EQ(Stream.GetSize(), -1);
  // The read and the size query on the closed stream each report once.
  EXPECT_EQ(m_Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 2) << m_Asserts.Describe();
  // A missing file still gives a constructed object, so callers have to ask IsOpen before reading.
  EXPECT_FALSE(tZNFileStream("missing.bin").IsOpen());
}

}  // namespace

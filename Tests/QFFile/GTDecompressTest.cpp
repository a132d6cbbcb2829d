// The GT decoder and the choice of method: the format's examples, the flag
// words' timing, bounds on both buffers, progress reports.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "GTCompressor.h"
#include "QFFile/QFCompress.h"
#include "Support/AssertRecorder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes into an output of exactly BufferSize bytes (and the input from a
// copy of exactly its size), so the sanitizer sees any step outside either.
Bytes Decode(const Bytes& Packed, int32_t BufferSize, int32_t* pResult = nullptr) {
  Bytes In(Packed);
  std::vector<uint8_t> Out(static_cast<size_t>(BufferSize));
  const int32_t Got = QFCompress_Decompress(In.empty() ? nullptr : In.data(), Out.empty() ? nullptr : Out.data(),
                                            static_cast<int32_t>(In.size()), Compress_GT, BufferSize, nullptr);
  if (pResult) *pResult = Got;
  Out.resize(Got > 0 ? static_cast<size_t>(Got) : 0);
  return Out;
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

const Bytes kAbab = {0xC4, 0x00, 0x00, 0x00, 0x61, 0x62, 0xFE, 0x00, 0x00, 0x01};
const Bytes kAbcabcabc = {0x78, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0xEC, 0xFF, 0x00, 0x00, 0x01};

TEST(GTDecompress, FormatExamples) {
  EXPECT_EQ(Text(Decode(kAbab, 64)), "abab");
  EXPECT_EQ(Text(Decode(kAbcabcabc, 64)), "abcabcabc");
}

TEST(GTDecompress, OutputStopsAtBufferSize) {
  struct {
    const Bytes* m_pData;
    int32_t m_BufferSize;
    const char* m_pExpected;
  } Cases[] = {
      {&kAbcabcabc, 9, "abcabcabc"}, {&kAbcabcabc, 5, "abcab"},  // the long match loses its tail
      {&kAbcabcabc, 2, "ab"},        {&kAbab, 3, "aba"},           // a short match stops at the full output
      {&kAbab, 0, ""},
  };
  for (const auto& c : Cases) {
    int32_t Result = -1;
    EXPECT_EQ(Text(Decode(*c.m_pData, c.m_BufferSize, &Result)), c.m_pExpected) << c.m_BufferSize;
    EXPECT_EQ(Result, c.m_BufferSize);
  }
}

// 101 'a', 'b', 8,291 'c' built with 16-bit lengths, then a match whose
// extension byte 0x82 reaches 8,192 further back than its word says: to the
// 'b'.  Without that bit it would copy 'c's.
TEST(GTDecompress, ExtensionByteReachesFurtherBackAndWideLengths) {
  const Bytes Packed = {0xE6, 0x07, 0x00, 0x00,              // flags 0 11 0 0 11 11 11
                        0x61, 0xF8, 0xFF, 0x00, 0x64, 0x00,  // 'a', distance 1 length 100
                        0x62, 0x63, 0xF8, 0xFF, 0x00, 0x62, 0x20,  // 'b', 'c', distance 1 length 8,290
                        0xE0, 0xFC, 0x82,                    // distance 100 + 8,192, length 4
                        0x00, 0x00, 0x01};
  const Bytes Out = Decode(Packed, 10000);
  std::string Expected = std::string(101, 'a') + "b" + std::string(8291, 'c') + "bccc";
  EXPECT_EQ(Text(Out), Expected);
}

TEST(GTDecompress, FlagWordRunningOutInsideATokenIsReadThere) {
  // 30 literals; the short match's type bit is the 32nd, so the next flag
  // word follows the match's distance byte, and its first two bits give the
  // length (5).
  Bytes Short = {0x00, 0x00, 0x00, 0x40};
  std::string Literals;
  for (int i = 0; i < 30; ++i) Literals += static_cast<char>('A' + i % 26);
  Short.insert(Short.end(), Literals.begin(), Literals.end());
  Short.insert(Short.end(), {0xFC, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});
  EXPECT_EQ(Text(Decode(Short, 100)), Literals + Literals.substr(26, 4) + Literals.substr(26, 1));

  // 31 literals; the long match's first bit is the 32nd, so the next flag
  // word comes before the match's 16-bit word.
  Bytes Long = {0x00, 0x00, 0x00, 0x80};
  Literals.clear();
  for (int i = 0; i < 31; ++i) Literals += static_cast<char>('a' + i % 26);
  Long.insert(Long.end(), Literals.begin(), Literals.end());
  Long.insert(Long.end(), {0x07, 0x00, 0x00, 0x00, 0xEC, 0xFF, 0x00, 0x00, 0x01});
  const std::string Tail = Literals.substr(28);
  EXPECT_EQ(Text(Decode(Long, 100)), Literals + Tail + Tail);
}

std::vector<int32_t> s_Reports;
void Report(int32_t Bytes) { s_Reports.push_back(Bytes); }

TEST(GTDecompress, ProgressBeforeTokens1And257And513) {
  // 256 literals, a match of 1,000 (token 257), 255 literals, the end (token 513).
  wad::GTTokenWriter w;
  for (int i = 0; i < 256; ++i) w.Literal(static_cast<uint8_t>(i));
  w.LongMatch(256, 1000);
  for (int i = 0; i < 255; ++i) w.Literal(static_cast<uint8_t>(i));
  w.End();
  Bytes Packed = w.Take();
  std::vector<uint8_t> Out(2000);
  s_Reports.clear();
  const int32_t Got = QFCompress_Decompress(Packed.data(), Out.data(), static_cast<int32_t>(Packed.size()),
                                            Compress_GT, 2000, Report);
  EXPECT_EQ(Got, 256 + 1000 + 255);
  EXPECT_EQ(s_Reports, (std::vector<int32_t>{0, 256, 1255}));
}

TEST(GTDecompress, DamagedDataStopsInsideBothBuffers) {
  // Distances before the first byte written.
  Bytes Far = kAbab;
  Far[6] = 0xFD;  // 3 back after 2 bytes
  EXPECT_EQ(Text(Decode(Far, 64)), "ab");
  Bytes FarLong = kAbcabcabc;
  FarLong[7] = 0xE4;  // 4 back after 3 bytes
  EXPECT_EQ(Text(Decode(FarLong, 64)), "abc");

  // Every truncation of a real stream decodes a prefix of the data.
  std::mt19937 Rng(7);
  Bytes Source;
  for (int i = 0; i < 3000; ++i) Source.push_back(static_cast<uint8_t>(i % 97 < 40 ? Rng() % 4 : Rng()));
  const Bytes Packed = wad::GTCompress(Source.data(), Source.size());
  for (size_t Cut = 0; Cut < Packed.size(); ++Cut) {
    const Bytes Out = Decode(Bytes(Packed.begin(), Packed.begin() + static_cast<long>(Cut)), 3000);
    ASSERT_LE(Out.size(), Source.size());
    ASSERT_TRUE(std::equal(Out.begin(), Out.end(), Source.begin())) << Cut;
  }
  EXPECT_EQ(Decode(Packed, 3000), Source);

  // Bytes at random: the decoder stays inside both buffers (the sanitizer
  // build checks).
  for (int Round = 0; Round < 2000; ++Round) {
    Bytes Noise(Rng() % 64);
    for (uint8_t& b : Noise) b = static_cast<uint8_t>(Rng());
    Decode(Noise, static_cast<int32_t>(Rng() % 300));
  }
}

TEST(GTDecompress, MethodsAndRefusals) {
  AssertRecorder Asserts;
  const char Source[] = "plain bytes";
  char Dest[32] = {};
  EXPECT_EQ(QFCompress_Decompress(Source, Dest, 11, Compress_None, 32, nullptr), 11);
  EXPECT_STREQ(Dest, "plain bytes");
  char Small[4] = {};
  EXPECT_EQ(QFCompress_Decompress(Source, Small, 11, Compress_None, 4, nullptr), 4);
  EXPECT_EQ(std::string(Small, 4), "plai");
  EXPECT_EQ(Asserts.Count(), 0);

  EXPECT_EQ(QFCompress_Decompress(Source, Dest, 11, static_cast<tQFCompressMethod>(7), 32, nullptr), -1);
  EXPECT_EQ(Asserts.Contains("QFCompress_Decompress : unrecognised compression method"), !ORBIAN_RELEASE_BUILD);

  EXPECT_EQ(QFCompress_Decompress(nullptr, Dest, 10, Compress_GT, 32, nullptr), 0);
  EXPECT_EQ(Asserts.Contains("QFCompress_Decompress : source address is NULL!"), !ORBIAN_RELEASE_BUILD);
  EXPECT_EQ(QFCompress_Decompress(kAbab.data(), nullptr, 10, Compress_GT, 32, nullptr), 0);
  EXPECT_EQ(Asserts.Contains("QFCompress_Decompress : destination address is NULL!"), !ORBIAN_RELEASE_BUILD);

  // An unbounded output is refused: nothing written.
  Asserts.Clear();
  std::memset(Dest, 0x55, sizeof(Dest));
  EXPECT_EQ(QFCompress_Decompress(kAbab.data(), Dest, 10, Compress_GT, -1, nullptr), 0);
  EXPECT_EQ(Dest[0], 0x55);
  EXPECT_EQ(Asserts.Count(), ORBIAN_RELEASE_BUILD ? 0 : 1);
}

TEST(GTCompressor, RoundTripsThroughTheDecoder) {
  std::mt19937 Rng(1234);
  const size_t Sizes[] = {0, 1, 2, 3, 5, 31, 32, 33, 255, 4096, 65537, 1u << 20};
  for (size_t Size : Sizes) {
    for (int Kind = 0; Kind < 4; ++Kind) {
      Bytes Data(Size);
      for (size_t i = 0; i < Size; ++i) {
        switch (Kind) {
          case 0: Data[i] = static_cast<uint8_t>(Rng()); break;                          // random
          case 1: Data[i] = static_cast<uint8_t>("orbian zorvel "[i % 14]); break;       // repetitive
          case 2: Data[i] = i % 5000 < 2500 ? 0 : static_cast<uint8_t>(Rng() % 3); break; // runs and noise
          default:  // records with a slowly changing field, copies from far back
            Data[i] = i >= 16000 && (i / 700) % 3 == 0 ? Data[i - 9000 - (i % 7000)] : static_cast<uint8_t>((i / 16) ^ (i % 16));
        }
      }
      const Bytes Packed = wad::GTCompress(Data.data(), Data.size());
      int32_t Result = -1;
      ASSERT_EQ(Decode(Packed, static_cast<int32_t>(Size), &Result), Data) << "size " << Size << " kind " << Kind;
      EXPECT_EQ(Result, static_cast<int32_t>(Size));
      if (Kind == 1 && Size >= 4096) {
        EXPECT_LT(Packed.size(), Size / 20);
      }
    }
  }
}

TEST(GTCompressor, EveryTokenFormRoundTrips) {
  // Chosen tokens, so that each form meets flag words at every bit position.
  std::mt19937 Rng(99);
  wad::GTTokenWriter w;
  Bytes Expected;
  auto Copy = [&](uint32_t Distance, uint32_t Length) {
    for (uint32_t i = 0; i < Length; ++i) Expected.push_back(Expected[Expected.size() - Distance]);
  };
  for (int i = 0; i < 20000; ++i) {
    const uint8_t b = static_cast<uint8_t>(Rng());
    w.Literal(b);
    Expected.push_back(b);
  }
  for (int i = 0; i < 3000; ++i) {
    switch (Rng() % 5) {
      case 0: {
        const uint8_t b = static_cast<uint8_t>(Rng());
        w.Literal(b);
        Expected.push_back(b);
        break;
      }
      case 1: {
        const uint32_t d = 1 + Rng() % 256, l = 2 + Rng() % 4;
        w.ShortMatch(d, l);
        Copy(d, l);
        break;
      }
      case 2: {
        const uint32_t d = 1 + Rng() % 8192, l = 3 + Rng() % 7;
        w.LongMatch(d, l);
        Copy(d, l);
        break;
      }
      case 3: {
        const uint32_t d = 1 + Rng() % 16384, l = 4 + Rng() % 126;
        w.LongMatch(d, l);
        Copy(d, l);
        break;
      }
      default: {
        const uint32_t d = 1 + Rng() % 16384, l = Rng() % 600;
        w.LongMatchWide(d, l);
        Copy(d, l);
      }
    }
  }
  w.End();
  EXPECT_EQ(Decode(w.Data(), static_cast<int32_t>(Expected.size())), Expected);
}

}  // namespace

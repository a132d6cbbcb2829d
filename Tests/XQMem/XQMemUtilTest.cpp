// Memory utilities: pattern fill, overlap-safe copy, compare and CRC-32.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "QFFont/QFFontEncoding.h"
#include "XQMem/XQMem.h"

namespace {

// A buffer whose first byte lies on a 16-byte boundary, filled with 0x55.
struct AlignedBuffer {
  // The alignment lets a case's offset alone decide how the address given to Clear is aligned, and
  // with it which pattern byte comes first.
  alignas(16) unsigned char m_Bytes[64];
  AlignedBuffer() { std::memset(m_Bytes, 0x55, sizeof(m_Bytes)); }
};

}  // namespace

TEST(XQMemUtil, ClearLaysThePatternBigEndianByAddress) {
  struct Case {
    int32_t m_Offset, m_Bytes;
    uint32_t m_Value;
    std::vector<unsigned char> m_Expected;  // bytes from m_Offset - 1 to m_Offset + m_Bytes
  };
  // The address modulo 4 picks the pattern byte, counted from the most significant. With
  // 0xA110CCED, offset 1 and 2 bytes, addresses 1 and 2 take 0x10 and 0xCC, not 0xA1 and 0x10.
  const Case Cases[] = {
      {1, 2, 0xA110CCED, {0x55, 0x10, 0xCC, 0x55}},
      {4, 4, 0xAB, {0x55, 0x00, 0x00, 0x00, 0xAB, 0x55}},
      {4, 8, 0xA110CCED, {0x55, 0xA1, 0x10, 0xCC, 0xED, 0xA1, 0x10, 0xCC, 0xED, 0x55}},
      {3, 7, 0xF8EEF8EE, {0x55, 0xEE, 0xF8, 0xEE, 0xF8, 0xEE, 0xF8, 0xEE, 0x55}},
      {4, 0, 0xFFFFFFFF, {0x55, 0x55}},
      {4, -4, 0xFFFFFFFF, {0x55, 0x55}},
  };
  for (const Case& C : Cases) {
    AlignedBuffer Buffer;
    tXQMem::Clear(Buffer.m_Bytes + C.m_Offset, C.m_Bytes, static_cast<int32_t>(C.m_Value));
    // A negative count must write nothing, so it is looked at like zero: the window shrinks to the
    // two guard bytes.
    const int32_t Shown = C.m_Bytes > 0 ? C.m_Bytes : 0;
    std::vector<unsigned char> Got(Buffer.m_Bytes + C.m_Offset - 1, Buffer.m_Bytes + C.m_Offset + Shown + 1);
    EXPECT_EQ(Got, C.m_Expected) << "offset " << C.m_Offset << " bytes " << C.m_Bytes;
  }
  // A long fill crosses the word and double-word paths and stays in its range.
  AlignedBuffer Buffer;
  // Addresses 2 to 51 are written, so the fill starts with the pattern's third byte, and bytes 1
  // and 52 are the guards.
  tXQMem::Clear(Buffer.m_Bytes + 2, 50, static_cast<int32_t>(0xA110CCED));
  const unsigned char Pattern[4] = {0xA1, 0x10, 0xCC, 0xED};
  for (int i = 2; i < 52; ++i) EXPECT_EQ(Buffer.m_Bytes[i], Pattern[i % 4]) << i;
  EXPECT_EQ(Buffer.m_Bytes[1], 0x55);
  EXPECT_EQ(Buffer.m_Bytes[52], 0x55);
}

TEST(XQMemUtil, CopyHandlesOverlapBothWays) {
  std::vector<unsigned char> Source(200);
  std::iota(Source.begin(), Source.end(), 0);
  // A positive shift puts the destination above the source, where copying upwards would overwrite
  // bytes not yet read; a negative shift is the reverse. Even 33 overlaps, as 100 bytes are moved.
  for (int Shift : {-1, 1, -7, 33}) {
    std::vector<unsigned char> Buffer = Source;
    const int From = 50, Count = 100;
    tXQMem::Copy(Buffer.data() + From + Shift, Buffer.data() + From, Count);
    // The expected bytes come from Source, because the copy has overwritten part of its own source
    // range in Buffer.
    for (int i = 0; i < Count; ++i) ASSERT_EQ(Buffer[From + Shift + i], Source[From + i]) << "shift " << Shift;
  }
  std::vector<unsigned char> Buffer = Source;
  tXQMem::Copy(Buffer.data(), Buffer.data() + 10, 0);
  tXQMem::Copy(Buffer.data(), Buffer.data() + 10, -5);
  EXPECT_EQ(Buffer, Source);
}

TEST(XQMemUtil, CRCAndCompare) {
  const char* pText = "123456789";
  // 0xCBF43926 is the usual check value of CRC-32 for these nine digits.
  EXPECT_EQ(static_cast<uint32_t>(tXQMem::CalcCRC(reinterpret_cast<const unsigned char*>(pText), 9)), 0xCBF43926u);
  EXPECT_EQ(tXQMem::CalcCRC(reinterpret_cast<const unsigned char*>(pText), 0), 0);
  const unsigned char Zero[1] = {0};
  // A single zero byte must still change the result, unlike the empty input above.
  EXPECT_EQ(static_cast<uint32_t>(tXQMem::CalcCRC(Zero, 1)), 0xD202EF8Du);

  const unsigned char A[] = {1, 2, 0x80, 4};
  const unsigned char B[] = {1, 2, 0x7F, 9};
  EXPECT_GT(tXQMem::Compare(A, B, 4), 0) << "bytes compare unsigned: 0x80 > 0x7F";
  EXPECT_LT(tXQMem::Compare(B, A, 4), 0);
  // The first difference is at index 2, just beyond this length.
  EXPECT_EQ(tXQMem::Compare(A, B, 2), 0);
  EXPECT_EQ(tXQMem::Compare(A, B, 0), 0);
}

TEST(XQMemUtil, ClaimNamesMustBePlotable) {
  EXPECT_TRUE(QFFont_CheckPlotable("XQMem.cpp"));
  EXPECT_TRUE(QFFont_CheckPlotable(""));
  EXPECT_FALSE(QFFont_CheckPlotable(nullptr));
  EXPECT_FALSE(QFFont_CheckPlotable("tab\there"));
}

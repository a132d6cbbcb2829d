// The engine's text encoding: byte vectors, limits and cut sequences.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QFFont/QFFontEncoding.h"
#include "Support/AssertRecorder.h"

namespace {
// Takes ints because byte values above 0x7F written in braces would be narrowing errors where char
// is signed.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}
// Builds the string from the returned count, not from a terminator, so code 0 comes back as one
// zero byte instead of an empty string.
std::string Encode(uint16_t code) {
  char out[4] = {};
  const int32_t n = QFFont_EncodeChar(code, out);
  return std::string(out, n);
}
}  // namespace

// The low seven bits come first, with the top bit set when more bytes follow. Two bytes hold 13
// bits: 0xE9 gives 0x69 | 0x80 = 0xE9, then (0xE9 >> 7) | 0x40 = 0x41. From 0x2000 on there are
// three: 0x20AC gives 0x2C | 0x80 = 0xAC, the next six bits 1 | 0x80 = 0x81, and 0x20AC >> 13 = 1
// | 0x80 = 0x81.
TEST(TextEncoding, CharacterForms) {
  struct {
    uint16_t code;
    std::string bytes;
  } const cases[] = {
      {0x41, "A"},
      {0x7F, Bytes({0x7F})},
      {0x80, Bytes({0x80, 0x41})},
      {0xE9, Bytes({0xE9, 0x41})},
      {0x1FFF, Bytes({0xFF, 0x7F})},
      {0x2000, Bytes({0x80, 0x80, 0x81})},
      {0x20AC, Bytes({0xAC, 0x81, 0x81})},
      {0xFFFF, Bytes({0xFF, 0xBF, 0x87})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.code), c.bytes) << std::hex << c.code;
    const char* p = c.bytes.c_str();
    // The decoder moves the pointer it is given, so the next check proves that it used exactly the
    // bytes the encoder wrote.
    EXPECT_EQ(QFFont_DecodeChar(&p), c.code);
    EXPECT_EQ(p, c.bytes.c_str() + c.bytes.size());
  }
  // Kept out of the table because the round trip fails for it: the decoder does not step over a
  // zero byte.
  EXPECT_EQ(Encode(0), std::string(1, '\0'));
}

// The top two bits of the second byte choose the form: 00 or 01 ends the character, 10 adds a
// third byte, 11 a third and a fourth. 0x85 0x05 is 5 + (5 << 7) = 0x285. A sequence cut short
// yields the bits read so far, so a lone 0xE9 gives 0x69.
TEST(TextEncoding, DecoderForms) {
  struct {
    std::string bytes;
    int32_t code;
    size_t length;
  } const cases[] = {
      {Bytes({0x85, 0x05}), 0x285, 2},                          // second byte 00xxxxxx
      {Bytes({0x81, 0xC0, 0x82, 0x83}), 0x1 + (2 << 13) + (3 << 20), 4},  // four bytes
      {"", 0, 0},                                               // the end: pointer stays
      {Bytes({0xE9}), 0x69, 1},                                 // cut by the terminator
      {Bytes({0xAC, 0x81}), 0x2C + (1 << 7), 2},
      {Bytes({0x81, 0xC0, 0x82}), 0x1 + (2 << 13), 3},
  };
  for (const auto& c : cases) {
    const char* p = c.bytes.c_str();
    EXPECT_EQ(QFFont_DecodeChar(&p), c.code);
    EXPECT_EQ(p - c.bytes.c_str(), static_cast<ptrdiff_t>(c.length));
    EXPECT_EQ(*p, 0) << "stops on the terminator";
  }
}

TEST(TextEncoding, ConversionsStopBeforeTheLimit) {
  AssertRecorder Asserts;
  char out[16];
  const uint16_t tenA[] = {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 0};
  std::memset(out, 0x55, sizeof(out));
  // The count includes the terminator: five letters and a zero make 6. The text ends before the
  // limit of 8 is used up, as a further character might need three bytes.
  EXPECT_EQ(QFFont_EncodeString(out, tenA, 8), 6);
  EXPECT_STREQ(out, "AAAAA");
  EXPECT_EQ(out[8], 0x55);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("QFFont_EncodeString Warning, Result string may be too large for target buffer."));
#endif
  const uint16_t euro[] = {0x20AC, 0x20AC, 0};
  // One euro sign takes three bytes and its terminator a fourth; a second would need 7 bytes in
  // all, more than the 6 allowed.
  EXPECT_EQ(QFFont_EncodeString(out, euro, 6), 4) << "a character that no longer fits ends the text";
  EXPECT_EQ(std::string(out), Bytes({0xAC, 0x81, 0x81}));

  EXPECT_EQ(QFFont_EncodeStringHIGHASCII(out, "\xE9", 16), 3);
  EXPECT_EQ(std::string(out), Bytes({0xE9, 0x41}));

  Asserts.Clear();
  // With the terminator counted, 3 means that two of the three letters were kept.
  EXPECT_EQ(QFFont_EncodeStringHIGHASCII(out, "abc", 5), 3);
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("Buffer is too small for conversion"));
#endif

  uint16_t units[4];
  const std::string text = "A" + Bytes({0xE9, 0x41, 0xAC, 0x81, 0x81}) + "B";
  // The limit counts 16-bit units here, and the result leaves the terminator out: three characters
  // and a zero fill the four units, so "B" is dropped.
  EXPECT_EQ(QFFont_EncodeStringUTF16Sz(units, text.c_str(), 4), 3);
  EXPECT_EQ(units[0], 'A');
  EXPECT_EQ(units[1], 0xE9);
  EXPECT_EQ(units[2], 0x20AC);
  EXPECT_EQ(units[3], 0);
  EXPECT_EQ(QFFont_EncodeString(out, tenA, 0), 0);
}

// The size includes the terminator, while the result does not. With size 4 there is room for three
// bytes: "AB" and a lead byte would fit, but the lead byte is dropped because its second byte does
// not.
TEST(TextEncoding, CopyNeverCutsACharacter) {
  struct {
    std::string from;
    int32_t size;
    std::string want;
  } const cases[] = {
      {"AB" + Bytes({0xE9, 0x41}), 4, "AB"},
      {"ABC" + Bytes({0xE9, 0x41}), 4, "ABC"},
      {"AB" + Bytes({0xE9, 0x41}) + "C", 5, "AB" + Bytes({0xE9, 0x41})},
      {"AB", 6, "AB"},
      {"ABCD", 4, "ABC"},
      {Bytes({0xE9, 0x41, 0xE9, 0x41}), 3, Bytes({0xE9, 0x41})},
      {Bytes({0xE9, 0xE9, 0xE9}), 3, ""},
  };
  for (const auto& c : cases) {
    char out[8];
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(QFFont_EncodeStringNCopy(out, c.from.c_str(), c.size), static_cast<int32_t>(c.want.size()));
    EXPECT_EQ(std::string(out), c.want);
    // The largest size in the table is 6, so this index stays inside the eight-byte buffer.
    EXPECT_EQ(out[c.size], 0x55) << "nothing written past the size";
  }
  char untouched = 'x';
  // With size 0 not even a terminator is written.
  EXPECT_EQ(QFFont_EncodeStringNCopy(&untouched, "abc", 0), 0);
  EXPECT_EQ(untouched, 'x');
}

TEST(TextEncoding, ToUpper) {
  char out[32];
  const std::string strasse = "stra" + Bytes({0xDF, 0x41}) + "e";
  EXPECT_EQ(QFFont_ToUpper(out, strasse.c_str(), sizeof(out)), 8);
  EXPECT_EQ(std::string(out), "STRA" + Bytes({0xDF, 0x41}) + "E");

  // Whether the odd or the even code is the capital changes along this range: 0x101 goes down to
  // 0x100, but 0x13A to 0x139. 0x13B is already a capital; 0xFF and 0x138 are expected to stay as
  // they are.
  const std::string latin = Encode(0xFF) + Encode(0xE9) + Encode(0x101) + Encode(0x13A) + Encode(0x13B) +
                            Encode(0x17A) + Encode(0x138);
  QFFont_ToUpper(out, latin.c_str(), sizeof(out));
  EXPECT_EQ(std::string(out), Encode(0xFF) + Encode(0xC9) + Encode(0x100) + Encode(0x139) + Encode(0x13B) +
                                  Encode(0x179) + Encode(0x138));

  std::memset(out, 0x55, sizeof(out));
  // The result is the room the whole text needs, five letters and a terminator, although the
  // output was cut to three letters.
  EXPECT_EQ(QFFont_ToUpper(out, "abcde", 4), 6);
  EXPECT_STREQ(out, "ABC");
  EXPECT_EQ(out[4], 0x55);

  AssertRecorder Asserts;
  char same[] = "abc";
  // Converting in place is reported in builds with asserts, yet the text is still converted.
  QFFont_ToUpper(same, same, sizeof(same));
  EXPECT_STREQ(same, "ABC");
#if !ORBIAN_RELEASE_BUILD
  EXPECT_TRUE(Asserts.Contains("QFFont_ToUpper - Source and dest buffers are the same"));
#endif
}

TEST(TextEncoding, SteppingAndChecks) {
  const std::string text = "A" + Bytes({0xE9, 0x41}) + "B";
  const char* p = text.c_str();
  EXPECT_EQ(QFFont_EncodeStringNextChar(p), p + 1);
  EXPECT_EQ(QFFont_EncodeStringNextChar(p + 1), p + 3);
  EXPECT_EQ(QFFont_EncodeStringNextChar(p + 4), p + 4) << "stays on the terminator";
  // The step back passes over bytes with the top bit set that lie just before the pointer. From
  // the 0x41 at p + 2 it reaches the lead byte at p + 1; from p + 1, which follows the plain "A",
  // it does not move.
  EXPECT_EQ(QFFont_EncodeStringPrevChar(p + 2, p), p + 1);
  EXPECT_EQ(QFFont_EncodeStringPrevChar(p + 1, p), p + 1);
  EXPECT_EQ(QFFont_EncodeStringPrevChar(p, p), p);
  const std::string lead = Bytes({0xE9, 0xE9, 0x41});
  EXPECT_EQ(QFFont_EncodeStringPrevChar(lead.c_str() + 2, lead.c_str()), lead.c_str()) << "never before the start";
  // A three-byte character has no boundary the stepping rules can see.
  const std::string euro = Encode(0x20AC) + "AB";
  // The three bytes 0xAC 0x81 0x81 have the top bit set, so the step runs on through the first
  // byte without it, the "A", and lands on "B".
  EXPECT_EQ(QFFont_EncodeStringNextChar(euro.c_str()), euro.c_str() + 4);

  EXPECT_TRUE(QFFont_CheckPlotable(""));
  EXPECT_TRUE(QFFont_CheckPlotable(text.c_str()));
  EXPECT_FALSE(QFFont_CheckPlotable("a\nb"));
  EXPECT_FALSE(QFFont_CheckPlotable(nullptr));
  // 0x8A 0x40 decodes to 0x0A, a line feed, so the check has to look at decoded codes and not at
  // single bytes.
  EXPECT_FALSE(QFFont_CheckPlotable(Bytes({0x8A, 0x40}).c_str())) << "a control code in two bytes";
}

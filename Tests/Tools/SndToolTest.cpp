// The sndtool tool and its writer: descriptions round trip through the
// engine's parsers in both byte orders, broken descriptions are refused with
// their line, and the ADPCM encoder's frames decode close to their source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AdpcmEncoder.h"
#include "Platform/AXAdpcm.h"
#include "SndWriter.h"
#include "Support/TempFolder.h"
#include "ToolRun.h"

namespace {

// What sndtool printed, standard output then standard error.
std::string RunTool(const std::string& Arguments) {
  // The leading :: is needed: inside this namespace the one-argument RunTool hides the
  // two-argument one from ToolRun.h.
  const ToolRun Run = ::RunTool("sndtool", Arguments);
  // The exit status is dropped, so the tests here judge a run by its text; an empty string means
  // that neither stream received anything.
  return Run.m_Out + Run.m_Err;
}

// Descriptions in the form that "list" prints.
const char* const kQff =
    "qff\n"
    "type MCS\n"
    "  var VOL id=VOL value=1\n"
    "  var VOLCHAN id=VCHN value=0\n"
    "  var VOLSCALE id=VSCL value=0.5\n"
    "  var MINDIST flags=0x10 id=MIND value=1\n"
    "  var MAXDIST flags=0x10 id=MAXD value=-20\n"
    "  var MCSFILE flags=0x20 id=MCSF string=\"Sound/a file.mcs\"\n"
    "  var NONE flags=0x20 id=NONE nostring\n"
    "type 0x12345678\n"
    "  var VOL id=VOL value=0.25\n";

const char* const kEid =
    "eid\n"
    "effect UI_CLICK type=MCS\n"
    "  var WEIGHTING id=WGHT value=2\n"
    "effect \"SPACE NAME\" type=0x1\n";

TEST(SndTool, DescriptionsRoundTripInBothOrders) {
  TempFolder Folder;
  Folder.Write("a.qff.txt", kQff);
  Folder.Write("a.eid.txt", kEid);
  // Both passes write the same file names, so the second overwrites the first and the files left
  // after the loop are little-endian.
  for (const char* pOrder : {"big", "little"}) {
    ASSERT_EQ(RunTool(std::string("qff ") + (Folder / "a.qff.txt") + " " + (Folder / "a.QFF") + " --order " + pOrder), "");
    // "list" is not told the byte order, yet must print the same text for both, so the order has
    // to come from the file itself.
    EXPECT_EQ(RunTool("list " + (Folder / "a.QFF")), kQff) << pOrder;
    ASSERT_EQ(RunTool(std::string("eid ") + (Folder / "a.eid.txt") + " " + (Folder / "a.EID") + " --order " + pOrder), "");
    EXPECT_EQ(RunTool("list " + (Folder / "a.EID")), kEid) << pOrder;
  }
  const std::string Little = Folder.Read("a.EID");
  // The length 4 is needed because the literal starts with a zero byte, which would otherwise end
  // it at once. The tag's bytes 'E','I','D',0 stand reversed in a little-endian file.
  EXPECT_EQ(Little.substr(0, 4), std::string("\0DIE", 4));
}

TEST(SndTool, BrokenFilesAndDescriptions) {
  TempFolder Folder;
  // TOOLONG has seven characters where an ID holds at most four bytes; it stands on the third
  // line, which the message must name.
  Folder.Write("bad.qff.txt", "qff\ntype MCS\n  var VOL id=TOOLONG value=1\n");
  EXPECT_NE(RunTool("qff " + (Folder / "bad.qff.txt") + " " + (Folder / "x")).find("line 3"), std::string::npos);
  // The variable comes before any effect it could belong to, so the second line is the one at
  // fault.
  Folder.Write("novar.txt", "eid\n  var X\n");
  EXPECT_NE(RunTool("eid " + (Folder / "novar.txt") + " " + (Folder / "x")).find("line 2"), std::string::npos);
  // A file written with a wrong tag is refused by the engine's parser.
  Folder.Write("tag.qff.txt", "qff\ntype MCS tag=0x1\n  var VOL id=VOL value=1\n");
  // The writer takes the explicit tag without complaint; the refusal comes when the file is
  // listed.
  ASSERT_EQ(RunTool("qff " + (Folder / "tag.qff.txt") + " " + (Folder / "tag.QFF")), "");
  EXPECT_NE(RunTool("list " + (Folder / "tag.QFF")).find("does not say \"TYPE\""), std::string::npos);
  EXPECT_NE(RunTool("frobnicate").find("usage"), std::string::npos);
}

TEST(SndToolWriter, ExplicitFieldsLandWhereTheLayoutSays) {
  sndtool::Qff Qff;
  std::string Error;
  // The counts 9 and 3 contradict the description, which has one type and no variables. Given
  // fields must be written as they stand, not recomputed.
  ASSERT_TRUE(sndtool::ParseQff("qff magic=0x1 version=7 count=9\ntype OGG vars=0x40 varstag=0x2 varscount=3\n", Qff,
                                Error))
      << Error;
  const std::vector<uint8_t> Bytes = sndtool::WriteQff(Qff, false);
  auto Word = [&](size_t At) {
    // Bytes are joined with the highest first, matching the big-endian output asked for with
    // false. The casts come before the shifts because a byte of 0x80 or more, promoted to int,
    // would reach the sign bit when shifted by 24.
    return (uint32_t(Bytes[At]) << 24) | (uint32_t(Bytes[At + 1]) << 16) | (uint32_t(Bytes[At + 2]) << 8) | Bytes[At + 3];
  };
  EXPECT_EQ(Word(0), 1u);
  EXPECT_EQ(Word(4), 7u);
  EXPECT_EQ(Word(12), 9u);
  // The file header takes 16 bytes, so the first type begins here with the letters 'TYPE'.
  EXPECT_EQ(Word(16), 0x54595045u);
  EXPECT_EQ(Word(20), 0x4F474700u) << "'OGG' is 'O','G','G',0";
  EXPECT_EQ(Word(28), 0x40u);
  EXPECT_EQ(Word(32), 2u) << "the variable block's tag";
  EXPECT_EQ(Word(36), 3u);
  uint32_t Id = 0;
  EXPECT_TRUE(sndtool::ParseId("VOL", Id));
  EXPECT_EQ(Id, 0x564F4C00u);
  // The doubled backslash passes the two characters \0 to the parser, which turns them into one
  // zero byte. "MCS\0" written out thus gives the same kind of value as the padded "VOL" above.
  EXPECT_TRUE(sndtool::ParseId("MCS\\0", Id));
  EXPECT_EQ(Id, 0x4D435300u);
  EXPECT_FALSE(sndtool::ParseId("FIVE5", Id));
  EXPECT_EQ(sndtool::FormatId(0x4D494E44u), "MIND");
  EXPECT_EQ(sndtool::FormatId(0x00000010u), "0x10");
}

TEST(SndToolWriter, AdpcmEncoderTracksItsSource) {
  // 200 whole frames of 14 samples, so no frame is partly filled. Each frame packs into 8 bytes:
  // one header byte and 14 nibbles, 1600 bytes in all.
  std::vector<int16_t> Tone(14 * 200);
  for (size_t i = 0; i < Tone.size(); ++i)
    Tone[i] = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / 32000.0));
  std::vector<uint8_t> Data;
  sndtool::AdpcmState State;
  sndtool::AdpcmEncode(Tone.data(), Tone.size(), sndtool::kAdpcmCoefs, Data, State);
  ASSERT_EQ(Data.size(), 200u * 8);
  // Decode with the layer's decoder and compare.
  int32_t h1 = 0, h2 = 0;
  double Error = 0.0;
  for (size_t i = 0; i < Tone.size(); ++i) {
    const uint8_t Header = Data[(i / 14) * 8];
    // Nibbles 0 and 1 of a frame are its header byte, so samples start at nibble 2. Sample 15 is
    // the second of frame 1: nibble 3, the low half of byte 8 + 1 = 9.
    const size_t Nib = (i % 14) + 2;
    const uint8_t Byte = Data[(i / 14) * 8 + Nib / 2];
    const int32_t Nibble = AXAdpcm_NibbleValue((Nib & 1) ? Byte & 0xF : Byte >> 4);
    const int16_t s = AXAdpcm_Decode(Nibble, Header, sndtool::kAdpcmCoefs, h1, h2);
    // The older history value must be taken before h1 is overwritten, since each decoded sample
    // depends on the two before it.
    h2 = h1;
    h1 = s;
    Error += double(s - Tone[i]) * (s - Tone[i]);
  }
  const double Rms = std::sqrt(Error / double(Tone.size()));
  EXPECT_LT(Rms, 120.0) << "within 1% of the tone's amplitude";
  // Addresses count nibbles, not bytes. Sample 0 lies past the two header nibbles, 32 + 2 = 34;
  // sample 14 opens the next frame, 32 + 16 + 2 = 50.
  EXPECT_EQ(sndtool::AdpcmSampleAddress(32, 0), 34u);
  EXPECT_EQ(sndtool::AdpcmSampleAddress(32, 14), 50u);
}

}  // namespace

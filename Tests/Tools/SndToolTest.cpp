// The sndtool tool and its writers: descriptions round trip through the
// engine's parsers in both byte orders, broken descriptions are refused with
// their line, the ADPCM encoder's frames decode close to their source, and
// WAV files become sample files and Ogg Vorbis files, or are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AdpcmEncoder.h"
#include "McsWriter.h"
#include "OggWriter.h"
#include "Platform/AXAdpcm.h"
#include "Platform/ByteOrder.h"
#include "QFSnd/NTSndMCSFormat.h"
#include "SndWriter.h"
#include "Support/TempFolder.h"
#include "ToolRun.h"

namespace {

// What sndtool printed, standard output then standard error.
std::string RunTool(const std::string& Arguments) {
  const ToolRun Run = ::RunTool("sndtool", Arguments);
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
  for (const char* pOrder : {"big", "little"}) {
    ASSERT_EQ(RunTool(std::string("qff ") + (Folder / "a.qff.txt") + " " + (Folder / "a.QFF") + " --order " + pOrder), "");
    EXPECT_EQ(RunTool("list " + (Folder / "a.QFF")), kQff) << pOrder;
    ASSERT_EQ(RunTool(std::string("eid ") + (Folder / "a.eid.txt") + " " + (Folder / "a.EID") + " --order " + pOrder), "");
    EXPECT_EQ(RunTool("list " + (Folder / "a.EID")), kEid) << pOrder;
  }
  const std::string Little = Folder.Read("a.EID");
  EXPECT_EQ(Little.substr(0, 4), std::string("\0DIE", 4));
}

TEST(SndTool, BrokenFilesAndDescriptions) {
  TempFolder Folder;
  Folder.Write("bad.qff.txt", "qff\ntype MCS\n  var VOL id=TOOLONG value=1\n");
  EXPECT_NE(RunTool("qff " + (Folder / "bad.qff.txt") + " " + (Folder / "x")).find("line 3"), std::string::npos);
  Folder.Write("novar.txt", "eid\n  var X\n");
  EXPECT_NE(RunTool("eid " + (Folder / "novar.txt") + " " + (Folder / "x")).find("line 2"), std::string::npos);
  // A file written with a wrong tag is refused by the engine's parser.
  Folder.Write("tag.qff.txt", "qff\ntype MCS tag=0x1\n  var VOL id=VOL value=1\n");
  ASSERT_EQ(RunTool("qff " + (Folder / "tag.qff.txt") + " " + (Folder / "tag.QFF")), "");
  EXPECT_NE(RunTool("list " + (Folder / "tag.QFF")).find("does not say \"TYPE\""), std::string::npos);
  EXPECT_NE(RunTool("frobnicate").find("usage"), std::string::npos);
}

TEST(SndToolWriter, ExplicitFieldsLandWhereTheLayoutSays) {
  sndtool::Qff Qff;
  std::string Error;
  ASSERT_TRUE(sndtool::ParseQff("qff magic=0x1 version=7 count=9\ntype OGG vars=0x40 varstag=0x2 varscount=3\n", Qff,
                                Error))
      << Error;
  const std::vector<uint8_t> Bytes = sndtool::WriteQff(Qff, false);
  auto Word = [&](size_t At) {
    return (uint32_t(Bytes[At]) << 24) | (uint32_t(Bytes[At + 1]) << 16) | (uint32_t(Bytes[At + 2]) << 8) | Bytes[At + 3];
  };
  EXPECT_EQ(Word(0), 1u);
  EXPECT_EQ(Word(4), 7u);
  EXPECT_EQ(Word(12), 9u);
  EXPECT_EQ(Word(16), 0x54595045u);
  EXPECT_EQ(Word(20), 0x4F474700u) << "'OGG' is 'O','G','G',0";
  EXPECT_EQ(Word(28), 0x40u);
  EXPECT_EQ(Word(32), 2u) << "the variable block's tag";
  EXPECT_EQ(Word(36), 3u);
  uint32_t Id = 0;
  EXPECT_TRUE(sndtool::ParseId("VOL", Id));
  EXPECT_EQ(Id, 0x564F4C00u);
  EXPECT_TRUE(sndtool::ParseId("MCS\\0", Id));
  EXPECT_EQ(Id, 0x4D435300u);
  EXPECT_FALSE(sndtool::ParseId("FIVE5", Id));
  EXPECT_EQ(sndtool::FormatId(0x4D494E44u), "MIND");
  EXPECT_EQ(sndtool::FormatId(0x00000010u), "0x10");
}

TEST(SndToolWriter, AdpcmEncoderTracksItsSource) {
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
    const size_t Nib = (i % 14) + 2;
    const uint8_t Byte = Data[(i / 14) * 8 + Nib / 2];
    const int32_t Nibble = AXAdpcm_NibbleValue((Nib & 1) ? Byte & 0xF : Byte >> 4);
    const int16_t s = AXAdpcm_Decode(Nibble, Header, sndtool::kAdpcmCoefs, h1, h2);
    h2 = h1;
    h1 = s;
    Error += double(s - Tone[i]) * (s - Tone[i]);
  }
  const double Rms = std::sqrt(Error / double(Tone.size()));
  EXPECT_LT(Rms, 120.0) << "within 1% of the tone's amplitude";
  EXPECT_EQ(sndtool::AdpcmSampleAddress(32, 0), 34u);
  EXPECT_EQ(sndtool::AdpcmSampleAddress(32, 14), 50u);
}

// A WAV of Channels sines (channel c at 500 · (c + 1) Hz) on the folder.
std::string Wav(TempFolder& rFolder, const std::string& Name, uint32_t Channels, size_t Frames, uint32_t Rate) {
  std::vector<int16_t> Interleaved(Frames * Channels);
  for (uint32_t c = 0; c < Channels; ++c) {
    const std::vector<int16_t> Tone = sndtool::SineTone(500.0 * (c + 1), 10000.0, Frames, Rate);
    for (size_t f = 0; f < Frames; ++f) Interleaved[f * Channels + c] = Tone[f];
  }
  const std::vector<uint8_t> Bytes = sndtool::WriteWav(Interleaved, Channels, Rate);
  rFolder.WriteBytes(Name, Bytes.data(), Bytes.size());
  return rFolder / Name;
}

TEST(SndTool, WavBecomesASampleFileThatListDescribes) {
  TempFolder Folder;
  const std::string In = Wav(Folder, "tone.wav", 2, 14 * 100, 32000);
  ASSERT_EQ(RunTool("mcs " + In + " " + (Folder / "tone.mcs") + " --order 1,0"), "");
  const std::string Listed = RunTool("list " + (Folder / "tone.mcs"));
  EXPECT_NE(Listed.find("MCS0 version 2 format 0 channels 2\n"), std::string::npos) << Listed;
  EXPECT_NE(Listed.find("order 1 0 0 0 0 0\n"), std::string::npos) << Listed;
  EXPECT_NE(Listed.find("interleaved 0 step 0\n"), std::string::npos) << Listed;
  EXPECT_NE(Listed.find("channel 1 size 896 samples 1400 nibbles 1600 rate 32000 offset 2"), std::string::npos)
      << Listed;
  // Streamed: five seconds, in 16,384-byte steps.
  const std::string Long = Wav(Folder, "long.wav", 1, 5 * 32000, 32000);
  ASSERT_EQ(RunTool("mcs " + Long + " " + (Folder / "long.mcs") + " --streamed"), "");
  EXPECT_NE(RunTool("list " + (Folder / "long.mcs")).find("interleaved 1 step 16384"), std::string::npos);
}

TEST(SndTool, WhatTheToolsRefuse) {
  TempFolder Folder;
  const struct {
    const char* m_pArguments;
    uint32_t m_Channels;
    size_t m_Frames;
    uint32_t m_Rate;
    const char* m_pMessage;
  } Cases[] = {
      {"mcs", 1, 44100, 44100, "the sample rate is 44100 Hz"},
      {"mcs --streamed", 2, 32000, 32000, "at least two packets (32,768 bytes) per channel"},
      {"mcs --order 0,0", 2, 1000, 32000, "distinct slots 0 to 5"},
      {"mcs", 7, 1000, 32000, "1 to 6 channels"},
      {"ogg", 1, 44100, 44100, "the sample rate is 44100 Hz"},
      {"ogg", 3, 1000, 32000, "1 or 2 channels, not 3"},
  };
  for (const auto& c : Cases) {
    const std::string In = Wav(Folder, "in.wav", c.m_Channels, c.m_Frames, c.m_Rate);
    const std::string Arguments(c.m_pArguments);
    const std::string Command = Arguments.substr(0, 3);
    const std::string Options = Arguments.size() > 3 ? Arguments.substr(3) : "";
    const ToolRun Run = ::RunTool("sndtool", Command + " " + In + " " + (Folder / "out") + Options);
    EXPECT_EQ(Run.m_Status, 1) << c.m_pArguments;
    EXPECT_NE(Run.m_Err.find(c.m_pMessage), std::string::npos) << c.m_pArguments << ": " << Run.m_Err;
  }
}

TEST(SndTool, WavBecomesAnOggVorbisFileOfItsLength) {
  TempFolder Folder;
  const std::string In = Wav(Folder, "tone.wav", 2, 32000, 32000);
  ASSERT_EQ(RunTool("ogg " + In + " " + (Folder / "tone.ogg") + " --quality 0.2"), "");
  const std::string Text = Folder.Read("tone.ogg");
  std::vector<float> Pcm;
  uint32_t Channels = 0, Rate = 0;
  ASSERT_TRUE(sndtool::DecodeOggFloat(std::vector<uint8_t>(Text.begin(), Text.end()), Pcm, Channels, Rate));
  EXPECT_EQ(Channels, 2u);
  EXPECT_EQ(Rate, 32000u);
  EXPECT_EQ(Pcm.size(), 64000u);
}

// A 1 kHz sine at −6 dBFS comes back through the encoder and the voices'
// decoder at a signal-to-noise ratio of at least 30 dB, in both layouts.
TEST(SndToolWriter, SampleFilesKeepASineClean) {
  const std::vector<int16_t> Sine = sndtool::SineTone(1000.0, 16384.0, 3 * 32000, 32000);
  for (bool bStreamed : {false, true}) {
    const std::vector<uint8_t> Data = sndtool::McsChannelData(Sine, 32000, bStreamed);
    const std::vector<int16_t> Back = sndtool::McsDecodeChannel(Data.data(), Data.size(), bStreamed);
    ASSERT_GE(Back.size(), Sine.size());
    double Signal = 0.0, Noise = 0.0;
    for (size_t i = 0; i < Sine.size(); ++i) {
      Signal += double(Sine[i]) * Sine[i];
      Noise += double(Back[i] - Sine[i]) * (Back[i] - Sine[i]);
    }
    EXPECT_GE(10.0 * std::log10(Signal / Noise), 30.0) << (bStreamed ? "streamed" : "in memory");
  }
}

TEST(SndToolWriter, LayoutsPlaceEveryChannelsBytes) {
  std::vector<std::vector<int16_t>> Channels = {sndtool::SineTone(300.0, 8000.0, 60000, 32000),
                                                sndtool::SineTone(700.0, 8000.0, 60000, 32000)};
  sndtool::McsOptions Options;
  std::vector<uint8_t> Memory, Streamed;
  std::string Error;
  ASSERT_TRUE(sndtool::WriteMcs(Channels, 32000, Options, Memory, Error)) << Error;
  Options.m_bStreamed = true;
  ASSERT_TRUE(sndtool::WriteMcs(Channels, 32000, Options, Streamed, Error)) << Error;
  const std::vector<uint8_t> A = sndtool::McsChannelData(Channels[0], 32000, false);
  const std::vector<uint8_t> B = sndtool::McsChannelData(Channels[1], 32000, false);
  const std::vector<uint8_t> SA = sndtool::McsChannelData(Channels[0], 32000, true);
  const std::vector<uint8_t> SB = sndtool::McsChannelData(Channels[1], 32000, true);
  using namespace NTSndMCSFile;
  ASSERT_EQ(Memory.size(), HEADER_BYTES + A.size() + B.size());
  EXPECT_TRUE(std::equal(A.begin(), A.end(), Memory.begin() + HEADER_BYTES));
  EXPECT_TRUE(std::equal(B.begin(), B.end(), Memory.begin() + HEADER_BYTES + A.size()));
  EXPECT_EQ(ByteOrder_LoadLE32(&Memory[SIZES_V2]), A.size());
  EXPECT_EQ(ByteOrder_LoadLE32(&Streamed[CHUNK_SIZE]), STREAM_STEP);
  // Whole steps in turn, then each channel's piece.
  const size_t Steps = SA.size() / STREAM_STEP, Piece = SA.size() % STREAM_STEP;
  ASSERT_EQ(Steps, 2u);
  ASSERT_EQ(Streamed.size(), HEADER_BYTES + SA.size() + SB.size());
  const uint8_t* p = Streamed.data() + HEADER_BYTES;
  for (size_t Step = 0; Step < Steps; ++Step) {
    EXPECT_TRUE(std::equal(SA.begin() + Step * STREAM_STEP, SA.begin() + (Step + 1) * STREAM_STEP,
                           p + 2 * Step * STREAM_STEP));
    EXPECT_TRUE(std::equal(SB.begin() + Step * STREAM_STEP, SB.begin() + (Step + 1) * STREAM_STEP,
                           p + (2 * Step + 1) * STREAM_STEP));
  }
  EXPECT_TRUE(std::equal(SA.begin() + Steps * STREAM_STEP, SA.end(), p + 2 * Steps * STREAM_STEP));
  EXPECT_TRUE(std::equal(SB.begin() + Steps * STREAM_STEP, SB.end(), p + 2 * Steps * STREAM_STEP + Piece));
  // The DSP header's fields.
  EXPECT_EQ(ByteOrder_LoadBE32(&A[DSP_SAMPLES]), 60000u);
  EXPECT_EQ(ByteOrder_LoadBE32(&A[DSP_RATE]), 32000u);
  EXPECT_EQ(ByteOrder_LoadBE32(&A[DSP_INITIAL_OFFSET]), 2u);
  EXPECT_EQ(ByteOrder_LoadBE16(&A[DSP_PRED_SCALE]), A[DSP_HEADER_BYTES]);
  EXPECT_EQ(ByteOrder_LoadBE16(&A[DSP_COEFS + 2]), static_cast<uint16_t>(sndtool::kAdpcmCoefs[1]));
}

}  // namespace

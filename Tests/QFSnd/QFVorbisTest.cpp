// The Ogg Vorbis decoder on files that the sound tool's writer makes: the
// conversion, the request pieces, memory and file sources, appended data,
// and the library's own decode as the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "McsWriter.h"
#include "OggWriter.h"
#include "QFFile/QFFile.h"
#include "QFSnd/QFVorbis.h"
#include "Support/FileLayerFixture.h"

namespace {

// Channel c is a sine of 440 · (c + 1) Hz.
std::vector<int16_t> Tones(uint32_t Channels, size_t Frames, uint32_t Rate) {
  // Samples are interleaved, channel c of frame f at f · Channels + c. Each channel has a pitch of
  // its own, so swapped or mixed channels would show.
  std::vector<int16_t> Out(Frames * Channels);
  for (uint32_t c = 0; c < Channels; ++c) {
    const std::vector<int16_t> Tone = sndtool::SineTone(440.0 * (c + 1), 12000.0, Frames, Rate);
    for (size_t f = 0; f < Frames; ++f) Out[f * Channels + c] = Tone[f];
  }
  return Out;
}

std::vector<uint8_t> OggFile(uint32_t Channels, size_t Frames, uint32_t Rate = 32000) {
  std::vector<uint8_t> Bytes;
  std::string Error;
  // A function that returns a value cannot use ASSERT, so a failed write is reported here and the
  // caller goes on with whatever bytes there are.
  EXPECT_TRUE(sndtool::WriteOgg(Tones(Channels, Frames, Rate), Channels, Rate, 0.4f, Bytes, Error)) << Error;
  return Bytes;
}

// The conversion as written down: floor(0.5 + 32767 · v), clamped.
int16_t Reference(float v) {
  // Worked in double, where the product of a float and 32767 is exact. 0.5 gives 16383.5 + 0.5 =
  // 16384; −0.5 gives −16383.5 + 0.5 = −16383, as floor rounds halves upwards.
  const double x = std::floor(0.5 + 32767.0 * static_cast<double>(v));
  return static_cast<int16_t>(x < -32768.0 ? -32768.0 : (x > 32767.0 ? 32767.0 : x));
}

// Everything a decoder gives, in requests of Request frames; the last result.
std::vector<int16_t> DecodeAll(tQFVorbis& rDecoder, int32_t Request, tQFVorbis_RESULT& rLast) {
  const int32_t Channels = rDecoder.GetNumChannels();
  std::vector<int16_t> Out;
  // A request of −1 asks for everything at once. The decoder is not told the buffer's size, so
  // there is then room for 1,048,576 frames, more than any tone in these tests has.
  std::vector<int16_t> Buffer(static_cast<size_t>(Request > 0 ? Request : 1 << 20) * Channels);
  // The cap ends the test if the decoder never reports an end. The smallest request, one frame at
  // a time over 32000 frames, stays well below it.
  for (int Calls = 0; Calls < 100000; ++Calls) {
    int32_t Got = 0;
    rLast = rDecoder.DecodeData(Buffer.data(), Request, Got);
    // Got counts frames, not samples. The data is taken before the result is looked at, since the
    // call that reports the end can still bring samples.
    Out.insert(Out.end(), Buffer.begin(), Buffer.begin() + Got * Channels);
    if (rLast != tQFVorbis_SUCCESS) break;
  }
  return Out;
}

class QFVorbis : public FileLayerTest {};

TEST_F(QFVorbis, SamplesConvertAsWrittenDown) {
  // The clamp is uneven: 1.5 stops at 32767 but −1.5 at −32768, while −1.0 itself gives only
  // −32767. 1e-6 becomes floor(0.533) = 0.
  const struct {
    float m_Value;
    int16_t m_Sample;
  } Cases[] = {{1.0f, 32767}, {-1.0f, -32767}, {1.5f, 32767}, {-1.5f, -32768}, {0.0f, 0},
               {0.5f, 16384}, {-0.5f, -16383}, {1e-6f, 0}, {std::nanf(""), 0}, {INFINITY, 32767}, {-INFINITY, -32768}};
  for (const auto& c : Cases) EXPECT_EQ(tQFVorbis::ConvertSample(c.m_Value), c.m_Sample) << c.m_Value;
}

TEST_F(QFVorbis, HeadersGiveChannelsRateAndConversionSize) {
  for (uint32_t Channels : {1u, 2u, 3u}) {
    std::vector<uint8_t> File = OggFile(Channels, 8000, Channels == 3 ? 44100 : 32000);
    tQFVorbis Decoder;
    ASSERT_TRUE(Decoder.Initialise(File.data(), static_cast<uint32_t>(File.size()))) << Channels;
    EXPECT_TRUE(Decoder.GetValid());
    EXPECT_EQ(Decoder.GetNumChannels(), static_cast<int32_t>(Channels));
    EXPECT_EQ(Decoder.GetFrequency(), Channels == 3 ? 44100 : 32000);
    // Three channels give 4096 / 3 = 1365 and then 682: both divisions drop the remainder. One
    // channel gives 2048 and two give 1024.
    EXPECT_EQ(Decoder.GetConvSize(), (4096 / static_cast<int32_t>(Channels)) / 2);
  }
  EXPECT_EQ(m_Asserts.Count(), 0) << m_Asserts.Describe();
}

TEST_F(QFVorbis, DataThatIsNotOggFailsOnTheFirstPage) {
  std::vector<uint8_t> Noise(20000);
  for (size_t i = 0; i < Noise.size(); ++i) Noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  tQFVorbis Decoder;
  EXPECT_FALSE(Decoder.Initialise(Noise.data(), static_cast<uint32_t>(Noise.size())));
  EXPECT_FALSE(Decoder.GetValid());
  EXPECT_TRUE(ORBIAN_RELEASE_BUILD || m_Asserts.Contains("first page", true)) << m_Asserts.Describe();
  // Nothing decodes through records that were never set up.
  int16_t Out[64];
  // Starts at −1 so that the 0 below has to be written by DecodeData.
  int32_t Got = -1;
  EXPECT_EQ(Decoder.DecodeData(Out, 16, Got), tQFVorbis_STREAM_ENDED);
  EXPECT_EQ(Got, 0);
  // Headers cut short fail too.
  std::vector<uint8_t> File = OggFile(1, 8000);
  for (uint32_t Cut : {0u, 30u, 200u})
    EXPECT_FALSE(Decoder.Initialise(File.data(), Cut)) << Cut;
}

TEST_F(QFVorbis, APartOfAPacketWaitsForTheNextRequest) {
  for (uint32_t Channels : {1u, 2u}) {
    std::vector<uint8_t> File = OggFile(Channels, 32000);
    tQFVorbis Whole, Pieces;
    ASSERT_TRUE(Whole.Initialise(File.data(), static_cast<uint32_t>(File.size())));
    ASSERT_TRUE(Pieces.Initialise(File.data(), static_cast<uint32_t>(File.size())));
    tQFVorbis_RESULT Last;
    const std::vector<int16_t> All = DecodeAll(Whole, -1, Last);
    EXPECT_EQ(Last, tQFVorbis_STREAM_ENDED);
    EXPECT_EQ(All.size(), 32000u * Channels) << "the encoder's sample count, neither more nor less";
    std::vector<int16_t> First(100 * Channels);
    int32_t Got = 0;
    // Vorbis decodes packet by packet, so a request this small can leave part of a packet behind.
    // The joined result equals All only if that part is neither dropped nor given twice.
    EXPECT_EQ(Pieces.DecodeData(First.data(), 100, Got), tQFVorbis_SUCCESS);
    EXPECT_EQ(Got, 100);
    std::vector<int16_t> Rest = DecodeAll(Pieces, -1, Last);
    First.insert(First.end(), Rest.begin(), Rest.end());
    EXPECT_EQ(First, All) << Channels << " channels";
    // Requests of every size in between give the same samples.
    for (int32_t Request : {1, 7, 1024, 1025, 2048, 5000}) {
      tQFVorbis Again;
      ASSERT_TRUE(Again.Initialise(File.data(), static_cast<uint32_t>(File.size())));
      EXPECT_EQ(DecodeAll(Again, Request, Last), All) << Request;
      EXPECT_EQ(Last, tQFVorbis_STREAM_ENDED);
      EXPECT_TRUE(Again.GetFinished());
    }
  }
}

TEST_F(QFVorbis, OutputIsTheLibrarysFloatDecodeConverted) {
  for (uint32_t Channels : {1u, 2u}) {
    std::vector<uint8_t> File = OggFile(Channels, 50000);
    std::vector<float> Floats;
    uint32_t RefChannels = 0, Rate = 0;
    ASSERT_TRUE(sndtool::DecodeOggFloat(File, Floats, RefChannels, Rate));
    tQFVorbis Decoder;
    ASSERT_TRUE(Decoder.Initialise(File.data(), static_cast<uint32_t>(File.size())));
    tQFVorbis_RESULT Last;
    const std::vector<int16_t> Ours = DecodeAll(Decoder, 2048, Last);
    // The loop indexes Floats by the length of Ours, so the sizes have to match before it runs.
    ASSERT_EQ(Ours.size(), Floats.size());
    size_t Mismatches = 0;
    // Counted rather than checked one by one: a wrong rounding would otherwise report up to 100000
    // failures.
    for (size_t i = 0; i < Ours.size(); ++i) Mismatches += Ours[i] != Reference(Floats[i]) ? 1 : 0;
    EXPECT_EQ(Mismatches, 0u) << Channels << " channels";
  }
}

TEST_F(QFVorbis, MemoryAndFileGiveTheSameSamples) {
  std::vector<uint8_t> File = OggFile(2, 100000);
  m_Disc.WriteBytes("Music/Tone.ogg", File.data(), File.size());
  RefreshDisc();
  tQFVorbis FromMemory, FromFile;
  ASSERT_TRUE(FromMemory.Initialise(File.data(), static_cast<uint32_t>(File.size())));
  const uint32_t Handle = QFFile_Open("Music/Tone.ogg");
  ASSERT_NE(Handle, 0u);
  // Given a handle instead of a pointer, Initialise reads from the open file, so the handle stays
  // open until everything is decoded.
  ASSERT_TRUE(FromFile.Initialise(Handle, static_cast<uint32_t>(QFFile_GetSize(Handle))));
  tQFVorbis_RESULT MemoryLast, FileLast;
  const std::vector<int16_t> Memory = DecodeAll(FromMemory, 2048, MemoryLast);
  const std::vector<int16_t> Disc = DecodeAll(FromFile, 2048, FileLast);
  QFFile_Close(Handle);
  EXPECT_EQ(MemoryLast, tQFVorbis_STREAM_ENDED);
  EXPECT_EQ(FileLast, tQFVorbis_STREAM_ENDED);
  EXPECT_EQ(Memory.size(), 200000u);
  EXPECT_TRUE(Memory == Disc);
  EXPECT_EQ(FromFile.GetDataOffset(), static_cast<int32_t>(File.size()));
}

TEST_F(QFVorbis, AppendedDataContinuesWithoutASeam) {
  std::vector<uint8_t> File = OggFile(2, 160000);
  tQFVorbis Whole;
  ASSERT_TRUE(Whole.Initialise(File.data(), static_cast<uint32_t>(File.size())));
  tQFVorbis_RESULT Last;
  const std::vector<int16_t> All = DecodeAll(Whole, 2048, Last);
  // A start kept in one block, the whole file later in another.
  const uint32_t Start = static_cast<uint32_t>(File.size() / 2);
  std::vector<uint8_t> Head(File.begin(), File.begin() + Start);
  tQFVorbis Decoder;
  ASSERT_TRUE(Decoder.Initialise(Head.data(), Start));
  // Room for 16384 frames of two channels, exactly what is asked for next. A request that came up
  // short would leave zeros in the middle and fail the comparison with All.
  std::vector<int16_t> Out(2048 * 2 * 8);
  int32_t Got = 0;
  ASSERT_EQ(Decoder.DecodeData(Out.data(), 2048 * 8, Got), tQFVorbis_SUCCESS);
  EXPECT_FALSE(Decoder.GetDataAppended());
  EXPECT_LE(Decoder.GetDataOffset(), static_cast<int32_t>(Start));
  std::vector<uint8_t> Moved = File;
  Head.assign(Head.size(), 0xA5);  // the old block's bytes are gone
  // The new block is the whole file and not just the rest: the decoder goes on at its own offset,
  // which counts from the start of the file.
  Decoder.AppendData(Moved.data(), static_cast<uint32_t>(Moved.size()));
  EXPECT_TRUE(Decoder.GetDataAppended());
  std::vector<int16_t> Rest = DecodeAll(Decoder, 2048, Last);
  Out.insert(Out.end(), Rest.begin(), Rest.end());
  EXPECT_EQ(Last, tQFVorbis_STREAM_ENDED);
  EXPECT_TRUE(Out == All);
  // A source that moved keeps its place in the data.
  tQFVorbis Moving;
  std::vector<uint8_t> First = File, Second = File;
  ASSERT_TRUE(Moving.Initialise(First.data(), static_cast<uint32_t>(First.size())));
  std::vector<int16_t> Part(4096 * 2);
  ASSERT_EQ(Moving.DecodeData(Part.data(), 4096, Got), tQFVorbis_SUCCESS);
  Moving.SetNewBufferLocation(Second.data());
  // Zeroed so that a read through the old pointer would spoil the samples.
  First.assign(First.size(), 0);
  std::vector<int16_t> Tail = DecodeAll(Moving, 2048, Last);
  Part.insert(Part.end(), Tail.begin(), Tail.end());
  EXPECT_TRUE(Part == All);
}

TEST_F(QFVorbis, DamagedAndShortDataEndWithoutReadingPastIt) {
  std::vector<uint8_t> File = OggFile(2, 320000);
  tQFVorbis Whole;
  ASSERT_TRUE(Whole.Initialise(File.data(), static_cast<uint32_t>(File.size())));
  tQFVorbis_RESULT Last;
  const size_t Full = DecodeAll(Whole, 2048, Last).size();
  // Cut in the middle: what is there decodes, then the stream ends.
  for (size_t Cut : {File.size() / 3, File.size() / 2, File.size() - 1}) {
    // A copy of exactly the cut length, so none of the stream's later bytes lie behind the end.
    std::vector<uint8_t> Short(File.begin(), File.begin() + static_cast<ptrdiff_t>(Cut));
    tQFVorbis Decoder;
    ASSERT_TRUE(Decoder.Initialise(Short.data(), static_cast<uint32_t>(Short.size()))) << Cut << m_Asserts.Describe();
    const size_t Got = DecodeAll(Decoder, 2048, Last).size();
    EXPECT_EQ(Last, tQFVorbis_STREAM_ENDED);
    EXPECT_LT(Got, Full);
    EXPECT_EQ(Decoder.GetDataOffset(), static_cast<int32_t>(Cut));
  }
  // Bytes overwritten in the middle: damaged pages are skipped.
  std::vector<uint8_t> Damaged = File;
  // The XOR changes each of the 300 bytes. An Ogg page carries a checksum, so a page hit by this
  // is rejected and its samples are lost.
  for (size_t i = File.size() / 2; i < File.size() / 2 + 300; ++i) Damaged[i] ^= 0x5A;
  tQFVorbis Decoder;
  ASSERT_TRUE(Decoder.Initialise(Damaged.data(), static_cast<uint32_t>(Damaged.size())));
  const size_t Got = DecodeAll(Decoder, 2048, Last).size();
  EXPECT_EQ(Last, tQFVorbis_STREAM_ENDED);
  EXPECT_LT(Got, Full);
  EXPECT_GT(Got, Full / 3);
}

TEST_F(QFVorbis, AFileThatGivesLessThanItsLengthNeedsMoreData) {
  std::vector<uint8_t> File = OggFile(1, 320000);
  const size_t Cut = File.size() / 2;
  m_Disc.WriteBytes("Music/Cut.ogg", File.data(), Cut);
  RefreshDisc();
  const uint32_t Handle = QFFile_Open("Music/Cut.ogg");
  ASSERT_NE(Handle, 0u);
  tQFVorbis Decoder;
  // The length given is the whole file's: the reads fall short.
  ASSERT_TRUE(Decoder.Initialise(Handle, static_cast<uint32_t>(File.size())));
  tQFVorbis_RESULT Last;
  const size_t Got = DecodeAll(Decoder, 2048, Last).size();
  // Here the data ran out before the stated length, which is not an end: the result asks for more
  // and the decoder does not count as finished.
  EXPECT_EQ(Last, tQFVorbis_NEED_MORE_DATA);
  EXPECT_GT(Got, 0u);
  EXPECT_FALSE(Decoder.GetFinished());
  std::vector<int16_t> Out(2048);
  int32_t Frames = -1;
  EXPECT_EQ(Decoder.DecodeData(Out.data(), 2048, Frames), tQFVorbis_NEED_MORE_DATA) << "again, without spinning";
  EXPECT_EQ(Frames, 0);
  QFFile_Close(Handle);
}

}  // namespace

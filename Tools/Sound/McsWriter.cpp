// Sample files: the header, each channel's DSP header and frames, the memory
// and streamed layouts; the decode of a channel; the description.
#include "McsWriter.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "AdpcmEncoder.h"
#include "Platform/AXAdpcm.h"
#include "Platform/ByteOrder.h"
#include "QFSnd/NTSndMCSFormat.h"

namespace sndtool {
namespace {

using namespace NTSndMCSFile;

// The voice starts past the first frame's header byte.
constexpr uint32_t INITIAL_NIBBLE_OFFSET = 2;

// Rounds up, so a partly filled last frame counts as a whole one: with 14-sample frames, 15
// samples take 2 frames and 0 samples take none.
size_t FrameCount(size_t Samples) { return (Samples + AX_ADPCM_FRAME_SAMPLES - 1) / AX_ADPCM_FRAME_SAMPLES; }

// Whether the frame at this index of a streamed channel starts a ring.
bool StartsRing(size_t Frame) {
  // Rings are measured from the start of the channel's data, DSP header included, so the first
  // ring holds 96 bytes fewer of frames than the later ones. With 8-byte frames, frame 4,084 sits
  // at 96 + 32,672 = 32,768 and starts the second ring; the next start is 4,096 frames on, at
  // frame 8,180. Frame 0, at offset 96, is not a ring start by this test.
  const size_t Offset = DSP_HEADER_BYTES + Frame * AX_ADPCM_FRAME_BYTES;
  return Offset % STREAM_RING == 0;
}

}  // namespace

// Leaves zeroed room for the DSP header, has the frames appended behind it, and fills the header
// in last, because one of its fields is taken from the encoded frames. Fields not stored here,
// such as the history, stay zero.
std::vector<uint8_t> McsChannelData(const std::vector<int16_t>& Samples, uint32_t Rate, bool bStreamed) {
  const size_t Frames = FrameCount(Samples.size());
  std::vector<uint8_t> Data(DSP_HEADER_BYTES, 0);
  Data.reserve(DSP_HEADER_BYTES + Frames * AX_ADPCM_FRAME_BYTES);
  AdpcmState State;
  // Frames are encoded in runs; a streamed ring's first frame starts a run from zero history.
  size_t First = 0;
  // Frame is the end of a possible run, not its start, so the loop goes up to Frames itself to
  // close the last run. An unstreamed channel is one run; a streamed one of 5,000 8-byte frames is
  // encoded as frames 0 to 4,083 and 4,084 to 4,999. Without samples the loop never runs.
  for (size_t Frame = 1; Frame <= Frames; ++Frame) {
    if (Frame < Frames && !(bStreamed && StartsRing(Frame))) continue;
    const size_t Start = First * AX_ADPCM_FRAME_SAMPLES;
    // The last run stops at the sample count, not at the frame's edge: 20 samples fill 2 frames,
    // but End is 20 and not 28, which keeps the encoder from reading past the samples.
    const size_t End = Frame * AX_ADPCM_FRAME_SAMPLES < Samples.size() ? Frame * AX_ADPCM_FRAME_SAMPLES : Samples.size();
    AdpcmEncode(Samples.data() + Start, End - Start, kAdpcmCoefs, Data, State);
    // The next run must not inherit this one's history, because the decoder's history is zero
    // again where that run begins.
    State = AdpcmState();
    First = Frame;
  }
  // The sample count is the exact one, while the nibble count below covers whole frames with their
  // header bytes: 20 samples give 20 here and 2 * 16 = 32 there.
  ByteOrder_StoreBE32(&Data[DSP_SAMPLES], static_cast<uint32_t>(Samples.size()));
  ByteOrder_StoreBE32(&Data[DSP_NIBBLES], static_cast<uint32_t>(Frames * AX_ADPCM_FRAME_NIBBLES));
  ByteOrder_StoreBE32(&Data[DSP_RATE], Rate);
  ByteOrder_StoreBE32(&Data[DSP_INITIAL_OFFSET], INITIAL_NIBBLE_OFFSET);
  for (uint32_t k = 0; k < DSP_COEF_COUNT; ++k)
    ByteOrder_StoreBE16(&Data[DSP_COEFS + 2 * k], static_cast<uint16_t>(kAdpcmCoefs[k]));
  // The first byte behind the header is the first frame's predictor and scale, so this has to
  // follow the encoding. With no frames Data ends at the header and there is no such byte to read.
  ByteOrder_StoreBE16(&Data[DSP_PRED_SCALE], Frames ? Data[DSP_HEADER_BYTES] : 0);
  return Data;
}

// Mirrors McsChannelData: the coefficients and starting history come from the channel's own
// header, and the frames run to the end of the given bytes. The header's sample count is not
// consulted. Fewer bytes than a DSP header give an empty result.
std::vector<int16_t> McsDecodeChannel(const uint8_t* pChannel, size_t Bytes, bool bStreamed) {
  std::vector<int16_t> Out;
  if (Bytes < DSP_HEADER_BYTES) return Out;
  int16_t Coefs[DSP_COEF_COUNT];
  for (uint32_t k = 0; k < DSP_COEF_COUNT; ++k)
    Coefs[k] = static_cast<int16_t>(ByteOrder_LoadBE16(pChannel + DSP_COEFS + 2 * k));
  AdpcmState State;
  State.m_H1 = static_cast<int16_t>(ByteOrder_LoadBE16(pChannel + DSP_YN1));
  State.m_H2 = static_cast<int16_t>(ByteOrder_LoadBE16(pChannel + DSP_YN2));
  // The division drops an incomplete frame at the end, so decoding stays inside Bytes: 96 + 20
  // bytes hold 2 whole 8-byte frames.
  const size_t Frames = (Bytes - DSP_HEADER_BYTES) / AX_ADPCM_FRAME_BYTES;
  for (size_t Frame = 0; Frame < Frames; ++Frame) {
    if (bStreamed && Frame > 0 && StartsRing(Frame)) State = AdpcmState();
    // Decoding one frame per call lets the history be cleared between any two frames; State
    // carries it across the others.
    AdpcmDecodeFrames(pChannel + DSP_HEADER_BYTES + Frame * AX_ADPCM_FRAME_BYTES, 1, Coefs, Out, State);
  }
  return Out;
}

// Every check comes before rOut is first touched, so a refused call leaves the caller's bytes as
// they were; a successful one replaces them.
bool WriteMcs(const std::vector<std::vector<int16_t>>& Channels, uint32_t Rate, const McsOptions& Options,
              std::vector<uint8_t>& rOut, std::string& rError) {
  const int32_t Count = static_cast<int32_t>(Channels.size());
  if (Rate != MCS_RATE) {
    rError = "the sample rate is " + std::to_string(Rate) + " Hz; sample files are 32,000 Hz";
    return false;
  }
  // This has to come before the loop below, which compares each channel with Channels[0].
  if (Count < 1 || Count > MAX_CHANNELS) {
    rError = "a sample file holds 1 to 6 channels, not " + std::to_string(Count);
    return false;
  }
  for (const std::vector<int16_t>& Channel : Channels)
    if (Channel.size() != Channels[0].size() || Channel.empty()) {
      rError = "the channels must hold the same number of samples, at least one";
      return false;
    }
  std::vector<int32_t> Order = Options.m_Order;
  if (Order.empty())
    for (int32_t c = 0; c < Count; ++c) Order.push_back(c);
  bool Used[MAX_CHANNELS] = {};
  // One entry per channel is required, since the header loop below reads Order[c] for each of
  // them.
  if (static_cast<int32_t>(Order.size()) != Count) {
    rError = "the channel order names " + std::to_string(Order.size()) + " slots for " + std::to_string(Count) +
             " channels";
    return false;
  }
  for (int32_t Slot : Order) {
    // The range test comes first because Slot indexes Used. Gaps are allowed: {0, 5} passes for
    // two channels, {1, 1} fails at its second entry.
    if (Slot < 0 || Slot >= MAX_CHANNELS || Used[Slot]) {
      rError = "the channel order must map the channels onto distinct slots 0 to 5";
      return false;
    }
    Used[Slot] = true;
  }
  if (Options.m_Version != 1 && Options.m_Version != 2) {
    rError = "the header version is 1 or 2";
    return false;
  }
  // The interleaved flag and the step size are written only into a version-2 header, so a
  // version-1 file could not say that it is streamed.
  if (Options.m_bStreamed && Options.m_Version < static_cast<uint32_t>(INTERLEAVED_VERSION)) {
    rError = "a streamed file needs the version-2 header";
    return false;
  }
  std::vector<std::vector<uint8_t>> Data;
  for (const std::vector<int16_t>& Channel : Channels) Data.push_back(McsChannelData(Channel, Rate, Options.m_bStreamed));
  // The channels hold equally many samples, so they encode to equally many bytes and the first
  // one's size serves for all.
  const uint32_t Size = static_cast<uint32_t>(Data[0].size());
  // Size includes the 96-byte DSP header, so with 14-sample, 8-byte frames the limit is reached at
  // 4,084 frames, that is from 57,163 samples on.
  if (Options.m_bStreamed && Size < STREAM_RING) {
    rError = "a streamed file needs at least two packets (32,768 bytes) per channel; this one has " +
             std::to_string(Size) + ": make it an in-memory effect";
    return false;
  }
  // Zeroes the whole header first: the loop points and the offset are not set below and stay 0, as
  // do the order and size entries past Count.
  rOut.assign(HEADER_BYTES, 0);
  for (int i = 0; i < 4; ++i) rOut[MAGIC + i] = MAGIC_BYTES[i];
  // The file header is little-endian, unlike the big-endian DSP headers inside the channel data.
  ByteOrder_StoreLE32(&rOut[VERSION], Options.m_Version);
  ByteOrder_StoreLE32(&rOut[FORMAT], 0);
  ByteOrder_StoreLE32(&rOut[CHANNELS], static_cast<uint32_t>(Count));
  for (int32_t c = 0; c < Count; ++c) ByteOrder_StoreLE32(&rOut[CHANNEL_ORDER + 4 * c], static_cast<uint32_t>(Order[c]));
  // The size table's place depends on the version, so it is settled here before the sizes are
  // stored.
  uint32_t Sizes = SIZES_V1;
  if (Options.m_Version >= static_cast<uint32_t>(INTERLEAVED_VERSION)) {
    ByteOrder_StoreLE32(&rOut[INTERLEAVED], Options.m_bStreamed ? 1 : 0);
    ByteOrder_StoreLE32(&rOut[CHUNK_SIZE], Options.m_bStreamed ? STREAM_STEP : 0);
    Sizes = SIZES_V2;
  }
  for (int32_t c = 0; c < Count; ++c) ByteOrder_StoreLE32(&rOut[Sizes + 4 * c], Size);
  // In memory layout the channels stand back to back, so a reader finds each one by adding up the
  // sizes before it, as DescribeMcs does.
  if (!Options.m_bStreamed) {
    for (const std::vector<uint8_t>& Channel : Data) rOut.insert(rOut.end(), Channel.begin(), Channel.end());
    return true;
  }
  // Whole steps of every channel in turn, then each channel's remainder.
  const uint32_t Steps = Size / STREAM_STEP;
  for (uint32_t Step = 0; Step < Steps; ++Step)
    for (const std::vector<uint8_t>& Channel : Data)
      rOut.insert(rOut.end(), Channel.begin() + Step * STREAM_STEP, Channel.begin() + (Step + 1) * STREAM_STEP);
  // With a Size of 40,000 the two whole steps cover 32,768 bytes, and the remaining 7,232 of each
  // channel follow here. An exact multiple of the step adds nothing.
  for (const std::vector<uint8_t>& Channel : Data) rOut.insert(rOut.end(), Channel.begin() + Steps * STREAM_STEP, Channel.end());
  return true;
}

// Gathers the text in Out and hands it over only at the end, so rText is untouched when the file
// is refused.
bool DescribeMcs(const std::vector<uint8_t>& Bytes, std::string& rText, std::string& rError) {
  // The size is tested first; the magic comparison and every Word call below rely on the header
  // being complete.
  if (Bytes.size() < HEADER_BYTES || std::equal(MAGIC_BYTES, MAGIC_BYTES + 4, Bytes.begin()) == false) {
    rError = "not a sample file (\"MCS0\" and a 128-byte header)";
    return false;
  }
  auto Word = [&](uint32_t At) { return static_cast<int32_t>(ByteOrder_LoadLE32(&Bytes[At])); };
  const int32_t Version = Word(VERSION);
  const int32_t Count = Word(CHANNELS);
  std::ostringstream Out;
  Out << "MCS0 version " << Version << " format " << Word(FORMAT) << " channels " << Count << "\n";
  Out << "loop " << Word(LOOP_START) << " " << Word(LOOP_END) << " offset " << Word(OFFSET) << "\n";
  Out << "order";
  for (int32_t c = 0; c < MAX_CHANNELS; ++c) Out << " " << Word(CHANNEL_ORDER + 4 * c);
  Out << "\n";
  // Both fields belong to the version-2 header, so for an older file they are given as 0 instead
  // of being read.
  const bool bV2 = Version >= INTERLEAVED_VERSION;
  const int32_t Interleaved = bV2 ? Word(INTERLEAVED) : 0;
  const int32_t Step = bV2 ? Word(CHUNK_SIZE) : 0;
  Out << "interleaved " << Interleaved << " step " << Step << "\n";
  // Count bounds the reads of the size table below, so a bad one has to stop here.
  if (Count < 1 || Count > MAX_CHANNELS) {
    rError = "the channel count " + std::to_string(Count) + " is not 1 to 6";
    return false;
  }
  const uint32_t Sizes = bV2 ? SIZES_V2 : SIZES_V1;
  // Start is the running position for the memory layout. It has 64 bits, so adding up sizes taken
  // from the file cannot wrap it back to a small offset.
  uint64_t Start = HEADER_BYTES;
  // Two back-to-back channels of 1,000 bytes are looked for at 128 and 1,128; interleaved with a
  // step of 16,384 they are looked for at 128 and 16,512.
  for (int32_t c = 0; c < Count; ++c) {
    const int32_t Size = Word(Sizes + 4 * c);
    // A streamed file's channel c begins at its share of the first step.
    const uint64_t At = Interleaved ? HEADER_BYTES + uint64_t(c) * static_cast<uint32_t>(Step) : Start;
    Out << "channel " << c << " size " << Size;
    // Only the DSP header has to lie within the file. A file cut off among its frames is still
    // described, with the sizes it states.
    if (At + DSP_HEADER_BYTES <= Bytes.size()) {
      const uint8_t* p = &Bytes[At];
      char Line[160];
      std::snprintf(Line, sizeof(Line), " samples %u nibbles %u rate %u offset %u predscale 0x%02X history %d %d",
                    ByteOrder_LoadBE32(p + DSP_SAMPLES), ByteOrder_LoadBE32(p + DSP_NIBBLES),
                    ByteOrder_LoadBE32(p + DSP_RATE), ByteOrder_LoadBE32(p + DSP_INITIAL_OFFSET),
                    ByteOrder_LoadBE16(p + DSP_PRED_SCALE), static_cast<int16_t>(ByteOrder_LoadBE16(p + DSP_YN1)),
                    static_cast<int16_t>(ByteOrder_LoadBE16(p + DSP_YN2)));
      Out << Line;
    } else {
      Out << " (its DSP header lies beyond the file)";
    }
    Out << "\n";
    Start += static_cast<uint32_t>(Size);
  }
  rText = Out.str();
  return true;
}

// The phase is worked out afresh from i, so no rounding error builds up over a long tone.
// Amplitude has to stay within 32,767, as the rounded value is cast and not clamped. At 1,000 Hz
// and a Rate of 32,000 a period is 32 samples and sample 8 is the peak.
std::vector<int16_t> SineTone(double Frequency, double Amplitude, size_t Count, uint32_t Rate) {
  std::vector<int16_t> Out(Count);
  for (size_t i = 0; i < Count; ++i)
    Out[i] = static_cast<int16_t>(std::lround(Amplitude * std::sin(2.0 * M_PI * Frequency * double(i) / Rate)));
  return Out;
}

std::vector<uint8_t> WriteWav(const std::vector<int16_t>& Interleaved, uint32_t Channels, uint32_t Rate) {
  const uint32_t DataBytes = static_cast<uint32_t>(Interleaved.size() * 2);
  std::vector<uint8_t> Out(44 + DataBytes);
  auto Tag = [&](size_t At, const char* pTag) { std::copy(pTag, pTag + 4, Out.begin() + static_cast<ptrdiff_t>(At)); };
  Tag(0, "RIFF");
  // The RIFF size leaves out its own tag and size field: 100 samples make 200 data bytes, 236 here
  // and a file of 244.
  ByteOrder_StoreLE32(&Out[4], 36 + DataBytes);
  Tag(8, "WAVE");
  Tag(12, "fmt ");
  ByteOrder_StoreLE32(&Out[16], 16);
  ByteOrder_StoreLE16(&Out[20], 1);  // PCM
  ByteOrder_StoreLE16(&Out[22], static_cast<uint16_t>(Channels));
  ByteOrder_StoreLE32(&Out[24], Rate);
  // Bytes per second, 128,000 for stereo at 32,000 Hz; the block size below is one sample of each
  // channel, 4 bytes for stereo.
  ByteOrder_StoreLE32(&Out[28], Rate * Channels * 2);
  ByteOrder_StoreLE16(&Out[32], static_cast<uint16_t>(Channels * 2));
  ByteOrder_StoreLE16(&Out[34], 16);
  Tag(36, "data");
  ByteOrder_StoreLE32(&Out[40], DataBytes);
  for (size_t i = 0; i < Interleaved.size(); ++i) ByteOrder_StoreLE16(&Out[44 + 2 * i], static_cast<uint16_t>(Interleaved[i]));
  return Out;
}

}  // namespace sndtool

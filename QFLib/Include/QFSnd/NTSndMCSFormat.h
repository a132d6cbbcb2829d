// The sample file ("MCS0"), as the sample module reads it and the sound tool
// writes it.
//
//   header (128 bytes, 32-bit little-endian words) | channel data
//
// Each channel's data is a 96-byte DSP ADPCM header (big-endian fields)
// followed by 8-byte ADPCM frames ("Platform/AXAdpcm.h").  In the memory
// layout the channels follow one another; in the streamed layout they are
// interleaved in steps of STREAM_STEP bytes, and the final step of a file,
// shorter than channels × STREAM_STEP, holds each channel's remainder as
// equal pieces one after another.
#pragma once

#include <cstdint>

namespace NTSndMCSFile {

constexpr uint8_t MAGIC_BYTES[4] = {'M', 'C', 'S', '0'};
constexpr uint32_t HEADER_BYTES = 128;
constexpr int32_t MAX_CHANNELS = 6;
// Header words (byte offsets).
constexpr uint32_t MAGIC = 0, VERSION = 4, FORMAT = 8, CHANNELS = 12, LOOP_START = 16, LOOP_END = 20, OFFSET = 24,
                   CHANNEL_ORDER = 28, INTERLEAVED = 52, CHUNK_SIZE = 56;
// The channel sizes follow the interleave words from version 2 on, the
// channel order before.
constexpr uint32_t SIZES_V1 = 52, SIZES_V2 = 60;
constexpr int32_t INTERLEAVED_VERSION = 2;
static_assert(CHANNEL_ORDER + 4 * MAX_CHANNELS == INTERLEAVED && SIZES_V1 == INTERLEAVED, "the order's six words");
static_assert(SIZES_V2 + 4 * MAX_CHANNELS <= HEADER_BYTES, "the sizes fit the header");

// Streaming: bytes of one channel per interleave step, a channel's ring (two
// steps), the packet slots of a handle's cache.
constexpr uint32_t STREAM_STEP = 16384;
constexpr uint32_t STREAM_RING = 2 * STREAM_STEP;
constexpr uint32_t STREAM_PACKETS = 8;

// The DSP ADPCM header of each channel (byte offsets, big-endian).
constexpr uint32_t DSP_HEADER_BYTES = 96;
constexpr uint32_t DSP_SAMPLES = 0, DSP_NIBBLES = 4, DSP_RATE = 8, DSP_INITIAL_OFFSET = 24, DSP_COEFS = 28,
                   DSP_PRED_SCALE = 62, DSP_YN1 = 64, DSP_YN2 = 66;
constexpr uint32_t DSP_COEF_COUNT = 16;
static_assert(DSP_COEFS + 2 * DSP_COEF_COUNT + 2 == DSP_PRED_SCALE, "the coefficients end where the predictor starts");
static_assert(DSP_YN2 + 2 <= DSP_HEADER_BYTES, "the history fits the header");
// A channel holds its header and at least one frame.
constexpr uint32_t MIN_CHANNEL_BYTES = DSP_HEADER_BYTES + 8;

}  // namespace NTSndMCSFile

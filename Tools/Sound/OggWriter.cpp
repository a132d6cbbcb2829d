// The library's encoder and file reader, over memory.
#include "OggWriter.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace sndtool {
namespace {

// The serial number of every stream written ('OZVB').
constexpr int SERIAL = 0x4F5A5642;
// Frames handed to the encoder at a time.
constexpr int BLOCK_FRAMES = 1024;

// The page points into memory that the ogg stream owns and reuses, so its bytes are copied out
// before the next call on the stream.
void AppendPage(std::vector<uint8_t>& rOut, const ogg_page& Page) {
  rOut.insert(rOut.end(), Page.header, Page.header + Page.header_len);
  rOut.insert(rOut.end(), Page.body, Page.body + Page.body_len);
}

// The file reader's source: a block in memory.
struct MemorySource {
  // Borrowed, so the vector must outlive the reader. Read clamps and Seek refuses, which keeps
  // m_Position from passing the vector's size.
  const std::vector<uint8_t>* m_pBytes;
  size_t m_Position;
};

// Follows fread: the result counts whole items, and 0 at the end of the block tells the library
// that the file is over. The check on Size avoids a division by zero.
size_t Read(void* pDest, size_t Size, size_t Count, void* pSource) {
  MemorySource& r = *static_cast<MemorySource*>(pSource);
  const size_t Left = r.m_pBytes->size() - r.m_Position;
  size_t Bytes = Size * Count;
  if (Bytes > Left) Bytes = Left;
  std::memcpy(pDest, r.m_pBytes->data() + r.m_Position, Bytes);
  r.m_Position += Bytes;
  return Size ? Bytes / Size : 0;
}

// Follows fseek: 0 for success, -1 with the position unchanged for a target outside the block. The
// position just past the last byte is allowed, because the library seeks to the end to learn the
// file's length. A Whence other than SEEK_SET and SEEK_CUR counts from the end.
int Seek(void* pSource, ogg_int64_t Offset, int Whence) {
  MemorySource& r = *static_cast<MemorySource*>(pSource);
  ogg_int64_t Base = Whence == SEEK_SET ? 0 : (Whence == SEEK_CUR ? ogg_int64_t(r.m_Position) : ogg_int64_t(r.m_pBytes->size()));
  const ogg_int64_t Target = Base + Offset;
  if (Target < 0 || Target > ogg_int64_t(r.m_pBytes->size())) return -1;
  r.m_Position = static_cast<size_t>(Target);
  return 0;
}

long Tell(void* pSource) { return static_cast<long>(static_cast<MemorySource*>(pSource)->m_Position); }

}  // namespace

// Samples pass from the analysis buffer to blocks, from blocks to packets and from packets to
// pages, which are appended to rOut. rOut is cleared first, so a refusal leaves it empty.
bool WriteOgg(const std::vector<int16_t>& Interleaved, uint32_t Channels, uint32_t Rate, float Quality,
              std::vector<uint8_t>& rOut, std::string& rError) {
  rOut.clear();
  if (Channels < 1 || Channels > 255 || Rate < 1) {
    rError = "an Ogg Vorbis stream has 1 to 255 channels and a rate";
    return false;
  }
  vorbis_info Info;
  vorbis_info_init(&Info);
  if (vorbis_encode_init_vbr(&Info, static_cast<long>(Channels), static_cast<long>(Rate), Quality) != 0) {
    // Info is the only library object set up so far, so it alone is cleared on this way out.
    vorbis_info_clear(&Info);
    rError = "the encoder refuses " + std::to_string(Channels) + " channels at " + std::to_string(Rate) + " Hz";
    return false;
  }
  vorbis_comment Comment;
  vorbis_comment_init(&Comment);
  vorbis_comment_add_tag(&Comment, "ENCODER", "sndtool");
  vorbis_dsp_state Dsp;
  vorbis_block Block;
  vorbis_analysis_init(&Dsp, &Info);
  vorbis_block_init(&Dsp, &Block);
  ogg_stream_state Stream;
  ogg_stream_init(&Stream, SERIAL);
  ogg_packet Header, CommentPacket, Setup;
  vorbis_analysis_headerout(&Dsp, &Comment, &Header, &CommentPacket, &Setup);
  // A Vorbis decoder needs these three packets first and in this order: identification, comments,
  // setup.
  ogg_stream_packetin(&Stream, &Header);
  ogg_stream_packetin(&Stream, &CommentPacket);
  ogg_stream_packetin(&Stream, &Setup);
  ogg_page Page;
  // The headers end on a page of their own.
  while (ogg_stream_flush(&Stream, &Page)) AppendPage(rOut, Page);
  // Samples that do not fill a last frame are dropped: 5 stereo samples give 2 frames.
  const size_t Frames = Interleaved.size() / Channels;
  size_t Done = 0;
  bool bEnd = false;
  // The loop ends when the page marked as the stream's last has been written, not when the input
  // runs out, since the encoder still holds samples then. Empty input goes straight to the end
  // mark.
  while (!bEnd) {
    if (Done < Frames) {
      const size_t Count = Frames - Done < size_t(BLOCK_FRAMES) ? Frames - Done : size_t(BLOCK_FRAMES);
      float** ppBuffer = vorbis_analysis_buffer(&Dsp, static_cast<int>(Count));
      // The encoder wants one float array per channel, so the samples are separated here and
      // scaled: -32,768 becomes -1.0.
      for (size_t f = 0; f < Count; ++f)
        for (uint32_t c = 0; c < Channels; ++c) ppBuffer[c][f] = Interleaved[(Done + f) * Channels + c] / 32768.0f;
      vorbis_analysis_wrote(&Dsp, static_cast<int>(Count));
      Done += Count;
    } else {
      vorbis_analysis_wrote(&Dsp, 0);  // the end
    }
    // The encoder releases a block only once it has enough samples, so one round of input may
    // yield none or several.
    while (vorbis_analysis_blockout(&Dsp, &Block) == 1) {
      vorbis_analysis(&Block, nullptr);
      vorbis_bitrate_addblock(&Block);
      ogg_packet Packet;
      while (vorbis_bitrate_flushpacket(&Dsp, &Packet)) {
        ogg_stream_packetin(&Stream, &Packet);
        // Gives out pages only as they fill up, except that the stream's last packet forces out
        // what is left.
        while (ogg_stream_pageout(&Stream, &Page)) {
          AppendPage(rOut, Page);
          if (ogg_page_eos(&Page)) bEnd = true;
        }
      }
    }
  }
  // Cleared in the reverse order of setup, because the block refers to the analysis state and that
  // to Info.
  ogg_stream_clear(&Stream);
  vorbis_block_clear(&Block);
  vorbis_dsp_clear(&Dsp);
  vorbis_comment_clear(&Comment);
  vorbis_info_clear(&Info);
  return true;
}

namespace {

// Opens the file reader over the bytes and hands each piece it decodes to
// Take (floats when bFloat, else 16-bit samples in host order).
template <class tTake>
bool ReadOgg(const std::vector<uint8_t>& Bytes, bool bFloat, uint32_t& rChannels, uint32_t& rRate, tTake&& Take) {
  MemorySource Source{&Bytes, 0};
  // There is no close callback: the bytes belong to the caller, and ov_clear frees only the
  // reader's own memory.
  const ov_callbacks Callbacks = {Read, Seek, nullptr, Tell};
  OggVorbis_File File;
  if (ov_open_callbacks(&Source, &File, nullptr, 0, Callbacks) != 0) return false;
  const vorbis_info* pInfo = ov_info(&File, -1);
  rChannels = static_cast<uint32_t>(pInfo->channels);
  rRate = static_cast<uint32_t>(pInfo->rate);
  int Section = 0;
  char Buffer[16384];
  for (;;) {
    float** ppPcm = nullptr;
    // The two calls count differently: ov_read_float returns frames, ov_read returns bytes. Each
    // Take has to convert accordingly.
    const long Got = bFloat ? ov_read_float(&File, &ppPcm, 4096, &Section)
                            : ov_read(&File, Buffer, sizeof(Buffer), 0, 2, 1, &Section);
    // A hole is a gap in the data, after which decoding can go on. Zero is the end; other negative
    // results end the loop too, and what was decoded until then is kept.
    if (Got == OV_HOLE) continue;
    if (Got <= 0) break;
    Take(ppPcm, reinterpret_cast<const int16_t*>(Buffer), Got);
  }
  ov_clear(&File);
  return true;
}

}  // namespace

bool DecodeOggShort(const std::vector<uint8_t>& Bytes, std::vector<int16_t>& rInterleaved, uint32_t& rChannels,
                    uint32_t& rRate) {
  rInterleaved.clear();
  // Room for what a typical file holds, so that the reader's time is the decoding's.
  rInterleaved.reserve(Bytes.size() * 8);
  return ReadOgg(Bytes, false, rChannels, rRate, [&](float**, const int16_t* pSamples, long Got) {
    // Got is in bytes here, so 4,096 of them are 2,048 samples over all channels.
    rInterleaved.insert(rInterleaved.end(), pSamples, pSamples + Got / 2);
  });
}

bool DecodeOggFloat(const std::vector<uint8_t>& Bytes, std::vector<float>& rInterleaved, uint32_t& rChannels,
                    uint32_t& rRate) {
  rInterleaved.clear();
  // ReadOgg sets rChannels before its first call of Take, so the lambda, which holds it by
  // reference, sees the file's own count.
  return ReadOgg(Bytes, true, rChannels, rRate, [&](float** ppPcm, const int16_t*, long Got) {
    for (long f = 0; f < Got; ++f)
      for (uint32_t c = 0; c < rChannels; ++c) rInterleaved.push_back(ppPcm[c][f]);
  });
}

}  // namespace sndtool

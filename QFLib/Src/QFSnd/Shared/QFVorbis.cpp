// The Ogg Vorbis decoder's glue: feeding, the three header packets, the
// float-to-16-bit conversion and the end of the stream.
#include "QFSnd/QFVorbis.h"

#include <cmath>
#include <cstring>

#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "XQMem/XQMem.h"

namespace {
// Turns Ogg Vorbis data from memory or an open file into interleaved 16-bit frames. Initialise
// resets the decoder and lets Start set up the library and read the headers; after that DecodeData
// alternates between ProcessDecode, which drains what the library already holds, and
// CopyChunkToBuffer, which feeds it more bytes. Data moves from chunk to page to packet to float
// samples, and an earlier stage is asked again once the later one has run dry. The end mark, the
// packet-remains flag and the short-read flag decide whether DecodeData goes on, waits or
// finishes.
constexpr const char* FILE_NAME = "QFVorbis.cpp";
// The three header packets: identification, comment, setup.
constexpr int32_t FURTHER_HEADERS = 2;
}  // namespace

tQFVorbis::tQFVorbis() {
  std::memset(&m_OggSyncState, 0, sizeof(m_OggSyncState));
  std::memset(&m_OggStreamState, 0, sizeof(m_OggStreamState));
  std::memset(&m_OggPage, 0, sizeof(m_OggPage));
  std::memset(&m_OggPacket, 0, sizeof(m_OggPacket));
  std::memset(&m_VorbisInfo, 0, sizeof(m_VorbisInfo));
  std::memset(&m_VorbisComment, 0, sizeof(m_VorbisComment));
  std::memset(&m_VorbisDSPState, 0, sizeof(m_VorbisDSPState));
  std::memset(&m_VorbisBlock, 0, sizeof(m_VorbisBlock));
}

tQFVorbis::~tQFVorbis() {
  Reset();
  Release();
}

// Takes the library's records down in the reverse of the order in which Start builds them, because
// the block refers to the DSP state and that to the stream's info. The flags are set right after
// their set-up calls, so a Start that failed halfway is cleared as far as it got. The conversion
// buffer stays for the next stream.
void tQFVorbis::Reset() {
  if (m_bBlockInit) vorbis_block_clear(&m_VorbisBlock);
  if (m_bDSPInit) vorbis_dsp_clear(&m_VorbisDSPState);
  if (m_bStreamInit) ogg_stream_clear(&m_OggStreamState);
  if (m_bInfoInit) {
    vorbis_comment_clear(&m_VorbisComment);
    vorbis_info_clear(&m_VorbisInfo);
  }
  if (m_bSyncInit) ogg_sync_clear(&m_OggSyncState);
  m_bBlockInit = m_bDSPInit = m_bStreamInit = m_bInfoInit = m_bSyncInit = false;
  m_bValid = false;
  m_bStreamFinished = false;
  m_bEOSMarker = false;
  m_bPacketStillRemains = false;
  m_pSourceBuffer = nullptr;
  m_pDestination = nullptr;
  m_iDataOffset = 0;
  m_iDataLength = 0;
  m_bFileStream = false;
  m_pFile = 0;
  m_iSampleRate = 0;
  m_iConvSize = 0;
  m_bAppendedData = false;
  m_bReadFellShort = false;
}

void tQFVorbis::ClaimBufferSpace() {
  if (m_ConvBuffer) return;
  m_ConvBuffer = static_cast<int16_t*>(
      tXQMem::Claim(CONV_BUFFER_BYTES, XQMEM_NORMAL | XQMem_Align(32), __LINE__, FILE_NAME));
}

void tQFVorbis::Release() {
  if (m_ConvBuffer) tXQMem::Release(m_ConvBuffer);
  m_ConvBuffer = nullptr;
}

bool tQFVorbis::Fail(const char* pWhat) {
  QFFAILF("OGG: %s", pWhat);
  m_bValid = false;
  return false;
}

// The source is borrowed: CopyChunkToBuffer goes on reading from it during decoding, so it must
// stay in place until the decoder is reset or gets another block.
bool tQFVorbis::Initialise(void* pSourceBuffer, uint32_t iDataLength) {
  Reset();
  m_pSourceBuffer = static_cast<const uint8_t*>(pSourceBuffer);
  // A length the source cannot have is fed as far as a 32-bit count goes.
  m_iDataLength = pSourceBuffer && iDataLength <= INT32_MAX ? static_cast<int32_t>(iDataLength) : 0;
  return Start();
}

// The handle stays the caller's, as nothing here closes it. The length is compared with the file's
// absolute position, so it marks an end position in the file, not a count from where the handle
// stands now.
bool tQFVorbis::Initialise(uint32_t FileHandle, uint32_t iDataLength) {
  Reset();
  m_bFileStream = true;
  m_pFile = FileHandle;
  m_iDataLength = iDataLength <= INT32_MAX ? static_cast<int32_t>(iDataLength) : INT32_MAX;
  return Start();
}

// Feeds at most one chunk to the library; a negative size picks the default for the source. The
// size is cut to what is left, so with 100 bytes left a larger request feeds 100, and with none
// left the call changes nothing in the library.
void tQFVorbis::CopyChunkToBuffer(int32_t iChunkSize) {
  if (m_bFileStream) {
    const int32_t Position = QFFile_GetCurrentPtr(m_pFile);
    // A handle that names no open file has nothing left to read.
    m_iDataOffset = Position >= 0 ? Position : m_iDataLength;
    if (iChunkSize < 0) iChunkSize = FILE_CHUNK;
  } else if (iChunkSize < 0) {
    iChunkSize = MEMORY_CHUNK;
  }
  const int32_t Left = m_iDataLength - m_iDataOffset;
  if (iChunkSize > Left) iChunkSize = Left;
  if (iChunkSize < 1) return;
  char* pBuffer = ogg_sync_buffer(&m_OggSyncState, iChunkSize);
  if (!pBuffer) {
    m_bReadFellShort = true;
    return;
  }
  int32_t Got = iChunkSize;
  if (m_bFileStream) {
    Got = QFFile_ReadBytes(m_pFile, pBuffer, iChunkSize);
    if (Got < 0) Got = 0;
    m_bReadFellShort = Got < iChunkSize;
  } else {
    std::memcpy(pBuffer, m_pSourceBuffer + m_iDataOffset, static_cast<size_t>(iChunkSize));
    m_bReadFellShort = false;
  }
  // Only the bytes really read are counted and reported, so a short read leaves no stale bytes in
  // the library's buffer and the next chunk follows on directly.
  m_iDataOffset += Got;
  ogg_sync_wrote(&m_OggSyncState, Got);
}

bool tQFVorbis::Start() {
  ogg_sync_init(&m_OggSyncState);
  m_bSyncInit = true;
  CopyChunkToBuffer(MEMORY_CHUNK);
  // The first page must be complete within the first chunk and start at its first byte, otherwise
  // the library does not return 1 here.
  if (ogg_sync_pageout(&m_OggSyncState, &m_OggPage) != 1) return Fail("no first page: the data is not an Ogg stream");
  ogg_stream_init(&m_OggStreamState, ogg_page_serialno(&m_OggPage));
  m_bStreamInit = true;
  vorbis_info_init(&m_VorbisInfo);
  vorbis_comment_init(&m_VorbisComment);
  m_bInfoInit = true;
  if (ogg_stream_pagein(&m_OggStreamState, &m_OggPage) < 0) return Fail("the first page is refused");
  if (ogg_page_eos(&m_OggPage)) m_bEOSMarker = true;
  if (ogg_stream_packetout(&m_OggStreamState, &m_OggPacket) != 1) return Fail("the first page holds no packet");
  if (vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &m_OggPacket) < 0)
    return Fail("the first packet is not a Vorbis identification header");
  int32_t Headers = 0;
  // Waiting packets are taken first, then pages, and new data is fed last, because a single page
  // may carry both headers and a header may span several pages.
  while (Headers < FURTHER_HEADERS) {
    const int Packet = ogg_stream_packetout(&m_OggStreamState, &m_OggPacket);
    if (Packet < 0) return Fail("a header packet is damaged");
    if (Packet == 1) {
      if (vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &m_OggPacket) < 0)
        return Fail("a comment or setup header is refused");
      ++Headers;
      continue;
    }
    const int Page = ogg_sync_pageout(&m_OggSyncState, &m_OggPage);
    if (Page < 0) continue;  // bytes skipped: look again
    if (Page == 1) {
      // A page of another logical stream is refused by its serial number, and its end mark must
      // not end this one.
      if (ogg_stream_pagein(&m_OggStreamState, &m_OggPage) == 0 && ogg_page_eos(&m_OggPage)) m_bEOSMarker = true;
      continue;
    }
    // No page ready: more data, while there is some.
    if (m_iDataOffset >= m_iDataLength || m_bReadFellShort) return Fail("the data ends before the headers do");
    CopyChunkToBuffer(MEMORY_CHUNK);
  }
  m_iSampleRate = m_VorbisInfo.rate;
  // Frames per conversion pass: a buffer of 4096 bytes, for example, would hold 4096 / 2 / 2 =
  // 1024 stereo frames.
  m_iConvSize = (CONV_BUFFER_BYTES / m_VorbisInfo.channels) / 2;
  // A decoder the library could not set up must never decode.
  if (vorbis_synthesis_init(&m_VorbisDSPState, &m_VorbisInfo) != 0) return Fail("the library refuses the stream");
  m_bDSPInit = true;
  vorbis_block_init(&m_VorbisDSPState, &m_VorbisBlock);
  m_bBlockInit = true;
  m_bPacketStillRemains = false;
  m_bValid = true;
  return true;
}

void tQFVorbis::UpdateEndState() {
  // The end mark comes with the last page, whose packets all still play: the
  // stream ends once none of them is left.
  m_bStreamFinished = m_bEOSMarker && !m_bPacketStillRemains;
}

// Moves one page into the stream. False means that the buffered bytes hold no complete page and
// more must be fed.
bool tQFVorbis::NextPage() {
  for (;;) {
    const int Page = ogg_sync_pageout(&m_OggSyncState, &m_OggPage);
    if (Page == 0) return false;
    if (Page < 0) continue;
    if (ogg_stream_pagein(&m_OggStreamState, &m_OggPage) < 0) continue;  // damaged or foreign: skipped
    if (ogg_page_eos(&m_OggPage)) m_bEOSMarker = true;
    return true;
  }
}

// True also after a packet that the library could not synthesise: it adds no samples, and the
// caller simply asks for the next one. The end state is settled here, once no packet is left.
bool tQFVorbis::NextPacket() {
  for (;;) {
    const int Packet = ogg_stream_packetout(&m_OggStreamState, &m_OggPacket);
    if (Packet == 0) {
      UpdateEndState();
      return false;
    }
    if (Packet < 0) continue;  // a gap in the data: skipped
    if (vorbis_synthesis(&m_VorbisBlock, &m_OggPacket) == 0) vorbis_synthesis_blockin(&m_VorbisDSPState, &m_VorbisBlock);
    return true;
  }
}

// Decodes from what is already buffered and returns the frames written, one frame being a sample
// for each channel. A negative request means no limit. It feeds no data itself, so fewer frames
// than asked for tell DecodeData to do so.
int32_t tQFVorbis::ProcessDecode(int32_t nSamplesNeeded) {
  const int32_t Channels = m_VorbisInfo.channels;
  int32_t Written = 0;
  while (!m_bStreamFinished) {
    if (!m_bPacketStillRemains && !NextPacket()) {
      if (m_bStreamFinished || !NextPage()) break;
      continue;
    }
    float** ppPcm = nullptr;
    int Available;
    while ((Available = vorbis_synthesis_pcmout(&m_VorbisDSPState, &ppPcm)) > 0) {
      const int32_t Count = Available < m_iConvSize ? Available : m_iConvSize;
      for (int32_t c = 0; c < Channels; ++c) {
        const float* pChannel = ppPcm[c];
        int16_t* pOut = m_ConvBuffer + c;
        // Interleaves the channels: in stereo, frame 3 of channel 1 lands at index 1 + 3 * 2 = 7.
        for (int32_t Frame = 0; Frame < Count; ++Frame) pOut[Frame * Channels] = ConvertSample(pChannel[Frame]);
      }
      if (nSamplesNeeded >= 0 && Written + Count >= nSamplesNeeded) {
        // The request is complete: the packet's other frames wait for the next one.
        const int32_t Missing = nSamplesNeeded - Written;
        std::memcpy(m_pDestination, m_ConvBuffer, static_cast<size_t>(Missing * Channels) * sizeof(int16_t));
        m_pDestination += Missing * Channels;
        // Reports only the frames handed out as read. With 900 of 1000 written and 256 ready, 100
        // are consumed and the other 156 are converted again on the next call.
        vorbis_synthesis_read(&m_VorbisDSPState, Missing);
        m_bPacketStillRemains = true;
        return nSamplesNeeded;
      }
      std::memcpy(m_pDestination, m_ConvBuffer, static_cast<size_t>(Count * Channels) * sizeof(int16_t));
      m_pDestination += Count * Channels;
      vorbis_synthesis_read(&m_VorbisDSPState, Count);
      Written += Count;
    }
    m_bPacketStillRemains = false;
  }
  return Written;
}

// The destination must hold the requested frames times the channel count; a negative request
// decodes to the end of the data, so the buffer must then hold all of it.
tQFVorbis_RESULT tQFVorbis::DecodeData(void* pDestBuffer, int32_t nSamplesNeeded, int32_t& iSamplesDecoded) {
  iSamplesDecoded = 0;
  // Nothing decodes through records the library never set up.
  if (!m_bValid) return tQFVorbis_STREAM_ENDED;
  ClaimBufferSpace();
  if (!m_ConvBuffer || !pDestBuffer) return tQFVorbis_NEED_MORE_DATA;
  m_pDestination = static_cast<int16_t*>(pDestBuffer);
  int32_t Total = 0;
  while (!m_bStreamFinished) {
    const int32_t Got = ProcessDecode(nSamplesNeeded < 0 ? -1 : nSamplesNeeded - Total);
    Total += Got;
    if (nSamplesNeeded >= 0 && Total >= nSamplesNeeded) {
      iSamplesDecoded = nSamplesNeeded;
      return tQFVorbis_SUCCESS;
    }
    if (m_bStreamFinished || Got > 0 || m_bPacketStillRemains) {
      if (m_bStreamFinished) break;
    } else if (m_iDataOffset >= m_iDataLength) {
      // The data ran out without an end mark. The mark's flag stays false, which lets AppendData
      // reopen the stream.
      m_bStreamFinished = true;
      break;
    } else if (m_bReadFellShort) {
      // The file gave less than it holds: the next request reads again.
      m_bReadFellShort = false;
      iSamplesDecoded = Total;
      return tQFVorbis_NEED_MORE_DATA;
    }
    // Also reached after a round that gave frames. If the source is used up, nothing is fed, the
    // next round gives none and the stream ends.
    CopyChunkToBuffer(-1);
  }
  iSamplesDecoded = Total;
  return tQFVorbis_STREAM_ENDED;
}

void tQFVorbis::AppendData(void* pAppendedData, uint32_t iNewLength) {
  QFASSERT(!m_bFileStream, "OGG: data appended to a decoder that reads a file");
  if (m_bFileStream) return;
  // The new block must repeat the bytes already fed, because the offset carries on in it: with
  // 4096 fed and a new length of 6000, bytes 4096 to 5999 come next.
  m_pSourceBuffer = static_cast<const uint8_t*>(pAppendedData);
  const int32_t Length = pAppendedData && iNewLength <= INT32_MAX ? static_cast<int32_t>(iNewLength) : 0;
  // What was fed stays fed: a shorter length only ends the feeding.
  m_iDataLength = Length > m_iDataOffset ? Length : m_iDataOffset;
  m_bAppendedData = true;
  // A stream that ran out of data before its end mark goes on with the new data.
  if (m_bStreamFinished && !m_bEOSMarker && m_bValid) m_bStreamFinished = false;
}

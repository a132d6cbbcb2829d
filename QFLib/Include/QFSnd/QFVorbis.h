// The Ogg Vorbis decoder: an Ogg Vorbis stream, in memory or read from an open
// file, turned into interleaved signed 16-bit samples by libvorbis over
// libogg.
//
//   tQFVorbis Decoder;
//   if (Decoder.Initialise(pData, Size)) {              // or Initialise(FileHandle, FileSize)
//     int16_t Frames[2048 * 2];
//     int32_t Got = 0;
//     while (Decoder.DecodeData(Frames, 2048, Got) == tQFVorbis_SUCCESS) Play(Frames, Got);
//     Play(Frames, Got);                                  // the last frames, STREAM_ENDED
//   }
//   Decoder.Release();                                    // the conversion buffer
//
// Data is fed to the library 4,096 bytes at a time from memory and 204,800
// from a file, never past the length given (or appended); a request is served
// in pieces of at most m_iConvSize frames through one 4,096-byte conversion
// buffer, and what a request leaves of a packet is kept for the next one.
// Each sample is floor(0.5 + 32767 · v), clamped to −32768 … 32767.
//
// A decoder whose Initialise failed is not valid and decodes nothing.  One
// decoder is used by one thread at a time.  The libraries allocate with the C
// library (their memory lies outside the arenas).
#pragma once

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstdint>

enum tQFVorbis_RESULT : int32_t {
  tQFVorbis_NEED_MORE_DATA = 0,  // nothing more for now: a file read fell short
  tQFVorbis_SUCCESS = 1,         // the request was filled
  tQFVorbis_STREAM_ENDED = 2,    // no more samples will come
};

class tQFVorbis {
 public:
  static constexpr int32_t CONV_BUFFER_BYTES = 4096;
  static constexpr int32_t MEMORY_CHUNK = 4096;
  static constexpr int32_t FILE_CHUNK = 204800;

  tQFVorbis();
  ~tQFVorbis();
  tQFVorbis(const tQFVorbis&) = delete;
  tQFVorbis& operator=(const tQFVorbis&) = delete;

  // Starts on a stream of iDataLength bytes at pSourceBuffer: reads the first
  // page, the identification header and then the comment and setup headers.
  // False (and not valid) when any of them is missing or refused.
  bool Initialise(void* pSourceBuffer, uint32_t iDataLength);
  // The same from a file open in the file layer (QFFile_Open), read from its
  // current position; iDataLength is the file's length.
  bool Initialise(uint32_t FileHandle, uint32_t iDataLength);
  // Claims the conversion buffer unless it exists.
  void ClaimBufferSpace();
  // Writes up to nSamplesNeeded frames (negative: no limit) at pDestBuffer
  // (channels × frames 16-bit samples) and gives the count in iSamplesDecoded:
  // SUCCESS when the request was filled, STREAM_ENDED when the stream ended
  // first, NEED_MORE_DATA when a file read fell short (try again later).
  tQFVorbis_RESULT DecodeData(void* pDestBuffer, int32_t nSamplesNeeded, int32_t& iSamplesDecoded);
  // The data now lives at pAppendedData and is iNewLength bytes long (the
  // bytes fed so far are not fed again).
  void AppendData(void* pAppendedData, uint32_t iNewLength);
  // Clears the library records and every flag; keeps the conversion buffer.
  void Reset();
  // Frees the conversion buffer.
  void Release();

  // The memory source moved (its bytes are the same).
  void SetNewBufferLocation(void* pSourceBuffer) { m_pSourceBuffer = static_cast<const uint8_t*>(pSourceBuffer); }
  void ForceAppended() { m_bAppendedData = true; }
  bool GetFinished() const { return m_bStreamFinished; }
  bool GetValid() const { return m_bValid; }
  int32_t GetNumChannels() const { return m_bValid ? m_VorbisInfo.channels : 0; }
  int32_t GetFrequency() const { return m_iSampleRate; }
  // Bytes of the source fed to the library so far.
  int32_t GetDataOffset() const { return m_iDataOffset; }
  bool GetDataAppended() const { return m_bAppendedData; }
  int32_t GetConvSize() const { return m_iConvSize; }

  // One sample: floor(0.5 + 32767 · Value), clamped (NaN gives 0).  Written
  // without branches, so that the conversion loop runs in vector registers.
  static int16_t ConvertSample(float Value) {
    double x = 0.5 + 32767.0 * static_cast<double>(Value);
    x = x == x ? x : 0.0;
    x = x < -32768.0 ? -32768.0 : x;
    x = x > 32767.0 ? 32767.0 : x;
    // floor(x): truncation rounds a negative fraction up.
    const int32_t i = static_cast<int32_t>(x);
    return static_cast<int16_t>(i - (static_cast<double>(i) > x ? 1 : 0));
  }

 private:
  bool Start();
  // Feeds iChunkSize bytes (negative: the default for the source) to the library.
  void CopyChunkToBuffer(int32_t iChunkSize);
  // Frames written at m_pDestination (nSamplesNeeded negative: no limit).
  int32_t ProcessDecode(int32_t nSamplesNeeded);
  // Takes the next packet of the stream into the decoder; false when the
  // stream holds none (the end state is updated then).
  bool NextPacket();
  // The next page into the stream; false when none is ready.
  bool NextPage();
  void UpdateEndState();
  bool Fail(const char* pWhat);

  bool m_bValid = false;
  bool m_bStreamFinished = false;
  bool m_bEOSMarker = false;
  ogg_sync_state m_OggSyncState;
  ogg_stream_state m_OggStreamState;
  ogg_page m_OggPage;
  ogg_packet m_OggPacket;
  vorbis_info m_VorbisInfo;
  vorbis_comment m_VorbisComment;
  vorbis_dsp_state m_VorbisDSPState;
  vorbis_block m_VorbisBlock;
  // Which records the library set up (and Reset must clear).
  bool m_bSyncInit = false, m_bStreamInit = false, m_bInfoInit = false, m_bDSPInit = false, m_bBlockInit = false;
  int16_t* m_ConvBuffer = nullptr;
  int32_t m_iConvSize = 0;
  bool m_bPacketStillRemains = false;
  const uint8_t* m_pSourceBuffer = nullptr;
  int16_t* m_pDestination = nullptr;
  int32_t m_iDataOffset = 0;
  int32_t m_iDataLength = 0;
  bool m_bFileStream = false;
  uint32_t m_pFile = 0;
  int32_t m_iSampleRate = 0;
  bool m_bAppendedData = false;
  // The last file read gave fewer bytes than it asked for.
  bool m_bReadFellShort = false;
};

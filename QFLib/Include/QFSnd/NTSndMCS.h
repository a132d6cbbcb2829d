// The sample-stream module ('MCS\0'): multi-channel DSP ADPCM sample files
// ("MCS0", see "QFSnd/NTSndMCSFormat.h") played on the sound layer's voices.
//
//   effect variables:  MCSFILE "Sound/Door"   (".mcs" added)
//                      STREAMED 1.0           streamed from the disc while it plays
//                      PRECACHE 1.0           read whole by the stream thread before it starts
//                      (neither)              read whole with its block, shared by its handles
//
// The device creates the module; the sound manager loads its effects and
// claims handles (a static pool of 100, the active list of 100), which the
// portable handles drive.  The device's stream thread reads the disc
// (PollStreams); its frame thread refills the rings of streamed handles half
// by half and ends finished ones (ProcessAudioFrame).  Both only try the
// handle mutex ("HandleAttribMutex") and skip a handle whose mutex is busy;
// the main thread's Start, Stop, Pause, SetAttribute and Release wait for it.
//
// Addresses are the sound layer's 32-bit physical ones: byte addresses in the
// handles' records, nibble addresses (bytes × 2) in the voices.
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/AX.h"
#include "QFAsset/QFAssetFile.h"
#include "QFSnd/NTSndMCSFormat.h"
#include "QFSnd/QFSndHandle.h"
#include "QFThread/QFMutex.h"

class tNTSnd_Wii;
class tNTSnd_MCSHandle;

class tNTSnd_MCS : public tQFSnd_Module {
 public:
  static constexpr int32_t MAX_HANDLES = 100;

  explicit tNTSnd_MCS(tNTSnd_Wii* pWii);
  // Releases the module's stream buffer block.
  ~tNTSnd_MCS() override;
  // Main thread: finished and interrupted handles leave the active list.
  void Poll() override;
  tQFSnd_ModEffect* Load(tQFSnd_Effect* pEffect, const char* pFile, int32_t Index) override;

  // The device's frame thread and stream thread.
  void ProcessAudioFrame();
  void PollStreams();
  void Release();
  tNTSnd_Wii* GetWii() { return m_pWii; }

  tNTSnd_Wii* m_pWii;
  void* m_pStreamBufferMemory = nullptr;
  // The active list: handles playing or preparing; an empty entry is null.
  static std::atomic<tNTSnd_MCSHandle*> m_pHandles[MAX_HANDLES];
};

// One loaded sample file, shared by all its handles.
class tNTSnd_MCSEffect : public tQFSnd_ModEffect {
 public:
  static constexpr int32_t NAME_SIZE = 256;

  // pData: the file image (in memory) or its first 128 bytes (streamed,
  // precached), Size the file's size.  Reads and checks the header; an
  // effect whose header is refused keeps its name and gives no handle.
  tNTSnd_MCSEffect(tNTSnd_MCS* pMCS, const char* pName, int32_t Size, void* pData, bool bStreamed, bool bPreCache);
  ~tNTSnd_MCSEffect() override;

  tQFSnd_ModHandle* ClaimSound(tQFSnd_IHandle* pHandle) override;
  // Releases the in-memory file image and the effect itself.
  void Release() override;

  tNTSnd_MCS* GetMCS() { return m_pMCS; }
  const char* GetFilename() const { return m_cFilename; }
  int32_t GetNumChannels() const { return m_nChannels; }
  bool GetStreamed() const { return m_bStreamed; }
  bool GetPreCached() const { return m_bPreCache; }
  uint8_t* GetMCSData() { return m_pMCSData; }
  bool GetHeaderValid() const { return m_bHeaderValid; }
  int32_t GetFileSize() const { return m_iFileSize; }
  // Bytes before channel c's data in the memory layout.
  uint32_t GetChannelStart(int32_t c) const;

  // The pool of handles shared by every sample effect (built on first use).
  static tNTSnd_MCSHandle* Handles();

  tNTSnd_MCS* m_pMCS;
  int32_t m_NumHandles = 0;
  char m_cFilename[NAME_SIZE] = {};
  int32_t m_iFileSize = 0;
  int32_t m_NumDataChannels = 0;
  int32_t m_iSampleRate = 0;
  bool m_bStreamed = false;
  bool m_bPreCache = false;
  uint8_t* m_pMCSData = nullptr;
  tQFAssetMemFile m_MemFile;
  bool m_bDataLoop = false;
  int32_t m_iMFSStartOffset = 0;
  int32_t m_iMFSLoopSize = 0;
  int32_t m_iSampleFormat = 0;

  int32_t m_iVersion = 0;
  int32_t m_iFormat = 0;
  int32_t m_nChannels = 0;
  int32_t m_iLoopStart = 0;
  int32_t m_iLoopEnd = 0;
  int32_t m_iOffset = 0;
  int32_t m_iChannelOrder[NTSndMCSFile::MAX_CHANNELS] = {};
  int32_t m_iChannelSize[NTSndMCSFile::MAX_CHANNELS] = {};
  int32_t m_iInterleaved = 0;
  int32_t m_iInterleavedChunkSize = 0;
  // The header passed every check for the holding mode.
  bool m_bHeaderValid = false;

  // Whether a channel's DSP header starts its voice inside the channel's
  // Nibbles nibbles of data.
  static bool DSPOffsetFits(const uint8_t* pChannel, uint32_t Nibbles);

 private:
  void ReadHeader(uint8_t* pData);
  bool CheckHeader(const uint8_t* pData);
  void ReleaseData();

  uint8_t* m_pImage = nullptr;  // the in-memory file image (its claim)
  bool m_bHeaderRead = false;   // every header word was read
};

// The read-ahead cache of a streamed handle.
class tNTSnd_StreamLoadingManager {
 public:
  uint32_t m_FileHandle = 0;
  int32_t m_iFilePtrStart = 0;
  int32_t m_iFileOffset = 0;
  int32_t m_iCurrentReadPacket = 0;
  int32_t m_nPreCachedPackets = 0;
  int32_t m_nPreCacheBuffers = NTSndMCSFile::STREAM_PACKETS;
  int32_t m_iLastBlock = -1;
  int32_t m_iLastBlockSize = 0;
  bool m_bFinished = false;
  // Per cache slot: the bytes (all channels) it holds, and whether they end
  // the file.  A short repeating file reads its end again before the
  // channels have taken the earlier one, so one last slot is not enough.
  int32_t m_iPacketBytes[NTSndMCSFile::STREAM_PACKETS] = {};
  bool m_bPacketIsLast[NTSndMCSFile::STREAM_PACKETS] = {};
};

// One output slot of a handle.
class tNTSnd_StreamManager {
 public:
  AXVPB* m_Voice = nullptr;
  AXVoiceAddr m_Addr = {};
  AXVoiceAdpcm m_ADPCM = {};
  uint8_t* m_DSPADPCM = nullptr;
  uint32_t m_iBufferStart = 0;  // nibbles
  uint32_t m_iBufferEnd = 0;    // nibbles
  uint32_t m_iCurrentPtr = 0;   // the rest: bytes
  uint32_t m_iPreviousPtr = 0;
  uint32_t m_iHalfPtr = 0;
  uint32_t m_iEndPtr = 0;
  bool m_bThisChannelActive = false;
  int32_t m_iBuffer = 0;
  int32_t m_nSPreCachedPackets = 0;
  bool m_bLastBlock = false;
  int32_t m_iCurrentPlayBackPacket = 0;
  int32_t m_iCurrentLoadPacket = 0;
  AXARTSound m_AXARTSound = {};
  AXART3D m_AXART3D = {};
  AXARTVolume m_AXARTLevel = {};
  AXARTPitch m_AXARTPitch = {};
};

// One playing sample.
class tNTSnd_MCSHandle final : public tQFSnd_ModHandle {
 public:
  tNTSnd_MCSHandle() { Reset(); }

  void Start() override;
  void Release() override;
  void Stop(int32_t FadeTime) override;
  void Pause(bool bPause) override;
  tQFSnd::tState GetState() override { return m_State.load(); }
  void SetAttribute(int32_t ID, float Value) override;
  void BatchAttributes() override {}
  void CloseBatchAttributes() override {}
  void Update3D(qfvector& rPosition, qfvector& rVelocity) override;
  void ClaimResources() override {}

  // Prepares a free pool entry for a claim; false when it could not be
  // listed as active (it is then released).
  bool Use(tNTSnd_MCSEffect* pEffect, tQFSnd_IHandle* pHandle);
  void Reset();
  void PreBuffer();
  // Stream thread: the precached read, or the next packet of a stream.
  void UpdatePreCache();
  bool ClaimBufferSpace();
  void ClaimVoiceAndMixerChannel(int32_t Slot);
  bool ConfigureBufferFormat(int32_t Slot);
  void GetSimplePanData(int32_t Slot, int32_t& rPan, int32_t& rSpan) const;
  // Frame thread: refills a half of the slot's ring from the cache.
  void Buffer(int32_t Slot, bool bSecondHalf);
  void SetLoopContext(int32_t Slot);
  // The address of a cache packet's share of a channel (SizePerChannel > 0:
  // the last packet, whose pieces are that long).
  uint8_t* GetBufferedPacketFromCache(int32_t Channel, int32_t Packet, int32_t SizePerChannel = 0);
  bool PerformAsynchAudioDataLoad(void* pDest, int32_t Bytes);
  void SetLevel(float fLevel);
  bool IsLooped() const;
  bool IsInUse() const { return m_bInUse.load(); }
  void SetState(tQFSnd::tState State) { m_State.store(State); }
  tNTSnd_MCSEffect* GetEffect() { return m_pEffect; }
  // Frame thread: one frame's step of a playing handle.
  void ProcessAudioFrame();

  // The mutex of every sample handle (built on first use).
  static tQFMutex& HandleMutex();

  float m_fLevel = 1.0f;
  float m_fDistance = 0.0f;
  float m_fReverbSend = 0.0f;
  float m_fPitch = 1.0f;
  bool m_bSoftLoop = false;
  float m_Pan = 0.0f;
  float m_fMinDist = 0.0f;
  float m_fMaxDist = 0.0f;
  std::atomic<tQFSnd::tState> m_State{tQFSnd::WAITING};
  tNTSnd_MCSEffect* m_pEffect = nullptr;
  bool m_Interrupted = false;
  std::atomic<bool> m_bInUse{false};
  int32_t m_iPauseCount = 0;
  int32_t m_iRemoteSpeaker = 0;
  int32_t m_iSampleFrequency = 32000;
  uint8_t* m_pStreamBuffer = nullptr;
  bool m_bOwnsBuffer = false;  // claimed by the handle (streamed, precached)
  int32_t m_SPEntry = 0;
  int32_t m_iMCSChannel = 0;
  tNTSnd_StreamLoadingManager m_SLM;
  tNTSnd_StreamManager m_StreamManager[NTSndMCSFile::MAX_CHANNELS];

 private:
  void Interrupt(const char* pWhy);
  bool EnterActiveList();
  void ReleaseBuffer();
  void ChannelStep(int32_t Slot);
};

// The Ogg Vorbis module ('OGG\0'): music, ambience and narration decoded
// with libvorbis ("QFSnd/QFVorbis.h") into rings of 16-bit samples.
//
//   effect variables:  OGGFILE "Music/Title"  (".ogg" added)
//                      (neither)              read whole with its block
//                      PRECACHE 1.0           read whole by the first handle that needs it, shared,
//                                             freed by the last handle released
//                      STREAMED 1.0           each handle decodes straight from the file
//                      both                   the first 102,400 bytes kept from load, the rest read
//                                             while it plays (a file no longer is held in memory)
//
// Each handle (a static pool of 100, the active list of 100) owns a decoder
// and one block: a ring of 4,096 samples per channel (two halves of 2,048)
// and the decoder's output of 2,048 frames.  Streams hold one or two
// channels.  The device's stream thread prepares handles and loads the rest
// of a precached start (PollStreams); its frame thread decodes a half
// whenever channel 0's voice crosses into the other one (ProcessAudioFrame).
// Both only try the handle mutex ("HANDLEVMUTEX") and skip a busy handle.
#pragma once

#include <atomic>
#include <cstdint>

#include "Platform/AX.h"
#include "QFSnd/QFSndHandle.h"
#include "QFSnd/QFVorbis.h"
#include "QFThread/QFMutex.h"

class tNTSnd_Wii;
class tNTSnd_VorbisHandle;

class tNTSnd_Vorbis : public tQFSnd_Module {
 public:
#if ORBIAN_RELEASE_BUILD
  // The release build's pool: 30 voices, and no claim while 24 of them play
  // (in use, neither FINISHED nor INTERRUPTED).
  static constexpr int32_t MAX_HANDLES = 30;
  static constexpr int32_t MAX_PLAYING = 24;
  // Blocks for precached streams (Preallocate, at most 4) and five blocks of
  // 153,600 bytes cut from one of 768,000 claimed at construction, for the
  // short effects read whole.
  static constexpr int32_t STREAM_BLOCKS = 4;
  static constexpr int32_t DYNAMIC_BLOCKS = 5;
  static constexpr int32_t DYNAMIC_BLOCK_BYTES = 153600;
  static constexpr int32_t DYNAMIC_MEMORY_BYTES = DYNAMIC_BLOCKS * DYNAMIC_BLOCK_BYTES;
#else
  static constexpr int32_t MAX_HANDLES = 100;
#endif
  // The start of a streamed effect kept in memory (the pre-buffered chunk
  // of the release build).
#if ORBIAN_RELEASE_BUILD
  static constexpr int32_t PRECACHE_BYTES = 51200;
#else
  static constexpr int32_t PRECACHE_BYTES = 102400;
#endif

  explicit tNTSnd_Vorbis(tNTSnd_Wii* pWii);
  ~tNTSnd_Vorbis() override;
  // Main thread: passes the loader's "PRECACHECOM" news to the owners.
  void Poll() override;
  tQFSnd_ModEffect* Load(tQFSnd_Effect* pEffect, const char* pFile, int32_t Index) override;

  void ProcessAudioFrame();
  void PollStreams();
  void Release() {}
  // A voice the sound layer took away: stops the handle that owned it and
  // answers true, or false when none of this module's did.
  bool DropVoice(AXVPB* pVoice);
  tNTSnd_Wii* GetWii() { return m_pWii; }

#if ORBIAN_RELEASE_BUILD
  // Claims Count stream blocks of Size bytes (32-byte aligned, from the
  // global heap; at most 4, a larger count makes 4) and marks them free.
  // Blocks held before are released first.
  void Preallocate(uint32_t Count, uint32_t Size) override;
  // The first free dynamic block, now in use by pVoice; null when none is
  // free.
  void* UseDynamicMemBlock(tNTSnd_VorbisHandle* pVoice);
  // A dynamic block given back (free, no owner): true when p was one, which
  // is never released to the heap.
  bool ReturnDynamicMemBlock(const void* p);
  // The first free stream block, now held by pVoice, or null.
  void* UseStreamMemBlock(tNTSnd_VorbisHandle* pVoice);
  // The stream block p, now held by pVoice.
  void HandOverStreamMemBlock(const void* p, tNTSnd_VorbisHandle* pVoice);
  // A stream block given back (free, no owner): true when p was one.
  bool ReturnStreamMemBlock(const void* p);
  uint32_t GetStreamBlockSize() const { return m_StreamBlockSize; }

  void* m_pStreamPreallocatedMem_Blocks[STREAM_BLOCKS] = {};
  tNTSnd_VorbisHandle* m_pStreamPreallocatedMem_Blocks_Allocators[STREAM_BLOCKS] = {};
  // In use, or not made: every stream block is unavailable until
  // preallocated.
  bool m_bStreamPreallocatedMem_Blocks_INUSE[STREAM_BLOCKS] = {true, true, true, true};
  uint32_t m_StreamBlockSize = 0;
  void* m_pDynamicPreallocatedMem = nullptr;  // the 768,000 bytes the five are cut from
  void* m_pDynamicPreallocatedMem_Blocks[DYNAMIC_BLOCKS] = {};
  tNTSnd_VorbisHandle* m_pDynamicPreallocatedMem_Blocks_Allocators[DYNAMIC_BLOCKS] = {};
  bool m_bDynamicPreallocatedMem_Blocks_INUSE[DYNAMIC_BLOCKS] = {};
#endif

  tNTSnd_Wii* m_pWii;
  void* m_pStreamPreAlloc = nullptr;
  static std::atomic<tNTSnd_VorbisHandle*> m_pHandles[MAX_HANDLES];
};

class tNTSnd_VorbisEffect : public tQFSnd_ModEffect {
 public:
  static constexpr int32_t NAME_SIZE = 256;

  // pData: the file's data as loaded (kept when both or neither holding
  // flag is set), Size its bytes.
  tNTSnd_VorbisEffect(tNTSnd_Vorbis* pOGG, const char* pName, int32_t Size, void* pData, bool bStreamed,
                      bool bPreCache);
  ~tNTSnd_VorbisEffect() override;

  tQFSnd_ModHandle* ClaimSound(tQFSnd_IHandle* pHandle) override;
  // Releases the data, then the effect itself.
  void Release() override;

  tNTSnd_Vorbis* GetOGG() { return m_pOGG; }
  const char* GetFilename() const { return m_cFilename; }
  int32_t GetFileSize() const { return m_iFileSize; }
  void SetFileSize(int32_t Size) { m_iFileSize = Size; }
  uint8_t* GetOGGData() { return m_pOGGData; }
  // The data and the bytes of the file it holds.
  void SetOGGData(uint8_t* pData, int32_t Bytes) {
    m_pOGGData = pData;
    m_iDataBytes = pData ? Bytes : 0;
  }
  int32_t GetDataBytes() const { return m_iDataBytes; }
  bool GetStreamed() const { return m_bStreamed; }
  bool GetPreCached() const { return m_bPreCache; }
  // Streamed with a precached start.
  bool GetStreamedStart() const { return m_bStreamed && m_bPreCache; }
  bool GetLoadedRestOfFile() const { return m_bLoadedEndOfFile; }
  void SetLoadedRestOfFile(bool bLoaded) { m_bLoadedEndOfFile = bLoaded; }
  void IncRef() { ++m_iDataRefCount; }
  void DecRef() { --m_iDataRefCount; }
  int32_t GetRefCount() const { return m_iDataRefCount; }
  // Frees the data of a precached effect (the next handle reads it again).
  void ReleaseData();

  // The pool of handles shared by every Ogg effect (built on first use).
  static tNTSnd_VorbisHandle* Handles();

  tNTSnd_Vorbis* m_pOGG;
  char m_cFilename[NAME_SIZE] = {};
  int32_t m_iFileSize = 0;
  int32_t m_nChannels = 0;
  int32_t m_iSampleRate = 0;
  bool m_bStreamed = false;
  bool m_bPreCache = false;
  uint8_t* m_pOGGData = nullptr;
  // Bytes of the file that m_pOGGData holds (what a decoder may be given).
  int32_t m_iDataBytes = 0;
  int32_t m_iDataRefCount = 0;
  bool m_bLoadedEndOfFile = false;
};

class tNTSnd_VorbisHandle final : public tQFSnd_ModHandle {
 public:
  static constexpr int32_t MAX_CHANNELS = 2;
  static constexpr int32_t RING_SAMPLES = 4096;
  static constexpr int32_t HALF_SAMPLES = RING_SAMPLES / 2;
  static constexpr int32_t RING_BYTES = RING_SAMPLES * 2;
  static constexpr int32_t HALF_BYTES = HALF_SAMPLES * 2;
  // Decoding buffer bytes per channel: HALF_SAMPLES frames.
  static constexpr int32_t DECODE_BYTES = HALF_SAMPLES * 2;

  struct tVChannelBuffer {
    AXVPB* m_Voice = nullptr;
    AXVoiceAddr m_Addr = {};
    uint32_t m_iBufferStart = 0;  // 16-bit samples
    uint32_t m_iBufferEnd = 0;
    uint32_t m_iCurrentPtr = 0;   // the rest: bytes
    uint32_t m_iEndPtr = 0;
    uint32_t m_iPreviousPtr = 0;
    uint32_t m_iHalfPtr = 0;
    AXART3D m_AXART3D = {};
    AXARTSound m_AXARTSound = {};
    AXARTVolume m_AXARTLevel = {};
    AXARTPitch m_AXARTPitch = {};
    int16_t* m_pWorkBuffer = nullptr;  // the ring
  };

  tNTSnd_VorbisHandle() { Reset(); }

  void Start() override;
  void Release() override;
  void Stop(int32_t FadeTime) override;
  void Pause(bool bPause) override;
  tQFSnd::tState GetState() override { return m_State.load(); }
  // Main thread (the module's poll): the owner hears the last "PRECACHECOM"
  // the loader told since.
  void DeliverPreCacheState();
  void SetAttribute(int32_t ID, float Value) override;
  void BatchAttributes() override {}
  void CloseBatchAttributes() override {}
  void Update3D(qfvector& rPosition, qfvector& rVelocity) override;
  void ClaimResources() override {}

  // The common end of Stop and Release: gives back a precached stream's
  // block, stops the voices, resets the decoder; INTERRUPTED.  bMainThread:
  // the owner hears "PRECACHECOM" at once, else at the module's next poll.
  void ProcessStop(bool bMainThread);
#if ORBIAN_RELEASE_BUILD
  // The stream block this voice holds, and the effect's pre-buffered chunk
  // while the block holds the whole file as the effect's data.
  void* m_pClaimedBuffer = nullptr;
  uint8_t* m_pPreBufferedChunk = nullptr;
  // The rest of the file could not be read: this play goes on from its chunk.
  bool m_bRestFailed = false;
#endif
  int32_t GetNumChannels() const { return m_NumChannels; }

  // Prepares a free pool entry for a claim; false when no active-list entry
  // was free (it is then released).
  bool Use(tNTSnd_VorbisEffect* pEffect, tQFSnd_IHandle* pHandle);
  void Reset();
  // Stream thread (in-memory effects: at the claim): opens or loads the
  // data, starts the decoder; while playing, loads the rest of a precached start.
  void UpdatePreCache();
  bool ClaimBufferSpace();
  void ConfigureBufferFormat(int32_t Channel);
  void GetSimplePanData(int32_t Channel, int32_t& rPan, int32_t& rSpan) const;
  // Decodes the next 2,048 frames into the first or second half of the rings.
  void Buffer(bool bSecondHalf);
  void SetLevel(float fLevel);
  bool IsLooped() const;
  bool IsInUse() const { return m_bInUse.load(); }
  tQFVorbis& GetDecoder() { return m_VorbisDecoder; }
  uint32_t GetFileHandle() const { return m_pFile; }
  void SetFileHandle(uint32_t File) { m_pFile = File; }
  tNTSnd_VorbisEffect* GetEffect() { return m_pEffect; }
  // Frame thread: one frame's step of a playing handle.
  void ProcessAudioFrame();
  // Whether one of its channels plays this voice.
  bool OwnsVoice(const AXVPB* pVoice) const;

  // The mutex of every Ogg handle (built on first use).
  static tQFMutex& HandleMutex();

  bool m_bPaused = false;
  tQFVorbis m_VorbisDecoder;
  float m_fLevel = 1.0f;
  float m_fMinDist = 0.0f;
  float m_fMaxDist = 0.0f;
  float m_fDistance = 0.0f;
  float m_fReverbSend = 0.0f;
  float m_fPitch = 1.0f;
  bool m_bSoftLoop = false;
  float m_Pan = 0.0f;
  void* m_pPCM16File = nullptr;
  bool m_Interrupted = false;
  int32_t m_iSampleFrequency = 32000;
  std::atomic<tQFSnd::tState> m_State{tQFSnd::WAITING};
  tNTSnd_VorbisEffect* m_pEffect = nullptr;
  std::atomic<bool> m_bInUse{false};
  int32_t m_iPauseCount = 0;
  int32_t m_iRemoteSpeaker = 0;
  uint32_t m_pFile = 0;
  int32_t m_iOGGChannel = 0;
  int32_t m_iDataProcessed = 0;
  bool m_bWantsToDumpPrecache = false;
  tVChannelBuffer m_ChannelBuffers[MAX_CHANNELS];
  int16_t* m_pDecodingBuffer = nullptr;

 private:
  void Interrupt(const char* pWhy);
  void ReleaseBlock();
  int32_t Channels() const;
  // Starts the decoder on the source of the handle's effect; false (the
  // handle interrupted) when it cannot.
  bool StartDecoder();
  // Whether another handle of the effect decodes data past the precached start.
  bool OtherHoldsRest() const;
  // Points every handle of the effect at its moved data.
  void RepointEffectDecoders();
  // The loader's step for a playing streamed effect with a precached start.
  void LoadRestOfFile();
  void RestartFromFileStart();
  void ReadRestUnlocked();
#if ORBIAN_RELEASE_BUILD
  // An in-memory effect without data read whole into a dynamic block.
  void ReadIntoDynamicBlock();
  // The rest of a playing precached stream read into a stream block.
  void ReadRestIntoStreamBlock();
  // The stream block given back (or handed to another voice of the effect
  // still decoding from it) and the effect's data back to its chunk.
  void GiveBackStreamBlock();
#endif

  // Tells the owner "PRECACHECOM": at once on the main thread, at the
  // module's next poll from the stream thread (the owner's variables are the
  // main thread's).
  void TellPreCache(float Value, bool bMainThread);

  int16_t* m_pBlock = nullptr;  // rings and decoding buffer
  int32_t m_NumChannels = 0;
  bool m_bArticulated = false;  // 3D: the voices play through the articulation service
  std::atomic<float> m_fPendingPreCache{-1.0f};  // below 0: nothing to tell
  // Counts the handle's uses: work begun with the mutex released is dropped
  // when the handle was released or claimed again meanwhile.
  uint32_t m_iSequenceID = 0;
};

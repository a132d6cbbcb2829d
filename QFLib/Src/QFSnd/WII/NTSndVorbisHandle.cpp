// A playing Ogg Vorbis stream: its decoder, rings and voices, the loader of
// a precached start and the frame step.
#include <cmath>
#include <cstring>

#include "NTSndStream.h"
#include "Platform/MIX.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/FileSystem.h"
#include "QFFile/QFFile.h"
#include "QFSnd/NTSndVorbis.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndFormat.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "NTSndVorbisHandle.cpp";
constexpr int32_t OUTPUT_RATE = static_cast<int32_t>(AX_SAMPLE_RATE);
// The output slots of a mono stream and of a stereo stream's channels.
constexpr int32_t MONO_SLOT = 3;
}  // namespace

// One mutex serves all handles of this type, so a step on one handle may also look at and change
// the others, as RepointEffectDecoders and GiveBackStreamBlock do.
tQFMutex& tNTSnd_VorbisHandle::HandleMutex() { return NTSnd::HandleMutex<tNTSnd_VorbisHandle>("HANDLEVMUTEX"); }

bool tNTSnd_VorbisHandle::IsLooped() const { return m_pHandle && m_pHandle->GetRepeat(); }

int32_t tNTSnd_VorbisHandle::Channels() const { return m_NumChannels; }

bool tNTSnd_VorbisHandle::OwnsVoice(const AXVPB* pVoice) const {
  for (const tVChannelBuffer& rChannel : m_ChannelBuffers)
    if (pVoice && rChannel.m_Voice == pVoice) return true;
  return false;
}

// Reports the reason and ends the voice as if away from the main thread, so a PRECACHECOM change
// is stored for Poll and not set from here. The caller holds the handle mutex and must return
// afterwards, since the state is INTERRUPTED.
void tNTSnd_VorbisHandle::Interrupt(const char* pWhy) {
  QFFAILF("SOUND ERROR: %s (%s)", pWhy, m_pEffect ? m_pEffect->GetFilename() : "");
  ProcessStop(false);
}

// The pending value is a single slot in which -1 means nothing to deliver. A newer value replaces
// one not yet delivered, and a direct set from the main thread clears the slot first, so that an
// older value cannot arrive after it.
void tNTSnd_VorbisHandle::TellPreCache(float Value, bool bMainThread) {
  if (bMainThread) {
    m_fPendingPreCache = -1.0f;
    if (m_pHandle) m_pHandle->SetAttribute("PRECACHECOM", Value);
  } else {
    m_fPendingPreCache = Value;
  }
}

void tNTSnd_VorbisHandle::DeliverPreCacheState() {
  // Taking the value and clearing the slot is one atomic step: a value is delivered once, and one
  // stored just afterwards stays for the next call.
  const float Value = m_fPendingPreCache.exchange(-1.0f);
  if (Value >= 0.0f && m_pHandle) m_pHandle->SetAttribute("PRECACHECOM", Value);
}

// The rings and the decoding buffer are parts of one claim, so the pointers into it are cleared
// along with it. A channel count of 0 makes ClaimBufferSpace build a new block.
void tNTSnd_VorbisHandle::ReleaseBlock() {
  if (m_pBlock) tXQMem::Release(m_pBlock);
  m_pBlock = nullptr;
  m_pDecodingBuffer = nullptr;
  m_NumChannels = 0;
  for (tVChannelBuffer& rChannel : m_ChannelBuffers) rChannel.m_pWorkBuffer = nullptr;
}

// Brings the handle back to its unclaimed state. m_iSequenceID is left out on purpose: it must go
// on counting across uses, or a file read begun for an earlier use could take the new one for its
// own.
void tNTSnd_VorbisHandle::Reset() {
  m_bPaused = false;
  m_bWantsToDumpPrecache = false;
  if (m_pFile) QFFile_Close(m_pFile);
  m_pFile = 0;
  m_pHandle = nullptr;
  m_VorbisDecoder.Reset();
  m_State = tQFSnd::WAITING;
  ReleaseBlock();
  m_fLevel = 1.0f;
  m_fMinDist = m_fMaxDist = 0.0f;
  for (tVChannelBuffer& rChannel : m_ChannelBuffers) rChannel = tVChannelBuffer();
  m_bArticulated = false;
  m_bInUse = false;
  m_iPauseCount = 0;
  m_iRemoteSpeaker = 0;
  m_iOGGChannel = 0;
  m_fPendingPreCache = -1.0f;
  m_pEffect = nullptr;
#if ORBIAN_RELEASE_BUILD
  m_pClaimedBuffer = nullptr;
  m_pPreBufferedChunk = nullptr;
  m_bRestFailed = false;
#endif
}

// Prepares a pool entry for a new sound. An effect that holds its data in memory, or is to hold
// it, is brought to READY at once by UpdatePreCache; the streamed and precached kinds stay in
// BUFFERING until PollStreams reaches them. The result is true even if that first step interrupts
// the handle, so a caller has to look at the state.
bool tNTSnd_VorbisHandle::Use(tNTSnd_VorbisEffect* pEffect, tQFSnd_IHandle* pHandle) {
  NTSnd::tHold Hold(HandleMutex());
  Reset();
  ++m_iSequenceID;
  m_pHandle = pHandle;
  m_pEffect = pEffect;
  m_iOGGChannel = -1;
  if (!NTSnd::EnterList(tNTSnd_Vorbis::m_pHandles, this, m_iOGGChannel)) {
    QFFAIL("SOUND ERROR: No OGG channels free!");
    Reset();
    return false;
  }
  // The reference counts the handles that share a precached effect's data. Release tests for the
  // same pair of flags before it gives the reference back.
  if (pEffect->GetPreCached() && !pEffect->GetStreamed()) pEffect->IncRef();
  m_State = tQFSnd::BUFFERING;
  if (!pEffect->GetStreamed() && !pEffect->GetPreCached()) UpdatePreCache();
  m_bInUse = true;
  return true;
}

// Lays the rings out first, one per channel, and the decoding buffer after them. For stereo,
// channel 0 starts at sample 0, channel 1 at RING_SAMPLES and the decoding buffer at 2 *
// RING_SAMPLES. A block made for the same number of channels is kept.
bool tNTSnd_VorbisHandle::ClaimBufferSpace() {
  const int32_t Channels = m_VorbisDecoder.GetNumChannels();
  if (m_pBlock && Channels == m_NumChannels) return true;
  ReleaseBlock();
  const int32_t Bytes = Channels * (RING_BYTES + DECODE_BYTES);
  m_pBlock = static_cast<int16_t*>(tXQMem::Claim(Bytes, NTSnd::CLAIM_OBJECT, __LINE__, FILE_NAME));
  if (!m_pBlock) {
    Interrupt("Could not claim the Ogg Vorbis handle's buffers");
    return false;
  }
  m_NumChannels = Channels;
  for (int32_t c = 0; c < Channels; ++c) m_ChannelBuffers[c].m_pWorkBuffer = m_pBlock + c * RING_SAMPLES;
  m_pDecodingBuffer = m_pBlock + Channels * RING_SAMPLES;
  return true;
}

// Starts the decoder on data held in memory. A streamed start offers only its first PRECACHE_BYTES
// even when the effect already holds more; LoadRestOfFile appends the remainder once the voice
// plays. Each failure leaves the handle interrupted.
bool tNTSnd_VorbisHandle::StartDecoder() {
  tNTSnd_VorbisEffect* pEffect = m_pEffect;
  // Never past what the effect's data holds.
  int32_t Length = pEffect->GetStreamedStart() ? tNTSnd_Vorbis::PRECACHE_BYTES : pEffect->GetFileSize();
  if (Length > pEffect->GetDataBytes()) Length = pEffect->GetDataBytes();
  if (Length <= 0) {
    QFFAIL("SOUND ERROR: Failed to get correct data size from file!");
    Interrupt("The Ogg Vorbis data is empty");
    return false;
  }
  if (!m_VorbisDecoder.Initialise(pEffect->GetOGGData(), static_cast<uint32_t>(Length))) {
    Interrupt("The Ogg Vorbis data cannot be decoded");
    return false;
  }
  if (m_VorbisDecoder.GetNumChannels() > MAX_CHANNELS) {
    m_VorbisDecoder.Reset();
    Interrupt("The Ogg Vorbis stream has more than two channels");
    return false;
  }
  return true;
}

// Moves a handle from BUFFERING to READY, and for a playing streamed start fetches the rest of the
// file. The caller holds the handle mutex. A return that leaves the state at BUFFERING, as after a
// file that would not open, is tried again at the next PollStreams, while Interrupt ends the
// attempts.
void tNTSnd_VorbisHandle::UpdatePreCache() {
  tNTSnd_VorbisEffect* pEffect = m_pEffect;
  const tQFSnd::tState State = m_State;
  if (State == tQFSnd::BUFFERING) {
    if (pEffect->GetStreamed() && !pEffect->GetPreCached()) {
      // The file may still be open from an earlier step, and opening it again would lose that
      // handle.
      if (!m_pFile) m_pFile = QFFile_Open(pEffect->GetFilename());
      if (!m_pFile) {
        QFFAILF("SOUND ERROR: Failed to open stream file %s", pEffect->GetFilename());
        return;
      }
      const int32_t Size = QFFile_GetSize(m_pFile);
      pEffect->SetFileSize(Size);
      if (!m_VorbisDecoder.Initialise(m_pFile, static_cast<uint32_t>(Size > 0 ? Size : 0))) {
        Interrupt("The Ogg Vorbis stream cannot be decoded");
        return;
      }
      if (m_VorbisDecoder.GetNumChannels() > MAX_CHANNELS) {
        m_VorbisDecoder.Reset();
        Interrupt("The Ogg Vorbis stream has more than two channels");
        return;
      }
    } else {
#if ORBIAN_RELEASE_BUILD
      if (!pEffect->GetOGGData()) {
        ReadIntoDynamicBlock();
        if (m_State != tQFSnd::BUFFERING || m_pEffect != pEffect || !pEffect->GetOGGData()) return;
      }
#else
      if (!pEffect->GetOGGData()) {
        // The read runs with the mutex released; the name is copied, since the
        // effect may go with a release meanwhile.
        char Name[NTSnd::NAME_SIZE];
        std::memcpy(Name, pEffect->GetFilename(), sizeof(Name));
        // The sequence number identifies this use of the handle. If the handle is released and
        // claimed again while the mutex is free, the effect pointer alone could match by chance,
        // but the number differs.
        const uint32_t Use = m_iSequenceID;
        tQFMutex& rMutex = HandleMutex();
        rMutex.Unlock();
        uint8_t* pData = nullptr;
        bool bClaimFailed = false;
        const int32_t Size = NTSnd::ReadWholeFile(Name, pData, bClaimFailed);
        rMutex.Lock(tQFMutex::WAIT_INFINITE);
        if (m_iSequenceID != Use || m_pEffect != pEffect) {
          if (pData) tXQMem::Release(pData);
          return;
        }
        if (Size < 0) {
          QFFAILF("SOUND ERROR: Failed to open file %s!", Name);
          return;
        }
        if (bClaimFailed) {
          Interrupt("Could not claim the Ogg Vorbis file's data");
          return;
        }
        // An empty file: StartDecoder reports it.
        if (pEffect->GetOGGData()) {
          // Another handle of the effect delivered the data during the read. Its copy stays,
          // because decoders may already point into it, and this one is dropped.
          if (pData) tXQMem::Release(pData);
        } else {
          pEffect->SetFileSize(Size);
          pEffect->SetOGGData(pData, Size);
        }
      }
#endif
      if (!StartDecoder()) return;
    }
    // The decoder is running by now, so the channel count that sizes the rings is known. READY
    // comes last because Start goes by it and needs both the decoder and the rings.
    m_VorbisDecoder.ClaimBufferSpace();
    if (!ClaimBufferSpace()) return;
    m_State = tQFSnd::READY;
    return;
  }
  if (State == tQFSnd::PLAYING && !m_bPaused && pEffect->GetStreamedStart()) LoadRestOfFile();
}

// Tells whether another voice of the same effect decodes from data past the chunk. While one does,
// the effect's data must not be cut back to PRECACHE_BYTES. The caller holds the handle mutex, so
// the answer stays true until it lets go.
bool tNTSnd_VorbisHandle::OtherHoldsRest() const {
  const tNTSnd_VorbisHandle* pPool = tNTSnd_VorbisEffect::Handles();
  for (int32_t i = 0; i < tNTSnd_Vorbis::MAX_HANDLES; ++i) {
    const tNTSnd_VorbisHandle& rOther = pPool[i];
    if (&rOther != this && rOther.IsInUse() && rOther.m_pEffect == m_pEffect && rOther.m_VorbisDecoder.GetValid() &&
        rOther.m_VorbisDecoder.GetDataAppended())
      return true;
  }
  return false;
}

// Must follow each change of the effect's data block while decoders are running: they keep a
// pointer into the old block, which may have been moved, freed or given to another voice. The
// calling handle's own decoder is included.
void tNTSnd_VorbisHandle::RepointEffectDecoders() {
  tNTSnd_VorbisHandle* pPool = tNTSnd_VorbisEffect::Handles();
  for (int32_t i = 0; i < tNTSnd_Vorbis::MAX_HANDLES; ++i)
    if (pPool[i].m_pEffect == m_pEffect && pPool[i].m_VorbisDecoder.GetValid())
      pPool[i].m_VorbisDecoder.SetNewBufferLocation(m_pEffect->GetOGGData());
}

// Runs at each step while a streamed start plays, and returns early once the decoder has the whole
// file. The rest is read from disc by one voice; later voices of the effect append the data it
// left there.
void tNTSnd_VorbisHandle::LoadRestOfFile() {
  tNTSnd_VorbisEffect* pEffect = m_pEffect;
#if ORBIAN_RELEASE_BUILD
  if (m_bRestFailed || !m_VorbisDecoder.GetValid() || m_VorbisDecoder.GetDataAppended()) return;
  if (pEffect->GetLoadedRestOfFile()) {
    // Another voice's block holds the whole file.
    m_VorbisDecoder.AppendData(pEffect->GetOGGData(), static_cast<uint32_t>(pEffect->GetDataBytes()));
    TellPreCache(1.0f, false);
    return;
  }
  ReadRestIntoStreamBlock();
  return;
#endif
  // Pause sets this, but UpdatePreCache skips paused handles, so the cut happens at the first step
  // after the voice resumes. The following step then loads the rest anew.
  if (m_bWantsToDumpPrecache) {
    TellPreCache(0.0f, false);
    m_bWantsToDumpPrecache = false;
    // The rest goes only when no other handle of the effect decodes from it.
    if (OtherHoldsRest()) return;
    pEffect->SetLoadedRestOfFile(false);
    if (pEffect->GetDataBytes() > tNTSnd_Vorbis::PRECACHE_BYTES) {
      void* pSmaller =
          tXQMem::Realloc(pEffect->GetOGGData(), tNTSnd_Vorbis::PRECACHE_BYTES, NTSnd::CLAIM_BUFFER, __LINE__, FILE_NAME);
      if (!pSmaller) {
        // The old block stays valid: the step is abandoned.
        QFFAIL("SOUND ERROR: Failed to re-allocate memory for stream buffer!");
        return;
      }
      // Realloc may have moved the chunk, so the effect and all its decoders have to take the new
      // address before the mutex is released.
      pEffect->SetOGGData(static_cast<uint8_t*>(pSmaller), tNTSnd_Vorbis::PRECACHE_BYTES);
      RepointEffectDecoders();
    }
    return;
  }
  if (!m_VorbisDecoder.GetValid() || m_VorbisDecoder.GetDataAppended()) return;
  if (pEffect->GetLoadedRestOfFile()) {
    m_VorbisDecoder.AppendData(pEffect->GetOGGData(), static_cast<uint32_t>(pEffect->GetDataBytes()));
    TellPreCache(1.0f, false);
    return;
  }
  // There is nothing after the chunk to read. Marking the decoder as complete keeps this branch
  // from running again at each step and lets Buffer decode to the real end.
  if (pEffect->GetFileSize() <= tNTSnd_Vorbis::PRECACHE_BYTES) {
    QFFAIL("SOUND ERROR: This sample is too small to use streamed precaching!");
    m_VorbisDecoder.ForceAppended();  // it holds all there is
    return;
  }
  ReadRestUnlocked();
}

// The rest of the file goes into a new block, which becomes the effect's
// only once it is complete: a block that the read writes with the mutex
// released must be one nobody else can move or free.
void tNTSnd_VorbisHandle::ReadRestUnlocked() {
  tNTSnd_VorbisEffect* pEffect = m_pEffect;
  const int32_t FileSize = pEffect->GetFileSize();
  uint8_t* pGrown = static_cast<uint8_t*>(tXQMem::Claim(FileSize, NTSnd::CLAIM_BUFFER, __LINE__, FILE_NAME));
  if (!pGrown) {
    QFFAIL("SOUND ERROR: Failed to re-allocate memory for stream buffer!");
    return;
  }
  // The chunk is copied while the mutex is still held; afterwards another handle may replace or
  // release the effect's data.
  std::memcpy(pGrown, pEffect->GetOGGData(), tNTSnd_Vorbis::PRECACHE_BYTES);
  char Name[NTSnd::NAME_SIZE];
  std::memcpy(Name, pEffect->GetFilename(), sizeof(Name));
  const uint32_t Use = m_iSequenceID;
  tQFMutex& rMutex = HandleMutex();
  rMutex.Unlock();
  int64_t Read = -1;
  if (tFileSystem::tFileHandle* pFile = tFileSystem::OpenRead(Name, 0)) {
    pFile->SetPriority(tFileSystem::FSPRIORITY_Highest);
    Read = 0;
    if (pFile->SeekForward(tNTSnd_Vorbis::PRECACHE_BYTES))
      Read = pFile->Read(pGrown + tNTSnd_Vorbis::PRECACHE_BYTES, FileSize - tNTSnd_Vorbis::PRECACHE_BYTES);
    pFile->Close();
  }
  rMutex.Lock(tQFMutex::WAIT_INFINITE);
  // The sequence number is compared first: if it has changed, the effect may be gone and pEffect
  // must not be followed. A voice that was paused or stopped meanwhile no longer wants the rest,
  // so the new block is dropped.
  if (m_iSequenceID != Use || m_pEffect != pEffect || m_State != tQFSnd::PLAYING || m_bPaused) {
    tXQMem::Release(pGrown);
    return;
  }
  if (Read < 0) {
    QFFAILF("SOUND ERROR: Failed to open file %s!", Name);
    TellPreCache(0.0f, false);
    tXQMem::Release(pGrown);
    return;
  }
  // The old block is freed and the decoders are pointed at the new one under the same hold of the
  // mutex, so no decoder runs on freed memory in between. If the read came up short, the data ends
  // after what arrived.
  tXQMem::Release(pEffect->GetOGGData());
  pEffect->SetOGGData(pGrown, tNTSnd_Vorbis::PRECACHE_BYTES + static_cast<int32_t>(Read > 0 ? Read : 0));
  RepointEffectDecoders();
  TellPreCache(1.0f, false);
  m_VorbisDecoder.AppendData(pGrown, static_cast<uint32_t>(pEffect->GetDataBytes()));
  pEffect->SetLoadedRestOfFile(true);
}

// A mono stream takes slot 3, which is pan 64 and span 127, the front centre. Stereo channels 0
// and 1 take the slots of their own number: pan 0 and pan 127, both at span 127.
void tNTSnd_VorbisHandle::GetSimplePanData(int32_t Channel, int32_t& rPan, int32_t& rSpan) const {
  const int32_t Slot = Channels() == 1 ? MONO_SLOT : Channel;
  rPan = NTSnd::SLOT_PANS[Slot].m_Pan;
  rSpan = NTSnd::SLOT_PANS[Slot].m_Span;
}

// Sets a voice to loop over its whole ring and leaves it stopped, so that the caller can start all
// channels together. The voice's addresses count 16-bit samples, while m_iPreviousPtr and
// m_iHalfPtr are in bytes: a ring at physical 0x1000 starts at sample address 0x800. The end
// address names the last sample itself, hence the - 1.
void tNTSnd_VorbisHandle::ConfigureBufferFormat(int32_t Channel) {
  tVChannelBuffer& rChannel = m_ChannelBuffers[Channel];
  const uint32_t Physical = OSCachedToPhysical(rChannel.m_pWorkBuffer);
  rChannel.m_iBufferStart = Physical / 2;
  rChannel.m_iBufferEnd = Physical / 2 + RING_SAMPLES - 1;
  rChannel.m_iPreviousPtr = Physical;
  rChannel.m_iHalfPtr = Physical + HALF_BYTES;
  rChannel.m_Addr.loopFlag = 1;
  rChannel.m_Addr.format = AX_PB_FORMAT_PCM16;
  AXAddrSplit(rChannel.m_iBufferStart, rChannel.m_Addr.loopAddressHi, rChannel.m_Addr.loopAddressLo);
  AXAddrSplit(rChannel.m_iBufferEnd, rChannel.m_Addr.endAddressHi, rChannel.m_Addr.endAddressLo);
  AXAddrSplit(rChannel.m_iBufferStart, rChannel.m_Addr.currentAddressHi, rChannel.m_Addr.currentAddressLo);
  AXSetVoiceAddr(rChannel.m_Voice, &rChannel.m_Addr);
  // A stream of another rate plays through the converter, at its own pitch and length.
  const int32_t Rate = m_VorbisDecoder.GetFrequency();
  if (Rate > 0 && Rate != OUTPUT_RATE) {
    AXSetVoiceSrcType(rChannel.m_Voice, AX_SRC_TYPE_LINEAR);
    // A stream at half the output rate gets half of AX_SRC_RATIO_ONE and so advances half a sample
    // per output sample. The product is formed in 64 bits before the division.
    AXSetVoiceSrcRatio(rChannel.m_Voice,
                       static_cast<uint32_t>(uint64_t(AX_SRC_RATIO_ONE) * static_cast<uint32_t>(Rate) / OUTPUT_RATE));
  } else {
    AXSetVoiceSrcType(rChannel.m_Voice, AX_SRC_TYPE_NONE);
  }
  AXSetVoiceState(rChannel.m_Voice, AX_PB_STATE_STOP);
}

// Decodes one half of the ring for all channels. The caller picks the half the voice is not
// reading. When the decoder reports the end, the byte address just past the last frame goes into
// m_iEndPtr, which ProcessAudioFrame waits for.
void tNTSnd_VorbisHandle::Buffer(bool bSecondHalf) {
  if (!m_VorbisDecoder.GetValid() || m_VorbisDecoder.GetFinished() || !m_pDecodingBuffer) return;
  // A decoder that has used up its chunk before the rest arrived is starved, not finished.
  // Decoding now could take the chunk's end for the stream's end, so the half keeps its old
  // samples and a later call tries again.
  if (m_pEffect->GetStreamedStart() && m_VorbisDecoder.GetDataOffset() >= tNTSnd_Vorbis::PRECACHE_BYTES &&
      !m_VorbisDecoder.GetDataAppended()) {
    QFFAIL("SOUND WARNING: Decoder has run out of data, may have failed to load data from disc fast enough!");
    return;
  }
  int32_t Frames = 0;
  const bool bEnded = m_VorbisDecoder.DecodeData(m_pDecodingBuffer, HALF_SAMPLES, Frames) == tQFVorbis_STREAM_ENDED;
  // No frames together with the end is valid: the previous half was filled exactly, and the end
  // then lies at the start of this half.
  if (Frames == 0 && !bEnded) {
    QFFAIL("SOUND ERROR: Too little samples decoded!");
    return;
  }
  const int32_t Channels = m_NumChannels;
  for (int32_t c = 0; c < Channels; ++c) {
    int16_t* pHalf = m_ChannelBuffers[c].m_pWorkBuffer + (bSecondHalf ? HALF_SAMPLES : 0);
    // With 100 frames left for the second half, the end is the ring's start + HALF_BYTES + 200.
    if (bEnded) m_ChannelBuffers[c].m_iEndPtr = OSCachedToPhysical(pHalf) + static_cast<uint32_t>(Frames) * 2;
    if (Channels == 1) {
      std::memcpy(pHalf, m_pDecodingBuffer, static_cast<size_t>(Frames) * 2);
    } else {
      // Decoded frames are interleaved, while each voice reads a ring of its own: in stereo, frame
      // 3 of channel 1 comes from index 3 * 2 + 1 = 7.
      for (int32_t f = 0; f < Frames; ++f) pHalf[f] = m_pDecodingBuffer[f * Channels + c];
    }
    // Past the stream's end the half is silent until the frame step stops the voices.
    if (bEnded && Frames < HALF_SAMPLES) std::memset(pHalf + Frames, 0, static_cast<size_t>(HALF_SAMPLES - Frames) * 2);
  }
}

// Works only from READY: fills both halves, acquires and sets up one voice per channel, then
// starts them together. Voices begin silent and get their level from SetLevel at the end, so a
// volume set before the start still applies.
void tNTSnd_VorbisHandle::Start() {
  NTSnd::tHold Hold(HandleMutex());
  if (!m_pEffect) return;
  if (m_State != tQFSnd::READY) {
    // Before its decoder has its data nothing can decode; after a start, a
    // second one would take further voices.
    if (m_pEffect->GetPreCached())
      QFFAILF("SOUND ERROR: Sound %s is not ready to start, pre-cache is not complete. Wait for tQFSnd::READY status.",
              m_pEffect->GetFilename());
    else
      QFFAILF("SOUND ERROR: Sound %s is not ready to start (state %d)", m_pEffect->GetFilename(),
              static_cast<int32_t>(m_State.load()));
    return;
  }
  // Both halves must hold sound before the voices run, since the frame step refills a half only
  // after the voice has left it.
  Buffer(false);
  Buffer(true);
  m_bArticulated = m_pHandle && m_pHandle->Get3DFlag();
  tNTSnd_Wii* pWii = m_pEffect->GetOGG()->GetWii();
  for (int32_t c = 0; c < m_NumChannels; ++c) {
    tVChannelBuffer& rChannel = m_ChannelBuffers[c];
    rChannel.m_Voice = AXAcquireVoice(NTSnd::VOICE_PRIORITY, tNTSnd_Wii::AXDropVoiceCallback, this);
    if (!rChannel.m_Voice) {
      QFFAILF("SOUND ERROR: Sound %s could not acquire one or more voices!", m_pEffect->GetFilename());
      // A voice already acquired for an earlier channel stays in its record and is freed by
      // Release.
      m_State = tQFSnd::INTERRUPTED;
      return;
    }
    if (m_bArticulated) {
      AXARTInitSound(&rChannel.m_AXARTSound, rChannel.m_Voice, static_cast<uint32_t>(m_VorbisDecoder.GetFrequency()));
      AXARTInitArt3D(&rChannel.m_AXART3D);
      AXARTInitArtVolume(&rChannel.m_AXARTLevel);
      rChannel.m_AXARTLevel.attenuation = NTSnd::ArticulationLevel(pWii ? pWii->ConvertToDecibels(0.0f) : 0);
      AXARTAddArticulator(&rChannel.m_AXARTSound, &rChannel.m_AXART3D.art);
      AXARTAddArticulator(&rChannel.m_AXARTSound, &rChannel.m_AXARTLevel.art);
      AXARTAddSound(&rChannel.m_AXARTSound);
    } else {
      int32_t Pan, Span;
      GetSimplePanData(c, Pan, Span);
      MIXInitChannel(rChannel.m_Voice, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, Pan, Span, 0);
    }
    ConfigureBufferFormat(c);
  }
  {
    // With interrupts off no audio frame can begin between the two changes, so the channels of a
    // stereo stream start at the same sample. The frame step relies on this, as it follows channel
    // 0 alone.
    NTSnd::tInterruptsOff Off;
    for (int32_t c = 0; c < m_NumChannels; ++c) AXSetVoiceState(m_ChannelBuffers[c].m_Voice, AX_PB_STATE_RUN);
  }
  SetLevel(m_fLevel);
  m_State = tQFSnd::PLAYING;
}

// Starts a looped sound over on the voices it already has. A pure stream opens its file again;
// other effects decode once more from the data in memory. On failure the decoder stays reset and
// the voices stay stopped.
void tNTSnd_VorbisHandle::RestartFromFileStart() {
  tNTSnd_VorbisEffect* pEffect = m_pEffect;
  m_VorbisDecoder.Reset();
  bool bStarted;
  if (pEffect->GetStreamed() && !pEffect->GetPreCached()) {
    if (m_pFile) QFFile_Close(m_pFile);
    m_pFile = QFFile_Open(pEffect->GetFilename());
    if (!m_pFile) {
      // Nothing more decodes: the handle plays on silent.
      QFFAILF("SOUND ERROR: Failed to load file %s", pEffect->GetFilename());
      return;
    }
    const int32_t Size = QFFile_GetSize(m_pFile);
    bStarted = m_VorbisDecoder.Initialise(m_pFile, static_cast<uint32_t>(Size > 0 ? Size : 0));
  } else {
    // The whole of what the effect holds, marked complete when that is the whole file.
    const bool bWhole = !pEffect->GetStreamedStart() || pEffect->GetLoadedRestOfFile();
    // If a streamed start has only its chunk, the decoder gets just that and LoadRestOfFile
    // appends the remainder as at the first start. With the whole file present the decoder is
    // marked complete instead, so the rest is not appended a second time.
    int32_t Length = bWhole ? pEffect->GetFileSize() : tNTSnd_Vorbis::PRECACHE_BYTES;
    if (Length > pEffect->GetDataBytes()) Length = pEffect->GetDataBytes();
    bStarted = Length > 0 && m_VorbisDecoder.Initialise(pEffect->GetOGGData(), static_cast<uint32_t>(Length));
    if (bStarted && pEffect->GetStreamedStart() && bWhole) m_VorbisDecoder.ForceAppended();
  }
  // The rings and voices were made for m_NumChannels. A file that now decodes to another number
  // would not match them.
  if (!bStarted || m_VorbisDecoder.GetNumChannels() != m_NumChannels) {
    m_VorbisDecoder.Reset();
    QFFAILF("SOUND ERROR: The Ogg Vorbis stream %s cannot start again", pEffect->GetFilename());
    return;
  }
  // The ends are cleared before the halves are decoded, which may find the end again.
  for (int32_t c = 0; c < m_NumChannels; ++c) m_ChannelBuffers[c].m_iEndPtr = 0;
  Buffer(false);
  Buffer(true);
  for (int32_t c = 0; c < m_NumChannels; ++c) ConfigureBufferFormat(c);
  {
    NTSnd::tInterruptsOff Off;
    for (int32_t c = 0; c < m_NumChannels; ++c) AXSetVoiceState(m_ChannelBuffers[c].m_Voice, AX_PB_STATE_RUN);
  }
  // ProcessAudioFrame copies the current position to the previous one when this returns. Without
  // this line the old position near the end would be kept, and the restarted voice would look as
  // if it had just wrapped.
  m_ChannelBuffers[0].m_iCurrentPtr = m_ChannelBuffers[0].m_iPreviousPtr;
}

// Follows channel 0 through the ring. Passing the middle frees the first half for new data and
// wrapping frees the second, so the decoder stays up to a ring ahead. Once the decoder has
// finished, the step only waits for the position to pass the audio end, then loops or finishes.
// ForEachListed calls it with the handle mutex held.
void tNTSnd_VorbisHandle::ProcessAudioFrame() {
  tVChannelBuffer& rClock = m_ChannelBuffers[0];
#if ORBIAN_RELEASE_BUILD
  // The release build's drop callback does nothing: a voice whose
  // sound-library voice was taken ends here, as the development build's
  // drop ends it, rather than waiting for ever on a position that no longer
  // moves.
  if (!AXIsVoiceValid(rClock.m_Voice)) {
    {
      NTSnd::tInterruptsOff Off;
      for (int32_t c = 0; c < m_NumChannels; ++c)
        if (AXIsVoiceValid(m_ChannelBuffers[c].m_Voice)) AXSetVoiceState(m_ChannelBuffers[c].m_Voice, AX_PB_STATE_STOP);
    }
    m_State = tQFSnd::INTERRUPTED;
    return;
  }
#endif
  // The voice reports a sample address; doubled, it is in bytes like the ring and end pointers.
  rClock.m_iCurrentPtr = AXGetVoiceCurrentAddr(rClock.m_Voice) * 2;
  // The decoder finishes well before its last samples are heard, so the voices may stop only when
  // the position passes m_iEndPtr. An end at the ring's very start is seen after the wrap, when
  // End <= Current holds.
  if (m_VorbisDecoder.GetFinished() && NTSnd::EndPassed(rClock.m_iPreviousPtr, rClock.m_iCurrentPtr, rClock.m_iEndPtr)) {
    {
      NTSnd::tInterruptsOff Off;
      for (int32_t c = 0; c < m_NumChannels; ++c) AXSetVoiceState(m_ChannelBuffers[c].m_Voice, AX_PB_STATE_STOP);
    }
    if (IsLooped()) {
      RestartFromFileStart();
    } else {
      m_State = tQFSnd::FINISHED;
    }
  } else if (m_VorbisDecoder.GetValid() && !m_VorbisDecoder.GetFinished()) {
    if (rClock.m_iCurrentPtr < rClock.m_iPreviousPtr) {
      Buffer(true);
    } else if (rClock.m_iPreviousPtr < rClock.m_iHalfPtr && rClock.m_iHalfPtr <= rClock.m_iCurrentPtr) {
      Buffer(false);
    }
  }
  rClock.m_iPreviousPtr = rClock.m_iCurrentPtr;
}

// The level is multiplied by the handle's VOLSCALE. Scale starts at 0, so without a handle the
// level passed to ConvertToDecibels is 0. A result of -60, which is -6 dB, is stored for an
// articulated voice as -60 * 65536.
void tNTSnd_VorbisHandle::SetLevel(float fLevel) {
  float Scale = 0.0f;
  if (m_pHandle) m_pHandle->GetAttribute("VOLSCALE", &Scale);
  tNTSnd_Wii* pWii = m_pEffect ? m_pEffect->GetOGG()->GetWii() : nullptr;
  const int32_t Level = pWii ? pWii->ConvertToDecibels(fLevel * Scale) : 0;
  // Without the handle mutex (the attributes' way) only what the main thread
  // owns is read: the voices, not the channel count the loader sets.
  if (m_bArticulated) {
    // The articulation service reads these records in the frame step.
    NTSnd::tHold Hold(*tNTSnd_Wii::GetMutex());
    for (tVChannelBuffer& rChannel : m_ChannelBuffers)
      if (rChannel.m_Voice) rChannel.m_AXARTLevel.attenuation = NTSnd::ArticulationLevel(Level);
    return;
  }
  for (tVChannelBuffer& rChannel : m_ChannelBuffers)
    if (rChannel.m_Voice) MIXSetInput(rChannel.m_Voice, Level);
}

void tNTSnd_VorbisHandle::SetAttribute(int32_t ID, float Value) {
  switch (static_cast<uint32_t>(ID)) {
    case QFSND_ATTR_VOL:
      // The value is kept as well as applied: before Start there is no voice to set, and Start
      // passes m_fLevel to SetLevel.
      m_fLevel = Value;
      SetLevel(Value);
      break;
    case QFSND_ATTR_MIND: m_fMinDist = Value; break;
    case QFSND_ATTR_MAXD: m_fMaxDist = Value; break;
    case QFSND_ATTR_RMOT: m_iRemoteSpeaker = NTSnd::ToInt(Value); break;
    default: break;
  }
}

// Pauses are counted: after two pauses the voices run again only at the second resume. A streamed
// start does not continue where it stopped. Its decoder is reset on pause and begins from the
// chunk on resume, which lets the memory for the rest of the file go in the meantime. Calls
// outside PLAYING are ignored and not counted.
void tNTSnd_VorbisHandle::Pause(bool bPause) {
  NTSnd::tHold Hold(HandleMutex());
  if (!m_pEffect || m_State != tQFSnd::PLAYING) return;
  if (bPause) {
    ++m_iPauseCount;
  } else if (m_iPauseCount > 0) {
    --m_iPauseCount;
  }
  const bool bStreamedStart = m_pEffect->GetStreamedStart();
  // m_bPaused still being set marks the change from paused to playing, so a resume without a pause
  // before it does not restart the stream.
  if (m_iPauseCount == 0 && m_bPaused) {
    if (bStreamedStart) {
      // From its start again: the rest of the file is loaded again as it plays.
      TellPreCache(0.0f, true);
#if !ORBIAN_RELEASE_BUILD
      if (!OtherHoldsRest()) m_pEffect->SetLoadedRestOfFile(false);
#endif
      int32_t Length = tNTSnd_Vorbis::PRECACHE_BYTES;
      if (Length > m_pEffect->GetDataBytes()) Length = m_pEffect->GetDataBytes();
      if (Length > 0 && m_VorbisDecoder.Initialise(m_pEffect->GetOGGData(), static_cast<uint32_t>(Length))) {
        // An end found before the pause would otherwise stop the restarted voices too early. It is
        // cleared before Buffer, which may set it again for a short sound.
        for (int32_t c = 0; c < m_NumChannels; ++c) m_ChannelBuffers[c].m_iEndPtr = 0;
        Buffer(false);
        Buffer(true);
        for (int32_t c = 0; c < m_NumChannels; ++c) ConfigureBufferFormat(c);
      } else {
        QFFAILF("SOUND ERROR: The Ogg Vorbis stream %s cannot start again", m_pEffect->GetFilename());
      }
    }
    m_bPaused = false;
  }
  {
    NTSnd::tInterruptsOff Off;
    for (int32_t c = 0; c < m_NumChannels; ++c)
      if (m_ChannelBuffers[c].m_Voice)
        AXSetVoiceState(m_ChannelBuffers[c].m_Voice, m_iPauseCount == 0 ? AX_PB_STATE_RUN : AX_PB_STATE_STOP);
  }
  if (m_iPauseCount > 0) {
    m_bPaused = true;
    if (bStreamedStart) {
      // The decoder must let go of the data before the block is returned or cut back. It also no
      // longer counts as holding the rest, so other handles of the effect may drop it.
      m_VorbisDecoder.Reset();
#if ORBIAN_RELEASE_BUILD
      // The block goes back at once: the effect's data is its chunk again.
      GiveBackStreamBlock();
#else
      m_bWantsToDumpPrecache = true;
#endif
    }
  }
}

void tNTSnd_VorbisHandle::Stop(int32_t) {
  NTSnd::tHold Hold(HandleMutex());
  ProcessStop(true);
}

// Silences the voices and marks the handle INTERRUPTED, but keeps voices, rings and list entry
// until Release. The caller holds the handle mutex. bMainThread decides whether PRECACHECOM is set
// at once or left for Poll.
void tNTSnd_VorbisHandle::ProcessStop(bool bMainThread) {
#if ORBIAN_RELEASE_BUILD
  if (m_pEffect && m_pEffect->GetStreamedStart()) {
    TellPreCache(0.0f, bMainThread);
    GiveBackStreamBlock();
  }
#else
  (void)bMainThread;
#endif
  {
    NTSnd::tInterruptsOff Off;
    for (tVChannelBuffer& rChannel : m_ChannelBuffers)
      if (rChannel.m_Voice) AXSetVoiceState(rChannel.m_Voice, AX_PB_STATE_STOP);
  }
#if ORBIAN_RELEASE_BUILD
  // GiveBackStreamBlock may have pointed this decoder at the shorter chunk while it stood further
  // on in the file. Resetting it before the mutex is released keeps it from decoding there.
  m_VorbisDecoder.Reset();
#endif
  m_State = tQFSnd::INTERRUPTED;
}

void tNTSnd_VorbisHandle::Update3D(qfvector& rPosition, qfvector&) {
  // This is the module's mutex and not the handle mutex: the frame step reads the articulation
  // records under it, as SetLevel also respects.
  NTSnd::tHold Hold(*tNTSnd_Wii::GetMutex());
  for (tVChannelBuffer& rChannel : m_ChannelBuffers)
    if (rChannel.m_Voice) NTSnd::Write3D(rChannel.m_AXART3D, rPosition);
}

// Takes the handle apart in a fixed order: stop, leave the active list, decoder, file, voices,
// rings, the effect's data and last the fields. Reset clears m_bInUse at the end, so ClaimFromPool
// cannot pick the entry while parts of it are still in use.
void tNTSnd_VorbisHandle::Release() {
  NTSnd::tHold Hold(HandleMutex());
  ++m_iSequenceID;  // work begun with the mutex released is dropped
#if ORBIAN_RELEASE_BUILD
  // A finished voice may still hold its stream block.
  ProcessStop(true);
#else
  const tQFSnd::tState State = m_State;
  // Stop locks the handle mutex that this method already holds, so the mutex has to allow a second
  // lock by its owner.
  if (State != tQFSnd::INTERRUPTED && State != tQFSnd::FINISHED) Stop(0);
#endif
  NTSnd::LeaveList(tNTSnd_Vorbis::m_pHandles, this, m_iOGGChannel);
  m_VorbisDecoder.Reset();
  m_VorbisDecoder.Release();
  if (m_pFile) QFFile_Close(m_pFile);
  m_pFile = 0;
  {
    // The voices go before the rings they read.
    NTSnd::tInterruptsOff Off;
    for (tVChannelBuffer& rChannel : m_ChannelBuffers) {
      if (rChannel.m_Voice) {
        // A voice has to leave the service Start gave it to, articulation or mixer, before it is
        // freed. m_bArticulated must therefore not change between Start and here.
        if (m_bArticulated) {
          AXARTRemoveSound(&rChannel.m_AXARTSound);
        } else {
          MIXReleaseChannel(rChannel.m_Voice);
        }
        AXFreeVoice(rChannel.m_Voice);
      }
      rChannel = tVChannelBuffer();
    }
  }
  ReleaseBlock();
  if (m_pEffect && m_pEffect->GetPreCached() && !m_pEffect->GetStreamed()) {
    // The last handle of a precached effect frees its data.
    if (m_pEffect->GetRefCount() < 2) m_pEffect->ReleaseData();
    m_pEffect->DecRef();
  }
  Reset();
}

#if ORBIAN_RELEASE_BUILD
// The file is read with the mutex released into a block only this voice
// holds; the result is dropped when the voice was released or claimed again
// meanwhile.  A file that is missing, empty, larger than a block or shorter
// than its length interrupts the voice.
void tNTSnd_VorbisHandle::ReadIntoDynamicBlock() {
  tNTSnd_VorbisEffect* pEffect = m_pEffect;
  tNTSnd_Vorbis* pOGG = pEffect->GetOGG();
  uint8_t* pBlock = static_cast<uint8_t*>(pOGG->UseDynamicMemBlock(this));
  if (!pBlock) {
    Interrupt("No block is free for the Ogg Vorbis file");
    return;
  }
  char Name[NTSnd::NAME_SIZE];
  std::memcpy(Name, pEffect->GetFilename(), sizeof(Name));
  const uint32_t Use = m_iSequenceID;
  tQFMutex& rMutex = HandleMutex();
  rMutex.Unlock();
  int32_t Size = -1;
  int32_t Read = 0;
  if (const uint32_t File = QFFile_Open(Name)) {
    Size = QFFile_GetSize(File);
    if (Size > 0 && Size <= tNTSnd_Vorbis::DYNAMIC_BLOCK_BYTES) Read = QFFile_ReadBytes(File, pBlock, Size);
    QFFile_Close(File);
  }
  rMutex.Lock(tQFMutex::WAIT_INFINITE);
  // The sequence number and the effect pointer are tested before pEffect is followed, as the
  // effect may be gone. If another voice supplied the data meanwhile, this block goes back and
  // UpdatePreCache carries on with the data that is there.
  if (m_iSequenceID != Use || m_pEffect != pEffect || pEffect->GetOGGData()) {
    pOGG->ReturnDynamicMemBlock(pBlock);
    return;
  }
  if (Size <= 0 || Size > tNTSnd_Vorbis::DYNAMIC_BLOCK_BYTES || Read != Size) {
    pOGG->ReturnDynamicMemBlock(pBlock);
    if (Size < 0) QFFAILF("SOUND ERROR: Failed to open file %s!", Name);
    Interrupt(Size > tNTSnd_Vorbis::DYNAMIC_BLOCK_BYTES ? "The Ogg Vorbis file does not fit its block"
                                                         : "The Ogg Vorbis file could not be read");
    return;
  }
  pEffect->SetFileSize(Size);
  pEffect->SetOGGData(pBlock, Size);
  // A precached stream whose start could not be read at load is whole now.
  if (pEffect->GetStreamedStart()) pEffect->SetLoadedRestOfFile(true);
}

// The chunk is copied to the block's start and the rest of the file read
// after it with the mutex released: the block is this voice's alone until it
// becomes the effect's data, so no other voice can take it meanwhile.  A file
// that does not fit a block is never copied, and a voice that finds no free
// block tries again at the next step; both play on from the chunk.
void tNTSnd_VorbisHandle::ReadRestIntoStreamBlock() {
  tNTSnd_VorbisEffect* pEffect = m_pEffect;
  tNTSnd_Vorbis* pOGG = pEffect->GetOGG();
  const int32_t FileSize = pEffect->GetFileSize();
  // A file no longer than the chunk has no rest, and less than a full chunk could not be copied
  // below. The block size is 0 when Preallocate made no blocks, which ends the attempt here too.
  if (FileSize <= tNTSnd_Vorbis::PRECACHE_BYTES || pEffect->GetDataBytes() < tNTSnd_Vorbis::PRECACHE_BYTES ||
      static_cast<uint32_t>(FileSize) > pOGG->GetStreamBlockSize())
    return;
  uint8_t* pBlock = static_cast<uint8_t*>(pOGG->UseStreamMemBlock(this));
  if (!pBlock) return;
  m_pClaimedBuffer = pBlock;
  std::memcpy(pBlock, pEffect->GetOGGData(), tNTSnd_Vorbis::PRECACHE_BYTES);
  char Name[NTSnd::NAME_SIZE];
  std::memcpy(Name, pEffect->GetFilename(), sizeof(Name));
  const uint32_t Use = m_iSequenceID;
  const int64_t Rest = FileSize - tNTSnd_Vorbis::PRECACHE_BYTES;
  tQFMutex& rMutex = HandleMutex();
  rMutex.Unlock();
  int64_t Read = -1;
  if (tFileSystem::tFileHandle* pFile = tFileSystem::OpenRead(Name, 0)) {
    pFile->SetPriority(tFileSystem::FSPRIORITY_Highest);
    Read = 0;
    // Never past the block: the file's length now may differ from its length at load.
    if (pFile->Length() == FileSize && pFile->SeekForward(tNTSnd_Vorbis::PRECACHE_BYTES))
      Read = pFile->Read(pBlock + tNTSnd_Vorbis::PRECACHE_BYTES, Rest);
    pFile->Close();
  }
  rMutex.Lock(tQFMutex::WAIT_INFINITE);
  // The pointer is cleared only if it still names this block, since a release and a new claim may
  // have given the handle another one during the read.
  if (m_pClaimedBuffer == pBlock) m_pClaimedBuffer = nullptr;
  if (m_iSequenceID != Use || m_pEffect != pEffect || m_State != tQFSnd::PLAYING || m_bPaused ||
      !m_VorbisDecoder.GetValid()) {
    pOGG->ReturnStreamMemBlock(pBlock);
    return;
  }
  // Only the complete rest is accepted. m_bRestFailed then stops LoadRestOfFile from reading the
  // file again at each step of this play.
  if (Read != Rest) {
    // The block is freed again (two serve the whole game); this play goes on
    // from its chunk.
    if (Read < 0) QFFAILF("SOUND ERROR: Failed to open file %s!", Name);
    else QFFAILF("SOUND ERROR: Failed to read the rest of %s", Name);
    pOGG->ReturnStreamMemBlock(pBlock);
    TellPreCache(0.0f, false);
    m_bRestFailed = true;
    return;
  }
  m_pClaimedBuffer = pBlock;
  // The chunk is not freed when the block takes its place. This voice keeps it, so that
  // GiveBackStreamBlock can make it the effect's data again without reading the disc.
  m_pPreBufferedChunk = pEffect->GetOGGData();
  pEffect->SetOGGData(pBlock, FileSize);
  RepointEffectDecoders();
  TellPreCache(1.0f, false);
  m_VorbisDecoder.AppendData(pBlock, static_cast<uint32_t>(FileSize));
  pEffect->SetLoadedRestOfFile(true);
}

// Acts only for the voice that keeps the chunk, and otherwise returns at once. If another voice of
// the effect decodes from the whole file, the block and the chunk pass to that voice, which gives
// them back when it stops in turn. If none does, the chunk becomes the effect's data again and the
// block is free for other sounds.
void tNTSnd_VorbisHandle::GiveBackStreamBlock() {
  if (!m_pPreBufferedChunk || !m_pEffect) return;
  tNTSnd_VorbisEffect* pEffect = m_pEffect;
  tNTSnd_Vorbis* pOGG = pEffect->GetOGG();
  // A voice of the effect decoding past the chunk keeps the block.
  tNTSnd_VorbisHandle* pPool = tNTSnd_VorbisEffect::Handles();
  for (int32_t i = 0; i < tNTSnd_Vorbis::MAX_HANDLES; ++i) {
    tNTSnd_VorbisHandle& rOther = pPool[i];
    if (&rOther == this || !rOther.IsInUse() || rOther.m_pEffect != pEffect || !rOther.m_VorbisDecoder.GetValid() ||
        !rOther.m_VorbisDecoder.GetDataAppended() || rOther.m_pPreBufferedChunk)
      continue;
    rOther.m_pPreBufferedChunk = m_pPreBufferedChunk;
    rOther.m_pClaimedBuffer = m_pClaimedBuffer;
    pOGG->HandOverStreamMemBlock(m_pClaimedBuffer, &rOther);
    m_pPreBufferedChunk = nullptr;
    m_pClaimedBuffer = nullptr;
    return;
  }
  pOGG->ReturnStreamMemBlock(m_pClaimedBuffer);
  pEffect->SetOGGData(m_pPreBufferedChunk, tNTSnd_Vorbis::PRECACHE_BYTES);
  pEffect->SetLoadedRestOfFile(false);
  m_pPreBufferedChunk = nullptr;
  m_pClaimedBuffer = nullptr;
  // Decoders of the effect that are still within the chunk were pointing into the block just
  // returned, so they have to move to the chunk before the mutex is released and another voice can
  // fill the block.
  RepointEffectDecoders();
}
#endif

// A playing sample: buffers, voices, the stream loader and the frame step.
#include <cstring>

#include "NTSndStream.h"
#include "Platform/ByteOrder.h"
#include "Platform/MIX.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFSnd/NTSndMCS.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndFormat.h"
#include "XQMem/XQMem.h"

using namespace NTSndMCSFile;

namespace {
// Plays one sample with one hardware voice per channel, from the effect's own data, a precached
// copy of the file or a stream. Use resets the handle, enters it in the active list and, unless
// the sample is precached only, lets PreBuffer fill the buffer and claim the voices; Start then
// sets them running. For a stream, UpdatePreCache reads packets from disc into a cache, and
// ProcessAudioFrame follows the voices and has Buffer copy those packets into the ring halves just
// played. Packet counts in the loader and in each slot tie the two sides together. Release undoes
// it all.
constexpr const char* FILE_NAME = "NTSndMCSHandle.cpp";
// The ring's last nibble, counted from its first.
constexpr uint32_t RING_LAST_NIBBLE = 2 * STREAM_RING - 1;
}  // namespace

// The lock is taken again by the same thread, for instance when Use holds it and PreBuffer ends in
// Stop, so it has to allow nesting.
tQFMutex& tNTSnd_MCSHandle::HandleMutex() { return NTSnd::HandleMutex<tNTSnd_MCSHandle>("HandleAttribMutex"); }

bool tNTSnd_MCSHandle::IsLooped() const { return m_pHandle && m_pHandle->GetRepeat(); }

// Ends the handle after a failure. Voices, buffer and file stay claimed until Release, and callers
// recognise the failure by the INTERRUPTED state.
void tNTSnd_MCSHandle::Interrupt(const char* pWhy) {
  QFFAILF("SOUND ERROR: %s (%s)", pWhy, m_pEffect ? m_pEffect->GetFilename() : "");
  Stop(0);
}

bool tNTSnd_MCSHandle::EnterActiveList() { return NTSnd::EnterList(tNTSnd_MCS::m_pHandles, this, m_iMCSChannel); }

// An in-memory sample points straight into the effect's data, which must not be freed here; the
// ownership flag tells it from a claimed buffer.
void tNTSnd_MCSHandle::ReleaseBuffer() {
  if (m_bOwnsBuffer && m_pStreamBuffer) tXQMem::Release(m_pStreamBuffer);
  m_pStreamBuffer = nullptr;
  m_bOwnsBuffer = false;
}

// Overwrites the slots without freeing their voices, so a handle that holds voices must go through
// Release, which frees them first.
void tNTSnd_MCSHandle::Reset() {
  m_pHandle = nullptr;
  m_iRemoteSpeaker = 0;
  m_iSampleFrequency = 32000;
  m_bInUse = false;
  m_iPauseCount = 0;
  m_iMCSChannel = 0;
  m_fLevel = 1.0f;
  m_fMinDist = m_fMaxDist = 0.0f;
  // Closed before the loader's record is replaced, since that record holds the only copy of the
  // handle kept here.
  if (m_SLM.m_FileHandle) QFFile_Close(m_SLM.m_FileHandle);
  m_SLM = tNTSnd_StreamLoadingManager();
  for (tNTSnd_StreamManager& Slot : m_StreamManager) Slot = tNTSnd_StreamManager();
  ReleaseBuffer();
  m_pEffect = nullptr;
  m_State = tQFSnd::WAITING;
}

// True means that the handle got its place in the active list. A failure while buffering shows in
// the state alone.
bool tNTSnd_MCSHandle::Use(tNTSnd_MCSEffect* pEffect, tQFSnd_IHandle* pHandle) {
  NTSnd::tHold Hold(HandleMutex());
  Reset();
  m_State = tQFSnd::WAITING;
  m_bInUse = true;
  float Frequency = 0.0f;
  if (pHandle && pHandle->GetAttribute("FREQUENCY", &Frequency)) m_iSampleFrequency = NTSnd::ToInt(Frequency);
  m_pHandle = pHandle;
  m_pEffect = pEffect;
  m_iMCSChannel = -1;
  if (!EnterActiveList()) {
    QFFAIL("SOUND ERROR: No MSF channels free!");
    Release();
    return false;
  }
  const bool bStreamed = pEffect->GetStreamed();
  const bool bPreCache = pEffect->GetPreCached();
  // A sample that is precached but not streamed is left in BUFFERING with no voices;
  // UpdatePreCache loads it later.
  if (bStreamed || !bPreCache) PreBuffer();
  // PreBuffer may have interrupted the handle, and that state must survive.
  if (m_State != tQFSnd::INTERRUPTED) m_State = (bStreamed || bPreCache) ? tQFSnd::BUFFERING : tQFSnd::READY;
  return true;
}

// Chooses the memory by kind: rings and cache for a stream, the file without its header for a
// precached sample, the effect's own data otherwise. A stereo stream gets two rings followed by
// STREAM_PACKETS packets of two steps each.
bool tNTSnd_MCSHandle::ClaimBufferSpace() {
  const int32_t Channels = m_pEffect->GetNumChannels();
  int32_t Bytes = 0;
  if (m_pEffect->GetStreamed()) {
    if (m_pStreamBuffer) {
      QFFAIL("SOUND ERROR: Buffer pointer is not NULL. This shouldn't happen!");
      ReleaseBuffer();
    }
    // A ring per channel, then the cache's packets.
    Bytes = Channels * static_cast<int32_t>(STREAM_RING + STREAM_PACKETS * STREAM_STEP);
  } else if (m_pEffect->GetPreCached()) {
    Bytes = m_pEffect->GetFileSize() - static_cast<int32_t>(HEADER_BYTES);
  } else {
    m_pStreamBuffer = m_pEffect->GetMCSData();
    m_bOwnsBuffer = false;
    return true;
  }
  m_pStreamBuffer = Bytes > 0 ? static_cast<uint8_t*>(tXQMem::Claim(Bytes, NTSnd::CLAIM_BUFFER, __LINE__, FILE_NAME))
                              : nullptr;
  if (!m_pStreamBuffer) {
    Interrupt("Could not claim the sample buffer");
    return false;
  }
  m_bOwnsBuffer = true;
  return true;
}

// Despite its name it returns with the data in place, as the count read is used at once. A
// misaligned file position is reported but the read still goes ahead. False means that part of the
// destination was filled with zeros.
bool tNTSnd_MCSHandle::PerformAsynchAudioDataLoad(void* pDest, int32_t Bytes) {
  const int32_t Position = QFFile_GetCurrentPtr(m_SLM.m_FileHandle);
  if (Position % 4 != 0) QFFAILF("SOUND ERROR: File offset needs to be multiple of 4 bytes, it is currently %d", Position);
  const int32_t Read = Bytes > 0 ? QFFile_ReadBytes(m_SLM.m_FileHandle, pDest, Bytes) : 0;
  // What the disc did not give plays as silence rather than as old data.
  if (Read < Bytes) std::memset(static_cast<uint8_t*>(pDest) + (Read > 0 ? Read : 0), 0, Bytes - (Read > 0 ? Read : 0));
  return Read == Bytes;
}

// Gets the sample data in place and then claims a voice for each channel. The order matters,
// because ConfigureBufferFormat reads the channel headers from that data.
void tNTSnd_MCSHandle::PreBuffer() {
  const int32_t Channels = m_pEffect->GetNumChannels();
  if (m_pEffect->GetStreamed()) {
    if (!ClaimBufferSpace()) return;
    m_SLM.m_FileHandle = QFFile_Open(m_pEffect->GetFilename());
    if (!m_SLM.m_FileHandle) {
      QFFAILF("SOUND ERROR: Failed to open stream file %s", m_pEffect->GetFilename());
      Stop(0);
      return;
    }
    QFFile_AdvancePtr(m_SLM.m_FileHandle, HEADER_BYTES);
    m_SLM.m_iFilePtrStart = QFFile_GetCurrentPtr(m_SLM.m_FileHandle);
    // The first two steps of every channel go through the cache into the rings.
    uint8_t* pCache = GetBufferedPacketFromCache(0, 0);
    // The cache is only scratch space here: no packet is counted, so the loader can overwrite it
    // afterwards. It must be at least as large as the rings together.
    PerformAsynchAudioDataLoad(pCache, Channels * static_cast<int32_t>(STREAM_RING));
    for (int32_t c = 0; c < Channels; ++c) {
      uint8_t* pRing = m_pStreamBuffer + c * STREAM_RING;
      // The file alternates the channels step by step. In stereo, channel 1's second step is the
      // cache's step 1 + 1 * 2 = 3 and goes to the second half of ring 1.
      for (uint32_t Step = 0; Step < STREAM_RING / STREAM_STEP; ++Step)
        std::memcpy(pRing + Step * STREAM_STEP, pCache + c * STREAM_STEP + Step * Channels * STREAM_STEP, STREAM_STEP);
    }
  } else if (m_pEffect->GetPreCached()) {
    const uint32_t File = QFFile_Open(m_pEffect->GetFilename());
    if (!File) {
      QFFAILF("SOUND ERROR: Failed to open stream file %s", m_pEffect->GetFilename());
      Stop(0);
      return;
    }
    if (!ClaimBufferSpace()) {
      QFFile_Close(File);
      return;
    }
    QFFile_AdvancePtr(File, HEADER_BYTES);
    const int32_t Bytes = m_pEffect->GetFileSize() - static_cast<int32_t>(HEADER_BYTES);
    const int32_t Read = QFFile_ReadBytes(File, m_pStreamBuffer, Bytes);
    QFFile_Close(File);
    if (Read < Bytes) std::memset(m_pStreamBuffer + (Read > 0 ? Read : 0), 0, Bytes - (Read > 0 ? Read : 0));
    QFDebug_Printf("AUDIO: PRE_LOAD OF DYNAMIC IN-MEM SAMPLE COMPLETED!\n");
    // The channel headers came with the data: each must start its voice inside its channel.
    for (int32_t c = 0; c < Channels; ++c)
      if (!tNTSnd_MCSEffect::DSPOffsetFits(m_pStreamBuffer + m_pEffect->GetChannelStart(c),
                                           2u * static_cast<uint32_t>(m_pEffect->m_iChannelSize[c]))) {
        Interrupt("A channel of the precached sample starts outside its data");
        return;
      }
  } else {
    // Its result needs no check: for in-memory data it just takes over the effect's pointer and
    // returns true.
    ClaimBufferSpace();
  }
  for (int32_t c = 0; c < Channels; ++c) {
    // The channel order gives the output slot for each channel of the data. The slot remembers its
    // channel in m_iBuffer, which must be set before the voice is configured.
    const int32_t Slot = m_pEffect->m_iChannelOrder[c];
    m_StreamManager[Slot].m_bThisChannelActive = true;
    m_StreamManager[Slot].m_iBuffer = c;
    ClaimVoiceAndMixerChannel(Slot);
    if (m_State == tQFSnd::INTERRUPTED) return;
  }
}

void tNTSnd_MCSHandle::GetSimplePanData(int32_t Slot, int32_t& rPan, int32_t& rSpan) const {
  rPan = NTSnd::SLOT_PANS[Slot].m_Pan;
  rSpan = NTSnd::SLOT_PANS[Slot].m_Span;
}

void tNTSnd_MCSHandle::ClaimVoiceAndMixerChannel(int32_t Slot) {
  tNTSnd_StreamManager& rSlot = m_StreamManager[Slot];
  bool bConfigured = false;
  {
    // Interrupts stay off from acquiring the voice to the end of its set-up, so the audio
    // interrupt cannot run on a half-configured voice. The failures are handled after this block,
    // where locking and reporting no longer happen with interrupts off.
    NTSnd::tInterruptsOff Off;
    rSlot.m_Voice = AXAcquireVoice(NTSnd::VOICE_PRIORITY, nullptr, nullptr);
    if (rSlot.m_Voice) {
      // Every sample voice gets the television or speaker set-up, 3D or not:
      // its 3D attenuation arrives in its level.
      if (m_iRemoteSpeaker == 0) {
        int32_t Pan, Span;
        GetSimplePanData(Slot, Pan, Span);
        MIXInitChannel(rSlot.m_Voice, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, Pan,
                       Span, 0);
      } else {
        MIXInitChannel(rSlot.m_Voice, 0, 0, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_PAN_CENTRE,
                       MIX_SPAN_FRONT, MIX_LEVEL_SILENT);
        // The chosen speaker at the integer part of a level of 1.0 (in 0.1 dB); the level itself comes at Start.
        int32_t Speakers[MIX_SPEAKERS];
        // Speaker numbers count from 1, and 0 means the television: for number 2 the second entry
        // gets level 1 and the others stay silent.
        for (int32_t n = 0; n < MIX_SPEAKERS; ++n) Speakers[n] = m_iRemoteSpeaker == n + 1 ? 1 : MIX_LEVEL_SILENT;
        MIXRmtSetVolumes(rSlot.m_Voice, Speakers[0], Speakers[1], Speakers[2], Speakers[3], MIX_LEVEL_SILENT,
                         MIX_LEVEL_SILENT, MIX_LEVEL_SILENT, MIX_LEVEL_SILENT);
      }
      bConfigured = ConfigureBufferFormat(Slot);
    }
  }
  if (!rSlot.m_Voice) {
    Stop(0);
  } else if (!bConfigured) {
    Interrupt("A channel of the sample starts outside its data");
  }
}

// Describes the slot's data to its voice and rewinds the slot to the start of that data. Besides
// the first set-up, it serves a restart in Start and a stream's repeat in ChannelStep. False comes
// back before any voice call is made.
bool tNTSnd_MCSHandle::ConfigureBufferFormat(int32_t Slot) {
  tNTSnd_StreamManager& rSlot = m_StreamManager[Slot];
  const int32_t c = rSlot.m_iBuffer;
  if (!rSlot.m_Voice || !m_pStreamBuffer) return false;
  uint8_t* pStart;
  uint32_t Physical, NibbleEnd;
  if (m_pEffect->GetStreamed()) {
    pStart = m_pStreamBuffer + c * STREAM_RING;
    Physical = OSCachedToPhysical(pStart);
    // The voice counts ADPCM addresses in nibbles, two to a byte, while the slot's pointers stay
    // in bytes. A ring of 0x4000 bytes at 0x1000 runs from nibble 0x2000 to 0x9FFF.
    NibbleEnd = Physical * 2 + RING_LAST_NIBBLE;
    // The ring loops in hardware. The channel header is part of its first filling only; later
    // refills put audio there, so the loop goes back to the ring's start and not to the first
    // sample after the header.
    rSlot.m_Addr.loopFlag = 1;
    rSlot.m_iPreviousPtr = Physical;
    rSlot.m_iHalfPtr = Physical + STREAM_STEP;
  } else {
    const uint32_t Size = static_cast<uint32_t>(m_pEffect->m_iChannelSize[c]);
    pStart = m_pStreamBuffer + m_pEffect->GetChannelStart(c);
    Physical = OSCachedToPhysical(pStart);
    // For 100 bytes at 0x1000 the last nibble is 0x2000 + 200 - 1 = 0x20C7, which lies in byte
    // 0x1063, the same byte as m_iEndPtr below.
    NibbleEnd = Physical * 2 + 2 * Size - 1;
    rSlot.m_Addr.loopFlag = 0;
    rSlot.m_iPreviousPtr = Physical;
    rSlot.m_iHalfPtr = Physical + Size / 2;
    // All the data is there from the start, so ChannelStep has just the end to watch for and
    // refills nothing.
    rSlot.m_bLastBlock = true;
    // The byte that holds the channel's last nibble, where the voice stops.
    rSlot.m_iEndPtr = Physical + Size - 1;
  }
  const uint32_t NibbleStart = Physical * 2;
  // Added in 64 bits: a huge offset from the file would wrap around in 32 bits and could pass the
  // range check below.
  const uint64_t Current = uint64_t(NibbleStart) + 2 * DSP_HEADER_BYTES + ByteOrder_LoadBE32(pStart + DSP_INITIAL_OFFSET);
  if (Current > NibbleEnd) return false;
  rSlot.m_DSPADPCM = pStart;
  rSlot.m_iBufferStart = NibbleStart;
  rSlot.m_iBufferEnd = NibbleEnd;
  rSlot.m_Addr.format = AX_PB_FORMAT_ADPCM;
  // The loop address is past the first frame's header byte.
  AXAddrSplit(NibbleStart + 2, rSlot.m_Addr.loopAddressHi, rSlot.m_Addr.loopAddressLo);
  AXAddrSplit(NibbleEnd, rSlot.m_Addr.endAddressHi, rSlot.m_Addr.endAddressLo);
  AXAddrSplit(static_cast<uint32_t>(Current), rSlot.m_Addr.currentAddressHi, rSlot.m_Addr.currentAddressLo);
  // The big-endian coefficients are stored as pairs: number 5 goes to a[2][1].
  for (uint32_t k = 0; k < DSP_COEF_COUNT; ++k)
    rSlot.m_ADPCM.a[k / 2][k % 2] = static_cast<int16_t>(ByteOrder_LoadBE16(pStart + DSP_COEFS + 2 * k));
  rSlot.m_ADPCM.gain = 0;
  rSlot.m_ADPCM.pred_scale = ByteOrder_LoadBE16(pStart + DSP_PRED_SCALE);
  rSlot.m_ADPCM.yn1 = static_cast<int16_t>(ByteOrder_LoadBE16(pStart + DSP_YN1));
  rSlot.m_ADPCM.yn2 = static_cast<int16_t>(ByteOrder_LoadBE16(pStart + DSP_YN2));
  AXSetVoiceType(rSlot.m_Voice, AX_PB_TYPE_STREAM);
  AXSetVoiceAdpcm(rSlot.m_Voice, &rSlot.m_ADPCM);
  AXSetVoiceAddr(rSlot.m_Voice, &rSlot.m_Addr);
  // Without rate conversion the data plays at the mixer's own rate; m_iSampleFrequency has no
  // influence here.
  AXSetVoiceSrcType(rSlot.m_Voice, AX_SRC_TYPE_NONE);
  return true;
}

// Starts a ready handle, resumes a stopped one that is not precached, and replays a finished one
// that is not streamed. The state is read once at the top, so the later decisions rest on the same
// value.
void tNTSnd_MCSHandle::Start() {
  NTSnd::tHold Hold(HandleMutex());
  if (!m_pEffect) return;
  const bool bStreamed = m_pEffect->GetStreamed();
  const bool bPreCache = m_pEffect->GetPreCached() && !bStreamed;
  const tQFSnd::tState State = m_State;
  // A finished precached handle still holds its data and may start again.
  if (bPreCache && State != tQFSnd::READY && State != tQFSnd::FINISHED) {
    QFFAILF("SOUND ERROR: Sound %s is not ready to start, pre-cache is not complete. Wait for tQFSnd::READY status.",
            m_pEffect->GetFilename());
    return;
  }
  if (bStreamed && State == tQFSnd::FINISHED) {
    QFFAILF("SOUND ERROR: Stream %s has played to its end: claim it again to play it again", m_pEffect->GetFilename());
    return;
  }
  // A finished or stopped handle left the active list at the module's poll.
  if (!EnterActiveList()) {
    QFFAIL("SOUND ERROR: No MSF channels free!");
    m_State = tQFSnd::INTERRUPTED;
    return;
  }
  const int32_t Channels = m_pEffect->GetNumChannels();
  if (State == tQFSnd::FINISHED) {
    // From the start again: every channel's data from its first frame.
    for (int32_t c = 0; c < Channels; ++c) {
      tNTSnd_StreamManager& rSlot = m_StreamManager[m_pEffect->m_iChannelOrder[c]];
      if (!rSlot.m_Voice) continue;
      rSlot.m_bThisChannelActive = true;
      // Rewinds the voice and the slot's pointers. Without it the channel would still stand at its
      // end.
      ConfigureBufferFormat(m_pEffect->m_iChannelOrder[c]);
    }
  }
  for (int32_t c = 0; c < Channels; ++c)
    if (!m_StreamManager[m_pEffect->m_iChannelOrder[c]].m_Voice)
      QFFAILF("SOUND ERROR: Voice is not aquired for this channel %s.", m_pEffect->GetFilename());
  {
    // With interrupts off the channels start together, which keeps them in step with each other.
    NTSnd::tInterruptsOff Off;
    for (int32_t c = 0; c < Channels; ++c) {
      tNTSnd_StreamManager& rSlot = m_StreamManager[m_pEffect->m_iChannelOrder[c]];
      // A channel that has ended stays silent.
      if (!rSlot.m_Voice || !rSlot.m_bThisChannelActive) continue;
      if (m_iRemoteSpeaker > 0) AXSetVoiceRmtOn(rSlot.m_Voice, 1);
      AXSetVoiceState(rSlot.m_Voice, AX_PB_STATE_RUN);
    }
  }
  // A precached sample has no voices until its load, so a level set before that was merely stored
  // and is applied now.
  if (bPreCache) SetLevel(m_fLevel);
  m_State = tQFSnd::PLAYING;
}

// Halts the voices but keeps them, along with the buffer and the file; Release gives those back.
void tNTSnd_MCSHandle::Stop(int32_t) {
  NTSnd::tHold Hold(HandleMutex());
  {
    NTSnd::tInterruptsOff Off;
    for (tNTSnd_StreamManager& rSlot : m_StreamManager)
      if (rSlot.m_Voice) AXSetVoiceState(rSlot.m_Voice, AX_PB_STATE_STOP);
  }
  m_State = tQFSnd::INTERRUPTED;
}

// Pauses nest: after two pauses the first resume leaves the voices stopped and the second one runs
// them. A surplus resume leaves the count at 0. The count also changes while the handle is not
// playing.
void tNTSnd_MCSHandle::Pause(bool bPause) {
  NTSnd::tHold Hold(HandleMutex());
  if (!m_pEffect) return;
  if (bPause) {
    ++m_iPauseCount;
  } else if (m_iPauseCount > 0) {
    --m_iPauseCount;
  }
  // Only a playing handle's voices move: a resume must not wake a handle that
  // has not started, has ended or was stopped (its ring would loop for ever).
  if (m_State != tQFSnd::PLAYING) return;
  NTSnd::tInterruptsOff Off;
  for (tNTSnd_StreamManager& rSlot : m_StreamManager)
    if (rSlot.m_Voice && rSlot.m_bThisChannelActive)
      AXSetVoiceState(rSlot.m_Voice, m_iPauseCount == 0 ? AX_PB_STATE_RUN : AX_PB_STATE_STOP);
}

// Writes to the voices claimed so far and does not store the level; SetAttribute keeps it in
// m_fLevel for voices that come later.
void tNTSnd_MCSHandle::SetLevel(float fLevel) {
  tNTSnd_Wii* pWii = m_pEffect ? m_pEffect->GetMCS()->GetWii() : nullptr;
  const int32_t Input = pWii ? pWii->ConvertToDecibels(fLevel) : 0;
  for (tNTSnd_StreamManager& rSlot : m_StreamManager)
    if (rSlot.m_Voice) MIXSetInput(rSlot.m_Voice, Input);
}

void tNTSnd_MCSHandle::SetAttribute(int32_t ID, float Value) {
  NTSnd::tHold Hold(HandleMutex());
  switch (static_cast<uint32_t>(ID)) {
    case QFSND_ATTR_VOL:
      m_fLevel = Value;
      SetLevel(Value);
      break;
    case QFSND_ATTR_MIND: m_fMinDist = Value; break;
    case QFSND_ATTR_MAXD: m_fMaxDist = Value; break;
    // The mixer routing is chosen when a voice is claimed, so a new number does not reroute voices
    // already held. Start reads it too, to switch on the speaker output.
    case QFSND_ATTR_RMOT: m_iRemoteSpeaker = NTSnd::ToInt(Value); break;
    default: break;  // 'FREQ', 'EQDF', 'MRVB' and the rest
  }
}

void tNTSnd_MCSHandle::Update3D(qfvector& rPosition, qfvector&) {
  for (tNTSnd_StreamManager& rSlot : m_StreamManager)
    if (rSlot.m_Voice) NTSnd::Write3D(rSlot.m_AXART3D, rPosition);
}

// The voices go first because they play out of the buffer, and the buffer is freed only after
// that. The handle leaves the active list before Reset, which overwrites the channel number needed
// for leaving.
void tNTSnd_MCSHandle::Release() {
  NTSnd::tHold Hold(HandleMutex());
  {
    NTSnd::tInterruptsOff Off;
    for (tNTSnd_StreamManager& rSlot : m_StreamManager) {
      if (rSlot.m_Voice) {
        // The mixer channel is released while the voice is still held, since the voice identifies
        // it.
        MIXReleaseChannel(rSlot.m_Voice);
        AXFreeVoice(rSlot.m_Voice);
      }
      rSlot = tNTSnd_StreamManager();
    }
  }
  if (m_SLM.m_FileHandle) QFFile_Close(m_SLM.m_FileHandle);
  // Zeroed so that Reset does not close the file a second time.
  m_SLM.m_FileHandle = 0;
  NTSnd::LeaveList(tNTSnd_MCS::m_pHandles, this, m_iMCSChannel);
  ReleaseBuffer();
  Reset();
}

// The cache lies behind the rings. In stereo, channel 1 of packet 3 starts 3 * 2 + 1 = 7 steps
// into it. A short last packet has smaller shares: with 1000 bytes per channel, channel 1 starts
// 1000 bytes into the packet.
uint8_t* tNTSnd_MCSHandle::GetBufferedPacketFromCache(int32_t Channel, int32_t Packet, int32_t SizePerChannel) {
  const int32_t Channels = m_pEffect->GetNumChannels();
  const int32_t Share = SizePerChannel > 0 ? SizePerChannel : static_cast<int32_t>(STREAM_STEP);
  return m_pStreamBuffer + Channels * STREAM_RING + Packet * Channels * STREAM_STEP + Channel * Share;
}

// Loads a waiting precached sample in one go, or reads at most one packet per call for a stream.
// The handle turns READY once its data or its cache is filled.
void tNTSnd_MCSHandle::UpdatePreCache() {
  if (!m_pEffect->GetStreamed()) {
    if (m_pEffect->GetPreCached() && m_State == tQFSnd::BUFFERING) {
      PreBuffer();
      if (m_State != tQFSnd::INTERRUPTED) m_State = tQFSnd::READY;
    }
    return;
  }
  const int32_t Channels = m_pEffect->GetNumChannels();
  // A packet taken by every channel leaves the cache.
  bool bAllTook = m_SLM.m_nPreCachedPackets > 0;
  // A slot's count is the number of packets it has yet to take. With 3 in the cache and slot
  // counts of 2 and 3, one channel still needs the oldest packet; at 2 and 2 its place is free.
  for (int32_t c = 0; c < Channels; ++c)
    if (m_StreamManager[m_pEffect->m_iChannelOrder[c]].m_nSPreCachedPackets >= m_SLM.m_nPreCachedPackets)
      bAllTook = false;
  if (bAllTook) --m_SLM.m_nPreCachedPackets;
  // Set once the file's last packet has been read. In a repeating stream it stays set, so the
  // position test is what prevents reopening before the next pass has reached the end too.
  if (m_SLM.m_iLastBlock >= 0) {
    if (!IsLooped()) {
      m_SLM.m_bFinished = true;
    } else if (QFFile_GetCurrentPtr(m_SLM.m_FileHandle) >= QFFile_GetSize(m_SLM.m_FileHandle)) {
      // From the data's start again.
      QFFile_Close(m_SLM.m_FileHandle);
      m_SLM.m_FileHandle = QFFile_Open(m_pEffect->GetFilename());
      if (!m_SLM.m_FileHandle) {
        QFFAILF("SOUND ERROR: Failed to open stream file %s", m_pEffect->GetFilename());
        m_SLM.m_bFinished = true;
        return;
      }
      // The new pass begins with the channel headers, which ConfigureBufferFormat reads again when
      // the ring restarts.
      QFFile_AdvancePtr(m_SLM.m_FileHandle, HEADER_BYTES);
    }
  }
  if (m_SLM.m_bFinished || m_SLM.m_nPreCachedPackets >= m_SLM.m_nPreCacheBuffers) return;
  const int32_t Packet = m_SLM.m_iCurrentReadPacket;
  const int32_t Full = Channels * static_cast<int32_t>(STREAM_STEP);
  const int32_t Left = QFFile_GetSize(m_SLM.m_FileHandle) - QFFile_GetCurrentPtr(m_SLM.m_FileHandle);
  const int32_t Amount = Left < 0 ? 0 : (Left < Full ? Left : Full);
  // A packet that ends exactly at the file's end counts as the last too, so no empty one follows
  // it.
  const bool bLast = Left <= Full;
  if (bLast) {
    m_SLM.m_iLastBlockSize = Amount;
    m_SLM.m_iLastBlock = Packet;
  }
  PerformAsynchAudioDataLoad(GetBufferedPacketFromCache(0, Packet), Amount);
  // Size and end mark are kept per packet because the channels take it later, when the loader may
  // already be reading the next pass.
  m_SLM.m_iPacketBytes[Packet] = Amount;
  m_SLM.m_bPacketIsLast[Packet] = bLast;
  ++m_SLM.m_nPreCachedPackets;
  for (int32_t c = 0; c < Channels; ++c) ++m_StreamManager[m_pEffect->m_iChannelOrder[c]].m_nSPreCachedPackets;
  const tQFSnd::tState State = m_State;
  const bool bPreparing = State == tQFSnd::WAITING || State == tQFSnd::BUFFERING;
  // While the handle is being prepared nothing is taken from the cache, so the first wrap means it
  // is full. Buffer wraps its own index at STREAM_PACKETS, so m_nPreCacheBuffers must be equal to
  // it for both to visit the same packets.
  if (++m_SLM.m_iCurrentReadPacket == m_SLM.m_nPreCacheBuffers) {
    m_SLM.m_iCurrentReadPacket = 0;
    if (bPreparing) m_State = tQFSnd::READY;
  }
  // A file shorter than the cache is ready once its end is read.
  if (bLast && bPreparing) m_State = tQFSnd::READY;
}

void tNTSnd_MCSHandle::SetLoopContext(int32_t Slot) {
  if (Slot < 0 || Slot >= NTSnd::NUM_SLOTS) {
    QFFAIL("SOUND ERROR: Invalid StreamManager!");
    return;
  }
  tNTSnd_StreamManager& rSlot = m_StreamManager[Slot];
  if (!m_pStreamBuffer) {
    QFFAIL("SOUND ERROR: Invalid Buffer Specified for Loop Context!");
    return;
  }
  const uint8_t* pRing = m_pStreamBuffer + rSlot.m_iBuffer * STREAM_RING;
  // The loop address lies behind the first frame's header byte, so the voice must be given that
  // byte, the predictor and scale, separately for the jump back.
  const AXVoiceAdpcmLoop Loop = {pRing[0], 0, 0};
  AXSetVoiceAdpcmLoop(rSlot.m_Voice, &Loop);
}

// Copies the slot's next packet into one half of its ring. The caller must pick the half that the
// voice is not playing, or stop the voice first.
void tNTSnd_MCSHandle::Buffer(int32_t Slot, bool bSecondHalf) {
  tNTSnd_StreamManager& rSlot = m_StreamManager[Slot];
  const int32_t Channels = m_pEffect->GetNumChannels();
  const int32_t c = rSlot.m_iBuffer;
  uint8_t* pDest = m_pStreamBuffer + c * STREAM_RING + (bSecondHalf ? STREAM_STEP : 0);
  if (rSlot.m_nSPreCachedPackets <= 0) {
    // The loader has not filled the slot yet: silence now, and the slot's
    // packet waits for the next refill.
    QFFAILF("SOUND ERROR: Failed to precache stream with file %s!", m_pEffect->GetFilename());
    std::memset(pDest, 0, STREAM_STEP);
  } else {
    const int32_t Packet = rSlot.m_iCurrentLoadPacket;
    int32_t Amount = static_cast<int32_t>(STREAM_STEP);
    const uint8_t* pSource;
    if (m_SLM.m_bPacketIsLast[Packet]) {
      rSlot.m_bLastBlock = true;
      // The last packet is split evenly: 6000 bytes in stereo give 3000 to each channel.
      Amount = m_SLM.m_iPacketBytes[Packet] / Channels;
      if (Amount > static_cast<int32_t>(STREAM_STEP)) Amount = static_cast<int32_t>(STREAM_STEP);
      // The physical address just past this channel's audio; ChannelStep compares the voice's
      // position with it.
      rSlot.m_iEndPtr = OSCachedToPhysical(pDest) + static_cast<uint32_t>(Amount);
      pSource = GetBufferedPacketFromCache(c, Packet, Amount);
    } else {
      pSource = GetBufferedPacketFromCache(c, Packet);
    }
    // Whole steps (the source moving on by a step of every channel), then a
    // shorter remainder from where the channel's piece lies.
    int32_t Copied = 0;
    // The amount is at most one step here, so this copies once for a full step and not at all for
    // a shorter piece.
    for (; Copied + static_cast<int32_t>(STREAM_STEP) <= Amount; Copied += STREAM_STEP)
      std::memcpy(pDest + Copied, pSource + Copied * Channels, STREAM_STEP);
    if (Copied < Amount) std::memcpy(pDest + Copied, pSource, static_cast<size_t>(Amount - Copied));
    // Past the audio end the half is silent until the frame step stops the voice.
    if (Amount < static_cast<int32_t>(STREAM_STEP)) std::memset(pDest + Amount, 0, STREAM_STEP - Amount);
    rSlot.m_iCurrentLoadPacket = (Packet + 1) % static_cast<int32_t>(STREAM_PACKETS);
    --rSlot.m_nSPreCachedPackets;
  }
  // Each refill of the first half changes the byte at the loop point, so the loop context must be
  // renewed with it.
  if (!bSecondHalf) SetLoopContext(Slot);
}

// Advances one channel by a frame: detects its end, or refills the ring half the voice has just
// left. It must run often enough that no half plays through unnoticed between two calls.
void tNTSnd_MCSHandle::ChannelStep(int32_t Slot) {
  tNTSnd_StreamManager& rSlot = m_StreamManager[Slot];
  if (!rSlot.m_bThisChannelActive || !rSlot.m_Voice) return;
  const bool bStreamed = m_pEffect->GetStreamed();
  rSlot.m_iCurrentPtr = AXGetVoiceCurrentAddr(rSlot.m_Voice) / 2;
  if (rSlot.m_bLastBlock && NTSnd::EndPassed(rSlot.m_iPreviousPtr, rSlot.m_iCurrentPtr, rSlot.m_iEndPtr)) {
    // Only a stream repeats here (from its cache); an in-memory or precached
    // channel ends, and its owner's repeat starts the handle again.
    if (bStreamed && IsLooped()) {
      // Cleared before the refills, because Buffer sets it again if the new pass is short enough
      // to end within the ring.
      rSlot.m_bLastBlock = false;
      AXSetVoiceState(rSlot.m_Voice, AX_PB_STATE_STOP);
      Buffer(Slot, false);
      Buffer(Slot, true);
      // The ring now starts with the channel header of the new pass, so the voice is set up from
      // it as at the first start.
      if (!ConfigureBufferFormat(Slot)) {
        rSlot.m_bThisChannelActive = false;
        return;
      }
      AXSetVoiceState(rSlot.m_Voice, AX_PB_STATE_RUN);
      // Read again after the rewind; otherwise the old position would be stored as the previous
      // one and look like a wrap in the next frame.
      rSlot.m_iCurrentPtr = AXGetVoiceCurrentAddr(rSlot.m_Voice) / 2;
    } else {
      rSlot.m_bThisChannelActive = false;
      AXSetVoiceState(rSlot.m_Voice, AX_PB_STATE_STOP);
    }
  } else if (bStreamed && !rSlot.m_bLastBlock) {
    // While the end lies in the ring nothing more is copied into it: a
    // repeating stream refills both halves from the file's start once its
    // end has played.
    if (rSlot.m_iCurrentPtr < rSlot.m_iPreviousPtr) {
      // The position went backwards, so the voice has wrapped into the first half and the second
      // is free. With a ring at 0x1000 and its half at 0x3000, a move from 0x4F00 to 0x1100 leads
      // here.
      Buffer(Slot, true);
    } else if (rSlot.m_iPreviousPtr < rSlot.m_iHalfPtr && rSlot.m_iHalfPtr <= rSlot.m_iCurrentPtr) {
      // The voice has crossed the middle, in the same example from 0x2F00 to 0x3100, so the first
      // half is free.
      Buffer(Slot, false);
    }
  }
  rSlot.m_iPreviousPtr = rSlot.m_iCurrentPtr;
}

// Needs a handle with an effect. It is finished when no channel is both active and holding a
// voice, so a shorter channel may end before the others.
void tNTSnd_MCSHandle::ProcessAudioFrame() {
  bool bAllFinished = true;
  for (int32_t c = 0; c < m_pEffect->GetNumChannels(); ++c) {
    const int32_t Slot = m_pEffect->m_iChannelOrder[c];
    ChannelStep(Slot);
    const tNTSnd_StreamManager& rSlot = m_StreamManager[Slot];
    if (rSlot.m_bThisChannelActive && rSlot.m_Voice) bAllFinished = false;
  }
  if (bAllFinished) m_State = tQFSnd::FINISHED;
}

// The sample-stream module: loading sample files, the handle pool and the
// active list, and the module's steps on the device's threads.
#include "QFSnd/NTSndMCS.h"

#include <cstring>

#include "NTSndStream.h"
#include "Platform/ByteOrder.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFSnd/NTSndWii.h"
#include "QFSnd/QFSndData.h"
#include "QFSnd/QFSndFormat.h"
#include "XQMem/XQMem.h"

using namespace NTSndMCSFile;

namespace {
constexpr const char* FILE_NAME = "NTSndMCS.cpp";
}  // namespace

std::atomic<tNTSnd_MCSHandle*> tNTSnd_MCS::m_pHandles[tNTSnd_MCS::MAX_HANDLES];

// ---------------------------------------------------------------------------
// The module
// ---------------------------------------------------------------------------
tNTSnd_MCS::tNTSnd_MCS(tNTSnd_Wii* pWii) : tQFSnd_Module(static_cast<int32_t>(QFSND_ID_MCS)), m_pWii(pWii) {}

tNTSnd_MCS::~tNTSnd_MCS() { Release(); }

void tNTSnd_MCS::Release() {
  if (m_pStreamBufferMemory) tXQMem::Release(m_pStreamBufferMemory);
  m_pStreamBufferMemory = nullptr;
}

tQFSnd_ModEffect* tNTSnd_MCS::Load(tQFSnd_Effect* pEffect, const char*, int32_t) {
  if (!pEffect) return nullptr;
  if (pEffect->m_pModEffect) return pEffect->m_pModEffect;
  const char* pVariable = NTSnd::FileVariable(pEffect, "MCSFILE");
  char Name[NTSnd::NAME_SIZE];
  // A name that does not fit fails as a missing file would.
  const bool bNamed = NTSnd::FileName(pEffect, "MCSFILE", "mcs", Name);
  const bool bStreamed = NTSnd::Flag(pEffect, "STREAMED");
  const bool bPreCache = NTSnd::Flag(pEffect, "PRECACHE");
  const uint32_t File = bNamed ? QFFile_Open(Name) : 0;
  if (!File) {
    QFFAILF("SOUND ERROR: Failed to load MCS file %s", pVariable ? pVariable : "(none)");
    return nullptr;
  }
  int32_t Size = QFFile_GetSize(File);
  uint8_t* pData = nullptr;
  if (Size > 0) {
    // Streamed and precached effects keep only the header (claimed whole,
    // zero beyond a shorter file); in memory the whole file.
    const bool bHeaderOnly = bStreamed || bPreCache;
    const int32_t Claim = bHeaderOnly ? static_cast<int32_t>(HEADER_BYTES) : Size;
    pData = static_cast<uint8_t*>(tXQMem::Claim(Claim, NTSnd::CLAIM_BUFFER | XQMEM_ZERO_FILL, __LINE__, FILE_NAME));
    if (!pData) {
      QFFile_Close(File);
      QFFAILF("SOUND ERROR: Failed to load MCS file %s", pVariable);
      return nullptr;
    }
    const int32_t Want = Claim < Size ? Claim : Size;
    const int32_t Read = QFFile_ReadBytes(File, pData, Want);
    // A file that gave less than its size is as long as what it gave.
    if (Read < Want) Size = Read > 0 ? Read : 0;
  }
  QFFile_Close(File);
  tNTSnd_MCSEffect* pMCSEffect =
      new (NTSnd::CLAIM_OBJECT, __LINE__, FILE_NAME) tNTSnd_MCSEffect(this, Name, Size, pData, bStreamed, bPreCache);
  if (!pMCSEffect) {
    if (pData) tXQMem::Release(pData);
    QFFAILF("SOUND ERROR: Failed to load MCS file %s", pVariable);
    return nullptr;
  }
  if ((bStreamed || bPreCache) && pData) tXQMem::Release(pData);
  return pMCSEffect;
}

void tNTSnd_MCS::Poll() {
  NTSnd::ForEachListed(m_pHandles, tNTSnd_MCSHandle::HandleMutex(), [](tNTSnd_MCSHandle* pHandle, int32_t Index) {
    const tQFSnd::tState State = pHandle->GetState();
    // Its voices and buffer stay until its owner releases it.
    if (State == tQFSnd::FINISHED || State == tQFSnd::INTERRUPTED) NTSnd::LeaveList(m_pHandles, pHandle, Index);
  });
}

void tNTSnd_MCS::ProcessAudioFrame() {
  NTSnd::ForEachListed(m_pHandles, tNTSnd_MCSHandle::HandleMutex(), [](tNTSnd_MCSHandle* pHandle, int32_t) {
    if (pHandle->GetState() == tQFSnd::PLAYING) pHandle->ProcessAudioFrame();
  });
}

void tNTSnd_MCS::PollStreams() {
  NTSnd::ForEachListed(m_pHandles, tNTSnd_MCSHandle::HandleMutex(), [](tNTSnd_MCSHandle* pHandle, int32_t) {
    const tQFSnd::tState State = pHandle->GetState();
    if (State == tQFSnd::INTERRUPTED || State == tQFSnd::FINISHED || !pHandle->GetEffect()) return;
    const bool bStreamed = pHandle->GetEffect()->GetStreamed();
    if ((bStreamed && State != tQFSnd::WAITING) ||
        (!bStreamed && pHandle->GetEffect()->GetPreCached() && State == tQFSnd::BUFFERING))
      pHandle->UpdatePreCache();
  });
}

// ---------------------------------------------------------------------------
// The effect
// ---------------------------------------------------------------------------
tNTSnd_MCSEffect::tNTSnd_MCSEffect(tNTSnd_MCS* pMCS, const char* pName, int32_t Size, void* pData, bool bStreamed,
                                   bool bPreCache)
    : m_pMCS(pMCS), m_iFileSize(Size), m_bStreamed(bStreamed), m_bPreCache(bPreCache) {
  if (Size == 0) QFFAILF("SOUND ERROR: MCS File %s size is 0", pName ? pName : "");
  if (!pName || !*pName) QFFAIL("SOUND ERROR: MCS File filename is invalid!");
  if (!pData) QFFAILF("SOUND ERROR: MCS File %s has no header information!", pName ? pName : "");
  NTSnd::CopyName(m_cFilename, pName);
  // An in-memory effect owns its file image from here on, whatever its header says.
  if (!bStreamed && !bPreCache) m_pImage = static_cast<uint8_t*>(pData);
  if (!pData) return;
  ReadHeader(static_cast<uint8_t*>(pData));
  m_bHeaderValid = m_bHeaderRead && CheckHeader(static_cast<uint8_t*>(pData));
  if (m_pImage && Size >= static_cast<int32_t>(HEADER_BYTES)) m_pMCSData = m_pImage + HEADER_BYTES;
  // The header block of a streamed or precached effect is released by the loader.
  m_MemFile.SetData(nullptr, 0);
}

tNTSnd_MCSEffect::~tNTSnd_MCSEffect() { ReleaseData(); }

void tNTSnd_MCSEffect::ReleaseData() {
  if (m_pImage) tXQMem::Release(m_pImage);
  m_pImage = nullptr;
  m_pMCSData = nullptr;
}

void tNTSnd_MCSEffect::Release() { QFDelete(this); }

void tNTSnd_MCSEffect::ReadHeader(uint8_t* pData) {
  if (m_iFileSize < static_cast<int32_t>(HEADER_BYTES)) {
    QFFAILF("SOUND ERROR: MCS File %s is shorter than its 128-byte header", m_cFilename);
    return;
  }
  m_MemFile.SetData(pData, HEADER_BYTES);
  m_MemFile.SetSwapEndian(true);
  // The magic's characters, one by one (a 4-byte read is a value in the reader's byte order).
  uint8_t Magic[4] = {};
  for (uint8_t& Character : Magic) m_MemFile.Read(&Character, 1, false, true);
  if (std::memcmp(Magic, MAGIC_BYTES, 4) != 0) {
    QFFAILF("SOUND ERROR: File %s is not MCS format!", m_cFilename);
    return;
  }
  m_MemFile.Get32(&m_iVersion);
  m_MemFile.Get32(&m_iFormat);
  m_MemFile.Get32(&m_nChannels);
  m_MemFile.Get32(&m_iLoopStart);
  m_MemFile.Get32(&m_iLoopEnd);
  m_MemFile.Get32(&m_iOffset);
  for (int32_t& Slot : m_iChannelOrder) m_MemFile.Get32(&Slot);
  if (m_nChannels < 1 || m_nChannels > MAX_CHANNELS) {
    QFFAILF("SOUND ERROR: Invalid Channel Count %d in file %s. Max supported by MCS implementation is currently %d.",
            m_nChannels, m_cFilename, MAX_CHANNELS);
    return;
  }
  if (m_iVersion >= INTERLEAVED_VERSION) {
    m_MemFile.Get32(&m_iInterleaved);
    m_MemFile.Get32(&m_iInterleavedChunkSize);
  } else {
    m_iInterleaved = m_iInterleavedChunkSize = 0;
    if (m_bStreamed) QFFAIL("SOUND ERROR: We no longer allow for non-interleaved streamed audio!");
  }
  for (int32_t c = 0; c < m_nChannels; ++c) m_MemFile.Get32(&m_iChannelSize[c]);
  m_NumDataChannels = m_nChannels;
  m_bHeaderRead = m_iVersion >= INTERLEAVED_VERSION || !m_bStreamed;
}

uint32_t tNTSnd_MCSEffect::GetChannelStart(int32_t c) const {
  uint32_t Start = 0;
  for (int32_t i = 0; i < c && i < m_nChannels; ++i) Start += static_cast<uint32_t>(m_iChannelSize[i]);
  return Start;
}

bool tNTSnd_MCSEffect::DSPOffsetFits(const uint8_t* pChannel, uint32_t Nibbles) {
  // The voice starts at the channel's data start + 192 nibbles (the DSP
  // header) + the header's initial offset, which must stay inside the data.
  const uint64_t First = 2ull * DSP_HEADER_BYTES + ByteOrder_LoadBE32(pChannel + DSP_INITIAL_OFFSET);
  return First < Nibbles;
}

bool tNTSnd_MCSEffect::CheckHeader(const uint8_t* pData) {
  bool Slots[MAX_CHANNELS] = {};
  for (int32_t c = 0; c < m_nChannels; ++c) {
    const int32_t Slot = m_iChannelOrder[c];
    if (Slot < 0 || Slot >= MAX_CHANNELS || Slots[Slot]) {
      QFFAILF("SOUND ERROR: MCS File %s maps its channels onto slots that are not distinct slots 0 to 5", m_cFilename);
      return false;
    }
    Slots[Slot] = true;
  }
  if (m_bStreamed) {
    if (m_iInterleavedChunkSize != static_cast<int32_t>(STREAM_STEP)) {
      QFFAILF("SOUND ERROR: MCS File %s streams in steps of %d bytes; the stream reads steps of %u", m_cFilename,
              m_iInterleavedChunkSize, STREAM_STEP);
      return false;
    }
    if (static_cast<int64_t>(m_iFileSize) - HEADER_BYTES < static_cast<int64_t>(m_nChannels) * STREAM_RING) {
      QFFAILF("SOUND ERROR: MCS File %s holds less than two steps of each channel: make it an in-memory effect",
              m_cFilename);
      return false;
    }
    return true;
  }
  int64_t Total = HEADER_BYTES;
  for (int32_t c = 0; c < m_nChannels; ++c) {
    const int32_t Size = m_iChannelSize[c];
    if (Size < static_cast<int32_t>(MIN_CHANNEL_BYTES) || Size % 8 != 0) {
      QFFAILF("SOUND ERROR: MCS File %s channel %d has %d bytes: not whole ADPCM frames behind its DSP header",
              m_cFilename, c, Size);
      return false;
    }
    Total += Size;
  }
  if (Total > m_iFileSize) {
    QFFAILF("SOUND ERROR: MCS File %s: its channels need %lld bytes, the file has %d", m_cFilename,
            static_cast<long long>(Total), m_iFileSize);
    return false;
  }
  // A precached file's channel headers are checked when a handle reads them.
  if (!m_bPreCache) {
    for (int32_t c = 0; c < m_nChannels; ++c)
      if (!DSPOffsetFits(pData + HEADER_BYTES + GetChannelStart(c), 2u * static_cast<uint32_t>(m_iChannelSize[c]))) {
        QFFAILF("SOUND ERROR: MCS File %s channel %d starts outside its data", m_cFilename, c);
        return false;
      }
  }
  return true;
}

tNTSnd_MCSHandle* tNTSnd_MCSEffect::Handles() { return NTSnd::HandlePool<tNTSnd_MCSHandle, tNTSnd_MCS::MAX_HANDLES>(); }

tQFSnd_ModHandle* tNTSnd_MCSEffect::ClaimSound(tQFSnd_IHandle* pHandle) {
  // An effect whose header was refused plays nothing.
  if (!m_bHeaderValid) return nullptr;
  return NTSnd::ClaimFromPool<tNTSnd_MCSHandle, tNTSnd_MCS::MAX_HANDLES>(this, pHandle);
}

// The Ogg Vorbis module: loading effects, the handle pool and the active
// list, and the module's steps on the device's threads.
#include "QFSnd/NTSndVorbis.h"

#include <cstring>

#include "NTSndStream.h"
#include "QFDebug/QFDebug.h"
#include "QFFile/QFFile.h"
#include "QFSnd/QFSndData.h"
#include "QFSnd/QFSndFormat.h"
#include "XQMem/XQMem.h"

namespace {
constexpr const char* FILE_NAME = "NTSndVorbis.cpp";
}  // namespace

// Use enters a handle here and Release takes it out, both under the handle mutex. Poll reads the
// entries without that mutex, which is why they are atomic; the other steps load an entry again
// once they hold it.
std::atomic<tNTSnd_VorbisHandle*> tNTSnd_Vorbis::m_pHandles[tNTSnd_Vorbis::MAX_HANDLES];

tNTSnd_Vorbis::tNTSnd_Vorbis(tNTSnd_Wii* pWii) : tQFSnd_Module(static_cast<int32_t>(QFSND_ID_OGG)), m_pWii(pWii) {
#if ORBIAN_RELEASE_BUILD
  m_pDynamicPreallocatedMem =
      tXQMem::Claim(DYNAMIC_MEMORY_BYTES, XQMEM_NORMAL | XQMem_Align(32), __LINE__, FILE_NAME);
  QFASSERT(m_pDynamicPreallocatedMem, "SOUND ERROR: no memory for the Ogg Vorbis effects' blocks");
  for (int32_t i = 0; i < DYNAMIC_BLOCKS; ++i) {
    // Without the memory every block stays taken: no effect is read into one.
    m_pDynamicPreallocatedMem_Blocks[i] =
        m_pDynamicPreallocatedMem ? static_cast<uint8_t*>(m_pDynamicPreallocatedMem) + i * DYNAMIC_BLOCK_BYTES : nullptr;
    m_bDynamicPreallocatedMem_Blocks_INUSE[i] = !m_pDynamicPreallocatedMem;
  }
#endif
}

tNTSnd_Vorbis::~tNTSnd_Vorbis() {
#if ORBIAN_RELEASE_BUILD
  for (void*& p : m_pStreamPreallocatedMem_Blocks) {
    if (p) tXQMem::Release(p);
    p = nullptr;
  }
  if (m_pDynamicPreallocatedMem) tXQMem::Release(m_pDynamicPreallocatedMem);
#endif
}

#if ORBIAN_RELEASE_BUILD
// Drops the old blocks first and marks all of them as taken, so that UseStreamMemBlock hands out
// only those whose claim succeeds below. A Size of 0 or one above INT32_MAX ends with no usable
// block and a block size of 0, at which ReadRestIntoStreamBlock leaves a voice on its chunk.
void tNTSnd_Vorbis::Preallocate(uint32_t Count, uint32_t Size) {
  NTSnd::tHold Hold(tNTSnd_VorbisHandle::HandleMutex());
  for (int32_t i = 0; i < STREAM_BLOCKS; ++i) {
    if (m_pStreamPreallocatedMem_Blocks[i]) tXQMem::Release(m_pStreamPreallocatedMem_Blocks[i]);
    m_pStreamPreallocatedMem_Blocks[i] = nullptr;
    m_pStreamPreallocatedMem_Blocks_Allocators[i] = nullptr;
    m_bStreamPreallocatedMem_Blocks_INUSE[i] = true;
  }
  m_StreamBlockSize = 0;
  if (Size == 0 || Size > static_cast<uint32_t>(INT32_MAX)) return;
  m_StreamBlockSize = Size;
  const uint32_t Blocks = Count < static_cast<uint32_t>(STREAM_BLOCKS) ? Count : static_cast<uint32_t>(STREAM_BLOCKS);
  for (uint32_t i = 0; i < Blocks; ++i) {
    m_pStreamPreallocatedMem_Blocks[i] =
        tXQMem::Claim(static_cast<int32_t>(Size), XQMEM_NORMAL | XQMem_Align(32), __LINE__, FILE_NAME);
    QFASSERT(m_pStreamPreallocatedMem_Blocks[i], "SOUND ERROR: no memory for a stream block");
    // A block that could not be made stays unavailable.
    m_bStreamPreallocatedMem_Blocks_INUSE[i] = !m_pStreamPreallocatedMem_Blocks[i];
  }
}

// The caller holds the handle mutex, since finding a free block and marking it are separate steps.
// Null means that all blocks are taken, which is also the case when the constructor got no memory.
void* tNTSnd_Vorbis::UseDynamicMemBlock(tNTSnd_VorbisHandle* pVoice) {
  for (int32_t i = 0; i < DYNAMIC_BLOCKS; ++i) {
    if (m_bDynamicPreallocatedMem_Blocks_INUSE[i]) continue;
    m_bDynamicPreallocatedMem_Blocks_INUSE[i] = true;
    m_pDynamicPreallocatedMem_Blocks_Allocators[i] = pVoice;
    return m_pDynamicPreallocatedMem_Blocks[i];
  }
  return nullptr;
}

// The result tells ReleaseData whether the pointer was one of the blocks or has to go to the heap.
// A null pointer is refused before the comparison, because the entries are null themselves when
// the memory could not be claimed.
bool tNTSnd_Vorbis::ReturnDynamicMemBlock(const void* p) {
  for (int32_t i = 0; p && i < DYNAMIC_BLOCKS; ++i) {
    if (m_pDynamicPreallocatedMem_Blocks[i] != p) continue;
    m_bDynamicPreallocatedMem_Blocks_INUSE[i] = false;
    m_pDynamicPreallocatedMem_Blocks_Allocators[i] = nullptr;
    return true;
  }
  return false;
}

void* tNTSnd_Vorbis::UseStreamMemBlock(tNTSnd_VorbisHandle* pVoice) {
  for (int32_t i = 0; i < STREAM_BLOCKS; ++i) {
    if (m_bStreamPreallocatedMem_Blocks_INUSE[i]) continue;
    m_bStreamPreallocatedMem_Blocks_INUSE[i] = true;
    m_pStreamPreallocatedMem_Blocks_Allocators[i] = pVoice;
    return m_pStreamPreallocatedMem_Blocks[i];
  }
  return nullptr;
}

// The block stays marked as in use and only its holder changes, so that ReleaseData finds the
// voice that now keeps the effect's chunk.
void tNTSnd_Vorbis::HandOverStreamMemBlock(const void* p, tNTSnd_VorbisHandle* pVoice) {
  for (int32_t i = 0; p && i < STREAM_BLOCKS; ++i)
    if (m_pStreamPreallocatedMem_Blocks[i] == p) m_pStreamPreallocatedMem_Blocks_Allocators[i] = pVoice;
}

bool tNTSnd_Vorbis::ReturnStreamMemBlock(const void* p) {
  for (int32_t i = 0; p && i < STREAM_BLOCKS; ++i) {
    if (m_pStreamPreallocatedMem_Blocks[i] != p) continue;
    m_bStreamPreallocatedMem_Blocks_INUSE[i] = false;
    m_pStreamPreallocatedMem_Blocks_Allocators[i] = nullptr;
    return true;
  }
  return false;
}
#endif

// The two flags choose what is read. With neither set the whole file is read now; with both, only
// its first PRECACHE_BYTES, unless the file is no longer than that and is held whole with both
// flags cleared. With just one set the effect carries no data, and a handle opens the file later
// in UpdatePreCache. An effect that is already loaded gives back the same object.
tQFSnd_ModEffect* tNTSnd_Vorbis::Load(tQFSnd_Effect* pEffect, const char*, int32_t) {
  if (!pEffect) return nullptr;
  if (pEffect->m_pModEffect) return pEffect->m_pModEffect;
  char Name[NTSnd::NAME_SIZE];
  // A name that does not fit is a file that cannot be opened.
  const bool bNamed = NTSnd::FileName(pEffect, "OGGFILE", "ogg", Name);
  bool bStreamed = NTSnd::Flag(pEffect, "STREAMED");
  bool bPreCache = NTSnd::Flag(pEffect, "PRECACHE");
  int32_t Size = 0;
  int32_t Bytes = 0;
  uint8_t* pData = nullptr;
  // Streamed only or precached only: nothing is read now.
  const uint32_t File = bNamed && bStreamed == bPreCache ? QFFile_Open(Name) : 0;
  if (File) {
    Size = QFFile_GetSize(File);
    Bytes = Size;
    if (bStreamed && bPreCache) {
      if (Size <= PRECACHE_BYTES) {
        bStreamed = bPreCache = false;  // small enough to hold whole
      } else {
        Bytes = PRECACHE_BYTES;
      }
    }
    if (Bytes > 0)
      pData = static_cast<uint8_t*>(
          tXQMem::Claim(Bytes, NTSnd::CLAIM_BUFFER | XQMEM_ZERO_FILL, __LINE__, FILE_NAME));
    // A claim that fails leaves the effect as a file that could not be read.
    const int32_t Read = pData ? QFFile_ReadBytes(File, pData, Bytes) : 0;
    if (Read <= 0 && pData) {
      tXQMem::Release(pData);
      pData = nullptr;
    }
    if (!pData) Size = 0;
    if (pData && Read < Bytes) {
      // A file that gave less than its size is as long as what it gave.
      Bytes = Read;
      // A streamed start keeps the length of the whole file in Size, which tells the handles how
      // much is still to be read after the chunk.
      if (!bStreamed) Size = Read;
    }
    QFFile_Close(File);
  }
  tNTSnd_VorbisEffect* pOGGEffect =
      new (NTSnd::CLAIM_OBJECT, __LINE__, FILE_NAME) tNTSnd_VorbisEffect(this, Name, Size, pData, bStreamed, bPreCache);
  if (!pOGGEffect) {
    if (pData) tXQMem::Release(pData);
    QFFAILF("SOUND ERROR: Could not make the Ogg Vorbis effect %s", Name);
    return nullptr;
  }
  // The constructor took Size as the number of bytes held. For a streamed start that is the whole
  // file's length, so it is corrected to what the block really contains, the limit StartDecoder
  // goes by.
  if (pOGGEffect->GetOGGData()) pOGGEffect->m_iDataBytes = Bytes;
  return pOGGEffect;
}

// Passes on the PRECACHECOM values that TellPreCache could only store because it ran away from the
// main thread.
void tNTSnd_Vorbis::Poll() {
  for (std::atomic<tNTSnd_VorbisHandle*>& rEntry : m_pHandles)
    if (tNTSnd_VorbisHandle* pHandle = rEntry.load()) pHandle->DeliverPreCacheState();
}

void tNTSnd_Vorbis::ProcessAudioFrame() {
  NTSnd::ForEachListed(m_pHandles, tNTSnd_VorbisHandle::HandleMutex(), [](tNTSnd_VorbisHandle* pHandle, int32_t) {
    if (pHandle->GetState() == tQFSnd::PLAYING && pHandle->m_ChannelBuffers[0].m_Voice) pHandle->ProcessAudioFrame();
  });
}

// The step runs with the handle mutex held. UpdatePreCache may let go of it during a file read but
// takes it back before returning, so the unlock in ForEachListed still matches its lock.
void tNTSnd_Vorbis::PollStreams() {
  NTSnd::ForEachListed(m_pHandles, tNTSnd_VorbisHandle::HandleMutex(), [](tNTSnd_VorbisHandle* pHandle, int32_t) {
    const tQFSnd::tState State = pHandle->GetState();
    if (State != tQFSnd::INTERRUPTED && State != tQFSnd::FINISHED && pHandle->GetEffect()) pHandle->UpdatePreCache();
  });
}

bool tNTSnd_Vorbis::DropVoice(AXVPB* pVoice) {
  tQFMutex& rMutex = tNTSnd_VorbisHandle::HandleMutex();
  for (std::atomic<tNTSnd_VorbisHandle*>& rEntry : m_pHandles) {
    tNTSnd_VorbisHandle* pHandle = rEntry.load();
    if (!pHandle) continue;
    bool bOwner;
    {
      NTSnd::tHold Hold(rMutex);
      const tQFSnd::tState State = pHandle->GetState();
      bOwner = rEntry.load() == pHandle && pHandle->IsInUse() && State != tQFSnd::INTERRUPTED &&
               State != tQFSnd::FINISHED && pHandle->OwnsVoice(pVoice);
    }
    if (bOwner) {
      pHandle->Stop(0);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// The effect
// ---------------------------------------------------------------------------
tNTSnd_VorbisEffect::tNTSnd_VorbisEffect(tNTSnd_Vorbis* pOGG, const char* pName, int32_t Size, void* pData,
                                         bool bStreamed, bool bPreCache)
    : m_pOGG(pOGG), m_iFileSize(Size), m_bStreamed(bStreamed), m_bPreCache(bPreCache) {
  if (!pName || !*pName) QFFAIL("SOUND ERROR: OGG filename is invalid!");
  NTSnd::CopyName(m_cFilename, pName);
  // Data is kept for the flag pairs for which Load reads a file. Otherwise the block passed in is
  // released here, so the constructor takes over pData in either case.
  if (bStreamed == bPreCache) {
    m_pOGGData = static_cast<uint8_t*>(pData);
    m_iDataBytes = pData ? Size : 0;
  } else if (pData) {
    tXQMem::Release(pData);
  }
}

tNTSnd_VorbisEffect::~tNTSnd_VorbisEffect() { ReleaseData(); }

void tNTSnd_VorbisEffect::ReleaseData() {
#if ORBIAN_RELEASE_BUILD
  // Data in one of the module's blocks goes back to the module, never to
  // the heap; a stream block's holder gives up the chunk it kept.
  if (m_pOGGData) {
    // When the data lies in a stream block, the effect's original chunk is kept by the block's
    // holder. It is released here and the holder's two pointers are cleared, so that
    // GiveBackStreamBlock later finds nothing to restore.
    for (int32_t i = 0; i < tNTSnd_Vorbis::STREAM_BLOCKS; ++i) {
      tNTSnd_VorbisHandle* pHolder = m_pOGG->m_pStreamPreallocatedMem_Blocks_Allocators[i];
      if (m_pOGG->m_pStreamPreallocatedMem_Blocks[i] != m_pOGGData || !pHolder) continue;
      if (pHolder->m_pPreBufferedChunk) tXQMem::Release(pHolder->m_pPreBufferedChunk);
      pHolder->m_pPreBufferedChunk = nullptr;
      pHolder->m_pClaimedBuffer = nullptr;
    }
    if (m_pOGG->ReturnDynamicMemBlock(m_pOGGData) || m_pOGG->ReturnStreamMemBlock(m_pOGGData)) m_pOGGData = nullptr;
  }
#endif
  if (m_pOGGData) tXQMem::Release(m_pOGGData);
  m_pOGGData = nullptr;
  m_iDataBytes = 0;
  m_bLoadedEndOfFile = false;
}

void tNTSnd_VorbisEffect::Release() { QFDelete(this); }

tNTSnd_VorbisHandle* tNTSnd_VorbisEffect::Handles() {
  return NTSnd::HandlePool<tNTSnd_VorbisHandle, tNTSnd_Vorbis::MAX_HANDLES>();
}

// The release build also limits how many voices sound at once: finished and interrupted handles
// still fill a pool entry but do not count. Null is returned at the limit and when no pool entry
// can be prepared.
tQFSnd_ModHandle* tNTSnd_VorbisEffect::ClaimSound(tQFSnd_IHandle* pHandle) {
#if ORBIAN_RELEASE_BUILD
  tNTSnd_VorbisHandle* pPool = Handles();
  int32_t Playing = 0;
  for (int32_t i = 0; i < tNTSnd_Vorbis::MAX_HANDLES; ++i) {
    const tQFSnd::tState State = pPool[i].GetState();
    if (pPool[i].IsInUse() && State != tQFSnd::FINISHED && State != tQFSnd::INTERRUPTED) ++Playing;
  }
  if (Playing >= tNTSnd_Vorbis::MAX_PLAYING) return nullptr;
#endif
  return NTSnd::ClaimFromPool<tNTSnd_VorbisHandle, tNTSnd_Vorbis::MAX_HANDLES>(this, pHandle);
}

// The movie module on the console: streams over the kit's easy player, each
// with its decode thread; auto-streams that play into bitmaps; the module's
// start-up.
#include "QFFMV/WIIFMVStream.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/GXEnum.h"
#include "Platform/OS.h"
#include "Platform/Processor.h"
#include "QFAsset/QFAssetPool.h"
#include "QFBitmap/WIIBitmap.h"
#include "QFCallBack/QFCallBack.h"
#include "QFDebug/QFDebug.h"
#include "QFFMV/CriSmpMvWii.h"
#include "QFThread/QFMutex.h"
#include "QFThread/QFThread.h"
#include "XQMem/XQMem.h"

int32_t tQFFMV::s_State = 0;
CriMv::_criheap_struct* tQFFMV::s_pHeap = nullptr;
int32_t tWIIFMVStream::s_Playing = 0;
tWIIFMVStream* tWIIFMVStream::s_pPlayNext = nullptr;
tAutoStream* tAutoStream::m_pAutoStream = nullptr;

namespace {

const char* const FILE_NAME = "WIIFMVStream.cpp";

// One row of four native-order ARGB words as the tile wants its halves:
// the four green-blue pairs in the low 8 bytes, the four alpha-red pairs in
// the high 8 bytes.
#if defined(__SSE2__)
inline __m128i TileRowPairs(const uint32_t* pArgb) {
  const __m128i Argb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pArgb));
  // Each word's halves byte-swapped: in memory G B A R per texel.
  const __m128i Swapped = _mm_or_si128(_mm_slli_epi16(Argb, 8), _mm_srli_epi16(Argb, 8));
  // The 16-bit halves gathered: GB0 GB1 GB2 GB3 AR0 AR1 AR2 AR3.
  const __m128i Halves = _mm_shufflehi_epi16(_mm_shufflelo_epi16(Swapped, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
  return _mm_shuffle_epi32(Halves, _MM_SHUFFLE(3, 1, 2, 0));
}
#endif

// Four texels of one row of a 4x4 RGBA8 tile from four native-order ARGB
// words: their alpha-red pairs (8 bytes at pAlphaRed) and their green-blue
// pairs (8 bytes at pGreenBlue).
inline void PutTileRow(const uint32_t* pArgb, uint8_t* pAlphaRed, uint8_t* pGreenBlue) {
#if defined(__SSE2__)
  const __m128i Pairs = TileRowPairs(pArgb);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pGreenBlue), Pairs);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pAlphaRed), _mm_unpackhi_epi64(Pairs, Pairs));
#else
  for (int32_t i = 0; i < 4; ++i) {
    pAlphaRed[2 * i] = uint8_t(pArgb[i] >> 24);
    pAlphaRed[2 * i + 1] = uint8_t(pArgb[i] >> 16);
    pGreenBlue[2 * i] = uint8_t(pArgb[i] >> 8);
    pGreenBlue[2 * i + 1] = uint8_t(pArgb[i]);
  }
#endif
}

// A whole 4x4 tile (64 bytes at pTile) from four rows of four ARGB words,
// Pitch words apart: four 16-byte stores, the alpha-red half first.
inline void PutTile(const uint32_t* pArgb, size_t Pitch, uint8_t* pTile) {
#if defined(__SSE2__)
  const __m128i Row0 = TileRowPairs(pArgb), Row1 = TileRowPairs(pArgb + Pitch);
  const __m128i Row2 = TileRowPairs(pArgb + 2 * Pitch), Row3 = TileRowPairs(pArgb + 3 * Pitch);
  __m128i* pOut = reinterpret_cast<__m128i*>(pTile);
  _mm_storeu_si128(pOut, _mm_unpackhi_epi64(Row0, Row1));
  _mm_storeu_si128(pOut + 1, _mm_unpackhi_epi64(Row2, Row3));
  _mm_storeu_si128(pOut + 2, _mm_unpacklo_epi64(Row0, Row1));
  _mm_storeu_si128(pOut + 3, _mm_unpacklo_epi64(Row2, Row3));
#else
  for (int32_t r = 0; r < 4; ++r) PutTileRow(pArgb + r * Pitch, pTile + r * 8, pTile + 32 + r * 8);
#endif
}
constexpr uint32_t TIME_UNIT_MS = 1000;
constexpr uint32_t FRAME_POOLS = 3;
constexpr int32_t RGB_BUFFER_ALIGN = 32;
bool s_bInitialised = false;
tQFFMV::tStreamFactory s_pFactory = nullptr;

void CriErrorCallback(const char* pMessage, void*) {
#if ORBIAN_RELEASE_BUILD
  (void)pMessage;  // the release build's kit errors are silent
#else
  QFDebug_Printf("CRI_Error: %s", pMessage);
#endif
}

// The release build's one-stream rule: s_Playing and the queue share the
// claim table's mutex, since streams die on the frame-swap list and the kit
// claims from its own threads.
std::recursive_mutex& PlayLock() { return CriHeapBlock::Lock(); }

}  // namespace

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------
bool tQFFMV::Initialise() {
  if (s_bInitialised) return true;
  g_QFCB_FrameSwap.AddFn(QFFMV_Callback, nullptr);
  s_State = 0;
  CriMv::SetErrorCallback(CriErrorCallback, nullptr);
#if ORBIAN_RELEASE_BUILD
  CriHeapBlock::Start();
  s_pHeap = CriHeapBlock::s_pCRIHeap;
#else
  s_pHeap = &s_CRICustomHeapObj;
#endif
  CriMv::Initialize();
  CriSmpMvSoundWii::Initialize();
  s_bInitialised = true;
  return true;
}

bool tQFFMV::IsInitialised() { return s_bInitialised; }
int32_t tQFFMV::GetState() { return s_State; }

bool tQFFMV::Reset() {
  QFFAIL("tQFFMV::Reset is deprecated");
  return true;
}

tQFFMV::tStreamFactory tQFFMV::SetStreamFactory(tStreamFactory pFactory) {
  tStreamFactory pOld = s_pFactory;
  s_pFactory = pFactory;
  return pOld;
}

tQFFMV::tStream* tQFFMV::OpenStream(const char* pName, int32_t PlayMode, bool bAudio, int32_t StartMS) {
  if (s_pFactory) return s_pFactory(pName, PlayMode, bAudio, StartMS);
  return new (XQMEM_NORMAL, __LINE__, FILE_NAME)
      tWIIFMVStream(pName, tPlayMode(PlayMode), bAudio, StartMS < 0 ? 0u : uint32_t(StartMS));
}

tQFBitmap* tQFFMV::AddStream(const char* pName) {
  if (!pName) return nullptr;
  if (tQFBitmap* pBitmap = tQFBitmap::Find(pName)) return pBitmap;
  tAutoStream* pStream = new (XQMEM_NORMAL, __LINE__, FILE_NAME) tAutoStream(pName);
  if (!pStream) return nullptr;
  tQFBitmap* pBitmap = pStream->GetBitmap();
  if (!pBitmap) {
    QFDelete(pStream);
    return nullptr;
  }
  pBitmap->SetFilterMode(1);
  pBitmap->IncRef();  // the caller's
  return pBitmap;
}

int32_t QFFMV_Callback(void*, void*) {
  for (tAutoStream* p = tAutoStream::m_pAutoStream; p;) {
    tAutoStream* pNext = p->m_pNext;
    if (p->Unused())
      p->Retire();
    else
      p->Poll();
    p = pNext;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Stream
// ---------------------------------------------------------------------------
void tWIIFMVStream::MakeFileName(const char* pName, char* pOut, uint32_t OutSize) {
  if (!pName) pName = "";
  if (!std::strchr(pName, '/') && !std::strchr(pName, '\\'))
    std::snprintf(pOut, OutSize, "Movies/%s", pName);
  else
    std::snprintf(pOut, OutSize, "%s", pName);
  const char* pBase = pOut;
  for (const char* p = pOut; *p; ++p)
    if (*p == '/' || *p == '\\') pBase = p + 1;
  if (!std::strchr(pBase, '.') && std::strlen(pOut) + 4 < OutSize) std::strcat(pOut, ".usm");
  for (char* p = pOut; *p; ++p)
    if (*p == '\\') *p = '/';
}

tWIIFMVStream::tWIIFMVStream(const char* pName, tQFFMV::tPlayMode PlayMode, bool bAudio, uint32_t StartMS)
    : m_PlayMode(PlayMode), m_bAudio(bAudio) {
  if (!pName) pName = "";
  // The name fields hold 63 characters of the caller's name: a longer one
  // would be cut into another file's name, so the stream fails instead.
  if (std::strlen(pName) > MAX_ORIGINAL_NAME) {
    QFFAILF("Movie name '%.63s...' is longer than %u characters", pName, MAX_ORIGINAL_NAME);
    std::snprintf(m_OrigName, sizeof(m_OrigName), "%.63s", pName);
    m_State = tQFFMV::FAIL;
    m_bBegun = false;
    return;
  }
  std::snprintf(m_OrigName, sizeof(m_OrigName), "%s", pName);
  MakeFileName(pName, m_Name, sizeof(m_Name));
#if ORBIAN_RELEASE_BUILD
  std::lock_guard<std::recursive_mutex> Lock(PlayLock());
  if (s_Playing != 0) {
    // Waits for its turn: appended to the queue in creation order.
    m_NextSeekTime = StartMS;
    m_SeekTime = StartMS;
    m_Time = StartMS;
    if (!s_pPlayNext) {
      s_pPlayNext = this;
    } else {
      tWIIFMVStream* p = s_pPlayNext;
      while (p->m_pPlayNextInQueue) p = p->m_pPlayNextInQueue;
      p->m_pPlayNextInQueue = this;
    }
    return;
  }
#endif
  Begin(m_OrigName, PlayMode, bAudio, StartMS);
}

void tWIIFMVStream::Begin(const char*, tQFFMV::tPlayMode PlayMode, bool bAudio, uint32_t StartMS) {
  std::lock_guard<std::recursive_mutex> Lock(PlayLock());
  ++s_Playing;
  if (s_pPlayNext == this) s_pPlayNext = m_pPlayNextInQueue;
  m_pPlayNextInQueue = nullptr;
  m_bBegun = true;
  m_PlayMode = PlayMode;
  m_bAudio = bAudio;

  m_pReader = CriSmpMvFileReaderWii::Create(tQFFMV::s_pHeap);
  m_pTimer = CriSmpMvSystemTimerLoc::Create(tQFFMV::s_pHeap);
  m_pSound = CriSmpMvSoundWii::Create(tQFFMV::s_pHeap);
  m_RequestedState = tQFFMV::WAITING;
  m_State = tQFFMV::WAITING;
  m_pEasyPlayer = m_pReader && m_pTimer ? MVEasyPlayer::Create(tQFFMV::s_pHeap, m_pReader, m_pTimer, m_pSound) : nullptr;
  // A name of at most 63 characters gives a file name short enough for this.
  std::snprintf(m_ThreadName, sizeof(m_ThreadName), "Decoding %.200s", m_Name);
  m_pRequestMutex = new (XQMEM_NORMAL | XQMem_Align(16), __LINE__, FILE_NAME) tQFMutex("FMVRequest");
  if (!m_pEasyPlayer || !m_pRequestMutex) {
    m_State = tQFFMV::FAIL;
    return;
  }
  m_pEasyPlayer->SetAudioTrack(m_bAudio ? MVEasyPlayer::AUDIO_TRACK_FIRST : MVEasyPlayer::AUDIO_TRACK_OFF);
  m_pEasyPlayer->SetNumberOfFramePools(FRAME_POOLS);
  m_pEasyPlayer->SetLoopFlag((m_PlayMode & tQFFMV::NOCALLBACKMASK) == tQFFMV::LOOPED);
  m_SeekTime = StartMS;
  m_Time = StartMS;
  m_pEasyPlayer->SetFile(m_Name);
  m_pEasyPlayer->DecodeHeader();
  // The thread starts last: everything it reads is set up.
  m_PaceSlot = HostOSPaceAcquire();
  m_pThread = tQFThread::Create(DecodeThread, this, DECODE_STACK, m_ThreadName);
  if (!m_pThread) {
    HostOSPaceFree(m_PaceSlot);
    m_PaceSlot = -1;
    m_State = tQFFMV::FAIL;
    return;
  }
  m_pThread->SetPriority(tQFThread::PRIORITY_LOW);
}

tWIIFMVStream::~tWIIFMVStream() {
  std::unique_lock<std::recursive_mutex> Lock(PlayLock());
  if (!m_bBegun) {
    // A waiting stream (or one refused at once) leaves the queue only.
    if (s_pPlayNext == this) {
      s_pPlayNext = m_pPlayNextInQueue;
    } else {
      for (tWIIFMVStream* p = s_pPlayNext; p; p = p->m_pPlayNextInQueue)
        if (p->m_pPlayNextInQueue == this) {
          p->m_pPlayNextInQueue = m_pPlayNextInQueue;
          break;
        }
    }
    return;
  }
  Lock.unlock();
  if (m_pThread) {
    // The decoder ends whether or not frames come: this wait runs none.  A
    // stream that is only stopped (Stop, AsyncDelete) stays paced, so in a
    // headless run it ends in the same frame every time.
    if (GetState() != tQFFMV::FINISHED) {
      RequestState(tQFFMV::INTERRUPTED);
      HostOSPaceRelease(m_PaceSlot);
    }
    while (GetState() != tQFFMV::FINISHED) tQFThread::Sleep(1);
    m_pThread->Release();
    m_pThread = nullptr;
  }
  if (m_pRequestMutex) QFDelete(m_pRequestMutex);
  if (m_pEasyPlayer) m_pEasyPlayer->Destroy();
  if (m_pReader) m_pReader->Destroy();
  if (m_pTimer) m_pTimer->Destroy();
  if (m_pSound) m_pSound->Destroy();
  if (m_pRGBBuffer) {
#if ORBIAN_RELEASE_BUILD
    CriHeapBlock::Free(m_pRGBBuffer);
#else
    tXQMem::Release(m_pRGBBuffer);
#endif
  }
  Lock.lock();
  --s_Playing;
  tWIIFMVStream* pNext = s_pPlayNext;
  if (pNext) pNext->Begin(pNext->m_OrigName, pNext->m_PlayMode, pNext->m_bAudio, pNext->m_NextSeekTime);
}

void tWIIFMVStream::Close() { QFDelete(this); }

void tWIIFMVStream::RequestState(tQFFMV::tState State) {
  if (!m_pRequestMutex) return;
  m_pRequestMutex->Lock(tQFMutex::WAIT_INFINITE);
  m_RequestedState = State;
  m_pRequestMutex->Unlock();
}

void tWIIFMVStream::Pause(bool bPause) { RequestState(bPause ? tQFFMV::PAUSED : tQFFMV::PLAYING); }

void tWIIFMVStream::Stop() {
  {
    std::lock_guard<std::recursive_mutex> Lock(PlayLock());
    if (!m_bBegun || !m_pThread) {
      // Never begun (or no thread to stop): finished at once.
      m_State = tQFFMV::FINISHED;
      return;
    }
  }
  RequestState(tQFFMV::INTERRUPTED);
}

void tWIIFMVStream::DecodeThread(void* pData) {
  tWIIFMVStream* p = static_cast<tWIIFMVStream*>(pData);
  for (;;) {
    // One pass a frame in a headless run, else one every PASS_MS.
    HostOSPaceWait(p->m_PaceSlot, PASS_MS);
    const bool bDecoding = p->m_pEasyPlayer->ExecuteDecode();
    if (!bDecoding && p->GetState() == tQFFMV::PLAYING) break;
    p->m_pEasyPlayer->Update();
    const tQFFMV::tState State = p->GetState();
    if (State == tQFFMV::INTERRUPTED && p->m_pEasyPlayer->GetStatus() == MVEasyPlayer::MVEASY_STATUS_STOP) break;
    p->DecodePass();
  }
  HostOSPaceFree(p->m_PaceSlot);
  p->m_State = tQFFMV::FINISHED;
}

bool tWIIFMVStream::Information() {
  MvMovieInfo Info;
  if (!m_pEasyPlayer->GetMovieInfo(Info)) return false;
  m_Width = int32_t(Info.width);
  m_Height = int32_t(Info.height);
  m_BPP = 4;
  m_Length = uint32_t(m_pEasyPlayer->CalcTimeFromFrameId(Info.total_frames, TIME_UNIT_MS));
  m_pEasyPlayer->SetSeekPosition(m_pEasyPlayer->CalcFrameIdFromTime(m_SeekTime, TIME_UNIT_MS));
  m_pEasyPlayer->Prepare();
  return true;
}

void tWIIFMVStream::DecodePass() {
  switch (GetState()) {
    case tQFFMV::WAITING:
      if (Information()) m_State = tQFFMV::BUFFERING;
      if (m_pReader->GetFileSize() == 0) m_State = tQFFMV::FAIL;
      break;
    case tQFFMV::BUFFERING:
      if (m_pEasyPlayer->GetStatus() == MVEasyPlayer::MVEASY_STATUS_READY) {
        m_pEasyPlayer->Start();
        m_State = tQFFMV::READY;
      }
      break;
    default:
      break;
  }
  m_pRequestMutex->Lock(tQFMutex::WAIT_INFINITE);
  const tQFFMV::tState State = GetState();
  bool bDone = false;
  switch (m_RequestedState) {
    case tQFFMV::INTERRUPTED:
      m_pEasyPlayer->Stop();
      m_State = tQFFMV::INTERRUPTED;
      bDone = true;
      break;
    case tQFFMV::PLAYING:
      if (State == tQFFMV::PAUSED) {
        m_pEasyPlayer->Pause(false);
        m_State = tQFFMV::PLAYING;
        bDone = true;
      } else if (State == tQFFMV::READY) {
        m_State = tQFFMV::PLAYING;
        bDone = true;
      }
      break;
    case tQFFMV::PAUSED:
      if (State == tQFFMV::PLAYING || State == tQFFMV::READY) {
        m_pEasyPlayer->Pause(true);
        m_State = tQFFMV::PAUSED;
        bDone = true;
      }
      break;
    default:
      break;
  }
  if (bDone) m_RequestedState = tQFFMV::WAITING;
  m_pRequestMutex->Unlock();
  if (GetState() != tQFFMV::INTERRUPTED && m_pEasyPlayer->GetStatus() == MVEasyPlayer::MVEASY_STATUS_ERROR)
    m_State = tQFFMV::FAIL;
}

void* tWIIFMVStream::GetNextFrame() {
  if (!m_pEasyPlayer) return nullptr;
  if (GetState() == tQFFMV::READY) RequestState(tQFFMV::PLAYING);
  m_pEasyPlayer->SyncMasterTimer();
  if (!m_pEasyPlayer->IsNextFrameOnTime()) return nullptr;
  const uint32_t W = uint32_t(m_Width.load()), H = uint32_t(m_Height.load());
  if (W == 0 || H == 0) return nullptr;
  const uint32_t Bytes = W * H * 4;
  if (!m_pRGBBuffer) {
#if ORBIAN_RELEASE_BUILD
    m_pRGBBuffer = static_cast<uint32_t*>(CriHeapBlock::Claim(Bytes, RGB_BUFFER_ALIGN));
#else
    m_pRGBBuffer = static_cast<uint32_t*>(
        tXQMem::Claim(int32_t(Bytes), XQMEM_NORMAL | XQMem_Align(RGB_BUFFER_ALIGN), __LINE__, FILE_NAME));
#endif
    if (!m_pRGBBuffer) return nullptr;  // no picture this frame
  }
  if (!m_pEasyPlayer->GetFrameOnTimeAs32bitARGB(reinterpret_cast<uint8_t*>(m_pRGBBuffer), W * 4, Bytes, &m_FrameInfo))
    return nullptr;
  uint64_t Ms = m_FrameInfo.tunit ? m_FrameInfo.time * TIME_UNIT_MS / m_FrameInfo.tunit : 0;
  // A movie of no length (not known yet) has nothing to wrap at.
  const uint32_t Length = m_Length.load();
  if (Length != 0) Ms %= Length;
  m_Time = uint32_t(Ms);
  m_pFrame = m_pRGBBuffer;
  return m_pRGBBuffer;
}

void tWIIFMVStream::CopyFrameToBitmap(void* pFrame, tQFBitmap* pBitmap) {
  if (!pFrame || !pBitmap) return;
  tWIIBitmap* pWii = static_cast<tWIIBitmap*>(pBitmap);
  const int32_t W = m_Width.load(), H = m_Height.load();
  uint8_t* pTexels = static_cast<uint8_t*>(pWii->GetImageData());
  if (!pTexels) {
    QFFAIL("Movie bitmap has no image data");
    return;
  }
  // Only a 32-bit bitmap of the movie's size can take the picture: anything
  // else would be written past its texels.
  if (pWii->GetImageFormat() != GX_TF_RGBA8 || pWii->GetWidth() != W || pWii->GetHeight() != H) {
    QFFAILF("Movie '%s' (%dx%d) cannot be copied into bitmap of %dx%d format %d", m_Name, W, H, pWii->GetWidth(),
            pWii->GetHeight(), pWii->GetImageFormat());
    return;
  }
  const uint32_t* pPixels = static_cast<const uint32_t*>(pFrame);
  const int32_t TilesAcross = (W + 3) / 4;
  // 4x4 tiles of 64 bytes: the alpha-red pairs of the 16 texels, then their
  // green-blue pairs.  A tile's rows are written together, so each tile's
  // bytes are written at once.
  for (int32_t TileY = 0; TileY < H; TileY += 4) {
    const int32_t Rows = H - TileY < 4 ? H - TileY : 4;
    const uint32_t* pRows = pPixels + size_t(TileY) * W;
    uint8_t* pTileRow = pTexels + size_t(TileY / 4) * TilesAcross * 64;
    // Whole tiles at once where four rows are left; in the last tile row
    // each row's four texels as one 8-byte run of alpha-red pairs and one of
    // green-blue pairs.
    int32_t x = 0;
    if (Rows == 4) {
      for (uint8_t* pTile = pTileRow; x + 4 <= W; x += 4, pTile += 64) PutTile(pRows + x, size_t(W), pTile);
    } else {
      for (uint8_t* pTile = pTileRow; x + 4 <= W; x += 4, pTile += 64)
        for (int32_t r = 0; r < Rows; ++r) PutTileRow(pRows + size_t(r) * W + x, pTile + r * 8, pTile + 32 + r * 8);
    }
    for (; x < W; ++x)
      for (int32_t r = 0; r < Rows; ++r) {
        const uint32_t Argb = pRows[size_t(r) * W + x];
        uint8_t* pTexel = pTileRow + size_t(x / 4) * 64 + r * 8 + (x & 3) * 2;
        pTexel[0] = uint8_t(Argb >> 24);
        pTexel[1] = uint8_t(Argb >> 16);
        pTexel[32] = uint8_t(Argb >> 8);
        pTexel[33] = uint8_t(Argb);
      }
  }
  DCFlushRangeNoSync(pTexels, pWii->GetImageSize(false));
}

// ---------------------------------------------------------------------------
// Auto-stream
// ---------------------------------------------------------------------------
tAutoStream::tAutoStream(const char* pName) : tWIIFMVStream(pName, tQFFMV::LOOPED, false, 0) {
  std::snprintf(m_BitmapName, sizeof(m_BitmapName), "%s", pName);
  // The bitmap exists at once, without texels: they come with the movie's
  // size, which the decode thread learns later.
  m_pLookupGroup = tQFAssetPool::GetCurrentGroup();
  m_pBitmap = tQFAssetPool::FindOrCreate<tWIIBitmap>(m_BitmapName);
  m_pNext = m_pAutoStream;
  if (m_pAutoStream) m_pAutoStream->m_pPrev = this;
  m_pAutoStream = this;
  m_bLinked = true;
}

void tAutoStream::Unlink() {
  if (!m_bLinked) return;
  if (m_pPrev)
    m_pPrev->m_pNext = m_pNext;
  else if (m_pAutoStream == this)
    m_pAutoStream = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  m_pNext = m_pPrev = nullptr;
  m_bLinked = false;
}

tAutoStream::~tAutoStream() {
  Unlink();
  if (m_pBitmap) m_pBitmap->Release();
}

bool tAutoStream::Unused() const { return !m_pBitmap || m_pBitmap->GetReferenceCount() <= 1; }

void tAutoStream::Retire() {
  Unlink();
  AsyncDelete();
}

void tAutoStream::Poll() {
  if (!m_pBitmap) return;
  tWIIBitmap* pWii = static_cast<tWIIBitmap*>(m_pBitmap);
  const int32_t W = m_Width.load(), H = m_Height.load();
  if (!pWii->GetImageData() && W > 0 && H > 0) {
    tQFAssetGroup* pGroup = tQFAssetPool::GetCurrentGroup();
    if (m_pLookupGroup) tQFAssetPool::SetGroup(m_pLookupGroup);
    tWIIBitmap* pMade = tWIIBitmap::CreateBitmap(m_BitmapName, W, H, GX_TF_RGBA8, false, nullptr, nullptr);
    if (pGroup) tQFAssetPool::SetGroup(pGroup);
    if (pMade) {
      pMade->SetFilterMode(1);
      pMade->DecRef();  // the lookup's
    }
    if (pMade != pWii) {
      // Not the stream's bitmap (its group is gone): no picture for it.
      QFFAILF("Movie bitmap '%s' could not be given its texels", m_BitmapName);
      m_pBitmap->Release();
      m_pBitmap = nullptr;
      return;
    }
  }
  if (!pWii->GetImageData()) return;
  if (void* pFrame = GetNextFrame()) CopyFrameToBitmap(pFrame, m_pBitmap);
}
